// Seat 1 played through real input: the pointer on a button, then Return (or
// a right click), in the turn menu, the claim menu and their dialogs.
#include <algorithm>
#include <vector>

#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/two_seat_play.h"
#include "match_fixture.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/hand_analysis.h"
#include "rules/kan.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"
#include "support/headless.h"

namespace {

class SeatOneInputTest : public MatchTest {
 protected:
  // A normal (not watch) match up to its first hand, rigged, then run to
  // seat 1's first turn.
  void StartRigged(const std::vector<TileCode>& hand1, const std::vector<TileCode>& draws) {
    SetDrawingEnabled(0);
    SetUpTwoSeatMatch(7, false);
    ASSERT_GE(StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT}, 20), 0);
    RigTwoSeatHand(hand1, kHonourHand, draws);
    script::Clear();
    ASSERT_GE(StepMatchUntil({MATCH_PLAY_TWO_SEAT}, 5), 0);
    StepMatch();  // seat 1 draws
    ASSERT_EQ(gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN), TURN_OWN_DRAWN);
    ASSERT_EQ(gActingSeat.Read(ActingSeatCopy::TWO_SEAT_TURN), 1);
  }
  // Seat 1 throws its drawn tile and answers seat 2's discard with chi: the
  // partner dialog opens.
  void OpenChiDialog() {
    script::PointAt(kDrawnTileX, kHandRowY);
    script::PressReturn();
    script::PointAt(kChiButton[0], kChiButton[1]);
    script::Idle(4);
    script::PressReturn();
  }
  int32_t Phase() const { return gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN); }
  int32_t Acting() const { return gActingSeat.Read(ActingSeatCopy::TWO_SEAT_TURN); }
  int32_t Melds(int seat) const { return gMeldCount.Read(MeldCountCopy::TWO_SEAT_TABLE)[seat]; }
  TileCode River(int seat, int k) const { return gTableRivers.twoSeat[seat][k]; }
};

bool HandHolds(int seat, TileCode code) {
  for (TileCode t : gSeatHands.twoSeat[seat])
    if (t == code) return true;
  return false;
}

}  // namespace

TEST_F(SeatOneInputTest, DiscardOfAHandSlotSwapsInTheDrawnTile) {
  StartRigged({1, 2, 3, 5, 6, 7, 11, 13, 15, 21, 24, 27, 29}, {39, 43});
  script::PointAt(HandSlotX(3), kHandRowY);
  script::PressReturn();
  ASSERT_TRUE(script::RunUntil([] { return script::Done() && gTableRivers.twoSeatCount[2] == 1; }));
  EXPECT_EQ(River(1, 1), 1);
  EXPECT_TRUE(HandHolds(1, 39));
  EXPECT_EQ(River(2, 1), 43);  // seat 2 drew it and threw it away
}

TEST_F(SeatOneInputTest, RiichiIsCancelledByRightClickThenDeclared) {
  StartRigged({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 11, 22, 23}, {43, 39});
  script::PointAt(kRiichiButton[0], kRiichiButton[1]);
  script::PressReturn();
  script::Idle(2);
  script::RightClick();
  script::Then([&] {
    EXPECT_EQ(gScores.Read(ScoresCopy::MATCH_PROGRESS)[1], 24000);
    EXPECT_EQ(gTwoSeatHand.riichi[1], 0);
    EXPECT_EQ(gTableRivers.twoSeatCount[1], 0);
  });
  script::Idle(2);
  script::PressReturn();  // the pointer still rests on the riichi button
  script::PointAt(kDrawnTileX, kHandRowY);
  script::PressReturn();
  ASSERT_TRUE(script::RunUntil([] { return script::Done(); }));
  EXPECT_EQ(gTwoSeatHand.riichi[1], 1);
  EXPECT_EQ(gScores.Read(ScoresCopy::MATCH_PROGRESS)[1], 23000);
  EXPECT_EQ(gRiichiSticks.Read(StickCopy::MATCH_PROGRESS), 1);
  EXPECT_EQ(River(1, 1), 43);
  EXPECT_EQ(gTwoSeatHand.riichiDiscardIndex[1], 1);
  EXPECT_EQ(gYakuInputs.doubleRiichi[1], 1);  // on the first discard
}

