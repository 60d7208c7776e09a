// Match speed on both tables, headless.
//
//   bench_match [matches] [frames] [two|four|both] [drawn]     defaults 100, 20000, both, 0
//
// 1. Whole watch-mode two-seat matches (both seats played by the computer,
//    every result screen confirming itself) from the match start to the
//    final standings, drawing switched off. Baseline: the deals alone (wall,
//    hands, sort and waits) of the same number of hands.
// 2. The busiest two-seat frame, drawn: both hands, melds with a kan, two
//    long rivers, the riichi bar, counters and the draw bar. Baseline: a
//    frame of the table picture alone.
// 3. The same number of four-seat watch-mode matches, drawing off, beside the
//    two-seat figure of the same run (target: at least half of it).
// 4. The busiest four-seat frame, drawn: four face-up hands with melds and a
//    kan, four full rivers with riichi marks, the dead wall, the panels and
//    the counters (target: 1000 frames a second).
//
// 5. After each table's figures, `drawn` watch-mode matches drawn: the
//    pictures a hand decodes again (one match first brings them in).
//
// Headless hands per second on each table, and the process's peak memory,
// are printed beside the figures of commit 9cfe684 (the last round's start,
// before a match read a win's pictures ahead during play), stored below as
// measured on the project's build machine: best of seven runs of
// `bench_match 200 1 both`, each against this build in turn.
#include <dirent.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/scene_entries.h"
#include "frame/startup.h"
#include "match/four_seat_play.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "match/tile_sprites.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "rules/call_options.h"
#include "frame/exhaustive_draw.h"
#include "rules/random_wall.h"
#include "rules/yaku.h"
#include "bench_figures.h"
#include "watch_match.h"
#include "tests/support/game_folder_copy.h"

