// DXA archives: the key schedule, the scrambling, the search keys of names,
// and the three ways to open an archive (streamed from its file, loaded whole,
// or over an image the caller holds).
//
// Every offset and size taken from a header is checked against the archive
// before use: a damaged archive fails to open, and no table access can leave
// the table block.
//
// Index
//   Key and scrambling ........ DeriveArchiveKey, XorArchiveBytes, ReadArchiveBytes
//   Name keys ................. BuildArchiveNameKey
//   Table access .............. ArchiveFileEntryAt, ArchiveDirEntryAt, names
//   Header .................... ParseArchiveHeader, ReadHeaderWithRetry
//   Opening and closing ....... OpenArchiveFile, LoadArchiveFile, OpenArchiveImage,
//                               FinishArchiveLoad, CloseArchive

#include <cstring>
#include <thread>

#include "archive/archive_state.h"

// ===========================================================================
// Key and scrambling
// ===========================================================================

namespace {

inline uint8_t SwapHalves(uint8_t b) { return uint8_t((b << 4) | (b >> 4)); }
inline uint8_t RotateRight(uint8_t b, int n) { return uint8_t((b >> n) | (b << (8 - n))); }
inline uint8_t RotateLeft(uint8_t b, int n) { return uint8_t((b << n) | (b >> (8 - n))); }

}  // namespace

void DeriveArchiveKey(const char* keyString, uint8_t key[kArchiveKeyBytes]) {
  // An empty string cannot be repeated to twelve bytes; it means "no key".
  if (keyString == nullptr || keyString[0] == 0) {
    std::memset(key, kArchiveKeyFillByte, kArchiveKeyBytes);
  } else {
    size_t len = std::strlen(keyString);
    for (int i = 0; i < kArchiveKeyBytes; ++i) key[i] = uint8_t(keyString[size_t(i) % len]);
  }
  key[0] = uint8_t(~key[0]);
  key[1] = SwapHalves(key[1]);
  key[2] ^= kArchiveKeyXor[0];
  key[3] = uint8_t(~SwapHalves(key[3]));
  key[4] = uint8_t(~key[4]);
  key[5] ^= kArchiveKeyXor[1];
  key[6] = uint8_t(~key[6]);
  key[7] = uint8_t(~RotateRight(key[7], 3));
  key[8] = RotateLeft(key[8], 3);
  key[9] ^= kArchiveKeyXor[2];
  key[10] = uint8_t(SwapHalves(key[10]) ^ kArchiveKeyXor[3]);
  key[11] ^= kArchiveKeyXor[4];
}

void XorArchiveBytes(int count, void* buffer, uint32_t offset, const uint8_t key[kArchiveKeyBytes]) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  if (p == nullptr || count <= 0) return;
  int k = int(offset % kArchiveKeyBytes);
  int i = 0;
  // Bring the key phase to 0, then work in whole 12-byte strides.
  while (i < count && k != 0) {
    p[i++] ^= key[k];
    k = (k + 1) % kArchiveKeyBytes;
  }
  for (; i + kArchiveKeyBytes <= count; i += kArchiveKeyBytes)
    for (int j = 0; j < kArchiveKeyBytes; ++j) p[i + j] ^= key[j];
  for (int j = 0; i < count; ++i, ++j) p[i] ^= key[j];
}

int ReadArchiveBytes(int64_t position, StreamHandle file, void* dest, int count,
                     const uint8_t key[kArchiveKeyBytes]) {
  if (count <= 0) return 0;
  const LayerReading reading;
  if (position < 0) position = TellDiskFile(file);
  int got = ReadDiskFile(dest, 1, count, file);
  while (IsDiskFileIdle(file) == 0) std::this_thread::yield();
  // An asynchronous read reports the asked count at once; the thread knows
  // what really arrived.
  int arrived = GetDiskFileLastReadBytes(file);
  if (arrived >= 0 && arrived < got) got = arrived;
  if (got < 0) got = 0;
  if (got < count) std::memset(static_cast<uint8_t*>(dest) + got, 0, size_t(count - got));
  XorArchiveBytes(got, dest, uint32_t(position), key);
  return got;
}

int ReadArchiveBytesAt(const Archive* archive, int64_t position, void* dest, int count) {
  if (archive == nullptr || count <= 0) return 0;
  int got = ReadDiskFileAt(archive->file, dest, count, position);
  if (got < count) std::memset(static_cast<uint8_t*>(dest) + got, 0, size_t(count - got));
  XorArchiveBytes(got, dest, uint32_t(position), archive->key);
  return got;
}

// ===========================================================================
// Name keys
// ===========================================================================

