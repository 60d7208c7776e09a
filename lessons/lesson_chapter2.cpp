// Lesson chapter 2: the tiles (suits, winds and dragons, terminals and
// honours), the groups a hand is built from, and reading a hand's waits.
// Its opening board is a four-seat table in play; almost every other page is
// a picture page of tile rows.
#include <initializer_list>

#include "lessons/lesson_board.h"
#include "lessons/lesson_page_kit.h"
#include "match/tile_sprites.h"

using namespace lesson;

namespace {

// Draws chapter 2's pages. Each call first clears the board mode, then the page number picks one
// of four things: the mat background, the opening board, a restatement of that board (pages 2 and
// 70), or a picture page from 4 to 57. A picture page calls PicturePage and then places tile rows,
// tile backs and captions at fixed coordinates. Only the three board pages set BOARD_DEMO; every
// other page leaves BOARD_NONE. The board writers overwrite only what they name, so pages 2 and 70
// keep the portraits, indicator and drawn tile that the opening page wrote into LessonBoard.
constexpr TileCode kGap = GAP;

// Pages 2 and 70 differ from the opening board only in seat 1's hand and
// the eighth tile of its river; all rivers show eight.
void RestateBoard(std::initializer_list<TileCode> handOfSeatOne, TileCode eighthDiscard) {
  // The opening hand is {2, 3, 5, ...} with a drawn 19. Page 2 puts the 19 in position 1 and
  // discards the 2 as the eighth river tile. Page 70 puts the 19 in position 3, where the 5 was.
  // The other eleven tiles are unchanged.
  WriteHand(1, handOfSeatOne);
  // A count of 8 makes the eighth entry visible; the opening board writes the same first seven
  // with a count of 7 and a 0 in eighth place.
  WriteRiver(1, {29, 35, 43, 41, 18, 12, 7, eighthDiscard}, 8);
  WriteRiver(2, {7, 11, 8, 39, 41, 12, 7, 9}, 8);
  WriteRiver(3, {9, 16, 6, 25, 24, 8, 22, 11}, 8);
  WriteRiver(4, {35, 37, 12, 23, 11, 25, 9, 16}, 8);
  // seatToMove and drawnTile are not written here, so the opening board's seat 1 drawn tile of 19
  // stays in the record beside the restated hand.
  LessonBoard.riichiShown[3] = 1;
  // This assignment is needed because DrawLessonPageTerminals sets BOARD_NONE before it dispatches
  // on the page.
  LessonBoardMode = BOARD_DEMO;
}

void OpeningBoard() {
  SetLessonPortrait(6, 1, 0, 3);
  SetLessonPortrait(5, 2, 0, 103);
  SetLessonPortrait(9, 3, 0, 203);
  SetLessonPortrait(4, 4, 0, 303);
  // Slot 0 is the first indicator on the side panel; slots 4 to 7 are the hidden ones.
  WriteIndicator(0, 1);
  WriteHand(1, {2, 3, 5, 11, 12, 13, 29, 29, 21, 22, 23, 43, 43});
  LessonBoard.seatToMove = 1;
  LessonBoard.drawnTile = 19;
  // Seven visible discards. The trailing 0 means no tile, and page 2 later writes that eighth
  // entry.
  WriteRiver(1, {29, 35, 43, 41, 18, 12, 7, 0}, 7);
  WriteRiver(2, {7, 11, 8, 39, 41, 12, 7, 9}, 8);
  WriteRiver(3, {9, 16, 6, 25, 24, 8, 22, 11}, 8);
  WriteRiver(4, {35, 37, 12, 23, 11, 25, 9, 16}, 8);
  LessonBoard.riichiShown[3] = 1;
  LessonBoardMode = BOARD_DEMO;
}

// kBareWaits is kWaitHand with the 29, the 12, 13, 14 and the 4 and 5 replaced by gaps. It keeps
// 13 positions, so the remaining tiles stay in the same columns.
constexpr std::initializer_list<TileCode> kWaitHand = {22, 24, 25, 29, 12, 13, 14, 17, 17, 4, 5, 41, 41};
constexpr std::initializer_list<TileCode> kBareWaits = {22, 24, 25, kGap, kGap, kGap, kGap, 17, 17, kGap, kGap, 41, 41};
constexpr std::initializer_list<TileCode> kTerminalsAndHonours = {1, 9, 11, 19, 21, 29, 31, 33, 35, 37, 39, 41, 43};
constexpr std::initializer_list<TileCode> kRunsAndPairs = {22, 24, 25, 12, 13, 14, 4, 5, 6, 41, 41, kGap, 17, 17, 17};

}  // namespace

