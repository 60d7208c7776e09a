// dxa_pack: packs a folder into a DXA archive the game reads.
//
//   dxa_pack <folder> <out.dxa> [--key K | --no-key] [--version N] [--store]
//
// The key defaults to the game's build key; --no-key scrambles with the
// format's default key; --version picks 0 to 4 (default 4); --store keeps
// every file uncompressed.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/dxa/dxa_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: dxa_pack <folder> <out.dxa> [--key K | --no-key] [--version N] [--store]\n"
               "  --key K      key string (default \"%s\", the game's build key)\n"
               "  --no-key     scramble with the format's default key\n"
               "  --version N  archive version 0 to 4 (default 4; 0 and 1 never compress)\n"
               "  --store      keep every file uncompressed\n",
               HZ_ARCHIVE_KEY);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  DxaPackOptions options;
  std::string folder, out;
  std::string key = HZ_ARCHIVE_KEY;
  bool noKey = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--key" && i + 1 < argc) {
      key = argv[++i];
    } else if (a == "--no-key") {
      noKey = true;
    } else if (a == "--version" && i + 1 < argc) {
      char* end = nullptr;
      long v = std::strtol(argv[++i], &end, 10);
      if (end == nullptr || *end != 0 || v < 0 || v > 4) return Usage();
      options.version = int(v);
    } else if (a == "--store") {
      options.compress = false;
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (folder.empty()) {
      folder = a;
    } else if (out.empty()) {
      out = a;
    } else {
      return Usage();
    }
  }
  if (folder.empty() || out.empty()) return Usage();
  options.key = noKey ? nullptr : key.c_str();
  std::string error;
  if (PackFolderToArchive(folder, out, options, &error) != 0) {
    std::fprintf(stderr, "dxa_pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
