// kit_present.cpp - the back screen shown in the window: converted from
// 5-6-5 and scaled (smoothly, aspect kept, black bars) straight into the
// window's own surface, the rows split between the main thread and a few
// helpers, so that a full-screen window costs the frame little more than
// the 800 x 600 one.
//
// The picture matches SDL's software renderer with a logical size of
// 800 x 600 and linear filtering (what the window showed before): the same
// place and size, the same sample positions and 7-bit weights.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

constexpr int kW = KIT_SCREEN_WIDTH;
constexpr int kH = KIT_SCREEN_HEIGHT;

//============================================================================
// Sample positions along one axis
//============================================================================
// Destination pixel centres mapped onto the source, in 16.16 fixed point,
// with 7-bit weights; the ends hold the edge pixel.
struct Taps {
  std::vector<int> first;          // source index of the left/upper tap
  std::vector<int> second;         // the other tap (the same at the ends)
  std::vector<uint8_t> weight;     // 0..127: the second tap's share
};

Taps MakeTaps(int src, int dst) {
  Taps t;
  t.first.resize(dst);
  t.second.resize(dst);
  t.weight.resize(dst);
  const int step = (src << 16) / dst;
  int64_t pos = (static_cast<int64_t>(1 << 15) * src) / dst - (1 << 15);
  for (int i = 0; i < dst; ++i, pos += step) {
    if (pos < 0) {
      t.first[i] = t.second[i] = 0;
      t.weight[i] = 0;
    } else if ((pos >> 16) > src - 2) {
      t.first[i] = t.second[i] = src - 1;
      t.weight[i] = 0;
    } else {
      t.first[i] = static_cast<int>(pos >> 16);
      t.second[i] = t.first[i] + 1;
      t.weight[i] = static_cast<uint8_t>((pos >> 9) & 127);
    }
  }
  return t;
}

//============================================================================
// Pixel work
//============================================================================
// a + (b - a) * w / 128 for each of the four bytes of a 32-bit pixel.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t v = 128 - w;
  const uint32_t lo = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 7) & 0x00FF00FFu;
  const uint32_t hi = ((((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) >> 7) & 0x00FF00FFu;
  return lo | (hi << 8);
}

// Two whole rows blended, byte by byte.
void LerpRows(uint32_t* out, const uint32_t* a, const uint32_t* b, int n, int w) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
  const __m128i wa = _mm_set1_epi16(static_cast<short>(128 - w));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb)), 7);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb)), 7);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) out[i] = Lerp(a[i], b[i], static_cast<uint32_t>(w));
}

//============================================================================
// The scaler's state for one surface size and format
//============================================================================
struct Scaler {
  int outW = 0, outH = 0;
  uint32_t format = 0;
  KitLetterbox box{};
  Taps xs, ys;
  // 5-6-5 channels in the surface's format, as SDL converts them.
  uint32_t red[32] = {}, green[64] = {}, blue[32] = {};
  bool ready = false;
};

Scaler g_scaler;

uint32_t ConvertOne(uint16_t v, uint32_t format) {
  uint32_t out = 0;
  SDL_ConvertPixels(1, 1, SDL_PIXELFORMAT_RGB565, &v, 2, format, &out, 4);
  return out;
}

void PrepareScaler(const SDL_Surface* surface) {
  Scaler& s = g_scaler;
  if (s.ready && s.outW == surface->w && s.outH == surface->h && s.format == surface->format->format) return;
  s.outW = surface->w;
  s.outH = surface->h;
  s.format = surface->format->format;
  s.box = KitLetterboxFor(s.outW, s.outH);
  s.xs = MakeTaps(kW, s.box.w);
  s.ys = MakeTaps(kH, s.box.h);
  for (uint16_t r = 0; r < 32; ++r) s.red[r] = ConvertOne(static_cast<uint16_t>(r << 11), s.format);
  for (uint16_t g = 0; g < 64; ++g) s.green[g] = ConvertOne(static_cast<uint16_t>(g << 5), s.format);
  for (uint16_t b = 0; b < 32; ++b) s.blue[b] = ConvertOne(b, s.format);
  s.ready = true;
}

inline uint32_t Widen(const Scaler& s, uint16_t v) { return s.red[v >> 11] | s.green[(v >> 5) & 63] | s.blue[v & 31]; }

// One band of the picture's rows, with its own two rows of horizontally
// scaled source.
struct RowCache {
  std::vector<uint32_t> wide;       // one source row, widened
  std::vector<uint32_t> row[2];     // horizontally scaled source rows
  int source[2] = {-1, -1};
};

