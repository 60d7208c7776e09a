// The item shop: its rows, which of them are offered, buying, and the
// description panel of the pointed row.
//
// Sections
//   1. The rows and their flags
//   2. Owned items and the money copies
//   3. RunShopScreen
//   4. DrawShopDescription
#include "story/shop.h"

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/save_notice.h"
#include "frame/save_slots.h"
#include "frame/scene_entries.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "rules/score_digits.h"
#include "story/hub_state.h"

// ---------------------------------------------------------------------------
// 1. The rows and their flags
// ---------------------------------------------------------------------------

uint8_t ShopRowUnlockFlags[kShopFlagCopies][kShopRowLast + 1] = {};
// Set to 1, together with HubState going back to HUB_MAP, when the back button is confirmed on the
// shop screen.
uint8_t ShopLeaveFlag = 0;

// Indexed by shop row, so the first four entries stay empty. Each row's y grows by 35 from 90,
// which matches the 35-pixel band that DrawShopDescription tests: row 4 covers y 90 to 125, row 5
// covers 125 to 160, and so on.
const ShopItem ShopItems[kShopRowLast + 1] = {
    {}, {}, {}, {},
    {ITEM_START_EXCHANGE, 2000, 0, 35, 90, 1, 200},
    {ITEM_EXTRA_HAN, 10000, 120, 35, 125, 5, 1000},
    {ITEM_STACKING_CHARM, 10000, 160, 35, 160, 2, 1800},
    {ITEM_KAN_WANTED_TILE, 10000, 200, 35, 195, 4, 600},
    {ITEM_FOG, 10000, 80, 35, 230, 7, 1400},
    {ITEM_DORA_CHANGE, 15000, 40, 35, 265, 8, 400},
    {ITEM_LAST_TILE_WIN, 15000, 240, 35, 300, 9, 800},
    {ITEM_IPPATSU_STICK, 20000, 280, 35, 335, 3, 1600},
    {ITEM_MAGIC_STONE, 25000, 320, 35, 370, 6, 1200},
    {ITEM_PEEK, 5000, 360, 35, 405, 11, 2200},
    {ITEM_NO_EXCHANGE, 5000, 400, 35, 440, 10, 2000},
    {ITEM_HAND_SWAP, 5000, 440, 35, 475, 12, 3400},
    {ITEM_TAKE_DISCARD, 10000, 480, 40, 510, 13, 3600},
    {ITEM_OLD_SCORING, 20000, 520, 40, 545, 14, 3800},
};

namespace {

enum ShopPicture : int32_t {
  PIC_BACK_BUTTON = 0,
  PIC_PANEL = 84,       // "BUYSERI.png"
  PIC_SIGN = 85,        // "OSINAG.png"
  PIC_ROWS = 88,        // "SHOPMENU.png"
  PIC_MONEY_PANEL = 89, // "BPHJ.png"
  PIC_ITEM_CELLS = 234, // "ZA2SKILL.png"
};
constexpr int32_t kBackgroundPicture = 46;
constexpr int32_t kKeeper = 53;
constexpr int32_t kBackButton = 3;

// The shop row each add-on pack 1..5 brings.
constexpr int32_t kPackRow[6] = {0, 13, 14, 15, 16, 17};

// Bounds for the tables indexed by row; every lookup below checks a row with this before it
// touches ShopItems or ShopRowUnlockFlags.
bool IsRow(int32_t row) { return row >= kShopRowFirst && row <= kShopRowLast; }

}  // namespace

// The same flag is written into every copy, so the copy the buttons read and the copy the
// description reads never disagree about a row.
void SetShopRowUnlocked(int32_t row, uint8_t flag) {
  if (!IsRow(row)) return;
  for (auto& copy : ShopRowUnlockFlags) copy[row] = flag;
}

void UnlockShopRowsForChapter(int32_t chapter) {
  // Chapter rows open three past the chapter number, capped at 12. For example, chapter 5 opens
  // rows up to 8, and chapter 9 or later opens up to 12.
  const int32_t last = chapter + 3 < 12 ? chapter + 3 : 12;
  for (int32_t row = kShopRowFirst; row <= last; ++row) SetShopRowUnlocked(row, 1);
  // Pack rows open only when that pack's extraUnlock is exactly 1, whatever the chapter.
  for (int32_t pack = ADDON_SUZUNA; pack <= ADDON_JURI; ++pack)
    if (AddonPacks.extraUnlock[pack] == 1) SetShopRowUnlocked(kPackRow[pack], 1);
}

