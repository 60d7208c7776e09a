// The quiz through the headless kit: the deal, point answers set on the
// wheels, wait answers picked from the grid, the results screen and the
// episode state it leaves; the wait tables against the rules engine.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "platform/kit.h"
#include "rules/winning_shape.h"  // kCountCells
#include "rules/yaku.h"
#include "story/episode_match.h"
#include "story/quiz.h"
#include "story_book_fixture.h"
#include "support/headless.h"

namespace {

class QuizTest : public StoryBookTest {
 protected:
  void SetUp() override {
    StoryBookTest::SetUp();
    FrameInput.completedClicks = 1;  // the player has clicked before
    ScriptActive = 0;
    ScriptPlayerState.sideHover = 0;
    EpisodeMatch.state = EPISODE_QUIZ;
    DealQuizProblems();
  }
  // Starts a problem of the given kind and type as the next one shown.
  void StartProblem(int32_t kind, int32_t type) {
    QuizProblemList.quizKind = kind;
    QuizProblemList.problems[QuizProblemList.position + 1] = type;
    ASSERT_TRUE(StartQuizProblem());
    headless::MoveMouse(5, 590);
    ApplyInput();
    ASSERT_TRUE(QuizProblemFrame());
  }
  // Rest, press, release at (x, y); false once the problem has ended.
  bool ClickAt(int x, int y) {
    headless::MoveMouse(x, y);
    ApplyInput();
    if (!QuizProblemFrame()) return false;
    headless::PressMouse();
    ApplyInput();
    const bool going = QuizProblemFrame();
    headless::ReleaseMouse();
    ApplyInput();
    return going && QuizProblemFrame();
  }
  static void CellCentre(int32_t code, int& x, int& y) {
    const int column = code >= 31 ? (code - 31) / 2 : code % 10 - 1;
    const int row = code >= 31 ? 3 : code / 10;
    x = 200 + 40 * column + 20;
    y = 57 * row + 28;
  }
  // Picks one grid tile, then hides the panel again.
  bool Pick(int32_t code, bool hideAfter = true) {
    int x = 0, y = 0;
    CellCentre(code, x, y);
    if (!ClickAt(x, y)) return false;
    EXPECT_EQ(QuizPicks.panelShown, 1);
    return hideAfter ? ClickAt(200, 475) : true;
  }
  bool CheckPoints() { return ClickAt(460, 520); }
  bool AnswerWaits() { return ClickAt(400, 475); }
};

// A full search over sets and a pair (and seven pairs): what a player counts
// as winning, checked tile by tile, independent of the table.
bool CompletesSets(int32_t counts[kCountCells], int sets) {
  int c = 1;
  while (c < kCountCells && counts[c] == 0) ++c;
  if (c == kCountCells) return sets == 0;
  if (counts[c] >= 3) {
    counts[c] -= 3;
    const bool ok = CompletesSets(counts, sets - 1);
    counts[c] += 3;
    if (ok) return true;
  }
  if (c < 30 && c % 10 <= 7 && counts[c + 1] > 0 && counts[c + 2] > 0) {
    --counts[c], --counts[c + 1], --counts[c + 2];
    const bool ok = CompletesSets(counts, sets - 1);
    ++counts[c], ++counts[c + 1], ++counts[c + 2];
    if (ok) return true;
  }
  return false;
}

bool IsWinningHand(int32_t counts[kCountCells]) {
  int pairs = 0;
  for (int c = 1; c < kCountCells; ++c) pairs += counts[c] == 2 ? 1 : 0;
  if (pairs == 7) return true;
  for (int c = 1; c < kCountCells; ++c) {
    if (counts[c] < 2) continue;
    counts[c] -= 2;
    const bool ok = CompletesSets(counts, 4);
    counts[c] += 2;
    if (ok) return true;
  }
  return false;
}

TEST(QuizTables, WinningTilesAreEveryTileThatCompletesTheHand) {
  const int32_t kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18,
                           19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 33, 35, 37, 39, 41, 43};
  for (int32_t type = 1; type <= kQuizProblemTypes; ++type) {
    const QuizWaitsProblem* p = FindQuizWaitsProblem(type);
    ASSERT_NE(p, nullptr);
    int32_t counts[kCountCells] = {};
    for (int32_t t : p->tiles) ++counts[t];
    std::vector<int32_t> waits, table(p->winning, p->winning + p->winningCount);
    for (int32_t c : kinds) {
      if (counts[c] == 4) continue;  // a fifth copy does not exist
      ++counts[c];
      if (IsWinningHand(counts)) waits.push_back(c);
      --counts[c];
    }
    EXPECT_EQ(waits, table) << "wait problem " << type;
  }
  EXPECT_EQ(FindQuizWaitsProblem(0), nullptr);
  EXPECT_EQ(FindQuizPointsProblem(10), nullptr);
}

