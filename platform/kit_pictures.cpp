// kit_pictures.cpp - the kit's pictures: their records and handles, loading
// (with the "_a" alpha companion, and movies), decoding on workers ahead of
// their draws, letting large ones' pixels go and decoding them again, release.
// The renderer (kit_draw.cpp) draws them; kit_draw_local.h is what the two share.
//
// Index
//   1. Picture records and counters
//   2. Spare buffers, and buffers freed on workers
//   3. Decoding into pictures (sinks, the "_a" companion's name)
//   4. Large pictures held decoded within a budget
//   5. Pictures decoded again on workers (deferred loads, pixels let go)
//   6. Pictures prepared ahead (PrepareImageFiles and its workers)
//   7. Loading (LoadImageFile, deferred loads, the scene loader's loads, movies)
//   8. Letting go, asking ahead, release, size, memory use
//   9. What the renderer asks: a picture to draw, a frame shown, a reset
//
// Threads: only the game's thread touches the picture records; the workers
// (hz-prepare and hz-letgo in kit_thread.h) work on jobs of their own, under
// the locks of sections 2, 5 and 6.
#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/kit.h"
#include "platform/kit_draw_local.h"

//============================================================================
// 1. Picture records and counters
//============================================================================
namespace {

KitHandleTable g_imageHandles;
std::deque<KitImage> g_images;
// Pictures loaded or drawn count up on this (section 5 lets the large ones
// drawn longest ago give up their pixels). What was loaded or drawn since
// the last frame was shown stays decoded whatever the budget says: a frame,
// or an animation loaded all at once, larger than the budget must not
// decode its own pictures twice.
uint64_t g_useCount = 0;
uint64_t g_frameStartUse = 0;
// Frames shown since the kit started, and draws that found their picture's
// pixels missing with no decode asked for before their frame
// (GetLateDecodeCount).
uint64_t g_framesShown = 0;
long g_lateDecodes = 0;
long g_drawThreadDecodes = 0;   // of them, those the game's thread decoded itself
long g_gameThreadPictureReads = 0;   // whole picture files the game's thread read
long g_gameThreadPictureHeadReads = 0;   // and picture files' heads

// A whole picture file read on the game's thread.
int ReadPictureFileHere(const char* gamePath, std::vector<unsigned char>& out) {
  ++g_gameThreadPictureReads;
  return KitReadFile(gamePath, out);
}

// The head of a picture file read on the game's thread (a deferred load): it
// opens the file as a whole read does, and a small picture comes whole with it.
int ReadPictureHeadHere(const char* gamePath, size_t most, std::vector<unsigned char>& out, size_t& whole) {
  ++g_gameThreadPictureHeadReads;
  return KitReadFileHead(gamePath, most, out, whole);
}
long g_pictureDecodes = 0;      // every decode of a picture loaded deferred or let go

// LetUndrawnPicturesGo: frames still to be shown before it acts (0: nothing
// pending), and the use count when it was asked.
int g_undrawnCountdown = 0;
uint64_t g_undrawnMark = 0;

// Defined in sections 2 to 8; the renderer's calls in section 9 use them.
void ForgetPreparedPictures();
void ForgetSpareBuffers();
void HandOverFreedBuffers(bool trim);
void FreeBinnedBuffersHere();
void LetUndrawnPicturesGoWhenDue();
void TakeFinishedRedecodes();
void StopRedecodeWorkers();
unsigned Processors();

}  // namespace

namespace {

//============================================================================
// 2. Spare buffers, and buffers freed on workers
//============================================================================
//----------------------------------------------------------------------------
// Spare buffers. An effect animation decodes a full-screen frame for each
// display frame and lets the frame before it go (LetImagePixelsGo) just
// before. In a fresh buffer every page is first touched by the decode, which
// the kernel then supplies and clears one fault at a time (the larger part of
// such a frame's cost): the buffers let go so are kept for the decodes of the
// same frame, and what none took is freed once the frame is shown. Workers
// decoding ahead take them too, hence the lock.
//----------------------------------------------------------------------------
constexpr size_t kSpareMinBytes = size_t{256} << 10;   // smaller ones come cheaply from the heap
constexpr size_t kSpareCount = 4;                       // of each kind: two effects' frames and a little more

struct SpareBuffers {
  std::mutex lock;
  std::vector<KitPixels> pixels;
  std::vector<KitAlpha> alpha;
  size_t Bytes() const {
    size_t n = 0;
    for (const KitPixels& v : pixels) n += v.capacity() * sizeof(uint16_t);
    for (const KitAlpha& v : alpha) n += v.capacity();
    return n;
  }
};
// Never destroyed, as the pictures decoded ahead are not: a worker may still
// take a buffer while the program ends.
SpareBuffers& g_spare = *new SpareBuffers;

std::vector<KitPixels>& SpareList(KitPixels*) { return g_spare.pixels; }
std::vector<KitAlpha>& SpareList(KitAlpha*) { return g_spare.alpha; }

void FreeLater(KitPixels& v);   // below: into the bin a worker frees
void FreeLater(KitAlpha& v);

// `v` empty afterwards; a large buffer is kept, in place of a smaller spare
// when every place is taken.
template <class V>
void GiveSpare(V& v) {
  V gone;
  gone.swap(v);
  if (gone.capacity() * sizeof(typename V::value_type) < kSpareMinBytes) return;
  gone.clear();
  std::lock_guard<std::mutex> hold(g_spare.lock);
  std::vector<V>& list = SpareList(static_cast<V*>(nullptr));
  if (list.size() < kSpareCount) {
    list.push_back(std::move(gone));
    return;
  }
  auto smallest = std::min_element(list.begin(), list.end(),
                                   [](const V& a, const V& b) { return a.capacity() < b.capacity(); });
  if (smallest->capacity() < gone.capacity()) smallest->swap(gone);
  // What is not kept is freed outside the lock: on a worker, here; on the
  // game's thread, by a worker too (FreeLater), as giving a large buffer's
  // pages back costs the freeing thread the other processors' flushes.
  if (KitOnGameThread()) FreeLater(gone);
}

// `v` sized to n values, left unset (its caller writes every one): a spare
// buffer that holds n and is no more than twice that, else a new one.
template <class V>
void TakeSpare(V& v, size_t n) {
  if (v.capacity() < n && n * sizeof(typename V::value_type) >= kSpareMinBytes) {
    std::lock_guard<std::mutex> hold(g_spare.lock);
    std::vector<V>& list = SpareList(static_cast<V*>(nullptr));
    auto best = list.end();
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->capacity() >= n && it->capacity() / 2 <= n && (best == list.end() || it->capacity() < best->capacity()))
        best = it;
    if (best != list.end()) {
      v.swap(*best);
      list.erase(best);
    }
  }
  v.clear();
  v.resize(n);
}

void GiveSpare(KitImage& img) {
  GiveSpare(img.pixels);
  GiveSpare(img.alpha);
}

// Buffers let go and not kept, on their way to a decode worker that frees
// them: giving a picture's pages back to the system costs the freeing
// thread the other processors' address-translation flushes (15-30 ms for a
// scene's pictures on a busy machine), which is no work for the thread that
// draws the next frame. The game's thread only.
struct FreedBuffers {
  std::vector<KitPixels> pixels;
  std::vector<KitAlpha> alpha;
  std::vector<std::vector<KitSpan>> spans;
  std::vector<std::vector<uint32_t>> rowSpans;
  bool Empty() const { return pixels.empty() && alpha.empty() && spans.empty() && rowSpans.empty(); }
  size_t Bytes() const {
    size_t n = 0;
    for (const KitPixels& v : pixels) n += v.capacity() * sizeof(uint16_t);
    for (const KitAlpha& v : alpha) n += v.capacity();
    for (const auto& v : spans) n += v.capacity() * sizeof(KitSpan);
    for (const auto& v : rowSpans) n += v.capacity() * sizeof(uint32_t);
    return n;
  }
};
// Past this much handed over and not yet freed, a worker frees before its
// next decode: a scene's worth of let-go pictures otherwise stays held while
// decodes keep coming, longest on a busy machine, where the workers wait
// for a processor.
constexpr size_t kFreeFirstBytes = size_t{8} << 20;
FreedBuffers g_freeLater;

void FreeBinnedBuffersHere() { g_freeLater = FreedBuffers{}; }

template <class V>
void PutInBin(std::vector<V>& bin, V& v) {
  if (v.capacity() == 0) return;
  bin.emplace_back();
  bin.back().swap(v);
}

void FreeLater(KitPixels& v) { PutInBin(g_freeLater.pixels, v); }
void FreeLater(KitAlpha& v) { PutInBin(g_freeLater.alpha, v); }

void ForgetSpareBuffers() {
  std::lock_guard<std::mutex> hold(g_spare.lock);
  for (KitPixels& v : g_spare.pixels) PutInBin(g_freeLater.pixels, v);
  for (KitAlpha& v : g_spare.alpha) PutInBin(g_freeLater.alpha, v);
  std::vector<KitPixels>().swap(g_spare.pixels);
  std::vector<KitAlpha>().swap(g_spare.alpha);
}

//============================================================================
// 3. Decoding into pictures (sinks, the "_a" companion's name)
//============================================================================
// Colour rows into a picture's 5-6-5 pixels (and alpha, when it has one).
// The rows start unset, as every decoder hands over every row top down; one
// that stops short leaves the rest black and clear (FillRest).
struct PictureSink final : KitPictureSink {
  KitImage& img;
  int rows = 0;   // rows handed over, from the top
  explicit PictureSink(KitImage& target) : img(target) {}
  bool Begin(int w, int h, bool hasAlpha) override {
    img.w = w;
    img.h = h;
    TakeSpare(img.pixels, static_cast<size_t>(w) * h);
    if (hasAlpha) TakeSpare(img.alpha, img.pixels.size());
    else img.alpha.clear();
    rows = 0;
    return true;
  }
  void Row(int y, const unsigned char* p) override {
    uint16_t* out = img.pixels.data() + static_cast<size_t>(y) * img.w;
    for (int x = 0; x < img.w; ++x) {
      const unsigned char* px = p + x * 4;
      uint16_t c = Pack565(px[0], px[1], px[2]);
      // Only true black is the transparent colour: a near-black that packs
      // to 0 keeps the faintest green instead.
      if (c == 0 && (px[0] | px[1] | px[2])) c = 0x0020;
      out[x] = c;
    }
    if (!img.alpha.empty()) {
      // The width in a local: a byte store could alias the picture record,
      // which would have the loop read it again after every pixel.
      const int w = img.w;
      uint8_t* a = img.alpha.data() + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) a[x] = p[x * 4 + 3];
    }
    rows = std::max(rows, y + 1);
  }
  void FillRest() {
    if (rows >= img.h) return;
    const size_t from = static_cast<size_t>(rows) * img.w;
    std::fill(img.pixels.begin() + static_cast<ptrdiff_t>(from), img.pixels.end(), uint16_t{0});
    if (!img.alpha.empty()) std::fill(img.alpha.begin() + static_cast<ptrdiff_t>(from), img.alpha.end(), uint8_t{0});
  }
};

