// The set-up pages: spinners, the mode page, and the meeting over TCP
// between a host on 127.0.0.1 and clients on 127.0.0.2..4 in one process,
// each side's network records swapped in while it runs.
#include <fcntl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "netplay/address_book.h"
#include "netplay/net_setup.h"
#include "netplay/net_transport.h"
#include "tests/netplay/net_fixture.h"

namespace {


struct Side {
  NetConnectionRecord connection;
  Ipv4Address peers[NET_PEER_SLOTS] = {};
  int32_t role = 0;
  int32_t page = 0;
  AddressBookDigits book{};
  const char* bindAddress = "";
  std::shared_ptr<NetStreamRecord[]> streams{new NetStreamRecord[NET_PEER_SLOTS]};
  NetLinkRecord link;
};

void Enter(const Side& s) {
  NetConnection = s.connection;
  for (int i = 0; i < NET_PEER_SLOTS; ++i) NetPeers[i] = s.peers[i];
  NetRole = s.role;
  NetSetupPage = s.page;
  AddressBook = s.book;
  SetNetBindAddress(s.bindAddress);
  for (int i = 0; i < NET_PEER_SLOTS; ++i) NetStreams[i] = s.streams[i];
  NetLink = s.link;
}

void Leave(Side& s) {
  s.connection = NetConnection;
  for (int i = 0; i < NET_PEER_SLOTS; ++i) s.peers[i] = NetPeers[i];
  s.role = NetRole;
  s.page = NetSetupPage;
  s.book = AddressBook;
  for (int i = 0; i < NET_PEER_SLOTS; ++i) s.streams[i] = NetStreams[i];
  s.link = NetLink;
}

Side NewSide(const char* bindAddress, int32_t page, int port, int hostLast = 1) {
  Side s;
  s.bindAddress = bindAddress;
  s.page = page;
  AddressBookDigits saved = AddressBook;
  SetAddressOctet(1, 127);
  SetAddressOctet(2, 0);
  SetAddressOctet(3, 0);
  SetAddressOctet(4, hostLast);
  SetAddressPort(port);
  s.book = AddressBook;
  AddressBook = saved;
  return s;
}

void Frame() { RunNetSetupScene(); }

// Points at the button, lets a frame light it, then confirms with Enter.
void Confirm(int x, int y) {
  headless::MoveMouse(x, y);
  PumpMessages();
  Frame();
  headless::PressKey(KEY_RETURN);
  PumpMessages();
  Frame();
  headless::ReleaseKey(KEY_RETURN);
  PumpMessages();
}

constexpr int kOpenOrConnectX = 100, kOpenOrConnectY = 420;

class NetSetupTest : public headless::KitTest {
 protected:
  void SetUp() override {
    headless::KitTest::SetUp();
    headless::WriteGameFile("DAT/.keep", "");
    NetConnection = NetConnectionRecord{};
    NetHandlers = NetHandlersRecord{};
    NetFourSeatFlag = 0;
    NetPlayerCount = 2;
    NetMatchState = 0;
    SceneId = SCENE_NET_SETUP;
    MenuPageId = MENU_TITLE;
    FrameInput = FrameInputState{};
  }
  void TearDown() override {
    SetNetBindAddress("");
    headless::KitTest::TearDown();
  }
};

TEST_F(NetSetupTest, HostAndClientMeetThenTalkByDatagramsAndWriteTheAddressBook) {
  Side host = NewSide("127.0.0.1", NET_PAGE_HOST, TestPort(1));
  Side client = NewSide("127.0.0.2", NET_PAGE_JOIN, TestPort(1));

  Enter(host);
  Confirm(kOpenOrConnectX, kOpenOrConnectY);  // open: listening
  ASSERT_EQ(NetConnection.accepting, 1);
  ASSERT_EQ(NetSetupPage, NET_PAGE_HOST);
  Leave(host);

  Enter(client);
  Confirm(kOpenOrConnectX, kOpenOrConnectY);  // connect
  ASSERT_EQ(NetSetupPage, NET_PAGE_START);
  EXPECT_EQ(NetRole, 2);
  EXPECT_EQ(MenuPageId, MENU_TITLE);  // what a match's end shows
  EXPECT_EQ(NetPeers[0].d4, 1);
  Leave(client);

  Enter(host);
  Frame();  // the connection is taken
  ASSERT_EQ(NetSetupPage, NET_PAGE_START);
  EXPECT_EQ(NetRole, NET_ROLE_HOST);
  EXPECT_EQ(NetConnection.accepting, 0);
  EXPECT_EQ(NetPeers[0].d1, 127);
  EXPECT_EQ(NetPeers[0].d4, 2);
  EXPECT_EQ(NetPeers[1].d4, 0);

  static int dealt = 0;
  dealt = 0;
  NetHandlers.startHostMatch = [] { ++dealt; };
  Frame();  // the start page
  EXPECT_EQ(dealt, 1);
  EXPECT_EQ(SceneId, SCENE_NET_MATCH);
  EXPECT_EQ(NetMatchState, NET_MATCH_START_TWO_SEAT);

  // The written address book reads back as the digits that were used.
  AddressBook = AddressBookDigits{};
  ReadDataFileAt("DAT\\ADDRESS.txt", READ_ADDRESS);
  EXPECT_EQ(AddressOctet(1), 127);
  EXPECT_EQ(AddressOctet(4), 1);
  EXPECT_EQ(AddressPort(), TestPort(1));

  NetShortMessage = {81, {}};
  SendShortMessage();
  Leave(host);

  Enter(client);
  static int waited = 0;
  waited = 0;
  NetHandlers.receiveDeal = [] { waited = SceneId == SCENE_NET_MATCH ? 1 : -1; };
  SceneId = SCENE_NET_SETUP;
  Frame();
  EXPECT_EQ(waited, 1);
  EXPECT_EQ(NetMatchState, NET_MATCH_START_TWO_SEAT);
  static std::vector<int32_t> got;
  got.clear();
  NetHandlers.twoSeatShort = [] { got.push_back(NetHandledCode); };
  ReceiveNetMessage();
  EXPECT_EQ(got, std::vector<int32_t>{81});
  SendShortMessageCode(NET_DRAW_CONFIRMED);
  Leave(client);

  Enter(host);
  got.clear();
  ReceiveNetMessage();
  EXPECT_EQ(got, std::vector<int32_t>{NET_DRAW_CONFIRMED});
}

TEST_F(NetSetupTest, FourSeatHostTakesThreePlayersInTheOrderTheyCame) {
  NetFourSeatFlag = 1;
  NetPlayerCount = 0;  // the four-seat entry may leave any count behind
  Side host = NewSide("127.0.0.1", NET_PAGE_HOST, TestPort(2));
  Enter(host);
  Confirm(kOpenOrConnectX, kOpenOrConnectY);
  for (const char* address : {"127.0.0.3", "127.0.0.2", "127.0.0.4"}) {
    EXPECT_EQ(NetSetupPage, NET_PAGE_HOST) << address;
    SetNetBindAddress(address);
    const int tcp = ConnectTcp(Loopback(1), TestPort(2));
    ASSERT_GE(tcp, 0);
    WriteTcpBytes(tcp, NET_GREETING, sizeof NET_GREETING - 1);
    SetNetBindAddress("127.0.0.1");
    Frame();
  }
  ASSERT_EQ(NetSetupPage, NET_PAGE_START);
  EXPECT_EQ(NetPeers[0].d4, 3);
  EXPECT_EQ(NetPeers[1].d4, 2);
  EXPECT_EQ(NetPeers[2].d4, 4);
  EXPECT_EQ(NetPlayerCount, 4);
  Frame();
  EXPECT_EQ(NetMatchState, NET_MATCH_START_FOUR_SEAT);
}

// A player's connection: it greets from its own loopback address.
int Greet(const char* address, int port) {
  SetNetBindAddress(address);
  const int tcp = ConnectTcp(Loopback(1), port);
  EXPECT_GE(tcp, 0) << address;
  WriteTcpBytes(tcp, NET_GREETING, sizeof NET_GREETING - 1);
  SetNetBindAddress("127.0.0.1");
  return tcp;
}

// Frames until the meeting is over, or a deadline only a stuck meeting
// reaches.
void FramesUntilStart() {
  WaitFor([] {
    if (NetSetupPage == NET_PAGE_START) return true;
    Frame();
    return false;
  });
}

TEST_F(NetSetupTest, TwoSeatsThenFourInOneRunEachMeetTheirCountAndASeatedAddressTakesNoSecondSeat) {
  const int port = TestPort(8);
  NetFourSeatFlag = 0;
  Side host = NewSide("127.0.0.1", NET_PAGE_HOST, port);
  Enter(host);
  Confirm(kOpenOrConnectX, kOpenOrConnectY);
  const int two = Greet("127.0.0.2", port);
  FramesUntilStart();
  ASSERT_EQ(NetSetupPage, NET_PAGE_START);
  EXPECT_EQ(NetPeers[0].d4, 2);
  EXPECT_EQ(NetPeers[1].d4, 0);
  CloseTcpConnection(two);
  CancelNetMeeting();

  NetFourSeatFlag = 1;
  NetPlayerCount = 4;
  host = NewSide("127.0.0.1", NET_PAGE_HOST, port);
  Enter(host);
  Confirm(kOpenOrConnectX, kOpenOrConnectY);
  ASSERT_EQ(NetConnection.accepting, 1);
  const int first = Greet("127.0.0.3", port);
  WaitFor([] {
    Frame();
    return NetConnection.acceptSlot >= 1;
  });
  const int again = Greet("127.0.0.3", port);
  int closed = 0;
  char byte = 0;
  WaitFor([&] {
    Frame();
    closed = ReadTcpBytes(again, &byte, 1);
    return closed < 0;
  });
  EXPECT_LT(closed, 0);  // the host closed it
  EXPECT_EQ(NetConnection.acceptSlot, 1);
  EXPECT_EQ(NetSetupPage, NET_PAGE_HOST);
  const int second = Greet("127.0.0.2", port);
  const int third = Greet("127.0.0.4", port);
  FramesUntilStart();
  ASSERT_EQ(NetSetupPage, NET_PAGE_START);
  EXPECT_EQ(NetPeers[0].d4, 3);
  EXPECT_EQ(NetPeers[1].d4, 2);
  EXPECT_EQ(NetPeers[2].d4, 4);
  for (int tcp : {first, again, second, third}) CloseTcpConnection(tcp);
  CancelNetMeeting();
}

// The datagrams a player's own socket got, their texts up to the zero.
std::vector<std::string> TextsAt(int udp) {
  std::vector<std::string> texts;
  char buffer[128];
  Ipv4Address from{};
  int fromPort = 0;
  for (int n; (n = ReceiveUdpDatagram(udp, &from, &fromPort, buffer, sizeof buffer - 1, 0)) > 0;) {
    buffer[n] = '\0';
    texts.push_back(buffer);
  }
  return texts;
}

// Before the match a seated player is kept while its heartbeat comes, and
// the host's reaches it; once it has been silent past the link's limit (a
// computer gone from the network says nothing else), its seat is freed and
// it is sent the close notice, should it still be there to hear it.
TEST_F(NetSetupTest, ASeatedPlayerSilentPastTheLinksLimitIsFreedAndTold) {
  const int port = TestPort(6);
  NetFourSeatFlag = 1;
  NetPlayerCount = 4;
  Side host = NewSide("127.0.0.1", NET_PAGE_HOST, port);
  Enter(host);
  Confirm(kOpenOrConnectX, kOpenOrConnectY);
  ASSERT_EQ(NetConnection.accepting, 1);
  SetNetBindAddress("127.0.0.2");
  const int udp = OpenUdpSocket(port);
  SetNetBindAddress("127.0.0.1");
  ASSERT_GE(udp, 0);
  const int tcp = Greet("127.0.0.2", port);
  ASSERT_TRUE(WaitFor([] {
    Frame();
    return NetConnection.acceptSlot == 1;
  }));
  const char heartbeat[NET_SHORT_DATAGRAM] = "99,0,0,0,0,0,0";
  const int32_t limit = NetTransportSettings.silenceLimitMs;
  for (int32_t waited = 0; waited < 2 * limit; waited += NetTransportSettings.heartbeatMs) {
    WaitMilliseconds(NetTransportSettings.heartbeatMs);
    SendUdpDatagram(udp, Loopback(1), port, heartbeat, sizeof heartbeat);
    ASSERT_TRUE(WaitFor([] { return IsUdpDatagramWaiting(NetConnection.udpSocket) != 0; }));
    Frame();
    ASSERT_EQ(NetConnection.acceptSlot, 1) << "after " << waited << " ms";
  }
  std::vector<std::string> got = TextsAt(udp);
  EXPECT_GE(std::count(got.begin(), got.end(), "99,0,0,0,0,0,0"), 2 * limit / NetTransportSettings.heartbeatMs - 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), "99,99,0,0,0,0,0"), 0);

  WaitMilliseconds(limit + 1);
  Frame();
  EXPECT_EQ(NetConnection.acceptSlot, 0);
  EXPECT_EQ(NetPeers[0].d4, 0);
  EXPECT_EQ(NetSetupPage, NET_PAGE_HOST);
  ASSERT_TRUE(WaitFor([&] { return IsUdpDatagramWaiting(udp) != 0; }));
  got = TextsAt(udp);
  EXPECT_EQ(std::count(got.begin(), got.end(), "99,99,0,0,0,0,0"), 3);
  CloseTcpConnection(tcp);
  CloseUdpSocket(udp);
  CancelNetMeeting();
}

