// kit_handles.cpp - handle numbers: kind, check number and slot in one int.
#include "platform/kit_internal.h"

namespace {

constexpr int kSlotBits = 12;
constexpr int kCheckBits = 12;
constexpr int kCheckMask = (1 << kCheckBits) - 1;

// Check numbers keep counting across tables and kit restarts, so a handle
// from an earlier run of the kit is stale too.
uint16_t g_nextCheck = 1;

int MakeHandle(int kind, int check, int slot) {
  return (kind << (kSlotBits + kCheckBits)) | (check << kSlotBits) | slot;
}

}  // namespace

void KitHandleTableInit(KitHandleTable& table, int kind) {
  table.kind = kind;
  table.check.assign(KIT_MAX_SLOTS, 0);
  table.used.assign(KIT_MAX_SLOTS, 0);
}

int KitHandleAlloc(KitHandleTable& table) {
  if (table.used.empty()) KitHandleTableInit(table, table.kind);
  for (int slot = 0; slot < KIT_MAX_SLOTS; ++slot) {
    if (table.used[slot]) continue;
    uint16_t check = g_nextCheck;
    g_nextCheck = static_cast<uint16_t>((g_nextCheck % kCheckMask) + 1);   // 1..4095, never 0
    table.used[slot] = 1;
    table.check[slot] = check;
    return MakeHandle(table.kind, check, slot);
  }
  return -1;
}

int KitHandleSlot(const KitHandleTable& table, int handle) {
  if (handle <= 0 || table.used.empty()) return -1;
  int kind = handle >> (kSlotBits + kCheckBits);
  int check = (handle >> kSlotBits) & kCheckMask;
  int slot = handle & ((1 << kSlotBits) - 1);
  if (kind != table.kind || !table.used[slot] || table.check[slot] != check) return -1;
  return slot;
}

int KitHandleFree(KitHandleTable& table, int handle) {
  int slot = KitHandleSlot(table, handle);
  if (slot < 0) return -1;
  table.used[slot] = 0;
  return 0;
}

int KitHandleOfSlot(const KitHandleTable& table, int slot) {
  if (slot < 0 || slot >= static_cast<int>(table.used.size()) || !table.used[slot]) return -1;
  return MakeHandle(table.kind, table.check[slot], slot);
}
