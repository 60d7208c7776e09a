// The shop that sells the rule-bending items, as the adventure hub, the
// free-match set-up and the extra scenarios run it: one frame of the shop per
// call, the flag its leave button raises, and which item rows it offers.
// Also the item and charm numbers that what is bought is kept under.
#pragma once

#include <cstdint>

// The rule-bending items a match can be played with.
enum ItemId : int32_t {
  ITEM_EXTRA_HAN = 3,
  ITEM_STACKING_CHARM = 4,
  ITEM_KAN_WANTED_TILE = 5,
  ITEM_FOG = 6,
  ITEM_DORA_CHANGE = 7,
  ITEM_LAST_TILE_WIN = 8,
  ITEM_IPPATSU_STICK = 9,
  ITEM_MAGIC_STONE = 10,
  ITEM_START_EXCHANGE = 11,
  ITEM_NO_EXCHANGE = 12,
  ITEM_PEEK = 13,
  ITEM_HAND_SWAP = 14,
  ITEM_TAKE_DISCARD = 15,
  ITEM_OLD_SCORING = 16,
};

// What the stacking charm stacks (StoryProgress.charmKind).
enum CharmKindValue : int32_t {
  CHARM_NONE = 0,
  CHARM_RANDOM = 1,  // the shop's charm
  CHARM_YAKUHAI = 2, // the shrine's charms, 2..6
  CHARM_ONE_SUIT = 3,
  CHARM_ALL_SIMPLES = 4,
  CHARM_TERMINALS_HONOURS = 5,
  CHARM_THREE_COLOURS = 6,
};

// Shop rows 4..17 carry items. Copy 0 is what the row buttons read, copy 1
// what the descriptions read; every writer sets both, and a flag is never
// taken back.
constexpr int kShopRowFirst = 4;
constexpr int kShopRowLast = 17;
constexpr int kShopFlagCopies = 2;
constexpr int kShopButtonFlags = 0;
constexpr int kShopDescriptionFlags = 1;
extern uint8_t ShopRowUnlockFlags[kShopFlagCopies][kShopRowLast + 1];

// Raised by the shop's leave button; whoever runs the shop clears it.
extern uint8_t ShopLeaveFlag;

struct ShopItem {
  int32_t item;    // ItemId
  int32_t price;
  int32_t sheetY;  // the row's button in "SHOPMENU.png"
  int32_t sheetHeight;
  int32_t y;       // where the row is drawn
  int32_t text;    // entry of ShopTable
  int32_t cellX;   // its 200x100 picture in "ZA2SKILL.png"
};
// Indexed by row 4..17; rows 0..3 are empty.
extern const ShopItem ShopItems[kShopRowLast + 1];

// One frame of the shop: clears, draws it and handles the frame's input
// (the caller draws the cursor and presents).
void RunShopScreen();
void DrawShopDescription();

// Both copies of one row (rows outside 4..17 are ignored).
void SetShopRowUnlocked(int32_t row, uint8_t flag);
// Rows 4 .. 3 + chapter (at most row 12) and the rows of the installed packs.
void UnlockShopRowsForChapter(int32_t chapter);

// The owned byte of an item in the live progress (nullptr for a number that
// is not an item).
uint8_t* OwnedItemByte(int32_t item);
// The row is unlocked and its item not yet owned (the charm row: no charm held).
bool IsShopRowOffered(int32_t row, int flagCopy);

// The hub's money copy, which the shop and the shrine spend from, written
// into every other copy of the story money.
void CopyHubMoneyToOtherCopies();
