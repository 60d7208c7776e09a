// Pictures in memory, simple drawing, and the picture file writers.
//
// Sections:
//   1. Pictures and drawing
//   2. Turning pictures
//   3. File names (Shift-JIS game paths to UTF-8 disk paths)
//   4. Writers: PNG, JPEG, BMP, masks
#include "tools/asset_gen/asset_gen.h"

#include <iconv.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

// ---------------------------------------------------------------------------
// 1. Pictures and drawing
// ---------------------------------------------------------------------------
Picture MakePicture(int w, int h, bool hasAlpha, Rgba fill) {
  // An opaque picture forces the fill's alpha to 255, so the default fill of transparent black
  // becomes solid black here; WritePicture later lifts that black to (8,8,8).
  Picture p;
  p.w = w;
  p.h = h;
  p.hasAlpha = hasAlpha;
  if (!hasAlpha) fill.a = 255;
  p.px.assign(size_t(w) * size_t(h), fill);
  return p;
}

// Shrinks the box in place to its overlap with the picture and returns false when nothing is left,
// so a box with zero or negative width or height, or one wholly off the picture, draws nothing.
// For example {-5, 0, 10, 4} on a 100x100 picture becomes {0, 0, 5, 4}.
static bool Clip(const Picture& p, Box& b) {
  int x1 = std::max(b.x, 0), y1 = std::max(b.y, 0);
  int x2 = std::min(b.x + b.w, p.w), y2 = std::min(b.y + b.h, p.h);
  if (x2 <= x1 || y2 <= y1) return false;
  b = Box{x1, y1, x2 - x1, y2 - y1};
  return true;
}

void FillBox(Picture& p, Box b, Rgba c) {
  if (!Clip(p, b)) return;
  // Keeps every pixel of a picture without alpha at alpha 255, which the writers and BlendPixel
  // rely on.
  if (!p.hasAlpha) c.a = 255;
  for (int y = b.y; y < b.y + b.h; ++y)
    std::fill_n(&p.px[size_t(y) * p.w + b.x], b.w, c);
}

void BlendPixel(Picture& p, int x, int y, Rgba c, int coverage) {
  if (x < 0 || y < 0 || x >= p.w || y >= p.h) return;
  // Coverage scales the source alpha. A source that ends up fully opaque replaces the pixel
  // outright, and one at zero leaves it untouched.
  int sa = c.a * coverage / 255;
  if (sa <= 0) return;
  Rgba& d = p.px[size_t(y) * p.w + x];
  if (sa >= 255) {
    d = Rgba{c.r, c.g, c.b, 255};
    return;
  }
  // Source-over with straight alpha.
  int da = d.a;
  // Worked case: sa 128 over an opaque pixel (da 255) gives oa = 128 + 255*127/255 = 255, and each
  // channel is (s*128 + d*127)/255. On a picture without alpha every pixel stays at 255, so oa is
  // always 255 there.
  int oa = sa + da * (255 - sa) / 255;
  if (oa == 0) return;
  auto mix = [&](int s, int dc) { return (s * sa + dc * da * (255 - sa) / 255) / oa; };
  d.r = uint8_t(mix(c.r, d.r));
  d.g = uint8_t(mix(c.g, d.g));
  d.b = uint8_t(mix(c.b, d.b));
  // A picture without alpha stores 255 whatever oa is, so it never gains partly transparent
  // pixels.
  d.a = uint8_t(p.hasAlpha ? oa : 255);
}

void BlendBox(Picture& p, Box b, Rgba c) {
  if (!Clip(p, b)) return;
  for (int y = b.y; y < b.y + b.h; ++y)
    for (int x = b.x; x < b.x + b.w; ++x) BlendPixel(p, x, y, c);
}

void VerticalGradient(Picture& p, Box b, Rgba top, Rgba bottom) {
  // The unclipped box is kept so the colour step depends on the whole box, not on the visible
  // part. A gradient cut off by the edge therefore shows the same colours at the same rows. With a
  // height of 3, t runs 0, 127, 255.
  Box full = b;
  if (!Clip(p, b)) return;
  for (int y = b.y; y < b.y + b.h; ++y) {
    int t = full.h > 1 ? (y - full.y) * 255 / (full.h - 1) : 0;
    auto lerp = [&](int a, int z) { return uint8_t(a + (z - a) * t / 255); };
    Rgba c{lerp(top.r, bottom.r), lerp(top.g, bottom.g), lerp(top.b, bottom.b),
           lerp(top.a, bottom.a)};
    if (!p.hasAlpha) c.a = 255;
    std::fill_n(&p.px[size_t(y) * p.w + b.x], b.w, c);
  }
}

