// Frames in a real window on a virtual display (Xvfb), beside a minimal SDL2
// program presenting 60 frames a second on the same display at the same
// time (frame_presenter): the longest frame of each, their ratio, and where
// the game's longest was. Each round runs both afresh; the load average is
// printed, as a shared machine moves both. Two runs:
//   match: the first two-seat match through its dice, its play, its first
//     win's cut-in and result;
//   story: the story from the title's "new story": its opening and movie
//     to the hub, chapter 1's script read line by line, its match line's
//     versus screen and loading, the match's start and its first hand's
//     first 120 frames. Beside the longest frame of
//     the whole run, the longest from the match line on (the versus
//     screen's first frame is the one that used to read its pictures and
//     music all at once);
//   returns: scenes met a second time, each a run of its own: the hub after
//     chapter 1's match (the match played to its end, its script on to the
//     hub; what came before unmeasured), the gallery opened twice and the
//     rules book opened twice (every page, every topic, then all again).
//
// A frame is what a player sees between two shown frames: from the end of
// one PresentFrame (its present and its wait for the 1/60 s) to the end of
// the next, less what the game spent in WaitMilliseconds between them (a
// pause the game asked for, the screen unchanged). Beside the longest, the
// processor time the game's thread spent in that frame, and the time it
// waited for a processor while it could run. Every run prints the most
// processor time the game's thread spent in one frame, and lists, as they
// come, the frames over 16 ms of it with their scene, sub-state, cut-in
// frame and the files the thread opened in them (the goal: none, at a
// moderate load). Beside it the program's most and median processor time in
// one frame, whose work is the same every frame: how far the machine itself
// stretches a thread's processor time (a virtual machine's host taking a
// processor away shows there, as the thread's own time).
//
//   bench_window_frames [rounds] [game folder] [match|story|hub|gallery|rules|returns|both|all]
//                      default 3 rounds, the build's game folder (copied; its
//                      DAT/config.cfg, if any, put back before each round), both
//                      (match and story; returns: hub, gallery and rules; all: every one)
//   HZ_FRAME_LIST=ms   also lists each game frame longer than that, to stderr, with
//                      where its time went (work, waits, present, a late wake)
//   HZ_CPU_LIST=ms     lists the frames over that much processor time (default 16)
//
// A listed frame can be checked against a recording made with `perf record
// -e cpu-clock -F 4000 -k mono`: bench/support/frame_samples.py says how much
// of its processor time the thread was seen running.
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
#include "bench/support/bench_figures.h"
#include "child_run.h"
#include "frame_verdict.h"
#include "story/script_state.h"
#include "scene_returns.h"
#include "story_drive.h"
#include "watch_match.h"
#include "xvfb.h"

extern char** environ;

