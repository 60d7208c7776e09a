/*
 * Builds a throwaway game folder for each extras scene test, starts the game in it headless, and
 * drives its frames with scripted input. StartGameIn links each entry of the built game folder
 * except DAT, EXCHAR, harukaze and Log.txt. It then makes DAT and EXCHAR as real directories,
 * links in only the packs the layout asks for, and writes any DAT files it gives. Step, Click and
 * Tap queue headless input and then run whatever frame function the test passes. StopGame shuts
 * the kit, checks the folder's log and deletes the folder. StartGameIn calls StopGame first, so
 * one test may restart in several layouts.
 */
#include "extras_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "frame/free_match_setup.h"
#include "frame/frame_state.h"
#include "frame/gallery.h"
#include "frame/save_slots.h"
#include "frame/startup.h"
#include "frame/title_menus.h"
#include "frame/frame_fixture.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "story/cg_table.h"
#include "story/script_state.h"
#include "story/script_window.h"
#include "story/shop.h"
#include "support/golden_picture.h"
#include "support/headless.h"
#include "frame/test_pictures.h"

namespace fs = std::filesystem;

namespace {

// A fatal assertion here returns only from Link, so the caller goes on linking after a failure.
void Link(const fs::path& target, const fs::path& link) {
  std::error_code ec;
  fs::create_symlink(target, link, ec);
  ASSERT_FALSE(ec) << link << ": " << ec.message();
}

// Brings the frame, set-up, gallery, shop, network and match globals back to their start values,
// since every test shares them in one process.
void ResetExtrasGlobals() {
  ResetFrameGlobals();
  FreeMatchSetup = FreeMatchSetupRecord{};
  GalleryState = GalleryRecord{};
  ResetCgTable();
  GalleryCurrentPage = 1;
  ShopLeaveFlag = 0;
  std::memset(ShopRowUnlockFlags, 0, sizeof ShopRowUnlockFlags);
  NetSetupPage = 0;
  NetPlayerCount = 0;
  NetSetupEntryFlag = 0;
  SetStoryMoney(0);
  ResetAllMatchState();
  ResetMatchPlayState();
  InstallMatchHooks();
}

}  // namespace

