// Furiten and false wins.

#include "rules/furiten.h"

#include "rules/yaku.h"

FuritenModule gFuritenModule;

void ClearFuritenRivers() {
  FuritenModule& f = gFuritenModule;
  f.riichiDiscardNumber.fill(0);
  for (auto& river : f.rivers) river.fill(0);
  f.afterRiichi.fill(0);
  f.afterRiichiLength = 0;
}

// River entries and the winning tile are compared as stored: a special copy
// and a plain copy of one code do not match, nor does a called (+50) entry.
uint8_t IsFalseWin() {
  if (HasYakuBesidesDora() == 0) return 1;
  FuritenModule& f = gFuritenModule;
  const int32_t winner = gWinnerSeat.Read(WinnerSeatCopy::FURITEN);
  if (winner < 1 || winner > 4) return 0;
  const TileCode w = gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD);

  // Each judgement builds its own list: one win's discards must not count
  // against the next.
  f.afterRiichi.fill(0);
  f.afterRiichiLength = 0;
  const int32_t r = f.riichiDiscardNumber[winner];
  if (r >= 1) {
    const int32_t lastSeat = gSeatMode.Read(SeatModeCopy::FURITEN) == SEAT_MODE_TWO ? 2 : 4;
    for (int32_t j = r + 1; j <= FURITEN_JUDGED_DISCARDS; ++j) {
      for (int32_t seat = 1; seat <= lastSeat; ++seat) {
        const TileCode t = f.rivers[seat][j];
        if (t == 0 || f.afterRiichiLength >= AFTER_RIICHI_LEN) continue;
        f.afterRiichi[f.afterRiichiLength++] = t;
      }
    }
    // On a ron the winning discard itself is one of the two.
    int seen = 0;
    for (int32_t i = 0; i < f.afterRiichiLength; ++i) seen += f.afterRiichi[i] == w;
    if (seen >= 2) return 1;
  }
  for (int32_t j = 1; j <= FURITEN_JUDGED_DISCARDS; ++j)
    if (f.rivers[winner][j] != 0 && f.rivers[winner][j] == w) return 1;
  return 0;
}
