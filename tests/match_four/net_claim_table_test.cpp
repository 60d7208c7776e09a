// A network match's claim outcome carried out on the four-seat table: the
// pon lands on the claimant's table seat by the seat rotation, the claimed
// tile is marked in the discarder's river, and only the claimant's own side
// turns to its discard after the call.
#include <functional>
#include <string>
#include <vector>

#include "four_seat_fixture.h"
#include "frame/frame_state.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "netplay/net_checks.h"
#include "netplay/net_four_seat.h"
#include "netplay/net_match.h"
#include "frame/exhaustive_draw.h"
#include "rules/yaku.h"
#include "match/round_result.h"
#include "netplay/netplay_state.h"
#include "rules/call_options.h"
#include "rules/wall_draws.h"
#include "support/headless.h"

namespace {

int32_t Phase() { return gTurnPhase.Read(TurnPhaseCopy::FOUR_SEAT_TURN); }
int32_t Acting() { return gActingSeat.Read(ActingSeatCopy::FOUR_SEAT_TURN); }
int32_t Melds(int seat) { return gMeldCount.Read(MeldCountCopy::FOUR_SEAT_TABLE)[seat]; }
const auto& MarkedRivers() { return gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_RIVERS); }

class NetClaimTableTest : public MatchTest {
 protected:
  void TearDown() override {
    NetRole = 0;
    NetClaimTable = NetClaimTableRecord{};
    NetFourSeatTurn = NetFourSeatTurnRecord{};
    MatchTest::TearDown();
  }
};

TEST_F(NetClaimTableTest, APonLandsOnTheClaimantsTableSeatAndOnlyTheClaimantTurnsToItsDiscard) {
  struct Case {
    const char* name;
    std::vector<std::vector<TileCode>> hands;  // table seats 1..4, as this side sees them
    int32_t role, claimant, discarder;          // network seats
    int32_t claimantTable;
    bool ownCall;
  };
  // Seat 3 (table) throws its lone green dragon on its first turn; the pair
  // of them is in table seat 1's hand (the host's own pon) or in table seat
  // 4's (on the client of network seat 2 that seat is the host's).
  const std::vector<Case> cases = {
      {"the host's own pon",
       {{41, 41, 33, 33, 1, 2, 3, 11, 12, 13, 21, 22, 25},
        {4, 5, 6, 7, 8, 14, 15, 16, 17, 24, 26, 27, 39},
        {5, 6, 7, 15, 16, 17, 18, 19, 26, 27, 28, 29, 41},
        {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24, 31}},
       1, 1, 3, 1, true},
      {"the host's pon seen by the client of seat 2",
       {{33, 33, 31, 35, 1, 2, 3, 11, 12, 13, 21, 22, 25},
        {4, 5, 6, 7, 8, 14, 15, 16, 17, 24, 26, 27, 39},
        {5, 6, 7, 15, 16, 17, 18, 19, 26, 27, 28, 29, 41},
        {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 41, 41}},
       2, 1, 4, 4, false},
  };
  for (const Case& c : cases) {
    SetUpFourSeatMatch(7, false);
    ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0) << c.name;
    RigFourSeatHand(c.hands, {37, 9, 25}, 1);
    script::Clear();
    for (int i = 0; i < 3000 && !(Phase() == TURN_OWN_DRAWN && Acting() == 1); ++i) StepFourSeat();
    script::PointAt(575, kFourSeatHandY);  // the drawn north goes
    script::PressReturn();
    for (int i = 0; i < 3000 && !(Phase() == TURN_CLAIMS && GetLastDiscard() == 41); ++i) StepFourSeat();
    ASSERT_EQ(GetLastDiscard(), 41) << c.name;
    const auto ownHand = gSeatHands.fourSeat[1];

    NetRole = c.role;
    NetFourSeatTurn = NetFourSeatTurnRecord{};
    NetFourSeatTurn.phase = TURN_CLAIMS;
    NetClaimTable = NetClaimTableRecord{};
    NetClaimTable.discarder = c.discarder;
    NetClaimTable.winningKind = NET_CLAIM_PON;
    NetClaimTable.winningSlot = c.claimant;
    NetClaimTable.tiles[c.claimant][1] = 41;
    ExecuteFourSeatClaim();
    ASSERT_EQ(Melds(c.claimantTable), 1) << c.name;
    EXPECT_EQ(gMelds.tiles[c.claimantTable][1][1], 41) << c.name;
    EXPECT_EQ(MarkedRivers()[3][1], 41 + 50) << c.name;
    if (c.ownCall) {
      EXPECT_EQ(NetFourSeatTurn.phase, TURN_AFTER_CALL) << c.name;
      EXPECT_EQ(NetFourSeatTurn.seatToMove, c.claimant) << c.name;
    } else {
      EXPECT_EQ(NetFourSeatTurn.phase, TURN_CLAIMS) << c.name;
      EXPECT_EQ(gSeatHands.fourSeat[1], ownHand) << c.name;
    }
    // The same outcome again changes nothing.
    ExecuteFourSeatClaim();
    EXPECT_EQ(Melds(c.claimantTable), 1) << c.name;
  }
}

