// Lesson chapter 8: the replayed hands give each page the same board
// whatever came before, the worked examples carry their huge points, and
// the overflow texts are drawn where they stay visible.
#include <vector>

#include <gtest/gtest.h>

#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "match/four_seat_play.h"
#include "platform/kit.h"
#include "story/script_state.h"

namespace {

// Selects chapter 8 after the base lesson setup, so every page number below is a chapter-8 page.
class LessonChapterEightTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    LessonChapterId = 8;
  }
};

// What the replay decides of a board.
struct ReplayView {
  // The whole record is held, but equality looks only at what the replay sets: seats 1 to 4's
  // discards, called sets, kan flags, riichi signs and called tiles, and the four dora places.
  LessonBoardRecord b;
  bool operator==(const ReplayView& o) const {
    for (int s = 1; s <= 4; ++s) {
      if (b.discardCount[s] != o.b.discardCount[s] || b.calledSetCount[s] != o.b.calledSetCount[s] ||
          b.kanFlags[s] != o.b.kanFlags[s] || b.riichiShown[s] != o.b.riichiShown[s] ||
          b.calledTiles[s] != o.b.calledTiles[s])
        return false;
      // Discards are compared only from 1 up to the count, so stale entries past a seat's count
      // never make two boards differ.
      for (int k = 1; k <= b.discardCount[s]; ++k)
        if (b.discards[s][k] != o.b.discards[s][k]) return false;
    }
    // An indicator counts only where its dora place is shown, so a hidden place may hold any
    // value.
    for (int j = 0; j < 4; ++j)
      if (b.doraShown[j] != o.b.doraShown[j] || (b.doraShown[j] && b.doraIndicator[j] != o.b.doraIndicator[j]))
        return false;
    return true;
  }
};

// The replay pages are listed in no page order; each entry is indexed in step with `fresh` below.
const int32_t kReplayPages[] = {4,  5,  9,  12, 13, 16, 20, 22, 24, 26, 28, 33, 37, 38, 39, 41, 46, 49,
                                56, 59, 64, 69, 72, 74, 75, 80, 83, 88, 92, 194, 104, 107, 109, 113, 190, 196};

// Each page is first recorded on a fresh board. It is then drawn after each of four other pages
// without a reset, so leftovers build up across iterations, and it must still yield the same
// replay fields in demo mode.
TEST_F(LessonChapterEightTest, AReplayPageShowsOneBoardWhateverCameBefore) {
  std::vector<ReplayView> fresh;
  for (int32_t page : kReplayPages) {
    LessonBoard = LessonBoardRecord{};
    DrawLessonPage(page);
    fresh.push_back({LessonBoard});
  }
  for (int32_t before : {75, 150, 57, 114}) {
    for (size_t i = 0; i < std::size(kReplayPages); ++i) {
      SCOPED_TRACE(testing::Message() << "page " << kReplayPages[i] << " after " << before);
      DrawLessonPage(before);
      DrawLessonPage(kReplayPages[i]);
      EXPECT_TRUE(ReplayView{LessonBoard} == fresh[i]);
      EXPECT_EQ(LessonBoardMode, BOARD_DEMO);
    }
  }
}

