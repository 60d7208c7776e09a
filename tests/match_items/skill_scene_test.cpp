// The in-hand skills played through real input on both tables: the skill
// buttons each item brings to the turn menu, the start exchange, taking a
// discard and the kan skills, with pictures of their screens.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "frame/save_slots.h"
#include "match/four_seat_play.h"
#include "match/items.h"
#include "match/match_state.h"
#include "match/skills.h"
#include "match/two_seat_play.h"
#include "match_four/four_seat_fixture.h"
#include "platform/kit.h"
#include "rules/hand_analysis.h"
#include "rules/kan.h"
#include "rules/match_state.h"
#include "rules/wall_draws.h"
#include "support/golden_picture.h"
#include "support/headless.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSkillsButton[2] = {755, 450};

int32_t TwoSeatPhase() { return gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN); }
int32_t TwoSeatActing() { return gActingSeat.Read(ActingSeatCopy::TWO_SEAT_TURN); }
int32_t FourSeatPhase() { return gTurnPhase.Read(TurnPhaseCopy::FOUR_SEAT_TURN); }
int32_t FourSeatActing() { return gActingSeat.Read(ActingSeatCopy::FOUR_SEAT_TURN); }

void Choose(const std::vector<int32_t>& items) {
  for (int32_t item : items) MatchItemState.chosen[item] = 1;
}

// A normal match at its item screen, with nothing owned (so the screen opens
// on its choice page whatever an earlier scene left).
void ToItemScreen(int seats) {
  StoryProgress = SaveSlot{};
  if (seats == 2) {
    SetUpTwoSeatMatch(7, false);
    ASSERT_GE(StepMatchUntil({MATCH_ITEM_SCREEN}, 10), 0);
  } else {
    SetUpFourSeatMatch(7, false);
    ASSERT_GE(StepFourSeatUntil({MATCH_ITEM_SCREEN}, 50), 0);
  }
}

// The item screen confirmed with what is chosen, up to the first hand.
void ToFirstHand(int seats) {
  if (seats == 2) {
    ASSERT_GE(StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT}, 200), 0);
  } else {
    ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
  }
}

// A normal two-seat match whose item screen confirms `items`, rigged and run
// to seat 1's first drawn tile.
void TwoSeatTurnWith(const std::vector<int32_t>& items, const std::vector<TileCode>& hand1 = {1, 2, 3, 5, 6, 7, 11, 13, 15, 21, 24, 27, 29},
                     const std::vector<TileCode>& draws = {39, 43}) {
  ASSERT_NO_FATAL_FAILURE(ToItemScreen(2));
  Choose(items);
  ASSERT_NO_FATAL_FAILURE(ToFirstHand(2));
  RigTwoSeatHand(hand1, kHonourHand, draws);
  script::Clear();
  ASSERT_GE(StepMatchUntil({MATCH_PLAY_TWO_SEAT}, 200), 0);
  StepMatch();
  ASSERT_EQ(TwoSeatPhase(), TURN_OWN_DRAWN);
  ASSERT_EQ(TwoSeatActing(), 1);
}

const std::vector<std::vector<TileCode>> kFourSeatHands = {{39, 39, 41, 41, 1, 2, 3, 11, 12, 13, 21, 22, 25},
                                                           {4, 5, 6, 7, 8, 14, 15, 16, 17, 24, 26, 27, 39},
                                                           {5, 6, 7, 15, 16, 17, 18, 19, 26, 27, 28, 29, 41},
                                                           {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24, 31}};

bool StepFourSeatTo(const std::function<bool()>& stop, int limit = 3000) {
  for (int i = 0; i < limit; ++i) {
    if (stop()) return true;
    StepFourSeat();
  }
  return stop();
}

void FourSeatTurnWith(const std::vector<int32_t>& items, const std::vector<TileCode>& draws = {37, 9, 25}) {
  ASSERT_NO_FATAL_FAILURE(ToItemScreen(4));
  Choose(items);
  ASSERT_NO_FATAL_FAILURE(ToFirstHand(4));
  RigFourSeatHand(kFourSeatHands, draws, 1);
  script::Clear();
  ASSERT_TRUE(StepFourSeatTo([] { return FourSeatPhase() == TURN_OWN_DRAWN && FourSeatActing() == 1; }));
}

void Press(const int (&at)[2]) {
  script::PointAt(at[0], at[1]);
  script::PressReturn();
}

std::vector<int32_t> ShownSkillButtons(const std::vector<int32_t>& ids) {
  std::vector<int32_t> shown;
  for (int32_t id : ids)
    if (gShownButtons[id]) shown.push_back(id);
  return shown;
}

