// Contact sheets of the tile sheets and the title buttons, drawn through the
// kit the way the game draws them, for a person to look at:
// test-artifacts/asset_contact_<n>.png.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "support/game_folder_copy.h"

namespace {

TEST(AssetContactSheet, TileSheetsAndTitleButtons) {
  const char* const pictures[] = {
      "DN1PSET.png",   "DNHN1PSET.png", "ALLIMG.png",    "MHAICKS.png",    "MHAICKS4G.png",  "MHAICKS4GS.png",
      "KGhajime.png",  "KGtuduki.png",  "KGfreevs.png",  "KGsetume.png",   "KGBANGAI.png",   "KGomake.png",
      "KGsyuryo.png",  "DN2PTHSET.png", "AN1PSET.png",   "ANHN1PSET.png",  "ANNN1PSET.png",  "ANTN1PSET.png",
      "AN3PSET.png",   "ANHN3PSET.png", "ANNN3PSET.png", "ANTN3PSET.png",  "AN2PSET.png",    "ANHN2PSET.png",
      "ANNN2PSET.png", "ANTN2PSET.png", "AN4PSET.png",   "ANHN4PSET.png",  "ANNN4PSET.png",  "ANTN4PSET.png"};
  SetHeadlessMode(1);
  ASSERT_EQ(SetGameFolder(GameFolderCopy(HZ_GAME_DIR)), 0);
  ASSERT_NE(InitializeKit(), -1);
  std::filesystem::create_directories(HZ_TEST_OUTPUT_DIR);
  int background = LoadImageFile("Simg\\NBACK.png");
  ASSERT_GT(background, 0);

  // Shelf packing: left to right, a new row when full, a new sheet when the page is.
  int page = 0, x = 0, y = 0, rowH = 0, drawn = 0;
  auto startPage = [&] {
    ClearDrawTarget(nullptr);
    DrawImage(0, 0, background, 0);
    x = y = rowH = 0;
  };
  auto savePage = [&] {
    std::string path = std::string(HZ_TEST_OUTPUT_DIR) + "/asset_contact_" + std::to_string(++page) + ".png";
    ASSERT_EQ(SaveBackScreenPng(path.c_str()), 0);
  };
  startPage();
  for (const char* file : pictures) {
    int h = LoadImageFile((std::string("Simg\\") + file).c_str());
    ASSERT_GT(h, 0) << file;
    int w = 0, ht = 0;
    GetImageSize(h, &w, &ht);
    if (x + w > KIT_SCREEN_WIDTH) {
      x = 0;
      y += rowH + 4;
      rowH = 0;
    }
    if (y + ht > KIT_SCREEN_HEIGHT) {
      savePage();
      startPage();
    }
    EXPECT_EQ(DrawImage(x, y, h, 1), 0) << file;
    ++drawn;
    x += w + 4;
    rowH = std::max(rowH, ht);
  }
  savePage();
  EXPECT_EQ(drawn, int(std::size(pictures)));
  ShutdownKit();
}

}  // namespace