TEST_F(NetSetupTest, HostWaitGivesUpAfterItsTimeOutAndReturnsToTheTitle) {
  Side host = NewSide("127.0.0.1", NET_PAGE_HOST, TestPort(3));
  Enter(host);
  Confirm(kOpenOrConnectX, kOpenOrConnectY);
  ASSERT_EQ(NetConnection.accepting, 1);
  WaitMilliseconds(NET_ACCEPT_TIMEOUT_MS - 1000);
  Frame();
  EXPECT_EQ(SceneId, SCENE_NET_SETUP);
  WaitMilliseconds(2000);
  Frame();
  EXPECT_EQ(SceneId, SCENE_TITLE);
  EXPECT_EQ(MenuPageId, MENU_TITLE);
  EXPECT_EQ(NetConnection.accepting, 0);
  EXPECT_NE(NetRole, NET_ROLE_HOST);
  SetNetBindAddress("127.0.0.2");
  EXPECT_LT(ConnectTcp(Loopback(1), TestPort(3)), 0);  // no longer listening
}

TEST_F(NetSetupTest, ClientThatReachesNoHostStaysOnTheJoinPage) {
  Side client = NewSide("127.0.0.2", NET_PAGE_JOIN, TestPort(4));
  Enter(client);
  Confirm(kOpenOrConnectX, kOpenOrConnectY);
  EXPECT_EQ(NetSetupPage, NET_PAGE_JOIN);
  EXPECT_EQ(SceneId, SCENE_NET_SETUP);
}