namespace {

double NowMs(clockid_t clock = CLOCK_MONOTONIC) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// What the game's thread has met so far beyond its processor time: page
// faults (a page met for the first time, or given back to the host and met
// again, costs the host work that this virtual machine counts as the
// thread's own), time in the kernel and waits.
struct ThreadUse {
  long faults = 0;
  double systemMs = 0;   // processor time in the kernel (ticks, so coarse)
  long sleeps = 0;       // times the thread gave up its processor to wait
};
ThreadUse ThreadUsage() {
  rusage u{};
  if (getrusage(RUSAGE_THREAD, &u) != 0) return {};
  return {u.ru_minflt + u.ru_majflt, static_cast<double>(u.ru_stime.tv_sec) * 1000.0 + u.ru_stime.tv_usec / 1000.0,
          u.ru_nvcsw};
}

// The time the game's thread has waited for a processor while runnable, ms
// (the kernel's scheduler statistics); -1 when they cannot be read.
double RunQueueMs() {
  FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
  if (!f) return -1;
  unsigned long long running = 0, waiting = 0;
  const bool ok = std::fscanf(f, "%llu %llu", &running, &waiting) == 2;
  std::fclose(f);
  return ok ? static_cast<double>(waiting) / 1e6 : -1;
}

struct GameFrames {
  bool measuring = false;
  double lastEndMs = -1, lastEndCpuMs = 0, lastEndQueueMs = 0, waitedMs = 0, waitedCpuMs = 0;
  ThreadUse lastEndUse;
  uint64_t lastEndPresents = 0;
  std::vector<double> frames, frameCpu;
  double longest = 0, longestCpu = 0, longestQueue = 0;
  int longestSubState = 0, longestCutInFrame = 0, longestScene = 0;
  double longestResult = 0;        // in the win's result screen
  // The most processor time the game's thread spent in one frame, and where.
  double mostCpu = 0;
  int mostCpuScene = 0, mostCpuSubState = 0;
  int overGoalCpu = 0;             // frames over 16 ms of the thread's processor time
  int workerWaits = 0;             // the game thread's waits on a worker, while measuring
  long heldFrames = 0, lastHeld = 0;   // frames not shown for a picture still decoding, while measuring
  double longestWorkerWait = 0;
  const char* longestWorkerWhat = "nothing";
  // The story run: frames from its match line on (the script has stopped).
  bool story = false;
  double longestStart = 0, longestStartCpu = 0, mostStartCpu = 0;
  int longestStartScene = 0, longestStartSubState = 0;
  unsigned long long lastEndObjects = 0;
  std::string longFrames;          // the file the frames over 16 ms of processor go to, for the verdict
} g_game;

constexpr double kGoalMs = 16.0;
// HZ_CPU_LIST=ms lists frames over that much processor time rather than the
// goal's, with the frame's span on the monotonic clock: a recording made with
// `perf record -k mono` can then be cut to that one frame.
double CpuListMs() {
  static const double ms = std::getenv("HZ_CPU_LIST") ? std::atof(std::getenv("HZ_CPU_LIST")) : kGoalMs;
  return ms;
}

bool InMatchStart() { return SceneId == SCENE_MATCH || (SceneId == SCENE_SCRIPT && ScriptActive == 0); }

void NoteFrameEnd() {
  GameFrames& g = g_game;
  const double now = NowMs(), cpu = NowMs(CLOCK_THREAD_CPUTIME_ID), queue = RunQueueMs();
  const ThreadUse use = ThreadUsage();
  const unsigned long long objects = GameThreadObjectsLoaded();
  if (g.measuring && g.lastEndMs >= 0) {
    const double ms = now - g.lastEndMs - g.waitedMs, cpuMs = cpu - g.lastEndCpuMs - g.waitedCpuMs;
    g.frames.push_back(ms);
    g.frameCpu.push_back(cpuMs);
    if (ms > g.longest) {
      g.longest = ms;
      g.longestCpu = cpuMs;
      g.longestQueue = queue - g.lastEndQueueMs;
      g.longestSubState = MatchSubState;
      g.longestCutInFrame = CutInFrame;
      g.longestScene = SceneId;
    }
    if (g.story && InMatchStart() && ms > g.longestStart) {
      g.longestStart = ms;
      g.longestStartCpu = cpuMs;
      g.longestStartScene = SceneId;
      g.longestStartSubState = MatchSubState;
    }
    // On a busy machine the longest frame is the one that waited longest
    // for a processor; the game's own heaviest is the one it worked most in.
    if (g.story && InMatchStart()) g.mostStartCpu = std::max(g.mostStartCpu, cpuMs);
    if (MatchSubState == MATCH_WIN_RESULT) g.longestResult = std::max(g.longestResult, ms);
    if (cpuMs > g.mostCpu) {
      g.mostCpu = cpuMs;
      g.mostCpuScene = SceneId;
      g.mostCpuSubState = MatchSubState;
    }
    // Every frame over the goal in the game's own processor time names
    // itself: where it was and the files its thread opened.
    std::string files;
    const int opened = KitTakeFilesOpened(files);
    double longestWait = 0;
    const char* waitedFor = "";
    const int waits = KitTakeWorkerWaits(&longestWait, &waitedFor);
    g.workerWaits += waits;
    if (waits > 0 && longestWait >= g.longestWorkerWait) {
      g.longestWorkerWait = longestWait;
      g.longestWorkerWhat = waitedFor;
    }
    if (cpuMs > kGoalMs) {
      ++g.overGoalCpu;
      AppendLongFrame(g.longFrames, {g.lastEndMs, now, cpuMs, opened, objects - g.lastEndObjects,
                                     use.faults - g.lastEndUse.faults});
    }
    if (cpuMs > CpuListMs()) {
      const double kernelMs = use.systemMs - g.lastEndUse.systemMs;
      std::printf("    over %.0f ms of processor: frame %zu, %.1f ms (real %.1f ms), scene %d, sub-state %d, cut-in "
                  "frame %d, script %s, files opened %d%s%s, shared objects loaded %llu, page faults %ld, in the "
                  "kernel about %.0f ms of it (%.0f%%), waits on a worker %d (longest %.1f ms, %s); monotonic %.4f-%.4f s\n",
                  CpuListMs(), g.frames.size(), cpuMs, ms, SceneId, MatchSubState, CutInFrame,
                  ScriptActive ? "reading" : "stopped", opened, opened ? ": " : "", files.c_str(),
                  objects - g.lastEndObjects, use.faults - g.lastEndUse.faults, kernelMs,
                  cpuMs > 0 ? 100.0 * kernelMs / cpuMs : 0.0, waits, longestWait, waits ? waitedFor : "none", g.lastEndMs / 1000.0, now / 1000.0);
      std::fflush(stdout);
    }
    static const double listOver = std::getenv("HZ_FRAME_LIST") ? std::atof(std::getenv("HZ_FRAME_LIST")) : -1;
    // Where a long frame's real time went: the game's work, a wait for a
    // processor, the present (its push waits on the display server), the
    // frame's own wait ending late, and what else the thread waited on.
    if (listOver >= 0 && ms > listOver) {
      const bool shown = KitChangedPresents() != g.lastEndPresents;
      std::fprintf(stderr, "    frame %zu: %.1f ms, processor %.1f ms, waiting for one %.1f ms, in the present %.1f ms, "
                   "its wait woke %.1f ms late, waits %ld, sub-state %d, cut-in frame %d, scene %d, script %s; "
                   "monotonic %.4f-%.4f s\n", g.frames.size(), ms, cpuMs, queue - g.lastEndQueueMs,
                   shown ? KitLastPresentMs() : 0.0, KitLastFrameWakeLateMs(), use.sleeps - g.lastEndUse.sleeps,
                   MatchSubState, CutInFrame, SceneId, ScriptActive ? "reading" : "stopped", g.lastEndMs / 1000.0,
                   now / 1000.0);
    }
  }
  if (g.measuring) g.heldFrames += GetHeldFrameCount() - g.lastHeld;
  g.lastHeld = GetHeldFrameCount();
  if (!g.measuring) {
    std::string unused;
    KitTakeFilesOpened(unused);
    KitTakeWorkerWaits(nullptr);
  }
  g.lastEndMs = now;
  g.lastEndCpuMs = cpu;
  g.lastEndUse = use;
  g.lastEndObjects = objects;
  g.lastEndPresents = KitChangedPresents();
  g.lastEndQueueMs = queue;
  g.waitedMs = g.waitedCpuMs = 0;
}

}  // namespace

