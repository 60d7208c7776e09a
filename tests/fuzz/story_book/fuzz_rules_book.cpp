// Fuzz target over the rules-book loader: the input is written as
// txt\tsetu.txt in a scratch game folder and read through the file layer as
// at start-up; then every line of every page is cut again and placed, as the
// viewer does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "archive/file_layer.h"
#include "frame/frame_state.h"
#include "platform/kit.h"
#include "story/rules_book.h"

namespace {
char scratchFolder[] = "/tmp/hzfuzz-rulesbook-XXXXXX";
std::string bookPath;
void RemoveScratchFolder() { std::filesystem::remove_all(scratchFolder); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (mkdtemp(scratchFolder)) {
    std::filesystem::create_directories(std::filesystem::path(scratchFolder) / "txt");
    bookPath = std::string(scratchFolder) + "/txt/tsetu.txt";
    SetGameFolder(scratchFolder);
    std::atexit(RemoveScratchFolder);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(bookPath.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  DataFileStream = OpenStreamFile("txt\\tsetu.txt", 0);
  LoadRulesBook();
  if (DataFileStream != 0) std::abort();  // the loader always takes the handle
  for (int page = 0; page < kRulesBookPages; ++page) {
    const RulesBookPage& p = RulesBook.pages[page];
    if (p.textLineCount < 0 || p.textLineCount > kRulesBookLinesPerPage) std::abort();
    if (p.displayRowCount < 0 || p.displayRowCount > kRulesBookRowsPerPage) std::abort();
    for (int line = 0; line <= p.textLineCount; ++line) {
      const int length = LoadRulesBookLine(line, page);
      if (length < 0 || length >= kRulesBookLineBytes) std::abort();
      const int y = GetRulesBookRowY(page, line);
      if (y < kRulesBookTop || y >= kRulesBookTop + kRulesBookRowStep * kRulesBookRowsPerPage) std::abort();
    }
  }
  return 0;
}
