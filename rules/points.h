// Fu, han and points of a won hand.
//
// The game's own rules: fu without rounding, no fu for terminal triplets, fu
// for every honour pair; points from bands of fu per han (or by the formula
// while the old-scoring item is in force); a self-draw split into shares.
//
// The winner, dealer, tsumo flag and yaku list are this module's POINTS
// copies; the dora and yakuhai counts are the yaku module's.
#pragma once

#include <array>
#include <cstdint>

#include "rules/match_state.h"
#include "rules/tile_codes.h"
#include "rules/yaku.h"

inline constexpr int STORED_TILES = 13;
// Formula points are capped so that no payment or score sum can overflow.
inline constexpr int32_t FORMULA_POINTS_CAP = 99'999'900;

struct HandValue {
  int32_t han = 0;
  int32_t fu = 0;
  int32_t points = 0;
  int32_t total = 0;
  int32_t dealerShare = 0;  // self-draw: what the dealer pays, or each seat when the dealer won
  int32_t otherShare = 0;   // self-draw by a non-dealer: what each other non-dealer pays
  std::array<int32_t, YAKU_LIST_LEN> hanParts{};
  // The winner's hand as collected (concealed, then three per meld; +200
  // kept); the tile won on is not among them.
  std::array<TileCode, STORED_TILES> storedTiles{};
  std::array<int32_t, TILE_COUNT_CELLS> fuCounts{};
  uint8_t formulaScoring = 0;
  SeatBytes formulaSeat{};  // the dealer's flag selects the dealer formula
};
extern HandValue gHandValue;

// ---------------------------------------------------------------------------
// Pure parts
// ---------------------------------------------------------------------------

// 22, plus 4 / 16 for a non-terminal suit triplet / quad, 2 / 8 / 32 for any
// honour pair / triplet / quad, plus 2 on a self-draw.
int32_t FuFromCounts(const int32_t fuCounts[TILE_COUNT_CELLS], bool tsumo);
// Pinfu and seven pairs replace the fu before a table look-up.
int32_t SpecialFu(const YakuListValue& list, int32_t fu, bool tsumo);
// Table points; 0 for a hand of no han.
int32_t TablePoints(int32_t han, int32_t fu, bool dealer);
int32_t FormulaPoints(int32_t han, int32_t fu, bool dealer);

// What the closing step of a win adds for the winner: 1000 per riichi stick
// on the table and, when the winner is not the dealer, 100 per honba (a
// dealer's win pays no honba bonus). Saturates instead of overflowing.
int32_t StickAndHonbaBonus(int32_t sticks, int32_t honba, bool winnerIsDealer);

// ---------------------------------------------------------------------------
// Operations on the module record
// ---------------------------------------------------------------------------

void CountHandTilesForFu();  // fu counts from the stored tiles (+200 matches no code)
// Han, fu, points and shares into gHandValue and the round result, by the
// steps below in the game's order.
void ComputeHandPoints();
void ComputeFu();       // gHandValue.fu from the fu counts and the tsumo flag
void ApplySpecialFu();  // pinfu 20 on tsumo / 30 on ron, seven pairs 25
void GetTablePointsNonDealer();
void GetTablePointsDealer();
void ComputeFormulaPointsNonDealer();
void ComputeFormulaPointsDealer();
// Shares of a self-draw, and the round result's payment fields. On a ron the
// shares are left as they are.
void SplitTsumoShares();
