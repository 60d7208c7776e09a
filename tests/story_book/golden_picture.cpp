/*
 * Halves the 16-bit back screen into a 400 x 300 8-bit RGB picture and compares it with a stored
 * PNG. When HZ_UPDATE_GOLDEN is "1", it rewrites that PNG instead. A picture of any other size is
 * not read. The result is an empty string on a match or a successful write, otherwise the reason.
 */
#include "golden_picture.h"

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/kit.h"

namespace {

constexpr int kW = 400;
constexpr int kH = 300;
constexpr int kChannelTolerance = 24;

// Each pixel the mean of a 2 x 2 block, 8-bit RGB.
std::vector<uint8_t> HalfSizeScreen() {
  const uint16_t* px = GetBackScreenPixels();
  std::vector<uint8_t> out(kW * kH * 3);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          // The source rows are 800 pixels wide, twice kW, packed as 5-6-5 bits of red, green and
          // blue.
          const uint16_t v = px[(2 * y + dy) * 800 + 2 * x + dx];
          // Each field is stretched to 0..255, so red 31 gives 255 and red 16 gives 131.
          sum[0] += ((v >> 11) & 31) * 255 / 31;
          sum[1] += ((v >> 5) & 63) * 255 / 63;
          sum[2] += (v & 31) * 255 / 31;
        }
      }
      for (int c = 0; c < 3; ++c) out[(y * kW + x) * 3 + c] = static_cast<uint8_t>(sum[c] / 4);
    }
  }
  return out;
}

bool ReadPng(const std::string& path, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format is set after the header is read, so that finish_read converts the file to 8-bit
  // RGB.
  image.format = PNG_FORMAT_RGB;
  if (image.width != kW || image.height != kH) {
    // On this path finish_read never runs, so the image is freed here.
    png_image_free(&image);
    return false;
  }
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kW;
  image.height = kH;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

}  // namespace

std::string CompareWithGolden(const std::string& goldenPath) {
  const std::vector<uint8_t> shot = HalfSizeScreen();
  const char* update = std::getenv("HZ_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(goldenPath).parent_path());
    return WritePng(goldenPath, shot) ? "" : "cannot write " + goldenPath;
  }
  std::vector<uint8_t> want;
  if (!ReadPng(goldenPath, want)) return "cannot read " + goldenPath + " (HZ_UPDATE_GOLDEN=1 writes it)";
  int differing = 0;
  for (int i = 0; i < kW * kH; ++i) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(shot[i * 3 + c]) - int(want[i * 3 + c])) > kChannelTolerance) {
        ++differing;
        // Stopping at the first channel that is off counts each pixel at most once.
        break;
      }
    }
  }
  // At most 0.5 % of the pixels may differ: font hinting, not layout.
  if (differing > kW * kH / 200) return std::to_string(differing) + " pixels differ from " + goldenPath;
  return "";
}
