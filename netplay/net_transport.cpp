#include "netplay/net_transport.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frame/frame_state.h"
#include "frame/input_poll.h"
#include "netplay/netplay_state.h"
#include "rules/net_fields.h"
#include "rules/rules_hooks.h"

int32_t NetMatchState = 0;
int32_t NetRole = 0;
NetConnectionRecord NetConnection;
Ipv4Address NetPeers[NET_PEER_SLOTS] = {};
NetShortMessageRecord NetShortMessage;
int32_t NetMediumBuffer[42] = {};
char NetSendText[NET_SEND_TEXT_CHARS + 1] = {};
uint8_t NetSendTextIsMedium = 0;
char NetRawDatagram[NET_LONG_DATAGRAM] = {};
NetPendingAcksRecord NetPendingAcks;
NetReceiveRingRecord NetReceiveRing;
NetSeatRecordValues NetSeatRecord[3];
int32_t NetHandledCode = 0;
uint8_t NetTurnKept = 0;
NetHandlersRecord NetHandlers;

namespace {

bool IsEmptyAddress(Ipv4Address ip) { return (ip.d1 | ip.d2 | ip.d3 | ip.d4) == 0; }

bool SameAddress(Ipv4Address a, Ipv4Address b) {
  return a.d1 == b.d1 && a.d2 == b.d2 && a.d3 == b.d3 && a.d4 == b.d4;
}

int FormatInto(char* buffer, int size, const char* format, va_list args) {
  const int n = std::vsnprintf(buffer, static_cast<size_t>(size), format, args);
  if (n < 0 || n >= size) {
    // A cut-off text would be read as another kind of message by its length.
    buffer[0] = '\0';
    WriteLog("network: a text of %d characters does not fit its %d-byte buffer", n, size);
    return -1;
  }
  return 0;
}

// Sending to 0.0.0.0 would reach this very machine, so an empty slot is
// skipped rather than sent to.
void SendToPeer(int32_t slot, const void* data, int size) {
  if (slot < 0 || slot >= NET_PEER_SLOTS || IsEmptyAddress(NetPeers[slot])) return;
  SendUdpDatagram(NetConnection.udpSocket, NetPeers[slot], NetConnection.port, data, size);
}

void SendToPeers(const void* data, int size) {
  SendToPeer(0, data, size);
  if (NetRole == NET_ROLE_HOST) {
    SendToPeer(1, data, size);
    SendToPeer(2, data, size);
  }
}

// A medium datagram is its text and zero, never shorter than a short one.
int MediumDatagramSize() {
  const int n = static_cast<int>(std::strlen(NetSendText)) + 1;
  return n < NET_SHORT_DATAGRAM ? NET_SHORT_DATAGRAM : n;
}

void FormatShortRecord(const int32_t* v) {
  FormatShortText("%d,%d,%d,%d,%d,%d,%d", v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  NetSendTextIsMedium = 0;
}

void HandleShortText() {
  ParseShortMessageFields();
  NetHandledCode = gParsedFields.shortValues[0];
  if (NetFourSeatFlag)
    CallHook(NetHandlers.fourSeatShort);
  else
    CallHook(NetHandlers.twoSeatShort);
}

}  // namespace

int FormatShortText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int rc = FormatInto(NetSendText, sizeof NetSendText, format, args);
  va_end(args);
  return rc;
}

int FormatLongText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int rc = FormatInto(gNetReceivedText.data(), NET_TEXT_SIZE, format, args);
  va_end(args);
  return rc;
}

void SendShortMessage() {
  const NetShortMessageRecord& m = NetShortMessage;
  const int32_t v[7] = {m.code, m.f[0], m.f[1], m.f[2], m.f[3], m.f[4], m.f[5]};
  FormatShortRecord(v);
  if (NetSendText[0] == '\0') return;
  // NetSendText is 151 bytes, so the 100-byte datagram never reads past it.
  SendToPeers(NetSendText, NET_SHORT_DATAGRAM);
}

void SendShortMessageCode(int32_t code) {
  NetShortMessage.code = code;
  SendShortMessage();
}

void SendMediumMessage() {
  char* out = NetSendText;
  int left = static_cast<int>(sizeof NetSendText);
  for (int i = 0; i < 42; ++i) {
    const int n = std::snprintf(out, static_cast<size_t>(left), i == 0 ? "%d" : ",%d",
                                NetMediumBuffer[i]);
    if (n < 0 || n >= left) {
      NetSendText[0] = '\0';
      WriteLog("network: a medium text does not fit its %d characters", NET_SEND_TEXT_CHARS);
      return;
    }
    out += n;
    left -= n;
  }
  NetSendTextIsMedium = 1;
  SendToPeers(NetSendText, MediumDatagramSize());
}

