// Golden pictures of the two-seat table, drawn with the generated stand-in
// assets: the opening deal, a hand in progress with melds and a riichi, and a
// late hand with long rivers. Stored at half size; compared with a tolerance.
// HZ_UPDATE_GOLDEN=1 rewrites them.
#include <string>
#include <vector>

#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "match_fixture.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/score_digits.h"
#include "support/golden_picture.h"

namespace {

// A pixel is off when a channel differs by more than 24 levels; at most 0.5 % may be.
void ExpectMatchesGolden(const std::string& name) {
  EXPECT_TRUE(golden::ScreenMatches(std::string(HZ_SOURCE_DIR) + "/tests/match/golden/" + name + ".png", 2, {24, 5},
                                    "match_golden_" + name));
}

class GoldenTableTest : public MatchTest {
 protected:
  void Deal() {
    SetUpTwoSeatMatch(11, false);
    ASSERT_GE(StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT}, 20), 0);
    RigTwoSeatHand({1, 2, 3, 5, 6, 7, 11, 13, 15, 21, 24, 27, 31}, {9, 9, 12, 14, 16, 18, 22, 25, 28, 33, 35, 37, 39},
                   {43, 41});
    ASSERT_GE(StepMatchUntil({MATCH_PLAY_TWO_SEAT}, 5), 0);
  }
  void Draw() {
    ClearDrawTarget();
    DrawTwoSeatTable();
  }
  void AddDiscards(int seat, const std::vector<TileCode>& tiles) {
    for (TileCode t : tiles) {
      const int k = ++gTableRivers.twoSeatCount[seat];
      gTableRivers.twoSeat[seat][k] = t;
      gRoundRecord.discardCount[seat] = k;
    }
    BroadcastDiscardCount(gTableRivers.twoSeatCount[1] + gTableRivers.twoSeatCount[2]);
  }
  void Meld(int seat, TileCode a, TileCode b, TileCode c, int called, TileCode fourth = 0) {
    const int meld = gMeldCount.Read(MeldCountCopy::TWO_SEAT_TABLE)[seat] + 1;
    RecordMeld(seat, a, b, c, meld);
    gMelds.calledPosition[seat][meld] = called;
    gMelds.tiles[seat][meld][4] = fourth;
  }
};

}  // namespace

TEST_F(GoldenTableTest, OpeningDeal) {
  Deal();
  Draw();
  ExpectMatchesGolden("opening_deal");
}

TEST_F(GoldenTableTest, MidHandWithMeldsAndRiichi) {
  Deal();
  Meld(1, 5, 6, 7, 1);
  gSeatHands.twoSeat[1] = {1, 2, 3, 11, 13, 15, 21, 24, 27, 31, 0, 0, 0};
  Meld(2, 33, 33, 33, 0);
  AddDiscards(1, {39, 29, 8});
  AddDiscards(2, {17, 4, 26, 55});
  SetSeatRiichi(1, 1);
  gTwoSeatHand.riichiDiscardIndex[1] = 3;
  Draw();
  ExpectMatchesGolden("mid_hand");
}

TEST_F(GoldenTableTest, LongRiversLateInTheHand) {
  Deal();
  AddDiscards(1, {39, 29, 8, 17, 4, 26, 19, 35, 14, 23, 3, 28, 36 - 1, 22});
  AddDiscards(2, {41, 9, 12, 18, 25, 64, 21, 16, 27, 2, 6, 11, 24, 31, 13});
  Meld(2, 9, 9, 9, 0, 9);
  gSeatHands.twoSeat[2] = {12, 14, 16, 18, 22, 25, 28, 33, 35, 37, 0, 0, 0};
  BroadcastIndicatorRevealed(1, 1);
  for (int i = 0; i < 12; ++i) AddRiichiStick();
  AddHonba();
  AddHonba();
  Draw();
  ExpectMatchesGolden("long_rivers");
}
