// Hand analysis: test hand, waits, tenpai, draw offers, riichi discards, the
// ron scan after a kan.

#include "rules/hand_analysis.h"

#include "rules/kan.h"
#include "rules/rules_hooks.h"
#include "rules/yaku.h"

StateCopySet<WaitRows, WaitTableCopy> gWaitTable;
StateCopySet<SlotMarks, TableMarksCopy> gRiichiDiscardMarks;
TurnOffers gNetFourSeatTurnOffers;
HandAnalysis gHandAnalysis;

namespace {

int32_t ActingSeat() { return gActingSeat.Read(ActingSeatCopy::HAND_ANALYSIS); }

TileCode CurrentPlain() { return PlainCode(gCurrentTile.Read(CurrentTileCopy::HAND_ANALYSIS)); }

bool AnyCompletion() {
  for (uint8_t f : gHandAnalysis.completion)
    if (f) return true;
  return false;
}

void CountSlots(const std::array<TileCode, HAND_SLOTS>& slots) {
  auto& counts = gHandAnalysis.test.counts;
  counts.fill(0);
  for (TileCode t : slots)
    if (t >= 1 && t <= 43) ++counts[t];
}

// The offer into its four copies.
void SetOffer(int32_t option, uint8_t flag) {
  CallHook(gRulesHooks.setNetTwoSeatTurnOption, option, flag);
  CallHook(gRulesHooks.setTwoSeatTurnOption, option, flag);
  CallHook(gRulesHooks.setFourSeatTurnOption, option, flag);
  switch (option) {
    case TURN_OPTION_KAN: gNetFourSeatTurnOffers.kan = flag; break;
    case TURN_OPTION_RIICHI: gNetFourSeatTurnOffers.riichi = flag; break;
    case TURN_OPTION_TSUMO: gNetFourSeatTurnOffers.tsumo = flag; break;
    default: break;
  }
}

bool SeatOneMayRiichi() { return gHandAnalysis.test.melds == 0 && gHandAnalysis.riichi[1] == 0; }

}  // namespace

int32_t LoadTestHand(int32_t seat) {
  TestHand& t = gHandAnalysis.test;
  t.slots.fill(0);
  const int32_t last = GetLastConcealedIndex(seat);
  const TileCode* hand = HandRowForMode(gSeatMode.Read(SeatModeCopy::HAND_ANALYSIS), seat);
  if (hand != nullptr) {
    for (int i = 0; i <= last; ++i) t.slots[i] = PlainCode(hand[i]);
  }
  t.melds = seat >= 0 && seat < SEAT_ROWS ? gMeldCount.Read(MeldCountCopy::HAND_ANALYSIS)[seat] : 0;
  return last;
}

void CountTestHand() { CountSlots(gHandAnalysis.test.slots); }

void ClearWaits() {
  gHandAnalysis.completion.fill(0);
  const int32_t seat = ActingSeat();
  if (seat < 0 || seat >= SEAT_ROWS) return;
  gWaitTable.ForEach([&](WaitRows& rows) { rows[seat].fill(0); });
}

void TestWinningShape(int32_t candidate) {
  HandAnalysis& h = gHandAnalysis;
  const TileCode c = PlainCode(candidate);
  h.test.candidate = c;
  if (c < 1 || c > 43) return;
  if (RunWinningTest(h.test.counts.data(), h.test.melds, c, h.completion[c] != 0, h.shape)) {
    h.completion[c] = 1;
  }
}

// A completion flag already set makes the test skip its no-pair attempt and
// keep the shape of whichever hand set it.
void TestDeclaredWinShape(int32_t candidate) {
  gHandAnalysis.completion.fill(0);
  TestWinningShape(candidate);
}

void FindWaits() {
  HandAnalysis& h = gHandAnalysis;
  FindWaitFlags(h.test.counts.data(), h.test.melds, h.completion.data(), h.shape);
  h.test.candidate = kCandidateOrder[33];  // the last one tried
  const int32_t seat = ActingSeat();
  if (seat < 0 || seat >= SEAT_ROWS) return;
  gWaitTable.ForEach([&](WaitRows& rows) {
    for (int c = 0; c < TILE_COUNT_CELLS; ++c)
      if (h.completion[c]) rows[seat][c] = 1;
  });
}

void RecomputeWaits() {
  ClearWaits();
  CountTestHand();
  FindWaits();
}

int32_t CheckTenpai(int32_t seat, int32_t value) {
  HandAnalysis& h = gHandAnalysis;
  h.completion.fill(0);
  LoadTestHand(seat);
  CountSeatTilesForKan(seat);
  CountTestHand();
  FindWaits();
  const TileCode current = CurrentPlain();
  for (int c = 0; c < TILE_COUNT_CELLS; ++c) {
    if (!h.completion[c]) continue;
    if (IsSeat(seat)) h.tenpai[seat] = 1;
    if (c == current) return 19;
  }
  return value;
}

