// The character grid: sixteen faces (two only with their add-on packs), the
// plates of the picks made so far and, once the seats are filled, the
// question whether to start with them.
//
// Sections
//   1. Slots
//   2. Picks
//   3. The grid's frame
//   4. Starting the match
#include "frame/free_match_setup.h"

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/scene_ready.h"
#include "frame/sound_playback.h"
#include "match/items.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"

// ---------------------------------------------------------------------------
// 1. Slots
// ---------------------------------------------------------------------------

namespace {

struct GridSlot {
  int32_t character;
  int x, y;
  int32_t buttonId;
};

// Index 0 is no slot.
constexpr GridSlot kSlots[kGridSlots + 1] = {
    {0, 0, 0, 0},
    {1, 50, 380, 3},     // Tisato
    {2, 150, 380, 4},    // Hotaru
    {18, 250, 380, 5},   // Shinmo
    {6, 350, 380, 6},    // Ayaka
    {3, 450, 380, 7},    // Nanami
    {28, 550, 380, 8},   // Maika
    {5, 50, 480, 9},     // Hinako
    {4, 150, 480, 10},   // Saori
    {21, 250, 480, 11},  // Tamaki
    {11, 350, 480, 12},  // Syaruro
    {51, 450, 480, 13},  // Suzuna (add-on pack 1)
    {52, 550, 480, 14},  // Mio (add-on pack 2)
    {55, 650, 380, 15},  // Rumi
    {56, 650, 480, 16},  // Ofelia
    {59, 50, 280, 17},   // Mizuho, only with add-on pack 3
    {60, 650, 280, 21},  // Yayoi, only with add-on pack 4
};

constexpr int32_t kGridButtonIds = 26;  // ids 3..28
constexpr int32_t kYesButton = 18;
constexpr int32_t kNoButton = 19;
constexpr int32_t kBackButton = 20;
constexpr int32_t kFacePose = 4;

// A character of an add-on pack has pictures only with its pack: without
// it the slot is not offered at all.
bool SlotShown(int32_t slot) {
  if (slot == 11) return AddonPacks.extraUnlock[ADDON_SUZUNA] == 1;
  if (slot == 12) return AddonPacks.extraUnlock[ADDON_MIO] == 1;
  if (slot == 15) return AddonPacks.extraUnlock[ADDON_MIZUHO] == 1;
  if (slot == 16) return AddonPacks.extraUnlock[ADDON_YAYOI] == 1;
  return slot >= 1 && slot <= 14;
}

// The slot a button id stands for, shown or not; 0 for other ids.
int32_t SlotOfButtonId(int32_t buttonId) {
  if (buttonId >= 3 && buttonId <= 16) return buttonId - 2;
  if (buttonId == 17) return 15;
  if (buttonId == 21) return 16;
  return 0;
}

}  // namespace

int32_t GetGridCharacter(int32_t slot) {
  if (slot < 1 || slot > kGridSlots) return 0;
  return kSlots[slot].character;
}

// A slot whose pack is missing has no button: the keys land on its id all
// the same, and its character's pictures were never catalogued.
int32_t GridSlotOfButton(int32_t buttonId) {
  const int32_t slot = SlotOfButtonId(buttonId);
  return SlotShown(slot) ? slot : 0;
}

// ---------------------------------------------------------------------------
// 2. Picks
// ---------------------------------------------------------------------------

void PickHoveredSlot() {
  FreeMatchSetupRecord& s = FreeMatchSetup;
  const int32_t slot = GridSlotOfButton(FrameInput.hoveredButton);
  if (slot == 0 || s.picked[slot] != 0) return;
  if (s.pickCount < 0 || s.pickCount >= kGridPicks) return;
  s.picks[s.pickCount] = slot;
  if (s.gridSetupMode == 1) return;  // the player's own character is not a seat pick
  s.picked[slot] = 1;
  ++s.pickCount;
}

void FinishGridPick() {
  FrameInput.event = INPUT_NONE;
  FrameInput.hoveredButton = 0;
  FrameInput.keyCursor = 0;
  WaitMilliseconds(300);
  FreeMatchSetupRecord& s = FreeMatchSetup;
  const int32_t needed = s.gridSeatCount == FREE_SEATS_FOUR ? 4 : 2;
  if (s.pickCount >= needed) s.picksComplete = 1;
}

