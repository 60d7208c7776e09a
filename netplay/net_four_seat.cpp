// The four-seat network match's seat rotation, the host's per-seat records
// and its claim arbitration: the answers each seat owes on a discard, the
// decision once all are in, and the outcome every client is sent.
#include "netplay/net_four_seat.h"

#include <cstring>

#include "match/round_result.h"
#include "netplay/net_match.h"
#include "netplay/net_refusals.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "netplay/net_checks.h"
#include "rules/match_state.h"
#include "rules/net_fields.h"
#include "rules/score_digits.h"

int32_t NetSeatRecord[5][NET_SEAT_RECORD_VALUES] = {};
NetClaimTableRecord NetClaimTable;
NetClaimActionsRecord NetClaimActions;
NetFourSeatTurnRecord NetFourSeatTurn;
NetFourSeatMovesRecord NetFourSeatMoves;

namespace {

// Which client seats have joined this match, and whether the character list
// has gone out (host) or come in (client).
uint8_t gJoined[5] = {};
uint8_t gCharacterListSent = 0;
uint8_t gCharacterListTaken = 0;

}  // namespace

namespace {

bool IsClientSeat(int32_t s) { return s >= 2 && s <= 4; }

// The claim a choice code asks for; -1 for no choice code.
int32_t KindOfChoice(int32_t choice) {
  switch (choice) {
    case NET_CALL_CHI: return NET_CLAIM_CHI;
    case NET_CALL_PON: return NET_CLAIM_PON;
    case NET_CALL_KAN: return NET_CLAIM_KAN;
    case NET_CALL_WIN: return NET_CLAIM_WIN;
    case NET_CALL_PASS: return NET_CLAIM_NONE;
    default: return -1;
  }
}

// A run of three number tiles, lowest first, that holds the offered tile,
// its other two tiles in the claimant's hand.
bool ChiFits(const int32_t* run, TileCode offered, const int32_t* hand) {
  if (!IsNumberTile(run[0]) || NumberValue(run[0]) > 7) return false;
  if (run[1] != run[0] + 1 || run[2] != run[0] + 2) return false;
  bool holdsOffered = false;
  int32_t need[TILE_COUNT_CELLS] = {};
  for (int i = 0; i < 3; ++i) {
    if (!holdsOffered && run[i] == offered) {
      holdsOffered = true;
      continue;
    }
    ++need[run[i]];
  }
  if (!holdsOffered) return false;
  for (int i = 0; i < 3; ++i)
    if (need[run[i]] > 0 && (!hand || hand[run[i]] < need[run[i]])) return false;
  return true;
}

// Nobody claimed: a client that draws next is told; the host's own draw is
// the engine's.
void PassTurn() {
  NetClaimTable.open = 0;
  const int32_t next = NetClaimTable.nextSeat;
  if (IsClientSeat(next)) {
    int32_t* r = NetSeatRecord[next];
    std::memset(r, 0, sizeof NetSeatRecord[next]);
    r[0] = NET_FOUR_TURN_TO_SEAT;
    r[1] = next;
    SendSeatRecord(next);
  }
  if (NetClaimActions.turnTo) NetClaimActions.turnTo(next);
}

// Every client learns the call that was carried out; a win is told by the
// result that follows instead.
void SendClaimOutcome() {
  const NetClaimTableRecord& t = NetClaimTable;
  const int32_t c = t.winningSlot;
  for (int32_t seat = 2; seat <= 4; ++seat) {
    int32_t* r = NetSeatRecord[seat];
    std::memset(r, 0, sizeof NetSeatRecord[seat]);
    r[0] = NET_FOUR_CLAIM;
    if (t.winningKind == NET_CLAIM_CHI) {
      r[1] = NET_CALL_CHI;
      for (int i = 0; i < 3; ++i) r[2 + i] = t.tiles[c][i];
      r[5] = c;
    } else {
      r[1] = t.winningKind == NET_CLAIM_PON ? NET_CALL_PON : NET_CALL_KAN;
      r[2] = c;
      r[3] = t.offered;
    }
    SendSeatRecord(seat);
  }
}

}  // namespace

int32_t NetTableSeatOf(int32_t netSeat) {
  if (!IsSeat(netSeat) || !IsSeat(NetRole)) return 0;
  return ((netSeat - NetRole + 4) % 4) + 1;
}

