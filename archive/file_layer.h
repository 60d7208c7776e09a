// The file layer: every file the game and the kit read goes through here,
// from a loose folder or from the DXA archive that stands in for it.
//
// Index
//   Records ............ StreamHandle, FileFindInfo, StreamFunctionTable, MemoryStream
//   Stream table ....... install, built-in sets, key and settings
//   Game-facing calls .. open, read, seek, read line, find
//   Forwarding ......... the twelve slot entry points the kit's loaders call
//   Memory streams ..... the in-memory source with the same operations
//   Disk set ........... plain disk files and files with a file thread
//   Archives ........... key, scrambling, name keys, open and close
//   LZ blocks .......... the archive's compression
//   Archive layer ...... cache, path resolution and the archive-layer set
//   Inside an archive .. directories, look-up, finds and member streams
//
// Results follow the kit: 0 or a value on success, -1 on failure; a
// StreamHandle of 0 is a failed open. Game paths use '\', any letter case
// and Shift-JIS names; they are rooted at the game folder (a leading '\'
// names the game folder itself) and never reach outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/dxa_format.h"

// ===========================================================================
// Records
// ===========================================================================

using StreamHandle = int;  // 0 = failure; carries a tag, a check number and a slot

struct FileDate {
  int year, month, day, hour, minute, second;  // local time
};

struct FileFindInfo {
  char name[260];   // stored name without its folder, zero-terminated
  int isDirectory;  // 0 or 1
  int sizeLow;
  int sizeHigh;
  FileDate created;
  FileDate lastWrite;
};

struct StreamFunctionTable {
  StreamHandle (*open)(const char* path, int cache, int unused, int async);
  int (*close)(StreamHandle handle);
  int (*tell)(StreamHandle handle);
  int (*seek)(StreamHandle handle, int offset, int origin);
  int (*read)(void* dest, int elementSize, int count, StreamHandle handle);
  int (*atEnd)(StreamHandle handle);   // -1 once a read found nothing left
  int (*isIdle)(StreamHandle handle);  // 1 when no asynchronous read is pending
  int (*setDirectory)(const char* path);
  int (*getDirectory)(char* buffer);   // buffer of 260 bytes
  int (*findFirst)(const char* pattern, FileFindInfo* info);
  int (*findNext)(int findHandle, FileFindInfo* info);
  int (*findClose)(int findHandle);
};

struct MemoryStream {
  const uint8_t* data;  // not owned
  int size;
  int position;
  int atEnd;            // 1 after a read that found nothing left
};

// The kit's six-operation adaptor over a source (a StreamHandle* or a MemoryStream*).
struct StreamOps {
  int (*tell)(void* source);
  int (*seek)(void* source, int offset, int origin);
  int (*read)(void* dest, int elementSize, int count, void* source);
  int (*atEnd)(void* source);
  int (*isIdle)(void* source);
  int (*close)(void* source);
};
extern const StreamOps kHandleStreamOps;  // source: StreamHandle*
extern const StreamOps kMemoryStreamOps;  // source: MemoryStream* (close frees it)

// ===========================================================================
// Stream table
// ===========================================================================

int InstallStreamTable(const StreamFunctionTable* table);  // null: the built-in set of the flag
int IsBuiltInStreamTable();                               // 1 when the built-in set is installed
int SetArchiveLayerEnabled(int on);                       // also connects the kit's file reader; forgets damaged archives
int SetArchiveKey(const char* key);                       // null or "": the default key
int SetArchiveExtension(const char* extension);           // null, "" or too long: "DXA"
int SetArchivePriority(int priority);                     // 0 archive first, else disk first
const StreamFunctionTable& ArchiveLayerSet();
const StreamFunctionTable& DiskSet();

// Hands the kit a reader that goes through the installed stream table, so
// pictures, sounds and movies load from archives as well as loose files.
void ConnectFileLayerToKit();
int ReadGameFileThroughLayer(const char* gamePath, std::vector<unsigned char>& out);
int ReadGameFileHeadThroughLayer(const char* gamePath, size_t most, std::vector<unsigned char>& out, size_t& whole);
// Waits of the game's thread on the layer's lock while another thread held
// it over a file's bytes being read, since the last take (tests).
int TakeFileLayerReadWaits();

// ===========================================================================
// Game-facing calls
// ===========================================================================

