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
#include "netplay/net_four_seat.h"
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

}  // namespace