TEST_F(MatchTest, SkillMenuShowsOneButtonPerChosenSkillOnBothTables) {
  struct Case {
    std::vector<int32_t> items;
    std::vector<int32_t> twoSeat, fourSeat;  // skill buttons after the skills button
  };
  const Case cases[] = {
      {{}, {}, {}},
      {{ITEM_PEEK}, {BUTTON_PEEK}, {BUTTON_PEEK}},
      {{ITEM_NO_EXCHANGE}, {BUTTON_NO_EXCHANGE}, {BUTTON_NO_EXCHANGE}},
      {{ITEM_HAND_SWAP}, {BUTTON_HAND_SWAP_TWO_SEAT}, {BUTTON_HAND_SWAP_FOUR_SEAT}},
      {{ITEM_TAKE_DISCARD}, {BUTTON_TAKE_DISCARD_TWO_SEAT}, {BUTTON_TAKE_DISCARD_FOUR_SEAT}},
      {{ITEM_PEEK, ITEM_NO_EXCHANGE, ITEM_HAND_SWAP, ITEM_TAKE_DISCARD},
       {BUTTON_PEEK, BUTTON_NO_EXCHANGE, BUTTON_HAND_SWAP_TWO_SEAT, BUTTON_TAKE_DISCARD_TWO_SEAT},
       {BUTTON_PEEK, BUTTON_NO_EXCHANGE, BUTTON_HAND_SWAP_FOUR_SEAT, BUTTON_TAKE_DISCARD_FOUR_SEAT}},
  };
  SetDrawingEnabled(0);
  for (const Case& c : cases) {
    for (int seats : {2, 4}) {
      MatchItemState = {};
      const std::vector<int32_t>& items = c.items;
      if (seats == 2) {
        ASSERT_NO_FATAL_FAILURE(TwoSeatTurnWith(items));
      } else {
        ASSERT_NO_FATAL_FAILURE(FourSeatTurnWith(items));
      }
      const char* where = seats == 2 ? "two seats" : "four seats";
      script::Idle(2);
      ASSERT_TRUE(seats == 2 ? script::Run(50) : RunFourSeatScript(50)) << where;
      EXPECT_EQ(gShownButtons[BUTTON_SKILLS], items.empty() ? 0 : 1) << where;
      const std::vector<int32_t> all =
          seats == 2 ? std::vector<int32_t>{BUTTON_PEEK, BUTTON_NO_EXCHANGE, BUTTON_HAND_SWAP_TWO_SEAT, BUTTON_TAKE_DISCARD_TWO_SEAT}
                     : std::vector<int32_t>{BUTTON_PEEK, BUTTON_NO_EXCHANGE, BUTTON_HAND_SWAP_FOUR_SEAT, BUTTON_TAKE_DISCARD_FOUR_SEAT};
      // Closed, the menu shows none of them.
      EXPECT_EQ(ShownSkillButtons(all), std::vector<int32_t>{}) << where;
      Press(kSkillsButton);
      script::Idle(2);
      ASSERT_TRUE(seats == 2 ? script::Run(50) : RunFourSeatScript(50)) << where;
      EXPECT_EQ(ShownSkillButtons(all), seats == 2 ? c.twoSeat : c.fourSeat) << where << ", " << items.size() << " items";
      ASSERT_EQ(seats == 2 ? TwoSeatActing() : FourSeatActing(), 1) << where;
    }
  }
}

// The hand as a sorted list of plain codes.
std::vector<TileCode> Sorted(std::vector<TileCode> tiles) {
  for (TileCode& t : tiles) t = PlainCode(t);
  std::sort(tiles.begin(), tiles.end());
  return tiles;
}

struct ExchangeLayout {
  int seats;
  int slotX0, slotStep, slotY;
  int confirm[2];
};
constexpr ExchangeLayout kExchangeLayouts[] = {{2, 22, 40, 550, {742, 543}}, {4, 66, 34, 569, {552, 565}}};

