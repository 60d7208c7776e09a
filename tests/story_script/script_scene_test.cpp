// The script scene played headless in a game folder over the built stand-in
// assets: text typing out, decide input, skip and auto, commands taking
// effect, an event handing over, and the new-story road from the title
// into the sample chapter.
#include <cctype>
#include <cstring>
#include <set>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "frame/save_notice.h"
#include "frame/settings.h"

#include "archive/file_layer.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/movie_scene.h"
#include "frame/save_slots.h"
#include "frame/title_menus.h"
#include "frame_extras/extras_fixture.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "story/cg_table.h"
#include "story/script_state.h"
#include "support/headless.h"

namespace {

class ScriptSceneTest : public ExtrasSceneTest {
 protected:
  void SetUp() override { StartStoryGame(); }

  // Lays the script out under DAT\ (UTF-8 here, Shift-JIS once compiled),
  // opens it the way every opener does and starts playback.
  void Play(const std::string& script) {
    std::ofstream(std::filesystem::path(folder_) / "DAT" / "S.txt", std::ios::binary) << script;
    ClearScriptTables();
    DataFileStream = OpenStreamFile("DAT\\S.txt", 0);
    ParseScriptFile();
    ScriptActive = 1;
    StartScriptPlayback();
    SceneId = SCENE_SCRIPT;
  }

  static bool SceneFrame() { return RunScriptSceneFrame(); }

  // Frames until the shown line is complete (at most `limit`).
  void TypeOut(int limit = 300) {
    for (int i = 0; i < limit && ScriptPlayer.typing && ScriptActive == 1; ++i) Step(SceneFrame);
  }

  // Reads the story to its next hand-over with the decide key, one line at
  // a time; the number of lines read.
  int ReadUntilHandOver(int maxLines) {
    int lines = 0;
    while (ScriptActive == 1 && SceneId == SCENE_SCRIPT && lines < maxLines) {
      TypeOut();
      Tap(KEY_RETURN, SceneFrame);
      Step(SceneFrame);
      ++lines;
    }
    return lines;
  }
};

std::string Slurp(const std::filesystem::path& p) { return ReadWholeFile(p.string()); }

}  // namespace

TEST_F(ScriptSceneTest, LinesTypeOutAdvanceOnDecideRunCommandsAndHandOver) {
  SetStoryChapter(1);
  Play("bg,2\r\nfg,1,1\r\nms,3\r\nあいうえお\r\nfg,30\r\nef,2,0,0,0\r\nかきくけこ\r\n"
       "sp,3\r\nさしすせそ\r\ned\r\nex\r\n");
  ASSERT_EQ(ScriptLineCount, 4);
  EXPECT_EQ(ScriptPlayer.currentLine, 0);
  EXPECT_EQ(ScriptPlayer.lineLength, 10);
  EXPECT_EQ(ScriptPlayer.currentMusicId, 3);
  EXPECT_EQ(ScriptPlayerState.backgroundPictureId, 2);
  EXPECT_NE(ScriptPlayer.backgroundHandle, 0);
  EXPECT_NE(ScriptPlayer.spriteHandle, 0);
  EXPECT_EQ(ScriptPlayer.nameHidden, 0);

  // One byte a frame, never half a character.
  Step(SceneFrame);
  Step(SceneFrame);
  EXPECT_STREQ(RowScratch, "");
  Step(SceneFrame);
  EXPECT_STREQ(RowScratch, "あ");

  // Decide while the line types does nothing.
  Tap(KEY_RETURN, SceneFrame);
  Step(SceneFrame);
  EXPECT_EQ(ScriptPlayer.currentLine, 0);
  TypeOut();
  EXPECT_STREQ(MessageRows[1], "あいうえお");
  EXPECT_EQ(ScriptPlayer.typing, 0);

  // A click on a side button is no decide input.
  Click(740, 495, SceneFrame);
  EXPECT_EQ(ScriptPlayer.currentLine, 0);
  // A click on the text area decides: the effect runs its 31 frames, then
  // the next line shows without a standing picture or name.
  Click(400, 520, SceneFrame);
  EXPECT_EQ(ScriptPlayer.currentLine, 1);
  EXPECT_EQ(ScriptPlayerState.animationFrame, 30);
  EXPECT_EQ(ScriptPlayer.nameHidden, 1);
  EXPECT_EQ(ScriptPlayer.currentMusicId, 3);

  // The chapter-done event on the next line leaves for the hub.
  TypeOut();
  Tap(KEY_RETURN, SceneFrame);
  EXPECT_EQ(ScriptActive, 0);
  EXPECT_EQ(SceneId, SCENE_HUB);
  EXPECT_FALSE(Step(SceneFrame));
  EXPECT_EQ(StoryChapterCopies[STORY_COPY_SCRIPT], 2);
  EXPECT_EQ(IsCgSeen(50, 1), 1);
  EXPECT_NE(Slurp(std::filesystem::path(folder_) / "DAT" / "CGFLG.txt").find("CC,1,50,1"),
            std::string::npos);
}

