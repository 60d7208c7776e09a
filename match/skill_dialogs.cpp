// The item dialog (the start-exchange confirm, the exchange and hand-swap
// pages, the take-a-discard pages), the peeks and the no-exchange countdowns.
//
// Sections
//   1. Helpers
//   2. The dialog loop and its confirm page
//   3. Exchange pages
//   4. Take-a-discard pages
//   5. Peeks
//   6. No exchange
#include <algorithm>
#include <cstring>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "match/four_seat_play.h"
#include "match/items.h"
#include "match/match_state.h"
#include "match/skills.h"
#include "match/tile_sprites.h"
#include "match/two_seat_play.h"
#include "netplay/net_match.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/hand_analysis.h"
#include "rules/match_state.h"
#include "rules/random_wall.h"
#include "rules/wall_draws.h"

// ---------------------------------------------------------------------------
// 1. Helpers
// ---------------------------------------------------------------------------

namespace {

// Image ids for the catalogue and button drawers, plus the button ids the pages test; the exchange
// pages' slot buttons use ids 3 to 15 and kExchangeConfirm sits just past them.
constexpr int32_t kTileButton = 194;
constexpr int32_t kConfirmButton = 27;
constexpr int32_t kYesNo = 6;
constexpr int32_t kExchangeAsk = 265;
constexpr int32_t kTwoSeatSelection = 266;
constexpr int32_t kFourSeatSelection = 267;
constexpr int32_t kPeekBand = 241;
constexpr int32_t kTakeBackground = 303;
constexpr int32_t kCountdownSprite = 298;
constexpr int32_t kExchangeConfirm = 16;

// Marks the button ids drawn on the current frame. RunItemDialog clears it before each page draws,
// and Confirmed accepts only marked ids, so an id still hovered from another page or frame cannot
// fire. The 160 entries cover the take-discard ids, which reach 10 + 30 * 3 + 29 = 129.
std::array<bool, 160> gShown{};

void Button(int32_t image, int x, int w, int y, int h, int32_t id) {
  DrawImageButton(image, x, w, y, h, id);
  // Ids outside 0..159 are drawn but never marked, so Confirmed never accepts them.
  if (id >= 0 && id < static_cast<int32_t>(gShown.size())) gShown[id] = true;
}

bool Confirmed(int32_t& id) {
  // True only for a confirm event whose hovered id was drawn this frame; id is written even when
  // the result is false.
  if (FrameInput.event != INPUT_CONFIRM) return false;
  id = FrameInput.hoveredButton;
  return id >= 0 && id < static_cast<int32_t>(gShown.size()) && gShown[id];
}

// Both flags count only when they are exactly 1.
bool IsNetMatch() { return MatchItemState.netMatch == 1; }
bool IsNetHost() { return MatchItemState.netHost == 1; }

// A called river entry carries the called mark.
bool IsCalledEntry(TileCode t) { return (t > 45 && t < 200) || t > 245; }

}  // namespace

// ---------------------------------------------------------------------------
// 2. The dialog loop and its confirm page
// ---------------------------------------------------------------------------

namespace {

void RunExchangeConfirmPage() {
  // The loop clears the draw target before each page, so the table of the dialog's seat mode is
  // redrawn under the question every frame.
  if (gSkills.dialogSeatMode == SEAT_MODE_FOUR) {
    DrawFourSeatTable();
  } else {
    DrawTwoSeatTable();
  }
  DrawPicture(300, 300, TablePicture(kExchangeAsk), 1);
  constexpr int32_t kYes = 7;
  constexpr int32_t kNo = 8;
  DrawSheetButton(kYesNo, 300, 80, 340, 0, 40, kYes);
  DrawSheetButton(kYesNo, 380, 80, 340, 40, 40, kNo);
  // DrawSheetButton does not go through Button, so the two ids are marked here; without this
  // Confirmed would reject both answers.
  gShown[kYes] = gShown[kNo] = true;
  int32_t id = 0;
  if (!Confirmed(id)) return;
  if (id == kYes) {
    gSkills.dialogPage =
        gSkills.dialogSeatMode == SEAT_MODE_FOUR ? DIALOG_START_EXCHANGE_FOUR_SEAT : DIALOG_START_EXCHANGE_TWO_SEAT;
    // The yes id 7 is also the id of slot button 7 on the exchange page, so the hover is cleared
    // rather than carried over to that page.
    FrameInput.hoveredButton = 0;
  } else if (id == kNo) {
    gSkills.dialogPage = DIALOG_CLOSED;
  }
}

void RunTwoSeatExchangePage();
void RunFourSeatExchangePage();
void RunTakeDiscardPageTwoSeat();
void RunTakeDiscardPageFourSeat();

}  // namespace

