// The DXA writer behind our pack tool: LZ encoding, table layout and
// scrambling, plus reading a disk folder into a tree to pack.
//
// Index
//   Names ............. NameUtf8ToSjis, NameSjisToUtf8
//   LZ encoder ........ EncodeArchiveLzBlock
//   Layout ............ BuildArchiveImage
//   Folders ........... ReadFolderTree, PackFolderToArchive

#include "tools/dxa/dxa_writer.h"

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

#include "archive/file_layer.h"

// ===========================================================================
// Names
// ===========================================================================

namespace {

// Converts a name between two encodings through iconv in one call. On any failure, whether
// iconv_open fails or the conversion itself errors, it returns -1 and out is left empty, because
// out is cleared first.
int ConvertName(const char* to, const char* from, const std::string& in, std::string& out) {
  out.clear();
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  // The buffer allows four output bytes per input byte plus slack, so a single iconv call has room
  // for the whole name and no loop over partial output is needed.
  std::string buf(in.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == size_t(-1)) return -1;
  // The bytes actually written are the buffer size minus the room iconv left unused.
  out.assign(buf.data(), buf.size() - dstLeft);
  return 0;
}

}  // namespace

// CP932 is the Windows spelling of Shift-JIS, the encoding names are kept in inside the archive.
int NameUtf8ToSjis(const std::string& utf8, std::string& sjis) { return ConvertName("CP932", "UTF-8", utf8, sjis); }
int NameSjisToUtf8(const std::string& sjis, std::string& utf8) { return ConvertName("UTF-8", "CP932", sjis, utf8); }

// ===========================================================================
// LZ encoder
// ===========================================================================

namespace {

// A match length is stored as length minus 4 in 13 bits (5 in the code byte, 8 in an optional
// extra byte), so 8191 + 4 is the longest match. A distance is stored as distance minus 1 in at
// most 3 bytes, so 2^24 is the farthest.
constexpr size_t kMinMatch = 4;
constexpr size_t kMaxMatch = 8191 + 4;
constexpr size_t kMaxDistance = size_t(1) << 24;
constexpr int kHashBits = 16;
constexpr int kChainDepth = 48;

// Multiplies the four bytes, read little-endian, by a Knuth-style constant and keeps the top
// kHashBits bits. It reads p[0..3], so callers must leave four bytes available.
inline uint32_t Hash4(const uint8_t* p) {
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return (v * 2654435761u) >> (32 - kHashBits);
}

// Gives the number of little-endian bytes the stored distance value needs: below 256 takes 1,
// below 65536 takes 2, otherwise 3.
inline int DistanceBytes(size_t distValue) { return distValue < 0x100 ? 1 : distValue < 0x10000 ? 2 : 3; }

// A match costs the escape byte, the code byte, an extra length byte when length minus 4 exceeds
// 31, and the distance bytes. Example: length 40 at distance 300 costs 2 + 1 + 2 = 5 bytes.
inline size_t MatchCost(size_t length, size_t distance) {
  return 2 + (length - 4 > 31 ? 1 : 0) + size_t(DistanceBytes(distance - 1));
}

}  // namespace