// The blue channel of a picture as one byte a pixel (alpha companions and
// masks are grey pictures). With a size given, a picture of another size is
// refused. Rows start unset, as in PictureSink.
struct BlueSink final : KitPictureSink {
  KitAlpha& bytes;
  int w = 0, h = 0;
  int wantW = -1, wantH = -1;
  int rows = 0;
  explicit BlueSink(KitAlpha& out) : bytes(out) {}
  bool Begin(int width, int height, bool) override {
    if (wantW >= 0 && (width != wantW || height != wantH)) return false;
    w = width;
    h = height;
    TakeSpare(bytes, static_cast<size_t>(w) * h);
    rows = 0;
    return true;
  }
  void Row(int y, const unsigned char* p) override {
    uint8_t* out = bytes.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) out[x] = p[x * 4 + 2];
    rows = std::max(rows, y + 1);
  }
  void FillRest() {
    if (rows < h) std::fill(bytes.begin() + static_cast<ptrdiff_t>(rows) * w, bytes.end(), uint8_t{0});
  }
};

// Decodes into a sink and fills what the decoder left.
template <class Sink>
bool DecodeInto(const std::vector<unsigned char>& bytes, Sink& sink) {
  if (!KitDecodePicture(bytes, sink)) return false;
  sink.FillRest();
  return true;
}

std::atomic<bool> g_throwInWorkerDecodeForTest{false};

template <class Sink>
bool DecodeDirectInto(const std::vector<unsigned char>& bytes, Sink& sink) {
  if (!KitOnGameThread() && g_throwInWorkerDecodeForTest.exchange(false))
    throw std::runtime_error("a decode thrown for a test");
  if (!KitDecodePictureDirect(bytes, sink)) return false;
  sink.FillRest();
  return true;
}

// "a\b.png" -> "a\b_a.png"; the dot must be in the last name.
std::string CompanionPath(const char* path) {
  const std::string p = path;
  size_t lastSep = std::string::npos, lastDot = std::string::npos;
  for (size_t i = 0; i < p.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (IsShiftJisLeadByte(c) && i + 1 < p.size()) { ++i; continue; }
    if (c == '\\' || c == '/') lastSep = i;
    if (c == '.') lastDot = i;
  }
  if (lastDot == std::string::npos || (lastSep != std::string::npos && lastDot < lastSep))
    return p + "_a";
  return p.substr(0, lastDot) + "_a" + p.substr(lastDot);
}

//============================================================================
// 4. Large pictures held decoded within a budget
//============================================================================
//----------------------------------------------------------------------------
// Large pictures held decoded. The game keeps every picture it has loaded
// until shut-down (effect animations of 16 to 50 full-screen frames,
// backgrounds, standing pictures), so a story run would otherwise hold each
// of them decoded for good. A large still picture keeps its file as read;
// once the large pictures together pass the budget, those drawn longest ago
// let their pixels go, and a draw decodes them again from the same bytes,
// so what is shown does not change.
//----------------------------------------------------------------------------
// About a story scene's backgrounds and standing pictures, the match table
// and the longest effect animation (46 full-screen frames) together.
constexpr size_t kDecodedBudget = size_t{64} << 20;
// Smaller pictures (buttons, tile sheets, faces) always stay decoded.
constexpr size_t kDroppableBytes = size_t{256} << 10;
// A picture loaded deferred waits for its first draw from this size on
// (a few hundred microseconds of decoding); smaller ones are decoded at once.
constexpr size_t kDeferredBytes = size_t{64} << 10;

size_t DecodedBytes(const KitImage& img) {
  return img.pixels.capacity() * sizeof(uint16_t) + img.alpha.capacity() + img.spans.capacity() * sizeof(KitSpan) +
         img.rowSpan.capacity() * sizeof(uint32_t);
}

bool Droppable(const KitImage& img) { return img.kind == IMAGE_STILL && !img.file.empty() && !img.dropped; }
bool UsedThisFrame(const KitImage& img) { return img.lastUse > g_frameStartUse; }

// The decoded pixels of a picture that keeps its file; its next draw
// decodes them again.
// spare: the buffers are kept for this frame's decodes (else freed, by a
// worker once HandOverFreedBuffers has run).
void LetPixelsGo(KitImage& img, bool spare) {
  if (spare) GiveSpare(img);
  PutInBin(g_freeLater.pixels, img.pixels);
  PutInBin(g_freeLater.alpha, img.alpha);
  PutInBin(g_freeLater.spans, img.spans);
  PutInBin(g_freeLater.rowSpans, img.rowSpan);
  img.spansReady = false;
  img.dropped = true;
}


// `keep` is the picture about to be drawn or just loaded.
void TrimDecodedPictures(const KitImage* keep) {
  size_t held = 0;
  for (const KitImage& img : g_images)
    if (Droppable(img)) held += DecodedBytes(img);
  while (held > kDecodedBudget) {
    KitImage* oldest = nullptr;
    for (KitImage& img : g_images)
      if (&img != keep && Droppable(img) && !UsedThisFrame(img) && (!oldest || img.lastUse < oldest->lastUse))
        oldest = &img;
    if (!oldest) break;
    held -= DecodedBytes(*oldest);
    LetPixelsGo(*oldest, false);
  }
  HandOverFreedBuffers(false);
}

// After a load: a large picture keeps its file (and the companion whose
// alpha it took) so that it can be dropped and decoded again.
void KeepFileIfLarge(KitImage& img, std::vector<unsigned char>& file, std::vector<unsigned char>* companion) {
  img.lastUse = ++g_useCount;
  if (img.kind != IMAGE_STILL || DecodedBytes(img) < kDroppableBytes) return;
  img.file = std::move(file);
  img.file.shrink_to_fit();
  if (companion) {
    img.companionFile = std::move(*companion);
    img.companionFile.shrink_to_fit();
  }
  TrimDecodedPictures(&img);
}

// A dropped picture decoded again from its kept bytes, as LoadImageFile
// decoded it; false when that cannot be done now (no memory), and the draw
// is then skipped.
// A picture loaded deferred is decoded here the first time: what loading it
// at once would have refused or logged is logged now, and it then draws what
// that load would have drawn (nothing, or the picture without the alpha).
bool Redecode(KitImage& img) {
  const bool first = !img.deferredPath.empty();
  KitImage fresh;
  PictureSink sink(fresh);
  // A picture whose header its reader did not know takes the size its decode finds.
  const bool sized = img.w > 0 && img.h > 0;
  if (!DecodeInto(img.file, sink) || (sized && (fresh.w != img.w || fresh.h != img.h))) {
    if (first) {
      WriteLog("LoadImageFile: cannot decode %s (%s)", img.deferredPath.c_str(), IMG_GetError());
      std::vector<unsigned char>().swap(img.file);
      std::vector<unsigned char>().swap(img.companionFile);
      std::string().swap(img.deferredPath);
      img.dropped = false;   // and without pixels: never drawn
    }
    return false;
  }
  img.w = fresh.w;
  img.h = fresh.h;
  if (!img.companionFile.empty()) {
    KitAlpha alpha;
    BlueSink blue(alpha);
    blue.wantW = img.w;
    blue.wantH = img.h;
    if (DecodeInto(img.companionFile, blue)) {
      fresh.alpha = std::move(alpha);
    } else if (first) {
      WriteLog("LoadImageFile: alpha companion of %s unreadable or of another size", img.deferredPath.c_str());
      std::vector<unsigned char>().swap(img.companionFile);
    } else {
      return false;
    }
  }
  img.pixels = std::move(fresh.pixels);
  img.alpha = std::move(fresh.alpha);
  img.spansReady = false;
  img.dropped = false;
  std::string().swap(img.deferredPath);
  if (first && DecodedBytes(img) < kDroppableBytes) {
    // A smaller picture stays decoded from now on, as one loaded at once does.
    std::vector<unsigned char>().swap(img.file);
    std::vector<unsigned char>().swap(img.companionFile);
  }
  TrimDecodedPictures(&img);
  return true;
}

//============================================================================
// 5. Pictures decoded again on workers (deferred loads, pixels let go)
//============================================================================
//----------------------------------------------------------------------------
// Pictures decoded again on workers. The pixels of a picture loaded deferred
// or let go are made by a worker thread from its kept files, which the job
// holds (read by the worker, or lent by the picture: moved, not copied, so
// that asking costs the frame nothing for a file of megabytes) until the
// game's thread takes the job over and gives them back: asked
// for ahead (DecodeImageAhead) while the screen before is up, or at the
// latest by the draw that needs them, which then waits for the worker a
// bounded time instead of decoding on the game's thread (a frame that draws
// three new backgrounds would otherwise spend tens of milliseconds of its
// own). Only the game's thread touches the picture records: it takes a
// finished decode over at its draw, at DecodeImageAhead, or once a frame is
// shown. A file the workers' decoders leave (a kind only SDL_image reads,
// damage) is decoded by the game's thread as before, with its log lines.
//----------------------------------------------------------------------------
struct RedecodeJob {
  // The picture's files, moved in by the game's thread before the job is
  // queued and left alone until it is taken over (a job that reads its
  // files: the worker's until finished). A job released with its picture
  // takes them with it, so a worker at them never finds them gone.
  std::vector<unsigned char> file, companion;
  int w = 0, h = 0;
  uint64_t askedFrame = 0;            // frames shown when its pixels were asked for
  // A picture loaded deferred whose files the worker reads (its header was
  // read by the load): the paths, the companion's empty when it has none.
  bool readFiles = false;
  std::string path, companionPath;
  // A reading job of the scene loader's (KitReadying): not even the header
  // was read at the load, so the reader tells the size (w and h, 0 when the
  // header is not one it knows) and whether the companion is there; the
  // companion's path is always set.
  bool sizeFromFile = false;
  // The worker's until finished: a small one it decoded of its own accord,
  // as a load decodes a small picture at once.
  bool selfDecoded = false;
  // The game's thread's: its pixels are wanted (always, unless it reads its files).
  bool pixelsWanted = true;
  // A small picture, which loading decodes at once: decoded as soon as it
  // is read, and a draw that waits for it is no late decode.
  bool atLoad = false;
  // The game's thread's: a reading job held back while drawing is off, so
  // that a picture that is never drawn is never read; queued at its first
  // draw or ask ahead.
  bool parked = false;
  // The game's thread's: its pixels asked for ahead while its files were
  // still being read and its worker had passed the point of decoding them
  // too; asked for again once the read is taken over.
  bool askAfterRead = false;
  // The game's thread's: a letting go of undrawn pictures came while it was
  // under way, and spared it then.
  bool spared = false;
  // Under the queue's lock.
  bool started = false, finished = false, cancelled = false;
  bool decodeToo = true;              // a reading job: decode once read (asked before it was read)
  bool decodeDecided = false;         // a reading job's worker has read, and looked at decodeToo
  // The worker's until finished.
  bool readOk = true;                 // a reading job's file was read whole
  bool decoded = false;               // pixels (and the companion's alpha) of the expected size
  KitImage fresh;
};

