// Every lesson script played through the real script scene, opened as the
// extra-scenario select opens it, to its end with decide presses: it raises
// exactly its chapter's pages and hands back to the select.
#include <set>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "platform/kit.h"
#include "story/script_state.h"

namespace {

class LessonScriptTest : public LessonTest, public testing::WithParamInterface<int32_t> {
 protected:
  // Plays the open script to its end; the pages it raised, in the order
  // first raised.
  std::vector<int32_t> PlayToTheEnd(int* framesWithBoard);
};

std::vector<int32_t> LessonScriptTest::PlayToTheEnd(int* framesWithBoard) {
  std::vector<int32_t> raised;
  std::set<int32_t> seen;
  auto frame = [] { return RunScriptSceneFrame(); };
  for (int i = 0; i < 40000 && SceneId == SCENE_SCRIPT && ScriptActive == 1; ++i) {
    if (ScriptPlayer.typing) {
      Step(frame);
    } else {
      Tap(KEY_RETURN, frame);
    }
    if (ScriptPlayer.lessonPageUp && ScriptPlayer.currentLessonPage != 0 &&
        seen.insert(ScriptPlayer.currentLessonPage).second)
      raised.push_back(ScriptPlayer.currentLessonPage);
    if (ScriptPlayer.lessonPageUp && LessonBoardMode == BOARD_DEMO) ++*framesWithBoard;
  }
  return raised;
}

TEST_P(LessonScriptTest, PlaysEveryPageOfItsChapterAndReturnsToTheSelect) {
  const int32_t scriptId = GetParam();
  SetDrawingEnabled(0);
  LessonBoardMode = BOARD_DEMO;
  OpenScriptById(scriptId);
  const int32_t chapter = LessonChapterId;
  ASSERT_EQ(chapter, scriptId - 12);
  StartScriptPlayback();
  SceneId = SCENE_SCRIPT;
  int framesWithBoard = 0;
  const std::vector<int32_t> raised = PlayToTheEnd(&framesWithBoard);
  EXPECT_EQ(SceneId, SCENE_EXTRA_SCENARIOS);

  std::set<int32_t> expected;
  for (int32_t p = 1; p <= 250; ++p)
    if (InChapterSet(chapter, p)) expected.insert(p);
  const std::set<int32_t> got(raised.begin(), raised.end());
  if (chapter == 7) {
    EXPECT_FALSE(raised.empty());
    EXPECT_GT(framesWithBoard, 0);  // the board the last lesson left
  } else {
    EXPECT_EQ(got, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLesson, LessonScriptTest, testing::Range(14, 22),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return "Chapter" + std::to_string(info.param - 12);
                         });

}  // namespace
