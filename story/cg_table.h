// The gallery's table of event pictures: which pictures exist on which
// gallery page, which of them the player has seen, and which picture follows
// as a further variant. The seen flags are kept in "DAT\CGFLG.txt".
#pragma once

#include <cstdint>

struct CgRecord {
  int32_t page;       // gallery page 1..14 (1..9 story chapters, 11..14 special episodes)
  int32_t scene;      // 10, 20, ... for a slot; scene + 1 .. + 4 for its further variants
  uint8_t seen;       // 1 once the story has shown the picture
  int32_t pictureId;  // PictureCatalogue id (event kind, or add-on picture on pages 10..14)
  char key[20];       // short name of the picture, for the asset lists
  uint8_t hasNext;    // 1 when the row for scene + 1 on the same page is a further variant
};

constexpr int kCgTableCapacity = 200;
constexpr int kCgRowsInUse = 103;  // rows written to DAT\CGFLG.txt, in table order

extern CgRecord CgTable[kCgTableCapacity];
extern int32_t GalleryCurrentPage;  // the page the gallery shows (read by the thumbnail drawer)

// Accessors: each scans the rows from the first; a row matches when both its
// page and its scene equal the arguments.
void SetCgSeen(uint8_t flag, int32_t scene, int32_t page);  // every matching row
uint8_t IsCgSeen(int32_t scene, int32_t page);               // first match, 0 when none
int32_t GetCgPictureId(int32_t scene, int32_t page);         // first match, 0 when none
uint8_t HasNextCgVariant(int32_t scene, int32_t page);       // first match, 0 when none

// Back to the shipped contents with nothing seen (tests and a fresh run).
void ResetCgTable();
