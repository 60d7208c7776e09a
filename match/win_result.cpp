// Win and false-win result screens.
//
// Sections
//   1. Helpers
//   2. The yaku block: rows and han cells
//   3. Set-up of a win and of a false win
//   4. The modal loops
//   5. The closing step
//   6. The panel
#include "match/win_result.h"

#include <algorithm>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/sound_playback.h"
#include "match/match_state.h"
#include "match/result_panel.h"
#include "match/round_result.h"
#include "match/tile_sprites.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "frame/progression.h"
#include "rules/match_state.h"
#include "rules/points.h"
#include "rules/rules_hooks.h"
#include "rules/score_digits.h"
#include "rules/yaku.h"

ResultPanelRows gResultPanelRows;

// ---------------------------------------------------------------------------
// 1. Helpers
// ---------------------------------------------------------------------------

namespace {

constexpr int kCell = 30;
constexpr int32_t kResultMusic = 28;
// What a false win costs: two seats, or four seats by whether the offender deals.
constexpr int32_t kPenaltyTwoSeat = 8000;
constexpr int32_t kPenaltyDealer = 12000;
constexpr int32_t kPenaltyNonDealer = 8000;

void LoadPanelPictures() {
  for (int32_t id = PIC_RESULT_BACKGROUND; id <= PIC_HAN_CELLS; ++id) LoadCatalogueImage(id);
}

int32_t ResultSeatMode() { return gSeatMode.Read(SeatModeCopy::ROUND_RESULT); }
int32_t ResultWinner() { return gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT); }
const YakuListValue& ResultYakuList() { return gYakuList.Read(YakuListCopy::ROUND_RESULT); }

// A number the cells cannot show: its decimal digits from the score-digit
// sheet, right-aligned to end where the units cell ends.
void DrawDigitNumber(int32_t value, int x, int y) {
  char text[12];
  int n = 0;
  for (int32_t v = value; v > 0 && n < 11; v /= 10) text[n++] = static_cast<char>(v % 10);
  const int32_t sheet = Picture(PIC_SCORE_DIGITS);
  int left = x + 2 * kCell - 25 * n;
  for (int k = n - 1; k >= 0; --k, left += 25) DrawPicturePart(left, y + 2, 25 * text[k], 0, 25, 25, sheet, 1, 0);
}

// A value as a tens cell at x and a units cell at x + 30; nothing for 0.
void DrawCellNumber(int32_t value, int x, int y) {
  if (value <= 0) return;
  const CellNumber c = SplitCellNumber(value);
  if (!c.fits) {
    DrawDigitNumber(value, x, y);
    return;
  }
  const int32_t sheet = Picture(PIC_HAN_CELLS);
  if (c.tens > 0) DrawPicturePart(x, y, 0, kCell * (c.tens / 10 - 1), kCell, kCell, sheet, 1, 0);
  DrawPicturePart(x + kCell, y, 0, kCell * (c.units - 1), kCell, kCell, sheet, 1, 0);
}

void DrawLabelCell(int32_t sourceY, int x, int y) {
  DrawPicturePart(x, y, 0, sourceY, kCell, kCell, Picture(PIC_HAN_CELLS), 1, 0);
}

// The last list position holding id, or -1.
int32_t LastPositionOf(int32_t id) {
  const YakuListValue& list = ResultYakuList();
  for (int32_t p = YAKU_LIST_LEN - 1; p >= 0; --p)
    if (list[p] == id) return p;
  return -1;
}

// Cells of the frame: a confirmed id and a click that counts as confirm.
void StartFrameInput() {
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
}

