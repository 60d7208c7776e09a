// Lesson chapter 5: three worked examples on the board, then furiten and its
// variants, the discard, the penalty for a breach, the winning tiles, suji,
// passing over a win, a board whose example scores change, choosing and
// building waits, compound and irregular waits, and the wait quiz's opening.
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

// Draws each page of this lesson chapter either from a table of board pages or from a switch of
// picture pages. DrawLessonPageFuriten clears LessonBoardMode, lets RunBoardPage claim any id
// listed in kBoardPages, and then adds that page's small item and magenta marks through
// BoardPageExtras. Any other id reaches DrawPicturePage only when IsPicturePage accepts it. Each
// table entry holds a page id, a mode, a preset, NO_BASE or the id of another entry in the same
// table, and an item list. Board ids and picture ids never overlap, and for an id in neither set
// this function draws nothing after the reset.
constexpr TileCode _ = GAP;
// K (KEEP) appears only inside the river and hand lists of board entries 5, 10, 15 and 89. _ (GAP)
// appears only in picture rows, where it leaves a hole between tile groups.
constexpr int32_t K = KEEP;

// ---------------------------------------------------------------------------
// 1. Board and result pages
// ---------------------------------------------------------------------------
constexpr BoardItem kRiverOne27 = River(1, 9, {21, 35, 43, 41, 18, 12, 7, 5, 7});
// Seat 2's and seat 3's rivers here are shared by entries 5, 27 and 63, and seat 1's river above
// is shared by entries 5 and 27.
constexpr BoardItem kRiverTwo27 = River(2, 9, {7, 11, 8, 39, 41, 12, 7, 9, 15});
constexpr BoardItem kRiverThree27 = River(3, 9, {9, 16, 6, 25, 24, 8, 22, 11, 12});
// Seat 4's finished river, used on entries 6, 27, 32 and 58. Entry 5 draws the same river with 21
// moved to the seventh slot and K in the ninth, and entry 6 then swaps in this one.
constexpr BoardItem kRiverFour27 = River(4, 9, {26, 37, 2, 23, 11, 25, 9, 16, 21});
// Holds the same thirteen codes as the picture row RowOf36, without its gap, and serves as seat
// 1's hand on entries 30 and 32.
constexpr BoardItem kFuritenHand = Hand(1, {1, 2, 3, 2, 3, 6, 6, 6, 7, 7, 26, 27, 28});
// Four three-tile calls for seat 1, paired on entry 87 with a one-tile hand. Entry 88 replaces
// them with a call whose last group is 31, 31, 31 instead of 35, 35, 35.
constexpr BoardItem kFourSets = Called(1, 4, {33, 33, 33, 1, 2, 3, 12, 13, 14, 35, 35, 35});

