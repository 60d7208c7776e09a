// The UDP message transport of a network match.
//
// Sections
//   1. Records and helpers
//   2. Texts
//   3. Sending: numbered messages, acknowledgements, heartbeats, close notice
//   4. Receiving: the datagram check, acknowledgement and queueing
//   5. The service and the hand-over to the game
#include "netplay/net_transport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frame/frame_state.h"
#include "netplay/net_checks.h"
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
NetTransportSettingsRecord NetTransportSettings;
NetStreamRecord NetStreams[NET_PEER_SLOTS];
NetLinkRecord NetLink;
int32_t NetHandledCode = 0;
int32_t NetHandledSender = 0;
uint8_t NetTurnKept = 0;
NetHandlersRecord NetHandlers;

namespace {

// ---------------------------------------------------------------------------
// 1. Records and helpers
// ---------------------------------------------------------------------------

bool IsEmptyAddress(Ipv4Address ip) { return (ip.d1 | ip.d2 | ip.d3 | ip.d4) == 0; }

int32_t Now() { return GetTickMilliseconds(0); }

int32_t NextNumber(int32_t n) { return n >= NET_STREAM_LAST_NUMBER ? 1 : n + 1; }
int32_t PreviousNumber(int32_t n) { return n <= 1 ? NET_STREAM_LAST_NUMBER : n - 1; }

bool PeerPresent(int32_t slot) {
  return slot >= 0 && slot < NET_PEER_SLOTS && !IsEmptyAddress(NetPeers[slot]);
}

// A peer that sent its close notice has closed its socket: sending to it or
// waiting on its acknowledgements would only run into the give-up limits.
bool PeerListening(int32_t slot) { return PeerPresent(slot) && !NetStreams[slot].departed; }

// A flush or a closing gives up once this many re-send intervals pass with
// nothing acknowledged or handed over: long enough for a message to come
// through heavy loss, short enough that a peer gone silent does not hold a
// player who is leaving.
constexpr int32_t kFlushStallResends = 10;
int32_t FlushStallMs() { return kFlushStallResends * NetTransportSettings.resendIntervalMs; }

// The peers this side talks to: a client only its host.
int32_t PeerSlotsInUse() { return NetRole == NET_ROLE_HOST ? NET_PEER_SLOTS : 1; }

int32_t PeerSlotOf(Ipv4Address ip) {
  if (IsEmptyAddress(ip)) return -1;
  for (int32_t slot = 0; slot < PeerSlotsInUse(); ++slot)
    if (SameAddress(NetPeers[slot], ip)) return slot;
  return -1;
}

// Sending to 0.0.0.0 would reach this very machine, so an empty slot is
// skipped rather than sent to.
void SendRaw(int32_t slot, const void* data, int size) {
  if (!PeerPresent(slot)) return;
  SendUdpDatagram(NetConnection.udpSocket, NetPeers[slot], NetConnection.port, data, size);
  NetStreams[slot].lastSentMs = Now();
}

// Within a service run's read the acknowledgements wait and then go out
// together in one call: a run may answer many messages, and a system call
// each would cost more than reading and checking them. Elsewhere (the fuzz
// target, tests feeding datagrams by hand) each goes at once.
struct HeldControl {
  int32_t slot;
  char text[NET_SHORT_DATAGRAM];
};
bool gHoldingControls = false;
HeldControl gHeldControls[NET_DATAGRAMS_PER_SERVICE];
int32_t gHeldCount = 0;

void SendHeldControls() {
  UdpDatagram batch[NET_DATAGRAMS_PER_SERVICE];
  int n = 0;
  for (int32_t i = 0; i < gHeldCount; ++i) {
    HeldControl& c = gHeldControls[i];
    if (!PeerPresent(c.slot)) continue;
    batch[n++] = UdpDatagram{NetPeers[c.slot], NetConnection.port, c.text, NET_SHORT_DATAGRAM};
  }
  gHeldCount = 0;
  if (n > 0) SendUdpDatagrams(NetConnection.udpSocket, batch, n);
}

bool gFrameServiceHeld = false;

void RunNetFrameService() {
  if (!gFrameServiceHeld) RunNetService();
}

// The service's reads go into these, a batch at a time.
constexpr int kReadBatch = 64;
char gReadBuffers[kReadBatch][NET_LONG_DATAGRAM];

void EndLink(uint8_t why) {
  if (NetLink.ended == NET_LINK_OPEN) NetLink.ended = why;
}

bool OutgoingQueued() {
  for (int32_t slot = 0; slot < PeerSlotsInUse(); ++slot)
    if (PeerListening(slot) && NetStreams[slot].outCount > 0) return true;
  return false;
}

// ---------------------------------------------------------------------------
// 2. Texts
// ---------------------------------------------------------------------------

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

// Values joined by commas into out (room for size bytes with the zero);
// the length, or -1 when they do not fit.
int JoinValues(char* out, int size, const int32_t* values, int32_t count) {
  int used = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int n = std::snprintf(out + used, static_cast<size_t>(size - used), i == 0 ? "%d" : ",%d",
                                static_cast<int>(values[i]));
    if (n < 0 || n >= size - used) {
      out[0] = '\0';
      return -1;
    }
    used += n;
  }
  return used;
}

