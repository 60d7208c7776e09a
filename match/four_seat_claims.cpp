// Four-seat claim menus: what the one seat asked does with the last discard.
// Seat 1 may be the player; seats 2 to 4 are the computer in a local match
// but keep their buttons for a seat that is not.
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
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/kan.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

namespace {

constexpr int32_t kCallSheet = 201;

struct ClaimPlace {
  int32_t id;
  int seatOneY;
  int sideY;
  int srcY;
};
constexpr ClaimPlace kClaimPlaces[] = {
    {CLAIM_RON, 400, 160, 80}, {CLAIM_CHI, 440, 40, 200}, {CLAIM_PON, 480, 80, 160},
    {CLAIM_KAN, 520, 120, 120}, {CLAIM_PASS, 560, 0, 240},
};
// The line the new meld's tiles slide along, per seat.
constexpr int kAnimationLine[5] = {0, 545, 600, 5, 5};

bool ClaimComputer(int32_t seat) { return gSeatIsComputer.Read(SeatIsComputerCopy::FOUR_SEAT_CLAIMS)[seat] != 0; }
bool RobbedKan() { return gYakuInputs.chankan == 1; }

void ShowClaimButton(int32_t seat, int32_t id) {
  for (const ClaimPlace& p : kClaimPlaces) {
    if (p.id != id) continue;
    DrawSheetButton(kCallSheet, 700, 94, seat == 1 ? p.seatOneY : p.sideY, p.srcY, 40, id);
    gShownButtons[id] = 1;
  }
}

// A call turned into a pass by its registration (TURN_DRAW_NEXT) or a kan
// that was not made leaves the phase at TURN_CLAIMS or TURN_DRAW_NEXT.
bool CallMade() { return gTurnPhase.Read(TurnPhaseCopy::FOUR_SEAT_TURN) == TURN_AFTER_CALL; }

// The pass: the seat after the discarder draws. A passed robbing win on an
// added kan gives the turn back to the kan's declarer, who holds its
// replacement tile: letting another seat draw over it would lose that tile.
void PassDiscard() {
  if (RobbedKan()) {
    gYakuInputs.chankan = 0;
    BroadcastActingSeat(gKanModule.declarer);
    BroadcastTurnPhase(TURN_OWN_DRAWN);
    return;
  }
  BroadcastActingSeat(NextSeatAfterDiscarder());
  BroadcastTurnPhase(TURN_DRAW_NEXT);
}

void AfterCall(int32_t seat, int32_t sound, int32_t situation) {
  SetLastDiscardCalledFourSeat(gFourSeat.lastDiscarder);
  PlaySoundEffect(sound);
  PlayCallAnimationFourSeat(MeldsCounted(MeldCountCopy::FOUR_SEAT_TABLE, seat), seat, kAnimationLine[seat], situation);
}

// One frame of the claim menu of a seat.
void RunClaimMenu(int32_t seat) {
  StartClaimMenuInput();
  int32_t& h = FrameInput.hoveredButton;
  if (seat == 1) GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);

