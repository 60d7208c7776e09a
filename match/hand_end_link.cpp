// The table's hand-over to the hand's result record.
#include "match/hand_end_link.h"

namespace {
std::array<TileCode, 19> gPendingWinningHand{};
int32_t gPendingDiscarder = 0;
std::array<uint8_t, 3> gPendingTenpai{};
}  // namespace

void SetRoundResultWinningHand(const std::array<TileCode, 19>& hand) { gPendingWinningHand = hand; }
void SetRoundResultDiscarder(int32_t seat) { gPendingDiscarder = seat; }
void ClearRoundResultWinningHand() { gPendingWinningHand = {}; }
void CollectRevealedHandForDraw(int32_t) {}
void SetDrawTenpaiFlags(uint8_t seat1, uint8_t seat2) {
  gPendingTenpai[1] = seat1;
  gPendingTenpai[2] = seat2;
}

void LinkStartTwoSeatMatch() {}
void LinkPlayOpponentMusic() {}
void LinkPrepareHandWon() {}
void LinkWinSetup() {}
void LinkRunWinResult() {}
void LinkShowFalseWinResult() {}
void LinkCheckMatchEnd() {}
void LinkRunExhaustiveDrawScreen() {}
void LinkRunFinalStandings() {}
void LinkRunContinueOrQuitDialog() {}
void LinkSetResultAutoConfirm(uint8_t) {}
void LinkClearResultNetGame() {}
