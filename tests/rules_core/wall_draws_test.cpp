// Draws, discards and rivers.
#include "rules/wall_draws.h"

#include <gtest/gtest.h>

#include <vector>

#include "rules/match_state.h"
#include "rules/random_wall.h"
#include "rules/rules_hooks.h"

namespace {

int32_t gHovered = 0;
TileCode gSent = 0;
TileCode gReceived = 0;

class WallDrawsTest : public testing::Test {
 protected:
  // Each test starts from reset match state and routes three hooks through file globals. The
  // hovered button picks the discard slot, outgoing discards land in gSent, and remote discards
  // are read from gReceived.
  void SetUp() override {
    ResetAllMatchState();
    gRulesHooks = {};
    gRulesHooks.hoveredButtonId = [] { return gHovered; };
    gRulesHooks.setOutgoingDiscard = [](TileCode t) { gSent = t; };
    gRulesHooks.receivedDiscard = [] { return gReceived; };
    gHovered = 0;
    gSent = 0;
    gReceived = 0;
  }
  void TearDown() override { gRulesHooks = {}; }

  // A shuffled wall dealt into every module copy, starting hands from it.
  static void Deal(int32_t mode, uint32_t seed) {
    // The seat mode is broadcast first. Hands are then dealt to seats 1 and 2 at two seats, or 1
    // to 4 at four, each from its starting slots in the master wall, before the read position is
    // set.
    BroadcastSeatMode(mode);
    SeedGameRandom(seed);
    ShuffleStandardWall();
    BroadcastMasterWall();
    SetUpDeadWall();
    for (int seat = 1; seat <= (mode == SEAT_MODE_FOUR ? 4 : 2); ++seat)
      for (int k = 0; k < HAND_SLOTS; ++k) {
        const TileCode t = gMasterWall[StartingHandSlot(seat, k)];
        if (mode == SEAT_MODE_FOUR) gSeatHands.fourSeat[seat][k] = t;
        else gSeatHands.twoSeat[seat][k] = t;
      }
    SetWallReadStart();
  }

