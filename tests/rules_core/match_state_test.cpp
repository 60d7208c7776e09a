// Every shared value keeps all its module copies equal after every setter.
#include "rules/match_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rules/call_options.h"
#include "rules/furiten.h"
#include "rules/hand_analysis.h"
#include "rules/rules_hooks.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

namespace {

// The number of copies each value has, as the game's module list gives them
// (the seat mode has one more, the yaku module's; the dealer one more, the
// points module's).
static_assert(decltype(gSeatMode)::kCopies == 16);
// kCopies is part of each value's type, so a change in any module copy count stops the build here
// until the matching count is updated.
static_assert(decltype(gDealerSeat)::kCopies == 12);
static_assert(decltype(gSeatCharacter)::kCopies == 10);
static_assert(decltype(gActingSeat)::kCopies == 9);
static_assert(decltype(gTurnPhase)::kCopies == 7);
static_assert(decltype(gSeatIsComputer)::kCopies == 6);
static_assert(decltype(gScores)::kCopies == 6);
static_assert(decltype(gSideTotals)::kCopies == 4);
static_assert(decltype(gRiichiSticks)::kCopies == 4);
static_assert(decltype(gHonba)::kCopies == 4);
static_assert(decltype(gRoundsPlayed)::kCopies == 2);
static_assert(decltype(gRoundNumber)::kCopies == 2);
static_assert(decltype(gPresetDealFlag)::kCopies == 5);
static_assert(decltype(gPresetDealTable)::kCopies == 3);
static_assert(decltype(gSpecialCopyRule)::kCopies == 8);
static_assert(decltype(gDoraIndicators)::kCopies == 6);
static_assert(decltype(gIndicatorRevealed)::kCopies == 4);
static_assert(decltype(gWall)::kCopies == 5);
static_assert(decltype(gCurrentTile)::kCopies == 5);
static_assert(decltype(gDiscardCount)::kCopies == 5);

// Compares every copy with want through operator== alone, so it serves scalars and whole arrays
// alike, and names the first copy that differs.
template <typename Set, typename V>
testing::AssertionResult AllHold(const Set& set, const V& want) {
  for (size_t i = 0; i < set.copies.size(); ++i)
    if (!(set.copies[i] == want)) return testing::AssertionFailure() << "copy " << i << " differs";
  return testing::AssertionSuccess();
}

// Scatters different values into the copies first, so a setter that misses a
// copy shows up.
template <typename Set>
void Scramble(Set& set) {
  // Copy i gets every byte set to i + 1, so copy 2 of an int32 has all four bytes equal to 3; no
  // two copies agree and none is zero.
  for (size_t i = 0; i < set.copies.size(); ++i) {
    auto* bytes = reinterpret_cast<unsigned char*>(&set.copies[i]);
    for (size_t b = 0; b < sizeof(set.copies[i]); ++b) bytes[b] = static_cast<unsigned char>(i + 1);
  }
}

// scramble sets a starting state, run calls the setter, and check tests every copy. Setters that
// write one seat, slot or row start from a cleared value instead of Scramble, because the
// untouched elements must already match across copies for the check to pass.
struct SetterCase {
  std::string name;
  std::function<void()> scramble;
  std::function<void()> run;
  std::function<testing::AssertionResult()> check;
};

// A seat array with v at seat and zeros elsewhere; seats run 1..4 here, since seats 0 and 5 are
// refused in the out-of-range test.
SeatInts Row(int seat, int32_t v) {
  SeatInts r{};
  r[seat] = v;
  return r;
}

// Setters take the value first and the seat, slot or side after it, so BroadcastSeatCharacter(12,
// 3) puts 12 at seat 3. Each case runs on the globals the earlier cases left, so each one prepares
// the value it checks.
std::vector<SetterCase> SetterCases() {
  return {
      {"BroadcastSeatMode", [] { Scramble(gSeatMode); }, [] { BroadcastSeatMode(2); },
       [] { return AllHold(gSeatMode, 2); }},
      {"BroadcastDealerSeat", [] { Scramble(gDealerSeat); }, [] { BroadcastDealerSeat(3); },
       [] { return AllHold(gDealerSeat, 3); }},
      {"BroadcastActingSeat", [] { Scramble(gActingSeat); },
       [] { EXPECT_EQ(BroadcastActingSeat(4), 4); }, [] { return AllHold(gActingSeat, 4); }},
      {"BroadcastTurnPhase", [] { Scramble(gTurnPhase); },
       [] { EXPECT_EQ(BroadcastTurnPhase(TURN_CLAIMS), TURN_CLAIMS); },
       [] { return AllHold(gTurnPhase, TURN_CLAIMS); }},
      {"BroadcastSeatCharacter", [] { gSeatCharacter = {}; }, [] { BroadcastSeatCharacter(12, 3); },
       [] { return AllHold(gSeatCharacter, Row(3, 12)); }},
      {"BroadcastSeatIsComputer", [] { gSeatIsComputer = {}; }, [] { BroadcastSeatIsComputer(1, 2); },
       [] {
         // BroadcastSeatIsComputer(1, 2) marks seat 2 only.
         SeatBytes want{};
         want[2] = 1;
         return AllHold(gSeatIsComputer, want);
       }},
      {"BroadcastStartScore", [] { gSideTotals = {}; }, [] { BroadcastStartScore(25000, 2); },
       [] { return AllHold(gSideTotals, SideInts{0, 0, 25000}); }},
      {"BroadcastSpecialCopyRule", [] { Scramble(gSpecialCopyRule); gSideTotals = {}; },
       [] { BroadcastSpecialCopyRule(1); },
       [] {
         // Turning the rule on also sets sides 1 and 2 to 30000 each, so both values are checked;
         // side totals are cleared in scramble so the check does not rest on the 25000 the
         // start-score case left.
         auto r = AllHold(gSpecialCopyRule, uint8_t{1});
         return r ? AllHold(gSideTotals, SideInts{0, 30000, 30000}) : r;
       }},
      {"ClearRiichiSticks", [] { Scramble(gRiichiSticks); }, [] { ClearRiichiSticks(); },
       [] { return AllHold(gRiichiSticks, 0); }},
      {"ClearHonba", [] { Scramble(gHonba); }, [] { ClearHonba(); }, [] { return AllHold(gHonba, 0); }},
      {"AddRiichiStick", [] { gRiichiSticks.Broadcast(2); }, [] { AddRiichiStick(); },
       [] { return AllHold(gRiichiSticks, 3); }},
      {"AddHonba", [] { gHonba.Broadcast(0); }, [] { AddHonba(); }, [] { return AllHold(gHonba, 1); }},
      {"AdvanceRound", [] { gRoundsPlayed.Broadcast(4); gRoundNumber.Broadcast(5); },
       [] { AdvanceRound(); },
       [] {
         // AdvanceRound adds one to both counters; they start from a uniform 4 and 5 rather than
         // Scramble because the check needs known bases, giving 5 and 6.
         auto r = AllHold(gRoundsPlayed, 5);
         return r ? AllHold(gRoundNumber, 6) : r;
       }},
      {"ResetRoundCounters",
       [] { Scramble(gRoundsPlayed); Scramble(gRoundNumber); Scramble(gSideWins); },
       [] { ResetRoundCounters(); },
       [] {
         // After the reset the round number restarts at 1, while rounds played and side wins go to
         // zero.
         auto r = AllHold(gRoundsPlayed, 0);
         if (r) r = AllHold(gRoundNumber, 1);
         return r ? AllHold(gSideWins, SideInts{}) : r;
       }},
      {"BroadcastPresetDealFlag", [] { Scramble(gPresetDealFlag); }, [] { BroadcastPresetDealFlag(1); },
       [] { return AllHold(gPresetDealFlag, uint8_t{1}); }},
      {"BroadcastPresetDealTile", [] { gPresetDealTable = {}; }, [] { BroadcastPresetDealTile(22, 4, 12); },
       [] {
         // BroadcastPresetDealTile(22, 4, 12) writes tile 22 at row 4, column 12; the out-of-range
         // calls show that rows start at 1 and columns run 0..12.
         PresetDealRows want{};
         want[4][12] = 22;
         return AllHold(gPresetDealTable, want);
       }},
      {"BroadcastDoraIndicator", [] { gDoraIndicators = {}; }, [] { BroadcastDoraIndicator(35, 7); },
       [] { return AllHold(gDoraIndicators, DoraSlots{0, 0, 0, 0, 0, 0, 0, 35}); }},
      {"BroadcastIndicatorRevealed", [] { gIndicatorRevealed = {}; },
       [] { BroadcastIndicatorRevealed(1, 3); },
       [] { return AllHold(gIndicatorRevealed, DoraRevealed{0, 0, 0, 1, 0, 0, 0, 0}); }},
      {"BroadcastWallTile", [] { gWall = {}; }, [] { BroadcastWallTile(43, 135); },
       [] {
         // Slot 135 is the last wall slot accepted; slot 136 is refused in the out-of-range test.
         WallSlots want{};
         want[135] = 43;
         return AllHold(gWall, want);
       }},
      {"BroadcastDiscardCount", [] { Scramble(gDiscardCount); }, [] { BroadcastDiscardCount(17); },
       [] { return AllHold(gDiscardCount, 17); }},
      {"BroadcastCurrentTile", [] { Scramble(gCurrentTile); },
       [] { EXPECT_EQ(BroadcastCurrentTile(215), 215); }, [] { return AllHold(gCurrentTile, 215); }},
      {"BroadcastSeatScore", [] { gScores = {}; }, [] { BroadcastSeatScore(-2300, 4); },
       [] { return AllHold(gScores, Row(4, -2300)); }},
  };
}

// Each test starts from ResetAllMatchState and no hooks. Hooks are also cleared on teardown, so
// recording hooks, which log through gCalls, never outlive the vector they point at.
class MatchStateTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetAllMatchState();
    gRulesHooks = {};
  }
  void TearDown() override { gRulesHooks = {}; }
};

