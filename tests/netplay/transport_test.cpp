// Message texts and datagram sizes, the checks on what arrives, the ordered
// streams with their acknowledgements and re-sends, heartbeats, the give-up
// limits and the close notice, against a bare far side.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "netplay/net_transport.h"
#include "rules/net_fields.h"
#include "rules/tile_codes.h"
#include "tests/netplay/net_fixture.h"

namespace {

std::vector<std::string> gCalls;

void InstallRecorders() {
  gCalls.clear();
  NetHandlers.twoSeatShort = [] {
    gCalls.push_back("two:" + std::to_string(NetHandledCode) + "/" + std::to_string(gParsedFields.shortValues[1]));
  };
  NetHandlers.fourSeatShort = [] { gCalls.push_back("four:" + std::to_string(NetHandledCode)); };
  NetHandlers.medium = [](int32_t kind) { gCalls.push_back("medium:" + std::to_string(kind)); };
  NetHandlers.stateMessage = [] { gCalls.push_back("state"); };
  NetHandlers.deal = [] { gCalls.push_back("deal"); };
}

std::string Joined(const std::vector<int32_t>& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) {
    if (i > 0) s += ',';
    s += std::to_string(v[i]);
  }
  return s;
}

// A standard wall in code order: each plain tile four times.
std::vector<int32_t> SortedWall() {
  std::vector<int32_t> wall;
  for (int32_t code = 1; code <= 43; ++code)
    if (IsPlainTile(code))
      for (int k = 0; k < 4; ++k) wall.push_back(code);
  return wall;
}

std::vector<int32_t> DealValues() {
  std::vector<int32_t> v = SortedWall();
  for (int32_t x : {24000, 24000, 0, 0, 2, 3, 2, 2}) v.push_back(x);
  return v;  // 144 values: wall, points, dice, dealer, recipient
}

std::vector<int32_t> JoinValues() {
  std::vector<int32_t> v(42, 0);
  v[0] = NET_JOIN_SEAT2;
  v[1] = 1;
  v[14] = 24000;
  v[15] = 2;
  return v;
}

// Drains the far side; the datagrams it got, as texts.
std::vector<std::string> AllAtPeer(NetTest* t, std::string (NetTest::*take)(int*)) {
  std::vector<std::string> got;
  for (std::string s = (t->*take)(nullptr); !s.empty(); s = (t->*take)(nullptr)) got.push_back(s);
  return got;
}

