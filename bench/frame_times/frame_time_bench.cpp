// The longest frame a player meets, headless with drawing on: the real time
// the game spends between two shown frames (the virtual clock makes every
// wait instant, so this is the game's own work), each run in a fresh
// process so that every picture and effect is met for the first time.
//
//   bench_frame_times [game folder]   default: the build's game folder
//   HZ_FRAME_LIST=ms                  also lists each frame longer than that
//   HZ_FRAME_RUNS=a,b                 only those runs (two, four, story, chapter, hub,
//                                     gallery, rules)
//   HZ_FRAME_PACE=0                   frames back to back (default: each shown frame
//                                     lasts a window's 1/60 s of real time, less than
//                                     which is the game's own, so that the workers
//                                     have the time a window gives them)
//   HZ_CPU_LIST=ms                    lists the frames over that much processor time
//                                     (default 16), with their span on the monotonic
//                                     clock (to cut a `perf record -k mono` to them)
//
// Runs:
//   two-seat / four-seat first match: a watch-mode match from the title's
//     start-up, its dice and deal, play with the computer's calls, to the
//     end of the first won hand's result (its cut-in included);
//   story: the title's "new story", the opening and its movie to the hub;
//   chapter 1: the hub's spot, its script, the story match's loading screen
//     and its first hand to the end of its result;
//   hub after a match: chapter 1's match played to its end, its script on
//     to the hub and a while there (what came before unmeasured);
//   gallery twice / rules book twice: from the title, every page (every
//     topic) opened and left, then all of it again, what the first visit
//     decoded let go by then.
// Each prints the frames, the longest frame with the processor time the
// game's thread spent in it, where it was, the median, and the longest in
// processor time alone with where that was. Goals: on a quiet machine no
// frame over 16 ms, one refresh; at any load no frame over 16 ms of
// processor time (a busy machine lengthens real time, not the game's work).
// Beside them, the draws whose picture was decoded in their own frame
// rather than ahead of it. Each frame over 16 ms of processor time is listed
// as it comes, with its scene, sub-state, the files the game's thread opened
// in it, the shared objects loaded and the thread's page faults; each run
// then judges them beside the fixed-work program (frame_presenter with no
// window) run at the same time (frame_verdict.h).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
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
#include "match/dice_and_cutins.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "rules/call_options.h"
#include "rules/match_state.h"
#include "bench/support/bench_figures.h"
#include "child_run.h"
#include "frame_verdict.h"
#include "scene_returns.h"
#include "story_drive.h"
#include "watch_match.h"

extern char** environ;

