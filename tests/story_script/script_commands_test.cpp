// Line commands and script events run on their own: the sprite slide's
// path, once-per-run limits, music changes, wipes, skip mode, and what each
// event does to the chapter, the gallery flags and the next scene.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "frame/movie_scene.h"
#include "frame/save_slots.h"
#include "frame/transitions.h"
#include "frame_extras/extras_fixture.h"
#include "rules/match_state.h"
#include "story/cg_table.h"
#include "story/episode_match.h"
#include "story/quiz.h"
#include "story/script_state.h"

TEST(ScriptCommands, SpriteSlidePath) {
  struct Case {
    int32_t from, to, steps;
    std::vector<int64_t> xs;
  };
  const Case cases[] = {
      {300, 500, 4, {300, 300, 300, 300, 300}},  // starts on screen: stands still
      {-200, 300, 5, {-200, -100, 0, 100, 200, 300}},
      {500, 100, 4, {500, 400, 300, 200, 100}},
      {-100, 0, 3, {-100, -67, -34, -1}},  // truncated step stops short
  };
  for (const Case& c : cases) {
    ScriptCommandRecord r{};
    r.moveFromX = c.from;
    r.moveToX = c.to;
    r.moveSteps = c.steps;
    for (int k = 0; k <= c.steps; ++k)
      EXPECT_EQ(SpriteMoveX(r, k), c.xs[static_cast<size_t>(k)]) << c.from << "->" << c.to;
  }
}

