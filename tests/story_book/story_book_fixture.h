// The game started headless in the laid-out game folder (generated pictures,
// the shipped rules book), with the scripted player's input applied at once.
#pragma once

#include <gtest/gtest.h>

class StoryBookTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Applies the scripted input now, so the next poll sees it.
  static void ApplyInput();
  // Points at (x, y), then presses and releases the left button, running
  // `frame` once after each step: rest, press, release.
  template <typename F>
  static void Click(int x, int y, F frame);

  bool kitUp_ = false;
};

#include "platform/kit.h"
#include "support/headless.h"

template <typename F>
void StoryBookTest::Click(int x, int y, F frame) {
  headless::MoveMouse(x, y);
  ApplyInput();
  frame();
  headless::PressMouse();
  ApplyInput();
  frame();
  headless::ReleaseMouse();
  ApplyInput();
  frame();
}
