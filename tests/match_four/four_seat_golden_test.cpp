// A golden picture of the four-seat table mid-hand, drawn with the generated
// stand-in assets: a seeded watch-mode match stopped once twenty tiles are
// discarded and a meld stands, so every edge's hand, river and meld drawer,
// the dead wall, the wall remainder and the panel appear. Stored at half
// size; compared with a tolerance. HZ_UPDATE_GOLDEN=1 rewrites it.
#include <string>
#include <vector>

#include "four_seat_fixture.h"
#include "frame/free_match_setup.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "support/golden_picture.h"
#include "support/headless.h"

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

namespace {

struct TablePictureCase {
  const char* golden;
  bool watch;
  int32_t storyChapter;  // 8 plays with the special copies
  bool fog;
  int seatTwoDiscards;   // play on until seat 2 has discarded this often
};

}  // namespace

// The table at the deal (seat 1's hand shown, the others hidden); under the
// special-copy rule (gauges, special copies, the dead wall); and with the fog
// over the top river, set directly, after seat 2's third discard.
TEST_F(MatchTest, FourSeatTablePicturesMatchTheirGoldens) {
  const TablePictureCase cases[] = {
      {"deal", false, 0, false, 0},
      {"special_copies", true, 8, false, 4},
      {"fog", true, 0, true, 3},
  };
  for (const TablePictureCase& c : cases) {
    SetUpFourSeatMatch(12, c.watch);
    gMatchProgress.storyChapter = c.storyChapter;
    ASSERT_GE(StepFourSeatUntil({MATCH_PLAY_FOUR_SEAT}, 50), 0) << c.golden;
    gFourSeat.riverFog = c.fog ? 1 : 0;
    for (int step = 0; step < 2000 && gTableRivers.fourSeatCount[2] < c.seatTwoDiscards; ++step) StepFourSeat();
    ASSERT_EQ(MatchSubState, MATCH_PLAY_FOUR_SEAT) << c.golden;
    ClearDrawTarget();
    DrawFourSeatTable();
    EXPECT_TRUE(golden::ScreenMatches(std::string(HZ_SOURCE_DIR) + "/tests/match_four/golden/" + c.golden + ".png", 2,
                                      {24, 5}, std::string("four_seat_golden_") + c.golden))
        << c.golden;
  }
}

// Whoever a player picks on the character grid sits at a four-seat table
// with its own name on the plate: not the bare backing, nor another's plate.
TEST_F(MatchTest, EveryCharacterOfTheGridHasItsNameOnTheFourSeatPlate) {
  auto plate = [](int32_t character) {
    ClearDrawTarget();
    DrawSeatNamePlateFourSeat(0, character);
    std::vector<uint16_t> pixels;
    for (int y = 0; y < 30; ++y)
      for (int x = 700; x < 800; ++x) pixels.push_back(headless::Pixel(x, y));
    return pixels;
  };
  std::vector<std::vector<uint16_t>> seen = {plate(0)};
  std::vector<int32_t> who = {0};
  for (int32_t slot = 1; slot <= 16; ++slot) {
    const int32_t character = GetGridCharacter(slot);
    std::vector<uint16_t> drawn = plate(character);
    for (size_t i = 0; i < seen.size(); ++i)
      EXPECT_NE(drawn, seen[i]) << "character " << character << " shows the plate of " << (who[i] ? "character " : "the backing ")
                                << who[i];
    seen.push_back(std::move(drawn));
    who.push_back(character);
  }
}
