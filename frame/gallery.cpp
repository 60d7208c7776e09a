// The picture gallery's loop, its page and its viewer.
//
// Sections
//   1. Pages and slots
//   2. The loop
//   3. The page
//   4. The viewer
#include "frame/gallery.h"

#include <algorithm>
#include <iterator>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/scene_ready.h"
#include "frame/title_menus.h"
#include "platform/kit.h"
#include "story/cg_table.h"

GalleryRecord GalleryState;

// ---------------------------------------------------------------------------
// 1. Pages and slots
// ---------------------------------------------------------------------------

namespace {

enum SlotSource { SLOTS_FROM_TABLE, SLOTS_INTERFACE, SLOTS_ADDON };

struct GalleryPage {
  int32_t character, pose;
  int x, y;           // the standing picture
  int plateX;         // cell of picture 271
  int32_t slots;
  SlotSource source;
  int32_t pictures[5];  // interface or add-on picture of each slot
};

// Index 0 is unused so that the page number indexes directly.
constexpr GalleryPage kPages[kGalleryPages + 1] = {
    {},
    {18, 4, 20, 0, 0, 5, SLOTS_FROM_TABLE, {}},      // Shinmo
    {6, 4, 0, 0, 340, 5, SLOTS_FROM_TABLE, {}},      // Ayaka
    {3, 14, 0, 32, 680, 5, SLOTS_FROM_TABLE, {}},    // Nanami
    {28, 4, 0, 0, 1020, 5, SLOTS_FROM_TABLE, {}},    // Maika
    {5, 4, 0, 0, 3400, 4, SLOTS_FROM_TABLE, {}},     // Hinako
    {4, 4, 0, 100, 1360, 3, SLOTS_FROM_TABLE, {}},   // Saori
    {21, 4, -150, 0, 1700, 5, SLOTS_FROM_TABLE, {}}, // Tamaki
    {11, 10, 0, 50, 2720, 4, SLOTS_FROM_TABLE, {}},  // Syaruro
    {2, 4, 0, 0, 3060, 5, SLOTS_INTERFACE, {272, 273, 274, 275, 276}},  // Hotaru
    {1, 4, 0, 0, 3740, 2, SLOTS_INTERFACE, {283, 284}},                 // Tisato
    {51, 4, 0, 0, 2040, 3, SLOTS_ADDON, {25, 26, 27}},                  // Suzuna
    {52, 4, -100, 0, 2380, 3, SLOTS_ADDON, {22, 23, 24}},               // Mio
    {59, 4, 50, 50, 4080, 3, SLOTS_ADDON, {31, 32, 33}},                // Mizuho
    {60, 4, -100, 50, 4420, 4, SLOTS_ADDON, {52, 53, 54, 55}},          // Yayoi
};

constexpr int kSlotX[5] = {450, 620, 450, 620, 450};
constexpr int kSlotY[5] = {150, 150, 280, 280, 410};

constexpr int32_t kPageButtonIds = 10;  // ids 3..12
constexpr int32_t kLeftArrow = 9;
constexpr int32_t kRightArrow = 10;
constexpr int32_t kPageBack = 11;
constexpr int32_t kViewerBack = 3;
constexpr int32_t kLastVariantState = 7;

int32_t LastPage() { return AddonPacks.extraUnlock[ADDON_YAYOI] == 1 ? 14 : 13; }

// A page number from anywhere else is brought back into the table.
const GalleryPage& CurrentPage() {
  if (GalleryState.page < 1 || GalleryState.page > kGalleryPages) GalleryState.page = 1;
  GalleryCurrentPage = GalleryState.page;
  return kPages[GalleryState.page];
}

// The gallery's own pictures: those decoded on the kit's workers ahead of
// its first frame, and the small ones, which load whole.
constexpr int32_t kDecodedAheadPictures[] = {57, 58, 271, 132, 133, 135};
constexpr int32_t kSmallPictures[] = {136, 155, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284};

void LoadGalleryPictures() {
  for (int32_t id : kDecodedAheadPictures) LoadCatalogueImage(id);
  for (int32_t id : kSmallPictures) LoadCatalogueImage(id);
}

bool Confirmed() { return FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton >= 3; }

// The whole-screen picture a slot opens (or the variant a viewer step
// shows), looked up as the viewer does; 0 or -1 when it is not there (an
// add-on page whose pack is not installed). The picture kind and add-on mode
// are put back.
int32_t SlotPicture(int32_t scene, int32_t page) {
  const uint8_t kind = CurrentPictureKind, addon = AddonPictureMode;
  const int32_t found = LastFoundCataloguePosition;
  CurrentPictureKind = PICTURE_EVENT;
  AddonPictureMode = page >= 10 ? 1 : 0;
  const int32_t handle = GetPicture(FindPictureId(GetCgPictureId(scene, page)));
  CurrentPictureKind = kind;
  AddonPictureMode = addon;
  LastFoundCataloguePosition = found;
  return handle;
}

// Decoded on the kit's workers while the player is still on the slot or the
// picture before it: the opening frame then only draws it.
void ReadyGallerySlot(int32_t scene, int32_t page) {
  const ReadyingGets gets;
  if (IsCgSeen(scene, page) != 1) return;
  ReadyPictureHandle(SlotPicture(scene, page));
}

// What a page shows beside its frames, decoded on the kit's workers (the
// small thumbnails load whole now): the page an arrow turns to, while the
// arrow is lit, so that the turn's frame only draws. The look-ups are the
// page's own; the picture kind and add-on mode are put back.
void ReadyGalleryPage(int32_t page) {
  const ReadyingGets gets;
  const GalleryPage& p = kPages[page];
  const uint8_t kind = CurrentPictureKind, addon = AddonPictureMode;
  const int32_t found = LastFoundCataloguePosition;
  ReadyPictureHandle(ImageHandleOf(271));
  ReadyPictureHandle(LoadCharacterStanding(p.character, p.pose));
  for (int32_t slot = 1; slot <= p.slots; ++slot) {
    const int32_t scene = 10 * slot;
    if (IsCgSeen(scene, page) != 1) continue;
    switch (p.source) {
      case SLOTS_FROM_TABLE:
        CurrentPictureKind = PICTURE_EVENT;
        GetPictureThumbnail(GetCgPictureId(scene, page));
        break;
      case SLOTS_INTERFACE:
        ReadyPictureHandle(ImageHandleOf(p.pictures[slot - 1]));
        break;
      case SLOTS_ADDON:
        AddonPictureMode = 1;
        ReadyPictureHandle(GetPicture(p.pictures[slot - 1]));
        AddonPictureMode = addon;
        break;
    }
  }
  CurrentPictureKind = kind;
  AddonPictureMode = addon;
  LastFoundCataloguePosition = found;
}

// The large pictures one page shows alone (its standing picture and an
// add-on page's slot pictures), and the whole-screen pictures the viewer
// showed: let go once the page or viewer that drew them is left, so that
// the gallery holds about the page up and the one an arrow is lit for,
// not every page turned through. Let go on the frame after the one that
// last drew them, once the new page has drawn its own (an add-on page's slot
// shows the viewer's picture); a page turned back to is read ahead again on
// the lit arrow.
int32_t gDrawnPage = 0;
int32_t gViewed[8] = {};
int gViewedCount = 0;

void LetPageGo(int32_t page) {
  const GalleryPage& p = kPages[page];
  const uint8_t addon = AddonPictureMode;
  const int32_t found = LastFoundCataloguePosition;
  auto letGo = [](int32_t h) {
    if (h != 0 && h != -1) LetImagePixelsGo(h);
  };
  letGo(LoadCharacterStanding(p.character, p.pose));
  if (p.source == SLOTS_ADDON) {
    AddonPictureMode = 1;
    for (int32_t slot = 1; slot <= p.slots; ++slot)
      if (IsCgSeen(10 * slot, page) == 1) letGo(GetPicture(p.pictures[slot - 1]));
  }
  AddonPictureMode = addon;
  LastFoundCataloguePosition = found;
}

void LetViewedGo() {
  for (int i = 0; i < gViewedCount; ++i) LetImagePixelsGo(gViewed[i]);
  gViewedCount = 0;
}

int32_t PageAfterTurn(int32_t page, int32_t delta) {
  page += delta;
  if (page < 1) page = LastPage();
  if (page > LastPage()) page = 1;
  return page;
}

}  // namespace

