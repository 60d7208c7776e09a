// The two-seat hand, one frame per call: the table, one step of the turn
// phase, the cursor, and the hand-over to the hand-end states.
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/input_poll.h"
#include "frame/sound_playback.h"
#include "match/computer_opponent.h"
#include "match/balloons.h"
#include "match/items.h"
#include "match/skills.h"
#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/hand_analysis.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"
#include "match/hand_end_link.h"

namespace {

int32_t ActingSeat() { return gActingSeat.Read(ActingSeatCopy::TWO_SEAT_TURN); }
bool IsComputer(int32_t seat) { return gSeatIsComputer.Read(SeatIsComputerCopy::TWO_SEAT_TURN_MENU)[seat] != 0; }

void CountDownIppatsu(int32_t seat) {
  if (!gYakuInputs.ippatsu[seat]) return;
  if (--gYakuInputs.ippatsuCountdown[seat] <= 0) gYakuInputs.ippatsu[seat] = 0;
}

void SetOwnDrawExpression(int32_t seat) { SetSeatExpression(seat, 9); }

// A discard by the acting seat with the slot in the hovered id, then the
// other seat's options and the next phase. Shared by the after-call step.
void FinishDiscard(int32_t seat) {
  const int32_t other = seat == 1 ? 2 : 1;
  DiscardSelectedTile(seat);
  SortTwoSeatHand(seat);
  BroadcastActingSeat(seat);
  LoadTestHand(seat);
  ClearWaits();
  CountTestHand();
  FindWaits();
  if (seat == 2) PlaySoundEffect(14);
  RebuildSeatTileCounts(other);
  FindCallOptions(other);
  BroadcastTurnPhase(gCallOptions.Read(CallOptionsCopy::TWO_SEAT_CLAIMS).any[other] ? TURN_CLAIMS : TURN_DRAW_NEXT);
  BroadcastActingSeat(other);
  FrameInput.hoveredButton = 0;
  if (seat == 2) WaitMilliseconds(300);
}

}  // namespace

// The exhaustive draw's view of the hands: revealed rows and tenpai flags.
void PrepareExhaustedHandTwoSeat() {
  for (int32_t seat = 1; seat <= 2; ++seat) {
    CopyTwoSeatMeldTiles(seat);
    CollectRevealedHandForDraw(seat);
  }
  // Judged afresh on the final hands: a flag left from an earlier turn would
  // make a seat that has since broken its hand collect the noten payment.
  gHandAnalysis.tenpai.fill(0);
  CheckTenpai(1, 3);
  CheckTenpai(2, 3);
  SetDrawTenpaiFlags(gHandAnalysis.tenpai[1], gHandAnalysis.tenpai[2]);
}

void RunTwoSeatHandFrame() {
  ClearDrawTarget();
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  DrawTwoSeatTable();
  gShownButtons.fill(0);
  switch (gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN)) {
    case TURN_OWN_DRAWN: DispatchOwnTurnTwoSeat(); break;
    case TURN_CLAIMS: DispatchClaimsTwoSeat(); break;
    case TURN_AFTER_CALL: DiscardAfterCallTwoSeat(); break;
    case TURN_DRAW_NEXT: RunDrawPhaseTwoSeat(); break;
    default: break;
  }
  DrawMouseCursor();
  PresentMatchFrame();
  if (gHandEndFlags.twoSeatHandWon) {
    const int32_t winner = gWinnerSeat.Read(WinnerSeatCopy::TWO_SEAT_TABLE);
    const bool change = (winner == 1 || winner == 2) && gTwoSeatHand.doraChange[winner];
    MatchSubState = change ? MATCH_DORA_CHANGE : MATCH_HAND_WON;
  }
  if (gHandEndFlags.twoSeatWallExhausted) {
    PrepareExhaustedHandTwoSeat();
    MatchSubState = MATCH_EXHAUSTED;
  }
}

void RunDrawPhaseTwoSeat() {
  const int32_t seat = ActingSeat();
  if (seat == 1) {
    CountDownIppatsu(1);
    SetOwnDrawExpression(1);
    BroadcastTurnPhase(TURN_OWN_DRAWN);
    TakeWallTile();
    if (gTwoSeatHand.skillDraw[1] && gTwoSeatHand.riichi[1]) TakeWantedTile(1);
    if (gHandEndFlags.twoSeatNearEnd) RunLastDrawSkills();
  } else if (seat == 2) {
    CountDownIppatsu(2);
    SetOwnDrawExpression(2);
    BroadcastTurnPhase(TURN_OWN_DRAWN);
    TakeWallTile();
    if (gTwoSeatHand.skillDraw[2]) TakeWantedTile(2);
    // After the draw, or the draw would replace the tile the skill gave.
    if (gHandEndFlags.twoSeatNearEnd) RunLastDrawSkills();
  }
  FrameInput.hoveredButton = 0;
}

void DispatchOwnTurnTwoSeat() {
  const int32_t seat = ActingSeat();
  if (seat == 1) RunPlayerTurnTwoSeat();
  if (seat == 2) RunOpponentTurnTwoSeat();
}

void DispatchClaimsTwoSeat() {
  const int32_t seat = ActingSeat();
  if (seat == 1) {
    RunClaimMenuSeat1TwoSeat();
  } else if (seat == 2) {
    RunClaimMenuSeat2TwoSeat();
  } else {
    BroadcastTurnPhase(TURN_DRAW_NEXT);
  }
}

void DiscardAfterCallTwoSeat() {
  const int32_t seat = ActingSeat();
  if (seat != 1 && seat != 2) {
    BroadcastTurnPhase(TURN_OWN_DRAWN);
    return;
  }
  if (seat == 1) {
    FrameInput.event = INPUT_NONE;
    PollInputEvent();
    DrawTwoSeatHandButtons();
  } else {
    DrawOpponentHandButtonsTwoSeat();
  }
  if (IsComputer(seat)) {
    FrameInput.hoveredButton = ComputerTurnChoice(seat);
    FrameInput.event = INPUT_CONFIRM;
  } else if (FrameInput.event == INPUT_CLICK) {
    FrameInput.event = INPUT_CONFIRM;
  }
  if (FrameInput.event != INPUT_CONFIRM) return;
  const int32_t id = FrameInput.hoveredButton;
  if (id < 3 || id > 16) return;
  if (!IsComputer(seat) && !gShownButtons[id]) return;
  FinishDiscard(seat);
}
