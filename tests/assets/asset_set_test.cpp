// The generated asset set, walked the way the game loads it: through the
// game's own image catalogue, catalogue reader and look-ups, in each laid-out
// game folder (loose with every pack, loose without packs, packed in DXA).
//
// Sections:
//   1. The folders and the start-up the test repeats
//   2. Interface pictures at the sizes the screens cut
//   3. Catalogue ids the code asks for
//   4. Every catalogue line names a generated file
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/file_layer.h"
#include "frame/asset_catalogues.h"
#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/startup.h"
#include "platform/kit.h"
#include "story/cg_table.h"
#include "support/game_folder_copy.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Folders and start-up
// ---------------------------------------------------------------------------
struct Layout {
  // name labels the test instances. packs says whether the add-on packs are laid out in folder, as
  // the pack-probe test checks.
  const char* name;
  std::string folder;
  bool packs;
};

// gtest calls this to print the parameter by its name.
void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

std::vector<Layout> Layouts() {
  std::vector<Layout> v = {{"loose_all_packs", HZ_GAME_DIR, true},
                           {"loose_no_packs", HZ_GAME_NOPACKS_DIR, false}};
  // The packed layout runs only when its Simg.DXA exists, so builds without a packed folder test
  // two layouts.
  if (std::filesystem::exists(std::string(HZ_GAME_PACKED_DIR) + "/Simg.DXA"))
    v.push_back({"packed_dxa", HZ_GAME_PACKED_DIR, true});
  return v;
}

class AssetSet : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    const Layout& l = GetParam();
    // Headless mode is set before the kit starts. The archive layer and key are set before any
    // data file is read, so the packed layout's texts can come from archives.
    SetHeadlessMode(1);
    ASSERT_EQ(SetGameFolder(GameFolderCopy(l.folder.c_str())), 0);
    ASSERT_NE(InitializeKit(), -1);
    SetArchiveLayerEnabled(1);
    SetArchiveKey(HZ_ARCHIVE_KEY);
    // These globals carry over from one test to the next, so each is reset before the catalogues
    // are read again.
    ClearAssetCatalogues();
    ResetImageHandles();
    AddonPacks = AddonPackFlags{};
    CurrentPictureKind = PICTURE_BACKGROUND;
    AddonPictureMode = 0;
    // What start-up does for the catalogues: probe the packs, read base then add-on.
    for (int pack = 1; pack <= 5; ++pack) ProbeAddonPack(pack);
    ReadDataFileAt("txt\\CHARSEET.txt", 2);
    ReadDataFileAt("txt\\PATCHCHAR.txt", 7);
  }
  void TearDown() override {
    // The kit first: its decode workers may still be reading pictures ahead
    // through the archives. Archives the look-ups opened stay referenced in
    // the cache; let them go so the disk layer's file threads finish before
    // the process exits.
    ShutdownKit();
    for (int i = 0; i < kArchiveCacheSlots; ++i)
      while (GetArchiveReferenceCount(i) > 0) DropArchiveReference(i);
    PurgeArchiveCache();
  }
};

// A failed ASSERT here returns only from this helper. The calling loop then goes on to the next
// image.
void ExpectImage(int handle, int minW, int minH, const std::string& what) {
  ASSERT_GT(handle, 0) << what << " did not load";
  ASSERT_NE(handle, kNoFace) << what << " has no record";
  int w = 0, h = 0;
  ASSERT_EQ(GetImageSize(handle, &w, &h), 0) << what;
  EXPECT_GE(w, minW) << what;
  EXPECT_GE(h, minH) << what;
}

// ---------------------------------------------------------------------------
// 2. Interface pictures: the extent each is cut to (the right and bottom edge
// of its furthest cell), from the screens that draw them.
// ---------------------------------------------------------------------------
struct Extent {
  // An id with a width and height: a minimum in kCutExtents and in the explanation pages, a
  // maximum in kMaxExtents.
  int id, w, h;
};

