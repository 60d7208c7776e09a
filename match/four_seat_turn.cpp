// Four-seat turn menus: seat 1's turn (the player's buttons, or the computer
// in watch mode) and the turns of seats 2 to 4, the turn-menu flags, the
// tsumo, and the skill entry points as they are with no item owned.
//
// Sections
//   1. Turn-menu flags and the skill entry points
//   2. Seat 1's turn
//   3. The turns of seats 2 to 4
#include <algorithm>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/input_poll.h"
#include "frame/sound_playback.h"
#include "match/computer_opponent.h"
#include "match/four_seat_play.h"
#include "match/hand_end_link.h"
#include "match/dice_and_cutins.h"
#include "match/items.h"
#include "match/skills.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/hand_analysis.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

namespace {

// These are the pictures for the call buttons, the skills button, the skill menu and the target
// buttons, as used by kMenuButtons.
constexpr int32_t kCallSheet = 201;
constexpr int32_t kSkillSheet = 299;
constexpr int32_t kSkillMenu = 300;
constexpr int32_t kTargetSheet = 302;

// Turn options are per-table bytes, written by SetFourSeatTurnOption, by the item code and by this
// file's turn handlers.
uint8_t Option(int32_t id) { return gFourSeat.options[id]; }
// Reads the own-turn copy of the seat table, which SetFourSeatTurnOption writes for seats 1 and 2.
bool TurnComputer(int32_t seat) { return gSeatIsComputer.Read(SeatIsComputerCopy::FOUR_SEAT_OWN_TURN)[seat] != 0; }

// After the picture, the fields follow DrawSheetButton's argument order: x, width, y, source row
// and height.
struct MenuButton {
  int32_t id;
  int32_t image;
  int x, width, y, srcY, height;
};
// Buttons are drawn in this order; MenuButtonShown decides each frame which of them appear.
constexpr MenuButton kMenuButtons[] = {
    {BUTTON_KAN, kCallSheet, 710, 90, 470, 120, 40},
    {BUTTON_RIICHI, kCallSheet, 710, 90, 550, 0, 40},
    {BUTTON_TSUMO, kCallSheet, 710, 90, 510, 38, 40},
    {BUTTON_SKILLS, kSkillSheet, 710, 90, 430, 280, 40},
    {BUTTON_PEEK, kSkillMenu, 700, 100, 330, 0, 50},
    {BUTTON_NO_EXCHANGE, kSkillMenu, 700, 100, 380, 50, 50},
    {BUTTON_HAND_SWAP_FOUR_SEAT, kSkillMenu, 700, 100, 280, 150, 50},
    {BUTTON_TAKE_DISCARD_FOUR_SEAT, kSkillMenu, 700, 100, 230, 200, 50},
    {BUTTON_TARGET_SEAT2, kTargetSheet, 650, 50, 500, 100, 50},
    {BUTTON_TARGET_SEAT3, kTargetSheet, 700, 50, 450, 0, 50},
    {BUTTON_TARGET_SEAT4, kTargetSheet, 750, 50, 500, 150, 50},
};

bool MenuButtonShown(int32_t id) {
  const bool menu = gFourSeat.skillMenuOpen != 0;
  switch (id) {
    case BUTTON_KAN: return Option(TURN_OPTION_KAN);
    // Riichi stays hidden once seat 1 is in riichi, even if its option is still set.
    case BUTTON_RIICHI: return Option(TURN_OPTION_RIICHI) && !InRiichi(1);
    case BUTTON_TSUMO: return Option(TURN_OPTION_TSUMO);
    case BUTTON_SKILLS: return Option(TURN_OPTION_SKILL_MENU);
    case BUTTON_PEEK: return menu && Option(TURN_OPTION_PEEK);
    case BUTTON_NO_EXCHANGE: return menu && Option(TURN_OPTION_NO_EXCHANGE);
    case BUTTON_HAND_SWAP_FOUR_SEAT: return menu && Option(TURN_OPTION_HAND_SWAP_FOUR_SEAT);
    case BUTTON_TAKE_DISCARD_FOUR_SEAT: return menu && Option(TURN_OPTION_TAKE_DISCARD_FOUR_SEAT);
    // The target buttons depend only on targetChoiceOpen, not on whether the skill menu is open.
    case BUTTON_TARGET_SEAT2:
    case BUTTON_TARGET_SEAT3:
    case BUTTON_TARGET_SEAT4: return gFourSeat.targetChoiceOpen != 0;
    default: return false;
  }
}

void DrawTurnMenu() {
  for (const MenuButton& b : kMenuButtons) {
    if (!MenuButtonShown(b.id)) continue;
    DrawSheetButton(b.image, b.x, b.width, b.y, b.srcY, b.height, b.id);
    // RunSeatTurnFourSeat checks this mark before acting on a player's confirm.
    gShownButtons[b.id] = 1;
  }
}

void RecomputeSeatWaits(int32_t seat) {
  // RecomputeWaits works from the test hand, so the seat's hand has to be loaded first.
  LoadTestHand(seat);
  RecomputeWaits();
}

// The computer's choice for a seat's own turn: its waits first, then the
// keep marks and the discard (a 19 is its self-draw win).
int32_t ComputerChoice(int32_t seat, bool drawnTileForced = false) {
  // Waits are refreshed before the choice, so the computer never decides on waits from an earlier
  // hand state.
  RecomputeSeatWaits(seat);
  return ComputerTurnChoice(seat, drawnTileForced);
}

// The no-exchange target and the episode rule make a side seat throw its draw.
bool DrawnTileForced(int32_t seat) {
  // RunSideSeatTurnFourSeat applies the same two conditions again for player-run seats.
  if (gFourSeat.noExchangeTarget[seat] && gFourSeat.noExchangeCountdown[seat] > 0) return true;
  return Option(TURN_OPTION_EPISODE_MATCH) == 1 && (gFourSeat.episodeMatch == 1 || gFourSeat.episodeMatch == 2);
}

}  // namespace

