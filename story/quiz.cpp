// The quiz: dealing, the problem frame loop with its two layouts, judging,
// and the results screen.
//
// Sections:
//   1. Records and the deal
//   2. A problem: start, frame, input, end
//   3. Point problems: wheels, layout, judging
//   4. Wait problems: grid, picks, panel, layout, judging
//   5. Results screen
#include "frame/scene_ready.h"
#include "story/episode_match.h"
#include "story/quiz.h"
#include "story/script_state.h"

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "match/match_state.h"
#include "match/tile_sprites.h"
#include "platform/kit.h"
#include "rules/random_wall.h"

// ---------------------------------------------------------------------------
// 1. Records and the deal
// ---------------------------------------------------------------------------

QuizProblemListRecord QuizProblemList;
QuizAnswerRecord QuizAnswer;
// Indexed by problem type, so only entries 1 to 9 are ever set. ShownType's fallback 0 finds no
// problem, so nothing judges entry 0.
uint8_t QuizRightFlags[10] = {};
// Once WrapWheels has run, each wheel holds one digit from 0 to 9. For example, wheels 4, 0, 0, 3
// answer 40 fu and 3 han.
int32_t QuizWheels[4] = {};
QuizPicksRecord QuizPicks;

namespace {

// These are catalogue picture ids given to ImageHandleOf. The part-drawing helpers below cut
// fixed-size cells out of several of them.
constexpr int kProblemBackground = 57;
constexpr int kResultsBackground = 40;
constexpr int kDigitCells = 43;
constexpr int kUnitGlyphs = 146;
constexpr int kWheelDownButtons = 47;  // above the wheels: lower the digit
constexpr int kWheelUpButtons = 49;    // below the wheels: raise the digit
constexpr int kCheckButton = 7;
constexpr int kPanelButtons = 148;
constexpr int kPanelFrame = 149;
constexpr int kPanelCaption = 150;
constexpr int kDoraFrame = 151;
constexpr int kProblemLabels = 152;
constexpr int kResultSigns = 153;
constexpr int kGridHover = 154;
constexpr int kClearButton = 159;
constexpr int kTileGrid = 296;
constexpr int kPickTags = 297;

// These button ids are given to the button drawers and matched against FrameInput.hoveredButton.
// The wheel buttons use ids 3 to 10 instead.
constexpr int32_t kIdCheck = 11;
constexpr int32_t kIdHidePanel = 14;
constexpr int32_t kIdAnswer = 15;
constexpr int32_t kIdClear = 64;

// Set when the problem on screen has been judged (or the window closed).
bool gProblemOver = false;

// Returns the type of the problem on screen. Position is -1 before the first StartQuizProblem, and
// any index outside 0..5 gives 0, which both Find functions turn into nullptr.
int32_t ShownType() {
  const int32_t p = QuizProblemList.position;
  return p >= 0 && p < 6 ? QuizProblemList.problems[p] : 0;
}

// Tile codes as the grid lays them out: 1–9, 11–19 and 21–29 for the first three rows, and the odd
// codes 31 to 43 for the fourth. So 10, 30 and 32 are no tile.
bool IsTileCode(int32_t c) {
  return (c >= 1 && c <= 9) || (c >= 11 && c <= 19) || (c >= 21 && c <= 29) ||
         (c >= 31 && c <= 43 && c % 2 == 1);
}

// The grid cell (column, row) of a tile code; false for a value that is no tile.
bool GridCell(int32_t code, int& column, int& row) {
  if (!IsTileCode(code)) return false;
  // Fourth-row codes step by two, so 35 gives column 2, row 3. The other codes split into tens and
  // units, so 13 gives column 2, row 1.
  if (code >= 31) {
    column = (code - 31) / 2;
    row = 3;
  } else {
    column = code % 10 - 1;
    row = code / 10;
  }
  return true;
}

// Digit cells are 60 pixels wide and sit side by side in one picture, so digit 7 is cut from x
// 420.
void DrawDigit(int x, int y, int digit) {
  DrawPicturePart(x, y, 60 * digit, 0, 60, 60, ImageHandleOf(kDigitCells), 1, 0);
}

// true cuts the cell at x 60, drawn after the fu wheels. false cuts the cell at x 0, drawn after
// the han wheels.
void DrawUnitGlyph(int x, int y, bool fu) {
  DrawPicturePart(x, y, fu ? 60 : 0, 0, 60, 60, ImageHandleOf(kUnitGlyphs), 1, 0);
}

// Label cells are 100 by 50 and indexed by the zero-based position, so the third problem uses the
// cell at x 200.
void DrawProblemLabel(int x, int y, int32_t n) {
  DrawPicturePart(x, y, 100 * n, 0, 100, 50, ImageHandleOf(kProblemLabels), 1, 0);
}

// Steps past either end wrap around: raising 9 gives 10, which becomes 0, and lowering 0 gives -1,
// which becomes 9. ActOnInput runs this after every input it acts on.
void WrapWheels() {
  for (int32_t& w : QuizWheels) {
    if (w > 9) w = 0;
    if (w < 0) w = 9;
  }
}

// ---------------------------------------------------------------------------
// 3. Point problems: judging
// ---------------------------------------------------------------------------

// Han is read from both han wheels: 15 han is not 5 han.
void JudgePointsAnswer() {
  // The wheels are compared with the table itself, not with QuizAnswer. For example, fu 25 needs
  // wheels 2 and 5.
  const int32_t type = ShownType();
  const QuizPointsProblem* p = FindQuizPointsProblem(type);
  if (p != nullptr && QuizWheels[0] == p->fu / 10 && QuizWheels[1] == p->fu % 10 &&
      QuizWheels[2] * 10 + QuizWheels[3] == p->han)
    QuizRightFlags[type] = 1;
  // Any judgement, right or wrong, ends the problem, so QuizProblemFrame returns false at the end
  // of this frame.
  gProblemOver = true;
}

// ---------------------------------------------------------------------------
// 4. Wait problems: judging
// ---------------------------------------------------------------------------

// Right only when the picks are exactly the winning tiles: as many picks as
// winning tiles, each winning tile among them (so no pick is wasted on a
// wrong tile or a repeat).
void JudgeWaitsAnswer() {
  const int32_t type = ShownType();
  const QuizWaitsProblem* p = FindQuizWaitsProblem(type);
  // A missing table entry leaves right false, which also stops the loop before p is read.
  bool right = p != nullptr && QuizPicks.count == p->winningCount;
  for (int i = 0; right && i < p->winningCount; ++i) {
    bool found = false;
    for (int k = 0; k < QuizPicks.count; ++k) found = found || QuizPicks.value[k] == p->winning[i];
    right = found;
  }
  if (right) QuizRightFlags[type] = 1;
  QuizPicks.panelShown = 0;
  gProblemOver = true;
}

// Inclusive box test on the pointer position read this frame. Inside(540, 640, 171, 221) is the
// clear button's area.
bool Inside(int x0, int x1, int y0, int y1) {
  const FrameInputState& in = FrameInput;
  return in.mouseX >= x0 && in.mouseX <= x1 && in.mouseY >= y0 && in.mouseY <= y1;
}

// The tile of the grid cell under the pointer, or 0 off the grid and on its
// empty cells: a click there picks nothing (not a stale hovered tile, not a
// non-tile that would spend a pick).
int32_t TileUnderPointer() {
  const FrameInputState& in = FrameInput;
  // The grid spans x 200 to 559 in nine 40-pixel columns and y 0 to 227 in four 57-pixel rows,
  // which is where DrawWaitsProblem places it.
  if (in.mouseX < 200 || in.mouseX >= 560 || in.mouseY < 0 || in.mouseY >= 4 * 57) return 0;
  const int column = (in.mouseX - 200) / 40;
  const int row = in.mouseY / 57;
  // Example: the pointer at (285, 70) gives column 2, row 1 and tile 13. On the fourth row, column
  // 3 gives 37, while columns 7 and 8 give 0.
  if (row < 3) return 10 * row + column + 1;
  return column < 7 ? 31 + 2 * column : 0;
}

// ---------------------------------------------------------------------------
// 2. A problem: input
// ---------------------------------------------------------------------------

void ActOnHovered(bool points) {
  // For point problems, ids 3–6 lower wheels 0–3 and ids 7–10 raise them, each step followed by a
  // half-second pause. Wait problems react only to the panel's two buttons.
  const int32_t id = FrameInput.hoveredButton;
  if (points) {
    if (id >= 3 && id <= 6) {
      --QuizWheels[id - 3];
      WaitMilliseconds(500);
    } else if (id >= 7 && id <= 10) {
      ++QuizWheels[id - 7];
      WaitMilliseconds(500);
    } else if (id == kIdCheck) {
      JudgePointsAnswer();
    }
    return;
  }
  if (id == kIdHidePanel) QuizPicks.panelShown = 0;
  if (id == kIdAnswer) JudgeWaitsAnswer();
}

void ActOnInput() {
  // A click becomes a confirm, so mouse and keyboard share one path from here on. The click flag
  // is kept because the grid is picked by pointer position.
  const bool points = QuizProblemList.quizKind == QUIZ_POINTS;
  const bool click = FrameInput.event == INPUT_CLICK;
  if (click) FrameInput.event = INPUT_CONFIRM;
  if (FrameInput.event != INPUT_CONFIRM) return;
  // Only a mouse click with the panel hidden picks tiles. A keyboard confirm, or a click while the
  // panel is up, goes to the hovered button instead.
  if (!points && click && !QuizPicks.panelShown) {
    const int32_t tile = TileUnderPointer();
    if (tile != 0) {
      if (QuizPicks.count < kQuizMaxPicks) QuizPicks.value[QuizPicks.count++] = tile;
      // The ninth pick is judged at once with no panel, since no further pick could be stored.
      // Earlier picks raise the panel, which offers hiding it or answering.
      if (QuizPicks.count >= kQuizMaxPicks) {
        JudgeWaitsAnswer();
      } else {
        ShowPickPanel(1);
      }
    } else if (Inside(540, 640, 171, 221)) {
      ClearPicks();
      ActOnHovered(points);
    }
  } else {
    ActOnHovered(points);
  }
  // After every confirm the wheels are wrapped and the hovered id is dropped.
  WrapWheels();
  FrameInput.hoveredButton = 0;
}

}  // namespace

