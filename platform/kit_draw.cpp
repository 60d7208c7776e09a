// kit_draw.cpp - the software renderer: back screen, draw core, masks, captures.
// The pictures it draws (records, loading, decoding, letting go) are
// kit_pictures.cpp's; kit_draw_local.h is what the two share.
//
// Index
//   1. Pixel arithmetic (5-6-5 blending)
//   2. Spans: the precomputed visible stretches of a picture's rows
//   3. Row kernels and the draw core (clip, blend, mask)
//   4. Frames held back (a picture still decoding: its frame waits, not the game)
//   5. Draw state operations (blend, clip, clear, reset)
//   6. Draw operations (DrawImage, DrawImagePart, DrawImageStretched)
//   7. Mask layer
//   8. Screen captures
//
// Colour: 5-6-5 in a uint16_t. Blending works on 33 levels (0..32) of
// opacity, which a 16-bit screen cannot tell apart from 256.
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
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/kit.h"
#include "platform/kit_draw_local.h"

KitDrawState g_draw;

namespace {

struct KitMask { int w = 0, h = 0; KitAlpha bytes; };

KitHandleTable g_maskHandles;
std::deque<KitMask> g_masks;

//============================================================================
// 1. Pixel arithmetic
//============================================================================
inline uint32_t Spread(uint16_t c) { return (c | (static_cast<uint32_t>(c) << 16)) & 0x07E0F81Fu; }
inline uint16_t Pack(uint32_t v) { v &= 0x07E0F81Fu; return static_cast<uint16_t>(v | (v >> 16)); }

// Each channel becomes floor((s*a + d*(32-a)) / 32); a is 0..32.
inline uint16_t Blend(uint16_t s, uint16_t d, uint32_t a) {
  return Pack((Spread(s) * a + Spread(d) * (32 - a)) >> 5);
}

// Opacity levels for one draw: picture alpha (or glyph coverage) 0..255 to 0..32,
// with the blend parameter folded in.
struct AlphaTable { uint8_t level[256]; };

void MakeAlphaTable(AlphaTable& t) {
  const int blend = g_draw.blendMode == BLEND_ALPHA ? g_draw.blendParam : 255;
  for (int a = 0; a < 256; ++a) {
    int eff = (blend * a + 127) / 255;
    t.level[a] = static_cast<uint8_t>((eff + 4) >> 3);
  }
}

//============================================================================
// 2. Spans
//============================================================================
// Rows split into stretches of the same kind (kit_internal.h).
// Antialiased edges make many short stretches; past a point it is cheaper to
// run one per-pixel stretch (vector code) over them, gaps and short solid
// bits included (alpha 0 leaves a pixel alone, 255 copies it).
void MergeMixed(std::vector<KitSpan>& spans, size_t rowStart) {
  constexpr int kShort = 16;
  size_t out = rowStart;
  for (size_t i = rowStart; i < spans.size(); ++i) {
    KitSpan sp = spans[i];
    if (out > rowStart) {
      KitSpan& last = spans[out - 1];
      const int gap = sp.x - (last.x + last.len);
      const bool lastSmall = last.kind == SPAN_MIXED || (last.kind == SPAN_SOLID && last.len < kShort);
      const bool spSmall = sp.kind == SPAN_MIXED || (sp.kind == SPAN_SOLID && sp.len < kShort);
      const int merged = sp.x + sp.len - last.x;
      if (gap < kShort && lastSmall && spSmall && (last.kind == SPAN_MIXED || sp.kind == SPAN_MIXED) &&
          merged <= 65535) {
        last.kind = SPAN_MIXED;
        last.len = static_cast<uint16_t>(merged);
        continue;
      }
    }
    spans[out++] = sp;
  }
  spans.resize(out);
}

// First pixel in row[x, limit) whose alpha is not v, or limit; sixteen
// pixels a step while they all are.
int AlphaRunEnd(const uint8_t* row, int x, int limit, uint8_t v) {
#if defined(__SSE2__)
  const __m128i want = _mm_set1_epi8(static_cast<char>(v));
  while (x + 16 <= limit) {
    const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(got, want)));
    if (same != 0xFFFFu) return x + __builtin_ctz(~same & 0xFFFFu);
    x += 16;
  }
#endif
  while (x < limit && row[x] == v) ++x;
  return x;
}

