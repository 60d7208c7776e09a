// Network messages per second on the receive path, through the socket:
// shorts and mediums read, checked, acknowledged (each its own datagram, to
// the far side's loopback socket) and handed to the game's handlers; hostile
// datagrams read and dropped. The far side sends a batch before each timed
// service run, so only the receiving side's work is timed (processor time,
// the best of five rounds, as the machine is shared). Each figure is printed
// beside a baseline in the same process: the socket alone, reading the same
// batch and sending as many acknowledgements. The socket's own cost bounds
// the rates: what the transport adds beside it is printed as well.
//
//   bench_netplay [batches per round]     default 2000
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "tests/support/test_ports.h"

namespace {

volatile long gSink = 0;

const Ipv4Address kOwn{127, 0, 0, 1};
const Ipv4Address kPeer{127, 0, 0, 2};
// A block of loopback ports of this process's own, taken as the tests take
// theirs: no test, nor another benchmark, binds them meanwhile.
const int kPort = TestPortBase();
constexpr int kBatch = 64;  // what one peer's queue holds

int gPeer = -1;      // the far side: sends the batches, takes the acknowledgements
int gStranger = -1;  // another machine's address
int gWrongPort = -1; // the peer's address on another port

double CpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// Datagrams of the sizes the game sends: the text, then zeros.
struct Batch {
  std::vector<std::string> bytes;
  std::vector<int> from;  // the sending socket of each
};

void Send(const Batch& b) {
  UdpDatagram out[kBatch];
  for (int socket : {gPeer, gStranger, gWrongPort}) {
    int n = 0;
    for (size_t i = 0; i < b.bytes.size(); ++i)
      if (b.from[i] == socket)
        out[n++] = UdpDatagram{kOwn, kPort, const_cast<char*>(b.bytes[i].data()), static_cast<int>(b.bytes[i].size())};
    if (n > 0) SendUdpDatagrams(socket, out, n);
  }
}

// The far side reads what came back; the count of datagrams.
int TakeAtPeer() {
  static char buffers[kBatch][NET_LONG_DATAGRAM];
  int taken = 0;
  for (;;) {
    UdpDatagram in[kBatch];
    for (int i = 0; i < kBatch; ++i) in[i] = UdpDatagram{{}, 0, buffers[i], NET_LONG_DATAGRAM};
    const int n = ReceiveUdpDatagrams(gPeer, in, kBatch);
    if (n <= 0) return taken;
    taken += n;
  }
}

std::string Padded(const std::string& text, int size) {
  std::string d = text;
  d.resize(static_cast<size_t>(std::max(size, static_cast<int>(text.size()) + 1)), '\0');
  return d;
}

// kBatch numbered messages from the peer, numbered from the stream's next.
Batch Numbered(const std::string& values, int size) {
  Batch b;
  int32_t number = NetStreams[0].expected;
  for (int i = 0; i < kBatch; ++i) {
    b.bytes.push_back(Padded(values + "," + std::to_string(number), size));
    b.from.push_back(gPeer);
    number = number >= NET_STREAM_LAST_NUMBER ? 1 : number + 1;
  }
  return b;
}

struct Figures {
  double perSecond = 0;
  long acks = 0, messages = 0;
};

// Messages a second over `batches` timed service runs, each handing every
// queued message to its handler.
Figures Messages(const std::string& values, int size, int batches) {
  StartNetLink();
  Figures f;
  double busy = 0;
  for (int k = 0; k < batches; ++k) {
    Send(Numbered(values, size));
    const double t0 = CpuNow();
    RunNetService();
    while (QueuedNetMessages() > 0) HandOverNetMessage();
    busy += CpuNow() - t0;
    f.acks += TakeAtPeer();
    f.messages += kBatch;
  }
  f.perSecond = f.messages / busy;
  return f;
}

Figures Hostile(int batches) {
  // Bad counts, values out of range, bytes, a stranger, the wrong port,
  // numbers no stream could take.
  const std::vector<std::string> kinds = {"12,44,1,0,0,0,1", "81,0,0,0,0,1", "x", std::string(300, '7'),
                                          "99,3,0,0,0,0,1000", "11,5,1,3,5,0,50"};
  Batch b;
  for (int i = 0; i < kBatch; ++i) {
    b.bytes.push_back(Padded(kinds[static_cast<size_t>(i) % kinds.size()], i % 2 ? 100 : 512));
    b.from.push_back(i % 3 == 0 ? gStranger : (i % 7 == 0 ? gWrongPort : gPeer));
  }
  StartNetLink();
  Figures f;
  double busy = 0;
  for (int k = 0; k < batches; ++k) {
    Send(b);
    const double t0 = CpuNow();
    RunNetService();
    busy += CpuNow() - t0;
    f.acks += TakeAtPeer();
    f.messages += kBatch;
  }
  if (NetStreams[0].expected != 1 || QueuedNetMessages() != 0) std::printf("a hostile datagram was taken\n");
  f.perSecond = f.messages / busy;
  return f;
}

// The socket alone: the batch read and as many acknowledgements sent back.
double SocketAlone(int size, int batches) {
  static char buffers[kBatch][NET_LONG_DATAGRAM];
  char ack[NET_SHORT_DATAGRAM] = "99,0,0,0,0,0,1";
  const Batch b = Numbered("12,43,98,43,1,0", size);
  double busy = 0;
  for (int k = 0; k < batches; ++k) {
    Send(b);
    const double t0 = CpuNow();
    UdpDatagram in[kBatch];
    for (int i = 0; i < kBatch; ++i) in[i] = UdpDatagram{{}, 0, buffers[i], NET_LONG_DATAGRAM};
    const int n = ReceiveUdpDatagrams(NetConnection.udpSocket, in, kBatch);
    UdpDatagram out[kBatch];
    for (int i = 0; i < n; ++i) out[i] = UdpDatagram{kPeer, kPort, ack, NET_SHORT_DATAGRAM};
    SendUdpDatagrams(NetConnection.udpSocket, out, n);
    busy += CpuNow() - t0;
    gSink = gSink + TakeAtPeer();
  }
  return static_cast<double>(kBatch) * batches / busy;
}

int OpenAs(const char* address, int port) {
  SetNetBindAddress(address);
  return OpenUdpSocket(port);
}

}  // namespace

