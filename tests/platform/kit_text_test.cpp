// Shift-JIS text: literals, character steps, and glyphs drawn in both styles.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <fstream>
#include <string>
#include <vector>

#include "support/font_damage.h"
#include "platform/kit.h"
#include "support/headless.h"

namespace {

using headless::Pixel;

TEST(ShiftJisTest, LiteralsCompileToShiftJisBytes) {
  const char* s = "すずな";
  ASSERT_EQ(std::strlen(s), 6u);
  const unsigned char want[] = {0x82, 0xB7, 0x82, 0xB8, 0x82, 0xC8};
  EXPECT_EQ(std::memcmp(s, want, 6), 0);
}

TEST(ShiftJisTest, CharacterStepsAndHelpersSkipDoubleByteCharacters) {
  const char* text = "aソ表b";          // ソ = 83 5C and 表 = 95 5C end in a backslash byte
  EXPECT_EQ(GetCharByteOffset(text, 0), 0);
  EXPECT_EQ(GetCharByteOffset(text, 1), 1);
  EXPECT_EQ(GetCharByteOffset(text, 2), 3);
  EXPECT_EQ(GetCharByteOffset(text, 3), 5);
  EXPECT_EQ(GetCharByteOffset(text, 9), 6);   // stops at the end
  EXPECT_EQ(GetCharByteOffset(text + 1, 1), 2);
  EXPECT_EQ(SjisFindByte(text, '\\'), nullptr);
  const char* path = "表\\x";
  EXPECT_EQ(SjisFindByte(path, '\\'), path + 2);
  char up[] = "abcソz";               // ソ's trail byte is no letter to fold, 'z' is
  SjisUpperAscii(up);
  EXPECT_STREQ(up, "ABCソZ");
  char trail[] = "\x83\x61";          // a trail byte 'a' stays as it is
  SjisUpperAscii(trail);
  EXPECT_EQ(trail[1], 'a');
}

struct InkBox { int count = 0, x1 = 9999, y1 = 9999, x2 = -1, y2 = -1; };

template <typename Pred>
InkBox FindInkWhere(Pred pred) {
  InkBox b;
  for (int y = 0; y < KIT_SCREEN_HEIGHT; ++y)
    for (int x = 0; x < KIT_SCREEN_WIDTH; ++x)
      if (pred(Pixel(x, y))) {
        ++b.count;
        b.x1 = std::min(b.x1, x); b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x); b.y2 = std::max(b.y2, y);
      }
  return b;
}

InkBox FindInk(uint16_t color) { return FindInkWhere([color](uint16_t p) { return p == color; }); }

using TextTest = headless::KitTest;

TEST_F(TextTest, AntialiasedTextInksOnlyItsBox) {
  int font = CreateFontToHandle(nullptr, 20, 3, FONT_STYLE_ANTIALIAS, -1, -1, 0, -1, -1);
  ASSERT_NE(font, -1);
  ASSERT_EQ(DrawTextWithFont(100, 200, "すずな", MakeColorValue(255, 255, 255), font), 0);
  InkBox white = FindInk(0xFFFF);
  EXPECT_GT(white.count, 30);
  EXPECT_GE(white.x1, 100);
  EXPECT_LT(white.x2, 100 + 3 * 22);
  EXPECT_GE(white.y1, 200);
  EXPECT_LT(white.y2, 200 + 28);
  // Smoothing leaves grey between ink and paper.
  int grey = 0;
  for (int y = 195; y < 235; ++y)
    for (int x = 95; x < 175; ++x)
      if (Pixel(x, y) != 0 && Pixel(x, y) != 0xFFFF) ++grey;
  EXPECT_GT(grey, 10);
  headless::DumpScreen("platform_text_antialias");
}

