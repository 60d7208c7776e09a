// Exhaustive draw: the screen that shows every hand with its tenpai or
// noten caption, then the noten payments, honba or the next round, and the
// end-of-match test.
#pragma once

#include <array>
#include <cstdint>

#include "rules/match_state.h"
#include "rules/tile_codes.h"

inline constexpr int REVEALED_ROW_ENTRIES = 20;

// The exhaustive-draw module's record. Its copies of the seat mode, dealer
// and scores are the EXHAUSTIVE_DRAW copies in rules/match_state.h.
struct ExhaustiveDrawResult {
  uint8_t peerConfirmed = 0;  // the network peer confirmed its draw screen
  SeatBytes tenpai{};         // seats 1..4
  uint8_t netGame = 0;
  uint8_t autoConfirm = 0;    // watch mode: the screen confirms on its first frame
  int32_t rowFill = 0;        // entries written into the row being collected
  // Per seat: the concealed tiles, then the meld tiles + 50.
  std::array<std::array<TileCode, REVEALED_ROW_ENTRIES>, SEAT_ROWS> rows{};
};
extern ExhaustiveDrawResult gExhaustiveDraw;

inline constexpr int32_t NET_DRAW_RESULT = 22;

// Fills a seat's row from its concealed tiles and its 16-entry meld list.
void FillRevealedRow(int32_t seat, const TileCode* concealed, int32_t lastConcealed,
                     const std::array<TileCode, 16>& melds);
void CollectRevealedHandTwoSeat(int32_t seat);
void SetDrawTenpaiFlag(int32_t seat, uint8_t flag);

// One frame of the screen.
void RunExhaustiveDrawScreen();
void DrawExhaustiveDrawScreen();
void DrawRevealedHandRow(int32_t seat, int32_t y);
void ApplyExhaustiveDrawPayments();
// Fills the outgoing medium message (values 34..41 kept).
void PackDrawResultMessage(int32_t* message /* 42 ints */);
// Start-of-run values (tests).
void ResetExhaustiveDraw();
