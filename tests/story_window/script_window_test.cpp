// The side buttons' backlog and in-story dialog, played headless while a
// script runs. The backlog and the dialog are loops of their own; the player
// acts inside them through the frame hook, one scripted step per frame.
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "archive/file_layer.h"
#include "frame/frame_state.h"
#include "frame/save_slots.h"
#include "frame/settings.h"
#include "frame_extras/extras_fixture.h"
#include "platform/kit.h"
#include "story/script_state.h"
#include "story/script_window.h"
#include "support/headless.h"

namespace fs = std::filesystem;

namespace {

// The player's part inside the modal loops: one step per loop frame. Input
// set in a step reaches the loop's poll in the frame after.
std::deque<std::function<void()>> g_steps;

// The save-failed notice's black panel, as the loop's last frame left it.
bool NoticeOnScreen() {
  for (int y = 252; y < 262; ++y)
    for (int x = 172; x < 182; ++x)
      if (headless::Pixel(x, y) != 0 || headless::Pixel(x + 440, y + 76) != 0) return false;
  return true;
}
int g_noticeFrames = 0;

void HookStep() {
  if (NoticeOnScreen()) ++g_noticeFrames;
  if (g_steps.empty()) {
    ADD_FAILURE() << "the backlog or dialog is still open with nothing left to do";
    headless::RequestClose();
    return;
  }
  auto step = std::move(g_steps.front());
  g_steps.pop_front();
  step();
}

void Idle(int frames = 1) {
  for (int i = 0; i < frames; ++i) g_steps.push_back([] {});
}
void Then(std::function<void()> f) { g_steps.push_back(std::move(f)); }

// Pointer over (x, y) for a frame so the button lights, then pressed: the
// frame after acts. Let go at once unless the click closes the loop.
void ClickIn(int x, int y, bool closes = false) {
  Then([=] { headless::MoveMouse(x, y); });
  Idle();
  Then([] { headless::PressMouse(); });
  if (closes) {
    Idle();  // the frame that acts and closes
    return;
  }
  Then([] { headless::ReleaseMouse(); });
  Idle();
}

constexpr int kBacklogX = 740, kBacklogY = 445;
constexpr int kSaveX = 740, kSaveY = 520;
constexpr int kLoadX = 740, kLoadY = 545;
constexpr int kOlderX = 770, kOlderY = 350;
constexpr int kNewerX = 770, kNewerY = 450;
constexpr int kCloseX = 770, kCloseY = 550;
constexpr int kDialogBackX = 550, kDialogBackY = 45;
constexpr int kSettingsX = 550, kSettingsY = 15;
constexpr int kSettingsBackX = 750, kSettingsBackY = 585;
// In-story slot n's box (slots 1..4 left, 5..8 right).
int SlotX(int n) { return n <= 4 ? 200 : 600; }
int SlotY(int n) { return 96 + 126 * ((n - 1) % 4) + 60; }

std::string Slurp(const fs::path& p) { return ReadWholeFile(p.string()); }

class ScriptWindowTest : public ExtrasSceneTest {
 protected:
  void SetUp() override {
    StartStoryGame();
    ClearSaveSlots();
    g_steps.clear();
    ScriptWindowFrameHook = HookStep;
  }
  void TearDown() override {
    ScriptWindowFrameHook = nullptr;
    g_steps.clear();
    ExtrasSceneTest::TearDown();
  }

  void Play(const std::string& script) {
    std::ofstream(fs::path(folder_) / "DAT" / "S.txt", std::ios::binary) << script;
    ClearScriptTables();
    DataFileStream = OpenStreamFile("DAT\\S.txt", 0);
    ParseScriptFile();
    ScriptActive = 1;
    StartScriptPlayback();
    SceneId = SCENE_SCRIPT;
  }

  // Lines "L0" .. "L<n-1>", every line a sprite of its own.
  void PlayNumberedLines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
      s += "fg," + std::to_string(1 + i % 2) + "," + std::to_string(1 + i % 3) + "\r\nL" +
           std::to_string(i) + "\r\n";
    Play(s + "ed\r\nex\r\n");
  }

  static bool SceneFrame() { return RunScriptSceneFrame(); }

  void TypeOut() {
    for (int i = 0; i < 300 && ScriptPlayer.typing && ScriptActive == 1; ++i) Step(SceneFrame);
  }

