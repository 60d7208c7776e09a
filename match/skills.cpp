// Skills in play.
//
// Sections
//   1. The pool
//   2. Wanted tile and sure-win last tile
//   3. Dora change
//   4. Stacked wall
//   5. Network redeal
#include "match/skills.h"

#include <algorithm>
#include <cstring>

#include "match/balloons.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/two_seat_play.h"
#include "netplay/net_match.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/hand_analysis.h"
#include "rules/hand_sort.h"
#include "rules/match_state.h"
#include "rules/random_wall.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

// Shared by the skills and the dialogs: page, selections, peek row, take rivers, wanted tiles,
// dora change and stacked-wall values.
SkillState gSkills;

// ---------------------------------------------------------------------------
// 1. The pool
// ---------------------------------------------------------------------------

namespace {

// Every pool search reads the skills module's own copy of the wall.
const WallSlots& SkillWall() { return gWall.Read(WallCopy::SKILLS); }

// Codes below 1 or past the count row read as 0, so the neighbour tests can look at t - 1 and t +
// 3 without their own bounds checks.
int32_t CountAt(const CallCountRow& c, int t) { return t >= 1 && t < TILE_COUNT_CELLS ? c[t] : 0; }

// The drawn tile becomes `code`, taken from its pool slot; the tile drawn
// from the wall goes into that slot instead, so the set stays whole.
void SwapCurrentWithPool(int slot, TileCode code) {
  // Read before BroadcastCurrentTile replaces it.
  const TileCode drawn = gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD);
  BroadcastWallTile(drawn, slot);
  BroadcastCurrentTile(code);
}

bool TakeFromPool(TileCode code) {
  // Fails when the pool lacks the code, which includes code 0, so unset wanted entries fail; a
  // success records the code in wantedResult.
  const int slot = FindPoolSlot(code);
  if (slot < 0) return false;
  SwapCurrentWithPool(slot, code);
  gSkills.wantedResult = code;
  return true;
}

}  // namespace

// The lowest slot, so a peer told the code can repeat the swap exactly.
int FindPoolSlot(TileCode code) {
  // A code below 1 is never searched.
  if (code < 1) return -1;
  const WallSlots& wall = SkillWall();
  // Slots before the read position have already been drawn, so the search starts at the later of
  // the two.
  const int first = std::max(SKILL_POOL_FIRST, gRoundRecord.readPosition);
  for (int slot = first; slot <= SKILL_POOL_LAST; ++slot)
    if (wall[slot] == code) return slot;
  return -1;
}

// ---------------------------------------------------------------------------
// 2. Wanted tile and sure-win last tile
// ---------------------------------------------------------------------------

