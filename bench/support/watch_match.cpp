#include "watch_match.h"

#include "frame/frame_state.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "rules/random_wall.h"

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