// From the item screen of a match on `l`'s table: the start exchange chosen,
// slots 0 and 5 clicked (5 twice, so it is picked and dropped and picked
// again), the page confirmed; the hand holds the two wall tiles and the
// wall is whole.
void ExchangeSlotsZeroAndFive(const ExchangeLayout& l, const std::string& what) {
  auto& hand = l.seats == 2 ? gSeatHands.twoSeat[1] : gSeatHands.fourSeat[1];
  const std::array<TileCode, HAND_SLOTS> before = hand;
  const WallSlots wallBefore = gWall.Read(WallCopy::SKILLS);
  Choose({ITEM_START_EXCHANGE});
  script::Clear();
  const int confirmAsk[2] = {340, 360};
  Press(confirmAsk);
  for (int k : {0, 5, 5, 5}) {
    script::PointAt(l.slotX0 + l.slotStep * k, l.slotY);
    script::PressReturn();
  }
  Press(l.confirm);
  ASSERT_NO_FATAL_FAILURE(ToFirstHand(l.seats));
  ASSERT_TRUE(script::Done()) << what;
  EXPECT_EQ(gSkills.dialogPage, DIALOG_CLOSED);
  std::vector<TileCode> want(before.begin(), before.end());
  want[0] = wallBefore[SKILL_EXCHANGE_FIRST];
  want[5] = wallBefore[SKILL_EXCHANGE_FIRST + 5];
  EXPECT_NE(Sorted({before.begin(), before.end()}), Sorted(want)) << "the seed must give new tiles, " << what;
  EXPECT_EQ(Sorted({hand.begin(), hand.end()}), Sorted(want)) << what;
  EXPECT_TRUE(gWall.AllEqual());
  const WallSlots& wall = gWall.Read(WallCopy::ROUND_RECORD);
  std::array<int, TILE_COUNT_CELLS> count{};
  if (l.seats == 2) {
    // The wall behind the hands is dealt again around them.
    for (int32_t seat = 1; seat <= 2; ++seat)
      for (TileCode t : gSeatHands.twoSeat[seat]) ++count[PlainCode(t)];
    for (int slot = 2 * HAND_SLOTS; slot < WALL_TILES; ++slot) ++count[wall[slot]];
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gRoundRecord.kanReplacement[i], wall[124 + i]);
    for (int slot = 0; slot < DORA_SLOTS; ++slot)
      EXPECT_EQ(gDoraIndicators.Read(DoraIndicatorCopy::ROUND_RESULT)[slot], wall[128 + slot]) << slot;
  } else {
    // The wall keeps its order; the hand's tiles went into the two slots.
    EXPECT_EQ(wall[SKILL_EXCHANGE_FIRST], before[0]);
    EXPECT_EQ(wall[SKILL_EXCHANGE_FIRST + 5], before[5]);
    for (int32_t seat = 1; seat <= 4; ++seat)
      for (TileCode t : gSeatHands.fourSeat[seat]) ++count[PlainCode(t)];
    for (int slot = 4 * HAND_SLOTS; slot < WALL_TILES; ++slot) ++count[wall[slot]];
  }
  for (TileCode c : ALL_TILE_KINDS) EXPECT_EQ(count[c], 4) << "code " << c << ", " << what;
}

TEST_F(MatchTest, StartExchangeSwapsTheClickedSlotsWithTheirWallSlots) {
  SetDrawingEnabled(0);
  for (const ExchangeLayout& l : kExchangeLayouts) {
    MatchItemState = {};
    ASSERT_NO_FATAL_FAILURE(ToItemScreen(l.seats));
    ExchangeSlotsZeroAndFive(l, std::to_string(l.seats) + " seats");
  }
}

// A run goes from one match to the next without a reset: the last hand of
// the earlier match has drawn past the exchange's wall slots, and the new
// match's start must not leave its read position there.
TEST_F(MatchTest, StartExchangeAfterAnEarlierMatchOfEitherTable) {
  struct Case {
    int earlierSeats;
    int seats;
  };
  // A two-seat hand ends long before slot 105; a four-seat one may not.
  const Case cases[] = {{4, 4}, {4, 2}};
  SetDrawingEnabled(0);
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.seats) + " seats after " + std::to_string(c.earlierSeats);
    MatchItemState = {};
    // The first seed whose match ends on a hand that drew past the slots.
    gRoundRecord.readPosition = 0;
    for (uint32_t seed = 11; seed < 60 && gRoundRecord.readPosition <= SKILL_EXCHANGE_FIRST + 5; ++seed) {
      if (c.earlierSeats == 4) {
        SetUpFourSeatMatch(seed, true);
      } else {
        SetUpTwoSeatMatch(seed, true);
      }
      ASSERT_GE(StepMatchUntil({MATCH_FINAL_STANDINGS}, 400000), 0) << what;
    }
    ASSERT_GT(gRoundRecord.readPosition, SKILL_EXCHANGE_FIRST + 5) << what;
    // The next match as the menus start it: only the seat mode and the
    // sub-state change.
    StoryProgress = SaveSlot{};
    MatchItemState = {};
    gMatchProgress.watchMode = 0;
    BroadcastSeatIsComputer(0, 1);
    if (c.seats == 2) {
      BroadcastSeatMode(SEAT_MODE_TWO);
      MatchSubState = MATCH_START_TWO_SEAT;
    } else {
      MatchSubState = MATCH_START_FOUR_SEAT;
    }
    ASSERT_GE(StepMatchUntil({MATCH_ITEM_SCREEN}, 50), 0) << what;
    ExchangeSlotsZeroAndFive(kExchangeLayouts[c.seats == 2 ? 0 : 1], what);
  }
}

