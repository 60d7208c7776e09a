// The two-seat table: the whole table picture, the hand slots as buttons,
// the rivers, and the discard marks the claims leave in them.
//
// Sections
//   1. Pieces other screens reuse (round indicator, dead wall, counters, bar)
//   2. DrawTwoSeatTable
//   3. Hand buttons
//   4. Rivers
#include <algorithm>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "match/match_state.h"
#include "match/tile_sprites.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/match_state.h"

namespace {

// Picture catalogue ids handed to TablePicture and DrawImageButton. kHandButtons is the same id as
// kTileBack.
constexpr int32_t kTablePicture = 192;
constexpr int32_t kRoundStrip = 193;
constexpr int32_t kTileBack = 194;
constexpr int32_t kDealerPlate = 195;
constexpr int32_t kStickIcon = 196;
constexpr int32_t kHonbaIcon = 197;
constexpr int32_t kDrawBarCells = 199;
constexpr int32_t kScoreDigits = 200;
constexpr int32_t kRiichiBar = 203;
constexpr int32_t kFog = 290;
constexpr int32_t kHandButtons = 194;

// Seat 1's hand row is at the bottom of the screen and seat 2's at the top.
constexpr int kHandRowY1 = 523;
constexpr int kHandRowY2 = 3;
// The drawn tile's place by meld count 0..4.
constexpr int kDrawnTileX[5] = {562, 442, 322, 202, 82};

// Column x positions for each seat's river. Row 0 uses columns 0..12 and row 1 uses columns 0..14.
constexpr int kRiverX1[15] = {2, 45, 88, 131, 174, 217, 260, 303, 346, 389, 432, 475, 518, 561, 604};
constexpr int kRiverX2[15] = {142, 185, 228, 271, 314, 357, 402, 445, 488, 531, 574, 617, 660, 703, 746};

// Reads the table's meld count copy, and falls back to the call-options copy when that reads 5 or
// more. The result is clamped to 0..4, so it can index the five-entry kDrawnTileX arrays.
int32_t MeldCountOf(int32_t seat) {
  int32_t m = gMeldCount.Read(MeldCountCopy::TWO_SEAT_TABLE)[seat];
  if (m >= 5) m = gMeldCount.Read(MeldCountCopy::CALL_OPTIONS)[seat];
  return std::clamp(m, 0, 4);
}

// Hand tiles 0 .. 12 - 3m of a seat at row y.
void DrawHandRow(int32_t seat, int y) {
  // With two melds, for example, last is 6 and seven tiles are drawn, 40 px apart from x 2.
  const int32_t last = 12 - 3 * MeldCountOf(seat);
  const auto& hand = gSeatHands.twoSeat[seat];
  for (int k = 0; k <= last; ++k) DrawTileSprite(hand[k], y, 2 + 40 * k);
}

// The leading digit cell is drawn only when non-zero, while cells 2..6 are always drawn. Each
// digit picks a 15 px column of the digit strip, so a 7 reads from source x 105.
void DrawScore(int32_t seat, int y) {
  const auto& digits = gScoreDigits.Read(ScoreDigitCopy::TWO_SEAT_TABLE)[seat];
  const int32_t picture = TablePicture(kScoreDigits);
  if (digits[1] != 0) DrawPicturePart(30, y, 15 * digits[1], 0, 15, 20, picture, 1, 0);
  for (int cell = 2; cell <= 6; ++cell)
    DrawPicturePart(45 + 15 * (cell - 2), y, 15 * digits[cell], 0, 15, 20, picture, 1, 0);
}

// An expression of 0 shows pose 4, and CHAR_MURABITO is always drawn in pose 1.
void DrawPortrait(int32_t seat, int x, int y) {
  const int32_t character = gSeatCharacter.Read(SeatCharacterCopy::TWO_SEAT_TABLE)[seat];
  int32_t pose = gTwoSeatHand.expression[seat];
  if (pose == 0) pose = 4;
  if (character == CHAR_MURABITO) pose = 1;
  DrawPicturePart(x, y, 0, 0, 100, 100, GetCharacterFaceMedium(character, pose), 0, 0);
}

// Ids outside the shown-button table are skipped.
void MarkShown(int32_t id) {
  if (id >= 0 && id < static_cast<int32_t>(gShownButtons.size())) gShownButtons[id] = 1;
}

// Marking the id shown is what lets RunPlayerTurnTwoSeat accept a player's confirm on it.
void HandButton(int x, int y, int32_t id) {
  DrawImageButton(kHandButtons, x, TILE_W, y, TILE_H, id);
  MarkShown(id);
}

// Buttons 3..15 by meld count along row y.
void DrawHandSlotButtons(int32_t seat, int y) {
  const int32_t m = MeldCountOf(seat);
  const int32_t last = 12 - 3 * m;
  for (int k = 0; k <= last; ++k) HandButton(2 + 40 * k, y, 3 + k);
}

// Inclusive bounds on both axes.
bool PointerIn(int x1, int x2, int y1, int y2) {
  return FrameInput.mouseX >= x1 && FrameInput.mouseX <= x2 && FrameInput.mouseY >= y1 &&
         FrameInput.mouseY <= y2;
}

}  // namespace