namespace {

// What a point problem's line says, read from its text.
struct WinConditions {
  int32_t roundWind = 0, seatWind = 0;
  bool riichi = false, ippatsu = false, tsumo = false;
};

bool Says(const char* text, const char* words) { return std::strstr(text, words) != nullptr; }

WinConditions ReadConditions(const char* text) {
  WinConditions c;
  c.roundWind = Says(text, "南場") ? 33 : Says(text, "東場") ? 31 : 0;
  const struct { const char* words; int32_t wind; } seats[] = {
      {"東家", 31}, {"南家", 33}, {"西家", 35}, {"北家", 37}};
  for (const auto& s : seats)
    if (Says(text, s.words)) c.seatWind = s.wind;
  c.riichi = Says(text, "リーチをかけ") || Says(text, "リーチ一発");
  c.ippatsu = Says(text, "リーチ一発");
  c.tsumo = Says(text, "ツモ");
  return c;
}

bool Terminal(int32_t t) { return t >= 31 || t % 10 == 1 || t % 10 == 9; }

// A player's count of a closed hand: every reading into four sets and a
// pair (or seven pairs) with the winning tile in each place it can take;
// the reading worth most han, then most fu. {fu, han}.
std::pair<int, int> CountClosedHand(const QuizPointsProblem& p, const WinConditions& c) {
  int32_t counts[kCountCells] = {};
  for (int32_t t : p.tiles) ++counts[t];
  ++counts[p.winningTile];
  const int32_t dora = DoraFromIndicator(p.doraIndicator);
  int doraHan = dora > 0 ? counts[dora] : 0;
  bool simples = true, honours = false;
  int suits = 0;
  for (int base : {0, 10, 20}) {
    bool any = false;
    for (int v = 1; v <= 9; ++v) any = any || counts[base + v] > 0;
    suits += any ? 1 : 0;
  }
  for (int32_t t = 1; t < kCountCells; ++t)
    if (counts[t] > 0) {
      simples = simples && !Terminal(t);
      honours = honours || t >= 31;
    }
  int base = doraHan + (c.riichi ? 1 : 0) + (c.ippatsu ? 1 : 0) + (c.tsumo ? 1 : 0) + (simples ? 1 : 0);
  if (suits == 1) base += honours ? 3 : 6;
  std::pair<int, int> best{0, 0};
  auto better = [&](int fu, int han) {
    if (han > best.second || (han == best.second && fu > best.first)) best = {fu, han};
  };
  int pairs = 0;
  for (int32_t t = 1; t < kCountCells; ++t) pairs += counts[t] == 2 ? 1 : 0;
  if (pairs == 7) better(25, base + 2);

  auto valued = [&](int32_t t) { return (t >= 39 ? 1 : 0) + (t == c.roundWind ? 1 : 0) + (t == c.seatWind ? 1 : 0); };
  // Sets as {first tile, run?}.
  std::vector<std::pair<int32_t, bool>> sets;
  std::function<void(int32_t)> search = [&](int32_t pair) {
    int32_t t = 1;
    while (t < kCountCells && counts[t] == 0) ++t;
    if (t == kCountCells) {
      // Each place the winning tile can have taken in this reading.
      const int32_t w = p.winningTile;
      for (size_t k = 0; k <= sets.size(); ++k) {
        const bool inPair = k == sets.size();
        int waitFu = 0;
        bool ryanmen = false;
        if (inPair) {
          if (pair != w) continue;
          waitFu = 2;
        } else {
          const auto [first, run] = sets[k];
          if (run) {
            if (w < first || w > first + 2) continue;
            const bool edge = (w == first + 2 && first % 10 == 1) || (w == first && first % 10 == 7);
            if (w == first + 1 || edge) waitFu = 2;
            else ryanmen = true;
          } else if (first != w) {
            continue;
          }
        }
        int fu = 20, han = base, runs = 0;
        for (size_t j = 0; j < sets.size(); ++j) {
          const auto [first, run] = sets[j];
          if (run) {
            ++runs;
            continue;
          }
          const bool open = !c.tsumo && j == k;  // a ron completes this triplet
          fu += (Terminal(first) ? 4 : 2) * (open ? 1 : 2);
          han += valued(first);
        }
        fu += 2 * valued(pair);
        for (int32_t b : {1, 11, 21}) {
          bool straight[3] = {false, false, false};
          for (const auto& s : sets)
            if (s.second && s.first >= b && s.first <= b + 6 && (s.first - b) % 3 == 0) straight[(s.first - b) / 3] = true;
          if (straight[0] && straight[1] && straight[2]) han += 2;
        }
        const bool pinfu = runs == 4 && valued(pair) == 0 && ryanmen;
        if (pinfu) {
          better(c.tsumo ? 20 : 30, han + 1);
          continue;
        }
        fu += waitFu + (c.tsumo ? 2 : 10);
        better((fu + 9) / 10 * 10, han);
      }
      return;
    }
    if (pair == 0 && counts[t] >= 2) {
      counts[t] -= 2;
      search(t);
      counts[t] += 2;
    }
    if (counts[t] >= 3) {
      counts[t] -= 3;
      sets.push_back({t, false});
      search(pair);
      sets.pop_back();
      counts[t] += 3;
    }
    if (t < 30 && t % 10 <= 7 && counts[t + 1] > 0 && counts[t + 2] > 0) {
      --counts[t], --counts[t + 1], --counts[t + 2];
      sets.push_back({t, true});
      search(pair);
      sets.pop_back();
      ++counts[t], ++counts[t + 1], ++counts[t + 2];
    }
  };
  search(0);
  return best;
}

}  // namespace

