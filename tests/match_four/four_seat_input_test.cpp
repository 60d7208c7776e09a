// Seat 1 on the four-seat table through real input (pointer on the button,
// Return, right click) in a rigged hand whose computer discards are known:
// a discard of the drawn tile, a pass on seat 2's discard by right click
// (the seat after the discarder draws), a pon of seat 3's discard through
// its button and the discard after the call.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "four_seat_fixture.h"
#include "frame/frame_state.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/hand_analysis.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"
#include "support/headless.h"

namespace {

class FourSeatInputTest : public MatchTest {
 protected:
  std::vector<std::string> problems_;
  int step_ = 0;

  // Steps the scene (checking the invariants) until stop() holds.
  bool StepUntil(const std::function<bool()>& stop, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (stop()) return true;
      StepFourSeat();
      CheckFourSeatInvariants(step_++, problems_);
      if (!problems_.empty()) return false;
    }
    return stop();
  }
};

int32_t Phase() { return gTurnPhase.Read(TurnPhaseCopy::FOUR_SEAT_TURN); }
int32_t Acting() { return gActingSeat.Read(ActingSeatCopy::FOUR_SEAT_TURN); }
int32_t Melds(int seat) { return gMeldCount.Read(MeldCountCopy::FOUR_SEAT_TABLE)[seat]; }
const auto& Rivers() { return gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_TABLE); }
bool OfferedToSeatOne() { return Phase() == TURN_CLAIMS && Acting() == 1; }

}  // namespace

TEST_F(FourSeatInputTest, DiscardPassByRightClickPonAndTheDiscardAfterIt) {
  SetUpFourSeatMatch(7, false);
  ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
  // Each computer seat holds connected suit tiles and one lone honour, which
  // it discards first: seat 2 a white dragon, seat 3 a green one. Seat 1
  // holds a pair of each and draws a north wind that nobody can use.
  RigFourSeatHand({{39, 39, 41, 41, 1, 2, 3, 11, 12, 13, 21, 22, 25},
                   {4, 5, 6, 7, 8, 14, 15, 16, 17, 24, 26, 27, 39},
                   {5, 6, 7, 15, 16, 17, 18, 19, 26, 27, 28, 29, 41},
                   {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24, 31}},
                  {37, 9, 25}, 1);
  script::Clear();

  // The drawn tile, by pointer and Return.
  ASSERT_TRUE(StepUntil([] { return Phase() == TURN_OWN_DRAWN && Acting() == 1; }));
  script::PointAt(575, kFourSeatHandY);
  script::PressReturn();
  ASSERT_TRUE(StepUntil([] { return gTableRivers.fourSeatCount[1] == 1; })) << (problems_.empty() ? "" : problems_.front());
  EXPECT_EQ(Rivers()[1][1], 37);

  // Seat 2's white dragon is offered to seat 1 alone; a right click passes
  // and seat 3, the seat after the discarder, draws.
  ASSERT_TRUE(StepUntil(OfferedToSeatOne)) << (problems_.empty() ? "" : problems_.front());
  EXPECT_EQ(GetLastDiscard(), 39);
  EXPECT_EQ(gCallOptions.Read(CallOptionsCopy::FOUR_SEAT_TABLE).pon[1], 1);
  script::Idle(2);
  script::RightClick();
  ASSERT_TRUE(StepUntil([] { return Acting() == 3; })) << (problems_.empty() ? "" : problems_.front());
  EXPECT_EQ(Melds(1), 0);
  EXPECT_EQ(gTableRivers.fourSeatCount[3], 0);

  // Seat 3's green dragon: the pon button, then a hand tile after the call.
  ASSERT_TRUE(StepUntil(OfferedToSeatOne)) << (problems_.empty() ? "" : problems_.front());
  EXPECT_EQ(GetLastDiscard(), 41);
  script::PointAt(747, 500);
  script::PressReturn();
  ASSERT_TRUE(StepUntil([] { return Phase() == TURN_AFTER_CALL; })) << (problems_.empty() ? "" : problems_.front());
  EXPECT_EQ(Acting(), 1);
  ASSERT_EQ(Melds(1), 1);
  EXPECT_EQ(gMelds.tiles[1][1][1], 41);
  EXPECT_EQ(gMelds.tiles[1][1][3], 41);
  EXPECT_EQ(gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_RIVERS)[3][1], 41 + 50) << "marked as called";
  EXPECT_EQ(Rivers()[3][1], 41) << "the plain copy keeps the tile";
  // Hand after the pon: 1 2 3 11 12 13 21 22 25 39, the other white in the
  // drawn place. Slot 11 holds the 25.
  ASSERT_EQ(gSeatHands.fourSeat[1][8], 25);
  script::PointAt(FourSeatSlotX(11), kFourSeatHandY);
  script::PressReturn();
  ASSERT_TRUE(StepUntil([] { return gTableRivers.fourSeatCount[1] == 2; })) << (problems_.empty() ? "" : problems_.front());
  EXPECT_EQ(Rivers()[1][2], 25);
  EXPECT_TRUE(problems_.empty()) << problems_.front();
}

