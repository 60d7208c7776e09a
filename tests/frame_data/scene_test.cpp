// Scene tests of the settings, save and load pages, through the game's own
// start-up in a headless kit.
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/asset_catalogues.h"
#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/save_notice.h"
#include "frame/save_screens.h"
#include "frame/save_slots.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "frame/startup.h"
#include "frame/title_menus.h"
#include "netplay/address_book.h"
#include "platform/kit.h"
#include "story/cg_table.h"
#include "story/script_state.h"
#include "story/script_window.h"
#include "support/golden_picture.h"
#include "support/headless.h"

// fontconfig keeps its font cache for the life of the process; listing the
// installed fonts (the extras page) makes LeakSanitizer report it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

std::string Golden(const std::string& name) {
  std::ifstream in(std::string(HZ_SOURCE_DIR) + "/tests/frame_data/golden/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string GameFile(const char* gamePath) {
  std::vector<unsigned char> bytes;
  if (ReadWholeGameFile(gamePath, bytes) != 0) return "<missing>";
  return std::string(bytes.begin(), bytes.end());
}

// What a new process starts with: the records this area and the frame keep.
void ResetRun() {
  FrameInput = FrameInputState{};
  StopwatchArmed = 0;
  AddonPacks = AddonPackFlags{};
  FontSet = FontSetHandles{};
  SceneId = SCENE_TITLE;
  MenuPageId = MENU_TITLE;
  DataFileStream = 0;
  ScriptActive = 0;
  ClearAssetCatalogues();
  ResetImageHandles();
  CurrentBgmRecord = 0;
  GameSettings = GameSettingsRecord{};
  std::memset(SettingLevelMirror, 0, sizeof SettingLevelMirror);
  AddressBook = AddressBookDigits{};
  ResetCgTable();
  ClearSaveSlots();
  ConfigLineCounter = 0;
  LoadScreenFromTitle = 0;
}

// The frames a notice stands before the test's player answers it, and the
// frames the last notice stood.
int g_answerNoticeAt = 40;
int g_noticeStood = 0;
const HeadlessInput* g_playerInput = nullptr;   // the fixture's

// The player answers a notice once it has stood a while: lets go of the
// button, then taps Return, the pointer where it is.
void AnswerNotice(int shown) {
  g_noticeStood = shown + 1;
  if (shown != g_answerNoticeAt && shown != g_answerNoticeAt + 2) return;
  HeadlessInput in = g_playerInput ? *g_playerInput : HeadlessInput{};
  in.mouseButtons = 0;
  in.keysTapped[KEY_RETURN] = shown == g_answerNoticeAt + 2 ? 1 : 0;
  HeadlessSetInput(in);
}

class DataSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_answerNoticeAt = 40;
    g_playerInput = &input_;
    SaveNoticeFrameHook = AnswerNotice;
    std::string tmpl = (std::filesystem::temp_directory_path() / "hzframeb-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    folder_ = tmpl;
  }
  void TearDown() override {
    SaveNoticeFrameHook = nullptr;
    g_playerInput = nullptr;
    if (running_) Stop();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  void Start() {
    ResetRun();
    SetHeadlessMode(1);
    ASSERT_EQ(SetGameFolder(folder_.c_str()), 0);
    ASSERT_EQ(StartUpGame(), 0);
    running_ = true;
  }
  void Stop() {
    ShutDownGame();
    running_ = false;
  }

  void Input() { HeadlessSetInput(input_); }
  void Move(int x, int y) {
    input_.mouseX = x;
    input_.mouseY = y;
    Input();
  }
  // A click as the player makes it: point, rest a frame so the button under
  // the pointer lights, press for a frame, let go.
  template <typename Frame>
  void Click(int x, int y, Frame frame) {
    Move(x, y);
    frame();
    frame();
    input_.mouseButtons = MOUSE_LEFT;
    Input();
    frame();
    input_.mouseButtons = 0;
    Input();
    frame();
    frame();  // the release frame clicks once more
  }
  // A key held for one poll.
  template <typename Frame>
  void Tap(int key, Frame frame) {
    input_.keys[key] = 1;
    Input();
    frame();
    input_.keys[key] = 0;
    Input();
    frame();
  }

  // A key held as a person holds it, over several polls.
  template <typename Frame>
  void Hold(int key, int frames, Frame frame, const std::function<void(int)>& eachFrame = {}) {
    input_.keys[key] = 1;
    Input();
    for (int i = 0; i < frames; ++i) {
      frame();
      if (eachFrame && i > 0) eachFrame(i);
    }
    input_.keys[key] = 0;
    Input();
    frame();
  }
  // A key pressed and let go between two pumps: no poll sees it held.
  template <typename Frame>
  void TapWithinPump(int key, Frame frame) {
    input_.keysTapped[key] = 1;
    Input();
    input_.keysTapped[key] = 0;
    frame();
    frame();
  }

  // Slot 3 with an old line and picture, progress slot 2 with 100 in money,
  // and the screen the next in-story save captures. Returns the capture's size.
  long MakeOldSaves();
  // Every file of DAT as it was, and nothing more.
  void ExpectDatUnchanged(const std::map<std::string, std::string>& before);

  std::string folder_;
  bool running_ = false;
  HeadlessInput input_;
};

TEST_F(DataSceneTest, StartUpFromAnEmptyFolderCreatesTheFiveFiles) {
  Start();
  const char* files[][2] = {{"DAT\\save.ini", "save.ini"},         {"DAT\\CGFLG.txt", "CGFLG.txt"},
                            {"DAT\\SAVEDATE.txt", "SAVEDATE.txt"}, {"DAT\\config.cfg", "config.cfg"},
                            {"DAT\\ADDRESS.txt", "ADDRESS.txt"}};
  for (auto& f : files) EXPECT_EQ(GameFile(f[0]), Golden(f[1])) << f[0];
  EXPECT_EQ(GameSettings.bgmVolume, 9000);
  EXPECT_EQ(SaveSlotTable[14].slot, 4);
  // Nothing but the five files and the log was left in DAT.
  for (auto& e : std::filesystem::directory_iterator(folder_ + "/DAT"))
    EXPECT_EQ(e.path().extension().string() == ".tmp", false) << e.path();
}

TEST_F(DataSceneTest, MusicVolumeChangedOnTheExtrasPageIsWrittenToConfig) {
  Start();
  auto frame = [] { ASSERT_TRUE(RunTitleLoopFrame()); };
  Click(600, 365, frame);    // extras
  ASSERT_EQ(MenuPageId, MENU_EXTRAS);
  Click(60, 165, frame);     // BGM level 1
  EXPECT_EQ(GameSettings.bgmLevel, 1);
  EXPECT_EQ(GameSettings.bgmVolume, 0);
  EXPECT_EQ(SettingLevelMirror[1], 1);
  EXPECT_EQ(GetCurrentSoundVolume(), 0);  // the title music follows at once
  EXPECT_EQ(GameFile("DAT\\config.cfg"), Golden("config.cfg"));  // written on leaving only
  Click(750, 585, frame);    // back
  EXPECT_EQ(MenuPageId, MENU_TITLE);
  std::string expected = Golden("config.cfg");
  expected.replace(0, 4, "BG,1");
  EXPECT_EQ(GameFile("DAT\\config.cfg"), expected);
}

TEST_F(DataSceneTest, ExtrasPageFontAndScreenModeButtons) {
  Start();
  auto frame = [] { ASSERT_TRUE(RunTitleLoopFrame()); };
  Click(10, 10, frame);
  Click(600, 365, frame);  // extras
  ASSERT_EQ(MenuPageId, MENU_EXTRAS);
  struct Case {
    int32_t from;
    int x, y;
    int32_t to;
  };
  // The arrows step over the installed fonts only, wrapping at both ends.
  InstalledFontCount = 3;
  const Case fontCases[] = {{0, 500, 350, 2}, {2, 500, 350, 1}, {2, 500, 415, 0}, {0, 500, 415, 1}};
  for (const Case& c : fontCases) {
    FontChoiceIndex = c.from;
    Click(c.x, c.y, frame);
    EXPECT_EQ(FontChoiceIndex, c.to) << c.from;
  }
  EXPECT_EQ(GameSettings.fontIndex, 0);
  Click(720, 380, frame);  // apply
  EXPECT_EQ(GameSettings.fontIndex, 1);

  Click(300, 365, frame);  // full screen
  EXPECT_EQ(GameSettings.fullScreen, 1);
  Click(100, 365, frame);  // window
  EXPECT_EQ(GameSettings.fullScreen, 0);
}

// "おまけ" on the title lies over the settings page's font button and its
// id over a BGM level cell: the click that opens the page, held on through
// it, changes no setting there.
TEST_F(DataSceneTest, TheClickThatOpensTheSettingsChangesNothingThere) {
  Start();
  auto frame = [] { ASSERT_TRUE(RunTitleLoopFrame()); };
  const GameSettingsRecord before = GameSettings;
  Move(700, 380);
  frame();
  frame();
  input_.mouseButtons = MOUSE_LEFT;
  Input();
  frame();  // the pump that brings the press in
  frame();
  ASSERT_EQ(MenuPageId, MENU_EXTRAS);
  for (int i = 0; i < 8; ++i) frame();
  input_.mouseButtons = 0;
  Input();
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(GameSettings.bgmLevel, before.bgmLevel);
  EXPECT_EQ(GameSettings.seLevel, before.seLevel);
  EXPECT_EQ(GameSettings.fullScreen, before.fullScreen);
  EXPECT_EQ(MenuPageId, MENU_EXTRAS);
}

// With the pointer resting on a level cell, the arrows still move the group
// cursor, nothing stays lit, and Return edits the group the keys chose.
TEST_F(DataSceneTest, SettingsArrowsLeadWhileThePointerRestsOnACell) {
  Start();
  auto frame = [] { ASSERT_TRUE(RunTitleLoopFrame()); };
  Click(600, 365, frame);  // extras
  ASSERT_EQ(MenuPageId, MENU_EXTRAS);
  Move(60, 165);  // BGM level 1
  frame();
  frame();
  ASSERT_NE(FrameInput.hoveredButton, 0);
  Tap(KEY_DOWN, frame);
  Tap(KEY_DOWN, frame);
  frame();
  EXPECT_EQ(ExtrasSection, 4);
  EXPECT_EQ(FrameInput.hoveredButton, 0);
  Tap(KEY_RETURN, frame);
  EXPECT_EQ(ExtrasEditGroup, 3);
  EXPECT_EQ(GameSettings.bgmLevel, 3);
}

TEST_F(DataSceneTest, ExtrasPageKeyboardGroupsAndEditing) {
  Start();
  auto frame = [] { ASSERT_TRUE(RunTitleLoopFrame()); };
  Click(600, 365, frame);  // extras
  ASSERT_EQ(MenuPageId, MENU_EXTRAS);
  Move(5, 5);              // away from every button

  // The group cursor: down from no group is the first group, past the last
  // group back to the first; up from the first stays there.
  const int downs[] = {3, 4, 5, 6, 7, 8, 3};
  for (int expected : downs) {
    Tap(KEY_DOWN, frame);
    EXPECT_EQ(ExtrasSection, expected);
  }
  Tap(KEY_UP, frame);
  EXPECT_EQ(ExtrasSection, 3);

  // Editing the BGM group starts on the lit level (3); one down and a
  // confirm choose level 4.
  Tap(KEY_RETURN, frame);
  EXPECT_EQ(ExtrasEditGroup, 2);
  Tap(KEY_DOWN, frame);
  EXPECT_EQ(FrameInput.hoveredButton, 6);  // BGM level 4's cell is lit
  Tap(KEY_RETURN, frame);
  EXPECT_EQ(ExtrasEditGroup, 0);
  EXPECT_EQ(GameSettings.bgmLevel, 4);
  EXPECT_EQ(GameSettings.bgmVolume, 9500);
  EXPECT_EQ(GameSettings.fullScreen, 0);  // a level choice never touches the screen mode

  // The SE group from its lit level 3, upwards past level 1 to level 5.
  Tap(KEY_DOWN, frame);
  ASSERT_EQ(ExtrasSection, 4);
  Tap(KEY_RETURN, frame);
  ASSERT_EQ(ExtrasEditGroup, 3);
  Tap(KEY_UP, frame);
  Tap(KEY_UP, frame);
  Tap(KEY_UP, frame);  // levels 3 -> 2 -> 1 -> 5
  Tap(KEY_RETURN, frame);
  EXPECT_EQ(GameSettings.seLevel, 5);
  EXPECT_EQ(GameSettings.fullScreen, 0);

  // The screen-mode group: the choice starts on "window"; up picks full screen.
  Tap(KEY_DOWN, frame);
  Tap(KEY_DOWN, frame);
  Tap(KEY_DOWN, frame);
  ASSERT_EQ(ExtrasSection, 7);
  Tap(KEY_RETURN, frame);
  ASSERT_EQ(ExtrasEditGroup, 6);
  Tap(KEY_UP, frame);
  Tap(KEY_RETURN, frame);
  EXPECT_EQ(GameSettings.fullScreen, 1);
}

// The settings by keys alone, as a person types: Return held for several
// frames opens the edit and sets nothing; the arrows then change the level,
// not the group; Return held again sets it once and does not reopen the
// edit. Escape and a right click leave an edit without setting anything, and
// a tap shorter than a frame counts. The level set is the one written.
TEST_F(DataSceneTest, SettingsLevelChangedAndSetByKeysIsWrittenToConfig) {
  Start();
  auto frame = [] { ASSERT_TRUE(RunTitleLoopFrame()); };
  Click(600, 365, frame);  // extras
  ASSERT_EQ(MenuPageId, MENU_EXTRAS);
  Move(5, 5);
  frame();
  ASSERT_EQ(GameSettings.bgmLevel, 3);

  Tap(KEY_DOWN, frame);
  ASSERT_EQ(ExtrasSection, 3);  // BGM lit
  Hold(KEY_RETURN, 7, frame, [](int i) {
    EXPECT_EQ(ExtrasEditGroup, 2) << "frame " << i << ": the held Return closed the edit it opened";
  });
  EXPECT_EQ(ExtrasEditGroup, 2);
  EXPECT_EQ(GameSettings.bgmLevel, 3);
  Tap(KEY_DOWN, frame);
  EXPECT_EQ(ExtrasSection, 3) << "the arrow moved the group, not the level";
  EXPECT_EQ(FrameInput.hoveredButton, 6);  // level 4's cell
  Hold(KEY_RETURN, 7, frame, [](int i) {
    EXPECT_EQ(ExtrasEditGroup, 0) << "frame " << i << ": the held Return opened the edit again";
  });
  EXPECT_EQ(ExtrasEditGroup, 0);
  EXPECT_EQ(GameSettings.bgmLevel, 4);
  EXPECT_EQ(GameSettings.bgmVolume, 9500);

  // Escape, the cancel key and a right click each leave an edit unset.
  struct Leave {
    const char* name;
    std::function<void()> leave;
  };
  const Leave leaves[] = {
      {"Escape", [&] { Tap(KEY_ESCAPE, frame); }},
      {"X", [&] { Tap(KEY_X, frame); }},
      {"right click", [&] {
         input_.mouseButtons = MOUSE_RIGHT;
         Input();
         frame();
         frame();
         input_.mouseButtons = 0;
         Input();
         frame();
       }},
  };
  for (const Leave& l : leaves) {
    Tap(KEY_RETURN, frame);
    ASSERT_EQ(ExtrasEditGroup, 2) << l.name;
    Tap(KEY_UP, frame);
    l.leave();
    EXPECT_EQ(ExtrasEditGroup, 0) << l.name;
    EXPECT_EQ(GameSettings.bgmLevel, 4) << l.name;
    EXPECT_EQ(ExtrasSection, 3) << l.name;
  }

  // Taps shorter than a frame: open, one level down, set.
  TapWithinPump(KEY_RETURN, frame);
  ASSERT_EQ(ExtrasEditGroup, 2);
  TapWithinPump(KEY_DOWN, frame);
  EXPECT_EQ(FrameInput.hoveredButton, 7);  // level 5's cell
  TapWithinPump(KEY_RETURN, frame);
  EXPECT_EQ(ExtrasEditGroup, 0);
  EXPECT_EQ(GameSettings.bgmLevel, 5);

  Click(750, 585, frame);  // back
  ASSERT_EQ(MenuPageId, MENU_TITLE);
  EXPECT_NE(GameFile("DAT\\config.cfg").find("BG,5\r\n"), std::string::npos) << GameFile("DAT\\config.cfg");
}

TEST_F(DataSceneTest, ReducedSettingsScreenWritesOnBack) {
  Start();
  auto frame = [] {
    FrameInput.event = INPUT_NONE;
    PollInputEvent();
    GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
    RunSoundSettingsScreen();
    PresentFrame();
  };
  Click(5, 5, frame);
  Click(480, 260, frame);  // AT level 2
  EXPECT_EQ(GameSettings.atValue, 500);
  Click(750, 585, frame);  // back
  EXPECT_EQ(ScriptDialog.dialogBack, 1);
  std::vector<std::string> lines;
  std::string text = GameFile("DAT\\config.cfg");
  EXPECT_NE(text.find("AT,2\r\n"), std::string::npos);
  EXPECT_NE(text.find("GM,500\r\n"), std::string::npos);
}

TEST_F(DataSceneTest, ProgressSavedOnTheSavePageLoadsBackAfterARestart) {
  Start();
  // The story has got somewhere.
  SetStoryMoney(4200);
  SetStoryChapter(3);
  StoryProgress.charmKind = 2;
  StoryProgress.items[SLOT_ITEM_CHARM] = 1;
  StoryProgress.items[SLOT_ITEM_PEEK] = 1;
  StoryProgress.items[SLOT_ITEM_OLD_SCORING] = 1;

  bool done = false;
  auto saveFrame = [&] { if (!done) done = SaveProgressScreenFrame(); };
  BeginSaveProgressScreen();
  Click(5, 5, saveFrame);     // no slot here: nothing chosen
  ASSERT_FALSE(done);
  Click(200, 400, saveFrame); // slot 2
  ASSERT_TRUE(done);
  EXPECT_EQ(SaveSlotTable[12].money, 4200);
  Stop();

  // A new run in the same folder.
  Start();
  EXPECT_EQ(SaveSlotTable[12].money, 4200);
  EXPECT_EQ(StoryProgress.money, 0);
  StoryProgress.items[SLOT_ITEM_OLD_SCORING] = 1;  // owned before loading, kept after

  auto titleFrame = [] { RunTitleLoopFrame(); };
  Click(10, 10, titleFrame);
  Click(600, 315, titleFrame);  // continue
  ASSERT_EQ(SceneId, SCENE_LOAD_PROGRESS);
  EXPECT_EQ(LoadScreenFromTitle, 1);

  done = false;
  auto loadFrame = [&] { if (!done) done = LoadProgressScreenFrame(); };
  BeginLoadProgressScreen();
  Click(200, 150, loadFrame);   // slot 1 was never saved: its click does nothing
  EXPECT_FALSE(done);
  EXPECT_EQ(SceneId, SCENE_LOAD_PROGRESS);
  EXPECT_EQ(StoryProgress.money, 0);
  Click(200, 400, loadFrame);   // slot 2
  ASSERT_TRUE(done);
  EXPECT_EQ(SceneId, SCENE_HUB);  // chapter 3 goes on at the hub
  EXPECT_EQ(StoryProgress.money, 4200);
  for (int32_t c : StoryMoneyCopies) EXPECT_EQ(c, 4200);
  for (int32_t c : StoryChapterCopies) EXPECT_EQ(c, 3);
  EXPECT_EQ(StoryProgress.charmKind, 2);
  EXPECT_EQ(GetItemOwned(2), 1);                   // the charm
  EXPECT_EQ(GetItemOwned(11), 1);                  // peek
  EXPECT_EQ(StoryProgress.items[SLOT_ITEM_OLD_SCORING], 1);
}

TEST_F(DataSceneTest, LoadPageBackAndWindowClose) {
  Start();
  auto titleFrame = [] { RunTitleLoopFrame(); };
  Click(10, 10, titleFrame);
  bool done = false;
  auto loadFrame = [&] { if (!done) done = LoadProgressScreenFrame(); };

  // Back from the title's continue returns to the title.
  LoadScreenFromTitle = 1;
  SceneId = SCENE_LOAD_PROGRESS;
  BeginLoadProgressScreen();
  Click(750, 15, loadFrame);
  ASSERT_TRUE(done);
  EXPECT_EQ(SceneId, SCENE_TITLE);

  // From the hub, back leaves the scene alone.
  done = false;
  LoadScreenFromTitle = 0;
  SceneId = SCENE_HUB;
  BeginLoadProgressScreen();
  Click(750, 15, loadFrame);
  ASSERT_TRUE(done);
  EXPECT_EQ(SceneId, SCENE_HUB);

  // (750, 50) is still the back button's area on the load page; (700, 50) is not.
  done = false;
  BeginLoadProgressScreen();
  Move(750, 20);
  loadFrame();
  loadFrame();
  Move(750, 50);  // a move is seen from the frame after the next pump
  loadFrame();
  loadFrame();
  EXPECT_EQ(FrameInput.hoveredButton, 7);
  Move(700, 50);
  loadFrame();
  loadFrame();
  EXPECT_EQ(FrameInput.hoveredButton, 0);

  // A closed window ends the page and returns to the title.
  input_.closeRequest = 1;
  Input();
  for (int i = 0; i < 3 && !done; ++i) loadFrame();
  EXPECT_TRUE(done);
  EXPECT_EQ(SceneId, SCENE_TITLE);
}

// A small 24-bit BMP of one colour, as the story's screen capture would leave.
std::string SolidBmp(unsigned char r, unsigned char g, unsigned char b) {
  const int w = 4, h = 3, size = 54 + w * h * 3;
  std::string out(54, '\0');
  auto put32 = [&](int at, int v) { for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF); };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  out[26] = 1;
  out[28] = 24;
  put32(34, w * h * 3);
  for (int i = 0; i < w * h; ++i) out += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
  return out;
}

