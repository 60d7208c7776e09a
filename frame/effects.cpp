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

// By catalogue position, what each record's play stands at: the frame it
// drew last and the frame whose decode it asked for (-1 none). An animation
// draws its frames one per display frame and none of them again until it
// is played again: once a later frame is drawn, the one before lets its
// decoded pixels go (its file stays, so a later play decodes it again), and
// a worker decodes the next one meanwhile. An effect so holds one decoded
// frame and one being decoded, not all of them.
struct EffectPlay {
  int drawn = -1, asked = -1;
};
std::array<EffectPlay, kEffectCapacity> Plays{};

EffectPlay& PlayOf(const EffectRecord& r) { return Plays[static_cast<size_t>(&r - EffectCatalogue)]; }

// The frame to show when `due` is: due itself when its pixels are there; a
// machine short of processors may leave its worker behind, and the frame
// then shows the newest frame decoded, not past the one due, the frame
// drawn before at the least (as a film played on such a machine drops
// frames), rather than wait for the decode. -1: nothing to show yet.
int FrameToShow(const EffectRecord& r, const EffectPlay& p, int due) {
  if (ImagePixelsReady(r.frames[due]) == 1) return due;
  if (p.asked > p.drawn && p.asked < due && ImagePixelsReady(r.frames[p.asked]) == 1) return p.asked;
  if (p.drawn >= 0 && ImagePixelsReady(r.frames[p.drawn]) == 1) return p.drawn;
  return -1;
}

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
  EffectPlay& p = PlayOf(*r);
  const auto letGo = [r](int k) {
    if (k >= 0 && IsHandle(r->frames[k])) LetImagePixelsGo(r->frames[k]);
  };
  if (p.drawn > frame) {  // played again from an earlier frame
    letGo(p.drawn);
    p.drawn = -1;
  }
  if (p.asked > frame) {
    letGo(p.asked);
    p.asked = -1;
  } else if (p.asked <= p.drawn) {
    p.asked = -1;
  }
  const int shown = FrameToShow(*r, p, frame);
  if (shown != p.drawn) letGo(p.drawn);
  if (p.asked >= 0 && p.asked < shown) letGo(p.asked);   // passed over, never shown
  if (shown >= 0) {
    p.drawn = shown;
    DrawPicture(0, y, r->frames[shown], transparent == 1 ? 1 : 0);
  }
  if (p.asked >= 0 && p.asked <= shown) p.asked = -1;
  // The next frame is decoded on a worker while this one is shown; one
  // behind asks for the frame due, unless a decode is still under way.
  const int next = shown == frame ? frame + 1 : frame;
  if (p.asked < 0 && next <= lastFrameToDraw && next <= LastSlot(*r) && IsHandle(r->frames[next])) {
    DecodeImageAhead(r->frames[next]);
    p.asked = next;
  }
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
  PlayOf(*r) = EffectPlay{};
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
  PlayOf(*r) = EffectPlay{};
}
