// The four-seat network match: the seat rotation between network seats (1
// the host, 2..4 the clients, the same on every peer) and table seats (1 the
// local player on every peer), the host's per-seat outgoing records, and the
// host's claim arbitration on a discard.
#pragma once

#include <cstdint>

#include "netplay/net_refusals.h"
#include "rules/tile_codes.h"

// Table seat of a network seat on this peer, and back; NetRole is the local
// network seat. Values outside 1..4 give 0.
int32_t NetTableSeatOf(int32_t netSeat);
int32_t NetSeatOfTable(int32_t tableSeat);

// The engine's turn state: the phase (the table's TurnPhase values), the
// network seat whose move is awaited, and the hand's end flags.
struct NetFourSeatTurnRecord {
  int32_t phase = 0;
  int32_t seatToMove = 1;
  uint8_t winFlag = 0;
  uint8_t drawFlag = 0;
};
extern NetFourSeatTurnRecord NetFourSeatTurn;

// Four-seat message codes.
inline constexpr int32_t NET_FOUR_HOST_RIICHI_DISCARD = 10;
inline constexpr int32_t NET_FOUR_HOST_DISCARD = 11;
inline constexpr int32_t NET_FOUR_DISCARD_SEAT2 = 12;  // 13, 14 for seats 3, 4
inline constexpr int32_t NET_FOUR_CLIENT_RIICHI_DISCARD = 17;
inline constexpr int32_t NET_FOUR_HOST_KAN = 31;
inline constexpr int32_t NET_FOUR_CLIENT_KAN = 32;
inline constexpr int32_t NET_FOUR_TSUMO_SEAT2 = 37;    // 38, 39 for seats 3, 4
inline constexpr int32_t NET_FOUR_CLAIM = 52;
inline constexpr int32_t NET_FOUR_HOST_DISCARD_CALLABLE = 61;
inline constexpr int32_t NET_FOUR_HOST_RIICHI_CALLABLE = 66;
inline constexpr int32_t NET_FOUR_TURN_TO_SEAT = 97;

// The host's outgoing record per network seat: code, f1..f6 and three values
// copied with it but never sent. Records 2..4 go to the clients of those
// seats; a record keeps what it last held between messages.
inline constexpr int32_t NET_SEAT_RECORD_VALUES = 10;
extern int32_t NetSeatRecord[5][NET_SEAT_RECORD_VALUES];

// Sends record `seat` (2..4) to that seat's client as a numbered short
// message; any other seat sends nothing.
void SendSeatRecord(int32_t seat);
void SendAllSeatRecords();
// The outgoing short message into every record.
void CopyShortMessageToSeatRecords();

// Claims, by priority: a higher kind beats a lower, a tie goes to the higher
// network seat.
enum NetClaimKind : int32_t {
  NET_CLAIM_NONE = 0,
  NET_CLAIM_CHI = 1,
  NET_CLAIM_PON = 2,
  NET_CLAIM_KAN = 3,
  NET_CLAIM_WIN = 4,
};

struct NetClaimTableRecord {
  int32_t claim[5] = {};         // by network seat 1..4
  int32_t tiles[5][5] = {};      // a chi's run in [0..2]; a pon's or kan's tile in [1]
  uint8_t answerOwed[5] = {};    // the seat may call on the open discard and has not answered
  int32_t winningSlot = 0;
  int32_t winningKind = NET_CLAIM_NONE;
  uint8_t claimExecuted = 0;
  uint8_t open = 0;              // a discard waits for its answers
  int32_t discarder = 0;         // network seat of the open discard
  TileCode offered = 0;          // its tile
  // The seat that draws when nobody claims, kept apart from the seat to move
  // (which the host's own claim menu takes).
  int32_t nextSeat = 0;
};
extern NetClaimTableRecord NetClaimTable;

// What the host does once the claims settle; the engine fills these in (a
// test fills them with recorders).
struct NetClaimActionsRecord {
  void (*execute)() = nullptr;            // carry out winningKind of winningSlot
  void (*turnTo)(int32_t seat) = nullptr; // nobody claimed: that seat draws
  // The host's copy of a seat's concealed tiles as counts by code.
  const int32_t* (*handOf)(int32_t netSeat) = nullptr;
  // Whether the seat's hand, as the host keeps it, is complete with the
  // tile: a win answer on an incomplete hand ends the match.
  bool (*winCompletes)(int32_t netSeat, TileCode tile) = nullptr;
};
extern NetClaimActionsRecord NetClaimActions;

// Host: a discard of network seat `discarder` may be claimed by the seats
// flagged in owed[1..4] (the discarder's own flag is ignored); `next` draws
// when nobody claims. With nobody owing an answer the turn passes at once.
void OpenFourSeatClaims(int32_t discarder, TileCode tile, const uint8_t owed[5], int32_t next);
// Host: one claim answer {52, choice, ...} of network seat `sender`, as
// received (client seats) or made in the host's own menu (seat 1). An answer
// the seat does not owe, or one that does not fit the open discard, changes
// nothing and answers false, with the check it failed in `why`. `hand` is
// the host's copy of the sender's concealed tile counts by code (a chi's
// partners must be in it).
bool TakeFourSeatClaim(int32_t sender, const int32_t* fields /* f1..f5 */, const int32_t* hand,
                       NetRefusal* why = nullptr);
