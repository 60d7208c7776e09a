// The set-up pages: spinners, the mode page, and the meeting over TCP
// between a host on 127.0.0.1 and clients on 127.0.0.2..4 in one process,
// each side's network records swapped in while it runs.
#include <fcntl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// The join page's frames until the host has answered its greeting, seated
// or turned away: false if it never did.
bool JoinAnswered() {
  return WaitFor([] {
    Frame();
    return NetConnection.joining == 0;
  });
}

class NetSetupTest : public headless::KitTest {
 protected:
  void SetUp() override {
    headless::KitTest::SetUp();
    headless::WriteGameFile("DAT/.keep", "");
    NetConnection = NetConnectionRecord{};
    NetHandlers = NetHandlersRecord{};
    NetTransportSettings = NetTransportSettingsRecord{};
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
  Confirm(kOpenOrConnectX, kOpenOrConnectY);  // connect: greeted, it waits for the host's answer
  ASSERT_EQ(NetConnection.joining, 1);
  EXPECT_EQ(NetSetupPage, NET_PAGE_JOIN);
  Leave(client);

  Enter(host);
  Frame();  // the connection is taken and seated
  ASSERT_EQ(NetSetupPage, NET_PAGE_START);
  EXPECT_EQ(NetRole, NET_ROLE_HOST);
  EXPECT_EQ(NetConnection.accepting, 0);
  EXPECT_EQ(NetPeers[0].d1, 127);
  EXPECT_EQ(NetPeers[0].d4, 2);
  EXPECT_EQ(NetPeers[1].d4, 0);
  Leave(host);

  Enter(client);
  ASSERT_TRUE(JoinAnswered());  // the host's word: seated
  ASSERT_EQ(NetSetupPage, NET_PAGE_START);
  EXPECT_EQ(NetRole, 2);
  EXPECT_EQ(MenuPageId, MENU_TITLE);  // what a match's end shows
  EXPECT_EQ(NetPeers[0].d4, 1);
  Leave(client);

  Enter(host);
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

// The bytes a connection has brought so far, or -1 once it has closed.
int DrainTcp(int tcp) {
  int total = 0;
  char buffer[256];
  for (int n; (n = ReadTcpBytes(tcp, buffer, sizeof buffer)) != 0; total += n)
    if (n < 0) return -1;
  return total;
}

// A seat belongs to its player's connection: kept while it is open and
// speaks (its heartbeat, an empty line every 2 s), freed once it closes or
// stays silent past the link's limit. Datagrams from the player's own
// address and port, which anyone on its network can send and the host
// cannot tell from the player's (the player's own socket sends them here),
// neither free the seat nor keep it. Each case runs on the kit's clock
// for twice the limit.
TEST_F(NetSetupTest, OnlyItsConnectionKeepsOrEndsASeatWhateverComesFromItsAddress) {
  struct Case {
    const char* name;
    const char* datagram;  // sent from the seat's address and port every 2 s
    bool speaks;           // its connection writes its heartbeat
    bool closes;           // its connection is closed at the start
    const char* freed;     // why the host frees the seat, or null: kept
  };
  const Case cases[] = {
      {"a forged close notice", "99,99,0,0,0,0,0", true, false, nullptr},
      {"forged heartbeats, its connection silent", "99,0,0,0,0,0,0", false, false, "(nothing from it in time)"},
      {"forged heartbeats, its connection closed", "99,0,0,0,0,0,0", false, true, "(its connection closed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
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
    char seated[sizeof NET_WORD_SEATED] = {};
    ASSERT_TRUE(WaitFor([&] { return ReadTcpBytes(tcp, seated, sizeof seated - 1) > 0; }));
    EXPECT_STREQ(seated, NET_WORD_SEATED);
    if (c.closes) CloseTcpConnection(tcp);
    const int before = headless::CountLogLines("left before the match started");
    const int32_t limit = NetTransportSettings.silenceLimitMs;
    int heard = 0;
    for (int32_t waited = 0; waited < 2 * limit; waited += NetTransportSettings.heartbeatMs) {
      WaitMilliseconds(NetTransportSettings.heartbeatMs);
      char datagram[NET_SHORT_DATAGRAM] = {};
      std::snprintf(datagram, sizeof datagram, "%s", c.datagram);
      SendUdpDatagram(udp, Loopback(1), port, datagram, sizeof datagram);
      if (c.speaks) WriteTcpBytes(tcp, NET_WORD_HEARTBEAT, 1);
      ASSERT_TRUE(WaitFor([] { return IsUdpDatagramWaiting(NetConnection.udpSocket) != 0; }));
      Frame();
      if (!c.closes) heard += std::max(DrainTcp(tcp), 0);
    }
    if (c.freed == nullptr) {
      EXPECT_EQ(NetConnection.acceptSlot, 1);
      EXPECT_EQ(NetPeers[0].d4, 2);
      EXPECT_GE(heard, 2 * limit / NetTransportSettings.heartbeatMs - 1);  // the host's heartbeats
      EXPECT_EQ(headless::CountLogLines("left before the match started"), before);
    } else {
      EXPECT_EQ(NetConnection.acceptSlot, 0);
      EXPECT_EQ(NetPeers[0].d4, 0);
      EXPECT_EQ(headless::CountLogLines(std::string("left before the match started ") + c.freed), 1);
      if (!c.closes) {
        EXPECT_EQ(DrainTcp(tcp), -1);  // the host closed it: a player still there hears it
      }
    }
    EXPECT_EQ(NetSetupPage, NET_PAGE_HOST);
    if (!c.closes) CloseTcpConnection(tcp);
    CloseUdpSocket(udp);
    CancelNetMeeting();
  }
}

int HoldPort(const char* address, int port, int type);

// A stranger's stream from one address, opened without waiting: the
// host's frames accept it. -1 if the system refused it at once.
int OpenStrangerStream(const char* address, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, address, &a.sin_addr);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
    close(fd);
    return -1;
  }
  return fd;
}

// A stranger holds 40 connections open from one address without greeting,
// each renewed every 6 s (on the kit's clock), the whole meeting long: the
// three players who join meanwhile, one after each renewal, are each
// seated at once, and the log names the stranger's connections a handful
// of times, not each one.
TEST_F(NetSetupTest, FortyHeldUngreetedConnectionsRenewedEverySixSecondsCrowdOutNoJoin) {
  const int port = TestPort(5);
  NetFourSeatFlag = 1;
  NetPlayerCount = 4;
  Side host = NewSide("127.0.0.1", NET_PAGE_HOST, port);
  Enter(host);
  Confirm(kOpenOrConnectX, kOpenOrConnectY);
  ASSERT_EQ(NetConnection.accepting, 1);
  std::vector<int> held;
  std::vector<int> players;
  for (const char* player : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    for (int fd : held) close(fd);
    held.clear();
    for (int i = 0; i < 40; ++i) held.push_back(OpenStrangerStream("127.0.0.9", port));
    // The host's frames take the stranger's connections as they come; the
    // player joins while they are held, well within the greeting's time.
    for (int frame = 0; frame < 3; ++frame) {
      Frame();
      WaitMilliseconds(100);
    }
    const int32_t seatedBefore = NetConnection.acceptSlot;
    players.push_back(Greet(player, port));
    const bool seated = WaitFor([&] {
      Frame();
      return NetConnection.acceptSlot > seatedBefore || NetSetupPage == NET_PAGE_START;
    }, 10.0);
    EXPECT_TRUE(seated) << player << " was not seated beside the held connections";
    WaitMilliseconds(6000 - 300);
  }
  EXPECT_EQ(NetSetupPage, NET_PAGE_START);
  EXPECT_EQ(NetPeers[0].d4, 2);
  EXPECT_EQ(NetPeers[1].d4, 3);
  EXPECT_EQ(NetPeers[2].d4, 4);
  EXPECT_LE(headless::CountLogLines("took no seat"), 17);
  for (int fd : held) close(fd);
  for (int tcp : players) CloseTcpConnection(tcp);
  CloseNetSockets();
}

// Each way a host turns a join away is told on the join page at once, with
// what the player can do, and the join's sockets are closed: the table is
// full, the address already has a seat, a host that closes the greeting
// with no word (an earlier build's, which knows no words). And a host told
// another build's greeting answers it in words and, for a build that reads
// none, with the close notice at its datagram port.
TEST_F(NetSetupTest, AJoinTurnedAwayIsToldWhyAtOnce) {
  const int port = TestPort(4);
  auto joinAndAnswer = [&](Side& client) {
    Enter(client);
    Confirm(kOpenOrConnectX, kOpenOrConnectY);
    EXPECT_EQ(NetConnection.joining, 1);
    Leave(client);
  };
  auto answered = [&](Side& client) {
    Enter(client);
    EXPECT_TRUE(JoinAnswered());
    EXPECT_EQ(NetSetupPage, NET_PAGE_JOIN);
    EXPECT_EQ(SceneId, SCENE_NET_SETUP);
    EXPECT_LT(NetConnection.udpSocket, 0);
    EXPECT_LT(NetConnection.tcp[0], 0);
    const int32_t notice = NetConnection.notice;
    Leave(client);
    return notice;
  };
  {
    SCOPED_TRACE("the table is full");
    NetFourSeatFlag = 0;
    Side host = NewSide("127.0.0.1", NET_PAGE_HOST, port);
    Enter(host);
    Confirm(kOpenOrConnectX, kOpenOrConnectY);
    const int first = Greet("127.0.0.3", port);  // greets first, takes the one seat
    Leave(host);
    Side client = NewSide("127.0.0.2", NET_PAGE_JOIN, port);
    joinAndAnswer(client);
    Enter(host);
    Frame();
    EXPECT_EQ(NetSetupPage, NET_PAGE_START);
    EXPECT_EQ(NetPeers[0].d4, 3);
    Leave(host);
    EXPECT_EQ(answered(client), NET_NOTICE_REFUSED_FULL);
    CloseTcpConnection(first);
    Enter(host);
    CloseNetSockets();
  }
  {
    SCOPED_TRACE("its address already has a seat");
    NetFourSeatFlag = 1;
    NetPlayerCount = 4;
    Side host = NewSide("127.0.0.1", NET_PAGE_HOST, port);
    Enter(host);
    Confirm(kOpenOrConnectX, kOpenOrConnectY);
    const int first = Greet("127.0.0.2", port);
    ASSERT_TRUE(WaitFor([] {
      Frame();
      return NetConnection.acceptSlot == 1;
    }));
    Leave(host);
    Side client = NewSide("127.0.0.2", NET_PAGE_JOIN, port);
    joinAndAnswer(client);
    Enter(host);
    Frame();
    EXPECT_EQ(NetConnection.acceptSlot, 1);
    Leave(host);
    EXPECT_EQ(answered(client), NET_NOTICE_REFUSED_ADDRESS);
    CloseTcpConnection(first);
    Enter(host);
    CancelNetMeeting();
  }
  {
    SCOPED_TRACE("an earlier build's host closes the greeting");
    // Its listener on the port this host has just left, as a restarted
    // host takes it again.
    const int earlier = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(earlier, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    ASSERT_EQ(bind(earlier, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    listen(earlier, 1);
    Side client = NewSide("127.0.0.2", NET_PAGE_JOIN, port);
    joinAndAnswer(client);
    const int taken = accept(earlier, nullptr, nullptr);
    char greeting[64] = {};
    EXPECT_GT(read(taken, greeting, sizeof greeting), 0);
    close(taken);
    EXPECT_EQ(answered(client), NET_NOTICE_REFUSED);
    close(earlier);
  }
  {
    SCOPED_TRACE("another build's greeting at this host");
    NetFourSeatFlag = 1;
    NetPlayerCount = 4;
    Side host = NewSide("127.0.0.1", NET_PAGE_HOST, port);
    Enter(host);
    Confirm(kOpenOrConnectX, kOpenOrConnectY);
    SetNetBindAddress("127.0.0.4");
    const int udp = OpenUdpSocket(port);
    const int tcp = ConnectTcp(Loopback(1), port);
    SetNetBindAddress("127.0.0.1");
    ASSERT_GE(tcp, 0);
    WriteTcpBytes(tcp, "HARUKAZE-PAI NET 3\n", 19);
    std::string words;
    ASSERT_TRUE(WaitFor([&] {
      Frame();
      char buffer[64];
      const int n = ReadTcpBytes(tcp, buffer, sizeof buffer);
      if (n > 0) words.append(buffer, static_cast<size_t>(n));
      return n < 0;
    }));
    EXPECT_EQ(words, NET_WORD_BUILD);
    EXPECT_EQ(NetConnection.acceptSlot, 0);
    ASSERT_TRUE(WaitFor([&] { return IsUdpDatagramWaiting(udp) != 0; }));
    const std::vector<std::string> got = TextsAt(udp);
    EXPECT_EQ(std::count(got.begin(), got.end(), "99,99,0,0,0,0,0"), 3);
    CloseTcpConnection(tcp);
    CloseUdpSocket(udp);
    CancelNetMeeting();
  }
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
    ASSERT_EQ(NetConnection.joining, 1) << meeting;
    Leave(c);
    Enter(h);
    ASSERT_TRUE(HostFramesUntilSeated()) << "meeting " << meeting << ": waited a minute for the host to seat the client";
    Frame();
    Leave(h);
    Enter(c);
    ASSERT_TRUE(JoinAnswered()) << meeting;
    ASSERT_EQ(NetSetupPage, NET_PAGE_START) << meeting;
    Frame();  // the client's start: waits for a deal nobody sends here
    CloseNetSockets();  // what leaving the match does
    Leave(c);
    Enter(h);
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
