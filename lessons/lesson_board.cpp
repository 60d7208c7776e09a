// Page dispatch, the demonstration board, the seat portraits and the worked
// example's result panel.
#include "lessons/lesson_board.h"

#include <algorithm>

#include "frame/image_catalogue.h"
#include "match/four_seat_play.h"
#include "match/read_ahead.h"
#include "match/round_result.h"
#include "match/two_seat_play.h"
#include "match/win_result.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "rules/yaku.h"
#include "story/script_state.h"

int32_t LessonBoardMode = BOARD_NONE;
LessonBoardRecord LessonBoard;
std::array<const char*, LESSON_CAPTION_SLOTS> LessonCaptions{};
void (*LessonOverlay)() = nullptr;

namespace {

constexpr int kRowStep = 100;
// The board ends where the speaker's name is written, which the scene draws
// before the page.
constexpr int kBoardBottom = 395;
constexpr int kRiverDrop = 50;
constexpr int kBoardSeatOrder[4] = {2, 3, 4, 1};  // top row first

// Seat rows: seat 2 at the top, then 3, 4, and the player's seat 1 last.
int RowY(int32_t seat) { return seat == 1 ? 303 : 3 + kRowStep * (seat - 2); }

int32_t Handle(int32_t id) { return ImageHandleOf(id); }

// A seat's face once a page has set one: lesson 7 has no pages of its own
// and, first in a run, raises the board before any lesson set a face.
bool IsFace(int32_t handle) { return handle != 0 && handle != kNoFace; }

// The bottom edge's face switch is the small tiles' one.
void SetSmallTilesFaceUp(uint8_t on) { gFourSeat.faceUp[1] = on; }

TileCode Plain(TileCode t) { return t >= 200 ? t - 200 : t; }

int32_t ExampleHonourTriplets() {
  int32_t triplets = 0;
  for (TileCode honour = 31; honour <= 43; honour += 2) {
    int n = 0;
    for (int k = 0; k <= 12; ++k) n += Plain(LessonBoard.exampleHand[k]) == honour;
    triplets += n >= 3;
  }
  return triplets;
}

int32_t ExampleDora() {
  int32_t count = 0;
  auto add = [&count](TileCode tile) {
    for (int j = 0; j < 4; ++j)
      if (LessonBoard.doraShown[j] == 1 && tile >= 1 && tile == DoraFromIndicator(Plain(LessonBoard.doraIndicator[j])))
        ++count;
  };
  for (int k = 0; k <= 12; ++k) add(Plain(LessonBoard.exampleHand[k]));
  add(Plain(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD)));
  return count;
}

bool HandShown(int32_t seat) {
  const auto& s = LessonBoard.handState;
  return s[seat] <= 2 && s[seat + 1] <= 2;
}

}  // namespace

// ---------------------------------------------------------------------------
// 1. Dispatch
// ---------------------------------------------------------------------------

namespace {

void RunPageFunction(LessonPageId page) {
  switch (LessonChapterId) {
    case 2: DrawLessonPageTerminals(page); break;
    case 3: DrawLessonPageYaku(page); break;
    case 4: DrawLessonPageTableRules(page); break;
    case 5: DrawLessonPageFuriten(page); break;
    case 6: DrawLessonPageSuji(page); break;
    case 8: DrawLessonPageScoreDisplay(page); break;
    case 9: DrawLessonPageSeating(page); break;
    default: break;  // chapter 7 keeps whatever board the last lesson left
  }
}

// A board page draws its extras (captions, marks) before the board, and the
// board's felt lets them show through: so the scene under the page (its
// background and standing figure, with the figure's name) would show through
// as well. The page is first run without touching a pixel to learn whether
// it is a board page; if so the rows' part of the lesson background covers
// the scene before the page draws.
void CoverSceneUnderBoard(LessonPageId page) {
  if (!IsDrawingEnabled()) return;
  SetDrawingEnabled(0);
  RunPageFunction(page);
  SetDrawingEnabled(1);
  LessonOverlay = nullptr;
  if (LessonBoardMode == BOARD_DEMO)
    DrawPicturePart(0, 0, 0, 0, KIT_SCREEN_WIDTH, kBoardBottom, Handle(LESSON_PIC_MAT), 0, 0);
}

}  // namespace

void DrawLessonPage(LessonPageId page) {
  LessonOverlay = nullptr;
  CoverSceneUnderBoard(page);
  RunPageFunction(page);
  if (LessonBoardMode == BOARD_DEMO) DrawLessonBoard();
  else if (LessonBoardMode == BOARD_RESULT) ShowLessonResultPanel();
  if (LessonOverlay != nullptr) LessonOverlay();
}

// ---------------------------------------------------------------------------
// 2. Helpers of the page functions
// ---------------------------------------------------------------------------

