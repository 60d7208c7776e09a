// Fuzz target: ReadStreamLine over any bytes, from a loose file and (one
// input in eight) from a compressed archive member, with buffer sizes from
// 1 to 300. Every call that does not report the end must make progress, so
// the number of lines is bounded by the file size; the buffer is exactly the
// size passed, so a write past it is caught by the sanitizer.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_state.h"
#include "platform/kit.h"
#include "tools/dxa/dxa_writer.h"

namespace {

std::string g_folder;

void WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  FILE* f = std::fopen((g_folder + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

void ReadLines(const char* path, int bufferSize, size_t fileSize) {
  StreamHandle h = OpenStreamFile(path, 0);
  if (h == 0) return;
  std::vector<char> buf(static_cast<size_t>(bufferSize));
  size_t calls = 0;
  while (ReadStreamLine(buf.data(), bufferSize, h) >= 0)
    if (++calls > fileSize + 1) __builtin_trap();  // the reader would go on for ever
  CloseStreamFile(h);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_folder = (std::filesystem::temp_directory_path() / ("hz-fuzz-lines-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(g_folder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
  });
  SetGameFolder(g_folder.c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static unsigned count = 0;
  if (size == 0) return 0;
  const int bufferSize = 1 + data[0] % 300;
  WriteFile("line.txt", data + 1, size - 1);
  ReadLines("line.txt", bufferSize, size - 1);
  if (++count % 8 == 0) {
    DxaTreeNode root, file;
    root.isDirectory = true;
    file.name = "line.txt";
    file.data.assign(data + 1, data + size);
    root.children.push_back(file);
    std::vector<uint8_t> image;
    std::string error;
    if (BuildArchiveImage(root, DxaPackOptions{}, image, &error) == 0) {
      WriteFile("LT.DXA", image.data(), image.size());
      ReadLines("lt\\line.txt", bufferSize, size - 1);
      PurgeArchiveCache();
      LastArchiveHit = LastArchiveHitRecord{};
    }
  }
  return 0;
}
