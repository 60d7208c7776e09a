// Message texts and datagram sizes, classification by length, the
// acknowledgement and resend, the duplicate ring and the sender check.
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "netplay/net_transport.h"
#include "rules/net_fields.h"
#include "tests/netplay/net_fixture.h"

namespace {

std::vector<std::string> gCalls;

void InstallRecorders() {
  gCalls.clear();
  NetHandlers.twoSeatShort = [] { gCalls.push_back("two:" + std::to_string(NetHandledCode)); };
  NetHandlers.fourSeatShort = [] { gCalls.push_back("four:" + std::to_string(NetHandledCode)); };
  NetHandlers.medium = [](int32_t kind) { gCalls.push_back("medium:" + std::to_string(kind)); };
  NetHandlers.stateMessage = [] { gCalls.push_back("state"); };
}

std::string Joined(int count, int first) {
  std::string s;
  for (int i = 0; i < count; ++i) s += (i ? "," : "") + std::to_string(first + i);
  return s;
}

// A text of exactly n characters that starts with the value `first`.
std::string TextOfLength(size_t n, int first) {
  std::string s = std::to_string(first) + ",";
  while (s.size() < n) s += "1,";
  s.resize(n);
  if (s.back() == ',') s.back() = '2';
  return s;
}

}  // namespace

TEST_F(NetTest, ShortMessageIsItsTextInA100ByteDatagram) {
  NetShortMessage = {75, {4, -3, 0, 0, 0, 12}};
  SendShortMessage();
  int size = 0;
  EXPECT_EQ(TakeAtPeer(&size), "75,4,-3,0,0,0,12");
  EXPECT_EQ(size, 100);
}

TEST_F(NetTest, MediumMessageIsItsTextAndZeroAtLeast100Bytes) {
  struct Case { int32_t first; int32_t step; };  // value i is 50 * step + i * step
  for (const Case c : {Case{21, 0}, Case{23, 1}}) {
    for (int i = 0; i < 42; ++i) NetMediumBuffer[i] = i == 0 ? c.first : (50 + i) * c.step;
    SendMediumMessage();
    int size = 0;
    const std::string text = TakeAtPeer(&size);
    std::string expected = std::to_string(c.first);
    for (int i = 1; i < 42; ++i) expected += "," + std::to_string((50 + i) * c.step);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(size, std::max<int>(100, static_cast<int>(expected.size()) + 1));
  }
}

TEST_F(NetTest, LongTextTravelsIn512BytesAndRoundTripsIntoTheStateHandler) {
  InstallRecorders();
  ASSERT_EQ(FormatLongText("%s\n", ("73," + Joined(135, 1)).c_str()), 0);
  SendLongText(0);
  int size = 0;
  const std::string text = TakeAtPeer(&size);
  EXPECT_EQ(size, 512);
  std::string datagram = text;
  datagram.resize(512, '\0');
  SendFromPeer(datagram);
  ReceiveNetMessage();
  ASSERT_EQ(gCalls, std::vector<std::string>{"state"});
  EXPECT_EQ(GetDealField(0), 73);
  EXPECT_EQ(GetDealField(135), 135);
}

TEST_F(NetTest, ReceivedTextIsClassifiedByItsLength) {
  struct Case { std::string text; std::string call; };
  const std::vector<Case> cases = {
      {"81,0,0,0,0,0,0", "two:81"},
      {TextOfLength(19, 77), "two:77"},
      {TextOfLength(20, 23), "medium:23"},
      {TextOfLength(150, 12), "medium:12"},
      {TextOfLength(151, 73), "state"},
      {TextOfLength(300, 74), ""},  // a long text that is not a state: ignored
      {"98,1,2\n3,4", "two:98"},   // only the first word counts
  };
  for (const Case& c : cases) {
    InstallRecorders();
    SendFromPeer(c.text);
    ReceiveNetMessage();
    EXPECT_EQ(gCalls, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call})
        << c.text.size() << " chars: " << c.text;
    TakeAtPeer();  // a medium's acknowledgement
  }
}

TEST_F(NetTest, LeftoversAfterTheZeroAreIgnored) {
  InstallRecorders();
  std::string bytes = "80,0,0,0,0,0,0";
  bytes += '\0';
  bytes += TextOfLength(80, 21);
  bytes.resize(100, '\0');
  SendFromPeer(bytes);
  ReceiveNetMessage();
  EXPECT_EQ(gCalls, std::vector<std::string>{"two:80"});
}