// Cases run in order within one test over the shared globals; SCOPED_TRACE names the setter whose
// check fails.
TEST_F(MatchStateTest, EveryCopyEqualAfterEverySetter) {
  for (const SetterCase& c : SetterCases()) {
    SCOPED_TRACE(c.name);
    c.scramble();
    c.run();
    EXPECT_TRUE(c.check());
  }
}

// Seat, slot and side arguments out of range write nothing anywhere.
TEST_F(MatchStateTest, OutOfRangeArgumentsChangeNothing) {
  // Each call has one argument just outside its range: seats 0, 5 and -1, sides 0 and 3, row 0,
  // columns 13 and -1, dora slot 8, reveal slot -1 and wall slots 136 and -1.
  const std::vector<std::function<void()>> calls = {
      [] { BroadcastSeatCharacter(7, 0); },    [] { BroadcastSeatCharacter(7, 5); },
      [] { BroadcastSeatIsComputer(1, -1); },  [] { BroadcastSeatIsComputer(1, 5); },
      [] { BroadcastStartScore(5000, 0); },    [] { BroadcastStartScore(5000, 3); },
      [] { BroadcastPresetDealTile(5, 0, 0); }, [] { BroadcastPresetDealTile(5, 1, 13); },
      [] { BroadcastPresetDealTile(5, 1, -1); }, [] { BroadcastDoraIndicator(5, 8); },
      [] { BroadcastIndicatorRevealed(1, -1); }, [] { BroadcastWallTile(5, 136); },
      [] { BroadcastWallTile(5, -1); },
  };
  // Every table is checked after every call, not just the one the setter targets, and each must
  // still equal its cleared value from SetUp.
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    calls[i]();
    EXPECT_TRUE(AllHold(gSeatCharacter, SeatInts{}));
    EXPECT_TRUE(AllHold(gSeatIsComputer, SeatBytes{}));
    EXPECT_TRUE(AllHold(gSideTotals, SideInts{}));
    EXPECT_TRUE(AllHold(gPresetDealTable, PresetDealRows{}));
    EXPECT_TRUE(AllHold(gDoraIndicators, DoraSlots{}));
    EXPECT_TRUE(AllHold(gIndicatorRevealed, DoraRevealed{}));
    EXPECT_TRUE(AllHold(gWall, WallSlots{}));
  }
}

