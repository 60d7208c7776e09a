// Effect animations over the EffectCatalogue; look-ups keep the last record
// with the id.
#include "frame/effects.h"

#include <array>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "platform/kit.h"

namespace {

EffectRecord* FindEffect(int32_t id) {
  EffectRecord* found = nullptr;
  for (int i = 0; i < kEffectCapacity; ++i)
    if (EffectCatalogue[i].id == id) {
      found = &EffectCatalogue[i];
      LastFoundCataloguePosition = i;
    }
  return found;
}

// Frame slots that exist for a record (its last index is checked when read,
// but the tables may also be written directly).
int LastSlot(const EffectRecord& r) {
  return r.lastFrame < kEffectFrameSlots ? r.lastFrame : kEffectFrameSlots - 1;
}

bool IsHandle(int32_t h) { return h != 0 && h != -1; }

// The frame each record drew last, by catalogue position; -1 none. An
// animation draws its frames one per display frame and none of them again
// until it is played again: once the next frame is drawn, the one before
// lets its decoded pixels go (its file stays, so a later play decodes it
// again), and the next frame is decoded into them. An effect so holds one
// decoded frame, not all of them.
std::array<int, kEffectCapacity> LastDrawnFrames = [] {
  std::array<int, kEffectCapacity> a{};
  a.fill(-1);
  return a;
}();

int& LastDrawn(const EffectRecord& r) { return LastDrawnFrames[static_cast<size_t>(&r - EffectCatalogue)]; }

// A record without a path for a slot (an unused catalogue entry, which the
// story's start asks for as effect 0) has nothing to read there.
// The files are read now, but each frame's pixels wait for its own first
// draw: loading a whole effect happens in the frame that first draws it (a
// win cut-in, a dice roll), and a loading screen steps several effects a
// frame, so decoding there would hold that frame for every picture at once.
// Drawn, an animation has a worker decode its next picture while one is shown.
int32_t LoadFrame(const char* path) { return path[0] != '\0' ? LoadImageFileDeferred(path) : 0; }

}  // namespace

void LoadEffectFrames(int32_t effectId) {
  EffectRecord* r = FindEffect(effectId);
  if (!r) return;
  if (r->loaded == 0)
    for (int k = 0; k <= LastSlot(*r); ++k)
      if (r->frames[k] == 0) r->frames[k] = LoadFrame(r->framePaths[k]);
  r->loaded = 1;
}

void LoadNextEffectFrame(int32_t effectId) {
  EffectRecord* r = FindEffect(effectId);
  if (!r) return;
  if (r->frames[0] == 0) {  // never loaded, or unloaded: start over
    r->loaded = 0;
    r->nextFrame = 0;
  }
  if (r->nextFrame >= 0 && r->nextFrame <= LastSlot(*r) && r->loaded == 0) {
    int32_t& h = r->frames[r->nextFrame];
    if (h == 0) h = LoadFrame(r->framePaths[r->nextFrame]);
    ++r->nextFrame;
  }
  if (r->nextFrame > LastSlot(*r)) r->loaded = 1;
}

uint8_t IsEffectLoaded(int32_t effectId) {
  EffectRecord* r = FindEffect(effectId);
  return r ? r->loaded : 1;
}

int32_t GetEffectFrameHandle(int32_t effectId) {
  EffectRecord* r = FindEffect(effectId);
  const int k = ScriptPlayerState.animationFrame;
  if (!r || k < 0 || k >= kEffectFrameSlots) return 0;
  return r->frames[k];
}

void DrawEffectFrame(int32_t effectId, int frame, int y, int lastFrameToDraw, uint8_t transparent) {
  EffectRecord* r = FindEffect(effectId);
  if (!r || frame < 0 || frame >= kEffectFrameSlots) return;
  if (r->frames[frame] == 0) LoadEffectFrames(effectId);
  // A frame whose file failed to load was logged when it was loaded; drawing
  // its -1 would log a refused handle every frame.
  if (frame > lastFrameToDraw || !IsHandle(r->frames[frame])) return;
  int& last = LastDrawn(*r);
  if (last != frame && last >= 0 && IsHandle(r->frames[last])) LetImagePixelsGo(r->frames[last]);
  last = frame;
  DrawPicture(0, y, r->frames[frame], transparent == 1 ? 1 : 0);
  // The next frame is decoded on a worker while this one is shown.
  if (frame < lastFrameToDraw && frame + 1 <= LastSlot(*r) && IsHandle(r->frames[frame + 1]))
    DecodeImageAhead(r->frames[frame + 1]);
}

int DecodeEffectFrameAhead(int32_t effectId, int k) {
  EffectRecord* r = FindEffect(effectId);
  if (!r || k < 0 || k > LastSlot(*r) || !IsHandle(r->frames[k])) return 0;
  return DecodeImageAhead(r->frames[k]) == 1 ? 1 : 0;
}

void LetEffectPixelsGo(int32_t effectId) {
  EffectRecord* r = FindEffect(effectId);
  if (!r) return;
  for (int k = 0; k <= LastSlot(*r); ++k)
    if (IsHandle(r->frames[k])) LetImagePixelsGo(r->frames[k]);
  LastDrawn(*r) = -1;
}

// Whatever the frames held (pictures, failed loads, a preload cut short),
// the effect is "not loaded" afterwards, so its next use loads it afresh.
void UnloadEffectFrames(int32_t effectId) {
  EffectRecord* r = FindEffect(effectId);
  if (!r) return;
  for (int k = 0; k <= LastSlot(*r); ++k) {
    if (IsHandle(r->frames[k])) ReleaseImage(r->frames[k], 0);
    r->frames[k] = 0;
  }
  r->loaded = 0;
  r->nextFrame = 0;
  LastDrawn(*r) = -1;
}