void TakeWantedTile(int32_t seat) {
  // All three are cleared first, so a search that finds nothing leaves them 0.
  gSkills.wantedA = gSkills.wantedB = gSkills.wantedResult = 0;
  if (seat < 1 || seat >= SEAT_ROWS) return;
  // The seat's counts are rebuilt before the passes read them.
  RebuildSeatTileCounts(seat);
  const CallCountRow& c = gCallModule.counts[seat];
  const WaitRow& w = gWaitTable.Read(WaitTableCopy::SKILLS)[seat];
  // The first hit of all the passes goes to wantedA; every later hit overwrites wantedB, so B ends
  // as the last hit of the last pass that found one.
  auto hit = [](TileCode t) {
    if (gSkills.wantedA == 0) {
      gSkills.wantedA = t;
    } else {
      gSkills.wantedB = t;
    }
  };
  auto at = [&](int t) { return CountAt(c, t); };
  // Passes in priority order: waiting codes, lone pairs, two adjacent tiles with empty sides, two
  // tiles one apart with empty sides, any pair, then any triplet. Example: counts of 1 at 5 and 6
  // and 0 at 4 and 7 hit code 5 in the third pass.
  for (int t = 1; t <= 43; ++t)
    if (w[t] == 1) hit(t);
  for (int t = 1; t <= 43; ++t)
    if (at(t) == 2 && at(t - 1) == 0 && at(t + 1) == 0) hit(t);
  for (int t = 1; t <= 43; ++t)
    if (at(t) == 1 && at(t + 1) == 1 && at(t - 1) == 0 && at(t + 2) == 0) hit(t);
  for (int t = 1; t <= 43; ++t)
    if (at(t) == 1 && at(t + 2) == 1 && at(t - 1) == 0 && at(t + 1) == 0 && at(t + 3) == 0) hit(t);
  for (int t = 1; t <= 43; ++t)
    if (at(t) == 2) hit(t);
  for (int t = 1; t <= 43; ++t)
    if (at(t) == 3) hit(t);
  // wantedA is tried first, and wantedB only if A cannot be taken.
  if (TakeFromPool(gSkills.wantedA) || TakeFromPool(gSkills.wantedB)) return;

  // Neighbours of lone suit tiles.
  std::array<TileCode, 3> near{};
  int n = 0;
  // Codes 9, 19 and 29 are skipped so t + 1 never crosses into the next suit; at most three
  // candidates, upper neighbours first. Example: a lone 14 with 15 empty adds 15.
  for (int t = 1; t <= 29 && n < 3; ++t)
    if (at(t) == 1 && at(t + 1) == 0 && t != 9 && t != 19 && t != 29) near[n++] = t + 1;
  // Codes 11 and 21 are skipped so t - 1 never crosses back a suit, and the loop starts at 2 for
  // the same reason.
  for (int t = 2; t <= 29 && n < 3; ++t)
    if (at(t) == 1 && at(t - 1) == 0 && t != 11 && t != 21) near[n++] = t - 1;
  // Candidates are tried in order until one is in the pool; if none is, the drawn tile stays.
  for (int k = 0; k < n; ++k)
    if (TakeFromPool(near[k])) return;
}

void TakeSureWinLastTile(int32_t seat) {
  // Acts only when the skills copy of the discard count is exactly 35.
  if (gDiscardCount.Read(DiscardCountCopy::SKILLS) != 35) return;
  TakeSureWinTile(seat);
}

void TakeSureWinTile(int32_t seat) {
  if (seat < 1 || seat >= SEAT_ROWS) return;
  const WaitRow& w = gWaitTable.Read(WaitTableCopy::SKILLS)[seat];
  // The highest waiting code that the pool can give.
  for (int t = 43; t >= 1; --t) {
    if (w[t] != 1) continue;
    const int slot = FindPoolSlot(t);
    // The first swap ends the search; with no waiting code in the pool the drawn tile stays, and
    // wantedResult is not set here.
    if (slot < 0) continue;
    SwapCurrentWithPool(slot, t);
    return;
  }
}

// ---------------------------------------------------------------------------
// 3. Dora change
// ---------------------------------------------------------------------------

TileCode DoraIndicatorFor(TileCode code) {
  // Returns the code whose indicator makes code the dora: a suit tile gives the one below it, each
  // suit's first tile wraps to its ninth (11 gives 19), and the honours go round two cycles, 31 33
  // 35 37 and 39 41 43. Any other code gives 0.
  switch (code) {
    case 1: return 9;
    case 11: return 19;
    case 21: return 29;
    case 31: return 37;
    case 33: return 31;
    case 35: return 33;
    case 37: return 35;
    case 39: return 43;
    case 41: return 39;
    case 43: return 41;
    default: break;
  }
  const bool suit = (code >= 2 && code <= 9) || (code >= 12 && code <= 19) || (code >= 22 && code <= 29);
  return suit ? code - 1 : 0;
}

