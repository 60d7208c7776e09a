// The closing step of a win and of a false win: payments by the result
// record, sticks and honba to the winner, the honba counter, the new scores
// in every copy, the won-hand counts.
#include <array>
#include <string>

#include "end_fixture.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/win_result.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "rules/yaku.h"
#include "support/headless.h"

namespace {

struct WinCase {
  const char* name;
  int32_t seatMode;
  int32_t dealer, sticks, honba;
  int32_t winner, discarder;  // discarder 0: self-draw
  int32_t points, dealerShare, nonDealerShare;
  std::array<int32_t, 4> after;
  int32_t honbaAfter;
  std::array<int32_t, 2> wins;  // side one, side two
};

// Start scores are 24000 each. The expected scores follow the record: what
// the hand's shares take from each loser, plus sticks and (for a non-dealer)
// honba for the winner; truncated shares and the honba bonus are not made up
// by anyone, so the totals need not balance.
const WinCase kWinCases[] = {
    {"two seats, non-dealer ron with sticks and honba", SEAT_MODE_TWO, 2, 2, 2, 1, 2, 8000, 0, 0,
     {34200, 16000, 24000, 24000}, 0, {1, 0}},
    {"two seats, dealer self-draw: no honba bonus, one more honba", SEAT_MODE_TWO, 1, 1, 2, 1, 0, 12000, 4000, 0,
     {37000, 12000, 24000, 24000}, 3, {1, 0}},
    {"two seats, seat 2 wins off the dealer", SEAT_MODE_TWO, 1, 0, 1, 2, 1, 3900, 0, 0,
     {20100, 28000, 24000, 24000}, 0, {0, 1}},
    {"four seats, non-dealer self-draw", SEAT_MODE_FOUR, 1, 1, 1, 2, 0, 8000, 4000, 2000,
     {20000, 33100, 22000, 22000}, 0, {1, 0}},
    {"four seats, dealer self-draw", SEAT_MODE_FOUR, 3, 0, 0, 3, 0, 6000, 2000, 1500,
     {22000, 22000, 30000, 22000}, 1, {0, 1}},
    {"four seats, dealer self-draw of truncated thirds", SEAT_MODE_FOUR, 1, 0, 0, 1, 0, 1000, 333, 250,
     {25000, 23667, 23667, 23667}, 1, {1, 0}},
    {"four seats, ron: only winner and discarder move", SEAT_MODE_FOUR, 2, 0, 3, 3, 1, 7700, 0, 0,
     {16300, 24000, 32000, 24000}, 0, {0, 1}},
};

void ExpectEveryScoreCopy(const std::array<int32_t, 4>& expected, const std::string& name) {
  for (const auto& copy : gScores.copies)
    for (int seat = 1; seat <= 4; ++seat) EXPECT_EQ(copy[seat], expected[seat - 1]) << name << ", seat " << seat;
}

}  // namespace

TEST_F(EndTest, WinResultPaysByTheRecordAndMovesSticksAndHonba) {
  for (const WinCase& c : kWinCases) {
    ResetMatchEnd();
    SetUpTable(c.seatMode, {24000, 24000, 24000, 24000}, c.dealer, c.sticks, c.honba);
    DeclareWin(c.winner, c.discarder, c.points, c.dealerShare, c.nonDealerShare);
    gRoundResult.autoConfirm = 1;
    PrepareWinResult();
    RunWinResult();

    ExpectEveryScoreCopy(c.after, c.name);
    EXPECT_TRUE(gHonba.AllEqual()) << c.name;
    EXPECT_EQ(gHonba.Read(StickCopy::MATCH_PROGRESS), c.honbaAfter) << c.name;
    EXPECT_TRUE(gRiichiSticks.AllEqual()) << c.name;
    EXPECT_EQ(gRiichiSticks.Read(StickCopy::MATCH_PROGRESS), 0) << c.name;
    for (const auto& wins : gSideWins.copies) {
      EXPECT_EQ(wins[1], c.wins[0]) << c.name;
      EXPECT_EQ(wins[2], c.wins[1]) << c.name;
    }
    EXPECT_EQ(gMatchProgress.lastWonBySideOne, c.wins[0]) << c.name;
    // Nobody at 0 and no third win: the next hand of the same table.
    EXPECT_EQ(MatchSubState, c.seatMode == SEAT_MODE_TWO ? MATCH_NEW_HAND_TWO_SEAT : MATCH_NEW_HAND_FOUR_SEAT)
        << c.name;
  }
}