const Extent kCutExtents[] = {
    {0, 150, 30},    {1, 80, 40},     {2, 800, 600},   {3, 60, 60},     {6, 160, 80},
    {7, 200, 50},    {18, 400, 40},   {19, 360, 40},   {20, 800, 600},  {21, 288, 240},
    {22, 100, 200},  {23, 100, 40},   {24, 300, 120},  {25, 360, 80},   {27, 160, 40},
    {28, 250, 40},   {30, 790, 160},  {31, 790, 205},  {32, 108, 20},   {33, 108, 20},
    {34, 108, 20},   {36, 800, 600},  {37, 750, 120},  {38, 100, 300},  {40, 800, 600},
    {43, 600, 60},   {44, 400, 40},   {46, 900, 377},  {47, 120, 30},   {48, 80, 20},
    {49, 120, 30},   {50, 80, 20},    {52, 800, 250},  {53, 266, 40},   {54, 122, 20},
    {55, 122, 20},   {56, 800, 600},  {57, 800, 600},  {58, 170, 130},  {63, 800, 126},
    {65, 226, 30},   {66, 226, 30},   {67, 226, 30},   {68, 226, 30},   {69, 800, 600},
    {76, 400, 200},  {79, 800, 600},  {84, 370, 150},  {85, 300, 60},   {88, 780, 560},
    {89, 278, 90},   {91, 400, 250},  {93, 800, 1300}, {94, 100, 100},  {99, 200, 100},
    {102, 800, 1300}, {108, 420, 108}, {109, 250, 50}, {110, 1200, 150}, {111, 400, 100},
    {112, 800, 100}, {114, 800, 100}, {116, 150, 20},  {119, 800, 600}, {123, 650, 100},
    {124, 150, 600}, {125, 800, 30},  {126, 800, 600}, {127, 140, 280}, {128, 100, 630},
    {129, 800, 560}, {131, 1600, 280}, {132, 100, 50}, {133, 100, 50},  {135, 340, 130},
    {143, 400, 40},  {144, 400, 40},  {146, 120, 60},  {148, 400, 100}, {149, 400, 100},
    {150, 400, 100}, {151, 200, 70},  {152, 500, 50},  {153, 100, 50},  {154, 160, 57},
    {155, 117, 240}, {156, 205, 145}, {157, 400, 40},  {158, 400, 50},  {159, 200, 50},
    {160, 400, 350}, {161, 800, 600}, {163, 800, 60},  {164, 500, 1100}, {165, 300, 450},
    {166, 400, 40},  {167, 400, 40},  {168, 400, 40},  {172, 96, 64},   {173, 96, 64},
    {175, 800, 600}, {177, 200, 100}, {178, 300, 2400}, {179, 1200, 150}, {180, 1200, 150},
    {181, 200, 90},  {182, 800, 600}, {188, 1445, 40}, {189, 2880, 80}, {190, 500, 40},
    {191, 400, 228}, {192, 800, 600}, {193, 1376, 30}, {194, 160, 57},  {195, 80, 60},
    {196, 5, 30},    {197, 5, 30},    {198, 200, 20},  {199, 34, 25},   {200, 150, 20},
    {201, 188, 280}, {202, 120, 57},  {203, 342, 17},  {204, 800, 600}, {205, 800, 85},
    {206, 180, 100}, {207, 290, 100}, {208, 290, 100}, {209, 260, 135}, {210, 520, 410},
    {211, 800, 600}, {212, 1200, 360}, {213, 30, 540}, {214, 800, 600}, {215, 160, 90},
    {216, 306, 192}, {217, 306, 192}, {218, 306, 192}, {219, 306, 192}, {220, 156, 360},
    {221, 156, 360}, {222, 156, 360}, {223, 156, 360}, {224, 315, 196}, {225, 315, 196},
    {226, 315, 196}, {227, 315, 196}, {228, 156, 360}, {229, 156, 360}, {230, 156, 360},
    {231, 156, 360}, {232, 39, 118},  {233, 170, 49},  {234, 4200, 100}, {235, 100, 2600},
    {236, 417, 398}, {237, 100, 10},  {238, 800, 600}, {239, 100, 25},  {240, 134, 30},
    {241, 800, 65},  {242, 150, 40},  {243, 150, 40},  {244, 200, 60},  {245, 200, 60},
    {246, 800, 150}, {247, 400, 250}, {248, 800, 200}, {249, 320, 80},  {250, 400, 60},
    {251, 800, 150}, {252, 800, 500}, {253, 525, 25},  {254, 800, 200}, {255, 4200, 100},
    {256, 400, 100}, {257, 400, 100}, {258, 10, 100},  {259, 2100, 30}, {260, 260, 175},
    {261, 150, 40},  {262, 150, 40},  {263, 400, 100}, {264, 400, 130}, {265, 160, 40},
    {266, 80, 57},   {267, 67, 48},   {268, 180, 30},  {269, 105, 48},  {270, 200, 30},
    {271, 4760, 80}, {272, 160, 120}, {273, 160, 120}, {274, 160, 120}, {275, 160, 120},
    {276, 160, 120}, {283, 160, 120}, {284, 160, 120}, {285, 200, 100}, {287, 400, 100},
    {288, 150, 20},  {289, 150, 20},  {290, 600, 170}, {291, 800, 500}, {292, 800, 100},
    {293, 800, 100}, {295, 800, 600}, {296, 360, 228}, {297, 400, 57},  {298, 200, 50},
    {299, 180, 320}, {300, 200, 250}, {302, 100, 200}, {303, 800, 120}, {304, 150, 60},
    {305, 70, 50},   {306, 800, 600}, {307, 900, 100}, {308, 200, 100}, {309, 100, 100},
};