// Modal loop: each pass polls input, runs the current page once and presents a frame, until a page
// sets DIALOG_CLOSED or the message pump reports quit. Clearing exchangeSelected here makes every
// opening start with no slot selected.
void RunItemDialog() {
  FrameInput.buttonCount = 16;
  gSkills.exchangeSelected.fill(0);
  for (;;) {
    FrameInput.event = INPUT_NONE;
    PollInputEvent();
    MoveKeyCursor();
    ClearDrawTarget();
    GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
    // On quit the scene is switched and the loop left without closing the page, so dialogPage
    // keeps its value.
    if (PumpMessages() == -1) {
      SceneId = SCENE_QUIT;
      return;
    }
    // A mouse click is treated as a confirm, so clicks and confirm keys take the same path through
    // Confirmed.
    if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
    gShown.fill(false);
    // Saved before dispatch so that a change made by the page can be seen after it.
    const int32_t page = gSkills.dialogPage;
    switch (gSkills.dialogPage) {
      case DIALOG_CONFIRM: RunExchangeConfirmPage(); break;
      case DIALOG_START_EXCHANGE_TWO_SEAT:
      case DIALOG_HAND_SWAP_TWO_SEAT: RunTwoSeatExchangePage(); break;
      case DIALOG_START_EXCHANGE_FOUR_SEAT:
      case DIALOG_HAND_SWAP_FOUR_SEAT: RunFourSeatExchangePage(); break;
      case DIALOG_TAKE_DISCARD_TWO_SEAT: RunTakeDiscardPageTwoSeat(); break;
      case DIALOG_TAKE_DISCARD_FOUR_SEAT: RunTakeDiscardPageFourSeat(); break;
      // An unknown page closes the dialog.
      default: gSkills.dialogPage = DIALOG_CLOSED; break;
    }
    // A page change or the close swallows the click that made it, as every
    // page does: the table's turn menu under a closing dialog would take the
    // release of its 変更 click as a discard of the lit tile.
    if (gSkills.dialogPage != page) BeginPage();
    // Returns before presenting, so the closing frame is never shown.
    if (gSkills.dialogPage == DIALOG_CLOSED) return;
    DrawMouseCursor();
    PresentMatchFrame();
  }
}

// ---------------------------------------------------------------------------
// 3. Exchange pages
// ---------------------------------------------------------------------------

