// Seeded watch-mode story matches on both tables under each story stage 1..8
// with every item the watch mode can use chosen: no crash or hang, and after
// every step of a hand in play all 136 tiles are there, four of each code.
//
// CI plays HZ_STAGE_MATCHES matches per stage and table; about 500 a table
// (63 per stage) with
//   HZ_MATCH_COUNT=63 tests/match_items/match_items_tests --gtest_filter='*StageSoak*'
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/scene_entries.h"
#include "frame/save_slots.h"
#include "match/items.h"
#include "match/match_state.h"
#include "match_four/four_seat_fixture.h"
#include "platform/kit.h"
#include "rules/match_state.h"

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
          StepMatch();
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
}

}  // namespace
