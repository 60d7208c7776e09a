// The input poll. Sources are read in a fixed order and the last active one
// wins, so a frame yields exactly one code: keys, skip keys, pad, mouse,
// then the story's own press on its text area.
#include "frame/input_poll.h"

#include <algorithm>

#include "frame/frame_state.h"
#include "platform/kit.h"

namespace {

struct KeyCode {
  int key;
  int event;
};

// Order matters: a later held key overrides an earlier one.
constexpr KeyCode kKeyTable[] = {
    {KEY_UP, INPUT_UP},         {KEY_DOWN, INPUT_DOWN},     {KEY_LEFT, INPUT_LEFT},
    {KEY_RIGHT, INPUT_RIGHT},   {KEY_RETURN, INPUT_CONFIRM}, {KEY_Z, INPUT_CONFIRM},
    {KEY_X, INPUT_CANCEL},      {KEY_S, INPUT_KEY_S},       {KEY_C, INPUT_KEY_C},
    {KEY_B, INPUT_KEY_B},       {KEY_A, INPUT_PRESS},       {KEY_L, INPUT_KEY_L},
    {KEY_P, INPUT_KEY_P},       {KEY_R, INPUT_KEY_R},
};

constexpr KeyCode kPadTable[] = {
    {PAD_UP, INPUT_UP},           {PAD_DOWN, INPUT_DOWN},      {PAD_LEFT, INPUT_LEFT},
    {PAD_RIGHT, INPUT_RIGHT},     {PAD_BUTTON_1, INPUT_CONFIRM}, {PAD_BUTTON_2, INPUT_CANCEL},
    {PAD_BUTTON_3, INPUT_KEY_S},  {PAD_BUTTON_4, INPUT_KEY_C},
};

constexpr int kMaxClickFrames = 1000;
constexpr int kMaxStoryPressFrames = 100;

bool InClickRange(int frames) { return frames >= 1 && frames <= kMaxClickFrames; }

}  // namespace

void PollInputEvent() {
  FrameInputState& in = FrameInput;
  // The poll opens each frame: the buttons drawn since the last one are the
  // ones the keys may step to now.
  in.buttonsDrawnLast = in.buttonsDrawn;
  in.buttonsDrawn.reset();

  for (const KeyCode& k : kKeyTable)
    if (IsKeyDown(k.key) == 1) in.event = k.event;

  const bool rctrl = IsKeyDown(KEY_RCONTROL) == 1;
  const bool lctrl = IsKeyDown(KEY_LCONTROL) == 1;
  const bool lshift = IsKeyDown(KEY_LSHIFT) == 1;
  if (in.skipLatched == 1 && !(rctrl && lctrl && lshift)) {
    in.skipLatched = 0;
    in.event = INPUT_SKIP_RELEASED;
  }
  if (lshift || lctrl || rctrl) {
    in.skipLatched = 1;
    in.event = INPUT_SKIP_HELD;
  }

  const int pad = GetPadState(PAD_1);
  if (pad > 0)
    for (const KeyCode& k : kPadTable)
      if (pad & k.key) in.event = k.event;

  // A button held through a page change stays silent until it is let go, so
  // the press that opened a page never acts on the page it opened.
  const int buttons = std::max(GetMouseButtons(), 0);
  in.swallowedButtons &= static_cast<uint8_t>(buttons);
  const int live = buttons & ~in.swallowedButtons;
  if (live & MOUSE_RIGHT) in.event = INPUT_RIGHT_CLICK;
  if (live & MOUSE_LEFT) {
    ++in.heldFrames;
    in.event = INPUT_PRESS;
    // No press carries over from launching the program, so the first press
    // of a run clicks like any other.
    ++in.clickFrames;
    if (InClickRange(in.clickFrames)) in.event = INPUT_CLICK;
  } else if (!(buttons & MOUSE_LEFT)) {
    if (InClickRange(in.heldFrames)) {
      if (in.completedClicks < kMaxClickFrames) ++in.completedClicks;
    } else {
      in.clickFrames = 0;
    }
    in.heldFrames = 0;
    if (InClickRange(in.clickFrames)) in.event = INPUT_CLICK;
  }

  if (ScriptActive == 1 && ScriptPlayerState.sideHover == 3 && in.heldFrames >= 1 &&
      in.heldFrames <= kMaxStoryPressFrames)
    in.event = INPUT_STORY_PRESS;
}

void BeginPage() {
  FrameInputState& in = FrameInput;
  in.hoveredButton = 0;
  in.keyCursor = 0;
  in.keysHoldCursor = 0;
  in.buttonsDrawn.reset();
  in.buttonsDrawnLast.reset();
  const int buttons = GetMouseButtons();
  if (buttons > 0) in.swallowedButtons = static_cast<uint8_t>(buttons & (MOUSE_LEFT | MOUSE_RIGHT));
  in.heldFrames = 0;
  in.clickFrames = 0;
}

bool HasSecondsElapsed(int n) {
  if (StopwatchArmed == 0) {
    StopwatchStart = GetTickMilliseconds(0);
    StopwatchArmed = 1;
  }
  if (GetTickMilliseconds(0) - StopwatchStart > n * 1000) {
    StopwatchArmed = 0;
    return true;
  }
  return false;
}

int PadBitToButtonNumber(int bits) {
  int number = 1;
  for (int bit = 0x10; bit <= 0x8000; bit <<= 1, ++number)
    if (bits == bit) return number;
  return 99;
}
