// The player's mouse in a real window, for benchmarks that play the game
// there: the pointer moved and the left button pressed through the X
// server's test extension, so the game sees them as it sees a person's.
#pragma once

// Opens the display named in DISPLAY; false when it or the extension's
// library is missing.
bool OpenXPointer();
// The pointer at game pixel (x, y) of the game's window, the left button
// held or not. Only changes are sent. Does nothing before OpenXPointer.
void SetXPointer(int x, int y, bool pressed);
void CloseXPointer();