// The gallery flags a chapter's end unlocks, when their file cannot be
// written (its temporary file's name is taken by a folder): the notice shows
// over the story's screen, the file stays, the log names the reason, and the
// story goes on to the hub.
TEST_F(ScriptSceneTest, GalleryFlagsThatCannotBeWrittenAreToldOverTheStory) {
  namespace fs = std::filesystem;
  const fs::path flags = fs::path(folder_) / "DAT" / "CGFLG.txt";
  const std::string before = Slurp(flags);
  fs::create_directory(fs::path(folder_) / "DAT" / "CGFLG.txt.tmp");
  SetStoryChapter(1);
  Play("bg,2\r\nあいうえお\r\nsp,3\r\nかきくけこ\r\ned\r\nex\r\n");
  // The notice stands until the player answers it.
  SaveNoticeFrameHook = [](int shown) {
    if (shown == 40) headless::ReleaseMouse();
    if (shown == 42) headless::TapKeyWithinPump(KEY_RETURN);
  };
  int notices = 0;
  const auto frame = [&] {
    const bool on = RunScriptSceneFrame();
    bool panel = true;  // the notice's black panel, its rims over the background
    for (int y = 252; y < 262 && panel; ++y)
      for (int x = 172; x < 182 && panel; ++x)
        panel = headless::Pixel(x, y) == 0 && headless::Pixel(x + 440, y + 76) == 0;
    if (panel) ++notices;
    return on;
  };
  for (int line = 0; line < 2 && SceneId == SCENE_SCRIPT; ++line) {
    TypeOut();
    EXPECT_EQ(notices, 0);
    Tap(KEY_RETURN, frame);
  }
  Step(frame);
  EXPECT_GT(notices, 0);
  EXPECT_EQ(SceneId, SCENE_HUB);
  EXPECT_EQ(IsCgSeen(50, 1), 1);  // seen in this run
  EXPECT_EQ(Slurp(flags), before);
  EXPECT_EQ(headless::CountLogLines("DAT\\CGFLG.txt was not written: creating its temporary file failed (Is a directory); "
                                    "the previous file is kept"),
            1);
  fs::remove(fs::path(folder_) / "DAT" / "CGFLG.txt.tmp");
  SaveNoticeFrameHook = nullptr;
}

TEST_F(ScriptSceneTest, SkipRunsOnlyEventsAndAScriptThatRunsOutReturnsToTheTitle) {
  Play("ms,5\r\nいち\r\nse,4\r\nに\r\nfe,3,2,10\r\nさん\r\nし\r\nご\r\nろく\r\nex\r\n");
  ASSERT_EQ(ScriptLineCount, 6);
  headless::PressKey(KEY_LSHIFT);
  Step(SceneFrame);
  Step(SceneFrame);
  EXPECT_EQ(ScriptPlayer.skipMode, 1);
  EXPECT_EQ(ScriptPlayer.currentLine, 2);
  EXPECT_EQ(ScriptPlayerState.animationFrame, 0);  // the flash did not run
  headless::ReleaseKey(KEY_LSHIFT);
  Step(SceneFrame);
  Step(SceneFrame);
  EXPECT_EQ(ScriptPlayer.currentLine, 3);  // one more line on release, still skipping
  EXPECT_EQ(ScriptPlayer.skipMode, 1);

  // Auto mode at the fastest AT level moves on in the frame after a line
  // completes.
  SetSettingLevel(4, 5);
  ScriptPlayer.autoMode = 1;
  TypeOut();
  Step(SceneFrame);
  EXPECT_EQ(ScriptPlayer.currentLine, 4);

  // Past the last line: back to the title, not into the empty table.
  ScriptPlayer.autoMode = 0;
  EXPECT_LE(ReadUntilHandOver(5), 3);
  EXPECT_EQ(ScriptActive, 0);
  EXPECT_EQ(SceneId, SCENE_TITLE);
  EXPECT_EQ(MenuPageId, MENU_TITLE);
  EXPECT_EQ(ScriptPlayer.currentLine, 5);
}

