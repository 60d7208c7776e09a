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
  DrawPicturePart(x, y, srcX, srcY, width, height, ImageHandleOf(imageId), 1, 0);
  if (buttonId >= 0 && buttonId < static_cast<int32_t>(FrameInput.buttonsDrawn.size()))
    FrameInput.buttonsDrawn.set(static_cast<size_t>(buttonId));
  // With a key or a click pending the hovered id stays, so the click acts on
  // the button that was lit before it.
  if (PointerInside(x, width, y, height) && FrameInput.event == INPUT_NONE && PointerHoldsCursor())
    FrameInput.hoveredButton = buttonId;
}

bool WasDrawnLastFrame(int32_t id) {
  const auto& drawn = FrameInput.buttonsDrawnLast;
  return id >= 0 && id < static_cast<int32_t>(drawn.size()) && drawn.test(static_cast<size_t>(id));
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
  DrawPicturePart(FrameInput.mouseX, FrameInput.mouseY, 0, 30, 30, 30, ImageHandleOf(3), 1, 0);
}

int32_t WrapButtonId(int32_t id) {
  const int32_t n = FrameInput.buttonCount;
  if (id >= n + 3) return 3;
  if (id == 2 || id < 0) return n + 2;
  if (id == 1) return 3;
  return id;
}

int32_t StepToDrawnButton(int32_t from, int32_t step, int32_t first, int32_t last) {
  const int32_t span = last - first + 1;
  if (span <= 0) return 0;
  int32_t id = from;
  if (from < first || from > last) id = step > 0 ? first - 1 : last + 1;
  for (int32_t i = 0; i < span; ++i) {
    id += step;
    if (id > last) id = first;
    if (id < first) id = last;
    if (WasDrawnLastFrame(id)) return id;
  }
  return 0;
}

void MoveKeyCursor() {
  FrameInputState& in = FrameInput;
  int32_t k = in.hoveredButton;
  const int32_t step = in.event == INPUT_DOWN ? 1 : in.event == INPUT_UP ? -1 : 0;
  if (step != 0) {
    // A page that drew none of its ids keeps the plain wrap.
    const int32_t drawn = StepToDrawnButton(k, step, 3, in.buttonCount + 2);
    k = drawn != 0 ? drawn : WrapButtonId(k + step);
    WaitMilliseconds(300);
    KeysTakeCursor();
  }
  k = WrapButtonId(k);
  in.keyCursor = k;
  in.hoveredButton = k;
}

void MoveTurnCursor(int32_t bound) {
  FrameInputState& in = FrameInput;
  in.buttonCount = bound;
  const int32_t step = in.event == INPUT_DOWN ? 1 : in.event == INPUT_UP ? -1 : 0;
  if (step == 0) return;
  WaitMilliseconds(300);
  int32_t k = StepToDrawnButton(in.hoveredButton, step, 3, bound);
  if (k == 0) {
    k = in.hoveredButton + step;
    if (k > bound) k = 0;
    if (k < 0) k = bound;
  }
  KeysTakeCursor();
  in.keyCursor = k;
  in.hoveredButton = k;
}

void KeysTakeCursor() {
  FrameInputState& in = FrameInput;
  in.keysHoldCursor = 1;
  in.keyPointerX = in.mouseX;
  in.keyPointerY = in.mouseY;
}

bool PointerHoldsCursor() {
  FrameInputState& in = FrameInput;
  if (in.keysHoldCursor == 1 && in.mouseX == in.keyPointerX && in.mouseY == in.keyPointerY) return false;
  in.keysHoldCursor = 0;
  return true;
}

void PointerOffButtons() {
  if (PointerHoldsCursor()) FrameInput.hoveredButton = 0;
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
