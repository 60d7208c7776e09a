// The rules viewer driven through the headless kit in the laid-out game
// folder: from the title's rules entry through the menus to a typed topic,
// its page turns and chapter end, back to the title; a window close leaves.
#include <string>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "frame/title_menus.h"
#include "golden_picture.h"
#include "platform/kit.h"
#include "story/rules_book.h"
#include "story/rules_book_viewer.h"
#include "story_book_fixture.h"
#include "support/headless.h"

namespace {

const RulesViewerStateRecord& V = RulesViewerState;

class RulesViewerTest : public StoryBookTest {
 protected:
  void SetUp() override {
    StoryBookTest::SetUp();
    // As the title leaves them: its page's button count, and the click that
    // opened the viewer already made.
    FrameInput.buttonCount = 8;
    FrameInput.completedClicks = 1;
    StartRulesBookViewer();
    headless::MoveMouse(400, 300);
    ApplyInput();
    ASSERT_TRUE(Frame());
  }
  bool Frame() {
    running_ = RunRulesBookViewerFrame();
    return running_;
  }
  void ClickAt(int x, int y) {
    Click(x, y, [this] { Frame(); });
  }
  // A press on the text (away from the back button) and its release.
  void Advance() { ClickAt(400, 300); }
  void TypeOut() {
    for (int i = 0; i < 400 && V.lineTyping == 1; ++i) Frame();
    ASSERT_EQ(V.lineTyping, 0);
  }
  // Types and advances until the page shows all its lines finished.
  void FinishPage() {
    const int lines = RulesBook.pages[V.bookPage].textLineCount;
    while (V.bookLine < lines) {
      TypeOut();
      Advance();
    }
    TypeOut();
  }
  // Black text pixels in the display row band of row k.
  static int InkInRow(int k) {
    int ink = 0;
    for (int y = 90 + 30 * k; y < 90 + 30 * k + 28; ++y)
      for (int x = 40; x < 700; ++x) ink += headless::Pixel(x, y) == 0 ? 1 : 0;
    return ink;
  }
  bool running_ = true;
};

TEST_F(RulesViewerTest, MenusToATopicThroughItsPagesAndBackToTheTitle) {
  EXPECT_EQ(V.viewerPage, RULES_TOP_MENU);
  ClickAt(200, 170);
  ASSERT_EQ(V.viewerPage, RULES_MENU_2);
  ClickAt(200, 310);  // the overview: book pages 0 and 1
  ASSERT_EQ(V.viewerPage, RULES_TEXT_PAGE);
  EXPECT_EQ(V.bookPage, 0);
  EXPECT_EQ(V.titleIndex, 4);

  // A press while the line is still typed does nothing.
  Advance();
  EXPECT_EQ(V.bookLine, 0);
  EXPECT_EQ(V.lineTyping, 1);
  TypeOut();
  EXPECT_GT(InkInRow(0), 20);
  EXPECT_EQ(InkInRow(1), 0);
  Advance();
  EXPECT_EQ(V.bookLine, 1);
  EXPECT_EQ(V.typeY, 120);

  // After the last line one more advance shows the whole page; the next one
  // turns to the page that continues the topic.
  FinishPage();
  EXPECT_EQ(V.bookPage, 0);
  const int lines = RulesBook.pages[0].textLineCount;
  EXPECT_EQ(V.bookLine, lines);
  for (int k = 0; k < lines; ++k) {
    const bool blank = std::string(RulesBook.pages[0].text[k]) == "BR";
    EXPECT_EQ(InkInRow(k) > 0, !blank) << "row " << k;
  }
  ASSERT_EQ(CompareWithGolden(std::string(HZ_SOURCE_DIR) + "/tests/story_book/golden/overview_page.png"), "");
  headless::DumpScreen("rules_book_overview_page");
  Advance();
  EXPECT_EQ(V.bookPage, 1);
  EXPECT_EQ(V.bookLine, 0);
  EXPECT_EQ(V.typeY, 90);

  // Page 1 ends the topic: an advance arms the return, the next goes back.
  FinishPage();
  Advance();
  EXPECT_EQ(V.chapterEndPending, 1);
  EXPECT_EQ(V.viewerPage, RULES_TEXT_PAGE);
  Advance();
  EXPECT_EQ(V.viewerPage, RULES_MENU_2);
  EXPECT_EQ(V.chapterEndPending, 0);

  // Back out: menu 2's back, then the top menu's back leaves for the title.
  ClickAt(750, 585);
  EXPECT_EQ(V.viewerPage, RULES_TOP_MENU);
  EXPECT_TRUE(running_);
  ClickAt(750, 585);
  EXPECT_FALSE(running_);
  EXPECT_EQ(SceneId, SCENE_TITLE);
  // The held-press input lent by the script scene is given back.
  EXPECT_EQ(ScriptActive, 0);
  EXPECT_EQ(ScriptPlayerState.sideHover, 0);
  headless::MoveMouse(10, 10);
  ApplyInput();
  EXPECT_TRUE(RunTitleLoopFrame());
  EXPECT_EQ(MenuPageId, MENU_TITLE);
}

TEST_F(RulesViewerTest, BackGoesAtThePressAndANewTopicStartsAfresh) {
  ClickAt(200, 170);
  ClickAt(200, 310);
  // Arm the chapter end of page 1's topic... then go back instead.
  FinishPage();
  Advance();
  FinishPage();
  Advance();
  ASSERT_EQ(V.chapterEndPending, 1);
  headless::MoveMouse(750, 585);
  ApplyInput();
  Frame();
  headless::PressMouse();
  ApplyInput();
  Frame();
  EXPECT_EQ(V.viewerPage, RULES_MENU_2);  // at the press, not the release
  headless::ReleaseMouse();
  ApplyInput();
  Frame();
  // The tiles topic: its first line types, and its first advance goes to
  // its second line.
  ClickAt(200, 170);
  ASSERT_EQ(V.viewerPage, RULES_TEXT_PAGE);
  EXPECT_EQ(V.bookPage, 2);
  EXPECT_EQ(V.bookLine, 0);
  EXPECT_EQ(V.chapterEndPending, 0);
  EXPECT_EQ(V.lineTyping, 1);
  TypeOut();
  Advance();
  EXPECT_EQ(V.bookLine, 1);
  EXPECT_EQ(V.viewerPage, RULES_TEXT_PAGE);
}

TEST_F(RulesViewerTest, NextButtonsCycleAndPicturesGoBackToTheirMenu) {
  ClickAt(200, 450);
  ASSERT_EQ(V.viewerPage, RULES_MENU_3);
  const int32_t cycle[] = {RULES_MENU_4, RULES_MENU_5, RULES_MENU_3};
  for (int32_t next : cycle) {
    ClickAt(690, 580);
    EXPECT_EQ(V.viewerPage, next);
  }
  ClickAt(200, 130);  // menu 3's first picture
  ASSERT_EQ(V.viewerPage, RULES_PICTURE_PAGE);
  EXPECT_GT(V.pictureHandle, 0);
  ClickAt(750, 585);
  EXPECT_EQ(V.viewerPage, RULES_MENU_3);
  // The keyboard walks the menu's ids and confirms one.
  headless::MoveMouse(600, 20);
  ApplyInput();
  Frame();
  for (int i = 0; i < 7; ++i) {
    headless::PressKey(KEY_DOWN);
    ApplyInput();
    Frame();
    headless::ReleaseKey(KEY_DOWN);
    ApplyInput();
    Frame();
  }
  EXPECT_EQ(FrameInput.hoveredButton, 9);  // 3 .. 9: the next button
  headless::PressKey(KEY_RETURN);
  ApplyInput();
  Frame();
  headless::ReleaseKey(KEY_RETURN);
  ApplyInput();
  EXPECT_EQ(V.viewerPage, RULES_MENU_4);
}

TEST_F(RulesViewerTest, AWindowCloseLeavesFromATextPage) {
  ClickAt(200, 170);
  ClickAt(200, 310);
  ASSERT_EQ(V.viewerPage, RULES_TEXT_PAGE);
  headless::RequestClose();
  ApplyInput();
  EXPECT_FALSE(Frame());
  EXPECT_EQ(SceneId, SCENE_QUIT);
}

// Opened as a player opens it, the pointer resting on the title's entry
// first: the top menu, each menu its buttons lead to, a picture and the
// title the viewer leaves for are decoded on the kit's workers while the
// button that shows them is lit, never in the frame that first draws them.
TEST_F(StoryBookTest, ThePicturesAreDecodedAheadOfTheFramesThatShowThem) {
  MenuPageId = MENU_TITLE;
  headless::MoveMouse(650, 420);   // the rules entry
  ApplyInput();
  for (int f = 0; f < 3; ++f) ASSERT_TRUE(RunTitleLoopFrame());
  const long late = GetLateDecodeCount(), drawThread = GetDrawThreadDecodeCount();
  // What the entry's click does, its frames stepped here.
  FrameInput.buttonCount = 8;
  FrameInput.completedClicks = 1;
  StartRulesBookViewer();
  auto frame = [] { RunRulesBookViewerFrame(); };
  frame();
  Click(200, 450, frame);   // menu 3
  for (int k = 0; k < 3; ++k) Click(690, 580, frame);   // menus 4, 5 and 3 again
  Click(200, 130, frame);   // a picture
  ASSERT_EQ(RulesViewerState.viewerPage, RULES_PICTURE_PAGE);
  Click(750, 585, frame);   // back to menu 3
  Click(750, 585, frame);   // the top menu
  Click(200, 170, frame);   // menu 2
  ASSERT_EQ(RulesViewerState.viewerPage, RULES_MENU_2);
  Click(750, 585, frame);
  Click(750, 585, frame);   // the title
  EXPECT_EQ(SceneId, SCENE_TITLE);
  EXPECT_TRUE(RunTitleLoopFrame());
  EXPECT_EQ(GetLateDecodeCount(), late);
  EXPECT_EQ(GetDrawThreadDecodeCount(), drawThread);
}

TEST_F(StoryBookTest, TheTitlesRulesEntryRunsTheViewerUntilTheWindowCloses) {
  ScriptActive = 0;
  RulesViewerState.viewerPage = RULES_TEXT_PAGE;  // the start sets the top menu
  headless::RequestClose();
  ApplyInput();
  FrameInput.event = INPUT_CONFIRM;
  FrameInput.hoveredButton = 7;  // the title's rules entry
  FrameInput.keyCursor = 7;
  RunTitleMenu();
  EXPECT_EQ(SceneId, SCENE_QUIT);
  EXPECT_EQ(RulesViewerState.viewerPage, RULES_TOP_MENU);  // the viewer had started
  EXPECT_EQ(ScriptActive, 0);
}

}  // namespace