void DealQuizProblems() {
  ShuffleNumberDeck();
  for (int i = 0; i < 6; ++i) QuizProblemList.problems[i] = ReadNumberDeck(i);
  // Position -1 makes StartQuizProblem's increment land on entry 0.
  QuizProblemList.position = -1;
  QuizProblemList.rightCount = 0;
  for (uint8_t& f : QuizRightFlags) f = 0;
}

// ---------------------------------------------------------------------------
// 2. A problem: start, frame, end
// ---------------------------------------------------------------------------

bool StartQuizProblem() {
  // Cleared first, so that a false return with gProblemOver still false means nothing was left to
  // ask. RunQuizScene uses this to tell that case from a window close.
  gProblemOver = false;
  // After the fifth problem the position is 4, and 4 + 1 reaches kQuizProblemsShown.
  if (QuizProblemList.position + 1 >= kQuizProblemsShown) {
    // Nothing left to ask: the quiz was never dealt or is already over.
    SceneId = SCENE_TITLE;
    return false;
  }
  TilesFaceUp = 1;
  for (int32_t id : kQuizPictures) LoadCatalogueImage(id);
  const bool points = QuizProblemList.quizKind == QUIZ_POINTS;
  if (points) {
    SetMousePosition(300, 400);
  } else {
    SetMousePosition(100, 50);
  }
  // Everything the previous problem left (wheels, picks, panel and input state) is reset before
  // the first frame.
  for (int32_t& w : QuizWheels) w = 0;
  ++QuizProblemList.position;
  FrameInput.event = INPUT_NONE;
  FrameInput.keyCursor = 0;
  FrameInput.hoveredButton = 0;
  ClearPicks();
  QuizPicks.panelShown = 0;
  ClearDrawTarget(nullptr);
  // A window close here still counts as the problem's end: gProblemOver makes RunQuizScene run
  // EndQuizProblem.
  if (PumpMessages() == -1) {
    gProblemOver = true;
    return false;
  }
  return true;
}

