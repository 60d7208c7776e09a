// Network messages: texts of decimal integers in UDP datagrams of three
// sizes, each numbered in an ordered stream per peer, re-sent until
// acknowledged, handed to the game once and in order; heartbeats, the give-up
// limits and the close notice.
#pragma once

#include <cstdint>

#include "platform/kit.h"

// Bounded prints of a whole text: 0, or -1 when it does not fit (the buffer
// then holds an empty text and nothing should be sent).
int FormatShortText(const char* format, ...);  // into NetSendText, 150 chars
int FormatLongText(const char* format, ...);   // into gNetReceivedText, 511 chars

// Queue a numbered message to peer 1, and on the host also to peers 2 and 3
// (empty slots are skipped), then clear the outgoing record so the next
// message starts from zeros. A text outside its class is not sent: the link
// ends as an internal error.
void SendShortMessage();   // NetShortMessage, 100 bytes
void SendMediumMessage();  // NetMediumBuffer, its text and zero, at least 100 bytes
// NetShortMessage to one peer slot 0..2 alone (the host's per-seat
// records), then the record cleared as above.
void SendShortMessageToPeer(int32_t peerSlot);
// The network seat that sent the message being handed over: the host on a
// client, 2..4 on the host.
extern int32_t NetHandledSender;
// Sends code with the outgoing fields as they stand.
void SendShortMessageCode(int32_t code);
// A deal (144 values) or state message (136) to one peer slot 0..2, 512 bytes.
void SendLongValues(int32_t peerSlot, const int32_t* values, int32_t count);

// Starts a match's link: streams empty and numbered from 1, the peers heard
// from now, the service run by every frame. StopNetLink ends it.
void StartNetLink();
void StopNetLink();
// Runs the service until every message queued to a peer still there has
// been acknowledged, the link ends, or ten re-send intervals pass with
// nothing acknowledged: what is said before leaving gets there before the
// close notice, which overtakes anything still queued.
void FlushNetLink();
// The close notice, three times to every peer still there; the link ends as
// `why`. A peer's notice ends the link here only once what that peer sent
// before it has been handed over to the game.
void SendCloseNotice(uint8_t why);

// The transport service: reads what has arrived (until 256 datagrams have
// moved the link on), acknowledges and queues it, sends heartbeats and
// re-sends, and ends the link on a give-up limit. Runs by itself every frame
// while the link runs.
void RunNetService();
// Runs the service, then hands the game at most one queued message.
void ReceiveNetMessage();
// Hands the game at most one queued message, without reading.
void HandOverNetMessage();
// The rules engine's per-frame resend call: the service.
void ResendPendingMessage();
// While held, the frame's present leaves the link alone: a frame that has
// read the link at its start (ReceiveNetMessage) and sent what it had to at
// once would pay the socket a second time for nothing.
void HoldNetFrameService(bool hold);
// Acts on one received datagram (the service's read and the fuzz target):
// only a peer's address and the match port, with exactly its class's values,
// each in range; anything else is dropped, logged and unacknowledged. True
// when it moved the link on: a message taken, the message in flight
// acknowledged, or a close notice. Those, the next message when the queue
// is full, and heartbeats are hearing from the peer; a repeat, a stale number
// or an acknowledgement of nothing in flight is not.
bool HandleNetDatagram(const char* data, int size, Ipv4Address from, int fromPort);
// Points the rules engine's network hooks at this transport.
void InstallNetHooks();
// Queued messages from all peers not yet handed to the game.
int32_t QueuedNetMessages();

// 1 when the address is one of the match's non-empty peer slots.
int IsNetPeerAddress(Ipv4Address ip);
inline bool SameAddress(Ipv4Address a, Ipv4Address b) {
  return a.d1 == b.d1 && a.d2 == b.d2 && a.d3 == b.d3 && a.d4 == b.d4;
}
