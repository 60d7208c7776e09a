// Network message field parsers.
#include "rules/net_fields.h"

#include <cstddef>
#include <cstdint>
#include <span>

ParsedMessageFields gParsedFields;
std::array<char, NET_TEXT_SIZE> gNetReceivedText{};

namespace {

bool IsSeparator(char c) { return c == '/' || c == ' ' || c == ','; }
bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

struct Field {
  size_t begin = 0;
  size_t end = 0;
};

// Reads a "%d"-style number from the start of a field: white space, an
// optional sign, then at least one digit. Values past the int32 range are
// held at its ends. False when the field does not start with a number.
bool ReadInt(const char* text, Field f, int32_t& out) {
  size_t i = f.begin;
  while (i < f.end && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < f.end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= f.end || text[i] < '0' || text[i] > '9') return false;
  int64_t value = 0;
  for (; i < f.end && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  out = static_cast<int32_t>(value);
  return true;
}

// Splits the received text into fields and reads the first table.size() of
// them. Entries with no field, or whose field is not a number, keep their
// previous value.
void ParseInto(std::span<int32_t> table) {
  const char* text = gNetReceivedText.data();
  size_t length = 0;
  while (length < gNetReceivedText.size() && text[length] != '\0') ++length;

  std::array<Field, NET_MAX_FIELDS> fields{};
  int count = 0;
  size_t i = 0;
  while (count < NET_MAX_FIELDS) {
    while (i < length && IsSeparator(text[i])) ++i;
    if (i >= length) break;
    Field f{i, i};
    while (i < length && !IsSeparator(text[i])) ++i;
    f.end = i;
    fields[count++] = f;
  }
  gParsedFields.fieldCount = count;

  const size_t n = table.size() < static_cast<size_t>(count) ? table.size() : static_cast<size_t>(count);
  for (size_t k = 0; k < n; ++k) {
    int32_t value = 0;
    if (ReadInt(text, fields[k], value)) table[k] = value;
  }
}

}  // namespace

void ParseDealFields() { ParseInto(gParsedFields.deal); }
void ParseShortMessageFields() { ParseInto(gParsedFields.shortValues); }
void ParseMediumMessageFields() { ParseInto(gParsedFields.medium); }
void ParseLongMessageFields() { ParseInto(std::span<int32_t>(gParsedFields.deal).first(NET_LONG_VALUES)); }

int32_t GetDealField(int32_t index) {
  return index >= 0 && index < NET_DEAL_VALUES ? gParsedFields.deal[index] : 0;
}
int32_t GetShortField(int32_t index) {
  return index >= 0 && index < NET_SHORT_VALUES ? gParsedFields.shortValues[index] : 0;
}
int32_t GetMediumField(int32_t index) {
  return index >= 0 && index < NET_MEDIUM_VALUES ? gParsedFields.medium[index] : 0;
}
