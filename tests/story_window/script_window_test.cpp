// The side buttons' backlog and in-story dialog, played headless while a
// script runs. The backlog and the dialog are loops of their own; the player
// acts inside them through the frame hook, one scripted step per frame.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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
#include "frame/image_catalogue.h"
#include "frame/save_notice.h"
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

// The player answers a save's notice once it has stood a while: lets go of
// the button, then taps Return.
void AnswerNotice(int shown) {
  if (shown == 40) headless::ReleaseMouse();
    if (shown == 42) headless::TapKeyWithinPump(KEY_RETURN);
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
    SaveNoticeFrameHook = AnswerNotice;
  }
  void TearDown() override {
    ScriptWindowFrameHook = nullptr;
    SaveNoticeFrameHook = nullptr;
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

  // Reads on with the decide key, a line at a time, to `line`.
  void ReadTo(int32_t line) {
    for (int i = 0; i < 100 && ScriptPlayer.currentLine < line; ++i) {
      TypeOut();
      Tap(KEY_RETURN, SceneFrame);
      Step(SceneFrame);
    }
    TypeOut();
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

TEST_F(ScriptWindowTest, BacklogPagesOlderAndNewerOverTheLinesReadAndClosesOnTheSameLine) {
  PlayNumberedLines(14);
  ReadTo(9);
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
  // Newer stops at the line being read: lines 10 to 13 are not read yet.
  for (int32_t expected : {5, 9, 9}) {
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

// The page opens under the pointer, which rests on slot 8's panel and lights
// it (the press that opened the page does not act on it); the keys step
// from there.
TEST_F(ScriptWindowTest, TheKeyboardPicksASlotOnTheSavePage) {
  PlayNumberedLines(4);
  GoToLine(2);
  Then([] {
    headless::ReleaseMouse();
    headless::MoveMouse(300, 50);  // over no button
  });
  Idle();
  Then([] { EXPECT_EQ(FrameInput.hoveredButton, 10); });
  Then([] { headless::PressKey(KEY_UP); });
  Then([] { headless::ReleaseKey(KEY_UP); });
  Then([] { EXPECT_EQ(FrameInput.hoveredButton, 9); });
  Then([] { headless::PressKey(KEY_RETURN); });
  Then([] { headless::ReleaseKey(KEY_RETURN); });
  Then([] {
    EXPECT_EQ(SaveSlotTable[7].line, 2);
    EXPECT_EQ(SaveSlotTable[8].year, 0);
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

namespace {

// The in-story slot pictures in DAT, per slot: the saves each slot took,
// counted from the files (every save writes its picture under a new stamp).
std::map<int, std::vector<std::string>> SlotPicturesOnDisk(const fs::path& dat) {
  std::map<int, std::vector<std::string>> pictures;
  for (const auto& e : fs::directory_iterator(dat)) {
    const std::string name = e.path().filename().string();
    int n = 0, k = 0;
    if (std::sscanf(name.c_str(), "Save%d_%d.bmp", &n, &k) == 2) pictures[n].push_back(name);
  }
  return pictures;
}

}  // namespace

// A press on the message window's save button held on for a second as the
// page opens saves nothing, also not into slot 8, whose panel lies under
// the pointer then; a click held a second on slot 3 saves slot 3 once.
TEST_F(ScriptWindowTest, AHeldClickSavesOnceAndThePressThatOpensThePageNothing) {
  PlayNumberedLines(4);
  GoToLine(2);
  Idle(60);  // the press that opened the page, still held
  Then([this] { EXPECT_TRUE(SlotPicturesOnDisk(Dat("")).empty()) << "the opening press saved"; });
  Then([] { headless::ReleaseMouse(); });
  Idle();
  Then([] { headless::MoveMouse(SlotX(3), SlotY(3)); });
  Idle();
  Then([] { headless::PressMouse(); });
  Idle(60);
  Then([] { headless::ReleaseMouse(); });
  Idle(3);
  ClickIn(kDialogBackX, kDialogBackY, true);
  ClickSide(kSaveX, kSaveY);

  const auto pictures = SlotPicturesOnDisk(Dat(""));
  ASSERT_EQ(pictures.size(), 1u);
  ASSERT_EQ(pictures.count(3), 1u);
  EXPECT_EQ(pictures.at(3), std::vector<std::string>{"Save3_1.bmp"}) << "one save of slot 3";
  EXPECT_EQ(SlotPictureStamp[3], 1);
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(SaveSlotTable[n].year > 0, n == 3) << n;
  EXPECT_EQ(ScriptActive, 1);
  EXPECT_EQ(ScriptPlayer.currentLine, 2) << "the held press read on in the script";
}

namespace {

uint32_t Crc32(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

std::string Be32Text(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Le32Text(uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

// A PNG of its signature, a sound header stating w x h, one byte of rows
// (a stored deflate block) and the end: 69 bytes, read by libpng up to its
// rows as a whole picture would be.
std::string PngStating(uint32_t w, uint32_t h) {
  std::string ihdr = "IHDR" + Be32Text(w) + Be32Text(h) + std::string("\x08\x02\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1a\n" + Be32Text(13) + ihdr + Be32Text(Crc32(ihdr));
  const std::string idat = "IDAT" + std::string("\x78\x01\x01\x01\x00\xFE\xFF\x00\x00\x01\x00\x01", 12);
  png += Be32Text(12) + idat + Be32Text(Crc32(idat));
  return png + Be32Text(0) + "IEND" + Be32Text(Crc32("IEND"));
}

// A 24-bit BMP header stating w x h, with no rows: 54 bytes.
std::string BmpStating(uint32_t w, uint32_t h) {
  std::string bmp = "BM" + Le32Text(54) + Le32Text(0) + Le32Text(54) + Le32Text(40) + Le32Text(w) + Le32Text(h);
  bmp += std::string("\x01\x00\x18\x00", 4) + std::string(24, '\0');
  return bmp;
}

// A whole small JPEG whose frame header is made to state w x h: libjpeg
// reads it up to its rows as a whole picture would be.
std::string JpegStating(std::string jpeg, uint16_t w, uint16_t h) {
  const size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos || sof + 9 > jpeg.size()) return {};
  jpeg[sof + 5] = static_cast<char>(h >> 8);
  jpeg[sof + 6] = static_cast<char>(h);
  jpeg[sof + 7] = static_cast<char>(w >> 8);
  jpeg[sof + 8] = static_cast<char>(w);
  return jpeg;
}

long PeakResidentKb() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_maxrss;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace

// Damaged slot pictures as a damaged disk leaves them in DAT, drawn by the
// save and load pages under an address-space limit: each is logged once as
// "cannot decode", with the reason, and the pages draw every panel's date
// with no more memory than undamaged pictures take.
TEST_F(ScriptWindowTest, DamagedSlotPicturesAreRefusedOnceAndCostNoMemory) {
  struct Damaged {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  LoadCatalogueImage(56);
  LoadCatalogueImage(69);
  ClearDrawTarget(nullptr);
  ASSERT_EQ(SaveDrawScreen(0, 0, 800, 600, "DAT\\Save.bmp", 0, 0, 0, 0), 0);
  const std::string good = Slurp(Dat("Save.bmp"));
  ASSERT_EQ(SaveDrawScreen(0, 0, 32, 24, "DAT\\small.jpg", 1, 80, 0, 0), 0);
  const std::string jpeg = Slurp(Dat("small.jpg"));
  ASSERT_FALSE(JpegStating(jpeg, 32, 24).empty());
  const std::vector<Damaged> damaged = {
      {"PNG 16000 x 16000", PngStating(16000, 16000), "larger than any picture"},
      {"PNG 60000 x 60000", PngStating(60000, 60000), "larger than any picture"},
      {"PNG 2^30 wide", PngStating(1u << 30, 1), "larger than any picture"},
      {"PNG 0 x 0", PngStating(0, 0), "no picture"},
      {"BMP 16000 x 16000", BmpStating(16000, 16000), "larger than any picture"},
      {"BMP 60000 x 60000", BmpStating(60000, 60000), "larger than any picture"},
      {"BMP 2^30 wide", BmpStating(1u << 30, 1), "larger than any picture"},
      {"BMP 0 x 0", BmpStating(0, 0), "no picture"},
      {"JPEG 16000 x 16000", JpegStating(jpeg, 16000, 16000), "larger than any picture"},
      {"JPEG 60000 x 60000", JpegStating(jpeg, 60000, 60000), "larger than any picture"},
      {"JPEG 65535 x 65535", JpegStating(jpeg, 65535, 65535), "larger than any picture"},
      {"JPEG 0 x 0", JpegStating(jpeg, 0, 0), "no picture"},
      {"BMP cut in half", good.substr(0, good.size() / 2), ""},
      {"empty", "", ""},
  };
  auto putPicture = [this](int slot, int32_t stamp, const std::string& bytes) {
    SaveSlotTable[slot].slot = slot;
    SaveSlotTable[slot].year = 2026;
    SlotPictureStamp[slot] = stamp;
    ++SlotThumbnailVersion[slot];
    char path[32];
    SlotThumbnailPath(slot, path, sizeof path);
    std::ofstream(Dat(path + 4), std::ios::binary) << bytes;
  };
  auto drawPages = [] {
    for (int i = 0; i < 3; ++i) {
      ClearDrawTarget(nullptr);
      RunScriptSavePage();
      ClearDrawTarget(nullptr);
      RunScriptLoadPage();
    }
  };
  auto datesDrawn = [] {
    int drawn = 0;
    for (int slot = 1; slot <= 8; ++slot) {
      const int x = slot <= 4 ? 0 : 400, y = 96 + 126 * ((slot - 1) % 4);
      bool ink = false;
      for (int py = y; py < y + 30 && !ink; ++py)
        for (int px = x + 140; px < x + 300 && !ink; ++px) ink = headless::Pixel(px, py) != headless::Pixel(x + 390, py);
      drawn += ink;
    }
    return drawn;
  };

  // Undamaged pictures first: their cost is what the pages may take.
  for (int slot = 1; slot <= 8; ++slot) putPicture(slot, 1, good);
  drawPages();
  const long undamagedKb = PeakResidentKb();

  rlimit before{};
  getrlimit(RLIMIT_AS, &before);
  if (!kUnderAddressSanitizer) {
    // Room for what the run holds now and a little more, far below a
    // gigabyte of pixels.
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limited = before;
    limited.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{384} << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
  }
  for (size_t first = 0; first < damaged.size(); first += 8) {
    const int32_t stamp = static_cast<int32_t>(2 + first / 8);
    for (size_t i = first; i < std::min(damaged.size(), first + 8); ++i) putPicture(static_cast<int>(i - first) + 1, stamp, damaged[i].bytes);
    drawPages();
    EXPECT_EQ(datesDrawn(), 8);
    for (size_t i = first; i < std::min(damaged.size(), first + 8); ++i) {
      char path[32];
      SlotThumbnailPath(static_cast<int>(i - first) + 1, path, sizeof path);
      EXPECT_EQ(headless::CountLogLines(std::string("cannot decode ") + path + " ("), 1) << damaged[i].name;
      EXPECT_EQ(headless::CountLogLines(std::string("cannot decode ") + path + " (" ), headless::CountLogLines(path))
          << damaged[i].name << ": other lines about it";
      if (*damaged[i].reason) {
        EXPECT_EQ(headless::CountLogLines(std::string(path) + " (its header states"), 1) << damaged[i].name;
      }
    }
  }
  setrlimit(RLIMIT_AS, &before);
  const long damagedKb = PeakResidentKb();
  std::printf("peak resident memory: undamaged pictures %ld kB, after the damaged ones %ld kB (+%ld kB)\n", undamagedKb,
              damagedKb, damagedKb - undamagedKb);
  EXPECT_LT(damagedKb - undamagedKb, 8 * 1024);
}
