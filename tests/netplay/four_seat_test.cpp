// The four-seat match's seat rotation, the host's claim decision on a
// discard, and the same decision driven by scripted clients in seats 2..4
// over loopback: what each client is sent, and answers that change nothing.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "frame/input_poll.h"
#include "netplay/net_checks.h"
#include "netplay/net_four_seat.h"
#include "netplay/net_match.h"
#include "netplay/net_setup.h"
#include "netplay/net_transport.h"
#include "match/four_seat_play.h"
#include "match/hand_end_link.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/two_seat_play.h"
#include "match/win_result.h"
#include "frame/exhaustive_draw.h"
#include "frame/final_standings.h"
#include "frame/progression.h"
#include "rules/match_state.h"
#include "rules/rules_hooks.h"
#include "rules/call_options.h"
#include "rules/net_fields.h"
#include "rules/random_wall.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"
#include "tests/netplay/net_fixture.h"

namespace {

TEST(FourSeatRotation, EveryRoleSeesItselfInTableSeatOneBothWays) {
  // [role][network seat] = table seat
  const int32_t table[5][5] = {{}, {0, 1, 2, 3, 4}, {0, 4, 1, 2, 3}, {0, 3, 4, 1, 2}, {0, 2, 3, 4, 1}};
  for (int32_t role = 1; role <= 4; ++role) {
    NetRole = role;
    for (int32_t net = 1; net <= 4; ++net) {
      EXPECT_EQ(NetTableSeatOf(net), table[role][net]) << "role " << role << " seat " << net;
      EXPECT_EQ(NetSeatOfTable(table[role][net]), net) << "role " << role << " seat " << net;
    }
    for (int32_t bad : {0, 5, -1}) {
      EXPECT_EQ(NetTableSeatOf(bad), 0);
      EXPECT_EQ(NetSeatOfTable(bad), 0);
    }
  }
  NetRole = 0;
  EXPECT_EQ(NetTableSeatOf(1), 0);
}

// ---------------------------------------------------------------------------
// The decision, in one process
// ---------------------------------------------------------------------------

struct Answer {
  int32_t seat;
  std::vector<int32_t> f;  // f1..f5
};

std::vector<std::string> gActions;
int32_t gHands[5][TILE_COUNT_CELLS] = {};

void InstallRecorders() {
  gActions.clear();
  NetClaimActions.execute = [] {
    gActions.push_back("execute " + std::to_string(NetClaimTable.winningKind) + "/" +
                       std::to_string(NetClaimTable.winningSlot));
  };
  NetClaimActions.turnTo = [](int32_t seat) { gActions.push_back("turn " + std::to_string(seat)); };
  NetClaimActions.handOf = [](int32_t seat) -> const int32_t* { return gHands[seat]; };
}

constexpr TileCode kOffered = 5;  // the five of the first suit

Answer Chi(int32_t seat, int32_t start) { return {seat, {24, start, start + 1, start + 2, seat}}; }
Answer Pon(int32_t seat, int32_t tile = kOffered) { return {seat, {25, seat, tile, 0, 0}}; }
Answer Kan(int32_t seat) { return {seat, {26, seat, kOffered, 0, 0}}; }
Answer Win(int32_t seat) { return {seat, {27, seat, 0, 0, 0}}; }
Answer Pass(int32_t seat) { return {seat, {28, seat, 0, 0, 0}}; }

// Opens a discard of `discarder` with answers owed by `owed`, gives the
// answers in order and returns what the host did; taken[i] whether answer i
// counted, refused[i] the check it failed.
std::vector<std::string> Decide(int32_t discarder, std::vector<int32_t> owed, const std::vector<Answer>& answers,
                                std::vector<bool>* taken = nullptr, std::vector<NetRefusal>* refused = nullptr) {
  NetRole = NET_ROLE_HOST;
  InstallRecorders();
  uint8_t flags[5] = {};
  for (int32_t s : owed) flags[s] = 1;
  OpenFourSeatClaims(discarder, kOffered, flags, discarder % 4 + 1);
  for (const Answer& a : answers) {
    int32_t f[5] = {};
    std::copy(a.f.begin(), a.f.end(), f);
    NetRefusal why = NET_REFUSAL_NONE;
    const bool ok = TakeFourSeatClaim(a.seat, f, a.seat >= 1 && a.seat <= 4 ? gHands[a.seat] : nullptr, &why);
    if (taken) taken->push_back(ok);
    if (refused) refused->push_back(why);
  }
  return gActions;
}

class FourSeatClaims : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& h : gHands) std::fill(std::begin(h), std::end(h), 0);
    // Partners for chi runs 3-4-5, 4-5-6 and 5-6-7 in every hand.
    for (auto& h : gHands)
      for (TileCode c : {3, 4, 6, 7}) h[c] = 1;
  }
  void TearDown() override {
    NetClaimActions = NetClaimActionsRecord{};
    NetRole = 0;
  }
};

