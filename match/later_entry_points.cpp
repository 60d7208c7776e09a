// Items, stage events and skills as they are with no item owned and no stage
// active.
#include "match/later_entry_points.h"

#include "frame/sound_playback.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "rules/rules_hooks.h"

void PrepareItemScreen() {
  PlayBgm(27);
  MatchSubState = MATCH_ITEM_CHOICE;
}

// Nothing to choose: the screen confirms at once and opens the hand of the
// table in play.
void RunItemScreenFrame() {
  MatchSubState = gSeatMode.Read(SeatModeCopy::ITEMS) == SEAT_MODE_FOUR ? MATCH_NEW_HAND_FOUR_SEAT
                                                                          : MATCH_NEW_HAND_TWO_SEAT;
}

void RunLastDrawSkills() {}
void TakeWantedTile(int32_t) {}

void RunNoExchangeCountdown() {
  if (gTwoSeatHand.noExchangeCountdown <= 0) {
    gTwoSeatTurnOptions[TURN_OPTION_SEAT1_BOUND] = 0;
    gTwoSeatTurnOptions[TURN_OPTION_SEAT2_BOUND] = 0;
  }
}

void DecrementNoExchangeTwoSeat() {
  if (gTwoSeatHand.noExchangeCountdown > 0) --gTwoSeatHand.noExchangeCountdown;
}

void ShowOpponentHandTwoSeat() {}
void OpenHandSwapDialogTwoSeat() {}
void OpenTakeDiscardDialogTwoSeat() {}
void PlayEffectAnimation(int32_t, int32_t, int32_t) {}
TileCode FindDoraChangeTile() { return 0; }
void ApplyDoraChange() {}