// The game's calls to PresentFrame and WaitMilliseconds come here (the link
// wraps them, see CMakeLists.txt).
bool g_storyMatchClicks = false;   // the hub run: the story match's own loops get their clicks

extern "C" int __real__Z12PresentFramev();
extern "C" int __wrap__Z12PresentFramev() {
  const int r = __real__Z12PresentFramev();
  NoteFrameEnd();
  if (g_storyMatchClicks) {
    StoryMatchWatched();
    ClickInOwnLoops();
  }
  return r;
}
extern "C" int __real__Z16WaitMillisecondsi(int ms);
extern "C" int __wrap__Z16WaitMillisecondsi(int ms) {
  const double start = NowMs(), startCpu = NowMs(CLOCK_THREAD_CPUTIME_ID);
  const int r = __real__Z16WaitMillisecondsi(ms);
  g_game.waitedMs += NowMs() - start;
  g_game.waitedCpuMs += NowMs(CLOCK_THREAD_CPUTIME_ID) - startCpu;
  return r;
}

// The story run clicks as a player would, with the story drive's pointer
// (story_drive's Input): a real window's kit reads the pointer from the
// display, so the link hands the game the scripted one instead once the
// drive has set one.
namespace {
HeadlessInput g_scripted{};
bool g_scriptedSet = false;
}  // namespace
extern "C" void __real__Z16HeadlessSetInputRK13HeadlessInput(const HeadlessInput& input);
extern "C" void __wrap__Z16HeadlessSetInputRK13HeadlessInput(const HeadlessInput& input) {
  g_scripted = input;
  g_scriptedSet = true;
  __real__Z16HeadlessSetInputRK13HeadlessInput(input);
}
extern "C" int __real__Z15GetMouseButtonsv();
extern "C" int __wrap__Z15GetMouseButtonsv() {
  return g_scriptedSet ? g_scripted.mouseButtons : __real__Z15GetMouseButtonsv();
}
extern "C" int __real__Z16GetMousePositionPiS_(int* x, int* y);
extern "C" int __wrap__Z16GetMousePositionPiS_(int* x, int* y) {
  if (!g_scriptedSet) return __real__Z16GetMousePositionPiS_(x, y);
  if (x) *x = g_scripted.mouseX;
  if (y) *y = g_scripted.mouseY;
  return 0;
}

