// Inside one open archive: walking directories, finding a file's entry,
// listing entries that match a pattern, and reading a file as a stream.
//
// Every record is reached through the bounds-checked table accessors, and a
// member's data range is checked against the archive before it is read, so
// a damaged archive makes the look-up or the member fail instead of reading
// outside the table block or the file.
//
// Index
//   Name matching ......... EntryNameMatches, component scanning
//   Directories ........... EnterArchiveDirectory, WalkArchivePath, ChangeArchiveDirectory,
//                           GetArchiveDirectoryPath
//   Look-up ............... FindArchiveFileEntry, GetArchiveFileInfo, ReadArchiveFileInto
//   Patterns and finds .... SplitArchivePath, MatchArchivePattern, FindFirstInArchive, ...
//   Member streams ........ OpenArchiveMember, ReadArchiveMember, SeekArchiveMember, ...

#include <cstring>
#include <thread>

#include "archive/archive_state.h"

// ===========================================================================
// Name matching
// ===========================================================================

namespace {

void CompletePendingLoad(Archive* a) {
  if (a == nullptr || !a->loadPending) return;
  const LayerReading reading;  // the file thread reads the whole archive meanwhile
  while (FinishArchiveLoad(a) == 0) std::this_thread::yield();
}

bool EntryNameMatches(const Archive* a, uint32_t nameOffset, const ArchiveNameKey* key) {
  int units = 0, checksum = 0;
  const uint8_t* search = ArchiveSearchNameAt(a, nameOffset, &units, &checksum);
  if (search == nullptr) return false;
  return units == key->units && checksum == key->checksum &&
         std::memcmp(search, key->name, size_t(units) * 4) == 0;
}

bool IsRootDir(const uint8_t* dir) { return LoadLe32(dir + DXA_DIR_PARENT) == kArchiveNone; }

// The entry of a directory at index i, or null when it leaves the table.
const uint8_t* DirectoryEntry(const Archive* a, const uint8_t* dir, uint32_t i) {
  uint64_t offset = uint64_t(LoadLe32(dir + DXA_DIR_FIRST)) + uint64_t(i) * uint32_t(ArchiveEntrySize(a->version));
  if (offset > 0xFFFFFFFFull) return nullptr;
  return ArchiveFileEntryAt(a, uint32_t(offset));
}

bool HasSeparator(const char* path, int charSet) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(path);
  for (; *p; ++p) {
    if (IsArchiveLeadByte(charSet, *p) && p[1]) ++p;
    else if (*p == '\\' || *p == '/') return true;
  }
  return false;
}

// Searches the directory at dirOffset for an entry matching key; files or
// directories as asked. Returns the raw entry or null.
const uint8_t* SearchDirectory(const Archive* a, uint32_t dirOffset, const ArchiveNameKey* key, bool wantDir) {
  const uint8_t* dir = ArchiveDirEntryAt(a, dirOffset);
  if (dir == nullptr) return nullptr;
  uint32_t count = LoadLe32(dir + DXA_DIR_COUNT);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = DirectoryEntry(a, dir, i);
    if (e == nullptr) return nullptr;  // a count that runs past the table ends here
    bool isDir = (LoadLe32(e + DXA_ENTRY_ATTRIBUTES) & kArchiveDirAttribute) != 0;
    if (isDir == wantDir && EntryNameMatches(a, LoadLe32(e + DXA_ENTRY_NAME), key)) return e;
  }
  return nullptr;
}

}  // namespace

// ===========================================================================
// Directories
// ===========================================================================

int EnterArchiveDirectory(Archive* archive, const ArchiveNameKey* key) {
  if (archive == nullptr || key == nullptr || !IsArchiveOpen(*archive)) return -1;
  CompletePendingLoad(archive);
  const uint8_t* e = SearchDirectory(archive, archive->currentDir, key, true);
  if (e == nullptr) return -1;
  uint32_t target = LoadLe32(e + DXA_ENTRY_DATA);
  if (ArchiveDirEntryAt(archive, target) == nullptr) return -1;
  archive->currentDir = target;
  return 0;
}

