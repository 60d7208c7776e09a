// The rules viewer: menus of topics, explanation pictures, and the text page
// that types the rules book line by line like the story's message window.
//
// Sections:
//   1. Start and the frame loop
//   2. Menu pages
//   3. Picture page
//   4. Text page: typing, finished lines, advancing
#include "story/rules_book_viewer.h"

#include <cstring>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/scene_ready.h"
#include "frame/title_menus.h"
#include "platform/kit.h"
#include "story/rules_book.h"

// Holds the viewer's current page, the open topic and its typing counters. V below refers to the
// same record.
RulesViewerStateRecord RulesViewerState;

namespace {

constexpr int kBackId = 0;        // "戻る.png"
constexpr int kNextId = 1;        // "次.png"
constexpr int kPointSheet = 46;
constexpr int kTitleStrip = 163;
constexpr int kTopicSheet = 164;
constexpr int kMenuWindow = 165;
constexpr int kMenuBackground = 182;
constexpr int kTextFrame = 14;
constexpr int kTextBackground = 15;
constexpr int kTopicTitles = 13;
constexpr int kTextBackButton = 4;

RulesViewerStateRecord& V = RulesViewerState;

// The script scene's input flags as they were before the viewer borrowed
// them; given back on leaving, so the title's clicks act on the press again.
uint8_t gSavedScriptActive = 0;
int32_t gSavedScriptHover = 0;

// Called on both ways out of the frame loop (leaving and window close), before the scene changes.
void GiveBackScriptInput() {
  ScriptActive = gSavedScriptActive;
  ScriptPlayerState.sideHover = gSavedScriptHover;
}

void DrawCatalogue(int id, int x, int y) { DrawPicture(x, y, ImageHandleOf(id), 1); }

// Loads the menu pictures and the three text-page pictures at start. Topic pictures come later,
// through GetExplanationPicture, when they are opened.
void LoadViewerPictures() {
  PrepareFontToHandle(FontSet.ruleTextFont);   // its pages' face, opened by the kit's helper
  for (int id : {kPointSheet, kBackId, kTitleStrip, kMenuWindow, kMenuBackground, kTopicSheet, 183, 184, 185, 186, 187})
    LoadCatalogueImage(id);
  GetExplanationPicture(kTextFrame);
  GetExplanationPicture(kTextBackground);
  GetExplanationPicture(kTopicTitles);
}

// A menu's own pictures, readied by the scene loader.
void ReadyMenu(int32_t figure) {
  for (int32_t id : {kMenuBackground, figure, kPointSheet, kMenuWindow, kTitleStrip, kTopicSheet}) ReadyPicture(id);
}

// ---------------------------------------------------------------------------
// 2. Menu pages
// ---------------------------------------------------------------------------

// What a topic button opens.
enum TopicKind { TOPIC_NONE, TOPIC_MENU, TOPIC_PICTURE, TOPIC_TEXT, TOPIC_LEAVE };

// One button of a menu page. srcY is its row in the topic sheet (or a marker for next or back),
// and y is its screen row.
struct TopicButton {
  int32_t id;
  int srcY;   // -1: the next button; -2: the back button
  int y;
  TopicKind kind;
  int target;  // menu page, explanation picture or book page
  // The column of kTopicTitles that a text page shows: index i is cut from x 400*i.
  int titleIndex;
};

constexpr int kNextButton = -1;
constexpr int kBackButton = -2;

struct MenuPage {
  int32_t page;
  int32_t figure;
  int figureX;
  int pointSrcX;
  TopicButton buttons[8];
  int buttonCount;
};

// Order matters: RunRulesTopMenu to RunRulesMenu5 use entries 0 to 4. Next buttons link menu 3 to
// 4, 4 to 5, and 5 back to 3. Only the top menu's back button leaves the viewer; the others return
// to the top menu.
constexpr MenuPage kMenus[] = {
    {RULES_TOP_MENU, 183, 450, 300,
     {{3, 350, 150, TOPIC_MENU, RULES_MENU_2, 0},
      {4, 0, 290, TOPIC_PICTURE, 11, 0},
      {5, 400, 430, TOPIC_MENU, RULES_MENU_3, 0},
      {6, kBackButton, 0, TOPIC_LEAVE, 0, 0}},
     4},
    {RULES_MENU_2, 185, 400, 300,
     {{3, 50, 150, TOPIC_TEXT, 2, 3},
      {4, 100, 290, TOPIC_TEXT, 0, 4},
      {5, 150, 430, TOPIC_TEXT, 3, 5},
      {6, kBackButton, 0, TOPIC_MENU, RULES_TOP_MENU, 0}},
     4},
    {RULES_MENU_3, 184, 410, 600,
     {{3, 850, 110, TOPIC_PICTURE, 9, 0},
      {4, 900, 180, TOPIC_PICTURE, 10, 0},
      {5, 950, 250, TOPIC_PICTURE, 16, 0},
      {6, 750, 320, TOPIC_PICTURE, 17, 0},
      {7, 1050, 390, TOPIC_PICTURE, 18, 0},
      {8, 650, 460, TOPIC_PICTURE, 19, 0},
      {9, kNextButton, 0, TOPIC_MENU, RULES_MENU_4, 0},
      {10, kBackButton, 0, TOPIC_MENU, RULES_TOP_MENU, 0}},
     8},
    {RULES_MENU_4, 186, 360, 600,
     {{3, 200, 110, TOPIC_TEXT, 22, 0},
      {4, 500, 180, TOPIC_TEXT, 16, 6},
      {5, 300, 250, TOPIC_TEXT, 18, 1},
      {6, 550, 320, TOPIC_TEXT, 11, 7},
      {7, 600, 390, TOPIC_TEXT, 21, 8},
      {8, kNextButton, 0, TOPIC_MENU, RULES_MENU_5, 0},
      {9, kBackButton, 0, TOPIC_MENU, RULES_TOP_MENU, 0}},
     7},
    {RULES_MENU_5, 187, 260, 600,
     {{3, 700, 110, TOPIC_TEXT, 33, 10},
      {4, 250, 180, TOPIC_TEXT, 8, 2},
      {5, 800, 250, TOPIC_TEXT, 10, 12},
      {6, 450, 320, TOPIC_TEXT, 7, 15},
      {7, 1000, 390, TOPIC_TEXT, 32, 17},
      {9, kNextButton, 0, TOPIC_MENU, RULES_MENU_3, 0},
      {10, kBackButton, 0, TOPIC_MENU, RULES_TOP_MENU, 0}},
     7},
};

// lineTyping starts at 1, so an advance is ignored until the first line has finished typing. typeY
// starts at the page top.
void OpenTextTopic(int bookPage, int titleIndex) {
  V.bookPage = bookPage;
  V.titleIndex = titleIndex;
  V.bookLine = 0;
  V.typeY = kRulesBookTop;
  V.lineTyping = 1;
  V.chapterEndPending = 0;
  V.typedCount = 0;
  for (int32_t& n : V.rowTyped) n = 0;
  V.viewerPage = RULES_TEXT_PAGE;
}

void RunMenuPage(const MenuPage& m) {
  // The menu records itself as returnPage on every frame, so picture and text pages opened from it
  // come back here.
  V.returnPage = m.page;
  DrawCatalogue(kMenuBackground, 0, 0);
  DrawCatalogue(m.figure, m.figureX, 0);
  // A 300 by 377 cut of the point sheet, chosen per menu, and a fixed 400-pixel cut of the title
  // strip.
  DrawPicturePart(40, 40, m.pointSrcX, 0, 300, 377, ImageHandleOf(kPointSheet), 1, 0);
  DrawCatalogue(kMenuWindow, 40, 100);
  DrawPicturePart(40, 40, 400, 0, 400, 60, ImageHandleOf(kTitleStrip), 1, 0);
  for (int i = 0; i < m.buttonCount; ++i) {
    const TopicButton& b = m.buttons[i];
    // Topic buttons all come from one sheet: a 250 by 50 cell at row srcY, placed at x 100 and the
    // button's y.
    if (b.srcY >= 0) DrawSheetButton(kTopicSheet, 100, 250, b.y, b.srcY, 50, b.id);
  }
  for (int i = 0; i < m.buttonCount; ++i) {
    const TopicButton& b = m.buttons[i];
    // Next and back use their own pictures at fixed places, and their y field is not read.
    if (b.srcY == kNextButton) DrawImageButton(kNextId, 670, 40, 560, 40, b.id);
    if (b.srcY == kBackButton) DrawImageButton(kBackId, 720, 75, 570, 30, b.id);
  }
  // What the topic under the pointer opens is readied meanwhile (the
  // choices the page offers): the frame that opens it then only draws.
  const ReadyingGets gets;
  for (int i = 0; i < m.buttonCount; ++i) {
    const TopicButton& b = m.buttons[i];
    if (b.id != FrameInput.hoveredButton) continue;
    if (b.kind == TOPIC_PICTURE) ReadyPictureHandle(GetExplanationPicture(b.target));
    if (b.kind == TOPIC_TEXT)
      for (int32_t id : {kTextFrame, kTextBackground, kTopicTitles}) ReadyPictureHandle(GetExplanationPicture(id));
    if (b.kind == TOPIC_MENU)
      for (const MenuPage& other : kMenus)
        if (other.page == b.target) ReadyMenu(other.figure);
    if (b.kind == TOPIC_LEAVE) ReadyScene(READY_TITLE);
  }
  // Ids below 3 are not topic buttons, so a confirm on them, or no confirm at all, changes
  // nothing.
  if (FrameInput.event != INPUT_CONFIRM || FrameInput.hoveredButton < 3) return;
  for (int i = 0; i < m.buttonCount; ++i) {
    const TopicButton& b = m.buttons[i];
    if (b.id != FrameInput.hoveredButton) continue;
    // Picture topics fetch their handle once here, and the picture page only draws it.
    switch (b.kind) {
      case TOPIC_MENU: V.viewerPage = b.target; break;
      case TOPIC_PICTURE:
        V.pictureHandle = GetExplanationPicture(b.target);
        V.viewerPage = RULES_PICTURE_PAGE;
        break;
      case TOPIC_TEXT: OpenTextTopic(b.target, b.titleIndex); break;
      case TOPIC_LEAVE: V.leaveRequested = 1; break;
      case TOPIC_NONE: break;
    }
  }
  // Reset after a confirm, so the next frame's key stepping starts from 0 instead of from the
  // chosen topic's id.
  FrameInput.hoveredButton = 0;
}

// ---------------------------------------------------------------------------
// 4. Text page
// ---------------------------------------------------------------------------

void DrawRow(const char* text, int k) {
  // Rows are placed from typeY, the current line's own top, 30 pixels apart.
  DrawTextWithFont(kRulesBookTextX, V.typeY + kRulesBookRowStep * k, text, MakeColorValue(0, 0, 0),
                   FontSet.ruleTextFont, 0, 0);
}

// The first `count` bytes of a row, short of a double-byte character that
// would be cut in half.
void DrawRowStart(const char* row, int count, int k) {
  // Bytes are counted in whole characters: a lead byte followed by another byte counts as two.
  // With count 3, a row that opens with two double-byte characters draws only the first one's 2
  // bytes.
  char* out = RulesBookRows.scratch;
  int n = 0;
  while (n < count && row[n] != '\0') {
    const int len = IsShiftJisLeadByte(static_cast<unsigned char>(row[n])) && row[n + 1] != '\0' ? 2 : 1;
    if (n + len > count) break;
    n += len;
  }
  std::memcpy(out, row, static_cast<size_t>(n));
  out[n] = '\0';
  DrawRow(out, k);
}

// Row 0 holding BR is not drawn while it types, nor when a short line is drawn finished.
bool HasBreakMark(const char* row) { return std::strstr(row, "BR") != nullptr; }

// One typing step of the current line: row 0 first, each later row starting
// once the row before it has shown all its bytes.
void TypeLineStep() {
  const auto& rows = RulesBookRows.row;
  // Row 0 is drawn with 0, 1, … 50 bytes on successive steps. Its counter then passes 50 and it
  // stops.
  if (V.rowTyped[0] <= kRulesBookRowBytes) {
    if (!HasBreakMark(rows[0])) DrawRowStart(rows[0], V.rowTyped[0], 0);
    ++V.rowTyped[0];
  }
  for (int k = 1; k < kRulesBookRowsPerLine; ++k) {
    // Row k starts on the same step that row k-1's counter reaches 51, and stops once its own
    // counter passes 50. While it types, the rows above it are drawn whole.
    if (V.rowTyped[k - 1] <= kRulesBookRowBytes || V.rowTyped[k] > kRulesBookRowBytes) continue;
    for (int j = 0; j < k; ++j) DrawRow(rows[j], j);
    DrawRowStart(rows[k], V.rowTyped[k], k);
    ++V.rowTyped[k];
  }
}

void DrawFinishedLine(int length) {
  const auto& rows = RulesBookRows.row;
  // A line of up to 50 bytes is one row. Longer lines draw as many rows as RulesBookRowsForLength
  // gives, so 120 bytes draw three.
  if (length <= kRulesBookRowBytes) {
    if (!HasBreakMark(rows[0])) DrawRow(rows[0], 0);
    return;
  }
  const int n = RulesBookRowsForLength(length);
  for (int k = 0; k < n; ++k) DrawRow(rows[k], k);
}

void GoBackToMenu() {
  SetMousePosition(400, 300);
  V.viewerPage = V.returnPage;
}

void AdvanceText() {
  // An advance after the chapter end only returns to the menu. The chapter end itself is marked by
  // the advance before it.
  if (V.chapterEndPending) {
    GoBackToMenu();
    V.chapterEndPending = 0;
    FrameInput.hoveredButton = 0;
    return;
  }
  // Advances that arrive while a line is still typing are ignored.
  if (V.lineTyping) return;
  V.typedCount = 0;
  for (int32_t& n : V.rowTyped) n = 0;
  const RulesBookPage& pg = RulesBook.pages[V.bookPage];
  // bookLine may step to textLineCount itself. That slot loads as an empty line, and
  // DrawRulesBookPage then shows every row. A page of 3 lines advances 0, 1, 2, 3, and the next
  // advance turns the page or marks the chapter end.
  if (V.bookLine < pg.textLineCount) {
    ++V.bookLine;
    V.typeY = GetRulesBookRowY(V.bookPage, V.bookLine);
  } else if (pg.chapterEnd == 1 || V.bookPage + 1 >= kRulesBookPages) {
    // The book's last page ends its topic even without its closing mark.
    V.chapterEndPending = 1;
  } else {
    // A page without the chapter mark continues on the next book page, from its top.
    ++V.bookPage;
    V.bookLine = 0;
    V.typeY = kRulesBookTop;
  }
  // Every advance restarts typing, including the one that only marks the chapter end.
  V.lineTyping = 1;
  FrameInput.hoveredButton = 0;
  FrameInput.event = INPUT_NONE;
}

}  // namespace

