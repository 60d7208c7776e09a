// Small figures the whole-process benchmarks print beside their times.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// The one-minute load average: on a shared machine real times (and ratios
// that need free processors) move with it; -1 when it cannot be read.
inline double LoadAverage() {
  double load = -1;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1;
    std::fclose(f);
  }
  return load;
}

// The upper median of a non-empty list.
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The frame a hundredth of the frames are longer than (or as long).
inline double Percentile99(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() * 99 / 100];
}
