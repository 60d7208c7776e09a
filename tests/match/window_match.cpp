// A watch-mode match in the real game window (run under Xvfb by
// window_match_test.sh): the game starts as usual, the computer plays every
// seat of the two- or four-seat table, and the back screen is saved at a few
// moments of the first hand.
//   window_match <game folder> <artifact dir> <frames> [2|4]
// Exit status 0 when the window opened, the hand was played to its end (or
// for the given frames of play) and every screenshot was written. Frames,
// not seconds: a busy machine plays as much of the hand as an idle one.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "frame/startup.h"
#include "match/four_seat_play.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "rules/random_wall.h"

namespace {
double NowSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  const std::string artifacts = argv[2];
  const int frameLimit = std::atoi(argv[3]);
  const bool fourSeats = argc > 4 && std::atoi(argv[4]) == 4;
  SetGameFolder(argv[1]);
  if (StartUpGame() != 0) {
    std::printf("the window did not open\n");
    return 1;
  }
  SeedGameRandom(21);
  InstallMatchHooks();
  if (fourSeats) {
    const int32_t characters[5] = {0, 1, 2, 6, 3};
    for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatCharacter(characters[seat], seat);
  } else {
    BroadcastSeatMode(SEAT_MODE_TWO);
    BroadcastSeatCharacter(1, 1);
    BroadcastSeatCharacter(6, 2);
  }
  gMatchProgress.watchMode = MATCH_WATCH_MODE;
  MatchSubState = fourSeats ? MATCH_START_FOUR_SEAT : MATCH_START_TWO_SEAT;
  SceneId = SCENE_MATCH;
  const int32_t playState = fourSeats ? MATCH_PLAY_FOUR_SEAT : MATCH_PLAY_TWO_SEAT;
  const std::string prefix = artifacts + (fourSeats ? "/window_match_four_" : "/window_match_");

  const double start = NowSeconds();
  int shots = 0;
  int frames = 0;
  int failures = 0;
  auto shoot = [&](const char* name) {
    const std::string path = prefix + name + ".png";
    if (SaveBackScreenPng(path.c_str()) != 0) ++failures;
    ++shots;
  };
  bool played = false;
  for (int calls = 0; SceneId == SCENE_MATCH && calls < frameLimit; ++calls) {
    RunMatchScene();
    if (MatchSubState == playState) {
      played = true;
      ++frames;
      if (frames == 2) shoot("opening");
      if (frames == 40) shoot("mid_hand");
    } else if (played) {
      break;  // the hand has ended
    }
  }
  shoot("hand_end");
  std::printf("%d frames of play in %.1f s, %d screenshots, hand ended in sub-state %d\n", frames,
              NowSeconds() - start, shots, MatchSubState);
  ShutDownGame();
  return played && failures == 0 ? 0 : 1;
}