TEST_F(NetTest, FourSeatFlagSendsShortMessagesToTheFourSeatHandler) {
  InstallRecorders();
  NetFourSeatFlag = 1;
  SendFromPeer("98,3,4,5,6,0,0");
  ReceiveNetMessage();
  EXPECT_EQ(gCalls, std::vector<std::string>{"four:98"});
}

TEST_F(NetTest, MediumMessageIsAcknowledgedBeforeItsKindIsHandled) {
  InstallRecorders();
  static std::string ackSeenByHandler;
  ackSeenByHandler.clear();
  NetHandlers.medium = [](int32_t) { ackSeenByHandler = NetSendText; };
  const std::string text = "55," + Joined(41, 1);
  SendFromPeer(text);
  ReceiveNetMessage();
  EXPECT_EQ(ackSeenByHandler, "99,6,0,0,0,0,0");
  EXPECT_EQ(TakeAtPeer(), "99,6,0,0,0,0,0");
  EXPECT_EQ(NetMediumBuffer[0], 55);
  EXPECT_EQ(NetMediumBuffer[41], 41);
}

TEST_F(NetTest, PendingMoveIsResentEverySecondUntilAcknowledged) {
  NetShortMessage = {1, {25, 3, 0, 0, 0, 0}};
  SetNetAckPending(NET_ACK_CALLABLE_DISCARD);
  SendShortMessage();
  EXPECT_EQ(TakeAtPeer(), "1,25,3,0,0,0,0");

  ResendPendingMessage();  // arms the stopwatch
  WaitMilliseconds(900);
  ResendPendingMessage();
  EXPECT_EQ(TakeAtPeer(), "");
  for (int second = 0; second < 3; ++second) {
    WaitMilliseconds(1001);
    ResendPendingMessage();
    EXPECT_EQ(TakeAtPeer(), "1,25,3,0,0,0,0") << second;
    ResendPendingMessage();  // re-arms
  }

  ApplyNetAck(NET_ACK_KAN);  // not pending: nothing changes
  EXPECT_EQ(NetPendingAcks.resendActive, 1);
  ApplyNetAck(NET_ACK_CALLABLE_DISCARD);
  EXPECT_EQ(NetPendingAcks.resendActive, 0);
  EXPECT_EQ(NetPendingAcks.pending[NET_ACK_CALLABLE_DISCARD], 0);
  WaitMilliseconds(2500);
  ResendPendingMessage();
  EXPECT_EQ(TakeAtPeer(), "");
}

TEST_F(NetTest, ClientResendsItsLastTextEvenWhenThatIsAnAcknowledgement) {
  NetShortMessage = {5, {33, 0, 0, 0, 0, 0}};
  SetNetAckPending(NET_ACK_KAN);
  SendShortMessage();
  SendNetAck(NET_ACK_DISCARD);
  TakeAtPeer();
  TakeAtPeer();
  ResendPendingMessage();
  WaitMilliseconds(1001);
  ResendPendingMessage();
  EXPECT_EQ(TakeAtPeer(), "99,2,0,0,0,0,0");
}

TEST_F(NetTest, AcknowledgementOfAnyPendingFlagStopsAllResending) {
  SetNetAckPending(NET_ACK_DISCARD);
  SetNetAckPending(NET_ACK_ITEMS_DONE);
  ApplyNetAck(NET_ACK_ITEMS_DONE);
  EXPECT_EQ(NetPendingAcks.resendActive, 0);
  EXPECT_EQ(NetPendingAcks.pending[NET_ACK_DISCARD], 1);
  for (int bad : {0, 8, 99, -1}) ApplyNetAck(bad);  // out of range: ignored
  SetNetAckPending(99);
  EXPECT_EQ(NetPendingAcks.resendActive, 0);
}

TEST_F(NetTest, FourSeatHostResendsEachSeatItsOwnRecord) {
  NetRole = NET_ROLE_HOST;
  NetFourSeatFlag = 1;
  NetPeers[1] = Loopback(1);  // seat 3 is this machine in the test
  NetSeatRecord[0] = {{1, 14, 2, 0, 0, 0, 0, 9, 9, 9}};
  NetSeatRecord[1] = {{2, 15, 2, 0, 0, 0, 0, 9, 9, 9}};
  SetNetAckPending(NET_ACK_CALLABLE_DISCARD);
  ResendPendingMessage();
  WaitMilliseconds(1001);
  ResendPendingMessage();
  EXPECT_EQ(TakeAtPeer(), "1,14,2,0,0,0,0");
  char buffer[128] = {};
  ASSERT_EQ(IsUdpDatagramWaiting(NetConnection.udpSocket), 1);
  ReceiveUdpDatagram(NetConnection.udpSocket, nullptr, nullptr, buffer, sizeof buffer, 0);
  EXPECT_STREQ(buffer, "2,15,2,0,0,0,0");
}