void ExtrasSceneTest::StartGameIn(const ExtrasFolder& layout) {
  StopGame();
  // mkdtemp fills the trailing XXXXXX in place through data(), so tmpl afterwards names the
  // created directory.
  std::string tmpl = (fs::temp_directory_path() / "hzextras-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  folder_ = tmpl;
  const fs::path game = HZ_GAME_DIR;
  for (const fs::directory_entry& e : fs::directory_iterator(game)) {
    const std::string name = e.path().filename().string();
    // Each test keeps its own log: the shared folder's Log.txt holds what
    // the tests that play in it directly have written.
    if (name == "DAT" || name == "EXCHAR" || name == "harukaze" || name == "Log.txt") continue;
    Link(e.path(), fs::path(folder_) / name);
  }
  // Real directories rather than links, so DAT files written for this test stay in its folder and
  // EXCHAR holds only the chosen packs.
  fs::create_directories(fs::path(folder_) / "DAT");
  fs::create_directories(fs::path(folder_) / "EXCHAR");
  auto pack = [&](bool on, const char* dir) {
    if (on) Link(game / "EXCHAR" / dir, fs::path(folder_) / "EXCHAR" / dir);
  };
  pack(layout.packs12, "SUZUNA");
  pack(layout.packs12, "MIO");
  pack(layout.pack3, "MIZUHO");
  pack(layout.pack4, "YAYOI");
  auto write = [&](const std::string& lines, const char* name) {
    // An empty layout string writes no file at all.
    if (lines.empty()) return;
    std::ofstream out(fs::path(folder_) / "DAT" / name, std::ios::binary);
    std::string text;
    // Each newline becomes CRLF after two lines are appended, so "VE,2" is written as
    // "VE,2\r\ned\r\nex\r\n".
    for (char c : lines + "\ned\nex\n") text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    out << text;
  };
  write(layout.cgFlags, "CGFLG.txt");
  write(layout.config, "config.cfg");

  ASSERT_EQ(SetGameFolder(folder_.c_str()), 0);
  SetHeadlessMode(1);
  ResetExtrasGlobals();
  ASSERT_EQ(StartUpGame(), 0);
  // Set only after start-up succeeds, so a failed start never reaches ShutdownKit in StopGame.
  running_ = true;
  // Input queued before start-up is dropped, so the test's first frame sees only what the test
  // sets.
  headless::ClearInput();
}

void ExtrasSceneTest::StopGame() {
  // Also runs when no game is running, so TearDown and StartGameIn can call it at any time.
  if (running_) ShutdownKit();
  running_ = false;
  if (!folder_.empty()) {
    // Every picture and face a screen draws is there from its first frame.
    if (checkHandleFaults_) headless::ExpectNoHandleFaults((fs::path(folder_) / "Log.txt").string());
    std::error_code ec;
    fs::remove_all(folder_, ec);  // removes the links, not what they point at
    folder_.clear();
  }
}

bool ExtrasSceneTest::Step(const FrameFn& frame) {
  // Delivers the queued headless input to the kit before the frame reads it.
  PumpMessages();
  return frame();
}

// Three frames: hover, press, release, each seeing the input set just before it.
void ExtrasSceneTest::Click(int x, int y, const FrameFn& frame) {
  headless::MoveMouse(x, y);
  Step(frame);
  headless::PressMouse();
  Step(frame);
  headless::ReleaseMouse();
  Step(frame);
}

void ExtrasSceneTest::Tap(int key, const FrameFn& frame) {
  headless::PressKey(key);
  Step(frame);
  headless::ReleaseKey(key);
  Step(frame);
}

void ExtrasSceneTest::StartStoryGame(const ExtrasFolder& layout) {
  StartGameIn(layout);
  ScriptPlayer = ScriptPlayerRecord{};
  ScriptPlayerState = ScriptPlayerScreenState{};
  ScriptStaging = ScriptStagingRecord{};
  ScriptDialog = ScriptDialogRecord{};
  ScriptMoveDone = 0;
  ScriptQuakeCount = 0;
  EventReplayMode = 0;
  SetSpecialEpisodeCopies(0);
}

// Each line waits up to 300 frames for typing to finish, then Return advances and one more frame
// starts the next line; the loop ends when the script stops, the scene changes or maxLines is
// reached.
void ExtrasSceneTest::ReadScriptToHandOver(int maxLines) {
  const FrameFn scene = [] { return RunScriptSceneFrame(); };
  for (int lines = 0; ScriptActive == 1 && SceneId == SCENE_SCRIPT && lines < maxLines; ++lines) {
    for (int i = 0; i < 300 && ScriptPlayer.typing && ScriptActive == 1; ++i) Step(scene);
    if (ScriptActive != 1) break;
    Tap(KEY_RETURN, scene);
    Step(scene);
  }
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ExtrasSceneTest::TitleFrame() { return RunTitleLoopFrame(); }
bool ExtrasSceneTest::SetupFrame() { return FreeMatchSetupFrame(); }
bool ExtrasSceneTest::GalleryStep() { return GalleryFrame(); }

// ---------------------------------------------------------------------------
// Golden pictures
// ---------------------------------------------------------------------------

// Text in the stand-in pictures may be drawn a little differently from
// machine to machine: up to 2 % of the pixels off by more than 40 levels, and
// a mean difference up to 6, pass.
void ExpectScreenMatchesGolden(const std::string& name) {
  EXPECT_TRUE(golden::ScreenMatches(std::string(HZ_EXTRAS_GOLDEN_DIR) + "/" + name + ".png", 4, {40, 20, 6.0}, name));
}