bool QuizProblemFrame() {
  FrameInputState& in = FrameInput;
  in.event = INPUT_NONE;
  PollInputEvent();
  in.buttonCount = 65;
  // Keys step from the id hovered last frame. Down or left adds one and up or right subtracts one,
  // each with a 300 ms pause. The result then goes through WrapButtonId.
  in.keyCursor = in.hoveredButton;
  if (in.event == INPUT_DOWN || in.event == INPUT_LEFT) {
    ++in.keyCursor;
    WaitMilliseconds(300);
  }
  if (in.event == INPUT_UP || in.event == INPUT_RIGHT) {
    --in.keyCursor;
    WaitMilliseconds(300);
  }
  in.keyCursor = WrapButtonId(in.keyCursor);
  in.hoveredButton = in.keyCursor;
  // Cleared before drawing rather than after presenting: the same frames,
  // and the back screen still holds the last one when the loop ends.
  ClearDrawTarget(nullptr);
  // The pointer is read before the layout and before ActOnInput, so picking and the clear-area
  // test use this frame's position.
  GetMousePosition(&in.mouseX, &in.mouseY);
  ReadyScene(READY_QUIZ);
  DrawPicture(0, 0, ImageHandleOf(kProblemBackground), 1);
  if (QuizProblemList.quizKind == QUIZ_POINTS) {
    DrawPointsProblem();
    // Point problems draw the label after their layout. Wait problems draw it inside
    // DrawWaitsProblem.
    DrawProblemLabel(0, 0, QuizProblemList.position);
  } else {
    DrawWaitsProblem();
  }
  // Input is acted on after drawing. A new pick's tag appears from the next frame, but a panel
  // raised here is drawn at once by ShowPickPanel.
  ActOnInput();
  DrawMouseCursor();
  PresentFrame();
  if (PumpMessages() == -1) gProblemOver = true;
  return !gProblemOver;
}

