// kit_movie.cpp - Ogg Theora movies played as images.
//
// Sections:
//   1. Decoder: finding the Theora stream, headers, packets
//   2. Frames into the image's 5-6-5 pixels
//   3. Sound track (only with an audio device)
//   4. Clock: bringing the frame up to the movie's position
//   5. Hooks for the image loader
//   6. Movie operations
//
// The whole file is kept in memory and fed to the Ogg parser a little at a
// time. The position runs on the kit's clock (real, or virtual when
// headless), so a headless test sees the same frames at the same times on
// any machine. Streams other than the first Theora one (its Vorbis sound
// included) are skipped by the picture decoder.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/kit_media_local.h"

std::array<KitMovie, KIT_MAX_MOVIES> gKitMovies;

// ---------------------------------------------------------------------------
// 1. Decoder
// ---------------------------------------------------------------------------

struct KitMovieDecoder {
  ogg_sync_state sync{};
  size_t fed = 0;                          // bytes of the file handed to the parser
  ogg_stream_state video{};
  bool videoReady = false;
  int videoSerial = 0;
  bool hasVorbis = false;
  th_info info{};
  th_comment comment{};
  th_setup_info* setup = nullptr;
  th_dec_ctx* dec = nullptr;
  long framesDecoded = 0;                  // data packets decoded; the last is frame framesDecoded-1
  bool endOfVideo = false;                 // no packet left
  bool failed = false;                     // a packet the decoder refused

  KitMovieDecoder() {
    ogg_sync_init(&sync);
    th_info_init(&info);
    th_comment_init(&comment);
  }
  ~KitMovieDecoder() {
    if (dec) th_decode_free(dec);
    if (setup) th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    if (videoReady) ogg_stream_clear(&video);
    ogg_sync_clear(&sync);
  }
  KitMovieDecoder(const KitMovieDecoder&) = delete;
  KitMovieDecoder& operator=(const KitMovieDecoder&) = delete;
};

