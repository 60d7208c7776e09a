// The archive layer: the stream set installed in the game. Each path is
// looked for first in a DXA archive named after the shallowest folder of
// its full path that has one, and on the disk only when no folder has one.
//
// Full paths are rooted at the game folder: candidates are game-folder
// relative ("SIMG.DXA", "TXT\SUB.DXA"), so an archive outside the game
// folder is never opened. Paths under the top-level DAT folder never
// resolve to an archive: the game writes its settings and saves there with
// plain file output, and an archive named DAT must not hide them.
//
// Index
//   Settings ............ SetArchiveExtension, SetArchivePriority
//   Cache ............... AcquireArchive, PurgeArchiveCache, references, preload
//   Paths ............... BuildFullPath, ResolveArchiveForPath
//   Open files .......... slots and handles, OpenArchiveLayerFile, the slot operations
//   Finds ............... FindFirstArchiveLayer, FindNextArchiveLayer, FindCloseArchiveLayer
//   Whole files ......... ReadWholeStreamFile

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "archive/file_layer.h"
#include "platform/kit.h"

// ===========================================================================
// Settings
// ===========================================================================

int SetArchiveExtension(const char* extension) {
  const LayerHold hold;
  size_t len = extension ? std::strlen(extension) : 0;
  if (len == 0 || len >= sizeof ArchiveSettings.extension) {
    ArchiveSettings.extension[0] = 0;
    ArchiveSettings.extensionLength = 0;
    return 0;
  }
  std::memcpy(ArchiveSettings.extension, extension, len + 1);
  ArchiveSettings.extensionLength = int(len);
  return 0;
}

int SetArchivePriority(int priority) {
  const LayerHold hold;
  ArchiveSettings.priority = priority;
  return 0;
}