TEST_F(FourSeatClaims, TheHighestClaimWinsTiesGoToTheHigherSeatAndPassesHandTheTurnOn) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    int32_t discarder;
    std::vector<int32_t> owed;
    std::vector<Answer> answers;
    V want;
  };
  const std::vector<Case> cases = {
      {"pon by 2, win by 4", 1, {2, 4}, {Pon(2), Win(4)}, V{"execute 4/4"}},
      {"win by 4, pon by 2", 1, {2, 4}, {Win(4), Pon(2)}, V{"execute 4/4"}},
      {"two wins: the higher seat", 1, {2, 3}, {Win(3), Win(2)}, V{"execute 4/3"}},
      {"chi against pon", 1, {2, 3, 4}, {Chi(2, 4), Pon(3), Pass(4)}, V{"execute 2/3"}},
      {"kan over pon", 2, {1, 4}, {Pon(1), Kan(4)}, V{"execute 3/4"}},
      {"all pass after the host's discard", 1, {2, 3}, {Pass(2), Pass(3)}, V{"turn 2"}},
      {"all pass after seat 4's discard: the host draws", 4, {2}, {Pass(2)}, V{"turn 1"}},
      {"nobody may call", 3, {}, {}, V{"turn 4"}},
      {"the host's pass waits for the client", 2, {1, 3}, {Pass(1)}, V{}},
      {"the host's pass, then the client's pon", 2, {1, 3}, {Pass(1), Pon(3)}, V{"execute 2/3"}},
      {"the host's pon while seat 4 still owes", 3, {1, 4}, {Pon(1), Pass(4)}, V{"execute 2/1"}},
      {"the host's own chi", 4, {1}, {{1, {24, 3, 4, 5, 1}}}, V{"execute 1/1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decide(c.discarder, c.owed, c.answers), c.want) << c.name;
}

TEST_F(FourSeatClaims, EveryOrderOfTheSameAnswersGivesTheSameDecision) {
  std::vector<Answer> answers = {Chi(2, 3), Pon(3), Pass(4)};
  std::vector<int> order = {0, 1, 2};
  int orders = 0;
  do {
    std::vector<Answer> a;
    for (int i : order) a.push_back(answers[static_cast<size_t>(i)]);
    EXPECT_EQ(Decide(1, {2, 3, 4}, a), std::vector<std::string>{"execute 2/3"}) << orders;
    ++orders;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(orders, 6);
}

// Each is refused by the check the log and the wire document name.
TEST_F(FourSeatClaims, AnswersNobodyOwesOrThatDoNotFitChangeNothing) {
  struct Case {
    const char* name;
    Answer answer;
    NetRefusal why;
  };
  const NetRefusal kUnowed = NET_REFUSAL_CLAIM_UNOWED, kMisfit = NET_REFUSAL_CLAIM_MISFIT;
  const std::vector<Case> cases = {
      {"names another seat", {2, {25, 3, kOffered, 0, 0}}, NET_REFUSAL_ANOTHER_SEATS_MOVE},
      {"seat 0", {0, {25, 0, kOffered, 0, 0}}, kUnowed},
      {"seat 5", {5, {25, 5, kOffered, 0, 0}}, kUnowed},
      {"seat -1", {-1, {25, -1, kOffered, 0, 0}}, kUnowed},
      {"a seat owing nothing", Pon(4), kUnowed},
      {"the discarder itself", Pon(1), kUnowed},
      {"a pon of another tile", Pon(2, 6), kMisfit},
      {"a chi that is no run", {2, {24, 3, 5, 7, 2}}, kMisfit},
      {"a chi without the offered tile", Chi(2, 6), kMisfit},
      {"a chi by a seat not next", Chi(3, 4), kMisfit},
      {"not a choice", {2, {29, 2, 0, 0, 0}}, kMisfit},
  };
  for (const Case& c : cases) {
    std::vector<bool> taken;
    std::vector<NetRefusal> why;
    const auto actions = Decide(1, {2, 3}, {c.answer}, &taken, &why);
    EXPECT_FALSE(taken[0]) << c.name;
    EXPECT_EQ(why[0], c.why) << c.name;
    EXPECT_TRUE(actions.empty()) << c.name;
    EXPECT_EQ(NetClaimTable.answerOwed[2] + NetClaimTable.answerOwed[3], 2) << c.name;
  }
  // Partners missing from the claimant's hand.
  gHands[2][4] = 0;
  std::vector<bool> taken;
  std::vector<NetRefusal> why;
  Decide(1, {2, 3}, {Chi(2, 3)}, &taken, &why);
  EXPECT_FALSE(taken[0]);
  EXPECT_EQ(why[0], kMisfit);
  // A repeated chi: the first counts, the repeat changes nothing.
  gHands[2][4] = 1;
  taken.clear();
  why.clear();
  EXPECT_TRUE(Decide(1, {2, 3}, {Chi(2, 3), Chi(2, 3), Pass(3)}, &taken, &why) ==
              std::vector<std::string>{"execute 1/2"});
  EXPECT_EQ(taken, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(why, (std::vector<NetRefusal>{NET_REFUSAL_NONE, kUnowed, NET_REFUSAL_NONE}));
  // A win after the claims settled.
  taken.clear();
  why.clear();
  Decide(1, {2}, {Pass(2), Win(2)}, &taken, &why);
  EXPECT_EQ(taken, (std::vector<bool>{true, false}));
  EXPECT_EQ(why, (std::vector<NetRefusal>{NET_REFUSAL_NONE, kUnowed}));
}

// ---------------------------------------------------------------------------
// Scripted clients in seats 2..4 over loopback
// ---------------------------------------------------------------------------

class FourSeatPeers : public headless::KitTest {
 protected:
  void SetUp() override {
    headless::KitTest::SetUp();
    NetConnection = NetConnectionRecord{};
    NetTransportSettings = NetTransportSettingsRecord{};
    NetHandlers = NetHandlersRecord{};
    NetFourSeatFlag = 1;
    NetRole = NET_ROLE_HOST;
    port_ = TestPort(6);
    NetConnection.port = port_;
    SetNetBindAddress("127.0.0.1");
    NetConnection.udpSocket = OpenUdpSocket(port_);
    ASSERT_GE(NetConnection.udpSocket, 0);
    for (int32_t seat = 2; seat <= 4; ++seat) {
      const std::string address = "127.0.0." + std::to_string(seat);
      SetNetBindAddress(address.c_str());
      clients_[seat] = OpenUdpSocket(port_);
      ASSERT_GE(clients_[seat], 0);
      NetPeers[seat - 2] = Loopback(seat);
      next_[seat] = 1;
    }
    SetNetBindAddress("127.0.0.1");
    StartNetLink();
    NetHandlers.fourSeatShort = [] {
      if (NetHandledCode == NET_FOUR_CLAIM) TakeFourSeatClaimMessage();
    };
    for (auto& h : gHands) std::fill(std::begin(h), std::end(h), 0);
    for (auto& h : gHands)
      for (TileCode c : {3, 4, 6, 7}) h[c] = 1;
    InstallRecorders();
  }
  void TearDown() override {
    StopNetLink();
    for (int32_t seat = 2; seat <= 4; ++seat) CloseUdpSocket(clients_[seat]);
    CloseUdpSocket(NetConnection.udpSocket);
    NetConnection.udpSocket = -1;
    NetClaimActions = NetClaimActionsRecord{};
    NetFourSeatFlag = 0;
    NetRole = 0;
    for (Ipv4Address& p : NetPeers) p = Ipv4Address{};
    SetNetBindAddress("");
    headless::KitTest::TearDown();
  }

  // A numbered short from the client of `seat`.
  void Send(int32_t seat, const std::string& values) {
    const std::string text = values + "," + std::to_string(next_[seat]++);
    SendUdpDatagram(clients_[seat], Loopback(1), port_, text.data(), static_cast<int>(text.size()));
  }
  void SendRaw(int32_t seat, const std::string& text) {
    SendUdpDatagram(clients_[seat], Loopback(1), port_, text.data(), static_cast<int>(text.size()));
  }
  // The host takes what came: every numbered message the clients sent has
  // reached its streams (while its link is up) and been handed over.
  void HostFrames(void (*receive)() = ReceiveNetMessage) {
    EXPECT_TRUE(WaitFor([&] {
      receive();
      for (int32_t seat = 2; seat <= 4; ++seat)
        if (!Arrived(seat)) return false;
      return QueuedNetMessages() == 0;
    })) << "the host never took what the clients sent";
  }
  // Whether the host's stream from `seat` expects the number after the
  // last one sent, or will take nothing more.
  bool Arrived(int32_t seat) const {
    const NetStreamRecord& s = NetStreams[seat - 2];
    return s.expected == (next_[seat] - 1) % NET_STREAM_LAST_NUMBER + 1 || s.departed || NetLink.ended != NET_LINK_OPEN;
  }
  // Runs the host's service until what `seat` sent has reached its streams.
  void UntilArrived(int32_t seat) {
    EXPECT_TRUE(ServiceUntil([&] { return Arrived(seat); })) << "nothing from seat " << seat << " reached the host";
  }
  // What the client of `seat` was sent, acknowledgements of its own left
  // out; each numbered message acknowledged so the host sends the next.
  std::vector<std::string> Got(int32_t seat) {
    std::vector<std::string> got;
    const NetStreamRecord& stream = NetStreams[seat - 2];
    // Until everything queued for the seat went out and was acknowledged.
    const bool done = WaitFor([&] {
      RunNetService();
      char buffer[600];
      while (IsUdpDatagramWaiting(clients_[seat]) == 1) {
        const int n = ReceiveUdpDatagram(clients_[seat], nullptr, nullptr, buffer, sizeof buffer - 1, 0);
        if (n <= 0) break;
        buffer[n] = '\0';
        std::string text(buffer);
        if (text.rfind("99,", 0) == 0) continue;
        const size_t last = text.rfind(',');
        const std::string number = text.substr(last + 1);
        const std::string ack = "99,0,0,0,0,0," + number;
        SendRaw(seat, ack);
        // A message re-sent before its acknowledgement came is taken once,
        // as a client's transport takes it.
        if (number == taken_[seat]) continue;
        taken_[seat] = number;
        got.push_back(text.substr(0, last));
      }
      return (stream.outCount == 0 || stream.departed || NetLink.ended != NET_LINK_OPEN) &&
             IsUdpDatagramWaiting(clients_[seat]) != 1;
    });
    EXPECT_TRUE(done) << "the host's messages to seat " << seat << " were never all acknowledged";
    return got;
  }

  int port_ = 0;
  int clients_[5] = {};
  int32_t next_[5] = {};
  std::string taken_[5];
};

TEST_F(FourSeatPeers, AnswersFromTheClientsSettleTheDiscardAndEveryClientIsToldTheOutcome) {
  using V = std::vector<std::string>;
  // The host's discard, callable by seats 2 and 3: seat 3's pon beats seat
  // 2's chi whichever comes first; every client learns it with the tile.
  uint8_t owed[5] = {0, 0, 1, 1, 0};
  OpenFourSeatClaims(1, kOffered, owed, 2);
  Send(3, "52,25,3,5,0,0");
  HostFrames();
  EXPECT_TRUE(gActions.empty());
  Send(2, "52,24,4,5,6,2");
  HostFrames();
  EXPECT_EQ(gActions, V{"execute 2/3"});
  for (int32_t seat = 2; seat <= 4; ++seat) EXPECT_EQ(Got(seat), V{"52,25,3,5,0,0"}) << seat;

  // Seat 2's discard, callable by seat 4 only: answers from a seat owing
  // nothing, naming another seat, or out of range change nothing; seat 4's
  // pass sends seat 3 alone its turn.
  gActions.clear();
  owed[2] = 0;
  owed[3] = 0;
  owed[4] = 1;
  OpenFourSeatClaims(2, kOffered, owed, 3);
  Send(3, "52,25,3,5,0,0");   // owes nothing
  Send(4, "52,25,3,5,0,0");   // names seat 3
  SendRaw(4, "52,25,5,5,0,0,2");  // seat 5: dropped unacknowledged, its number comes again
  SendRaw(4, "52,25,0,5,0,0,2");  // seat 0
  HostFrames();
  EXPECT_TRUE(gActions.empty());
  EXPECT_EQ(NetClaimTable.answerOwed[4], 1);
  SendRaw(4, "52,28,4,0,0,0,2");  // the pass, with the number the dropped ones had
  next_[4] = 3;
  HostFrames();
  EXPECT_EQ(gActions, V{"turn 3"});
  EXPECT_EQ(Got(3), V{"97,3,0,0,0,0"});
  EXPECT_EQ(Got(2), V{});
  EXPECT_EQ(Got(4), V{});
}

NetFourSeatDiscard Discard(int32_t discarder, TileCode tile, int32_t counter, TileCode drawn, uint8_t riichi,
                           int32_t place) {
  NetFourSeatDiscard d;
  d.discarder = discarder;
  d.tile = tile;
  d.counter = counter;
  d.drawn = drawn;
  d.riichi = riichi;
  d.place = place;
  return d;
}

TEST_F(FourSeatPeers, EachDiscardReachesTheOtherClientsInTheFormTheirSeatsMayUseAndTheTurnFollowsIt) {
  using V = std::vector<std::string>;
  // Seat 2's discard nobody may call: seats 3 and 4 get it with the tile
  // seat 2 drew, and seat 3 its turn after it.
  NetFourSeatDiscard d = Discard(2, 7, 4, 9, 0, 0);
  SendFourSeatDiscard(d);
  EXPECT_EQ(Got(2), V{});
  EXPECT_EQ(Got(3), (V{"12,7,4,9,0,0", "97,3,0,0,0,0"}));
  EXPECT_EQ(Got(4), V{"12,7,4,9,0,0"});
  EXPECT_EQ(gActions, V{"turn 3"});

  // Seat 3's riichi discard that seats 2 and 4 may call: each gets the
  // callable riichi form once, with its own options and the discarder.
  gActions.clear();
  d = Discard(3, 5, 6, 0, 1, 8);
  d.owed[2] = d.owed[4] = 1;
  d.options[2] = 11;
  d.options[4] = 12;
  SendFourSeatDiscard(d);
  EXPECT_EQ(Got(2), V{"66,5,11,0,3,8"});
  EXPECT_EQ(Got(3), V{});
  EXPECT_EQ(Got(4), V{"66,5,12,0,3,8"});
  EXPECT_TRUE(gActions.empty());  // both owe an answer

  // The same riichi discard nobody may call: the riichi declaration once.
  d.owed[2] = d.owed[4] = 0;
  SendFourSeatDiscard(d);
  EXPECT_EQ(Got(2), V{"17,5,6,8,3,0"});
  EXPECT_EQ(Got(4), (V{"17,5,6,8,3,0", "97,4,0,0,0,0"}));

  // The host's riichi discard that seat 3 may call: seat 3 the callable
  // form, the others the riichi discard; seat 2 waits for the claims.
  gActions.clear();
  d = Discard(1, 31, 2, 31, 1, 5);
  d.owed[3] = 1;
  d.options[3] = 12;
  SendFourSeatDiscard(d);
  EXPECT_EQ(Got(2), V{"10,31,2,31,0,5"});
  EXPECT_EQ(Got(3), V{"66,31,12,31,1,5"});
  EXPECT_EQ(Got(4), V{"10,31,2,31,0,5"});
  EXPECT_TRUE(gActions.empty());
  Send(3, "52,28,3,0,0,0");
  HostFrames();
  EXPECT_EQ(gActions, V{"turn 2"});
  EXPECT_EQ(Got(2), V{"97,2,0,0,0,0"});
}

// The values of a numbered text, its number dropped.
std::vector<int32_t> ValuesOf(const std::string& text) {
  std::vector<int32_t> v;
  size_t at = 0;
  while (at < text.size()) {
    const size_t comma = text.find(',', at);
    v.push_back(std::stoi(text.substr(at, comma - at)));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return v;
}

TEST_F(FourSeatPeers, EachClientGetsTheDealForItsSeatAndPlacesPointsAndDealerByItsRotation) {
  const int32_t points[5] = {0, 25000, 26000, 27000, 22000};
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatScore(points[seat], seat);
  DealNetRound();
  std::vector<int32_t> deal;
  for (int32_t seat = 2; seat <= 4; ++seat) {
    const std::vector<std::string> got = Got(seat);
    ASSERT_EQ(got.size(), 1u) << seat;
    deal = ValuesOf(got[0]);
    ASSERT_EQ(deal.size(), 144u);
    EXPECT_EQ(deal[143], seat);
    for (int32_t s2 = 1; s2 <= 4; ++s2) EXPECT_EQ(deal[static_cast<size_t>(135 + s2)], points[s2]);
  }

  // The client that got the last deal (network seat 4) with the host's
  // seat 2 dealing: its table seats run 4's, 1's, 2's, 3's points.
  StopNetLink();
  NetRole = 2;
  InstallNetMatchHandlers();
  deal[142] = 2;
  for (size_t i = 0; i < deal.size(); ++i) gParsedFields.deal[i] = deal[i];
  NetHandlers.deal();
  ReceiveNetDeal();
  EXPECT_EQ(NetRole, 4);
  const SeatInts& scores = gScores.Read(ScoresCopy::SCORE_DIGITS);
  EXPECT_EQ(scores[1], 22000);
  EXPECT_EQ(scores[2], 25000);
  EXPECT_EQ(scores[3], 26000);
  EXPECT_EQ(scores[4], 27000);
  EXPECT_EQ(gDealerSeat.Read(DealerCopy::NET_MATCH), 3);
}

TEST(FourSeatMoves, EachSideHearsOnlyWhatItsSeatMayBeSent) {
  struct Case {
    int32_t role, sender;
    std::vector<int32_t> v;
    bool fits;
  };
  const std::vector<Case> cases = {
      // A client (seat 3) hears the others' moves and its own turn.
      {3, 1, {11, 5, 1, 9, 0, 0}, true},
      {3, 1, {12, 5, 1, 9, 0, 0}, true},
      {3, 1, {13, 5, 1, 9, 0, 0}, false},  // its own discard relayed back
      {3, 1, {61, 5, 11, 0, 2, 0}, true},
      {3, 1, {61, 5, 11, 0, 3, 0}, false}, // offered its own discard
      {3, 1, {17, 5, 1, 4, 4, 0}, true},
      {3, 1, {17, 5, 1, 4, 3, 0}, false},
      {3, 1, {32, 5, 6, 2, 0, 0}, true},
      {3, 1, {32, 5, 6, 3, 0, 0}, false},
      {3, 1, {32, 5, 6, 1, 0, 0}, false},  // the host's kan is 31
      {3, 1, {97, 3, 0, 0, 0, 0}, true},
      {3, 1, {97, 4, 0, 0, 0, 0}, false},  // another seat's turn
      {3, 1, {52, 25, 2, 5, 0, 0}, true},
      {3, 1, {52, 27, 1, 0, 0, 0}, true},  // the host's tsumo
      {3, 1, {52, 27, 2, 0, 0, 0}, false}, // outcomes of wins come as results
      {3, 1, {52, 28, 2, 0, 0, 0}, false},
      {3, 1, {38, 5, 0, 0, 0, 0}, false},  // tsumo messages go to the host only
      {3, 1, {81, 0, 0, 0, 0, 0}, true},
      // The host hears each client's own moves.
      {1, 2, {12, 5, 1, 9, 0, 0}, true},
      {1, 2, {13, 5, 1, 9, 0, 0}, false},  // seat 2 sending seat 3's discard
      {1, 4, {39, 5, 0, 0, 0, 0}, true},
      {1, 3, {39, 5, 0, 0, 0, 0}, false},
      {1, 3, {17, 5, 1, 4, 3, 0}, true},
      {1, 3, {17, 5, 1, 4, 2, 0}, false},
      {1, 4, {32, 5, 6, 4, 0, 0}, true},
      {1, 4, {32, 5, 6, 2, 0, 0}, false},
      {1, 2, {97, 2, 0, 0, 0, 0}, false},  // outcomes come from the host
      {1, 2, {11, 5, 1, 9, 0, 0}, false},
      {1, 2, {61, 5, 11, 0, 1, 0}, false},
      {1, 2, {52, 28, 2, 0, 0, 0}, true},
      {1, 3, {82, 0, 0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    NetRole = c.role;
    NetHandledSender = c.sender;
    gParsedFields.shortValues.fill(0);
    for (size_t i = 0; i < c.v.size(); ++i) gParsedFields.shortValues[i] = c.v[i];
    EXPECT_EQ(FourSeatMoveFitsRole(), c.fits) << "role " << c.role << " code " << c.v[0] << "," << c.v[1] << ","
                                              << c.v[2] << "," << c.v[3] << "," << c.v[4];
  }
  NetRole = 0;
}

TEST(FourSeatMoves, AClientTakesItsTurnAndTheHostsOutcomesAndPassesTheTableItsMoves) {
  static std::vector<std::string> seen;
  seen.clear();
  NetClaimActions.execute = [] {
    seen.push_back("execute " + std::to_string(NetClaimTable.winningKind) + "/" +
                   std::to_string(NetClaimTable.winningSlot) + " tile " +
                   std::to_string(NetClaimTable.tiles[NetClaimTable.winningSlot][1]));
  };
  NetFourSeatMoves.apply = [] { seen.push_back("move " + std::to_string(gParsedFields.shortValues[0])); };
  NetRole = 4;
  NetHandledSender = 1;
  NetFourSeatTurn = NetFourSeatTurnRecord{};
  auto hand = [](std::vector<int32_t> v) {
    gParsedFields.shortValues.fill(0);
    for (size_t i = 0; i < v.size(); ++i) gParsedFields.shortValues[i] = v[i];
    HandleFourSeatShortMessage();
  };
  hand({97, 3, 0, 0, 0, 0});  // not this seat's turn: nothing
  EXPECT_EQ(NetFourSeatTurn.seatToMove, 1);
  hand({97, 4, 0, 0, 0, 0});
  EXPECT_EQ(NetFourSeatTurn.seatToMove, 4);
  EXPECT_EQ(NetFourSeatTurn.phase, 4);
  hand({52, 25, 2, 17, 0, 0});  // seat 2's pon: the tile from f3
  hand({12, 5, 3, 9, 0, 0});
  hand({14, 5, 3, 9, 0, 0});    // its own discard back: dropped
  EXPECT_EQ(seen, (std::vector<std::string>{"execute 2/2 tile 17", "move 12"}));
  NetClaimActions = NetClaimActionsRecord{};
  NetFourSeatMoves = NetFourSeatMovesRecord{};
  NetRole = 0;
}

TEST_F(FourSeatPeers, JoinsKeepTheirFirstPointsAndTheCharacterListGoesOutOnceAllHaveJoined) {
  using V = std::vector<std::string>;
  InitNetMatch();
  BroadcastSeatCharacter(5, 1);
  auto join = [](int32_t seat, int32_t points, int32_t character) {
    NetRole = seat;
    BuildNetJoinMessage();
    NetRole = NET_ROLE_HOST;
    NetMediumBuffer[14] = points;
    NetMediumBuffer[15] = character;
    HandleNetMediumMessage(NetMediumBuffer[0]);
  };
  join(3, 26000, 2);
  join(2, 24000, 3);
  join(3, 99000, 6);  // a later join: the character only
  EXPECT_EQ(Got(2), V{});
  join(4, 23000, 7);
  const SeatInts& scores = gScores.Read(ScoresCopy::SCORE_DIGITS);
  EXPECT_EQ(scores[2], 24000);
  EXPECT_EQ(scores[3], 26000);
  EXPECT_EQ(scores[4], 23000);
  for (int32_t seat = 2; seat <= 4; ++seat) EXPECT_EQ(Got(seat), V{"98,5,3,6,7,0"}) << seat;
  join(2, 24000, 4);
  EXPECT_EQ(Got(2), V{});
}

// The match start puts the table in its network mode, once every client
// has joined and the character list has gone out, and each side deals the
// hand of network seat s from wall slots 13 (s - 1) on to its own table
// seat for s; the host draws first. Leaving clears the chi choice's flag.
TEST_F(FourSeatPeers, TheMatchStartDealsEachSeatItsHandByRotationAndTheHostDrawsFirst) {
  using V = std::vector<std::string>;
  BroadcastSeatCharacter(5, 1);
  InitNetMatch();
  DealNetRound();
  for (int32_t seat = 2; seat <= 4; ++seat) Got(seat);
  NetMatchState = NET_MATCH_START_FOUR_SEAT;
  SceneId = SCENE_NET_MATCH;
  // Seat 4's join is still to come: its character is not known here.
  const int32_t chosen[5] = {0, 0, 18, 28, 6};
  auto join = [&](int32_t seat) {
    std::string text = std::to_string(NET_JOIN_SEAT2 + seat - 2) + ",1";
    for (int v = 2; v <= 41; ++v)
      text += "," + std::to_string(v == 14 ? MATCH_START_POINTS : v == 15 ? chosen[seat] : 0);
    Send(seat, text);
  };
  join(2);
  join(3);
  RunNetMatchScene();
  EXPECT_TRUE(WaitFor([&] {
    RunNetMatchScene();
    return Arrived(2) && Arrived(3) && QueuedNetMessages() == 0;
  }));
  EXPECT_EQ(NetMatchState, NET_MATCH_START_FOUR_SEAT);
  join(4);
  EXPECT_TRUE(WaitFor([] {
    RunNetMatchScene();
    return NetMatchState != NET_MATCH_START_FOUR_SEAT;
  }));
  EXPECT_EQ(NetMatchState, NET_MATCH_HAND_START_FOUR_SEAT);
  for (int32_t seat = 2; seat <= 4; ++seat) EXPECT_EQ(Got(seat), V{"98,5,18,28,6,0"}) << seat;
  EXPECT_EQ(gFourSeat.netChiOnly, 1);
  EXPECT_EQ(gFourSeat.faceUp, (SeatBytes{0, 1, 0, 0, 0}));

  auto sorted = [](const TileCode* tiles) {
    std::vector<TileCode> v(tiles, tiles + HAND_SLOTS);
    std::sort(v.begin(), v.end());
    return v;
  };
  // [role] = the table seat that holds network seat 1's hand.
  for (int32_t role : {3, 1}) {
    NetRole = role;
    NetMatchState = NET_MATCH_HAND_START_FOUR_SEAT;
    RunNetMatchScene();
    EXPECT_EQ(NetMatchState, NET_MATCH_PLAY_FOUR_SEAT);
    for (int32_t seat = 1; seat <= 4; ++seat) {
      const int32_t table = ((seat - role + 4) % 4) + 1;
      EXPECT_EQ(sorted(gSeatHands.fourSeat[table].data()), sorted(&NetDealWall[13 * (seat - 1)]))
          << "role " << role << " network seat " << seat;
    }
    EXPECT_EQ(NetFourSeatTurn.seatToMove, NET_ROLE_HOST);
    EXPECT_EQ(NetFourSeatTurn.phase, TURN_DRAW_NEXT);
  }
  RunNetMatchScene();
  EXPECT_EQ(NetFourSeatTurn.phase, TURN_OWN_DRAWN);
  EXPECT_EQ(GetReadPosition(), 53);
  EXPECT_EQ(GetCurrentTile(), NetDealWall[52]);

  LeaveNetMatch();
  EXPECT_EQ(gFourSeat.netChiOnly, 0);
  EXPECT_EQ(SceneId, SCENE_TITLE);
}

// The host's engine on its own table, its clients scripted: the host's
// discard that seat 2 may chi and seat 3 may pon goes to each as a callable
// discard with its own options (seat 4 the plain one); seat 3's pon beats
// the chi, every client is told, and the pon stands on the host's table
// with the tile marked in the host's river; seat 3's discard after it that
// nobody may call reaches the others, and seat 4 is given its draw.
TEST_F(FourSeatPeers, TheHostsDiscardIsOfferedToBothCallersAndThePonTheyPreferPlaysOn) {
  using V = std::vector<std::string>;
  InstallMatchHooks();
  InstallNetMatchHandlers();
  InstallFourSeatHooks();
  StartFourSeatMatch();
  ResetFourSeatHandState();
  gFourSeat.netGame = 1;
  const std::array<std::array<TileCode, 13>, 5> hands = {{
      {},
      {5, 11, 12, 13, 21, 22, 23, 33, 33, 35, 37, 39, 41},
      {6, 7, 14, 15, 24, 25, 29, 31, 31, 35, 37, 41, 43},
      {5, 5, 17, 18, 26, 27, 9, 1, 3, 39, 39, 43, 19},
      {2, 8, 16, 19, 28, 31, 33, 35, 37, 39, 41, 43, 4},
  }};
  for (int32_t seat = 1; seat <= 4; ++seat)
    for (int k = 0; k < HAND_SLOTS; ++k) gSeatHands.fourSeat[seat][k] = hands[seat][k];
  for (int slot = 0; slot < WALL_TILES; ++slot) gMasterWall[static_cast<size_t>(slot)] = 29;
  BroadcastMasterWall();
  SetUpDeadWall();
  StartFourSeatHand();
  SortAndAnalyzeFourSeatHands();
  StartNetFourSeatHand();
  // The host plays its 5 (slot 3 of the sorted hand).
  NetAutoplay.on = 1;
  NetAutoplay.fourSeatChoice = [](int32_t menu) { return menu == NET_MENU_TURN ? 3 : int32_t{CLAIM_PASS}; };
  NetMatchState = NET_MATCH_PLAY_FOUR_SEAT;
  RunFourSeatNetFrame();  // the draw
  EXPECT_EQ(GetCurrentTile(), 29);
  RunFourSeatNetFrame();  // the discard
  const std::string counter = std::to_string(NetTwoSeat.moveCounter);
  EXPECT_EQ(Got(2), V{"61,5,11,29,1,0"});
  EXPECT_EQ(Got(3), V{"61,5,12,29,1,0"});
  EXPECT_EQ(Got(4), V{"11,5," + counter + ",29,0,0"});
  EXPECT_EQ(NetFourSeatTurn.phase, TURN_CLAIMS);
  EXPECT_NE(NetFourSeatTurn.seatToMove, NET_ROLE_HOST);  // the host owes nothing: it waits

  Send(2, "52,24,5,6,7,2");
  Send(3, "52,25,3,5,0,0");
  HostFrames();
  for (int32_t seat = 2; seat <= 4; ++seat) EXPECT_EQ(Got(seat), V{"52,25,3,5,0,0"}) << seat;
  EXPECT_EQ(gMeldCount.Read(MeldCountCopy::FOUR_SEAT_TABLE)[3], 1);
  EXPECT_EQ(gMeldCount.Read(MeldCountCopy::FOUR_SEAT_TABLE)[2], 0);
  EXPECT_EQ(gMelds.tiles[3][1][1], 5);
  EXPECT_EQ(gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_RIVERS)[1][1], 5 + CALLED_TILE_OFFSET);
  EXPECT_EQ(NetFourSeatTurn.seatToMove, 3);
  EXPECT_EQ(NetFourSeatTurn.phase, TURN_AFTER_CALL);
  // After the pon seat 3's highest tile stands in its drawn place.
  EXPECT_EQ(GetCurrentTile(), 43);

  Send(3, "13,43,2,0,0,0");
  HostFrames();
  EXPECT_EQ(Got(2), V{"13,43,2,0,0,0"});
  EXPECT_EQ(Got(3), V{});
  EXPECT_EQ(Got(4), (V{"13,43,2,0,0,0", "97,4,0,0,0,0"}));
  EXPECT_EQ(gTableRivers.fourSeatCount[3], 1);
  EXPECT_EQ(gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_TABLE)[3][1], 43);
  EXPECT_EQ(NetFourSeatTurn.seatToMove, 4);
  EXPECT_EQ(NetFourSeatTurn.phase, TURN_DRAW_NEXT);

  // A discard of a tile seat 4 does not hold is refused and ends the match.
  Send(4, "14,5,3,29,0,0");
  HostFrames();
  EXPECT_TRUE(NetLinkHasEnded());
  NetAutoplay = NetAutoplayRecord{};
  gFourSeat.netGame = 0;
}

// ---------------------------------------------------------------------------
// The local menus' input
// ---------------------------------------------------------------------------

class FourSeatMenus : public headless::KitTest {
 protected:
  void SetUp() override {
    headless::KitTest::SetUp();
    FrameInput = FrameInputState{};
    ClearCallFlags();
  }
  // Holds a key or button for the next menu frame.
  void Hold(int key, int buttons) {
    headless::ClearInput();
    if (key != 0) headless::PressKey(key);
    if (buttons != 0) headless::PressMouse(buttons);
    PumpMessages();
  }
};

// The claim menu answers pass by itself in the frame it opens when there is
// nothing to claim, and on a right click; with a claim to make it waits.
TEST_F(FourSeatMenus, TheClaimMenuPassesAtOnceWithNothingToClaimAndOnARightClick) {
  struct Case {
    const char* name;
    bool pon;
    int buttons;
    int32_t hovered, event;
  };
  const Case cases[] = {
      {"no claim flag", false, 0, CLAIM_PASS, INPUT_CONFIRM},
      {"a pon to make, no input", true, 0, 0, INPUT_NONE},
      {"a pon to make, a right click", true, MOUSE_RIGHT, CLAIM_PASS, INPUT_CONFIRM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallFlags f{};
    f.pon[1] = f.any[1] = c.pon ? 1 : 0;
    gCallOptions.Broadcast(f);
    FrameInput.hoveredButton = 0;
    Hold(0, c.buttons);
    DrawNetClaimMenu();
    EXPECT_EQ(FrameInput.hoveredButton, c.hovered);
    EXPECT_EQ(FrameInput.event, c.event);
    headless::ClearInput();
    PumpMessages();
  }
}

// In the turn menu a right click only takes the hover away, and the
// keyboard cursor runs over 0..27, wrapping at both ends.
TEST_F(FourSeatMenus, TheTurnMenuRightClickClearsTheHoverAndTheCursorWrapsOverZeroToTwentySeven) {
  struct Case {
    const char* name;
    int key, buttons;
    int32_t from, to;
  };
  const Case cases[] = {
      {"right click", 0, MOUSE_RIGHT, 9, 0},
      {"down from 27", KEY_DOWN, 0, 27, 0},
      {"up from 0", KEY_UP, 0, 0, 27},
      {"down from 26", KEY_DOWN, 0, 26, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing drawn before: the cursor's plain wrap, not a step between
    // buttons on the screen.
    FrameInput = FrameInputState{};
    FrameInput.hoveredButton = c.from;
    Hold(c.key, c.buttons);
    DrawNetTurnMenu();
    EXPECT_EQ(FrameInput.hoveredButton, c.to);
    EXPECT_NE(FrameInput.event, INPUT_CONFIRM);
    headless::ClearInput();
    PumpMessages();
  }
}

// The call options a callable discard carries set table seat 1's claim
// flags through the two-seat decoder's table, adding to those set.
TEST(FourSeatMenusOptions, TheCallOptionsSetTheClaimFlagsOfTableSeatOneAndKeepThoseSet) {
  ClearCallFlags();
  DecodeFourSeatCallOptions(13);
  CallFlags f = gCallOptions.Read(CallOptionsCopy::FOUR_SEAT_TABLE);
  EXPECT_EQ(f.pon[1] + f.kan[1] + f.chi[1] + f.ron[1], 2);
  EXPECT_EQ(f.pon[1], 1);
  DecodeFourSeatCallOptions(14);
  DecodeFourSeatCallOptions(99);  // no such value: nothing
  f = gCallOptions.Read(CallOptionsCopy::FOUR_SEAT_TABLE);
  EXPECT_EQ(f.pon[1] + f.kan[1] + f.ron[1], 3);
  EXPECT_EQ(f.chi[1], 0);
  EXPECT_EQ(f.pon[2] + f.ron[2], 0);
  ClearCallFlags();
}

TEST(FourSeatChecks, TheDrawResultCarriesTheTenpaiOfSeatsThreeAndFourOnlyInAFourSeatMatch) {
  int32_t v[NET_MEDIUM_COUNT] = {};
  v[0] = 22;
  v[34] = 1;
  v[35] = 1;
  NetFourSeatFlag = 1;
  EXPECT_TRUE(NetValuesInRange(NET_CLASS_MEDIUM, v));
  v[36] = 1;
  EXPECT_FALSE(NetValuesInRange(NET_CLASS_MEDIUM, v));
  v[36] = 0;
  NetFourSeatFlag = 0;
  EXPECT_FALSE(NetValuesInRange(NET_CLASS_MEDIUM, v));
}

TEST(FourSeatCharacters, AClientGivesEachTableSeatTheCharacterOfItsNetworkSeat) {
  // With role 2, {98, 7, 8, 9, 10}: table seats 2..4 are network seats 3, 4
  // and 1. Unknown ids leave the seat as it was.
  NetRole = 2;
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatCharacter(seat, seat);
  const int32_t v[] = {98, 7, 1, 3, 6, 0, 1};
  for (int i = 0; i < 7; ++i) gParsedFields.shortValues[static_cast<size_t>(i)] = v[i];
  ApplySeatCharacterList();
  const SeatInts& c = gSeatCharacter.Read(SeatCharacterCopy::NET_MATCH);
  EXPECT_EQ(c[1], 1);  // the local player's own
  EXPECT_EQ(c[2], 3);
  EXPECT_EQ(c[3], 6);
  EXPECT_EQ(c[4], 7);
  gParsedFields.shortValues[1] = 999;  // no such character
  gParsedFields.shortValues[3] = 2;
  ApplySeatCharacterList();
  EXPECT_EQ(c[4], 7);
  EXPECT_EQ(c[2], 2);
  NetRole = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The end of a hand and of the match, with the host's scripted clients
// ---------------------------------------------------------------------------

namespace {

// Close notices the client of `seat` was sent.
int CloseNoticesAt(int socket) {
  int notices = 0;
  char buffer[600] = {};
  while (IsUdpDatagramWaiting(socket) == 1) {
    const int n = ReceiveUdpDatagram(socket, nullptr, nullptr, buffer, sizeof buffer - 1, 0);
    if (n > 0 && std::string(buffer, static_cast<size_t>(n)).rfind("99,99,", 0) == 0) ++notices;
  }
  return notices;
}

// Runs this side's service until the far side's message `number` has
// reached its stream.
void UntilNumberArrived(int32_t number) {
  EXPECT_TRUE(ServiceUntil([number] { return NetStreams[0].expected == number % NET_STREAM_LAST_NUMBER + 1; }))
      << "message " << number << " never arrived";
}

// The close notices a socket gets, waiting for the three a leaving side
// sends.
int CloseNoticesWithin(int socket) {
  int notices = 0;
  WaitFor([&] {
    notices += CloseNoticesAt(socket);
    return notices >= 3;
  });
  return notices;
}

void StartFourSeatTable() {
  BroadcastSeatMode(SEAT_MODE_FOUR);
  BroadcastDealerSeat(1);
  ResetRoundCounters();
  ClearHonba();
  ClearRiichiSticks();
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatScore(25000, seat);
  gExhaustiveDraw.netGame = 1;
  gStandings.netGame = 1;
  SceneId = SCENE_NET_MATCH;
}

}  // namespace

TEST_F(FourSeatPeers, AtAnExhaustiveDrawEveryClientGetsTheFourSeatResultAndOneConfirmationMovesEveryone) {
  using V = std::vector<std::string>;
  InstallNetMatchHandlers();
  StartFourSeatTable();
  // Seats 2 and 3 wait on a single tile; seats 1 (the dealer) and 4 do not.
  const std::vector<std::vector<TileCode>> hands = {{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 31, 33, 35},
                                                    {2, 3, 4, 12, 13, 14, 22, 23, 24, 39, 39, 39, 8},
                                                    {1, 2, 3, 11, 12, 13, 21, 22, 23, 37, 37, 37, 6},
                                                    {4, 6, 8, 14, 16, 18, 24, 26, 28, 41, 43, 31, 33}};
  for (int32_t seat = 1; seat <= 4; ++seat)
    for (int k = 0; k < 13; ++k) gSeatHands.fourSeat[seat][k] = hands[static_cast<size_t>(seat - 1)][static_cast<size_t>(k)];
  NetFourSeatTurn.drawFlag = 1;
  NetMatchState = NET_MATCH_EXHAUSTED;
  RunNetMatchScene();
  EXPECT_EQ(NetMatchState, NET_MATCH_DRAW_RESULT);
  for (int32_t seat = 2; seat <= 4; ++seat) {
    const V got = Got(seat);
    ASSERT_EQ(got.size(), 1u) << seat;
    const std::vector<int32_t> v = ValuesOf(got[0]);
    ASSERT_EQ(v.size(), 42u);
    EXPECT_EQ(v[0], 22);
    EXPECT_EQ((std::vector<int32_t>{v[32], v[33], v[34], v[35]}), (std::vector<int32_t>{0, 1, 1, 0})) << seat;
  }

  // Seat 3 confirms first: the host's screen goes on, every client is told
  // once, and the four-seat noten payments and the next round follow.
  Send(3, "77,0,0,0,0,0");
  UntilArrived(3);
  RunNetMatchScene();
  EXPECT_EQ(NetMatchState, NET_MATCH_NEXT_DEAL);
  for (int32_t seat = 2; seat <= 4; ++seat) EXPECT_EQ(Got(seat), V{"77,0,0,0,0,0"}) << seat;
  const SeatInts& scores = gScores.Read(ScoresCopy::SCORE_DIGITS);
  EXPECT_EQ((std::vector<int32_t>{scores[1], scores[2], scores[3], scores[4]}),
            (std::vector<int32_t>{23500, 26500, 26500, 23500}));
  EXPECT_EQ(gRoundsPlayed.Read(RoundsPlayedCopy::MATCH_PROGRESS), 1);
  // An echo of the confirmation after the host moved on changes nothing.
  Send(2, "77,0,0,0,0,0");
  HostFrames();
  EXPECT_EQ(gExhaustiveDraw.peerConfirmed, 0);

  // The next deal: each client its own, the engine's end flags cleared.
  RunNetMatchScene();
  EXPECT_EQ(NetMatchState, NET_MATCH_HAND_START_FOUR_SEAT);
  EXPECT_EQ(NetFourSeatTurn.drawFlag, 0);
  for (int32_t seat = 2; seat <= 4; ++seat) {
    const V got = Got(seat);
    ASSERT_EQ(got.size(), 1u) << seat;
    EXPECT_EQ(ValuesOf(got[0])[143], seat);
  }
}

TEST_F(FourSeatPeers, OnlyTheRoundCountEndsTheMatchARematchNeedsAllFourAndAQuitTakesEveryoneToTheTitle) {
  using V = std::vector<std::string>;
  InstallNetMatchHandlers();
  StartFourSeatTable();
  // A seat below zero does not end a match of four.
  BroadcastSeatScore(-3000, 4);
  NetMatchState = NET_MATCH_END_TEST;
  RunNetMatchScene();
  EXPECT_EQ(NetMatchState, NET_MATCH_NEXT_DEAL);
  for (int i = 0; i < 8; ++i) AdvanceRound();
  NetMatchState = NET_MATCH_END_TEST;
  RunNetMatchScene();
  EXPECT_EQ(NetMatchState, NET_MATCH_FINAL_STANDINGS);
  for (int32_t seat = 2; seat <= 4; ++seat) EXPECT_EQ(Got(seat), V{"80,0,0,0,0,0"}) << seat;

  // The host and two clients ask: nothing moves until the fourth does.
  gRulesHooks.sendShortMessageCode(NET_NEXT_ROUND);
  Send(2, "81,0,0,0,0,0");
  Send(3, "81,0,0,0,0,0");
  HostFrames(gRulesHooks.receiveNetMessage);
  EXPECT_EQ(NetMatchState, NET_MATCH_FINAL_STANDINGS);
  for (int32_t seat = 2; seat <= 4; ++seat) EXPECT_EQ(Got(seat), V{}) << seat;
  Send(4, "81,0,0,0,0,0");
  HostFrames(gRulesHooks.receiveNetMessage);
  EXPECT_EQ(NetMatchState, NET_MATCH_START_FOUR_SEAT);
  for (int32_t seat = 2; seat <= 4; ++seat) EXPECT_EQ(Got(seat), V{"81,0,0,0,0,0"}) << seat;
  // The new match's deal, each client its own, at the start points.
  RunNetMatchScene();
  for (int32_t seat = 2; seat <= 4; ++seat) {
    const V got = Got(seat);
    ASSERT_GE(got.size(), 1u) << seat;
    const std::vector<int32_t> deal = ValuesOf(got[0]);
    ASSERT_EQ(deal.size(), 144u) << seat;
    EXPECT_EQ(deal[143], seat);
    EXPECT_EQ(deal[139], MATCH_START_POINTS);
  }

  // A client's quit: the others are told, the host leaves with its close
  // notice to every client.
  NetMatchState = NET_MATCH_FINAL_STANDINGS;
  NetMatchFlags.leaving = 0;
  SceneId = SCENE_NET_MATCH;
  Send(3, "82,0,0,0,0,0");
  HostFrames();
  EXPECT_EQ(NetMatchState, NET_MATCH_TO_TITLE);
  EXPECT_EQ(Got(2), V{"82,0,0,0,0,0"});
  EXPECT_EQ(Got(4), V{"82,0,0,0,0,0"});
  EXPECT_EQ(Got(3), V{});
  RunNetMatchScene();
  EXPECT_EQ(SceneId, SCENE_TITLE);
  for (int32_t seat = 2; seat <= 4; ++seat) EXPECT_EQ(CloseNoticesWithin(clients_[seat]), 3) << seat;
}

TEST_F(FourSeatPeers, AClientGoneEndsTheMatchForTheOtherClientsAndTheHost) {
  InstallNetMatchHandlers();
  StartFourSeatTable();
  NetMatchState = NET_MATCH_PLAY_FOUR_SEAT;
  SendRaw(2, "99,99,0,0,0,0,0");
  ServiceUntil([] { return NetStreams[0].departed == 1; });
  EXPECT_EQ(NetLink.ended, NET_LINK_PEER_LEFT);
  for (int32_t seat = 3; seat <= 4; ++seat) EXPECT_EQ(CloseNoticesWithin(clients_[seat]), 3) << seat;
  RunNetMatchScene();
  EXPECT_EQ(SceneId, SCENE_NET_MATCH);
  WaitMilliseconds(3100);
  RunNetMatchScene();
  EXPECT_EQ(SceneId, SCENE_TITLE);
  EXPECT_EQ(NetFourSeatFlag, 0);
}

// A client's quit and its close notice come together: the host takes the
// quit first and passes it on, and its own close notice follows only once
// the other clients have acknowledged everything queued for them, a message
// still in flight included.
TEST_F(FourSeatPeers, AClientsCloseNoticeWaitsForItsQuitToReachTheOthers) {
  using V = std::vector<std::string>;
  InstallNetMatchHandlers();
  StartFourSeatTable();
  NetMatchState = NET_MATCH_FINAL_STANDINGS;
  SendShortMessageCode(NET_DRAW_CONFIRMED);
  Send(2, "82,0,0,0,0,0");
  SendRaw(2, "99,99,0,0,0,0,0");
  ServiceUntil([] { return NetStreams[0].departed == 1; });
  EXPECT_EQ(NetLink.ended, NET_LINK_OPEN);
  HostFrames();
  EXPECT_EQ(NetMatchState, NET_MATCH_TO_TITLE);
  EXPECT_EQ(NetLink.ended, NET_LINK_OPEN);
  EXPECT_EQ(Got(3), (V{"77,0,0,0,0,0", "82,0,0,0,0,0"}));
  EXPECT_EQ(NetLink.ended, NET_LINK_OPEN);  // seat 4 has not answered yet
  EXPECT_EQ(Got(4), (V{"77,0,0,0,0,0", "82,0,0,0,0,0"}));
  EXPECT_EQ(NetLink.ended, NET_LINK_PEER_LEFT);
  EXPECT_EQ(CloseNoticesWithin(clients_[3]), 3);
  EXPECT_EQ(CloseNoticesAt(clients_[2]), 0);  // it has gone
}

class FourSeatClient : public NetTest {};

// The host's heartbeat, from the far side, every interval of the clock:
// what a host still waiting for its other players sends.
namespace {
int gHostSocket = -1;
int32_t gLastBeatMs = 0;
void BeatFromTheHost() {
  const int32_t now = GetTickMilliseconds(0);
  if (now - gLastBeatMs < NetTransportSettings.heartbeatMs) return;
  gLastBeatMs = now;
  const char text[NET_SHORT_DATAGRAM] = "99,0,0,0,0,0,0";
  SendUdpDatagram(gHostSocket, Loopback(1), TestPort(0), text, sizeof text);
}
}  // namespace

// An early client of four waits for its first deal while the host still
// waits for the other players. While the host's heartbeat comes it waits,
// up to the host's whole accept wait (three time-outs); a host that has
// gone silent (killed, or its computer gone) is given up at the link's
// silence limit, so no client waits on it without a bound.
TEST_F(FourSeatClient, AnEarlyClientWaitsForItsFirstDealWhileTheHostIsHeardAndNoLonger) {
  InstallNetMatchHandlers();
  NetFourSeatFlag = 1;
  gHostSocket = peer_;
  const int32_t silence = NetTransportSettings.silenceLimitMs;
  struct Case {
    const char* name;
    void (*heard)();
    int32_t least;
    const char* log;
  };
  for (const Case& c : {Case{"heard", BeatFromTheHost, 3 * NET_ACCEPT_TIMEOUT_MS, "no deal came"},
                        Case{"silent", nullptr, silence, "nothing from peer 1"}}) {
    SCOPED_TRACE(c.name);
    StartNetLink();
    NetAutoplay.dealWait = c.heard;
    NetMatchState = NET_MATCH_START_FOUR_SEAT;
    const int logged = headless::CountLogLines(c.log);
    const int32_t start = GetTickMilliseconds(0);
    gLastBeatMs = start;
    ReceiveNetDeal();
    const int32_t waited = GetTickMilliseconds(0) - start;
    EXPECT_GE(waited, c.least);
    EXPECT_LT(waited, c.least + 5000);
    EXPECT_EQ(headless::CountLogLines(c.log), logged + 1);
    EXPECT_EQ(NetLink.ended, NET_LINK_SILENT);
  }
  EXPECT_EQ(headless::CountLogLines("nothing from peer"), 1);
  NetAutoplay.dealWait = nullptr;
  NetFourSeatFlag = 0;
  NetRole = 0;
}

TEST_F(FourSeatClient, TheDrawResultAndTheHostsConfirmationInOneFrameStillEndTheDrawByThisSidesRotation) {
  InstallNetMatchHandlers();
  NetFourSeatFlag = 1;
  NetRole = 3;  // network seats 1..4 sit at table seats 3, 4, 1, 2
  StartFourSeatTable();
  BroadcastDealerSeat(NetTableSeatOf(1));
  NetMatchState = NET_MATCH_PLAY_FOUR_SEAT;
  // Network seats 1 and 4 are tenpai; the host confirmed at once.
  std::string result = "22";
  for (int v = 1; v <= 41; ++v) {
    result += ',';
    result += std::to_string(v <= 31 ? 1 + v % 9 : (v == 32 || v == 35) ? 1 : 0);
  }
  SendNumbered(result, 1);
  SendNumbered("77,0,0,0,0,0", 2);
  UntilNumberArrived(2);
  ReceiveNetMessage();
  ReceiveNetMessage();
  EXPECT_EQ(NetMatchState, NET_MATCH_EXHAUSTED);
  RunNetMatchScene();
  EXPECT_EQ(NetMatchState, NET_MATCH_DRAW_RESULT);
  RunNetMatchScene();
  EXPECT_EQ(NetMatchState, NET_MATCH_NEXT_DEAL);
  const SeatInts& scores = gScores.Read(ScoresCopy::SCORE_DIGITS);
  EXPECT_EQ((std::vector<int32_t>{scores[1], scores[2], scores[3], scores[4]}),
            (std::vector<int32_t>{23500, 26500, 26500, 23500}));
  // The dealer (network seat 1) was tenpai: the same round again.
  EXPECT_EQ(gRoundsPlayed.Read(RoundsPlayedCopy::MATCH_PROGRESS), 0);
  NetFourSeatFlag = 0;
  NetRole = 0;
}

// What the win result says of how the hand ended: a discarder only for a
// ron (a tsumo names none, whoever discarded last), shares only for a tsumo
// (seat 3 is no dealer: a quarter of the points from each other non-dealer,
// half from the dealer), and for a win the
// host found void the penalty alone, paid like a self-draw: the false-win
// entry heading the list, the non-dealer offender's 8000 split 4000 to the
// dealer and 2000 to each other seat, no counts and no fu.
struct WinResultCase {
  const char* name;
  std::vector<TileCode> hand;  // network seat 3's, winning on 6
  uint8_t tsumo;
  std::vector<std::pair<int, int32_t>> values;  // value index, what it holds
};

class FourSeatWinResult : public FourSeatPeers, public ::testing::WithParamInterface<WinResultCase> {};

TEST_P(FourSeatWinResult, NamesTheDiscarderOfARonAloneAndAFalseWinCarriesThePenaltyAlone) {
  const WinResultCase& c = GetParam();
  InstallNetMatchHandlers();
  StartFourSeatTable();
  BroadcastDealerSeat(1);
  for (int k = 0; k < 13; ++k) gSeatHands.fourSeat[3][k] = c.hand[static_cast<size_t>(k)];
  gWinnerSeat.Broadcast(3);
  gTsumoFlag.Broadcast(c.tsumo);
  SetRoundResultDiscarder(1);  // seat 1 discarded last, also before a tsumo
  // What an earlier hand's result left behind.
  gRoundResult.fu = 40;
  gRoundResult.yakuhaiCount = 2;
  // In mid-hand: a win in the first turn would be worth its 人和 or 地和.
  BroadcastDiscardCount(20);
  BroadcastCurrentTile(6);
  CollectFourSeatWinningHand(3);
  NetFourSeatTurn.winFlag = 1;
  NetMatchState = NET_MATCH_HAND_WON;
  RunNetMatchScene();
  ASSERT_EQ(NetMatchState, NET_MATCH_WIN_RESULT);
  for (int32_t seat = 2; seat <= 4; ++seat) {
    const std::vector<std::string> got = Got(seat);
    ASSERT_EQ(got.size(), 1u) << c.name << " " << seat;
    const std::vector<int32_t> v = ValuesOf(got[0]);
    ASSERT_EQ(v.size(), 42u);
    EXPECT_EQ(v[0], 21);
    EXPECT_EQ(v[40], 3) << c.name;
    for (const auto& [index, value] : c.values) EXPECT_EQ(v[static_cast<size_t>(index)], value) << c.name << " v" << index;
    if (v[21] != YAKU_TYONBO) {
      EXPECT_GT(v[31], 0) << c.name;
      EXPECT_EQ((std::vector<int32_t>{v[32], v[33]}),
                (c.tsumo ? std::vector<int32_t>{v[31] / 4, v[31] / 2} : std::vector<int32_t>{0, 0}))
          << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FourSeatWinResult,
    ::testing::Values(
        // Three runs of one, two, three and a triplet of north: a plain win.
        WinResultCase{"ron", {1, 2, 3, 11, 12, 13, 21, 22, 23, 37, 37, 37, 6}, 0, {{38, 0}, {41, 1}}},
        WinResultCase{"tsumo", {1, 2, 3, 11, 12, 13, 21, 22, 23, 37, 37, 37, 6}, 1, {{38, 1}, {41, 0}}},
        // No yaku on a ron: a closed hand of runs, a triplet of nines and a
        // pair of sixes.
        WinResultCase{"false-ron",
                      {1, 2, 3, 15, 16, 17, 26, 27, 28, 9, 9, 9, 6},
                      0,
                      {{21, 42}, {22, 0}, {26, 0}, {31, -8000}, {32, -2000}, {33, -4000}, {34, -8000}, {35, 0},
                       {36, 0}, {37, 0}, {38, 1}, {41, 1}}}),
    [](const ::testing::TestParamInfo<WinResultCase>& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

// The win result's hand as the wire document lays it out: the concealed
// tiles sorted from v1, then the called sets from v11..v13 backwards in the
// order they were called, and a kan's fourth tile at v(20 - k) for the k-th
// call. Seat 3 called a pon of white first and a kan of 5m second, and wins
// on a 6m pair.
// Seat 3 declares a ron on seat 1's 6 in mid-hand and the host judges it.
static void Seat3RonsOnSeat1sSix() {
  BroadcastDiscardCount(20);
  gWinnerSeat.Broadcast(3);
  gTsumoFlag.Broadcast(0);
  SetRoundResultDiscarder(1);
  BroadcastCurrentTile(6);
  CollectFourSeatWinningHand(3);
  NetFourSeatTurn.winFlag = 1;
  NetMatchState = NET_MATCH_HAND_WON;
  RunNetMatchScene();
}

TEST_F(FourSeatPeers, AWinResultsHandHoldsTheConcealedTilesThenEachCallInItsPlace) {
  InstallNetMatchHandlers();
  StartFourSeatTable();
  BroadcastDealerSeat(1);
  gSeatHands.fourSeat[3] = {13, 12, 11, 6, 3, 2, 1, 0, 0, 0, 0, 0, 0};
  gMelds.tiles[3][1] = {0, 39, 39, 39, 0};
  gMelds.tiles[3][2] = {0, 5, 5, 5, 5};
  gMeldCount.ForEach([](SeatInts& m) { m[3] = 2; });
  Seat3RonsOnSeat1sSix();
  ASSERT_EQ(NetMatchState, NET_MATCH_WIN_RESULT);
  const std::vector<std::string> got = Got(2);
  ASSERT_EQ(got.size(), 1u);
  const std::vector<int32_t> v = ValuesOf(got[0]);
  ASSERT_EQ(v.size(), 42u);
  EXPECT_NE(v[21], YAKU_TYONBO) << "a win with white";
  EXPECT_EQ(std::vector<int32_t>(v.begin() + 1, v.begin() + 21),
            (std::vector<int32_t>{1, 2, 3, 6, 11, 12, 13,  // concealed, v1..v7
                                  5, 5, 5,                 // the second call, v8..v10
                                  39, 39, 39,              // the first call, v11..v13
                                  0, 0, 0, 0,              // v14..v17
                                  5,                       // the second call's fourth tile, v18
                                  0, 0}));                 // v19 (the first call is a pon), v20
  EXPECT_EQ(v[39], 6);
  for (int32_t& m : gMelds.tiles[3][1]) m = 0;
  for (int32_t& m : gMelds.tiles[3][2]) m = 0;
  gMeldCount.ForEach([](SeatInts& m) { m[3] = 0; });
}

// A ron's result carries no shares, before a false win and after one: the
// penalty's shares (-2000 and -4000 here) are the false win's alone, and a
// ron of the next hand does not pay them out again.
TEST_F(FourSeatPeers, ARonAfterAFalseWinCarriesNoneOfThePenaltysShares) {
  InstallNetMatchHandlers();
  const std::vector<TileCode> yakuless = {1, 2, 3, 15, 16, 17, 26, 27, 28, 9, 9, 9, 6};
  const std::vector<TileCode> plain = {1, 2, 3, 11, 12, 13, 21, 22, 23, 37, 37, 37, 6};
  const struct {
    const char* name;
    const std::vector<TileCode>& hand;
    int32_t shares[2];  // v32, v33
  } hands[] = {{"a ron before any false win", plain, {0, 0}},
               {"a false ron", yakuless, {-2000, -4000}},
               {"the next hand's ron", plain, {0, 0}},
               {"a false ron again", yakuless, {-2000, -4000}}};
  for (const auto& h : hands) {
    StartFourSeatTable();
    BroadcastDealerSeat(1);
    for (int k = 0; k < 13; ++k) gSeatHands.fourSeat[3][k] = h.hand[static_cast<size_t>(k)];
    Seat3RonsOnSeat1sSix();
    ASSERT_EQ(NetMatchState, NET_MATCH_WIN_RESULT) << h.name;
    for (int32_t seat = 2; seat <= 4; ++seat) {
      const std::vector<std::string> got = Got(seat);
      ASSERT_EQ(got.size(), 1u) << h.name << " " << seat;
      const std::vector<int32_t> v = ValuesOf(got[0]);
      ASSERT_EQ(v.size(), 42u);
      EXPECT_EQ((std::vector<int32_t>{v[32], v[33]}), (std::vector<int32_t>{h.shares[0], h.shares[1]}))
          << h.name << " to seat " << seat;
    }
  }
}

// Each hand's result starts from nothing: a win reads the same in its
// result whatever the hand before it left there. A win with a triplet of
// red dragons leaves a yakuhai count that a win without one sets nowhere;
// only the hand's start clears it, so the plain win after it would
// otherwise go out with a yakuhai count it does not have.
TEST_F(FourSeatPeers, AHandsResultCarriesNothingOfTheHandBefore) {
  InstallNetMatchHandlers();
  InitNetMatch();
  DealNetRound();
  for (int32_t seat = 2; seat <= 4; ++seat) Got(seat);
  NetMatchState = NET_MATCH_START_FOUR_SEAT;
  SceneId = SCENE_NET_MATCH;
  RunNetMatchScene();
  const std::vector<TileCode> norths = {1, 2, 3, 11, 12, 13, 21, 22, 23, 37, 37, 37, 6};
  const std::vector<TileCode> reds = {1, 2, 3, 11, 12, 13, 21, 22, 23, 43, 43, 43, 6};
  std::vector<std::vector<int32_t>> results;
  for (const std::vector<TileCode>* hand : {&norths, &reds, &norths}) {
    // The hand starts as the match's steps start every hand.
    NetMatchState = NET_MATCH_HAND_START_FOUR_SEAT;
    RunNetMatchScene();
    ASSERT_EQ(NetMatchState, NET_MATCH_PLAY_FOUR_SEAT);
    BroadcastDealerSeat(1);
    for (int k = 0; k < 13; ++k) gSeatHands.fourSeat[3][k] = (*hand)[static_cast<size_t>(k)];
    Seat3RonsOnSeat1sSix();
    ASSERT_EQ(NetMatchState, NET_MATCH_WIN_RESULT);
    std::vector<int32_t> result;
    for (int32_t seat = 2; seat <= 4; ++seat)
      for (const std::string& text : Got(seat))
        if (ValuesOf(text)[0] == NET_WIN_RESULT_KIND) result = ValuesOf(text);
    ASSERT_EQ(result.size(), 42u);
    results.push_back(result);
  }
  EXPECT_EQ(results[1][35], 1) << "the red dragons are one yakuhai";
  EXPECT_EQ(results[0][35], 0);
  EXPECT_EQ(results[2], results[0]) << "the second plain win kept something of the red dragons' result";
  LeaveNetMatch();
}

TEST_F(FourSeatPeers, AWonHandGoesToEveryClientAsTheHostsResultAndItsReadyCarriesTheCharacters) {
  InstallNetMatchHandlers();
  StartFourSeatTable();
  const int32_t characters[5] = {0, 5, 3, 6, 7};
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatCharacter(characters[seat], seat);
  // Seat 3 wins on seat 1's six: three runs, a triplet and the pair.
  const std::vector<TileCode> hand = {1, 2, 3, 11, 12, 13, 21, 22, 23, 37, 37, 37, 6};
  for (int k = 0; k < 13; ++k) gSeatHands.fourSeat[3][k] = hand[static_cast<size_t>(k)];
  LinkSetResultAutoConfirm(1);
  Seat3RonsOnSeat1sSix();
  EXPECT_EQ(NetMatchState, NET_MATCH_WIN_RESULT);
  int32_t points = 0;
  for (int32_t seat = 2; seat <= 4; ++seat) {
    const std::vector<std::string> got = Got(seat);
    ASSERT_EQ(got.size(), 1u) << seat;
    const std::vector<int32_t> v = ValuesOf(got[0]);
    ASSERT_EQ(v.size(), 42u);
    EXPECT_EQ((std::vector<int32_t>{v[0], v[39], v[40], v[41]}), (std::vector<int32_t>{21, 6, 3, 1})) << seat;
    points = v[31];
  }
  EXPECT_GT(points, 0);

  // The host's confirmation: every client's ready, with the characters of
  // network seats 1..4; the points move from seat 1 to seat 3.
  RunNetMatchScene();
  EXPECT_EQ(NetMatchState, NET_MATCH_END_TEST);
  for (int32_t seat = 2; seat <= 4; ++seat) EXPECT_EQ(Got(seat), std::vector<std::string>{"98,5,3,6,7,0"}) << seat;
  const SeatInts& scores = gScores.Read(ScoresCopy::SCORE_DIGITS);
  EXPECT_EQ((std::vector<int32_t>{scores[1], scores[2], scores[3], scores[4]}),
            (std::vector<int32_t>{25000 - points, 25000, 25000 + points, 25000}));
  LinkSetResultAutoConfirm(0);
}

TEST_F(FourSeatClient, TheHostsWinResultLandsOnThisSidesSeatsAndItsReadyEndsTheResultScreen) {
  InstallNetMatchHandlers();
  NetFourSeatFlag = 1;
  NetRole = 4;  // network seats 1..4 sit at table seats 2, 3, 4, 1
  StartFourSeatTable();
  NetMatchState = NET_MATCH_PLAY_FOUR_SEAT;
  // Network seat 3 (table seat 4) wins 3900 on network seat 1's (table
  // seat 2's) discard.
  std::string result = "21";
  const std::vector<int32_t> hand = {1, 2, 3, 11, 12, 13, 21, 22, 23, 37, 37, 37, 6};
  for (int v = 1; v <= 41; ++v) {
    int32_t value = 0;
    if (v <= 13) value = hand[static_cast<size_t>(v - 1)];
    if (v == 31 || v == 34) value = 3900;
    if (v == 37) value = 30;
    if (v == 39) value = 6;
    if (v == 40) value = 3;
    if (v == 41) value = 1;
    result += ',';
    result += std::to_string(value);
  }
  SendNumbered(result, 1);
  SendNumbered("98,5,3,6,7,0", 2);
  UntilNumberArrived(2);
  ReceiveNetMessage();
  EXPECT_EQ(NetMatchState, NET_MATCH_WIN_RESULT);
  EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT), 4);
  RunNetMatchScene();
  EXPECT_EQ(NetMatchState, NET_MATCH_END_TEST);
  const SeatInts& scores = gScores.Read(ScoresCopy::SCORE_DIGITS);
  EXPECT_EQ((std::vector<int32_t>{scores[1], scores[2], scores[3], scores[4]}),
            (std::vector<int32_t>{25000, 21100, 25000, 28900}));
  // Table seats 2..4 are network seats 1, 2 and 3.
  const SeatInts& c = gSeatCharacter.Read(SeatCharacterCopy::NET_MATCH);
  EXPECT_EQ((std::vector<int32_t>{c[2], c[3], c[4]}), (std::vector<int32_t>{5, 3, 6}));
  // Leaving the result, the client sends its own ready, fields 0, as every
  // side does; the rest are acknowledgements.
  int size = 0;
  int readies = 0;
  for (std::string got = TakeAtPeer(&size); size > 0; got = TakeAtPeer(&size)) {
    if (got.rfind("98,", 0) == 0) {
      EXPECT_EQ(got.rfind("98,0,0,0,0,0,", 0), 0u) << got;
      ++readies;
    } else {
      EXPECT_EQ(got.rfind("99,", 0), 0u) << got;
    }
  }
  EXPECT_EQ(readies, 1);
  NetFourSeatFlag = 0;
  NetRole = 0;
}

namespace {

// A closed hand won on a discard of 6 with no yaku: 1-2-3 of characters
// and of bamboo, 4-5-6 of circles, a triplet of north (no seat's own wind
// for the seats that win here) and the 6 paired.
const std::vector<TileCode> kYakulessHand = {1, 2, 3, 11, 12, 13, 24, 25, 26, 37, 37, 37, 6};

// The values of the host's result for a false win of network seat `offender`
// on a discard of network seat `discarder`, as the host packs it.
std::string FalseWinResultText(int32_t offender, int32_t discarder, int32_t points, int32_t dealerShare,
                               int32_t nonDealerShare) {
  std::string result = "21";
  for (int v = 1; v <= 41; ++v) {
    int32_t value = 0;
    if (v <= 13) value = kYakulessHand[static_cast<size_t>(v - 1)];
    if (v == 21) value = YAKU_TYONBO;
    if (v == 31 || v == 34) value = points;
    if (v == 32) value = nonDealerShare;
    if (v == 33) value = dealerShare;
    if (v == 38) value = 1;
    if (v == 39) value = 6;
    if (v == 40) value = offender;
    if (v == 41) value = discarder;
    result += ',';
    result += std::to_string(value);
  }
  return result;
}

std::vector<int32_t> TableScores() {
  const SeatInts& scores = gScores.Read(ScoresCopy::SCORE_DIGITS);
  return {scores[1], scores[2], scores[3], scores[4]};
}

}  // namespace

// The host judges every declared win, a client's too: seat 3's ron with no
// yaku goes to every client as the penalty (the false-win entry heading the
// list, 8000 to pay), both sides show the penalty panel, and the host's
// confirmation pays it, the dealer (seat 1) 4000 and the others 2000; the
// sticks and the honba stay on the table and nobody counts a won hand.
TEST_F(FourSeatPeers, AWinWithoutYakuGoesToEveryClientAsThePenaltyAndPaysOnlyThePenalty) {
  InstallNetMatchHandlers();
  StartFourSeatTable();
  const int32_t characters[5] = {0, 5, 3, 6, 7};
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatCharacter(characters[seat], seat);
  gRiichiSticks.Broadcast(2);
  gHonba.Broadcast(1);
  for (int k = 0; k < 13; ++k) gSeatHands.fourSeat[3][k] = kYakulessHand[static_cast<size_t>(k)];
  LinkSetResultAutoConfirm(1);
  Seat3RonsOnSeat1sSix();
  EXPECT_EQ(NetMatchState, NET_MATCH_WIN_RESULT);
  EXPECT_EQ(gRoundResult.penaltyShown, 1);
  for (int32_t seat = 2; seat <= 4; ++seat) {
    const std::vector<std::string> got = Got(seat);
    ASSERT_EQ(got.size(), 1u) << seat;
    const std::vector<int32_t> v = ValuesOf(got[0]);
    ASSERT_EQ(v.size(), 42u);
    EXPECT_EQ((std::vector<int32_t>{v[0], v[21], v[22], v[31], v[32], v[33], v[34], v[40]}),
              (std::vector<int32_t>{21, YAKU_TYONBO, 0, -8000, -2000, -4000, -8000, 3}))
        << seat;
  }
  RunNetMatchScene();
  EXPECT_EQ(NetMatchState, NET_MATCH_END_TEST);
  for (int32_t seat = 2; seat <= 4; ++seat) EXPECT_EQ(Got(seat), std::vector<std::string>{"98,5,3,6,7,0"}) << seat;
  EXPECT_EQ(TableScores(), (std::vector<int32_t>{29000, 27000, 17000, 27000}));
  EXPECT_EQ(gRiichiSticks.Read(StickCopy::MATCH_PROGRESS), 2);
  EXPECT_EQ(gHonba.Read(StickCopy::MATCH_PROGRESS), 1);
  EXPECT_EQ(gSideWins.Read(SideWinsCopy::MATCH_PROGRESS)[1], 0);
  EXPECT_EQ(gSideWins.Read(SideWinsCopy::MATCH_PROGRESS)[2], 0);
  LinkSetResultAutoConfirm(0);
}

namespace {

// Counts the frames the result panel presents; at the 30th it checks that
// the panel still stands unpaid and lets the host's confirmation come.
int gPanelFrames = 0;
bool gPanelStood = false;
std::vector<int32_t> gScoresBefore;
std::function<void()> gHostConfirms;
void WatchPanel() {
  if (++gPanelFrames != 30) return;
  gPanelStood = NetMatchState == NET_MATCH_WIN_RESULT && gRoundResult.penaltyShown == 1 && TableScores() == gScoresBefore;
  gHostConfirms();
}

}  // namespace

// A client shows the host's penalty on its own seats, with the same panel,
// which stays until the host's confirmation (it has no button of its own):
// network seat 3 (table seat 4 for network seat 4) pays 8000, the dealer,
// network seat 1, gets 4000. Two seats alike: the host's false win, the
// client's seat 2, pays the client 8000.
TEST_F(FourSeatClient, TheHostsPenaltyLandsOnThisSidesSeatsAndStaysUntilTheHostConfirms) {
  struct Case {
    int32_t role, seats, offender, discarder, points, dealerShare, nonDealerShare;
    std::vector<int32_t> after;  // table seats 1..4
  };
  const Case cases[] = {
      {4, 4, 3, 1, -8000, -4000, -2000, {27000, 29000, 27000, 17000}},
      {2, 2, 1, 2, -8000, -8000, 0, {33000, 17000, 25000, 25000}},
  };
  InstallNetMatchHandlers();
  int32_t number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seats);
    NetFourSeatFlag = c.seats == 4 ? 1 : 0;
    NetRole = c.role;
    StartFourSeatTable();
    if (c.seats == 2) {
      BroadcastSeatMode(SEAT_MODE_TWO);
      BroadcastDealerSeat(2);
    } else {
      BroadcastDealerSeat(NetTableSeatOf(1));
    }
    gRiichiSticks.Broadcast(1);
    NetMatchState = c.seats == 4 ? NET_MATCH_PLAY_FOUR_SEAT : NET_MATCH_PLAY_TWO_SEAT;
    SendNumbered(FalseWinResultText(c.offender, c.discarder, c.points, c.dealerShare, c.nonDealerShare), number);
    UntilNumberArrived(number++);
    ReceiveNetMessage();
    ASSERT_EQ(NetMatchState, NET_MATCH_WIN_RESULT);
    EXPECT_EQ(gRoundResult.penaltyShown, 1);
    EXPECT_EQ(gYakuList.Read(YakuListCopy::ROUND_RESULT)[0], YAKU_TYONBO);
    gScoresBefore = TableScores();
    gPanelFrames = 0;
    gPanelStood = false;
    const int32_t ready = number++;
    gHostConfirms = [this, ready] {
      SendNumbered("98,5,3,6,7,0", ready);
      UntilNumberArrived(ready);
    };
    gMatchFrameObserver = WatchPanel;
    RunNetMatchScene();
    gMatchFrameObserver = nullptr;
    EXPECT_TRUE(gPanelStood);
    EXPECT_GE(gPanelFrames, 30);
    EXPECT_EQ(NetMatchState, NET_MATCH_END_TEST);
    EXPECT_EQ(TableScores(), c.after);
    EXPECT_EQ(gRiichiSticks.Read(StickCopy::MATCH_PROGRESS), 1);
    EXPECT_EQ(gSideWins.Read(SideWinsCopy::MATCH_PROGRESS)[1], 0);
    EXPECT_EQ(gSideWins.Read(SideWinsCopy::MATCH_PROGRESS)[2], 0);
  }
  NetFourSeatFlag = 0;
  NetRole = 0;
}

// Every side sends 98 as it leaves a win result: the host takes a client's,
// fields 0 or the characters as its own list carries them, and plays on.
// A client's discard is acknowledged as a discard (2), as the two-seat
// engine acknowledges one. The host has discarded, both callers passed:
// seat 2 is to draw, from a wall of 29s.
TEST_F(FourSeatPeers, AClientsReadyIsTakenAndItsDiscardIsAcknowledgedAsADiscard) {
  InstallMatchHooks();
  InstallNetMatchHandlers();
  InstallFourSeatHooks();
  StartFourSeatMatch();
  ResetFourSeatHandState();
  gFourSeat.netGame = 1;
  for (int32_t seat = 1; seat <= 4; ++seat)
    for (int k = 0; k < HAND_SLOTS; ++k) gSeatHands.fourSeat[seat][k] = static_cast<TileCode>(seat == 1 ? 5 : 1 + k % 9);
  for (int slot = 0; slot < WALL_TILES; ++slot) gMasterWall[static_cast<size_t>(slot)] = 29;
  BroadcastMasterWall();
  SetUpDeadWall();
  StartFourSeatHand();
  SortAndAnalyzeFourSeatHands();
  StartNetFourSeatHand();
  NetAutoplay.on = 1;
  NetAutoplay.fourSeatChoice = [](int32_t menu) { return menu == NET_MENU_TURN ? 3 : int32_t{CLAIM_PASS}; };
  NetMatchState = NET_MATCH_PLAY_FOUR_SEAT;
  RunFourSeatNetFrame();  // the host draws
  RunFourSeatNetFrame();  // and lets its 5 go
  for (int32_t seat = 2; seat <= 4; ++seat)
    if (NetClaimTable.answerOwed[seat]) Send(seat, "52,28," + std::to_string(seat) + ",0,0,0");
  HostFrames();
  for (int32_t seat = 2; seat <= 4; ++seat) Got(seat);
  ASSERT_EQ(NetFourSeatTurn.seatToMove, 2);

  Send(3, "98,0,0,0,0,0");
  Send(4, "98,1,2,3,4,0");
  HostFrames();
  EXPECT_FALSE(NetLinkHasEnded());
  Send(2, "12,29,2,29,0,0");  // seat 2 lets its drawn 29 go
  HostFrames();
  EXPECT_FALSE(NetLinkHasEnded());
  EXPECT_EQ(gTableRivers.fourSeatCount[NetTableSeatOf(2)], 1);
  std::vector<std::string> acks;
  char buffer[600];
  while (IsUdpDatagramWaiting(clients_[2]) == 1) {
    const int n = ReceiveUdpDatagram(clients_[2], nullptr, nullptr, buffer, sizeof buffer - 1, 0);
    if (n <= 0) break;
    buffer[n] = '\0';
    if (std::string(buffer).rfind("99,", 0) == 0) acks.push_back(buffer);
  }
  EXPECT_NE(std::find(acks.begin(), acks.end(), "99,2,0,0,0,0,2"), acks.end()) << ::testing::PrintToString(acks);
  NetAutoplay = NetAutoplayRecord{};
  gFourSeat.netGame = 0;
}

// A move that does not fit the turn, its sender or the table ends the match
// for every seat: the host sends each client the close notice, and the
// tables never part in silence. The host has discarded, both callers
// passed: seat 2 is to draw, from a wall of 29s.
TEST_F(FourSeatPeers, AMoveThatDoesNotFitTheTurnOrItsSenderEndsTheMatchForEverySeat) {
  struct Case {
    const char* name;
    int32_t seat;
    const char* move;
    const char* logged;  // the log line names the check
  };
  const std::vector<Case> cases = {
      {"no drawn tile and no call", 2, "12,6,2,0,0,0",
       "move 12 from seat 2 does not fit: a discard that names no drawn tile with no call before it"},
      {"a drawn tile the wall did not give", 2, "12,6,2,5,0,0",
       "move 12 from seat 2 does not fit: a drawn tile the wall did not give"},
      {"a tile not in the hand", 2, "12,5,2,29,0,0", "move 12 from seat 2 does not fit: a discarded tile not in the hand"},
      {"a discard out of turn", 3, "13,5,2,29,0,0", "move 13 from seat 3 does not fit: came out of turn"},
      {"a host code from a client", 2, "11,6,2,29,0,0", "move 11 from seat 2 does not fit: a host's code from the client"},
      {"another seat's discard", 2, "13,5,2,29,0,0",
       "move 13 from seat 2 does not fit: a move of another seat than the sender's"},
  };
  InstallMatchHooks();
  InstallNetMatchHandlers();
  InstallFourSeatHooks();
  for (const Case& c : cases) {
    StartNetLink();
    for (int32_t seat = 2; seat <= 4; ++seat) next_[seat] = 1, taken_[seat].clear();
    StartFourSeatMatch();
    ResetFourSeatHandState();
    gFourSeat.netGame = 1;
    const std::array<std::array<TileCode, 13>, 5> hands = {{
        {},
        {5, 11, 12, 13, 21, 22, 23, 33, 33, 35, 37, 39, 41},
        {6, 7, 14, 15, 24, 25, 29, 31, 31, 35, 37, 41, 43},
        {5, 5, 17, 18, 26, 27, 9, 1, 3, 39, 39, 43, 19},
        {2, 8, 16, 19, 28, 31, 33, 35, 37, 39, 41, 43, 4},
    }};
    for (int32_t seat = 1; seat <= 4; ++seat)
      for (int k = 0; k < HAND_SLOTS; ++k) gSeatHands.fourSeat[seat][k] = hands[seat][k];
    for (int slot = 0; slot < WALL_TILES; ++slot) gMasterWall[static_cast<size_t>(slot)] = 29;
    BroadcastMasterWall();
    SetUpDeadWall();
    StartFourSeatHand();
    SortAndAnalyzeFourSeatHands();
    StartNetFourSeatHand();
    NetAutoplay.on = 1;
    NetAutoplay.fourSeatChoice = [](int32_t menu) { return menu == NET_MENU_TURN ? 3 : int32_t{CLAIM_PASS}; };
    NetMatchState = NET_MATCH_PLAY_FOUR_SEAT;
    RunFourSeatNetFrame();  // the host draws
    RunFourSeatNetFrame();  // and lets its 5 go
    Send(2, "52,28,2,0,0,0");
    Send(3, "52,28,3,0,0,0");
    HostFrames();
    for (int32_t seat = 2; seat <= 4; ++seat) Got(seat);
    ASSERT_EQ(NetFourSeatTurn.seatToMove, 2) << c.name;
    ASSERT_FALSE(NetLinkHasEnded()) << c.name;
    const int32_t rivers = gTableRivers.fourSeatCount[2] + gTableRivers.fourSeatCount[3];
    const int logged = headless::CountLogLines(c.logged);
    Send(c.seat, c.move);
    HostFrames();
    EXPECT_TRUE(NetLinkHasEnded()) << c.name;
    EXPECT_EQ(headless::CountLogLines(c.logged), logged + 1) << c.name;
    EXPECT_EQ(gTableRivers.fourSeatCount[2] + gTableRivers.fourSeatCount[3], rivers) << c.name;
    for (int32_t seat = 2; seat <= 4; ++seat) {
      bool told = false;
      char buffer[600];
      while (IsUdpDatagramWaiting(clients_[seat]) == 1) {
        const int n = ReceiveUdpDatagram(clients_[seat], nullptr, nullptr, buffer, sizeof buffer - 1, 0);
        if (n <= 0) break;
        buffer[n] = '\0';
        told = told || std::string(buffer) == "99,99,0,0,0,0,0";
      }
      EXPECT_TRUE(told) << c.name << " seat " << seat;
    }
  }
  NetAutoplay = NetAutoplayRecord{};
  gFourSeat.netGame = 0;

  // A client is sent another seat's tsumo, which only the host is sent.
  StartNetLink();
  NetRole = 3;
  NetHandledSender = NET_ROLE_HOST;
  gParsedFields.shortValues.fill(0);
  gParsedFields.shortValues[0] = NET_FOUR_TSUMO_SEAT2 + 1;
  gParsedFields.shortValues[1] = 29;
  const int logged = headless::CountLogLines("move 38 from seat 1 does not fit: a client's code from the host");
  HandleFourSeatShortMessage();
  EXPECT_TRUE(NetLinkHasEnded());
  EXPECT_EQ(headless::CountLogLines("move 38 from seat 1 does not fit: a client's code from the host"), logged + 1);
  NetRole = NET_ROLE_HOST;
}

// A declared win is judged whole before anything is paid, on four seats as
// on two: the host runs the winning test that offers ツモ and ロン on its own
// table over its copy of the declaring client's hand, and a client checks
// the hand a win result carries. A declaration on an incomplete hand ends
// the match for every seat with the notice; nobody is paid. The host has
// let its 5 go (seat 3 holds a pair of it, seat 2 a 6-7); seat 2 draws 29s.
TEST_F(FourSeatPeers, ADeclaredWinOnAnIncompleteHandEndsTheMatchForEverySeatAndNothingIsPaid) {
  using Hand = std::array<TileCode, 13>;
  const Hand noSets = {6, 7, 14, 15, 24, 25, 29, 31, 31, 35, 37, 41, 43};
  const Hand waitsOn29 = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 31, 31, 29};
  const Hand pairOf5 = {5, 5, 17, 18, 26, 27, 9, 1, 3, 39, 39, 43, 19};
  const Hand waitsOn5 = {1, 2, 3, 11, 12, 13, 21, 22, 23, 39, 39, 5, 5};
  struct Case {
    const char* name;
    Hand seat2, seat3;
    std::vector<std::pair<int32_t, std::string>> moves;  // after the host's discard
    bool complete;
  };
  const std::vector<Case> cases = {
      {"seat 2's 37 on a hand of no sets", noSets, pairOf5, {{2, "52,28,2,0,0,0"}, {3, "52,28,3,0,0,0"}, {2, "37,29,0,0,0,0"}},
       false},
      {"seat 2's 37 on the tile it waits on", waitsOn29, pairOf5, {{3, "52,28,3,0,0,0"}, {2, "37,29,0,0,0,0"}}, true},
      {"seat 3's 52/27 on a 5 that completes nothing", noSets, pairOf5, {{3, "52,27,3,0,0,0"}}, false},
      {"seat 3's 52/27 on the 5 it waits on", noSets, waitsOn5, {{3, "52,27,3,0,0,0"}, {2, "52,28,2,0,0,0"}}, true},
  };
  InstallMatchHooks();
  InstallNetMatchHandlers();
  InstallFourSeatHooks();
  for (const Case& c : cases) {
    StartNetLink();
    for (int32_t seat = 2; seat <= 4; ++seat) next_[seat] = 1, taken_[seat].clear();
    StartFourSeatMatch();
    ResetFourSeatHandState();
    gFourSeat.netGame = 1;
    const std::array<Hand, 5> hands = {{
        {},
        {5, 11, 12, 13, 21, 22, 23, 33, 33, 35, 37, 39, 41},
        c.seat2,
        c.seat3,
        {2, 8, 16, 19, 28, 31, 33, 35, 37, 39, 41, 43, 4},
    }};
    for (int32_t seat = 1; seat <= 4; ++seat)
      for (int k = 0; k < HAND_SLOTS; ++k) gSeatHands.fourSeat[seat][k] = hands[seat][k];
    for (int slot = 0; slot < WALL_TILES; ++slot) gMasterWall[static_cast<size_t>(slot)] = 29;
    BroadcastMasterWall();
    SetUpDeadWall();
    StartFourSeatHand();
    SortAndAnalyzeFourSeatHands();
    StartNetFourSeatHand();
    NetAutoplay.on = 1;
    NetAutoplay.fourSeatChoice = [](int32_t menu) { return menu == NET_MENU_TURN ? 3 : int32_t{CLAIM_PASS}; };
    NetMatchState = NET_MATCH_PLAY_FOUR_SEAT;
    RunFourSeatNetFrame();  // the host draws
    RunFourSeatNetFrame();  // and lets its 5 go
    ASSERT_EQ(NetClaimTable.answerOwed[3], 1) << c.name;
    const SeatInts scores = gScores.Read(ScoresCopy::SCORE_DIGITS);
    const int refusals = headless::CountLogLines("does not fit: a declared win on an incomplete hand");
    for (const auto& [seat, move] : c.moves) {
      Send(seat, move);
      HostFrames();
    }
    EXPECT_EQ(NetLinkHasEnded(), !c.complete) << c.name;
    EXPECT_EQ(NetFourSeatTurn.winFlag, c.complete ? 1 : 0) << c.name;
    if (c.complete) continue;
    EXPECT_EQ(headless::CountLogLines("does not fit: a declared win on an incomplete hand"), refusals + 1) << c.name;
    EXPECT_EQ(gScores.Read(ScoresCopy::SCORE_DIGITS), scores) << c.name;
    for (int32_t seat = 2; seat <= 4; ++seat) {
      bool told = false;
      char buffer[600];
      while (IsUdpDatagramWaiting(clients_[seat]) == 1) {
        const int n = ReceiveUdpDatagram(clients_[seat], nullptr, nullptr, buffer, sizeof buffer - 1, 0);
        if (n <= 0) break;
        buffer[n] = '\0';
        told = told || std::string(buffer) == "99,99,0,0,0,0,0";
      }
      EXPECT_TRUE(told) << c.name << " seat " << seat;
    }
  }
  NetAutoplay = NetAutoplayRecord{};
  gFourSeat.netGame = 0;

  // A client judges the host's own tsumo (52/27 naming seat 1) on its copy
  // of the host's hand, which drew a 29: seat 3's view, after seat 4's
  // discard and on the host's very first draw, before anyone discarded.
  for (const auto& [hand, discarder] : {std::pair{noSets, 4}, std::pair{waitsOn29, 4}, std::pair{noSets, 0},
                                        std::pair{waitsOn29, 0}}) {
    SCOPED_TRACE(discarder);
    StartNetLink();
    NetRole = 3;
    StartFourSeatMatch();
    ResetFourSeatHandState();
    gFourSeat.netGame = 1;
    for (int32_t seat = 1; seat <= 4; ++seat)
      for (int k = 0; k < HAND_SLOTS; ++k)
        gSeatHands.fourSeat[seat][k] = seat == NetTableSeatOf(NET_ROLE_HOST) ? hand[k] : 1 + k % 9;
    for (int slot = 0; slot < WALL_TILES; ++slot) gMasterWall[static_cast<size_t>(slot)] = 29;
    BroadcastMasterWall();
    SetUpDeadWall();
    StartFourSeatHand();
    SortAndAnalyzeFourSeatHands();
    StartNetFourSeatHand();
    NetMatchState = NET_MATCH_PLAY_FOUR_SEAT;
    NetClaimTable.discarder = discarder;  // who discarded last (none yet: 0), the host drew
    const bool complete = hand == waitsOn29;
    NetHandledSender = NET_ROLE_HOST;
    gParsedFields.shortValues.fill(0);
    gParsedFields.shortValues[0] = NET_FOUR_CLAIM;
    gParsedFields.shortValues[1] = NET_CALL_WIN;
    gParsedFields.shortValues[2] = NET_ROLE_HOST;
    HandleFourSeatShortMessage();
    EXPECT_EQ(NetLinkHasEnded(), !complete);
    EXPECT_EQ(NetFourSeatTurn.winFlag, complete ? 1 : 0);
    // The win is the host's, by tsumo, on this side's table too.
    if (complete) {
      EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT), NetTableSeatOf(NET_ROLE_HOST));
      EXPECT_EQ(gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT), 1);
    }
  }
  gFourSeat.netGame = 0;

  // A client checks the hand the host's result carries: seat 2's tsumo on
  // a 29, as seen from seat 3, with no melds on its table.
  for (const Hand& hand : {noSets, waitsOn29}) {
    StartNetLink();
    NetRole = 3;
    NetMatchState = NET_MATCH_HAND_WON;
    gMeldCount.Broadcast(SeatInts{});
    std::fill(std::begin(NetMediumBuffer), std::end(NetMediumBuffer), 0);
    NetMediumBuffer[0] = NET_WIN_RESULT_KIND;
    for (int k = 0; k < HAND_SLOTS; ++k) NetMediumBuffer[1 + k] = hand[static_cast<size_t>(k)];
    NetMediumBuffer[21] = 1;
    NetMediumBuffer[31] = 1000;
    NetMediumBuffer[38] = 1;
    NetMediumBuffer[39] = 29;
    NetMediumBuffer[40] = 2;
    const bool complete = hand == waitsOn29;
    HandleNetMediumMessage(NET_WIN_RESULT_KIND);
    EXPECT_EQ(NetLinkHasEnded(), !complete);
    EXPECT_EQ(NetMatchState, complete ? NET_MATCH_WIN_RESULT : NET_MATCH_HAND_WON);
  }
  NetRole = NET_ROLE_HOST;
}

// ---------------------------------------------------------------------------
// One declared win down every path that judges it
// ---------------------------------------------------------------------------

namespace {

// 123m 789m 111p 99s 78s, closed, won on 6s: no yaku of its own, so what it
// is worth comes from the moment of the hand alone.
const std::vector<TileCode> kMomentHand = {1, 2, 3, 7, 8, 9, 21, 21, 21, 19, 19, 17, 18};
constexpr TileCode kMomentTile = 16;

// Seat 2 wins; seat 1 deals and discarded the tile of a ron, unless the
// winner deals (天和).
struct WinPathCase {
  const char* name;
  bool tsumo;
  bool winnerDeals;
  int32_t discards[2];        // the hand's discard count at the win: two seats, four seats
  std::vector<int32_t> yaku;  // the result's list; a void win's is the false-win entry alone
  int32_t points;             // what the win is worth; a void win's penalty is negative
};

// What a side shows for the win: its result's list and points.
std::string Shown(const int32_t* list, int32_t points) {
  std::string text = "yaku";
  for (int k = 0; k < 10; ++k)
    if (list[k] != 0) text += " " + std::to_string(list[k]);
  return text + ", points " + std::to_string(points);
}
std::string ShownHere() {
  return Shown(gYakuList.Read(YakuListCopy::ROUND_RESULT).data(), gRoundResult.pointsWon);
}

// A fresh hand of `mode` seats at the moment of the case, as each hand's
// reset leaves the flags that describe a moment of the hand.
void StartMomentHand(int32_t mode, const WinPathCase& c) {
  BroadcastSeatMode(mode);
  BroadcastDealerSeat(c.winnerDeals ? 2 : 1);
  ResetRoundCounters();
  ClearHonba();
  ClearRiichiSticks();
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatScore(25000, seat);
  ClearPerHandYakuFlags();
  gMeldCount.Broadcast(SeatInts{});
  auto& hand = mode == SEAT_MODE_TWO ? gSeatHands.twoSeat[2] : gSeatHands.fourSeat[2];
  hand.fill(0);
  for (int k = 0; k < 13; ++k) hand[static_cast<size_t>(k)] = kMomentHand[static_cast<size_t>(k)];
  BroadcastDiscardCount(c.discards[mode == SEAT_MODE_TWO ? 0 : 1]);
  gRoundRecord.lastDiscard = kMomentTile;
  BroadcastCurrentTile(kMomentTile);
}

// The offline match scene's win steps; a void win as its panel shows it.
std::string JudgedOffline() {
  MatchSubState = MATCH_HAND_WON;
  RunMatchScene();
  if (MatchSubState == MATCH_FALSE_WIN) {
    PrepareFalseWinResult();
  } else {
    EXPECT_EQ(MatchSubState, MATCH_WIN_SETUP);
    RunMatchScene();
  }
  return ShownHere();
}

}  // namespace

// The first-turn and last-tile yaku (人和, 天和, 地和, 河底, 海底) come from
// the hand's own discard count whichever path judges the win: two seats and
// four, offline and over the network, on the host that judges it and on the
// clients that show the host's result. The hand has no other yaku, so a
// path that judged it with the flags of another moment would pay it as a
// false win, or pay a false win as a win.
TEST_F(FourSeatPeers, EveryPathJudgesTheSameWinByTheMomentOfItsOwnHand) {
  InstallNetMatchHandlers();
  // The offline paths' cut-ins run the clock on while the clients are quiet.
  NetTransportSettings.silenceLimitMs = NetTransportSettings.waitLimitMs;
  const std::vector<WinPathCase> cases = {
      {"a ron on the dealer's first discard", false, false, {1, 1}, {YAKU_JINNHOU}, 5200},
      {"a ron in mid-hand", false, false, {20, 20}, {YAKU_TYONBO}, -8000},
      {"a ron on the last discard", false, false, {35, 69}, {YAKU_HAITEI}, 1000},
      {"a tsumo on the last draw", true, false, {35, 69}, {YAKU_HAITEI, YAKU_MENNZEN}, 1300},
      {"a tsumo on a non-dealer's first draw", true, false, {1, 1}, {YAKU_MENNZEN, YAKU_TIIHOU}, 32000},
      {"a tsumo on the dealer's first draw", true, true, {0, 0}, {YAKU_MENNZEN, YAKU_TENNHOU}, 48000},
  };
  for (const WinPathCase& c : cases) {
    std::vector<int32_t> list(10, 0);
    std::copy(c.yaku.begin(), c.yaku.end(), list.begin());
    const std::string expected = Shown(list.data(), c.points);
    // The paths that judge it, in a table of their own results.
    std::vector<std::pair<std::string, std::string>> shown;

    for (const int32_t mode : {SEAT_MODE_TWO, SEAT_MODE_FOUR}) {
      const bool four = mode == SEAT_MODE_FOUR;
      NetRole = 0;
      NetFourSeatFlag = 0;
      StartMomentHand(mode, c);
      if (c.tsumo) {
        four ? DeclareTsumoFourSeat(2) : DeclareTsumoTwoSeat(2);
      } else {
        four ? DeclareRonFourSeat(2) : DeclareRonTwoSeat(2, 1);
      }
      shown.emplace_back(four ? "four seats offline" : "two seats offline", JudgedOffline());
    }

    for (const int32_t mode : {SEAT_MODE_TWO, SEAT_MODE_FOUR}) {
      const bool four = mode == SEAT_MODE_FOUR;
      NetRole = NET_ROLE_HOST;
      NetFourSeatFlag = four ? 1 : 0;
      StartMomentHand(mode, c);
      gExhaustiveDraw.netGame = 1;
      gStandings.netGame = 1;
      SceneId = SCENE_NET_MATCH;
      // The host's own steps for a client's win: its tsumo as the host takes
      // it, its ron on the host's discard as the claims settle it.
      if (four && c.tsumo) {
        DeclareTsumoFourSeat(2);
        NetFourSeatTurn.winFlag = 1;
      } else if (four) {
        NetClaimTable = NetClaimTableRecord{};
        NetClaimTable.winningKind = NET_CLAIM_WIN;
        NetClaimTable.winningSlot = 2;
        NetClaimTable.discarder = 1;
        ExecuteFourSeatClaim();
      } else if (c.tsumo) {
        DeclareTsumoTwoSeat(2);
      } else {
        DeclareRonTwoSeat(2, 1);
      }
      NetMatchState = NET_MATCH_HAND_WON;
      RunNetMatchScene();
      EXPECT_EQ(NetMatchState, NET_MATCH_WIN_RESULT) << c.name;
      const std::string host = four ? "four network seats, the host" : "two network seats, the host";
      shown.emplace_back(host, ShownHere());
      // What every client is sent, and shows once it takes it. (The sockets
      // of seats 3 and 4 stand at the host's other slots through the
      // two-seat paths too, which send the same to every slot.)
      for (int32_t seat = 2; seat <= 4; ++seat) {
        const std::vector<std::string> got = Got(seat);
        if (!four && seat > 2) continue;
        ASSERT_EQ(got.size(), 1u) << c.name << ", " << host << " to seat " << seat;
        const std::vector<int32_t> v = ValuesOf(got[0]);
        ASSERT_EQ(v.size(), 42u);
        const std::string client = (four ? "four network seats, client " : "two network seats, client ") +
                                   std::to_string(seat);
        shown.emplace_back(client + " is sent", Shown(v.data() + 21, v[31]));
        std::fill(std::begin(NetMediumBuffer), std::end(NetMediumBuffer), 0);
        std::copy(v.begin(), v.end(), NetMediumBuffer);
        NetRole = seat;
        // The dealer by this side's own seats.
        const int32_t dealer = c.winnerDeals ? 2 : 1;
        BroadcastDealerSeat(four ? NetTableSeatOf(dealer) : 3 - dealer);
        gYakuList.Broadcast(YakuListValue{});
        gRoundResult.pointsWon = 0;
        HandleNetMediumMessage(NET_WIN_RESULT_KIND);
        shown.emplace_back(client + " shows", ShownHere());
        NetRole = NET_ROLE_HOST;
      }
    }

    for (const auto& [path, result] : shown) EXPECT_EQ(result, expected) << c.name << ": " << path;
  }
  NetFourSeatFlag = 1;
}
