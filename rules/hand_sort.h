// Hand sorting: callers copy tiles into a sort buffer, sort, and copy back.
#pragma once

#include <array>
#include <cstdint>

#include "rules/tile_codes.h"

struct SortBuffer {
  std::array<TileCode, HAND_SLOTS> hand{};
  std::array<TileCode, 3> chi{};
  std::array<TileCode, 14> spare{};
};
extern SortBuffer gSortBuffer;

// Ascending by the full code (a special copy sorts after every plain tile and
// after 99). Entries of 0 or less gather at the tail, so a hand with empty
// slots keeps its tiles in front and never repeats one.
void SortHand();
// Entries 0..lastIndex by plain code; special copies stay special and come
// first among the copies of their code (5, 205, 5 -> 205, 5, 5).
void SortHandKeepSpecialCopies(int32_t lastIndex);
void SortThree();
// Entries 0..lastIndex of the 14-entry buffer, ascending.
void SortSpareBuffer(int32_t lastIndex);

// Accessors (indexes out of range read 0 and write nothing).
void ClearSortHand();
void SetSortHandEntry(int32_t index, TileCode code);
TileCode GetSortHandEntry(int32_t index);
void SetSortChiEntry(int32_t index, TileCode code);
TileCode GetSortChiFirst();
void SetSortSpareEntry(int32_t index, TileCode code);
TileCode GetSortSpareEntry(int32_t index);
