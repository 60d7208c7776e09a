// Spawn to the first presented frame in a real window on a virtual display
// (its own Xvfb) with no sound device: the game (start-up and its first
// title frame) beside a minimal SDL2 program with the same libraries that
// opens the same window the same way (SDL's framebuffer, no renderer) and
// presents once. The runs alternate, 15 of each, the order flipped each
// round; the medians and their ratio are printed. The audio driver is left to SDL,
// as a player's machine without sound leaves it.
//
// Both are timed where their first push of the window's surface returns: the minimal
// program reads the clock right after it, the game's is caught by wrapping
// the call (below). The game's first frame goes on to wait out the rest of
// its 1/60 s before the next frame is drawn; that end of the frame is
// printed too, but it comes after the frame is on the screen.
//
//   bench_window_startup [game folder]   default: the build's game folder;
//                                        runs use a scratch copy
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/startup.h"
#include "frame/title_menus.h"
#include "platform/kit.h"
#include "bench/support/bench_figures.h"
#include "bench/support/xvfb.h"

extern char** environ;

namespace {

// <chrono> does not compile under the Shift-JIS execution character set.
double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double g_firstPresentMs = 0;

}  // namespace

// The kit's presents come here (the program's own definition is the one its
// calls are bound to); the first one's return is the game's first frame on
// the screen.
extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  using Push = int (*)(SDL_Window*, const SDL_Rect*, int);
  static const Push real = reinterpret_cast<Push>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  const int rc = real(window, rects, count);
  if (g_firstPresentMs == 0) g_firstPresentMs = NowMs();
  return rc;
}

namespace {

int RunGameChild(const char* folder, double spawnMs, const char* resultFile) {
  SetGameFolder(folder);
  const double startUpMs = NowMs();
  SetStartUpTitleFirst(true);   // as the game's own run starts
  if (StartUpGame() != 0) return 1;
  RunTitleLoopFrame();   // the first presented title frame
  const double frameEnd = NowMs() - spawnMs;
  if (g_firstPresentMs == 0) return 1;
  const double present = g_firstPresentMs - spawnMs;
  ShutDownGame();
  FILE* f = std::fopen(resultFile, "w");
  if (!f) return 1;
  std::fprintf(f, "%.3f %.3f %.3f\n", present, frameEnd, g_firstPresentMs - startUpMs);
  return std::fclose(f) == 0 ? 0 : 1;
}

// The run's figures: the first present, and for the game the end of its
// first frame after that.
bool TimeOne(const std::vector<std::string>& argv, const std::string& result, double& ms, double* frameEndMs,
             double* ownMs = nullptr) {
  std::error_code ec;
  std::filesystem::remove(result, ec);
  const double start = NowMs();
  char spawnText[32];
  std::snprintf(spawnText, sizeof spawnText, "%.3f", start);
  std::vector<std::string> all = argv;
  all.push_back(spawnText);
  all.push_back(result);
  std::vector<char*> args;
  for (std::string& a : all) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  FILE* f = std::fopen(result.c_str(), "r");
  if (!f) return false;
  const bool ok = std::fscanf(f, "%lf", &ms) == 1 && (!frameEndMs || std::fscanf(f, "%lf", frameEndMs) == 1) &&
                  (!ownMs || std::fscanf(f, "%lf", ownMs) == 1);
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return RunGameChild(argv[2], std::atof(argv[3]), argv[4]);

  namespace fs = std::filesystem;
  const std::string source = argc > 1 ? argv[1] : HZ_GAME_DIR;
  if (!fs::exists(fs::path(source) / "Simg") && !fs::exists(fs::path(source) / "Simg.DXA")) {
    std::printf("no game folder with pictures at %s\n", source.c_str());
    return 1;
  }
  const std::string folder = ScratchFolder("hzbench-window-startup");
  fs::remove_all(folder);
  fs::copy(source, folder, fs::copy_options::recursive);
  fs::remove(fs::path(folder) / "harukaze");

  unsetenv("SDL_AUDIODRIVER");
  std::string display;
  const pid_t xvfb = StartXvfb(display);
  if (xvfb < 0) {
    std::printf("Xvfb could not be started\n");
    return 1;
  }
  setenv("DISPLAY", display.c_str(), 1);
  const std::string self = fs::canonical("/proc/self/exe").string();
  const std::string result = folder + "/window-startup.txt";
  // [game folder [runs]]: 15 runs unless told.
  const int kRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
  std::vector<double> game, gameFrameEnd, gameOwn, minimal, minimalOwn, roundRatios;
  bool failed = false;
  // One of each unmeasured first, so that both find the libraries cached.
  for (int i = -1; i < kRuns && !failed; ++i) {
    double g = 0, ge = 0, go = 0, m = 0, mo = 0;
    // Whichever runs second finds the first's files in the page cache and
    // the server warm: the order is flipped each round.
    const bool gameFirst = (i & 1) == 0;
    const bool ok = gameFirst ? TimeOne({self, "--child", folder}, result, g, &ge, &go) &&
                                    TimeOne({HZ_MINIMAL_WINDOW}, result, m, nullptr, &mo)
                              : TimeOne({HZ_MINIMAL_WINDOW}, result, m, nullptr, &mo) &&
                                    TimeOne({self, "--child", folder}, result, g, &ge, &go);
    if (!ok) {
      failed = true;
      break;
    }
    if (i < 0) continue;
    game.push_back(g);
    gameFrameEnd.push_back(ge);
    gameOwn.push_back(go);
    minimal.push_back(m);
    minimalOwn.push_back(mo);
    roundRatios.push_back(g / m);
  }
  StopXvfb(xvfb);
  fs::remove_all(folder);
  if (failed) {
    std::printf("a run failed\n");
    return 1;
  }
  const double g = Median(game), m = Median(minimal);
  std::printf("spawn to the first presented frame, a real window on Xvfb, no sound device, %d runs each\n", kRuns);
  std::printf("  game, to its first title frame   median %8.2f ms\n", g);
  std::printf("  minimal SDL2 program, one frame  median %8.2f ms\n", m);
  std::printf("  ratio game / minimal                    %8.2f  (target within 1.1: %s)\n", g / m,
              g / m <= 1.1 ? "met" : "MISSED");
  // Each round's two runs are next to each other in time: their ratio is
  // less swayed by the machine's load changing over the whole run.
  std::printf("  ratio within each round (game and minimal run back to back), median %8.2f\n",
              Median(roundRatios));
  std::printf("  game, to the end of its first frame (its wait for the next frame's time)  median %8.2f ms\n",
              Median(gameFrameEnd));
  // The game's own start-up, from the call of StartUpGame to its first
  // present: the part the minimal program has no counterpart for, less
  // swayed by how long the process and its libraries took to load.
  std::printf("  game, StartUpGame to its first present   median %8.2f ms\n", Median(gameOwn));
  std::printf("  minimal, SDL_Init to its present          median %8.2f ms\n", Median(minimalOwn));
  double load[3] = {};
  if (getloadavg(load, 3) == 3) std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  return 0;
}
