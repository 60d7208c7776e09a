// Yaku detection, yakuhai and dora.
//
// Index
//   1. The yaku table and the module's globals
//   2. Count helpers
//   3. The detection steps, in the game's order
//   4. Yakuhai and dora
//   5. Operations on the module record

#include "rules/yaku.h"

#include "rules/call_options.h"
#include "rules/rules_hooks.h"

// ---------------------------------------------------------------------------
// 1. The yaku table and the module's globals
// ---------------------------------------------------------------------------

const std::array<YakuTableRow, YAKU_TABLE_ROWS> kYakuTable = {{
    {0, 0, 0, 0, 0, "none"},
    {YAKU_RITI, 1, 0, 0, 90, "riti"},
    {YAKU_IPPATU, 1, 0, 0, 120, "ippatu"},
    {YAKU_MENNZEN, 1, 0, 0, 210, "mennzen"},
    {YAKU_TANNYAO, 1, 1, 0, 30, "tannyao"},
    {YAKU_PINNFU, 1, 0, 0, 0, "pinnfu"},
    {YAKU_IPEI, 1, 0, 0, 60, "ipei"},
    {YAKU_RINNSYANN, 1, 1, 0, 300, "rinnsyann"},
    {YAKU_TYANNKANN, 1, 1, 0, 330, "tyannkann"},
    {YAKU_HAITEI, 1, 1, 0, 240, "haitei"},
    {YAKU_HOTEI, 1, 1, 0, 270, "hotei"},
    {YAKU_SINMO, 1, 1, 240, 300, "sinmo"},
    {YAKU_SANNDOJYUNN, 2, 1, 240, 30, "sanndojyunn"},
    {YAKU_ITTUU, 2, 1, 240, 0, "ittuu"},
    {YAKU_TYANNTA, 2, 1, 240, 90, "tyannta"},
    {YAKU_TITOI, 2, 0, 240, 210, "titoi"},
    {YAKU_TOITOI, 2, 2, 240, 180, "toitoi"},
    {YAKU_SANNANN, 2, 2, 240, 120, "sannann"},
    {YAKU_HONNROU, 2, 2, 240, 240, "honnrou"},
    {YAKU_SANNDOKO, 2, 2, 240, 60, "sanndoko"},
    {YAKU_SANNKANN, 2, 2, 240, 150, "sannkann"},
    {YAKU_SYOUSANN, 2, 2, 240, 270, "syousann"},
    {YAKU_DABURI, 2, 0, 0, 150, "daburi"},
    {YAKU_HONNITU, 3, 2, 720, 30, "honnitu"},
    {YAKU_JYUNNTYANN, 3, 2, 720, 0, "jyunntyann"},
    {YAKU_RYANNPEI, 3, 0, 720, 60, "ryannpei"},
    {YAKU_TINNITU, 6, 5, 720, 90, "tinnitu"},
    {YAKU_NAGASHI, 5, 5, 720, 120, "nagashi"},
    {YAKU_KOKUSI, 13, 0, 480, 60, "kokusi"},
    {YAKU_SUUANN, 13, 0, 480, 0, "suuann"},
    {YAKU_DAISANN, 13, 13, 480, 30, "daisann"},
    {YAKU_TUUII, 13, 13, 480, 90, "tuuii"},
    {YAKU_SYOUSUU, 13, 13, 480, 120, "syousuu"},
    {YAKU_DAISUU, 13, 13, 480, 150, "daisuu"},
    {YAKU_RYUUII, 13, 13, 480, 210, "ryuuii"},
    {YAKU_TINNROU, 13, 13, 480, 180, "tinnrou"},
    {YAKU_SUUKANN, 13, 13, 480, 270, "suukann"},
    {YAKU_TYYRENN, 13, 0, 480, 240, "tyyrenn"},
    {YAKU_TENNHOU, 13, 0, 720, 150, "tennhou"},
    {YAKU_TIIHOU, 13, 0, 720, 180, "tiihou"},
    {YAKU_JINNHOU, 4, 4, 720, 210, "jinnhou"},
    {YAKU_TYONBO, 0, 0, 720, 240, "tyonbo"},
}};

