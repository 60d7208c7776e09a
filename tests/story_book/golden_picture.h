// The rules book's golden picture: stored at half size; a pixel is off when a
// channel differs by more than 24 levels, and at most 0.5 % may be.
#pragma once

#include <filesystem>
#include <string>

#include "support/golden_picture.h"

// Empty when the screen matches (or the golden was rewritten); else why not.
inline std::string CompareWithGolden(const std::string& goldenPath) {
  const ::testing::AssertionResult r = golden::ScreenMatches(
      goldenPath, 2, {24, 5}, "story_book_" + std::filesystem::path(goldenPath).stem().string());
  return r ? std::string() : std::string(r.message());
}