class NetStreamTest : public NetTest {
 protected:
  std::vector<std::string> Drain() { return AllAtPeer(this, &NetStreamTest::TakeAtPeer); }
  // Time passes, then the service runs once at the new time.
  void Pass(int ms) {
    WaitMilliseconds(ms);
    RunNetService();
  }
  std::string Ack(int32_t k, int32_t number) { return "99," + std::to_string(k) + ",0,0,0,0," + std::to_string(number); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Texts and sizes
// ---------------------------------------------------------------------------

TEST_F(NetStreamTest, WidestShortsStayShortIn100ByteDatagrams) {
  // Tile 43, counter 98, the widest options and the last stream number.
  const std::vector<NetShortMessageRecord> widest = {
      {66, {43, 61, 36, 43, 0, 0}}, {12, {43, 98, 43, 1, 0, 0}}, {55, {24, 41, 42, 43, 0, 0}},
      {11, {43, 98, 36, 43, 0, 0}}, {32, {43, 43, 0, 0, 0, 0}}};
  for (const NetShortMessageRecord& m : widest) {
    StartNetLink();
    NetStreams[0].nextNumber = 99;
    NetShortMessage = m;
    SendShortMessage();
    int size = 0;
    const std::string text = TakeAtPeer(&size);
    EXPECT_EQ(size, 100) << text;
    EXPECT_LT(text.size(), 20u) << text;
    EXPECT_EQ(text.substr(text.size() - 3), ",99") << text;
  }
}

TEST_F(NetStreamTest, SentRecordsAreClearedSoUnnamedFieldsGoAsZero) {
  NetShortMessage = {75, {4, 0, 0, 0, 0, 0}};
  SendShortMessage();
  EXPECT_EQ(TakeAtPeer(), "75,4,0,0,0,0,1");
  SendFromPeer(Ack(0, 1));
  RunNetService();
  SendShortMessageCode(NET_GOTO_STANDINGS);
  EXPECT_EQ(TakeAtPeer(), "80,0,0,0,0,0,2");
}

TEST_F(NetStreamTest, MediumIsItsTextAndZeroAtLeast100BytesWithItsNumberLast) {
  const std::vector<int32_t> join = JoinValues();
  for (int i = 0; i < 42; ++i) NetMediumBuffer[i] = join[static_cast<size_t>(i)];
  SendMediumMessage();
  int size = 0;
  const std::string text = TakeAtPeer(&size);
  EXPECT_EQ(text, Joined(join) + ",1");
  EXPECT_EQ(size, std::max<int>(100, static_cast<int>(text.size()) + 1));
  EXPECT_EQ(NetMediumBuffer[14], 0);  // cleared once sent
}

TEST_F(NetStreamTest, DealAndStateTravelIn512BytesAndRoundTripToTheirHandlers) {
  InstallRecorders();
  const std::vector<int32_t> deal = DealValues();
  SendLongValues(0, deal.data(), 144);
  int size = 0;
  std::string text = TakeAtPeer(&size);
  EXPECT_EQ(size, 512);
  EXPECT_EQ(text, Joined(deal) + ",1\n");
  SendFromPeer(text);

  std::vector<int32_t> state = SortedWall();
  state[0] = NET_STATE_MESSAGE;  // slot 26 is the tile the 135 others leave over
  SendNumbered(Joined(state), 2);
  ReceiveNetMessage();
  EXPECT_EQ(GetDealField(143), 2);
  ReceiveNetMessage();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"deal", "state"}));
  EXPECT_EQ(GetDealField(0), NET_STATE_MESSAGE);
  EXPECT_EQ(GetDealField(136), 0);  // the number is not a value of the message
  EXPECT_EQ(Drain(), (std::vector<std::string>{Ack(6, 1), Ack(6, 2)}));
}

TEST_F(NetStreamTest, TextsOutsideTheirClassAreNotSentAndEndTheLink) {
  std::vector<int32_t> v(42, 0);
  v[0] = 21;
  for (int i = 1; i <= 20; ++i) v[static_cast<size_t>(i)] = -1000000;
  for (int i = 0; i < 42; ++i) NetMediumBuffer[i] = v[static_cast<size_t>(i)];
  SendMediumMessage();
  EXPECT_EQ(TakeAtPeer(), "");
  EXPECT_EQ(NetLink.ended, NET_LINK_INTERNAL);
  EXPECT_EQ(FormatLongText("%s", std::string(600, '7').c_str()), -1);
  EXPECT_EQ(FormatShortText("%s", std::string(151, '7').c_str()), -1);
}

// ---------------------------------------------------------------------------
// What arrives
// ---------------------------------------------------------------------------

TEST_F(NetStreamTest, WellFormedMessagesReachTheirHandlersAndAreAcknowledged) {
  struct Case { std::string values; std::string call; int32_t ackIndex; };
  const std::vector<Case> cases = {
      {"81,0,0,0,0,0", "two:81/0", 0},
      {"12,43,98,43,1,0", "two:12/43", NET_ACK_DISCARD},
      {"55,24,1,2,3,0", "two:55/24", NET_ACK_CHI},
      {"55,28,0,0,0,0", "two:55/28", 0},
      {"32,5,5,0,0,0", "two:32/5", NET_ACK_KAN},
      {"73,0,0,0,0,0", "two:73/0", NET_ACK_ITEMS_DONE},
      {Joined(JoinValues()), "medium:12", NET_ACK_MEDIUM},
  };
  int32_t number = 1;
  for (const Case& c : cases) {
    InstallRecorders();
    SendNumbered(c.values, number);
    ReceiveNetMessage();
    EXPECT_EQ(gCalls, std::vector<std::string>{c.call}) << c.values;
    EXPECT_EQ(Drain(), std::vector<std::string>{Ack(c.ackIndex, number)}) << c.values;
    ++number;
  }
}