int main(int argc, char** argv) {
  const int batches = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  // The dropped datagrams are logged: into a scratch folder, not the caller's.
  char folder[] = "/tmp/bench_netplay_XXXXXX";
  if (mkdtemp(folder) == nullptr || SetGameFolder(folder) != 0) return 1;
  SetHeadlessMode(1);
  if (InitializeKit() != 0) return 1;
  gPeer = OpenAs("127.0.0.2", kPort);
  gStranger = OpenAs("127.0.0.9", kPort);
  gWrongPort = OpenAs("127.0.0.2", kPort + 1);
  NetConnection.port = kPort;
  NetConnection.udpSocket = OpenAs("127.0.0.1", kPort);
  if (gPeer < 0 || gStranger < 0 || gWrongPort < 0 || NetConnection.udpSocket < 0) {
    std::printf("no loopback sockets on port %d\n", kPort);
    return 1;
  }
  NetPeers[0] = kPeer;
  NetRole = 2;
  NetTransportSettings.silenceLimitMs = 1 << 30;
  NetTransportSettings.waitLimitMs = 1 << 30;
  NetHandlers.twoSeatShort = [] { gSink = gSink + NetHandledCode; };
  NetHandlers.medium = [](int32_t kind) { gSink = gSink + kind; };

  std::string medium = "12,1";
  for (int i = 2; i <= 41; ++i) medium += i == 14 ? ",24000" : (i == 15 ? ",2" : ",0");
  Figures shorts, mediums, hostile;
  double socketShort = 0, socketMedium = 0;
  for (int round = 0; round < 5; ++round) {
    const Figures s = Messages("12,43,98,43,1,0", NET_SHORT_DATAGRAM, batches);
    const Figures m = Messages(medium, NET_SHORT_DATAGRAM, batches / 4 + 1);
    const Figures h = Hostile(batches);
    if (s.perSecond > shorts.perSecond) shorts = s;
    if (m.perSecond > mediums.perSecond) mediums = m;
    if (h.perSecond > hostile.perSecond) hostile = h;
    socketShort = std::max(socketShort, SocketAlone(NET_SHORT_DATAGRAM, batches));
    socketMedium = std::max(socketMedium, SocketAlone(static_cast<int>(medium.size()) + 4, batches / 4 + 1));
  }
  std::printf("the socket alone, shorts:  read and acknowledged %10.0f /s\n", socketShort);
  std::printf("the socket alone, mediums: read and acknowledged %10.0f /s\n", socketMedium);
  std::printf("shorts received, checked, acknowledged, handed over:  %10.0f /s (target 1000000: %s), %.2f of the "
              "socket alone; %ld acknowledgements for %ld messages\n",
              shorts.perSecond, shorts.perSecond >= 1e6 ? "met" : "MISSED", shorts.perSecond / socketShort,
              shorts.acks, shorts.messages);
  std::printf("mediums received, checked, acknowledged, handed over: %10.0f /s (target 200000: %s), %.2f of the "
              "socket alone; %ld acknowledgements for %ld messages\n",
              mediums.perSecond, mediums.perSecond >= 2e5 ? "met" : "MISSED", mediums.perSecond / socketMedium,
              mediums.acks, mediums.messages);
  // What the transport itself adds to the socket's cost per message: its
  // reading of the text, the range checks, the queue and the hand-over.
  const auto own = [](double full, double socket) { return 1.0 / (1.0 / full - 1.0 / socket); };
  std::printf("the transport's own work, beside the socket: shorts %.0f /s, mediums %.0f /s\n",
              own(shorts.perSecond, socketShort), own(mediums.perSecond, socketMedium));
  std::printf("hostile datagrams read and dropped:                   %10.0f /s (target 1000000: %s); %ld "
              "acknowledged\n",
              hostile.perSecond, hostile.perSecond >= 1e6 ? "met" : "MISSED", hostile.acks);
  ShutdownKit();
  std::filesystem::remove_all(folder);
  return 0;
}
