// Melds and hand starts where the game's own steps would lose or conjure
// tiles: the added kan's meld, a failed call, a kan choice with nothing to
// choose, and the first hand of a second match.
#include <vector>

#include "frame/scene_entries.h"
#include "match/match_hooks.h"
#include "frame/frame_state.h"
#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "match_fixture.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/kan.h"
#include "rules/wall_draws.h"

namespace {

void SeatOneWithMelds(const std::vector<TileCode>& concealed, TileCode drawn) {
  ResetAllMatchState();
  ResetMatchPlayState();
  gMeldCount = {};
  gMeldTiles = {};
  InstallMatchHooks();
  BroadcastSeatMode(SEAT_MODE_TWO);
  gSeatHands.twoSeat[1].fill(0);
  for (size_t i = 0; i < concealed.size(); ++i) gSeatHands.twoSeat[1][i] = concealed[i];
  BroadcastCurrentTile(drawn);
  BroadcastActingSeat(1);
  BroadcastTurnPhase(TURN_OWN_DRAWN);
}

}  // namespace

TEST_F(MatchTest, AddedKanExtendsThePonItMatchesNotTheLastMeld) {
  SeatOneWithMelds({5, 21, 22, 23, 31, 31, 33}, 39);
  RecordMeld(1, 5, 5, 5, 1);
  gMeldTiles.ForEach([](MeldTileRows& rows) { rows[1][1] = 5; });
  RecordMeld(1, 11, 12, 13, 2);
  RegisterAddedKan(1, 5);
  EXPECT_EQ(gMelds.tiles[1][1][4], 5);
  EXPECT_EQ(gMelds.tiles[1][2][4], 0);
  EXPECT_EQ((std::vector<TileCode>(gSeatHands.twoSeat[1].begin(), gSeatHands.twoSeat[1].begin() + 7)),
            (std::vector<TileCode>{21, 22, 23, 31, 31, 33, 39}));
}

TEST_F(MatchTest, AFailedCallIsAPassAndMovesNoTile) {
  SeatOneWithMelds({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14}, 22);
  BroadcastTurnPhase(TURN_CLAIMS);
  const auto hand = gSeatHands.twoSeat[1];
  RegisterChi(0, 1);  // no run starts at 0
  EXPECT_EQ(gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN), TURN_DRAW_NEXT);
  EXPECT_EQ(GetCurrentTile(), 22);
  EXPECT_EQ(gSeatHands.twoSeat[1], hand);
  EXPECT_EQ(gMeldCount.Read(MeldCountCopy::TWO_SEAT_TABLE)[1], 0);
}

TEST_F(MatchTest, KanChoiceWithNothingFlaggedMakesNoKan) {
  SeatOneWithMelds({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14}, 22);
  gKanCandidateMarks.Broadcast(SlotMarks{});
  FrameInput.hoveredButton = 16;
  ChooseKanTileTwoSeat();
  EXPECT_EQ(gRoundRecord.kansMade, 0);
  EXPECT_EQ(gMeldCount.Read(MeldCountCopy::TWO_SEAT_TABLE)[1], 0);
  EXPECT_EQ(GetCurrentTile(), 22);
}

// The first hand of every match is the one its start dealt, also in the
// second match of a run.
TEST_F(MatchTest, TheSecondMatchOfARunDealsItsFirstHandOnce) {
  SetDrawingEnabled(0);
  SetUpTwoSeatMatch(5, true);
  ASSERT_GE(StepMatchUntil({MATCH_FINAL_STANDINGS}, 400000), 0);
  MatchSubState = MATCH_START_TWO_SEAT;
  ASSERT_GE(StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT}, 20), 0);
  const auto dealt = gSeatHands.twoSeat;
  const auto wall = gWall.Read(WallCopy::ROUND_RECORD);
  StepMatch();
  ASSERT_EQ(MatchSubState, MATCH_PLAY_TWO_SEAT);
  EXPECT_EQ(gSeatHands.twoSeat, dealt);
  EXPECT_EQ(gWall.Read(WallCopy::ROUND_RECORD), wall);
}
