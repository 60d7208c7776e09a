#include "extras_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <png.h>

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
#include "story/shop.h"
#include "support/headless.h"
#include "frame/test_pictures.h"

namespace fs = std::filesystem;

namespace {

void Link(const fs::path& target, const fs::path& link) {
  std::error_code ec;
  fs::create_symlink(target, link, ec);
  ASSERT_FALSE(ec) << link << ": " << ec.message();
}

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
  std::string tmpl = (fs::temp_directory_path() / "hzextras-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  folder_ = tmpl;
  const fs::path game = HZ_GAME_DIR;
  for (const fs::directory_entry& e : fs::directory_iterator(game)) {
    const std::string name = e.path().filename().string();
    if (name == "DAT" || name == "EXCHAR" || name == "harukaze") continue;
    Link(e.path(), fs::path(folder_) / name);
  }
  fs::create_directories(fs::path(folder_) / "DAT");
  fs::create_directories(fs::path(folder_) / "EXCHAR");
  auto pack = [&](bool on, const char* dir) {
    if (on) Link(game / "EXCHAR" / dir, fs::path(folder_) / "EXCHAR" / dir);
  };
  pack(layout.packs12, "SUZUNA");
  pack(layout.packs12, "MIO");
  pack(layout.pack3, "MIZUHO");
  pack(layout.pack4, "YAYOI");
  if (!layout.cgFlags.empty()) {
    std::ofstream out(fs::path(folder_) / "DAT" / "CGFLG.txt", std::ios::binary);
    std::string text;
    for (char c : layout.cgFlags + "\ned\nex\n") text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    out << text;
  }

  ASSERT_EQ(SetGameFolder(folder_.c_str()), 0);
  SetHeadlessMode(1);
  ResetExtrasGlobals();
  ASSERT_EQ(StartUpGame(), 0);
  running_ = true;
  headless::ClearInput();
  FrameInput.completedClicks = 1;
}

void ExtrasSceneTest::StopGame() {
  if (running_) ShutdownKit();
  running_ = false;
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);  // removes the links, not what they point at
    folder_.clear();
  }
}

bool ExtrasSceneTest::Step(const FrameFn& frame) {
  PumpMessages();
  return frame();
}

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

bool ExtrasSceneTest::TitleFrame() { return RunTitleLoopFrame(); }
bool ExtrasSceneTest::SetupFrame() { return FreeMatchSetupFrame(); }
bool ExtrasSceneTest::GalleryStep() { return GalleryFrame(); }

// ---------------------------------------------------------------------------
// Golden pictures
// ---------------------------------------------------------------------------

namespace {

constexpr int kScale = 4;
constexpr int kGoldenW = KIT_SCREEN_WIDTH / kScale;
constexpr int kGoldenH = KIT_SCREEN_HEIGHT / kScale;

// The back screen shrunk by averaging 4 x 4 blocks, as 8-bit RGB.
std::vector<uint8_t> ShrunkScreen() {
  const uint16_t* px = GetBackScreenPixels();
  std::vector<uint8_t> out(static_cast<size_t>(kGoldenW) * kGoldenH * 3);
  for (int gy = 0; gy < kGoldenH; ++gy)
    for (int gx = 0; gx < kGoldenW; ++gx) {
      int sum[3] = {};
      for (int y = 0; y < kScale; ++y)
        for (int x = 0; x < kScale; ++x) {
          const uint16_t v = px[(gy * kScale + y) * KIT_SCREEN_WIDTH + gx * kScale + x];
          sum[0] += ((v >> 11) & 31) * 255 / 31;
          sum[1] += ((v >> 5) & 63) * 255 / 63;
          sum[2] += (v & 31) * 255 / 31;
        }
      for (int c = 0; c < 3; ++c)
        out[(static_cast<size_t>(gy) * kGoldenW + gx) * 3 + c] =
            static_cast<uint8_t>(sum[c] / (kScale * kScale));
    }
  return out;
}

bool ReadRgbPng(const std::string& path, std::vector<uint8_t>& rgb, int& w, int& h) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

void ExpectScreenMatchesGolden(const std::string& name) {
  ASSERT_NE(GetBackScreenPixels(), nullptr);
  const std::vector<uint8_t> shot = ShrunkScreen();
  const std::string golden = std::string(HZ_EXTRAS_GOLDEN_DIR) + "/" + name + ".png";
  auto writeTo = [&](const std::string& path) {
    return WriteTestPicture(path, kGoldenW, kGoldenH, [&](int x, int y) {
      const size_t i = (static_cast<size_t>(y) * kGoldenW + x) * 3;
      return TestRgb{shot[i], shot[i + 1], shot[i + 2]};
    });
  };
  headless::DumpScreen(name);  // the full-size screen, for a look by eye
  const char* update = std::getenv("HZ_UPDATE_GOLDEN");
  if (update && std::strcmp(update, "1") == 0) {
    ASSERT_TRUE(writeTo(golden)) << golden;
    return;
  }
  std::vector<uint8_t> want;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadRgbPng(golden, want, w, h)) << "no golden picture " << golden
                                              << " (HZ_UPDATE_GOLDEN=1 writes it)";
  ASSERT_EQ(w, kGoldenW);
  ASSERT_EQ(h, kGoldenH);
  // Text in the stand-in pictures may be drawn a little differently from
  // machine to machine: a few pixels off, and a small mean difference, pass.
  long off = 0, total = 0;
  for (size_t i = 0; i < shot.size(); i += 3) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(int(shot[i + c]) - int(want[i + c]));
      total += d;
      worst = std::max(worst, d);
    }
    if (worst > 40) ++off;
  }
  const long pixels = static_cast<long>(shot.size() / 3);
  const double mean = static_cast<double>(total) / static_cast<double>(shot.size());
  const bool ok = off * 100 <= pixels * 2 && mean <= 6.0;
  if (!ok) writeTo(std::string(HZ_TEST_OUTPUT_DIR) + "/" + name + "_got.png");
  EXPECT_TRUE(ok) << name << ": " << off << " of " << pixels << " pixels off, mean difference "
                  << mean << " (what was drawn: test-artifacts/" << name << "_got.png)";
}