TEST_F(NetSetupTest, UnusablePortLeavesBothPagesAsTheyWere) {
  for (int32_t page : {NET_PAGE_HOST, NET_PAGE_JOIN}) {
    Side s = NewSide("127.0.0.1", page, 0);
    Enter(s);
    Confirm(kOpenOrConnectX, kOpenOrConnectY);
    EXPECT_EQ(NetSetupPage, page);
    EXPECT_EQ(NetConnection.accepting, 0);
    EXPECT_LT(NetConnection.udpSocket, 0);
    EXPECT_EQ(NetConnection.notice, NET_NOTICE_BAD_PORT);
  }
}

TEST_F(NetSetupTest, SpinnersWrapBothWays) {
  Side s = NewSide("127.0.0.1", NET_PAGE_JOIN, 0);
  Enter(s);
  struct Case { int x, y; int32_t* digit; int32_t before, after; };
  const std::vector<Case> cases = {
      {70, 85, &AddressBook.port[0], 0, 9},        // port digit 1 down
      {70, 85, &AddressBook.port[0], 1, 0},
      {310, 175, &AddressBook.port[4], 9, 0},      // port digit 5 up
      {60, 290, &AddressBook.address[0], 0, 9},    // address digit 1 down
      {560, 350, &AddressBook.address[11], 9, 0},  // address digit 12 up
      {480, 350, &AddressBook.address[9], 4, 5},
  };
  for (const Case& c : cases) {
    *c.digit = c.before;
    Confirm(c.x, c.y);
    EXPECT_EQ(*c.digit, c.after) << c.x << "," << c.y;
  }
}