namespace {

const char* ArchiveExtension() {
  return ArchiveSettings.extensionLength > 0 ? ArchiveSettings.extension : "DXA";
}

const char* ArchiveKeyString() { return ArchiveSettings.keyFlag ? ArchiveSettings.key : nullptr; }

ArchiveCacheEntry* CacheEntry(int index) {
  if (index < 0 || index >= kArchiveCacheSlots) return nullptr;
  return ArchiveCache.entries[size_t(index)].get();
}

// Archives found damaged: each is named in the log once, not at every look-up
// that falls through to its (absent) loose folder.
std::vector<std::string> DamagedArchives;

// Why something that stands at an archive's name cannot even be opened as
// a file; nullptr when nothing stands there (an archive is optional).
const char* UnopenableArchiveReason(const std::string& diskPath) {
  std::string gamePath, disk;
  if (!MakeDiskGamePath(diskPath.c_str(), gamePath) || MapGamePath(gamePath.c_str(), 0, disk) != 0) return nullptr;
  struct stat st;
  if (lstat(disk.c_str(), &st) != 0) return nullptr;
  if (S_ISLNK(st.st_mode) && stat(disk.c_str(), &st) != 0) return "is a link to nothing";
  if (stat(disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "is a folder";
  if (access(disk.c_str(), R_OK) != 0 && errno == EACCES) return "cannot be read (no permission)";
  return "cannot be read";
}

// An archive that is there but did not open: say which and why, once.
void ReportDamagedArchive(const char* archivePath, const std::string& diskPath) {
  const StreamHandle file = OpenDiskFile(diskPath.c_str(), 0, 1, 0);
  const char* why = nullptr;
  if (file == 0) {
    why = UnopenableArchiveReason(diskPath);
    if (why == nullptr) return;
  } else {
    const int size = GetDiskFileSize(file);
    CloseDiskFile(file);
    why = size < int(kArchiveHeaderSizeOld) ? "is too short to be an archive"
                                             : "cannot be opened (damaged, cut short, or packed with another key)";
  }
  for (const std::string& p : DamagedArchives)
    if (p == archivePath) return;
  DamagedArchives.emplace_back(archivePath);
  WriteLog("archive: %s %s; its files are looked for in the loose folder", archivePath, why);
}

}  // namespace

void ForgetDamagedArchives() { DamagedArchives.clear(); }

// ===========================================================================
// Cache
// ===========================================================================

Archive* GetCachedArchive(int index) {
  const LayerHold hold;
  ArchiveCacheEntry* e = CacheEntry(index);
  return e ? &e->archive : nullptr;
}

int GetArchiveReferenceCount(int index) {
  const LayerHold hold;
  ArchiveCacheEntry* e = CacheEntry(index);
  return e ? e->references : -1;
}

int FindCachedArchive(const char* fullPath) {
  if (fullPath == nullptr) return -1;
  const LayerHold hold;
  for (int i = 0; i < kArchiveCacheSlots; ++i) {
    ArchiveCacheEntry* e = CacheEntry(i);
    if (e && std::strcmp(e->path, fullPath) == 0) return i;
  }
  return -1;
}

void PurgeArchiveCache() {
  // A decode worker may be opening a member of a cached archive through the
  // layer while the game's thread (or a test's tear-down) purges.
  const LayerHold hold;
  for (int i = 0; i < kArchiveCacheSlots; ++i) {
    ArchiveCacheEntry* e = CacheEntry(i);
    if (e && e->references <= 0) {
      CloseArchive(&e->archive);
      ArchiveCache.entries[size_t(i)].reset();
      --ArchiveCache.inUse;
    }
  }
}

int DropArchiveReference(int index) {
  const LayerHold hold;
  ArchiveCacheEntry* e = CacheEntry(index);
  if (e == nullptr || e->references <= 0) return -1;
  --e->references;
  return 0;
}

int AcquireArchive(int hint, const char* archivePath, int wholeLoad, int async) {
  if (archivePath == nullptr || std::strlen(archivePath) >= size_t(kFullPathBytes)) return -1;
  // Held throughout: the first open of an archive reads its table under the
  // lock (LayerReading counts a wait on it), once per archive and run.
  const LayerHold hold;
  ArchiveCacheEntry* h = CacheEntry(hint);
  if (h && std::strcmp(h->path, archivePath) == 0) {
    ++h->references;
    return hint;
  }
  int freePlace = -1;
  for (int i = 0; i < kArchiveCacheSlots; ++i) {
    ArchiveCacheEntry* e = CacheEntry(i);
    if (e == nullptr) {
      freePlace = i;
    } else if (std::strcmp(e->path, archivePath) == 0) {
      ++e->references;
      return i;
    }
  }
  if (ArchiveCache.inUse >= kArchiveCacheSlots) {
    PurgeArchiveCache();
    if (ArchiveCache.inUse >= kArchiveCacheSlots) return -1;
  }
  if (freePlace < 0 || CacheEntry(freePlace) != nullptr) {
    freePlace = -1;
    for (int i = 0; i < kArchiveCacheSlots && freePlace < 0; ++i)
      if (CacheEntry(i) == nullptr) freePlace = i;
    if (freePlace < 0) return -1;
  }
  // Candidates are full paths below the game folder: open them from its root.
  std::string diskPath = std::string("\\") + archivePath;
  // Most folders have no archive: one look-up settles that, where opening
  // and then looking again to tell a missing archive from a damaged one
  // would take two (every file read probes each of its folders).
  if (!IsOnDisk(diskPath.c_str())) return -1;
  auto entry = std::make_unique<ArchiveCacheEntry>();
  int r = wholeLoad ? LoadArchiveFile(&entry->archive, diskPath.c_str(), ArchiveKeyString(), async)
                    : OpenArchiveFile(&entry->archive, diskPath.c_str(), ArchiveKeyString());
  if (r != 0) {
    ReportDamagedArchive(archivePath, diskPath);
    return -1;
  }
  entry->references = 1;
  std::snprintf(entry->path, sizeof entry->path, "%s", archivePath);
  ArchiveCache.entries[size_t(freePlace)] = std::move(entry);
  ++ArchiveCache.inUse;
  return freePlace;
}

int ReleaseArchiveByPath(const char* path) {
  const LayerHold hold;
  char full[kFullPathBytes];
  if (BuildFullPath(full, path) != 0) return 0;
  int index = FindCachedArchive(full);
  if (index >= 0) {
    ArchiveCacheEntry* e = CacheEntry(index);
    if (e->references > 0) --e->references;
    PurgeArchiveCache();
  }
  return 0;
}

int PreloadArchive(const char* path, int async) {
  const LayerHold hold;
  char full[kFullPathBytes];
  if (BuildFullPath(full, path) != 0) return -1;
  return AcquireArchive(-1, full, 1, async) >= 0 ? 0 : -1;
}

int IsArchiveLoadIdle(const char* path) {
  const LayerHold hold;
  char full[kFullPathBytes];
  if (BuildFullPath(full, path) != 0) return 0;
  ArchiveCacheEntry* e = CacheEntry(FindCachedArchive(full));
  if (e == nullptr) return 0;
  return FinishArchiveLoad(&e->archive) == 1 ? 1 : 0;
}

int IsFileInArchive(const char* archivePath, const char* innerPath) {
  const LayerHold hold;
  char full[kFullPathBytes];
  if (BuildFullPath(full, archivePath) != 0) return -1;
  int index = AcquireArchive(-1, full, 0, 0);
  if (index < 0) return -1;
  int found = GetArchiveFileInfo(&CacheEntry(index)->archive, innerPath, nullptr, nullptr) == 0 ? 1 : 0;
  DropArchiveReference(index);
  return found;
}

// ===========================================================================
// Paths
// ===========================================================================

namespace {

bool IsSeparator(uint8_t c) { return c == '\\' || c == '/'; }

// Splits at '\' and '/' between whole characters, upper-casing ASCII
// letters; "." and empty components drop out, ".." takes one back.
bool AppendComponents(std::vector<std::string>& parts, const char* text) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  std::string cur;
  auto flush = [&]() -> bool {
    if (cur == "..") {
      if (parts.empty()) return false;  // would leave the game folder
      parts.pop_back();
    } else if (!cur.empty() && cur != ".") {
      parts.push_back(cur);
    }
    cur.clear();
    return true;
  };
  for (; *p; ++p) {
    if (IsShiftJisLeadByte(*p) && p[1]) {
      cur += char(p[0]);
      cur += char(p[1]);
      ++p;
    } else if (IsSeparator(*p)) {
      if (!flush()) return false;
    } else {
      cur += char((*p >= 'a' && *p <= 'z') ? *p - 'a' + 'A' : *p);
    }
  }
  return flush();
}

}  // namespace

int BuildFullPath(char* dest, const char* path) {
  if (dest == nullptr) return -1;
  dest[0] = 0;
  const LayerHold hold;  // the current directory
  std::vector<std::string> parts;
  if (path == nullptr || !IsSeparator(uint8_t(path[0]))) {
    if (!AppendComponents(parts, DiskCurrentDirectory.c_str())) return -1;
  }
  if (path != nullptr) {
    // Drive letters lead outside the game folder.
    if (path[0] != 0 && path[1] == ':') return -1;
    if (!AppendComponents(parts, path)) return -1;
  }
  std::string full;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) full += '\\';
    full += parts[i];
  }
  if (full.size() >= size_t(kFullPathBytes)) return -1;
  std::memcpy(dest, full.c_str(), full.size() + 1);
  return 0;
}

