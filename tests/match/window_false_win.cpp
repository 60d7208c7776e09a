// The whole game in a window, for a person (or xdotool) to play one rigged
// two-seat hand that ends in a false win: seat 1 deals, draws a red dragon
// to throw, may call pon on seat 2's riichi nine, and draws the eight that
// completes an open hand with no yaku; its ツモ button is offered there.
//   window_false_win <game folder>
// Seat 2 holds honour triplets and throws every suit tile it draws. The
// hand after the first is dealt as usual; the match goes on as any match.
#include <cstdio>
#include <vector>

#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "frame/startup.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "rules/random_wall.h"
#include "rules/tile_codes.h"

namespace {

// Seat 1's and seat 2's hands, the first draws, then the rest of the set in
// code order.
void RigFirstHand() {
  const std::vector<TileCode> seat1 = {9, 9, 1, 2, 3, 25, 26, 27, 12, 13, 14, 28, 39};
  const std::vector<TileCode> seat2 = {31, 31, 31, 33, 33, 33, 35, 35, 35, 37, 37, 41, 41};
  const std::vector<TileCode> draws = {43, 9, 17, 28};
  std::vector<int> left(TILE_COUNT_CELLS, 0);
  for (TileCode c : ALL_TILE_KINDS) left[c] = 4;
  std::vector<TileCode> wall;
  for (const auto* part : {&seat1, &seat2, &draws})
    for (TileCode c : *part) {
      --left[c];
      wall.push_back(c);
    }
  for (TileCode c : ALL_TILE_KINDS)
    while (left[c]-- > 0) wall.push_back(c);
  for (int slot = 0; slot < WALL_TILES; ++slot) BroadcastWallTile(wall[static_cast<size_t>(slot)], slot);
  for (int k = 0; k < HAND_SLOTS; ++k) {
    gSeatHands.twoSeat[1][k] = wall[static_cast<size_t>(k)];
    gSeatHands.twoSeat[2][k] = wall[static_cast<size_t>(HAND_SLOTS + k)];
  }
  SortTwoSeatHand(1);
  SortTwoSeatHand(2);
  SetUpDeadWall();
  BroadcastDealerSeat(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  SetGameFolder(argv[1]);
  if (StartUpGame() != 0) {
    std::printf("the window did not open\n");
    return 1;
  }
  SeedGameRandom(5);
  InstallMatchHooks();
  BroadcastSeatMode(SEAT_MODE_TWO);
  BroadcastSeatCharacter(1, 1);
  BroadcastSeatCharacter(6, 2);
  MatchSubState = MATCH_START_TWO_SEAT;
  SceneId = SCENE_MATCH;
  // The match starts and shows its item screen as usual; the first hand is
  // rigged as it is about to be dealt.
  while (SceneId == SCENE_MATCH && MatchSubState != MATCH_NEW_HAND_TWO_SEAT) {
    RunMatchScene();
    if (PumpMessages() == -1) return ShutDownGame();
  }
  RigFirstHand();
  RunMainLoop();
  return ShutDownGame();
}
