// Ogg Vorbis, WAV and Ogg Theora writers.
//
// Sections:
//   1. Ogg page collection
//   2. Vorbis encoding (a stream of its own, or the sound track of a movie)
//   3. WAV
//   4. Theora encoding and muxing with the sound track
//   5. Files
#include "media_writer.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Fixed serial numbers instead of random ones keep the output byte-stable.
constexpr int kVideoSerial = 0x48567631;
// Video and sound carry different serial numbers so a reader of the muxed movie can tell each
// page's stream apart. Both are constants, so the same input always gives the same bytes.
constexpr int kSoundSerial = 0x48536e31;

// ---------------------------------------------------------------------------
// 1. Ogg page collection
// ---------------------------------------------------------------------------

struct OggPageBytes {
  // The page header followed by its body, copied out of libogg's buffers. Those buffers are reused
  // by the next pageout or flush call.
  std::vector<unsigned char> bytes;
  // Negative for pages whose granule position is -1, because both granule-time functions pass that
  // on as -1.
  double endTime = 0.0;  // seconds at the page's granule position, for muxing
};

// Serialises a page the way it appears in a file: the header bytes immediately followed by the
// body bytes.
void AppendPage(std::vector<unsigned char>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

OggPageBytes CopyPage(const ogg_page& page, double endTime) {
  OggPageBytes p;
  AppendPage(p.bytes, page);
  p.endTime = endTime;
  return p;
}

// ---------------------------------------------------------------------------
// 2. Vorbis encoding
// ---------------------------------------------------------------------------

// Owns the libvorbis encoder state for one stream.
struct VorbisEncoder {
  vorbis_info info{};
  vorbis_comment comment{};
  vorbis_dsp_state dsp{};
  vorbis_block block{};
  ogg_stream_state stream{};
  // These flags record which libvorbis and libogg parts were initialised. StartVorbis can fail
  // partway, and the destructor must clear only what was set up.
  bool infoReady = false;
  bool dspReady = false;
  bool streamReady = false;

  // Teardown runs in reverse order of setup: the stream first, then the block before the dsp state
  // it was created from, then comment and info.
  ~VorbisEncoder() {
    if (streamReady) ogg_stream_clear(&stream);
    if (dspReady) {
      vorbis_block_clear(&block);
      vorbis_dsp_clear(&dsp);
    }
    vorbis_comment_clear(&comment);
    if (infoReady) vorbis_info_clear(&info);
  }
};

// Rejects anything outside mono or stereo at 8000 to 192000 Hz. For example, 3 samples of stereo
// fail because they leave half a frame.
bool ValidPcm(const PcmSamples& pcm) {
  return pcm.channels >= 1 && pcm.channels <= 2 && pcm.sampleRate >= 8000 &&
         pcm.sampleRate <= 192000 && pcm.samples.size() % pcm.channels == 0;
}

// Sets up the encoder and puts its three header packets into the stream.
bool StartVorbis(VorbisEncoder& enc, const PcmSamples& pcm, float quality, int serial) {
  if (!ValidPcm(pcm)) return false;
  vorbis_info_init(&enc.info);
  enc.infoReady = true;
  vorbis_comment_init(&enc.comment);
  // Every early false below leaves the flags set so far, and the destructor uses them to free
  // exactly those parts.
  if (vorbis_encode_init_vbr(&enc.info, pcm.channels, pcm.sampleRate, quality) != 0) return false;
  if (vorbis_analysis_init(&enc.dsp, &enc.info) != 0) return false;
  // dspReady is set only after both analysis init and block init, because the destructor clears
  // both together.
  vorbis_block_init(&enc.dsp, &enc.block);
  enc.dspReady = true;
  ogg_stream_init(&enc.stream, serial);
  enc.streamReady = true;
  // libvorbis requires the identification, comment and codebook packets to precede any audio
  // packet in the stream.
  ogg_packet header, comments, codebooks;
  if (vorbis_analysis_headerout(&enc.dsp, &enc.comment, &header, &comments, &codebooks) != 0)
    return false;
  ogg_stream_packetin(&enc.stream, &header);
  ogg_stream_packetin(&enc.stream, &comments);
  ogg_stream_packetin(&enc.stream, &codebooks);
  return true;
}

// Feeds all samples, then the end of stream, and collects every data page.
void EncodeVorbisBody(VorbisEncoder& enc, const PcmSamples& pcm, std::vector<OggPageBytes>& pages) {
  // Frames are the interleaved samples divided by channels. ValidPcm guarantees the division
  // leaves no remainder.
  const size_t frames = pcm.samples.size() / pcm.channels;
  constexpr size_t kChunk = 4096;
  size_t done = 0;
  // Pulls every finished block through analysis and bitrate management, and copies each full page
  // out as soon as libogg emits it.
  auto drain = [&] {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&enc.dsp, &enc.block) == 1) {
      vorbis_analysis(&enc.block, nullptr);
      vorbis_bitrate_addblock(&enc.block);
      while (vorbis_bitrate_flushpacket(&enc.dsp, &packet) == 1) {
        ogg_stream_packetin(&enc.stream, &packet);
        while (ogg_stream_pageout(&enc.stream, &page) > 0)
          pages.push_back(CopyPage(page, vorbis_granule_time(&enc.dsp, ogg_page_granulepos(&page))));
      }
    }
  };
  while (done < frames) {
    // Samples go in 4096 frames at a time. For example, 10000 frames are fed as 4096, 4096 and
    // then 1808.
    const size_t n = std::min(kChunk, frames - done);
    float** buffer = vorbis_analysis_buffer(&enc.dsp, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < pcm.channels; ++c)
        buffer[c][i] = pcm.samples[(done + i) * pcm.channels + c] / 32768.0f;
    vorbis_analysis_wrote(&enc.dsp, static_cast<int>(n));
    done += n;
    drain();
  }
  // Writing zero frames marks the end of the input, so the final blocks and the end-of-stream
  // packet come out in the drain after it.
  vorbis_analysis_wrote(&enc.dsp, 0);
  drain();
  ogg_page page;
  // Flushing emits the last partly filled page, which pageout keeps back while it waits for more
  // data.
  while (ogg_stream_flush(&enc.stream, &page) > 0)
    pages.push_back(CopyPage(page, vorbis_granule_time(&enc.dsp, ogg_page_granulepos(&page))));
}

