// The item screen through the headless kit: owned items chosen by mouse and
// confirmed, a keyboard walk over empty cells, the magic stone, watch mode,
// and a story match's confirm with and without its stage events.
#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "frame/save_slots.h"
#include "match/items.h"
#include "match/match_state.h"
#include "match_four/four_seat_fixture.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/kan.h"
#include "rules/match_state.h"
#include "rules/score_digits.h"
#include "rules/yaku.h"
#include "support/golden_picture.h"
#include "support/headless.h"

#include <gtest/gtest.h>

namespace {

// Cell centres of the choice page (4 columns of 200 x 100 from y 150).
int CellX(int32_t id) { return 200 * ((id - 3) % 4) + 100; }
int CellY(int32_t id) { return 150 + 100 * ((id - 3) / 4) + 50; }

void Own(std::initializer_list<int> slotBytes) {
  StoryProgress = SaveSlot{};
  for (int b : slotBytes) StoryProgress.items[b] = 1;
}

// Runs the match scene itself (no automatic confirm) until the script is
// used up or the hand starts.
void RunScreen(int limit = 400) {
  for (int i = 0; i < limit && !script::Done() && MatchSubState != MATCH_NEW_HAND_TWO_SEAT; ++i) RunMatchScene();
}

void ToItemScreen(bool watch = false) {
  SetUpTwoSeatMatch(4, watch);
  for (int i = 0; i < 10 && MatchSubState != MATCH_ITEM_SCREEN; ++i) RunMatchScene();
  ASSERT_EQ(MatchSubState, MATCH_ITEM_SCREEN);
}

void PointAndReturn(int x, int y) {
  script::PointAt(x, y);
  script::PressReturn();
}

TEST_F(MatchTest, ItemScreenChoosesOnlyOwnedItemsAndConfirms) {
  Own({SLOT_ITEM_KAN_WANTED_TILE, SLOT_ITEM_PEEK});
  MatchItemState = {};
  ToItemScreen();
  script::Clear();
  PointAndReturn(CellX(ITEM_EXTRA_HAN), CellY(ITEM_EXTRA_HAN));  // not owned: no button
  PointAndReturn(CellX(ITEM_KAN_WANTED_TILE), CellY(ITEM_KAN_WANTED_TILE));
  script::Idle(2);
  RunScreen();
  EXPECT_EQ(MatchItemState.chosen[ITEM_EXTRA_HAN], 0);
  EXPECT_EQ(MatchItemState.chosen[ITEM_KAN_WANTED_TILE], 1);
  EXPECT_EQ(MatchSubState, MATCH_ITEM_SCREEN);

  // A keyboard id over an empty cell (the fog is not owned) chooses nothing.
  script::Clear();
  script::PointAt(5, 5);
  script::Then([] { FrameInput.hoveredButton = ITEM_FOG; });
  script::PressReturn();
  script::Idle(2);
  RunScreen();
  EXPECT_EQ(MatchItemState.chosen[ITEM_FOG], 0);
  EXPECT_EQ(MatchSubState, MATCH_ITEM_SCREEN);

  script::Clear();
  PointAndReturn(700, 500);
  script::Idle(4);
  RunScreen();
  EXPECT_EQ(MatchSubState, MATCH_NEW_HAND_TWO_SEAT);
  EXPECT_EQ(gKanModule.kanSkill[1], 1);
  EXPECT_EQ(gTwoSeatTurnOptions[TURN_OPTION_PEEK], 0);  // owned, not chosen
  gMatchFrameObserver = nullptr;
}

TEST_F(MatchTest, MagicStoneBecomesAnItemForTheRunAndIsOfferedAgain) {
  Own({SLOT_ITEM_MAGIC_STONE});
  MatchItemState = {};
  SetUpTwoSeatMatch(4, false);
  for (int i = 0; i < 10 && MatchSubState != MATCH_ITEM_SCREEN; ++i) RunMatchScene();
  ASSERT_EQ(ItemScreenPage, 2);
  script::Clear();
  PointAndReturn(400, 300);  // item 7 at (300, 250)
  script::Idle(2);
  RunScreen();
  EXPECT_EQ(ItemScreenPage, 1);
  EXPECT_EQ(MatchItemState.owned[ITEM_MAGIC_STONE], 0);
  EXPECT_EQ(MatchItemState.owned[ITEM_DORA_CHANGE], 1);
  PointAndReturn(CellX(ITEM_DORA_CHANGE), CellY(ITEM_DORA_CHANGE));
  PointAndReturn(700, 500);
  script::Idle(4);
  RunScreen();
  EXPECT_EQ(gTwoSeatHand.doraChange[1], 1);

  // The next match of the run offers the stone again, without item 7.
  MatchSubState = MATCH_START_TWO_SEAT;
  for (int i = 0; i < 10 && MatchSubState != MATCH_ITEM_SCREEN; ++i) RunMatchScene();
  EXPECT_EQ(ItemScreenPage, 2);
  EXPECT_EQ(MatchItemState.owned[ITEM_DORA_CHANGE], 1);
  script::Clear();
  PointAndReturn(400, 300);  // item 7's cell is empty now: nothing happens
  script::Idle(2);
  RunScreen();
  EXPECT_EQ(ItemScreenPage, 2);
  EXPECT_EQ(MatchItemState.owned[ITEM_MAGIC_STONE], 1);
  gMatchFrameObserver = nullptr;
}

// The item screen and the start exchange draw the table under them: it is
// the new match's already, not what the last hand of an earlier one left
// (its final scores, rivers and melds).
TEST_F(MatchTest, TheItemScreenShowsTheNewMatchsTableOnBothTables) {
  const struct {
    int seats;
    std::function<void()> setUp;
    ScoreDigitCopy digits;
    MeldCountCopy melds;
    std::function<int()> riverLeft;  // the table's first river entry and count of seat 1
  } cases[] = {
      {2, [] { SetUpTwoSeatMatch(4, false); }, ScoreDigitCopy::TWO_SEAT_TABLE, MeldCountCopy::TWO_SEAT_TABLE,
       [] { return gTableRivers.twoSeat[1][1] + gTableRivers.twoSeatCount[1]; }},
      {4, [] { SetUpFourSeatMatch(4, false); }, ScoreDigitCopy::FOUR_SEAT_TABLE, MeldCountCopy::FOUR_SEAT_TABLE,
       [] {
         return gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_RIVERS)[1][1] + gTableRivers.fourSeatCount[1];
       }},
  };
  const std::array<int32_t, 7> start = {0, 0, 2, 4, 0, 0, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seats);
    c.setUp();
    for (int32_t seat = 1; seat <= 4; ++seat) {
      BroadcastSeatScore(3500, seat);
      SplitScoreDigits(seat);
    }
    gMeldCount.Broadcast(SeatInts{0, 1, 2, 1, 1});
    gTableRivers.twoSeat[1][1] = 5;
    gTableRivers.twoSeatCount[1] = 1;
    FourSeatRiverRows rivers{};
    rivers[1][1] = 5;
    gTableRivers.fourSeat.Broadcast(rivers);
    gTableRivers.fourSeatCount[1] = 1;

