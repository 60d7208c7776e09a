// What a received message may hold: every value in its field's range before
// the game sees it. A peer running this build never sends anything else, so
// a message that fails here is damage or a stranger's and is dropped whole.
//
// Sections
//   1. Value kinds
//   2. Short messages by code
//   3. Medium messages by kind
//   4. Deal and state
#include "netplay/net_checks.h"

#include <array>

#include "frame/frame_state.h"
#include "frame/free_match_setup.h"
#include "netplay/net_four_seat.h"
#include "netplay/net_match.h"
#include "netplay/netplay_state.h"
#include "rules/tile_codes.h"
#include "rules/winning_shape.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Value kinds
// ---------------------------------------------------------------------------

enum Kind : uint8_t {
  ZERO,        // an unnamed field: 0
  TILE,        // a plain tile code
  TILE_OR_0,   // a plain tile code, or 0 where there is none
  BOOL,        // 0 or 1
  COUNTER,     // a move counter 0..99
  DISCARDS,    // a discard count 0..40
  OPTIONS,     // NetCallOptions
  CHOICE,      // NetCallChoice 24..28
  EFFECT,      // NET_ITEM_EFFECT 1..8
  CHARACTER,   // a CharacterId
  POINTS,      // table points and payments
  ROW_TILE,    // a revealed-row entry: 0, a tile, a called tile (+50) or 99
  YAKU,        // a YakuId or 0
  SMALL,       // counts of yakuhai and dora 0..60
  FU,          // 0..200
  SEAT_OR_0,   // 0..4
  SEAT,        // 1..4
  ANY_CHAR,    // the four-seat character list: 0 or a CharacterId
};

bool IsKnownCharacter(int32_t id) { return IsKnownNetCharacter(id); }

bool InRange(Kind kind, int32_t v) {
  switch (kind) {
    case ZERO: return v == 0;
    case TILE: return IsPlainTile(v);
    case TILE_OR_0: return v == 0 || IsPlainTile(v);
    case BOOL: return v == 0 || v == 1;
    case COUNTER: return v >= 0 && v <= 99;
    case DISCARDS: return v >= 0 && v <= 40;
    case OPTIONS: {
      // The call options the engines themselves read: one table of them.
      bool chi = false, pon = false, kan = false, win = false;
      return NetCallOptionFlags(v, chi, pon, kan, win);
    }
    case CHOICE: return v >= NET_CALL_CHI && v <= NET_CALL_PASS;
    case EFFECT: return v >= NET_EFFECT_EXTRA_HAN && v <= NET_EFFECT_NO_EXCHANGE;
    case CHARACTER: return IsKnownCharacter(v);
    case POINTS: return v >= -1000000 && v <= 1000000;
    case ROW_TILE:
      return v == 0 || v == TILE_EMPTY_SLOT || IsPlainTile(v) || IsPlainTile(v - CALLED_TILE_OFFSET);
    case YAKU: return v >= 0 && v <= 49;
    case SMALL: return v >= 0 && v <= 60;
    case FU: return v >= 0 && v <= 200;
    case SEAT_OR_0: return v >= 0 && v <= 4;
    case SEAT: return v >= 1 && v <= 4;
    case ANY_CHAR: return v == 0 || IsKnownCharacter(v);
  }
  return false;
}

// ---------------------------------------------------------------------------
// 2. Short messages by code: f1..f5 (f6 is the stream number)
// ---------------------------------------------------------------------------

struct ShortRule {
  int32_t code;
  Kind f[5];
};

