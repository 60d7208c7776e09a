#include "four_seat_fixture.h"

#include <algorithm>

#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "match/four_seat_play.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "frame/exhaustive_draw.h"
#include "rules/hand_analysis.h"
#include "rules/random_wall.h"
#include "rules/yaku.h"

void SetUpFourSeatMatch(uint32_t seed, bool watch) {
  SeedGameRandom(seed);
  SeedKitRandom(seed);
  ResetAllMatchState();
  ResetMatchPlayState();
  ResetFourSeatState();
  ResetExhaustiveDraw();
  ResetRulesRecords();
  const int32_t characters[5] = {0, 1, 2, 6, 3};
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatCharacter(characters[seat], seat);
  gMatchProgress.watchMode = watch ? MATCH_WATCH_MODE : 0;
  MatchSubState = MATCH_START_FOUR_SEAT;
  SceneId = SCENE_MATCH;
}

void StepFourSeat() { StepMatch(); }

int StepFourSeatUntil(std::initializer_list<int32_t> states, int limit) {
  for (int step = 0; step < limit; ++step) {
    if (std::find(states.begin(), states.end(), MatchSubState) != states.end()) return step;
    StepFourSeat();
  }
  return -1;
}

bool RunFourSeatScript(int limit, int settle) {
  int steps = 0;
  while (!script::Done() && steps < limit) {
    StepFourSeat();
    ++steps;
  }
  for (int i = 0; i < settle; ++i) StepFourSeat();
  return script::Done();
}

std::vector<int> CountFourSeatTiles(bool includeCurrent) {
  std::vector<int> n(TILE_COUNT_CELLS, 0);
  auto add = [&](TileCode t) {
    t = PlainCode(t);
    if (t >= 1 && t < TILE_COUNT_CELLS) ++n[t];
  };
  const auto& rivers = gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_RIVERS);
  for (int seat = 1; seat <= 4; ++seat) {
    const int last = GetLastConcealedIndex(seat);
    for (int i = 0; i <= last; ++i) add(gSeatHands.fourSeat[seat][i]);
    for (int meld = 1; meld <= 4; ++meld)
      for (int slot = 1; slot <= 4; ++slot) add(gMelds.tiles[seat][meld][slot]);
    for (int k = 1; k <= gTableRivers.fourSeatCount[seat] && k < FOUR_SEAT_RIVER_LEN; ++k) {
      const TileCode t = rivers[seat][k];
      if (t < 50 || (t >= 200 && t < 250)) add(t);  // a called discard lies in its meld
    }
  }
  if (includeCurrent) add(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD));
  const auto& wall = gWall.Read(WallCopy::ROUND_RECORD);
  for (int slot = gRoundRecord.readPosition; slot < 124; ++slot) add(wall[slot]);
  for (int slot = 124 + gRoundRecord.kansMade; slot < 128; ++slot) add(wall[slot]);
  for (int slot = 128; slot < 136; ++slot) add(wall[slot]);
  return n;
}

void CheckFourSeatInvariants(int step, std::vector<std::string>& problems) {
  auto fail = [&](const std::string& what) { problems.push_back("step " + std::to_string(step) + ": " + what); };
  const int32_t phase = gTurnPhase.Read(TurnPhaseCopy::FOUR_SEAT_TURN);
  const int32_t seat = gActingSeat.Read(ActingSeatCopy::FOUR_SEAT_TURN);
  const bool playing = MatchSubState == MATCH_PLAY_FOUR_SEAT;
  if (playing) {
    if (phase < TURN_OWN_DRAWN || phase > TURN_DRAW_NEXT) fail("turn phase " + std::to_string(phase));
    if (seat < 1 || seat > 4) fail("acting seat " + std::to_string(seat));
  }
  const bool ended = gHandEndFlags.fourSeatHandWon || gHandEndFlags.fourSeatWallExhausted;
  if (playing && !ended) {
    // The current tile is held while its seat chooses a discard, and by a
    // kan's declarer while a robbing win is offered.
    const bool held = phase == TURN_OWN_DRAWN || phase == TURN_AFTER_CALL ||
                      (phase == TURN_CLAIMS && gYakuInputs.chankan == 1);
    CheckTileTotals(CountFourSeatTiles(held), fail);
  }

  const int32_t discards = gDiscardCount.Read(DiscardCountCopy::FOUR_SEAT_TABLE);
  if (discards > FOUR_SEAT_DISCARD_LIMIT) fail("discards past the limit");
  // The frame of the 70th discard hands the hand to the exhaustive draw.
  if (discards == FOUR_SEAT_DISCARD_LIMIT && playing) fail("the 70th discard did not end the hand");
  if (discards == FOUR_SEAT_DISCARD_LIMIT && MatchSubState == MATCH_HAND_WON) fail("a win on the 70th discard");

  // Every copy of a broadcast value agrees, except where the game writes
  // only some copies on purpose:
  //  - the offered tile: the two-seat claim copy is written only under the
  //    special-copy rule;
  //  - the call options: a robbed kan's ron offer goes to the table's claim
  //    menu only;
  //  - the four-seat rivers: only the drawing copy marks a called discard;
  //  - rounds played: from 0 in some copies, from 1 in the tables' drawing.
  CheckBroadcastCopies(fail);
  if (gRoundNumber.Read(RoundNumberCopy::FOUR_SEAT_TABLE) != gRoundsPlayed.Read(RoundsPlayedCopy::MATCH_PROGRESS) + 1)
    fail("round number is not rounds played + 1");
  for (int s = 1; s <= 4; ++s) {
    if (gTwoSeatHand.riichi[s] != gHandAnalysis.riichi[s] || gTwoSeatHand.riichi[s] != gYakuInputs.riichi[s])
      fail("riichi copies of seat " + std::to_string(s) + " differ");
  }
}

void RigFourSeatHand(const std::vector<std::vector<TileCode>>& hands, const std::vector<TileCode>& draws,
                     int32_t dealer) {
  std::vector<int> left(TILE_COUNT_CELLS, 0);
  for (TileCode c : ALL_TILE_KINDS) left[c] = 4;
  std::vector<TileCode> wall;
  auto take = [&](TileCode c) {
    EXPECT_GT(left[c], 0) << "fifth copy of " << c;
    --left[c];
    wall.push_back(c);
  };
  for (const auto& hand : hands)
    for (TileCode c : hand) take(c);
  for (TileCode c : draws) take(c);
  for (TileCode c : ALL_TILE_KINDS)
    while (left[c] > 0) take(c);
  ASSERT_EQ(wall.size(), static_cast<size_t>(WALL_TILES));
  for (int slot = 0; slot < WALL_TILES; ++slot) BroadcastWallTile(wall[slot], slot);
  for (int seat = 1; seat <= 4; ++seat)
    for (int k = 0; k < HAND_SLOTS; ++k) gSeatHands.fourSeat[seat][k] = wall[(seat - 1) * HAND_SLOTS + k];
  SetUpDeadWall();
  gFourSeat.diceDealer = dealer;
  BroadcastDealerSeat(dealer);
}
