// Shared match state: every value that several modules keep a copy of, with
// the setters that write all copies at once.
//
// Sections
//   1. StateCopySet          the copy container
//   2. Copy indexes          which modules hold a copy of which value
//   3. The shared values     one StateCopySet per value
//   4. Records               RoundRecord, MatchProgress, hands, table rivers, hand-end flags
//   5. Setters               broadcast and counter setters
//   6. Per-hand resets
//
// The rule: a writer stores a value into every copy in one step (a setter
// below); a reader reads only its own module's copy, through the copy index
// named after that module. A write that touches only some copies is rare and
// says why in one line where it happens.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/tile_codes.h"

// ---------------------------------------------------------------------------
// 1. StateCopySet
// ---------------------------------------------------------------------------

// N named copies of one value. Copy is an enum class whose last member COUNT
// gives the number of copies.
template <typename T, typename Copy>
struct StateCopySet {
  static constexpr std::size_t kCopies = static_cast<std::size_t>(Copy::COUNT);
  std::array<T, kCopies> copies{};

  // A module's own copy, for reading.
  const T& Read(Copy c) const { return copies[static_cast<std::size_t>(c)]; }
  // A module's own copy, for the rare write that must touch one copy only.
  T& Own(Copy c) { return copies[static_cast<std::size_t>(c)]; }
  // Stores v into every copy.
  void Broadcast(const T& v) { copies.fill(v); }
  // Applies the same change to every copy (one row or cell of a table value).
  template <typename F>
  void ForEach(F&& change) {
    for (T& c : copies) change(c);
  }
  bool AllEqual() const {
    for (const T& c : copies)
      if (!(c == copies[0])) return false;
    return true;
  }
};

// ---------------------------------------------------------------------------
// 2. Copy indexes (one enum per value, named after the holding modules)
// ---------------------------------------------------------------------------