TEST_F(FourSeatInputTest, AKeyboardIdWithoutItsButtonDoesNothing) {
  SetUpFourSeatMatch(7, false);
  ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
  RigFourSeatHand({{39, 39, 41, 41, 1, 2, 3, 11, 12, 13, 21, 22, 25},
                   {4, 5, 6, 7, 8, 14, 15, 16, 17, 24, 26, 27, 39},
                   {5, 6, 7, 15, 16, 17, 18, 19, 26, 27, 28, 29, 41},
                   {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24, 31}},
                  {37, 9, 25}, 1);
  script::Clear();
  ASSERT_TRUE(StepUntil([] { return Phase() == TURN_OWN_DRAWN && Acting() == 1; }));
  // Tsumo (19) is not offered: pointing into the menu area keeps the id,
  // Return confirms it, and the hand goes on.
  script::PointAt(700, 300);
  script::Then([] { FrameInput.hoveredButton = BUTTON_TSUMO; });
  script::PressReturn();
  script::Idle(5);
  RunFourSeatScript(200);
  EXPECT_EQ(gHandEndFlags.fourSeatHandWon, 0);
  EXPECT_EQ(MatchSubState, MATCH_PLAY_FOUR_SEAT);
  EXPECT_EQ(Acting(), 1);
  EXPECT_EQ(Phase(), TURN_OWN_DRAWN);
}

