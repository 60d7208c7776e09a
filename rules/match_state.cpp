// Shared match state: the copy sets, the setters and the per-hand resets.
#include "rules/match_state.h"

#include "rules/call_options.h"
#include "rules/furiten.h"
#include "rules/hand_analysis.h"
#include "rules/kan.h"
#include "rules/rules_hooks.h"
#include "rules/yaku.h"

// Each set keeps one copy per enumerator of its copy enum. Broadcast writes every copy, ForEach
// edits each copy in place, and Read or Own touch just the named one.
StateCopySet<int32_t, SeatModeCopy> gSeatMode;
StateCopySet<int32_t, DealerCopy> gDealerSeat;
StateCopySet<SeatInts, SeatCharacterCopy> gSeatCharacter;
StateCopySet<int32_t, ActingSeatCopy> gActingSeat;
StateCopySet<int32_t, TurnPhaseCopy> gTurnPhase;
StateCopySet<SeatBytes, SeatIsComputerCopy> gSeatIsComputer;
StateCopySet<SeatInts, ScoresCopy> gScores;
StateCopySet<SideInts, SideTotalsCopy> gSideTotals;
StateCopySet<int32_t, StickCopy> gRiichiSticks;
StateCopySet<int32_t, StickCopy> gHonba;
StateCopySet<int32_t, RoundsPlayedCopy> gRoundsPlayed;
StateCopySet<int32_t, RoundNumberCopy> gRoundNumber;
StateCopySet<SideInts, SideWinsCopy> gSideWins;
StateCopySet<uint8_t, PresetDealFlagCopy> gPresetDealFlag;
StateCopySet<PresetDealRows, PresetDealTableCopy> gPresetDealTable;
StateCopySet<uint8_t, SpecialCopyRuleCopy> gSpecialCopyRule;
StateCopySet<DoraSlots, DoraIndicatorCopy> gDoraIndicators;
StateCopySet<DoraRevealed, IndicatorRevealedCopy> gIndicatorRevealed;
StateCopySet<WallSlots, WallCopy> gWall;
StateCopySet<TileCode, CurrentTileCopy> gCurrentTile;
StateCopySet<int32_t, DiscardCountCopy> gDiscardCount;
StateCopySet<TileCode, OfferedTileCopy> gOfferedTile;
StateCopySet<ScoreDigitRows, ScoreDigitCopy> gScoreDigits;

RoundRecord gRoundRecord;
MatchProgress gMatchProgress;
SeatHands gSeatHands;
TableRivers gTableRivers;
HandEndFlags gHandEndFlags;

void BroadcastSeatMode(int32_t mode) { gSeatMode.Broadcast(mode); }

void BroadcastDealerSeat(int32_t seat) { gDealerSeat.Broadcast(seat); }

// The seat is returned so a caller can use the broadcast as a value.
int32_t BroadcastActingSeat(int32_t seat) {
  gActingSeat.Broadcast(seat);
  return seat;
}

int32_t BroadcastTurnPhase(int32_t phase) {
  gTurnPhase.Broadcast(phase);
  return phase;
}

// A seat that IsSeat rejects leaves every copy unchanged.
void BroadcastSeatCharacter(int32_t character, int32_t seat) {
  if (!IsSeat(seat)) return;
  gSeatCharacter.ForEach([&](SeatInts& row) { row[seat] = character; });
}

void BroadcastSeatIsComputer(uint8_t flag, int32_t seat) {
  if (!IsSeat(seat)) return;
  gSeatIsComputer.ForEach([&](SeatBytes& row) { row[seat] = flag; });
}

// Only sides 1 and 2 exist. Any other side is ignored.
void BroadcastStartScore(int32_t points, int32_t side) {
  if (side != 1 && side != 2) return;
  gSideTotals.ForEach([&](SideInts& t) { t[side] = points; });
}