// ---------------------------------------------------------------------------
// 1. Turn-menu flags and the skill entry points
// ---------------------------------------------------------------------------

int32_t SetFourSeatTurnOption(int32_t option, uint8_t value) {
  // Seat 1's and seat 2's computer flags live in the own-turn copy of the seat table, not in the
  // options array. Other ids from 1 to FOUR_SEAT_TURN_OPTION_COUNT-1 go into the options, and
  // anything else is ignored. The id is returned unchanged in every case.
  switch (option) {
    case TURN_OPTION_SEAT1_COMPUTER:
      gSeatIsComputer.Own(SeatIsComputerCopy::FOUR_SEAT_OWN_TURN)[1] = value;  // the turn table only
      break;
    case TURN_OPTION_SEAT2_COMPUTER:
      gSeatIsComputer.Own(SeatIsComputerCopy::FOUR_SEAT_OWN_TURN)[2] = value;
      break;
    // The episode-match id is stored without the range check.
    case TURN_OPTION_EPISODE_MATCH:
      gFourSeat.options[option] = value;
      break;
    default:
      if (option >= 1 && option < FOUR_SEAT_TURN_OPTION_COUNT) gFourSeat.options[option] = value;
      break;
  }
  return option;
}

void DeclareTsumoFourSeat(int32_t seat) {
  if (!IsSeat(seat)) return;
  // The tsumo and winner flags are broadcast before the hand is collected, and the yaku are found
  // only after the hand's tiles have been counted.
  gTsumoFlag.Broadcast(1);
  gWinnerSeat.Broadcast(seat);
  CollectFourSeatWinningHand(seat);
  CountWinningHandTiles();
  DetectYaku();
  PlaySoundEffect(8);
  PlayWinCutIn(seat, 1);
  gHandEndFlags.fourSeatHandWon = 1;
}

// ---------------------------------------------------------------------------
// 2. Seat 1's turn
// ---------------------------------------------------------------------------

