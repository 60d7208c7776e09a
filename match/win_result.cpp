// Win and false-win result screens.
#include "match/win_result.h"

ResultPanelRows gResultPanelRows;

CellNumber SplitCellNumber(int32_t value) { return CellNumber{0, value, true}; }
int32_t GetResultRowY(int32_t position) {
  return position >= 0 && position < RESULT_SHOWN_ROWS ? 205 + 25 * position : 0;
}
void PrepareWinResult() {}
void RunWinResult() {}
void ShowFalseWinResult() {}
void FinishHandResult() {}
void DrawResultPanel() {}
void SetUpYakuRow(int32_t) {}
void LayoutHanCells(int32_t) {}
void DrawHanCells(int32_t) {}
void SetUpYakuhaiRow() {}
void SetUpDoraRow() {}
void ResetWinResult() { gResultPanelRows = ResultPanelRows{}; }
