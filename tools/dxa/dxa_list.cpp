// dxa_list: lists a DXA archive, or extracts it, through the game's own
// archive reader (so what it shows is what the game will see).
//
//   dxa_list <archive.dxa> [--key K | --no-key] [--extract <folder>]
//
// Each line: size, "stored" or "packed <bytes>", and the path (UTF-8).
// Exits 1 when the archive does not open or a member cannot be read.

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/file_layer.h"
#include "platform/kit.h"
#include "tools/dxa/dxa_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: dxa_list <archive.dxa> [--key K | --no-key] [--extract <folder>]\n");
  return 2;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return (std::fclose(f) == 0) && ok;
}

// Walks one archive folder (Shift-JIS path inside the archive, "" for the root).
bool ListFolder(Archive* archive, const std::string& folder, const std::string& extractTo) {
  bool ok = true;
  std::string pattern = folder.empty() ? "*" : folder + "\\*";
  FileFindInfo info;
  ArchiveFind* find = FindFirstInArchive(archive, pattern.c_str(), &info);
  for (int more = find ? 0 : -1; more == 0; more = FindNextInArchive(find, &info)) {
    std::string name = info.name;
    if (name == "." || name == "..") continue;
    std::string path = folder.empty() ? name : folder + "\\" + name;
    std::string shown, shownName;
    if (NameSjisToUtf8(path, shown) != 0) shown = path;
    if (NameSjisToUtf8(name, shownName) != 0) shownName = name;
    std::string diskPath = extractTo.empty() ? std::string() : extractTo + "/" + shownName;
    if (info.isDirectory) {
      std::printf("%10s  %-14s %s\\\n", "-", "folder", shown.c_str());
      if (!diskPath.empty()) mkdir(diskPath.c_str(), 0777);
      ok = ListFolder(archive, path, diskPath) && ok;
      continue;
    }
    ArchiveFileEntry entry{};
    DecodeArchiveFileEntry(archive, FindArchiveFileEntry(path.c_str(), archive), &entry);
    char how[32];
    if (archive->version >= 2 && entry.packedSize != kArchiveNone)
      std::snprintf(how, sizeof how, "packed %u", entry.packedSize);
    else
      std::snprintf(how, sizeof how, "stored");
    std::printf("%10u  %-14s %s\n", entry.size, how, shown.c_str());
    std::vector<uint8_t> bytes(entry.size);
    if (ReadArchiveFileInto(archive, path.c_str(), bytes.data(), int(bytes.size())) != 0 && entry.size > 0) {
      std::fprintf(stderr, "dxa_list: cannot read %s\n", shown.c_str());
      ok = false;
      continue;
    }
    if (!diskPath.empty() && !WriteFile(diskPath, bytes)) {
      std::fprintf(stderr, "dxa_list: cannot write %s\n", diskPath.c_str());
      ok = false;
    }
  }
  if (find) FreeArchiveFind(find);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string archivePath, extractTo;
  std::string key = HZ_ARCHIVE_KEY;
  bool noKey = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--key" && i + 1 < argc) key = argv[++i];
    else if (a == "--no-key") noKey = true;
    else if (a == "--extract" && i + 1 < argc) extractTo = argv[++i];
    else if (!a.empty() && a[0] == '-') return Usage();
    else if (archivePath.empty()) archivePath = a;
    else return Usage();
  }
  if (archivePath.empty()) return Usage();

  // The reader opens game paths: make the archive's folder the game folder.
  size_t slash = archivePath.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : archivePath.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? archivePath : archivePath.substr(slash + 1);
  std::string sjisBase;
  if (SetGameFolder(dir.c_str()) != 0 || NameUtf8ToSjis(base, sjisBase) != 0) {
    std::fprintf(stderr, "dxa_list: cannot reach %s\n", archivePath.c_str());
    return 1;
  }
  Archive archive;
  std::string gamePath = "\\" + sjisBase;
  if (OpenArchiveFile(&archive, gamePath.c_str(), noKey ? nullptr : key.c_str()) != 0) {
    std::fprintf(stderr, "dxa_list: %s is not an archive this key opens\n", archivePath.c_str());
    return 1;
  }
  std::printf("version %d, code page %u\n", archive.version, archive.codePage);
  if (!extractTo.empty()) mkdir(extractTo.c_str(), 0777);
  bool ok = ListFolder(&archive, "", extractTo);
  CloseArchive(&archive);
  return ok ? 0 : 1;
}