namespace {

// The story from the title's "new story": its opening and movie to the
// hub, then chapter 1 from the hub's spot to its first hand's 120th frame,
// every frame measured.
bool StoryChapterOneStart() {
  g_game.story = true;
  g_game.measuring = true;
  if (!StoryToHub()) {
    std::fprintf(stderr, "story: the opening did not reach the hub (scene %d)\n", SceneId);
    return false;
  }
  if (!HubToChapterOneMatch()) {
    std::fprintf(stderr, "story: chapter 1 did not reach its match (scene %d)\n", SceneId);
    return false;
  }
  gMatchProgress.watchMode = MATCH_WATCH_MODE;   // the item screen passes by itself
  // To the first hand's 120th shown frame, or its end when it ends sooner
  // (a won hand's talk would wait for a click).
  size_t playFrom = 0;
  bool playing = false;
  for (int step = 0; step < 200000 && SceneId == SCENE_MATCH; ++step) {
    if (!playing && MatchSubState == MATCH_PLAY_TWO_SEAT) {
      playing = true;
      playFrom = g_game.frames.size();
    }
    if (playing && (MatchSubState != MATCH_PLAY_TWO_SEAT || g_game.frames.size() >= playFrom + 120)) break;
    RunMatchScene();
  }
  g_game.measuring = false;
  if (!playing) std::fprintf(stderr, "story: the match stopped at sub-state %d\n", MatchSubState);
  return playing;
}

// A scene met again: the hub after a match, the gallery or the rules book
// twice. False when the walk did not get round.
bool SceneReturn(const std::string& mode) {
  if (mode == "hub") {
    if (!StoryToHub() || !HubToChapterOneMatch()) return false;
    g_game.measuring = true;
    g_storyMatchClicks = true;
    const bool back = StoryMatchToHub();
    g_storyMatchClicks = false;
    g_game.measuring = false;
    return back;
  }
  g_game.measuring = true;
  for (int visit = 0; visit < 2; ++visit) {
    if (!(mode == "gallery" ? WholeGallery() : WholeRulesBook())) return false;
    MenuPageId = MENU_TITLE;
    Drive(60, 60, {{400, 300}}, RunTitleLoopFrame, false);
  }
  g_game.measuring = false;
  return true;
}

// The run's figures for the parent, one line; the story run adds its match
// start's, the others write naughts there.
int WriteGameResult(const char* resultFile, bool story) {
  const GameFrames& g = g_game;
  // Under the run's label, beside its long frames.
  std::printf("    the game thread's waits on a worker (a lock it held, a decode it had begun): %d, longest %.1f ms (%s; "
              "none over 16 ms: %s)\n",
              g.workerWaits, g.longestWorkerWait, g.longestWorkerWhat, g.longestWorkerWait <= kGoalMs ? "met" : "MISSED");
  std::printf("    frames held back (the one before left up) for a picture a worker was still decoding: %ld of %zu\n",
              g.heldFrames, g.frames.size());
  std::fflush(stdout);
  FILE* f = std::fopen(resultFile, "w");
  if (!f) return 1;
  std::fprintf(f, "%zu %.3f %.3f %.3f %d %d %.3f %.3f %.3f %d %.3f %.3f %d %d %.3f %.3f %d %d %d %.3f\n",
               g.frames.size(), g.longest, Median(g.frames), g.longestCpu, g.longestSubState, g.longestCutInFrame,
               g.longestResult, Percentile99(g.frames), g.longestQueue, g.longestScene, story ? g.longestStart : 0.0,
               story ? g.longestStartCpu : 0.0, story ? g.longestStartScene : 0, story ? g.longestStartSubState : 0,
               story ? g.mostStartCpu : 0.0, g.mostCpu, g.mostCpuScene, g.mostCpuSubState, g.overGoalCpu,
               Median(g.frameCpu));
  return std::fclose(f) == 0 ? 0 : 1;
}

int RunChild(const std::string& mode, const char* folder, const char* resultFile) {
  g_game.longFrames = std::string(resultFile) + ".long";
  SetHeadlessMode(0);
  SetGameFolder(folder);
  if (StartUpGame() != 0) return 1;
  if (mode == "hub" || mode == "gallery" || mode == "rules") {
    const bool reached = SceneReturn(mode);
    ShutDownGame();
    if (!reached || g_game.frames.empty()) return 1;
    return WriteGameResult(resultFile, false);
  }
  if (mode == "story") {
    const bool reached = StoryChapterOneStart();
    ShutDownGame();
    if (!reached || g_game.frames.empty()) return 1;
    return WriteGameResult(resultFile, true);
  }
  StartWatchMatch(11);
  CutInsEnabled = 1;
  g_game.measuring = true;
  bool won = false, done = false;
  for (int step = 0; step < 2000000 && !done; ++step) {
    RunMatchScene();
    if (MatchSubState == MATCH_WIN_RESULT) won = true;
    done = (won && MatchSubState != MATCH_WIN_RESULT) || SceneId != SCENE_MATCH;
  }
  g_game.measuring = false;
  ShutDownGame();
  if (!won || g_game.frames.empty()) return 1;
  return WriteGameResult(resultFile, false);
}

pid_t SpawnPresenter(const std::string& result, const std::string& jumps) {
  std::vector<std::string> all = {HZ_FRAME_PRESENTER, result, "jumps=" + jumps};
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, HZ_FRAME_PRESENTER, nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

struct Round {
  size_t gameFrames = 0, programFrames = 0;
  double game = 0, gameMedian = 0, gameCpu = 0, result = 0, game99 = 0, gameQueue = 0;
  double program = 0, programMedian = 0, program99 = 0;
  int subState = 0, cutInFrame = 0, scene = 0;
  double start = 0, startCpu = 0, startMostCpu = 0;   // the story run's match start
  int startScene = 0, startSubState = 0;
  double mostCpu = 0;                 // the most processor time in one frame of the run
  int mostCpuScene = 0, mostCpuSubState = 0, overGoalCpu = 0;
  double medianCpu = 0;
  // The program's processor time per frame: the same work every frame.
  double programMostCpu = 0, programMedianCpu = 0;
  long programOverGoalCpu = 0;
  FrameVerdict verdict;               // the long frames beside the program's clock jumps
};

bool RunRound(const std::string& mode, const std::string& folder, Round& r) {
  namespace fs = std::filesystem;
  const std::string gameResult = folder + "/window-frames-game.txt", programResult = folder + "/window-frames-program.txt";
  const std::string longFrames = gameResult + ".long", jumps = folder + "/window-frames-jumps.txt";
  std::error_code ec;
  for (const std::string& file : {gameResult, programResult, longFrames, jumps}) fs::remove(file, ec);
  const pid_t presenter = SpawnPresenter(programResult, jumps);
  if (presenter < 0) return false;
  // Its window up and presenting before the game starts.
  timespec settle{1, 0};
  nanosleep(&settle, nullptr);
  std::fflush(stdout);   // the child's lines (its long frames) come after the parent's
  const bool gameRan = RunSelfAsChild({mode, folder, gameResult});
  kill(presenter, SIGTERM);
  int status = 0;
  waitpid(presenter, &status, 0);
  FILE* g = gameRan ? std::fopen(gameResult.c_str(), "r") : nullptr;
  FILE* p = std::fopen(programResult.c_str(), "r");
  const bool ok = g && p &&
                  std::fscanf(g, "%zu %lf %lf %lf %d %d %lf %lf %lf %d %lf %lf %d %d %lf %lf %d %d %d %lf", &r.gameFrames,
                              &r.game, &r.gameMedian, &r.gameCpu, &r.subState, &r.cutInFrame, &r.result, &r.game99,
                              &r.gameQueue, &r.scene, &r.start, &r.startCpu, &r.startScene, &r.startSubState,
                              &r.startMostCpu, &r.mostCpu, &r.mostCpuScene, &r.mostCpuSubState, &r.overGoalCpu,
                              &r.medianCpu) == 20 &&
                  std::fscanf(p, "%zu %lf %lf %lf %*s %*s %*s %*s %*s %lf %lf %ld", &r.programFrames, &r.program,
                              &r.programMedian, &r.program99, &r.programMostCpu, &r.programMedianCpu,
                              &r.programOverGoalCpu) == 7;
  if (g) std::fclose(g);
  if (p) std::fclose(p);
  r.verdict = JudgeLongFrames(ReadLongFrames(longFrames), ReadClockJumps(jumps), fs::exists(jumps));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3], argv[4]);

