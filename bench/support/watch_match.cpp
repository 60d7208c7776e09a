/*
 * Puts the match globals into a watch-mode start from one seed: both random sources get the same
 * seed, match state is reset before the hooks go in, then seats are assigned, watch mode set, and
 * the scene switched to the match last. The four-seat start also clears four-seat, exhaustive-draw
 * and yaku state.
 */
#include "watch_match.h"

#include "frame/frame_state.h"
#include "match/four_seat_play.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "frame/exhaustive_draw.h"
#include "rules/match_state.h"
#include "rules/random_wall.h"
#include "rules/yaku.h"

void StartWatchMatch(uint32_t seed) {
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

void StartFourSeatWatchMatch(uint32_t seed) {
  SeedGameRandom(seed);
  SeedKitRandom(seed);
  ResetAllMatchState();
  ResetMatchPlayState();
  ResetFourSeatState();
  ResetExhaustiveDraw();
  gYakuInputs = YakuInputs{};
  InstallMatchHooks();
  // Entry 0 is unused so seat numbers 1 to 4 index the table directly.
  const int32_t characters[5] = {0, 1, 2, 6, 3};
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatCharacter(characters[seat], seat);
  gMatchProgress.watchMode = MATCH_WATCH_MODE;
  MatchSubState = MATCH_START_FOUR_SEAT;
  SceneId = SCENE_MATCH;
}
