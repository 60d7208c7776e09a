// Items, stage events, skills, dice, cut-ins and balloons as they are with no
// item owned and no stage active.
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

// Nothing to choose: the screen confirms at once, rolls the dealer dice and
// opens the hand of the table in play.
void RunItemScreenFrame() {
  RollDiceTwoSeat();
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

// The dealer by the dice, without the animation.
void RollDiceTwoSeat() {
  for (int i = 0; i < 2; ++i) {
    gDealerDice.values[i] = GetRandomUpTo(5);
    gDealerDice.faces[i] = gDealerDice.values[i] + 1;
  }
  gDealerDice.sum = gDealerDice.values[0] + gDealerDice.values[1];
  BroadcastDealerSeat(gDealerDice.sum % 2 + 1);
}

void PlayWinCutIn(int32_t, int32_t) {}
void SetSeatExpression(int32_t, int32_t) {}
void DrawCallBalloon(int32_t, int32_t, int32_t) {}