// ---------------------------------------------------------------------------
// 2. Owned items and the money copies
// ---------------------------------------------------------------------------

uint8_t* OwnedItemByte(int32_t item) {
  // Maps an item id to its owned byte in StoryProgress.items. Any other id gives null, which
  // IsShopRowOffered treats as not offered.
  uint8_t* items = StoryProgress.items;
  switch (item) {
    case ITEM_EXTRA_HAN: return &items[SLOT_ITEM_EXTRA_HAN];
    case ITEM_STACKING_CHARM: return &items[SLOT_ITEM_CHARM];
    case ITEM_KAN_WANTED_TILE: return &items[SLOT_ITEM_KAN_WANTED_TILE];
    case ITEM_FOG: return &items[SLOT_ITEM_FOG];
    case ITEM_DORA_CHANGE: return &items[SLOT_ITEM_DORA_CHANGE];
    case ITEM_LAST_TILE_WIN: return &items[SLOT_ITEM_LAST_TILE_WIN];
    case ITEM_IPPATSU_STICK: return &items[SLOT_ITEM_IPPATSU_STICK];
    case ITEM_MAGIC_STONE: return &items[SLOT_ITEM_MAGIC_STONE];
    case ITEM_START_EXCHANGE: return &items[SLOT_ITEM_START_EXCHANGE];
    case ITEM_NO_EXCHANGE: return &items[SLOT_ITEM_NO_EXCHANGE];
    case ITEM_PEEK: return &items[SLOT_ITEM_PEEK];
    case ITEM_HAND_SWAP: return &items[SLOT_ITEM_HAND_SWAP];
    case ITEM_TAKE_DISCARD: return &items[SLOT_ITEM_TAKE_DISCARD];
    case ITEM_OLD_SCORING: return &items[SLOT_ITEM_OLD_SCORING];
    default: return nullptr;
  }
}

// A row is offered when its unlock flag is set in the chosen copy and its item is not owned yet,
// so a bought item drops out of the list and its description.
bool IsShopRowOffered(int32_t row, int flagCopy) {
  if (!IsRow(row) || flagCopy < 0 || flagCopy >= kShopFlagCopies) return false;
  if (ShopRowUnlockFlags[flagCopy][row] == 0) return false;
  const uint8_t* owned = OwnedItemByte(ShopItems[row].item);
  return owned != nullptr && *owned == 0;
}

void CopyHubMoneyToOtherCopies() {
  // The hub copy is the source: it overwrites every money copy, the progress record and the match
  // progress, so all of them hold the same amount afterwards.
  const int32_t money = StoryMoneyCopies[STORY_COPY_HUB];
  StoryProgress.money = money;
  for (int32_t& c : StoryMoneyCopies) c = money;
  gMatchProgress.storyMoney = money;
}

// ---------------------------------------------------------------------------
// 3. RunShopScreen
// ---------------------------------------------------------------------------

namespace {

// Purchase checks run in order and any failure returns with nothing changed. Money is taken only
// after every check passes.
void BuyRow(int32_t row) {
  // Only a row the player can see is sold: a hovered id left over from
  // another screen must not buy a locked row.
  if (!IsShopRowOffered(row, kShopButtonFlags)) return;
  const ShopItem& it = ShopItems[row];
  int32_t& money = StoryMoneyCopies[STORY_COPY_HUB];
  // Money equal to the price is enough: with 2000 the first item sells and leaves 0.
  if (money < it.price) return;
  // The charm is sold only while no charm kind is held; buying it sets the kind to random.
  if (it.item == ITEM_STACKING_CHARM) {
    if (StoryProgress.charmKind != CHARM_NONE) return;
    StoryProgress.charmKind = CHARM_RANDOM;
  }
  money -= it.price;
  *OwnedItemByte(it.item) = 1;
}

}  // namespace

// Readies the hub pictures for the background and the keeper before the screen is shown.
void ReadyShopScreen() { ReadyHubScreenPictures(kBackgroundPicture, kKeeper); }

