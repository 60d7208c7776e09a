/*
 * Checks the back screen against a stored picture. ShrunkScreen box-averages the 5-6-5 screen into
 * 8-bit RGB. ScreenMatches first dumps the full screen, then either stores the shrunk picture or
 * reads the stored one and counts pixels that are off along with the mean difference. A failing
 * shrunk picture is written beside the dump.
 */
#include "support/golden_picture.h"

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/kit.h"
#include "support/headless.h"

namespace golden {
namespace {

// 8-bit RGB, each pixel the mean of a scale x scale block of 5-6-5 pixels.
std::vector<uint8_t> ShrunkScreen(int scale, int w, int h) {
  const uint16_t* px = GetBackScreenPixels();
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
  for (int gy = 0; gy < h; ++gy)
    for (int gx = 0; gx < w; ++gx) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) {
          // Rows are KIT_SCREEN_WIDTH pixels apart. Because w and h come from integer division,
          // leftover edge pixels are never read: for example, a width of 641 at scale 2 gives 320
          // blocks.
          const uint16_t v = px[(gy * scale + dy) * KIT_SCREEN_WIDTH + gx * scale + dx];
          // Each field is widened to 0..255, so 31 gives 255 and 16 gives 16*255/31 = 131.
          sum[0] += ((v >> 11) & 31) * 255 / 31;
          sum[1] += ((v >> 5) & 63) * 255 / 63;
          sum[2] += (v & 31) * 255 / 31;
        }
      for (int c = 0; c < 3; ++c)
        out[(static_cast<size_t>(gy) * w + gx) * 3 + c] = static_cast<uint8_t>(sum[c] / (scale * scale));
    }
  return out;
}

bool ReadPng(const std::string& path, int w, int h, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format is set after the header is read, so the decoder converts whatever the file holds to
  // 8-bit RGB.
  image.format = PNG_FORMAT_RGB;
  // A stored picture of another size is refused, and since finish_read will not run, the image is
  // freed here.
  if (image.width != static_cast<png_uint_32>(w) || image.height != static_cast<png_uint_32>(h)) {
    png_image_free(&image);
    return false;
  }
  // For RGB this is w*h*3 bytes, the same layout as the shot, so indices line up during the
  // comparison.
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

}  // namespace

::testing::AssertionResult ScreenMatches(const std::string& goldenPath, int scale, const Tolerance& tolerance,
                                         const std::string& artefact) {
  if (GetBackScreenPixels() == nullptr) return ::testing::AssertionFailure() << "no back screen";
  const int w = KIT_SCREEN_WIDTH / scale;
  const int h = KIT_SCREEN_HEIGHT / scale;
  const std::vector<uint8_t> shot = ShrunkScreen(scale, w, h);
  // The dump is made before the comparison, so it exists whether the check passes or fails.
  headless::DumpScreen(artefact);
  const char* update = std::getenv("HZ_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    if (!WritePng(goldenPath, w, h, shot)) return ::testing::AssertionFailure() << "cannot write " << goldenPath;
    return ::testing::AssertionSuccess();
  }
  std::vector<uint8_t> want;
  if (!ReadPng(goldenPath, w, h, want))
    return ::testing::AssertionFailure() << "no " << w << " x " << h << " golden picture " << goldenPath
                                         << " (HZ_UPDATE_GOLDEN=1 writes it)";
  long off = 0, total = 0;
  for (size_t i = 0; i < shot.size(); i += 3) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(int(shot[i + c]) - int(want[i + c]));
      total += d;
      if (d > worst) worst = d;
    }
    // A pixel counts as off only if its worst channel exceeds the tolerance.
    if (worst > tolerance.channel) ++off;
  }
  const long pixels = static_cast<long>(w) * h;
  // The mean is taken over channels, not pixels, since shot holds three bytes per pixel.
  const double mean = static_cast<double>(total) / static_cast<double>(shot.size());
  // Cross-multiplying avoids a division. With 76800 pixels and offPerMille 5, up to 384 off pixels
  // pass. The default meanLimit of 255 can never fail.
  if (off * 1000 <= pixels * tolerance.offPerMille && mean <= tolerance.meanLimit)
    return ::testing::AssertionSuccess();
  const std::string got = std::string(HZ_TEST_OUTPUT_DIR) + "/" + artefact + "_got.png";
  WritePng(got, w, h, shot);
  return ::testing::AssertionFailure() << off << " of " << pixels << " pixels off, mean difference " << mean
                                       << ", against " << goldenPath << " (what was drawn: " << got << ")";
}

}  // namespace golden
