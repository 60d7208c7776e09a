// The stand-in title pictures the frame's tests and window probe lay out.
#pragma once

#include <string>

#include "test_pictures.h"

// Colours of the generated title pictures (5-6-5 exact except the JPEG).
constexpr TestRgb kTitleBackColour{40, 80, 160};
constexpr TestRgb kLogoColour{200, 160, 40};
constexpr TestRgb kCursorColour{248, 248, 0};
TestRgb ButtonNormalColour(int imageId);
TestRgb ButtonLitColour(int imageId);

// The title page's buttons in id order (id 5 has none).
struct TitleButton {
  int id;
  int image;
  int y;
};
extern const TitleButton kTitleButtons[7];

// Writes Simg\ background, logo, cursor and the seven buttons under `dir`.
bool WriteTitlePicturesInto(const std::string& dir);
