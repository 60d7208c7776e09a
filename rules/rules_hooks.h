// The rules engine's calls up into match play, story, network and drawing
// code. The rules core links nothing above the kit's level, so those calls go
// through this one table, which the game fills at start-up. Every entry is
// null until then, and a null entry means "do nothing" (a getter answers 0):
// the rules core runs and tests alone.
#pragma once

#include <cstdint>

#include "rules/tile_codes.h"

struct RulesHooks {
  // --- Per-hand resets: state the tables and the round result own -------
  void (*clearRoundResultWinningHand)() = nullptr;
  void (*clearTwoSeatMelds)() = nullptr;        // meld records, counters, called positions
  void (*clearFourSeatMelds)() = nullptr;
  void (*clearRiichiAndIppatsu)(int32_t lastSeat) = nullptr;  // the tables' copies, seats 1..lastSeat
  void (*clearRiichiDiscardPositions)() = nullptr;  // both tables

  // --- Network ----------------------------------------------------------
  void (*setOutgoingDiscard)(TileCode tile) = nullptr;  // first value of the short message
  TileCode (*receivedDiscard)() = nullptr;              // last discard received from a peer
  void (*sendShortMessageCode)(int32_t code) = nullptr; // code := given, others as they stand, send
  void (*receiveNetMessage)() = nullptr;
  void (*resendPendingMessage)() = nullptr;
  void (*setNetTwoSeatTurnOption)(int32_t option, uint8_t flag) = nullptr;

  // --- Match play -------------------------------------------------------
  void (*setTwoSeatTurnOption)(int32_t option, uint8_t flag) = nullptr;
  void (*setFourSeatTurnOption)(int32_t option, uint8_t flag) = nullptr;
  void (*registerKan)(int32_t seat, TileCode tile) = nullptr;
  void (*registerAddedKan)(int32_t seat, TileCode tile) = nullptr;
  void (*takeWantedTile)(int32_t seat) = nullptr;
  void (*playEffectAnimation)(int32_t extraDelayMs, int32_t effect, int32_t frames) = nullptr;
  void (*showDefeatTalk)(int32_t line, int32_t picture) = nullptr;
  // One field of the round result by RoundResultField id (below).
  void (*setRoundResultField)(int32_t field, int32_t value) = nullptr;
  // The match's item state read by the kan skill of story stage 3.
  int32_t (*stageId)() = nullptr;
  uint8_t (*itemChosen)(int32_t index) = nullptr;
  uint8_t (*itemOwned)(int32_t index) = nullptr;
  void (*setItemOwned)(int32_t index, uint8_t flag) = nullptr;

  // --- Frame: input, pictures, music, text ------------------------------
  int32_t (*hoveredButtonId)() = nullptr;  // this frame's hovered button (discard slot)
  void (*playBgm)(int32_t musicId) = nullptr;
  void (*loadCatalogueImage)(int32_t imageId) = nullptr;
  // Draws zero-ended Shift-JIS text with the slot font (size 30) in black.
  void (*drawSlotFontText)(int32_t x, int32_t y, const char* text) = nullptr;
};

// Field ids of setRoundResultField that the rules engine writes.
enum RoundResultField : int32_t {
  ROUND_RESULT_POINTS_WON = 6,
  ROUND_RESULT_DEALER_SHARE = 7,
  ROUND_RESULT_NON_DEALER_SHARE = 8,
  ROUND_RESULT_TOTAL_PAYMENT = 9,
  ROUND_RESULT_DORA_COUNT = 10,
  ROUND_RESULT_YAKUHAI_COUNT = 11,
  ROUND_RESULT_FU = 17,
};

extern RulesHooks gRulesHooks;

// Calls a hook when it is set; otherwise does nothing and answers a zero value.
template <typename R, typename... P, typename... A>
inline R CallHook(R (*hook)(P...), A&&... args) {
  if (hook == nullptr) return R();
  return hook(static_cast<A&&>(args)...);
}