// Four seats: the index tells which of the sender's own moves is confirmed,
// so a client gives it only to the host's moves (10, 11, 31) and 0 to the
// moves the host passes on from the other clients; the host gives it to
// the clients' discards, kans and chi answers.
TEST_F(NetStreamTest, FourSeatAcknowledgementIndexesFollowTheReceiversSeat) {
  struct Case { int32_t role; std::string values; int32_t ackIndex; };
  const std::vector<Case> cases = {
      {NET_ROLE_HOST, "12,5,1,5,0,0", NET_ACK_DISCARD},
      {NET_ROLE_HOST, "13,5,1,0,0,0", NET_ACK_DISCARD},
      {NET_ROLE_HOST, "14,5,1,5,0,0", NET_ACK_DISCARD},
      {NET_ROLE_HOST, "17,5,1,3,3,5", NET_ACK_DISCARD},
      {NET_ROLE_HOST, "32,5,6,2,0,0", NET_ACK_KAN},
      {NET_ROLE_HOST, "52,24,3,4,5,3", NET_ACK_CHI},
      {NET_ROLE_HOST, "52,25,3,5,0,0", 0},
      {NET_ROLE_HOST, "38,5,0,0,0,0", 0},
      {3, "10,5,1,5,0,2", NET_ACK_DISCARD},
      {3, "11,5,1,0,0,0", NET_ACK_DISCARD},
      {3, "31,5,6,0,0,0", NET_ACK_KAN},
      {3, "12,5,1,5,0,0", 0},
      {3, "14,5,1,0,0,0", 0},
      {3, "17,5,1,3,4,5", 0},
      {3, "32,5,6,4,0,0", 0},
      {3, "61,5,12,0,2,0", 0},
      {3, "52,24,3,4,5,2", 0},
      {3, "97,3,0,0,0,0", 0},
  };
  InstallRecorders();
  NetFourSeatFlag = 1;
  int32_t number = 1;
  for (const Case& c : cases) {
    NetRole = c.role;
    SendNumbered(c.values, number);
    ReceiveNetMessage();
    EXPECT_EQ(Drain(), std::vector<std::string>{Ack(c.ackIndex, number)}) << "role " << c.role << ": " << c.values;
    ++number;
  }
  EXPECT_EQ(gCalls.size(), cases.size());
}

TEST_F(NetStreamTest, MalformedOrOutOfRangeMessagesChangeNothingAndGoUnacknowledged) {
  std::vector<int32_t> fifthCopy = DealValues();
  fifthCopy[4] = 1;  // five of tile 1
  std::vector<int32_t> dice6 = DealValues();
  dice6[140] = 6;
  std::vector<int32_t> dealer3 = DealValues();
  dealer3[142] = 3;
  std::vector<int32_t> recipient3 = DealValues();
  recipient3[143] = 3;
  std::vector<int32_t> unknownHost = DealValues();
  unknownHost[138] = 9999;  // two seats: the host's character there
  std::vector<int32_t> unknownCharacter = JoinValues();
  unknownCharacter[15] = 9999;
  const std::vector<std::string> bad = {
      "",                                   // nothing
      "81,0,0,0,0,1",                       // 6 values
      "81,0,0,0,0,0,0,1",                   // 8 values
      Joined(std::vector<int32_t>(42, 0)),  // a medium of 42 values, no number
      "81,0,x,0,0,0,1",                     // not a number
      "81,0,0,0,0,0,0",                     // no stream number
      "81,0,0,0,0,0,100",                   // past the last number
      "12,44,1,0,0,0,1",                    // not a tile
      "12,0,1,0,0,0,1",                     // tile 0 where a tile is due
      "66,5,15,0,0,0,1",                    // not a call-options value
      "55,23,0,0,0,0,1",                    // not a call choice
      "55,24,0,0,0,0,1",                    // a chi that names no run
      "75,9,0,0,0,0,1",                     // no such item effect
      "47,0,0,0,0,0,1",                     // no such code
      "81,0,0,0,0,7,1",                     // an unnamed field set
      "81,0,0,0,0,0,-1",
      "81, 0,0,0,0,0,1",
      "99999999999,0,0,0,0,0,1",
      Joined(unknownCharacter) + ",1",
      Joined(fifthCopy) + ",1",
      Joined(dice6) + ",1",
      Joined(dealer3) + ",1",
      Joined(recipient3) + ",1",
      Joined(unknownHost) + ",1",
  };
  InstallRecorders();
  for (const std::string& text : bad) {
    SendFromPeer(text, text.empty() ? 100 : -1);
    ReceiveNetMessage();
    EXPECT_TRUE(gCalls.empty()) << text;
    EXPECT_TRUE(Drain().empty()) << text;
    EXPECT_EQ(NetStreams[0].expected, 1) << text;
  }
}

