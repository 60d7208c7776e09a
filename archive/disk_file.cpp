// Disk files: the disk set of the stream table, and the file thread that
// serves archive files (asynchronous reads, optional 128 KB read-ahead).
//
// Every path goes through the kit's mapper; a plain file is read on the
// caller's thread, a threaded one by its own std::thread that takes one
// command at a time, handed over through two manual-reset events. Where the
// system gives no thread, the file is a plain one: read on the caller's
// thread, each asynchronous read complete when it returns.
//
// Only the slot table and the current directory are shared, under the
// layer's lock; a file's own record is its handle's owner's, and its bytes
// are read with the lock let go.
//
// Index
//   Paths ............. NormalizeGamePath, MakeDiskGamePath
//   Slots ............. FindDiskFile, handle packing
//   File thread ....... HandOverCommand, DiskFileThread
//   Disk set .......... OpenDiskFile, ReadDiskFile, SeekDiskFile, CloseDiskFile, ...
//   Directories ....... SetDiskCurrentDirectory, GetDiskCurrentDirectory
//   Finds ............. FindFirstDiskFile, FindNextDiskFile, FindCloseDiskFile, dates

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "archive/archive_state.h"
#include "platform/kit.h"
#include "platform/kit_thread.h"

// ===========================================================================
// Paths
// ===========================================================================

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Splits at '\' and '/' between whole Shift-JIS characters, drops "." and
// empty components, applies "..", and joins with '\'. False when ".." would
// leave the game folder.
bool NormalizeGamePath(const std::string& in, std::string& out) {
  std::vector<std::string> parts;
  std::string cur;
  auto flush = [&]() -> bool {
    if (cur.empty() || cur == ".") {
    } else if (cur == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else {
      parts.push_back(cur);
    }
    cur.clear();
    return true;
  };
  for (size_t i = 0; i < in.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (IsShiftJisLeadByte(c) && i + 1 < in.size()) {
      cur += in[i];
      cur += in[i + 1];
      ++i;
    } else if (IsSeparator(char(c))) {
      if (!flush()) return false;
    } else {
      cur += char(c);
    }
  }
  if (!flush()) return false;
  out.clear();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  return true;
}

}  // namespace

bool MakeDiskGamePath(const char* path, std::string& gamePath) {
  gamePath.clear();
  if (path == nullptr || path[0] == 0) return false;
  const LayerHold hold;  // the current directory
  std::string joined;
  if (IsSeparator(path[0])) {
    joined = path;  // rooted at the game folder
  } else {
    joined = DiskCurrentDirectory;
    if (!joined.empty()) joined += '\\';
    joined += path;
  }
  if (!NormalizeGamePath(joined, gamePath)) return false;
  return !gamePath.empty();
}

// ===========================================================================
// Slots
// ===========================================================================

DiskFile* FindDiskFile(StreamHandle handle) {
  const LayerHold hold;
  int slot;
  uint32_t check;
  if (!SplitTaggedHandle(handle, kDiskFileTag, kDiskFileSlotBits, kDiskFileSlots, &slot, &check))
    return nullptr;
  if (!DiskFiles.files[size_t(slot)] || DiskFiles.check[size_t(slot)] != check) return nullptr;
  return DiskFiles.files[size_t(slot)].get();
}

namespace {

int SlotOf(StreamHandle handle) { return int(uint32_t(handle) & ((1u << kDiskFileSlotBits) - 1)); }


// Opens a mapped disk path for reading; only regular files of less than
// 2 GB count (positions are 32-bit).
FILE* OpenRegularFile(const std::string& diskPath, int* size) {
  FILE* f = std::fopen(diskPath.c_str(), "rb");
  if (f == nullptr) return nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT_MAX) {
    std::fclose(f);
    return nullptr;
  }
  *size = int(st.st_size);
  return f;
}

// ===========================================================================
// File thread
// ===========================================================================

