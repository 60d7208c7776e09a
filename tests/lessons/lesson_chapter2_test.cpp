// Lesson chapter 2's pages, and its script played headless in the script
// scene until the opening board is up.
#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "match/tile_sprites.h"
#include "platform/kit.h"
#include "story/script_state.h"
#include "support/headless.h"

namespace {

class LessonChapterTwoTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    LessonChapterId = 2;
  }
};

std::vector<uint16_t> Page(int32_t page, int x, int y, int w, int h) {
  return LessonTest::Drawn([page] { DrawLessonPage(page); }, x, y, w, h);
}

TEST_F(LessonChapterTwoTest, OpeningBoardSetsTheTableInPlay) {
  DrawLessonPage(1);
  const LessonBoardRecord& b = LessonBoard;
  EXPECT_EQ(LessonBoardMode, BOARD_DEMO);
  EXPECT_EQ(b.seatCharacter[1], 6);
  EXPECT_EQ(b.seatCharacter[4], 4);
  EXPECT_EQ(b.concealedTiles[1][13], 43);
  EXPECT_EQ(b.seatToMove, 1);
  EXPECT_EQ(b.drawnTile, 19);
  EXPECT_EQ(b.discardCount[1], 7);
  EXPECT_EQ(b.discardCount[4], 8);
  EXPECT_EQ(b.riichiShown[3], 1);
  EXPECT_EQ(b.doraShown[0], 1);
  EXPECT_EQ(b.doraIndicator[0], 1);
  // Drawn: the board over the lesson area, the player's drawn tile apart.
  EXPECT_TRUE(AnyLit(562, 303, 34, 48));
  EXPECT_TRUE(AnyLit(112, 303, 34, 48));
}

TEST_F(LessonChapterTwoTest, BoardPagesGiveTheSameBoardInEitherOrder) {
  DrawLessonPage(1);
  DrawLessonPage(2);
  DrawLessonPage(70);
  const LessonBoardRecord after70 = LessonBoard;
  DrawLessonPage(2);
  const auto page2 = Page(2, 0, 0, 650, 450);
  DrawLessonPage(1);
  DrawLessonPage(70);
  EXPECT_EQ(LessonBoard.concealedTiles, after70.concealedTiles);
  EXPECT_EQ(LessonBoard.discards, after70.discards);
  EXPECT_EQ(LessonBoard.concealedTiles[1][3], 19);
  EXPECT_EQ(LessonBoard.discards[1][8], 205);
  EXPECT_EQ(LessonBoard.discardCount[1], 8);
  DrawLessonPage(70);
  EXPECT_EQ(Page(2, 0, 0, 650, 450), page2);
  EXPECT_EQ(LessonBoard.concealedTiles[1][1], 19);
  EXPECT_EQ(LessonBoard.discards[1][8], 2);
}

TEST_F(LessonChapterTwoTest, PicturePagesDrawTheirTilesOnThePageBackground) {
  struct Case { int32_t page; int x; int y; };  // a tile the page draws
  const Case cases[] = {{4, 242, 73}, {4, 562, 273}, {5, 342, 223}, {17, 482, 323},
                        {24, 722, 123}, {36, 602, 123}, {39, 162, 83}, {52, 82, 123}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const auto background = Drawn([] { DrawLessonPicture(LESSON_PIC_PAGE); }, c.x, c.y, TILE_W, TILE_H);
    EXPECT_NE(Page(c.page, c.x, c.y, TILE_W, TILE_H), background);
    EXPECT_EQ(LessonBoardMode, BOARD_NONE);
  }
}

TEST_F(LessonChapterTwoTest, GapsAndMovedTilesLeaveThePageBackground) {
  struct Case { int32_t page; int x; int y; };
  // Page 24's fourth place, page 39's hand place of the lifted 29 (below
  // the lifted tile), page 40's bare places, page 52's first place (the row
  // starts one place in).
  const Case cases[] = {{24, 162, 123}, {39, 162, 141}, {40, 202, 123}, {52, 42, 123}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const auto background = Drawn([] { DrawLessonPicture(LESSON_PIC_PAGE); }, c.x, c.y, TILE_W, TILE_H);
    EXPECT_EQ(Page(c.page, c.x, c.y, TILE_W, TILE_H), background);
  }
}

TEST_F(LessonChapterTwoTest, CaptionsAreHeldInTheirSlots) {
  DrawLessonPage(20);
  EXPECT_STREQ(LessonCaptions[0], "面子");
  EXPECT_STREQ(LessonCaptions[1], "雀頭");
  DrawLessonPage(56);
  EXPECT_STREQ(LessonCaptions[0], "この人");
  EXPECT_STREQ(LessonCaptions[1], "雀頭");  // kept from the earlier page
}

TEST_F(LessonChapterTwoTest, PageNinetyNineIsTheLessonBackgroundAlone) {
  LessonBoardMode = BOARD_DEMO;
  const auto mat = Drawn([] { DrawLessonPicture(LESSON_PIC_MAT); }, 0, 0, 800, 600);
  EXPECT_EQ(Page(99, 0, 0, 800, 600), mat);
  EXPECT_EQ(LessonBoardMode, BOARD_NONE);
}

// The chapter's script, opened as the lesson chooser opens it, read line by
// line until its first board page is up and drawn in the scene's frame.
TEST_F(LessonChapterTwoTest, ScriptReachesTheOpeningBoard) {
  LessonChapterId = 0;
  OpenScriptById(14);
  ASSERT_EQ(LessonChapterId, 2);
  ASSERT_GT(ScriptLineCount, 10);
  StartScriptPlayback();
  SceneId = SCENE_SCRIPT;
  auto frame = [] { return RunScriptSceneFrame(); };
  bool boardUp = false;
  for (int line = 0; line < 40 && !boardUp && ScriptActive == 1; ++line) {
    for (int i = 0; i < 300 && ScriptPlayer.typing; ++i) Step(frame);
    boardUp = ScriptPlayer.lessonPageUp && ScriptPlayer.currentLessonPage == 1;
    if (!boardUp) {
      Tap(KEY_RETURN, frame);
      Step(frame);
    }
  }
  ASSERT_TRUE(boardUp);
  Step(frame);
  EXPECT_EQ(LessonBoardMode, BOARD_DEMO);
  EXPECT_EQ(ScriptPlayer.faceMode, 1);
  EXPECT_EQ(LessonBoard.drawnTile, 19);
  EXPECT_TRUE(AnyLit(112, 303, 34, 48));
  // The side buttons, drawn before the page, still show below the board.
  std::vector<uint16_t> buttons;
  for (int y = 440; y < 560; ++y)
    for (int x = 730; x < 791; ++x) buttons.push_back(headless::Pixel(x, y));
  EXPECT_NE(buttons, Drawn([] { DrawLessonBoard(); }, 730, 440, 61, 120));
}

}  // namespace