  static int32_t Discard(int32_t seat, int32_t slot) {
    // The hovered button id is the slot that DiscardSelectedTile reads.
    gHovered = slot;
    return DiscardSelectedTile(seat);
  }
};

TEST_F(WallDrawsTest, DrawsStartAfterTheStartingHands) {
  struct Case {
    int32_t mode;
    int32_t start;
  };
  // Two seats deal 26 tiles and four seats deal 52, so drawing begins at those slots.
  for (Case c : {Case{SEAT_MODE_TWO, 26}, Case{SEAT_MODE_FOUR, 52}}) {
    Deal(c.mode, 8);
    EXPECT_EQ(GetReadPosition(), c.start);
    for (int i = 0; i < 3; ++i) {
      const TileCode t = TakeWallTile();
      // Each draw reads the master at the read position and broadcasts the tile to every copy of
      // the current tile.
      EXPECT_EQ(t, gMasterWall[c.start + i]);
      for (size_t k = 0; k < gCurrentTile.copies.size(); ++k) EXPECT_EQ(gCurrentTile.copies[k], t);
    }
    EXPECT_EQ(GetReadPosition(), c.start + 3);
  }
  // After the four-seat deal, seat 4's last hand slot is master slot 51, and the first kan
  // replacement is slot 124.
  EXPECT_EQ(gSeatHands.fourSeat[4][12], gMasterWall[51]);
  EXPECT_EQ(gRoundRecord.kanReplacement[0], gMasterWall[124]);
}

TEST_F(WallDrawsTest, PresetDealDrawsTwentyThreeAndStillAdvances) {
  Deal(SEAT_MODE_TWO, 8);
  BroadcastPresetDealFlag(1);
  // With the preset deal flag set, every draw yields 23, yet the position still moves from 26 to
  // 28.
  EXPECT_EQ(TakeWallTile(), 23);
  EXPECT_EQ(TakeWallTile(), 23);
  EXPECT_EQ(GetReadPosition(), 28);
  EXPECT_TRUE(gCurrentTile.AllEqual());
}

TEST_F(WallDrawsTest, DrawPastTheWallGivesNothing) {
  Deal(SEAT_MODE_TWO, 8);
  BroadcastCurrentTile(7);
  // Positions outside 0 to 135 yield TILE_NONE without moving the read position or touching the
  // current tile.
  for (int32_t pos : {136, 500, -1}) {
    SetReadPosition(pos);
    EXPECT_EQ(TakeWallTile(), TILE_NONE);
    EXPECT_EQ(GetReadPosition(), pos);
    EXPECT_EQ(GetCurrentTile(), 7);
  }
}

TEST_F(WallDrawsTest, DiscardSwapsOrTakesTheDrawnTile) {
  Deal(SEAT_MODE_TWO, 8);
  const auto hand = gSeatHands.twoSeat[1];
  const TileCode drawn = TakeWallTile();

  // Discarding the drawn tile leaves the hand as it was.
  EXPECT_EQ(Discard(1, DISCARD_DRAWN_TILE_SLOT), 1);
  EXPECT_EQ(gSeatHands.twoSeat[1], hand);
  EXPECT_EQ(GetLastDiscard(), drawn);
  EXPECT_EQ(gRoundRecord.rivers[1][1], drawn);  // the first discard goes to position 1
  EXPECT_EQ(gTableRivers.twoSeat[1][1], drawn);
  EXPECT_EQ(gTableRivers.twoSeatCount[1], 1);
  EXPECT_EQ(GetSeatDiscardCount(1), 1);
  EXPECT_EQ(gOfferedTile.Read(OfferedTileCopy::CALL_OPTIONS), drawn);

  const TileCode drawn2 = TakeWallTile();
  // Button 3 is hand slot 0: its tile goes to the river and the drawn tile takes its place.
  EXPECT_EQ(Discard(1, 3), 1);
  EXPECT_EQ(GetLastDiscard(), hand[0]);
  EXPECT_EQ(gSeatHands.twoSeat[1][0], drawn2);
  EXPECT_EQ(gRoundRecord.rivers[1][2], hand[0]);
  EXPECT_TRUE(gDiscardCount.AllEqual());
  EXPECT_EQ(gDiscardCount.Read(DiscardCountCopy::YAKU), 2);
}

TEST_F(WallDrawsTest, SpecialCopyIsOfferedByItsPlainCode) {
  Deal(SEAT_MODE_FOUR, 8);
  BroadcastSpecialCopyRule(1);
  gOfferedTile.Broadcast(0);
  BroadcastCurrentTile(205);
  EXPECT_EQ(Discard(2, DISCARD_DRAWN_TILE_SLOT), 1);
  EXPECT_EQ(gRoundRecord.rivers[2][1], 205);
  EXPECT_EQ(gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_TABLE)[2][1], 205);
  EXPECT_TRUE(gTableRivers.fourSeat.AllEqual());
  // The special copy stays 205 in the rivers, but both the call copy and the two-seat claim copy
  // are offered its plain code 5.
  EXPECT_EQ(gOfferedTile.Read(OfferedTileCopy::CALL_OPTIONS), 5);
  EXPECT_EQ(gOfferedTile.Read(OfferedTileCopy::TWO_SEAT_CLAIMS), 5);

  // A plain tile goes only to the call module; the two-seat copy keeps 5.
  BroadcastCurrentTile(17);
  EXPECT_EQ(Discard(3, DISCARD_DRAWN_TILE_SLOT), 1);
  EXPECT_EQ(gOfferedTile.Read(OfferedTileCopy::CALL_OPTIONS), 17);
  EXPECT_EQ(gOfferedTile.Read(OfferedTileCopy::TWO_SEAT_CLAIMS), 5);
}

TEST_F(WallDrawsTest, ThirtySixthTwoSeatDiscardExhaustsTheWall) {
  Deal(SEAT_MODE_TWO, 8);
  for (int n = 1; n <= TWO_SEAT_DISCARD_LIMIT; ++n) {
    TakeWallTile();
    // Seats alternate 1, 2. The near-end flag rises at the 34th discard and the exhaustion flag at
    // the 36th.
    ASSERT_EQ(Discard(n % 2 == 1 ? 1 : 2, DISCARD_DRAWN_TILE_SLOT), 1) << n;
    EXPECT_EQ(gHandEndFlags.twoSeatNearEnd, n >= 34 ? 1 : 0) << n;
    EXPECT_EQ(gHandEndFlags.twoSeatWallExhausted, n >= 36 ? 1 : 0) << n;
    EXPECT_EQ(gDiscardCount.Read(DiscardCountCopy::SKILLS), n);
  }
  EXPECT_EQ(gHandEndFlags.netWallExhausted, 0);  // not a network game
  EXPECT_LE(GetReadPosition(), 124);           // the draws never reach the dead wall
  // The 36 alternating discards give each seat 18.
  EXPECT_EQ(gTableRivers.twoSeatCount[1], 18);
}