namespace {

class ScriptCommandTest : public ExtrasSceneTest {
 protected:
  void SetUp() override {
    StartGameIn(ExtrasFolder{});
    ScriptPlayer = ScriptPlayerRecord{};
    ScriptPlayerState = ScriptPlayerScreenState{};
    ScriptMoveDone = 0;
    ScriptQuakeCount = 0;
    EventReplayMode = 0;
    SetSpecialEpisodeCopies(0);
    ScriptActive = 1;
    SceneId = SCENE_SCRIPT;
  }
  std::string CgFile() {
    std::ifstream in(std::filesystem::path(folder_) / "DAT" / "CGFLG.txt", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

}  // namespace

TEST_F(ScriptCommandTest, OncePerRunLimitsMusicWipeAndSkip) {
  ScriptCommandRecord r{};
  r.moveFromX = -200;
  r.moveToX = 300;
  r.moveSteps = 5;
  r.moveCharacter = 1;
  r.movePose = 1;
  ExecuteCommandRecord(r);
  EXPECT_EQ(ScriptPlayerState.animationFrame, 5);
  EXPECT_EQ(ScriptMoveDone, 1);
  ScriptPlayerState.animationFrame = 0;
  ExecuteCommandRecord(r);  // a second slide in the same run shows nothing
  EXPECT_EQ(ScriptPlayerState.animationFrame, 0);

  // Quake limit bounds the quakes already run.
  ScriptCommandRecord q{};
  q.quakeKind = 1;
  ExecuteCommandRecord(q);
  ExecuteCommandRecord(q);
  EXPECT_EQ(ScriptQuakeCount, 1);
  q.quakeKind = 2;
  q.quakeLimit = 5;
  for (int i = 0; i < 8; ++i) ExecuteCommandRecord(q);
  EXPECT_EQ(ScriptQuakeCount, 6);

  // Music changes only when the id differs, id 0 included.
  ScriptCommandRecord m{};
  m.musicId = 4;
  ExecuteCommandRecord(m);
  EXPECT_EQ(GetScriptScreenValue(1), 4);
  m.musicId = 0;
  ExecuteCommandRecord(m);
  EXPECT_EQ(GetScriptScreenValue(1), 0);

  // A wipe of six frames draws six, and each wipe starts from its first.
  ScriptCommandRecord w{};
  w.wipeId = 1;
  w.wipeFrameLimit = 6;
  w.wipePicture = 3;
  w.wipePictureKind = 0;
  w.wipeHoldFrames = 2;
  ExecuteCommandRecord(w);
  EXPECT_EQ(WipeFrameCounter, 6);
  EXPECT_EQ(ScriptPlayerState.animationFrame, 2);  // hold: three frames, 0..2
  ExecuteCommandRecord(w);
  EXPECT_EQ(WipeFrameCounter, 6);

  // Skip mode: the lesson page rises with the name hidden, the face layout
  // stays; a sound and an effect on the same record do not run.
  ClearScriptTables();
  ScriptCommands[0].lineIndex = 4;
  ScriptCommands[0].lessonPage = 5;
  ScriptCommands[0].effectId = 1;
  ScriptCommands[0].soundId = 2;
  ScriptCommands[1].lineIndex = SCRIPT_END_LINE;
  ScriptRecordCount = 1;
  ScriptPlayer.skipMode = 1;
  ScriptPlayerState.animationFrame = 0;
  RunLineCommands(4);
  EXPECT_EQ(ScriptPlayer.lessonPageUp, 1);
  EXPECT_EQ(ScriptPlayer.currentLessonPage, 5);
  EXPECT_EQ(ScriptPlayer.nameHidden, 1);
  EXPECT_EQ(ScriptPlayer.faceMode, 0);
  EXPECT_EQ(ScriptPlayerState.animationFrame, 0);
}

TEST_F(ScriptCommandTest, EventsMoveTheStoryOn) {
  struct Case {
    const char* what;
    int32_t event, chapter, episode;
    int32_t scene, chapterAfter;
    int32_t seenPage, seenScene;  // a gallery scene flagged, 0 none
    uint8_t playing;
  };
  const Case cases[] = {
      {"chapter 3 done", EVENT_CHAPTER_DONE, 3, 0, SCENE_HUB, 4, 3, 50, 0},
      {"chapter 10 done", EVENT_CHAPTER_DONE, 10, 0, SCENE_HUB, 11, 0, 0, 0},
      {"chapter 11 done", EVENT_CHAPTER_DONE, 11, 0, SCENE_HUB, 11, 0, 0, 0},
      {"opening later on", EVENT_OPENING_MOVIE, 4, 0, SCENE_MOVIE, 4, 0, 0, 0},
      {"opening first", EVENT_OPENING_MOVIE, 0, 0, SCENE_MOVIE, 1, 0, 0, 0},
      {"ending", EVENT_ENDING_MOVIE, 10, 0, SCENE_MOVIE, 11, 0, 0, 0},
      {"episode 4 done", EVENT_EPISODE_DONE, 5, 4, SCENE_EXTRA_SCENARIOS, 5, 14, 40, 0},
      {"extra menu", EVENT_EXTRA_MENU, 5, 0, SCENE_EXTRA_SCENARIOS, 5, 0, 0, 0},
      {"not an event", 7, 5, 0, SCENE_SCRIPT, 5, 0, 0, 1},
      {"story match without a stage", EVENT_STORY_MATCH, 0, 0, SCENE_SCRIPT, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetCgTable();
    SetStoryChapter(c.chapter);
    SetSpecialEpisodeCopies(c.episode);
    ScriptActive = 1;
    SceneId = SCENE_SCRIPT;
    RunScriptEvent(c.event);
    EXPECT_EQ(SceneId, c.scene);
    EXPECT_EQ(ScriptActive, c.playing);
    EXPECT_EQ(StoryChapterCopies[STORY_COPY_SCRIPT], c.chapterAfter);
    EXPECT_EQ(StoryProgress.chapter, c.chapterAfter);
    if (c.seenPage) {
      EXPECT_EQ(IsCgSeen(c.seenScene, c.seenPage), 1);
      EXPECT_NE(CgFile().find("CC," + std::to_string(c.seenPage) + "," +
                              std::to_string(c.seenScene) + ",1"),
                std::string::npos);
    }
  }
  EXPECT_EQ(MovieSceneMode, MOVIE_ENDING);

  // The quiz and the episode matches hand over to the episode scene.
  ScriptActive = 1;
  RunScriptEvent(EVENT_QUIZ_WAITS);
  EXPECT_EQ(SceneId, SCENE_EPISODE_MATCH);
  EXPECT_EQ(ScriptActive, 0);
  EXPECT_EQ(EpisodeMatch.state, EPISODE_QUIZ);
  EXPECT_EQ(QuizProblemList.quizKind, QUIZ_WAITS);
  EXPECT_EQ(QuizProblemList.position, -1);
  RunScriptEvent(EVENT_EPISODE_MATCH_3);
  EXPECT_EQ(EpisodeMatch.state, 83);

  // During an event replay a story match only goes back to the script.
  EventReplayMode = 1;
  SetStoryChapter(2);
  ScriptActive = 1;
  RunScriptEvent(EVENT_STORY_MATCH);
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(ScriptActive, 1);
}

TEST_F(ScriptCommandTest, OpenersByScriptId) {
  OpenScriptById(0);  // the opening, like id 1
  EXPECT_GT(ScriptLineCount, 0);
  EXPECT_EQ(ScriptActive, 1);
  OpenScriptById(2);
  EXPECT_GT(ScriptLineCount, 0);
  EXPECT_EQ(StoryChapterCopies[STORY_COPY_SCRIPT], 1);
  EXPECT_TRUE(OpenScriptById(14));  // a lesson sets its chapter
  EXPECT_EQ(LessonChapterId, 2);
  EXPECT_FALSE(OpenScriptById(24));  // no such script: empty tables, the chapter kept
  EXPECT_EQ(ScriptLineCount, 0);
  EXPECT_EQ(SpecialEpisode, 0);
  EXPECT_EQ(StoryChapterCopies[STORY_COPY_SCRIPT], 1);
  EXPECT_EQ(ScriptFileName(-3), ScriptFileName(1));
  EXPECT_STREQ(ScriptFileName(23), "txt\\SYARU2YAYO.txt");
  EXPECT_EQ(ScriptFileName(24), nullptr);
}