namespace {

// Builds the key of the text's first component; returns the bytes consumed
// (which differ from the length only when an absurdly long name is cut).
int BuildNameKeyInternal(ArchiveNameKey* key, int charSet, const char* text, int* length) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  constexpr int kMaxLen = int(sizeof key->name) - 4;
  int len = 0;
  int consumed = 0;
  uint32_t sum = 0;
  while (p[consumed] != 0 && p[consumed] != '\\' && p[consumed] != '/') {
    uint8_t b = p[consumed];
    // A lead byte before the terminator is taken alone: never step past the end.
    if (IsArchiveLeadByte(charSet, b) && p[consumed + 1] != 0) {
      if (len + 2 <= kMaxLen) {
        key->name[len++] = b;
        key->name[len++] = p[consumed + 1];
        sum += b + p[consumed + 1];
      }
      consumed += 2;
    } else {
      if (b >= 'a' && b <= 'z') b = uint8_t(b - 'a' + 'A');
      if (len + 1 <= kMaxLen) {
        key->name[len++] = b;
        sum += b;
      }
      consumed += 1;
    }
  }
  int units = (len + 4) / 4;
  std::memset(key->name + len, 0, size_t(units * 4 - len));
  key->units = uint16_t(units);
  key->checksum = uint16_t(sum);
  if (length) *length = len;
  return consumed;
}

}  // namespace

int BuildArchiveNameKeyForCharSet(ArchiveNameKey* key, int charSet, const char* text, int* length) {
  BuildNameKeyInternal(key, charSet, text ? text : "", length);
  return 0;
}

int BuildArchiveNameKey(ArchiveNameKey* key, const Archive* archive, const char* text, int* length) {
  return BuildArchiveNameKeyForCharSet(key, archive ? archive->charSet : 0, text, length);
}

// Shared with the directory walk, which must step over whole components.
int BuildArchiveNameKeyConsumed(ArchiveNameKey* key, int charSet, const char* text, int* length) {
  return BuildNameKeyInternal(key, charSet, text, length);
}

// ===========================================================================
// Table access
// ===========================================================================

namespace {

inline const uint8_t* TableRecordAt(const Archive* a, uint32_t section, uint32_t offset, uint32_t bytes) {
  if (a == nullptr || a->table == nullptr) return nullptr;
  uint64_t end = uint64_t(section) + offset + bytes;
  if (end > a->tableSize) return nullptr;
  return a->table + section + offset;
}

}  // namespace

const uint8_t* ArchiveFileEntryAt(const Archive* archive, uint32_t offset) {
  if (archive == nullptr) return nullptr;
  return TableRecordAt(archive, archive->fileTableOffset, offset,
                       uint32_t(ArchiveEntrySize(archive->version)));
}

const uint8_t* ArchiveDirEntryAt(const Archive* archive, uint32_t offset) {
  if (archive == nullptr) return nullptr;
  return TableRecordAt(archive, archive->dirTableOffset, offset, kArchiveDirEntrySize);
}

int DecodeArchiveFileEntry(const Archive* archive, const uint8_t* raw, ArchiveFileEntry* out) {
  if (archive == nullptr || raw == nullptr || out == nullptr) return -1;
  out->nameOffset = LoadLe32(raw + DXA_ENTRY_NAME);
  out->attributes = LoadLe32(raw + DXA_ENTRY_ATTRIBUTES);
  out->created = LoadLe64(raw + DXA_ENTRY_CREATED);
  out->accessed = LoadLe64(raw + DXA_ENTRY_ACCESSED);
  out->written = LoadLe64(raw + DXA_ENTRY_WRITTEN);
  out->dataOffset = LoadLe32(raw + DXA_ENTRY_DATA);
  out->size = LoadLe32(raw + DXA_ENTRY_SIZE);
  out->packedSize = archive->version >= 2 ? LoadLe32(raw + DXA_ENTRY_PACKED) : kArchiveNone;
  return 0;
}

// The search name of a name record (units * 4 bytes), or null when the
// record does not fit in the table block.
const uint8_t* ArchiveSearchNameAt(const Archive* archive, uint32_t nameOffset, int* units, int* checksum) {
  const uint8_t* head = TableRecordAt(archive, 0, nameOffset, 4);
  if (head == nullptr) return nullptr;
  uint32_t u = LoadLe16(head);
  if (TableRecordAt(archive, 0, nameOffset, 4 + u * 4) == nullptr) return nullptr;
  if (units) *units = int(u);
  if (checksum) *checksum = LoadLe16(head + 2);
  return head + 4;
}

int GetArchiveStoredName(const Archive* archive, uint32_t nameOffset, char* out, int outSize) {
  if (out == nullptr || outSize <= 0) return -1;
  out[0] = 0;
  int units = 0;
  const uint8_t* search = ArchiveSearchNameAt(archive, nameOffset, &units, nullptr);
  if (search == nullptr) return -1;
  const uint8_t* p = search + units * 4;
  const uint8_t* end = archive->table + archive->tableSize;
  int n = 0;
  while (p + n < end && p[n] != 0 && n < outSize - 1) {
    out[n] = char(p[n]);
    ++n;
  }
  out[n] = 0;
  return n;
}

