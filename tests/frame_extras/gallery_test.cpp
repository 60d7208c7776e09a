// The picture gallery: unlocked pictures only, page turns that wrap, the
// viewer and its variants.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extras_fixture.h"
#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/gallery.h"
#include "frame/image_catalogue.h"
#include "frame/startup.h"
#include "platform/kit.h"
#include "story/cg_table.h"
#include "support/headless.h"
#include "frame/test_pictures.h"

namespace {

constexpr int kSlotX[5] = {450, 620, 450, 620, 450};
constexpr int kSlotY[5] = {150, 150, 280, 280, 410};
constexpr int kBackX = 730, kBackY = 580;
constexpr int kLeftX = 10, kRightX = 710, kArrowY = 10;
constexpr int kNowhereX = 300, kNowhereY = 560;
// The empty frame of a slot (interface picture 58) inside its picture area.
const uint16_t kEmptySlot = To565({90, 90, 110});

// Seen: page 1's first slot with both its variants and its third slot, page
// 8's first slot and page 10's; and two flags of rows the table does not have.
const char* const kFlags =
    "CC,1,10,1\nCC,1,11,1\nCC,1,12,1\nCC,1,30,1\nCC,8,10,1\nCC,10,10,1\nCC,15,10,1\nCC,1,90,1";

uint16_t SlotPixel(int slot) { return headless::Pixel(kSlotX[slot - 1] + 20, kSlotY[slot - 1] + 20); }

// Pixels of the back screen that are not black.
int LitPixels() {
  const uint16_t* px = GetBackScreenPixels();
  return static_cast<int>(std::count_if(px, px + KIT_SCREEN_WIDTH * KIT_SCREEN_HEIGHT, [](uint16_t p) { return p != 0; }));
}

size_t ScreenHash() {
  const uint16_t* px = GetBackScreenPixels();
  return std::hash<std::string>{}(
      std::string(reinterpret_cast<const char*>(px), KIT_SCREEN_WIDTH * KIT_SCREEN_HEIGHT * 2));
}

class GalleryTest : public ExtrasSceneTest {
 protected:
  void OpenGallery(const ExtrasFolder& layout) {
    StartGameIn(layout);
    MenuPageId = MENU_GALLERY;
    BeginGallery();
    headless::MoveMouse(kNowhereX, kNowhereY);
    Step(GalleryStep);
  }
  void ClickSlot(int slot) { Click(kSlotX[slot - 1] + 80, kSlotY[slot - 1] + 60, GalleryStep); }
  void ClickBack() { Click(kBackX, kBackY, GalleryStep); }
  void Turn(int x) {
    Click(x, kArrowY, GalleryStep);
    headless::MoveMouse(kNowhereX, kNowhereY);
    Step(GalleryStep);
  }
};

TEST_F(GalleryTest, ShowsUnlockedPicturesOnlyAndStepsThroughVariants) {
  OpenGallery({.cgFlags = kFlags});
  ASSERT_EQ(GalleryState.page, 1);
  EXPECT_EQ(GalleryState.thumbnailCount, 5);
  EXPECT_NE(SlotPixel(1), kEmptySlot);
  EXPECT_EQ(SlotPixel(2), kEmptySlot);
  EXPECT_NE(SlotPixel(3), kEmptySlot);
  for (int slot : {4, 5}) EXPECT_EQ(SlotPixel(slot), kEmptySlot) << "slot " << slot;
  EXPECT_EQ(IsCgSeen(10, 15), 0);  // flags of rows the table lacks were ignored
  EXPECT_EQ(IsCgSeen(90, 1), 0);

  ClickSlot(2);  // not seen: nothing opens
  EXPECT_EQ(GalleryState.state, GALLERY_PAGE);

  // A click opens the picture (the page acts on the loop's one poll).
  ClickSlot(1);
  ASSERT_EQ(GalleryState.state, GALLERY_VIEW_CHOSEN);
  EXPECT_EQ(GalleryState.chosenPicture, 110);
  const size_t first = ScreenHash();
  ClickBack();  // scene 10 has a further variant
  EXPECT_EQ(GalleryState.state, 3);
  const size_t second = ScreenHash();
  ClickBack();  // and so has scene 11
  EXPECT_EQ(GalleryState.state, 4);
  const size_t third = ScreenHash();
  EXPECT_NE(first, second);
  EXPECT_NE(second, third);
  ClickBack();  // scene 12 is the last
  EXPECT_EQ(GalleryState.state, GALLERY_PAGE);

  // Slot 3's picture has one further variant: two presses bring the page back.
  ClickSlot(3);
  ClickBack();
  EXPECT_EQ(GalleryState.state, 3);
  ClickBack();
  EXPECT_EQ(GalleryState.state, GALLERY_PAGE);

  headless::MoveMouse(kBackX, kBackY);
  Step(GalleryStep);
  headless::PressMouse();
  EXPECT_FALSE(Step(GalleryStep));
  EXPECT_EQ(GalleryState.leave, 1);
  EXPECT_EQ(MenuPageId, MENU_TITLE);
  EXPECT_EQ(CurrentPictureKind, PICTURE_BACKGROUND);
}

// A player who saw every picture, the add-on episodes' too, and later
// removed the packs: every page and every slot's viewer (through each
// variant) shows what is there, and what the packs held is left undrawn,
// never handed to the kit (the fixture fails on a refused-handle line). A
// slot whose picture is not there does not open (it opened a blank screen
// with only the back button): one left as its empty frame never does. Every
// slot whose picture is there opens: those of pages 1 to 9, which the game
// itself carries; pages 10 to 14 show the packs' pictures.
TEST_F(GalleryTest, EveryFlagSetWithoutThePacksDrawsOnlyWhatIsThere) {
  std::string flags;
  for (int page = 1; page <= kGalleryPages; ++page)
    for (int scene = 10; scene <= 55; ++scene)
      flags += "CC," + std::to_string(page) + "," + std::to_string(scene) + ",1\n";
  OpenGallery({.packs12 = false, .cgFlags = flags});
  std::vector<int32_t> pages;
  int opened = 0, unopened = 0;
  do {
    pages.push_back(GalleryState.page);
    const bool there = GalleryState.page <= 9;
    for (int slot = 1; slot <= GalleryState.thumbnailCount; ++slot) {
      const bool empty = SlotPixel(slot) == kEmptySlot;
      ClickSlot(slot);
      if (GalleryState.state == GALLERY_PAGE) {
        EXPECT_FALSE(there) << "page " << GalleryState.page << " slot " << slot << " has its picture and does not open";
        ++unopened;
        continue;
      }
      EXPECT_TRUE(there) << "page " << GalleryState.page << " slot " << slot << " opened without its pack";
      EXPECT_FALSE(empty) << "page " << GalleryState.page << " slot " << slot << " opened from its empty frame";
      ++opened;
      EXPECT_GT(LitPixels(), KIT_SCREEN_WIDTH * KIT_SCREEN_HEIGHT / 2) << "page " << GalleryState.page << " slot " << slot;
      for (int step = 0; step < 6 && GalleryState.state != GALLERY_PAGE; ++step) ClickBack();
      ASSERT_EQ(GalleryState.state, GALLERY_PAGE) << "page " << GalleryState.page << " slot " << slot;
    }
    Turn(kRightX);
  } while (GalleryState.page != 1 && pages.size() < kGalleryPages);
  EXPECT_EQ(pages.size(), 13u);  // no Yayoi page without her pack
  EXPECT_GT(opened, 0);
  EXPECT_GT(unopened, 0) << "the packs' own slots";
  EXPECT_EQ(headless::CountLogLines("DrawImage"), 0);
}

TEST_F(GalleryTest, PagesWrapAtBothEnds) {
  struct Case {
    bool pack4;
    int32_t last;
  };
  for (const Case& c : {Case{false, 13}, Case{true, 14}}) {
    OpenGallery({.pack4 = c.pack4});
    Turn(kLeftX);
    EXPECT_EQ(GalleryState.page, c.last) << "pack 4: " << c.pack4;
    Turn(kRightX);
    EXPECT_EQ(GalleryState.page, 1);
    Turn(kRightX);
    EXPECT_EQ(GalleryState.page, 2);
  }
}

// A window delivers a click as a press that stays down for several frames
// and a release some frames later: each arrow turns exactly one page and a
// slot opens once, whether the press lasts one frame or nine (about 150 ms).
TEST_F(GalleryTest, AClickHeldOverSeveralFramesActsOnce) {
  for (int held : {1, 9}) {
    OpenGallery({.cgFlags = kFlags});
    auto hold = [&](int x, int y) {
      headless::MoveMouse(x, y);
      Step(GalleryStep);
      Step(GalleryStep);
      headless::PressMouse();
      for (int i = 0; i < held; ++i) Step(GalleryStep);
      headless::ReleaseMouse();
      for (int i = 0; i < 4; ++i) Step(GalleryStep);
    };
    hold(kRightX, kArrowY);
    EXPECT_EQ(GalleryState.page, 2) << held << " frames held";
    hold(kLeftX, kArrowY);
    hold(kLeftX, kArrowY);
    EXPECT_EQ(GalleryState.page, 13) << held << " frames held";
    hold(kRightX, kArrowY);
    ASSERT_EQ(GalleryState.page, 1) << held << " frames held";
    hold(kSlotX[0] + 80, kSlotY[0] + 60);
    EXPECT_EQ(GalleryState.state, GALLERY_VIEW_CHOSEN) << held << " frames held";
    hold(kBackX, kBackY);  // the first picture has two further variants
    EXPECT_EQ(GalleryState.state, 3) << held << " frames held";
  }
}

TEST_F(GalleryTest, StoryThumbnailsStillShowAfterAnAddonPicture) {
  OpenGallery({.cgFlags = kFlags});
  Turn(kLeftX);
  Turn(kLeftX);
  Turn(kLeftX);
  Turn(kLeftX);  // 13, 12, 11, 10
  ASSERT_EQ(GalleryState.page, 10);
  ClickSlot(1);
  ASSERT_EQ(GalleryState.state, GALLERY_VIEW_CHOSEN);
  EXPECT_GT(GetPicture(GalleryState.chosenPicture), 0);
  ClickBack();
  ASSERT_EQ(GalleryState.state, GALLERY_PAGE);
  Turn(kLeftX);
  Turn(kLeftX);  // 9, 8
  ASSERT_EQ(GalleryState.page, 8);
  EXPECT_NE(SlotPixel(1), kEmptySlot);
}

// The standing figure's face on a page: the box of its skin-coloured
// pixels left of the slots.
struct FaceBox {
  int left = 10000, top = 10000, right = -1, bottom = -1;
  bool operator==(const FaceBox&) const = default;
};
FaceBox StandingFace() {
  const uint16_t skin = To565({250, 226, 206});
  FaceBox b;
  for (int y = 0; y < KIT_SCREEN_HEIGHT; ++y)
    for (int x = 0; x < 450; ++x)
      if (headless::Pixel(x, y) == skin) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

TEST_F(GalleryTest, EveryPageStandsItsFigureInTheSamePlaceWholeOnScreen) {
  // Every character's page, the add-on packs' too: the figure's face at one
  // place, the figure (arms 140 px either side of the face's middle) on the
  // screen and clear of the slots.
  OpenGallery({.pack3 = true, .pack4 = true});
  FaceBox first;
  for (int32_t page = 1; page <= 14; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    ASSERT_EQ(GalleryState.page, page);
    const FaceBox face = StandingFace();
    ASSERT_GE(face.right, 0) << "no figure";
    if (page == 1) {
      first = face;
      const int middle = (face.left + face.right) / 2;
      EXPECT_GE(middle - 160, 0);
      EXPECT_LE(middle + 160, 450);
      EXPECT_GE(face.top, 0);
    }
    EXPECT_EQ(face, first) << face.left << "," << face.top << " against " << first.left << "," << first.top;
    Turn(kRightX);
  }
}

TEST_F(GalleryTest, GoldenGalleryPage) {
  OpenGallery({.cgFlags = kFlags});
  FrameInput.hoveredButton = 0;
  FrameInput.event = INPUT_NONE;
  FrameInput.mouseX = kNowhereX;
  FrameInput.mouseY = kNowhereY;
  ClearDrawTarget(nullptr);
  RunGalleryPage();
  ExpectScreenMatchesGolden("gallery_page");
}

// The gallery reached from the title as a player reaches it, twice, the
// title scene begun anew between the visits (what the first decoded is let
// go then): the extras page, the gallery's page, a picture opened from it
// with its variant, every page an arrow turns to (either way round) and the
// title it goes back to are decoded on the kit's workers while the button
// that opens them is lit, never in the frame that first draws them nor on
// the drawing thread; the pages turned away from are let go; and the second
// visit shows what the first showed.
// While the extras screen is up the gallery's pictures are made ready for
// it: no frame there reads more than a few pictures on the game's thread,
// and once they are ready the gallery's first frame reads and decodes none.
TEST_F(GalleryTest, TheExtrasScreenReadiesTheGalleryAFewPicturesAFrame) {
  constexpr int kEntranceX = 100, kEntranceY = 520;
  StartGameIn({.cgFlags = kFlags});
  MenuPageId = MENU_TITLE;
  Step(TitleFrame);
  Click(600, 365, TitleFrame);
  ASSERT_EQ(MenuPageId, MENU_EXTRAS);
  // A load reads here the head of its picture and of the picture's mask, and
  // a small picture comes whole with its head: every file the game's thread
  // opens counts. The first part readies the seven pictures the gallery's
  // first frame draws, each later one three small pictures.
  auto filesRead = [] { return GetGameThreadPictureReadCount() + GetGameThreadPictureHeadReadCount(); };
  long most = 0;
  for (int frame = 0; frame < 30; ++frame) {
    const long before = filesRead();
    Step(TitleFrame);
    most = std::max(most, filesRead() - before);
  }
  EXPECT_LE(most, 14) << "picture files read on the game's thread in one frame of the extras screen";

  headless::MoveMouse(kEntranceX, kEntranceY);
  Step(TitleFrame);
  headless::PressMouse();
  Step(TitleFrame);
  ASSERT_EQ(MenuPageId, MENU_GALLERY);
  headless::ReleaseMouse();
  const long reads = filesRead(), late = GetLateDecodeCount();
  BeginGallery();
  headless::MoveMouse(kNowhereX, kNowhereY);
  Step(GalleryStep);
  EXPECT_NE(SlotPixel(1), kEmptySlot) << "the first page's seen picture";
  EXPECT_EQ(filesRead() - reads, 0) << "picture files read in the gallery's first frame";
  EXPECT_EQ(GetLateDecodeCount() - late, 0) << "pictures decoded in the frame that draws them";
}

TEST_F(GalleryTest, ItsPicturesAreDecodedAheadOfTheirFramesAlsoWhenOpenedAgain) {
  constexpr int kExtrasX = 600, kExtrasY = 365, kEntranceX = 100, kEntranceY = 520;
  StartGameIn({.cgFlags = kFlags});
  MenuPageId = MENU_TITLE;
  Step(TitleFrame);
  struct Visit {
    size_t page = 0, picture = 0, variant = 0;
    long late = 0, drawThread = 0;
  };
  auto visit = [this] {
    Visit v;
    const long late = GetLateDecodeCount(), drawThread = GetDrawThreadDecodeCount();
    Click(kExtrasX, kExtrasY, TitleFrame);
    EXPECT_EQ(MenuPageId, MENU_EXTRAS);
    // The title loop runs the gallery as a loop of its own, from the frame
    // after the click: the test steps that loop's frames.
    headless::MoveMouse(kEntranceX, kEntranceY);
    Step(TitleFrame);
    headless::PressMouse();
    Step(TitleFrame);
    EXPECT_EQ(MenuPageId, MENU_GALLERY);
    headless::ReleaseMouse();
    BeginGallery();
    headless::MoveMouse(kNowhereX, kNowhereY);
    Step(GalleryStep);
    v.page = ScreenHash();
    ClickSlot(1);
    EXPECT_EQ(GalleryState.state, GALLERY_VIEW_CHOSEN);
    v.picture = ScreenHash();
    ClickBack();
    EXPECT_EQ(GalleryState.state, 3);
    v.variant = ScreenHash();
    for (int k = 0; k < 5 && GalleryState.state != GALLERY_PAGE; ++k) ClickBack();
    KitMemoryUse use{};
    GetKitMemoryUse(&use);
    const size_t onFirstPage = use.pictures;
    for (int x : {kRightX, kLeftX}) {
      for (int turned = 0; turned < 13; ++turned) Click(x, kArrowY, GalleryStep);
      EXPECT_EQ(GalleryState.page, 1) << "round from x " << x;
    }
    // What a page turned away from showed alone is let go: the round holds
    // about the page up and the one its lit arrow reads ahead, not all of them.
    GetKitMemoryUse(&use);
    EXPECT_LT(use.pictures, onFirstPage + (size_t{4} << 20));
    ClickBack();   // the page's back: the title
    EXPECT_EQ(MenuPageId, MENU_TITLE);
    Step(TitleFrame);
    v.late = GetLateDecodeCount() - late;
    v.drawThread = GetDrawThreadDecodeCount() - drawThread;
    return v;
  };
  const Visit first = visit();
  KitMemoryUse held{}, after{};
  GetKitMemoryUse(&held);
  BeginScene();
  for (int f = 0; f < 40; ++f) Step(TitleFrame);
  GetKitMemoryUse(&after);
  ASSERT_LT(after.pictures + (size_t{1} << 20), held.pictures) << "the first visit's pictures were not let go";
  const Visit second = visit();
  for (const Visit& v : {first, second}) {
    EXPECT_EQ(v.late, 0);
    EXPECT_EQ(v.drawThread, 0);
  }
  EXPECT_EQ(second.page, first.page);
  EXPECT_EQ(second.picture, first.picture);
  EXPECT_EQ(second.variant, first.variant);
  EXPECT_NE(first.picture, first.page);
  EXPECT_NE(first.variant, first.picture);
}

}  // namespace
