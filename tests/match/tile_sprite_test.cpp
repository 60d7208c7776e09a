// Tile sprites against the sheet cells they must come from, drawn with the
// stand-in tile sheets; and the called mark a claim leaves in a river.
#include <vector>

#include "frame/image_catalogue.h"
#include "match/match_state.h"
#include "match/tile_sprites.h"
#include "match/two_seat_play.h"
#include "match_fixture.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "support/headless.h"

namespace {

// Compares two w by h blocks of the headless draw target pixel by pixel and stops at the first
// difference; a zero-size block counts as equal.
bool SameRegion(int ax, int ay, int bx, int by, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (headless::Pixel(ax + x, ay + y) != headless::Pixel(bx + x, by + y)) return false;
  return true;
}

// One expectation: the sprite for code must match the cell at srcX, srcY of the table picture with
// id sheet.
struct SpriteCase {
  TileCode before;  // drawn first (0: nothing)
  TileCode code;
  int32_t sheet;
  int srcX, srcY;
};

// The two rows with before 7 draw that sprite at 300, 300 first, so codes 0 and 99 are checked
// after another tile has been drawn; both expect the same cell.
const SpriteCase kUpright[] = {
    {0, 1, 191, 0, 0},       {0, 15, 191, 160, 57},   {0, 29, 191, 320, 114}, {0, 43, 191, 240, 171},
    {0, 55, 286, 160, 0},    {0, 205, 286, 160, 0},   {0, 255, 191, 360, 0},  {0, 275, 191, 360, 114},
    {7, 0, 191, 240, 0},     {7, 99, 191, 240, 0},
};

const SpriteCase kSideways[] = {
    {0, 1, 236, 5, 360}, {0, 19, 236, 62, 40}, {0, 31, 236, 176, 360}, {0, 33, 236, 176, 320}, {0, 265, 236, 365, 57},
};

}  // namespace

TEST_F(MatchTest, TileSpritesComeFromTheirSheetCells) {
  TilesFaceUp = 1;
  // Each case clears the target, draws the sprite at the origin, copies the expected sheet cell at
  // x 100 and compares the two blocks at the same offsets.
  for (const SpriteCase& c : kUpright) {
    ClearDrawTarget();
    if (c.before != 0) DrawTileSprite(c.before, 300, 300);
    DrawTileSprite(c.code, 0, 0);
    DrawImagePart(100, 0, c.srcX, c.srcY, TILE_W, TILE_H, TablePicture(c.sheet), 1, 0);
    EXPECT_TRUE(SameRegion(0, 0, 100, 0, TILE_W, TILE_H)) << "code " << c.code;
  }
  for (const SpriteCase& c : kSideways) {
    ClearDrawTarget();
    DrawSidewaysTile(c.code, 0, 0);
    // The reference goes to y 19 and both sides are compared from y 19, so the sideways sprite
    // drawn at y 0 is expected to cover the rows from 19 down.
    DrawImagePart(100, 19, c.srcX, c.srcY, SIDEWAYS_W, SIDEWAYS_H, TablePicture(c.sheet), 1, 0);
    EXPECT_TRUE(SameRegion(0, 19, 100, 19, SIDEWAYS_W, SIDEWAYS_H)) << "sideways code " << c.code;
  }
  // Face down: the back whatever the code.
  TilesFaceUp = 0;
  ClearDrawTarget();
  DrawTileSprite(15, 0, 0);
  DrawImagePart(100, 0, 80, 0, TILE_W, TILE_H, TablePicture(154), 1, 0);
  EXPECT_TRUE(SameRegion(0, 0, 100, 0, TILE_W, TILE_H));
  // TilesFaceUp is a global; the EXPECT above does not return early, so this line always restores
  // face-up drawing for later tests.
  TilesFaceUp = 1;
}

TEST(TwoSeatRiver, ACalledDiscardIsMarkedOnce) {
  const std::vector<std::pair<TileCode, TileCode>> cases = {{5, 55}, {43, 93}, {205, 255}, {55, 55}, {255, 255}, {99, 99}};
  for (const auto& [before, after] : cases) {
    // Each case puts one code at index 3 of seat 2's river with a count of 3. Pairs whose two
    // codes are equal expect the call to leave the code unchanged, which is what keeps a second
    // mark from being added.
    gTableRivers.twoSeat[2][3] = before;
    gTableRivers.twoSeatCount[2] = 3;
    SetLastDiscardCalledTwoSeat(2);
    EXPECT_EQ(gTableRivers.twoSeat[2][3], after) << before;
  }
}
