// per_second.h - how often a small piece of work runs in a second, for the
// benchmarks that time one call at a time.
#pragma once

#include <time.h>

inline double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// Runs body in batches for about the given time; answers calls per second.
template <typename F>
double PerSecond(F body, double seconds = 0.6) {
  long calls = 0;
  const double start = Now();
  double elapsed = 0;
  do {
    for (int i = 0; i < 1000; ++i) body();
    calls += 1000;
    elapsed = Now() - start;
  } while (elapsed < seconds);
  return calls / elapsed;
}

// Processor time of this process, for timing one frame at a time.
inline double CpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}
