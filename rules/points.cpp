// Fu, han and points.

#include "rules/points.h"

#include <cmath>
#include <cstdint>

#include "rules/rules_hooks.h"

HandValue gHandValue;

namespace {

// True when the last decimal digit is 1 or 9; FuFromCounts applies it to codes 1..29 and skips
// codes ending in 0 separately.
constexpr bool IsSuitTerminal(int c) { return c % 10 == 1 || c % 10 == 9; }

// Bands of fu: up to 24, 25..34, 35..44, 45..54, 55..64, 65 and more.
int FuBand(int32_t fu) {
  // Example: 30 fu falls in band 1, seven pairs' 25 fu also in band 1, pinfu tsumo's 20 fu in band
  // 0.
  if (fu <= 24) return 0;
  if (fu <= 34) return 1;
  if (fu <= 44) return 2;
  if (fu <= 54) return 3;
  if (fu <= 64) return 4;
  return 5;
}

// Rows are han 1..4 and columns FuBand; a non-dealer 2 han 30 fu reads row 1, column 1, giving
// 2000.
constexpr int32_t kNonDealerTable[4][6] = {
    {1000, 1000, 1300, 1600, 2000, 2300},
    {1300, 2000, 2600, 3200, 3900, 4500},
    {2600, 3900, 5200, 6400, 7700, 8000},
    {5200, 7700, 8000, 8000, 8000, 8000},
};
constexpr int32_t kDealerTable[4][6] = {
    {1500, 1500, 2000, 2400, 2900, 3400},
    {2000, 2900, 3900, 4800, 5800, 6800},
    {3900, 5800, 7700, 9600, 11600, 12000},
    {7700, 11600, 12000, 12000, 12000, 12000},
};

// Reached from TablePoints only with han of 5 or more; 6 han gives 12000, or 18000 for the dealer
// through the times 3 over 2.
int32_t LimitPoints(int32_t han, bool dealer) {
  int32_t base;
  if (han == 5) base = 8000;
  else if (han <= 7) base = 12000;
  else if (han <= 10) base = 16000;
  else if (han <= 12) base = 24000;
  else base = 32000;
  return dealer ? base * 3 / 2 : base;
}

}  // namespace

// A pair of a simple or terminal adds nothing, and neither does any terminal set. Example: a
// triplet of code 5 and a pair of code 31 on a self-draw gives 22 + 4 + 2 + 2 = 30.
int32_t FuFromCounts(const int32_t c[TILE_COUNT_CELLS], bool tsumo) {
  int32_t fu = 22;
  for (int code = 1; code <= 29; ++code) {
    if (code % 10 == 0 || IsSuitTerminal(code)) continue;
    if (c[code] == 3) fu += 4;
    if (c[code] == 4) fu += 16;
  }
  for (int code = 31; code <= 43; ++code) {
    if (c[code] == 2) fu += 2;
    if (c[code] == 3) fu += 8;
    if (c[code] == 4) fu += 32;
  }
  if (tsumo) fu += 2;
  return fu;
}

// Each matching id overwrites fu, so if both yaku are listed, the later one in the list decides.
int32_t SpecialFu(const YakuListValue& list, int32_t fu, bool tsumo) {
  for (int32_t id : list) {
    if (id == YAKU_PINNFU) fu = tsumo ? 20 : 30;
    if (id == YAKU_TITOI) fu = 25;
  }
  return fu;
}

int32_t TablePoints(int32_t han, int32_t fu, bool dealer) {
  if (han <= 0) return 0;
  if (han >= 5) return LimitPoints(han, dealer);
  return (dealer ? kDealerTable : kNonDealerTable)[han - 1][FuBand(fu)];
}

// 2^(han + 2) x fu x 4 (x 1.5 for the dealer), then up to the next hundred,
// a value already on a hundred included (1200 gives 1300).
int32_t FormulaPoints(int32_t han, int32_t fu, bool dealer) {
  // Example: 3 han 30 fu gives 32 x 30 x 4 = 3840, which becomes 39 hundreds, 3900; the dealer's
  // 5760 becomes 5800.
  double v = std::ldexp(1.0, han + 2) * fu * 4.0;
  if (dealer) v *= 1.5;
  v = std::trunc(v);
  // The negated comparison also catches an infinite or NaN product from a very large han.
  if (!(v < FORMULA_POINTS_CAP)) return FORMULA_POINTS_CAP;
  if (v < 0) v = 0;
  const int64_t hundreds = static_cast<int64_t>(v) / 100 + 1;
  const int64_t points = hundreds * 100;
  return points > FORMULA_POINTS_CAP ? FORMULA_POINTS_CAP : static_cast<int32_t>(points);
}

