// The cast's constant tables and the rules that read them: the call-line
// look-up, the balloon's character, the seat expressions and the portraits.
#include <cstring>
#include <string>

#include "match/balloons.h"
#include "match/cast.h"
#include "match/match_state.h"
#include "rules/match_state.h"

#include <gtest/gtest.h>

namespace {

// Each block must start where the previous one ended, so the blocks cover rows 0 up to
// kCallLineFilled with no gap or overlap; character 1 takes rows 0 to 5, so character 2 must start
// at row 6.
TEST(CastTables, CallLinesHoldEveryCharacterInOrderWithTheirCountedLines) {
  // The first row of each character's block.
  struct Block {
    int32_t character;
    int firstRow;
    int rows;
  };
  // Character numbers skip some values; only these thirty characters have call lines, and the last
  // block ends at 185 + 5 = 190.
  const Block blocks[] = {
      {1, 0, 6},     {2, 6, 6},     {3, 12, 7},    {4, 19, 6},    {5, 25, 7},    {6, 32, 11},  {7, 43, 6},
      {11, 49, 6},   {12, 55, 6},   {14, 61, 6},   {15, 67, 6},   {16, 73, 6},   {17, 79, 6},  {18, 85, 6},
      {19, 91, 6},   {20, 97, 6},   {21, 103, 8},  {22, 111, 6},  {23, 117, 6},  {24, 123, 6}, {25, 129, 6},
      {26, 135, 6},  {28, 141, 9},  {51, 150, 6},  {52, 156, 6},  {54, 162, 6},  {55, 168, 6}, {56, 174, 6},
      {59, 180, 5},  {60, 185, 5},
  };
  // Holds the row just past the last checked block, so after the loop it must equal
  // kCallLineFilled.
  int next = 0;
  for (const Block& b : blocks) {
    EXPECT_EQ(b.firstRow, next) << "character " << b.character;
    for (int r = b.firstRow; r < b.firstRow + b.rows; ++r) EXPECT_EQ(CallLines[r].character, b.character) << r;
    next = b.firstRow + b.rows;
  }
  EXPECT_EQ(next, kCallLineFilled);
  // Every record, filled or not, has a zero first unread byte; rows past the filled ones must have
  // character 0 and skip the text checks.
  for (int r = 0; r < kCallLineRecords; ++r) {
    const CallLine& line = CallLines[r];
    EXPECT_EQ(line.unread[0], 0) << r;
    if (r >= kCallLineFilled) {
      EXPECT_EQ(line.character, 0) << r;
      continue;
    }
    // ASSERT ends the test at the first bad count, because lineCount bounds the index into lines
    // below.
    ASSERT_GE(line.lineCount, 1) << r;
    ASSERT_LE(line.lineCount, 3) << r;
    for (int k = 0; k < line.lineCount; ++k) EXPECT_NE(line.lines[k][0], 0) << "row " << r << " line " << k;
    // All three slots, counted or not, need a terminator within kCallLineTextBytes so that reading
    // them as C strings stays inside the record.
    for (int k = 0; k < 3; ++k) EXPECT_NE(std::memchr(line.lines[k], 0, kCallLineTextBytes), nullptr) << r;
  }
  // The situations of Mizuho and Yayoi start at chi: neither has a riichi line.
  EXPECT_EQ(CallLines[180].situation, CALL_CHI);
  // Row 189 is the last row of character 60's block, rows 185 to 189.
  EXPECT_EQ(CallLines[189].situation, CALL_TSUMO);
  // Row 163 is the second row of character 54's block; row 7 is the second row of character 2's.
  EXPECT_EQ(CallLines[162 + 1].expression, 1);  // the villager's chi keeps his one pose
  EXPECT_EQ(CallLines[6 + 1].expression, 4);
}

// The cases expect the last row matching both character and situation, and row 0 when nothing
// matches, as with the unknown character 99 or a riichi line that the character lacks.
TEST(CastTables, LookUpTakesTheLastMatchAndFallsBackToRowZero) {
  struct Case {
    int32_t character, situation;
    int row;
  };
  const Case cases[] = {
      {CHAR_TISATO, CALL_RON, 4},   {CHAR_MIZUHO, CALL_RIICHI, 0}, {CHAR_MAIKA, CALL_SPECIAL_A, 149},
      {CHAR_MAIKA, CALL_SPECIAL_B, 148}, {CHAR_YAYOI, CALL_RON, 188}, {CHAR_AYAKA, CALL_SPECIAL_E, 42},
      {99, CALL_PON, 0},            {CHAR_TAMAKI, CALL_SPECIAL_B, 110},
  };
  for (const Case& c : cases) EXPECT_EQ(FindCallLineRow(c.character, c.situation), c.row) << c.character;
}

// The comparison goes through std::string, so each stored line counts only up to its first zero
// byte.
TEST(CastTables, QuotedTextsHoldTheirShiftJisBytes) {
  struct Case {
    int row, line;
    const char* bytes;
  };
  const Case cases[] = {
      {4, 0, "\x83\x8d\x83\x93\x81\x42\x8f\x8a\x91\x46\x81\x41\x82\xb1\x82\xf1\x82\xc8\x82\xe0\x82\xcc\x82\xcb"},
      {149, 0, "\x83\x52\x83\x8c\x82\xc5\x94\x76\x82\xcd\x8f\xc1\x82\xa6\x82\xbd\x81\x63\x81\x63"},
      {42, 2, "\x83\x54\x83\x93\x83\x56\x83\x87\x83\x4e\x90\xcf\x82\xdd\x8d\x9e\x82\xdd\x81\x60\x81\x60"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(CallLines[c.row].lines[c.line]), std::string(c.bytes)) << c.row;
  // Rows that hold more text than they count.
  EXPECT_EQ(CallLines[32].lineCount, 1);
  EXPECT_NE(CallLines[32].lines[1][0], 0);
  EXPECT_EQ(CallLines[148].lineCount, 1);
}

// Two rows per character in this order, steps 1 then 2; row 5 gives 5 / 2 = 2, character 52, and
// step 5 % 2 + 1 = 2.
TEST(CastTables, DefeatLinesAreQuotedPairsPerCharacter) {
  const int32_t characters[] = {18, 51, 52, 11, 21, 2, 3, 6, 14};
  const std::string open = "\x81\x75";  // 「
  const std::string close = "\x81\x76";  // 」
  for (int row = 0; row < kDefeatLines; ++row) {
    const DefeatLine& d = DefeatLines[row];
    EXPECT_EQ(d.character, characters[row / 2]) << row;
    EXPECT_EQ(d.step, row % 2 + 1) << row;
    const std::string text = d.text;
    EXPECT_EQ(text.substr(0, 2), open) << row;
    EXPECT_EQ(text.substr(text.size() - 2), close) << row;
  }
}

// Characters without a portrait effect, such as 54 and 7, and character 0 all give 0.
TEST(CastTables, PortraitEffectsByCharacter) {
  const std::pair<int32_t, int32_t> cases[] = {{1, 27}, {2, 30}, {3, 34}, {4, 32}, {5, 31}, {6, 36}, {11, 37},
                                               {18, 38}, {21, 39}, {28, 33}, {51, 52}, {52, 50}, {59, 54}, {60, 56},
                                               {54, 0}, {7, 0}, {0, 0}};
  for (auto [character, effect] : cases) EXPECT_EQ(CutInPortraitEffect(character), effect) << character;
}

// Index 0 is left unused, so seats 1 to 4 hold 3, 4, 5 and 59. Per the cases, character 60 at
// position 1 becomes 3, while character 6 at position 1 and 59 at position 3 keep their own
// numbers.
TEST(CastTables, BalloonCharacterStandsForASeatOnlyAtSeatPositions) {
  gSeatCharacter = {};
  gSeatCharacter.Own(SeatCharacterCopy::BALLOONS) = SeatInts{0, 3, 4, 5, 59};
  struct Case {
    int32_t character, position, expected;
  };
  const Case cases[] = {
      {60, 1, 3}, {60, 4, 59}, {99, 2, 4}, {59, 3, 59}, {60, BALLOON_FOOT, 60}, {60, BALLOON_CENTRE, 60},
      {6, 1, 6},  {60, 7, 60},
  };
  for (const Case& c : cases) EXPECT_EQ(BalloonCharacter(c.character, c.position), c.expected) << c.position;
  // Yayoi's ron at the centre finds her own row.
  EXPECT_EQ(FindCallLineRow(BalloonCharacter(CHAR_YAYOI, BALLOON_CENTRE), CALL_RON), 188);
  // Cleared again so later tests do not see these seats.
  gSeatCharacter = {};
}

// The steps depend on state left by earlier ones: situation 3 repeats Tisato's 10, and Nanami at
// seat 1 expects 14. Reordering the steps changes the expected values.
TEST(CastTables, SeatExpressionsFollowTheProfileColumns) {
  gBalloons = {};
  gTwoSeatHand = {};
  gSeatCharacter = {};
  struct Step {
    int32_t character, seat, situation, expected;
  };
  const Step steps[] = {
      {CHAR_TISATO, 1, 1, 10}, {CHAR_TISATO, 1, 3, 10},  // situation 3 repeats the last
      {CHAR_TISATO, 1, 9, 4},  {CHAR_NANAMI, 2, 5, 12},  {CHAR_NANAMI, 2, 9, 14}, {CHAR_NANAMI, 1, 2, 14},
      {CHAR_MIZUHO, 2, 1, 1},  {CHAR_MIZUHO, 2, 5, 2},   {CHAR_MIZUHO, 2, 9, 4},  {CHAR_YAYOI, 1, 5, 2},
      {CHAR_MURABITO, 2, 9, 1},
  };
  for (const Step& s : steps) {
    gSeatCharacter.Own(SeatCharacterCopy::BALLOONS)[s.seat] = s.character;
    SetSeatExpression(s.seat, s.situation);
    EXPECT_EQ(gTwoSeatHand.expression[s.seat], s.expected) << s.character << "/" << s.situation;
    EXPECT_EQ(gBalloons.expression, s.expected);
  }
  // Seats 0 and 7 are outside the seats, and expression[0] stays 0.
  SetSeatExpression(0, 1);  // no seat: nothing written
  SetSeatExpression(7, 1);
  EXPECT_EQ(gTwoSeatHand.expression[0], 0);
  gSeatCharacter = {};
}

}  // namespace
