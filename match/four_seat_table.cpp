// The four-seat table drawing: the small tile drawers of the four table
// edges, the seats' hands, the rivers, and the table with its centre, panel,
// scores, counters, dead wall and wall remainder.
//
// Sections
//   1. Small tiles
//   2. Hands and rivers
//   3. Table pieces
//   4. DrawFourSeatTable
#include <algorithm>

#include "frame/image_catalogue.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "match/tile_sprites.h"
#include "platform/kit.h"
#include "rules/call_options.h"

namespace {

// True only while the table's copy of the special-copy rule reads exactly 1; any other value
// counts as off.
bool SpecialRule() { return gSpecialCopyRule.Read(SpecialCopyRuleCopy::FOUR_SEAT_TABLE) == 1; }
// Draw puts a whole table picture at (x, y), and DrawPart copies the w x h rectangle at (srcX,
// srcY) of it. Both take x before y, unlike the small-tile drawers, which take y first.
void Draw(int x, int y, int32_t picture) { DrawPicture(x, y, TablePicture(picture), 1); }
void DrawPart(int x, int y, int srcX, int srcY, int w, int h, int32_t picture) {
  DrawPicturePart(x, y, srcX, srcY, w, h, TablePicture(picture), 1, 0);
}

// ---------------------------------------------------------------------------
// 1. Small tiles
// ---------------------------------------------------------------------------

enum Edge { EDGE_BOTTOM = 0, EDGE_RIGHT = 1, EDGE_TOP = 2, EDGE_LEFT = 3 };

// One entry per table edge: the seat whose face-up flag the edge checks, its four face sheets, the
// size of one tile cell, and where the back sits in its sheet. The bottom and top edges use
// upright cells (34 x 48 and 35 x 49), and both sides share the 39 x 40 cell and one back.
struct EdgeSheets {
  int32_t seat;          // whose face-up flag shows the tiles
  int32_t sheets[4];     // plain, marked 50, marked 150, marked 250
  int w, h;              // the cell
  int32_t back;          // the tile back's picture, part and size
  int backX, backY, backW, backH;
};
// Entries run bottom, right, top, left with seats 1 to 4, so an edge's index plus one is its seat.
// DrawEdgeTile indexes this array with an Edge value directly.
constexpr EdgeSheets kEdges[4] = {
    {1, {216, 217, 218, 219}, 34, 48, 233, 68, 0, 35, 49},
    {2, {220, 221, 222, 223}, 39, 40, 232, 0, 78, 39, 40},
    {3, {224, 225, 226, 227}, 35, 49, 233, 68, 0, 35, 49},
    {4, {228, 229, 230, 231}, 39, 40, 232, 0, 78, 39, 40},
};

// The suit row 0..2 (first, bamboo, third) or 3 for honours, and the index
// along it; false for a code without a cell.
bool CellOf(TileCode n, int& suit, int& index) {
  // Suited codes: the tens digit picks the row, and a zero units digit has no tile. So 17 gives
  // row 1, index 6, and 20 is refused.
  if (n >= 1 && n <= 29 && n % 10 != 0) {
    suit = n / 10;
    index = n % 10 - 1;
    return true;
  }
  // Honours use the odd codes 31 to 45, one cell for each step of two: 31 gives index 0 and 45
  // gives index 7.
  if (n >= 31 && n <= 45 && n % 2 == 1) {
    suit = 3;
    index = (n - 31) / 2;
    return true;
  }
  return false;
}

int DrawEdgeTile(Edge edge, TileCode code, int y, int x) {
  const EdgeSheets& e = kEdges[edge];
  // Codes in 50..95, 150..195, 200..245 or 250..295 carry a mark of 50, 150, 200 or 250 over a
  // plain code. Any other code keeps mark 0 and is read as plain.
  int mark = 0;
  if (code >= 250 && code <= 295) mark = 250;
  else if (code >= 200 && code <= 245) mark = 200;
  else if (code >= 150 && code <= 195) mark = 150;
  else if (code >= 50 && code <= 95) mark = 50;
  // For example, 215 falls in the 200 band, so plain is 15, which is row 1, index 4.
  const TileCode plain = code - mark;
  const bool rule = SpecialRule();
  const bool faceUp = gFourSeat.faceUp[e.seat] != 0;
  const bool pass = gFourSeat.riverPass != 0;
  auto back = [&] { return DrawPicturePart(x, y, e.backX, e.backY, e.backW, e.backH, TablePicture(e.back), 1, 0); };
  // Without the special rule and outside the river pass, any code below 99 (unmarked or marked 50)
  // shows its back unless the edge's seat is face up. Codes of 99 and above show their face
  // whatever the flag.
  if (!rule && !pass && !faceUp && code < 99) return back();
  // Under the special-copy rule only the special and called tiles of a hand
  // show (the bottom seat's own tiles too while they are face up).
  if (rule && mark == 0 && !pass && !(edge == EDGE_BOTTOM && faceUp)) return back();
  int suit = 0;
  int index = 0;
  if (!CellOf(plain, suit, index)) return 0;  // no cell: nothing drawn
  // Marks 150 and 250 have their own sheets, and mark 50 uses the first marked sheet. The 200 band
  // uses that same first marked sheet only under the special rule; otherwise it is drawn from the
  // plain sheet.
  int32_t sheet = e.sheets[0];
  if (mark == 50) sheet = e.sheets[1];
  if (mark == 150) sheet = e.sheets[2];
  if (mark == 250) sheet = e.sheets[3];
  if (mark == 200 && rule) sheet = e.sheets[1];
  int srcX = 0;
  int srcY = 0;
  // Each edge's sheet has its own layout. The bottom and top sheets hold one suit per row (the top
  // sheet swaps rows 1 and 2). The side sheets hold one suit per column with the index going down
  // in steps of 40, and the right sheet keeps the third suit in column 0.
  switch (edge) {
    case EDGE_BOTTOM: {
      constexpr int kRowY[4] = {0, 48, 96, 144};
      srcX = 34 * index;
      srcY = kRowY[suit];
      break;
    }
    case EDGE_RIGHT: {
      constexpr int kColX[4] = {39, 78, 0, 117};
      srcX = kColX[suit];
      srcY = 40 * index;
      break;
    }
    case EDGE_TOP: {
      constexpr int kRowY[4] = {0, 98, 49, 147};
      srcX = 35 * index;
      srcY = kRowY[suit];
      break;
    }
    case EDGE_LEFT: {
      constexpr int kColX[4] = {0, 39, 78, 117};
      srcX = kColX[suit];
      srcY = 40 * index;
      break;
    }
  }
  // The result is DrawPicturePart's, and it is passed up unchanged through the four public
  // drawers.
  return DrawPicturePart(x, y, srcX, srcY, e.w, e.h, TablePicture(sheet), 1, 0);
}

}  // namespace