struct RedecodeQueue {
  std::mutex lock;
  std::condition_variable wake, done;
  std::deque<std::shared_ptr<RedecodeJob>> waiting;
  std::vector<std::thread> workers;
  bool stopping = false;
  bool noThreads = false;             // none could be started: the game's thread decodes
  bool heldForTest = false;           // KitHoldImageDecodesForTest: no job is taken
  // Let go by the game's thread for a worker to free, then the heap trimmed
  // when `trim`; `freeing` while a worker is at it.
  FreedBuffers toFree;
  bool trim = false, freeing = false;
};
// Never destroyed, as the prepared pictures are not.
RedecodeQueue& g_redecode = *new RedecodeQueue;
// By picture slot; the game's thread only.
std::vector<std::shared_ptr<RedecodeJob>> g_redecodeJobs;
// In a window a draw waits this long for a worker to take its picture; past
// it the game's thread decodes it itself, or waits out a worker that has
// begun it. A job still queued then waits for workers busy at other pictures
// or without a processor of their own (a loaded machine takes them away for
// tens of milliseconds): the game's thread, which has one, decodes it in less
// time than that, so a frame waits about half a refresh for it, not a whole
// moment the player sees. One begun is waited out: its worker has done part
// of the work, and starting it over here costs the frame the whole decode
// into fresh pages, no shorter on a machine that short of processors. The
// picture is drawn in its frame either way. An animation, whose frames are
// decoded one ahead of the one shown, does not draw a frame still decoding
// (ImagePixelsReady): it shows the one before, so that no frame waits.
// Headless, where no one watches and a test must see the same frames on a
// busy machine, it waits for the worker.
constexpr int kDrawWaitMs = 8;
// Two: a scene's next pictures are a few, and the game's own thread and the
// prepare workers want processors too.
constexpr unsigned kRedecodeWorkers = 2;

void RedecodeOnWorker(RedecodeJob& job) {
  PictureSink sink(job.fresh);
  bool ok = DecodeDirectInto(job.file, sink) && job.fresh.w == job.w && job.fresh.h == job.h;
  if (ok && !job.companion.empty()) {
    KitAlpha alpha;
    BlueSink blue(alpha);
    blue.wantW = job.w;
    blue.wantH = job.h;
    ok = DecodeDirectInto(job.companion, blue);
    if (ok) job.fresh.alpha = std::move(alpha);
  }
  if (ok) EnsureSpans(job.fresh);
  job.decoded = ok;
  if (!ok) {
    GiveSpare(job.fresh);
    job.fresh = KitImage{};
  }
}

// A deferred picture's files, read whole by a worker rather than on the
// game's thread (its frame would pay for every page of the buffer), or by
// the game's thread (`here`) when it took the job back before any worker
// began it. A companion that was there at the load and cannot be read now
// is left out.
void ReadJobFiles(RedecodeJob& job, bool here) {
  const auto read = [here](const std::string& path, std::vector<unsigned char>& out) {
    return (here ? ReadPictureFileHere(path.c_str(), out) : KitReadFile(path.c_str(), out)) == 0;
  };
  try {
    job.readOk = read(job.path, job.file);
    if (job.readOk && !job.companionPath.empty() && !read(job.companionPath, job.companion)) job.companion.clear();
    if (job.readOk && job.sizeFromFile && !KitPictureHeaderSize(job.file, job.w, job.h)) job.w = job.h = 0;
  } catch (...) {
    job.readOk = false;
  }
  if (!job.readOk) {
    std::vector<unsigned char>().swap(job.file);
    std::vector<unsigned char>().swap(job.companion);
  }
}

void RedecodeWorker() {
  const KitThreadScope scope;
  std::unique_lock<std::mutex> hold(g_redecode.lock);
  for (;;) {
    g_redecode.wake.wait(hold, [] {
      return g_redecode.stopping ||
             (!g_redecode.heldForTest && (!g_redecode.waiting.empty() || !g_redecode.toFree.Empty() || g_redecode.trim));
    });
    if (g_redecode.stopping) return;
    // Decodes first, as a draw may be waiting for one, unless much is waiting to be freed.
    if (g_redecode.waiting.empty() || (!g_redecode.toFree.Empty() && g_redecode.toFree.Bytes() > kFreeFirstBytes)) {
      FreedBuffers gone = std::move(g_redecode.toFree);
      g_redecode.toFree = FreedBuffers{};
      const bool trim = std::exchange(g_redecode.trim, false);
      g_redecode.freeing = true;
      hold.unlock();
      gone = FreedBuffers{};
      // What a scene left (its pictures, a movie's decoder and frames) lies
      // in the heap's free lists; the system gets it back.
      if (trim) malloc_trim(0);
      hold.lock();
      g_redecode.freeing = false;
      g_redecode.done.notify_all();
      continue;
    }
    std::shared_ptr<RedecodeJob> job = std::move(g_redecode.waiting.front());
    g_redecode.waiting.pop_front();
    if (job->cancelled) continue;
    job->started = true;
    hold.unlock();
    bool decode = true;
    if (job->readFiles) {
      ReadJobFiles(*job, false);
      // A small picture the loader read is decoded now, as its load would
      // have decoded it; a large one waits to be asked for. One whose size
      // the header does not tell is left to the game's thread.
      const bool small = job->sizeFromFile && job->w > 0 && job->h > 0 &&
                         static_cast<size_t>(job->w) * static_cast<size_t>(job->h) * sizeof(uint16_t) < kDeferredBytes;
      hold.lock();
      job->decodeDecided = true;
      job->selfDecoded = small && !job->decodeToo;
      decode = (job->decodeToo || small) && job->readOk && !job->cancelled && job->w > 0 && job->h > 0;
      hold.unlock();
    }
    try {
      if (decode) RedecodeOnWorker(*job);
    } catch (...) {
      // No memory, or a decoder's own failure: the game's thread, which may
      // be waiting for this job, decodes it again and says why. The job is
      // finished either way, and the worker goes on to the next.
      job->decoded = false;
      job->fresh = KitImage{};
    }
    hold.lock();
    job->finished = true;
    g_redecode.done.notify_all();
  }
}

// False when no worker can be had.
bool StartRedecodeWorkers() {
  if (!g_redecode.workers.empty()) return true;
  if (g_redecode.noThreads) return false;
  const unsigned cores = Processors();
  const unsigned count = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kRedecodeWorkers);
  for (unsigned i = 0; i < count; ++i)
    if (!KitStartThread(g_redecode.workers.emplace_back(), "hz-letgo", RedecodeWorker)) {
      g_redecode.workers.pop_back();
      break;
    }
  g_redecode.noThreads = g_redecode.workers.empty();
  return !g_redecode.noThreads;
}

void StopRedecodeWorkers() {
  {
    std::lock_guard<std::mutex> hold(g_redecode.lock);
    g_redecode.stopping = true;
    g_redecode.waiting.clear();
  }
  g_redecode.wake.notify_all();
  for (std::thread& t : g_redecode.workers) t.join();
  g_redecode.workers.clear();
  g_redecode.toFree = FreedBuffers{};
  g_redecode.trim = false;
  g_freeLater = FreedBuffers{};
  g_redecode.stopping = false;
  g_redecode.noThreads = false;
  g_redecodeJobs.clear();
}

// Freed bytes handed over since the heap was last trimmed. A scene's change
// trims it; a long scene (a match's every cut-in and result decoded and let
// go, over and over) would otherwise leave the freed pages of the workers'
// heaps resident to its end, megabytes more with every hand, that no
// picture holds.
size_t g_freedSinceTrim = 0;
constexpr size_t kTrimEveryBytes = size_t{32} << 20;

// Gives what LetPixelsGo binned to a worker to free (and the heap to trim
// after it, when `trim`, or once enough was freed since the last trim);
// freed here when no worker can be had.
void HandOverFreedBuffers(bool trim) {
  if (g_freeLater.Empty() && !trim) return;
  g_freedSinceTrim += g_freeLater.Bytes();
  if (g_freedSinceTrim >= kTrimEveryBytes) trim = true;
  if (trim) g_freedSinceTrim = 0;
  // With drawing off hardly anything is decoded: what there is is freed
  // here, and the heap trimmed only after something was.
  if (!g_draw.drawingEnabled && g_redecode.workers.empty()) {
    const bool freed = !g_freeLater.Empty();
    g_freeLater = FreedBuffers{};
    if (trim && freed) malloc_trim(0);
    return;
  }
  if (!StartRedecodeWorkers()) {
    g_freeLater = FreedBuffers{};
    if (trim) malloc_trim(0);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(g_redecode.lock);
    FreedBuffers& to = g_redecode.toFree;
    auto move = [](auto& from, auto& into) {
      for (auto& v : from) into.push_back(std::move(v));
      from.clear();
    };
    move(g_freeLater.pixels, to.pixels);
    move(g_freeLater.alpha, to.alpha);
    move(g_freeLater.spans, to.spans);
    move(g_freeLater.rowSpans, to.rowSpans);
    g_redecode.trim = g_redecode.trim || trim;
  }
  g_redecode.wake.notify_one();
}

// `sizing`: waited for by a size asked of a picture not read yet.
bool TakeRedecoded(int slot, bool wait, bool* here = nullptr, bool sizing = false);

RedecodeJob* JobOf(int slot) {
  return slot < static_cast<int>(g_redecodeJobs.size()) ? g_redecodeJobs[slot].get() : nullptr;
}