void DrawLessonPicture(int32_t imageId) { DrawPicture(0, 0, Handle(imageId), 1); }

void DrawLessonTileBack(int32_t x, int32_t y) {
  DrawPicturePart(x, y, 80, 0, 40, 57, Handle(LESSON_PIC_LARGE_SHEET), 1, 0);
}

// ---------------------------------------------------------------------------
// 3. Portraits
// ---------------------------------------------------------------------------

void SetLessonPortrait(int32_t character, int32_t seat, int32_t x, int32_t y) {
  const int32_t face = GetCharacterFaceSmall(character, 4);
  if (IsSeat(seat)) {
    LessonBoard.seatCharacter[seat] = character;
    LessonBoard.seatFace[seat] = face;
  }
  if (IsFace(face)) DrawPicturePart(x, y, 0, 0, 100, 100, face, 0, 0);
}

void SetLessonPortraits(int32_t preset) {
  // Seats 1, 2, 3, 4 of each preset.
  static constexpr int32_t kPresets[7][4] = {
      {3, 11, 12, 14}, {17, 1, 13, 18}, {3, 22, 20, 21}, {3, 23, 24, 25},
      {3, 14, 4, 5},   {3, 14, 4, 5},   {3, 14, 4, 5},
  };
  if (preset < 0 || preset > 6) return;
  for (int32_t seat = 1; seat <= 4; ++seat)
    SetLessonPortrait(kPresets[preset][seat - 1], seat, 0, RowY(seat));
}

// ---------------------------------------------------------------------------
// 4. The demonstration board
// ---------------------------------------------------------------------------

void DrawLessonSeatHand(int32_t seat, int32_t y) {
  if (!IsSeat(seat) || !HandShown(seat)) return;
  // Each called set takes the last three shown positions; position 1 stays.
  const int32_t n = std::clamp(LessonBoard.calledSetCount[seat], 0, 4);
  const int last = std::max(13 - 3 * n, 1);
  for (int k = 1; k <= last; ++k)
    DrawSmallTile(LessonBoard.concealedTiles[seat][k], y, 112 + 34 * (k - 1));
}

void DrawLessonSeatMelds(int32_t y, int32_t seat) {
  static constexpr int kX[LESSON_CALLED_TILES] = {600, 566, 532, 490, 456, 422,
                                                   380, 346, 312, 260, 226, 192};
  if (!IsSeat(seat)) return;
  const auto& tiles = LessonBoard.calledTiles[seat];
  for (int j = 0; j < LESSON_CALLED_TILES; ++j)
    if (tiles[j] >= 1) DrawSmallTile(tiles[j], y, kX[j]);
  if (LessonBoard.kanFlags[seat][0] >= 1) DrawSmallTile(tiles[0], y, 634);
  if (LessonBoard.kanFlags[seat][1] >= 1) DrawSmallTile(tiles[3], y, 388);
}

void DrawLessonRiver(int32_t y, int32_t seat) {
  if (!IsSeat(seat)) return;
  const auto& river = LessonBoard.discards[seat];
  for (int k = 1; k <= LESSON_RIVER_TILES; ++k) {
    if (river[k] < 1 || k > LessonBoard.discardCount[seat]) continue;
    const int x = 106 + 34 * (k - 1);
    DrawSmallTile(river[k], y, x);
    if (k == LessonBoard.highlightedDiscard[seat])
      DrawPicturePart(x, y, 136, 0, 34, 48, Handle(LESSON_PIC_SMALL_SHEET), 1, 0);
  }
}

