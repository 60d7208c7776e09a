// The save and load progress pages and the slot panels.
#include "frame/save_screens.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/scene_entries.h"
#include "frame/save_notice.h"
#include "frame/save_slots.h"
#include "frame/scene_ready.h"
#include "platform/kit.h"
#include "rules/score_digits.h"

uint8_t LoadScreenFromTitle = 0;

namespace {

constexpr int32_t kPicBackground = 40;
constexpr int32_t kPicSaveTitle = 114;
constexpr int32_t kPicLoadTitle = 112;
constexpr int32_t kPicPanel = 91;
constexpr int32_t kPicSlotButton = 52;
constexpr int32_t kPicBack = 0;
constexpr int32_t kPicItems = 188;

struct SlotPlace {
  int32_t buttonId;
  int x, y;
};
constexpr SlotPlace kSlots[4] = {{3, 0, 100}, {4, 0, 350}, {5, 400, 100}, {6, 400, 350}};
constexpr int32_t kBackId = 7;

// Item icons of a progress panel: where each owned item is drawn and the
// part of the icon strip (picture 188, one row 40 high) it is cut from.
struct ItemIcon {
  int dy, dx;
  int itemByte;
  int srcX, width;
};
constexpr ItemIcon kItemIcons[] = {
    {150, 10, SLOT_ITEM_START_EXCHANGE, 650, 70}, {150, 65, SLOT_ITEM_EXTRA_HAN, 10, 70},
    {150, 175, SLOT_ITEM_KAN_WANTED_TILE, 180, 70}, {150, 230, SLOT_ITEM_FOG, 245, 70},
    {150, 285, SLOT_ITEM_DORA_CHANGE, 340, 70}, {150, 340, SLOT_ITEM_LAST_TILE_WIN, 405, 60},
    {195, 10, SLOT_ITEM_IPPATSU_STICK, 490, 60}, {195, 65, SLOT_ITEM_MAGIC_STONE, 575, 60},
    {195, 120, SLOT_ITEM_NO_EXCHANGE, 1135, 55}, {195, 175, SLOT_ITEM_PEEK, 1215, 55},
    {195, 230, SLOT_ITEM_HAND_SWAP, 1305, 55}, {195, 285, SLOT_ITEM_TAKE_DISCARD, 1385, 60},
};
// The charm's icon by its kind 1..6.
constexpr int kCharmSrcX[7] = {0, 95, 735, 815, 895, 975, 1055};

ColorValue Black() { return MakeColorValue(0, 0, 0); }

void DrawWhole(int32_t picture, int x, int y) {
  LoadCatalogueImage(picture);
  DrawPicture(x, y, ImageHandleOf(picture), 1);
}

// One frame's common part of both pages: poll, background, panels, buttons.
void DrawSlotPage(int32_t titlePicture) {
  FrameInputState& in = FrameInput;
  ClearDrawTarget(nullptr);
  GetMousePosition(&in.mouseX, &in.mouseY);
  in.event = INPUT_NONE;
  PollInputEvent();
  DrawWhole(kPicBackground, 0, 0);
  DrawWhole(titlePicture, 0, 0);
  for (const SlotPlace& s : kSlots) DrawWhole(kPicPanel, s.x, s.y);
  for (const SlotPlace& s : kSlots) DrawImageButton(kPicSlotButton, s.x, 400, s.y, 250, s.buttonId);
  DrawImageButton(kPicBack, 720, 75, 0, 30, kBackId);
}

void KeepHoverInside(int backBottom) {
  FrameInputState& in = FrameInput;
  bool inSlots = in.mouseX >= 0 && in.mouseX <= 800 && in.mouseY >= 100 && in.mouseY <= 600;
  bool inBack = in.mouseX >= 720 && in.mouseX <= 800 && in.mouseY >= 0 && in.mouseY <= backBottom;
  if (!inSlots && !inBack) in.hoveredButton = 0;
}

void DrawAllProgressSlots() {
  for (int n = 1; n <= 4; ++n) DrawProgressSlot(n, kSlots[n - 1].x, kSlots[n - 1].y);
}

void PreparePictures(int32_t titlePicture) {
  const int32_t pictures[] = {kPicBackground, titlePicture, kPicPanel, kPicItems};
  for (int32_t p : pictures) LoadCatalogueImage(p);
}

}  // namespace

void BeginSaveProgressScreen() {
  PreparePictures(kPicSaveTitle);
  BeginPage();
}