// Runs one frame: it draws the whole screen first and then acts on at most one confirmed button.
void RunShopScreen() {
  const int32_t background = GetPicture(kBackgroundPicture);
  const int32_t keeper = SetSpeakerPicture(kKeeper, 4);
  for (int32_t id : {PIC_ITEM_CELLS, PIC_PANEL, PIC_SIGN, PIC_MONEY_PANEL}) Picture(id);
  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  FrameInput.event = INPUT_NONE;
  PollInputEvent();

  DrawPicture(0, 0, background, 1);
  DrawPicture(400, 50, keeper, 1);
  DrawPicture(30, 15, Picture(PIC_SIGN), 1);
  DrawPicturePart(500, 30, 0, 0, 278, 90, Picture(PIC_MONEY_PANEL), 1, 0);
  DrawNumberText(24000, 650, 90);
  DrawNumberText(StoryMoneyCopies[STORY_COPY_HUB], 650, 45);
  DrawShopDescription();
  DrawImageButton(PIC_BACK_BUTTON, 720, 75, 560, 30, kBackButton);
  for (int32_t row = kShopRowFirst; row <= kShopRowLast; ++row) {
    if (!IsShopRowOffered(row, kShopButtonFlags)) continue;
    const ShopItem& it = ShopItems[row];
    DrawSheetButton(PIC_ROWS, 35, 390, it.y, it.sheetY, it.sheetHeight, row);
  }

  const int32_t mx = FrameInput.mouseX, my = FrameInput.mouseY;
  // The pointer must lie inside the row column or the back-button corner. Outside both, the event
  // and the hovered id are cleared so that nothing gets confirmed.
  const bool inRows = mx >= 35 && mx <= 355 && my >= 90 && my <= 580;
  const bool inBack = mx >= 670 && mx <= 800 && my >= 550 && my <= 600;
  if (!inRows && !inBack) {
    FrameInput.event = INPUT_NONE;
    FrameInput.hoveredButton = 0;
    return;
  }
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (FrameInput.event != INPUT_CONFIRM) return;
  const int32_t id = FrameInput.hoveredButton;
  // Ids below the back button belong to nothing on this screen.
  if (id < kBackButton) return;
  if (id == kBackButton) {
    HubState = HUB_MAP;
    ShopLeaveFlag = 1;
    return;
  }
  if (IsRow(id)) BuyRow(id);
  // The money copies are synced and the save file is written for every confirmed row id, whether
  // or not BuyRow went through.
  CopyHubMoneyToOtherCopies();
  if (WriteSaveIniFile() != 0) ShowSaveFailedNotice();
  // One purchase and one write per click: the press held on, and its
  // release, buy nothing more.
  BeginPage();
}

// ---------------------------------------------------------------------------
// 4. DrawShopDescription
// ---------------------------------------------------------------------------

void DrawShopDescription() {
  // Text 0 is the panel shown when the pointer is not over an offered row.
  int32_t text = 0;
  const int32_t mx = FrameInput.mouseX, my = FrameInput.mouseY;
  // The loop stops at the first row whose band holds the pointer, even when that row is locked. A
  // locked row therefore leaves text 0 and draws no item cell.
  if (mx >= 35 && mx <= 425) {
    for (int32_t row = kShopRowFirst; row <= kShopRowLast; ++row) {
      const ShopItem& it = ShopItems[row];
      if (my < it.y || my > it.y + 35) continue;
      if (IsShopRowOffered(row, kShopDescriptionFlags)) {
        DrawPicturePart(450, 350, it.cellX, 0, 200, 100, Picture(PIC_ITEM_CELLS), 1, 0);
        text = it.text;
      }
      break;
    }
  }
  DrawPicture(430, 450, Picture(PIC_PANEL), 1);
  const TextPanelRecord& panel = ShopTable[text];
  const ColorValue black = MakeColorValue(0, 0, 0);
  // Draws at most four lines, even when the panel has a larger count.
  for (int32_t i = 0; i < panel.count && i < 4; ++i)
    DrawTextWithFont(450, 460 + 25 * i, panel.lines[i], black, FontSet.panelFont);
}
