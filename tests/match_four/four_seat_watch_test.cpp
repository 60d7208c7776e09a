// Watch mode on the four-seat table: the computer plays all four seats of
// seeded matches from the match start to the final standings. Every step
// keeps the table's invariants, every hand's result moves the scores exactly
// as its record says, and a seed replays identically.
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "four_seat_fixture.h"
#include "frame/frame_state.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "frame/exhaustive_draw.h"
#include "rules/match_state.h"
#include "rules/points.h"
#include "rules/yaku.h"
#include "support/headless.h"

namespace {

// CI runs HZ_FOUR_SEAT_MATCHES matches (fewer under the sanitizers);
// HZ_MATCH_COUNT in the environment overrides it.
int MatchCount() {
  if (const char* env = std::getenv("HZ_MATCH_COUNT")) {
    const int n = std::atoi(env);
    if (n > 0) return n;
  }
  return HZ_FOUR_SEAT_MATCHES;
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

std::string Moves(const SeatInts& now, const Before& b) {
  std::string s;
  for (int seat = 1; seat <= 4; ++seat) {
    s += ' ';
    s += std::to_string(now[seat] - b.scores[seat]);
  }
  return s;
}

// A won (or falsely won) hand: the winner gains the hand's points plus the
// sticks and, off the deal, the honba; a ron is paid by the discarder alone,
// a self-draw by the three others in their shares.
void CheckWinPayment(const Before& b, std::vector<std::string>& problems) {
  const SeatInts now = gScores.Read(ScoresCopy::MATCH_PROGRESS);
  const RoundResult& r = gRoundResult;
  const int32_t w = gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT);
  if (w < 1 || w > 4) {
    problems.push_back("result without a winner");
    return;
  }
  const bool tsumo = gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT) == 1;
  SeatInts expected{};
  expected[w] = r.pointsWon + StickAndHonbaBonus(b.sticks, b.honba, w == b.dealer);
  for (int32_t s = 1; s <= 4; ++s) {
    if (s == w) continue;
    if (tsumo) {
      expected[s] = -((s == b.dealer || w == b.dealer) ? r.dealerShare : r.nonDealerShare);
    } else if (s == r.discarderSeat) {
      expected[s] = -r.pointsWon;
    }
  }
  for (int32_t s = 1; s <= 4; ++s) {
    if (now[s] - b.scores[s] != expected[s]) {
      problems.push_back(std::string(tsumo ? "tsumo" : "ron") + " of seat " + std::to_string(w) + " moved" +
                         Moves(now, b) + " for points " + std::to_string(r.pointsWon));
      return;
    }
  }
}

// An exhaustive draw: the noten seats pay 3000 between them to the tenpai
// seats; with all or none tenpai nothing moves.
void CheckDrawPayment(const Before& b, std::vector<std::string>& problems) {
  const SeatInts now = gScores.Read(ScoresCopy::MATCH_PROGRESS);
  int noten = 0;
  for (int s = 1; s <= 4; ++s) noten += gExhaustiveDraw.tenpai[s] == 1 ? 0 : 1;
  for (int s = 1; s <= 4; ++s) {
    int32_t expected = 0;
    if (noten >= 1 && noten <= 3) expected = gExhaustiveDraw.tenpai[s] == 1 ? 3000 / (4 - noten) : -3000 / noten;
    if (now[s] - b.scores[s] != expected) {
      problems.push_back("draw with " + std::to_string(noten) + " noten moved" + Moves(now, b));
      return;
    }
  }
}

struct MatchStats {
  ComputerPlayWatch play;
  int hands = 0;
  int wins = 0;
  int draws = 0;
  int calls = 0;
  std::array<int, 5> dealers{};  // matches dealt by each seat
};

