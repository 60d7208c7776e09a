// The kit reads common pictures through libjpeg and libpng itself; every kind
// of file must come out exactly as SDL_image reads it, down to the byte and
// to whether the picture counts as having alpha.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/kit_internal.h"

namespace {

// One decode's result: size, the alpha flag and pixels packed four bytes each with no row padding;
// the -1 sizes stay until a sink's Begin runs.
struct Decoded {
  int w = -1, h = -1;
  bool hasAlpha = false;
  std::vector<unsigned char> rgba;
};

// Gathers the kit decoder's output into a Decoded. Begin sizes and zeroes the buffer and accepts
// every picture, and each Row copies w*4 bytes into row y. Rows may therefore arrive in any order,
// as the two JPEG bands do, but Begin must come first because Row reads d.w.
struct CollectSink final : KitPictureSink {
  Decoded& d;
  explicit CollectSink(Decoded& out) : d(out) {}
  bool Begin(int w, int h, bool hasAlpha) override {
    d.w = w;
    d.h = h;
    d.hasAlpha = hasAlpha;
    d.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    return true;
  }
  void Row(int y, const unsigned char* p) override {
    std::memcpy(d.rgba.data() + static_cast<size_t>(y) * d.w * 4, p, static_cast<size_t>(d.w) * 4);
  }
};

// What the kit made of a picture before it read any itself.
bool ReferenceDecode(const std::vector<unsigned char>& bytes, Decoded& d) {
  SDL_Surface* src = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!src) return false;
  // A picture counts as having alpha when its format has an alpha mask or a colour key, or when
  // any palette entry is less than opaque. So a palette PNG with tRNS counts even though its
  // surface has no alpha mask.
  d.hasAlpha = src->format->Amask != 0 || SDL_HasColorKey(src) == SDL_TRUE;
  if (src->format->palette && !d.hasAlpha)
    for (int i = 0; i < src->format->palette->ncolors; ++i)
      if (src->format->palette->colors[i].a != 255) d.hasAlpha = true;
  // Converting to ABGR8888 lays each pixel out as R, G, B, A bytes in memory on little-endian
  // machines. The rows are then copied without the surface's pitch padding, so they line up with
  // CollectSink's packed rows.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(src);
  d.w = s->w;
  d.h = s->h;
  d.rgba.resize(static_cast<size_t>(d.w) * d.h * 4);
  for (int y = 0; y < d.h; ++y)
    std::memcpy(d.rgba.data() + static_cast<size_t>(y) * d.w * 4,
                static_cast<unsigned char*>(s->pixels) + y * s->pitch, static_cast<size_t>(d.w) * 4);
  SDL_FreeSurface(s);
  return true;
}

// A busy pattern: gradients, hard edges and pure black, so colour
// conversion, chroma upsampling and the black colour key all show.
unsigned char Sample(int x, int y, int channel) {
  // Cells of a 5x7 grid where (x/5 + y/7) is a multiple of 4 are pure black; (0,0) and (20,0) are
  // black, but (5,0) is not. Elsewhere each channel gets its own slope, e.g. Sample(5,0,0) = 15
  // and Sample(5,0,1) = 90.
  if ((x / 5 + y / 7) % 4 == 0) return 0;
  return static_cast<unsigned char>((x * (3 + channel) + y * (5 - channel) + channel * 70) & 0xFF);
}

// One PNG layout to generate: libpng colour type and bit depth, plus whether to add a tRNS chunk,
// Adam7 interlacing and a gAMA chunk.
struct PngKind {
  const char* name;
  int colorType, depth;
  bool trns, interlaced, gamma;
};

// libpng's write callback: it appends each piece of output to the vector that MakePng registered
// as the io pointer.
void AppendBytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

