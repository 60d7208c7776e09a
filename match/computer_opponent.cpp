// The computer opponent's two decisions: the discard (with riichi and the
// self-draw win) and the answer to another seat's discard, and the judgement
// that keeps it from declaring a win the false-win test would void.
//
// Sections
//   1. Loading the hand
//   2. Keep marks
//   3. Judging a win
//   4. The discard
//   5. The claim
#include "match/computer_opponent.h"

#include <algorithm>

#include "match/four_seat_play.h"
#include "match/items.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/two_seat_play.h"
#include "rules/call_options.h"
#include "rules/furiten.h"
#include "rules/hand_analysis.h"
#include "rules/hand_sort.h"
#include "rules/points.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "rules/winning_shape.h"
#include "rules/yaku.h"

namespace {

constexpr int32_t CHAR_TWELVE = 12;

int32_t ActingSeat() { return gActingSeat.Read(ActingSeatCopy::COMPUTER_OPPONENT); }

// Counts are read at codes 0..43 only; anything else reads 0. Special copies
// count as their plain code, as the hand analysis counts them.
int32_t C(int32_t code) {
  if (code < 0 || code >= TILE_COUNT_CELLS) return 0;
  return gCpu.counts[code];
}

bool IsSuitCode(int32_t c) { return c <= 30; }

// Position of the current tile by meld count (L).
int32_t CurrentPosition(int32_t melds) { return 13 - 3 * std::clamp(melds, 0, 4); }

}  // namespace

// ---------------------------------------------------------------------------
// 1. Loading the hand
// ---------------------------------------------------------------------------

int32_t LoadCpuHand(int32_t seat) {
  gCpu.counts.fill(0);
  gCpu.tiles.fill(0);
  const int32_t last = GetLastConcealedIndex(seat);
  gCpu.last = last;
  const TileCode* hand = TableHandRow(seat);
  for (int i = 0; i <= last; ++i) {
    const TileCode t = hand != nullptr ? PlainCode(hand[i]) : 0;
    if (t >= 0 && t < TILE_COUNT_CELLS) ++gCpu.counts[t];
    gCpu.tiles[i] = t;
  }
  const TileCode current = PlainCode(GetCurrentTile());
  if (current >= 0 && current < TILE_COUNT_CELLS) ++gCpu.counts[current];
  gCpu.tiles[last + 1] = current;
  return last;
}

// ---------------------------------------------------------------------------
// 2. Keep marks
// ---------------------------------------------------------------------------