void ResetGridPicks() {
  FreeMatchSetupRecord& s = FreeMatchSetup;
  s.setupPickMade = 0;
  s.picksComplete = 0;
  for (int32_t& p : s.picks) p = 0;
  for (uint8_t& f : s.picked) f = 0;
  s.pickCount = 0;
  FrameInput.hoveredButton = 0;
  FrameInput.keyCursor = 0;
}

void DrawPickPlate(int32_t slot, int32_t pick, int x, int y) {
  if (slot < 1 || slot > kGridSlots || pick < 1 || pick > kGridPicks) return;
  const int frameX = (pick - 1) * 300;
  DrawPicturePart(x, y, frameX, 0, 300, 150, ImageHandleOf(179), 1, 0);
  DrawPicturePart(x, y, frameX, 0, 300, 150, ImageHandleOf(180), 1, 0);
  DrawPicturePart(x, y, 0, (slot - 1) * 150, 300, 150, ImageHandleOf(178), 1, 0);
}

// ---------------------------------------------------------------------------
// 3. The grid's frame
// ---------------------------------------------------------------------------

namespace {

constexpr int kPlateX[kGridPicks] = {50, 50, 450, 450};
constexpr int kPlateY[kGridPicks] = {30, 200, 30, 200};

void DrawGrid() {
  const FreeMatchSetupRecord& s = FreeMatchSetup;
  DrawPicture(0, 0, ImageHandleOf(182), 1);
  for (int32_t slot = 1; slot <= kGridSlots; ++slot) {
    if (!SlotShown(slot)) continue;
    const GridSlot& g = kSlots[slot];
    const int face = GetCharacterFaceMedium(g.character, kFacePose);
    if (slot <= 2)
      DrawPicture(g.x, g.y, face, 0);
    else
      DrawPicturePart(g.x, g.y, 0, 0, 100, 100, face, 0, 0);
    if (s.setupPickMade == 0) DrawImageButton(177, g.x, 100, g.y, 100, g.buttonId);
  }
  DrawImageButton(0, 720, 75, 570, 30, kBackButton);
  // Every badge, shown or not: a slot of a missing pack reads as not picked.
  for (int32_t slot = 1; slot <= kGridSlots; ++slot) {
    const GridSlot& g = kSlots[slot];
    DrawPicturePart(g.x, g.y, s.picked[slot] ? 100 : 0, 0, 100, 100, ImageHandleOf(285), 1, 0);
  }
  for (int32_t pick = 1; pick <= kGridPicks; ++pick)
    DrawPickPlate(s.picks[pick - 1], pick, kPlateX[pick - 1], kPlateY[pick - 1]);
  if (s.picksComplete == 1 || s.setupPickMade == 1) {
    DrawPicturePart(350, 150, 0, 0, 200, 30, ImageHandleOf(181), 1, 0);
    DrawSheetButton(181, 350, 100, 180, 30, 30, kYesButton);
    DrawSheetButton(181, 450, 100, 180, 60, 30, kNoButton);
    // The match that yes opens: its item screen and table, a step a frame
    // while the dialog is up.
    if (!ReadySceneStep(READY_ITEM_SCREEN))
      ReadySceneStep(s.gridSeatCount == FREE_SEATS_FOUR ? READY_FOUR_SEAT_TABLE : READY_TWO_SEAT_TABLE);
  }
}

// The set-up's character step: the player's own character, seat 1.
void ConfirmInSetupMode(int32_t id) {
  FreeMatchSetupRecord& s = FreeMatchSetup;
  const int32_t slot = GridSlotOfButton(id);
  // Only a slot makes the choice: the back or answer buttons pressed before
  // anything was chosen leave seat 1 as it was.
  if (s.setupPickMade == 0 && slot != 0) {
    PickHoveredSlot();
    BroadcastSeatCharacter(GetGridCharacter(slot), 1);
    s.setupPickMade = 1;
  }
  switch (id) {
    case kYesButton:
      s.step = SETUP_STEP_MODE;
      break;
    case kNoButton:
      ResetGridPicks();
      break;
    case kBackButton:
      ResetGridPicks();
      s.step = SETUP_STEP_MODE;
      break;
    default:
      break;
  }
}

void ConfirmOnTitlePage(int32_t id) {
  FreeMatchSetupRecord& s = FreeMatchSetup;
  if (id == kBackButton) {
    ResetGridPicks();
    s.modeOption = 0;
    s.seatOption = 0;
    PlayBgm(1);
    MenuPageId = MENU_TITLE;
    return;
  }
  if (s.picksComplete == 0) {
    PickHoveredSlot();
    FinishGridPick();
    return;
  }
  if (id == kYesButton) {
    StartFreeMatch();
  } else if (id == kNoButton) {
    ResetGridPicks();
  }
}

}  // namespace