void DrawLessonBoard() {
  const LessonBoardRecord& b = LessonBoard;
  DrawPicture(0, 0, Handle(LESSON_PIC_BOARD), 1);
  DrawPicture(650, 0, Handle(LESSON_PIC_SIDE_PANEL), 1);
  for (int32_t seat : kBoardSeatOrder) DrawPicture(0, RowY(seat), Handle(LESSON_PIC_ROW_PANEL), 1);

  // The other seats' hands show their backs; only the player's row is open.
  SetSmallTilesFaceUp(0);
  for (int32_t seat = 2; seat <= 4; ++seat)
    if (b.handState[seat] <= 2) DrawLessonSeatHand(seat, RowY(seat));
  SetSmallTilesFaceUp(1);
  if (b.handState[1] <= 2) DrawLessonSeatHand(1, RowY(1));
  SetSmallTilesFaceUp(0);

  for (int32_t seat : kBoardSeatOrder)
    if (b.riichiShown[seat] == 1) DrawPicture(10, RowY(seat) + 85, Handle(LESSON_PIC_RIICHI), 1);

  SetSmallTilesFaceUp(1);
  for (int32_t seat : kBoardSeatOrder) DrawLessonSeatMelds(RowY(seat), seat);
  for (int32_t seat : kBoardSeatOrder) DrawLessonRiver(RowY(seat) + kRiverDrop, seat);

  DrawStickCounters(650, 109);
  DrawRoundIndicator(5, 650);
  for (int j = 0; j < 4; ++j)
    if (b.doraShown[j] == 1) DrawSmallTile(b.doraIndicator[j], 43, 661 + 34 * j);

  // Again, over whatever the side panel put where they overlap.
  for (int32_t seat : kBoardSeatOrder) DrawLessonSeatMelds(RowY(seat), seat);

  for (int32_t seat : kBoardSeatOrder)
    if (IsFace(b.seatFace[seat])) DrawPicturePart(0, RowY(seat), 0, 0, 60, 60, b.seatFace[seat], 0, 0);

  static constexpr int kWindCellX[LESSON_SEATS] = {0, 50, 75, 0, 25};
  for (int32_t seat : kBoardSeatOrder)
    DrawPicturePart(73, RowY(seat), kWindCellX[seat], 0, 25, 25, Handle(LESSON_PIC_WINDS), 1, 0);

  if (IsSeat(b.seatToMove)) DrawSmallTile(b.drawnTile, RowY(b.seatToMove), 562);
}

// ---------------------------------------------------------------------------
// 5. The worked example's result panel
// ---------------------------------------------------------------------------

void ShowLessonResultPanel() {
  static constexpr int32_t kPanelPictures[] = {154, 203, 204, 205, 206, 207, 208,
                                               209, 210, 211, 212, 213, 237};
  for (int32_t id : kPanelPictures) LoadCatalogueImage(id);

  const LessonBoardRecord& b = LessonBoard;
  BroadcastSeatMode(SEAT_MODE_FOUR);
  RoundResult& r = gRoundResult;
  for (int32_t seat = 1; seat <= 4; ++seat) {
    gScores.Own(ScoresCopy::ROUND_RESULT)[seat] = b.exampleScores[seat];
    BroadcastSeatCharacter(b.seatCharacter[seat], seat);
  }
  r.discarderSeat = b.exampleDiscarder;
  r.pointsWon = b.examplePoints;
  r.totalPayment = b.examplePoints;

  auto plain = [](TileCode t) { return t >= 200 ? t - 200 : t; };
  for (int k = 0; k < LESSON_EXAMPLE_TILES; ++k) r.winningHand[k] = plain(b.exampleHand[k]);
  for (int k = 0; k < WINNING_HAND_SLOTS; ++k) gYakuInputs.winningHand[k] = plain(b.exampleHand[k]);

  YakuListValue list{};
  for (int k = 0; k < YAKU_LIST_LEN; ++k) list[k] = b.exampleYaku[k];
  gYakuList.Broadcast(list);
  DoraSlots indicators{};
  for (int k = 0; k < DORA_SLOTS; ++k) indicators[k] = b.doraIndicator[k];
  gDoraIndicators.Own(DoraIndicatorCopy::ROUND_RESULT) = indicators;
  // The example's indicators show as the side panel shows them, not as the
  // last hand played happened to reveal them.
  for (int j = 0; j < 4; ++j)
    gIndicatorRevealed.Own(IndicatorRevealedCopy::ROUND_RESULT)[j] = b.doraShown[j];

  // The example's own counts rather than the last hand played's: its honour
  // triplets, and its tiles and winning tile that a shown indicator makes
  // dora. It has no fu to show.
  r.yakuhaiCount = ExampleHonourTriplets();
  r.doraCount = ExampleDora();
  r.fu = 0;
  r.fuLeftOut = 1;

  // The yaku rows are laid out from the list the panel now holds.
  gResultPanelRows = ResultPanelRows{};
  for (int32_t p = 0; p < YAKU_LIST_LEN; ++p)
    if (list[p] >= 1 && list[p] <= 47) SetUpYakuRow(p);
  SetUpYakuhaiRow();
  SetUpDoraRow();
  LayoutHanCells(9);

  DrawResultPanel();
}

// The boards' pictures: the page, the mat, the board and its panels, the
// tile sheets.
void ReadLessonBoardAhead() {
  static constexpr int32_t kLessonBoard[] = {LESSON_PIC_PAGE,       LESSON_PIC_MAT,       LESSON_PIC_BOARD,
                                             LESSON_PIC_SIDE_PANEL, LESSON_PIC_ROW_PANEL, LESSON_PIC_RIICHI,
                                             LESSON_PIC_WINDS,      LESSON_PIC_SMALL_SHEET, LESSON_PIC_LARGE_SHEET};
  if (IsDrawingEnabled() == 0) return;
  ReadPicturesAhead(kLessonBoard);
}