namespace {

// Walks a path with separators from the current directory. On failure,
// *failedAtLast tells whether the failing component was the path's last.
int WalkArchivePath(Archive* a, const char* path, int keep, ArchiveNameKey* failedKey, bool* failedAtLast) {
  const uint32_t remembered = a->currentDir;
  const char* p = path;
  ArchiveNameKey key;
  for (;;) {
    int length = 0;
    int consumed = BuildArchiveNameKeyConsumed(&key, a->charSet, p, &length);
    const char* after = p + consumed;
    bool last = *after == 0 || ((*after == '\\' || *after == '/') && after[1] == 0);
    if (length == 0 && (*after == '\\' || *after == '/')) {
      a->currentDir = 0;  // a separator at the start, or two in a row: the root
    } else if (EnterArchiveDirectory(a, &key) != 0) {
      if (keep) a->currentDir = remembered;
      if (failedKey) *failedKey = key;
      if (failedAtLast) *failedAtLast = last;
      return -1;
    }
    if (last) {
      if (failedKey) *failedKey = key;
      return 0;
    }
    p = after + 1;
  }
}

}  // namespace

int ChangeArchiveDirectory(Archive* archive, const char* path, int keep, ArchiveNameKey* failed) {
  if (archive == nullptr || path == nullptr || !IsArchiveOpen(*archive)) return -1;
  CompletePendingLoad(archive);
  if (std::strcmp(path, ".") == 0) return 0;
  if (std::strcmp(path, "\\") == 0 || std::strcmp(path, "/") == 0) {
    archive->currentDir = 0;
    return 0;
  }
  if (std::strcmp(path, "..") == 0) {
    const uint8_t* dir = ArchiveDirEntryAt(archive, archive->currentDir);
    if (dir == nullptr || IsRootDir(dir)) return -1;
    uint32_t parent = LoadLe32(dir + DXA_DIR_PARENT);
    if (ArchiveDirEntryAt(archive, parent) == nullptr) return -1;
    archive->currentDir = parent;
    return 0;
  }
  if (!HasSeparator(path, archive->charSet)) {
    ArchiveNameKey key;
    BuildArchiveNameKey(&key, archive, path, nullptr);
    if (failed) *failed = key;
    return EnterArchiveDirectory(archive, &key);
  }
  return WalkArchivePath(archive, path, keep, failed, nullptr);
}

int ChangeArchiveCurrentDirectory(Archive* archive, const char* path) {
  return ChangeArchiveDirectory(archive, path, 1, nullptr);
}

int GetArchiveDirectoryPath(Archive* archive, char* buffer, int bufferSize) {
  if (archive == nullptr || !IsArchiveOpen(*archive)) return -1;
  CompletePendingLoad(archive);
  // Collect up to the root; a parent chain longer than the table could hold
  // is a loop in a damaged archive.
  std::vector<uint32_t> chain;
  const size_t maxDepth = archive->tableSize / kArchiveDirEntrySize + 1;
  uint32_t at = archive->currentDir;
  for (;;) {
    const uint8_t* dir = ArchiveDirEntryAt(archive, at);
    if (dir == nullptr || chain.size() > maxDepth) return -1;
    uint32_t own = LoadLe32(dir + DXA_DIR_OWN_ENTRY);
    if (own == 0 || own == kArchiveNone) break;
    chain.push_back(own);
    at = LoadLe32(dir + DXA_DIR_PARENT);
  }
  std::string text;
  char name[260];
  for (size_t i = chain.size(); i-- > 0;) {
    const uint8_t* e = ArchiveFileEntryAt(archive, chain[i]);
    if (e == nullptr || GetArchiveStoredName(archive, LoadLe32(e + DXA_ENTRY_NAME), name, sizeof name) < 0)
      return -1;
    text += '\\';
    text += name;
  }
  int needed = int(text.size()) + 1;
  if (buffer == nullptr || bufferSize <= 0 || bufferSize < needed) return needed;
  std::memcpy(buffer, text.c_str(), size_t(needed));
  return 0;
}

// ===========================================================================
// Look-up
// ===========================================================================