TEST_F(DataSceneTest, InStorySlotsShowTheirOwnDateCaptionAndThumbnail) {
  Start();
  auto capture = [](const std::string& bmp) {
    FILE* f = OpenGameFile("DAT\\Save.bmp", "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bmp.data(), 1, bmp.size(), f);
    std::fclose(f);
  };
  StoryProgress.year = 2026;
  capture(SolidBmp(255, 0, 0));
  StoreSaveDateSlot(2);
  capture(SolidBmp(0, 255, 0));
  StoreSaveDateSlot(3);

  const uint16_t red = 0xF800, green = 0x07E0;
  ClearDrawTarget(nullptr);
  DrawSaveDateSlot(2, 0, 0);
  DrawSaveDateSlot(3, 0, 200);
  DrawSaveDateSlot(4, 0, 400);  // never saved: nothing at all
  const uint16_t* px = GetBackScreenPixels();
  EXPECT_EQ(px[50 * 800 + 60], red);
  EXPECT_EQ(px[250 * 800 + 60], green);
  EXPECT_EQ(px[450 * 800 + 60], 0);

  // Saving slot 2 again shows the new picture.
  capture(SolidBmp(0, 0, 255));
  StoreSaveDateSlot(2);
  ClearDrawTarget(nullptr);
  DrawSaveDateSlot(2, 0, 0);
  EXPECT_EQ(GetBackScreenPixels()[50 * 800 + 60], 0x001F);
}

// A caption is a whole script line: it stays in its own panel (the next
// panel of the page starts at x 400), in two rows, however long the line.
TEST_F(DataSceneTest, ALongInStoryCaptionStaysInsideItsPanel) {
  Start();
  StoryProgress.year = 2026;
  std::string line;
  for (int i = 0; i < 60; ++i) line += "あ";
  std::strcpy(SaveCaptionText, line.c_str());
  StoreSaveDateSlot(1);
  ClearDrawTarget(nullptr);
  DrawSaveDateSlot(1, 0, 96);
  const uint16_t* px = GetBackScreenPixels();
  auto ink = [px](int x1, int x2, int y1, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x) n += px[y * 800 + x] != 0;
    return n;
  };
  EXPECT_EQ(ink(400, 800, 96, 222), 0) << "caption ink in the next panel";
  EXPECT_GT(ink(140, 400, 166, 190), 0) << "first row";
  EXPECT_GT(ink(140, 400, 192, 216), 0) << "second row";
}