    for (int i = 0; i < 10 && MatchSubState != MATCH_ITEM_SCREEN; ++i) RunMatchScene();
    ASSERT_EQ(MatchSubState, MATCH_ITEM_SCREEN);
    for (int32_t seat = 1; seat <= c.seats; ++seat) {
      const auto& cells = gScoreDigits.Read(c.digits)[seat];
      EXPECT_TRUE(std::equal(start.begin(), start.end(), cells.begin())) << "seat " << seat;
      EXPECT_EQ(gMeldCount.Read(c.melds)[seat], 0) << "seat " << seat;
    }
    EXPECT_EQ(c.riverLeft(), 0);
  }
}

TEST_F(MatchTest, WatchModeConfirmsTheChoiceOnItsFirstFrame) {
  Own({SLOT_ITEM_EXTRA_HAN});
  ToItemScreen(true);
  MatchItemState.chosen[ITEM_EXTRA_HAN] = 1;  // chosen earlier in the run
  RunMatchScene();
  EXPECT_EQ(MatchSubState, MATCH_NEW_HAND_TWO_SEAT);
  EXPECT_EQ(gYakuInputs.itemYaku, 1);
}

TEST_F(MatchTest, StoryConfirmRollsTheDiceAndPlaysTheStageEventUnlessSkipped) {
  static int frames = 0;
  for (int skip : {0, 1}) {
    Own({});
    MatchItemState = {};
    ToItemScreen(true);
    SetDrawingEnabled(0);
    MatchItemState.owned[ITEM_OWNED_STORY_MATCH] = 1;
    MatchItemState.owned[ITEM_OWNED_NO_STAGE_EVENTS] = static_cast<uint8_t>(skip);
    MatchItemState.stageId = 1;
    frames = 0;
    gMatchFrameObserver = [] { ++frames; };
    RunMatchScene();
    gMatchFrameObserver = nullptr;
    EXPECT_EQ(MatchSubState, MATCH_NEW_HAND_TWO_SEAT);
    // The confirm frame, the stage-1 animation (16 frames) unless skipped, the dice (46).
    EXPECT_EQ(frames, 1 + (skip ? 0 : 16) + 46) << "skip " << skip;
    EXPECT_EQ(MatchItemState.chosen[23], skip ? 0 : 1);
    EXPECT_EQ(gYakuInputs.itemYaku, 1);  // the stage rule holds either way
    SetDrawingEnabled(1);
  }
}

}  // namespace

namespace {

// The two pages with the stand-in assets, stored at half size;
// HZ_UPDATE_GOLDEN=1 rewrites them.
TEST_F(MatchTest, ItemPagesMatchTheirGoldenPictures) {
  Own({SLOT_ITEM_CHARM, SLOT_ITEM_EXTRA_HAN, SLOT_ITEM_FOG, SLOT_ITEM_PEEK, SLOT_ITEM_MAGIC_STONE});
  StoryProgress.charmKind = 3;  // the one-suit charm's picture
  MatchItemState = {};
  SetUpTwoSeatMatch(4, false);
  for (int i = 0; i < 10 && MatchSubState != MATCH_ITEM_SCREEN; ++i) RunMatchScene();
  ASSERT_EQ(ItemScreenPage, 2);
  RunMatchScene();
  // A pixel is off when a channel differs by more than 24 levels; at most 0.5 % may be.
  EXPECT_TRUE(golden::ScreenMatches(std::string(HZ_SOURCE_DIR) + "/tests/match_items/golden/stone_page.png", 2,
                                    {24, 5}, "match_items_stone_page"));
  ItemScreenPage = 1;
  MatchItemState.chosen[ITEM_FOG] = 1;
  MatchItemState.chosen[ITEM_EXTRA_HAN] = 1;
  RunMatchScene();
  EXPECT_TRUE(golden::ScreenMatches(std::string(HZ_SOURCE_DIR) + "/tests/match_items/golden/choice_page.png", 2,
                                    {24, 5}, "match_items_choice_page"));
}

}  // namespace
