// kit_movie.cpp - Ogg Theora movies played as images.
//
// Sections:
//   1. Decoder: finding the Theora stream, headers, packets
//   2. Frames into the image's 5-6-5 pixels
//   3. The worker: frames decoded ahead on a thread of the movie's own
//   4. Sound track (only with an audio device)
//   5. Clock: bringing the frame up to the movie's position
//   6. Hooks for the image loader
//   7. Movie operations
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
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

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

// Finds the Theora stream and reads its headers. On failure writes why
// into `why`.
bool ReadHeaders(KitMovieDecoder& d, const std::vector<unsigned char>& bytes, const char*& why) {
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
  return true;
}

// The decoder proper, from the headers read (its frame stores made and
// cleared: milliseconds for a full-screen movie).
bool StartDecoder(KitMovieDecoder& d, const char*& why) {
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

// The decoder's latest frame into width x height pixels; false when it has none.
bool ConvertFrame(KitMovieDecoder& d, int width, int height, KitPixels& pixels) {
  th_ycbcr_buffer buf;
  if (th_decode_ycbcr_out(d.dec, buf) != 0) return false;
  const th_info& info = d.info;
  const int xdec = (info.pixel_fmt & 1) ? 0 : 1;  // 4:2:0 and 4:2:2 halve the chroma width
  const int ydec = (info.pixel_fmt & 2) ? 0 : 1;  // 4:2:0 halves its height
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const int fy = static_cast<int>(info.pic_y) + y;
    const unsigned char* yRow = buf[0].data + static_cast<ptrdiff_t>(fy) * buf[0].stride;
    const unsigned char* cbRow = buf[1].data + static_cast<ptrdiff_t>(fy >> ydec) * buf[1].stride;
    const unsigned char* crRow = buf[2].data + static_cast<ptrdiff_t>(fy >> ydec) * buf[2].stride;
    uint16_t* out = pixels.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const int fx = static_cast<int>(info.pic_x) + x;
      out[x] = YcbcrTo565(yRow[fx], cbRow[fx >> xdec], crRow[fx >> xdec]);
    }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. The worker
// ---------------------------------------------------------------------------
// A movie's frames are decoded and turned into pixels by a thread of its own,
// a frame or two ahead of the one shown, so that the game's thread only swaps
// a finished frame into the picture when the clock reaches it (a key frame of
// a full-screen movie costs a refresh and more to decode). What the worker
// makes goes to the game's thread as a row of events, in order: each frame
// of a round (a play from the top), then the round's end. A frame the clock
// has already passed is decoded (the next ones are built on it) but not
// turned into pixels. At a round's end the worker starts the next round by
// itself while the movie loops, else when asked (a new play). Where no thread
// can be had, the game's thread does the same steps itself when it needs a
// frame.

namespace {

// Frames with pixels ready ahead of the one shown: enough to ride out a key
// frame on a busy machine, and the memory stays a few frames'.
constexpr int kFramesAhead = 2;
// Frame buffers a movie has at most: the picture's and those ahead. The
// worker waits for one to come back rather than make more while the game's
// thread has not yet given the last ones back.
constexpr int kBuffers = kFramesAhead + 1;
// In a window a draw waits this long for a frame the worker has not finished;
// past it the frame before stays up and the due one follows at a later draw.
// Headless, where a test must see the same frames on any machine, it waits
// until the frame is there.
constexpr int kWindowWaitMs = 8;

struct MovieEvent {
  long round = 0;
  long index = -1;                 // frame number in its round; -1: the round's end
  bool hasPixels = false;          // false for a frame passed over, and for an end
  KitPixels pixels;
  // The round's end:
  long frames = 0;                 // frames the round had
  bool damaged = false;            // a packet the decoder refused ended it
  const char* why = nullptr;       // a round that could not start (no frames): why
};

}  // namespace

struct KitMovieWorker {
  // Set before the thread starts, then only read; or, with `path`, read by
  // the stepping thread at its first step (then only read).
  std::vector<unsigned char> bytes;        // the whole file
  std::string path;                        // a movie opened deferred: its game path
  bool wantSound = false;                  // a sound device is open: the track is decoded for it
  // The game's thread only.
  std::thread thread;
  bool threaded = false;
  // Under the lock.
  std::mutex lock;
  std::condition_variable wake;            // for the worker: room, a round asked for, the stop
  std::condition_variable ready;           // for the game's thread: an event, or nothing more to come
  std::deque<MovieEvent> events;
  int framesReady = 0;                     // events holding pixels
  std::vector<KitPixels> spare;            // buffers given back, for the next frames
  int buffers = 0;                         // frame buffers made, the picture's own included
  bool stop = false;
  bool loop = false;                       // the movie loops: a good round's end starts the next
  long roundAsked = 0;                     // the latest round the game's thread asked for
  long wantRound = 0, wantFrame = 0;       // frames before this one are behind the clock
  bool working = false;                    // a step is under way (its lock let go)
  long round = -1;                         // round being decoded
  bool roundOpen = false;                  // started, and its end not yet sent
  bool roundGood = true;                   // the last round ended at the end of the video
  bool lastPassedOver = false;             // the last frame sent had no pixels
  // The first round's headers and sound track (the worker writes them
  // before its first frame; the game's thread takes the sound).
  int width = 0, height = 0;
  double frameMs = 0;
  Mix_Chunk* sound = nullptr;
  bool soundTried = false;                 // a track there to decode, and a device to decode it for
  std::string soundWhy;                    // why it could not be decoded
  // The stepping thread's own (the worker's, or the game's thread without one).
  std::unique_ptr<KitMovieDecoder> decoder;
};

KitMovieCounts gKitMovieCounts;
bool gKitMovieNoWorkers = false;

namespace {

bool HasWork(const KitMovieWorker& w) {
  if (w.roundOpen) return w.framesReady < kFramesAhead && (!w.spare.empty() || w.buffers < kBuffers);
  return w.roundAsked > w.round || (w.loop && w.roundGood);
}

void SendEnd(KitMovieWorker& w, long frames, bool damaged, const char* why) {
  MovieEvent e;
  e.round = w.round;
  e.frames = frames;
  e.damaged = damaged;
  e.why = why;
  w.events.push_back(std::move(e));
  w.roundOpen = false;
  w.roundGood = !damaged && frames > 0;
  w.ready.notify_all();
}

KitPixels TakeSpare(KitMovieWorker& w) {
  KitPixels pixels;
  if (!w.spare.empty()) {
    pixels = std::move(w.spare.back());
    w.spare.pop_back();
  } else {
    ++w.buffers;   // made by the conversion
  }
  return pixels;
}

// A frame to the game's thread, with its pixels when it has them; `taken`:
// `pixels` came from TakeSpare.
void Send(KitMovieWorker& w, MovieEvent& e, KitPixels& pixels, bool taken) {
  if (e.hasPixels) {
    e.pixels = std::move(pixels);
    ++w.framesReady;
  } else if (pixels.capacity() > 0) {
    w.spare.push_back(std::move(pixels));
  } else if (taken) {
    --w.buffers;   // made for a frame the decoder then had no picture of
  }
  w.events.push_back(std::move(e));
  w.ready.notify_all();
}

// One step: a round started, or one frame (or a round's end) sent. Called
// with the lock held and HasWork true; lets the lock go around the decoding.
void Step(KitMovieWorker& w, std::unique_lock<std::mutex>& hold) {
  w.working = true;
  if (!w.roundOpen) {
    ++w.round;
    hold.unlock();
    auto d = std::make_unique<KitMovieDecoder>();
    const char* why = "";
    bool readOk = true;
    if (!w.path.empty() && w.bytes.empty()) {
      std::vector<unsigned char> bytes;
      readOk = KitReadFile(w.path.c_str(), bytes) == 0 && !bytes.empty();
      if (!readOk) why = "the file cannot be read";
      hold.lock();
      w.bytes = std::move(bytes);
      hold.unlock();
    }
    const bool opened = readOk && ReadHeaders(*d, w.bytes, why) && StartDecoder(*d, why);
    const bool first = opened && w.width == 0;
    Mix_Chunk* sound = nullptr;
    std::string soundWhy;
    if (first && w.wantSound && d->hasVorbis) {
      // The sound track is decoded whole up front into the device's format
      // (a resume then only needs an offset), before the first frame: the
      // load has both when it returns.
      SDL_RWops* rw = SDL_RWFromConstMem(w.bytes.data(), static_cast<int>(w.bytes.size()));
      sound = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
      if (!sound) soundWhy = Mix_GetError();
    }
    hold.lock();
    w.lastPassedOver = false;
    if (opened) {
      if (first) {
        // The picture's size and pace, and the sound, for the game's thread.
        const th_info& info = d->info;
        w.width = static_cast<int>(info.pic_width);
        w.height = static_cast<int>(info.pic_height);
        w.frameMs = 1000.0 * info.fps_denominator / info.fps_numerator;
        w.sound = sound;
        w.soundTried = w.wantSound && d->hasVorbis;
        w.soundWhy = std::move(soundWhy);
      }
      w.decoder = std::move(d);
      w.roundOpen = true;
    } else {
      SendEnd(w, 0, true, why);   // a round of no frames
    }
    w.working = false;
    return;
  }
  KitMovieDecoder& d = *w.decoder;
  hold.unlock();
  const bool decoded = DecodeNextFrame(d, w.bytes);
  hold.lock();
  if (!decoded) {
    const long frames = d.framesDecoded;
    if (w.lastPassedOver && frames > 0 && !w.stop) {
      // The last frame was passed over for the clock, but the clock is past
      // the end: it stays up, so it is wanted after all (the decoder still
      // holds it after a packet it refused).
      MovieEvent last;
      last.round = w.round;
      last.index = frames - 1;
      KitPixels pixels = TakeSpare(w);
      hold.unlock();
      last.hasPixels = ConvertFrame(d, w.width, w.height, pixels);
      hold.lock();
      Send(w, last, pixels, true);
    }
    const char* why = frames > 0 ? nullptr : d.failed ? "the first frame is damaged" : "the movie has no frames";
    SendEnd(w, frames, d.failed, why);
    std::unique_ptr<KitMovieDecoder> done = std::move(w.decoder);
    hold.unlock();
    done.reset();             // its frame stores go now, not at the next round
    hold.lock();
    w.working = false;
    return;
  }
  MovieEvent e;
  e.round = w.round;
  e.index = d.framesDecoded - 1;
  w.lastPassedOver = w.stop || (w.wantRound == w.round && e.index < w.wantFrame);
  KitPixels pixels;
  if (!w.lastPassedOver) {
    pixels = TakeSpare(w);
    hold.unlock();
    e.hasPixels = ConvertFrame(d, w.width, w.height, pixels);
    hold.lock();
  }
  Send(w, e, pixels, !w.lastPassedOver);
  w.working = false;
}

void WorkerMain(KitMovieWorker* w) {
  const KitThreadScope scope;
  std::unique_lock<std::mutex> hold(w->lock);
  for (;;) {
    w->wake.wait(hold, [w] { return w->stop || HasWork(*w); });
    if (w->stop) break;
    Step(*w, hold);
    w->ready.notify_all();   // a game's thread waiting for it to be idle looks again
  }
  // Nothing more comes: a game's thread waiting is let go.
  w->ready.notify_all();
}

void StartWorker(KitMovieWorker& w) {
  if (gKitMovieNoWorkers) return;
  // No thread to be had: the game's thread decodes each frame as it needs it.
  if (!KitStartThread(w.thread, "hz-movie", [&w] { WorkerMain(&w); })) return;
  w.threaded = true;
  ++gKitMovieCounts.workers;
}

void StopWorker(KitMovieWorker* w) {
  if (!w) return;
  if (w->threaded) {
    {
      std::lock_guard<std::mutex> hold(w->lock);
      w->stop = true;
    }
    w->wake.notify_all();
    w->thread.join();   // at most the frame it is decoding
    w->threaded = false;
    --gKitMovieCounts.workers;
  }
  if (w->sound) Mix_FreeChunk(w->sound);   // a load that failed after it
  delete w;
}

// Frames before `frame` of `round` need no pixels any more.
void WantFrom(KitMovie& m, long round, long frame) {
  KitMovieWorker& w = *m.worker;
  std::lock_guard<std::mutex> hold(w.lock);
  w.wantRound = round;
  w.wantFrame = frame;
}

using WaitUntil = std::chrono::steady_clock::time_point;
constexpr WaitUntil kNoLimit = WaitUntil::max();

// Until when a draw may wait for the worker: in a window kWindowWaitMs from
// now, headless without a limit.
WaitUntil DrawWaitLimit() {
  if (KitDrawsWaitForWorkers()) return kNoLimit;
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(kWindowWaitMs);
}

// The next event of the movie, waited for if the worker has not sent it yet
// (no longer than `limit`); false when none came.
bool NextEvent(KitMovie& m, MovieEvent& out, WaitUntil limit) {
  KitMovieWorker& w = *m.worker;
  std::unique_lock<std::mutex> hold(w.lock);
  if (w.events.empty()) {
    if (!w.threaded) {
      while (w.events.empty() && HasWork(w)) Step(w, hold);
      if (!w.events.empty() && w.events.back().hasPixels) ++gKitMovieCounts.decodedHere;
    } else {
      ++gKitMovieCounts.waits;
      const KitWorkerWait timing(limit != kNoLimit ? "a movie's next frame" : "a movie's first frame");
      // A worker idle with nothing to do sends nothing more: not waited for.
      const auto arrived = [&w] { return !w.events.empty() || w.stop || (!w.working && !HasWork(w)); };
      if (limit != kNoLimit)
        w.ready.wait_until(hold, limit, arrived);
      else
        w.ready.wait(hold, arrived);
    }
    if (w.events.empty()) return false;
  }
  out = std::move(w.events.front());
  w.events.pop_front();
  if (out.hasPixels) {
    --w.framesReady;
    if (w.threaded) w.wake.notify_one();
  }
  return true;
}

void GiveBack(KitMovie& m, KitPixels&& pixels) {
  if (pixels.capacity() == 0) return;
  KitMovieWorker& w = *m.worker;
  {
    std::lock_guard<std::mutex> hold(w.lock);
    w.spare.push_back(std::move(pixels));
  }
  if (w.threaded) w.wake.notify_one();
}

// The frame into the image's pixels: a swap, its old buffer to the worker.
void ShowFrame(KitMovie& m, MovieEvent& e) {
  KitImage* img = KitImageAt(m.imageSlot);
  if (!img) return;
  img->pixels.swap(e.pixels);
  GiveBack(m, std::move(e.pixels));
  e.hasPixels = false;
  KitImagePixelsChanged(m.imageSlot);
  m.shownFrame = e.index;
  ++gKitMovieCounts.framesShown;
}

// Starts the next round from the top and shows its first frame (waited for);
// false, with why in `why`, when it cannot start.
bool StartNextRound(KitMovie& m, const char*& why) {
  KitMovieWorker& w = *m.worker;
  ++m.round;
  m.takenFrame = -1;
  {
    std::lock_guard<std::mutex> hold(w.lock);
    w.roundAsked = std::max(w.roundAsked, m.round);
    w.wantRound = m.round;
    w.wantFrame = 0;
  }
  w.wake.notify_all();
  MovieEvent first;
  if (!NextEvent(m, first, kNoLimit)) {
    why = "the movie's decoder stopped";
    return false;
  }
  if (first.index < 0) {
    why = first.why ? first.why : "the movie has no frames";
    return false;
  }
  m.takenFrame = first.index;
  if (first.hasPixels) ShowFrame(m, first);
  return true;
}

void SetWorkerLoop(KitMovie& m) {
  KitMovieWorker& w = *m.worker;
  {
    std::lock_guard<std::mutex> hold(w.lock);
    w.loop = m.loop;
  }
  w.wake.notify_all();
}

// ---------------------------------------------------------------------------
// 4. Sound track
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
// 5. Clock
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

// The first frame of a movie opened deferred, from the worker when it has
// sent it (waited for up to `limit`): its size, pace and sound taken as an
// open at once takes them, and a play asked meanwhile starts from it. A
// movie that cannot be played ends, named in the log as a load's failure.
// False while it is still to come.
bool TakeFirstFrame(KitMovie& m, WaitUntil limit);

void BringUpToClock(KitMovie& m) {
  if (!m.worker) return;
  if (m.firstPending && !TakeFirstFrame(m, DrawWaitLimit())) return;
  if (!m.playing) return;
  double pos = CurrentPositionMs(m);
  for (;;) {
    const long target = static_cast<long>(pos / m.frameMs);
    if (m.takenFrame >= target) return;
    WantFrom(m, m.round, target);
    // Every frame up to the due one is taken in order; only the due one
    // (or, in a window, the latest that is there) goes into the picture.
    MovieEvent latest, e;
    bool end = false;
    const WaitUntil limit = DrawWaitLimit();
    while (m.takenFrame < target && NextEvent(m, e, limit)) {
      if (e.index < 0) {
        end = true;
        break;
      }
      m.takenFrame = e.index;
      if (e.hasPixels) {
        GiveBack(m, std::move(latest.pixels));
        latest = std::move(e);
      }
    }
    if (latest.hasPixels) ShowFrame(m, latest);
    if (!end) return;   // up to the clock, or (in a window) the rest at a later draw
    if (e.damaged && e.frames > 0) {
      WriteLog("movie: a damaged frame after frame %ld; the movie stops", e.frames - 1);
      EndMovie(m, pos);
      return;
    }
    // Past the last frame's time: the end, or round again.
    const double lengthMs = e.frames * m.frameMs;
    if (!m.loop || e.frames == 0) {
      if (e.frames == 0) WriteLog("movie: cannot start it again (%s)", e.why ? e.why : "no frames");
      EndMovie(m, e.frames == 0 ? 0 : lengthMs);
      return;
    }
    const char* why = "";
    if (!StartNextRound(m, why)) {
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
  StopWorker(m.worker);
  m = KitMovie{};
}

}  // namespace

// ---------------------------------------------------------------------------
// 6. Hooks for the image loader
// ---------------------------------------------------------------------------

namespace {

// A free movie record for the picture, its worker made (not started yet).
KitMovie* NewMovie(int imageSlot, std::string& why) {
  for (KitMovie& m : gKitMovies)
    if (!m.used) {
      m = KitMovie{};
      m.used = true;
      m.imageSlot = imageSlot;
      m.worker = new KitMovieWorker;
      m.worker->wantSound = KitSoundDeviceOpen();
      return &m;
    }
  why = std::to_string(KIT_MAX_MOVIES) + " movies are open already";
  return nullptr;
}

// The first frame into the picture, with the size, pace and sound the
// worker found before it.
void TakeOpening(KitMovie& m, MovieEvent& first) {
  KitMovieWorker& worker = *m.worker;
  std::string soundWhy;
  bool soundFailed = false;
  {
    std::lock_guard<std::mutex> hold(worker.lock);
    m.width = worker.width;
    m.height = worker.height;
    m.frameMs = worker.frameMs;
    m.sound = worker.sound;
    worker.sound = nullptr;
    soundFailed = worker.soundTried && !m.sound;
    soundWhy = worker.soundWhy;
  }
  if (soundFailed) WriteLog("movie: the sound track cannot be decoded (%s); playing silent", soundWhy.c_str());
  m.takenFrame = first.index;
  ShowFrame(m, first);   // the frame's buffer becomes the picture's own
  if (KitImage* img = KitImageAt(m.imageSlot)) {
    img->w = m.width;
    img->h = m.height;
    if (img->pixels.size() != static_cast<size_t>(m.width) * m.height)
      img->pixels.assign(static_cast<size_t>(m.width) * m.height, 0);
  }
}

const char* OpeningFailure(const MovieEvent& first) {
  return first.index < 0 && first.why ? first.why : "the first frame is damaged";
}

bool TakeFirstFrame(KitMovie& m, WaitUntil limit) {
  MovieEvent first;
  if (!NextEvent(m, first, limit)) {
    if (limit != kNoLimit && !m.worker->stop) return false;   // still to come
    first = MovieEvent{};
    first.why = "the movie's decoder stopped";
  }
  m.firstPending = false;
  if (first.index < 0 || !first.hasPixels) {
    WriteLog("LoadImageFile: cannot open the movie %s (%s)", m.gamePath.c_str(), OpeningFailure(first));
    EndMovie(m, 0);
    return false;
  }
  TakeOpening(m, first);
  // A play asked before its first frame came starts now.
  if (m.playing) {
    m.playStartMs = KitNowMs();
    StartMovieSound(m);
  }
  return true;
}

}  // namespace

int KitOpenMovieImage(int imageSlot, std::vector<unsigned char>&& bytes, int& w, int& h, std::string& why) {
  KitMovie* made = NewMovie(imageSlot, why);
  if (!made) return -1;
  KitMovie& m = *made;
  // Everything from the headers on is the worker's; the load waits for the
  // first frame (or why there is none), so a bad file still fails it and
  // the first frame is in the picture before the load returns, as a still's is.
  m.worker->bytes = std::move(bytes);
  StartWorker(*m.worker);
  MovieEvent first;
  if (!NextEvent(m, first, kNoLimit) || first.index < 0 || !first.hasPixels) {
    why = OpeningFailure(first);
    CloseMovie(m);
    return -1;
  }
  TakeOpening(m, first);
  w = m.width;
  h = m.height;
  return 0;
}

int KitOpenMovieImageDeferred(int imageSlot, const char* gamePath, std::string& why) {
  KitMovie* made = NewMovie(imageSlot, why);
  if (!made) return -1;
  made->firstPending = true;
  made->gamePath = gamePath;
  made->worker->path = gamePath;
  StartWorker(*made->worker);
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

void KitMovieAwaitWorker(int image) {
  KitMovie* m = MovieOfImage(image);
  if (!m || !m->worker || !m->worker->threaded) return;
  KitMovieWorker& w = *m->worker;
  std::unique_lock<std::mutex> hold(w.lock);
  w.ready.wait(hold, [&w] { return w.stop || (!w.working && !HasWork(w)); });
}

// ---------------------------------------------------------------------------
// 7. Movie operations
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
  SetWorkerLoop(*m);
  if (m->playing) return 0;
  if (m->ended) {
    // Played to its end (or stopped by damage): a new play starts over.
    const char* why = "";
    if (!StartNextRound(*m, why)) {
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
  for (const KitMovie& m : gKitMovies) {
    if (!m.used || !m.worker) continue;
    KitMovieWorker& w = *m.worker;
    std::lock_guard<std::mutex> hold(w.lock);
    bytes += w.bytes.capacity();
    for (const MovieEvent& e : w.events) bytes += e.pixels.capacity() * sizeof(uint16_t);
    for (const KitPixels& p : w.spare) bytes += p.capacity() * sizeof(uint16_t);
  }
  return bytes;
}
