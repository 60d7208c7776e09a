// The lesson pages' dispatch and the two renderers: what each board field
// shows or hides is checked by drawing the board twice with one value
// changed and comparing the pixels where that value should (or should not)
// show.
#include <algorithm>

#include <gtest/gtest.h>

#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "frame/image_catalogue.h"
#include "match/round_result.h"
#include "match/win_result.h"
#include "platform/kit.h"
#include "rules/wall_draws.h"
#include "rules/match_state.h"
#include "rules/yaku.h"
#include "story/script_state.h"

namespace {

constexpr int kSmallW = 34;
constexpr int kSmallH = 48;

void FillHand(int seat, TileCode t) {
  for (int k = 1; k <= 13; ++k) LessonBoard.concealedTiles[seat][k] = t;
}

// Pixels of one small-tile place on the demonstration board.
std::vector<uint16_t> BoardCell(int x, int y) {
  return LessonTest::Drawn([] { DrawLessonBoard(); }, x, y, kSmallW, kSmallH);
}

using LessonBoardTest = LessonTest;

TEST_F(LessonBoardTest, PagesOutsideTheChapterAndChaptersWithoutPagesDrawNothing) {
  struct Case { int32_t chapter; int32_t page; int32_t modeBefore; };
  const Case cases[] = {
      {2, 3, BOARD_DEMO},   {2, 10, BOARD_DEMO}, {2, 32, BOARD_RESULT}, {2, 58, BOARD_DEMO},
      {2, 198, BOARD_DEMO}, {2, -4, BOARD_DEMO}, {2, 100000, BOARD_DEMO},
      {0, 1, BOARD_NONE},   {10, 1, BOARD_NONE}, {7, 1, BOARD_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "chapter " << c.chapter << " page " << c.page);
    LessonChapterId = c.chapter;
    LessonBoardMode = c.modeBefore;
    ClearDrawTarget();
    DrawLessonPage(c.page);
    EXPECT_FALSE(AnyLit(0, 0, 800, 600));
    EXPECT_EQ(LessonBoardMode, BOARD_NONE);
  }
}

TEST_F(LessonBoardTest, ChapterSevenShowsTheBoardThePreviousLessonLeft) {
  LessonChapterId = 7;
  LessonBoardMode = BOARD_DEMO;
  ClearDrawTarget();
  DrawLessonPage(5);
  EXPECT_EQ(LessonBoardMode, BOARD_DEMO);
  EXPECT_TRUE(AnyLit(0, 0, 650, 450));
}

TEST_F(LessonBoardTest, OnlyThePlayersHandShowsItsFaces) {
  FillHand(1, 1);
  FillHand(2, 1);
  const auto ownA = BoardCell(112, 303), otherA = BoardCell(112, 3);
  FillHand(1, 9);
  FillHand(2, 9);
  EXPECT_NE(BoardCell(112, 303), ownA);
  EXPECT_EQ(BoardCell(112, 3), otherA);  // backs either way
}

TEST_F(LessonBoardTest, CalledSetsHideTheLastHandPositions) {
  struct Case { int32_t called; int shownPos; int hiddenPos; };
  const Case cases[] = {{0, 13, 0}, {1, 10, 11}, {3, 4, 5}, {4, 1, 2}, {-2, 13, 0}, {9, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "called sets " << c.called);
    LessonBoard.calledSetCount[1] = c.called;
    auto x = [](int pos) { return 112 + kSmallW * (pos - 1); };
    FillHand(1, 1);
    const auto shownA = BoardCell(x(c.shownPos), 303);
    const auto hiddenA = c.hiddenPos ? BoardCell(x(c.hiddenPos), 303) : shownA;
    FillHand(1, 9);
    EXPECT_NE(BoardCell(x(c.shownPos), 303), shownA);
    if (c.hiddenPos) {
      EXPECT_EQ(BoardCell(x(c.hiddenPos), 303), hiddenA);
    }
  }
}

TEST_F(LessonBoardTest, AHandStateOfThreeHidesTheHandButNotTheRiver) {
  // Seat 1's hand also hides on seat 2's value.
  for (int hider : {1, 2}) {
    SCOPED_TRACE(hider);
    LessonBoard = LessonBoardRecord{};
    LessonBoard.handState[hider] = 3;
    LessonBoard.discardCount[1] = 1;
    FillHand(1, 1);
    LessonBoard.discards[1][1] = 1;
    const auto hand = BoardCell(112, 303), river = BoardCell(106, 353);
    FillHand(1, 9);
    LessonBoard.discards[1][1] = 9;
    EXPECT_EQ(BoardCell(112, 303), hand);
    EXPECT_NE(BoardCell(106, 353), river);
  }
}

TEST_F(LessonBoardTest, RiverShowsItsCountedEntriesAndHighlightsOnlyADrawnOne) {
  for (int k = 1; k <= 18; ++k) LessonBoard.discards[3][k] = 21;
  LessonBoard.discardCount[3] = 3;
  auto x = [](int k) { return 106 + kSmallW * (k - 1); };
  const auto third = BoardCell(x(3), 153), fourth = BoardCell(x(4), 153);
  LessonBoard.discards[3][3] = 25;
  LessonBoard.discards[3][4] = 25;
  EXPECT_NE(BoardCell(x(3), 153), third);
  EXPECT_EQ(BoardCell(x(4), 153), fourth);  // beyond the count

  const auto plain = BoardCell(x(2), 153);
  LessonBoard.highlightedDiscard[3] = 2;
  EXPECT_NE(BoardCell(x(2), 153), plain);
  LessonBoard.highlightedDiscard[3] = 4;  // not shown, so no frame
  EXPECT_EQ(BoardCell(x(4), 153), fourth);
}

TEST_F(LessonBoardTest, DrawnTileStandsApartOnlyForASeat) {
  struct Case { int32_t seat; int y; bool shown; };
  const Case cases[] = {{1, 303, true}, {2, 3, true}, {4, 203, true}, {0, 303, false}, {5, 303, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seat);
    LessonBoard.seatToMove = c.seat;
    LessonBoard.drawnTile = 1;
    const auto a = BoardCell(562, c.y);
    LessonBoard.drawnTile = 9;
    EXPECT_EQ(BoardCell(562, c.y) != a, c.shown);
  }
}

TEST_F(LessonBoardTest, SidePanelShowsOnlyTheIndicatorsMarkedShown) {
  LessonBoard.doraIndicator = {1, 1, 0, 0, 0, 0, 0, 0};
  LessonBoard.doraShown = {1, 0, 0, 0};
  const auto first = BoardCell(661, 43), second = BoardCell(695, 43);
  LessonBoard.doraIndicator = {9, 9, 0, 0, 0, 0, 0, 0};
  EXPECT_NE(BoardCell(661, 43), first);
  EXPECT_EQ(BoardCell(695, 43), second);
}

TEST_F(LessonBoardTest, ResultPanelCarriesTheWorkedExampleIntoTheRoundResult) {
  LessonBoard.exampleHand = {205, 6, 7, 11, 12, 13, 21, 22, 23, 31, 31, 31, 43};
  LessonBoard.exampleScores = {0, 32000, 16000, 25000, 27000};
  LessonBoard.exampleDiscarder = 3;
  LessonBoard.examplePoints = 8000;  // a figure the page shows on purpose
  LessonBoard.riichiShown[1] = 1;
  gWinnerSeat.Broadcast(1);
  BroadcastCurrentTile(43);
  LessonBoard.seatCharacter = {0, 3, 5, 4, 6};
  BroadcastSeatMode(SEAT_MODE_TWO);

  const auto special = Drawn([] { ShowLessonResultPanel(); }, 10, 125, 40, 57);
  EXPECT_EQ(gRoundResult.winningHand[0], 5);
  EXPECT_EQ(gYakuInputs.winningHand[0], 5);
  EXPECT_EQ(gRoundResult.discarderSeat, 3);
  EXPECT_EQ(gRoundResult.pointsWon, 8000);
  EXPECT_EQ(gRoundResult.totalPayment, 8000);
  EXPECT_EQ(gScores.Read(ScoresCopy::ROUND_RESULT)[2], 16000);
  EXPECT_EQ(gSeatCharacter.Read(SeatCharacterCopy::ROUND_RESULT)[4], 6);
  EXPECT_TRUE(gSeatMode.AllEqual());
  EXPECT_EQ(gSeatMode.Read(SeatModeCopy::ROUND_RESULT), SEAT_MODE_FOUR);
  EXPECT_TRUE(gYakuList.AllEqual());
  EXPECT_EQ(gYakuList.Read(YakuListCopy::ROUND_RESULT)[0], 1);
  EXPECT_TRUE(AnyLit(0, 0, 800, 600));

  // The special copy shows as the plain tile; another tile would not look so.
  LessonBoard.exampleHand[0] = 5;
  EXPECT_EQ(Drawn([] { ShowLessonResultPanel(); }, 10, 125, 40, 57), special);
  LessonBoard.exampleHand[0] = 6;
  EXPECT_NE(Drawn([] { ShowLessonResultPanel(); }, 10, 125, 40, 57), special);
}

TEST_F(LessonBoardTest, ResultModeDrawsThePanelAfterThePageFunction) {
  LessonChapterId = 7;  // no page function: the mode is left as set
  LessonBoardMode = BOARD_RESULT;
  LessonBoard.exampleHand = {1, 2, 3};
  const auto viaPage = Drawn([] { DrawLessonPage(4); }, 0, 0, 800, 600);
  EXPECT_EQ(Drawn([] { ShowLessonResultPanel(); }, 0, 0, 800, 600), viaPage);
}

}  // namespace