bool ClickOrConfirm() {
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  return FrameInput.event == INPUT_CONFIRM;
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. The yaku block
// ---------------------------------------------------------------------------

CellNumber SplitCellNumber(int32_t value) {
  if (value <= 0) return CellNumber{0, 0, value == 0};
  if (value <= 10) return CellNumber{0, value, true};
  const int32_t tens = value / 10;
  const int32_t units = value % 10;
  // No cell holds a 0, and the tens cells stop at 10.
  if (units == 0 || tens > 10) return CellNumber{tens * 10, units, false};
  return CellNumber{tens * 10, units, true};
}

int32_t GetResultRowY(int32_t position) {
  return position >= 0 && position < RESULT_SHOWN_ROWS ? 205 + 25 * position : 0;
}

void LayoutHanCells(int32_t row) {
  ResultPanelRows& rows = gResultPanelRows;
  int32_t total = rows.unshownHan;
  for (int r = 0; r < RESULT_SHOWN_ROWS; ++r) total += rows.rowHan[r];
  rows.rowHan[9] = total;
  if (row < 0 || row >= RESULT_ROWS) return;
  HanCellLayout& cell = rows.hanCells[row];
  if (row < RESULT_SHOWN_ROWS) cell.y = GetResultRowY(row);
  const CellNumber c = SplitCellNumber(rows.rowHan[row]);
  cell.tens = c.tens;
  cell.unitsY = c.units >= 1 ? kCell * (c.units - 1) : 0;
  gRoundResult.layoutTens = c.tens;
  gRoundResult.layoutUnits = c.units;
}

void SetUpYakuRow(int32_t position) {
  ResultPanelRows& rows = gResultPanelRows;
  if (position < 0 || position >= YAKU_LIST_LEN) return;
  const YakuTableRow* row = FindYakuRow(ResultYakuList()[position]);
  if (row == nullptr) return;  // an id with no row has no name to show
  if (position >= RESULT_SHOWN_ROWS) {
    rows.unshownHan += row->han;
    return;
  }
  rows.yakuRows[position] = YakuRowLayout{GetResultRowY(position), row->nameCellX, row->nameCellY};
  rows.rowHan[position] = row->han;
  LayoutHanCells(position);
  ++rows.yakuRowCount;
}

void SetUpYakuhaiRow() {
  ResultPanelRows& rows = gResultPanelRows;
  const int32_t position = LastPositionOf(YAKU_YAKUHAI);
  if (position < 0) return;
  const int32_t count = gRoundResult.yakuhaiCount;
  const bool shown = count >= 1 && count <= 9;
  if (position >= RESULT_SHOWN_ROWS) {
    if (shown) rows.unshownHan += count;
    return;
  }
  rows.yakuhaiRow = SpecialRowLayout{GetResultRowY(position), shown ? kCell * (count - 1) : 0, position};
  rows.rowHan[position] = shown ? count : 0;
  LayoutHanCells(position);
}

// More than nine dora still count in full; the name cell stops at nine.
void SetUpDoraRow() {
  ResultPanelRows& rows = gResultPanelRows;
  const int32_t position = LastPositionOf(YAKU_DORA);
  if (position < 0) return;
  const int32_t count = std::max(gRoundResult.doraCount, 0);
  if (position >= RESULT_SHOWN_ROWS) {
    rows.unshownHan += count;
    return;
  }
  rows.doraRow.y = position >= 1 ? GetResultRowY(position) : 0;
  rows.doraRow.cellY = count >= 1 ? kCell * (std::min(count, 9) - 1) : 0;
  rows.doraRow.index = position;
  rows.rowHan[position] = count;
  LayoutHanCells(position);
}

void DrawHanCells(int32_t row) {
  const ResultPanelRows& rows = gResultPanelRows;
  if (row == 9) {
    DrawCellNumber(rows.rowHan[9], 60, 432);
    DrawLabelCell(HAN_LABEL_Y, 120, 432);
    // A false win has no fu to show, nor a lesson's worked example.
    if (gRoundResult.penaltyShown == 0 && gRoundResult.fuLeftOut == 0) {
      DrawCellNumber(gRoundResult.fu, 60, 392);
      DrawLabelCell(FU_LABEL_Y, 120, 392);
    }
    return;
  }
  if (row < 0 || row >= RESULT_SHOWN_ROWS) return;
  const int y = rows.hanCells[row].y;
  if (y < 1) return;
  DrawCellNumber(rows.rowHan[row], 400, y);
  DrawLabelCell(HAN_LABEL_Y, 460, y);
}

// ---------------------------------------------------------------------------
// 3. Set-up of a win and of a false win
// ---------------------------------------------------------------------------

void PrepareWinResult() {
  FrameInput.hoveredButton = 0;
  gRoundResult.peerDone = 0;
  gRoundResult.penaltyShown = 0;
  gRoundResult.fuLeftOut = 0;
  gResultPanelRows = ResultPanelRows{};
  LoadPanelPictures();
  PlayBgm(kResultMusic);
  gRoundResult.scoresAfter = gScores.Read(ScoresCopy::ROUND_RESULT);
  const YakuListValue& list = ResultYakuList();
  for (int32_t p = 0; p < YAKU_LIST_LEN; ++p)
    if (list[p] >= 1 && list[p] <= 47) SetUpYakuRow(p);
  SetUpYakuhaiRow();
  SetUpDoraRow();
  LayoutHanCells(9);
}

namespace {

// The penalty of a false win as payment figures: negative values pay the
// other seats.
void SetUpPenalty() {
  RoundResult& r = gRoundResult;
  // The penalty alone: no counts and no fu, whatever a win left there.
  r.doraCount = r.yakuhaiCount = r.fu = 0;
  if (ResultSeatMode() == SEAT_MODE_TWO) {
    r.nonDealerShare = 0;
    r.dealerShare = -kPenaltyTwoSeat;
    r.pointsWon = r.totalPayment = -kPenaltyTwoSeat;
    return;
  }
  if (ResultWinner() == gDealerSeat.Read(DealerCopy::ROUND_RESULT)) {
    r.pointsWon = r.totalPayment = -kPenaltyDealer;
    r.dealerShare = r.nonDealerShare = -kPenaltyDealer / 3;
  } else {
    r.pointsWon = r.totalPayment = -kPenaltyNonDealer;
    r.dealerShare = -kPenaltyNonDealer / 2;
    r.nonDealerShare = -kPenaltyNonDealer / 4;
  }
}

// The false win's block: its own row rather than the last win's rows.
void LayOutFalseWinBlock() {
  gResultPanelRows = ResultPanelRows{};
  SetUpYakuRow(0);
  gResultPanelRows.rowHan[0] = 4;
  LayoutHanCells(0);
  LayoutHanCells(9);
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. The modal loops
// ---------------------------------------------------------------------------

void RunWinResult() {
  RoundResult& r = gRoundResult;
  for (;;) {
    StartFrameInput();
    int32_t id = FrameInput.hoveredButton;
    if (FrameInput.event == INPUT_DOWN) {
      ++id;
      WaitMilliseconds(300);
    }
    if (FrameInput.event == INPUT_UP) {
      --id;
      WaitMilliseconds(300);
    }
    if (id > RESULT_BUTTON_COUNT) id = 0;
    if (id < 0) id = RESULT_BUTTON_COUNT;
    FrameInput.hoveredButton = id;
    if (PumpMessages() == -1) return;

    ClearDrawTarget(nullptr);
    GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
    DrawResultPanel();
    bool confirmed = false;
    if (r.netGame == 0 || NetRole == 1) {
      DrawImageButton(PIC_CONFIRM_BUTTON, 760, 40, 560, 40, RESULT_CONFIRM_BUTTON);
    } else {
      // A client waits for the host; a host that never answers is the
      // network link's to give up on.
      CallHook(gRulesHooks.receiveNetMessage);
      if (r.peerDone == 1) confirmed = true;
    }
    DrawMouseCursor();
    PresentMatchFrame();

    if (r.autoConfirm == 1) confirmed = true;
    if (ClickOrConfirm() && FrameInput.hoveredButton == RESULT_CONFIRM_BUTTON) confirmed = true;
    if (confirmed) {
      FrameInput.hoveredButton = RESULT_CONFIRM_BUTTON;
      break;
    }
    CallHook(gRulesHooks.resendPendingMessage);
  }
  FinishHandResult();
}

void PrepareFalseWinResult() {
  RoundResult& r = gRoundResult;
  FrameInput.hoveredButton = 0;
  r.peerDone = 0;
  r.penaltyShown = 1;
  gTsumoFlag.Broadcast(1);  // a penalty is paid like a self-draw
  LoadPanelPictures();
  PlayBgm(kResultMusic);
  gYakuList.ForEach([](YakuListValue& list) {
    list[0] = YAKU_TYONBO;
    for (int p = 1; p <= 5; ++p) list[p] = 0;
  });
  LayOutFalseWinBlock();
  SetUpPenalty();
  r.scoresAfter = gScores.Read(ScoresCopy::ROUND_RESULT);
}

void RunFalseWinResult() {
  RoundResult& r = gRoundResult;
  // The press that declared the win is still down, or its release is still
  // owed as a click, through the cut-in: neither may close the panel
  // before the player has seen it.
  BeginPage();
  // A network client has no button: the host's confirmation closes its
  // panel, as it closes the win panel, so both sides leave together.
  const bool client = r.netGame == 1 && NetRole != 1;
  for (;;) {
    StartFrameInput();
    DrawResultPanel();
    if (!client) DrawImageButton(PIC_CONFIRM_BUTTON, 760, 40, 560, 40, RESULT_CONFIRM_BUTTON);
    GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
    if (PumpMessages() == -1) return;
    bool confirmed = false;
    if (client) {
      CallHook(gRulesHooks.receiveNetMessage);
      confirmed = r.peerDone == 1;
    }
    DrawMouseCursor();
    PresentMatchFrame();
    if (r.autoConfirm == 1) confirmed = true;
    if (!client && FrameInput.event == INPUT_CLICK) confirmed = true;
    if (!client && FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton == RESULT_CONFIRM_BUTTON)
      confirmed = true;
    if (confirmed) break;
    if (r.netGame == 1) CallHook(gRulesHooks.resendPendingMessage);
  }
  // The closing click is still held: the next screen must not take it.
  BeginPage();
  FinishHandResult();
}

void ShowFalseWinResult() {
  PrepareFalseWinResult();
  RunFalseWinResult();
}

// ---------------------------------------------------------------------------
// 5. The closing step
// ---------------------------------------------------------------------------

void FinishHandResult() {
  RoundResult& r = gRoundResult;
  // The figures the panel showed, whether or not a frame of it was drawn.
  ComputeResultScores();
  const int32_t w = ResultWinner();
  // A false win is no win: its offender pays the penalty and nothing more.
  // The sticks and the honba stay on the table for the next win, and no
  // side counts a won hand, which could end the match in the offender's
  // favour.
  const bool penalty = r.penaltyShown == 1;
  const bool dealerWon = w == gDealerSeat.Read(DealerCopy::ROUND_RESULT);
  if (IsSeat(w) && !penalty) {
    const int64_t bonus = StickAndHonbaBonus(gRiichiSticks.Read(StickCopy::ROUND_RESULT),
                                             gHonba.Read(StickCopy::ROUND_RESULT), dealerWon);
    r.scoresAfter[w] = static_cast<int32_t>(std::clamp<int64_t>(r.scoresAfter[w] + bonus, INT32_MIN, INT32_MAX));
  }
  if (!penalty) {
    if (dealerWon) {
      AddHonba();
    } else {
      ClearHonba();
    }
  }
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatScore(r.scoresAfter[seat], seat);
  if (!penalty) ClearRiichiSticks();

  const bool sideOne = ResultSeatMode() == SEAT_MODE_TWO ? w == 1 : (w == 1 || w == 2);
  const int side = sideOne ? 1 : 2;
  if (!penalty) gSideWins.ForEach([&](SideInts& wins) { ++wins[side]; });
  gMatchProgress.lastWonBySideOne = sideOne && !penalty ? 1 : 0;
  if (ResultSeatMode() != SEAT_MODE_TWO && gSpecialCopyRule.Read(SpecialCopyRuleCopy::ROUND_RESULT) == 1) {
    const int32_t points = r.pointsWon;
    gSideTotals.ForEach([&](SideInts& t) {
      t[side] += points;
      t[3 - side] -= points;
    });
  }
  if (r.netGame == 1) CallHook(gRulesHooks.sendShortMessageCode, NET_PEER_READY);
  MatchSubState = MATCH_RESULT_DONE;
  RunHandEndStep();
}

// ---------------------------------------------------------------------------
// 6. The panel
// ---------------------------------------------------------------------------

void DrawResultPanel() {
  const ResultPanelRows& rows = gResultPanelRows;
  DrawPicture(0, 0, Picture(PIC_RESULT_BACKGROUND), 1);
  DrawPicturePart(5, 110, 10, 10, 790, 75, Picture(PIC_RESULT_FRAME_STRIP), 1, 0);
  DrawPicture(13, 10, Picture(PIC_RESULT_STICK_HEADER), 1);
  DrawPicture(200, 10, Picture(PIC_RESULT_DORA_HEADER), 1);
  DrawPicture(500, 10, Picture(PIC_RESULT_URA_HEADER), 1);
  DrawPicture(535, 185, Picture(PIC_RESULT_LOSER_BOX), 1);
  if (ResultSeatMode() != SEAT_MODE_TWO) {
    DrawPicture(535, 325, Picture(PIC_RESULT_LOSER_BOX), 1);
    DrawPicture(535, 465, Picture(PIC_RESULT_LOSER_BOX), 1);
  }
  DrawPicture(10, 185, Picture(PIC_RESULT_WINNER_BOX), 1);
  DrawPicture(0, 0, Picture(PIC_RESULT_BORDER), 1);

  DrawRoundIndicator(15, 15);
  DrawCountCell(gRiichiSticks.Read(StickCopy::ROUND_RESULT), 135, 55);
  DrawCountCell(gHonba.Read(StickCopy::ROUND_RESULT), 135, 85);

  const int32_t names = Picture(PIC_YAKU_NAMES);
  for (int row = 0; row < RESULT_SHOWN_ROWS; ++row) {
    const YakuRowLayout& y = rows.yakuRows[row];
    if (y.y >= 1) DrawPicturePart(175, y.y, y.nameX, y.nameY, 240, kCell, names, 1, 0);
  }
  if (rows.yakuhaiRow.y >= 1) {
    DrawPicturePart(175, rows.yakuhaiRow.y, 0, 180, 240, kCell, names, 1, 0);
    DrawPicturePart(280, rows.yakuhaiRow.y, 0, rows.yakuhaiRow.cellY, kCell, kCell, Picture(PIC_HAN_CELLS), 1, 0);
  }
  if (rows.doraRow.y >= 1) DrawPicturePart(175, rows.doraRow.y, 960, rows.doraRow.cellY, 240, kCell, names, 1, 0);
  for (int row = 0; row < RESULT_SHOWN_ROWS; ++row) DrawHanCells(row);
  DrawHanCells(9);

  DrawFourSeatPayments();
  DrawResultHand();
  DrawResultIndicators();
}

void ResetWinResult() { gResultPanelRows = ResultPanelRows{}; }
