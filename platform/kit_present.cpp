// kit_present.cpp - the back screen shown in the window: converted from
// 5-6-5 and scaled (smoothly, aspect kept, black bars) straight into the
// window's own surface. Where the processor has AVX2 the main thread does
// it all, eight or sixteen pixels at a time, and the finished rows go to
// memory past the cache. Without it, the main thread blends the picture's rows itself
// while a few helpers scale source rows across ahead of it, and it never
// waits for one. A full screen of 1080p or more is begun instead: the
// presenter thread scales and pushes it while the game's thread waits for
// its frame's time (the presenter's section says how).
//
// The picture matches SDL's software renderer with a logical size of
// 800 x 600 and linear filtering (what the window showed before): the same
// place and size, the same sample positions and 7-bit weights.
//
// Index
//   1. Sample positions along one axis (16.16 source centres, 7-bit weights)
//   2. Pixel work (two rows blended: plain, and eight pixels a step with AVX2)
//   3. The scaler's plan for one surface size and format
//   4. Helpers: source rows scaled across ahead of the main thread
//   5. The main thread's pass
//   6. The presenter: a large picture scaled while the game's thread waits
//   7. Interfaces (letterbox and window mapping, the present itself, test
//      hooks, start and shut-down)
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

constexpr int kW = KIT_SCREEN_WIDTH;
constexpr int kH = KIT_SCREEN_HEIGHT;

//============================================================================
// 1. Sample positions along one axis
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
// 2. Pixel work
//============================================================================
// a + (b - a) * w / 128 for each of the four bytes of a 32-bit pixel.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t v = 128 - w;
  const uint32_t lo = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 7) & 0x00FF00FFu;
  const uint32_t hi = ((((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) >> 7) & 0x00FF00FFu;
  return lo | (hi << 8);
}

// Two whole rows blended, byte by byte.
void LerpRowsPlain(uint32_t* out, const uint32_t* a, const uint32_t* b, int n, int w) {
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

#if defined(__x86_64__) || defined(__i386__)
// The same sums, eight pixels at a time: the two rows' bytes side by side,
// multiplied by (128 - w, w) and added in one step (w is 1..127, so both
// fit a signed byte). The blend is most of a whole picture's work.
__attribute__((target("avx2"))) void LerpRowsWide(uint32_t* out, const uint32_t* a, const uint32_t* b, int n, int w) {
  int i = 0;
  // Up to the first 32-byte boundary pixel by pixel: from there the rows go
  // straight to memory past the cache (the server reads them, not we).
  for (; i < n && (reinterpret_cast<uintptr_t>(out + i) & 31) != 0; ++i) out[i] = Lerp(a[i], b[i], static_cast<uint32_t>(w));
  const __m256i weights = _mm256_set1_epi16(static_cast<short>((w << 8) | (128 - w)));
  for (; i + 8 <= n; i += 8) {
    const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    const __m256i lo = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(pa, pb), weights), 7);
    const __m256i hi = _mm256_srli_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(pa, pb), weights), 7);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  for (; i < n; ++i) out[i] = Lerp(a[i], b[i], static_cast<uint32_t>(w));
}
const bool g_wideBlend = __builtin_cpu_supports("avx2");
#else
constexpr bool g_wideBlend = false;
void LerpRowsWide(uint32_t* out, const uint32_t* a, const uint32_t* b, int n, int w) { LerpRowsPlain(out, a, b, n, w); }
#endif

// Test hook: the processor's wide instructions left unused.
std::atomic<bool> g_plainForTest{false};
inline bool UseWide() { return g_wideBlend && !g_plainForTest.load(std::memory_order_relaxed); }

// w is 1..127 (a weight of 0 is a copy).
void LerpRows(uint32_t* out, const uint32_t* a, const uint32_t* b, int n, int w) {
  if (UseWide()) LerpRowsWide(out, a, b, n, w);
  else LerpRowsPlain(out, a, b, n, w);
}

//============================================================================
// 3. The scaler's plan for one surface size and format
//============================================================================
// A source row's state in a plan, with the present's number above it
// (number << 2 | state):
//   ROW_FREE   its copy in `source` is that present's; a helper may take it;
//   ROW_BUSY   a helper reads its copy and writes its `scaled` row; nobody
//              else touches either until the helper marks it ready, whatever
//              present has begun since (a helper held off the processor
//              past its present's end keeps it);
//   ROW_READY  its `scaled` row is that present's row scaled across;
//   ROW_PASSED the main thread scaled it for itself (or no present took it).
enum RowState : uint64_t { ROW_FREE = 0, ROW_BUSY = 1, ROW_READY = 2, ROW_PASSED = 3 };

constexpr uint64_t RowMark(uint32_t present, RowState state) { return static_cast<uint64_t>(present) << 2 | state; }

