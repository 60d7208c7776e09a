// Catalogue line readers for txt\CHARSEET.txt and txt\PATCHCHAR.txt.
//
// A line is "KIND,field,field,...": cut at commas with runs of commas as one
// separator (so empty fields vanish), at most six fields. A kind is found when
// the first field contains its two letters anywhere, and each kind is tested
// on its own, as the catalogues always were read.
//
// The tables are fixed-size, so every number or text from the file is checked
// before it is stored: a line that would not fit is skipped and logged.
//
// Sections:
//   1. Tables and parsing state
//   2. Splitting a line, numbers, paths
//   3. One reader per kind
//   4. Frame-number suffixes
//   5. Counts and clearing
//   6. The two line readers
#include "frame/asset_catalogues.h"

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <cstdio>
#include <cstring>

#include "frame/frame_state.h"
#include "platform/kit.h"

// ---------------------------------------------------------------------------
// 1. Tables and parsing state
// ---------------------------------------------------------------------------
MusicRecord MusicCatalogue[kMusicCapacity];
SoundRecord SoundCatalogue[kSoundCapacity];
PictureRecord PictureCatalogue[kPictureCapacity];
CharacterPictureRecord CharacterPictureCatalogue[kCharacterPictureCapacity];
EffectRecord EffectCatalogue[kEffectCapacity];
WipeRecord WipeCatalogue[kWipeCapacity];
ExplanationPageRecord ExplanationPageCatalogue[kExplanationPageCapacity];

// Each count is the next free index of its catalogue: a reader stores its finished record there
// and only then increments the count.
CatalogueCountSet CatalogueCounts;
CatalogueCharacterState CatalogueCharacter;
int32_t CurrentAddonPack = 0;
char FrameSuffixTable[kEffectFrameSlots][5];
int32_t LastFoundCataloguePosition = 0;

