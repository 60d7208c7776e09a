// Lesson chapter 3: pages that depend on the pages before them, the carried
// main caption, the tab stops, the sticks, and the ninth discards.
#include <gtest/gtest.h>

#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "lessons/lesson_page_kit.h"
#include "match/tile_sprites.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "story/script_state.h"

namespace {

class LessonChapterThreeTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    LessonChapterId = 3;
  }
};

void Pages(std::initializer_list<int32_t> pages) {
  for (int32_t p : pages) DrawLessonPage(p);
}

std::vector<uint16_t> Background(int x, int y, int w, int h) {
  return LessonTest::Drawn([] { DrawLessonPicture(LESSON_PIC_PAGE); }, x, y, w, h);
}

// The page after `before`, cropped, against the page background with the
// given caption drawn over it.
TEST_F(LessonChapterThreeTest, CarriedMainCaptionIsThePreviousPages) {
  struct Case { int32_t before; int32_t page; const char* text; int x; int y; };
  const Case cases[] = {
      {197, 198, "×", 400, 75},
      {32, 36, "自風・１飜", 120, 405},
      {29, 36, "場風・１飜", 120, 405},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const auto expected = Drawn(
        [&c] {
          DrawLessonPicture(LESSON_PIC_PAGE);
          DrawTextWithDefaultFont(c.x, c.y, c.text, LESSON_CAPTION_COLOR, 0);
        },
        c.x, c.y, 120, 20);
    DrawLessonPage(c.before);
    EXPECT_EQ(Drawn([&c] { DrawLessonPage(c.page); }, c.x, c.y, 120, 20), expected);
    EXPECT_NE(expected, Background(c.x, c.y, 120, 20));
  }
}

TEST_F(LessonChapterThreeTest, ATabMovesTheSecondColumnToTheNextStop) {
  // "明刻子 2符" is ten bytes: the next stop of four half cells is the twelfth.
  const int half = GetDefaultFontSize() / 2;
  const int x = 20 + 12 * half;
  const auto expected = Drawn(
      [x] {
        DrawLessonPicture(LESSON_PIC_PAGE);
        DrawTextWithDefaultFont(20, 105, "明刻子 2符", LESSON_CAPTION_COLOR, 0);
        DrawTextWithDefaultFont(x, 105, "4符", LESSON_CAPTION_COLOR, 0);
      },
      0, 100, 400, 30);
  EXPECT_EQ(Drawn([] { DrawLessonPage(125); }, 0, 100, 400, 30), expected);
}

TEST_F(LessonChapterThreeTest, StickPagesLoadTheirPictureThemselves) {
  // Page 67 first in the run: its stick shows without page 13 before it.
  EXPECT_NE(Drawn([] { DrawLessonPage(67); }, 200, 350, 200, 30), Background(200, 350, 200, 30));
  EXPECT_NE(Drawn([] { DrawLessonPage(13); }, 300, 150, 200, 30), Background(300, 150, 200, 30));
}

TEST_F(LessonChapterThreeTest, NinthAndThirdDiscardsAreThePlayers) {
  struct Case {
    std::initializer_list<int32_t> pages;
    int32_t seat, entry, tile, count;
  };
  const Case cases[] = {
      {{3}, 1, 9, 7, 9},   {{3}, 4, 9, 0, 8},  {{4}, 2, 9, 15, 9}, {{4}, 1, 9, 7, 9},
      {{7}, 1, 3, 7, 3},   {{8}, 1, 3, 7, 3},  {{8}, 4, 4, 8, 4},  {{10, 7}, 2, 4, 25, 3},
  };
  for (const Case& c : cases) {
    LessonBoard = LessonBoardRecord{};
    Pages(c.pages);
    SCOPED_TRACE(testing::Message() << "last page " << *(c.pages.end() - 1) << " seat " << c.seat);
    EXPECT_EQ(LessonBoard.discards[c.seat][c.entry], c.tile);
    EXPECT_EQ(LessonBoard.discardCount[c.seat], c.count);
    EXPECT_EQ(LessonBoardMode, BOARD_DEMO);
  }
  // Page 3 keeps page 2's indicator only by not writing it.
  LessonBoard = LessonBoardRecord{};
  DrawLessonPage(3);
  EXPECT_EQ(LessonBoard.doraShown[0], 0);
}

TEST_F(LessonChapterThreeTest, AResultPageStartsItsExampleAfresh) {
  DrawLessonPage(11);
  DrawLessonPage(5);
  EXPECT_EQ(gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT), 0);  // page 11's self-draw is not page 5's
  EXPECT_EQ(LessonBoard.exampleHand[13], 0);
  EXPECT_EQ(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD), 15);
  EXPECT_EQ(LessonBoardMode, BOARD_RESULT);
  DrawLessonPage(12);
  EXPECT_EQ(LessonBoard.doraIndicator[4], 18);
  EXPECT_EQ(LessonBoard.doraShown[0], 1);
}

TEST_F(LessonChapterThreeTest, ASeatingDiagramChangesTheSeatsUntilAPresetSetsThemAgain) {
  DrawLessonPage(1);
  EXPECT_EQ(LessonBoard.seatCharacter[1], 17);
  DrawLessonPage(28);
  EXPECT_EQ(LessonBoard.seatCharacter[1], 9);
  EXPECT_EQ(LessonBoard.seatCharacter[4], 13);
  DrawLessonPage(52);  // a board page without a preset keeps them
  EXPECT_EQ(LessonBoard.seatCharacter[1], 9);
  DrawLessonPage(61);
  EXPECT_EQ(LessonBoard.seatCharacter[1], 17);
}

TEST_F(LessonChapterThreeTest, DeadWallShowsThePagesIndicatorFaceUp) {
  // Page 46's indicator 14 stands in the wall's first indicator place.
  const int x = 500 + 80, y = 257;
  const auto shown = Drawn([] { DrawLessonPage(46); }, x + 4, y + 10, 32, 40);
  const auto fourteen = Drawn([x, y] { DrawTileSprite(14, y, x); }, x + 4, y + 10, 32, 40);
  EXPECT_EQ(shown, fourteen);
  EXPECT_EQ(LessonBoard.doraIndicator[0], 14);
}

}  // namespace