struct Plan {
  int outW = 0, outH = 0;
  uint32_t format = 0;
  KitLetterbox box{};
  Taps xs, ys;
  // 5-6-5 channels in the surface's format, as SDL converts them.
  uint32_t red[32] = {}, green[64] = {}, blue[32] = {};
  // The same tables as bytes, when they are that: each channel's 8-bit
  // value shifted to its byte, over bits every pixel has (the unused one).
  bool widenByBytes = false;
  int redShift = 0, greenShift = 0, blueShift = 0;
  uint32_t always = 0;
  alignas(16) uint8_t redByte[32] = {}, greenByte[64] = {}, blueByte[32] = {};
  // The horizontal pass eight picture pixels at a time, when every eight
  // take their taps from eight neighbouring source pixels (any enlargement).
  struct Across {
    int base;                 // the first of the eight source pixels
    int32_t first[8];         // the taps, counted from `base`
    int32_t second[8];
    uint16_t weightLo[16];    // (w, 128 - w) per channel byte, in the order
    uint16_t weightHi[16];    //   the byte unpacking leaves them
  };
  std::vector<Across> across;   // empty: pixel by pixel
  // What the helpers share with the main thread, made the first time they
  // are asked: each source row's copy (the game draws its next frame in the
  // back screen while a late helper may still read), the row scaled across,
  // and the row's state.
  std::vector<uint16_t> source;                       // kH x kW
  std::vector<uint32_t> scaled;                       // kH x box.w
  std::unique_ptr<std::atomic<uint64_t>[]> state;     // kH
  std::atomic<uint32_t> offered{0};                   // the last present offered on it
};

// The plan in use, and those a resize replaced: a helper may still be at a
// row of an older present on one, so they go only when no helper is at work.
std::unique_ptr<Plan> g_plan;
std::vector<std::unique_ptr<Plan>> g_retired;

uint32_t ConvertOne(uint16_t v, uint32_t format) {
  uint32_t out = 0;
  SDL_ConvertPixels(1, 1, SDL_PIXELFORMAT_RGB565, &v, 2, format, &out, 4);
  return out;
}

// The channel's byte position when every entry of `table` is `always` with
// one byte of its own set; its bytes in `bytes`. -1 when it is anything else.
template <size_t N>
int ChannelBytes(const uint32_t (&table)[N], uint32_t always, uint8_t (&bytes)[N]) {
  for (int shift = 0; shift <= 24; shift += 8) {
    const uint32_t mine = 0xFFu << shift;
    bool fits = (always & mine) == 0;
    for (size_t v = 0; v < N && fits; ++v) fits = (table[v] & ~mine) == always;
    if (!fits) continue;
    for (size_t v = 0; v < N; ++v) bytes[v] = static_cast<uint8_t>(table[v] >> shift);
    return shift;
  }
  return -1;
}

void PlanWidePasses(Plan& p) {
  p.always = p.red[0] & p.green[0] & p.blue[0];
  p.redShift = ChannelBytes(p.red, p.always, p.redByte);
  p.greenShift = ChannelBytes(p.green, p.always, p.greenByte);
  p.blueShift = ChannelBytes(p.blue, p.always, p.blueByte);
  p.widenByBytes = p.redShift >= 0 && p.greenShift >= 0 && p.blueShift >= 0;
  if (p.box.w == kW || p.box.w < 8) return;
  const int groups = p.box.w / 8;
  p.across.resize(static_cast<size_t>(groups));
  for (int g = 0; g < groups; ++g) {
    Plan::Across& a = p.across[static_cast<size_t>(g)];
    const int x0 = g * 8;
    a.base = std::min(p.xs.first[x0], kW - 8);
    for (int i = 0; i < 8; ++i) {
      const int x = x0 + i, w = p.xs.weight[x];
      // A weight of 0 is the first tap alone: half of it twice is exact.
      const int first = p.xs.first[x] - a.base, second = (w == 0 ? p.xs.first[x] : p.xs.second[x]) - a.base;
      if (first < 0 || second > 7) {
        p.across.clear();
        return;
      }
      a.first[i] = first;
      a.second[i] = second;
      const uint16_t pair = w == 0 ? static_cast<uint16_t>(64 << 8 | 64) : static_cast<uint16_t>(w << 8 | (128 - w));
      // Unpacking bytes keeps each 128-bit half apart: the low unpack holds
      // pixels 0, 1 and 4, 5, the high one 2, 3 and 6, 7.
      uint16_t* to = (i & 2) ? a.weightHi : a.weightLo;
      const int slot = (i & 4) / 2 + (i & 1);
      for (int c = 0; c < 4; ++c) to[slot * 4 + c] = pair;
    }
  }
}