TEST_F(NetStreamTest, LeftoversAfterTheZeroAreIgnored) {
  InstallRecorders();
  std::string bytes = "80,0,0,0,0,0,1";
  bytes += '\0';
  bytes += Joined(JoinValues());
  bytes.resize(100, '\0');
  SendFromPeer(bytes);
  ReceiveNetMessage();
  EXPECT_EQ(gCalls, std::vector<std::string>{"two:80/0"});
}

TEST_F(NetStreamTest, OnlyThePeersAddressAndTheMatchPortAreHeard) {
  InstallRecorders();
  SendFrom("127.0.0.3", "81,0,0,0,0,0,1");
  SetNetBindAddress("127.0.0.2");
  const int otherPort = OpenUdpSocket(TestPort(5));
  SetNetBindAddress("127.0.0.1");
  const std::string text = "81,0,0,0,0,0,1";
  SendUdpDatagram(otherPort, Loopback(1), TestPort(0), text.data(), static_cast<int>(text.size()));
  ReceiveNetMessage();
  EXPECT_TRUE(gCalls.empty());
  EXPECT_TRUE(Drain().empty());
  SendNumbered("81,0,0,0,0,0", 1);
  ReceiveNetMessage();
  EXPECT_EQ(gCalls, std::vector<std::string>{"two:81/0"});
}

TEST_F(NetStreamTest, FourSeatFlagSendsShortsToTheFourSeatHandler) {
  InstallRecorders();
  NetFourSeatFlag = 1;
  SendNumbered("98,3,4,5,6,0", 1);
  ReceiveNetMessage();
  EXPECT_EQ(gCalls, std::vector<std::string>{"four:98"});
}

// ---------------------------------------------------------------------------
// Once and in order
// ---------------------------------------------------------------------------

TEST_F(NetStreamTest, EachNumberIsHandedOverOnceAndInOrder) {
  InstallRecorders();
  struct Step { std::string values; int32_t number; std::vector<std::string> acks; };
  const std::vector<Step> steps = {
      {"32,5,5,0,0,0", 1, {Ack(NET_ACK_KAN, 1)}},
      {"32,5,5,0,0,0", 1, {Ack(NET_ACK_KAN, 1)}},  // our ack was lost: said again, taken once
      {"32,7,7,0,0,0", 3, {}},                     // ahead of its turn: dropped unacknowledged
      {"32,6,6,0,0,0", 2, {Ack(NET_ACK_KAN, 2)}},  // a second kan in a row
      {"32,5,5,0,0,0", 1, {}},                     // a stale copy after a newer one
      {"32,7,7,0,0,0", 3, {Ack(NET_ACK_KAN, 3)}},
  };
  for (const Step& s : steps) {
    SendNumbered(s.values, s.number);
    RunNetService();
    EXPECT_EQ(Drain(), s.acks) << s.values << " #" << s.number;
  }
  for (int i = 0; i < 5; ++i) ReceiveNetMessage();  // one per call
  EXPECT_EQ(gCalls, (std::vector<std::string>{"two:32/5", "two:32/6", "two:32/7"}));

  gCalls.clear();
  NetStreams[0].expected = 99;
  SendNumbered("81,0,0,0,0,0", 99);
  SendNumbered("82,0,0,0,0,0", 1);
  ReceiveNetMessage();
  ReceiveNetMessage();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"two:81/0", "two:82/0"}));  // 99 wraps to 1
}

