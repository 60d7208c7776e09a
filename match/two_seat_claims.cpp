// Two-seat claim menus: what a seat does with the other seat's discard.
#include <algorithm>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/input_poll.h"
#include "frame/sound_playback.h"
#include "match/computer_opponent.h"
#include "match/hand_end_link.h"
#include "match/dice_and_cutins.h"
#include "match/items.h"
#include "match/skills.h"
#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "rules/call_options.h"
#include "rules/kan.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

namespace {

// Image sheet the claim buttons are cut from; every button in kClaimButtons is drawn from it.
constexpr int32_t kCallSheet = 201;

// One claim button: its id and the two vertical offsets DrawSheetButton takes for it.
struct ClaimButtonPlace {
  int32_t id;
  int y;
  int srcY;
};
// Looked up by id in ShowClaimButton, so the order of the entries does not matter.
constexpr ClaimButtonPlace kClaimButtons[] = {
    {CLAIM_CHI, 440, 200}, {CLAIM_PON, 480, 160}, {CLAIM_KAN, 520, 120}, {CLAIM_RON, 400, 80}, {CLAIM_PASS, 560, 240},
};

bool IsComputer(int32_t seat) { return gSeatIsComputer.Read(SeatIsComputerCopy::TWO_SEAT_CLAIMS)[seat] != 0; }
const CallFlags& Offers() { return gCallOptions.Read(CallOptionsCopy::TWO_SEAT_CLAIMS); }

// Marks the id in gShownButtons as well as drawing it; RunTwoSeatHandFrame clears those marks
// every frame, so a human's confirm counts only on a button drawn in the same frame.
void ShowClaimButton(int32_t id) {
  for (const ClaimButtonPlace& b : kClaimButtons) {
    if (b.id != id) continue;
    DrawSheetButton(kCallSheet, 700, 94, b.y, b.srcY, 40, id);
    gShownButtons[id] = 1;
  }
}

// Wraps the hovered id at the ends, 8 or more to 0 and -1 or less to 7, and mirrors it into the
// key cursor.
void KeepClaimHoverInRange() {
  int32_t& h = FrameInput.hoveredButton;
  if (h >= 8) h = 0;
  if (h <= -1) h = 7;
  FrameInput.keyCursor = h;
}

}  // namespace

// A ron on the other seat's discard. The last discard is made the current tile before the winning
// hand is collected and counted, and the won flag set last makes RunTwoSeatHandFrame leave for the
// dora-change or hand-won state after this frame.
void DeclareRonTwoSeat(int32_t winner, int32_t discarder) {
  gWinnerSeat.Broadcast(winner);
  gTsumoFlag.Broadcast(0);
  SetRoundResultDiscarder(discarder);
  BroadcastCurrentTile(gRoundRecord.lastDiscard);
  CollectTwoSeatWinningHand(winner);
  CountWinningHandTiles();
  DetectYaku();
  PlayWinCutIn(winner, 0);
  gHandEndFlags.twoSeatHandWon = 1;
}

namespace {

// The registration turned a failed call into a pass (TURN_DRAW_NEXT).
bool CallMade() { return gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN) == TURN_AFTER_CALL; }

// A pass lets the passing seat draw. A passed robbing win on an added kan
// gives the turn back to the kan's declarer, who holds its replacement tile:
// letting the other seat draw over it would lose that tile.
void PassDiscard() {
  if (gYakuInputs.chankan == 1) {
    gYakuInputs.chankan = 0;
    BroadcastActingSeat(gKanModule.declarer);
    BroadcastTurnPhase(TURN_OWN_DRAWN);
    return;
  }
  BroadcastTurnPhase(TURN_DRAW_NEXT);
}

// A robbed kan's ron is offered in this menu's copy only: the computer
// answers it, and nothing else, there.
int32_t ComputerClaim(int32_t seat) {
  return gYakuInputs.chankan == 1 ? DecideCpuRobbingClaim(seat) : DecideCpuClaim(seat);
}

// Computer answers and passes are always taken; a human's other answer must be a button shown this
// frame.
bool ValidAnswer(int32_t id, bool computer) {
  if (computer) return true;
  if (id == CLAIM_PASS) return true;
  return gShownButtons[id] != 0;
}

}  // namespace

