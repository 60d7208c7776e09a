// Start-up time: from the spawn of the process to its first presented title
// frame, headless, over several runs; the child reads the same monotonic
// clock the parent started from, so loading the program and its libraries
// counts and shutting down does not. The whole process (to its exit) is
// printed too. The baseline is a process that only starts the headless kit,
// so the ratio shows what the game's own start-up adds. The headline is a
// usual start (the data files of the last run are there); a first start,
// which also writes them, is printed beside it.
//
//   bench_startup [game folder [rounds]]   default: the build's game folder
//                                 when it holds the stand-in assets, else
//                                 generated title pictures; runs use a scratch
//                                 copy. Rounds: 15 by default, each a baseline,
//                                 a first start and a usual start.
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
#include "title_pictures.h"

extern char** environ;

namespace {

// <chrono> does not compile under the Shift-JIS execution character set.
double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The child writes the milliseconds from `spawnMs` to its first frame (or,
// for the baseline, to a started kit) into `resultFile`.
int RunChild(const char* mode, const char* folder, double spawnMs, const char* resultFile) {
  SetHeadlessMode(1);
  SetGameFolder(folder);
  double elapsed;
  if (std::strcmp(mode, "baseline") == 0) {
    if (InitializeKit() != 0) return 1;
    elapsed = NowMs() - spawnMs;
    ShutdownKit();
  } else {
    if (StartUpGame() != 0) return 1;
    RunTitleLoopFrame();  // the first presented title frame
    elapsed = NowMs() - spawnMs;
    ShutDownGame();
  }
  FILE* f = std::fopen(resultFile, "w");
  if (!f) return 1;
  std::fprintf(f, "%.3f\n", elapsed);
  return std::fclose(f) == 0 ? 0 : 1;
}

struct RunTimes {
  double toFrame;   // spawn to the first frame (baseline: to a started kit)
  double toExit;    // spawn to the process's end
};

// firstStart: the run starts without the data files the game writes, so it
// writes them (and waits for them to reach the disk) as on a first start.
bool TimeOneRun(const std::string& self, const char* mode, const std::string& folder, bool firstStart,
                RunTimes& out) {
  std::error_code ec;
  if (firstStart)
    for (const char* f : {"save.ini", "CGFLG.txt", "SAVEDATE.txt", "config.cfg", "ADDRESS.txt"})
      std::filesystem::remove(folder + "/DAT/" + f, ec);
  const std::string result = folder + "/startup-time.txt";
  std::filesystem::remove(result, ec);
  const double start = NowMs();
  char spawnText[32];
  std::snprintf(spawnText, sizeof spawnText, "%.3f", start);
  std::vector<char*> args = {const_cast<char*>(self.c_str()), const_cast<char*>("--child"),
                             const_cast<char*>(mode), const_cast<char*>(folder.c_str()), spawnText,
                             const_cast<char*>(result.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  out.toExit = NowMs() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  FILE* f = std::fopen(result.c_str(), "r");
  if (!f) return false;
  const bool ok = std::fscanf(f, "%lf", &out.toFrame) == 1;
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
    return RunChild(argv[2], argv[3], std::atof(argv[4]), argv[5]);

  namespace fs = std::filesystem;
  // The runs work on a copy, so the folder given is never touched.
  std::string source;
  if (argc >= 2)
    source = argv[1];
  else if (fs::exists(fs::path(HZ_GAME_DIR) / "Simg") || fs::exists(fs::path(HZ_GAME_DIR) / "Simg.DXA"))
    source = HZ_GAME_DIR;
  const std::string folder = ScratchFolder("hzbench-startup");
  fs::remove_all(folder);
  if (source.empty()) {
    if (!WriteTitlePicturesInto(folder)) return 1;
  } else {
    fs::copy(source, folder, fs::copy_options::recursive);
    fs::remove(fs::path(folder) / "harukaze");
  }
  const std::string self = fs::canonical("/proc/self/exe").string();

  // A player's usual start finds the data files from the last run; the first
  // start also writes them. Each round times the kit-only baseline, a usual
  // start and a first start, one after the other.
  const int rounds = argc >= 3 ? std::atoi(argv[2]) : 15;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: bench_startup [game folder [rounds, at least 1]]\n");
    return 2;
  }
  const double loadBefore = LoadAverage();
  std::vector<double> game, gameExit, first, base;
  for (int i = 0; i < rounds; ++i) {
    RunTimes b{}, g{}, f{};
    if (!TimeOneRun(self, "baseline", folder, false, b) || !TimeOneRun(self, "game", folder, true, f) ||
        !TimeOneRun(self, "game", folder, false, g)) {
      std::fprintf(stderr, "a run failed\n");
      return 1;
    }
    base.push_back(b.toFrame);
    game.push_back(g.toFrame);
    gameExit.push_back(g.toExit);
    first.push_back(f.toFrame);
  }
  const double g = Median(game), b = Median(base), f = Median(first);
  std::printf("start-up to the first presented title frame (headless, from the spawn), %d runs\n",
              rounds);
  std::printf("  game, spawn to first frame   median %8.2f ms  (target under 80 ms: %s)\n", g,
              g < 80.0 ? "met" : "MISSED");
  std::printf("  game, spawn to exit          median %8.2f ms\n", Median(gameExit));
  std::printf("  baseline, spawn to kit ready median %8.2f ms\n", b);
  std::printf("  ratio game / baseline               %8.2f  (target under 1.3: %s)\n", g / b,
              g / b < 1.3 ? "met" : "MISSED");
  std::printf("  first start (writes the data files) median %8.2f ms, ratio %.2f\n", f, f / b);
  std::printf("  (source folder: %s; load average %.2f before the runs, %.2f after)\n",
              source.empty() ? "generated title pictures" : source.c_str(), loadBefore, LoadAverage());
  fs::remove_all(folder);
  return 0;
}