TEST_F(MatchStateTest, SpecialCopyRuleOffKeepsSideTotals) {
  BroadcastStartScore(12000, 1);
  BroadcastStartScore(18000, 2);
  // With the rule off, the start scores of sides 1 and 2 stay as set instead of becoming 30000.
  BroadcastSpecialCopyRule(0);
  EXPECT_TRUE(AllHold(gSideTotals, SideInts{0, 12000, 18000}));
  EXPECT_TRUE(AllHold(gSpecialCopyRule, uint8_t{0}));
}

TEST_F(MatchStateTest, DeadWallTakesReplacementsAndIndicatorsFromTheWall) {
  // Wall slot s holds 1000 + s, so each result names its slot: kan replacements come from slots
  // 124..127 and indicators from 128..135. Slots 3 and 6 are marked revealed first to show which
  // reveal flags SetUpDeadWall resets.
  for (int slot = 0; slot < WALL_TILES; ++slot) BroadcastWallTile(1000 + slot, slot);
  BroadcastIndicatorRevealed(1, 3);
  BroadcastIndicatorRevealed(1, 6);
  SetUpDeadWall();
  EXPECT_EQ(gRoundRecord.kanReplacement, (std::array<TileCode, 4>{1124, 1125, 1126, 1127}));
  EXPECT_TRUE(AllHold(gDoraIndicators, DoraSlots{1128, 1129, 1130, 1131, 1132, 1133, 1134, 1135}));
  // Slot 0 shown, 1..4 hidden, 5..7 as they were.
  EXPECT_TRUE(AllHold(gIndicatorRevealed, DoraRevealed{1, 0, 0, 0, 0, 0, 1, 0}));
}