const uint8_t* FindArchiveFileEntry(const char* path, Archive* archive) {
  if (archive == nullptr || path == nullptr || !IsArchiveOpen(*archive)) return nullptr;
  CompletePendingLoad(archive);
  const uint32_t remembered = archive->currentDir;
  const uint8_t* found = nullptr;
  ArchiveNameKey key;
  if (!HasSeparator(path, archive->charSet)) {
    BuildArchiveNameKey(&key, archive, path, nullptr);
    found = SearchDirectory(archive, archive->currentDir, &key, false);
  } else {
    bool failedAtLast = false;
    if (WalkArchivePath(archive, path, 0, &key, &failedAtLast) != 0 && failedAtLast)
      found = SearchDirectory(archive, archive->currentDir, &key, false);
  }
  archive->currentDir = remembered;
  return found;
}

int GetArchiveFileInfo(Archive* archive, const char* path, int* offset, int* size) {
  const uint8_t* raw = FindArchiveFileEntry(path, archive);
  if (raw == nullptr) return -1;
  ArchiveFileEntry e;
  DecodeArchiveFileEntry(archive, raw, &e);
  if (offset) *offset = int(archive->dataOffset + e.dataOffset);
  if (size) *size = int(e.size);
  return 0;
}

int ReadArchiveFileInto(Archive* archive, const char* path, void* buffer, int bufferSize) {
  const uint8_t* raw = FindArchiveFileEntry(path, archive);
  if (raw == nullptr) return -1;
  ArchiveFileEntry e;
  DecodeArchiveFileEntry(archive, raw, &e);
  if (buffer == nullptr || bufferSize <= 0 || uint32_t(bufferSize) < e.size) return int(e.size);
  ArchiveMember m;
  if (OpenArchiveMember(&m, archive, path, 0) != 0) return -1;
  int got = ReadArchiveMember(&m, buffer, int(e.size));
  CloseArchiveMember(&m);
  return got == int(e.size) ? 0 : -1;
}

// ===========================================================================
// Patterns and finds
// ===========================================================================

void SplitArchivePath(const char* path, const Archive* archive, char* name, char* directory) {
  const int charSet = archive ? archive->charSet : 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(path ? path : "");
  int last = -1;
  int i = 0;
  for (; p[i]; ++i) {
    if (IsArchiveLeadByte(charSet, p[i]) && p[i + 1]) ++i;
    else if (p[i] == '\\' || p[i] == '/' || p[i] == ':') last = i;
  }
  // Both destinations hold 260 bytes.
  if (name) std::snprintf(name, 260, "%s", reinterpret_cast<const char*>(p + last + 1));
  if (directory) {
    int n = last < 0 ? 0 : std::min(last, 259);
    std::memcpy(directory, p, size_t(n));
    directory[n] = 0;
  }
}

int MatchArchivePattern(const char* nameText, const char* patternText, const Archive* archive) {
  const int charSet = archive ? archive->charSet : 0;
  const uint8_t* n = reinterpret_cast<const uint8_t*>(nameText);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(patternText);
  for (;;) {
    if (*n == 0 && *p == 0) return 0;
    if (IsArchiveLeadByte(charSet, *p) && p[1]) {
      if (n[0] != p[0] || n[0] == 0 || n[1] != p[1]) return -1;
      n += 2;
      p += 2;
    } else if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == 0) return 0;
      // No backtracking: the star stops at the first byte equal to the next one.
      while (*n && *n != *p) ++n;
      if (*n == 0) return -1;
      ++n;
      ++p;
    } else if (*p == '?') {
      if (*n == 0) return -1;
      ++n;
      ++p;
    } else {
      if (*n != *p) return -1;
      ++n;
      ++p;
    }
    if (*p == 0 ? *n != 0 : *n == 0) return -1;
  }
}

void FreeArchiveFind(ArchiveFind* find) { delete find; }

namespace {

// Upper-cases ASCII letters, stepping over double-byte characters whole.
void UpperArchiveText(char* text, int charSet) {
  uint8_t* p = reinterpret_cast<uint8_t*>(text);
  for (; *p; ++p) {
    if (IsArchiveLeadByte(charSet, *p) && p[1]) ++p;
    else if (*p >= 'a' && *p <= 'z') *p = uint8_t(*p - 'a' + 'A');
  }
}

}  // namespace

