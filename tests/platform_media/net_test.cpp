// Sockets over loopback: two instances on 127.0.0.1 and 127.0.0.2 sharing a
// port, as two copies of the game on one machine would.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_net_local.h"
#include "platform/kit_thread.h"
#include "tests/platform_media/media_clips.h"

namespace {

using headless::KitTest;

constexpr Ipv4Address kHost{127, 0, 0, 1};
constexpr Ipv4Address kGuest{127, 0, 0, 2};

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// A port nobody uses right now, for UDP and TCP alike.
int FreePort() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int u = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(u, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(u, reinterpret_cast<sockaddr*>(&a), &len);
    close(u);
    const int port = ntohs(a.sin_port);
    const int t = socket(AF_INET, SOCK_STREAM, 0);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool tcpFree = bind(t, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(t);
    if (tcpFree) return port;
  }
  return 0;
}

bool SameAddress(Ipv4Address a, Ipv4Address b) {
  return a.d1 == b.d1 && a.d2 == b.d2 && a.d3 == b.d3 && a.d4 == b.d4;
}

// The polls below end as soon as what they wait for has come; their bound,
// half a minute, only ends a wait for something that never comes, and is
// far above what a busy machine takes to schedule the kit's threads.
constexpr int kPolls = 6000;  // of 5 ms each

// Polls as the game does, once a frame.
int WaitForDatagram(int socket) {
  for (int i = 0; i < kPolls; ++i) {
    if (IsUdpDatagramWaiting(socket) == 1) return 1;
    usleep(5000);
  }
  return 0;
}

class NetTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    port_ = FreePort();
    ASSERT_GT(port_, 0);
  }
  // Opens a UDP socket as the instance on `bindIp` would.
  int OpenAs(const char* bindIp) {
    EXPECT_EQ(SetNetBindAddress(bindIp), 0);
    return OpenUdpSocket(port_);
  }
  int port_ = 0;
};

TEST_F(NetTest, DatagramsOfTheGamesSizesTravelBetweenTwoLoopbackAddressesOnOnePort) {
  const int host = OpenAs("127.0.0.1");
  const int guest = OpenAs("127.0.0.2");
  ASSERT_NE(host, -1);
  ASSERT_NE(guest, -1);
  EXPECT_EQ(IsUdpDatagramWaiting(host), 0);

  // Short (100 bytes), medium (text and zero, over 100) and long (512).
  for (int size : {100, 151, 512}) {
    SCOPED_TRACE(size);
    std::string text(static_cast<size_t>(size), '\0');
    for (int i = 0; i < size - 1; ++i) text[i] = static_cast<char>('0' + i % 10);
    ASSERT_EQ(SendUdpDatagram(guest, kHost, port_, text.data(), size), size);
    ASSERT_EQ(WaitForDatagram(host), 1);

    char peeked[512] = {};
    EXPECT_EQ(ReceiveUdpDatagram(host, nullptr, nullptr, peeked, 512, 1), size);
    EXPECT_EQ(IsUdpDatagramWaiting(host), 1) << "a peek leaves it waiting";

    char got[512] = {};
    Ipv4Address from{};
    int fromPort = 0;
    EXPECT_EQ(ReceiveUdpDatagram(host, &from, &fromPort, got, 512, 0), size);
    EXPECT_EQ(std::memcmp(got, text.data(), static_cast<size_t>(size)), 0);
    EXPECT_TRUE(SameAddress(from, kGuest));
    EXPECT_EQ(fromPort, port_);
    EXPECT_EQ(IsUdpDatagramWaiting(host), 0);
    EXPECT_EQ(ReceiveUdpDatagram(host, nullptr, nullptr, got, 512, 0), -1) << "nothing left";
  }

  // And back, with a buffer shorter than the datagram: it is cut, not overrun.
  char reply[200];
  std::memset(reply, 'r', sizeof reply);
  ASSERT_EQ(SendUdpDatagram(host, kGuest, port_, reply, 200), 200);
  ASSERT_EQ(WaitForDatagram(guest), 1);
  char small[64 + 8];
  std::memset(small, 0x7E, sizeof small);
  EXPECT_EQ(ReceiveUdpDatagram(guest, nullptr, nullptr, small, 64, 0), 64);
  EXPECT_EQ(static_cast<unsigned char>(small[64]), 0x7E);
}