std::vector<unsigned char> MakePng(const PngKind& k, int w, int h) {
  std::vector<unsigned char> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, w, h, k.depth, k.colorType, k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Palette entry i is (i, 255-i, i*7 truncated to a byte). The tRNS alphas are 0, 30, …, 210 for
  // the first eight entries and opaque after that.
  std::vector<png_color> palette(256);
  std::vector<png_byte> trans(256);
  for (int i = 0; i < 256; ++i) {
    palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)};
    trans[i] = static_cast<png_byte>(i < 8 ? i * 30 : 255);
  }
  if (k.colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), 256);
  if (k.trns) {
    png_color_16 key{};
    key.red = key.green = key.blue = key.gray = 0;
    // For a palette, all 256 alphas apply. For other colour types the count is 0 and the all-zero
    // key makes pure black transparent, which Sample's black cells hit.
    png_set_tRNS(png, info, trans.data(), k.colorType == PNG_COLOR_TYPE_PALETTE ? 256 : 0, &key);
  }
  if (k.gamma) png_set_gAMA(png, info, 1.0);
  png_write_info(png, info);
  // Needed so that png_write_image writes every Adam7 pass of an interlaced image; for a
  // non-interlaced image it changes nothing.
  png_set_interlace_handling(png);
  const int channels = png_get_channels(png, info);
  const int bytesPer = k.depth / 8;
  std::vector<std::vector<png_byte>> rows(h, std::vector<png_byte>(static_cast<size_t>(w) * channels * bytesPer));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c)
        for (int b = 0; b < bytesPer; ++b)
          rows[y][(static_cast<size_t>(x) * channels + c) * bytesPer + b] = Sample(x + b * 3, y, c);
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// components 1 writes grey and 3 writes RGB. For colour, hSample replaces only the luma horizontal
// sampling factor that jpeg_set_defaults chose, keeping its vertical one.
std::vector<unsigned char> MakeJpeg(int components, bool progressive, int hSample, int w, int h) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output buffer itself and reports its size. That is why the bytes
  // are copied out and the buffer is released with free at the end.
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 80, TRUE);
  if (components == 3) c.comp_info[0].h_samp_factor = hSample;
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w) * components);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < components; ++k) row[static_cast<size_t>(x) * components + k] = Sample(x, c.next_scanline, k);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<unsigned char> out(mem, mem + size);
  std::free(mem);
  return out;
}

// Decodes the same bytes through SDL_image and through the kit, and demands equal size, alpha flag
// and every RGBA byte. A failed ASSERT returns only from this helper, so the calling loop goes on
// to its next kind.
void ExpectSameAsSdlImage(const std::vector<unsigned char>& bytes, const std::string& what) {
  Decoded ref, ours;
  ASSERT_TRUE(ReferenceDecode(bytes, ref)) << what;
  CollectSink sink(ours);
  ASSERT_TRUE(KitDecodePicture(bytes, sink)) << what;
  EXPECT_EQ(ours.w, ref.w) << what;
  EXPECT_EQ(ours.h, ref.h) << what;
  EXPECT_EQ(ours.hasAlpha, ref.hasAlpha) << what;
  EXPECT_TRUE(ours.rgba == ref.rgba) << what << ": pixels differ";
}

// A BMP with the 40-byte header: 8 bits through a palette of `colours`
// entries (fourth bytes set, which readers ignore), or 24 bits; rows
// bottom-up, or top-down for a negative height.
std::vector<unsigned char> MakeBmp(int bits, int colours, bool topDown, int w, int h) {
  // Rows pad to four bytes: 37 pixels at 24 bits take (888+31)/32*4 = 112 bytes, and at 8 bits
  // (296+31)/32*4 = 40 bytes.
  const size_t pitch = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
  // A 14-byte file header and the 40-byte info header come before the palette, which uses four
  // bytes per entry.
  const size_t offset = 54 + static_cast<size_t>(colours) * 4;
  std::vector<unsigned char> b(offset + pitch * h, 0);
  const auto le = [&b](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  le(2, static_cast<uint32_t>(b.size()), 4);
  le(10, static_cast<uint32_t>(offset), 4);
  le(14, 40, 4);
  le(18, static_cast<uint32_t>(w), 4);
  // A negative height marks top-down rows. The cast stores -h in two's complement, which is how
  // the field is read back as signed.
  le(22, static_cast<uint32_t>(topDown ? -h : h), 4);
  le(26, 1, 2);
  le(28, static_cast<uint32_t>(bits), 2);
  // The colours-used field is set only for a short 8-bit palette; 0 there means the full 256
  // entries.
  le(46, bits == 8 && colours != 256 ? static_cast<uint32_t>(colours) : 0, 4);
  for (int i = 0; i < colours; ++i)
    for (int c = 0; c < 4; ++c) b[54 + i * 4 + c] = static_cast<unsigned char>(i * (c + 3) + c * 40);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < bits / 8; ++c)
        b[offset + pitch * y + static_cast<size_t>(x) * (bits / 8) + c] =
            bits == 8 ? static_cast<unsigned char>(Sample(x, y, 0) % colours) : Sample(x, y, c);
  return b;
}

}  // namespace