// Pages 1-3 set the seats as preset 3 sets them.
constexpr BoardPage kBoardPages[] = {
    // The first worked example.
    {1, BOARD_DEMO, 3, NO_BASE, {Hand(1, {1, 1, 2, 2, 3, 3, 6, 6, 7, 21, 26, 28, 37}), Indicator(0, 5)}},
    {2, BOARD_DEMO, 3, 1, {River(4, 1, {26})}},
    {3, BOARD_DEMO, 3, 2, {Hand(1, {1, 1, 2, 2, 3, 3, 6, 6, 7, 7, 26, 28, 37})}},
    {4, BOARD_DEMO, 3, 3, {River(1, 1, {21})}},
    {5, BOARD_DEMO, 3, 4,
     {Called(4, 1, {41, 41, 41}), kRiverOne27, kRiverTwo27, kRiverThree27,
      River(4, 9, {26, 37, 2, 23, 11, 25, 21, 16, K})}},
    {6, BOARD_DEMO, 3, 5, {kRiverFour27}},
    {7, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(4), Discarder(1), ExampleHand({1, 2, 3, 11, 12, 13, 21, 21, 27, 28, 41, 41, 41}),
      WinningTile(26), Indicator(0, 4), Riichi(3), Called(4, 1, {})}},
    // The second.
    {8, BOARD_DEMO, 3, NO_BASE, {Hand(1, {12, 13, 14, 11, 13, 31, 31, 33, 33, 35, 35, 35, 37})}},
    {9, BOARD_DEMO, 3, 8, {River(1, 1, {21})}},
    {10, BOARD_DEMO, 3, 9,
     {Hand(1, {12, 13, 14, 11, 13, 33, 33, 35, 35, 35, 37}), Called(1, 1, {31, 31, 31}), River(1, 3, {21, 35, K}),
      River(2, 2, {1, 11}), River(3, 2, {9, 16}), River(4, 3, {26, 37, 31})}},
    {11, BOARD_DEMO, 3, 10,
     {Hand(1, {12, 2, 3, 33, 33, 35, 35, 35}), Called(1, 2, {31, 31, 31, 37, 37, 37}),
      River(1, 6, {21, 35, 9, 16, 6, 25}), River(2, 6, {1, 11, 21, 35, 43, 1}), River(3, 6, {9, 16, 12, 7, 5, 7}),
      River(4, 7, {26, 37, 31, 8, 39, 41, 31})}},
    {12, BOARD_DEMO, 3, 11, {Hand(1, {2, 3, 33, 33, 35, 35, 35}), River(1, 7, {21, 35, 9, 16, 6, 25, 12})}},
    {13, BOARD_DEMO, 3, 12, {River(2, 7, {1, 11, 21, 35, 43, 1, 5})}},
    {14, BOARD_DEMO, 3, 13, {Called(3, 1, {4, 4, 4, 4})}},
    {15, BOARD_DEMO, 3, 13,
     {Called(3, 1, {4, 4, 4}), River(2, 8, {1, 11, 21, 35, 43, 1, 5, K}), River(3, 6, {9, 16, 12, 7, 5, 7, K, 17}),
      Riichi(3)}},
    {16, BOARD_DEMO, 3, 15,
     {River(2, 7, {1, 11, 21, 35, 43, 1, 5}), River(3, 7, {9, 16, 12, 7, 5, 7, 17}),
      River(4, 8, {26, 37, 31, 8, 39, 41, 31, 16}), Riichi(4)},
     {Riichi(3)}},
    {17, BOARD_DEMO, 3, 16, {Hand(1, {2, 3, 33, 33, 35, 35, 35, 18})}},
    {18, BOARD_DEMO, 3, 17, {Kan(3, 1, 2), River(1, 8, {21, 35, 9, 16, 6, 25, 12, 18})}},
    {19, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(3), Discarder(1), ExampleHand({4, 4, 4, 11, 12, 13, 1, 2, 3, 1, 1, 18, 18}),
      WinningTile(18), Indicator(0, 4), Riichi(3)}},
    // The third.
    {20, BOARD_DEMO, 3, NO_BASE,
     {Hand(1, {1, 2, 3, 11, 12, 13, 21, 23, 27, 28, 29, 29, 29}), River(1, 7, {21, 35, 9, 16, 6, 25, 15}),
      River(2, 7, {1, 11, 21, 35, 43, 1, 5}), River(3, 7, {9, 16, 12, 7, 5, 7, 17}),
      River(4, 8, {26, 37, 12, 12, 39, 41, 31, 16}), Riichi(3)}},
    {21, BOARD_DEMO, 3, 20, {River(1, 8, {21, 35, 9, 16, 6, 25, 15, 5}), Riichi(2)}, {Riichi(3)}},
    {22, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(2), Discarder(1), ExampleHand({2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 22, 23, 24}),
      WinningTile(5), Indicator(0, 4), Riichi(2)}},
    // Furiten, discards, penalties, passing over, score situations.
    {24, BOARD_DEMO, 0, NO_BASE,
     {Hand(1, {2, 3, 4, 12, 13, 14, 22, 23, 24, 23, 24, 25, 26}), River(1, 3, {23, 15, 35}),
      River(2, 3, {19, 25, 12}), River(3, 2, {21, 18}), River(4, 2, {21, 18}), Riichi(1), Indicator(0, 1)}},
    {25, BOARD_DEMO, 0, 24, {}},
    {27, BOARD_DEMO, 0, NO_BASE,
     {Hand(1, {1, 1, 2, 2, 3, 3, 6, 6, 7, 7, 26, 28, 37}), Called(4, 1, {41, 41, 41}), kRiverOne27, kRiverTwo27,
      kRiverThree27, kRiverFour27, Riichi(3), Indicator(0, 5)}},
    {28, BOARD_DEMO, 0, 27, {}},
    {29, BOARD_DEMO, 0, 27, {}},
    {30, BOARD_DEMO, 0, 27,
     {kFuritenHand, Hand(2, {5, 4, 4, 3, 2, 14, 13, 12, 25, 25, 24, 23, 22}),
      River(1, 10, {21, 35, 43, 41, 18, 12, 7, 5, 7, 6}), HandState(2, 1)}},
    {32, BOARD_DEMO, 0, NO_BASE,
     {kFuritenHand, River(1, 9, {21, 35, 43, 41, 18, 12, 27, 11, 27}), River(2, 9, {37, 11, 8, 39, 41, 12, 7, 9, 15}),
      River(3, 9, {9, 16, 6, 25, 24, 8, 22, 1, 12}), kRiverFour27, Riichi(2), Indicator(0, 5)}},
    {33, BOARD_DEMO, 0, 32, {}},
    {34, BOARD_DEMO, 0, 32,
     {River(1, 10, {21, 35, 43, 41, 18, 12, 27, 11, 27, 35}), River(2, 10, {37, 11, 8, 39, 41, 12, 7, 9, 15, 4})}},
    {35, BOARD_DEMO, 0, 34, {}},
    {58, BOARD_DEMO, 0, NO_BASE,
     {Hand(1, {22, 23, 24, 25, 6, 6, 7, 7, 8, 8, 26, 27, 28}),
      River(1, 10, {21, 35, 43, 41, 18, 12, 27, 11, 27, 35}), River(2, 10, {37, 11, 8, 39, 41, 12, 7, 9, 22, 22}),
      River(3, 9, {9, 16, 6, 25, 24, 8, 22, 1, 12}), kRiverFour27, Indicator(0, 5)}},
    {60, BOARD_DEMO, 0, 58,
     {River(1, 9, {21, 35, 43, 41, 18, 12, 27, 11, 27}), River(2, 9, {37, 11, 8, 39, 41, 12, 7, 13, 22}),
      River(3, 9, {9, 16, 6, 25, 24, 8, 22, 1, 22}), River(4, 8, {26, 37, 2, 23, 11, 25, 9, 16})}},
    {61, BOARD_DEMO, 0, 58,
     {River(2, 10, {37, 11, 8, 39, 41, 12, 7, 13, 15, 22}), River(4, 9, {26, 37, 2, 23, 11, 25, 9, 16, 22})}},
    {63, BOARD_DEMO, 0, NO_BASE,
     {Hand(1, {11, 12, 3, 1, 2, 3, 21, 22, 23, 11, 11, 17, 18}), River(1, 9, {21, 35, 43, 41, 18, 12, 7, 11, 7}),
      kRiverTwo27, kRiverThree27, River(4, 9, {26, 37, 2, 23, 11, 25, 9, 16, 11}), Indicator(0, 5),
      Scores({35000, 25000, 25000})}},
    {64, BOARD_DEMO, 0, 63, {Scores({35000, 9000, 25000})}},
    {65, BOARD_DEMO, 0, 63, {Scores({31000, 21000, 17000})}},
    {66, BOARD_DEMO, 0, 63, {Scores({19000, 25000, 25000})}},
    {71, BOARD_DEMO, 0, 63, {Riichi(2)}, {Scores({})}},
    // Waits on the board.
    {87, BOARD_DEMO, 0, NO_BASE, {Hand(1, {1}), kFourSets, Riichi(2), Indicator(0, 5)}},
    {88, BOARD_DEMO, 0, 87,
     {Hand(1, {35, 35, 35, 35, 35, 35, 35, 35, 35, 35, 35, 35, 35}),
      Called(1, 4, {33, 33, 33, 1, 2, 3, 12, 13, 14, 31, 31, 31}), River(1, 5, {21, 29, 9, 11, 8}),
      River(2, 5, {1, 11, 231, 35, 37}), River(3, 5, {9, 16, 12, 15, 233}), River(4, 4, {29, 35, 202, 25})},
     {Riichi(2)}},
    {89, BOARD_DEMO, 0, NO_BASE,
     {Hand(1, {2, 3, 5, 12, 13, 13, 22, 23, 27, 15, 13, 18, 12}), Hand(4, {K, K, K, K, K, K, K, K, 35}),
      Called(3, 4, {33, 33, 33, 1, 2, 3, 12, 13, 14, 31, 31, 31}), River(1, 4, {21, 29, 9, 11}),
      River(2, 4, {1, 202, 231, 212}), River(3, 4, {9, 16, 12, 15}), River(4, 4, {29, 35, 12, 233}), Riichi(2),
      Indicator(0, 5)}},
    {90, BOARD_DEMO, 0, 89, {River(1, 5, {21, 29, 9, 11, 35}), HandState(3, 1)}},
};

