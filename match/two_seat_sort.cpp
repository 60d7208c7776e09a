// Two-seat hand sorting, the winning-hand layout the scoring reads, and the
// river copies of the skills.
#include <algorithm>

#include "frame/sound_playback.h"
#include "match/computer_opponent.h"
#include "match/items.h"
#include "match/skills.h"
#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "rules/call_options.h"
#include "rules/furiten.h"
#include "rules/hand_analysis.h"
#include "rules/hand_sort.h"
#include "rules/points.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"
#include "match/hand_end_link.h"

// Seats other than 1 and 2 are ignored. The hand goes through the shared sort buffer: it is copied
// in, sorted there by SortHand, and copied back, so the buffer also holds the sorted hand
// afterwards.
void SortTwoSeatHand(int32_t seat) {
  if (seat != 1 && seat != 2) return;
  auto& hand = gSeatHands.twoSeat[seat];
  gSortBuffer.hand = hand;
  SortHand();
  hand = gSortBuffer.hand;
}

// Seat 1 is done fully before seat 2. Each seat is broadcast as the acting seat before its sort,
// test-hand load and wait recomputation.
void SortAndAnalyzeTwoSeatHands() {
  for (int32_t seat = 1; seat <= 2; ++seat) {
    BroadcastActingSeat(seat);
    SortTwoSeatHand(seat);
    LoadTestHand(seat);
    RecomputeWaits();
  }
}

// Builds the 19-slot layout the round result takes. Concealed tiles come first from slot 0, and
// meld triplets fill downward from 10..12. Each kan's fourth tile goes to 19 minus its meld
// number. With one kan as meld 1, for example, its three tiles sit at 10..12 and its fourth at 18.
void CollectTwoSeatWinningHand(int32_t seat) {
  if (seat != 1 && seat != 2) return;
  gSortBuffer.hand = gSeatHands.twoSeat[seat];
  SortHand();
  const int32_t last = GetLastConcealedIndex(seat);
  std::array<TileCode, 19> hand{};  // the round result's form: kans' fourth tiles at 15..18
  for (int i = 0; i <= last; ++i) hand[i] = gSortBuffer.hand[i];
  // The clamp keeps the meld loop inside the four meld records, whatever the table copy holds.
  const int32_t m = std::clamp(gMeldCount.Read(MeldCountCopy::TWO_SEAT_TABLE)[seat], 0, 4);
  for (int32_t meld = 1; meld <= m; ++meld) {
    const int start = 13 - 3 * meld;  // meld 1 at 10..12, meld 4 at 1..3
    for (int s = 0; s < 3; ++s) hand[start + s] = gMelds.tiles[seat][meld][s + 1];
  }
  int32_t kans = 0;
  // All four meld records are checked here, not just the first m, and a fourth tile of 1 or more
  // counts as a kan.
  for (int32_t meld = 1; meld <= 4; ++meld) {
    const TileCode fourth = gMelds.tiles[seat][meld][4];
    if (fourth >= 1) {
      hand[19 - meld] = fourth;
      ++kans;
    }
  }
  SetRoundResultWinningHand(hand);
  for (int i = 0; i < STORED_TILES; ++i) gHandValue.storedTiles[i] = hand[i];
  // The yaku inputs take only slots 0..12, as plain codes; every later slot is zeroed.
  for (int i = 0; i < WINNING_HAND_SLOTS; ++i) gYakuInputs.winningHand[i] = i < 13 ? PlainCode(hand[i]) : 0;
  gYakuInputs.kanCount = kans;

  LoadTestHand(seat);
  CountTestHand();
  // The shape test uses the current tile as the winning tile, after the test hand is loaded and
  // counted.
  TestDeclaredWinShape(PlainCode(GetCurrentTile()));
  gYakuInputs.sequences = gHandAnalysis.shape.sequences;
  gYakuInputs.triplets = gHandAnalysis.shape.triplets;
  gYakuInputs.pairs = gHandAnalysis.shape.pairs;

  // Both rivers go to the furiten module and the skills copy, so their checks see the same
  // discards as the table.
  for (int32_t s = 1; s <= 2; ++s) {
    for (int k = 0; k < TWO_SEAT_RIVER_LEN; ++k) {
      gFuritenModule.rivers[s][k] = gTableRivers.twoSeat[s][k];
      gSkillsRivers[s][k] = gTableRivers.twoSeat[s][k];
    }
  }
  CountHandTilesForFu();
}

void CopyTwoSeatRivers() {
  for (int32_t s = 1; s <= 2; ++s) gSkillsRivers[s] = gTableRivers.twoSeat[s];
}

// Every river entry from index 0 to the clamped count is tested against wait row 2, and only if
// WinWouldStand agrees. The loop does not stop at a hit. With several hits, each one replays the
// sound and event, and the last one scanned is left as the current tile.
void ScanRiversForWinTwoSeat(int32_t seat) {
  if (seat != 1 && seat != 2) return;
  const auto& waits = gWaitTable.Read(WaitTableCopy::HAND_ANALYSIS)[2];
  // The count is clamped to one below the river length, so k <= count stays inside the row.
  const int32_t count = std::min(gTableRivers.twoSeatCount[seat], TWO_SEAT_RIVER_LEN - 1);
  for (int k = 0; k <= count; ++k) {
    const TileCode t = gTableRivers.twoSeat[seat][k];
    if (t < 0 || t >= TILE_COUNT_CELLS || !waits[t]) continue;
    // Only a win that stands is offered: the seat's own discards are
    // furiten, and a hand without a yaku would be a false win.
    if (!WinWouldStand(2, t, true)) continue;
    BroadcastCurrentTile(t);
    gTwoSeatTurnOptions[TURN_OPTION_RIVER_WIN_TAKEN] = 1;
    gTwoSeatTurnOptions[TURN_OPTION_RIVER_WIN] = 0;
    PlaySoundEffect(35);
    PlayEventOnce(10, 57, 14);
  }
}