int32_t NetSeatOfTable(int32_t tableSeat) {
  if (!IsSeat(tableSeat) || !IsSeat(NetRole)) return 0;
  return ((tableSeat + NetRole - 2) % 4) + 1;
}

void SendSeatRecord(int32_t seat) {
  if (!IsClientSeat(seat)) return;
  const int32_t* r = NetSeatRecord[seat];
  NetShortMessage.code = r[0];
  for (int i = 0; i < 5; ++i) NetShortMessage.f[i] = r[1 + i];
  SendShortMessageToPeer(seat - 2);
}

void SendAllSeatRecords() {
  for (int32_t seat = 2; seat <= 4; ++seat) SendSeatRecord(seat);
}

void CopyShortMessageToSeatRecords() {
  for (int32_t seat = 1; seat <= 4; ++seat) {
    int32_t* r = NetSeatRecord[seat];
    std::memset(r, 0, sizeof NetSeatRecord[seat]);
    r[0] = NetShortMessage.code;
    for (int i = 0; i < 6; ++i) r[1 + i] = NetShortMessage.f[i];
  }
}

void OpenFourSeatClaims(int32_t discarder, TileCode tile, const uint8_t owed[5], int32_t next) {
  NetClaimTableRecord& t = NetClaimTable;
  t = NetClaimTableRecord{};
  t.discarder = discarder;
  t.offered = tile;
  t.nextSeat = next;
  t.open = 1;
  bool anyOwed = false;
  for (int32_t s = 1; s <= 4; ++s) {
    t.answerOwed[s] = s != discarder && owed[s] ? 1 : 0;
    anyOwed = anyOwed || t.answerOwed[s];
  }
  if (!anyOwed) PassTurn();
}

namespace {

// Which check a claim answer fails, or none.
NetRefusal ClaimMisfit(int32_t sender, const int32_t* f, const int32_t* hand) {
  const NetClaimTableRecord& t = NetClaimTable;
  if (!t.open || !IsSeat(sender) || !t.answerOwed[sender]) return NET_REFUSAL_CLAIM_UNOWED;
  const int32_t kind = KindOfChoice(f[0]);
  if (kind < 0) return NET_REFUSAL_CLAIM_MISFIT;
  // The answer names its own seat: f5 for a chi, f2 for the others.
  if ((kind == NET_CLAIM_CHI ? f[4] : f[1]) != sender) return NET_REFUSAL_ANOTHER_SEATS_MOVE;
  switch (kind) {
    case NET_CLAIM_CHI:
      // Only the seat after the discarder may chi.
      if (sender != t.discarder % 4 + 1 || !ChiFits(f + 1, t.offered, hand)) return NET_REFUSAL_CLAIM_MISFIT;
      break;
    case NET_CLAIM_PON:
    case NET_CLAIM_KAN:
      if (f[2] != t.offered) return NET_REFUSAL_CLAIM_MISFIT;
      break;
    default:
      break;
  }
  return NET_REFUSAL_NONE;
}

}  // namespace

bool TakeFourSeatClaim(int32_t sender, const int32_t* f, const int32_t* hand, NetRefusal* why) {
  const NetRefusal misfit = ClaimMisfit(sender, f, hand);
  if (why != nullptr) *why = misfit;
  if (misfit != NET_REFUSAL_NONE) return false;
  NetClaimTableRecord& t = NetClaimTable;
  const int32_t kind = KindOfChoice(f[0]);
  if (kind == NET_CLAIM_CHI) {
    for (int i = 0; i < 3; ++i) t.tiles[sender][i] = f[1 + i];
  } else if (kind == NET_CLAIM_PON || kind == NET_CLAIM_KAN) {
    t.tiles[sender][1] = f[2];
  }
  t.answerOwed[sender] = 0;
  t.claim[sender] = kind;
  ResolveFourSeatClaims();
  return true;
}

void ResolveFourSeatClaims() {
  NetClaimTableRecord& t = NetClaimTable;
  t.winningKind = NET_CLAIM_NONE;
  if (!t.open) return;
  for (int32_t s = 1; s <= 4; ++s)
    if (t.answerOwed[s]) return;
  int32_t best = 0;
  for (int32_t s = 1; s <= 4; ++s)
    if (t.claim[s] > NET_CLAIM_NONE && (best == 0 || t.claim[s] >= t.claim[best])) best = s;
  if (best == 0) {
    PassTurn();
    return;
  }
  t.winningSlot = best;
  t.winningKind = t.claim[best];
  t.open = 0;
  if (t.winningKind != NET_CLAIM_WIN) SendClaimOutcome();
  if (NetClaimActions.execute) NetClaimActions.execute();
  for (int32_t& c : t.claim) c = NET_CLAIM_NONE;
  t.claimExecuted = 1;
}

