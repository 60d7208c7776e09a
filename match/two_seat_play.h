// The two-seat table: deal and hand start, the per-frame driver and its turn
// phases, the turn and claim menus, melds and the call animation, sorting and
// the winning-hand collection, and the table drawing.
#pragma once

#include <cstdint>

#include "rules/tile_codes.h"

// --- Hand start and deal (two_seat_deal.cpp) --------------------------------
void DealTwoSeatHand();
void StartTwoSeatHand();

// --- Per-frame driver (two_seat_frame.cpp) -----------------------------------
void RunTwoSeatHandFrame();
void RunDrawPhaseTwoSeat();
void DispatchOwnTurnTwoSeat();
void DispatchClaimsTwoSeat();
void DiscardAfterCallTwoSeat();
// The exhaustive draw's view of the hands: revealed rows and tenpai flags.
void PrepareExhaustedHandTwoSeat();

// --- Turn menus and riichi (two_seat_turn.cpp) --------------------------------
void RunPlayerTurnTwoSeat();
void RunOpponentTurnTwoSeat();
void ApplyTurnChoiceTwoSeat();
void SetTwoSeatTurnOption(int32_t option, uint8_t value);
void ChooseRiichiDiscardTwoSeat();
// The riichi and its discard from button id 3..16, as the riichi page takes them.
void DeclareRiichiDiscardTwoSeat(int32_t id);
void ApplyRiichiDiscardTwoSeat();
void SetSeatRiichi(int32_t seat, uint8_t flag);
// The tsumo of a seat: flags, winner, winning hand, yaku, cut-in, hand won.
void DeclareTsumoTwoSeat(int32_t seat);
// Keyboard up and down over 0..bound, with the game's 300 ms step.

// --- Claim menus (two_seat_claims.cpp) -----------------------------------------
void RunClaimMenuSeat1TwoSeat();
void RunClaimMenuSeat2TwoSeat();
// A ron: winner, discarder, winning hand, yaku, cut-in, hand won.
void DeclareRonTwoSeat(int32_t winner, int32_t discarder);

// --- Melds and the call animation (two_seat_melds.cpp) -------------------------
void RegisterChi(TileCode runStart, int32_t seat);
void RegisterPon(int32_t seat);
void RegisterKan(int32_t seat, TileCode tile);
void RegisterAddedKan(int32_t seat, TileCode tile);
void RegisterChiFromPartners();
void RegisterChiFromTiles(TileCode t1, TileCode t2, TileCode t3, int32_t seat);
void RecordMeld(int32_t seat, TileCode t1, TileCode t2, TileCode t3, int32_t meld);
// The chi partner dialog; false when a right click cancelled it (the
// player's pass), true after a chi or a closed window.
bool ChooseChiPartnersTwoSeat();
void ChooseKanTileTwoSeat();
// Seat 1's kan of the tile at button id 3..16, as the kan page takes it.
void DeclareKanAtSlotTwoSeat(int32_t id);
// The kan page's choice of a tile's slot; false when no flagged slot holds it.
bool DeclareKanOfTileTwoSeat(TileCode tile);
void DrawMeldsTwoSeat();
void PlayCallAnimationTwoSeat(int32_t seat, int y, int32_t situation, int32_t fourTiles);
void CopyTwoSeatMeldTiles(int32_t seat);
void ClearTwoSeatMelds();  // meld records and called positions

// --- Sorting and the winning hand (two_seat_sort.cpp) --------------------------
void SortTwoSeatHand(int32_t seat);
void SortAndAnalyzeTwoSeatHands();
void CollectTwoSeatWinningHand(int32_t seat);
void CopyTwoSeatRivers();
void ScanRiversForWinTwoSeat(int32_t seat);

// --- Table drawing, hand buttons, rivers (two_seat_table.cpp) ------------------
void DrawTwoSeatTable();
void DrawRoundIndicator(int y, int x);
void DrawDeadWall(int y, int x);
void DrawStickCounters(int x, int y);
void DrawRemainingDrawBar();
void SetLastDiscardCalledTwoSeat(int32_t seat);
void DrawTwoSeatHandButtons();
void DrawOpponentHandButtonsTwoSeat();
void DrawRiversTwoSeat();
void DrawRiverSlotTwoSeat(int32_t slotId, TileCode code);
