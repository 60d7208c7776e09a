// Network message field parsers.
#include "rules/net_fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Zero-fills the whole receive buffer before copying, so a shorter text ends in a zero byte. A
// text as long as the buffer or longer is cut to the buffer's size and then has no zero at all.
void Receive(const std::string& text) {
  gNetReceivedText.fill('\0');
  std::memcpy(gNetReceivedText.data(), text.data(), std::min(text.size(), gNetReceivedText.size()));
}

// Builds consecutive numbers joined by sep. For example, Joined(3, 5) gives "5,6,7" and Joined(2,
// 1, " ") gives "1 2".
std::string Joined(int count, int first, const char* sep = ",") {
  std::string s;
  for (int i = 0; i < count; ++i) {
    if (i > 0) s.append(sep);
    s.append(std::to_string(first + i));
  }
  return s;
}

constexpr int32_t KEEP = -777;  // what every entry held before the parse

TEST(NetFields, TableOfTexts) {
  enum Parser { SHORT, MEDIUM, DEAL, LONG };
  struct Case {
    const char* name;
    Parser parser;
    std::string text;
    std::vector<int32_t> want;  // the first entries of the table after the parse
    int32_t fields;
  };
  // These cases show what the short parser takes as a field: runs split by commas, spaces and
  // slashes, an optional sign, then the leading digits ("12abc" gives 12, "0x1F" gives 0). A bare
  // or doubled sign stores nothing but still counts toward the field total.
  const Case cases[] = {
      {"short message", SHORT, "11,5,3,0,0,0,0", {11, 5, 3, 0, 0, 0, 0}, 7},
      {"spaces and slashes separate like commas", SHORT, "1 2/3, 4,,5 / 6 7", {1, 2, 3, 4, 5, 6, 7}, 7},
      {"empty text keeps everything", SHORT, "", {KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP}, 0},
      {"separators only", SHORT, " ,/ ,", {KEEP, KEEP, KEEP, KEEP, KEEP, KEEP, KEEP}, 0},
      {"missing fields keep their entries", SHORT, "98,4", {98, 4, KEEP, KEEP, KEEP, KEEP, KEEP}, 2},
      {"non-numbers keep their entries", SHORT, "x,7,-,+,--3,12abc,-45",
       {KEEP, 7, KEEP, KEEP, KEEP, 12, -45}, 7},
      {"signs and line ends", SHORT, "+8,-0,\n9,0x1F,007,3\r\n,-2147483648",
       {8, 0, 9, 0, 7, 3, INT32_MIN}, 7},
      {"values past the int range are held at its ends", SHORT,
       "99999999999,-99999999999,2147483647,2147483648", {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX}, 4},
      {"Shift-JIS text is not a number", SHORT, "\x82\xb7,5", {KEEP, 5}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Prefilling with KEEP makes every entry the parser leaves alone read back as KEEP.
    gParsedFields.shortValues.fill(KEEP);
    Receive(c.text);
    ParseShortMessageFields();
    // Only the first want.size() entries are checked, so the Shift-JIS case looks at just two
    // entries.
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(GetShortField(static_cast<int32_t>(i)), c.want[i]) << i;
    EXPECT_EQ(gParsedFields.fieldCount, c.fields);
  }
}

TEST(NetFields, MediumTextWithMoreFieldsFillsFortyTwo) {
  gParsedFields.medium.fill(KEEP);
  gParsedFields.shortValues.fill(KEEP);
  // Sixty fields go against a 42-entry table: the count reports all 60, while only the first
  // NET_MEDIUM_VALUES are stored, 100 through 141.
  Receive(Joined(60, 100));
  ParseMediumMessageFields();
  for (int i = 0; i < NET_MEDIUM_VALUES; ++i) EXPECT_EQ(GetMediumField(i), 100 + i);
  EXPECT_EQ(gParsedFields.fieldCount, 60);
  EXPECT_EQ(GetShortField(0), KEEP);  // other tables untouched
}

// A deal of 144 values parsed against the table of 150: the six entries past
// the text keep what they held, whatever an earlier, longer message left.
TEST(NetFields, DealOfOneHundredFortyFourValues) {
  gParsedFields.deal.fill(KEEP);
  // After this parse entry i holds i, which is how entries 144 to 149 are recognised below.
  Receive(Joined(150, 0));  // an earlier message with every field
  ParseDealFields();
  EXPECT_EQ(GetDealField(149), 149);

  Receive(Joined(144, 1));
  ParseDealFields();
  for (int i = 0; i < 144; ++i) EXPECT_EQ(GetDealField(i), 1 + i);
  for (int i = 144; i < NET_DEAL_VALUES; ++i) EXPECT_EQ(GetDealField(i), i);
  EXPECT_EQ(gParsedFields.fieldCount, 144);
}

TEST(NetFields, LongMessageFillsOnlyTheFirst136DealValues) {
  gParsedFields.deal.fill(KEEP);
  // The text is space-separated 1 to 150, but the long parser fills only deal entries 0 to 135. So
  // entry 135 holds 136 and entry 136 keeps KEEP.
  Receive(Joined(150, 1, " "));
  ParseLongMessageFields();
  EXPECT_EQ(GetDealField(0), 1);
  EXPECT_EQ(GetDealField(135), 136);
  EXPECT_EQ(GetDealField(136), KEEP);
}

TEST(NetFields, OverlongAndUnendedTexts) {
  // More than 150 fields: only the first 150 are considered.
  gParsedFields.deal.fill(KEEP);
  // Cutting to 511 characters leaves the last buffer byte as Receive's zero. The text still has
  // more than NET_MAX_FIELDS fields, so the count stops at 150 and entry 149 holds 149.
  Receive(Joined(200, 0, "/").substr(0, 511));
  ParseDealFields();
  EXPECT_EQ(gParsedFields.fieldCount, NET_MAX_FIELDS);
  EXPECT_EQ(GetDealField(149), 149);

  // 512 bytes with no zero: read to the end of the buffer, no further.
  gNetReceivedText.fill('7');
  // The buffer now holds 512 sevens and no zero: one field past the int range, held at INT32_MAX.
  ParseShortMessageFields();
  EXPECT_EQ(gParsedFields.fieldCount, 1);
  EXPECT_EQ(GetShortField(0), INT32_MAX);

  gNetReceivedText.fill(',');
  // Only the final byte is a digit, so reading 3 shows the parser reaches the buffer's last byte.
  gNetReceivedText[NET_TEXT_SIZE - 1] = '3';
  ParseShortMessageFields();
  EXPECT_EQ(GetShortField(0), 3);
}

TEST(NetFields, AccessorsRefuseOutOfRangeIndexes) {
  gParsedFields.deal.fill(1);
  gParsedFields.shortValues.fill(1);
  gParsedFields.medium.fill(1);
  // The tables are filled with 1, so a returned 0 can only come from the range check. The valid
  // indexes are 0 to 149, 0 to 6 and 0 to 41.
  for (int32_t i : {-1, 150, 1000}) EXPECT_EQ(GetDealField(i), 0);
  for (int32_t i : {-1, 7}) EXPECT_EQ(GetShortField(i), 0);
  for (int32_t i : {-1, 42}) EXPECT_EQ(GetMediumField(i), 0);
}

}  // namespace
