// The adventure's shop as the free-match set-up reaches it: one frame of the
// shop per call, the flag its leave button raises, and which item rows it
// offers.
#pragma once

#include <cstdint>

// Shop rows 4..17 carry items; a row is offered while its flag is 1. The
// shop and the hub keep one copy each and every writer sets both.
constexpr int kShopRowFirst = 4;
constexpr int kShopRowLast = 17;
constexpr int kShopFlagCopies = 2;
extern uint8_t ShopRowUnlockFlags[kShopFlagCopies][kShopRowLast + 1];

// Raised by the shop's leave button; whoever runs the shop clears it.
extern uint8_t ShopLeaveFlag;

// One frame of the shop: draws it and handles the frame's input.
void RunShopScreen();

// Both copies of one row (rows outside 4..17 are ignored).
void SetShopRowUnlocked(int32_t row, uint8_t flag);
