// Image buttons: one picture holds a button's normal look at source x 0 and
// its lit look at source x = width. Drawing a button also hit-tests it and
// makes it the hovered button; screens act on confirm with the hovered id.
// The keyboard moves the same id through the page's ids 3 .. buttonCount+2,
// stopping only on ids whose buttons are on the screen.
#pragma once

#include <cstdint>

void DrawImageButton(int32_t imageId, int x, int width, int y, int height, int32_t buttonId);
void DrawSheetButton(int32_t imageId, int x, int width, int y, int srcY, int height,
                     int32_t buttonId);

// The game's own 30x30 cursor (interface picture 3) at the pointer.
void DrawMouseCursor();

// Keyboard wrap over the ids 3 .. buttonCount+2: past the last id goes to
// the first, before the first to the last; 0 stays 0.
int32_t WrapButtonId(int32_t id);

// The keyboard step of a menu frame: down/up move from the hovered id to the
// next id, in wrap order, that had a button drawn in the previous frame
// (with a 300 ms wait); the result becomes keyCursor and the hovered id, and
// the keys hold the cursor until the pointer moves.
void MoveKeyCursor();

// The id an arrow key moves to from `from` (step +1 or -1) among first..last
// as a ring, stopping only on ids drawn in the previous frame; 0 when none
// of them was drawn. From outside the ring the first step lands on its end.
int32_t StepToDrawnButton(int32_t from, int32_t step, int32_t first, int32_t last);

// The tables' keyboard step (hands, turn and claim menus) over the ids up to
// `bound`: down/up move from the hovered id to the next drawn one with the
// game's 300 ms step, and the keys hold the cursor; with no key nothing
// changes. A table that drew none of them keeps the plain wrap over 0..bound.
void MoveTurnCursor(int32_t bound);

// An arrow key lit the cursor: a pointer resting on a button does not take
// it back until it moves.
void KeysTakeCursor();
// True when the pointer may light buttons now: the keys do not hold the
// cursor, or the pointer has moved since they took it.
bool PointerHoldsCursor();
// A page's own "pointer is off my buttons" test clears the hovered id through
// this, so a cursor the keys lit survives a pointer resting elsewhere.
void PointerOffButtons();

int HitTestButton(int x, int width, int y, int height, int32_t buttonId);  // 1 inside, else 0
int32_t ClampKeyCursor(int32_t n);