int ResolveArchiveForPath(const char* path, int* cacheIndex, char* archivePath, char* innerPath) {
  const LayerHold hold;
  char full[kFullPathBytes];
  if (BuildFullPath(full, path) != 0) return -1;
  // The saved files under DAT are written to the disk; they are read from there too.
  if (std::strncmp(full, "DAT", 3) == 0 && (full[3] == 0 || full[3] == '\\')) return -1;

  int index = -1;
  const char* inner = nullptr;
  char candidate[kFullPathBytes] = {};
  const int prefix = LastArchiveHit.prefixLength;
  if (prefix > 0 && std::strncmp(full, LastArchiveHit.archivePath, size_t(prefix)) == 0 &&
      full[prefix] == '\\') {
    index = AcquireArchive(LastArchiveHit.cacheIndex, LastArchiveHit.archivePath, 0, 0);
    if (index < 0) return -1;
    std::memcpy(candidate, LastArchiveHit.archivePath, sizeof candidate);
    inner = full + prefix + 1;
  } else {
    // Shallowest folder first; the file name at the end is never an archive.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(full);
    size_t at = 0;
    for (;;) {
      size_t end = at;
      while (p[end] && p[end] != '\\') end += (IsShiftJisLeadByte(p[end]) && p[end + 1]) ? 2 : 1;
      if (p[end] == 0 || end == at) return -1;
      int n = std::snprintf(candidate, sizeof candidate, "%.*s.%s", int(end), full, ArchiveExtension());
      if (n > 0 && n < int(sizeof candidate)) {
        index = AcquireArchive(-1, candidate, 0, 0);
        if (index >= 0) {
          LastArchiveHit.prefixLength = int(end);
          std::memcpy(LastArchiveHit.archivePath, candidate, sizeof candidate);
          LastArchiveHit.cacheIndex = index;
          inner = full + end + 1;
          break;
        }
      }
      at = end + 1;
    }
  }
  if (cacheIndex) *cacheIndex = index;
  if (archivePath) std::snprintf(archivePath, kFullPathBytes, "%s", candidate);
  if (innerPath) std::snprintf(innerPath, kFullPathBytes, "%s", inner);
  return 0;
}

