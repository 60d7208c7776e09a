// The free-match set-up wizard: its loop, its chrome and one function per step.
//
// Sections
//   1. Entry and the frame loop
//   2. Option labels
//   3. Steps
#include "frame/free_match_setup.h"

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/save_slots.h"
#include "frame/scene_ready.h"
#include "netplay/net_setup.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "story/shop.h"

FreeMatchSetupRecord FreeMatchSetup;

namespace {

constexpr int32_t kStartMoney = 30000;
constexpr int32_t kSetupButtonIds = 25;  // ids 3..27

// Button ids the wizard's chrome keeps in every step that shows it.
constexpr int32_t kBackButton = 14;
constexpr int32_t kOwnCharacterButton = 15;
constexpr int32_t kShopButton = 16;

// Shop rows each add-on pack 1..5 brings.
constexpr int32_t kPackShopRow[6] = {0, 14, 13, 15, 16, 17};

bool Confirmed() { return FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton >= 3; }

// The back, own-character and shop buttons of steps 1, 2, 3 and 8.
void HandleChromeButtons(int32_t id) {
  FreeMatchSetupRecord& s = FreeMatchSetup;
  switch (id) {
    case kBackButton:
      s.leave = 1;
      MenuPageId = MENU_TITLE;
      SceneId = SCENE_TITLE;
      s.step = SETUP_STEP_MODE;
      break;
    case kOwnCharacterButton:
      ResetGridPicks();
      s.step = SETUP_STEP_OWN_CHARACTER;
      break;
    case kShopButton:
      s.step = SETUP_STEP_SHOP;
      break;
    default:
      break;
  }
}

// The character step draws the grid over the whole screen, so the chrome
// under it is neither drawn nor hit-tested there: its buttons share ids with
// grid slots and would pick a character from under a name plate.
void DrawChrome() {
  DrawPicture(0, 0, ImageHandleOf(40), 1);
  if (FreeMatchSetup.step == SETUP_STEP_OWN_CHARACTER) return;
  DrawImageButton(0, 720, 75, 570, 30, kBackButton);
  DrawPicturePart(150, 50, 800, 0, 100, 100, ImageHandleOf(307), 1, 0);
  DrawImageButton(177, 150, 100, 50, 100, kShopButton);
  DrawPicture(350, 50, ImageHandleOf(309), 1);
  DrawImageButton(177, 350, 100, 50, 100, kOwnCharacterButton);
  if (FrameInput.hoveredButton == kShopButton) ReadyScene(READY_SHOP);
  if (FrameInput.hoveredButton == kOwnCharacterButton) ReadyScene(READY_CHARACTER_GRID);
}

void ModeStep();
void SeatStep();
void StartStep();
void ShopStep();
void OwnCharacterStep();
void NetworkStep();

void RunStep() {
  switch (FreeMatchSetup.step) {
    case SETUP_STEP_MODE: ModeStep(); break;
    case SETUP_STEP_SEATS: SeatStep(); break;
    case SETUP_STEP_START: StartStep(); break;
    case SETUP_STEP_SHOP: ShopStep(); break;
    case SETUP_STEP_OWN_CHARACTER: OwnCharacterStep(); break;
    case SETUP_STEP_NETWORK: NetworkStep(); break;
    default: FreeMatchSetup.step = SETUP_STEP_MODE; break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 1. Entry and the frame loop
// ---------------------------------------------------------------------------

void BeginFreeMatchSetup() {
  for (int32_t id : {40, 160, 307, 309}) LoadCatalogueImage(id);
  FreeMatchSetupRecord& s = FreeMatchSetup;
  if (s.moneyInitialised == 0) {
    SetStoryMoney(kStartMoney);
    gMatchProgress.storyMoney = kStartMoney;  // the progression module's own copy
    s.moneyInitialised = 1;
  }
  for (int32_t row = 4; row <= 12; ++row) SetShopRowUnlocked(row, 1);
  for (int32_t pack = 1; pack <= 5; ++pack)
    if (AddonPacks.extraUnlock[pack] == 1) SetShopRowUnlocked(kPackShopRow[pack], 1);
  s.step = SETUP_STEP_MODE;
  s.leave = 0;
}

bool FreeMatchSetupFrame() {
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  FrameInput.buttonCount = kSetupButtonIds;
  MoveKeyCursor();
  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  if (PumpMessages() == -1) {
    SceneId = SCENE_QUIT;
    FreeMatchSetup.leave = 1;
    return false;
  }
  if (FreeMatchSetup.leave == 1) return false;
  DrawChrome();
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  const int32_t step = FreeMatchSetup.step;
  RunStep();
  // Leaving the wizard is a page change too, whichever page comes next.
  if (FreeMatchSetup.step != step || FreeMatchSetup.leave == 1) BeginPage();
  DrawMouseCursor();
  PresentFrame();
  return true;
}

void RunFreeMatchSetup() {
  BeginFreeMatchSetup();
  while (FreeMatchSetupFrame()) {
  }
  FreeMatchSetup.gridSetupMode = 0;
}

// ---------------------------------------------------------------------------
// 2. Option labels: cells of picture 160, the chosen one lit
// ---------------------------------------------------------------------------

namespace {

struct OptionLabel {
  int32_t option;
  int x, y;
  int srcY;
  int32_t buttonId;
};

constexpr OptionLabel kModeLabels[] = {
    {FREE_MODE_PLAY, 100, 200, 0, 3},
    {FREE_MODE_WATCH, 300, 200, 100, 4},
    {FREE_MODE_NETWORK, 500, 200, 50, 5},
};
constexpr OptionLabel kSeatLabels[] = {
    {FREE_SEATS_TWO, 100, 250, 150, 6},
    {FREE_SEATS_FOUR, 300, 250, 200, 7},
};

template <size_t N>
void DrawOptionLabels(const OptionLabel (&labels)[N], int32_t chosen, bool withButtons) {
  for (const OptionLabel& l : labels) {
    DrawPicturePart(l.x, l.y, l.option == chosen ? 200 : 0, l.srcY, 200, 50, ImageHandleOf(160), 1, 0);
    if (withButtons) DrawImageButton(158, l.x, 200, l.y, 50, l.buttonId);
  }
}

}  // namespace

void DrawSetupModeOptions(bool withButtons) {
  DrawOptionLabels(kModeLabels, FreeMatchSetup.modeOption, withButtons);
}

void DrawSetupSeatOptions(bool withButtons) {
  DrawOptionLabels(kSeatLabels, FreeMatchSetup.seatOption, withButtons);
}

// ---------------------------------------------------------------------------
// 3. Steps
// ---------------------------------------------------------------------------

namespace {

void ModeStep() {
  DrawSetupModeOptions(true);
  if (!Confirmed()) return;
  FreeMatchSetupRecord& s = FreeMatchSetup;
  switch (FrameInput.hoveredButton) {
    case 3: s.modeOption = FREE_MODE_PLAY; s.step = SETUP_STEP_SEATS; break;
    case 4: s.modeOption = FREE_MODE_WATCH; s.step = SETUP_STEP_SEATS; break;
    case 5: s.modeOption = FREE_MODE_NETWORK; s.step = SETUP_STEP_NETWORK; break;
    default: HandleChromeButtons(FrameInput.hoveredButton); break;
  }
}

void SeatStep() {
  DrawSetupModeOptions(false);
  DrawSetupSeatOptions(true);
  if (!Confirmed()) return;
  FreeMatchSetupRecord& s = FreeMatchSetup;
  switch (FrameInput.hoveredButton) {
    case 6: s.seatOption = FREE_SEATS_TWO; s.step = SETUP_STEP_START; break;
    case 7: s.seatOption = FREE_SEATS_FOUR; s.step = SETUP_STEP_START; break;
    default: HandleChromeButtons(FrameInput.hoveredButton); break;
  }
}

void StartStep() {
  DrawSetupModeOptions(false);
  DrawSetupSeatOptions(false);
  DrawImageButton(7, 100, 100, 400, 50, 8);
  if (FrameInput.hoveredButton == 8) ReadyScene(READY_CHARACTER_GRID);
  if (!Confirmed()) return;
  FreeMatchSetupRecord& s = FreeMatchSetup;
  if (FrameInput.hoveredButton == 8) {
    s.leave = 1;
    s.gridSeatCount = s.seatOption;
    ResetGridPicks();
    MenuPageId = MENU_CHARACTER_GRID;
    return;
  }
  HandleChromeButtons(FrameInput.hoveredButton);
}

// The shop runs its own frames until its leave button is pressed.
void ShopStep() {
  while (ShopLeaveFlag == 0) {
    ClearDrawTarget(nullptr);
    GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
    if (PumpMessages() == -1) {
      SceneId = SCENE_QUIT;
      FreeMatchSetup.leave = 1;
      return;
    }
    RunShopScreen();
    DrawMouseCursor();
    PresentFrame();
  }
  ShopLeaveFlag = 0;
  FreeMatchSetup.step = SETUP_STEP_MODE;
}

void OwnCharacterStep() {
  FreeMatchSetup.gridSetupMode = 1;
  RunCharacterGrid();
}

// The network step's seat choice sits under join and host, which take the
// seat labels' own row.
constexpr OptionLabel kNetworkSeatLabels[] = {
    {FREE_SEATS_TWO, 100, 320, 150, 6},
    {FREE_SEATS_FOUR, 300, 320, 200, 7},
};

void NetworkStep() {
  DrawSetupModeOptions(false);
  DrawOptionLabels(kNetworkSeatLabels, FreeMatchSetup.seatOption, true);
  DrawSheetButton(160, 100, 200, 250, 250, 50, 3);
  DrawSheetButton(160, 300, 200, 250, 300, 50, 4);
  if (FrameInput.hoveredButton == 3 || FrameInput.hoveredButton == 4) ReadyScene(READY_NET_SETUP);
  if (!Confirmed()) return;
  const int32_t id = FrameInput.hoveredButton;
  if (id == 6 || id == 7) {
    FreeMatchSetup.seatOption = id == 6 ? FREE_SEATS_TWO : FREE_SEATS_FOUR;
    return;
  }
  // Two seats unless four were chosen: a four-seat flag left by the title's
  // Continue would otherwise make the host wait for three players.
  const bool four = FreeMatchSetup.seatOption == FREE_SEATS_FOUR;
  NetPlayerCount = four ? 4 : 2;
  NetFourSeatFlag = four ? 1 : 0;
  if (id == 3 || id == 4) {
    NetSetupPage = id == 3 ? NET_PAGE_JOIN : NET_PAGE_HOST;
    FreeMatchSetup.leave = 1;
    SceneId = SCENE_NET_SETUP;
    NetSetupEntryFlag = 0;
    return;
  }
  HandleChromeButtons(id);
}

}  // namespace