// ===========================================================================
// Header
// ===========================================================================

namespace {

bool HasSignature(const uint8_t* head) { return LoadLe16(head + DXA_HEAD_SIGNATURE) == kArchiveSignature; }

// Takes the header fields from the unscrambled first bytes and checks that
// the table block and its tables lie inside an archive of archiveSize bytes.
bool ParseArchiveHeader(Archive* a, const uint8_t* head, uint64_t archiveSize) {
  a->signature = LoadLe16(head + DXA_HEAD_SIGNATURE);
  a->version = LoadLe16(head + DXA_HEAD_VERSION);
  if (a->signature != kArchiveSignature || a->version > kArchiveMaxVersion) return false;
  a->tableSize = LoadLe32(head + DXA_HEAD_TABLE_SIZE);
  a->dataOffset = LoadLe32(head + DXA_HEAD_DATA_OFFSET);
  a->tableOffset = LoadLe32(head + DXA_HEAD_TABLE_OFFSET);
  a->fileTableOffset = LoadLe32(head + DXA_HEAD_FILE_TABLE);
  a->dirTableOffset = LoadLe32(head + DXA_HEAD_DIR_TABLE);
  a->codePage = a->version >= 4 ? LoadLe32(head + DXA_HEAD_CODE_PAGE) : 0;
  a->charSet = a->version >= 4 ? ArchiveCharSetFromCodePage(a->codePage) : DXA_CHARSET_DEFAULT;
  if (uint64_t(a->tableOffset) + a->tableSize > archiveSize) return false;
  if (a->dataOffset > archiveSize) return false;
  if (a->fileTableOffset > a->tableSize) return false;
  // The root's directory entry must be there.
  if (uint64_t(a->dirTableOffset) + kArchiveDirEntrySize > a->tableSize) return false;
  return true;
}

// Reads the 8-byte head at offset 0, trying the retry key when the derived
// key gives no signature, then the rest of the header. Leaves the key that
// worked in a->key.
bool ReadHeaderWithRetry(Archive* a, StreamHandle file, uint8_t head[kArchiveHeaderSizeV4]) {
  std::memset(head, 0, kArchiveHeaderSizeV4);
  SeekDiskFile(file, 0, 0);
  ReadArchiveBytes(0, file, head, 8, a->key);
  if (!HasSignature(head)) {
    std::memset(a->key, kArchiveRetryKeyByte, kArchiveKeyBytes);
    SeekDiskFile(file, 0, 0);
    ReadArchiveBytes(0, file, head, 8, a->key);
  }
  if (!HasSignature(head) || LoadLe16(head + DXA_HEAD_VERSION) > kArchiveMaxVersion) return false;
  int rest = ArchiveHeaderSize(LoadLe16(head + DXA_HEAD_VERSION)) - 8;
  return ReadArchiveBytes(8, file, head + 8, rest, a->key) == rest;
}

void FailStreamedOpen(Archive* a, StreamHandle file) {
  if (file != 0) CloseDiskFile(file);
  *a = Archive{};
}

}  // namespace

// ===========================================================================
// Opening and closing
// ===========================================================================

void ClearArchiveState(Archive* archive) {
  if (archive) *archive = Archive{};
}

int OpenArchiveFile(Archive* archive, const char* path, const char* keyString) {
  if (archive == nullptr || IsArchiveOpen(*archive)) return -1;
  *archive = Archive{};
  StreamHandle file = OpenDiskFile(path, 0, 1, 1);
  if (file == 0) return -1;
  DeriveArchiveKey(keyString, archive->key);
  uint8_t head[kArchiveHeaderSizeV4];
  int size = GetDiskFileSize(file);
  if (!ReadHeaderWithRetry(archive, file, head) || !ParseArchiveHeader(archive, head, uint64_t(size))) {
    FailStreamedOpen(archive, file);
    return -1;
  }
  archive->ownedTable.assign(archive->tableSize, 0);
  SeekDiskFile(file, int(archive->tableOffset), 0);
  if (ReadArchiveBytes(archive->tableOffset, file, archive->ownedTable.data(), int(archive->tableSize),
                       archive->key) != int(archive->tableSize)) {
    FailStreamedOpen(archive, file);
    return -1;
  }
  archive->table = archive->ownedTable.data();
  archive->file = file;
  archive->archiveSize = uint32_t(size);
  archive->currentDir = 0;
  return 0;
}