namespace {

constexpr size_t kFeedBytes = 16384;

// Next page of the file, feeding the parser as needed; false at the end.
bool NextPage(KitMovieDecoder& d, const std::vector<unsigned char>& bytes, ogg_page& page) {
  for (;;) {
    const int r = ogg_sync_pageout(&d.sync, &page);
    if (r == 1) return true;
    // r == -1: bytes skipped to find the next page; keep going.
    if (r == 0) {
      if (d.fed >= bytes.size()) return false;
      const size_t n = std::min(kFeedBytes, bytes.size() - d.fed);
      char* buf = ogg_sync_buffer(&d.sync, static_cast<long>(n));
      if (!buf) return false;
      std::memcpy(buf, bytes.data() + d.fed, n);
      ogg_sync_wrote(&d.sync, static_cast<long>(n));
      d.fed += n;
    }
  }
}

// Next packet of the video stream; false at its end.
bool NextVideoPacket(KitMovieDecoder& d, const std::vector<unsigned char>& bytes, ogg_packet& packet,
                     bool peek) {
  for (;;) {
    const int r = peek ? ogg_stream_packetpeek(&d.video, &packet)
                       : ogg_stream_packetout(&d.video, &packet);
    if (r == 1) return true;
    if (r < 0) {
      if (peek) ogg_stream_packetout(&d.video, &packet);  // step over the hole
      continue;                                           // a hole in the data: go on after it
    }
    ogg_page page;
    do {
      if (!NextPage(d, bytes, page)) return false;
    } while (ogg_page_serialno(&page) != d.videoSerial);
    ogg_stream_pagein(&d.video, &page);
  }
}

// Finds the Theora stream, reads its headers and starts the decoder. On
// failure writes why into `why`.
bool OpenDecoder(KitMovieDecoder& d, const std::vector<unsigned char>& bytes, const char*& why) {
  ogg_page page;
  // The streams' first pages come first in the file; the first page that is
  // not one ends the list.
  bool pending = false;
  while (NextPage(d, bytes, page)) {
    if (!ogg_page_bos(&page)) {
      pending = true;
      break;
    }
    ogg_stream_state s;
    ogg_stream_init(&s, ogg_page_serialno(&page));
    ogg_stream_pagein(&s, &page);
    ogg_packet packet;
    bool taken = false;
    if (ogg_stream_packetout(&s, &packet) == 1) {
      if (packet.bytes >= 7 && std::memcmp(packet.packet, "\x01vorbis", 7) == 0) d.hasVorbis = true;
      if (!d.videoReady && th_decode_headerin(&d.info, &d.comment, &d.setup, &packet) > 0) {
        d.video = s;
        d.videoReady = true;
        d.videoSerial = ogg_page_serialno(&page);
        taken = true;
      }
    }
    if (!taken) ogg_stream_clear(&s);
  }
  if (!d.videoReady) {
    why = "no Theora video stream";
    return false;
  }
  if (pending && ogg_page_serialno(&page) == d.videoSerial) ogg_stream_pagein(&d.video, &page);
  // The two remaining headers; the first data packet stays in the stream.
  for (;;) {
    ogg_packet packet;
    if (!NextVideoPacket(d, bytes, packet, true)) {
      why = "the video headers are incomplete";
      return false;
    }
    const int r = th_decode_headerin(&d.info, &d.comment, &d.setup, &packet);
    if (r < 0) {
      why = "a video header is damaged";
      return false;
    }
    if (r == 0) break;
    ogg_stream_packetout(&d.video, &packet);
  }
  if (!d.setup || d.info.pic_width == 0 || d.info.pic_height == 0 ||
      d.info.pic_width > 4096 || d.info.pic_height > 4096 || d.info.fps_numerator == 0 ||
      d.info.fps_denominator == 0 || d.info.pic_x + d.info.pic_width > d.info.frame_width ||
      d.info.pic_y + d.info.pic_height > d.info.frame_height) {
    why = "the video headers describe no usable picture";
    return false;
  }
  d.dec = th_decode_alloc(&d.info, d.setup);
  if (!d.dec) {
    why = "the video decoder refused the stream";
    return false;
  }
  return true;
}

// Decodes the next frame; false at the end of the video or on an error.
bool DecodeNextFrame(KitMovieDecoder& d, const std::vector<unsigned char>& bytes) {
  if (d.endOfVideo || d.failed) return false;
  ogg_packet packet;
  if (!NextVideoPacket(d, bytes, packet, false)) {
    d.endOfVideo = true;
    return false;
  }
  ogg_int64_t granule = -1;
  const int r = th_decode_packetin(d.dec, &packet, &granule);
  if (r != 0 && r != TH_DUPFRAME) {
    d.failed = true;
    return false;
  }
  ++d.framesDecoded;
  return true;
}

KitMovie* MovieOfSlot(int imageSlot) {
  for (KitMovie& m : gKitMovies)
    if (m.used && m.imageSlot == imageSlot) return &m;
  return nullptr;
}

KitMovie* MovieOfImage(int image) {
  const int slot = KitImageSlotFromHandle(image);
  return slot < 0 ? nullptr : MovieOfSlot(slot);
}

// ---------------------------------------------------------------------------
// 2. Frames into pixels
// ---------------------------------------------------------------------------

uint16_t YcbcrTo565(int y, int cb, int cr) {
  // Studio-range BT.601, as Theora's encoders write it.
  const int c = 298 * (y - 16), d = cb - 128, e = cr - 128;
  const int r = std::clamp((c + 409 * e + 128) >> 8, 0, 255);
  const int g = std::clamp((c - 100 * d - 208 * e + 128) >> 8, 0, 255);
  const int b = std::clamp((c + 516 * d + 128) >> 8, 0, 255);
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

void ShowDecodedFrame(KitMovie& m) {
  KitImage* img = KitImageAt(m.imageSlot);
  if (!img) return;
  th_ycbcr_buffer buf;
  if (th_decode_ycbcr_out(m.decoder->dec, buf) != 0) return;
  const th_info& info = m.decoder->info;
  const int xdec = (info.pixel_fmt & 1) ? 0 : 1;  // 4:2:0 and 4:2:2 halve the chroma width
  const int ydec = (info.pixel_fmt & 2) ? 0 : 1;  // 4:2:0 halves its height
  const size_t count = static_cast<size_t>(m.width) * m.height;
  if (img->pixels.size() != count) img->pixels.assign(count, 0);
  for (int y = 0; y < m.height; ++y) {
    const int fy = static_cast<int>(info.pic_y) + y;
    const unsigned char* yRow = buf[0].data + static_cast<ptrdiff_t>(fy) * buf[0].stride;
    const unsigned char* cbRow = buf[1].data + static_cast<ptrdiff_t>(fy >> ydec) * buf[1].stride;
    const unsigned char* crRow = buf[2].data + static_cast<ptrdiff_t>(fy >> ydec) * buf[2].stride;
    uint16_t* out = img->pixels.data() + static_cast<size_t>(y) * m.width;
    for (int x = 0; x < m.width; ++x) {
      const int fx = static_cast<int>(info.pic_x) + x;
      out[x] = YcbcrTo565(yRow[fx], cbRow[fx >> xdec], crRow[fx >> xdec]);
    }
  }
  KitImagePixelsChanged(m.imageSlot);
  m.shownFrame = m.decoder->framesDecoded - 1;
}

// (Re)starts decoding from the top and shows frame 0; false on failure.
bool RestartDecoder(KitMovie& m, const char*& why) {
  delete m.decoder;
  m.decoder = new KitMovieDecoder;
  m.shownFrame = -1;
  if (!OpenDecoder(*m.decoder, m.bytes, why)) return false;
  const th_info& info = m.decoder->info;
  m.width = static_cast<int>(info.pic_width);
  m.height = static_cast<int>(info.pic_height);
  m.frameMs = 1000.0 * info.fps_denominator / info.fps_numerator;
  if (!DecodeNextFrame(*m.decoder, m.bytes)) {
    why = m.decoder->failed ? "the first frame is damaged" : "the movie has no frames";
    return false;
  }
  ShowDecodedFrame(m);
  return true;
}

// ---------------------------------------------------------------------------
// 3. Sound track
// ---------------------------------------------------------------------------

void StopMovieSound(KitMovie& m) {
  if (m.soundTail) {
    if (KitSoundChannelStillOurs(m.soundChannel, m.soundSerial)) Mix_HaltChannel(m.soundChannel);
    Mix_FreeChunk(m.soundTail);  // a view: the samples stay with m.sound
    m.soundTail = nullptr;
  }
  m.soundChannel = -1;
}

// Plays the sound track from the movie's position.
void StartMovieSound(KitMovie& m) {
  StopMovieSound(m);
  if (!m.sound || !KitSoundDeviceOpen()) return;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&freq, &format, &channels)) return;
  const Uint32 frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * static_cast<Uint32>(channels);
  const double frames = std::floor(m.positionMs * freq / 1000.0);
  const double offset = frames * frameBytes;
  if (frameBytes == 0 || offset >= m.sound->alen) return;
  const Uint32 at = static_cast<Uint32>(offset);
  m.soundTail = Mix_QuickLoad_RAW(m.sound->abuf + at, m.sound->alen - at);
  if (!m.soundTail) return;
  Mix_VolumeChunk(m.soundTail, KitVolumeToMixer(m.volume));
  m.soundChannel = KitSoundPlayChunk(m.soundTail, 0, m.soundSerial);
}

