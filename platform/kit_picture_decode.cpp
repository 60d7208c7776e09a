// kit_picture_decode.cpp - picture files to rows of R G B A bytes.
//
// The common kinds (baseline JPEG, 8-bit PNG without a transparency chunk)
// are read straight through libjpeg and libpng one row at a time, so a
// picture costs one pass and no whole-picture scratch copies; so are plain
// BMPs (8-bit with a palette, 24-bit), which the story's pages are. Everything
// else (other BMPs, CMYK JPEG, 16-bit, interlaced or keyed PNG, damaged files)
// goes through SDL_image, whose error text LoadImageFile logs.
//
// A file whose header states a size beyond any picture the game draws is
// refused before anything is allocated for it, and running out of memory
// while decoding is a failed decode: a damaged save picture must cost the
// player nothing but that picture.
//
// Index
//   0. Stated sizes and their limit
//   1. JPEG rows (libjpeg)
//   2. PNG rows (libpng)
//   3. Plain BMP rows; SDL_image for the rest
//   4. KitDecodePicture, KitDecodePictureDirect, JPEG bands
#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "platform/kit_internal.h"

namespace {

//============================================================================
// 0. Stated sizes and their limit
//============================================================================
// The game's largest pictures are a few thousand pixels along one side and
// under a million in all; these bounds leave ample room above that. Beyond
// them a header is taken for damage (a stated 16000 x 16000 would cost a
// gigabyte before a single row of the file were read).
constexpr uint64_t kMaxPictureSide = 16384;
constexpr uint64_t kMaxPicturePixels = uint64_t{1} << 24;

uint32_t Be16(const unsigned char* b) { return (uint32_t{b[0]} << 8) | b[1]; }
uint32_t Be32(const unsigned char* b) { return (Be16(b) << 16) | Be16(b + 2); }
uint32_t Le16(const unsigned char* b) { return (uint32_t{b[1]} << 8) | b[0]; }
uint32_t Le32(const unsigned char* b) { return (Le16(b + 2) << 16) | Le16(b); }

// The size a JPEG's frame header states, found by walking its markers (no
// decoder is started for it); false when none is found in the bytes. Stray
// bytes between segments are passed over, as libjpeg passes them over.
bool JpegStatedSize(const unsigned char* d, size_t n, uint64_t& w, uint64_t& h) {
  size_t i = 2;
  while (i + 4 <= n) {
    if (d[i] != 0xFF) {
      ++i;
      continue;
    }
    const unsigned char marker = d[i + 1];
    if (marker == 0xFF) { ++i; continue; }                        // fill byte
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) { i += 2; continue; }
    if (marker == 0xD9 || marker == 0xDA) return false;           // no frame header before the data
    const size_t length = Be16(d + i + 2);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (i + 9 > n) return false;
      h = Be16(d + i + 5);
      w = Be16(d + i + 7);
      return true;
    }
    if (length < 2) return false;
    i += 2 + length;
  }
  return false;
}

// The size the file's header states, for the kinds the game's pictures
// come in (and GIF, which SDL_image reads too); false when the header does
// not tell one.
bool StatedSize(const unsigned char* d, size_t n, uint64_t& w, uint64_t& h) {
  if (n >= 24 && png_sig_cmp(d, 0, 8) == 0) {
    if (std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    w = Be32(d + 16);
    h = Be32(d + 20);
    return true;
  }
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return JpegStatedSize(d, n, w, h);
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
    if (Le32(d + 14) == 12) {  // the old core header: 16-bit sizes
      w = Le16(d + 18);
      h = Le16(d + 20);
    } else {
      // A negative height is a picture stored top row first.
      const int64_t sw = static_cast<int32_t>(Le32(d + 18)), sh = static_cast<int32_t>(Le32(d + 22));
      w = static_cast<uint64_t>(sw < 0 ? -sw : sw);
      h = static_cast<uint64_t>(sh < 0 ? -sh : sh);
    }
    return true;
  }
  if (n >= 10 && std::memcmp(d, "GIF8", 4) == 0) {
    w = Le16(d + 6);
    h = Le16(d + 8);
    return true;
  }
  return false;
}

// A picture of no pixels is no picture either.
bool WithinLimits(uint64_t w, uint64_t h) {
  return w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}

