// Fuzz target over the catalogue readers: the input is split into CR LF
// lines of at most 255 bytes, as the data-file reader hands them over, and
// fed to the base reader, then (from the first byte's parity) to the add-on
// reader with some packs installed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "platform/kit.h"

namespace {
char scratchFolder[] = "/tmp/hzfuzz-catalogue-XXXXXX";
void RemoveScratchFolder() {
  std::filesystem::remove_all(scratchFolder);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The skipped lines' log goes to a scratch folder of its own, removed at exit.
  if (mkdtemp(scratchFolder)) {
    SetGameFolder(scratchFolder);
    std::atexit(RemoveScratchFolder);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ClearAssetCatalogues();
  BuildFrameSuffixes();
  AddonPacks = AddonPackFlags{};
  if (size > 0) {
    for (int pack = 1; pack <= 4; ++pack) AddonPacks.installed[pack] = (data[0] >> pack) & 1;
  }
  const bool addonFirst = size > 0 && (data[0] & 1);
  char line[256];
  for (int pass = 0; pass < 2; ++pass) {
    size_t i = 0;
    while (i < size) {
      size_t n = 0;
      while (i < size && n < sizeof line - 1) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') {
          i += 2;
          break;
        }
        line[n++] = static_cast<char>(data[i++]);
      }
      line[n] = '\0';
      if ((pass == 0) != addonFirst)
        ParseCatalogueLine(line);
      else
        ParseAddonCatalogueLine(line);
    }
  }
  // Every count stays inside its table.
  if (CatalogueCounts.music > kMusicCapacity || CatalogueCounts.sound > kSoundCapacity ||
      CatalogueCounts.picture > kPictureCapacity ||
      CatalogueCounts.characterPicture > kCharacterPictureCapacity ||
      CatalogueCounts.effect > kEffectCapacity || CatalogueCounts.wipe > kWipeCapacity ||
      CatalogueCounts.explanationPage > kExplanationPageCapacity)
    __builtin_trap();
  for (int i = 0; i < CatalogueCounts.effect; ++i)
    if (EffectCatalogue[i].lastFrame < -1 || EffectCatalogue[i].lastFrame > 49) __builtin_trap();
  return 0;
}