// Host: decides once no answer is owed: the highest claim, ties to the
// higher seat, or the turn to the next seat.
void ResolveFourSeatClaims();
// Host: the 52 being handed over, from the client that sent it. A win
// answer the seat owes on a tile that does not complete its hand is a move
// that does not fit: the match ends for every seat, nothing paid.
void TakeFourSeatClaimMessage();

// Host: a discard of network seat `discarder` goes out to every client but
// the discarder: a seat that may call (owed) gets the callable form with its
// own options (66 for a riichi discard, 61 else, f4 the discarder), the
// others the plain form (the host's 10 or 11, a client's 17 or its seat's
// code); then the claims open, and with nobody to answer the next seat's
// turn follows the discard. `drawn` is the tile the discarder drew this
// turn, 0 after a call; `place` the riichi tile's place in its river.
struct NetFourSeatDiscard {
  int32_t discarder = 0;
  TileCode tile = 0;
  int32_t counter = 0;
  TileCode drawn = 0;
  uint8_t riichi = 0;
  int32_t place = 0;
  uint8_t owed[5] = {};
  int32_t options[5] = {};  // NetCallOptions of each seat that may call
  uint8_t last = 0;         // the hand's last discard: nobody calls or draws after it
};
void SendFourSeatDiscard(const NetFourSeatDiscard& d);

// Host: {98, characters of network seats 1..4} to every client.
void SendSeatCharacterList(const int32_t characters[5]);
// Client: the 98 being handed over gives table seats 2..4 their characters;
// table seat 1 keeps its own. A value that is no known character is skipped.
void ApplySeatCharacterList();
// Whether this side knows every seat's character for the match: the host
// has every client's join and has sent its list, a client has taken that
// list. The first hand waits for it, so that no plate changes in a hand.
bool SeatCharactersSettled();

// Whether the short message being handed over may come from its sender to
// this side: a client hears moves of the other seats and outcomes from the
// host, a relayed move never names the receiving client and a turn names
// it; the host hears each client's own moves and answers only.
bool FourSeatMoveFitsRole();
// The four-seat match's one short-message handler: the shared checks above,
// the turn, the character list and the claims; the table's moves go to
// NetFourSeatMoves.apply.
void HandleFourSeatShortMessage();
struct NetFourSeatMovesRecord {
  void (*apply)() = nullptr;  // a checked move for the table (values in gParsedFields.shortValues)
};
extern NetFourSeatMovesRecord NetFourSeatMoves;

// Host: a client's join (network seat 2..4, values in NetMediumBuffer): its
// points from its first join of the match only, its character each time;
// once every seat has joined, the character list goes to all clients, once
// a match.
void ApplyFourSeatJoin(int32_t seat);
// The per-match part of the four-seat records, cleared at each match start.
void ResetFourSeatNetMatch();

// Carries out winningKind of winningSlot on this side's table: the call for
// the claimant's table seat, the tile marked called in the discarder's river
// (`discarder` of the table), and the claimant's own side turned to its
// discard after the call; a win sets the engine's win flag. A chi, pon or
// kan already carried out for this discard changes nothing.
void ExecuteFourSeatClaim();

// Client: the host's exhaustive-draw result (values in NetMediumBuffer):
// the rows of network seats 1 and 2 as sent, the rows of seats 3 and 4 from
// this side's exact copies of their hands, the four tenpai flags (values 32
// to 35 for network seats 1 to 4), each placed by the seat rotation.
void ApplyFourSeatDrawResult();

// Host: the exhaustive draw judged on the four-seat table and packed as the
// draw result: the rows of seats 1 and 2 and their tenpai as on two seats,
// the tenpai of seats 3 and 4 in values 34 and 35 (message: 42 values).
void PackFourSeatDrawResult(int32_t* message);

// ---------------------------------------------------------------------------
// The engine (net_four_seat_frame.cpp)
// ---------------------------------------------------------------------------

// One frame of the hand in play: the local seat's draw, turn menu, claim
// menu or discard after a call, else one received message; the hand's end
// flags move the match on.
void RunFourSeatNetFrame();
// The engine's start of a hand: the host to draw first.
void StartNetFourSeatHand();
// Sets table seat 1's claim flags from a NetCallOptions value; flags
// already set stay set, and a value that is none sets nothing.
void DecodeFourSeatCallOptions(int32_t options);
// Input and buttons of the turn menu and of the claim menu.
void DrawNetTurnMenu();
void DrawNetClaimMenu();
// Points the claim hooks and the table's moves at the engine.
void InstallFourSeatEngine();
// One line of the trace by network seat: hands, melds, rivers, riichi and
// scores, the same on every peer.
void TraceFourSeatTable(const char* what);