// River r (0-based) entry e holds a code of its own, so the taken tile names
// the entry it came from.
TileCode RiverCode(int r, int e) { return ALL_TILE_KINDS[static_cast<size_t>((r * 9 + e - 1) % 34)]; }

// Fills seat r + 1's river with `entries` discards on the table in play.
void FillRiver(int seats, int r, int entries) {
  for (int e = 1; e <= entries; ++e) {
    if (seats == 2) {
      gTableRivers.twoSeat[r + 1][e] = RiverCode(r, e);
    } else {
      gTableRivers.fourSeat.ForEach([&](FourSeatRiverRows& rows) { rows[r + 1][e] = RiverCode(r, e); });
    }
  }
  (seats == 2 ? gTableRivers.twoSeatCount : gTableRivers.fourSeatCount)[r + 1] = entries;
}

// The take-a-discard page lays river r's entries 1..13 in a row at y0 and
// 14.. in a row 60 below, 45 apart; the two-seat rivers start at y 250 and
// 370, the four-seat ones at 50 + 120 r.
int EntryX(int e) { return 45 * ((e - 1) % 13) + 20; }
int EntryY(int seats, int r, int e) { return (seats == 2 ? 250 + 120 * r : 50 + 120 * r) + (e <= 13 ? 0 : 60) + 28; }

TEST_F(MatchTest, TakeADiscardGivesTheClickedRiverEntryAsTheDrawnTile) {
  struct Case {
    int seats;
    std::vector<int> entries;  // per river
    int r, e;                  // the entry clicked (r -1: none)
    bool called;               // the clicked entry was called: refused
  };
  const Case cases[] = {
      {2, {14, 18}, 0, 14, false},  // river 0's second row
      {2, {14, 18}, 1, 18, false},  // the far end of seat 2's river
      {2, {14, 18}, 0, 2, true},
      {2, {0, 0}, -1, 0, false},  // nothing to take: the page closes itself
      {4, {3, 5, 14, 16}, 1, 5, false},
      {4, {3, 5, 14, 16}, 3, 16, false},
      {4, {3, 5, 14, 16}, 2, 14, true},
      {4, {0, 0, 0, 0}, -1, 0, false},
  };
  SetDrawingEnabled(0);
  for (const Case& c : cases) {
    MatchItemState = {};
    if (c.seats == 2) {
      ASSERT_NO_FATAL_FAILURE(TwoSeatTurnWith({ITEM_TAKE_DISCARD}));
    } else {
      ASSERT_NO_FATAL_FAILURE(FourSeatTurnWith({ITEM_TAKE_DISCARD}));
    }
    for (int r = 0; r < c.seats; ++r) FillRiver(c.seats, r, c.entries[static_cast<size_t>(r)]);
    if (c.called) {
      // The four-seat page reads the drawing copy, the only one that marks a call.
      if (c.seats == 2) {
        gTableRivers.twoSeat[c.r + 1][c.e] = RiverCode(c.r, c.e) + 50;
      } else {
        gTableRivers.fourSeat.Own(FourSeatRiverCopy::FOUR_SEAT_RIVERS)[c.r + 1][c.e] = RiverCode(c.r, c.e) + 50;
      }
    }
    const TileCode drawn = GetCurrentTile();
    const int32_t takeButton = c.seats == 2 ? int32_t{BUTTON_TAKE_DISCARD_TWO_SEAT} : int32_t{BUTTON_TAKE_DISCARD_FOUR_SEAT};
    const int take[2] = {760, 255};
    Press(kSkillsButton);
    Press(take);
    const std::string where = std::to_string(c.seats) + " seats, river " + std::to_string(c.r) + " entry " + std::to_string(c.e);
    if (c.r >= 0) {
      script::PointAt(EntryX(c.e), EntryY(c.seats, c.r, c.e));
      script::PressReturn();
    }
    if (c.called) {
      // Refused: the page stays open until an entry it offers is clicked.
      script::Then([&] { EXPECT_EQ(GetCurrentTile(), drawn) << where; });
      script::PointAt(EntryX(1), EntryY(c.seats, 0, 1));
      script::PressReturn();
    }
    script::Idle(2);
    ASSERT_TRUE(c.seats == 2 ? script::Run(100) : RunFourSeatScript(100)) << where;
    EXPECT_EQ(gSkills.dialogPage, DIALOG_CLOSED) << where;
    const bool taken = c.r >= 0;
    const TileCode want = !taken ? drawn : c.called ? RiverCode(0, 1) : RiverCode(c.r, c.e);
    EXPECT_EQ(GetCurrentTile(), want) << where;
    EXPECT_TRUE(gCurrentTile.AllEqual()) << where;
    // Used up on both tables once taken; kept when there was nothing to take.
    EXPECT_EQ(gTwoSeatTurnOptions[TURN_OPTION_TAKE_DISCARD], taken ? 0 : 1) << where;
    EXPECT_EQ(gFourSeat.options[TURN_OPTION_TAKE_DISCARD_FOUR_SEAT], taken ? 0 : 1) << where;
    EXPECT_EQ(gShownButtons[takeButton], taken ? 0 : 1) << where;
    EXPECT_EQ(c.seats == 2 ? TwoSeatActing() : FourSeatActing(), 1) << where;
  }
}

