/*
 * Gives each laid-out game folder one scratch folder per process, built of symbolic links to its
 * entries, so tests can write without touching the laid-out tree. The scratch paths live in a
 * static map keyed by the laid-out path, and repeated calls get the same folder back. An exit
 * handler removes every scratch folder.
 */
#include "tests/support/game_folder_copy.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string>& Copies() {
  static std::map<std::string, std::string> copies;
  return copies;
}

void RemoveCopies() {
  std::error_code ec;
  // Removes the links, never what they point at.
  for (const auto& [laidOut, copy] : Copies()) fs::remove_all(copy, ec);
}

}  // namespace

const char* GameFolderCopy(const char* laidOut) {
  auto& copies = Copies();
  auto found = copies.find(laidOut);
  if (found != copies.end()) return found->second.c_str();
  std::string tmpl = (fs::temp_directory_path() / "hzgame-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place; without a folder there is nothing to return, so the
  // process stops.
  if (!mkdtemp(tmpl.data())) std::abort();
  // The map is empty only before the first copy, so the handler is registered once.
  if (copies.empty()) std::atexit(RemoveCopies);
  const fs::path copy = tmpl;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(laidOut, ec)) {
    const std::string name = e.path().filename().string();
    if (name == "DAT" || name == "Log.txt") continue;
    fs::create_symlink(e.path(), copy / name, ec);
  }
  fs::create_directory(copy / "DAT", ec);
  // The returned pointer stays valid because map nodes never move and no entry is erased.
  return copies.emplace(laidOut, copy.string()).first->second.c_str();
}