TEST_F(NetStreamTest, FullQueueAcknowledgesNothingUntilTheGameReads) {
  InstallRecorders();
  for (int32_t n = 1; n <= NET_QUEUE_MESSAGES + 1; ++n) SendNumbered("81,0,0,0,0,0", n);
  RunNetService();
  // One service run reads them all: each taken one has its own acknowledgement.
  std::vector<std::string> acks;
  for (int32_t n = 1; n <= NET_QUEUE_MESSAGES; ++n) acks.push_back(Ack(0, n));
  EXPECT_EQ(Drain(), acks);
  EXPECT_EQ(QueuedNetMessages(), NET_QUEUE_MESSAGES);
  ReceiveNetMessage();
  SendNumbered("81,0,0,0,0,0", NET_QUEUE_MESSAGES + 1);  // the far side's re-send
  RunNetService();
  EXPECT_EQ(Drain(), std::vector<std::string>{Ack(0, NET_QUEUE_MESSAGES + 1)});
}

// ---------------------------------------------------------------------------
// Re-sends, liveness and leaving
// ---------------------------------------------------------------------------

TEST_F(NetStreamTest, OneMessageInFlightResentEachIntervalUntilAcknowledged) {
  SendShortMessageCode(NET_NEXT_ROUND);
  SendShortMessageCode(NET_QUIT_TO_TITLE);  // waits behind the first
  EXPECT_EQ(Drain(), std::vector<std::string>{"81,0,0,0,0,0,1"});
  Pass(900);
  EXPECT_TRUE(Drain().empty());
  // The heartbeat goes on beside the re-sends, 2 s after the send.
  for (int i = 0; i < 3; ++i) {
    Pass(150);
    std::vector<std::string> want = {"81,0,0,0,0,0,1"};
    if (i == 1) want.push_back("99,0,0,0,0,0,0");
    EXPECT_EQ(Drain(), want) << i;
    Pass(850);
  }
  SendFromPeer(Ack(0, 2));  // not the one in flight: nothing moves
  RunNetService();
  EXPECT_TRUE(Drain().empty());
  SendFromPeer(Ack(0, 1));
  RunNetService();
  EXPECT_EQ(Drain(), std::vector<std::string>{"82,0,0,0,0,0,2"});
  EXPECT_EQ(NetStreams[0].outCount, 1);
}

TEST_F(NetStreamTest, ResendLimitEndsTheLinkWithThreeCloseNotices) {
  NetTransportSettings.resendLimit = 3;
  SendShortMessageCode(NET_NEXT_ROUND);
  std::vector<std::string> sent;
  for (int i = 0; i < 6; ++i) {
    Pass(1000);
    SendFromPeer("99,0,0,0,0,0,0");  // the peer is alive, only deaf
    for (const std::string& s : Drain()) sent.push_back(s);
  }
  const std::string close = "99,99,0,0,0,0,0";
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "81,0,0,0,0,0,1"), 4);  // the send and three re-sends
  EXPECT_EQ(std::count(sent.begin(), sent.end(), close), 3);
  EXPECT_EQ(NetLink.ended, NET_LINK_NO_ACK);
}