// ---------------------------------------------------------------------------
// 1. Start and the frame loop
// ---------------------------------------------------------------------------

void StartRulesBookViewer() {
  LoadViewerPictures();
  // Resetting the whole record clears any topic, typing state and leave request left by an earlier
  // visit.
  V = RulesViewerStateRecord{};
  V.viewerPage = RULES_TOP_MENU;
  // The script scene's flags are saved only after the pictures are loaded and before ScriptActive
  // is lent.
  gSavedScriptActive = ScriptActive;
  gSavedScriptHover = ScriptPlayerState.sideHover;
  ScriptActive = 1;  // lends the viewer the script scene's held-press input
  V.lineTyping = 1;
  V.keyCopy = 0;
  FrameInput.hoveredButton = 0;
}

bool RunRulesBookViewerFrame() {
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  // The hovered id carries over from the last frame's buttons, so a click
  // acts on the button the pointer rested on; the keys step from it.
  V.keyCopy = FrameInput.hoveredButton;
  // Only up and down step the key cursor here, by one with a 300 ms pause. The result then goes
  // through WrapButtonId.
  if (FrameInput.event == INPUT_DOWN) {
    V.keyCopy = FrameInput.hoveredButton + 1;
    WaitMilliseconds(300);
  }
  if (FrameInput.event == INPUT_UP) {
    V.keyCopy = FrameInput.hoveredButton - 1;
    WaitMilliseconds(300);
  }
  V.keyCopy = WrapButtonId(V.keyCopy);
  FrameInput.keyCursor = V.keyCopy;
  FrameInput.hoveredButton = V.keyCopy;
  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  // A click becomes a confirm before the page runs, so pages test INPUT_CONFIRM. The text page
  // also tests the press events.
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;

  switch (V.viewerPage) {
    case RULES_TOP_MENU: RunRulesTopMenu(); break;
    case RULES_MENU_2: RunRulesMenu2(); break;
    case RULES_MENU_3: RunRulesMenu3(); break;
    case RULES_MENU_4: RunRulesMenu4(); break;
    case RULES_MENU_5: RunRulesMenu5(); break;
    case RULES_PICTURE_PAGE: RunRulesPicturePage(); break;
    case RULES_TEXT_PAGE: RunRulesTextPage(V.titleIndex, V.bookPage); break;
    // An unknown page falls back to the top menu, which is drawn from the next frame.
    default: V.viewerPage = RULES_TOP_MENU; break;
  }

  // Leaving is checked before PumpMessages and presenting, so the frame that chose to leave is
  // never shown.
  if (V.leaveRequested) {
    V.leaveRequested = 0;
    GiveBackScriptInput();
    SceneId = SCENE_TITLE;
    return false;
  }
  // A window close sets SCENE_QUIT rather than returning to the title.
  if (PumpMessages() == -1) {
    GiveBackScriptInput();
    SceneId = SCENE_QUIT;
    return false;
  }
  DrawMouseCursor();
  PresentFrame();
  return true;
}

