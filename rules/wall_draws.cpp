// Wall draws, discards and rivers.
#include "rules/wall_draws.h"

#include "rules/match_state.h"
#include "rules/rules_hooks.h"
#include "rules/yaku.h"

namespace {

constexpr int WALL_RIVER_LAST = RIVER_LEN - 1;               // 29
constexpr int TWO_SEAT_RIVER_LAST = TWO_SEAT_RIVER_LEN - 1;  // 29
constexpr int FOUR_SEAT_RIVER_LAST = FOUR_SEAT_RIVER_LEN - 1;  // 29

bool FourSeats() { return gSeatMode.Read(SeatModeCopy::ROUND_RECORD) == SEAT_MODE_FOUR; }

// Seats that have a hand at this table size.
bool IsTableSeat(int32_t seat) { return seat >= 1 && seat <= (FourSeats() ? 4 : 2); }

bool IsDiscardSlot(int32_t slot) {
  return slot >= DISCARD_FIRST_HAND_SLOT && slot <= DISCARD_DRAWN_TILE_SLOT;
}

// Whether the seat's next discard still fits the river rows it goes to.
bool RiverHasRoom(int32_t seat, int last) { return gRoundRecord.discardCount[seat] + 1 <= last; }

// Swaps the chosen hand tile with the drawn one (or takes the drawn tile) and
// makes it the last discard.
void SwapOutDiscard(int32_t slot) {
  if (slot == DISCARD_DRAWN_TILE_SLOT) {
    gRoundRecord.lastDiscard = gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD);
  } else {
    TileCode& held = gRoundRecord.handScratch[slot - DISCARD_FIRST_HAND_SLOT];
    gRoundRecord.lastDiscard = held;
    held = gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD);
  }
}

void OfferToCalls(TileCode tile) {
  if (gSpecialCopyRule.Read(SpecialCopyRuleCopy::ROUND_RECORD) == 1 && tile >= SPECIAL_COPY_OFFSET) {
    gOfferedTile.Broadcast(tile - SPECIAL_COPY_OFFSET);
  } else {
    // The two-seat claim copy holds the plain code of special copies only.
    gOfferedTile.Own(OfferedTileCopy::CALL_OPTIONS) = tile;
  }
}

// The replacement-tile yaku belongs to a tsumo on the kan's replacement
// tile: once a live-wall tile is drawn or any tile is discarded, no later
// win is that tsumo.
void EndReplacementTileWindow() { gYakuInputs.rinshan = 0; }

void WriteFourSeatRivers(int32_t seat, int32_t position, TileCode tile) {
  gTableRivers.fourSeat.ForEach([&](FourSeatRiverRows& r) { r[seat][position] = tile; });
}

}  // namespace

int32_t SetWallReadStart() {
  gRoundRecord.readPosition = FourSeats() ? 52 : 26;
  return gRoundRecord.readPosition;
}

TileCode TakeWallTile() {
  const int32_t pos = gRoundRecord.readPosition;
  if (pos < 0 || pos >= WALL_TILES) return TILE_NONE;  // nothing left to draw
  TileCode tile = gWall.Read(WallCopy::ROUND_RECORD)[pos];
  if (gPresetDealFlag.Read(PresetDealFlagCopy::ROUND_RECORD) == 1) tile = 23;
  gRoundRecord.readPosition = pos + 1;
  EndReplacementTileWindow();
  return BroadcastCurrentTile(tile);
}

TileCode BroadcastCurrentTile(TileCode code) {
  gCurrentTile.Broadcast(code);
  return code;
}

void LoadSeatHand(int32_t seat) {
  if (FourSeats() && seat >= 1 && seat <= 4) {
    gRoundRecord.handScratch = gSeatHands.fourSeat[seat];
  } else if (!FourSeats() && (seat == 1 || seat == 2)) {
    gRoundRecord.handScratch = gSeatHands.twoSeat[seat];
  } else {
    gRoundRecord.handScratch.fill(0);
  }
}

void CountTwoSeatDiscard() {
  const int32_t total = gDiscardCount.Read(DiscardCountCopy::TWO_SEAT_TABLE) + 1;
  BroadcastDiscardCount(total);
  if (total == 34 || total == 35) {
    gHandEndFlags.twoSeatNearEnd = 1;
    gHandEndFlags.netNearEnd = 1;
  }
  if (total == TWO_SEAT_DISCARD_LIMIT) {
    gHandEndFlags.twoSeatWallExhausted = 1;
    if (gHandEndFlags.netGame == 1) gHandEndFlags.netWallExhausted = 1;
  }
}