// ---------------------------------------------------------------------------
// 2. Splitting a line, numbers, paths
// ---------------------------------------------------------------------------
namespace {

constexpr int kMaxFields = 6;

// The field pointers point into buffer, so they stay valid only while this object lives.
struct LineFields {
  char buffer[256];
  const char* field[kMaxFields];
  int count;
};

// Commas are overwritten with zero bytes, so each field ends where its comma was. Example:
// "BM,,3,a.ogg" gives count 3 with fields "BM", "3" and "a.ogg"; a line of only commas gives count
// 0.
void SplitLine(const char* line, LineFields& out) {
  // A null line becomes empty, and a longer line is cut to the 255 bytes the buffer can hold.
  std::snprintf(out.buffer, sizeof out.buffer, "%s", line ? line : "");
  out.count = 0;
  for (auto& f : out.field) f = nullptr;
  char* p = out.buffer;
  // Once six fields are stored the loop stops, so any text after the sixth field's comma is
  // ignored.
  while (out.count < kMaxFields) {
    while (*p == ',') ++p;
    if (*p == '\0') break;
    out.field[out.count++] = p;
    while (*p != '\0' && *p != ',') ++p;
    if (*p == '\0') break;
    *p++ = '\0';
  }
}

// The kind's two letters may appear anywhere in the first field, so a first field holding two
// kinds' letters is read by both readers.
bool HasKind(const LineFields& f, const char* kind) {
  return f.count > 0 && std::strstr(f.field[0], kind) != nullptr;
}

void LogSkipped(const char* why, const char* line) {
  WriteLog("catalogue line skipped (%s): %s", why, line ? line : "");
}

// Whole-field decimal integer, as the file format asks.
bool ReadNumber(const LineFields& f, int index, int32_t& value) {
  // A missing field counts as a failed read, so callers can test every field in one condition.
  if (index >= f.count) return false;
  int v = 0;
  // The whole field must convert: a field such as "12a", a lone sign or a value out of int range
  // fails and leaves value untouched.
  if (!boost::conversion::try_lexical_convert<int>(f.field[index], std::strlen(f.field[index]), v))
    return false;
  value = v;
  return true;
}

// No copy is made: text points into the LineFields buffer.
bool ReadText(const LineFields& f, int index, const char*& text) {
  if (index >= f.count) return false;
  text = f.field[index];
  return true;
}

// Joins the parts into dest; false (dest left empty) when they do not fit,
// since a cut path would name another file.
bool JoinPath(char* dest, size_t size, const char* a, const char* b, const char* c = "",
              const char* d = "") {
  // Catalogues join thousands of paths at start-up: plain copies, no formatting.
  size_t n = 0;
  // Parts are copied in the order a, b, c, d; the empty defaults add nothing.
  for (const char* part : {a, b, c, d}) {
    for (const char* p = part; *p != '\0'; ++p) {
      // One byte is always kept for the terminator, so with size 50 at most 49 characters fit and
      // a 50th makes the whole join fail.
      if (n + 1 >= size) {
        dest[0] = '\0';
        return false;
      }
      dest[n++] = *p;
    }
  }
  dest[n] = '\0';
  return true;
}

// True for the bytes that begin a Shift JIS two-byte character.
bool IsShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Copies at most size-1 bytes without splitting a double-byte character.
void CopyWholeCharacters(char* dest, size_t size, const char* src) {
  size_t j = 0;
  while (src[j] != '\0') {
    // A lead byte followed by the terminator counts as one byte, so the scan never steps past the
    // end of the string.
    size_t step = (IsShiftJisLead(static_cast<unsigned char>(src[j])) && src[j + 1] != '\0') ? 2 : 1;
    // Example with size 20: after 18 bytes, a two-byte character would end at 20, over the 19
    // allowed, so copying stops at 18 and the name ends a byte short of the room.
    if (j + step > size - 1) break;
    j += step;
  }
  // Only the j bytes counted above are copied; size must be at least 1 to leave room for the
  // terminator.
  std::memcpy(dest, src, j);
  dest[j] = '\0';
}

// Indexed by CurrentAddonPack, 1 to 4; entry 0 is never used, because add-on lines are read only
// for packs 1 to 4.
const char* const kAddonFolders[5] = {"", "EXCHAR\\SUZUNA\\", "EXCHAR\\MIO\\", "EXCHAR\\MIZUHO\\",
                                      "EXCHAR\\YAYOI\\"};

// ---------------------------------------------------------------------------
// 3. One reader per kind; `folder` is where the kind's files live
// ---------------------------------------------------------------------------

// Returns false when the line was refused.
bool ReadCharacterLine(const LineFields& f, const char* line) {
  int32_t id = 0;
  // The id is required; a refused line changes nothing, so the previous character stays current.
  if (!ReadNumber(f, 1, id)) {
    LogSkipped("CR id", line);
    return false;
  }
  const char* name = "";
  // A missing name field leaves the name empty rather than refusing the line.
  ReadText(f, 2, name);
  CatalogueCharacter.id = id;
  CopyWholeCharacters(CatalogueCharacter.name, sizeof CatalogueCharacter.name, name);
  // A name that is too long is still stored, cut at a whole character, and the line still counts
  // as read; only the log records the cut.
  if (std::strlen(name) >= sizeof CatalogueCharacter.name) LogSkipped("CR name cut", line);
  return true;
}

// Each record takes the name and id of the last accepted "CR" line, so a "CP" line must come after
// its character's "CR" line.
void ReadCharacterPictureLine(const LineFields& f, const char* line, const char* folder) {
  int32_t pose = 0;
  const char* standing = nullptr;
  const char* face = nullptr;
  if (!ReadNumber(f, 1, pose) || !ReadText(f, 2, standing) || !ReadText(f, 3, face)) {
    LogSkipped("CP fields", line);
    return;
  }
  if (CatalogueCounts.characterPicture >= kCharacterPictureCapacity) {
    LogSkipped("CP catalogue full", line);
    return;
  }
  // The record is built locally and stored only after all five paths fit, so a refused line leaves
  // the catalogue and its count untouched.
  CharacterPictureRecord r{};
  // The three smaller face paths reuse the face field and differ only by the "MD", "MA" or "MAG"
  // prefix placed between the folder and the file name.
  if (!JoinPath(r.standingPath, sizeof r.standingPath, folder, standing) ||
      !JoinPath(r.facePath, sizeof r.facePath, folder, face) ||
      !JoinPath(r.mediumFacePath, sizeof r.mediumFacePath, folder, "MD", face) ||
      !JoinPath(r.smallFacePath, sizeof r.smallFacePath, folder, "MA", face) ||
      !JoinPath(r.largeFacePath, sizeof r.largeFacePath, folder, "MAG", face)) {
    LogSkipped("CP path too long", line);
    return;
  }
  // Copies all 20 bytes of the state's name, terminator included; the rest of the 30-byte field
  // stays zero from the record's initialiser.
  std::memcpy(r.name, CatalogueCharacter.name, sizeof CatalogueCharacter.name);
  r.character = CatalogueCharacter.id;
  r.pose = pose;
  CharacterPictureCatalogue[CatalogueCounts.characterPicture++] = r;
}

void ReadPictureLine(const LineFields& f, const char* line, uint8_t kind, uint8_t addon,
                     const char* folder, const char* thumbPrefix) {
  int32_t id = 0;
  const char* file = nullptr;
  if (!ReadNumber(f, 1, id) || !ReadText(f, 2, file)) {
    LogSkipped("picture fields", line);
    return;
  }
  if (CatalogueCounts.picture >= kPictureCapacity) {
    LogSkipped("picture catalogue full", line);
    return;
  }
  PictureRecord r{};
  // The thumbnail path is thumbPrefix followed directly by the file name, so in the base catalogue
  // "a.png" gets the thumbnail "BGimg\MG\GMa.png".
  if (!JoinPath(r.path, sizeof r.path, folder, file) ||
      !JoinPath(r.thumbPath, sizeof r.thumbPath, thumbPrefix, file)) {
    LogSkipped("picture path too long", line);
    return;
  }
  r.kind = kind;
  r.addon = addon;
  r.id = id;
  PictureCatalogue[CatalogueCounts.picture++] = r;
}

void ReadMusicLine(const LineFields& f, const char* line, const char* folder) {
  int32_t id = 0;
  const char* file = nullptr;
  if (!ReadNumber(f, 1, id) || !ReadText(f, 2, file)) {
    LogSkipped("BM fields", line);
    return;
  }
  if (CatalogueCounts.music >= kMusicCapacity) {
    LogSkipped("music catalogue full", line);
    return;
  }
  MusicRecord r{};
  if (!JoinPath(r.path, sizeof r.path, folder, file)) {
    LogSkipped("BM path too long", line);
    return;
  }
  r.id = id;
  MusicCatalogue[CatalogueCounts.music++] = r;
}

void ReadSoundLine(const LineFields& f, const char* line) {
  int32_t id = 0;
  const char* file = nullptr;
  if (!ReadNumber(f, 1, id) || !ReadText(f, 2, file)) {
    LogSkipped("SE fields", line);
    return;
  }
  if (CatalogueCounts.sound >= kSoundCapacity) {
    LogSkipped("sound catalogue full", line);
    return;
  }
  SoundRecord r{};
  // Sound effects always live under "SE\", for base and add-on lines alike.
  if (!JoinPath(r.path, sizeof r.path, "SE\\", file)) {
    LogSkipped("SE path too long", line);
    return;
  }
  r.id = id;
  SoundCatalogue[CatalogueCounts.sound++] = r;
}

// Shared by "EF" and "WI": id, last frame index, base name.
bool ReadFrameFields(const LineFields& f, const char* line, int32_t& id, int32_t& last,
                     const char*& base) {
  if (!ReadNumber(f, 1, id) || !ReadNumber(f, 2, last) || !ReadText(f, 3, base)) {
    LogSkipped("frame line fields", line);
    return false;
  }
  // Indices up to 49 fit the 50 frame slots; 50 or more is refused.
  if (last >= kEffectFrameSlots) {
    LogSkipped("last frame index above 49", line);
    return false;
  }
  // Any negative last index becomes -1, so the frame loops run zero times and the record is stored
  // without paths.
  if (last < 0) last = -1;  // a record without frames
  return true;
}

void ReadEffectLine(const LineFields& f, const char* line, const char* folder) {
  int32_t id = 0, last = 0;
  const char* base = nullptr;
  if (!ReadFrameFields(f, line, id, last, base)) return;
  if (CatalogueCounts.effect >= kEffectCapacity) {
    LogSkipped("effect catalogue full", line);
    return;
  }
  EffectRecord fresh{};
  // Frame k's path is folder, base, the two digits of k+1 and ".png": base "fire" with last 2
  // gives fire01, fire02 and fire03.
  for (int k = 0; k <= last; ++k) {
    if (!JoinPath(fresh.framePaths[k], sizeof fresh.framePaths[k], folder, base, FrameSuffixTable[k],
                  ".png")) {
      LogSkipped("EF path too long", line);
      return;
    }
  }
  fresh.id = id;
  fresh.lastFrame = last;
  EffectCatalogue[CatalogueCounts.effect++] = fresh;
}

void ReadWipeLine(const LineFields& f, const char* line) {
  int32_t id = 0, last = 0;
  const char* base = nullptr;
  if (!ReadFrameFields(f, line, id, last, base)) return;
  if (CatalogueCounts.wipe >= kWipeCapacity) {
    LogSkipped("wipe catalogue full", line);
    return;
  }
  WipeRecord fresh{};
  // Same naming as effects, but the masks are ".bmp" files under "WIPE\".
  for (int k = 0; k <= last; ++k) {
    if (!JoinPath(fresh.maskPaths[k], sizeof fresh.maskPaths[k], "WIPE\\", base, FrameSuffixTable[k],
                  ".bmp")) {
      LogSkipped("WI path too long", line);
      return;
    }
  }
  fresh.id = id;
  fresh.lastFrame = last;
  WipeCatalogue[CatalogueCounts.wipe++] = fresh;
}

void ReadExplanationPageLine(const LineFields& f, const char* line) {
  int32_t id = 0;
  const char* file = nullptr;
  if (!ReadNumber(f, 1, id) || !ReadText(f, 2, file)) {
    LogSkipped("ST fields", line);
    return;
  }
  if (CatalogueCounts.explanationPage >= kExplanationPageCapacity) {
    LogSkipped("explanation catalogue full", line);
    return;
  }
  ExplanationPageRecord r{};
  if (!JoinPath(r.path, sizeof r.path, "SETU\\", file)) {
    LogSkipped("ST path too long", line);
    return;
  }
  r.id = id;
  ExplanationPageCatalogue[CatalogueCounts.explanationPage++] = r;
}

// Maps the add-on characters' ids to their packs; any other id gives 0, which switches add-on
// lines off.
int AddonPackOfCharacter(int32_t character) {
  switch (character) {
    case 51: return ADDON_SUZUNA;
    case 52: return ADDON_MIO;
    case 59: return ADDON_MIZUHO;
    case 60: return ADDON_YAYOI;
    default: return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. Frame-number suffixes
// ---------------------------------------------------------------------------
namespace {
// Index of the entry that AppendSuffixDigit writes to. It reads this rather than its argument, so
// BuildFrameSuffixes must set it before each call.
int suffixEntryBeingBuilt = 0;
}

void AppendSuffixDigit(int x) {
  char* entry = FrameSuffixTable[suffixEntryBeingBuilt];
  size_t n = std::strlen(entry);
  if (n + 1 < sizeof FrameSuffixTable[0]) {
    // Appends the ones digit of x+1, but only when the entry has room for it and the terminator.
    entry[n] = static_cast<char>('0' + (x + 1) % 10);
    entry[n + 1] = '\0';
  }
}

void BuildFrameSuffixes() {
  for (int k = 0; k < kEffectFrameSlots; ++k) {
    suffixEntryBeingBuilt = k;
    char* entry = FrameSuffixTable[k];
    entry[0] = '\0';
    // Example k = 8: the tens digit of 9 gives "0", then the appended ones digit gives "09"; k =
    // 48 gives "49". Entry 49 stays empty.
    if (k <= 48) {
      entry[0] = static_cast<char>('0' + (k + 1) / 10);
      entry[1] = '\0';
      AppendSuffixDigit(k);
    }
  }
}

// ---------------------------------------------------------------------------
// 5. Counts and clearing
// ---------------------------------------------------------------------------
void ResetCatalogueCounts() {
  CatalogueCounts.music = 0;
  CatalogueCounts.sound = 0;
  CatalogueCounts.characterPicture = 0;
  CatalogueCounts.picture = 0;
  LastFoundCataloguePosition = 0;
}

void ClearAssetCatalogues() {
  std::memset(MusicCatalogue, 0, sizeof MusicCatalogue);
  std::memset(SoundCatalogue, 0, sizeof SoundCatalogue);
  std::memset(PictureCatalogue, 0, sizeof PictureCatalogue);
  std::memset(CharacterPictureCatalogue, 0, sizeof CharacterPictureCatalogue);
  std::memset(EffectCatalogue, 0, sizeof EffectCatalogue);
  std::memset(WipeCatalogue, 0, sizeof WipeCatalogue);
  std::memset(ExplanationPageCatalogue, 0, sizeof ExplanationPageCatalogue);
  // Unlike ResetCatalogueCounts, this returns all seven counts to zero.
  CatalogueCounts = CatalogueCountSet{};
  CatalogueCharacter = CatalogueCharacterState{};
  CurrentAddonPack = 0;
  LastFoundCataloguePosition = 0;
}

// ---------------------------------------------------------------------------
// 6. The two line readers
// ---------------------------------------------------------------------------
void ParseCatalogueLine(const char* line) {
  LineFields f;
  SplitLine(line, f);
  // An empty or comma-only line is ignored.
  if (f.count == 0) return;
  // Kinds are tested one by one with no else, so "CR" is handled before "CP" on the same line, and
  // a line whose first field holds several kinds' letters feeds several catalogues.
  if (HasKind(f, "CR")) ReadCharacterLine(f, line);
  if (HasKind(f, "CP")) ReadCharacterPictureLine(f, line, "Aimg\\");
  // Backgrounds and event pictures share one catalogue, folder and thumbnail prefix; they differ
  // only by kind.
  if (HasKind(f, "BG")) ReadPictureLine(f, line, PICTURE_BACKGROUND, 0, "BGimg\\", "BGimg\\MG\\GM");
  if (HasKind(f, "HS")) ReadPictureLine(f, line, PICTURE_EVENT, 0, "BGimg\\", "BGimg\\MG\\GM");
  if (HasKind(f, "BM")) ReadMusicLine(f, line, "Bgm\\");
  if (HasKind(f, "SE")) ReadSoundLine(f, line);
  if (HasKind(f, "EF")) ReadEffectLine(f, line, "EFFECT\\");
  if (HasKind(f, "WI")) ReadWipeLine(f, line);
  if (HasKind(f, "ST")) ReadExplanationPageLine(f, line);
}

void ParseAddonCatalogueLine(const char* line) {
  LineFields f;
  SplitLine(line, f);
  if (f.count == 0) return;
  // Each "CR" line decides the pack for the lines after it, until the next "CR" line.
  if (HasKind(f, "CR")) {
    int pack = 0;
    if (ReadCharacterLine(f, line)) {
      pack = AddonPackOfCharacter(CatalogueCharacter.id);
      // A known pack counts only when it is installed; otherwise that character's lines are
      // skipped like those of an unknown character.
      if (pack != 0 && AddonPacks.installed[pack] != 1) pack = 0;
    }
    // A refused "CR" line also switches the following lines off, so they
    // cannot land in the previous character's pack.
    CurrentAddonPack = pack;
  }
  // Lines read while no pack is set, including those of a missing or unknown pack, are dropped
  // without logging.
  if (CurrentAddonPack < 1 || CurrentAddonPack > 4) return;
  const char* folder = kAddonFolders[CurrentAddonPack];
  if (HasKind(f, "CP")) ReadCharacterPictureLine(f, line, folder);
  // Add-on backgrounds keep their thumbnails in the pack folder itself, joined directly to the
  // file name, and are marked with addon 1.
  if (HasKind(f, "XG")) ReadPictureLine(f, line, PICTURE_BACKGROUND, 1, folder, folder);
  if (HasKind(f, "BM")) ReadMusicLine(f, line, folder);
  // Sound and wipe lines keep their fixed folders even inside a pack, but they are read only while
  // a pack is active.
  if (HasKind(f, "SE")) ReadSoundLine(f, line);
  if (HasKind(f, "EF")) ReadEffectLine(f, line, folder);
  if (HasKind(f, "WI")) ReadWipeLine(f, line);
}
