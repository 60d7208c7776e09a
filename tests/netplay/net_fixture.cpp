#include "netplay/net_transport.h"
#include "tests/netplay/net_fixture.h"

#include <unistd.h>

#include <time.h>

#include <cstring>

#include "frame/frame_state.h"
#include "frame/startup.h"
#include "support/test_ports.h"

int TestPort(int n) { return TestPortBase() + n; }

Ipv4Address Loopback(int last) {
  return Ipv4Address{127, 0, 0, static_cast<unsigned char>(last)};
}

void NetTest::SetUp() {
  headless::KitTest::SetUp();
  CreateGameFonts();  // the screens these tests draw write with the game's own fonts
  // Cleared before the link opens, so no record from an earlier test carries into this one.
  NetConnection = NetConnectionRecord{};
  for (Ipv4Address& p : NetPeers) p = Ipv4Address{};
  NetShortMessage = NetShortMessageRecord{};
  NetTransportSettings = NetTransportSettingsRecord{};
  NetHandlers = NetHandlersRecord{};
  NetSendText[0] = '\0';
  NetFourSeatFlag = 0;
  StopwatchArmed = 0;
  peer_ = OpenClientLink();
  ASSERT_GE(NetConnection.udpSocket, 0);
  ASSERT_GE(peer_, 0);
}

int OpenClientLink() {
  NetRole = 2;
  NetConnection.port = TestPort(0);
  SetNetBindAddress("127.0.0.1");
  NetConnection.udpSocket = OpenUdpSocket(TestPort(0));
  // The far socket is bound to .2 and the bind address is then put back to .1, so StartNetLink and
  // any later socket belong to this side.
  SetNetBindAddress("127.0.0.2");
  const int far = OpenUdpSocket(TestPort(0));
  SetNetBindAddress("127.0.0.1");
  NetPeers[0] = Loopback(2);
  StartNetLink();
  return far;
}

void NetTest::TearDown() {
  SetNetBindAddress("");
  // No socket (or picture, or font) the tests' screens held was handed back
  // to the kit after it was closed, or when it never opened.
  headless::ExpectNoHandleFaults(headless::GameFolder() + "/Log.txt");
  headless::KitTest::TearDown();
}

void NetTest::SendFromPeer(const std::string& bytes, int size) {
  // A negative size sends the whole string; a smaller size sends only its first bytes.
  SendUdpDatagram(peer_, Loopback(1), TestPort(0), bytes.data(),
                  size < 0 ? static_cast<int>(bytes.size()) : size);
}

void NetTest::SendFrom(const char* address, const std::string& bytes) {
  SetNetBindAddress(address);
  const int s = OpenUdpSocket(TestPort(0));
  SetNetBindAddress("127.0.0.1");
  ASSERT_GE(s, 0);
  SendUdpDatagram(s, Loopback(1), TestPort(0), bytes.data(), static_cast<int>(bytes.size()));
}

void NetTest::SendNumbered(const std::string& valuesWithoutNumber, int32_t number) {
  SendFromPeer(valuesWithoutNumber + "," + std::to_string(number));
}

std::string NetTest::TakeAtPeer(int* size) {
  char buffer[600] = {};
  int got = -1;
  if (IsUdpDatagramWaiting(peer_) == 1)
    got = ReceiveUdpDatagram(peer_, nullptr, nullptr, buffer, sizeof buffer - 1, 0);
  if (size) *size = got;
  // Nothing waiting (-1) or an empty datagram (0) both give an empty string; the text stops at the
  // first zero byte.
  return got > 0 ? std::string(buffer, strnlen(buffer, static_cast<size_t>(got))) : std::string();
}

namespace {

// The real time, in seconds (the kit's clock is the test's to move).
double RealSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

bool WaitFor(const std::function<bool()>& ready, double seconds) {
  const double start = RealSeconds();
  for (;;) {
    if (ready()) return true;
    if (RealSeconds() - start > seconds) return false;
    usleep(200);
  }
}

bool ServiceUntil(const std::function<bool()>& ready) {
  // Uses the stuck-peer deadline; each check first runs the transport service once.
  return WaitFor([&] {
    RunNetService();
    return ready();
  });
}
