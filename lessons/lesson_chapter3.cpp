// Lesson chapter 3: the yaku and their han, dora and the dead wall, the kinds
// of kan, the exhaustive draw and its payments, honba, riichi, haitei and
// houtei, and the whole scoring path from fu to the limit hands.
//
// Sections:
//   1. Board and result pages (item tables)
//   2. Shared blocks of the picture pages
//   3. Picture pages
//   4. The page function
#include <span>

#include "lessons/lesson_board.h"
#include "lessons/lesson_page_kit.h"
#include "match/two_seat_play.h"

using namespace lesson;

namespace {

// Draws chapter 3's pages in three ways. A page listed in kBoardPages is written to the board
// record by RunBoardPage and drawn by the renderer its mode names, and BoardPageExtras adds what
// the table cannot hold. A page accepted by IsPicturePage gets PicturePage plus its own rows,
// pictures and captions from DrawPicturePage, and any other number draws nothing. Several picture
// pages also write indicators, riichi signs or a called set into the record, and since the record
// is never cleared, those values stay there for later pages.
constexpr TileCode _ = GAP;

constexpr int32_t kPicSticks = 125;  // TENBO.png, 200 x 30 cells
// Picture ids used only by this chapter; page 63 draws kPicTenpai and kPicNoten beside its four
// hands.
constexpr int32_t kPicTenpai = 245;
constexpr int32_t kPicNoten = 244;
constexpr int32_t kPicStickBar = 203;  // LICHBARS.png

// ---------------------------------------------------------------------------
// 1. Board and result pages
// ---------------------------------------------------------------------------
constexpr BoardItem kPinfuHand = Hand(1, {12, 13, 14, 12, 13, 14, 16, 17, 18, 16, 17, 18, 18});
// Seat 2's hand for pages 61, 103 and 105; page 104 writes its own copy with the first two tiles
// changed to 31, 31. Page 1 spells out kPinfuHand's tiles literally, so editing kPinfuHand leaves
// page 1 as it is.
constexpr BoardItem kSeatTwoHand = Hand(2, {23, 21, 19, 19, 18, 17, 16, 13, 12, 11, 4, 3, 2});
// Used by pages 11 and 12. They differ in the indicator value, page 12's hidden indicator and
// second riichi, and page 11's dealer share.
constexpr BoardItem kFirstExample = ExampleHand({21, 22, 23, 27, 28, 29, 31, 31, 41, 41, 41, 43, 43});
// Page 75's hand. Page 76 names 75 in its base field and lists no items of its own.
constexpr BoardItem kFifthExample = ExampleHand({1, 2, 3, 5, 6, 7, 7, 9, 9, 9, 35, 35, 35});
// kFirstExample with the 31 pair made a triplet and one 43 left single. Pages 101 and 102 use it,
// both won on that 43.
constexpr BoardItem kSixthExample = ExampleHand({21, 22, 23, 27, 28, 29, 31, 31, 31, 41, 41, 41, 43});

// The ninth discard of pages 3 and 4 is the player's own (seat 4's river
// stays at eight), and pages 7 and 8 show the player's third discard as
// page 9 goes on from it.
constexpr BoardPage kBoardPages[] = {
    {1, BOARD_DEMO, 1, NO_BASE, {Hand(1, {12, 13, 14, 12, 13, 14, 16, 17, 18, 16, 17, 18, 18}), Indicator(0, 1)}},
    {2, BOARD_DEMO, 1, NO_BASE,
     {Hand(1, {12, 13, 14, 12, 13, 14, 15, 16, 17, 16, 17, 18, 18}),
      River(1, 8, {29, 35, 43, 41, 18, 12, 7, 5}), River(2, 8, {7, 11, 8, 39, 41, 12, 7, 9}),
      River(3, 8, {9, 16, 6, 25, 24, 8, 22, 11}), River(4, 8, {35, 37, 2, 23, 11, 25, 9, 16}),
      Called(4, 2, {3, 4, 5, 33, 33, 33}), Indicator(0, 1)}},
    {3, BOARD_DEMO, 1, 2, {River(1, 9, {29, 35, 43, 41, 18, 12, 7, 5, 7})}, {Indicator(0, 0)}},
    {4, BOARD_DEMO, 1, 3, {River(2, 9, {7, 11, 8, 39, 41, 12, 7, 9, 15})}},
    {6, BOARD_DEMO, 1, NO_BASE, {Hand(1, {1, 3, 6, 7, 15, 16, 17, 22, 22, 22, 25, 26, 27}), Indicator(0, 11)}},
    {7, BOARD_DEMO, 1, NO_BASE,
     {Hand(1, {1, 5, 6, 7, 15, 16, 17, 22, 22, 22, 25, 26, 27}), Indicator(0, 11), Riichi(3),
      River(1, 3, {7, 5, 7}), River(2, 3, {7, 9, 15}), River(3, 4, {25, 24, 8, 27}), River(4, 3, {23, 11, 25})}},
    {8, BOARD_DEMO, 1, 7, {River(4, 4, {23, 11, 25, 8})}},
    {9, BOARD_DEMO, 1, 8, {River(1, 4, {7, 5, 7, 18})}},
    {10, BOARD_DEMO, 1, 9, {River(2, 4, {7, 9, 15, 25})}},
    {52, BOARD_DEMO, NO_PRESET, NO_BASE,
     {kPinfuHand, Called(2, 1, {12, 12, 12}), Called(3, 1, {22, 22, 22}), Kan(3, 1, 22), Indicator(0, 1),
      Indicator(1, 11)}},
    {61, BOARD_DEMO, 1, NO_BASE,
     {kPinfuHand, kSeatTwoHand, Called(3, 1, {22, 22, 22}), Kan(3, 1, 22), Indicator(0, 1), Indicator(1, 11)}},
    {103, BOARD_DEMO, NO_PRESET, NO_BASE,
     {kPinfuHand, kSeatTwoHand, River(1, 1, {33}), Highlight(1, 1), Riichi(1), River(2, 1, {222}),
      Called(3, 1, {21, 22, 23}), Indicator(0, 1)}},
    {104, BOARD_DEMO, NO_PRESET, NO_BASE,
     {Hand(1, {1, 2, 3, 12, 13, 14, 16, 17, 18, 18, 18, 31, 31}),
      Hand(2, {31, 31, 19, 19, 18, 17, 16, 13, 12, 11, 4, 3, 2}), River(1, 2, {33, 23}), River(2, 2, {22, 13}),
      River(3, 2, {19, 3}), River(4, 2, {31, 33}), Highlight(2, 2), Riichi(2), Indicator(0, 1)}},
    {105, BOARD_DEMO, NO_PRESET, NO_BASE,
     {kPinfuHand, kSeatTwoHand, River(1, 1, {33}), Highlight(1, 1), Riichi(1), Indicator(0, 1)}},

    // Page 4's fifth of souzu is seat 2's ninth discard: seat 2 pays.
    {5, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(1), ExampleHand({12, 13, 14, 12, 13, 14, 15, 16, 17, 16, 17, 18, 18}), WinningTile(15),
      Discarder(2), NoRiichi(1), Scores({24000, 24000, 24000, 24000})}},
    {11, BOARD_RESULT, NO_PRESET, NO_BASE, {Winner(3), kFirstExample, WinningTile(43), Indicator(0, 11), Riichi(3), Tsumo()}},
    {12, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(3), kFirstExample, WinningTile(43), Indicator(0, 39), Indicator(4, 18), Riichi(3), Riichi(4), Tsumo()}},
    {54, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(2), Discarder(3), ExampleHand({1, 2, 3, 27, 28, 29, 31, 31, 31, 33, 33, 33, 43}), WinningTile(43),
      Indicator(0, 11), Riichi(2)}},
    {75, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(2), Discarder(3), kFifthExample, WinningTile(7), Indicator(0, 11), Riichi(2)}},
    {76, BOARD_RESULT, NO_PRESET, 75, {}},
    {101, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(1), Discarder(3), kSixthExample, WinningTile(43), Indicator(0, 11), Indicator(1, 41), NoRiichi(1)}},
    // No riichi: the hidden indicator stays hidden.
    {102, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(1), Discarder(3), kSixthExample, WinningTile(43), Indicator(0, 11), Indicator(1, 41), Indicator(4, 33),
      NoRiichi(1)}},
    {161, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(1), Discarder(2), ExampleHand({21, 21, 21, 24, 24, 24, 27, 27, 27, 41, 41, 2, 2}), WinningTile(2),
      Indicator(0, 6), NoRiichi(1)}},
};