TEST_F(TextTest, EdgedTextDrawsAnOutlineInTheEdgeColour) {
  int font = CreateFontToHandle(nullptr, 20, 3, FONT_STYLE_EDGE + FONT_STYLE_ANTIALIAS, -1, -1, 0, -1, -1);
  ASSERT_NE(font, -1);
  const ColorValue red = MakeColorValue(255, 0, 0);
  ASSERT_EQ(DrawTextWithFont(300, 300, "すずなABC", MakeColorValue(255, 255, 255), font, red), 0);
  InkBox white = FindInk(0xFFFF), edge = FindInk(red);
  InkBox all = FindInkWhere([](uint16_t p) { return p != 0; });
  EXPECT_GT(white.count, 30);
  EXPECT_GT(edge.count, 30);
  // The outline surrounds the letters: it reaches past them on every side.
  EXPECT_LT(all.x1, white.x1);
  EXPECT_GT(all.x2, white.x2);
  EXPECT_LT(all.y1, white.y1);
  EXPECT_GT(all.y2, white.y2);
  EXPECT_GE(all.x1, 298);
  EXPECT_GE(all.y1, 298);
  EXPECT_LT(all.y2, 300 + 30);
  headless::DumpScreen("platform_text_edge");
}

// Made ready ahead, a text touches no pixel and is made once; drawn after,
// it draws what it draws unprepared. A bad handle is refused as a draw's is.
TEST_F(TextTest, PreparedTextDrawsAsUnpreparedAndTouchesNothing) {
  int font = CreateFontToHandle(nullptr, 20, 3, FONT_STYLE_EDGE + FONT_STYLE_ANTIALIAS, -1, -1, 0, -1, -1);
  ASSERT_NE(font, -1);
  const ColorValue white = MakeColorValue(255, 255, 255), red = MakeColorValue(255, 0, 0);
  auto screen = [] {
    const uint16_t* p = GetBackScreenPixels();
    return std::vector<uint16_t>(p, p + KIT_SCREEN_WIDTH * KIT_SCREEN_HEIGHT);
  };
  ASSERT_EQ(DrawTextWithFont(100, 100, "ツモ！すずな", white, font, red), 0);
  const std::vector<uint16_t> want = screen();
  ClearDrawTarget();
  const long draws = GetDrawCallCount();
  EXPECT_EQ(PrepareTextWithFont("ロン！すずな", white, font, red), 1);
  EXPECT_EQ(PrepareTextWithFont("ロン！すずな", white, font, red), 0);
  EXPECT_EQ(PrepareTextWithFont("ツモ！すずな", white, font, red), 0);   // drawn once already
  EXPECT_EQ(GetDrawCallCount(), draws);
  EXPECT_EQ(FindInkWhere([](uint16_t p) { return p != 0; }).count, 0);
  ASSERT_EQ(DrawTextWithFont(100, 100, "ツモ！すずな", white, font, red), 0);
  EXPECT_TRUE(screen() == want);
  EXPECT_EQ(PrepareTextWithFont(nullptr, white, font), -1);
  EXPECT_EQ(PrepareTextWithFont("x", white, 0x7FFFFFFF), -1);
  EXPECT_EQ(headless::CountLogLines("PrepareTextWithFont: not a font handle"), 1);
}

TEST_F(TextTest, TextFollowsClipAndBlend) {
  int font = CreateFontToHandle(nullptr, 20, 3, FONT_STYLE_NORMAL, -1, -1, 0, -1, -1);
  ASSERT_NE(font, -1);
  SetClipRect(0, 0, 800, 210);                         // the lower part of the letters is cut
  DrawTextWithFont(100, 200, "すずな", 0xFFFF, font);
  SetClipRect(0, 0, 800, 600);
  InkBox cut = FindInk(0xFFFF);
  EXPECT_GT(cut.count, 0);
  EXPECT_LT(cut.y2, 210);
  ClearDrawTarget();
  SetBlendMode(BLEND_ALPHA, 128);                      // the same string again, now half seen
  DrawTextWithFont(100, 200, "すずな", 0xFFFF, font);
  SetBlendMode(BLEND_NONE, 0);
  EXPECT_EQ(FindInk(0xFFFF).count, 0);
  EXPECT_GT(FindInk(0x7BEF).count, cut.count);
}

