// Hand sorting.
#include "rules/hand_sort.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Hand = std::array<TileCode, HAND_SLOTS>;

// SortHand orders gSortBuffer.hand in place by full code and gathers zeros and negatives as zeros
// at the tail; each case loads the shared buffer before the call.
TEST(SortHand, Cases) {
  struct Case {
    const char* name;
    Hand in;
    Hand out;
  };
  const Case cases[] = {
      {"distinct tiles ascend", {43, 1, 29, 11, 31, 5, 19, 21, 9, 39, 15, 25, 37},
       {1, 5, 9, 11, 15, 19, 21, 25, 29, 31, 37, 39, 43}},
      {"removed slots go right", {99, 3, 99, 2, 1, 7, 7, 8, 9, 12, 12, 12, 13},
       {1, 2, 3, 7, 7, 8, 9, 12, 12, 12, 13, 99, 99}},
      {"special copy sorts by its full code, after 99", {205, 99, 5, 6, 4, 1, 1, 1, 2, 3, 7, 8, 9},
       {1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 99, 205}},
      // Empty entries gather at the tail as zeros: a tile is never left twice.
      {"two zeros stay at the tail", {9, 0, 8, 7, 6, 0, 5, 4, 3, 2, 1, 11, 12},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 0, 0}},
      {"zeros in front", {0, 0, 0, 33, 31, 22, 21, 23, 1, 2, 3, 4, 5},
       {1, 2, 3, 4, 5, 21, 22, 23, 31, 33, 0, 0, 0}},
      {"negatives count as empty", {-1, 4, -200, 2, 3, 1, 5, 6, 7, 8, 9, 11, 12},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 0, 0}},
      {"all empty", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSortBuffer.hand = c.in;
    SortHand();
    EXPECT_EQ(gSortBuffer.hand, c.out);
  }
}

// SortHandKeepSpecialCopies(last) sorts only entries 0..last by plain code, with a special copy
// ahead of the plain copies of its code: the mixed case gives 205, 205, 5, where SortHand put 205
// after 99.
TEST(SortHandKeepSpecialCopies, Cases) {
  struct Case {
    const char* name;
    int32_t last;
    Hand in;
    Hand out;
  };
  const Case cases[] = {
      {"special copy leads its code", 2, {5, 205, 5, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
       {205, 5, 5, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
      {"two special and one plain keep the mix", 12, {5, 243, 205, 1, 201, 205, 43, 2, 3, 4, 6, 7, 8},
       {201, 1, 2, 3, 4, 205, 205, 5, 6, 7, 8, 243, 43}},
      {"three melds: only entries 0..3", 3, {33, 231, 31, 1, 99, 5, 4, 3, 2, 1, 9, 8, 7},
       {1, 231, 31, 33, 99, 5, 4, 3, 2, 1, 9, 8, 7}},
      {"one entry", 0, {217, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {217, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSortBuffer.hand = c.in;
    SortHandKeepSpecialCopies(c.last);
    EXPECT_EQ(gSortBuffer.hand, c.out);
  }
  // Out-of-range last indexes sort nothing or stop at the buffer's end.
  gSortBuffer.hand = {3, 2, 1};
  SortHandKeepSpecialCopies(-1);
  EXPECT_EQ(gSortBuffer.hand, (Hand{3, 2, 1}));
  gSortBuffer.hand = {3, 2, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  // With last 40 the whole 13-entry buffer is sorted, so 3, 2, 1 move ahead of the 4s.
  SortHandKeepSpecialCopies(40);
  EXPECT_EQ(gSortBuffer.hand, (Hand{1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4}));
}

// The chi buffer holds three entries: index 3 is refused, SortThree turns 7, 5, 6 into 5, 6, 7,
// and GetSortChiFirst reads the smallest.
TEST(SortThree, SortsTheChiBuffer) {
  SetSortChiEntry(0, 7);
  SetSortChiEntry(1, 5);
  SetSortChiEntry(2, 6);
  SetSortChiEntry(3, 1);  // out of range: ignored
  SortThree();
  EXPECT_EQ(GetSortChiFirst(), 5);
  EXPECT_EQ(gSortBuffer.chi, (std::array<TileCode, 3>{5, 6, 7}));
}

// Hand indexes 0..12 are accepted, while 13 and -1 write nothing and reading 13 gives 0; the spare
// buffer refuses index 14 the same way.
TEST(SortBufferAccessors, RefuseOutOfRangeIndexes) {
  ClearSortHand();
  SetSortHandEntry(13, 5);
  SetSortHandEntry(-1, 5);
  EXPECT_EQ(gSortBuffer.hand, Hand{});
  SetSortHandEntry(12, 5);
  EXPECT_EQ(GetSortHandEntry(12), 5);
  EXPECT_EQ(GetSortHandEntry(13), 0);
  SetSortSpareEntry(14, 3);
  EXPECT_EQ(GetSortSpareEntry(14), 0);
}

}  // namespace