TEST_F(NetTest, BatchesCarryEachDatagramWithItsSenderCutToItsBufferAndSkipAnEmptyAddress) {
  const int host = OpenAs("127.0.0.1");
  const int guest = OpenAs("127.0.0.2");
  ASSERT_NE(host, -1);
  ASSERT_NE(guest, -1);
  std::string texts[3] = {std::string(100, 'a'), std::string(151, 'b'), std::string(512, 'c')};
  const UdpDatagram out[4] = {{kHost, port_, texts[0].data(), 100},
                              {Ipv4Address{0, 0, 0, 0}, port_, texts[0].data(), 100},
                              {kHost, port_, texts[1].data(), 151},
                              {kHost, port_, texts[2].data(), 512}};
  EXPECT_EQ(SendUdpDatagrams(guest, out, 4), 3);
  ASSERT_EQ(WaitForDatagram(host), 1);

  char buffers[4][512 + 8];
  std::memset(buffers, 0x7E, sizeof buffers);
  const int rooms[4] = {512, 512, 64, 512};
  UdpDatagram in[4];
  for (int i = 0; i < 4; ++i) in[i] = UdpDatagram{{}, 0, buffers[i], rooms[i]};
  ASSERT_EQ(ReceiveUdpDatagrams(host, in, 4), 3);
  const int sizes[3] = {100, 151, 64};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(in[i].size, sizes[i]);
    EXPECT_EQ(std::memcmp(buffers[i], texts[i].data(), static_cast<size_t>(sizes[i])), 0);
    EXPECT_TRUE(SameAddress(in[i].ip, kGuest));
    EXPECT_EQ(in[i].port, port_);
  }
  EXPECT_EQ(static_cast<unsigned char>(buffers[2][64]), 0x7E) << "cut, not overrun";
  EXPECT_EQ(ReceiveUdpDatagrams(host, in, 4), 0) << "nothing left";
}

TEST_F(NetTest, TheHostAcceptsAConnectionAndSeesTheGuestsAddress) {
  ASSERT_EQ(SetNetBindAddress("127.0.0.1"), 0);
  EXPECT_EQ(TakeAcceptedTcpConnection(), -1) << "no listener yet";
  ASSERT_EQ(StartTcpListening(port_), 0);
  EXPECT_EQ(TakeAcceptedTcpConnection(), -1) << "nobody has called";

  ASSERT_EQ(SetNetBindAddress("127.0.0.2"), 0);
  const double start = NowMs();
  const int toHost = ConnectTcp(kHost, port_);
  ASSERT_NE(toHost, -1);
  // Answered, not waited out: well under the kit's 2 s limit.
  EXPECT_LT(NowMs() - start, 1500);
  Ipv4Address peer{};
  ASSERT_EQ(GetTcpPeerAddress(toHost, &peer), 0);
  EXPECT_TRUE(SameAddress(peer, kHost));

  int accepted = -1;
  for (int i = 0; i < kPolls && accepted == -1; ++i) {
    accepted = TakeAcceptedTcpConnection();
    if (accepted == -1) usleep(5000);
  }
  ASSERT_NE(accepted, -1);
  ASSERT_EQ(GetTcpPeerAddress(accepted, &peer), 0);
  EXPECT_TRUE(SameAddress(peer, kGuest));
  EXPECT_EQ(TakeAcceptedTcpConnection(), -1) << "one call, one connection";

  EXPECT_EQ(StopTcpListening(), 0);
  EXPECT_EQ(TakeAcceptedTcpConnection(), -1);
  EXPECT_EQ(GetTcpPeerAddress(accepted, &peer), 0) << "connections outlive the listener";
  EXPECT_EQ(ConnectTcp(kHost, port_), -1) << "nobody listens any more";
}

