// Network messages: texts of decimal integers in UDP datagrams of three
// sizes, acknowledgement and once-a-second resend of moves that need it, and
// the ring that drops a move repeated by a resend.
#pragma once

#include <cstdint>

#include "platform/kit.h"

// Bounded prints of a whole text: 0, or -1 when it does not fit (the buffer
// then holds an empty text and nothing should be sent).
int FormatShortText(const char* format, ...);  // into NetSendText, 150 chars
int FormatLongText(const char* format, ...);   // into gNetReceivedText, 511 chars

// Sends to peer 1, and on the host also to peers 2 and 3; empty slots are
// skipped.
void SendShortMessage();   // NetShortMessage, 100 bytes
void SendMediumMessage();  // NetMediumBuffer, its text and zero, at least 100 bytes
// Sends code with the outgoing fields as they stand.
void SendShortMessageCode(int32_t code);
// Sends the long text in gNetReceivedText (512 bytes) to one peer slot 0..2.
void SendLongText(int32_t peerSlot);

// Takes at most one datagram and acts on it.
void ReceiveNetMessage();
// Acts on one received datagram; one from an address that is not a peer of
// the match is dropped.
void HandleNetDatagram(const char* data, int size, Ipv4Address from);
// Points the rules engine's network hooks at this transport.
void InstallNetHooks();
// Every frame of a network match: re-sends the pending move when a second
// has passed on the shared stopwatch.
void ResendPendingMessage();

// Marks a move as waiting for its acknowledgement (before it is sent).
void SetNetAckPending(int32_t ackIndex);
// A received NET_ACK with f1 = ackIndex: clears that flag and all resending
// when it was pending; anything else changes nothing.
void ApplyNetAck(int32_t ackIndex);
// Replies NET_ACK with f1 = ackIndex.
void SendNetAck(int32_t ackIndex);

// Duplicate ring: true when the move equals the last one stored (code, and
// f1 and f2 when compareFields); otherwise it is stored and false returned.
bool IsRepeatedNetMove(int32_t code, int32_t f1, int32_t f2, bool compareFields);

// 1 when the address is one of the match's non-empty peer slots.
int IsNetPeerAddress(Ipv4Address ip);
