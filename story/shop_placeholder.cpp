// Stand-in for the shop until the adventure's shop is built: the player walks
// through it with nothing bought. Delete this file when the real shop lands.
#include "story/shop.h"

uint8_t ShopRowUnlockFlags[kShopFlagCopies][kShopRowLast + 1] = {};
uint8_t ShopLeaveFlag = 0;

void RunShopScreen() { ShopLeaveFlag = 1; }

void SetShopRowUnlocked(int32_t row, uint8_t flag) {
  if (row < kShopRowFirst || row > kShopRowLast) return;
  for (auto& copy : ShopRowUnlockFlags) copy[row] = flag;
}