// Pictures placed at a fixed x that must not run off the 800x600 screen.
const Extent kMaxExtents[] = {
    {176, 350, 200}, {183, 350, 600}, {184, 390, 600}, {185, 400, 600}, {186, 440, 600}, {187, 540, 600},
};

TEST_P(AssetSet, EveryInterfacePictureLoadsAtLeastAtItsCutSize) {
  std::map<int, Extent> cut;
  // Catalogue ids not listed in the table only need to load at 1 by 1 or larger.
  for (const Extent& e : kCutExtents) cut[e.id] = e;
  int records = 0;
  for (const ImageCatalogueRecord& r : ImageCatalogue) {
    if (r.file[0] == 0) continue;
    ++records;
    LoadCatalogueImage(r.id);
    auto it = cut.find(r.id);
    ExpectImage(ImageHandleOf(r.id), it == cut.end() ? 1 : it->second.w, it == cut.end() ? 1 : it->second.h,
                "Simg id " + std::to_string(r.id));
  }
  // Records with an empty file name are skipped. The count of the rest must match
  // kImageCatalogueFilled, so a record that lost its file shows up here.
  EXPECT_EQ(records, kImageCatalogueFilled);
  for (const Extent& e : kMaxExtents) {
    int w = 0, h = 0;
    // These ids were loaded by the loop above. Here their size is capped instead of floored.
    GetImageSize(ImageHandleOf(e.id), &w, &h);
    EXPECT_LE(w, e.w) << "Simg id " << e.id;
    EXPECT_LE(h, e.h) << "Simg id " << e.id;
  }
}

// ---------------------------------------------------------------------------
// 3. Catalogue ids the code asks for
// ---------------------------------------------------------------------------
TEST_P(AssetSet, PackProbesFoundExactlyWhenLaidOut) {
  // Packs 1 to 5 must be found exactly when the layout has them.
  for (int pack = 1; pack <= 5; ++pack) EXPECT_EQ(AddonPacks.installed[pack], GetParam().packs ? 1 : 0) << pack;
}

template <typename Record, size_t N>
const Record* LastWithId(const Record (&table)[N], int id) {
  const Record* found = nullptr;
  for (const Record& r : table)
    if (r.id == id && r.path[0]) found = &r;
  return found;
}