StreamHandle OpenStreamFile(const char* path, int async);
int GetStreamFileSize(const char* path);  // -1 when it cannot be opened
int CloseStreamFile(StreamHandle handle);
int TellStreamFile(StreamHandle handle);
int SeekStreamFile(StreamHandle handle, int offset, int origin);
int ReadStreamFile(void* buffer, int size, StreamHandle handle);  // bytes read
int IsStreamIdle(StreamHandle handle);
int IsStreamAtEnd(StreamHandle handle);  // compares positions: 1 at the end
int ReadStreamLine(char* buffer, int size, StreamHandle handle);  // bytes stored, -1 at the end
int ReadStreamChar(StreamHandle handle);  // next byte as a signed char, -1 at the end
int FindFirstStreamFile(const char* pattern, FileFindInfo* info);
int FindNextStreamFile(int findHandle, FileFindInfo* info);
int FindCloseStreamFile(int findHandle);

// ===========================================================================
// Forwarding entry points (call whatever the slot holds now)
// ===========================================================================

StreamHandle StreamOpen(const char* path, int cache, int unused, int async);
int StreamClose(StreamHandle handle);
int StreamTell(StreamHandle handle);
int StreamSeek(StreamHandle handle, int offset, int origin);
int StreamRead(void* dest, int elementSize, int count, StreamHandle handle);
int StreamAtEnd(StreamHandle handle);
int StreamIdle(StreamHandle handle);
int StreamSetDirectory(const char* path);
int StreamGetDirectory(char* buffer);
int StreamFindFirst(const char* pattern, FileFindInfo* info);
int StreamFindNext(int findHandle, FileFindInfo* info);
int StreamFindClose(int findHandle);

// ===========================================================================
// Memory streams
// ===========================================================================

MemoryStream* CreateMemoryStream(const void* data, int size);
int TellMemoryStream(MemoryStream* stream);
int SeekMemoryStream(MemoryStream* stream, int offset, int origin);
int ReadMemoryStream(void* dest, int elementSize, int count, MemoryStream* stream);
int IsMemoryStreamAtEnd(MemoryStream* stream);
int IsMemoryStreamIdle(MemoryStream* stream);
int CloseMemoryStream(MemoryStream* stream);

// ===========================================================================
// Disk set
// ===========================================================================

enum DiskFileCommand : int {
  DISK_OPEN = 0, DISK_CLOSE_HANDLE = 1, DISK_READ = 2, DISK_SEEK = 3, DISK_EXIT = 4,
};
constexpr int kDiskCacheBytes = 0x20000;
constexpr int kDiskFileSlots = 1024;

StreamHandle OpenDiskFile(const char* path, int cache, int unused, int async);
int IsOnDisk(const char* path);  // 1 when the path names something on the disk, as OpenDiskFile looks it up
int CloseDiskFile(StreamHandle file);
int TellDiskFile(StreamHandle file);
int SeekDiskFile(StreamHandle file, int offset, int origin);
int ReadDiskFile(void* dest, int elementSize, int count, StreamHandle file);
int IsDiskFileAtEnd(StreamHandle file);
int IsDiskFileIdle(StreamHandle file);
int SetDiskCurrentDirectory(const char* path);  // non-zero on success
int GetDiskCurrentDirectory(char* buffer);      // length written, 0 on failure
int FindFirstDiskFile(const char* pattern, FileFindInfo* info);
int FindNextDiskFile(int findHandle, FileFindInfo* info);
int FindCloseDiskFile(int findHandle);
void ToLocalFileDate(uint64_t fileTime, FileDate* date);  // 100 ns units since 1601, UTC

// Bytes the file thread really got for the last completed read (a short
// read at a file that shrank shows here), -1 for an unknown handle.
int GetDiskFileLastReadBytes(StreamHandle file);
int GetDiskFileSize(StreamHandle file);  // size taken at open, -1 for an unknown handle
// Reads at an absolute position, on the calling thread and with no
// position of the file's own, so that threads may share one open file.
// Bytes read; a file that ends early gives fewer.
int ReadDiskFileAt(StreamHandle file, void* dest, int count, int64_t at);
// For tests: the read-ahead cache's start offset and valid bytes.
int GetDiskFileCacheState(StreamHandle file, int* cacheStart, int* validBytes);

// ===========================================================================
// Archives
// ===========================================================================

