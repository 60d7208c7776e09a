// Wall draws, discards and rivers: the wall module of the rules engine.
//
// Its state is gRoundRecord (match_state.h): read position, last discard,
// rivers, per-seat discard counts and the hand scratch. A discard also writes
// the tables' hands, rivers and counts (gSeatHands, gTableRivers) and raises
// the hand-end flags (gHandEndFlags).
#pragma once

#include <cstdint>

#include "rules/tile_codes.h"

// Hovered-button ids a discard reads its slot from: 3..15 are hand positions
// 0..12, 16 is the drawn tile.
inline constexpr int32_t DISCARD_FIRST_HAND_SLOT = 3;
inline constexpr int32_t DISCARD_DRAWN_TILE_SLOT = 16;

int32_t SetWallReadStart();           // 26 on two seats, 52 on four; returns it
TileCode TakeWallTile();              // the next live-wall tile becomes the current tile
TileCode BroadcastCurrentTile(TileCode code);
void LoadSeatHand(int32_t seat);      // the seat's 13 slots into the hand scratch

// The local discard of a seat (1..2 on two seats, 1..4 on four), slot read
// from the frame's hovered button id
// (gRulesHooks.hoveredButtonId; the computer opponent's turn stores its
// chosen slot there first). Returns 1 when a tile was discarded, 0 when refused (slot
// or seat out of range, river full): a refusal changes nothing.
int32_t DiscardSelectedTile(int32_t seat);
// Seat 1's discard in a network game (either table); also puts the tile into
// the outgoing short message. Same result as DiscardSelectedTile.
int32_t DiscardOwnTileNet();
// Apply a discard received from a peer (the tile comes from the network
// module). Out-of-range seats and full rivers are refused; on four seats so
// is a code no wall holds (answers 1 when applied, 0 when refused).
void ApplyRemoteDiscardTwoSeat();
int32_t ApplyRemoteDiscardFourSeat(int32_t seat);

// The two-seat table's discard counter: + 1 into its copies, near-end flags at
// 34 and 35, wall exhausted at 36 (network copies too in a network game).
void CountTwoSeatDiscard();

// Accessors.
void SetLastDiscard(TileCode code);
TileCode GetLastDiscard();
TileCode GetCurrentTile();
void SetReadPosition(int32_t position);
int32_t GetReadPosition();
int32_t GetSeatDiscardCount(int32_t seat);  // 0 outside 0..4
void ClearRivers();                         // the wall module's rivers
