// Shared set-up of the match tests: the game's own start-up run headless in
// the laid-out game folder (stand-in assets), a seeded two-seat match, and
// the checks that must hold after every step of a hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Resets the frame's and the match's globals and starts the game headless in
// HZ_GAME_DIR; 0 on success.
int StartGameHeadless();
void StopGame();

// Both random generators seeded, a two-seat match set up to start on the next
// RunMatchScene: seat 1 character 1, seat 2 character 6, watch mode or not.
void SetUpTwoSeatMatch(uint32_t seed, bool watch);

// Steps RunMatchScene until the sub-state is one of the given values or the
// step limit is reached; returns the steps taken (-1 at the limit).
int StepMatchUntil(std::initializer_list<int32_t> states, int limit);

// Every per-step invariant of a two-seat hand in play; failures are added to
// `problems` with the step number.
void CheckTwoSeatInvariants(int step, std::vector<std::string>& problems);

// Per-code tile totals over hands, the current tile (while it is held),
// melds, uncalled river entries and the live and dead wall.
std::vector<int> CountTableTiles(bool includeCurrent);

class MatchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(StartGameHeadless(), 0); }
  void TearDown() override { StopGame(); }
};