TileCode FindDoraChangeTile() {
  gSkills.doraChangeFound = 0;
  gSkills.doraChangeCode = 0;
  // The highest count from 4 down wins, with ties going to the highest code. Example: counts of 3
  // at codes 5 and 22 and 2 at 31 pick 22.
  for (int want = 4; want >= 1 && gSkills.doraChangeCode == 0; --want)
    for (int t = 43; t >= 1; --t)
      if (DoraChangeCounts[t] == want) {
        gSkills.doraChangeCode = t;
        break;
      }
  // The code is returned even when the pool lacks it; only doraChangeFound says whether
  // ApplyDoraChange may act.
  if (gSkills.doraChangeCode != 0 && FindPoolSlot(gSkills.doraChangeCode) >= 0) gSkills.doraChangeFound = 1;
  return gSkills.doraChangeCode;
}

void ApplyDoraChange() {
  // Needs FindDoraChangeTile to have found a pool copy; a code with no indicator mapping changes
  // nothing.
  if (gSkills.doraChangeCode < 1 || gSkills.doraChangeFound != 1) return;
  const TileCode indicator = DoraIndicatorFor(gSkills.doraChangeCode);
  if (indicator == 0) return;
  gSkills.doraChangeIndicator = indicator;
  // Only the result's and the yaku module's copies: the table keeps showing
  // the indicator the hand was played with.
  gDoraIndicators.Own(DoraIndicatorCopy::ROUND_RESULT)[0] = indicator;
  gDoraIndicators.Own(DoraIndicatorCopy::YAKU)[0] = indicator;
}

// ---------------------------------------------------------------------------
// 4. Stacked wall
// ---------------------------------------------------------------------------

namespace {

bool IsSimple(int t) { return (t >= 2 && t <= 8) || (t >= 12 && t <= 18) || (t >= 22 && t <= 28); }
bool IsTerminal(int t) { return t == 1 || t == 9 || t == 11 || t == 19 || t == 21 || t == 29; }

}  // namespace

void BuildStackedWall() {
  int32_t kind = gSkills.requestedKind;
  // Kind 6 asks for a random kind; a request or result outside 1..5 falls back to the last stacked
  // kind, then to 1, and the kind used is remembered.
  if (kind == 6) kind = GetRandomUpTo(4) + 1;
  if (kind < 1 || kind > 5) kind = gSkills.lastStackedKind;
  if (kind < 1 || kind > 5) kind = 1;
  gSkills.lastStackedKind = kind;
  std::array<int32_t, TILE_COUNT_CELLS> picked{};
  // A code already picked four times is drawn again, so every pick fits
  // into the set.
  auto pick = [&](auto draw) {
    TileCode t = 0;
    do {
      t = draw();
    } while (picked[t] >= 4);
    ++picked[t];
    return t;
  };
  static constexpr TileCode kHonours[7] = {31, 33, 35, 37, 39, 41, 43};
  // Kind 2 keeps one suit for all six tiles, its codes offset by 0, 10 or 20.
  const int suit = kind == 2 ? GetRandomUpTo(2) : 0;
  // Kind 1 picks honours, kind 3 simples and kind 4 terminals, the last two by redrawing until the
  // test holds; any other kind gives two tiles per suit, suit i / 2.
  for (int i = 0; i < 6; ++i) {
    TileCode t = 0;
    switch (kind) {
      case 1: t = pick([] { return kHonours[GetRandomUpTo(6)]; }); break;
      case 2: t = pick([&] { return static_cast<TileCode>(GetRandomUpTo(8) + 10 * suit + 1); }); break;
      case 3:
        t = pick([] {
          TileCode s = 0;
          do s = static_cast<TileCode>(GetRandomUpTo(28) + 1); while (!IsSimple(s));
          return s;
        });
        break;
      case 4:
        t = pick([] {
          TileCode s = 0;
          do s = static_cast<TileCode>(GetRandomUpTo(28) + 1); while (!IsTerminal(s));
          return s;
        });
        break;
      default: t = pick([&] { return static_cast<TileCode>(GetRandomUpTo(8) + 10 * (i / 2) + 1); }); break;
    }
    gSkills.stackedTiles[i] = t;
  }
  // The balloon situation follows the kind, starting at CALL_SPECIAL_A for kind 1.
  SetBalloonSituation(CALL_SPECIAL_A + kind - 1);
  ClearChosenTiles();
  // Only the first five picks become chosen tiles for the wall build; the sixth stays in
  // stackedTiles alone.
  for (int i = 0; i < 5; ++i) AppendChosenTile(gSkills.stackedTiles[i]);
  SetChosenCount(5);
  BuildWallWithChosenTiles();
}