// ---------------------------------------------------------------------------
// 4. Theora helpers
// ---------------------------------------------------------------------------

struct TheoraEncoder {
  th_enc_ctx* ctx = nullptr;
  th_comment comment{};
  ogg_stream_state stream{};
  bool streamReady = false;

  TheoraEncoder() { th_comment_init(&comment); }
  ~TheoraEncoder() {
    if (ctx) th_encode_free(ctx);
    th_comment_clear(&comment);
    if (streamReady) ogg_stream_clear(&stream);
  }
};

// The luma and chroma sums below can leave 0..255 before the clamp.
unsigned char ClampByte(int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); }

// Studio-range BT.601 conversion into 4:2:0 planes the size of the coded
// frame; the padding right and below the picture repeats its edge pixels.
void RgbToYcbcr(const unsigned char* rgb, int w, int h, int fw, int fh,
                std::vector<unsigned char>& y, std::vector<unsigned char>& cb,
                std::vector<unsigned char>& cr) {
  // Chroma starts at 128, the neutral value. Each chroma plane is half the frame size in both
  // directions, as 4:2:0 requires.
  y.assign(static_cast<size_t>(fw) * fh, 0);
  cb.assign(static_cast<size_t>(fw / 2) * (fh / 2), 128);
  cr.assign(static_cast<size_t>(fw / 2) * (fh / 2), 128);
  // Clamps coordinates into the picture, so the padding repeats the edge. With w=100 and fw=112,
  // column 105 reads column 99.
  auto px = [&](int x, int yy) {
    x = std::min(x, w - 1);
    yy = std::min(yy, h - 1);
    return rgb + (static_cast<size_t>(yy) * w + x) * 3;
  };
  for (int row = 0; row < fh; ++row)
    for (int col = 0; col < fw; ++col) {
      const unsigned char* p = px(col, row);
      // Integer BT.601 luma with rounding. White (255,255,255) gives (56100+128)>>8 = 219, plus
      // 16, which is 235. Black gives 16.
      y[static_cast<size_t>(row) * fw + col] =
          ClampByte(((66 * p[0] + 129 * p[1] + 25 * p[2] + 128) >> 8) + 16);
    }
  for (int row = 0; row < fh / 2; ++row)
    for (int col = 0; col < fw / 2; ++col) {
      int r = 0, g = 0, b = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const unsigned char* p = px(col * 2 + dx, row * 2 + dy);
          r += p[0];
          g += p[1];
          b += p[2];
        }
      // Averages each 2x2 block, rounded to nearest, before computing the chroma for that block.
      r = (r + 2) / 4;
      g = (g + 2) / 4;
      b = (b + 2) / 4;
      // For grey input the coefficients cancel out. White gives (0+128)>>8 = 0, plus 128, which is
      // 128.
      cb[static_cast<size_t>(row) * (fw / 2) + col] =
          ClampByte(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
      cr[static_cast<size_t>(row) * (fw / 2) + col] =
          ClampByte(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
}

// Also requires a non-empty frame callback, because EncodeOggTheora calls it once for each frame.
bool ValidMovieSpec(const TheoraMovieSpec& spec) {
  return spec.width > 0 && spec.height > 0 && spec.width <= 4096 && spec.height <= 4096 &&
         spec.fpsNumerator > 0 && spec.fpsDenominator > 0 && spec.frameCount > 0 &&
         spec.quality >= 0 && spec.quality <= 63 && static_cast<bool>(spec.frames);
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. Vorbis: a stream of its own
// ---------------------------------------------------------------------------

std::vector<unsigned char> EncodeOggVorbis(const PcmSamples& pcm, float quality) {
  VorbisEncoder enc;
  // Returns empty when the samples fail ValidPcm or libvorbis refuses the rate, channels or
  // quality.
  if (!StartVorbis(enc, pcm, quality, kSoundSerial)) return {};
  std::vector<unsigned char> out;
  ogg_page page;
  // The identification header must sit alone on the first page.
  while (ogg_stream_flush(&enc.stream, &page) > 0) AppendPage(out, page);
  std::vector<OggPageBytes> pages;
  EncodeVorbisBody(enc, pcm, pages);
  for (const OggPageBytes& p : pages) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
  return out;
}

// ---------------------------------------------------------------------------
// 3. WAV
// ---------------------------------------------------------------------------

std::vector<unsigned char> EncodeWav(const PcmSamples& pcm) {
  if (!ValidPcm(pcm)) return {};
  std::vector<unsigned char> out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  // Two bytes per 16-bit sample across all channels.
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
  tag("RIFF");
  // The RIFF size counts everything after this field: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data chunk header, plus the data. One second of 22050 Hz mono gives 36 + 44100.
  put32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(static_cast<uint16_t>(pcm.channels));
  put32(static_cast<uint32_t>(pcm.sampleRate));
  // Bytes per second: rate × channels × 2, which is 44100 for 22050 Hz mono.
  put32(static_cast<uint32_t>(pcm.sampleRate * pcm.channels * 2));
  put16(static_cast<uint16_t>(pcm.channels * 2));
  put16(16);
  tag("data");
  put32(dataBytes);
  // The cast keeps the two's-complement bits, and put16 writes them little-endian as WAV expects.
  for (int16_t s : pcm.samples) put16(static_cast<uint16_t>(s));
  return out;
}

// ---------------------------------------------------------------------------
// 4. Theora movie
// ---------------------------------------------------------------------------

std::vector<unsigned char> EncodeOggTheora(const TheoraMovieSpec& spec) {
  if (!ValidMovieSpec(spec)) return {};
  const bool withSound = spec.sound != nullptr;

  th_info info;
  th_info_init(&info);
  // Theora codes whole 16×16 macroblocks, so the frame is rounded up. The default 160×120 picture
  // gets a 160×128 frame, and the picture sits at its top-left.
  info.frame_width = static_cast<ogg_uint32_t>((spec.width + 15) & ~15);
  info.frame_height = static_cast<ogg_uint32_t>((spec.height + 15) & ~15);
  info.pic_width = static_cast<ogg_uint32_t>(spec.width);
  info.pic_height = static_cast<ogg_uint32_t>(spec.height);
  info.pic_x = 0;
  info.pic_y = 0;
  info.fps_numerator = static_cast<ogg_uint32_t>(spec.fpsNumerator);
  info.fps_denominator = static_cast<ogg_uint32_t>(spec.fpsDenominator);
  info.aspect_numerator = 1;
  info.aspect_denominator = 1;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = TH_PF_420;
  info.target_bitrate = 0;
  info.quality = spec.quality;
  // The granule position keeps 6 low bits for the count of frames since the last keyframe.
  info.keyframe_granule_shift = 6;

  TheoraEncoder video;
  video.ctx = th_encode_alloc(&info);
  th_info_clear(&info);
  if (!video.ctx) return {};
  ogg_stream_init(&video.stream, kVideoSerial);
  video.streamReady = true;

  VorbisEncoder sound;
  // Returning here is enough cleanup: the destructors of video and sound release whatever was set
  // up.
  if (withSound && !StartVorbis(sound, *spec.sound, spec.soundQuality, kSoundSerial)) return {};

  // Headers: each stream's first page (its identification header) comes
  // first, then the remaining headers of both, before any data page.
  std::vector<unsigned char> out;
  ogg_packet packet;
  ogg_page page;
  // Only the first Theora header goes in here, so the video identification page is emitted alone.
  if (th_encode_flushheader(video.ctx, &video.comment, &packet) <= 0) return {};
  ogg_stream_packetin(&video.stream, &packet);
  // A stream's first page holds just its first packet, so exactly one page is expected here.
  if (ogg_stream_pageout(&video.stream, &page) != 1) return {};
  AppendPage(out, page);
  if (withSound) {
    // StartVorbis already queued all three Vorbis headers. This pageout takes only the first, and
    // the flush further down writes the rest.
    if (ogg_stream_pageout(&sound.stream, &page) != 1) return {};  // page with the first header
    AppendPage(out, page);
  }
  // th_encode_flushheader returns positive while headers remain, 0 when they are done and negative
  // on error.
  for (;;) {
    const int r = th_encode_flushheader(video.ctx, &video.comment, &packet);
    if (r < 0) return {};
    if (r == 0) break;
    ogg_stream_packetin(&video.stream, &packet);
  }
  while (ogg_stream_flush(&video.stream, &page) > 0) AppendPage(out, page);
  if (withSound)
    while (ogg_stream_flush(&sound.stream, &page) > 0) AppendPage(out, page);

  // Video data pages.
  std::vector<OggPageBytes> videoPages;
  // The RGB buffer matches the picture size, not the padded frame size, because RgbToYcbcr does
  // the padding.
  std::vector<unsigned char> rgb(static_cast<size_t>(spec.width) * spec.height * 3);
  std::vector<unsigned char> yPlane, cbPlane, crPlane;
  const int fw = (spec.width + 15) & ~15;
  const int fh = (spec.height + 15) & ~15;
  for (int f = 0; f < spec.frameCount; ++f) {
    // The buffer is cleared before every call, so pixels the callback leaves untouched come out
    // black instead of carrying over from the previous frame.
    std::fill(rgb.begin(), rgb.end(), 0);
    spec.frames(f, rgb.data());
    RgbToYcbcr(rgb.data(), spec.width, spec.height, fw, fh, yPlane, cbPlane, crPlane);
    th_ycbcr_buffer buffer;
    buffer[0] = {fw, fh, fw, yPlane.data()};
    buffer[1] = {fw / 2, fh / 2, fw / 2, cbPlane.data()};
    buffer[2] = {fw / 2, fh / 2, fw / 2, crPlane.data()};
    if (th_encode_ycbcr_in(video.ctx, buffer) != 0) return {};
    // The last flag on the final frame lets the encoder mark its packet as the end of the stream.
    const int last = f == spec.frameCount - 1 ? 1 : 0;
    for (;;) {
      const int r = th_encode_packetout(video.ctx, last, &packet);
      if (r < 0) return {};
      if (r == 0) break;
      ogg_stream_packetin(&video.stream, &packet);
      while (ogg_stream_pageout(&video.stream, &page) > 0)
        videoPages.push_back(
            CopyPage(page, th_granule_time(video.ctx, ogg_page_granulepos(&page))));
    }
  }
  // This flush writes out the last partial video page, including the end-of-stream page.
  while (ogg_stream_flush(&video.stream, &page) > 0)
    videoPages.push_back(CopyPage(page, th_granule_time(video.ctx, ogg_page_granulepos(&page))));

  std::vector<OggPageBytes> soundPages;
  // The whole sound track is encoded into memory after the video, and the two are merged only
  // after both are complete.
  if (withSound) EncodeVorbisBody(sound, *spec.sound, soundPages);

  // Interleave by time so a player never has to buffer far ahead in one
  // stream to find the other's next page. Pages without a granule (-1 time)
  // ride with the page before them.
  auto timeOf = [](const std::vector<OggPageBytes>& pages, size_t i) {
    // Walks back from page i to the nearest page with a time. For times [0.5, -1, -1], page 2
    // takes 0.5.
    for (size_t k = i + 1; k-- > 0;)
      if (pages[k].endTime >= 0) return pages[k].endTime;
    // When no earlier page has a time, -1 sorts such a page ahead of any timed page.
    return -1.0;
  };
  size_t vi = 0, si = 0;
  while (vi < videoPages.size() || si < soundPages.size()) {
    // When times are equal the video page goes first. Once one list runs out, the rest of the
    // other is appended.
    const bool takeVideo =
        si >= soundPages.size() ||
        (vi < videoPages.size() && timeOf(videoPages, vi) <= timeOf(soundPages, si));
    const OggPageBytes& p = takeVideo ? videoPages[vi++] : soundPages[si++];
    out.insert(out.end(), p.bytes.begin(), p.bytes.end());
  }
  return out;
}

// ---------------------------------------------------------------------------
// 5. Files
// ---------------------------------------------------------------------------

bool WriteMediaFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  // An empty vector is how the encoders signal failure, so it is refused here instead of writing
  // an empty file.
  if (bytes.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is checked as well, because buffered data that cannot be written may only fail when the
  // file is closed.
  return std::fclose(f) == 0 && ok;
}