// Every point problem says under its hand what its answer depends on beyond
// the tiles (round and seat, riichi, ron or tsumo), and under that the
// answer is the count a player makes.
TEST(QuizTables, PointProblemsSayTheirConditionsAndTheAnswerFollows) {
  for (int32_t type = 1; type <= kQuizProblemTypes; ++type) {
    SCOPED_TRACE("point problem " + std::to_string(type));
    const QuizPointsProblem* p = FindQuizPointsProblem(type);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->conditions, nullptr);
    const WinConditions c = ReadConditions(p->conditions);
    EXPECT_NE(c.roundWind, 0) << "the round";
    EXPECT_TRUE(c.seatWind != 0 || Says(p->conditions, "親")) << "the seat";
    EXPECT_NE(Says(p->conditions, "ロン"), c.tsumo) << "ron or tsumo";
    EXPECT_TRUE(Says(p->conditions, "リーチ")) << "riichi or not";
    const auto [fu, han] = CountClosedHand(*p, c.seatWind != 0 ? c : WinConditions{c.roundWind, 31, c.riichi, c.ippatsu, c.tsumo});
    EXPECT_EQ(fu, p->fu);
    EXPECT_EQ(han, p->han);
  }
}

TEST_F(QuizTest, TheDealGivesSixDistinctTypesAndAFreshStart) {
  QuizRightFlags[4] = 1;
  QuizProblemList.rightCount = 3;
  DealQuizProblems();
  std::vector<int32_t> dealt(QuizProblemList.problems, QuizProblemList.problems + 6);
  for (int32_t t : dealt) EXPECT_TRUE(t >= 1 && t <= 9) << t;
  std::sort(dealt.begin(), dealt.end());
  EXPECT_EQ(std::adjacent_find(dealt.begin(), dealt.end()), dealt.end());
  EXPECT_EQ(QuizProblemList.position, -1);
  EXPECT_EQ(QuizProblemList.rightCount, 0);
  EXPECT_EQ(QuizRightFlags[4], 0);
}

