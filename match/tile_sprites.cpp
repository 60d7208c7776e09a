// Tile sprites from the tile sheets.
#include "match/tile_sprites.h"

#include <algorithm>

#include "frame/image_catalogue.h"
#include "match/match_state.h"
#include "platform/kit.h"

namespace {

constexpr int32_t kMainSheet = 191;     // plain tiles
constexpr int32_t kSecondSheet = 286;   // called tiles and special copies
constexpr int32_t kBackSheet = 154;     // the tile back at (80, 0)
constexpr int32_t kSidewaysSheet = 236;
constexpr int32_t kCountDigits = 198;    // 20 x 20 cells: 1 to 9, then 0

// The cell of the previous call: a code without a cell repeats it.
int gCellX = 0;
int gCellY = 0;
int gSideX = 5;
int gSideY = 360;

// The plain code a drawn code stands for.
TileCode Normalise(TileCode code) {
  if (code >= 250 && code <= 298) return code - 50;
  if (code >= 200 && code <= 248) return code - 200;
  if (code >= 50 && code <= 98) return code - 50;
  return code;
}

bool IsRedFiveCell(TileCode n) { return n == 205 || n == 215 || n == 225; }

// Upright cell of a normalised code; false when it has none.
bool UprightCell(TileCode n, int& x, int& y) {
  if (IsRedFiveCell(n)) {
    x = 360;
    y = 57 * ((n - 205) / 10);
    return true;
  }
  if (n >= 1 && n <= 9) { x = 40 * (n - 1); y = 0; return true; }
  if (n >= 11 && n <= 19) { x = 40 * (n - 11); y = 57; return true; }
  if (n >= 21 && n <= 29) { x = 40 * (n - 21); y = 114; return true; }
  if (n >= 31 && n <= 45 && n % 2 == 1) { x = 40 * ((n - 31) / 2); y = 171; return true; }
  return false;
}

bool SidewaysCell(TileCode n, int& x, int& y) {
  if (IsRedFiveCell(n)) {
    x = 365;
    y = 57 * ((n - 205) / 10);
    return true;
  }
  if (n >= 1 && n <= 9) { x = 5; y = 360 - 40 * (n - 1); return true; }
  if (n >= 11 && n <= 19) { x = 62; y = 360 - 40 * (n - 11); return true; }
  if (n >= 21 && n <= 29) { x = 119; y = 360 - 40 * (n - 21); return true; }
  if (n >= 31 && n <= 45 && n % 2 == 1) { x = 176; y = 360 - 40 * ((n - 31) / 2); return true; }
  return false;
}

}  // namespace

int32_t TablePicture(int32_t imageId) { return Picture(imageId); }

void DrawCountCell(int32_t n, int x, int y) {
  const int shown = std::clamp(n, 0, 9);
  const int srcX = shown == 0 ? 180 : 20 * (shown - 1);
  DrawPicturePart(x, y, srcX, 0, 20, 20, Picture(kCountDigits), 1, 0);
}

void DrawTileSprite(TileCode code, int y, int x) {
  UprightCell(Normalise(code), gCellX, gCellY);
  if (TilesFaceUp == 0) {
    DrawPicturePart(x, y, 80, 0, TILE_W, TILE_H, TablePicture(kBackSheet), 1, 0);
    return;
  }
  const bool second = (code >= 200 && code <= 248) || (code >= 50 && code <= 98);
  DrawPicturePart(x, y, gCellX, gCellY, TILE_W, TILE_H, TablePicture(second ? kSecondSheet : kMainSheet), 1, 0);
}

void DrawSidewaysTile(TileCode code, int y, int x) {
  SidewaysCell(Normalise(code), gSideX, gSideY);
  DrawPicturePart(x, y + 19, gSideX, gSideY, SIDEWAYS_W, SIDEWAYS_H, TablePicture(kSidewaysSheet), 1, 0);
}