void TakeFourSeatClaimMessage() {
  const int32_t sender = NetHandledSender;
  const int32_t* f = &gParsedFields.shortValues[1];
  const NetClaimTableRecord& t = NetClaimTable;
  const bool owedWin = f[0] == NET_CALL_WIN && t.open && IsSeat(sender) && t.answerOwed[sender];
  if (owedWin && NetClaimActions.winCompletes && !NetClaimActions.winCompletes(sender, t.offered)) {
    WriteLog("network: move %d from seat %d does not fit: %s; the match ends", static_cast<int>(NET_FOUR_CLAIM),
             static_cast<int>(sender), NetRefusalText(NET_REFUSAL_INCOMPLETE_WIN));
    SendCloseNotice(NET_LINK_INTERNAL);
    return;
  }
  const int32_t* hand = NetClaimActions.handOf ? NetClaimActions.handOf(sender) : nullptr;
  // Dropped, and the match goes on: a seat that owed an answer still owes it.
  NetRefusal why = NET_REFUSAL_NONE;
  if (!TakeFourSeatClaim(sender, f, hand, &why))
    WriteLog("network: move %d from seat %d does not fit: %s; it is dropped", static_cast<int>(NET_FOUR_CLAIM),
             static_cast<int>(sender), NetRefusalText(why));
}

void SendFourSeatDiscard(const NetFourSeatDiscard& d) {
  const bool host = d.discarder == NET_ROLE_HOST;
  for (int32_t seat = 2; seat <= 4; ++seat) {
    if (seat == d.discarder) continue;
    int32_t* r = NetSeatRecord[seat];
    std::memset(r, 0, sizeof NetSeatRecord[seat]);
    r[1] = d.tile;
    if (d.owed[seat]) {
      r[0] = d.riichi ? NET_FOUR_HOST_RIICHI_CALLABLE : NET_FOUR_HOST_DISCARD_CALLABLE;
      r[2] = d.options[seat];
      r[3] = d.drawn;
      r[4] = d.discarder;
      r[5] = d.riichi ? d.place : 0;
    } else if (host) {
      r[0] = d.riichi ? NET_FOUR_HOST_RIICHI_DISCARD : NET_FOUR_HOST_DISCARD;
      r[2] = d.counter;
      r[3] = d.drawn;
      r[5] = d.riichi ? d.place : 0;
    } else if (d.riichi) {
      r[0] = NET_FOUR_CLIENT_RIICHI_DISCARD;
      r[2] = d.counter;
      r[3] = d.place;
      r[4] = d.discarder;
      r[5] = d.drawn;
    } else {
      r[0] = NET_FOUR_DISCARD_SEAT2 + d.discarder - 2;
      r[2] = d.counter;
      r[3] = d.drawn;
    }
    SendSeatRecord(seat);
  }
  if (d.last) {
    NetClaimTable.open = 0;
    return;
  }
  OpenFourSeatClaims(d.discarder, d.tile, d.owed, d.discarder % 4 + 1);
}

void SendSeatCharacterList(const int32_t characters[5]) {
  NetShortMessage = NetShortMessageRecord{};
  NetShortMessage.code = NET_PEER_READY;
  for (int32_t seat = 1; seat <= 4; ++seat) NetShortMessage.f[seat - 1] = characters[seat];
  SendShortMessage();
}

void ApplySeatCharacterList() {
  for (int32_t table = 2; table <= 4; ++table) {
    const int32_t character = gParsedFields.shortValues[static_cast<size_t>(NetSeatOfTable(table))];
    if (IsKnownNetCharacter(character)) BroadcastSeatCharacter(character, table);
  }
  gCharacterListTaken = 1;
  if (NetAutoplay.trace != nullptr) NetAutoplay.trace("list taken");
}

bool SeatCharactersSettled() { return NetRole == NET_ROLE_HOST ? gCharacterListSent != 0 : gCharacterListTaken != 0; }

