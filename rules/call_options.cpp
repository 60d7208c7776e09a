// Call options, chi partners, kan candidates, hand rebuilds after a call.

#include "rules/call_options.h"

#include <algorithm>

#include "rules/hand_analysis.h"
#include "rules/hand_sort.h"
#include "rules/kan.h"

// Works out which calls each seat may make on the offered tile, and rebuilds a seat's concealed
// hand from per-code tile counts. RebuildSeatTileCounts fills the counts in gCallModule from the
// concealed slots of the table hand row. FindChiPartners and MarkKanCandidates rebuild those
// counts before marking slots, while FindCallOptions reads whatever counts are already there and
// broadcasts chi, pon, kan and ron flags. RemoveTileFromCounts lowers a count, and
// RebuildHandFromCounts writes the counts back into the hand row in code order. Shared state is
// read from, or broadcast to, the per-module copies held in the StateCopySet globals.
StateCopySet<CallFlags, CallOptionsCopy> gCallOptions;
StateCopySet<SeatInts, MeldCountCopy> gMeldCount;
StateCopySet<MeldTileRows, MeldTilesCopy> gMeldTiles;
StateCopySet<SlotMarks, ChiMarksCopy> gChiPartnerMarks;
StateCopySet<SlotMarks, TableMarksCopy> gKanCandidateMarks;
CallModule gCallModule;
std::array<std::array<int32_t, TILE_COUNT_CELLS>, SEAT_ROWS> gSkillsTileCounts;
ChiPartners gChiPartners;

namespace {

bool ValidSeat(int32_t seat) { return seat >= 0 && seat < SEAT_ROWS; }

bool SpecialCopyRuleOn() { return gSpecialCopyRule.Read(SpecialCopyRuleCopy::CALL_OPTIONS) != 0; }

// Count cells are only ever read inside the table: an offered 1 or 9 asks
// about codes -1 and 45 too, and those hold nothing.
int32_t Held(int32_t seat, int32_t code) {
  if (!ValidSeat(seat) || code < 0 || code >= CALL_COUNT_CELLS) return 0;
  return gCallModule.counts[seat][code];
}

}  // namespace

// Each meld takes three concealed slots, so with two melds the last concealed index is 12 - 6 = 6.
// A bad seat, or a meld count outside 0..4, falls back to 12.
int32_t GetLastConcealedIndex(int32_t seat) {
  if (!ValidSeat(seat)) return 12;
  switch (gMeldCount.Read(MeldCountCopy::CALL_OPTIONS)[seat]) {
    case 0: return 12;
    case 1: return 9;
    case 2: return 6;
    case 3: return 3;
    case 4: return 0;
    default: return 12;
  }
}

// Returns null when the seat lies outside the rows for the given mode. Two-seat mode checks the
// seat against the twoSeat array's size rather than SEAT_ROWS.
TileCode* HandRowForMode(int32_t seatMode, int32_t seat) {
  if (seatMode == SEAT_MODE_TWO) {
    if (seat < 0 || seat >= static_cast<int32_t>(gSeatHands.twoSeat.size())) return nullptr;
    return gSeatHands.twoSeat[seat].data();
  }
  if (!ValidSeat(seat)) return nullptr;
  return gSeatHands.fourSeat[seat].data();
}

TileCode* TableHandRow(int32_t seat) {
  return HandRowForMode(gSeatMode.Read(SeatModeCopy::CALL_OPTIONS), seat);
}

// All three rows are zeroed first, so a null hand row leaves every count at zero. Only slots
// 0..last are counted, so melded tiles never enter the counts.
void RebuildSeatTileCounts(int32_t seat) {
  if (!ValidSeat(seat)) return;
  CallCountRow& counts = gCallModule.counts[seat];
  CallCountRow& special = gCallModule.specialCounts[seat];
  auto& skills = gSkillsTileCounts[seat];
  counts.fill(0);
  special.fill(0);
  skills.fill(0);
  const TileCode* hand = TableHandRow(seat);
  if (hand == nullptr) return;
  const int32_t last = GetLastConcealedIndex(seat);
  // Without the rule, skills mirrors counts for codes below TILE_COUNT_CELLS. With the rule on,
  // skills stays all zero.
  if (!SpecialCopyRuleOn()) {
    for (int i = 0; i <= last; ++i) {
      const TileCode c = hand[i];
      if (c < 0 || c >= CALL_COUNT_CELLS) continue;
      ++counts[c];
      if (c < TILE_COUNT_CELLS) skills[c] = counts[c];
    }
    return;
  }
  // The special cell equals the count exactly when every copy held is special.
  for (int i = 0; i <= last; ++i) {
    const TileCode c = hand[i];
    if (c < 0 || c >= CALL_COUNT_CELLS) continue;
    ++counts[c];
    // 99 is above any count the two loops can build from at most 13 slots each. Once a plain copy
    // is seen, the special cell can therefore never equal the count.
    special[c] = 99;
  }
  for (int i = 0; i <= last; ++i) {
    // Subtracting the offset folds each special copy into its plain cell. Plain codes sit below
    // the offset, go negative here and are skipped.
    const TileCode c = hand[i] - SPECIAL_COPY_OFFSET;
    if (c < 0 || c >= CALL_COUNT_CELLS) continue;
    ++counts[c];
    ++special[c];
  }
}