TEST_F(TextTest, DefaultFontAndHardEdgedStyleDrawOnlyFullInk) {
  ASSERT_EQ(SetDefaultFontSize(18), 0);
  ASSERT_EQ(DrawTextWithDefaultFont(10, 10, "表ソ牌", 30, 0), 0);
  InkBox blue = FindInk(30);
  EXPECT_GT(blue.count, 20);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) EXPECT_TRUE(Pixel(x, y) == 0 || Pixel(x, y) == 30) << x << "," << y;
  EXPECT_EQ(SetDefaultFontFace("", -1), 0);                        // empty keeps the face
  EXPECT_EQ(SetDefaultFontFace("no such face at all", -1), -1);
}

TEST_F(TextTest, InstalledJapaneseFontsAreListedAsShiftJisNames) {
  const int count = ListInstalledFonts(nullptr, 0, 1);
  ASSERT_GT(count, 0);
  std::vector<char> names(static_cast<size_t>(count) * 64);
  ASSERT_EQ(ListInstalledFonts(names.data(), count, 1), count);
  bool ipa = false;
  for (int i = 0; i < count; ++i) {
    const char* n = names.data() + i * 64;
    EXPECT_LT(std::strlen(n), 64u);
    if (std::strstr(n, "IPA")) ipa = true;
  }
  EXPECT_TRUE(ipa);
  // The first listed face can be made the default one.
  EXPECT_EQ(SetDefaultFontFace(names.data(), -1), 0);
  EXPECT_EQ(DrawTextWithDefaultFont(0, 0, "a", 0xFFFF), 0);

  // A Japanese face without ASCII letters (a CJK fallback face) would draw
  // its own name and the game's ASCII texts as boxes: it is not listed.
  FcPattern* ja = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, nullptr);
  FcFontSet* set = FcFontList(nullptr, ja, os);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* family = nullptr;
    FcCharSet* chars = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
        FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch || FcCharSetHasChar(chars, 'A'))
      continue;
    for (int k = 0; k < count; ++k)
      EXPECT_STRNE(names.data() + k * 64, reinterpret_cast<const char*>(family));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(ja);
}

// The name of an installed face made ahead on a helper, while the game's
// thread opens faces and renders glyphs of its own, is what the default font
// draws once set to that face and size, with no text work on the game's
// thread, and the same as the game's thread makes it; names asked for and
// never taken go a while after the last ask.
TEST_F(TextTest, AFaceNameMadeAheadIsWhatTheDefaultFontDrawsAndGoesWhenNotTaken) {
  StartDefaultFontLookAhead();
  ASSERT_EQ(PrepareInstalledFontName(0, 18, 0xFFFF), 0);
  const int font = CreateFontToHandle(nullptr, 20, 3, FONT_STYLE_ANTIALIAS, -1, -1, 0, -1, -1);
  ASSERT_EQ(DrawTextWithFont(0, 300, "表ソ牌", 0xFFFF, font), 0);
  ASSERT_GT(ListInstalledFonts(nullptr, 0, 1), 0);
  char name[64] = {};
  ASSERT_EQ(ListInstalledFonts(name, 1, 1), 1);
  ASSERT_EQ(SetDefaultFontFace(name, -1), 0);
  ASSERT_EQ(SetDefaultFontSize(18), 0);
  auto drawn = [&name] {
    ClearDrawTarget(nullptr);
    EXPECT_EQ(DrawTextWithDefaultFont(10, 10, name, 0xFFFF), 0);
    return std::vector<uint16_t>(GetBackScreenPixels(), GetBackScreenPixels() + KIT_SCREEN_WIDTH * 40);
  };
  const long work = GetGameThreadTextWorkCount();
  const std::vector<uint16_t> ahead = drawn();
  EXPECT_EQ(GetGameThreadTextWorkCount(), work);
  EXPECT_GT(FindInk(0xFFFF).count, 20);
  ASSERT_EQ(SetDefaultFontSize(19), 0);
  ASSERT_EQ(SetDefaultFontSize(18), 0);
  EXPECT_EQ(drawn(), ahead);
  EXPECT_GT(GetGameThreadTextWorkCount(), work);

  KitMemoryUse before{}, after{};
  GetKitMemoryUse(&before);
  for (int size = 30; size < 33; ++size) ASSERT_EQ(PrepareInstalledFontName(0, size, 0xFFFF), 0);
  for (int f = 0; f < 601; ++f) PresentFrame();
  GetKitMemoryUse(&after);
  EXPECT_EQ(after.text, before.text);
}