namespace {

// Measured at 9cfe684 on the build machine (see the top of this file).
constexpr double kReferenceTwoSeatHandsPerSecond = 1013;   // 2228 hands in 2.199 s
constexpr double kReferenceFourSeatHandsPerSecond = 560;   // 1456 hands in 2.602 s
constexpr double kReferencePeakMb = 37.8;                  // VmHWM, 37.8-38.4 MB over the runs

void PrintHandsPerSecond(const char* table, int hands, double seconds, double reference) {
  const double perSecond = seconds > 0 ? hands / seconds : 0.0;
  std::printf("  headless %s hands: %.0f a second; at 9cfe684 (measured there on this machine) %.0f: x%.2f\n",
              table, perSecond, reference, perSecond / reference);
}

// <chrono> does not compile under the Shift-JIS execution character set.
double NowSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Steps one match to its standings; returns the hands played, -1 when it
// did not get there within the step limit.
int PlayMatch(uint32_t seed, bool fourSeats) {
  if (fourSeats) {
    StartFourSeatWatchMatch(seed);
  } else {
    StartWatchMatch(seed);
  }
  const int32_t newHand = fourSeats ? MATCH_NEW_HAND_FOUR_SEAT : MATCH_NEW_HAND_TWO_SEAT;
  int hands = 0;
  for (int step = 0; step < 400000; ++step) {
    if (MatchSubState == MATCH_FINAL_STANDINGS) return hands;
    if (MatchSubState == newHand) ++hands;
    RunMatchScene();
  }
  return -1;
}

struct MatchRun {
  int hands = 0;
  int unfinished = 0;
  double seconds = 0;
  long decodes = 0;   // pictures decoded again (or for the first time, deferred) meanwhile
};

MatchRun PlayMatches(int matches, bool fourSeats, int firstSeed = 1) {
  MatchRun run;
  const long decodes = KitPictureDecodeCount();
  const double t0 = NowSeconds();
  for (int m = firstSeed; m < firstSeed + matches; ++m) {
    const int h = PlayMatch(static_cast<uint32_t>(m), fourSeats);
    if (h < 0) ++run.unfinished;
    else run.hands += h;
  }
  run.seconds = NowSeconds() - t0;
  run.decodes = KitPictureDecodeCount() - decodes;
  return run;
}

// Matches drawn (headless), after one to bring their pictures in: how many
// pictures a hand decodes again. What every hand draws stays decoded for the
// match; a win's cut-in frames are let go after it and decoded at the next.
void PrintDrawnDecodes(int matches, bool fourSeats) {
  SetDrawingEnabled(1);
  PlayMatches(1, fourSeats, 1000);
  const MatchRun run = PlayMatches(matches, fourSeats, 1001);
  SetDrawingEnabled(0);
  std::printf("  drawn %s matches: %d hands, %.1f pictures decoded a hand\n", fourSeats ? "four-seat" : "two-seat",
              run.hands, run.hands > 0 ? static_cast<double>(run.decodes) / run.hands : 0.0);
}

// Late in a four-seat hand: every seat with melds (one a kan), long rivers
// with riichi marks and called tiles, every hand face up.
void BusiestFourSeatTable() {
  StartFourSeatWatchMatch(5);
  for (int step = 0; step < 40 && MatchSubState != MATCH_PLAY_FOUR_SEAT; ++step) RunMatchScene();
  for (int32_t seat = 1; seat <= 4; ++seat) {
    gFourSeat.faceUp[seat] = 1;
    gTableRivers.fourSeat.ForEach([&](FourSeatRiverRows& r) {
      for (int k = 1; k <= 22; ++k) r[seat][k] = static_cast<TileCode>(1 + (k * 7 + seat) % 9 + 10 * (k % 3));
    });
    gTableRivers.fourSeatCount[seat] = 22;
    RecordMeld(seat, 5, 6, 7, 1);
    gMelds.calledPosition[seat][1] = 2;
    SetSeatRiichi(seat, 1);
    gTwoSeatHand.riichiDiscardIndex[seat] = 4;
  }
  RecordMeld(2, 9, 9, 9, 2);
  gMelds.tiles[2][2][4] = 9;
  BroadcastDiscardCount(66);
  BroadcastIndicatorRevealed(1, 1);
}

void BusiestTable() {
  StartWatchMatch(5);
  for (int step = 0; step < 20 && MatchSubState != MATCH_PLAY_TWO_SEAT; ++step) RunMatchScene();
  for (int seat = 1; seat <= 2; ++seat) {
    for (int k = 1; k <= 17; ++k) gTableRivers.twoSeat[seat][k] = 1 + (k * 7 + seat) % 9 + 10 * (k % 3);
    gTableRivers.twoSeatCount[seat] = 17;
  }
  RecordMeld(1, 5, 6, 7, 1);
  gMelds.calledPosition[1][1] = 2;
  RecordMeld(2, 9, 9, 9, 1);
  gMelds.tiles[2][1][4] = 9;
  SetSeatRiichi(1, 1);
  SetSeatRiichi(2, 1);
  BroadcastDiscardCount(34);
  BroadcastIndicatorRevealed(1, 1);
}

// The processor time of the process so far, and of each kind of thread still
// running, by name (the kit's workers are named; the game's thread goes by the
// program's): where a worker costs more than it saves shows here.
void PrintProcessorTime() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  const double user = static_cast<double>(use.ru_utime.tv_sec) + use.ru_utime.tv_usec / 1e6;
  const double system = static_cast<double>(use.ru_stime.tv_sec) + use.ru_stime.tv_usec / 1e6;
  std::printf("processor: %.2f s (user %.2f, system %.2f)", user + system, user, system);
  std::map<std::string, double> byName;
  const long ticks = sysconf(_SC_CLK_TCK);
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(tasks)) {
      if (e->d_name[0] == '.') continue;
      const std::string dir = std::string("/proc/self/task/") + e->d_name;
      char name[64] = {};
      if (FILE* f = std::fopen((dir + "/comm").c_str(), "r")) {
        if (!std::fgets(name, sizeof name, f)) name[0] = 0;
        std::fclose(f);
      }
      name[std::strcspn(name, "\n")] = 0;
      unsigned long utime = 0, stime = 0;
      if (FILE* f = std::fopen((dir + "/stat").c_str(), "r")) {
        char line[1024] = {};
        const char* after = std::fgets(line, sizeof line, f) ? std::strrchr(line, ')') : nullptr;
        // Fields 14 and 15 (user and system ticks) follow the name's ')'.
        if (!after || std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
          utime = stime = 0;
        std::fclose(f);
      }
      if (ticks > 0) byName[name] += static_cast<double>(utime + stime) / ticks;
    }
    closedir(tasks);
  }
  for (const auto& [name, seconds] : byName) std::printf("; %s %.2f s", name.c_str(), seconds);
  std::printf(" (threads still running)\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int matches = argc > 1 ? std::atoi(argv[1]) : 100;
  const int frames = argc > 2 ? std::atoi(argv[2]) : 20000;
  const std::string tables = argc > 3 ? argv[3] : "both";
  const bool twoSeats = tables != "four";
  const bool fourSeats = tables != "two";
  const int drawnMatches = argc > 4 ? std::atoi(argv[4]) : 0;
  SetHeadlessMode(1);
  // A linked copy: the run writes its data files and log there, never into
  // the folder the build laid out.
  SetGameFolder(GameFolderCopy(HZ_GAME_DIR));
  if (StartUpGame() != 0) {
    std::printf("the game did not start in %s\n", HZ_GAME_DIR);
    return 1;
  }

  // 1. Matches per second, drawing off.
  SetDrawingEnabled(0);
  MatchRun two;
  if (twoSeats) {
    two = PlayMatches(matches, false);
    double t0 = NowSeconds();
    for (int h = 0; h < two.hands; ++h) {
      SeedGameRandom(static_cast<uint32_t>(h));
      DealTwoSeatHand();
    }
    const double dealSeconds = NowSeconds() - t0;
    const double perSecond = matches / two.seconds;
    std::printf("matches: %d (%d hands, %d unfinished) in %.3f s = %.1f matches/s (target 10: x%.1f)\n", matches,
                two.hands, two.unfinished, two.seconds, perSecond, perSecond / 10.0);
    PrintHandsPerSecond("two-seat", two.hands, two.seconds, kReferenceTwoSeatHandsPerSecond);
    std::printf("  pictures decoded during the matches: %ld\n", two.decodes);
    std::printf("  baseline, the same %d deals alone: %.3f s; a match costs x%.1f its deals\n", two.hands,
                dealSeconds, dealSeconds > 0 ? two.seconds / dealSeconds : 0.0);

    // 2. The busiest frame, drawn.
    SetDrawingEnabled(1);
    BusiestTable();
    t0 = NowSeconds();
    for (int f = 0; f < frames; ++f) {
      ClearDrawTarget();
      DrawTwoSeatTable();
      DrawTwoSeatHandButtons();
      DrawMouseCursor();
      PresentFrame();
    }
    const double tableSeconds = NowSeconds() - t0;
    t0 = NowSeconds();
    for (int f = 0; f < frames; ++f) {
      ClearDrawTarget();
      DrawImage(0, 0, TablePicture(192), 0);
      PresentFrame();
    }
    const double baseSeconds = NowSeconds() - t0;
    const double fps = frames / tableSeconds;
    std::printf("busiest table frame: %.0f frames/s (target 2000: x%.1f); table picture alone %.0f frames/s (x%.1f "
                "the busiest frame's cost)\n",
                fps, fps / 2000.0, frames / baseSeconds, baseSeconds > 0 ? tableSeconds / baseSeconds : 0.0);
    if (drawnMatches > 0) PrintDrawnDecodes(drawnMatches, false);
  }

  if (fourSeats) {
    // 3. Four-seat matches per second, drawing off.
    SetDrawingEnabled(0);
    const MatchRun four = PlayMatches(matches, true);
    const double perSecond = matches / four.seconds;
    std::printf("four-seat matches: %d (%d hands, %d unfinished) in %.3f s = %.1f matches/s", matches, four.hands,
                four.unfinished, four.seconds, perSecond);
    if (twoSeats) {
      const double ratio = perSecond / (matches / two.seconds);
      std::printf(" = x%.2f the two-seat rate (target x0.50: %s)", ratio, ratio >= 0.5 ? "met" : "missed");
    }
    std::printf("\n");
    PrintHandsPerSecond("four-seat", four.hands, four.seconds, kReferenceFourSeatHandsPerSecond);
    std::printf("  pictures decoded during the matches: %ld\n", four.decodes);

    // 4. The busiest four-seat frame, drawn.
    SetDrawingEnabled(1);
    BusiestFourSeatTable();
    const double t0 = NowSeconds();
    for (int f = 0; f < frames; ++f) {
      ClearDrawTarget();
      DrawFourSeatTable();
      DrawFourSeatHandButtons();
      DrawMouseCursor();
      PresentFrame();
    }
    const double fps = frames / (NowSeconds() - t0);
    std::printf("busiest four-seat frame: %.0f frames/s (target 1000: x%.1f)\n", fps, fps / 1000.0);
    if (drawnMatches > 0) PrintDrawnDecodes(drawnMatches, true);
  }
  PrintProcessorTime();
  ShutDownGame();
  std::printf("peak memory %.1f MB; at 9cfe684 (measured there on this machine, 200 matches) %.1f MB\n",
              PeakResidentKb() / 1024.0, kReferencePeakMb);
  return 0;
}
