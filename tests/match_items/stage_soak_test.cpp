// Seeded watch-mode story matches on both tables under each story stage 1..8
// with every item the watch mode can use chosen: no crash or hang, after
// every step of a hand in play all 136 tiles are there, four of each code,
// the computer plays soundly (no void win, every riichi closed and waiting
// after the discard it made), and stage 8's special copies stay in the wall
// under the stacking charm.
//
// CI plays HZ_STAGE_MATCHES matches per stage and table; about 500 a table
// (63 per stage) with
//   HZ_MATCH_COUNT=63 tests/match_items/match_items_tests --gtest_filter='*StageSoak*'
//
// The rule soaks play watch-mode matches with a rule that makes the computer
// throw its draw on every hand: the four-seat episode rule, and on two seats
// seat 2 bound by no exchange with its river win armed. CI plays
// 10 x HZ_STAGE_MATCHES of each; at least 100 with
//   HZ_MATCH_COUNT=100 tests/match_items/match_items_tests --gtest_filter='*RuleSoak*'
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "frame/scene_entries.h"
#include "frame/save_slots.h"
#include "match/items.h"
#include "match/four_seat_play.h"
#include "match/two_seat_play.h"
#include "match/match_state.h"
#include "match_four/four_seat_fixture.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "support/headless.h"

#include <gtest/gtest.h>