// A special copy lowers its plain cell. The cell stops at zero and the special cell is left
// untouched. The remaining count is returned.
int32_t RemoveTileFromCounts(int32_t seat, TileCode code) {
  if (SpecialCopyRuleOn() && code >= SPECIAL_COPY_OFFSET) code -= SPECIAL_COPY_OFFSET;
  if (!ValidSeat(seat) || code < 0 || code >= CALL_COUNT_CELLS) return 0;
  int32_t& cell = gCallModule.counts[seat][code];
  if (cell >= 1) --cell;
  return cell;
}

// Expands the counts into a code-ordered list. For example, counts of 2 for code 5 and 1 for code
// 7 give 5, 5, 7 followed by zeros, so hand slots past the held tiles become 0. Codes outside
// 1..43 and counts above 4 are dropped.
void RebuildHandFromCounts(int32_t seat) {
  if (!ValidSeat(seat)) return;
  const int32_t last = GetLastConcealedIndex(seat);
  auto& list = gCallModule.rebuildList;
  list.fill(0);
  const bool rule = SpecialCopyRuleOn();
  size_t n = 0;
  for (TileCode c = 1; c <= 43; ++c) {
    const int32_t count = gCallModule.counts[seat][c];
    if (count < 1 || count > 4) continue;
    // A code is written in special form only when all its copies are special; a mix of plain and
    // special copies is written plain.
    const bool allSpecial = rule && gCallModule.specialCounts[seat][c] == count;
    for (int k = 0; k < count && n < list.size(); ++k) list[n++] = allSpecial ? c + SPECIAL_COPY_OFFSET : c;
  }
  // With the rule on, only slots 0..last-3 pass through the sort, and any zero the sort leaves
  // does not overwrite a list entry.
  if (rule && last - 3 >= 0) {
    for (int i = 0; i <= last - 3; ++i) gSortBuffer.hand[i] = list[i];
    SortHandKeepSpecialCopies(last - 3);
    for (int i = 0; i <= last - 3; ++i)
      if (gSortBuffer.hand[i] != 0) list[i] = gSortBuffer.hand[i];
  }
  TileCode* hand = TableHandRow(seat);
  if (hand == nullptr) return;
  for (int i = 0; i <= last; ++i) hand[i] = list[i];
}

void ClearCallFlags() { gCallOptions.Broadcast(CallFlags{}); }

// Chi is tested only for chiSeat, using the three run shapes around t. optionCode keeps t whenever
// a chi, pon or ron is found, and is otherwise left as it was.
void FindCallOptions(int32_t chiSeat) {
  ClearCallFlags();
  const TileCode t = gOfferedTile.Read(OfferedTileCopy::CALL_OPTIONS);
  const int32_t discarder = gActingSeat.Read(ActingSeatCopy::CALL_OPTIONS);
  const WaitRows& waits = gWaitTable.Read(WaitTableCopy::CALL_OPTIONS);
  CallFlags f;
  if (ValidSeat(chiSeat)) {
    const int32_t s = chiSeat;
    if ((Held(s, t + 1) && Held(s, t + 2)) || (Held(s, t - 1) && Held(s, t + 1)) ||
        (Held(s, t - 2) && Held(s, t - 1))) {
      f.chi[s] = f.any[s] = 1;
      gCallModule.optionCode = t;
    }
  }
  const bool onTable = t >= 0 && t < CALL_COUNT_CELLS;
  // The hand's last kan is made: a kan button would only lead to a refusal.
  const bool kanLeft = gRoundRecord.kansMade < MAX_KANS_PER_HAND;
  // A seat holding two copies of t gets pon; holding three also gets kan while kans remain. Ron
  // needs t inside the table and a wait mark.
  for (int32_t seat = 1; seat <= 4; ++seat) {
    if (seat == discarder) continue;
    if (Held(seat, t) >= 2) f.pon[seat] = f.any[seat] = 1;
    if (Held(seat, t) >= 3 && kanLeft) f.kan[seat] = f.any[seat] = 1;
    if (onTable && waits[seat][t]) f.ron[seat] = f.any[seat] = 1;
    if (f.pon[seat] || f.ron[seat]) gCallModule.optionCode = t;
  }
  // Fog on the discarder empties every flag, but the broadcast still runs, so every copy sees the
  // empty set.
  if (ValidSeat(discarder) && gCallModule.fog[discarder]) f = CallFlags{};
  gCallOptions.Broadcast(f);
}