int MatchNextArchiveEntry(ArchiveFind* find, FileFindInfo* info) {
  if (find == nullptr || find->archive == nullptr) return -1;
  Archive* a = find->archive;
  CompletePendingLoad(a);
  const uint8_t* dir = ArchiveDirEntryAt(a, find->directory);
  if (dir == nullptr) return -1;
  const int pseudo = IsRootDir(dir) ? 1 : 2;
  // Entries that run past the table do not count.
  int64_t count = LoadLe32(dir + DXA_DIR_COUNT);
  const int64_t total = pseudo + count;
  char search[1028];
  for (int64_t pos = find->position; pos < total; ++pos) {
    const uint8_t* e = nullptr;
    const char* candidate;
    if (pos < pseudo) {
      candidate = pos == 0 ? "." : "..";
    } else {
      e = DirectoryEntry(a, dir, uint32_t(pos - pseudo));
      int units = 0;
      const uint8_t* s = e ? ArchiveSearchNameAt(a, LoadLe32(e + DXA_ENTRY_NAME), &units, nullptr) : nullptr;
      if (s == nullptr) break;
      if (units * 4 >= int(sizeof search)) units = int(sizeof search / 4) - 1;
      std::memcpy(search, s, size_t(units) * 4);
      search[units * 4] = 0;
      candidate = search;
    }
    if (MatchArchivePattern(candidate, find->pattern, a) != 0) continue;
    find->position = int(pos);
    if (info) {
      std::memset(info, 0, sizeof *info);
      if (e == nullptr) {
        std::strcpy(info->name, pos == 0 ? "." : "..");
        info->isDirectory = 1;
      } else {
        ArchiveFileEntry fe;
        DecodeArchiveFileEntry(a, e, &fe);
        GetArchiveStoredName(a, fe.nameOffset, info->name, sizeof info->name);
        info->isDirectory = (fe.attributes & kArchiveDirAttribute) ? 1 : 0;
        info->sizeLow = int(fe.size);
        ToLocalFileDate(fe.created, &info->created);
        ToLocalFileDate(fe.written, &info->lastWrite);
      }
    }
    return 0;
  }
  find->position = int(std::min<int64_t>(total, 0x7FFFFFFF));
  return -1;
}

ArchiveFind* FindFirstInArchive(Archive* archive, const char* pattern, FileFindInfo* info) {
  if (archive == nullptr || pattern == nullptr || !IsArchiveOpen(*archive)) return nullptr;
  CompletePendingLoad(archive);
  auto* find = new ArchiveFind;
  find->archive = archive;
  char name[260], directory[260];
  SplitArchivePath(pattern, archive, name, directory);
  UpperArchiveText(name, archive->charSet);
  UpperArchiveText(directory, archive->charSet);
  const uint32_t remembered = archive->currentDir;
  if (directory[0] != 0) {
    if (ChangeArchiveDirectory(archive, directory, 0, nullptr) != 0) {
      archive->currentDir = remembered;
      delete find;
      return nullptr;
    }
  }
  find->directory = archive->currentDir;
  archive->currentDir = remembered;
  std::memcpy(find->pattern, name, sizeof find->pattern);
  find->position = 0;
  if (MatchNextArchiveEntry(find, info) != 0) {
    delete find;
    return nullptr;
  }
  ++find->position;
  return find;
}

int FindNextInArchive(ArchiveFind* find, FileFindInfo* info) {
  if (MatchNextArchiveEntry(find, info) != 0) return -1;
  ++find->position;
  return 0;
}

// ===========================================================================
// Member streams
// ===========================================================================

int OpenArchiveMember(ArchiveMember* member, Archive* archive, const char* path, int async) {
  if (LocateArchiveMember(member, archive, path, async) != 0) return -1;
  return FillArchiveMember(member);
}

int LocateArchiveMember(ArchiveMember* member, Archive* archive, const char* path, int async) {
  if (member == nullptr) return -1;
  *member = ArchiveMember{};
  const uint8_t* raw = FindArchiveFileEntry(path, archive);
  if (raw == nullptr) return -1;
  ArchiveFileEntry e;
  DecodeArchiveFileEntry(archive, raw, &e);
  const bool compressed = archive->version >= 2 && e.packedSize != kArchiveNone;
  // The bytes must lie inside the archive, and sizes must fit our positions.
  const uint64_t start = uint64_t(archive->dataOffset) + e.dataOffset;
  const uint64_t length = compressed ? e.packedSize : e.size;
  if (start + length > archive->archiveSize || e.size > 0x7FFFFFFFu) return -1;
  // A reference takes at least 4 code bytes per 8195 bytes it writes: a
  // decoded size beyond that is damage, refused before the buffer is made.
  if (compressed && (length < uint64_t(kArchiveLzHeadSize) ||
                     uint64_t(e.size) > (length - kArchiveLzHeadSize) * 2049))
    return -1;

  member->archive = archive;
  member->entry = e;
  member->hasEntry = 1;
  member->async = async;
  member->isCompressed = compressed ? 1 : 0;
  return 0;
}