namespace {

// Each selected concealed slot k of a hand takes wall slot 105 + k, and the
// hand's tile goes into that slot in every copy; a slot already drawn is
// not touched.
void SwapSelectedWithWall(std::array<TileCode, HAND_SLOTS>& hand, int32_t last,
                          const std::array<uint8_t, 16>& selected) {
  const WallSlots& wall = gWall.Read(WallCopy::SKILLS);
  for (int k = 0; k <= last && k < HAND_SLOTS; ++k) {
    // Slot k's selection is kept at index 3 + k, the id of its slot button.
    if (!selected[3 + k]) continue;
    const int slot = SKILL_EXCHANGE_FIRST + k;
    if (slot < gRoundRecord.readPosition) continue;
    // The wall tile is read before the broadcast writes the hand tile into the same slot of every
    // copy, this one included. Example: with slot 2 selected, wall slot SKILL_EXCHANGE_FIRST + 2
    // receives hand[2] and hand[2] takes the old wall tile.
    const TileCode fromWall = wall[slot];
    BroadcastWallTile(hand[k], slot);
    hand[k] = fromWall;
  }
}

// Selection flips on a slot button; true when the confirm button was pressed.
bool HandleExchangeInput() {
  int32_t id = 0;
  if (!Confirmed(id)) return false;
  // A slot button toggles its selection and returns false so the page keeps running, after
  // clearing the event and hover and waiting 300 ms. Any other shown id except the confirm button
  // also returns false.
  if (id >= 3 && id <= 15) {
    gSkills.exchangeSelected[id] ^= 1;
    FrameInput.event = INPUT_NONE;
    FrameInput.hoveredButton = 0;
    WaitMilliseconds(300);
    return false;
  }
  return id == kExchangeConfirm;
}

void RunTwoSeatExchangePage() {
  DrawTwoSeatTable();
  const int32_t last = GetLastConcealedIndex(1);
  const int32_t selection = TablePicture(kTwoSeatSelection);
  for (int k = 0; k <= last && k < HAND_SLOTS; ++k) {
    // Slot k is button 3 + k at x = 2 + 40k (slot 3 at x = 122, id 6); selected slots show the
    // selection picture's part at x 40, the others its part at x 0.
    Button(kTileButton, 2 + 40 * k, TILE_W, 523, TILE_H, 3 + k);
    DrawPicturePart(2 + 40 * k, 523, gSkills.exchangeSelected[3 + k] ? 40 : 0, 0, 40, 57, selection, 1, 0);
  }
  Button(kConfirmButton, 702, 80, 523, 40, kExchangeConfirm);
  if (!HandleExchangeInput()) return;

  // Read before the swap: only the start exchange rebuilds the wall around both hands and involves
  // the network peer, while a hand swap changes only this hand.
  const bool start = gSkills.dialogPage == DIALOG_START_EXCHANGE_TWO_SEAT;
  SwapHandTilesWithWallTwoSeat(1, gSkills.exchangeSelected);
  if (start) {
    RebuildTwoSeatWallAroundHands();
    // The host only raises the redeal flag; the guest sends its selection instead, one byte per
    // slot after the kind byte, with the rest of the buffer zeroed.
    if (IsNetMatch() && IsNetHost()) NetMatchFlags.redeal = 1;
    if (IsNetMatch() && !IsNetHost()) {
      std::memset(NetMediumBuffer, 0, sizeof NetMediumBuffer);
      NetMediumBuffer[0] = NET_START_HAND_SWAP;
      for (int k = 0; k < HAND_SLOTS; ++k) NetMediumBuffer[1 + k] = gSkills.exchangeSelected[3 + k] ? 1 : 0;
      SendMediumMessage();
    }
  }
  // The hand has changed, so the test hand is reloaded and the waits recomputed before the dialog
  // closes.
  LoadTestHand(1);
  RecomputeWaits();
  gSkills.dialogPage = DIALOG_CLOSED;
}

void RunFourSeatExchangePage() {
  DrawFourSeatTable();
  const int32_t last = GetLastConcealedIndex(1);
  const int32_t selection = TablePicture(kFourSeatSelection);
  for (int k = 0; k <= last && k < HAND_SLOTS; ++k) {
    // Four-seat slots are narrower: button 3 + k at x = 48 + 34k, with the selection mark drawn 2
    // pixels to its right.
    Button(kTileButton, 48 + 34 * k, 37, 545, 48, 3 + k);
    if (gSkills.exchangeSelected[3 + k]) {
      DrawPicturePart(50 + 34 * k, 545, 33, 0, 34, 48, selection, 1, 0);
    } else {
      DrawPicturePart(50 + 34 * k, 545, 0, 0, 33, 47, selection, 1, 0);
    }
  }
  Button(kConfirmButton, 512, 80, 545, 40, kExchangeConfirm);
  if (!HandleExchangeInput()) return;
  // Both the start exchange and the hand swap take this path, with no wall rebuild and no network
  // step.
  SwapSelectedWithWall(gSeatHands.fourSeat[1], GetLastConcealedIndex(1), gSkills.exchangeSelected);
  SortFourSeatHand(1);
  LoadTestHand(1);
  RecomputeWaits();
  gSkills.dialogPage = DIALOG_CLOSED;
}

}  // namespace

void SwapHandTilesWithWallTwoSeat(int32_t seat, const std::array<uint8_t, 16>& selected) {
  // selected is indexed by button id, slot k at 3 + k, as the exchange pages fill it; the hand is
  // sorted after the swap.
  SwapSelectedWithWall(gSeatHands.twoSeat[seat], GetLastConcealedIndex(seat), selected);
  SortTwoSeatHand(seat);
}

void OpenHandSwapDialogTwoSeat() {
  FrameInput.hoveredButton = 0;
  gSkills.dialogPage = DIALOG_HAND_SWAP_TWO_SEAT;
  RunItemDialog();
}

void OpenHandSwapDialogFourSeat() {
  // The dialog does not open once the skills copy of the discard count is above 55.
  if (gDiscardCount.Read(DiscardCountCopy::SKILLS) > 55) return;
  FrameInput.hoveredButton = 0;
  gSkills.dialogPage = DIALOG_HAND_SWAP_FOUR_SEAT;
  RunItemDialog();
}

// ---------------------------------------------------------------------------
// 4. Take-a-discard pages
// ---------------------------------------------------------------------------

// The taken tile becomes the drawn tile (it also stays in its river: the
// skill is a cheat) and the skill is used up on every table.
void TakeRiverTile(TileCode code) {
  BroadcastCurrentTile(code);
  gTwoSeatTurnOptions[TURN_OPTION_TAKE_DISCARD] = 0;
  gFourSeat.options[TURN_OPTION_TAKE_DISCARD_FOUR_SEAT] = 0;
  SetNetTwoSeatTurnOption(NET_OPTION_TAKE_DISCARD, 0);
  gSkills.dialogPage = DIALOG_CLOSED;
}

