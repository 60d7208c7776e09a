// The computer opponent: fixed rules over per-code counts, answering with
// the id of the button a player would press.
#pragma once

#include <cstdint>

#include "rules/tile_codes.h"

int32_t LoadCpuHand(int32_t seat);  // returns the last concealed index
void SelectCpuKeepTiles();
// A turn button 3..16, or 19 for a self-draw win. When the seat must throw
// its drawn tile (no exchange, the episode rule) that is the discard its
// riichi is judged on.
int32_t ChooseCpuDiscard(bool drawnTileForced = false);
int32_t DecideCpuClaim(int32_t seat);
// The answer to a robbed kan: ron when the win would stand, else a pass.
int32_t DecideCpuRobbingClaim(int32_t seat);

// Whether the seat's ron (or tsumo) on the tile would stand: a yaku besides
// dora and no furiten of either kind, by the false-win test's rules. Every
// record and module copy is left as it was found.
bool WinWouldStand(int32_t seat, TileCode tile, bool tsumo);

// LoadCpuHand, SelectCpuKeepTiles and ChooseCpuDiscard for the seat.
int32_t ComputerTurnChoice(int32_t seat, bool drawnTileForced = false);
