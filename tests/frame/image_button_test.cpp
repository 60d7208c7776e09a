// Image buttons: both edges hit, a pending event keeps the hovered id, the
// lit half is drawn for the hovered id, and the drawn cursor.
#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame_fixture.h"
#include "platform/kit.h"
#include "support/headless.h"

namespace {

class ImageButtonTest : public FrameSceneTest {
 protected:
  void SetUp() override {
    FrameSceneTest::SetUp();
    WriteTitlePictures();
    ASSERT_EQ(InitializeKit(), 0);
    kitRunning_ = true;
  }
  // Draws button 4 (picture 167, 200 x 40 at (100, 50)) with the pointer at (x, y).
  void DrawWithPointerAt(int x, int y, int event = INPUT_NONE) {
    FrameInput.mouseX = x;
    FrameInput.mouseY = y;
    FrameInput.event = event;
    DrawImageButton(167, 100, 200, 50, 40, 4);
  }
};

TEST_F(ImageButtonTest, HitAreaIncludesBothEdges) {
  const struct {
    int x, y;
    bool inside;
  } cases[] = {{100, 50, true},  {300, 90, true},  {300, 50, true},  {100, 90, true},
               {99, 60, false},  {301, 60, false}, {150, 49, false}, {150, 91, false}};
  for (const auto& c : cases) {
    FrameInput.hoveredButton = 0;
    DrawWithPointerAt(c.x, c.y);
    EXPECT_EQ(FrameInput.hoveredButton, c.inside ? 4 : 0) << c.x << "," << c.y;
    EXPECT_EQ(HitTestButton(100, 200, 50, 40, 4), c.inside ? 1 : 0);
  }
}

TEST_F(ImageButtonTest, PendingEventKeepsTheHoveredIdAndButtonsNeverClearIt) {
  FrameInput.hoveredButton = 9;
  DrawWithPointerAt(150, 60, INPUT_CLICK);
  EXPECT_EQ(FrameInput.hoveredButton, 9);
  DrawWithPointerAt(150, 60);
  EXPECT_EQ(FrameInput.hoveredButton, 4);
  DrawWithPointerAt(700, 500);  // off every button: the last id stays
  EXPECT_EQ(FrameInput.hoveredButton, 4);
}

TEST_F(ImageButtonTest, LitHalfFromTheFrameAfterTheHover) {
  ClearDrawTarget(nullptr);
  FrameInput.hoveredButton = 0;
  DrawWithPointerAt(150, 60);  // becomes hovered in this call, drawn unlit
  EXPECT_EQ(headless::Pixel(110, 60), To565(ButtonNormalColour(167)));
  DrawWithPointerAt(150, 60);
  EXPECT_EQ(headless::Pixel(110, 60), To565(ButtonLitColour(167)));
  // A sheet button takes its row from the given source y.
  ClearDrawTarget(nullptr);
  FrameInput.hoveredButton = 0;
  DrawSheetButton(167, 400, 200, 300, 0, 40, 5);
  EXPECT_EQ(headless::Pixel(410, 310), To565(ButtonNormalColour(167)));
}

TEST_F(ImageButtonTest, CursorIsTheThirtyPixelCellAtThePointer) {
  LoadCatalogueImage(3);
  ClearDrawTarget(nullptr);
  FrameInput.mouseX = 200;
  FrameInput.mouseY = 100;
  DrawMouseCursor();
  EXPECT_EQ(headless::Pixel(200, 100), To565(kCursorColour));
  EXPECT_EQ(headless::Pixel(229, 129), To565(kCursorColour));
  EXPECT_EQ(headless::Pixel(230, 100), 0);
  EXPECT_EQ(headless::Pixel(200, 130), 0);
}

}  // namespace
