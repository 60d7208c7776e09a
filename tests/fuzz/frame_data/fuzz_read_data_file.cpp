// Fuzz target: ReadDataFile over every read kind. The first byte picks the
// kind, the rest is the file's bytes as they would lie in the game folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "platform/kit.h"

namespace {

struct KindFile {
  int kind;
  const char* path;
};
constexpr KindFile kKinds[] = {
    {READ_CONFIG, "DAT\\config.cfg"},        {READ_BASE_CATALOGUE, "txt\\CHARSEET.txt"},
    {READ_SAVE_INI, "DAT\\save.ini"},        {READ_CG_FLAGS, "DAT\\CGFLG.txt"},
    {READ_SAVE_DATE, "DAT\\SAVEDATE.txt"},   {READ_ADDON_CATALOGUE, "txt\\PATCHCHAR.txt"},
    {READ_MJDAT, "DAT\\MJDAT.ini"},          {READ_ADDRESS, "DAT\\ADDRESS.txt"},
};

std::string g_folder;
void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/hz_fuzz_data_XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  g_folder = folder;
  std::atexit(RemoveFolder);
  // DAT is made by the path mapper on the first write; txt is not.
  if (mkdir((std::string(folder) + "/txt").c_str(), 0755) != 0) std::abort();
  SetHeadlessMode(1);
  SetGameFolder(folder);
  if (InitializeKit() == -1) std::abort();
  for (int pack = 1; pack <= 4; ++pack) AddonPacks.installed[pack] = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const KindFile& k = kKinds[data[0] % (sizeof kKinds / sizeof kKinds[0])];
  FILE* f = OpenGameFile(k.path, "wb");
  if (!f) std::abort();
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  ReadDataFileAt(k.path, k.kind);
  if (DataFileStream != 0) std::abort();  // the reader always closes its file
  // Rejected lines are logged; keep the log from growing over a long run.
  std::string log;
  if (MapGamePath("Log.txt", 1, log) == 0) std::remove(log.c_str());
  return 0;
}