namespace {

int MatchesPerStage() {
  if (const char* env = std::getenv("HZ_MATCH_COUNT")) {
    const int n = std::atoi(env);
    if (n > 0) return n;
  }
  return HZ_STAGE_MATCHES;
}

// The watch mode chooses every item it can use (the stone needs a page of
// its own, the start exchange asks the player).
void ChooseWatchItems() {
  StoryProgress = SaveSlot{};  // no stone: its page has no watch-mode confirm
  for (int32_t id = 3; id <= 16; ++id)
    if (id != ITEM_MAGIC_STONE && id != ITEM_START_EXCHANGE) MatchItemState.chosen[id] = 1;
}

TEST_F(MatchTest, StageSoakKeepsEveryTileOnBothTables) {
  SetDrawingEnabled(0);
  const int perStage = MatchesPerStage();
  int stageEightDeals = 0;
  ComputerPlayWatch play;
  for (int32_t seats : {2, 4}) {
    for (int32_t stage = 1; stage <= 8; ++stage) {
      for (int m = 0; m < perStage; ++m) {
        const uint32_t seed = static_cast<uint32_t>(1000 * stage + 10 * m + seats);
        if (seats == 4) {
          SetUpFourSeatMatch(seed, true);
        } else {
          SetUpTwoSeatMatch(seed, true);
        }
        gMatchProgress.storyChapter = stage;
        MatchItemState.owned[ITEM_OWNED_STORY_MATCH] = 1;
        MatchItemState.stageId = stage;
        ChooseWatchItems();
        std::vector<std::string> problems;
        auto fail = [&](const std::string& what) {
          if (problems.size() < 5) problems.push_back(what);
        };
        int step = 0;
        for (; step < 400000 && MatchSubState != MATCH_FINAL_STANDINGS; ++step) {
          const int32_t before = MatchSubState;
          StepMatch();
          CheckComputerPlay(play, [&](const std::string& w) { fail("step " + std::to_string(step) + ": " + w); });
          // Every deal of stage 8 on four seats, the charm's stacked ones too,
          // keeps the special copies: three of each code's four.
          if (seats == 4 && stage == 8 && MatchSubState == MATCH_PLAY_FOUR_SEAT && before != MATCH_PLAY_FOUR_SEAT) {
            int special = 0;
            for (TileCode t : gWall.Read(WallCopy::ROUND_RECORD)) special += t >= SPECIAL_COPY_OFFSET ? 1 : 0;
            if (special != 3 * 34) fail("stage 8 deal with " + std::to_string(special) + " special copies");
            ++stageEightDeals;
          }
          const bool twoSeatPlay = MatchSubState == MATCH_PLAY_TWO_SEAT && !gHandEndFlags.twoSeatHandWon &&
                                   !gHandEndFlags.twoSeatWallExhausted;
          const bool fourSeatPlay = MatchSubState == MATCH_PLAY_FOUR_SEAT && !gHandEndFlags.fourSeatHandWon &&
                                    !gHandEndFlags.fourSeatWallExhausted;
          if (!twoSeatPlay && !fourSeatPlay) continue;
          const int32_t phase = gTurnPhase.Read(seats == 4 ? TurnPhaseCopy::FOUR_SEAT_TURN : TurnPhaseCopy::TWO_SEAT_TURN);
          const bool held = phase == TURN_OWN_DRAWN || phase == TURN_AFTER_CALL;
          CheckTileTotals(seats == 4 ? CountFourSeatTiles(held) : CountTableTiles(held),
                          [&](const std::string& w) { fail("step " + std::to_string(step) + ": " + w); });
        }
        EXPECT_EQ(MatchSubState, MATCH_FINAL_STANDINGS) << seats << " seats, stage " << stage << ", seed " << seed;
        for (const std::string& p : problems) ADD_FAILURE() << seats << " seats, stage " << stage << ", seed " << seed << ": " << p;
        if (!problems.empty()) return;
      }
    }
  }
  EXPECT_GT(stageEightDeals, 0);
  headless::ExpectNoHandleFaults(std::string(GetGameFolder()) + "/Log.txt", "stage matches");
  std::printf("stage matches: %d per stage and table, %s, stage 8 four-seat deals %d\n", perStage,
              ComputerPlayFigures(play).c_str(), stageEightDeals);
}

namespace {

int RuleSoakMatches() {
  if (const char* env = std::getenv("HZ_MATCH_COUNT")) {
    const int n = std::atoi(env);
    if (n > 0) return n;
  }
  return 10 * HZ_STAGE_MATCHES;
}

// Plays `matches` seeded watch-mode matches, calling `armHand` as each hand
// comes into play; the computer-play checks after every step.
int gRiverWins = 0;

void PlayRuleSoak(int seats, int matches, const std::function<void()>& armHand, ComputerPlayWatch& play) {
  gRiverWins = 0;
  for (int m = 0; m < matches; ++m) {
    const uint32_t seed = static_cast<uint32_t>(7000 + m);
    if (seats == 4) {
      SetUpFourSeatMatch(seed, true);
    } else {
      SetUpTwoSeatMatch(seed, true);
    }
    std::vector<std::string> problems;
    const int32_t playing = seats == 4 ? MATCH_PLAY_FOUR_SEAT : MATCH_PLAY_TWO_SEAT;
    int step = 0;
    for (; step < 400000 && MatchSubState != MATCH_FINAL_STANDINGS && problems.empty(); ++step) {
      const int32_t before = MatchSubState;
      StepMatch();
      if (MatchSubState == playing && before != playing) armHand();
      // A river win waits for the player's confirm, watched or not.
      if (seats == 2 && gTwoSeatTurnOptions[TURN_OPTION_RIVER_WIN_TAKEN]) {
        ++gRiverWins;
        script::Clear();
        script::PressReturn();
        script::Run(20);
      }
      CheckComputerPlay(play, [&](const std::string& w) { problems.push_back("step " + std::to_string(step) + ": " + w); });
    }
    EXPECT_EQ(MatchSubState, MATCH_FINAL_STANDINGS) << seats << " seats, seed " << seed;
    ASSERT_TRUE(problems.empty()) << seats << " seats, seed " << seed << ": " << problems.front();
  }
}

}  // namespace

TEST_F(MatchTest, RuleSoakEpisodeRuleOnFourSeats) {
  SetDrawingEnabled(0);
  ComputerPlayWatch play;
  PlayRuleSoak(4, RuleSoakMatches(), [] {
    gFourSeat.options[TURN_OPTION_EPISODE_MATCH] = 1;
    gFourSeat.episodeMatch = 1 + (gRoundsPlayed.Read(RoundsPlayedCopy::MATCH_PROGRESS) % 2);
  }, play);
  std::printf("episode rule, four-seat matches: %d, %s\n", RuleSoakMatches(), ComputerPlayFigures(play).c_str());
  EXPECT_GT(play.riichiDeclared, 0);
}

TEST_F(MatchTest, RuleSoakSeatTwoBoundWithTheRiverWinOnTwoSeats) {
  SetDrawingEnabled(0);
  ComputerPlayWatch play;
  PlayRuleSoak(2, RuleSoakMatches(), [] {
    gTwoSeatTurnOptions[TURN_OPTION_SEAT2_BOUND] = 1;
    gTwoSeatHand.noExchangeCountdown = 4;
    gTwoSeatTurnOptions[TURN_OPTION_RIVER_WIN] = 1;
  }, play);
  std::printf("seat 2 bound, river win armed, two-seat matches: %d, %s, river wins %d\n", RuleSoakMatches(),
              ComputerPlayFigures(play).c_str(), gRiverWins);
  EXPECT_GT(play.riichiDeclared, 0);
  EXPECT_GT(gRiverWins, 0);
}

}  // namespace
