// How a script hands back to the rest of the game (its events), how scripts
// are opened by their ScriptId, and how a new story starts from the title's
// story-mode choice.
//
// Sections:
//   1. Story values and their copies
//   2. Script files by id and the openers
//   3. The story-mode choice and a new story
//   4. Events
#include <cstdint>

#include "archive/file_layer.h"
#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/scene_entries.h"
#include "frame/movie_scene.h"
#include "frame/save_notice.h"
#include "frame/save_slots.h"
#include "frame/scene_ready.h"
#include "frame/sound_playback.h"
#include "match/items.h"
#include "match/match_state.h"
#include "match/read_ahead.h"
#include "platform/kit.h"
#include "frame/progression.h"
#include "rules/match_state.h"
#include "story/cg_table.h"
#include "story/hub_state.h"
#include "story/episode_match.h"
#include "story/quiz.h"
#include "story/script_state.h"
#include "story/story_match.h"

// ---------------------------------------------------------------------------
// 1. Story values and their copies
// ---------------------------------------------------------------------------
int32_t SpecialEpisode = 0;
uint8_t StoryLoadMode = 0;
uint8_t StoryStartedFlag = 0;
int32_t LessonChapterId = 0;

void SetSpecialEpisodeCopies(int32_t value) {
  SpecialEpisode = value;
  gMatchProgress.specialEpisode = value;
  MatchItemState.specialEpisodeCopy = value;
}

void SetStoryLoadModeCopies(uint8_t value) {
  StoryLoadMode = value;
  gMatchProgress.storyLoadMode = value;
  HubStoryLoadMode = value;
}