namespace {

TEST_F(LessonBoardTest, RoundIndicatorLightsItsCellOnTheSidePanel) {
  auto cell = [] { return LessonTest::Drawn([] { DrawLessonBoard(); }, 650, 5, 86, 30); };
  gRoundNumber.Broadcast(0);
  const auto unlit = cell();
  gRoundNumber.Broadcast(3);
  EXPECT_NE(cell(), unlit);
  gRoundNumber.Broadcast(0);
  EXPECT_EQ(cell(), unlit);
}

}  // namespace

namespace {

// What a page draws before its board (captions, small tiles, the overflow
// score texts) still shows through the board's felt and seat frames.
TEST_F(LessonBoardTest, WhatAPageDrawsBeforeItsBoardStaysVisible) {
  struct Case { int32_t chapter, page; int x, y, w, h; };
  const Case cases[] = {
      {5, 24, 320, 75, 120, 20},  // "『フリテン』"
      {5, 5, 562, 545, 34, 48},   // the small tile below the board
      {8, 41, 0, 63, 90, 20},     // variant 1 score texts
      {8, 80, 0, 263, 90, 20},    // variant 2
      {8, 57, 0, 163, 90, 20},    // the overflowing board's own texts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "chapter " << c.chapter << " page " << c.page);
    LessonChapterId = c.chapter;
    DrawLessonPage(c.page);
    ASSERT_EQ(LessonBoardMode, BOARD_DEMO);
    // Over a light scene background, as the script scene draws one first
    // (the score texts are black).
    const auto withExtras = Drawn(
        [&c] {
          DrawLessonPicture(LESSON_PIC_PAGE);
          DrawLessonPage(c.page);
        },
        c.x, c.y, c.w, c.h);
    const auto boardAlone = Drawn(
        [] {
          DrawLessonPicture(LESSON_PIC_PAGE);
          DrawLessonBoard();
        },
        c.x, c.y, c.w, c.h);
    EXPECT_NE(withExtras, boardAlone);
  }
}

}  // namespace