void EndQuizProblem() {
  // Only the end of the fifth problem (position 4) opens the results. Earlier problems just clear
  // the screen, and the next RunQuizScene asks the next one.
  if (QuizProblemList.position >= kQuizProblemsShown - 1) RunQuizResults();
  ClearDrawTarget(nullptr);
}

void RunQuizScene() {
  if (StartQuizProblem()) {
    while (QuizProblemFrame()) {
    }
  } else if (!gProblemOver) {
    return;  // no problem was left to show
  }
  EndQuizProblem();
}

// ---------------------------------------------------------------------------
// 3. Point problems: wheels and layout
// ---------------------------------------------------------------------------

void DrawPointsProblem() {
  // The fu digits sit at x 40 and 100 and the han digits at 220 and 280, with the unit glyphs at
  // 160 and 340. Lower buttons get ids 3–6 and raise buttons 7–10, as ActOnHovered expects.
  const int wheelX[4] = {40, 100, 220, 280};
  for (int i = 0; i < 4; ++i) {
    DrawImageButton(kWheelDownButtons, wheelX[i], 60, 470, 30, 3 + i);
    DrawImageButton(kWheelUpButtons, wheelX[i], 60, 560, 30, 7 + i);
  }
  DrawImageButton(kCheckButton, 410, 100, 500, 40, kIdCheck);
  DrawPicture(0, 120, ImageHandleOf(kDoraFrame), 1);
  // Any wheel outside 0..9 is shown as 0.
  for (int i = 0; i < 4; ++i) DrawDigit(wheelX[i], 500, QuizWheels[i] >= 0 && QuizWheels[i] <= 9 ? QuizWheels[i] : 0);
  DrawUnitGlyph(160, 500, true);
  DrawUnitGlyph(340, 500, false);
  LayOutPointsHand(ShownType());
}