// Greedy LZ encoding with hash chains. A reserved header is followed by literals and by matches,
// each match introduced by an escape byte; a literal equal to the escape is written twice.
std::vector<uint8_t> EncodeArchiveLzBlock(const uint8_t* data, size_t size) {
  // The least frequent byte makes the cheapest escape.
  size_t freq[256] = {};
  // On a tie the lowest byte value wins the escape, because the comparison is strict. An empty
  // input gives escape 0.
  for (size_t i = 0; i < size; ++i) ++freq[data[i]];
  uint8_t escape = 0;
  for (int b = 1; b < 256; ++b)
    if (freq[b] < freq[escape]) escape = uint8_t(b);

  // The header bytes are zeroed now and filled in at the end, once the output size is known.
  std::vector<uint8_t> out(kArchiveLzHeadSize, 0);
  out.reserve(kArchiveLzHeadSize + size + size / 8 + 16);
  // head holds the newest position for each hash, and prev links every position to the older one
  // with the same hash, so a chain walks backwards through the data.
  std::vector<int32_t> head(size_t(1) << kHashBits, -1);
  std::vector<int32_t> prev(size, -1);
  auto insert = [&](size_t p) {
    // The last three positions are never inserted, since Hash4 would read past the end there.
    if (p + kMinMatch > size) return;
    uint32_t h = Hash4(data + p);
    prev[p] = head[h];
    head[h] = int32_t(p);
  };

  size_t i = 0;
  while (i < size) {
    size_t bestLen = 0, bestDist = 0;
    if (i + kMinMatch <= size) {
      // A match may not run past the data or exceed kMaxMatch.
      const size_t limit = std::min(kMaxMatch, size - i);
      int32_t cand = head[Hash4(data + i)];
      for (int depth = 0; cand >= 0 && depth < kChainDepth; ++depth, cand = prev[size_t(cand)]) {
        size_t dist = i - size_t(cand);
        // Candidates come newest first, so distances only grow along the chain; once one is too
        // far, every later one is as well.
        if (dist > kMaxDistance) break;
        // A candidate can only beat bestLen if it also matches at offset bestLen, so this one-byte
        // check rejects it before the full compare.
        if (bestLen > 0 && data[size_t(cand) + bestLen] != data[i + bestLen]) continue;
        size_t len = 0;
        while (len < limit && data[size_t(cand) + len] == data[i + len]) ++len;
        if (len > bestLen) {
          bestLen = len;
          bestDist = dist;
          // No later candidate can be longer than limit, so the search stops here.
          if (len == limit) break;
        }
      }
    }
    // A match is used only if it is shorter to encode than the bytes it replaces. Example: 5 bytes
    // at distance 300 cost 5, so they go out as literals instead.
    if (bestLen >= kMinMatch && bestLen > MatchCost(bestLen, bestDist)) {
      const size_t lengthValue = bestLen - 4;
      const size_t distValue = bestDist - 1;
      const int distBytes = DistanceBytes(distValue);
      // The code byte holds the low 5 length bits in bits 3 to 7, an extra-length-byte flag in bit
      // 2, and distance bytes minus 1 in bits 0 and 1. Example: length 40, distance 300 gives 32 |
      // 4 | 1 = 37.
      uint32_t code = uint32_t((lengthValue & 31) << 3) | (lengthValue > 31 ? 4u : 0u) | uint32_t(distBytes - 1);
      out.push_back(escape);
      // Codes at or above the escape are shifted up by one, so a code never equals the escape,
      // which would read as a doubled literal. The largest code, 254, still fits.
      out.push_back(uint8_t(code >= escape ? code + 1 : code));
      if (lengthValue > 31) out.push_back(uint8_t(lengthValue >> 5));
      for (int k = 0; k < distBytes; ++k) out.push_back(uint8_t(distValue >> (8 * k)));
      // Every covered position is inserted so that later matches can reach into this one.
      for (size_t k = 0; k < bestLen; ++k) insert(i + k);
      i += bestLen;
    } else {
      out.push_back(data[i]);
      if (data[i] == escape) out.push_back(escape);
      insert(i);
      ++i;
    }
  }
  // The header gets the raw size first, then the encoded size including the header, then the
  // escape byte.
  StoreLe32(out.data(), uint32_t(size));
  StoreLe32(out.data() + 4, uint32_t(out.size()));
  out[8] = escape;
  return out;
}

// ===========================================================================
// Layout
// ===========================================================================

