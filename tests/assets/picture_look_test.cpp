// Looks the game relies on: pictures without alpha hold no pure black (the
// kit would read it as transparent), and effect frames differ frame to frame.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "support/game_folder_copy.h"

namespace {

class PictureLook : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHeadlessMode(1);
    ASSERT_EQ(SetGameFolder(GameFolderCopy(HZ_GAME_DIR)), 0);
    ASSERT_NE(InitializeKit(), -1);
  }
  void TearDown() override { ShutdownKit(); }

  std::vector<uint16_t> Screen() {
    const uint16_t* px = GetBackScreenPixels();
    return std::vector<uint16_t>(px, px + KIT_SCREEN_WIDTH * KIT_SCREEN_HEIGHT);
  }
  // The picture drawn with transparency over a backdrop, and drawn opaque.
  void DrawBoth(int picture, std::vector<uint16_t>& keyed, std::vector<uint16_t>& opaque) {
    int backdrop = LoadImageFile("Simg\\MENUSBACK.png");
    ASSERT_GT(backdrop, 0);
    DrawImage(0, 0, backdrop, 0);
    DrawImage(0, 0, picture, 1);
    keyed = Screen();
    DrawImage(0, 0, picture, 0);
    opaque = Screen();
  }
};

TEST_F(PictureLook, PicturesWithoutAlphaHaveNoTransparentHoles) {
  // Drawn with transparency by the game although they carry no alpha.
  const char* const pictures[] = {"Simg\\YUZUSTITLEBACK.jpg", "Simg\\BPAGE.bmp", "Simg\\FOG.jpg",
                                  "Simg\\MAT.png",            "Simg\\YOULOST.jpg", "BGimg\\bg30.jpg",
                                  "BGimg\\hs110.jpg",         "EFFECT\\ef09_01.png", "SETU\\setu15.png"};
  for (const char* path : pictures) {
    int h = LoadImageFile(path);
    ASSERT_GT(h, 0) << path;
    std::vector<uint16_t> keyed, opaque;
    DrawBoth(h, keyed, opaque);
    EXPECT_EQ(keyed, opaque) << path << " has pure black pixels";
  }
}

TEST_F(PictureLook, EffectFramesDifferFrameToFrame) {
  // One effect of each look: opaque stage event, cut-in over the table, dice, words.
  for (const char* base : {"EFFECT\\ef09_", "EFFECT\\ef27_", "EFFECT\\ef19_", "EFFECT\\ef28_"}) {
    std::vector<uint16_t> previous;
    for (int k = 1; k <= 3; ++k) {
      std::string path = std::string(base) + "0" + std::to_string(k) + ".png";
      int h = LoadImageFile(path.c_str());
      ASSERT_GT(h, 0) << path;
      ClearDrawTarget(nullptr);
      DrawImage(0, 0, h, 1);
      std::vector<uint16_t> now = Screen();
      if (!previous.empty()) {
        EXPECT_NE(now, previous) << path << " looks like the frame before it";
      }
      previous = now;
    }
  }
}

TEST_F(PictureLook, BannerWordsStayInsideTheScreen) {
  // Full-width caption rows; the longest caption must be made smaller, not cut
  // off at the screen's edge. The end columns of each row's band hold only the
  // band itself.
  struct Banner { const char* path; int rows; };
  const Banner banners[] = {{"Simg\\ITEMUSEMES.png", 2}, {"Simg\\YOURCCK.png", 2}};
  for (const Banner& b : banners) {
    int h = LoadImageFile(b.path);
    ASSERT_GT(h, 0) << b.path;
    ClearDrawTarget(nullptr);
    DrawImage(0, 0, h, 0);
    const std::vector<uint16_t> px = Screen();
    for (int row = 0; row < b.rows; ++row)
      for (int x : {0, 1, 2, KIT_SCREEN_WIDTH - 3, KIT_SCREEN_WIDTH - 2, KIT_SCREEN_WIDTH - 1})
        for (int y = row * 100 + 10; y < row * 100 + 90; ++y)
          ASSERT_EQ(px[y * KIT_SCREEN_WIDTH + x], px[(row * 100 + 50) * KIT_SCREEN_WIDTH])
              << b.path << " row " << row << " has ink at (" << x << ", " << y << ")";
  }
}

}  // namespace
