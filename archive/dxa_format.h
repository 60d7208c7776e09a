// The DXA archive format as both sides see it: the game's reader and our
// pack tool include this one header, so the scrambling constants and the
// table layout can never drift apart.
//
// Every number in an archive is little-endian; every byte of the file is
// XORed with key byte (absolute offset mod 12).
#pragma once

#include <cstdint>
#include <cstring>

// ---------------------------------------------------------------------------
// Fixed values of the format
// ---------------------------------------------------------------------------

// Filled into all twelve key bytes when no key string is set.
constexpr uint8_t kArchiveKeyFillByte = 0xAA;
// XORed into key bytes 2, 5, 9, 10 and 11 by the key schedule.
constexpr uint8_t kArchiveKeyXor[5] = {0x8B, 0x5E, 0xC3, 0x1D, 0x72};
// Twelve of these, used raw, are tried when the derived key gives no "DX".
constexpr uint8_t kArchiveRetryKeyByte = 0x3C;

constexpr int kArchiveKeyBytes = 12;
constexpr int kArchiveKeyStringMax = 12;          // characters of the key string kept
constexpr uint16_t kArchiveSignature = 0x5844;    // "DX"
constexpr int kArchiveMaxVersion = 4;
constexpr uint32_t kArchiveNone = 0xFFFFFFFFu;    // "no parent", "stored uncompressed"
constexpr uint32_t kArchiveDirAttribute = 0x10;
constexpr uint32_t kArchiveFileAttribute = 0x20;  // what the pack tool gives plain files

constexpr int kArchiveHeaderSizeOld = 24;         // versions 0 to 3
constexpr int kArchiveHeaderSizeV4 = 28;          // version 4 adds the code page
constexpr int kArchiveEntrySizeOld = 40;          // versions 0 and 1
constexpr int kArchiveEntrySizeNew = 44;          // version 2 on: compressed size
constexpr int kArchiveDirEntrySize = 16;
constexpr int kArchiveLzHeadSize = 9;

// Root-entry convention. The file table starts with an entry for the root
// itself (empty name at name offset 0, directory attribute, data offset 0),
// so the root's directory entry names file-table offset 0 as its own entry
// and no other directory can ever sit at offset 0. The reader also accepts
// 0xFFFFFFFF there, as the format allows.
constexpr uint32_t kArchiveRootOwnEntry = 0;

inline int ArchiveEntrySize(int version) {
  return version >= 2 ? kArchiveEntrySizeNew : kArchiveEntrySizeOld;
}
inline int ArchiveHeaderSize(int version) {
  return version >= 4 ? kArchiveHeaderSizeV4 : kArchiveHeaderSizeOld;
}

// Field offsets inside the records.
enum ArchiveHeaderField : int {
  DXA_HEAD_SIGNATURE = 0, DXA_HEAD_VERSION = 2, DXA_HEAD_TABLE_SIZE = 4,
  DXA_HEAD_DATA_OFFSET = 8, DXA_HEAD_TABLE_OFFSET = 12, DXA_HEAD_FILE_TABLE = 16,
  DXA_HEAD_DIR_TABLE = 20, DXA_HEAD_CODE_PAGE = 24,
};
enum ArchiveEntryField : int {
  DXA_ENTRY_NAME = 0, DXA_ENTRY_ATTRIBUTES = 4, DXA_ENTRY_CREATED = 8,
  DXA_ENTRY_ACCESSED = 16, DXA_ENTRY_WRITTEN = 24, DXA_ENTRY_DATA = 32,
  DXA_ENTRY_SIZE = 36, DXA_ENTRY_PACKED = 40,
};
enum ArchiveDirField : int {
  DXA_DIR_OWN_ENTRY = 0, DXA_DIR_PARENT = 4, DXA_DIR_COUNT = 8, DXA_DIR_FIRST = 12,
};

// ---------------------------------------------------------------------------
// Little-endian access without alignment assumptions
// ---------------------------------------------------------------------------

inline uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t LoadLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint64_t LoadLe64(const uint8_t* p) { return LoadLe32(p) | uint64_t(LoadLe32(p + 4)) << 32; }
inline void StoreLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
inline void StoreLe16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void StoreLe64(uint8_t* p, uint64_t v) { StoreLe32(p, uint32_t(v)); StoreLe32(p + 4, uint32_t(v >> 32)); }

// ---------------------------------------------------------------------------
// Character sets inside an archive
// ---------------------------------------------------------------------------

enum ArchiveCharSet : int {
  DXA_CHARSET_DEFAULT = 0, DXA_CHARSET_SHIFT_JIS = 1, DXA_CHARSET_KOREAN = 2,
  DXA_CHARSET_BIG5 = 3, DXA_CHARSET_GBK = 4,
};

inline int ArchiveCharSetFromCodePage(uint32_t codePage) {
  switch (codePage) {
    case 932: return DXA_CHARSET_SHIFT_JIS;
    case 949: return DXA_CHARSET_KOREAN;
    case 950: return DXA_CHARSET_BIG5;
    case 936: return DXA_CHARSET_GBK;
    default: return DXA_CHARSET_DEFAULT;
  }
}

inline bool IsArchiveSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

inline bool IsArchiveLeadByte(int charSet, uint8_t b) {
  if (charSet >= DXA_CHARSET_KOREAN) return b >= 0x80;
  return IsArchiveSjisLead(b);
}
