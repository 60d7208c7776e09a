/*
 * Sets every lesson test up on a fresh game with emptied match, board and caption state and the
 * script pictures loaded. InChapterSet lists each chapter's pages as inclusive ranges and returns
 * false for chapters with no list. Drawn clears the screen, runs a draw and returns a rectangle's
 * pixels row by row; AnyLit tests a rectangle for any non-black pixel.
 */
#include "lesson_fixture.h"

#include <initializer_list>
#include <utility>

#include "lessons/lesson_board.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "story/script_state.h"
#include "support/headless.h"

namespace {

using Ranges = std::initializer_list<std::pair<int32_t, int32_t>>;

// Both bounds are inclusive, so a {70, 70} range holds exactly page 70.
bool In(int32_t p, Ranges ranges) {
  for (auto [lo, hi] : ranges)
    if (p >= lo && p <= hi) return true;
  return false;
}

}  // namespace

// Chapters 7 and any other unlisted number fall to the default and have no pages.
bool InChapterSet(int32_t chapter, int32_t p) {
  switch (chapter) {
    case 2: return In(p, {{1, 2}, {4, 9}, {11, 31}, {33, 57}, {70, 70}, {99, 99}});
    case 3: return In(p, {{1, 65}, {67, 92}, {99, 99}, {101, 165}, {180, 181}, {190, 198}});
    case 4:
      return In(p, {{1, 15}, {17, 18}, {22, 61}, {63, 86}, {90, 98}, {101, 156}, {159, 159}, {161, 169}, {190, 198}});
    case 5:
      return In(p, {{1, 40}, {42, 46}, {48, 56}, {58, 66}, {69, 69}, {71, 71}, {76, 98}, {101, 119}, {121, 123}});
    case 6:
      return In(p, {{1, 13}, {15, 47}, {51, 53}, {55, 65}, {67, 67}, {70, 77}, {79, 81}, {83, 84}, {87, 95},
                    {97, 98}, {102, 107}});
    case 8:
      return In(p, {{1, 33}, {37, 44}, {46, 54}, {56, 67}, {69, 77}, {80, 86}, {88, 92}, {101, 104}, {106, 111}, {113, 115},
                    {117, 117}, {150, 150}, {190, 198}});
    case 9: return In(p, {{1, 35}, {37, 38}, {40, 43}, {46, 68}, {70, 75}, {99, 99}});
    default: return false;
  }
}


// The game must be started before state is reset and pictures are loaded. The board and renderer
// are emptied last, so no lesson leftovers survive into a test.
void LessonTest::SetUp() {
  StartGameIn(ExtrasFolder{});
  ResetAllMatchState();
  LoadScriptScreenImages();
  TilesFaceUp = 1;
  LessonBoard = LessonBoardRecord{};
  LessonBoardMode = BOARD_NONE;
  LessonCaptions = {};
}

// Returns the pixels left to right within each row, top row first: w × h values, for example 34 ×
// 48 = 1632.
std::vector<uint16_t> LessonTest::Drawn(const std::function<void()>& draw, int x, int y, int w, int h) {
  ClearDrawTarget();
  draw();
  std::vector<uint16_t> out;
  out.reserve(static_cast<size_t>(w) * h);
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) out.push_back(headless::Pixel(i, j));
  return out;
}

// Stops at the first non-black pixel; an empty rectangle (zero width or height) returns false.
bool LessonTest::AnyLit(int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (headless::Pixel(i, j) != 0) return true;
  return false;
}
