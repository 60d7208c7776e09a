// Image buttons: one picture holds a button's normal look at source x 0 and
// its lit look at source x = width. Drawing a button also hit-tests it and
// makes it the hovered button; screens act on confirm with the hovered id.
// The keyboard moves the same id through the page's ids 3 .. buttonCount+2.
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

// The keyboard step of a menu frame: down/up move from the hovered id (with
// a 300 ms wait), the result is wrapped and becomes keyCursor and the
// hovered id.
void MoveKeyCursor();

int HitTestButton(int x, int width, int y, int height, int32_t buttonId);  // 1 inside, else 0
int32_t ClampKeyCursor(int32_t n);