void LayOutPointsHand(int32_t problemType) {
  const QuizPointsProblem* p = FindQuizPointsProblem(problemType);
  if (p == nullptr) return;
  for (int k = 0; k < 13; ++k) DrawTileSprite(p->tiles[k], 223, 42 + 40 * k);
  DrawTileSprite(p->winningTile, 223, 602);
  DrawTileSprite(p->doraIndicator, 123, 142);
  if (p->conditions != nullptr)
    DrawTextWithFont(42, 295, p->conditions, MakeColorValue(255, 255, 255), FontSet.messageFont, 0);
  // QuizAnswer is rewritten on every frame the hand is laid out. Han is stored whole in cell 2,
  // unlike the wheels' two digits.
  QuizAnswer.cell[0] = p->fu / 10;
  QuizAnswer.cell[1] = p->fu % 10;
  QuizAnswer.cell[2] = p->han;
}

// ---------------------------------------------------------------------------
// 4. Wait problems: grid, picks, panel, layout
// ---------------------------------------------------------------------------

void ShowPickPanel(uint8_t shown) {
  // Sets the flag and draws the panel in the same call, so the panel shows on the frame that
  // raised it. DrawWaitsProblem calls it again on every frame while the flag holds.
  QuizPicks.panelShown = shown;
  DrawPicture(100, 400, ImageHandleOf(kPanelFrame), 1);
  DrawPicture(100, 400, ImageHandleOf(kPanelCaption), 1);
  DrawSheetButton(kPanelButtons, 100, 200, 450, 0, 50, kIdHidePanel);
  DrawSheetButton(kPanelButtons, 300, 200, 450, 50, 50, kIdAnswer);
}

void DrawPickTag(int32_t pickIndex, int32_t value) {
  int column = 0, row = 0;
  if (!GridCell(value, column, row)) return;
  // Tag cells are 40 by 57, like a grid cell. Pick k uses the cell at x 40*(k+1), so the first
  // pick's tag is cut from x 40.
  DrawPicturePart(200 + 40 * column, 57 * row, 40 * (pickIndex + 1), 0, 40, 57, ImageHandleOf(kPickTags), 1, 0);
}

void ClearPicks() {
  for (int32_t& v : QuizPicks.value) v = 0;
  QuizPicks.count = 0;
}

void DrawWaitsProblem() {
  if (QuizPicks.panelShown) ShowPickPanel(1);
  DrawPicture(200, 0, ImageHandleOf(kTileGrid), 1);
  for (int row = 0; row < 4; ++row) {
    const int columns = row < 3 ? 9 : 7;
    for (int column = 0; column < columns; ++column) {
      // Hover ids are not tile codes: row 1, column 4 gets 35, and the fourth row gets 51, 53 and
      // so on up to 63. Picking goes by pointer position through TileUnderPointer, not by these
      // ids.
      const int32_t id = row < 3 ? 21 + 10 * row + column : 51 + 2 * column;
      DrawImageButton(kGridHover, 200 + 40 * column, 40, 57 * row, 57, id);
    }
  }
  DrawImageButton(kClearButton, 540, 100, 171, 50, kIdClear);
  // Tags are redrawn from the stored picks on every frame, so cleared picks lose their tags on the
  // next frame.
  for (int k = 0; k < QuizPicks.count; ++k) DrawPickTag(k, QuizPicks.value[k]);
  LayOutQuizHand(ShownType());
  DrawProblemLabel(0, 0, QuizProblemList.position);
}

void LayOutQuizHand(int32_t problemType) {
  const QuizWaitsProblem* p = FindQuizWaitsProblem(problemType);
  if (p == nullptr) return;
  for (int k = 0; k < 13; ++k) DrawTileSprite(p->tiles[k], 323, 42 + 40 * k);
  // Up to winningCount cells are copied, and the count is stored alongside them so the cells read
  // for this problem stop at the right place.
  for (int k = 0; k < p->winningCount; ++k) QuizAnswer.cell[k] = p->winning[k];
  QuizAnswer.count = p->winningCount;
}

// ---------------------------------------------------------------------------
// 5. Results screen
// ---------------------------------------------------------------------------

