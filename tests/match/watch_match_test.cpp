// Watch mode: the computer plays both seats of seeded two-seat matches; every
// step of every hand keeps the table's invariants.
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/later_placeholders.h"
#include "match/match_state.h"
#include "match_fixture.h"
#include "platform/kit.h"
#include "rules/match_state.h"

namespace {

// CI runs HZ_WATCH_MATCHES matches (fewer under the sanitizers);
// HZ_MATCH_COUNT in the environment overrides it, e.g. for the 1000-match run.
int MatchCount() {
  if (const char* env = std::getenv("HZ_MATCH_COUNT")) {
    const int n = std::atoi(env);
    if (n > 0) return n;
  }
  return HZ_WATCH_MATCHES;
}

// One hand from the match start to its end; returns the end sub-state.
int32_t PlayFirstHand(uint32_t seed, std::vector<std::string>& problems) {
  SetUpTwoSeatMatch(seed, true);
  if (StepMatchUntil({MATCH_PLAY_TWO_SEAT}, 20) < 0) {
    problems.push_back("seed " + std::to_string(seed) + ": no hand started");
    return 0;
  }
  for (int step = 0; step < 2000 && MatchSubState == MATCH_PLAY_TWO_SEAT; ++step) {
    RunMatchScene();
    CheckTwoSeatInvariants(step, problems);
  }
  return MatchSubState;
}

}  // namespace

TEST_F(MatchTest, WatchModeHandsKeepTheTableInvariants) {
  SetDrawingEnabled(0);
  int won = 0;
  int exhausted = 0;
  for (int seed = 1; seed <= MatchCount(); ++seed) {
    std::vector<std::string> problems;
    const int32_t end = PlayFirstHand(static_cast<uint32_t>(seed), problems);
    ASSERT_TRUE(problems.empty()) << "seed " << seed << ": " << problems.front();
    ASSERT_TRUE(end == MATCH_HAND_WON || end == MATCH_DORA_CHANGE || end == MATCH_EXHAUSTED)
        << "seed " << seed << " ended in sub-state " << end;
    (end == MATCH_EXHAUSTED ? exhausted : won)++;
  }
  // Both kinds of hand end occur over the seeds.
  EXPECT_GT(won, 0);
  EXPECT_GT(exhausted, 0);
}