int FillArchiveMember(ArchiveMember* member) {
  if (member == nullptr || !member->hasEntry) return -1;
  if (!member->isCompressed) return 0;
  const LayerReading reading;  // the decode is part of the file's read
  const Archive* archive = member->archive;
  const ArchiveFileEntry& e = member->entry;
  const uint64_t start = uint64_t(archive->dataOffset) + e.dataOffset;
  const uint64_t length = e.packedSize;
  member->decoded.assign(e.size, 0);
  int64_t decoded;
  if (archive->inMemory) {
    decoded = DecodeArchiveBlockChecked(archive->image + start, size_t(length), member->decoded.data(), e.size);
  } else {
    std::vector<uint8_t> packed(size_t(length), 0);
    if (ReadArchiveBytesAt(archive, int64_t(start), packed.data(), int(length)) != int(length)) {
      *member = ArchiveMember{};
      return -1;
    }
    decoded = DecodeArchiveBlockChecked(packed.data(), packed.size(), member->decoded.data(), e.size);
  }
  // A block that does not decode to exactly the entry's size is damaged.
  if (decoded != int64_t(e.size)) {
    *member = ArchiveMember{};
    return -1;
  }
  return 0;
}

int ReadArchiveMember(ArchiveMember* member, void* dest, int count) {
  if (member == nullptr || !member->hasEntry || dest == nullptr) return 0;
  CompleteArchiveMemberRead(member);
  if (member->atEnd) return 0;
  const int size = int(member->entry.size);
  if (member->position >= size) {
    member->atEnd = 1;
    return 0;
  }
  if (count <= 0) return 0;
  int n = std::min(count, size - member->position);
  Archive* a = member->archive;
  const uint64_t start = uint64_t(a->dataOffset) + member->entry.dataOffset;
  if (member->isCompressed) {
    std::memcpy(dest, member->decoded.data() + member->position, size_t(n));
  } else if (a->inMemory) {
    std::memcpy(dest, a->image + start + uint64_t(member->position), size_t(n));
  } else {
    // At its own offset: other threads read the same archive meanwhile.
    n = ReadArchiveBytesAt(a, int64_t(start) + member->position, dest, n);  // a short read reports what it got
  }
  member->position += n;
  member->atEnd = 0;
  return n;
}

int SeekArchiveMember(ArchiveMember* member, int offset, int origin) {
  if (member == nullptr || !member->hasEntry) return -1;
  CompleteArchiveMemberRead(member);
  int64_t size = member->entry.size;
  int64_t target = offset;
  if (origin == 1) target += member->position;
  else if (origin == 2) target += size;
  if (target < 0) target = 0;
  if (target > size) target = size;
  member->position = int(target);
  member->atEnd = 0;
  return 0;
}

int TellArchiveMember(ArchiveMember* member) {
  if (member == nullptr || !member->hasEntry) return -1;
  CompleteArchiveMemberRead(member);
  return member->position;
}

int IsArchiveMemberAtEnd(ArchiveMember* member) {
  if (member == nullptr || !member->hasEntry) return -1;
  CompleteArchiveMemberRead(member);
  return member->atEnd ? -1 : 0;
}

// Member reads are served at once (the game never reads members
// asynchronously), so nothing is ever pending here.
int CompleteArchiveMemberRead(ArchiveMember* member) {
  (void)member;
  return 1;
}

int CloseArchiveMember(ArchiveMember* member) {
  if (member == nullptr) return -1;
  *member = ArchiveMember{};
  return 0;
}

int GetArchiveMemberSize(ArchiveMember* member) {
  if (member == nullptr || !member->hasEntry) return -1;
  return int(member->entry.size);
}
