// bench_present_scale - what a present that changes every row of the back
// screen costs the main thread in scaling alone (no window, no push), into
// surfaces of 1920x1080 and 3840x2160: without the processor's wide (AVX2)
// instructions, alone and with the scaler's helpers, and with them (no
// helpers then). Medians and 99th
// percentiles of the main thread's real time per present, in ms, and the
// load beside them: on a busy machine the helpers help less.
//
//   bench_present_scale [presents]     default 300
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/bench_figures.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

std::vector<uint16_t> Screen(uint32_t seed) {
  std::vector<uint16_t> px(static_cast<size_t>(KIT_SCREEN_WIDTH) * KIT_SCREEN_HEIGHT);
  for (uint16_t& v : px) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<uint16_t>(seed >> 16);
  }
  return px;
}

}  // namespace

int main(int argc, char** argv) {
  const int presents = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  const std::vector<uint16_t> screens[2] = {Screen(1), Screen(2)};
  std::printf("main thread's time per whole-screen scale, ms (median / 99th percentile), %d presents\n", presents);
  struct Way {
    const char* name;
    bool plain, helpers;
  };
  for (const int h : {1080, 2160}) {
    const int w = h * 16 / 9;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    std::printf("  %dx%d\n", w, h);
    for (const Way& way : {Way{"plain, main thread alone", true, false}, Way{"plain, with helpers", true, true},
                           Way{"wide (the main thread)", false, false}}) {
      KitPresentPlainForTest(way.plain);
      SDL_Rect pushed{};
      KitShowBackScreen(screens[0].data(), surface, true, 0, KIT_SCREEN_HEIGHT - 1, &pushed);
      if (way.helpers) KitPresentHelpersStart();
      std::vector<double> times;
      for (int i = 0; i < presents; ++i) {
        const double start = NowMs();
        KitShowBackScreen(screens[(i + 1) % 2].data(), surface, false, 0, KIT_SCREEN_HEIGHT - 1, &pushed);
        times.push_back(NowMs() - start);
        // A frame's worth of the game's own work between presents.
        timespec gap{0, 4000000};
        nanosleep(&gap, nullptr);
      }
      std::printf("    %-26s %6.2f / %6.2f\n", way.name, Median(times), Percentile99(times));
      KitPresentShutdown();
    }
    SDL_FreeSurface(surface);
  }
  KitPresentPlainForTest(false);
  std::printf("  load average %.2f\n", LoadAverage());
  return 0;
}