TEST_P(AssetSet, MusicAndSoundIdsLoad) {
  const int music[] = {1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 25, 26, 27, 28, 29, 30, 31, 32};
  const int sounds[] = {8, 10, 11, 12, 13, 14, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
  for (int id : music) {
    const MusicRecord* r = LastWithId(MusicCatalogue, id);
    ASSERT_NE(r, nullptr) << "BM " << id;
    int h = LoadSoundFile(r->path, 1, 0);
    EXPECT_GT(h, 0) << "BM " << id;
    // Each sound is released right after loading, so no load depends on an earlier one still being
    // held.
    ReleaseSound(h, 1);
  }
  for (int id : sounds) {
    const SoundRecord* r = LastWithId(SoundCatalogue, id);
    ASSERT_NE(r, nullptr) << "SE " << id;
    int h = LoadSoundFile(r->path, 3, 0);
    EXPECT_GT(h, 0) << "SE " << id;
    ReleaseSound(h, 1);
  }
}

TEST_P(AssetSet, PictureIdsResolveForTheirKindAndMode) {
  struct Want { int kind; std::vector<int> ids; };
  std::vector<Want> wants = {{PICTURE_BACKGROUND, {20, 25, 29, 30, 46, 48}},
                             {PICTURE_EVENT, {30, 5, 6, 12, 13, 40, 41, 61, 62, 78, 79, 86, 87}}};
  std::vector<int> galleryBase, galleryAddon;
  for (const CgRecord& r : CgTable) {
    // Gallery pages 1 to 9 hold base pictures and pages 10 up hold add-on ones.
    if (r.page >= 1 && r.page <= 9) galleryBase.push_back(r.pictureId);
    if (r.page >= 10) galleryAddon.push_back(r.pictureId);
  }
  ASSERT_FALSE(galleryBase.empty());
  wants.push_back({PICTURE_EVENT, galleryBase});
  for (const Want& w : wants) {
    CurrentPictureKind = uint8_t(w.kind);
    // The picture kind set just before decides which catalogue entries the ids resolve against.
    for (int id : w.ids) ExpectImage(GetPicture(id), 800, 600, "picture " + std::to_string(id));
  }
  // The gallery's thumbnails of the story pages.
  CurrentPictureKind = PICTURE_EVENT;
  for (int id : galleryBase) ExpectImage(GetPictureThumbnail(id), 160, 120, "thumbnail " + std::to_string(id));

  // Without packs the add-on pictures do not exist, so the add-on checks stop here.
  if (!GetParam().packs) return;
  AddonPictureMode = 1;
  for (int id : {30, 40, 41}) ExpectImage(GetPicture(id), 800, 600, "add-on picture " + std::to_string(id));
  // The add-on gallery's pictures are the episodes' whole-screen scenes too
  // (the gallery shows their slot's corner).
  for (int id : galleryAddon) ExpectImage(GetPicture(id), 800, 600, "add-on gallery " + std::to_string(id));
}

TEST_P(AssetSet, CharacterPosesResolveWithEveryFace) {
  struct Cast { int character; std::vector<int> poses; bool addon; };
  const std::vector<Cast> cast = {
      {1, {1, 2, 3, 4, 10}, false}, {2, {1, 2, 3, 4, 9}, false}, {3, {1, 2, 3, 4, 12, 14}, false},
      {4, {1, 2, 3, 4}, false}, {5, {1, 2, 3, 4, 5}, false}, {6, {1, 2, 3, 4, 5, 6}, false},
      {7, {1, 2, 3, 4}, false}, {8, {1, 2, 3, 4}, false}, {9, {1, 2, 3, 4}, false},
      {10, {1, 2, 3, 4}, false}, {11, {1, 2, 3, 4, 10}, false}, {12, {1, 2, 3, 4}, false},
      {13, {1, 2, 3, 4}, false}, {14, {1, 2, 3, 4}, false}, {17, {1, 2, 3, 4}, false},
      {18, {1, 2, 3, 4, 5}, false}, {20, {1, 2, 3, 4}, false}, {21, {1, 2, 3, 4}, false},
      {22, {1, 2, 3, 4}, false}, {23, {1, 2, 3, 4}, false}, {24, {1, 2, 3, 4}, false},
      {25, {1, 2, 3, 4}, false}, {28, {1, 2, 3, 4, 8}, false}, {32, {4}, false}, {53, {4}, false},
      {54, {1}, false}, {55, {1, 2, 3, 4}, false}, {56, {1, 2, 3, 4}, false},
      {51, {1, 2, 3, 4}, true}, {52, {1, 2, 3, 4}, true}, {59, {1, 2, 3, 4}, true}, {60, {1, 2, 3, 4}, true}};
  for (const Cast& c : cast) {
    for (int pose : c.poses) {
      std::string who = std::to_string(c.character) + "/" + std::to_string(pose);
      // Without packs, an add-on character must have no medium face record at all, rather than a
      // face that fails to load.
      if (c.addon && !GetParam().packs) {
        EXPECT_EQ(GetCharacterFaceMedium(c.character, pose), kNoFace) << who;
        continue;
      }
      ExpectImage(GetCharacterFaceSmall(c.character, pose), 60, 60, "small face " + who);
      ExpectImage(GetCharacterFaceMedium(c.character, pose), 100, 100, "medium face " + who);
      ExpectImage(GetCharacterFaceLarge(c.character, pose), 160, 160, "large face " + who);
      // The standing picture comes from setting the speaker, which is expected to return its image
      // handle.
      int standing = SetSpeakerPicture(c.character, pose);
      ExpectImage(standing, 200, 300, "standing " + who);
    }
  }
}

TEST_P(AssetSet, EffectsHaveTheirFramesAndFrameZeroLoads) {
  const std::pair<int, int> lastFrames[] = {
      {9, 45},  {10, 45}, {12, 20}, {13, 15}, {15, 0},  {16, 29}, {17, 15}, {19, 30}, {20, 14}, {21, 14},
      {22, 29}, {23, 29}, {24, 29}, {25, 29}, {26, 29}, {27, 14}, {28, 14}, {29, 14}, {30, 14}, {31, 14},
      {32, 14}, {33, 14}, {34, 14}, {36, 14}, {37, 14}, {38, 14}, {39, 14}, {41, 0},  {50, 14}, {51, 45},
      {52, 14}, {53, 45}, {54, 14}, {55, 29}, {56, 14}, {57, 14}};
  for (auto [id, last] : lastFrames) {
    const EffectRecord* r = nullptr;
    for (const EffectRecord& e : EffectCatalogue)
      if (e.id == id && e.lastFrame >= 0) r = &e;
    ASSERT_NE(r, nullptr) << "EF " << id;
    EXPECT_GE(r->lastFrame, last) << "EF " << id;
    int frame0 = LoadImageFile(r->framePaths[0]);
    // Only frame 0 is decoded and checked for size. The other frames only need to be readable, and
    // a last frame of 0 skips that loop.
    ExpectImage(frame0, 800, 1, "EF " + std::to_string(id) + " frame 0");
    ReleaseImage(frame0, 1);
    for (int k = 1; k <= r->lastFrame; ++k) {
      std::vector<unsigned char> bytes;
      EXPECT_EQ(KitReadFile(r->framePaths[k], bytes), 0) << r->framePaths[k];
    }
  }
  // The script start loads effect 0, which has no frames.
  bool frameless0 = false;
  for (const EffectRecord& e : EffectCatalogue)
    if (e.id == 0 && e.lastFrame < 0) frameless0 = true;
  EXPECT_TRUE(frameless0);
}

TEST_P(AssetSet, WipesExplanationPagesAndMoviesLoad) {
  // Position 0 is the frameless dummy; the scripts use 1 to 3, ten masks each.
  ASSERT_GE(CatalogueCounts.wipe, 4);
  EXPECT_LT(WipeCatalogue[0].lastFrame, 0);
  for (int pos = 1; pos <= 3; ++pos) {
    ASSERT_GE(WipeCatalogue[pos].lastFrame, 9);
    for (int k = 0; k <= 9; ++k) EXPECT_GT(LoadMaskImage(WipeCatalogue[pos].maskPaths[k]), 0) << pos << " " << k;
  }
  const Extent pages[] = {{9, 800, 600},  {10, 800, 600}, {11, 800, 600}, {13, 7200, 80}, {14, 750, 500},
                          {15, 800, 600}, {16, 800, 600}, {17, 800, 600}, {18, 800, 600}, {19, 800, 600}};
  for (const Extent& e : pages) ExpectImage(GetExplanationPicture(e.id), e.w, e.h, "ST " + std::to_string(e.id));
  for (const char* movie : {"YZMOPPV.wmv", "YZMED.wmv"}) {
    // Movies load through the image loader and must have at least screen size.
    int h = LoadImageFile(movie);
    ExpectImage(h, 800, 600, movie);
    ReleaseImage(h, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, AssetSet, ::testing::ValuesIn(Layouts()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// 4. Every catalogue line names a generated file
// ---------------------------------------------------------------------------
// The generator's listing (the build's stamp file): a hash and a UTF-8 game
// path a line.
std::set<std::string> GeneratedFiles() {
  std::set<std::string> files;
  std::ifstream in(HZ_ASSET_STAMP);
  std::string line;
  while (std::getline(in, line)) {
    size_t space = line.find(' ');
    // Empty lines, '#' lines and lines without a space are skipped. Backslashes become slashes to
    // match Utf8OfGamePath.
    if (line.empty() || line[0] == '#' || space == std::string::npos) continue;
    std::string path = line.substr(space + 1);
    std::replace(path.begin(), path.end(), '\\', '/');
    files.insert(path);
  }
  return files;
}

std::string Utf8OfGamePath(const char* sjis) {
  // Only the listing needs UTF-8; the kit's mapper gives the disk name.
  std::string disk;
  // An unmapped path gets a "(missing)" prefix. It can never match the set, and the failure
  // message shows it.
  if (MapGamePath(sjis, 0, disk) != 0) return std::string("(missing) ") + sjis;
  std::string root = GetGameFolder();
  // The game folder and one separator are removed, which leaves the relative disk name.
  return disk.substr(root.size() + 1);
}

TEST(AssetCatalogues, EveryLineNamesAGeneratedFile) {
  std::set<std::string> generated = GeneratedFiles();
  // An unreadable stamp file gives an empty set, which fails here before any path is checked.
  ASSERT_GT(generated.size(), 2000u);
  SetHeadlessMode(1);
  ASSERT_EQ(SetGameFolder(GameFolderCopy(HZ_GAME_DIR)), 0);
  ASSERT_NE(InitializeKit(), -1);
  // The archive layer is off, so every path maps to a loose file in the folder with every pack.
  SetArchiveLayerEnabled(0);
  ClearAssetCatalogues();
  AddonPacks = AddonPackFlags{};
  for (int pack = 1; pack <= 5; ++pack) ProbeAddonPack(pack);
  ReadDataFileAt("txt\\CHARSEET.txt", 2);
  ReadDataFileAt("txt\\PATCHCHAR.txt", 7);
  std::vector<const char*> paths;
  for (int i = 0; i < CatalogueCounts.music; ++i) paths.push_back(MusicCatalogue[i].path);
  for (int i = 0; i < CatalogueCounts.sound; ++i) paths.push_back(SoundCatalogue[i].path);
  for (int i = 0; i < CatalogueCounts.picture; ++i) {
    paths.push_back(PictureCatalogue[i].path);
    paths.push_back(PictureCatalogue[i].thumbPath);
  }
  for (int i = 0; i < CatalogueCounts.characterPicture; ++i) {
    const CharacterPictureRecord& r = CharacterPictureCatalogue[i];
    for (const char* p : {r.standingPath, r.facePath, r.mediumFacePath, r.smallFacePath, r.largeFacePath})
      paths.push_back(p);
  }
  for (int i = 0; i < CatalogueCounts.effect; ++i)
    for (int k = 0; k <= EffectCatalogue[i].lastFrame; ++k) paths.push_back(EffectCatalogue[i].framePaths[k]);
  for (int i = 0; i < CatalogueCounts.wipe; ++i)
    for (int k = 0; k <= WipeCatalogue[i].lastFrame; ++k) paths.push_back(WipeCatalogue[i].maskPaths[k]);
  for (int i = 0; i < CatalogueCounts.explanationPage; ++i) paths.push_back(ExplanationPageCatalogue[i].path);
  EXPECT_EQ(CatalogueCounts.characterPicture, 113 + 16);
  // The listing holds UTF-8 disk names, so each Shift-JIS catalogue path is mapped before the
  // look-up.
  for (const char* p : paths) EXPECT_TRUE(generated.count(Utf8OfGamePath(p))) << p;
  ShutdownKit();
}

}  // namespace
