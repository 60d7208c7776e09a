/*
 * Puts the file layer's global records back to their start values, and gives tests a fresh game
 * folder under the test output directory, disk files written and read by path, and whole-file or
 * line-by-line reads through the installed stream table. FreshGameFolder resets the layer before
 * it empties the folder and makes it the game folder, so that open handles and cache entries from
 * an earlier test do not reach the next one.
 */
#include "archive_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/kit.h"
#include "tools/dxa/dxa_writer.h"

namespace fs = std::filesystem;

void ResetFileLayer() {
  for (int i = 0; i < kOpenFileSlots; ++i) {
    auto& s = OpenFiles.slots[size_t(i)];
    if (!s) continue;
    if (s->inArchive) CloseArchiveMember(&s->member);
    else CloseDiskFile(s->diskFile);
    s.reset();
  }
  OpenFiles.inUse = 0;
  // An archive find frees its archive find; a find on disk closes its disk find.
  for (auto& f : LayerFinds.finds) {
    if (f && f->archiveFind) FreeArchiveFind(f->archiveFind);
    if (f && !f->inArchive) FindCloseDiskFile(f->diskFind);
    f.reset();
  }
  // References are zeroed first, so that no entry still counts as in use when the cache is purged.
  for (auto& e : ArchiveCache.entries)
    if (e) e->references = 0;
  PurgeArchiveCache();
  LastArchiveHit = LastArchiveHitRecord{};
  ArchiveSettings = ArchiveSettingsRecord{};
  SetArchiveKey(HZ_ARCHIVE_KEY);
  DiskFilesOnly = 0;
  InstallStreamTable(nullptr);
  DiskCurrentDirectory.clear();
}

std::string FreshGameFolder(const std::string& name) {
  ResetFileLayer();
  fs::path dir = fs::path(HZ_TEST_OUTPUT_DIR) / "archive" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  EXPECT_EQ(SetGameFolder(dir.c_str()), 0);
  return dir.string();
}

void WriteDiskFile(const std::string& folder, const std::string& relative, const std::vector<uint8_t>& bytes) {
  fs::path p = fs::path(folder) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteDiskFile(const std::string& folder, const std::string& relative, const std::string& text) {
  WriteDiskFile(folder, relative, Bytes(text));
}

std::vector<uint8_t> ReadDiskFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ReadThroughStream(const char* gamePath, std::vector<uint8_t>& out) {
  out.clear();
  StreamHandle h = OpenStreamFile(gamePath, 0);
  if (h == 0) return false;
  uint8_t buf[4096];
  int n;
  while ((n = ReadStreamFile(buf, sizeof buf, h)) > 0) out.insert(out.end(), buf, buf + n);
  CloseStreamFile(h);
  return true;
}

std::vector<std::string> ReadAllLines(const char* gamePath, int bufferSize) {
  std::vector<std::string> lines;
  StreamHandle h = OpenStreamFile(gamePath, 0);
  if (h == 0) return lines;
  // The buffer has one byte more than the reader is given, and that byte is filled with 0x7f, so a
  // write past bufferSize shows up as a changed last byte.
  std::vector<char> buf(size_t(bufferSize) + 1, '\x7f');
  // A bound on the line count: a 10-byte file gives a limit of 12 lines, and going past it fails
  // the test instead of looping forever.
  int limit = GetStreamFileSize(gamePath) + 2;
  int n;
  while ((n = ReadStreamLine(buf.data(), bufferSize, h)) >= 0) {
    EXPECT_LT(n, bufferSize);
    EXPECT_EQ(buf[size_t(bufferSize)], '\x7f') << "wrote past the buffer";
    lines.emplace_back(buf.data(), size_t(n));
    if (int(lines.size()) > limit) {
      ADD_FAILURE() << "ReadStreamLine does not come to an end";
      break;
    }
  }
  CloseStreamFile(h);
  return lines;
}

std::string DiskName(const std::string& sjis) {
  std::string utf8;
  EXPECT_EQ(NameSjisToUtf8(sjis, utf8), 0);
  return utf8;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::string ReadLog() {
  std::vector<uint8_t> b = ReadDiskFile(std::string(GetGameFolder()) + "/Log.txt");
  return std::string(b.begin(), b.end());
}
