// Calls and kans on the two-seat table played through real input in rigged
// hands, with every table invariant (each plain code in play exactly four
// times among them) checked after every step: a kan on a discard takes the
// offered tile only, the replacement-tile and robbed-kan flags live only as
// long as the moment they describe, a hand's fifth kan is never offered, and
// a hand tenpai as dealt can ron the dealer's first discard.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "match/hand_end_link.h"
#include "match/match_state.h"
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

int32_t Phase() { return gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN); }
int32_t Acting() { return gActingSeat.Read(ActingSeatCopy::TWO_SEAT_TURN); }
int32_t Melds(int seat) { return gMeldCount.Read(MeldCountCopy::TWO_SEAT_TABLE)[seat]; }
bool SeatOneToDiscard() { return Phase() == TURN_OWN_DRAWN && Acting() == 1 && MatchSubState == MATCH_PLAY_TWO_SEAT; }
bool OfferedToSeatOne() { return Phase() == TURN_CLAIMS && gCallOptions.Read(CallOptionsCopy::TWO_SEAT_CLAIMS).any[1]; }

std::vector<TileCode> MeldTiles(int seat, int meld) {
  const auto& m = gMelds.tiles[seat][meld];
  return {m[1], m[2], m[3], m[4]};
}

int CountInHand(int seat, TileCode code) {
  const int last = GetLastConcealedIndex(seat);
  return static_cast<int>(std::count(gSeatHands.twoSeat[seat].begin(), gSeatHands.twoSeat[seat].begin() + last + 1, code));
}

bool YakuListed(int32_t id) {
  const auto& list = gYakuList.Read(YakuListCopy::YAKU);
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Points at the first hand slot of seat 1 holding `code`, at the frame the
// action runs (the slot is not known when the script is written).
void PointAtHandTile(TileCode code) {
  script::Then([code] {
    const auto& hand = gSeatHands.twoSeat[1];
    const int index = static_cast<int>(std::find(hand.begin(), hand.end(), code) - hand.begin());
    headless::MoveMouse(HandSlotX(3 + index), kHandRowY);
  });
  script::Idle(2);
}

void Press(const int (&button)[2]) {
  script::PointAt(button[0], button[1]);
  script::Idle(4);
  script::PressReturn();
}

class CallKanSceneTest : public MatchTest {
 protected:
  std::vector<std::string> problems_;
  int step_ = 0;

  // A normal match whose first hand is rigged, run up to its play.
  void StartRigged(const std::vector<TileCode>& hand1, const std::vector<TileCode>& hand2,
                   const std::vector<TileCode>& draws, const std::vector<std::pair<int, TileCode>>& dead = {}) {
    SetDrawingEnabled(0);
    SetUpTwoSeatMatch(7, false);
    ASSERT_GE(StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT}, 20), 0);
    Rig(hand1, hand2, draws, dead, 1);
  }
  // Rigs the hand about to be dealt (sub-state MATCH_NEW_HAND_TWO_SEAT).
  void Rig(const std::vector<TileCode>& hand1, const std::vector<TileCode>& hand2, const std::vector<TileCode>& draws,
           const std::vector<std::pair<int, TileCode>>& dead, int32_t dealer) {
    gTwoSeatHand.firstHandDealt = 0;  // keep the rigged deal instead of a new shuffle
    RigTwoSeatHand(hand1, hand2, draws);
    for (const auto& [slot, code] : dead) PlaceInDeadWall(slot, code);
    BroadcastDealerSeat(dealer);
    script::Clear();
    ASSERT_GE(StepMatchUntil({MATCH_PLAY_TWO_SEAT}, 5), 0);
  }
  // Steps the scene, checking the invariants after each step, until stop().
  bool StepUntil(const std::function<bool()>& stop, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (stop()) return true;
      StepMatch();
      CheckTwoSeatInvariants(step_++, problems_);
      if (!problems_.empty()) return false;
    }
    return stop();
  }
  std::string Problem() const { return problems_.empty() ? "" : problems_.front(); }
};

}  // namespace

