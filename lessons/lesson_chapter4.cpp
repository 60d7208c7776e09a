// Lesson chapter 4: the rules that differ from table to table and the hands
// that depend on them: two worked examples with their score breakdowns, open
// tanyao and late yaku, head bump and multiple ron, swap calls, one-suit and
// terminal hands, the yakuman, han lost when open, special shapes, the
// highest reading, first-turn yakuman, eight wins in a row, nagashi mangan,
// the quiz rules, the nine gates and the pure straight.
//
// Sections:
//   1. Board and result pages (item tables) and what they draw themselves
//   2. Picture pages
//   3. The page function
#include <span>

#include "lessons/lesson_board.h"
#include "lessons/lesson_page_kit.h"

using namespace lesson;

namespace {

// Short name for GAP, so a tile row can leave a space between groups without spelling it out, as
// RowOf67 and page 75 do after each set.
constexpr TileCode _ = GAP;
// Short name for KEEP. Pages 2 and 93 pad River lists with it so each list still holds as many
// entries as its count: seat 4's river on page 93 lists eight codes and three K for a count of 11.
constexpr int32_t K = KEEP;
// Sheet id used only by page 96's three PictureCell calls.
constexpr int32_t kPicLargeSheet = 191;  // DN1PSET.png

// ---------------------------------------------------------------------------
// 1. Board and result pages
// ---------------------------------------------------------------------------
constexpr BoardItem kRiverOne8 = River(1, 8, {29, 35, 43, 41, 18, 12, 7, 5});
// Page 12 writes all four of these eight-discard rivers, starting with kRiverOne8. Page 90 reuses
// only the fourth and writes the other three as nine-discard rivers of its own.
constexpr BoardItem kRiverTwo8 = River(2, 8, {7, 11, 8, 39, 41, 12, 7, 9});
constexpr BoardItem kRiverThree8 = River(3, 8, {9, 16, 6, 25, 24, 8, 22, 11});
constexpr BoardItem kRiverFour8 = River(4, 8, {35, 37, 2, 23, 11, 25, 9, 16});
// Used only by page 139, which deals it to seat 1.
constexpr BoardItem kHand139 = Hand(1, {12, 13, 14, 12, 13, 14, 15, 16, 17, 16, 17, 18, 18});
// Shared by pages 154, 163 and 165. Each of them starts from NO_BASE and deals this hand to seat 1
// again.
constexpr BoardItem kHand154 = Hand(1, {2, 3, 5, 12, 13, 13, 22, 23, 27, 15, 13, 18, 12});

// A seat with no called set. A page that deals a fresh hand or starts a new
// situation writes it for the seats it does not give sets of their own, so
// no set (or kan) an earlier page or lesson called stays on its board: a
// 13-tile hand then shows whole, and a first-turn or nagashi board shows no
// call that would undo what its line teaches.
constexpr BoardItem NoSets(int seat) { return Called(seat, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }
// Companion of NoSets: a kan entry for the seat with count 1 and tile 0. Page 115's trailing list
// writes the same Kan(4, 1, 0) after page 114 gave seat 4 a kan of 33.
constexpr BoardItem NoKan(int seat) { return Kan(seat, 1, 0); }

// An entry gives the page, its board mode, a number (2 up to page 97, 0 on 76, 77 and from 113), a
// base page or NO_BASE, the items written and, on pages 8, 115, 146 and 150, a second list of
// emptied or zero-count items. With a base, only changes are listed: page 3 adds seat 1's tenth
// discard and the riichi. Sibling pages share a base instead of chaining, so 148 and 149 both
// start from 147, and 155, 156, 159 and 161 from 154. Page ids rise strictly, and none is a
// picture page.
constexpr BoardPage kBoardPages[] = {
    // The first worked example.
    {1, BOARD_DEMO, 2, NO_BASE,
     {Hand(1, {1, 1, 2, 2, 3, 3, 5, 6, 7, 21, 37, 37, 37}), Indicator(0, 4), NoSets(1), NoKan(1)}},
    {2, BOARD_DEMO, 2, 1,
     {Hand(1, {1, 2, 2, 3, 3, 5, 5, 7, 8, 9, 37, 37, 37}), Called(2, 1, {43, 43, 43}),
      River(1, 9, {29, 35, 43, 41, 18, 12, 7, 5, 7}), River(2, 9, {7, 11, 8, 39, 41, 12, 7, 9, 15}),
      River(3, 9, {9, 16, 6, 25, 24, 8, 22, 11, 12}), River(4, 9, {35, 37, 2, 23, 11, 25, 21, 16, K})}},
    {3, BOARD_DEMO, 2, 2, {River(1, 10, {29, 35, 43, 41, 18, 12, 7, 5, 7, 9}), Riichi(1)}},
    {4, BOARD_DEMO, 2, 3,
     {River(2, 10, {7, 11, 8, 39, 41, 12, 7, 9, 15, 16}), River(4, 9, {35, 37, 2, 23, 11, 25, 9, 16, 21})}},
    {5, BOARD_DEMO, 2, 4, {River(3, 9, {9, 16, 6, 25, 24, 8, 22, 11, 12, 7})}},
    {6, BOARD_DEMO, 2, 5,
     {Called(2, 2, {43, 43, 43, 7, 7, 7}), River(3, 10, {9, 16, 6, 25, 24, 8, 22, 11, 12, 7})}},
    {7, BOARD_DEMO, 2, 6, {River(4, 10, {35, 37, 2, 23, 11, 25, 9, 16, 21, 1})}},
    {8, BOARD_DEMO, 2, 7, {},
     {Called(2, 0, {}), River(1, 0, {}), River(2, 0, {}), River(3, 0, {}), River(4, 0, {}), Riichi(1)}},
    // Seat 4 dealt page 7's first of characters.
    {9, BOARD_RESULT, 2, NO_BASE,
     {Winner(1), Discarder(4), Riichi(1), Scores({24000, 24000, 24000, 24000}),
      ExampleHand({1, 2, 2, 3, 3, 5, 5, 7, 8, 9, 37, 37, 37}), WinningTile(1), Indicator(0, 4), Riichi(3)}},
    // The second worked example.
    {11, BOARD_DEMO, 2, NO_BASE,
     {Hand(1, {2, 3, 4, 11, 13, 14, 22, 23, 24, 12, 13, 14, 37}), Indicator(0, 6), NoSets(2)}},
    {12, BOARD_DEMO, 2, 11,
     {Hand(1, {2, 3, 4, 11, 22, 23, 24, 12, 13, 14}), Called(1, 1, {5, 6, 7}), Called(2, 2, {31, 31, 31, 39, 39, 39}),
      kRiverOne8, kRiverTwo8, kRiverThree8, kRiverFour8}},
    {13, BOARD_DEMO, 2, 12,
     {Hand(1, {2, 3, 4, 16, 22, 23, 24, 12, 13, 14}), River(1, 9, {29, 35, 43, 41, 18, 12, 7, 5, 11}), Riichi(3)}},
    {14, BOARD_DEMO, 2, 13,
     {Hand(1, {2, 3, 4, 16, 22, 23, 24, 12, 13, 14, 99, 99, 99}), River(2, 9, {7, 11, 8, 39, 41, 12, 7, 9, 15})}},
    {15, BOARD_DEMO, 2, 14,
     {Hand(1, {2, 3, 4, 16, 22, 23, 24, 12, 13, 14}), River(3, 9, {9, 16, 6, 25, 24, 8, 22, 11, 16})}},
    // Seat 3, who declared riichi on page 13, dealt page 15's six of souzu.
    {17, BOARD_RESULT, 2, NO_BASE,
     {Winner(1), Discarder(3), Called(1, 1, {5, 6, 7}), ExampleHand({2, 3, 4, 16, 22, 23, 24, 12, 13, 14, 5, 6, 7}),
      WinningTile(16), Indicator(0, 6), Riichi(2)}},
    {22, BOARD_RESULT, 2, NO_BASE,
     {Winner(4), Discarder(3), NoRiichi(4),
      ExampleHand({21, 22, 23, 27, 28, 29, 31, 31, 31, 41, 41, 41, 43}), WinningTile(43), Indicator(0, 39)}},
    // Big three dragons on the board.
    {76, BOARD_DEMO, 0, NO_BASE,
     {Hand(1, {12, 13, 14, 12, 13, 14, 16, 17, 18, 16, 17, 18, 41}), Called(2, 2, {39, 39, 39, 43, 43, 43}),
      Indicator(0, 1), NoSets(1)}},
    {77, BOARD_DEMO, 0, 76,
     {Hand(1, {12, 13, 14, 12, 13, 14, 16, 17, 18, 16, 17, 18, 19}),
      Called(2, 3, {39, 39, 39, 43, 43, 43, 41, 41, 41}), River(1, 1, {241})}},
    // A yakuhai example.
    {90, BOARD_DEMO, 2, NO_BASE,
     {Hand(1, {2, 3, 4, 8, 22, 23, 24, 15, 18, 18, 43, 43, 35}), River(1, 9, {29, 35, 43, 41, 18, 12, 7, 5, 11}),
      River(2, 9, {7, 11, 8, 39, 41, 12, 7, 9, 15}), River(3, 9, {9, 16, 6, 25, 24, 8, 22, 11, 16}), kRiverFour8,
      Riichi(3), Indicator(0, 31), NoSets(1), NoSets(2)}},
    {91, BOARD_DEMO, 2, 90, {River(2, 10, {7, 11, 8, 39, 41, 12, 7, 9, 15, 43})}},
    {92, BOARD_DEMO, 2, 91, {Hand(1, {2, 3, 4, 8, 22, 23, 24, 15, 18, 18, 35}), Called(1, 1, {43, 43, 43})}},
    {93, BOARD_DEMO, 2, 92,
     {River(1, 12, {29, 35, 43, 41, 18, 12, 7, 5, 11, 3, 4, 5}), River(2, 11, {7, 11, 8, 39, 41, 12, 7, 9, 1, 12, 18}),
      River(3, 11, {9, 16, 6, 25, 24, 8, 22, 11, 16, K, K}), River(4, 11, {35, 37, 2, 23, 11, 25, 9, 16, K, K, K})}},
    {94, BOARD_DEMO, 2, 93,
     {Hand(1, {2, 3, 4, 22, 23, 24, 25, 26, 18, 18, 18}),
      River(2, 12, {7, 11, 8, 39, 41, 12, 7, 9, 1, 12, 18, 27})}},
    // The called red dragons make the yaku; seat 2 dealt page 94's seven of pinzu.
    {95, BOARD_RESULT, 2, NO_BASE,
     {Winner(1), Discarder(2), ExampleHand({2, 3, 4, 22, 23, 24, 25, 26, 18, 18, 43, 43, 43}), WinningTile(27),
      Indicator(0, 39), NoRiichi(1)}},
    // The second example again, its called five a red one.
    {97, BOARD_RESULT, 2, NO_BASE,
     {Winner(1), Discarder(3), ExampleHand({2, 3, 4, 16, 22, 23, 24, 12, 13, 14, 205, 6, 7}), WinningTile(16),
      Called(1, 1, {205, 6, 7}), Indicator(0, 6), Riichi(3)}},
    // Thirteen orphans and the robbed kan.
    {113, BOARD_DEMO, 0, NO_BASE,
     {Hand(1, {1, 9, 11, 19, 21, 29, 31, 31, 35, 37, 39, 41, 43}),
      River(1, 18, {22, 28, 25, 2, 4, 13, 15, 14, 26, 24, 27, 23, 22, 22, 25, 5, 8, 6}), NoSets(1), NoSets(2),
      NoSets(4), NoKan(4)}},
    {114, BOARD_DEMO, 0, 113, {Called(4, 1, {33, 33, 33}), Kan(4, 1, 33), River(1, 1, {21})}},
    {115, BOARD_DEMO, 0, 114,
     {Hand(1, {12, 13, 14, 12, 13, 14, 16, 17, 18, 16, 17, 18, 18}),
      Hand(2, {43, 41, 39, 37, 35, 33, 29, 29, 21, 19, 11, 9, 1}), Called(4, 1, {31, 31, 31}), HandState(2, 1)},
     {Kan(4, 1, 0)}},
    // First-turn yakuman, eight in a row, nagashi mangan.
    {139, BOARD_DEMO, 0, NO_BASE, {kHand139, Indicator(0, 1), NoSets(1), NoSets(2), NoSets(3), NoSets(4), NoKan(4)}},
    {140, BOARD_DEMO, 0, 139, {}},
    {141, BOARD_DEMO, 0, 140, {Hand(1, {2, 3, 4, 12, 13, 14, 22, 23, 24, 16, 17, 18, 18})}},
    {142, BOARD_DEMO, 0, 141,
     {Hand(1, {2, 2, 2, 12, 12, 12, 22, 22, 22, 23, 24, 31, 33}),
      Hand(2, {18, 18, 17, 16, 24, 23, 22, 14, 13, 12, 4, 3, 2}), River(1, 1, {1}), HandState(2, 1)}},
    {145, BOARD_DEMO, 0, 142, {Called(3, 1, {1, 1, 1}), River(1, 1, {201})}},
    {146, BOARD_DEMO, 0, 145, {Called(1, 1, {1, 1, 1}), Kan(1, 1, 1), NoSets(3)},
     {Hand(2, {}), River(1, 0, {}), HandState(2, 0)}},
    {147, BOARD_DEMO, 0, 146,
     {Hand(2, {19, 18, 17, 16, 15, 14, 13, 12, 11, 4, 4, 3, 2}), River(1, 1, {201}), HandState(2, 1), NoSets(1),
      NoKan(1)}},
    {148, BOARD_DEMO, 0, 147, {}},
    {149, BOARD_DEMO, 0, 147, {}},
    {150, BOARD_DEMO, 0, 147,
     {Hand(1, {2, 3, 4, 12, 13, 14, 22, 23, 24, 16, 17, 18, 18}), River(1, 3, {19, 15, 35}),
      River(2, 3, {19, 25, 12}), River(3, 2, {21, 18}), River(4, 2, {21, 18}), WinningTile(18)},
     {Hand(2, {}), HandState(2, 0)}},
    {154, BOARD_DEMO, 0, NO_BASE,
     {kHand154, River(1, 18, {37, 35, 19, 19, 11, 39, 33, 31, 31, 9, 29, 29, 21, 11, 21, 33, 37, 37}),
      Indicator(0, 1), WinningTile(18), NoSets(1), NoKan(1), NoSets(2), NoKan(2), NoSets(3), NoKan(3), NoSets(4),
      NoKan(4)}},
    {155, BOARD_DEMO, 0, 154, {}},
    {156, BOARD_DEMO, 0, 154, {}},
    {159, BOARD_DEMO, 0, 154, {Called(1, 1, {3, 3, 3})}},
    {161, BOARD_DEMO, 0, 154,
     {Called(2, 1, {11, 11, 11}),
      River(1, 18, {37, 35, 19, 19, 211, 39, 33, 31, 31, 9, 29, 29, 21, 31, 21, 33, 37, 37})}},
    {162, BOARD_DEMO, 0, 161,
     {Called(1, 1, {21, 21, 21}), Kan(1, 1, 21), Kan(2, 1, 11), Called(3, 1, {33, 33, 33}), Kan(3, 1, 33),
      Called(4, 1, {13, 13, 13}), Kan(4, 1, 13),
      River(1, 15, {37, 35, 19, 19, 211, 39, 33, 31, 31, 9, 29, 29, 21, 31, 21, 0, 0, 0}), Indicator(1, 16),
      Indicator(2, 18), Indicator(3, 19)}},
    {163, BOARD_DEMO, 0, NO_BASE,
     {kHand154, Indicator(0, 1), Called(2, 1, {11, 11, 11}),
      River(1, 12, {37, 35, 19, 19, 211, 39, 33, 31, 31, 9, 29, 26}), NoSets(1), NoKan(1), NoKan(2), NoSets(3),
      NoKan(3), NoSets(4), NoKan(4)}},
    {164, BOARD_DEMO, 0, NO_BASE,
     {Hand(1, {2, 3, 5, 12, 13, 13, 21, 29, 33, 35, 37, 39, 39}), Indicator(0, 1), NoSets(2)}},
    {165, BOARD_DEMO, 0, NO_BASE,
     {kHand154, Indicator(0, 1), WinningTile(18), Hand(2, {29, 28, 27, 25, 24, 23, 17, 16, 15, 14, 13, 2, 2}),
      Called(2, 1, {12, 12, 12}), River(1, 10, {37, 35, 19, 19, 211, 39, 33, 31, 31, 9}),
      River(2, 10, {7, 11, 8, 39, 41, 16, 7, 9, 15, 9}), River(3, 10, {9, 16, 6, 25, 24, 8, 22, 11, 15, 12}),
      River(4, 9, {26, 37, 2, 23, 11, 25, 9, 16, 21}), HandState(2, 1)}},
};

// What the board pages draw before the board.
void BoardPageExtras(LessonPageId page) {
  // Both colours are read once per call. White serves the captions of pages 140 to 150, and
  // magenta those of pages 154 to 162.
  const ColorValue white = White();
  const ColorValue magenta = Magenta();
  // A page not listed here, including every BOARD_RESULT page, draws nothing extra. Small(18, ...)
  // runs only on pages 139 to 146, at a position that changes between them. Caption slots are
  // numbered from 0 again on each page.
  switch (page) {
    case 139: Small(18, 570, 303); break;
    case 140:
      Small(18, 570, 303);
      Caption(0, "○", 120, 370, white);
      break;
    case 141:
      Small(18, 570, 303);
      Caption(0, "『天和』", 120, 370, white);
      break;
    // Pages 142 and 145 place the same caption at y 70, and 145 adds a ×. Page 146 marks page
    // 141's first-turn caption with a × and moves it up from y 370 to y 70.
    case 142:
      Small(18, 570, 3);
      Caption(0, "『地和』", 120, 70, white);
      break;
    case 145:
      Small(18, 570, 3);
      Caption(0, "『地和』×", 120, 70, white);
      break;
    case 146:
      Small(18, 460, 303);
      Caption(0, "『天和』×", 120, 70, white);
      break;
    case 147: Caption(0, "『人和』", 120, 70, white); break;
    // Pages 148 and 149 keep page 147's slot 0 caption and add a second line in slot 1, 100 below
    // it at y 170.
    case 148:
      Caption(0, "『人和』", 120, 70, white);
      Caption(1, "『役満？』", 120, 170, white);
      break;
    case 149:
      Caption(0, "『人和』", 120, 70, white);
      Caption(1, "『役満』『倍満』『跳満』『満貫』『成立しない』", 120, 170, white);
      break;
    case 150: Caption(0, "『八連荘』", 120, 75, white); break;
    // Pages 154 to 162 all show the same magenta caption in slot 0 at (600, 315). Slot 1 tells
    // them apart: a ○ on 155 and 159, a × at the same spot on 161 and 162, and a longer line
    // higher up at y 170 on 156.
    case 154: Caption(0, "流局", 600, 315, magenta); break;
    case 155:
      Caption(0, "流局", 600, 315, magenta);
      Caption(1, "○", 130, 375, magenta);
      break;
    case 156:
      Caption(0, "流局", 600, 315, magenta);
      Caption(1, "流し満貫", 130, 170, magenta);
      break;
    case 159:
      Caption(0, "流局", 600, 315, magenta);
      Caption(1, "○", 130, 375, magenta);
      break;
    // Pages 161 and 162 share one body, so they draw identical extras even though their boards
    // differ.
    case 161:
    case 162:
      Caption(0, "流局", 600, 315, magenta);
      Caption(1, "×", 130, 375, magenta);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// 2. Picture pages
// ---------------------------------------------------------------------------

bool IsPicturePage(LessonPageId p) {
  // Accepts exactly the pages that DrawPicturePage has a case for, and no page of kBoardPages.
  // Gaps such as 62 and 87 to 89 belong to neither list. A page added here without a case draws
  // only the PicturePage backdrop. A case added without an entry here is never reached.
  if (p == 10 || p == 18 || (p >= 23 && p <= 61) || (p >= 63 && p <= 75)) return true;
  if ((p >= 78 && p <= 86) || p == 96 || p == 98) return true;
  if ((p >= 101 && p <= 112) || (p >= 116 && p <= 138)) return true;
  if (p == 143 || p == 144 || (p >= 151 && p <= 153) || (p >= 166 && p <= 169)) return true;
  return p >= 190 && p <= 198;
}

// Pages 38-44 show the four players at the table.
void TablePortraits(LessonPageId page) {
  // On pages 38 to 40 the calls for seats 2 and 4 pass 17 and 13; from page 41 the two values
  // swap. The calls for seats 1 and 3 are the same on every page.
  const bool early = page <= 40;
  SetLessonPortrait(9, 1, 300, 200);
  SetLessonPortrait(early ? 17 : 13, 2, 500, 100);
  SetLessonPortrait(4, 3, 300, 0);
  SetLessonPortrait(early ? 13 : 17, 4, 0, 100);
}

// The four seats' labels of pages 41-44, seat 1 first.
void SeatLabels(const char* a, const char* b, const char* c, const char* d) {
  // Each label sits 100 below the y of the matching SetLessonPortrait call, so seat 1's label at
  // (300, 300) lies under the portrait placed at (300, 200). Across pages 41 to 44 the labels turn
  // one seat per page. 『捨』 moves from seat 2 on page 41 to seats 3, 4 and then 1, and 『1』『2』『3』
  // follow it in seat order.
  Caption(0, a, 300, 300);
  Caption(1, b, 500, 200);
  Caption(2, c, 300, 100);
  Caption(3, d, 0, 200);
}

// Each RowOfNN helper is named for the first page that draws it and is reused by the later pages
// listed in DrawPicturePage. RowOf33 serves pages 33 and 34, and page 34 adds a three-tile row
// beneath it at y 223.
void RowOf33() {
  Row(42, 123, {3, 4, 5});
  Row(172, 123, {12, 13, 14, 15, 16});
  Row(382, 123, {17, 17});
  Row(532, 123, {23, 24, 25});
}
// Pages 47 and 48 both draw this row and differ only in their captions.
void RowOf47() {
  Row(42, 123, {21});
  Row(182, 123, {22, 23, 24});
}
// Drawn at y 323, below the y 123 line, so pages 55 and 56 can stack it under RowOf55.
void RowOf54() {
  Row(42, 323, {1, 2, 3, 7, 8, 9, 11, 11, 11, 31, 31, 31});
  Row(532, 323, {33, 33});
}
void RowOf55() { Row(42, 123, {1, 2, 3, 11, 12, 13, 17, 18, 19, 21, 22, 23, 29, 29}); }
void RowOf58() { Row(42, 123, {21, 21, 22, 22, 23, 23, 24, 25, 26, 31, 31, 31, 33, 33}); }
void RowOf66() { Row(42, 123, {1, 1, 1, 9, 9, 9, 11, 11, 11, 31, 31, 31, 33, 33}); }
// The same fourteen tiles as RowOf66, with a gap after each set of three. Pages 67 and 73 use it.
// RowOf69 has this shape too, with 19 and 21 in place of 31 and 33.
void RowOf67() { Row(42, 123, {1, 1, 1, _, 9, 9, 9, _, 11, 11, 11, _, 31, 31, 31, _, 33, 33}); }
void RowOf69() { Row(42, 123, {1, 1, 1, _, 9, 9, 9, _, 11, 11, 11, _, 19, 19, 19, _, 21, 21}); }
void RowOf79() {
  Row(42, 123, {11, 11});
  Row(132, 123, {31, 31, 31});
  Row(262, 123, {33, 33, 33});
  Row(442, 123, {35, 35, 35, _, 37, 37, 37});
}
void RowOf83() {
  Row(42, 123, {12, 12});
  Row(132, 123, {13, 13});
  Row(222, 123, {14, 14});
  Row(312, 123, {16});
  Row(362, 123, {18, 18, 18});
  Row(492, 123, {41, 41, 41});
}
// Starts at x 40 instead of 42 and passes a trailing 50. Page 108 and the right-hand groups of
// NineGatesWaits pass the same 50.
void RowOf85() { Row(40, 123, {11, 12, 13, 14, 15, 16, 17, 18, 19}, 50); }
void RowOf106() { Row(42, 123, {1, 9, 11, 19, 21, 29, 31, 33, 35, 37, 39, 41, 43}); }
void RowOf110() { Row(42, 123, {1, 9, 11, 19, 21, 29, 31, 33, 35, 37, 39, 41, 43, 43}); }
// Pairs takes only a y and the tiles and does its own horizontal layout. RowOf117 and RowOf119
// share their first four pairs and differ in the last three.
void RowOf117() { Pairs(123, {1, 1, 3, 3, 7, 7, 11, 11, 12, 12, 13, 13, 15, 15}); }
void RowOf119() { Pairs(123, {1, 1, 3, 3, 7, 7, 11, 11, 13, 13, 31, 31, 35, 35}); }
// Serves pages 121, 131, 132, 134, 135 and 136. Each page adds only its own caption of yaku read
// from these same fourteen tiles.
void RowOf121() { Pairs(123, {22, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27, 28, 28}); }
// Seven pairs laid out by hand, with a wider step between the third and fourth pair. Pages 123 and
// 124 draw it under different captions.
void RowOf123() {
  Row(42, 123, {22, 22});
  Row(132, 123, {23, 23});
  Row(222, 123, {24, 24});
  Row(352, 123, {15, 15});
  Row(442, 123, {16, 16});
  Row(532, 123, {17, 17});
  Row(622, 123, {6, 6});
}
// Two pairs of 24 side by side. Page 130 adds a × over them at (290, 85).
void RowOf129() {
  Row(222, 123, {24, 24});
  Row(312, 123, {24, 24});
}
void RowOf137() { Pairs(123, {2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}); }
// Threes, like Pairs, takes only a y. Pages 196 and 197 share this row, and 197's caption adds a
// ○.
void RowOf196() { Threes(123, {21, 22, 23, 24, 25, 26, 27, 28, 29, 27, 28, 29, 33, 33}); }

// Used by pages 166 and 167. Page 167 continues with slots 2 and 3 at y 135 and 165, keeping the
// 30 step between lines.
void Captions166() {
  Caption(0, "『流し満貫』", 120, 75);
  Caption(1, "『満貫ツモ』", 120, 105);
}

// Four lines at y 23, 123, 223 and 323 each split the same thirteen tiles (three 21, one each of
// 22 to 28, three 29) into a different grouping. Each line ends with a group at x 650 or 660.
// Together these right-hand groups cover every code from 21 to 29: 21 appears on the first and
// fourth lines, 29 on the first and third.
void NineGatesWaits() {
  Row(42, 23, {21, 21});
  Row(132, 23, {21, 22, 23});
  Row(262, 23, {24, 25, 26});
  Row(392, 23, {27, 28, 29});
  Row(522, 23, {29, 29});
  Row(660, 23, {21});
  Row(710, 23, {29});
  Row(42, 123, {21, 21, 21});
  Row(172, 123, {22, 23, 24, 25, 26, 27, 28});
  Row(462, 123, {29, 29, 29});
  Row(650, 123, {22, 25, 28}, 50);
  Row(42, 223, {21, 21});
  Row(132, 223, {21, 22, 23});
  Row(262, 223, {24, 25, 26, 27, 28});
  Row(472, 223, {29, 29, 29});
  Row(650, 223, {23, 26, 29}, 50);
  Row(42, 323, {21, 21, 21});
  Row(172, 323, {22, 23, 24, 25, 26});
  Row(382, 323, {27, 28, 29});
  Row(512, 323, {29, 29});
  Row(650, 323, {21, 24, 27}, 50);
}

// PicturePage runs first for every accepted page. The portraits of pages 38 to 44 come next, then
// the page's own rows and captions. A page with no case here gets only the backdrop.
void DrawPicturePage(LessonPageId page) {
  PicturePage();
  // The portraits are drawn before the switch, so pages 39 to 44 place their seat captions after
  // them.
  if (page >= 38 && page <= 44) TablePortraits(page);
  switch (page) {
    case 10:
      // The two amounts cancel, 18000 lost against 18000 gained, for the first worked example.
      Caption(0, "環 -18000", 20, 75);
      Caption(1, "七海 +18000", 20, 105);
      break;
    case 18:
      // The winner's +8700 is the loser's 7700 plus the 1000 riichi stick, both listed above it.
      // Captions steps 30 from y 75, the spacing that page 10 sets by hand.
      Captions(20, 75, 30, {"葵 -7700", "葵 リーチ棒:-1000", "七海 +8700"});
      break;
    case 23:
      Row(42, 123, {2, 3, 4, 5, 6, 7, 12, 13, 14, 21, _, 22, 23, 24});
      Caption(0, "『喰いタン』", 120, 75);
      break;
    case 24: Caption(0, "『後付け』", 220, 175); break;
    case 25: Caption(0, "『完全先付けルール』", 220, 175); break;
    case 26: Row(242, 123, {13, 14, 15}); break;
    case 27: Row(142, 123, {13, 14, 15, _, 39, 39, 39}); break;
    case 28: Row(42, 123, {2, 3, 4, 5, 6, 7, 12, _, 13, 14, 15, 39, 39, 39}); break;
    case 29: Row(42, 123, {3, 4, 5, 23, 24, 25, 39, _, 13, 14, 15, 39, 39, 41}); break;
    case 30: Row(42, 123, {3, 4, 5, 23, 24, 25, 12, _, 13, 14, 15, 12, 12, 12}); break;
    case 31: Row(42, 123, {3, 4, 5, 13, 14, 15, 23, 24, 25, 12, _, 12, 12, 12}); break;
    case 32:
      Row(42, 123, {3, 4, 5});
      Row(172, 123, {13, 14, 15, 16});
      Row(342, 123, {17, 18, 19});
      Row(522, 123, {23, 24, 25});
      break;
    case 33: RowOf33(); break;
    case 34:
      RowOf33();
      Row(162, 223, {11, 14, 17});
      // Slot numbers restart from 0 on each page, so the second caption takes slot 1 and keeps the
      // first.
      Caption(0, "×", 20, 75);
      Caption(1, "×", 170, 180);
      break;
    case 35:
      Caption(0, "『喰いタンアリナシ』", 120, 75);
      Caption(1, "『後付けアリナシ』", 120, 105);
      break;
    case 36: Captions(120, 75, 30, {"『頭跳ね』", "『ダブルロン』", "『トリプルロン』"}); break;
    case 37:
    case 38: Caption(0, "『頭跳ね』", 120, 75); break;
    case 39:
    case 40:
      // These captions reuse the positions of the seat 1 to 3 labels that SeatLabels draws on
      // pages 41 to 44. Page 40 adds two more at y 230 and 130, each 70 below its partner.
      Caption(0, "『牌を切る』", 300, 300);
      Caption(1, "『ロンをする』", 500, 200);
      Caption(2, "『ロンをする』", 300, 100);
      if (page == 40) {
        Caption(3, "『認められる』", 500, 230);
        Caption(4, "『認められない』", 300, 130);
      }
      break;
    case 41: SeatLabels("『3』", "『捨』", "『1』", "『2』"); break;
    case 42: SeatLabels("『2』", "『3』", "『捨』", "『1』"); break;
    case 43: SeatLabels("『1』", "『2』", "『3』", "『捨』"); break;
    case 44: SeatLabels("『捨』", "『1』", "『2』", "『3』"); break;
    case 45: Caption(0, "『喰い替え』", 300, 250); break;
    case 46: Row(42, 123, {21, 22, 23}); break;
    case 47:
      RowOf47();
      Captions(120, 25, 30, {"『全て認めない』", "『現物のみ認めない』", "『全て認める』"});
      break;
    case 48:
      RowOf47();
      Caption(0, "『現物のみ認めない』", 120, 55);
      break;
    case 49:
      Row(42, 123, {21, 22, 23, 24});
      Row(42, 323, {21});
      Row(582, 323, {22, 23, 24});
      Caption(0, "○『捨てれる』", 45, 85);
      Caption(1, "→　チー", 250, 320);
      Caption(2, "×『捨てれない』", 250, 350);
      break;
    case 50:
      Row(42, 123, {21, 21, 21, 21});
      Row(42, 323, {21});
      Row(582, 323, {21, 21, 21});
      Caption(0, "→　ポン", 250, 320);
      break;
    case 51:
      Row(42, 123, {21, 22, 23, 24, 25, 26, 27});
      Row(42, 323, {21, 22, 23, 24});
      Row(582, 323, {25, 26, 27});
      Caption(0, "○", 50, 280);
      Caption(1, "×", 170, 280);
      Caption(2, "→　ポン", 250, 320);
      break;
    case 52: Caption(0, "『染め手』", 250, 320); break;
    case 53: Row(42, 123, {3, 4, 5, 12, 13, 14, 15, 16, 17, 17, _, 23, 24, 25}); break;
    case 54: RowOf54(); break;
    case 55:
      RowOf55();
      RowOf54();
      break;
    case 56:
      RowOf55();
      RowOf54();
      Caption(0, "○", 450, 280);
      break;
    case 57:
      RowOf55();
      Caption(0, "『純チャンタ』", 120, 80);
      break;
    case 58:
      RowOf58();
      Caption(0, "『混一色』", 120, 80);
      break;
    case 59:
      RowOf58();
      Row(42, 223, {1, 1, 2, 2, 3, 3, 4, 5, 6, 31, 31, 31, 33, 33});
      Row(42, 323, {11, 11, 12, 12, 13, 13, 14, 15, 16, 31, 31, 31, 33, 33});
      break;
    case 60:
      Row(42, 123, {21, 21, 22, 22, 23, 23, 24, 25, 26, 28, 28, 28, 29, 29});
      Caption(0, "『清一色』", 120, 80);
      break;
    case 61:
      Caption(0, "『染め手』", 120, 80);
      Caption(1, "『混一色・清一色などのような一色手のことを示すのが一般的』", 120, 110);
      break;
    case 63:
      RowOf66();
      Caption(0, "『混老頭』", 120, 80);
      break;
    case 64:
      Row(42, 123, {1, 1, 1, 9, 9, 9, 11, 11, 11});
      Caption(0, "『混老牌』", 120, 80);
      break;
    case 65:
      Row(42, 123, {1, 2, 3, 7, 8, 9, 11, 11, 11, 31, 31, 31, 33, 33});
      Row(42, 323, {1, 1, 1, 9, 9, 9, 11, 11, 11, 31, 31, 31, 33, 33});
      break;
    case 66: RowOf66(); break;
    case 67: RowOf67(); break;
    case 68:
      RowOf66();
      Caption(0, "『混老頭＋対々和　合計4飜』", 120, 80);
      break;
    case 69:
      RowOf69();
      Caption(0, "『清老頭』", 120, 80);
      break;
    case 70:
      RowOf69();
      Caption(0, "『清老頭　役満』", 120, 80);
      break;
    case 71: Caption(0, "『役満手』", 120, 80); break;
    case 72: RowOf69(); break;
    case 73: RowOf67(); break;
    case 74:
      Caption(0, "国士無双,四暗刻,大三元,字一色,小四喜,大四喜", 20, 75);
      Caption(1, "緑一色,清老頭,四槓子,九蓮宝燈,天和,地和", 20, 105);
      break;
    case 75:
      Row(42, 123, {11, 12, 13, _, 14, 14, 39, _, 39, 39, 41, _, 41, 41, 43, _, 43, 43});
      Caption(0, "『大三元』", 120, 75);
      break;
    case 78:
      Row(42, 123, {11, 12, 13});
      Row(172, 123, {14, 15, 16});
      Row(302, 123, {39, 39});
      Row(442, 123, {41, 41, 41, _, 43, 43, 43});
      Caption(0, "『小三元』", 120, 75);
      break;
    case 79:
      RowOf79();
      Caption(0, "『大四喜』", 120, 75);
      break;
    case 80:
      Row(42, 123, {11, 11, 11});
      Row(172, 123, {31, 31});
      Row(262, 123, {33, 33, 33});
      Row(442, 123, {35, 35, 35, _, 37, 37, 37});
      Caption(0, "『小四喜』", 120, 75);
      break;
    case 81:
      RowOf79();
      Caption(0, "『大四喜　ダブル役満』", 120, 75);
      break;
    case 82:
      Row(42, 123, {31, 31, 31});
      Row(172, 123, {33, 33, 33});
      Row(302, 123, {35, 35});
      Row(402, 123, {41, 41, 41, _, 43, 43, 43});
      Caption(0, "『字一色』", 120, 75);
      break;
    case 83: RowOf83(); break;
    case 84:
      RowOf83();
      Caption(0, "『緑一色』", 120, 75);
      break;
    case 85: RowOf85(); break;
    // The braces give slot its own scope; without them, the later case labels would jump past its
    // initialisation, which C++ rejects.
    case 86: {
      RowOf85();
      int slot = 0;
      // Puts five ○ captions over RowOf85's tiles, in slots 0 to 4 at y 75. The uneven x steps of
      // 50, 50, 100 and 100 mark only the chosen tiles.
      for (int x : {90, 140, 190, 290, 390}) Caption(slot++, "○", x, 75);
      break;
    }
    case 96:
      PictureCell(kPicLargeSheet, 242, 223, 320, 171, 40, 57);
      PictureCell(kPicLargeSheet, 282, 223, 360, 171, 40, 57);
      PictureCell(kPicLargeSheet, 322, 223, 360, 114, 40, 57);
      break;
    case 98: Caption(0, "『卓ごとの取り決め』", 220, 175); break;
    case 101:
      Row(42, 123, {21, 22, 23});
      Row(172, 123, {24, 25, 26});
      Row(302, 123, {27, 28, 29, 29, 29});
      Row(602, 123, {21, 22, 23});
      break;
    case 102:
      Captions(20, 75, 30,
               {"『喰い下がり』", "『ポンやチーで副露を行って手を作った場合、", "飜数が本来のものより1飜下がること』"});
      break;
    case 103:
      Captions(20, 75, 30,
               {"『喰い下がり役』", "『三色同順』", "『一気通貫』", "『混全帯ヤオ九』", "『混老頭（3飜の場合のみ）』",
                "『混一色』", "『純全帯ヤオ九』", "『清一色』"});
      break;
    case 104:
      Threes(123, {1, 1, 1, 11, 11, 11, 21, 21, 21, 22, 23, 24, 33, 33});
      Caption(0, "『三色同刻』", 20, 75);
      break;
    case 105: Caption(0, "『特殊な形の役』", 20, 75); break;
    case 106:
      RowOf106();
      Caption(0, "『特殊な形の役』", 20, 75);
      break;
    case 107:
      RowOf106();
      Caption(0, "『＋Ｘ』", 20, 75);
      break;
    case 108: Row(42, 123, {1, 9, 11, 19, 21, 29, 31, 33, 35, 37, 39, 41, 43}, 50); break;
    case 109:
      Row(42, 123, {1, 9, 11, 19, 21, 29, 31, 33, 35, 37, 39, 41});
      Row(532, 123, {43, 43});
      break;
    case 110:
      RowOf110();
      Caption(0, "『国士無双』", 20, 75);
      break;
    case 111:
    case 112:
      // Page 111 reuses RowOf110. Page 112 draws the same row with a gap in place of 31, and both
      // pages then share the two captions.
      if (page == 111) RowOf110();
      else Row(42, 123, {1, 9, 11, 19, 21, 29, _, 33, 35, 37, 39, 41, 43, 43});
      Caption(0, "『国士無双』", 20, 45);
      Caption(1, "『役満』", 20, 75);
      break;
    case 116:
      Row(42, 123, {1, 1, 3, 3, 7, 7, 11, 11, 12, 12, 13, 13, 15, 15});
      Caption(0, "『七対子』", 20, 75);
      break;
    case 117:
      RowOf117();
      Caption(0, "『七対子』", 20, 75);
      break;
    case 118:
      RowOf117();
      Caption(0, "『七対子』", 20, 45);
      Caption(1, "『25符2飜』", 20, 75);
      break;
    case 119: RowOf119(); break;
    case 120: Pairs(123, {31, 31, 33, 33, 35, 35, 37, 37, 39, 39, 41, 41, 43, 43}); break;
    case 121: RowOf121(); break;
    case 122:
      Row(42, 123, {22, 22});
      Row(132, 123, {23, 23});
      Row(222, 123, {24, 24});
      Row(352, 123, {25, 25});
      Row(442, 123, {26, 26});
      Row(532, 123, {27, 27});
      break;
    case 123:
      RowOf123();
      Caption(0, "『二盃口（リャンペーコー）』", 20, 75);
      break;
    case 124:
      RowOf123();
      Caption(0, "『七対子』×『二盃口（リャンペーコー）』", 20, 75);
      break;
    case 125:
      Caption(0, "『高点法』", 20, 75);
      Caption(1, "『麻雀ではあがり手において最も点数が高くなるパターンを採用する』", 20, 105);
      break;
    case 126: RowOf119(); break;
    case 127: Pairs(123, {22, 22, 23, 23, 24, 24, 15, 15, 16, 16, 17, 17, 6, 6}); break;
    case 128: Pairs(123, {22, 22, 23, 23, 24, 24, 24, 24, 25, 25, 26, 26, 6, 6}); break;
    case 129: RowOf129(); break;
    case 130:
      RowOf129();
      Caption(0, "×", 290, 85);
      break;
    case 131: RowOf121(); break;
    case 132:
      RowOf121();
      Caption(0, "『タンヤオ、清一色、二盃口？』", 120, 75);
      break;
    case 133: Threes(123, {22, 23, 24, 22, 23, 24, 25, 26, 27, 25, 26, 27, 28, 28}); break;
    case 134:
      RowOf121();
      Caption(0, "『平和』", 120, 75);
      break;
    case 135:
      RowOf121();
      Caption(0, "『タンヤオ、平和、清一色、二盃口』", 120, 75);
      break;
    case 136:
      RowOf121();
      Caption(0, "『タンヤオ、チートイ、清一色』", 120, 75);
      break;
    case 137: RowOf137(); break;
    case 138:
      RowOf137();
      Caption(0, "『大車輪』", 120, 75);
      break;
    case 143: Caption(0, "『地和』", 120, 75); break;
    case 144: Caption(0, "『天、地、人』", 120, 75); break;
    case 151:
    case 152:
      Caption(0, "『八連荘』", 20, 75);
      // Pages 151 and 152 share slot 0. Only the slot 1 sentence differs, and page 152's version
      // carries an extra ○ inside it.
      Caption(1,
              page == 151 ? "『一人のプレイヤーが8回連続であがった場合に成立する役満』"
                          : "『一人のプレイヤーが8回○連続であがった場合に成立する役満』",
              20, 105);
      break;
    case 153:
      // The first line is the win before the run. The next eight count 1 to 8, and the eighth is
      // marked as the one that completes it.
      Captions(20, 75, 30,
               {"東一局0本場：北家和了", "（1回目）東二局0本場：西家和了", "（2回目）東三局0本場：南家和了",
                "（3回目）東四局0本場：親和了", "（4回目）東四局1本場：親和了", "（5回目）東四局2本場：親和了",
                "（6回目）東四局3本場：親和了", "（7回目）東四局4本場：親和了", "（8回目 ←ここで成立"});
      break;
    case 166: Captions166(); break;
    case 167:
      Captions166();
      Caption(2, "『三倍満ツモ』", 120, 135);
      Caption(3, "『成立しない』", 120, 165);
      break;
    case 168:
      Row(42, 123, {1, 1, 1, 2, 2, 2, 3, 3, 3, 21, 21, 33, 33, 33});
      Row(42, 323, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 33, 33});
      Caption(0, "『三連刻（サンレンコー）』『四連刻（スーレンコー）", 120, 75);
      break;
    case 169:
      Captions(20, 75, 30,
               {"『役数当てクイズ』・符数と飜数を正確に当てること。", "満貫以上でも同じ", "あがりは全てロン扱い",
                "ドラあり、リーチなし、裏ドラ・カンドラなし", "高点法で計算すること",
                "クイズ中に限り、単独役満はないものとする"});
      break;
    case 190: NineGatesWaits(); break;
    case 191:
      Row(42, 123, {21, 21, 21, 21, 23, 24, 25, 26, 27, 28, 29, 29, 29});
      Caption(0, "『九蓮宝燈』", 20, 75);
      break;
    case 192:
      Row(42, 123, {21, 22, 23, 24, 25, 26, 27, 28, 29, 29, 29, _, _, 21, 21, 21});
      Caption(0, "×『九蓮宝燈』", 20, 75);
      break;
    case 193:
      Row(42, 123, {21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 31, 31});
      Row(532, 123, {33, 33});
      Caption(0, "『一気通貫』", 20, 75);
      break;
    case 194:
      Threes(123, {21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 31, 31, 33, 33});
      Caption(0, "『一気通貫』", 20, 75);
      break;
    case 195:
      Threes(123, {21, 22, 23, 23, 24, 25, 26, 27, 28, 27, 28, 29, 33, 33});
      Caption(0, "『一気通貫』", 20, 75);
      break;
    case 196:
      RowOf196();
      Caption(0, "『一気通貫』", 20, 75);
      break;
    case 197:
      RowOf196();
      Caption(0, "○『一気通貫』", 20, 75);
      break;
    case 198:
      Row(42, 123, {21, 21, 22, 22, 23, 23});
      Row(292, 123, {24, 25, 26});
      Row(422, 123, {27, 28, 29});
      Row(552, 123, {33, 33});
      Caption(0, "○", 20, 75);
      break;
    default: break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. The page function
// ---------------------------------------------------------------------------

void DrawLessonPageTableRules(LessonPageId page) {
  // Reset before the lookup so that a picture page, or a page neither list holds, does not keep
  // the board mode of the page shown before it. A board page's entry carries its own mode.
  LessonBoardMode = BOARD_NONE;
  // RunBoardPage reports whether kBoardPages holds the page. Extras run only in that case, and the
  // return keeps a board page from also reaching the picture check.
  if (RunBoardPage(kBoardPages, page)) {
    BoardPageExtras(page);
    return;
  }
  // A page in neither list, such as 16, 19 to 21, 62 or 87 to 89, draws nothing beyond the reset
  // board mode.
  if (IsPicturePage(page)) DrawPicturePage(page);
}
