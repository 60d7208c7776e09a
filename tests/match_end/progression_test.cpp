// What follows a hand: the end-of-match test, the hand-end step with the
// opponent's reaction and the three-wins rule, the continue dialog.
#include <array>
#include <vector>

#include "end_fixture.h"
#include "frame/frame_state.h"
#include "match/match_state.h"
#include "frame/progression.h"
#include "rules/match_state.h"
#include "rules/rules_hooks.h"
#include "support/headless.h"

namespace {

// One end-of-match case: seat mode, rounds played, starting scores (zero past seat 2 in two-seat
// cases) and whether CheckMatchEnd must move to the final standings.
struct EndCase {
  const char* name;
  int32_t seatMode;
  int32_t rounds;
  std::array<int32_t, 4> scores;
  bool over;
};

// The cases sit on both sides of each limit: 7 against 8 counted rounds, a score of 0 against 1,
// and a negative score in each seat mode.
const EndCase kEndCases[] = {
    {"two seats, 7 rounds", SEAT_MODE_TWO, 7, {30000, 18000, 0, 0}, false},
    {"two seats, the 8th counted round", SEAT_MODE_TWO, 8, {30000, 18000, 0, 0}, true},
    {"two seats, a score of exactly 0", SEAT_MODE_TWO, 0, {48000, 0, 0, 0}, true},
    {"two seats, a score of 1", SEAT_MODE_TWO, 0, {47999, 1, 0, 0}, false},
    {"two seats, seat 1 below 0", SEAT_MODE_TWO, 3, {-500, 48500, 0, 0}, true},
    {"four seats, all above 0", SEAT_MODE_FOUR, 2, {30000, 20000, 25000, 21000}, false},
    {"four seats, seat 4 below 0", SEAT_MODE_FOUR, 2, {40000, 30000, 26100, -100}, true},
};

}  // namespace

TEST_F(EndTest, MatchEndsAfterEightCountedRoundsOrAScoreAtZero) {
  for (const EndCase& c : kEndCases) {
    ResetMatchEnd();
    SetUpTable(c.seatMode, {c.scores[0], c.scores[1], c.scores[2], c.scores[3]}, 1);
    gRoundsPlayed.Broadcast(c.rounds);
    // Both won flags start set so the check at the end can see that the flag for the table's seat
    // mode is cleared when play goes on.
    gHandEndFlags.twoSeatHandWon = gHandEndFlags.fourSeatHandWon = 1;
    MatchSubState = MATCH_END_TEST;
    CheckMatchEnd();
    if (c.over) {
      EXPECT_EQ(MatchSubState, MATCH_FINAL_STANDINGS) << c.name;
      // The standings' digit cells hold the final scores.
      const auto& cells = gScoreDigits.Read(ScoreDigitCopy::STANDINGS);
      const int32_t s1 = c.scores[0];
      EXPECT_EQ(cells[1][0], s1 > 0 ? 0 : -s1) << c.name;
      // The cell holds the thousands digit of the score's size: 48000 gives 48000/1000 = 48, and
      // 48 % 10 = 8.
      EXPECT_EQ(cells[1][3], (s1 < 0 ? -s1 : s1) / 1000 % 10) << c.name;
    } else {
      EXPECT_EQ(MatchSubState, c.seatMode == SEAT_MODE_TWO ? MATCH_NEW_HAND_TWO_SEAT : MATCH_NEW_HAND_FOUR_SEAT)
          << c.name;
      EXPECT_EQ(c.seatMode == SEAT_MODE_TWO ? gHandEndFlags.twoSeatHandWon : gHandEndFlags.fourSeatHandWon, 0)
          << c.name;
    }
  }
}

namespace {

// Collects each (line, picture) pair the defeat-talk hook receives; it is cleared per case and
// compared in order with the case's talk.
std::vector<std::array<int32_t, 2>> gTalk;

struct HandEndCase {
  const char* name;
  uint8_t storyStarted, loadMode;
  int32_t opponent;
  int32_t winsOne, winsTwo;
  uint8_t lastSideOne;
  bool over;
  std::vector<std::array<int32_t, 2>> talk;  // line, picture
};

// The cases cover free matches, load mode 1, story wins and losses, and opponents 5 and 13; an
// empty talk list means the hook must not be called at all.
const HandEndCase kHandEndCases[] = {
    {"free match, side one's third win", 0, 0, 0, 3, 1, 1, true, {}},
    {"free match, side two's third win", 0, 0, 0, 2, 3, 0, true, {}},
    {"free match, two wins each", 0, 0, 0, 2, 2, 0, false, {}},
    {"load mode 1: three wins go on", 0, 1, 0, 3, 0, 1, false, {}},
    {"story, first win over opponent 1", 1, 0, 1, 1, 0, 1, false, {{0, 12}}},
    {"story, second win over opponent 8", 1, 0, 8, 2, 1, 1, false, {{7, 79}}},
    {"story, third win: no reaction, the match ends", 1, 0, 1, 3, 0, 1, true, {}},
    {"story, the opponent's win: no reaction", 1, 0, 1, 1, 1, 0, false, {}},
    {"story, an opponent without lines", 1, 0, 5, 1, 0, 1, false, {}},
    {"opponent 13 reacts whoever won, and three wins never end it", 0, 0, 13, 0, 3, 0, false, {}},
    {"opponent 13 after side one's second win", 0, 0, 13, 2, 0, 1, false, {{17, 41}}},
};

}  // namespace

