// Golden pictures of the hand-end screens, kept in tests/match_end/golden at
// half size. Looser than the table's: a pixel is off when a channel differs
// by more than 40 of 255, and up to 1 % may be.
#pragma once

#include <string>

#include "support/golden_picture.h"

inline ::testing::AssertionResult ScreenMatchesGolden(const std::string& name) {
  return golden::ScreenMatches(std::string(HZ_SOURCE_DIR) + "/tests/match_end/golden/" + name + ".png", 2, {40, 10},
                               "match_end_" + name);
}