// Turning the rule on (flag 1) also sets both side totals to 30000. Other flag values leave the
// totals as they were.
void BroadcastSpecialCopyRule(uint8_t flag) {
  gSpecialCopyRule.Broadcast(flag);
  if (flag == 1) {
    BroadcastStartScore(30000, 1);
    BroadcastStartScore(30000, 2);
  }
}

void ClearRiichiSticks() { gRiichiSticks.Broadcast(0); }
void ClearHonba() { gHonba.Broadcast(0); }

// The two-seat drawing clamps its own copy to 9 for display; storing the
// progression count + 1 into every copy shows the same and keeps them equal.
void AddRiichiStick() { gRiichiSticks.Broadcast(gRiichiSticks.Read(StickCopy::MATCH_PROGRESS) + 1); }
// The count comes from the MATCH_PROGRESS copy alone. With that copy at 2, every copy becomes 3,
// whatever the others held.
void AddHonba() { gHonba.Broadcast(gHonba.Read(StickCopy::MATCH_PROGRESS) + 1); }

// Rounds played is read from the progression copy, but the round number from the two-seat table's
// copy. Each result is then written to all copies.
void AdvanceRound() {
  gRoundsPlayed.Broadcast(gRoundsPlayed.Read(RoundsPlayedCopy::MATCH_PROGRESS) + 1);
  gRoundNumber.Broadcast(gRoundNumber.Read(RoundNumberCopy::TWO_SEAT_TABLE) + 1);
}

// The round number restarts at 1 while rounds played restarts at 0, so the first round after a
// reset is round 1.
void ResetRoundCounters() {
  gRoundsPlayed.Broadcast(0);
  gRoundNumber.Broadcast(1);
  gSideWins.Broadcast(SideInts{});
}

void BroadcastPresetDealFlag(uint8_t flag) { gPresetDealFlag.Broadcast(flag); }

void BroadcastPresetDealTile(TileCode code, int32_t seat, int32_t slot) {
  if (!IsSeat(seat) || slot < 0 || slot >= HAND_SLOTS) return;
  gPresetDealTable.ForEach([&](PresetDealRows& t) { t[seat][slot] = code; });
}

// Wall slots 124..127 become the four kan replacement tiles. Slots 128 onward become the dora
// indicators.
void SetUpDeadWall() {
  const WallSlots& wall = gWall.Read(WallCopy::MATCH_PROGRESS);
  for (int i = 0; i < 4; ++i) gRoundRecord.kanReplacement[i] = wall[124 + i];
  for (int slot = 0; slot < DORA_SLOTS; ++slot) BroadcastDoraIndicator(wall[128 + slot], slot);
  // Indicator slot 0 is shown from the start and slots 1..4 are hidden. DeclareKan reveals slot n
  // at the hand's nth kan.
  BroadcastIndicatorRevealed(1, 0);
  for (int slot = 1; slot <= 4; ++slot) BroadcastIndicatorRevealed(0, slot);
}

void BroadcastDoraIndicator(TileCode code, int32_t slot) {
  if (slot < 0 || slot >= DORA_SLOTS) return;
  gDoraIndicators.ForEach([&](DoraSlots& d) { d[slot] = code; });
}

void BroadcastIndicatorRevealed(uint8_t flag, int32_t slot) {
  if (slot < 0 || slot >= DORA_SLOTS) return;
  gIndicatorRevealed.ForEach([&](DoraRevealed& r) { r[slot] = flag; });
}

void BroadcastWallTile(TileCode code, int32_t slot) {
  if (slot < 0 || slot >= WALL_TILES) return;
  gWall.ForEach([&](WallSlots& w) { w[slot] = code; });
}

void BroadcastDiscardCount(int32_t count) { gDiscardCount.Broadcast(count); }

// The two-seat counts are cleared for seats 1 and 2 only, the seats that table has.
void ClearDiscardCounts() {
  gRoundRecord.discardCount = SeatInts{};
  gTableRivers.fourSeatCount = SeatInts{};
  gTableRivers.twoSeatCount[1] = 0;
  gTableRivers.twoSeatCount[2] = 0;
}

