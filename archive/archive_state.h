// The file layer's own records: every global of archive/ is declared here
// and defined in archive_state.cpp, so it is easy to see who owns what.
// The tables live for the whole run and are never destroyed: a file thread
// may still be waiting on its events when the program exits.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "archive/file_layer.h"

// ---------------------------------------------------------------------------
// The layer's lock
// ---------------------------------------------------------------------------
// The kit reads pictures and music on its workers while the game's thread
// reads its scripts, so every record below (the slot tables, the archive
// cache and its last hit, the settings, the current directory, the
// installed set) is touched only under this lock, and one call at a time:
// a path is made whole and a file opened or looked up under it, and the
// bytes are read after it is let go, from records only the handle's owner
// uses. So the game's thread waits on a worker at most for a table's
// look-up, never for the worker's read of a large file. Recursive: a call
// of the layer may call another.
class LayerHold {
 public:
  LayerHold();   // a wait of the game's thread here is counted by the kit
  ~LayerHold();
  LayerHold(const LayerHold&) = delete;
  LayerHold& operator=(const LayerHold&) = delete;
};

// Marks a file's bytes being read. Read with the lock held (an archive's
// table at its first open), it makes a wait of the game's thread for the
// lock meanwhile a wait on a file read (TakeFileLayerReadWaits).
class LayerReading {
 public:
  LayerReading();
  ~LayerReading();
  LayerReading(const LayerReading&) = delete;
  LayerReading& operator=(const LayerReading&) = delete;

 private:
  bool underLock_;
};

// ---------------------------------------------------------------------------
// Manual-reset event (the file thread's hand-over)
// ---------------------------------------------------------------------------

struct ManualResetEvent {
  std::mutex mutex;
  std::condition_variable changed;
  bool signalled = false;
};

void SetEvent(ManualResetEvent& e);
void ResetEvent(ManualResetEvent& e);
void WaitEvent(ManualResetEvent& e);
bool WaitEventFor(ManualResetEvent& e, int milliseconds);  // false on a time-out
bool IsEventSet(ManualResetEvent& e);

// ---------------------------------------------------------------------------
// Handles: a tag in the top four bits, a check number, then the slot
// ---------------------------------------------------------------------------

constexpr uint32_t kArchiveLayerTag = 0xF0000000u;
constexpr uint32_t kDiskFileTag = 0xD0000000u;
constexpr uint32_t kDiskFindTag = 0x10000000u;
constexpr uint32_t kLayerFindTag = 0x20000000u;

// Packs slot and check number under a tag; slotBits wide slots.
inline int MakeTaggedHandle(uint32_t tag, uint32_t check, int slot, int slotBits) {
  uint32_t checkMask = (0x0FFFFFFFu >> slotBits);
  return int(tag | ((check & checkMask) << slotBits) | uint32_t(slot));
}
inline bool SplitTaggedHandle(int handle, uint32_t tag, int slotBits, int slots, int* slot, uint32_t* check) {
  uint32_t h = uint32_t(handle);
  if ((h & 0xF0000000u) != tag) return false;
  int s = int(h & ((1u << slotBits) - 1));
  if (s >= slots) return false;
  *slot = s;
  *check = (h & 0x0FFFFFFFu) >> slotBits;
  return true;
}
// Next check number for a slot: never 0, and never one that would spell -1.
inline uint32_t NextCheckNumber(uint32_t current, int slotBits) {
  uint32_t mask = 0x0FFFFFFFu >> slotBits;
  uint32_t next = (current + 1) & mask;
  if (next == 0 || next == mask) next = 1;
  return next;
}

// ---------------------------------------------------------------------------
// Disk files
// ---------------------------------------------------------------------------

constexpr int kDiskFileSlotBits = 10;  // 1024 slots
constexpr int kFindSlots = 64;
constexpr int kFindSlotBits = 6;