// Seat 1 holds three 1s and four 5s; seat 2 throws a 1. In the kan choice a
// click on a 5 (flagged as seat 1's own quad) is refused; the 1s make the
// kan with the claimed discard.
TEST_F(CallKanSceneTest, AKanOnADiscardTakesTheOfferedTileOnly) {
  StartRigged({1, 1, 1, 5, 5, 5, 5, 11, 12, 13, 21, 22, 23}, kHonourHand, {43, 1});
  ASSERT_TRUE(StepUntil(SeatOneToDiscard)) << Problem();
  script::PointAt(kDrawnTileX, kHandRowY);
  script::PressReturn();
  ASSERT_TRUE(StepUntil(OfferedToSeatOne)) << Problem();
  ASSERT_EQ(GetLastDiscard(), 1);
  Press(kClaimKanButton);
  PointAtHandTile(5);
  script::PressReturn();
  script::Then([] { EXPECT_EQ(Melds(1), 0) << "a 5 was taken for the claimed 1"; });
  PointAtHandTile(1);
  script::PressReturn();
  script::RightClick();
  ASSERT_TRUE(StepUntil([] { return script::Done(); })) << Problem();
  ASSERT_EQ(Melds(1), 1);
  EXPECT_EQ(MeldTiles(1, 1), (std::vector<TileCode>{1, 1, 1, 1}));
  EXPECT_EQ(CountInHand(1, 5), 4);
  EXPECT_EQ(gTableRivers.twoSeat[2][1], 1 + CALLED_TILE_OFFSET);
  EXPECT_TRUE(problems_.empty()) << Problem();
}

// Seat 1 pons a 5 and later draws the fourth 5 into its hand; on seat 2's
// discard of a 1 its kan choice refuses the 5 (no added kan on a discard).
TEST_F(CallKanSceneTest, APonTileIsNoKanOnADiscard) {
  StartRigged({1, 1, 1, 5, 5, 11, 12, 13, 21, 22, 23, 27, 29}, kHonourHand, {43, 5, 2, 5, 1});
  ASSERT_TRUE(StepUntil(SeatOneToDiscard)) << Problem();
  script::PointAt(kDrawnTileX, kHandRowY);
  script::PressReturn();
  ASSERT_TRUE(StepUntil(OfferedToSeatOne)) << Problem();
  Press(kPonButton);
  script::RightClick();
  ASSERT_TRUE(StepUntil([] { return Phase() == TURN_AFTER_CALL && script::Done(); })) << Problem();
  ASSERT_EQ(Melds(1), 1);
  PointAtHandTile(27);
  script::PressReturn();
  ASSERT_TRUE(StepUntil([] { return SeatOneToDiscard() && GetCurrentTile() == 5; })) << Problem();
  PointAtHandTile(29);
  script::PressReturn();
  ASSERT_TRUE(StepUntil([] { return OfferedToSeatOne() && GetLastDiscard() == 1; })) << Problem();
  ASSERT_EQ(CountInHand(1, 5), 1);
  Press(kClaimKanButton);
  PointAtHandTile(5);
  script::PressReturn();
  script::Then([] { EXPECT_EQ(gRoundRecord.kansMade, 0) << "the pon tile made a kan on a discard"; });
  PointAtHandTile(1);
  script::PressReturn();
  script::RightClick();
  ASSERT_TRUE(StepUntil([] { return script::Done(); })) << Problem();
  ASSERT_EQ(Melds(1), 2);
  EXPECT_EQ(MeldTiles(1, 1), (std::vector<TileCode>{5, 5, 5, 0}));
  EXPECT_EQ(MeldTiles(1, 2), (std::vector<TileCode>{1, 1, 1, 1}));
  EXPECT_EQ(CountInHand(1, 5), 1);
  EXPECT_TRUE(problems_.empty()) << Problem();
}