enum class SeatModeCopy {
  ROUND_RECORD, MATCH_PROGRESS, FURITEN, HAND_ANALYSIS, CALL_OPTIONS, EXHAUSTIVE_DRAW,
  STANDINGS, ROUND_RESULT, ITEMS, SKILLS, DICE, BALLOONS, COMPUTER_OPPONENT,
  TWO_SEAT_TABLE, TWO_SEAT_TURN,
  YAKU,  // the yaku module needs the seat mode for the last-tile yaku
  COUNT
};
enum class DealerCopy {
  MATCH_PROGRESS, FURITEN, EXHAUSTIVE_DRAW, YAKU, ROUND_RESULT, ITEMS, DICE,
  TWO_SEAT_TABLE, TWO_SEAT_TURN, FOUR_SEAT_TURN, NET_MATCH,
  POINTS,  // the points module tells a dealer's win by it
  COUNT
};
enum class SeatCharacterCopy {
  TWO_SEAT_TABLE, TWO_SEAT_TURN, FOUR_SEAT_TABLE, FOUR_SEAT_TURN, ROUND_RESULT,
  COMPUTER_OPPONENT, DICE, STANDINGS, BALLOONS, NET_MATCH, COUNT
};
enum class ActingSeatCopy {
  HAND_ANALYSIS, HAND_ANALYSIS_SECOND, CALL_OPTIONS, COMPUTER_OPPONENT, SKILLS,
  TWO_SEAT_TURN, FOUR_SEAT_TURN, NET_TWO_SEAT, NET_FOUR_SEAT, COUNT
};
enum class TurnPhaseCopy {
  HAND_ANALYSIS, TWO_SEAT_TURN, TWO_SEAT_CLAIM_MENU, TWO_SEAT_TURN_MENU, FOUR_SEAT_TURN,
  NET_TWO_SEAT, NET_FOUR_SEAT, COUNT
};
// Five per-seat tables; the two-seat turn menus read rows 1 and 2 of theirs.
enum class SeatIsComputerCopy {
  FOUR_SEAT_OWN_TURN, FOUR_SEAT_CLAIMS, FOUR_SEAT_AFTER_CALL, TWO_SEAT_CLAIMS,
  TWO_SEAT_DEAL, TWO_SEAT_TURN_MENU, COUNT
};
enum class ScoresCopy {
  SCORE_DIGITS, STANDINGS, ROUND_RESULT, EXHAUSTIVE_DRAW, MATCH_PROGRESS, NET_TABLE, COUNT
};
enum class SideTotalsCopy { FOUR_SEAT_TABLE, MATCH_PROGRESS, STANDINGS, ROUND_RESULT, COUNT };
enum class StickCopy { MATCH_PROGRESS, TWO_SEAT_TABLE, FOUR_SEAT_TABLE, ROUND_RESULT, COUNT };
enum class RoundsPlayedCopy { MATCH_PROGRESS, YAKU, COUNT };     // counted from 0
enum class RoundNumberCopy { TWO_SEAT_TABLE, FOUR_SEAT_TABLE, COUNT };  // counted from 1
enum class SideWinsCopy { MATCH_PROGRESS, ROUND_RESULT, COUNT };
enum class PresetDealFlagCopy {
  MATCH_PROGRESS, ROUND_RECORD, TWO_SEAT_TABLE, TWO_SEAT_TURN, FOUR_SEAT_TURN, COUNT
};
enum class PresetDealTableCopy { MATCH_PROGRESS, TWO_SEAT_TURN, FOUR_SEAT_TURN, COUNT };
enum class SpecialCopyRuleCopy {
  CALL_OPTIONS, ROUND_RECORD, TWO_SEAT_TURN, FOUR_SEAT_TURN, FOUR_SEAT_TABLE,
  FOUR_SEAT_TABLE_SECOND, STANDINGS, ROUND_RESULT, COUNT
};
enum class DoraIndicatorCopy {
  ROUND_RESULT, DICE, YAKU, HAND_ANALYSIS, TWO_SEAT_TABLE, FOUR_SEAT_TABLE, COUNT
};
enum class IndicatorRevealedCopy { ROUND_RESULT, YAKU, TWO_SEAT_TABLE, FOUR_SEAT_TABLE, COUNT };
enum class WallCopy { MATCH_PROGRESS, ROUND_RECORD, TWO_SEAT_TURN, FOUR_SEAT_TURN, SKILLS, COUNT };
enum class CurrentTileCopy { ROUND_RECORD, TWO_SEAT_TURN, FOUR_SEAT_TURN, HAND_ANALYSIS, KAN, COUNT };
enum class DiscardCountCopy { TWO_SEAT_TABLE, FOUR_SEAT_TABLE, YAKU, SKILLS, NET_MATCH, COUNT };
// The tile just discarded, as the calls test it. The two-seat claim copy is
// written only under the special-copy rule (it keeps the plain code there).
enum class OfferedTileCopy { CALL_OPTIONS, TWO_SEAT_CLAIMS, COUNT };
enum class ScoreDigitCopy { TWO_SEAT_TABLE, FOUR_SEAT_TABLE, STANDINGS, COUNT };
enum class FourSeatRiverCopy { FOUR_SEAT_TABLE, FOUR_SEAT_RIVERS, COUNT };

// ---------------------------------------------------------------------------
// 3. The shared values
// ---------------------------------------------------------------------------

inline constexpr int SEAT_ROWS = 5;  // per-seat tables are indexed by seat 1..4; row 0 unused
// A seat number that indexes the per-seat tables: 1..4 (never row 0).
inline constexpr bool IsSeat(int32_t seat) { return seat >= 1 && seat < SEAT_ROWS; }
inline constexpr int DORA_SLOTS = 8;

enum SeatModeValue : int32_t { SEAT_MODE_TWO = 1, SEAT_MODE_FOUR = 2 };

enum TurnPhase : int32_t {
  TURN_OWN_DRAWN = 1,   // the acting seat has drawn and chooses a discard or an action
  TURN_CLAIMS = 2,      // the other seats may call or win on the last discard
  TURN_AFTER_CALL = 3,  // the caller discards without drawing
  TURN_DRAW_NEXT = 4,   // the acting seat draws
};

