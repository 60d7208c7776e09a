// The main thread's time in each present that shows a changed frame, with
// the game in full screen (the FS setting in DAT\config.cfg) on a virtual
// screen (its own Xvfb) of 800x600, 1920x1080 and 3840x2160: a two-seat
// watched match, every changed frame. Beside it, on the same screen, a
// minimal SDL2 program (frame_presenter) in full screen the same way,
// pushing a changed full-screen frame every 1/60 s (the least a frame of
// that size costs), and the same program scaling through SDL's software
// renderer with a logical size (how the window was shown before the kit
// scaled the screen itself). Medians and 99th percentiles, in ms: of every
// changed present, and of those that changed the whole screen (the match's
// own, and as many again made by filling the back screen), whose goal is 4
// ms at 1920x1080 and 10 ms at 3840x2160 at the 99th percentile. For the
// whole-screen presents, also the time from the present's start until its
// push was done: at 1920x1080 and more the presenter thread scales and
// pushes while the game's thread goes on.
//
// A window made full screen is sized to the screen by the desktop's window
// manager: where openbox is installed it is started on the private display
// and the run waits (ten seconds at most) until it has taken the display
// over; without one, the window keeps its 800x600 on the screen while SDL
// draws and pushes a full-screen surface, the server clips the copy, and the
// run says why there is none.
//
//   bench_window_present [changed frames] [game folder]
//                        default 300 frames, the build's game folder (copied)
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/bench_figures.h"
#include "child_run.h"
#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "frame/startup.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "watch_match.h"
#include "xvfb.h"

extern char** environ;