// A message the peer never takes (a join with a character it does not
// know is dropped whole): the sender's heartbeat goes on beside its
// re-sends, so a peer running this service hears it all along and never
// reaches its silence limit; the sender gives up first, after its re-sends,
// and its close notice is what ends the peer's match.
TEST_F(NetStreamTest, AMessageNeverTakenIsGivenUpByItsSenderWhileThePeerStillHearsIt) {
  SendShortMessageCode(NET_NEXT_ROUND);
  int32_t sinceHeard = 0, longestUnheard = 0, elapsed = 0;
  while (NetLink.ended == NET_LINK_OPEN && elapsed < 60000) {
    Pass(100);
    elapsed += 100;
    if (elapsed % 2000 == 0) SendFromPeer("99,0,0,0,0,0,0");  // the peer is there, and drops the message
    const std::vector<std::string> got = Drain();
    sinceHeard += 100;
    if (std::count(got.begin(), got.end(), "99,0,0,0,0,0,0") > 0) sinceHeard = 0;
    longestUnheard = std::max(longestUnheard, sinceHeard);
  }
  EXPECT_EQ(NetLink.ended, NET_LINK_NO_ACK);
  EXPECT_LE(longestUnheard, NetTransportSettings.heartbeatMs);
  EXPECT_LT(longestUnheard, NetTransportSettings.silenceLimitMs);
  EXPECT_EQ(elapsed, (NetTransportSettings.resendLimit + 1) * NetTransportSettings.resendIntervalMs);
}

TEST_F(NetStreamTest, HeartbeatAfterTwoSecondsOfOurSilenceAndGiveUpAfterThePeers) {
  Pass(1900);
  EXPECT_TRUE(Drain().empty());
  Pass(200);
  EXPECT_EQ(Drain(), std::vector<std::string>{"99,0,0,0,0,0,0"});
  for (int i = 0; i < 9; ++i) {
    Pass(2000);
    SendFromPeer("99,0,0,0,0,0,0");
  }
  RunNetService();
  EXPECT_EQ(NetLink.ended, NET_LINK_OPEN);  // 18 s of heartbeats keep it
  Pass(20100);
  EXPECT_EQ(NetLink.ended, NET_LINK_SILENT);
}

// Junk sent at the peer's own address comes well formed too: only what the
// peer alone would send proves it is still there.
TEST_F(NetStreamTest, OnlyWhatMovesTheLinkOnIsHearingFromThePeer) {
  struct Case {
    const char* what;
    std::string datagram;
    bool heard;
  };
  // The far side's message 1 has been taken and ours, number 1, is in flight.
  const std::vector<Case> cases = {
      {"a heartbeat", "99,0,0,0,0,0,0", true},
      {"the acknowledgement of ours in flight", Ack(0, 1), true},
      {"its next message", "81,0,0,0,0,0,2", true},
      {"an acknowledgement of nothing in flight", Ack(2, 7), false},
      {"its message taken, again", "81,0,0,0,0,0,1", false},
      {"a stale number", "81,0,0,0,0,0,50", false},
  };
  for (const Case& c : cases) {
    StartNetLink();
    NetTransportSettings.silenceLimitMs = 1000;
    SendNumbered("81,0,0,0,0,0", 1);
    RunNetService();
    SendShortMessageCode(NET_QUIT_TO_TITLE);
    Pass(900);
    SendFromPeer(c.datagram);
    Pass(300);
    EXPECT_EQ(NetLink.ended, c.heard ? NET_LINK_OPEN : NET_LINK_SILENT) << c.what;
    Drain();
  }
}

TEST_F(NetStreamTest, AcknowledgementsOfNothingAndHeartbeatsCountNothingAgainstTheRunsCap) {
  // More than a run's cap of them, then the peer's message: one run reads
  // through to it.
  InstallRecorders();
  for (int i = 0; i < NET_DATAGRAMS_PER_SERVICE + 44; ++i)
    SendFromPeer(i % 3 == 0 ? std::string("99,0,0,0,0,0,0") : Ack(i % 8, 1 + i % 99));
  SendNumbered("81,0,0,0,0,0", 1);
  RunNetService();
  EXPECT_EQ(QueuedNetMessages(), 1);
  EXPECT_EQ(NetLink.datagramsRead, 1);
}