bool ReadyGalleryPart(int part) {
  const ReadyingGets gets;
  const int32_t first = EditionFlag == 1 ? 14 : 1;
  constexpr int kSmallCount = static_cast<int>(std::size(kSmallPictures));
  constexpr int kSmallPerFrame = 3;
  switch (part) {
    case 0:
      // First what the page's first frame would otherwise decode itself.
      for (int32_t id : kDecodedAheadPictures) {
        LoadCatalogueImage(id);
        ReadyPictureHandle(ImageHandleOf(id));
      }
      ReadyPictureHandle(ImageHandleOf(0));
      ReadyPictureHandle(LoadCharacterStanding(kPages[first].character, kPages[first].pose));
      return false;
    default: {
      // The small ones a few a frame: each is read and decoded whole on the
      // game's thread as it loads.
      const int from = (part - 1) * kSmallPerFrame;
      if (from < kSmallCount) {
        for (int i = from; i < std::min(from + kSmallPerFrame, kSmallCount); ++i) LoadCatalogueImage(kSmallPictures[i]);
        return false;
      }
      ReadyGalleryPage(first);
      return true;
    }
  }
}

void ReadyGallery() {
  for (int part = 0; !ReadyGalleryPart(part); ++part) {
  }
}

// ---------------------------------------------------------------------------
// 2. The loop
// ---------------------------------------------------------------------------