struct ArchiveNameKey {
  uint8_t name[1024];
  uint16_t checksum;
  uint16_t units;
};

// A file entry as decoded from the table (the raw entry stays in the block).
struct ArchiveFileEntry {
  uint32_t nameOffset;
  uint32_t attributes;
  uint64_t created, accessed, written;
  uint32_t dataOffset;
  uint32_t size;
  uint32_t packedSize;  // kArchiveNone: stored
};

struct Archive {
  // header copy
  uint16_t signature = 0, version = 0;
  uint32_t tableSize = 0, dataOffset = 0, tableOffset = 0;
  uint32_t fileTableOffset = 0, dirTableOffset = 0, codePage = 0;
  int charSet = 0;
  StreamHandle file = 0;          // DiskFile of a streamed archive
  uint8_t* image = nullptr;       // unscrambled memory image
  std::vector<uint8_t> ownedImage;
  std::vector<uint8_t> ownedTable;
  const uint8_t* table = nullptr; // table block (owned copy, or inside the image)
  uint32_t currentDir = 0;        // directory-table offset
  uint8_t key[kArchiveKeyBytes] = {};
  int inMemory = 0, callerImage = 0, imageSize = 0;
  int loadPending = 0;
  StreamHandle loadFile = 0;
  uint32_t archiveSize = 0;       // bytes of the whole archive, for range checks
};

inline bool IsArchiveOpen(const Archive& a) { return a.file != 0 || a.image != nullptr; }

void DeriveArchiveKey(const char* keyString, uint8_t key[kArchiveKeyBytes]);
void XorArchiveBytes(int count, void* buffer, uint32_t offset, const uint8_t key[kArchiveKeyBytes]);
// Reads count bytes at the file's position and unscrambles them as bytes from
// the given absolute offset (-1: the position before the read). Bytes not
// delivered are zeroed; the result is the count really read.
int ReadArchiveBytes(int64_t position, StreamHandle file, void* dest, int count,
                     const uint8_t key[kArchiveKeyBytes]);
// The same from an open streamed archive's file at an absolute offset,
// without its file's position: any number of threads may read members at once.
int ReadArchiveBytesAt(const Archive* archive, int64_t position, void* dest, int count);
int BuildArchiveNameKey(ArchiveNameKey* key, const Archive* archive, const char* text, int* length);
int BuildArchiveNameKeyForCharSet(ArchiveNameKey* key, int charSet, const char* text, int* length);
int OpenArchiveFile(Archive* archive, const char* path, const char* keyString);
int LoadArchiveFile(Archive* archive, const char* path, const char* keyString, int async);
int OpenArchiveImage(Archive* archive, void* image, int size, const char* keyString);
int FinishArchiveLoad(Archive* archive);
int CloseArchive(Archive* archive);
void ClearArchiveState(Archive* archive);
void CloseAndClearArchive(Archive* archive);
uint8_t* GetArchiveImage(Archive* archive);

// Bounds-checked access to the tables; null when the record would leave the block.
const uint8_t* ArchiveFileEntryAt(const Archive* archive, uint32_t offset);
const uint8_t* ArchiveDirEntryAt(const Archive* archive, uint32_t offset);
int DecodeArchiveFileEntry(const Archive* archive, const uint8_t* raw, ArchiveFileEntry* out);
// The stored name of a name record (length-limited copy); -1 when out of bounds.
int GetArchiveStoredName(const Archive* archive, uint32_t nameOffset, char* out, int outSize);

// ===========================================================================
// LZ blocks
// ===========================================================================

// Decodes a block into out (which must hold the decoded size); null out only
// returns the decoded size. Trusts the block's own sizes.
int DecodeArchiveBlock(const void* block, void* out);
// The checked form the archive layer uses: never reads past blockBytes nor
// writes past outBytes. Returns the decoded size, or -1 for a damaged block
// (codes past the block, a reference before the output start or past its
// end, distance field 3, output shorter than the head says).
int64_t DecodeArchiveBlockChecked(const uint8_t* block, size_t blockBytes, uint8_t* out,
                                  size_t outBytes);

// ===========================================================================
// Archive layer
// ===========================================================================

constexpr int kArchiveCacheSlots = 512;
constexpr int kOpenFileSlots = 512;
constexpr int kFullPathBytes = 256;

