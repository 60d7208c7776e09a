// What the table hands to the hand's result record when a win is declared:
// the winning hand laid out for the result screen and the discarder of a
// ron. Kept in one place so the table does not reach into the result
// record's layout.
#pragma once

#include <array>
#include <cstdint>

#include "rules/tile_codes.h"

// Positions 0..12 concealed tiles then melds, 15..18 the kans' fourth tiles.
void SetRoundResultWinningHand(const std::array<TileCode, 19>& hand);
void SetRoundResultDiscarder(int32_t seat);
void ClearRoundResultWinningHand();
// The exhaustive draw's revealed row of a seat and both seats' tenpai flags.
void CollectRevealedHandForDraw(int32_t seat);
void SetDrawTenpaiFlags(uint8_t seat1, uint8_t seat2);

// The hand-end and match-progression steps of the match scene, handed to
// the result screens, the exhaustive draw and the standings.
void LinkStartTwoSeatMatch();
void LinkPlayOpponentMusic();
void LinkPrepareHandWon();       // the result record's hand count for the dora change
void LinkWinSetup();             // points and the win result's set-up
void LinkRunWinResult();
void LinkShowFalseWinResult();
void LinkCheckMatchEnd();
void LinkRunExhaustiveDrawScreen();
void LinkRunFinalStandings();
void LinkRunContinueOrQuitDialog();
void LinkSetResultAutoConfirm(uint8_t on);  // round result, exhaustive draw, item choice
void LinkClearResultNetGame();
void LinkSettleWonMatch();  // a won match: money, then the story or the title
void LinkReturnToHub();