void Outline(Picture& p, Box b, int t, Rgba c) {
  // Top and bottom strips take the full width, and the side strips fit between them, so the
  // corners are not blended twice. If b.h < 2t the side strips get a negative height, and Clip
  // skips them.
  BlendBox(p, Box{b.x, b.y, b.w, t}, c);
  BlendBox(p, Box{b.x, b.y + b.h - t, b.w, t}, c);
  BlendBox(p, Box{b.x, b.y + t, t, b.h - 2 * t}, c);
  BlendBox(p, Box{b.x + b.w - t, b.y + t, t, b.h - 2 * t}, c);
}

void FillCircle(Picture& p, int cx, int cy, int r, Rgba c) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x) {
      // The half-pixel offsets cancel, so d is the plain distance between pixel and centre.
      // Coverage r + 0.5 - d is 1 for pixels well inside, about 127/255 at exactly distance r, and
      // 0 from r + 0.5 outward.
      double d = std::hypot(x + 0.5 - (cx + 0.5), y + 0.5 - (cy + 0.5));
      double cov = std::clamp(r + 0.5 - d, 0.0, 1.0);
      if (cov > 0) BlendPixel(p, x, y, c, int(cov * 255));
    }
}

void Panel(Picture& p, Box b, Rgba fill, Rgba border, int radius) {
  // The radius is limited to half the shorter side, so the corner arcs never overlap.
  radius = std::max(0, std::min(radius, std::min(b.w, b.h) / 2));
  // Border thickness grows with the shorter side. For a 120x110 panel it is 110/40 + 1 = 3 pixels.
  int bt = std::max(1, std::min(b.w, b.h) / 40 + 1);
  for (int y = 0; y < b.h; ++y)
    for (int x = 0; x < b.w; ++x) {
      // Distance from the rounded outline, inward.
      int cx = std::clamp(x, radius, b.w - 1 - radius);
      int cy = std::clamp(y, radius, b.h - 1 - radius);
      double inCorner = std::hypot(x - cx, y - cy);
      // Pixels beyond a corner arc are skipped and keep whatever the picture already held there;
      // on a freshly made transparent picture that is transparency.
      if (inCorner > radius + 0.5) continue;
      double d = std::min({double(x), double(y), double(b.w - 1 - x), double(b.h - 1 - y)});
      // Inside a corner the border follows the arc: the distance is the one to the circle, not to
      // the straight edges.
      if (inCorner > 0) d = std::min(d, radius - inCorner);
      BlendPixel(p, b.x + x, b.y + y, d < bt ? border : fill);
    }
}

void CopyInto(Picture& dst, int dx, int dy, const Picture& src) {
  for (int y = 0; y < src.h; ++y) {
    int ty = dy + y;
    if (ty < 0 || ty >= dst.h) continue;
    for (int x = 0; x < src.w; ++x) {
      int tx = dx + x;
      if (tx < 0 || tx >= dst.w) continue;
      Rgba c = src.px[size_t(y) * src.w + x];
      // A see-through source pixel is blended onto an opaque target so the target keeps alpha 255.
      // On a target with alpha, every source pixel, alpha included, is copied as it is.
      if (!dst.hasAlpha && c.a < 255) {
        BlendPixel(dst, tx, ty, c);
      } else {
        dst.px[size_t(ty) * dst.w + tx] = c;
      }
    }
  }
}

Rgba SeedColour(uint32_t seed, int lightness) {
  // A hue wheel stepped by the golden ratio keeps neighbouring seeds apart.
  double hue = std::fmod(seed * 0.6180339887, 1.0) * 6.0;
  // This is an HSV-to-RGB conversion with fixed saturation 0.35 and value lightness/255. For seed
  // 1 at lightness 255, hue = 3.708, so i = 3, and the result is (165, 191, 255).
  int i = int(hue);
  double f = hue - i;
  double sat = 0.35;
  double v = lightness / 255.0;
  double pv = v * (1 - sat), qv = v * (1 - sat * f), tv = v * (1 - sat * (1 - f));
  double r = v, g = tv, b = pv;
  switch (i % 6) {
    case 0: r = v; g = tv; b = pv; break;
    case 1: r = qv; g = v; b = pv; break;
    case 2: r = pv; g = v; b = tv; break;
    case 3: r = pv; g = qv; b = v; break;
    case 4: r = tv; g = pv; b = v; break;
    case 5: r = v; g = pv; b = qv; break;
  }
  return MakeRgba(int(r * 255), int(g * 255), int(b * 255));
}

