// The four-seat table: the match scene's four-seat steps, deal and hand
// start, the per-frame driver and its turn phases, the turn and claim menus,
// melds, tile choices and the call animation, sorting and the winning-hand
// collection, rivers and the table drawing.
//
// Seat 1 is the player at the bottom, seat 2 on the right, seat 3 at the top,
// seat 4 on the left. Values the rules engine shares between modules stay in
// rules/match_state.h; the riichi flags and riichi-discard marks share the
// storage of gTwoSeatHand (match/match_state.h), which every riichi writer
// and the hand resets already keep for all four seats, and the meld records
// are gMelds, which the shared meld registration writes for any seat.
//
// Sections
//   1. The module's own values
//   2. Match-scene steps, deal and hand start (four_seat_frame.cpp)
//   3. Turn menus (four_seat_turn.cpp)
//   4. Claim menus (four_seat_claims.cpp)
//   5. Melds, choices, call animation, sorting (four_seat_melds.cpp)
//   6. Table drawing, hands, small tiles, rivers (four_seat_table.cpp)
#pragma once

#include <array>
#include <cstdint>

#include "rules/match_state.h"
#include "rules/tile_codes.h"

// ---------------------------------------------------------------------------
// 1. The module's own values
// ---------------------------------------------------------------------------

// Four-seat turn-menu option ids beyond the shared 1..9.
enum FourSeatTurnOptionId : int32_t {
  TURN_OPTION_HAND_SWAP_FOUR_SEAT = 10,
  TURN_OPTION_TAKE_DISCARD_FOUR_SEAT = 11,
  TURN_OPTION_EPISODE_MATCH = 12,
};
inline constexpr int FOUR_SEAT_TURN_OPTION_COUNT = 13;  // ids 1..12

// Four-seat turn buttons beyond the shared 16..22.
enum FourSeatTurnButton : int32_t {
  BUTTON_TARGET_SEAT2 = 23,
  BUTTON_TARGET_SEAT3 = 24,
  BUTTON_TARGET_SEAT4 = 25,
  BUTTON_HAND_SWAP_FOUR_SEAT = 26,
  BUTTON_TAKE_DISCARD_FOUR_SEAT = 27,
};

struct FourSeatState {
  // Turn menu (ids of FourSeatTurnOptionId and TurnOptionId index it).
  std::array<uint8_t, FOUR_SEAT_TURN_OPTION_COUNT> options{};
  uint8_t skillMenuOpen = 0;
  uint8_t targetChoiceOpen = 0;
  SeatBytes noExchangeTarget{};
  SeatInts noExchangeCountdown{};
  int32_t episodeMatch = 0;  // 1..4 in the special episodes

  // Hand in play.
  int32_t lastDiscarder = 0;  // the seat whose discard is offered
  int32_t choiceMode = 1;     // 1 own turn (the drawn tile takes part), 2 claims
  TileCode chiRunStart = 0;   // the last chi choice's run (read by the network engine)
  uint8_t netChiOnly = 0;     // network: the chi choice only reports its run
  uint8_t netGame = 0;        // network: the engine routes each discard, not the table
  TileCode netKanTile = 0;

  // Deal.
  uint8_t stackedWall = 0;
  SeatBytes stackedHand{};
  uint8_t firstHandDealt = 0;
  int32_t diceDealer = 0;  // the dealer the match start's dice chose

  // Drawing: faces shown per seat, the river pass, the river fog.
  SeatBytes faceUp{};
  uint8_t riverPass = 0;
  uint8_t riverFog = 0;
  int32_t fogOpacity = 0;
};
extern FourSeatState gFourSeat;

// ---------------------------------------------------------------------------
// 2. Match-scene steps, deal and hand start, the frame (four_seat_frame.cpp)
// ---------------------------------------------------------------------------

void StartFourSeatMatchStep();  // MATCH_START_FOUR_SEAT
// What every four-seat match start sets (the episodes' too): counters and
// points, the seats by the watch mode, no earlier item or stage rule.
void PrepareFourSeatMatchStart();
void NewFourSeatHandStep();     // MATCH_NEW_HAND_FOUR_SEAT
void RunFourSeatHandFrame();    // MATCH_PLAY_FOUR_SEAT