// What the board pages draw before the board.
void BoardPageExtras(LessonPageId page) {
  // Fetched once, and every caption in the second switch except page 71's passes it.
  const ColorValue magenta = Magenta();
  switch (page) {
    // Board entries 5, 6, 27–29, 63–66 and 71 all get the same small item at (562, 545). Pages 28,
    // 29 and 71 also receive a caption from the next switch, because the two switches run one
    // after the other.
    case 5: case 6: case 27: case 28: case 29: case 63: case 64: case 65: case 66: case 71:
      Small(19, 562, 545);
      break;
    default: break;
  }
  // Caption's first argument is a slot number. Page 29 fills slots 0 and 1 with two circles 30
  // apart on the same line, and every other page uses slot 0 alone.
  switch (page) {
    case 24: Caption(0, "『フリテン』", 320, 75, magenta); break;
    case 25: Caption(0, "○", 110, 405, magenta); break;
    case 28: Caption(0, "○", 110, 175, magenta); break;
    case 29:
      Caption(0, "○", 320, 315, magenta);
      Caption(1, "○", 350, 315, magenta);
      break;
    case 33: Caption(0, "○", 350, 175, magenta); break;
    case 35: Caption(0, "×", 410, 75, magenta); break;
    // Entries 60 and 61 both build on 58, and all three show this caption at the same place.
    case 58: case 60: case 61: Caption(0, "ロン", 450, 375, magenta); break;
    // This mark is drawn without a color argument, so it takes Caption's default color rather than
    // magenta.
    case 71: Caption(0, "×", 120, 75); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// 2. Picture pages
// ---------------------------------------------------------------------------

bool IsPicturePage(LessonPageId p) {
  // A page counts as a picture page only inside these fixed ids and ranges. For example, 41 and 47
  // fall between the ranges 36–40, 42–46 and 48–56 and return false, as does 120 between 119 and
  // 121. Every id in kBoardPages falls outside all of them.
  if (p == 23 || p == 26 || p == 31 || (p >= 36 && p <= 40) || (p >= 42 && p <= 46)) return true;
  if ((p >= 48 && p <= 56) || p == 59 || p == 62 || p == 69) return true;
  if ((p >= 76 && p <= 86) || (p >= 91 && p <= 98)) return true;
  return (p >= 101 && p <= 119) || (p >= 121 && p <= 123);
}

// Draws three caption lines starting at (20, 75). Page 23 uses them, and page 38 draws them on top
// of RowsOf37's rows.
void Captions23() {
  Captions(20, 75, 30,
           {"『フリテン』", "『自分の河に自分のあがり牌がある、もしくは他家から出たあがり牌を",
            "ロンせずに見逃すと、他家からあがることができなくなるというルール』"});
}
// Holds the same thirteen codes as kFuritenHand, with a gap before the last two. Pages 36, 37 and
// 38 all start from this row.
void RowOf36() { Row(42, 323, {1, 2, 3, 2, 3, 6, 6, 6, 7, 7, 26, _, 27, 28}); }
// Adds a lone tile 100 above the hand row, at y 223 against the hand's 323.
void RowsOf37() {
  RowOf36();
  Row(42, 223, {1});
}
// Any value other than 0 or one of the five y values draws nothing. Pages 78, 79 and 80 pass 43,
// 223 and 293, so the rows at 123 and 363 appear only on page 77.
void Rows77(int only) {
  // Page 77's five rows; `only` picks one by its y (0: all of them).
  struct R { int y; std::initializer_list<TileCode> tiles; };
  const R rows[] = {
      {43, {1, 2, 3, 7, 8, 9, 11, 12, 13, 17, 18, 22, 22}},
      {123, {2, 3, 4, 12, 13, 14, 22, 23, 24, 25, 25, 26, 26}},
      {223, {1, 3, 7, 8, 9, 11, 12, 13, 21, 22, 23, 31, 31}},
      {293, {1, 2, 7, 8, 9, 11, 12, 13, 21, 22, 23, 31, 31}},
      {363, {1, 2, 3, 7, 8, 9, 11, 12, 13, 21, 22, 23, 31}},
  };
  // The y doubles as the selection key, so two rows given the same y would always be drawn
  // together.
  for (const R& r : rows)
    if (only == 0 || only == r.y) Row(42, r.y, r.tiles);
}
// Shared by pages 96 and 98, and page 98 adds a second split of the same four tiles, 5, 5, 5 and
// 7, below it.
void RowOf96() {
  Row(402, 123, {5, 5, 5});
  Row(532, 123, {7});
}
// Shared by page 105 and page 107, which adds a caption above it.
void RowOf105() { Row(122, 123, {12, 13, 14, 14, 14, 37, 37}); }
// Shared by pages 113 and 114, and page 114 adds three more groups at y 223.
void RowOf113() {
  Row(122, 123, {12, 12});
  Row(212, 123, {13, 13, 13});
  Row(342, 123, {13, 14});
}

// Resets to a blank picture page, then draws only what this page's case asks for. Row takes the
// left x before the y, and every id IsPicturePage accepts has a case here.
void DrawPicturePage(LessonPageId page) {
  PicturePage();
  switch (page) {
    case 23: Captions23(); break;
    case 26: Captions(20, 75, 30, {"『捨て牌』", "『自分の手の中から不要と判断され、捨てられる牌』"}); break;
    case 31:
      Captions(20, 75, 30, {"『チョンボ』", "『何かしらのルール違反を犯すこと。満貫分の罰符支払いが発生する』"});
      break;
    case 36: RowOf36(); break;
    case 37: RowsOf37(); break;
    case 38:
      RowsOf37();
      Captions23();
      break;
    case 39: Caption(0, "『あがり牌』", 20, 75); break;
    case 40:
      Captions(20, 75, 30,
               {"『フリテン』", "『あがり牌の一つでもフリテンの条件を満たすと、", "他の牌でもあがれなくなる』"});
      break;
    case 42:
      Row(42, 323, {21, 21, 21, 21, 23, 24, 25, 26, 27, 28, 29, 29, 29});
      Row(42, 223, {24});
      break;
    case 43:
      Captions(20, 75, 30,
               {"『フリテン』", "『フリテン状態になると他家からのロンあがりはできなくなるが、", "ツモあがりは可能』"});
      break;
    case 44:
      Row(42, 123, {1, 2, 3, 7, 8, 9, 11, 12, 13, 21, 22, 23, 31});
      Row(42, 223, {2, 3, 4, 12, 13, 14, 22, 23, 24, 25, 25, 26, 26});
      Row(42, 323, {1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9});
      break;
    // The three codes at x 662 stand apart from the eleven-tile row, and one more 43 sits above it
    // at y 223.
    case 45:
      Row(42, 323, {1, 1, 1, 2, 2, 2, 3, 3, 3, 7, 7});
      Row(662, 323, {43, 43, 43});
      Row(42, 223, {43});
      break;
    case 46:
      Row(42, 23, {1});
      Row(42, 123, {2, 3, _, 15, 16, 17, 3, 3, 3, 7, 7, _, _, 33, 33, 33});
      Row(42, 223, {9});
      Row(42, 323, {7, 8, _, 15, 16, 17, 3, 3, 3, 7, 7, _, _, 33, 33, 33});
      break;
    case 48:
      Row(42, 223, {1});
      Row(42, 323, {2, 3, 15, 16, 17, 3, 3, 3, 7, 7, 33, 33, 33});
      break;
    // Draws six two-tile rows for t = 12 to 17. The first is at x 42, the second at 152, and each
    // after that is 100 further right, so t = 17 draws {17, 18} at x 552.
    case 49: {
      int x = 42;
      for (TileCode t = 12; t <= 17; ++t) {
        Row(x, 123, {t, t + 1});
        x = (x == 42) ? 152 : x + 100;
      }
      break;
    }
    case 50: Row(42, 123, {4, 5, 6, 7, 8}); break;
    case 51:
      Row(42, 123, {4, 5});
      Row(152, 123, {6, 7, 8});
      Row(42, 223, {4, 5, 6, _, 7, 8});
      break;
    case 52: Row(122, 123, {26, 27, 28}); break;
    case 53:
      Row(42, 123, {21, 22});
      Row(152, 123, {23});
      Row(202, 123, {27, 28, 29});
      Row(42, 223, {22, 23, 24, _, 23, 24, 25});
      Row(352, 223, {24, 25, 26});
      Row(502, 223, {25, 26, 27});
      Row(652, 223, {26, 27, 28});
      break;
    case 54:
      Captions(20, 75, 30,
               {"『筋牌』", "『順子を作るために両面待ち塔子を作った際、", "順子を成立させるために必要なある牌のもう一つの牌』"});
      break;
    case 55: Row(42, 123, {1, 3}); break;
    case 56: Row(42, 123, {11, 14, 17, _, 12, 15, 18, 13, 16, 19}); break;
    case 59:
      Captions(20, 75, 30,
               {"『山越し』", "『リーチをしていないテンパイの場合、他家からのあがり牌を一度",
                "見逃しても、次巡以降になるとあがることができるようになる』"});
      break;
    case 62: Row(42, 123, {12, 13, 2, 3, 4, 22, 23, 24, 15, 16, 17, 18, 18}); break;
    case 69: Caption(0, "-16000-----0-----+16000", 120, 75); break;
    case 76: Caption(0, "『待ちの選び方・作り方』", 120, 75); break;
    case 77: Rows77(0); break;
    case 78: Rows77(43); break;
    case 79: Rows77(223); break;
    case 80: Rows77(293); break;
    case 81: Row(282, 123, {25, 26, 27, 28, 29}); break;
    case 82: Row(42, 293, {1, 1, 7, 8, 9, 11, 12, 13, 25, 26, 27, 28, 29}); break;
    case 83: Row(42, 123, {11, 11, 11, 7, 7, 7, 25, 26, 27, 28, 29, 33, 33}); break;
    // Splits page 81's five codes, at the same x, in two ways: 25 26 27 | 28 29 on top and 25 26 |
    // 27 28 29 below.
    case 84:
      Row(282, 123, {25, 26, 27, _, 28, 29});
      Row(282, 223, {25, 26, _, 27, 28, 29});
      break;
    case 85: Row(42, 123, {16, 16, 7, 8, 9, 17, 18, 19, 27, 28, 29, 33, 33}); break;
    case 86: Row(42, 123, {16, 16, 16, 17, 18, 19, 17, 18, 19, 27, 28, 29, 33}); break;
    case 91: Caption(0, "『待ちの複合と変則待ち』", 20, 75); break;
    case 92: Row(402, 123, {25, 26, 27, 28, 29}); break;
    case 93: Row(402, 123, {12, 13, 14, 15}); break;
    // Splits page 93's four codes in two ways: 12 | 13 14 15 on the upper line and 12 13 14 | 15
    // on the lower.
    case 94:
      Row(402, 123, {12});
      Row(452, 123, {13, 14, 15});
      Row(402, 223, {12, 13, 14});
      Row(532, 223, {15});
      break;
    case 95:
      Row(402, 123, {5});
      Row(452, 123, {5, 5, 7});
      break;
    case 96: RowOf96(); break;
    case 97:
      Row(402, 123, {5, 5});
      Row(502, 123, {5, 7});
      break;
    case 98:
      RowOf96();
      Row(402, 223, {5, 5});
      Row(502, 223, {5, 7});
      break;
    case 101: Row(122, 123, {13, 13, 13, 14, 15, 16, 18}); break;
    // Shows two splits of page 101's seven codes: 13 13 13 | 14 15 | 16 | 18 on the upper line and
    // 13 13 | 13 14 15 | 16 18 on the lower.
    case 102:
      Row(122, 123, {13, 13, 13});
      Row(252, 123, {14, 15});
      Row(342, 123, {16});
      Row(392, 123, {18});
      Row(122, 223, {13, 13});
      Row(212, 223, {13, 14, 15});
      Row(342, 223, {16, 18});
      break;
    case 103: Row(122, 123, {12, 13, 14, 15, 16}); break;
    // Splits page 103's codes 12–16 as 12 13 | 14 15 16 above and 12 13 14 | 15 16 below.
    case 104:
      Row(122, 123, {12, 13});
      Row(212, 123, {14, 15, 16});
      Row(122, 223, {12, 13, 14});
      Row(252, 223, {15, 16});
      break;
    case 105: RowOf105(); break;
    case 106:
      Row(122, 123, {12, 13, 14});
      Row(252, 123, {14, 14});
      Row(342, 123, {37, 37});
      Row(122, 223, {12, 13});
      Row(212, 223, {14, 14, 14});
      Row(342, 223, {37, 37});
      break;
    case 107:
      RowOf105();
      Caption(0, "『エントツ待ち』", 120, 75);
      break;
    case 108: Row(122, 123, {11, 11, 12, 12, 12, 13, 13}); break;
    case 109:
      Row(122, 123, {11, 12, 13});
      Row(252, 123, {11, 12});
      Row(342, 123, {13});
      Row(392, 123, {12});
      Row(122, 223, {12, 12});
      Row(212, 223, {11, 12, 13});
      Row(342, 223, {11, 13});
      break;
    case 110:
    case 111:
      Row(122, 123, {11, 11});
      Row(212, 123, {12, 12, 12});
      // The two pages differ only in the first code of this last group: page 110 draws {13, 13}
      // and page 111 draws {12, 13}.
      Row(342, 123, {page == 110 ? 13 : 12, 13});
      break;
    case 112:
      Row(122, 123, {11, 12, 13});
      Row(252, 123, {12, 13});
      Row(342, 123, {12, 12});
      Row(122, 223, {11, 11});
      Row(212, 223, {12, 12, 12});
      Row(342, 223, {12, 13});
      break;
    case 113: RowOf113(); break;
    case 114:
      RowOf113();
      Row(122, 223, {12, 13, 14});
      Row(252, 223, {13, 14});
      Row(342, 223, {13, 13});
      break;
    case 115: Row(122, 123, {11, 12, 13, 14, 15, 16, 17}); break;
    // Shows three groupings of page 115's seven codes 11–17, one per line at y 123, 223 and 323,
    // each cutting the sequence at a different place.
    case 116:
      Row(122, 123, {11, 12, 13});
      Row(252, 123, {14, 15, 16});
      Row(392, 123, {17});
      Row(122, 223, {11, 12, 13});
      Row(252, 223, {14});
      Row(302, 223, {15, 16, 17});
      Row(122, 323, {11});
      Row(172, 323, {12, 13, 14});
      Row(302, 323, {15, 16, 17});
      break;
    case 117: Row(122, 123, {12, 12, 12, 13, 14, 15, 16, 17, 4, 5, 6, 6, 6}); break;
    case 118:
      Row(122, 123, {12, 12, 12});
      Row(252, 123, {13, 14});
      Row(342, 123, {6});
      Row(392, 123, {6});
      Row(122, 223, {12, 12});
      Row(212, 223, {4, 5, 6});
      Row(342, 223, {6, 6});
      break;
    case 119: Row(122, 123, {13, 14, 15, 16, 17}); break;
    case 121:
      Row(122, 123, {7, 7, 7});
      Row(252, 123, {8});
      break;
    case 122:
      // Draws page 42's thirteen-code row at y 123 instead of 323, with a different row of
      // thirteen codes beneath it at y 223.
      Row(42, 123, {21, 21, 21, 21, 23, 24, 25, 26, 27, 28, 29, 29, 29});
      Row(42, 223, {1, 9, 11, 19, 21, 29, 31, 33, 35, 37, 39, 41, 43});
      break;
    case 123: Caption(0, "待ち牌当てクイズ", 120, 75); break;
    default: break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. The page function
// ---------------------------------------------------------------------------

void DrawLessonPageFuriten(LessonPageId page) {
  // Set on every call so that neither path starts from the mode left by the page shown before.
  LessonBoardMode = BOARD_NONE;
  // BoardPageExtras runs only when RunBoardPage returns true, and only after it returns. The
  // function then stops, so a board id never also reaches the picture check.
  if (RunBoardPage(kBoardPages, page)) {
    BoardPageExtras(page);
    return;
  }
  if (IsPicturePage(page)) DrawPicturePage(page);
}
