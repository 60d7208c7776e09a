// The asset catalogues: every picture, music, sound effect, effect animation,
// wipe mask and explanation page is named by a small id in one of these
// tables, filled once at start-up from txt\CHARSEET.txt (base) and
// txt\PATCHCHAR.txt (add-on packs). Handles are 0 until first use, then the
// kit's handle (-1 when the load failed, never retried).
//
// For the data-file reader (ReadDataFile):
//   - before reading any data file:       BuildFrameSuffixes();
//   - unless the kind is 7 (add-on file):  ResetCatalogueCounts();
//   - kind 2, txt\CHARSEET.txt, per line:  ParseCatalogueLine(line);
//   - kind 7, txt\PATCHCHAR.txt, per line: ParseAddonCatalogueLine(line);
// `line` is the reader's zero-ended input line (at most 255 bytes).
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Records and tables
// ---------------------------------------------------------------------------
enum PictureKind : uint8_t {
  PICTURE_BACKGROUND = 0,  // "BG" lines and every "XG" line
  PICTURE_EVENT = 1,       // "HS" lines: the gallery's event pictures
};

struct MusicRecord {
  int32_t id;
  char path[70];
  int32_t sound;
};

struct SoundRecord {
  int32_t id;
  char path[50];
  int32_t sound;
};

struct PictureRecord {
  uint8_t kind;       // PictureKind
  uint8_t addon;      // 1 for "XG" records
  int32_t id;
  char path[50];
  char thumbPath[60];
  int32_t picture;
  int32_t thumbnail;
};

struct CharacterPictureRecord {
  char name[30];
  char standingPath[50];
  char facePath[50];
  char mediumFacePath[50];
  char smallFacePath[50];
  char largeFacePath[50];
  int32_t drawY;       // computed once the standing picture's size is known (placed)
  int32_t drawX;
  int32_t character;   // CharacterId
  int32_t pose;
  int32_t standing;
  int32_t face;
  int32_t smallFace;
  int32_t mediumFace;
  int32_t largeFace;
  int32_t placed;      // drawX and drawY computed
};

constexpr int kEffectFrameSlots = 50;

struct EffectRecord {
  int32_t id;
  int32_t lastFrame;   // frames 0..lastFrame; -1 for a record without frames
  char framePaths[kEffectFrameSlots][64];
  int32_t frames[kEffectFrameSlots];
  uint8_t loaded;      // 1 once every frame 0..lastFrame is loaded
  int32_t nextFrame;   // next frame to preload
};

struct WipeRecord {
  int32_t id;          // stored; wipes are used by position
  int32_t lastFrame;
  char maskPaths[kEffectFrameSlots][64];
  int32_t masks[kEffectFrameSlots];
};

struct ExplanationPageRecord {
  int32_t id;
  char path[30];
  int32_t picture;
};

constexpr int kMusicCapacity = 100;
constexpr int kSoundCapacity = 100;
constexpr int kPictureCapacity = 200;
constexpr int kCharacterPictureCapacity = 500;
constexpr int kEffectCapacity = 100;
constexpr int kWipeCapacity = 100;
constexpr int kExplanationPageCapacity = 40;

extern MusicRecord MusicCatalogue[kMusicCapacity];
extern SoundRecord SoundCatalogue[kSoundCapacity];
extern PictureRecord PictureCatalogue[kPictureCapacity];
extern CharacterPictureRecord CharacterPictureCatalogue[kCharacterPictureCapacity];
extern EffectRecord EffectCatalogue[kEffectCapacity];
extern WipeRecord WipeCatalogue[kWipeCapacity];
extern ExplanationPageRecord ExplanationPageCatalogue[kExplanationPageCapacity];

// Records filled so far in each catalogue.
struct CatalogueCountSet {
  int32_t music = 0;
  int32_t sound = 0;
  int32_t picture = 0;
  int32_t characterPicture = 0;
  int32_t effect = 0;
  int32_t wipe = 0;
  int32_t explanationPage = 0;
};
extern CatalogueCountSet CatalogueCounts;

// Parsing state kept between lines.
struct CatalogueCharacterState {
  int32_t id = 0;
  char name[20] = {};
};
extern CatalogueCharacterState CatalogueCharacter;
extern int32_t CurrentAddonPack;  // pack 1..4 the add-on lines belong to, 0 none

// Entry k (0..48) holds the two digits of k+1; entry 49 is empty.
extern char FrameSuffixTable[kEffectFrameSlots][5];

// Position found by the last look-up by id; the data-file reader clears it.
extern int32_t LastFoundCataloguePosition;

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------
void BuildFrameSuffixes();
void AppendSuffixDigit(int x);

// Clears the counts of the music, sound, picture and character-picture
// catalogues and the last-found position (the start of a base read).
void ResetCatalogueCounts();

// One line of txt\CHARSEET.txt / txt\PATCHCHAR.txt. Lines that do not fit
// the tables (bad numbers, missing fields, paths or names too long, a full
// catalogue, a frame index above 49) are skipped and logged.
void ParseCatalogueLine(const char* line);
void ParseAddonCatalogueLine(const char* line);

// Empties every catalogue and the parsing state (start of a run, tests).
void ClearAssetCatalogues();
