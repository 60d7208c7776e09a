// Wait searches per second on random 13-tile hands and on tenpai hands, and
// after-draw checks (CheckDrawOptions) per second, each beside the direct
// transcription of the passes as the baseline. One core, fixed seeds.
//
//   bench_rules_analysis [seconds per measurement, default 1]
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "rules/call_options.h"
#include "rules/hand_analysis.h"
#include "rules/match_state.h"
#include "rules/winning_shape.h"

namespace {

using Counts = std::array<int32_t, kCountCells>;

// <chrono> cannot be compiled with the game's CP932 execution charset.
double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

std::vector<int32_t> FullWall() {
  std::vector<int32_t> wall;
  for (int32_t c : kCandidateOrder)
    for (int k = 0; k < 4; ++k) wall.push_back(c);
  return wall;
}

std::vector<std::vector<int32_t>> RandomHands(std::mt19937& rng, size_t n) {
  std::vector<int32_t> wall = FullWall();
  std::vector<std::vector<int32_t>> hands;
  while (hands.size() < n) {
    std::shuffle(wall.begin(), wall.end(), rng);
    hands.emplace_back(wall.begin(), wall.begin() + 14);  // 13 and a drawn tile
  }
  return hands;
}

bool Waits(const Counts& c) {
  uint8_t flags[kCountCells] = {};
  HandShape s;
  FindWaitFlags(c.data(), 0, flags, s);
  return std::any_of(std::begin(flags), std::end(flags), [](uint8_t f) { return f != 0; });
}

// A complete hand of four sets and a pair (or seven pairs) less one tile,
// kept when the game's own test finds a wait; then a random drawn tile.
std::vector<std::vector<int32_t>> TenpaiHands(std::mt19937& rng, size_t n) {
  std::vector<std::vector<int32_t>> hands;
  auto kind = [&] { return kCandidateOrder[rng() % 34]; };
  while (hands.size() < n) {
    Counts c{};
    std::vector<int32_t> tiles;
    auto add = [&](int32_t code, int k) {
      if (c[code] + k > 4) return false;
      c[code] += k;
      for (int i = 0; i < k; ++i) tiles.push_back(code);
      return true;
    };
    if (rng() % 10 == 0) {
      while (tiles.size() < 14) {
        const int32_t k = kind();
        if (c[k] == 0) add(k, 2);
      }
    } else {
      while (tiles.size() < 12) {
        const int32_t k = kind();
        if (k < 30 && k % 10 <= 7 && rng() % 3 != 0) {
          if (c[k] < 4 && c[k + 1] < 4 && c[k + 2] < 4) {
            add(k, 1);
            add(k + 1, 1);
            add(k + 2, 1);
          }
        } else {
          add(k, 3);
        }
      }
      while (!add(kind(), 2)) {
      }
    }
    const size_t drop = rng() % tiles.size();
    --c[tiles[drop]];
    tiles.erase(tiles.begin() + drop);
    if (!Waits(c)) continue;
    int32_t drawn;
    do drawn = kind(); while (c[drawn] >= 4);
    tiles.push_back(drawn);
    hands.push_back(tiles);
  }
  return hands;
}

Counts CountsOf(const std::vector<int32_t>& tiles, size_t n) {
  Counts c{};
  for (size_t i = 0; i < n; ++i) ++c[tiles[i]];
  return c;
}

template <typename F>
double PerSecond(double seconds, size_t setSize, F&& one) {
  size_t done = 0;
  const double start = Now();
  double elapsed = 0;
  do {
    for (size_t i = 0; i < setSize; ++i) one(i);
    done += setSize;
    elapsed = Now() - start;
  } while (elapsed < seconds);
  return done / elapsed;
}

volatile int gSink;

void WaitSearches(const char* name, const std::vector<std::vector<int32_t>>& hands, double seconds) {
  std::vector<Counts> counts;
  for (const auto& h : hands) counts.push_back(CountsOf(h, 13));
  auto fast = [&](size_t i) {
    uint8_t f[kCountCells] = {};
    HandShape s;
    FindWaitFlags(counts[i].data(), 0, f, s);
    gSink = gSink + f[1];
  };
  auto direct = [&](size_t i) {
    uint8_t f[kCountCells] = {};
    HandShape s;
    FindWaitFlagsDirect(counts[i].data(), 0, f, s);
    gSink = gSink + f[1];
  };
  const double a = PerSecond(seconds, counts.size(), fast);
  const double b = PerSecond(seconds / 2, std::min<size_t>(counts.size(), 500), direct);
  std::printf("FindWaits, %-22s %10.0f hands/s   direct passes %8.0f hands/s   ratio %6.1f\n", name, a, b,
              a / b);
}

// The after-draw check on seat 1 of a four-seat table: the 13 concealed tiles
// in the table's hand, the 14th as the drawn tile.
void DrawChecks(const char* name, const std::vector<std::vector<int32_t>>& hands, double seconds) {
  ResetAllMatchState();
  BroadcastSeatMode(SEAT_MODE_FOUR);
  BroadcastActingSeat(1);
  auto load = [&](size_t i) {
    for (int k = 0; k < HAND_SLOTS; ++k) gSeatHands.fourSeat[1][k] = hands[i][k];
    gCurrentTile.Broadcast(hands[i][13]);
  };
  auto check = [&](size_t i) {
    load(i);
    CheckDrawOptions();
    gSink = gSink + gHandAnalysis.tsumoFound;
  };
  // Baseline: the same fourteen wait searches through the direct passes.
  auto direct = [&](size_t i) {
    Counts base = CountsOf(hands[i], 13);
    uint8_t f[kCountCells] = {};
    HandShape s;
    FindWaitFlagsDirect(base.data(), 0, f, s);
    for (int k = 0; k < 13; ++k) {
      Counts v = base;
      --v[hands[i][k]];
      ++v[hands[i][13]];
      FindWaitFlagsDirect(v.data(), 0, f, s);
    }
    gSink = gSink + f[1];
  };
  const double a = PerSecond(seconds, hands.size(), check);
  const double b = PerSecond(seconds / 2, std::min<size_t>(hands.size(), 50), direct);
  std::printf("CheckDrawOptions, %-15s %10.0f checks/s  direct passes %8.0f checks/s  ratio %6.1f\n", name, a,
              b, a / b);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  std::mt19937 rng(20261214);
  const auto random = RandomHands(rng, 20000);
  const auto tenpai = TenpaiHands(rng, 20000);
  std::printf("targets on one core: 200000 random and 40000 tenpai wait searches a second\n");
  WaitSearches("random 13-tile hands", random, seconds);
  WaitSearches("tenpai hands", tenpai, seconds);
  DrawChecks("random hands", random, seconds);
  DrawChecks("tenpai hands", tenpai, seconds);
  return 0;
}
