// Peak memory of the game in each mode, headless, each mode in a fresh
// process driven by scripted input, beside a process that only starts the
// headless kit. The peak is the process's own high-water mark (VmHWM); the
// kit's share of it (pictures, sounds, text, movies) is the largest seen
// during the run. Run twice: on the stand-in asset set and on the
// full-length set (asset_gen --full-length: three-minute music, detailed
// backgrounds), generated into a scratch folder. Then both matches again
// in a real window on a virtual display (its own Xvfb), beside a minimal
// SDL2 program presenting 60 frames a second in the same window, opened the
// same way (SDL's framebuffer, no renderer), with
// the game's waits (WaitMilliseconds) cut short; then the story, the
// rules book and the gallery there at the game's own pace, the mouse
// moved and clicked through the X server as a player's is, each with the
// highest resident memory seen in each scene it went through. Beside each
// peak stand the largest proportional (PSS) and private figures seen: what
// the process alone costs, the shared libraries' pages split between their
// users.
//
//   bench_memory [game folder] [--quick]   default: the build's game folder
//   --quick: the stand-in set headless only (title, two-seat match, the
//            story, rules book), no full-length set, no real window
// HZ_MEMORY_TIMELINE=1 has each run print its resident memory and the kit's
// share at every change of scene and every 600 frames to stderr.
//
// Modes, each played whole: the title; a two-seat and a four-seat watch-mode
// match to their final standings; the story from the title by clicks
// through its opening and movie to the hub, then chapter 1's spot, its
// script, its match to the end and its script on to the hub again; the
// rules book through every topic of every menu; the gallery with every
// picture unlocked, each slot of every page opened through its variants.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "frame/gallery.h"
#include "frame/scene_entries.h"
#include "frame/movie_scene.h"
#include "frame/startup.h"
#include "frame/title_menus.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "rules/random_wall.h"
#include "story/cg_table.h"
#include "story/hub_state.h"
#include "story/rules_book_viewer.h"
#include "story/script_state.h"
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include "bench_figures.h"
#include "child_run.h"
#include "scene_returns.h"
#include "story_drive.h"
#include "watch_match.h"
#include "x_pointer.h"
#include "xvfb.h"

extern char** environ;

// The game's waits, in the real-window runs: cut to a pump of the window's
// events (the link wraps the call, see CMakeLists.txt).
bool g_shortWaits = false;
extern "C" int __real__Z16WaitMillisecondsi(int ms);
extern "C" int __wrap__Z16WaitMillisecondsi(int ms) { return __real__Z16WaitMillisecondsi(g_shortWaits ? 0 : ms); }

