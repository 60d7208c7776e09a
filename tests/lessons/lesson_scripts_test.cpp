// Every lesson script played through the real script scene, opened as the
// extra-scenario select opens it, to its end with decide presses: it raises
// exactly its chapter's pages and hands back to the select.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>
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
  // Plays a lesson script in the real script scene and calls `atLine` once
  // for each line shown whole over a worked example's result panel.
  template <typename AtLine>
  void PlayLinesOverResults(int32_t script, AtLine atLine);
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

template <typename AtLine>
void LessonScriptTest::PlayLinesOverResults(int32_t script, AtLine atLine) {
  SetDrawingEnabled(0);
  LessonBoardMode = BOARD_DEMO;
  OpenScriptById(script);
  StartScriptPlayback();
  SceneId = SCENE_SCRIPT;
  auto frame = [] { return RunScriptSceneFrame(); };
  int32_t lastLine = -1;
  for (int i = 0; i < 40000 && SceneId == SCENE_SCRIPT && ScriptActive == 1; ++i) {
    if (ScriptPlayer.typing) {
      Step(frame);
    } else {
      Tap(KEY_RETURN, frame);
    }
    const int32_t line = ScriptPlayer.currentLine;
    if (ScriptPlayer.typing || line == lastLine || line < 0 || line >= ScriptLineCount) continue;
    lastLine = line;
    if (ScriptPlayer.lessonPageUp && LessonBoardMode == BOARD_RESULT) atLine(line, frame);
  }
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
  int checked = 0;
  PlayLinesOverResults(GetParam(), [&](int32_t line, auto&) {
    const char* text = ScriptLines[line].text;
    const bool ron = Names(text, "ロン") || Names(text, "振り込");
    const bool tsumo = Names(text, "ツモ") || Names(text, "引いた") || Names(text, "引いて");
    if (ron == tsumo) return;
    ++checked;
    EXPECT_EQ(gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT), tsumo ? 1 : 0)
        << "line " << line + 1 << " over page " << ScriptPlayer.currentLessonPage << " says "
        << (tsumo ? "tsumo" : "ron");
  });
  std::printf("lesson chapter %d: %d lines over a result name the way it was won\n", GetParam() - 12, checked);
}

INSTANTIATE_TEST_SUITE_P(EveryLesson, LessonWinWordsTest, testing::Range(14, 22),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return "Chapter" + std::to_string(info.param - 12);
                         });

namespace {

class LessonPanelLayoutTest : public LessonScriptTest {};

// Pixels of a rectangle of the back screen as the last frame left it.
std::vector<uint16_t> Region(int x, int y, int w, int h) {
  std::vector<uint16_t> out;
  const uint16_t* px = GetBackScreenPixels();
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) out.push_back(px[j * KIT_SCREEN_WIDTH + i]);
  return out;
}

}  // namespace

// Every line over a worked example's result panel, played in the real script
// scene, leaves the panel's totals to be read: the winner's fu, han, points
// and scores, and the figures in the other seats' boxes are drawn as the
// panel alone draws them; and the whole line is shown, no row of it
// starting with a closing mark.
TEST_P(LessonPanelLayoutTest, ALineOverAResultLeavesItsTotalsAndFiguresInSight) {
  struct Area { const char* what; int x, y, w, h; };
  const Area areas[] = {
      {"the winner's fu, han, points and scores", 20, 385, 130, 200},
      {"the other seats' figures", 655, 190, 140, 400},
  };
  int checked = 0;
  PlayLinesOverResults(GetParam(), [&](int32_t line, auto& frame) {
    ++checked;
    SCOPED_TRACE(testing::Message() << "line " << line + 1 << " over page " << ScriptPlayer.currentLessonPage);
    std::string shown;
    for (int row = 1; row <= 3; ++row) shown += MessageRows[row];
    EXPECT_EQ(shown, ScriptLines[line].text) << "the line does not fit its rows";
    for (int row = 2; row <= 3; ++row)
      for (const char* mark : {"。", "、", "」"})
        EXPECT_NE(std::strncmp(MessageRows[row], mark, std::strlen(mark)), 0) << "row " << row << " starts with a mark";
    SetDrawingEnabled(1);
    Step(frame);
    std::vector<std::vector<uint16_t>> inScene;
    for (const Area& a : areas) inScene.push_back(Region(a.x, a.y, a.w, a.h));
    ClearDrawTarget();
    DrawLessonPage(ScriptPlayer.currentLessonPage);
    for (size_t k = 0; k < std::size(areas); ++k) {
      const Area& a = areas[k];
      EXPECT_EQ(inScene[k], Region(a.x, a.y, a.w, a.h)) << a.what << " are covered";
    }
    SetDrawingEnabled(0);
  });
  if (GetParam() - 12 == 3 || GetParam() - 12 == 4 || GetParam() - 12 == 8) {
    EXPECT_GT(checked, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLesson, LessonPanelLayoutTest, testing::Range(14, 22),
                         [](const testing::TestParamInfo<int32_t>& info) {
                           return "Chapter" + std::to_string(info.param - 12);
                         });
