// Lesson chapter 9: the seating and the deal (the four walls, the dice,
// breaking the wall, taking the hands four tiles at a time, the dead wall),
// the starting and returned points, working out a final score, rounding,
// and the uma tables. One board page (49); every other page is a picture.
//
// Sections:
//   1. The table wall (one table of runs per page)
//   2. Dealt hands, dice and stacks in close-up
//   3. Seat pages
//   4. Caption pages and their tables
//   5. The page function
#include <algorithm>
#include <span>
#include <utility>

#include "frame/image_catalogue.h"
#include "lessons/lesson_board.h"
#include "lessons/lesson_page_kit.h"

using namespace lesson;

namespace {

// Draws the seating and dealing lesson pages. DrawLessonPageSeating sends the background page to
// PicturePage, page 49 to a board in BOARD_DEMO mode, and pages 22, 23, 24, 43 and 46 to the seat
// pages. Pages that IsPicturePage accepts go to DrawPicturePage. A picture page draws the page
// background, then the wall run by run and the dealt hands from kDealtCounts when kWallPages lists
// it, then its own stacks, dice, portraits or captions. Caption tables fill caption slots in
// order, the last slot taking any surplus.
constexpr int32_t kPicWallAcross = 156;  // KAPSETSPN.png: 25 x 36 stacks of the top and bottom sides
constexpr int32_t kPicWallDown = 155;    // KAPSETSP.png: 29 x 30 stacks of the left and right sides
constexpr int32_t kPicDice = 109;        // DICESET.png
constexpr int32_t kPicSeatPage = 204;    // AGARIITA.png
constexpr int32_t kPicScoreDigits = 200; // SCOREDPGS.png, 15 x 20 cells
constexpr int32_t kPicPointsTable = 306; // 原点表.png

// Loads the catalogue image first, so the handle returned belongs to a loaded image.
int32_t Loaded(int32_t id) {
  LoadCatalogueImage(id);
  return ImageHandleOf(id);
}

// ---------------------------------------------------------------------------
// 1. The table wall
// ---------------------------------------------------------------------------
enum Side : uint8_t { LEFT, RIGHT, TOP_0, TOP_3, BOTTOM };

// Stacks first..last of a side moved `shift` px along it; `corner` draws
// stack `first` from the cell at (0, 120) instead.
struct Run {
  // LEFT and RIGHT are drawn as columns, TOP_0 and TOP_3 as the top side's two layers at y 0 and
  // 3, and BOTTOM only by DrawWall, at y 390 and 393.
  Side side;
  // Stack numbers on the side, 1 to 17, both inclusive.
  int8_t first, last;
  // Pixels along the side: down for LEFT and RIGHT, rightward for the top and bottom.
  int8_t shift;
  bool corner = false;
};

// Every page in pages shares one run list, so pages 5 and 21, and 12 and 32, draw the same wall.
struct WallPage {
  std::initializer_list<int32_t> pages;
  std::initializer_list<Run> runs;
};

// "k(+10) k" on a vertical side: the stack 10 px down, then at its place.
#define DOUBLE_END(side, k) Run{side, k, k, 10}, Run{side, k, k, 0}
// A vertical side in two passes: all seventeen, then 1-16 17(+10) 17.
#define TWO_PASSES(side) Run{side, 1, 17, 0}, Run{side, 1, 16, 0}, DOUBLE_END(side, 17)
// As TWO_PASSES without the first full pass, so stacks 1 to 16 are drawn once.
#define ONE_PASS(side) Run{side, 1, 16, 0}, DOUBLE_END(side, 17)

// Runs are drawn in list order, so a later run of the same stack lies over an earlier one. Pages 6
// to 9 differ only in where the bottom's shifted run starts (11, 13, 15, 17), leaving the stacks
// between 8 and that start undrawn.
const WallPage kWallPages[] = {
    {{2}, {ONE_PASS(LEFT), ONE_PASS(RIGHT), {TOP_0, 1, 17, 0}, {TOP_3, 1, 17, 0}, {BOTTOM, 1, 17, 0}}},
    {{5, 21},
     {TWO_PASSES(LEFT), TWO_PASSES(RIGHT), {TOP_0, 1, 8, 0}, {TOP_0, 9, 17, 20}, {TOP_3, 1, 17, 0},
      {BOTTOM, 1, 8, 0}, {BOTTOM, 9, 17, 20}}},
    {{6}, {TWO_PASSES(LEFT), TWO_PASSES(RIGHT), {TOP_0, 1, 8, 0}, {TOP_0, 9, 17, 20}, {TOP_3, 1, 17, 0},
           {BOTTOM, 1, 8, 0}, {BOTTOM, 11, 17, 20}}},
    {{7}, {TWO_PASSES(LEFT), TWO_PASSES(RIGHT), {TOP_0, 1, 8, 0}, {TOP_0, 9, 17, 20}, {TOP_3, 1, 17, 0},
           {BOTTOM, 1, 8, 0}, {BOTTOM, 13, 17, 20}}},
    {{8}, {TWO_PASSES(LEFT), TWO_PASSES(RIGHT), {TOP_0, 1, 8, 0}, {TOP_0, 9, 17, 20}, {TOP_3, 1, 17, 0},
           {BOTTOM, 1, 8, 0}, {BOTTOM, 15, 17, 20}}},
    {{9}, {TWO_PASSES(LEFT), TWO_PASSES(RIGHT), {TOP_0, 1, 8, 0}, {TOP_0, 9, 17, 20}, {TOP_3, 1, 17, 0},
           {BOTTOM, 1, 8, 0}, {BOTTOM, 17, 17, 20}}},
    {{10}, {TWO_PASSES(LEFT), {RIGHT, 1, 15, 0}, {RIGHT, 1, 14, 0}, DOUBLE_END(RIGHT, 15), {TOP_0, 1, 8, 0},
            {TOP_0, 9, 17, 20}, {TOP_3, 1, 17, 0}, {BOTTOM, 1, 8, 0}}},
    {{11}, {TWO_PASSES(LEFT), {RIGHT, 1, 1, 0}, DOUBLE_END(RIGHT, 2), {TOP_0, 1, 17, 0}, {TOP_3, 1, 17, 0},
            {BOTTOM, 1, 8, 0}}},
    {{12, 32}, {TWO_PASSES(LEFT), DOUBLE_END(RIGHT, 1), {RIGHT, 2, 2, 20}, {TOP_0, 1, 16, 0}, {TOP_0, 17, 17, 10},
                {TOP_3, 1, 16, 0}, {BOTTOM, 1, 8, 0}}},
    {{13}, {TWO_PASSES(LEFT), DOUBLE_END(RIGHT, 1), {TOP_0, 1, 16, 0}, {TOP_0, 17, 17, 10}, {TOP_3, 1, 16, 0},
            {BOTTOM, 1, 8, 0}}},
    {{14}, {TWO_PASSES(LEFT), {RIGHT, 1, 1, 10}, {TOP_0, 1, 16, 0}, {TOP_0, 17, 17, 10}, {TOP_3, 1, 16, 0},
            {BOTTOM, 1, 8, 0}}},
    {{15}, {TWO_PASSES(LEFT), {TOP_0, 1, 16, 0}, {TOP_0, 17, 17, 10}, {TOP_3, 1, 16, 0}, {BOTTOM, 1, 8, 0}}},
    {{27}, {ONE_PASS(LEFT), {RIGHT, 1, 1, -10}, {RIGHT, 2, 16, 0}, DOUBLE_END(RIGHT, 17), {TOP_0, 1, 17, 0},
            {TOP_3, 1, 17, 0}, {BOTTOM, 1, 6, 0}, {BOTTOM, 7, 17, 10}}},
    {{28}, {ONE_PASS(LEFT), {RIGHT, 1, 1, 0, true}, {RIGHT, 2, 11, 0}, DOUBLE_END(RIGHT, 12), {RIGHT, 13, 16, 20},
            {RIGHT, 17, 17, 30}, {RIGHT, 17, 17, 20}, {TOP_0, 1, 17, 0}, {TOP_3, 1, 12, 0}, {TOP_3, 13, 13, 10},
            {TOP_3, 14, 17, 0}, {BOTTOM, 1, 2, 0}, {BOTTOM, 3, 17, 10}}},
    {{31}, {{LEFT, 1, 7, 0}, {LEFT, 8, 16, 10}, {LEFT, 17, 17, 20}, {LEFT, 17, 17, 10}, ONE_PASS(RIGHT),
            {TOP_0, 1, 17, 0}, {TOP_3, 1, 17, 0}, {BOTTOM, 1, 17, 0}}},
};

#undef DOUBLE_END
#undef TWO_PASSES
#undef ONE_PASS

// Vertical stacks sit 23 px apart from y 20, so stack 17 lands at 388, or 398 with DOUBLE_END's
// shift. Top stacks sit 25 px apart from x 55, so stack 9 shifted 20 lands at 275.
void DrawRun(const Run& r, int32_t across, int32_t down) {
  for (int k = r.first; k <= r.last; ++k) {
    switch (r.side) {
      case LEFT:
      case RIGHT: {
        const int x = r.side == LEFT ? 5 : 505;
        const int y = 23 * k - 3 + r.shift;
        // The corner cell is used only for the run's first stack; every other stack takes the cell
        // at (88, 210).
        if (r.corner && k == r.first) DrawPicturePart(x, y, 0, 120, 29, 30, down, 1, 0);
        else DrawPicturePart(x, y, 88, 210, 29, 30, down, 1, 0);
        break;
      }
      case TOP_0:
      case TOP_3:
        DrawPicturePart(30 + 25 * k + r.shift, r.side == TOP_0 ? 0 : 3, 180, 109, 25, 36, across, 1, 0);
        break;
      case BOTTOM: break;  // both rows at once, below
    }
  }
}

// Returns the first entry listing the page, or null, in which case the page gets no wall and no
// dealt hands.
const WallPage* FindWall(LessonPageId page) {
  for (const WallPage& w : kWallPages)
    for (int32_t p : w.pages)
      if (p == page) return &w;
  return nullptr;
}

// Every other side's runs are drawn before any bottom row, and the row at 393 after the one at
// 390, so it lies over it.
void DrawWall(const WallPage& w) {
  const int32_t across = Loaded(kPicWallAcross);
  const int32_t down = Loaded(kPicWallDown);
  for (const Run& r : w.runs) DrawRun(r, across, down);
  // The bottom side's two rows, each with all its runs.
  for (int y : {390, 393})
    for (const Run& r : w.runs)
      if (r.side == BOTTOM)
        for (int k = r.first; k <= r.last; ++k) DrawPicturePart(30 + 25 * k + r.shift, y, 180, 109, 25, 36, across, 1, 0);
}

// ---------------------------------------------------------------------------
// 2. Dealt hands, dice and stacks in close-up
// ---------------------------------------------------------------------------

// The four hands in dealing order, rows from the bottom seat up.
constexpr int kHandRowY[4] = {345, 245, 145, 45};
// Row r holds one seat's tiles in dealing order. Only row 0 uses its fourteenth place; rows 1 to 3
// end in 0, which no count reaches because their counts stop at 13.
constexpr TileCode kDealt[4][14] = {
    {1, 21, 21, 33, 21, 22, 23, 43, 11, 12, 13, 41, 16, 17},
    {1, 2, 3, 33, 27, 28, 29, 11, 12, 13, 14, 15, 15, 0},
    {18, 21, 31, 33, 17, 18, 19, 1, 2, 3, 5, 6, 7, 0},
    {25, 26, 37, 35, 11, 11, 3, 3, 2, 2, 6, 6, 35, 0},
};

struct DealtCounts {
  int32_t page;
  int8_t counts[4];
};
// How many tiles of each row a page shows: page 10 shows eight of row 0 and four of each other
// row. Pages 12 and 32 share counts as they share a wall.
constexpr DealtCounts kDealtCounts[] = {
    {6, {4, 0, 0, 0}},     {7, {4, 4, 0, 0}},     {8, {4, 4, 4, 0}},     {9, {4, 4, 4, 4}},
    {10, {8, 4, 4, 4}},    {11, {12, 12, 12, 12}}, {12, {14, 12, 12, 12}}, {32, {14, 12, 12, 12}},
    {13, {14, 13, 12, 12}}, {14, {14, 13, 13, 12}}, {15, {14, 13, 13, 13}},
};

// Tile k of a row goes at x 28 + 34k (62 for the first, 504 for the fourteenth) on its row's y; a
// page missing from kDealtCounts draws no tiles.
void DrawDealtHands(LessonPageId page) {
  for (const DealtCounts& d : kDealtCounts) {
    if (d.page != page) continue;
    for (int row = 0; row < 4; ++row)
      for (int k = 1; k <= d.counts[row]; ++k) Small(kDealt[row][k - 1], 28 + 34 * k, kHandRowY[row]);
  }
}

// cellA and cellB are the x offsets of each die's 50 x 50 cell in the dice picture; the dice stand
// at x 140 and 240, y 210.
void Dice(int cellA, int cellB) {
  PictureCell(kPicDice, 140, 210, cellA, 0, 50, 50);
  PictureCell(kPicDice, 240, 210, cellB, 0, 50, 50);
}

// Uppers draws backs on y 210 and Lowers on y 217, 7 px lower, at each x given.
void Uppers(std::initializer_list<int> xs) { Backs(210, xs); }
void Lowers(std::initializer_list<int> xs) { Backs(217, xs); }
// Draws the whole y 210 row before the y 217 row, 40 px apart, so each lower back lies over the
// upper one; Stacks(200, 480) gives eight stacks.
void Stacks(int from, int to) {
  for (int x = from; x <= to; x += 40) DrawLessonTileBack(x, 210);
  for (int x = from; x <= to; x += 40) DrawLessonTileBack(x, 217);
}

// The wall broken open with the 23 turned face up in the lower row.
void BrokenStacks(bool ninth) {
  // With ninth, a stack at x 160 is drawn first in each row, ahead of the stacks from 200 on.
  if (ninth) Uppers({160});
  for (int x = 200; x <= 480; x += 40) DrawLessonTileBack(x, 210);
  if (ninth) Lowers({160});
  Lowers({200, 240});
  Row(280, 217, {23});
  for (int x = 320; x <= 480; x += 40) DrawLessonTileBack(x, 217);
}

// ---------------------------------------------------------------------------
// 3. Seat pages
// ---------------------------------------------------------------------------

void TableCentre() { PictureCell(LESSON_PIC_BOARD, 200, 200, 0, 0, 100, 100); }
void WindCell(int cellX, int x, int y) { PictureCell(LESSON_PIC_WINDS, x, y, cellX, 0, 25, 25); }
void Digit(int n, int x, int y) { PictureCell(kPicScoreDigits, x, y, 15 * n, 0, 15, 20); }

// Seat 1 at the top (200, 100), 2 on the left, 3 on the right and 4 at the bottom (200, 300).
void SeatsAroundTheTable(int a, int b, int c, int d) {
  SetLessonPortrait(a, 1, 200, 100);
  SetLessonPortrait(b, 2, 100, 200);
  SetLessonPortrait(c, 3, 300, 200);
  SetLessonPortrait(d, 4, 200, 300);
}

// The four winds are the 25 px cells at x 0, 25, 50 and 75 of the winds picture; shift moves all
// four left, and pages 23 and 24 use 10.
void SeatWindsPage(int shift) {
  TableCentre();
  SeatsAroundTheTable(28, 1, 3, 2);
  WindCell(50, 250 - shift, 50);
  WindCell(75, 50 - shift, 250);
  WindCell(25, 425 - shift, 250);
  WindCell(0, 250 - shift, 400);
}

// Numbers 3, 4, 2 and 1 at the top, left, right and bottom winds; page 24 adds 7, 8, 6 and 5
// beside or below them.
void DiceNumbers() {
  Digit(3, 280, 50);
  Digit(4, 80, 250);
  Digit(2, 455, 250);
  Digit(1, 280, 400);
}

// ---------------------------------------------------------------------------
// 4. Caption pages and their tables
// ---------------------------------------------------------------------------

struct Cell {
  int x, y;
  const char* text;
};

void Cells(std::span<const Cell> cells) {
  // Slot counting starts at 0 for each table and follows array order.
  int slot = 0;
  // A table has more cells than there are caption slots: the last slot takes the rest.
  for (const Cell& c : cells) Caption(std::min(slot++, LESSON_CAPTION_SLOTS - 1), c.text, c.x, c.y);
}

// Two games' results per player and their sums: +10 and +6 give +16, 0 and -10 give -10, 0 and -20
// give -20, -10 and +24 give +14.
constexpr Cell kTwoGames[] = {
    {150, 90, "ナナミ"}, {250, 90, "蛍子"}, {350, 90, "舞花"}, {450, 90, "千里"},
    {50, 120, "一回戦"}, {150, 120, "+10"}, {250, 120, "0"},   {350, 120, "0"},   {450, 120, "-10"},
    {50, 150, "二回戦"}, {150, 150, "+6"},  {250, 150, "-10"}, {350, 150, "-20"}, {450, 150, "+24"},
    {50, 180, "合計"},   {150, 180, "+16"}, {250, 180, "-10"}, {350, 180, "-20"}, {450, 180, "+14"},
};

constexpr Cell kUma[] = {
    {250, 60, "『順位ウマ』"}, {150, 120, "通称"}, {350, 120, "3位→2位"}, {450, 120, "4位→1位"},
    {50, 150, "5-10"},  {150, 150, "ゴットー"},   {350, 150, "5000点"}, {450, 150, "1万点"},
    {50, 180, "10-20"}, {150, 180, "ワンツー"},   {350, 180, "1万点"},  {450, 180, "2万点"},
    {50, 210, "10-30"}, {150, 210, "ワンスリー"}, {350, 210, "1万点"},  {450, 210, "3万点"},
    {50, 240, "20-30"}, {150, 240, "ツースリー"}, {350, 240, "2万点"},  {450, 240, "3万点"},
};

// The final scores: seats and points, and the worked-out scores from the
// page each is reached on.
void FinalScoreTable(int32_t scoresShown) {
  // East's +33 follows pages 53 to 59: 42800 + 20000 = 62800, less 30000 is 32800, rounded to
  // 33000, divided by 1000 is 33.
  static constexpr Cell kRows[4][3] = {
      {{50, 90, "東家"}, {150, 90, "42800点"}, {250, 90, "+33"}},
      {{50, 120, "南家"}, {150, 120, "32000点"}, {250, 120, "+2"}},
      {{50, 150, "西家"}, {150, 150, "9500点"}, {250, 150, "-21"}},
      {{50, 180, "北家"}, {150, 180, "15700点"}, {250, 180, "-14"}},
  };
  // Slots run on across rows, so hidden score cells take no slot: with scoresShown 2 the captions
  // fill slots 0 to 9.
  int slot = 0;
  for (int r = 0; r < 4; ++r) {
    Caption(slot++, kRows[r][0].text, kRows[r][0].x, kRows[r][0].y);
    Caption(slot++, kRows[r][1].text, kRows[r][1].x, kRows[r][1].y);
    // scoresShown 0 to 4 match pages 52, 60, 63, 67 and 68, one more score per page.
    if (r < scoresShown) Caption(slot++, kRows[r][2].text, kRows[r][2].x, kRows[r][2].y);
  }
}

// Returns false for pages without captions; DrawPicturePage ignores the result, so such a page
// keeps only its background and any wall.
bool DrawCaptionPage(LessonPageId page) {
  switch (page) {
    case 40: Cells(kTwoGames); return true;
    case 41:
    case 42:
      Caption(0, "『原点』", 50, 90);
      Caption(1, "『配給原点』", 50, 120);
      if (page == 42) Caption(2, "『2万5000点持ちの3万返し』", 50, 150);
      return true;
    case 47:
      Captions(50, 90, 30, {"『原点』", "25000", "『配給原点』", "30000"});
      return true;
    case 50: Caption(0, "スコアの計算", 50, 90); return true;
    case 51:
      Caption(0, "スコアの計算", 50, 40);
      Caption(1, "終了後得点（オカを含む）の100の位を端数処理", 50, 120);
      Caption(2, "↓", 90, 150);
      Caption(3, "上記の点数から、原点を引く", 50, 180);
      Caption(4, "↓", 90, 210);
      Caption(5, "その数字を1000で割る", 50, 240);
      Caption(6, "↓", 90, 270);
      Caption(7, "出てきた数字がスコアになる", 50, 300);
      return true;
    case 52: FinalScoreTable(0); return true;
    case 53:
      Caption(0, "東家", 50, 90);
      Caption(1, "42800点+20000点", 150, 90);
      return true;
    case 54: Caption(0, "62800点－30000点", 50, 90); return true;
    case 55: Caption(0, "32800点", 50, 90); return true;
    case 56: Captions(50, 90, 30, {"『端数処理』", "『切り上げ』", "『切り捨て』", "『四捨五入』", "『五捨六入』"}); return true;
    case 57: Caption(0, "32800点→33000点", 50, 90); return true;
    case 58: Caption(0, "33000点÷1000", 50, 90); return true;
    case 59: Caption(0, "33000点÷1000＝33", 50, 90); return true;
    case 60: FinalScoreTable(1); return true;
    case 61: Caption(0, "32000点-30000点", 50, 90); return true;
    case 62: Caption(0, "2000点÷1000＝２", 50, 90); return true;
    case 63: FinalScoreTable(2); return true;
    case 64:
      Caption(0, "西家", 50, 90);
      Caption(1, "9500点-30000点", 150, 90);
      return true;
    case 65: Caption(0, "-20500点→-21000点", 50, 90); return true;
    case 66: Caption(0, "-21000点÷1000＝-21", 50, 90); return true;
    case 67: FinalScoreTable(3); return true;
    case 68: FinalScoreTable(4); return true;
    case 70: Caption(0, "『ウマ』", 50, 90); return true;
    case 71:
      Caption(0, "『ウマ』", 50, 90);
      Caption(1, "『半荘終了後、順位に基づいてやり取りされる点数の総称』", 50, 120);
      return true;
    case 72: Captions(50, 90, 30, {"『ウマ』", "『順位ウマ』", "『差しウマ』"}); return true;
    case 73:
      Captions(50, 90, 30, {"『ウマ』", "『順位が決定した際、4位は1位に、3位は2位に", "決められた点数払う取り決め』"});
      return true;
    case 74: Cells(kUma); return true;
    case 75:
      Caption(0, "『差しウマ』", 50, 90);
      Caption(1, "『特定の相手とのみウマを採用する取り決め』", 50, 120);
      return true;
    default: return false;
  }
}

// Pages drawn on the page background: every number of the set but the seat
// pages on the result board's background and the board page.
bool IsPicturePage(LessonPageId p) {
  // Pages 22 to 24, 43 and 46 are seat pages and 49 is the board; 36, 39, 44, 45 and 69 pass no
  // test here and nothing draws them.
  return (p >= 1 && p <= 35 && p != 22 && p != 23 && p != 24) || p == 37 || p == 38 || (p >= 40 && p <= 42) ||
         p == 47 || p == 48 || (p >= 50 && p <= 68) || (p >= 70 && p <= 75);
}

// The wall and dealt hands come before the page's own items, so dice, stacks and captions lie over
// them; only pages that reach default get captions from DrawCaptionPage.
void DrawPicturePage(LessonPageId page) {
  PicturePage();
  if (const WallPage* wall = FindWall(page)) {
    DrawWall(*wall);
    DrawDealtHands(page);
  }
  switch (page) {
    case 1:
      SetLessonPortrait(1, 1, 300, 200);
      SetLessonPortrait(2, 2, 500, 100);
      SetLessonPortrait(28, 3, 300, 0);
      SetLessonPortrait(3, 4, 0, 100);
      break;
    // Page 21 also has a wall, so its dice are drawn over it.
    case 3: case 21: case 29: Dice(0, 0); break;
    case 4: Dice(100, 200); break;
    case 16: Stacks(200, 480); break;
    case 17:
      Caption(0, "↓", 290, 140);
      Stacks(200, 480);
      break;
    case 18: BrokenStacks(false); break;
    case 19: BrokenStacks(true); break;
    case 20:
      Uppers({140, 190, 240});
      for (int x = 280; x <= 480; x += 40) DrawLessonTileBack(x, 210);
      Lowers({140, 190, 240});
      Row(280, 217, {23});
      for (int x = 320; x <= 480; x += 40) DrawLessonTileBack(x, 217);
      break;
    case 25: Stacks(40, 680); break;
    case 26:
      // Seventeen stacks 40 px apart, except one 50 px step between 240 and 290.
      for (int x : {40, 80, 120, 160, 200, 240, 290, 330, 370, 410, 450, 490, 530, 570, 610, 650, 690})
        DrawLessonTileBack(x, 210);
      for (int x : {40, 80, 120, 160, 200, 240, 290, 330, 370, 410, 450, 490, 530, 570, 610, 650, 690})
        DrawLessonTileBack(x, 217);
      break;
    case 30:
      // Each y draws fourteen stacks from 40 to 560 and three from 610 to 690, split by a 50 px
      // step; the upper row is finished before the lower.
      for (int y : {210, 217}) {
        for (int x = 40; x <= 560; x += 40) DrawLessonTileBack(x, y);
        for (int x = 610; x <= 690; x += 40) DrawLessonTileBack(x, y);
      }
      break;
    case 33: Stacks(40, 120); break;
    case 34:
      Uppers({80, 40});
      Lowers({80});
      Uppers({120});
      break;
    case 35: Lowers({120}); break;
    case 37:
    case 38:
      // Page 38 adds six captions; both pages draw the same three stacks at x 40, 80 and 130.
      if (page == 38) {
        Caption(0, "『東家の配牌』", 50, 90);
        Caption(1, "『西家の配牌』", 90, 120);
        Caption(2, "『東家の第一ツモ』", 130, 150);
        Caption(3, "『南家の配牌』", 50, 290);
        Caption(4, "『北家の配牌』", 90, 320);
        Caption(5, "『南家の第一ツモ』", 130, 350);
      }
      Uppers({40, 80, 130});
      Lowers({40, 80, 130});
      break;
    case 48: Picture(kPicPointsTable, 0, 0); break;
    default: DrawCaptionPage(page); break;
  }
}

// Draws the seat-page background, then the page's seats: page 43 shows four portraits only, and
// page 46 adds 25000 at each seat.
void DrawSeatPage(LessonPageId page) {
  Picture(kPicSeatPage, 0, 0);
  switch (page) {
    case 22: SeatWindsPage(0); break;
    case 23:
    case 24:
      SeatWindsPage(10);
      DiceNumbers();
      if (page == 24) {
        Digit(7, 310, 50);
        Digit(8, 80, 280);
        Digit(6, 455, 280);
        Digit(5, 310, 400);
      }
      break;
    case 43: SeatsAroundTheTable(6, 8, 10, 9); break;
    case 46: {
      TableCentre();
      SeatsAroundTheTable(3, 1, 28, 2);
      int slot = 0;
      // The four places follow SeatsAroundTheTable's order: top, left, right, bottom.
      for (auto [x, y] : {std::pair{220, 70}, std::pair{120, 300}, std::pair{320, 300}, std::pair{220, 400}})
        Caption(slot++, "25000", x, y);
      break;
    }
    default: break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 5. The page function
// ---------------------------------------------------------------------------

void DrawLessonPageSeating(LessonPageId page) {
  // Cleared first, so only page 49 ends with a board.
  LessonBoardMode = BOARD_NONE;
  if (page == LESSON_PAGE_BACKGROUND) {
    PicturePage();
    return;
  }
  if (page == 49) {
    // Page 49 writes its board directly: preset 0's portraits, seat 1's thirteen tiles and one
    // indicator.
    SetLessonPortraits(0);
    WriteHand(1, {1, 1, 2, 2, 3, 3, 5, 6, 7, 21, 37, 37, 37});
    WriteIndicator(0, 4);
    LessonBoard.seatToMove = 0;
    LessonBoardMode = BOARD_DEMO;
    return;
  }
  // Seat pages are taken before IsPicturePage, which leaves them out anyway.
  if (page == 22 || page == 23 || page == 24 || page == 43 || page == 46) {
    DrawSeatPage(page);
    return;
  }
  // A page IsPicturePage rejects draws nothing beyond the cleared board mode.
  if (IsPicturePage(page)) DrawPicturePage(page);
}
