// Screen transitions behind the story's message window: a mask wipe to a new
// background (one frame per call, inside a mask layer the caller creates and
// deletes), a soft-edged slide from the left, and a screen quake.
#pragma once

#include <cstdint>

// Index of the next wipe frame DrawWipeFrame draws.
extern int32_t WipeFrameCounter;

struct QuakeStateRecord {
  int32_t magnitude[50];  // 0..49, refilled at each quake
  int32_t sign[50];       // 0 or 1
  int32_t frameIndex;     // 1..49, carried from quake to quake
  float offsetX;
  float offsetY;
};
extern QuakeStateRecord QuakeState;

// Every wipe starts here: the frame counter goes back to the first frame, so
// each wipe animates from its first mask, not only the first wipe of a run.
void BeginWipe();

// Draws wipe frame WipeFrameCounter (when not past lastFrame), presents it,
// waits and moves the counter on. Picture ids of 100 and above stand for no
// picture.
void DrawWipeFrame(int32_t wipePosition, uint8_t oldKind, int32_t lastFrame, int32_t newPictureId,
                   int32_t oldPictureId, int32_t waitMs);
void LoadWipeMaskFrame(int32_t wipePosition);

// Slides the new picture in over the story background in 17 frames; with Esc
// held or the window closed it returns at once without drawing.
void RunSlideTransition(int32_t newPictureId);

// Shakes the script scene's background for 51 frames: mode 0 both axes, 1
// vertical, 2 horizontal.
void RunScreenQuake(int32_t mode);