// ===========================================================================
// Open files
// ===========================================================================

namespace {

StreamFileSlot* FindSlotLocked(StreamHandle handle) {
  int slot;
  uint32_t check;
  if (!SplitTaggedHandle(handle, kArchiveLayerTag, kOpenFileSlotBits, kOpenFileSlots, &slot, &check))
    return nullptr;
  if (!OpenFiles.slots[size_t(slot)] || OpenFiles.check[size_t(slot)] != check) return nullptr;
  return OpenFiles.slots[size_t(slot)].get();
}

// The slot's record is its handle's owner's alone: it is used with the lock
// let go (only the table is shared).
StreamFileSlot* FindSlot(StreamHandle handle) {
  const LayerHold hold;
  return FindSlotLocked(handle);
}

// Looks path up inside the archive that stands for one of its folders; -1
// when no archive does, -2 when one does but the file is not in it. Nothing
// is read yet (FillArchiveMember).
int LocateInArchive(StreamFileSlot* slot, const char* path, int async) {
  const LayerHold hold;  // the look-up walks the archive's current directory
  int index = -1;
  char inner[kFullPathBytes];
  if (ResolveArchiveForPath(path, &index, nullptr, inner) != 0) return -1;
  if (LocateArchiveMember(&slot->member, GetCachedArchive(index), inner, async) != 0) {
    DropArchiveReference(index);
    return -2;
  }
  slot->inArchive = 1;
  slot->cacheIndex = index;
  return 0;
}

}  // namespace