// Pictures with alpha: stretches of one alpha between clear (alpha 0)
// pixels; opaque ones (255) are SPAN_SOLID, translucent ones SPAN_EVEN when
// they are long enough to pay, the rest SPAN_MIXED.
void BuildAlphaSpans(int w, int h, const uint8_t* alpha, std::vector<KitSpan>& spans,
                     std::vector<uint32_t>& rowSpan) {
  constexpr int kMinEven = 4;
  spans.clear();
  rowSpan.assign(static_cast<size_t>(h) + 1, 0);
  for (int y = 0; y < h; ++y) {
    rowSpan[y] = static_cast<uint32_t>(spans.size());
    const size_t rowStart = spans.size();
    const uint8_t* row = alpha + static_cast<size_t>(y) * w;
    int x = 0;
    while (x < w) {
      const uint8_t v = row[x];
      if (v == 0) {
        x = AlphaRunEnd(row, x, w, 0);
        continue;
      }
      const int start = x;
      x = AlphaRunEnd(row, x, std::min(w, start + 65535), v);
      const int len = x - start;
      KitSpan sp{static_cast<uint16_t>(start), static_cast<uint16_t>(len), 0, 0};
      if (v == 255) {
        sp.kind = SPAN_SOLID;
      } else if (len >= kMinEven) {
        sp.kind = SPAN_EVEN;
        sp.value = v;
      } else {
        sp.kind = SPAN_MIXED;
        if (spans.size() > rowStart) {
          KitSpan& last = spans.back();
          if (last.kind == SPAN_MIXED && last.x + last.len == start && last.len + len <= 65535) {
            last.len = static_cast<uint16_t>(last.len + len);
            continue;
          }
        }
      }
      spans.push_back(sp);
    }
    MergeMixed(spans, rowStart);
  }
  rowSpan[h] = static_cast<uint32_t>(spans.size());
}

// First black (0) pixel in row[x, limit), or limit; eight (or four) pixels
// a step while none of them is 0.
int NextBlack(const uint16_t* row, int x, int limit) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  while (x + 8 <= limit) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)) != 0) break;
    x += 8;
  }
#endif
  constexpr uint64_t kLow = 0x0001000100010001ull, kHigh = 0x8000800080008000ull;
  while (x + 4 <= limit) {
    uint64_t v;
    std::memcpy(&v, row + x, sizeof v);
    if ((v - kLow) & ~v & kHigh) break;
    x += 4;
  }
  while (x < limit && row[x] != 0) ++x;
  return x;
}

// Pictures without alpha: solid stretches between black pixels. Large
// opaque pictures (backgrounds) are mostly one stretch a row, found a word
// at a time.
// Rows [y1, y2): rowStart[y - y1] is the row's first stretch in `spans`.
// (It and EnsureSpans are the pictures file's too: kit_draw_local.h.)
}  // namespace

void BuildKeySpanRows(const KitImage& img, int y1, int y2, std::vector<KitSpan>& spans,
                      std::vector<uint32_t>& rowStart) {
  spans.clear();
  rowStart.assign(static_cast<size_t>(y2 - y1), 0);
  for (int y = y1; y < y2; ++y) {
    rowStart[static_cast<size_t>(y - y1)] = static_cast<uint32_t>(spans.size());
    const uint16_t* row = img.pixels.data() + static_cast<size_t>(y) * img.w;
    int x = 0;
    while (x < img.w) {
      while (x < img.w && row[x] == 0) ++x;
      if (x >= img.w) break;
      const int start = x;
      x = NextBlack(row, x, std::min(img.w, start + 65535));
      spans.push_back({static_cast<uint16_t>(start), static_cast<uint16_t>(x - start), SPAN_SOLID, 0});
    }
  }
}

static void BuildKeySpans(const KitImage& img, std::vector<KitSpan>& spans, std::vector<uint32_t>& rowSpan) {
  BuildKeySpanRows(img, 0, img.h, spans, rowSpan);
  rowSpan.push_back(static_cast<uint32_t>(spans.size()));
}

void EnsureSpans(KitImage& img) {
  if (img.spansReady) return;
  if (!img.alpha.empty()) {
    BuildAlphaSpans(img.w, img.h, img.alpha.data(), img.spans, img.rowSpan);
  } else {
    BuildKeySpans(img, img.spans, img.rowSpan);
  }
  img.spansReady = true;
}