void BeginGallery() {
  gDrawnPage = 0;
  gViewedCount = 0;
  GalleryState.page = EditionFlag == 1 ? 14 : 1;
  GalleryState.state = GALLERY_PAGE;
  GalleryState.leave = 0;
}

bool GalleryFrame() {
  // The one poll of the frame: the page and the viewer act on this event, so
  // a click that became confirm here is still a confirm when they look.
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  MoveKeyCursor();
  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;

  GalleryRecord& g = GalleryState;
  if (g.state == GALLERY_PAGE) {
    RunGalleryPage();
  } else if (g.state == GALLERY_VIEW_CHOSEN) {
    ViewGalleryPicture(g.chosenPicture);
  } else if (g.state > GALLERY_VIEW_CHOSEN && g.state <= kLastVariantState) {
    CurrentPage();
    ViewGalleryPicture(FindPictureId(GetCgPictureId(g.sceneBase + g.state - 2, g.page)));
  } else {
    g.state = GALLERY_PAGE;
  }

  if (g.leave == 1) return false;
  if (PumpMessages() == -1) {
    SceneId = SCENE_QUIT;
    return false;
  }
  DrawMouseCursor();
  PresentFrame();
  return true;
}

void RunGallery() {
  BeginGallery();
  while (GalleryFrame()) {
  }
}

// ---------------------------------------------------------------------------
// 3. The page
// ---------------------------------------------------------------------------

void DrawCgThumbnailIfSeen(int32_t scene, int y, int32_t pictureId, int x) {
  CurrentPictureKind = PICTURE_EVENT;
  if (IsCgSeen(scene, GalleryCurrentPage) != 1) return;
  DrawPictureStretched(x, y, x + 160, y + 120, GetPictureThumbnail(pictureId), 0);
}

namespace {

void DrawSlotPicture(const GalleryPage& p, int32_t page, int32_t slot) {
  const int32_t scene = 10 * slot;
  if (IsCgSeen(scene, page) != 1) return;
  const int x = kSlotX[slot - 1] + 5, y = kSlotY[slot - 1] + 5;
  switch (p.source) {
    case SLOTS_FROM_TABLE:
      DrawCgThumbnailIfSeen(scene, y, GetCgPictureId(scene, page), x);
      break;
    case SLOTS_INTERFACE:
      DrawPicture(x, y, ImageHandleOf(p.pictures[slot - 1]), 0);
      break;
    case SLOTS_ADDON:
      // The same picture is the episode's whole-screen scene: only its
      // slot's worth is shown here, so a full-size picture never covers
      // the page.
      AddonPictureMode = 1;
      SetClipRect(x, y, x + 160, y + 120);
      DrawPicture(x, y, GetPicture(p.pictures[slot - 1]), 0);
      SetClipRect(0, 0, KIT_SCREEN_WIDTH, KIT_SCREEN_HEIGHT);
      AddonPictureMode = 0;
      break;
  }
}

void TurnPage(int32_t delta) {
  WaitMilliseconds(300);
  const int32_t page = PageAfterTurn(GalleryState.page, delta);
  GalleryState.page = page;
  GalleryCurrentPage = page;
}

void OpenSlot(int32_t slot) {
  GalleryRecord& g = GalleryState;
  g.sceneBase = 10 * slot;
  if (IsCgSeen(g.sceneBase, g.page) != 1) return;
  // A seen picture that is not there (its pack removed) keeps its slot's
  // empty frame: opening it would show a blank screen.
  const int32_t shown = SlotPicture(g.sceneBase, g.page);
  if (shown == 0 || shown == -1) return;
  CurrentPictureKind = PICTURE_EVENT;
  g.state = GALLERY_VIEW_CHOSEN;
  AddonPictureMode = g.page >= 10 ? 1 : 0;
  g.chosenPicture = FindPictureId(GetCgPictureId(g.sceneBase, g.page));
}

}  // namespace

