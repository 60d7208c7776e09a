// The win and false-win result screens: the set-up of a win, the modal
// result loops, the yaku block with its han and fu cells, and the closing
// step both screens share (sticks, honba, new scores, win counts, then the
// hand-end step of the progression).
#pragma once

#include <array>
#include <cstdint>

inline constexpr int RESULT_ROWS = 10;       // rows 0..8 yaku, 9 the total
inline constexpr int RESULT_SHOWN_ROWS = 9;  // list positions that get a row
inline constexpr int RESULT_CONFIRM_BUTTON = 3;
inline constexpr int RESULT_BUTTON_COUNT = 22;

// Picture ids of the result panel.
enum ResultPicture : int32_t {
  PIC_CONFIRM_BUTTON = 1,
  PIC_RESULT_BACKGROUND = 204,
  PIC_RESULT_FRAME_STRIP = 205,
  PIC_RESULT_STICK_HEADER = 206,
  PIC_RESULT_DORA_HEADER = 207,
  PIC_RESULT_URA_HEADER = 208,
  PIC_RESULT_LOSER_BOX = 209,
  PIC_RESULT_WINNER_BOX = 210,
  PIC_RESULT_BORDER = 211,
  PIC_YAKU_NAMES = 212,   // 240 x 30 name cells
  PIC_HAN_CELLS = 213,    // 30 x 30 digit and label cells
  PIC_SCORE_DIGITS = 253, // 25 x 25 digits 0..9, the fallback for numbers the cells cannot show
};

// Source y of the label cells of picture 213.
inline constexpr int HAN_LABEL_Y = 300;
inline constexpr int FU_LABEL_Y = 390;

struct YakuRowLayout {
  int32_t y = 0;       // screen y, 0 = no row
  int32_t nameX = 0;   // source cell of the 240 x 30 name picture
  int32_t nameY = 0;
};
struct HanCellLayout {
  int32_t y = 0;       // screen y, 0 = none
  int32_t unitsY = 0;  // source y of the units cell
  int32_t tens = 0;    // 0, 10, 20, ...
};
struct SpecialRowLayout {
  int32_t y = 0;       // screen y, 0 = no row
  int32_t cellY = 0;   // source y of the count cell (yakuhai) or name cell (dora)
  int32_t index = 0;   // its list position
};

// The layout of the yaku block, rebuilt for every win.
struct ResultPanelRows {
  std::array<YakuRowLayout, RESULT_ROWS> yakuRows{};
  std::array<HanCellLayout, RESULT_ROWS> hanCells{};  // record 9: the total han
  SpecialRowLayout yakuhaiRow{};
  SpecialRowLayout doraRow{};
  std::array<int32_t, RESULT_ROWS> rowHan{};  // rows 0..8; 9 = their sum
  int32_t yakuRowCount = 0;
  // Han of list positions past the ninth: they get no row, but the total
  // counts them.
  int32_t unshownHan = 0;
};
extern ResultPanelRows gResultPanelRows;

// A number as the 30 x 30 cells of picture 213 hold it: a tens cell showing
// tens / 10 (none when 0) and a units cell 1..10. Cells cannot show a units
// digit of 0 above 10 (there is no 0 cell) or more than ten tens; for such a
// number fits is false and the panel draws its decimal digits instead.
struct CellNumber {
  int32_t tens = 0;    // 0, 10, 20, ..., 100
  int32_t units = 0;   // 1..10, 0 for the value 0
  bool fits = true;
};
CellNumber SplitCellNumber(int32_t value);

// Screen y of list position 0..8 (205 + 25 per row); 0 for any other.
int32_t GetResultRowY(int32_t position);

void PrepareWinResult();
// Modal loops; both end in FinishHandResult, and both return at once without
// it when the window has closed.
void RunWinResult();
void ShowFalseWinResult();
// The two halves of ShowFalseWinResult, for the network match, whose host
// sends the penalty as its result between them: the set-up (list, rows,
// penalty figures), then the panel until a new click and the closing step.
// On a network client the panel waits for the host's confirmation, as the
// win panel does.
void PrepareFalseWinResult();
void RunFalseWinResult();
// The closing step shared by both screens.
void FinishHandResult();

// One frame of the panel: no clear, no present.
void DrawResultPanel();

void SetUpYakuRow(int32_t position);
void LayoutHanCells(int32_t row);
void DrawHanCells(int32_t row);
void SetUpYakuhaiRow();
void SetUpDoraRow();
// Start-of-run values (tests).
void ResetWinResult();
