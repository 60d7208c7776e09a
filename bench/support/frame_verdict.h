// The frame benchmarks' verdict on long frames, judged beside the fixed-work
// program (frame_presenter) run at the same time on the same processors.
//
// A frame over 16 ms of the game thread's processor time is the game's only
// when the program, whose work is the same every frame, saw no jump of its
// own processor clock in that span: a virtual machine whose host takes a
// processor away counts the lost time as the running thread's, and then both
// threads show it. Of the game's own long frames, none may open a file or
// load a shared object on the game's thread, nor meet more than 20 page
// faults (pages touched for the first time).
//
// The game's child writes each long frame as a line of a file
// (`LongFrameFile`); the program writes each frame of its own that went over
// its median by the jump's size (`frame_presenter ... jumps=FILE`); the parent
// reads both and prints the verdict.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Goals.
constexpr double kLongFrameCpuMs = 16.0;
constexpr long kMostFaultsInLongFrame = 20;
// A program frame this much over its median processor time is a jump of the
// machine's: its own work never comes near that.
constexpr double kProgramJumpMs = 4.0;

// What the game's thread has met so far: page faults (minor and major), and
// shared objects it loaded (game_thread_loads.cpp, linked into the game's
// benchmarks only). SharedObjectsLoaded: every thread's.
long ThreadPageFaults();
// The processor time the calling thread has spent in the kernel, ms (the
// kernel counts it by ticks, so a few ms either way).
double ThreadKernelMs();
unsigned long long SharedObjectsLoaded();
unsigned long long GameThreadObjectsLoaded();

struct LongFrame {
  double startMs = 0, endMs = 0;   // the monotonic clock
  double cpuMs = 0;                // the game thread's processor time in it
  int files = 0;                   // files the game's thread opened in it
  unsigned long long objects = 0;  // shared objects loaded in it
  long faults = 0;                 // page faults of the game's thread in it
};

// The child's list, one frame a line; the file is begun afresh by each run.
void AppendLongFrame(const std::string& file, const LongFrame& f);
std::vector<LongFrame> ReadLongFrames(const std::string& file);

// The program's jumps: spans on the monotonic clock.
struct ClockJump {
  double startMs = 0, endMs = 0, cpuMs = 0;
};
std::vector<ClockJump> ReadClockJumps(const std::string& file);

struct FrameVerdict {
  int longFrames = 0;      // over 16 ms of processor
  int besideJump = 0;      // of them, beside a jump the program saw too
  int gamesOwn = 0;        // the rest
  int opening = 0;         // of the game's own, opening a file or loading a shared object
  int faulting = 0;        // of the game's own, over 20 page faults
  bool programRan = false; // the program's jumps could be read (else every long frame counts as the game's)
  bool Met() const { return opening == 0 && faulting == 0; }
};
FrameVerdict JudgeLongFrames(const std::vector<LongFrame>& frames, const std::vector<ClockJump>& jumps,
                             bool programRan);
// One line: "long frames ...: N; beside a clock jump the program saw too: J;
// the game's own: G, opening a file or shared object: F, over 20 page
// faults: P (goal none of either: met)".
void PrintFrameVerdict(const FrameVerdict& v, const char* indent);