// Each drawer takes y before x, which is how the hand, river and dead-wall code call them.
int DrawSmallTile(TileCode code, int y, int x) { return DrawEdgeTile(EDGE_BOTTOM, code, y, x); }
int DrawSmallTileRight(TileCode code, int y, int x) { return DrawEdgeTile(EDGE_RIGHT, code, y, x); }
int DrawSmallTileTop(TileCode code, int y, int x) { return DrawEdgeTile(EDGE_TOP, code, y, x); }
int DrawSmallTileLeft(TileCode code, int y, int x) { return DrawEdgeTile(EDGE_LEFT, code, y, x); }

// ---------------------------------------------------------------------------
// 2. Hands and rivers
// ---------------------------------------------------------------------------

void DrawHandFourSeat(int32_t seat) {
  if (seat < 1 || seat > 4) return;
  const auto& hand = gSeatHands.fourSeat[seat];
  // Each meld shown takes three tiles out of the concealed row. With no melds, hand[0..12] is
  // drawn; with two melds, only hand[0..6].
  const int last = 12 - 3 * MeldsShown(MeldCountCopy::FOUR_SEAT_TABLE, seat);
  for (int k = 0; k <= last; ++k) {
    // Seat 1 runs rightwards along the bottom, seat 2 up the right side, seat 3 leftwards along
    // the top and seat 4 down the left side, in steps of 34 or 27 px.
    switch (seat) {
      case 1: DrawSmallTile(hand[k], 545, 52 + 34 * k); break;
      case 2: DrawSmallTileRight(hand[k], 500 - 27 * k, 600); break;
      case 3: DrawSmallTileTop(hand[k], 5, 550 - 34 * k); break;
      default: DrawSmallTileLeft(hand[k], 82 + 27 * k, 5); break;
    }
  }
}