TEST_F(SeatOneInputTest, ChiThroughItsDialog) {
  StartRigged({6, 7, 11, 12, 13, 15, 16, 17, 21, 22, 23, 27, 29}, {39, 5});
  OpenChiDialog();
  script::PointAt(HandSlotX(3), kHandRowY);  // the 6
  script::PressReturn();
  script::PointAt(HandSlotX(5), kHandRowY);  // the 11 makes no run with 5 and 6
  script::PressReturn();
  script::Then([&] { EXPECT_EQ(Melds(1), 0); });
  script::PointAt(HandSlotX(4), kHandRowY);  // the 7
  script::PressReturn();
  script::RightClick();  // skips the call animation
  ASSERT_TRUE(script::RunUntil([] { return script::Done(); }));
  ASSERT_EQ(Melds(1), 1);
  const auto& meld = gMelds.tiles[1][1];
  EXPECT_EQ((std::vector<TileCode>{meld[1], meld[2], meld[3]}), (std::vector<TileCode>{5, 6, 7}));
  EXPECT_EQ(gMelds.calledPosition[1][1], 1);  // the claimed 5 lies sideways
  EXPECT_EQ(River(2, 1), 55);                  // flagged as called
  EXPECT_EQ(Phase(), TURN_AFTER_CALL);
  EXPECT_EQ(Acting(), 1);
  EXPECT_EQ(GetCurrentTile(), 29);  // the highest tile stands in the drawn place

  script::PointAt(HandSlotX(3), kHandRowY);
  script::PressReturn();
  ASSERT_TRUE(script::RunUntil([] { return script::Done(); }));
  EXPECT_EQ(River(1, 2), 11);
}

TEST_F(SeatOneInputTest, PonThenAddedKanOnTheDrawnFourthTile) {
  StartRigged({5, 5, 11, 12, 13, 15, 16, 17, 21, 22, 23, 27, 29}, {39, 5, 43, 5});
  script::PointAt(kDrawnTileX, kHandRowY);
  script::PressReturn();
  script::PointAt(kPonButton[0], kPonButton[1]);
  script::Idle(4);
  script::PressReturn();
  script::RightClick();
  ASSERT_TRUE(script::RunUntil([] { return script::Done(); }));
  ASSERT_EQ(Melds(1), 1);
  EXPECT_EQ(gMelds.tiles[1][1][1], 5);
  EXPECT_EQ(gMelds.calledPosition[1][1], 0);  // a pon stands upright
  EXPECT_EQ(River(2, 1), 55);
  EXPECT_EQ(Phase(), TURN_AFTER_CALL);

  // Discard after the pon; seat 2 throws its 43; seat 1 draws the last 5.
  script::PointAt(HandSlotX(3), kHandRowY);
  script::PressReturn();
  script::PointAt(kKanButton[0], kKanButton[1]);
  script::Idle(6);
  script::PressReturn();
  script::PointAt(442 + 20, kHandRowY);  // the drawn tile's place with one meld
  script::PressReturn();
  ASSERT_TRUE(script::RunUntil([] { return script::Done(); }));
  EXPECT_EQ(gMelds.tiles[1][1][4], 5);
  EXPECT_EQ(Melds(1), 1);
  EXPECT_EQ(gRoundRecord.kansMade, 1);
  EXPECT_EQ(gIndicatorRevealed.Read(IndicatorRevealedCopy::TWO_SEAT_TABLE)[1], 1);
  EXPECT_EQ(GetCurrentTile(), gWall.Read(WallCopy::ROUND_RECORD)[124]);
  EXPECT_EQ(Phase(), TURN_OWN_DRAWN);
}

TEST_F(SeatOneInputTest, ClosedKanFromTheHand) {
  StartRigged({1, 1, 1, 11, 12, 13, 15, 16, 17, 21, 22, 23, 27}, {1});
  script::PointAt(kKanButton[0], kKanButton[1]);
  script::PressReturn();
  script::PointAt(HandSlotX(3), kHandRowY);
  script::PressReturn();
  ASSERT_TRUE(script::RunUntil([] { return script::Done(); }));
  ASSERT_EQ(Melds(1), 1);
  const auto& meld = gMelds.tiles[1][1];
  EXPECT_EQ((std::vector<TileCode>{meld[1], meld[2], meld[3], meld[4]}), (std::vector<TileCode>{1, 1, 1, 1}));
  EXPECT_FALSE(HandHolds(1, 1));
  EXPECT_EQ(GetCurrentTile(), gWall.Read(WallCopy::ROUND_RECORD)[124]);
  EXPECT_EQ(Phase(), TURN_OWN_DRAWN);
  EXPECT_EQ(gTableRivers.twoSeatCount[1], 0);
}

TEST_F(SeatOneInputTest, RonOnTheOpponentsDiscard) {
  StartRigged({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 22}, {39, 22});
  script::PointAt(kDrawnTileX, kHandRowY);
  script::PressReturn();
  script::PointAt(kRonButton[0], kRonButton[1]);
  script::Idle(4);
  script::PressReturn();
  ASSERT_TRUE(script::RunUntil([] { return MatchSubState == MATCH_HAND_WON; }));
  EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::YAKU), 1);
  EXPECT_EQ(gTsumoFlag.Read(TsumoFlagCopy::YAKU), 0);
  EXPECT_EQ(GetCurrentTile(), 22);
}