// Seat 1 adds the drawn 5 to its pon while seat 2 waits on 5: seat 2 robs
// the kan. In the next hand seat 2 deals and throws a 5 that seat 1 could
// pon; seat 1 passes and draws its own tile.
TEST_F(CallKanSceneTest, ARobbedKanEndsWithItsHand) {
  StartRigged({5, 5, 5, 11, 12, 13, 21, 22, 23, 27, 27, 29, 29}, {11, 12, 13, 14, 15, 16, 21, 22, 23, 4, 6, 37, 37},
              {5});
  // The three 5s are a pon called earlier in the hand.
  gSeatHands.twoSeat[1] = {11, 12, 13, 21, 22, 23, 27, 27, 29, 29, 0, 0, 0};
  RecordMeld(1, 5, 5, 5, 1);
  gMeldTiles.ForEach([](MeldTileRows& rows) { rows[1][1] = 5; });
  gMelds.ponTilesByMeld[1] = 5;
  SortAndAnalyzeTwoSeatHands();
  BroadcastActingSeat(1);
  ASSERT_TRUE(StepUntil(SeatOneToDiscard)) << Problem();
  ASSERT_EQ(GetCurrentTile(), 5);
  // A person answers for seat 2 at the robbing win (as across a network).
  BroadcastSeatIsComputer(0, 2);
  Press(kKanButton);
  script::PointAt(442 + 20, kHandRowY);  // the drawn tile's place with one meld
  script::PressReturn();
  Press(kRonButton);
  ASSERT_TRUE(StepUntil([] { return MatchSubState == MATCH_HAND_WON; })) << Problem();
  BroadcastSeatIsComputer(1, 2);
  EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::YAKU), 2);
  EXPECT_TRUE(YakuListed(YAKU_TYANNKANN));

  LinkSetResultAutoConfirm(1);
  ASSERT_GE(StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT}, 2000), 0) << MatchSubState;
  LinkSetResultAutoConfirm(0);
  Rig({5, 5, 1, 2, 3, 11, 12, 13, 21, 22, 23, 27, 29}, kHonourHand, {5, 43}, {}, 2);
  ASSERT_TRUE(StepUntil(OfferedToSeatOne)) << Problem();
  EXPECT_EQ(GetLastDiscard(), 5);
  script::Idle(2);
  script::RightClick();
  ASSERT_TRUE(StepUntil(SeatOneToDiscard)) << Problem();
  EXPECT_EQ(GetCurrentTile(), 43) << "seat 1 drew the next live-wall tile";
  EXPECT_EQ(Melds(1), 0);
  EXPECT_EQ(gYakuInputs.chankan, 0);
}

// Seat 1 is dealt a hand waiting on 22 and seat 2 deals: the 22 seat 2
// draws and throws first is offered to seat 1 as a ron, before seat 1 has
// drawn anything.
TEST_F(CallKanSceneTest, AHandTenpaiAsDealtCanRonTheFirstDiscard) {
  SetDrawingEnabled(0);
  SetUpTwoSeatMatch(7, false);
  ASSERT_GE(StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT}, 20), 0);
  Rig({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 22}, kHonourHand, {22}, {}, 2);
  EXPECT_EQ(gWaitTable.Read(WaitTableCopy::CALL_OPTIONS)[1][22], 1) << "seat 1's wait known at the hand start";
  ASSERT_TRUE(StepUntil([] { return gTableRivers.twoSeatCount[2] == 1; })) << Problem();
  EXPECT_EQ(GetLastDiscard(), 22);
  ASSERT_TRUE(OfferedToSeatOne()) << "phase " << Phase() << ", acting " << Acting();
  EXPECT_EQ(gTableRivers.twoSeatCount[1], 0);
  Press(kRonButton);
  ASSERT_TRUE(StepUntil([] { return MatchSubState == MATCH_HAND_WON; })) << Problem();
  EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::YAKU), 1);
}