// The lowest undrawn pool slot holding `code`, or -1.
int PoolSlotOf(const WallSlots& wall, TileCode code) {
  for (int slot = std::max(SKILL_POOL_FIRST, gRoundRecord.readPosition); slot <= SKILL_POOL_LAST; ++slot)
    if (wall[slot] == code) return slot;
  return -1;
}

// Seat 1's closed kan through the kan button: with the kan item its
// replacement becomes its single wait, taken from the pool; without it the
// dead wall's tile.
TEST_F(MatchTest, KanItemTurnsSeatOnesReplacementIntoItsWait) {
  SetDrawingEnabled(0);
  for (bool item : {true, false}) {
    MatchItemState = {};
    ASSERT_NO_FATAL_FAILURE(TwoSeatTurnWith(item ? std::vector<int32_t>{ITEM_KAN_WANTED_TILE} : std::vector<int32_t>{},
                                            {1, 1, 1, 11, 12, 13, 15, 16, 17, 21, 22, 23, 27}, {1}));
    const WallSlots before = gWall.Read(WallCopy::ROUND_RECORD);
    const TileCode replacement = gRoundRecord.kanReplacement[0];
    const int from = PoolSlotOf(before, 27);
    ASSERT_GE(from, 0);
    script::PointAt(kKanButton[0], kKanButton[1]);
    script::PressReturn();
    script::PointAt(HandSlotX(3), kHandRowY);
    script::PressReturn();
    ASSERT_TRUE(script::Run());
    ASSERT_EQ(gRoundRecord.kansMade, 1) << item;
    EXPECT_EQ(GetCurrentTile(), item ? 27 : replacement) << item;
    const WallSlots& after = gWall.Read(WallCopy::ROUND_RECORD);
    EXPECT_EQ(after[from], item ? replacement : 27) << item;
    EXPECT_TRUE(gWall.AllEqual());
  }
}

// Stage 3 gives seat 2 the same skill, with its animation once a match:
// seat 2 claims seat 1's 31 as a kan, and its replacement is the 37 of its
// wait, taken from the pool.
TEST_F(MatchTest, StageThreeKanSkillServesSeatTwo) {
  SetDrawingEnabled(0);
  for (int32_t stage : {3, 0}) {
    MatchItemState = {};
    ASSERT_NO_FATAL_FAILURE(TwoSeatTurnWith({}, {2, 5, 8, 12, 15, 18, 22, 25, 28, 31, 39, 43, 43}, {27}));
    // A 37 brought into the pool, where the skill looks.
    {
      const WallSlots& wall = gWall.Read(WallCopy::ROUND_RECORD);
      int from = WALL_TILES - 1;
      while (from > 0 && wall[from] != 37) --from;
      const TileCode there = wall[90];
      BroadcastWallTile(37, 90);
      BroadcastWallTile(there, from);
      SetUpDeadWall();
    }
    MatchItemState.stageId = stage;
    TriggerStageEvents(stage);
    ApplyStageRules();
    const WallSlots before = gWall.Read(WallCopy::ROUND_RECORD);
    const TileCode replacement = gRoundRecord.kanReplacement[0];
    script::PointAt(HandSlotX(12), kHandRowY);
    script::PressReturn();
    ASSERT_TRUE(script::Run());
    ASSERT_TRUE(script::RunUntil([] { return gRoundRecord.kansMade == 1; }, 50)) << stage;
    ASSERT_EQ(gKanModule.declarer, 2);
    EXPECT_EQ(MatchItemState.owned[ITEM_OWNED_EVENT_PLAYED], stage == 3 ? 1 : 0);
    // With the skill the replacement went into the pool slot its wait came from.
    std::vector<TileCode> taken;
    const WallSlots& after = gWall.Read(WallCopy::ROUND_RECORD);
    for (int slot = SKILL_POOL_FIRST; slot <= SKILL_POOL_LAST; ++slot)
      if (after[slot] != before[slot]) {
        EXPECT_EQ(after[slot], replacement);
        taken.push_back(before[slot]);
      }
    EXPECT_EQ(taken.size(), stage == 3 ? 1u : 0u) << stage;
    if (!taken.empty()) { EXPECT_EQ(taken[0], 37); }
    EXPECT_TRUE(gWall.AllEqual());
  }
}