TEST(NetSetupDigits, OctetsAndThePortComeFromTheirDigits) {
  struct Case { int32_t d[3]; unsigned char octet; };
  for (const Case& c : {Case{{2, 5, 5}, 255}, Case{{0, 0, 0}, 0}, Case{{1, 2, 7}, 127}}) {
    for (int i = 0; i < 3; ++i) AddressBook.address[i] = c.d[i];
    EXPECT_EQ(AddressFromDigits().d1, c.octet);
  }
  for (int32_t& p : AddressBook.port) p = 0;
  EXPECT_EQ(AddressPort(), 0);
}

TEST_F(NetSetupTest, ModePageActsOnAnyEventFromConfirmOn) {
  NetSetupPage = NET_PAGE_MODE;
  headless::MoveMouse(440, 455);  // host
  PumpMessages();
  Frame();
  FrameInput.event = INPUT_CANCEL;  // 6: above confirm
  RunNetModePage();
  EXPECT_EQ(NetSetupPage, NET_PAGE_HOST);
  EXPECT_EQ(FrameInput.hoveredButton, 0);

  NetSetupPage = NET_PAGE_MODE;
  FrameInput.event = INPUT_NONE;
  headless::MoveMouse(750, 580);  // back
  PumpMessages();
  Frame();
  FrameInput.event = INPUT_CONFIRM;
  RunNetModePage();
  EXPECT_EQ(SceneId, SCENE_TITLE);
  EXPECT_EQ(MenuPageId, MENU_TITLE);
}