// The default face's file (6 MB) is read once however many threads want it
// at once: the look-ahead, the font opener after it, the default font and
// the face check on the game's thread.
TEST_F(TextTest, TheDefaultFacesFileIsReadOnceByWhicheverThreadComesFirst) {
  const int ahead = CreateFontToHandle(nullptr, 22, 3, FONT_STYLE_ANTIALIAS, -1, -1, 0, -1, -1);
  const int edged = CreateFontToHandle(nullptr, 26, 3, FONT_STYLE_EDGE, -1, 2, 0, -1, -1);
  ASSERT_EQ(PrepareFontToHandle(ahead), 1);   // starts the look-ahead, then the opener waits for it
  ASSERT_EQ(PrepareFontToHandle(edged), 1);
  ASSERT_EQ(DrawTextWithFont(0, 0, "東南", 0xFFFF, ahead), 0);
  ASSERT_EQ(DrawTextWithFont(0, 40, "西北", 0xFFFF, edged, 0x001F), 0);
  ASSERT_EQ(DrawTextWithDefaultFont(0, 80, "ツモ", 0xFFFF), 0);
  ASSERT_EQ(CheckDefaultFontFace(), 0);
  EXPECT_GT(FindInk(0xFFFF).count, 60);
  EXPECT_EQ(GetFontFileReadCount(), 1);
}

using font_damage::DefaultFaceFile;

// A player's own font folder, where another program cuts or rewrites a face
// in place while the game runs: text drawn afterwards, in a face opened
// before or after the cut, and in letters never drawn before, is drawn from
// what the game read and does not bring the game down.
TEST(FontFileChangedInPlace, TextIsStillDrawnAfterTheFacesFileIsCut) {
  namespace fs = std::filesystem;
  const std::string face = DefaultFaceFile();
  if (face.empty()) GTEST_SKIP() << "no Japanese face installed";
  std::string tmpl = (fs::temp_directory_path() / "hzfontcut-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path root = tmpl, fonts = root / "fonts", copy = fonts / "japanese.ttf";
  fs::create_directories(fonts);
  fs::copy_file(face, copy);
  std::ofstream(root / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << fonts.string()
                                     << "</dir><cachedir>" << (root / "cache").string() << "</cachedir></fontconfig>\n";
  setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1);
  ASSERT_EQ(headless::StartKit(), 0);

  const int before = CreateFontToHandle(nullptr, 20, 3, FONT_STYLE_NORMAL, -1, -1, 0, -1, -1);
  ASSERT_EQ(DrawTextWithFont(10, 10, "すずな", 0xFFFF, before), 0);
  EXPECT_GT(FindInk(0xFFFF).count, 30) << "the face copied into the font folder is not drawn";
  fs::resize_file(copy, 4096);
  ClearDrawTarget(nullptr);
  ASSERT_EQ(DrawTextWithFont(10, 10, "牌遊戯", 0xFFFF, before), 0);   // letters not rendered before
  EXPECT_GT(FindInk(0xFFFF).count, 30);
  const int after = CreateFontToHandle(nullptr, 28, 3, FONT_STYLE_NORMAL, -1, -1, 0, -1, -1);
  ClearDrawTarget(nullptr);
  ASSERT_EQ(DrawTextWithFont(10, 10, "東南西北", 0xFFFF, after), 0);   // a face opened after the cut
  EXPECT_GT(FindInk(0xFFFF).count, 60);
  ClearDrawTarget(nullptr);
  ASSERT_EQ(DrawTextWithDefaultFont(10, 10, "ツモ", 0xFFFF), 0);
  EXPECT_GT(FindInk(0xFFFF).count, 20);

  headless::StopKit();
  unsetenv("FONTCONFIG_FILE");
  fs::remove_all(root);
}

}  // namespace
