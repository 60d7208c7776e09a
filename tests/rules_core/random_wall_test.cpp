// The game's generator and the wall builders.
#include "rules/random_wall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "rules/match_state.h"

namespace {

using Counts = std::array<int, 300>;

// Counts each code in a wall, optionally folding special copies onto their plain code through
// PlainCode. A code outside 0 to 299 is tallied under 0 instead of indexing past the array, so it
// shows up as a wrong count.
Counts CountCodes(const TileSet& wall, bool byPlainCode) {
  Counts c{};
  for (TileCode t : wall) {
    const TileCode k = byPlainCode ? PlainCode(t) : t;
    if (k >= 0 && k < 300) ++c[k];
    else ++c[0];
  }
  return c;
}

// Every slot a wall tile, four of every code counting special copies by their
// plain code.
testing::AssertionResult IsFullWall(const TileSet& wall) {
  for (int i = 0; i < WALL_TILES; ++i)
    if (!IsWallTile(wall[i])) return testing::AssertionFailure() << "slot " << i << " holds " << wall[i];
  const Counts c = CountCodes(wall, true);
  for (TileCode k : ALL_TILE_KINDS)
    if (c[k] != 4) return testing::AssertionFailure() << "code " << k << " x" << c[k];
  return testing::AssertionSuccess();
}

// The seed whose next GameRand() step lands on the given generator state.
uint32_t SeedBefore(uint32_t state) {
  // Any odd a has a·a ≡ 1 mod 8, so 214013 starts as its own inverse to 3 bits. Each step doubles
  // the correct bits (3, 6, 12, 24, 48), so five steps cover all 32.
  uint32_t inv = 214013u;  // Newton's iteration for the inverse modulo 2^32
  for (int i = 0; i < 5; ++i) inv *= 2u - 214013u * inv;
  // Undoes one step of state = seed · 214013 + 2531011 modulo 2^32: subtracting the increment and
  // multiplying by the inverse gives back the seed.
  return (state - 2531011u) * inv;
}

TEST(GameRandom, MatchesTheRunTimeGenerator) {
  // The C run-time's generator with seed 1 starts 41, 18467, 6334, 26500, 19169.
  SeedGameRandom(1);
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) got.push_back(GameRand());
  EXPECT_EQ(got, (std::vector<int>{41, 18467, 6334, 26500, 19169}));

  SeedGameRandom(123456789);
  // A long run checks that every draw stays within 0 to GAME_RAND_MAX.
  for (int i = 0; i < 100000; ++i) {
    const int r = GameRand();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, GAME_RAND_MAX);
  }
}

TEST(GameRandom, FractionReachesNOnlyAtTheTopValue) {
  // The draw comes from the state's high half, as the 0x7FFE0000 → 32766 case shows. So 0x7FFF0000
  // yields the top value 32767, and only that lets the fraction equal n; a zero state gives 0.
  SeedGameRandom(SeedBefore(0x7FFF0000u));
  EXPECT_EQ(GetRandomFraction(7), 7);
  SeedGameRandom(SeedBefore(0x7FFE0000u));  // 32766
  EXPECT_EQ(GetRandomFraction(7), 6);
  SeedGameRandom(SeedBefore(0));
  EXPECT_EQ(GetRandomFraction(7), 0);
}

TEST(TileSets, HoldTheirCopies) {
  EXPECT_TRUE(IsFullWall(StandardTileSet()));
  EXPECT_TRUE(std::is_sorted(StandardTileSet().begin(), StandardTileSet().end()));

  const TileSet& red = RedFiveTileSet();
  EXPECT_TRUE(IsFullWall(red));
  // In the red-five set, one copy of each five sits at slots 19, 55 and 91 as its code plus 200.
  // That leaves nine plain fives and one each of 205, 215 and 225.
  EXPECT_EQ(red[19], 205);
  EXPECT_EQ(red[55], 215);
  EXPECT_EQ(red[91], 225);
  const Counts rc = CountCodes(red, false);
  EXPECT_EQ(rc[5] + rc[15] + rc[25], 9);
  EXPECT_EQ(rc[205] + rc[215] + rc[225], 3);

  const TileSet& special = SpecialCopyTileSet();
  EXPECT_TRUE(IsFullWall(special));
  const Counts sc = CountCodes(special, false);
  // Every kind appears once plainly and three times as its code plus 200. The first eight slots
  // show the order: the three special copies come before the plain one.
  for (TileCode k : ALL_TILE_KINDS) {
    EXPECT_EQ(sc[k], 1) << k;
    EXPECT_EQ(sc[k + 200], 3) << k;
  }
  EXPECT_EQ((std::array<TileCode, 8>{special[0], special[1], special[2], special[3], special[4],
                                     special[5], special[6], special[7]}),
            (std::array<TileCode, 8>{201, 201, 201, 1, 202, 202, 202, 2}));
}