// The network sockets this process holds, by descriptor, with what each
// is. Only those: the meeting opens nothing else, and other threads of the
// process (the font lookup, the sound device) open files and local sockets
// of their own whenever the machine gets round to them.
std::map<int, std::string> OpenSockets() {
  std::map<int, std::string> out;
  for (int fd = 0; fd < 4096; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) continue;
    int domain = 0;
    socklen_t size = sizeof domain;
    if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || domain != AF_INET) continue;
    int type = 0;
    size = sizeof type;
    getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    char address[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &local.sin_addr, address, sizeof address);
    std::string what = type == SOCK_STREAM ? "tcp " : "udp ";
    what += address;
    what += ':';
    what += std::to_string(ntohs(local.sin_port));
    out[fd] = what;
  }
  return out;
}

int OpenDescriptors() { return static_cast<int>(OpenSockets().size()); }

// What is open now that was not before, for a failure to name.
std::string OpenedSince(const std::map<int, std::string>& before) {
  std::string out;
  for (const auto& [fd, what] : OpenSockets())
    if (before.count(fd) == 0 || before.at(fd) != what) {
      out += ' ';
      out += std::to_string(fd);
      out += '=';
      out += what;
    }
  return out.empty() ? " (none)" : out;
}

// The host's frames until the meeting is done, bounded by a generous real
// time that only a stuck meeting reaches; false if it never was.
bool HostFramesUntilSeated() {
  return WaitFor([] {
    if (NetSetupPage == NET_PAGE_START) return true;
    Frame();
    return false;
  });
}

// Holds a port on an address the way another program would.
int HoldPort(const char* address, int port, int type) {
  const int fd = socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, address, &a.sin_addr);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  if (type == SOCK_STREAM) listen(fd, 1);
  return fd;
}