// Row 0 carries id 0, so the scan starts past it: an empty list entry has no
// yaku row.
const YakuTableRow* FindYakuRow(int32_t id) {
  if (id <= 0) return nullptr;
  for (const YakuTableRow& row : kYakuTable) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

StateCopySet<YakuListValue, YakuListCopy> gYakuList;
StateCopySet<uint8_t, TsumoFlagCopy> gTsumoFlag;
StateCopySet<int32_t, WinnerSeatCopy> gWinnerSeat;
YakuInputs gYakuInputs;

namespace {

// ---------------------------------------------------------------------------
// 2. Count helpers
// ---------------------------------------------------------------------------

using Counts = std::array<int32_t, TILE_COUNT_CELLS>;

// A cell outside 0..43 reads as 0.
int32_t At(const Counts& c, int code) {
  return code >= 0 && code < TILE_COUNT_CELLS ? c[code] : 0;
}

constexpr int kTerminals[6] = {1, 9, 11, 19, 21, 29};
constexpr int kHonours[7] = {31, 33, 35, 37, 39, 41, 43};
constexpr int kWinds[4] = {31, 33, 35, 37};
constexpr int kDragons[3] = {39, 41, 43};

struct Detection {
  const YakuFacts& f;
  YakuFindings out;

  void Append(int32_t id) {
    // The list has room for more than any combination appends; a full list
    // drops the rest rather than write past its end.
    if (out.length >= 0 && out.length < YAKU_LIST_LEN) out.list[out.length] = id;
    ++out.length;
  }
  int32_t Last() const {
    return out.length >= 1 && out.length <= YAKU_LIST_LEN ? out.list[out.length - 1] : 0;
  }

  // -------------------------------------------------------------------------
  // 3. The detection steps
  // -------------------------------------------------------------------------

  void TripletYaku(int32_t T) {
    const Counts& C = f.counts;
    const int32_t w = f.wonOn;
    const bool wonOnTriplet = At(C, w) == 3;
    if (f.melds == 0) {
      if (f.tsumo) Append(YAKU_MENNZEN);
      if (T == 4) {
        if (f.tsumo || !wonOnTriplet) {
          Append(YAKU_SUUANN);
        } else {
          Append(YAKU_TOITOI);
          Append(YAKU_SANNANN);
        }
      } else if (T == 3) {
        if (f.tsumo || !wonOnTriplet) Append(YAKU_SANNANN);
      }
    } else if (f.melds == 1) {
      if (T == 4) {
        Append(YAKU_TOITOI);
        if (!wonOnTriplet) Append(YAKU_SANNANN);
      } else if (T == 3) {
        if (!wonOnTriplet) Append(YAKU_SANNANN);
      }
    } else if (T == 4) {
      Append(YAKU_TOITOI);
    }
  }

  // The wait shapes that rule pinfu out are read off the counts around the
  // tile won on, not off the decomposition.
  void Pinfu() {
    const Counts& C = f.counts;
    if (f.sequences != 4) return;
    for (int h : kHonours)
      if (C[h] != 0) return;
    const int w = f.wonOn;
    auto c = [&](int code) { return At(C, code); };
    const bool closedWait = c(w - 1) == 1 && c(w + 1) == 1 && c(w - 2) == 0 && c(w + 2) == 0;
    const bool pairWait = c(w) == 2 && c(w - 1) == 0 && c(w + 1) == 0;
    const bool middleOfTwo = c(w - 1) == 2 && c(w + 1) == 2 && c(w - 2) == 0 && c(w + 2) == 0;
    const bool pairBelowRun = c(w) == 2 && c(w + 1) == 1 && c(w + 2) == 1 && c(w + 3) == 1 &&
                              c(w - 1) == 0 && c(w + 4) == 0;
    const bool pairAboveRun = c(w) == 2 && c(w - 1) == 1 && c(w - 2) == 1 && c(w - 3) == 1 &&
                              c(w + 1) == 0 && c(w - 4) == 0;
    const bool edgeWait = (w == 7 && c(8) == 1 && c(9) == 1) || (w == 9 && c(8) == 1 && c(7) == 1);
    if (closedWait || pairWait || middleOfTwo || pairBelowRun || pairAboveRun || edgeWait) return;
    Append(YAKU_PINNFU);
  }

  void PureDoubleSequences() {
    Counts C = f.counts;
    const int w = f.wonOn;
    int32_t n = 0;
    // Only a hand without melds counts; 2 stays 2.
    auto CountPureDoubleSequence = [&] {
      if (f.melds == 0 && n < 2) ++n;
    };
    for (int j = 0; j <= 29; ++j) {
      if (C[j] >= 2 && C[j + 1] >= 2 && C[j + 2] >= 2) {
        C[j] -= 2;
        C[j + 1] -= 2;
        C[j + 2] -= 2;
        CountPureDoubleSequence();
      }
      if (C[j] >= 1 && C[j + 1] >= 2 && C[j + 2] >= 2 && w == j) {
        C[j] -= 1;
        C[j + 1] -= 2;
        C[j + 2] -= 2;
        CountPureDoubleSequence();
      }
      if (C[j] >= 2 && C[j + 2] >= 2 && C[j + 1] >= 1 && w == j + 1) {
        C[j] -= 2;
        C[j + 1] -= 1;
        C[j + 2] -= 2;
        CountPureDoubleSequence();
      }
      if (C[j] >= 2 && C[j + 1] >= 2 && C[j + 2] >= 1 && w == j + 2) {
        C[j] -= 2;
        C[j + 1] -= 2;
        C[j + 2] -= 1;
        CountPureDoubleSequence();
      }
    }
    out.pureDoubleSequences = n;
    if (n == 2) Append(YAKU_RYANNPEI);
    if (n == 1) Append(YAKU_IPEI);
  }

  void AllSimples() {
    const Counts& C = f.counts;
    for (int t : kTerminals)
      if (C[t] != 0 || f.wonOn == t) return;
    for (int h : kHonours)
      if (C[h] != 0 || f.wonOn == h) return;
    Append(YAKU_TANNYAO);
  }

  void Straights() {
    const Counts& C = f.counts;
    for (int suit = 0; suit < 3; ++suit) {
      bool all = true;
      for (int v = 1; v <= 9; ++v) all = all && C[10 * suit + v] >= 1;
      if (all) Append(YAKU_ITTUU);
    }
    for (int n = 1; n <= 7; ++n) {
      bool all = true;
      for (int s = 0; s < 3; ++s)
        for (int d = 0; d < 3; ++d) all = all && C[n + 10 * s + d] >= 1;
      if (all) Append(YAKU_SANNDOJYUNN);
    }
  }

  void Flushes() {
    const Counts& C = f.counts;
    int suits = 0;
    for (int s = 0; s < 3; ++s) {
      int n = 0;
      for (int v = 1; v <= 9; ++v) n += C[10 * s + v];
      if (n > 0) ++suits;
    }
    int honours = 0;
    for (int h : kHonours) honours += C[h];
    if (honours >= 1) {
      if (suits == 1) Append(YAKU_HONNITU);
      if (suits == 0) Append(YAKU_TUUII);
    } else if (suits == 1) {
      Append(YAKU_TINNITU);
    }
  }

  void Riichi() {
    if (!f.riichi) return;
    Append(f.doubleRiichi ? YAKU_DABURI : YAKU_RITI);
    if (f.ippatsu) Append(YAKU_IPPATU);
  }

  void TripletPatterns() {
    const Counts& C = f.counts;
    for (int n = 1; n <= 9; ++n) {
      if (C[n] >= 3 && C[n + 10] >= 3 && C[n + 20] >= 3) Append(YAKU_SANNDOKO);
    }
    int dragonTriplets = 0, dragonsPresent = 0;
    for (int d : kDragons) {
      dragonTriplets += C[d] >= 3;
      dragonsPresent += C[d] >= 1;
    }
    if (dragonTriplets == 3) {
      Append(YAKU_DAISANN);
    } else if (dragonsPresent == 3) {
      // One entry for each pair of dragons that are both triplets.
      for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
          if (C[kDragons[a]] >= 3 && C[kDragons[b]] >= 3) Append(YAKU_SYOUSANN);
    }
    int windTriplets = 0, windsPresent = 0;
    for (int wd : kWinds) {
      windTriplets += C[wd] >= 3;
      windsPresent += C[wd] >= 1;
    }
    if (windTriplets == 4) {
      Append(YAKU_DAISUU);
    } else if (windsPresent == 4 && windTriplets >= 3) {
      Append(YAKU_SYOUSUU);
    }
    for (int s = 0; s < 3; ++s) {
      const int b = 10 * s;
      bool gates = C[b + 1] >= 3 && C[b + 9] >= 3;
      for (int v = 2; v <= 8; ++v) gates = gates && C[b + v] >= 1;
      if (gates) Append(YAKU_TYYRENN);
    }
    if (C[12] + C[13] + C[14] + C[16] + C[18] + C[41] == 14) Append(YAKU_RYUUII);
    if (C[1] + C[9] + C[11] + C[19] + C[21] + C[29] == 14) Append(YAKU_TINNROU);
  }

  // Whole terminal runs are cleared outright (every copy, not one of each).
  void OutsideHands() {
    Counts D = f.counts;
    bool honourGroup = false;
    for (int h : kHonours) {
      if (D[h] >= 2) {
        D[h] = 0;
        honourGroup = true;
      }
    }
    for (int start : {1, 7, 11, 17, 21, 27}) {
      if (D[start] >= 1 && D[start + 1] >= 1 && D[start + 2] >= 1) {
        D[start] = D[start + 1] = D[start + 2] = 0;
      }
    }
    for (int t : kTerminals)
      if (D[t] >= 2) D[t] = 0;
    for (int c = 1; c < TILE_COUNT_CELLS; ++c)
      if (D[c] != 0) return;
    const Counts& C = f.counts;
    if (!honourGroup) {
      Append(YAKU_JYUNNTYANN);
      return;
    }
    bool simples = false;
    for (int s = 0; s < 3; ++s)
      for (int v = 2; v <= 8; ++v) simples = simples || C[10 * s + v] >= 1;
    Append(simples ? YAKU_TYANNTA : YAKU_HONNROU);
  }

  void ThirteenOrphans() {
    const Counts& C = f.counts;
    for (int t : kTerminals)
      if (C[t] < 1) return;
    for (int h : kHonours)
      if (C[h] < 1) return;
    Append(YAKU_KOKUSI);
  }

  void FirstTurnAndKanWins() {
    if (f.firstTurn) {
      if (!f.tsumo) {
        Append(YAKU_JINNHOU);
      } else {
        Append(f.winner == f.dealer ? YAKU_TENNHOU : YAKU_TIIHOU);
      }
    }
    if (f.rinshan) Append(YAKU_RINNSYANN);
    if (f.chankan) Append(YAKU_TYANNKANN);
  }

  // -------------------------------------------------------------------------
  // 4. Yakuhai and dora
  // -------------------------------------------------------------------------

  // Seat winds are fixed by seat number, whoever deals; a wind that is both
  // the seat and the round wind counts twice.
  void AddYakuhai() {
    const Counts& C = f.counts;
    int32_t n = 0;
    if (f.winner >= 1 && f.winner <= 4 && C[kWinds[f.winner - 1]] >= 3) ++n;
    const int64_t round = static_cast<int64_t>(f.roundsPlayed) + 1;
    if (round >= 1 && round <= 16 && C[kWinds[(round - 1) / 4]] >= 3) ++n;
    for (int d : kDragons)
      if (C[d] >= 3) ++n;
    out.yakuhai = n;
    if (n >= 1) Append(YAKU_YAKUHAI);
  }

  // Only slots 0..3 count: the hidden indicators and the one a fourth kan
  // reveals never score.
  void AddDora() {
    for (int slot = 0; slot <= 3; ++slot) {
      if (!f.revealed[slot]) continue;
      const TileCode d = DoraFromIndicator(f.indicators[slot]);
      if (d == 0 || f.counts[d] < 1) continue;
      out.dora += f.counts[d];
      Append(YAKU_DORA);
    }
  }

  void Run() {
    const Counts& C = f.counts;
    if (f.itemYaku) Append(YAKU_SINMO);
    int32_t T = 0;
    for (int32_t n : C) T += n >= 3;
    out.triplets = T;
    if (f.lastTile) Append(YAKU_HAITEI);
    if (f.kans == 3) Append(YAKU_SANNKANN);
    if (f.kans == 4) Append(YAKU_SUUKANN);
    TripletYaku(T);
    Pinfu();
    PureDoubleSequences();
    if (f.pairs == 7 && Last() != YAKU_RYANNPEI) Append(YAKU_TITOI);
    AllSimples();
    Straights();
    Flushes();
    Riichi();
    TripletPatterns();
    OutsideHands();
    ThirteenOrphans();
    FirstTurnAndKanWins();
    AddYakuhai();
    AddDora();
    if (out.length > YAKU_LIST_LEN) out.length = YAKU_LIST_LEN;
  }
};

}  // namespace

TileCode DoraFromIndicator(TileCode i) {
  if (!IsPlainTile(i)) return 0;
  if (i < 30) return i % 10 == 9 ? i - 8 : i + 1;
  if (i == TILE_NORTH) return TILE_EAST;
  if (i == TILE_RED) return TILE_WHITE;
  return i + 2;
}

YakuFindings DetectYakuInFacts(const YakuFacts& facts) {
  Detection d{facts, {}};
  d.Run();
  return d.out;
}

// ---------------------------------------------------------------------------
// 5. Operations on the module record
// ---------------------------------------------------------------------------

void CountWinningHandTiles() {
  YakuInputs& y = gYakuInputs;
  y.counts.fill(0);
  for (TileCode t : y.winningHand) {
    if (t >= 1 && t <= 43) ++y.counts[t];
  }
  const TileCode w = PlainCode(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD));
  if (w >= 1 && w <= 43) ++y.counts[w];
}