int LoadArchiveFile(Archive* archive, const char* path, const char* keyString, int async) {
  if (archive == nullptr || IsArchiveOpen(*archive)) return -1;
  *archive = Archive{};
  DeriveArchiveKey(keyString, archive->key);
  StreamHandle file = OpenDiskFile(path, 0, 1, 1);
  if (file == 0) return -1;
  int size = GetDiskFileSize(file);
  uint8_t head[kArchiveHeaderSizeV4];
  if (size <= 0 || !ReadHeaderWithRetry(archive, file, head) ||
      !ParseArchiveHeader(archive, head, uint64_t(size))) {
    FailStreamedOpen(archive, file);
    return -1;
  }
  archive->ownedTable.assign(archive->tableSize, 0);
  SeekDiskFile(file, int(archive->tableOffset), 0);
  if (ReadArchiveBytes(archive->tableOffset, file, archive->ownedTable.data(), int(archive->tableSize),
                       archive->key) != int(archive->tableSize)) {
    FailStreamedOpen(archive, file);
    return -1;
  }
  archive->table = archive->ownedTable.data();
  archive->ownedImage.assign(size_t(size), 0);
  SeekDiskFile(file, 0, 0);
  ReadDiskFile(archive->ownedImage.data(), 1, size, file);  // served by the file thread
  archive->loadPending = 1;
  archive->loadFile = file;
  archive->image = archive->ownedImage.data();
  archive->imageSize = size;
  archive->archiveSize = uint32_t(size);
  archive->inMemory = 1;
  archive->callerImage = 0;
  archive->currentDir = 0;
  if (!async) {
    while (FinishArchiveLoad(archive) == 0) std::this_thread::yield();
  }
  return 0;
}

int FinishArchiveLoad(Archive* archive) {
  if (archive == nullptr || !archive->loadPending) return 1;
  if (IsDiskFileIdle(archive->loadFile) == 0) return 0;
  int arrived = GetDiskFileLastReadBytes(archive->loadFile);
  CloseDiskFile(archive->loadFile);
  archive->loadFile = 0;
  // A file that shrank under us: the missing tail stays out of reach.
  if (arrived >= 0 && arrived < archive->imageSize) {
    std::memset(archive->image + arrived, 0, size_t(archive->imageSize - arrived));
    archive->archiveSize = uint32_t(arrived);
  }
  XorArchiveBytes(archive->imageSize, archive->image, 0, archive->key);
  archive->loadPending = 0;
  return 1;
}

int OpenArchiveImage(Archive* archive, void* image, int size, const char* keyString) {
  if (archive == nullptr || IsArchiveOpen(*archive) || image == nullptr || size < 8) return -1;
  *archive = Archive{};
  uint8_t* bytes = static_cast<uint8_t*>(image);
  uint8_t head[kArchiveHeaderSizeV4] = {};
  DeriveArchiveKey(keyString, archive->key);
  std::memcpy(head, bytes, 8);
  XorArchiveBytes(8, head, 0, archive->key);
  if (!HasSignature(head)) {
    std::memset(archive->key, kArchiveRetryKeyByte, kArchiveKeyBytes);
    std::memcpy(head, bytes, 8);
    XorArchiveBytes(8, head, 0, archive->key);
    if (!HasSignature(head)) {
      *archive = Archive{};
      return -1;
    }
  }
  int headerSize = ArchiveHeaderSize(LoadLe16(head + DXA_HEAD_VERSION));
  if (size < headerSize) {
    *archive = Archive{};
    return -1;
  }
  XorArchiveBytes(size, bytes, 0, archive->key);
  if (!ParseArchiveHeader(archive, bytes, uint64_t(size))) {
    XorArchiveBytes(size, bytes, 0, archive->key);  // give the caller its bytes back
    *archive = Archive{};
    return -1;
  }
  archive->image = bytes;
  archive->table = bytes + archive->tableOffset;
  archive->inMemory = 1;
  archive->callerImage = 1;
  archive->imageSize = size;
  archive->archiveSize = uint32_t(size);
  archive->currentDir = 0;
  return 0;
}

int CloseArchive(Archive* archive) {
  if (archive == nullptr || !IsArchiveOpen(*archive)) return 0;
  while (FinishArchiveLoad(archive) == 0) std::this_thread::yield();
  if (archive->file != 0) CloseDiskFile(archive->file);
  if (archive->callerImage && archive->image)
    XorArchiveBytes(archive->imageSize, archive->image, 0, archive->key);
  *archive = Archive{};
  return 0;
}

void CloseAndClearArchive(Archive* archive) {
  CloseArchive(archive);
  ClearArchiveState(archive);
}

uint8_t* GetArchiveImage(Archive* archive) {
  if (archive == nullptr) return nullptr;
  while (FinishArchiveLoad(archive) == 0) std::this_thread::yield();
  return archive->inMemory ? archive->image : nullptr;
}