// The hand swap in the middle of a hand: the clicked slot takes its wall
// slot and nothing else in the wall moves.
TEST_F(MatchTest, HandSwapSwapsTheClickedSlotAndLeavesTheRestOfTheWall) {
  struct Layout {
    int seats;
    int slot1[2];
    int confirm[2];
  };
  const Layout layouts[] = {{2, {62, 550}, {742, 543}}, {4, {100, 569}, {552, 565}}};
  SetDrawingEnabled(0);
  for (const Layout& l : layouts) {
    MatchItemState = {};
    if (l.seats == 2) {
      ASSERT_NO_FATAL_FAILURE(TwoSeatTurnWith({ITEM_HAND_SWAP}));
    } else {
      ASSERT_NO_FATAL_FAILURE(FourSeatTurnWith({ITEM_HAND_SWAP}));
    }
    auto& hand = l.seats == 2 ? gSeatHands.twoSeat[1] : gSeatHands.fourSeat[1];
    const std::array<TileCode, HAND_SLOTS> before = hand;
    const WallSlots wallBefore = gWall.Read(WallCopy::ROUND_RECORD);
    const int swap[2] = {l.seats == 2 ? 760 : 750, 305};
    Press(kSkillsButton);
    Press(swap);
    Press(l.slot1);
    Press(l.confirm);
    ASSERT_TRUE(l.seats == 2 ? script::Run(100) : RunFourSeatScript(100)) << l.seats;
    EXPECT_EQ(gSkills.dialogPage, DIALOG_CLOSED);
    std::vector<TileCode> want(before.begin(), before.end());
    want[1] = wallBefore[SKILL_EXCHANGE_FIRST + 1];
    EXPECT_EQ(Sorted({hand.begin(), hand.end()}), Sorted(want)) << l.seats << " seats";
    const WallSlots& wall = gWall.Read(WallCopy::ROUND_RECORD);
    for (int slot = 0; slot < WALL_TILES; ++slot)
      EXPECT_EQ(wall[slot], slot == SKILL_EXCHANGE_FIRST + 1 ? before[1] : wallBefore[slot]) << "slot " << slot;
    EXPECT_TRUE(gWall.AllEqual());
    EXPECT_EQ(l.seats == 2 ? TwoSeatActing() : FourSeatActing(), 1);
  }
}

// The same swap clicked with held presses is a row of the held-click table
// (held_click_test.cpp).

// --- Pictures of the skill screens (stand-in assets, half size;
// HZ_UPDATE_GOLDEN=1 rewrites them) ----------------------------------------

// Compared at the frame the script reaches it, inside the modal loops too.
void ExpectPicture(const std::string& name) {
  script::Then([name] {
    // A pixel is off when a channel differs by more than 24 levels; at most 0.5 % may be.
    EXPECT_TRUE(golden::ScreenMatches(std::string(HZ_SOURCE_DIR) + "/tests/match_items/golden/" + name + ".png", 2, {24, 5},
                                      "match_items_" + name));
  });
}

TEST_F(MatchTest, ExchangePagesMatchTheirPictures) {
  struct Layout {
    int seats;
    int slot0[2];
    int confirm[2];
    const char* picture;
  };
  const Layout layouts[] = {{2, {22, 550}, {742, 543}, "exchange_two_seat"}, {4, {66, 569}, {552, 565}, "exchange_four_seat"}};
  for (const Layout& l : layouts) {
    MatchItemState = {};
    ASSERT_NO_FATAL_FAILURE(ToItemScreen(l.seats));
    Choose({ITEM_START_EXCHANGE});
    script::Clear();
    const int yes[2] = {340, 360};
    Press(yes);
    Press(l.slot0);  // slot 0 shown picked
    script::PointAt(600, 200);
    ExpectPicture(l.picture);
    Press(l.confirm);
    ASSERT_NO_FATAL_FAILURE(ToFirstHand(l.seats));
    ASSERT_TRUE(script::Done()) << l.picture;
  }
}

