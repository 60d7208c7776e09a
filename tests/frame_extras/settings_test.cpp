// The extras page as the player leaves it and comes back: every way off the
// page keeps the changes made on it, what the page shows is what plays, and
// a good settings file is never logged, however often the page opens.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "extras_fixture.h"
#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/gallery.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "frame/title_menus.h"
#include "platform/kit.h"
#include "support/headless.h"

namespace {

constexpr int kExtrasX = 600, kExtrasY = 365;      // the title's extras button
constexpr int kBgmLevel1X = 60, kLevelY = 165;     // BGM row, level 1
constexpr int kFullScreenX = 300, kFullScreenY = 365;
constexpr int kGalleryX = 100, kReplayX = 260, kEntranceY = 520;
constexpr int kBackX = 750, kBackY = 585;          // the extras page's and the replay page's back
constexpr int kGalleryBackX = 730, kGalleryBackY = 580;
int SeLevelX(int level) { return 430 + 50 * (level - 1) + 25; }

class SettingsRoundTripTest : public ExtrasSceneTest {
 protected:
  void OpenExtras() {
    Click(kExtrasX, kExtrasY, TitleFrame);
    ASSERT_EQ(MenuPageId, MENU_EXTRAS);
  }
  std::string Config() const { return ReadWholeFile(folder_ + "/DAT/config.cfg"); }
  // The chosen face's name where the page shows it.
  static std::string NameArea() {
    std::string area;
    for (int y = 365; y < 405; ++y)
      for (int x = 430; x < 680; ++x) area += std::to_string(headless::Pixel(x, y)) + ",";
    return area;
  }

  // The name as the page shows it, made again on the game's thread (the font
  // opened anew): it looks the same, and this time the game's thread did
  // the text work that was counted from `work`.
  void ExpectTheGameThreadMakesTheSameName(long work) {
    const std::string shown = NameArea();
    SetDefaultFontSize(19);
    SetDefaultFontSize(18);
    Step(TitleFrame);
    EXPECT_GT(GetGameThreadTextWorkCount(), work);
    EXPECT_EQ(NameArea(), shown);
  }
};

}  // namespace