constexpr ShortRule kShortRules[] = {
    {NET_TWO_HOST_DISCARD, {TILE, COUNTER, DISCARDS, TILE_OR_0, ZERO}},       // host discard
    {NET_TWO_HOST_DISCARD_CALLABLE, {TILE, OPTIONS, DISCARDS, TILE_OR_0, ZERO}},       // host discard the client may call
    {NET_TWO_HOST_RIICHI_CALLABLE, {TILE, OPTIONS, DISCARDS, TILE_OR_0, ZERO}},       // host riichi discard, callable
    {NET_TWO_HOST_RIICHI_DISCARD, {TILE, ZERO, ZERO, TILE_OR_0, ZERO}},              // host riichi discard: f4 the drawn tile
    {NET_TWO_DISCARD, {TILE, COUNTER, TILE_OR_0, BOOL, ZERO}},           // discard: f3 the drawn tile, f4 riichi
    {NET_TWO_KAN, {TILE, TILE_OR_0, ZERO, ZERO, ZERO}},              // kan
    {NET_TWO_CLIENT_TSUMO, {TILE, ZERO, ZERO, ZERO, ZERO}},                   // client tsumo
    {NET_TWO_CALL_RESPONSE, {CHOICE, TILE_OR_0, TILE_OR_0, TILE_OR_0, ZERO}},  // call response
    {NET_ITEMS_DONE, {ZERO, ZERO, ZERO, ZERO, ZERO}},
    {NET_ITEMS_DONE_ALT, {ZERO, ZERO, ZERO, ZERO, ZERO}},
    {NET_ITEM_EFFECT, {EFFECT, ZERO, ZERO, ZERO, ZERO}},
    {NET_DRAW_CONFIRMED, {ZERO, ZERO, ZERO, ZERO, ZERO}},
    {NET_GOTO_STANDINGS, {ZERO, ZERO, ZERO, ZERO, ZERO}},
    {NET_NEXT_ROUND, {ZERO, ZERO, ZERO, ZERO, ZERO}},
    {NET_QUIT_TO_TITLE, {ZERO, ZERO, ZERO, ZERO, ZERO}},
    {NET_PEER_READY, {ANY_CHAR, ANY_CHAR, ANY_CHAR, ANY_CHAR, ZERO}},
};

// The four-seat match's moves share some codes with the two-seat ones but
// lay their fields out differently; seats are network seats.
constexpr ShortRule kFourSeatShortRules[] = {
    {NET_FOUR_HOST_RIICHI_DISCARD, {TILE, COUNTER, TILE_OR_0, ZERO, DISCARDS}},        // host riichi discard: f3 drawn, f5 place
    {NET_FOUR_HOST_DISCARD, {TILE, COUNTER, TILE_OR_0, ZERO, ZERO}},            // host discard
    {NET_FOUR_HOST_DISCARD_CALLABLE, {TILE, OPTIONS, TILE_OR_0, SEAT, ZERO}},            // a discard the receiver may call
    {NET_FOUR_HOST_RIICHI_CALLABLE, {TILE, OPTIONS, TILE_OR_0, SEAT, DISCARDS}},        // a riichi discard the receiver may call
    {NET_FOUR_DISCARD_SEAT2, {TILE, COUNTER, TILE_OR_0, ZERO, ZERO}},            // discards of seats 2, 3, 4
    {NET_FOUR_DISCARD_SEAT2 + 1, {TILE, COUNTER, TILE_OR_0, ZERO, ZERO}},
    {NET_FOUR_DISCARD_SEAT2 + 2, {TILE, COUNTER, TILE_OR_0, ZERO, ZERO}},
    {NET_FOUR_CLIENT_RIICHI_DISCARD, {TILE, COUNTER, DISCARDS, SEAT, TILE_OR_0}},        // a client's riichi discard
    {NET_FOUR_HOST_KAN, {TILE, TILE_OR_0, ZERO, ZERO, ZERO}},               // host kan, f2 its replacement
    {NET_FOUR_CLIENT_KAN, {TILE, TILE_OR_0, SEAT, ZERO, ZERO}},               // a client's kan
    {NET_FOUR_TSUMO_SEAT2, {TILE, ZERO, ZERO, ZERO, ZERO}},                    // tsumo of seats 2, 3, 4
    {NET_FOUR_TSUMO_SEAT2 + 1, {TILE, ZERO, ZERO, ZERO, ZERO}},
    {NET_FOUR_TSUMO_SEAT2 + 2, {TILE, ZERO, ZERO, ZERO, ZERO}},
    {NET_FOUR_TURN_TO_SEAT, {SEAT, ZERO, ZERO, ZERO, ZERO}},                    // the seat that draws next
    {NET_ITEMS_DONE, {ZERO, ZERO, ZERO, ZERO, ZERO}},
    {NET_ITEMS_DONE_ALT, {ZERO, ZERO, ZERO, ZERO, ZERO}},
    {NET_DRAW_CONFIRMED, {ZERO, ZERO, ZERO, ZERO, ZERO}},
    {NET_GOTO_STANDINGS, {ZERO, ZERO, ZERO, ZERO, ZERO}},
    {NET_NEXT_ROUND, {ZERO, ZERO, ZERO, ZERO, ZERO}},
    {NET_QUIT_TO_TITLE, {ZERO, ZERO, ZERO, ZERO, ZERO}},
    {NET_PEER_READY, {ANY_CHAR, ANY_CHAR, ANY_CHAR, ANY_CHAR, ZERO}},
};