  void GoToLine(int32_t line) {
    ScriptPlayer.lineLength = ShowScriptLine(line);
    ScriptPlayer.frameCount = 0;
    TypeOut();
  }

  // Clicks a side button; the steps queued so far play inside what it opens.
  void ClickSide(int x, int y) {
    Click(x, y, SceneFrame);
    EXPECT_TRUE(g_steps.empty()) << g_steps.size() << " steps left unplayed";
    headless::ReleaseMouse();
  }

  fs::path Dat(const char* name) const { return fs::path(folder_) / "DAT" / name; }
};

}  // namespace

TEST_F(ScriptWindowTest, BacklogPagesOlderAndNewerWithinTheScriptAndClosesOnTheSameLine) {
  PlayNumberedLines(14);
  GoToLine(9);
  const int32_t character = ScriptPlayerState.speakerCharacter;
  const int32_t pose = ScriptPlayerState.speakerPose;

  Then([] { EXPECT_EQ(ScriptPlayer.backlogLine, 9); });
  Then([] { headless::ReleaseMouse(); });
  Idle();
  ClickIn(kOlderX, kOlderY);
  Then([] { EXPECT_EQ(ScriptPlayer.backlogLine, 5); });
  ClickIn(kOlderX, kOlderY);
  Then([] { EXPECT_EQ(ScriptPlayer.backlogLine, 1); });
  // Below line 5 there is no older button to press.
  ClickIn(kOlderX, kOlderY);
  Then([] {
    EXPECT_EQ(ScriptPlayer.backlogLine, 1);
    // Entries drawn from line 1 down to line 0, none before it.
    EXPECT_STREQ(MessageRows[1], "L0");
  });
  for (int32_t expected : {5, 9, 13, 13}) {
    ClickIn(kNewerX, kNewerY);
    Then([=] { EXPECT_EQ(ScriptPlayer.backlogLine, expected); });
  }
  ClickIn(kCloseX, kCloseY, true);
  ClickSide(kBacklogX, kBacklogY);

  EXPECT_EQ(ScriptActive, 1);
  EXPECT_EQ(ScriptPlayer.currentLine, 9);
  EXPECT_STREQ(MessageRows[1], "L9");
  EXPECT_EQ(ScriptPlayerState.speakerCharacter, character);
  EXPECT_EQ(ScriptPlayerState.speakerPose, pose);
  // The close is no decide input for the story.
  Step(SceneFrame);
  Step(SceneFrame);
  EXPECT_EQ(ScriptPlayer.currentLine, 9);
}

TEST_F(ScriptWindowTest, AfterTheBacklogTheCurrentRowsAreSplitForTheWindowsLayout) {
  const std::string line58(58, 'a');
  for (uint8_t face : {0, 1}) {
    Play("fg,1,1\r\n" + line58 + "\r\nend\r\ned\r\nex\r\n");
    ScriptPlayer.faceMode = face;
    GoToLine(0);
    ASSERT_EQ(std::strlen(MessageRows[1]), face ? 57u : 58u);
    const std::string row1 = MessageRows[1], row2 = MessageRows[2];
    Then([] { headless::ReleaseMouse(); });
    ClickIn(kCloseX, kCloseY, true);
    ClickSide(kBacklogX, kBacklogY);
    EXPECT_EQ(row1, MessageRows[1]) << "face layout " << int(face);
    EXPECT_EQ(row2, MessageRows[2]) << "face layout " << int(face);
  }
}