TEST_F(SeatOneInputTest, TsumoOnTheDrawnTile) {
  StartRigged({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 22}, {22});
  script::PointAt(kTsumoButton[0], kTsumoButton[1]);
  script::PressReturn();
  ASSERT_TRUE(script::RunUntil([] { return MatchSubState == MATCH_HAND_WON; }));
  EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::YAKU), 1);
  EXPECT_EQ(gTsumoFlag.Read(TsumoFlagCopy::YAKU), 1);
}

TEST_F(SeatOneInputTest, RightClickPassesTheClaim) {
  StartRigged({5, 5, 11, 12, 13, 15, 16, 17, 21, 22, 23, 27, 29}, {39, 5});
  script::PointAt(kDrawnTileX, kHandRowY);
  script::PressReturn();
  script::Idle(4);
  script::Then([&] { EXPECT_EQ(Phase(), TURN_CLAIMS); });
  script::RightClick();
  ASSERT_TRUE(script::RunUntil([] { return script::Done(); }));
  EXPECT_EQ(Melds(1), 0);
  EXPECT_EQ(River(2, 1), 5);  // not flagged as called
  EXPECT_EQ(Phase(), TURN_OWN_DRAWN);
  EXPECT_EQ(Acting(), 1);
}

// The pointer resting on a hand tile does not hold the light against the
// arrows, which step over shown buttons only (the action ids 17..26 have
// none here); Return discards the lit tile.
TEST_F(SeatOneInputTest, ArrowsStepOverShownButtonsAndReturnDiscardsTheLitTile) {
  StartRigged({1, 2, 3, 5, 6, 7, 11, 13, 15, 21, 24, 27, 29}, {39, 43});
  script::PointAt(HandSlotX(3), kHandRowY);  // on the first tile, id 3
  script::Idle(2);
  script::Then([] { EXPECT_EQ(FrameInput.hoveredButton, 3); });
  script::PressKeyOnce(KEY_UP);  // 3 -> the drawn tile, 16
  script::Idle(2);
  script::Then([] { EXPECT_EQ(FrameInput.hoveredButton, 16); });
  script::PressKeyOnce(KEY_DOWN);  // 16 -> 3, past the unshown action ids
  script::PressKeyOnce(KEY_DOWN);  // 4
  script::Idle(2);
  script::Then([] { EXPECT_EQ(FrameInput.hoveredButton, 4); });
  script::PressReturn();
  ASSERT_TRUE(script::RunUntil([] { return script::Done() && gTableRivers.twoSeatCount[2] == 1; }));
  EXPECT_EQ(River(1, 1), 2);
  EXPECT_TRUE(HandHolds(1, 39));
}

// A person's click lasts several frames: each partner is picked once, not
// toggled on every frame the button is held.
TEST_F(SeatOneInputTest, HeldClicksPickChiPartnersOnce) {
  StartRigged({6, 7, 11, 12, 13, 15, 16, 17, 21, 22, 23, 27, 29}, {39, 5});
  script::PointAt(kDrawnTileX, kHandRowY);
  script::HoldClick(9);
  script::PointAt(kChiButton[0], kChiButton[1]);
  script::Idle(4);
  script::HoldClick(9);
  script::PointAt(HandSlotX(3), kHandRowY);  // the 6
  script::HoldClick(9);
  script::PointAt(HandSlotX(4), kHandRowY);  // the 7
  script::HoldClick(9);
  script::RightClick();  // skips the call animation
  ASSERT_TRUE(script::RunUntil([] { return script::Done(); }));
  ASSERT_EQ(Melds(1), 1);
  EXPECT_EQ(River(2, 1), 55);

  // The first meld's sideways tile makes it wider than its place allows: it
  // moves left so that all of it is on the screen.
  SetDrawingEnabled(1);
  ClearDrawTarget();
  DrawMeldsTwoSeat();
  auto drawnAt = [](int x) {
    for (int y = 523; y < 600; ++y)
      if (headless::Pixel(x, y) != 0) return true;
    return false;
  };
  EXPECT_TRUE(drawnAt(800 - 2 * 40 - 52));
  EXPECT_FALSE(drawnAt(800 - 2 * 40 - 52 - 2));
}