namespace {

// River r's rows at y0 (entries 1..13) and y0 + 60 (14..26).
void DrawTakeRiver(int r, int y0, int32_t firstId, int32_t entries) {
  for (int e = 1; e <= entries; ++e) {
    // River entry e was copied to index 10 + e by the open functions; codes below 1 are empty
    // entries.
    const TileCode t = gSkills.takeRivers[r][10 + e];
    if (t < 1) continue;
    // Thirteen entries per row, 45 pixels apart: entry 14 goes to x = 0 on the second row.
    const int x = 45 * ((e - 1) % 13);
    const int y = e <= 13 ? y0 : y0 + 60;
    // Checked after the position is worked out, so a called entry leaves a gap and gets no button,
    // which means it cannot be taken.
    if (IsCalledEntry(t)) continue;
    DrawTileSprite(t, y, x);
    Button(kTileButton, x, TILE_W, y, TILE_H, firstId + e);
  }
}

void HandleTakeInput(int rivers, int32_t stride) {
  int32_t id = 0;
  if (!Confirmed(id)) return;
  for (int r = 0; r < rivers; ++r) {
    // Inverts the ids DrawTakeRiver gives: id 45 with stride 30 gives e = 35 for river 0 (out of
    // range) and e = 5 for river 1, so takeRivers[1][15] is taken. Entries up to 29 are accepted,
    // but only drawn ones get past Confirmed.
    const int32_t e = id - (10 + stride * r);
    if (e >= 1 && e <= 29) {
      TakeRiverTile(gSkills.takeRivers[r][10 + e]);
      return;
    }
  }
}

void RunTakeDiscardPageTwoSeat() {
  FrameInput.buttonCount = 56;
  DrawPicture(0, 250, TablePicture(kTakeBackground), 1);
  DrawPicture(0, 370, TablePicture(kTakeBackground), 1);
  // Index 11 holds each river's first drawn entry; when both are empty nothing could be taken, so
  // the dialog closes.
  if (gSkills.takeRivers[0][11] == 0 && gSkills.takeRivers[1][11] == 0) {
    gSkills.dialogPage = DIALOG_CLOSED;
    return;
  }
  // Opponent tiles are drawn face up for this page only; the table's setting is restored before
  // input is handled.
  const uint8_t faceUp = TilesFaceUp;
  TilesFaceUp = 1;
  DrawTakeRiver(0, 250, 10, 26);
  // River 1's ids start at 40, 30 past river 0's, which matches the stride HandleTakeInput uses.
  DrawTakeRiver(1, 370, 40, 26);
  TilesFaceUp = faceUp;
  HandleTakeInput(2, 30);
}

void RunTakeDiscardPageFourSeat() {
  FrameInput.buttonCount = 126;
  bool any = false;
  for (int r = 0; r < 4; ++r) {
    // Rows sit 120 pixels apart at y = 50, 170, 290 and 410, and river r's ids start at 10 + 30r.
    DrawPicture(0, 50 + 120 * r, TablePicture(kTakeBackground), 1);
    any = any || gSkills.takeRivers[r][11] != 0;
  }
  if (!any) {
    gSkills.dialogPage = DIALOG_CLOSED;
    return;
  }
  const uint8_t faceUp = TilesFaceUp;
  TilesFaceUp = 1;
  for (int r = 0; r < 4; ++r) DrawTakeRiver(r, 50 + 120 * r, 10 + 30 * r, FOUR_SEAT_RIVER_LEN - 1);
  TilesFaceUp = faceUp;
  HandleTakeInput(4, 30);
}

}  // namespace

void OpenTakeDiscardDialogTwoSeat() {
  FrameInput.hoveredButton = 0;
  CopyTwoSeatRivers();
  // Cleared first so that entries past a river's length stay 0 and read as empty.
  for (auto& row : gSkills.takeRivers) row.fill(0);
  for (int r = 0; r < 2; ++r)
    for (int e = 0; e < TWO_SEAT_RIVER_LEN; ++e) gSkills.takeRivers[r][10 + e] = gSkillsRivers[r + 1][e];
  // The background is loaded before the page first draws it.
  LoadCatalogueImage(kTakeBackground);
  gSkills.dialogPage = DIALOG_TAKE_DISCARD_TWO_SEAT;
  RunItemDialog();
}