// ---------------------------------------------------------------------------
// 1. Pieces other screens reuse
// ---------------------------------------------------------------------------

void DrawRoundIndicator(int y, int x) {
  // The round strip holds frames 86 px wide. Round 3, for example, reads from source x 172, and
  // values outside 1..9 draw nothing.
  const int32_t n = gRoundNumber.Read(RoundNumberCopy::TWO_SEAT_TABLE);
  if (n < 1 || n > 9) return;
  DrawPicturePart(x, y, 86 * (n - 1), 0, 86, 30, TablePicture(kRoundStrip), 1, 0);
}

// The top row is seven tile backs. The lower row, 7 px down, has two backs, then the four
// indicator slots at x + 80 .. x + 200 (face up only when revealed, otherwise a back), then one
// more back at x + 240.
void DrawDeadWall(int y, int x) {
  const int32_t back = TablePicture(kTileBack);
  for (int i = 0; i < 7; ++i) DrawPicturePart(x + 40 * i, y, 80, 0, TILE_W, TILE_H, back, 1, 0);
  const int lower = y + 7;
  DrawPicturePart(x, lower, 80, 0, TILE_W, TILE_H, back, 1, 0);
  DrawPicturePart(x + 40, lower, 80, 0, TILE_W, TILE_H, back, 1, 0);
  const auto& indicators = gDoraIndicators.Read(DoraIndicatorCopy::TWO_SEAT_TABLE);
  const auto& revealed = gIndicatorRevealed.Read(IndicatorRevealedCopy::TWO_SEAT_TABLE);
  for (int slot = 0; slot < 4; ++slot) {
    const int px = x + 80 + 40 * slot;
    if (revealed[slot]) {
      DrawTileSprite(indicators[slot], lower, px);
    } else {
      DrawPicturePart(px, lower, 80, 0, TILE_W, TILE_H, back, 1, 0);
    }
  }
  DrawPicturePart(x + 240, lower, 80, 0, TILE_W, TILE_H, back, 1, 0);
}

// Counts of 10 or more show as 9; the stored count itself is left alone, so
// the sticks paid out at the next win are the real number.
void DrawStickCounters(int x, int y) {
  DrawPicturePart(x + 3, y, 0, 0, 5, 30, TablePicture(kStickIcon), 1, 0);
  DrawCountCell(gRiichiSticks.Read(StickCopy::TWO_SEAT_TABLE), x + 20, y + 6);
  DrawPicturePart(x + 53, y, 0, 0, 5, 30, TablePicture(kHonbaIcon), 1, 0);
  DrawCountCell(gHonba.Read(StickCopy::TWO_SEAT_TABLE), x + 70, y + 6);
}

void DrawRemainingDrawBar() {
  const int32_t c = gDiscardCount.Read(DiscardCountCopy::TWO_SEAT_TABLE);
  const int32_t picture = TablePicture(kDrawBarCells);
  for (int i = 0; i < 18; ++i)
    DrawPicturePart(30 + 17 * i, 240, c > 2 * i + 1 ? 0 : 17, 0, 17, 25, picture, 1, 0);
  for (int i = 0; i < 18; ++i)
    DrawPicturePart(30 + 17 * i, 243, c > 2 * i ? 0 : 17, 0, 17, 25, picture, 1, 0);
}

// The latest discard sits at index twoSeatCount, the index DrawRiversTwoSeat reaches last. Only
// codes at or below 45, or 200..245, are shifted by CALLED_TILE_OFFSET; any other entry is left
// unchanged.
void SetLastDiscardCalledTwoSeat(int32_t seat) {
  if (seat != 1 && seat != 2) return;
  const int32_t position = gTableRivers.twoSeatCount[seat];
  if (position < 0 || position >= TWO_SEAT_RIVER_LEN) return;
  TileCode& entry = gTableRivers.twoSeat[seat][position];
  if (entry <= 45 || (entry >= 200 && entry <= 245)) entry += CALLED_TILE_OFFSET;
}

// ---------------------------------------------------------------------------
// 2. DrawTwoSeatTable
// ---------------------------------------------------------------------------

