// Fuzz target over the script parser: the input is cut into lines at CR LF
// and at 255 bytes, as the file layer hands a script over, and parsed into
// the line and command tables. After every input the tables must describe
// themselves: counts inside the capacities and every record pointing at a
// parsed line or at the end marker.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/kit.h"
#include "story/script_state.h"

namespace {
char scratchFolder[] = "/tmp/hzfuzz-script-XXXXXX";
void RemoveScratchFolder() { std::filesystem::remove_all(scratchFolder); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (mkdtemp(scratchFolder)) {
    SetGameFolder(scratchFolder);
    std::atexit(RemoveScratchFolder);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ClearScriptTables();
  BeginScriptParse();
  char line[kScriptReadSize];
  size_t i = 0;
  while (i < size) {
    size_t n = 0;
    while (i < size && n < kScriptReadSize - 1 && data[i] != '\n') {
      if (data[i] != '\r' && data[i] != '\0') line[n++] = static_cast<char>(data[i]);
      ++i;
    }
    if (i < size && data[i] == '\n') ++i;
    line[n] = '\0';
    if (!ParseScriptLine(line)) break;
  }
  if (ScriptLineCount < 0 || ScriptLineCount > kScriptLineCapacity) std::abort();
  if (ScriptRecordCount < 0 || ScriptRecordCount >= kScriptRecordCapacity) std::abort();
  for (int r = 0; r < ScriptRecordCount; ++r) {
    const int32_t at = ScriptCommands[r].lineIndex;
    if (at < 0 || at >= ScriptLineCount) std::abort();
  }
  for (int l = 0; l < ScriptLineCount; ++l)
    if (std::memchr(ScriptLines[l].text, '\0', kScriptTextSize) == nullptr) std::abort();
  return 0;
}