TEST_F(WallDrawsTest, SeventiethFourSeatDiscardExhaustsTheWall) {
  Deal(SEAT_MODE_FOUR, 8);
  for (int n = 1; n <= FOUR_SEAT_DISCARD_LIMIT; ++n) {
    TakeWallTile();
    // Seats cycle 1 to 4 and buttons cycle 3 to 16, mixing hand-slot discards with drawn-tile
    // ones.
    ASSERT_EQ(Discard((n - 1) % 4 + 1, 3 + n % 14), 1) << n;
    EXPECT_EQ(gHandEndFlags.fourSeatWallExhausted, n >= 70 ? 1 : 0) << n;
  }
  EXPECT_EQ(gHandEndFlags.twoSeatWallExhausted, 0);
  // 52 dealt tiles plus 70 draws leave the read position at 122.
  EXPECT_EQ(GetReadPosition(), 122);
  EXPECT_TRUE(gTableRivers.fourSeat.AllEqual());
  // Every tile is still in exactly one place: hands, rivers or the unread wall.
  std::array<int, 300> seen{};
  for (int seat = 1; seat <= 4; ++seat) {
    for (TileCode t : gSeatHands.fourSeat[seat]) ++seen[t];
    for (int p = 1; p <= gRoundRecord.discardCount[seat]; ++p) ++seen[gRoundRecord.rivers[seat][p]];
  }
  // The unread wall runs from the read position to the end.
  for (int i = GetReadPosition(); i < WALL_TILES; ++i) ++seen[gMasterWall[i]];
  for (TileCode k : ALL_TILE_KINDS) EXPECT_EQ(seen[k], 4) << k;
}

TEST_F(WallDrawsTest, NetworkDiscardCountsRaiseTheNetworkFlags) {
  Deal(SEAT_MODE_TWO, 8);
  gHandEndFlags.netGame = 1;
  // Presetting the count to 35 makes this discard the 36th, which in a network game raises the
  // network exhaustion flag.
  BroadcastDiscardCount(35);
  TakeWallTile();
  gHovered = 5;
  const TileCode out = gSeatHands.twoSeat[1][2];
  // The network discard is made for seat 1: hovered 5 is hand slot 2. The tile is sent through the
  // outgoing hook, and seat 1's two-seat hand is copied into the four-seat table.
  EXPECT_EQ(DiscardOwnTileNet(), 1);
  EXPECT_EQ(gSent, out);
  EXPECT_EQ(gHandEndFlags.netWallExhausted, 1);
  EXPECT_EQ(gSeatHands.fourSeat[1], gSeatHands.twoSeat[1]);
  EXPECT_EQ(gTableRivers.twoSeat[1][1], out);
  EXPECT_EQ(gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_RIVERS)[1][1], out);
}

TEST_F(WallDrawsTest, RemoteDiscardsFillTheTableRivers) {
  Deal(SEAT_MODE_TWO, 8);
  const auto hand2 = gSeatHands.twoSeat[2];
  gReceived = 33;
  // The received code goes to the table river and the seat's count, while the hand stays as dealt.
  ApplyRemoteDiscardTwoSeat();
  EXPECT_EQ(gTableRivers.twoSeat[2][1], 33);
  EXPECT_EQ(gRoundRecord.rivers[2][1], 0);  // the wall module's own row is not written
  EXPECT_EQ(GetSeatDiscardCount(2), 1);
  EXPECT_EQ(gSeatHands.twoSeat[2], hand2);

  Deal(SEAT_MODE_FOUR, 9);
  // Deal does not reset discard counts, so they are cleared before the four-seat checks.
  ClearDiscardCounts();
  const auto hand3 = gSeatHands.fourSeat[3];
  gReceived = 41;
  ApplyRemoteDiscardFourSeat(3);
  EXPECT_EQ(gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_TABLE)[3][1], 41);
  EXPECT_EQ(gTableRivers.fourSeatCount[3], 1);
  EXPECT_EQ(gSeatHands.fourSeat[3], hand3);
}

