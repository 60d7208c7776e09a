// Shared set-up of the frame's scene tests: a fresh game folder with the
// few pictures a test needs, the frame's globals back at their start values,
// and the game's own start-up run headless in that folder.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "title_pictures.h"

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
