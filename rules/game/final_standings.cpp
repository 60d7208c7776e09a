// Final standings.
#include "rules/game/final_standings.h"

StandingsState gStandings;
// The flag starts at 0, and only value-initialization sets it here.
uint8_t HubMatchPending = 0;

void RunFinalStandings() {}
void DrawStandingsTwoSeat() {}
void DrawStandingsFourSeat() {}
void DrawRankBadge(int32_t, int32_t, int32_t) {}
void DrawScoreDigitCells(int32_t, int32_t, int32_t) {}
void DecideMatchOutcome() {}
void ComputeFourSeatPlaces() {}
void SettleWonMatch() {}
void ReturnToHubAfterMatch() {}
// The whole standings record returns to its defaults in one assignment.
void ResetStandings() { gStandings = StandingsState{}; }