TEST_F(MatchTest, TakeADiscardPagesMatchTheirPictures) {
  for (int seats : {2, 4}) {
    MatchItemState = {};
    if (seats == 2) {
      ASSERT_NO_FATAL_FAILURE(TwoSeatTurnWith({ITEM_TAKE_DISCARD}));
    } else {
      ASSERT_NO_FATAL_FAILURE(FourSeatTurnWith({ITEM_TAKE_DISCARD}));
    }
    // Full first rows, a second row begun, one entry called (left out).
    for (int r = 0; r < seats; ++r) FillRiver(seats, r, 13 + 2 * r);
    if (seats == 2) {
      gTableRivers.twoSeat[1][3] = RiverCode(0, 3) + 50;
    } else {
      gTableRivers.fourSeat.Own(FourSeatRiverCopy::FOUR_SEAT_RIVERS)[1][3] = RiverCode(0, 3) + 50;
    }
    const int take[2] = {760, 255};
    Press(kSkillsButton);
    Press(take);
    script::PointAt(600, 20);
    ExpectPicture(seats == 2 ? "take_discard_two_seat" : "take_discard_four_seat");
    script::PointAt(EntryX(1), EntryY(seats, 0, 1));
    script::PressReturn();
    ASSERT_TRUE(seats == 2 ? script::Run(100) : RunFourSeatScript(100));
    EXPECT_EQ(GetCurrentTile(), RiverCode(0, 1));
  }
}

TEST_F(MatchTest, PeekAndCountdownMatchTheirPictures) {
  ASSERT_NO_FATAL_FAILURE(TwoSeatTurnWith({ITEM_PEEK}));
  const int peek[2] = {760, 355};
  Press(kSkillsButton);
  script::PointAt(peek[0], peek[1]);
  // The peek presents its one frame while the key is still down.
  script::Then([] { headless::PressKey(KEY_RETURN); });
  ExpectPicture("peek_two_seat");
  script::Then([] { headless::ReleaseKey(KEY_RETURN); });
  script::Idle(1);
  ASSERT_TRUE(script::Run(100));

  // Seat 1 bound by no exchange: the countdown's digit in the corner, and
  // the drawn tile goes out by itself.
  gTwoSeatTurnOptions[TURN_OPTION_SEAT1_BOUND] = 1;
  gTwoSeatHand.noExchangeCountdown = 3;
  const TileCode drawn = GetCurrentTile();
  ExpectPicture("no_exchange_countdown");
  ASSERT_TRUE(script::Run(10));
  EXPECT_EQ(gTableRivers.twoSeat[1][1], drawn);
}

}  // namespace

namespace {

// One short of waiting: with the drawn 23 it waits once an honour goes, and
// thrown back the 23 leaves it where it was.
const std::vector<TileCode> kOneShortHand = {1, 2, 3, 4, 5, 6, 11, 12, 13, 21, 22, 31, 35};
// Waiting on the lone west already.
const std::vector<TileCode> kWaitingHand = {1, 2, 3, 4, 5, 6, 11, 12, 13, 21, 22, 23, 35};
const std::vector<TileCode> kFillerHand = {7, 7, 8, 8, 9, 14, 14, 15, 16, 17, 18, 19, 33};
const std::vector<TileCode> kFillerHand2 = {24, 25, 26, 27, 28, 29, 29, 37, 37, 37, 39, 39, 41};
const std::vector<TileCode> kFillerHand3 = {9, 9, 19, 19, 29, 29, 33, 33, 31, 31, 24, 26, 28};

int32_t RiverCount(int seats, int32_t seat) {
  return seats == 2 ? gTableRivers.twoSeatCount[seat] : gTableRivers.fourSeatCount[seat];
}
TileCode RiverEntry(int seats, int32_t seat, int entry) {
  return seats == 2 ? gTableRivers.twoSeat[seat][entry]
                    : gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_TABLE)[seat][entry];
}

}  // namespace

