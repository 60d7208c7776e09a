// Furiten and false wins: every declared win is judged once before it is
// scored. A win is void when the hand has no yaku besides dora, when a riichi
// winner's tile came up again after its riichi, or when the tile lies in the
// winner's own river. Tsumo and ron alike.
//
// The winner, seat mode and dealer are this module's copies (FURITEN) of
// those values; the tile won on is the current tile of the round record.
#pragma once

#include <array>
#include <cstdint>

#include "rules/match_state.h"
#include "rules/tile_codes.h"

inline constexpr int FURITEN_RIVER_LEN = 40;      // entries numbered from 1
// Every entry of the tables' river rows: a four-seat seat may make up to 23
// discards in a hand, so judging fewer would let a win on a late discard of
// the winner's own stand.
static_assert(TWO_SEAT_RIVER_LEN == FOUR_SEAT_RIVER_LEN);
inline constexpr int FURITEN_JUDGED_DISCARDS = FOUR_SEAT_RIVER_LEN - 1;
inline constexpr int AFTER_RIICHI_LEN = 140;

struct FuritenModule {
  // Copied from the tables' rivers by the winning-hand collection.
  std::array<std::array<TileCode, FURITEN_RIVER_LEN>, SEAT_ROWS> rivers{};
  SeatInts riichiDiscardNumber{};  // the discard that declared riichi, 0 when not in riichi
  std::array<TileCode, AFTER_RIICHI_LEN> afterRiichi{};
  int32_t afterRiichiLength = 0;
};
extern FuritenModule gFuritenModule;

// At each hand start: riichi numbers, rivers and the after-riichi list.
void ClearFuritenRivers();
// 1 when the declared win is void, 0 when it stands. Runs the yaku detection
// again (through HasYakuBesidesDora), which rebuilds the yaku lists.
uint8_t IsFalseWin();