TEST_F(NetTest, AConnectNobodyAnswersGivesUpWithinTwoSeconds) {
  // Refused at once: nobody listens on the port.
  double start = NowMs();
  EXPECT_EQ(ConnectTcp(kHost, port_), -1);
  EXPECT_LT(NowMs() - start, 1500);

  // Never answered: a listener whose queue is full drops further calls, so
  // the connect would hang but for the kit's limit.
  const int full = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port_));
  ASSERT_EQ(bind(full, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(full, 0), 0);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    const int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(f);
  }
  usleep(50000);
  start = NowMs();
  EXPECT_EQ(ConnectTcp(kHost, port_), -1);
  const double waited = NowMs() - start;
  // The kit's 2 s limit ended it: a busy machine only makes the wait longer,
  // and without the limit the system's own retries would take minutes.
  EXPECT_LT(waited, 30000);
  EXPECT_GT(waited, 1500) << "waited its two seconds (or the queue was not full)";
  EXPECT_EQ(clips::ReadLog().find("Operation canceled"), std::string::npos);

  // The player closes the window while the lobby waits: the same hanging
  // connect ends at the close, not at the limit (the log tells which).
  headless::RequestClose();
  EXPECT_EQ(ConnectTcp(kHost, port_), -1);
  EXPECT_EQ(PumpMessages(), -1);
  for (int f : fillers) close(f);
  close(full);
  const std::string log = clips::ReadLog();
  EXPECT_NE(log.find("ConnectTcp: 127.0.0.1"), std::string::npos);
  EXPECT_NE(log.find("failed (Operation canceled)"), std::string::npos) << log;
}

TEST_F(NetTest, SendingToAClosedPortOrIntoAFullBufferNeverBlocks) {
  const int host = OpenAs("127.0.0.1");
  const int guest = OpenAs("127.0.0.2");
  ASSERT_NE(host, -1);
  ASSERT_NE(guest, -1);
  const int closedPort = FreePort();
  char data[512];
  std::memset(data, 'x', sizeof data);

  // The guest never reads: its queue fills and the rest are dropped. A tiny
  // send buffer makes the sender's own queue run full too.
  const int sndbuf = 4096;
  setsockopt(gKitNet.udp[KitHandleSlot(gKitNet.udpHandles, host)].fd, SOL_SOCKET, SO_SNDBUF, &sndbuf,
             sizeof sndbuf);
  const double start = NowMs();
  int refused = 0;
  for (int i = 0; i < 20000; ++i) {
    const int n = SendUdpDatagram(host, i % 2 ? kGuest : kHost, i % 2 ? port_ : closedPort, data, 512);
    if (n == -1) ++refused;
    else ASSERT_EQ(n, 512);
  }
  // A send that waited for room would wait for a reader that never comes;
  // the bound only tells that from a busy machine's slow sends.
  EXPECT_LT(NowMs() - start, 30000);
  // ICMP "port unreachable" from the closed port must not poison the socket.
  EXPECT_EQ(IsUdpDatagramWaiting(host), 0);
  ASSERT_EQ(SendUdpDatagram(guest, kHost, port_, "99,1,0,0,0,0,0", 15), 15);
  ASSERT_EQ(WaitForDatagram(host), 1);
  char got[512];
  EXPECT_EQ(ReceiveUdpDatagram(host, nullptr, nullptr, got, 512, 0), 15);
  EXPECT_STREQ(got, "99,1,0,0,0,0,0");
  // The guest still takes what did fit in its queue.
  EXPECT_EQ(IsUdpDatagramWaiting(guest), 1);
}

TEST_F(NetTest, AnEmptyPeerSlotSendsNothingAnywhere) {
  // The two-player host also sends to peers 2 and 3, which hold 0.0.0.0;
  // on Linux that address would mean this very machine.
  SetNetBindAddress("");
  const int own = OpenUdpSocket(port_);
  ASSERT_NE(own, -1);
  EXPECT_EQ(SendUdpDatagram(own, Ipv4Address{0, 0, 0, 0}, port_, "98,0,0,0,0,0,0", 15), -1);
  usleep(20000);
  EXPECT_EQ(IsUdpDatagramWaiting(own), 0);
  EXPECT_EQ(ConnectTcp(Ipv4Address{0, 0, 0, 0}, port_), -1);
}

