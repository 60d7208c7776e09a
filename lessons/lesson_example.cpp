// A worked example's win, found by the rules engine from what its page
// shows: the example hand (with the winner's called sets the board shows),
// the tile won on, the winner, self-draw or discard, the winner's riichi
// sign and the shown indicators. The result panel is filled from this alone,
// so no yaku row, count or figure of an earlier page or hand stays on it.
#include "lessons/lesson_board.h"

#include <algorithm>
#include <array>

#include "match/round_result.h"
#include "rules/match_state.h"
#include "rules/points.h"
#include "rules/winning_shape.h"
#include "rules/yaku.h"

namespace {

// The engine's seat winds are fixed by seat number, so the example's table
// is dealt by seat 1 in the east round, well past the first turns.
constexpr int32_t kExampleDealer = 1;

TileCode PlainTile(TileCode t) { return PlainCode(t); }

}  // namespace

int32_t LessonExampleCalledSets(int32_t winner) {
  if (winner < 1 || winner > 4) return 0;
  const int32_t n = std::clamp(LessonBoard.calledSetCount[winner], 0, 4);
  // The example lists the winner's called sets last, as the engine reads a
  // hand; a board whose sets are not those tiles is not the example's.
  std::array<TileCode, 12> tail{}, called{};
  for (int k = 0; k < 3 * n; ++k) {
    tail[k] = PlainTile(LessonBoard.exampleHand[13 - 3 * n + k]);
    called[k] = PlainTile(LessonBoard.calledTiles[winner][k]);
  }
  std::sort(tail.begin(), tail.begin() + 3 * n);
  std::sort(called.begin(), called.begin() + 3 * n);
  return tail == called ? n : 0;
}

LessonExampleWin ScoreLessonExample() {
  LessonExampleWin w;
  w.winner = gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT);
  w.tsumo = gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT) == 1;
  const bool seatOk = w.winner >= 1 && w.winner <= 4;
  const TileCode wonOn = PlainTile(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD));
  const int32_t melds = LessonExampleCalledSets(w.winner);

  std::array<int32_t, TILE_COUNT_CELLS> concealed{}, all{}, fuCounts{};
  for (int k = 0; k < 13; ++k) {
    const TileCode t = PlainTile(LessonBoard.exampleHand[k]);
    if (t < 1 || t >= TILE_COUNT_CELLS) continue;
    if (k < 13 - 3 * melds) ++concealed[t];
    ++all[t];
    ++fuCounts[t];
  }
  HandShape shape;
  w.won = seatOk && wonOn >= 1 && wonOn < TILE_COUNT_CELLS &&
          RunWinningTest(concealed.data(), melds, wonOn, false, shape);
  if (!w.won) return w;
  ++all[wonOn];

  YakuFacts f;
  f.counts = all;
  f.wonOn = wonOn;
  f.winner = w.winner;
  f.dealer = kExampleDealer;
  f.melds = melds;
  f.sequences = shape.sequences;
  f.pairs = shape.pairs;
  f.tsumo = w.tsumo;
  f.riichi = LessonBoard.riichiShown[w.winner] == 1 && melds == 0;
  for (int j = 0; j < 4; ++j) {
    f.indicators[j] = LessonBoard.doraIndicator[j];
    f.revealed[j] = LessonBoard.doraShown[j];
  }
  const YakuFindings found = DetectYakuInFacts(f);
  w.list = found.list;
  w.yakuhai = found.yakuhai;
  w.dora = found.dora;
  w.han = found.yakuhai + found.dora;
  for (int32_t id : w.list) {
    if (const YakuTableRow* row = FindYakuRow(id)) w.han += row->han;
  }
  const bool dealerWon = w.winner == kExampleDealer;
  w.fu = SpecialFu(w.list, FuFromCounts(fuCounts.data(), w.tsumo), w.tsumo);
  w.points = TablePoints(w.han, w.fu, dealerWon);
  if (w.tsumo) {
    w.dealerShare = dealerWon ? w.points / 3 : w.points / 2;
    w.otherShare = w.points / 4;
  }
  return w;
}

// The panel's record from the example's win: every yaku entry written (the
// ones past the list cleared), the counts, the fu, the figures and who pays.
void FillLessonExampleResult() {
  const LessonExampleWin w = ScoreLessonExample();
  RoundResult& r = gRoundResult;
  gYakuList.Broadcast(w.list);
  gDealerSeat.Own(DealerCopy::ROUND_RESULT) = kExampleDealer;
  r.yakuhaiCount = w.yakuhai;
  r.doraCount = w.dora;
  r.fu = w.fu;
  r.fuLeftOut = w.won ? 0 : 1;
  r.penaltyShown = 0;
  // A figure the page shows on purpose (a score past the display's range)
  // stands in for the points; the rows stay the engine's.
  const int32_t points = LessonBoard.examplePoints != 0 ? LessonBoard.examplePoints : w.points;
  r.pointsWon = r.totalPayment = points;
  r.dealerShare = w.dealerShare;
  r.nonDealerShare = w.otherShare;
  r.discarderSeat = w.tsumo ? 0 : LessonBoard.exampleDiscarder;
}