// ---------------------------------------------------------------------------
// 4. Clock
// ---------------------------------------------------------------------------

double CurrentPositionMs(const KitMovie& m) {
  return m.playing ? m.positionMs + (KitNowMs() - m.playStartMs) : m.positionMs;
}

void EndMovie(KitMovie& m, double atMs) {
  m.playing = false;
  m.ended = true;
  m.positionMs = atMs;
  StopMovieSound(m);
}

void BringUpToClock(KitMovie& m) {
  if (!m.playing || !m.decoder) return;
  double pos = CurrentPositionMs(m);
  for (;;) {
    const long target = static_cast<long>(pos / m.frameMs);
    bool advanced = false;
    while (m.decoder->framesDecoded - 1 < target && DecodeNextFrame(*m.decoder, m.bytes)) advanced = true;
    if (advanced) ShowDecodedFrame(m);
    if (m.decoder->failed) {
      WriteLog("movie: a damaged frame after frame %ld; the movie stops", m.decoder->framesDecoded - 1);
      EndMovie(m, pos);
      return;
    }
    if (m.decoder->framesDecoded - 1 >= target) return;
    // Past the last frame's time: the end, or round again.
    const double lengthMs = m.decoder->framesDecoded * m.frameMs;
    if (!m.loop) {
      EndMovie(m, lengthMs);
      return;
    }
    const char* why = "";
    if (!RestartDecoder(m, why)) {
      WriteLog("movie: cannot start it again (%s)", why);
      EndMovie(m, 0);
      return;
    }
    pos = lengthMs > 0 ? std::fmod(pos - lengthMs, lengthMs) : 0;
    m.positionMs = pos;
    m.playStartMs = KitNowMs();
    StartMovieSound(m);
  }
}