void SelectCpuKeepTiles() {
  CpuWorkspace& w = gCpu;
  const int32_t L = w.last + 1;
  auto& keep = w.keep;
  w.anyFree = 0;
  keep.fill(0);
  for (int i = L + 1; i < 14; ++i) keep[i] = 1;

  int totals[4] = {0, 0, 0, 0};  // first suit, bamboo, third suit, honours
  for (int i = 0; i <= L; ++i) {
    const int c = w.tiles[i];
    if (c >= 1 && c <= 9) ++totals[0];
    else if (c >= 10 && c <= 19) ++totals[1];
    else if (c >= 20 && c <= 29) ++totals[2];
    else if (c >= 30) ++totals[3];
  }

  for (int i = 0; i <= L; ++i) {
    const int c = w.tiles[i];
    if (C(c) >= 2) keep[i] = 1;
    if (c <= 30) {
      if (C(c + 1) >= 1) keep[i] = 1;
      if (C(c + 2) >= 1 && c != 9 && c != 19 && c != 29) keep[i] = 1;
      if (C(c - 1) >= 1) keep[i] = 1;
      if (C(c - 2) >= 1 && c != 1 && c != 11 && c != 21) keep[i] = 1;
    }
  }

  int loneHonours = 0;
  for (int c = 31; c <= 43; c += 2)
    if (C(c) == 1) ++loneHonours;
  if (totals[3] >= 1 && totals[3] <= 4 && loneHonours >= 1) {
    for (int i = 0; i <= L; ++i)
      if (!keep[i] && w.tiles[i] <= 30) keep[i] = 1;
  }

  auto freeCount = [&]() {
    int n = 0;
    for (int i = 0; i <= L; ++i)
      if (!keep[i]) ++n;
    return n;
  };
  if (freeCount() >= 2) {
    int f[3] = {0, 0, 0};
    for (int i = 0; i <= L; ++i) {
      if (keep[i]) continue;
      const int c = w.tiles[i];
      if (c >= 1 && c <= 9) ++f[0];
      else if (c >= 10 && c <= 19) ++f[1];
      else if (c >= 20 && c <= 29) ++f[2];
    }
    w.plan = 0;
    if (totals[0] >= totals[1] && totals[0] >= totals[2] && (f[1] >= 1 || f[2] >= 1)) w.plan = 1;
    if (totals[1] >= totals[0] && totals[1] >= totals[2] && (f[0] >= 1 || f[2] >= 1)) w.plan = 2;
    if (totals[2] >= totals[0] && totals[2] >= totals[1] && (f[0] >= 1 || f[1] >= 1)) w.plan = 3;
    if (w.plan != 0) {
      const int lo = w.plan == 1 ? 1 : w.plan == 2 ? 10 : 20;
      const int hi = w.plan == 1 ? 9 : w.plan == 2 ? 19 : 29;
      for (int i = 0; i <= L; ++i)
        if (!keep[i] && w.tiles[i] >= lo && w.tiles[i] <= hi) keep[i] = 1;
    }
  }

  if (freeCount() == 0) {
    for (int i = 0; i <= L; ++i) keep[i] = 0;
    for (int i = 0; i <= L; ++i) {
      const int c = w.tiles[i];
      if (C(c) >= 2 || C(c + 1) >= 1 || C(c - 1) >= 1) keep[i] = 1;
    }
  }

  if (freeCount() == 0) {
    int P = 0;
    int T = 0;
    for (int c = 0; c < TILE_COUNT_CELLS; ++c) {
      if (c == 0) continue;
      if (C(c) == 2) ++P;
      if (C(c) == 3) ++T;
    }
    using Rule = bool (*)(int);
    const Rule rules[7] = {
        [](int c) { return C(c) == 3; },
        [](int c) { return C(c) == 1 && C(c - 1) != 2 && C(c + 1) != 2; },
        [](int c) {
          return IsSuitCode(c) && C(c) == 2 &&
                 ((C(c + 1) >= 1 && C(c + 2) >= 1 && C(c + 3) == 0 && C(c - 1) == 0) ||
                  (C(c - 1) >= 1 && C(c - 2) >= 1 && C(c - 3) == 0 && C(c + 1) == 0));
        },
        [](int c) { return C(c) == 2 && (c == 31 || c == 33 || c == 35 || c == 37); },
        [](int c) { return IsSuitCode(c) && C(c) == 2 && C(c - 1) == 0 && C(c + 1) == 0; },
        [](int c) {
          return IsSuitCode(c) && C(c) >= 1 && C(c) <= 2 &&
                 ((C(c + 1) == 3 && C(c - 1) == 0) || (C(c - 1) == 3 && C(c + 1) == 0));
        },
        [](int c) { return IsSuitCode(c) && C(c) == 1 && C(c + 1) == 1 && C(c + 2) == 0 && C(c - 1) == 0; },
    };
    const bool applies[7] = {P + T >= 5, P + T >= 5, P >= 2, P >= 2, P >= 2, true, true};
    for (int r = 0; r < 7; ++r) {
      if (!applies[r]) continue;
      bool freed = false;
      for (int i = 0; i <= L; ++i) {
        const int c = w.tiles[i];
        if (c >= 1 && rules[r](c)) {
          keep[i] = 0;
          freed = true;
        }
      }
      if (freed) break;
    }
  }
  w.anyFree = freeCount() > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// 3. Judging a win
// ---------------------------------------------------------------------------

namespace {

// Everything the winning-hand collection, the yaku detection and the
// false-win test write, put back when the judgement is done: the computer
// only asks, the declaration itself runs later through the tables' own code.
struct SavedWinRecords {
  SortBuffer sort = gSortBuffer;
  RoundResult result = gRoundResult;
  HandValue value = gHandValue;
  YakuInputs yaku = gYakuInputs;
  HandAnalysis analysis = gHandAnalysis;
  FuritenModule furiten = gFuritenModule;
  decltype(gYakuList) yakuList = gYakuList;
  decltype(gWinnerSeat) winner = gWinnerSeat;
  decltype(gTsumoFlag) tsumo = gTsumoFlag;
  decltype(gCurrentTile) current = gCurrentTile;
  decltype(gSkillsRivers) skillsRivers = gSkillsRivers;

  SavedWinRecords() = default;
  SavedWinRecords(const SavedWinRecords&) = delete;
  SavedWinRecords& operator=(const SavedWinRecords&) = delete;
  ~SavedWinRecords() {
    gSortBuffer = sort;
    gRoundResult = result;
    gHandValue = value;
    gYakuInputs = yaku;
    gHandAnalysis = analysis;
    gFuritenModule = furiten;
    gYakuList = yakuList;
    gWinnerSeat = winner;
    gTsumoFlag = tsumo;
    gCurrentTile = current;
    gSkillsRivers = skillsRivers;
  }
};

}  // namespace

bool WinWouldStand(int32_t seat, TileCode tile, bool tsumo) {
  if (seat < 1 || seat > 4) return false;
  const SavedWinRecords saved;
  gWinnerSeat.Broadcast(seat);
  gTsumoFlag.Broadcast(tsumo ? 1 : 0);
  BroadcastCurrentTile(tile);
  if (gSeatMode.Read(SeatModeCopy::COMPUTER_OPPONENT) == SEAT_MODE_FOUR) {
    CollectFourSeatWinningHand(seat);
  } else {
    CollectTwoSeatWinningHand(seat);
  }
  return IsFalseWin() == 0;
}

int32_t DecideCpuRobbingClaim(int32_t seat) {
  return WinWouldStand(seat, GetLastDiscard(), false) ? CLAIM_RON : CLAIM_PASS;
}

// ---------------------------------------------------------------------------
// 4. The discard
// ---------------------------------------------------------------------------

namespace {

// The computer's riichi: points, stick, flags in every copy, discard number.
void DeclareCpuRiichi(int32_t seat) {
  // Stage 7's opponent announces her riichi.
  const MatchItemStateRecord& items = MatchItemState;
  if (seat == 2 && items.stageId == 7 && items.chosen[ITEM_CHOSEN_STAGE_EVENT + 7]) PlayEventOnce(30, 12, 20);
  SetSeatRiichi(seat, 1);
  gCpu.riichiTaken[seat] = 1;
  const int32_t number = GetSeatDiscardCount(seat) + 1;
  gFuritenModule.riichiDiscardNumber[seat] = number;
  gTwoSeatHand.riichiDiscardIndex[seat] = number;
  if (number == 1) gYakuInputs.doubleRiichi[seat] = 1;
}

// Whether the loaded 14 tiles less the chosen one wait on anything. Counted
// apart from the hand analysis, whose test hand and wait rows stay as the
// tsumo test left them.
bool TenpaiAfterDiscard(int32_t choice) {
  const CpuWorkspace& w = gCpu;
  const int discarded = choice == DISCARD_DRAWN_TILE_SLOT ? w.last + 1 : choice - 3;
  int32_t counts[kCountCells] = {};
  for (int i = 0; i <= w.last + 1; ++i) {
    const TileCode t = w.tiles[i];
    if (i != discarded && t >= 1 && t <= 43) ++counts[t];
  }
  uint8_t waits[kCountCells] = {};
  HandShape shape;
  FindWaitFlags(counts, 0, waits, shape);
  return std::any_of(std::begin(waits), std::end(waits), [](uint8_t f) { return f != 0; });
}

}  // namespace

int32_t ChooseCpuDiscard(bool drawnTileForced) {
  CpuWorkspace& w = gCpu;
  const int32_t s = ActingSeat();
  gHandAnalysis.tenpai.fill(0);
  int32_t choice = 0;
  const int32_t L = w.last + 1;
  if (s >= 2 && s <= 4 && w.riichiTaken[s]) {
    choice = 16;
  } else {
    for (int i = 0; i <= 13 && choice == 0; ++i)
      if (i <= L && !w.keep[i] && w.tiles[i] >= 30 && w.tiles[i] <= 50) choice = i + 3;
    for (int i = 13; i >= 0 && choice == 0; --i)
      if (i <= L && !w.keep[i] && w.tiles[i] >= 1) choice = i + 3;
    if (choice == 0) {
      for (int c = 0; c <= 29; ++c) {
        if (C(c) < 1) continue;
        for (int i = 0; i <= L; ++i)
          if (w.tiles[i] == c) choice = i + 3;
      }
    }
    if (choice == 0) choice = 3;
  }
  const int32_t m = gMeldCount.Read(MeldCountCopy::COMPUTER_OPPONENT)[s];
  if (choice - 3 >= CurrentPosition(m)) choice = 16;
  // The table throws the drawn tile whatever the seat would keep: a riichi
  // judged on another discard would be declared on a hand that never waits.
  if (drawnTileForced) choice = DISCARD_DRAWN_TILE_SLOT;

  // A drawn tile that completes the hand is a self-draw win, with no riichi,
  // when the win would stand; a void one is discarded like any tile. After a
  // call nothing was drawn: the tile in the drawn place came from the hand,
  // so the seat discards (an answer of 19 there would name no action and the
  // turn would wait for ever).
  const bool drawn = gTurnPhase.Read(TurnPhaseCopy::HAND_ANALYSIS) == TURN_OWN_DRAWN;
  if (CheckTenpai(s, choice) == BUTTON_TSUMO && drawn && WinWouldStand(s, GetCurrentTile(), true))
    return BUTTON_TSUMO;
  // Riichi as the player may declare it: a closed hand (a concealed kan is a
  // meld here too) that waits once the chosen tile is gone.
  const bool closed = m == 0;
  if (s >= 1 && s <= 4 && closed && !gTwoSeatHand.riichi[s] && TenpaiAfterDiscard(choice)) DeclareCpuRiichi(s);
  w.choice = choice;
  return choice;
}

int32_t ComputerTurnChoice(int32_t seat, bool drawnTileForced) {
  LoadCpuHand(seat);
  SelectCpuKeepTiles();
  return ChooseCpuDiscard(drawnTileForced);
}

// ---------------------------------------------------------------------------
// 5. The claim
// ---------------------------------------------------------------------------

// The clearing rules for CHAR_HINAKO and for a seat in riichi apply always:
// a seat in riichi never calls a meld, and that opponent's habit of passing
// holds whatever the pointer last touched.
// The counts are the claimant's own: its concealed tiles and the offered
// one, whatever hand the workspace last loaded (often the discarder's).
int32_t DecideCpuClaim(int32_t seat) {
  if (seat < 1 || seat > 4) return CLAIM_PASS;
  const CallFlags& o = gCallOptions.Read(CallOptionsCopy::COMPUTER_OPPONENT);
  const TileCode t = PlainCode(gOfferedTile.Read(OfferedTileCopy::CALL_OPTIONS));
  std::array<int32_t, TILE_COUNT_CELLS> counts{};
  auto count = [&](TileCode code) {
    code = PlainCode(code);
    if (code >= 0 && code < TILE_COUNT_CELLS) ++counts[code];
  };
  if (const TileCode* hand = TableHandRow(seat); hand != nullptr)
    for (int i = 0; i <= GetLastConcealedIndex(seat); ++i) count(hand[i]);
  count(t);
  int sums[4] = {0, 0, 0, 0};
  int simples = 0;
  for (int c = 1; c <= 9; ++c) sums[0] += counts[c];
  for (int c = 11; c <= 19; ++c) sums[1] += counts[c];
  for (int c = 21; c <= 29; ++c) sums[2] += counts[c];
  for (int c = 31; c <= 43; ++c) sums[3] += counts[c];
  for (int base : {0, 10, 20})
    for (int v = 2; v <= 8; ++v) simples += counts[base + v];

  int32_t candidate = CLAIM_PASS;
  if (o.kan[seat]) candidate = CLAIM_KAN;
  else if (o.pon[seat]) candidate = CLAIM_PON;
  else if (o.chi[seat]) candidate = CLAIM_CHI;

  bool claim = false;
  if (t >= 1 && t <= 9 && sums[0] >= 7) claim = true;
  if (t >= 11 && t <= 19 && sums[1] >= 7) claim = true;
  if (t >= 21 && t <= 29 && sums[2] >= 7) claim = true;
  if (t >= 31 && t <= 43 && sums[3] >= 7) claim = true;
  if (simples >= 9) claim = false;
  if (t == 39 || t == 41 || t == 43) claim = true;
  const int32_t character = gSeatCharacter.Read(SeatCharacterCopy::COMPUTER_OPPONENT)[seat];
  if (character == CHAR_HINAKO) claim = false;
  if (character == CHAR_SHINMO) claim = true;
  if (character == CHAR_TWELVE && o.pon[seat]) claim = true;
  if (gCpu.riichiTaken[seat] || gTwoSeatHand.riichi[seat]) claim = false;

  if (o.ron[seat] && WinWouldStand(seat, GetLastDiscard(), false)) return CLAIM_RON;
  return claim ? candidate : CLAIM_PASS;
}