// Seat 4's discard of a 5 is offered to seat 1 for a chi (seat 1 follows
// seat 4). In the partner choice a second click on the first partner drops
// it, two tiles that make no run with the 5 are refused, and 3-4 with the 5
// make the meld, the called 5 drawn turned at its place in the run.
TEST_F(FourSeatInputTest, ChiThroughItsDialogTakesOnlyARun) {
  SetUpFourSeatMatch(11, false);
  ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
  RigFourSeatHand({{3, 4, 6, 7, 31, 31, 31, 33, 33, 33, 35, 35, 35},
                   {1, 2, 8, 9, 18, 19, 27, 28, 29, 37, 37, 39, 41},
                   {1, 2, 8, 9, 18, 19, 27, 28, 29, 37, 37, 39, 41},
                   {11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 5}},
                  {17}, 4);
  script::Clear();
  ASSERT_TRUE(StepUntil(OfferedToSeatOne)) << (problems_.empty() ? "" : problems_.front());
  ASSERT_EQ(GetLastDiscard(), 5);
  ASSERT_EQ(gCallOptions.Read(CallOptionsCopy::FOUR_SEAT_TABLE).chi[1], 1);
  auto choiceSlot = [](int id) { return 58 + 34 * (id - 3) + 18; };
  auto pick = [&](int id) {
    script::PointAt(choiceSlot(id), kFourSeatHandY);
    script::PressReturn();
  };
  script::PointAt(747, 460);
  script::PressReturn();
  pick(3);  // the 3
  pick(3);  // dropped again
  pick(3);
  pick(6);  // the 7: 3, 5, 7 is no run
  script::Then([] { EXPECT_EQ(gMeldCount.Read(MeldCountCopy::FOUR_SEAT_TABLE)[1], 0) << "3-5-7 refused"; });
  pick(4);  // the 4: 3-4-5
  // Should the dialog still be open here, close the window rather than wait.
  script::Idle(10);
  script::Then([] {
    if (gMeldCount.Read(MeldCountCopy::FOUR_SEAT_TABLE)[1] == 0) headless::RequestClose();
  });
  ASSERT_TRUE(StepUntil([] { return Phase() == TURN_AFTER_CALL || SceneId != SCENE_MATCH; }))
      << (problems_.empty() ? "" : problems_.front());
  ASSERT_EQ(SceneId, SCENE_MATCH);
  ASSERT_EQ(Melds(1), 1);
  EXPECT_EQ(Acting(), 1);
  EXPECT_EQ(gMelds.tiles[1][1][1], 3);
  EXPECT_EQ(gMelds.tiles[1][1][2], 4);
  EXPECT_EQ(gMelds.tiles[1][1][3], 5);
  EXPECT_EQ(gMelds.calledPosition[1][1], 3);
  EXPECT_TRUE(problems_.empty()) << problems_.front();
}

namespace {

// Seats 2 to 4 hold number tiles only: nobody can use seat 1's north wind.
const std::vector<TileCode> kNumbersTwo = {14, 15, 16, 17, 18, 19, 24, 25, 26, 27, 28, 29, 39};
const std::vector<TileCode> kNumbersThree = {14, 15, 16, 17, 18, 19, 24, 25, 26, 27, 28, 29, 41};
const std::vector<TileCode> kNumbersFour = {14, 15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 43};

}  // namespace

// A hand that is ready after the drawn north wind: the riichi button opens
// the choice, a right click leaves it without a riichi, and the second time
// the drawn tile is discarded as the riichi tile.
TEST_F(FourSeatInputTest, RiichiCancelledThenDeclaredOnTheDrawnTile) {
  SetUpFourSeatMatch(13, false);
  ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
  RigFourSeatHand({{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 21}, kNumbersTwo, kNumbersThree, kNumbersFour}, {37}, 1);
  script::Clear();
  ASSERT_TRUE(StepUntil([] { return Phase() == TURN_OWN_DRAWN && Acting() == 1; }));
  script::PointAt(755, 570);
  script::PressReturn();
  script::Idle(3);
  script::RightClick();
  script::Then([] {
    EXPECT_EQ(gTwoSeatHand.riichi[1], 0) << "cancelled";
    EXPECT_EQ(gTableRivers.fourSeatCount[1], 0);
  });
  script::Idle(3);
  script::PointAt(755, 570);
  script::PressReturn();
  script::PointAt(575, kFourSeatHandY);
  script::PressReturn();
  ASSERT_TRUE(StepUntil([] { return gTableRivers.fourSeatCount[1] == 1; })) << (problems_.empty() ? "" : problems_.front());
  EXPECT_EQ(Rivers()[1][1], 37);
  EXPECT_EQ(gTwoSeatHand.riichi[1], 1);
  EXPECT_EQ(gTwoSeatHand.riichiDiscardIndex[1], 1);
  EXPECT_EQ(gScores.Read(ScoresCopy::MATCH_PROGRESS)[1], 23000);
  EXPECT_EQ(gRiichiSticks.Read(StickCopy::FOUR_SEAT_TABLE), 1);
  // Seat 1's waits were found on its own row before the tile was routed.
  EXPECT_EQ(gWaitTable.Read(WaitTableCopy::CALL_OPTIONS)[1][21], 1);
  EXPECT_EQ(Acting(), 2);
  EXPECT_TRUE(problems_.empty()) << problems_.front();
}