TEST_F(DataSceneTest, InStorySaveMadeInChapterOneGoesOnAtItsLine) {
  Start();
  SetStoryChapter(1);
  StoryProgress.scriptId = 2;
  StoryProgress.year = 2026;
  StoryProgress.line = 1;
  std::strcpy(SaveCaptionText, "ほたる「よろしくね」");
  StoreSaveDateSlot(3);
  ASSERT_EQ(WriteSaveDateFile(), 0);
  Stop();

  std::filesystem::create_directories(std::filesystem::path(folder_) / "txt");
  std::ofstream(std::filesystem::path(folder_) / "txt" / "SYARU2SNM.txt", std::ios::binary)
      << "fg,30\r\nひとつめ\r\nふたつめ\r\nみっつめ\r\ned\r\nex\r\n";
  Start();
  EXPECT_STREQ(SaveSlotTable[3].caption, "ほたる「よろしくね」");
  SaveSlotLoadIndex = 3;
  LoadProgressSlot();
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(StoryProgress.scriptId, 2);
  EXPECT_EQ(StoryChapterCopies[STORY_COPY_MATCH], 1);
  EXPECT_EQ(ScriptPlayer.currentLine, 1);
  EXPECT_STREQ(MessageRows[1], "ふたつめ");
}

}  // namespace

