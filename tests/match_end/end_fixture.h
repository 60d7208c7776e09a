// Shared set-up of the match-end tests: the game's start-up run headless in
// the laid-out game folder (stand-in assets), every match value back to its
// start, and small helpers that put a hand's result in place.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include <gtest/gtest.h>

// Resets the frame's and the match's globals and starts the game headless in
// HZ_GAME_DIR; 0 on success.
int StartEndTestGame();
void StopEndTestGame();

// Every match and result value to its start; the result hooks installed.
void ResetMatchEnd();

// A match of `seatMode` seats with the given scores of seats 1..4 in every
// score copy, the dealer, sticks and honba in all their copies.
void SetUpTable(int32_t seatMode, std::initializer_list<int32_t> scores, int32_t dealer,
                int32_t sticks = 0, int32_t honba = 0);

// The declaration of a win: winner, discarder (0 for a self-draw), and the
// values the points step writes.
void DeclareWin(int32_t winner, int32_t discarder, int32_t points, int32_t dealerShare = 0,
                int32_t nonDealerShare = 0);

// Input fed one action per presented frame, modal loops included.
namespace frames {
void Clear();
void Then(std::function<void()> action);
void Idle(int frames);
void Click(int x, int y);  // point, press, release
}  // namespace frames

class EndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartEndTestGame(), 0);
    ResetMatchEnd();
  }
  void TearDown() override { StopEndTestGame(); }
};
