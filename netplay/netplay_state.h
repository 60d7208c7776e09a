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
inline bool IsHost() { return NetRole == NET_ROLE_HOST; }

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

// What an acknowledgement confirms: f1 of its reply, for the record.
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

// A TCP connection the host has accepted but not yet seated: it takes a
// seat only once it has sent the greeting.
struct NetCandidate {
  int32_t tcp = -1;
  int32_t acceptedMs = 0;
  int32_t got = 0;              // greeting bytes received so far
  char bytes[32] = {};
};
inline constexpr int32_t NET_CANDIDATES = 8;

// What the set-up page tells the player under its buttons.
enum NetNoticeValue : int32_t {
  NET_NOTICE_NONE = 0,
  NET_NOTICE_PORT_IN_USE = 1,
  NET_NOTICE_NO_HOST = 2,
  NET_NOTICE_BAD_PORT = 3,
  NET_NOTICE_PORT_HELD_HERE = 4,  // the join's datagram port is held on this computer (a copy hosting here)
  NET_NOTICE_BAD_ADDRESS = 5,     // an address octet over 255
};

struct NetConnectionRecord {
  int32_t tcp[3] = {-1, -1, -1};  // client: [0] to its host; host: seats 2, 3, 4
  int32_t udpSocket = -1;
  int32_t port = 0;               // P: the TCP meeting and every datagram
  // The host's wait for its clients: 1 while accepting, the seat slot being
  // filled next, and when the wait began or the last player joined.
  uint8_t accepting = 0;
  int32_t acceptSlot = 0;
  int32_t acceptStartMs = 0;
  NetCandidate candidates[NET_CANDIDATES];
  int32_t notice = NET_NOTICE_NONE;
  // Host, until the match starts: when each seat's player was last heard
  // from (its heartbeat) and last sent ours. A seat whose player goes quiet,
  // closes its connection or sends its close notice is freed.
  int32_t seatHeardMs[3] = {};
  int32_t seatSentMs[3] = {};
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
// NetTextLine is the field parsers' gNetReceivedText (rules/net_fields.h).

// ---------------------------------------------------------------------------
// Streams: every message but acknowledgements, heartbeats and close notices
// is numbered 1..99 per peer, one in flight, re-sent until acknowledged, and
// handed to the game once and in order.
// ---------------------------------------------------------------------------
inline constexpr int32_t NET_STREAM_LAST_NUMBER = 99;
inline constexpr int32_t NET_QUEUE_MESSAGES = 64;       // per peer and direction
inline constexpr int32_t NET_DATAGRAMS_PER_SERVICE = 256;
inline constexpr int32_t NET_MAX_VALUES = 145;          // the deal with its number
inline constexpr int32_t NET_CLOSE_NOTICE = 99;         // f1 of {99, 99}: the sender leaves

// Values per class, each with its stream number last (acknowledgements,
// heartbeats and close notices are the shorts with code 99).
inline constexpr int32_t NET_SHORT_COUNT = 7;
inline constexpr int32_t NET_MEDIUM_COUNT = 43;
inline constexpr int32_t NET_DEAL_COUNT = 145;
inline constexpr int32_t NET_STATE_COUNT = 137;

enum NetMessageClass : uint8_t {
  NET_CLASS_NONE = 0,
  NET_CLASS_SHORT = 1,
  NET_CLASS_MEDIUM = 2,
  NET_CLASS_DEAL = 3,
  NET_CLASS_STATE = 4,
};

// Time limits of the link (kit milliseconds); tests shorten them.
struct NetTransportSettingsRecord {
  int32_t resendIntervalMs = 1000;
  int32_t resendLimit = 20;        // re-sends of one message before giving up
  int32_t silenceLimitMs = 20000;  // nothing at all from the peer
  int32_t waitLimitMs = 600000;    // no message handed over or sent
  int32_t heartbeatMs = 2000;      // our silence before a heartbeat
};
extern NetTransportSettingsRecord NetTransportSettings;

struct NetOutgoingMessage {
  int32_t number = 0;
  int32_t size = 0;          // datagram bytes
  char bytes[NET_LONG_DATAGRAM] = {};
};

struct NetIncomingMessage {
  uint8_t messageClass = NET_CLASS_NONE;
  int32_t values[NET_MAX_VALUES] = {};
};

struct NetStreamRecord {
  NetOutgoingMessage out[NET_QUEUE_MESSAGES];
  int32_t outHead = 0;
  int32_t outCount = 0;
  int32_t nextNumber = 1;      // the number the next queued message takes
  uint8_t inFlight = 0;        // out[outHead] sent and not yet acknowledged
  int32_t sentAtMs = 0;
  int32_t resends = 0;
  NetIncomingMessage in[NET_QUEUE_MESSAGES];
  int32_t inHead = 0;
  int32_t inCount = 0;
  int32_t expected = 1;        // the number the peer sends next
  int32_t lastHeardMs = 0;
  int32_t lastSentMs = 0;
  // The peer's close notice came: nothing more goes to it, and what it
  // sent before the notice is still handed over.
  uint8_t departed = 0;
};
extern NetStreamRecord NetStreams[NET_PEER_SLOTS];

// Why the link ended.
enum NetLinkEnd : uint8_t {
  NET_LINK_OPEN = 0,
  NET_LINK_NO_ACK = 1,         // one message re-sent to the limit
  NET_LINK_SILENT = 2,         // nothing from the peer for too long
  NET_LINK_WAIT_LIMIT = 3,     // the match stood still for too long
  NET_LINK_PEER_LEFT = 4,      // the peer's close notice
  NET_LINK_INTERNAL = 5,       // a text this side could not send
  NET_LINK_LEFT = 6,           // this side left (quit or window close)
};

struct NetLinkRecord {
  uint8_t running = 0;         // a match's link is up: the service runs
  uint8_t ended = NET_LINK_OPEN;
  int32_t progressMs = 0;      // last message handed over or sent
  // A peer's close notice came: the link ends once what the peers that
  // left had sent is handed over (and, on the host of four, what is queued
  // for the others is acknowledged), or once that stops moving.
  uint8_t closing = 0;
  int32_t closingProgressMs = 0;
  int32_t datagramsRead = 0;   // ones that moved the link on, by the last service run
  int32_t maxDatagramsRead = 0;
  int32_t maxDatagramsSeen = 0;  // every datagram a run read, junk among them
};
extern NetLinkRecord NetLink;

extern int32_t NetHandledCode;
extern uint8_t NetTurnKept;

// Handlers of the match engines that the receive path calls; a null entry
// means the message is taken and nothing more happens.
struct NetHandlersRecord {
  void (*twoSeatShort)() = nullptr;   // values in gParsedFields.shortValues
  void (*fourSeatShort)() = nullptr;
  void (*medium)(int32_t kind) = nullptr;  // after the acknowledgement; values in NetMediumBuffer
  void (*stateMessage)() = nullptr;   // the state message; values in gParsedFields.deal
  void (*deal)() = nullptr;           // a deal; values in gParsedFields.deal
  // The match start after the meeting: the host deals, a client waits for
  // its deal (both give up on their own time-out).
  void (*startHostMatch)() = nullptr;
  void (*receiveDeal)() = nullptr;
};
extern NetHandlersRecord NetHandlers;