void DrawRiverSlotFourSeat(int32_t seat, int32_t entry, TileCode code) {
  // Slots run 1 to 21 in three rows of seven. Entries past 21 all land on slot 21, and entries
  // below 1 draw nothing. Entry 9 gives row 1, column 1, which for seat 1 is x 226, y 440.
  const int k = std::min(entry, 21);
  if (k < 1) return;
  const int r = (k - 1) / 7;
  const int c = (k - 1) % 7;
  // Rows grow away from the centre: seat 1's rows go downwards and seat 3's upwards, while seats 2
  // and 4 grow as columns to the right and to the left.
  switch (seat) {
    case 1: DrawSmallTile(code, 390 + 50 * r, 192 + 34 * c); break;
    case 2: DrawSmallTileRight(code, 400 - 30 * c, 455 + 40 * r); break;
    case 3: DrawSmallTileTop(code, 160 - 50 * r, 396 - 34 * c); break;
    case 4: DrawSmallTileLeft(code, 200 + 30 * c, 145 - 40 * r); break;
    default: break;
  }
}

void DrawRiverFourSeat(int32_t seat) {
  if (seat < 1 || seat > 4) return;
  const auto& river = gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_RIVERS)[seat];
  // At most 22 entries are read, starting from river[1]; river[0] is not read.
  const int32_t count = std::min(gTableRivers.fourSeatCount[seat], 22);
  const int32_t riichiEntry = gTwoSeatHand.riichiDiscardIndex[seat];
  for (int32_t k = 1; k <= count; ++k) {
    const TileCode t = river[k];
    // Codes outside these ranges (0, 99..149, 199, 200, and 299 and up) are skipped but still use
    // up their slot, so later discards keep their places.
    if ((t >= 1 && t <= 98) || (t >= 150 && t <= 198) || (t >= 201 && t <= 298)) DrawRiverSlotFourSeat(seat, k, t);
    // At the riichi entry, a marker from picture 154 is laid over the same slot, placed as
    // DrawRiverSlotFourSeat places it but with x first, since DrawPart takes x before y.
    if (k != riichiEntry) continue;
    const int kk = std::min(k, 21);
    const int r = (kk - 1) / 7;
    const int c = (kk - 1) % 7;
    switch (seat) {
      case 1: DrawPart(192 + 34 * c, 390 + 50 * r, 120, 0, 34, 48, 154); break;
      case 2: DrawPart(455 + 40 * r, 400 - 30 * c, 120, 0, 39, 40, 154); break;
      case 3: DrawPart(396 - 34 * c, 160 - 50 * r, 120, 0, 34, 48, 154); break;
      default: DrawPart(145 - 40 * r, 200 + 30 * c, 120, 0, 39, 40, 154); break;
    }
  }
}