void ReadyRulesBookPages() {
  // Fetches the text page's three pictures under a ReadyingGets, as RunMenuPage does for the
  // hovered topic.
  const ReadyingGets gets;
  for (int32_t id : {kTextFrame, kTextBackground, kTopicTitles}) GetExplanationPicture(id);
}

void RunRulesBookViewer() {
  StartRulesBookViewer();
  while (RunRulesBookViewerFrame()) {
  }
}

void RunRulesTopMenu() { RunMenuPage(kMenus[0]); }
void RunRulesMenu2() { RunMenuPage(kMenus[1]); }
void RunRulesMenu3() { RunMenuPage(kMenus[2]); }
void RunRulesMenu4() { RunMenuPage(kMenus[3]); }
void RunRulesMenu5() { RunMenuPage(kMenus[4]); }

// ---------------------------------------------------------------------------
// 3. Picture page
// ---------------------------------------------------------------------------

void RunRulesPicturePage() {
  DrawPicture(0, 0, V.pictureHandle, 1);
  // The back button here has id 3. A confirm on it returns to the menu that opened the picture,
  // and any other id of 3 or more only drops the hovered id.
  DrawImageButton(kBackId, 720, 75, 570, 30, 3);
  if (FrameInput.event != INPUT_CONFIRM || FrameInput.hoveredButton < 3) return;
  if (FrameInput.hoveredButton == 3) V.viewerPage = V.returnPage;
  FrameInput.hoveredButton = 0;
}