TEST_F(QuizTest, WheelsMoveBothWaysWrapAndTheProblemIsDrawn) {
  StartProblem(QUIZ_POINTS, 1);
  EXPECT_EQ(QuizProblemList.position, 0);
  EXPECT_EQ(QuizAnswer.cell[0], 5);
  EXPECT_EQ(QuizAnswer.cell[1], 0);
  EXPECT_EQ(QuizAnswer.cell[2], 5);
  ASSERT_TRUE(ClickAt(70, 575));   // below wheel 1: up
  ASSERT_TRUE(ClickAt(130, 485));  // above wheel 2: down from 0 wraps to 9
  EXPECT_EQ(QuizWheels[0], 1);
  EXPECT_EQ(QuizWheels[1], 9);
  ASSERT_TRUE(ClickAt(130, 575));  // 9 up wraps to 0
  EXPECT_EQ(QuizWheels[1], 0);
  // The hand's first tile and the winning tile stand where they belong.
  int inked = 0;
  for (int y = 230; y < 275; ++y)
    for (int x : {50, 70, 610, 630}) inked += headless::Pixel(x, y) != headless::Pixel(5, 300) ? 1 : 0;
  EXPECT_GT(inked, 100);
  headless::DumpScreen("quiz_points_problem");
}

TEST_F(QuizTest, EachPointProblemShowsItsConditionsUnderTheHand) {
  for (int32_t type = 1; type <= kQuizProblemTypes; ++type) {
    DealQuizProblems();
    StartProblem(QUIZ_POINTS, type);
    int white = 0;
    for (int y = 295; y < 320; ++y)
      for (int x = 42; x < 600; ++x) white += headless::Pixel(x, y) == 0xFFFF ? 1 : 0;
    EXPECT_GT(white, 100) << "point problem " << type;
  }
}

TEST_F(QuizTest, PointAnswersAreJudgedOnFuAndBothHanWheels) {
  struct Case {
    int32_t type;
    int32_t wheels[4];
    bool right;
  };
  const Case cases[] = {
      {1, {5, 0, 0, 5}, true},
      {1, {5, 0, 1, 5}, false},  // 15 han is not 5
      {5, {2, 0, 0, 5}, true},
      {2, {2, 0, 0, 5}, false},  // 20 fu, the hand is 25
  };
  for (const Case& c : cases) {
    DealQuizProblems();
    StartProblem(QUIZ_POINTS, c.type);
    std::copy(c.wheels, c.wheels + 4, QuizWheels);
    EXPECT_FALSE(CheckPoints()) << "the check ends the problem";
    EXPECT_EQ(QuizRightFlags[c.type], c.right ? 1 : 0) << "type " << c.type;
  }
}

TEST_F(QuizTest, WaitAnswersMustBeExactlyTheWinningTiles) {
  struct Case {
    std::vector<int32_t> picks;
    bool right;
  };
  const Case cases[] = {
      {{23, 26, 29}, true},
      {{29, 23, 26}, true},
      {{23, 26, 24}, false},  // two winning tiles and one wrong pick
      {{23, 23, 26}, false},  // the same tile twice
      {{23, 26}, false},
      {{23, 26, 29, 28}, false},
  };
  for (const Case& c : cases) {
    DealQuizProblems();
    StartProblem(QUIZ_WAITS, 3);
    // The panel with the answer button shows after each pick; all but the
    // last are followed by hiding it.
    for (size_t i = 0; i < c.picks.size(); ++i) ASSERT_TRUE(Pick(c.picks[i], i + 1 < c.picks.size()));
    EXPECT_EQ(QuizPicks.count, static_cast<int32_t>(c.picks.size()));
    EXPECT_FALSE(AnswerWaits());
    EXPECT_EQ(QuizRightFlags[3], c.right ? 1 : 0) << "picks " << c.picks.size();
    EXPECT_EQ(QuizPicks.panelShown, 0);
  }
}