namespace {

// The keys step over a hidden slot's id in the direction they move, so the
// cursor never rests on a face that is not there.
void StepOverHiddenSlots() {
  if (FrameInput.event != INPUT_UP && FrameInput.event != INPUT_DOWN) return;
  const int32_t step = FrameInput.event == INPUT_UP ? -1 : 1;
  auto hidden = [](int32_t id) {
    const int32_t slot = SlotOfButtonId(id);
    return slot != 0 && !SlotShown(slot);
  };
  int32_t id = FrameInput.hoveredButton;
  for (int guard = 0; guard < kGridButtonIds && hidden(id); ++guard) id = WrapButtonId(id + step);
  FrameInput.hoveredButton = FrameInput.keyCursor = id;
}

}  // namespace

void ReadyGridFaces() {
  const ReadyingGets gets;
  for (int32_t slot = 1; slot <= kGridSlots; ++slot)
    if (SlotShown(slot)) ReadyPictureHandle(GetCharacterFaceMedium(kSlots[slot].character, kFacePose));
}

// The grid acts on the event its caller (the title loop or the set-up) has
// already polled and moved the keyboard cursor with: polling again in the
// same frame would move a held key twice per frame and skip every other
// slot. The button count set here bounds the caller's move of the next frame.
void RunCharacterGrid() {
  for (int32_t id : {178, 179, 180, 181, 182, 285, 310}) LoadCatalogueImage(id);
  FrameInput.buttonCount = kGridButtonIds;
  StepOverHiddenSlots();
  DrawGrid();
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton >= 3) {
    const int32_t id = FrameInput.hoveredButton;
    if (FreeMatchSetup.gridSetupMode == 1)
      ConfirmInSetupMode(id);
    else
      ConfirmOnTitlePage(id);
  }
  FrameInput.event = INPUT_NONE;
}

// ---------------------------------------------------------------------------
// 4. Starting the match
// ---------------------------------------------------------------------------

void StartFreeMatch() {
  FreeMatchSetupRecord& s = FreeMatchSetup;
  gMatchProgress.watchMode = s.modeOption == FREE_MODE_WATCH ? MATCH_WATCH_MODE : 0;
  // No story stage follows into a free match.
  MatchItemState.owned[ITEM_OWNED_STORY_MATCH] = 0;
  MatchItemState.owned[ITEM_OWNED_NO_STAGE_EVENTS] = 0;
  MatchItemState.stageId = 0;
  MatchItemState.specialEpisodeCopy = 0;
  // A free match has no story opponent: without this the last story match's
  // entry would bring its music, reaction talk and four-seat rule bends.
  gMatchProgress.storyChapter = 0;
  BroadcastSeatCharacter(GetGridCharacter(s.picks[0]), 1);
  BroadcastSeatCharacter(GetGridCharacter(s.picks[1]), 2);
  if (s.gridSeatCount == FREE_SEATS_FOUR) {
    BroadcastSeatCharacter(GetGridCharacter(s.picks[2]), 3);
    BroadcastSeatCharacter(GetGridCharacter(s.picks[3]), 4);
    MatchSubState = MATCH_START_FOUR_SEAT;
  } else {
    MatchSubState = MATCH_START_TWO_SEAT;
  }
  SceneId = SCENE_MATCH;
  s.moneyInitialised = 1;
}