namespace {

// <chrono> does not compile under the Shift-JIS execution character set.
double NowMs(clockid_t clock = CLOCK_MONOTONIC) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

bool g_clickInLoops = false;   // the story match waits for clicks in loops of its own

// The kit runs the frame service at every PresentFrame and every
// WaitMilliseconds, before the virtual clock moves: a shown frame moves it
// by 1000 sixtieths of a ms, which no whole-ms wait does, so the next call
// tells what the last one was. A frame lasts from one shown frame to the next.
// Beside the real time, the game thread's own processor time per frame: on
// a busy machine a frame may wait for a processor, which is not the game's
// doing (nor what a player's idle machine shows).
constexpr double kGoalMs = 16.0;

struct FrameRecord {
  double ms = 0, cpuMs = 0;
  int scene = 0, subState = 0;
};

struct FrameClock {
  std::vector<double> frames;      // ms of real time per shown frame
  double lastShownMs = -1, lastCallMs = 0;   // the monotonic clock
  double lastShownPacedMs = 0, lastCallPacedMs = 0;   // the pacing's sleeps so far
  double lastShownCpuMs = 0, lastCallCpuMs = 0;
  int64_t lastSteps = -1;
  FrameRecord longest, longestCpu;
  int overGoal = 0, overGoalCpu = 0;
  int scene = 0, subState = 0;     // at the last call
  long lateSeen = 0;               // late decodes by the last shown frame
  long lastCallFaults = 0, lastShownFaults = 0;
  double lastCallKernelMs = 0, lastShownKernelMs = 0;
  unsigned long long lastCallObjects = 0, lastShownObjects = 0;
  std::string longFrames;          // the file the frames over 16 ms of processor go to, for the verdict
  int workerWaits = 0;             // the game thread's waits on a worker, while timed
  double longestWorkerWait = 0;
  const char* longestWorkerWhat = "nothing";
  int clockJumps = 0;              // frames whose processor reading outran their waking time
} g_clock;

// A thread cannot spend more processor time than it was awake; a frame that
// reads more (by over a millisecond, the slack of the sleep's two ends) saw
// a jump of the thread's clock (a virtual machine's host counts time it
// held the processor as the thread's), not the game's work.
constexpr double kClockSlackMs = 1.0;

void OnFrameService() {
  const double now = NowMs();
  const double paced = GetHeadlessPacedMs();
  const double cpu = NowMs(CLOCK_THREAD_CPUTIME_ID);
  const long faults = ThreadPageFaults();
  const double kernelMs = ThreadKernelMs();
  const unsigned long long objects = GameThreadObjectsLoaded();
  const int64_t steps = static_cast<int64_t>(KitNowMs() * 60.0 + 0.5);
  FrameClock& c = g_clock;
  if (c.lastSteps >= 0 && steps - c.lastSteps == 1000) {   // the last call was a shown frame
    if (c.lastShownMs >= 0) {
      // Less the pacing's sleep: a frame's real time is the game's, as ever.
      const double asleep = c.lastCallPacedMs - c.lastShownPacedMs;
      const FrameRecord f{c.lastCallMs - c.lastShownMs - asleep, c.lastCallCpuMs - c.lastShownCpuMs, c.scene,
                          c.subState};
      // HZ_FRAME_LIST=ms: every frame longer than that, to stderr.
      static const double listOver = std::getenv("HZ_FRAME_LIST") ? std::atof(std::getenv("HZ_FRAME_LIST")) : -1;
      if (listOver >= 0 && f.ms > listOver)
        std::fprintf(stderr, "    frame %zu: %.1f ms, processor %.1f ms, scene %d, sub-state %d, cut-in frame %d\n",
                     c.frames.size(), f.ms, f.cpuMs, f.scene, f.subState, CutInFrame);
      // With the list, also each frame that decoded a picture it drew.
      const long late = GetLateDecodeCount();
      if (listOver >= 0 && late != c.lateSeen)
        std::fprintf(stderr, "    frame %zu: %ld picture(s) decoded in it, %.1f ms, scene %d, sub-state %d\n",
                     c.frames.size(), late - c.lateSeen, f.ms, f.scene, f.subState);
      c.lateSeen = late;
      // Every frame over the goal in the game's own processor time names
      // itself: where it was and the files its thread opened.
      std::string files;
      const int opened = KitTakeFilesOpened(files);
      double longestWait = 0;
      const char* waitedFor = "";
      const int waits = KitTakeWorkerWaits(&longestWait, &waitedFor);
      c.workerWaits += waits;
      if (waits > 0 && longestWait >= c.longestWorkerWait) {
        c.longestWorkerWait = longestWait;
        c.longestWorkerWhat = waitedFor;
      }
      static const double cpuList = std::getenv("HZ_CPU_LIST") ? std::atof(std::getenv("HZ_CPU_LIST")) : kGoalMs;
      const long frameFaults = c.lastCallFaults - c.lastShownFaults;
      const double frameKernelMs = c.lastCallKernelMs - c.lastShownKernelMs;
      const unsigned long long frameObjects = c.lastCallObjects - c.lastShownObjects;
      const bool clockJumped = f.cpuMs > f.ms + kClockSlackMs;
      if (clockJumped && f.cpuMs > kGoalMs) ++c.clockJumps;
      if (f.cpuMs > kGoalMs && !clockJumped)
        AppendLongFrame(c.longFrames, {c.lastShownMs, c.lastCallMs, f.cpuMs, opened, frameObjects, frameFaults});
      if (f.cpuMs > cpuList) {
        std::printf("    over %.0f ms of processor%s: frame %zu, %.1f ms (real %.1f ms, and %.1f ms asleep for the pacing), "
                    "scene %d, sub-state %d, cut-in "
                    "frame %d, files opened %d%s%s, shared objects loaded %llu, page faults %ld, in the kernel about "
                    "%.0f ms of it (%.0f%%); waits on a worker %d (longest %.1f ms, %s); monotonic %.4f-%.4f s\n",
                    cpuList, clockJumped ? " (more than the frame was awake: a jump of the thread's clock, not counted)" : "",
                    c.frames.size(), f.cpuMs, f.ms, asleep, f.scene, f.subState, CutInFrame, opened,
                    opened ? ": " : "", files.c_str(), frameObjects, frameFaults, frameKernelMs,
                    f.cpuMs > 0 ? 100.0 * frameKernelMs / f.cpuMs : 0.0, waits, longestWait,
                    waits ? waitedFor : "none", c.lastShownMs / 1000.0,
                    c.lastCallMs / 1000.0);
        std::fflush(stdout);
      }
      if (f.ms > c.longest.ms) c.longest = f;
      if (f.cpuMs > c.longestCpu.cpuMs && !clockJumped) c.longestCpu = f;
      if (f.ms > kGoalMs) ++c.overGoal;
      if (f.cpuMs > kGoalMs && !clockJumped) ++c.overGoalCpu;
      c.frames.push_back(f.ms);
    }
    c.lastShownMs = c.lastCallMs;
    c.lastShownPacedMs = c.lastCallPacedMs;
    c.lastShownCpuMs = c.lastCallCpuMs;
    c.lastShownFaults = c.lastCallFaults;
    c.lastShownKernelMs = c.lastCallKernelMs;
    c.lastShownObjects = c.lastCallObjects;
    if (g_clickInLoops) {
      StoryMatchWatched();
      ClickInOwnLoops();
    }
  }
  c.lastSteps = steps;
  c.lastCallMs = now;
  c.lastCallPacedMs = paced;
  c.lastCallCpuMs = cpu;
  c.lastCallFaults = faults;
  c.lastCallKernelMs = kernelMs;
  c.lastCallObjects = objects;
  c.scene = SceneId;
  c.subState = MatchSubState;
}

bool g_called = false, g_won = false;
long g_lateDecodes = 0, g_lateAtStart = 0;   // while timed
long g_heldAtStart = 0;                      // frames held back for a picture still decoding, before timing

void StartTiming() {
  g_lateAtStart = g_clock.lateSeen = GetLateDecodeCount();
  g_heldAtStart = GetHeldFrameCount();
  std::string before;
  KitTakeFilesOpened(before);   // what start-up opened is no frame's
  KitTakeWorkerWaits(nullptr);
  // Paced, the workers have what a window gives them, and the draws treat
  // them as a window's do; HZ_FRAME_PACE=0: frames back to back, every
  // draw waiting for its worker (each decode then waited out whole).
  const bool paced = !std::getenv("HZ_FRAME_PACE") || std::atoi(std::getenv("HZ_FRAME_PACE")) != 0;
  SetHeadlessFramesPaced(paced ? 1 : 0);
  SetHeadlessDrawsAsInAWindow(paced ? 1 : 0);
  SetFrameService(OnFrameService);
}

void NoteMatch() {
  const SeatInts& melds = gMeldCount.Read(MeldCountCopy::CALL_OPTIONS);
  for (int32_t m : melds)
    if (m > 0) g_called = true;
  if (MatchSubState == MATCH_WIN_RESULT) g_won = true;
}

// Steps the match until the first won hand's result is over (the next hand
// starts, or the standings), or until `steps` have run.
bool MatchToFirstWinResult(int steps) {
  for (int s = 0; s < steps; ++s) {
    RunMatchScene();
    NoteMatch();
    if (g_won && MatchSubState != MATCH_WIN_RESULT) return true;
    if (SceneId != SCENE_MATCH) return false;
  }
  return false;
}

// Steps the match until its first hand has ended and its result is over.
bool MatchToFirstHandEnd(int steps) {
  bool ended = false;
  for (int s = 0; s < steps; ++s) {
    RunMatchScene();
    NoteMatch();
    const bool result = MatchSubState == MATCH_WIN_RESULT || MatchSubState == MATCH_DRAW_RESULT;
    if (result) ended = true;
    if (ended && !result) return true;
    if (SceneId != SCENE_MATCH) return ended;
  }
  return false;
}

int RunMode(const std::string& mode) {
  if (mode == "two" || mode == "four") {
    mode == "four" ? StartFourSeatWatchMatch(11) : StartWatchMatch(11);
    CutInsEnabled = 1;
    return MatchToFirstWinResult(200000) ? 0 : 1;
  }
  if (mode == "story") return StoryToHub() ? 0 : 1;
  if (mode == "gallery" || mode == "rules") {
    const bool gallery = mode == "gallery";
    for (int visit = 0; visit < 2; ++visit) {
      if (!(gallery ? WholeGallery() : WholeRulesBook())) return 1;
      // Back at the title a while between the visits.
      MenuPageId = MENU_TITLE;
      Drive(60, 60, {{400, 300}}, RunTitleLoopFrame, false);
    }
    return 0;
  }
  if (mode == "hub") {
    if (!StoryToHub() || !HubToChapterOneMatch()) return 1;
    StartTiming();
    g_clickInLoops = true;
    const bool back = StoryMatchToHub();
    g_clickInLoops = false;
    return back ? 0 : 1;
  }
  if (mode == "chapter") {
    // The story's opening is played first without the clock: what is timed
    // is the chapter, met after the hub as a player meets it.
    if (!StoryToHub()) return 1;
    StartTiming();
    if (!HubToChapterOneMatch()) return 1;
    gMatchProgress.watchMode = MATCH_WATCH_MODE;
    g_clickInLoops = true;
    return MatchToFirstHandEnd(200000) ? 0 : 1;
  }
  return 1;
}

int RunChild(const std::string& mode, const char* folder, const char* resultFile) {
  g_clock.longFrames = std::string(resultFile) + ".long";
  SetHeadlessMode(1);
  SetGameFolder(folder);
  if (StartUpGame() != 0) return 1;
  if (mode != "chapter" && mode != "hub") StartTiming();
  const int rc = RunMode(mode);
  SetFrameService(nullptr);
  g_lateDecodes = GetLateDecodeCount() - g_lateAtStart;
  // Under the run's label, beside its long frames.
  std::printf("    the game thread's waits on a worker (a lock it held, a decode it had begun): %d, longest %.1f ms (%s; "
              "none over 16 ms: %s)\n",
              g_clock.workerWaits, g_clock.longestWorkerWait, g_clock.longestWorkerWhat,
              g_clock.longestWorkerWait <= kGoalMs ? "met" : "MISSED");
  std::printf("    frames held back (the one before left up) for a picture a worker was still decoding: %ld of %zu\n",
              GetHeldFrameCount() - g_heldAtStart, g_clock.frames.size());
  if (g_clock.clockJumps > 0)
    std::printf("    frames over 16 ms of processor by more than they were awake (a jump of the thread's clock, not "
                "counted): %d\n", g_clock.clockJumps);
  std::fflush(stdout);
  ShutDownGame();
  std::vector<double> v = g_clock.frames;
  if (v.empty()) return 1;
  std::sort(v.begin(), v.end());
  FILE* f = std::fopen(resultFile, "w");
  if (!f) return 1;
  const FrameClock& c = g_clock;
  std::fprintf(f, "%zu %.3f %.3f %d %d %d %d %d %d %d %.3f %.3f %d %d %ld\n", v.size(), c.longest.ms,
               v[v.size() / 2], c.longest.scene, c.longest.subState, g_called ? 1 : 0, g_won ? 1 : 0, rc, c.overGoal,
               c.overGoalCpu, c.longest.cpuMs, c.longestCpu.cpuMs, c.longestCpu.scene, c.longestCpu.subState,
               g_lateDecodes);
  return std::fclose(f) == 0 ? 0 : 1;
}

const char* SceneName(int scene) {
  switch (scene) {
    case SCENE_TITLE: return "title";
    case SCENE_SCRIPT: return "script";
    case SCENE_HUB: return "hub";
    case SCENE_MATCH: return "match";
    case SCENE_MOVIE: return "movie";
    default: return "other";
  }
}

// The fixed-work program beside a run: no window, its clock jumps to `jumps`.
pid_t SpawnProgram(const std::string& result, const std::string& jumps) {
  std::vector<std::string> all = {HZ_FRAME_PRESENTER, result, "nowindow", "jumps=" + jumps};
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, HZ_FRAME_PRESENTER, nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3], argv[4]);

  namespace fs = std::filesystem;
  const std::string source = argc > 1 ? argv[1] : HZ_GAME_DIR;
  if (!fs::exists(fs::path(source) / "Simg") && !fs::exists(fs::path(source) / "Simg.DXA")) {
    std::printf("no game folder with pictures at %s\n", source.c_str());
    return 1;
  }
  const std::string folder = ScratchFolder("hzbench-frame-times");
  fs::remove_all(folder);
  fs::copy(source, folder, fs::copy_options::recursive);
  fs::remove(fs::path(folder) / "harukaze");

  std::printf("longest frame, headless with drawing on, each run a fresh process (%s; load average %.2f)\n",
              source.c_str(), LoadAverage());
  const struct { const char* mode; const char* label; } runs[] = {
      {"two", "two-seat first match"}, {"four", "four-seat first match"},
      {"story", "story opening to the hub"}, {"chapter", "chapter 1 to its first hand's end"},
      {"hub", "hub after chapter 1's match"}, {"gallery", "gallery opened twice"},
      {"rules", "rules book opened twice"}};
  int failed = 0;
  const std::string result = folder + "/frame-times.txt";
  // HZ_FRAME_RUNS=gallery,rules: only those runs (two, four, story, chapter, hub, gallery, rules).
  const std::string only = std::getenv("HZ_FRAME_RUNS") ? "," + std::string(std::getenv("HZ_FRAME_RUNS")) + "," : "";
  for (const auto& r : runs) {
    if (!only.empty() && only.find("," + std::string(r.mode) + ",") == std::string::npos) continue;
    std::error_code ec;
    for (const char* f : {"save.ini", "CGFLG.txt", "SAVEDATE.txt", "config.cfg", "ADDRESS.txt"})
      fs::remove(folder + "/DAT/" + f, ec);
    const std::string longFrames = result + ".long", program = folder + "/frame-times-program.txt",
                      jumps = folder + "/frame-times-jumps.txt";
    for (const std::string& file : {result, longFrames, program, jumps}) fs::remove(file, ec);
    const pid_t fixedWork = SpawnProgram(program, jumps);
    size_t frames = 0;
    double longest = 0, median = 0;
    int scene = 0, subState = 0, called = 0, won = 0, reached = 1, over = 0, overCpu = 0;
    double itsCpu = 0, longestCpu = 0;
    int cpuScene = 0, cpuSubState = 0;
    long late = 0;
    std::printf("  %s:\n", r.label);
    std::fflush(stdout);   // the child's lines (its long frames) under it
    const bool ran = RunSelfAsChild({r.mode, folder, result});
    if (fixedWork > 0) {
      kill(fixedWork, SIGTERM);
      int status = 0;
      waitpid(fixedWork, &status, 0);
    }
    const FrameVerdict verdict = JudgeLongFrames(ReadLongFrames(longFrames), ReadClockJumps(jumps), fs::exists(jumps));
    FILE* f = ran ? std::fopen(result.c_str(), "r") : nullptr;
    if (!f || std::fscanf(f, "%zu %lf %lf %d %d %d %d %d %d %d %lf %lf %d %d %ld", &frames, &longest, &median,
                          &scene, &subState, &called, &won, &reached, &over, &overCpu, &itsCpu, &longestCpu,
                          &cpuScene, &cpuSubState, &late) != 15) {
      if (f) std::fclose(f);
      std::printf("  %-34s the run failed\n", r.label);
      ++failed;
      continue;
    }
    std::fclose(f);
    std::printf("  %-34s %5zu frames  longest %6.1f ms (processor %5.1f ms; %s, sub-state %d), median %5.2f ms, "
                "over 16 ms: %d; longest in processor time %5.1f ms (%s, sub-state %d), over 16 ms: %d (none: %s); "
                "pictures decoded in the frame that draws them: %ld",
                r.label, frames, longest, itsCpu, SceneName(scene), subState, median, over, longestCpu,
                SceneName(cpuScene), cpuSubState, overCpu, overCpu == 0 ? "met" : "MISSED", late);
    if (std::strcmp(r.mode, "two") == 0 || std::strcmp(r.mode, "four") == 0 || std::strcmp(r.mode, "chapter") == 0)
      std::printf("  calls: %s, a win: %s", called ? "yes" : "no", won ? "yes" : "no");
    std::printf("%s\n", reached == 0 ? "" : "  (the script stopped short)");
    PrintFrameVerdict(verdict, "    ");
  }
  fs::remove_all(folder);
  return failed == 0 ? 0 : 1;
}