void SendLongText(int32_t peerSlot) {
  SendToPeer(peerSlot, gNetReceivedText.data(), NET_LONG_DATAGRAM);
}

int IsNetPeerAddress(Ipv4Address ip) {
  if (IsEmptyAddress(ip)) return 0;
  for (const Ipv4Address& peer : NetPeers)
    if (SameAddress(peer, ip)) return 1;
  return 0;
}

void ReceiveNetMessage() {
  if (IsUdpDatagramWaiting(NetConnection.udpSocket) != 1) return;
  Ipv4Address from{};
  const int got = ReceiveUdpDatagram(NetConnection.udpSocket, &from, nullptr, NetRawDatagram,
                                     NET_LONG_DATAGRAM, 0);
  if (got <= 0) return;
  HandleNetDatagram(NetRawDatagram, got, from);
}

void HandleNetDatagram(const char* data, int size, Ipv4Address from) {
  if (!IsNetPeerAddress(from) || data == nullptr || size <= 0) return;
  if (size > NET_LONG_DATAGRAM) size = NET_LONG_DATAGRAM;

  // The text is the first word; a line feed or the leftovers of an earlier,
  // longer text after the zero are not part of it.
  auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  int at = 0;
  while (at < size && isSpace(data[at])) ++at;
  int length = 0;
  while (at + length < size && length < NET_TEXT_SIZE - 1 && data[at + length] != '\0' &&
         !isSpace(data[at + length]))
    ++length;
  if (length == 0) return;  // nothing to read: the previous text is not handled again
  std::memcpy(gNetReceivedText.data(), data + at, static_cast<size_t>(length));
  gNetReceivedText[static_cast<size_t>(length)] = '\0';

  if (length < NET_MEDIUM_MIN_CHARS) {
    HandleShortText();
  } else if (length <= NET_SEND_TEXT_CHARS) {
    SendNetAck(NET_ACK_MEDIUM);
    ParseMediumMessageFields();
    for (int i = 0; i < 42; ++i) NetMediumBuffer[i] = gParsedFields.medium[static_cast<size_t>(i)];
    CallHook(NetHandlers.medium, NetMediumBuffer[0]);
  } else {
    ParseLongMessageFields();
    if (gParsedFields.deal[0] == NET_STATE_MESSAGE) CallHook(NetHandlers.stateMessage);
  }
}

void InstallNetHooks() {
  gRulesHooks.sendShortMessageCode = SendShortMessageCode;
  gRulesHooks.receiveNetMessage = ReceiveNetMessage;
  gRulesHooks.resendPendingMessage = ResendPendingMessage;
}

void SetNetAckPending(int32_t ackIndex) {
  if (ackIndex < 1 || ackIndex > NET_ACK_INDEX_COUNT) return;
  NetPendingAcks.pending[ackIndex] = 1;
  NetPendingAcks.resendActive = 1;
}

void ApplyNetAck(int32_t ackIndex) {
  if (ackIndex < 1 || ackIndex > NET_ACK_INDEX_COUNT) return;
  if (NetPendingAcks.pending[ackIndex] != 1) return;
  NetPendingAcks.pending[ackIndex] = 0;
  NetPendingAcks.resendActive = 0;
}

void SendNetAck(int32_t ackIndex) {
  NetShortMessage.f[0] = ackIndex;
  SendShortMessageCode(NET_ACK);
}

void ResendPendingMessage() {
  if (NetPendingAcks.resendActive == 0) return;
  if (!HasSecondsElapsed(1)) return;
  if (NetRole != NET_ROLE_HOST || NetFourSeatFlag == 0) {
    if (NetSendText[0] == '\0') return;
    SendToPeer(0, NetSendText, NetSendTextIsMedium ? MediumDatagramSize() : NET_SHORT_DATAGRAM);
    return;
  }
  for (int32_t seat = 0; seat < 3; ++seat) {
    FormatShortRecord(NetSeatRecord[seat].values);
    if (NetSendText[0] != '\0') SendToPeer(seat, NetSendText, NET_SHORT_DATAGRAM);
  }
}

bool IsRepeatedNetMove(int32_t code, int32_t f1, int32_t f2, bool compareFields) {
  NetReceiveRingRecord& ring = NetReceiveRing;
  if (ring.current < 0 || ring.current > 5) ring.current = 0;
  const int32_t* last = ring.moves[ring.current];
  if (last[0] == code && (!compareFields || (last[1] == f1 && last[2] == f2))) return true;
  ring.current = (ring.current + 1) % 6;
  int32_t* next = ring.moves[ring.current];
  next[0] = code;
  if (compareFields) {
    next[1] = f1;
    next[2] = f2;
  }
  return false;
}
