// Two-seat match speed, headless.
//
//   bench_match [matches] [frames]     defaults 100 and 20000
//
// 1. Whole watch-mode matches (both seats played by the computer, every
//    result screen confirming itself) from the match start to the final
//    standings, drawing switched off. Baseline: the deals alone (wall,
//    hands, sort and waits) of the same number of hands.
// 2. The busiest two-seat frame, drawn: both hands, melds with a kan, two
//    long rivers, the riichi bar, counters and the draw bar. Baseline: a
//    frame of the table picture alone.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/later_placeholders.h"
#include "frame/startup.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "match/tile_sprites.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/random_wall.h"

namespace {

// <chrono> does not compile under the Shift-JIS execution character set.
double NowSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void SetUpMatch(uint32_t seed) {
  SeedGameRandom(seed);
  SeedKitRandom(seed);
  ResetAllMatchState();
  ResetMatchPlayState();
  InstallMatchHooks();
  BroadcastSeatMode(SEAT_MODE_TWO);
  BroadcastSeatCharacter(1, 1);
  BroadcastSeatCharacter(6, 2);
  gMatchProgress.watchMode = MATCH_WATCH_MODE;
  MatchSubState = MATCH_START_TWO_SEAT;
  SceneId = SCENE_MATCH;
}

// Steps one match to its standings; returns the hands played, -1 when it
// did not get there within the step limit.
int PlayMatch(uint32_t seed) {
  SetUpMatch(seed);
  int hands = 0;
  for (int step = 0; step < 200000; ++step) {
    if (MatchSubState == MATCH_FINAL_STANDINGS) return hands;
    if (MatchSubState == MATCH_NEW_HAND_TWO_SEAT) ++hands;
    RunMatchScene();
  }
  return -1;
}

void BusiestTable() {
  SetUpMatch(5);
  for (int step = 0; step < 20 && MatchSubState != MATCH_PLAY_TWO_SEAT; ++step) RunMatchScene();
  for (int seat = 1; seat <= 2; ++seat) {
    for (int k = 1; k <= 17; ++k) gTableRivers.twoSeat[seat][k] = 1 + (k * 7 + seat) % 9 + 10 * (k % 3);
    gTableRivers.twoSeatCount[seat] = 17;
  }
  RecordMeld(1, 5, 6, 7, 1);
  gMelds.calledPosition[1][1] = 2;
  RecordMeld(2, 9, 9, 9, 1);
  gMelds.tiles[2][1][4] = 9;
  SetSeatRiichi(1, 1);
  SetSeatRiichi(2, 1);
  BroadcastDiscardCount(34);
  BroadcastIndicatorRevealed(1, 1);
}

}  // namespace

int main(int argc, char** argv) {
  const int matches = argc > 1 ? std::atoi(argv[1]) : 100;
  const int frames = argc > 2 ? std::atoi(argv[2]) : 20000;
  SetHeadlessMode(1);
  SetGameFolder(HZ_GAME_DIR);
  if (StartUpGame() != 0) {
    std::printf("the game did not start in %s\n", HZ_GAME_DIR);
    return 1;
  }

  // 1. Matches per second, drawing off.
  SetDrawingEnabled(0);
  int hands = 0;
  int unfinished = 0;
  double t0 = NowSeconds();
  for (int m = 1; m <= matches; ++m) {
    const int h = PlayMatch(static_cast<uint32_t>(m));
    if (h < 0) ++unfinished;
    else hands += h;
  }
  const double matchSeconds = NowSeconds() - t0;
  t0 = NowSeconds();
  for (int h = 0; h < hands; ++h) {
    SeedGameRandom(static_cast<uint32_t>(h));
    DealTwoSeatHand();
  }
  const double dealSeconds = NowSeconds() - t0;
  const double perSecond = matches / matchSeconds;
  std::printf("matches: %d (%d hands, %d unfinished) in %.3f s = %.1f matches/s (target 10: x%.1f)\n", matches,
              hands, unfinished, matchSeconds, perSecond, perSecond / 10.0);
  std::printf("  baseline, the same %d deals alone: %.3f s; a match costs x%.1f its deals\n", hands, dealSeconds,
              dealSeconds > 0 ? matchSeconds / dealSeconds : 0.0);

  // 2. The busiest frame, drawn.
  SetDrawingEnabled(1);
  BusiestTable();
  t0 = NowSeconds();
  for (int f = 0; f < frames; ++f) {
    ClearDrawTarget();
    DrawTwoSeatTable();
    DrawTwoSeatHandButtons();
    DrawMouseCursor();
    PresentFrame();
  }
  const double tableSeconds = NowSeconds() - t0;
  t0 = NowSeconds();
  for (int f = 0; f < frames; ++f) {
    ClearDrawTarget();
    DrawImage(0, 0, TablePicture(192), 0);
    PresentFrame();
  }
  const double baseSeconds = NowSeconds() - t0;
  const double fps = frames / tableSeconds;
  std::printf("busiest table frame: %.0f frames/s (target 2000: x%.1f); table picture alone %.0f frames/s (x%.1f "
              "the busiest frame's cost)\n",
              fps, fps / 2000.0, frames / baseSeconds, baseSeconds > 0 ? tableSeconds / baseSeconds : 0.0);
  ShutDownGame();
  return 0;
}