TEST_F(ScriptWindowTest, SaveWritesTheSlotFileAndCaptureAndALoadGoesOnAtTheSavedLine) {
  SetStoryChapter(1);
  SetStoryMoney(3000);
  StoryMoneyCopies[STORY_COPY_SCRIPT] = 4500;
  OpenScriptById(2);  // the first chapter
  StartScriptPlayback();
  SceneId = SCENE_SCRIPT;
  ASSERT_GT(ScriptLineCount, 6);
  GoToLine(4);
  const std::string text = ScriptLines[4].text;

  Then([] { headless::ReleaseMouse(); });
  Idle();
  ClickIn(SlotX(3), SlotY(3));
  Then([this] {
    EXPECT_NE(Slurp(Dat("SAVEDATE.txt")).find("SA,3,2,4,"), std::string::npos);
    fs::remove(Dat("SAVEDATE.txt"));
  });
  // A second save into the same slot rewrites the file; the dialog stays.
  ClickIn(SlotX(3), SlotY(3));
  Then([this] { EXPECT_TRUE(fs::exists(Dat("SAVEDATE.txt"))); });
  ClickIn(kDialogBackX, kDialogBackY, true);
  ClickSide(kSaveX, kSaveY);

  EXPECT_EQ(ScriptActive, 1);
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(ScriptPlayer.currentLine, 4);
  EXPECT_TRUE(fs::exists(Dat("Save.bmp")));
  EXPECT_GT(fs::file_size(Dat("Save.bmp")), 800u * 600u);
  const SaveSlot& slot = SaveSlotTable[3];
  EXPECT_EQ(slot.scriptId, 2);
  EXPECT_EQ(slot.line, 4);
  EXPECT_EQ(slot.money, 4500);
  EXPECT_EQ(slot.chapter, 1);
  EXPECT_GE(slot.year, 2000);
  EXPECT_EQ(text, slot.caption);
  const std::string file = Slurp(Dat("SAVEDATE.txt"));
  EXPECT_NE(file.find("SA,3,2,4,"), std::string::npos);
  EXPECT_NE(file.find("\ned"), std::string::npos);

  // Read on, then load: an empty slot is passed over, slot 3 brings the
  // story back to the saved line with the saved money.
  GoToLine(7);
  SetStoryMoney(10);
  Then([] { headless::ReleaseMouse(); });
  Idle();
  ClickIn(SlotX(5), SlotY(5));
  Then([] {
    EXPECT_EQ(ScriptPlayer.currentLine, 7);
    EXPECT_EQ(StoryProgress.money, 10);
  });
  ClickIn(SlotX(3), SlotY(3), true);
  ClickSide(kLoadX, kLoadY);
  EXPECT_EQ(ScriptActive, 1);
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(ScriptPlayer.currentLine, 4);
  EXPECT_EQ(StoryProgress.money, 4500);
  EXPECT_EQ(ScriptPlayer.typing, 1);
  TypeOut();
  EXPECT_EQ(text, std::string(MessageRows[1]) + MessageRows[2] + MessageRows[3]);
}

// A newcomer's first minutes of the story: the opening's narration, the
// backlog, a save and a load back. None of it writes a line to Log.txt.
TEST_F(ScriptWindowTest, TheOpeningWithItsBacklogSaveAndLoadLogsNothing) {
  StartNewStory();
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  TypeOut();
  for (int i = 0; i < 5; ++i) Step(SceneFrame);

  Then([] { headless::ReleaseMouse(); });
  Idle(3);
  ClickIn(kCloseX, kCloseY, true);
  ClickSide(kBacklogX, kBacklogY);
  for (int i = 0; i < 5; ++i) Step(SceneFrame);

  Then([] { headless::ReleaseMouse(); });
  Idle();
  ClickIn(SlotX(1), SlotY(1));
  ClickIn(kDialogBackX, kDialogBackY, true);
  ClickSide(kSaveX, kSaveY);
  for (int i = 0; i < 5; ++i) Step(SceneFrame);

  Then([] { headless::ReleaseMouse(); });
  Idle();
  ClickIn(SlotX(1), SlotY(1), true);
  ClickSide(kLoadX, kLoadY);
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
  TypeOut();
  for (int i = 0; i < 5; ++i) Step(SceneFrame);

  EXPECT_EQ(headless::CountLogLines(""), 0) << "Log.txt: " << Slurp(fs::path(folder_) / "Log.txt");
}

TEST_F(ScriptWindowTest, ALoadPastTheFirstChapterGoesOnAtItsSavedLine) {
  SaveSlot& s = SaveSlotTable[2];
  s.slot = 2;
  s.scriptId = 4;
  s.line = 3;
  s.year = 2001;
  s.chapter = 3;
  s.money = 800;
  PlayNumberedLines(5);
  GoToLine(1);
  Then([] { headless::ReleaseMouse(); });
  ClickIn(SlotX(2), SlotY(2), true);
  ClickSide(kLoadX, kLoadY);
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(ScriptActive, 1);
  EXPECT_EQ(StoryProgress.scriptId, 4);
  EXPECT_EQ(ScriptPlayer.currentLine, 3);
  EXPECT_EQ(StoryChapterCopies[STORY_COPY_HUB], 3);
  EXPECT_EQ(StoryProgress.money, 800);
  EXPECT_TRUE(Step(SceneFrame));
}

