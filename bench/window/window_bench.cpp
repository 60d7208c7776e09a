// Processor time of the game in a real window on a virtual display (Xvfb):
// a stretch at the title and at a watch-mode two-seat and four-seat table,
// each in a fresh process, printed as the process's processor time (every thread,
// user and system) per second of play. Beside it, the headless cost of the
// same frames: what the game itself spends drawing, without presenting.
//
//   bench_window [seconds] [game folder]   default 20 s and the build's
//                                          game folder; runs use a scratch copy
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "frame/startup.h"
#include "frame/title_menus.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "child_run.h"
#include "watch_match.h"
#include "xvfb.h"

namespace {

// <chrono> does not compile under the Shift-JIS execution character set.
double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One frame (or one match step) of the scene; a finished match starts again.
void StartTable(bool fourSeats) { fourSeats ? StartFourSeatWatchMatch(21) : StartWatchMatch(21); }

void Step(bool table, bool fourSeats) {
  if (!table) {
    RunTitleLoopFrame();
    return;
  }
  if (SceneId != SCENE_MATCH || MatchSubState == MATCH_FINAL_STANDINGS) StartTable(fourSeats);
  RunMatchScene();
}

// Window: processor % of one core over `seconds` of play after a second of
// settling. Headless: processor ms per frame over as many frames as the
// window run presented (at least 300).
int RunChild(const char* mode, bool headless, const char* folder, double seconds, const char* resultFile) {
  const bool fourSeats = std::strcmp(mode, "four") == 0;
  const bool table = fourSeats || std::strcmp(mode, "table") == 0;
  SetHeadlessMode(headless ? 1 : 0);
  SetGameFolder(folder);
  if (StartUpGame() != 0) return 1;
  if (table) StartTable(fourSeats);
  double result;
  if (!headless) {
    const double settle = Seconds(CLOCK_MONOTONIC) + 1.0;
    while (Seconds(CLOCK_MONOTONIC) < settle) Step(table, fourSeats);
    const double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    while (Seconds(CLOCK_MONOTONIC) - wall0 < seconds) Step(table, fourSeats);
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    result = 100.0 * cpu / wall;
  } else {
    for (int i = 0; i < 60; ++i) Step(table, fourSeats);
    const int frames = 600;
    const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < frames; ++i) Step(table, fourSeats);
    result = 1000.0 * (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / frames;
  }
  ShutDownGame();
  FILE* f = std::fopen(resultFile, "w");
  if (!f) return 1;
  std::fprintf(f, "%.4f\n", result);
  return std::fclose(f) == 0 ? 0 : 1;
}

bool RunMeasured(const char* mode, const char* where, const std::string& folder,
                 double seconds, double& out) {
  const std::string result = folder + "/window-bench.txt";
  std::filesystem::remove(result);
  char secondsText[32];
  std::snprintf(secondsText, sizeof secondsText, "%.1f", seconds);
  if (!RunSelfAsChild({mode, where, folder, secondsText, result})) return false;
  FILE* f = std::fopen(result.c_str(), "r");
  if (!f) return false;
  const bool ok = std::fscanf(f, "%lf", &out) == 1;
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "--child") == 0)
    return RunChild(argv[2], std::strcmp(argv[3], "headless") == 0, argv[4], std::atof(argv[5]), argv[6]);

  namespace fs = std::filesystem;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  const std::string source = argc > 2 ? argv[2] : HZ_GAME_DIR;
  std::string folder, display;
  const pid_t xvfb = PrepareWindowRun(source, "hzbench-window", folder, display);
  if (xvfb < 0) return 1;

  std::printf("processor time in a real window (Xvfb %s), %.0f s per scene, every thread of the process\n",
              display.c_str(), seconds);
  const struct { const char* mode; const char* name; double target; } scenes[] = {
      {"title", "title", 15.0}, {"table", "two-seat table", 25.0}, {"four", "four-seat table", 25.0}};
  int failed = 0;
  for (const auto& s : scenes) {
    double percent = 0, frameMs = 0;
    if (!RunMeasured(s.mode, "window", folder, seconds, percent) ||
        !RunMeasured(s.mode, "headless", folder, seconds, frameMs)) {
      std::printf("  %-17s a run failed\n", s.name);
      ++failed;
      continue;
    }
    std::printf("  %-17s %5.1f %% of one core (target at most %.0f %%: %s); headless frame %.3f ms = %.1f %% "
                "at 60 frames a second\n",
                s.name, percent, s.target, percent <= s.target ? "met" : "MISSED", frameMs, frameMs * 6.0);
  }
  StopXvfb(xvfb);
  fs::remove_all(folder);
  return failed == 0 ? 0 : 1;
}
