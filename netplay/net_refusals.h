// Why a peer's move is refused. The log names the check a move failed by
// these texts, and the wire document lists them for the writer of a peer:
// one list, so that what a peer reads there is what a log will say.
#pragma once

#include <cstdint>

enum NetRefusal : int32_t {
  NET_REFUSAL_NONE = 0,
  // Whether the move may come now, and from that side (both tables).
  NET_REFUSAL_NO_HAND,
  NET_REFUSAL_HAND_WON,
  NET_REFUSAL_HOST_CODE_FROM_CLIENT,
  NET_REFUSAL_CLIENT_CODE_FROM_HOST,
  NET_REFUSAL_WIN_ANSWER_FROM_HOST,
  NET_REFUSAL_OUT_OF_TURN,
  NET_REFUSAL_ANSWER_OWED,
  NET_REFUSAL_ANSWER_UNASKED,
  // Four seats: whose move it is.
  NET_REFUSAL_ANOTHER_SEATS_MOVE,
  NET_REFUSAL_OWN_MOVE_BACK,
  NET_REFUSAL_ANOTHER_SEATS_TURN,
  NET_REFUSAL_CLAIM_OUTCOME,
  NET_REFUSAL_UNUSED_CODE,
  // What the move holds, against this side's copy of the table.
  NET_REFUSAL_NO_DRAWN_TILE,
  NET_REFUSAL_DRAWN_TILE_AFTER_CALL,
  NET_REFUSAL_WRONG_DRAWN_TILE,
  NET_REFUSAL_TILE_NOT_IN_HAND,
  NET_REFUSAL_DISCARD_OF_OWN_SEAT,
  NET_REFUSAL_NOT_A_TILE,
  NET_REFUSAL_RIVER_FULL,
  NET_REFUSAL_DISCARD_COUNT,
  NET_REFUSAL_RIICHI_PLACE,
  NET_REFUSAL_KAN_AFTER_CALL,
  NET_REFUSAL_KAN_OF_OWN_SEAT,
  NET_REFUSAL_KAN_CANNOT_BE_MADE,
  NET_REFUSAL_WRONG_REPLACEMENT,
  NET_REFUSAL_CHI_WITHOUT_RUN,
  NET_REFUSAL_CHI_CANNOT_BE_MADE,
  NET_REFUSAL_PON_CANNOT_BE_MADE,
  NET_REFUSAL_TSUMO_AFTER_CALL,
  NET_REFUSAL_TSUMO_OF_OWN_SEAT,
  NET_REFUSAL_INCOMPLETE_WIN,
  NET_REFUSAL_SWAP_OUT_OF_TURN,
  NET_REFUSAL_SWAP_PAST_HAND,
  NET_REFUSAL_SWAP_OTHER_HAND,
  NET_REFUSAL_ITEM_OUT_OF_TIME,
  // Four seats: a claim answer the host drops (the match goes on).
  NET_REFUSAL_CLAIM_UNOWED,
  NET_REFUSAL_CLAIM_MISFIT,
  NET_REFUSAL_COUNT
};

// The text of a refusal; "" for NET_REFUSAL_NONE or an id out of range.
const char* NetRefusalText(NetRefusal why);
