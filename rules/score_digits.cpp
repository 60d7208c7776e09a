// Score digits and number text.
#include "rules/score_digits.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "rules/match_state.h"
#include "rules/rules_hooks.h"

namespace {

std::array<char, 16> gNumberText{};  // the decimal text of the last number

}  // namespace

void BroadcastSeatScore(int32_t score, int32_t seat) {
  if (!IsSeat(seat)) return;
  gScores.ForEach([&](SeatInts& s) { s[seat] = score; });
}

void SplitScoreDigits(int32_t seat) {
  if (!IsSeat(seat)) return;
  const int64_t score = gScores.Read(ScoresCopy::SCORE_DIGITS)[seat];
  // A magnitude past the int range (only INT32_MIN) is shown as the largest.
  int64_t s = score > 0 ? score : -score;
  if (s > INT32_MAX) s = INT32_MAX;
  std::array<int32_t, 7> cells{};
  cells[0] = score > 0 ? 0 : static_cast<int32_t>(s);
  cells[1] = static_cast<int32_t>(s / 100000);
  cells[2] = static_cast<int32_t>(s / 10000 % 10);
  cells[3] = static_cast<int32_t>(s / 1000 % 10);
  cells[4] = static_cast<int32_t>(s / 100 % 10);
  cells[5] = static_cast<int32_t>(s / 10 % 10);
  cells[6] = static_cast<int32_t>(s % 10);
  gScoreDigits.ForEach([&](ScoreDigitRows& rows) {
    for (int i = 0; i < 7; ++i) rows[seat][i] = cells[i];
  });
}

void AddToSeatScore(int32_t seat, int32_t amount) {
  if (IsSeat(seat)) gScores.Own(ScoresCopy::SCORE_DIGITS)[seat] += amount;  // the digit master only
}

void TakeRiichiDeposit(int32_t seat) { AddToSeatScore(seat, -1000); }

std::string_view FormatNumberText(int32_t value) {
  auto [end, ec] = std::to_chars(gNumberText.data(), gNumberText.data() + gNumberText.size() - 1, value);
  (void)ec;  // an int32 always fits in 15 characters
  *end = '\0';
  return std::string_view(gNumberText.data(), static_cast<size_t>(end - gNumberText.data()));
}

void DrawNumberText(int32_t value, int32_t x, int32_t y) {
  FormatNumberText(value);
  CallHook(gRulesHooks.drawSlotFontText, x, y, static_cast<const char*>(gNumberText.data()));
}
