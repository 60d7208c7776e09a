// The money side and the people of a result: the self-draw or discard-win
// label, the payment figures with every affected seat's score before and
// after, the faces, the dora indicators and the winning hand; and the win
// result as the network host sends it.
//
// Drawing the figures also works out RoundResult::scoresAfter, which the
// closing step of the result screens completes and spreads.
#pragma once

#include <cstdint>

#include "rules/net_fields.h"

// Top rows of the right-hand boxes of the seats other than the winner.
inline constexpr int RESULT_BOX_TOP[3] = {196, 335, 475};
inline constexpr int RESULT_BOX_X = 660;
inline constexpr int RESULT_WINNER_X = 60;

// The label, then the four-seat figures and faces or the two-seat ones.
void DrawFourSeatPayments();
void DrawTwoSeatPayments();
// One paying seat of a four-seat self-draw, in the box whose top row is topY.
void DrawLoserShare(int32_t topY, int32_t seat);
void DrawResultIndicators();
void DrawResultHand();
void DrawTwoSeatWinFaces();
void DrawTwoSeatPenaltyFaces();
void DrawFourSeatWinFaces();
void DrawFourSeatPenaltyFaces();
void DrawLargeFace(int32_t pose, int32_t character);
// Works out scoresAfter the way the figures do, without drawing (the closing
// step runs it so a result confirmed before its first frame still pays).
void ComputeResultScores();

// A win's panel ahead of it. Read: one of its pictures a call, its files
// read and its pixels left for their first draw (between frames of play);
// false once every one is. Decoded: the step-th of the pictures the panel
// shows for this winner decoded now (a frame of the cut-in's hold, which
// redraws one picture); false past the last.
bool ReadyWinResultStep();
bool DecodeWinResultStep(int32_t winner, int step);

// The outgoing medium network message of a win result (kind 21).
inline constexpr int32_t NET_WIN_RESULT = 21;
void PackWinResultMessage(int32_t* message /* NET_MEDIUM_VALUES ints */, bool host);