// At most one command is ever in flight: wait until the previous one is done.
void HandOverCommand(DiskFile* f, int command) {
  WaitEvent(f->doneEvent);
  f->command = command;
  ResetEvent(f->doneEvent);
  SetEvent(f->commandEvent);
}

void RestartCache(DiskFile* f, int at) {
  f->cacheStart = at;
  f->cacheValid = 0;
}

void ServeRead(DiskFile* f) {
  int delivered = 0;
  if (!f->cacheBlock.empty() && f->readPosition == f->cacheStart && f->cacheValid > 0) {
    int n = std::min(f->readSize, f->cacheValid);
    std::memcpy(f->readDest, f->cacheBlock.data(), size_t(n));
    f->readDest += n;
    f->readPosition += n;
    f->readSize -= n;
    f->cacheStart += n;
    f->cacheValid -= n;
    if (f->cacheValid > 0)
      std::memmove(f->cacheBlock.data(), f->cacheBlock.data() + n, size_t(f->cacheValid));
    delivered += n;
  }
  if (f->readSize > 0) {
    int got = 0;
    if (f->threadFile && std::fseek(f->threadFile, f->readPosition, SEEK_SET) == 0)
      got = int(std::fread(f->readDest, 1, size_t(f->readSize), f->threadFile));
    f->readSize = got;
    delivered += got;
    if (!f->cacheBlock.empty()) RestartCache(f, f->readPosition + got);
  }
  f->lastReadBytes = delivered;
}

// Ends a file's thread and closes it; 0, or -1 when the close failed.
int ShutDiskFile(DiskFile* f) {
  if (f->threaded) {
    HandOverCommand(f, DISK_EXIT);
    WaitEvent(f->doneEvent);
    if (f->thread.joinable()) f->thread.join();
  }
  return std::fclose(f->file) == 0 ? 0 : -1;
}

void ReadAhead(DiskFile* f) {
  if (f->threadFile == nullptr || f->cacheValid >= kDiskCacheBytes) return;
  if (std::fseek(f->threadFile, f->cacheStart + f->cacheValid, SEEK_SET) != 0) return;
  size_t got = std::fread(f->cacheBlock.data() + f->cacheValid, 1, size_t(kDiskCacheBytes - f->cacheValid),
                          f->threadFile);
  f->cacheValid += int(got);
}

void DiskFileThread(DiskFile* f) {
  for (;;) {
    if (!f->cacheBlock.empty()) {
      if (!WaitEventFor(f->commandEvent, 100)) {
        ReadAhead(f);  // a time-out never serves a command
        continue;
      }
    } else {
      WaitEvent(f->commandEvent);
    }
    ResetEvent(f->commandEvent);
    ResetEvent(f->doneEvent);
    switch (f->command) {
      case DISK_OPEN: {
        int size = 0;
        f->threadFile = OpenRegularFile(f->diskPath, &size);
        if (f->threadFile == nullptr) {
          f->openFailed = 1;
          f->threadEnded = 1;
          SetEvent(f->doneEvent);
          return;
        }
        break;
      }
      case DISK_CLOSE_HANDLE:
        if (f->threadFile) std::fclose(f->threadFile);
        f->threadFile = nullptr;
        break;
      case DISK_READ:
        ServeRead(f);
        break;
      case DISK_SEEK:
        if (f->threadFile) std::fseek(f->threadFile, f->seekTarget, SEEK_SET);
        if (!f->cacheBlock.empty()) RestartCache(f, f->seekTarget);
        break;
      case DISK_EXIT:
        if (f->threadFile) std::fclose(f->threadFile);
        f->threadFile = nullptr;
        f->threadEnded = 1;
        SetEvent(f->doneEvent);
        return;
      default:
        break;
    }
    SetEvent(f->doneEvent);
  }
}

// Plain files are read a block at a time: text files are read a line at a
// time, each read stepping back to the line's end, which would otherwise
// cost a seek and a read call per line. Reads as long as a block go straight
// to the caller.
constexpr int kPlainBlockBytes = 16384;

