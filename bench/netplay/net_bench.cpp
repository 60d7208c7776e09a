// Network messages per second on the receive path: shorts and mediums read,
// checked, acknowledged (one datagram each, to the far side's loopback
// socket) and handed to the game; hostile datagrams dropped. Each figure
// is printed beside a baseline in the same process: copying the same bytes.
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"

#include "bench/support/per_second.h"

namespace {

volatile long gSink = 0;

const Ipv4Address kPeer{127, 0, 0, 2};
constexpr int kPort = 47511;

// One numbered message from the peer, taken in and handed over.
double Messages(const std::string& values) {
  StartNetLink();
  char text[200];
  return PerSecond([&] {
    NetStreamRecord& s = NetStreams[0];
    const int n = std::snprintf(text, sizeof text, "%s,%d", values.c_str(), static_cast<int>(s.expected));
    HandleNetDatagram(text, n, kPeer, kPort);
    // The hand-over alone, as ReceiveNetMessage does after its service.
    s.inHead = (s.inHead + 1) % NET_QUEUE_MESSAGES;
    --s.inCount;
    gSink = gSink + s.inCount;
  });
}

}  // namespace

int main() {
  SetHeadlessMode(1);
  if (InitializeKit() != 0) return 1;
  SetNetBindAddress("127.0.0.1");
  NetConnection.port = kPort;
  NetConnection.udpSocket = OpenUdpSocket(kPort);
  NetPeers[0] = kPeer;
  // The far side's socket takes the acknowledgements in (and drops them once
  // full), as a peer would; with nobody there each would cost an ICMP reply.
  SetNetBindAddress("127.0.0.2");
  const int sink = OpenUdpSocket(kPort);
  SetNetBindAddress("127.0.0.1");
  NetRole = 2;
  NetTransportSettings.silenceLimitMs = 1 << 30;
  NetHandlers.twoSeatShort = [] { gSink = gSink + 1; };
  NetHandlers.medium = [](int32_t kind) { gSink = gSink + kind; };

  char copy[512];
  const std::string shortText = "12,43,98,43,1,0";
  std::string medium = "12,1";
  for (int i = 2; i <= 41; ++i) medium += i == 14 ? ",24000" : (i == 15 ? ",2" : ",0");
  const double baseline = PerSecond([&] {
    std::memcpy(copy, medium.data(), medium.size());
    gSink = gSink + copy[3];
  });
  const double shorts = Messages(shortText);
  const double mediums = Messages(medium);

  // Hostile: a stranger, a wrong port, bad counts, values out of range.
  const std::vector<std::string> hostile = {"12,44,1,0,0,0,1", "81,0,0,0,0,1", "x", std::string(300, '7'),
                                            "99,3,0,0,0,0,1000"};
  size_t k = 0;
  StartNetLink();
  const double dropped = PerSecond([&] {
    const std::string& d = hostile[k++ % hostile.size()];
    const Ipv4Address from = (k % 3 == 0) ? Ipv4Address{127, 0, 0, 9} : kPeer;
    HandleNetDatagram(d.data(), static_cast<int>(d.size()), from, (k % 7 == 0) ? kPort + 1 : kPort);
    gSink = gSink + NetStreams[0].expected;
  });

  std::printf("copying a medium text:               %12.0f /s\n", baseline);
  std::printf("shorts received and handed over:     %12.0f /s  (%.3f of the copy)\n", shorts, shorts / baseline);
  std::printf("mediums received and handed over:    %12.0f /s  (%.3f of the copy)\n", mediums, mediums / baseline);
  std::printf("hostile datagrams dropped:           %12.0f /s  (%.3f of the copy)\n", dropped, dropped / baseline);
  CloseUdpSocket(sink);
  ShutdownKit();
  return 0;
}