bool SaveProgressScreenFrame() {
  FrameInputState& in = FrameInput;
  DrawSlotPage(kPicSaveTitle);
  KeepHoverInside(30);
  DrawAllProgressSlots();
  if (in.event == INPUT_CLICK) in.event = INPUT_CONFIRM;
  bool chosen = in.event == INPUT_CONFIRM && in.hoveredButton >= 3;
  if (!chosen) {
    DrawMouseCursor();
    PresentFrame();
    // A closed window leaves the page without saving.
    if (PumpMessages() != -1) return false;
    in.hoveredButton = 0;
  }
  int32_t id = in.hoveredButton;
  if (id >= 3 && id <= 6) {
    if (SaveProgressSlot(id - 2) != 0) ShowSaveFailedNotice();
  }
  in.hoveredButton = 0;
  in.event = INPUT_NONE;
  return true;
}

void RunSaveProgressScreen() {
  BeginSaveProgressScreen();
  while (!SaveProgressScreenFrame()) {
  }
}

void BeginLoadProgressScreen() {
  PreparePictures(kPicLoadTitle);
  BeginPage();
}

bool LoadProgressScreenFrame() {
  FrameInputState& in = FrameInput;
  DrawSlotPage(kPicLoadTitle);
  if (PumpMessages() == -1) {
    SceneId = SCENE_TITLE;
    return true;
  }
  KeepHoverInside(75);
  DrawAllProgressSlots();
  // What the lit slot opens (the hub past chapter 1, else the script's
  // first slide) is decoded while the pointer is on it.
  if (in.hoveredButton >= 3 && in.hoveredButton <= 6 && !ProgressSlotEmpty(in.hoveredButton - 2))
  {
    if (SaveSlotTable[in.hoveredButton - 2 + 10].chapter > 1)
      ReadyScene(READY_HUB);
    else
      ReadyScriptStart(false);
  }
  if (in.event == INPUT_CLICK) in.event = INPUT_CONFIRM;
  if (in.event == INPUT_CONFIRM && in.hoveredButton >= 3) {
    int32_t id = in.hoveredButton;
    // An empty slot has nothing to load: the click does nothing, as on the
    // in-story slots, instead of starting the story with no money.
    if (id >= 3 && id <= 6 && !ProgressSlotEmpty(id - 2)) {
      SaveSlotLoadIndex = id - 2 + 10;
      LoadProgressSlot();
      in.hoveredButton = 0;
      return true;
    }
    if (id == kBackId) {
      if (LoadScreenFromTitle == 1) SceneId = SCENE_TITLE;
      in.hoveredButton = 0;
      return true;
    }
  }
  DrawMouseCursor();
  PresentFrame();
  return false;
}

void RunLoadProgressScreen() {
  BeginLoadProgressScreen();
  while (!LoadProgressScreenFrame()) {
  }
}

bool ProgressSlotEmpty(int32_t slot) {
  if (slot < 1 || slot > 4) return true;
  const SaveSlot& s = SaveSlotTable[slot + 10];
  if (s.money != 0 || s.chapter != 0 || s.charmKind != 0) return false;
  for (uint8_t b : s.items)
    if (b != 0) return false;
  return true;
}

void DrawProgressSlot(int32_t slot, int x, int y) {
  if (slot < 1 || slot > 4) return;
  const SaveSlot& s = SaveSlotTable[slot + 10];
  if (ProgressSlotEmpty(slot)) {
    DrawTextWithFont(x + 30, y + 45, "データなし", Black(), FontSet.slotFont);
    return;
  }
  DrawNumberText(s.money, x + 200, y + 85);

  char stage[16] = "";
  if (s.chapter >= 1 && s.chapter <= 10) std::snprintf(stage, sizeof stage, "STAGE%d", static_cast<int>(s.chapter));
  else if (s.chapter == 11) std::snprintf(stage, sizeof stage, "ENDAFTER");
  if (stage[0]) DrawTextWithFont(x + 30, y + 45, stage, Black(), FontSet.slotFont);
  DrawTextWithFont(x + 200, y + 45, s.items[SLOT_MODE_BYTE] == 1 ? "MODE:EASY" : "MODE:NORMAL", Black(),
                   FontSet.slotFont);

  LoadCatalogueImage(kPicItems);
  int32_t icons = ImageHandleOf(kPicItems);
  for (const ItemIcon& icon : kItemIcons)
    if (s.items[icon.itemByte] == 1)
      DrawPicturePart(x + icon.dx, y + icon.dy, icon.srcX, 0, icon.width, 40, icons, 1, 0);
  if (s.items[SLOT_ITEM_CHARM] == 1 && s.charmKind >= 1 && s.charmKind <= 6)
    DrawPicturePart(x + 120, y + 150, kCharmSrcX[s.charmKind], 0, 70, 40, icons, 1, 0);
}