Plan& PlanFor(const SDL_Surface* surface) {
  if (g_plan && g_plan->outW == surface->w && g_plan->outH == surface->h && g_plan->format == surface->format->format)
    return *g_plan;
  if (g_plan) g_retired.push_back(std::move(g_plan));
  auto p = std::make_unique<Plan>();
  p->outW = surface->w;
  p->outH = surface->h;
  p->format = surface->format->format;
  p->box = KitLetterboxFor(p->outW, p->outH);
  p->xs = MakeTaps(kW, p->box.w);
  p->ys = MakeTaps(kH, p->box.h);
  for (uint16_t r = 0; r < 32; ++r) p->red[r] = ConvertOne(static_cast<uint16_t>(r << 11), p->format);
  for (uint16_t g = 0; g < 64; ++g) p->green[g] = ConvertOne(static_cast<uint16_t>(g << 5), p->format);
  for (uint16_t b = 0; b < 32; ++b) p->blue[b] = ConvertOne(b, p->format);
  PlanWidePasses(*p);
  g_plan = std::move(p);
  return *g_plan;
}

void MakeSharedRows(Plan& p) {
  if (p.state) return;
  p.source.resize(static_cast<size_t>(kH) * kW);
  p.scaled.resize(static_cast<size_t>(kH) * p.box.w);
  p.state.reset(new std::atomic<uint64_t>[kH]);
  for (int i = 0; i < kH; ++i) p.state[i].store(RowMark(0, ROW_PASSED));
}

inline uint32_t Widen(const Plan& p, uint16_t v) { return p.red[v >> 11] | p.green[(v >> 5) & 63] | p.blue[v & 31]; }

#if defined(__x86_64__) || defined(__i386__)
// Sixteen 16-bit indexes of 0..31 looked up in 32 bytes, each byte found
// in the low byte of its lane.
__attribute__((target("avx2"))) inline __m256i Look32(const uint8_t* bytes, __m256i index) {
  const __m256i low = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes)));
  const __m256i high = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes + 16)));
  // The lane's high byte looks up nothing (its top bit set).
  const __m256i at = _mm256_or_si256(index, _mm256_set1_epi16(static_cast<short>(0x8000)));
  return _mm256_blendv_epi8(_mm256_shuffle_epi8(low, at), _mm256_shuffle_epi8(high, at),
                            _mm256_cmpgt_epi16(index, _mm256_set1_epi16(15)));
}

__attribute__((target("avx2"))) void WidenRowWide(const Plan& p, const uint16_t* in, uint32_t* out) {
  const __m256i always = _mm256_set1_epi32(static_cast<int>(p.always));
  const __m128i rs = _mm_cvtsi32_si128(p.redShift), gs = _mm_cvtsi32_si128(p.greenShift),
                bs = _mm_cvtsi32_si128(p.blueShift);
  const __m256i zero = _mm256_setzero_si256();
  static_assert(kW % 16 == 0, "whole steps of sixteen pixels");
  for (int x = 0; x < kW; x += 16) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
    const __m256i r = _mm256_srli_epi16(v, 11);
    const __m256i g = _mm256_and_si256(_mm256_srli_epi16(v, 5), _mm256_set1_epi16(63));
    const __m256i b = _mm256_and_si256(v, _mm256_set1_epi16(31));
    const __m256i r8 = Look32(p.redByte, r);
    const __m256i g8 = _mm256_blendv_epi8(Look32(p.greenByte, g), Look32(p.greenByte + 32, _mm256_sub_epi16(g, _mm256_set1_epi16(32))),
                                          _mm256_cmpgt_epi16(g, _mm256_set1_epi16(31)));
    const __m256i b8 = Look32(p.blueByte, b);
    // Unpacking to 32 bits keeps each 128-bit half apart: the low unpack
    // holds pixels 0-3 and 8-11, the high one 4-7 and 12-15.
    const __m256i lo = _mm256_or_si256(
        _mm256_or_si256(always, _mm256_sll_epi32(_mm256_unpacklo_epi16(r8, zero), rs)),
        _mm256_or_si256(_mm256_sll_epi32(_mm256_unpacklo_epi16(g8, zero), gs),
                        _mm256_sll_epi32(_mm256_unpacklo_epi16(b8, zero), bs)));
    const __m256i hi = _mm256_or_si256(
        _mm256_or_si256(always, _mm256_sll_epi32(_mm256_unpackhi_epi16(r8, zero), rs)),
        _mm256_or_si256(_mm256_sll_epi32(_mm256_unpackhi_epi16(g8, zero), gs),
                        _mm256_sll_epi32(_mm256_unpackhi_epi16(b8, zero), bs)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
  }
}

// Eight picture pixels from eight neighbouring source pixels: each tap
// picked by a permute, then blended as the rows are.
__attribute__((target("avx2"))) void ScaleAcrossWide(const Plan& p, const uint32_t* wide, uint32_t* out) {
  const size_t groups = p.across.size();
  for (size_t g = 0; g < groups; ++g) {
    const Plan::Across& a = p.across[g];
    const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(wide + a.base));
    const __m256i pa = _mm256_permutevar8x32_epi32(src, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.first)));
    const __m256i pb = _mm256_permutevar8x32_epi32(src, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.second)));
    const __m256i lo = _mm256_srli_epi16(
        _mm256_maddubs_epi16(_mm256_unpacklo_epi8(pa, pb), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.weightLo))), 7);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_maddubs_epi16(_mm256_unpackhi_epi8(pa, pb), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a.weightHi))), 7);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + g * 8), _mm256_packus_epi16(lo, hi));
  }
  const int* first = p.xs.first.data();
  const int* second = p.xs.second.data();
  const uint8_t* weight = p.xs.weight.data();
  for (int x = static_cast<int>(groups) * 8; x < p.box.w; ++x) out[x] = Lerp(wide[first[x]], wide[second[x]], weight[x]);
}
#else
void WidenRowWide(const Plan&, const uint16_t*, uint32_t*) {}
void ScaleAcrossWide(const Plan&, const uint32_t*, uint32_t*) {}
#endif