void CheckDrawOptions() {
  HandAnalysis& h = gHandAnalysis;
  // All four copies: the four-seat network engine would otherwise keep the
  // last turn's offers.
  for (int32_t option : {TURN_OPTION_KAN, TURN_OPTION_RIICHI, TURN_OPTION_TSUMO}) SetOffer(option, 0);
  gYakuInputs.chankan = 0;

  const int32_t last = LoadTestHand(1);
  CountSeatTilesForKan(1);
  const TileCode drawn = gCurrentTile.Read(CurrentTileCopy::HAND_ANALYSIS);
  const bool kanPossible = CanDeclareKan(drawn) != 0;
  h.tsumoFound = 0;
  ClearWaits();

  // Discarding the drawn tile: the waits of the 13 concealed tiles.
  CountTestHand();
  FindWaits();
  const TileCode drawnPlain = PlainCode(drawn);
  for (int c = 0; c < TILE_COUNT_CELLS; ++c) {
    if (!h.completion[c]) continue;
    if (SeatOneMayRiichi()) SetOffer(TURN_OPTION_RIICHI, 1);
    if (c == drawnPlain) {
      h.tsumoFound = 1;
      SetOffer(TURN_OPTION_TSUMO, 1);
    }
  }

  // Discarding a hand tile instead. Flags are not cleared between the
  // variants, so seat 1's wait row ends as their union until its discard
  // recomputes it.
  for (int i = 0; i <= last; ++i) {
    auto swapped = h.test.slots;
    swapped[i] = drawnPlain;
    CountSlots(swapped);
    FindWaits();
    if (AnyCompletion() && SeatOneMayRiichi()) SetOffer(TURN_OPTION_RIICHI, 1);
  }

  // Rinshan stands only when the replacement tile itself completes the hand.
  if (!h.tsumoFound && gYakuInputs.rinshan) gYakuInputs.rinshan = 0;
  if (kanPossible) SetOffer(TURN_OPTION_KAN, 1);
}

void MarkRiichiDiscards() {
  HandAnalysis& h = gHandAnalysis;
  auto markAll = [](int slot) { gRiichiDiscardMarks.ForEach([&](SlotMarks& m) { m[slot] = 1; }); };
  gRiichiDiscardMarks.Broadcast(SlotMarks{});
  const TileCode drawn = CurrentPlain();
  for (int i = 0; i < HAND_SLOTS; ++i) {
    LoadTestHand(1);
    h.test.slots[i] = drawn;
    ClearWaits();
    CountTestHand();
    FindWaits();
    if (AnyCompletion()) markAll(i);
  }
  LoadTestHand(1);
  ClearWaits();
  CountTestHand();
  FindWaits();
  if (AnyCompletion()) markAll(13);

  // Four of a kind among the 13: only that code may go (the highest such).
  TileCode quad = 0;
  for (int c = 1; c < TILE_COUNT_CELLS; ++c)
    if (h.test.counts[c] == 4) quad = c;
  if (quad != 0) {
    gRiichiDiscardMarks.Broadcast(SlotMarks{});
    for (int i = 0; i < HAND_SLOTS; ++i)
      if (h.test.slots[i] == quad) markAll(i);
  }
}

void ClearWaitTables() { gWaitTable.Broadcast(WaitRows{}); }

void ClearTenpaiFlags() { gHandAnalysis.tenpai.fill(0); }

void ClearAnalysisRiichiFlags(int32_t lastSeat) {
  for (int32_t seat = 1; seat <= lastSeat && seat < SEAT_ROWS; ++seat) gHandAnalysis.riichi[seat] = 0;
}

void ScanKanRon(int32_t kanNumber) {
  (void)kanNumber;  // the revealed indicator is not what a robbing win takes
  const KanModule& k = gKanModule;
  if (!k.addedKan) return;
  const TileCode tested = PlainCode(k.kanTile);
  if (tested < 0 || tested >= TILE_COUNT_CELLS) return;
  const WaitRows& waits = gWaitTable.Read(WaitTableCopy::HAND_ANALYSIS);
  const bool twoSeats = gSeatMode.Read(SeatModeCopy::HAND_ANALYSIS) == SEAT_MODE_TWO;
  for (int32_t seat = 1; seat <= 4; ++seat) {
    if (seat == k.declarer || !waits[seat][tested]) continue;
    BroadcastTurnPhase(TURN_CLAIMS);
    gRoundRecord.lastDiscard = tested;
    // Only the claim menu of the table in play acts on a robbed kan.
    gCallOptions.Own(twoSeats ? CallOptionsCopy::TWO_SEAT_CLAIMS : CallOptionsCopy::FOUR_SEAT_TABLE).ron[seat] = 1;
    BroadcastActingSeat(seat);
    gYakuInputs.rinshan = 0;
    gYakuInputs.chankan = 1;
  }
}
