// Lesson pages, headless with drawing on.
//
//   bench_lessons [frames]     default 3000
//
// Frames per second of chapter 8's page 110 (a replayed board with its
// overflow texts), chapter 9's page 12 (the table wall and the dealt hands)
// and chapter 3's page 11 (a worked example's result panel), each with its
// page function, as ratios to chapter 2's opening board.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "frame/startup.h"
#include "lessons/lesson_board.h"
#include "platform/kit.h"
#include "story/script_state.h"
#include "tests/support/game_folder_copy.h"

namespace {

// <chrono> does not compile under the Shift-JIS execution character set.
double NowSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double FramesPerSecond(int32_t chapter, int32_t page, int frames) {
  LessonChapterId = chapter;
  DrawLessonPage(page);  // pictures and faces load on the first frame
  const double t0 = NowSeconds();
  for (int f = 0; f < frames; ++f) {
    ClearDrawTarget();
    DrawLessonPage(page);
    PresentFrame();
  }
  return frames / (NowSeconds() - t0);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
  SetHeadlessMode(1);
  // A linked copy: the run writes its data files and log there, never into
  // the folder the build laid out.
  SetGameFolder(GameFolderCopy(HZ_GAME_DIR));
  if (StartUpGame() != 0) {
    std::printf("the game did not start in %s\n", HZ_GAME_DIR);
    return 1;
  }
  LoadScriptScreenImages();
  const double baseline = FramesPerSecond(2, 1, frames);
  struct Case { const char* name; int32_t chapter, page; };
  const Case cases[] = {{"chapter 8 page 110", 8, 110}, {"chapter 9 page 12", 9, 12}, {"chapter 3 page 11", 3, 11}};
  std::printf("chapter 2 opening board: %.0f frames/s (baseline)\n", baseline);
  for (const Case& c : cases) {
    const double fps = FramesPerSecond(c.chapter, c.page, frames);
    std::printf("%s: %.0f frames/s, %.2f x baseline\n", c.name, fps, fps / baseline);
  }
  return 0;
}
