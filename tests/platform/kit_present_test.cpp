// The back screen shown in a window of any size: the kit's own scaler must
// give the picture SDL's software renderer gave (800 x 600 logical size,
// linear filtering) - the same place, bars and smoothing - and the pointer
// must map the same way (kit_window_test.cpp, which needs a display), whole
// frames and changed rows alike, with and without the helper threads.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

struct Size {
  int w, h;
};

// Full-screen sizes, enlarged and shrunk windows, wider and taller than 4:3.
constexpr Size kSizes[] = {{800, 600},   {1920, 1080}, {3840, 2160}, {1024, 768}, {1366, 768},
                           {1280, 1024}, {1000, 600},  {640, 480},  {801, 1203}};

// A screen with hard edges, gradients and noise: every kind of neighbour.
std::vector<uint16_t> Pattern(uint32_t seed) {
  std::vector<uint16_t> px(static_cast<size_t>(KIT_SCREEN_WIDTH) * KIT_SCREEN_HEIGHT);
  for (int y = 0; y < KIT_SCREEN_HEIGHT; ++y)
    for (int x = 0; x < KIT_SCREEN_WIDTH; ++x) {
      seed = seed * 1664525u + 1013904223u;
      uint16_t v;
      if (x < 200) v = static_cast<uint16_t>(seed >> 16);
      else if (x < 400) v = static_cast<uint16_t>(((x & 31) << 11) | ((y & 63) << 5) | ((x + y) & 31));
      else v = ((x / 37 + y / 29) & 1) ? 0xFFFF : 0x0000;
      px[static_cast<size_t>(y) * KIT_SCREEN_WIDTH + x] = v;
    }
  return px;
}

// What SDL's software renderer shows for the screen in a w x h output.
struct Reference {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  explicit Reference(Size s) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, s.w, s.h, 32, SDL_PIXELFORMAT_RGB888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_RenderSetLogicalSize(renderer, KIT_SCREEN_WIDTH, KIT_SCREEN_HEIGHT);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, KIT_SCREEN_WIDTH,
                                KIT_SCREEN_HEIGHT);
  }
  void Show(const std::vector<uint16_t>& screen) {
    SDL_UpdateTexture(texture, nullptr, screen.data(), KIT_SCREEN_WIDTH * 2);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
  ~Reference() {
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

// The largest difference of any channel of any pixel (the unused byte aside).
int LargestDifference(const SDL_Surface* a, const SDL_Surface* b, int* where) {
  int worst = 0;
  for (int y = 0; y < a->h; ++y) {
    const auto* ra = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch);
    const auto* rb = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) + y * b->pitch);
    for (int x = 0; x < a->w; ++x)
      for (int shift : {0, 8, 16}) {
        const int d = std::abs(static_cast<int>((ra[x] >> shift) & 0xFF) - static_cast<int>((rb[x] >> shift) & 0xFF));
        if (d > worst) {
          worst = d;
          *where = y * a->w + x;
        }
      }
  }
  return worst;
}

TEST(PresentTest, ScaledPictureMatchesSdlsRendererAtEverySize) {
  // 5-6-5 widened and blended: within two steps of SDL's own rounding.
  constexpr int kTolerance = 2;
  const std::vector<uint16_t> first = Pattern(1);
  std::vector<uint16_t> second = first;
  // A band of changed rows: only the window rows that sample them are redrawn.
  for (int y = 250; y < 262; ++y)
    for (int x = 0; x < KIT_SCREEN_WIDTH; ++x) second[static_cast<size_t>(y) * KIT_SCREEN_WIDTH + x] ^= 0x5A5A;
  // The wide passes alone; the plain ones with their helpers.
  for (bool helpers : {false, true}) {
    KitPresentPlainForTest(helpers);
    for (const Size& size : kSizes) {
      SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << (helpers ? " plain, with helpers" : ""));
      Reference ref(size);
      ASSERT_NE(ref.texture, nullptr) << SDL_GetError();
      SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_RGB888);
      SDL_FillRect(ours, nullptr, 0x00FF00FF);   // the bars must be painted, not left
      ASSERT_TRUE(KitCanShowOn(ours));
      SDL_Rect pushed{};
      ASSERT_EQ(KitShowBackScreen(first.data(), ours, true, 0, KIT_SCREEN_HEIGHT - 1, &pushed), 0);
      EXPECT_EQ(pushed.w, size.w);
      EXPECT_EQ(pushed.h, size.h);
      if (helpers) KitPresentHelpersStart();
      ref.Show(first);
      int where = 0;
      EXPECT_LE(LargestDifference(ours, ref.surface, &where), kTolerance)
          << "whole frame, at " << where % size.w << "," << where / size.w;

      ASSERT_EQ(KitShowBackScreen(second.data(), ours, false, 250, 261, &pushed), 0);
      const KitLetterbox box = KitLetterboxFor(size.w, size.h);
      EXPECT_EQ(pushed.x, box.x);
      EXPECT_EQ(pushed.w, box.w);
      EXPECT_GT(pushed.h, 0);
      EXPECT_LT(pushed.h, box.h / 10) << "only the rows near the change";
      ref.Show(second);
      EXPECT_LE(LargestDifference(ours, ref.surface, &where), kTolerance)
          << "changed rows, at " << where % size.w << "," << where / size.w;
      SDL_FreeSurface(ours);
    }
    KitPresentShutdown();
  }
  KitPresentPlainForTest(false);
}