bool RefuseSize(uint64_t w, uint64_t h) {
  SDL_SetError(w == 0 || h == 0 ? "its header states %llu x %llu pixels: no picture"
                                 : "its header states %llu x %llu pixels, larger than any picture the game draws",
               static_cast<unsigned long long>(w), static_cast<unsigned long long>(h));
  return false;
}

// False, with the reason for the log, when the stated size is beyond the limits.
bool StatedSizeAllowed(const unsigned char* d, size_t n) {
  uint64_t w = 0, h = 0;
  if (!StatedSize(d, n, w, h) || WithinLimits(w, h)) return true;
  return RefuseSize(w, h);
}

void TellOutOfMemory() { SDL_SetError("not enough memory to decode it"); }

// The sink's Begin, where a picture's pixels are allocated: running out of
// memory there fails the decode.
// The decoder's own reading of the size is held to the limits too, in case
// its header reading found what the look above did not.
bool BeginRows(KitPictureSink& sink, int w, int h, bool hasAlpha) {
  if (w < 0 || h < 0 || !WithinLimits(static_cast<uint64_t>(w), static_cast<uint64_t>(h)))
    return RefuseSize(static_cast<uint64_t>(std::max(w, 0)), static_cast<uint64_t>(std::max(h, 0)));
  try {
    return sink.Begin(w, h, hasAlpha);
  } catch (const std::bad_alloc&) {
    TellOutOfMemory();
    return false;
  }
}

//============================================================================
// 1. JPEG rows
//============================================================================
struct JpegFailure {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegFailure*>(cinfo->err)->jump, 1);
}

void JpegQuiet(j_common_ptr) {}   // warnings about damaged data are not the player's concern

// Holds what must outlive a longjmp out of libjpeg. The decoder is let go
// however the decode ends (destroying it twice is harmless).
struct JpegJob {
  jpeg_decompress_struct cinfo{};
  JpegFailure err{};
  std::vector<unsigned char> row;
  JpegJob() = default;
  JpegJob(const JpegJob&) = delete;
  JpegJob& operator=(const JpegJob&) = delete;
  ~JpegJob() { jpeg_destroy_decompress(&cinfo); }
};

// Opens the decoder up to the first row; false (and nothing held) for a file
// the direct path leaves to SDL_image.
bool StartJpeg(const unsigned char* data, size_t size, JpegJob& job) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // Four-component (CMYK) pictures need SDL_image's inversion rules.
  if (cinfo.num_components != 1 && cinfo.num_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_EXT_RGBA;
  cinfo.quantize_colors = FALSE;
  jpeg_start_decompress(&cinfo);
  return true;
}

// Rows [first, end) into the sink; Begin is the caller's. A band that stops
// short of the last row leaves the rest of the file unread. Rows are taken
// from libjpeg a block at a time, into rows that start off the 16-byte grid:
// libjpeg writes aligned rows with stores that go around the cache, and the
// sink, reading them straight after, then waits on memory for every row
// (which cost more than the decoding itself).
// False when some row of the band was not handed over.
bool ReadJpegRows(JpegJob& job, KitPictureSink& sink, int first, int end) {
  constexpr int kBlockRows = 16;
  jpeg_decompress_struct& cinfo = job.cinfo;
  if (first > 0 && jpeg_skip_scanlines(&cinfo, static_cast<JDIMENSION>(first)) != static_cast<JDIMENSION>(first)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
  constexpr size_t kOffGrid = 4;
  job.row.resize(stride * kBlockRows + kOffGrid);
  JSAMPROW rows[kBlockRows];
  for (int i = 0; i < kBlockRows; ++i) rows[i] = job.row.data() + kOffGrid + stride * i;
  while (static_cast<int>(cinfo.output_scanline) < end) {
    const int y = static_cast<int>(cinfo.output_scanline);
    const int want = std::min(kBlockRows, end - y);
    const int got = static_cast<int>(jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(want)));
    for (int i = 0; i < got; ++i) sink.Row(y + i, rows[i]);
    if (got == 0) break;
  }
  const bool whole = static_cast<int>(cinfo.output_scanline) >= end;
  if (end >= static_cast<int>(cinfo.output_height)) jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return whole;
}

