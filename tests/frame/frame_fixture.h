// Shared set-up of the frame's scene tests: a fresh game folder with the
// few pictures a test needs, the frame's globals back at their start values,
// and the game's own start-up run headless in that folder.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "test_pictures.h"

// Colours of the generated title pictures (5-6-5 exact except the JPEG).
constexpr TestRgb kTitleBackColour{40, 80, 160};
constexpr TestRgb kLogoColour{200, 160, 40};
constexpr TestRgb kCursorColour{248, 248, 0};
TestRgb ButtonNormalColour(int imageId);
TestRgb ButtonLitColour(int imageId);

// The title page's buttons in id order 3..10 (id 5 has none: picture 0).
struct TitleButton {
  int id;
  int image;
  int y;
};
extern const TitleButton kTitleButtons[7];

void ResetFrameGlobals();

class FrameSceneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a picture under the game folder ('\' or '/' separated game path).
  void WritePicture(const std::string& gamePath, int w, int h, TestRgb colour);
  void WriteGameText(const std::string& gamePath, const std::string& bytes);
  std::string DiskPath(const std::string& gamePath) const;
  void WriteTitlePictures();

  // Headless start-up of the game in this folder; 0 or -1.
  int StartGame();
  // Applies the scripted input now, so the next poll sees it.
  void ApplyInput();

  std::string folder_;
  bool kitRunning_ = false;
};
