// Score digits and number text.
//
// The SCORE_DIGITS copy of gScores is the master the digit split reads; the
// seven cells of each seat go into the three drawing modules' copies
// (gScoreDigits). Cell 0 is the magnitude of a score of 0 or less (so 1 or
// more marks a negative score), cells 1..6 the 100000s..1s digits; cell 1 is
// not reduced modulo 10.
#pragma once

#include <cstdint>
#include <string_view>

void BroadcastSeatScore(int32_t score, int32_t seat);  // all six Scores copies
void SplitScoreDigits(int32_t seat);
void AddToSeatScore(int32_t seat, int32_t amount);      // this module's copy only
void TakeRiichiDeposit(int32_t seat);                   // this module's copy - 1000
// Decimal text of value into the module's text buffer; returns it.
std::string_view FormatNumberText(int32_t value);
// Draws the decimal text at (x, y) in the slot font, black.
void DrawNumberText(int32_t value, int32_t x, int32_t y);
