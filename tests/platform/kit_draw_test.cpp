// The software renderer, pixel by pixel, on small generated pictures.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/picture_files.h"
#include "support/headless.h"

namespace {

using headless::Pixel;

constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;
constexpr uint32_t R = 0xFF0000FF, G = 0x00FF00FF, B = 0x0000FFFF, K = 0x000000FF, W = 0xFFFFFFFF;

class DrawTest : public headless::KitTest {
 protected:
  int Load(const std::string& name, int w, int h, const std::vector<uint32_t>& px, bool alpha = false,
           const std::string& fmt = "png") {
    WritePicture(name, w, h, px, alpha, fmt);
    std::string gamePath = name;
    for (char& c : gamePath) if (c == '/') c = '\\';
    return LoadImageFile(gamePath.c_str(), 0);
  }
  // Fills the screen with one colour through a stretched 1x1 picture.
  void Fill(uint32_t rgba) {
    int h = Load("fill.png", 1, 1, {rgba});
    ASSERT_EQ(DrawImageStretched(0, 0, 800, 600, h, 0), 0);
    ReleaseImage(h);
  }
  std::vector<uint16_t> Row(int x, int y, int n) {
    std::vector<uint16_t> v;
    for (int i = 0; i < n; ++i) v.push_back(Pixel(x + i, y));
    return v;
  }
  // A noisy picture (hard to compress, slow to decode) with a varied alpha
  // companion beside it, "<stem>.png" and "<stem>_a.png".
  void WriteBusyPictureWithAlpha(const std::string& stem, int w, int h) {
    std::vector<uint32_t> busy(static_cast<size_t>(w) * h), alpha(busy.size());
    for (uint32_t i = 0; i < busy.size(); ++i) {
      busy[i] = (i * 2654435761u) | 0xFF;
      alpha[i] = ((i % 251) * 0x01010100u) | 0xFF;
    }
    WritePicture(stem + ".png", w, h, busy, false);
    WritePicture(stem + "_a.png", w, h, alpha, false);
  }
  std::string LogText() {
    std::ifstream in(headless::GameFolder() + "/Log.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST(ColorValueTest, PacksEightBitChannelsIntoFiveSixFive) {
  struct Case { int r, g, b; ColorValue want; };
  const Case cases[] = {
    {255, 255, 255, 0xFFFF}, {0, 0, 0, 0x0000}, {255, 0, 0, 0xF800}, {0, 255, 0, 0x07E0},
    {0, 0, 255, 0x001F}, {255, 0, 255, 0xF81F}, {8, 4, 8, 0x0821}, {7, 3, 7, 0x0000}, {128, 128, 128, 0x8410},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeColorValue(c.r, c.g, c.b), c.want) << c.r << "," << c.g << "," << c.b;
}

TEST_F(DrawTest, ClearFillsBlackAndOpaqueDrawCopiesBlackToo) {
  Fill(W);
  ASSERT_EQ(ClearDrawTarget(), 0);
  EXPECT_EQ(Pixel(0, 0), 0);
  EXPECT_EQ(Pixel(799, 599), 0);
  Fill(W);
  int img = Load("rkg.png", 3, 1, {R, K, G});
  ASSERT_EQ(DrawImage(10, 10, img, 0), 0);
  EXPECT_EQ(Row(9, 10, 5), (std::vector<uint16_t>{kWhite, kRed, 0, kGreen, kWhite}));
}

// A whole-screen clear may be left undone when a background is about to be
// copied over every pixel; whatever comes after the clear, nothing drawn
// before it may show through.
TEST_F(DrawTest, NothingFromBeforeAClearShowsThroughWhateverIsDrawnNext) {
  // A blue background with one black (clear) pixel at (5, 5).
  std::vector<uint32_t> bg(800 * 600, B);
  bg[5 * 800 + 5] = K;
  const int back = Load("bg.png", 800, 600, bg);
  const int small = Load("small.png", 2, 1, {R, G});
  struct Case {
    const char* what;
    void (*draw)(int back, int small);
    int x, y;
    uint16_t want;
  };
  const Case cases[] = {
      {"opaque background", [](int b, int) { DrawImage(0, 0, b, 1); }, 400, 300, kBlue},
      {"its clear pixel", [](int b, int) { DrawImage(0, 0, b, 1); }, 5, 5, 0},
      {"background copied whole", [](int b, int) { DrawImage(0, 0, b, 0); }, 5, 5, 0},
      {"a small picture", [](int, int s) { DrawImage(10, 10, s, 1); }, 400, 300, 0},
      {"outside a clip", [](int b, int) { SetClipRect(0, 0, 400, 600); DrawImage(0, 0, b, 1); }, 600, 300, 0},
      {"under a blend", [](int b, int) { SetBlendMode(BLEND_ALPHA, 128); DrawImage(0, 0, b, 1); }, 400, 300,
       static_cast<uint16_t>(((31 * 16) >> 5))},
      {"nothing drawn", [](int, int) {}, 400, 300, 0},
  };
  for (const Case& c : cases) {
    SetClipRect(0, 0, 800, 600);
    SetBlendMode(BLEND_NONE, 255);
    Fill(W);
    ASSERT_EQ(ClearDrawTarget(), 0);
    c.draw(back, small);
    EXPECT_EQ(Pixel(c.x, c.y), c.want) << c.what;
  }
  SetClipRect(0, 0, 800, 600);
  SetBlendMode(BLEND_NONE, 255);
}

TEST_F(DrawTest, TransparencyMakesPureBlackClearOnPicturesWithoutAlpha) {
  Fill(W);
  // (4,0,0) packs to 0 but is not pure black: it must stay visible.
  int img = Load("rkg.bmp", 4, 1, {R, K, G, 0x040000FF}, false, "bmp");
  ASSERT_EQ(DrawImage(10, 10, img, 1), 0);
  auto row = Row(10, 10, 4);
  EXPECT_EQ(row[0], kRed);
  EXPECT_EQ(row[1], kWhite);
  EXPECT_EQ(row[2], kGreen);
  EXPECT_NE(row[3], kWhite);
}

TEST_F(DrawTest, PerPixelAlphaAndBlendLevels) {
  // Alpha 0, 128, 255 over black, at blend none, 128 and 0.
  int img = Load("alpha.png", 3, 1, {0xFFFFFF00, 0xFFFFFF80, 0xFFFFFFFF}, true);
  struct Case { int mode, param; std::vector<uint16_t> want; };
  const Case cases[] = {
    {BLEND_NONE, 0, {0, 0x7BEF, kWhite}},
    {BLEND_ALPHA, 255, {0, 0x7BEF, kWhite}},
    {BLEND_ALPHA, 128, {0, 0x39E7, 0x7BEF}},
    {BLEND_ALPHA, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    ClearDrawTarget();
    SetBlendMode(c.mode, c.param);
    ASSERT_EQ(DrawImage(0, 0, img, 1), 0);
    EXPECT_EQ(Row(0, 0, 3), c.want) << "blend " << c.mode << "/" << c.param;
  }
  // Without transparency the alpha is ignored, the blend still applies.
  ClearDrawTarget();
  SetBlendMode(BLEND_ALPHA, 128);
  DrawImage(0, 0, img, 0);
  EXPECT_EQ(Row(0, 0, 3), (std::vector<uint16_t>{0x7BEF, 0x7BEF, 0x7BEF}));
}

TEST_F(DrawTest, AlphaCompanionFileSuppliesTheAlpha) {
  Fill(W);
  WritePicture("Simg/face.png", 3, 1, {R, K, G}, false);
  // Companion: blue channel is the alpha; black there is clear, so the
  // picture's own black pixel is drawn where the companion says opaque.
  WritePicture("Simg/face_a.png", 3, 1, {0x000000FF, 0x0000FFFF, 0x0000FFFF}, false);
  int img = LoadImageFile("SIMG\\Face.png", 0);
  ASSERT_NE(img, -1);
  DrawImage(0, 0, img, 1);
  EXPECT_EQ(Row(0, 0, 3), (std::vector<uint16_t>{kWhite, 0, kGreen}));
  // A companion of another size is ignored (and logged).
  WritePicture("Simg/odd.png", 2, 1, {R, K}, false);
  WritePicture("Simg/odd_a.png", 3, 1, Solid(3, 1, K), false);
  int odd = LoadImageFile("Simg\\odd.png", 0);
  ASSERT_NE(odd, -1);
  DrawImage(0, 1, odd, 1);
  EXPECT_EQ(Row(0, 1, 2), (std::vector<uint16_t>{kRed, kWhite}));
  EXPECT_NE(LogText().find("odd.png"), std::string::npos);
}

TEST_F(DrawTest, ClipRectangleLimitsEveryDraw) {
  Fill(W);
  int img = Load("rgb.png", 3, 1, {R, G, B});
  SetClipRect(11, 10, 12, 11);
  DrawImage(10, 10, img, 0);
  DrawImageStretched(10, 11, 13, 12, img, 0);
  DrawImagePart(10, 12, 0, 0, 3, 1, img, 0, 1);
  SetClipRect(0, 0, 800, 600);
  EXPECT_EQ(Row(10, 10, 3), (std::vector<uint16_t>{kWhite, kGreen, kWhite}));
  EXPECT_EQ(Row(10, 11, 3), (std::vector<uint16_t>{kWhite, kWhite, kWhite}));   // clipped out by row
  // Drawing partly off screen is cut at the screen's edge.
  EXPECT_EQ(DrawImage(798, 599, img, 0), 0);
  EXPECT_EQ(DrawImage(-2, -0, img, 0), 0);
  EXPECT_EQ(Pixel(799, 599), kGreen);
  EXPECT_EQ(Pixel(0, 0), kBlue);
}

TEST_F(DrawTest, MaskLayerLetsDrawsThroughOnlyWhereItIsSet) {
  Fill(W);
  WritePicture("WIPE/m.bmp", 3, 1, {0x0000FFFF, K, 0x000001FF}, false, "bmp");
  int mask = LoadMaskImage("wipe\\M.bmp");
  ASSERT_NE(mask, -1);
  int img = Load("rrr.png", 3, 1, Solid(3, 1, R));
  ASSERT_EQ(CreateMaskLayer(), 0);
  ASSERT_EQ(CombineMaskIntoLayer(10, 10, mask, MASK_OR), 0);
  SetMaskLayerEnabled(1);
  DrawImage(10, 10, img, 1);
  EXPECT_EQ(Row(10, 10, 3), (std::vector<uint16_t>{kRed, kWhite, kRed}));
  SetMaskLayerEnabled(0);
  DrawImage(10, 11, img, 1);
  EXPECT_EQ(Row(10, 11, 3), (std::vector<uint16_t>{kRed, kRed, kRed}));
  DeleteMaskLayer();
  EXPECT_EQ(CombineMaskIntoLayer(0, 0, mask, MASK_OR), -1);   // no layer any more
}

TEST_F(DrawTest, DrawImagePartCutsTheSourceToThePictureAndMirrors) {
  int img = Load("sheet.png", 4, 2, {R, G, B, W, K, K, K, K});
  struct Case { int srcX, srcY, w, h, mirror; std::vector<uint16_t> want; };   // row y=0, x 10..15
  const Case cases[] = {
    {1, 0, 2, 1, 0, {kGreen, kBlue, 0, 0, 0, 0}},
    {2, 0, 4, 1, 0, {kBlue, kWhite, 0, 0, 0, 0}},          // right part outside: not read
    {-1, 0, 3, 1, 0, {0, kRed, kGreen, 0, 0, 0}},          // left part outside: moves right
    {0, 0, 3, 1, 1, {kBlue, kGreen, kRed, 0, 0, 0}},       // mirrored
    {-1, 0, 3, 1, 1, {kGreen, kRed, 0, 0, 0, 0}},          // mirrored, cut on the source's left
    {3, -5, 1, 6, 0, {kWhite, 0, 0, 0, 0, 0}},             // rows above the picture skipped
    {9, 0, 2, 1, 0, {0, 0, 0, 0, 0, 0}},                   // wholly outside
  };
  for (const Case& c : cases) {
    ClearDrawTarget();
    ASSERT_EQ(DrawImagePart(10, 0, c.srcX, c.srcY, c.w, c.h, img, 0, c.mirror), 0);
    int y = c.srcY < 0 ? -c.srcY : 0;
    EXPECT_EQ(Row(10, y, 6), c.want) << c.srcX << "," << c.srcY << " mirror " << c.mirror;
  }
}

TEST_F(DrawTest, WildCoordinatesDrawNothingOutsideTheScreen) {
  int img = Load("sheet.png", 4, 2, Solid(8, 1, R));
  const int big = 2147483647, small = -2147483647 - 1;
  EXPECT_EQ(DrawImage(big, big, img, 1), 0);
  EXPECT_EQ(DrawImage(small, small, img, 0), 0);
  EXPECT_EQ(DrawImagePart(0, 0, small, small, big, big, img, 0, 0), 0);
  EXPECT_EQ(DrawImagePart(big, 0, small, 0, big, 1, img, 0, 1), 0);
  EXPECT_EQ(DrawImagePart(0, 0, big, big, big, big, img, 1, 1), 0);
  EXPECT_EQ(DrawImageStretched(small, small, big, big, img, 0), 0);
  EXPECT_EQ(DrawImageStretched(big - 1, 0, big, 1, img, 0), 0);
  SetClipRect(small, small, big, big);
  EXPECT_EQ(DrawImage(798, 0, img, 0), 0);
  EXPECT_EQ(Pixel(799, 0), kRed);
}

TEST_F(DrawTest, StretchedDrawTakesTheNearestPixel) {
  int img = Load("rg.png", 2, 1, {R, G});
  ASSERT_EQ(DrawImageStretched(0, 0, 4, 2, img, 0), 0);
  EXPECT_EQ(Row(0, 0, 5), (std::vector<uint16_t>{kRed, kRed, kGreen, kGreen, 0}));
  EXPECT_EQ(Row(0, 1, 5), (std::vector<uint16_t>{kRed, kRed, kGreen, kGreen, 0}));
  EXPECT_EQ(Pixel(0, 2), 0);
  // Transparent stretch keeps the holes; an empty rectangle draws nothing.
  Fill(W);
  int holes = Load("rk.png", 2, 1, {R, K});
  DrawImageStretched(0, 0, 4, 1, holes, 1);
  EXPECT_EQ(Row(0, 0, 4), (std::vector<uint16_t>{kRed, kRed, kWhite, kWhite}));
  EXPECT_EQ(DrawImageStretched(5, 5, 5, 9, holes, 1), 0);
}

TEST_F(DrawTest, HandlesAreRefusedWhenStaleWrongKindOrMadeUp) {
  int img = Load("one.png", 1, 1, {R});
  ASSERT_NE(img, -1);
  EXPECT_GT(img, 0xFFFF);                  // never 0 nor a small id like 30
  for (int bad : {-1, 0, 30, 1, img + 1}) EXPECT_EQ(DrawImage(0, 0, bad, 0), -1) << bad;
  int w = 0, h = 0;
  EXPECT_EQ(GetImageSize(img, &w, &h), 0);
  EXPECT_EQ(w * 10 + h, 11);
  ASSERT_EQ(ReleaseImage(img), 0);
  EXPECT_EQ(DrawImage(0, 0, img, 0), -1);  // stale
  EXPECT_EQ(ReleaseImage(img), -1);
  EXPECT_EQ(GetImageSize(img, &w, &h), -1);
  int again = Load("one.png", 1, 1, {R});
  EXPECT_NE(again, img);                   // the slot is reused under a new check number
  EXPECT_EQ(DrawImage(0, 0, img, 0), -1);

  WritePicture("m.bmp", 1, 1, {B}, false, "bmp");
  int mask = LoadMaskImage("m.bmp");
  int font = CreateFontToHandle(nullptr, 16, 3, FONT_STYLE_NORMAL, -1, -1, 0, -1, -1);
  ASSERT_NE(mask, -1);
  ASSERT_NE(font, -1);
  EXPECT_EQ(DrawImage(0, 0, mask, 0), -1);
  EXPECT_EQ(DrawImage(0, 0, font, 0), -1);
  EXPECT_EQ(DrawTextWithFont(0, 0, "a", kWhite, again), -1);
  ASSERT_EQ(CreateMaskLayer(), 0);
  EXPECT_EQ(CombineMaskIntoLayer(0, 0, again, MASK_OR), -1);
  EXPECT_EQ(ClearDrawTarget(), 0);
  EXPECT_EQ(Pixel(0, 0), 0);               // nothing was drawn by the refused calls
  EXPECT_EQ(LoadImageFile("missing.png", 0), -1);
  EXPECT_EQ(LoadImageFile("log.txt", 0), -1);   // the log exists by now but is no picture
  EXPECT_NE(LogText().find("DrawImage: not a picture handle"), std::string::npos);
}

TEST_F(DrawTest, DrawingSwitchedOffCountsButTouchesNothing) {
  int img = Load("one.png", 1, 1, {R});
  const long before = GetDrawCallCount();
  SetDrawingEnabled(0);
  EXPECT_EQ(DrawImage(0, 0, img, 0), 0);
  EXPECT_EQ(DrawImagePart(0, 0, 0, 0, 1, 1, img, 1, 1), 0);
  EXPECT_EQ(DrawImage(0, 0, 30, 0), -1);   // still checked, not counted
  EXPECT_EQ(Pixel(0, 0), 0);
  EXPECT_EQ(GetDrawCallCount(), before + 2);
  SetDrawingEnabled(1);
  DrawImage(0, 0, img, 0);
  EXPECT_EQ(Pixel(0, 0), kRed);
}

TEST_F(DrawTest, ScreenCaptureRoundTripsThroughABmp) {
  int img = Load("rgb.png", 3, 1, {R, G, B});
  DrawImage(5, 5, img, 0);
  ASSERT_EQ(SaveDrawScreen(0, 0, 800, 600, "DAT\\Save.bmp", 0, 80, 1, -1), 0);
  ClearDrawTarget();
  int back = LoadImageFile("dat\\save.BMP", 0);
  ASSERT_NE(back, -1);
  int w, h;
  GetImageSize(back, &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  DrawImage(0, 0, back, 0);
  EXPECT_EQ(Row(5, 5, 3), (std::vector<uint16_t>{kRed, kGreen, kBlue}));
  EXPECT_FALSE(headless::DumpScreen("platform_capture").empty());
}

// Pictures decoded ahead on worker threads must load exactly as the same
// files load without it.
TEST_F(DrawTest, PreparedPicturesLoadAsTheyWouldUnprepared) {
  std::vector<uint32_t> busy;
  for (int i = 0; i < 40 * 24; ++i)
    busy.push_back(i % 7 == 0 ? K : (0x10203000u * static_cast<uint32_t>(i % 5 + 1)) | static_cast<uint32_t>(i * 13 % 256));
  WritePicture("pic/alpha.png", 40, 24, busy, true);
  WritePicture("pic/key.png", 40, 24, busy, false);
  WritePicture("pic/comp.png", 40, 24, busy, false);
  WritePicture("pic/comp_a.png", 40, 24, Solid(40, 24, 0x000080FF), false);
  WritePicture("pic/old.bmp", 40, 24, busy, false, "bmp");
  WritePicture("pic/changed.png", 40, 24, busy, true);
  WritePicture("pic/gone.png", 40, 24, busy, true);
  WritePicture("pic/unused.png", 40, 24, busy, true);
  // A photo tall enough to be decoded in two bands of rows.
  int src = Load("pic/src.png", 40, 24, busy, true);
  for (int y = 0; y < 300; y += 24) DrawImage(y % 7, y, src, 0);
  ASSERT_EQ(SaveDrawScreen(0, 0, 40, 300, "pic\\photo.jpg", 1, 80, 1, -1), 0);
  {
    std::ifstream in(headless::GameFolder() + "/pic/alpha.png", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    headless::WriteGameFile("pic/broken.png", ss.str().substr(0, ss.str().size() / 2));
  }

  // The picture drawn with its alpha or colour key over white, or -1 when it did not load.
  auto drawn = [this](const char* path) {
    std::vector<uint16_t> px;
    int h = LoadImageFile(path, 0), width = 0, height = 0;
    if (h == -1) return std::vector<uint16_t>{0xDEAD};
    Fill(W);
    DrawImage(0, 0, h, 1);
    GetImageSize(h, &width, &height);
    for (int y = 0; y < height; ++y)
      for (uint16_t p : Row(0, y, width)) px.push_back(p);
    ReleaseImage(h);
    return px;
  };
  const char* const paths[] = {"pic\\photo.jpg", "pic\\alpha.png", "pic\\key.png",    "pic\\comp.png",
                               "pic\\old.bmp",   "pic\\broken.png", "pic\\changed.png", "pic\\gone.png"};
  std::vector<std::vector<uint16_t>> want;
  for (const char* p : paths) want.push_back(drawn(p));
  const int brokenLines = headless::CountLogLines("cannot decode pic\\broken.png");
  ASSERT_EQ(brokenLines, 1);

  const char* const prepared[] = {"pic\\photo.jpg", "pic\\alpha.png",   "pic\\key.png",  "pic\\comp.png",
                                  "pic\\old.bmp",   "pic\\broken.png",  "pic\\changed.png", "pic\\gone.png",
                                  "pic\\unused.png", "pic\\missing.png"};
  ASSERT_EQ(PrepareImageFiles(prepared, 10), 0);
  for (size_t i = 0; i < std::size(paths); ++i) EXPECT_EQ(drawn(paths[i]), want[i]) << paths[i];
  EXPECT_EQ(headless::CountLogLines("cannot decode pic\\broken.png"), 2);
  EXPECT_EQ(headless::CountLogLines("missing.png"), 0);   // only a load says a file is missing

  // A prepared picture lasts until the next frame is shown; a file changed
  // after that is read afresh.
  ASSERT_EQ(PrepareImageFiles(paths + 6, 2), 0);
  headless::StepFrames(1);
  WritePicture("pic/changed.png", 40, 24, Solid(40, 24, G), true);
  std::remove((headless::GameFolder() + "/pic/gone.png").c_str());
  EXPECT_EQ(drawn(paths[6]), std::vector<uint16_t>(40 * 24, kGreen));
  EXPECT_EQ(drawn(paths[7]), std::vector<uint16_t>{0xDEAD});
}

// A deferred load reads the files at once and decodes at the first draw;
// whatever the files hold, it draws, sizes and logs as LoadImageFile does.
TEST_F(DrawTest, DeferredPicturesDrawAndFailAsTheyWouldLoadedAtOnce) {
  constexpr int kW = 480, kH = 300;   // large enough to be deferred
  std::vector<uint32_t> busy;
  for (int i = 0; i < kW * kH; ++i)
    busy.push_back(i % 7 == 0 ? K : (0x10203000u * static_cast<uint32_t>(i % 5 + 1)) | static_cast<uint32_t>(i * 13 % 256));
  WritePicture("fx/alpha.png", kW, kH, busy, true);
  WritePicture("fx/key.png", kW, kH, busy, false);
  WritePicture("fx/comp.png", kW, kH, busy, false);
  WritePicture("fx/comp_a.png", kW, kH, Solid(kW, kH, 0x000080FF), false);
  WritePicture("fx/odd.png", kW, kH, busy, false);
  WritePicture("fx/odd_a.png", 8, 8, Solid(8, 8, 0x000080FF), false);      // another size: not taken
  WritePicture("fx/bent.png", kW, kH, busy, false);
  WritePicture("fx/bent_a.png", kW, kH, Solid(kW, kH, 0x000080FF), false);  // damaged below its header
  WritePicture("fx/old.bmp", kW, kH, busy, false, "bmp");
  WritePicture("fx/deep.bmp", kW, kH, busy, true, "bmp");   // a header the size readers do not know
  WritePicture("fx/small.png", 40, 24, busy, true);
  int src = Load("fx/src.png", kW, kH, busy, true);
  DrawImage(0, 0, src, 0);
  ASSERT_EQ(SaveDrawScreen(0, 0, kW, kH, "fx\\photo.jpg", 1, 80, 1, -1), 0);
  ReleaseImage(src);
  auto cut = [](const std::string& from, const std::string& to) {
    std::ifstream in(headless::GameFolder() + "/" + from, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    headless::WriteGameFile(to, ss.str().substr(0, ss.str().size() / 2));
  };
  cut("fx/alpha.png", "fx/broken.png");
  cut("fx/bent_a.png", "fx/bent_a.png");

  // What two draws over white show (a load that failed draws nothing), and
  // the log lines the load and the draws wrote.
  struct Drawn {
    std::vector<uint16_t> pixels;
    int lines = 0;
  };
  // Loaded at once, deferred, or by the scene loader (whose files, header
  // and all, a worker reads: its size and its draws wait for that, and the
  // game's thread opens none of them).
  enum How { AT_ONCE, DEFERRED, READIED };
  auto drawn = [this](const char* path, How how) {
    Drawn d;
    const int before = headless::CountLogLines("LoadImageFile");
    const long reads = GetGameThreadPictureReadCount() + GetGameThreadPictureHeadReadCount();
    if (how == READIED) KitBeginReadying();
    const int h = how == AT_ONCE ? LoadImageFile(path, 0) : LoadImageFileDeferred(path);
    if (how == READIED) {
      KitEndReadying();
      int w = 0, hh = 0;
      const bool there = std::string(path) != "fx\\missing.png";
      EXPECT_EQ(GetImageSize(h, &w, &hh), 0);
      EXPECT_EQ(w, !there ? 0 : std::string(path) == "fx\\small.png" ? 40 : kW) << path;
      EXPECT_EQ(hh, !there ? 0 : std::string(path) == "fx\\small.png" ? 24 : kH) << path;
      DrawImage(0, 0, h, 1);
      EXPECT_EQ(GetGameThreadPictureReadCount() + GetGameThreadPictureHeadReadCount(), reads) << path;
    }
    for (int pass = 0; pass < 2; ++pass) {
      Fill(W);
      if (h != -1) DrawImage(0, 0, h, 1);
    }
    for (int y = 0; y < kH; ++y)
      for (uint16_t p : Row(0, y, kW)) d.pixels.push_back(p);
    if (h != -1) ReleaseImage(h);
    d.lines = headless::CountLogLines("LoadImageFile") - before;
    return d;
  };
  const char* const paths[] = {"fx\\photo.jpg", "fx\\alpha.png", "fx\\key.png",    "fx\\comp.png", "fx\\odd.png",
                               "fx\\bent.png",  "fx\\old.bmp",   "fx\\deep.bmp",   "fx\\small.png", "fx\\broken.png", "fx\\missing.png"};
  for (const char* p : paths) {
    const Drawn now = drawn(p, AT_ONCE), later = drawn(p, DEFERRED), readied = drawn(p, READIED);
    EXPECT_EQ(later.pixels, now.pixels) << p;
    EXPECT_EQ(later.lines, now.lines) << p;
    EXPECT_EQ(readied.pixels, now.pixels) << p;
    EXPECT_EQ(readied.lines, now.lines) << p;
    if (std::string(p) == "fx\\alpha.png") {
      EXPECT_NE(later.pixels, std::vector<uint16_t>(kW * kH, kWhite));
    }
  }
  EXPECT_EQ(headless::CountLogLines("cannot decode fx\\broken.png"), 3);

  // Until it is drawn, a deferred picture holds its files, not its pixels.
  WritePicture("fx/plain.png", kW, kH, Solid(kW, kH, 0x336699FF), false);
  WritePicture("fx/plain_a.png", kW, kH, Solid(kW, kH, 0x000080FF), false);
  KitMemoryUse before{}, loaded{}, shown{};
  GetKitMemoryUse(&before);
  const int h = LoadImageFileDeferred("fx\\plain.png");
  GetKitMemoryUse(&loaded);
  DrawImage(0, 0, h, 1);
  GetKitMemoryUse(&shown);
  EXPECT_LT(loaded.pictures - before.pictures, size_t{kW} * kH);
  EXPECT_GE(shown.pictures - before.pictures, size_t{kW} * kH * 3);
}

// A picture loaded deferred whose header passes and whose body fails to
// decode is named in the log once, at its first decode, and its handle stays
// good and quiet: later draws, asks ahead and let-goes over frames draw
// nothing and write nothing, as for a load that fails at once.
TEST_F(DrawTest, ADeferredPictureWhoseBodyFailsIsNamedOnceAndItsHandleStaysQuiet) {
  constexpr int kW = 480, kH = 300;   // large enough to be deferred
  std::vector<uint32_t> busy;
  for (uint32_t i = 0; i < kW * kH; ++i) busy.push_back((i * 2654435761u) | 0xFF);
  WritePicture("bad/whole.png", kW, kH, busy, false);
  std::ifstream in(headless::GameFolder() + "/bad/whole.png", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string whole = ss.str();
  std::string garbled = whole;
  const size_t data = garbled.find("IDAT") + 4;
  ASSERT_GT(garbled.size(), data + 4096);
  for (size_t i = data + 64; i < data + 4096; ++i) garbled[i] = static_cast<char>(0xA5);
  headless::WriteGameFile("bad/cut.png", whole.substr(0, whole.size() / 2));
  headless::WriteGameFile("bad/garbled.png", garbled);

  for (const char* path : {"bad\\cut.png", "bad\\garbled.png"}) {
    SCOPED_TRACE(path);
    const int h = LoadImageFileDeferred(path);
    ASSERT_NE(h, -1) << "its header passes";
    for (int frame = 0; frame < 3; ++frame) {
      DecodeImageAhead(h);
      Fill(W);
      EXPECT_EQ(DrawImage(0, 0, h, 1), 0);
      EXPECT_EQ(DrawImagePart(0, 0, 10, 10, 40, 40, h, 1, 1), 0);
      EXPECT_EQ(DrawImageStretched(0, 0, 800, 600, h, 0), 0);
      EXPECT_EQ(Row(0, 0, 4), std::vector<uint16_t>(4, kWhite));
      EXPECT_EQ(LetImagePixelsGo(h), 0);
      headless::StepFrames(1);
      WaitForImageDecodes();
    }
    int w = 0, hh = 0;
    EXPECT_EQ(GetImageSize(h, &w, &hh), 0);
    EXPECT_EQ(ReleaseImage(h), 0);
    EXPECT_EQ(headless::CountLogLines(std::string("cannot decode ") + path), 1);
  }
  EXPECT_EQ(headless::CountLogLines("LoadImageFile"), 2);
  headless::ExpectNoHandleFaults(headless::GameFolder() + "/Log.txt");
}

TEST_F(DrawTest, LargePicturesNotDrawnLetTheirPixelsGoAndDrawTheSameAfter) {
  // A busy picture with its alpha in a companion, then enough large
  // pictures, each in a frame of its own, to hold far more than it is fair
  // to keep decoded.
  constexpr int kSide = 1024;
  WriteBusyPictureWithAlpha("big/busy", kSide, kSide);
  WritePicture("big/plain.png", kSide, kSide, Solid(kSide, kSide, 0x336699C0), true);
  auto screen = [] {
    const uint16_t* p = GetBackScreenPixels();
    return std::vector<uint16_t>(p, p + 800 * 600);
  };
  int busyPicture = LoadImageFile("big\\busy.png", 0);
  ASSERT_NE(busyPicture, -1);
  Fill(W);
  ASSERT_EQ(DrawImage(-100, -50, busyPicture, 1), 0);
  const std::vector<uint16_t> want = screen();
  headless::StepFrames(1);

  constexpr int kMore = 40;   // 3 MB each decoded
  std::vector<int> more;
  for (int i = 0; i < kMore; ++i) {
    more.push_back(LoadImageFile("big\\plain.png", 0));
    ASSERT_NE(more.back(), -1);
    headless::StepFrames(1);
  }
  KitMemoryUse held{};
  GetKitMemoryUse(&held);
  EXPECT_LT(held.pictures, size_t{80} << 20);

  Fill(W);
  ASSERT_EQ(DrawImage(-100, -50, busyPicture, 1), 0);
  EXPECT_TRUE(screen() == want);
  int w = 0, h = 0;
  EXPECT_EQ(GetImageSize(more.front(), &w, &h), 0);
  EXPECT_EQ(w, kSide);

  // Released pictures leave nothing behind, files included.
  ReleaseImage(busyPicture);
  for (int picture : more) ReleaseImage(picture);
  GetKitMemoryUse(&held);
  EXPECT_LT(held.pictures, size_t{64} << 10);
  EXPECT_EQ(headless::CountLogLines("LoadImageFile"), 0);
}

// An animation lets each frame go once the next is drawn: the next is
// decoded into its buffers (no fresh pages), every row of them rewritten,
// so it shows exactly what it would loaded on its own; a frame drawn since
// the last shown frame keeps its pixels; what no decode took is freed once
// a frame is shown. Decoding ahead gives the pixels a draw would.
TEST_F(DrawTest, AnimationFramesDecodeIntoTheBuffersOfTheFrameBefore) {
  constexpr int kW = 800, kH = 600;
  std::vector<uint32_t> first(kW * kH), second(kW * kH);
  for (uint32_t i = 0; i < first.size(); ++i) {
    first[i] = (i * 2654435761u) | 0x80;   // busy colour, alpha 128 or more
    second[i] = i % 3 == 0 ? 0x30609000u : 0x906030FFu;   // every third pixel clear
  }
  WritePicture("anim/f0.png", kW, kH, first, true);
  WritePicture("anim/f1.png", kW, kH, second, true);
  WritePicture("anim/plain.png", kW, kH, Solid(kW, kH, 0x336699FF), false);
  auto image = [](int handle) { return KitImageAt(KitImageSlotFromHandle(handle)); };
  auto shown = [this](int handle) {
    Fill(W);
    DrawImage(0, 0, handle, 1);
    const uint16_t* p = GetBackScreenPixels();
    return std::vector<uint16_t>(p, p + kW * kH);
  };
  const int alone = LoadImageFile("anim\\f1.png", 0);
  const std::vector<uint16_t> want = shown(alone);
  ReleaseImage(alone);

  const int f0 = LoadImageFileDeferred("anim\\f0.png"), f1 = LoadImageFileDeferred("anim\\f1.png");
  const std::vector<uint16_t> want0 = shown(f0);
  // Drawn this frame: kept.
  ASSERT_EQ(LetImagePixelsGo(f0), 0);
  EXPECT_FALSE(image(f0)->pixels.empty());
  headless::StepFrames(1);
  const uint16_t* pixels = image(f0)->pixels.data();
  const uint8_t* alpha = image(f0)->alpha.data();
  ASSERT_EQ(LetImagePixelsGo(f0), 0);
  EXPECT_TRUE(image(f0)->pixels.empty());
  EXPECT_TRUE(shown(f1) == want);
  EXPECT_EQ(image(f1)->pixels.data(), pixels);
  EXPECT_EQ(image(f1)->alpha.data(), alpha);
  EXPECT_TRUE(shown(f0) == want0);

  // Let go with no decode to take it: freed once the frame is shown.
  headless::StepFrames(1);
  KitMemoryUse before{}, after{};
  GetKitMemoryUse(&before);
  LetImagePixelsGo(f1);
  headless::StepFrames(1);
  GetKitMemoryUse(&after);
  EXPECT_GE(before.pictures - after.pictures, size_t{kW} * kH * 3);

  // Ahead of its draw: asked for once, then already there; it draws the same.
  const int plain = LoadImageFileDeferred("anim\\plain.png");
  EXPECT_EQ(DecodeImageAhead(plain), 1);
  EXPECT_EQ(DecodeImageAhead(plain), 0);
  WaitForImageDecodes();
  EXPECT_FALSE(image(plain)->pixels.empty());
  EXPECT_EQ(DecodeImageAhead(plain), 0);
  EXPECT_EQ(shown(plain)[kW * 300 + 400], 0x3333);
  EXPECT_EQ(DecodeImageAhead(f1), 1);
  EXPECT_TRUE(shown(f1) == want);
  EXPECT_EQ(DecodeImageAhead(0x7FFFFFFF), -1);
  EXPECT_EQ(LetImagePixelsGo(0x7FFFFFFF), -1);
}

// With drawing off (a headless match played for its outcome) a picture that
// is loaded deferred is neither read nor decoded, and no worker is started for
// it: nothing would draw it. Switched back on, its first draw (or an ask
// ahead) reads and decodes it, and it draws as one loaded at once.
TEST_F(DrawTest, WithDrawingOffADeferredPictureIsReadOnlyWhenItIsFirstDrawn) {
  constexpr int kW = 800, kH = 600;
  WriteBusyPictureWithAlpha("off/busy", kW, kH);
  WriteBusyPictureWithAlpha("off/ahead", kW, kH);
  auto shown = [this](int handle) {
    Fill(W);
    DrawImage(0, 0, handle, 1);
    const uint16_t* p = GetBackScreenPixels();
    return std::vector<uint16_t>(p, p + kW * kH);
  };
  auto picturesHeld = [] {
    KitMemoryUse use{};
    GetKitMemoryUse(&use);
    return use.pictures;
  };
  auto letGoWorkers = [] {
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream comm(task.path() / "comm");
      std::string name;
      std::getline(comm, name);
      n += name == "hz-letgo";
    }
    return n;
  };
  const int atOnce = LoadImageFile("off\\busy.png", 0);
  ASSERT_NE(atOnce, -1);
  const std::vector<uint16_t> want = shown(atOnce), wantAhead = shown(LoadImageFile("off\\ahead.png", 0));
  ASSERT_EQ(letGoWorkers(), 0);

  SetDrawingEnabled(0);
  const size_t before = picturesHeld();
  const int deferred = LoadImageFileDeferred("off\\busy.png"), ahead = LoadImageFileDeferred("off\\ahead.png");
  ASSERT_NE(deferred, -1);
  ASSERT_NE(ahead, -1);
  EXPECT_EQ(DecodeImageAhead(ahead), 0);
  headless::StepFrames(3);
  WaitForImageDecodes();
  EXPECT_EQ(letGoWorkers(), 0);
  EXPECT_LT(picturesHeld() - before, size_t{64} << 10) << "files read (or pixels made) for pictures nobody draws";

  SetDrawingEnabled(1);
  EXPECT_EQ(DecodeImageAhead(ahead), 1);
  EXPECT_TRUE(shown(deferred) == want);
  EXPECT_TRUE(shown(ahead) == wantAhead);
  EXPECT_EQ(headless::CountLogLines("off\\"), 0);
}

// A let-go picture asked for again lends its files to the worker that
// decodes it: the asking frame makes no copy of them, and the picture has
// them back with its pixels, or at once when it is let go again before a
// worker began. Released meanwhile, they go with the job the worker holds.
// A worker's decode that throws (a decoder out of memory) leaves its picture
// to the game's thread, which decodes it and draws it in its frame: nothing
// waits for the worker for ever, and the worker goes on to the next. Both
// kinds: the prepare workers' and the let-go workers'.
TEST_F(DrawTest, APictureWhoseWorkerDecodeThrowsIsDecodedByTheGamesThreadAndDrawn) {
  constexpr int kW = 800, kH = 600;
  WriteBusyPictureWithAlpha("throw/busy", kW, kH);
  auto shown = [this](int handle) {
    Fill(W);
    DrawImage(0, 0, handle, 1);
    const uint16_t* p = GetBackScreenPixels();
    return std::vector<uint16_t>(p, p + kW * kH);
  };
  const int once = LoadImageFile("throw\\busy.png", 0);
  ASSERT_NE(once, -1);
  const std::vector<uint16_t> want = shown(once);
  ReleaseImage(once);

  const char* const list[] = {"throw\\busy.png"};
  KitThrowInNextWorkerPictureDecodeForTest();
  ASSERT_EQ(PrepareImageFiles(list, 1), 0);
  const int h = LoadImageFile("throw\\busy.png", 0);
  ASSERT_NE(h, -1);
  EXPECT_TRUE(shown(h) == want);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    headless::StepFrames(1);
    ASSERT_EQ(LetImagePixelsGo(h), 0);
    if (round == 0) KitThrowInNextWorkerPictureDecodeForTest();   // else the worker decodes as ever
    EXPECT_EQ(DecodeImageAhead(h), 1);
    EXPECT_TRUE(shown(h) == want);
  }
}

TEST_F(DrawTest, ALetGoPictureLendsItsFilesToTheWorkerThatDecodesItAgain) {
  constexpr int kW = 800, kH = 600;
  WriteBusyPictureWithAlpha("lend/busy", kW, kH);
  auto image = [](int handle) { return KitImageAt(KitImageSlotFromHandle(handle)); };
  auto shown = [this](int handle) {
    Fill(W);
    DrawImage(0, 0, handle, 1);
    const uint16_t* p = GetBackScreenPixels();
    return std::vector<uint16_t>(p, p + kW * kH);
  };
  auto picturesHeld = [] {
    KitMemoryUse use{};
    GetKitMemoryUse(&use);
    return static_cast<double>(use.pictures);
  };
  const int h = LoadImageFile("lend\\busy.png", 0);
  ASSERT_NE(h, -1);
  const std::vector<uint16_t> want = shown(h);
  const double files = static_cast<double>(image(h)->file.size() + image(h)->companionFile.size());
  ASSERT_GT(files, 512.0 * 1024);
  const unsigned char* bytes = image(h)->file.data();
  auto letGo = [&] {
    headless::StepFrames(1);
    ASSERT_EQ(LetImagePixelsGo(h), 0);
    ASSERT_TRUE(image(h)->dropped);
  };

  letGo();
  KitHoldImageDecodesForTest(true);
  const double before = picturesHeld();
  EXPECT_EQ(DecodeImageAhead(h), 1);
  EXPECT_LT(picturesHeld() - before, files / 8) << "the asking frame copied the files";
  ASSERT_EQ(LetImagePixelsGo(h), 0);
  EXPECT_EQ(image(h)->file.data(), bytes);
  EXPECT_EQ(DecodeImageAhead(h), 1);
  KitHoldImageDecodesForTest(false);
  EXPECT_TRUE(shown(h) == want);
  EXPECT_EQ(image(h)->file.data(), bytes);

  letGo();
  EXPECT_EQ(DecodeImageAhead(h), 1);
  ReleaseImage(h);
  WaitForImageDecodes();
  headless::StepFrames(1);
  WaitForImageDecodes();
  EXPECT_LT(picturesHeld(), 64.0 * 1024);
  EXPECT_EQ(headless::CountLogLines("LoadImageFile"), 0);
}

// A scene begins: after the frames it is given, every large picture not
// drawn or decoded since lets its pixels go (the scene left's), one drawn
// or decoded ahead meanwhile keeps them, and the handles stay good: a
// picture let go draws as before. Nothing happens before the frames are up.
TEST_F(DrawTest, PicturesUndrawnSinceASceneBeganLetTheirPixelsGo) {
  constexpr int kW = 800, kH = 600;
  std::vector<uint32_t> busy(kW * kH);
  for (uint32_t i = 0; i < busy.size(); ++i) busy[i] = (i * 2654435761u) | 0xFF;
  WritePicture("scene/left.png", kW, kH, busy, false);
  WritePicture("scene/drawn.png", kW, kH, Solid(kW, kH, 0x336699FF), false);
  WritePicture("scene/ahead.png", kW, kH, Solid(kW, kH, 0x993366FF), false);
  auto decoded = [](int handle) {
    const KitImage* img = KitImageAt(KitImageSlotFromHandle(handle));
    return img && !img->dropped && !img->pixels.empty();
  };
  auto shown = [this](int handle) {
    Fill(W);
    DrawImage(0, 0, handle, 0);
    const uint16_t* p = GetBackScreenPixels();
    return std::vector<uint16_t>(p, p + kW * kH);
  };
  const int left = LoadImageFile("scene\\left.png", 0), drawn = LoadImageFile("scene\\drawn.png", 0);
  const int ahead = LoadImageFileDeferred("scene\\ahead.png");
  const std::vector<uint16_t> want = shown(left);
  shown(drawn);
  headless::StepFrames(1);

  ASSERT_EQ(LetUndrawnPicturesGo(3), 0);
  for (int f = 0; f < 3; ++f) {
    if (f == 1) {
      EXPECT_EQ(DecodeImageAhead(ahead), 1);
      WaitForImageDecodes();
    }
    shown(drawn);
    if (f < 2) {
      EXPECT_TRUE(decoded(left)) << f;
    }
    headless::StepFrames(1);
  }
  EXPECT_FALSE(decoded(left));
  EXPECT_TRUE(decoded(drawn));
  EXPECT_TRUE(decoded(ahead));
  EXPECT_TRUE(shown(left) == want);
  EXPECT_TRUE(decoded(left));
  // Once done it does not act again.
  for (int f = 0; f < 5; ++f) headless::StepFrames(1);
  EXPECT_TRUE(decoded(left));
}

}  // namespace

namespace {

// In a window a draw does not wait for a worker still at its picture: the
// frame is held back (the one before stays up) with its draws kept in order,
// and drawn as a later frame is shown once the picture is decoded; a frame
// that clears the whole screen first drops them and keeps what they set;
// whatever reads the back screen has them drawn first.
TEST_F(DrawTest, AFrameWhosePictureIsStillDecodingIsHeldBackRatherThanWaitedFor) {
  constexpr int kW = 800, kH = 600;
  constexpr uint32_t kBig = 0x0000FFFF, kSmall = 0xFF0000FF;
  // Noise on the right makes it large enough to be decoded at its draw.
  std::vector<uint32_t> px = Solid(kW, kH, kBig);
  for (uint32_t i = 0; i < px.size(); ++i)
    if (i % kW >= kW / 2) px[i] = (i * 2654435761u) | 0xFF;
  WritePicture("held/big.png", kW, kH, px, false);
  const int small = Load("held/small.png", 8, 8, Solid(8, 8, kSmall));
  const int big = LoadImageFileDeferred("held\\big.png");
  ASSERT_NE(big, -1);
  const uint16_t bigPx = kBlue, smallPx = kRed;
  SetHeadlessDrawsAsInAWindow(1);
  KitHoldImageDecodesForTest(true);
  double longest = 0;
  KitTakeWorkerWaits(&longest);
  const long held = GetHeldFrameCount(), here = GetDrawThreadDecodeCount();
  ClearDrawTarget(nullptr);
  DrawImage(0, 0, small, 0);
  DrawImage(0, 0, big, 0);        // its worker has not begun it: held from here
  SetBlendMode(BLEND_ALPHA, 0);
  SetBlendMode(BLEND_NONE, 255);
  DrawImage(4, 4, small, 0);      // over the big one, once it is drawn
  headless::StepFrames(1);
  headless::StepFrames(1);        // a scene that draws nothing new waits on with it
  EXPECT_EQ(GetHeldFrameCount(), held + 2);
  EXPECT_EQ(KitTakeWorkerWaits(&longest), 0);
  EXPECT_EQ(GetDrawThreadDecodeCount(), here);
  KitHoldImageDecodesForTest(false);
  WaitForImageDecodes();
  headless::StepFrames(1);        // decoded: the kept draws are drawn, the frame shown
  EXPECT_EQ(GetHeldFrameCount(), held + 2);
  EXPECT_EQ(Pixel(2, 2), bigPx);
  EXPECT_EQ(Pixel(6, 6), smallPx);
  EXPECT_EQ(Pixel(200, 300), bigPx);
  EXPECT_EQ(KitTakeWorkerWaits(&longest), 0);

  // Covered by the next frame's clear: dropped, the clip they set kept.
  ASSERT_EQ(LetImagePixelsGo(big), 0);
  KitHoldImageDecodesForTest(true);
  ClearDrawTarget(nullptr);
  DrawImage(0, 0, big, 0);
  SetClipRect(0, 0, 100, 100);
  headless::StepFrames(1);
  EXPECT_EQ(GetHeldFrameCount(), held + 3);
  ClearDrawTarget(nullptr);
  DrawImageStretched(0, 0, kW, kH, small, 0);
  headless::StepFrames(1);
  EXPECT_EQ(GetHeldFrameCount(), held + 3);
  EXPECT_EQ(Pixel(50, 50), smallPx);
  EXPECT_EQ(Pixel(400, 300), 0);
  SetClipRect(0, 0, kW, kH);

  // Read while still held: drawn first, its picture decoded here if need be.
  DrawImage(0, 0, big, 0);
  EXPECT_EQ(Pixel(200, 300), bigPx);
  KitHoldImageDecodesForTest(false);
}

// A picture decoded ahead for the scene being entered is spared by the
// letting go that the scene's start asks for, whether its worker finished
// before the scene began or was still at it, and let go by the next one if
// it was never drawn: how fast the worker ran decides nothing.
TEST_F(DrawTest, APictureDecodedAheadIsSparedOnceHoweverFastItsDecodeRan) {
  constexpr int kW = 800, kH = 600;
  WritePicture("scene/next.png", kW, kH, Solid(kW, kH, 0x339966FF), false);
  auto decoded = [](int handle) {
    const KitImage* img = KitImageAt(KitImageSlotFromHandle(handle));
    return img && !img->dropped && !img->pixels.empty();
  };
  for (const bool finishedFirst : {true, false}) {
    SCOPED_TRACE(finishedFirst ? "decoded before the scene began" : "still decoding as it began");
    const int next = LoadImageFile("scene\\next.png", 0);
    ASSERT_NE(next, -1);
    headless::StepFrames(1);
    ASSERT_EQ(LetImagePixelsGo(next), 0);
    ASSERT_FALSE(decoded(next));
    if (!finishedFirst) KitHoldImageDecodesForTest(true);
    EXPECT_EQ(DecodeImageAhead(next), 1);
    if (finishedFirst) {
      WaitForImageDecodes();
      headless::StepFrames(1);   // taken over
      ASSERT_TRUE(decoded(next));
    }
    ASSERT_EQ(LetUndrawnPicturesGo(2), 0);
    KitHoldImageDecodesForTest(false);
    WaitForImageDecodes();
    headless::StepFrames(3);
    EXPECT_TRUE(decoded(next)) << "the first letting go took what was readied for the scene";
    ASSERT_EQ(LetUndrawnPicturesGo(2), 0);
    headless::StepFrames(3);
    EXPECT_FALSE(decoded(next)) << "never drawn, it outlived a second letting go";
    ReleaseImage(next);
  }
}

}  // namespace