// Three fives and a drawn fourth: the kan button, then a five in the kan
// choice, make a closed kan; the replacement tile stands in the drawn place
// and seat 1 goes on with its turn.
TEST_F(FourSeatInputTest, ClosedKanThroughItsChoice) {
  SetUpFourSeatMatch(17, false);
  ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
  RigFourSeatHand({{5, 5, 5, 1, 2, 3, 11, 12, 13, 21, 22, 23, 31}, kNumbersTwo, kNumbersThree, kNumbersFour}, {5}, 1);
  script::Clear();
  ASSERT_TRUE(StepUntil([] { return Phase() == TURN_OWN_DRAWN && Acting() == 1; }));
  const TileCode replacement = gWall.Read(WallCopy::ROUND_RECORD)[124];
  script::PointAt(755, 490);
  script::PressReturn();
  script::PointAt(58 + 34 * 3 + 18, kFourSeatHandY);  // slot 3 holds a five after sorting
  script::PressReturn();
  script::Idle(3);
  script::Then([] {
    if (gRoundRecord.kansMade == 0) headless::RequestClose();
  });
  ASSERT_TRUE(StepUntil([] { return Melds(1) == 1; }, 200)) << (problems_.empty() ? "" : problems_.front());
  RunFourSeatScript(50);
  EXPECT_EQ(gMelds.tiles[1][1][1], 5);
  EXPECT_EQ(gMelds.tiles[1][1][4], 5);
  EXPECT_EQ(gRoundRecord.kansMade, 1);
  EXPECT_EQ(gIndicatorRevealed.Read(IndicatorRevealedCopy::FOUR_SEAT_TABLE)[1], 1);
  EXPECT_EQ(gCurrentTile.Read(CurrentTileCopy::FOUR_SEAT_TURN), replacement);
  EXPECT_EQ(Phase(), TURN_OWN_DRAWN);
  EXPECT_EQ(Acting(), 1);
  for (int k = 0; k <= 9; ++k) EXPECT_NE(gSeatHands.fourSeat[1][k], 5) << "slot " << k;
  EXPECT_TRUE(problems_.empty()) << problems_.front();
}

// Seat 1 adds the drawn fourth nine to its pon of nines while seat 2 waits on
// a nine: the kan is robbed, the computer wins on it, and the kan's declarer
// is the seat that pays.
TEST_F(FourSeatInputTest, AnAddedKanRobbedByAComputerSeatIsPaidByTheDeclarer) {
  SetUpFourSeatMatch(19, false);
  ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
  RigFourSeatHand({{1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 9, 9, 9}, kNumbersTwo, kNumbersThree, kNumbersFour}, {9}, 1);
  script::Clear();
  ASSERT_TRUE(StepUntil([] { return Phase() == TURN_OWN_DRAWN && Acting() == 1; }));
  // Turn the three nines into an earlier pon (the table then holds a fifth
  // nine, so the tile count is not checked from here on).
  gSeatHands.fourSeat[1] = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 0, 0, 0};
  gMelds.tiles[1][1] = {0, 9, 9, 9, 0};
  gMeldCount.ForEach([](SeatInts& m) { m[1] = 1; });
  gMeldTiles.ForEach([](MeldTileRows& rows) { rows[1][1] = 9; });
  gWaitTable.ForEach([](WaitRows& w) { w[2][9] = 1; });
  script::PointAt(755, 490);
  script::PressReturn();
  script::PointAt(438 + 17, kFourSeatHandY);  // the drawn nine, one meld standing
  script::PressReturn();
  script::Idle(3);
  // Should the kan choice still be open here, close the window rather than wait.
  script::Then([] {
    if (gRoundRecord.kansMade == 0) headless::RequestClose();
  });
  for (int i = 0; i < 300 && MatchSubState == MATCH_PLAY_FOUR_SEAT; ++i) StepFourSeat();
  EXPECT_EQ(gMelds.tiles[1][1][4], 9);
  EXPECT_EQ(gYakuInputs.chankan, 1);
  EXPECT_EQ(MatchSubState, MATCH_HAND_WON);
  EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT), 2);
  EXPECT_EQ(gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT), 0);
  EXPECT_EQ(gRoundResult.discarderSeat, 1);
}

