// Effect animations: full-width frame pictures of an EffectCatalogue record,
// loaded all at once or one frame per call (loading screens), drawn one frame
// per display frame at x 0 by their callers, and unloaded when a story match
// no longer needs them. An id that no record carries loads and draws nothing
// and counts as loaded, so nobody waits for it.
#pragma once

#include <cstdint>

void LoadEffectFrames(int32_t effectId);
// Loads at most one more frame; after lastFrame+1 calls the effect is loaded.
// A frame that fails to load keeps -1 (drawn as nothing) and the preload
// moves on, so a missing file never keeps a loading screen waiting.
void LoadNextEffectFrame(int32_t effectId);
uint8_t IsEffectLoaded(int32_t effectId);
// The frame of the script scene's animation frame counter; 0 past the last.
int32_t GetEffectFrameHandle(int32_t effectId);
void DrawEffectFrame(int32_t effectId, int frame, int y, int lastFrameToDraw, uint8_t transparent);
void UnloadEffectFrames(int32_t effectId);
// An animation that has ended: its frames let their decoded pixels go and
// stay loaded, to be decoded again when it is next drawn.
void LetEffectPixelsGo(int32_t effectId);
// Frame k's pixels decoded now rather than at its first draw: 1 decoded now,
// 0 already there or nothing to decode (no such frame, not loaded).
int DecodeEffectFrameAhead(int32_t effectId, int k);
