// Fuzz target: the receive path over any datagram from the match's peer,
// with handlers that feed the parsed values to the acknowledgement and the
// duplicate ring the way the match engines do.
#include <cstdint>
#include <cstdlib>

#include "frame/frame_state.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "rules/net_fields.h"

namespace {

void HandleShort() {
  const auto& v = gParsedFields.shortValues;
  if (v[0] == NET_ACK) ApplyNetAck(v[1]);
  else IsRepeatedNetMove(v[0], v[1], v[2], (v[0] & 1) != 0);
  if (NetReceiveRing.current < 0 || NetReceiveRing.current > 5) std::abort();
  if (NetPendingAcks.resendActive > 1) std::abort();
}

bool Start() {
  SetHeadlessMode(1);
  if (InitializeKit() != 0) return false;
  SetNetBindAddress("127.0.0.1");
  NetConnection.port = 47391;
  NetConnection.udpSocket = OpenUdpSocket(NetConnection.port);
  NetPeers[0] = Ipv4Address{127, 0, 0, 2};
  NetRole = NET_ROLE_HOST;
  NetHandlers.twoSeatShort = HandleShort;
  NetHandlers.fourSeatShort = HandleShort;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = Start();
  if (!started || size == 0) return 0;
  // The first byte picks the table size and whether a stranger sent it.
  NetFourSeatFlag = data[0] & 1;
  const Ipv4Address from = (data[0] & 2) ? Ipv4Address{127, 0, 0, 9} : NetPeers[0];
  SetNetAckPending((data[0] >> 2) % 8);
  HandleNetDatagram(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1), from);
  // Drain what the acknowledgements sent nowhere in particular.
  while (ReceiveNetMessage(), IsUdpDatagramWaiting(NetConnection.udpSocket) == 1) {
  }
  return 0;
}