int PreadSome(FILE* file, uint8_t* dest, int bytes, int at) {
  for (;;) {
    const ssize_t n = pread(fileno(file), dest, size_t(bytes), off_t(at));
    if (n >= 0) return int(n);
    if (errno != EINTR) return 0;
  }
}

int ReadPlainFile(DiskFile* f, uint8_t* dest, int bytes) {
  int got = 0;
  while (got < bytes) {
    const int at = f->position + got;
    if (at >= f->blockStart && at < f->blockStart + f->blockValid) {
      const int n = std::min(bytes - got, f->blockStart + f->blockValid - at);
      std::memcpy(dest + got, f->block.data() + (at - f->blockStart), size_t(n));
      got += n;
      continue;
    }
    if (bytes - got >= kPlainBlockBytes) {
      const int n = PreadSome(f->file, dest + got, bytes - got, at);
      if (n <= 0) break;
      got += n;
      continue;
    }
    if (f->block.empty()) f->block.resize(size_t(kPlainBlockBytes));
    f->blockStart = at;
    f->blockValid = PreadSome(f->file, f->block.data(), kPlainBlockBytes, at);
    if (f->blockValid <= 0) break;
  }
  return got;
}

}  // namespace

// ===========================================================================
// Disk set
// ===========================================================================

int IsOnDisk(const char* path) {
  std::string gamePath, diskPath;
  return MakeDiskGamePath(path, gamePath) && MapGamePath(gamePath.c_str(), 0, diskPath) == 0 ? 1 : 0;
}

StreamHandle OpenDiskFile(const char* path, int cache, int /*unused*/, int async) {
  {
    const LayerHold hold;
    bool freeSlot = false;
    for (int i = 0; i < kDiskFileSlots && !freeSlot; ++i) freeSlot = !DiskFiles.files[size_t(i)];
    if (!freeSlot) return 0;
  }
  std::string gamePath, diskPath;
  if (!MakeDiskGamePath(path, gamePath) || MapGamePath(gamePath.c_str(), 0, diskPath) != 0) return 0;

  auto f = std::make_unique<DiskFile>();
  f->cache = cache;
  f->async = async;
  f->threaded = (cache || async) ? 1 : 0;
  f->diskPath = diskPath;
  std::snprintf(f->path, sizeof f->path, "%s", path);
  SetEvent(f->doneEvent);

  int size = 0;
  // Kept open beside a file thread's own: reads at a given position
  // (ReadDiskFileAt) go through it from any thread.
  f->file = OpenRegularFile(diskPath, &size);
  if (f->file == nullptr) return 0;  // missing files are not worth a log line
  f->size = size;
  if (f->threaded) {
    if (cache) f->cacheBlock.assign(size_t(kDiskCacheBytes), 0);
    DiskFile* raw = f.get();
    if (!KitStartThread(f->thread, "hz-disk-file", [raw] { DiskFileThread(raw); })) {
      // Read here instead (the kit names the refusal): an archive opened
      // so is as whole as with its thread.
      f->threaded = 0;
      f->cacheBlock.clear();
    } else {
      HandOverCommand(raw, DISK_OPEN);
      WaitEvent(raw->doneEvent);
      if (raw->openFailed) {
        raw->thread.join();
        std::fclose(raw->file);
        WriteLog("%s", "ファイルのオープンに失敗しました");
        return 0;
      }
    }
  }
  f->position = 0;
  f->atEnd = 0;
  const LayerHold hold;
  int slot = -1;
  for (int i = 0; i < kDiskFileSlots && slot < 0; ++i)
    if (!DiskFiles.files[size_t(i)]) slot = i;
  if (slot < 0) {
    ShutDiskFile(f.get());
    return 0;
  }
  DiskFiles.check[size_t(slot)] = NextCheckNumber(DiskFiles.check[size_t(slot)], kDiskFileSlotBits);
  DiskFiles.files[size_t(slot)] = std::move(f);
  return MakeTaggedHandle(kDiskFileTag, DiskFiles.check[size_t(slot)], slot, kDiskFileSlotBits);
}

