// Two-seat turn menus: seat 1's turn (the player's buttons, or the computer
// in watch mode), the riichi choice and declaration, and seat 2's turn.
//
// Sections
//   1. Options and riichi state
//   2. Seat 1's turn
//   3. The riichi choice
//   4. Seat 2's turn
#include <algorithm>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/sound_playback.h"
#include "match/computer_opponent.h"
#include "match/hand_end_link.h"
#include "match/balloons.h"
#include "match/dice_and_cutins.h"
#include "match/items.h"
#include "match/skills.h"
#include "match/match_state.h"
#include "match/tile_sprites.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/furiten.h"
#include "rules/hand_analysis.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

namespace {

constexpr int32_t kCallSheet = 201;   // "NAKISEETS.png"
constexpr int32_t kSkillSheet = 299;  // "GSTATEPLUS.png"
constexpr int32_t kSkillMenu = 300;   // "SKILLPATAN.png"
constexpr int32_t kChoiceMarks = 202;
constexpr int32_t kHandButtons = 194;
// Drawn-tile x on the riichi page by meld count. It matches the table's kDrawnTileX except at
// three melds, where it is 162 against 202.
constexpr int kRiichiDrawnTileX[5] = {562, 442, 322, 162, 82};

bool IsComputer(int32_t seat) { return gSeatIsComputer.Read(SeatIsComputerCopy::TWO_SEAT_TURN_MENU)[seat] != 0; }
uint8_t Option(int32_t id) { return gTwoSeatTurnOptions[id]; }

// The index is written without a range check.
void Shown(int32_t id) { gShownButtons[id] = 1; }

// Button id 17..24 with its picture, place and source row.
struct ActionButton {
  int32_t id;
  int32_t image;
  int x, y, w, h, srcY;
};
// The array order is the draw order. srcY selects the button's row in its sheet.
constexpr ActionButton kActionButtons[] = {
    {BUTTON_KAN, kCallSheet, 710, 470, 90, 40, 120},
    {BUTTON_RIICHI, kCallSheet, 710, 550, 90, 40, 0},
    {BUTTON_TSUMO, kCallSheet, 710, 510, 90, 40, 38},
    {BUTTON_SKILLS, kSkillSheet, 710, 430, 90, 40, 280},
    {BUTTON_PEEK, kSkillMenu, 710, 330, 100, 50, 0},
    {BUTTON_NO_EXCHANGE, kSkillMenu, 710, 380, 100, 50, 50},
    {BUTTON_HAND_SWAP_TWO_SEAT, kSkillMenu, 710, 280, 100, 50, 150},
    {BUTTON_TAKE_DISCARD_TWO_SEAT, kSkillMenu, 710, 230, 100, 50, 200},
};

// The four skill-menu buttons need both the open skill menu and their option. The other four need
// only their option.
bool ActionAllowed(int32_t id) {
  const bool menu = gTwoSeatHand.skillMenuOpen != 0;
  switch (id) {
    case BUTTON_KAN: return Option(TURN_OPTION_KAN);
    case BUTTON_RIICHI: return Option(TURN_OPTION_RIICHI);
    case BUTTON_TSUMO: return Option(TURN_OPTION_TSUMO);
    case BUTTON_SKILLS: return Option(TURN_OPTION_SKILL_MENU);
    case BUTTON_PEEK: return menu && Option(TURN_OPTION_PEEK);
    case BUTTON_NO_EXCHANGE: return menu && Option(TURN_OPTION_NO_EXCHANGE);
    case BUTTON_HAND_SWAP_TWO_SEAT: return menu && Option(TURN_OPTION_HAND_SWAP);
    case BUTTON_TAKE_DISCARD_TWO_SEAT: return menu && Option(TURN_OPTION_TAKE_DISCARD);
    default: return false;
  }
}

void DrawActionButtons() {
  for (const ActionButton& b : kActionButtons) {
    if (!ActionAllowed(b.id)) continue;
    DrawSheetButton(b.image, b.x, b.w, b.y, b.srcY, b.h, b.id);
    Shown(b.id);
  }
}


// Whether the countdown below will throw the seat's drawn tile this turn.
bool SeatBound(int32_t option) { return Option(option) && gTwoSeatHand.noExchangeCountdown >= 1; }

// The discard of seat 1 with the slot in the hovered id, then seat 2's options.
void DiscardSeatOne() {
  // TURN_DRAW_NEXT is broadcast first and replaced by TURN_CLAIMS when seat 2 has any call on the
  // discard. The no-exchange countdown steps only while seat 1 is bound. Clearing the hovered id
  // leaves no slot for the next frame's confirm check.
  DiscardSelectedTile(1);
  SortTwoSeatHand(1);
  LoadTestHand(1);
  RecomputeWaits();
  PlaySoundEffect(14);
  BroadcastTurnPhase(TURN_DRAW_NEXT);
  RebuildSeatTileCounts(2);
  FindCallOptions(2);
  if (gCallOptions.Read(CallOptionsCopy::TWO_SEAT_CLAIMS).any[2]) BroadcastTurnPhase(TURN_CLAIMS);
  if (Option(TURN_OPTION_SEAT1_BOUND)) DecrementNoExchangeTwoSeat();
  BroadcastActingSeat(2);
  WaitMilliseconds(300);
  FrameInput.hoveredButton = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// 1. Options and riichi state
// ---------------------------------------------------------------------------

void SetTwoSeatTurnOption(int32_t option, uint8_t value) {
  // Only options 1..15 can be set.
  if (option < 1 || option > 15) return;
  gTwoSeatTurnOptions[option] = value;
}

// The flag is mirrored into five stores for seats 1..4. Only a flag of exactly 1 starts the
// ippatsu countdown at 2, takes 1000 from the score (25000 becomes 24000, for example) and adds a
// riichi stick. Clearing the flag pays nothing back.
void SetSeatRiichi(int32_t seat, uint8_t flag) {
  if (seat < 1 || seat > 4) return;
  gTwoSeatHand.riichi[seat] = flag;
  gHandAnalysis.riichi[seat] = flag;
  gYakuInputs.riichi[seat] = flag;
  gYakuInputs.ippatsu[seat] = flag;
  gCpu.riichiTaken[seat] = flag;
  if (flag != 1) return;
  gYakuInputs.ippatsuCountdown[seat] = 2;
  BroadcastSeatScore(gScores.Read(ScoresCopy::SCORE_DIGITS)[seat] - 1000, seat);
  SplitScoreDigits(seat);
  AddRiichiStick();
}

// CollectTwoSeatWinningHand must run before DetectYaku, since it fills the yaku inputs that
// DetectYaku reads.
void DeclareTsumoTwoSeat(int32_t seat) {
  gTsumoFlag.Broadcast(1);
  gWinnerSeat.Broadcast(seat);
  CollectTwoSeatWinningHand(seat);
  CountWinningHandTiles();
  DetectYaku();
  PlaySoundEffect(8);
  PlayWinCutIn(seat, 1);
  gHandEndFlags.twoSeatHandWon = 1;
}

// ---------------------------------------------------------------------------
// 2. Seat 1's turn
// ---------------------------------------------------------------------------

void RunPlayerTurnTwoSeat() {
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  MoveTurnCursor(26);
  DrawTwoSeatHandButtons();
  // Draw options are checked once per turn. OFFERS_READY is cleared after an accepted choice, so
  // the next turn checks again.
  if (!Option(TURN_OPTION_OFFERS_READY)) {
    CheckDrawOptions();
    gTwoSeatTurnOptions[TURN_OPTION_OFFERS_READY] = 1;
  }
  const bool computer = IsComputer(1);
  if (!computer) {
    DrawActionButtons();
  } else {
    LoadTestHand(1);
    RecomputeWaits();
    FrameInput.hoveredButton = ComputerTurnChoice(1, SeatBound(TURN_OPTION_SEAT1_BOUND));
    FrameInput.event = INPUT_CONFIRM;
  }
  if (Option(TURN_OPTION_SEAT1_BOUND)) RunNoExchangeCountdown();
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (FrameInput.event != INPUT_CONFIRM) return;
  const int32_t id = FrameInput.hoveredButton;
  // Only ids 3..25 go on to ApplyTurnChoiceTwoSeat.
  if (id < 3 || id > 25) return;
  // A player's id acts only when its button is on the screen; the computer's
  // answers are not buttons.
  if (!computer && !gShownButtons[id]) return;
  ApplyTurnChoiceTwoSeat();
  gTwoSeatTurnOptions[TURN_OPTION_OFFERS_READY] = 0;
}

// Action buttons return after their step, and ids 3..16 discard. Any other id does nothing.
void ApplyTurnChoiceTwoSeat() {
  const int32_t id = FrameInput.hoveredButton;
  switch (id) {
    case BUTTON_KAN:
      MarkKanCandidates(1);
      ChooseKanTileTwoSeat();
      PlaySoundEffect(11);
      return;
    case BUTTON_RIICHI:
      MarkRiichiDiscards();
      ChooseRiichiDiscardTwoSeat();
      return;
    case BUTTON_TSUMO:
      DeclareTsumoTwoSeat(1);
      return;
    case BUTTON_SKILLS:
      gTwoSeatHand.skillMenuOpen = 1;
      return;
    case BUTTON_PEEK:
      ShowOpponentHandTwoSeat();
      return;
    case BUTTON_NO_EXCHANGE:
      // Takes the offer away and binds seat 2 with a countdown of 4. SeatBound stays true for seat
      // 2 while the countdown is 1 or more.
      gTwoSeatTurnOptions[TURN_OPTION_NO_EXCHANGE] = 0;
      gTwoSeatTurnOptions[TURN_OPTION_SEAT2_BOUND] = 1;
      gTwoSeatHand.noExchangeCountdown = 4;
      return;
    case BUTTON_HAND_SWAP_TWO_SEAT:
      OpenHandSwapDialogTwoSeat();
      return;
    case BUTTON_TAKE_DISCARD_TWO_SEAT:
      OpenTakeDiscardDialogTwoSeat();
      return;
    default:
      break;
  }
  if (id >= 3 && id <= 16) DiscardSeatOne();
}

// ---------------------------------------------------------------------------
// 3. The riichi choice
// ---------------------------------------------------------------------------

// Every slot is accepted, as the game always did: the marks guide the player.
void ChooseRiichiDiscardTwoSeat() {
  TablePicture(kChoiceMarks);
  FrameInput.hoveredButton = 0;
  const int32_t m = MeldsShown(MeldCountCopy::TWO_SEAT_TABLE, 1);
  const int32_t last = 12 - 3 * m;
  const auto& marks = gRiichiDiscardMarks.Read(TableMarksCopy::TWO_SEAT_TABLE);
  // The riichi page runs as its own loop until PumpMessages returns -1. The hovered id wraps: 19
  // or more becomes 0, and below 0 becomes 18. A right click returns with id 18 and a confirm
  // event, without any riichi.
  while (PumpMessages() != -1) {
    ClearDrawTarget();
    DrawTwoSeatTable();
    FrameInput.event = INPUT_NONE;
    PollInputEvent();
    GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
    if (FrameInput.hoveredButton >= 19) FrameInput.hoveredButton = 0;
    if (FrameInput.hoveredButton < 0) FrameInput.hoveredButton = 18;
    // These buttons are drawn without marking them shown.
    for (int k = 0; k <= last; ++k) DrawImageButton(kHandButtons, 2 + 40 * k, TILE_W, 523, TILE_H, 3 + k);
    const int drawnX = kRiichiDrawnTileX[m];
    DrawTileSprite(gCurrentTile.Read(CurrentTileCopy::TWO_SEAT_TURN), 523, drawnX);
    DrawImageButton(kHandButtons, drawnX, TILE_W, 523, TILE_H, 16);
    // Marks 0..last cover the concealed slots, and marks[13] covers the drawn tile.
    for (int k = 0; k <= last; ++k)
      if (marks[k]) DrawPicturePart(2 + 40 * k, 523, 40, 0, TILE_W, TILE_H, TablePicture(kChoiceMarks), 1, 0);
    if (marks[13]) DrawPicturePart(drawnX, 523, 40, 0, TILE_W, TILE_H, TablePicture(kChoiceMarks), 1, 0);
    if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
    if (FrameInput.event == INPUT_RIGHT_CLICK) {
      FrameInput.event = INPUT_CONFIRM;
      FrameInput.hoveredButton = 18;
      return;
    }
    if (FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton >= 3) break;
    DrawMouseCursor();
    PresentMatchFrame();
  }
  // Also reached when PumpMessages ends the loop; the id is then checked inside the declaration.
  DeclareRiichiDiscardTwoSeat(FrameInput.hoveredButton);
}

void DeclareRiichiDiscardTwoSeat(int32_t id) {
  const int32_t last = 12 - 3 * MeldsShown(MeldCountCopy::TWO_SEAT_TABLE, 1);
  // A hand slot past the concealed tiles holds nothing to discard.
  if (id < 3 || id > 16 || (id <= 15 && id - 3 > last)) return;
  FrameInput.hoveredButton = id;
  SetSeatRiichi(1, 1);
  // The riichi discard's place in the river is the number of discards so far plus one, the index
  // DrawRiverSlotTwoSeat compares for its overlay. Place 1 counts as a double riichi.
  const int32_t index = GetSeatDiscardCount(1) + 1;
  gTwoSeatHand.riichiDiscardIndex[1] = index;
  gFuritenModule.riichiDiscardNumber[1] = index;
  if (index == 1) gYakuInputs.doubleRiichi[1] = 1;
  PlayStageRiichiEvent();
  ApplyRiichiDiscardTwoSeat();
  PlaySoundEffect(10);
}

// Follows the same steps as an ordinary discard. The differences are that the turn phase is chosen
// in one step, the acting seat is set before the call search, and no countdown steps.
void ApplyRiichiDiscardTwoSeat() {
  PlayBgm(26);
  SetSeatExpression(1, CALL_RIICHI);
  SetSeatExpression(2, 5);
  DiscardSelectedTile(1);
  SortTwoSeatHand(1);
  LoadTestHand(1);
  RecomputeWaits();
  BroadcastActingSeat(2);
  RebuildSeatTileCounts(2);
  FindCallOptions(2);
  BroadcastTurnPhase(gCallOptions.Read(CallOptionsCopy::TWO_SEAT_CLAIMS).any[2] ? TURN_CLAIMS : TURN_DRAW_NEXT);
  WaitMilliseconds(300);
  FrameInput.hoveredButton = 0;
}

// ---------------------------------------------------------------------------
// 4. Seat 2's turn
// ---------------------------------------------------------------------------

void RunOpponentTurnTwoSeat() {
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  MoveTurnCursor(16);
  DrawOpponentHandButtonsTwoSeat();
  // The river scan runs only with the option offered and seat 2 in riichi, and both rivers are
  // scanned. A current tile in wait row 2 presets the tsumo id.
  if (Option(TURN_OPTION_RIVER_WIN) && gTwoSeatHand.riichi[2]) {
    ScanRiversForWinTwoSeat(1);
    ScanRiversForWinTwoSeat(2);
    const TileCode current = PlainCode(GetCurrentTile());
    if (current >= 0 && current < TILE_COUNT_CELLS && gWaitTable.Read(WaitTableCopy::HAND_ANALYSIS)[2][current])
      FrameInput.hoveredButton = BUTTON_TSUMO;
  }
  // Once a scan has set RIVER_WIN_TAKEN, the computer choice is skipped. The hovered id then waits
  // for a click or confirm from the input poll.
  if (!Option(TURN_OPTION_RIVER_WIN_TAKEN)) {
    LoadTestHand(2);
    RecomputeWaits();
    FrameInput.hoveredButton = ComputerTurnChoice(2, SeatBound(TURN_OPTION_SEAT2_BOUND));
    FrameInput.event = INPUT_CONFIRM;
  }
  if (Option(TURN_OPTION_SEAT2_BOUND)) RunNoExchangeCountdown();
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  FrameInput.keyCursor = FrameInput.hoveredButton;
  // Ids below 3 do nothing, and a tsumo clears the taken flag before declaring. Ids above 16 other
  // than tsumo are ignored; the rest discard, and seat 1's call options then choose the next
  // phase.
  if (FrameInput.event != INPUT_CONFIRM || FrameInput.hoveredButton < 3) return;
  if (FrameInput.hoveredButton == BUTTON_TSUMO) {
    gTwoSeatTurnOptions[TURN_OPTION_RIVER_WIN_TAKEN] = 0;
    DeclareTsumoTwoSeat(2);
    return;
  }
  if (FrameInput.hoveredButton > 16) return;
  gTwoSeatTurnOptions[TURN_OPTION_OFFERS_READY] = 0;
  DiscardSelectedTile(2);
  SortTwoSeatHand(2);
  LoadTestHand(2);
  RecomputeWaits();
  PlaySoundEffect(14);
  RebuildSeatTileCounts(1);
  FindCallOptions(1);
  FrameInput.hoveredButton = 0;
  BroadcastTurnPhase(gCallOptions.Read(CallOptionsCopy::TWO_SEAT_CLAIMS).any[1] ? TURN_CLAIMS : TURN_DRAW_NEXT);
  if (Option(TURN_OPTION_SEAT2_BOUND)) DecrementNoExchangeTwoSeat();
  BroadcastActingSeat(1);
  WaitMilliseconds(300);
}
