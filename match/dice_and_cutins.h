// The dealer dice (the match start's roll and the story match's animations)
// and the win cut-in.
#pragma once

#include <cstdint>

// 0 makes the win cut-in return at once; every match start sets it to 1.
extern uint8_t CutInsEnabled;
// Frame number of the running dice or cut-in animation.
extern int32_t CutInFrame;

// Rolls the two dealer dice into gDealerDice and gives the deal by their sum
// (mod 2 on two seats, mod 4 on four): the one roll a match's dealer comes
// from.
void RollMatchStartDice(int32_t seatMode);

// The animations show the faces of gDealerDice at their end and change no
// dealer. Both end early when the window closes.
void RollDiceTwoSeat();
void RollDiceFourSeat();
// One face 1..6 of the dice sheet at (x, 100); any other face draws nothing.
void DrawDieFace(int x, int32_t face);

// The winner's cut-in over the table, then a 3 s hold on the shared stopwatch.
void PlayWinCutIn(int32_t seat, int32_t tsumo);
// One piece of the cut-in read ahead (a file of a seated character's portrait
// or of a word, or the overlay); every frame the match shows calls it.
void ReadyWinCutInStep();
// Frame CutInFrame of the character's portrait effect (none for some).
void DrawCutInPortrait(int32_t character);