void DrawLessonPageTerminals(LessonPageId page) {
  LessonBoardMode = BOARD_NONE;
  switch (page) {
    case LESSON_PAGE_BACKGROUND: DrawLessonPicture(LESSON_PIC_MAT); return;
    case LESSON_PAGE_OPENING: OpeningBoard(); return;
    case 70: RestateBoard({2, 3, 19, 11, 12, 13, 29, 29, 21, 22, 23, 43, 43}, 205); return;
    case 2: RestateBoard({19, 3, 5, 11, 12, 13, 29, 29, 21, 22, 23, 43, 43}, 2); return;
    default: break;
  }
  // Page 3, pages past 57, and pages 10 and 32 draw nothing more. Every other number from 4 to 57
  // has a case below.
  if (page < 4 || page > 57 || page == 10 || page == 32) return;

  PicturePage();
  switch (page) {
    case 4:
      Row(242, 73, {1, 2, 3, 4, 5, 6, 7, 8, 9});
      Row(242, 173, {11, 12, 13, 14, 15, 16, 17, 18, 19});
      Row(242, 273, {21, 22, 23, 24, 25, 26, 27, 28, 29});
      break;
    case 5: Row(342, 223, {25}); break;
    case 6: Row(342, 223, {5}); break;
    case 7: Row(342, 223, {15}); break;
    case 8: Row(342, 223, {11}); break;
    case 9: Row(242, 223, {31, 33, 35, 37, 39, 41, 43}); break;
    case 11: Row(342, 223, {39}); break;
    case 12: Row(242, 223, {39, 41, 43}); break;
    case 13: Row(242, 223, {31, 33, 35, 37}); break;
    case 14: Row(342, 223, {37}); break;
    case 15: Row(342, 223, {33}); break;
    case 16: Row(342, 223, {31, 35}); break;
    case 17:
      Row(242, 23, {1, 2, 3, 4, 5, 6, 7, 8, 9});
      Row(242, 123, {11, 12, 13, 14, 15, 16, 17, 18, 19});
      Row(242, 223, {21, 22, 23, 24, 25, 26, 27, 28, 29});
      Row(242, 323, {31, 33, 35, 37, 39, 41, 43});
      break;
    case 18:
      Row(242, 123, {1, 9, 11, 19, 21, 29});
      Caption(0, "老頭牌", 120, 75);
      break;
    case 19:
      Row(242, 123, {1, 9, 11, 19, 21, 29});
      Row(242, 223, {31, 33, 35, 37, 39, 41, 43});
      Caption(0, "ヤオ九牌（ヤオチューハイ）", 120, 75);
      break;
    case 20:
      // Fourteen backs at 40-pixel steps form four groups of three and a final pair, each group
      // starting 80 pixels after the last. They line up under the four 面子 captions at x 80, 240,
      // 400 and 560 and the 雀頭 caption at 690.
      Backs(223, {42, 82, 122, 202, 242, 282, 362, 402, 442, 522, 562, 602, 682, 722});
      for (int x : {80, 240, 400, 560}) Caption(0, "面子", x, 200);
      Caption(1, "雀頭", 690, 200);
      break;
    case 21:
      // Two rows of 17 backs, x 40 to 680 in steps of 40; the second row is drawn 7 pixels lower.
      for (int y : {210, 217})
        for (int x = 40; x <= 680; x += 40) DrawLessonTileBack(x, y);
      break;
    case 22:
      Row(242, 123, {21, 22, 23});
      Caption(0, "順子", 80, 130);
      break;
    case 23: Row(242, 123, {21, 12, 3}); break;
    case 24:
      // Seven runs starting at 21 through 27, separated by gaps: five on the upper row and two on
      // the lower.
      Row(42, 123, {21, 22, 23, kGap, 22, 23, 24, kGap, 23, 24, 25, kGap, 24, 25, 26, kGap, 25, 26, 27});
      Row(42, 223, {26, 27, 28, kGap, 27, 28, 29});
      break;
    case 25:
      Row(242, 123, {21, 21, 21});
      Caption(0, "刻子", 80, 130);
      break;
    case 26: Row(242, 123, {31, 31, 31}); break;
    case 27: Row(242, 123, {21, 21, 21, 21}); break;
    case 28: Row(242, 123, {21, 21, 21, kGap, 21, 22, 23}); break;
    case 29:
      Row(242, 123, {21, 21, 21, 21});
      Caption(0, "槓子", 100, 130);
      break;
    case 30: Row(42, 123, {21, 22, 23, 15, 16, 17, 9, 9, 9, 35, 35, 35, 39, 39}); break;
    case 31: Row(42, 123, {22, 22, 22, 12, 13, 14, 15, 15, 15, 6, 7, 8, 4, 4}); break;
    case 33: Row(242, 123, {39, 41, 43}); break;
    case 34: Row(242, 123, {31, 33, 35, 37}); break;
    case 35: Row(42, 123, kTerminalsAndHonours); break;
    case 36:
      Row(42, 123, kTerminalsAndHonours);
      // The row's 13 entries fill columns 0 to 12, so 42 + 14 * TILE_W leaves column 13 empty
      // before the added tile. Pages 38, 41 and 42 place their extra tile the same way.
      Row(42 + 14 * TILE_W, 123, {29});
      break;
    case 37: Row(42, 123, kWaitHand); break;
    case 38:
      Row(42, 123, kWaitHand);
      Row(42 + 14 * TILE_W, 123, {26});
      break;
    case 39:
      // The 29 lifted out of the hand: the tile to let go.
      Row(42, 123, {22, 24, 25, kGap, 12, 13, 14, 17, 17, 4, 5, 41, 41});
      Row(42 + 3 * TILE_W, 83, {29});
      // The 6 goes in the same place past the hand as the extra tile on pages 36, 38, 41 and 42.
      Row(42 + 14 * TILE_W, 123, {6});
      break;
    case 40: Row(42, 123, kBareWaits); break;
    case 41:
      Row(42, 123, kBareWaits);
      Row(42 + 14 * TILE_W, 123, {26});
      break;
    case 42:
      Row(42, 123, kBareWaits);
      Row(42 + 14 * TILE_W, 123, {23});
      break;
    case 43: Row(42, 123, {24, 25}); break;
    case 44: Row(42, 123, {22, 24}); break;
    case 45: Row(242, 123, {17, 17, kGap, 41, 41}); break;
    case 46: Row(42, 123, {22, 24, 25, 12, 13, 14, 17, 17, 4, 5, 6, 41, 41}); break;
    case 47: Row(42, 123, {22, 22, 12, 13, 14, 17, 17, 17, 4, 5, 6, 41, 41, 41}); break;
    case 48: Row(242, 123, {22, 24, 25, 17, 17, 41, 41}); break;
    case 49: Row(342, 123, {17}); break;
    case 50: Row(242, 123, {17, 17, 17}); break;
    case 51: Row(42, 123, kRunsAndPairs); break;
    case 52: Row(82, 123, {24, 25, 12, 13, 14, 4, 5, 6, 41, 41, kGap, 17, 17, 17}); break;
    case 53: Row(282, 123, {23, 26}); break;
    case 54: Row(82, 123, {22, 23, 24, 23, 24, 25, 24, 25, 26}); break;
    case 55: Caption(0, "自分", 300, 250); break;
    case 56: Caption(0, "この人", 150, 150); break;
    case 57: Caption(0, "この人", 500, 150); break;
    default: break;
  }
}
