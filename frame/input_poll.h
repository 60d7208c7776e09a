// The input poll: the keyboard, pad 1 and the mouse become one InputEvent
// code per frame in FrameInput.event, and the one stopwatch of the game.
#pragma once

// Stores this frame's code into FrameInput.event (callers clear it first;
// with no source active the old code stays).
void PollInputEvent();

// A scene or page has just changed: nothing is lit on the new page until the
// pointer or a key lights it, and a mouse button still held from the click
// that made the change gives no code until it is let go. Every page switch
// calls it, so a click acts on exactly one page.
void BeginPage();

// The shared stopwatch: true in the first call in which more than n seconds
// have passed since it was armed; that call disarms it, so the next call
// starts a new period. All callers share it.
bool HasSecondsElapsed(int n);

// 0x10 -> 1, 0x20 -> 2, ... 0x8000 -> 12; any other value 99.
int PadBitToButtonNumber(int bits);
