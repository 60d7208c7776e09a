/*
 * Sets up and tears down the frame's scene tests. SetUp makes a fresh temporary game folder,
 * points the game at it, turns on headless mode and puts the frame globals back to their start
 * values. TearDown shuts the kit down only when kitRunning_ says it was started, then checks the
 * folder's Log.txt for handle faults and deletes the folder. The helpers turn backslash game paths
 * into files under that folder, so each test lays out only the data it needs.
 */
#include "frame_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frame/asset_catalogues.h"
#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/movie_scene.h"
#include "frame/save_screens.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "frame/startup.h"
#include "platform/kit.h"
#include "support/headless.h"

// All tests share these globals in one process, so each one must be set back before a test runs.
// Plain state is assigned a fresh value, while catalogues, image handles and slot thumbnails are
// cleared through their own functions.
void ResetFrameGlobals() {
  FrameInput = FrameInputState{};
  StopwatchArmed = 0;
  StopwatchStart = 0;
  AddonPacks = AddonPackFlags{};
  FontSet = FontSetHandles{};
  SceneId = SCENE_TITLE;
  MenuPageId = MENU_TITLE;
  EditionFlag = 0;
  DataFileStream = 0;
  ScriptActive = 0;
  ScriptPlayerState = ScriptPlayerScreenState{};
  ClearAssetCatalogues();
  ResetImageHandles();
  ForgetSlotThumbnails();
  CurrentPictureKind = PICTURE_BACKGROUND;
  AddonPictureMode = 0;
  CurrentBgmRecord = 0;
  GameSettings = GameSettingsRecord{};
  ConfigLineCounter = 0;
  MovieSceneMode = 0;
  MovieHandle = 0;
}

void FrameSceneTest::SetUp() {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "hzframe-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place and returns null on failure; the ASSERT stops SetUp
  // there, before the game is given a folder.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  folder_ = tmpl;
  // SetGameFolder returns 0 on success. TearDown later reads the log as Log.txt inside this
  // folder.
  ASSERT_EQ(SetGameFolder(folder_.c_str()), 0);
  SetHeadlessMode(1);
  ResetFrameGlobals();
}

void FrameSceneTest::TearDown() {
  if (kitRunning_) ShutdownKit();
  // Whatever a scene test left missing or broken, no screen hands the kit a
  // handle that is not one: a failed load is named once, when it fails.
  headless::ExpectNoHandleFaults(folder_ + "/Log.txt");
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

// Game paths use backslashes, so "BGimg\bg.jpg" becomes folder_ + "/BGimg/bg.jpg".
std::string FrameSceneTest::DiskPath(const std::string& gamePath) const {
  std::string rel = gamePath;
  for (char& c : rel)
    if (c == '\\') c = '/';
  return folder_ + "/" + rel;
}

void FrameSceneTest::WritePicture(const std::string& gamePath, int w, int h, TestRgb colour) {
  ASSERT_TRUE(WriteSolidPicture(DiskPath(gamePath), w, h, colour)) << gamePath;
}

void FrameSceneTest::WriteGameText(const std::string& gamePath, const std::string& bytes) {
  std::filesystem::path p = DiskPath(gamePath);
  // The parent folders are made first because the ofstream opens only the file.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

void FrameSceneTest::WriteTitlePictures() { ASSERT_TRUE(WriteTitlePicturesInto(folder_)); }

// kitRunning_ is set only on a 0 result, so TearDown never shuts down a kit that failed to start.
// Input is cleared so that the test's scripted input starts empty.
int FrameSceneTest::StartGame() {
  const int r = StartUpGame();
  kitRunning_ = (r == 0);
  if (kitRunning_) headless::ClearInput();
  return r;
}

void FrameSceneTest::ApplyInput() { PumpMessages(); }

// Fontconfig keeps a little memory for the life of the process on purpose;
// it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