void ArmJpegErrors(JpegJob& job) {
  job.cinfo.err = jpeg_std_error(&job.err.pub);
  job.err.pub.error_exit = JpegErrorExit;
  job.err.pub.output_message = JpegQuiet;
}

bool DecodeJpegRows(const unsigned char* data, size_t size, KitPictureSink& sink, JpegJob& job) {
  ArmJpegErrors(job);
  if (setjmp(job.err.jump)) {
    jpeg_destroy_decompress(&job.cinfo);
    return false;
  }
  if (!StartJpeg(data, size, job)) return false;
  const int w = static_cast<int>(job.cinfo.output_width), h = static_cast<int>(job.cinfo.output_height);
  if (!BeginRows(sink, w, h, false)) {
    jpeg_destroy_decompress(&job.cinfo);
    return false;
  }
  ReadJpegRows(job, sink, 0, h);
  return true;
}

//============================================================================
// 2. PNG rows
//============================================================================
struct PngSource {
  const unsigned char* data;
  size_t size, pos;
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->size - src->pos) png_error(png, "truncated");
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
}

// Damaged files fall through to SDL_image, which reports them; nothing is printed here.
[[noreturn]] void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngQuiet(png_structp, png_const_charp) {}

struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngSource src{};
  std::vector<unsigned char> row;
  PngJob() = default;
  PngJob(const PngJob&) = delete;
  PngJob& operator=(const PngJob&) = delete;
  ~PngJob() {
    if (png) png_destroy_read_struct(&png, &info, nullptr);
  }
};

