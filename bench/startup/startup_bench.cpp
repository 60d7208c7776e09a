// Start-up time: from process start to the first presented title frame,
// headless, measured as whole-process wall time over several runs. The
// baseline is a process that only starts and stops the headless kit, so the
// ratio shows what the game's own start-up adds.
//
//   bench_startup [game folder]   default: the build's game folder when it
//                                 holds the stand-in assets, else generated
//                                 title pictures; runs use a scratch copy
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/startup.h"
#include "frame/title_menus.h"
#include "platform/kit.h"
#include "title_pictures.h"

extern char** environ;

namespace {

// <chrono> does not compile under the Shift-JIS execution character set.
double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

int RunChild(const char* mode, const char* folder) {
  SetHeadlessMode(1);
  SetGameFolder(folder);
  if (std::strcmp(mode, "baseline") == 0) {
    if (InitializeKit() != 0) return 1;
    ShutdownKit();
    return 0;
  }
  if (StartUpGame() != 0) return 1;
  RunTitleLoopFrame();  // the first presented title frame
  return ShutDownGame();
}

double TimeOneRun(const std::string& self, const char* mode, const std::string& folder) {
  // Every run starts without the data files the game writes.
  std::error_code ec;
  for (const char* f : {"save.ini", "CGFLG.txt", "SAVEDATE.txt", "config.cfg", "ADDRESS.txt"})
    std::filesystem::remove(folder + "/DAT/" + f, ec);
  std::vector<char*> args = {const_cast<char*>(self.c_str()), const_cast<char*>("--child"),
                             const_cast<char*>(mode), const_cast<char*>(folder.c_str()), nullptr};
  const double start = NowMs();
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double end = NowMs();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return end - start;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3]);

  namespace fs = std::filesystem;
  // The runs work on a copy, so the folder given is never touched.
  std::string source;
  if (argc >= 2)
    source = argv[1];
  else if (fs::exists(fs::path(HZ_GAME_DIR) / "Simg") || fs::exists(fs::path(HZ_GAME_DIR) / "Simg.DXA"))
    source = HZ_GAME_DIR;
  const std::string folder = (fs::temp_directory_path() / "hzbench-startup").string();
  fs::remove_all(folder);
  if (source.empty()) {
    if (!WriteTitlePicturesInto(folder)) return 1;
  } else {
    fs::copy(source, folder, fs::copy_options::recursive);
    fs::remove(fs::path(folder) / "harukaze");
  }
  const std::string self = fs::canonical("/proc/self/exe").string();

  constexpr int kRuns = 15;
  std::vector<double> game, base;
  for (int i = 0; i < kRuns; ++i) {
    double b = TimeOneRun(self, "baseline", folder);
    double g = TimeOneRun(self, "game", folder);
    if (b < 0 || g < 0) {
      std::fprintf(stderr, "a run failed\n");
      return 1;
    }
    base.push_back(b);
    game.push_back(g);
  }
  const double g = Median(game), b = Median(base);
  std::printf("start-up to the first title frame (headless, whole process), %d runs, folder %s\n",
              kRuns, folder.c_str());
  std::printf("  game start-up   median %8.2f ms  (target under 150 ms: %s)\n", g,
              g < 150.0 ? "met" : "MISSED");
  std::printf("  baseline (kit)  median %8.2f ms\n", b);
  std::printf("  ratio game / baseline  %8.2f\n", g / b);
  std::printf("  (source folder: %s)\n", source.empty() ? "generated title pictures" : source.c_str());
  fs::remove_all(folder);
  return 0;
}