using SeatInts = std::array<int32_t, SEAT_ROWS>;
using SeatBytes = std::array<uint8_t, SEAT_ROWS>;
using SideInts = std::array<int32_t, 3>;  // sides 1 and 2; cell 0 unused
using PresetDealRows = std::array<std::array<TileCode, HAND_SLOTS>, SEAT_ROWS>;
using DoraSlots = std::array<TileCode, DORA_SLOTS>;
using DoraRevealed = std::array<uint8_t, DORA_SLOTS>;
using WallSlots = std::array<TileCode, WALL_TILES>;
using ScoreDigitRows = std::array<std::array<int32_t, 10>, SEAT_ROWS>;  // cells 0..6 used

extern StateCopySet<int32_t, SeatModeCopy> gSeatMode;
extern StateCopySet<int32_t, DealerCopy> gDealerSeat;
extern StateCopySet<SeatInts, SeatCharacterCopy> gSeatCharacter;
extern StateCopySet<int32_t, ActingSeatCopy> gActingSeat;
extern StateCopySet<int32_t, TurnPhaseCopy> gTurnPhase;
extern StateCopySet<SeatBytes, SeatIsComputerCopy> gSeatIsComputer;
extern StateCopySet<SeatInts, ScoresCopy> gScores;
extern StateCopySet<SideInts, SideTotalsCopy> gSideTotals;
extern StateCopySet<int32_t, StickCopy> gRiichiSticks;
extern StateCopySet<int32_t, StickCopy> gHonba;
extern StateCopySet<int32_t, RoundsPlayedCopy> gRoundsPlayed;
extern StateCopySet<int32_t, RoundNumberCopy> gRoundNumber;
extern StateCopySet<SideInts, SideWinsCopy> gSideWins;
extern StateCopySet<uint8_t, PresetDealFlagCopy> gPresetDealFlag;
extern StateCopySet<PresetDealRows, PresetDealTableCopy> gPresetDealTable;
extern StateCopySet<uint8_t, SpecialCopyRuleCopy> gSpecialCopyRule;
extern StateCopySet<DoraSlots, DoraIndicatorCopy> gDoraIndicators;
extern StateCopySet<DoraRevealed, IndicatorRevealedCopy> gIndicatorRevealed;
extern StateCopySet<WallSlots, WallCopy> gWall;
extern StateCopySet<TileCode, CurrentTileCopy> gCurrentTile;
extern StateCopySet<int32_t, DiscardCountCopy> gDiscardCount;
extern StateCopySet<TileCode, OfferedTileCopy> gOfferedTile;
extern StateCopySet<ScoreDigitRows, ScoreDigitCopy> gScoreDigits;

// ---------------------------------------------------------------------------
// 4. Records
// ---------------------------------------------------------------------------

inline constexpr int RIVER_LEN = 30;  // a river row: positions 1..29 hold discards

// The wall module's record. Its seat mode, current tile, wall, special-copy
// rule and preset-deal flag are its copies in the sets above (ROUND_RECORD).
struct RoundRecord {
  std::array<TileCode, 4> kanReplacement{};  // wall slots 124..127
  int32_t kansMade = 0;                      // 1..4 this hand
  TileCode lastDiscard = 0;                  // also the tile a ron wins on
  int32_t readPosition = 0;                  // next live-wall slot to draw
  std::array<std::array<TileCode, RIVER_LEN>, SEAT_ROWS> rivers{};
  SeatInts discardCount{};  // also the position of the seat's last discard
  std::array<TileCode, HAND_SLOTS> handScratch{};
};
extern RoundRecord gRoundRecord;

// The progression module's own values. Its copies of shared values (scores,
// side totals, sticks, honba, dealer, seat mode, preset deal, wall, rounds
// played, wins) are the MATCH_PROGRESS copies of the sets above.
struct MatchProgress {
  uint8_t lastWonBySideOne = 0;
  int32_t storyChapter = 0;  // read as the opponent entry 0..13
  int32_t storyMoney = 0;
  uint8_t storyLoadMode = 0;
  uint8_t storyStartedFlag = 0;
  int32_t watchMode = 0;     // MatchWatchMode: 0 normal, 2 watch
  std::array<uint8_t, 2> netFlags{};
  int32_t specialEpisode = 0;
};
extern MatchProgress gMatchProgress;

