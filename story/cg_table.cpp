// The gallery table's contents and accessors.
//
// Layout of the 103 rows: every gallery slot (scene 10, 20, ... of a page) has
// a row, directly followed by the rows of its further variants. Story pages
// 1..8 carry the variants; page 9 and 10 draw interface pictures and pages
// 11..14 the add-on packs' own pictures, which have no variants.
//
// Picture ids of pages 1..10 are page * 100 + scene (the "HS" lines of the
// base catalogue use the same numbers); pages 11..14 use the add-on packs'
// "XG" ids that the gallery shows as their thumbnails.
#include "story/cg_table.h"

#include <cstdio>
#include <cstring>

CgRecord CgTable[kCgTableCapacity];
int32_t GalleryCurrentPage = 1;

namespace {

struct PageLayout {
  int32_t page;
  int32_t slots;               // scenes 10 .. 10 * slots
  int32_t addonIds[4];         // pages 11..14: the add-on picture of each slot
};

// Slots per page, as the gallery shows them.
constexpr PageLayout kPages[] = {
    {1, 5, {}},  {2, 5, {}},  {3, 5, {}},  {4, 5, {}},  {5, 4, {}},
    {6, 3, {}},  {7, 5, {}},  {8, 4, {}},  {9, 5, {}},  {10, 2, {}},
    {11, 3, {25, 26, 27}},     {12, 3, {22, 23, 24}},
    {13, 3, {31, 32, 33}},     {14, 4, {52, 53, 54, 55}},
};

// Further variants of a slot: one for every story slot, a second one for the
// first slot of each story page and for the second slot of pages 1..3.
int VariantCount(int32_t page, int32_t slot) {
  if (page < 1 || page > 8) return 0;
  if (slot == 1) return 2;
  if (slot == 2 && page <= 3) return 2;
  return 1;
}

void AddRow(int& n, int32_t page, int32_t scene, int32_t pictureId, uint8_t hasNext) {
  CgRecord& r = CgTable[n++];
  r.page = page;
  r.scene = scene;
  r.seen = 0;
  r.pictureId = pictureId;
  std::snprintf(r.key, sizeof r.key, "CG%02d_%02d", static_cast<int>(page), static_cast<int>(scene));
  r.hasNext = hasNext;
}

struct TableFiller {
  TableFiller() { ResetCgTable(); }
} fillAtStart;

}  // namespace

void ResetCgTable() {
  std::memset(CgTable, 0, sizeof CgTable);
  int n = 0;
  for (const PageLayout& p : kPages) {
    for (int32_t slot = 1; slot <= p.slots; ++slot) {
      int32_t scene = 10 * slot;
      int variants = VariantCount(p.page, slot);
      int32_t picture = p.page >= 11 ? p.addonIds[slot - 1] : p.page * 100 + scene;
      AddRow(n, p.page, scene, picture, variants > 0 ? 1 : 0);
      for (int v = 1; v <= variants; ++v)
        AddRow(n, p.page, scene + v, p.page * 100 + scene + v, v < variants ? 1 : 0);
    }
  }
}

void SetCgSeen(uint8_t flag, int32_t scene, int32_t page) {
  for (CgRecord& r : CgTable)
    if (r.page == page && r.scene == scene && r.page != 0) r.seen = flag;
}

namespace {
const CgRecord* FindCg(int32_t scene, int32_t page) {
  for (const CgRecord& r : CgTable)
    if (r.page == page && r.scene == scene && r.page != 0) return &r;
  return nullptr;
}
}  // namespace

uint8_t IsCgSeen(int32_t scene, int32_t page) {
  const CgRecord* r = FindCg(scene, page);
  return r ? r->seen : 0;
}

int32_t GetCgPictureId(int32_t scene, int32_t page) {
  const CgRecord* r = FindCg(scene, page);
  return r ? r->pictureId : 0;
}

uint8_t HasNextCgVariant(int32_t scene, int32_t page) {
  const CgRecord* r = FindCg(scene, page);
  return r ? r->hasNext : 0;
}