TEST_F(ScriptWindowTest, SettingsOpenFromTheDialogAndTheirBackButtonReturnsToTheScript) {
  PlayNumberedLines(4);
  GoToLine(2);
  fs::remove(Dat("config.cfg"));
  const int32_t atLevel = SettingLevelMirror[4];
  Then([] { headless::ReleaseMouse(); });
  ClickIn(kSettingsX, kSettingsY);
  Then([] {
    EXPECT_EQ(ScriptDialog.page, DIALOG_SETTINGS);
    EXPECT_EQ(FrameInput.buttonCount, 40);
  });
  ClickIn(kSettingsBackX, kSettingsBackY, true);
  ClickSide(kSaveX, kSaveY);
  EXPECT_TRUE(fs::exists(Dat("config.cfg")));
  EXPECT_EQ(SettingLevelMirror[4], atLevel);
  EXPECT_EQ(ScriptActive, 1);
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(ScriptPlayer.currentLine, 2);
  EXPECT_EQ(ScriptDialog.dialogBack, 0);
  EXPECT_TRUE(Step(SceneFrame));
}

// Every page lets the player out: a closed window, the title and the end
// button all end the script scene and pick the scene that follows.
TEST_F(ScriptWindowTest, ClosedWindowTitleAndEndLeaveEveryPage) {
  struct Case {
    const char* name;
    int sideX, sideY;
    std::function<void()> act;  // queued after the press that opened the page
    int32_t scene;              // the scene chosen afterwards
  };
  auto close = [] { Then([] { headless::RequestClose(); }); };
  const Case cases[] = {
      {"backlog, closed window", kBacklogX, kBacklogY, close, SCENE_SCRIPT},
      {"save page, closed window", kSaveX, kSaveY, close, SCENE_QUIT},
      {"load page, closed window", kLoadX, kLoadY, close, SCENE_QUIT},
      {"settings, closed window", kSaveX, kSaveY,
       [&] {
         ClickIn(kSettingsX, kSettingsY);
         close();
       },
       SCENE_QUIT},
      {"save page, title", kSaveX, kSaveY, [] { ClickIn(680, 15, true); }, SCENE_TITLE},
      {"load page, end of the game", kLoadX, kLoadY, [] { ClickIn(680, 45, true); }, SCENE_QUIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartGameIn(ExtrasFolder{});
    ScriptDialog = ScriptDialogRecord{};
    MenuPageId = MENU_STORY_MODE;
    PlayNumberedLines(4);
    GoToLine(1);
    Then([] { headless::ReleaseMouse(); });
    Idle();
    c.act();
    ClickSide(c.sideX, c.sideY);
    EXPECT_EQ(ScriptActive, 0);
    EXPECT_EQ(SceneId, c.scene);
    if (c.scene == SCENE_TITLE) { EXPECT_EQ(MenuPageId, MENU_TITLE); }
    EXPECT_FALSE(Step(SceneFrame));
  }
}

// Slot 8's box reaches under the side buttons: letting go of the click that
// loaded it must not count as a click on the save button below the pointer.
TEST_F(ScriptWindowTest, TheReleaseOfTheLoadingClickOpensNothingInTheScene) {
  SaveSlot& s = SaveSlotTable[8];
  s.slot = 8;
  s.scriptId = 2;
  s.line = 3;
  s.year = 2001;
  s.chapter = 1;
  PlayNumberedLines(5);
  GoToLine(1);
  Then([] { headless::ReleaseMouse(); });
  ClickIn(kSaveX, kSaveY, true);
  ClickSide(kLoadX, kLoadY);
  EXPECT_EQ(ScriptActive, 1);
  EXPECT_EQ(ScriptPlayer.currentLine, 3);
  Step(SceneFrame);
  Step(SceneFrame);
  EXPECT_EQ(ScriptActive, 1);
  EXPECT_EQ(ScriptPlayer.currentLine, 3);
}

TEST_F(ScriptWindowTest, TheKeyboardPicksASlotOnTheSavePage) {
  PlayNumberedLines(4);
  GoToLine(2);
  Then([] {
    headless::ReleaseMouse();
    headless::MoveMouse(300, 50);  // over no button
  });
  Idle();
  Then([] { headless::PressKey(KEY_DOWN); });
  Then([] { headless::ReleaseKey(KEY_DOWN); });
  Then([] { EXPECT_EQ(FrameInput.hoveredButton, 3); });
  Then([] { headless::PressKey(KEY_RETURN); });
  Then([] { headless::ReleaseKey(KEY_RETURN); });
  Then([] {
    EXPECT_EQ(SaveSlotTable[1].line, 2);
    EXPECT_EQ(SaveSlotTable[2].year, 0);
  });
  ClickIn(kDialogBackX, kDialogBackY, true);
  ClickSide(kSaveX, kSaveY);
  EXPECT_EQ(ScriptActive, 1);
  EXPECT_EQ(ScriptPlayer.currentLine, 2);
}

namespace {

// Every file in DAT but the dialog's own screen capture, name and bytes.
std::map<std::string, std::string> SavedFiles(const fs::path& dat) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dat)) {
    const std::string name = e.path().filename().string();
    if (name == "Save.bmp" || name == "S.txt" || e.is_directory()) continue;
    files[name] = Slurp(e.path());
  }
  return files;
}

}  // namespace

