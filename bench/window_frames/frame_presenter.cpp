// A minimal SDL2 program presenting 60 frames a second as the game's kit
// does: the same window (SDL's framebuffer, no renderer), a changed frame
// written into the window's surface and pushed every frame, the rest of the
// 1/60 s slept. In the 800 x 600 window the 5-6-5 back screen is converted
// into it as the kit does; a larger (full-screen) surface is filled whole,
// the least a changed frame of that size costs. It runs until SIGTERM, or
// until it has presented the frames asked for, then writes the frames it presented, its longest frame (from the end of one
// frame's wait to the next's), its median and its 99th percentile, in ms,
// its peak memory (VmHWM, kB), the median and 99th percentile of the main
// thread's time in each present (ms), its proportional and private memory
// (kB), then the most processor time its thread spent in one frame, the
// median of it and how many frames took over 16 ms of it (ms). Its work is
// the same every frame, so those say how far this machine stretches a
// thread's processor time by itself: a virtual machine whose host takes a
// processor away counts that time as the running thread's own.
//
//   frame_presenter <result file> [full] [renderer] [frames=N]
//   full:     the window in full screen on the desktop, as the FS setting has it
//   renderer: SDL's software renderer instead, scaling a 5-6-5 streaming
//             texture to the window with a logical size (the kit's old way)
//   frames=N: N frames presented, however long they take, then the end
//   jumps=F:  each frame whose processor time went over its median by a
//             clock jump's size (frame_verdict.h) written to F as its span on
//             the monotonic clock and its processor time, when it ends
//   nowindow: the same work every frame with no display (a headless
//             benchmark's fixed-work program): the back screen converted
//             into a window-sized buffer of its own, nothing pushed
//   HZ_CPU_LIST=ms: each frame over that much processor time (default 16) to
//             stderr, with its span on the monotonic clock
#include <SDL.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/support/bench_figures.h"
#include "bench/support/frame_verdict.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void Stop(int) { g_stop = 1; }

// A window that never shows (SDL waits for it without end, where SIGTERM
// cannot stop it) ends the program with a clear word.
void NoWindow(int) {
  const char said[] = "frame_presenter: its window did not show within 60 s\n";
  ssize_t ignored = write(2, said, sizeof said - 1);
  (void)ignored;
  _exit(3);
}

double NowMs(clockid_t clock = CLOCK_MONOTONIC) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  bool full = false, useRenderer = false, noWindow = false;
  long most = -1;
  const char* jumpsFile = nullptr;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "full") == 0) full = true;
    else if (std::strcmp(argv[i], "renderer") == 0) useRenderer = true;
    else if (std::strcmp(argv[i], "nowindow") == 0) noWindow = true;
    else if (std::strncmp(argv[i], "jumps=", 6) == 0) jumpsFile = argv[i] + 6;
    else if (std::strncmp(argv[i], "frames=", 7) == 0 && std::atol(argv[i] + 7) > 1) most = std::atol(argv[i] + 7);
    else return 2;
  }
  signal(SIGTERM, Stop);
  signal(SIGALRM, NoWindow);
  alarm(60);
  SDL_Window* window = nullptr;
  std::vector<Uint32> own;   // nowindow: the window's pixels
  if (noWindow) {
    own.assign(800 * 600, 0);
  } else {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window = SDL_CreateWindow("frame presenter", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                              SDL_WINDOW_RESIZABLE | (full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!window) return 1;
  }
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  if (useRenderer) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return 1;
    SDL_RenderSetLogicalSize(renderer, 800, 600);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 800, 600);
    if (!texture) return 1;
  }
  std::vector<Uint16> screen(800 * 600, 0);
  std::vector<double> frames, presents, frameCpu, frameStart;
  const double cpuList = std::getenv("HZ_CPU_LIST") ? std::atof(std::getenv("HZ_CPU_LIST")) : 16.0;
  const double period = 1000.0 / 60.0;
  double next = NowMs(), last = -1, lastCpu = -1;
  for (uint16_t k = 0; !g_stop && (most < 0 || static_cast<long>(presents.size()) < most); ++k) {
    SDL_Event e;
    while (window && SDL_PollEvent(&e)) {
    }
    std::fill(screen.begin(), screen.end(), static_cast<Uint16>(k * 0x0841u));
    const double presentStart = NowMs();
    if (noWindow) {
      SDL_ConvertPixels(800, 600, SDL_PIXELFORMAT_RGB565, screen.data(), 800 * 2, SDL_PIXELFORMAT_XRGB8888,
                        own.data(), 800 * 4);
    } else if (useRenderer) {
      SDL_UpdateTexture(texture, nullptr, screen.data(), 800 * 2);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    } else {
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      if (!surface) return 1;
      if (surface->w == 800 && surface->h == 600)
        SDL_ConvertPixels(800, 600, SDL_PIXELFORMAT_RGB565, screen.data(), 800 * 2, surface->format->format,
                          surface->pixels, surface->pitch);
      else
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, k & 0xFF, (k >> 1) & 0xFF, (k >> 2) & 0xFF));
      SDL_UpdateWindowSurface(window);
    }
    presents.push_back(NowMs() - presentStart);
    if (presents.size() == 1) alarm(0);   // the window is up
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
    const double end = NowMs(), endCpu = NowMs(CLOCK_THREAD_CPUTIME_ID);
    if (last >= 0) frames.push_back(end - last);
    if (lastCpu >= 0) {
      frameCpu.push_back(endCpu - lastCpu);
      frameStart.push_back(last);
      // Listed as the game's frames are, to lay the two side by side.
      if (frameCpu.back() > cpuList)
        std::fprintf(stderr, "    program over %.0f ms of processor: frame %zu, %.1f ms (real %.1f ms); monotonic "
                     "%.4f-%.4f s\n", cpuList, frameCpu.size(), frameCpu.back(), end - last, last / 1000.0,
                     end / 1000.0);
    }
    last = end;
    lastCpu = endCpu;
  }
  const MemoryShare share = ProcessMemoryShare();
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) {
    SDL_DestroyWindow(window);
    SDL_Quit();
  }
  if (frames.empty()) return 1;
  if (jumpsFile) {
    FILE* j = std::fopen(jumpsFile, "w");
    if (!j) return 1;
    const double median = Median(frameCpu);
    for (size_t i = 0; i < frameCpu.size(); ++i)
      if (frameCpu[i] > median + kProgramJumpMs)
        std::fprintf(j, "%.4f %.4f %.3f\n", frameStart[i], frameStart[i] + frames[i], frameCpu[i]);
    if (std::fclose(j) != 0) return 1;
  }
  std::sort(frames.begin(), frames.end());
  FILE* f = std::fopen(argv[1], "w");
  if (!f) return 1;
  const long peakKb = PeakResidentKb();
  // The first present (the surface made, the window mapped) is not a frame's.
  if (presents.size() > 1) presents.erase(presents.begin());
  const double mostCpu = frameCpu.empty() ? 0 : *std::max_element(frameCpu.begin(), frameCpu.end());
  const long overGoalCpu = std::count_if(frameCpu.begin(), frameCpu.end(), [](double ms) { return ms > 16.0; });
  std::fprintf(f, "%zu %.3f %.3f %.3f %ld %.3f %.3f %ld %ld %.3f %.3f %ld\n", frames.size(), frames.back(),
               frames[frames.size() / 2], frames[frames.size() * 99 / 100], peakKb, Median(presents),
               Percentile99(presents), share.pssKb, share.privateKb, mostCpu, Median(frameCpu), overGoalCpu);
  return std::fclose(f) == 0 ? 0 : 1;
}
