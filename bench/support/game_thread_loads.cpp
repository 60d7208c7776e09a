// Shared objects loaded by the game's thread (the process's main thread),
// for the frame benchmarks' listing. The process's own count of loads
// (dl_iterate_phdr) moves with every thread's, and a worker that opens a
// converter in the game thread's frame is not the frame's doing: this
// program's dlopen and iconv_open stand in front of the system's (an
// executable's definition comes first for every library), and each counts
// what the system loaded during its call when the main thread made it.
// iconv_open is the one way the kit loads an object without dlopen (the C
// library's converter modules).
#include <dlfcn.h>
#include <iconv.h>
#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "frame_verdict.h"

namespace {

std::atomic<unsigned long long> g_mainThreadLoads{0};

bool OnMainThread() { return syscall(SYS_gettid) == getpid(); }

template <class Call>
auto CountLoads(Call call) {
  if (!OnMainThread()) return call();
  const unsigned long long before = SharedObjectsLoaded();
  auto result = call();
  const unsigned long long after = SharedObjectsLoaded();
  if (after > before) g_mainThreadLoads += after - before;
  return result;
}

}  // namespace

unsigned long long GameThreadObjectsLoaded() { return g_mainThreadLoads.load(); }

extern "C" void* dlopen(const char* file, int mode) {
  using Real = void* (*)(const char*, int);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "dlopen"));
  return CountLoads([&] { return real(file, mode); });
}

extern "C" iconv_t iconv_open(const char* to, const char* from) {
  using Real = iconv_t (*)(const char*, const char*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "iconv_open"));
  return CountLoads([&] { return real(to, from); });
}
