// Small pictures for the frame's tests, written straight to disk in the
// format the extension names (.png, .jpg, .bmp).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct TestRgb {
  uint8_t r, g, b;
};

using TestPixelSource = std::function<TestRgb(int x, int y)>;

bool WriteTestPicture(const std::string& diskPath, int w, int h, const TestPixelSource& px);
bool WriteSolidPicture(const std::string& diskPath, int w, int h, TestRgb colour);
// A button picture: the normal look on the left half, the lit look on the right.
bool WriteButtonPicture(const std::string& diskPath, int w, int h, TestRgb normal, TestRgb lit);

// The kit's 5-6-5 value of a colour.
uint16_t To565(TestRgb c);
// True when two 5-6-5 values differ by at most `tolerance` steps per channel
// (lossy JPEG pictures land near, not on, their colour).
bool Near565(uint16_t a, uint16_t b, int tolerance = 1);
