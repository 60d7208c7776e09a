// The table's presentation, headless with drawing on.
//
//   bench_match_show [frames]     default 5000
//
// 1. The four-seat win cut-in frame: the table, the overlay, the winner's
//    portrait, the word and the centre balloon with its text. Baseline: the
//    four-seat table alone.
// 2. The item-choice page (its sheet is 4200 pixels wide) with every item
//    owned and half of them chosen. Baseline: its background alone.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "frame/effects.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/scene_entries.h"
#include "frame/startup.h"
#include "match/balloons.h"
#include "match/dice_and_cutins.h"
#include "match/four_seat_play.h"
#include "match/items.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/random_wall.h"
#include "tests/support/game_folder_copy.h"

namespace {

// <chrono> does not compile under the Shift-JIS execution character set.
double NowSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A seeded four-seat hand in play.
void FourSeatTable() {
  SeedGameRandom(3);
  SeedKitRandom(3);
  ResetAllMatchState();
  ResetMatchPlayState();
  InstallMatchHooks();
  BroadcastSeatMode(SEAT_MODE_FOUR);
  const int32_t characters[4] = {CHAR_TISATO, CHAR_HOTARU, CHAR_AYAKA, CHAR_NANAMI};
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatCharacter(characters[seat - 1], seat);
  MatchSubState = MATCH_START_FOUR_SEAT;
  SceneId = SCENE_MATCH;
  for (int step = 0; step < 20 && MatchSubState != MATCH_PLAY_FOUR_SEAT; ++step) RunMatchScene();
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 5000;
  SetHeadlessMode(1);
  // A linked copy: the run writes its data files and log there, never into
  // the folder the build laid out.
  SetGameFolder(GameFolderCopy(HZ_GAME_DIR));
  if (StartUpGame() != 0) {
    std::printf("the game did not start in %s\n", HZ_GAME_DIR);
    return 1;
  }
  FourSeatTable();
  LoadCatalogueImage(295);
  CutInFrame = 14;
  double t0 = NowSeconds();
  for (int f = 0; f < frames; ++f) {
    ClearDrawTarget();
    DrawFourSeatTable();
    DrawImage(0, 0, ImageHandleOf(295), 1);
    DrawCutInPortrait(CHAR_TISATO);
    DrawEffectFrame(28, CutInFrame, 100, 15, 1);
    DrawCallBalloon(CALL_TSUMO, CHAR_TISATO, BALLOON_CENTRE);
    PresentFrame();
  }
  const double cutInSeconds = NowSeconds() - t0;
  t0 = NowSeconds();
  for (int f = 0; f < frames; ++f) {
    ClearDrawTarget();
    DrawFourSeatTable();
    PresentFrame();
  }
  const double tableSeconds = NowSeconds() - t0;
  const double fps = frames / cutInSeconds;
  std::printf("four-seat cut-in frame: %.0f frames/s (target 500: x%.1f); the table alone %.0f frames/s (the cut-in "
              "costs x%.1f the table)\n",
              fps, fps / 500.0, frames / tableSeconds, tableSeconds > 0 ? cutInSeconds / tableSeconds : 0.0);

  // 2. The item-choice page.
  PrepareItemScreen();
  for (int32_t id = 3; id <= 16; ++id) {
    MatchItemState.owned[id] = 1;
    MatchItemState.chosen[id] = id % 2;
  }
  t0 = NowSeconds();
  for (int f = 0; f < frames; ++f) {
    ClearDrawTarget();
    RunItemChoicePage();
    PresentFrame();
  }
  const double pageSeconds = NowSeconds() - t0;
  t0 = NowSeconds();
  for (int f = 0; f < frames; ++f) {
    ClearDrawTarget();
    DrawImage(0, 0, ImageHandleOf(204), 0);
    PresentFrame();
  }
  const double backgroundSeconds = NowSeconds() - t0;
  const double pageFps = frames / pageSeconds;
  std::printf("item-choice frame: %.0f frames/s (target 1000: x%.1f); its background alone %.0f frames/s (the page "
              "costs x%.1f the background)\n",
              pageFps, pageFps / 1000.0, frames / backgroundSeconds,
              backgroundSeconds > 0 ? pageSeconds / backgroundSeconds : 0.0);
  ShutDownGame();
  return 0;
}
