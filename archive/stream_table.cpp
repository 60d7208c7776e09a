// The stream function table and the file API on top of it: what the game
// calls to read its data files, and the forwarding entry points through
// which the kit's loaders reach the installed set.
//
// Index
//   Built-in sets ....... kArchiveLayerSet, kDiskSet, StreamTable
//   Table management .... InstallStreamTable, IsBuiltInStreamTable, SetArchiveLayerEnabled, SetArchiveKey
//   Kit reader .......... ReadGameFileThroughLayer, ReadGameFileHeadThroughLayer, ConnectFileLayerToKit
//   Forwarding .......... StreamOpen ... StreamFindClose
//   Game-facing calls ... OpenStreamFile ... ReadStreamLine, ReadStreamChar
//   Memory streams ...... CreateMemoryStream ... CloseMemoryStream, StreamOps sets

#include <cstring>
#include <string>
#include <thread>

#include "archive/archive_state.h"
#include "platform/kit.h"

// ===========================================================================
// Built-in sets
// ===========================================================================

namespace {

constexpr StreamFunctionTable kArchiveLayerSet = {
    OpenArchiveLayerFile, CloseArchiveLayerFile, TellArchiveLayerFile, SeekArchiveLayerFile,
    ReadArchiveLayerFile, IsArchiveLayerAtEnd, IsArchiveLayerIdle, SetArchiveLayerDirectory,
    GetArchiveLayerDirectory, FindFirstArchiveLayer, FindNextArchiveLayer, FindCloseArchiveLayer,
};

constexpr StreamFunctionTable kDiskSet = {
    OpenDiskFile, CloseDiskFile, TellDiskFile, SeekDiskFile,
    ReadDiskFile, IsDiskFileAtEnd, IsDiskFileIdle, SetDiskCurrentDirectory,
    GetDiskCurrentDirectory, FindFirstDiskFile, FindNextDiskFile, FindCloseDiskFile,
};

// The idle slot takes no part: a caller may wrap it without the set
// ceasing to count as built in.
bool SameSlotsButIdle(const StreamFunctionTable& a, const StreamFunctionTable& b) {
  return a.open == b.open && a.close == b.close && a.tell == b.tell && a.seek == b.seek &&
         a.read == b.read && a.atEnd == b.atEnd && a.setDirectory == b.setDirectory &&
         a.getDirectory == b.getDirectory && a.findFirst == b.findFirst && a.findNext == b.findNext &&
         a.findClose == b.findClose;
}

const StreamFunctionTable& ChosenBuiltInSet() { return DiskFilesOnly ? kDiskSet : kArchiveLayerSet; }

}  // namespace

StreamFunctionTable StreamTable = kArchiveLayerSet;

const StreamFunctionTable& ArchiveLayerSet() { return kArchiveLayerSet; }
const StreamFunctionTable& DiskSet() { return kDiskSet; }

// ===========================================================================
// Table management
// ===========================================================================

int InstallStreamTable(const StreamFunctionTable* table) {
  const LayerHold hold;
  StreamTable = table ? *table : ChosenBuiltInSet();
  return 0;
}

int IsBuiltInStreamTable() {
  const LayerHold hold;
  return SameSlotsButIdle(StreamTable, ChosenBuiltInSet()) ? 1 : 0;
}

int SetArchiveLayerEnabled(int on) {
  const LayerHold hold;
  ConnectFileLayerToKit();
  ForgetDamagedArchives();
  const int diskOnly = on ? 0 : 1;
  if (diskOnly == DiskFilesOnly) return 0;
  const bool wasBuiltIn = IsBuiltInStreamTable() != 0;
  DiskFilesOnly = diskOnly;
  if (wasBuiltIn) InstallStreamTable(nullptr);
  return 0;
}

int SetArchiveKey(const char* key) {
  const LayerHold hold;
  if (key == nullptr) {
    ArchiveSettings.keyFlag = 0;
    ArchiveSettings.key[0] = 0;
    return 0;
  }
  ArchiveSettings.keyFlag = 1;
  size_t n = std::min(std::strlen(key), size_t(kArchiveKeyStringMax));
  std::memcpy(ArchiveSettings.key, key, n);
  ArchiveSettings.key[n] = 0;
  return 0;
}

// ===========================================================================
// Kit reader
// ===========================================================================

namespace {

// The kit's paths are rooted at the game folder, whatever directory the
// game has set for its own relative paths (and sets meanwhile).
std::string WholeGamePath(const char* gamePath) {
  if (gamePath[0] == '\\' || gamePath[0] == '/') return gamePath;
  return std::string("\\") + gamePath;
}

void WaitUntilIdle(StreamHandle h) {
  while (StreamIdle(h) == 0) std::this_thread::yield();
}

}  // namespace