TEST_F(NetClaimTableTest, TheHostsResultsLandOnTheTableSeatsOfTheSeatsTheyName) {
  SetUpFourSeatMatch(7, false);
  ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
  StepFourSeat();
  NetFourSeatFlag = 1;
  NetRole = 3;  // network seats 1, 2, 3, 4 sit at table seats 3, 4, 1, 2

  // The exhaustive draw: rows of network seats 1 and 2 as sent, the others
  // from this side's hands; tenpai of network seats 1..4 in values 32..35.
  std::fill(std::begin(NetMediumBuffer), std::end(NetMediumBuffer), 0);
  NetMediumBuffer[0] = 22;
  for (int k = 0; k <= 15; ++k) NetMediumBuffer[1 + k] = 1 + k % 9;
  for (int k = 0; k <= 14; ++k) NetMediumBuffer[17 + k] = 21 + k % 9;
  NetMediumBuffer[32] = 1;
  NetMediumBuffer[34] = 1;
  HandleNetMediumMessage(22);
  const ExhaustiveDrawResult& d = gExhaustiveDraw;
  EXPECT_EQ(d.rows[3][0], 1);
  EXPECT_EQ(d.rows[3][15], 7);
  EXPECT_EQ(d.rows[4][0], 21);
  EXPECT_EQ(d.rows[4][14], 26);
  EXPECT_EQ(d.rows[1][0], gSeatHands.fourSeat[1][0]);
  EXPECT_EQ(d.rows[2][0], gSeatHands.fourSeat[2][0]);
  EXPECT_EQ((std::vector<int>{d.tenpai[1], d.tenpai[2], d.tenpai[3], d.tenpai[4]}), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(NetMatchState, NET_MATCH_EXHAUSTED);
  EXPECT_EQ(NetFourSeatTurn.drawFlag, 1);

  // A ron of network seat 4 on network seat 2's discard, on a hand the 5
  // completes (a result on any other is refused).
  std::fill(std::begin(NetMediumBuffer), std::end(NetMediumBuffer), 0);
  NetMediumBuffer[0] = 21;
  const TileCode waitsOn5[13] = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 31, 31, 5};
  for (int k = 0; k < 13; ++k) NetMediumBuffer[1 + k] = waitsOn5[k];
  NetMediumBuffer[31] = 8000;
  NetMediumBuffer[39] = 5;
  NetMediumBuffer[40] = 4;
  NetMediumBuffer[41] = 2;
  HandleNetMediumMessage(21);
  EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT), 2);
  EXPECT_EQ(gRoundResult.discarderSeat, 4);
  EXPECT_EQ(NetFourSeatTurn.winFlag, 1);
  EXPECT_EQ(gHandEndFlags.fourSeatHandWon, 1);
  EXPECT_EQ(NetMatchState, NET_MATCH_WIN_RESULT);
  NetFourSeatFlag = 0;
}

TEST_F(NetClaimTableTest, TheHostsDrawResultCarriesEverySeatsTenpaiAndPassesTheReceiversChecks) {
  SetUpFourSeatMatch(7, false);
  ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
  // Seats 2 and 3 wait on a single tile; seats 1 and 4 are far from ready.
  RigFourSeatHand({{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 31, 33, 35},
                   {2, 3, 4, 12, 13, 14, 22, 23, 24, 39, 39, 39, 8},
                   {1, 2, 3, 11, 12, 13, 21, 22, 23, 37, 37, 37, 6},
                   {4, 6, 8, 14, 16, 18, 24, 26, 28, 41, 43, 31, 33}},
                  {25}, 1);
  StepFourSeat();
  NetRole = NET_ROLE_HOST;
  int32_t message[42] = {};
  PackFourSeatDrawResult(message);
  EXPECT_EQ(message[0], 22);
  EXPECT_EQ((std::vector<int32_t>{message[32], message[33], message[34], message[35]}),
            (std::vector<int32_t>{0, 1, 1, 0}));
  EXPECT_EQ(message[1], 1);   // seat 1's row
  EXPECT_EQ(message[17], 2);  // seat 2's row
  int32_t values[43] = {};
  std::copy(std::begin(message), std::end(message), values);
  NetFourSeatFlag = 1;
  EXPECT_TRUE(NetValuesInRange(NET_CLASS_MEDIUM, values));
  NetFourSeatFlag = 0;
}

}  // namespace
