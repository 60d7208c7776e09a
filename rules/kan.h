// Kan declaration: whether seat 1 may declare one, and the kan itself for any
// seat (tile choice, added or not, count, indicator, ron scan, replacement
// tile, rinshan flag, kan skill).
//
// The kan module reads seat hands from the tables' arrays through the call
// module (TableHandRow); its pon tiles are the KAN copy of gMeldTiles, its
// current tile the KAN copy of gCurrentTile.
#pragma once

#include <array>
#include <cstdint>

#include "rules/match_state.h"
#include "rules/tile_codes.h"

struct KanModule {
  std::array<std::array<int32_t, TILE_COUNT_CELLS>, SEAT_ROWS> counts{};  // plain codes only
  TileCode kanTile = 0;  // chosen by a kan picker; 0 lets DeclareKan choose
  uint8_t addedKan = 0;  // the kan tile is one of the seat's pon tiles
  int32_t declarer = 0;  // the seat of the kan in progress
  SeatBytes kanSkill{};  // after this seat's kan it draws a wanted tile
};
extern KanModule gKanModule;

inline constexpr int32_t MAX_KANS_PER_HAND = 4;
// The item and stage values the kan skill of story stage 3 reads.
inline constexpr int32_t KAN_SKILL_STAGE = 3;
inline constexpr int32_t KAN_SKILL_EVENT_CHOSEN = 25;
inline constexpr int32_t KAN_SKILL_ANIMATION_PLAYED = 22;

void ClearMeldTiles();  // the kan module's pon tiles, at the hand start
void CountSeatTilesForKan(int32_t seat);
uint8_t CanDeclareKan(TileCode currentTile);
// A fifth kan in a hand, or a kan for which no tile is held, changes nothing.
void DeclareKan(int32_t seat);