// Plays one watch-mode match to its standings. Returns a digest of every
// step, or 0 with problems.
uint64_t PlayWholeMatch(uint32_t seed, std::vector<std::string>& problems, MatchStats* stats = nullptr) {
  SetUpFourSeatMatch(seed, true);
  uint64_t digest = 1469598103934665603ull;
  auto mix = [&](int64_t v) { digest = (digest ^ static_cast<uint64_t>(v)) * 1099511628211ull; };
  int32_t melds = 0;
  TurnWatch turns;
  ComputerPlayWatch local;
  ComputerPlayWatch& play = stats != nullptr ? stats->play : local;
  const int handsBefore = stats != nullptr ? stats->hands : 0;
  for (int step = 0; step < 400000; ++step) {
    if (MatchSubState == MATCH_FINAL_STANDINGS) return digest;
    if (SceneId != SCENE_MATCH) {
      problems.push_back("left the match scene in sub-state " + std::to_string(MatchSubState));
      return 0;
    }
    const int32_t state = MatchSubState;
    const Before before = Snapshot();
    StepFourSeat();
    if (state == MATCH_WIN_RESULT || state == MATCH_FALSE_WIN) CheckWinPayment(before, problems);
    if (state == MATCH_DRAW_RESULT && MatchSubState != MATCH_DRAW_RESULT) CheckDrawPayment(before, problems);
    if (stats != nullptr) {
      if (state == MATCH_NEW_HAND_FOUR_SEAT) ++stats->hands;
      if (state == MATCH_NEW_HAND_FOUR_SEAT && stats->hands == handsBefore + 1)
        ++stats->dealers[gDealerSeat.Read(DealerCopy::MATCH_PROGRESS)];
      if (state == MATCH_HAND_WON) ++stats->wins;
      if (state == MATCH_EXHAUSTED) ++stats->draws;
      int32_t now = 0;
      for (int s = 1; s <= 4; ++s) now += gMeldCount.Read(MeldCountCopy::FOUR_SEAT_TABLE)[s];
      if (now > melds) stats->calls += now - melds;
      melds = now;
    }
    CheckFourSeatInvariants(step, problems);
    const FailFn fail = [&](const std::string& what) { problems.push_back("step " + std::to_string(step) + ": " + what); };
    CheckTurnsAndWinFlags(turns, fail);
    CheckComputerPlay(play, fail);
    if (!problems.empty()) {
      problems.front() = "seed " + std::to_string(seed) + ", sub-state " + std::to_string(state) + ": " + problems.front();
      return 0;
    }
    mix(MatchSubState);
    mix(gDiscardCount.Read(DiscardCountCopy::YAKU));
    for (int s = 1; s <= 4; ++s) mix(gScores.Read(ScoresCopy::MATCH_PROGRESS)[s]);
    mix(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD));
    mix(gActingSeat.Read(ActingSeatCopy::FOUR_SEAT_TURN));
  }
  problems.push_back("seed " + std::to_string(seed) + ": no standings after 400000 steps, sub-state " +
                     std::to_string(MatchSubState));
  return 0;
}

class FourSeatMatchTest : public MatchTest {};

}  // namespace

TEST_F(FourSeatMatchTest, WholeMatchesInWatchModeReachTheStandings) {
  SetDrawingEnabled(0);
  MatchStats stats;
  for (int seed = 1; seed <= MatchCount(); ++seed) {
    std::vector<std::string> problems;
    PlayWholeMatch(static_cast<uint32_t>(seed), problems, &stats);
    ASSERT_TRUE(problems.empty()) << problems.front();
  }
  headless::ExpectNoHandleFaults(std::string(GetGameFolder()) + "/Log.txt", "four-seat watch matches");
  // Whole matches exercise every ending and the calls, not one road only.
  EXPECT_GT(stats.wins, 0);
  EXPECT_GT(stats.draws, 0);
  EXPECT_GT(stats.calls, 0);
  // The match start's dice choose any of the four seats to deal.
  if (MatchCount() >= 20) {
    for (int seat = 1; seat <= 4; ++seat) EXPECT_GT(stats.dealers[seat], 0) << "seat " << seat << " never dealt";
  }
  std::printf("four-seat matches: %d, %s, calls %d, dealers %d/%d/%d/%d\n", MatchCount(),
              ComputerPlayFigures(stats.play).c_str(), stats.calls, stats.dealers[1], stats.dealers[2],
              stats.dealers[3], stats.dealers[4]);
}

TEST_F(FourSeatMatchTest, TheSameSeedReplaysIdentically) {
  SetDrawingEnabled(0);
  for (uint32_t seed : {5u, 23u}) {
    std::vector<std::string> problems;
    const uint64_t first = PlayWholeMatch(seed, problems);
    const uint64_t second = PlayWholeMatch(seed, problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(first, second) << "seed " << seed;
    EXPECT_NE(first, PlayWholeMatch(seed + 1, problems)) << "another seed, another match";
  }
}

TEST_F(FourSeatMatchTest, AMatchAfterTheLessonsPlaysAsInAFreshRun) {
  SetDrawingEnabled(0);
  std::vector<std::string> problems;
  const uint64_t fresh = PlayWholeMatch(5u, problems);
  ShowEveryLessonPage();
  EXPECT_EQ(PlayWholeMatch(5u, problems), fresh);
  ASSERT_TRUE(problems.empty()) << problems.front();
}