namespace {

enum class Damage { kMissing, kFolder, kDanglingLink, kEmpty, kCut, kGarbage, kOversized };

struct DatFile {
  const char* gamePath;
  const char* name;  // on disk and in the golden folder
  int (*write)();    // the game's writer of the file
};

const DatFile kDatFiles[] = {
    {"DAT\\save.ini", "save.ini", [] { return WriteSaveIniFile(); }},
    {"DAT\\CGFLG.txt", "CGFLG.txt", [] { return WriteDataFile(WRITE_CG_FLAGS, 104, "DAT\\CGFLG.txt"); }},
    {"DAT\\SAVEDATE.txt", "SAVEDATE.txt", [] { return WriteSaveDateFile(); }},
    {"DAT\\config.cfg", "config.cfg", [] { return WriteDataFile(WRITE_CONFIG, 9, "DAT\\config.cfg"); }},
    {"DAT\\ADDRESS.txt", "ADDRESS.txt", [] { return WriteDataFile(WRITE_ADDRESS, 6, "DAT\\ADDRESS.txt"); }},
};

// The first three whole lines of the golden file, without its "ex" line.
std::string FirstLines(const std::string& text) {
  size_t end = 0;
  for (int i = 0; i < 3; ++i) end = text.find("\r\n", end) + 2;
  return text.substr(0, end);
}

// What is on disk at a path: the bytes of a file, or what else stands there.
std::string OnDisk(const std::filesystem::path& p) {
  namespace fs = std::filesystem;
  if (fs::is_symlink(fs::symlink_status(p))) return "<link to " + fs::read_symlink(p).string() + ">";
  if (fs::is_directory(p)) return "<folder>";
  if (!fs::exists(p)) return "<missing>";
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Each data file damaged each way: the game starts and runs its title, the
// file is named in exactly one log line, and it is left exactly as it was;
// one that cannot be read at all (or is too big) is not written over for the
// rest of the run. Only a missing file is created, with its defaults.
TEST_F(DataSceneTest, DamagedDataFilesAreLoggedOnceAndLeftAsTheyAre) {
  namespace fs = std::filesystem;
  const Damage damages[] = {Damage::kMissing, Damage::kFolder,   Damage::kDanglingLink, Damage::kEmpty,
                            Damage::kCut,     Damage::kGarbage,  Damage::kOversized};
  for (const DatFile& file : kDatFiles) {
    for (Damage damage : damages) {
      SCOPED_TRACE(std::string(file.name) + ", damage " + std::to_string(static_cast<int>(damage)));
      fs::remove_all(folder_);
      fs::create_directories(folder_ + "/DAT");
      const fs::path disk = folder_ + "/DAT/" + file.name;
      auto put = [&](const std::string& bytes) { std::ofstream(disk, std::ios::binary) << bytes; };
      switch (damage) {
        case Damage::kMissing: break;
        case Damage::kFolder: fs::create_directory(disk); break;
        case Damage::kDanglingLink: fs::create_symlink("nowhere.txt", disk); break;
        case Damage::kEmpty: put(""); break;
        case Damage::kCut: put(FirstLines(Golden(file.name))); break;
        case Damage::kGarbage: put("qqqq,1\r\n\x7f\xfe\x80~~\r\nzz\r\n"); break;
        case Damage::kOversized: put(std::string(kDataFileSizeLimit + 1, 'q')); break;
      }
      const std::string before = OnDisk(disk);
      Start();
      RunTitleLoopFrame();
      EXPECT_EQ(SceneId, SCENE_TITLE);
      if (damage == Damage::kMissing) {
        EXPECT_EQ(OnDisk(disk), Golden(file.name));
        EXPECT_EQ(headless::CountLogLines(file.name), 0);
      } else {
        EXPECT_EQ(OnDisk(disk), before);
        EXPECT_EQ(headless::CountLogLines(file.name), 1);
      }
      const bool unreadable = damage == Damage::kFolder || damage == Damage::kDanglingLink || damage == Damage::kOversized;
      if (unreadable) {
        EXPECT_EQ(file.write(), -1) << "a file that could not be read is not written over";
        EXPECT_EQ(OnDisk(disk), before);
        if (std::strcmp(file.name, "config.cfg") == 0) { EXPECT_EQ(GameSettings.bgmVolume, 9000) << "defaults"; }
      }
      for (const auto& e : fs::directory_iterator(folder_ + "/DAT"))
        EXPECT_NE(e.path().extension().string(), ".tmp") << e.path();
      Stop();
    }
  }
}

namespace {

// Every file under DAT, name and bytes.
std::map<std::string, std::string> DatFolder(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder + "/DAT"))
    files[e.path().filename().string()] = OnDisk(e.path());
  return files;
}

struct FailedWrite {
  const char* name;
  std::function<void()> change;  // what the player changed before saving
  std::function<int()> save;     // the save as its screen makes it
  std::function<void()> check;   // memory after the failed save
};

}  // namespace

long DataSceneTest::MakeOldSaves() {
  Start();
  ClearDrawTarget(nullptr);
  EXPECT_EQ(SaveDrawScreen(0, 0, 800, 600, "DAT\\Save.bmp", 0, 0, 0, 0), 0);
  StoryProgress.line = 11;
  EXPECT_EQ(SaveInStorySlot(3), 0);
  StoryProgress.money = 100;
  EXPECT_EQ(SaveProgressSlot(2), 0);
  KitRect band{0, 0, 800, 600};
  ClearDrawTarget(&band);
  DrawTextWithDefaultFont(100, 100, "next", MakeColorValue(255, 255, 255));
  EXPECT_EQ(SaveDrawScreen(0, 0, 800, 600, "DAT\\Save.bmp", 0, 0, 0, 0), 0);
  return static_cast<long>(std::filesystem::file_size(folder_ + "/DAT/Save.bmp"));
}

void DataSceneTest::ExpectDatUnchanged(const std::map<std::string, std::string>& before) {
  const auto now = DatFolder(folder_);
  for (const auto& [name, bytes] : before) EXPECT_TRUE(now.count(name) && now.at(name) == bytes) << name << " changed";
  for (const auto& [name, bytes] : now) EXPECT_TRUE(before.count(name)) << name << " was left behind";
}

namespace {

// Every write a player's action makes, as its page makes it.
std::vector<FailedWrite> PlayerWrites() {
  return {
      {"settings", [] { SetSettingLevel(1, 5); }, [] { return WriteDataFile(WRITE_CONFIG, 9, "DAT\\config.cfg"); },
       [] {}},
      {"progress slot", [] { StoryProgress.money = 999; }, [] { return SaveProgressSlot(2); },
       [] { EXPECT_EQ(SaveSlotTable[12].money, 100); }},
      {"story slot and its picture", [] { StoryProgress.line = 22; }, [] { return SaveInStorySlot(3); },
       [] { EXPECT_EQ(SaveSlotTable[3].line, 11); }},
      {"gallery flags", [] { SetCgSeen(1, 20, 3); }, [] { return WriteDataFile(WRITE_CG_FLAGS, 104, "DAT\\CGFLG.txt"); },
       [] {}},
      {"shop", [] { SetStoryMoney(5); }, [] { return WriteSaveIniFile(); }, [] {}},
      {"address book", [] { SetAddressOctet(1, 10); }, [] { return WriteDataFile(WRITE_ADDRESS, 6, "DAT\\ADDRESS.txt"); },
       [] {}},
  };
}

}  // namespace