namespace {

//============================================================================
// 3. Row kernels and the draw core
//============================================================================
// The same blend as Blend() on separate channels in 16-bit lanes, which the
// compiler turns into vector code for stretches of one opacity.
inline void BlendEven(uint16_t* d, const uint16_t* s, int n, uint32_t level) {
  const uint16_t a = static_cast<uint16_t>(level), na = static_cast<uint16_t>(32 - level);
  for (int i = 0; i < n; ++i) {
    const uint16_t sv = s[i], dv = d[i];
    const uint16_t r = static_cast<uint16_t>(((sv >> 11) * a + (dv >> 11) * na) >> 5);
    const uint16_t g = static_cast<uint16_t>((((sv >> 5) & 63) * a + ((dv >> 5) & 63) * na) >> 5);
    const uint16_t b = static_cast<uint16_t>(((sv & 31) * a + (dv & 31) * na) >> 5);
    d[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
  }
}

// Masked: only where the mask layer byte is not 0.
template <bool Masked>
inline void CopyRun(uint16_t* d, const uint16_t* s, int n, uint32_t level, const uint8_t* m) {
  if (level == 0) return;
  if (!Masked) {
    if (level >= 32) std::memcpy(d, s, static_cast<size_t>(n) * 2);
    else BlendEven(d, s, n, level);
    return;
  }
  for (int i = 0; i < n; ++i)
    if (m[i]) d[i] = level >= 32 ? s[i] : Blend(s[i], d[i], level);
}

// Per-pixel alpha at full opacity: the level is (alpha + 4) >> 3, worked out
// without a table or branches so the loop runs as vector code.
inline void AlphaRunFull(uint16_t* d, const uint16_t* s, const uint8_t* a, int n) {
  for (int i = 0; i < n; ++i) {
    const uint16_t l = static_cast<uint16_t>((a[i] + 4) >> 3), nl = static_cast<uint16_t>(32 - l);
    const uint16_t sv = s[i], dv = d[i];
    const uint16_t r = static_cast<uint16_t>(((sv >> 11) * l + (dv >> 11) * nl) >> 5);
    const uint16_t g = static_cast<uint16_t>((((sv >> 5) & 63) * l + ((dv >> 5) & 63) * nl) >> 5);
    const uint16_t b = static_cast<uint16_t>(((sv & 31) * l + (dv & 31) * nl) >> 5);
    d[i] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
  }
}

template <bool Masked>
inline void AlphaRun(uint16_t* d, const uint16_t* s, const uint8_t* a, int n, const AlphaTable& t,
                     const uint8_t* m) {
  for (int i = 0; i < n; ++i) {
    if (Masked && !m[i]) continue;
    uint32_t level = t.level[a[i]];
    if (level >= 32) d[i] = s[i];
    else if (level) d[i] = Blend(s[i], d[i], level);
  }
}

// The screen rectangle a draw may touch: the clip rectangle within the screen.
struct Area { int x1, y1, x2, y2; };

Area ClipArea() {
  return {std::max(0, g_draw.clipX1), std::max(0, g_draw.clipY1),
          std::min(KIT_SCREEN_WIDTH, g_draw.clipX2), std::min(KIT_SCREEN_HEIGHT, g_draw.clipY2)};
}

bool MaskOn() { return g_draw.maskEnabled && !g_draw.maskLayer.empty(); }

// Whether picture rows [srow, srow + rows), columns [sx1, sx2) are drawn as
// plain copies: drawn whole, or every row one opaque stretch over them.
bool CopiedWhole(const KitImage& img, int srow, int rows, int sx1, int sx2, bool transparent) {
  if (!transparent) return true;
  for (int r = srow; r < srow + rows; ++r) {
    bool covered = false;
    for (uint32_t k = img.rowSpan[r]; k < img.rowSpan[r + 1] && !covered; ++k) {
      const KitSpan& sp = img.spans[k];
      covered = sp.kind == SPAN_SOLID && sp.x <= sx1 && sp.x + sp.len >= sx2;
    }
    if (!covered) return false;
  }
  return true;
}

// An unscaled, unmirrored block: picture rows sy.., columns sx.. at (dx, dy).
template <bool Masked>
void BlitBlock(const KitImage& img, int sx, int sy, int w, int h, int dx, int dy, bool transparent) {
  const Area a = ClipArea();
  int x1 = std::max(dx, a.x1), y1 = std::max(dy, a.y1);
  int x2 = static_cast<int>(std::min<int64_t>(int64_t{dx} + w, a.x2));
  int y2 = static_cast<int>(std::min<int64_t>(int64_t{dy} + h, a.y2));
  if (x1 >= x2 || y1 >= y2) return;
  if (g_draw.clearPending) {
    // A background copied over the whole screen leaves nothing of the clear.
    const bool whole = !Masked && g_draw.blendMode == BLEND_NONE && x1 == 0 && y1 == 0 &&
                       x2 == KIT_SCREEN_WIDTH && y2 == KIT_SCREEN_HEIGHT &&
                       CopiedWhole(img, sy + (y1 - dy), y2 - y1, sx + (x1 - dx), sx + (x2 - dx), transparent);
    if (whole) g_draw.clearPending = false;
    else KitSettleClear();
  }
  AlphaTable t;
  MakeAlphaTable(t);
  const uint32_t full = t.level[255];
  const bool opaqueBlend = g_draw.blendMode == BLEND_NONE || g_draw.blendParam == 255;
  const int srcX1 = sx + (x1 - dx), srcX2 = sx + (x2 - dx);
  for (int y = y1; y < y2; ++y) {
    const int srow = sy + (y - dy);
    uint16_t* drow = g_draw.screen + y * KIT_SCREEN_WIDTH;
    const uint8_t* mrow = Masked ? g_draw.maskLayer.data() + y * KIT_SCREEN_WIDTH : nullptr;
    const uint16_t* spix = img.pixels.data() + static_cast<size_t>(srow) * img.w;
    if (!transparent) {
      CopyRun<Masked>(drow + x1, spix + srcX1, x2 - x1, full, Masked ? mrow + x1 : nullptr);
      continue;
    }
    const uint8_t* salpha = img.alpha.empty() ? nullptr : img.alpha.data() + static_cast<size_t>(srow) * img.w;
    for (uint32_t k = img.rowSpan[srow]; k < img.rowSpan[srow + 1]; ++k) {
      const KitSpan& sp = img.spans[k];
      int s1 = std::max<int>(sp.x, srcX1), s2 = std::min<int>(sp.x + sp.len, srcX2);
      if (s1 >= s2) continue;
      const int d1 = dx + (s1 - sx);
      const uint8_t* m = Masked ? mrow + d1 : nullptr;
      if (sp.kind == SPAN_SOLID) CopyRun<Masked>(drow + d1, spix + s1, s2 - s1, full, m);
      else if (sp.kind == SPAN_EVEN) CopyRun<Masked>(drow + d1, spix + s1, s2 - s1, t.level[sp.value], m);
      else if (!Masked && opaqueBlend) AlphaRunFull(drow + d1, spix + s1, salpha + s1, s2 - s1);
      else AlphaRun<Masked>(drow + d1, spix + s1, salpha + s1, s2 - s1, t, m);
    }
  }
}

// Any mapping: column table xs and row table ys give the picture pixel of
// each screen pixel in [x1,x2) x [y1,y2). Mirrors and stretches come here.
template <bool Masked>
void BlitMapped(const KitImage& img, int x1, int y1, const std::vector<int>& xs, const std::vector<int>& ys,
                bool transparent) {
  AlphaTable t;
  MakeAlphaTable(t);
  const uint32_t full = t.level[255];
  const int n = static_cast<int>(xs.size());
  for (size_t r = 0; r < ys.size(); ++r) {
    const int y = y1 + static_cast<int>(r);
    uint16_t* drow = g_draw.screen + y * KIT_SCREEN_WIDTH + x1;
    const uint8_t* m = Masked ? g_draw.maskLayer.data() + y * KIT_SCREEN_WIDTH + x1 : nullptr;
    const uint16_t* spix = img.pixels.data() + static_cast<size_t>(ys[r]) * img.w;
    const uint8_t* salpha = img.alpha.empty() ? nullptr : img.alpha.data() + static_cast<size_t>(ys[r]) * img.w;
    for (int i = 0; i < n; ++i) {
      if (Masked && !m[i]) continue;
      const uint16_t s = spix[xs[i]];
      uint32_t level = full;
      if (transparent) {
        if (salpha) level = t.level[salpha[xs[i]]];
        else if (s == 0) continue;
      }
      if (level >= 32) drow[i] = s;
      else if (level) drow[i] = Blend(s, drow[i], level);
    }
  }
}

void DrawBlock(KitImage& img, int sx, int sy, int w, int h, int dx, int dy, bool transparent) {
  if (transparent) EnsureSpans(img);
  if (MaskOn()) BlitBlock<true>(img, sx, sy, w, h, dx, dy, transparent);
  else BlitBlock<false>(img, sx, sy, w, h, dx, dy, transparent);
}

void DrawMapped(const KitImage& img, int x1, int y1, const std::vector<int>& xs, const std::vector<int>& ys,
                bool transparent) {
  if (xs.empty() || ys.empty()) return;
  KitSettleClear();
  if (MaskOn()) BlitMapped<true>(img, x1, y1, xs, ys, transparent);
  else BlitMapped<false>(img, x1, y1, xs, ys, transparent);
}

}  // namespace

void KitDrawPicture(int x, int y, KitImage& img) {
  if (img.w > 0 && img.h > 0) DrawBlock(img, 0, 0, img.w, img.h, x, y, true);
}

//============================================================================
// 4. Frames held back
//============================================================================
// In a window a draw does not wait for a worker still decoding its picture:
// that draw and every later one of its frame are kept, in order, and the
// frame is not shown; the one before stays up while the game's thread goes
// on. The kept draws are done once no picture of theirs is still being
// decoded, as a later frame is shown. A frame that clears the whole screen
// before it draws (nearly all of them) drops them instead, as it covers
// them: only what they set (blend, clip, mask) is kept. Whatever reads the
// back screen, or lets go of what a kept draw uses, has them done first,
// waiting as a draw outside a window does; so does a frame held back for
// half a second, which a worker that long without a processor would cost
// anyway. Headless draws, which wait for their workers, never hold.
namespace {

constexpr int kMostHeldPresents = 30;

struct HeldDraw {
  std::function<void()> again;
  bool sets;                   // sets draw state (blend, clip, mask) rather than drawing
};

struct HeldDraws {
  std::vector<HeldDraw> ops;   // empty: nothing held
  std::vector<int> pictures;   // the pictures the kept draws draw
  int presents = 0;            // frames not shown since the holding began
  bool settling = false;       // the kept draws being done: they draw, or wait
};
HeldDraws g_held;
long g_heldFrames = 0;

void Keep(std::function<void()> again, int image, bool sets) {
  g_held.ops.push_back({std::move(again), sets});
  if (image >= 0 && std::find(g_held.pictures.begin(), g_held.pictures.end(), image) == g_held.pictures.end())
    g_held.pictures.push_back(image);
}

// The first draw held: a worker is at its picture.
void StartHolding(std::function<void()> again, int image) { Keep(std::move(again), image, false); }

// A change of draw state while draws are held: kept in its place among them.
template <typename Again>
bool HoldState(Again&& again) {
  if (!KitHoldingDraws()) return false;
  Keep(std::forward<Again>(again), -1, true);
  return true;
}

// Done in order; `all` false: only what sets the draw state.
void DoHeld(bool all) {
  std::vector<HeldDraw> ops = std::move(g_held.ops);
  g_held = HeldDraws{};
  g_held.settling = true;
  for (HeldDraw& op : ops)
    if (all || op.sets) op.again();
  g_held.settling = false;
}

void DropHeldDraws() {
  if (!g_held.ops.empty()) DoHeld(false);
}

}  // namespace

bool KitMayHoldDraws() { return !g_held.settling && !KitDrawsWaitForWorkers(); }
bool KitHoldingDraws() { return !g_held.ops.empty() && !g_held.settling; }

bool KitKeepDraw(std::function<void()> again, int image) {
  if (image >= 0 && KitAskHeldPicture(image) < 0) return false;
  Keep(std::move(again), image, false);
  return true;
}

bool KitSettleHeldDraws(bool forced) {
  if (g_held.ops.empty()) return true;
  if (!forced && ++g_held.presents <= kMostHeldPresents) {
    for (int image : g_held.pictures)
      if (KitAskHeldPicture(image) == 1) {
        ++g_heldFrames;
        return false;
      }
  }
  DoHeld(true);
  return true;
}

bool KitHeldDrawsUse(int image) {
  return std::find(g_held.pictures.begin(), g_held.pictures.end(), image) != g_held.pictures.end();
}

long GetHeldFrameCount() { return g_heldFrames; }

//============================================================================
// 5. Draw state
//============================================================================
ColorValue MakeColorValue(int red, int green, int blue) {
  return Pack565(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

int SetBlendMode(int mode, int param) {
  if (mode != BLEND_NONE && mode != BLEND_ALPHA) {
    WriteLog("SetBlendMode: unknown mode %d", mode);
    return -1;
  }
  if (HoldState([=] { SetBlendMode(mode, param); })) return 0;
  g_draw.blendMode = mode;
  g_draw.blendParam = std::clamp(param, 0, 255);
  return 0;
}

int SetClipRect(int x1, int y1, int x2, int y2) {
  if (HoldState([=] { SetClipRect(x1, y1, x2, y2); })) return 0;
  g_draw.clipX1 = x1;
  g_draw.clipY1 = y1;
  g_draw.clipX2 = x2;
  g_draw.clipY2 = y2;
  return 0;
}

int SelectDrawTarget(int target) {
  if (target != DRAW_TARGET_BACK) {
    WriteLog("SelectDrawTarget: only the back screen can be drawn to (asked %d)", target);
    return -1;
  }
  return 0;
}

void KitSettleClear() {
  if (!g_draw.clearPending) return;
  std::memset(g_draw.screen, 0, sizeof g_draw.screen);
  g_draw.clearPending = false;
}

// Clearing is not a draw: blend, clip and mask do not apply.
int ClearDrawTarget(const KitRect* area) {
  if (!g_draw.drawingEnabled) return 0;
  if (!area) {
    // What a frame held back drew is all covered: its draws go, what they
    // set stays.
    DropHeldDraws();
    // Held back: most frames draw their background over the whole screen next.
    g_draw.clearPending = true;
    return 0;
  }
  if (const KitRect a = *area; KitHoldDraw([a] { ClearDrawTarget(&a); })) return 0;
  KitSettleClear();
  int x1 = std::max(0, area->left), y1 = std::max(0, area->top);
  int x2 = std::min(KIT_SCREEN_WIDTH, area->right), y2 = std::min(KIT_SCREEN_HEIGHT, area->bottom);
  for (int y = y1; y < y2; ++y)
    if (x1 < x2) std::memset(g_draw.screen + y * KIT_SCREEN_WIDTH + x1, 0, static_cast<size_t>(x2 - x1) * 2);
  return 0;
}

void KitDrawReset(bool keepPrepared) {
  g_held = HeldDraws{};
  KitPicturesReset(keepPrepared);
  g_masks.clear();
  KitHandleTableInit(g_maskHandles, KIND_MASK);
  // Until the kit first starts the back screen is still the zero pages the
  // program was handed: clearing them would only make the kernel supply them.
  if (g_draw.screenUsed) std::memset(g_draw.screen, 0, sizeof g_draw.screen);
  g_draw.screenUsed = true;
  g_draw.clearPending = false;
  g_draw.blendMode = BLEND_NONE;
  g_draw.blendParam = 255;
  SetClipRect(0, 0, KIT_SCREEN_WIDTH, KIT_SCREEN_HEIGHT);
  g_draw.maskEnabled = false;
  g_draw.maskLayer.clear();
  g_draw.maskLayer.shrink_to_fit();
  g_draw.drawingEnabled = true;
  g_draw.drawCalls = 0;
}

void SetDrawingEnabled(int on) {
  if ((on != 0) != g_draw.drawingEnabled) KitSettleHeldDraws(true);
  g_draw.drawingEnabled = on != 0;
}
int IsDrawingEnabled() { return g_draw.drawingEnabled ? 1 : 0; }
long GetDrawCallCount() { return g_draw.drawCalls; }
const uint16_t* GetBackScreenPixels() {
  KitSettleHeldDraws(true);
  KitSettleClear();
  return g_draw.screen;
}

//============================================================================
// 6. Draw operations
//============================================================================
int DrawImage(int x, int y, int image, int transparent) {
  const auto again = [=] { DrawImage(x, y, image, transparent); };
  if (KitHoldDraw(again, image)) return 0;
  bool skip, hold;
  KitImage* img = KitBeginPictureDraw(image, "DrawImage", skip, hold);
  if (!img) return -1;
  if (hold) StartHolding(again, image);
  if (!skip) DrawBlock(*img, 0, 0, img->w, img->h, x, y, transparent != 0);
  return 0;
}

int DrawImagePart(int x, int y, int srcX, int srcY, int width, int height, int image, int transparent,
                  int mirror) {
  const auto again = [=] { DrawImagePart(x, y, srcX, srcY, width, height, image, transparent, mirror); };
  if (KitHoldDraw(again, image)) return 0;
  bool skip, hold;
  KitImage* img = KitBeginPictureDraw(image, "DrawImagePart", skip, hold);
  if (!img) return -1;
  if (hold) StartHolding(again, image);
  if (skip || width <= 0 || height <= 0) return 0;
  // Keep the source inside the picture: cut what lies outside and move the
  // screen position by what was cut on the side that is drawn first.
  // (64-bit so that no request, however wild, overflows.)
  const int64_t cutL = std::max<int64_t>(0, -int64_t{srcX}), cutR = std::max<int64_t>(0, int64_t{srcX} + width - img->w);
  const int64_t cutT = std::max<int64_t>(0, -int64_t{srcY}), cutB = std::max<int64_t>(0, int64_t{srcY} + height - img->h);
  const int64_t w64 = width - cutL - cutR, h64 = height - cutT - cutB;
  if (w64 <= 0 || h64 <= 0) return 0;
  const int w = static_cast<int>(w64), h = static_cast<int>(h64);
  const int sx = static_cast<int>(srcX + cutL), sy = static_cast<int>(srcY + cutT);
  if (int64_t{y} + cutT >= KIT_SCREEN_HEIGHT || int64_t{x} + (mirror ? cutR : cutL) >= KIT_SCREEN_WIDTH) return 0;
  y += static_cast<int>(cutT);
  if (!mirror) {
    DrawBlock(*img, sx, sy, w, h, x + static_cast<int>(cutL), y, transparent != 0);
    return 0;
  }
  x += static_cast<int>(cutR);
  const Area a = ClipArea();
  const int x1 = std::max(x, a.x1), x2 = std::min(x + w, a.x2);
  const int y1 = std::max(y, a.y1), y2 = std::min(y + h, a.y2);
  if (x1 >= x2 || y1 >= y2) return 0;
  std::vector<int> xs(x2 - x1), ys(y2 - y1);
  for (int i = x1; i < x2; ++i) xs[i - x1] = sx + (w - 1 - (i - x));
  for (int j = y1; j < y2; ++j) ys[j - y1] = sy + (j - y);
  DrawMapped(*img, x1, y1, xs, ys, transparent != 0);
  return 0;
}

int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) {
  const auto again = [=] { DrawImageStretched(x1, y1, x2, y2, image, transparent); };
  if (KitHoldDraw(again, image)) return 0;
  bool skip, hold;
  KitImage* img = KitBeginPictureDraw(image, "DrawImageStretched", skip, hold);
  if (!img) return -1;
  if (hold) StartHolding(again, image);
  const int64_t dw64 = int64_t{x2} - x1, dh64 = int64_t{y2} - y1;
  if (skip || dw64 <= 0 || dh64 <= 0 || dw64 > INT32_MAX || dh64 > INT32_MAX) return 0;
  const int dw = static_cast<int>(dw64), dh = static_cast<int>(dh64);
  if (dw == img->w && dh == img->h) {
    DrawBlock(*img, 0, 0, dw, dh, x1, y1, transparent != 0);
    return 0;
  }
  const Area a = ClipArea();
  const int cx1 = std::max(x1, a.x1), cx2 = std::min(x2, a.x2);
  const int cy1 = std::max(y1, a.y1), cy2 = std::min(y2, a.y2);
  if (cx1 >= cx2 || cy1 >= cy2) return 0;
  // Each screen pixel takes the picture pixel under its centre.
  std::vector<int> xs(cx2 - cx1), ys(cy2 - cy1);
  for (int i = cx1; i < cx2; ++i)
    xs[i - cx1] = static_cast<int>(((2 * (int64_t{i} - x1) + 1) * img->w) / (2 * dw64));
  for (int j = cy1; j < cy2; ++j)
    ys[j - cy1] = static_cast<int>(((2 * (int64_t{j} - y1) + 1) * img->h) / (2 * dh64));
  DrawMapped(*img, cx1, cy1, xs, ys, transparent != 0);
  return 0;
}

//============================================================================
// 7. Mask layer
//============================================================================
int CreateMaskLayer() {
  if (HoldState([] { CreateMaskLayer(); })) return 0;
  g_draw.maskLayer.assign(static_cast<size_t>(KIT_SCREEN_WIDTH) * KIT_SCREEN_HEIGHT, 0);
  return 0;
}

int DeleteMaskLayer() {
  if (HoldState([] { DeleteMaskLayer(); })) return 0;
  g_draw.maskLayer.clear();
  g_draw.maskLayer.shrink_to_fit();
  g_draw.maskEnabled = false;
  return 0;
}

int SetMaskLayerEnabled(int on) {
  if (HoldState([=] { SetMaskLayerEnabled(on); })) return 0;
  g_draw.maskEnabled = on != 0;
  return 0;
}

int LoadMaskImage(const char* gamePath) {
  std::vector<unsigned char> bytes;
  KitAlpha grey;
  int w = 0, h = 0;
  if (!gamePath || KitReadFile(gamePath, bytes) != 0 || !KitDecodeGreyPicture(bytes, grey, w, h)) {
    WriteLog("LoadMaskImage: cannot load %s", gamePath ? gamePath : "(null)");
    return -1;
  }
  int handle = KitHandleAlloc(g_maskHandles);
  if (handle == -1) {
    WriteLog("LoadMaskImage: no free mask slot");
    return -1;
  }
  const int slot = KitHandleSlot(g_maskHandles, handle);
  GrowTo(g_masks, slot);
  KitMask& m = g_masks[slot];
  m.w = w;
  m.h = h;
  m.bytes = std::move(grey);
  return handle;
}

size_t KitMaskFileBytes() {
  size_t n = 0;
  for (const KitMask& m : g_masks) n += m.bytes.capacity();
  return n;
}

int CombineMaskIntoLayer(int x, int y, int mask, int mode) {
  int slot = KitHandleSlot(g_maskHandles, mask);
  if (slot < 0) {
    WriteLog("CombineMaskIntoLayer: not a mask handle (%d)", mask);
    return -1;
  }
  if (mode != MASK_COPY && mode != MASK_OR && mode != MASK_AND) {
    WriteLog("CombineMaskIntoLayer: unknown mode %d", mode);
    return -1;
  }
  // A mask is kept until the kit stops, which drops the held draws too.
  if (HoldState([=] { CombineMaskIntoLayer(x, y, mask, mode); })) return 0;
  if (g_draw.maskLayer.empty()) {
    WriteLog("CombineMaskIntoLayer: no mask layer");
    return -1;
  }
  const KitMask& m = g_masks[slot];
  for (int yy = std::max(0, y); yy < std::min(KIT_SCREEN_HEIGHT, y + m.h); ++yy) {
    uint8_t* dst = g_draw.maskLayer.data() + yy * KIT_SCREEN_WIDTH;
    const uint8_t* src = m.bytes.data() + static_cast<size_t>(yy - y) * m.w;
    for (int xx = std::max(0, x); xx < std::min(KIT_SCREEN_WIDTH, x + m.w); ++xx) {
      const uint8_t v = src[xx - x];
      if (mode == MASK_COPY) dst[xx] = v;
      else if (mode == MASK_OR) dst[xx] |= v;
      else dst[xx] &= v;
    }
  }
  return 0;
}

//============================================================================
// 8. Screen captures
//============================================================================
namespace {

SDL_Surface* CaptureSurface(int x1, int y1, int x2, int y2) {
  x1 = std::max(0, x1);
  y1 = std::max(0, y1);
  x2 = std::min(KIT_SCREEN_WIDTH, x2);
  y2 = std::min(KIT_SCREEN_HEIGHT, y2);
  if (x1 >= x2 || y1 >= y2) return nullptr;
  KitSettleHeldDraws(true);
  KitSettleClear();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, x2 - x1, y2 - y1, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) return nullptr;
  for (int y = y1; y < y2; ++y) {
    uint8_t* row = static_cast<uint8_t*>(s->pixels) + (y - y1) * s->pitch;
    for (int x = x1; x < x2; ++x) {
      const uint16_t c = g_draw.screen[y * KIT_SCREEN_WIDTH + x];
      const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
      uint8_t* p = row + (x - x1) * 3;
      p[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
      p[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
      p[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    }
  }
  return s;
}

}  // namespace

// The picture goes to a temporary file beside the target, reaches the disk,
// and only then replaces the target: a full disk leaves the old picture,
// never a cut one.
int SaveDrawScreen(int x1, int y1, int x2, int y2, const char* gamePath, int saveType, int jpegQuality, int,
                   int) {
  const std::string temp = std::string(gamePath ? gamePath : "") + ".tmp";
  std::string disk;
  // What failed first, and the system's reason, for the log line.
  const char* step = nullptr;
  int error = 0;
  auto fail = [&](const char* what, int why) {
    if (step == nullptr) {
      step = what;
      error = why;
    }
  };
  auto report = [&] {
    const bool kept = MapGamePath(gamePath, 0, disk) == 0;
    WriteLog("SaveDrawScreen: %s was not written: %s failed (%s); %s", gamePath, step,
             error != 0 ? std::strerror(error) : "no reason given",
             kept ? "the previous picture is kept" : "it is a new picture and nothing is left behind");
    errno = error;   // the caller's reason as well
  };
  errno = 0;
  FILE* f = gamePath ? OpenGameFile(temp.c_str(), "wb") : nullptr;
  if (!f) {
    if (!gamePath) {
      WriteLog("SaveDrawScreen: no file named");
      return -1;
    }
    fail("creating its temporary file", errno);
    report();
    return -1;
  }
  SDL_Surface* s = CaptureSurface(x1, y1, x2, y2);
  SDL_RWops* rw = s ? SDL_RWFromFP(f, SDL_FALSE) : nullptr;
  int rc = -1;
  if (rw) {
    errno = 0;
    if (saveType == 1) rc = IMG_SaveJPG_RW(s, rw, 0, std::clamp(jpegQuality, 1, 100));
    else if (saveType == 2) rc = IMG_SavePNG_RW(s, rw, 0);
    else rc = SDL_SaveBMP_RW(s, rw, 0);
    if (rc != 0) fail("writing its bytes", std::ferror(f) ? errno : 0);
    SDL_RWclose(rw);
  }
  if (s) SDL_FreeSurface(s);
  if (std::fflush(f) != 0 || std::ferror(f)) {
    fail("writing its bytes", errno);
    rc = -1;
  }
  if (rc == 0 && fileno(f) >= 0 && fsync(fileno(f)) != 0) {
    fail("moving it to the disk", errno);
    rc = -1;
  }
  if (std::fclose(f) != 0) {
    fail("closing it", errno);
    rc = -1;
  }
  if (rc == 0) {
    errno = 0;
    if (RenameGameFile(temp.c_str(), gamePath) == 0) return 0;
    fail("putting it in place of the old one", errno);
  }
  if (MapGamePath(temp.c_str(), 0, disk) == 0) std::remove(disk.c_str());
  if (!s) {
    WriteLog("SaveDrawScreen: empty rectangle (%s)", gamePath);
    errno = 0;
    return -1;
  }
  fail("encoding the picture", 0);
  report();
  return -1;
}

int SaveBackScreenPng(const char* diskPath) {
  if (!diskPath) return -1;
  SDL_Surface* s = CaptureSurface(0, 0, KIT_SCREEN_WIDTH, KIT_SCREEN_HEIGHT);
  if (!s) return -1;
  int rc = IMG_SavePNG(s, diskPath);
  SDL_FreeSurface(s);
  return rc == 0 ? 0 : -1;
}