// Each call takes the layer's lock for itself: the file's bytes are read
// with it let go, so the game's thread reading a script line is not held up
// by a worker reading a whole picture or piece of music.
int ReadGameFileThroughLayer(const char* gamePath, std::vector<unsigned char>& out) {
  out.clear();
  if (gamePath == nullptr) return -1;
  StreamHandle h = StreamOpen(WholeGamePath(gamePath).c_str(), 0, 1, 0);
  if (h == 0) return -1;
  StreamSeek(h, 0, 2);
  int size = StreamTell(h);
  StreamSeek(h, 0, 0);
  int got = 0;
  if (size > 0) {
    out.resize(size_t(size));
    got = StreamRead(out.data(), 1, size, h);
    WaitUntilIdle(h);
  }
  StreamClose(h);
  if (size < 0 || got != std::max(size, 0)) {
    out.clear();
    return -1;
  }
  return 0;
}

int ReadGameFileHeadThroughLayer(const char* gamePath, size_t most, std::vector<unsigned char>& out, size_t& whole) {
  out.clear();
  if (gamePath == nullptr) return -1;
  StreamHandle h = StreamOpen(WholeGamePath(gamePath).c_str(), 0, 1, 0);
  if (h == 0) return -1;
  StreamSeek(h, 0, 2);
  const int size = StreamTell(h);
  StreamSeek(h, 0, 0);
  int got = 0;
  const int want = size > 0 ? int(std::min(most, size_t(size))) : 0;
  if (want > 0) {
    out.resize(size_t(want));
    got = StreamRead(out.data(), 1, want, h);
    WaitUntilIdle(h);
  }
  StreamClose(h);
  if (size < 0 || got != want) {
    out.clear();
    return -1;
  }
  whole = size_t(size);
  return 0;
}

void ConnectFileLayerToKit() {
  SetKitFileReader(ReadGameFileThroughLayer);
  SetKitFileHeadReader(ReadGameFileHeadThroughLayer);
}

// ===========================================================================
// Forwarding
// ===========================================================================

namespace {

// The slot as installed now; it is called with the lock let go (the
// built-in sets take it themselves, for their tables only).
template <class Slot>
Slot Installed(Slot StreamFunctionTable::*slot) {
  const LayerHold hold;
  return StreamTable.*slot;
}

}  // namespace

StreamHandle StreamOpen(const char* path, int cache, int unused, int async) {
  KitNoteFileOpened(path);
  return Installed(&StreamFunctionTable::open)(path, cache, unused, async);
}
int StreamClose(StreamHandle h) { return Installed(&StreamFunctionTable::close)(h); }
int StreamTell(StreamHandle h) { return Installed(&StreamFunctionTable::tell)(h); }
int StreamSeek(StreamHandle h, int offset, int origin) { return Installed(&StreamFunctionTable::seek)(h, offset, origin); }
int StreamRead(void* dest, int elementSize, int count, StreamHandle h) {
  return Installed(&StreamFunctionTable::read)(dest, elementSize, count, h);
}
int StreamAtEnd(StreamHandle h) { return Installed(&StreamFunctionTable::atEnd)(h); }
int StreamIdle(StreamHandle h) { return Installed(&StreamFunctionTable::isIdle)(h); }
int StreamSetDirectory(const char* path) { return Installed(&StreamFunctionTable::setDirectory)(path); }
int StreamGetDirectory(char* buffer) { return Installed(&StreamFunctionTable::getDirectory)(buffer); }
int StreamFindFirst(const char* pattern, FileFindInfo* info) {
  return Installed(&StreamFunctionTable::findFirst)(pattern, info);
}
int StreamFindNext(int findHandle, FileFindInfo* info) {
  return Installed(&StreamFunctionTable::findNext)(findHandle, info);
}
int StreamFindClose(int findHandle) { return Installed(&StreamFunctionTable::findClose)(findHandle); }

// ===========================================================================
// Game-facing calls
// ===========================================================================

StreamHandle OpenStreamFile(const char* path, int async) { return StreamOpen(path, 0, 1, async ? 1 : 0); }

int GetStreamFileSize(const char* path) {
  StreamHandle h = StreamOpen(path, 0, 1, 0);
  if (h == 0) return -1;
  StreamSeek(h, 0, 2);
  int size = StreamTell(h);
  StreamClose(h);
  return size;
}

int CloseStreamFile(StreamHandle h) { return StreamClose(h); }
int TellStreamFile(StreamHandle h) { return StreamTell(h); }
int SeekStreamFile(StreamHandle h, int offset, int origin) { return StreamSeek(h, offset, origin); }
int IsStreamIdle(StreamHandle h) { return StreamIdle(h); }
int FindFirstStreamFile(const char* pattern, FileFindInfo* info) { return StreamFindFirst(pattern, info); }
int FindNextStreamFile(int findHandle, FileFindInfo* info) { return StreamFindNext(findHandle, info); }
int FindCloseStreamFile(int findHandle) { return StreamFindClose(findHandle); }

int ReadStreamFile(void* buffer, int size, StreamHandle h) { return StreamRead(buffer, 1, size, h); }

int IsStreamAtEnd(StreamHandle h) {
  int here = StreamTell(h);
  StreamSeek(h, 0, 2);
  int end = StreamTell(h);
  StreamSeek(h, here, 0);
  return here == end ? 1 : 0;
}

