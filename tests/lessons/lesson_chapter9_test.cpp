// Lesson chapter 9: the table wall counted cell by cell against the runs
// worked out by hand, the dealt hands, the dice, and the pages that repeat
// others.
#include <gtest/gtest.h>

#include "frame/image_catalogue.h"
#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "match/four_seat_play.h"
#include "platform/kit.h"
#include "story/script_state.h"

namespace {

// Selects chapter 9 after the base lesson setup, so every page number below is a chapter-9 page.
class LessonChapterNineTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    LessonChapterId = 9;
  }
};

// Counts a page's draw calls as the counter's difference across one DrawLessonPage. The test turns
// pixel drawing off first and relies on the counter still advancing.
long CallsOf(int32_t page) {
  const long before = GetDrawCallCount();
  DrawLessonPage(page);
  return GetDrawCallCount() - before;
}

// One small tile's call count is the unit by which dealt tiles are weighed in the wall test.
long CallsOfOneSmallTile() {
  const long before = GetDrawCallCount();
  DrawSmallTile(1, 0, 0);
  return GetDrawCallCount() - before;
}

TEST_F(LessonChapterNineTest, WallPagesDrawTheCellsTheirRunsCount) {
  // background + left + right + top y 0 + top y 3 + both bottom rows, and
  // the dealt tiles (small tiles) on the dealing pages.
  struct Case { int32_t page; long wallCells; long dealt; };
  // Worked case: page 10 expects 1+35+31+17+17+16 = 117 wall calls, plus 20 dealt tiles times the
  // calls of one small tile.
  const Case cases[] = {
      {2, 1 + 18 + 18 + 17 + 17 + 34, 0},
      {5, 1 + 35 + 35 + 17 + 17 + 34, 0},
      {10, 1 + 35 + 31 + 17 + 17 + 16, 20},
      {11, 1 + 35 + 3 + 17 + 17 + 16, 48},
      {12, 1 + 35 + 3 + 17 + 16 + 16, 50},
      {15, 1 + 35 + 0 + 17 + 16 + 16, 53},
      {27, 1 + 18 + 18 + 17 + 17 + 34, 0},
      {28, 1 + 18 + 19 + 17 + 17 + 34, 0},
      {31, 1 + 18 + 18 + 17 + 17 + 34, 0},
  };
  // The per-tile count is measured under the same drawing-off setting as the pages, so the two
  // counts agree.
  SetDrawingEnabled(0);
  const long perSmall = CallsOfOneSmallTile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(CallsOf(c.page), c.wallCells + c.dealt * perSmall);
  }
}

// The last shown tile sits at x = 28 + 34 × shown. For example, page 6 with 4 shown puts tile 33
// at x 164, row y 345. Face-up is cleared before the page is drawn, so the face must come from the
// page itself.
TEST_F(LessonChapterNineTest, DealtHandsShowTheirFacesOnAFreshRun) {
  struct Case { int32_t page; int rowY; int shown; TileCode last; };
  const Case cases[] = {{6, 345, 4, 33}, {7, 245, 4, 33}, {10, 345, 8, 43},
                        {13, 245, 13, 15}, {15, 45, 13, 35}, {12, 345, 14, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    gFourSeat.faceUp[1] = 0;
    const int x = 28 + 34 * c.shown;
    const auto face = Drawn([&] {
      DrawLessonPicture(LESSON_PIC_PAGE);
      gFourSeat.faceUp[1] = 1;
      DrawSmallTile(c.last, c.rowY, x);
    }, x + 2, c.rowY + 2, 30, 40);
    gFourSeat.faceUp[1] = 0;
    // Inside the place, clear of the wall's bottom row below row y 345.
    EXPECT_EQ(Drawn([&c] { DrawLessonPage(c.page); }, x + 2, c.rowY + 2, 30, 40), face);
    // The place after the last dealt tile is still empty.
    const int next = x + 34;
    // A full hand of 14 has no next place, so the emptiness check runs only for fewer than 14
    // shown.
    if (c.shown < 14) {
      EXPECT_EQ(Drawn([&c] { DrawLessonPage(c.page); }, next + 4, c.rowY + 4, 26, 38),
                Drawn([] { DrawLessonPicture(LESSON_PIC_PAGE); }, next + 4, c.rowY + 4, 26, 38));
    }
  }
}

// Whole 800×600 screens are compared, so a repeating page must match its original pixel for pixel.
TEST_F(LessonChapterNineTest, PagesThatRepeatAnotherPage) {
  struct Case { int32_t page, sameAs; };
  for (const Case& c : {Case{29, 3}, Case{32, 12}}) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(Drawn([&c] { DrawLessonPage(c.page); }, 0, 0, 800, 600),
              Drawn([&c] { DrawLessonPage(c.sameAs); }, 0, 0, 800, 600));
  }
}

// Drawing the two 50-wide die cells of image 109 over the page must change nothing, so the page
// already shows exactly those cells. It must also differ from the bare background, so dice really
// appear.
TEST_F(LessonChapterNineTest, DicePagesLoadAndShowTheirDice) {
  struct Case { int32_t page; int cellA, cellB; };
  const Case cases[] = {{3, 0, 0}, {4, 100, 200}, {21, 0, 0}, {29, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const auto shown = Drawn([&c] { DrawLessonPage(c.page); }, 140, 210, 150, 50);
    const auto dice = Drawn(
        [&c] {
          DrawLessonPage(c.page);
          LoadCatalogueImage(109);
          DrawImagePart(140, 210, c.cellA, 0, 50, 50, ImageHandleOf(109), 1, 0);
          DrawImagePart(240, 210, c.cellB, 0, 50, 50, ImageHandleOf(109), 1, 0);
        },
        140, 210, 150, 50);
    EXPECT_EQ(shown, dice);
    EXPECT_NE(shown, Drawn([] { DrawLessonPicture(LESSON_PIC_PAGE); }, 140, 210, 150, 50));
  }
}

// Page 49 alone must set demo mode, hand tile 21, indicator 4, seat 1's character 3 and no seat to
// move.
TEST_F(LessonChapterNineTest, TheBoardPageSetsItsHandAndIndicator) {
  DrawLessonPage(49);
  EXPECT_EQ(LessonBoardMode, BOARD_DEMO);
  EXPECT_EQ(LessonBoard.concealedTiles[1][10], 21);
  EXPECT_EQ(LessonBoard.doraIndicator[0], 4);
  EXPECT_EQ(LessonBoard.seatCharacter[1], 3);
  EXPECT_EQ(LessonBoard.seatToMove, 0);
}

}  // namespace
