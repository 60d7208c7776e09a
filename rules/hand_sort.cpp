// Hand sorting.
#include "rules/hand_sort.h"

#include <algorithm>

SortBuffer gSortBuffer;

void SortHand() {
  // Tiles (and 99 for removed slots) ascending in front; empty entries (0 or
  // less) all go to the tail as 0, so no tile is ever left behind twice.
  auto& h = gSortBuffer.hand;
  auto firstEmpty = std::stable_partition(h.begin(), h.end(), [](TileCode c) { return c > 0; });
  std::sort(h.begin(), firstEmpty);
  std::fill(firstEmpty, h.end(), TILE_NONE);
}

void SortHandKeepSpecialCopies(int32_t lastIndex) {
  if (lastIndex < 0) return;
  const int n = std::min<int32_t>(lastIndex, HAND_SLOTS - 1) + 1;
  auto& h = gSortBuffer.hand;
  std::array<TileCode, HAND_SLOTS> work{};
  std::array<TileCode, HAND_SLOTS> tags{};
  int tagCount = 0;
  for (int i = 0; i < n; ++i) {
    if (h[i] >= SPECIAL_COPY_OFFSET) {
      work[i] = h[i] - SPECIAL_COPY_OFFSET;
      tags[tagCount++] = work[i];
    } else {
      work[i] = h[i];
    }
  }
  std::sort(work.begin(), work.begin() + n);
  // Mark the first still-plain copy of each tagged code: special copies lead
  // among the copies of their code, and their number is kept.
  for (int t = 0; t < tagCount; ++t) {
    for (int i = 0; i < n; ++i) {
      if (work[i] == tags[t]) {
        work[i] += SPECIAL_COPY_OFFSET;
        break;
      }
    }
  }
  std::copy(work.begin(), work.begin() + n, h.begin());
}

void SortThree() { std::sort(gSortBuffer.chi.begin(), gSortBuffer.chi.end()); }

void SortSpareBuffer(int32_t lastIndex) {
  if (lastIndex < 0) return;
  const int n = std::min<int32_t>(lastIndex, 13) + 1;
  std::sort(gSortBuffer.spare.begin(), gSortBuffer.spare.begin() + n);
}

void ClearSortHand() { gSortBuffer.hand.fill(TILE_NONE); }

void SetSortHandEntry(int32_t index, TileCode code) {
  if (index >= 0 && index < HAND_SLOTS) gSortBuffer.hand[index] = code;
}
TileCode GetSortHandEntry(int32_t index) {
  return index >= 0 && index < HAND_SLOTS ? gSortBuffer.hand[index] : TILE_NONE;
}
void SetSortChiEntry(int32_t index, TileCode code) {
  if (index >= 0 && index < 3) gSortBuffer.chi[index] = code;
}
TileCode GetSortChiFirst() { return gSortBuffer.chi[0]; }
void SetSortSpareEntry(int32_t index, TileCode code) {
  if (index >= 0 && index < 14) gSortBuffer.spare[index] = code;
}
TileCode GetSortSpareEntry(int32_t index) {
  return index >= 0 && index < 14 ? gSortBuffer.spare[index] : TILE_NONE;
}
