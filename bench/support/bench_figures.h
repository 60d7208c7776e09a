// Small figures the whole-process benchmarks print beside their times.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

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

// A kB figure of this process's status ("VmHWM:" its peak resident memory,
// "VmRSS:" its resident memory now); -1 when it cannot be read.
inline long ProcessStatusKb(const char* key) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  const size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0) kb = std::atol(line + n);
  std::fclose(f);
  return kb;
}
inline long PeakResidentKb() { return ProcessStatusKb("VmHWM:"); }
inline long ResidentKb() { return ProcessStatusKb("VmRSS:"); }

// What the process alone costs, from /proc/self/smaps_rollup: its
// proportional share of the pages it maps (Pss: a shared library's pages
// split between the processes using it) and its private pages (clean and
// dirty, no other process has them). -1 where the kernel does not say.
struct MemoryShare {
  long pssKb = -1;
  long privateKb = -1;
};
inline MemoryShare ProcessMemoryShare() {
  MemoryShare m;
  FILE* f = std::fopen("/proc/self/smaps_rollup", "r");
  if (!f) return m;
  char line[256];
  long clean = -1, dirty = -1;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "Pss:", 4) == 0) m.pssKb = std::atol(line + 4);
    else if (std::strncmp(line, "Private_Clean:", 14) == 0) clean = std::atol(line + 14);
    else if (std::strncmp(line, "Private_Dirty:", 14) == 0) dirty = std::atol(line + 14);
  }
  std::fclose(f);
  if (clean >= 0 && dirty >= 0) m.privateKb = clean + dirty;
  return m;
}
// The larger of each figure.
inline void KeepLarger(MemoryShare& kept, const MemoryShare& now) {
  kept.pssKb = std::max(kept.pssKb, now.pssKb);
  kept.privateKb = std::max(kept.privateKb, now.privateKb);
}

// A scratch folder of this run's own under the temporary folder: two runs
// at once (another checkout's tests beside these) must not empty each
// other's game folder.
inline std::string ScratchFolder(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()))).string();
}
