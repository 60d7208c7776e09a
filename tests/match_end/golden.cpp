/*
 * Checks the headless screen against a PNG kept in the source tree. The screen is halved to 400 by
 * 300 by averaging 2 by 2 blocks, with each 16-bit pixel split as 5-6-5 and stretched to 0..255.
 * With HZ_UPDATE_GOLDEN set, the halved picture becomes the new golden and the check passes;
 * otherwise the golden is read and compared pixel by pixel. The full screen is dumped either way,
 * and a failure names the dump.
 */
#include "golden.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "support/headless.h"

namespace {

constexpr int kW = 400;
constexpr int kH = 300;
constexpr int kChannelTolerance = 40;
constexpr double kMismatchShare = 0.01;

std::vector<uint8_t> HalvedScreen() {
  std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const uint16_t p = headless::Pixel(2 * x + dx, 2 * y + dy);
          // Each field is scaled by 255 over its top value, so 31 gives 255 and 16 gives 16*255/31
          // = 131; the four-pixel sum is divided by 4, dropping the remainder.
          sum[0] += ((p >> 11) & 31) * 255 / 31;
          sum[1] += ((p >> 5) & 63) * 255 / 63;
          sum[2] += (p & 31) * 255 / 31;
        }
      for (int c = 0; c < 3; ++c) rgb[(size_t(y) * kW + x) * 3 + c] = uint8_t(sum[c] / 4);
    }
  return rgb;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kW;
  image.height = kH;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), kW * 3, nullptr) != 0;
}

bool ReadPng(const std::string& path, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  // Setting the format before finishing makes libpng convert the stored layout to 8-bit RGB; a
  // golden of another size is freed and rejected rather than read into the fixed-size buffer.
  if (image.width != kW || image.height != kH) {
    png_image_free(&image);
    return false;
  }
  rgb.assign(size_t(kW) * kH * 3, 0);
  return png_image_finish_read(&image, nullptr, rgb.data(), kW * 3, nullptr) != 0;
}

}  // namespace

::testing::AssertionResult ScreenMatchesGolden(const std::string& name) {
  const std::string path = std::string(HZ_SOURCE_DIR) + "/tests/match_end/golden/" + name + ".png";
  const std::vector<uint8_t> actual = HalvedScreen();
  const std::string dumped = headless::DumpScreen("match_end_" + name + ".png");
  if (std::getenv("HZ_UPDATE_GOLDEN") != nullptr) {
    if (!WritePng(path, actual)) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  std::vector<uint8_t> expected;
  if (!ReadPng(path, expected))
    return ::testing::AssertionFailure() << "no golden " << path << " (HZ_UPDATE_GOLDEN=1 writes it)";
  int differing = 0;
  for (size_t i = 0; i < size_t(kW) * kH; ++i)
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(actual[i * 3 + c]) - int(expected[i * 3 + c])) > kChannelTolerance) {
        ++differing;
        // The break counts a pixel once, however many of its channels are off.
        break;
      }
  // 0.01 of 120000 pixels is 1200, so 1200 differing pixels pass and 1201 fail.
  if (differing > kMismatchShare * kW * kH)
    return ::testing::AssertionFailure() << differing << " of " << kW * kH << " pixels differ from " << path
                                         << "; screen: " << dumped;
  return ::testing::AssertionSuccess();
}
