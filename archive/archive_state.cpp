// The file layer's globals (declared in archive_state.h) and the
// manual-reset event the file threads hand commands over with.

#include "archive/archive_state.h"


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
// Manual-reset event
// ---------------------------------------------------------------------------

void SetEvent(ManualResetEvent& e) {
  {
    std::lock_guard<std::mutex> lock(e.mutex);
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
  e.changed.wait(lock, [&] { return e.signalled; });
}

bool WaitEventFor(ManualResetEvent& e, int milliseconds) {
  std::unique_lock<std::mutex> lock(e.mutex);
  return e.changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return e.signalled; });
}

bool IsEventSet(ManualResetEvent& e) {
  std::lock_guard<std::mutex> lock(e.mutex);
  return e.signalled;
}