// With the disk full, every save fails as a whole: it says so, the files
// and pictures on disk are the old ones, no temporary file is left, and a
// slot in memory is the one the files still hold.
TEST_F(DataSceneTest, SavesOnAFullDiskKeepThePreviousFiles) {
  const long picture = MakeOldSaves();
  for (const FailedWrite& w : PlayerWrites()) {
    SCOPED_TRACE(w.name);
    const auto before = DatFolder(folder_);
    w.change();
    SetGameFileWriteLimit(0);
    EXPECT_EQ(w.save(), -1);
    SetGameFileWriteLimit(-1);
    ExpectDatUnchanged(before);
    w.check();
  }
  // Room for the story slot's new picture but not for its line.
  const auto before = DatFolder(folder_);
  SetGameFileWriteLimit(picture + 10);
  EXPECT_EQ(SaveInStorySlot(3), -1);
  SetGameFileWriteLimit(-1);
  ExpectDatUnchanged(before);
  EXPECT_EQ(SaveSlotTable[3].line, 11);
}

namespace {

// A mount the test makes over a folder of its own and takes away at its end.
// Tests run as root in CI; where mounting is refused the test skips, saying so.
class TestMount {
 public:
  explicit TestMount(std::string dir) : dir_(std::move(dir)) {}
  ~TestMount() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  // `dir` seen read-only: the files stay, nothing can be made or changed.
  bool ReadOnly() {
    if (mount(dir_.c_str(), dir_.c_str(), nullptr, MS_BIND, nullptr) != 0) return Refused("bind");
    mounted_ = true;
    if (mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return Refused("read-only remount");
    return true;
  }
  // A small file system in place of `dir`, holding the files it held and a
  // filler file that takes every byte left.
  bool Full(const std::map<std::string, std::string>& files) {
    size_t bytes = 0;
    for (const auto& [name, content] : files) bytes += content.size() + 4096;
    const std::string options = "size=" + std::to_string(bytes + 65536);
    if (mount("tmpfs", dir_.c_str(), "tmpfs", 0, options.c_str()) != 0) return Refused("tmpfs");
    mounted_ = true;
    for (const auto& [name, content] : files) std::ofstream(dir_ + "/" + name, std::ios::binary) << content;
    FILE* filler = std::fopen((dir_ + "/filler").c_str(), "wb");
    if (!filler) return Refused("filler");
    setvbuf(filler, nullptr, _IONBF, 0);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    while (std::fputc('x', filler) != EOF) {
    }
    std::fclose(filler);
    return true;
  }
  const std::string& why() const { return why_; }

 private:
  bool Refused(const char* what) {
    why_ = std::string(what) + " mount refused (" + std::strerror(errno) + ")";
    return false;
  }
  std::string dir_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace

// The same saves met by the system's own failures: a full file system and a
// read-only DAT. Each save fails whole, memory keeps what the files hold,
// and its log line names the file and the system's reason.
TEST_F(DataSceneTest, SavesOnARealFullOrReadOnlyDatKeepTheFilesAndLogTheReason) {
  MakeOldSaves();
  const std::string dat = folder_ + "/DAT";
  struct Failure {
    const char* name;
    const char* reason;
  };
  for (const Failure& f : {Failure{"full", "No space left on device"}, Failure{"read-only", "Read-only file system"}}) {
    SCOPED_TRACE(f.name);
    TestMount mount(dat);
    if (!(f.reason[0] == 'N' ? mount.Full(DatFolder(folder_)) : mount.ReadOnly()))
      GTEST_SKIP() << "a " << f.name << " DAT needs a mount: " << mount.why();
    for (const FailedWrite& w : PlayerWrites()) {
      SCOPED_TRACE(w.name);
      const auto before = DatFolder(folder_);
      const int reasons = headless::CountLogLines(std::string(" was not written: "));
      const int named = headless::CountLogLines(std::string("(") + f.reason + ")");
      w.change();
      EXPECT_EQ(w.save(), -1);
      ExpectDatUnchanged(before);
      w.check();
      EXPECT_EQ(headless::CountLogLines(" was not written: "), reasons + 1);
      EXPECT_EQ(headless::CountLogLines(std::string("(") + f.reason + ")"), named + 1);
    }
  }
  EXPECT_EQ(headless::CountLogLines("there is no file of that name"), 0);
}

// A file-size limit (a quota's way of failing) in a child process of its own,
// as the limit holds for every file the process writes, the log too. The
// child is the game as it starts itself, with the signal a limit raises left
// as the game leaves it: each save fails, the screen's capture too, the files
// stay, nothing cut is left, and each line names the limit.
TEST_F(DataSceneTest, SavesPastAFileSizeLimitKeepTheFilesAndLogTheReason) {
  MakeOldSaves();
  auto before = DatFolder(folder_);
  // The child starts and ends the game itself: it inherits no thread.
  Stop();
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  const std::vector<FailedWrite> writes = PlayerWrites();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetLogFileWriting(0);
    dup2(err[1], 2);
    ResetRun();
    SetHeadlessMode(1);
    if (SetGameFolder(folder_.c_str()) != 0 || StartUpGame() != 0) _exit(100);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 32;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(101);
    int failed = 0;
    for (size_t i = 0; i < writes.size(); ++i) {
      writes[i].change();
      if (writes[i].save() == -1) failed |= 1 << i;
    }
    // An in-story save from its page: the screen is captured first.
    StoryProgress.line = 33;
    if (CaptureScreenForSave() == -1 && SaveInStorySlot(2) == -1) failed |= 1 << writes.size();
    ShutDownGame();
    _exit(failed == (1 << (writes.size() + 1)) - 1 ? 0 : 1);
  }
  close(err[1]);
  std::string log;
  char buf[4096];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) log.append(buf, static_cast<size_t>(n));
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ":\n" << log;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a save did not fail:\n" << log;
  // The capture's old file goes before a new one is taken, so that a failed
  // capture is never taken for this save's screen; nothing else changed.
  auto after = DatFolder(folder_);
  EXPECT_EQ(after.erase("Save.bmp"), 0u);
  before.erase("Save.bmp");
  EXPECT_EQ(after, before);
  size_t lines = 0;
  for (size_t at = 0; (at = log.find("(File too large)", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, writes.size() + 2) << log;
  EXPECT_NE(log.find("save: the screen's capture could not be written to DAT\\Save.bmp (File too large); in-story "
                     "slot 2 is not saved"),
            std::string::npos)
      << log;
}

// The save page with a full disk: the slot stays as it was and the notice
// is drawn over the page.
TEST_F(DataSceneTest, AFailedSaveOnTheSavePageShowsItsNotice) {
  Start();
  bool done = false;
  auto saveFrame = [&] { if (!done) done = SaveProgressScreenFrame(); };
  BeginSaveProgressScreen();
  StoryProgress.money = 777;
  SetGameFileWriteLimit(0);
  Click(200, 400, saveFrame);  // slot 2
  SetGameFileWriteLimit(-1);
  ASSERT_TRUE(done);
  EXPECT_EQ(SaveSlotTable[12].money, 0);
  EXPECT_TRUE(golden::ScreenMatches(std::string(HZ_SOURCE_DIR) + "/tests/frame_data/golden/save_failed_notice.png", 4,
                                    {40, 20, 6.0}, "save_failed_notice"));
}

// A notice that something was not kept is the player's only word of it:
// each stands, whatever time passes, until the player answers it; a button
// still held from the click that saved is no answer.
TEST_F(DataSceneTest, ANoticeThatNothingWasKeptStandsUntilThePlayerAnswers) {
  Start();
  for (const bool held : {false, true}) {
    for (void (*show)() : {ShowSaveFailedNotice, ShowReadOnlyFolderNotice}) {
      SCOPED_TRACE(held ? "the button held" : "nothing held");
      input_.mouseButtons = held ? MOUSE_LEFT : 0;
      Input();
      g_answerNoticeAt = 20 * 60;   // twenty seconds
      g_noticeStood = 0;
      show();
      EXPECT_EQ(g_noticeStood, g_answerNoticeAt + 4) << "the notice went before it was answered, or stood after";
    }
  }
  input_.mouseButtons = 0;
  Input();
}

namespace {

// A 24-bit BMP whose every pixel carries `serial` in its three bytes, so a
// slot's picture tells which save wrote it.
std::string SerialBmp(uint32_t serial) {
  const int w = 200, h = 150, size = 54 + w * h * 3;
  std::string out(54, '\0');
  auto put32 = [&](int at, int v) { for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF); };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  out[26] = 1;
  out[28] = 24;
  put32(34, w * h * 3);
  const char px[3] = {static_cast<char>(serial & 0xFF), static_cast<char>((serial >> 8) & 0xFF),
                      static_cast<char>((serial >> 16) & 0xFF)};
  out.reserve(static_cast<size_t>(size));
  for (int i = 0; i < w * h; ++i) out.append(px, 3);
  return out;
}

uint32_t SerialOf(const std::string& bmp) {
  if (bmp.size() < 57) return 0;
  const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bmp[i])); };
  return b(54) | b(55) << 8 | b(56) << 16;
}

}  // namespace