bool DecodePngRows(const unsigned char* data, size_t size, KitPictureSink& sink, PngJob& job) {
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
  if (!job.png) return false;
  job.info = png_create_info_struct(job.png);
  if (!job.info || setjmp(png_jmpbuf(job.png))) {
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    return false;
  }
  job.src = {data, size, 0};
  png_set_read_fn(job.png, &job.src, PngRead);
#if defined(PNG_IGNORE_ADLER32)
  // Every chunk's CRC is still checked, and it covers the compressed data
  // too: the stream's own checksum adds nothing but time.
  png_set_option(job.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(job.png, job.info);
  const int depth = png_get_bit_depth(job.png, job.info);
  const int type = png_get_color_type(job.png, job.info);
  const bool keyed = png_get_valid(job.png, job.info, PNG_INFO_tRNS) != 0;
  const bool interlaced = png_get_interlace_type(job.png, job.info) != PNG_INTERLACE_NONE;
  // Colour keys, palette alpha, 16-bit and interlaced files keep SDL_image's reading.
  if (depth != 8 || keyed || interlaced) {
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    return false;
  }
  const bool hasAlpha = (type & PNG_COLOR_MASK_ALPHA) != 0;
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job.png);
  if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(job.png);
  if (!hasAlpha) png_set_filler(job.png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(job.png, job.info);
  const int w = static_cast<int>(png_get_image_width(job.png, job.info));
  const int h = static_cast<int>(png_get_image_height(job.png, job.info));
  if (png_get_rowbytes(job.png, job.info) != static_cast<size_t>(w) * 4 || !BeginRows(sink, w, h, hasAlpha)) {
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    return false;
  }
  job.row.resize(static_cast<size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    png_read_row(job.png, job.row.data(), nullptr);
    sink.Row(y, job.row.data());
  }
  png_destroy_read_struct(&job.png, &job.info, nullptr);
  return true;
}

//============================================================================
// 3. Plain BMP rows; SDL_image for the rest
//============================================================================
// An uncompressed BMP with the common 40-byte header, 8 bits through a full
// palette or 24 bits, whole: read as SDL reads it (the palette's fourth byte
// ignored, every pixel opaque, no alpha). Anything else is left to SDL_image,
// before a byte reaches the sink, so a file it leaves reads as before.
// The layout of a BMP the rows below read; false for any other file.
struct PlainBmp {
  int w = 0, h = 0;
  bool topDown = false;
  uint32_t bits = 0;
  uint64_t offset = 0, pitch = 0;
};

bool ReadPlainBmpHeader(const unsigned char* d, size_t n, PlainBmp& b) {
  if (n < 54 || d[0] != 'B' || d[1] != 'M' || Le32(d + 14) != 40) return false;
  const int32_t w = static_cast<int32_t>(Le32(d + 18)), stated = static_cast<int32_t>(Le32(d + 22));
  const uint32_t planes = Le16(d + 26), compression = Le32(d + 30), used = Le32(d + 46);
  b.bits = Le16(d + 28);
  if (planes != 1 || compression != 0 || (b.bits != 8 && b.bits != 24) || w <= 0 || stated == 0 ||
      stated == std::numeric_limits<int32_t>::min())
    return false;
  b.w = w;
  b.h = stated < 0 ? -stated : stated;
  b.topDown = stated < 0;
  if (!WithinLimits(static_cast<uint64_t>(b.w), static_cast<uint64_t>(b.h))) return false;
  const uint64_t colours = b.bits == 8 ? (used == 0 ? 256 : used) : 0;
  if (b.bits == 8 && colours != 256) return false;   // an index past a short palette: SDL's own rules
  b.offset = Le32(d + 10);
  b.pitch = (static_cast<uint64_t>(b.w) * b.bits + 31) / 32 * 4;
  return b.offset >= 54 + colours * 4 && b.offset + b.pitch * static_cast<uint64_t>(b.h) <= n;
}

bool DecodeBmpRows(const unsigned char* d, size_t n, KitPictureSink& sink) {
  PlainBmp b;
  if (!ReadPlainBmpHeader(d, n, b)) return false;
  const int w = b.w, h = b.h;
  const uint32_t bits = b.bits;
  const uint64_t offset = b.offset, pitch = b.pitch;
  if (!BeginRows(sink, w, h, false)) return false;
  std::vector<unsigned char> row(static_cast<size_t>(w) * 4);
  const unsigned char* palette = d + 54;
  for (int y = 0; y < h; ++y) {
    const unsigned char* src = d + offset + pitch * static_cast<uint64_t>(b.topDown ? y : h - 1 - y);
    unsigned char* out = row.data();
    for (int x = 0; x < w; ++x, out += 4) {
      const unsigned char* bgr = bits == 8 ? palette + static_cast<size_t>(src[x]) * 4 : src + static_cast<size_t>(x) * 3;
      out[0] = bgr[2];
      out[1] = bgr[1];
      out[2] = bgr[0];
      out[3] = 255;
    }
    sink.Row(y, row.data());
  }
  return true;
}

bool DecodeWithSdlImage(const unsigned char* data, size_t size, KitPictureSink& sink) {
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) return false;
  SDL_Surface* src = IMG_Load_RW(rw, 1);
  if (!src) return false;
  // A kind whose header was not looked at: what it holds is known only now.
  if (!WithinLimits(static_cast<uint64_t>(src->w), static_cast<uint64_t>(src->h))) {
    SDL_SetError(src->w < 1 || src->h < 1 ? "it holds %d x %d pixels: no picture"
                                          : "it holds %d x %d pixels, larger than any picture the game draws",
                 src->w, src->h);
    SDL_FreeSurface(src);
    return false;
  }
  bool hasAlpha = src->format->Amask != 0 || SDL_HasColorKey(src) == SDL_TRUE;
  if (src->format->palette && !hasAlpha) {
    // A palette with transparent entries (PNG tRNS) counts as alpha.
    for (int i = 0; i < src->format->palette->ncolors; ++i)
      if (src->format->palette->colors[i].a != 255) hasAlpha = true;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(src);
  if (!rgba) return false;
  bool ok = BeginRows(sink, rgba->w, rgba->h, hasAlpha);
  for (int y = 0; ok && y < rgba->h; ++y)
    sink.Row(y, static_cast<const unsigned char*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch);
  SDL_FreeSurface(rgba);
  return ok;
}

}  // namespace

//============================================================================
// 4. KitDecodePicture, KitDecodePictureDirect, JPEG bands
//============================================================================
namespace {

bool DecodeDirect(const unsigned char* d, size_t n, KitPictureSink& sink) {
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) {
    JpegJob job;
    return DecodeJpegRows(d, n, sink, job);
  }
  if (n >= 8 && png_sig_cmp(d, 0, 8) == 0) {
    PngJob job;
    return DecodePngRows(d, n, sink, job);
  }
  return DecodeBmpRows(d, n, sink);
}

}  // namespace