TEST_F(EndTest, SpecialCopyRuleMovesTheSideTotals) {
  SetUpTable(SEAT_MODE_FOUR, {24000, 24000, 24000, 24000}, 1);
  BroadcastSpecialCopyRule(1);
  DeclareWin(3, 2, 8000);
  gRoundResult.autoConfirm = 1;
  PrepareWinResult();
  RunWinResult();
  for (const auto& totals : gSideTotals.copies) {
    EXPECT_EQ(totals[1], 22000);
    EXPECT_EQ(totals[2], 38000);
  }
}

namespace {

struct FalseWinCase {
  const char* name;
  int32_t seatMode, dealer, sticks, honba, offender;
  std::array<int32_t, 4> after;
};

// The offender pays the penalty and nothing more: the sticks and the honba
// stay on the table for the next win, and no side counts a won hand.
const FalseWinCase kFalseWinCases[] = {
    {"two seats, seat 1 with two sticks and a honba on the table", SEAT_MODE_TWO, 2, 2, 1, 1,
     {16000, 32000, 24000, 24000}},
    {"two seats, the dealer", SEAT_MODE_TWO, 1, 0, 2, 1, {16000, 32000, 24000, 24000}},
    {"four seats, the dealer", SEAT_MODE_FOUR, 2, 1, 2, 2, {28000, 12000, 28000, 28000}},
    {"four seats, a non-dealer", SEAT_MODE_FOUR, 1, 3, 0, 4, {28000, 26000, 26000, 16000}},
};

}  // namespace

TEST_F(EndTest, FalseWinPaysThePenaltyAndShowsOnlyItsOwnRow) {
  for (const FalseWinCase& c : kFalseWinCases) {
    ResetMatchEnd();
    SetUpTable(c.seatMode, {24000, 24000, 24000, 24000}, c.dealer, c.sticks, c.honba);
    gMatchProgress.lastWonBySideOne = 1;
    // The last win's layout must not show through.
    gYakuList.Broadcast(YakuListValue{YAKU_RITI, YAKU_PINNFU, YAKU_TANNYAO});
    PrepareWinResult();
    gWinnerSeat.Broadcast(c.offender);
    gRoundResult.autoConfirm = 1;
    ShowFalseWinResult();

    ExpectEveryScoreCopy(c.after, c.name);
    EXPECT_EQ(gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT), 1) << c.name;
    EXPECT_EQ(gYakuList.Read(YakuListCopy::ROUND_RESULT)[0], YAKU_TYONBO) << c.name;
    EXPECT_EQ(gYakuList.Read(YakuListCopy::ROUND_RESULT)[1], 0) << c.name;
    EXPECT_EQ(gResultPanelRows.yakuRowCount, 1) << c.name;
    EXPECT_EQ(gResultPanelRows.yakuRows[1].y, 0) << c.name;
    EXPECT_EQ(gResultPanelRows.rowHan[9], 4) << c.name;
    EXPECT_TRUE(gRiichiSticks.AllEqual()) << c.name;
    EXPECT_EQ(gRiichiSticks.Read(StickCopy::MATCH_PROGRESS), c.sticks) << c.name;
    EXPECT_TRUE(gHonba.AllEqual()) << c.name;
    EXPECT_EQ(gHonba.Read(StickCopy::MATCH_PROGRESS), c.honba) << c.name;
    for (const auto& wins : gSideWins.copies) {
      EXPECT_EQ(wins[1], 0) << c.name;
      EXPECT_EQ(wins[2], 0) << c.name;
    }
    // Nobody won the hand: no opponent reaction is owed for it.
    EXPECT_EQ(gMatchProgress.lastWonBySideOne, 0) << c.name;
  }
}

TEST_F(EndTest, ResultWaitsForTheDecideButtonAndClosingTheWindowSkipsTheClosingStep) {
  SetUpTable(SEAT_MODE_TWO, {24000, 24000}, 2, 1);
  DeclareWin(1, 2, 8000);
  PrepareWinResult();
  // Clicking beside the button does nothing; clicking it confirms.
  frames::Click(400, 300);
  frames::Idle(5);
  frames::Click(775, 575);
  RunWinResult();
  EXPECT_EQ(gScores.Read(ScoresCopy::MATCH_PROGRESS)[1], 33000);
  EXPECT_EQ(gScores.Read(ScoresCopy::MATCH_PROGRESS)[2], 16000);

  ResetMatchEnd();
  SetUpTable(SEAT_MODE_TWO, {24000, 24000}, 2, 1);
  DeclareWin(1, 2, 8000);
  PrepareWinResult();
  frames::Then([] { headless::RequestClose(); });
  RunWinResult();
  EXPECT_EQ(gScores.Read(ScoresCopy::MATCH_PROGRESS)[1], 24000);
  EXPECT_EQ(gRiichiSticks.Read(StickCopy::MATCH_PROGRESS), 1);
  EXPECT_EQ(gSideWins.Read(SideWinsCopy::MATCH_PROGRESS)[1], 0);
}