void DealFourSeatHand();
void StartFourSeatHand();
void DispatchOwnTurnFourSeat();
void DispatchClaimsFourSeat();
void DiscardAfterCallFourSeat();
void RunDrawPhaseFourSeat();
void OfferDiscardFourSeat(int32_t discarder);
void DrawFourSeatHandButtons();
void DrawSideSeatHandButtons(int32_t seat);
void CollectRevealedHandFourSeat(int32_t seat);
// Every revealed row and the four seats' tenpai for the exhaustive draw.
void PrepareExhaustedHandFourSeat();
// Points the rules engine's four-seat hooks at this module.
void InstallFourSeatHooks();
// Start-of-run values of gFourSeat (tests, a fresh run).
void ResetFourSeatState();
// The values of gFourSeat that belong to one match; every four-seat match
// start clears them.
void ResetFourSeatMatchState();

// ---------------------------------------------------------------------------
// 3. Turn menus (four_seat_turn.cpp)
// ---------------------------------------------------------------------------

void RunSeatTurnFourSeat();
// The start of a turn-menu frame of seat 1: input, the cursor over 0..27,
// the hand's hot-spots; a right click clears the hover.
void StartSeatTurnInput();
int32_t RunSideSeatTurnFourSeat(int32_t seat);
int32_t SetFourSeatTurnOption(int32_t option, uint8_t value);
void DeclareTsumoFourSeat(int32_t seat);

// ---------------------------------------------------------------------------
// 4. Claim menus (four_seat_claims.cpp)
// ---------------------------------------------------------------------------

void RunClaimMenuFourSeat();
// The start of a claim-menu frame: input, the hover wrapped to 0..7.
void StartClaimMenuInput();
void RunSideSeatClaimMenuFourSeat(int32_t seat);
// The ron of `seat` on the last discard (or on a robbed kan's tile).
void DeclareRonFourSeat(int32_t seat);
int32_t NextSeatAfterDiscarder();

// ---------------------------------------------------------------------------
// 5. Melds, choices, call animation, sorting (four_seat_melds.cpp)
// ---------------------------------------------------------------------------

void ClearFourSeatMelds();
void RecordChiCalledPositionFourSeat(TileCode calledTile, int32_t seat, int32_t meld);
void CopyFourSeatMeldTiles(int32_t seat);  // into gMelds.drawScreenList
void DrawMeldsFourSeat();
void PlayCallAnimationFourSeat(int32_t meld, int32_t seat, int line, int32_t situation);
void ChooseRiichiDiscardFourSeat();
void ChooseChiPartnersFourSeat();
void ChooseKanTileFourSeat();
void DrawChoiceHandButtonsFourSeat();

void SortFourSeatHand(int32_t seat);
void SortAndAnalyzeFourSeatHands();
void CollectFourSeatWinningHand(int32_t seat);
void CopyFourSeatRiversToSkills();
void SetLastDiscardCalledFourSeat(int32_t seat);
extern std::array<std::array<TileCode, FOUR_SEAT_RIVER_LEN>, SEAT_ROWS> gFourSeatSkillsRivers;

// ---------------------------------------------------------------------------
// 6. Table drawing, hands, small tiles, rivers (four_seat_table.cpp)
// ---------------------------------------------------------------------------

inline constexpr int SMALL_TILE_W = 34;
inline constexpr int SMALL_TILE_H = 48;

void DrawFourSeatTable();
int DrawSmallTile(TileCode code, int y, int x);
int DrawSmallTileRight(TileCode code, int y, int x);
int DrawSmallTileTop(TileCode code, int y, int x);
int DrawSmallTileLeft(TileCode code, int y, int x);
void DrawHandFourSeat(int32_t seat);
void DrawRiverFourSeat(int32_t seat);
void DrawRiverSlotFourSeat(int32_t seat, int32_t entry, TileCode code);
void DrawSeatPanelsFourSeat();
void DrawSeatNamePlateFourSeat(int y, int32_t character);
void DrawSeatFaceFourSeat(int32_t character, int y);
void DrawSeatScoreFourSeat(int32_t seat, int y);
void DrawStickAndHonbaFourSeat();
void DrawRoundIndicatorFourSeat();
void DrawWallRemainderFourSeat();
void DrawDeadWallFourSeat();
void DrawSeatWindsFourSeat();
void DrawSpecialRuleGaugesFourSeat();