namespace {

// Thumbnail pictures of the in-story slots, loaded when a panel first shows
// them and again after the slot was saved anew; -1 when there is none.
struct SlotThumbnail {
  int32_t handle = 0;
  int32_t version = -1;
};
SlotThumbnail g_thumbnails[9];

int32_t SlotThumbnailHandle(int32_t slot) {
  SlotThumbnail& t = g_thumbnails[slot];
  int w = 0, h = 0;
  bool stale = t.version != SlotThumbnailVersion[slot] ||
               (t.handle != 0 && t.handle != -1 && GetImageSize(t.handle, &w, &h) != 0);  // the kit was restarted
  if (stale) {
    if (t.handle != 0 && t.handle != -1) ReleaseImage(t.handle, 1);
    char path[32];
    SlotThumbnailPath(slot, path, sizeof path);
    std::string disk;
    // Deferred: asked by the loader (a page's way in, a save's next frame),
    // the file is read on a worker.
    t.handle = MapGamePath(path, 0, disk) == 0 ? LoadImageFileDeferred(path) : -1;
    t.version = SlotThumbnailVersion[slot];
  }
  return t.handle;
}

}  // namespace

void ReadySlotThumbnails() {
  const ReadyingGets gets;
  for (int32_t slot = 1; slot <= 8; ++slot)
    if (SaveSlotTable[slot].year >= 1) ReadyPictureHandle(SlotThumbnailHandle(slot));
}

void ForgetSlotThumbnails() {
  for (SlotThumbnail& t : g_thumbnails) t = SlotThumbnail{};
}

namespace {

// The caption is a whole script line, far wider than the panel, and the
// next panel starts where this one ends. A Shift-JIS byte is about half a
// cell of the panel font, so 25 bytes fill the room right of the date: the
// line shows in two such rows cut at whole characters, a longer one ending
// in an ellipsis.
void DrawSlotCaption(int x, int y, const char* caption) {
  constexpr int kRowBytes = 25;
  constexpr int kRows = 2;
  const char* p = caption;
  for (int row = 0; row < kRows && *p != '\0'; ++row) {
    auto fit = [p](int limit) {
      int n = 0;
      while (p[n] != '\0') {
        const int step = GetCharByteOffset(p + n, 1);
        if (step <= 0 || n + step > limit) break;
        n += step;
      }
      return n;
    };
    int n = fit(kRowBytes);
    const bool cut = row == kRows - 1 && p[n] != '\0';
    if (cut) n = fit(kRowBytes - 2);
    char text[kRowBytes + 3] = {};
    std::memcpy(text, p, static_cast<size_t>(n));
    if (cut) std::strcat(text, "…");
    DrawTextWithFont(x, y + 26 * row, text, MakeColorValue(255, 255, 255), FontSet.panelFont, 0, 0);
    if (n == 0) break;
    p += n;
  }
}

}  // namespace

void DrawSaveDateSlot(int32_t slot, int x, int y) {
  if (slot < 1 || slot > 8) return;
  const SaveSlot& s = SaveSlotTable[slot];
  if (s.year < 1) return;
  int32_t thumbnail = SlotThumbnailHandle(slot);
  if (thumbnail != 0 && thumbnail != -1) DrawPictureStretched(x + 5, y + 5, x + 125, y + 95, thumbnail, 0);
  char date[64];
  char time[64];
  std::snprintf(date, sizeof date, "%d年%d月%d日", static_cast<int>(s.year), static_cast<int>(s.month),
                static_cast<int>(s.day));
  std::snprintf(time, sizeof time, "%d時%d分", static_cast<int>(s.hour), static_cast<int>(s.minute));
  DrawTextWithFont(x + 140, y, date, Black(), FontSet.slotFont, 0, 0);
  DrawTextWithFont(x + 140, y + 30, time, Black(), FontSet.slotFont, 0, 0);
  DrawSlotCaption(x + 140, y + 70, s.caption);
}