namespace {

// One directory waiting in the breadth-first queue, carrying its slot in the directory table and
// the file-table entry that names it.
struct PendingDir {
  const DxaTreeNode* node;
  uint32_t dirIndex;
  uint32_t parentIndex;  // kArchiveNone for the root
  uint32_t ownEntry;     // file-table index of its own entry
};

// Appends a name record and returns its offset in the name table.
uint32_t AppendNameRecord(std::vector<uint8_t>& names, const std::string& name, int charSet) {
  uint32_t at = uint32_t(names.size());
  ArchiveNameKey key;
  // A record holds a 16-bit unit count, a 16-bit checksum, units times 4 bytes of search key, then
  // the name itself and a NUL, padded to a 4-byte boundary.
  BuildArchiveNameKeyForCharSet(&key, charSet, name.c_str(), nullptr);
  uint8_t head[4];
  StoreLe16(head, key.units);
  StoreLe16(head + 2, key.checksum);
  names.insert(names.end(), head, head + 4);
  names.insert(names.end(), key.name, key.name + key.units * 4);
  names.insert(names.end(), name.begin(), name.end());
  names.push_back(0);
  while (names.size() % 4) names.push_back(0);
  return at;
}

// Rejects empty names, dot names, separators, colons and NUL. The trail byte of a Shift-JIS pair
// is skipped, so a trail byte equal to a backslash is not taken for a separator.
bool NameIsPlain(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(name.c_str());
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsArchiveLeadByte(DXA_CHARSET_SHIFT_JIS, p[i]) && i + 1 < name.size()) ++i;
    else if (p[i] == '\\' || p[i] == '/' || p[i] == ':' || p[i] == 0) return false;
  }
  return true;
}

}  // namespace

