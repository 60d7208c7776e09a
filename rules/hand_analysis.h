// Hand analysis: the test hand, waits, tenpai, the offers of seat 1's turn
// menu after a draw, the riichi discards, and the ron scan after a kan.
//
// The winning test itself is in winning_shape.h (pure, on count tables); this
// module loads a seat's tiles into its test hand and publishes the results.
// Seat hands are read from the tables' arrays (gSeatHands) by this module's
// seat-mode copy; its acting seat, current tile and seat mode are its
// HAND_ANALYSIS copies in match_state.h, its meld counts those in
// call_options.h.
#pragma once

#include <array>
#include <cstdint>

#include "rules/call_options.h"
#include "rules/match_state.h"
#include "rules/tile_codes.h"
#include "rules/winning_shape.h"

// ---------------------------------------------------------------------------
// Values with module copies
// ---------------------------------------------------------------------------

// Per seat 1..4 a row of wait flags by code. Rows have 45 cells because the
// call module's copy does; cells 0..43 are written.
using WaitRow = std::array<uint8_t, CALL_COUNT_CELLS>;
using WaitRows = std::array<WaitRow, SEAT_ROWS>;
enum class WaitTableCopy { HAND_ANALYSIS, SKILLS, CALL_OPTIONS, COUNT };
extern StateCopySet<WaitRows, WaitTableCopy> gWaitTable;

// Slots whose discard leaves seat 1 waiting (13 = the drawn tile).
extern StateCopySet<SlotMarks, TableMarksCopy> gRiichiDiscardMarks;

// Ids of seat 1's turn-menu options that the draw check sets.
enum TurnOptionId : int32_t {
  TURN_OPTION_OFFERS_READY = 1,
  TURN_OPTION_KAN = 2,
  TURN_OPTION_RIICHI = 3,
  TURN_OPTION_TSUMO = 4,
};

// The four-seat network engine's copy of the offers; the other three copies
// (two-seat table, four-seat table, two-seat network engine) are set through
// the hooks.
struct TurnOffers {
  uint8_t kan = 0;
  uint8_t riichi = 0;
  uint8_t tsumo = 0;
};
extern TurnOffers gNetFourSeatTurnOffers;

// ---------------------------------------------------------------------------
// The module's record
// ---------------------------------------------------------------------------

struct TestHand {
  std::array<TileCode, HAND_SLOTS> slots{};  // plain codes; past the last concealed slot 0
  int32_t melds = 0;                         // each counts as a complete set
  std::array<int32_t, TILE_COUNT_CELLS> counts{};
  int32_t candidate = 0;
};

struct HandAnalysis {
  TestHand test;
  std::array<uint8_t, TILE_COUNT_CELLS> completion{};  // this code completed the test hand
  HandShape shape;                                     // of the last success
  SeatBytes tenpai{};
  SeatBytes riichi{};   // this module's copy of each seat's riichi flag
  uint8_t tsumoFound = 0;  // the drawn tile completed seat 1's hand at the last draw check
};
extern HandAnalysis gHandAnalysis;

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------

int32_t LoadTestHand(int32_t seat);  // returns the last concealed index
void CountTestHand();
void ClearWaits();
// The winning test on the test hand plus a candidate (a special copy by its
// plain code); sets the candidate's completion flag and the shape on success.
void TestWinningShape(int32_t candidate);
// The winning test on a declared win: flags left by earlier wait searches
// (of any hand) are dropped first, so the shape read is the winner's own.
void TestDeclaredWinShape(int32_t candidate);
void FindWaits();
void RecomputeWaits();
// 19 when the current tile is among the seat's waits, else value.
int32_t CheckTenpai(int32_t seat, int32_t value);
void CheckDrawOptions();
void MarkRiichiDiscards();
// Hand-start clears (the game points the reset hooks at them): every wait
// row in all three copies; every tenpai flag; this module's riichi flags of
// seats 1..lastSeat.
void ClearWaitTables();
void ClearTenpaiFlags();
void ClearAnalysisRiichiFlags(int32_t lastSeat);
// The ron test after kan number k. Only an added kan can be robbed, only on
// the kan's own tile, and never by the seat that declared it.
void ScanKanRon(int32_t kanNumber);