StreamHandle OpenArchiveLayerFile(const char* path, int cache, int /*unused*/, int async) {
  if (path == nullptr) return 0;
  auto slot = std::make_unique<StreamFileSlot>();
  int priority;
  {
    // The look-up and the table under the lock; a loose file's open and a
    // compressed member's read and decode after it.
    const LayerHold hold;
    if (OpenFiles.inUse >= kOpenFileSlots) {
      WriteLog("%s", "同時に開けるファイルの数が限界を超えました");
      return 0;
    }
    priority = ArchiveSettings.priority;
    // An archive that stands for the folder but lacks the file: no look on the disk.
    if (priority == 0 && LocateInArchive(slot.get(), path, async) == -2) return 0;
    ++OpenFiles.inUse;  // the place is kept while the file opens
  }
  if (!slot->inArchive) {
    // The disk set makes the path whole under the lock itself.
    slot->diskFile = OpenDiskFile(path, cache, 1, async);
    if (slot->diskFile == 0 && priority != 0) LocateInArchive(slot.get(), path, async);
  }
  bool opened = slot->diskFile != 0;
  if (slot->inArchive) {
    opened = FillArchiveMember(&slot->member) == 0;
    if (!opened) DropArchiveReference(slot->cacheIndex);
  }
  const LayerHold hold;
  int slotIndex = -1;
  if (opened) {
    for (int i = 0; i < kOpenFileSlots && slotIndex < 0; ++i)
      if (!OpenFiles.slots[size_t(i)]) slotIndex = i;
  }
  if (slotIndex < 0) {
    --OpenFiles.inUse;
    if (opened && slot->inArchive) {
      CloseArchiveMember(&slot->member);
      DropArchiveReference(slot->cacheIndex);
    } else if (opened) {
      CloseDiskFile(slot->diskFile);
    }
    return 0;
  }
  OpenFiles.check[size_t(slotIndex)] = NextCheckNumber(OpenFiles.check[size_t(slotIndex)], kOpenFileSlotBits);
  OpenFiles.slots[size_t(slotIndex)] = std::move(slot);
  return MakeTaggedHandle(kArchiveLayerTag, OpenFiles.check[size_t(slotIndex)], slotIndex, kOpenFileSlotBits);
}

int CloseArchiveLayerFile(StreamHandle handle) {
  std::unique_ptr<StreamFileSlot> s;
  {
    const LayerHold hold;
    if (FindSlotLocked(handle) == nullptr) return -1;
    s = std::move(OpenFiles.slots[size_t(uint32_t(handle) & ((1u << kOpenFileSlotBits) - 1))]);
    --OpenFiles.inUse;
  }
  if (s->inArchive) {
    CloseArchiveMember(&s->member);
    DropArchiveReference(s->cacheIndex);
  } else {
    CloseDiskFile(s->diskFile);
  }
  return 0;
}

int TellArchiveLayerFile(StreamHandle handle) {
  StreamFileSlot* s = FindSlot(handle);
  if (s == nullptr) return -1;
  return s->inArchive ? TellArchiveMember(&s->member) : TellDiskFile(s->diskFile);
}

int SeekArchiveLayerFile(StreamHandle handle, int offset, int origin) {
  StreamFileSlot* s = FindSlot(handle);
  if (s == nullptr) return -1;
  return s->inArchive ? SeekArchiveMember(&s->member, offset, origin) : SeekDiskFile(s->diskFile, offset, origin);
}

int ReadArchiveLayerFile(void* dest, int elementSize, int count, StreamHandle handle) {
  StreamFileSlot* s = FindSlot(handle);
  if (s == nullptr) return -1;
  if (!s->inArchive) return ReadDiskFile(dest, elementSize, count, s->diskFile);
  if (elementSize <= 0 || count <= 0) return 0;
  int64_t bytes = int64_t(elementSize) * count;
  if (bytes > 0x7FFFFFFF) bytes = 0x7FFFFFFF;
  return ReadArchiveMember(&s->member, dest, int(bytes)) / elementSize;
}

int IsArchiveLayerAtEnd(StreamHandle handle) {
  StreamFileSlot* s = FindSlot(handle);
  if (s == nullptr) return -1;
  return s->inArchive ? IsArchiveMemberAtEnd(&s->member) : IsDiskFileAtEnd(s->diskFile);
}

int IsArchiveLayerIdle(StreamHandle handle) {
  StreamFileSlot* s = FindSlot(handle);
  if (s == nullptr) return -1;
  return s->inArchive ? CompleteArchiveMemberRead(&s->member) : IsDiskFileIdle(s->diskFile);
}