void ClearYakuLists() {
  gYakuList.Broadcast(YakuListValue{});
  gYakuInputs.listLength = 0;
}

void SetYakuListEntry(int32_t id, int32_t index) {
  if (index < 0 || index >= YAKU_LIST_LEN) return;
  gYakuList.ForEach([&](YakuListValue& l) { l[index] = id; });
}

// Every win is judged here, whichever table, seat count or side declared
// it, so the flags that describe the moment of the hand (first turn, last
// tile) are brought up to date here from the hand's own discard count: no
// path that judges a win has to remember to, and none can judge it with
// what the flags held at some other moment.
void DetectYaku() {
  UpdateFirstTurnAndLastTile();
  YakuInputs& y = gYakuInputs;
  const int32_t winner = gWinnerSeat.Read(WinnerSeatCopy::YAKU);
  const bool seatOk = winner >= 1 && winner <= 4;
  y.wonOn = PlainCode(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD));

  YakuFacts f;
  f.counts = y.counts;
  f.wonOn = y.wonOn;
  f.winner = winner;
  f.dealer = gDealerSeat.Read(DealerCopy::YAKU);
  f.roundsPlayed = gRoundsPlayed.Read(RoundsPlayedCopy::YAKU);
  f.melds = seatOk ? gMeldCount.Read(MeldCountCopy::YAKU)[winner] : 0;
  f.kans = y.kanCount;
  f.sequences = y.sequences;
  f.pairs = y.pairs;
  f.tsumo = gTsumoFlag.Read(TsumoFlagCopy::YAKU) != 0;
  f.riichi = seatOk && y.riichi[winner] != 0;
  f.doubleRiichi = seatOk && y.doubleRiichi[winner] != 0;
  f.ippatsu = seatOk && y.ippatsu[winner] != 0;
  f.firstTurn = y.firstTurn != 0;
  f.lastTile = y.lastTile != 0;
  f.itemYaku = y.itemYaku != 0;
  f.rinshan = y.rinshan != 0;
  f.chankan = y.chankan != 0;
  f.indicators = gDoraIndicators.Read(DoraIndicatorCopy::YAKU);
  f.revealed = gIndicatorRevealed.Read(IndicatorRevealedCopy::YAKU);

  const YakuFindings r = DetectYakuInFacts(f);
  gYakuList.Broadcast(r.list);
  y.listLength = r.length;
  y.triplets = r.triplets;
  y.pureDoubleSequences = r.pureDoubleSequences;
  y.yakuhaiCount = r.yakuhai;
  y.doraCount = r.dora;
  // The result keeps its yakuhai count from an earlier hand when this one
  // has none; the result screens only show it beside a yakuhai entry.
  if (r.yakuhai >= 1) CallHook(gRulesHooks.setRoundResultField, ROUND_RESULT_YAKUHAI_COUNT, r.yakuhai);
  CallHook(gRulesHooks.setRoundResultField, ROUND_RESULT_DORA_COUNT, r.dora);
}