// From the title into the story, an in-story save into slot 3, then a save
// over it that cannot be made whole: the notice shows, and slot 3's line and
// picture stay those of the first save, on disk and on its panel.
TEST_F(ScriptWindowTest, AnInStorySaveThatCannotBeMadeWholeShowsTheNoticeAndKeepsTheSlot) {
  struct Case {
    const char* name;
    std::function<void()> beforeDialog;  // before the save button
    std::function<void()> beforeSlot;    // inside the dialog, before the slot
    std::function<void()> after;
  };
  auto nothing = [] {};
  // The picture the failing save would write, in the way of its rename.
  auto blocker = [this] {
    char path[32];
    SlotPicturePath(3, SlotPictureStamp[3] + 1, path, sizeof path);
    return Dat(path + 4);
  };
  const Case cases[] = {
      {"the screen capture fails", [] { SetGameFileWriteLimit(0); }, [] { SetGameFileWriteLimit(-1); }, nothing},
      {"the picture cannot be written", nothing, [] { SetGameFileWriteLimit(0); }, [] { SetGameFileWriteLimit(-1); }},
      {"the picture's final rename fails", nothing, [blocker] { fs::create_directory(blocker()); },
       [blocker] { fs::remove(blocker()); }},
      {"the slot's line cannot be written", nothing,
       [this] { SetGameFileWriteLimit(static_cast<long>(fs::file_size(Dat("Save.bmp"))) + 10); },
       [] { SetGameFileWriteLimit(-1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartStoryGame();
    ClearSaveSlots();
    g_steps.clear();
    FrameInput.completedClicks = 1;
    Step(TitleFrame);
    Click(600, 265, TitleFrame);  // new story
    ASSERT_EQ(MenuPageId, MENU_STORY_MODE);
    Click(400, 150, TitleFrame);  // the upper mode
    ASSERT_EQ(SceneId, SCENE_SCRIPT);
    TypeOut();

    // A first save that works: no notice.
    g_noticeFrames = 0;
    Then([] { headless::ReleaseMouse(); });
    Idle();
    ClickIn(SlotX(3), SlotY(3));
    Idle();
    ClickIn(kDialogBackX, kDialogBackY, true);
    ClickSide(kSaveX, kSaveY);
    ASSERT_EQ(g_noticeFrames, 0);
    ASSERT_GE(SaveSlotTable[3].year, 2000);
    char first[32];
    SlotThumbnailPath(3, first, sizeof first);
    const SaveSlot saved = SaveSlotTable[3];
    const auto before = SavedFiles(fs::path(folder_) / "DAT");
    ASSERT_TRUE(before.count(first + 4)) << first;

    // Read on, then the save that fails.
    Tap(KEY_RETURN, SceneFrame);
    TypeOut();
    c.beforeDialog();
    Then([] { headless::ReleaseMouse(); });
    Then([&c] { c.beforeSlot(); });
    ClickIn(SlotX(3), SlotY(3));
    Idle();
    Then([&c] { c.after(); });
    ClickIn(kDialogBackX, kDialogBackY, true);
    ClickSide(kSaveX, kSaveY);
    SetGameFileWriteLimit(-1);

    EXPECT_GT(g_noticeFrames, 0) << "no notice";
    EXPECT_EQ(SavedFiles(fs::path(folder_) / "DAT"), before);
    EXPECT_EQ(SaveSlotTable[3].line, saved.line);
    EXPECT_STREQ(SaveSlotTable[3].caption, saved.caption);
    char now[32];
    SlotThumbnailPath(3, now, sizeof now);
    EXPECT_STREQ(now, first);
  }
}
