// Golden pictures: the back screen, halved to 400 x 300 by averaging 2 x 2
// blocks, against a PNG kept in tests/match_end/golden. A pixel differs when
// a channel is off by more than 40 of 255; up to 1% of pixels may differ
// (font rasterisers vary). HZ_UPDATE_GOLDEN=1 in the environment rewrites the
// golden instead of comparing.
#pragma once

#include <string>

#include <gtest/gtest.h>

::testing::AssertionResult ScreenMatchesGolden(const std::string& name);