TEST(WallBuilders, SameSeedSameWallsAndEveryKindIsWhole) {
  struct Builder {
    const char* name;
    void (*build)();
    const TileSet* set;
  };
  const Builder builders[] = {{"standard", ShuffleStandardWall, &StandardTileSet()},
                              {"red five", ShuffleRedFiveWall, &RedFiveTileSet()},
                              {"special copy", ShuffleSpecialCopyWall, &SpecialCopyTileSet()}};
  for (const Builder& b : builders) {
    SCOPED_TRACE(b.name);
    SeedGameRandom(77);
    b.build();
    // Building again without reseeding must give a different wall, because the second build
    // continues the generator. Reseeding with 77 must reproduce the first wall.
    const TileSet first = gMasterWall;
    b.build();
    const TileSet second = gMasterWall;
    SeedGameRandom(77);
    b.build();
    EXPECT_EQ(gMasterWall, first);
    EXPECT_NE(second, first);
    EXPECT_TRUE(IsFullWall(first));
    // Raw counts are compared, not folded ones, so equality shows the wall is a permutation of its
    // own set, special copies included.
    EXPECT_EQ(CountCodes(first, false), CountCodes(*b.set, false));  // a permutation of its set
  }
}

TEST(WallBuilders, ShuffleDrawsOnceForEachPositionAfterTheFirst) {
  SeedGameRandom(5);
  ShuffleStandardWall();
  // The standard shuffle uses 135 draws, one for each of the 136 positions after the first. So the
  // 136th draw after reseeding must match the first draw after the shuffle.
  const int afterWall = GameRand();
  SeedGameRandom(5);
  for (int i = 0; i < 135; ++i) GameRand();
  EXPECT_EQ(GameRand(), afterWall);

  SeedGameRandom(5);
  ShuffleNumberDeck();
  const int afterDeck = GameRand();
  SeedGameRandom(5);
  // The nine-number deck likewise uses eight draws.
  for (int i = 0; i < 8; ++i) GameRand();
  EXPECT_EQ(GameRand(), afterDeck);
}

void SetChosen(const std::vector<TileCode>& tiles) {
  // The count is set separately from the list of picks, which the tests below use to make the two
  // disagree.
  ClearChosenTiles();
  for (TileCode t : tiles) AppendChosenTile(t);
  SetChosenCount(static_cast<int32_t>(tiles.size()));
}

TEST(ChosenTileWall, PicksInFrontInReverseOrder) {
  SetChosen({});
  SeedGameRandom(9);
  BuildWallWithChosenTiles();
  const TileSet none = gMasterWall;
  SeedGameRandom(9);
  ShuffleStandardWall();
  // With no picks the builder uses exactly the plain shuffle's draws, so the walls match.
  EXPECT_EQ(none, gMasterWall);  // no picks: the plain shuffled wall

  const std::vector<TileCode> picks = {1, 1, 2, 3, 31, 31, 31, 43, 43, 19, 11, 12, 13};
  SetChosen(picks);
  BuildWallWithChosenTiles();
  // The thirteen picks stand reversed in front: slot 0 holds the last pick, 13, and slot 12 holds
  // the first, 1.
  for (int i = 0; i < 13; ++i) EXPECT_EQ(gMasterWall[i], picks[12 - i]) << i;
  EXPECT_TRUE(IsFullWall(gMasterWall));
}

