/*
 * Writes synthetic pictures to disk for tests. WriteTestPicture fills a packed RGB buffer from a
 * per-pixel callback, then picks an encoder by suffix: ".jpg" goes to libjpeg at quality 100,
 * ".bmp" to a hand-built 24-bit bitmap, and anything else to libpng. The solid and two-tone button
 * helpers wrap it, and To565/Near565 let tests compare pixels in 16-bit 565 form within a
 * per-channel tolerance.
 */
#include "test_pictures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
  const std::string t(suffix);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

bool WritePng(FILE* f, int w, int h, const std::vector<uint8_t>& rgb) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back to this point; the structs are freed and the write is
  // reported as failed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are packed with no padding, w*3 bytes each, so row y starts at y*w*3.
  for (int y = 0; y < h; ++y) png_write_row(png, rgb.data() + static_cast<size_t>(y) * w * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool WriteJpeg(FILE* f, int w, int h, const std::vector<uint8_t>& rgb) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + static_cast<size_t>(c.next_scanline) * w * 3;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool WriteBmp(FILE* f, int w, int h, const std::vector<uint8_t>& rgb) {
  // Each BMP row is padded to a multiple of 4 bytes: w=10 gives 30 bytes, so the stride is 32.
  const int stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> b{'B', 'M'};
  // The file size is the 54-byte header (14 file bytes plus the 40-byte info header) plus the
  // padded rows.
  Put32(b, static_cast<uint32_t>(54 + stride * h));
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(w));
  Put32(b, static_cast<uint32_t>(h));
  b.push_back(1); b.push_back(0); b.push_back(24); b.push_back(0);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  // A positive height means rows are stored bottom-up, and each pixel is written as BGR.
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * w + x) * 3;
      b.push_back(p[2]); b.push_back(p[1]); b.push_back(p[0]);
    }
    for (int pad = w * 3; pad < stride; ++pad) b.push_back(0);
  }
  return std::fwrite(b.data(), 1, b.size(), f) == b.size();
}

}  // namespace

bool WriteTestPicture(const std::string& diskPath, int w, int h, const TestPixelSource& px) {
  std::error_code ec;
  // Errors are ignored here; a missing directory then shows up as fopen failing.
  std::filesystem::create_directories(std::filesystem::path(diskPath).parent_path(), ec);
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TestRgb c = px(x, y);
      uint8_t* p = rgb.data() + (static_cast<size_t>(y) * w + x) * 3;
      p[0] = c.r; p[1] = c.g; p[2] = c.b;
    }
  FILE* f = std::fopen(diskPath.c_str(), "wb");
  if (!f) return false;
  bool ok;
  if (EndsWith(diskPath, ".jpg"))
    ok = WriteJpeg(f, w, h, rgb);
  else if (EndsWith(diskPath, ".bmp"))
    ok = WriteBmp(f, w, h, rgb);
  else
    ok = WritePng(f, w, h, rgb);
  // The file is closed even when encoding failed, and both the close and the encode must succeed.
  return std::fclose(f) == 0 && ok;
}

bool WriteSolidPicture(const std::string& diskPath, int w, int h, TestRgb colour) {
  return WriteTestPicture(diskPath, w, h, [&](int, int) { return colour; });
}

bool WriteButtonPicture(const std::string& diskPath, int w, int h, TestRgb normal, TestRgb lit) {
  // The left half is normal and the right half lit: for w=5, columns 0 and 1 are normal.
  return WriteTestPicture(diskPath, w, h, [&](int x, int) { return x < w / 2 ? normal : lit; });
}

uint16_t To565(TestRgb c) {
  // Keeps the top 5, 6 and 5 bits: r=255 becomes 31, shifted to bit 11.
  return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

bool Near565(uint16_t a, uint16_t b, int tolerance) {
  // Each channel is compared in its own units, so a tolerance of 1 is one 5-bit step for red and
  // blue but one 6-bit step for green.
  const int dr = std::abs((a >> 11) - (b >> 11));
  const int dg = std::abs(((a >> 5) & 63) - ((b >> 5) & 63));
  const int db = std::abs((a & 31) - (b & 31));
  return dr <= tolerance && dg <= tolerance && db <= tolerance;
}
