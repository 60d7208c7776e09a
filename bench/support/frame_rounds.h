// frame_rounds.h - the busiest network frames against their offline frame:
// one round's figures, the best of several rounds, and the report.
#pragma once

#include <algorithm>
#include <cstdio>

// Frames a second in one round: the offline frame, the network frame that
// takes the message in, and the menu frame after it.
struct FrameRound {
  double offline = 0, taken = 0, menu = 0;
};

// The figures of `frames` frames of each kind from their summed times.
inline FrameRound RoundOf(int frames, double offlineSeconds, double takenSeconds, double menuSeconds) {
  FrameRound r;
  r.offline = frames / offlineSeconds;
  r.taken = frames / takenSeconds;
  r.menu = frames / menuSeconds;
  return r;
}

// The best of `rounds` rounds, each figure on its own, as the machine is
// shared.
template <typename F>
FrameRound BestRound(int rounds, F measure) {
  FrameRound best;
  for (int round = 0; round < rounds; ++round) {
    const FrameRound r = measure();
    best.offline = std::max(best.offline, r.offline);
    best.taken = std::max(best.taken, r.taken);
    best.menu = std::max(best.menu, r.menu);
  }
  return best;
}

// Each figure beside the offline one, and the busiest network frame
// against the targets: `target` frames a second and 0.95 of offline.
inline void PrintFrameRound(const FrameRound& best, const char* offline, const char* taken, const char* menu,
                            double target) {
  const double busiest = std::min(best.taken, best.menu);
  std::printf("%-44s %8.0f frames/s\n", offline, best.offline);
  std::printf("%-44s %8.0f frames/s  (%.3f of offline)\n", taken, best.taken, best.taken / best.offline);
  std::printf("%-44s %8.0f frames/s  (%.3f of offline)\n", menu, best.menu, best.menu / best.offline);
  std::printf("busiest network frame: %.0f frames/s (target %.0f: %s), %.3f of offline (target 0.95: %s)\n", busiest,
              target, busiest >= target ? "met" : "MISSED", busiest / best.offline,
              busiest >= 0.95 * best.offline ? "met" : "MISSED");
}
