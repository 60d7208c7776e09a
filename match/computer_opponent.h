// The computer opponent: fixed rules over per-code counts, answering with
// the id of the button a player would press.
#pragma once

#include <cstdint>

int32_t LoadCpuHand(int32_t seat);  // returns the last concealed index
void SelectCpuKeepTiles();
int32_t ChooseCpuDiscard();         // a turn button 3..16, or 19 for a self-draw win
int32_t DecideCpuClaim(int32_t seat);

// LoadCpuHand, SelectCpuKeepTiles and ChooseCpuDiscard for the seat.
int32_t ComputerTurnChoice(int32_t seat);