namespace {

std::vector<double> g_presents, g_wholePresents, g_wholeOnScreen;

double ProcessorMs(int who) {
  rusage u{};
  getrusage(who, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}
uint64_t g_seen = 0;

// Before each present: the one before it, when it showed a changed frame.
// Those that changed every row (a new scene, a deal, a cut-in) are also
// kept apart: they scale the whole picture, where most change a few rows.
void NotePresent() {
  if (KitChangedPresents() == g_seen) return;
  g_seen = KitChangedPresents();
  if (g_seen <= 1) return;   // the first made the window's surface
  g_presents.push_back(KitLastPresentMs());
  if (KitLastPresentRows() >= KIT_SCREEN_HEIGHT) {
    g_wholePresents.push_back(KitLastPresentMs());
    g_wholeOnScreen.push_back(KitLastPresentOnScreenMs());
  }
}

// A child that cannot go on (its window never shows: once, under the window
// manager started a second before it, it waited for its window without end,
// and SDL turns SIGTERM into a quit event it never reads) ends itself with
// a clear word instead.
const char* g_stage = "";
void GiveUp(int) {
  const char* head = "window-present child: gave up ";
  ssize_t ignored = write(2, head, std::strlen(head));
  ignored = write(2, g_stage, std::strlen(g_stage));
  ignored = write(2, "\n", 1);
  (void)ignored;
  _exit(3);
}
void Bound(const char* stage, unsigned seconds) {
  g_stage = stage;
  signal(SIGALRM, GiveUp);
  alarm(seconds);
}

// "prepare": the game's data files made as a first run makes them.
// "run": the match watched in full screen until `frames` changed presents,
// then as many presents that change every row of the screen (what a new
// scene, a deal or a cut-in costs), however few the match had.
int RunChild(const char* mode, const char* folder, const char* frameText, const char* resultFile) {
  SetGameFolder(folder);
  if (std::strcmp(mode, "prepare") == 0) {
    SetHeadlessMode(1);
    if (StartUpGame() != 0) return 1;
    ShutDownGame();
    return 0;
  }
  const size_t frames = static_cast<size_t>(std::atol(frameText));
  SetHeadlessMode(0);
  Bound("waiting 60 s for the game's window to show", 60);
  if (StartUpGame() != 0) return 1;
  Bound("after 900 s of the run's frames", 900);
  SetFrameService(NotePresent);
  StartWatchMatch(7);
  for (long step = 0; step < 2000000 && g_presents.size() < frames && SceneId == SCENE_MATCH; ++step) {
    RunMatchScene();
    if (PumpMessages() == -1) break;
  }
  // The filled frames' processor time, the game's thread's and every
  // thread's (the presenter's scale and push among them), per present.
  const size_t wholeBefore = g_wholePresents.size();
  const double threadBefore = ProcessorMs(RUSAGE_THREAD), allBefore = ProcessorMs(RUSAGE_SELF);
  size_t filled = 0;
  for (size_t i = 0; i < frames && g_wholePresents.size() < frames; ++i, ++filled) {
    std::fill(std::begin(g_draw.screen), std::end(g_draw.screen), static_cast<uint16_t>(0x0841u * (i % 31 + 1)));
    if (PresentFrame() != 0) break;
  }
  PresentFrame();   // the last one noted
  const double perFilled = filled > 0 && g_wholePresents.size() > wholeBefore ? 1.0 / static_cast<double>(filled) : 0;
  const double threadMs = (ProcessorMs(RUSAGE_THREAD) - threadBefore) * perFilled;
  const double allMs = (ProcessorMs(RUSAGE_SELF) - allBefore) * perFilled;
  SetFrameService(nullptr);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  KitReadWindowPixels(px, w, h);
  ShutDownGame();
  alarm(0);
  if (g_presents.empty()) return 1;
  FILE* f = std::fopen(resultFile, "w");
  if (!f) return 1;
  const bool whole = !g_wholePresents.empty();
  std::fprintf(f, "%zu %.3f %.3f %d %d %zu %.3f %.3f %.3f %.3f %.3f %.3f\n", g_presents.size(), Median(g_presents),
               Percentile99(g_presents), w, h, g_wholePresents.size(), whole ? Median(g_wholePresents) : 0.0,
               whole ? Percentile99(g_wholePresents) : 0.0, whole ? Median(g_wholeOnScreen) : 0.0,
               whole ? Percentile99(g_wholeOnScreen) : 0.0, threadMs, allMs);
  return std::fclose(f) == 0 ? 0 : 1;
}

struct Figures {
  size_t frames = 0;
  double median = 0, p99 = 0;
  int w = 0, h = 0;
  size_t wholeFrames = 0;              // the game: presents that changed every row
  double wholeMedian = 0, wholeP99 = 0;
  double onScreenMedian = 0, onScreenP99 = 0;   // whole-screen presents: begun to pushed
  double threadMs = 0, allMs = 0;               // processor per filled frame: the game's thread, every thread
};

bool RunGame(const std::string& folder, int frames, Figures& out) {
  const std::string result = folder + "/present-bench.txt";
  std::error_code ec;
  std::filesystem::remove(result, ec);
  if (!RunSelfAsChild({"run", folder, std::to_string(frames), result})) return false;
  FILE* f = std::fopen(result.c_str(), "r");
  if (!f) return false;
  const bool ok = std::fscanf(f, "%zu %lf %lf %d %d %zu %lf %lf %lf %lf %lf %lf", &out.frames, &out.median, &out.p99,
                              &out.w, &out.h, &out.wholeFrames, &out.wholeMedian, &out.wholeP99, &out.onScreenMedian,
                              &out.onScreenP99, &out.threadMs, &out.allMs) == 12;
  std::fclose(f);
  return ok;
}

// frame_presenter in full screen for `frames` frames, however long they take
// on a busy machine.
bool RunPresenter(const std::string& folder, bool renderer, int frames, Figures& out) {
  std::string result = folder + "/present-minimal.txt";
  std::error_code ec;
  std::filesystem::remove(result, ec);
  std::string program = HZ_FRAME_PRESENTER, full = "full", how = "renderer";
  std::string count = "frames=" + std::to_string(std::max(frames, 2));
  std::vector<char*> argv = {program.data(), result.data(), full.data()};
  if (renderer) argv.push_back(how.data());
  argv.push_back(count.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  FILE* f = std::fopen(result.c_str(), "r");
  if (!f) return false;
  double longest = 0, median = 0, p99 = 0;
  long peak = 0, pss = 0, priv = 0;
  const bool ok = std::fscanf(f, "%zu %lf %lf %lf %ld %lf %lf %ld %ld", &out.frames, &longest, &median, &p99, &peak,
                              &out.median, &out.p99, &pss, &priv) == 9;
  std::fclose(f);
  return ok;
}

// What a display shows: its first screen's size, and whether a window
// manager has taken it over (it names its check window on the root,
// _NET_SUPPORTING_WM_CHECK, and the window names itself). libX11 is read at
// run time, as the pointer helper reads it: its headers are not among the
// build's dependencies.
struct DisplayLook {
  bool opened = false;
  int w = 0, h = 0;
  bool managed = false;
};
DisplayLook LookAt(const char* display) {
  using OpenFn = void* (*)(const char*);
  using CloseFn = int (*)(void*);
  using AtomFn = unsigned long (*)(void*, const char*, int);
  using RootFn = unsigned long (*)(void*);
  using SizeFn = int (*)(void*, int);
  using PropertyFn = int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*, int*,
                             unsigned long*, unsigned long*, unsigned char**);
  using FreeFn = int (*)(void*);
  using HandlerFn = int (*)(void*, void*);
  using SetHandlerFn = HandlerFn (*)(HandlerFn);
  DisplayLook look;
  static void* x11 = dlopen("libX11.so.6", RTLD_NOW);
  if (!x11) return look;
  const auto open = reinterpret_cast<OpenFn>(dlsym(x11, "XOpenDisplay"));
  const auto close = reinterpret_cast<CloseFn>(dlsym(x11, "XCloseDisplay"));
  const auto atom = reinterpret_cast<AtomFn>(dlsym(x11, "XInternAtom"));
  const auto root = reinterpret_cast<RootFn>(dlsym(x11, "XDefaultRootWindow"));
  const auto width = reinterpret_cast<SizeFn>(dlsym(x11, "XDisplayWidth"));
  const auto height = reinterpret_cast<SizeFn>(dlsym(x11, "XDisplayHeight"));
  const auto property = reinterpret_cast<PropertyFn>(dlsym(x11, "XGetWindowProperty"));
  const auto release = reinterpret_cast<FreeFn>(dlsym(x11, "XFree"));
  const auto setHandler = reinterpret_cast<SetHandlerFn>(dlsym(x11, "XSetErrorHandler"));
  if (!open || !close || !atom || !root || !width || !height || !property || !release || !setHandler) return look;
  void* dpy = open(display);
  if (!dpy) return look;
  look.opened = true;
  look.w = width(dpy, 0);
  look.h = height(dpy, 0);
  // A check window gone between the two reads is an X error, not an exit.
  const HandlerFn before = setHandler([](void*, void*) { return 0; });
  const unsigned long check = atom(dpy, "_NET_SUPPORTING_WM_CHECK", 0);
  const auto checkWindow = [&](unsigned long window) -> unsigned long {
    unsigned long type = 0, count = 0, after = 0, found = 0;
    int format = 0;
    unsigned char* data = nullptr;
    if (property(dpy, window, check, 0, 1, 0, 33 /* XA_WINDOW */, &type, &format, &count, &after, &data) == 0 &&
        data && format == 32 && count == 1)
      found = *reinterpret_cast<unsigned long*>(data);
    if (data) release(data);
    return found;
  };
  const unsigned long named = checkWindow(root(dpy));
  look.managed = named != 0 && checkWindow(named) == named;
  close(dpy);
  setHandler(before);
  return look;
}

// A window manager on the private display, when one is installed: its pid,
// or -1 with the reason in `why`. The run goes on only once the manager has
// taken the display over (the game's window would otherwise map unmanaged,
// keep its 800x600 and be clipped), waiting at most ten seconds.
pid_t StartWindowManager(const std::string& folder, std::string& why) {
  std::string program = "openbox", log = folder + "/window-manager.log";
  char* argv[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "openbox", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    why = "openbox is not installed";
    return -1;
  }
  const char* display = std::getenv("DISPLAY");
  for (int waited = 0; waited < 10000; waited += 20) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // Its own last words say why.
      std::ifstream in(log);
      std::string line, last;
      while (std::getline(in, line))
        if (!line.empty()) last = line;
      why = "openbox ended at start" + (last.empty() ? std::string() : ": " + last);
      return -1;
    }
    if (LookAt(display).managed) return pid;
    timespec step{0, 20000000};
    nanosleep(&step, nullptr);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  why = "openbox did not take the display over in 10 s";
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3], argv[4], argv[5]);
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3], "0", "");
  namespace fs = std::filesystem;
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  const std::string source = argc > 2 ? argv[2] : HZ_GAME_DIR;
  if (!fs::exists(fs::path(source) / "Simg") && !fs::exists(fs::path(source) / "Simg.DXA")) {
    std::printf("no game folder with pictures at %s\n", source.c_str());
    return 1;
  }
  const std::string folder = ScratchFolder("hzbench-window-present");
  fs::remove_all(folder);
  fs::copy(source, folder, fs::copy_options::recursive);
  fs::remove(fs::path(folder) / "harukaze");
  // The FS setting on, as a player who chose full screen leaves it.
  if (!RunSelfAsChild({"prepare", folder})) {
    std::printf("the data files could not be made\n");
    return 1;
  }
  const std::string config = folder + "/DAT/config.cfg";
  std::stringstream text;
  text << std::ifstream(config, std::ios::binary).rdbuf();
  std::string cfg = text.str();
  const size_t at = cfg.find("FS,0");
  if (at == std::string::npos) {
    std::printf("DAT/config.cfg has no FS,0 line\n");
    return 1;
  }
  cfg.replace(at, 4, "FS,1");
  std::ofstream(config, std::ios::binary | std::ios::trunc) << cfg;

  unsetenv("SDL_AUDIODRIVER");
  std::printf("main thread's time per changed present, ms (median / 99th percentile), the game in full screen\n");
  int failed = 0;
  for (const char* screen : {"800x600x24", "1920x1080x24", "3840x2160x24"}) {
    // A private server of the screen's size, taken over by the manager. A
    // display number that answers with another size is another server's
    // (its lock file gone, a second server took the number and the clients
    // reach the first): a new server is started, three times at most.
    int wantW = 0, wantH = 0;
    std::sscanf(screen, "%dx%d", &wantW, &wantH);
    std::string display, noManager;
    pid_t xvfb = -1, manager = -1;
    bool foreign = false;
    for (int attempt = 0; attempt < 3 && manager < 0; ++attempt) {
      if (xvfb > 0) StopXvfb(xvfb);
      noManager.clear();
      xvfb = StartXvfb(display, screen);
      if (xvfb < 0) {
        std::printf("no Xvfb: the real-window figures need a virtual display\n");
        return 1;
      }
      setenv("DISPLAY", display.c_str(), 1);
      // A server that said it takes clients can still refuse the first on
      // a machine this busy: it is asked again for a few seconds before
      // another server is tried.
      DisplayLook look = LookAt(display.c_str());
      for (int wait = 0; !look.opened && wait < 50; ++wait) {
        timespec step{0, 100000000};
        nanosleep(&step, nullptr);
        look = LookAt(display.c_str());
      }
      foreign = !look.opened || look.w != wantW || look.h != wantH;
      if (foreign) {
        noManager = look.opened ? "display " + display + " answers with a screen of " + std::to_string(look.w) + "x" +
                                      std::to_string(look.h) + ", another server's"
                                : "display " + display + " took no client in 5 s";
        continue;
      }
      manager = StartWindowManager(folder, noManager);
      if (noManager == "openbox is not installed") break;
    }
    if (foreign) {
      StopXvfb(xvfb);
      std::printf("  screen %-12s not measured: %s\n", screen, noManager.c_str());
      ++failed;
      continue;
    }
    Figures game, floor, sdl;
    const bool gameOk = RunGame(folder, frames, game);
    const bool floorOk = RunPresenter(folder, false, frames, floor);
    const bool sdlOk = RunPresenter(folder, true, frames, sdl);
    if (manager > 0) {
      kill(manager, SIGTERM);
      waitpid(manager, nullptr, 0);
    }
    StopXvfb(xvfb);
    std::printf("  screen %-12s%s%s%s\n", screen, manager > 0 ? "" : " (no window manager: ", noManager.c_str(),
                manager > 0 ? "" : ")");
    if (gameOk) {
      std::printf("    game, every changed present   %6.2f / %6.2f (%zu frames, window %dx%d)\n", game.median, game.p99,
                  game.frames, game.w, game.h);
      // A whole-screen change costs the most: its goal is against the
      // game's thread whatever the load (the minimal program beside it
      // shows what the push alone costs in the same run).
      const double goal = std::strcmp(screen, "3840x2160x24") == 0 ? 10.0 : std::strcmp(screen, "1920x1080x24") == 0 ? 4.0 : 0;
      std::printf("    game, whole-screen presents   %6.2f / %6.2f (%zu frames)", game.wholeMedian, game.wholeP99,
                  game.wholeFrames);
      if (goal > 0) std::printf("  99th percentile within %.0f ms: %s", goal, game.wholeP99 <= goal ? "met" : "MISSED");
      std::printf("\n");
      // Where a large picture is scaled and pushed by the presenter thread,
      // the frame reaches the screen after the game's thread has let it go.
      std::printf("    game, whole screen on the screen  %6.2f / %6.2f after its present began\n", game.onScreenMedian,
                  game.onScreenP99);
      std::printf("    game, processor per filled frame  %6.2f game's thread, %6.2f every thread\n", game.threadMs,
                  game.allMs);
    } else {
      std::printf("    game: the run failed\n");
    }
    if (floorOk) std::printf("    minimal, full-screen frame pushed %6.2f / %6.2f\n", floor.median, floor.p99);
    else std::printf("    minimal, full-screen frame pushed: the run failed\n");
    if (sdlOk) std::printf("    minimal, SDL's renderer scaling   %6.2f / %6.2f\n", sdl.median, sdl.p99);
    else std::printf("    minimal, SDL's renderer scaling: the run failed\n");
    failed += gameOk && floorOk && sdlOk ? 0 : 1;
  }
  std::printf("  load average %.2f\n", LoadAverage());
  fs::remove_all(folder);
  return failed == 0 ? 0 : 1;
}