// The story's pages are BMPs: the direct path (the one worker threads run)
// reads the plain ones exactly as SDL_image does, and leaves the rest to it.
TEST(PictureDecodeTest, PlainBmpsReadDirectlyAsSdlImageReadsThem) {
  SDL_Init(0);
  struct { const char* name; int bits, colours; bool topDown, direct; } kinds[] = {
      {"8-bit, full palette", 8, 256, false, true}, {"8-bit, top-down", 8, 256, true, true},
      {"24-bit", 24, 0, false, true}, {"24-bit, top-down", 24, 0, true, true},
      {"8-bit, short palette", 8, 16, false, false}};
  for (const auto& k : kinds) {
    const std::vector<unsigned char> bmp = MakeBmp(k.bits, k.colours, k.topDown, 37, 23);
    ExpectSameAsSdlImage(bmp, k.name);
    Decoded ref, direct;
    ASSERT_TRUE(ReferenceDecode(bmp, ref)) << k.name;
    CollectSink sink(direct);
    // The short-palette kind must be refused here, even though ExpectSameAsSdlImage above shows
    // KitDecodePicture still reads it.
    EXPECT_EQ(KitDecodePictureDirect(bmp, sink), k.direct) << k.name;
    // The size a deferred load reads from the header: only for what the direct path takes.
    int w = 0, h = 0;
    EXPECT_EQ(KitPictureHeaderSize(bmp, w, h), k.direct) << k.name;
    if (k.direct) {
      EXPECT_TRUE(w == 37 && h == 23) << k.name;
      EXPECT_FALSE(direct.hasAlpha) << k.name;
      EXPECT_TRUE(direct.rgba == ref.rgba) << k.name << ": pixels differ";
    }
  }
  // Cut short, a BMP is SDL_image's to read or refuse, as before.
  std::vector<unsigned char> cut = MakeBmp(24, 0, false, 37, 23);
  // Dropping the last 10 bytes cuts into the pixel data while leaving the headers whole.
  cut.resize(cut.size() - 10);
  Decoded none;
  CollectSink sink(none);
  EXPECT_FALSE(KitDecodePictureDirect(cut, sink));
}

