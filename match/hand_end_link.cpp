// The table's hand-over to the result record, the result screens, the
// exhaustive draw, the progression and the standings.
#include "match/hand_end_link.h"

#include "match/match_state.h"
#include "match/round_result.h"
#include "match/win_result.h"
#include "frame/exhaustive_draw.h"
#include "frame/final_standings.h"
#include "frame/progression.h"

void SetRoundResultWinningHand(const std::array<TileCode, 19>& hand) {
  // Copies as many tiles as both arrays hold. If the record is longer, its positions past 18 keep
  // what they held.
  for (size_t i = 0; i < hand.size() && i < gRoundResult.winningHand.size(); ++i) gRoundResult.winningHand[i] = hand[i];
}
void SetRoundResultDiscarder(int32_t seat) { SetRoundResultField(ROUND_RESULT_DISCARDER_SEAT, seat); }
void ClearRoundResultWinningHand() { ClearResultWinningHand(); }
void CollectRevealedHandForDraw(int32_t seat) { CollectRevealedHandTwoSeat(seat); }
// The first flag goes to seat 1 and the second to seat 2.
void SetDrawTenpaiFlags(uint8_t seat1, uint8_t seat2) {
  SetDrawTenpaiFlag(1, seat1);
  SetDrawTenpaiFlag(2, seat2);
}

void LinkStartTwoSeatMatch() { StartTwoSeatMatch(); }
void LinkPlayOpponentMusic() { PlayOpponentMusic(); }
void LinkPrepareHandWon() { CountResultHandTiles(); }
void LinkWinSetup() { PrepareWinResult(); }
void LinkRunWinResult() { RunWinResult(); }
void LinkShowFalseWinResult() { ShowFalseWinResult(); }
void LinkCheckMatchEnd() { CheckMatchEnd(); }
void LinkRunExhaustiveDrawScreen() { RunExhaustiveDrawScreen(); }
void LinkRunFinalStandings() { RunFinalStandings(); }
void LinkRunContinueOrQuitDialog() { RunContinueOrQuitDialog(); }
// The result screens' auto-confirm is mirrored into the exhaustive draw, so both screens confirm
// the same way.
void LinkSetResultAutoConfirm(uint8_t on) {
  SetResultAutoConfirm(on);
  gExhaustiveDraw.autoConfirm = on;
}
// Only the round result's net-game flag is cleared.
void LinkClearResultNetGame() { gRoundResult.netGame = 0; }
void LinkSettleWonMatch() { SettleWonMatch(); }
void LinkReturnToHub() { ReturnToHubAfterMatch(); }