void WidenRow(const Plan& p, const uint16_t* in, uint32_t* out, bool wideOk) {
  if (wideOk && p.widenByBytes) {
    WidenRowWide(p, in, out);
    return;
  }
  for (int x = 0; x < kW; ++x) out[x] = Widen(p, in[x]);
}

// One source row scaled across into `out` (box.w pixels); `wide` is kW
// pixels of scratch.
void ScaleAcross(const Plan& p, const uint16_t* in, uint32_t* out, uint32_t* wide) {
  const bool wideOk = UseWide();
  if (p.box.w == kW) {
    WidenRow(p, in, out, wideOk);
    return;
  }
  WidenRow(p, in, wide, wideOk);
  if (wideOk && !p.across.empty()) {
    ScaleAcrossWide(p, wide, out);
    return;
  }
  const int* first = p.xs.first.data();
  const int* second = p.xs.second.data();
  const uint8_t* weight = p.xs.weight.data();
  for (int x = 0; x < p.box.w; ++x) out[x] = Lerp(wide[first[x]], wide[second[x]], weight[x]);
}

//============================================================================
// 4. Helpers: source rows scaled across ahead of the main thread
//============================================================================
// The main thread scales the picture's rows from the top down; the helpers
// scale source rows across from the bottom up, into the plan's rows, and the
// main thread uses each one that is ready when it gets there. A row a helper
// has not finished (it took it and then lost its processor) the main thread
// scales for itself. Nothing the main thread does waits for a helper, not
// even a lock a helper could hold when it loses its processor: a present
// costs at most what it costs alone, however busy the machine.
static_assert(kH <= 1024, "a ticket holds a source row in 10 bits");

struct Pool {
  std::vector<std::thread> threads;
  // The present's number (bits 32-63), its first and last source rows
  // (22-31, 12-21) and how many rows the helpers have taken, counted from
  // the last (0-11): a helper that wakes late, after its present is over,
  // finds another number there and takes nothing.
  std::atomic<uint64_t> ticket{0};
  std::atomic<Plan*> plan{nullptr};
  std::atomic<uint32_t> wake{0};     // changes to wake the helpers
  std::atomic<bool> stopping{false};
  std::atomic<int> atWork{0};        // helpers between taking the plan and leaving it
};

// Never destroyed, as the picture workers' queues are not: a process that
// ends by exit() without ShutdownKit (the X server gone, say) must not
// destroy what its helpers still wait on.
Pool& g_pool = *new Pool;

constexpr uint64_t Ticket(uint32_t present, int first, int last, int taken) {
  return static_cast<uint64_t>(present) << 32 | static_cast<uint64_t>(first) << 22 |
         static_cast<uint64_t>(last) << 12 | static_cast<uint64_t>(taken);
}
constexpr int kAllTaken = 0xFFF;

// Test hook: while held, a helper keeps the row it takes and does not scale
// it until let go, as one that lost its processor would; the first present
// that offers rows goes on only once a helper has one.
std::atomic<bool> g_holdForTest{false};
std::atomic<int> g_heldForTest{0};