// 52, a claim answer or outcome: a chi names its run and the seat, the
// others the seat and, for a pon or kan, the tile.
bool FourSeatClaimInRange(const int32_t* v) {
  if (v[1] == NET_CALL_CHI)
    return IsPlainTile(v[2]) && IsPlainTile(v[3]) && IsPlainTile(v[4]) && InRange(SEAT, v[5]);
  return InRange(CHOICE, v[1]) && InRange(SEAT, v[2]) && InRange(TILE_OR_0, v[3]) && v[4] == 0 && v[5] == 0;
}

template <size_t N>
bool FieldsInRange(const ShortRule (&rules)[N], const int32_t* v) {
  for (const ShortRule& rule : rules) {
    if (rule.code != v[0]) continue;
    for (int i = 0; i < 5; ++i)
      if (!InRange(rule.f[i], v[i + 1])) return false;
    return true;
  }
  return false;
}

bool ShortInRange(const int32_t* v) {
  const int32_t code = v[0];
  if (code == NET_ACK) {
    // {99, k, 0, 0, 0, 0, number}, the heartbeat {99, 0, ...} and the close
    // notice {99, 99, ...}.
    if (v[1] == NET_CLOSE_NOTICE) return true;
    if (v[1] < 0 || v[1] > NET_ACK_INDEX_COUNT) return false;
    for (int i = 2; i <= 5; ++i)
      if (v[i] != 0) return false;
    return v[6] >= 0 && v[6] <= NET_STREAM_LAST_NUMBER;
  }
  if (NetFourSeatFlag) return code == NET_FOUR_CLAIM ? FourSeatClaimInRange(v) : FieldsInRange(kFourSeatShortRules, v);
  // A chi names its run; the other answers carry no tiles.
  if (code == NET_TWO_CALL_RESPONSE && v[1] == NET_CALL_CHI && (!IsPlainTile(v[2]) || !IsPlainTile(v[3]) || !IsPlainTile(v[4]))) return false;
  return FieldsInRange(kShortRules, v);
}

// ---------------------------------------------------------------------------
// 3. Medium messages by kind: values 1..41
// ---------------------------------------------------------------------------

bool AllOf(const int32_t* v, int first, int last, Kind kind) {
  for (int i = first; i <= last; ++i)
    if (!InRange(kind, v[i])) return false;
  return true;
}