// ---------------------------------------------------------------------------
// 5. Network redeal
// ---------------------------------------------------------------------------

namespace {

// The stacked hand for a seat from the front of a fresh stacked wall, using
// only copies the other seat does not hold.
void DealStackedHand(int32_t seat) {
  // Forces kind 1 before the wall is built.
  gSkills.requestedKind = 1;
  BuildStackedWall();
  std::array<int32_t, TILE_COUNT_CELLS> left{};
  // Each kind starts with four copies, less the other seat's tiles (3 - seat swaps 1 and 2),
  // counted by plain code so special copies count as their kind.
  for (TileCode c : ALL_TILE_KINDS) left[c] = 4;
  for (TileCode t : gSeatHands.twoSeat[3 - seat]) {
    const TileCode p = PlainCode(t);
    if (p >= 1 && p < TILE_COUNT_CELLS) --left[p];
  }
  int k = 0;
  // The master wall is walked from the front, taking codes that still have copies left, until the
  // hand is full. Example: if the other seat holds two 31, at most two more 31 can enter this
  // hand.
  for (int slot = 0; slot < WALL_TILES && k < HAND_SLOTS; ++slot) {
    const TileCode c = gMasterWall[slot];
    if (left[c] <= 0) continue;
    --left[c];
    gSeatHands.twoSeat[seat][k++] = c;
  }
}

}  // namespace

void RebuildTwoSeatWallAroundHands() {
  // Both hands are counted as placed so the new wall is built only from the tiles left over.
  ClearPlacedTileCounts();
  for (int32_t seat = 1; seat <= 2; ++seat)
    for (TileCode t : gSeatHands.twoSeat[seat]) AddPlacedTile(t);
  BuildWallFromUnusedTiles();
  // The new wall goes in after the hands' 2 * HAND_SLOTS slots: master slot s becomes wall slot 2
  // * HAND_SLOTS + s, and the dead wall is set up after that.
  for (int slot = 0; slot < WALL_TILES - 2 * HAND_SLOTS; ++slot)
    BroadcastWallTile(gMasterWall[slot], 2 * HAND_SLOTS + slot);
  SetUpDeadWall();
}

void RedealAfterNetworkItems() {
  // Only a valid redeal request deals the stacked hand; the wall is rebuilt either way.
  if (gSkills.redealRequest == 1 && (gSkills.redealSeat == 1 || gSkills.redealSeat == 2))
    DealStackedHand(gSkills.redealSeat);
  RebuildTwoSeatWallAroundHands();
  // Seat 1's hand goes into slots from 0 and seat 2's from HAND_SLOTS, before the hands are
  // sorted, so the wall holds them in their unsorted order.
  for (int32_t seat = 1; seat <= 2; ++seat)
    for (int k = 0; k < HAND_SLOTS; ++k) BroadcastWallTile(gSeatHands.twoSeat[seat][k], (seat - 1) * HAND_SLOTS + k);
  SortTwoSeatHand(1);
  SortTwoSeatHand(2);

  // Kind 73: this side's hand, the peer's, then the wall from slot 27.
  int32_t values[NET_STATE_COUNT - 1] = {};
  values[0] = NET_STATE_MESSAGE;
  for (int k = 0; k < HAND_SLOTS; ++k) {
    values[1 + k] = PlainCode(gSeatHands.twoSeat[1][k]);
    values[14 + k] = PlainCode(gSeatHands.twoSeat[2][k]);
  }
  const WallSlots& wall = SkillWall();
  // From 27 on, the value index is the wall slot itself.
  for (int slot = 27; slot < WALL_TILES; ++slot) values[slot] = wall[slot];
  SendNetStateMessage(values);
}
