// The game's own start, as a player starts it: the title's first frame is up
// before the player's files are read; they are read, and the title music
// started the way the stored settings ask, as its second frame begins,
// its file read by the kit's sound worker.
#include <filesystem>
#include <map>
#include <new>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "frame/startup.h"
#include "platform/kit.h"

namespace {

namespace fs = std::filesystem;

struct StartWatch {
  int frames = 0;
  int32_t bgmModeAtFirst = -1, bgmLevelAtFirst = -1;
  int32_t bgmModeAtSecond = -1, bgmLevelAtSecond = -1;
  bool musicAsSoundAtSecond = false;
  int sceneAtSecond = -1;
};
StartWatch* g_watch = nullptr;

void CloseTheWindow() {
  HeadlessInput close;
  close.closeRequest = 1;
  HeadlessSetInput(close);
}


bool TitleMusicLoadedAsSound() {
  for (const MusicRecord& r : MusicCatalogue)
    if (r.id == 1) return r.sound != 0 && r.sound != -1;
  return false;
}

// Runs inside each shown frame; closes the window on the third.
void WatchTheFirstFrames() {
  StartWatch& w = *g_watch;
  ++w.frames;
  if (w.frames == 1) {
    w.bgmModeAtFirst = GameSettings.bgmMode;
    w.bgmLevelAtFirst = GameSettings.bgmLevel;
  } else if (w.frames == 2) {
    w.bgmModeAtSecond = GameSettings.bgmMode;
    w.bgmLevelAtSecond = GameSettings.bgmLevel;
    w.musicAsSoundAtSecond = TitleMusicLoadedAsSound();
    w.sceneAtSecond = SceneId;
  } else if (w.frames == 3) {
    CloseTheWindow();
  }
}

// A game folder of links to the build's, with a DAT of its own.
fs::path LinkedGameFolder() {
  std::string tmpl = (fs::temp_directory_path() / "hzstart-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) return {};
  const fs::path folder = tmpl;
  for (const auto& e : fs::directory_iterator(HZ_GAME_DIR)) {
    const std::string name = e.path().filename().string();
    if (name != "DAT" && name != "Log.txt") fs::create_symlink(e.path(), folder / name);
  }
  fs::create_directories(folder / "DAT");
  return folder;
}

// The game's own run in `folder`, headless, `service` inside each shown
// frame (it closes the window when it has seen enough).
void RunTheGameIn(const fs::path& folder, void (*service)(), int status = 0) {
  FrameInput = FrameInputState{};
  FontSet = FontSetHandles{};
  GameSettings = GameSettingsRecord{};
  SceneId = SCENE_TITLE;
  ClearAssetCatalogues();
  ResetImageHandles();
  SetHeadlessMode(1);
  ASSERT_EQ(SetGameFolder(folder.c_str()), 0);
  SetFrameService(service);
  EXPECT_EQ(WinMain(), status);
  SetFrameService(nullptr);
  UnlockGameFolder();
  HeadlessSetInput(HeadlessInput{});
}

}  // namespace

TEST(GameStart, ThePlayersSettingsAreReadAsTheTitlesSecondFrameBegins) {
  const fs::path folder = LinkedGameFolder();
  // Music as a sound per piece ("VE" 2) at level 2: neither is the default.
  std::ofstream(folder / "DAT" / "config.cfg", std::ios::binary)
      << "BG,2\r\nSE,3\r\nRE,3\r\nAT,3\r\nFS,1\r\nFT,0\r\nVE,2\r\nGM,0\r\ned\r\nex\r\n";

  StartWatch watch;
  g_watch = &watch;
  RunTheGameIn(folder, WatchTheFirstFrames);
  g_watch = nullptr;

  ASSERT_GE(watch.frames, 3);
  EXPECT_EQ(watch.bgmModeAtFirst, 0) << "the first frame waited for the player's files";
  EXPECT_EQ(watch.bgmLevelAtFirst, 0);
  EXPECT_EQ(watch.sceneAtSecond, SCENE_TITLE);
  EXPECT_EQ(watch.bgmModeAtSecond, 2);
  EXPECT_EQ(watch.bgmLevelAtSecond, 2);
  EXPECT_TRUE(watch.musicAsSoundAtSecond) << "the title music did not start the stored way";
  EXPECT_EQ(GameSettings.bgmMode, 2) << "the run ends on the stored settings";
  fs::remove_all(folder);
}

namespace {

struct MusicWatch {
  int frames = 0;
  std::string musicOpened;   // music files the game's thread opened
  std::string playingAtLast;
};
MusicWatch* g_music = nullptr;

void WatchTheMusicsStart() {
  MusicWatch& w = *g_music;
  std::string opened;
  KitTakeFilesOpened(opened);
  if (opened.find("Bgm\\") != std::string::npos) w.musicOpened += opened + "; ";
  if (++w.frames == 8) {
    w.playingAtLast = IsCurrentSoundPlaying() == 1 ? GetCurrentSoundPath() : "";
    CloseTheWindow();
  }
}

}  // namespace

// The title's music, streamed as the stored settings ask by default, is
// read and opened by the kit's sound worker: the game's thread opens no
// music file from the start to the title's first frames, and the piece
// plays all the same.
TEST(GameStart, TheTitlesMusicStartsWithNoMusicFileOpenedOnTheGamesThread) {
  const fs::path folder = LinkedGameFolder();
  ASSERT_FALSE(folder.empty());
  std::string opened;
  KitTakeFilesOpened(opened);
  MusicWatch watch;
  g_music = &watch;
  RunTheGameIn(folder, WatchTheMusicsStart);
  g_music = nullptr;
  ASSERT_GE(watch.frames, 8);
  EXPECT_EQ(GameSettings.bgmMode, 0) << "the run is not on the default setting";
  EXPECT_EQ(watch.musicOpened, "");
  EXPECT_EQ(watch.playingAtLast, "Bgm\\bgm01.ogg");
  fs::remove_all(folder);
}

namespace {

int g_framesBeforeRefusal = 0;

// The fourth shown frame asks for memory the system refuses, as a text's
// composition does under an address-space limit.
void RefuseMemoryOnTheFourthFrame() {
  if (++g_framesBeforeRefusal == 4) throw std::bad_alloc();
}

std::map<std::string, std::string> DatFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder / "DAT")) {
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

}  // namespace