// A released picture's decode is not wanted; a worker that has it running
// finishes it for nothing. Otherwise the picture keeps its files: a decode
// no worker has begun gives them back at once; one begun, or a read, goes
// on, and only its pixels are not wanted any more.
void ForgetRedecode(int slot, bool released) {
  RedecodeJob* job = JobOf(slot);
  if (!job) return;
  if (!released) {
    std::lock_guard<std::mutex> hold(g_redecode.lock);
    if (job->readFiles) {
      if (!job->decodeDecided) job->decodeToo = false;
    } else if (!job->started) {
      job->cancelled = true;
      auto& q = g_redecode.waiting;
      q.erase(std::remove(q.begin(), q.end(), g_redecodeJobs[slot]), q.end());
      KitImage& img = g_images[slot];
      img.file = std::move(job->file);
      img.companionFile = std::move(job->companion);
      g_redecodeJobs[slot].reset();
      return;
    }
    job->pixelsWanted = false;
    return;
  }
  {
    std::lock_guard<std::mutex> hold(g_redecode.lock);
    g_redecodeJobs[slot]->cancelled = true;
  }
  g_redecodeJobs[slot].reset();
}

// A job held back while drawing was off, now wanted: queued (urgent: before
// those asked for ahead). With no worker to be had its files are read here
// and the job let go, so that the caller decodes them; null then.
RedecodeJob* QueueParkedJob(int slot, bool urgent) {
  const std::shared_ptr<RedecodeJob> job = g_redecodeJobs[slot];
  if (StartRedecodeWorkers()) {
    job->parked = false;
    job->askedFrame = g_framesShown;
    {
      std::lock_guard<std::mutex> hold(g_redecode.lock);
      if (urgent) g_redecode.waiting.push_front(job);
      else g_redecode.waiting.push_back(job);
    }
    g_redecode.wake.notify_one();
    return job.get();
  }
  g_redecodeJobs[slot].reset();
  KitImage& img = g_images[slot];
  if (ReadPictureFileHere(job->path.c_str(), img.file) != 0) {
    WriteLog("LoadImageFile: cannot read %s", img.deferredPath.c_str());
    std::string().swap(img.deferredPath);
    img.dropped = false;
    return nullptr;
  }
  if (!job->companionPath.empty() && ReadPictureFileHere(job->companionPath.c_str(), img.companionFile) != 0)
    img.companionFile.clear();
  return nullptr;
}

// A reading job's pixels wanted: decoded by its worker once read, unless
// the worker has read the files already (false: its decode is asked for
// once the read is taken over).
bool JoinRead(RedecodeJob& job) {
  {
    std::lock_guard<std::mutex> hold(g_redecode.lock);
    if (job.decodeDecided) return false;
    job.decodeToo = true;
  }
  job.pixelsWanted = true;
  job.askedFrame = g_framesShown;
  return true;
}

// The decode of a picture without its pixels handed to the workers (urgent:
// before those asked for ahead); null when the picture has its pixels or no
// worker can be had. One already asked for is moved up when urgent.
RedecodeJob* AskRedecode(int slot, bool urgent) {
  KitImage& img = g_images[slot];
  if (RedecodeJob* job = JobOf(slot); job && !job->readFiles && !job->pixelsWanted) {
    // Begun before its pixels were let go: they are wanted again.
    job->pixelsWanted = true;
    job->askedFrame = g_framesShown;
  } else if (job && job->readFiles && !job->pixelsWanted) {
    // Its files are being read: decoded once read, unless the worker has
    // read them already, and they are then taken over and decoded as any.
    if (!JoinRead(*job)) {
      bool finished;
      {
        std::lock_guard<std::mutex> hold(g_redecode.lock);
        finished = job->finished;
      }
      // Asked ahead, the read is not waited out: the frame goes on, and the
      // decode is asked for when the read is taken over at a frame's end.
      if (!finished && !urgent) {
        job->askAfterRead = true;
        return nullptr;
      }
      {
        std::unique_lock<std::mutex> hold(g_redecode.lock);
        const KitWorkerWait timing("a let-go picture's decode", !job->finished);
        g_redecode.done.wait(hold, [job] { return job->finished; });   // it has read: only its end is left
      }
      TakeRedecoded(slot, false);
    }
  }
  if (!img.dropped || (img.file.empty() && !JobOf(slot))) return nullptr;
  if (RedecodeJob* job = JobOf(slot); job && job->parked) return QueueParkedJob(slot, urgent);
  if (RedecodeJob* job = JobOf(slot)) {
    if (urgent) {
      std::lock_guard<std::mutex> hold(g_redecode.lock);
      auto& q = g_redecode.waiting;
      auto it = std::find(q.begin(), q.end(), g_redecodeJobs[slot]);
      if (it != q.end() && it != q.begin()) {
        std::shared_ptr<RedecodeJob> moved = std::move(*it);
        q.erase(it);
        q.push_front(std::move(moved));
      }
    }
    return job;
  }
  if (!StartRedecodeWorkers()) return nullptr;
  auto job = std::make_shared<RedecodeJob>();
  ++g_pictureDecodes;
  job->file = std::move(img.file);
  job->companion = std::move(img.companionFile);
  job->w = img.w;
  job->h = img.h;
  job->askedFrame = g_framesShown;
  if (static_cast<int>(g_redecodeJobs.size()) <= slot) g_redecodeJobs.resize(static_cast<size_t>(slot) + 1);
  g_redecodeJobs[slot] = job;
  {
    std::lock_guard<std::mutex> hold(g_redecode.lock);
    if (urgent) g_redecode.waiting.push_front(job);
    else g_redecode.waiting.push_back(job);
  }
  g_redecode.wake.notify_one();
  return job.get();
}

// A worker's decode of the picture taken over; `wait`: for up to the draw's
// bound when it is not finished. True when the picture has its pixels now;
// `here` set when the game's thread decoded them after all.
bool TakeRedecoded(int slot, bool wait, bool* here, bool sizing) {
  RedecodeJob* job = JobOf(slot);
  if (!job) return false;
  bool notTaken = false;
  {
    std::unique_lock<std::mutex> hold(g_redecode.lock);
    const auto finished = [job] { return job->finished; };
    if (!job->finished) {
      if (!wait) return false;
      // Named apart: one still queued waits for a worker to be free, one
      // begun for its worker's processor.
      const KitWorkerWait timing(sizing          ? "a picture's size, its read"
                                 : job->started ? "a drawn picture's decode, begun"
                                                : "a drawn picture's decode, queued");
      const bool done = !KitDrawsWaitForWorkers() &&
                        g_redecode.done.wait_for(hold, std::chrono::milliseconds(kDrawWaitMs), finished);
      if (done) {
      } else if (!KitDrawsWaitForWorkers() && !job->started) {
        job->cancelled = true;   // no worker has it: finished here below, from where it stands
        auto& q = g_redecode.waiting;
        q.erase(std::remove(q.begin(), q.end(), g_redecodeJobs[slot]), q.end());
        notTaken = true;
      } else {
        g_redecode.done.wait(hold, finished);
      }
    }
  }
  const std::shared_ptr<RedecodeJob> taken = std::move(g_redecodeJobs[slot]);
  KitImage& img = g_images[slot];
  // Taken back before any worker read its files: they are read here, so
  // that the picture is decoded from them below and drawn in this frame.
  if (notTaken && taken->readFiles) ReadJobFiles(*taken, true);
  if (taken->readFiles && !taken->readOk) {
    // What loading it at once would have said: it is never drawn.
    WriteLog("LoadImageFile: cannot read %s", img.deferredPath.c_str());
    std::string().swap(img.deferredPath);
    img.dropped = false;
    return false;
  }
  if (taken->sizeFromFile) {
    img.w = taken->w;
    img.h = taken->h;
  }
  img.file = std::move(taken->file);
  img.companionFile = std::move(taken->companion);
  if (!taken->pixelsWanted && !(taken->selfDecoded && taken->decoded)) {
    GiveSpare(taken->fresh);
    return false;
  }
  if (!img.dropped) return true;
  // What the workers' decoders left, or a job none took in time: decoded
  // here, failures logged as ever.
  if (notTaken || !taken->decoded) {
    if (here) *here = true;
    return Redecode(img);
  }
  const bool first = !img.deferredPath.empty();
  img.pixels = std::move(taken->fresh.pixels);
  img.alpha = std::move(taken->fresh.alpha);
  img.spans = std::move(taken->fresh.spans);
  img.rowSpan = std::move(taken->fresh.rowSpan);
  img.spansReady = true;
  img.dropped = false;
  // Taken ahead of its draw: spared by the next letting go unless one
  // already spared it while it was under way, so that the decode's speed
  // never decides whether a picture readied for a scene is still there.
  img.aheadUndrawn = !wait && !taken->spared;
  std::string().swap(img.deferredPath);
  if (first && DecodedBytes(img) < kDroppableBytes) {
    std::vector<unsigned char>().swap(img.file);
    std::vector<unsigned char>().swap(img.companionFile);
  }
  img.lastUse = ++g_useCount;
  TrimDecodedPictures(&img);
  return true;
}

// Once a frame is shown: every finished decode taken over.
void TakeFinishedRedecodes() {
  for (int slot = 0; slot < static_cast<int>(g_redecodeJobs.size()); ++slot)
    if (g_redecodeJobs[slot] && !g_redecodeJobs[slot]->parked) {
      const bool askAgain = g_redecodeJobs[slot]->askAfterRead;
      TakeRedecoded(slot, false);
      if (askAgain && !JobOf(slot)) AskRedecode(slot, false);
    }
}

// The draw of a picture without its pixels: a worker decodes them while the
// draw waits (the game's thread itself only when no worker can be had, or
// for what the workers' decoders leave). A decode not asked for before this
// frame, or made on the game's thread, is a late one.
bool DecodeForDraw(int slot) {
  const RedecodeJob* asked = JobOf(slot);
  bool late = !asked || !asked->pixelsWanted || (asked->askedFrame == g_framesShown && !asked->atLoad);
  if (asked && asked->sizeFromFile && !asked->pixelsWanted) {
    // The scene loader's load asked for it, as a load asks for a small
    // picture: late when loaded in this frame, or when its read found a
    // large one that no one asked to decode.
    std::lock_guard<std::mutex> hold(g_redecode.lock);
    late = asked->askedFrame == g_framesShown || (asked->decodeDecided && !asked->selfDecoded);
  }
  bool ok;
  bool here = false;
  if (!AskRedecode(slot, true)) {
    // A small picture its read decoded meanwhile, taken over by the ask.
    if (!g_images[slot].dropped) return true;
    here = true;
    ++g_pictureDecodes;
    ok = Redecode(g_images[slot]);
  } else {
    ok = TakeRedecoded(slot, true, &here);
  }
  if (late || here) ++g_lateDecodes;
  if (here) ++g_drawThreadDecodes;
  return ok;
}

