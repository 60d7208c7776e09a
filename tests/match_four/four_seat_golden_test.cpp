// A golden picture of the four-seat table mid-hand, drawn with the generated
// stand-in assets: a seeded watch-mode match stopped once twenty tiles are
// discarded and a meld stands, so every edge's hand, river and meld drawer,
// the dead wall, the wall remainder and the panel appear. Stored at half
// size; compared with a tolerance. HZ_UPDATE_GOLDEN=1 rewrites it.
#include <string>
#include <vector>

#include "four_seat_fixture.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "support/golden_picture.h"

namespace {

int32_t AllMelds() {
  int32_t n = 0;
  for (int s = 1; s <= 4; ++s) n += gMeldCount.Read(MeldCountCopy::FOUR_SEAT_TABLE)[s];
  return n;
}

}  // namespace

// Pixels whose channels differ by more than 24 levels; at most 0.5 % may.
TEST_F(MatchTest, FourSeatTableMidHandMatchesItsGoldenPicture) {
  SetUpFourSeatMatch(3, true);
  bool reached = false;
  for (int step = 0; step < 20000 && !reached; ++step) {
    StepFourSeat();
    reached = MatchSubState == MATCH_PLAY_FOUR_SEAT && gDiscardCount.Read(DiscardCountCopy::FOUR_SEAT_TABLE) >= 20 &&
              AllMelds() >= 1 && gTurnPhase.Read(TurnPhaseCopy::FOUR_SEAT_TURN) == TURN_DRAW_NEXT;
  }
  ASSERT_TRUE(reached);
  ClearDrawTarget();
  DrawFourSeatTable();
  // A pixel is off when a channel differs by more than 24 levels; at most 0.5 % may be.
  EXPECT_TRUE(golden::ScreenMatches(std::string(HZ_SOURCE_DIR) + "/tests/match_four/golden/mid_hand.png", 2, {24, 5},
                                    "four_seat_golden_mid_hand"));
}