int SetArchiveLayerDirectory(const char* path) {
  const LayerHold hold;
  SetDiskCurrentDirectory(path);
  return 0;
}

int GetArchiveLayerDirectory(char* buffer) {
  const LayerHold hold;
  if (buffer == nullptr) return -1;
  char text[260];
  if (GetDiskCurrentDirectory(text) == 0 || std::strlen(text) >= size_t(kFullPathBytes)) {
    buffer[0] = 0;
    return -1;
  }
  std::memcpy(buffer, text, std::strlen(text) + 1);
  return 0;
}

// ===========================================================================
// Finds
// ===========================================================================

namespace {

StreamFindSlot* FindLayerFind(int handle) {
  int slot;
  uint32_t check;
  if (!SplitTaggedHandle(handle, kLayerFindTag, kFindSlotBits, kFindSlots, &slot, &check)) return nullptr;
  if (!LayerFinds.finds[size_t(slot)] || LayerFinds.check[size_t(slot)] != check) return nullptr;
  return LayerFinds.finds[size_t(slot)].get();
}

}  // namespace

int FindFirstArchiveLayer(const char* pattern, FileFindInfo* info) {
  const LayerHold hold;
  int slotIndex = -1;
  for (int i = 0; i < kFindSlots && slotIndex < 0; ++i)
    if (!LayerFinds.finds[size_t(i)]) slotIndex = i;
  if (slotIndex < 0 || pattern == nullptr) return -1;
  auto f = std::make_unique<StreamFindSlot>();
  int index = -1;
  char inner[kFullPathBytes];
  if (ResolveArchiveForPath(pattern, &index, nullptr, inner) != 0) {
    f->diskFind = FindFirstDiskFile(pattern, info);
    if (f->diskFind == -1) return -1;
  } else {
    f->archiveFind = FindFirstInArchive(GetCachedArchive(index), inner, info);
    if (f->archiveFind == nullptr) {
      DropArchiveReference(index);
      return -1;
    }
    f->inArchive = 1;
    f->cacheIndex = index;
  }
  LayerFinds.check[size_t(slotIndex)] = NextCheckNumber(LayerFinds.check[size_t(slotIndex)], kFindSlotBits);
  LayerFinds.finds[size_t(slotIndex)] = std::move(f);
  return MakeTaggedHandle(kLayerFindTag, LayerFinds.check[size_t(slotIndex)], slotIndex, kFindSlotBits);
}

int FindNextArchiveLayer(int findHandle, FileFindInfo* info) {
  const LayerHold hold;
  StreamFindSlot* f = FindLayerFind(findHandle);
  if (f == nullptr) return -1;
  return f->inArchive ? FindNextInArchive(f->archiveFind, info) : FindNextDiskFile(f->diskFind, info);
}

int FindCloseArchiveLayer(int findHandle) {
  const LayerHold hold;
  StreamFindSlot* f = FindLayerFind(findHandle);
  if (f == nullptr) return -1;
  if (f->inArchive) {
    FreeArchiveFind(f->archiveFind);
    DropArchiveReference(f->cacheIndex);
  } else {
    FindCloseDiskFile(f->diskFind);
  }
  LayerFinds.finds[size_t(uint32_t(findHandle) & ((1u << kFindSlotBits) - 1))].reset();
  return 0;
}

// ===========================================================================
// Whole files
// ===========================================================================

int ReadWholeStreamFile(const char* path, void* buffer, int bufferSize) {
  StreamHandle h = OpenArchiveLayerFile(path, 0, 1, 0);
  if (h == 0) return 0;
  SeekArchiveLayerFile(h, 0, 2);
  int size = TellArchiveLayerFile(h);
  SeekArchiveLayerFile(h, 0, 0);
  if (buffer != nullptr && size > 0 && bufferSize >= size) ReadArchiveLayerFile(buffer, size, 1, h);
  CloseArchiveLayerFile(h);
  return size;
}