namespace {

// The worked example counts its own yakuhai, dora and fu, whatever the last
// hand played left in the result.
TEST_F(LessonBoardTest, ResultPanelCountsTheExamplesOwnYakuhaiDoraAndFu) {
  gRoundResult.yakuhaiCount = 3;
  gRoundResult.doraCount = 5;
  gRoundResult.fu = 40;
  gRoundResult.fuLeftOut = 1;
  LessonChapterId = 4;
  const auto panel = Drawn([] { DrawLessonPage(9); }, 60, 392, 110, 30);
  EXPECT_EQ(gRoundResult.yakuhaiCount, 0);  // north is no value tile to seat 1 in the east round
  EXPECT_EQ(gRoundResult.doraCount, 2);     // indicator 4: the two 5s
  EXPECT_EQ(gRoundResult.fu, 30);
  EXPECT_EQ(gRoundResult.fuLeftOut, 0);
  gRoundResult.fu = 40;
  EXPECT_NE(Drawn([] { DrawResultPanel(); }, 60, 392, 110, 30), panel);

  // A special copy counts as its plain tile; an indicator not shown counts
  // for nothing.
  LessonBoard.exampleHand[5] = 205;
  LessonBoard.doraShown[0] = 0;
  ShowLessonResultPanel();
  EXPECT_EQ(gRoundResult.doraCount, 0);
  LessonBoard.doraShown[0] = 1;
  ShowLessonResultPanel();
  EXPECT_EQ(gRoundResult.doraCount, 2);
}

}  // namespace