// A chi pressed by mistake: a right click in its dialog passes the discard,
// even after a first partner was picked, and play goes on.
TEST_F(SeatOneInputTest, RightClickInTheChiDialogPasses) {
  StartRigged({6, 7, 11, 12, 13, 15, 16, 17, 21, 22, 23, 27, 29}, {39, 5, 43});
  OpenChiDialog();
  script::PointAt(HandSlotX(3), kHandRowY);  // the 6
  script::PressReturn();
  script::RightClick();
  ASSERT_TRUE(script::RunUntil([&] { return script::Done() && Phase() == TURN_OWN_DRAWN; }));
  EXPECT_EQ(Melds(1), 0);
  EXPECT_EQ(River(2, 1), 5);  // not flagged as called
  EXPECT_EQ(Acting(), 1);     // seat 1 draws its next tile as after any pass
  EXPECT_EQ(GetCurrentTile(), 43);
  EXPECT_TRUE(HandHolds(1, 6));
}

// Closing the window inside the chi dialog makes no chi and ends the scene.
TEST_F(SeatOneInputTest, ClosingTheWindowInTheChiDialogQuits) {
  StartRigged({6, 7, 11, 12, 13, 15, 16, 17, 21, 22, 23, 27, 29}, {39, 5});
  OpenChiDialog();
  script::Idle(2);
  script::Then([] { headless::RequestClose(); });
  ASSERT_TRUE(script::RunUntil([] { return SceneId == SCENE_QUIT; }, 200));
  EXPECT_EQ(Melds(1), 0);
  EXPECT_EQ(River(2, 1), 5);
}

// Seat 1 adds the drawn fourth five to its pon while computer seat 2 waits on
// 2 or 5: seat 2 robs the kan, and seat 1, the kan's declarer, pays. When a
// five lies in seat 2's own river the win would be void: seat 2 passes and
// seat 1 goes on with its replacement tile.
TEST_F(SeatOneInputTest, AnAddedKanIsRobbedByTheComputerUnlessItIsFuriten) {
  for (const bool furiten : {false, true}) {
    SetDrawingEnabled(0);
    SetUpTwoSeatMatch(7, false);
    ASSERT_GE(StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT}, 20), 0);
    RigTwoSeatHand({5, 5, 5, 11, 12, 13, 15, 16, 17, 21, 22, 23, 27}, {3, 4, 31, 31, 31, 33, 33, 33, 35, 35, 35, 37, 37},
                   {5});
    script::Clear();
    ASSERT_GE(StepMatchUntil({MATCH_PLAY_TWO_SEAT}, 5), 0);
    StepMatch();  // seat 1 draws the fourth five
    // The three fives become an earlier pon (the table then holds an extra
    // five; the tile totals are not checked here).
    gSeatHands.twoSeat[1] = {11, 12, 13, 15, 16, 17, 21, 22, 23, 27, 0, 0, 0};
    gMelds.tiles[1][1] = {0, 5, 5, 5, 0};
    gMeldCount.ForEach([](SeatInts& m) { m[1] = 1; });
    gMeldTiles.ForEach([](MeldTileRows& rows) { rows[1][1] = 5; });
    if (furiten) {
      gTableRivers.twoSeat[2][1] = 5;
      gTableRivers.twoSeatCount[2] = 1;
    }
    // Seat 2's waits as its own discards keep them (it has not discarded yet).
    gWaitTable.ForEach([](WaitRows& w) { w[2][2] = w[2][5] = 1; });
    script::PointAt(kKanButton[0], kKanButton[1]);
    script::PressReturn();
    script::PointAt(442 + 20, kHandRowY);  // the drawn tile's place with one meld
    script::PressReturn();
    script::Idle(3);
    ASSERT_TRUE(script::RunUntil([] { return script::Done() || MatchSubState != MATCH_PLAY_TWO_SEAT; }));
    EXPECT_EQ(gMelds.tiles[1][1][4], 5);
    if (!furiten) {
      EXPECT_EQ(MatchSubState, MATCH_HAND_WON);
      EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT), 2);
      EXPECT_EQ(gRoundResult.discarderSeat, 1);
      const auto& yaku = gYakuList.Read(YakuListCopy::ROUND_RESULT);
      EXPECT_NE(std::find(yaku.begin(), yaku.end(), YAKU_TYANNKANN), yaku.end());
    } else {
      EXPECT_EQ(MatchSubState, MATCH_PLAY_TWO_SEAT);
      EXPECT_EQ(gYakuInputs.chankan, 0);
      EXPECT_EQ(Acting(), 1);
      EXPECT_EQ(Phase(), TURN_OWN_DRAWN);
      EXPECT_EQ(GetCurrentTile(), gWall.Read(WallCopy::ROUND_RECORD)[124]);
    }
  }
}