bool KitDecodePictureDirect(const std::vector<unsigned char>& bytes, KitPictureSink& sink) {
  if (!StatedSizeAllowed(bytes.data(), bytes.size())) return false;
  try {
    return DecodeDirect(bytes.data(), bytes.size(), sink);
  } catch (const std::bad_alloc&) {
    TellOutOfMemory();
    return false;
  }
}

namespace {

// Reads a JPEG's header alone: its size, and whether its rows can be
// decoded in bands (baseline, grey or colour). False for no JPEG at all.
bool ReadJpegHeader(const unsigned char* d, size_t n, int& w, int& h, bool& banded) {
  if (n < 3 || d[0] != 0xFF || d[1] != 0xD8 || d[2] != 0xFF) return false;
  JpegJob job;
  ArmJpegErrors(job);
  if (setjmp(job.err.jump)) {
    jpeg_destroy_decompress(&job.cinfo);
    return false;
  }
  jpeg_create_decompress(&job.cinfo);
  jpeg_mem_src(&job.cinfo, d, static_cast<unsigned long>(n));
  jpeg_read_header(&job.cinfo, TRUE);
  // A progressive file is only ready once it has been read whole.
  banded = (job.cinfo.num_components == 1 || job.cinfo.num_components == 3) && !job.cinfo.progressive_mode;
  w = static_cast<int>(job.cinfo.image_width);
  h = static_cast<int>(job.cinfo.image_height);
  jpeg_destroy_decompress(&job.cinfo);
  return true;
}

}  // namespace

bool KitJpegBandSize(const std::vector<unsigned char>& bytes, int& w, int& h) {
  bool banded = false;
  return ReadJpegHeader(bytes.data(), bytes.size(), w, h, banded) && banded &&
         WithinLimits(static_cast<uint64_t>(w), static_cast<uint64_t>(h));
}

bool KitPictureHeaderSize(const std::vector<unsigned char>& bytes, int& w, int& h) {
  const unsigned char* d = bytes.data();
  const size_t n = bytes.size();
  if (n >= 24 && png_sig_cmp(d, 0, 8) == 0) {
    // The first chunk is the header: its length (13), "IHDR", width, height.
    if (std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    const auto be32 = [](const unsigned char* b) {
      return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
    };
    const uint32_t pw = be32(d + 16), ph = be32(d + 20);
    if (pw == 0 || ph == 0 || pw > 0x7FFFFFFF || ph > 0x7FFFFFFF) return false;
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
  }
  PlainBmp bmp;
  if (ReadPlainBmpHeader(d, n, bmp)) {
    w = bmp.w;
    h = bmp.h;
    return true;
  }
  bool banded = false;
  return ReadJpegHeader(d, n, w, h, banded) && w > 0 && h > 0;
}

bool KitPictureHeadSize(const std::vector<unsigned char>& head, size_t whole, int& w, int& h) {
  // A plain BMP's header checks its rows against the file's length, which
  // the head is not: against the whole file's.
  PlainBmp bmp;
  if (head.size() >= 54 && whole >= head.size() && ReadPlainBmpHeader(head.data(), whole, bmp)) {
    w = bmp.w;
    h = bmp.h;
    return true;
  }
  return KitPictureHeaderSize(head, w, h);
}

bool KitDecodeJpegBand(const std::vector<unsigned char>& bytes, KitPictureSink& sink, int first, int end) {
  JpegJob job;
  ArmJpegErrors(job);
  if (setjmp(job.err.jump)) {
    jpeg_destroy_decompress(&job.cinfo);
    return false;
  }
  try {
    if (!StartJpeg(bytes.data(), bytes.size(), job)) return false;
    return ReadJpegRows(job, sink, first, end);
  } catch (const std::bad_alloc&) {
    TellOutOfMemory();
    return false;
  }
}

bool KitDecodePicture(const std::vector<unsigned char>& bytes, KitPictureSink& sink) {
  const unsigned char* d = bytes.data();
  const size_t n = bytes.size();
  if (!StatedSizeAllowed(d, n)) return false;
  try {
    return DecodeDirect(d, n, sink) || DecodeWithSdlImage(d, n, sink);
  } catch (const std::bad_alloc&) {
    TellOutOfMemory();
    return false;
  }
}