// A draw's use of the picture, kept or done: not let go as undrawn, nor
// spared as one decoded ahead and never drawn.
void NoteDrawn(KitImage& img) {
  img.lastUse = ++g_useCount;
  img.aheadUndrawn = false;
}

// Whether the picture's pixels are on their way from a worker, with nothing
// waited for: a decode the worker has finished is taken over (false: the
// picture draws now), one not asked for is asked, one queued goes to the
// front. False too when no worker can be had: the draw decodes it itself.
bool PixelsUnderWay(int slot) {
  if (RedecodeJob* job = JobOf(slot); job && !job->parked) {
    bool finished;
    {
      std::lock_guard<std::mutex> hold(g_redecode.lock);
      finished = job->finished;
    }
    if (finished) {
      TakeRedecoded(slot, false);
    } else if (job->readFiles && !job->pixelsWanted) {
      // Its files still being read: decoded once read, or asked for when
      // the read is taken over at the frame's end, rather than its read
      // waited out as an urgent ask does.
      if (!JoinRead(*job)) job->askAfterRead = true;
      return true;
    }
  }
  if (!g_images[slot].dropped) return false;
  return AskRedecode(slot, true) != nullptr;
}

//============================================================================
// 6. Pictures prepared ahead (PrepareImageFiles and its workers)
//============================================================================
//----------------------------------------------------------------------------
// Pictures decoded ahead (PrepareImageFiles). The caller's thread reads each
// file and its "_a" companion, since the file layer is not thread-safe;
// workers only turn the bytes into pixels, alpha and spans. LoadImageFile
// takes the bytes and what a worker made of them instead of reading the
// files again, and decodes what the workers left (a kind only SDL_image
// reads, a damaged file) itself, so what it returns and every failure it
// reports are what loading the files at the time they were read gives. A
// prepared picture lasts until the next frame is shown, so a file changed
// after that is read afresh.
//----------------------------------------------------------------------------
enum PreparedState { PREPARED_WAITING, PREPARED_DECODING, PREPARED_DONE, PREPARED_TAKEN };

struct PreparedPicture {
  std::string path;
  std::vector<unsigned char> bytes;   // read before the record is shared, then left alone
  // Set once, under the lock, just after the record is shared.
  enum { COMPANION_UNKNOWN, COMPANION_NONE, COMPANION_READ } companion = COMPANION_UNKNOWN;
  std::vector<unsigned char> companionBytes;
  // The worker's until the state is PREPARED_DONE.
  KitImage image;
  bool decoded = false;               // the direct decoders took the picture...
  KitAlpha alpha;
  bool alphaDecoded = false;          // ...and its companion
  PreparedState state = PREPARED_WAITING;
  // A large JPEG's lower band of rows, which a second worker may decode
  // while the first does the upper one; whichever of the two ends last
  // finishes the picture. Each band also finds the stretches of its rows.
  PreparedState lowerBand = PREPARED_TAKEN;   // TAKEN: no band to do
  int bandFirst = 0;
  bool upperDone = false;             // the upper band's worker has left it to the other
  bool upperDecoded = false;
  bool bandDecoded = false;
  std::vector<KitSpan> bandSpans[2];
  std::vector<uint32_t> bandRowStart[2];
};

struct PreparedPictures {
  std::mutex lock;
  std::condition_variable done;
  std::deque<PreparedPicture> pictures;   // a deque: workers hold records while more are added
  // Raised under the lock when a picture is done or a lower band is waiting:
  // the caller's thread watches it without the lock while it waits.
  std::atomic<uint32_t> changes{0};
  std::vector<std::thread> workers;
  size_t untaken = 0;
  bool screenPending = false;         // the back screen's pages are to be made present
  bool screenDone = false;
  bool reading = false;               // PrepareImageFiles is still reading files
};
// Never destroyed: a program that ends without ShutdownKit must not find
// workers that were never joined.
PreparedPictures& g_prepared = *new PreparedPictures;

// The processors online, asked once: the standard library reads a system
// file for it at every call.
unsigned Processors() {
  static const unsigned count = std::thread::hardware_concurrency();
  return count;
}

// Few workers: the pictures asked for ahead are a screen's worth, and the
// caller's thread has its own work meanwhile.
constexpr unsigned kMaxPrepareWorkers = 3;

// Bands pay for the second decoder's skipping only on large pictures.
constexpr int kMinBandedRows = 256;

void DecodeLowerBand(PreparedPicture& p) {
  PictureSink sink(p.image);
  p.bandDecoded = KitDecodeJpegBand(p.bytes, sink, p.bandFirst, p.image.h);
  if (p.bandDecoded) BuildKeySpanRows(p.image, p.bandFirst, p.image.h, p.bandSpans[1], p.bandRowStart[1]);
}

// The stretches of a banded picture without alpha, from its two bands: what
// EnsureSpans would find, since rows are found each on its own.
void JoinBandSpans(PreparedPicture& p) {
  KitImage& img = p.image;
  const std::vector<KitSpan>& upper = p.bandSpans[0];
  const std::vector<KitSpan>& lower = p.bandSpans[1];
  img.spans.clear();
  img.spans.reserve(upper.size() + lower.size());
  img.spans.insert(img.spans.end(), upper.begin(), upper.end());
  img.spans.insert(img.spans.end(), lower.begin(), lower.end());
  img.rowSpan = p.bandRowStart[0];
  const uint32_t shift = static_cast<uint32_t>(upper.size());
  for (uint32_t start : p.bandRowStart[1]) img.rowSpan.push_back(start + shift);
  img.rowSpan.push_back(static_cast<uint32_t>(img.spans.size()));
  img.spansReady = true;
}

// After the rows: the companion's alpha, or the stretches drawing needs.
// Called and returns without the lock held.
void FinishPrepared(PreparedPicture& p, bool rowsDecoded, std::unique_lock<std::mutex>& hold) {
  p.decoded = rowsDecoded;
  if (!p.decoded) return;
  // The caller looks for the companion right after handing the picture over.
  hold.lock();
  g_prepared.done.wait(hold, [&p] { return p.companion != PreparedPicture::COMPANION_UNKNOWN; });
  const auto companion = p.companion;
  hold.unlock();
  if (companion == PreparedPicture::COMPANION_READ) {
    BlueSink blue(p.alpha);
    blue.wantW = p.image.w;
    blue.wantH = p.image.h;
    p.alphaDecoded = DecodeDirectInto(p.companionBytes, blue);
  } else if (p.lowerBand == PREPARED_DONE) {
    JoinBandSpans(p);
  } else {
    EnsureSpans(p.image);
  }
}

// The picture's rows, and its finish unless a large JPEG's lower band is
// still being decoded elsewhere: that worker then finishes it. True when
// the picture is finished. Called and returns without the lock held.
bool DecodePrepared(PreparedPicture& p, std::unique_lock<std::mutex>& hold) {
  int w = 0, h = 0;
  PictureSink sink(p.image);
  if (!KitJpegBandSize(p.bytes, w, h) || h < kMinBandedRows) {
    FinishPrepared(p, DecodeDirectInto(p.bytes, sink), hold);
    return true;
  }
  // Between them the bands write every row (or the picture is not taken),
  // so the rows start unset: each band's pages are then first touched by
  // the worker writing them, both at once, instead of all being cleared here.
  p.image.w = w;
  p.image.h = h;
  try {
    TakeSpare(p.image.pixels, static_cast<size_t>(w) * h);
  } catch (const std::bad_alloc&) {
    // No room for it now: LoadImageFile decodes it again and says so.
    FinishPrepared(p, false, hold);
    return true;
  }
  p.image.alpha.clear();
  hold.lock();
  p.bandFirst = (h / 2) & ~15;   // a whole number of 16-row blocks above
  p.lowerBand = PREPARED_WAITING;
  g_prepared.changes.fetch_add(1, std::memory_order_release);
  g_prepared.done.notify_all();
  hold.unlock();
  const bool upper = KitDecodeJpegBand(p.bytes, sink, 0, p.bandFirst);
  if (upper) BuildKeySpanRows(p.image, 0, p.bandFirst, p.bandSpans[0], p.bandRowStart[0]);
  hold.lock();
  if (p.lowerBand == PREPARED_DECODING) {
    p.upperDone = true;
    p.upperDecoded = upper;
    hold.unlock();
    return false;
  }
  if (p.lowerBand == PREPARED_WAITING) {
    // No worker was free for it.
    p.lowerBand = PREPARED_DECODING;
    hold.unlock();
    DecodeLowerBand(p);
    hold.lock();
    p.lowerBand = PREPARED_DONE;
  }
  hold.unlock();
  FinishPrepared(p, upper && p.bandDecoded, hold);
  return true;
}

