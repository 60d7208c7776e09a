#include "story_book_fixture.h"

#include <filesystem>
#include <string>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "frame/startup.h"
#include "support/game_folder_copy.h"
#include "support/headless.h"

void StoryBookTest::SetUp() {
  const char* folder = GameFolderCopy(HZ_GAME_DIR);
  // The copy lives as long as the process: each test starts a log of its own.
  std::error_code ec;
  std::filesystem::remove(std::string(folder) + "/Log.txt", ec);
  ASSERT_EQ(SetGameFolder(folder), 0);
  SetHeadlessMode(1);
  FrameInput = FrameInputState{};
  FontSet = FontSetHandles{};
  SceneId = SCENE_TITLE;
  MenuPageId = MENU_TITLE;
  ScriptActive = 0;
  ClearAssetCatalogues();
  ResetImageHandles();
  CurrentBgmRecord = 0;
  GameSettings = GameSettingsRecord{};
  ASSERT_EQ(StartUpGame(), 0);
  kitUp_ = true;
  headless::ClearInput();
  ApplyInput();
}

void StoryBookTest::TearDown() {
  if (kitUp_) ShutdownKit();
  kitUp_ = false;
  // Every picture and face the rules book and the quiz draw is there from
  // their first frame.
  headless::ExpectNoHandleFaults(std::string(GetGameFolder()) + "/Log.txt");
}

void StoryBookTest::ApplyInput() { PumpMessages(); }

// Fontconfig keeps a little memory for the life of the process on purpose;
// it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
