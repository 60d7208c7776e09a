// Tile sprites: every tile of the tables, the result screens, the dice and
// the lesson boards is drawn from its TileCode by these two.
#pragma once

#include <cstdint>

#include "rules/tile_codes.h"

inline constexpr int TILE_W = 40;
inline constexpr int TILE_H = 57;
inline constexpr int SIDEWAYS_W = 52;
inline constexpr int SIDEWAYS_H = 38;

// One upright 40 x 57 tile at (x, y); its back while TilesFaceUp is 0.
void DrawTileSprite(TileCode code, int y, int x);
// One turned 52 x 38 tile at (x, y + 19), always face up.
void DrawSidewaysTile(TileCode code, int y, int x);

// The handle of an interface picture, loaded on first use (0 or -1 when it
// cannot be had; drawing with it draws nothing).
int32_t TablePicture(int32_t imageId);
// A count (riichi sticks, repeat counters) in one 20 x 20 cell of the
// tables' digit sheet: 0 to 9, a larger one shown as 9.
void DrawCountCell(int32_t n, int x, int y);