namespace {

constexpr int32_t kTurnDrawNext = 4;  // the table's TURN_DRAW_NEXT

// Which check a move the host passed on fails on a client, or none.
NetRefusal ClientMisfit(const int32_t* v) {
  const int32_t code = v[0];
  switch (code) {
    case NET_FOUR_HOST_RIICHI_DISCARD:
    case NET_FOUR_HOST_DISCARD:
    case NET_FOUR_HOST_KAN:
    case NET_PEER_READY:
      return NET_REFUSAL_NONE;
    case NET_FOUR_DISCARD_SEAT2:
    case NET_FOUR_DISCARD_SEAT2 + 1:
    case NET_FOUR_DISCARD_SEAT2 + 2:
      return code - NET_FOUR_DISCARD_SEAT2 + 2 != NetRole ? NET_REFUSAL_NONE : NET_REFUSAL_OWN_MOVE_BACK;
    case NET_FOUR_HOST_DISCARD_CALLABLE:
    case NET_FOUR_HOST_RIICHI_CALLABLE:
    case NET_FOUR_CLIENT_RIICHI_DISCARD:
      return v[4] != NetRole ? NET_REFUSAL_NONE : NET_REFUSAL_OWN_MOVE_BACK;
    case NET_FOUR_CLIENT_KAN:
      if (!IsClientSeat(v[3])) return NET_REFUSAL_ANOTHER_SEATS_MOVE;
      return v[3] != NetRole ? NET_REFUSAL_NONE : NET_REFUSAL_OWN_MOVE_BACK;
    case NET_FOUR_TURN_TO_SEAT:
      return v[1] == NetRole ? NET_REFUSAL_NONE : NET_REFUSAL_ANOTHER_SEATS_TURN;
    case NET_FOUR_CLAIM:
      // An outcome: a chi, pon or kan carried out, or the host's own tsumo.
      return v[1] != NET_CALL_PASS && (v[1] != NET_CALL_WIN || v[2] == NET_ROLE_HOST) ? NET_REFUSAL_NONE
                                                                                     : NET_REFUSAL_CLAIM_OUTCOME;
    case NET_FOUR_TSUMO_SEAT2:
    case NET_FOUR_TSUMO_SEAT2 + 1:
    case NET_FOUR_TSUMO_SEAT2 + 2:
      return NET_REFUSAL_CLIENT_CODE_FROM_HOST;
    default:
      return code >= NET_ITEMS_DONE_ALT && code <= NET_QUIT_TO_TITLE ? NET_REFUSAL_NONE : NET_REFUSAL_UNUSED_CODE;
  }
}

// Which check a client's move fails on the host, or none: a client moves
// for its own seat alone.
NetRefusal HostMisfit(const int32_t* v, int32_t sender) {
  const int32_t code = v[0];
  auto ownSeat = [](bool own) { return own ? NET_REFUSAL_NONE : NET_REFUSAL_ANOTHER_SEATS_MOVE; };
  switch (code) {
    case NET_FOUR_DISCARD_SEAT2:
    case NET_FOUR_DISCARD_SEAT2 + 1:
    case NET_FOUR_DISCARD_SEAT2 + 2:
      return ownSeat(code - NET_FOUR_DISCARD_SEAT2 + 2 == sender);
    case NET_FOUR_TSUMO_SEAT2:
    case NET_FOUR_TSUMO_SEAT2 + 1:
    case NET_FOUR_TSUMO_SEAT2 + 2:
      return ownSeat(code - NET_FOUR_TSUMO_SEAT2 + 2 == sender);
    case NET_FOUR_CLIENT_RIICHI_DISCARD:
      return ownSeat(v[4] == sender);
    case NET_FOUR_CLIENT_KAN:
      return ownSeat(v[3] == sender);
    case NET_FOUR_CLAIM:
      return NET_REFUSAL_NONE;  // the claim table checks what the seat owes
    case NET_PEER_READY:
      return NET_REFUSAL_NONE;  // the client has left its win result
    case NET_FOUR_HOST_RIICHI_DISCARD:
    case NET_FOUR_HOST_DISCARD:
    case NET_FOUR_HOST_KAN:
    case NET_FOUR_HOST_DISCARD_CALLABLE:
    case NET_FOUR_HOST_RIICHI_CALLABLE:
    case NET_FOUR_TURN_TO_SEAT:
      return NET_REFUSAL_HOST_CODE_FROM_CLIENT;
    default:
      return code >= NET_ITEMS_DONE_ALT && code <= NET_QUIT_TO_TITLE ? NET_REFUSAL_NONE : NET_REFUSAL_UNUSED_CODE;
  }
}

// A client takes the host's outcome into its claim table.
void TakeClaimOutcome(const int32_t* v) {
  NetClaimTableRecord& t = NetClaimTable;
  const int32_t kind = KindOfChoice(v[1]);
  t.winningKind = kind;
  t.winningSlot = kind == NET_CLAIM_CHI ? v[5] : v[2];
  if (kind == NET_CLAIM_CHI)
    for (int i = 0; i < 3; ++i) t.tiles[t.winningSlot][i] = v[2 + i];
  else
    t.tiles[t.winningSlot][1] = v[3];
  t.claimExecuted = 0;
  t.open = 0;
  if (NetClaimActions.execute) NetClaimActions.execute();
  t.claimExecuted = 1;
}

}  // namespace