TEST_F(QuizTest, ClearEmptiesThePicksAndTheNinthPickIsJudgedAtOnce) {
  StartProblem(QUIZ_WAITS, 9);
  ASSERT_TRUE(Pick(21));
  ASSERT_TRUE(Pick(25));
  ASSERT_TRUE(ClickAt(600, 195));  // the clear button, right of the grid
  EXPECT_EQ(QuizPicks.count, 0);
  // Empty grid space picks nothing: beside the honours, below the grid, and
  // the clear button's part over the grid clears.
  ASSERT_TRUE(Pick(21));
  ASSERT_TRUE(ClickAt(500, 200));
  ASSERT_TRUE(ClickAt(300, 240));
  EXPECT_EQ(QuizPicks.count, 1);
  EXPECT_EQ(QuizPicks.panelShown, 0);
  ASSERT_TRUE(ClickAt(550, 195));
  EXPECT_EQ(QuizPicks.count, 0);
  for (int32_t code = 21; code < 29; ++code) ASSERT_TRUE(Pick(code));
  EXPECT_FALSE(Pick(29, false));
  EXPECT_EQ(QuizRightFlags[9], 1);
}

// A whole quiz of five problems, then the results screen and the episode
// state it leaves: a pass at three right answers.
TEST_F(QuizTest, FiveProblemsThenResultsSetTheEpisodeState) {
  const int32_t types[6] = {1, 2, 3, 4, 5, 6};
  std::copy(types, types + 6, QuizProblemList.problems);
  for (int n = 0; n < kQuizProblemsShown; ++n) {
    StartProblem(QUIZ_POINTS, types[n]);
    const QuizPointsProblem* p = FindQuizPointsProblem(types[n]);
    if (n < 3) {
      QuizWheels[0] = p->fu / 10;
      QuizWheels[1] = p->fu % 10;
      QuizWheels[3] = p->han;
    }
    ASSERT_FALSE(CheckPoints());
  }
  EXPECT_EQ(QuizProblemList.position, 4);
  headless::MoveMouse(400, 300);
  ApplyInput();
  ASSERT_TRUE(QuizResultsFrame());
  headless::DumpScreen("quiz_results");
  // Right and wrong rows carry different signs.
  int differing = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) differing += headless::Pixel(640 + x, 80 + y) != headless::Pixel(640 + x, 480 + y);
  EXPECT_GT(differing, 50);
  headless::MoveMouse(750, 585);
  ApplyInput();
  ASSERT_TRUE(QuizResultsFrame());
  headless::PressMouse();
  ApplyInput();
  EXPECT_FALSE(QuizResultsFrame());
  FinishQuizResults();
  EXPECT_EQ(QuizProblemList.rightCount, 3);
  EXPECT_EQ(EpisodeMatch.state, EPISODE_POINTS_QUIZ_PASSED);
}

TEST_F(QuizTest, AWindowCloseEndsTheLastProblemUnjudgedAndLeavesTheResults) {
  QuizProblemList.position = 3;
  StartProblem(QUIZ_WAITS, 5);
  ASSERT_TRUE(Pick(1, false));
  headless::RequestClose();
  ApplyInput();
  EXPECT_FALSE(QuizProblemFrame());
  EndQuizProblem();  // the results screen leaves at once
  EXPECT_EQ(QuizRightFlags[5], 0);
  EXPECT_EQ(EpisodeMatch.state, EPISODE_WAITS_QUIZ_FAILED);
}

TEST_F(QuizTest, WithNoProblemLeftTheSceneHandsBackToTheTitle) {
  QuizProblemList.position = 4;
  SceneId = SCENE_EPISODE_MATCH;
  RunQuizScene();
  EXPECT_EQ(SceneId, SCENE_TITLE);
  EXPECT_EQ(QuizProblemList.position, 4);
}

}  // namespace