// The board is never reset here, so each step checks that a page sets its hand's state over
// whatever the previous page left.
TEST_F(LessonChapterEightTest, ReplayedBoardsAsTheHandsStand) {
  const LessonBoardRecord& b = LessonBoard;
  DrawLessonPage(75);
  DrawLessonPage(80);  // hand 5 opens on a clear table
  for (int s = 1; s <= 4; ++s) {
    EXPECT_EQ(b.discardCount[s], 0);
    EXPECT_EQ(b.calledSetCount[s], 0);
  }
  EXPECT_EQ(b.doraShown[0], 1);
  EXPECT_EQ(b.doraShown[1] + b.doraShown[2] + b.doraShown[3], 0);

  DrawLessonPage(24);
  EXPECT_EQ(b.discardCount[1] + b.discardCount[2], 0);
  EXPECT_EQ(b.discardCount[3], 1);
  EXPECT_EQ(b.discardCount[4], 1);

  DrawLessonPage(107);
  EXPECT_EQ(b.discardCount[2], 4);
  EXPECT_EQ(b.discards[2][4], 24);
  EXPECT_EQ(b.riichiShown[2], 1);

  DrawLessonPage(72);  // the player's kan stands with the hand that lost its 14s
  EXPECT_EQ(b.calledTiles[1][0], 14);
  EXPECT_EQ(b.kanFlags[1][0], 14);
  EXPECT_EQ(b.calledSetCount[1], 1);

  // Page 57 hides seat 1's hand (state 3); the next page must put it back to 0 rather than keep
  // it.
  DrawLessonPage(57);
  EXPECT_EQ(b.handState[1], 3);
  DrawLessonPage(58);  // the hidden hands show again
  EXPECT_EQ(b.handState[1], 0);
  EXPECT_EQ(b.handState[2], 0);

  DrawLessonPage(1);
  EXPECT_EQ(b.seatCharacter[2], 14);
  // Page 4 reseats seat 2 from page 1's 14 to preset 0's 11.
  DrawLessonPage(4);
  EXPECT_EQ(b.seatCharacter[2], 11);  // preset 0
}

// Draws a page, snapshots its replay fields, then rebuilds the board from the page it repeats and
// requires the two snapshots to be equal.
TEST_F(LessonChapterEightTest, PagesThatRepeatAnotherPagesBoard) {
  struct Case { int32_t page, sameAs; };
  const Case cases[] = {{83, 82}, {92, 83}, {190, 90}, {193, 93}, {196, 96}, {198, 98}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    DrawLessonPage(c.page);
    const ReplayView shown{LessonBoard};
    SetLessonReplayBoard(c.sameAs);
    EXPECT_TRUE(ReplayView{LessonBoard} == shown);
  }
}

// The example points reach 990000000, and the rectangle under the panel must equal the panel with
// the overflow texts drawn after it. It must also differ from the panel alone, so the texts are
// drawn on top, not hidden under it.
TEST_F(LessonChapterEightTest, WorkedExamplesCarryTheirPointsAndTheTextsLieOverThePanel) {
  DrawLessonPage(2);  // the cast seated, as the chapter's script does before its examples
  DrawLessonPage(40);
  EXPECT_EQ(LessonBoard.examplePoints, 503316480);
  EXPECT_EQ(LessonBoardMode, BOARD_RESULT);
  DrawLessonPage(114);
  EXPECT_EQ(LessonBoard.examplePoints, 990000000);
  const auto withTexts = Drawn([] { DrawLessonPage(114); }, 20, 472, 200, 30);
  const auto panelOnly = Drawn([] { ShowLessonResultPanel(); }, 20, 472, 200, 30);
  EXPECT_NE(withTexts, panelOnly);
  const auto textsOverPanel = Drawn(
      [] {
        ShowLessonResultPanel();
        DrawLessonOverflowResultTexts();
      },
      20, 472, 200, 30);
  EXPECT_EQ(withTexts, textsOverPanel);
}

// Chapter 2 leaves a seat to move and face-up drawing off. Page 9's own drawn tile must still show
// tile 35's face, and the seat to move must drop to 0.
TEST_F(LessonChapterEightTest, APagesOwnDrawnTileShowsItsFaceAndNoOtherLessonsDoes) {
  LessonChapterId = 2;
  DrawLessonPage(1);  // chapter 2 leaves seat 1 to move with a 19
  LessonChapterId = 8;
  gFourSeat.faceUp[1] = 0;
  const auto page = Drawn([] { DrawLessonPageScoreDisplay(9); }, 562, 303, 34, 48);
  EXPECT_EQ(LessonBoard.seatToMove, 0);
  const auto face = Drawn([] {
    gFourSeat.faceUp[1] = 1;
    DrawSmallTile(35, 303, 562);
  }, 562, 303, 34, 48);
  EXPECT_EQ(page, face);
}

}  // namespace