NetRefusal FourSeatRoleMisfit() {
  const int32_t* v = gParsedFields.shortValues.data();
  if (NetRole == NET_ROLE_HOST) return HostMisfit(v, NetHandledSender);
  return IsClientSeat(NetRole) ? ClientMisfit(v) : NET_REFUSAL_UNUSED_CODE;
}

bool FourSeatMoveFitsRole() { return FourSeatRoleMisfit() == NET_REFUSAL_NONE; }

void HandleFourSeatShortMessage() {
  const int32_t* v = gParsedFields.shortValues.data();
  if (const NetRefusal misfit = FourSeatRoleMisfit()) {
    // A seat that sends another's move, or the host's to the host, has
    // parted from the table: the match ends for every seat.
    WriteLog("network: move %d from seat %d does not fit: %s; the match ends", static_cast<int>(v[0]),
             static_cast<int>(NetHandledSender), NetRefusalText(misfit));
    SendCloseNotice(NET_LINK_INTERNAL);
    return;
  }
  switch (v[0]) {
    case NET_PEER_READY:
      // Every side sends it as it leaves a win result. A client's tells
      // the host nothing it waits for: the host's own confirmation moves
      // the table on, and its character list is the host's to send.
      if (NetRole == NET_ROLE_HOST) return;
      ApplySeatCharacterList();
      // The host's ready after a result is also what the client's result
      // screen waits for.
      gRoundResult.peerDone = 1;
      return;
    case NET_DRAW_CONFIRMED:
    case NET_GOTO_STANDINGS:
    case NET_NEXT_ROUND:
    case NET_QUIT_TO_TITLE:
      HandleFourSeatSharedCode(v[0]);
      return;
    case NET_FOUR_TURN_TO_SEAT:
      NetFourSeatTurn.seatToMove = v[1];
      NetFourSeatTurn.phase = kTurnDrawNext;
      return;
    case NET_FOUR_CLAIM:
      if (NetRole == NET_ROLE_HOST)
        TakeFourSeatClaimMessage();
      else
        TakeClaimOutcome(v);
      return;
    default:
      if (NetFourSeatMoves.apply) NetFourSeatMoves.apply();
      return;
  }
}

void ApplyFourSeatJoin(int32_t seat) {
  if (NetRole != NET_ROLE_HOST || !IsClientSeat(seat)) return;
  if (!gJoined[seat]) {
    BroadcastSeatScore(NetMediumBuffer[14], seat);
    SplitScoreDigits(seat);
    gJoined[seat] = 1;
  }
  BroadcastSeatCharacter(NetMediumBuffer[15], seat);
  if (gCharacterListSent || !gJoined[2] || !gJoined[3] || !gJoined[4]) return;
  const SeatInts& c = gSeatCharacter.Read(SeatCharacterCopy::NET_MATCH);
  const int32_t characters[5] = {0, c[1], c[2], c[3], c[4]};
  SendSeatCharacterList(characters);
  gCharacterListSent = 1;
}

void ResetFourSeatNetMatch() {
  for (uint8_t& j : gJoined) j = 0;
  gCharacterListSent = 0;
  gCharacterListTaken = 0;
  NetClaimTable = NetClaimTableRecord{};
  NetFourSeatTurn = NetFourSeatTurnRecord{};
}