// Lays out the header, the file data, then the name, file and directory tables, and XORs the whole
// image with the derived key. Directories are numbered breadth-first from the root.
int BuildArchiveImage(const DxaTreeNode& root, const DxaPackOptions& options, std::vector<uint8_t>& out,
                      std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return -1;
  };
  if (options.version < 0 || options.version > kArchiveMaxVersion) return fail("version must be 0 to 4");
  const int version = options.version;
  const int entrySize = ArchiveEntrySize(version);
  const int headerSize = ArchiveHeaderSize(version);
  const int charSet = version >= 4 ? DXA_CHARSET_SHIFT_JIS : DXA_CHARSET_DEFAULT;
  // Only versions 2 and up have a packed-size field, so the lower versions always store files
  // uncompressed.
  const bool compress = options.compress && version >= 2;

  std::vector<uint8_t> names, files, dirs, data;
  // The root's own entry comes first, with the empty name at offset 0.
  uint32_t rootName = AppendNameRecord(names, "", charSet);
  files.resize(size_t(entrySize), 0);
  StoreLe32(files.data() + DXA_ENTRY_NAME, rootName);
  StoreLe32(files.data() + DXA_ENTRY_ATTRIBUTES, kArchiveDirAttribute);
  StoreLe32(files.data() + DXA_ENTRY_DATA, 0);
  if (version >= 2) StoreLe32(files.data() + DXA_ENTRY_PACKED, kArchiveNone);

  std::deque<PendingDir> queue;
  queue.push_back({&root, 0, kArchiveNone, 0});
  uint32_t dirCount = 1;
  dirs.resize(kArchiveDirEntrySize, 0);
  while (!queue.empty()) {
    PendingDir d = queue.front();
    queue.pop_front();
    // All of a directory's children are appended in this pass, before the next queued directory,
    // so they occupy consecutive file entries starting at first.
    const uint32_t first = uint32_t(files.size() / size_t(entrySize));
    uint8_t* de = dirs.data() + size_t(d.dirIndex) * kArchiveDirEntrySize;
    // The tables hold byte offsets, not indexes, so each index is scaled by its entry size.
    StoreLe32(de + DXA_DIR_OWN_ENTRY, d.ownEntry * uint32_t(entrySize));
    StoreLe32(de + DXA_DIR_PARENT, d.parentIndex == kArchiveNone ? kArchiveNone : d.parentIndex * kArchiveDirEntrySize);
    StoreLe32(de + DXA_DIR_COUNT, uint32_t(d.node->children.size()));
    StoreLe32(de + DXA_DIR_FIRST, first * uint32_t(entrySize));
    for (const DxaTreeNode& c : d.node->children) {
      if (!NameIsPlain(c.name)) return fail("a name the archive cannot hold: " + c.name);
      if (!c.isDirectory && c.data.size() > 0x7FFFFFFFu) return fail("a file of 2 GB or more: " + c.name);
      const uint32_t entryIndex = uint32_t(files.size() / size_t(entrySize));
      files.resize(files.size() + size_t(entrySize), 0);
      uint8_t* e = files.data() + size_t(entryIndex) * size_t(entrySize);
      StoreLe32(e + DXA_ENTRY_NAME, AppendNameRecord(names, c.name, charSet));
      StoreLe32(e + DXA_ENTRY_ATTRIBUTES, c.isDirectory ? kArchiveDirAttribute : kArchiveFileAttribute);
      StoreLe64(e + DXA_ENTRY_CREATED, c.created);
      StoreLe64(e + DXA_ENTRY_ACCESSED, c.accessed);
      StoreLe64(e + DXA_ENTRY_WRITTEN, c.written);
      uint32_t packed = kArchiveNone;
      if (c.isDirectory) {
        const uint32_t childDir = dirCount++;
        dirs.resize(size_t(dirCount) * kArchiveDirEntrySize, 0);
        de = dirs.data() + size_t(d.dirIndex) * kArchiveDirEntrySize;  // the resize may move it
        StoreLe32(e + DXA_ENTRY_DATA, childDir * kArchiveDirEntrySize);
        StoreLe32(e + DXA_ENTRY_SIZE, 0);
        queue.push_back({&c, childDir, d.dirIndex, entryIndex});
      } else {
        StoreLe32(e + DXA_ENTRY_DATA, uint32_t(data.size()));
        StoreLe32(e + DXA_ENTRY_SIZE, uint32_t(c.data.size()));
        std::vector<uint8_t> block;
        // The packed block is kept only when it is smaller than the raw file; otherwise the raw
        // bytes are stored and packed stays kArchiveNone.
        if (compress && !c.data.empty()) block = EncodeArchiveLzBlock(c.data.data(), c.data.size());
        if (!block.empty() && block.size() < c.data.size()) {
          packed = uint32_t(block.size());
          data.insert(data.end(), block.begin(), block.end());
        } else {
          data.insert(data.end(), c.data.begin(), c.data.end());
        }
      }
      if (version >= 2) StoreLe32(e + DXA_ENTRY_PACKED, packed);
      if (uint64_t(headerSize) + data.size() > 0x7FFFFFFFull) return fail("the archive would pass 2 GB");
    }
  }

  // The tables follow the data, which starts right after the header.
  const uint32_t tableOffset = uint32_t(headerSize + data.size());
  const uint32_t tableSize = uint32_t(names.size() + files.size() + dirs.size());
  out.assign(size_t(headerSize), 0);
  StoreLe16(out.data() + DXA_HEAD_SIGNATURE, kArchiveSignature);
  StoreLe16(out.data() + DXA_HEAD_VERSION, uint16_t(version));
  StoreLe32(out.data() + DXA_HEAD_TABLE_SIZE, tableSize);
  StoreLe32(out.data() + DXA_HEAD_DATA_OFFSET, uint32_t(headerSize));
  StoreLe32(out.data() + DXA_HEAD_TABLE_OFFSET, tableOffset);
  // The file and directory table offsets count from the start of the tables: files follow names,
  // and directories follow files.
  StoreLe32(out.data() + DXA_HEAD_FILE_TABLE, uint32_t(names.size()));
  StoreLe32(out.data() + DXA_HEAD_DIR_TABLE, uint32_t(names.size() + files.size()));
  if (version >= 4) StoreLe32(out.data() + DXA_HEAD_CODE_PAGE, 932);
  out.insert(out.end(), data.begin(), data.end());
  out.insert(out.end(), names.begin(), names.end());
  out.insert(out.end(), files.begin(), files.end());
  out.insert(out.end(), dirs.begin(), dirs.end());

  uint8_t key[kArchiveKeyBytes];
  DeriveArchiveKey(options.key, key);
  // The XOR starts at offset 0 and covers the header as well.
  XorArchiveBytes(int(out.size()), out.data(), 0, key);
  return 0;
}

// ===========================================================================
// Folders
// ===========================================================================