// This clears all three wait-table copies and every tenpai flag, then the tables' riichi discard
// positions through the hook.
void ClearWaitsAndTenpai() {
  gWaitTable.Broadcast(WaitRows{});
  gHandAnalysis.tenpai.fill(0);
  CallHook(gRulesHooks.clearRiichiDiscardPositions);
}

namespace {

// Riichi and ippatsu flags of seats 1..lastSeat in every copy: the rules
// core's here, the tables' through the hook.
void ClearRiichiAndIppatsu(int32_t lastSeat) {
  // The lastSeat is 2 for the two-seat table and 4 for the four-seat one, so the other seats'
  // flags are left alone.
  for (int32_t seat = 1; seat <= lastSeat; ++seat) {
    gYakuInputs.riichi[seat] = 0;
    gYakuInputs.ippatsu[seat] = 0;
    gHandAnalysis.riichi[seat] = 0;
  }
  CallHook(gRulesHooks.clearRiichiAndIppatsu, lastSeat);
}

}  // namespace

void ResetTwoSeatHandState() {
  CallHook(gRulesHooks.clearRoundResultWinningHand);
  ClearCallMeldTiles();
  gRoundRecord.rivers = {};
  ClearYakuLists();
  ClearPerHandYakuFlags();
  ClearCallFlags();  // a robbed kan's offer reaches one copy only
  CallHook(gRulesHooks.clearTwoSeatMelds);
  gTableRivers.twoSeat = {};
  ClearMeldTiles();
  ClearFuritenRivers();
  // Only seats 1 and 2 have their riichi and ippatsu flags cleared on the two-seat table.
  ClearRiichiAndIppatsu(2);
  gHandEndFlags.twoSeatHandWon = 0;
  gHandEndFlags.twoSeatWallExhausted = 0;
  gHandEndFlags.twoSeatNearEnd = 0;
  BroadcastDiscardCount(0);
  ClearDiscardCounts();
  ClearWaitsAndTenpai();
  // Meld counts are zeroed in every copy last, after the meld tiles and call flags they go with.
  ClearMeldCounts();
}

void ResetFourSeatHandState() {
  // The four-seat reset clears riichi first, for all four seats.
  ClearRiichiAndIppatsu(4);
  CallHook(gRulesHooks.clearRoundResultWinningHand);
  // The river rows are broadcast empty, so every four-seat river copy starts the hand with no
  // discards.
  gTableRivers.fourSeat.Broadcast(FourSeatRiverRows{});
  CallHook(gRulesHooks.clearFourSeatMelds);
  ClearCallMeldTiles();
  ClearYakuLists();
  ClearPerHandYakuFlags();
  ClearCallFlags();  // a robbed kan's offer reaches one copy only
  ClearMeldTiles();
  ClearFuritenRivers();
  gHandEndFlags.fourSeatHandWon = 0;
  gHandEndFlags.fourSeatWallExhausted = 0;
  BroadcastDiscardCount(0);
  ClearDiscardCounts();
  ClearWaitsAndTenpai();
  ClearMeldCounts();
}

// Each copy set and record returns to its default-constructed state. Module records such as
// gKanModule, gHandAnalysis and gYakuInputs are not touched here.
void ResetAllMatchState() {
  gSeatMode = {};
  gDealerSeat = {};
  gSeatCharacter = {};
  gActingSeat = {};
  gTurnPhase = {};
  gSeatIsComputer = {};
  gScores = {};
  gSideTotals = {};
  gRiichiSticks = {};
  gHonba = {};
  gRoundsPlayed = {};
  gRoundNumber = {};
  gSideWins = {};
  gPresetDealFlag = {};
  gPresetDealTable = {};
  gSpecialCopyRule = {};
  gDoraIndicators = {};
  gIndicatorRevealed = {};
  gWall = {};
  gCurrentTile = {};
  gDiscardCount = {};
  gOfferedTile = {};
  gScoreDigits = {};
  gRoundRecord = {};
  gMatchProgress = {};
  gSeatHands = {};
  gTableRivers = {};
  gHandEndFlags = {};
}
