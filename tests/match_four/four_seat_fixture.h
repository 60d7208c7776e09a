// Shared set-up of the four-seat tests: a seeded four-seat match started
// through the match scene, one step of it, and the checks that must hold
// after every step of a hand. The headless start-up and the input script are
// the two-seat tests' (tests/match/match_fixture.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../match/match_fixture.h"
#include "rules/tile_codes.h"

// Both random generators seeded; a four-seat match set up to start on the
// next step: characters 1, 2, 6 and 3 in seats 1 to 4, watch mode or not.
void SetUpFourSeatMatch(uint32_t seed, bool watch);

// One step of the match scene.
void StepFourSeat();
// Steps until the sub-state is one of the given values; the steps taken, or
// -1 at the limit.
int StepFourSeatUntil(std::initializer_list<int32_t> states, int limit);
// Steps until the input script is used up (and `settle` steps more); false
// when `limit` steps did not use it up.
bool RunFourSeatScript(int limit = 4000, int settle = 0);

// Per-code totals over the four hands, the current tile (while it is held),
// melds, uncalled river entries and the live and dead wall.
std::vector<int> CountFourSeatTiles(bool includeCurrent);

// Every per-step invariant of a four-seat hand; failures go to `problems`.
void CheckFourSeatInvariants(int step, std::vector<std::string>& problems);

// Replaces the dealt hands before the first hand starts (call while the
// sub-state is MATCH_NEW_HAND_FOUR_SEAT): seats 1 to 4 hold the given tiles
// (13 each), the live wall yields `draws` first, every other tile follows in
// code order, and `dealer` deals.
void RigFourSeatHand(const std::vector<std::vector<TileCode>>& hands, const std::vector<TileCode>& draws,
                     int32_t dealer);

// Screen centre of seat 1's hand slot button (3..15).
inline int FourSeatSlotX(int slot) { return 48 + 34 * (slot - 3) + 18; }
constexpr int kFourSeatHandY = 569;
