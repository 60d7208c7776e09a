// Final standings: the two-seat or four-seat standings at the end of a
// match, the decision whether a local match was won, the money settlement of
// a won match and, in a network match, the rematch or the title.
#pragma once

#include <array>
#include <cstdint>

#include "rules/match_state.h"

// The standings module's own values. Its copies of the seat mode, scores,
// seat characters, digit cells, special-copy rule and side totals are the
// STANDINGS copies in rules/match_state.h.
struct StandingsState {
  int32_t bannerKind = 0;   // 1..4 picks a row of the top banner; 0 none
  uint8_t hubMatch = 0;     // the match was picked in the adventure hub
  uint8_t won = 0;          // set by the four-seat verdict
  uint8_t stageFlagA = 0;   // stacked-wall stage: seats 1 + 2 against 3 + 4
  uint8_t stageFlagB = 0;   // fog stage: seat 1 against seat 3
  uint8_t netGame = 0;
  SeatInts places{};        // four-seat places 1..4
};
extern StandingsState gStandings;

inline constexpr int32_t STANDINGS_NEXT_BUTTON = 4;

// One frame.
void RunFinalStandings();
void DrawStandingsTwoSeat();
void DrawStandingsFourSeat();
void DrawRankBadge(int32_t x, int32_t y, int32_t place);
void DrawScoreDigitCells(int32_t seat, int32_t x, int32_t y);
// Local matches only: won, won from the hub, or lost.
void DecideMatchOutcome();
// The four-seat places from the scores (ties keep seat order).
void ComputeFourSeatPlaces();
// A won match: StoryMoney moves by seat 1's final score minus the start
// score (a final score below the start takes money away), then back to the
// story script or the title.
void SettleWonMatch();
// A won match picked in the hub: back to the hub.
void ReturnToHubAfterMatch();
// Start-of-run values (tests).
void ResetStandings();
