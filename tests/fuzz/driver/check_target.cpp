// A target that shows the driver's own duties: an empty input arrives with a
// valid pointer, an input starting "crash" aborts, one starting "hang" never
// returns, busy as a loop that never ends is, one starting "leak" loses
// what it allocated, and one starting "keep" keeps what it allocated where
// it can be reached (as a target's caches do). The driver must keep the
// failing input, byte for byte, and name its file.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (data == nullptr) std::abort();
  if (size >= 5 && std::memcmp(data, "crash", 5) == 0) std::abort();
  if (size >= 4 && std::memcmp(data, "hang", 4) == 0) {
    volatile unsigned long spins = 0;
    for (;;) spins = spins + 1;
  }
  if (size >= 4 && std::memcmp(data, "leak", 4) == 0) {
    // Nothing points at it once this returns.
    char* volatile lost = new char[64];
    lost[0] = static_cast<char>(size);
    lost = nullptr;
  }
  if (size >= 4 && std::memcmp(data, "keep", 4) == 0) {
    static std::vector<std::string>& kept = *new std::vector<std::string>;
    kept.emplace_back(reinterpret_cast<const char*>(data), size);
  }
  return 0;
}
