// Image buttons, the drawn cursor and the keyboard cursor.
#include "frame/image_buttons.h"

#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "platform/kit.h"

namespace {

// Both edges count as inside, so touching buttons share a line of pixels
// and the one drawn later wins it.
bool PointerInside(int x, int width, int y, int height) {
  const FrameInputState& in = FrameInput;
  return x <= in.mouseX && in.mouseX <= x + width && y <= in.mouseY && in.mouseY <= y + height;
}

void DrawButton(int32_t imageId, int x, int width, int y, int srcY, int height, int32_t buttonId) {
  if (ImageHandleOf(imageId) == 0) LoadCatalogueImage(imageId);
  // Drawn before the hit test: a button that becomes hovered by the pointer
  // lights from the next frame on.
  const int srcX = (buttonId == FrameInput.hoveredButton) ? width : 0;
  DrawImagePart(x, y, srcX, srcY, width, height, ImageHandleOf(imageId), 1, 0);
  // With a key or a click pending the hovered id stays, so the click acts on
  // the button that was lit before it.
  if (PointerInside(x, width, y, height) && FrameInput.event == INPUT_NONE)
    FrameInput.hoveredButton = buttonId;
}

}  // namespace

void DrawImageButton(int32_t imageId, int x, int width, int y, int height, int32_t buttonId) {
  DrawButton(imageId, x, width, y, 0, height, buttonId);
}

void DrawSheetButton(int32_t imageId, int x, int width, int y, int srcY, int height,
                     int32_t buttonId) {
  DrawButton(imageId, x, width, y, srcY, height, buttonId);
}

void DrawMouseCursor() {
  DrawImagePart(FrameInput.mouseX, FrameInput.mouseY, 0, 30, 30, 30, ImageHandleOf(3), 1, 0);
}

int32_t WrapButtonId(int32_t id) {
  const int32_t n = FrameInput.buttonCount;
  if (id >= n + 3) return 3;
  if (id == 2 || id < 0) return n + 2;
  if (id == 1) return 3;
  return id;
}

void MoveKeyCursor() {
  int32_t k = FrameInput.hoveredButton;
  if (FrameInput.event == INPUT_DOWN) {
    k = FrameInput.hoveredButton + 1;
    WaitMilliseconds(300);
  }
  if (FrameInput.event == INPUT_UP) {
    k = k - 1;
    WaitMilliseconds(300);
  }
  k = WrapButtonId(k);
  FrameInput.keyCursor = k;
  FrameInput.hoveredButton = k;
}

int HitTestButton(int x, int width, int y, int height, int32_t) {
  return PointerInside(x, width, y, height) ? 1 : 0;
}

int32_t ClampKeyCursor(int32_t n) {
  const int32_t k = FrameInput.keyCursor;
  if (k < 0) return n;
  if (k > n) return 0;
  return k;
}
