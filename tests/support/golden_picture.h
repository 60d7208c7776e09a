// golden_picture.h - the back screen, shrunk by averaging scale x scale blocks,
// against a stored RGB PNG. Stored pictures are small so the repository stays
// light, and compared under a tolerance because font rasterisers differ from
// machine to machine. HZ_UPDATE_GOLDEN=1 in the environment writes the stored
// picture instead of comparing.
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace golden {

struct Tolerance {
  int channel;              // a pixel is off when a channel differs by more than this (of 255)
  int offPerMille;          // how many pixels in a thousand may be off
  double meanLimit = 255.0; // mean channel difference allowed over the whole picture
};

// The full-size screen is dumped as test-artifacts/<artefact>.png; on a
// mismatch the shrunk screen goes beside it as <artefact>_got.png.
::testing::AssertionResult ScreenMatches(const std::string& goldenPath, int scale, const Tolerance& tolerance,
                                         const std::string& artefact);

}  // namespace golden