// The first frame clears and draws the whole back screen, whose pages are
// still missing until then: a worker has the kernel supply them in one go
// rather than the frame taking a fault on each page. Their contents stay
// zero, so the caller's thread may draw at the same time.
void PopulateBackScreen() {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  uintptr_t first = reinterpret_cast<uintptr_t>(g_draw.screen);
  uintptr_t end = first + sizeof g_draw.screen;
  first = (first + page - 1) & ~(page - 1);
  end &= ~(page - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

// Does one piece of waiting work: a lower band (its picture waits on it)
// before a whole picture, pictures in the order they were asked for.
// Called, and returns, with the lock held; false when there was none.
bool DecodeOneWaiting(std::unique_lock<std::mutex>& hold) {
  for (PreparedPicture& p : g_prepared.pictures) {
    if (p.lowerBand != PREPARED_WAITING) continue;
    p.lowerBand = PREPARED_DECODING;
    hold.unlock();
    try {
      DecodeLowerBand(p);
    } catch (...) {
      p.bandDecoded = false;   // the picture is then decoded again by LoadImageFile, which says why
    }
    hold.lock();
    p.lowerBand = PREPARED_DONE;
    if (p.upperDone) {
      // The upper band ended first and left the picture to this worker.
      hold.unlock();
      FinishPrepared(p, p.upperDecoded && p.bandDecoded, hold);
      hold.lock();
      p.state = PREPARED_DONE;
      g_prepared.changes.fetch_add(1, std::memory_order_release);
    }
    g_prepared.done.notify_all();
    return true;
  }
  for (PreparedPicture& p : g_prepared.pictures) {
    if (p.state != PREPARED_WAITING) continue;
    p.state = PREPARED_DECODING;
    hold.unlock();
    bool finished;
    try {
      finished = DecodePrepared(p, hold);
    } catch (...) {
      // Not decoded: LoadImageFile decodes it from its bytes and says why.
      // The picture is finished all the same (a lower band still being
      // decoded elsewhere finishes it, undecoded), so that nothing waits
      // for it for ever.
      if (!hold.owns_lock()) hold.lock();
      p.decoded = false;
      finished = p.lowerBand != PREPARED_DECODING;
      if (!finished) {
        p.upperDone = true;
        p.upperDecoded = false;
      } else if (p.lowerBand == PREPARED_WAITING) {
        p.lowerBand = PREPARED_TAKEN;
      }
      hold.unlock();
    }
    hold.lock();
    if (finished) {
      p.state = PREPARED_DONE;
      g_prepared.changes.fetch_add(1, std::memory_order_release);
      g_prepared.done.notify_all();
    }
    return true;
  }
  return false;
}

// Returns once the caller has handed over every file and nothing is left.
void PrepareWorker() {
  const KitThreadScope scope;
  std::unique_lock<std::mutex> hold(g_prepared.lock);
  for (;;) {
    if (DecodeOneWaiting(hold)) continue;
    if (g_prepared.screenPending) {
      g_prepared.screenPending = false;
      hold.unlock();
      PopulateBackScreen();
      hold.lock();
    } else if (g_prepared.reading) {
      g_prepared.done.wait(hold);
    } else {
      return;
    }
  }
}

// The workers' end, a wait of the game's thread on them (timed): they end
// once the caller has handed over every file and no picture is left to
// decode.
void JoinPrepareWorkers() {
  if (g_prepared.workers.empty()) return;
  const KitWorkerWait timing("the prepare workers' end");
  for (std::thread& t : g_prepared.workers) t.join();
  g_prepared.workers.clear();
}

// Drops every prepared picture. Those no worker has begun go at once, so
// that the wait for the workers is no longer than the decodes under way (a
// frame shown with a list asked for and never loaded must not wait for all
// of it to be decoded for nothing).
void ForgetPreparedPictures() {
  if (!g_prepared.workers.empty()) {
    std::lock_guard<std::mutex> hold(g_prepared.lock);
    for (PreparedPicture& p : g_prepared.pictures)
      if (p.state == PREPARED_WAITING) p.state = PREPARED_TAKEN;
  }
  JoinPrepareWorkers();
  // What was decoded for nothing is freed by a let-go worker, as buffers let go are.
  for (PreparedPicture& p : g_prepared.pictures) {
    PutInBin(g_freeLater.pixels, p.image.pixels);
    PutInBin(g_freeLater.alpha, p.image.alpha);
    PutInBin(g_freeLater.alpha, p.alpha);
    PutInBin(g_freeLater.spans, p.image.spans);
    PutInBin(g_freeLater.rowSpans, p.image.rowSpan);
  }
  g_prepared.pictures.clear();
  g_prepared.untaken = 0;
}

constexpr double kSpinMs = 5.0;

double MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// What LoadImageFile takes over from a prepared picture.
struct TakenPicture {
  std::vector<unsigned char> bytes;   // the file as it was read
  bool picture = false;               // decoded by a worker
  KitImage image;
  bool companionRead = false;         // the companion was there
  std::vector<unsigned char> companionBytes;
  bool alphaDecoded = false;          // and a worker decoded it
  KitAlpha alpha;
};

// The picture prepared on this path, once its worker is done; false when
// none was (not asked for, not readable then, or a frame has been shown since).
bool TakePreparedPicture(const char* path, TakenPicture& taken) {
  std::unique_lock<std::mutex> hold(g_prepared.lock);
  PreparedPicture* found = nullptr;
  for (PreparedPicture& p : g_prepared.pictures)
    if (p.state != PREPARED_TAKEN && p.path == path) { found = &p; break; }
  if (!found) return false;
  // A thread that sleeps on a busy machine may wait long for a processor
  // again: while a worker decodes this picture the caller does waiting work
  // itself, or spins for a while, before it sleeps. It spins without the
  // lock, which the worker finishing the picture needs: a worker that found
  // it taken would sleep, and wake late.
  const double spinUntil = Processors() > 1 ? MonotonicMs() + kSpinMs : 0;
  const KitWorkerWait timing("a prepared picture's decode", found->state == PREPARED_DECODING);
  while (found->state == PREPARED_DECODING) {
    if (DecodeOneWaiting(hold)) continue;
    if (MonotonicMs() < spinUntil) {
      const uint32_t seen = g_prepared.changes.load(std::memory_order_relaxed);
      hold.unlock();
      while (g_prepared.changes.load(std::memory_order_acquire) == seen && MonotonicMs() < spinUntil)
        for (int i = 0; i < 100; ++i) CpuRelax();
      hold.lock();
    } else {
      g_prepared.done.wait(hold);
    }
  }
  // One that no worker has started is decoded by the caller from its bytes.
  taken.bytes = std::move(found->bytes);
  taken.picture = found->state == PREPARED_DONE && found->decoded;
  if (taken.picture) taken.image = std::move(found->image);
  taken.companionRead = found->companion == PreparedPicture::COMPANION_READ;
  taken.companionBytes = std::move(found->companionBytes);
  taken.alphaDecoded = taken.picture && found->alphaDecoded;
  taken.alpha = std::move(found->alpha);
  *found = PreparedPicture{};
  found->state = PREPARED_TAKEN;
  const bool allTaken = --g_prepared.untaken == 0;
  hold.unlock();
  if (allTaken) ForgetPreparedPictures();
  return true;
}

//============================================================================
// 7. Loading (LoadImageFile, deferred loads, movies)
//============================================================================
int NewImageSlot(int& handle) {
  handle = KitHandleAlloc(g_imageHandles);
  if (handle == -1) return -1;
  const int slot = KitHandleSlot(g_imageHandles, handle);
  GrowTo(g_images, slot);
  return slot;
}

KitImage* ImageFor(int handle, const char* op) {
  int slot = KitHandleSlot(g_imageHandles, handle);
  if (slot < 0) {
    WriteLog("%s: not a picture handle (%d)", op, handle);
    return nullptr;
  }
  return &g_images[slot];
}

}  // namespace

KitImage* KitImageAt(int slot) {
  if (KitHandleOfSlot(g_imageHandles, slot) == -1) return nullptr;
  return &g_images[slot];
}

int KitImageSlotFromHandle(int image) { return KitHandleSlot(g_imageHandles, image); }

void KitImagePixelsChanged(int slot) {
  if (slot >= 0 && slot < static_cast<int>(g_images.size())) g_images[slot].spansReady = false;
}

namespace {

// A picture slot for a movie that `open(slot, why)` opens into it (its
// size and first frame set there); the slot given back and the failure
// logged when it cannot.
template <class Open>
int NewMovieImage(const char* gamePath, Open open) {
  int handle;
  const int slot = NewImageSlot(handle);
  if (slot < 0) {
    WriteLog("LoadImageFile: no free picture slot");
    return -1;
  }
  g_images[slot] = KitImage{};
  g_images[slot].kind = IMAGE_MOVIE;
  std::string why;
  if (open(slot, why) != 0) {
    g_images[slot] = KitImage{};
    KitHandleFree(g_imageHandles, handle);
    WriteLog("LoadImageFile: cannot open the movie %s (%s)", gamePath, why.c_str());
    return -1;
  }
  return handle;
}

// A movie loaded deferred: its worker reads it and decodes its first frame
// meanwhile, so that the frame that loads it does not wait for either.
int LoadMovieDeferred(const char* gamePath) {
  return NewMovieImage(gamePath, [gamePath](int slot, std::string& why) {
    return KitOpenMovieImageDeferred(slot, gamePath, why);
  });
}

// A picture file read (or prepared) into `taken`, decoded into a new handle.
// companionKnown: taken says whether the "_a" companion is there, and holds it.
int LoadPictureBytes(const char* gamePath, TakenPicture& taken, bool companionKnown) {
  std::vector<unsigned char>& bytes = taken.bytes;
  int handle;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
    return NewMovieImage(gamePath, [&bytes](int slot, std::string& why) {
      int w = 0, h = 0;
      return KitOpenMovieImage(slot, std::move(bytes), w, h, why);
    });
  KitImage decoded;
  if (taken.picture) {
    decoded = std::move(taken.image);
  } else {
    PictureSink sink(decoded);
    if (!DecodeInto(bytes, sink)) {
      WriteLog("LoadImageFile: cannot decode %s (%s)", gamePath, IMG_GetError());
      return -1;
    }
  }
  int slot = NewImageSlot(handle);
  if (slot < 0) {
    WriteLog("LoadImageFile: no free picture slot");
    return -1;
  }
  KitImage& img = g_images[slot];
  img = std::move(decoded);

  // A companion picture with "_a" before the extension gives the alpha (its blue channel).
  std::vector<unsigned char>& companion = taken.companionBytes;
  const bool hasCompanion =
      companionKnown ? taken.companionRead : ReadPictureFileHere(CompanionPath(gamePath).c_str(), companion) == 0;
  bool alphaTaken = false;
  if (hasCompanion) {
    KitAlpha alpha;
    if (taken.alphaDecoded) {
      alpha = std::move(taken.alpha);
      alphaTaken = true;
    } else {
      BlueSink blue(alpha);
      blue.wantW = img.w;
      blue.wantH = img.h;
      alphaTaken = DecodeInto(companion, blue);
      if (!alphaTaken) WriteLog("LoadImageFile: alpha companion of %s unreadable or of another size", gamePath);
    }
    if (alphaTaken) {
      img.alpha = std::move(alpha);
      img.spansReady = false;
    }
  }
  KeepFileIfLarge(img, bytes, alphaTaken ? &companion : nullptr);
  return handle;
}

// The files of a picture, read now. A picture prepared for this frame was
// read then and is not read again.
bool ReadPicture(const char* gamePath, TakenPicture& taken, bool& prepared) {
  prepared = gamePath && TakePreparedPicture(gamePath, taken);
  if (!prepared && (!gamePath || ReadPictureFileHere(gamePath, taken.bytes) != 0)) {
    WriteLog("LoadImageFile: cannot read %s", gamePath ? gamePath : "(null)");
    return false;
  }
  return true;
}

// What both loaders do first: the kit must be up and the file read (or
// taken from the pictures decoded ahead).
bool TakePictureFile(const char* gamePath, TakenPicture& taken, bool& prepared) {
  if (!KitIsInitialized()) {
    WriteLog("LoadImageFile: the kit is not initialised");
    return false;
  }
  return ReadPicture(gamePath, taken, prepared);
}

}  // namespace

int LoadImageFile(const char* gamePath, int) {
  TakenPicture taken;
  bool prepared = false;
  if (!TakePictureFile(gamePath, taken, prepared)) return -1;
  return LoadPictureBytes(gamePath, taken, prepared);
}

namespace {

// A picture slot for `gamePath`, sized but not yet decoded (its pixels come
// at its first draw or an ask ahead); -1, logged, when no slot is free.
int NewDeferredPicture(const char* gamePath, int w, int h, int& handle) {
  const int slot = NewImageSlot(handle);
  if (slot < 0) {
    WriteLog("LoadImageFile: no free picture slot");
    return -1;
  }
  KitImage& img = g_images[slot];
  img = KitImage{};
  img.w = w;
  img.h = h;
  img.dropped = true;
  img.deferredPath = gamePath;
  img.lastUse = ++g_useCount;
  return slot;
}

// Only a large picture whose size (and its companion's) the headers tell is
// deferred; anything else, or one already decoded ahead, is loaded at once,
// so that what each draws, and every failure logged, stays as LoadImageFile
// has it. `taken` holds the file as read (and the companion, when known).
int LoadDeferredFromBytes(const char* gamePath, TakenPicture& taken, bool prepared, bool companionKnown = false) {
  int w = 0, h = 0;
  if (prepared || !KitPictureHeaderSize(taken.bytes, w, h) ||
      static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(uint16_t) < kDeferredBytes)
    return LoadPictureBytes(gamePath, taken, prepared);
  if (!companionKnown)
    taken.companionRead = ReadPictureFileHere(CompanionPath(gamePath).c_str(), taken.companionBytes) == 0;
  int cw = 0, ch = 0;
  if (taken.companionRead && (!KitPictureHeaderSize(taken.companionBytes, cw, ch) || cw != w || ch != h))
    return LoadPictureBytes(gamePath, taken, true);
  int handle;
  const int slot = NewDeferredPicture(gamePath, w, h, handle);
  if (slot < 0) return -1;
  KitImage& img = g_images[slot];
  img.file = std::move(taken.bytes);
  img.file.shrink_to_fit();
  if (taken.companionRead) {
    img.companionFile = std::move(taken.companionBytes);
    img.companionFile.shrink_to_fit();
  }
  return handle;
}

// Enough of a file for its header: a PNG's is in its first 33 bytes, a
// JPEG's frame header follows its tables, within the first few hundred.
constexpr size_t kHeadBytes = 8192;

// The scene loader's load: nothing is read here, not even the header. The
// picture's size is known once a worker has read it (GetImageSize waits for
// that); what the read finds (a missing file, a damaged one) is logged when
// the game's thread takes the job over, as a deferred load's read is.
int LoadOnWorker(const char* gamePath) {
  int handle;
  const int slot = NewDeferredPicture(gamePath, 0, 0, handle);
  if (slot < 0) return -1;
  auto job = std::make_shared<RedecodeJob>();
  job->readFiles = job->sizeFromFile = true;
  job->path = gamePath;
  job->companionPath = CompanionPath(gamePath);
  job->pixelsWanted = job->decodeToo = false;
  job->askedFrame = g_framesShown;
  if (static_cast<int>(g_redecodeJobs.size()) <= slot) g_redecodeJobs.resize(static_cast<size_t>(slot) + 1);
  g_redecodeJobs[slot] = job;
  {
    std::lock_guard<std::mutex> hold(g_redecode.lock);
    g_redecode.waiting.push_back(job);
  }
  g_redecode.wake.notify_one();
  return handle;
}

}  // namespace

// A picture's files are read by a decode worker: the load reads the headers
// (which tell its size, and whether its companion fits it) and leaves the
// rest, so that a screen that loads a dozen pictures does not read them all
// in its frame. A large picture's first decode, asked ahead or by its draw,
// waits for the read if it has not finished; a small one is decoded as soon
// as it is read, and a draw before that waits for it. The scene loader's
// loads (KitReadying) read not even the headers here (LoadOnWorker).
int LoadImageFileDeferred(const char* gamePath) {
  TakenPicture taken;
  if (!KitIsInitialized()) {
    WriteLog("LoadImageFile: the kit is not initialised");
    return -1;
  }
  if (gamePath && TakePreparedPicture(gamePath, taken)) return LoadDeferredFromBytes(gamePath, taken, true);
  if (gamePath && KitReadying() && g_draw.drawingEnabled && StartRedecodeWorkers()) return LoadOnWorker(gamePath);
  std::vector<unsigned char> head;
  size_t whole = 0;
  if (!gamePath || ReadPictureHeadHere(gamePath, kHeadBytes, head, whole) != 0) {
    WriteLog("LoadImageFile: cannot read %s", gamePath ? gamePath : "(null)");
    return -1;
  }
  if (head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0) return LoadMovieDeferred(gamePath);
  int w = 0, h = 0;
  const bool sized = KitPictureHeadSize(head, whole, w, h);
  const bool large = sized && static_cast<size_t>(w) * static_cast<size_t>(h) * sizeof(uint16_t) >= kDeferredBytes;
  const std::string companionPath = CompanionPath(gamePath);
  std::vector<unsigned char> companionHead;
  size_t companionWhole = 0;
  bool companion = false, fits = true;
  if (sized) {
    companion = ReadPictureHeadHere(companionPath.c_str(), kHeadBytes, companionHead, companionWhole) == 0;
    int cw = 0, ch = 0;
    fits = !companion || (KitPictureHeadSize(companionHead, companionWhole, cw, ch) && cw == w && ch == h);
  }
  if (sized && whole <= head.size() && (!companion || companionWhole <= companionHead.size())) {
    // A file (and companion) short enough to be read whole with its header.
    taken.bytes = std::move(head);
    taken.companionRead = companion;
    if (companion) taken.companionBytes = std::move(companionHead);
    if (large && fits) return LoadDeferredFromBytes(gamePath, taken, false, true);
    return LoadPictureBytes(gamePath, taken, true);
  }
  // With drawing off (a headless match played for its outcome) nothing is
  // drawn, so nothing is read yet and no worker is started for it.
  const bool park = !g_draw.drawingEnabled;
  if (!sized || whole <= head.size() || !fits || (!park && !StartRedecodeWorkers())) {
    // Read here, as it always was: a header the head does not hold (a
    // movie), a companion that does not fit, no worker.
    if (whole <= head.size()) {
      taken.bytes = std::move(head);
    } else if (ReadPictureFileHere(gamePath, taken.bytes) != 0) {
      WriteLog("LoadImageFile: cannot read %s", gamePath);
      return -1;
    }
    return LoadDeferredFromBytes(gamePath, taken, false);
  }
  int handle;
  const int slot = NewDeferredPicture(gamePath, w, h, handle);
  if (slot < 0) return -1;
  auto job = std::make_shared<RedecodeJob>();
  job->readFiles = true;
  job->path = gamePath;
  if (companion) job->companionPath = companionPath;
  job->w = w;
  job->h = h;
  // A large one waits for its first draw, or an ask ahead; a small one is
  // decoded once read, as its load would have decoded it.
  job->pixelsWanted = job->decodeToo = job->atLoad = !large && !park;
  job->askedFrame = g_framesShown;
  if (static_cast<int>(g_redecodeJobs.size()) <= slot) g_redecodeJobs.resize(static_cast<size_t>(slot) + 1);
  g_redecodeJobs[slot] = job;
  if (park) {
    job->parked = true;
    return handle;
  }
  {
    std::lock_guard<std::mutex> hold(g_redecode.lock);
    g_redecode.waiting.push_back(job);
  }
  g_redecode.wake.notify_one();
  return handle;
}

//============================================================================
// 8. Letting go, asking ahead, release, size, memory use
//============================================================================
// What was decoded ahead for the scene being entered is spared once, whether
// its decode was already taken over (a use after the mark) or still under way
// (the job remembers it, and its take is then no second sparing).
int LetUndrawnPicturesGo(int frames) {
  g_undrawnMark = g_useCount;
  for (int slot = 0; slot < static_cast<int>(g_images.size()); ++slot) {
    KitImage& img = g_images[slot];
    if (img.aheadUndrawn) {
      img.aheadUndrawn = false;
      img.lastUse = ++g_useCount;
    } else if (RedecodeJob* job = JobOf(slot)) {
      job->spared = true;
    }
  }
  g_undrawnCountdown = std::max(frames, 1);
  return 0;
}

namespace {

void LetUndrawnPicturesGoWhenDue() {
  if (g_undrawnCountdown == 0 || --g_undrawnCountdown > 0) return;
  for (KitImage& img : g_images)
    if (Droppable(img) && img.lastUse <= g_undrawnMark) LetPixelsGo(img, false);
  HandOverFreedBuffers(true);
}

}  // namespace

int LetImagePixelsGo(int image) {
  KitImage* img = ImageFor(image, "LetImagePixelsGo");
  if (!img) return -1;
  if (Droppable(*img) && !UsedThisFrame(*img)) LetPixelsGo(*img, true);
  // A decode asked for ahead is not wanted any more either.
  if (img->dropped) ForgetRedecode(KitHandleSlot(g_imageHandles, image), false);
  return 0;
}

int DecodeImageAhead(int image) {
  const int slot = KitHandleSlot(g_imageHandles, image);
  if (slot < 0) {
    WriteLog("DecodeImageAhead: not a picture handle (%d)", image);
    return -1;
  }
  KitImage& img = g_images[slot];
  // One already decoded is not counted as used: asking ahead every frame
  // must not keep it from being let go.
  if (!img.dropped) return 0;
  // With drawing off no draw takes pixels (a headless match played for its
  // outcome still steps its animations), so none are made ahead either.
  if (!g_draw.drawingEnabled) return 0;
  if (const RedecodeJob* job = JobOf(slot)) {
    if (!job->pixelsWanted) return AskRedecode(slot, false) ? 1 : 0;
    TakeRedecoded(slot, false);
    return 0;
  }
  if (AskRedecode(slot, false)) return 1;
  // No worker to be had: decoded here, still ahead of its draw.
  ++g_pictureDecodes;
  if (!Redecode(img)) return -1;
  img.lastUse = ++g_useCount;
  return 1;
}

int KitAskHeldPicture(int image) {
  const int slot = KitHandleSlot(g_imageHandles, image);
  if (slot < 0) return -1;
  KitImage& img = g_images[slot];
  NoteDrawn(img);
  return img.dropped && g_draw.drawingEnabled && PixelsUnderWay(slot) ? 1 : 0;
}

int ImagePixelsReady(int image) {
  KitImage* img = ImageFor(image, "ImagePixelsReady");
  if (!img) return -1;
  if (!img->dropped || !g_draw.drawingEnabled || KitDrawsWaitForWorkers()) return 1;
  const int slot = KitHandleSlot(g_imageHandles, image);
  if (const RedecodeJob* job = JobOf(slot); job && !job->parked && job->pixelsWanted) TakeRedecoded(slot, false);
  return img->dropped ? 0 : 1;
}

void KitThrowInNextWorkerPictureDecodeForTest() { g_throwInWorkerDecodeForTest = true; }

void KitHoldImageDecodesForTest(bool hold) {
  {
    std::lock_guard<std::mutex> held(g_redecode.lock);
    g_redecode.heldForTest = hold;
  }
  g_redecode.wake.notify_all();
}

int WaitForImageDecodes() {
  for (int slot = 0; slot < static_cast<int>(g_redecodeJobs.size()); ++slot)
    if (g_redecodeJobs[slot] && !g_redecodeJobs[slot]->parked) {
      std::shared_ptr<RedecodeJob> job = g_redecodeJobs[slot];
      std::unique_lock<std::mutex> hold(g_redecode.lock);
      g_redecode.done.wait(hold, [&job] { return job->finished; });
      hold.unlock();
      TakeRedecoded(slot, false);
    }
  // And for what was let go to be given back, so that a figure read next
  // counts it gone.
  std::unique_lock<std::mutex> hold(g_redecode.lock);
  g_redecode.done.wait(hold, [] {
    return g_redecode.workers.empty() ||
           (g_redecode.toFree.Empty() && !g_redecode.trim && !g_redecode.freeing);
  });
  return 0;
}

// May be called before the kit starts: the workers need only the files'
// bytes, so the first frame's pictures decode while the window opens.
int PrepareImageFiles(const char* const* gamePaths, int count) {
  if (!gamePaths || count < 0) return -1;
  JoinPrepareWorkers();
  const unsigned cores = Processors();
  const unsigned workers = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMaxPrepareWorkers);
  // The workers start first, so that they are running by the time the
  // first file has been read.
  g_prepared.reading = true;
  for (unsigned i = 0; i < std::min(workers, static_cast<unsigned>(count)); ++i)
    if (!KitStartThread(g_prepared.workers.emplace_back(), "hz-prepare", PrepareWorker)) {
      g_prepared.workers.pop_back();   // no thread to be had: LoadImageFile decodes what no worker took
      break;
    }
  // Only now: while the kernel supplies the back screen's pages no thread
  // can be started (both need the process's map of its memory).
  if (!g_prepared.screenDone) {
    std::lock_guard<std::mutex> hold(g_prepared.lock);
    g_prepared.screenPending = g_prepared.screenDone = true;
  }
  g_prepared.done.notify_all();
  for (int i = 0; i < count; ++i) {
    PreparedPicture read;
    // A file that cannot be read, or a movie, is left to LoadImageFile, which says why.
    if (!gamePaths[i] || ReadPictureFileHere(gamePaths[i], read.bytes) != 0) continue;
    if (read.bytes.size() >= 4 && std::memcmp(read.bytes.data(), "OggS", 4) == 0) continue;
    read.path = gamePaths[i];
    PreparedPicture* p;
    {
      std::lock_guard<std::mutex> hold(g_prepared.lock);
      p = &g_prepared.pictures.emplace_back(std::move(read));
      ++g_prepared.untaken;
    }
    g_prepared.done.notify_all();
    // Looked for only now: a missing companion costs a folder listing,
    // which the first picture's decoding need not wait for.
    std::vector<unsigned char> companion;
    const bool there = ReadPictureFileHere(CompanionPath(gamePaths[i]).c_str(), companion) == 0;
    {
      std::lock_guard<std::mutex> hold(g_prepared.lock);
      p->companionBytes = std::move(companion);
      p->companion = there ? PreparedPicture::COMPANION_READ : PreparedPicture::COMPANION_NONE;
    }
    g_prepared.done.notify_all();
  }
  {
    std::lock_guard<std::mutex> hold(g_prepared.lock);
    g_prepared.reading = false;
  }
  g_prepared.done.notify_all();
  return 0;
}

