// Fuzz target: the receive path over any datagram from the match's peer or
// a stranger, then the hand-over to handlers that check what they are given
// is in range, as the match engines rely on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "frame/frame_state.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "rules/net_fields.h"
#include "rules/tile_codes.h"
#include "support/test_ports.h"

namespace {

void HandleShort() {
  const auto& v = gParsedFields.shortValues;
  // The four-seat host's riichi discard is the one move below 11.
  const int32_t lowest = NetFourSeatFlag ? 10 : 11;
  if (v[0] == NET_ACK || v[0] < lowest || v[0] > 98) std::abort();
}

void HandleDeal() {
  for (int i = 0; i < 136; ++i)
    if (!IsPlainTile(gParsedFields.deal[static_cast<size_t>(i)])) std::abort();
}

bool Start() {
  SetHeadlessMode(1);
  if (InitializeKit() != 0) return false;
  SetNetBindAddress("127.0.0.1");
  // A port of this run's own: another run of the suite beside it would
  // otherwise take the socket and leave this one fuzzing nothing.
  NetConnection.port = TestPortBase();
  NetConnection.udpSocket = OpenUdpSocket(NetConnection.port);
  if (NetConnection.udpSocket < 0) return false;
  // The peer's address has a socket that reads nothing: what this side
  // sends it (acknowledgements, heartbeats) is dropped there quietly rather
  // than answered with an error that wakes the reader for every input.
  SetNetBindAddress("127.0.0.2");
  const int sink = OpenUdpSocket(NetConnection.port);
  SetNetBindAddress("127.0.0.1");
  if (sink < 0) return false;
  NetPeers[0] = Ipv4Address{127, 0, 0, 2};
  NetRole = NET_ROLE_HOST;
  NetHandlers.twoSeatShort = HandleShort;
  NetHandlers.fourSeatShort = HandleShort;
  NetHandlers.deal = HandleDeal;
  NetTransportSettings.silenceLimitMs = 1 << 30;
  NetTransportSettings.waitLimitMs = 1 << 30;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = Start();
  if (!started) {
    // A run that could not open its socket would fuzz nothing and pass.
    std::fprintf(stderr, "fuzz_net_receive: no socket on port %d\n", NetConnection.port);
    std::exit(1);
  }
  if (size == 0) return 0;
  // The first byte picks the table size, whether a stranger sent it, and
  // whether the streams start afresh (the expected number then 1).
  NetFourSeatFlag = data[0] & 1;
  const Ipv4Address from = (data[0] & 2) ? Ipv4Address{127, 0, 0, 9} : NetPeers[0];
  if ((data[0] & 4) || !NetLink.running || NetLink.ended != NET_LINK_OPEN) StartNetLink();
  HandleNetDatagram(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1), from,
                    NetConnection.port);
  for (int i = 0; i < 4; ++i) ReceiveNetMessage();
  for (const NetStreamRecord& s : NetStreams)
    if (s.inCount < 0 || s.inCount > NET_QUEUE_MESSAGES || s.expected < 1 || s.expected > 99) std::abort();
  return 0;
}