void TakeRows(Plan& p, std::vector<uint32_t>& wide) {
  for (;;) {
    uint64_t t = g_pool.ticket.load(std::memory_order_acquire);
    uint32_t present = 0;
    int row = 0;
    do {
      present = static_cast<uint32_t>(t >> 32);
      const int first = static_cast<int>((t >> 22) & 0x3FF), last = static_cast<int>((t >> 12) & 0x3FF);
      const int taken = static_cast<int>(t & 0xFFF);
      if (present != p.offered.load(std::memory_order_relaxed) || taken >= last - first + 1) return;
      row = last - taken;
    } while (!g_pool.ticket.compare_exchange_weak(t, t + 1, std::memory_order_acquire));
    uint64_t expected = RowMark(present, ROW_FREE);
    if (!p.state[row].compare_exchange_strong(expected, RowMark(present, ROW_BUSY), std::memory_order_acquire))
      continue;   // the main thread has been there
    if (g_holdForTest.load()) {
      g_heldForTest.fetch_add(1);
      g_heldForTest.notify_all();
      while (g_holdForTest.load()) std::this_thread::yield();
    }
    ScaleAcross(p, p.source.data() + static_cast<size_t>(row) * kW, p.scaled.data() + static_cast<size_t>(row) * p.box.w,
                wide.data());
    p.state[row].store(RowMark(present, ROW_READY), std::memory_order_release);
  }
}

void Helper() {
  const KitThreadScope scope;
  std::vector<uint32_t> wide(kW);
  uint32_t seen = 0;
  for (;;) {
    g_pool.wake.wait(seen, std::memory_order_acquire);
    seen = g_pool.wake.load(std::memory_order_acquire);
    if (g_pool.stopping.load()) return;
    g_pool.atWork.fetch_add(1);
    if (Plan* p = g_pool.plan.load(); p && p->state) TakeRows(*p, wide);
    g_pool.atWork.fetch_sub(1, std::memory_order_release);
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

bool g_helpersWanted = false;

//============================================================================
// 5. The main thread's pass
//============================================================================
// Two source rows scaled across by the main thread itself, for the picture
// rows between them.
struct RowCache {
  std::vector<uint32_t> wide;       // one source row, widened
  std::vector<uint32_t> row[2];
  int source[2] = {-1, -1};
};
RowCache g_mainCache;

struct Pass {
  const Plan* plan = nullptr;
  const uint16_t* screen = nullptr;
  uint32_t present = 0;             // 0: no helpers this time
};

const uint32_t* SourceRow(const Pass& pass, RowCache& c, int y) {
  for (int k = 0; k < 2; ++k)
    if (c.source[k] == y) return c.row[k].data();
  const Plan& p = *pass.plan;
  if (pass.present != 0) {
    uint64_t seen = p.state[y].load(std::memory_order_acquire);
    if (seen == RowMark(pass.present, ROW_READY)) return p.scaled.data() + static_cast<size_t>(y) * p.box.w;
    // Free: no helper comes to it now. Busy: a helper has it, and may not
    // run again for a while.
    if (seen == RowMark(pass.present, ROW_FREE))
      p.state[y].compare_exchange_strong(seen, RowMark(pass.present, ROW_PASSED), std::memory_order_relaxed);
    if (seen == RowMark(pass.present, ROW_READY)) return p.scaled.data() + static_cast<size_t>(y) * p.box.w;
  }
  // Replace the row that is not the other tap of this picture row: the rows
  // asked for only move down.
  const int k = c.source[0] < c.source[1] ? 0 : 1;
  c.source[k] = y;
  c.row[k].resize(static_cast<size_t>(p.box.w));
  c.wide.resize(kW);
  ScaleAcross(p, pass.screen + static_cast<size_t>(y) * kW, c.row[k].data(), c.wide.data());
  return c.row[k].data();
}

void ScaleRows(const Pass& pass, SDL_Surface* surface, int rowBegin, int rowEnd, RowCache& c) {
  const Plan& p = *pass.plan;
  c.source[0] = c.source[1] = -1;
  for (int r = rowBegin; r < rowEnd; ++r) {
    uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                static_cast<size_t>(p.box.y + r) * surface->pitch) + p.box.x;
    const int w = p.ys.weight[r];
    const uint32_t* a = SourceRow(pass, c, p.ys.first[r]);
    if (w == 0) {
      std::memcpy(out, a, static_cast<size_t>(p.box.w) * 4);
    } else {
      const uint32_t* b = SourceRow(pass, c, p.ys.second[r]);
      LerpRows(out, a, b, p.box.w, w);
    }
  }
}

uint32_t g_presentNumber = 0;

// The source rows' copies handed to the helpers, and the helpers woken.
// Returns the present's number.
uint32_t OfferRows(Plan& p, const uint16_t* screen, int first, int last) {
  MakeSharedRows(p);
  if (++g_presentNumber == 0) ++g_presentNumber;   // 0 means "no helpers"
  const uint32_t present = g_presentNumber;
  for (int y = first; y <= last; ++y) {
    // A row a late helper still has stays its own: the main thread scales
    // that one itself.
    if ((p.state[y].load(std::memory_order_acquire) & 3) == ROW_BUSY) continue;
    std::memcpy(p.source.data() + static_cast<size_t>(y) * kW, screen + static_cast<size_t>(y) * kW, kW * 2);
    p.state[y].store(RowMark(present, ROW_FREE), std::memory_order_release);
  }
  p.offered.store(present, std::memory_order_relaxed);
  g_pool.plan.store(&p);
  g_pool.ticket.store(Ticket(present, first, last, 0), std::memory_order_release);
  g_pool.wake.fetch_add(1, std::memory_order_release);
  g_pool.wake.notify_all();
  if (g_holdForTest.load()) g_heldForTest.wait(0);
  return present;
}

// The picture is whole: what the helpers have not taken is taken back (a
// source row no picture row asked for among them), so that no helper comes
// to a row the next present is copying.
void EndOffer(Plan& p, uint32_t present, int first, int last) {
  g_pool.ticket.store(Ticket(present, first, last, kAllTaken), std::memory_order_release);
  for (int y = first; y <= last; ++y) {
    uint64_t expected = RowMark(present, ROW_FREE);
    p.state[y].compare_exchange_strong(expected, RowMark(present, ROW_PASSED), std::memory_order_relaxed);
  }
  // Plans a resize replaced go once no helper is at work on one.
  if (!g_retired.empty() && g_pool.atWork.load(std::memory_order_acquire) == 0) g_retired.clear();
}

// The picture's bars, outside the scaled box.
void FillBars(SDL_Surface* surface, const KitLetterbox& b) {
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  const SDL_Rect bars[4] = {{0, 0, surface->w, b.y},
                            {0, b.y + b.h, surface->w, surface->h - b.y - b.h},
                            {0, b.y, b.x, b.h},
                            {b.x + b.w, b.y, surface->w - b.x - b.w, b.h}};
  for (const SDL_Rect& r : bars)
    if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, black);
}