// ---------------------------------------------------------------------------
// 2. Turning pictures
// ---------------------------------------------------------------------------
Picture Rotate90(const Picture& src, bool clockwise) {
  Picture out = MakePicture(src.h, src.w, src.hasAlpha);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      // Clockwise turns source (x, y) into (h-1-y, x), so the source's top-left pixel lands at the
      // output's top-right. Counter-clockwise turns it into (y, w-1-x).
      int nx = clockwise ? src.h - 1 - y : y;
      int ny = clockwise ? x : src.w - 1 - x;
      out.px[size_t(ny) * out.w + nx] = src.px[size_t(y) * src.w + x];
    }
  return out;
}

Picture Rotate180(const Picture& src) {
  Picture out = src;
  // Reversing the row-major buffer maps index i to N-1-i, which is exactly (x, y) to (w-1-x,
  // h-1-y), a half turn.
  std::reverse(out.px.begin(), out.px.end());
  return out;
}

// ---------------------------------------------------------------------------
// 3. File names
// ---------------------------------------------------------------------------
static std::string Convert(std::string_view in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) throw std::runtime_error("iconv_open failed");
  // Four output bytes per input byte is more than UTF-8 or CP932 needs for any character the other
  // encoding holds.
  std::string out(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // Any byte sequence iconv cannot convert, including a lead byte cut off at the end, fails the
  // whole conversion rather than being dropped.
  if (r == size_t(-1)) throw std::runtime_error("text not convertible: " + std::string(in));
  out.resize(out.size() - dstLeft);
  return out;
}

std::string SjisToUtf8(std::string_view sjis) { return Convert(sjis, "UTF-8", "CP932"); }
std::string Utf8ToSjis(std::string_view utf8) { return Convert(utf8, "CP932", "UTF-8"); }

std::string DiskPath(const std::string& root, std::string_view sjisGamePath) {
  // Split at '\' only between whole characters: a trail byte may be 0x5C.
  std::string sjis(sjisGamePath);
  std::string part, out = root;
  auto flush = [&] {
    out += "/";
    out += SjisToUtf8(part);
    part.clear();
  };
  for (size_t i = 0; i < sjis.size(); ++i) {
    unsigned char c = sjis[i];
    // A two-byte character is copied whole, so a trail byte of 0x5C stays inside its character and
    // is not taken for a separator. A lead byte in the last position falls through and is handled
    // as a single byte.
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead && i + 1 < sjis.size()) {
      part += sjis[i];
      part += sjis[++i];
    } else if (c == '\\') {
      flush();
    } else {
      part += char(c);
    }
  }
  // The root is followed by "/" and then each converted part, so "Simg\X.png" becomes root +
  // "/Simg/X.png".
  flush();
  return out;
}

// ---------------------------------------------------------------------------
// 4. Writers
// ---------------------------------------------------------------------------
static void EnsureParent(const std::string& path) {
  // Creates every missing folder on the way, so writers can target paths in folders not yet made.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
}

static FILE* OpenForWrite(const std::string& path) {
  EnsureParent(path);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  return f;
}

static void NoBlack(Picture& p) {
  for (Rgba& c : p.px) {
    c.a = 255;
    if (c.r == 0 && c.g == 0 && c.b == 0) c = MakeRgba(8, 8, 8);
  }
}