// Whether the scaler has wide (AVX2) passes to use here, as it asks itself.
bool ProcessorHasWideInstructions() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// Processors with and without AVX2 show the same picture, bit for bit:
// every size, surface formats with their channels in other bytes and with
// an alpha byte, whole frames and changed rows. Without AVX2 both sides
// would run the plain passes and agree whatever the wide ones do.
TEST(PresentTest, WideInstructionsShowThePlainPassesPictureBitForBit) {
  if (!ProcessorHasWideInstructions())
    GTEST_SKIP() << "this processor has no AVX2: the wide passes cannot run here, so there is nothing to compare";
  const std::vector<uint16_t> first = Pattern(5);
  std::vector<uint16_t> second = first;
  for (int y = 100; y < 140; ++y)
    for (int x = 0; x < KIT_SCREEN_WIDTH; ++x) second[static_cast<size_t>(y) * KIT_SCREEN_WIDTH + x] ^= 0x3C3C;
  for (uint32_t format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_ARGB8888,
                          SDL_PIXELFORMAT_RGBA8888}) {
    for (const Size& size : kSizes) {
      SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " " << SDL_GetPixelFormatName(format));
      SDL_Surface* shown[2] = {};
      for (int plain = 0; plain < 2; ++plain) {
        KitPresentPlainForTest(plain == 1);
        shown[plain] = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, format);
        SDL_Rect pushed{};
        ASSERT_EQ(KitShowBackScreen(first.data(), shown[plain], true, 0, KIT_SCREEN_HEIGHT - 1, &pushed), 0);
        ASSERT_EQ(KitShowBackScreen(second.data(), shown[plain], false, 100, 139, &pushed), 0);
      }
      KitPresentPlainForTest(false);
      int differing = 0, at = -1;
      for (int y = 0; y < size.h; ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shown[0]->pixels) + y * shown[0]->pitch);
        const auto* b = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shown[1]->pixels) + y * shown[1]->pitch);
        for (int x = 0; x < size.w; ++x)
          if (a[x] != b[x] && differing++ == 0) at = y * size.w + x;
      }
      EXPECT_EQ(differing, 0) << "first at " << at % size.w << "," << at / size.w;
      SDL_FreeSurface(shown[0]);
      SDL_FreeSurface(shown[1]);
    }
  }
  KitPresentShutdown();
}

// Runs a present on a thread of its own; false when it has not returned
// after a minute (it waits for something that does not come).
// (<chrono> does not build for the Shift-JIS character set: SDL's clock.)
bool ReturnsWithoutWaiting(const std::function<void()>& present) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    present();
    done = true;
  });
  for (int i = 0; i < 6000 && !done; ++i) SDL_Delay(10);
  const bool returned = done;
  if (!returned) KitHoldPresentHelpersForTest(false);   // let it finish, to join it
  t.join();
  return returned;
}

TEST(PresentTest, AWholeChangeGoesOnWithoutAHelperThatLostItsProcessor) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: no helpers";
  // Helpers work for the plain passes (a processor without AVX2).
  KitPresentPlainForTest(true);
  constexpr int kTolerance = 2;
  for (const Size& size : {Size{1920, 1080}, Size{3840, 2160}}) {
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
    Reference ref(size);
    ASSERT_NE(ref.texture, nullptr) << SDL_GetError();
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Rect pushed{};
    ASSERT_EQ(KitShowBackScreen(Pattern(1).data(), ours, true, 0, KIT_SCREEN_HEIGHT - 1, &pushed), 0);
    KitPresentHelpersStart();
    // A helper takes a row of the next frame and keeps it: the frame is
    // whole all the same, and so is the one after it, while the helper
    // still has its row of the frame before.
    KitHoldPresentHelpersForTest(true);
    for (uint32_t seed : {2u, 3u}) {
      const std::vector<uint16_t> screen = Pattern(seed);
      ASSERT_TRUE(ReturnsWithoutWaiting(
          [&] { KitShowBackScreen(screen.data(), ours, false, 0, KIT_SCREEN_HEIGHT - 1, &pushed); }))
          << "frame " << seed << " waited for a helper";
      ref.Show(screen);
      int where = 0;
      EXPECT_LE(LargestDifference(ours, ref.surface, &where), kTolerance)
          << "frame " << seed << ", at " << where % size.w << "," << where / size.w;
    }
    // Let go, the helper's late row is not taken for a later frame's.
    KitHoldPresentHelpersForTest(false);
    const std::vector<uint16_t> last = Pattern(4);
    KitShowBackScreen(last.data(), ours, false, 0, KIT_SCREEN_HEIGHT - 1, &pushed);
    ref.Show(last);
    int where = 0;
    EXPECT_LE(LargestDifference(ours, ref.surface, &where), kTolerance)
        << "after the helper was let go, at " << where % size.w << "," << where / size.w;
    SDL_FreeSurface(ours);
    KitPresentShutdown();
  }
  KitPresentPlainForTest(false);
}