// The AT level is how long auto mode leaves a finished line up before it
// moves on, on the game's clock; a click while it waits ends auto mode.
TEST_F(ScriptSceneTest, AutoModeWaitsTheAtLevelsTimeOnAFinishedLine) {
  const struct {
    int32_t level, ms;
  } levels[] = {{1, 1000}, {2, 500}, {3, 300}, {4, 100}, {5, 0}};
  for (const auto& l : levels) {
    SCOPED_TRACE(l.level);
    Play("いち\r\nに\r\nさん\r\nex\r\n");
    SetSettingLevel(4, l.level);
    ScriptPlayer.autoMode = 1;
    TypeOut();
    const int done = GetTickMilliseconds();
    int last = done;
    while (ScriptPlayer.currentLine == 0 && GetTickMilliseconds() - done < 3000) {
      last = GetTickMilliseconds();
      Step(SceneFrame);
    }
    EXPECT_EQ(ScriptPlayer.currentLine, 1);
    EXPECT_GE(last - done + 40, l.ms) << "moved on too soon";
    EXPECT_LE(last - done, l.ms + 40) << "moved on too late";
  }
  SetSettingLevel(4, 1);
  ScriptPlayer.autoMode = 1;
  TypeOut();
  Step(SceneFrame);
  Click(400, 300, SceneFrame);
  EXPECT_EQ(ScriptPlayer.autoMode, 0);
  EXPECT_EQ(ScriptPlayer.currentLine, 1);
}