TEST_F(NetTest, BadHandlesPortsAndAddressesAreRefused) {
  const int udp = OpenAs("127.0.0.1");
  ASSERT_NE(udp, -1);
  ASSERT_EQ(StartTcpListening(port_), 0);
  SetNetBindAddress("127.0.0.2");
  const int tcp = ConnectTcp(kHost, port_);
  ASSERT_NE(tcp, -1);
  char buf[16] = "1,2,3";
  Ipv4Address ip{};
  for (int bad : {-1, 0, 5, tcp, udp ^ 0x1000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(SendUdpDatagram(bad, kHost, port_, buf, 6), -1);
    EXPECT_EQ(ReceiveUdpDatagram(bad, nullptr, nullptr, buf, 16, 0), -1);
    EXPECT_EQ(IsUdpDatagramWaiting(bad), -1);
    UdpDatagram d{kHost, port_, buf, 6};
    EXPECT_EQ(SendUdpDatagrams(bad, &d, 1), -1);
    EXPECT_EQ(ReceiveUdpDatagrams(bad, &d, 1), -1);
  }
  EXPECT_EQ(GetTcpPeerAddress(udp, &ip), -1);
  EXPECT_EQ(SendUdpDatagram(udp, kHost, port_, nullptr, 6), -1);
  EXPECT_EQ(SendUdpDatagram(udp, kHost, port_, buf, -1), -1);
  for (int port : {0, -5, 65536, 99999}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(OpenUdpSocket(port), -1);
    EXPECT_EQ(StartTcpListening(port), -1);
    EXPECT_EQ(ConnectTcp(kHost, port), -1);
    EXPECT_EQ(SendUdpDatagram(udp, kHost, port, buf, 6), -1);
  }
  EXPECT_EQ(SetNetBindAddress("127.0.0"), -1);
  EXPECT_EQ(SetNetBindAddress("localhost"), -1);

  // The kit's shut-down closes everything; old handles stay refused.
  headless::StopKit();
  ASSERT_EQ(headless::StartKit(), 0);
  EXPECT_EQ(IsUdpDatagramWaiting(udp), -1);
  EXPECT_EQ(GetTcpPeerAddress(tcp, &ip), -1);
}

TEST_F(NetTest, ASecondMatchOpensItsPortAgainAndTheNewSocketTakesOver) {
  const int first = OpenAs("127.0.0.1");
  ASSERT_NE(first, -1);
  const int second = OpenUdpSocket(port_);
  ASSERT_NE(second, -1);
  EXPECT_EQ(IsUdpDatagramWaiting(first), -1) << "the old socket is closed";
  const int guest = OpenAs("127.0.0.2");
  ASSERT_EQ(SendUdpDatagram(guest, kHost, port_, "81,0,0,0,0,0,0", 15), 15);
  EXPECT_EQ(WaitForDatagram(second), 1);
  // So does a second meeting's listener.
  SetNetBindAddress("127.0.0.1");
  ASSERT_EQ(StartTcpListening(port_), 0);
  ASSERT_EQ(StartTcpListening(port_), 0);
}

// The host of four: one socket narrowed to three clients' addresses.
class NetNarrowedTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    host_ = OpenAs("127.0.0.1");
    ASSERT_NE(host_, -1);
    const Ipv4Address peers[3] = {kGuest, kThird, kFourth};
    ASSERT_EQ(NarrowUdpSocket(host_, peers, 3, port_), 0);
  }
  static std::string Text(const UdpDatagram& d) { return std::string(static_cast<const char*>(d.data), d.size); }
  static constexpr Ipv4Address kThird{127, 0, 0, 3};
  static constexpr Ipv4Address kFourth{127, 0, 0, 4};
  int host_ = -1;
};

// Each start of a match's link narrows the socket to its peers again; to
// the same peers that keeps what has come from them, in its order, however
// much of it the reader had taken in.
TEST_F(NetNarrowedTest, NarrowingAgainToTheSamePeersKeepsWhatCame) {
  const int first = OpenAs("127.0.0.2");
  for (const char* t : {"a0", "a1", "a2"}) ASSERT_EQ(SendUdpDatagram(first, kHost, port_, t, 2), 2);
  ASSERT_EQ(WaitForDatagram(host_), 1);  // taken into the reader's queue by now
  const Ipv4Address peers[3] = {kGuest, kThird, kFourth};
  ASSERT_EQ(NarrowUdpSocket(host_, peers, 3, port_), 0);
  std::vector<std::string> got;
  char buffer[16];
  while (got.size() < 3 && WaitForDatagram(host_) == 1) {
    const int n = ReceiveUdpDatagram(host_, nullptr, nullptr, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.emplace_back(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"a0", "a1", "a2"}));
}