int CloseDiskFile(StreamHandle handle) {
  std::unique_ptr<DiskFile> f;
  {
    const LayerHold hold;
    if (FindDiskFile(handle) == nullptr) return -1;
    f = std::move(DiskFiles.files[size_t(SlotOf(handle))]);
  }
  return ShutDiskFile(f.get());
}

int TellDiskFile(StreamHandle handle) {
  DiskFile* f = FindDiskFile(handle);
  return f ? f->position : -1;
}

int SeekDiskFile(StreamHandle handle, int offset, int origin) {
  DiskFile* f = FindDiskFile(handle);
  if (f == nullptr) return -1;
  int64_t target = offset;
  if (origin == 1) target += f->position;
  else if (origin == 2) target += f->size;
  if (target < 0 || target > INT_MAX) return -1;
  if (!f->threaded) {
    // Plain reads name their own position (ReadPlainFile).
  } else if (!f->cacheBlock.empty()) {
    // Only the read-ahead cache cares where the thread's file pointer is:
    // every read names its own position, so an uncached file (an archive)
    // saves the hand-over.
    WaitEvent(f->doneEvent);
    f->seekTarget = int(target);
    HandOverCommand(f, DISK_SEEK);
  }
  f->position = int(target);
  f->atEnd = 0;
  return 0;
}

int ReadDiskFile(void* dest, int elementSize, int count, StreamHandle handle) {
  DiskFile* f = FindDiskFile(handle);
  if (f == nullptr || dest == nullptr || elementSize <= 0 || count <= 0) return 0;
  if (f->position >= f->size) {
    f->atEnd = 1;
    return 0;
  }
  int64_t left = int64_t(f->size) - f->position;
  if (int64_t(elementSize) * count > left) {
    count = int(left / elementSize);
    if (count == 0) {
      f->atEnd = 1;
      return 0;
    }
  }
  const int bytes = elementSize * count;
  const LayerReading reading;
  if (!f->threaded) {
    const int got = ReadPlainFile(f, static_cast<uint8_t*>(dest), bytes);
    // A file that shrank under us: report what arrived, not what was asked.
    f->position += got;
    f->lastReadBytes = got;
    return got / elementSize;
  }
  WaitEvent(f->doneEvent);
  f->readDest = static_cast<uint8_t*>(dest);
  f->readPosition = f->position;
  f->readSize = bytes;
  HandOverCommand(f, DISK_READ);
  if (!f->async) {
    WaitEvent(f->doneEvent);
    f->position += f->lastReadBytes;
    return f->lastReadBytes / elementSize;
  }
  f->position += bytes;  // counts the bytes still in transit
  return count;
}

int IsDiskFileAtEnd(StreamHandle handle) {
  DiskFile* f = FindDiskFile(handle);
  if (f == nullptr) return -1;
  return f->atEnd ? -1 : 0;
}

int IsDiskFileIdle(StreamHandle handle) {
  DiskFile* f = FindDiskFile(handle);
  if (f == nullptr) return -1;
  if (!f->threaded) return 1;
  return IsEventSet(f->doneEvent) ? 1 : 0;
}

int GetDiskFileLastReadBytes(StreamHandle handle) {
  DiskFile* f = FindDiskFile(handle);
  if (f == nullptr) return -1;
  if (f->threaded && !IsEventSet(f->doneEvent)) return -1;
  return f->lastReadBytes;
}

int GetDiskFileSize(StreamHandle handle) {
  DiskFile* f = FindDiskFile(handle);
  return f ? f->size : -1;
}

