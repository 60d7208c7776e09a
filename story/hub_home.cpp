// The sisters' home (inventory, save, load, title, the ending when it is
// due) and the inventory page with the money and the owned items.
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/scene_entries.h"
#include "frame/save_screens.h"
#include "frame/save_slots.h"
#include "frame/scene_ready.h"
#include "platform/kit.h"
#include "rules/score_digits.h"
#include "story/hub_state.h"
#include "story/script_open.h"
#include "story/shop.h"

namespace {

constexpr int32_t kHomePicture = 29;        // PictureCatalogue
constexpr int32_t kHomeMenuPicture = 76;    // "MYHOUSESEL.png"
constexpr int32_t kStatusPicture = 119;     // "ステータス画面.png"
constexpr int32_t kItemIconPicture = 189;   // "ITEMSETPRM.png"
constexpr int32_t kBackPicture = 0;         // "戻る.png"
constexpr int32_t kEndingScript = 11;       // "txt\YZMED.txt"
constexpr int32_t kEndingChapter = 10;
constexpr int32_t kMoneyFloor = 5000;
constexpr int32_t kMoneyGift = 10000;

enum HomeButton : int32_t {
  HOME_INVENTORY = 3,
  HOME_SAVE = 4,
  HOME_LOAD = 5,
  HOME_BACK = 6,
  HOME_TITLE = 7,
};

void StartEndingScript() {
  if (!OpenScriptById(kEndingScript)) {
    gHubFlags.endingRefused = 1;
    return;
  }
  StartScriptPlayback();
  gHubFlags.scriptStarted = 1;
}

// Icons of the owned items: position and source x in "ITEMSETPRM.png". The
// hand-swap and take-discard icons take the free places at the end of the
// last row, so no icon covers another.
struct ItemIcon {
  int32_t slotByte;
  int32_t x, y, srcX;
};
constexpr ItemIcon kItemIcons[] = {
    {SLOT_ITEM_EXTRA_HAN, 10, 300, 0},
    {SLOT_ITEM_KAN_WANTED_TILE, 290, 300, 320},
    {SLOT_ITEM_FOG, 430, 300, 480},
    {SLOT_ITEM_DORA_CHANGE, 10, 380, 640},
    {SLOT_ITEM_LAST_TILE_WIN, 150, 380, 800},
    {SLOT_ITEM_IPPATSU_STICK, 290, 380, 960},
    {SLOT_ITEM_MAGIC_STONE, 430, 380, 1120},
    {SLOT_ITEM_START_EXCHANGE, 10, 460, 1280},
    {SLOT_ITEM_NO_EXCHANGE, 150, 460, 2240},
    {SLOT_ITEM_PEEK, 290, 460, 2400},
    {SLOT_ITEM_HAND_SWAP, 430, 460, 2560},
    {SLOT_ITEM_TAKE_DISCARD, 570, 460, 2720},
};
// By charm kind 1..6.
constexpr int32_t kCharmIconX[7] = {0, 160, 1440, 1600, 1760, 1920, 2080};

}  // namespace

void ReadyHomeScreen() { ReadyHubScreenPictures(kHomePicture, 0); }

// The heroine beside the status page.
void ReadyInventoryScreen() { ReadyHubScreenPictures(0, 1); }

void RunHomeScreen() {
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  DrawPicture(0, 0, GetPicture(kHomePicture), 1);
  if (StoryMoneyCopies[STORY_COPY_HUB] <= kMoneyFloor) SetStoryMoneyEverywhere(kMoneyGift);
  if (StoryChapterCopies[STORY_COPY_HUB] == kEndingChapter && gHubFlags.endingRefused == 0) StartEndingScript();

  DrawImageButton(kBackPicture, 720, 75, 570, 30, HOME_BACK);
  DrawSheetButton(kHomeMenuPicture, 300, 200, 300, 0, 50, HOME_INVENTORY);
  DrawSheetButton(kHomeMenuPicture, 300, 200, 350, 50, 50, HOME_SAVE);
  DrawSheetButton(kHomeMenuPicture, 300, 200, 400, 100, 50, HOME_LOAD);
  DrawSheetButton(kHomeMenuPicture, 300, 200, 450, 150, 50, HOME_TITLE);

  switch (FrameInput.hoveredButton) {
    case HOME_INVENTORY: ReadyScene(READY_INVENTORY); break;
    case HOME_SAVE: ReadyScene(READY_SAVE_PAGE); break;
    case HOME_LOAD: ReadyScene(READY_LOAD_PAGE); break;
    default: break;
  }

  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (FrameInput.event != INPUT_CONFIRM || FrameInput.hoveredButton < HOME_INVENTORY) return;
  // The load page goes back to the home, not to the title.
  LoadScreenFromTitle = 0;
  switch (FrameInput.hoveredButton) {
    case HOME_INVENTORY: HubState = HUB_INVENTORY; break;
    case HOME_SAVE:
      RunSaveProgressScreen();
      HubState = HUB_MAP;
      break;
    case HOME_LOAD:
      RunLoadProgressScreen();
      HubState = HUB_MAP;
      break;
    case HOME_BACK: HubState = HUB_MAP; break;
    case HOME_TITLE: gHubFlags.quit = 1; break;
    default: break;
  }
  FrameInput.hoveredButton = 0;
}

void RunInventoryScreen() {
  Picture(kStatusPicture);
  Picture(kItemIconPicture);
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  DrawPicture(0, 0, Picture(kStatusPicture), 1);
  DrawPicture(450, 0, SetSpeakerPicture(1, 4), 1);
  DrawNumberText(StoryMoneyCopies[STORY_COPY_HUB], 30, 180);

  const int32_t icons = Picture(kItemIconPicture);
  const SaveSlot& live = StoryProgress;
  for (const ItemIcon& icon : kItemIcons)
    if (live.items[icon.slotByte] != 0) DrawPicturePart(icon.x, icon.y, icon.srcX, 0, 160, 80, icons, 1, 0);
  // A charm kind from a damaged save shows no icon rather than a wrong cell.
  if (live.items[SLOT_ITEM_CHARM] != 0 && live.charmKind >= 1 && live.charmKind <= 6)
    DrawPicturePart(150, 300, kCharmIconX[live.charmKind], 0, 160, 80, icons, 1, 0);

  DrawImageButton(kBackPicture, 720, 75, 570, 30, HOME_BACK);
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (FrameInput.event != INPUT_CONFIRM || FrameInput.hoveredButton != HOME_BACK) return;
  FrameInput.hoveredButton = 0;
  FrameInput.keyCursor = 0;
  SetMousePosition(300, 300);
  HubState = HUB_HOME;
}
