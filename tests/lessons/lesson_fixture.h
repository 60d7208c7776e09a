// Lesson tests run in a game folder over the built stand-in assets with the
// script screen's pictures loaded, as a lesson script finds them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "frame_extras/extras_fixture.h"

// The page sets of the chapters as the chapters list them (none for the
// chapters without a page function).
bool InChapterSet(int32_t chapter, int32_t page);

class LessonTest : public ExtrasSceneTest {
 protected:
  void SetUp() override;

 public:
  // The back screen's pixels of a rectangle after a cleared screen and `draw`.
  static std::vector<uint16_t> Drawn(const std::function<void()>& draw, int x, int y, int w, int h);
  // True when any pixel of the rectangle is not black.
  static bool AnyLit(int x, int y, int w, int h);
};
