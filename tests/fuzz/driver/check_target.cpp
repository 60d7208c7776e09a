// A target that shows the driver's own duties: an empty input arrives with a
// valid pointer, an input starting "crash" aborts, one starting "hang" never
// returns, busy as a loop that never ends is. The driver must keep the
// failing input and name its file.

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (data == nullptr) std::abort();
  if (size >= 5 && std::memcmp(data, "crash", 5) == 0) std::abort();
  if (size >= 4 && std::memcmp(data, "hang", 4) == 0) {
    volatile unsigned long spins = 0;
    for (;;) spins = spins + 1;
  }
  return 0;
}