namespace {

int32_t Chapter() { return StoryChapterCopies[STORY_COPY_SCRIPT]; }

void RewriteCgFlagFile() {
  if (WriteDataFile(WRITE_CG_FLAGS, 104, "DAT\\CGFLG.txt") != 0) ShowSaveFailedNotice();
}

// Leaving the script for another scene: the scene's loop ends with the frame.
void LeaveScriptFor(int32_t scene) {
  ScriptActive = 0;
  SceneId = scene;
  FrameInput.hoveredButton = 0;
  FrameInput.event = INPUT_NONE;
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. Script files by id and the openers
// ---------------------------------------------------------------------------
namespace {

constexpr const char* kScriptFiles[kScriptIdCount + 1] = {
    nullptr,
    "txt\\YZMOP.txt",        "txt\\SYARU2SNM.txt",  "txt\\SYARU2AYAK.txt",
    "txt\\SYARU2NNM.txt",    "txt\\SYARU2MKA.txt",  "txt\\SYARU2HNK.txt",
    "txt\\SYARU2SARI.txt",   "txt\\SYARU2TMK.txt",  "txt\\SYARU2SRR.txt",
    "txt\\SYARU2YZM.txt",    "txt\\YZMED.txt",      "txt\\SYARU2SZN2.txt",
    "txt\\SYARU2MIO.txt",    "txt\\nanaminaA.txt",  "txt\\nanaminaB.txt",
    "txt\\nanaminaC.txt",    "txt\\nanaminaD.txt",  "txt\\nanaminaD2.txt",
    "txt\\nanaminaE.txt",    "txt\\nanaminaF.txt",  "txt\\nanaminaG.txt",
    "txt\\SYARU2MIZUHO.txt", "txt\\SYARU2YAYO.txt",
};

void ApplyEpisodeSettings(int32_t episode) {
  SetSpecialEpisodeCopies(episode);
  AddonPictureMode = 1;
  SetStoryLoadModeCopies(1);
  SetMatchStageId(0);  // an episode plays without a stage's rule bend
}

}  // namespace

const char* ScriptFileName(int32_t scriptId) {
  if (scriptId < 1) scriptId = 1;
  return scriptId <= kScriptIdCount ? kScriptFiles[scriptId] : nullptr;
}

bool OpenScriptById(int32_t scriptId) {
  // What the opener changes before it knows whether the script is there: a
  // missing script puts it all back, so the caller stays where it was.
  int32_t chapters[STORY_COPY_COUNT];
  for (int k = 0; k < STORY_COPY_COUNT; ++k) chapters[k] = StoryChapterCopies[k];
  const int32_t liveChapter = StoryProgress.chapter;
  const int32_t matchChapter = gMatchProgress.storyChapter;
  const int32_t episode = SpecialEpisode;
  const uint8_t addonMode = AddonPictureMode;
  const uint8_t loadMode = StoryLoadMode;
  const int32_t lesson = LessonChapterId;
  const int32_t savedId = StoryProgress.scriptId;

  SetSpecialEpisodeCopies(0);
  AddonPictureMode = 0;
  ClearScriptTables();
  const int32_t id = scriptId < 1 ? 1 : scriptId;
  if (id >= 2 && id <= 10) SetStoryChapter(id - 1);
  if (id >= 14 && id <= 21) {
    LessonChapterId = id - 12;
    // The boards draw the tables' sticks, round and tiles: as a first
    // lesson of the run shows them, not as a match left them.
    BeginMatchRecords(MatchWay::LESSON_BOARD);
  }
  if (id == 12 || id == 13) ApplyEpisodeSettings(id - 11);
  if (id == 22 || id == 23) ApplyEpisodeSettings(id - 19);
  const char* file = ScriptFileName(id);
  DataFileStream = file ? OpenStreamFile(file, 0) : 0;
  StoryProgress.scriptId = scriptId;
  ParseScriptFile();

  if (ScriptHasText()) {
    if (ScriptCutShort()) WriteLog("script: %s ends before its \"ex\" line (cut short?)", file);
    ScriptActive = 1;
    return true;
  }
  WriteLog("script: %s is missing or has no text", file ? file : "(no file for this id)");
  for (int k = 0; k < STORY_COPY_COUNT; ++k) StoryChapterCopies[k] = chapters[k];
  StoryProgress.chapter = liveChapter;
  gMatchProgress.storyChapter = matchChapter;
  SetSpecialEpisodeCopies(episode);
  AddonPictureMode = addonMode;
  SetStoryLoadModeCopies(loadMode);
  LessonChapterId = lesson;
  StoryProgress.scriptId = savedId;
  return false;
}

bool ScriptHasText() {
  return ScriptLineCount > 0 && ScriptEndTextLine != 0;
}

// ---------------------------------------------------------------------------
// 3. The story-mode choice and a new story
// ---------------------------------------------------------------------------
bool StartNewStory() {
  if (!OpenScriptById(1)) return false;
  DropHeldReplayProgress();  // the new story is the live progress now
  // Everything bought in an earlier story goes, except the old-scoring rules.
  StoryProgress.charmKind = 0;
  static const int kClearedItems[] = {
      SLOT_ITEM_CHARM,         SLOT_ITEM_EXTRA_HAN,     SLOT_ITEM_KAN_WANTED_TILE,
      SLOT_ITEM_FOG,           SLOT_ITEM_DORA_CHANGE,   SLOT_ITEM_LAST_TILE_WIN,
      SLOT_ITEM_IPPATSU_STICK, SLOT_ITEM_MAGIC_STONE,   SLOT_ITEM_START_EXCHANGE,
      SLOT_ITEM_NO_EXCHANGE,   SLOT_ITEM_PEEK,          SLOT_ITEM_HAND_SWAP,
      SLOT_ITEM_TAKE_DISCARD,  SLOT_MODE_BYTE};
  for (int k : kClearedItems) StoryProgress.items[k] = 0;
  // The opening's movie event moves only chapter 0 on: a story loaded,
  // finished or replayed earlier in the run must not carry its chapter into
  // the new one. The money stays.
  SetStoryChapterEverywhere(0);
  StartScriptPlayback();
  SceneId = SCENE_SCRIPT;
  return true;
}

void OpenStoryModeChoice() {
  FrameInput.hoveredButton = 0;
  LoadCatalogueImage(129);
  LoadCatalogueImage(175);
  MenuPageId = MENU_STORY_MODE;
}

void RunStoryModeChoice() {
  ReadySceneStep(READY_SCRIPT_SCREEN);
  ReadyScriptFirstLine(1);  // both choices open the opening
  DrawPicture(0, 0, ImageHandleOf(175), 1);
  DrawPicture(0, 40, ImageHandleOf(129), 1);
  DrawImageButton(131, 0, 800, 40, 280, 3);
  DrawImageButton(131, 0, 800, 320, 280, 4);
  DrawImageButton(0, 720, 75, 0, 30, 5);

  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (FrameInput.event != INPUT_CONFIRM || FrameInput.keyCursor < 3) return;
  switch (FrameInput.keyCursor) {
    case 3:  // plain: matches start as soon as they are chosen
    case 4:  // with loading: each match waits for its pictures
      SetStoryLoadModeCopies(FrameInput.keyCursor == 3 ? 0 : 1);
      StoryStartedFlag = 1;
      gMatchProgress.storyStartedFlag = 1;
      if (!StartNewStory()) MenuPageId = MENU_TITLE;
      break;
    case 5:
      MenuPageId = MENU_TITLE;
      break;
    default:
      break;
  }
  FrameInput.hoveredButton = 0;
  FrameInput.keyCursor = 0;
}

// ---------------------------------------------------------------------------
// 4. Events
// ---------------------------------------------------------------------------
namespace {

// In an episode only its own opponent plays: a chapter left from an
// earlier story would otherwise launch too and seat its stage.
bool IsEpisodeMatch() { return SpecialEpisode >= 1 && SpecialEpisode <= 4; }
bool IsChapterMatch() { return !IsEpisodeMatch() && Chapter() >= 1 && Chapter() <= 9; }

void RunStoryMatchEvent() {
  if (EventReplayMode) {
    SceneId = SCENE_SCRIPT;
    return;
  }
  const int32_t chapter = Chapter();
  const bool episodeMatch = IsEpisodeMatch();
  const bool chapterMatch = IsChapterMatch();
  if (!chapterMatch && !episodeMatch) {
    // No stage to play here: the launch would never report ready. The
    // story goes on with its next line instead of waiting for ever.
    WriteLog("script: story match event outside a chapter or episode (chapter %d)",
             static_cast<int>(chapter));
    SceneId = SCENE_SCRIPT;
    return;
  }
  ScriptActive = 0;
  PlayBgm(2);
  // The launch shows the versus screen while the match's pictures load; it
  // reports ready after a second at the earliest.
  for (;;) {
    ClearDrawTarget(nullptr);
    GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
    if (chapterMatch) LaunchStoryMatch(chapter);
    if (episodeMatch) {
      AddonPictureMode = 1;
      LaunchStoryMatch(9 + SpecialEpisode);
    }
    ScriptPlayer.nameHidden = 1;
    if (GetHubValue(2) == 1) {
      gHubFlags.matchReady = 0;
      SceneId = SCENE_MATCH;
      return;
    }
    DrawMouseCursor();
    PresentFrame();
    if (PumpMessages() == -1) return;  // the main loop ends the game
  }
}

void FlagChapterPictures(int32_t page, int lastScene) {
  for (int32_t s = 10; s <= lastScene; s += 10) SetCgSeen(1, s, page);
}

}  // namespace

// Each hand-over out of a script puts back the progress an event replay
// held: a replayed chapter moves no live chapter or money.
void ReadyStoryMatchStep() {
  // A lesson's boards, raised after its lines: asked again each frame, so
  // that what the scene's start let go is back before a board shows.
  if (ScriptActive == 1 && StoryProgress.scriptId >= 14 && StoryProgress.scriptId <= 21) ReadyScene(READY_LESSON_BOARD);
  if (EventReplayMode || ScriptActive != 1 || ScriptEventsHeld != 0) return;
  const int32_t next = ScriptPlayer.currentLine + 1;
  bool matchNext = false;
  for (int i = 0; i < ScriptRecordCount && i < kScriptRecordCapacity; ++i)
    if (ScriptCommands[i].lineIndex == next && ScriptCommands[i].eventId == EVENT_STORY_MATCH) matchNext = true;
  if (!matchNext) return;
  if (IsChapterMatch()) ReadyVersusScreenStep(Chapter());
  else if (IsEpisodeMatch()) ReadyVersusScreenStep(9 + SpecialEpisode);
}

void RunScriptEvent(int32_t event) {
  switch (event) {
    case EVENT_QUIZ_POINTS:
    case EVENT_QUIZ_WAITS:
      DealQuizProblems();
      ScriptActive = 0;
      StartScriptedFourSeatMatch();
      EpisodeMatch.state = EPISODE_QUIZ;
      QuizProblemList.quizKind = event == EVENT_QUIZ_POINTS ? QUIZ_POINTS : QUIZ_WAITS;
      break;
    case EVENT_EPISODE_MATCH_1:
    case EVENT_EPISODE_MATCH_2:
    case EVENT_EPISODE_MATCH_3:
    case EVENT_EPISODE_MATCH_4:
      ScriptActive = 0;
      StartScriptedFourSeatMatch();
      EpisodeMatch.state = event == EVENT_EPISODE_MATCH_1   ? 81
                         : event == EVENT_EPISODE_MATCH_2 ? 82
                         : event == EVENT_EPISODE_MATCH_3 ? 83
                                                          : 84;
      break;
    case EVENT_EXTRA_MENU:
      LeaveScriptFor(SCENE_EXTRA_SCENARIOS);
      RestoreProgressAfterReplay();
      break;
    case EVENT_OPENING_MOVIE:
      LeaveScriptFor(SCENE_MOVIE);
      MovieSceneMode = MOVIE_OPENING;
      if (Chapter() == 0) SetStoryChapter(1);
      RewriteCgFlagFile();
      RestoreProgressAfterReplay();
      break;
    case EVENT_ENDING_MOVIE:
      LeaveScriptFor(SCENE_MOVIE);
      MovieSceneMode = MOVIE_ENDING;
      if (Chapter() == 10) SetStoryChapter(11);
      RestoreProgressAfterReplay();
      break;
    case EVENT_CHAPTER_DONE: {
      LeaveScriptFor(SCENE_HUB);
      const int32_t c = Chapter();
      if (c >= 1 && c <= 9) {
        SetStoryChapter(c + 1);
        FlagChapterPictures(c, 50);
      } else if (c == 10) {
        SetStoryChapter(11);
      }
      RewriteCgFlagFile();
      RestoreProgressAfterReplay();
      break;
    }
    case EVENT_EPISODE_DONE:
      ScriptActive = 0;
      SceneId = SCENE_EXTRA_SCENARIOS;
      if (SpecialEpisode >= 1 && SpecialEpisode <= 4)
        FlagChapterPictures(10 + SpecialEpisode, SpecialEpisode == 4 ? 40 : 30);
      RewriteCgFlagFile();
      RestoreProgressAfterReplay();
      break;
    case EVENT_STORY_MATCH:
      RunStoryMatchEvent();
      break;
    default:
      break;  // not an event: the script goes on
  }
}