TEST_F(NetTest, HostSkipsEmptyPeerSlots) {
  // Sending to 0.0.0.0 would reach this machine's own socket.
  NetRole = NET_ROLE_HOST;
  NetShortMessage = {80, {}};
  SendShortMessage();
  NetMediumBuffer[0] = 22;
  SendMediumMessage();
  EXPECT_EQ(TakeAtPeer(), "80,0,0,0,0,0,0");
  EXPECT_NE(TakeAtPeer(), "");
  EXPECT_NE(IsUdpDatagramWaiting(NetConnection.udpSocket), 1);
}

TEST_F(NetTest, DatagramsFromOtherAddressesAreDropped) {
  InstallRecorders();
  SendFrom("127.0.0.3", "81,0,0,0,0,0,0");
  SendFrom("127.0.0.3", "22," + Joined(41, 1));
  ReceiveNetMessage();
  ReceiveNetMessage();
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(TakeAtPeer(), "");  // a stranger's medium is not acknowledged
  EXPECT_NE(IsUdpDatagramWaiting(NetConnection.udpSocket), 1);
  SendFromPeer("81,0,0,0,0,0,0");
  ReceiveNetMessage();
  EXPECT_EQ(gCalls, std::vector<std::string>{"two:81"});
}

TEST_F(NetTest, EmptyDatagramDoesNotReplayThePreviousText) {
  InstallRecorders();
  SendFromPeer("82,0,0,0,0,0,0");
  ReceiveNetMessage();
  SendFromPeer(std::string(100, '\0'), 100);
  SendFromPeer("   \n", 4);
  ReceiveNetMessage();
  ReceiveNetMessage();
  EXPECT_EQ(gCalls, std::vector<std::string>{"two:82"});
}

TEST_F(NetTest, TextsThatDoNotFitAreNotSent) {
  NetMediumBuffer[0] = 21;
  for (int i = 1; i < 42; ++i) NetMediumBuffer[i] = -1000000000;
  SendMediumMessage();
  EXPECT_EQ(TakeAtPeer(), "");
  EXPECT_EQ(FormatLongText("%s", std::string(600, '7').c_str()), -1);
  EXPECT_EQ(gNetReceivedText[0], '\0');
  EXPECT_EQ(FormatShortText("%s", std::string(151, '7').c_str()), -1);
  EXPECT_EQ(FormatShortText("%s", std::string(150, '7').c_str()), 0);
}

TEST(NetRing, RepeatOfTheLastStoredMoveIsDropped) {
  NetReceiveRing = NetReceiveRingRecord{};
  struct Step { int32_t code, f1, f2; bool fields; bool repeated; };
  const std::vector<Step> steps = {
      {1, 14, 2, true, false},
      {1, 14, 2, true, true},    // the resend of the same discard
      {1, 15, 2, true, false},   // another tile is a new move
      {5, 0, 0, false, false},
      {5, 9, 9, false, true},    // compared by its code alone
      {1, 15, 2, true, false},   // an older move after another: acted on again
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    EXPECT_EQ(IsRepeatedNetMove(s.code, s.f1, s.f2, s.fields), s.repeated) << "step " << i;
  }
}

TEST(NetRing, StoringFromTheLastRecordWrapsToTheFirst) {
  NetReceiveRing = NetReceiveRingRecord{};
  NetReceiveRing.current = 5;
  EXPECT_FALSE(IsRepeatedNetMove(3, 7, 8, true));
  EXPECT_EQ(NetReceiveRing.current, 0);
  EXPECT_EQ(NetReceiveRing.moves[0][1], 7);
  EXPECT_TRUE(IsRepeatedNetMove(3, 7, 8, true));
}

TEST_F(NetTest, ResendOfAMediumTextSendsTheWholeText) {
  NetMediumBuffer[0] = 12;
  for (int i = 1; i < 42; ++i) NetMediumBuffer[i] = 50 + i;
  SendMediumMessage();
  int sentSize = 0;
  const std::string sent = TakeAtPeer(&sentSize);
  ASSERT_GT(sentSize, 100);
  SetNetAckPending(NET_ACK_ITEMS_DONE);
  ResendPendingMessage();
  WaitMilliseconds(1001);
  ResendPendingMessage();
  int size = 0;
  EXPECT_EQ(TakeAtPeer(&size), sent);
  EXPECT_EQ(size, sentSize);
}
