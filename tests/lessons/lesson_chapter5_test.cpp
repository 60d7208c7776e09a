// Lesson chapter 5: board pages that continue one another and write only
// part of a river or a called set, and result pages that keep the seats and
// points earlier pages left.
#include <functional>

#include <gtest/gtest.h>

#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "story/script_state.h"

namespace {

// Each chapter-5 test starts from the base lesson setup with chapter 5 selected, so every
// DrawLessonPage call reads its page number as a chapter-5 page.
class LessonChapterFiveTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    // Set after the base setup; a test that switches to another chapter has to set 5 back before
    // drawing chapter-5 pages.
    LessonChapterId = 5;
  }
};

// The case lambdas capture nothing, so they read the live board through this accessor at the
// moment `holds` runs.
const LessonBoardRecord& B() { return LessonBoard; }

// Each case draws its pages in order onto an emptied board and then checks fields that the later
// pages do not write. For example, in {6, 5} page 5 leaves seat 4's ninth discard as page 6's 21.
TEST_F(LessonChapterFiveTest, PagesLeaveWhatTheyDoNotWrite) {
  struct Case {
    const char* what;
    std::initializer_list<int32_t> pages;
    std::function<bool()> holds;
  };
  const Case cases[] = {
      {"5 after 6: seat 4's ninth is page 6's 21", {6, 5},
       [] { return B().discardCount[4] == 9 && B().discards[4][9] == 21; }},
      {"14's fourth 4 opens a second set that 15 keeps", {14, 15},
       [] { return B().calledTiles[3][3] == 4 && B().calledSetCount[3] == 1; }},
      {"15: seat 2 counts eight of seven, seat 3's 17 waits as entry 8", {15},
       [] { return B().discardCount[2] == 8 && B().discards[3][8] == 17 && B().discardCount[3] == 6; }},
      {"16 shows the 17 as entry 7; 15's riichi sign stays unwritten", {15, 16},
       [] { return B().discards[3][7] == 17 && B().riichiShown[3] == 1 && B().riichiShown[4] == 1; }},
      {"16 on a fresh run has no seat-3 riichi", {16}, [] { return B().riichiShown[3] == 0; }},
      {"18 shows the first set as a kan", {18}, [] { return B().kanFlags[3][0] == 2; }},
      {"17's eighth tile lies under two called sets", {17},
       [] { return B().calledSetCount[1] == 2 && B().concealedTiles[1][8] == 18; }},
      {"the result page keeps preset 3's seats", {4, 7},
       [] { return B().seatCharacter[2] == 23 && B().calledSetCount[4] == 1; }},
      {"88 fills the hand with 35 under four sets", {88},
       [] { return B().concealedTiles[1][13] == 35 && B().calledSetCount[1] == 4; }},
      {"89 writes only seat 4's ninth position", {89},
       [] { return B().concealedTiles[4][9] == 35 && B().concealedTiles[4][8] == 0; }},
      {"64 then 71: the scores stay page 64's", {64, 71},
       [] { return B().exampleScores[2] == 9000 && B().riichiShown[2] == 1; }},
      {"21 drops 20's riichi for seat 2's", {20, 21},
       [] { return B().riichiShown[2] == 1 && B().discardCount[1] == 8; }},
  };
  // The board is reset for every case, so a case sees only what its own pages wrote, never a
  // leftover from the case before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LessonBoard = LessonBoardRecord{};
    for (int32_t p : c.pages) DrawLessonPage(p);
    EXPECT_TRUE(c.holds());
  }
}

// Chapter 4's page 9 runs first, and then chapter 5's page 19 must show its own example: points 0,
// seat 2 at 25000, discarder 1 and the result renderer.
TEST_F(LessonChapterFiveTest, AResultPageKeepsNothingOfAnotherLessonsExample) {
  LessonChapterId = 4;
  DrawLessonPage(9);
  LessonChapterId = 5;
  DrawLessonPage(19);
  EXPECT_EQ(LessonBoard.examplePoints, 0);
  EXPECT_EQ(LessonBoard.exampleScores[2], 25000);
  EXPECT_EQ(LessonBoard.exampleDiscarder, 1);
  EXPECT_EQ(LessonBoardMode, BOARD_RESULT);
}

}  // namespace
