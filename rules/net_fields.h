// Network message field parsers: split a received text of decimal integers
// separated by '/', ' ' or ',' and read a fixed number of them into a table.
//
// A field that is missing (the text is shorter than the table) or that does
// not start with a number leaves its table entry as it was. Only the first
// 150 fields of a text are considered.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int NET_TEXT_SIZE = 512;
inline constexpr int NET_DEAL_VALUES = 150;
inline constexpr int NET_SHORT_VALUES = 7;
inline constexpr int NET_MEDIUM_VALUES = 42;
inline constexpr int NET_LONG_VALUES = 136;
inline constexpr int NET_MAX_FIELDS = 150;

struct ParsedMessageFields {
  std::array<int32_t, NET_DEAL_VALUES> deal{};  // the long message uses values 0..135
  std::array<int32_t, NET_SHORT_VALUES> shortValues{};
  std::array<int32_t, NET_MEDIUM_VALUES> medium{};
  int32_t fieldCount = 0;  // fields found in the last text
};
extern ParsedMessageFields gParsedFields;

// The text the parsers read: the network module's received-text buffer
// (zero-ended; a text without a zero in its 512 bytes is read up to the end).
extern std::array<char, NET_TEXT_SIZE> gNetReceivedText;

void ParseDealFields();
void ParseShortMessageFields();
void ParseMediumMessageFields();
void ParseLongMessageFields();

int32_t GetDealField(int32_t index);    // 0 outside the table
int32_t GetShortField(int32_t index);
int32_t GetMediumField(int32_t index);
