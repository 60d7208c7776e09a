// Kan declaration.

#include "rules/kan.h"

#include "rules/call_options.h"
#include "rules/hand_analysis.h"
#include "rules/rules_hooks.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

KanModule gKanModule;

namespace {

// This accepts row 0 as well, unlike DeclareKan's own 1..4 check. It only keeps the indexing of
// the counts in range.
bool ValidSeat(int32_t seat) { return seat >= 0 && seat < SEAT_ROWS; }

// Codes below 1 never match, so the empty cells of a seat with no pons cannot make an added kan.
// Codes are compared as stored, so a special copy and its plain code differ.
bool IsPonTile(int32_t seat, TileCode code) {
  if (code < 1) return false;
  for (TileCode pon : gMeldTiles.Read(MeldTilesCopy::KAN)[seat])
    if (pon >= 1 && pon == code) return true;
  return false;
}

// The tile a kan with no picked tile is made of: three held and the last
// discard first, else the highest code held four times or three times with
// the drawn tile. 0 when there is none.
TileCode ChooseKanTile(int32_t seat) {
  const auto& counts = gKanModule.counts[seat];
  const TileCode discard = gRoundRecord.lastDiscard;
  // The last discard wins outright. With three 7s held and a 7 just discarded, 7 is chosen before
  // the scan.
  if (discard >= 0 && discard < TILE_COUNT_CELLS && counts[discard] == 3) return discard;
  const TileCode current = gCurrentTile.Read(CurrentTileCopy::KAN);
  TileCode chosen = 0;
  for (TileCode c = 0; c < TILE_COUNT_CELLS; ++c) {
    // The loop overwrites chosen on each hit, so the highest qualifying code is the one kept. With
    // four 3s and four 12s held, the result is 12.
    if (counts[c] == 4 || (counts[c] == 3 && c == current)) chosen = c;
  }
  return chosen;
}

void RunKanSkill(int32_t seat) {
  if (!gKanModule.kanSkill[seat]) return;
  if (seat == 1) {
    CallHook(gRulesHooks.takeWantedTile, 1);
    return;
  }
  // The seat-2 skill acts only on that stage. The animation plays once, because item 22 is then
  // marked owned and later kans skip it.
  if (seat != 2 || CallHook(gRulesHooks.stageId) != KAN_SKILL_STAGE) return;
  if (CallHook(gRulesHooks.itemChosen, KAN_SKILL_EVENT_CHOSEN) &&
      !CallHook(gRulesHooks.itemOwned, KAN_SKILL_ANIMATION_PLAYED)) {
    CallHook(gRulesHooks.playEffectAnimation, 30, 9, 45);
    CallHook(gRulesHooks.setItemOwned, KAN_SKILL_ANIMATION_PLAYED, uint8_t{1});
  }
  CallHook(gRulesHooks.takeWantedTile, 2);
}

}  // namespace

// Each module clears its own copy at the hand start.
void ClearMeldTiles() { gMeldTiles.Own(MeldTilesCopy::KAN) = MeldTileRows{}; }

void CountSeatTilesForKan(int32_t seat) {
  if (!ValidSeat(seat)) return;
  auto& counts = gKanModule.counts[seat];
  counts.fill(0);
  const TileCode* hand = TableHandRow(seat);
  if (hand == nullptr) return;
  const int32_t last = GetLastConcealedIndex(seat);
  for (int i = 0; i <= last; ++i)
    if (hand[i] >= 1 && hand[i] <= 43) ++counts[hand[i]];
}

uint8_t CanDeclareKan(TileCode t) {
  // A fifth kan is refused before any count is read.
  if (gRoundRecord.kansMade >= MAX_KANS_PER_HAND) return 0;
  // This reads seat 1's counts only, so CountSeatTilesForKan(1) must have run for the current hand
  // first.
  const auto& counts = gKanModule.counts[1];
  for (TileCode c = 1; c <= 43; ++c)
    if (counts[c] == 4 || (counts[c] == 3 && c == t)) return 1;
  // This is an added kan: a concealed tile, or failing that the current tile, that matches one of
  // seat 1's pon tiles.
  const TileCode* hand = TableHandRow(1);
  if (hand != nullptr) {
    const int32_t last = GetLastConcealedIndex(1);
    for (int i = 0; i <= last; ++i)
      if (IsPonTile(1, hand[i])) return 1;
  }
  return IsPonTile(1, gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD)) ? 1 : 0;
}

void DeclareKan(int32_t seat) {
  KanModule& k = gKanModule;
  k.addedKan = 0;
  if (seat < 1 || seat > 4 || gRoundRecord.kansMade >= MAX_KANS_PER_HAND) {
    k.kanTile = 0;
    return;
  }
  // A picker may have set kanTile beforehand. Otherwise the tile is chosen here.
  if (k.kanTile == 0) k.kanTile = ChooseKanTile(seat);
  if (k.kanTile == 0) return;
  k.addedKan = IsPonTile(seat, k.kanTile) ? 1 : 0;
  k.declarer = seat;
  // The drawn tile went into the kan.
  if (gCurrentTile.Read(CurrentTileCopy::KAN) == k.kanTile) gCurrentTile.Own(CurrentTileCopy::KAN) = TILE_EMPTY_SLOT;
  // After the increment, made is 1..4. It selects indicator slot made and replacement tile
  // kanReplacement[made - 1].
  const int32_t made = ++gRoundRecord.kansMade;
  gYakuInputs.rinshan = 1;
  if (k.addedKan) {
    CallHook(gRulesHooks.registerAddedKan, seat, k.kanTile);
  } else {
    CallHook(gRulesHooks.registerKan, seat, k.kanTile);
  }
  BroadcastIndicatorRevealed(1, made);
  // The ron scan reads kanTile and addedKan, so it must come before the replacement becomes the
  // current tile and before kanTile is cleared below.
  ScanKanRon(made);
  BroadcastCurrentTile(gRoundRecord.kanReplacement[made - 1]);
  RunKanSkill(seat);
  // Clearing the tile makes the next kan choose afresh unless a picker sets it again.
  k.kanTile = 0;
}