void RunGalleryPage() {
  LoadGalleryPictures();
  FrameInput.buttonCount = kPageButtonIds;
  const GalleryPage& p = CurrentPage();
  const int32_t page = GalleryState.page;
  GalleryState.thumbnailCount = p.slots;

  DrawPicture(0, 0, ImageHandleOf(57), 1);
  DrawPicturePart(450, 70, p.plateX, 0, 340, 80, ImageHandleOf(271), 1, 0);
  // An add-on character whose pack is not installed has no standing
  // picture: the page shows its plate and frames without one.
  const int32_t standing = SetSpeakerPicture(p.character, p.pose);
  if (standing != 0) DrawPicture(p.x, p.y, standing, 1);
  for (int32_t slot = 1; slot <= p.slots; ++slot)
    DrawPicture(kSlotX[slot - 1], kSlotY[slot - 1], ImageHandleOf(58), 1);
  for (int32_t slot = 1; slot <= p.slots; ++slot) DrawSlotPicture(p, page, slot);
  // After the page's own draws, which keep what this page shows too.
  LetViewedGo();
  if (gDrawnPage != 0 && gDrawnPage != page) LetPageGo(gDrawnPage);
  gDrawnPage = page;
  for (int32_t slot = 1; slot <= p.slots; ++slot)
    DrawImageButton(135, kSlotX[slot - 1], 170, kSlotY[slot - 1], 130, slot + 2);
  if (EditionFlag != 1) {
    DrawImageButton(133, 0, 50, 0, 50, kLeftArrow);
    DrawImageButton(132, 700, 50, 0, 50, kRightArrow);
  }
  DrawImageButton(0, 720, 75, 570, 30, kPageBack);
  const int32_t hovered = FrameInput.hoveredButton;
  if (hovered >= 3 && hovered <= 2 + p.slots) ReadyGallerySlot(10 * (hovered - 2), page);
  if (EditionFlag != 1 && (hovered == kLeftArrow || hovered == kRightArrow))
    ReadyGalleryPage(PageAfterTurn(page, hovered == kLeftArrow ? -1 : +1));
  if (hovered == kPageBack) ReadyScene(READY_TITLE);

  if (!Confirmed()) return;
  const int32_t id = FrameInput.hoveredButton;
  if (id >= 3 && id <= 7) {
    OpenSlot(id - 2);
  } else if (id == kLeftArrow) {
    TurnPage(-1);
  } else if (id == kRightArrow) {
    TurnPage(+1);
  } else if (id == kPageBack) {
    CurrentPictureKind = PICTURE_BACKGROUND;
    GalleryState.leave = 1;
    MenuPageId = EditionFlag == 1 ? MENU_SHORT_TITLE : MENU_TITLE;
  }
  FrameInput.hoveredButton = 0;
}

// ---------------------------------------------------------------------------
// 4. The viewer
// ---------------------------------------------------------------------------

void ViewGalleryPicture(int32_t pictureId) {
  const int32_t shown = GetPicture(pictureId);
  DrawPicture(0, 0, shown, 1);
  if (shown != 0 && shown != -1 && gViewedCount < 8 &&
      (gViewedCount == 0 || gViewed[gViewedCount - 1] != shown))
    gViewed[gViewedCount++] = shown;
  DrawImageButton(0, 720, 75, 570, 30, kViewerBack);
  {
    const GalleryRecord& g = GalleryState;
    const int32_t s = g.state;
    if (s >= 2 && s <= 5 && HasNextCgVariant(g.sceneBase + s - 2, g.page) == 1)
      ReadyGallerySlot(g.sceneBase + s - 1, g.page);
  }
  if (FrameInput.event != INPUT_CONFIRM || FrameInput.hoveredButton != kViewerBack) return;
  GalleryRecord& g = GalleryState;
  const int32_t s = g.state;
  if (s >= 2 && s <= 5 && HasNextCgVariant(g.sceneBase + s - 2, g.page) == 1) {
    g.state = s + 1;
  } else {
    g.state = GALLERY_PAGE;
    // Back on the page every look-up is of the base pictures again: the
    // add-on mode of pages 10..14 would otherwise hide the thumbnails of the
    // story pages the player turns to next.
    AddonPictureMode = 0;
  }
  FrameInput.hoveredButton = 0;
}
