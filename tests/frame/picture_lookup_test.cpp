// Picture look-ups over the catalogues: the last record wins by id, the first
// by character and pose, and the face fallback 30 that draws nothing.
#include <gtest/gtest.h>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/scene_ready.h"
#include "frame_fixture.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

class PictureLookupTest : public FrameSceneTest {
 protected:
  void SetUp() override {
    FrameSceneTest::SetUp();
    ASSERT_EQ(InitializeKit(), 0);
    kitRunning_ = true;
    BuildFrameSuffixes();
  }
  int WidthOf(int handle) {
    int w = 0, h = 0;
    return GetImageSize(handle, &w, &h) == 0 ? w : -1;
  }
  void Catalogue(std::initializer_list<const char*> lines) {
    for (const char* l : lines) ParseCatalogueLine(l);
  }
};

TEST_F(PictureLookupTest, LastPictureRecordWinsAndAddonPicturesStayApart) {
  WritePicture("BGimg/a.png", 10, 4, {80, 80, 80});
  WritePicture("BGimg/b.png", 20, 4, {80, 80, 80});
  WritePicture("EXCHAR/MIO/x.png", 30, 4, {80, 80, 80});
  WritePicture("BGimg/e.png", 40, 4, {80, 80, 80});
  AddonPacks.installed[2] = 1;
  Catalogue({"BG,5,a.png", "BG,5,b.png", "HS,5,e.png"});
  for (const char* l : {"CR,52,mio", "XG,5,x.png"}) ParseAddonCatalogueLine(l);

  CurrentPictureKind = PICTURE_BACKGROUND;
  EXPECT_EQ(WidthOf(GetPicture(5)), 20);
  EXPECT_EQ(FindPictureId(5), 5);
  CurrentPictureKind = PICTURE_EVENT;
  EXPECT_EQ(WidthOf(GetPicture(5)), 40);

  AddonPictureMode = 1;  // only the add-on picture, whatever the kind
  EXPECT_EQ(WidthOf(GetPicture(5)), 30);
  CurrentPictureKind = PICTURE_BACKGROUND;
  EXPECT_EQ(WidthOf(GetPicture(5)), 30);
  AddonPictureMode = 0;
  EXPECT_EQ(GetPicture(77), 0);  // no record: no handle, nothing loaded
}

TEST_F(PictureLookupTest, PictureIsLoadedOnceAndAFailedLoadIsNotRetried) {
  Catalogue({"BG,3,late.png"});
  EXPECT_EQ(GetPicture(3), -1);
  WritePicture("BGimg/late.png", 8, 8, {80, 80, 80});
  EXPECT_EQ(GetPicture(3), -1);

  WritePicture("Simg/KGhajime.png", 400, 40, {80, 80, 80});
  LoadCatalogueImage(166);
  const int h = ImageHandleTable[166];
  EXPECT_GT(h, 0);
  LoadCatalogueImage(166);
  EXPECT_EQ(ImageHandleTable[166], h);
  LoadCatalogueImage(8);  // an id without a record
  EXPECT_EQ(ImageHandleTable[8], 0);
  LoadCatalogueImage(-1);  // outside the table: ignored
  LoadCatalogueImage(311);
}

TEST_F(PictureLookupTest, FacesTakeTheFirstRecordAndNamesTheLast) {
  WritePicture("Aimg/MAf1.png", 60, 60, {80, 80, 80});
  WritePicture("Aimg/MAf2.png", 61, 61, {80, 80, 80});
  WritePicture("Aimg/MDf1.png", 100, 100, {80, 80, 80});
  Catalogue({"CR,2,first", "CP,3,s1.png,f1.png", "CR,2,second", "CP,3,s2.png,f2.png"});
  EXPECT_EQ(WidthOf(GetCharacterFaceSmall(2, 3)), 60);
  EXPECT_EQ(IsCharacterFaceMediumLoaded(2, 3), 0);
  EXPECT_EQ(WidthOf(GetCharacterFaceMedium(2, 3)), 100);
  EXPECT_EQ(IsCharacterFaceMediumLoaded(2, 3), 1);
  EXPECT_EQ(IsCharacterFaceLargeLoaded(2, 3), 0);
  SetSpeakerName(2);
  EXPECT_STREQ(ScriptPlayerState.speakerName, "second");
}

TEST_F(PictureLookupTest, MissingCharacterGivesThirtyAndChangesNothing) {
  Catalogue({"CR,2,suzu", "CP,3,s.png,f.png"});
  std::snprintf(ScriptPlayerState.speakerName, sizeof ScriptPlayerState.speakerName, "keep");
  ScriptPlayerState.speakerX = 7;
  EXPECT_EQ(GetCharacterFaceSmall(2, 4), kNoFace);
  EXPECT_EQ(GetCharacterFaceMedium(9, 3), kNoFace);
  EXPECT_EQ(GetCharacterFaceLarge(9, 3), kNoFace);
  EXPECT_EQ(IsCharacterFaceMediumLoaded(9, 3), kNoFace);
  EXPECT_EQ(IsCharacterFaceLargeLoaded(9, 3), kNoFace);
  ScriptPlayerState.speakerCharacter = 9;
  EXPECT_EQ(GetSpeakerFace(), kNoFace);
  EXPECT_EQ(SetSpeakerPicture(9, 3), 0);
  EXPECT_EQ(GetCharacterPictureY(9), 0);
  EXPECT_STREQ(ScriptPlayerState.speakerName, "keep");
  EXPECT_EQ(ScriptPlayerState.speakerX, 7);
  // Drawing the fallback draws nothing, and the kit is not asked to.
  EXPECT_EQ(DrawPicture(0, 0, kNoFace, 1), -1);
}

// Also when the scene loader loaded it ahead, its file read on a worker: it
// is placed once read, and its load does not wait for that read.
TEST_F(PictureLookupTest, StandingPictureStandsCentredOnTheBottomEdge) {
  const struct {
    int w, h, x, y;
    bool readied;
  } cases[] = {{640, 480, 80, 120, false}, {801, 10, 0, 590, false}, {803, 10, -1, 590, false},
               {640, 480, 80, 120, true}};
  int character = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    SCOPED_TRACE(c.readied ? "readied ahead" : "loaded as it is shown");
    const std::string file = std::string("s").append(std::to_string(character)).append(".png");
    WritePicture("Aimg/" + file, c.w, c.h, {80, 80, 80});
    const std::string cr = "CR," + std::to_string(character) + ",n";
    const std::string cp = "CP,1," + file + ",f.png";
    Catalogue({cr.c_str(), cp.c_str()});
    if (c.readied) {
      SetHeadlessDrawsAsInAWindow(1);   // a wait would be bounded: seen, not hung
      KitHoldImageDecodesForTest(true);
      double longest = 0;
      KitTakeWorkerWaits(&longest);
      {
        const ReadyingGets gets;
        EXPECT_GT(LoadCharacterStanding(character, 1), 0);
      }
      EXPECT_EQ(KitTakeWorkerWaits(&longest), 0);
      KitHoldImageDecodesForTest(false);
      WaitForImageDecodes();
      SetHeadlessDrawsAsInAWindow(0);
    }
    EXPECT_EQ(GetCharacterPictureY(character), c.readied ? c.y : 0);  // not loaded yet, unless readied
    EXPECT_GT(SetSpeakerPicture(character, 1), 0);
    EXPECT_EQ(ScriptPlayerState.speakerX, c.x);
    EXPECT_EQ(ScriptPlayerState.speakerY, c.y);
    EXPECT_EQ(GetCharacterPictureY(character), c.y);
    ++character;
  }
}

}  // namespace
