// Headless time, scripted input, the latched close and the kit's random numbers.
#include <array>

#include "platform/kit.h"
#include "support/headless.h"

namespace {

using ClockTest = headless::KitTest;

TEST_F(ClockTest, VirtualClockMovesByFramesAndWaitsOnly) {
  const int t0 = GetTickMilliseconds();
  EXPECT_EQ(t0, 0);
  for (int i = 0; i < 60; ++i) ASSERT_EQ(PresentFrame(), 0);
  EXPECT_EQ(GetTickMilliseconds(), 1000);                 // no drift from 1000/60 steps
  EXPECT_EQ(WaitMilliseconds(250), 0);
  EXPECT_EQ(GetTickMilliseconds(), 1250);
  PresentFrame();
  EXPECT_EQ(GetTickMilliseconds(), 1266);
  PumpMessages();
  EXPECT_EQ(GetTickMilliseconds(), 1266);                 // pumping takes no time
  LocalDateTime a{}, b{};
  GetLocalDateTime(&a);
  WaitMilliseconds(61000);
  GetLocalDateTime(&b);
  EXPECT_EQ((b.minute * 60 + b.second) - (a.minute * 60 + a.second), 61);
}

TEST_F(ClockTest, ScriptedInputAppliesFromTheNextPump) {
  HeadlessInput in;
  in.keys[KEY_RETURN] = 1;
  in.keys[KEY_Z] = 1;
  in.padBits = PAD_UP | PAD_BUTTON_2;
  in.mouseX = 123;
  in.mouseY = 456;
  in.mouseButtons = MOUSE_LEFT;
  HeadlessSetInput(in);
  EXPECT_EQ(IsKeyDown(KEY_RETURN), 0);                    // not before the pump
  ASSERT_EQ(PumpMessages(), 0);
  EXPECT_EQ(IsKeyDown(KEY_RETURN), 1);
  EXPECT_EQ(IsKeyDown(KEY_ESCAPE), 0);
  EXPECT_EQ(GetPadState(PAD_1), PAD_UP | PAD_BUTTON_2);
  EXPECT_EQ(GetPadState(PAD_WITH_KEYBOARD), PAD_UP | PAD_BUTTON_2 | PAD_BUTTON_1);   // Z stands in for button 1
  int x = 0, y = 0;
  GetMousePosition(&x, &y);
  EXPECT_EQ(x * 1000 + y, 123456);
  EXPECT_EQ(GetMouseButtons(), MOUSE_LEFT);
  // The same input holds until changed; PresentFrame and WaitMilliseconds apply changes too.
  PresentFrame();
  EXPECT_EQ(IsKeyDown(KEY_RETURN), 1);
  headless::ReleaseKey(KEY_RETURN);
  PresentFrame();
  EXPECT_EQ(IsKeyDown(KEY_RETURN), 0);
  headless::PressMouse(MOUSE_RIGHT);
  WaitMilliseconds(10);
  EXPECT_EQ(GetMouseButtons(), MOUSE_RIGHT);
  SetMousePosition(300, 300);
  GetMousePosition(&x, &y);
  EXPECT_EQ(x * 1000 + y, 300300);
  headless::TapKey(KEY_ESCAPE, 2);
  EXPECT_EQ(IsKeyDown(KEY_ESCAPE), 0);
}

TEST_F(ClockTest, WindowCloseIsLatched) {
  EXPECT_EQ(PumpMessages(), 0);
  headless::RequestClose();
  EXPECT_EQ(PumpMessages(), -1);
  headless::ClearInput();                                  // the request is withdrawn...
  EXPECT_EQ(PumpMessages(), -1);                           // ...but the window stays closed
  headless::StepFrames(2);
  EXPECT_EQ(PumpMessages(), -1);
  // A closed window waits for nothing: a scene on its way out is not held.
  const int before = GetTickMilliseconds(0);
  EXPECT_EQ(WaitMilliseconds(3000), -1);
  EXPECT_EQ(GetTickMilliseconds(0), before);
}

TEST(RandomTest, GetRandomUpToCoversZeroToNInclusive) {
  SeedKitRandom(12345);
  std::array<int, 6> seen{};
  for (int i = 0; i < 6000; ++i) {
    const int v = GetRandomUpTo(5);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 5);
    ++seen[v];
  }
  for (int n : seen) EXPECT_GT(n, 800);                    // every face comes up about as often
  EXPECT_EQ(GetRandomUpTo(0), 0);
  EXPECT_EQ(GetRandomUpTo(-3), 0);
  for (int i = 0; i < 1000; ++i) {
    const int v = GetRandomUpTo(2147483647);
    ASSERT_GE(v, 0);
  }
  SeedKitRandom(7);
  const int a = GetRandomUpTo(1000000), b = GetRandomUpTo(1000000);
  SeedKitRandom(7);
  EXPECT_EQ(GetRandomUpTo(1000000), a);
  EXPECT_EQ(GetRandomUpTo(1000000), b);
}

}  // namespace