TEST(PictureDecodeTest, EveryKindOfPngReadsAsSdlImageReadsIt) {
  SDL_Init(0);
  const PngKind kinds[] = {
      {"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, false},
      {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, false},
      {"grey", PNG_COLOR_TYPE_GRAY, 8, false, false, false},
      {"grey+alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, false},
      {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, false, false},
      {"palette+tRNS", PNG_COLOR_TYPE_PALETTE, 8, true, false, false},
      {"rgb+key", PNG_COLOR_TYPE_RGB, 8, true, false, false},
      {"rgba 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false, false},
      {"rgb interlaced", PNG_COLOR_TYPE_RGB, 8, false, true, false},
      {"rgb gamma 1.0", PNG_COLOR_TYPE_RGB, 8, false, false, true},
  };
  // The odd 37x23 size leaves partial rows of packed bits and uneven row lengths.
  for (const PngKind& k : kinds) ExpectSameAsSdlImage(MakePng(k, 37, 23), k.name);
}

TEST(PictureDecodeTest, JpegsOfEveryLayoutReadAsSdlImageReadsThem) {
  SDL_Init(0);
  struct { const char* name; int components; bool progressive; int hSample; } kinds[] = {
      {"colour 4:2:0", 3, false, 2}, {"colour 4:4:4", 3, false, 1}, {"progressive", 3, true, 2},
      {"grey", 1, false, 1}};
  // 53x31 is not a multiple of 8 or 16, so partial blocks at the right and bottom edges are
  // decoded too.
  for (const auto& k : kinds) ExpectSameAsSdlImage(MakeJpeg(k.components, k.progressive, k.hSample, 53, 31), k.name);
}

// A large JPEG may be decoded as two bands of rows on two threads; together
// they must give exactly the rows of one decode, cut short files included.
TEST(PictureDecodeTest, JpegBandsTogetherGiveTheWholeDecode) {
  // h is the picture's height, cut is the row where the two bands meet, and shorten truncates the
  // file to two thirds of its bytes.
  struct { const char* name; int components, hSample, h, cut; bool shorten; } kinds[] = {
      {"colour 4:2:0", 3, 2, 300, 144, false}, {"colour 4:4:0", 3, 1, 300, 144, false},
      {"grey", 1, 1, 263, 128, false},         {"4:2:0, odd cut", 3, 2, 290, 137, false},
      {"4:2:0 cut short", 3, 2, 300, 144, true}};
  for (const auto& k : kinds) {
    std::vector<unsigned char> jpg = MakeJpeg(k.components, false, k.hSample, 77, k.h);
    if (k.shorten) jpg.resize(jpg.size() * 2 / 3);
    Decoded whole, banded;
    CollectSink wholeSink(whole), bandSink(banded);
    ASSERT_TRUE(KitDecodePictureDirect(jpg, wholeSink)) << k.name;
    int w = 0, h = 0;
    ASSERT_TRUE(KitJpegBandSize(jpg, w, h)) << k.name;
    ASSERT_TRUE(bandSink.Begin(w, h, false));
    // The lower band, rows cut to h, is decoded before the upper one. This shows that neither band
    // depends on the other having run; CollectSink places each row by its y.
    EXPECT_TRUE(KitDecodeJpegBand(jpg, bandSink, k.cut, h)) << k.name;
    EXPECT_TRUE(KitDecodeJpegBand(jpg, bandSink, 0, k.cut)) << k.name;
    // Packing width and height into one number compares both at once; this holds while h stays
    // below 1000.
    EXPECT_EQ(w * 1000 + h, whole.w * 1000 + whole.h) << k.name;
    EXPECT_TRUE(banded.rgba == whole.rgba) << k.name << ": pixels differ";
  }
  int w = 0, h = 0;
  // The band path refuses progressive JPEGs and anything that is not a JPEG; those are read whole.
  EXPECT_FALSE(KitJpegBandSize(MakeJpeg(3, true, 2, 77, 300), w, h));   // progressive: read whole
  EXPECT_FALSE(KitJpegBandSize(MakePng({"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, false}, 4, 4), w, h));
  Decoded d;
  CollectSink sink(d);
  sink.Begin(77, 300, false);
  const std::vector<unsigned char> junk = {0xFF, 0xD8, 0xFF, 0x00, 0x13, 0x37};
  // A few bytes that do not make a readable JPEG must be refused by a band decode too.
  EXPECT_FALSE(KitDecodeJpegBand(junk, sink, 144, 300));
}

TEST(PictureDecodeTest, DamagedFilesFailAndTruncatedOnesReadAsBefore) {
  SDL_Init(0);
  Decoded d;
  CollectSink sink(d);
  std::vector<unsigned char> png = MakePng({"rgb", PNG_COLOR_TYPE_RGB, 8, false, false, false}, 40, 40);
  std::vector<unsigned char> cut(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  // Half a PNG must succeed or fail exactly as SDL_image does on the same bytes.
  EXPECT_EQ(KitDecodePicture(cut, sink), ReferenceDecode(cut, d));
  std::vector<unsigned char> jpg = MakeJpeg(3, false, 2, 64, 64);
  std::vector<unsigned char> jcut(jpg.begin(), jpg.begin() + static_cast<long>(jpg.size() * 2 / 3));
  // libjpeg pads a cut-off picture with grey and says so only as a warning.
  ExpectSameAsSdlImage(jcut, "jpeg cut short");
  const std::vector<unsigned char> junk = {0xFF, 0xD8, 0xFF, 0x00, 0x13, 0x37};
  EXPECT_FALSE(KitDecodePicture(junk, sink));
}
