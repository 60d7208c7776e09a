// The network area's globals: the connection made at the meeting, the
// peers, the message buffers, the acknowledgement flags and the duplicate
// ring, with the codes every table size shares. They live for the whole run.
#pragma once

#include <cstdint>

#include "platform/kit.h"

// ---------------------------------------------------------------------------
// Roles and match states
// ---------------------------------------------------------------------------
inline constexpr int32_t NET_ROLE_HOST = 1;  // network seat 1 deals, relays and scores

// The network match's steps (RunNetMatchScene).
enum NetMatchStateValue : int32_t {
  NET_MATCH_HAND_START = 1,
  NET_MATCH_PLAY_TWO_SEAT = 2,
  NET_MATCH_PLAY_FOUR_SEAT = 4,
  NET_MATCH_HAND_WON = 5,
  NET_MATCH_EXHAUSTED = 6,
  NET_MATCH_INTRO = 7,
  NET_MATCH_FINAL_STANDINGS = 8,
  NET_MATCH_END_TEST = 9,
  NET_MATCH_START_TWO_SEAT = 11,
  NET_MATCH_REJOIN_TWO_SEAT = 12,
  NET_MATCH_HAND_START_FOUR_SEAT = 34,
  NET_MATCH_START_FOUR_SEAT = 41,
  NET_MATCH_DORA_CHANGE = 51,
  NET_MATCH_WIN_RESULT = 52,
  NET_MATCH_DRAW_RESULT = 61,
  NET_MATCH_ITEMS = 71,
  NET_MATCH_WAIT_ITEMS = 72,
  NET_MATCH_NEXT_DEAL = 91,
  NET_MATCH_TO_TITLE = 95,
};
extern int32_t NetMatchState;
// The local network seat: 0 outside a network match, 1 host, 2..4 a client.
extern int32_t NetRole;

// ---------------------------------------------------------------------------
// Message codes both table sizes share (short messages)
// ---------------------------------------------------------------------------
inline constexpr int32_t NET_ITEMS_DONE_ALT = 71;
inline constexpr int32_t NET_ITEMS_DONE = 73;
inline constexpr int32_t NET_ITEM_EFFECT = 75;
inline constexpr int32_t NET_DRAW_CONFIRMED = 77;
inline constexpr int32_t NET_GOTO_STANDINGS = 80;
inline constexpr int32_t NET_NEXT_ROUND = 81;
inline constexpr int32_t NET_QUIT_TO_TITLE = 82;
inline constexpr int32_t NET_PEER_READY = 98;
inline constexpr int32_t NET_ACK = 99;
inline constexpr int32_t NET_ACK_WINDOW_CLOSED = 99;  // f1 of the goodbye sent on a window close

// Medium message kinds the receive path dispatches.
inline constexpr int32_t NET_JOIN_SEAT2 = 12;
inline constexpr int32_t NET_JOIN_SEAT3 = 13;
inline constexpr int32_t NET_JOIN_SEAT4 = 14;
// 21 the win result and 22 the draw result are named by the result screens.
inline constexpr int32_t NET_OWN_HAND = 23;
inline constexpr int32_t NET_START_HAND_SWAP = 74;

// The first value of the long state message.
inline constexpr int32_t NET_STATE_MESSAGE = 73;

// What an acknowledgement confirms (index of NetPendingAcks.pending).
enum NetAckIndexValue : int32_t {
  NET_ACK_CALLABLE_DISCARD = 1,
  NET_ACK_DISCARD = 2,
  NET_ACK_CHI = 3,
  NET_ACK_RIICHI_DISCARD = 4,
  NET_ACK_KAN = 5,
  NET_ACK_MEDIUM = 6,
  NET_ACK_ITEMS_DONE = 7,
};
inline constexpr int32_t NET_ACK_INDEX_COUNT = 7;

// ---------------------------------------------------------------------------
// The meeting
// ---------------------------------------------------------------------------
inline constexpr int32_t NET_PEER_SLOTS = 3;

struct NetConnectionRecord {
  int32_t tcp[3] = {-1, -1, -1};  // client: [0] to its host; host: seats 2, 3, 4
  int32_t udpSocket = -1;
  int32_t port = 0;               // P: the TCP meeting and every datagram
  // The host's wait for its clients: 1 while accepting, the seat slot being
  // filled next, and when the wait began (kit milliseconds).
  uint8_t accepting = 0;
  int32_t acceptSlot = 0;
  int32_t acceptStartMs = 0;
};
extern NetConnectionRecord NetConnection;

// Peer 1: a client's host, or the host's client of seat 2; peers 2 and 3 the
// host's clients of seats 3 and 4. Address 0 marks an empty slot.
extern Ipv4Address NetPeers[NET_PEER_SLOTS];

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
inline constexpr int32_t NET_SHORT_DATAGRAM = 100;
inline constexpr int32_t NET_LONG_DATAGRAM = 512;
inline constexpr int32_t NET_SEND_TEXT_CHARS = 150;
// Texts shorter than this are short messages; up to NET_SEND_TEXT_CHARS medium.
inline constexpr int32_t NET_MEDIUM_MIN_CHARS = 20;

struct NetShortMessageRecord {
  int32_t code = 0;
  int32_t f[6] = {};  // f1..f6 at f[0]..f[5]
};
extern NetShortMessageRecord NetShortMessage;

// kind, then values 1..41.
extern int32_t NetMediumBuffer[42];

extern char NetSendText[NET_SEND_TEXT_CHARS + 1];
extern uint8_t NetSendTextIsMedium;  // the last text sent was a medium one
extern char NetRawDatagram[NET_LONG_DATAGRAM];
// NetTextLine is the field parsers' gNetReceivedText (rules/net_fields.h).

struct NetPendingAcksRecord {
  uint8_t resendActive = 0;
  uint8_t pending[NET_ACK_INDEX_COUNT + 1] = {};  // [1..7]
};
extern NetPendingAcksRecord NetPendingAcks;

struct NetReceiveRingRecord {
  int32_t moves[6][10] = {};  // code, f1, f2 of a move acted on
  int32_t current = 0;
};
extern NetReceiveRingRecord NetReceiveRing;

// The four-seat host's last move to each client (seats 2, 3, 4), re-sent one
// to each peer when its acknowledgement is overdue.
struct NetSeatRecordValues {
  int32_t values[10] = {};
};
extern NetSeatRecordValues NetSeatRecord[3];

extern int32_t NetHandledCode;
extern uint8_t NetTurnKept;

// Handlers of the match engines that the receive path calls; a null entry
// means the message is taken and nothing more happens.
struct NetHandlersRecord {
  void (*twoSeatShort)() = nullptr;   // values in gParsedFields.shortValues
  void (*fourSeatShort)() = nullptr;
  void (*medium)(int32_t kind) = nullptr;  // after the acknowledgement; values in NetMediumBuffer
  void (*stateMessage)() = nullptr;   // long message whose first value is NET_STATE_MESSAGE
  // The match start after the meeting: the host deals, a client waits for
  // its deal (both give up on their own time-out).
  void (*startHostMatch)() = nullptr;
  void (*receiveDeal)() = nullptr;
};
extern NetHandlersRecord NetHandlers;