// Memory refused on the game's thread ends the run as a fault the game
// cannot play past: a log line and the box, the usual shut-down, and the
// saves and settings as they were.
TEST(GameStart, MemoryRefusedOnTheGamesThreadEndsWithALogLineAndTheBox) {
  const fs::path folder = LinkedGameFolder();
  ASSERT_FALSE(folder.empty());
  std::ofstream(folder / "DAT" / "config.cfg", std::ios::binary)
      << "BG,2\r\nSE,3\r\nRE,3\r\nAT,3\r\nFS,1\r\nFT,0\r\nVE,2\r\nGM,0\r\ned\r\nex\r\n";
  StartWatch watch;
  g_watch = &watch;
  RunTheGameIn(folder, WatchTheFirstFrames);   // the files start-up makes
  g_watch = nullptr;
  const auto before = DatFiles(folder);

  g_framesBeforeRefusal = 0;
  RunTheGameIn(folder, RefuseMemoryOnTheFourthFrame, 1);
  EXPECT_EQ(g_framesBeforeRefusal, 4) << "the run went on past the refusal";
  std::ifstream in(folder / "Log.txt", std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(log.find("the game's thread ran out of memory; the game ends"), std::string::npos) << log;
  EXPECT_NE(log.find("message box: "), std::string::npos) << log;
  EXPECT_NE(log.find("The game ran out of memory."), std::string::npos) << log;
  EXPECT_EQ(DatFiles(folder), before);
  fs::remove_all(folder);
}
