// The result panel: numbers the han and fu cells can and cannot show, the
// yaku block's rows, the four-seat payment figures, and the whole panel of a
// fixed hand as a golden picture.
#include <array>
#include <string>
#include <vector>

#include "end_fixture.h"
#include "golden.h"
#include "match/match_state.h"
#include "match/result_panel.h"
#include "match/round_result.h"
#include "match/win_result.h"
#include "rules/match_state.h"
#include "rules/yaku.h"

// Each cell shows its glyph: a tens cell t (1..10) the text of t, a units cell
// u (1..10) the text of u. Whatever the split says fits must read as the
// number; what does not fit is drawn from the digit sheet instead.
TEST(CellNumbers, EveryHanAndFuTheGameShowsReadsRight) {
  for (int32_t v = 1; v <= 130; ++v) {
    const CellNumber c = SplitCellNumber(v);
    if (!c.fits) continue;
    const std::string shown = (c.tens > 0 ? std::to_string(c.tens / 10) : "") + std::to_string(c.units);
    EXPECT_EQ(shown, std::to_string(v)) << v;
  }
  for (int32_t v : {20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 111, 120})
    EXPECT_FALSE(SplitCellNumber(v).fits) << v;
  for (int32_t v : {1, 9, 10, 11, 13, 26, 39, 22, 25, 34, 109}) EXPECT_TRUE(SplitCellNumber(v).fits) << v;
}

namespace {

struct RowsCase {
  const char* name;
  std::vector<int32_t> list;
  int32_t yakuhai, dora;
  int32_t rowCount;
  int32_t yakuhaiY, doraY;
  int32_t totalHan;
};

const RowsCase kRowsCases[] = {
    {"dora at position 5, no yakuhai",
     {YAKU_RITI, YAKU_MENNZEN, YAKU_PINNFU, YAKU_TANNYAO, YAKU_IPEI, YAKU_DORA}, 0, 2, 5, 0, 330, 7},
    {"no dora: no dora row", {YAKU_RITI, YAKU_MENNZEN}, 0, 0, 2, 0, 0, 2},
    {"yakuhai at position 1", {YAKU_RITI, YAKU_YAKUHAI, YAKU_DORA}, 2, 1, 1, 230, 255, 4},
    {"ids without a row get none", {YAKU_RITI, 45, YAKU_TOITOI}, 0, 0, 2, 0, 0, 3},
    {"positions past the ninth have no row but count in the total",
     {YAKU_RITI, YAKU_IPPATU, YAKU_MENNZEN, YAKU_TANNYAO, YAKU_PINNFU, YAKU_IPEI, YAKU_HAITEI, YAKU_RINNSYANN,
      YAKU_SANNDOJYUNN, YAKU_ITTUU, YAKU_DORA, YAKU_DORA},
     0, 3, 9, 0, 0, 15},
    {"twelve dora count in full", {YAKU_RITI, YAKU_DORA}, 0, 12, 1, 0, 230, 13},
};

}  // namespace

TEST_F(EndTest, YakuBlockLaysOutOnlyRowsThatExist) {
  SetUpTable(SEAT_MODE_TWO, {24000, 24000}, 1);
  DeclareWin(1, 2, 8000);
  for (const RowsCase& c : kRowsCases) {
    YakuListValue list{};
    for (size_t k = 0; k < c.list.size(); ++k) list[k] = c.list[k];
    gYakuList.Broadcast(list);
    gRoundResult.yakuhaiCount = c.yakuhai;
    gRoundResult.doraCount = c.dora;
    PrepareWinResult();
    const ResultPanelRows& rows = gResultPanelRows;
    EXPECT_EQ(rows.yakuRowCount, c.rowCount) << c.name;
    EXPECT_EQ(rows.yakuhaiRow.y, c.yakuhaiY) << c.name;
    EXPECT_EQ(rows.doraRow.y, c.doraY) << c.name;
    EXPECT_EQ(rows.rowHan[9], c.totalHan) << c.name;
    for (int p = 0; p < RESULT_SHOWN_ROWS; ++p)
      if (rows.yakuRows[p].y != 0) {
        EXPECT_EQ(rows.yakuRows[p].y, 205 + 25 * p) << c.name;
      }
  }
}

TEST_F(EndTest, FourSeatFiguresOfASelfDrawAndOfARon) {
  // Non-dealer seat 2 wins 8000 by self-draw, seat 1 deals.
  SetUpTable(SEAT_MODE_FOUR, {24000, 24000, 24000, 24000}, 1);
  DeclareWin(2, 0, 8000, 4000, 2000);
  PrepareWinResult();
  DrawResultPanel();
  EXPECT_EQ(gRoundResult.scoresAfter, (SeatInts{0, 20000, 32000, 22000, 22000}));

  // Seat 3 wins on seat 1's discard: seats 2 and 4 keep their scores.
  ResetMatchEnd();
  SetUpTable(SEAT_MODE_FOUR, {24000, 24000, 24000, 24000}, 1);
  DeclareWin(3, 1, 5200);
  PrepareWinResult();
  DrawResultPanel();
  EXPECT_EQ(gRoundResult.scoresAfter, (SeatInts{0, 18800, 24000, 29200, 24000}));
}

TEST_F(EndTest, WinPanelOfAFixedHand) {
  SetUpTable(SEAT_MODE_TWO, {24000, 24000}, 2, 1);
  BroadcastSeatCharacter(1, 1);
  BroadcastSeatCharacter(6, 2);
  gRoundNumber.Broadcast(1);
  TilesFaceUp = 1;
  DeclareWin(1, 0, 8000, 4000, 2000);
  gYakuList.Broadcast(YakuListValue{YAKU_RITI, YAKU_MENNZEN, YAKU_PINNFU, YAKU_DORA});
  gRoundResult.doraCount = 2;
  gRoundResult.fu = 20;  // no cell shows it: drawn from the digit sheet
  gRoundResult.winningHand = {2, 3, 4, 12, 13, 14, 22, 23, 24, 6, 7, 8, 29};
  gCurrentTile.Broadcast(29);
  BroadcastDoraIndicator(5, 0);
  BroadcastDoraIndicator(13, 1);
  BroadcastIndicatorRevealed(1, 0);
  BroadcastIndicatorRevealed(1, 1);
  PrepareWinResult();
  DrawResultPanel();
  EXPECT_EQ(gResultPanelRows.rowHan[9], 5);
  EXPECT_TRUE(ScreenMatchesGolden("win_panel"));
}