int ReleaseImage(int image, int quiet) {
  int slot = KitHandleSlot(g_imageHandles, image);
  if (slot < 0) {
    if (!quiet) WriteLog("ReleaseImage: not a picture handle (%d)", image);
    return -1;
  }
  // A frame held back that draws it is drawn first, while it is there.
  if (KitHeldDrawsUse(image)) KitSettleHeldDraws(true);
  if (g_images[slot].kind == IMAGE_MOVIE) KitCloseMovieImage(slot);
  ForgetRedecode(slot, true);
  g_images[slot] = KitImage{};
  KitHandleFree(g_imageHandles, image);
  return 0;
}

size_t KitImageBytes(const KitImage& img) {
  return DecodedBytes(img) + img.file.capacity() + img.companionFile.capacity();
}

void GetKitMemoryUse(KitMemoryUse* out) {
  if (!out) return;
  size_t pictures = g_draw.maskLayer.capacity();
  for (const KitImage& img : g_images) pictures += KitImageBytes(img);
  pictures += KitMaskFileBytes();
  {
    std::lock_guard<std::mutex> hold(g_spare.lock);
    pictures += g_spare.Bytes();
  }
  {
    std::lock_guard<std::mutex> hold(g_prepared.lock);
    for (const PreparedPicture& p : g_prepared.pictures)
      pictures += p.bytes.capacity() + p.companionBytes.capacity() +
                  (p.state == PREPARED_DONE ? KitImageBytes(p.image) + p.alpha.capacity() : 0);
  }
  {
    std::lock_guard<std::mutex> hold(g_redecode.lock);
    for (const std::shared_ptr<RedecodeJob>& job : g_redecodeJobs)
      if (job && (!job->readFiles || job->finished))
        pictures += job->file.capacity() + job->companion.capacity() + (job->finished ? DecodedBytes(job->fresh) : 0);
  }
  *out = KitMemoryUse{pictures, KitSoundMemory(), KitTextMemory(), KitMovieMemory()};
}