// A right click only takes the hover away: a discard is never guessed.
void StartSeatTurnInput() {
  // The event is cleared first, so a leftover event from the last frame cannot act.
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  MoveTurnCursor(27);
  DrawFourSeatHandButtons();
  if (FrameInput.event == INPUT_RIGHT_CLICK) {
    FrameInput.event = INPUT_NONE;
    FrameInput.hoveredButton = 0;
  }
}

void RunSeatTurnFourSeat() {
  StartSeatTurnInput();
  const bool computer = TurnComputer(1);
  // A computer-run seat 1 skips the player's input: its choice becomes the hovered id and is
  // confirmed at once.
  if (computer) {
    FrameInput.hoveredButton = ComputerChoice(1);
    FrameInput.event = INPUT_CONFIRM;
  }
  // Options are worked out once per turn. OFFERS_READY stops later frames from recomputing them,
  // and seat 4's discard clears it so seat 1's next turn works them out again.
  if (!Option(TURN_OPTION_OFFERS_READY)) {
    CheckDrawOptions();
    if (InRiichi(1)) gFourSeat.options[TURN_OPTION_RIICHI] = 0;
    gFourSeat.options[TURN_OPTION_OFFERS_READY] = 1;
  }
  if (!computer) DrawTurnMenu();
  // A plain click counts as a confirm, and ids below 3 never act.
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  const int32_t id = FrameInput.hoveredButton;
  if (FrameInput.event != INPUT_CONFIRM || id < 3) return;
  // A player's id acts only when its button is on the screen; the
  // computer's answers are not buttons.
  if (!computer && (id >= static_cast<int32_t>(gShownButtons.size()) || !gShownButtons[id])) return;

  // Ids up to DISCARD_DRAWN_TILE_SLOT are hand slots. If the discard is refused, the turn keeps
  // running. On success, the hand is sorted and its waits refreshed before the discard is offered
  // to the other seats, and the hover is cleared so the next frame does not act again.
  if (id <= DISCARD_DRAWN_TILE_SLOT) {
    if (!DiscardSelectedTile(1)) return;
    SortFourSeatHand(1);
    RecomputeSeatWaits(1);
    PlaySoundEffect(14);
    OfferDiscardFourSeat(1);
    FrameInput.hoveredButton = 0;
    return;
  }
  switch (id) {
    case BUTTON_KAN:
      MarkKanCandidates(1);
      ChooseKanTileFourSeat();
      PlaySoundEffect(11);
      break;
    case BUTTON_RIICHI:
      // Seat 1 is recorded as the discarder before the riichi discard is chosen. This case returns
      // early, without the 300 ms pause the other buttons get.
      gFourSeat.lastDiscarder = 1;
      SetRoundResultDiscarder(1);
      MarkRiichiDiscards();
      // The choice sorts seat 1's hand and finds its waits while seat 1 still
      // acts: once the discard is routed, the acting seat is another's.
      ChooseRiichiDiscardFourSeat();
      PlaySoundEffect(10);
      return;
    case BUTTON_TSUMO:
      DeclareTsumoFourSeat(1);
      break;
    case BUTTON_SKILLS:
      gFourSeat.skillMenuOpen = 1;
      break;
    case BUTTON_PEEK:
      ShowOpponentHandsFourSeat();
      break;
    case BUTTON_NO_EXCHANGE:
      // Clearing the option takes the no-exchange button off the menu, and the target buttons take
      // its place.
      gFourSeat.options[TURN_OPTION_NO_EXCHANGE] = 0;
      gFourSeat.targetChoiceOpen = 1;
      break;
    case BUTTON_TARGET_SEAT2:
    case BUTTON_TARGET_SEAT3:
    case BUTTON_TARGET_SEAT4: {
      // This relies on the three target ids being consecutive: SEAT2 gives seat 2 and SEAT4 gives
      // seat 4. The target is flagged before ChooseNoExchangeTarget runs.
      const int32_t target = id - BUTTON_TARGET_SEAT2 + 2;
      gFourSeat.noExchangeTarget[target] = 1;
      gFourSeat.targetChoiceOpen = 0;
      ChooseNoExchangeTarget(target);
      break;
    }
    case BUTTON_HAND_SWAP_FOUR_SEAT:
      OpenHandSwapDialogFourSeat();
      break;
    case BUTTON_TAKE_DISCARD_FOUR_SEAT:
      OpenTakeDiscardDialogFourSeat();
      break;
    default:
      break;
  }
  // Every id that reaches the switch ends in a 300 ms pause, except riichi, which returns early;
  // unknown ids are paused too.
  WaitMilliseconds(300);
}