// The hook lambdas capture nothing, so they log through this pointer; a test sets it to a local
// vector before installing them and nulls it afterwards.
std::vector<std::string>* gCalls = nullptr;

RulesHooks RecordingHooks() {
  RulesHooks h;
  h.clearRoundResultWinningHand = [] { gCalls->push_back("winningHand"); };
  h.clearTwoSeatMelds = [] { gCalls->push_back("twoSeatMelds"); };
  h.clearFourSeatMelds = [] { gCalls->push_back("fourSeatMelds"); };
  // The argument is logged so the test sees which last seat each reset passes: 2 for the two-seat
  // table and 4 for the four-seat table.
  h.clearRiichiAndIppatsu = [](int32_t last) { gCalls->push_back("riichi" + std::to_string(last)); };
  h.clearRiichiDiscardPositions = [] { gCalls->push_back("riichiPositions"); };
  return h;
}

// Leftovers of a played hand in every module the resets clear.
void DirtyHandState() {
  // Leaves one nonzero marker per module and table, so a reset that misses one shows up; the
  // gHandEndFlags initializer sets its first five fields.
  gRoundRecord.rivers[1][1] = 5;
  gRoundRecord.discardCount[1] = 1;
  gTableRivers.twoSeat[2][3] = 7;
  gTableRivers.twoSeatCount[2] = 3;
  gTableRivers.fourSeat.ForEach([](FourSeatRiverRows& r) { r[3][2] = 9; });
  gTableRivers.fourSeatCount[3] = 2;
  gHandEndFlags = {1, 1, 1, 1, 1, 0, 0, 0};
  gDiscardCount.Broadcast(30);
  gMeldTiles.ForEach([](MeldTileRows& m) { m[2][1] = 22; });
  gMeldCount.Broadcast(SeatInts{0, 1, 2, 3, 4});
  gYakuList.ForEach([](YakuListValue& l) { l[0] = 1; });
  gWaitTable.ForEach([](WaitRows& w) { w[4][19] = 1; });
  gHandAnalysis.tenpai.fill(1);
  gHandAnalysis.riichi.fill(1);
  gYakuInputs.riichi.fill(1);
  gYakuInputs.ippatsu.fill(1);
  gFuritenModule.rivers[1][0] = 3;
  gYakuInputs.rinshan = gYakuInputs.chankan = gYakuInputs.firstTurn = gYakuInputs.lastTile = 1;
  // Own writes only the two-seat claims copy and leaves the gCallOptions copies unequal, so the
  // reset must clear every copy for AllHold to pass.
  gCallOptions.Own(CallOptionsCopy::TWO_SEAT_CLAIMS).ron[2] = 1;  // a robbed kan's offer
}