namespace {

KitMemoryUse g_kitPeak{};
unsigned g_scenesSeen = 0;   // bit per SceneId the run reached
long g_sceneResidentKb[32] = {};   // the highest resident memory seen in each scene
long g_movieFrames = 0;            // frames shown while the movie scene ran
MemoryShare g_share;               // the largest proportional and private figures seen
bool g_clickInOwnLoops = false;    // the story match's own loops get their clicks

// Every presented frame and wait, inside the game's own loops too.
void FrameService() {
  if (g_clickInOwnLoops) StoryMatchWatched();
  static long calls = 0;
  if (SceneId == SCENE_MOVIE) {
    ++g_movieFrames;
    // The movie is watched, not clicked away.
    Input(400, 300, false);
  } else if (g_clickInOwnLoops) {
    ClickInOwnLoops();
  }
  static int lastScene = -1;
  if (++calls % 10 == 0 && SceneId >= 0 && SceneId < 32)
    g_sceneResidentKb[SceneId] = std::max(g_sceneResidentKb[SceneId], ResidentKb());
  if (calls % 60 == 0) KeepLarger(g_share, ProcessMemoryShare());
  if (std::getenv("HZ_MEMORY_TIMELINE") && (SceneId != lastScene || calls % 600 == 0)) {
    KitMemoryUse now{};
    GetKitMemoryUse(&now);
    std::fprintf(stderr, "call %ld scene %d rss %.1f pictures %.1f text %.1f sounds %.1f movies %.1f\n", calls,
                 SceneId, ResidentKb() / 1024.0, now.pictures / 1048576.0, now.text / 1048576.0,
                 now.sounds / 1048576.0, now.movies / 1048576.0);
  }
  lastScene = SceneId;
}

void NoteKitMemory() {
  KitMemoryUse now{};
  GetKitMemoryUse(&now);
  g_kitPeak.pictures = std::max(g_kitPeak.pictures, now.pictures);
  g_kitPeak.sounds = std::max(g_kitPeak.sounds, now.sounds);
  g_kitPeak.text = std::max(g_kitPeak.text, now.text);
  g_kitPeak.movies = std::max(g_kitPeak.movies, now.movies);
}

// Every frame of a run: the scenes it reached, and the kit's memory now and then.
void Tick() {
  static long frames = 0;
  if (SceneId >= 0 && SceneId < 32) g_scenesSeen |= 1u << SceneId;
  if (++frames % 30 == 0) NoteKitMemory();
}

// The match played to its final standings, which are then shown a while.
bool MatchToStandings() {
  for (int step = 0; step < 2000000; ++step) {
    RunMatchScene();
    Tick();
    if (SceneId != SCENE_MATCH) return false;
    if (MatchSubState != MATCH_FINAL_STANDINGS) continue;
    for (int shown = 0; shown < 120 && SceneId == SCENE_MATCH && MatchSubState == MATCH_FINAL_STANDINGS; ++shown) {
      RunMatchScene();
      Tick();
    }
    return true;
  }
  return false;
}

int RunMode(const std::string& mode) {
  gAfterDriveFrame = [](int) { Tick(); };
  gSceneReturnTick = Tick;
  if (mode == "kit") return 0;
  if (mode == "title") {
    std::vector<Point> hover;
    for (int y = 270; y <= 570; y += 50) hover.push_back({650, y});
    Drive(600, 40, hover, RunTitleLoopFrame, false);   // looked at, not clicked
    return 0;
  }
  if (mode == "two" || mode == "four") {
    mode == "four" ? StartFourSeatWatchMatch(7) : StartWatchMatch(7);
    return MatchToStandings() ? 0 : 1;
  }
  if (mode == "story") {
    if (!StoryToHub() || !HubToChapterOneMatch()) return 1;
    g_scenesSeen |= 1u << SCENE_MATCH;
    // The match to its end (its talks clicked away, a lost one played again
    // from its dialog), then its script clicked through to the hub. The
    // clicks come with every shown frame, as the match waits in loops of
    // its own.
    g_clickInOwnLoops = true;
    for (int f = 0; f < 4000000 && SceneId != SCENE_HUB && SceneId != SCENE_TITLE; ++f) {
      StoryMatchWatched();
      if (!StoryStep()) break;
      Tick();
    }
    g_clickInOwnLoops = false;
    if (SceneId != SCENE_HUB) return 1;
    Drive(300, 300, {{400, 300}}, StoryStep, false);
    return SceneId == SCENE_HUB ? 0 : 1;
  }
  if (mode == "rules") return WholeRulesBook() ? 0 : 1;
  if (mode == "gallery") return WholeGallery() ? 0 : 1;
  return 1;
}

int RunChild(std::string mode, const char* folder, const char* resultFile) {
  const bool window = mode.rfind("window-", 0) == 0;
  if (window) mode = mode.substr(7);
  // The matches watched in a window wait less; what the player walks
  // through goes at the game's own pace.
  g_shortWaits = window && (mode == "two" || mode == "four");
  SetHeadlessMode(window ? 0 : 1);
  SetGameFolder(folder);
  if (mode == "kit") {
    if (InitializeKit() != 0) return 1;
  } else {
    if (StartUpGame() != 0) return 1;
  }
  // The same deals and choices on every run (the game seeds from the clock).
  SeedGameRandom(7);
  SeedKitRandom(7);
  if (window && mode != "two" && mode != "four") {
    if (!OpenXPointer()) return 1;
    gWindowPointer = SetXPointer;
  }
  SetFrameService(FrameService);
  const int rc = RunMode(mode);
  SetFrameService(nullptr);
  if (gWindowPointer) CloseXPointer();
  gWindowPointer = nullptr;
  NoteKitMemory();
  // The kernel brings its high-water mark up to date lazily; the highest
  // resident memory sampled on the way can stand above it.
  long peak = PeakResidentKb();
  for (long kb : g_sceneResidentKb) peak = std::max(peak, kb);
  KeepLarger(g_share, ProcessMemoryShare());
  if (mode == "kit") ShutdownKit();
  else ShutDownGame();
  FILE* f = std::fopen(resultFile, "w");
  if (!f) return 1;
  std::fprintf(f, "%ld %zu %zu %zu %zu %d %u %ld %ld %ld\n", peak, g_kitPeak.pictures, g_kitPeak.sounds,
               g_kitPeak.text, g_kitPeak.movies, rc, g_scenesSeen, g_movieFrames, g_share.pssKb, g_share.privateKb);
  for (long kb : g_sceneResidentKb) std::fprintf(f, "%ld ", kb);
  return std::fclose(f) == 0 ? 0 : 1;
}

struct Result {
  long peakKb = 0;
  size_t pictures = 0, sounds = 0, text = 0, movies = 0;
  int reached = 0;   // 0: the script got where it meant to
  unsigned scenes = 0;
  long movieFrames = 0;
  long sceneKb[32] = {};
  MemoryShare share;
};

bool Measure(const char* mode, const std::string& folder, Result& out) {
  namespace fs = std::filesystem;
  const std::string result = folder + "/memory-bench.txt";
  std::error_code ec;
  for (const char* f : {"save.ini", "CGFLG.txt", "SAVEDATE.txt", "config.cfg", "ADDRESS.txt"})
    fs::remove(folder + "/DAT/" + f, ec);
  fs::remove(result, ec);
  if (!RunSelfAsChild({mode, folder, result})) return false;
  FILE* f = std::fopen(result.c_str(), "r");
  if (!f) return false;
  bool ok = std::fscanf(f, "%ld %zu %zu %zu %zu %d %u %ld %ld %ld", &out.peakKb, &out.pictures, &out.sounds,
                        &out.text, &out.movies, &out.reached, &out.scenes, &out.movieFrames, &out.share.pssKb,
                        &out.share.privateKb) == 10;
  for (long& kb : out.sceneKb) ok = ok && std::fscanf(f, "%ld", &kb) == 1;
  std::fclose(f);
  return ok;
}

double Mb(double bytes) { return bytes / 1048576.0; }

// Every mode's peak, headless and in a real window, on a loaded machine too.
constexpr double kGoalMb = 95.0;

// "PSS x MB, private y MB": what the process alone costs, beside its peak.
std::string ShareText(const MemoryShare& m) {
  char text[96];
  std::snprintf(text, sizeof text, "(PSS %6.1f MB, private %6.1f MB)", m.pssKb / 1024.0, m.privateKb / 1024.0);
  return text;
}

struct ModeName { const char* mode; const char* label; };

// The scenes a run went through, each with the highest resident memory
// seen while it ran.
void PrintSceneFigures(const Result& r) {
  const struct { int id; const char* name; } scenes[] = {
      {SCENE_TITLE, "title"}, {SCENE_SCRIPT, "script"}, {SCENE_MOVIE, "movie"}, {SCENE_HUB, "hub"},
      {SCENE_MATCH, "match"}};
  std::printf("             highest resident memory by scene:");
  for (const auto& sc : scenes)
    if (r.sceneKb[sc.id] > 0) std::printf(" %s %.1f MB", sc.name, r.sceneKb[sc.id] / 1024.0);
  std::printf("\n");
}

int MeasureSet(const char* name, const std::string& folder, const std::vector<ModeName>& modes) {
  std::printf("%s (%s)\n", name, folder.c_str());
  Result kit;
  if (!Measure("kit", folder, kit)) {
    std::printf("  the kit-only process failed\n");
    return 1;
  }
  std::printf("  %-9s peak %7.1f MB %s\n", "kit only", kit.peakKb / 1024.0, ShareText(kit.share).c_str());
  int failed = 0;
  for (const auto& m : modes) {
    Result r;
    if (!Measure(m.mode, folder, r)) {
      std::printf("  %-9s the run failed\n", m.label);
      ++failed;
      continue;
    }
    const double mb = r.peakKb / 1024.0;
    std::printf("  %-10s peak %7.1f MB %s  x%.2f the kit  (at most 95 MB: %s)  kit holds at most: pictures %.1f, "
                "sounds %.1f, text %.1f, movies %.1f MB%s\n",
                m.label, mb, ShareText(r.share).c_str(), static_cast<double>(r.peakKb) / kit.peakKb,
                mb <= kGoalMb ? "met" : "MISSED",
                Mb(r.pictures), Mb(r.sounds), Mb(r.text), Mb(r.movies),
                r.reached == 0 ? "" : "  (the script stopped short)");
    if (r.reached != 0) ++failed;
    if (std::strcmp(m.mode, "story") == 0)
      std::printf("             the story reached:%s%s%s%s\n", r.scenes & (1u << SCENE_SCRIPT) ? " script" : "",
                  r.scenes & (1u << SCENE_MOVIE) ? " movie" : "", r.scenes & (1u << SCENE_HUB) ? " hub" : "",
                  r.scenes & (1u << SCENE_MATCH) ? " match" : "");
  }
  return failed;
}

// The minimal program's peak: its window up and presenting three seconds'
// worth of frames, however long a busy machine takes over them.
long MinimalWindowPeakKb(const std::string& folder, MemoryShare& share) {
  std::string result = folder + "/memory-presenter.txt";
  std::error_code ec;
  std::filesystem::remove(result, ec);
  std::string program = HZ_FRAME_PRESENTER, count = "frames=180";
  char* argv[] = {program.data(), result.data(), count.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  waitpid(pid, nullptr, 0);
  FILE* f = std::fopen(result.c_str(), "r");
  if (!f) return -1;
  size_t frames = 0;
  double longest = 0, median = 0, p99 = 0;
  long peakKb = -1;
  double presentMedian = 0, presentP99 = 0;
  if (std::fscanf(f, "%zu %lf %lf %lf %ld %lf %lf %ld %ld", &frames, &longest, &median, &p99, &peakKb,
                  &presentMedian, &presentP99, &share.pssKb, &share.privateKb) != 9)
    peakKb = -1;
  std::fclose(f);
  return peakKb;
}

int MeasureWindow(const std::string& folder) {
  std::string display;
  const pid_t xvfb = StartXvfb(display);
  if (xvfb < 0) {
    std::printf("real window: no Xvfb, no figures\n");
    return 1;
  }
  setenv("DISPLAY", display.c_str(), 1);
  std::printf("real window (Xvfb %s), stand-in asset set\n", display.c_str());
  int failed = 0;
  MemoryShare minimalShare;
  const long minimal = MinimalWindowPeakKb(folder, minimalShare);
  if (minimal <= 0) {
    std::printf("  the minimal window failed\n");
    ++failed;
  } else {
    std::printf("  %-14s peak %7.1f MB %s\n", "minimal window", minimal / 1024.0, ShareText(minimalShare).c_str());
  }
  const struct { const char* mode; const char* label; } modes[] = {
      {"window-two", "two-seat"}, {"window-four", "four-seat"}, {"window-story", "story"},
      {"window-rules", "rules book"}, {"window-gallery", "gallery"}};
  for (const auto& m : modes) {
    if (std::strcmp(m.mode, "window-story") == 0)
      std::printf("  at the game's own pace, the mouse through the X server:\n");
    Result r;
    if (!Measure(m.mode, folder, r)) {
      std::printf("  %-14s the run failed\n", m.label);
      ++failed;
      continue;
    }
    const bool shortWaits = std::strcmp(m.mode, "window-two") == 0 || std::strcmp(m.mode, "window-four") == 0;
    const double mb = r.peakKb / 1024.0;
    std::printf("  %-14s peak %7.1f MB %s  x%.2f the minimal window, %+.1f MB beside it  (at most 95 MB: %s)  "
                "kit holds at most: pictures %.1f, sounds %.1f, text %.1f, movies %.1f MB%s%s\n",
                m.label, mb, ShareText(r.share).c_str(), minimal > 0 ? static_cast<double>(r.peakKb) / minimal : 0.0,
                (r.peakKb - minimal) / 1024.0, mb <= kGoalMb ? "met" : "MISSED", Mb(r.pictures), Mb(r.sounds),
                Mb(r.text), Mb(r.movies), shortWaits ? "  (waits cut short)" : "",
                r.reached == 0 ? "" : "  (the script stopped short)");
    if (r.reached != 0) ++failed;
    if (std::strcmp(m.mode, "window-story") == 0)
      std::printf("             the story reached:%s%s (%ld frames and waits)%s%s\n",
                  r.scenes & (1u << SCENE_SCRIPT) ? " script" : "", r.scenes & (1u << SCENE_MOVIE) ? " movie" : "",
                  r.movieFrames, r.scenes & (1u << SCENE_HUB) ? " hub" : "",
                  r.scenes & (1u << SCENE_MATCH) ? " match, back at the hub" : "");
    if (!shortWaits) PrintSceneFigures(r);
  }
  StopXvfb(xvfb);
  unsetenv("DISPLAY");
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--child") == 0) return RunChild(argv[2], argv[3], argv[4]);

  namespace fs = std::filesystem;
  bool quick = false;
  std::string source = HZ_GAME_DIR;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    else source = argv[i];
  }
  if (!fs::exists(fs::path(source) / "Simg") && !fs::exists(fs::path(source) / "Simg.DXA")) {
    std::printf("no game folder with pictures at %s\n", source.c_str());
    return 1;
  }
  const std::string standIn = ScratchFolder("hzbench-memory");
  const std::string fullLength = ScratchFolder("hzbench-memory-full");
  for (const std::string& d : {standIn, fullLength}) {
    fs::remove_all(d);
    if (quick && d == fullLength) continue;
    fs::copy(source, d, fs::copy_options::recursive);
    fs::remove(fs::path(d) / "harukaze");
  }
  const std::vector<ModeName> every = {{"title", "title"}, {"two", "two-seat"},     {"four", "four-seat"},
                                       {"story", "story"}, {"rules", "rules book"}, {"gallery", "gallery"}};
  if (quick) {
    const int failed = MeasureSet("stand-in asset set, quick", standIn,
                                  {{"title", "title"}, {"two", "two-seat"}, {"story", "story"}, {"rules", "rules book"}});
    fs::remove_all(standIn);
    return failed == 0 ? 0 : 1;
  }
  int failed = MeasureSet("stand-in asset set", standIn, every);

  const std::string gen = std::string(HZ_ASSET_GEN) + " --data " + HZ_DATA_DIR + " --out " + fullLength +
                          " --full-length > /dev/null";
  if (std::system(gen.c_str()) != 0) {
    std::printf("the full-length asset set could not be generated\n");
    ++failed;
  } else {
    failed += MeasureSet("full-length asset set", fullLength, every);
  }
  failed += MeasureWindow(standIn);
  fs::remove_all(standIn);
  fs::remove_all(fullLength);
  return failed == 0 ? 0 : 1;
}
