// Lesson chapter 6: reading the other players' discards: suji, ura-suji,
// matagi-suji, senki-suji, the kan-shi-kan pattern, camouflage, reading the
// players themselves, absolutely safe tiles, and the rules of the endurance
// challenge. Three boards (A, B, C) and their variants; every other page is
// a picture page.
//
// Sections:
//   1. Board pages (item tables)
//   2. Picture pages
//   3. The page function
#include <algorithm>
#include <span>

#include "lessons/lesson_board.h"
#include "lessons/lesson_page_kit.h"

using namespace lesson;

namespace {

// Draws each page of this lesson chapter either from a short board table or from picture-page
// code. DrawLessonPageSuji clears LessonBoardMode and hands the id to RunBoardPage with this
// file's kBoardPages, and only LESSON_PAGE_OPENING gets an extra small item after a board. Other
// ids reach DrawPicturePage when IsPicturePage accepts them. Pages 40–47 go to TurnPage, which
// redraws one hand turn by turn, and the rest are cases of a single switch. Many picture rows
// repeat river and hand codes from board entries 5 and 70, so editing those lists leaves the
// matching helpers showing the old codes.
constexpr TileCode _ = GAP;
// These are picture ids passed to PictureCell: the stick bar is drawn on page 45 and the mark on
// page 47.
constexpr int32_t kPicStickBar = 203;  // LICHBARS.png
constexpr int32_t kPicRiichiMark = 305;  // RITICHK.png

// ---------------------------------------------------------------------------
// 1. Board pages
// ---------------------------------------------------------------------------
constexpr BoardItem kRiverOneA = River(1, 9, {11, 35, 43, 41, 18, 12, 7, 5, 7});
// Seat 1's hand on entry 70. Entries 74 and 81 redraw it with 41 in place of the tile they append
// to seat 1's river: the 16 on entry 74 and the 27 on entry 81.
constexpr BoardItem kHandC = Hand(1, {21, 22, 27, 13, 14, 16, 2, 4, 5, 33, 35, 37, 39});

// Entry 5 builds on 1, entries 61–63 build on 5, and entries 74 and 81 build on 70. Entries 61, 62
// and 63 differ only in the tenth code of seat 1's river and, on 62 and 63, a three-tile call for
// seat 4.
constexpr BoardPage kBoardPages[] = {
    {1, BOARD_DEMO, 0, NO_BASE,
     {kRiverOneA, River(2, 9, {7, 11, 8, 39, 41, 12, 7, 9, 15}), River(3, 9, {9, 16, 6, 25, 24, 8, 22, 11, 12}),
      River(4, 9, {31, 37, 19, 29, 11, 33, 31, 16, 23}), Called(3, 3, {39, 39, 39, 1, 2, 3, 17, 18, 19}),
      Indicator(0, 5), Hand(1, {1, 1, 2, 2, 3, 3, 6, 6, 7, 7, 26, 28, 37})}},
    {5, BOARD_DEMO, 0, 1,
     {River(2, 10, {17, 11, 13, 41, 41, 12, 27, 6, 15, 13}), River(3, 10, {9, 16, 6, 25, 24, 8, 22, 11, 16, 8}),
      River(4, 10, {31, 37, 19, 29, 11, 33, 31, 17, 41, 11}), Indicator(0, 23), Riichi(3), Riichi(4)}},
    {61, BOARD_DEMO, 0, 5, {River(1, 10, {11, 35, 43, 41, 18, 12, 7, 5, 7, 39})}},
    {62, BOARD_DEMO, 0, 5, {River(1, 10, {11, 35, 43, 41, 18, 12, 7, 5, 7, 239}), Called(4, 1, {39, 39, 39})}},
    {63, BOARD_DEMO, 0, 5, {River(1, 10, {11, 35, 43, 41, 18, 12, 7, 5, 7, 223}), Called(4, 1, {23, 23, 23})}},
    {70, BOARD_DEMO, 0, NO_BASE,
     {River(1, 7, {11, 35, 43, 41, 18, 12, 7}), River(2, 7, {35, 37, 11, 12, 18, 19, 15}),
      River(3, 7, {13, 13, 35, 2, 27, 19, 2}), River(4, 7, {31, 35, 28, 26, 14, 12, 11}), Riichi(2), Riichi(3),
      Riichi(4), Indicator(0, 23), kHandC}},
    // The thirteen-tile hands of pages 74 and 81 are the hands of the seats
    // that win on the player's discard: seat 2 on the 16, seat 4 on the 27.
    {74, BOARD_DEMO, 0, 70,
     {River(1, 8, {11, 35, 43, 41, 18, 12, 7, 16}), Hand(1, {21, 22, 27, 13, 14, 41, 2, 4, 5, 33, 35, 37, 39}),
      Hand(2, {22, 23, 24, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6})}},
    {81, BOARD_DEMO, 0, 70,
     {River(1, 8, {11, 35, 43, 41, 18, 12, 7, 27}), Hand(1, {21, 22, 41, 13, 14, 16, 2, 4, 5, 33, 35, 37, 39}),
      HandState(4, 1), Hand(4, {22, 23, 24, 13, 14, 15, 16, 16, 26, 28, 43, 43, 43})}},
};

// ---------------------------------------------------------------------------
// 2. Picture pages
// ---------------------------------------------------------------------------
constexpr int kPairsX[] = {42, 82, 132, 172, 222, 262, 312, 352, 402, 442};

bool IsPicturePage(LessonPageId p) {
  // Board entries 5 and 74 lie inside these ranges and are cut out by the != tests. Page 78 is cut
  // out too and belongs to neither set. For example, 14, 48–50 and 54 return false, while 15 and
  // 51 return true.
  if ((p >= 2 && p <= 13 && p != 5) || (p >= 15 && p <= 47) || (p >= 51 && p <= 53)) return true;
  if ((p >= 55 && p <= 60) || p == 64 || p == 65 || p == 67) return true;
  if ((p >= 71 && p <= 80 && p != 74 && p != 78) || p == 83 || p == 84) return true;
  if ((p >= 87 && p <= 95) || p == 97 || p == 98) return true;
  return p >= 102 && p <= 107;
}

// Takes y before x, the reverse of Row, with x defaulting to 42. Both are ints, so swapping the
// order moves the row instead of failing to compile.
void Run(int y, std::initializer_list<TileCode> tiles, int x = 42) { Row(x, y, tiles); }
// Passes no color, unlike the magenta circles drawn on the other lesson file's board pages.
void Circle(int slot, int x, int y) { Caption(slot, "○", x, y); }

// Lays out the same ten codes as seat 3's river on board entry 5, using Pairs, and serves pages 7
// and 8.
void RowOf7() { Pairs(123, {9, 16, 6, 25, 24, 8, 22, 11, 16, 8}); }
// The top and middle rows repeat seat 2's and seat 3's rivers from entry 5 as plain runs. The
// bottom row, seat 4's river from the same entry in Pairs layout, is drawn on every call.
void RowOf56(bool top, bool middle) {
  if (top) Run(123, {17, 11, 13, 41, 41, 12, 27, 6, 15, 13});
  if (middle) Run(223, {9, 16, 6, 25, 24, 8, 22, 11, 16, 8});
  Pairs(323, {31, 37, 19, 29, 11, 33, 31, 17, 41, 11});
}
// Draws kHandC with its 16 replaced by a gap and a 41 added at the end. The 16 is drawn alone at x
// 272, level with the hand at y 323, or 50 higher at 273 when liftSixteen is set, as on page 73.
void RowOf72(bool liftSixteen) {
  Run(323, {21, 22});
  Run(323, {27, 13, 14, _, 2, 4, 5, 33, 35, 37, 39, 41}, 152);
  Row(272, liftSixteen ? 273 : 323, {16});
}
// Repeats seat 4's river from entry 70, while RowOf87 below repeats seat 3's, and pages 71–77 draw
// seat 2's with Pairs.
void RowOf79() { Pairs(223, {31, 35, 28, 26, 14, 12, 11}); }
void RowOf87() { Pairs(123, {13, 13, 35, 2, 27, 19, 2}); }

// The player's fourteen tiles of a turn: ten in pairs, the last four on.
void TurnHand(std::initializer_list<TileCode> tiles) {
  // Has one x per tile, so each caller must pass exactly fourteen codes, as every case of TurnPage
  // does.
  static constexpr int kX[] = {42, 82, 132, 172, 222, 262, 312, 352, 402, 442, 492, 532, 582, 622};
  RowAt(223, kX, tiles);
}

void TurnPage(LessonPageId page) {
  static constexpr const char* kTurn[] = {"1巡目", "2巡目", "3巡目", "4巡目", "5巡目"};
  // page - 40 picks the label, clamped at 4, so page 40 shows the first label and pages 44 through
  // 47 all show the fifth. Only DrawPicturePage calls this, and only for 40–47, so the index never
  // goes below 0.
  Caption(0, kTurn[std::min<int>(page - 40, 4)], 400, 75);
  switch (page) {
    case 40: TurnHand({23, 26, 11, 15, 18, 18, 2, 3, 4, 6, 6, 7, 35, 37}); break;
    case 41:
      TurnHand({23, 26, 11, 14, 18, 18, 2, 3, 4, 6, 6, 7, 37, 13});
      // The row at y 123 gains one code per turn from page 41 to page 44, then keeps those four on
      // pages 45 to 47.
      Run(123, {35});
      break;
    case 42:
      TurnHand({23, 26, 11, 13, 14, 18, 18, 2, 3, 4, 6, 6, 7, 22});
      Run(123, {35, 37});
      break;
    case 43:
      TurnHand({22, 23, 26, 13, 14, 18, 18, 2, 3, 4, 6, 6, 7, 15});
      Run(123, {35, 37, 11});
      break;
    case 44:
    case 45:
      TurnHand({22, 23, 13, 14, 15, 18, 18, 2, 3, 4, 6, 6, 7, 8});
      Run(123, {35, 37, 11, 26});
      // Page 45 alone adds a sideways 16 at x 202 on the same line, plus the stick bar picture.
      if (page == 45) {
        Sideways(16, 202, 123);
        PictureCell(kPicStickBar, 100, 100, 171, 0, 171, 17);
      }
      break;
    case 46:
      TurnHand({22, 23, 13, 14, 15, 18, 18, 2, 3, 4, 6, 6, 7, 24});
      Run(123, {35, 37, 11, 26});
      break;
    case 47:
      TurnHand({22, 23, 24, 13, 14, 15, 18, 18, 2, 3, 4, 6, 7, 6});
      Run(123, {35, 37, 11, 26});
      // Page 47 differs from page 46 only in its hand and this mark, and its row at y 123 is
      // unchanged.
      PictureCell(kPicRiichiMark, 102, 172, 35, 0, 35, 50);
      break;
    default: break;
  }
}

// Page 28: each discard, the tile five above it, and the wait they rule out.
void WaitTable() {
  Caption(0, "捨て牌", 120, 55);
  Caption(1, "待ち", 120, 85);
  for (int i = 0; i < 4; ++i) {
    const int y = 123 + 80 * i;
    const TileCode t = 11 + i;
    Row(42, y, {t});
    Row(182, y, {t + 5});
    Run(y, {t + 1, t + 2, t + 3, t + 4}, 322);
  }
}

// Places each tile at x 42 + 40 × (k − 1), where k counts from 1, and draws the listed positions
// 50 higher at y 173. On page 105, the seventh code 17 is raised at x 282 and the thirteenth code
// 9 at x 522, and the caller's extra tile at 562 takes the fourteenth slot. Positions outside the
// list's length never match.
void RaisedRun(std::initializer_list<TileCode> tiles, std::initializer_list<int> raised) {
  int k = 1;
  for (TileCode t : tiles) {
    const bool up = std::find(raised.begin(), raised.end(), k) != raised.end();
    Row(42 + 40 * (k - 1), up ? 173 : 223, {t});
    ++k;
  }
}

void DrawPicturePage(LessonPageId page) {
  PicturePage();
  // Pages 40–47 return here, so the switch below never sees them.
  if (page >= 40 && page <= 47) {
    TurnPage(page);
    return;
  }
  switch (page) {
    case 2: Run(123, {7, 11, 8, 39, 41, 12, 7, 9, 15}); break;
    case 3:
      Run(123, {9, 16, 6, 25, 24, 8, 22, 11, 12});
      Threes(223, {39, 39, 39, 1, 2, 3, 17, 18, 19});
      break;
    case 4: Run(123, {31, 37, 19, 29, 11, 33, 31, 16, 23}); break;
    case 6: Pairs(123, {17, 11, 13, 41, 41, 12, 27, 6, 15, 13}); break;
    case 7: RowOf7(); break;
    case 8:
      Circle(0, 400, 75);
      RowOf7();
      break;
    case 9: Pairs(123, {31, 37, 19, 29, 11, 33, 31, 17, 41, 11}); break;
    case 10: Pairs(123, {13, 14, 16}); break;
    case 11:
      Caption(0, "『裏スジ牌』", 120, 75);
      Caption(1, "『ある数牌が切られた時、その牌の隣の筋牌のこと』", 120, 105);
      break;
    case 12:
      Row(42, 123, {11});
      Run(123, {12, 13, 14, 15}, 182);
      Row(42, 223, {12});
      Run(223, {13, 14, 15, 16}, 182);
      Caption(0, "捨て牌", 120, 85);
      Caption(1, "裏スジ牌", 120, 185);
      break;
    case 13: Caption(0, "『スジ読み』", 120, 75); break;
    case 15:
      Run(123, {14, 15});
      Run(123, {13, 14, 15, 16}, 152);
      break;
    case 16: Caption(0, "『スジひっかけ』", 120, 75); break;
    case 17: Run(123, {12, 14, 16}); break;
    case 18: Caption(0, "『またぎスジ』", 120, 75); break;
    case 19: Run(123, {22, 23, 23}); break;
    case 20:
      Row(42, 123, {22});
      Run(123, {23, 23}, 122);
      break;
    case 21: Run(123, {23, 23, 24}); break;
    case 22:
      Row(42, 123, {23});
      Run(123, {23, 24}, 122);
      break;
    case 23:
      Row(42, 123, {12});
      Run(123, {11, 12, 13, 14}, 182);
      Row(42, 223, {13});
      Run(223, {11, 12, 13, 14}, 182);
      Run(223, {12, 13, 14, 15}, 382);
      Caption(0, "捨て牌", 120, 85);
      Caption(1, "跨ぎスジ", 120, 185);
      break;
    case 24:
      Caption(0, "捨て牌", 120, 85);
      Caption(1, "裏スジ", 120, 185);
      Caption(2, "跨ぎスジ", 120, 285);
      Row(42, 123, {11});
      Run(123, {12, 13, 14, 15}, 182);
      Row(42, 323, {12});
      Run(323, {13, 14, 15, 16}, 182);
      Run(323, {11, 12, 13, 14}, 382);
      break;
    case 25: Caption(0, "『間四間』", 120, 75); break;
    case 26: Run(123, {1, 3, 4, 6}); break;
    case 27:
      Run(123, {1, 6});
      Run(123, {3, 4}, 152);
      break;
    case 28: WaitTable(); break;
    case 29: Caption(0, "『疝気筋』", 120, 75); break;
    case 30: Run(123, {24, 27}); break;
    case 31: Run(123, {23, 24, 27}); break;
    case 32:
    case 34:
      Run(123, {23, 24});
      Row(152, 123, {27});
      break;
    case 33:
      Run(123, {24, 25});
      Row(152, 123, {27});
      break;
    case 35: Run(123, {23, 24, 26, 77}); break;
    case 36: Run(123, {24, 27, 28}); break;
    case 37: Run(123, {24, 26, 27}); break;
    case 38:
      Caption(0, "『疝気筋』", 20, 75);
      Caption(1, "『裏スジの更に裏スジのこと』", 20, 105);
      break;
    case 39:
      Row(42, 123, {11});
      Run(123, {12, 13, 14, 15}, 182);
      Run(123, {13, 14, 15, 16}, 402);
      Row(42, 323, {12});
      Run(323, {13, 14, 15, 16}, 182);
      Run(323, {14, 15, 16, 17}, 402);
      Caption(0, "捨て牌", 30, 75);
      Caption(1, "裏スジ", 200, 75);
      Caption(2, "疝気筋", 420, 75);
      break;
    case 51:
      Run(123, {26, 26, 27});
      Run(123, {25, 26, 28}, 242);
      break;
    case 52:
      Run(123, {22, 23, 26});
      Run(123, {11, 13, 14}, 242);
      break;
    case 53:
      Caption(0, "『序盤の捨て牌の裏スジ・疝気筋、中盤以降やリーチ付近の捨て牌の", 20, 75);
      Caption(1, "またぎスジは危険になりやすい』", 20, 105);
      break;
    case 55: Pairs(223, {31, 37, 19, 29, 11, 33, 31, 17, 41, 11}); break;
    case 56:
    case 60:
    case 65: RowOf56(true, true); break;
    case 57: RowOf56(true, false); break;
    case 58:
      Circle(0, 410, 280);
      RowOf56(true, false);
      break;
    case 59:
      Circle(0, 410, 180);
      Circle(1, 410, 280);
      RowOf56(true, true);
      break;
    case 64: Run(123, {17, 11, 13, 41, 41, 12, 27, 6, 15, 13}); break;
    case 67: Run(223, {9, 16, 6, 25, 24, 8, 22, 11, 16, 8}); break;
    case 71: Pairs(23, {35, 37, 11, 12, 18, 19, 15}); break;
    case 72:
      Pairs(23, {35, 37, 11, 12, 18, 19, 15});
      RowOf72(false);
      break;
    case 73:
      Pairs(223, {35, 37, 11, 12, 18, 19, 15});
      RowOf72(true);
      break;
    case 75: Pairs(223, {35, 37, 11, 12, 18, 19, 15}); break;
    case 76:
    case 77:
      Caption(0, "『迷彩』", 120, 75);
      if (page == 77) Caption(1, "『敵の目をごまかすための彩色など』", 120, 105);
      Pairs(223, {35, 37, 11, 12, 18, 19, 15});
      break;
    case 79: RowOf79(); break;
    case 80:
      RowOf79();
      RowOf72(false);
      break;
    case 83:
      RowOf79();
      Circle(0, 140, 180);
      Circle(1, 180, 180);
      break;
    case 84:
      // Uses only the first four kPairsX positions, then continues as a plain run at x 252, and
      // page 93 does the same.
      RowAt(223, kPairsX, {25, 26, 26, 28});
      Run(223, {26, 27, 27, 28}, 252);
      break;
    case 87:
      RowOf87();
      Circle(0, 230, 85);
      break;
    case 88:
      RowOf79();
      RowOf87();
      Circle(0, 230, 85);
      break;
    case 89: Caption(0, "『対局者の性格や癖』", 120, 75); break;
    case 90: Caption(0, "『直感』", 120, 75); break;
    case 91: RowOf87(); break;
    case 92:
    // Pages 92 and 95 share these thirteen codes. Page 94 draws fourteen: the same first eight,
    // then 2, 2, 3, 3, 4, 4, with no 41.
    case 95: Run(223, {22, 22, 23, 23, 24, 24, 11, 11, 3, 3, 4, 4, 41}); break;
    case 93:
      Circle(0, 180, 175);
      Circle(1, 340, 175);
      RowAt(223, kPairsX, {13, 13, 35, 2});
      Run(223, {27, 19, 2}, 252);
      break;
    case 94: Run(223, {22, 22, 23, 23, 24, 24, 11, 11, 2, 2, 3, 3, 4, 4}); break;
    case 97: Caption(0, "『絶対安全牌』", 120, 75); break;
    case 98:
      Captions(20, 75, 30,
               {"『絶対安全牌』", "『自分の手牌、他家の副露、全員の捨て牌やドラ表示にヤオチュー牌",
                "のどれかが4枚見えていて、場に3枚晒されている字牌の4枚目』"});
      break;
    case 102: Run(223, {22, 23, 24, 25, 26, 27, 12, 14, 3, 3, 39, 39, 39}); break;
    case 103:
      // Page 103 raises the seventh code, 12, and adds 15 in the fourteenth slot at x 562.
      RaisedRun({22, 23, 24, 25, 26, 27, 12, 14, 3, 3, 39, 39, 39}, {7});
      Row(562, 223, {15});
      break;
    case 104: RaisedRun({23, 23, 26, 27, 28, 16, 17, 18, 3, 4, 7, 8, 9}, {7}); break;
    case 105:
      RaisedRun({23, 23, 26, 27, 28, 16, 17, 18, 3, 4, 7, 8, 9}, {7, 13});
      Row(562, 223, {6});
      break;
    case 106: RaisedRun({21, 22, 23, 22, 22, 22, 13, 15, 5, 6, 7, 39, 39}, {7, 13}); break;
    case 107:
      Captions(20, 75, 30,
               {"『流局耐久レース』ルール：流局まで耐えればクリア。あがる必要はなし。", "制限１：12巡目から開始",
                "制限２：開始から他家3人は全員テンパイ済み", "制限３：他家の牌を鳴くことはできない",
                "制限４：プレイヤーは中をポンをしている状態で開始。"});
      break;
    default: break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. The page function
// ---------------------------------------------------------------------------

void DrawLessonPageSuji(LessonPageId page) {
  // Set before the table lookup so that pages drawn by DrawPicturePage, or by neither path, do not
  // start from the previous page's mode.
  LessonBoardMode = BOARD_NONE;
  if (RunBoardPage(kBoardPages, page)) {
    // Only the opening id gets the small item, and every other board entry returns with nothing
    // added here.
    if (page == LESSON_PAGE_OPENING) Small(19, 562, 545);
    return;
  }
  if (IsPicturePage(page)) DrawPicturePage(page);
}
