// Skills in play: the wanted tile, the sure-win last tile, the dora change,
// the stacked wall and the network redeal. They change what a seat draws and
// what the dora is, and they keep every tile of the set in play: a tile they
// hand out comes from an undrawn pool slot of the wall, and the tile it
// replaces goes into that slot.
#pragma once

#include <array>
#include <cstdint>

#include "rules/tile_codes.h"

inline constexpr int SKILL_POOL_FIRST = 70;  // wall slots 70..120 are the skills' pool
inline constexpr int SKILL_POOL_LAST = 120;
inline constexpr int SKILL_EXCHANGE_FIRST = 105;  // exchange replacements: slot 105 + hand slot

struct SkillState {
  std::array<int32_t, 8> stackedTiles{};  // the last stacked wall's picks
  int32_t requestedKind = 0;              // 1..5 a stacked kind, 6 random
  int32_t lastStackedKind = 0;
  TileCode wantedA = 0;
  TileCode wantedB = 0;
  TileCode wantedResult = 0;
  TileCode doraChangeCode = 0;
  TileCode doraChangeIndicator = 0;
  uint8_t doraChangeFound = 0;
  uint8_t redealRequest = 0;  // the network redeal gives a stacked hand
  int32_t redealSeat = 0;     // to seat 1 (this side) or 2 (the peer)

  // The item dialog.
  int32_t dialogPage = 0;     // ItemDialogPage
  int32_t dialogSeatMode = 0;
  std::array<uint8_t, 16> exchangeSelected{};  // entries 3..15: hand slot entry - 3
  // River r's entry e at column 10 + e.
  std::array<std::array<TileCode, 40>, 4> takeRivers{};
  std::array<TileCode, HAND_SLOTS> peekRow{};
};
extern SkillState gSkills;

enum ItemDialogPage : int32_t {
  DIALOG_CONFIRM = 1,
  DIALOG_START_EXCHANGE_TWO_SEAT = 2,
  DIALOG_START_EXCHANGE_FOUR_SEAT = 3,
  DIALOG_HAND_SWAP_TWO_SEAT = 4,
  DIALOG_HAND_SWAP_FOUR_SEAT = 5,
  DIALOG_TAKE_DISCARD_TWO_SEAT = 6,
  DIALOG_TAKE_DISCARD_FOUR_SEAT = 7,
  DIALOG_CLOSED = 99,
};

// --- Skill dialogs (skill_dialogs.cpp) ---------------------------------------
// Modal until the page is DIALOG_CLOSED (or the window closes: SCENE_QUIT).
void RunItemDialog();
void DrawPeekRow(int y, int32_t seat);  // the seat's held slots of peekRow
void ShowOpponentHandTwoSeat();
void ShowOpponentHandsFourSeat();
void OpenTakeDiscardDialogTwoSeat();
void OpenTakeDiscardDialogFourSeat();
void OpenHandSwapDialogTwoSeat();
void OpenHandSwapDialogFourSeat();
// The hand swap itself: each selected concealed slot k of the seat's hand
// (entries 3..15 as in exchangeSelected) trades places with wall slot 105 + k
// in every copy, and the hand is sorted. The network peer repeats it.
void SwapHandTilesWithWallTwoSeat(int32_t seat, const std::array<uint8_t, 16>& selected);
// The take-a-discard choice: the tile becomes the drawn tile, the skill is
// used up.
void TakeRiverTile(TileCode code);
void ChooseNoExchangeTarget(int32_t seat);
void RunNoExchangeCountdown();
void DecrementNoExchangeTwoSeat();
void DecrementNoExchangeFourSeat(int32_t seat);

// --- Skills (skills.cpp) -------------------------------------------------------
// The acting seat's draw becomes the first wanted code found in the pool.
void TakeWantedTile(int32_t seat);
// At discard count 35 the drawing seat's current tile becomes a tile of its
// own wait row, taken from the pool.
void TakeSureWinLastTile(int32_t seat);
// The same at whatever count: the seat's current tile becomes the highest
// code of its wait row the pool can give.
void TakeSureWinTile(int32_t seat);
TileCode FindDoraChangeTile();
void ApplyDoraChange();
// The dora indicator that points at a code (the tile before it in dora order).
TileCode DoraIndicatorFor(TileCode code);
// Stacks the requested kind at the front of a fresh master wall and stores
// the balloon situation of the kind (7..11).
void BuildStackedWall();
// The network match's redeal once both sides' items are done: the stacked
// hand when requested, the wall rebuilt from the tiles neither hand holds,
// both hands and the wall sent to the peer as the state message.
void RedealAfterNetworkItems();
// The two-seat wall from slot 26 on shuffled again from the tiles neither
// hand holds (every wall copy), with the dead wall set up on it.
void RebuildTwoSeatWallAroundHands();
// The first undrawn pool slot holding the code, or -1.
int FindPoolSlot(TileCode code);
