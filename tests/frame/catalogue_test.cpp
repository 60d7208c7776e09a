// The catalogue line readers: every kind, duplicates, the add-on filter and
// lines that do not fit the tables.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame_fixture.h"

namespace {

// Each test starts from the globals reset by FrameSceneTest::SetUp, then builds the two-digit
// suffix table that the effect and wipe frame paths below end with.
class CatalogueTest : public FrameSceneTest {
 protected:
  void SetUp() override {
    FrameSceneTest::SetUp();
    BuildFrameSuffixes();
  }
  // Lines go to the base reader in the order given. That order matters: a CP line takes its
  // character number and name from the latest CR line.
  static void Base(std::initializer_list<const char*> lines) {
    for (const char* l : lines) ParseCatalogueLine(l);
  }
  // Feeds the add-on reader, which keeps or skips each line by the current add-on character and
  // the packs marked installed.
  static void Addon(std::initializer_list<const char*> lines) {
    for (const char* l : lines) ParseAddonCatalogueLine(l);
  }
};

// Index i holds the two-digit form of i + 1, so index 8 gives "09" and index 48 gives "49"; index
// 49 is empty.
TEST(FrameSuffixes, TwoDigitsThenEmpty) {
  BuildFrameSuffixes();
  EXPECT_STREQ(FrameSuffixTable[0], "01");
  EXPECT_STREQ(FrameSuffixTable[8], "09");
  EXPECT_STREQ(FrameSuffixTable[9], "10");
  EXPECT_STREQ(FrameSuffixTable[19], "20");
  EXPECT_STREQ(FrameSuffixTable[48], "49");
  EXPECT_STREQ(FrameSuffixTable[49], "");
}

// One line of each kind, plus "ed", which adds no record. The CP face file gives three more face
// paths, made by putting MD, MA and MAG before its name. BG and HS both go to the one picture
// catalogue, which is why the picture count is 2.
TEST_F(CatalogueTest, EveryBaseKind) {
  Base({"CR,2,すずな", "CP,3,a.png,f.png", "BG,10,bg.jpg", "HS,11,ev.png", "BM,1,title.ogg",
        "SE,7,hit.wav", "EF,4,2,X", "WI,9,0,W", "ST,5,page.png", "ed"});
  const CharacterPictureRecord& c = CharacterPictureCatalogue[0];
  EXPECT_EQ(c.character, 2);
  EXPECT_EQ(c.pose, 3);
  EXPECT_STREQ(c.name, "すずな");
  EXPECT_STREQ(c.standingPath, "Aimg\\a.png");
  EXPECT_STREQ(c.facePath, "Aimg\\f.png");
  EXPECT_STREQ(c.mediumFacePath, "Aimg\\MDf.png");
  EXPECT_STREQ(c.smallFacePath, "Aimg\\MAf.png");
  EXPECT_STREQ(c.largeFacePath, "Aimg\\MAGf.png");
  EXPECT_EQ(PictureCatalogue[0].kind, PICTURE_BACKGROUND);
  EXPECT_STREQ(PictureCatalogue[0].path, "BGimg\\bg.jpg");
  EXPECT_STREQ(PictureCatalogue[0].thumbPath, "BGimg\\MG\\GMbg.jpg");
  EXPECT_EQ(PictureCatalogue[1].kind, PICTURE_EVENT);
  EXPECT_EQ(PictureCatalogue[1].id, 11);
  EXPECT_STREQ(MusicCatalogue[0].path, "Bgm\\title.ogg");
  EXPECT_EQ(SoundCatalogue[0].id, 7);
  EXPECT_STREQ(SoundCatalogue[0].path, "SE\\hit.wav");
  // A lastFrame of 2 gives three frame paths, 01 to 03, and leaves index 3 empty.
  EXPECT_EQ(EffectCatalogue[0].lastFrame, 2);
  EXPECT_STREQ(EffectCatalogue[0].framePaths[0], "EFFECT\\X01.png");
  EXPECT_STREQ(EffectCatalogue[0].framePaths[2], "EFFECT\\X03.png");
  EXPECT_STREQ(EffectCatalogue[0].framePaths[3], "");
  EXPECT_STREQ(WipeCatalogue[0].maskPaths[0], "WIPE\\W01.bmp");
  EXPECT_STREQ(ExplanationPageCatalogue[0].path, "SETU\\page.png");
  // The aggregate fills the fields in declaration order: music, sound, picture, characterPicture,
  // effect, wipe, explanationPage.
  const CatalogueCountSet want{1, 1, 2, 1, 1, 1, 1};
  EXPECT_EQ(CatalogueCounts.music, want.music);
  EXPECT_EQ(CatalogueCounts.sound, want.sound);
  EXPECT_EQ(CatalogueCounts.picture, want.picture);
  EXPECT_EQ(CatalogueCounts.characterPicture, want.characterPicture);
  EXPECT_EQ(CatalogueCounts.effect, want.effect);
  EXPECT_EQ(CatalogueCounts.wipe, want.wipe);
  EXPECT_EQ(CatalogueCounts.explanationPage, want.explanationPage);
}

TEST_F(CatalogueTest, SplittingAndKindMatching) {
  // Runs of commas are one separator; a kind is found anywhere in field 0.
  Base({",,BM,,3,,,a.ogg", "xxBGyy,4,b.png", "CP,1,s.png,f.png"});
  EXPECT_EQ(MusicCatalogue[0].id, 3);
  EXPECT_STREQ(MusicCatalogue[0].path, "Bgm\\a.ogg");
  EXPECT_EQ(PictureCatalogue[0].id, 4);
  // A picture line before any character line gets character 0 and no name.
  EXPECT_EQ(CharacterPictureCatalogue[0].character, 0);
  EXPECT_STREQ(CharacterPictureCatalogue[0].name, "");
  // A field holding two kinds is taken as both.
  Base({"BMSE,8,both.ogg"});
  EXPECT_EQ(MusicCatalogue[1].id, 8);
  EXPECT_EQ(SoundCatalogue[0].id, 8);
}

// A lastFrame of -1 gives no paths and 0 gives one. A value of 49 fills indexes 0 to 48 with
// numbered names, and index 49 gets the bare name from the empty last suffix. Wipe masks follow
// the same rule with .bmp.
TEST_F(CatalogueTest, FrameCountsAtTheEdges) {
  Base({"EF,1,-1,none", "EF,2,0,one", "EF,3,49,all", "WI,4,49,w"});
  EXPECT_EQ(EffectCatalogue[0].lastFrame, -1);
  EXPECT_STREQ(EffectCatalogue[0].framePaths[0], "");
  EXPECT_STREQ(EffectCatalogue[1].framePaths[0], "EFFECT\\one01.png");
  EXPECT_STREQ(EffectCatalogue[1].framePaths[1], "");
  EXPECT_STREQ(EffectCatalogue[2].framePaths[48], "EFFECT\\all49.png");
  EXPECT_STREQ(EffectCatalogue[2].framePaths[49], "EFFECT\\all.png");
  EXPECT_STREQ(WipeCatalogue[0].maskPaths[49], "WIPE\\w.bmp");
}

// Pack index 2 goes with character 52 and folder MIO. In add-on lines XG is the picture kind: a
// background flagged addon 1, with the same path for the picture and its thumbnail. BG, HS and ST
// lines are not taken. Music, effect and character files come from the pack folder, while sound
// and wipe paths keep their base folders. A CR line for a character outside the packs leaves
// CurrentAddonPack at 0.
TEST_F(CatalogueTest, AddonLinesCountOnlyForInstalledPacks) {
  AddonPacks.installed[2] = 1;  // MIO
  Base({"BG,7,base.png"});
  Addon({"XG,1,before.png",  // before any character line: skipped
         "CR,52,お澪", "XG,7,b.png", "CP,2,s.png,f.png", "BM,1,m.ogg", "SE,3,s.wav", "EF,5,0,E",
         "WI,6,0,W", "BG,8,ignored.png", "HS,9,ignored.png", "ST,1,ignored.png",
         "CR,51,すずな",  // pack 1 not installed: lines up to the next character are skipped
         "XG,20,no.png", "BM,21,no.ogg",
         "CR,53,other",  // not an add-on character at all
         "XG,22,no.png"});
  // The base BG line plus the single accepted XG line.
  ASSERT_EQ(CatalogueCounts.picture, 2);
  const PictureRecord& x = PictureCatalogue[1];
  EXPECT_EQ(x.id, 7);
  EXPECT_EQ(x.kind, PICTURE_BACKGROUND);
  EXPECT_EQ(x.addon, 1);
  EXPECT_STREQ(x.path, "EXCHAR\\MIO\\b.png");
  EXPECT_STREQ(x.thumbPath, "EXCHAR\\MIO\\b.png");
  EXPECT_STREQ(CharacterPictureCatalogue[0].standingPath, "EXCHAR\\MIO\\s.png");
  EXPECT_STREQ(CharacterPictureCatalogue[0].largeFacePath, "EXCHAR\\MIO\\MAGf.png");
  EXPECT_EQ(CharacterPictureCatalogue[0].character, 52);
  EXPECT_STREQ(MusicCatalogue[0].path, "EXCHAR\\MIO\\m.ogg");
  EXPECT_STREQ(SoundCatalogue[0].path, "SE\\s.wav");
  EXPECT_STREQ(EffectCatalogue[0].framePaths[0], "EXCHAR\\MIO\\E01.png");
  EXPECT_STREQ(WipeCatalogue[0].maskPaths[0], "WIPE\\W01.bmp");
  EXPECT_EQ(CatalogueCounts.music, 1);
  EXPECT_EQ(CatalogueCounts.explanationPage, 0);
  EXPECT_EQ(CurrentAddonPack, 0);
}

// No pack is installed, so every line under each of these characters is skipped.
TEST_F(CatalogueTest, NoPackInstalledAddsNothing) {
  Addon({"CR,51,a", "XG,1,a.png", "CR,52,b", "BM,1,b.ogg", "CR,59,c", "SE,1,c.wav", "CR,60,d",
         "EF,1,0,d"});
  EXPECT_EQ(CatalogueCounts.picture + CatalogueCounts.music + CatalogueCounts.sound +
                CatalogueCounts.effect,
            0);
}

// Each line here fails one check: a non-numeric id, a missing field, an id with a trailing space,
// an id past the int range, a frame count above 49, an effect with no name, a non-numeric wipe
// count, an over-long path, a CP line with no face file, a bare kind, or an empty line. Only the
// final CP line is kept.
TEST_F(CatalogueTest, MalformedLinesAreSkipped) {
  const std::string longName(44, 'n');  // "BGimg\" + 44 bytes does not fit 50
  const std::string longBg = "BG,1," + longName;
  const std::string longCharName = "CR,3,とても長い名前の人物です";  // 24 bytes: cut to 18, whole characters
  Base({"BM,x1,a.ogg", "BM,1", "BM,12 ,a.ogg", "SE,99999999999,a.wav", "EF,1,50,toolong",
        "EF,1,2", "WI,1,x,w", longBg.c_str(), "CP,1,onlystanding.png", "ST", "", "ed",
        longCharName.c_str(), "CP,4,s.png,f.png"});
  EXPECT_EQ(CatalogueCounts.music, 0);
  EXPECT_EQ(CatalogueCounts.sound, 0);
  EXPECT_EQ(CatalogueCounts.effect, 0);
  EXPECT_EQ(CatalogueCounts.wipe, 0);
  EXPECT_EQ(CatalogueCounts.picture, 0);
  EXPECT_EQ(CatalogueCounts.explanationPage, 0);
  ASSERT_EQ(CatalogueCounts.characterPicture, 1);
  // The character number comes from the long-named CR line, which is still used although its name
  // is cut.
  EXPECT_EQ(CharacterPictureCatalogue[0].character, 3);
  EXPECT_STREQ(CharacterPictureCatalogue[0].name, "とても長い名前の人");  // 18 bytes, no half character
  // A path that just fits is kept.
  const std::string fits = "BG,2," + std::string(43, 'm');
  Base({fits.c_str()});
  EXPECT_EQ(CatalogueCounts.picture, 1);
}

// Lines past a catalogue's capacity are dropped rather than written over the last record. The last
// music record keeps the id of the last line accepted.
TEST_F(CatalogueTest, FullCataloguesRefuseFurtherLines) {
  for (int i = 0; i < kMusicCapacity + 5; ++i) {
    const std::string l = "BM," + std::to_string(i) + ",m.ogg";
    ParseCatalogueLine(l.c_str());
  }
  for (int i = 0; i < kExplanationPageCapacity + 5; ++i) ParseCatalogueLine("ST,1,p.png");
  EXPECT_EQ(CatalogueCounts.music, kMusicCapacity);
  EXPECT_EQ(MusicCatalogue[kMusicCapacity - 1].id, kMusicCapacity - 1);
  EXPECT_EQ(CatalogueCounts.explanationPage, kExplanationPageCapacity);
}

// Pack index 4 goes with character 60 and folder YAYOI. Add-on records are appended after the base
// ones, so each lands at index 1.
TEST_F(CatalogueTest, AddonRecordsFollowTheBaseRecords) {
  AddonPacks.installed[4] = 1;
  Base({"BM,1,base.ogg", "SE,2,base.wav"});
  Addon({"CR,60,やよい", "BM,1,add.ogg", "SE,2,add.wav"});
  EXPECT_STREQ(MusicCatalogue[1].path, "EXCHAR\\YAYOI\\add.ogg");
  EXPECT_STREQ(SoundCatalogue[1].path, "SE\\add.wav");
  // A base read starts again from the first record.
  ResetCatalogueCounts();
  Base({"BM,3,again.ogg"});
  EXPECT_STREQ(MusicCatalogue[0].path, "Bgm\\again.ogg");
}

}  // namespace
