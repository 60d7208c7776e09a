// The game's start-up and its title scene, driven through the headless kit.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/save_slots.h"
#include "frame/startup.h"
#include "frame/title_menus.h"
#include "frame_fixture.h"
#include "platform/kit.h"
#include "support/headless.h"

namespace {

class TitleSceneTest : public FrameSceneTest {
 protected:
  void SetUp() override {
    FrameSceneTest::SetUp();
    WriteTitlePictures();
    ASSERT_EQ(StartGame(), 0);
  }
  // One frame of the title loop with the input scripted so far.
  bool Frame() {
    ApplyInput();
    return RunTitleLoopFrame();
  }
  void PointAt(int x, int y) { headless::MoveMouse(x, y); }
  uint16_t At(int x, int y) { return headless::Pixel(x, y); }
};

TEST_F(TitleSceneTest, StartUpFromAnEmptyFolderReachesTheTitle) {
  EXPECT_EQ(SceneId, SCENE_TITLE);
  EXPECT_EQ(MenuPageId, MENU_TITLE);
  for (const char* f : {"DAT/save.ini", "DAT/CGFLG.txt", "DAT/SAVEDATE.txt", "DAT/config.cfg",
                        "DAT/ADDRESS.txt"})
    EXPECT_TRUE(std::filesystem::exists(DiskPath(f))) << f;
  for (int pack = 1; pack <= 5; ++pack) EXPECT_EQ(AddonPacks.installed[pack], 0);
  EXPECT_GT(FontSet.messageFont, 0);
  EXPECT_GT(FontSet.largeFont, 0);
}

TEST_F(TitleSceneTest, FirstFrameShowsBackgroundLogoAndSevenButtons) {
  PointAt(10, 10);
  ASSERT_TRUE(Frame());
  headless::DumpScreen("title_first_frame");
  EXPECT_TRUE(Near565(At(100, 100), To565(kTitleBackColour), 2));
  EXPECT_TRUE(Near565(At(300, 580), To565(kTitleBackColour), 2));
  EXPECT_EQ(At(600, 120), To565(kLogoColour));
  for (const TitleButton& b : kTitleButtons) {
    EXPECT_EQ(At(560, b.y + 20), To565(ButtonNormalColour(b.image))) << "button " << b.id;
    EXPECT_EQ(At(740, b.y + 5), To565(ButtonNormalColour(b.image))) << "button " << b.id;
  }
  // The button row for id 5 is empty: the background shows there.
  EXPECT_TRUE(Near565(At(560, 250 + 40 + 5), To565(kTitleBackColour), 2));
  // The game's own cursor at the pointer.
  EXPECT_EQ(At(15, 15), To565(kCursorColour));
}

TEST_F(TitleSceneTest, KeyboardWalksTheDrawnButtonsAndWraps) {
  PointAt(600, 295);  // inside the menu column, between two buttons
  ASSERT_TRUE(Frame());
  // Id 5 has no button: the keys pass over it.
  const int expected[] = {3, 4, 6, 7, 8, 9, 10, 3};
  for (int step : expected) {
    headless::PressKey(KEY_DOWN);
    ASSERT_TRUE(Frame());
    headless::ReleaseKey(KEY_DOWN);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(FrameInput.hoveredButton, step);
    EXPECT_EQ(FrameInput.keyCursor, step);
  }
  // Button 3 is lit, the others are not.
  EXPECT_EQ(At(560, 270), To565(ButtonLitColour(166)));
  EXPECT_EQ(At(560, 320), To565(ButtonNormalColour(167)));
  // Up from 3 goes to the last id, up from 6 past the missing 5 to 4.
  headless::PressKey(KEY_UP);
  ASSERT_TRUE(Frame());
  headless::ReleaseKey(KEY_UP);
  EXPECT_EQ(FrameInput.hoveredButton, 10);
  FrameInput.hoveredButton = 6;
  headless::PressKey(KEY_UP);
  ASSERT_TRUE(Frame());
  headless::ReleaseKey(KEY_UP);
  EXPECT_EQ(FrameInput.hoveredButton, 4);
  FrameInput.hoveredButton = 8;
  headless::PressMouse();
  ASSERT_TRUE(Frame());
  EXPECT_EQ(MenuPageId, MENU_FREE_MATCH_SETUP);
}

// With the pointer resting on a button, the arrows still move the light and
// Return acts on the lit button; the pointer takes the light back only when
// it moves. Resting off the column does not clear what the keys lit either.
TEST_F(TitleSceneTest, ArrowsLeadWhileThePointerRests) {
  struct Case {
    int x, y;  // where the pointer rests
    int lit;   // lit by the pointer before any key (0 none)
  } cases[] = {{600, 470, 8}, {100, 300, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    FrameInput.hoveredButton = 0;
    PointAt(c.x, c.y);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    ASSERT_EQ(FrameInput.hoveredButton, c.lit);
    for (int i = 0; i < 2; ++i) {
      headless::PressKey(KEY_DOWN);
      ASSERT_TRUE(Frame());
      headless::ReleaseKey(KEY_DOWN);
      for (int rest = 0; rest < 3; ++rest) ASSERT_TRUE(Frame());
    }
    EXPECT_EQ(FrameInput.hoveredButton, c.lit == 8 ? 10 : 4);
  }
  EXPECT_EQ(At(560, 320), To565(ButtonLitColour(167)));
  // Moving off the column clears the light; moving onto quit takes it.
  PointAt(100, 310);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(FrameInput.hoveredButton, 0);
  PointAt(600, 520);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(FrameInput.hoveredButton, 9);
  // Resting on quit, up lights "free versus"; Return acts on it.
  headless::PressKey(KEY_UP);
  ASSERT_TRUE(Frame());
  headless::ReleaseKey(KEY_UP);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(FrameInput.hoveredButton, 8);
  headless::PressKey(KEY_RETURN);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(SceneId, SCENE_TITLE);
  EXPECT_EQ(MenuPageId, MENU_FREE_MATCH_SETUP);
}

TEST_F(TitleSceneTest, TheFirstClickOfARunActs) {
  PointAt(600, 520);  // on quit (id 9)
  ASSERT_TRUE(Frame());
  ASSERT_EQ(FrameInput.hoveredButton, 9);
  ASSERT_EQ(FrameInput.completedClicks, 0);
  headless::PressMouse();
  ASSERT_TRUE(Frame());
  EXPECT_EQ(SceneId, SCENE_QUIT);
}

TEST_F(TitleSceneTest, ClickInTheFrameThePointerArrivesDoesNothing) {
  FrameInput.completedClicks = 1;  // clicks armed
  PointAt(100, 100);
  ASSERT_TRUE(Frame());
  // Arrive on "free versus" (id 8) with the button already down.
  PointAt(600, 470);
  headless::PressMouse();
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  headless::ReleaseMouse();
  ASSERT_TRUE(Frame());
  EXPECT_EQ(MenuPageId, MENU_TITLE);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(FrameInput.hoveredButton, 8);
  headless::PressMouse();
  ASSERT_TRUE(Frame());
  EXPECT_EQ(MenuPageId, MENU_FREE_MATCH_SETUP);
}

TEST_F(TitleSceneTest, ConfirmOnTheMissingIdFiveDoesNothing) {
  PointAt(600, 295);
  ASSERT_TRUE(Frame());
  FrameInput.hoveredButton = 5;  // the keys never stop there; nothing acts on it either
  headless::PressKey(KEY_RETURN);
  ASSERT_TRUE(Frame());
  headless::ReleaseKey(KEY_RETURN);
  EXPECT_EQ(SceneId, SCENE_TITLE);
  EXPECT_EQ(MenuPageId, MENU_TITLE);
}

TEST_F(TitleSceneTest, QuitEndsTheProgramWithNoFurtherFrame) {
  FrameInput.completedClicks = 1;
  PointAt(600, 520);
  ASSERT_TRUE(Frame());
  headless::PressMouse();
  ASSERT_TRUE(Frame());  // the quit frame itself is still presented
  ASSERT_EQ(SceneId, SCENE_QUIT);
  const int ticks = GetTickMilliseconds(0);
  EXPECT_FALSE(Frame());
  RunMainLoop();  // returns at once: dispatch does nothing for SCENE_QUIT
  EXPECT_EQ(GetTickMilliseconds(0), ticks);
  EXPECT_EQ(ShutDownGame(), 0);
  kitRunning_ = false;
}

TEST_F(TitleSceneTest, WindowCloseEndsTheProgramWithNoFurtherFrame) {
  ASSERT_TRUE(Frame());
  headless::RequestClose();
  const int ticks = GetTickMilliseconds(0);
  EXPECT_FALSE(RunTitleLoopFrame());
  EXPECT_EQ(SceneId, SCENE_QUIT);
  RunMainLoop();
  EXPECT_EQ(GetTickMilliseconds(0), ticks);
  EXPECT_EQ(ShutDownGame(), 0);
  kitRunning_ = false;
}

TEST_F(TitleSceneTest, ContinueHandsOverToTheLoadPage) {
  FrameInput.completedClicks = 1;
  PointAt(600, 320);
  ASSERT_TRUE(Frame());
  headless::PressMouse();
  ASSERT_TRUE(Frame());
  EXPECT_EQ(SceneId, SCENE_LOAD_PROGRESS);
  EXPECT_EQ(FrameInput.hoveredButton, 0);
  EXPECT_EQ(NetPlayerCount, 4);
  headless::ReleaseMouse();
  EXPECT_FALSE(Frame());  // the loop leaves without drawing
}

using WholeRunTest = FrameSceneTest;

TEST_F(WholeRunTest, ClosedWindowEndsWinMainWithZero) {
  WriteTitlePictures();
  ASSERT_EQ(StartGame(), 0);
  headless::RequestClose();
  PumpMessages();
  DispatchScene();
  EXPECT_EQ(SceneId, SCENE_QUIT);
  RunMainLoop();
  EXPECT_EQ(ShutDownGame(), 0);
  kitRunning_ = false;
}

// The files start-up reads beside the window's opening are all in when a
// window that cannot open ends the start-up, and nothing it started (its
// helper, the title pictures' decoders) is left running.
TEST_F(WholeRunTest, AWindowThatCannotOpenEndsStartUpWithNothingLeftRunning) {
  namespace fs = std::filesystem;
  WriteTitlePictures();
  const char* videoDriver = std::getenv("SDL_VIDEODRIVER");
  const std::string keptDriver = videoDriver ? videoDriver : "";
  setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
  std::thread([] {}).join();   // a sanitizer's own thread starts beside the process's first other one
  const size_t before = headless::ProcessThreads();
  SetHeadlessMode(0);
  const int started = StartGame();
  SetHeadlessMode(1);
  if (videoDriver)
    setenv("SDL_VIDEODRIVER", keptDriver.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
  ASSERT_EQ(started, -1);
  EXPECT_EQ(headless::ProcessThreadsOnceAt(before), before);
  for (const char* f : {"DAT/save.ini", "DAT/CGFLG.txt", "DAT/SAVEDATE.txt", "DAT/config.cfg",
                        "DAT/ADDRESS.txt"})
    EXPECT_TRUE(fs::exists(DiskPath(f))) << f;
  std::ifstream logFile(DiskPath("Log.txt"));
  const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("SDL video start failed"), std::string::npos) << log;
  // The helper's own lines (the rules book it found missing) are whole.
  EXPECT_NE(log.find("data file: txt\\tsetu.txt"), std::string::npos) << log;
}

TEST_F(WholeRunTest, AddonPackProbesSetOnlyTheirOwnFlags) {
  WriteTitlePictures();
  WritePicture("EXCHAR/JURI/yayo1.png", 4, 4, {100, 100, 100});
  // Names on disk are UTF-8; the game asks for them in Shift-JIS.
  WritePicture(reinterpret_cast<const char*>(u8"EXCHAR/MIO/お澪立ち絵喜.png"), 4, 4, {100, 100, 100});
  ASSERT_EQ(StartGame(), 0);
  const uint8_t expected[6] = {0, 0, 1, 0, 0, 1};
  for (int pack = 1; pack <= 5; ++pack) {
    EXPECT_EQ(AddonPacks.installed[pack], expected[pack]) << pack;
    EXPECT_EQ(AddonPacks.extraUnlock[pack], expected[pack]) << pack;
  }
}

TEST_F(WholeRunTest, UnknownSceneKeepsRunningUntilTheWindowCloses) {
  WriteTitlePictures();
  ASSERT_EQ(StartGame(), 0);
  SceneId = 42;
  DispatchScene();  // nothing to run
  EXPECT_EQ(SceneId, 42);
  headless::RequestClose();
  RunMainLoop();  // ends on the pump
  EXPECT_EQ(ShutDownGame(), 0);
  kitRunning_ = false;
}

}  // namespace

namespace {

TEST_F(WholeRunTest, ShortTitleStartsTheFourthEpisodeScript) {
  WriteTitlePictures();
  ASSERT_EQ(StartGame(), 0);
  MenuPageId = MENU_SHORT_TITLE;
  headless::MoveMouse(600, 320);  // start (id 3)
  PumpMessages();
  ASSERT_TRUE(RunTitleLoopFrame());
  ASSERT_EQ(FrameInput.hoveredButton, 3);
  headless::PressKey(KEY_Z);
  PumpMessages();
  ASSERT_TRUE(RunTitleLoopFrame());
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(ScriptActive, 1);
  EXPECT_EQ(AddonPictureMode, 1);
  EXPECT_EQ(StoryProgress.scriptId, 23);
  EXPECT_EQ(FrameInput.buttonCount, 4);
}

}  // namespace