int ReadDiskFileAt(StreamHandle handle, void* dest, int count, int64_t at) {
  DiskFile* f = FindDiskFile(handle);
  if (f == nullptr || dest == nullptr || count <= 0 || at < 0) return 0;
  const LayerReading reading;
  int got = 0;
  while (got < count) {
    const ssize_t n = pread(fileno(f->file), static_cast<uint8_t*>(dest) + got, size_t(count - got), off_t(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += int(n);
  }
  return got;
}

int GetDiskFileCacheState(StreamHandle handle, int* cacheStart, int* validBytes) {
  DiskFile* f = FindDiskFile(handle);
  if (f == nullptr || f->cacheBlock.empty()) return -1;
  // The thread reads ahead only between commands; a command in flight
  // keeps it from touching the cache while we look.
  HandOverCommand(f, -1);
  WaitEvent(f->doneEvent);
  if (cacheStart) *cacheStart = f->cacheStart;
  if (validBytes) *validBytes = f->cacheValid;
  return 0;
}

// ===========================================================================
// Directories
// ===========================================================================

int SetDiskCurrentDirectory(const char* path) {
  if (path == nullptr || path[0] == 0) return 0;
  const LayerHold hold;
  std::string joined = IsSeparator(path[0]) ? std::string(path)
                                            : DiskCurrentDirectory + "\\" + path;
  std::string normal;
  if (!NormalizeGamePath(joined, normal)) return 0;
  if (!normal.empty()) {
    std::string disk;
    struct stat st;
    if (MapGamePath(normal.c_str(), 0, disk) != 0 || stat(disk.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return 0;
  }
  DiskCurrentDirectory = normal;
  return 1;
}

int GetDiskCurrentDirectory(char* buffer) {
  if (buffer == nullptr) return 0;
  const LayerHold hold;
  std::string text = "\\" + DiskCurrentDirectory;
  if (text.size() + 1 > 260) return 0;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return int(text.size());
}

// ===========================================================================
// Finds
// ===========================================================================

namespace {

inline unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Wildcards as the system's find knows them: '*' any run (with
// backtracking), '?' one character; letters without regard to case.
bool MatchDiskWildcard(const unsigned char* name, const unsigned char* pat) {
  const unsigned char* starPat = nullptr;
  const unsigned char* starName = nullptr;
  while (*name) {
    int nameLen = (IsShiftJisLeadByte(*name) && name[1]) ? 2 : 1;
    if (*pat == '*') {
      starPat = ++pat;
      starName = name;
      continue;
    }
    int patLen = (IsShiftJisLeadByte(*pat) && pat[1]) ? 2 : 1;
    bool same = *pat == '?' ? true
                : (patLen == nameLen &&
                   (nameLen == 2 ? (pat[0] == name[0] && pat[1] == name[1]) : FoldAscii(*pat) == FoldAscii(*name)));
    if (*pat && same) {
      pat += *pat == '?' ? 1 : patLen;
      name += nameLen;
    } else if (starPat) {
      pat = starPat;
      starName += (IsShiftJisLeadByte(*starName) && starName[1]) ? 2 : 1;
      name = starName;
    } else {
      return false;
    }
  }
  while (*pat == '*') ++pat;
  return *pat == 0;
}

void FillDiskFindInfo(const DiskFindRecord& r, const std::string& name, FileFindInfo* info) {
  if (info == nullptr) return;
  std::memset(info, 0, sizeof *info);
  std::snprintf(info->name, sizeof info->name, "%s", name.c_str());
  std::string gamePath = r.folder.empty() ? name : r.folder + "\\" + name;
  std::string disk;
  struct stat st;
  if (MapGamePath(gamePath.c_str(), 0, disk) != 0 || stat(disk.c_str(), &st) != 0) return;
  info->isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
  info->sizeLow = int(uint32_t(uint64_t(st.st_size)));
  info->sizeHigh = int(uint32_t(uint64_t(st.st_size) >> 32));
  uint64_t fileTime = (uint64_t(st.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
                      uint64_t(st.st_mtim.tv_nsec) / 100;
  ToLocalFileDate(fileTime, &info->created);
  ToLocalFileDate(fileTime, &info->lastWrite);
}

DiskFindRecord* FindDiskFindRecord(int handle) {
  int slot;
  uint32_t check;
  if (!SplitTaggedHandle(handle, kDiskFindTag, kFindSlotBits, kFindSlots, &slot, &check)) return nullptr;
  if (!DiskFinds.finds[size_t(slot)] || DiskFinds.check[size_t(slot)] != check) return nullptr;
  return DiskFinds.finds[size_t(slot)].get();
}

}  // namespace

void ToLocalFileDate(uint64_t fileTime, FileDate* date) {
  if (date == nullptr) return;
  std::memset(date, 0, sizeof *date);
  time_t t = time_t(int64_t(fileTime / 10000000ull) - 11644473600ll);
  struct tm tmv;
  if (localtime_r(&t, &tmv) == nullptr) return;
  date->year = tmv.tm_year + 1900;
  date->month = tmv.tm_mon + 1;
  date->day = tmv.tm_mday;
  date->hour = tmv.tm_hour;
  date->minute = tmv.tm_min;
  date->second = tmv.tm_sec;
}

int FindFirstDiskFile(const char* pattern, FileFindInfo* info) {
  if (pattern == nullptr || pattern[0] == 0) return -1;
  const LayerHold hold;
  // Split off the last component, which may hold the wildcards.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pattern);
  size_t lastSep = std::string::npos;
  for (size_t i = 0; p[i]; ++i) {
    if (IsShiftJisLeadByte(p[i]) && p[i + 1]) ++i;
    else if (IsSeparator(char(p[i]))) lastSep = i;
  }
  std::string folderPart = lastSep == std::string::npos ? std::string() : std::string(pattern, lastSep + 1);
  std::string namePart = lastSep == std::string::npos ? std::string(pattern) : std::string(pattern + lastSep + 1);
  if (namePart.empty()) return -1;

  std::string folder;
  std::string joined = (!folderPart.empty() && IsSeparator(folderPart[0]))
                           ? folderPart
                           : DiskCurrentDirectory + "\\" + folderPart;
  if (!NormalizeGamePath(joined, folder)) return -1;

  auto r = std::make_unique<DiskFindRecord>();
  r->folder = folder;
  std::vector<std::string> all;
  if (ListGameFolder(folder.c_str(), all) != 0) return -1;
  for (const std::string& n : all)
    if (MatchDiskWildcard(reinterpret_cast<const unsigned char*>(n.c_str()),
                          reinterpret_cast<const unsigned char*>(namePart.c_str())))
      r->names.push_back(n);
  if (r->names.empty()) return -1;

  int slot = -1;
  for (int i = 0; i < kFindSlots; ++i)
    if (!DiskFinds.finds[size_t(i)]) {
      slot = i;
      break;
    }
  if (slot < 0) return -1;
  FillDiskFindInfo(*r, r->names[0], info);
  r->next = 1;
  DiskFinds.check[size_t(slot)] = NextCheckNumber(DiskFinds.check[size_t(slot)], kFindSlotBits);
  DiskFinds.finds[size_t(slot)] = std::move(r);
  return MakeTaggedHandle(kDiskFindTag, DiskFinds.check[size_t(slot)], slot, kFindSlotBits);
}

int FindNextDiskFile(int findHandle, FileFindInfo* info) {
  const LayerHold hold;
  DiskFindRecord* r = FindDiskFindRecord(findHandle);
  if (r == nullptr || r->next >= r->names.size()) return -1;
  FillDiskFindInfo(*r, r->names[r->next], info);
  ++r->next;
  return 0;
}

int FindCloseDiskFile(int findHandle) {
  const LayerHold hold;
  if (FindDiskFindRecord(findHandle) == nullptr) return -1;
  DiskFinds.finds[size_t(uint32_t(findHandle) & ((1u << kFindSlotBits) - 1))].reset();
  return 0;
}
