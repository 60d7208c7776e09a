// Peak memory of the game in each mode, headless, each mode in a fresh
// process driven by scripted input, beside a process that only starts the
// headless kit. The peak is the process's own high-water mark (VmHWM); the
// kit's share of it (pictures, sounds, text, movies) is the largest seen
// during the run. Run twice: on the stand-in asset set and on the
// full-length set (asset_gen --full-length: three-minute music, detailed
// backgrounds), generated into a scratch folder.
//
//   bench_memory [game folder]   default: the build's game folder
//
// Modes: the title; a two-seat and a four-seat watch-mode match to their
// first hand and through ten discards; the story from the title by clicks
// through its opening and movie to the hub, then chapter 1's spot, its script
// and its match through ten discards; the rules book; the gallery with every
// picture unlocked, opened one after another.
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
#include "story/cg_table.h"
#include "story/hub_state.h"
#include "story/rules_book_viewer.h"
#include "story/script_state.h"
#include "child_run.h"
#include "watch_match.h"

namespace {

long PeakResidentKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
  std::fclose(f);
  return kb;
}

KitMemoryUse g_kitPeak{};
unsigned g_scenesSeen = 0;   // bit per SceneId the run reached

void NoteKitMemory() {
  KitMemoryUse now{};
  GetKitMemoryUse(&now);
  g_kitPeak.pictures = std::max(g_kitPeak.pictures, now.pictures);
  g_kitPeak.sounds = std::max(g_kitPeak.sounds, now.sounds);
  g_kitPeak.text = std::max(g_kitPeak.text, now.text);
  g_kitPeak.movies = std::max(g_kitPeak.movies, now.movies);
}

// The player's mouse for the next frames.
void Input(int x, int y, bool press) {
  HeadlessInput in{};
  in.mouseX = x;
  in.mouseY = y;
  in.mouseButtons = press ? MOUSE_LEFT : 0;
  HeadlessSetInput(in);
}

struct Point { int x, y; };

// Runs `frame` up to `frames` times; every `every` frames the player moves
// to the next point of `points` (cycling) and, with `click`, clicks there.
// Stops when `frame` says its loop is over.
void Drive(int frames, int every, const std::vector<Point>& points, const std::function<bool()>& frame,
           bool click = true) {
  for (int f = 0; f < frames; ++f) {
    const Point& p = points[static_cast<size_t>(f / every) % points.size()];
    // Pressed for three frames and let go before the pointer moves on.
    const int phase = f % every;
    Input(p.x, p.y, click && phase >= every - 6 && phase < every - 3);
    if (!frame()) return;
    if (SceneId >= 0 && SceneId < 32) g_scenesSeen |= 1u << SceneId;
    if (f % 30 == 0) NoteKitMemory();
  }
}

// One step of whatever scene the story has reached; the hub is set up on
// the way in, as its own loop does.
bool StoryStep() {
  static int lastScene = 0;
  const bool entered = SceneId != lastScene;
  lastScene = SceneId;
  switch (SceneId) {
    case SCENE_TITLE: return RunTitleLoopFrame() || SceneId != SCENE_QUIT;
    case SCENE_SCRIPT: RunScriptSceneFrame(); return true;
    case SCENE_HUB:
      if (entered) BeginAdventureHub();
      AdventureHubFrame();
      return true;
    case SCENE_MATCH: RunMatchScene(); return true;
    case SCENE_MOVIE: RunMovieScene(); return true;   // plays to its end on the virtual clock
    default: return false;   // a scene this run does not drive
  }
}

bool MatchToTenDiscards(bool fourSeats) {
  const DiscardCountCopy copy = fourSeats ? DiscardCountCopy::FOUR_SEAT_TABLE : DiscardCountCopy::TWO_SEAT_TABLE;
  for (int step = 0; step < 100000; ++step) {
    RunMatchScene();
    if (step % 30 == 0) NoteKitMemory();
    if (gDiscardCount.Read(copy) >= 10) return true;
  }
  return false;
}

int RunMode(const std::string& mode) {
  if (mode == "kit") return 0;
  if (mode == "title") {
    std::vector<Point> hover;
    for (int y = 270; y <= 570; y += 50) hover.push_back({650, y});
    Drive(600, 40, hover, RunTitleLoopFrame, false);   // looked at, not clicked
    return 0;
  }
  if (mode == "two" || mode == "four") {
    mode == "four" ? StartFourSeatWatchMatch(7) : StartWatchMatch(7);
    return MatchToTenDiscards(mode == "four") ? 0 : 1;
  }
  if (mode == "story") {
    // From the title: "new story", then the plain story mode (the title
    // takes a click from the second of a run).
    Drive(160, 40, {{650, 270}, {650, 270}, {400, 180}, {400, 180}}, RunTitleLoopFrame);
    if (SceneId != SCENE_SCRIPT) return 1;
    // The opening clicked through (and its movie) to the hub.
    Drive(20000, 12, {{400, 300}}, [] { return StoryStep() && SceneId != SCENE_HUB; });
    if (SceneId != SCENE_HUB) return 1;
    Drive(300, 300, {{400, 300}}, StoryStep, false);
    // Chapter 1's spot on the map, its script clicked through to the match.
    Drive(2000, 20, {{365, 85}}, [] { return StoryStep() && SceneId == SCENE_HUB; });
    Drive(20000, 12, {{400, 300}}, [] { return StoryStep() && SceneId != SCENE_MATCH; });
    if (SceneId != SCENE_MATCH) return 1;
    gMatchProgress.watchMode = MATCH_WATCH_MODE;
    g_scenesSeen |= 1u << SCENE_MATCH;
    return MatchToTenDiscards(false) ? 0 : 1;
  }
  if (mode == "rules") {
    StartRulesBookViewer();
    std::vector<Point> clicks;
    for (int y = 130; y <= 530; y += 80)
      for (int x = 200; x <= 600; x += 200) clicks.push_back({x, y});
    clicks.push_back({400, 300});
    Drive(6000, 10, clicks, [] {
      if (!RunRulesBookViewerFrame()) StartRulesBookViewer();
      return true;
    });
    return 0;
  }
  if (mode == "gallery") {
    for (CgRecord& r : CgTable)
      if (r.page != 0) r.seen = 1;
    MenuPageId = MENU_GALLERY;
    BeginGallery();
    // Each slot opened and stepped through its variants, then the next page.
    std::vector<Point> clicks;
    const Point slots[5] = {{530, 210}, {700, 210}, {530, 340}, {700, 340}, {530, 470}};
    for (const Point& s : slots) {
      clicks.push_back(s);
      for (int k = 0; k < 4; ++k) clicks.push_back({730, 580});
    }
    clicks.push_back({725, 25});
    Drive(14 * static_cast<int>(clicks.size()) * 10, 10, clicks, [] {
      if (!GalleryFrame()) BeginGallery();
      return true;
    });
    return 0;
  }
  return 1;
}