namespace {

// Converts to FILETIME: the seconds are shifted by the offset between the two epochs, then counted
// in 100-nanosecond ticks. Example: 1 s and 500 ns gives (1 + 11644473600) × 10^7 + 5.
uint64_t ToFileTime(const struct timespec& t) {
  return (uint64_t(t.tv_sec) + 11644473600ull) * 10000000ull + uint64_t(t.tv_nsec) / 100;
}

// Raises only ASCII letters, stepping over Shift-JIS trail bytes so that none of them is altered.
std::string UpperAscii(std::string s) {
  for (size_t i = 0; i < s.size(); ++i) {
    uint8_t c = uint8_t(s[i]);
    if (IsArchiveLeadByte(DXA_CHARSET_SHIFT_JIS, c) && i + 1 < s.size()) ++i;
    else if (c >= 'a' && c <= 'z') s[i] = char(c - 32);
  }
  return s;
}

int ReadFolderInto(const std::string& diskDir, DxaTreeNode& node, std::string* error) {
  DIR* d = opendir(diskDir.c_str());
  if (d == nullptr) {
    if (error) *error = "cannot read the folder " + diskDir;
    return -1;
  }
  std::vector<std::string> entries;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") entries.push_back(n);
  }
  closedir(d);
  std::vector<std::string> seen;  // upper-cased names: the archive ignores letter case
  for (const std::string& utf8 : entries) {
    std::string path = diskDir + "/" + utf8;
    struct stat st;
    // An entry whose stat fails is skipped without error.
    if (stat(path.c_str(), &st) != 0) continue;
    DxaTreeNode child;
    if (NameUtf8ToSjis(utf8, child.name) != 0) {
      if (error) *error = "a file name with no Shift-JIS spelling: " + path;
      return -1;
    }
    std::string folded = UpperAscii(child.name);
    // When two names differ only in case, the first in readdir order is kept and each later one is
    // skipped with a warning.
    if (std::find(seen.begin(), seen.end(), folded) != seen.end()) {
      std::fprintf(stderr, "dxa_pack: skipped %s: another name differs only in letter case\n", path.c_str());
      continue;
    }
    seen.push_back(folded);
    // Both the created and the written times are taken from the modification time.
    child.created = ToFileTime(st.st_mtim);
    child.accessed = ToFileTime(st.st_atim);
    child.written = ToFileTime(st.st_mtim);
    if (S_ISDIR(st.st_mode)) {
      child.isDirectory = true;
      if (ReadFolderInto(path, child, error) != 0) return -1;
    } else if (S_ISREG(st.st_mode)) {
      FILE* f = std::fopen(path.c_str(), "rb");
      if (f == nullptr) {
        if (error) *error = "cannot read " + path;
        return -1;
      }
      child.data.resize(size_t(st.st_size));
      // An empty file reads nothing, which avoids calling fread on an empty vector's data pointer.
      size_t got = child.data.empty() ? 0 : std::fread(child.data.data(), 1, child.data.size(), f);
      std::fclose(f);
      if (got != child.data.size()) {
        if (error) *error = "short read from " + path;
        return -1;
      }
    } else {
      // Entries that are neither folders nor regular files, such as sockets, are left out.
      continue;
    }
    node.children.push_back(std::move(child));
  }
  // Sorting by Shift-JIS name makes the archive layout independent of the order readdir returned
  // entries in.
  std::sort(node.children.begin(), node.children.end(),
            [](const DxaTreeNode& a, const DxaTreeNode& b) { return a.name < b.name; });
  return 0;
}

}  // namespace

int ReadFolderTree(const std::string& folder, DxaTreeNode& root, std::string* error) {
  // The root is reset first, so a reused tree carries no old children.
  root = DxaTreeNode{};
  root.isDirectory = true;
  return ReadFolderInto(folder, root, error);
}

int PackFolderToArchive(const std::string& folder, const std::string& outPath, const DxaPackOptions& options,
                        std::string* error) {
  DxaTreeNode root;
  if (ReadFolderTree(folder, root, error) != 0) return -1;
  std::vector<uint8_t> image;
  if (BuildArchiveImage(root, options, image, error) != 0) return -1;
  // The image is written to a temporary file and renamed into place, so a failed write leaves any
  // existing outPath untouched and the temporary file is removed.
  std::string temp = outPath + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) {
    if (error) *error = "cannot write " + temp;
    return -1;
  }
  bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), outPath.c_str()) != 0) {
    std::remove(temp.c_str());
    if (error) *error = "cannot write " + outPath;
    return -1;
  }
  return 0;
}