//============================================================================
// 6. The presenter: a large picture scaled while the game's thread waits
//============================================================================
// At 3840 x 2160 the scale and the push (the X server copying 33 MB) are
// several milliseconds of the game's thread, and on a busy machine many
// more. A large picture is begun instead: the game's thread copies the
// source rows it samples and the presenter scales them into the window's
// surface, band by band, and pushes it (Xlib serialises the calls on its
// connection; the game's thread pumps no event until the present's end)
// while the game's thread sleeps to its frame's time. At the end the game's
// thread scales whatever bands the presenter has not taken, and waits only
// for the band it is at and, if it finished the picture, its push. Small
// pictures cost less than the hand-over and are shown at once.
constexpr int64_t kAheadPixels = 1000000;   // a 1080p full screen (1440 x 1080) and more; not 800 x 600
constexpr int kBandRows = 64;

struct Job {
  std::vector<uint16_t> screen;       // the present's source rows, copied (kH x kW)
  const Plan* plan = nullptr;
  SDL_Surface* surface = nullptr;
  int rowBegin = 0, rowEnd = 0;
  bool bars = false;                  // band 0 paints the bars
  int bands = 0;
  SDL_Window* window = nullptr;       // pushed to by whoever finishes the last band (or null)
  SDL_Rect pushed{};
  std::atomic<int> next{0};           // the next band to take
  std::atomic<int> done{0};           // bands finished
  std::atomic<bool> shown{false};     // every band done and the picture pushed
  uint64_t begunAt = 0, shownAt = 0;  // performance counter: the present's begin, its push done
};

struct Presenter {
  std::thread thread;
  // Two jobs: while one is being filled or scaled, the presenter may still
  // hold the other (it woke late, after its present was over) and finds no
  // band left in it. A job is not filled while the presenter holds it.
  Job jobs[2];
  std::atomic<Job*> published{nullptr};   // the job being scaled, if any
  std::atomic<Job*> holding{nullptr};     // the job the presenter looks at
  std::atomic<uint32_t> wake{0};
  std::atomic<bool> stopping{false};
  Job* pending = nullptr;                 // the game's thread's own note of its begun present
  RowCache cache;                         // the game's thread's rows for the bands it takes
  // Test hooks: the presenter takes no band while held; how many bands the
  // game's thread took itself in the last present.
  std::atomic<bool> heldForTest{false};
  int ownBandsForTest = 0;
  double lastOnScreenMs = 0;              // the last begun present's begin to its push's end
};
// Never destroyed, as the helpers' pool is not.
Presenter& g_presenter = *new Presenter;
bool g_presenterWanted = false;