// Music level, effect level and full screen changed on the page, the page
// left by the gallery or by the event replay and opened again, twice: the
// page shows the changes, the music and effects play at them, the file
// holds them, and Log.txt holds nothing.
TEST_F(SettingsRoundTripTest, ChangesSurviveEveryWayOffThePage) {
  struct Way {
    const char* name;
    std::function<void()> leaveAndReturn;
  };
  const Way ways[] = {
      {"gallery",
       [this] {
         // The title loop runs the gallery as a loop of its own, from the
         // frame after the click: the test steps that loop's frames.
         headless::MoveMouse(kGalleryX, kEntranceY);
         Step(TitleFrame);
         headless::PressMouse();
         Step(TitleFrame);
         ASSERT_EQ(MenuPageId, MENU_GALLERY);
         headless::ReleaseMouse();
         BeginGallery();
         Step(GalleryStep);
         Click(kGalleryBackX, kGalleryBackY, GalleryStep);
         ASSERT_EQ(MenuPageId, MENU_TITLE);
         Step(TitleFrame);
         OpenExtras();
       }},
      {"event replay",
       [this] {
         Click(kReplayX, kEntranceY, TitleFrame);
         ASSERT_EQ(MenuPageId, MENU_EVENT_REPLAY);
         Click(kBackX, kBackY, TitleFrame);
         ASSERT_EQ(MenuPageId, MENU_EXTRAS);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    StartGameIn({});
    FrameInput.completedClicks = 1;
    Step(TitleFrame);
    OpenExtras();
    Click(kBgmLevel1X, kLevelY, TitleFrame);
    Click(SeLevelX(2), kLevelY, TitleFrame);
    Click(kFullScreenX, kFullScreenY, TitleFrame);
    ASSERT_EQ(GameSettings.bgmLevel, 1);
    ASSERT_EQ(GameSettings.seLevel, 2);
    ASSERT_EQ(GameSettings.fullScreen, 1);
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      way.leaveAndReturn();
      EXPECT_EQ(GameSettings.bgmLevel, 1);
      EXPECT_EQ(SettingLevelMirror[1], 1);  // the lit cell
      EXPECT_EQ(GetCurrentSoundVolume(), 0) << "the music plays at the level shown";
      EXPECT_EQ(GameSettings.seLevel, 2);
      EXPECT_EQ(SettingLevelMirror[2], 2);
      EXPECT_EQ(GameSettings.fullScreen, 1);
      const std::string file = Config();
      EXPECT_NE(file.find("BG,1\r\n"), std::string::npos) << file;
      EXPECT_NE(file.find("SE,2\r\n"), std::string::npos) << file;
      EXPECT_NE(file.find("FS,1\r\n"), std::string::npos) << file;
    }
    // An effect sounds at the level the page shows, music silenced or not.
    ASSERT_GT(CatalogueCounts.sound, 0);
    PlaySoundEffect(SoundCatalogue[0].id);
    EXPECT_EQ(GetSoundVolume(SoundCatalogue[0].sound), 7187);
    Click(kBackX, kBackY, TitleFrame);
    EXPECT_EQ(MenuPageId, MENU_TITLE);
    EXPECT_EQ(headless::CountLogLines(""), 0) << ReadWholeFile(folder_ + "/Log.txt");
  }
}

// Every way onto the page finds the chosen face's name made ready while what
// leads there was lit: the page's first frame (and the frame that opens it)
// opens no face and renders no letter on the game's thread, and shows the
// name as the game's thread makes it.
TEST_F(SettingsRoundTripTest, ItsFirstFrameFindsTheFaceNameMadeOnEveryWayOntoIt) {
  struct Way {
    const char* name;
    std::function<void()> before, onto;
  };
  const Way ways[] = {
      {"title's button", [] {}, [this] { OpenExtras(); }},
      {"title's button by the keys", [] {},
       [this] {
         for (int k = 0; k < 3; ++k) Tap(KEY_DOWN, TitleFrame);
         ASSERT_EQ(FrameInput.hoveredButton, 6);
         Tap(KEY_RETURN, TitleFrame);
       }},
      {"short title's button",
       [this] {
         EditionFlag = 1;
         MenuPageId = MENU_SHORT_TITLE;
         Step(TitleFrame);
       },
       [this] { Click(650, 420, TitleFrame); }},
      {"event replay's back",
       [this] {
         OpenExtras();
         Click(kReplayX, kEntranceY, TitleFrame);
         ASSERT_EQ(MenuPageId, MENU_EVENT_REPLAY);
       },
       [this] { Click(kBackX, kBackY, TitleFrame); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    StartGameIn({});
    FrameInput.completedClicks = 1;
    Step(TitleFrame);
    way.before();
    const long work = GetGameThreadTextWorkCount();
    way.onto();
    ASSERT_EQ(MenuPageId, MENU_EXTRAS);
    EXPECT_EQ(GetGameThreadTextWorkCount(), work);
    ExpectTheGameThreadMakesTheSameName(work);
    EditionFlag = 0;
    EXPECT_EQ(headless::CountLogLines(""), 0) << ReadWholeFile(folder_ + "/Log.txt");
  }
}

// A font arrow steps to the next installed face: its name, drawn in it from
// the next frame, was made while the arrow was lit, with no text work on
// the game's thread, and looks as the game's thread makes it.
TEST_F(SettingsRoundTripTest, AFontArrowFindsTheNextFaceNameMade) {
  StartGameIn({});
  FrameInput.completedClicks = 1;
  Step(TitleFrame);
  OpenExtras();
  if (InstalledFontCount < 2) GTEST_SKIP() << "one Japanese face installed";
  for (int arrowY : {415, 350}) {   // the next face, then back
    SCOPED_TRACE(arrowY);
    const int32_t before = FontChoiceIndex;
    const long work = GetGameThreadTextWorkCount();
    Click(550, arrowY, TitleFrame);
    ASSERT_NE(FontChoiceIndex, before);
    EXPECT_EQ(GetGameThreadTextWorkCount(), work);
    ExpectTheGameThreadMakesTheSameName(work);
  }
  EXPECT_EQ(headless::CountLogLines(""), 0) << ReadWholeFile(folder_ + "/Log.txt");
}