void RunRulesTextPage(int titleIndex, int bookPage) {
  DrawPicture(0, 0, GetExplanationPicture(kTextBackground), 1);
  DrawPicture(25, 90, GetExplanationPicture(kTextFrame), 1);
  // The title is the titleIndex-th 400 by 80 cell of the titles picture.
  DrawPicturePart(200, 10, 400 * titleIndex, 0, 400, 80, GetExplanationPicture(kTopicTitles), 1, 0);

  // The line is fetched and cut again on every frame, since LoadRulesBookLine clears RulesBookRows
  // first. typedCount counts one typing step per frame, so a line of length n types for n + 1
  // frames before it is drawn finished.
  const int length = LoadRulesBookLine(V.bookLine, bookPage);
  if (V.typedCount <= length) {
    TypeLineStep();
    ++V.typedCount;
  } else {
    V.lineTyping = 0;
    DrawFinishedLine(length);
  }

  // sideHover is held at 3 on every text frame while the viewer borrows the script input.
  // GiveBackScriptInput restores the saved value.
  ScriptPlayerState.sideHover = 3;
  DrawImageButton(kBackId, 720, 75, 570, 30, kTextBackButton);
  // Finished rows above the current line are drawn from the page top, while the typing line is
  // drawn from typeY.
  DrawRulesBookPage(bookPage, V.bookLine);

  // Only the press event advances text. A click, already turned into a confirm, acts only on the
  // back button.
  if (FrameInput.event == INPUT_STORY_PRESS) FrameInput.event = INPUT_SETTINGS_CLICK;
  const bool advance = FrameInput.event == INPUT_SETTINGS_CLICK;
  if ((advance || FrameInput.event == INPUT_CONFIRM) && FrameInput.hoveredButton == kTextBackButton) {
    // Leaving resets the typing counters and the key copy. The topic's page and line are kept
    // until OpenTextTopic resets them.
    V.typedCount = 0;
    for (int32_t& n : V.rowTyped) n = 0;
    SetMousePosition(400, 300);
    V.keyCopy = 0;
    FrameInput.hoveredButton = 0;
    FrameInput.event = INPUT_NONE;
    V.viewerPage = V.returnPage;
    return;
  }
  if (advance) AdvanceText();
}
