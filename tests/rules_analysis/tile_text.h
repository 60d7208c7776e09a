// Hands written as text for the tables of cases.
//
//   "1112345678999m"   digits then a suit letter: m = codes 1..9,
//                      s = bamboo 11..19, p = 21..29
//   "1234567z"         honours: East South West North, white green red
//   "5m*"              a star after the letter makes every tile of that group
//                      a special copy (code + 200)
// Spaces are ignored. An unreadable hand fails the test that wrote it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

inline std::vector<int32_t> Tiles(std::string_view text) {
  std::vector<int32_t> out;
  std::string digits;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == ' ') continue;
    if (ch >= '0' && ch <= '9') {
      digits += ch;
      continue;
    }
    int base = 0;
    bool honours = false;
    switch (ch) {
      case 'm': base = 0; break;
      case 's': base = 10; break;
      case 'p': base = 20; break;
      case 'z': honours = true; break;
      default: ADD_FAILURE() << "bad tile text: " << text; return out;
    }
    const bool special = i + 1 < text.size() && text[i + 1] == '*';
    if (special) ++i;
    for (char d : digits) {
      const int v = d - '0';
      int32_t code = honours ? 29 + 2 * v : base + v;
      if (v < 1 || v > (honours ? 7 : 9)) ADD_FAILURE() << "bad tile digit: " << text;
      out.push_back(special ? code + 200 : code);
    }
    digits.clear();
  }
  if (!digits.empty()) ADD_FAILURE() << "digits without a suit: " << text;
  return out;
}

inline int32_t Tile(std::string_view text) {
  const auto t = Tiles(text);
  EXPECT_EQ(t.size(), 1u) << text;
  return t.empty() ? 0 : t[0];
}

// Per-code counts of plain codes (special copies by their plain code).
inline std::array<int32_t, 44> Counts(std::string_view text) {
  std::array<int32_t, 44> c{};
  for (int32_t code : Tiles(text)) {
    const int32_t plain = code >= 200 ? code - 200 : code;
    if (plain >= 1 && plain <= 43) ++c[plain];
  }
  return c;
}

// The set codes of 44 flags, for readable failure messages.
inline std::vector<int32_t> FlagCodes(const uint8_t* flags, int cells = 44) {
  std::vector<int32_t> out;
  for (int c = 0; c < cells; ++c)
    if (flags[c]) out.push_back(c);
  return out;
}