// A text's class by its length, as the receiver tells it.
uint8_t ClassOfLength(int length) {
  if (length < NET_MEDIUM_MIN_CHARS) return NET_CLASS_SHORT;
  if (length <= NET_SEND_TEXT_CHARS) return NET_CLASS_MEDIUM;
  return NET_CLASS_DEAL;  // or the state message: told apart by the count
}

// Reads comma-separated decimal values strictly: an optional minus, digits,
// nothing else, each within int32. The count, or -1 on anything malformed or
// past `most` values.
int32_t ReadValues(const char* text, int length, int32_t* out, int32_t most) {
  int32_t count = 0;
  int at = 0;
  while (at <= length) {
    if (count >= most) return -1;
    bool negative = false;
    if (at < length && text[at] == '-') {
      negative = true;
      ++at;
    }
    int64_t value = 0;
    int digits = 0;
    while (at < length && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + (text[at] - '0');
      if (++digits > 10 || value > int64_t{INT32_MAX}) return -1;
      ++at;
    }
    if (digits == 0) return -1;
    out[count++] = static_cast<int32_t>(negative ? -value : value);
    if (at == length) return count;
    if (text[at] != ',') return -1;
    ++at;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// 3. Sending
// ---------------------------------------------------------------------------

void SendHead(int32_t slot) {
  NetStreamRecord& s = NetStreams[slot];
  if (s.outCount == 0) return;
  const NetOutgoingMessage& m = s.out[s.outHead];
  SendRaw(slot, m.bytes, m.size);
  s.inFlight = 1;
  s.sentAtMs = Now();
}

// Numbers the message for this peer and sends it at once when nothing is in
// flight. values[count - 1] is overwritten with the number.
void QueueNumbered(int32_t slot, int32_t* values, int32_t count, uint8_t messageClass) {
  if (!PeerListening(slot) || NetLink.ended != NET_LINK_OPEN) return;
  NetStreamRecord& s = NetStreams[slot];
  if (s.outCount >= NET_QUEUE_MESSAGES) {
    // The peer has stopped acknowledging: the others are told at once
    // rather than left to their own silence limit.
    WriteLog("network: the queue to peer %d is full", static_cast<int>(slot + 1));
    SendCloseNotice(NET_LINK_INTERNAL);
    return;
  }
  values[count - 1] = s.nextNumber;
  NetOutgoingMessage& m = s.out[(s.outHead + s.outCount) % NET_QUEUE_MESSAGES];
  std::memset(m.bytes, 0, sizeof m.bytes);
  const int length = JoinValues(m.bytes, messageClass == NET_CLASS_SHORT || messageClass == NET_CLASS_MEDIUM
                                             ? NET_SEND_TEXT_CHARS + 1
                                             : NET_LONG_DATAGRAM - 1,
                                values, count);
  const bool fits = length >= 0 && ClassOfLength(length) == (messageClass == NET_CLASS_STATE ? int32_t{NET_CLASS_DEAL}
                                                                                             : messageClass);
  if (!fits) {
    // The receiver tells the class by the length: a text outside its class
    // would be read as something else.
    WriteLog("network: a message of class %d does not fit its class (%d characters)", messageClass, length);
    EndLink(NET_LINK_INTERNAL);
    return;
  }
  if (messageClass == NET_CLASS_DEAL || messageClass == NET_CLASS_STATE) {
    m.bytes[length] = '\n';
    m.size = NET_LONG_DATAGRAM;
  } else if (messageClass == NET_CLASS_SHORT) {
    m.size = NET_SHORT_DATAGRAM;
  } else {
    m.size = length + 1 < NET_SHORT_DATAGRAM ? NET_SHORT_DATAGRAM : length + 1;
  }
  if (messageClass != NET_CLASS_DEAL && messageClass != NET_CLASS_STATE) {
    std::memcpy(NetSendText, m.bytes, sizeof NetSendText);
    NetSendTextIsMedium = messageClass == NET_CLASS_MEDIUM ? 1 : 0;
  }
  m.number = s.nextNumber;
  s.nextNumber = NextNumber(s.nextNumber);
  ++s.outCount;
  NetLink.progressMs = Now();
  if (!s.inFlight) SendHead(slot);
}

void QueueToPeers(const int32_t* values, int32_t count, uint8_t messageClass) {
  for (int32_t slot = 0; slot < PeerSlotsInUse(); ++slot) {
    int32_t copy[NET_MAX_VALUES];
    std::memcpy(copy, values, sizeof(int32_t) * static_cast<size_t>(count));
    QueueNumbered(slot, copy, count, messageClass);
  }
}

// Acknowledgements, heartbeats and close notices: unnumbered, never queued.
void SendControl(int32_t slot, int32_t f1, int32_t number) {
  char text[NET_SHORT_DATAGRAM] = {};
  std::snprintf(text, sizeof text, "%d,%d,0,0,0,0,%d", static_cast<int>(NET_ACK), static_cast<int>(f1),
                static_cast<int>(number));
  if (!gHoldingControls || !PeerPresent(slot)) return SendRaw(slot, text, NET_SHORT_DATAGRAM);
  if (gHeldCount == NET_DATAGRAMS_PER_SERVICE) SendHeldControls();
  HeldControl& c = gHeldControls[gHeldCount++];
  c.slot = slot;
  std::memcpy(c.text, text, sizeof text);
  NetStreams[slot].lastSentMs = Now();
}

// ---------------------------------------------------------------------------
// 4. Receiving
// ---------------------------------------------------------------------------

// A malformed datagram from a peer's own address is logged, but junk sent
// at that address (which a connected socket cannot tell from the peer's)
// may come by the thousand: a handful of lines a minute, then one line
// with the count of the rest.
constexpr int32_t kDropLinesAMinute = 16;
int32_t gDropMinuteMs = 0;
int32_t gDropLinesThisMinute = 0;
int32_t gDropsUnlogged = 0;

void Drop(const char* why, Ipv4Address from) {
  const int32_t now = Now();
  if (now - gDropMinuteMs >= 60000) {
    if (gDropsUnlogged > 0)
      WriteLog("network: %d more malformed datagrams were dropped unlogged", static_cast<int>(gDropsUnlogged));
    gDropMinuteMs = now;
    gDropLinesThisMinute = 0;
    gDropsUnlogged = 0;
  }
  if (gDropLinesThisMinute >= kDropLinesAMinute) {
    ++gDropsUnlogged;
    return;
  }
  ++gDropLinesThisMinute;
  WriteLog("network: dropped a datagram from %u.%u.%u.%u (%s)", from.d1, from.d2, from.d3, from.d4, why);
}

// A stranger's datagrams are dropped with one line per address and port a
// minute, and at most a handful of lines a minute in all: a flood from many
// ports must not fill the log. Once the link is up the socket hears only
// the peers (NarrowUdpSocket), so these come before it or in the tests.
struct StrangerLine {
  Ipv4Address ip{};
  int port = 0;
  int32_t loggedMs = 0;
  uint8_t used = 0;
};
constexpr int kStrangerRows = 16;
constexpr int32_t kStrangerLogMs = 60000;
StrangerLine gStrangers[kStrangerRows];
int32_t gStrangerMinuteMs = 0;
int32_t gStrangerLinesThisMinute = 0;
int32_t gStrangersUnlogged = 0;

void DropStranger(Ipv4Address from, int port) {
  const int32_t now = Now();
  if (now - gStrangerMinuteMs >= kStrangerLogMs) {
    if (gStrangersUnlogged > 0)
      WriteLog("network: %d more datagrams from strangers were dropped unlogged", static_cast<int>(gStrangersUnlogged));
    gStrangerMinuteMs = now;
    gStrangerLinesThisMinute = 0;
    gStrangersUnlogged = 0;
  }
  StrangerLine* row = nullptr;
  StrangerLine* oldest = &gStrangers[0];
  for (StrangerLine& r : gStrangers) {
    if (r.used && SameAddress(r.ip, from) && r.port == port) row = &r;
    if (!r.used || (oldest->used && r.loggedMs - oldest->loggedMs < 0)) oldest = &r;
  }
  if (row != nullptr && now - row->loggedMs < kStrangerLogMs) return;
  if (gStrangerLinesThisMinute >= kStrangerRows) {
    ++gStrangersUnlogged;
    return;
  }
  if (row == nullptr) row = oldest;
  *row = StrangerLine{from, port, now, 1};
  ++gStrangerLinesThisMinute;
  WriteLog("network: dropped datagrams from %u.%u.%u.%u:%d, not a peer of this match", from.d1, from.d2, from.d3,
           from.d4, port);
}

// True when it acknowledged the message in flight.
bool TakeAcknowledgement(int32_t slot, int32_t number) {
  NetStreamRecord& s = NetStreams[slot];
  if (!s.inFlight || s.outCount == 0 || s.out[s.outHead].number != number) return false;
  s.inFlight = 0;
  s.resends = 0;
  s.outHead = (s.outHead + 1) % NET_QUEUE_MESSAGES;
  --s.outCount;
  if (NetLink.closing) NetLink.closingProgressMs = Now();
  SendHead(slot);
  return true;
}

// The close notice is unnumbered, so it may overtake what the peer sent
// before it. The link ends only once the departed peers' messages are handed
// over, and on the host of four, which passes the notice on, once what is
// queued for the other clients got through: otherwise a lagging client would
// leave without the last moves or the quit that ended the match. A closing
// that stops moving ends all the same.
void FinishClosing() {
  if (!NetLink.closing || NetLink.ended != NET_LINK_OPEN) return;
  const bool hub = NetRole == NET_ROLE_HOST && NetFourSeatFlag;
  bool held = hub && OutgoingQueued();
  for (int32_t slot = 0; slot < PeerSlotsInUse(); ++slot)
    held = held || (NetStreams[slot].departed && NetStreams[slot].inCount > 0);
  if (held && Now() - NetLink.closingProgressMs < FlushStallMs()) return;
  // A seat gone ends a match of four for every seat: the host, the only
  // one the others hear, tells them.
  if (hub)
    SendCloseNotice(NET_LINK_PEER_LEFT);
  else
    EndLink(NET_LINK_PEER_LEFT);
}

// True for the first of the notice's three copies.
bool HearCloseNotice(int32_t slot) {
  NetStreamRecord& s = NetStreams[slot];
  if (s.departed) return false;  // the notice comes three times
  // Each side says why its match ended: here, that the peer left it (the
  // host of four passes the notice on, so its clients name the host).
  WriteLog("network: peer %d sent its close notice and left the match", static_cast<int>(slot + 1));
  s.departed = 1;
  s.inFlight = 0;
  s.outCount = 0;
  NetLink.closing = 1;
  NetLink.closingProgressMs = Now();
  FinishClosing();
  return true;
}

// True when the message was taken. Only the number the stream expects
// proves the peer there: a repeat of the last one taken is acknowledged
// again (our acknowledgement may have been lost) and any other is dropped,
// and neither tells a peer that has gone from junk sent at its address.
bool TakeNumbered(int32_t slot, uint8_t messageClass, const int32_t* values, int32_t count) {
  NetStreamRecord& s = NetStreams[slot];
  // After its close notice a peer has left: nothing it still sends, a
  // stray re-send or a forgery on its address, reaches the game.
  if (s.departed) return false;
  const int32_t number = values[count - 1];
  const int32_t ackIndex = NetAckIndexOf(messageClass, values);
  if (number == s.expected) {
    s.lastHeardMs = Now();
    if (s.inCount >= NET_QUEUE_MESSAGES) return false;  // full: unacknowledged, so it comes again
    NetIncomingMessage& m = s.in[(s.inHead + s.inCount) % NET_QUEUE_MESSAGES];
    m.messageClass = messageClass;
    std::memset(m.values, 0, sizeof m.values);
    std::memcpy(m.values, values, sizeof(int32_t) * static_cast<size_t>(count));
    ++s.inCount;
    s.expected = NextNumber(s.expected);
    SendControl(slot, ackIndex, number);
    return true;
  }
  if (number == PreviousNumber(s.expected)) {
    // Our acknowledgement was lost: say it again, take nothing.
    SendControl(slot, ackIndex, number);
  }
  // Any other number is stale or from a stream this match never opened.
  return false;
}

void HandOver(NetIncomingMessage& m) {
  switch (m.messageClass) {
    case NET_CLASS_SHORT:
      for (int i = 0; i < NET_SHORT_VALUES; ++i) gParsedFields.shortValues[static_cast<size_t>(i)] = m.values[i];
      NetHandledCode = m.values[0];
      if (NetFourSeatFlag)
        CallHook(NetHandlers.fourSeatShort);
      else
        CallHook(NetHandlers.twoSeatShort);
      break;
    case NET_CLASS_MEDIUM:
      for (int i = 0; i < 42; ++i) {
        NetMediumBuffer[i] = m.values[i];
        gParsedFields.medium[static_cast<size_t>(i)] = m.values[i];
      }
      CallHook(NetHandlers.medium, NetMediumBuffer[0]);
      break;
    case NET_CLASS_DEAL:
      for (int i = 0; i < NET_DEAL_VALUES; ++i)
        gParsedFields.deal[static_cast<size_t>(i)] = i < NET_DEAL_COUNT - 1 ? m.values[i] : 0;
      CallHook(NetHandlers.deal);
      break;
    case NET_CLASS_STATE:
      for (int i = 0; i < NET_DEAL_VALUES; ++i)
        gParsedFields.deal[static_cast<size_t>(i)] = i < NET_STATE_COUNT - 1 ? m.values[i] : 0;
      CallHook(NetHandlers.stateMessage);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// 5. The service
// ---------------------------------------------------------------------------

// What reached the socket before it was narrowed, a stranger's flood
// during the meeting among it, is read once at the link's start, each
// datagram checked as ever; the service's count then tells the match alone.
void DrainBacklog() {
  if (NetConnection.udpSocket < 0) return;
  gHoldingControls = true;
  for (int batches = 0; batches < 256; ++batches) {
    UdpDatagram batch[kReadBatch];
    for (int i = 0; i < kReadBatch; ++i) batch[i] = UdpDatagram{{}, 0, gReadBuffers[i], NET_LONG_DATAGRAM};
    const int got = ReceiveUdpDatagrams(NetConnection.udpSocket, batch, kReadBatch);
    for (int i = 0; i < got; ++i)
      if (batch[i].size > 0) HandleNetDatagram(gReadBuffers[i], batch[i].size, batch[i].ip, batch[i].port);
    if (got < kReadBatch) break;
  }
  gHoldingControls = false;
  SendHeldControls();
}

// Once the peers are known the socket hears them alone: a stranger's flood
// is dropped by the system and cannot crowd their datagrams out of the
// socket's queue, however fast it comes.
void NarrowToPeers() {
  if (NetConnection.udpSocket < 0) return;
  Ipv4Address peers[NET_PEER_SLOTS] = {};
  int32_t count = 0;
  for (int32_t slot = 0; slot < PeerSlotsInUse(); ++slot) {
    peers[slot] = NetPeers[slot];
    if (PeerPresent(slot)) count = slot + 1;
  }
  if (!PeerPresent(0)) return;
  NarrowUdpSocket(NetConnection.udpSocket, peers, count, NetConnection.port);
}

void ServiceStreams() {
  const int32_t now = Now();
  for (int32_t slot = 0; slot < PeerSlotsInUse(); ++slot) {
    if (!PeerListening(slot)) continue;
    NetStreamRecord& s = NetStreams[slot];
    if (s.inFlight && now - s.sentAtMs >= NetTransportSettings.resendIntervalMs) {
      if (s.resends >= NetTransportSettings.resendLimit) {
        WriteLog("network: peer %d acknowledged nothing after %d re-sends", static_cast<int>(slot + 1),
                 static_cast<int>(s.resends));
        SendCloseNotice(NET_LINK_NO_ACK);
        return;
      }
      ++s.resends;
      SendHead(slot);
    } else if (!s.inFlight && s.outCount > 0) {
      SendHead(slot);
    }
    if (now - s.lastSentMs >= NetTransportSettings.heartbeatMs) SendControl(slot, 0, 0);
    if (now - s.lastHeardMs > NetTransportSettings.silenceLimitMs) {
      WriteLog("network: nothing from peer %d for %d ms", static_cast<int>(slot + 1),
               static_cast<int>(now - s.lastHeardMs));
      SendCloseNotice(NET_LINK_SILENT);
      return;
    }
  }
  if (now - NetLink.progressMs > NetTransportSettings.waitLimitMs) {
    WriteLog("network: the match stood still for %d ms", static_cast<int>(now - NetLink.progressMs));
    SendCloseNotice(NET_LINK_WAIT_LIMIT);
    return;
  }
  FinishClosing();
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
  const int32_t v[NET_SHORT_COUNT] = {m.code, m.f[0], m.f[1], m.f[2], m.f[3], m.f[4], 0};
  NetShortMessage = NetShortMessageRecord{};
  QueueToPeers(v, NET_SHORT_COUNT, NET_CLASS_SHORT);
}

void SendShortMessageToPeer(int32_t peerSlot) {
  const NetShortMessageRecord& m = NetShortMessage;
  int32_t v[NET_SHORT_COUNT] = {m.code, m.f[0], m.f[1], m.f[2], m.f[3], m.f[4], 0};
  NetShortMessage = NetShortMessageRecord{};
  if (peerSlot >= 0 && peerSlot < NET_PEER_SLOTS) QueueNumbered(peerSlot, v, NET_SHORT_COUNT, NET_CLASS_SHORT);
}

void SendShortMessageCode(int32_t code) {
  NetShortMessage.code = code;
  SendShortMessage();
}

void SendMediumMessage() {
  int32_t v[NET_MEDIUM_COUNT] = {};
  std::memcpy(v, NetMediumBuffer, sizeof NetMediumBuffer);
  std::memset(NetMediumBuffer, 0, sizeof NetMediumBuffer);
  QueueToPeers(v, NET_MEDIUM_COUNT, NET_CLASS_MEDIUM);
}

void SendLongValues(int32_t peerSlot, const int32_t* values, int32_t count) {
  if (count != NET_DEAL_COUNT - 1 && count != NET_STATE_COUNT - 1) return;
  int32_t v[NET_MAX_VALUES] = {};
  std::memcpy(v, values, sizeof(int32_t) * static_cast<size_t>(count));
  QueueNumbered(peerSlot, v, count + 1, count == NET_DEAL_COUNT - 1 ? NET_CLASS_DEAL : NET_CLASS_STATE);
}

void StartNetLink() {
  const int32_t now = Now();
  for (NetStreamRecord& s : NetStreams) {
    s.outHead = s.outCount = s.inHead = s.inCount = 0;
    s.nextNumber = s.expected = 1;
    s.inFlight = 0;
    s.resends = 0;
    s.lastHeardMs = s.lastSentMs = now;
    s.departed = 0;
  }
  NarrowToPeers();
  NetLink = NetLinkRecord{};
  NetLink.running = 1;
  NetLink.progressMs = now;
  NetShortMessage = NetShortMessageRecord{};
  DrainBacklog();
  gFrameServiceHeld = false;
  SetFrameService(RunNetFrameService);
}

void StopNetLink() {
  NetLink.running = 0;
  SetFrameService(nullptr);
}

void FlushNetLink() {
  int32_t progressMs = Now();
  int32_t queuedBefore = -1;
  while (NetLink.ended == NET_LINK_OPEN && Now() - progressMs < FlushStallMs()) {
    int32_t queued = 0;
    for (int32_t slot = 0; slot < PeerSlotsInUse(); ++slot)
      if (PeerListening(slot)) queued += NetStreams[slot].outCount;
    if (queued == 0) return;
    // Each acknowledgement taken starts the wait afresh: a lagging peer
    // that still answers gets all of it.
    if (queued != queuedBefore) progressMs = Now();
    queuedBefore = queued;
    RunNetService();
    if (WaitMilliseconds(2) == -1) return;
  }
}

void SendCloseNotice(uint8_t why) {
  if (NetLink.ended != NET_LINK_OPEN) return;
  for (int i = 0; i < 3; ++i)
    for (int32_t slot = 0; slot < PeerSlotsInUse(); ++slot)
      if (PeerListening(slot)) SendControl(slot, NET_CLOSE_NOTICE, 0);
  EndLink(why);
}

bool HandleNetDatagram(const char* data, int size, Ipv4Address from, int fromPort) {
  if (data == nullptr || size <= 0) return false;
  const int32_t slot = PeerSlotOf(from);
  if (slot < 0 || fromPort != NetConnection.port) {
    DropStranger(from, fromPort);
    return false;
  }
  if (size > NET_LONG_DATAGRAM) size = NET_LONG_DATAGRAM;

  // The text runs to the first zero or white space; bytes after it are the
  // sender's buffer leftovers.
  int length = 0;
  while (length < size && length < NET_TEXT_SIZE - 1 && data[length] != '\0' && data[length] != '\n')
    ++length;
  if (length == 0) {
    Drop("no text", from);
    return false;
  }
  std::memcpy(gNetReceivedText.data(), data, static_cast<size_t>(length));
  gNetReceivedText[static_cast<size_t>(length)] = '\0';

  int32_t values[NET_MAX_VALUES] = {};
  const int32_t count = ReadValues(gNetReceivedText.data(), length, values, NET_MAX_VALUES);
  uint8_t messageClass = ClassOfLength(length);
  if (messageClass == NET_CLASS_DEAL && count == NET_STATE_COUNT) messageClass = NET_CLASS_STATE;
  if (count != NetValueCount(messageClass)) {
    Drop("wrong count of values", from);
    return false;
  }
  if (!NetValuesInRange(messageClass, values)) {
    Drop("a value out of range", from);
    return false;
  }

  // Only what moves the link on proves the peer is there, and only that
  // counts against a service run's cap: junk at its address, well formed
  // or not, must neither keep a peer that has gone silent nor stop the
  // reading before the peers' own datagrams.
  NetStreamRecord& s = NetStreams[slot];
  if (messageClass == NET_CLASS_SHORT && values[0] == NET_ACK) {
    if (values[1] == NET_CLOSE_NOTICE) return HearCloseNotice(slot);
    if (values[6] == 0) {
      // A heartbeat says the peer is there and does nothing else: it costs
      // the run's cap nothing.
      if (!s.departed) s.lastHeardMs = Now();
      return false;
    }
    // An acknowledgement of nothing in flight is what junk looks like.
    if (!TakeAcknowledgement(slot, values[6])) return false;
    s.lastHeardMs = Now();
    return true;
  }
  if (values[count - 1] < 1 || values[count - 1] > NET_STREAM_LAST_NUMBER) {
    Drop("no stream number", from);
    return false;
  }
  return TakeNumbered(slot, messageClass, values, count);
}

// A run reads the socket until it is empty: junk sent at a peer's own
// address reaches the connected socket like the peer's, and the kit's reads
// give each peer's queue its turn, so that no peer's datagrams wait behind
// another's. Junk costs a read and a look; only datagrams that move the link
// on (a message taken, the one in flight acknowledged, a close notice) count
// against the run's cap, not heartbeats, repeats or acknowledgements of
// nothing in flight, however well formed. A flood faster than this side can
// read stops the run at 16,384 datagrams, so a frame always ends.
constexpr int32_t kMostReadsPerService = 16384;

void RunNetService() {
  if (!NetLink.running || NetConnection.udpSocket < 0) return;
  int32_t taken = 0;
  int32_t seen = 0;
  gHoldingControls = true;
  while (taken < NET_DATAGRAMS_PER_SERVICE && seen < kMostReadsPerService) {
    UdpDatagram batch[kReadBatch];
    // Never more in one batch than the cap has room for, even if all of it
    // moves the link on.
    const int want = std::min<int>(kReadBatch, NET_DATAGRAMS_PER_SERVICE - taken);
    for (int i = 0; i < want; ++i) batch[i] = UdpDatagram{{}, 0, gReadBuffers[i], NET_LONG_DATAGRAM};
    const int got = ReceiveUdpDatagrams(NetConnection.udpSocket, batch, want);
    if (got <= 0) break;
    for (int i = 0; i < got; ++i)
      if (batch[i].size > 0 && HandleNetDatagram(gReadBuffers[i], batch[i].size, batch[i].ip, batch[i].port))
        ++taken;
    seen += got;
    if (got < want) break;  // nothing more was waiting
  }
  gHoldingControls = false;
  SendHeldControls();
  NetLink.datagramsRead = taken;
  if (taken > NetLink.maxDatagramsRead) NetLink.maxDatagramsRead = taken;
  if (seen > NetLink.maxDatagramsSeen) NetLink.maxDatagramsSeen = seen;
  if (NetLink.ended == NET_LINK_OPEN) ServiceStreams();
}

void ReceiveNetMessage() {
  RunNetService();
  HandOverNetMessage();
}

void HandOverNetMessage() {
  if (NetLink.ended != NET_LINK_OPEN) return;
  for (int32_t slot = 0; slot < PeerSlotsInUse(); ++slot) {
    NetStreamRecord& s = NetStreams[slot];
    if (s.inCount == 0) continue;
    NetIncomingMessage m = s.in[s.inHead];
    s.inHead = (s.inHead + 1) % NET_QUEUE_MESSAGES;
    --s.inCount;
    NetLink.progressMs = Now();
    NetHandledSender = NetRole == NET_ROLE_HOST ? slot + 2 : NET_ROLE_HOST;
    HandOver(m);
    if (NetLink.closing) {
      NetLink.closingProgressMs = Now();
      FinishClosing();
    }
    return;
  }
}

void ResendPendingMessage() { RunNetService(); }

void HoldNetFrameService(bool hold) { gFrameServiceHeld = hold; }

int32_t QueuedNetMessages() {
  int32_t n = 0;
  for (const NetStreamRecord& s : NetStreams) n += s.inCount;
  return n;
}

void InstallNetHooks() {
  gRulesHooks.sendShortMessageCode = SendShortMessageCode;
  gRulesHooks.receiveNetMessage = ReceiveNetMessage;
  gRulesHooks.resendPendingMessage = ResendPendingMessage;
}

int IsNetPeerAddress(Ipv4Address ip) { return PeerSlotOf(ip) >= 0 ? 1 : 0; }