TEST_F(NetStreamTest, WaitLimitAndThePeersCloseNoticeEndTheLink) {
  NetTransportSettings.waitLimitMs = 5000;
  for (int i = 0; i < 4; ++i) {
    Pass(1500);
    SendFromPeer("99,0,0,0,0,0,0");
  }
  EXPECT_EQ(NetLink.ended, NET_LINK_WAIT_LIMIT);

  // The notice overtakes what the peer sent before it: that is handed over
  // first, and only then does the link end.
  StartNetLink();
  InstallRecorders();
  SendNumbered("81,0,0,0,0,0", 1);
  SendNumbered("82,0,0,0,0,0", 2);
  SendFromPeer("99,99,0,0,0,0,0");
  RunNetService();
  EXPECT_EQ(NetLink.ended, NET_LINK_OPEN);
  ReceiveNetMessage();
  EXPECT_EQ(NetLink.ended, NET_LINK_OPEN);
  ReceiveNetMessage();
  EXPECT_EQ(NetLink.ended, NET_LINK_PEER_LEFT);
  SendNumbered("83,0,0,0,0,0", 3);
  ReceiveNetMessage();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"two:81/0", "two:82/0"}));  // nothing once the link ended

  // A game that takes nothing more does not hold the link open for ever.
  NetTransportSettings.waitLimitMs = NetTransportSettingsRecord{}.waitLimitMs;
  StartNetLink();
  InstallRecorders();
  SendNumbered("81,0,0,0,0,0", 1);
  SendFromPeer("99,99,0,0,0,0,0");
  Pass(9 * NetTransportSettings.resendIntervalMs);
  EXPECT_EQ(NetLink.ended, NET_LINK_OPEN);
  Pass(NetTransportSettings.resendIntervalMs);
  EXPECT_EQ(NetLink.ended, NET_LINK_PEER_LEFT);
}

TEST_F(NetStreamTest, HostSkipsEmptyPeerSlots) {
  // Sending to 0.0.0.0 would reach this machine's own socket.
  NetRole = NET_ROLE_HOST;
  SendShortMessageCode(NET_GOTO_STANDINGS);
  EXPECT_EQ(TakeAtPeer(), "80,0,0,0,0,0,1");
  EXPECT_NE(IsUdpDatagramWaiting(NetConnection.udpSocket), 1);
}

namespace {

long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

TEST_F(NetStreamTest, TwentyThousandHostileDatagramsChangeNothingAndGrowNoMemory) {
  InstallRecorders();
  NetTransportSettings.silenceLimitMs = 1 << 30;
  std::mt19937 rng(7);
  auto hostile = [&](int i) {
    std::string d;
    switch (i % 5) {
      case 0:
        d.resize(rng() % 601);
        for (char& c : d) c = static_cast<char>(rng());
        break;
      case 1: d = "12,99,1,0,0,0," + std::to_string(100 + rng() % 900); break;  // a tile past 43
      case 2:
        for (int v = 0; v < 150; ++v) {
          if (v) d += ',';
          d += std::to_string(rng() % 50);
        }
        break;
      case 3: d = "11,5,1,3,5,0," + std::to_string(2 + rng() % 98); break;  // out of turn
      default: d = "99," + std::to_string(rng() % 8) + ",0,0,0,0," + std::to_string(2 + rng() % 98); break;
    }
    return d;
  };
  // A first round settles the buffers; the second is measured.
  long before = 0;
  for (int round = 0; round < 2; ++round) {
    if (round == 1) before = ResidentKb();
    for (int i = 0; i < 20000; ++i) {
      const std::string d = hostile(i);
      if (i % 3 == 0) SendFrom("127.0.0.3", d);
      else SendFromPeer(d, static_cast<int>(d.size()));
      if (i % 100 == 99) ReceiveNetMessage();
    }
    for (int i = 0; i < 10; ++i) ReceiveNetMessage();
  }
#ifndef __SANITIZE_ADDRESS__
  // The sanitizer's allocator keeps freed blocks in quarantine: the figure
  // means something only without it.
  EXPECT_LT(ResidentKb() - before, 1024);
#else
  (void)before;
#endif
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(NetStreams[0].expected, 1);
  EXPECT_LE(NetLink.maxDatagramsRead, NET_DATAGRAMS_PER_SERVICE);
  EXPECT_EQ(NetLink.ended, NET_LINK_OPEN);
}
