// The two-seat deal and hand start.
#include "frame/sound_playback.h"
#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "rules/random_wall.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

void DealTwoSeatHand() {
  ShuffleStandardWall();
  BroadcastMasterWall();
  const WallSlots& wall = gWall.Read(WallCopy::TWO_SEAT_TURN);
  for (int k = 0; k < HAND_SLOTS; ++k) {
    gSeatHands.twoSeat[2][k] = wall[StartingHandSlot(2, k)];
    gSeatHands.twoSeat[1][k] = wall[StartingHandSlot(1, k)];
  }
  if (gPresetDealFlag.Read(PresetDealFlagCopy::TWO_SEAT_TURN) == 1) {
    const PresetDealRows& preset = gPresetDealTable.Read(PresetDealTableCopy::TWO_SEAT_TURN);
    gSeatHands.twoSeat[2] = preset[2];
    gSeatHands.twoSeat[1] = preset[1];
  }
  SortAndAnalyzeTwoSeatHands();
  SetUpDeadWall();
}

void StartTwoSeatHand() {
  if (gTwoSeatHand.firstHandDealt) {
    DealTwoSeatHand();
  } else {
    gTwoSeatHand.firstHandDealt = 1;
    // The hand reset cleared the waits the match start's deal had found (and
    // the item screen may have changed the hands since): without them a hand
    // tenpai as dealt could not ron the dealer's first discard.
    SortAndAnalyzeTwoSeatHands();
  }
  SplitScoreDigits(1);
  SplitScoreDigits(2);
  gRoundRecord.discardCount = SeatInts{};
  // A new wall has all four replacement tiles again: without this the kans
  // of earlier hands would use up the dead wall for the whole match.
  gRoundRecord.kansMade = 0;
  gTableRivers.twoSeatCount[1] = 0;
  gTableRivers.twoSeatCount[2] = 0;
  gHandEndFlags.twoSeatHandWon = 0;
  gHandEndFlags.twoSeatWallExhausted = 0;
  BroadcastTurnPhase(TURN_DRAW_NEXT);
  SetWallReadStart();
  BroadcastSeatMode(SEAT_MODE_TWO);
  BroadcastActingSeat(gDealerSeat.Read(DealerCopy::TWO_SEAT_TURN));
  MatchSubState = MATCH_PLAY_TWO_SEAT;
}