// ---------------------------------------------------------------------------
// 3. The turns of seats 2 to 4
// ---------------------------------------------------------------------------

int32_t RunSideSeatTurnFourSeat(int32_t seat) {
  // Returns 0 when nothing was done; otherwise it returns the id that was acted on.
  if (seat < 2 || seat > 4) return 0;
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  MoveTurnCursor(21);
  DrawSideSeatHandButtons(seat);
  // Unlike seat 1's turn, a right click here confirms id 7.
  if (FrameInput.event == INPUT_RIGHT_CLICK) {
    FrameInput.event = INPUT_CONFIRM;
    FrameInput.hoveredButton = 7;
  }
  const bool computer = TurnComputer(seat);
  if (computer) {
    FrameInput.hoveredButton = ComputerChoice(seat, DrawnTileForced(seat));
    FrameInput.event = INPUT_CONFIRM;
  }
  // A no-exchange target with turns left always throws its drawn tile, overriding the computer's
  // or the player's choice. Once the countdown is used up, the target flag is cleared.
  if (gFourSeat.noExchangeTarget[seat]) {
    if (gFourSeat.noExchangeCountdown[seat] <= 0) {
      gFourSeat.noExchangeTarget[seat] = 0;
    } else {
      FrameInput.event = INPUT_CONFIRM;
      FrameInput.hoveredButton = DISCARD_DRAWN_TILE_SLOT;
    }
  }
  // The episode rule only moves the hover to the drawn tile. It takes effect only when a confirm
  // is already set, as it is for a computer seat.
  if (Option(TURN_OPTION_EPISODE_MATCH) == 1 && (gFourSeat.episodeMatch == 1 || gFourSeat.episodeMatch == 2))
    FrameInput.hoveredButton = DISCARD_DRAWN_TILE_SLOT;
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  const int32_t id = FrameInput.hoveredButton;
  if (FrameInput.event != INPUT_CONFIRM || id < 3) return 0;

  if (id <= DISCARD_DRAWN_TILE_SLOT) {
    // Seat 4's discard clears OFFERS_READY, so seat 1's next turn rebuilds its options.
    if (seat == 4) gFourSeat.options[TURN_OPTION_OFFERS_READY] = 0;
    if (!DiscardSelectedTile(seat)) return 0;
    SortFourSeatHand(seat);
    RecomputeSeatWaits(seat);
    gFourSeat.lastDiscarder = seat;
    PlaySoundEffect(14);
    // The draw-next phase is broadcast before the discard is offered for calls.
    BroadcastTurnPhase(TURN_DRAW_NEXT);
    OfferDiscardFourSeat(seat);
    FrameInput.hoveredButton = 0;
    // After its discard, seat 4 also drops the confirm event.
    if (seat == 4) FrameInput.event = INPUT_NONE;
    // The countdown drops only after a discard made while it is still running.
    if (gFourSeat.noExchangeTarget[seat] && gFourSeat.noExchangeCountdown[seat] > 0) DecrementNoExchangeFourSeat(seat);
    return id;
  }
  // Tsumo is declared here only for a computer seat; for a player's seat the id is just returned
  // to the caller.
  if (id == BUTTON_TSUMO && computer) DeclareTsumoFourSeat(seat);
  // These ids get a 300 ms pause before returning.
  if (id == BUTTON_TSUMO || id == 17 || id == 18 || id == 20 || id == 21) WaitMilliseconds(300);
  return id;
}