  const CallFlags& o = gCallOptions.Read(CallOptionsCopy::FOUR_SEAT_TABLE);
  const bool computer = ClaimComputer(seat);
  const bool riichi = InRiichi(seat);
  // A robbed kan offers its win and nothing else: the other offers still
  // standing are those of an earlier discard.
  const bool robbed = RobbedKan();
  const bool chi = o.chi[seat] && !riichi && !robbed;
  const bool pon = o.pon[seat] && !riichi && !robbed;
  const bool kan = o.kan[seat] && !riichi && !robbed;
  const bool ron = o.ron[seat] != 0;
  if (!computer) {
    if (ron) ShowClaimButton(seat, CLAIM_RON);
    if (chi) ShowClaimButton(seat, CLAIM_CHI);
    if (pon) ShowClaimButton(seat, CLAIM_PON);
    if (kan) ShowClaimButton(seat, CLAIM_KAN);
    if (ron || chi || pon || kan) ShowClaimButton(seat, CLAIM_PASS);
  }
  const bool forcedPass = (riichi || robbed) && !ron;
  if (forcedPass) {
    FrameInput.event = INPUT_CONFIRM;
    h = CLAIM_PASS;
  } else if (computer) {
    h = robbed ? DecideCpuRobbingClaim(seat) : DecideCpuClaim(seat);
    FrameInput.event = INPUT_CONFIRM;
  } else if (FrameInput.event == INPUT_RIGHT_CLICK) {
    FrameInput.event = INPUT_CONFIRM;
    h = CLAIM_PASS;
  } else if (FrameInput.event == INPUT_CLICK) {
    FrameInput.event = INPUT_CONFIRM;
  }
  if (FrameInput.event != INPUT_CONFIRM) return;
  const int32_t id = h;
  // A player's id acts only when its button was drawn; the pass always does.
  if (!computer && !forcedPass && id != CLAIM_PASS && (id < 3 || id > 7 || !gShownButtons[id])) return;
  const bool byComputer = computer || forcedPass;
  // The computer answers from its own copy of the offers; one it does not
  // hold here is a pass.
  if (byComputer && ((id == CLAIM_CHI && !chi) || (id == CLAIM_PON && !pon) || (id == CLAIM_KAN && !kan) ||
                     (id == CLAIM_RON && !ron))) {
    PassDiscard();
    return;
  }

  switch (id) {
    case CLAIM_CHI:
      gTwoSeatHand.claimingSeat = seat;
      FindChiPartners(seat);
      if (seat == 1 && !computer) {
        ChooseChiPartnersFourSeat();
      } else {
        RegisterChiFromPartners();
      }
      if (!CallMade()) {
        PassDiscard();
        return;
      }
      AfterCall(seat, 13, CALL_CHI);
      BroadcastActingSeat(seat);
      return;
    case CLAIM_PON:
      RegisterPon(seat);
      if (!CallMade()) {
        PassDiscard();
        return;
      }
      AfterCall(seat, 12, CALL_PON);
      return;
    case CLAIM_KAN:
      CountSeatTilesForKan(seat);
      if (seat == 1) {
        MarkKanCandidates(1);
        if (computer) {
          DeclareKan(1);
        } else {
          ChooseKanTileFourSeat();
        }
      } else {
        DeclareKan(seat);
      }
      if (!CallMade()) {
        PassDiscard();
        return;
      }
      AfterCall(seat, 11, CALL_KAN);
      return;
    case CLAIM_RON:
      DeclareRonFourSeat(seat);
      return;
    case CLAIM_PASS:
      PassDiscard();
      return;
    default:
      return;
  }
}

}  // namespace

void DeclareRonFourSeat(int32_t seat) {
  gWinnerSeat.Broadcast(seat);
  gTsumoFlag.Broadcast(0);
  // A robbed kan is paid by the seat that declared it.
  if (RobbedKan()) SetRoundResultDiscarder(gKanModule.declarer);
  BroadcastCurrentTile(gRoundRecord.lastDiscard);
  CollectFourSeatWinningHand(seat);
  CountWinningHandTiles();
  DetectYaku();
  PlaySoundEffect(8);
  PlayWinCutIn(seat, 0);
  gHandEndFlags.fourSeatHandWon = 1;
}

void StartClaimMenuInput() {
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  int32_t& h = FrameInput.hoveredButton;
  if (h >= 8) h = 0;
  if (h < 0) h = 7;
  FrameInput.keyCursor = h;
}

int32_t NextSeatAfterDiscarder() {
  const int32_t d = gFourSeat.lastDiscarder;
  const int32_t next = d >= 1 && d <= 3 ? d + 1 : 1;
  gFourSeat.lastDiscarder = next;
  return next;
}

void RunClaimMenuFourSeat() { RunClaimMenu(1); }

void RunSideSeatClaimMenuFourSeat(int32_t seat) {
  if (seat >= 2 && seat <= 4) RunClaimMenu(seat);
}