TEST_F(EndTest, HandEndStepShowsReactionsAndEndsOnTheThirdWin) {
  for (const HandEndCase& c : kHandEndCases) {
    ResetMatchEnd();
    SetUpTable(SEAT_MODE_TWO, {24000, 24000}, 1);
    gTalk.clear();
    gRulesHooks.showDefeatTalk = [](int32_t line, int32_t picture) { gTalk.push_back({line, picture}); };
    gMatchProgress.storyStartedFlag = c.storyStarted;
    gMatchProgress.storyLoadMode = c.loadMode;
    // The opponent number is stored as the story chapter, and opponents 1 and 8 are expected to
    // give different line and picture pairs.
    gMatchProgress.storyChapter = c.opponent;
    gMatchProgress.lastWonBySideOne = c.lastSideOne;
    // Index 0 is not a side; indexes 1 and 2 hold the two sides' win counts.
    gSideWins.Broadcast(SideInts{0, c.winsOne, c.winsTwo});
    MatchSubState = MATCH_RESULT_DONE;
    // Starting from MATCH_RESULT_DONE, one step must reach either the final standings or a new
    // two-seat hand.
    RunHandEndStep();
    EXPECT_EQ(MatchSubState, c.over ? MATCH_FINAL_STANDINGS : MATCH_NEW_HAND_TWO_SEAT) << c.name;
    EXPECT_EQ(gTalk, c.talk) << c.name;
  }
}

TEST_F(EndTest, OpponentMusicByEntry) {
  // Pairs of entry and expected music; entries 14 and -1 lie outside the mapped range and expect
  // 0.
  const std::array<std::array<int32_t, 2>, 7> cases = {{{0, 13}, {1, 5}, {9, 13}, {10, 29}, {13, 32}, {14, 0}, {-1, 0}}};
  for (const auto& [entry, music] : cases) EXPECT_EQ(OpponentMusicId(entry), music) << "entry " << entry;
}

TEST_F(EndTest, ContinueDialogStartsTheSameTableOrReturnsToTheTitle) {
  for (int32_t seatMode : {SEAT_MODE_TWO, SEAT_MODE_FOUR}) {
    ResetMatchEnd();
    SetUpTable(seatMode, {1000, 47000, 0, 0}, 1);
    gRoundsPlayed.Broadcast(5);
    gSideWins.Broadcast(SideInts{0, 1, 2});
    MatchSubState = MATCH_LOST_CONTINUE;
    // The click is queued before the loop; up to ten dialog frames run, stopping as soon as the
    // sub-state leaves the dialog.
    frames::Click(200, 550);
    for (int i = 0; i < 10 && MatchSubState == MATCH_LOST_CONTINUE; ++i) RunContinueOrQuitDialog();
    EXPECT_EQ(MatchSubState, seatMode == SEAT_MODE_TWO ? MATCH_START_TWO_SEAT : MATCH_START_FOUR_SEAT);
    // Continuing restarts the same table from scratch: rounds played go back to 0, the round
    // number to 1, and side two's two wins to 0.
    EXPECT_EQ(gRoundsPlayed.Read(RoundsPlayedCopy::MATCH_PROGRESS), 0);
    EXPECT_EQ(gRoundNumber.Read(RoundNumberCopy::TWO_SEAT_TABLE), 1);
    EXPECT_EQ(gSideWins.Read(SideWinsCopy::ROUND_RESULT)[2], 0);
  }
  ResetMatchEnd();
  MatchSubState = MATCH_LOST_CONTINUE;
  // A click on the right-hand button leaves the match scene instead, so this loop watches SceneId
  // rather than the sub-state.
  frames::Click(600, 550);
  for (int i = 0; i < 10 && SceneId == SCENE_MATCH; ++i) RunContinueOrQuitDialog();
  EXPECT_EQ(SceneId, SCENE_TITLE);
}

// Both buttons stand on the screen's foot: the lit frame of the one under
// the pointer is drawn whole, its lower rim on the last rows too.
TEST_F(EndTest, ContinueDialogDrawsTheLitButtonsWholeFrame) {
  MatchSubState = MATCH_LOST_CONTINUE;
  // One frame runs with the pointer at x 190, then three at x 200; both points are over the left
  // button.
  headless::MoveMouse(190, 550);
  RunContinueOrQuitDialog();
  headless::MoveMouse(200, 550);
  for (int i = 0; i < 3; ++i) RunContinueOrQuitDialog();
  auto orange = [](int x, int y) {
    const uint16_t p = headless::Pixel(x, y);
    // The 5-6-5 fields are widened by shifting, so full red reads 248 and full green 252; fields
    // 31, 40 and 2 give 248, 160 and 16, which counts as orange.
    const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
    return r > 200 && g > 130 && g < 210 && b < 60;
  };
  for (int x : {100, 200, 300}) {
    EXPECT_TRUE(orange(x, 501)) << "upper rim at x " << x;
    // Row 598 is among the last two rows of the 600-row screen that the golden check halves.
    EXPECT_TRUE(orange(x, 598)) << "lower rim at x " << x;
  }
  EXPECT_FALSE(orange(600, 598)) << "the other button is not lit";
}
