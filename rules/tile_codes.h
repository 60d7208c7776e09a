// Tile codes: one integer per tile, shared by every part of the game.
//
//   0            no tile (empty cell, unused hand slot)
//   1..9         first number suit        11..19  bamboo        21..29  third suit
//   31 33 35 37  East South West North    39 41 43 white, green, red dragon
//   99           a removed or empty slot in a hand or list
//   +200         a special copy (red fives 205/215/225, the marked copies 201..243)
//   +50          a called tile shown in a revealed-hand row (250 and up: a called special copy)
//
// The gaps (10, 20, 30 and the even codes 32..42) are never tiles, which keeps
// every run of three inside one suit when the analysis walks count tables.
#pragma once

#include <array>
#include <cstdint>

using TileCode = int32_t;

inline constexpr TileCode TILE_NONE = 0;
inline constexpr TileCode TILE_EMPTY_SLOT = 99;
inline constexpr TileCode TILE_EAST = 31;
inline constexpr TileCode TILE_SOUTH = 33;
inline constexpr TileCode TILE_WEST = 35;
inline constexpr TileCode TILE_NORTH = 37;
inline constexpr TileCode TILE_WHITE = 39;
inline constexpr TileCode TILE_GREEN = 41;
inline constexpr TileCode TILE_RED = 43;

inline constexpr TileCode SPECIAL_COPY_OFFSET = 200;  // red fives and marked copies
inline constexpr TileCode CALLED_TILE_OFFSET = 50;    // display flag in revealed rows

inline constexpr int TILE_COUNT_CELLS = 44;       // per-code count tables: codes 0..43
inline constexpr int CALL_COUNT_CELLS = 45;       // the call module's count and wait tables
inline constexpr int WALL_TILES = 136;
inline constexpr int HAND_SLOTS = 13;
inline constexpr int KINDS_OF_TILE = 34;

// The 34 kinds in ascending code order.
inline constexpr std::array<TileCode, KINDS_OF_TILE> ALL_TILE_KINDS = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16, 17, 18,
    19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 33, 35, 37, 39, 41, 43};

// True for the 34 plain codes (not 0, 99, gaps, special or called codes).
constexpr bool IsPlainTile(TileCode c) {
  if (c >= 1 && c <= 29) return c % 10 != 0;
  return c >= 31 && c <= 43 && c % 2 == 1;
}
// True for a plain code with 200 added.
constexpr bool IsSpecialCopy(TileCode c) {
  return c >= SPECIAL_COPY_OFFSET && IsPlainTile(c - SPECIAL_COPY_OFFSET);
}
// True for a plain tile or a special copy: anything a wall can hold.
constexpr bool IsWallTile(TileCode c) { return IsPlainTile(c) || IsSpecialCopy(c); }
// A special copy's plain code; every other code unchanged.
constexpr TileCode PlainCode(TileCode c) {
  return IsSpecialCopy(c) ? c - SPECIAL_COPY_OFFSET : c;
}
constexpr bool IsNumberTile(TileCode c) { return IsPlainTile(c) && c < 30; }
constexpr bool IsHonorTile(TileCode c) { return IsPlainTile(c) && c > 30; }
constexpr bool IsWindTile(TileCode c) { return c == 31 || c == 33 || c == 35 || c == 37; }
constexpr bool IsDragonTile(TileCode c) { return c == 39 || c == 41 || c == 43; }
// Value 1..9 of a number tile, 0 for anything else.
constexpr int NumberValue(TileCode c) { return IsNumberTile(c) ? c % 10 : 0; }
// Suit 0, 1 or 2 of a number tile, -1 for anything else.
constexpr int SuitIndex(TileCode c) { return IsNumberTile(c) ? c / 10 : -1; }
constexpr bool IsTerminalOrHonor(TileCode c) {
  return IsHonorTile(c) || NumberValue(c) == 1 || NumberValue(c) == 9;
}
