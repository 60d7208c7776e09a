// The free match outside the story: the set-up wizard (mode, seats, the shop,
// the player's own character, network join or host) and the character grid
// on which the seats' characters are picked, seat 1 first. The grid is a
// title page of its own and also the set-up's character step; both share the
// record below, which lives for the whole run.
#pragma once

#include <cstdint>

enum FreeMatchMode : int32_t {
  FREE_MODE_PLAY = 1,
  FREE_MODE_WATCH = 2,    // the computer plays seat 1 too
  FREE_MODE_NETWORK = 3,
};

enum FreeMatchSeats : int32_t {
  FREE_SEATS_TWO = 1,
  FREE_SEATS_FOUR = 2,
};

enum FreeMatchSetupStep : int32_t {
  SETUP_STEP_MODE = 1,
  SETUP_STEP_SEATS = 2,
  SETUP_STEP_START = 3,
  SETUP_STEP_SHOP = 5,
  SETUP_STEP_OWN_CHARACTER = 6,
  SETUP_STEP_NETWORK = 8,
};

constexpr int kGridSlots = 16;   // slots 1..16; 15 and 16 belong to add-on packs 3 and 4
constexpr int kGridPicks = 4;

struct FreeMatchSetupRecord {
  int32_t step = SETUP_STEP_MODE;
  int32_t modeOption = 0;          // FreeMatchMode, 0 before a choice
  int32_t seatOption = 0;          // FreeMatchSeats, 0 before a choice
  uint8_t leave = 0;               // ends the set-up's loop
  uint8_t moneyInitialised = 0;    // the play money is given once per run
  int32_t picks[kGridPicks] = {};  // grid slots in seat order, 0 = empty
  int32_t pickCount = 0;
  uint8_t picked[kGridSlots + 1] = {};  // by grid slot 1..16
  uint8_t picksComplete = 0;
  int32_t gridSeatCount = 0;       // FreeMatchSeats, copied when the grid opens
  uint8_t gridSetupMode = 0;       // 1 while the grid is the set-up's character step
  uint8_t setupPickMade = 0;       // the player's own character was chosen there
};
extern FreeMatchSetupRecord FreeMatchSetup;

// MENU_FREE_MATCH_SETUP: runs the wizard's own frames until it is left.
void RunFreeMatchSetup();
// The same one frame at a time (the loop above is these two): Begin once on
// entry, then Frame until it answers false. RunFreeMatchSetup also clears
// the grid's set-up mode on the way out.
void BeginFreeMatchSetup();
bool FreeMatchSetupFrame();

// MENU_CHARACTER_GRID and the set-up's character step: one frame, drawn and
// acted on but not presented.
void RunCharacterGrid();

// Seats the picks and hands over to the match scene.
void StartFreeMatch();

// The CharacterId of grid slot 1..16; 0 for any other slot.
int32_t GetGridCharacter(int32_t slot);
// The grid slot a button id names (ids 3..16 slots 1..14, 17 slot 15, 21
// slot 16); 0 for any other id.
int32_t GridSlotOfButton(int32_t buttonId);

void PickHoveredSlot();
void FinishGridPick();
void ResetGridPicks();
void DrawPickPlate(int32_t slot, int32_t pick, int x, int y);
void DrawSetupModeOptions(bool withButtons);
void DrawSetupSeatOptions(bool withButtons);