// An empty list means no yaku at all: the win is void, as one with dora
// alone is.
uint8_t HasYakuBesidesDora() {
  CountWinningHandTiles();
  DetectYaku();
  const int32_t first = gYakuList.Read(YakuListCopy::YAKU)[0];
  return first != YAKU_NONE && first != YAKU_DORA ? 1 : 0;
}

void UpdateFirstTurnAndLastTile() {
  const int32_t count = gDiscardCount.Read(DiscardCountCopy::YAKU);
  const int32_t mode = gSeatMode.Read(SeatModeCopy::YAKU);
  gYakuInputs.firstTurn = count <= 2 ? 1 : 0;
  gYakuInputs.lastTile = (count == 35 && mode == SEAT_MODE_TWO) || (count == 69 && mode == SEAT_MODE_FOUR) ? 1 : 0;
}

// A flag left from the last hand would score its yaku on the next hand's
// first win, and a robbed-kan flag also reroutes the next claim's pass.
void ClearPerHandYakuFlags() {
  YakuInputs& y = gYakuInputs;
  y.rinshan = y.chankan = y.firstTurn = y.lastTile = 0;
}

void ClearYakuRiichiFlags(int32_t lastSeat) {
  YakuInputs& y = gYakuInputs;
  for (int32_t seat = 1; seat <= lastSeat && seat < SEAT_ROWS; ++seat) {
    y.riichi[seat] = y.doubleRiichi[seat] = y.ippatsu[seat] = 0;
    y.ippatsuCountdown[seat] = 0;
  }
}
