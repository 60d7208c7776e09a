// Watch mode: the computer plays both seats of seeded two-seat matches from
// the match start to the final standings. Every step keeps the table's
// invariants, every hand's result moves the scores exactly as its record
// says, and a seed replays identically.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match_fixture.h"
#include "platform/kit.h"
#include "frame/exhaustive_draw.h"
#include "rules/match_state.h"
#include "rules/points.h"
#include "rules/yaku.h"
#include "support/headless.h"

namespace {

// CI runs HZ_WATCH_MATCHES matches (20 under the sanitizers, 200 otherwise);
// HZ_MATCH_COUNT in the environment overrides it:
//   HZ_MATCH_COUNT=1000 ./tests/match/match_tests --gtest_filter='*WholeMatches*'
int MatchCount() {
  if (const char* env = std::getenv("HZ_MATCH_COUNT")) {
    const int n = std::atoi(env);
    if (n > 0) return n;
  }
  return HZ_WATCH_MATCHES;
}

struct Before {
  SeatInts scores{};
  int32_t sticks = 0;
  int32_t honba = 0;
  int32_t dealer = 0;
};

Before Snapshot() {
  return {gScores.Read(ScoresCopy::MATCH_PROGRESS), gRiichiSticks.Read(StickCopy::MATCH_PROGRESS),
          gHonba.Read(StickCopy::MATCH_PROGRESS), gDealerSeat.Read(DealerCopy::MATCH_PROGRESS)};
}

// A won (or falsely won) hand: the winner gains the hand's points plus the
// sticks and, off the deal, the honba; the other seat pays the points.
void CheckWinPayment(const Before& b, std::vector<std::string>& problems) {
  const SeatInts now = gScores.Read(ScoresCopy::MATCH_PROGRESS);
  const int32_t w = gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT);
  if (w != 1 && w != 2) {
    problems.push_back("result without a winner");
    return;
  }
  const int32_t points = gRoundResult.pointsWon;
  const int32_t bonus = StickAndHonbaBonus(b.sticks, b.honba, w == b.dealer);
  if (now[w] - b.scores[w] != points + bonus || now[3 - w] - b.scores[3 - w] != -points)
    problems.push_back("win moved " + std::to_string(now[w] - b.scores[w]) + "/" +
                       std::to_string(now[3 - w] - b.scores[3 - w]) + " for points " + std::to_string(points) +
                       " and bonus " + std::to_string(bonus));
}

// An exhaustive draw: a noten seat pays the tenpai seat; otherwise nothing moves.
void CheckDrawPayment(const Before& b, std::vector<std::string>& problems) {
  const SeatInts now = gScores.Read(ScoresCopy::MATCH_PROGRESS);
  const int32_t d1 = now[1] - b.scores[1];
  const int32_t d2 = now[2] - b.scores[2];
  const uint8_t t1 = gExhaustiveDraw.tenpai[1];
  const uint8_t t2 = gExhaustiveDraw.tenpai[2];
  const bool ok = d1 == -d2 && (t1 == t2 ? d1 == 0 : (t1 ? d1 > 0 : d1 < 0));
  if (!ok) problems.push_back("draw moved " + std::to_string(d1) + "/" + std::to_string(d2));
}

// Plays one watch-mode match to its standings. Returns a digest of every
// step, or 0 with problems.
uint64_t PlayWholeMatch(uint32_t seed, std::vector<std::string>& problems, ComputerPlayWatch* figures = nullptr) {
  SetUpTwoSeatMatch(seed, true);
  ComputerPlayWatch local;
  ComputerPlayWatch& play = figures != nullptr ? *figures : local;
  uint64_t digest = 1469598103934665603ull;
  auto mix = [&](int64_t v) { digest = (digest ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
  TurnWatch turns;
  for (int step = 0; step < 400000; ++step) {
    if (MatchSubState == MATCH_FINAL_STANDINGS) return digest;
    if (SceneId != SCENE_MATCH) {
      problems.push_back("left the match scene in sub-state " + std::to_string(MatchSubState));
      return 0;
    }
    const int32_t state = MatchSubState;
    const Before before = Snapshot();
    StepMatch();
    if (state == MATCH_WIN_RESULT || state == MATCH_FALSE_WIN) CheckWinPayment(before, problems);
    if (state == MATCH_DRAW_RESULT && MatchSubState != MATCH_DRAW_RESULT) CheckDrawPayment(before, problems);
    CheckTwoSeatInvariants(step, problems);
    const FailFn fail = [&](const std::string& what) { problems.push_back("step " + std::to_string(step) + ": " + what); };
    CheckTurnsAndWinFlags(turns, fail);
    CheckComputerPlay(play, fail);
    if (!problems.empty()) {
      problems.front() = "seed " + std::to_string(seed) + ", sub-state " + std::to_string(state) + ": " + problems.front();
      return 0;
    }
    mix(MatchSubState);
    mix(gDiscardCount.Read(DiscardCountCopy::YAKU));
    mix(gScores.Read(ScoresCopy::MATCH_PROGRESS)[1]);
    mix(gScores.Read(ScoresCopy::MATCH_PROGRESS)[2]);
    mix(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD));
  }
  problems.push_back("seed " + std::to_string(seed) + ": no standings after 400000 steps, sub-state " +
                     std::to_string(MatchSubState));
  return 0;
}

}  // namespace

TEST_F(MatchTest, WholeMatchesInWatchModeReachTheStandings) {
  SetDrawingEnabled(0);
  ComputerPlayWatch figures;
  for (int seed = 1; seed <= MatchCount(); ++seed) {
    std::vector<std::string> problems;
    PlayWholeMatch(static_cast<uint32_t>(seed), problems, &figures);
    ASSERT_TRUE(problems.empty()) << problems.front();
  }
  headless::ExpectNoHandleFaults(std::string(GetGameFolder()) + "/Log.txt", "two-seat watch matches");
  std::printf("two-seat matches: %d, %s\n", MatchCount(), ComputerPlayFigures(figures).c_str());
}

TEST_F(MatchTest, TheSameSeedReplaysIdentically) {
  SetDrawingEnabled(0);
  for (uint32_t seed : {3u, 17u}) {
    std::vector<std::string> problems;
    const uint64_t first = PlayWholeMatch(seed, problems);
    const uint64_t second = PlayWholeMatch(seed, problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(first, second) << "seed " << seed;
    EXPECT_NE(first, PlayWholeMatch(seed + 1, problems)) << "another seed, another match";
  }
}

TEST_F(MatchTest, AMatchAfterTheLessonsPlaysAsInAFreshRun) {
  SetDrawingEnabled(0);
  std::vector<std::string> problems;
  const uint64_t fresh = PlayWholeMatch(3u, problems);
  ShowEveryLessonPage();
  EXPECT_EQ(PlayWholeMatch(3u, problems), fresh);
  ASSERT_TRUE(problems.empty()) << problems.front();
}