// A refused discard leaves every part of the state as it was.
TEST_F(WallDrawsTest, OutOfRangeDiscardsChangeNothing) {
  struct Case {
    const char* name;
    int32_t mode;
    int32_t seat;
    int32_t slot;
    int32_t riverCount;
  };
  const Case cases[] = {
      {"slot below the hand", SEAT_MODE_TWO, 1, 2, 0},
      {"slot past the drawn tile", SEAT_MODE_TWO, 1, 17, 0},
      {"no hovered slot", SEAT_MODE_TWO, 1, 0, 0},
      {"negative slot", SEAT_MODE_FOUR, 1, -5, 0},
      {"seat 0", SEAT_MODE_TWO, 0, 3, 0},
      {"seat 3 at two seats", SEAT_MODE_TWO, 3, 3, 0},
      {"seat 5", SEAT_MODE_FOUR, 5, 3, 0},
      {"two-seat river full", SEAT_MODE_TWO, 1, 16, 29},
      {"four-seat river full", SEAT_MODE_FOUR, 2, 16, FOUR_SEAT_RIVER_LEN - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deal(c.mode, 8);
    TakeWallTile();
    // The preset river count is written only for seat indexes inside the record.
    if (c.seat >= 0 && c.seat < SEAT_ROWS) gRoundRecord.discardCount[c.seat] = c.riverCount;
    // Snapshots of each touched structure, plus -7 in the offered tile, show whether a refused
    // discard wrote anything.
    const RoundRecord record = gRoundRecord;
    const SeatHands hands = gSeatHands;
    const auto discards = gDiscardCount;
    gOfferedTile.Broadcast(-7);
    EXPECT_EQ(Discard(c.seat, c.slot), 0);
    EXPECT_EQ(gRoundRecord.rivers, record.rivers);
    EXPECT_EQ(gRoundRecord.discardCount, record.discardCount);
    EXPECT_EQ(gRoundRecord.lastDiscard, record.lastDiscard);
    EXPECT_EQ(gSeatHands.twoSeat, hands.twoSeat);
    EXPECT_EQ(gSeatHands.fourSeat, hands.fourSeat);
    EXPECT_EQ(gDiscardCount.copies, discards.copies);
    EXPECT_EQ(gOfferedTile.Read(OfferedTileCopy::CALL_OPTIONS), -7);
  }

  Deal(SEAT_MODE_FOUR, 8);
  // Seat 1's four-seat river is preset full, so the network discard must be refused before the
  // hook sends anything.
  gRoundRecord.discardCount[1] = FOUR_SEAT_RIVER_LEN - 1;
  gHovered = 16;
  EXPECT_EQ(DiscardOwnTileNet(), 0);
  EXPECT_EQ(gSent, 0);
  const auto counts = gRoundRecord.discardCount;
  EXPECT_EQ(ApplyRemoteDiscardFourSeat(0), 0);
  EXPECT_EQ(ApplyRemoteDiscardFourSeat(5), 0);
  // A peer's code that no wall holds never reaches a river.
  for (TileCode bad : {0, 10, 32, 44, 99, 250, -3}) {
    gReceived = bad;
    EXPECT_EQ(ApplyRemoteDiscardFourSeat(3), 0) << bad;
    EXPECT_EQ(gTableRivers.fourSeatCount[3], 0) << bad;
  }
  // Seat 2's river is preset to 29, so the remote two-seat discard must leave the counts and the
  // two-seat table copy unchanged.
  gRoundRecord.discardCount[2] = 29;
  ApplyRemoteDiscardTwoSeat();
  EXPECT_EQ(gRoundRecord.discardCount[0], counts[0]);
  EXPECT_EQ(gRoundRecord.discardCount[2], 29);
  EXPECT_EQ(gDiscardCount.Read(DiscardCountCopy::TWO_SEAT_TABLE), 0);
}

TEST_F(WallDrawsTest, LoadSeatHandReadsTheTableOfTheSeatMode) {
  gSeatHands.twoSeat[2].fill(14);
  gSeatHands.fourSeat[2].fill(24);
  BroadcastSeatMode(SEAT_MODE_TWO);
  LoadSeatHand(2);
  EXPECT_EQ(gRoundRecord.handScratch[12], 14);
  // Seat 3 is outside the two-seat range, so the scratch is cleared to 0; seat 7 does the same at
  // four seats.
  LoadSeatHand(3);
  EXPECT_EQ(gRoundRecord.handScratch[0], 0);
  BroadcastSeatMode(SEAT_MODE_FOUR);
  LoadSeatHand(2);
  EXPECT_EQ(gRoundRecord.handScratch[5], 24);
  LoadSeatHand(7);
  EXPECT_EQ(gRoundRecord.handScratch[5], 0);
}

}  // namespace