int GetImageSize(int image, int* width, int* height) {
  KitImage* img = ImageFor(image, "GetImageSize");
  if (!img) return -1;
  // Loaded by the scene loader and not read yet: its read is waited for, as a draw waits.
  const int slot = KitHandleSlot(g_imageHandles, image);
  if (const RedecodeJob* job = JobOf(slot); job && job->sizeFromFile && img->w <= 0) TakeRedecoded(slot, true, nullptr, true);
  // Read, of a kind whose header tells no size: its decode does.
  if (img->w <= 0 && img->dropped && !img->deferredPath.empty() && !JobOf(slot)) {
    ++g_pictureDecodes;
    Redecode(*img);
  }
  if (width) *width = img->w;
  if (height) *height = img->h;
  return 0;
}


//============================================================================
// 9. What the renderer asks: a picture to draw, a frame shown, a reset
//============================================================================
KitImage* KitBeginPictureDraw(int image, const char* op, bool& skip, bool& hold) {
  skip = hold = false;
  int slot = KitHandleSlot(g_imageHandles, image);
  if (slot < 0) {
    WriteLog("%s: not a picture handle (%d)", op, image);
    return nullptr;
  }
  KitImage& img = g_images[slot];
  NoteDrawn(img);
  if (g_draw.drawingEnabled && img.dropped && KitMayHoldDraws() && PixelsUnderWay(slot)) {
    hold = skip = true;
    return &img;
  }
  ++g_draw.drawCalls;
  if (img.kind == IMAGE_MOVIE) KitUpdateMovieImage(slot);
  if (g_draw.drawingEnabled && img.dropped && !DecodeForDraw(slot)) skip = true;
  if (!g_draw.drawingEnabled || img.w <= 0 || img.h <= 0 ||
      img.pixels.size() != static_cast<size_t>(img.w) * img.h) skip = true;
  if (!img.alpha.empty() && img.alpha.size() != img.pixels.size()) skip = true;
  return &img;
}

void KitFrameShown() {
  ForgetPreparedPictures();
  ForgetSpareBuffers();
  ++g_framesShown;
  TakeFinishedRedecodes();
  LetUndrawnPicturesGoWhenDue();
  HandOverFreedBuffers(false);
  g_frameStartUse = g_useCount;
}

void KitPicturesReset(bool keepPrepared) {
  // Pictures asked for before the kit started go on decoding through its
  // start: the first frame takes them.
  if (!keepPrepared) ForgetPreparedPictures();
  StopRedecodeWorkers();
  for (int slot = 0; slot < static_cast<int>(g_images.size()); ++slot)
    if (KitHandleOfSlot(g_imageHandles, slot) != -1 && g_images[slot].kind == IMAGE_MOVIE) KitCloseMovieImage(slot);
  g_images.clear();
  ForgetSpareBuffers();
  FreeBinnedBuffersHere();
  KitHandleTableInit(g_imageHandles, KIND_IMAGE);
  g_undrawnCountdown = 0;
  g_lateDecodes = 0;
  g_drawThreadDecodes = 0;
  g_gameThreadPictureReads = 0;
  g_gameThreadPictureHeadReads = 0;
  g_pictureDecodes = 0;
}

bool KitDecodeGreyPicture(const std::vector<unsigned char>& bytes, KitAlpha& grey, int& w, int& h) {
  BlueSink blue(grey);
  if (!DecodeInto(bytes, blue)) return false;
  w = blue.w;
  h = blue.h;
  return true;
}

long GetLateDecodeCount() { return g_lateDecodes; }
long GetDrawThreadDecodeCount() { return g_drawThreadDecodes; }
long GetGameThreadPictureReadCount() { return g_gameThreadPictureReads; }
long GetGameThreadPictureHeadReadCount() { return g_gameThreadPictureHeadReads; }
long KitPictureDecodeCount() { return g_pictureDecodes; }