void DrawTwoSeatTable() {
  // Later drawing covers earlier drawing, so the background goes first and the riichi bars and
  // draw bar come last.
  DrawPicture(0, 0, TablePicture(kTablePicture), 0);

  TilesFaceUp = 1;
  DrawHandRow(1, kHandRowY1);
  // Seat 2's row follows the preset-deal flag copy. The flag is set back to 1 before the rest of
  // the table is drawn.
  TilesFaceUp = gPresetDealFlag.Read(PresetDealFlagCopy::TWO_SEAT_TABLE);
  DrawHandRow(2, kHandRowY2);
  TilesFaceUp = 1;

  DrawRoundIndicator(279, 233);
  DrawDeadWall(210, 380);
  DrawScore(1, 284);
  DrawScore(2, 204);
  // The dealer plate uses source row 0 at y 280 for seat 1, and source row 30 at y 210 otherwise.
  if (gDealerSeat.Read(DealerCopy::TWO_SEAT_TABLE) == 1) {
    DrawPicturePart(130, 280, 0, 0, 80, 30, TablePicture(kDealerPlate), 1, 0);
  } else {
    DrawPicturePart(130, 210, 0, 30, 80, 30, TablePicture(kDealerPlate), 1, 0);
  }
  DrawMeldsTwoSeat();
  DrawRiversTwoSeat();
  DrawPortrait(1, 590, 375);
  DrawPortrait(2, 10, 75);
  DrawStickCounters(250, 209);
  if (gTwoSeatHand.riichi[1]) DrawPicturePart(600, 480, 0, 0, 171, 17, TablePicture(kRiichiBar), 1, 0);
  if (gTwoSeatHand.riichi[2]) DrawPicturePart(10, 180, 0, 0, 171, 17, TablePicture(kRiichiBar), 1, 0);
  DrawRemainingDrawBar();
}

// ---------------------------------------------------------------------------
// 3. Hand buttons
// ---------------------------------------------------------------------------

void DrawTwoSeatHandButtons() {
  // The drawn tile and its id 16 button appear only outside TURN_CLAIMS. Its x is kDrawnTileX[m],
  // one slot gap past the last concealed tile: with no melds the last tile is at 482 and the drawn
  // tile at 562.
  DrawHandSlotButtons(1, kHandRowY1);
  if (gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN_MENU) != TURN_CLAIMS) {
    const int x = kDrawnTileX[MeldCountOf(1)];
    DrawTileSprite(gCurrentTile.Read(CurrentTileCopy::TWO_SEAT_TURN), kHandRowY1, x);
    HandButton(x, kHandRowY1, 16);
  }
  // PointerOffButtons runs only when the pointer is in neither the hand row nor the button column
  // at x 710..800.
  if (!PointerIn(2, 602, 523, 610) && !PointerIn(710, 800, 230, 600)) PointerOffButtons();
}

void DrawOpponentHandButtonsTwoSeat() {
  // TilesFaceUp is left at 0 when this returns.
  TilesFaceUp = 0;
  DrawHandSlotButtons(2, kHandRowY2);
  const int x = kDrawnTileX[MeldCountOf(2)];
  DrawTileSprite(gCurrentTile.Read(CurrentTileCopy::TWO_SEAT_TURN), kHandRowY2, x);
  HandButton(x, kHandRowY2, 16);
}

// ---------------------------------------------------------------------------
// 4. Rivers
// ---------------------------------------------------------------------------

void DrawRiverSlotTwoSeat(int32_t slotId, TileCode code) {
  // Slot ids 1..28 belong to seat 1 and 101..128 to seat 2, and entries above 28 are drawn at 28.
  // Slot 115, for example, is seat 2's entry 15: row 1, column 1, at x 185, y 140.
  const bool seatTwo = slotId >= 101;
  const int32_t seat = seatTwo ? 2 : 1;
  int entry = seatTwo ? slotId - 100 : slotId;
  if (entry < 1) return;
  if (entry > 28) entry = 28;
  const int row = entry <= 13 ? 0 : 1;
  const int column = row == 0 ? entry - 1 : entry - 14;
  const int x = seatTwo ? kRiverX2[column] : kRiverX1[column];
  const int y = seatTwo ? (row == 0 ? 80 : 140) : (row == 0 ? 350 : 410);
  // Codes 1..99 get the riichi overlay (tile-back source x 120) when the entry equals the seat's
  // riichi discard index. Codes 201..299 are drawn plain, and any other code draws no tile.
  if (code >= 1 && code <= 99) {
    DrawTileSprite(code, y, x);
    const int32_t own = seatTwo ? slotId - 100 : slotId;
    if (own == gTwoSeatHand.riichiDiscardIndex[seat])
      DrawPicturePart(x, y, 120, 0, TILE_W, TILE_H, TablePicture(kTileBack), 1, 0);
  } else if (code >= 201 && code <= 299) {
    DrawTileSprite(code, y, x);
  }
  // The fog is drawn on every slot call, after that slot's tile. Blending is reset afterwards so
  // later drawing is opaque.
  if (gTwoSeatHand.netGame && gTwoSeatHand.fogReceived) {
    SetBlendMode(BLEND_ALPHA, 255);
    DrawPicturePart(102, 75, 0, 0, 600, 130, TablePicture(kFog), 1, 0);
    SetBlendMode(BLEND_NONE, 0);
  }
}

// Entries 1..count are drawn; index 0 is never drawn here. The count is clamped as in the river
// scan.
void DrawRiversTwoSeat() {
  for (int32_t seat = 1; seat <= 2; ++seat) {
    const int32_t count = std::min(gTableRivers.twoSeatCount[seat], TWO_SEAT_RIVER_LEN - 1);
    for (int k = 1; k <= count; ++k)
      DrawRiverSlotTwoSeat(seat == 1 ? k : 100 + k, gTableRivers.twoSeat[seat][k]);
  }
}
