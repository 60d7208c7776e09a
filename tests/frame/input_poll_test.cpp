// The input poll's code sequences, the keyboard wrap and the stopwatch.
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/input_poll.h"
#include "frame_fixture.h"
#include "platform/kit.h"
#include "support/headless.h"

namespace {

// One frame of scripted devices and the code the poll must give.
struct PollStep {
  // Key codes held during this frame.
  std::vector<int> keys;
  int mouse;     // MOUSE_* bits held
  int expected;  // InputEvent
};

struct PollCase {
  const char* name;
  int completedClicksBefore;  // 0: a fresh run
  std::vector<PollStep> steps;
};

// Runs on the headless kit fixture and resets the frame globals, so FrameInput's counters and held
// state start at zero.
class InputPollTest : public headless::KitTest {
 protected:
  void SetUp() override {
    headless::KitTest::SetUp();
    ResetFrameGlobals();
  }
  // Holds exactly the step's devices, pumps them in, clears and polls.
  int Poll(const PollStep& s) {
    headless::ClearInput();
    for (int k : s.keys) headless::PressKey(k);
    if (s.mouse) headless::PressMouse(s.mouse);
    PumpMessages();
    // The event is cleared before each poll because the poll keeps the old code when no source
    // gives one.
    FrameInput.event = INPUT_NONE;
    PollInputEvent();
    return FrameInput.event;
  }
};

const PollStep kIdle{{}, 0, INPUT_NONE};
// A held left button reports a click on every frame it is held.
const PollStep kHeld{{}, MOUSE_LEFT, INPUT_CLICK};

// Steps run in order within a case. In the first case a run's first press clicks like any other,
// and the frame that releases a held button also reports a click.
std::vector<PollCase> PollCases() {
  return {
      {"the first press of a run clicks like any other", 0,
       {kHeld, kHeld, {{}, 0, INPUT_CLICK}, kIdle, kHeld, {{}, 0, INPUT_CLICK}, kIdle}},
      {"one-frame click: held frame and release frame", 1,
       {{{}, MOUSE_LEFT, INPUT_CLICK}, {{}, 0, INPUT_CLICK}, kIdle, kIdle}},
      {"left and right together: left wins", 1,
       // The release frame's click also wins over the right button.
       {{{}, MOUSE_LEFT | MOUSE_RIGHT, INPUT_CLICK}, {{}, MOUSE_RIGHT, INPUT_CLICK},
        {{}, MOUSE_RIGHT, INPUT_RIGHT_CLICK}}},
      {"right button alone", 0, {{{}, MOUSE_RIGHT, INPUT_RIGHT_CLICK}, kIdle}},
      {"key plus mouse: the mouse wins, its release frame too", 0,
       {{{KEY_RETURN}, MOUSE_LEFT, INPUT_CLICK}, {{KEY_RETURN}, 0, INPUT_CLICK},
        {{KEY_RETURN}, 0, INPUT_CONFIRM}}},
      {"skip held three frames, then released once", 0,
       {{{KEY_LCONTROL}, 0, INPUT_SKIP_HELD}, {{KEY_LCONTROL}, 0, INPUT_SKIP_HELD},
        {{KEY_LCONTROL}, 0, INPUT_SKIP_HELD}, {{}, 0, INPUT_SKIP_RELEASED}, kIdle}},
      {"a skip key overrides an earlier key", 0,
       {{{KEY_X, KEY_LSHIFT}, 0, INPUT_SKIP_HELD}, {{}, 0, INPUT_SKIP_RELEASED}}},
      {"later keys in the table win", 0,
       {{{KEY_UP, KEY_R}, 0, INPUT_KEY_R}, {{KEY_DOWN, KEY_Z}, 0, INPUT_CONFIRM},
        {{KEY_B, KEY_A}, 0, INPUT_PRESS}, {{KEY_P}, 0, INPUT_KEY_P}, {{KEY_L}, 0, INPUT_KEY_L},
        {{KEY_S, KEY_C}, 0, INPUT_KEY_C}, {{KEY_LEFT}, 0, INPUT_LEFT}, {{KEY_RIGHT}, 0, INPUT_RIGHT}}},
  };
}

TEST_F(InputPollTest, CodeSequences) {
  for (const PollCase& c : PollCases()) {
    SCOPED_TRACE(c.name);
    ResetFrameGlobals();
    // The reset keeps click counts and held state from carrying over between cases before
    // completedClicks takes the case's start value.
    FrameInput.completedClicks = c.completedClicksBefore;
    for (size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(Poll(c.steps[i]), c.steps[i].expected) << "frame " << i;
  }
}

// The press that changed the page gives nothing more, held or let go, on
// either button; the next press clicks again.
TEST_F(InputPollTest, APageChangeSwallowsTheButtonsHeldThroughIt) {
  for (int held : {MOUSE_LEFT, MOUSE_RIGHT, MOUSE_LEFT | MOUSE_RIGHT}) {
    SCOPED_TRACE(held);
    ResetFrameGlobals();
    // This first poll only gets the button held before the page change; its expected value is not
    // checked.
    Poll({{}, held, 0});
    FrameInput.hoveredButton = 7;
    BeginPage();
    EXPECT_EQ(FrameInput.hoveredButton, 0);
    EXPECT_EQ(Poll({{}, held, 0}), INPUT_NONE);
    EXPECT_EQ(Poll({{KEY_DOWN}, held, 0}), INPUT_DOWN);  // keys still count
    EXPECT_EQ(Poll(kIdle), INPUT_NONE);                 // the release is silent too
    EXPECT_EQ(Poll({{}, held, 0}), held & MOUSE_LEFT ? INPUT_CLICK : INPUT_RIGHT_CLICK);
  }
  // A change with no button held leaves the next press alone.
  ResetFrameGlobals();
  Poll(kIdle);
  BeginPage();
  EXPECT_EQ(Poll(kHeld), INPUT_CLICK);
}

// With completedClicks at 1, a held left button clicks on frames 1 to 1000 and reports a press
// from frame 1001. The release after it adds nothing to completedClicks.
TEST_F(InputPollTest, LongPressClicksForAThousandFramesAndDoesNotCount) {
  FrameInput.completedClicks = 1;
  for (int frame = 1; frame <= 1001; ++frame)
    ASSERT_EQ(Poll({{}, MOUSE_LEFT, 0}), frame <= 1000 ? INPUT_CLICK : INPUT_PRESS) << frame;
  EXPECT_EQ(Poll(kIdle), INPUT_NONE);
  EXPECT_EQ(FrameInput.completedClicks, 1);
}

// Three press and release pairs from 999 would reach 1002, but the counter stops at 1000.
TEST_F(InputPollTest, CompletedClicksStopAtAThousand) {
  FrameInput.completedClicks = 999;
  for (int i = 0; i < 3; ++i) {
    Poll({{}, MOUSE_LEFT, 0});
    Poll(kIdle);
  }
  EXPECT_EQ(FrameInput.completedClicks, 1000);
}

// The last case shows button 1 winning over a direction held with it.
TEST_F(InputPollTest, PadButtonsAndDirections) {
  const struct {
    int bits;
    int expected;
  } cases[] = {{PAD_UP, INPUT_UP},           {PAD_DOWN, INPUT_DOWN},     {PAD_LEFT, INPUT_LEFT},
               {PAD_RIGHT, INPUT_RIGHT},     {PAD_BUTTON_1, INPUT_CONFIRM}, {PAD_BUTTON_2, INPUT_CANCEL},
               {PAD_BUTTON_3, INPUT_KEY_S},  {PAD_BUTTON_4, INPUT_KEY_C},
               {PAD_UP | PAD_BUTTON_1, INPUT_CONFIRM}};
  for (const auto& c : cases) {
    headless::ClearInput();
    headless::SetPad(c.bits);
    PumpMessages();
    FrameInput.event = INPUT_NONE;
    PollInputEvent();
    EXPECT_EQ(FrameInput.event, c.expected) << "pad bits " << c.bits;
  }
}

// With no key, mouse button or pad input, the poll leaves the event as it found it.
TEST_F(InputPollTest, NoSourceKeepsTheOldCode) {
  headless::ClearInput();
  PumpMessages();
  FrameInput.event = INPUT_KEY_B;
  PollInputEvent();
  EXPECT_EQ(FrameInput.event, INPUT_KEY_B);
}

// With a script active and sideHover at 3, a held left press reports a story press for 100 frames
// and a plain click from frame 101.
TEST_F(InputPollTest, StoryPressOnTheTextAreaForAHundredFrames) {
  ScriptActive = 1;
  ScriptPlayerState.sideHover = 3;
  FrameInput.completedClicks = 1;
  for (int frame = 1; frame <= 101; ++frame)
    ASSERT_EQ(Poll({{}, MOUSE_LEFT, 0}), frame <= 100 ? INPUT_STORY_PRESS : INPUT_CLICK) << frame;
  ScriptActive = 0;
}

// HasSecondsElapsed is true once per second. Each firing starts the next period from that call, so
// every gap is a little over 1000 ms.
TEST_F(InputPollTest, StopwatchFiresOnceASecond) {
  std::vector<int> fired;
  for (int frame = 0; frame < 200; ++frame) {
    if (HasSecondsElapsed(1)) fired.push_back(GetTickMilliseconds(0));
    PresentFrame();
  }
  ASSERT_EQ(fired.size(), 3u);
  // Each period runs more than 1000 ms from the call that armed it.
  EXPECT_GT(fired[0], 1000);
  EXPECT_GT(fired[1] - fired[0], 1000);
  EXPECT_LT(fired[1] - fired[0], 1100);
}

// With 8 buttons the ids run from 3 to 10. Ids above 10 wrap to 3, and 1 also goes to 3. Ids 2 and
// -1 wrap to 10, and 0 stays 0. With 2 buttons the range is 3 to 4, so 5 wraps to 3 and 2 wraps to
// 4.
TEST(WrapButtonId, EightButtons) {
  FrameInput.buttonCount = 8;  // ids 3..10
  const struct {
    int in, out;
  } cases[] = {{11, 3}, {12, 3}, {2, 10}, {-1, 10}, {1, 3}, {0, 0}, {3, 3}, {5, 5}, {10, 10}};
  for (const auto& c : cases) EXPECT_EQ(WrapButtonId(c.in), c.out) << c.in;
  FrameInput.buttonCount = 2;
  EXPECT_EQ(WrapButtonId(5), 3);
  EXPECT_EQ(WrapButtonId(2), 4);
}

// Bit 0x10 is button 1 and each doubling adds one, so 0x8000 is button 12. Two bits together, or a
// bit below 0x10, give 99.
TEST(PadBitToButtonNumber, DoublingBits) {
  EXPECT_EQ(PadBitToButtonNumber(0x10), 1);
  EXPECT_EQ(PadBitToButtonNumber(0x20), 2);
  EXPECT_EQ(PadBitToButtonNumber(0x8000), 12);
  EXPECT_EQ(PadBitToButtonNumber(0x30), 99);
  EXPECT_EQ(PadBitToButtonNumber(0x8), 99);
}

}  // namespace