const uint32_t* ScaledSourceRow(const Scaler& s, const uint16_t* screen, RowCache& c, int y) {
  for (int k = 0; k < 2; ++k)
    if (c.source[k] == y) return c.row[k].data();
  // Replace the row that is not the other tap of this destination row: the
  // rows asked for only move down.
  const int k = c.source[0] < c.source[1] ? 0 : 1;
  c.source[k] = y;
  std::vector<uint32_t>& out = c.row[k];
  out.resize(static_cast<size_t>(s.box.w));
  const uint16_t* in = screen + static_cast<size_t>(y) * kW;
  if (s.box.w == kW) {
    for (int x = 0; x < kW; ++x) out[x] = Widen(s, in[x]);
    return out.data();
  }
  c.wide.resize(kW);
  for (int x = 0; x < kW; ++x) c.wide[x] = Widen(s, in[x]);
  const uint32_t* w = c.wide.data();
  const int* first = s.xs.first.data();
  const int* second = s.xs.second.data();
  const uint8_t* weight = s.xs.weight.data();
  for (int x = 0; x < s.box.w; ++x) out[x] = Lerp(w[first[x]], w[second[x]], weight[x]);
  return out.data();
}

void ScaleRows(const uint16_t* screen, SDL_Surface* surface, int rowBegin, int rowEnd, RowCache& c) {
  const Scaler& s = g_scaler;
  c.source[0] = c.source[1] = -1;
  for (int r = rowBegin; r < rowEnd; ++r) {
    uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                static_cast<size_t>(s.box.y + r) * surface->pitch) + s.box.x;
    const int w = s.ys.weight[r];
    const uint32_t* a = ScaledSourceRow(s, screen, c, s.ys.first[r]);
    if (w == 0) {
      std::memcpy(out, a, static_cast<size_t>(s.box.w) * 4);
    } else {
      const uint32_t* b = ScaledSourceRow(s, screen, c, s.ys.second[r]);
      LerpRows(out, a, b, s.box.w, w);
    }
  }
}

//============================================================================
// Helpers: the picture's rows in bands, taken by whoever is free
//============================================================================
struct Job {
  const uint16_t* screen = nullptr;
  SDL_Surface* surface = nullptr;
  int rowBegin = 0, rowEnd = 0, bands = 0;
};

struct Pool {
  std::vector<std::thread> threads;
  std::mutex mutex;
  std::condition_variable wake, done;
  Job job;
  uint32_t generation = 0;
  bool stopping = false;
  // The job's generation (high half) and its next band (low half): a helper
  // that wakes late, after its job is over, finds another generation there
  // and takes nothing of the next job with the old one's rows.
  std::atomic<uint64_t> ticket{0};
  std::atomic<int> bandsDone{0};
};

// Never destroyed, as the picture workers' queues are not: a process that
// ends by exit() without ShutdownKit (the X server gone, say) must not
// destroy a condition its helpers still wait on, which never returns.
Pool& g_pool = *new Pool;

void TakeBands(const Job& job, uint32_t generation, RowCache& cache) {
  for (;;) {
    uint64_t t = g_pool.ticket.load();
    int band = 0;
    do {
      if (static_cast<uint32_t>(t >> 32) != generation) return;
      band = static_cast<int>(t & 0xFFFFFFFFu);
      if (band >= job.bands) return;
    } while (!g_pool.ticket.compare_exchange_weak(t, t + 1));
    const int rows = job.rowEnd - job.rowBegin;
    const int from = job.rowBegin + static_cast<int>(static_cast<int64_t>(rows) * band / job.bands);
    const int to = job.rowBegin + static_cast<int>(static_cast<int64_t>(rows) * (band + 1) / job.bands);
    ScaleRows(job.screen, job.surface, from, to, cache);
    if (g_pool.bandsDone.fetch_add(1) + 1 == job.bands) {
      std::lock_guard<std::mutex> lock(g_pool.mutex);
      g_pool.done.notify_all();
    }
  }
}

void Helper() {
  const KitThreadScope scope;
  RowCache cache;
  uint32_t seen = 0;
  std::unique_lock<std::mutex> lock(g_pool.mutex);
  for (;;) {
    g_pool.wake.wait(lock, [&] { return g_pool.stopping || g_pool.generation != seen; });
    if (g_pool.stopping) return;
    seen = g_pool.generation;
    const Job job = g_pool.job;
    lock.unlock();
    TakeBands(job, seen, cache);
    lock.lock();
  }
}

void StartHelpers() {
  if (!g_pool.threads.empty()) return;
  const unsigned cores = std::thread::hardware_concurrency();
  const unsigned helpers = cores > 1 ? std::min(cores - 1, 3u) : 0u;
  g_pool.stopping = false;
  for (unsigned i = 0; i < helpers; ++i) {
    if (!KitStartThread(g_pool.threads.emplace_back(), "hz-scale", Helper)) {
      g_pool.threads.pop_back();
      break;   // fewer helpers: the main thread takes what is left
    }
  }
}

RowCache g_mainCache;
bool g_helpersWanted = false;