// The tables' hand arrays (SeatHand): two-seat rows 1..2, four-seat rows 1..4.
struct SeatHands {
  std::array<std::array<TileCode, HAND_SLOTS>, 3> twoSeat{};
  std::array<std::array<TileCode, HAND_SLOTS>, SEAT_ROWS> fourSeat{};
};
extern SeatHands gSeatHands;

inline constexpr int TWO_SEAT_RIVER_LEN = 30;   // positions 1..29 hold discards
inline constexpr int FOUR_SEAT_RIVER_LEN = 30;  // positions 1..29 hold discards
using TwoSeatRiverRows = std::array<std::array<TileCode, TWO_SEAT_RIVER_LEN>, SEAT_ROWS>;
using FourSeatRiverRows = std::array<std::array<TileCode, FOUR_SEAT_RIVER_LEN>, SEAT_ROWS>;

// The tables' rivers and per-seat discard counts. The rules engine writes
// them at each discard; the tables draw them.
struct TableRivers {
  TwoSeatRiverRows twoSeat{};
  SeatInts twoSeatCount{};  // seats 1 and 2
  StateCopySet<FourSeatRiverRows, FourSeatRiverCopy> fourSeat;
  SeatInts fourSeatCount{};
};
extern TableRivers gTableRivers;

inline constexpr int TWO_SEAT_DISCARD_LIMIT = 36;   // the 36th discard exhausts the wall
inline constexpr int FOUR_SEAT_DISCARD_LIMIT = 70;

// The end-of-hand flags that the discards raise and the hand frames read.
struct HandEndFlags {
  uint8_t twoSeatHandWon = 0;
  uint8_t twoSeatWallExhausted = 0;  // after the 36th discard
  uint8_t twoSeatNearEnd = 0;        // after the 34th and the 35th
  uint8_t fourSeatHandWon = 0;
  uint8_t fourSeatWallExhausted = 0; // after the 70th discard
  uint8_t netNearEnd = 0;            // the network module's copies
  uint8_t netWallExhausted = 0;
  uint8_t netGame = 0;               // network-game flag of the discard counter
};
extern HandEndFlags gHandEndFlags;

// ---------------------------------------------------------------------------
// 5. Setters (arguments out of range change nothing)
// ---------------------------------------------------------------------------

void BroadcastSeatMode(int32_t mode);
void BroadcastDealerSeat(int32_t seat);
int32_t BroadcastActingSeat(int32_t seat);
int32_t BroadcastTurnPhase(int32_t phase);
void BroadcastSeatCharacter(int32_t character, int32_t seat);
void BroadcastSeatIsComputer(uint8_t flag, int32_t seat);
void BroadcastStartScore(int32_t points, int32_t side);
void BroadcastSpecialCopyRule(uint8_t flag);
void ClearRiichiSticks();
void ClearHonba();
void AddRiichiStick();
void AddHonba();
void AdvanceRound();
void ResetRoundCounters();
void BroadcastPresetDealFlag(uint8_t flag);
void BroadcastPresetDealTile(TileCode code, int32_t seat, int32_t slot);
void SetUpDeadWall();
void BroadcastDoraIndicator(TileCode code, int32_t slot);
void BroadcastIndicatorRevealed(uint8_t flag, int32_t slot);
void BroadcastWallTile(TileCode code, int32_t slot);
void BroadcastDiscardCount(int32_t count);
void ClearDiscardCounts();
void ClearWaitsAndTenpai();

// ---------------------------------------------------------------------------
// 6. Per-hand resets (before the deal)
// ---------------------------------------------------------------------------

void ResetTwoSeatHandState();
void ResetFourSeatHandState();

// Puts every value of this header back to its start-of-run state (tests and a
// fresh match set-up).
void ResetAllMatchState();