struct ReplacementCase {
  const char* name;
  std::vector<TileCode> hand1, hand2, draws;
  TileCode replacement;  // dead-wall slot 124
  bool seatOneKans;      // else seat 2 kans on seat 1's first discard
  bool rinshanExpected;
};

// The replacement-tile yaku goes to the declarer's tsumo on its replacement
// tile only: not to a ron on the tile the declarer throws afterwards.
TEST_F(CallKanSceneTest, TheReplacementTileYakuIsTheDeclarersTsumoOnly) {
  const ReplacementCase cases[] = {
      {"seat 1's tsumo on its replacement tile", {1, 1, 1, 11, 12, 13, 15, 16, 17, 21, 22, 23, 27},
       kHonourHand, {1}, 27, true, true},
      {"seat 1's ron on seat 2's discard after seat 2's kan", {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 22},
       {39, 39, 39, 31, 31, 31, 33, 33, 33, 35, 35, 37, 37}, {39}, 22, false, false},
  };
  for (const ReplacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartRigged(c.hand1, c.hand2, c.draws, {{124, c.replacement}});
    ASSERT_TRUE(StepUntil(SeatOneToDiscard)) << Problem();
    if (c.seatOneKans) {
      Press(kKanButton);
      script::PointAt(HandSlotX(3), kHandRowY);
      script::PressReturn();
      ASSERT_TRUE(StepUntil([] { return script::Done() && SeatOneToDiscard(); })) << Problem();
      EXPECT_EQ(GetCurrentTile(), c.replacement);
      Press(kTsumoButton);
    } else {
      script::PointAt(kDrawnTileX, kHandRowY);
      script::PressReturn();
      ASSERT_TRUE(StepUntil([] { return OfferedToSeatOne() && gRoundRecord.kansMade == 1; })) << Problem();
      EXPECT_EQ(GetLastDiscard(), c.replacement);
      Press(kRonButton);
    }
    ASSERT_TRUE(StepUntil([] { return MatchSubState == MATCH_HAND_WON; })) << Problem();
    EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::YAKU), 1);
    EXPECT_EQ(YakuListed(YAKU_RINNSYANN), c.rinshanExpected);
    problems_.clear();
  }
}

// Seat 1 makes three closed kans and throws the white dragon seat 2 holds
// three of; seat 2's kan is the hand's fourth. Seat 1 then holds four 4s
// and is offered no fifth kan: no offer, no button.
TEST_F(CallKanSceneTest, NoFifthKanIsOffered) {
  StartRigged({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 39}, {39, 39, 39, 31, 31, 31, 33, 33, 33, 35, 35, 37, 37},
              {4, 43}, {{124, 4}, {125, 4}, {126, 4}, {127, 22}});
  ASSERT_TRUE(StepUntil(SeatOneToDiscard)) << Problem();
  for (int kan = 1; kan <= 3; ++kan) {
    Press(kKanButton);
    script::PointAt(HandSlotX(3), kHandRowY);
    script::PressReturn();
    ASSERT_TRUE(StepUntil([kan] { return script::Done() && gRoundRecord.kansMade == kan; })) << Problem();
  }
  PointAtHandTile(39);
  script::PressReturn();
  ASSERT_TRUE(StepUntil([] { return SeatOneToDiscard() && gRoundRecord.kansMade == 4; })) << Problem();
  ASSERT_EQ(CountInHand(1, 4), 4);
  script::Idle(3);
  ASSERT_TRUE(StepUntil([] { return script::Done(); })) << Problem();
  EXPECT_EQ(gTwoSeatTurnOptions[TURN_OPTION_KAN], 0);
  EXPECT_EQ(gShownButtons[BUTTON_KAN], 0);
  EXPECT_EQ(CanDeclareKan(GetCurrentTile()), 0);
}