void RunJob(const Job& job) {
  if (job.rowEnd <= job.rowBegin) return;
  if (g_pool.threads.empty()) {
    ScaleRows(job.screen, job.surface, job.rowBegin, job.rowEnd, g_mainCache);
    return;
  }
  uint32_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(g_pool.mutex);
    g_pool.job = job;
    generation = ++g_pool.generation;
    g_pool.bandsDone = 0;
    g_pool.ticket = static_cast<uint64_t>(generation) << 32;
  }
  g_pool.wake.notify_all();
  TakeBands(job, generation, g_mainCache);
  // Every band is taken: wait for those a helper is still on.
  std::unique_lock<std::mutex> lock(g_pool.mutex);
  g_pool.done.wait(lock, [&] { return g_pool.bandsDone.load() == job.bands; });
}

}  // namespace

//============================================================================
// Interfaces
//============================================================================
KitLetterbox KitLetterboxFor(int outW, int outH) {
  // As SDL's logical size places it: the scale in float, the size floored.
  KitLetterbox b{0, 0, outW, outH};
  if (outW <= 0 || outH <= 0) return b;
  const float want = static_cast<float>(kW) / kH;
  const float real = static_cast<float>(outW) / static_cast<float>(outH);
  if (SDL_fabs(want - real) < 0.0001) return b;
  if (want > real) {
    const float scale = static_cast<float>(outW) / kW;
    b.h = static_cast<int>(SDL_floor(kH * scale));
    b.y = (outH - b.h) / 2;
  } else {
    const float scale = static_cast<float>(outH) / kH;
    b.w = static_cast<int>(SDL_floor(kW * scale));
    b.x = (outW - b.w) / 2;
  }
  return b;
}

void KitWindowToScreen(int outW, int outH, int wx, int wy, int* sx, int* sy) {
  const KitLetterbox b = KitLetterboxFor(outW, outH);
  const float scale = b.w == outW ? static_cast<float>(outW) / kW : static_cast<float>(outH) / kH;
  *sx = scale > 0 ? static_cast<int>(static_cast<float>(wx - b.x) / scale) : 0;
  *sy = scale > 0 ? static_cast<int>(static_cast<float>(wy - b.y) / scale) : 0;
}

void KitScreenToWindow(int outW, int outH, int sx, int sy, int* wx, int* wy) {
  const KitLetterbox b = KitLetterboxFor(outW, outH);
  const float scale = b.w == outW ? static_cast<float>(outW) / kW : static_cast<float>(outH) / kH;
  *wx = static_cast<int>(static_cast<float>(sx) * scale + static_cast<float>(b.x));
  *wy = static_cast<int>(static_cast<float>(sy) * scale + static_cast<float>(b.y));
}

bool KitCanShowOn(const SDL_Surface* surface) {
  return surface && surface->pixels && surface->format->BytesPerPixel == 4 && surface->w > 0 && surface->h > 0;
}

int KitShowBackScreen(const uint16_t* screen, SDL_Surface* surface, bool whole, int firstRow, int lastRow,
                      SDL_Rect* pushed) {
  if (!KitCanShowOn(surface)) return -1;
  PrepareScaler(surface);
  const Scaler& s = g_scaler;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return -1;
  Job job;
  job.screen = screen;
  job.surface = surface;
  if (whole) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    job.rowBegin = 0;
    job.rowEnd = s.box.h;
  } else {
    // The picture's rows that sample a changed source row.
    job.rowBegin = s.box.h;
    job.rowEnd = 0;
    for (int r = 0; r < s.box.h; ++r) {
      const bool touched = (s.ys.first[r] >= firstRow && s.ys.first[r] <= lastRow) ||
                           (s.ys.weight[r] != 0 && s.ys.second[r] >= firstRow && s.ys.second[r] <= lastRow);
      if (!touched) continue;
      job.rowBegin = std::min(job.rowBegin, r);
      job.rowEnd = r + 1;
    }
  }
  // About 60 000 pixels a band: small changes stay on the main thread.
  const int64_t pixels = static_cast<int64_t>(std::max(0, job.rowEnd - job.rowBegin)) * s.box.w;
  job.bands = static_cast<int>(std::min<int64_t>(16, std::max<int64_t>(1, pixels / 60000)));
  if (job.bands == 1) ScaleRows(screen, surface, job.rowBegin, std::max(job.rowBegin, job.rowEnd), g_mainCache);
  else RunJob(job);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) *pushed = SDL_Rect{0, 0, surface->w, surface->h};
  else *pushed = SDL_Rect{s.box.x, s.box.y + job.rowBegin, s.box.w, std::max(0, job.rowEnd - job.rowBegin)};
  g_helpersWanted = true;
  return 0;
}

void KitPresentHelpersStart() {
  if (g_helpersWanted) StartHelpers();
}

void KitPresentShutdown() {
  {
    std::lock_guard<std::mutex> lock(g_pool.mutex);
    g_pool.stopping = true;
  }
  g_pool.wake.notify_all();
  for (std::thread& t : g_pool.threads) t.join();
  g_pool.threads.clear();
  g_pool.stopping = false;
  g_helpersWanted = false;
  g_scaler = Scaler{};
  g_mainCache = RowCache{};
}
