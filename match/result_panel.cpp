// Result panel pieces.
#include "match/result_panel.h"

void DrawFourSeatPayments() {}
void DrawTwoSeatPayments() {}
void DrawLoserShare(int32_t, int32_t) {}
void DrawResultIndicators() {}
void DrawResultHand() {}
void DrawTwoSeatWinFaces() {}
void DrawTwoSeatPenaltyFaces() {}
void DrawFourSeatWinFaces() {}
void DrawFourSeatPenaltyFaces() {}
void DrawLargeFace(int32_t, int32_t) {}
void ComputeResultScores() {}
void PackWinResultMessage(int32_t*, bool) {}