// A large picture begun and ended shows what the one-step present shows, bit
// for bit, whoever scales its bands: the presenter while the game's thread
// waits (which then scales none), or the game's thread alone at the end when
// the presenter is held off its processor. Whole frames, with their bars,
// and changed rows alike.
TEST(PresentTest, ABegunPresentShowsTheOneStepPictureWhoeverScalesIt) {
  const std::vector<uint16_t> first = Pattern(7);
  std::vector<uint16_t> second = first;
  for (int y = 300; y < 420; ++y)
    for (int x = 0; x < KIT_SCREEN_WIDTH; ++x) second[static_cast<size_t>(y) * KIT_SCREEN_WIDTH + x] ^= 0x1E1E;
  for (const Size& size : {Size{3840, 2160}, Size{1920, 1080}}) {
    SDL_Surface* want = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* got = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Rect wantPushed{}, gotPushed{};
    ASSERT_EQ(KitShowBackScreen(first.data(), want, true, 0, KIT_SCREEN_HEIGHT - 1, &wantPushed), 0);
    ASSERT_EQ(KitShowBackScreen(second.data(), want, false, 300, 419, &wantPushed), 0);
    for (bool held : {false, true}) {
      SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << (held ? ", the presenter held" : ""));
      SDL_FillRect(got, nullptr, 0x00FF00FF);   // the bars must be painted
      // The first present starts no thread: the presenter comes after the
      // first frame is up.
      ASSERT_EQ(KitBeginShowBackScreen(first.data(), got, true, 0, KIT_SCREEN_HEIGHT - 1, &gotPushed, nullptr), 1);
      KitEndShowBackScreen();
      EXPECT_EQ(gotPushed.w, size.w);
      KitPresentHelpersStart();
      KitHoldPresenterForTest(held);
      std::vector<uint16_t> back = second;
      ASSERT_EQ(KitBeginShowBackScreen(back.data(), got, false, 300, 419, &gotPushed, nullptr), 1);
      // The back screen is drawn again meanwhile: the present keeps its own rows.
      std::fill(back.begin(), back.end(), 0x0000);
      // (A minute at most: a presenter that never comes fails here.)
      for (int i = 0; !held && i < 60000 && !KitPresenterFinishedForTest(); ++i) SDL_Delay(1);
      KitEndShowBackScreen();
      KitHoldPresenterForTest(false);
      if (held) EXPECT_GT(KitPresentBandsOnGameThreadForTest(), 0);
      else EXPECT_EQ(KitPresentBandsOnGameThreadForTest(), 0) << "the game's thread scaled what the presenter had done";
      EXPECT_EQ(gotPushed.y, wantPushed.y);
      EXPECT_EQ(gotPushed.h, wantPushed.h);
      int differing = 0, at = -1;
      for (int y = 0; y < size.h; ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(want->pixels) + y * want->pitch);
        const auto* b = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(got->pixels) + y * got->pitch);
        for (int x = 0; x < size.w; ++x)
          if (a[x] != b[x] && differing++ == 0) at = y * size.w + x;
      }
      EXPECT_EQ(differing, 0) << "first at " << at % size.w << "," << at / size.w;
    }
    SDL_FreeSurface(want);
    SDL_FreeSurface(got);
    KitPresentShutdown();
  }
  // A smaller window is shown at once.
  SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 1366, 768, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Rect pushed{};
  EXPECT_EQ(KitBeginShowBackScreen(first.data(), small, true, 0, KIT_SCREEN_HEIGHT - 1, &pushed, nullptr), 0);
  SDL_FreeSurface(small);
  KitPresentShutdown();
}

}  // namespace