// One frame of seat 1's answer to seat 2's discard; nothing happens until a confirm lands on an id
// of 3 or more.
void RunClaimMenuSeat1TwoSeat() {
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  KeepClaimHoverInRange();
  const bool computer = IsComputer(1);
  // In riichi only a ron is offered to seat 1; chi, pon and kan are neither shown nor counted.
  const bool riichi = gTwoSeatHand.riichi[1] != 0;
  const CallFlags& o = Offers();
  if (!computer) {
    if (riichi) {
      if (o.ron[1]) ShowClaimButton(CLAIM_RON);
    } else {
      if (o.chi[1]) ShowClaimButton(CLAIM_CHI);
      if (o.pon[1]) ShowClaimButton(CLAIM_PON);
      if (o.kan[1]) ShowClaimButton(CLAIM_KAN);
      if (o.ron[1]) ShowClaimButton(CLAIM_RON);
    }
  }
  // Decides whether there is anything to answer: in riichi only a ron counts, and with no ron the
  // hover is put on pass.
  bool offered = false;
  if (!riichi) {
    offered = o.chi[1] || o.pon[1] || o.kan[1] || o.ron[1];
  } else if (!o.ron[1]) {
    FrameInput.hoveredButton = CLAIM_PASS;
  }
  if (o.ron[1]) offered = true;
  if (offered && !computer) ShowClaimButton(CLAIM_PASS);
  if (computer) {
    FrameInput.hoveredButton = ComputerClaim(1);
    FrameInput.event = INPUT_CONFIRM;
  }
  // Checked after the computer's choice, so with nothing offered even a computer seat passes.
  // Otherwise a right click is the pass.
  if (!offered) {
    FrameInput.hoveredButton = CLAIM_PASS;
    FrameInput.event = INPUT_CONFIRM;
  } else if (FrameInput.event == INPUT_RIGHT_CLICK) {
    FrameInput.event = INPUT_CONFIRM;
    FrameInput.hoveredButton = CLAIM_PASS;
  }
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  const int32_t id = FrameInput.hoveredButton;
  // Hovered ids under 3 belong to no claim button and are ignored.
  if (FrameInput.event != INPUT_CONFIRM || id < 3) return;
  // When nothing was offered the forced pass is taken without a shown pass button.
  if (!ValidAnswer(id, computer || !offered)) return;

  switch (id) {
    case CLAIM_CHI:
      // Set before the partners are found, because RegisterChiFromPartners registers the chi for
      // gTwoSeatHand.claimingSeat.
      gTwoSeatHand.claimingSeat = 1;
      FindChiPartners(1);
      if (computer) {
        RegisterChiFromPartners();
      } else if (!ChooseChiPartnersTwoSeat()) {
        PassDiscard();
        return;
      }
      // Otherwise the dialog ends without a chi only when the window closes.
      if (!CallMade()) return;
      PlaySoundEffect(13);
      SetLastDiscardCalledTwoSeat(2);
      PlayCallAnimationTwoSeat(1, 523, CALL_CHI, 0);
      PlayEpisodeCallEvent();
      BroadcastActingSeat(1);
      return;
    case CLAIM_PON:
      RegisterPon(1);
      if (!CallMade()) return;
      PlaySoundEffect(12);
      PlayCallAnimationTwoSeat(1, 523, CALL_PON, 0);
      SetLastDiscardCalledTwoSeat(2);
      PlayEpisodeCallEvent();
      return;
    case CLAIM_KAN:
      // The tile counts and kan marks must be ready before the computer declares or the human
      // picks a slot.
      CountSeatTilesForKan(1);
      MarkKanCandidates(1);
      if (computer) {
        DeclareKan(1);
      } else {
        ChooseKanTileTwoSeat();
      }
      if (!CallMade()) {
        // No kan was made (no tile chosen): the discard is passed.
        BroadcastTurnPhase(TURN_DRAW_NEXT);
        return;
      }
      SetLastDiscardCalledTwoSeat(2);
      PlayCallAnimationTwoSeat(1, 523, CALL_KAN, 0);
      PlaySoundEffect(11);
      PlayEpisodeCallEvent();
      return;
    case CLAIM_RON:
      PlayEpisodeCallEvent();
      // Seat 1 wins on seat 2's discard.
      DeclareRonTwoSeat(1, 2);
      return;
    case CLAIM_PASS:
      PassDiscard();
      return;
    default:
      return;
  }
}

// One frame of seat 2's answer to seat 1's discard. A human seat 2 always sees a pass button, has
// no riichi limit and no automatic pass, and its chi and kan are registered at once, with no
// choice dialog.
void RunClaimMenuSeat2TwoSeat() {
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  KeepClaimHoverInRange();
  const bool computer = IsComputer(2);
  const CallFlags& o = Offers();
  if (!computer) {
    if (o.chi[2]) ShowClaimButton(CLAIM_CHI);
    if (o.pon[2]) ShowClaimButton(CLAIM_PON);
    if (o.kan[2]) ShowClaimButton(CLAIM_KAN);
    if (o.ron[2]) ShowClaimButton(CLAIM_RON);
    ShowClaimButton(CLAIM_PASS);
  }
  // A right click passes, but a computer's choice below replaces it.
  if (FrameInput.event == INPUT_RIGHT_CLICK) {
    FrameInput.event = INPUT_CONFIRM;
    FrameInput.hoveredButton = CLAIM_PASS;
  }
  if (computer) {
    FrameInput.hoveredButton = ComputerClaim(2);
    FrameInput.event = INPUT_CONFIRM;
  }
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  const int32_t id = FrameInput.hoveredButton;
  if (FrameInput.event != INPUT_CONFIRM || id < 3) return;
  if (!ValidAnswer(id, computer)) return;
  switch (id) {
    case CLAIM_CHI:
      gTwoSeatHand.claimingSeat = 2;
      FindChiPartners(2);
      RegisterChiFromPartners();
      if (!CallMade()) return;
      PlaySoundEffect(13);
      BroadcastActingSeat(2);
      SetLastDiscardCalledTwoSeat(1);
      // The rows 523 and 3 passed to the animation are the rows DrawMeldsTwoSeat draws seat 1's
      // and seat 2's melds on.
      PlayCallAnimationTwoSeat(2, 3, CALL_CHI, 0);
      return;
    case CLAIM_PON:
      RegisterPon(2);
      if (!CallMade()) return;
      PlaySoundEffect(12);
      SetLastDiscardCalledTwoSeat(1);
      PlayCallAnimationTwoSeat(2, 3, CALL_PON, 0);
      return;
    case CLAIM_KAN:
      CountSeatTilesForKan(2);
      DeclareKan(2);
      if (!CallMade()) {
        BroadcastTurnPhase(TURN_DRAW_NEXT);
        return;
      }
      PlaySoundEffect(11);
      SetLastDiscardCalledTwoSeat(1);
      // A last argument of 1 makes the animation also draw the meld's fourth tile.
      PlayCallAnimationTwoSeat(2, 3, CALL_KAN, 1);
      return;
    case CLAIM_RON:
      // Seat 2 wins on seat 1's discard.
      DeclareRonTwoSeat(2, 1);
      return;
    case CLAIM_PASS:
      PassDiscard();
      return;
    default:
      return;
  }
}
