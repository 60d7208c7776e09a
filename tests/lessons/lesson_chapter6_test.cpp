// Lesson chapter 6: where the picture pages put their lifted and trailing
// tiles, and what the three boards keep of each other.
#include <gtest/gtest.h>

#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "match/tile_sprites.h"
#include "story/script_state.h"

namespace {

class LessonChapterSixTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    LessonChapterId = 6;
  }
};

// A tile place of a picture page against the page background with that
// tile (or nothing) drawn there.
TEST_F(LessonChapterSixTest, PicturePagesPutEachTileInItsPlace) {
  struct Case { int32_t page; TileCode tile; int x; int y; };
  const Case cases[] = {
      {73, 16, 272, 273},  {73, 0, 272, 323},   // lifted out of its row
      {103, 12, 282, 173}, {103, 0, 282, 223},  {103, 15, 562, 223},
      {105, 9, 522, 173},  {106, 39, 522, 173}, {106, 13, 282, 173},
      {35, 77, 162, 123},                        // the called-tile form of 27
      {40, 35, 582, 223},  {40, 37, 622, 223},  {47, 6, 622, 223},  // the turn hand's last four go on
      {84, 28, 372, 223},  {84, 27, 332, 223},
      {45, 16, 202, 123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " at " << c.x << "," << c.y);
    // The inside of the place: clear of the sprites' rounded corners and of
    // a lifted neighbour that reaches into it.
    const int x0 = c.x + 3, y0 = c.page == 45 ? c.y + 22 : c.y + 8;
    const int w = 34, h = c.page == 45 ? 30 : 40;
    auto draw = [&c] {
      DrawLessonPicture(LESSON_PIC_PAGE);
      if (c.page == 45) DrawSidewaysTile(c.tile, c.y, c.x);
      else if (c.tile != 0) DrawTileSprite(c.tile, c.y, c.x);
    };
    const auto got = Drawn([&c] { DrawLessonPage(c.page); }, x0, y0, w, h);
    const auto want = Drawn(draw, x0, y0, w, h);
    EXPECT_EQ(got, want);
  }
}

TEST_F(LessonChapterSixTest, BoardsKeepWhatTheOthersWrote) {
  DrawLessonPage(62);
  DrawLessonPage(5);
  EXPECT_EQ(LessonBoard.calledSetCount[4], 1);
  EXPECT_EQ(LessonBoard.calledTiles[4][0], 39);
  EXPECT_EQ(LessonBoard.calledSetCount[3], 3);  // four hand places show
  EXPECT_EQ(LessonBoard.discardCount[1], 9);
  DrawLessonPage(70);
  EXPECT_EQ(LessonBoard.calledSetCount[3], 3);
  EXPECT_EQ(LessonBoard.riichiShown[2], 1);
  DrawLessonPage(1);
  EXPECT_EQ(LessonBoard.riichiShown[2], 1);  // board A writes no seat-2 sign
}

TEST_F(LessonChapterSixTest, TheWinningHandsGoToTheirSeatsAndTheNextBoardShowsThePlayers) {
  for (int32_t page : {74, 81}) {
    SCOPED_TRACE(page);
    LessonBoard = LessonBoardRecord{};
    DrawLessonPage(page);
    const int32_t seat = page == 74 ? 2 : 4;
    EXPECT_EQ(LessonBoard.concealedTiles[seat][7], 16);
    for (int s = 1; s <= 5; ++s) EXPECT_LE(LessonBoard.handState[s], 2);
    EXPECT_EQ(LessonBoard.exampleScores[3], 0);
    DrawLessonPage(70);
    const auto hand = Drawn([] { DrawLessonPage(70); }, 112, 303, 34, 48);
    LessonBoard.handState[1] = 3;
    const auto hidden = Drawn([] { DrawLessonBoard(); }, 112, 303, 34, 48);
    LessonBoard.handState[1] = 0;
    EXPECT_NE(hand, hidden);
  }
}

}  // namespace
