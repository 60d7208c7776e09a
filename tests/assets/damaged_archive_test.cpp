// A packed game folder whose Simg.DXA is missing or damaged and that has no
// loose Simg folder: the game names the archive in its log, says so in a
// message box, and ends cleanly instead of opening a black window.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "archive/file_layer.h"
#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/startup.h"
#include "platform/kit.h"
#include "platform/kit_thread.h"
#include "support/font_damage.h"

namespace {

namespace fs = std::filesystem;

enum class SimgArchive { kMissing, kTooShort, kBadHeader, kCutInHalf, kFolder, kDanglingLink, kNoPermission };

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a fresh start of the game finds: nothing of the last run's input,
// fonts, catalogues or pictures, the headless kit, and `folder` as its game.
void ResetForAStartIn(const fs::path& folder) {
  FrameInput = FrameInputState{};
  FontSet = FontSetHandles{};
  SceneId = SCENE_TITLE;
  ClearAssetCatalogues();
  ResetImageHandles();
  SetHeadlessMode(1);
  ASSERT_EQ(SetGameFolder(folder.c_str()), 0);
}

int CountLines(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(DamagedArchive, TheGameSaysWhichArchiveAndEndsCleanly) {
  const fs::path packed = HZ_GAME_PACKED_DIR;
  if (!fs::exists(packed / "Simg.DXA")) GTEST_SKIP() << "no packed game folder";
  const std::string simg = ReadBytes(packed / "Simg.DXA");
  for (SimgArchive damage : {SimgArchive::kMissing, SimgArchive::kTooShort, SimgArchive::kBadHeader,
                             SimgArchive::kCutInHalf, SimgArchive::kFolder, SimgArchive::kDanglingLink,
                             SimgArchive::kNoPermission}) {
    SCOPED_TRACE(static_cast<int>(damage));
    // Permissions do not hold the superuser back.
    if (damage == SimgArchive::kNoPermission && geteuid() == 0) continue;
    std::string tmpl = (fs::temp_directory_path() / "hzarchive-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path folder = tmpl;
    for (const auto& e : fs::directory_iterator(packed)) {
      const std::string name = e.path().filename().string();
      if (name == "Simg.DXA" || name == "Log.txt") continue;
      if (name == "DAT") continue;  // the run writes its own
      fs::create_symlink(e.path(), folder / name);
    }
    std::string bytes;
    switch (damage) {
      case SimgArchive::kMissing: break;
      case SimgArchive::kTooShort: bytes = simg.substr(0, 10); break;
      case SimgArchive::kBadHeader: bytes = std::string(64, '\x5a') + simg.substr(64); break;
      case SimgArchive::kCutInHalf: bytes = simg.substr(0, simg.size() / 2); break;
      default: break;  // the kinds below damage the file system, not the bytes
    }
    switch (damage) {
      case SimgArchive::kMissing: break;
      case SimgArchive::kFolder: fs::create_directory(folder / "Simg.DXA"); break;
      case SimgArchive::kDanglingLink: fs::create_symlink(folder / "gone.DXA", folder / "Simg.DXA"); break;
      case SimgArchive::kNoPermission:
        std::ofstream(folder / "Simg.DXA", std::ios::binary) << simg;
        fs::permissions(folder / "Simg.DXA", fs::perms::none);
        break;
      default: std::ofstream(folder / "Simg.DXA", std::ios::binary) << bytes; break;
    }

    ASSERT_NO_FATAL_FAILURE(ResetForAStartIn(folder));
    // Should the game run on regardless, the closed window ends its loop.
    HeadlessInput close;
    close.closeRequest = 1;
    HeadlessSetInput(close);
    EXPECT_EQ(WinMain(), 1);
    HeadlessSetInput(HeadlessInput{});

    const std::string log = ReadBytes(folder / "Log.txt");
    EXPECT_EQ(CountLines(log, "message box: "), 1) << log;
    if (damage == SimgArchive::kMissing) {
      EXPECT_EQ(CountLines(log, "archive: "), 0) << log;
    } else {
      EXPECT_EQ(CountLines(log, "archive: SIMG.DXA"), 1) << log;  // the name as the look-ups spell it
    }
    // What stands in the archive's place is named with why it cannot be read.
    const char* why = damage == SimgArchive::kFolder         ? "SIMG.DXA is a folder"
                      : damage == SimgArchive::kDanglingLink ? "SIMG.DXA is a link to nothing"
                      : damage == SimgArchive::kNoPermission ? "SIMG.DXA cannot be read (no permission)"
                                                             : nullptr;
    if (why) { EXPECT_EQ(CountLines(log, why), 1) << log; }
    std::error_code ec;
    fs::permissions(folder / "Simg.DXA", fs::perms::owner_all, ec);
    fs::remove_all(folder);
  }
}

namespace {

// What the log holds, and which scene is up, once the title has been shown
// for a second of the virtual clock; the player then closes the window.
struct TitleSecond {
  fs::path log;
  bool seen = false;
  int scene = 0;
  std::string logThen;
};
TitleSecond* g_titleSecond = nullptr;

void WatchTheFirstSecond() {
  TitleSecond& w = *g_titleSecond;
  if (w.seen || GetTickMilliseconds() < 1000) return;
  w.seen = true;
  w.scene = SceneId;
  w.logThen = ReadBytes(w.log);
  HeadlessInput close;
  close.closeRequest = 1;
  HeadlessSetInput(close);
}

}  // namespace

// A start with no Japanese face to draw the game's text (none installed, only
// a face without Japanese, one whose file is damaged, or one whose glyph
// outlines are blank under a whole header, names and character map): the
// player is told in a message box which face is missing, in English as well
// (the box may have no face to draw Japanese with), the log says why, and the
// game runs on. Started as a player starts it, the box comes within the title's
// first second (the title runs all its frames inside one turn of the main
// loop). The fonts the kit sees are set through fontconfig's own setting.
TEST(MissingFontFace, AStartWithoutAJapaneseFaceNamesTheFaceAtTheTitle) {
  const std::string japanese = font_damage::DefaultFaceFile();
  const fs::path latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (japanese.empty() || !fs::exists(latin)) GTEST_SKIP() << "no Japanese face or DejaVu Sans to build the cases from";

  enum Fonts { kInstalled, kNone, kLatinOnly, kDamaged, kBlankGlyphs };
  struct Case {
    const char* what;
    Fonts fonts;
    const char* logged;  // the log's reason, null: none
  };
  const Case cases[] = {
      {"installed", kInstalled, nullptr},
      {"none installed", kNone, "font: no Japanese face (IPAGothic or another) is installed"},
      {"a face without Japanese", kLatinOnly, "has no Japanese characters (no IPAGothic installed)"},
      {"a damaged face", kDamaged, "cannot be opened"},
      {"a face whose glyphs draw nothing", kBlankGlyphs, "draws nothing (its glyphs are damaged; IPAGothic cannot be drawn)"},
  };
  const std::string box = "message box: 日本語のフォント IPAGothic が見つからないか、壊れています。";
  const std::string english = "Japanese text cannot be shown.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string tmpl = (fs::temp_directory_path() / "hzfont-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path root = tmpl, fonts = root / "fonts", folder = root / "game";
    fs::create_directories(fonts);
    fs::create_directories(folder);
    for (const auto& e : fs::directory_iterator(HZ_GAME_DIR)) {
      const std::string name = e.path().filename().string();
      if (name != "DAT" && name != "Log.txt") fs::create_symlink(e.path(), folder / name);
    }
    if (c.fonts == kLatinOnly) fs::copy_file(latin, fonts / "latin.ttf");
    if (c.fonts == kDamaged || c.fonts == kBlankGlyphs) fs::copy_file(japanese, fonts / "japanese.ttf");
    if (c.fonts == kBlankGlyphs) {
      ASSERT_TRUE(font_damage::BlankGlyphOutlines((fonts / "japanese.ttf").string()));
    }
    std::ofstream(root / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << fonts.string()
                                       << "</dir><cachedir>" << (root / "cache").string() << "</cachedir></fontconfig>\n";
    if (c.fonts != kInstalled) setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1);
    if (c.fonts == kDamaged) {
      // fontconfig lists the face from its cache; the file is cut after.
      FcInit();
      FcFini();
      const auto when = fs::last_write_time(fonts);
      fs::resize_file(fonts / "japanese.ttf", 4096);
      fs::last_write_time(fonts, when);
    }

    ASSERT_NO_FATAL_FAILURE(ResetForAStartIn(folder));
    TitleSecond watch;
    watch.log = folder / "Log.txt";
    g_titleSecond = &watch;
    SetFrameService(WatchTheFirstSecond);
    EXPECT_EQ(WinMain(), 0) << "the game runs on";
    SetFrameService(nullptr);
    g_titleSecond = nullptr;
    UnlockGameFolder();
    HeadlessSetInput(HeadlessInput{});
    unsetenv("FONTCONFIG_FILE");

    ASSERT_TRUE(watch.seen) << "the title did not run for a second";
    EXPECT_EQ(watch.scene, SCENE_TITLE);
    EXPECT_EQ(CountLines(watch.logThen, box), c.logged ? 1 : 0) << watch.logThen;
    EXPECT_EQ(CountLines(watch.logThen, english), c.logged ? 1 : 0) << watch.logThen;
    if (c.logged) {
      EXPECT_EQ(CountLines(watch.logThen, c.logged), 1) << watch.logThen;
    }
    const std::string log = ReadBytes(watch.log);
    EXPECT_EQ(CountLines(log, box), c.logged ? 1 : 0) << "once in the whole run\n" << log;
    fs::remove_all(root);
  }
}

// A system that gives the packed game no file thread for its archives (a
// process limit) leaves them whole: they are read on the calling thread and
// the game reaches its title, with no word of a damaged archive.
TEST(DamagedArchive, ARefusedFileThreadIsNoDamage) {
  const fs::path packed = HZ_GAME_PACKED_DIR;
  if (!fs::exists(packed / "Simg.DXA")) GTEST_SKIP() << "no packed game folder";
  std::string tmpl = (fs::temp_directory_path() / "hzthread-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path folder = tmpl;
  for (const auto& e : fs::directory_iterator(packed)) {
    const std::string name = e.path().filename().string();
    if (name != "DAT" && name != "Log.txt") fs::create_symlink(e.path(), folder / name);
  }
  ASSERT_NO_FATAL_FAILURE(ResetForAStartIn(folder));
  KitRefuseThreadsForTest("hz-disk-file");
  TitleSecond watch;
  watch.log = folder / "Log.txt";
  g_titleSecond = &watch;
  SetFrameService(WatchTheFirstSecond);
  EXPECT_EQ(WinMain(), 0);
  SetFrameService(nullptr);
  g_titleSecond = nullptr;
  KitRefuseThreadsForTest(nullptr);
  UnlockGameFolder();
  HeadlessSetInput(HeadlessInput{});

  ASSERT_TRUE(watch.seen) << "the title did not run for a second\n" << ReadBytes(watch.log);
  EXPECT_EQ(watch.scene, SCENE_TITLE);
  const std::string log = ReadBytes(watch.log);
  EXPECT_EQ(CountLines(log, "message box: "), 0) << log;
  EXPECT_EQ(CountLines(log, "archive: "), 0) << log;
  fs::remove_all(folder);
}