int ReadStreamLine(char* buffer, int size, StreamHandle h) {
  if (buffer == nullptr || size < 2) {
    if (buffer != nullptr && size == 1) buffer[0] = 0;
    return -1;
  }
  if (StreamAtEnd(h) != 0) return -1;
  const int start = StreamTell(h);
  int n = StreamRead(buffer, 1, size - 1, h);
  WaitUntilIdle(h);
  if (n <= 0) return -1;
  if (n > size - 1) n = size - 1;
  // Fewer bytes than asked means the file ended inside this read.
  const bool fileEnded = n < size - 1;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(buffer);
  int j = 0;
  while (j < n) {
    if (b[j] == 0) return j;
    if (IsShiftJisLeadByte(b[j])) {
      if (j + 2 > n) {
        // A lone lead byte at the very end of the file (or a buffer too small
        // for any double-byte character) is taken as it is: going back for
        // it would return the same empty line forever.
        if (fileEnded || j == 0) {
          ++j;
          continue;
        }
        StreamSeek(h, start + j, 0);
        buffer[j] = 0;
        return j;
      }
      j += 2;
      continue;
    }
    if (b[j] == '\r' && j + 1 < n && b[j + 1] == '\n') {
      StreamSeek(h, start + j + 2, 0);
      buffer[j] = 0;
      return j;
    }
    ++j;
  }
  buffer[n] = 0;
  return n;
}

int ReadStreamChar(StreamHandle h) {
  if (StreamAtEnd(h) != 0) return -1;
  unsigned char c = 0;
  int n = StreamRead(&c, 1, 1, h);
  WaitUntilIdle(h);
  return n == 1 ? int(static_cast<signed char>(c)) : -1;
}

// ===========================================================================
// Memory streams
// ===========================================================================

MemoryStream* CreateMemoryStream(const void* data, int size) {
  auto* s = new MemoryStream;
  s->data = static_cast<const uint8_t*>(data);
  s->size = size < 0 ? 0 : size;
  s->position = 0;
  s->atEnd = 0;
  return s;
}

int TellMemoryStream(MemoryStream* s) { return s ? s->position : -1; }

int SeekMemoryStream(MemoryStream* s, int offset, int origin) {
  if (s == nullptr) return -1;
  int64_t target = offset;
  if (origin == 1) target += s->position;
  else if (origin == 2) target += s->size;
  if (target < 0) target = 0;
  if (target > s->size) target = s->size;
  s->position = int(target);
  s->atEnd = 0;
  return 0;
}

int ReadMemoryStream(void* dest, int elementSize, int count, MemoryStream* s) {
  if (s == nullptr) return 0;
  if (s->position >= s->size) {
    s->atEnd = 1;
    return 0;
  }
  if (count <= 0 || elementSize <= 0 || dest == nullptr) return 0;
  const int64_t left = int64_t(s->size) - s->position;
  int64_t bytes;
  int result;
  if (int64_t(elementSize) * count <= left) {
    bytes = int64_t(elementSize) * count;
    result = count;
  } else if (left / elementSize >= 1) {
    result = int(left / elementSize);
    bytes = int64_t(result) * elementSize;
  } else {
    bytes = left;  // less than one element: the rest, counted as one
    result = 1;
  }
  std::memcpy(dest, s->data + s->position, size_t(bytes));
  s->position += int(bytes);
  s->atEnd = 0;
  return result;
}

int IsMemoryStreamAtEnd(MemoryStream* s) { return s ? s->atEnd : -1; }
int IsMemoryStreamIdle(MemoryStream*) { return 1; }

int CloseMemoryStream(MemoryStream* s) {
  delete s;
  return 0;
}

namespace {

StreamHandle HandleOf(void* source) { return source ? *static_cast<StreamHandle*>(source) : 0; }
MemoryStream* MemoryOf(void* source) { return static_cast<MemoryStream*>(source); }

}  // namespace

const StreamOps kHandleStreamOps = {
    [](void* s) { return StreamTell(HandleOf(s)); },
    [](void* s, int offset, int origin) { return StreamSeek(HandleOf(s), offset, origin); },
    [](void* d, int e, int c, void* s) { return StreamRead(d, e, c, HandleOf(s)); },
    [](void* s) { return StreamAtEnd(HandleOf(s)); },
    [](void* s) { return StreamIdle(HandleOf(s)); },
    [](void* s) { return StreamClose(HandleOf(s)); },
};

const StreamOps kMemoryStreamOps = {
    [](void* s) { return TellMemoryStream(MemoryOf(s)); },
    [](void* s, int offset, int origin) { return SeekMemoryStream(MemoryOf(s), offset, origin); },
    [](void* d, int e, int c, void* s) { return ReadMemoryStream(d, e, c, MemoryOf(s)); },
    [](void* s) { return IsMemoryStreamAtEnd(MemoryOf(s)); },
    [](void* s) { return IsMemoryStreamIdle(MemoryOf(s)); },
    [](void* s) { return CloseMemoryStream(MemoryOf(s)); },
};