// Lists the standard set cannot supply: the picks it cannot give are dropped,
// the rest stay in front, and the wall still holds four of every code.
TEST(ChosenTileWall, ImpossiblePicksAreDropped) {
  struct Case {
    std::vector<TileCode> picks;
    std::vector<TileCode> front;  // what ends up in front, first slot first
  };
  // Case by case: a fifth 5 is dropped; code 0 is not a tile, so 7 and 8 remain, reversed; every
  // code in the third list is rejected, so nothing is required in front; of six 31s only four are
  // kept, so 2 leads, then four 31s.
  const Case cases[] = {
      {{5, 5, 5, 5, 5}, {5, 5, 5, 5}},
      {{7, 0, 8}, {8, 7}},
      {{99, 10, 205, 44, -3, 250, 20}, {}},
      {{31, 31, 31, 31, 31, 31, 2}, {2, 31, 31, 31, 31}},
  };
  for (const Case& c : cases) {
    SetChosen(c.picks);
    SeedGameRandom(3);
    BuildWallWithChosenTiles();
    EXPECT_TRUE(IsFullWall(gMasterWall));
    for (size_t i = 0; i < c.front.size(); ++i) EXPECT_EQ(gMasterWall[i], c.front[i]) << i;
  }
  // The count and the picks listed bound each other: a count past the list,
  // or written past 14, places only the listed picks; a smaller count places
  // the first picks.
  SetChosen({21, 22});
  // The count is written far past the two listed picks, yet only 21 and 22 are placed, reversed.
  gChosenTiles.count = 1000;
  BuildWallWithChosenTiles();
  EXPECT_TRUE(IsFullWall(gMasterWall));
  EXPECT_EQ(gMasterWall[0], 22);
  EXPECT_EQ(gMasterWall[1], 21);
  ClearChosenTiles();
  SetChosenCount(5);  // the count may come first
  for (TileCode t : {1, 2, 3, 4, 5, 6}) AppendChosenTile(t);
  BuildWallWithChosenTiles();
  EXPECT_TRUE(IsFullWall(gMasterWall));
  // A count of 5 set before six appends limits placement to the first five picks, reversed.
  EXPECT_EQ((std::vector<TileCode>(gMasterWall.begin(), gMasterWall.begin() + 5)),
            (std::vector<TileCode>{5, 4, 3, 2, 1}));
}

TEST(ChosenTileWall, HundredThousandSeededListsAllFinishWhole) {
  std::mt19937 pick(2024);
  // Mostly tiles, sometimes codes that are not tiles or special copies.
  const std::vector<TileCode> odd = {0, 10, 20, 30, 32, 42, 44, 99, 205, 215, 243, -1, 250, 1000};
  for (int run = 0; run < 100000; ++run) {
    // n runs from 0 to MAX_CHOSEN_TILES inclusive.
    const int n = static_cast<int>(pick() % (MAX_CHOSEN_TILES + 1));
    std::vector<TileCode> picks;
    std::array<int, TILE_COUNT_CELLS> asked{};
    for (int i = 0; i < n; ++i) {
      TileCode t;
      if (pick() % 8 == 0) t = odd[pick() % odd.size()];
      else if (pick() % 4 == 0 && !picks.empty()) t = picks.back();  // runs of one code: fifth copies
      else t = ALL_TILE_KINDS[pick() % KINDS_OF_TILE];
      picks.push_back(t);
    }
    SetChosen(picks);
    SeedGameRandom(static_cast<uint32_t>(run));
    BuildWallWithChosenTiles();
    ASSERT_TRUE(IsFullWall(gMasterWall)) << "run " << run;
    // The picks that could be given stand in front, last first.
    std::vector<TileCode> kept;
    // Rebuilds the expected front: a pick is kept only if it is a plain tile and fewer than four
    // of its code were already kept. So fifth copies and odd codes fall out.
    for (TileCode t : picks)
      if (IsPlainTile(t) && asked[t] < 4) {
        ++asked[t];
        kept.push_back(t);
      }
    for (size_t i = 0; i < kept.size(); ++i)
      ASSERT_EQ(gMasterWall[i], kept[kept.size() - 1 - i]) << "run " << run << " slot " << i;
    // For run 0, the same list and seed must rebuild the same wall.
    if (run == 0) {
      const TileSet first = gMasterWall;
      SeedGameRandom(0);
      BuildWallWithChosenTiles();
      ASSERT_EQ(gMasterWall, first);
    }
  }
}