TEST_F(NetNarrowedTest, EachPeersDatagramsAreReadInTurnAndInTheirOwnOrder) {
  // The first peer's address sends a hundred before the others send two
  // and one: a read of seven takes each peer's first in turn.
  const int first = OpenAs("127.0.0.2"), third = OpenAs("127.0.0.3"), fourth = OpenAs("127.0.0.4");
  auto a = [](int i) { return std::string(1, 'a').append(std::to_string(i)); };
  for (int i = 0; i < 100; ++i) {
    const std::string t = a(i);
    ASSERT_EQ(SendUdpDatagram(first, kHost, port_, t.data(), static_cast<int>(t.size())), static_cast<int>(t.size()));
  }
  for (const char* t : {"b0", "b1"}) ASSERT_EQ(SendUdpDatagram(third, kHost, port_, t, 2), 2);
  ASSERT_EQ(SendUdpDatagram(fourth, kHost, port_, "c0", 2), 2);
  char buffers[64][16];
  UdpDatagram in[64];
  for (int i = 0; i < 64; ++i) in[i] = UdpDatagram{{}, 0, buffers[i], 16};
  ASSERT_EQ(ReceiveUdpDatagrams(host_, in, 7), 7);
  std::vector<std::string> got;
  for (int i = 0; i < 7; ++i) got.push_back(Text(in[i]));
  EXPECT_EQ(got, (std::vector<std::string>{"a0", "b0", "c0", "a1", "b1", "a2", "a3"}));
  EXPECT_TRUE(SameAddress(in[1].ip, kThird));
  // The rest of the first peer's, in its order, one read at a time too.
  for (int i = 4; i < 100;) {
    for (int k = 0; k < 64; ++k) in[k].size = 16;
    const int n = ReceiveUdpDatagrams(host_, in, 64);
    ASSERT_GT(n, 0) << a(i);
    for (int k = 0; k < n; ++k, ++i) EXPECT_EQ(Text(in[k]), a(i));
  }
  EXPECT_EQ(IsUdpDatagramWaiting(host_), 0);
}

TEST_F(NetNarrowedTest, ADeadPeersRefusalHoldsBackNoOtherPeersDatagram) {
  // Nobody holds 127.0.0.2 (the first peer's) any more: each datagram to
  // it comes back refused. The next, to a live client, still goes.
  const int third = OpenAs("127.0.0.3");
  for (int i = 0; i < 10; ++i) {
    SendUdpDatagram(host_, kGuest, port_, "to the dead", 11);
    EXPECT_EQ(SendUdpDatagram(host_, kThird, port_, "to the live", 11), 11) << i;
  }
  std::string texts[4] = {"dead", "live", "dead", "live"};
  const UdpDatagram batch[4] = {{kGuest, port_, texts[0].data(), 4}, {kThird, port_, texts[1].data(), 4},
                                {kGuest, port_, texts[2].data(), 4}, {kThird, port_, texts[3].data(), 4}};
  SendUdpDatagrams(host_, batch, 4);
  int got = 0;
  char buffer[16];
  for (int i = 0; i < kPolls && got < 12; ++i) {
    if (IsUdpDatagramWaiting(third) != 1) {
      usleep(5000);
      continue;
    }
    if (ReceiveUdpDatagram(third, nullptr, nullptr, buffer, sizeof buffer, 0) > 0) ++got;
  }
  EXPECT_EQ(got, 12);
}

// A system that gives no thread for the reader: the socket is narrowed all
// the same and every peer's datagrams, on their own descriptors, are read
// by the game's reads.
TEST_F(NetNarrowedTest, WithNoThreadForTheReaderEveryPeersDatagramsAreStillRead) {
  KitRefuseThreadsForTest("hz-udp-read");
  const Ipv4Address peers[3] = {kThird, kGuest, kFourth};   // another order: a new reader
  const int narrowed = NarrowUdpSocket(host_, peers, 3, port_);
  KitRefuseThreadsForTest(nullptr);
  ASSERT_EQ(narrowed, 0);
  EXPECT_NE(clips::ReadLog().find("no reader thread"), std::string::npos);
  const int first = OpenAs("127.0.0.2"), third = OpenAs("127.0.0.3"), fourth = OpenAs("127.0.0.4");
  ASSERT_EQ(SendUdpDatagram(first, kHost, port_, "a0", 2), 2);
  ASSERT_EQ(SendUdpDatagram(third, kHost, port_, "b0", 2), 2);
  ASSERT_EQ(SendUdpDatagram(fourth, kHost, port_, "c0", 2), 2);
  std::vector<std::string> got;
  char buffer[16];
  for (int i = 0; i < kPolls && got.size() < 3; ++i) {
    const int n = ReceiveUdpDatagram(host_, nullptr, nullptr, buffer, sizeof buffer, 0);
    if (n > 0) got.emplace_back(buffer, static_cast<size_t>(n));
    else usleep(5000);
  }
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"a0", "b0", "c0"}));
}