// A seat made to throw its drawn tile (no exchange on either table, the
// episode rule of the four-seat episode matches) declares riichi only when
// that discard leaves it waiting.
TEST_F(MatchTest, AForcedDiscardDeclaresRiichiOnlyWhenItLeavesAWait) {
  enum Binding { SEAT1_BOUND, SEAT2_BOUND, NO_EXCHANGE_TARGET, EPISODE_RULE };
  struct Case {
    const char* what;
    int seats;
    Binding binding;
    int32_t seat;
    std::vector<TileCode> hand;
    TileCode draw;
    uint8_t riichi;
  };
  const Case cases[] = {
      {"two seats, seat 1 bound", 2, SEAT1_BOUND, 1, kOneShortHand, 23, 0},
      {"two seats, seat 2 bound", 2, SEAT2_BOUND, 2, kOneShortHand, 23, 0},
      {"two seats, seat 2 bound and waiting after its draw goes", 2, SEAT2_BOUND, 2, kWaitingHand, 31, 1},
      {"four seats, seat 3 the no-exchange target", 4, NO_EXCHANGE_TARGET, 3, kOneShortHand, 23, 0},
      {"four seats, seat 2 under the episode rule", 4, EPISODE_RULE, 2, kOneShortHand, 23, 0},
      {"four seats, seat 4 under the episode rule and waiting", 4, EPISODE_RULE, 4, kWaitingHand, 31, 1},
  };
  SetDrawingEnabled(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every seat the computer's; the bound seat draws its tile first (on
    // four seats it deals).
    if (c.seats == 2) {
      SetUpTwoSeatMatch(5, true);
      ASSERT_GE(StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT}, 400), 0);
      if (c.seat == 1) {
        RigTwoSeatHand(c.hand, kFillerHand, {c.draw, 33});
      } else {
        RigTwoSeatHand(kFillerHand, c.hand, {33, c.draw});
      }
    } else {
      SetUpFourSeatMatch(5, true);
      ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 400), 0);
      std::vector<std::vector<TileCode>> hands = {kFillerHand, kFillerHand2, kFillerHand3};
      hands.insert(hands.begin() + (c.seat - 1), c.hand);
      RigFourSeatHand(hands, {c.draw}, c.seat);
    }
    ASSERT_GE(StepMatchUntil({MATCH_PLAY_TWO_SEAT, MATCH_PLAY_FOUR_SEAT}, 400), 0);
    switch (c.binding) {
      case SEAT1_BOUND:
      case SEAT2_BOUND:
        gTwoSeatTurnOptions[c.binding == SEAT1_BOUND ? TURN_OPTION_SEAT1_BOUND : TURN_OPTION_SEAT2_BOUND] = 1;
        gTwoSeatHand.noExchangeCountdown = 4;
        break;
      case NO_EXCHANGE_TARGET:
        gFourSeat.noExchangeTarget[c.seat] = 1;
        gFourSeat.noExchangeCountdown[c.seat] = 4;
        break;
      case EPISODE_RULE:
        gFourSeat.options[TURN_OPTION_EPISODE_MATCH] = 1;
        gFourSeat.episodeMatch = 1;
        break;
    }
    for (int i = 0; i < 400 && RiverCount(c.seats, c.seat) == 0; ++i) StepMatch();
    ASSERT_EQ(RiverCount(c.seats, c.seat), 1);
    EXPECT_EQ(RiverEntry(c.seats, c.seat, 1), c.draw) << "the drawn tile went";
    EXPECT_EQ(gTwoSeatHand.riichi[c.seat], c.riichi);
  }
}

// Seat 2's river win on two seats takes only a tile whose win stands: its own
// discards are furiten, so a hit there is no win and the turn is a normal
// draw; a hit in seat 1's river wins.
TEST_F(MatchTest, TheRiverWinTakesOnlyAWinThatStands) {
  struct Case {
    const char* what;
    int32_t riverSeat;  // whose river holds the waited tile
    bool taken;
  };
  const Case cases[] = {{"in its own river", 2, false}, {"in seat 1's river", 1, true}};
  SetDrawingEnabled(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUpTwoSeatMatch(5, true);
    ASSERT_GE(StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT}, 400), 0);
    RigTwoSeatHand(kFillerHand, kWaitingHand, {33, 7});
    ASSERT_GE(StepMatchUntil({MATCH_PLAY_TWO_SEAT}, 400), 0);
    for (int i = 0; i < 400 && !(TwoSeatActing() == 2 && TwoSeatPhase() == TURN_OWN_DRAWN); ++i) StepMatch();
    ASSERT_EQ(TwoSeatActing(), 2);
    // Seat 2 in riichi with the river win armed, the west in a river.
    SetSeatRiichi(2, 1);
    gTwoSeatTurnOptions[TURN_OPTION_RIVER_WIN] = 1;
    const int at = ++gTableRivers.twoSeatCount[c.riverSeat];
    gTableRivers.twoSeat[c.riverSeat][at] = 35;
    StepMatch();
    EXPECT_EQ(gTwoSeatTurnOptions[TURN_OPTION_RIVER_WIN_TAKEN], c.taken ? 1 : 0);
    if (!c.taken) {
      EXPECT_EQ(GetLastDiscard(), 7) << "the drawn tile went";
      EXPECT_EQ(gHandEndFlags.twoSeatHandWon, 0);
      continue;
    }
    EXPECT_EQ(GetCurrentTile(), 35);
    script::Clear();
    script::PressReturn();
    ASSERT_TRUE(script::Run(50));
    EXPECT_EQ(gHandEndFlags.twoSeatHandWon, 1);
    ASSERT_GE(StepMatchUntil({MATCH_WIN_RESULT, MATCH_FALSE_WIN}, 400), 0);
    EXPECT_EQ(MatchSubState, MATCH_WIN_RESULT);
  }
}