int AcquireArchive(int hint, const char* archivePath, int wholeLoad, int async);
void PurgeArchiveCache();
int DropArchiveReference(int index);
int FindCachedArchive(const char* fullPath);
int ReleaseArchiveByPath(const char* path);
int PreloadArchive(const char* path, int async);
int IsArchiveLoadIdle(const char* path);
int IsFileInArchive(const char* archivePath, const char* innerPath);
int GetArchiveReferenceCount(int index);  // -1 for a free entry
Archive* GetCachedArchive(int index);

// Full path: upper case, '\' separators, rooted at the game folder and
// written without a leading separator ("" is the game folder itself).
// -1 for a path that leaves the game folder or does not fit.
int BuildFullPath(char* dest, const char* path);
int ResolveArchiveForPath(const char* path, int* cacheIndex, char* archivePath, char* innerPath);

StreamHandle OpenArchiveLayerFile(const char* path, int cache, int unused, int async);
int CloseArchiveLayerFile(StreamHandle handle);
int TellArchiveLayerFile(StreamHandle handle);
int SeekArchiveLayerFile(StreamHandle handle, int offset, int origin);
int ReadArchiveLayerFile(void* dest, int elementSize, int count, StreamHandle handle);
int IsArchiveLayerAtEnd(StreamHandle handle);
int IsArchiveLayerIdle(StreamHandle handle);
int SetArchiveLayerDirectory(const char* path);
int GetArchiveLayerDirectory(char* buffer);
int FindFirstArchiveLayer(const char* pattern, FileFindInfo* info);
int FindNextArchiveLayer(int findHandle, FileFindInfo* info);
int FindCloseArchiveLayer(int findHandle);
int ReadWholeStreamFile(const char* path, void* buffer, int bufferSize);

// ===========================================================================
// Inside an archive
// ===========================================================================

struct ArchiveMember {
  Archive* archive = nullptr;
  ArchiveFileEntry entry = {};
  int hasEntry = 0;
  std::vector<uint8_t> decoded;   // the whole file of a compressed member
  int isCompressed = 0;
  int atEnd = 0;
  int position = 0;
  int async = 0;
  int pending = 0;                // always 0 here: member reads complete at once
};

struct ArchiveFind {
  Archive* archive = nullptr;
  char pattern[260] = {};
  uint32_t directory = 0;         // directory-table offset searched
  int position = 0;
};

int EnterArchiveDirectory(Archive* archive, const ArchiveNameKey* key);
int ChangeArchiveDirectory(Archive* archive, const char* path, int keep, ArchiveNameKey* failed);
int ChangeArchiveCurrentDirectory(Archive* archive, const char* path);
int GetArchiveDirectoryPath(Archive* archive, char* buffer, int bufferSize);
const uint8_t* FindArchiveFileEntry(const char* path, Archive* archive);
void SplitArchivePath(const char* path, const Archive* archive, char* name, char* directory);
int MatchArchivePattern(const char* name, const char* pattern, const Archive* archive);
int GetArchiveFileInfo(Archive* archive, const char* path, int* offset, int* size);
int ReadArchiveFileInto(Archive* archive, const char* path, void* buffer, int bufferSize);
ArchiveFind* FindFirstInArchive(Archive* archive, const char* pattern, FileFindInfo* info);
int FindNextInArchive(ArchiveFind* find, FileFindInfo* info);
int MatchNextArchiveEntry(ArchiveFind* find, FileFindInfo* info);
void FreeArchiveFind(ArchiveFind* find);

int OpenArchiveMember(ArchiveMember* member, Archive* archive, const char* path, int async);
// OpenArchiveMember in two halves: the look-up, which reads nothing, and
// the read of a compressed member's bytes with their decode (nothing to do
// for a stored one). A failed fill leaves the member closed.
int LocateArchiveMember(ArchiveMember* member, Archive* archive, const char* path, int async);
int FillArchiveMember(ArchiveMember* member);
int ReadArchiveMember(ArchiveMember* member, void* dest, int count);
int SeekArchiveMember(ArchiveMember* member, int offset, int origin);
int TellArchiveMember(ArchiveMember* member);
int IsArchiveMemberAtEnd(ArchiveMember* member);
int CompleteArchiveMemberRead(ArchiveMember* member);
int CloseArchiveMember(ArchiveMember* member);
int GetArchiveMemberSize(ArchiveMember* member);