void DoBand(const Job& j, int band, RowCache& c) {
  if (j.bars && band == 0) {
    FillBars(j.surface, j.plan->box);
    return;
  }
  const int first = j.rowBegin + (band - (j.bars ? 1 : 0)) * kBandRows;
  Pass pass;
  pass.plan = j.plan;
  pass.screen = j.screen.data();
  ScaleRows(pass, j.surface, first, std::min(first + kBandRows, j.rowEnd), c);
#if defined(__SSE2__)
  _mm_sfence();   // the streamed rows in memory before the band is marked done
#endif
}

// Takes bands until none is left; the number taken. Whoever finishes the
// last band pushes the picture.
int RunBands(Job& j, RowCache& c) {
  int taken = 0;
  for (int band; (band = j.next.fetch_add(1, std::memory_order_relaxed)) < j.bands; ++taken) {
    DoBand(j, band, c);
    if (j.done.fetch_add(1, std::memory_order_acq_rel) + 1 < j.bands) continue;
    if (j.window && j.pushed.w > 0 && j.pushed.h > 0) SDL_UpdateWindowSurfaceRects(j.window, &j.pushed, 1);
    j.shownAt = SDL_GetPerformanceCounter();
    j.shown.store(true, std::memory_order_release);
    j.shown.notify_all();
  }
  return taken;
}

void PresenterLoop() {
  const KitThreadScope scope;
  RowCache cache;
  uint32_t seen = 0;
  for (;;) {
    g_presenter.wake.wait(seen, std::memory_order_acquire);
    seen = g_presenter.wake.load(std::memory_order_acquire);
    if (g_presenter.stopping.load()) return;
    while (g_presenter.heldForTest.load()) std::this_thread::yield();
    Job* j = g_presenter.published.load();
    if (!j) continue;
    // Held first, then looked at again: a job the game's thread refills is
    // one it saw nobody holding, and it is published again only once full.
    g_presenter.holding.store(j);
    if (g_presenter.published.load() == j) RunBands(*j, cache);
    g_presenter.holding.store(nullptr);
  }
}

void StartPresenter() {
  if (g_presenter.thread.joinable()) return;
  g_presenter.stopping = false;
  KitStartThread(g_presenter.thread, "hz-present", PresenterLoop);   // refused: the game's thread scales it all
}

void EndPresent() {
  Job* j = g_presenter.pending;
  if (!j) return;
  g_presenter.ownBandsForTest = RunBands(*j, g_presenter.cache);
  j->shown.wait(false, std::memory_order_acquire);
  g_presenter.lastOnScreenMs = static_cast<double>(j->shownAt - j->begunAt) * 1000.0 /
                               static_cast<double>(SDL_GetPerformanceFrequency());
  g_presenter.published.store(nullptr);
  g_presenter.pending = nullptr;
}

}  // namespace

//============================================================================
// 7. Interfaces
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

namespace {

// The picture's rows that sample a changed source row (all of them for a
// whole present).
void RowsToShow(const Plan& p, bool whole, int firstRow, int lastRow, int* rowBegin, int* rowEnd) {
  *rowBegin = 0;
  *rowEnd = 0;
  if (whole) {
    *rowEnd = p.box.h;
    return;
  }
  *rowBegin = p.box.h;
  for (int r = 0; r < p.box.h; ++r) {
    const bool touched = (p.ys.first[r] >= firstRow && p.ys.first[r] <= lastRow) ||
                         (p.ys.weight[r] != 0 && p.ys.second[r] >= firstRow && p.ys.second[r] <= lastRow);
    if (!touched) continue;
    *rowBegin = std::min(*rowBegin, r);
    *rowEnd = r + 1;
  }
}

void NotePushed(const Plan& p, const SDL_Surface* surface, bool whole, int rowBegin, int rowEnd, SDL_Rect* pushed) {
  if (whole) *pushed = SDL_Rect{0, 0, surface->w, surface->h};
  else *pushed = SDL_Rect{p.box.x, p.box.y + rowBegin, p.box.w, std::max(0, rowEnd - rowBegin)};
}

}  // namespace