TEST_F(NetTest, TheReceiveRoomIsReadBackAndASmallerGrantIsLoggedOnce) {
  // A stock system's limit, asked for: the system grants it (doubled, for
  // its own bookkeeping) and nothing is logged.
  SetUdpReceiveRoom(212992);
  const int stock = OpenAs("127.0.0.1");
  EXPECT_GE(GetUdpReceiveRoom(stock), 212992);
  EXPECT_LE(GetUdpReceiveRoom(stock), 2 * 212992);
  EXPECT_EQ(clips::ReadLog().find("receive room"), std::string::npos);
  // More than any system grants: each socket gets less, said once.
  SetUdpReceiveRoom(1 << 30);
  const int big = OpenAs("127.0.0.2");
  const Ipv4Address peers[3] = {kHost, Ipv4Address{127, 0, 0, 3}, Ipv4Address{127, 0, 0, 4}};
  ASSERT_EQ(NarrowUdpSocket(big, peers, 3, port_), 0);
  SetUdpReceiveRoom(0);
  EXPECT_GT(GetUdpReceiveRoom(big), 0);
  EXPECT_LT(GetUdpReceiveRoom(big), 1 << 30);
  const std::string log = clips::ReadLog();
  const size_t at = log.find("of receive room");
  EXPECT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find("of receive room", at + 1), std::string::npos) << log;
}

}  // namespace

namespace {

int OpenDescriptors() {
  int n = 0;
  for (int fd = 0; fd < 4096; ++fd)
    if (fcntl(fd, F_GETFD) != -1) ++n;
  return n;
}

}  // namespace

TEST_F(NetTest, ClosingOneConnectionOrSocketFreesItsDescriptorAndStalesItsHandle) {
  const int before = OpenDescriptors();
  ASSERT_EQ(SetNetBindAddress("127.0.0.1"), 0);
  ASSERT_EQ(StartTcpListening(port_), 0);
  const int udp = OpenUdpSocket(port_);
  ASSERT_EQ(SetNetBindAddress("127.0.0.2"), 0);
  const int toHost = ConnectTcp(kHost, port_);
  ASSERT_NE(toHost, -1);
  int accepted = -1;
  for (int i = 0; i < kPolls && accepted == -1; ++i) {
    accepted = TakeAcceptedTcpConnection();
    if (accepted == -1) usleep(5000);
  }
  ASSERT_NE(accepted, -1);

  // Bytes written at one end are read at the other; a closed end reads -1.
  EXPECT_EQ(WriteTcpBytes(toHost, "HZ", 2), 2);
  char got[8] = {};
  int n = 0;
  for (int i = 0; i < kPolls && n == 0; ++i) {
    n = ReadTcpBytes(accepted, got, sizeof got);
    if (n == 0) usleep(5000);
  }
  EXPECT_EQ(n, 2);
  EXPECT_EQ(ReadTcpBytes(accepted, got, sizeof got), 0) << "nothing more yet";
  EXPECT_EQ(CloseTcpConnection(toHost), 0);
  for (int i = 0; i < kPolls && n != -1; ++i) {
    n = ReadTcpBytes(accepted, got, sizeof got);
    if (n == 0) usleep(5000);
  }
  EXPECT_EQ(n, -1);

  EXPECT_EQ(CloseTcpConnection(accepted), 0);
  EXPECT_EQ(CloseUdpSocket(udp), 0);
  StopTcpListening();
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(CloseTcpConnection(accepted), -1) << "stale";
  EXPECT_EQ(CloseUdpSocket(udp), -1) << "stale";
  EXPECT_EQ(GetTcpPeerAddress(accepted, nullptr), -1);
  EXPECT_EQ(SendUdpDatagram(udp, kGuest, port_, "x", 1), -1);
}