struct DiskFile {
  FILE* file = nullptr;           // open from open to close: a plain file's reads, a threaded one's at a position
  int threaded = 0;
  int cache = 0;
  int async = 0;
  int atEnd = 0;
  int position = 0;
  int size = 0;
  std::thread thread;
  FILE* threadFile = nullptr;     // touched by the thread only
  ManualResetEvent commandEvent;  // created clear
  ManualResetEvent doneEvent;     // created set
  int command = 0;
  int threadEnded = 0;
  int openFailed = 0;
  std::string diskPath;           // mapped once, at open
  char path[260] = {};
  uint8_t* readDest = nullptr;
  int readPosition = 0;
  int readSize = 0;               // the thread replaces it with the count read
  int seekTarget = 0;
  std::vector<uint8_t> cacheBlock;
  int cacheStart = 0;
  int cacheValid = 0;
  int lastReadBytes = 0;          // what the last completed read really got
  std::vector<uint8_t> block;     // plain files: the last block read from the disk
  int blockStart = 0;
  int blockValid = 0;
};

struct DiskFileSlotTable {
  std::array<std::unique_ptr<DiskFile>, kDiskFileSlots> files;
  std::array<uint32_t, kDiskFileSlots> check{};
};
extern DiskFileSlotTable& DiskFiles;

struct DiskFindRecord {
  std::string folder;                 // game path of the folder searched ("" = game folder)
  std::vector<std::string> names;     // matching Shift-JIS names, in listing order
  size_t next = 0;
};
struct DiskFindTable {
  std::array<std::unique_ptr<DiskFindRecord>, kFindSlots> finds;
  std::array<uint32_t, kFindSlots> check{};
};
extern DiskFindTable& DiskFinds;

// The disk side's current directory, as a game path below the game folder
// ("" is the game folder itself). Relative paths are taken from here.
extern std::string DiskCurrentDirectory;

// Turns a path of the disk set into a game path for the kit's mapper:
// a leading separator means the game folder; other paths are relative to
// DiskCurrentDirectory. False for an empty result.
bool MakeDiskGamePath(const char* path, std::string& gamePath);
DiskFile* FindDiskFile(StreamHandle handle);

// ---------------------------------------------------------------------------
// Stream table and settings
// ---------------------------------------------------------------------------

extern StreamFunctionTable StreamTable;
extern int DiskFilesOnly;

struct ArchiveSettingsRecord {
  int keyFlag = 0;
  char key[kArchiveKeyStringMax + 1] = {};
  char extension[64] = {};
  int extensionLength = 0;
  int priority = 0;
};
extern ArchiveSettingsRecord ArchiveSettings;

// ---------------------------------------------------------------------------
// Archive cache, last hit, open files and finds of the archive layer
// ---------------------------------------------------------------------------

struct ArchiveCacheEntry {
  int references = 0;
  Archive archive;
  char path[kFullPathBytes] = {};
};
struct ArchiveCacheTable {
  std::array<std::unique_ptr<ArchiveCacheEntry>, kArchiveCacheSlots> entries;
  int inUse = 0;
};
extern ArchiveCacheTable& ArchiveCache;

struct LastArchiveHitRecord {
  int prefixLength = 0;
  char archivePath[kFullPathBytes] = {};
  int cacheIndex = -1;
};
extern LastArchiveHitRecord LastArchiveHit;

constexpr int kOpenFileSlotBits = 9;  // 512 slots

struct StreamFileSlot {
  int inArchive = 0;
  StreamHandle diskFile = 0;
  int cacheIndex = -1;
  ArchiveMember member;
};
struct OpenFileTable {
  std::array<std::unique_ptr<StreamFileSlot>, kOpenFileSlots> slots;
  std::array<uint32_t, kOpenFileSlots> check{};
  int inUse = 0;
};
extern OpenFileTable& OpenFiles;

struct StreamFindSlot {
  int inArchive = 0;
  int cacheIndex = -1;
  ArchiveFind* archiveFind = nullptr;
  int diskFind = -1;
};
struct LayerFindTable {
  std::array<std::unique_ptr<StreamFindSlot>, kFindSlots> finds;
  std::array<uint32_t, kFindSlots> check{};
};
extern LayerFindTable& LayerFinds;

// ---------------------------------------------------------------------------
// Helpers shared between the archive sources
// ---------------------------------------------------------------------------

// Builds the key of the text's first component and returns the bytes it
// spans in the text.
int BuildArchiveNameKeyConsumed(ArchiveNameKey* key, int charSet, const char* text, int* length);
// The search name of a name record, or null when it leaves the table block.
const uint8_t* ArchiveSearchNameAt(const Archive* archive, uint32_t nameOffset, int* units, int* checksum);

// A new run of the game names each damaged archive in the log again.
void ForgetDamagedArchives();