TEST(UnusedTileWall, RebuildsOnlyTheRemainingTiles) {
  gMasterWall.fill(77);
  ClearPlacedTileCounts();
  for (int seat = 1; seat <= 2; ++seat)
    for (int k = 0; k < 13; ++k) AddPlacedTile(StandardTileSet()[StartingHandSlot(seat, k) * 2 % 136]);
  SeedGameRandom(11);
  BuildWallFromUnusedTiles();
  for (int i = 110; i < WALL_TILES; ++i) EXPECT_EQ(gMasterWall[i], 77) << i;
  Counts c{};
  for (int i = 0; i < 110; ++i) ++c[gMasterWall[i]];
  for (TileCode k : ALL_TILE_KINDS) EXPECT_EQ(c[k], 4 - gPlacedTileCounts[k]) << k;
}

TEST(UnusedTileWall, HundredThousandSeededRebuildsStayInBounds) {
  std::mt19937 pick(99);
  for (int run = 0; run < 100000; ++run) {
    ClearPlacedTileCounts();
    // Up to 59 tiles are placed, some as code 205. A code placed more than four times contributes
    // nothing, which the clamp to 0..4 below models.
    const int placed = static_cast<int>(pick() % 60);
    for (int i = 0; i < placed; ++i) {
      const TileCode t = pick() % 10 == 0 ? 205 : ALL_TILE_KINDS[pick() % KINDS_OF_TILE];
      AddPlacedTile(t);  // more than four of a code may be placed: nothing goes negative
    }
    gMasterWall.fill(88);
    SeedGameRandom(static_cast<uint32_t>(run));
    BuildWallFromUnusedTiles();
    int m = 0;
    // m is the expected number of rebuilt tiles; slots from m onward must keep their 88.
    for (TileCode k : ALL_TILE_KINDS) m += std::clamp(4 - gPlacedTileCounts[k], 0, 4);
    Counts c{};
    for (int i = 0; i < m; ++i) ++c[gMasterWall[i]];
    for (TileCode k : ALL_TILE_KINDS) ASSERT_EQ(c[k], std::clamp(4 - gPlacedTileCounts[k], 0, 4));
    for (int i = m; i < WALL_TILES; ++i) ASSERT_EQ(gMasterWall[i], 88);
  }
}

TEST(NumberDeck, HoldsOneToNineOnce) {
  SeedGameRandom(4);
  ShuffleNumberDeck();
  // Sorting the deck and comparing it with 1 to 9 checks that each number appears exactly once.
  std::array<int32_t, 9> sorted = gNumberDeck;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::array<int32_t, 9>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(ReadNumberDeck(0), gNumberDeck[0]);
  // Indexes outside 0 to 8 read as 0.
  EXPECT_EQ(ReadNumberDeck(9), 0);
  EXPECT_EQ(ReadNumberDeck(-1), 0);
}

TEST(WallBuilders, DealCopiesTheMasterIntoEveryModule) {
  ResetAllMatchState();
  SeedGameRandom(21);
  ShuffleRedFiveWall();
  BroadcastMasterWall();
  // Broadcasting must leave every copy equal to the master wall.
  for (size_t i = 0; i < gWall.copies.size(); ++i) EXPECT_EQ(gWall.copies[i], gMasterWall) << i;
  EXPECT_EQ(ReadMasterWallSlot(135), gMasterWall[135]);
  // Slot 136 is one past the 136-tile wall and reads as 0.
  EXPECT_EQ(ReadMasterWallSlot(136), 0);
  // The three checked slots match (seat − 1) · 13 + k: 0, then 13 + 12 = 25, then 39 + 12 = 51.
  EXPECT_EQ(StartingHandSlot(1, 0), 0);
  EXPECT_EQ(StartingHandSlot(2, 12), 25);
  EXPECT_EQ(StartingHandSlot(4, 12), 51);
}

}  // namespace
