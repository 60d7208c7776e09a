// The round result record and its accessors.
#include "match/round_result.h"

#include "frame/frame_state.h"
#include "platform/kit.h"
#include "rules/yaku.h"

// Shared by the result panel's drawing and the rules hooks installed below.
RoundResult gRoundResult;
// A copy of handCodeCounts that CountResultHandTiles takes each time it runs.
std::array<int32_t, RESULT_COUNT_CELLS> DoraChangeCounts{};

namespace {

// The number text of the result panel: the slot font in black.
void DrawSlotFontText(int32_t x, int32_t y, const char* text) {
  DrawTextWithFont(x, y, text, 0, FontSet.slotFont);
}

}  // namespace

// Only the winner is broadcast to every copy of its value; the dealer, sticks, side totals and
// honba change only the result's own copy. Unknown fields are ignored.
void SetRoundResultField(int32_t field, int32_t value) {
  RoundResult& r = gRoundResult;
  switch (field) {
    case ROUND_RESULT_WINNER_SEAT: gWinnerSeat.Broadcast(value); break;
    case ROUND_RESULT_DISCARDER_SEAT: r.discarderSeat = value; break;
    case ROUND_RESULT_SEAT_MODE:
      // Only the result's copy: the lesson boards and the network handler set
      // the seat mode of the panel they show, not of the tables.
      gSeatMode.Own(SeatModeCopy::ROUND_RESULT) = value;
      break;
    case ROUND_RESULT_POINTS_WON: r.pointsWon = value; break;
    case ROUND_RESULT_DEALER_SHARE: r.dealerShare = value; break;
    case ROUND_RESULT_NON_DEALER_SHARE: r.nonDealerShare = value; break;
    case ROUND_RESULT_TOTAL_PAYMENT: r.totalPayment = value; break;
    case ROUND_RESULT_DORA_COUNT: r.doraCount = value; break;
    case ROUND_RESULT_YAKUHAI_COUNT: r.yakuhaiCount = value; break;
    case ROUND_RESULT_DEALER_SEAT:
      gDealerSeat.Own(DealerCopy::ROUND_RESULT) = value;  // the panel's dealer only
      break;
    case ROUND_RESULT_RIICHI_STICKS: gRiichiSticks.Own(StickCopy::ROUND_RESULT) = value; break;
    case ROUND_RESULT_SIDE_ONE_TOTAL: gSideTotals.Own(SideTotalsCopy::ROUND_RESULT)[1] = value; break;
    case ROUND_RESULT_SIDE_TWO_TOTAL: gSideTotals.Own(SideTotalsCopy::ROUND_RESULT)[2] = value; break;
    case ROUND_RESULT_HONBA: gHonba.Own(StickCopy::ROUND_RESULT) = value; break;
    case ROUND_RESULT_FU: r.fu = value; break;
    default: break;
  }
}

// Only kinds 2..5 are readable; anything else, the winner included, yields 0.
int32_t GetRoundResultField(int32_t kind) {
  switch (kind) {
    case 2: return gRoundResult.discarderSeat;
    case 3: return gSeatMode.Read(SeatModeCopy::ROUND_RESULT);
    case 4: return gSideWins.Read(SideWinsCopy::ROUND_RESULT)[1];
    case 5: return gSideWins.Read(SideWinsCopy::ROUND_RESULT)[2];
    default: return 0;
  }
}

void SetResultFlag(int32_t kind, uint8_t value, int32_t index) {
  switch (kind) {
    case RESULT_FLAG_INDICATOR_REVEALED:
      // Indices outside 0..4 are dropped silently.
      if (index >= 0 && index < 5) gIndicatorRevealed.Own(IndicatorRevealedCopy::ROUND_RESULT)[index] = value;
      break;
    case RESULT_FLAG_SPECIAL_COPY_RULE: gSpecialCopyRule.Own(SpecialCopyRuleCopy::ROUND_RESULT) = value; break;
    case RESULT_FLAG_TSUMO: gTsumoFlag.Own(TsumoFlagCopy::ROUND_RESULT) = value; break;
    case RESULT_FLAG_NET_GAME: gRoundResult.netGame = value; break;
    case RESULT_FLAG_PEER_DONE: gRoundResult.peerDone = value; break;
    default: break;
  }
}

void SetResultAutoConfirm(uint8_t value) { gRoundResult.autoConfirm = value; }

