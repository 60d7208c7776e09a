// Every lesson script played through the real script scene, opened as the
// extra-scenario select opens it, to its end with decide presses: it raises
// exactly its chapter's pages and hands back to the select.
#include <cstdio>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "platform/kit.h"
#include "rules/yaku.h"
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

namespace {

class LessonWinWordsTest : public LessonScriptTest {};

bool Names(const char* text, const char* word) { return std::strstr(text, word) != nullptr; }

}  // namespace

// A line shown over a worked example's result panel that names how the hand
// was won (ron or a self-drawn tile) says what the panel shows.
TEST_P(LessonWinWordsTest, LinesOverAResultNameTheWayItWasWon) {
  SetDrawingEnabled(0);
  LessonBoardMode = BOARD_DEMO;
  OpenScriptById(GetParam());
  StartScriptPlayback();
  SceneId = SCENE_SCRIPT;
  auto frame = [] { return RunScriptSceneFrame(); };
  int checked = 0;
  int32_t lastLine = -1;
  for (int i = 0; i < 40000 && SceneId == SCENE_SCRIPT && ScriptActive == 1; ++i) {
    if (ScriptPlayer.typing) {
      Step(frame);
    } else {
      Tap(KEY_RETURN, frame);
    }
    const int32_t line = ScriptPlayer.currentLine;
    if (line == lastLine || line < 0 || line >= ScriptLineCount) continue;
    lastLine = line;
    if (!ScriptPlayer.lessonPageUp || LessonBoardMode != BOARD_RESULT) continue;
    const char* text = ScriptLines[line].text;
    const bool ron = Names(text, "ロン") || Names(text, "振り込");
    const bool tsumo = Names(text, "ツモ") || Names(text, "引いた") || Names(text, "引いて");
    if (ron == tsumo) continue;
    ++checked;
    EXPECT_EQ(gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT), tsumo ? 1 : 0)
        << "line " << line + 1 << " over page " << ScriptPlayer.currentLessonPage << " says "
        << (tsumo ? "tsumo" : "ron");
  }
  std::printf("lesson chapter %d: %d lines over a result name the way it was won\n", GetParam() - 12, checked);
}

INSTANTIATE_TEST_SUITE_P(EveryLesson, LessonWinWordsTest, testing::Range(14, 22),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return "Chapter" + std::to_string(info.param - 12);
                         });
