// A minimal SDL2 program presenting 60 frames a second as the game's kit
// does: the same window, renderer and 5-6-5 back-screen texture, a changed
// back screen uploaded and presented every frame, the rest of the 1/60 s
// slept. It runs until SIGTERM, then writes the frames it presented, its
// longest frame (from the end of one frame's wait to the next's), its median
// and its 99th percentile, in ms, and its peak memory (VmHWM, kB).
//
//   frame_presenter <result file>
#include <SDL.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

volatile sig_atomic_t g_stop = 0;
void Stop(int) { g_stop = 1; }

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  signal(SIGTERM, Stop);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_Window* window = SDL_CreateWindow("frame presenter", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                        SDL_WINDOW_RESIZABLE);
  if (!window) return 1;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) return 1;
  SDL_RenderSetLogicalSize(renderer, 800, 600);
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 800, 600);
  if (!texture) return 1;
  std::vector<Uint16> screen(800 * 600, 0);
  std::vector<double> frames;
  const double period = 1000.0 / 60.0;
  double next = NowMs(), last = -1;
  for (uint16_t k = 0; !g_stop; ++k) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    std::fill(screen.begin(), screen.end(), static_cast<Uint16>(k * 0x0841u));
    SDL_UpdateTexture(texture, nullptr, screen.data(), 800 * 2);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    // The kit's cadence: a late frame restarts it.
    const double now = NowMs();
    if (now > next + 3 * period) next = now;
    next += period;
    if (now < next) {
      timespec ts{};
      ts.tv_sec = static_cast<time_t>(next / 1000.0);
      ts.tv_nsec = static_cast<long>((next - static_cast<double>(ts.tv_sec) * 1000.0) * 1e6);
      if (ts.tv_nsec >= 1000000000L) ts.tv_nsec = 999999999L;
      if (ts.tv_nsec < 0) ts.tv_nsec = 0;
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);   // SIGTERM ends it early, and the loop
    }
    const double end = NowMs();
    if (last >= 0) frames.push_back(end - last);
    last = end;
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  if (frames.empty()) return 1;
  std::sort(frames.begin(), frames.end());
  FILE* f = std::fopen(argv[1], "w");
  if (!f) return 1;
  long peakKb = -1;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status))
      if (std::strncmp(line, "VmHWM:", 6) == 0) peakKb = std::atol(line + 6);
    std::fclose(status);
  }
  std::fprintf(f, "%zu %.3f %.3f %.3f %ld\n", frames.size(), frames.back(), frames[frames.size() / 2],
               frames[frames.size() * 99 / 100], peakKb);
  return std::fclose(f) == 0 ? 0 : 1;
}
