// The record of the last hand: who won off whom, the winning hand, the
// payments, the counters that go with them and the flags that steer the
// result screens. The tables and the rules engine fill it when a hand ends;
// the win and false-win screens read it, work out the new scores and carry
// the counters on.
//
// Like every module of the match, the result module keeps its own copy of the
// shared match values it reads. Those copies are the ROUND_RESULT copies of
// the sets in rules/match_state.h and rules/yaku.h:
//   seat characters  gSeatCharacter  (SeatCharacterCopy::ROUND_RESULT)
//   winner seat      gWinnerSeat     (WinnerSeatCopy::ROUND_RESULT)
//   seat mode        gSeatMode       (SeatModeCopy::ROUND_RESULT)
//   side wins        gSideWins       (SideWinsCopy::ROUND_RESULT, sides 1 and 2)
//   scores before    gScores         (ScoresCopy::ROUND_RESULT)
//   dealer seat      gDealerSeat     (DealerCopy::ROUND_RESULT)
//   riichi sticks    gRiichiSticks   (StickCopy::ROUND_RESULT)
//   honba            gHonba          (StickCopy::ROUND_RESULT)
//   side totals      gSideTotals     (SideTotalsCopy::ROUND_RESULT)
//   special copies   gSpecialCopyRule (SpecialCopyRuleCopy::ROUND_RESULT)
//   tsumo            gTsumoFlag      (TsumoFlagCopy::ROUND_RESULT)
//   indicators       gDoraIndicators, gIndicatorRevealed (ROUND_RESULT)
//   yaku list        gYakuList       (YakuListCopy::ROUND_RESULT)
// The record below holds what only the result module keeps.
#pragma once

#include <array>
#include <cstdint>

#include "rules/match_state.h"
#include "rules/rules_hooks.h"
#include "rules/tile_codes.h"

inline constexpr int RESULT_HAND_ENTRIES = 20;
inline constexpr int RESULT_COUNT_CELLS = 44;  // codes 0..43

struct RoundResult {
  uint8_t autoConfirm = 0;      // watch mode: the result screens confirm on their first frame
  int32_t discarderSeat = 0;    // whose discard was won
  int32_t pointsWon = 0;        // value of the hand; negative for the false-win penalty
  int32_t dealerShare = 0;      // four-seat self-draw share (negative: received in a penalty)
  int32_t nonDealerShare = 0;
  int32_t totalPayment = 0;     // the total the panel shows
  int32_t layoutTens = 0;       // scratch of the panel layout: the row being laid out
  int32_t layoutUnits = 0;
  SeatInts scoresAfter{};       // seats 1..4, worked out by the result screens
  std::array<int32_t, RESULT_COUNT_CELLS> handCodeCounts{};
  int32_t doraCount = 0;
  int32_t yakuhaiCount = 0;
  uint8_t penaltyShown = 0;     // the panel shows the false-win penalty
  uint8_t fuLeftOut = 0;        // a lesson's worked example: no fu cell and no fu label
  // Entries 0..12: four groups of three and the last tile; 15..18: the
  // fourth tile of a kan made in groups 1..4 (0 or less: none); 13, 14 and
  // 19 are not shown. The tile won on is the round record's current tile.
  std::array<TileCode, RESULT_HAND_ENTRIES> winningHand{};
  int32_t fu = 0;
  uint8_t netGame = 0;          // the result belongs to a network match
  uint8_t peerDone = 0;         // the network peer has confirmed its result
};
extern RoundResult gRoundResult;

// The skill module's copy of the winning hand's code counts, read when the
// winner holds the dora-change effect.
extern std::array<int32_t, RESULT_COUNT_CELLS> DoraChangeCounts;

// Field ids of SetRoundResultField beyond the ones the rules engine writes
// (RoundResultField in rules/rules_hooks.h).
inline constexpr int32_t ROUND_RESULT_WINNER_SEAT = 1;
inline constexpr int32_t ROUND_RESULT_DISCARDER_SEAT = 2;
inline constexpr int32_t ROUND_RESULT_SEAT_MODE = 3;
inline constexpr int32_t ROUND_RESULT_DEALER_SEAT = 12;
inline constexpr int32_t ROUND_RESULT_RIICHI_STICKS = 13;
inline constexpr int32_t ROUND_RESULT_SIDE_ONE_TOTAL = 14;
inline constexpr int32_t ROUND_RESULT_SIDE_TWO_TOTAL = 15;
inline constexpr int32_t ROUND_RESULT_HONBA = 16;

// Kinds of SetResultFlag and GetRoundResultField / SetResultListEntry.
enum ResultFlagKind : int32_t {
  RESULT_FLAG_INDICATOR_REVEALED = 1,
  RESULT_FLAG_SPECIAL_COPY_RULE = 2,
  RESULT_FLAG_TSUMO = 3,
  RESULT_FLAG_NET_GAME = 4,
  RESULT_FLAG_PEER_DONE = 5,
};
enum ResultListKind : int32_t {
  RESULT_LIST_YAKU = 1,
  RESULT_LIST_WINNING_HAND = 2,  // special copies stored as their plain code
  RESULT_LIST_DORA_INDICATORS = 3,
  RESULT_LIST_ENTRY = 4,         // the core entries by their old index (see GetRoundResultField)
  RESULT_LIST_SCORES_BEFORE = 5,
};

// One field by id; a field that other modules also keep goes into all its
// copies (the winner into every winner copy). Ids 4, 5 and unknown ids change
// nothing.
void SetRoundResultField(int32_t field, int32_t value);
// 2 discarder, 3 seat mode, 4 side-one wins, 5 side-two wins, anything else 0.
int32_t GetRoundResultField(int32_t kind);
void SetResultFlag(int32_t kind, uint8_t value, int32_t index);
void SetResultAutoConfirm(uint8_t value);
// Out-of-range indexes change nothing.
void SetResultListEntry(int32_t value, int32_t kind, int32_t index);
void ClearResultWinCounts();

// Start of every hand.
void ClearResultYakuList();
void ClearResultWinningHand();
// Every hand's result starts from nothing: the winning hand, the discarder,
// the payments and the counts. A ron sets no shares and a false win of two
// seats one, so whatever an earlier hand left there would go out with them.
void ClearResultForHand();
// handCodeCounts from winning-hand entries 0..12, copied to DoraChangeCounts.
void CountResultHandTiles();

// Points the rules engine's hooks at this module: the result field writer,
// the hand-start clear of the winning hand, and (unless already set) the
// number text the panel draws. Call once before the first hand.
void InstallRoundResultHooks();
// Start-of-run values (tests, a fresh run).
void ResetRoundResult();
