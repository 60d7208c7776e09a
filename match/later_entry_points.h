// Entry points of the item screen, stage events and skills that the tables
// call. Here they do what they do when no item is owned and no stage is
// active, which is all a free match or watch mode needs; the item and stage
// areas fill them in.
#pragma once

#include <cstdint>

#include "rules/tile_codes.h"

// Item screen: with nothing to offer it confirms and moves on to the hand.
void PrepareItemScreen();
void RunItemScreenFrame();

// Stage events and skills.
void RunLastDrawSkills();
void TakeWantedTile(int32_t seat);
void RunNoExchangeCountdown();
void DecrementNoExchangeTwoSeat();
void ShowOpponentHandTwoSeat();
void OpenHandSwapDialogTwoSeat();
void OpenTakeDiscardDialogTwoSeat();
void PlayEffectAnimation(int32_t extraDelayMs, int32_t effect, int32_t lastFrame);
TileCode FindDoraChangeTile();
void ApplyDoraChange();