// In-story saves one after another, each with a picture of its own, killed
// at random moments. At the next start every saved slot's line and picture
// come from the same save, and nothing an interrupted save wrote is left.
// HZ_SAVE_KILL_COUNT sets the number of kills (HZ_SAVE_KILL_SEED the seed).
TEST_F(DataSceneTest, InStorySavesKilledAtRandomMomentsNeverMixTwoSaves) {
  const char* countText = std::getenv("HZ_SAVE_KILL_COUNT");
  const char* seedText = std::getenv("HZ_SAVE_KILL_SEED");
  const int kills = countText ? std::atoi(countText) : 12;
  const uint32_t seed = seedText ? static_cast<uint32_t>(std::strtoul(seedText, nullptr, 10)) : 1u;
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay(0, 120000);  // microseconds after the saves begin
  int leftoversSeen = 0, slotsChecked = 0;
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE(k);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      ResetRun();
      SetHeadlessMode(1);
      if (SetGameFolder(folder_.c_str()) != 0 || StartUpGame() != 0) _exit(2);
      uint32_t serial = static_cast<uint32_t>(k + 1) * 10000;
      if (write(ready[1], "r", 1) != 1) _exit(3);
      for (;;) {
        ++serial;
        CaptureScreenForSave();
        FILE* f = OpenGameFile("DAT\\Save.bmp", "wb");
        if (!f) _exit(4);
        const std::string bmp = SerialBmp(serial);
        std::fwrite(bmp.data(), 1, bmp.size(), f);
        std::fclose(f);
        std::snprintf(SaveCaptionText, sizeof SaveCaptionText, "S%u", static_cast<unsigned>(serial));
        StoryProgress.year = 2026;
        StoryProgress.line = static_cast<int32_t>(serial);
        SaveInStorySlot(1 + static_cast<int32_t>(serial % 3));
      }
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    usleep(static_cast<useconds_t>(delay(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself: " << status;

    const auto before = DatFolder(folder_);
    Start();
    std::set<std::string> named = {"save.ini", "CGFLG.txt", "SAVEDATE.txt", "config.cfg", "ADDRESS.txt", "Save.bmp"};
    for (int n = 1; n <= 8; ++n) {
      const SaveSlot& s = SaveSlotTable[n];
      if (s.year < 1) continue;
      ++slotsChecked;
      char path[32];
      SlotThumbnailPath(n, path, sizeof path);
      named.insert(path + 4);
      const std::string picture = GameFile(path);
      EXPECT_EQ(SerialOf(picture), static_cast<uint32_t>(s.line)) << "slot " << n << ": line and picture of two saves";
      EXPECT_EQ(std::string(s.caption), std::string("S").append(std::to_string(s.line))) << "slot " << n;
    }
    for (const auto& [name, bytes] : DatFolder(folder_)) EXPECT_TRUE(named.count(name)) << name << " left behind";
    for (const auto& [name, bytes] : before) leftoversSeen += named.count(name) ? 0 : 1;
    Stop();
  }
  std::printf("%d kills, %d slots checked, %d leftovers removed at the next start\n", kills, slotsChecked,
              leftoversSeen);
}

// The extras page left by the window's close button writes what was changed
// there, as its other ways out do: the next start plays at the new level.
TEST_F(DataSceneTest, TheExtrasPageClosedByTheWindowKeepsItsChanges) {
  Start();
  auto frame = [] { ASSERT_TRUE(RunTitleLoopFrame()); };
  Click(600, 365, frame);  // extras
  ASSERT_EQ(MenuPageId, MENU_EXTRAS);
  Click(60, 165, frame);   // BGM level 1
  ASSERT_EQ(GameSettings.bgmLevel, 1);
  input_.closeRequest = 1;
  Input();
  EXPECT_FALSE(RunTitleLoopFrame());
  EXPECT_EQ(SceneId, SCENE_QUIT);
  std::string expected = Golden("config.cfg");
  expected.replace(0, 4, "BG,1");
  EXPECT_EQ(GameFile("DAT\\config.cfg"), expected);
  Stop();
  input_ = HeadlessInput{};
  Start();
  EXPECT_EQ(GameSettings.bgmLevel, 1);
}

namespace {

struct SlotListFolder {
  std::string list;                                  // DAT\SAVEDATE.txt as the game wrote it
  std::map<std::string, int32_t> named;              // each slot's picture and its slot
  std::vector<std::string> leftovers;                // what cut saves left
};

}  // namespace

// A slot list damaged on disk deletes no slot picture at the next start:
// pictures are only cleaned after a list read whole, and then only what a
// cut save leaves (the next stamp's picture, an earlier one), each removal
// in the log. Every picture a readable line names is still there.
TEST_F(DataSceneTest, ADamagedSlotListRemovesNoSlotPicture) {
  namespace fs = std::filesystem;
  const fs::path dat = fs::path(folder_) / "DAT";
  Start();
  SlotListFolder good;
  for (int n = 1; n <= 8; ++n) {
    SaveSlotTable[n].slot = n;
    SaveSlotTable[n].year = 2026;
    SaveSlotTable[n].line = n;
    SlotPictureStamp[n] = n == 8 ? 0 : 3 * n;  // slot 8 from before named pictures
    char path[32];
    SlotThumbnailPath(n, path, sizeof path);
    good.named[path + 4] = n;
  }
  ASSERT_EQ(WriteSaveDateFile(), 0);
  Stop();
  good.list = OnDisk(dat / "SAVEDATE.txt");
  good.leftovers = {"Save1_4.bmp", "Save2_5.bmp", "Save8_1.bmp", "Save3_10.bmp.tmp"};

  const std::string lines = good.list;
  const size_t fourth = [&] { size_t at = 0; for (int i = 0; i < 3; ++i) at = lines.find('\n', at) + 1; return at; }();
  struct Case {
    const char* name;
    std::function<void()> damage;
    bool cleaned;  // the list is whole: the leftovers go
  };
  auto put = [&](const std::string& bytes) { std::ofstream(dat / "SAVEDATE.txt", std::ios::binary) << bytes; };
  std::string random(700, '\0');
  std::mt19937 bytes(7);
  for (char& c : random) c = static_cast<char>(bytes());
  const Case cases[] = {
      {"whole", [&] { put(lines); }, true},
      {"cut in half", [&] { put(lines.substr(0, lines.size() / 2)); }, false},
      {"a junk line for slot 4", [&] { put(lines.substr(0, fourth) + "zz,junk\r\n" + lines.substr(lines.find('\n', fourth) + 1)); }, false},
      {"empty", [&] { put(""); }, false},
      {"random bytes", [&] { put(random); }, false},
      {"missing", [&] { fs::remove(dat / "SAVEDATE.txt"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dat);
    fs::create_directories(dat);
    for (const auto& [name, slot] : good.named) std::ofstream(dat / name, std::ios::binary) << SolidBmp(9, 9, 9);
    for (const std::string& name : good.leftovers) std::ofstream(dat / name, std::ios::binary) << "x";
    c.damage();
    Start();
    for (const auto& [name, slot] : good.named) {
      const bool readable = c.cleaned || (std::string(c.name) == "cut in half" && slot <= 3) ||
                            (std::string(c.name) == "a junk line for slot 4" && slot != 4);
      if (readable) {
        EXPECT_EQ(SaveSlotTable[slot].year, 2026) << name;
      }
      EXPECT_TRUE(fs::exists(dat / name)) << name << " was removed";
    }
    for (const std::string& name : good.leftovers) {
      const bool picture = name.rfind(".tmp") == std::string::npos;
      const bool gone = c.cleaned || !picture;  // temporary files always go
      EXPECT_EQ(fs::exists(dat / name), !gone) << name;
      EXPECT_EQ(headless::CountLogLines("DAT\\" + name + ", left by an interrupted save, is removed"), gone ? 1 : 0)
          << name;
    }
    EXPECT_EQ(headless::CountLogLines("is removed"), c.cleaned ? 4 : 1);
    Stop();
  }
}

// A stamp at the largest a line holds goes round to 1 at the next save:
// the save is whole, the old picture goes, and the line read back names 1.
TEST_F(DataSceneTest, ASlotStampAtItsLargestGoesRoundAtTheNextSave) {
  namespace fs = std::filesystem;
  Start();
  SaveSlotTable[3].year = 2026;
  SlotPictureStamp[3] = INT32_MAX;
  ASSERT_EQ(WriteSaveDateFile(), 0);
  std::ofstream(fs::path(folder_) / "DAT" / "Save3_2147483647.bmp", std::ios::binary) << SolidBmp(1, 2, 3);
  Stop();
  Start();
  ASSERT_EQ(SlotPictureStamp[3], INT32_MAX);
  ClearDrawTarget(nullptr);
  ASSERT_EQ(CaptureScreenForSave(), 0);
  StoryProgress.year = 2027;
  EXPECT_EQ(SaveInStorySlot(3), 0);
  EXPECT_EQ(SlotPictureStamp[3], 1);
  EXPECT_TRUE(fs::exists(fs::path(folder_) / "DAT" / "Save3_1.bmp"));
  EXPECT_FALSE(fs::exists(fs::path(folder_) / "DAT" / "Save3_2147483647.bmp"));
  Stop();
  Start();
  EXPECT_EQ(SlotPictureStamp[3], 1);
  EXPECT_EQ(SaveSlotTable[3].year, 2027);
}

namespace {

// The notice panel's pixels as the last frame left them.
std::vector<uint16_t> NoticePanel() {
  std::vector<uint16_t> pixels;
  for (int y = 250; y < 340; ++y)
    for (int x = 170; x < 630; ++x) pixels.push_back(headless::Pixel(x, y));
  return pixels;
}

// A notice as it looks alone (the panel is cleared before its lines are drawn).
std::vector<uint16_t> NoticeAlone(void (*show)()) {
  show();
  return NoticePanel();
}

}  // namespace

// Both settings pages write on leaving; with DAT read-only each says so on
// its own page, the file stays, and the log names the reason.
TEST_F(DataSceneTest, ASettingsChangeThatCannotBeWrittenIsToldOnItsPage) {
  constexpr const char* kConfigKept =
      "DAT\\config.cfg was not written: creating its temporary file failed (Read-only file system); the previous file "
      "is kept";
  Start();
  const std::vector<uint16_t> notice = NoticeAlone(ShowSaveFailedNotice);
  const std::string config = GameFile("DAT\\config.cfg");
  TestMount mount(folder_ + "/DAT");
  if (!mount.ReadOnly()) GTEST_SKIP() << "a read-only DAT needs a mount: " << mount.why();
  int notices = 0;
  auto titleFrame = [&] {
    ASSERT_TRUE(RunTitleLoopFrame());
    if (NoticePanel() == notice) ++notices;
  };
  Click(600, 365, titleFrame);  // extras
  ASSERT_EQ(MenuPageId, MENU_EXTRAS);
  EXPECT_EQ(notices, 0);
  Click(60, 165, titleFrame);   // BGM level 1
  Click(750, 585, titleFrame);  // back
  EXPECT_EQ(MenuPageId, MENU_TITLE);
  EXPECT_GT(notices, 0) << "the extras page";
  EXPECT_EQ(headless::CountLogLines(kConfigKept), 1);
  // The last click's echo lands on the title, off its buttons.
  Move(300, 100);
  titleFrame();
  titleFrame();

  notices = 0;
  auto reducedFrame = [&] {
    ClearDrawTarget(nullptr);  // the story's screen behind it
    FrameInput.event = INPUT_NONE;
    PollInputEvent();
    GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
    RunSoundSettingsScreen();
    if (NoticePanel() == notice) ++notices;
    PresentFrame();
  };
  Click(5, 5, reducedFrame);
  Click(480, 260, reducedFrame);  // AT level 2
  EXPECT_EQ(notices, 0);
  Click(750, 585, reducedFrame);  // back
  EXPECT_EQ(ScriptDialog.dialogBack, 1);
  EXPECT_GT(notices, 0) << "the reduced settings";

  EXPECT_EQ(GameFile("DAT\\config.cfg"), config);
  EXPECT_EQ(headless::CountLogLines(kConfigKept), 2);
}

// A DAT that cannot be written: the game starts and plays from what is there,
// and the title says once that nothing will be kept.
TEST_F(DataSceneTest, AReadOnlyDatIsToldOnceAtTheTitle) {
  Start();
  const std::vector<uint16_t> notice = NoticeAlone(ShowReadOnlyFolderNotice);
  ASSERT_NE(notice, NoticeAlone(ShowSaveFailedNotice));
  ASSERT_TRUE(RunTitleLoopFrame());
  EXPECT_NE(NoticePanel(), notice) << "a folder that can be written";
  const auto files = DatFolder(folder_);
  Stop();
  TestMount mount(folder_ + "/DAT");
  if (!mount.ReadOnly()) GTEST_SKIP() << "a read-only DAT needs a mount: " << mount.why();
  Start();
  ASSERT_TRUE(RunTitleLoopFrame());
  EXPECT_EQ(NoticePanel(), notice) << "the first title frame";
  ASSERT_TRUE(RunTitleLoopFrame());
  EXPECT_NE(NoticePanel(), notice) << "the second";
  EXPECT_EQ(headless::CountLogLines("the DAT folder cannot be written (Read-only file system)"), 1);
  EXPECT_EQ(headless::CountLogLines(" was not written: "), 0) << "start-up writes nothing there";
  EXPECT_EQ(DatFolder(folder_), files);
  EXPECT_EQ(GameSettings.bgmLevel, 3);  // read from what is there
}

// A write that fails says what is true of the file it was to replace.
TEST_F(DataSceneTest, AFailedWriteSaysWhetherAPreviousFileIsKept) {
  Start();
  struct Case {
    const char* path;
    bool there;
  };
  ASSERT_EQ(WriteDataFile(WRITE_CONFIG, 9, "DAT\\config.cfg"), 0);
  ClearDrawTarget(nullptr);
  for (const Case& c : {Case{"DAT\\config.cfg", true}, Case{"DAT\\other.cfg", false}}) {
    SetGameFileWriteLimit(0);
    EXPECT_EQ(WriteDataFile(WRITE_CONFIG, 9, c.path), -1);
    SetGameFileWriteLimit(-1);
    const std::string failed = std::string(c.path) + " was not written: writing its bytes failed (No space left on device); ";
    EXPECT_EQ(headless::CountLogLines(failed + "the previous file is kept"), c.there ? 1 : 0);
    EXPECT_EQ(headless::CountLogLines(failed + "it is a new file and nothing is left behind"), c.there ? 0 : 1);
  }
  std::remove((folder_ + "/DAT/Save.bmp").c_str());
  SetGameFileWriteLimit(0);
  EXPECT_EQ(CaptureScreenForSave(), -1);
  SetGameFileWriteLimit(-1);
  EXPECT_EQ(headless::CountLogLines("previous picture is kept"), 0);
  EXPECT_EQ(headless::CountLogLines("DAT\\Save.bmp was not written: writing its bytes failed (No space left on device); "
                                    "it is a new picture and nothing is left behind"),
            1);
}

namespace {

// Every name under a folder with its size and time of change: what a copy
// that must write nothing may not alter.
std::map<std::string, std::string> FolderTree(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> tree;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    std::error_code ec;
    const auto size = e.is_regular_file() ? e.file_size(ec) : 0;
    const auto when = fs::last_write_time(e.path(), ec).time_since_epoch().count();
    tree[fs::relative(e.path(), folder).string()] = std::to_string(size) + "@" + std::to_string(when);
  }
  return tree;
}

}  // namespace

// One copy of the game holds its folder: another process asking for the
// same folder is told it is in use, until the first lets go or ends.
TEST_F(DataSceneTest, ASecondCopyOnTheSameFolderFindsItInUse) {
  ASSERT_EQ(SetGameFolder(folder_.c_str()), 0);
  auto otherProcess = [] {
    const pid_t child = fork();
    if (child == 0) {
      UnlockGameFolder();  // its copy of the holder's descriptor; the holder keeps the lock
      _exit(LockGameFolder() + 10);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) - 10 : -99;
  };
  EXPECT_EQ(otherProcess(), 0) << "nobody holds it";
  ASSERT_EQ(LockGameFolder(), 0);
  EXPECT_EQ(LockGameFolder(), 0) << "the holder asks again";
  EXPECT_EQ(otherProcess(), 1);
  UnlockGameFolder();
  EXPECT_EQ(otherProcess(), 0);
  // The holder makes DAT\harukaze.lock for a copy that cannot list the
  // folder, and nothing else.
  const std::map<std::string, std::string> tree = FolderTree(folder_);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree.begin()->first, "DAT");
  EXPECT_EQ(std::next(tree.begin())->first, "DAT/harukaze.lock");
  EXPECT_EQ(std::filesystem::file_size(folder_ + "/DAT/harukaze.lock"), 0u);
}

// The whole start of a second copy on a folder another copy holds: it says
// the game is already running (in its message box, which the log's stand-in
// on the error stream shows headless) and ends without writing a byte: no
// DAT, no Log.txt.
TEST_F(DataSceneTest, ASecondCopyStartedOnAFolderInUseSaysSoAndWritesNothing) {
  namespace fs = std::filesystem;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    close(ready[0]);
    if (SetGameFolder(folder_.c_str()) != 0 || LockGameFolder() != 0) _exit(1);
    if (write(ready[1], "h", 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  const bool holds = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  ASSERT_TRUE(holds);
  const std::map<std::string, std::string> holderMade = FolderTree(folder_);

  ResetRun();
  SetHeadlessMode(1);
  ASSERT_EQ(SetGameFolder(folder_.c_str()), 0);
  testing::internal::CaptureStderr();
  const int result = WinMain();
  const std::string said = testing::internal::GetCapturedStderr();
  SetLogFileWriting(1);
  UnlockGameFolder();
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);

  EXPECT_EQ(result, 1);
  EXPECT_NE(said.find("message box: このフォルダのゲームはすでに起動しています。"), std::string::npos) << said;
  EXPECT_EQ(FolderTree(folder_), holderMade) << "the second copy wrote into the folder";
}

// A folder the player may enter but not list (mode 0711, another owner)
// cannot be opened to lock it: the copy locks DAT\harukaze.lock instead, and
// says so in the log when not even that can be had. The asking copy runs as
// an unprivileged user (root lists any folder); the holder is this process.
TEST_F(DataSceneTest, TheLockTableWithAFolderThatCannotBeListed) {
  namespace fs = std::filesystem;
  const fs::path dat = fs::path(folder_) / "DAT";
  const fs::path lockFile = dat / "harukaze.lock";
  const bool root = geteuid() == 0;
  if (root && (fs::status(fs::path(folder_).parent_path()).permissions() & fs::perms::others_exec) == fs::perms::none)
    GTEST_SKIP() << "the temporary folder is closed to other users";
  ASSERT_EQ(SetGameFolder(folder_.c_str()), 0);
  // Another copy, as another user where we are root: what it gets.
  auto otherCopy = [root] {
    const pid_t child = fork();
    if (child == 0) {
      UnlockGameFolder();  // its copy of the holder's descriptors; the holder keeps its locks
      if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
      _exit(LockGameFolder() + 10);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) - 10 : -99;
  };
  enum Holder { NOBODY, THIS_PROCESS };
  struct Case {
    const char* what;
    fs::perms folder;
    fs::perms dat;       // none: no DAT folder
    bool lockFileThere;  // made before by a copy that cannot list the folder
    Holder holder;
    int expected;
    int logLines;        // "no lock could be taken"
  };
  const fs::perms listable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec | fs::perms::others_write;
  const fs::perms enterOnly = fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec;
  const fs::perms writable = fs::perms::all;
  const Case cases[] = {
      {"listable, free", listable, writable, true, NOBODY, 0, 0},
      {"listable, held", listable, writable, true, THIS_PROCESS, 1, 0},
      {"not listable, free", enterOnly, writable, true, NOBODY, 0, 0},
      {"not listable, free, no lock file yet", enterOnly, writable, false, NOBODY, 0, 0},
      {"not listable, held by a copy that can list it", enterOnly, writable, true, THIS_PROCESS, 1, 0},
      {"not listable, held by a copy that can list it, no lock file before", enterOnly, writable, false,
       THIS_PROCESS, 1, 0},
      {"not listable, held by a copy that can list it, no DAT before", enterOnly, fs::perms::none, false,
       THIS_PROCESS, 1, 0},
      {"not listable, DAT closed", enterOnly, fs::perms::owner_all, true, NOBODY, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dat);
    if (c.dat != fs::perms::none) fs::create_directory(dat);
    if (c.lockFileThere) {
      std::ofstream(lockFile).close();
      fs::permissions(lockFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
    }
    if (c.dat != fs::perms::none) fs::permissions(dat, c.dat);
    // Its log goes where it can write.
    const fs::path log = fs::path(folder_) / "Log.txt";
    std::ofstream(log, std::ios::trunc).close();
    fs::permissions(log, fs::perms::all);
    fs::permissions(folder_, c.folder);
    if (c.holder == THIS_PROCESS) {
      ASSERT_EQ(LockGameFolder(), 0);
    }
    if (root || c.expected != -1) {
      const std::map<std::string, std::string> before = FolderTree(folder_);
      EXPECT_EQ(otherCopy(), c.expected);
      if (c.expected == 1) {
        EXPECT_EQ(FolderTree(folder_), before) << "the second copy wrote into the folder";
      }
    }
    if (c.holder == NOBODY && c.expected == 0) {
      // A copy that got it holds it: the next is told. The holder says
      // when it holds it (a byte down a pipe), or why not (its exit).
      int ready[2];
      ASSERT_EQ(pipe(ready), 0);
      const pid_t holder = fork();
      if (holder == 0) {
        close(ready[0]);
        UnlockGameFolder();
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        if (const int r = LockGameFolder(); r != 0) _exit(90 + r);
        if (write(ready[1], "h", 1) != 1) _exit(97);
        pause();
        _exit(0);
      }
      close(ready[1]);
      char byte = 0;
      const bool holds = read(ready[0], &byte, 1) == 1;
      close(ready[0]);
      EXPECT_TRUE(holds);
      if (holds) {
        EXPECT_EQ(otherCopy(), 1);
        EXPECT_EQ(LockGameFolder(), 1) << "a copy that can list the folder, second";
      }
      kill(holder, SIGKILL);
      int status = 0;
      waitpid(holder, &status, 0);
      if (!holds) ADD_FAILURE() << "the holder ended with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    UnlockGameFolder();
    fs::permissions(folder_, fs::perms::owner_all);
    std::ifstream in(log, std::ios::binary);
    const std::string logText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t n = 0;
    for (size_t at = logText.find("no lock could be taken"); at != std::string::npos;
         at = logText.find("no lock could be taken", at + 1))
      ++n;
    if (root || c.expected != -1) {
      EXPECT_EQ(n, static_cast<size_t>(c.logLines)) << logText;
    }
  }
}