int RunChild(const std::string& mode, const char* folder, const char* resultFile) {
  SetHeadlessMode(1);
  SetGameFolder(folder);
  if (mode == "kit") {
    if (InitializeKit() != 0) return 1;
  } else {
    if (StartUpGame() != 0) return 1;
  }
  const int rc = RunMode(mode);
  NoteKitMemory();
  const long peak = PeakResidentKb();
  if (mode == "kit") ShutdownKit();
  else ShutDownGame();
  FILE* f = std::fopen(resultFile, "w");
  if (!f) return 1;
  std::fprintf(f, "%ld %zu %zu %zu %zu %d %u\n", peak, g_kitPeak.pictures, g_kitPeak.sounds, g_kitPeak.text,
               g_kitPeak.movies, rc, g_scenesSeen);
  return std::fclose(f) == 0 ? 0 : 1;
}

struct Result {
  long peakKb = 0;
  size_t pictures = 0, sounds = 0, text = 0, movies = 0;
  int reached = 0;   // 0: the script got where it meant to
  unsigned scenes = 0;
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
  const bool ok = std::fscanf(f, "%ld %zu %zu %zu %zu %d %u", &out.peakKb, &out.pictures, &out.sounds, &out.text,
                              &out.movies, &out.reached, &out.scenes) == 7;
  std::fclose(f);
  return ok;
}

double Mb(double bytes) { return bytes / 1048576.0; }

int MeasureSet(const char* name, const std::string& folder) {
  std::printf("%s (%s)\n", name, folder.c_str());
  Result kit;
  if (!Measure("kit", folder, kit)) {
    std::printf("  the kit-only process failed\n");
    return 1;
  }
  std::printf("  %-9s peak %7.1f MB\n", "kit only", kit.peakKb / 1024.0);
  const struct { const char* mode; const char* label; } modes[] = {
      {"title", "title"}, {"two", "two-seat"}, {"four", "four-seat"}, {"story", "story"},
      {"rules", "rules book"}, {"gallery", "gallery"}};
  int failed = 0;
  for (const auto& m : modes) {
    Result r;
    if (!Measure(m.mode, folder, r)) {
      std::printf("  %-9s the run failed\n", m.label);
      ++failed;
      continue;
    }
    const double mb = r.peakKb / 1024.0;
    std::printf("  %-10s peak %7.1f MB  x%.2f the kit  (under 150 MB: %s)  kit holds at most: pictures %.1f, "
                "sounds %.1f, text %.1f, movies %.1f MB%s\n",
                m.label, mb, static_cast<double>(r.peakKb) / kit.peakKb, mb < 150.0 ? "met" : "MISSED",
                Mb(r.pictures), Mb(r.sounds), Mb(r.text), Mb(r.movies),
                r.reached == 0 ? "" : "  (the script stopped short)");
    if (std::strcmp(m.mode, "story") == 0)
      std::printf("             the story reached:%s%s%s%s\n", r.scenes & (1u << SCENE_SCRIPT) ? " script" : "",
                  r.scenes & (1u << SCENE_MOVIE) ? " movie" : "", r.scenes & (1u << SCENE_HUB) ? " hub" : "",
                  r.scenes & (1u << SCENE_MATCH) ? " match" : "");
  }
  return failed;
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
  const std::string standIn = (fs::temp_directory_path() / "hzbench-memory").string();
  const std::string fullLength = (fs::temp_directory_path() / "hzbench-memory-full").string();
  for (const std::string& d : {standIn, fullLength}) {
    fs::remove_all(d);
    fs::copy(source, d, fs::copy_options::recursive);
    fs::remove(fs::path(d) / "harukaze");
  }
  int failed = MeasureSet("stand-in asset set", standIn);

  const std::string gen = std::string(HZ_ASSET_GEN) + " --data " + HZ_DATA_DIR + " --out " + fullLength +
                          " --full-length > /dev/null";
  if (std::system(gen.c_str()) != 0) {
    std::printf("the full-length asset set could not be generated\n");
    ++failed;
  } else {
    failed += MeasureSet("full-length asset set", fullLength);
  }
  fs::remove_all(standIn);
  fs::remove_all(fullLength);
  return failed == 0 ? 0 : 1;
}
