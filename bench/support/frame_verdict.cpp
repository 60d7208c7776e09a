/*
 * Measures the game thread's page faults and kernel time and the process's shared-object loads,
 * keeps long frames and the program's clock jumps as whitespace-separated text lines, and judges
 * them. The child appends one long frame per line as it plays; the parent reads those back with
 * the program's jumps, JudgeLongFrames sorts them into counts, and PrintFrameVerdict prints the
 * verdict.
 */
#include "frame_verdict.h"

#include <link.h>
#include <sys/resource.h>

namespace {

// dl_iterate_phdr callback: dlpi_adds is the process's running count of objects added, so
// returning 1 after the first entry ends the walk with the count read.
int CountLoads(dl_phdr_info* info, size_t, void* out) {
  *static_cast<unsigned long long*>(out) = info->dlpi_adds;
  return 1;   // every entry carries the same count
}

}  // namespace

long ThreadPageFaults() {
  rusage u{};
  // A failed getrusage reads as no faults rather than an error.
  if (getrusage(RUSAGE_THREAD, &u) != 0) return 0;
  return u.ru_minflt + u.ru_majflt;
}

double ThreadKernelMs() {
  rusage u{};
  if (getrusage(RUSAGE_THREAD, &u) != 0) return 0;
  return static_cast<double>(u.ru_stime.tv_sec) * 1000.0 + static_cast<double>(u.ru_stime.tv_usec) / 1000.0;
}

unsigned long long SharedObjectsLoaded() {
  unsigned long long adds = 0;
  dl_iterate_phdr(CountLoads, &adds);
  return adds;
}

void AppendLongFrame(const std::string& file, const LongFrame& f) {
  if (FILE* out = std::fopen(file.c_str(), "a")) {
    // The field order here must match the fscanf format in ReadLongFrames.
    std::fprintf(out, "%.4f %.4f %.3f %d %llu %ld\n", f.startMs, f.endMs, f.cpuMs, f.files, f.objects, f.faults);
    std::fclose(out);
  }
}

std::vector<LongFrame> ReadLongFrames(const std::string& file) {
  std::vector<LongFrame> frames;
  if (FILE* in = std::fopen(file.c_str(), "r")) {
    LongFrame f;
    // Reading stops at the first line that does not yield all six fields; a missing file gives an
    // empty list.
    while (std::fscanf(in, "%lf %lf %lf %d %llu %ld", &f.startMs, &f.endMs, &f.cpuMs, &f.files, &f.objects,
                       &f.faults) == 6)
      frames.push_back(f);
    std::fclose(in);
  }
  return frames;
}

std::vector<ClockJump> ReadClockJumps(const std::string& file) {
  std::vector<ClockJump> jumps;
  if (FILE* in = std::fopen(file.c_str(), "r")) {
    ClockJump j;
    while (std::fscanf(in, "%lf %lf %lf", &j.startMs, &j.endMs, &j.cpuMs) == 3) jumps.push_back(j);
    std::fclose(in);
  }
  return jumps;
}

FrameVerdict JudgeLongFrames(const std::vector<LongFrame>& frames, const std::vector<ClockJump>& jumps,
                             bool programRan) {
  FrameVerdict v;
  v.programRan = programRan;
  for (const LongFrame& f : frames) {
    ++v.longFrames;
    bool jumped = false;
    // Overlap test on open spans: a frame 100–120 ms and a jump 118–130 ms overlap (118 < 120, 130
    // > 100); a jump ending exactly at 100 does not.
    for (const ClockJump& j : jumps) jumped = jumped || (j.startMs < f.endMs && j.endMs > f.startMs);
    if (jumped) {
      ++v.besideJump;
      continue;
    }
    ++v.gamesOwn;
    // Opening and faulting are counted separately, so one frame can add to both.
    if (f.files > 0 || f.objects > 0) ++v.opening;
    if (f.faults > kMostFaultsInLongFrame) ++v.faulting;
  }
  return v;
}

void PrintFrameVerdict(const FrameVerdict& v, const char* indent) {
  std::printf("%slong frames (over %.0f ms of processor): %d; beside a clock jump the fixed-work program saw too: "
              "%d%s; the game's own: %d, opening a file or shared object: %d, over %ld page faults: %d (goal none of "
              "either: %s)\n",
              indent, kLongFrameCpuMs, v.longFrames, v.besideJump,
              v.programRan ? "" : " (the program's figures are missing: every one counted as the game's)", v.gamesOwn,
              v.opening, kMostFaultsInLongFrame, v.faulting, v.Met() ? "met" : "MISSED");
}