static void WritePng(const std::string& path, const Picture& p) {
  FILE* f = OpenForWrite(path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any error after setup. The structs and the file are released before
  // the exception leaves.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("png write failed: " + path);
  }
  png_init_io(png, f);
  // Fast settings: the stand-ins are flat colours and gradients, which the
  // Up filter and a light deflate already squeeze well.
  png_set_compression_level(png, 3);
  png_set_filter(png, 0, PNG_FILTER_UP | PNG_FILTER_SUB);
  int channels = p.hasAlpha ? 4 : 3;
  png_set_IHDR(png, info, p.w, p.h, 8, p.hasAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(p.w) * channels);
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      const Rgba& c = p.px[size_t(y) * p.w + x];
      uint8_t* o = &row[size_t(x) * channels];
      o[0] = c.r;
      o[1] = c.g;
      o[2] = c.b;
      if (p.hasAlpha) o[3] = c.a;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

static void WriteJpeg(const std::string& path, const Picture& p) {
  FILE* f = OpenForWrite(path);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The standard libjpeg error manager ends the program on an encoding error rather than returning
  // here.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = p.w;
  cinfo.image_height = p.h;
  // Only RGB goes to the encoder, so any alpha is dropped.
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 88, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(p.w) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    int y = cinfo.next_scanline;
    for (int x = 0; x < p.w; ++x) {
      const Rgba& c = p.px[size_t(y) * p.w + x];
      row[x * 3] = c.r;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.b;
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(f);
}

static void PutLe(std::vector<unsigned char>& v, uint32_t x, int bytes) {
  for (int i = 0; i < bytes; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// BMP header for a bottom-up picture of the given bit depth and palette size.
static std::vector<unsigned char> BmpHeader(int w, int h, int bits, int paletteEntries,
                                            uint32_t imageBytes) {
  std::vector<unsigned char> v;
  // The pixel data starts after the 14-byte file header, the 40-byte info header, and 4 bytes per
  // palette entry.
  uint32_t offset = 14 + 40 + paletteEntries * 4;
  v.push_back('B');
  v.push_back('M');
  PutLe(v, offset + imageBytes, 4);
  PutLe(v, 0, 4);
  PutLe(v, offset, 4);
  PutLe(v, 40, 4);
  PutLe(v, uint32_t(w), 4);
  // A positive height marks the rows as stored bottom-up, which both writers follow by emitting
  // the last row first.
  PutLe(v, uint32_t(h), 4);
  PutLe(v, 1, 2);
  PutLe(v, uint32_t(bits), 2);
  // Compression 0 means uncompressed pixels.
  PutLe(v, 0, 4);
  PutLe(v, imageBytes, 4);
  // 2835 pixels per metre is about 72 dpi.
  PutLe(v, 2835, 4);
  PutLe(v, 2835, 4);
  PutLe(v, uint32_t(paletteEntries), 4);
  PutLe(v, 0, 4);
  return v;
}

static void WriteBmp24(const std::string& path, const Picture& p) {
  // Each BMP row is padded to a multiple of 4 bytes. For width 5, 15 bytes become 16.
  int stride = (p.w * 3 + 3) & ~3;
  std::vector<unsigned char> v = BmpHeader(p.w, p.h, 24, 0, uint32_t(stride) * p.h);
  for (int y = p.h - 1; y >= 0; --y) {
    size_t start = v.size();
    for (int x = 0; x < p.w; ++x) {
      const Rgba& c = p.px[size_t(y) * p.w + x];
      // BMP stores each pixel as blue, green, red.
      v.push_back(c.b);
      v.push_back(c.g);
      v.push_back(c.r);
    }
    while (v.size() - start < size_t(stride)) v.push_back(0);
  }
  WriteBytes(path, v);
}

void WriteMaskBmp(const std::string& path, int w, int h, const std::vector<uint8_t>& mask) {
  int stride = (w + 3) & ~3;
  std::vector<unsigned char> v = BmpHeader(w, h, 8, 256, uint32_t(stride) * h);
  // A grey ramp palette makes index i the colour (i, i, i), so the blue channel the kit reads
  // equals the mask byte.
  for (int i = 0; i < 256; ++i) {
    v.push_back(uint8_t(i));
    v.push_back(uint8_t(i));
    v.push_back(uint8_t(i));
    v.push_back(0);
  }
  for (int y = h - 1; y >= 0; --y) {
    // The mask must hold at least w*h bytes in top-down row order; rows are taken from the end.
    v.insert(v.end(), mask.begin() + size_t(y) * w, mask.begin() + size_t(y + 1) * w);
    for (int pad = w; pad < stride; ++pad) v.push_back(0);
  }
  WriteBytes(path, v);
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = OpenForWrite(path);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failed close, where buffered bytes are
  // flushed, also counts as a failure.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write " + path);
}

void WritePicture(const std::string& path, Picture p) {
  // The extension is matched case-insensitively, so ".PNG" and ".png" are treated the same.
  std::string ext = path.substr(path.find_last_of('.') + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") {
    // Only PNG keeps alpha: an alpha picture is written as it is, and one without alpha has its
    // black lifted.
    if (!p.hasAlpha) NoBlack(p);
    WritePng(path, p);
    return;
  }
  // JPEG and BMP carry no alpha: flatten onto the picture's own colours.
  NoBlack(p);
  if (ext == "jpg" || ext == "jpeg") {
    WriteJpeg(path, p);
  } else if (ext == "bmp") {
    WriteBmp24(path, p);
  } else {
    throw std::runtime_error("unknown picture type: " + path);
  }
}
