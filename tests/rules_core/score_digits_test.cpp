// Score digits and number text.
#include "rules/score_digits.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "rules/match_state.h"
#include "rules/rules_hooks.h"

namespace {

using Cells = std::array<int32_t, 7>;

TEST(ScoreDigits, SplitsIntoSevenCellsInEveryDrawingCopy) {
  struct Case {
    int32_t score;
    Cells cells;
  };
  // Cell 0 holds the magnitude of a negative score and 0 otherwise; cells 1 to 6 are the
  // magnitude's 100000s, 10000s, 1000s, 100s, 10s and 1s. For example, -1500 gives 1500, 0, 0, 1,
  // 5, 0, 0. INT32_MIN's magnitude is held at INT32_MAX, so its 100000s cell is 21474.
  const Case cases[] = {
      {24000, {0, 0, 2, 4, 0, 0, 0}},
      {0, {0, 0, 0, 0, 0, 0, 0}},
      {-1500, {1500, 0, 0, 1, 5, 0, 0}},
      {1, {0, 0, 0, 0, 0, 0, 1}},
      {-1, {1, 0, 0, 0, 0, 0, 1}},
      {987654, {0, 9, 8, 7, 6, 5, 4}},
      {1234567, {0, 12, 3, 4, 5, 6, 7}},  // the 100000s cell is not reduced
      {INT32_MAX, {0, 21474, 8, 3, 6, 4, 7}},
      {INT32_MIN, {INT32_MAX, 21474, 8, 3, 6, 4, 7}},
  };
  ResetAllMatchState();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    for (int seat = 1; seat <= 4; ++seat) {
      BroadcastSeatScore(c.score, seat);
      SplitScoreDigits(seat);
      // Each seat's row is checked in every drawing copy, so a split that misses any copy fails.
      for (const ScoreDigitRows& rows : gScoreDigits.copies) {
        Cells got{};
        std::copy(rows[seat].begin(), rows[seat].begin() + 7, got.begin());
        EXPECT_EQ(got, c.cells);
      }
    }
  }
}

TEST(ScoreDigits, ScoreGoesToAllSixCopiesAndOnlyValidSeats) {
  ResetAllMatchState();
  BroadcastSeatScore(31000, 3);
  SeatInts want{};
  want[3] = 31000;
  for (const SeatInts& s : gScores.copies) EXPECT_EQ(s, want);
  // Seats 0 and 5 lie outside 1 to 4, so neither the broadcast nor the split may change any copy.
  BroadcastSeatScore(5, 0);
  BroadcastSeatScore(5, 5);
  SplitScoreDigits(0);
  SplitScoreDigits(5);
  for (const SeatInts& s : gScores.copies) EXPECT_EQ(s, want);
  EXPECT_TRUE(gScoreDigits.AllEqual());
  EXPECT_EQ(gScoreDigits.copies[0], ScoreDigitRows{});

  // The riichi deposit changes the digit master only; the split shows it.
  TakeRiichiDeposit(3);
  // Only the SCORE_DIGITS copy loses the 1000 deposit; STANDINGS still shows 31000.
  EXPECT_EQ(gScores.Read(ScoresCopy::SCORE_DIGITS)[3], 30000);
  EXPECT_EQ(gScores.Read(ScoresCopy::STANDINGS)[3], 31000);
  SplitScoreDigits(3);
  // Cell 2 is the 10000s digit, which is 3 for 30000.
  EXPECT_EQ(gScoreDigits.Read(ScoreDigitCopy::STANDINGS)[3][2], 3);
}

std::string gDrawn;
int gDrawX = 0;
int gDrawY = 0;

TEST(NumberText, DecimalWithMinusSign) {
  EXPECT_EQ(FormatNumberText(0), "0");
  EXPECT_EQ(FormatNumberText(-1500), "-1500");
  EXPECT_EQ(FormatNumberText(INT32_MIN), "-2147483648");
  EXPECT_EQ(FormatNumberText(120000), "120000");

  gRulesHooks = {};
  DrawNumberText(-250, 10, 20);  // no drawer installed: nothing happens
  // The drawer captures nothing, so it reports what it was given through the file-level globals.
  gRulesHooks.drawSlotFontText = [](int32_t x, int32_t y, const char* text) {
    gDrawX = x;
    gDrawY = y;
    gDrawn = text;
  };
  DrawNumberText(-250, 10, 20);
  EXPECT_EQ(gDrawn, "-250");
  EXPECT_EQ(gDrawX, 10);
  EXPECT_EQ(gDrawY, 20);
  // Clearing the hooks keeps this drawer from outliving the test.
  gRulesHooks = {};
}

}  // namespace