  namespace fs = std::filesystem;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string source = argc > 2 ? argv[2] : HZ_GAME_DIR;
  const std::string which = argc > 3 ? argv[3] : "both";
  std::vector<std::string> modes;
  if (which == "match" || which == "both" || which == "all") modes.push_back("match");
  if (which == "story" || which == "both" || which == "all") modes.push_back("story");
  for (const char* m : {"hub", "gallery", "rules"})
    if (which == "returns" || which == "all" || which == m) modes.push_back(m);
  if (modes.empty()) {
    std::fprintf(stderr, "bench_window_frames [rounds] [game folder] [match|story|hub|gallery|rules|returns|both|all]\n");
    return 2;
  }
  std::string folder, display;
  const pid_t xvfb = PrepareWindowRun(source, "hzbench-window-frames", folder, display);
  if (xvfb < 0) return 1;
  int failed = 0;
  for (const std::string& mode : modes) {
    const bool story = mode == "story";
    const char* what = story ? "the story to chapter 1's match (its opening and movie, the hub, chapter 1's script, "
                               "its versus screen, the match's start, 120 frames of its first hand)"
                       : mode == "hub"     ? "the hub after chapter 1's match (the match to its end, its script on)"
                       : mode == "gallery" ? "the gallery opened twice"
                       : mode == "rules"   ? "the rules book opened twice"
                                           : "first two-seat match to its first win's result";
    std::printf("%s in a real window (Xvfb %s) beside a minimal SDL2 program presenting 60 frames a second\n", what,
                display.c_str());
    std::vector<double> ratios, starts, startCpus, startMostCpus;
    for (int i = 0; i < rounds; ++i) {
      std::error_code ec;
      for (const char* f : {"save.ini", "CGFLG.txt", "SAVEDATE.txt", "config.cfg", "ADDRESS.txt"})
        fs::remove(folder + "/DAT/" + f, ec);
      // The game folder's own settings (a music mode, say) hold in every round.
      if (fs::exists(source + "/DAT/config.cfg"))
        fs::copy_file(source + "/DAT/config.cfg", folder + "/DAT/config.cfg", ec);
      const double load = LoadAverage();
      Round r;
      if (!RunRound(mode, folder, r)) {
        std::printf("  round %d: a run failed\n", i + 1);
        ++failed;
        continue;
      }
      const double ratio = r.game / r.program;
      ratios.push_back(ratio);
      std::printf("  round %d (load average %.2f)\n    game:    %5zu frames, longest %6.1f ms (processor %.1f ms, "
                  "waiting for one %.1f ms; scene %d, sub-state %d, cut-in frame %d), 99th percentile %5.1f ms, "
                  "median %4.1f ms",
                  i + 1, load, r.gameFrames, r.game, r.gameCpu, r.gameQueue, r.scene, r.subState, r.cutInFrame,
                  r.game99, r.gameMedian);
      if (story) {
        starts.push_back(r.start);
        startCpus.push_back(r.startCpu);
        startMostCpus.push_back(r.startMostCpu);
        std::printf("; longest from the match line on %.1f ms (processor %.1f ms; scene %d, sub-state %d), most "
                    "processor time in one of its frames %.1f ms\n",
                    r.start, r.startCpu, r.startScene, r.startSubState, r.startMostCpu);
      } else if (mode == "match") {
        std::printf("; longest in the win's result %.1f ms\n", r.result);
      } else {
        std::printf("\n");
      }
      std::printf("    game's most processor time in one frame %.1f ms (scene %d, sub-state %d), median %.2f ms; frames "
                  "over 16 ms of processor: %d (none: %s)\n",
                  r.mostCpu, r.mostCpuScene, r.mostCpuSubState, r.medianCpu, r.overGoalCpu,
                  r.overGoalCpu == 0 ? "met" : "MISSED");
      PrintFrameVerdict(r.verdict, "    ");
      // The program does the same in every frame: a frame of it far over
      // its median is time this machine took from the thread, not work.
      std::printf("    program's most processor time in one frame %.1f ms, median %.2f ms (the same work every "
                  "frame); frames over 16 ms of processor: %ld\n",
                  r.programMostCpu, r.programMedianCpu, r.programOverGoalCpu);
      std::printf("    program: %5zu frames, longest %6.1f ms, 99th percentile %5.1f ms, median %4.1f ms\n"
                  "    longest game / program %.2f (within 1.2: %s); 99th percentiles %.2f\n",
                  r.programFrames, r.program, r.program99, r.programMedian, ratio, ratio <= 1.2 ? "met" : "MISSED",
                  r.game99 / r.program99);
    }
    if (!ratios.empty())
      std::printf("  median of the rounds' ratios: %.2f (within 1.2: %s)\n", Median(ratios),
                  Median(ratios) <= 1.2 ? "met" : "MISSED");
    if (!starts.empty())
      std::printf("  match start: median of the rounds' longest %.1f ms, processor %.1f ms; of the most processor "
                  "time in one frame %.1f ms\n",
                  Median(starts), Median(startCpus), Median(startMostCpus));
  }
  StopXvfb(xvfb);
  fs::remove_all(folder);
  return failed == 0 ? 0 : 1;
}
