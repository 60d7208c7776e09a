// Fuzz target: the network field parsers over any received text.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "rules/net_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The receiver's buffer holds at most 512 bytes; an input that fills it has
  // no ending zero, which the parsers must handle too.
  gNetReceivedText.fill('\0');
  std::memcpy(gNetReceivedText.data(), data, size < NET_TEXT_SIZE ? size : NET_TEXT_SIZE);

  const auto before = gParsedFields.deal;
  ParseDealFields();
  ParseLongMessageFields();
  ParseShortMessageFields();
  ParseMediumMessageFields();
  if (gParsedFields.fieldCount < 0 || gParsedFields.fieldCount > NET_MAX_FIELDS) std::abort();
  // Entries past the fields found keep their earlier values.
  for (int i = gParsedFields.fieldCount; i < NET_DEAL_VALUES; ++i)
    if (gParsedFields.deal[i] != before[i]) std::abort();
  return 0;
}