// What the item tables cannot say: page 5's own seat faces, page 11's dealer
// share, page 76's caption under the panel, page 104's cross over the board.
void BoardPageExtras(LessonPageId page) {
  // BoardPageExtras is reached only for table pages. Every case runs after RunBoardPage has
  // written its page, except 104, which runs before it.
  switch (page) {
    case 5:
      // Page 5 has NO_PRESET in the table, so these four faces are the only portraits it sets:
      // characters 3, 17, 13 and 18 in rows 100 pixels apart.
      SetLessonPortrait(3, 1, 0, 3);
      SetLessonPortrait(17, 2, 0, 103);
      SetLessonPortrait(13, 3, 0, 203);
      SetLessonPortrait(18, 4, 0, 303);
      break;
    // Page 11 is the only case that writes a dealer share.
    case 11: WriteDealerShare(12000); break;
    case 76:
      PicturePage();
      Caption(0, "面前", 120, 75);
      break;
    case 104: Caption(0, "×", 70, 40); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// 2. Shared blocks
// ---------------------------------------------------------------------------

void Wind(int cellX, int x, int y) { PictureCell(LESSON_PIC_WINDS, x, y, cellX, 0, 25, 25); }

// Lays out the four seats around the screen: seat 1's portrait at the bottom (300, 200), seat 2 at
// the right (500, 100), seat 3 at the top (300, 0) and seat 4 at the left (0, 100). Each seat has
// a wind cell 130 pixels to the right of its portrait. Seats 1 to 4 get cells 25, 50, 75 and 0 of
// the wind strip, and the four arguments are the characters for seats 1 to 4.
void SeatingDiagram(int a, int b, int c, int d) {
  Wind(25, 430, 200);
  Wind(50, 630, 100);
  Wind(75, 430, 0);
  Wind(0, 130, 100);
  SetLessonPortrait(a, 1, 300, 200);
  SetLessonPortrait(b, 2, 500, 100);
  SetLessonPortrait(c, 3, 300, 0);
  SetLessonPortrait(d, 4, 0, 100);
}

// Passes 250 first and the caller's x second. Pages 46 to 48 use 500; pages 49, 50, 51 and 53 use
// 300.
void DeadWallAt(int x) { DrawDeadWall(250, x); }

// Ten tiles, then after a gap a triplet of 31, on the bottom row at y 323. Pages 46, 47, 48 and 50
// share it. Page 51 draws the same ten tiles with a kan of 13 in place of the triplet.
void HandRowA() {
  Row(42, 323, {5, 5, 6, 7, 15, 15, 17, 22, 22, 22});
  Row(572, 323, {31, 31, 31});
}

// Picks one 200 x 30 cell of the stick picture by its x offset: page 13 shows cell 200 twice and
// cell 600 once, and page 67 shows cell 0.
void Stick(int cellX, int x, int y) { PictureCell(kPicSticks, x, y, cellX, 0, 200, 30); }
// Always the 171 x 17 cell at offset 171, which is the second cell of that width from the left.
void StickBar(int x, int y) { PictureCell(kPicStickBar, x, y, 171, 0, 171, 17); }

// Rows the picture pages share.
void RowsOf19() {
  Row(92, 123, {2, 3, 4});
  Row(222, 123, {5, 6, 7});
  Row(352, 123, {12, 13, 14});
  Row(482, 123, {15, 16, 17});
  Row(612, 123, {22, 22});
}
// Four groups at x 42, 172, 302 and 432, then two single 33s at 562 and 612. firstRun replaces the
// first group, a triplet of 1, with the run 1, 2, 3. Page 44 stacks both forms, with the run on
// the upper row.
void RowsOf43(int y, bool firstRun) {
  if (firstRun) Row(42, y, {1, 2, 3});
  else Row(42, y, {1, 1, 1});
  Row(172, y, {7, 7, 7});
  Row(302, y, {11, 11, 11});
  Row(432, y, {31, 31, 31});
  Row(562, y, {33});
  Row(612, y, {33});
}
// Eleven tiles from x 42, then a last group from x 522. Pages 69, 72 and 73 pass 15, 22, 22, then
// a triplet of 31, then a kan of 39.
void RowOf69(std::initializer_list<TileCode> afterGap) {
  Row(42, 123, {2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 15});
  Row(522, 123, afterGap);
}
// A single 5 at (520, 123) sits above a ten-tile row at y 223. Only page 78 leaves out the 35
// triplet at 452. Pages 79 and 80 add the riichi picture at y 73 or 173.
void Rows74(bool triplet) {
  Row(520, 123, {5});
  Row(42, 223, {1, 2, 3, 5, 6, 7, 7, 9, 9, 9});
  if (triplet) Row(452, 223, {35, 35, 35});
}
// Besides drawing, this writes indicator slot 0 as 5 into the record for pages 82 to 84, and later
// board pages inherit that value.
void Rows82() {
  Row(42, 223, {1, 2, 3, 5, 6, 7, 7, 9, 9, 9});
  Row(452, 223, {35, 35, 35});
  WriteIndicator(0, 5);
}
// Draws the draw bar, the stick bar and a cross at (350, 255) around the bottom row at y 373 that
// pages 87 and 88 pass. Like Rows82, it writes indicator slot 0 as 5.
void Rows87(std::initializer_list<TileCode> bottom) {
  DrawRemainingDrawBar();
  Row(42, 373, bottom);
  Sideways(12, 42, 273);
  StickBar(300, 300);
  WriteIndicator(0, 5);
  Caption(0, "×", 350, 255);
}
// Two 14-tile rows at y 123 and 323. withWait is true only for page 190 and adds a 23 at 42 + 15 *
// 40 on each row; page 89 draws the rows without it.
void Rows89(bool withWait) {
  Row(42, 123, {2, 2, 3, 3, 4, 22, 23, 24, 24, 24, 23, 23, 31, 31});
  Row(42, 323, {2, 2, 3, 3, 4, 4, 23, 23, 23, 24, 24, 24, 25, 26});
  if (withWait) {
    Row(42 + 15 * 40, 123, {23});
    Row(42 + 15 * 40, 323, {23});
  }
}
// The same tiles as RowOf111, but on the bottom row at y 323, for pages 108 and 109.
void RowOf108Bottom() {
  Row(42, 323, {2, 2, 3, 3, 4, 4, 12, 13, 14, 15, 15});
  Row(522, 323, {31, 31, 31});
}
// Shared by pages 111 and 115, which differ only in caption.
void RowOf111() {
  Row(42, 123, {2, 2, 3, 3, 4, 4, 12, 13, 14, 15, 15});
  Row(522, 123, {31, 31, 31});
}
// Three runs, a 31 pair and a 33 triplet; pages 114 and 180 share it under different captions.
void RowOf114() {
  Row(42, 123, {2, 3, 4, 12, 13, 14, 22, 23, 24, 31, 31});
  Row(522, 123, {33, 33, 33});
}
// Pages 121, 122, 123 and 126 all draw this hand; the first three add different captions.
void RowOf121() {
  Row(42, 123, {1, 1, 1, 2, 2, 2, 3, 3, 3, 7, 7});
  Row(522, 123, {33, 33, 33, 33});
}
void RowOf131() { Row(42, 123, {2, 3, 4, 12, 13, 14, 22, 23, 24, 25, 25, 26, 26}); }
// RowOf132, RowOf133 and RowOf134 take a y so page 135 can stack them at 223, 293 and 363 under
// RowOf131. Their own pages 132 to 134 draw them at 123.
void RowOf132(int y) { Row(42, y, {1, 3, 7, 8, 9, 11, 12, 13, 21, 22, 23, 31, 31}); }
void RowOf133(int y) { Row(42, y, {1, 2, 7, 8, 9, 11, 12, 13, 21, 22, 23, 31, 31}); }
void RowOf134(int y) { Row(42, y, {1, 2, 3, 7, 8, 9, 11, 12, 13, 21, 22, 23, 31}); }
// Pages 137, 138, 181 and 139 to 141 draw this hand while their captions build up its fu one term
// at a time: 20 + 8 + 8 + 2 = 38, rounded up to 40 on page 141. These figures are caption text;
// nothing computes them from the row.
void RowOf137() { Row(42, 123, {1, 2, 3, 7, 7, 7, 11, 12, 13, 21, 33, 33, 33}); }
// Eight pairs: five 100 pixels apart from x 52 on the upper row and three on the lower row. Page
// 128 adds a wind cell and a 2符 caption under five of them.
void RowOf127() {
  Row(52, 123, {1, 1});
  Row(152, 123, {31, 31});
  Row(252, 123, {33, 33});
  Row(352, 123, {35, 35});
  Row(452, 123, {37, 37});
  Row(52, 223, {39, 39});
  Row(152, 223, {41, 41});
  Row(252, 223, {43, 43});
}
// A run and a 24 triplet, with a second 24 triplet below at (282, 273), for pages 191 and 192.
// RowsOf193 puts a gap after the run and keeps only two 24s on the upper row.
void RowsOf191() {
  Row(242, 123, {22, 23, 24, 24, 24});
  Row(282, 273, {24, 24, 24});
}
void RowsOf193() {
  Row(242, 123, {22, 23, 24, _, 24, 24});
  Row(282, 273, {24, 24, 24});
}
// The run, a gap, a 24 triplet and a 21, for pages 196 and 197.
void RowOf196() { Row(242, 123, {22, 23, 24, _, 24, 24, 24, 21}); }
// The seating diagram with characters 9, 17, 4 and 13, over an eleven-tile hand and a triplet of
// last at x 542. Page 29 passes 31; pages 30 and 31 pass 33.
void RowsOf29(TileCode last) {
  SeatingDiagram(9, 17, 4, 13);
  Row(42, 323, {1, 1, 5, 6, 7, 15, 16, 17, 22, 22, 22});
  Row(542, 323, {last, last, last});
}
// Each seat gets a triplet beside its wind sign: 33 at the bottom, 35 at the right, 37 at the top
// and 31 at the left. Pages 28 and 32 use it.
void RowsOf28() {
  SeatingDiagram(9, 17, 4, 13);
  Row(442, 230, {33, 33, 33});
  Row(642, 130, {35, 35, 35});
  Row(442, 30, {37, 37, 37});
  Row(142, 130, {31, 31, 31});
}

// ---------------------------------------------------------------------------
// 3. Picture pages
// ---------------------------------------------------------------------------

// Picture pages with a branch; every other number of the set is a board or
// result page, and the rest of the numbers draw nothing.
bool IsPicturePage(LessonPageId p) {
  // Every number these ranges accept has a case in DrawPicturePage. Numbers they leave out, such
  // as 66, 93 to 100 and 166 to 179, are not in kBoardPages either, so they draw nothing.
  if ((p >= 13 && p <= 51) || p == 53 || (p >= 55 && p <= 60) || (p >= 62 && p <= 65)) return true;
  if (p >= 67 && p <= 74) return true;
  if (p >= 77 && p <= 92) return true;
  if (p >= 106 && p <= 160) return true;
  if (p >= 162 && p <= 165) return true;
  if (p == 180 || p == 181) return true;
  return p >= 190 && p <= 198;
}

// Starts every page with PicturePage, then draws its tiles at fixed pixel positions. Fu, points
// and totals in the captions are fixed text, so changing one worked example means editing every
// caption that repeats it, as on pages 148 to 155.
void DrawPicturePage(LessonPageId page) {
  PicturePage();
  switch (page) {
    case 13:
      Stick(200, 300, 150);
      Stick(200, 300, 200);
      Stick(600, 300, 250);
      break;
    case 14:
      Row(92, 123, {12, 13, 14});
      Row(222, 123, {12, 13, 14});
      Row(352, 123, {15, 16, 17});
      Row(482, 123, {15, 16, 17});
      Row(612, 123, {18, 18});
      break;
    case 15:
      Row(42, 123, {31, 31});
      Row(132, 123, {35, 35, 35});
      Row(262, 123, {39, 39, 39});
      Row(392, 123, {41, 41, 41});
      Row(522, 123, {43, 43, 43});
      break;
    case 16:
      // Four groups of three backs, 130 pixels apart from x 42 with 40 pixels between tiles, then
      // a pair at 562 and 602.
      for (int x : {42, 172, 302, 432}) Backs(223, {x, x + 40, x + 80});
      Backs(223, {562, 602});
      break;
    case 17:
      Row(282, 123, {2, 3, 4, 5, 6, 7, 8});
      Row(282, 223, {12, 13, 14, 15, 16, 17, 18});
      Row(282, 323, {22, 23, 24, 25, 26, 27, 28});
      break;
    case 18:
      Row(92, 123, {2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16});
      Row(542, 123, {17, 22, 22});
      break;
    case 19:
      RowsOf19();
      Caption(0, "タンヤオ　1飜", 120, 75);
      break;
    case 20:
      RowsOf19();
      Caption(0, "ピンフ　1飜", 120, 75);
      break;
    case 90:
      Row(92, 123, {2, 3});
      Row(182, 123, {5, 6, 7, 12, 13, 14, 15, 16, 17, 22, 22});
      break;
    case 21:
      Row(92, 123, {2, 3, 4, 5, 6, 7, 13, 14, 15, 16, 17, 18});
      Row(582, 123, {43});
      break;
    case 22: {
      // Seven single tiles 50 pixels apart from x 192.
      int x = 192;
      for (TileCode t : {31, 33, 35, 37, 39, 41, 43}) {
        Row(x, 223, {t});
        x += 50;
      }
      break;
    }
    case 23: Row(92, 123, {2, 3, 4, 5, 6, 7, 13, 14, 15, 22, _, _, 17, 18, 19}); break;
    case 24:
      Row(92, 123, {2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17});
      Row(582, 123, {22, 22});
      break;
    case 25: Row(242, 223, {31, 33, 35, 37, 39, 41, 43}); break;
    case 26:
      Row(302, 223, {39});
      Row(352, 223, {41});
      Row(402, 223, {43});
      break;
    case 27:
      Row(242, 223, {31});
      Row(292, 223, {33});
      Row(342, 223, {35});
      Row(392, 223, {37});
      break;
    case 28: RowsOf28(); break;
    case 29:
      RowsOf29(31);
      Caption(0, "場風・１飜", 120, 405);
      break;
    case 30:
      RowsOf29(33);
      Caption(0, "場風・１飜", 120, 405);
      break;
    case 31:
      RowsOf29(33);
      Caption(0, "自風・１飜", 120, 405);
      break;
    case 32:
      RowsOf28();
      Caption(0, "自風・１飜", 120, 405);
      break;
    case 33: Row(42, 123, {2, 3, 4, 12, 13, 14, 22, 23, 24, 25, 25, _, 26, 27, 28}); break;
    case 34: SeatingDiagram(9, 17, 4, 13); break;
    case 35:
      Row(42, 123, {2, 3, 4, 12, 13, 14, 22, 23, 24, 26, 27, 28, _, 35, 35});
      Row(42, 223, {2, 3, 4, 12, 13, 14, 22, 23, 24, 26, 27, 28, _, 37, 37});
      break;
    case 36:
      SeatingDiagram(9, 17, 4, 13);
      Row(442, 230, {35, 37});
      Row(642, 130, {33, 37});
      Row(442, 30, {33, 35});
      Row(142, 130, {33, 35, 37});
      // Takes no text, so what it shows depends on the main caption an earlier page left in slot
      // 0.
      MainCaptionAgain(120, 405);
      break;
    case 37:
      Row(42, 123, {1, 2, 3, 7, 8, 9, 11, 11, 11, 31, 31, 31});
      Row(532, 123, {33, 33});
      Caption(0, "『チャンタ』", 120, 80);
      break;
    case 38: Row(242, 123, {21, 22, _, _, 18, 19}); break;
    case 39: Row(242, 223, {21, 23, 27, 29}); break;
    case 40: {
      int x = 42;
      // Five runs starting at 21 through 25, 140 pixels apart; the remaining two runs go on the
      // lower row.
      for (TileCode first : {21, 22, 23, 24, 25}) {
        Row(x, 123, {first, first + 1, first + 2});
        x += 140;
      }
      Row(42, 223, {26, 27, 28});
      Row(182, 223, {27, 28, 29});
      Caption(0, "○", 80, 90);
      Caption(1, "○", 240, 190);
      break;
    }
    case 41:
      Row(242, 223, {22, 22});
      Row(332, 223, {41, 41});
      break;
    case 42:
      Row(142, 223, {22, 22, 22, 23, 24});
      Row(402, 223, {41, 41, 41});
      break;
    case 43: RowsOf43(123, false); break;
    case 44:
      RowsOf43(123, true);
      RowsOf43(223, false);
      break;
    case 45: RowsOf43(123, false); break;
    case 46:
      // Pages 46 to 51 write indicator slot 0 into the record, and page 51 also writes slot 1.
      // Board pages of this or a later lesson inherit these values.
      WriteIndicator(0, 14);
      DeadWallAt(500);
      SeatingDiagram(3, 11, 12, 14);
      HandRowA();
      break;
    case 47:
      WriteIndicator(0, 14);
      DeadWallAt(500);
      HandRowA();
      Caption(0, "○", 580, 220);
      break;
    case 48:
      WriteIndicator(0, 14);
      DeadWallAt(500);
      HandRowA();
      Caption(0, "ドラ表示牌", 580, 220);
      Caption(1, "ドラ", 190, 280);
      Caption(2, "ドラ", 230, 280);
      break;
    case 49:
      WriteIndicator(0, 14);
      DeadWallAt(300);
      Row(42, 123, {1, 2, 3, 2, 2, 14, 15, 16, 7, 7, 7, _, 33, 33, 33});
      break;
    case 50:
      WriteIndicator(0, 14);
      DeadWallAt(300);
      HandRowA();
      Caption(0, "カンドラ表示牌 1", 380, 220);
      Caption(1, "カンドラ表示牌 2", 400, 190);
      Caption(2, "カンドラ表示牌 3", 440, 160);
      Caption(3, "カンドラ表示牌 4", 480, 130);
      Caption(4, "リンシャン牌", 520, 100);
      break;
    case 51:
      WriteIndicator(0, 12);
      WriteIndicator(1, 12);
      DeadWallAt(300);
      Row(42, 323, {5, 5, 6, 7, 15, 15, 17, 22, 22, 22});
      Row(532, 323, {13, 13, 13, 13});
      break;
    case 53: DeadWallAt(300); break;
    case 55:
    case 56:
      Row(480, 210, {14, 14});
      Backs(210, {440, 560});
      // Pages 55 and 56 share the pair of 14 between backs at 440 and 560; page 55 adds kans of 11
      // and 21, and page 56 adds a caption instead.
      if (page == 55) Row(240, 310, {11, 11, 11, 11, _, 21, 21, 21, 21});
      else Caption(0, "暗カン", 520, 150);
      break;
    case 57:
      Row(240, 310, {11, 11, 11, 11});
      Caption(0, "大明カン", 280, 270);
      break;
    case 58:
      Row(440, 310, {21, 21, 21, 21});
      Caption(0, "明カン、加カン", 440, 270);
      break;
    case 59:
    case 91:
      // The last tile of the first row is 15 on page 59 and 22 on page 91.
      Row(42, 123, {2, 3, 4, 5, 6, 7, 12, 13, 14, 15, page == 59 ? 15 : 22});
      Row(542, 123, {22, 22, 22});
      break;
    case 60:
      Row(42, 123, {2, 3, 4, 5, 6, 7, 12, 13, 14, 15});
      Row(502, 123, {22, 22, 22, 22});
      break;
    case 92:
      Row(12, 123, {1, 2, 3, 4, 4});
      Row(292, 123, {7, 7, 7, 7});
      Row(462, 123, {11, 11, 11, 11});
      Row(632, 123, {31, 31, 31, 31});
      Row(12, 323, {1, 1});
      Row(122, 323, {3, 3, 3, 3});
      Row(292, 323, {11, 11, 11, 11});
      Row(462, 323, {31, 31, 31, 31});
      Row(632, 323, {33, 33, 33, 33});
      Caption(0, "三槓子：2飜", 120, 85);
      Caption(1, "四槓子:役満", 120, 285);
      break;
    case 62: Row(112, 205, {12, 13, 14, 12, 13, 14, 16, 17, 18, 16, 17, 18, 18}); break;
    case 63:
      Row(12, 25, {11, 11, 31, 31, 31, 33, 33, 33, 35, 35, 35, 37, 37});
      Row(12, 125, {1, 1, 2, 2, 3, 3, 6, 6, 7, 7, 26, 26, 37});
      Row(12, 205, {1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 25, 27, 37});
      Row(12, 275, {1, 2, 3, 14, 15, 16, 22, 23, 24, 25, 31, 33, 37});
      // The first two hands get the tenpai picture and the last two the noten picture, each at x
      // 550 and 5 pixels below its row's y.
      Picture(kPicTenpai, 550, 30);
      Picture(kPicTenpai, 550, 130);
      Picture(kPicNoten, 550, 210);
      Picture(kPicNoten, 550, 280);
      break;
    case 64: Caption(0, "罰符3000点", 320, 175); break;
    case 65:
      Captions(20, 15, 40,
               {"誰もテンパイしていない場合", "罰符なし", "一人がテンパイしている場合",
                "三人が1000点ずつ払いテンパイした人が3000点を得る", "二人がテンパイしている場合",
                "ノーテンの二人が1500点ずつ出し、テンパイの二人は1500点ずつもらう", "三人がテンパイしている場合",
                "ノーテンの人が3000点出し、テンパイの三人は1000点ずつ得る", "全員がテンパイの場合", "罰符なし"});
      break;
    case 67:
      // Loaded here too, so the stick shows whichever page came first.
      Stick(0, 200, 350);
      Caption(0, "東一局一本場", 220, 175);
      Caption(1, "積み棒", 220, 305);
      break;
    case 68:
      Caption(0, "五本場", 220, 175);
      Caption(1, "2飜縛り", 220, 215);
      break;
    case 69: RowOf69({15, 22, 22}); break;
    case 70: Row(42, 123, {2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 15, 43, 43, 43}); break;
    case 71: Row(42, 123, {2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, _, 17, 22, 22}); break;
    case 72: RowOf69({31, 31, 31}); break;
    case 73: RowOf69({39, 39, 39, 39}); break;
    case 74:
      Rows74(true);
      Caption(0, "ドラ", 520, 75);
      break;
    case 77:
      Row(42, 123, {2, 2, 2, _, 5, 6, 7, _, 12, 12, 12, 12});
      Caption(0, "ポン", 80, 75);
      Caption(1, "チー", 200, 75);
      Caption(2, "明カン", 400, 75);
      Caption(3, "副露", 80, 35);
      Caption(4, "副露", 200, 35);
      Caption(5, "副露", 400, 35);
      break;
    case 78:
      Rows74(false);
      Caption(0, "ドラ", 520, 75);
      break;
    case 79:
      Rows74(true);
      Picture(LESSON_PIC_RIICHI, 10, 73);
      Caption(0, "ドラ", 520, 75);
      break;
    case 80:
      Rows74(true);
      Picture(LESSON_PIC_RIICHI, 10, 173);
      Caption(0, "↓", 60, 130);
      Caption(1, "ドラ", 520, 75);
      break;
    case 81:
      Row(42, 123, {1, 2, 3, 5, 6, 7, 7, 9, 9, 9});
      Row(452, 123, {35, 35, 35});
      Row(42, 223, {1, 2, 3, 5, 6, 7, 7, 8, 9, 11});
      Row(452, 223, {12, 13, 35});
      Picture(LESSON_PIC_RIICHI, 650, 273);
      Picture(LESSON_PIC_RIICHI, 650, 173);
      // Besides the two riichi pictures, seats 2 and 3 get riichi in the record, and it stays
      // there after this page.
      WriteRiichi(2);
      WriteRiichi(3);
      WriteIndicator(0, 5);
      break;
    case 82:
    case 83: Rows82(); break;
    case 84:
      Rows82();
      StickBar(300, 200);
      // Leaves seat 1 with a called set of 41s in the record.
      WriteCalled(1, {41, 41, 41}, 1);
      Caption(0, "×", 250, 255);
      break;
    case 85:
      Row(42, 223, {1, 2, 3, 5, 6, 7, 7, 9, 9, 9});
      Row(452, 223, {11, 12, 13});
      StickBar(300, 130);
      WriteIndicator(0, 5);
      Caption(0, "持ち点:100 ×", 250, 175);
      break;
    case 86:
      Row(42, 323, {2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, _, 17, 22, 22});
      Row(42, 223, {12});
      StickBar(300, 200);
      WriteIndicator(0, 5);
      Caption(0, "×", 250, 255);
      break;
    case 87: Rows87({2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, _, 17, 22, 22}); break;
    case 88:
      Rows87({2, 3, 4, 5, 6, 7, 12, 13, 14});
      // Page 88 splits page 87's row: the 14 stands apart at 452, and 15 to 22 continue from 502.
      Row(452, 373, {14});
      Row(502, 373, {15, 16, 17, 22, 22});
      break;
    case 89: Rows89(false); break;
    case 106: Caption(0, "海底、河底", 120, 75); break;
    case 107:
      Row(42, 323, {2, 2, 3, 3, 4, 4, 12, 13, 14, 15, 31, 31, 31});
      Row(572, 323, {15});
      Caption(0, "残：牌数 0", 120, 75);
      break;
    case 108:
      Row(42, 123, {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, _, 15, 31});
      Row(42, 223, {31});
      RowOf108Bottom();
      Caption(0, "残：牌数 0", 120, 75);
      Caption(1, "ロン", 600, 155);
      break;
    case 109:
      Row(42, 123, {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 31});
      Row(572, 123, {31});
      RowOf108Bottom();
      Caption(0, "残：牌数 2", 120, 75);
      Caption(1, "ツモ ×", 610, 155);
      Caption(2, "『ハイテイは付かない』", 300, 255);
      break;
    case 110:
      Caption(0, "立直,一発,門前清自摸和,タンヤオ,平和,一盃口", 120, 75);
      Caption(1, "役牌,嶺上開花,槍槓,海底摸月,河底撈魚", 120, 105);
      break;
    case 111:
      RowOf111();
      Caption(0, "一盃口", 120, 75);
      break;
    case 112:
      Row(42, 123, {2, 3, 4, 12, 13, 14, 15, 15, 15, 31, 31});
      Row(522, 123, {12, 13, 14});
      break;
    case 113:
      Row(42, 123, {2, 3, 4, 12, 13, 14, 12, 13, 14, 31, 31});
      Row(522, 123, {15, 15, 15});
      break;
    case 114:
      RowOf114();
      Caption(0, "三色同順", 120, 75);
      break;
    case 115:
      RowOf111();
      Caption(0, "一色同順", 120, 75);
      break;
    case 180:
      RowOf114();
      Caption(0, "三色?", 120, 75);
      break;
    case 116: Row(42, 123, {2, 3, 4, 12, 13, 14, 22, 23, 24}); break;
    case 117:
      Row(42, 123, {2, 3, 4, 12, 13, 14, 22, 23, 24, 25, 25, 26, 27, 28});
      Caption(0, "合計4飜", 120, 75);
      break;
    case 118:
      Row(42, 123, {2, 2, 3, 3, 4, 4, 12, 13, 14, 22, 23, 24, 27, 27});
      Caption(0, "合計5飜", 120, 75);
      break;
    case 119:
      Row(42, 123, {1, 2, 3, 7, 8, 9, 11, 12, 13, 21, 22, 23, 31, 31});
      Caption(0, "合計5飜", 120, 75);
      break;
    case 120: Captions(20, 75, 30, {"１：符の計算", "２：飜数の計算", "３：基本点の算出", "４：各自の負担額の決定"}); break;
    case 121:
      RowOf121();
      Caption(0, "符", 120, 55);
      Caption(1, "20符 ○", 120, 85);
      break;
    case 122:
      RowOf121();
      Caption(0, "副底　20符", 120, 75);
      break;
    case 123:
      RowOf121();
      Caption(0, "『ツモ符　2符』", 20, 55);
      Caption(1, "『門前加符　10符』", 20, 85);
      break;
    case 124: Row(42, 123, {1, 1, 1}); break;
    case 125:
      Caption(0, "中張牌 ヤオチュー牌", 80, 75);
      Caption(1, "明刻子 2符\t4符", 20, 105);
      Caption(2, "暗刻子 4符\t8符", 20, 135);
      Caption(3, "明槓子 8符\t16符", 20, 165);
      Caption(4, "暗槓子 16符\t32符", 20, 195);
      break;
    case 126: RowOf121(); break;
    case 127: RowOf127(); break;
    case 128:
      RowOf127();
      Wind(25, 100, 0);
      Caption(0, "『場風　東』『自風　南』『三元牌』", 20, 55);
      Caption(1, "『2符』", 160, 85);
      Caption(2, "『2符』", 260, 85);
      Caption(3, "『2符』", 60, 185);
      Caption(4, "『2符』", 160, 185);
      Caption(5, "『2符』", 260, 185);
      break;
    case 129: Caption(0, "『連風牌　4符又は2符』", 120, 75); break;
    case 130:
      Captions(20, 75, 30, {"両面待ち シャンポン待ち", "0符", "カンチャン待ち ペンチャン待ち 単騎待ち", "2符"});
      break;
    case 131:
      RowOf131();
      Caption(0, "『双ポン（シャンポン）待ち』", 120, 80);
      break;
    case 132:
      RowOf132(123);
      Caption(0, "『嵌張（カンチャン）待ち』", 120, 80);
      break;
    case 133:
      RowOf133(123);
      Caption(0, "『辺張（ペンチャン）待ち』", 120, 80);
      break;
    case 134:
      RowOf134(123);
      Caption(0, "『単騎（タンキ）待ち』", 120, 80);
      break;
    case 135:
      Row(42, 43, {1, 2, 3, 7, 8, 9, 11, 12, 13, 17, 18, 22, 22});
      RowOf131();
      RowOf132(223);
      RowOf133(293);
      RowOf134(363);
      Caption(0, "『待ち牌が2枚』", 120, 5);
      Caption(1, "『待ち牌が1枚』", 120, 185);
      break;
    case 136:
      Captions(20, 75, 30,
               {"『符の計算の仕方』", "副底＋面子による符＋雀頭による符＋待ちによる符＝合計符数",
                "『合計符数の一の位を切り上げる』"});
      break;
    case 137: RowOf137(); break;
    case 138:
      RowOf137();
      Caption(0, "副底", 120, 75);
      break;
    case 181:
      RowOf137();
      Caption(0, "副底（20符）＋ヤオチュー牌暗刻子（8符）", 120, 45);
      Caption(1, "＋中張牌暗槓子（8符）", 120, 75);
      break;
    case 139:
      RowOf137();
      Caption(0, "副底（20符）＋ヤオチュー牌暗刻子（8符）", 120, 45);
      Caption(1, "＋中張牌暗槓子（8符）＋辺張待ち（2符）", 120, 75);
      break;
    case 140:
      RowOf137();
      Caption(0, "副底（20符）＋ヤオチュー牌暗刻子（8符）", 120, 45);
      Caption(1, "＋中張牌暗槓子（8符）＋辺張待ち（2符）＝38符", 120, 75);
      break;
    case 141:
      RowOf137();
      Captions(120, 15, 30,
               {"副底（20符）＋ヤオチュー牌暗刻子（8符）", "＋中張牌暗槓子（8符）＋辺張待ち（2符）＝38符",
                "『切り上げ40符』"});
      break;
    case 142:
      Caption(0, "30符＝30符", 20, 75);
      Caption(1, "31符～39符＝40符", 20, 105);
      break;
    case 143:
      Captions(20, 75, 30,
               {"『ピンフの鉄則』", "１：面子は順子のみで構成する", "２：待ち方は両面待ちのみＯＫ",
                "３：役牌を雀頭にすることはできない", "４：門前でのみ成立"});
      break;
    case 144: Captions(20, 75, 30, {"順子0符", "雀頭が役牌でない0符", "両面待ち0符"}); break;
    case 145: Row(42, 123, {2, 3, 4, 5, 6, 7, 12, 13, 14, 21, _, 22, 23, 24}); break;
    case 146: Caption(0, "飜数", 120, 75); break;
    case 147: Caption(0, "基本点の算出の仕方", 120, 75); break;
    case 148: Caption(0, "30符3飜", 120, 75); break;
    case 149:
      Caption(0, "『30符3飜の手の場合』", 20, 75);
      // The caption's rule is basic points = fu × 2^(han + 2), so 30 × 2^5 = 960. Pages 152 to 155
      // multiply 960 by 2, 1, 4 or 6 and round up to the next hundred: 1920 becomes 2000, 960
      // becomes 1000, 3840 becomes 3900 and 5760 becomes 5800.
      Caption(1, "30×2＾（3＋2）＝30×2×2×2×2×2＝960点", 20, 105);
      break;
    case 150: Caption(0, "各自の負担額の決定の仕方", 120, 75); break;
    case 151:
      Captions(20, 75, 30,
               {"子のツモあがり", "親は基本点×2、子は基本点×1ずつ負担", "子のロンあがり",
                "基本点×4を振り込んだ者が負担", "親のツモあがり", "基本点×2を子がそれぞれ負担", "親のロンあがり",
                "基本点×6を振り込んだ者が負担"});
      break;
    case 152:
      Captions(20, 75, 30,
               {"『子がツモあがった場合』", "親支払：960×2＝1920点", "切り上げ2000点", "子支払：960×1＝960点",
                "切り上げ1000点", "親一人、子二人で合計4000点"});
      break;
    case 153:
      Captions(20, 75, 30, {"『子がロンであがった場合』", "放銃者支払：960×4＝3840点", "切り上げ3900点"});
      break;
    case 154:
      Captions(20, 75, 30,
               {"『親がツモあがった場合』", "子支払：960×2＝1920点", "切り上げ2000点子三人で合計6000点"});
      break;
    case 155: Captions(20, 75, 30, {"『親がロンあがった場合』", "放銃者：960×6＝5760点", "切り上げ5800点"}); break;
    case 156:
      Caption(0, "『30符5飜』", 20, 75);
      Caption(1, "『30符6飜』", 20, 105);
      break;
    case 157:
      Caption(0, "『30符5飜』30×2＾（5+2）＝3840点", 20, 75);
      Caption(1, "『30符6飜』30×2＾（6+2）＝7680点", 20, 105);
      break;
    case 158:
      Caption(0, "基本点2000点＝満貫　", 20, 75);
      Caption(1, "子の点数：8000点親の点数：12000点", 20, 105);
      break;
    case 159: Caption(0, "5飜＝満貫", 120, 75); break;
    case 160:
      Caption(0, "60符3飜＝基本点1960点", 120, 75);
      Caption(1, "30符4飜＝基本点1960点", 120, 105);
      break;
    case 162: Caption(0, "6飜～7飜の場合基本点3000点＝跳満", 120, 75); break;
    case 163: Caption(0, "8飜～10飜の場合基本点4000点＝倍満", 120, 75); break;
    case 164: Caption(0, "11飜～12飜基本点6000点＝三倍満", 120, 75); break;
    case 165:
      Captions(20, 75, 30, {"13飜以上基本点8000点＝数え役満", "子の点数：32000点", "親の点数：48000点"});
      break;
    case 190: Rows89(true); break;
    case 191:
      RowsOf191();
      Caption(0, "刻子として成立", 260, 233);
      break;
    case 192:
      RowsOf191();
      Caption(0, "カン可能", 300, 233);
      break;
    case 193: RowsOf193(); break;
    case 194:
      RowsOf193();
      Caption(0, "カン不可", 320, 75);
      break;
    case 195: Row(242, 123, {22, 23, 24, _, 24, 24, 24}); break;
    case 196: RowOf196(); break;
    case 197:
      RowOf196();
      Caption(0, "×", 400, 75);
      break;
    case 198:
      Row(242, 123, {22, 23, 24, _, 24, 24});
      Row(242, 223, {21, 22, 23, _, 24, 24, 24, 24});
      // Like page 36, this relies on the main caption still held in slot 0.
      MainCaptionAgain(400, 75);
      break;
    default: break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. The page function
// ---------------------------------------------------------------------------

void DrawLessonPageYaku(LessonPageId page) {
  // Reset on every call. Table pages get their mode from RunBoardPage, so picture pages and
  // unlisted numbers show no board.
  LessonBoardMode = BOARD_NONE;
  if (page == LESSON_PAGE_BACKGROUND) {
    DrawLessonPicture(LESSON_PIC_MAT);
    return;
  }
  if (page == 104) BoardPageExtras(page);  // the cross lies under the board
  // Table pages return here, so IsPicturePage is never asked about them; page 76 still gets a
  // picture page through BoardPageExtras.
  if (RunBoardPage(kBoardPages, page)) {
    if (page != 104) BoardPageExtras(page);
    return;
  }
  // A number that is neither in the table nor accepted here draws nothing beyond what the calls
  // above already did.
  if (IsPicturePage(page)) DrawPicturePage(page);
}