TEST_F(NetSetupTest, OnlyAGreetingConnectionTakesTheSeat) {
  Side host = NewSide("127.0.0.1", NET_PAGE_HOST, TestPort(5));
  Enter(host);
  Confirm(kOpenOrConnectX, kOpenOrConnectY);
  SetNetBindAddress("127.0.0.3");
  const int probe = ConnectTcp(Loopback(1), TestPort(5));  // a port probe: connects and closes
  ASSERT_GE(probe, 0);
  CloseTcpConnection(probe);
  SetNetBindAddress("127.0.0.4");
  const int stranger = ConnectTcp(Loopback(1), TestPort(5));  // another program's stream
  WriteTcpBytes(stranger, "GET / HTTP/1.0\r\n\r\n", 18);
  SetNetBindAddress("127.0.0.5");
  const int silent = ConnectTcp(Loopback(1), TestPort(5));  // says nothing at all
  ASSERT_GE(silent, 0);
  SetNetBindAddress("127.0.0.1");
  // The host holds the stranger (18 bytes that are not yet a whole
  // greeting) and the silent one, and has dropped the probe, which it reads
  // as closed in the frame that accepts it: the greeting's time-out is what
  // ends the two.
  WaitFor([] {
    Frame();
    int stranger = 0, silent = 0;
    for (const NetCandidate& c : NetConnection.candidates) {
      if (c.tcp < 0) continue;
      stranger += c.got == 18 ? 1 : 0;
      silent += c.got == 0 ? 1 : 0;
    }
    return stranger == 1 && silent == 1;
  });
  WaitMilliseconds(NET_GREETING_TIMEOUT_MS + 100);
  Frame();
  EXPECT_EQ(NetSetupPage, NET_PAGE_HOST);
  EXPECT_EQ(NetConnection.acceptSlot, 0);
  for (const NetCandidate& c : NetConnection.candidates) EXPECT_LT(c.tcp, 0);

  SetNetBindAddress("127.0.0.2");
  const int player = ConnectTcp(Loopback(1), TestPort(5));
  WriteTcpBytes(player, NET_GREETING, sizeof NET_GREETING - 1);
  SetNetBindAddress("127.0.0.1");
  EXPECT_TRUE(HostFramesUntilSeated()) << "waited a minute for the host to seat the greeting player";
  EXPECT_EQ(NetPeers[0].d4, 2);
  CloseTcpConnection(stranger);
  CloseTcpConnection(silent);
  CloseTcpConnection(player);
}

TEST_F(NetSetupTest, BackEndsTheWaitInOneFrameAndTenMeetingsLeaveNoDescriptorOpen) {
  Side host = NewSide("127.0.0.1", NET_PAGE_HOST, TestPort(6));
  Enter(host);
  Confirm(kOpenOrConnectX, kOpenOrConnectY);
  ASSERT_EQ(NetConnection.accepting, 1);
  Confirm(750, 580);  // back
  EXPECT_EQ(NetConnection.accepting, 0);
  EXPECT_EQ(NetSetupPage, NET_PAGE_HOST);
  EXPECT_LT(NetConnection.udpSocket, 0);
  Leave(host);

  const std::map<int, std::string> before = OpenSockets();
  for (int meeting = 0; meeting < 10; ++meeting) {
    Side h = NewSide("127.0.0.1", NET_PAGE_HOST, TestPort(6));
    Side c = NewSide("127.0.0.2", NET_PAGE_JOIN, TestPort(6));
    Enter(h);
    Confirm(kOpenOrConnectX, kOpenOrConnectY);
    Leave(h);
    Enter(c);
    Confirm(kOpenOrConnectX, kOpenOrConnectY);
    ASSERT_EQ(NetSetupPage, NET_PAGE_START) << meeting;
    Frame();  // the client's start: waits for a deal nobody sends here
    CloseNetSockets();  // what leaving the match does
    Leave(c);
    Enter(h);
    ASSERT_TRUE(HostFramesUntilSeated()) << "meeting " << meeting << ": waited a minute for the host to seat the client";
    Frame();
    CloseNetSockets();
    Leave(h);
  }
  EXPECT_EQ(OpenSockets().size(), before.size()) << "sockets opened by the meetings and left open:" << OpenedSince(before);
}

TEST_F(NetSetupTest, AHeldPortKeepsEitherPageWithItsNotice) {
  const int port = TestPort(7);
  const int heldTcp = HoldPort("127.0.0.1", port, SOCK_STREAM);
  Side host = NewSide("127.0.0.1", NET_PAGE_HOST, port);
  Enter(host);
  Confirm(kOpenOrConnectX, kOpenOrConnectY);
  EXPECT_EQ(NetSetupPage, NET_PAGE_HOST);
  EXPECT_EQ(NetConnection.accepting, 0);
  EXPECT_EQ(NetConnection.notice, NET_NOTICE_PORT_IN_USE);
  EXPECT_LT(NetConnection.udpSocket, 0);

  // The join page: the host answers on TCP, but this side's datagram port
  // is taken by another program.
  const int heldUdp = HoldPort("127.0.0.2", port, SOCK_DGRAM);
  Side client = NewSide("127.0.0.2", NET_PAGE_JOIN, port);
  Enter(client);
  const int before = OpenDescriptors();
  Confirm(kOpenOrConnectX, kOpenOrConnectY);
  EXPECT_EQ(NetSetupPage, NET_PAGE_JOIN);
  EXPECT_EQ(NetConnection.notice, NET_NOTICE_PORT_HELD_HERE);
  EXPECT_EQ(OpenDescriptors(), before);
  close(heldTcp);
  close(heldUdp);
}