bool MediumInRange(const int32_t* v) {
  switch (v[0]) {
    case NET_JOIN_SEAT2:
    case NET_JOIN_SEAT3:
    case NET_JOIN_SEAT4:
      return v[1] == 1 && AllOf(v, 2, 13, ZERO) && InRange(POINTS, v[14]) && InRange(CHARACTER, v[15]) &&
             AllOf(v, 16, 41, ZERO);
    case NET_WIN_RESULT_KIND:
      return AllOf(v, 1, 20, TILE_OR_0) && AllOf(v, 21, 30, YAKU) && AllOf(v, 31, 34, POINTS) &&
             InRange(SMALL, v[35]) && InRange(SMALL, v[36]) && InRange(FU, v[37]) && InRange(BOOL, v[38]) &&
             InRange(TILE_OR_0, v[39]) && InRange(SEAT, v[40]) && InRange(SEAT_OR_0, v[41]);
    case NET_DRAW_RESULT_KIND:
      // Four seats add the tenpai flags of network seats 3 and 4.
      return AllOf(v, 1, 31, ROW_TILE) && AllOf(v, 32, NetFourSeatFlag ? 35 : 33, BOOL) &&
             AllOf(v, NetFourSeatFlag ? 36 : 34, 41, ZERO);
    case NET_OWN_HAND:  // the hand, then the slots the swap exchanged
      return AllOf(v, 1, 13, TILE_OR_0) && AllOf(v, 14, 26, BOOL) && AllOf(v, 27, 41, ZERO);
    case NET_START_HAND_SWAP:
      return AllOf(v, 1, 13, BOOL) && AllOf(v, 14, 41, ZERO);
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// 4. Deal and state
// ---------------------------------------------------------------------------

// Each plain code at most `most` times among v[first..last], and all plain.
bool TilesWithin(const int32_t* v, int first, int last, int most) {
  std::array<int, TILE_COUNT_CELLS> seen{};
  for (int i = first; i <= last; ++i) {
    if (!IsPlainTile(v[i])) return false;
    if (++seen[static_cast<size_t>(v[i])] > most) return false;
  }
  return true;
}

bool DealInRange(const int32_t* v) {
  // 136 plain tiles with none past four copies is exactly four of each.
  // Two seats carry the host's character where seat 3's points would be.
  const bool third = NetFourSeatFlag ? InRange(POINTS, v[138]) : InRange(ANY_CHAR, v[138]);
  return TilesWithin(v, 0, 135, 4) && AllOf(v, 136, 137, POINTS) && third && InRange(POINTS, v[139]) &&
         v[140] >= 0 && v[140] <= 5 && v[141] >= 0 && v[141] <= 5 && (v[142] == 1 || v[142] == 2) &&
         (v[143] == 2 || (NetFourSeatFlag && (v[143] == 3 || v[143] == 4)));
}

bool StateInRange(const int32_t* v) {
  // Both hands and wall slots 27..135: 135 tiles, the one left over being
  // slot 26.
  return v[0] == NET_STATE_MESSAGE && TilesWithin(v, 1, 135, 4);
}

}  // namespace

bool NetValuesInRange(uint8_t messageClass, const int32_t* values) {
  switch (messageClass) {
    case NET_CLASS_SHORT: return ShortInRange(values);
    case NET_CLASS_MEDIUM: return MediumInRange(values);
    case NET_CLASS_DEAL: return DealInRange(values);
    case NET_CLASS_STATE: return StateInRange(values);
    default: return false;
  }
}

// Four seats: a client acknowledges the host's discards (10, 11) as
// discards and its kan (31) as a kan; the host a client's discards (12, 13,
// 14, its riichi 17), its kan (32) and a chi answer (52 with 24). A callable
// discard is answered by the claim answer, which needs none of its own, and
// a client acknowledges the moves the host passes on (12, 13, 14, 17, 32)
// with 0: a peer that clears its pending discard or kan by the index must
// not take them for its own.
namespace {

int32_t FourSeatAckIndexOf(const int32_t* values) {
  const bool host = NetRole == NET_ROLE_HOST;
  switch (values[0]) {
    case NET_FOUR_HOST_RIICHI_DISCARD:
    case NET_FOUR_HOST_DISCARD: return host ? 0 : NET_ACK_DISCARD;
    case NET_FOUR_DISCARD_SEAT2:
    case NET_FOUR_DISCARD_SEAT2 + 1:
    case NET_FOUR_DISCARD_SEAT2 + 2:
    case NET_FOUR_CLIENT_RIICHI_DISCARD: return host ? NET_ACK_DISCARD : 0;
    case NET_FOUR_HOST_KAN: return host ? 0 : NET_ACK_KAN;
    case NET_FOUR_CLIENT_KAN: return host ? NET_ACK_KAN : 0;
    case NET_FOUR_CLAIM: return values[1] == NET_CALL_CHI && host ? NET_ACK_CHI : 0;
    default: return 0;
  }
}

}  // namespace

int32_t NetAckIndexOf(uint8_t messageClass, const int32_t* values) {
  if (messageClass != NET_CLASS_SHORT) return NET_ACK_MEDIUM;
  if (NetFourSeatFlag) return FourSeatAckIndexOf(values);
  switch (values[0]) {
    case NET_TWO_HOST_DISCARD:
    case NET_TWO_DISCARD: return NET_ACK_DISCARD;
    case NET_TWO_HOST_RIICHI_CALLABLE: return NET_ACK_CALLABLE_DISCARD;
    case NET_TWO_HOST_RIICHI_DISCARD: return NET_ACK_RIICHI_DISCARD;
    case NET_TWO_KAN: return NET_ACK_KAN;
    case NET_TWO_CALL_RESPONSE: return values[1] == NET_CALL_CHI ? NET_ACK_CHI : 0;
    case NET_ITEMS_DONE: return NET_ACK_ITEMS_DONE;
    default: return 0;
  }
}

int32_t NetValueCount(uint8_t messageClass) {
  switch (messageClass) {
    case NET_CLASS_SHORT: return NET_SHORT_COUNT;
    case NET_CLASS_MEDIUM: return NET_MEDIUM_COUNT;
    case NET_CLASS_DEAL: return NET_DEAL_COUNT;
    case NET_CLASS_STATE: return NET_STATE_COUNT;
    default: return 0;
  }
}

bool IsKnownNetCharacter(int32_t id) {
  if (id >= 1 && id <= 7) return true;  // the seats' defaults
  for (int32_t slot = 1; slot <= 16; ++slot)
    if (GetGridCharacter(slot) == id) return true;
  return false;
}

bool NetWinCompletes(const int32_t* concealed, int32_t count, int32_t melds, int32_t tile) {
  if (concealed == nullptr || melds < 0 || melds > 4 || count != 13 - 3 * melds) return false;
  int32_t counts[kCountCells] = {};
  for (int32_t i = 0; i < count; ++i) {
    const int32_t t = PlainCode(concealed[i]);
    if (!IsPlainTile(t)) return false;
    ++counts[t];
  }
  return CompletesHand(counts, melds, PlainCode(tile));
}
