// Interface pictures by id (Simg\ files) and the picture look-ups over the
// asset catalogues: story and gallery pictures, character faces and standing
// pictures, explanation pages. Every look-up loads on first use and keeps the
// handle until shut-down; a failed load keeps -1 and is never retried.
#pragma once

#include <cstdint>

struct ImageCatalogueRecord {
  int32_t id;
  char file[32];  // under "Simg\"
};

constexpr int kImageCatalogueRecords = 400;
constexpr int kImageCatalogueFilled = 293;
constexpr int kImageIdCount = 311;  // ids 0..310

extern const ImageCatalogueRecord ImageCatalogue[kImageCatalogueRecords];
extern int32_t ImageHandleTable[kImageIdCount];

// Picture look-ups match records of this kind (PictureKind)...
extern uint8_t CurrentPictureKind;
// ...unless this is 1: then only add-on pictures ("XG"), of any kind.
extern uint8_t AddonPictureMode;

// Value of a face look-up that found no record: no handle is ever 30, so
// drawing it draws nothing.
constexpr int32_t kNoFace = 30;

// A handle that holds a picture: a look-up that found no record answers 0
// (or kNoFace), a load that failed -1, and the failed load was named in the
// log once when it failed. Neither is ever handed to the kit again.
bool HoldsPicture(int32_t handle);
// The kit's draws of a picture the game looked up: one that holds none
// draws nothing and leaves the kit alone, so a missing or damaged file (an
// add-on pack removed, a picture file cut) costs one log line, not one a
// frame. A stale handle still reaches the kit and is logged there.
int DrawPicture(int x, int y, int32_t picture, int transparent);
int DrawPicturePart(int x, int y, int srcX, int srcY, int width, int height, int32_t picture, int transparent,
                    int mirror);
int DrawPictureStretched(int x1, int y1, int x2, int y2, int32_t picture, int transparent);

void LoadCatalogueImage(int32_t id);
// Starts decoding these ids' pictures on the kit's worker threads (ids that
// hold a handle already are skipped); LoadCatalogueImage then takes them.
void PrepareCatalogueImages(const int32_t* ids, int count);
int32_t ImageHandleOf(int32_t id);  // ImageHandleTable[id], 0 for an id outside it
// The catalogue picture `id`'s handle, loaded first when it holds none
// (unlike GetPicture, which looks a gallery record up).
int32_t Picture(int32_t id);

int32_t GetPicture(int32_t id);           // 0 when no record matches
int32_t GetPictureThumbnail(int32_t id);  // 0 when no record matches
int32_t FindPictureId(int32_t id);        // 0 when no record matches; loads nothing
int32_t GetExplanationPicture(int32_t id);

int32_t GetCharacterFaceSmall(int32_t character, int32_t pose);   // 60 x 60
int32_t GetCharacterFaceMedium(int32_t character, int32_t pose);  // 100 x 100
int32_t GetCharacterFaceLarge(int32_t character, int32_t pose);   // 160 x 160
int32_t GetSpeakerFace();
int32_t IsCharacterFaceMediumLoaded(int32_t character, int32_t pose);  // 1, 0, or 30 when no record
int32_t IsCharacterFaceSmallLoaded(int32_t character, int32_t pose);
int32_t IsCharacterFaceLargeLoaded(int32_t character, int32_t pose);
int32_t SetSpeakerPicture(int32_t character, int32_t pose);  // standing-picture handle, 0 when no record
// The same standing picture loaded (its files read, decoded at its first
// draw) with the speaker left as it is: 0 when no record.
int32_t LoadCharacterStanding(int32_t character, int32_t pose);
int32_t IsCharacterStandingLoaded(int32_t character, int32_t pose);  // 1 / 0; -1 when no record
int32_t GetCharacterPictureY(int32_t character);
void SetSpeakerName(int32_t character);

// Forgets every interface handle (tests starting a fresh kit).
void ResetImageHandles();