// Two copies on one computer: the one hosting holds the port on every
// address (its listener and its datagram socket), so the joining copy
// reaches it but cannot take the port for its own datagrams. The join page
// stays, and its notice names that cause rather than asking for another
// number, which would not help.
TEST_F(NetSetupTest, JoiningACopyHostingOnThisComputerNamesThePortHeldHere) {
  const int port = TestPort(7);
  const int hostTcp = HoldPort("0.0.0.0", port, SOCK_STREAM);
  const int hostUdp = HoldPort("0.0.0.0", port, SOCK_DGRAM);
  Side client = NewSide("", NET_PAGE_JOIN, port);
  Enter(client);
  const int before = OpenDescriptors();
  Confirm(kOpenOrConnectX, kOpenOrConnectY);
  EXPECT_EQ(NetSetupPage, NET_PAGE_JOIN);
  EXPECT_EQ(NetConnection.notice, NET_NOTICE_PORT_HELD_HERE);
  EXPECT_LT(NetConnection.udpSocket, 0);
  EXPECT_EQ(OpenDescriptors(), before);
  // The page says so in words: its two notice lines are drawn over the page.
  if (FontSet.panelFont == 0) FontSet.panelFont = CreateFontToHandle(nullptr, 20, 3, FONT_STYLE_ANTIALIAS, -1, -1, 0, -1, -1);
  auto band = [] {
    ClearDrawTarget(nullptr);
    Frame();
    std::vector<uint16_t> px;
    for (int y = 455; y < 510; ++y)
      for (int x = 40; x < 780; ++x) px.push_back(headless::Pixel(x, y));
    return px;
  };
  const std::vector<uint16_t> withNotice = band();
  headless::DumpScreen("netplay_join_port_held_here");
  NetConnection.notice = NET_NOTICE_NONE;
  const std::vector<uint16_t> without = band();
  int inked = 0;
  for (size_t i = 0; i < without.size(); ++i) inked += withNotice[i] != without[i] ? 1 : 0;
  EXPECT_GT(inked, 2000);
  close(hostTcp);
  close(hostUdp);
}

// An octet over 255 is no address: the join page says so, as it does for
// a bad port, and joins nothing, least of all the address it would wrap to
// (300 would be 44, 256 would be 0).
TEST_F(NetSetupTest, AnOctetOver255KeepsTheJoinPageWithItsNotice) {
  const int port = TestPort(4);
  struct Case { int octet; int32_t value; const char* wrapsTo; };
  for (const Case& c : {Case{4, 300, "127.0.0.44"}, Case{4, 256, nullptr}, Case{1, 999, nullptr}}) {
    const int wrapped = c.wrapsTo ? HoldPort(c.wrapsTo, port, SOCK_STREAM) : -1;
    Side client = NewSide("127.0.0.2", NET_PAGE_JOIN, port);
    Enter(client);
    SetAddressOctet(c.octet, c.value);
    Confirm(kOpenOrConnectX, kOpenOrConnectY);
    EXPECT_EQ(NetSetupPage, NET_PAGE_JOIN) << c.value;
    EXPECT_EQ(NetConnection.notice, NET_NOTICE_BAD_ADDRESS) << c.value;
    EXPECT_LT(NetConnection.udpSocket, 0) << c.value;
    EXPECT_LT(NetConnection.tcp[0], 0) << c.value;
    if (wrapped >= 0) {
      // Nobody knocked at the address the octet wraps to.
      fcntl(wrapped, F_SETFL, fcntl(wrapped, F_GETFL) | O_NONBLOCK);
      const int knock = accept(wrapped, nullptr, nullptr);
      EXPECT_LT(knock, 0) << c.value;
      if (knock >= 0) close(knock);
      close(wrapped);
    }
    NetConnection.notice = NET_NOTICE_NONE;
  }
}

}  // namespace
