// The file layer's globals (declared in archive_state.h) and the
// manual-reset event the file threads hand commands over with.

#include "archive/archive_state.h"

#include <time.h>

#include <atomic>

#include "platform/kit.h"


// These tables are heap objects reached through references, so their destructors never run during
// static destruction at exit.
DiskFileSlotTable& DiskFiles = *new DiskFileSlotTable;
DiskFindTable& DiskFinds = *new DiskFindTable;
std::string DiskCurrentDirectory;
int DiskFilesOnly = 0;
ArchiveSettingsRecord ArchiveSettings;
ArchiveCacheTable& ArchiveCache = *new ArchiveCacheTable;
LastArchiveHitRecord LastArchiveHit;
OpenFileTable& OpenFiles = *new OpenFileTable;
LayerFindTable& LayerFinds = *new LayerFindTable;

// ---------------------------------------------------------------------------
// The layer's lock
// ---------------------------------------------------------------------------

namespace {

// Recursive, so a thread already holding the lock can nest further LayerHold scopes without
// deadlocking.
std::recursive_mutex& LayerMutex() {
  static std::recursive_mutex& lock = *new std::recursive_mutex;   // never destroyed: a worker may read at exit
  return lock;
}

// <chrono> has literals with no Shift-JIS spelling: the system's clock.
double NowMs() {
  timespec t;
  // A monotonic clock, so measured waits are unaffected by changes to the wall clock.
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// This thread's nesting depth, which lets LayerReading tell whether the current thread holds the
// lock.
thread_local int HeldHere = 0;            // this thread's depth in the lock
std::atomic<int> ReadingUnderLock{0};     // reads going on now with the lock held
std::atomic<long> ReadsBegunUnderLock{0};
std::atomic<int> GameThreadReadWaits{0};

}  // namespace

LayerHold::LayerHold() {
  std::recursive_mutex& lock = LayerMutex();
  // Only a contended lock is timed. On the game thread the wait is reported to the kit, and it
  // counts as a read wait if a read under the lock was running when the wait started or began
  // during it, as shown by a change in ReadsBegunUnderLock.
  if (!lock.try_lock()) {
    if (KitOnGameThread()) {
      const long begun = ReadsBegunUnderLock.load();
      const bool reading = ReadingUnderLock.load() > 0;
      const double start = NowMs();
      lock.lock();
      KitNoteWorkerWait("the file layer's lock", NowMs() - start);
      if (reading || ReadsBegunUnderLock.load() != begun) ++GameThreadReadWaits;
    } else {
      lock.lock();
    }
  }
  ++HeldHere;
}

LayerHold::~LayerHold() {
  --HeldHere;
  LayerMutex().unlock();
}

// Only reads made while this thread holds the layer's lock are counted.
LayerReading::LayerReading() : underLock_(HeldHere > 0) {
  if (!underLock_) return;
  ++ReadsBegunUnderLock;
  ++ReadingUnderLock;
}

LayerReading::~LayerReading() {
  if (underLock_) --ReadingUnderLock;
}

// Returns the count and resets it to zero in a single atomic step.
int TakeFileLayerReadWaits() { return GameThreadReadWaits.exchange(0); }

// ---------------------------------------------------------------------------
// Manual-reset event
// ---------------------------------------------------------------------------

void SetEvent(ManualResetEvent& e) {
  {
    std::lock_guard<std::mutex> lock(e.mutex);
    // Set under the mutex, so a waiter between its predicate check and its wait cannot miss the
    // change.
    e.signalled = true;
  }
  e.changed.notify_all();
}

void ResetEvent(ManualResetEvent& e) {
  std::lock_guard<std::mutex> lock(e.mutex);
  e.signalled = false;
}

void WaitEvent(ManualResetEvent& e) {
  std::unique_lock<std::mutex> lock(e.mutex);
  // The predicate absorbs spurious wakeups, and the event stays set until ResetEvent, so every
  // waiter passes.
  e.changed.wait(lock, [&] { return e.signalled; });
}

bool WaitEventFor(ManualResetEvent& e, int milliseconds) {
  std::unique_lock<std::mutex> lock(e.mutex);
  // Returns false if the timeout passes with the event still unset.
  return e.changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return e.signalled; });
}

bool IsEventSet(ManualResetEvent& e) {
  std::lock_guard<std::mutex> lock(e.mutex);
  return e.signalled;
}
