// The winning test and the wait search: hands to waits and shapes, the fast
// path against the direct transcription, and the golden single-suit table.
#include "rules/winning_shape.h"

#include <algorithm>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tile_text.h"
#include "wait_table.h"

namespace {

struct WaitSearch {
  std::vector<int32_t> waits;
  HandShape lastShape;
};

WaitSearch Waits(std::string_view hand, int32_t melds = 0) {
  const auto counts = Counts(hand);
  uint8_t flags[kCountCells] = {};
  WaitSearch r;
  FindWaitFlags(counts.data(), melds, flags, r.lastShape);
  r.waits = FlagCodes(flags);
  return r;
}

// The shape a won hand reports: a fresh test with the winning tile.
HandShape ShapeOn(std::string_view hand, int32_t tile, int32_t melds = 0) {
  const auto counts = Counts(hand);
  HandShape s{-1, -1, -1, -1};
  EXPECT_TRUE(RunWinningTest(counts.data(), melds, tile, false, s)) << hand << " + " << tile;
  return s;
}

std::vector<int32_t> AllKinds() {
  return std::vector<int32_t>(std::begin(kCandidateOrder), std::end(kCandidateOrder));
}

struct WaitCase {
  const char* name;
  const char* hand;
  int32_t melds;
  std::vector<int32_t> waits;
};

TEST(WinningTest, HandsWaitOnExactlyTheseTiles) {
  const WaitCase cases[] = {
      {"nine gates shape waits on all nine", "1112345678999m", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"straight with two pairs", "123456789m 1122s", 0, {11, 12}},
      {"quads used as triplet plus run, or kept whole", "1111 2222 555 77m", 0, {3, 7}},
      {"four of an honour waits on a fifth copy", "123m 456s 789p 1111z", 0, {31}},
      {"six pairs and a single", "1133557799m 11s 5s", 0, {15}},
      {"four of a kind is not two pairs", "1111 33 55 77 99m 2s", 0, {}},
      {"twelve orphans, one doubled", "119m 19s 19p 123456z", 0, {43}},
      {"twelve orphans and a simple tile", "19m 19s 19p 123456z 5m", 0, {43}},
      // Only the presence of the thirteen is tested, so any tile completes.
      {"thirteen distinct orphans wait on everything", "19m 19s 19p 1234567z", 0, AllKinds()},
      {"one meld: three sets and a single", "123m 456m 789s 1z", 1, {31}},
      {"no meld: the same ten tiles are short of a set", "123m 456m 789s 1z", 0, {}},
      {"two melds", "234m 55p 67s", 2, {15, 18}},
      {"four melds: a lone tile waits on itself", "7p", 4, {27}},
      {"nothing connects", "147m 258s 369p 1357z", 0, {}},
  };
  for (const WaitCase& c : cases) {
    EXPECT_EQ(Waits(c.hand, c.melds).waits, c.waits) << c.name << ": " << c.hand;
  }
}

TEST(WinningTest, ReportsTheShapeOfTheLastSuccess) {
  struct ShapeCase {
    const char* hand;
    const char* tile;
    int32_t melds;
    HandShape shape;
  } cases[] = {
      // Pair 11 11; the 12 12 12 triplet and three runs.
      {"123456789m 1122s", "2s", 0, {0, 1, 0, 3}},
      // Pair 7 7 with 111, 123, 222, 555.
      {"1111 2222 555 77m", "3m", 0, {0, 3, 0, 1}},
      // No pair at all: two quads and two triplets.
      {"1111 2222 555 77m", "7m", 0, {0, 2, 2, 0}},
      {"1133557799m 11s 5s", "5s", 0, {7, 0, 0, 0}},
      {"119m 19s 19p 123456z", "7z", 0, {0, 0, 0, 0}},
      {"123m 456s 789p 1111z", "1z", 0, {0, 1, 0, 3}},
      {"123m 456m 789s 1z", "1z", 1, {0, 0, 0, 3}},
      // 1112345678999: on 1 the pair is 99 taken from three (attempt 3:
      // 789, 123, 456, triplet 111); on 2 the pair is 22 (triplets 111 and
      // 999, runs 678 and 345).
      {"1112345678999m", "1m", 0, {0, 1, 0, 3}},
      {"1112345678999m", "2m", 0, {0, 2, 0, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShapeOn(c.hand, Tile(c.tile), c.melds), c.shape) << c.hand << " + " << c.tile;
  }
}

TEST(WinningTest, SpecialCopiesAndNonTilesAsCandidates) {
  const auto counts = Counts("123456789m 1122s");
  HandShape s;
  EXPECT_TRUE(RunWinningTest(counts.data(), 0, 212, false, s)) << "special copy by its plain code";
  for (int32_t notATile : {0, 10, 44, 99, 250, -1}) {
    HandShape untouched{9, 9, 9, 9};
    EXPECT_FALSE(RunWinningTest(counts.data(), 0, notATile, false, untouched)) << notATile;
    EXPECT_EQ(untouched, (HandShape{9, 9, 9, 9})) << notATile;
  }
}

// A candidate whose flag is already set skips the pairless attempt, so a
// hand that only completes without a pair keeps the shape it had.
TEST(WinningTest, AlreadyCompleteSkipsThePairlessAttempt) {
  const auto counts = Counts("19m 19s 19p 1234567z");  // no code held twice
  HandShape s{5, 5, 5, 5};
  EXPECT_FALSE(RunWinningTest(counts.data(), 0, Tile("5m"), true, s));
  EXPECT_EQ(s, (HandShape{5, 5, 5, 5}));
  EXPECT_TRUE(RunWinningTest(counts.data(), 0, Tile("5m"), false, s));
  EXPECT_EQ(s, (HandShape{0, 0, 0, 0}));
}

TEST(WinningTest, WaitFlagsAreOnlyEverSet) {
  const auto counts = Counts("147m 258s 369p 1357z");
  uint8_t flags[kCountCells] = {};
  flags[5] = 1;
  HandShape s;
  FindWaitFlags(counts.data(), 0, flags, s);
  EXPECT_EQ(FlagCodes(flags), std::vector<int32_t>{5});
}

// The fast path must give exactly what the plain passes give: flags, the
// last shape, and the per-candidate answer, with and without melds, with
// flags already set, and for counts no real hand has.
TEST(WinningTest, FastPathMatchesTheDirectPasses) {
  std::mt19937 rng(20261214);
  std::vector<int32_t> wall;
  for (int32_t c : kCandidateOrder)
    for (int k = 0; k < 4; ++k) wall.push_back(c);
  for (int round = 0; round < 3000; ++round) {
    std::shuffle(wall.begin(), wall.end(), rng);
    const int melds = round % 5;
    int32_t counts[kCountCells] = {};
    if (round % 3 == 0) {
      // Crowd one suit so that waits are common.
      for (int i = 0; i < 13 - 3 * melds; ++i) ++counts[1 + rng() % 9];
    } else {
      for (int i = 0; i < 13 - 3 * melds; ++i) ++counts[wall[i]];
    }
    if (round % 50 == 7) counts[10 + 10 * (rng() % 3)] = 1;  // a stray cell between suits
    uint8_t fast[kCountCells] = {}, direct[kCountCells] = {};
    if (round % 4 == 1) fast[kCandidateOrder[rng() % 34]] = direct[kCandidateOrder[rng() % 34]] = 1;
    std::copy(std::begin(fast), std::end(fast), std::begin(direct));
    HandShape fs{-1, -1, -1, -1}, ds{-1, -1, -1, -1};
    FindWaitFlags(counts, melds, fast, fs);
    FindWaitFlagsDirect(counts, melds, direct, ds);
    ASSERT_EQ(FlagCodes(fast), FlagCodes(direct)) << "round " << round;
    ASSERT_EQ(fs, ds) << "round " << round;
    for (int32_t cand : kCandidateOrder) {
      const bool done = rng() % 2;
      HandShape a{-1, -1, -1, -1}, b{-1, -1, -1, -1};
      ASSERT_EQ(RunWinningTest(counts, melds, cand, done, a),
                RunWinningTestDirect(counts, melds, cand, done, b))
          << "round " << round << " candidate " << cand;
      ASSERT_EQ(a, b) << "round " << round << " candidate " << cand;
    }
  }
}

// Every 13-tile hand of one suit against the reviewed table. A difference
// means the winning test changed its results.
TEST(WinningTest, GoldenSingleSuitWaitTable) {
  const std::string path = std::string(HZ_SOURCE_DIR) + "/tests/rules_analysis/golden/single_suit_waits.txt.gz";
  std::vector<std::string> golden;
  ASSERT_TRUE(ReadGzipLines(path, golden)) << path;
  const auto now = BuildSingleSuitWaitLines();
  ASSERT_EQ(now.size(), golden.size());
  for (size_t i = 0; i < now.size(); ++i) ASSERT_EQ(now[i], golden[i]) << "line " << i;

  // Spot checks of the table against hands worked out from the passes.
  auto find = [&](const std::string& counts) -> std::string {
    for (const auto& l : golden)
      if (l.compare(0, 9, counts) == 0) return l;
    return "";
  };
  EXPECT_EQ(find("311111113"), "311111113 1/0103 2/0202 3/0103 4/0103 5/0202 6/0103 7/0103 8/0202 9/0103");
  EXPECT_EQ(find("440030200"), "440030200 3/0301 7/0220");
  // Six pairs and a single: on 7 the shape is seven pairs.
  EXPECT_EQ(find("222222100"), "222222100 1/0004 4/0004 7/7000");
  // A shape the passes miss: 1111 2222 3333 4 plus 5 is 111 123 222 345 33
  // to a textbook eye, but no attempt finds it, so 5 is not a wait.
  EXPECT_EQ(find("444100000"), "444100000 1/0004 2/0202 3/0202 4/0004");
}

}  // namespace
