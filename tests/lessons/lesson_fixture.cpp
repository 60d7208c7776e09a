#include "lesson_fixture.h"

#include "lessons/lesson_board.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "story/script_state.h"
#include "support/headless.h"

void LessonTest::SetUp() {
  StartGameIn(ExtrasFolder{});
  ResetAllMatchState();
  LoadScriptScreenImages();
  TilesFaceUp = 1;
  LessonBoard = LessonBoardRecord{};
  LessonBoardMode = BOARD_NONE;
  LessonCaptions = {};
}

std::vector<uint16_t> LessonTest::Drawn(const std::function<void()>& draw, int x, int y, int w, int h) {
  ClearDrawTarget();
  draw();
  std::vector<uint16_t> out;
  out.reserve(static_cast<size_t>(w) * h);
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) out.push_back(headless::Pixel(i, j));
  return out;
}

bool LessonTest::AnyLit(int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (headless::Pixel(i, j) != 0) return true;
  return false;
}
