// Fuzz target: archive open, look-up, finds and member decoding, over
// damaged archives. The input is either a whole unscrambled archive, a list
// of byte patches over a valid one (which reaches deep into the tables), or
// a bare LZ block. One input in eight also goes through the archive layer
// from a file in a scratch game folder.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "platform/kit.h"
#include "tools/dxa/dxa_writer.h"

namespace {

std::vector<uint8_t> g_seed;  // a valid archive, unscrambled
std::string g_folder;
// Derived from a null key at start-up; each input's plain image is scrambled with it before
// opening.
uint8_t g_key[kArchiveKeyBytes];

// Builds the seed tree: a root file with a non-ASCII name, and a Sub folder holding a CRLF text
// file and a 3000-byte run file.
DxaTreeNode SeedTree() {
  auto file = [](const char* name, std::vector<uint8_t> data) {
    DxaTreeNode n;
    n.name = name;
    n.data = std::move(data);
    return n;
  };
  std::vector<uint8_t> runs(3000);
  // Five-byte cycle shifted up by one every 700 bytes, e.g. i=702 gives 'c'+1 = 'd', so the data
  // repeats enough to compress.
  for (size_t i = 0; i < runs.size(); ++i) runs[i] = uint8_t("abcab"[i % 5] + (i / 700));
  DxaTreeNode sub;
  sub.name = "Sub";
  sub.isDirectory = true;
  sub.children.push_back(file("A.TXT", {'h', 'i', '\r', '\n'}));
  sub.children.push_back(file("runs.bin", runs));
  DxaTreeNode root;
  root.isDirectory = true;
  root.children.push_back(file("ソ.png", runs));
  root.children.push_back(sub);
  return root;
}

// Returns at once when the member does not open; otherwise reads sequentially until a read returns
// 0 or less.
void ReadMember(Archive* a, const std::string& path) {
  ArchiveMember m;
  if (OpenArchiveMember(&m, a, path.c_str(), 0) != 0) return;
  uint8_t buf[1500];
  // Read sizes run over 1..1500: i=0 gives 1, i=1 gives 98, i=16 gives 1+1552%1500 = 53, so no
  // read exceeds buf.
  for (int i = 0; i < 64 && ReadArchiveMember(&m, buf, 1 + i * 97 % 1500) > 0; ++i) {
  }
  // Seeks back 3 with origin 2 after the sequential reads, then reads a full buffer from there.
  SeekArchiveMember(&m, -3, 2);
  ReadArchiveMember(&m, buf, sizeof buf);
  CloseArchiveMember(&m);
}

// budget is shared by reference across the recursion, so all levels together visit at most 64
// entries; depth stops past 4.
void Walk(Archive* a, const std::string& folder, int depth, int& budget) {
  if (depth > 4) return;
  std::string pattern = folder.empty() ? "*" : folder + "\\*";
  FileFindInfo info;
  ArchiveFind* f = FindFirstInArchive(a, pattern.c_str(), &info);
  // r starts at -1 when the find failed, so the loop body never runs; budget is decremented only
  // while r is 0.
  for (int r = f ? 0 : -1; r == 0 && budget-- > 0; r = FindNextInArchive(f, &info)) {
    std::string name = info.name;
    // Skipping "." and ".." keeps the walk from recursing into itself or its parent.
    if (name == "." || name == ".." || name.empty()) continue;
    std::string path = folder.empty() ? name : folder + "\\" + name;
    if (info.isDirectory) Walk(a, path, depth + 1, budget);
    else ReadMember(a, path);
  }
  FreeArchiveFind(f);
}

void Explore(Archive* a) {
  int budget = 64;
  Walk(a, "", 0, budget);
  // Mixed case, both separators, a leading backslash, empty, root and a parent escape all go
  // through member look-up.
  for (const char* p : {"SUB\\A.TXT", "sub/runs.bin", "\\Sub\\A.TXT", "ソ.PNG", "SUB", "", "\\", "..\\x"})
    ReadMember(a, p);
  char path[300];
  ChangeArchiveCurrentDirectory(a, "SUB");
  GetArchiveDirectoryPath(a, path, sizeof path);
  ChangeArchiveDirectory(a, "..", 1, nullptr);
  ChangeArchiveDirectory(a, "\\", 1, nullptr);
  char buf[64];
  ReadArchiveFileInto(a, "SUB\\A.TXT", buf, sizeof buf);
}

// Writes the scrambled image as FZ.DXA, then reads members by paths under fz in mixed case, one of
// them missing.
void ThroughTheLayer(const std::vector<uint8_t>& scrambled) {
  FILE* f = std::fopen((g_folder + "/FZ.DXA").c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(scrambled.data(), 1, scrambled.size(), f);
  std::fclose(f);
  for (const char* p : {"fz\\sub\\a.txt", "FZ\\Sub\\runs.bin", "fz\\ソ.png", "fz\\none"}) {
    StreamHandle h = OpenStreamFile(p, 0);
    char line[256];
    for (int i = 0; i < 50 && ReadStreamLine(line, sizeof line, h) >= 0; ++i) {
    }
    CloseStreamFile(h);
  }
  FileFindInfo info;
  int fh = FindFirstStreamFile("fz\\*", &info);
  if (fh != -1) {
    while (FindNextStreamFile(fh, &info) == 0) {
    }
    FindCloseStreamFile(fh);
  }
  // FZ.DXA is rewritten under the same name by the next call, so kept archive state is dropped
  // here.
  PurgeArchiveCache();
  LastArchiveHit = LastArchiveHitRecord{};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  DxaPackOptions o;
  o.key = nullptr;
  BuildArchiveImage(SeedTree(), o, g_seed, &error);
  DeriveArchiveKey(nullptr, g_key);
  XorArchiveBytes(int(g_seed.size()), g_seed.data(), 0, g_key);
  g_folder = (std::filesystem::temp_directory_path() / ("hz-fuzz-archive-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(g_folder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
  });
  SetGameFolder(g_folder.c_str());
  SetArchiveKey(nullptr);
  return 0;
}

// data[0]%4 picks the mode: 0 is a raw archive, 1 and 2 patch the seed, 3 is a bare LZ block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static unsigned count = 0;
  ++count;
  if (size == 0) return 0;
  const int mode = data[0] % 4;
  const uint8_t* body = data + 1;
  const size_t bodySize = size - 1;
  if (mode == 3) {
    std::vector<uint8_t> out(65536);
    DecodeArchiveBlockChecked(body, bodySize, out.data(), out.size());
    return 0;
  }
  std::vector<uint8_t> plain;
  if (mode == 0) {
    plain.assign(body, body + bodySize);
  } else {
    plain = g_seed;
    for (size_t i = 0; i + 2 < bodySize; i += 3)
      plain[(size_t(body[i]) | size_t(body[i + 1]) << 8) % plain.size()] = body[i + 2];
  }
  // Patch modes keep the seed's size, so only mode 0 with a short body stops here.
  if (plain.size() < 8) return 0;
  std::vector<uint8_t> scrambled = plain;
  XorArchiveBytes(int(scrambled.size()), scrambled.data(), 0, g_key);
  // Opening works on image; scrambled stays as the reference for the check below and for the file
  // write.
  std::vector<uint8_t> image = scrambled;
  Archive a;
  if (OpenArchiveImage(&a, image.data(), int(image.size()), nullptr) == 0) {
    Explore(&a);
    CloseArchive(&a);
    if (image != scrambled) __builtin_trap();  // the caller's image must come back as it was
  }
  // count rises before the empty and mode-3 returns, so an eighth call reaches the layer only if
  // it gets this far.
  if (count % 8 == 0) ThroughTheLayer(scrambled);
  return 0;
}