// Only the end command ends a script: a text line whose first field merely
// contains the two letters (an English word of a player's own script) is
// read like any other, and the event after it still runs.
TEST_F(ScriptSceneTest, OnlyTheEndCommandEndsAScript) {
  struct Case {
    const char* line;
    bool ends;
  };
  const Case cases[] = {{"Speed up", false}, {"ned", false}, {"edge", false}, {"ed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SetStoryChapter(1);
    Play(std::string("A\r\n") + c.line + "\r\nB\r\nsp,3\r\nC\r\ned\r\nex\r\n");
    EXPECT_EQ(ScriptEndTextLine, c.ends ? 1 : 4);
    const int read = ReadUntilHandOver(10);
    if (c.ends) {
      EXPECT_EQ(read, 1);
      EXPECT_EQ(SceneId, SCENE_TITLE);
    } else {
      EXPECT_EQ(read, 3);  // A, the line, B; C's chapter-done leaves for the hub
      EXPECT_EQ(SceneId, SCENE_HUB);
    }
    SceneId = SCENE_SCRIPT;
  }
}

TEST_F(ScriptSceneTest, NewStoryFromTheTitleThroughTheOpeningIntoTheFirstChapter) {
  SetStoryChapter(0);
  StoryProgress.items[SLOT_ITEM_OLD_SCORING] = 1;
  StoryProgress.items[SLOT_ITEM_PEEK] = 1;
  MenuPageId = MENU_TITLE;
  SceneId = SCENE_TITLE;
  Step(TitleFrame);
  Click(600, 265, TitleFrame);  // new story
  ASSERT_EQ(MenuPageId, MENU_STORY_MODE);
  Click(400, 150, TitleFrame);  // the upper mode
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(ScriptActive, 1);
  EXPECT_EQ(StoryStartedFlag, 1);
  EXPECT_EQ(StoryLoadMode, 0);
  EXPECT_EQ(StoryProgress.scriptId, 1);
  EXPECT_EQ(StoryProgress.items[SLOT_ITEM_PEEK], 0);
  EXPECT_EQ(StoryProgress.items[SLOT_ITEM_OLD_SCORING], 1);
  ASSERT_GT(ScriptLineCount, 5);

  // The opening reads to its movie event, which starts chapter 1.
  ReadUntilHandOver(ScriptLineCount);
  EXPECT_EQ(SceneId, SCENE_MOVIE);
  EXPECT_EQ(MovieSceneMode, MOVIE_OPENING);
  EXPECT_EQ(StoryChapterCopies[STORY_COPY_SCRIPT], 1);

  // The hub opens chapter 1 the way every opener does; it plays to its
  // story match with its pictures, music and effects taking effect.
  OpenScriptById(2);
  StartScriptPlayback();
  SceneId = SCENE_SCRIPT;
  ASSERT_GT(ScriptLineCount, 10);
  const int lines = ReadUntilHandOver(ScriptLineCount);
  EXPECT_LT(lines, ScriptLineCount);
  EXPECT_EQ(ScriptPlayerState.backgroundPictureId, 3);
  EXPECT_EQ(ScriptMoveDone, 1);
  EXPECT_EQ(ScriptQuakeCount, 1);
  EXPECT_EQ(ScriptPlayer.currentMusicId, 6);
  int32_t matchLine = -1;
  for (int r = 0; r < ScriptRecordCount; ++r)
    if (ScriptCommands[r].eventId == EVENT_STORY_MATCH) matchLine = ScriptCommands[r].lineIndex;
  EXPECT_EQ(ScriptPlayer.currentLine, matchLine);
  // The story match event launched chapter 1's match and handed over.
  EXPECT_EQ(ScriptActive, 0);
  EXPECT_EQ(SceneId, SCENE_MATCH);
  EXPECT_EQ(MatchSubState, MATCH_START_TWO_SEAT);
}

namespace {

// The shipped story: the opening, the nine chapters and the ending.
struct ShippedScript {
  int32_t id;
  int32_t page;        // the gallery page its event pictures come from, 0 none
  int32_t closingEvent;
};
constexpr ShippedScript kStoryScripts[] = {
    {1, 0, EVENT_OPENING_MOVIE}, {2, 1, EVENT_CHAPTER_DONE},  {3, 2, EVENT_CHAPTER_DONE},
    {4, 3, EVENT_CHAPTER_DONE},  {5, 4, EVENT_CHAPTER_DONE},  {6, 5, EVENT_CHAPTER_DONE},
    {7, 6, EVENT_CHAPTER_DONE},  {8, 7, EVENT_CHAPTER_DONE},  {9, 8, EVENT_CHAPTER_DONE},
    {10, 9, EVENT_CHAPTER_DONE}, {11, 0, EVENT_ENDING_MOVIE},
};

// The file's raw lines (Shift-JIS, without their CR LF).
std::vector<std::string> RawLines(const std::string& folder, int32_t id) {
  std::string name = ScriptFileName(id);
  name = name.substr(name.find('\\') + 1);
  std::istringstream in(Slurp(std::filesystem::path(folder) / "txt" / name));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

bool IsCommandLine(const std::string& l) { return !l.empty() && l[0] >= 'a' && l[0] <= 'z'; }

}  // namespace

TEST_F(ScriptSceneTest, ShippedStoryUsesOnlyOfferedAssetsAndEndsInItsEvent) {
  std::set<std::string> keysUsed;
  int moves = 0;
  bool narratorNamed = false;
  for (const ShippedScript& s : kStoryScripts) {
    SCOPED_TRACE(ScriptFileName(s.id));
    ScriptStaging = ScriptStagingRecord{};
    ASSERT_TRUE(OpenScriptById(s.id));
    ASSERT_GE(ScriptEndTextLine, 1);
    const bool chapter = s.page >= 1;
    if (s.id >= 3 && s.id <= 10) {
      EXPECT_GE(ScriptEndTextLine, 30);
      EXPECT_LE(ScriptEndTextLine, 60);
    }

    // Text: three rows at most, no letters or commas (a comma would end it).
    const std::vector<std::string> raw = RawLines(folder_, s.id);
    for (const std::string& l : raw) {
      if (l == "ed" || l == "ex") continue;
      if (IsCommandLine(l)) {
        const std::string key = l.substr(0, l.find(','));
        keysUsed.insert(key);
        if (key == "mv") ++moves;
        continue;
      }
      EXPECT_LE(l.size(), 180u) << l;
      for (size_t i = 0; i < l.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(l[i]);
        if (IsShiftJisLeadByte(c) == 1) {
          ++i;  // a trail byte may look like a letter
          continue;
        }
        EXPECT_FALSE(std::isalpha(c) || c == ',') << l;
      }
    }

    // Pictures and sprites the catalogues offer; event pictures from the
    // chapter's own gallery page, every slot of it shown.
    ASSERT_NE(ScriptLines[0].backgroundId, 0) << "staged before the first line";
    ASSERT_NE(ScriptLines[0].spriteCharacter, 0) << "staged before the first line";
    std::set<int32_t> pagePictures;
    for (int i = 0; i < ScriptEndTextLine; ++i) {
      const ScriptLine& l = ScriptLines[i];
      if (l.pictureKind == 0) {
        EXPECT_TRUE(l.backgroundId >= 1 && l.backgroundId <= 19) << i;
      } else {
        EXPECT_TRUE(chapter) << i;
        EXPECT_EQ(l.backgroundId / 100, s.page) << i;
        EXPECT_EQ(GetCgPictureId(l.backgroundId % 100, s.page), l.backgroundId) << i;
        pagePictures.insert(l.backgroundId);
      }
      if (l.spriteCharacter != SCRIPT_NO_CHARACTER) {
        EXPECT_NE(SetSpeakerPicture(l.spriteCharacter, l.spritePose), 0) << i;
      }
    }
    if (chapter) {
      for (int32_t scene = 10; GetCgPictureId(scene, s.page) != 0; scene += 10)
        EXPECT_EQ(pagePictures.count(100 * s.page + scene), 1u) << scene;
    }

    // Commands: offered ids; one story match in a chapter, the music
    // changing on the line after it; the closing event on the last line.
    int matches = 0;
    int32_t matchMusic = -1;
    int32_t closing = 0;
    for (int r = 0; r < ScriptRecordCount; ++r) {
      const ScriptCommandRecord& c = ScriptCommands[r];
      EXPECT_TRUE(c.musicId >= 1 && c.musicId <= 32) << r;
      EXPECT_TRUE(c.soundId >= 0 && c.soundId <= 35) << r;
      EXPECT_TRUE(c.effectId >= 0 && c.effectId <= 8) << r;
      EXPECT_TRUE(c.flashPicture >= 0 && c.flashPicture <= 19) << r;
      EXPECT_TRUE(c.wipeId >= 0 && c.wipeId <= 3) << r;
      if (c.wipeId >= 1) {
        CurrentPictureKind = c.wipePictureKind;
        EXPECT_TRUE(c.wipePicture >= 1 && c.wipePicture <= 99) << r;
        EXPECT_NE(GetPicture(c.wipePicture), 0) << r;
      }
      if (c.speakerCharacter >= 1 && c.speakerCharacter != SCRIPT_NO_CHARACTER) {
        EXPECT_NE(SetSpeakerPicture(c.speakerCharacter, 1), 0) << r;
      }
      if (matchMusic >= 0 && c.lineIndex == ScriptCommands[r - 1].lineIndex + 1) {
        EXPECT_NE(c.musicId, matchMusic) << "the match's music would play on";
        matchMusic = -1;
      }
      if (c.eventId == EVENT_STORY_MATCH) {
        ++matches;
        matchMusic = c.musicId;
        EXPECT_LT(c.lineIndex, ScriptEndTextLine - 5) << "an aftermath follows the match";
      } else if (c.eventId != 0) {
        EXPECT_EQ(c.lineIndex, ScriptEndTextLine - 1);  // the event closes the script
        closing = c.eventId;
      }
    }
    EXPECT_EQ(matches, chapter ? 1 : 0);
    EXPECT_EQ(matchMusic, -1) << "no line with a record follows the match";
    EXPECT_EQ(closing, s.closingEvent);
    narratorNamed = narratorNamed || [] {
      for (int r = 0; r < ScriptRecordCount; ++r) {
        const int32_t line = ScriptCommands[r].lineIndex;
        if (ScriptCommands[r].speakerCharacter >= 1 && line >= 0 && line < kScriptLineCapacity &&
            ScriptLines[line].spriteCharacter == SCRIPT_NO_CHARACTER)
          return true;
      }
      return false;
    }();
  }
  // Between them the scripts use every command the story has; the one
  // sprite slide a run allows comes once.
  for (const char* key : {"bgse", "wi", "wh", "fe", "ef", "qa", "se", "jp", "mv"})
    EXPECT_EQ(keysUsed.count(key), 1u) << key;
  EXPECT_EQ(moves, 1);
  EXPECT_TRUE(narratorNamed) << "a narrated line names its unseen speaker";
}

TEST_F(ScriptSceneTest, AClosedWindowEndsTheSceneAndTheMatchWait) {
  Play("fg,30\r\nms,2\r\nまだ続く\r\nつぎ\r\nex\r\n");
  headless::RequestClose();
  RunScriptScene();  // returns instead of typing on for ever
  EXPECT_EQ(ScriptActive, 1);

  // The story match wait leaves too, with the scene still the script's: the
  // main loop ends the game on the closed window.
  SetStoryChapter(1);
  RunScriptEvent(EVENT_STORY_MATCH);
  EXPECT_EQ(ScriptActive, 0);
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
}