namespace {

// The fog of story stage 4 over the top river, thicker with each of seat 2's
// discards.
void DrawRiverFog() {
  const int32_t n = gTableRivers.fourSeatCount[2];
  // Opacity rises by 50 per discard: 1 discard gives 50, 4 give 200, 5 give 254, and 6 or more
  // give 255. With no discard yet, the stored opacity is left as it was.
  if (n >= 1) gFourSeat.fogOpacity = n >= 6 ? 255 : (n == 5 ? 254 : 50 * n);
  // The alpha blend is turned off again straight after the fog picture, so no other picture of the
  // frame is drawn with it.
  SetBlendMode(BLEND_ALPHA, gFourSeat.fogOpacity);
  DrawPart(190, 50, 0, 0, 250, 170, 290);
  SetBlendMode(BLEND_NONE, 0);
}

// A counter cell of the 20 x 20 digit sheet; ten and more show 9.
// The name cell of a character's plate, or -1 for a character without one.
int NameCell(int32_t character) {
  // Cells are 100 px apart on sheet 259, and some characters share one (3, 9 and 10 all give 900).
  // Any character not listed gives -1, so no name cell is drawn.
  switch (character) {
    case 1: return 800;
    case 2: return 700;
    case 3: return 900;
    case 4: return 0;
    case 5: return 100;
    case 6: return 600;
    case 7: return 1000;
    case 9: return 900;
    case 10: return 900;
    case 11: return 300;
    case 12: return 1200;
    case 13: return 1100;
    case 14: return 1400;
    case 16: return 1500;
    case 18: return 200;
    case 21: return 400;  // Tamaki, a grid character: her cell stands between Syaruro's and Maika's
    case 28: return 500;
    case 51: return 1600;
    case 52: return 1500;
    case 54: return 1300;
    case 55: return 1700;
    case 56: return 1800;
    case 59: return 1400;
    case 60: return 1500;
    default: return -1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. Table pieces
// ---------------------------------------------------------------------------

void DrawSeatNamePlateFourSeat(int y, int32_t character) {
  // The plate background goes 30 px below the name, and the name cell is drawn above it.
  // Characters 59 and 60 get a second cell drawn over their name in the same place.
  DrawPart(700, y + 30, 100, 0, 100, 30, 270);
  const int cell = NameCell(character);
  if (cell >= 0) DrawPart(700, y, cell, 0, 100, 30, 259);
  if (character == 59) DrawPart(700, y, 1900, 0, 100, 30, 259);
  if (character == 60) DrawPart(700, y, 2000, 0, 100, 30, 259);
}

void DrawSeatFaceFourSeat(int32_t character, int y) {
  // A seat whose player is not known yet (a network seat before the host's
  // character list) has no face to show.
  if (character <= 0) return;
  // Character 54 asks for face variant 1 and every other character for variant 4. A result of 0 or
  // below draws nothing.
  const int32_t face = GetCharacterFaceSmall(character, character == 54 ? 1 : 4);
  if (face > 0) DrawPicturePart(640, y, 0, 0, 60, 60, face, 0, 0);
}

void DrawSeatPanelsFourSeat() {
  // Indexed by seat, with entry 0 unused. Seats 2, 3 and 4 stack from the top in 90 px steps, and
  // seat 1's panel sits lowest at y 280.
  constexpr int kPanelY[5] = {0, 280, 0, 90, 180};
  const SeatInts& characters = gSeatCharacter.Read(SeatCharacterCopy::FOUR_SEAT_TABLE);
  // Seats are drawn in the order 2, 3, 4, 1, which is their top-to-bottom order on the panel.
  for (int32_t seat : {2, 3, 4, 1}) {
    DrawSeatNamePlateFourSeat(kPanelY[seat], characters[seat]);
    DrawSeatFaceFourSeat(characters[seat], kPanelY[seat]);
  }
}

void DrawSeatScoreFourSeat(int32_t seat, int y) {
  if (seat < 1 || seat > 4) return;
  const auto& cells = gScoreDigits.Read(ScoreDigitCopy::FOUR_SEAT_TABLE)[seat];
  // cells[0] is the sign, and cells[1..6] are six digits drawn left to right in 25 px steps. A
  // negative score takes its digits from 275 px further along the sheet. Digits outside 0..9 are
  // clamped, so a stray 12 shows as 9.
  const bool negative = cells[0] > 0;
  for (int i = 1; i <= 6; ++i) {
    const int d = std::clamp(cells[i], 0, 9);
    DrawPart(647 + 25 * (i - 1), y, 25 * d + (negative ? 275 : 0), 0, 25, 25, 253);
  }
}

void DrawStickAndHonbaFourSeat() {
  Draw(323, 219, 196);
  Draw(373, 219, 197);
  // Each count is drawn 17 px to the right of the left edge of its picture.
  DrawCountCell(gRiichiSticks.Read(StickCopy::FOUR_SEAT_TABLE), 340, 225);
  DrawCountCell(gHonba.Read(StickCopy::FOUR_SEAT_TABLE), 390, 225);
}

void DrawRoundIndicatorFourSeat() {
  const int32_t r = gRoundNumber.Read(RoundNumberCopy::FOUR_SEAT_TABLE);
  // Only rounds 1 to 20 are drawn. The sheet holds 16 cells of 86 px, so round 17 wraps to round
  // 1's cell and round 20 to round 4's.
  if (r < 1 || r > 20) return;
  DrawPart(235, 355, 86 * ((r - 1) % 16), 0, 86, 30, 193);
}

void DrawWallRemainderFourSeat() {
  const int32_t discards = gDiscardCount.Read(DiscardCountCopy::FOUR_SEAT_TABLE);
  // There are 69 wall places, 12 to a row, each row 3 px lower than the last; the first place
  // holds k = 69. Slot k shows cell 0 once more than k discards have been made. With 10 discards,
  // the last nine places (k 1..9) show cell 0 and the rest show cell 17.
  for (int k = 69; k >= 1; --k) {
    const int n = 69 - k;
    DrawPart(220 + 17 * (n % 12), 250 + 3 * (n / 12), discards > k ? 0 : 17, 0, 17, 25, 199);
  }
}

void DrawDeadWallFourSeat() {
  const DoraSlots& dora = gDoraIndicators.Read(DoraIndicatorCopy::FOUR_SEAT_TABLE);
  const DoraRevealed& shown = gIndicatorRevealed.Read(IndicatorRevealedCopy::FOUR_SEAT_TABLE);
  auto back = [](int x, int y) { DrawPart(x, y, 68, 0, 34, 48, 233); };
  // Under the special rule, only the revealed indicators are drawn, with no wall backs around
  // them.
  if (SpecialRule()) {
    for (int slot = 0; slot < 4; ++slot)
      if (shown[slot]) DrawSmallTile(dora[slot], 302, 200 + 34 * slot);
    return;
  }
  // Seven backs form the upper row. The lower row is the four indicator slots followed by three
  // more backs, continuing in 34 px steps up to x 404.
  for (int i = 0; i < 7; ++i) back(200 + 34 * i, 295);
  for (int slot = 0; slot < 4; ++slot) {
    const int x = 200 + 34 * slot;
    if (shown[slot]) {
      // The fourth indicator sits 10 px higher than the other three.
      DrawSmallTile(dora[slot], slot == 3 ? 292 : 302, x);
    } else {
      back(x, 302);
    }
  }
  for (int x : {336, 370, 404}) back(x, 302);
}

void DrawSeatWindsFourSeat() {
  // Four 25 px cells of sheet 239 are placed at the corners of the rectangle from x 200 to 413 and
  // y 215 to 355.
  DrawPart(200, 355, 0, 0, 25, 25, 239);
  DrawPart(413, 355, 25, 0, 25, 25, 239);
  DrawPart(413, 215, 50, 0, 25, 25, 239);
  DrawPart(200, 215, 75, 0, 25, 25, 239);
}

void DrawSpecialRuleGaugesFourSeat() {
  const SideInts& totals = gSideTotals.Read(SideTotalsCopy::FOUR_SEAT_TABLE);
  // A total is split into bars of 10000, up to three: 23500 fills 10000, 10000 and 3500. A full
  // bar is 150 px wide, so 3500 gives 52 px. An empty bar still gets its frame.
  auto gauge = [](int32_t v, const int (&ys)[3], int32_t frame) {
    int32_t fill[3] = {0, 0, 0};
    int bars = 1;
    if (v > 20000) {
      fill[0] = fill[1] = 10000;
      fill[2] = v - 20000;
      bars = 3;
    } else if (v > 10000) {
      fill[0] = 10000;
      fill[1] = v - 10000;
      bars = 2;
    } else {
      fill[0] = v;
    }
    for (int b = 0; b < bars; ++b) {
      const int w = std::clamp(fill[b] * 15 / 1000, 0, 150);
      if (w > 0) DrawPart(645, ys[b], 0, 0, w, 20, 289);
      DrawPart(645, ys[b], 0, 0, 150, 20, frame);
    }
  };
  const int firstY[3] = {420, 400, 380};
  const int secondY[3] = {470, 490, 510};
  // Side 1's bars stack upwards from y 420 and side 2's downwards from y 470. Side 1's frame
  // picture changes once its total passes 10000.
  gauge(totals[1], firstY, totals[1] <= 10000 ? 116 : 288);
  gauge(totals[2], secondY, 288);
  // Two labels from picture 304 are drawn last, over the second bar of each side.
  DrawPart(645, 400, 0, 0, 150, 30, 304);
  DrawPart(645, 490, 0, 30, 150, 30, 304);
}

// ---------------------------------------------------------------------------
// 4. DrawFourSeatTable
// ---------------------------------------------------------------------------

void DrawFourSeatTable() {
  // The background and the four side panels go first, because every later piece is drawn over
  // them.
  Draw(0, 0, 214);
  for (int y : {0, 90, 180, 280}) Draw(640, y, 215);
  for (int32_t seat = 1; seat <= 4; ++seat) DrawHandFourSeat(seat);
  // While riverPass is set, DrawEdgeTile shows faces for the rivers and melds whatever the face-up
  // flags say. It is cleared before the dead wall, so those small tiles go through the face-up
  // checks again.
  gFourSeat.riverPass = 1;
  for (int32_t seat = 1; seat <= 4; ++seat) {
    DrawRiverFourSeat(seat);
    // The fog goes on right after seat 3's river, which lies under it. Seat 4's river and the
    // melds are drawn later, so the fog does not cover them.
    if (seat == 3 && gFourSeat.riverFog) DrawRiverFog();
  }
  DrawMeldsFourSeat();
  gFourSeat.riverPass = 0;
  Draw(190, 215, 260);
  if (SpecialRule()) DrawSpecialRuleGaugesFourSeat();
  // Each score sits 63 px below its seat's panel, in the same 2, 3, 4, 1 order.
  DrawSeatScoreFourSeat(2, 63);
  DrawSeatScoreFourSeat(3, 153);
  DrawSeatScoreFourSeat(4, 243);
  DrawSeatScoreFourSeat(1, 343);
  DrawDeadWallFourSeat();
  DrawWallRemainderFourSeat();
  DrawRoundIndicatorFourSeat();
  DrawSeatWindsFourSeat();
  DrawSeatPanelsFourSeat();
  DrawStickAndHonbaFourSeat();
  // Indexed by seat, with entry 0 unused. Odd seats take picture 237 and even seats take 258, each
  // at its own spot.
  constexpr int kStickX[5] = {0, 320, 438, 245, 195};
  constexpr int kStickY[5] = {0, 370, 265, 220, 225};
  for (int32_t seat = 1; seat <= 4; ++seat)
    if (gTwoSeatHand.riichi[seat]) Draw(kStickX[seat], kStickY[seat], seat % 2 == 1 ? 237 : 258);
}
