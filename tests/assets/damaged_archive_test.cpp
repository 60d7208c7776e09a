// A packed game folder whose Simg.DXA is missing or damaged and that has no
// loose Simg folder: the game names the archive in its log, says so in a
// message box, and ends cleanly instead of opening a black window.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "archive/file_layer.h"
#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/startup.h"
#include "platform/kit.h"

namespace {

namespace fs = std::filesystem;

enum class SimgArchive { kMissing, kTooShort, kBadHeader, kCutInHalf, kFolder, kDanglingLink, kNoPermission };

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

    FrameInput = FrameInputState{};
    FontSet = FontSetHandles{};
    SceneId = SCENE_TITLE;
    ClearAssetCatalogues();
    ResetImageHandles();
    SetHeadlessMode(1);
    ASSERT_EQ(SetGameFolder(folder.c_str()), 0);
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