int32_t StickAndHonbaBonus(int32_t sticks, int32_t honba, bool winnerIsDealer) {
  // Negative counts count as 0. Example: 2 sticks and 3 honba give 2300 for a non-dealer winner
  // and 2000 for the dealer.
  int64_t bonus = static_cast<int64_t>(sticks > 0 ? sticks : 0) * 1000;
  if (!winnerIsDealer) bonus += static_cast<int64_t>(honba > 0 ? honba : 0) * 100;
  return bonus > INT32_MAX ? INT32_MAX : static_cast<int32_t>(bonus);
}

// Counts are zeroed first so a previous hand never leaks in; out-of-range codes, such as the +200
// ones, are skipped.
void CountHandTilesForFu() {
  HandValue& v = gHandValue;
  v.fuCounts.fill(0);
  for (TileCode t : v.storedTiles)
    if (t >= 0 && t < TILE_COUNT_CELLS) ++v.fuCounts[t];
}

namespace {

bool IsTsumo() { return gTsumoFlag.Read(TsumoFlagCopy::POINTS) != 0; }

bool WinnerIsDealer() {
  return gWinnerSeat.Read(WinnerSeatCopy::POINTS) == gDealerSeat.Read(DealerCopy::POINTS);
}

}  // namespace

void ComputeFu() { gHandValue.fu = FuFromCounts(gHandValue.fuCounts.data(), IsTsumo()); }

void ApplySpecialFu() {
  gHandValue.fu = SpecialFu(gYakuList.Read(YakuListCopy::POINTS), gHandValue.fu, IsTsumo());
}

void GetTablePointsNonDealer() {
  // Only the table path replaces fu for pinfu and seven pairs; the formula path scores the counted
  // fu.
  ApplySpecialFu();
  gHandValue.points = TablePoints(gHandValue.han, gHandValue.fu, false);
}

void GetTablePointsDealer() {
  ApplySpecialFu();
  gHandValue.points = TablePoints(gHandValue.han, gHandValue.fu, true);
}

void ComputeFormulaPointsNonDealer() { gHandValue.points = FormulaPoints(gHandValue.han, gHandValue.fu, false); }

void ComputeFormulaPointsDealer() { gHandValue.points = FormulaPoints(gHandValue.han, gHandValue.fu, true); }

void SplitTsumoShares() {
  HandValue& v = gHandValue;
  v.total = v.points;
  CallHook(gRulesHooks.setRoundResultField, ROUND_RESULT_POINTS_WON, v.points);
  CallHook(gRulesHooks.setRoundResultField, ROUND_RESULT_TOTAL_PAYMENT, v.points);
  // A ron has no shares: the discarder pays it all. Left as they were, an
  // earlier hand's (a false win's penalty shares among them) would be paid
  // out with this one.
  v.dealerShare = v.otherShare = 0;
  if (IsTsumo()) {
    // Integer shares: a non-dealer tsumo of 8000 charges the dealer 4000 and each other seat 2000;
    // a dealer tsumo of 12000 charges each seat 4000.
    v.dealerShare = WinnerIsDealer() ? v.points / 3 : v.points / 2;
    v.otherShare = v.points / 4;
  }
  CallHook(gRulesHooks.setRoundResultField, ROUND_RESULT_DEALER_SHARE, v.dealerShare);
  CallHook(gRulesHooks.setRoundResultField, ROUND_RESULT_NON_DEALER_SHARE, v.otherShare);
}

// A hand of no han (an empty yaku list) scores 0 rather than keep the last
// hand's points.
void ComputeHandPoints() {
  HandValue& v = gHandValue;
  const YakuListValue& list = gYakuList.Read(YakuListCopy::POINTS);
  v.hanParts.fill(0);
  int32_t han = 0;
  // Summing stops at the first 0 id; an id with no table row adds 0 han.
  for (int k = 0; k < YAKU_LIST_LEN && list[k] != 0; ++k) {
    const YakuTableRow* row = FindYakuRow(list[k]);
    v.hanParts[k] = row != nullptr ? row->han : 0;
    han += v.hanParts[k];
  }
  v.han = han + gYakuInputs.doraCount + gYakuInputs.yakuhaiCount;
  ComputeFu();
  const bool dealerWon = WinnerIsDealer();
  if (v.formulaScoring) {
    const int32_t dealer = gDealerSeat.Read(DealerCopy::POINTS);
    // The dealer formula needs both the dealer's win and the dealer's formulaSeat flag; a dealer
    // seat outside 0..4 counts as unflagged.
    const bool dealerFlag = dealer >= 0 && dealer < SEAT_ROWS && v.formulaSeat[dealer] != 0;
    if (dealerWon && dealerFlag) {
      ComputeFormulaPointsDealer();
    } else {
      ComputeFormulaPointsNonDealer();
    }
  } else if (dealerWon) {
    GetTablePointsDealer();
  } else {
    GetTablePointsNonDealer();
  }
  SplitTsumoShares();
  // Reported after the points step, so it carries any pinfu or seven-pairs replacement.
  CallHook(gRulesHooks.setRoundResultField, ROUND_RESULT_FU, v.fu);
}