void CloseMovie(KitMovie& m) {
  StopMovieSound(m);
  if (m.sound) Mix_FreeChunk(m.sound);
  delete m.decoder;
  m = KitMovie{};
}

}  // namespace

// ---------------------------------------------------------------------------
// 5. Hooks for the image loader
// ---------------------------------------------------------------------------

int KitOpenMovieImage(int imageSlot, std::vector<unsigned char>&& bytes, int& w, int& h) {
  KitMovie* spare = nullptr;
  for (KitMovie& m : gKitMovies)
    if (!m.used) {
      spare = &m;
      break;
    }
  if (!spare) {
    WriteLog("movie: %d movies are open already", KIT_MAX_MOVIES);
    return -1;
  }
  KitMovie& m = *spare;
  m = KitMovie{};
  m.used = true;
  m.imageSlot = imageSlot;
  m.bytes = std::move(bytes);
  const char* why = "";
  if (!RestartDecoder(m, why)) {
    WriteLog("movie: %s", why);
    CloseMovie(m);
    return -1;
  }
  if (KitSoundDeviceOpen() && m.decoder->hasVorbis) {
    // The track is decoded whole up front into the device's format; the
    // movies are short, and a resume then only needs an offset.
    SDL_RWops* rw = SDL_RWFromConstMem(m.bytes.data(), static_cast<int>(m.bytes.size()));
    m.sound = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!m.sound) WriteLog("movie: the sound track cannot be decoded (%s); playing silent", Mix_GetError());
  }
  w = m.width;
  h = m.height;
  return 0;
}

void KitUpdateMovieImage(int imageSlot) {
  if (KitMovie* m = MovieOfSlot(imageSlot)) BringUpToClock(*m);
}

void KitCloseMovieImage(int imageSlot) {
  if (KitMovie* m = MovieOfSlot(imageSlot)) CloseMovie(*m);
}

void KitMovieShutdown() {
  for (KitMovie& m : gKitMovies)
    if (m.used) CloseMovie(m);
}

// ---------------------------------------------------------------------------
// 6. Movie operations
// ---------------------------------------------------------------------------

int PlayImageMovie(int image, int playType, int /*reserved*/) {
  KitMovie* m = MovieOfImage(image);
  if (!m) {
    WriteLog("PlayImageMovie: not a movie (%d)", image);
    return -1;
  }
  if (playType != PLAY_ONCE && playType != PLAY_LOOP) {
    WriteLog("PlayImageMovie: unknown play type %d", playType);
    return -1;
  }
  m->loop = playType == PLAY_LOOP;
  if (m->playing) return 0;
  if (m->ended) {
    // Played to its end (or stopped by damage): a new play starts over.
    const char* why = "";
    if (!RestartDecoder(*m, why)) {
      WriteLog("PlayImageMovie: %s", why);
      return -1;
    }
    m->ended = false;
    m->positionMs = 0;
  }
  m->playing = true;
  m->playStartMs = KitNowMs();
  StartMovieSound(*m);
  return 0;
}

int PauseImageMovie(int image, int /*reserved*/) {
  KitMovie* m = MovieOfImage(image);
  if (!m) {
    WriteLog("PauseImageMovie: not a movie (%d)", image);
    return -1;
  }
  BringUpToClock(*m);
  if (m->playing) {
    m->positionMs = CurrentPositionMs(*m);
    m->playing = false;
    StopMovieSound(*m);
  }
  return 0;
}

int IsImageMoviePlaying(int image) {
  // Anything that is not a playing movie answers 0, a failed load's -1
  // included, so a caller's "while playing" loop simply does not run.
  KitMovie* m = MovieOfImage(image);
  if (!m) return 0;
  BringUpToClock(*m);
  return m->playing ? 1 : 0;
}

int SetImageMovieVolume(int volume, int image) {
  KitMovie* m = MovieOfImage(image);
  if (!m) {
    WriteLog("SetImageMovieVolume: not a movie (%d)", image);
    return -1;
  }
  m->volume = std::clamp(volume, 0, 10000);
  if (m->soundTail) Mix_VolumeChunk(m->soundTail, KitVolumeToMixer(m->volume));
  return 0;
}

int GetImageMovieVolume(int image) {
  KitMovie* m = MovieOfImage(image);
  return m ? m->volume : -1;
}

size_t KitMovieMemory() {
  size_t bytes = 0;
  for (const KitMovie& m : gKitMovies)
    if (m.used) bytes += m.bytes.capacity();
  return bytes;
}