namespace {

bool DrawSign(int32_t problemType, int32_t y) {
  // Types outside 1..9 are never right, so a missing table entry still draws the wrong sign.
  const bool right = problemType >= 1 && problemType <= kQuizProblemTypes && QuizRightFlags[problemType] == 1;
  DrawPicturePart(640, y, right ? 0 : 50, 0, 50, 50, ImageHandleOf(kResultSigns), 1, 0);
  return right;
}

void DrawResultRows() {
  // One row per shown problem, 100 pixels apart: problem n's label is at y 30 + 100n and its
  // answer at 80 + 100n, so 280 for the third problem.
  for (int n = 0; n < kQuizProblemsShown; ++n) {
    DrawProblemLabel(50, 30 + 100 * n, n);
    const int32_t y = 80 + 100 * n;
    if (QuizProblemList.quizKind == QUIZ_POINTS) {
      // The two row drawers take the y and the type in opposite orders.
      DrawQuizPointsAnswerRow(y, QuizProblemList.problems[n]);
    } else {
      DrawQuizWaitAnswerRow(QuizProblemList.problems[n], y);
    }
  }
}

}  // namespace

bool DrawQuizPointsAnswerRow(int32_t y, int32_t problemType) {
  const QuizPointsProblem* p = FindQuizPointsProblem(problemType);
  // Fu and han are drawn as two digits each, so 5 han shows as 0 and 5.
  if (p != nullptr) {
    DrawDigit(40, y, p->fu / 10);
    DrawDigit(100, y, p->fu % 10);
    DrawUnitGlyph(160, y, true);
    DrawDigit(220, y, p->han / 10);
    DrawDigit(280, y, p->han % 10);
    DrawUnitGlyph(340, y, false);
  }
  return DrawSign(problemType, y);
}

bool DrawQuizWaitAnswerRow(int32_t problemType, int32_t y) {
  const QuizWaitsProblem* p = FindQuizWaitsProblem(problemType);
  if (p != nullptr)
    for (int k = 0; k < p->winningCount; ++k) DrawTileSprite(p->winning[k], y, 42 + 40 * k);
  return DrawSign(problemType, y);
}

bool QuizResultsFrame() {
  // Unlike the problem frame, this polls input before drawing. The back button has id 3, and the
  // key cursor works with a button count of 13.
  ClearDrawTarget(nullptr);
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  FrameInput.buttonCount = 13;
  MoveKeyCursor();  // the keyboard reaches the back button too
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  DrawPicture(0, 0, ImageHandleOf(kResultsBackground), 1);
  DrawImageButton(0, 720, 75, 570, 30, 3);
  // The script the back button returns to.
  ReadyScriptAfterMatch();
  // A window close leaves the loop before the rows are drawn. FinishQuizResults still runs
  // afterwards.
  if (PumpMessages() == -1) return false;
  DrawResultRows();
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  // Leaving returns before presenting, so the last presented frame stays on screen.
  if (FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton == 3) return false;
  DrawMouseCursor();
  PresentFrame();
  return true;
}

void FinishQuizResults() {
  int32_t right = 0;
  for (int n = 0; n < kQuizProblemsShown; ++n) {
    const int32_t type = QuizProblemList.problems[n];
    // Each of the five shown types counts once if its flag is set.
    if (type >= 1 && type <= kQuizProblemTypes && QuizRightFlags[type] == 1) ++right;
  }
  QuizProblemList.rightCount = right;
  // Three right is the pass mark: 3 of 5 passes and 2 of 5 fails.
  const bool passed = right >= 3;
  // A quiz kind other than the two known ones leaves EpisodeMatch.state unchanged.
  if (QuizProblemList.quizKind == QUIZ_POINTS) {
    EpisodeMatch.state = passed ? EPISODE_POINTS_QUIZ_PASSED : EPISODE_POINTS_QUIZ_FAILED;
  } else if (QuizProblemList.quizKind == QUIZ_WAITS) {
    EpisodeMatch.state = passed ? EPISODE_WAITS_QUIZ_PASSED : EPISODE_WAITS_QUIZ_FAILED;
  }
}

void RunQuizResults() {
  // Runs until the back button or a window close, then counts the right answers and sets the
  // episode state.
  while (QuizResultsFrame()) {
  }
  FinishQuizResults();
}
