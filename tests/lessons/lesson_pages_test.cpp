// Every page number of every chapter, in several orders: a number outside
// the chapter's page set draws nothing and leaves no board; one inside it
// draws or picks a renderer, draws the same in its first and second frame
// whatever came before, and never has a board write refused.
#include <algorithm>
#include <climits>
#include <numeric>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "lessons/lesson_page_kit.h"
#include "platform/kit.h"
#include "story/script_state.h"

namespace {

constexpr int32_t kChaptersWithPages[] = {2, 3, 4, 5, 6, 8, 9};

uint64_t ScreenHash() {
  const uint16_t* px = GetBackScreenPixels();
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < 800 * 600; ++i) h = (h ^ px[i]) * 1099511628211ull;
  return h;
}

std::vector<int32_t> AllPages() {
  std::vector<int32_t> pages{-1, INT32_MIN, INT32_MAX};
  for (int32_t p = 0; p <= 250; ++p) pages.push_back(p);
  return pages;
}

using LessonPagesTest = LessonTest;

TEST_F(LessonPagesTest, EveryPageInAnyOrderDrawsOnlyInsideItsChapterSet) {
  std::vector<std::vector<int32_t>> orders;
  std::vector<int32_t> pages = AllPages();
  std::sort(pages.begin(), pages.end());
  orders.push_back(pages);
  orders.emplace_back(pages.rbegin(), pages.rend());
  for (uint32_t seed : {7u, 1234u, 99991u}) {
    std::mt19937 gen(seed);
    std::shuffle(pages.begin(), pages.end(), gen);
    orders.push_back(pages);
  }
  SetDrawingEnabled(0);
  // Seated as every chapter's script seats its cast before any result page:
  // a result page drawn first in a shuffled order still has faces to show.
  LessonBoard.seatCharacter = {0, 3, 14, 4, 5};
  const long refusedBefore = lesson::RefusedWrites();
  for (int32_t chapter = 0; chapter <= 10; ++chapter) {
    LessonChapterId = chapter;
    for (size_t o = 0; o < orders.size(); ++o) {
      for (int32_t page : orders[o]) {
        SCOPED_TRACE(testing::Message() << "chapter " << chapter << " page " << page << " order " << o);
        const int32_t modeBefore = BOARD_RESULT;
        LessonBoardMode = modeBefore;
        const long before = GetDrawCallCount();
        DrawLessonPage(page);
        const long calls = GetDrawCallCount() - before;
        if (chapter == 7 || chapter < 2 || chapter > 9) {
          // No page function: the renderer the last lesson left draws again.
          EXPECT_EQ(LessonBoardMode, modeBefore);
        } else if (InChapterSet(chapter, page)) {
          EXPECT_TRUE(calls > 0 || LessonBoardMode != BOARD_NONE);
        } else {
          EXPECT_EQ(calls, 0);
          EXPECT_EQ(LessonBoardMode, BOARD_NONE);
        }
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_EQ(lesson::RefusedWrites(), refusedBefore);
}

TEST_F(LessonPagesTest, APageDrawsTheSameInItsFirstAndSecondFrame) {
  for (int32_t chapter : kChaptersWithPages) {
    LessonChapterId = chapter;
    // Descending, so that most pages follow a page of another kind.
    for (int32_t page = 250; page >= 1; --page) {
      if (!InChapterSet(chapter, page)) continue;
      SCOPED_TRACE(testing::Message() << "chapter " << chapter << " page " << page);
      ClearDrawTarget();
      DrawLessonPage(page);
      const uint64_t first = ScreenHash();
      ClearDrawTarget();
      DrawLessonPage(page);
      EXPECT_EQ(ScreenHash(), first);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