int32_t DiscardSelectedTile(int32_t seat) {
  const int32_t slot = CallHook(gRulesHooks.hoveredButtonId);
  const bool four = FourSeats();
  if (!IsDiscardSlot(slot) || !IsTableSeat(seat)) return 0;
  if (!RiverHasRoom(seat, four ? FOUR_SEAT_RIVER_LAST : WALL_RIVER_LAST)) return 0;

  EndReplacementTileWindow();
  LoadSeatHand(seat);
  SwapOutDiscard(slot);
  const TileCode tile = gRoundRecord.lastDiscard;
  const int32_t position = ++gRoundRecord.discardCount[seat];
  gRoundRecord.rivers[seat][position] = tile;

  if (four) {
    const int32_t total = gDiscardCount.Read(DiscardCountCopy::FOUR_SEAT_TABLE) + 1;
    BroadcastDiscardCount(total);
    if (total >= FOUR_SEAT_DISCARD_LIMIT) gHandEndFlags.fourSeatWallExhausted = 1;
    ++gTableRivers.fourSeatCount[seat];
    WriteFourSeatRivers(seat, position, tile);
    gSeatHands.fourSeat[seat] = gRoundRecord.handScratch;
  } else {
    CountTwoSeatDiscard();
    ++gTableRivers.twoSeatCount[seat];
    gTableRivers.twoSeat[seat][position] = tile;
    gSeatHands.twoSeat[seat] = gRoundRecord.handScratch;
  }
  OfferToCalls(tile);
  return 1;
}

int32_t DiscardOwnTileNet() {
  const int32_t slot = CallHook(gRulesHooks.hoveredButtonId);
  // The tile goes into both tables' rivers; the four-seat row bounds it too.
  if (!IsDiscardSlot(slot) || !RiverHasRoom(1, FOUR_SEAT_RIVER_LAST)) return 0;

  EndReplacementTileWindow();
  LoadSeatHand(1);
  SwapOutDiscard(slot);
  const TileCode tile = gRoundRecord.lastDiscard;
  const int32_t position = ++gRoundRecord.discardCount[1];
  gRoundRecord.rivers[1][position] = tile;
  CountTwoSeatDiscard();
  ++gTableRivers.twoSeatCount[1];
  ++gTableRivers.fourSeatCount[1];
  gTableRivers.twoSeat[1][position] = tile;
  WriteFourSeatRivers(1, position, tile);
  gSeatHands.twoSeat[1] = gRoundRecord.handScratch;
  gSeatHands.fourSeat[1] = gRoundRecord.handScratch;
  CallHook(gRulesHooks.setOutgoingDiscard, tile);
  OfferToCalls(tile);
  return 1;
}

void ApplyRemoteDiscardTwoSeat() {
  if (!RiverHasRoom(2, TWO_SEAT_RIVER_LAST)) return;
  EndReplacementTileWindow();
  // Seat 2's hand is read by table size and written back to the two-seat
  // array unchanged: the peer's discard does not touch our copy of its hand.
  if (FourSeats()) {
    gRoundRecord.handScratch = gSeatHands.fourSeat[2];
  } else {
    gRoundRecord.handScratch = gSeatHands.twoSeat[2];
  }
  CountTwoSeatDiscard();
  ++gTableRivers.twoSeatCount[2];
  const int32_t position = ++gRoundRecord.discardCount[2];
  gTableRivers.twoSeat[2][position] = CallHook(gRulesHooks.receivedDiscard);
  gSeatHands.twoSeat[2] = gRoundRecord.handScratch;
}

int32_t ApplyRemoteDiscardFourSeat(int32_t seat) {
  if (seat < 1 || seat > 4 || !RiverHasRoom(seat, FOUR_SEAT_RIVER_LAST)) return 0;
  // Only what a wall holds can lie in a river: anything else would be drawn
  // as a stray picture and counted by the furiten and result code.
  const TileCode tile = CallHook(gRulesHooks.receivedDiscard);
  if (!IsWallTile(tile)) return 0;
  EndReplacementTileWindow();
  LoadSeatHand(seat);
  CountTwoSeatDiscard();
  const int32_t position = ++gRoundRecord.discardCount[seat];
  ++gTableRivers.fourSeatCount[seat];
  WriteFourSeatRivers(seat, position, tile);
  // A seat with no hand at this table size loaded zeros; keep its hand as is.
  if (FourSeats()) gSeatHands.fourSeat[seat] = gRoundRecord.handScratch;
  return 1;
}

void SetLastDiscard(TileCode code) { gRoundRecord.lastDiscard = code; }
TileCode GetLastDiscard() { return gRoundRecord.lastDiscard; }
TileCode GetCurrentTile() { return gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD); }
void SetReadPosition(int32_t position) { gRoundRecord.readPosition = position; }
int32_t GetReadPosition() { return gRoundRecord.readPosition; }

int32_t GetSeatDiscardCount(int32_t seat) {
  return seat >= 0 && seat < SEAT_ROWS ? gRoundRecord.discardCount[seat] : 0;
}

void ClearRivers() { gRoundRecord.rivers = {}; }