// State that both hand resets must clear, whichever table they serve.
void ExpectCommonStateCleared() {
  EXPECT_TRUE(AllHold(gDiscardCount, 0));
  EXPECT_EQ(gRoundRecord.discardCount, SeatInts{});
  EXPECT_EQ(gTableRivers.twoSeatCount, SeatInts{});
  EXPECT_EQ(gTableRivers.fourSeatCount, SeatInts{});
  EXPECT_TRUE(AllHold(gMeldTiles, MeldTileRows{}));
  EXPECT_TRUE(AllHold(gMeldCount, SeatInts{}));
  EXPECT_TRUE(AllHold(gYakuList, YakuListValue{}));
  EXPECT_TRUE(AllHold(gWaitTable, WaitRows{}));
  EXPECT_EQ(gHandAnalysis.tenpai, SeatBytes{});
  EXPECT_EQ(gFuritenModule.rivers[1][0], 0);
  // The flags of one moment of the hand end with it.
  EXPECT_EQ(gYakuInputs.rinshan + gYakuInputs.chankan + gYakuInputs.firstTurn + gYakuInputs.lastTile, 0);
  EXPECT_TRUE(AllHold(gCallOptions, CallFlags{}));
}

TEST_F(MatchStateTest, TwoSeatHandResetClearsEveryModule) {
  std::vector<std::string> calls;
  gCalls = &calls;
  gRulesHooks = RecordingHooks();
  DirtyHandState();
  ResetTwoSeatHandState();
  // The test pins the hook order: the two-seat reset clears the winning hand before riichi, while
  // the four-seat reset clears riichi first.
  EXPECT_EQ(calls, (std::vector<std::string>{"winningHand", "twoSeatMelds", "riichi2", "riichiPositions"}));
  ExpectCommonStateCleared();
  EXPECT_EQ(gRoundRecord.rivers[1][1], 0);
  EXPECT_EQ(gTableRivers.twoSeat[2][3], 0);
  EXPECT_EQ(gHandEndFlags.twoSeatWallExhausted + gHandEndFlags.twoSeatNearEnd + gHandEndFlags.twoSeatHandWon, 0);
  // Seats 1 and 2 only; the four-seat leftovers are not this table's.
  EXPECT_EQ(gYakuInputs.riichi, (SeatBytes{1, 0, 0, 1, 1}));
  EXPECT_EQ(gYakuInputs.ippatsu, (SeatBytes{1, 0, 0, 1, 1}));
  EXPECT_EQ(gHandAnalysis.riichi, (SeatBytes{1, 0, 0, 1, 1}));
  // The four-seat wall flag set by DirtyHandState is left alone by the two-seat reset.
  EXPECT_EQ(gHandEndFlags.fourSeatWallExhausted, 1);
  gCalls = nullptr;
}

TEST_F(MatchStateTest, FourSeatHandResetClearsEveryModule) {
  std::vector<std::string> calls;
  gCalls = &calls;
  gRulesHooks = RecordingHooks();
  DirtyHandState();
  ResetFourSeatHandState();
  EXPECT_EQ(calls, (std::vector<std::string>{"riichi4", "winningHand", "fourSeatMelds", "riichiPositions"}));
  ExpectCommonStateCleared();
  EXPECT_TRUE(AllHold(gTableRivers.fourSeat, FourSeatRiverRows{}));
  EXPECT_EQ(gHandEndFlags.fourSeatWallExhausted + gHandEndFlags.fourSeatHandWon, 0);
  // Seats 1..4 are cleared; index 0, outside the seat range, keeps its 1.
  EXPECT_EQ(gYakuInputs.riichi, (SeatBytes{1, 0, 0, 0, 0}));
  EXPECT_EQ(gHandAnalysis.riichi, (SeatBytes{1, 0, 0, 0, 0}));
  EXPECT_EQ(gTableRivers.twoSeat[2][3], 7);  // the two-seat table's rows are not this table's
  gCalls = nullptr;
}

// Without the tables' hooks (the rules core alone) the resets still clear
// the core's own state.
TEST_F(MatchStateTest, ResetsRunWithNoHooksInstalled) {
  // gRulesHooks is still empty from SetUp here, so both resets run with no hook installed.
  for (void (*reset)() : {ResetTwoSeatHandState, ResetFourSeatHandState}) {
    DirtyHandState();
    reset();
    ExpectCommonStateCleared();
  }
  DirtyHandState();
  // Checked on its own: it must clear the wait table and the tenpai flags.
  ClearWaitsAndTenpai();
  EXPECT_TRUE(AllHold(gWaitTable, WaitRows{}));
  EXPECT_EQ(gHandAnalysis.tenpai, SeatBytes{});
}

}  // namespace