// For example, with t = 5 and 6 and 7 held, the slot holding 6 becomes first and the slot holding
// 7 becomes second, and both slots are marked. A later matching slot overwrites an earlier one.
// The special partner fields are set only for special copies and are never cleared here.
void FindChiPartners(int32_t seat) {
  if (!ValidSeat(seat)) return;
  const int32_t last = GetLastConcealedIndex(seat);
  RebuildSeatTileCounts(seat);
  gChiPartnerMarks.ForEach([&](SlotMarks& m) {
    for (int i = 0; i <= last; ++i) m[i] = 0;
  });
  const TileCode* hand = TableHandRow(seat);
  if (hand == nullptr) return;
  const bool rule = SpecialCopyRuleOn();
  const TileCode t = gOfferedTile.Read(OfferedTileCopy::CALL_OPTIONS);
  auto holds = [&](TileCode c) { return Held(seat, c) >= 1; };
  for (int i = 0; i <= last; ++i) {
    TileCode x = hand[i];
    bool special = false;
    if (rule && x >= SPECIAL_COPY_OFFSET) {
      x -= SPECIAL_COPY_OFFSET;
      special = true;
    }
    bool mark = false;
    auto take = [&](bool firstPosition) {
      (firstPosition ? gChiPartners.first : gChiPartners.second) = x;
      if (special) (firstPosition ? gChiPartners.specialFirst : gChiPartners.specialSecond) = x + SPECIAL_COPY_OFFSET;
      mark = true;
    };
    // Each shape is tried only for t in its range: up to 27 for t+1,t+2, up to 29 for t-1,t+1, and
    // 3 to 29 for t-2,t-1. The first position takes t+1 in the first shape and t-1 in the other
    // two.
    if (t <= 27 && holds(t + 1) && holds(t + 2)) {
      if (x == t + 1) take(true);
      if (x == t + 2) take(false);
    }
    if (t <= 29 && holds(t - 1) && holds(t + 1)) {
      if (x == t - 1) take(true);
      if (x == t + 1) take(false);
    }
    if (t >= 3 && t <= 29 && holds(t - 1) && holds(t - 2)) {
      if (x == t - 1) take(true);
      if (x == t - 2) take(false);
    }
    if (mark) gChiPartnerMarks.ForEach([&](SlotMarks& m) { m[i] = 1; });
  }
}

// Hand slots and the current tile are compared as stored, so a special copy
// never joins a kan here.
void MarkKanCandidates(int32_t seat) {
  if (!ValidSeat(seat)) return;
  const int32_t last = GetLastConcealedIndex(seat);
  gKanCandidateMarks.Broadcast(SlotMarks{});
  RebuildSeatTileCounts(seat);
  const TileCode* hand = TableHandRow(seat);
  if (hand == nullptr) return;
  const TileCode current = gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD);
  auto& list = gCallModule.kanCandidates;
  size_t n = 0;
  auto markDrawn = [] { gKanCandidateMarks.ForEach([](SlotMarks& m) { m[13] = 1; }); };
  // A code becomes a candidate when four copies are held, or when three are held and it equals the
  // current tile or optionCode. The latter two cases also mark slot 13. A code matching both is
  // listed twice, which only repeats the same marks.
  for (TileCode c = 0; c < TILE_COUNT_CELLS; ++c) {
    const int32_t held = gCallModule.counts[seat][c];
    // Only the first n entries of the list are read; entries past n keep stale values.
    if (held == 4 && n < list.size()) list[n++] = c;
    if (c == current && held == 3) {
      if (n < list.size()) list[n++] = c;
      markDrawn();
    }
    if (c == gCallModule.optionCode && held == 3) {
      if (n < list.size()) list[n++] = c;
      markDrawn();
    }
  }
  for (int i = 0; i <= last; ++i) {
    for (size_t k = 0; k < n; ++k) {
      if (hand[i] == list[k]) gKanCandidateMarks.ForEach([&](SlotMarks& m) { m[i] = 1; });
    }
  }
  // Each meld tile above zero marks the concealed slots that equal it, and marks slot 13 when the
  // current tile equals it.
  const auto& pons = gMeldTiles.Read(MeldTilesCopy::CALL_OPTIONS)[seat];
  for (TileCode pon : pons) {
    if (pon < 1) continue;
    for (int i = 0; i <= last; ++i)
      if (hand[i] == pon) gKanCandidateMarks.ForEach([&](SlotMarks& m) { m[i] = 1; });
    if (current == pon) markDrawn();
  }
}

// Each module clears its own copy at the hand start.
void ClearCallMeldTiles() { gMeldTiles.Own(MeldTilesCopy::CALL_OPTIONS) = MeldTileRows{}; }

// Zeroing every copy makes GetLastConcealedIndex return 12 for every seat.
void ClearMeldCounts() { gMeldCount.Broadcast(SeatInts{}); }

// Plain codes are sorted first, so argument order does not matter: 4, 2, 3 becomes 2, 3, 4, a run
// if 2 is a number tile.
bool FormsRun(TileCode a, TileCode b, TileCode offered) {
  TileCode t[3] = {PlainCode(a), PlainCode(b), PlainCode(offered)};
  std::sort(t, t + 3);
  return IsNumberTile(t[0]) && t[1] == t[0] + 1 && t[2] == t[0] + 2;
}
