#include "story_book_fixture.h"

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "frame/startup.h"
#include "support/game_folder_copy.h"

void StoryBookTest::SetUp() {
  ASSERT_EQ(SetGameFolder(GameFolderCopy(HZ_GAME_DIR)), 0);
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
}

void StoryBookTest::ApplyInput() { PumpMessages(); }

// Fontconfig keeps a little memory for the life of the process on purpose;
// it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