int KitBeginShowBackScreen(const uint16_t* screen, SDL_Surface* surface, bool whole, int firstRow, int lastRow,
                           SDL_Rect* pushed, SDL_Window* window) {
  EndPresent();
  if (!KitCanShowOn(surface)) return -1;
  Plan& p = PlanFor(surface);
  if (SDL_MUSTLOCK(surface) || static_cast<int64_t>(p.box.w) * p.box.h < kAheadPixels)
    return KitShowBackScreen(screen, surface, whole, firstRow, lastRow, pushed);
  g_presenterWanted = true;
  int rowBegin = 0, rowEnd = 0;
  RowsToShow(p, whole, firstRow, lastRow, &rowBegin, &rowEnd);
  NotePushed(p, surface, whole, rowBegin, rowEnd, pushed);
  if (rowEnd <= rowBegin && !whole) return 0;
  // Not the job the presenter may still be looking at.
  Job& j = g_presenter.holding.load() == &g_presenter.jobs[0] ? g_presenter.jobs[1] : g_presenter.jobs[0];
  j.screen.resize(static_cast<size_t>(kH) * kW);
  if (rowEnd > rowBegin) {
    const int first = p.ys.first[rowBegin], last = p.ys.second[rowEnd - 1];
    std::memcpy(j.screen.data() + static_cast<size_t>(first) * kW, screen + static_cast<size_t>(first) * kW,
                static_cast<size_t>(last - first + 1) * kW * 2);
  }
  j.plan = &p;
  j.surface = surface;
  j.rowBegin = rowBegin;
  j.rowEnd = rowEnd;
  j.bars = whole;
  j.bands = (whole ? 1 : 0) + (rowEnd - rowBegin + kBandRows - 1) / kBandRows;
  j.window = window;
  j.pushed = *pushed;
  j.begunAt = SDL_GetPerformanceCounter();
  j.next.store(0, std::memory_order_relaxed);
  j.done.store(0, std::memory_order_relaxed);
  j.shown.store(false, std::memory_order_relaxed);
  g_presenter.published.store(&j);
  g_presenter.pending = &j;
  if (g_presenter.thread.joinable()) {
    g_presenter.wake.fetch_add(1, std::memory_order_release);
    g_presenter.wake.notify_all();
  }
  return 1;
}

void KitEndShowBackScreen() { EndPresent(); }

double KitLastBegunPresentOnScreenMs() { return g_presenter.lastOnScreenMs; }

int KitShowBackScreen(const uint16_t* screen, SDL_Surface* surface, bool whole, int firstRow, int lastRow,
                      SDL_Rect* pushed) {
  EndPresent();
  if (!KitCanShowOn(surface)) return -1;
  Plan& p = PlanFor(surface);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return -1;
  int rowBegin = 0, rowEnd = 0;
  RowsToShow(p, whole, firstRow, lastRow, &rowBegin, &rowEnd);
  if (whole) FillBars(surface, p.box);
  Pass pass;
  pass.plan = &p;
  pass.screen = screen;
  if (rowEnd > rowBegin) {
    // Helpers for a large change that is scaled across pixel by pixel; a
    // small one, or a window of the screen's own width, is quicker on the
    // main thread alone.
    const int64_t pixels = static_cast<int64_t>(rowEnd - rowBegin) * p.box.w;
    if (!g_pool.threads.empty() && !UseWide() && p.box.w != kW && pixels >= 250000)
      pass.present = OfferRows(p, screen, p.ys.first[rowBegin], p.ys.second[rowEnd - 1]);
    ScaleRows(pass, surface, rowBegin, rowEnd, g_mainCache);
#if defined(__SSE2__)
    _mm_sfence();   // the streamed rows in memory before the push
#endif
    if (pass.present != 0) EndOffer(p, pass.present, p.ys.first[rowBegin], p.ys.second[rowEnd - 1]);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  NotePushed(p, surface, whole, rowBegin, rowEnd, pushed);
  g_helpersWanted = true;
  return 0;
}

void KitHoldPresentHelpersForTest(bool hold) {
  g_heldForTest = 0;
  g_holdForTest = hold;
}

void KitPresentPlainForTest(bool plain) { g_plainForTest = plain; }

void KitHoldPresenterForTest(bool hold) { g_presenter.heldForTest = hold; }
int KitPresentBandsOnGameThreadForTest() { return g_presenter.ownBandsForTest; }
bool KitPresenterFinishedForTest() {
  Job* j = g_presenter.published.load();
  return j && j->shown.load();
}

void KitPresentHelpersStart() {
  // With the wide passes the main thread alone was quicker, at 1080p and
  // at 4K: helpers' rows come to it through another core's cache, and the
  // helpers take processors from it and from the X server it then waits on.
  if (g_helpersWanted && !UseWide()) StartHelpers();
  if (g_presenterWanted) StartPresenter();
}

void KitPresentShutdown() {
  EndPresent();
  if (g_presenter.thread.joinable()) {
    g_presenter.stopping = true;
    g_presenter.wake.fetch_add(1);
    g_presenter.wake.notify_all();
    g_presenter.thread.join();
    g_presenter.stopping = false;
  }
  g_presenterWanted = false;
  g_presenter.cache = RowCache{};
  g_pool.stopping = true;
  g_pool.wake.fetch_add(1);
  g_pool.wake.notify_all();
  for (std::thread& t : g_pool.threads) t.join();
  g_pool.threads.clear();
  g_pool.stopping = false;
  g_pool.plan = nullptr;
  g_pool.ticket = 0;
  g_helpersWanted = false;
  g_plan.reset();
  g_retired.clear();
  g_mainCache = RowCache{};
}