// Negative or out-of-range indices are ignored for every list.
void SetResultListEntry(int32_t value, int32_t kind, int32_t index) {
  if (index < 0) return;
  switch (kind) {
    case RESULT_LIST_YAKU:
      if (index < YAKU_LIST_LEN) gYakuList.Own(YakuListCopy::ROUND_RESULT)[index] = value;
      break;
    case RESULT_LIST_WINNING_HAND:
      // Values of 200 or more are stored less 200: 215 is stored as 15, while 15 stays 15.
      if (index < RESULT_HAND_ENTRIES) gRoundResult.winningHand[index] = value >= 200 ? value - 200 : value;
      break;
    case RESULT_LIST_DORA_INDICATORS:
      if (index < DORA_SLOTS) gDoraIndicators.Own(DoraIndicatorCopy::ROUND_RESULT)[index] = value;
      break;
    case RESULT_LIST_ENTRY:
      // The core entries by their old index: 1..4 characters, 5 winner, 6
      // discarder, 7 seat mode, 8/9 wins, 10..13 the payments.
      if (index >= 1 && index <= 4) {
        gSeatCharacter.Own(SeatCharacterCopy::ROUND_RESULT)[index] = value;
      } else if (index == 5) {
        gWinnerSeat.Own(WinnerSeatCopy::ROUND_RESULT) = value;
      } else if (index == 6) {
        gRoundResult.discarderSeat = value;
      } else if (index == 7) {
        gSeatMode.Own(SeatModeCopy::ROUND_RESULT) = value;
      } else if (index == 8 || index == 9) {
        // Old index 8 goes to side 1 and 9 to side 2.
        gSideWins.Own(SideWinsCopy::ROUND_RESULT)[index - 7] = value;
      } else if (index == 10) {
        gRoundResult.pointsWon = value;
      } else if (index == 11) {
        gRoundResult.dealerShare = value;
      } else if (index == 12) {
        gRoundResult.nonDealerShare = value;
      } else if (index == 13) {
        gRoundResult.totalPayment = value;
      }
      break;
    case RESULT_LIST_SCORES_BEFORE:
      if (IsSeat(index)) gScores.Own(ScoresCopy::ROUND_RESULT)[index] = value;
      break;
    default: break;
  }
}

void ClearResultWinCounts() {
  gSideWins.Own(SideWinsCopy::ROUND_RESULT) = SideInts{};
}

// Only the result's copy: the other yaku lists are cleared by the yaku
// module's own reset at the same hand start.
void ClearResultYakuList() { gYakuList.Own(YakuListCopy::ROUND_RESULT).fill(0); }

void ClearResultWinningHand() { gRoundResult.winningHand.fill(0); }

// Clears the payments, discarder and hand but keeps the winner, seat mode, flags and yaku list.
// Because InstallRoundResultHooks wires it as the rules' winning-hand clear, that rules call
// clears all of these.
void ClearResultForHand() {
  RoundResult& r = gRoundResult;
  r.winningHand.fill(0);
  r.discarderSeat = 0;
  r.pointsWon = r.dealerShare = r.nonDealerShare = r.totalPayment = 0;
  r.doraCount = r.yakuhaiCount = r.fu = 0;
}

// Counts only entries 0..12, so the current tile and entries 15..18 are left out; codes outside
// the table are skipped. Two entries of code 5 give handCodeCounts[5] = 2.
void CountResultHandTiles() {
  RoundResult& r = gRoundResult;
  r.handCodeCounts.fill(0);
  for (int k = 0; k <= 12; ++k) {
    const TileCode t = r.winningHand[k];
    if (t >= 0 && t < RESULT_COUNT_CELLS) ++r.handCodeCounts[t];
  }
  DoraChangeCounts = r.handCodeCounts;
}

void InstallRoundResultHooks() {
  gRulesHooks.setRoundResultField = SetRoundResultField;
  gRulesHooks.clearRoundResultWinningHand = ClearResultForHand;
  // An already installed text drawer is kept; this one is only a default.
  if (gRulesHooks.drawSlotFontText == nullptr) gRulesHooks.drawSlotFontText = DrawSlotFontText;
}

// Also clears DoraChangeCounts, which ClearResultForHand leaves alone.
void ResetRoundResult() {
  gRoundResult = RoundResult{};
  DoraChangeCounts.fill(0);
}
