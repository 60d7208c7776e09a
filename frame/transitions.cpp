// Screen transitions: the mask wipe, the slide-in and the quake.
#include "frame/transitions.h"

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/scene_entries.h"
#include "platform/kit.h"

int32_t WipeFrameCounter = 0;
QuakeStateRecord QuakeState;

namespace {

constexpr int32_t kNoPictureFrom = 100;

// The last picture record with the id and kind, whatever its add-on flag.
PictureRecord* FindWipePicture(int32_t id, uint8_t kind) {
  if (id == 0) return nullptr;  // no picture; the unused records carry id 0
  PictureRecord* found = nullptr;
  for (PictureRecord& r : PictureCatalogue)
    if (r.id == id && r.kind == kind) found = &r;
  return found;
}

}  // namespace

void BeginWipe() { WipeFrameCounter = 0; }

void LoadWipeMaskFrame(int32_t wipePosition) {
  if (wipePosition < 0 || wipePosition >= kWipeCapacity) return;
  if (WipeFrameCounter < 0 || WipeFrameCounter >= kEffectFrameSlots) return;
  WipeRecord& w = WipeCatalogue[wipePosition];
  w.masks[WipeFrameCounter] = LoadMaskImage(w.maskPaths[WipeFrameCounter]);
}

void DrawWipeFrame(int32_t wipePosition, uint8_t oldKind, int32_t lastFrame, int32_t newPictureId,
                   int32_t oldPictureId, int32_t waitMs) {
  if (wipePosition < 0 || wipePosition >= kWipeCapacity) return;
  PictureRecord* old = oldPictureId < kNoPictureFrom ? FindWipePicture(oldPictureId, oldKind) : nullptr;
  if (old && old->picture == 0) old->picture = LoadImageFileDeferred(old->path);
  if (lastFrame > kEffectFrameSlots - 1) lastFrame = kEffectFrameSlots - 1;  // 50 mask slots
  const int k = WipeFrameCounter;
  if (k < 0 || k > lastFrame) return;

  ClearDrawTarget(nullptr);
  SetMaskLayerEnabled(0);
  WipeRecord& w = WipeCatalogue[wipePosition];
  if (w.masks[k] == 0) w.masks[k] = LoadMaskImage(w.maskPaths[k]);
  if (old) DrawPicture(0, 0, old->picture, 0);
  SetMaskLayerEnabled(1);
  // The layer keeps the union of every mask combined so far in this wipe. A
  // mask whose file failed to load (named then, kept as -1) adds nothing.
  if (w.masks[k] != 0 && w.masks[k] != -1) CombineMaskIntoLayer(0, 0, w.masks[k], MASK_OR);
  if (newPictureId < kNoPictureFrom) {
    // Loaded by the caller as its new background; drawn only where the layer is set.
    PictureRecord* fresh = FindWipePicture(newPictureId, PICTURE_BACKGROUND);
    if (fresh) DrawPicture(0, 0, fresh->picture, 1);
  }
  PresentFrame();
  WaitMilliseconds(waitMs);
  ++WipeFrameCounter;
}

void RunSlideTransition(int32_t newPictureId) {
  const int32_t oldId =
      ScriptPlayerState.backgroundPictureId != 0 ? ScriptPlayerState.backgroundPictureId : 30;
  if (PumpMessages() == -1 || IsKeyDown(KEY_ESCAPE) == 1) return;
  // Both are looked up with the picture kind still in use, so a slide into an
  // event picture finds no record for it (0): such a side is left undrawn
  // rather than handed to the kit, which would log every column of the ramp.
  const int32_t oldPicture = GetPicture(oldId);
  const int32_t newPicture = GetPicture(newPictureId);
  for (int p = 0; p <= 1024; p += 64) {
    ClearDrawTarget(nullptr);
    if (oldPicture != 0) DrawPicture(0, 0, oldPicture, 0);
    // A 256-pixel ramp from opaque on its left to clear on its right, whose
    // right end is at x = p - 1.
    for (int i = 0; newPicture != 0 && i < 256; ++i) {
      const int x = p - 256 + i;
      if (x < 0) continue;
      SetClipRect(x, 0, x + 1, 600);
      SetBlendMode(BLEND_ALPHA, 255 - i);
      DrawPicture(0, 0, newPicture, 0);
    }
    SetBlendMode(BLEND_NONE, 0);
    if (newPicture != 0 && p - 256 > 0) {
      SetClipRect(0, 0, p - 256, 600);
      DrawPicture(0, 0, newPicture, 0);
    }
    SetClipRect(0, 0, 800, 600);
    PresentFrame();
    if (PumpMessages() == -1) return;  // a closed window ends the game: no more columns to draw
  }
}

void RunScreenQuake(int32_t mode) {
  for (int i = 0; i < 50; ++i) {
    QuakeState.magnitude[i] = GetRandomUpTo(49);
    QuakeState.sign[i] = GetRandomUpTo(1);
  }
  for (int frame = 0; frame < 51; ++frame) {
    ClearDrawTarget(nullptr);
    // Entry 0 is never used: after 49 comes 1.
    QuakeState.frameIndex = QuakeState.frameIndex >= 49 ? 1 : QuakeState.frameIndex + 1;
    const int e = QuakeState.frameIndex;
    const int v = QuakeState.sign[e] == 0 ? QuakeState.magnitude[e] - 50 : -50 - QuakeState.magnitude[e];
    switch (mode) {
      case 0: QuakeState.offsetX = QuakeState.offsetY = static_cast<float>(v); break;
      case 1: QuakeState.offsetX = 0; QuakeState.offsetY = static_cast<float>(v); break;
      case 2: QuakeState.offsetX = static_cast<float>(v); QuakeState.offsetY = 0; break;
      default: break;  // keeps the previous offsets
    }
    const int x = static_cast<int>(QuakeState.offsetX);
    const int y = static_cast<int>(QuakeState.offsetY);
    // Stretched to 900 x 700, so offsets of -99..-1 still cover the screen.
    // A script shaken before its first background shakes an empty screen.
    const int32_t back = GetScriptScreenValue(2);
    if (back != 0) DrawPictureStretched(x, y, x + 900, y + 700, back, 1);
    if (WaitMilliseconds(10) == -1) return;  // the window closed: the game ends
    DrawMouseCursor();
    PresentFrame();
  }
}