void OpenTakeDiscardDialogFourSeat() {
  FrameInput.hoveredButton = 0;
  CopyFourSeatRiversToSkills();
  for (auto& row : gSkills.takeRivers) row.fill(0);
  // The drawing copy is the one that marks the called entries.
  const auto& rivers = gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_RIVERS);
  for (int r = 0; r < 4; ++r)
    for (int e = 0; e < FOUR_SEAT_RIVER_LEN; ++e) gSkills.takeRivers[r][10 + e] = rivers[r + 1][e];
  LoadCatalogueImage(kTakeBackground);
  gSkills.dialogPage = DIALOG_TAKE_DISCARD_FOUR_SEAT;
  RunItemDialog();
}

// ---------------------------------------------------------------------------
// 5. Peeks
// ---------------------------------------------------------------------------

// Only the seat's held slots: behind them a seat with melds keeps stale
// codes that are not in its hand.
void DrawPeekRow(int y, int32_t seat) {
  const uint8_t faceUp = TilesFaceUp;
  TilesFaceUp = 1;
  const int32_t last = GetLastConcealedIndex(seat);
  // Tiles come from gSkills.peekRow, which the caller fills with the seat's hand first; slot k is
  // drawn at x = 2 + 40k.
  for (int k = 0; k <= last && k < HAND_SLOTS; ++k) DrawTileSprite(gSkills.peekRow[k], y, 2 + 40 * k);
  TilesFaceUp = faceUp;
}

void ShowOpponentHandTwoSeat() {
  DrawPicture(0, 250, TablePicture(kPeekBand), 1);
  gSkills.peekRow = gSeatHands.twoSeat[2];
  DrawPeekRow(253, 2);
  DrawMouseCursor();
  PresentMatchFrame();
  // Blocks on a single presented frame for one second, then calls BeginPage, which swallows the
  // pending click as on a dialog page change.
  WaitMilliseconds(1000);
  BeginPage();
}

void ShowOpponentHandsFourSeat() {
  for (int y : {230, 300, 370}) DrawPicture(0, y, TablePicture(kPeekBand), 1);
  // Seat s is drawn at y = 233 + 70(s - 2), so seat 4 lands at 373; peekRow is reused, with each
  // seat drawn before the next is copied in.
  for (int32_t seat = 2; seat <= 4; ++seat) {
    gSkills.peekRow = gSeatHands.fourSeat[seat];
    DrawPeekRow(233 + 70 * (seat - 2), seat);
  }
  DrawMouseCursor();
  PresentMatchFrame();
  WaitMilliseconds(1000);
  BeginPage();
}

// ---------------------------------------------------------------------------
// 6. No exchange
// ---------------------------------------------------------------------------

void ChooseNoExchangeTarget(int32_t seat) {
  // Only seats 2 to 4 take the countdown; any other seat changes nothing.
  if (seat >= 2 && seat <= 4) gFourSeat.noExchangeCountdown[seat] = 4;
}

void RunNoExchangeCountdown() {
  const int32_t n = gTwoSeatHand.noExchangeCountdown;
  // Counts 1 to 3 show their frame of the countdown sprite, 50 pixels per frame (n = 2 reads from
  // x = 100).
  if (n >= 1 && n <= 3) DrawPicturePart(0, 0, 50 * n, 0, 50, 50, TablePicture(kCountdownSprite), 1, 0);
  // While the count is at least 1, a confirm on the drawn-tile discard slot is faked, so the turn
  // discards the drawn tile without a choice.
  if (n >= 1) {
    FrameInput.event = INPUT_CONFIRM;
    FrameInput.hoveredButton = DISCARD_DRAWN_TILE_SLOT;
    return;
  }
  // At 0 or below, the hand-swap item choice and both seats' bound options are cleared.
  MatchItemState.chosen[ITEM_HAND_SWAP] = 0;
  gTwoSeatTurnOptions[TURN_OPTION_SEAT1_BOUND] = 0;
  gTwoSeatTurnOptions[TURN_OPTION_SEAT2_BOUND] = 0;
}

void DecrementNoExchangeTwoSeat() {
  // The count never goes below 0.
  if (gTwoSeatHand.noExchangeCountdown > 0) --gTwoSeatHand.noExchangeCountdown;
}

void DecrementNoExchangeFourSeat(int32_t seat) {
  if (seat < 2 || seat > 4 || gFourSeat.noExchangeCountdown[seat] <= 0) return;
  // Reaching 0 here clears the hand-swap choice; a seat outside 2..4 or an expired count changes
  // nothing.
  if (--gFourSeat.noExchangeCountdown[seat] == 0) MatchItemState.chosen[ITEM_HAND_SWAP] = 0;
}