// Seat 1 holds a pair (or three) of white dragons; seat 2 throws its lone
// white dragon after seat 1's first discard. By its buttons seat 1 wins on
// that discard, wins on its own drawn dragon, or calls a kan on the discard.
TEST_F(FourSeatInputTest, RonTsumoAndKanOnADiscardByTheirButtons) {
  struct Case {
    const char* name;
    std::vector<TileCode> hand;
    std::vector<TileCode> draws;
    std::function<void()> play;
    std::function<void()> check;
  };
  const std::vector<TileCode> pairs = {39, 39, 1, 2, 3, 11, 12, 13, 21, 22, 23, 5, 5};
  auto discardDrawnThenWaitForTheDragon = [] {
    script::PointAt(575, kFourSeatHandY);
    script::PressReturn();
  };
  const Case cases[] = {
      {"ron on seat 2's dragon", pairs, {37, 9},
       [&] {
         discardDrawnThenWaitForTheDragon();
         ASSERT_TRUE(StepUntil(OfferedToSeatOne)) << (problems_.empty() ? "" : problems_.front());
         script::PointAt(747, 420);
         script::PressReturn();
       },
       [] {
         EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT), 1);
         EXPECT_EQ(gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT), 0);
         EXPECT_EQ(gRoundResult.discarderSeat, 2);
       }},
      {"tsumo on the drawn dragon", pairs, {39},
       [] {
         script::PointAt(755, 530);
         script::PressReturn();
       },
       [] {
         EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT), 1);
         EXPECT_EQ(gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT), 1);
       }},
      {"kan on seat 2's dragon", {39, 39, 39, 1, 2, 3, 11, 12, 13, 21, 22, 23, 5}, {37, 9},
       [&] {
         discardDrawnThenWaitForTheDragon();
         ASSERT_TRUE(StepUntil(OfferedToSeatOne)) << (problems_.empty() ? "" : problems_.front());
         script::PointAt(747, 540);
         script::PressReturn();
         script::PointAt(58 + 34 * 10 + 18, kFourSeatHandY);  // the first dragon after sorting
         script::PressReturn();
         script::Idle(3);
         script::Then([] {
           if (gRoundRecord.kansMade == 0) headless::RequestClose();
         });
       },
       [] {
         EXPECT_EQ(Melds(1), 1);
         EXPECT_EQ(gMelds.tiles[1][1][1], 39);
         EXPECT_EQ(gMelds.tiles[1][1][4], 39);
         EXPECT_EQ(gRoundRecord.kansMade, 1);
         EXPECT_EQ(Acting(), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    problems_.clear();
    SetUpFourSeatMatch(23, false);
    ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
    RigFourSeatHand({c.hand, kNumbersTwo, kNumbersThree, kNumbersFour}, c.draws, 1);
    script::Clear();
    ASSERT_TRUE(StepUntil([] { return Phase() == TURN_OWN_DRAWN && Acting() == 1; }));
    c.play();
    const bool kan = c.hand[2] == 39;
    ASSERT_TRUE(StepUntil([&] { return kan ? gRoundRecord.kansMade == 1 : MatchSubState == MATCH_HAND_WON; }, 400))
        << (problems_.empty() ? "" : problems_.front());
    c.check();
    headless::ReleaseKey(KEY_RETURN);
  }
}

namespace {

// Centre of hand slot index k in seat 1's kan and chi choices.
int ChoiceSlotX(int k) { return 58 + 34 * k + 18; }

bool Listed(int32_t yaku) {
  const auto& list = gYakuList.Read(YakuListCopy::YAKU);
  return std::find(list.begin(), list.end(), yaku) != list.end();
}

}  // namespace

// Seat 4 throws a 1 to seat 1, which holds three 1s and four 5s: in the kan
// choice the 5s (seat 1's own quad) are refused and the 1s make the kan with
// the claimed discard. The invariants (each code four times) hold throughout.
TEST_F(FourSeatInputTest, AKanOnADiscardTakesTheOfferedTileOnly) {
  SetUpFourSeatMatch(29, false);
  ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
  const std::vector<TileCode> side = {2, 3, 8, 9, 18, 19, 27, 28, 29, 37, 37, 39, 41};
  RigFourSeatHand({{1, 1, 1, 5, 5, 5, 5, 11, 12, 13, 21, 22, 23}, side, side,
                   {11, 12, 13, 14, 15, 16, 24, 25, 26, 27, 28, 29, 1}},
                  {17}, 4);
  script::Clear();
  ASSERT_TRUE(StepUntil(OfferedToSeatOne)) << (problems_.empty() ? "" : problems_.front());
  ASSERT_EQ(GetLastDiscard(), 1);
  script::PointAt(747, 540);
  script::PressReturn();
  script::PointAt(ChoiceSlotX(3), kFourSeatHandY);  // a 5
  script::PressReturn();
  script::Then([] { EXPECT_EQ(gRoundRecord.kansMade, 0) << "a 5 was taken for the claimed 1"; });
  script::PointAt(ChoiceSlotX(0), kFourSeatHandY);  // a 1
  script::PressReturn();
  script::Idle(3);
  script::Then([] {
    if (gRoundRecord.kansMade == 0) headless::RequestClose();
  });
  ASSERT_TRUE(StepUntil([] { return Melds(1) == 1 || SceneId != SCENE_MATCH; }, 400))
      << (problems_.empty() ? "" : problems_.front());
  EXPECT_EQ((std::vector<TileCode>{gMelds.tiles[1][1][1], gMelds.tiles[1][1][2], gMelds.tiles[1][1][3],
                                   gMelds.tiles[1][1][4]}),
            (std::vector<TileCode>{1, 1, 1, 1}));
  EXPECT_EQ(std::count(gSeatHands.fourSeat[1].begin(), gSeatHands.fourSeat[1].begin() + 10, 5), 4);
  EXPECT_TRUE(problems_.empty()) << problems_.front();
}

// Seat 2 kans seat 1's white dragon and throws its replacement tile; seat 1
// wins on it: a ron, so no replacement-tile yaku.
TEST_F(FourSeatInputTest, ARonOnADiscardAfterAnotherSeatsKanHasNoReplacementTileYaku) {
  SetUpFourSeatMatch(31, false);
  ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
  RigFourSeatHand({{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 22},
                   {39, 39, 39, 31, 31, 31, 33, 33, 33, 35, 35, 37, 37}, kNumbersThree, kNumbersFour},
                  {39}, 1);
  PlaceInDeadWall(124, 22);
  script::Clear();
  ASSERT_TRUE(StepUntil([] { return Phase() == TURN_OWN_DRAWN && Acting() == 1; }));
  script::PointAt(575, kFourSeatHandY);  // the drawn white dragon
  script::PressReturn();
  ASSERT_TRUE(StepUntil([] { return OfferedToSeatOne() && gRoundRecord.kansMade == 1; }))
      << (problems_.empty() ? "" : problems_.front());
  ASSERT_EQ(GetLastDiscard(), 22);
  script::PointAt(747, 420);
  script::PressReturn();
  ASSERT_TRUE(StepUntil([] { return MatchSubState == MATCH_HAND_WON; }, 400))
      << (problems_.empty() ? "" : problems_.front());
  EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::YAKU), 1);
  EXPECT_FALSE(Listed(YAKU_RINNSYANN));
  EXPECT_TRUE(problems_.empty()) << problems_.front();
}
