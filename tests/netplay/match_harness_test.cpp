// Whole network matches between two real peers (the net_peer program, one
// process a side, each in its own game folder on its own loopback address)
// under a wall-clock limit. Each side's trace of the moves it sent must
// equal the other side's trace of the moves it applied, table for table.
//
// HZ_NET_MATCH_COUNT=100 build-release/tests/netplay/net_match_tests
//   --gtest_filter='*WholeMatches*' plays 100 seeded matches;
// HZ_NET_FOUR_MATCH_COUNT=34 ... --gtest_filter='*FourPeersPlaySeeded*'
//   34 seeded four-seat matches of three hands each.
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "net_relay_core.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "rules/net_fields.h"
#include "support/headless.h"
#include "support/test_ports.h"

namespace {

double RealSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// The real time a test's peers may take before the harness takes them for
// hung. Only a fault comes near it, so it is generous; the sanitizers'
// peers are several times slower, and it stays under the per-test limit
// test.sh gives ctest.
constexpr double kBudgetSeconds = 200.0 * HZ_NET_SLOW_FACTOR;

// The ports of this process's own block (support/test_ports.h), which its
// peers and relays are handed: no other test, nor another run of the suite
// on this machine, uses them meanwhile. Eight for the matches and relays,
// then one for each of up to 56 scripted pairs played at once.
int HarnessPort(int n) { return TestPortBase() + n; }
int ScriptedPort(int n) { return TestPortBase() + 8 + n; }
static_assert(kTestPortBlock == 64, "8 harness ports and 56 scripted pairs");

// A game folder of its own: the built assets linked in, DAT written fresh.
std::string MakeGameFolder(const std::string& name) {
  const std::string dir = std::string(HZ_TEST_OUTPUT_DIR) + "/net-peers/" + std::to_string(getpid()) + "-" + name;
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  if (DIR* d = opendir(HZ_GAME_DIR)) {
    while (dirent* e = readdir(d)) {
      const std::string entry = e->d_name;
      if (entry == "." || entry == ".." || entry == "DAT" || entry == "Log.txt") continue;
      const std::string from = std::string(HZ_GAME_DIR) + "/" + entry;
      symlink(from.c_str(), (dir + "/" + entry).c_str());
    }
    closedir(d);
  }
  return dir;
}

// The trace of every peer the running test started, for its failure.
std::vector<std::string>& PeersOfThisTest() {
  static std::vector<std::string> traces;
  return traces;
}

struct Peer {
  pid_t pid = -1;
  std::string trace;
  int status = -1;
};

Peer StartPeer(const std::string& name, const std::vector<std::string>& args) {
  Peer p;
  const std::string folder = MakeGameFolder(name);
  p.trace = folder + "/trace.txt";
  PeersOfThisTest().push_back(p.trace);
  std::vector<std::string> all = {NET_PEER_PROGRAM, "--folder", folder, "--trace", p.trace};
  all.insert(all.end(), args.begin(), args.end());
  p.pid = fork();
  if (p.pid == 0) {
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string log = folder + "/stdout.txt";
    freopen(log.c_str(), "w", stdout);
    execv(NET_PEER_PROGRAM, argv.data());
    _exit(127);
  }
  return p;
}

// The relay outlasts the peers' deadline.
std::string RelaySeconds() { return std::to_string(static_cast<int>(kBudgetSeconds) + 60); }

pid_t StartRelay(int port, const std::vector<std::string>& args) {
  std::vector<std::string> all = {NET_RELAY_PROGRAM, "--port", std::to_string(port)};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(NET_RELAY_PROGRAM, argv.data());
    _exit(127);
  }
  // The peers must not send before the relay's faces are bound: on a busy
  // machine its start can outlast the re-send limit. The stranger's face is
  // bound last, so once our own bind of it is refused, every face is up.
  for (const double start = RealSeconds(); RealSeconds() - start < kBudgetSeconds;) {
    if (RelayStrangerFaceTaken(port) || waitpid(pid, nullptr, WNOHANG) == pid) break;
    usleep(5000);
  }
  return pid;
}

void EndRelay(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

// A figure the peer printed ("name value"), or -1.
long Printed(const Peer& p, const std::string& name, bool* found = nullptr) {
  const std::string out = p.trace.substr(0, p.trace.rfind('/')) + "/stdout.txt";
  std::ifstream in(out);
  if (found) *found = false;
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + " ", 0) == 0) {
      if (found) *found = true;
      return std::atol(line.c_str() + name.size() + 1);
    }
  return -1;
}

// Waits for the peers of one match until the deadline; one still running
// then is ended, by its own id only, and counts as a hang (status -2).
// Their link's limits are off (Common), so once one of them has ended, the
// others are told to give up on a silent peer: one whose close notice did
// not arrive is then left after the give-up. A test of the close notice
// itself tells nobody, so that only the notice can end the others' match.
// Peers of four that quit at their standings (--quit-when-told) are told
// once every one of them has reached its `standings`-th.
enum class OnAnEnd { TellTheOthers, TellNobody };

std::vector<std::string> Lines(const std::string& path, const std::string& kind);

void WaitForAll(const std::vector<Peer*>& peers, double deadline, OnAnEnd onAnEnd, size_t standings) {
  bool told = false;
  bool allAtStandings = standings == 0;
  for (;;) {
    if (!allAtStandings &&
        std::all_of(peers.begin(), peers.end(), [&](Peer* p) { return Lines(p->trace, "standings").size() >= standings; })) {
      for (Peer* p : peers)
        if (p->pid > 0) kill(p->pid, SIGUSR2);
      allAtStandings = true;
    }
    bool running = false, ended = false;
    for (Peer* p : peers) {
      int status = 0;
      if (p->pid > 0 && waitpid(p->pid, &status, WNOHANG) == p->pid) {
        p->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        p->pid = -1;
      }
      (p->pid > 0 ? running : ended) = true;
    }
    if (!running) return;
    if (ended && !told && onAnEnd == OnAnEnd::TellTheOthers) {
      for (Peer* p : peers)
        if (p->pid > 0) kill(p->pid, SIGUSR1);
      told = true;
    }
    if (RealSeconds() > deadline) {
      for (Peer* p : peers) {
        if (p->pid <= 0) continue;
        int status = 0;
        kill(p->pid, SIGKILL);
        waitpid(p->pid, &status, 0);
        p->status = -2;
        p->pid = -1;
      }
      return;
    }
    usleep(20000);
  }
}

// Every peer ended (or was killed at the deadline); each one's log is then
// read for a face or picture drawn after it was let go, or never loaded.
void FinishAll(const std::vector<Peer*>& peers, double deadline, OnAnEnd onAnEnd = OnAnEnd::TellTheOthers,
               size_t standings = 0) {
  WaitForAll(peers, deadline, onAnEnd, standings);
  for (const Peer* p : peers) {
    const std::string folder = p->trace.substr(0, p->trace.rfind('/'));
    headless::ExpectNoHandleFaults(folder + "/Log.txt", folder.substr(folder.rfind('/') + 1));
  }
}

void FinishAll(std::vector<Peer>& peers, double deadline, OnAnEnd onAnEnd = OnAnEnd::TellTheOthers,
               size_t standings = 0) {
  std::vector<Peer*> all;
  for (Peer& p : peers) all.push_back(&p);
  FinishAll(all, deadline, onAnEnd, standings);
}

// The lines of a peer's Log.txt that hold `text`.
int LogLinesWith(const Peer& p, const std::string& text) {
  std::ifstream in(p.trace.substr(0, p.trace.rfind('/')) + "/Log.txt");
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
  return n;
}

std::vector<std::string> Lines(const std::string& path, const std::string& kind) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line != kind && line.rfind(kind + " ", 0) != 0) continue;
    const size_t bar = line.find('|');
    out.push_back(bar == std::string::npos ? line : line.substr(bar));
  }
  return out;
}

// The last few lines of a file, for a failure to show where a peer stood.
std::string Tail(const std::string& path, size_t most) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line.substr(0, 160));
    if (lines.size() > most) lines.erase(lines.begin());
  }
  std::string out;
  for (const std::string& line : lines) out += "\n    " + line;
  return out;
}

// Where a peer stood: its trace's last lines, what it printed and its log.
std::string Describe(const Peer& p) {
  const std::string dir = p.trace.substr(0, p.trace.rfind('/'));
  return "\n  " + p.trace + " (status " + std::to_string(p.status) + "), last traced:" + Tail(p.trace, 3) +
         "\n  printed:" + Tail(dir + "/stdout.txt", 6) + "\n  log:" + Tail(dir + "/Log.txt", 4);
}

// A failing test names what each of its peers last saw, whichever check
// failed: each side's last trace lines, what it printed and its log's end.
class WhatEachSideSaw : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { PeersOfThisTest().clear(); }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (!info.result()->Failed() || PeersOfThisTest().empty()) return;
    std::string out = "What each side last saw (" + std::string(info.name()) + "):";
    for (const std::string& trace : PeersOfThisTest()) {
      const std::string dir = trace.substr(0, trace.rfind('/'));
      out += "\n  " + dir.substr(dir.rfind('/') + 1) + ", last traced:" + Tail(trace, 4) +
             "\n    printed:" + Tail(dir + "/stdout.txt", 3) + "\n    log:" + Tail(dir + "/Log.txt", 3);
    }
    std::printf("%s\n", out.c_str());
    std::fflush(stdout);
  }
};

[[maybe_unused]] const bool kWitnessInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new WhatEachSideSaw);
  return true;
}();

int CountLines(const std::string& path) {
  std::ifstream in(path);
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// What one side sent is what the other applied, move for move.
void ExpectTracesAgree(const Peer& host, const Peer& client, size_t fewestHostMoves = 11) {
  const auto hostSent = Lines(host.trace, "sent");
  const auto clientGot = Lines(client.trace, "got");
  const auto clientSent = Lines(client.trace, "sent");
  const auto hostGot = Lines(host.trace, "got");
  EXPECT_GE(hostSent.size(), fewestHostMoves);
  ASSERT_EQ(hostSent.size(), clientGot.size());
  ASSERT_EQ(clientSent.size(), hostGot.size());
  for (size_t i = 0; i < hostSent.size(); ++i) ASSERT_EQ(hostSent[i], clientGot[i]) << "host move " << i;
  for (size_t i = 0; i < clientSent.size(); ++i) ASSERT_EQ(clientSent[i], hostGot[i]) << "client move " << i;
}

// The host first; the client once the host is accepting, as two players
// would agree on.
// Waits until the peer has traced `line`, within the budget.
void WaitForTraceLine(const Peer& peer, const std::string& wanted) {
  const double start = RealSeconds();
  while (RealSeconds() - start < kBudgetSeconds) {
    std::ifstream in(peer.trace);
    for (std::string line; std::getline(in, line);)
      if (line == wanted) return;
    usleep(10000);
  }
  ADD_FAILURE() << "waited " << kBudgetSeconds << " s for \"" << wanted << "\" in " << peer.trace;
}

void WaitUntilAccepting(const Peer& host) { WaitForTraceLine(host, "accepting"); }

// The peers' clock runs 50 times as fast as real time, which would make
// every limit of the link (silence, re-sends, the match standing still) a
// few real seconds long: a busy machine that does not schedule a peer for
// that long would end the match. So they are off, and the harness's own
// deadline, from its real-time budget, stands in for them. Once a peer has
// ended, the others give up on its silence after 100 s of match time
// (FinishAll).
constexpr const char* kLimitOff = "1073741824";

std::vector<std::string> Common(int port, unsigned seed) {
  return {"--port", std::to_string(port), "--seed", std::to_string(seed), "--factor", "50",
          "--silence-ms", kLimitOff, "--resend-limit", kLimitOff, "--wait-ms", kLimitOff,
          "--give-up-ms", "100000", "--limit-seconds", std::to_string(static_cast<int>(kBudgetSeconds) + 30)};
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A host on 127.0.0.1 and a client joining it from 127.0.0.2, both with
// `extra`, the host accepting before the client starts.
struct HostAndClient {
  Peer host, client;
};
HostAndClient StartHostAndClient(const std::string& name, int port, unsigned hostSeed, unsigned clientSeed,
                                 const std::vector<std::string>& extra) {
  HostAndClient p{StartPeer(name + "-host", With(With(Common(port, hostSeed), {"--role", "host", "--bind", "127.0.0.1"}),
                                                 extra)),
                  Peer{}};
  WaitUntilAccepting(p.host);
  p.client = StartPeer(name + "-client", With(With(Common(port, clientSeed), {"--role", "join", "--bind", "127.0.0.2",
                                                                               "--host", "127.0.0.1"}),
                                              extra));
  return p;
}

int MatchCount() {
  const char* n = std::getenv("HZ_NET_MATCH_COUNT");
  return n ? std::atoi(n) : HZ_NET_MATCHES;
}

}  // namespace

TEST(NetMatchHarness, WholeMatchesEndAtTheTitleWithEqualTraces) {
  for (int m = 0; m < MatchCount(); ++m) {
    const int port = HarnessPort(m % 2);
    const unsigned seed = 1000u + static_cast<unsigned>(m);
    Peer host = StartPeer("host" + std::to_string(m), With(Common(port, seed), {"--role", "host", "--bind", "127.0.0.1"}));
    WaitUntilAccepting(host);
    Peer client = StartPeer("client" + std::to_string(m),
                            With(Common(port, seed + 7), {"--role", "join", "--bind", "127.0.0.2", "--host", "127.0.0.1"}));
    FinishAll({&host, &client}, RealSeconds() + kBudgetSeconds);
    EXPECT_EQ(host.status, 0) << "match " << m << " " << host.trace;
    EXPECT_EQ(client.status, 0) << "match " << m << " " << client.trace;
    ExpectTracesAgree(host, client);
  }
}

// The give-up is on from the kill on (FinishAll tells the host), so no stall
// of the machine before it can end the match; the host's log says its own
// silence limit, on its own clock, ended it.
void ExpectGaveUpOnTheSilence(const Peer& host) {
  EXPECT_EQ(LogLinesWith(host, "nothing from peer"), 1) << host.trace;
  EXPECT_EQ(LogLinesWith(host, "acknowledged nothing"), 0) << host.trace;
  EXPECT_EQ(LogLinesWith(host, "stood still"), 0) << host.trace;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(NetMatchHarness, AKilledPeerSendsTheOtherToTheTitleWithinTheGiveUp) {
  const int port = HarnessPort(5);
  Peer host = StartPeer("killed-host", With(Common(port, 77), {"--role", "host", "--bind", "127.0.0.1"}));
  WaitUntilAccepting(host);
  Peer client = StartPeer("killed-client",
                          With(Common(port, 78), {"--role", "join", "--bind", "127.0.0.2", "--host", "127.0.0.1"}));
  const double start = RealSeconds();
  while (CountLines(client.trace) < 20 && RealSeconds() - start < kBudgetSeconds) usleep(20000);
  ASSERT_GE(CountLines(client.trace), 20);
  kill(client.pid, SIGKILL);
  FinishAll({&client, &host}, RealSeconds() + kBudgetSeconds);
  EXPECT_EQ(host.status, 0);
  EXPECT_EQ(Lines(host.trace, "title").size(), 1u) << host.trace;
  ExpectGaveUpOnTheSilence(host);
}

TEST(NetMatchHarness, AClosedWindowSendsThePeerToTheTitleAtOnce) {
  const int port = HarnessPort(6);
  Peer host = StartPeer("closing-host", With(Common(port, 91), {"--role", "host", "--bind", "127.0.0.1",
                                                               "--close-after-moves", "12"}));
  WaitUntilAccepting(host);
  Peer client = StartPeer("closing-client",
                          With(Common(port, 92), {"--role", "join", "--bind", "127.0.0.2", "--host", "127.0.0.1"}));
  // The client's limits stay off: only the close notice can end its match.
  FinishAll({&host, &client}, RealSeconds() + kBudgetSeconds, OnAnEnd::TellNobody);
  EXPECT_EQ(host.status, 0);
  EXPECT_EQ(client.status, 0);
  EXPECT_EQ(Lines(client.trace, "title").size(), 1u) << client.trace;
}

TEST(NetMatchHarness, ARematchStartsANewMatchOnBothSidesThenQuitEnds) {
  const int port = HarnessPort(7);
  Peer host = StartPeer("rematch-host", With(Common(port, 501), {"--role", "host", "--bind", "127.0.0.1", "--rematches", "1"}));
  WaitUntilAccepting(host);
  Peer client = StartPeer("rematch-client", With(Common(port, 502), {"--role", "join", "--bind", "127.0.0.2",
                                                                    "--host", "127.0.0.1", "--rematches", "1"}));
  FinishAll({&host, &client}, RealSeconds() + kBudgetSeconds);
  EXPECT_EQ(host.status, 0);
  EXPECT_EQ(client.status, 0);
  EXPECT_EQ(Lines(host.trace, "rematch").size(), 1u);
  EXPECT_EQ(Lines(client.trace, "rematch").size(), 1u);
  ExpectTracesAgree(host, client);
}

TEST(NetMatchHarness, SkillsUsedOnBothSidesKeepTheTablesEqual) {
  // Both sides hold the four skills every hand and fire them: no exchange
  // binds the peer's next four turns, the hand swap trades tiles with the
  // wall, a taken discard becomes the drawn tile.
  const int port = HarnessPort(6);
  auto [host, client] = StartHostAndClient("skills", port, 611, 612, {"--skills", "1"});
  FinishAll({&host, &client}, RealSeconds() + kBudgetSeconds);
  EXPECT_EQ(host.status, 0);
  EXPECT_EQ(client.status, 0);
  ExpectTracesAgree(host, client);
  for (const Peer* p : {&host, &client}) {
    const auto used = Lines(p->trace, "skill");
    for (const char* skill : {"skill no exchange", "skill hand swap", "skill take discard"})
      EXPECT_NE(std::find(used.begin(), used.end(), skill), used.end()) << skill << " " << p->trace;
  }
}

// A whole match whose client reaches the host through the relay's face.
struct RelayedMatch {
  pid_t relay = -1;
  Peer host, client;
};

RelayedMatch StartThroughRelay(int port, const std::string& name, unsigned seed,
                               const std::vector<std::string>& relayArgs,
                               const std::vector<std::string>& peerArgs = {}) {
  RelayedMatch m;
  m.relay = StartRelay(port, relayArgs);
  m.host = StartPeer(name + "-host",
                     With(With(Common(port, seed), {"--role", "host", "--bind", "127.0.0.1"}), peerArgs));
  WaitUntilAccepting(m.host);
  m.client = StartPeer(name + "-client", With(With(Common(port, seed + 1), {"--role", "join", "--bind", "127.0.0.2",
                                                                          "--host", "127.0.0.11"}),
                                              peerArgs));
  return m;
}

// Answers the host once both sides have finished with equal traces.
Peer FinishThroughRelay(RelayedMatch& m) {
  FinishAll({&m.host, &m.client}, RealSeconds() + kBudgetSeconds);
  EndRelay(m.relay);
  EXPECT_EQ(m.host.status, 0) << Describe(m.host);
  EXPECT_EQ(m.client.status, 0) << Describe(m.client);
  ExpectTracesAgree(m.host, m.client);
  return m.host;
}

Peer PlayThroughRelay(int port, const std::string& name, unsigned seed, const std::vector<std::string>& relayArgs) {
  RelayedMatch m = StartThroughRelay(port, name, seed, relayArgs);
  return FinishThroughRelay(m);
}

TEST(NetMatchHarness, ThroughALossyRelayTheMatchPlaysOnceAndInOrder) {
  const int port = HarnessPort(3);
  PlayThroughRelay(port, "relay", 301, {"--seed", "5", "--loss", "0.2", "--dup", "0.05", "--reorder", "0.1",
                                        "--delay-ms", "5", "--limit-seconds", RelaySeconds()});
}

// A stranger floods the host with junk, empty and well-formed datagrams at
// 100,000 a second for the whole match, from a sender of its own in the
// relay (so the forwarding never waits behind it). The same seeded match is
// played at the same time on another port with the same flood aimed at an
// address nobody holds: both pay alike for sending it. Only what does not
// follow how fast the machine runs is checked: both matches end with equal
// traces, no stranger's datagram reaches the game once the link has
// started, memory stays flat. How much longer the flooded match runs is
// measured by bench_net_flood (bench/net_flood), not here.
const std::vector<std::string> kStrangersFlood = {"--seed", "9", "--loss", "0", "--dup", "0", "--reorder", "0",
                                                  "--delay-ms", "0", "--flood", "100000",
                                                  "--flood-stranger-only", "1"};

// The flood tests' peers ask for no more receive room than a stock system
// grants (net.core.rmem_max 212992), whatever this machine allows: the
// defence must not rest on room the machine happens to give.
std::vector<std::string> OnAStockSystem() { return {"--receive-room", "212992"}; }

void ExpectStockRoom(const Peer& p) {
  const long room = Printed(p, "receive room");
  EXPECT_GT(room, 0) << Describe(p);
  EXPECT_LE(room, 2 * 212992) << Describe(p);
}

void ExpectFloodChangesNothing(const Peer& control, const Peer& flooded) {
  const long controlMs = Printed(control, "match ms"), floodedMs = Printed(flooded, "match ms");
  ASSERT_GT(controlMs, 0);
  ASSERT_GT(floodedMs, 0);
  std::printf("flooded %ld ms, without %ld ms\n", floodedMs, controlMs);
  ExpectStockRoom(flooded);
  // The flood reached the host's socket during the meeting (the sender
  // starts with the relay, before the host): the backlog read at the link's
  // start names the stranger once. After that the system drops its
  // datagrams, and none reaches the game, whose log would name the stranger
  // again a minute of match time later, many times over in a whole match.
  EXPECT_EQ(Lines(flooded.trace.substr(0, flooded.trace.rfind('/')) + "/Log.txt", "network: dropped").size(), 1u)
      << "the stranger named once, at the link's start:" << Describe(flooded);
  // Memory flat: the flooded host grows no more than its control, which
  // loads the same pictures as the match goes on.
  // A figure below 0 is a heap that gave pages back (the decoders free what
  // a screen let go while the match goes on): only its being there is asked.
  bool printed = false, controlPrinted = false;
  const long growth = Printed(flooded, "resident growth kb", &printed);
  const long controlGrowth = Printed(control, "resident growth kb", &controlPrinted);
  EXPECT_TRUE(printed && controlPrinted) << Describe(flooded);
  // The sanitizers' allocator keeps what it frees for a while. Without them
  // the two still differ by a few megabytes either way (whatever pictures are
  // read ahead, or not yet given back, where each side samples); half a
  // million flood datagrams kept anywhere would be tens of megabytes.
  if (HZ_NET_SLOW_FACTOR == 1) {
    EXPECT_LT(growth, controlGrowth + 8 * 1024) << "control grew " << controlGrowth << " kb";
  }
}

// The flood's tests are listed a second time, to run alone, with
// HZ_NET_FLOOD_ALONE set (tests/netplay/CMakeLists.txt).
#define SKIP_UNLESS_ALONE() \
  if (!std::getenv("HZ_NET_FLOOD_ALONE")) GTEST_SKIP() << "run alone as Alone.*"

TEST(NetMatchHarness, AStrangersFloodNeitherSilencesNorSlowsATwoSeatMatch) {
  SKIP_UNLESS_ALONE();
  auto flood = [](const char* to) { return With(kStrangersFlood, {"--flood-to", to, "--limit-seconds", RelaySeconds()}); };
  RelayedMatch flooded = StartThroughRelay(HarnessPort(4), "flood", 401, flood("1"), OnAStockSystem());
  RelayedMatch control = StartThroughRelay(HarnessPort(3), "flood-control", 401, flood("8"), OnAStockSystem());
  const Peer floodedHost = FinishThroughRelay(flooded);
  const Peer controlHost = FinishThroughRelay(control);
  ExpectFloodChangesNothing(controlHost, floodedHost);
}

// Junk sent at the host from its peers' own addresses and port: the
// connected sockets cannot tell it from the peers' datagrams, so it fills
// their queue unless it is read as it comes. The peers play as a game in a
// window does: their clock at real time, so the host's frames read its
// queues 60 times a second, and the link's own limits, 20 re-sends and 20 s
// of silence, on; their receive room is a stock system's. Neither gives up,
// and the hand is the same on both. Two floods: junk of every kind from the
// clients' addresses, and acknowledgements, well formed in every field,
// from one client's alone, which must neither count as hearing from it nor
// stop the reading before the other peers' datagrams.
std::vector<std::string> ForgedFloodAt(const char* perSecond) {
  return {"--seed", "9", "--loss", "0", "--dup", "0", "--reorder", "0", "--delay-ms", "0",
          "--flood", perSecond, "--flood-forged-only", "1"};
}
const std::vector<std::string> kForgedFlood = ForgedFloodAt("100000");

struct ForgedFlood {
  const char* name;
  std::vector<std::string> relayArgs;
};

std::vector<std::string> AsAWindowGame() {
  return With({"--factor", "1", "--silence-ms", "20000", "--resend-limit", "20", "--wait-ms", "600000"},
              OnAStockSystem());
}

void ExpectNoGiveUp(const std::vector<Peer>& peers) {
  for (const Peer& p : peers) {
    EXPECT_EQ(LogLinesWith(p, "acknowledged nothing"), 0) << Describe(p);
    EXPECT_EQ(LogLinesWith(p, "nothing from peer"), 0) << Describe(p);
    std::printf("%s: the system dropped %ld datagrams for want of room\n", p.trace.c_str(), Printed(p, "system drops"));
  }
  std::fflush(stdout);  // before the next peers are forked
  ExpectStockRoom(peers[0]);
}

TEST(NetMatchHarness, AFloodForgedFromTheClientsAddressNeitherSilencesNorEndsATwoSeatHand) {
  SKIP_UNLESS_ALONE();
  const std::vector<ForgedFlood> floods = {
      {"junk", kForgedFlood},
      {"acknowledgements", With(kForgedFlood, {"--flood-acks", "1", "--flood-face", "12"})}};
  for (const ForgedFlood& f : floods) {
    SCOPED_TRACE(f.name);
    RelayedMatch m = StartThroughRelay(HarnessPort(4), std::string("forged-") + f.name, 401,
                                       With(f.relayArgs, {"--flood-to", "1", "--limit-seconds", RelaySeconds()}),
                                       With(AsAWindowGame(), {"--hands", "1"}));
    FinishThroughRelay(m);
    ExpectNoGiveUp({m.host, m.client});
  }
}

namespace {

bool SaysHandsDone(const Peer& p) {
  std::ifstream in(p.trace);
  for (std::string line; std::getline(in, line);)
    if (line == "hands done") return true;
  return false;
}

// Every peer's trace of the table after each move, from the hand's deal on.
std::vector<std::string> TableLines(const Peer& p) {
  std::vector<std::string> out;
  std::ifstream in(p.trace);
  for (std::string line; std::getline(in, line);) {
    const size_t bar = line.find('|');
    if (line.rfind("hand", 0) == 0 || line.rfind("move ", 0) == 0)
      out.push_back(bar == std::string::npos ? line : line.substr(bar));
  }
  return out;
}

// The table at each hand's start and after every move. Which result
// screens a peer reached is its own: one that lags behind when another
// quits goes to the title from its last table.
std::vector<std::string> TableStates(const Peer& p) {
  std::vector<std::string> out;
  for (const std::string& line : TableLines(p))
    if (line.rfind("hand end", 0) != 0) out.push_back(line);
  return out;
}

// A number traced as " key=N" in a table line, or -1.
int TracedValue(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + "=");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 2);
}

// The four scores of a traced table line plus its sticks on the table.
int PointsOnTable(const std::string& line) {
  int total = 1000 * TracedValue(line, "sticks");
  for (int seat = 1; seat <= 4; ++seat) {
    const size_t at = line.find(std::string(" ").append(std::to_string(seat)).append(":h="));
    const size_t s = at == std::string::npos ? std::string::npos : line.find(" s=", at);
    EXPECT_NE(s, std::string::npos) << line;
    if (s != std::string::npos) total += std::atoi(line.c_str() + s + 3);
  }
  return total;
}

// On every peer no point is made or lost, as its table shows them and as its
// own result screen settled them: within a hand a riichi only moves
// 1,000 from a seat to the table, and from one hand to the next the total
// grows by nothing or, when a seat other than the dealer won, by the honba
// bonus the winner takes on top of the payment, and by the one or two
// points a dealer's self-draw leaves over when split in thirds; a rematch
// starts afresh.
void ExpectPointsKept(const std::vector<Peer>& peers) {
  for (const Peer& p : peers) {
    std::ifstream in(p.trace);
    int last = -1;
    int honba = 0;
    for (std::string line; std::getline(in, line);) {
      // A settled result and the next hand's start are where points move.
      const bool handStart = line.rfind("hand st=", 0) == 0 || line.rfind("settled ", 0) == 0;
      if (!handStart && line.rfind("move ", 0) != 0) continue;
      const int total = PointsOnTable(line);
      const int grown = total - last - (handStart && total - last >= 100 * honba ? 100 * honba : 0);
      const bool kept = grown == 0 || (handStart && ((grown > 0 && grown <= 2) || total == 4 * 24000));
      if (last >= 0 && !kept)
        ADD_FAILURE() << p.trace << ": " << last << " points became " << total << " at: " << line;
      last = total;
      honba = TracedValue(line, "honba");
    }
  }
}

// Every peer's table after every move, in network-seat order, equals the
// host's.
void ExpectFourTracesAgree(const std::vector<Peer>& peers) {
  const std::vector<std::string> host = TableStates(peers[0]);
  EXPECT_GT(host.size(), 20u) << peers[0].trace;
  for (size_t k = 1; k < peers.size(); ++k) {
    const std::vector<std::string> other = TableStates(peers[k]);
    ASSERT_EQ(other.size(), host.size()) << peers[k].trace;
    for (size_t i = 0; i < host.size(); ++i) ASSERT_EQ(other[i], host[i]) << peers[k].trace << " line " << i;
  }
  ExpectPointsKept(peers);
}

// Four peers on 127.0.0.1..4 in a four-seat match at 50 times the clock;
// the clients reach the host at `hostFace` (the relay's face, or the host).
std::vector<Peer> StartFourPeers(const std::string& name, int port, unsigned seed, const std::string& hostFace,
                                 const std::vector<std::string>& hostArgs,
                                 const std::vector<std::string>& clientArgs,
                                 const std::vector<std::vector<std::string>>& eachClientArgs = {}) {
  const std::vector<std::string> four = With(Common(port, seed), {"--seats", "4", "--quit-when-told"});
  std::vector<Peer> peers;
  peers.push_back(StartPeer(name + "-host", With(With(four, {"--role", "host", "--bind", "127.0.0.1"}), hostArgs)));
  WaitUntilAccepting(peers[0]);
  for (int k = 2; k <= 4; ++k) {
    peers.push_back(StartPeer(name + "-client" + std::to_string(k),
                              With(With(four, {"--role", "join", "--bind", "127.0.0." + std::to_string(k), "--host",
                                               hostFace, "--seed", std::to_string(seed + k)}),
                                   With(clientArgs, k - 2 < static_cast<int>(eachClientArgs.size())
                                                        ? eachClientArgs[static_cast<size_t>(k - 2)]
                                                        : std::vector<std::string>{}))));
    // The next client greets only once this one has its seat.
    if (k < 4) WaitForTraceLine(peers[0], "seated " + std::to_string(k - 1));
  }
  return peers;
}

// Waits until every peer has played its hands (--hands), then ends them.
void EndAfterHands(std::vector<Peer>& peers) {
  const double deadline = RealSeconds() + kBudgetSeconds;
  while (RealSeconds() < deadline &&
         !std::all_of(peers.begin(), peers.end(), [](const Peer& p) { return SaysHandsDone(p); }))
    usleep(50000);
  for (const Peer& p : peers)
    EXPECT_TRUE(SaysHandsDone(p)) << "waited " << kBudgetSeconds << " s for every peer's \"hands done\":"
                                  << Describe(p);
  for (Peer& p : peers)
    if (p.pid > 0) kill(p.pid, SIGTERM);
  FinishAll(peers, RealSeconds() + kBudgetSeconds, OnAnEnd::TellNobody);
}

// Four peers on 127.0.0.1..4 play `hands` hands of a four-seat match; each
// stops once its results are in and is ended when all four have.
std::vector<Peer> PlayFourSeatHands(const std::string& name, unsigned seed, int hands) {
  const std::vector<std::string> h = {"--hands", std::to_string(hands)};
  std::vector<Peer> peers = StartFourPeers(name, HarnessPort(2), seed, "127.0.0.1", h, h);
  EndAfterHands(peers);
  return peers;
}

}  // namespace

// The network ways onto a table, of two and of four, each opened once after
// a watched offline match played to its end (Nanami's own draw and Tisato's
// riichi leave poses the network seats' characters lack) and once first in
// the run: a client's first hand holds the same records either way, and the
// same deal.
TEST(NetMatchHarness, AMatchAfterAWatchedMatchOpensAsTheFirstOfTheRun) {
  for (const int seats : {2, 4}) {
    SCOPED_TRACE(std::to_string(seats) + " seats");
    std::string firstHands[2];
    for (int run = 0; run < 2; ++run) {
      const std::string name = std::to_string(seats) + (run == 0 ? "-fresh" : "-after-watch");
      const std::string out = std::string(HZ_TEST_OUTPUT_DIR) + "/net-peers/" + std::to_string(getpid()) + "-first-" + name;
      std::vector<std::string> first = {"--first-hand", out};
      if (run == 1) first.push_back("--watch-first");
      Peer* client = nullptr;
      std::vector<Peer> peers;
      if (seats == 2) {
        const int port = HarnessPort(run);
        peers.push_back(StartPeer("host-" + name, With(Common(port, 4242), {"--role", "host", "--bind", "127.0.0.1"})));
        WaitUntilAccepting(peers[0]);
        // The client leaves once its first hand has begun: the host sees
        // the close notice at once.
        peers.push_back(StartPeer("client-" + name,
                                  With(With(Common(port, 4243), {"--role", "join", "--bind", "127.0.0.2", "--host",
                                                                 "127.0.0.1", "--close-after-moves", "2"}),
                                       first)));
        FinishAll(peers, RealSeconds() + kBudgetSeconds);
      } else {
        const std::vector<std::string> h = {"--hands", "1"};
        peers = StartFourPeers("four-" + name, HarnessPort(2), 4244, "127.0.0.1", h, h, {first});
        EndAfterHands(peers);
      }
      client = &peers[1];
      firstHands[run] = ReadFile(out);
      EXPECT_FALSE(firstHands[run].empty()) << name << ": no first hand written; " << Describe(*client);
      if (run == 1) {
        EXPECT_EQ(Lines(client->trace, "watched match ended").size(), 1u) << Describe(*client);
      }
    }
    EXPECT_EQ(firstHands[0], firstHands[1]);
  }
}

// A network table never waits for a picture it draws: from the first
// network-match frame, through the roll, the item screen, the hands, their
// results (and, of two, the standings), every picture was asked of the
// decode workers in an earlier frame. The peers meet through the set-up
// pages, as players do.
TEST(NetMatchHarness, ANetworkTableDecodesNoPictureInTheFrameThatDrawsIt) {
  {
    const int port = HarnessPort(0);
    auto [host, client] = StartHostAndClient("drawn", port, 51, 58, {"--drawing"});
    FinishAll({&host, &client}, RealSeconds() + kBudgetSeconds);
    for (const Peer* p : {&host, &client}) {
      EXPECT_EQ(p->status, 0) << p->trace;
      EXPECT_EQ(Printed(*p, "table late decodes"), 0) << "two seats: " << p->trace;
      // A table that drew nothing could decode nothing late.
      EXPECT_GT(Printed(*p, "table drawn frames"), 0) << "two seats: " << p->trace;
    }
  }
  const std::vector<std::string> h = {"--hands", "2", "--drawing"};
  std::vector<Peer> peers = StartFourPeers("drawn-four", HarnessPort(2), 61, "127.0.0.1", h, h);
  EndAfterHands(peers);
  for (const Peer& p : peers) {
    EXPECT_EQ(Printed(p, "table late decodes"), 0) << "four seats: " << p.trace;
    EXPECT_GT(Printed(p, "table drawn frames"), 0) << "four seats: " << p.trace;
  }
}

// Four players who each chose a character before the meeting, none a
// seat's default: every table shows each network seat's chosen character
// from the first hand's first frame, and no plate changes before the first
// result. The host reads nothing while its own first turn is open: a table
// set up before the host held every join, or before a client held the
// host's list, would start with those seats empty or stale.
TEST(NetMatchHarness, FourPeersShowEverySeatsChosenCharacterFromTheFirstFrame) {
  const std::vector<std::string> h = {"--hands", "1"};
  std::vector<Peer> peers =
      StartFourPeers("four-plates", HarnessPort(2), 4246, "127.0.0.1", With(h, {"--character", "21"}), h,
                     {{"--character", "18"}, {"--character", "28"}, {"--character", "6"}});
  EndAfterHands(peers);
  for (const Peer& p : peers) {
    EXPECT_EQ(Lines(p.trace, "plates first"), std::vector<std::string>{"plates first 21 18 28 6"}) << Describe(p);
    EXPECT_EQ(Lines(p.trace, "plates changed"), std::vector<std::string>{}) << Describe(p);
  }
}

// One seeded match of four: each hand is the same on all four peers move
// for move, in network-seat order (every hand, meld, river, riichi and
// score after every discard, call and kan), through the win or exhaustive
// draw and on to the next hand.
TEST(NetMatchHarness, FourPeersPlaySeededHandsToTheirEndWithEqualTraces) {
  const char* count = std::getenv("HZ_NET_FOUR_MATCH_COUNT");
  const int matches = count ? std::atoi(count) : 1;
  for (int m = 0; m < matches; ++m) {
    SCOPED_TRACE("match " + std::to_string(m));
    const std::vector<Peer> peers = PlayFourSeatHands("four" + std::to_string(m), 3000u + 17u * m, HZ_NET_FOUR_HANDS);
    std::vector<std::string> seats;
    for (const Peer& p : peers) {
      EXPECT_EQ(p.status, 0) << p.trace;
      EXPECT_EQ(Lines(p.trace, "hand end").size(), static_cast<size_t>(HZ_NET_FOUR_HANDS)) << p.trace;
      for (const std::string& line : Lines(p.trace, "seat")) seats.push_back(line);
    }
    // Seats go in the order the players came, which a busy machine may
    // shuffle: each client has a seat of its own.
    std::sort(seats.begin(), seats.end());
    EXPECT_EQ(seats, (std::vector<std::string>{"seat 1", "seat 2", "seat 3", "seat 4"}));
    ExpectFourTracesAgree(peers);
  }
}

// On a given wall: the host's two closed kans in a row before its first
// discard, each replaced from the dead wall on every peer; then every seat
// throws back its draws and passes every call, and the host ends the hand
// at the 70th discard with the exhaustive draw.
TEST(NetMatchHarness, FourPeersPlayTwoKansInARowThenTheWallRunsOutAtTheSeventiethDiscard) {
  const std::vector<std::string> hostArgs = {"--hands", "1", "--wall", "1: 1111m 2222m  draws: 5p  dead: 3z 4z",
                                             "--script", "k1m k2m dd*30"};
  const std::vector<std::string> clientArgs = {"--hands", "1", "--script", "dd*30"};
  std::vector<Peer> peers = StartFourPeers("four-kans", HarnessPort(2), 77, "127.0.0.1", hostArgs, clientArgs);
  EndAfterHands(peers);
  auto has = [](const Peer& p, const std::string& text) {
    const std::vector<std::string> lines = TableLines(p);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  for (const Peer& p : peers) {
    EXPECT_EQ(p.status, 0) << p.trace;
    EXPECT_EQ(Lines(p.trace, "hand end drawn").size(), 1u) << p.trace;
    // One wall draw, two kans, no discard yet; the hand's last discard.
    EXPECT_TRUE(has(p, "| read=53 disc=0 kans=2")) << p.trace;
    EXPECT_TRUE(has(p, " disc=70 ")) << p.trace;
    EXPECT_FALSE(has(p, " disc=71 ")) << p.trace;
  }
  ExpectFourTracesAgree(peers);
}

// On a given wall every seat is waiting and declares riichi on its first
// draw, the host's on a discard seat 4 may call: each riichi stands once
// on every peer (one stick each), the call is passed, and the hand runs to
// the wall's end with equal traces.
TEST(NetMatchHarness, FourPeersEachDeclareRiichiOnceOnEveryPeer) {
  const std::string wall =
      "1: 123m 456m 789m 55p 23s  2: 123p 456p 789p 11m 23s  3: 123s 456s 789s 77z 99m  4: 111z 222z 333z 44z 55z"
      "  draws: 1z 6z 6z 6z";
  const std::vector<std::string> hostArgs = {"--hands", "1", "--wall", wall, "--script", "r1z dd*30"};
  const std::vector<std::string> clientArgs = {"--hands", "1", "--script", "r6z dd*30"};
  std::vector<Peer> peers = StartFourPeers("four-riichi", HarnessPort(2), 78, "127.0.0.1", hostArgs, clientArgs);
  EndAfterHands(peers);
  for (const Peer& p : peers) {
    EXPECT_EQ(p.status, 0) << p.trace;
    EXPECT_EQ(Lines(p.trace, "hand end drawn").size(), 1u) << p.trace;
    const std::vector<std::string> lines = TableLines(p);
    ASSERT_GE(lines.size(), 5u) << p.trace;
    // After the four riichi discards: four sticks, every seat in riichi at
    // 23,000.
    const std::string& fourth = lines[4];
    EXPECT_NE(fourth.find(" disc=4 kans=0 sticks=4 "), std::string::npos) << fourth;
    size_t at = 0;
    int riichi = 0;
    while ((at = fourth.find("ri=1 s=23000", at)) != std::string::npos) ++riichi, ++at;
    EXPECT_EQ(riichi, 4) << fourth;
  }
  ExpectFourTracesAgree(peers);
}

// The score of network seat `seat` in a traced table line, or -1.
int ScoreIn(const std::string& line, int seat) {
  const size_t at = line.find(std::string(" ").append(std::to_string(seat)).append(":h="));
  if (at == std::string::npos) return -1;
  const size_t s = line.find(" s=", at);
  return s == std::string::npos ? -1 : std::atoi(line.c_str() + s + 3);
}

// Two short hands, the first won: each peer's table at the second hand's
// start, once every peer ended well, traced the win, kept its points and
// showed the same tables, however few.
std::vector<std::string> SecondHandStartsAfterAWin(const std::vector<Peer>& peers) {
  std::vector<std::string> out;
  for (const Peer& p : peers) {
    EXPECT_EQ(p.status, 0) << p.trace;
    const std::vector<std::string> ends = Lines(p.trace, "hand end");
    EXPECT_TRUE(!ends.empty() && ends[0] == "hand end won") << p.trace;
    std::vector<std::string> hands;
    for (const std::string& line : Lines(p.trace, "hand"))
      if (line.rfind("hand end", 0) != 0) hands.push_back(line);
    EXPECT_EQ(hands.size(), 2u) << p.trace;
    out.push_back(hands.size() == 2 ? hands[1] : "");
  }
  for (size_t k = 1; k < peers.size(); ++k) EXPECT_EQ(TableStates(peers[k]), TableStates(peers[0])) << peers[k].trace;
  ExpectPointsKept(peers);
  return out;
}

// On a given wall seats 3 and 4 both wait on the host's first discard and
// both answer ron: the higher seat's win is the one carried out and paid,
// by the host alone, on every peer.
TEST(NetMatchHarness, FourPeersDoubleRonGoesToTheHigherSeatAlone) {
  const std::string wall =
      "3: 123m 456m 789m 777z 5p  4: 123s 456s 789s 666z 5p  draws: 5p  dead: 1p 1p 1p 1p 9p  dice: 0 0";
  // The next hand ends at once on the host's tsumo; its start shows the
  // scores the ron left.
  const std::string next = "1: 123m 456m 789m 777z 5p  draws: 5p  dead: 1p 1p 1p 1p 9p  dice: 0 0";
  const std::vector<std::string> hostArgs = {"--hands", "2", "--wall", wall, "--wall", next, "--script", "d5p tsumo"};
  const std::vector<std::string> clientArgs = {"--hands", "2", "--script", "ron"};
  std::vector<Peer> peers = StartFourPeers("four-double-ron", HarnessPort(2), 79, "127.0.0.1", hostArgs, clientArgs);
  EndAfterHands(peers);
  for (const std::string& second : SecondHandStartsAfterAWin(peers)) {
    // The second hand starts with seat 4 paid by the host; seat 3 won nothing.
    EXPECT_LT(ScoreIn(second, 1), 24000) << second;
    EXPECT_EQ(ScoreIn(second, 2), 24000) << second;
    EXPECT_EQ(ScoreIn(second, 3), 24000) << second;
    EXPECT_EQ(ScoreIn(second, 4) + ScoreIn(second, 1), 48000) << second;
  }
}

// On a given wall seat 2 makes a closed kan of white dragons, throws back
// its replacement and wins on the host's second discard: the host pays the
// ron alone, the kan moves no points, on every peer. Every client plays the
// same script, so whichever joined first holds the kan.
TEST(NetMatchHarness, FourPeersPayAClientsRonAfterItsKanFromTheDiscarderAlone) {
  const std::string wall = "2: 5555z 234p 567p 78s 9s  draws: 1s 9s 2z 3z 6s  dead: 1z 1p 1p 1p 9p  dice: 0 0";
  // The next hand's start shows what the ron left.
  const std::vector<std::string> hostArgs = {"--hands", "2", "--wall", wall, "--script", "dd dd dd*30"};
  // The policy's kan, the replacement thrown back, then the policy's ron.
  const std::vector<std::string> clientArgs = {"--hands", "2", "--script", "* dd"};
  std::vector<Peer> peers = StartFourPeers("four-kan-ron", HarnessPort(2), 80, "127.0.0.1", hostArgs, clientArgs);
  EndAfterHands(peers);
  for (const std::string& second : SecondHandStartsAfterAWin(peers)) {
    EXPECT_GT(ScoreIn(second, 2), 24000) << second;
    EXPECT_EQ(ScoreIn(second, 1) + ScoreIn(second, 2), 48000) << second;
    EXPECT_EQ(ScoreIn(second, 3), 24000) << second;
    EXPECT_EQ(ScoreIn(second, 4), 24000) << second;
  }
}

// Seat 2's closed hand (123m 789m 111p 99s 78s) has no yaku but the moment
// it wins at: its ron on the host's first discard is the first-turn win
// (人和, 5200 from the discarder alone), not a false win fined 8000, on
// every peer. Seats 3 and 4 hold nothing to call the tile with.
TEST(NetMatchHarness, FourPeersPayARonOnTheFirstDiscardAsItsFirstTurnWin) {
  const std::string wall =
      "1: 6s 123p 456p 1z 2z 3z 4z 5z 6z  2: 123m 789m 111p 99s 78s  draws: 7z  dead: 8m 8m 8m 4s 5z  dice: 0 0";
  // The next hand ends at once on the host's tsumo; its start shows the
  // scores the ron left.
  const std::string next = "1: 123m 456m 789m 777z 5p  draws: 5p  dead: 1p 1p 1p 1p 9p  dice: 0 0";
  const std::vector<std::string> hostArgs = {"--hands", "2", "--wall", wall, "--wall", next, "--script", "d6s tsumo"};
  std::vector<Peer> peers =
      StartFourPeers("four-first-turn-ron", HarnessPort(2), 83, "127.0.0.1", hostArgs, {"--hands", "2"},
                     {{"--script", "ron"}});
  EndAfterHands(peers);
  for (const std::string& second : SecondHandStartsAfterAWin(peers)) {
    EXPECT_EQ(ScoreIn(second, 1), 18800) << second;
    EXPECT_EQ(ScoreIn(second, 2), 29200) << second;
    EXPECT_EQ(ScoreIn(second, 3), 24000) << second;
    EXPECT_EQ(ScoreIn(second, 4), 24000) << second;
  }
}

// ---------------------------------------------------------------------------
// Scripted hands: the host deals a given wall, each side plays its script
// (tests/netplay/net_script.h has both formats), and one side closes its
// window once the hand has ended and the next has begun.
// ---------------------------------------------------------------------------

namespace {

struct ScriptedCase {
  const char* name;
  std::vector<std::string> walls;  // the host's deals in order
  const char* hostScript;
  const char* clientScript;
  // "host|client kind text": a trace line of that side and kind holding the
  // text, each after the one before it on that side.
  std::vector<std::string> expected;
  std::vector<std::string> hostArgs = {};
  // The client leaves once it has the next deal, so both sides' traces
  // hold the scores the hand left.
  std::vector<std::string> clientArgs = {"--hands", "1"};
  bool refusalExpected = false;    // a scripted move the table must refuse
  // The client's last move is a forged win (--forge-wins): the host refuses
  // it, so it never traces it as got, and nobody's result comes up.
  bool forgedWin = false;
  bool startHandsChange = false;   // the items redeal
};

std::vector<std::string> WallArgs(const ScriptedCase& c) {
  std::vector<std::string> out;
  for (const std::string& w : c.walls) out.insert(out.end(), {"--wall", w});
  return out;
}

// Whether each expected line is found, in order, on its side.
void ExpectLinesInOrder(const ScriptedCase& c, const Peer& host, const Peer& client) {
  size_t from[2] = {0, 0};
  std::vector<std::string> all[2];
  for (int k = 0; k < 2; ++k) {
    std::ifstream in((k == 0 ? host : client).trace);
    for (std::string line; std::getline(in, line);) all[k].push_back(line);
  }
  for (const std::string& e : c.expected) {
    const size_t sp1 = e.find(' '), sp2 = e.find(' ', sp1 + 1);
    const int side = e.substr(0, sp1) == "host" ? 0 : 1;
    const std::string kind = e.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
    const std::string text = sp2 == std::string::npos ? "" : e.substr(sp2 + 1);
    auto matches = [&](const std::string& line) {
      return (line == kind || line.rfind(kind + " ", 0) == 0) && line.find(text) != std::string::npos;
    };
    size_t i = from[side];
    while (i < all[side].size() && !matches(all[side][i])) ++i;
    EXPECT_LT(i, all[side].size()) << c.name << ": no " << e;
    from[side] = i < all[side].size() ? i + 1 : from[side];
  }
}

void ExpectScriptPlayedOut(const ScriptedCase& c, const Peer& p) {
  EXPECT_EQ(Printed(p, "script left"), 0) << c.name << " " << p.trace;
  EXPECT_EQ(Printed(p, "script faults"), 0) << c.name << " " << p.trace;
  if (!c.refusalExpected) {
    EXPECT_TRUE(Lines(p.trace, "refused").empty()) << c.name << " " << p.trace;
  }
}

// The table after the items against the hands as dealt: the first move's
// line on each side against its "hand" line.
void ExpectStartHandsChanged(const ScriptedCase& c, const Peer& p) {
  std::string dealt, after;
  std::ifstream in(p.trace);
  for (std::string line; std::getline(in, line) && after.empty();) {
    if (line.rfind("hand ", 0) == 0) dealt = line;
    const bool move = line.rfind("drew ", 0) == 0 || line.rfind("got ", 0) == 0 || line.rfind("sent ", 0) == 0;
    if (!dealt.empty() && move) after = line;
  }
  ASSERT_FALSE(dealt.empty() || after.empty()) << c.name;
  auto hands = [](const std::string& line) {
    std::string out;
    for (const char* seat : {" h1=", " h2="}) {
      const size_t at = line.find(seat);
      out += line.substr(at, line.find(' ', at + 1) - at);
    }
    return out;
  };
  EXPECT_NE(hands(dealt), hands(after)) << c.name << " " << p.trace;
}

// The cases play side by side, each pair on its own port.
void PlayScriptedCases(const std::vector<ScriptedCase>& cases) {
  struct Run { Peer host, client; };
  ASSERT_LE(cases.size(), static_cast<size_t>(kTestPortBlock - 8)) << "more scripted pairs than ports";
  std::vector<Run> runs(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const ScriptedCase& c = cases[i];
    const int port = ScriptedPort(static_cast<int>(i));
    const std::string name = std::string("script-") + c.name;
    runs[i].host = StartPeer(name + "-host", With(With(With(Common(port, 40 + static_cast<unsigned>(i)),
                                                                {"--role", "host", "--bind", "127.0.0.1", "--script",
                                                                 c.hostScript}),
                                                           WallArgs(c)),
                                                      c.hostArgs));
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const ScriptedCase& c = cases[i];
    WaitUntilAccepting(runs[i].host);
    runs[i].client = StartPeer(std::string("script-") + c.name + "-client",
                               With(With(Common(ScriptedPort(static_cast<int>(i)), 80 + static_cast<unsigned>(i)),
                                         {"--role", "join", "--bind", "127.0.0.2", "--host", "127.0.0.1", "--script",
                                          c.clientScript}),
                                    c.clientArgs));
  }
  const double deadline = RealSeconds() + kBudgetSeconds;
  for (size_t i = 0; i < cases.size(); ++i) {
    const ScriptedCase& c = cases[i];
    Run& r = runs[i];
    FinishAll({&r.host, &r.client}, deadline);
    EXPECT_EQ(r.host.status, 0) << c.name << " " << r.host.trace;
    EXPECT_EQ(r.client.status, 0) << c.name << " " << r.client.trace;
    if (c.forgedWin) {
      const auto clientSent = Lines(r.client.trace, "sent");
      const auto hostGot = Lines(r.host.trace, "got");
      ASSERT_FALSE(clientSent.empty()) << c.name;
      EXPECT_EQ(hostGot, decltype(clientSent)(clientSent.begin(), clientSent.end() - 1)) << c.name;
      EXPECT_EQ(Lines(r.host.trace, "sent"), Lines(r.client.trace, "got")) << c.name;
      EXPECT_TRUE(Lines(r.host.trace, "shown").empty()) << c.name;
      EXPECT_TRUE(Lines(r.client.trace, "result").empty()) << c.name;
    } else {
      ExpectTracesAgree(r.host, r.client, 0);
    }
    ExpectScriptPlayedOut(c, r.host);
    ExpectScriptPlayedOut(c, r.client);
    ExpectLinesInOrder(c, r.host, r.client);
    // Each side's win result shows the same indicator, yaku and points.
    EXPECT_EQ(Lines(r.host.trace, "shown"), Lines(r.client.trace, "shown")) << c.name;
    if (c.startHandsChange) {
      ExpectStartHandsChanged(c, r.host);
      ExpectStartHandsChanged(c, r.client);
    }
  }
}

}  // namespace

// A dora indicator nobody's hand meets, so the wins score what their hands hold.
#define NO_DORA "  dead: 1s 1s 1s 1s 9s"
// A hand waiting on 5p alone: pure straight and red dragons.
#define WAITS_5P "123m 456m 789m 777z 5p"

TEST(NetScriptedHands, CallsKansWinsAndTheDraw) {
  PlayScriptedCases({
      {"chi", {"1: 5m  2: 34m 9p  draws: 1z 2z"}, "d5m", "chi:34m d9p",
       {"host sent c=66:5,11,", "client sent c=55:24,3,4,5", "host got c=55:24,3,4,5",
        // After a call the discard names no drawn tile.
        "client sent c=12:29,", "host got c=12:29,"}},
      {"pon", {"1: 77z 9p  draws: 1z 7z"}, "d1z pon d9p", "d7z",
       {"host sent c=55:25,0,0,0", "client got c=55:25,0,0,0", "host sent c=12:29,", "client got c=12:29,"}},
      // Two closed kans in a row, each drawing its replacement.
      {"closed-kans", {"1: 1111m 9999m 5p  draws: 1z 2z  dead: 3z 4z"}, "k1m k9m d5p", "d2z",
       {"host sent c=32:1,31,0,0", "host sent c=32:9,35,0,0", "client got kans=2 | c=32:9,35,0,0", "host sent c=11:25,"}},
      {"added-kan", {"1: 55p 9s  draws: 1z 5p 2z 5p  dead: 3z"}, "d1z pon d9s k5p dd", "d5p dd",
       {"host sent c=55:25,", "host sent c=32:25,25,0,0", "client got kans=1 | c=32:25,25,0,0", "host sent c=11:35,"}},
      {"called-kan", {"1: 333s  draws: 1z 3s  dead: 6z"}, "d1z kan dd", "d3s",
       {"host sent c=55:26,0,0,0", "client got kans=1 | c=55:26,0,0,0", "host sent c=11:41,"}},
      // The four ways a hand is won; the host scores each.
      {"host-ron", {"1: " WAITS_5P "  draws: 1z 5p" NO_DORA}, "d1z ron", "d5p",
       // The dealer's 18,000 from the client, on both sides.
       {"client result", "host deal s=42000 h2=", "client hand s=42000 h2="}},
      // The dealer's 24,000 leaves the client at none: the match ends.
      {"host-tsumo", {"1: " WAITS_5P "  draws: 1z 2z 5p" NO_DORA}, "d1z tsumo", "d2z",
       {"client result", "client title", "host title"}},
      {"client-ron", {"2: " WAITS_5P "  draws: 5p" NO_DORA}, "d5p", "ron",
       {"client sent c=55:27,0,0,0", "host got c=55:27,0,0,0", "client result", "host deal s=12000 h2=",
        "client hand s=12000 h2="}},
      {"client-tsumo", {"2: " WAITS_5P "  draws: 1z 5p" NO_DORA}, "d1z", "tsumo",
       {"client sent c=54:25,0,0,0", "host got c=54:25,0,0,0", "client result"}},
      // Every draw thrown back: the wall runs out after the 36th discard.
      {"exhaustive-draw", {"1: 19m 19p 19s 1234z"}, "dd*18", "dd*18", {"client sent read=62 disc=36", "client draw"}},
  });
}

TEST(NetScriptedHands, ItemsFogRematchAndQuit) {
  // Under either side's fog the other calls no meld: the host offers the
  // client none, the client's offers are refused by the host's menu.
  ScriptedCase hostFog{"host-fog", {"2: 77z  draws: 7z"}, "items:fog d7z", "",
                       {"host sent c=11:43,", "client got c=11:43,"}};
  ScriptedCase clientFog{"client-fog", {"1: 77z 9p  draws: 1z 7z"}, "d1z pon d9p", "items:fog d7z",
                         {"host refused ask=2 move=6", "host sent c=55:28,0,0,0", "client got c=55:28,0,0,0"}};
  clientFog.refusalExpected = true;
  // The stacking charm redeals: the state message brings the client along.
  ScriptedCase hostStack{"host-stack", {"1: 19m"}, "items:stack", "", {"client hand", "host hand"}};
  hostStack.startHandsChange = true;
  ScriptedCase clientStack{"client-stack", {"1: 19m"}, "", "items:stack", {"client hand", "host hand"}};
  clientStack.startHandsChange = true;
  // The start exchange swaps two tiles by clicks on its page.
  ScriptedCase hostExchange{"host-exchange", {"1: 19m"}, "items:exchange/19m", "", {"client hand", "host hand"}};
  hostExchange.startHandsChange = true;
  ScriptedCase clientExchange{"client-exchange", {"2: 19m"}, "", "items:exchange/19m", {"client hand", "host hand"}};
  clientExchange.startHandsChange = true;
  // The dealer's heavenly hand ends the match at once: rematch, the same
  // again, then quit.
  ScriptedCase rematch{"rematch", {"1: " WAITS_5P "  draws: 5p", "1: " WAITS_5P "  draws: 5p"}, "tsumo tsumo", "",
                       {"client result", "host rematch", "client rematch", "client result", "host title", "client title"}};
  rematch.hostArgs = {"--rematches", "1"};
  rematch.clientArgs = {"--rematches", "1"};
  // The host asks for a rematch, the client quits: both reach the title.
  ScriptedCase quit{"quit", {"1: " WAITS_5P "  draws: 5p"}, "tsumo", "", {"client result", "client title", "host title"}};
  quit.hostArgs = {"--rematches", "1"};
  quit.clientArgs = {};
  PlayScriptedCases({hostFog, clientFog, hostStack, clientStack, hostExchange, clientExchange, rematch, quit});
}

namespace {

// The draws named, then others that make no hand here up to the skills'
// pool (wall slot 70), where `pool` lies: what the items draw from.
std::string DrawsToThePool(const std::vector<std::string>& draws, const std::string& pool) {
  static const char* const kFill[] = {"2s", "3s", "4s", "6s", "7s", "8s", "6p", "7p",
                                      "8p", "2m", "3m", "4m", "6m", "7m", "8m"};
  constexpr int kBeforePool = 70 - 26;
  std::string out = "  draws:";
  for (const std::string& d : draws) out += " " + d;
  for (int n = static_cast<int>(draws.size()), k = 0; n < kBeforePool; ++n, ++k) out += std::string(" ") + kFill[k % 15];
  return out + " " + pool;
}

// The first `count` draws from the filler (no call for either hand here),
// then `then`.
std::vector<std::string> FillDraws(int count, const std::string& then) {
  static const char* const kFill[] = {"2s", "3s", "4s", "6s", "7s", "8s", "6p", "7p",
                                      "8p", "2m", "3m", "4m", "6m", "7m", "8m"};
  std::vector<std::string> out;
  for (int k = 0; k < count; ++k) out.push_back(kFill[k % 15]);
  out.push_back(then);
  return out;
}

}  // namespace

// Items 1, 3, 5, 6 and 7 on either side act on both tables: the extra han
// and the dora change on the result both sides show, the kan's wanted
// replacement, the winning last tile and the ippatsu stick's wanted draw in
// riichi drawn alike on both.
TEST(NetScriptedHands, ItemsOnEitherSideActOnBothTables) {
  const std::string hostWaits = "1: " WAITS_5P, clientWaits = "2: " WAITS_5P;
  const std::string riichiHand = "123m 456m 789m 234p 5p";
  const std::string orphans = "19m 19p 19s 1234567z";
  // The extra han (yaku 40) heads the list the host scores and both show.
  ScriptedCase hostHan{"host-han", {hostWaits + "  draws: 1z 2z 5p" NO_DORA}, "items:han d1z tsumo", "d2z",
                       {"host shown ind=19 yaku=40.", "client shown ind=19 yaku=40."}};
  ScriptedCase clientHan{"client-han", {clientWaits + "  draws: 1z 2z 3z 5p" NO_DORA}, "d1z d3z",
                         "items:han d2z tsumo", {"host shown ind=19 yaku=40.", "client shown ind=19 yaku=40."}};
  // The winner's most held code, red, becomes the dora: its indicator is green.
  ScriptedCase hostDora{"host-dora", {hostWaits + DrawsToThePool({"1z", "2z", "5p"}, "7z") + NO_DORA},
                        "items:dora d1z tsumo", "d2z", {"host shown ind=41", "client shown ind=41"}};
  ScriptedCase clientDora{"client-dora", {clientWaits + DrawsToThePool({"1z", "2z", "3z", "5p"}, "7z") + NO_DORA},
                          "d1z d3z", "items:dora d2z tsumo", {"host shown ind=41", "client shown ind=41"}};
  // A kan's replacement is the wanted tile; the peer's next move names it.
  ScriptedCase hostKan{"host-kantile", {"1: 1111m 9p" + DrawsToThePool({"1z", "2z"}, "9p")}, "items:kantile k1m dd",
                       "d2z", {"host sent c=32:1,", "client got kans=1 | c=32:1,", "client got c=11:"}};
  ScriptedCase clientKan{"client-kantile", {"2: 1111m 9p" + DrawsToThePool({"1z", "2z", "3z"}, "9p")}, "d1z d3z",
                         "items:kantile k2z k1m dd", {"client sent c=32:1,", "host got kans=1 | c=32:1,", "host got c=12:"}};
  clientKan.clientScript = "items:kantile d2z k1m dd";
  // The wall's last draw, the client's, is its winning 5p from the pool.
  std::vector<std::string> none;
  ScriptedCase clientLast{"client-lasttile", {"1: " + orphans + "  " + clientWaits + DrawsToThePool(none, "5p")},
                          "dd*18", "items:lasttile dd*17 tsumo",
                          {"client sent c=54:25", "host got c=54:25", "host shown", "client shown"}};
  // The host's own last wall draw (at the 34th discard; the wall's last is
  // the client's) is its winning 5p from the pool, drawn alike on both.
  ScriptedCase hostLast{"host-lasttile", {hostWaits + "  2: " + orphans + DrawsToThePool(none, "5p")},
                        "items:lasttile dd*17 tsumo", "dd*17",
                        {"host drew read=61 disc=34", "client result", "host shown", "client shown"}};
  // In riichi the stick's draw is the winning tile.
  ScriptedCase hostStick{"host-ippatsu", {"1: " + riichiHand + DrawsToThePool({"9s", "1z", "2z"}, "5p")},
                         "items:ippatsu r9s tsumo", "d1z", {"host drew", "host shown", "client shown"}};
  ScriptedCase clientStick{"client-ippatsu", {"2: " + riichiHand + DrawsToThePool({"1z", "9s", "2z", "3z"}, "5p")},
                           "d1z d2z", "items:ippatsu r9s tsumo",
                           {"client sent c=54:", "host got c=54:", "host shown", "client shown"}};
  // A late pon leaves each seat its last wall draw where the turns put it:
  // the client pons the host's 33rd discard and makes the 34th, and the
  // host's draw after it, its last, is the winning 5p; the host pons the
  // client's 34th and makes the 35th, and the client's draw after it, its
  // last, is its winning 5p.
  ScriptedCase hostLateLast{"host-lasttile-late-pon",
                            {hostWaits + "  2: 19m 19p 19s 12345z 66z" + DrawsToThePool(FillDraws(32, "6z"), "5p")},
                            "items:lasttile dd*17 tsumo", "dd*16 pon d1z",
                            {"client sent c=55:25,", "host drew read=60 disc=34", "host shown", "client shown"}};
  ScriptedCase clientLateLast{"client-lasttile-late-pon",
                              {"1: " + orphans.substr(0, orphans.size() - 3) + "66z  " + clientWaits +
                               DrawsToThePool(FillDraws(33, "6z"), "5p")},
                              "dd*17 pon d5z", "items:lasttile dd*17 tsumo",
                              {"host sent c=55:25,", "client sent c=54:25", "host shown", "client shown"}};
  PlayScriptedCases({hostHan, clientHan, hostDora, clientDora, hostKan, clientKan, clientLast, hostLast, hostStick,
                     clientStick, hostLateLast, clientLateLast});
}

// A win without yaku, or on a tile of the winner's own river, is judged on
// the host as on the offline tables, whoever declared it: both sides show
// the same penalty panel (the false-win entry, 8000 to pay) and the next
// hand starts with the offender 8000 down and the other 8000 up. A riichi
// stick on the table stays there for the next win.
TEST(NetScriptedHands, FalseWinsPayThePenaltyOnBothSides) {
  // The host pons the client's riichi nine, throws its white dragon and
  // draws the eight that pairs its single one: an open hand with no yaku.
  ScriptedCase hostTsumo{"false-win-host-tsumo",
                         {"1: 99m 123m 234s 567p 8p 5z  2: 111z 222z 333z 44z 66z  draws: 7z 9m 7s 8p" NO_DORA},
                         "d7z pon d5z tsumo",
                         "r9m dd",
                         {"host shown ind=19 yaku=42. points=-8000", "client shown ind=19 yaku=42. points=-8000",
                          "host deal s=16000 h2=", "client hand s=31000 w="}};
  // The client throws the 5p that completed its hand, then claims the
  // host's 5p: furiten by its own river.
  ScriptedCase clientRon{"false-win-client-ron",
                         {"2: 234m 567m 345s 678p 5p  draws: 1z 5p 5p" NO_DORA},
                         "d1z d5p",
                         "d5p ron",
                         {"host shown ind=19 yaku=42. points=-8000", "client shown ind=19 yaku=42. points=-8000",
                          "host deal s=32000 h2=", "client hand s=16000 w="}};
  PlayScriptedCases({hostTsumo, clientRon});
}

// A forged client declares tsumo on its first draw on a hand with no set at
// all: the host's winning test refuses it, both sides show the notice and go
// to the title, and nobody is paid. The client waits on its own declared
// win when the host's close notice comes. On each side the notice's first
// frame is held up longer than the notice stays: it is still shown, for
// its whole time, before the title.
TEST(NetScriptedHands, AForgedTsumoOnAnIncompleteHandEndsTheMatchOnBothSidesUnpaid) {
  ScriptedCase forged{"forged-tsumo",
                      {"2: 379m 37s 468p 1233z 6z  draws: 5z 1m"},
                      "d5z",
                      "tsumo",
                      {"client sent c=54:1,0,0,0", "host frame held", "host notice", "host title",
                       "client frame held", "client notice", "client title"}};
  forged.hostArgs = {"--slow-notice"};
  forged.clientArgs = {"--hands", "1", "--forge-wins", "--slow-notice"};
  forged.forgedWin = true;
  PlayScriptedCases({forged});
}

// After the standings one side closes its window: the side that stays shows
// 相手が対局を離れました before it goes to the title, as it does mid-hand.
TEST(NetScriptedHands, AWindowClosedAtTheStandingsShowsTheOtherTheLeaveNotice) {
  ScriptedCase clientCloses{"standings-client-closes", {"1: " WAITS_5P "  draws: 5p"}, "tsumo", "",
                            {"client result", "client quit", "host notice", "host title"}};
  clientCloses.hostArgs = {"--at-standings", "stay"};
  clientCloses.clientArgs = {"--at-standings", "close"};
  ScriptedCase hostCloses{"standings-host-closes", {"1: " WAITS_5P "  draws: 5p"}, "tsumo", "",
                          {"host quit", "client notice", "client title"}};
  hostCloses.hostArgs = {"--at-standings", "close"};
  hostCloses.clientArgs = {"--at-standings", "stay"};
  // The one that stays has asked for a rematch and waits for the answer.
  ScriptedCase closesOnARematch{"standings-closes-on-rematch", {"1: " WAITS_5P "  draws: 5p"}, "tsumo", "",
                                {"client quit", "host notice", "host title"}};
  closesOnARematch.hostArgs = {"--rematches", "1"};
  closesOnARematch.clientArgs = {"--at-standings", "close"};
  PlayScriptedCases({clientCloses, hostCloses, closesOnARematch});
}

TEST(NetScriptedHands, RiichiByEitherSide) {
  PlayScriptedCases({
      // The host waits on 5p; its first draw, 9s, goes with the riichi.
      {"host-riichi", {"1: 123m 456m 789m 234p 5p  draws: 9s 1z"}, "r9s", "d1z",
       // The receiver takes the riichi's stick from the declarer too.
       {"host sent c=31:19,0,0,19", "client got c=31:19,0,0,19", "client sent r=19. s=23000 h2=",
        "host got c=12:31,"}},
      // The client's riichi discard is 12 with f4 1.
      {"client-riichi", {"2: 123m 456m 789m 234p 5p  draws: 1z 9s"}, "d1z", "r9s",
       {"client sent c=12:19,2,19,1", "host got c=12:19,2,19,1", "host sent r=19. s=23000"}},
  });
}

// ---------------------------------------------------------------------------
// The transport alone: two sides in this process, swapped in turn, talking
// through the relay's poor network. The relay is stepped in the same loop:
// as a process of its own, a busy machine that stopped it for 60 ms while
// the sides ran on cost them all 30 re-sends; a stall of this one process
// stops the sides and the relay alike.
// ---------------------------------------------------------------------------

namespace {

struct Side {
  NetConnectionRecord connection;
  Ipv4Address peers[NET_PEER_SLOTS] = {};
  int32_t role = 0;
  std::unique_ptr<NetStreamRecord[]> streams{new NetStreamRecord[NET_PEER_SLOTS]};
  NetLinkRecord link;
  std::vector<int32_t> got;
  double lastGotMs = 0, worstStallMs = 0;
};

Side* gCurrent = nullptr;

void Enter(Side& s) {
  NetConnection = s.connection;
  for (int i = 0; i < NET_PEER_SLOTS; ++i) NetPeers[i] = s.peers[i];
  NetRole = s.role;
  for (int i = 0; i < NET_PEER_SLOTS; ++i) NetStreams[i] = s.streams[i];
  NetLink = s.link;
  gCurrent = &s;
}

void Leave(Side& s) {
  s.connection = NetConnection;
  for (int i = 0; i < NET_PEER_SLOTS; ++i) s.streams[i] = NetStreams[i];
  s.link = NetLink;
}

// Message i as a discard the receiver can tell from every other of the run.
void QueueMessage(int i) {
  NetShortMessage = {12, {i % 9 + 1, i % 99, 0, 0, 0, 0}};
  SendShortMessage();
}

int32_t NumberOf(int32_t tile, int32_t counter) { return (tile - 1) * 1000 + counter; }

}  // namespace

TEST(NetTransportSoak, MessagesEachWayThroughTheRelayArriveOnceAndInOrder) {
  const char* count = std::getenv("HZ_NET_SOAK_COUNT");
  const int n = count ? std::atoi(count) : HZ_NET_SOAK;
  const int port = HarnessPort(2);
  RelayOptions poor;
  poor.port = port;
  poor.seed = 11;
  poor.loss = 0.2;
  poor.dup = 0.05;
  poor.reorder = 0.1;
  poor.delayMs = 0;
  Relay relay(poor);
  ASSERT_TRUE(relay.Open());
  SetHeadlessMode(1);
  ASSERT_EQ(InitializeKit(), 0);
  NetTransportSettings = NetTransportSettingsRecord{};
  NetTransportSettings.resendIntervalMs = 2;
  NetTransportSettings.resendLimit = 30;
  NetTransportSettings.silenceLimitMs = 1 << 30;
  NetTransportSettings.waitLimitMs = 1 << 30;
  NetHandlers = NetHandlersRecord{};
  NetHandlers.twoSeatShort = [] {
    gCurrent->got.push_back(NumberOf(gParsedFields.shortValues[1], gParsedFields.shortValues[2]));
    const double now = RealSeconds() * 1000;
    if (gCurrent->lastGotMs > 0) gCurrent->worstStallMs = std::max(gCurrent->worstStallMs, now - gCurrent->lastGotMs);
    gCurrent->lastGotMs = now;
  };
  Side sides[2];
  const char* binds[2] = {"127.0.0.1", "127.0.0.2"};
  for (int k = 0; k < 2; ++k) {
    Side& s = sides[k];
    SetNetBindAddress(binds[k]);
    s.connection.port = port;
    s.connection.udpSocket = OpenUdpSocket(port);
    ASSERT_GE(s.connection.udpSocket, 0);
    s.role = k == 0 ? 1 : 2;
    s.peers[0] = Ipv4Address{127, 0, 0, static_cast<unsigned char>(k == 0 ? 12 : 11)};
    Enter(s);
    StartNetLink();
    SetFrameService(nullptr);
    Leave(s);
  }
  int sent[2] = {0, 0};
  // About 3 ms a message on an idle machine: the long runs get their share.
  const double deadline = RealSeconds() + kBudgetSeconds + n * 0.02;
  while ((sides[0].got.size() < static_cast<size_t>(n) || sides[1].got.size() < static_cast<size_t>(n)) &&
         RealSeconds() < deadline) {
    for (int k = 0; k < 2; ++k) {
      Enter(sides[k]);
      while (sent[k] < n && NetStreams[0].outCount < 8) QueueMessage(sent[k]++);
      for (int r = 0; r < 8; ++r) ReceiveNetMessage();
      Leave(sides[k]);
      ASSERT_EQ(sides[k].link.ended, NET_LINK_OPEN) << "side " << k << " at the re-send limit";
      // What this side sent is on its way before the other side reads.
      relay.Step();
    }
    // The sides' clock moves a millisecond a pass; the pause keeps it near
    // the real time the relay holds reordered datagrams by.
    WaitMilliseconds(1);
    usleep(1000);
  }
  // The poor network was in the way, each of its faults many times over.
  std::printf("relay: %s\n", relay.Counts().c_str());
  EXPECT_GT(relay.dropped, n / 20);
  EXPECT_GT(relay.doubled, n / 100);
  EXPECT_GT(relay.reordered, n / 50);
  for (int k = 0; k < 2; ++k) {
    std::vector<int32_t> expected;
    for (int i = 0; i < n; ++i) expected.push_back(NumberOf(i % 9 + 1, i % 99));
    EXPECT_EQ(sides[k].got, expected) << "side " << k;
    std::printf("side %d: %zu messages, worst stall %.0f ms\n", k, sides[k].got.size(), sides[k].worstStallMs);
    CloseUdpSocket(sides[k].connection.udpSocket);
  }
  ShutdownKit();
}

// ---------------------------------------------------------------------------
// Every side sends 98 as it leaves a win result, the host its character
// list, a client with its fields 0; a peer written from the wire table may
// fill them with the characters as the host does, and one of an earlier
// build sends none. The host takes each and the hands and the next deals go
// on alike on all four.
TEST(NetMatchHarness, FourPeersWhoseClientsSendTheirReadyEachTheirWayPlayOnWithEqualTraces) {
  // Three hands whatever the build: the seed's first two hold a win.
  constexpr int kHands = 3;
  const std::vector<std::string> h = {"--hands", std::to_string(kHands)};
  std::vector<Peer> peers =
      StartFourPeers("four-ready", HarnessPort(2), 3000u, "127.0.0.1", h, h,
                     {{"--client-ready", "zeros"}, {"--client-ready", "characters"}, {"--client-ready", "none"}});
  EndAfterHands(peers);
  for (const Peer& p : peers) {
    EXPECT_EQ(p.status, 0) << Describe(p);
    EXPECT_EQ(Lines(p.trace, "hand end").size(), static_cast<size_t>(kHands)) << Describe(p);
    EXPECT_EQ(LogLinesWith(p, "does not fit"), 0) << Describe(p);
  }
  ExpectFourTracesAgree(peers);
  // Each client left every won hand's result with its own kind of ready,
  // but the last: a peer stops once its last result is in.
  std::vector<std::string> ends = Lines(peers[0].trace, "hand end");
  ends.pop_back();
  const size_t won = static_cast<size_t>(std::count(ends.begin(), ends.end(), "hand end won"));
  EXPECT_GE(won, 1u) << "a seed whose hands before the last hold a win";
  EXPECT_EQ(Lines(peers[2].trace, "ready characters").size(), won) << Describe(peers[2]);
  EXPECT_EQ(Lines(peers[3].trace, "ready none").size(), won) << Describe(peers[3]);
}

// Four seats: whole matches, a seat gone, a flood
// ---------------------------------------------------------------------------

// Through 20% loss, 5% duplication and 10% reordering: a match to the
// standings on all four (each starts at its last counted round, so a
// noten dealer's draw ends it), a rematch that all four ask for, the second
// match to its standings and a quit that takes everyone to the title.
TEST(NetMatchHarness, FourPeersPlayToTheStandingsThroughALossyRelayThenRematchAndQuit) {
  const int port = HarnessPort(1);
  const pid_t relay = StartRelay(port, {"--seed", "7", "--loss", "0.2", "--dup", "0.05", "--reorder", "0.1",
                                        "--delay-ms", "5", "--limit-seconds", RelaySeconds()});
  const std::vector<std::string> args = {"--rematches", "1", "--rounds-played", "7"};
  std::vector<Peer> peers = StartFourPeers("four-whole", port, 601, "127.0.0.11", args, args);
  FinishAll(peers, RealSeconds() + kBudgetSeconds, OnAnEnd::TellTheOthers, 2);
  EndRelay(relay);
  for (const Peer& p : peers) {
    EXPECT_EQ(p.status, 0) << p.trace;
    EXPECT_EQ(Lines(p.trace, "rematch").size(), 1u) << p.trace;
    EXPECT_EQ(Lines(p.trace, "title").size(), 1u) << p.trace;
  }
  // Each client sets its table up only once it holds the host's list of
  // that very match: the rematch's, not the one the first match left.
  for (size_t k = 1; k < peers.size(); ++k) {
    std::vector<std::string> matches(1);
    std::ifstream in(peers[k].trace);
    for (std::string line; std::getline(in, line);) {
      if (line == "rematch") matches.emplace_back();
      if (line == "list taken") matches.back() += 'L';
      if (line == "table set up") matches.back() += 'T';
    }
    ASSERT_EQ(matches.size(), 2u) << Describe(peers[k]);
    for (const std::string& m : matches) EXPECT_EQ(m.substr(0, 2), "LT") << m << Describe(peers[k]);
  }
  ExpectFourTracesAgree(peers);
}

// Eight given walls on which every seat holds 1-4-7 of each suit and the
// four winds, throws back every draw and so stays noten: eight exhaustive
// draws with a noten dealer, no payments, eight rounds counted, and every
// peer at the standings; the quit there takes all four to the title.
TEST(NetMatchHarness, FourPeersReachTheStandingsByEightNotenDealersDraws) {
  std::vector<std::string> walls;
  const std::string hands = "1: 147m 147s 147p 1234z  2: 147m 147s 147p 1234z  "
                            "3: 147m 147s 147p 1234z  4: 147m 147s 147p 1234z  dice: ";
  for (int k = 0; k < 8; ++k) {
    walls.insert(walls.end(), {"--wall", hands + std::to_string(k % 2) + " " + std::to_string(k % 3)});
  }
  const std::vector<std::string> throwBack = {"--script", "dd*200"};
  std::vector<Peer> peers =
      StartFourPeers("four-draws", HarnessPort(3), 88, "127.0.0.1", With(walls, throwBack), throwBack);
  FinishAll(peers, RealSeconds() + kBudgetSeconds, OnAnEnd::TellTheOthers, 1);
  for (const Peer& p : peers) {
    EXPECT_EQ(p.status, 0) << p.trace;
    EXPECT_EQ(Lines(p.trace, "hand end drawn").size(), 8u) << p.trace;
    EXPECT_EQ(Lines(p.trace, "hand end won").size(), 0u) << p.trace;
    EXPECT_EQ(Lines(p.trace, "title").size(), 1u) << p.trace;
  }
  ExpectFourTracesAgree(peers);
  // Nobody paid: the eighth hand starts with every seat at the start points.
  std::string last;
  for (const std::string& line : Lines(peers[0].trace, "hand"))
    if (line.find("read=") != std::string::npos) last = line;
  int atStart = 0;
  for (size_t at = last.find(" s=24000"); at != std::string::npos; at = last.find(" s=24000", at + 1)) ++atStart;
  EXPECT_EQ(atStart, 4) << last;
}

// Whole four-seat matches from the first round (only noten dealers' draws
// count rounds, so each runs to some dozens of hands), through the lossy
// relay, each ended by a quit at its standings. A long run, so only on
// asking:
//   HZ_NET_FOUR_MATCH_COUNT=5 build-release/tests/netplay/net_match_tests --gtest_filter='*FromTheFirstRound*'
TEST(NetMatchHarness, FourPeersPlayWholeMatchesFromTheFirstRound) {
  const char* count = std::getenv("HZ_NET_FOUR_MATCH_COUNT");
  if (count == nullptr) GTEST_SKIP() << "HZ_NET_FOUR_MATCH_COUNT sets the number of matches";
  for (int m = 0; m < std::atoi(count); ++m) {
    const int port = HarnessPort(m % 2);
    const pid_t relay = StartRelay(port, {"--seed", std::to_string(20 + m), "--loss", "0.2", "--dup", "0.05",
                                          "--reorder", "0.1", "--delay-ms", "5", "--limit-seconds", "1300"});
    const std::vector<std::string> longRun = {"--limit-seconds", "1200"};
    std::vector<Peer> peers = StartFourPeers("four-match" + std::to_string(m), port, 1100 + 10 * m, "127.0.0.11",
                                             longRun, longRun);
    const double deadline = RealSeconds() + 1250;
    FinishAll(peers, deadline, OnAnEnd::TellTheOthers, 1);
    EndRelay(relay);
    for (const Peer& p : peers) {
      EXPECT_EQ(p.status, 0) << p.trace;
      EXPECT_EQ(Lines(p.trace, "title").size(), 1u) << p.trace;
    }
    ExpectFourTracesAgree(peers);
    const size_t hands = Lines(peers[0].trace, "hand").size() - Lines(peers[0].trace, "hand end").size();
    std::printf("match %d: %zu hands\n", m, hands);
  }
}

// A client killed mid-hand: the host gives up on it and its close notice
// takes the other two there too.
TEST(NetMatchHarness, AKilledClientSendsTheOtherThreeToTheTitleWithinTheGiveUp) {
  const int port = HarnessPort(5);
  std::vector<Peer> peers = StartFourPeers("four-killed", port, 701, "127.0.0.1", {}, {});
  const double start = RealSeconds();
  while (Lines(peers[2].trace, "move").size() < 20 && RealSeconds() - start < kBudgetSeconds) usleep(20000);
  ASSERT_GE(Lines(peers[2].trace, "move").size(), 20u);
  kill(peers[2].pid, SIGKILL);
  FinishAll(peers, RealSeconds() + kBudgetSeconds);
  for (size_t k : {0u, 1u, 3u}) {
    EXPECT_EQ(peers[k].status, 0) << Describe(peers[k]);
    EXPECT_EQ(Lines(peers[k].trace, "title").size(), 1u) << Describe(peers[k]);
    EXPECT_EQ(Lines(peers[k].trace, "notice").size(), 1u) << Describe(peers[k]);
  }
  ExpectGaveUpOnTheSilence(peers[0]);
  for (size_t k : {1u, 3u}) EXPECT_EQ(LogLinesWith(peers[k], "peer 1 sent its close notice"), 1) << Describe(peers[k]);
}

// A client killed mid-hand whose address goes on sending acknowledgements,
// well formed in every field, 1,000 a second (the relay's flood from its
// face): they acknowledge nothing the host has in flight, so the host hears
// the client's silence, gives up on it and its close notice takes the other
// two to the title; every side shows the notice and logs why.
TEST(NetMatchHarness, AKilledClientsAddressSendingAcknowledgementsHoldsNoMatch) {
  const int port = HarnessPort(5);
  const pid_t relay = StartRelay(port, With(ForgedFloodAt("1000"), {"--flood-acks", "1", "--flood-face", "13",
                                                                   "--flood-to", "1", "--limit-seconds", RelaySeconds()}));
  std::vector<Peer> peers = StartFourPeers("four-killed-forged", port, 701, "127.0.0.11", {}, {});
  const double start = RealSeconds();
  while (Lines(peers[2].trace, "move").size() < 20 && RealSeconds() - start < kBudgetSeconds) usleep(20000);
  ASSERT_GE(Lines(peers[2].trace, "move").size(), 20u);
  kill(peers[2].pid, SIGKILL);
  FinishAll(peers, RealSeconds() + kBudgetSeconds);
  EndRelay(relay);
  for (size_t k : {0u, 1u, 3u}) {
    EXPECT_EQ(peers[k].status, 0) << Describe(peers[k]);
    EXPECT_EQ(Lines(peers[k].trace, "notice").size(), 1u) << Describe(peers[k]);
    EXPECT_EQ(Lines(peers[k].trace, "title").size(), 1u) << Describe(peers[k]);
  }
  ExpectGaveUpOnTheSilence(peers[0]);
  for (size_t k : {1u, 3u}) EXPECT_EQ(LogLinesWith(peers[k], "peer 1 sent its close notice"), 1) << Describe(peers[k]);
}

// A window closed mid-hand, the host's or the last client's, the close seen
// by the match's step or by the game's own loop between two frames (where
// the game ends without the step): the close notice reaches every other
// side, none of which waits out a limit. The side that left logs so, the
// host names the seat that left, the clients their host, and every side
// left shows the notice.
TEST(NetMatchHarness, AClosedWindowSendsEveryOtherSideToTheTitleWithTheNotice) {
  struct Case {
    const char* name;
    size_t closing;
    const char* betweenFrames;
  };
  for (const Case& c : {Case{"host", 0, "0"}, Case{"host-between-frames", 0, "1"}, Case{"client", 3, "0"},
                        Case{"client-between-frames", 3, "1"}}) {
    SCOPED_TRACE(c.name);
    const int port = HarnessPort(6);
    const std::vector<std::string> closing = {"--close-after-moves", "24", "--close-between-frames", c.betweenFrames};
    std::vector<Peer> peers =
        StartFourPeers(std::string("four-closing-") + c.name, port, 801, "127.0.0.1", c.closing == 0 ? closing
                                                                                                  : std::vector<std::string>{},
                       {}, {{}, {}, c.closing == 3 ? closing : std::vector<std::string>{}});
    // The limits stay off: only the close notice can end the others' match.
    FinishAll(peers, RealSeconds() + kBudgetSeconds, OnAnEnd::TellNobody);
    for (const Peer& p : peers) EXPECT_EQ(p.status, 0) << Describe(p);
    EXPECT_EQ(Lines(peers[c.closing].trace, "quit").size(), 1u) << Describe(peers[c.closing]);
    EXPECT_EQ(LogLinesWith(peers[c.closing], "window was closed and it left the match"), 1)
        << Describe(peers[c.closing]);
    for (size_t k = 0; k < peers.size(); ++k) {
      if (k == c.closing) continue;
      EXPECT_EQ(Lines(peers[k].trace, "title").size(), 1u) << Describe(peers[k]);
      EXPECT_EQ(Lines(peers[k].trace, "notice").size(), 1u) << Describe(peers[k]);
      const std::string who = k == 0 ? "peer 3" : "peer 1";
      EXPECT_EQ(LogLinesWith(peers[k], who + " sent its close notice and left the match"), 1) << Describe(peers[k]);
      EXPECT_EQ(LogLinesWith(peers[k], "nothing from peer"), 0) << Describe(peers[k]);
    }
  }
}

// Waits until the peer has traced `wanted` `count` times, within the budget.
void WaitForTraceLines(const Peer& peer, const std::string& wanted, size_t count) {
  const double start = RealSeconds();
  while (RealSeconds() - start < kBudgetSeconds) {
    size_t n = 0;
    std::ifstream in(peer.trace);
    for (std::string line; std::getline(in, line);) n += line == wanted;
    if (n >= count) return;
    usleep(10000);
  }
  ADD_FAILURE() << "waited " << kBudgetSeconds << " s for " << count << " \"" << wanted << "\" in " << peer.trace;
}

// Stops a peer by a signal and waits for it.
void StopPeer(Peer& p, int signal) {
  kill(p.pid, signal);
  int status = 0;
  waitpid(p.pid, &status, 0);
  p.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  p.pid = -1;
}

// Before the match starts, a seated player who leaves (its window closed,
// or killed with no word) gives its seat back: the count goes back, the same
// address takes a seat again, and once a fourth player joins the match
// starts with four live sides, each table showing every chosen character.
TEST(NetMatchHarness, AFourSeatMeetingFreesTheSeatOfAPlayerWhoLeftForItsAddressToTakeAgain) {
  struct Case {
    const char* name;
    int signal;          // SIGTERM closes the waiting client's window
    const char* reason;  // as the host logs it
  };
  for (const Case& c : {Case{"closed", SIGTERM, "(its close notice)"}, Case{"killed", SIGKILL, "(its connection closed)"}}) {
    SCOPED_TRACE(c.name);
    const int port = HarnessPort(4);
    const std::string name = std::string("four-rejoin-") + c.name;
    const std::vector<std::string> four =
        With(Common(port, 1201), {"--seats", "4", "--quit-when-told", "--hands", "1"});
    auto join = [&](const std::string& who, int last, const char* character) {
      return StartPeer(name + "-" + who, With(four, {"--role", "join", "--bind", "127.0.0." + std::to_string(last),
                                                     "--host", "127.0.0.1", "--seed", std::to_string(1201 + last),
                                                     "--character", character}));
    };
    Peer host = StartPeer(name + "-host", With(four, {"--role", "host", "--bind", "127.0.0.1", "--character", "21"}));
    WaitUntilAccepting(host);
    Peer second = join("second", 2, "18");
    WaitForTraceLines(host, "seated 1", 1);
    Peer gone = join("gone", 3, "5");
    WaitForTraceLines(host, "seated 2", 1);
    WaitForTraceLine(gone, "waiting for the deal");
    StopPeer(gone, c.signal);
    WaitForTraceLines(host, "unseated 1", 1);
    Peer back = join("back", 3, "28");
    WaitForTraceLines(host, "seated 2", 2);
    Peer fourth = join("fourth", 4, "6");
    std::vector<Peer> peers = {host, second, back, fourth};
    EndAfterHands(peers);

    if (c.signal == SIGTERM) {
      EXPECT_EQ(gone.status, 0) << Describe(gone);
      EXPECT_EQ(LogLinesWith(gone, "window was closed and it left the match"), 1) << Describe(gone);
    }
    EXPECT_EQ(LogLinesWith(host, std::string("left before the match started ") + c.reason), 1) << Describe(host);
    EXPECT_EQ(LogLinesWith(host, "took no seat"), 0) << Describe(host);
    EXPECT_EQ(LogLinesWith(host, "sent its close notice"), 0) << Describe(host);
    EXPECT_EQ(Lines(back.trace, "seat"), std::vector<std::string>{"seat 3"}) << Describe(back);
    for (const Peer& p : peers) {
      EXPECT_EQ(Lines(p.trace, "hand end").size(), 1u) << Describe(p);
      EXPECT_EQ(Lines(p.trace, "plates first"), std::vector<std::string>{"plates first 21 18 28 6"}) << Describe(p);
      EXPECT_EQ(Lines(p.trace, "plates changed"), std::vector<std::string>{}) << Describe(p);
    }
    ExpectFourTracesAgree(peers);
  }
}

// A host that stops hosting with two players seated (its back pressed, its
// window closed) tells them: each leaves its waiting page with the notice
// for the title. One killed says nothing, and each leaves once its silence
// passes the link's limit: no client waits without a bound.
TEST(NetMatchHarness, AHostThatStopsHostingSendsItsSeatedPlayersToTheTitleWithTheNotice) {
  struct Case {
    const char* name;
    std::vector<std::string> hostArgs;
    int signal;           // 0: the host ends by itself
    const char* clientLog;
  };
  for (const Case& c : {Case{"back", {"--back-after-seats", "2"}, 0, "peer 1 sent its close notice"},
                        Case{"closed", {}, SIGTERM, "peer 1 sent its close notice"},
                        Case{"killed", {}, SIGKILL, "nothing from peer 1"}}) {
    SCOPED_TRACE(c.name);
    const int port = HarnessPort(5);
    const std::string name = std::string("four-host-gone-") + c.name;
    // A client's give-up, once told, is three seconds of its clock: the
    // meeting's runs at real time.
    const std::vector<std::string> four = With(Common(port, 1301), {"--seats", "4", "--give-up-ms", "3000"});
    Peer host = StartPeer(name + "-host", With(With(four, {"--role", "host", "--bind", "127.0.0.1"}), c.hostArgs));
    WaitUntilAccepting(host);
    std::vector<Peer> clients;
    for (int last : {2, 3}) {
      clients.push_back(StartPeer(name + "-client" + std::to_string(last),
                                  With(four, {"--role", "join", "--bind", "127.0.0." + std::to_string(last), "--host",
                                              "127.0.0.1"})));
      WaitForTraceLines(host, "seated " + std::to_string(last - 1), 1);
    }
    for (const Peer& p : clients) WaitForTraceLine(p, "waiting for the deal");
    if (c.signal != 0) {
      StopPeer(host, c.signal);
      // The harness turns the link's limits off; the give-up is its word.
      if (c.signal == SIGKILL)
        for (const Peer& p : clients) kill(p.pid, SIGUSR1);
    }
    std::vector<Peer*> all = {&clients[0], &clients[1]};
    if (c.signal == 0) all.push_back(&host);
    FinishAll(all, RealSeconds() + kBudgetSeconds, OnAnEnd::TellNobody);
    if (c.signal == 0) {
      EXPECT_EQ(Lines(host.trace, "called off").size(), 1u) << Describe(host);
      EXPECT_EQ(LogLinesWith(host, "hosting was called off; the 2 players who had joined were told"), 1)
          << Describe(host);
    }
    for (const Peer& p : clients) {
      EXPECT_EQ(p.status, 0) << Describe(p);
      EXPECT_EQ(Lines(p.trace, "notice").size(), 1u) << Describe(p);
      EXPECT_EQ(Lines(p.trace, "title").size(), 1u) << Describe(p);
      EXPECT_EQ(Lines(p.trace, "deal").size(), 0u) << Describe(p);
      EXPECT_EQ(LogLinesWith(p, c.clientLog), 1) << Describe(p);
    }
  }
}

// The stranger's flood at the host of four during a hand.
TEST(NetMatchHarness, AStrangersFloodNeitherSilencesNorSlowsAFourSeatHand) {
  SKIP_UNLESS_ALONE();
  const std::vector<std::string> oneHand = {"--hands", "1"};
  auto start = [&](int port, const char* name, const char* to, pid_t& relay) {
    relay = StartRelay(port, With(kStrangersFlood, {"--flood-to", to, "--limit-seconds", RelaySeconds()}));
    return StartFourPeers(name, port, 905, "127.0.0.11", With(oneHand, OnAStockSystem()),
                          With(oneHand, OnAStockSystem()));
  };
  pid_t floodedRelay = -1, controlRelay = -1;
  std::vector<Peer> flooded = start(HarnessPort(4), "four-flood", "1", floodedRelay);
  std::vector<Peer> control = start(HarnessPort(3), "four-flood-control", "8", controlRelay);
  for (auto* peers : {&flooded, &control}) {
    EndAfterHands(*peers);
    for (const Peer& p : *peers) EXPECT_EQ(p.status, 0) << Describe(p);
    ExpectFourTracesAgree(*peers);
  }
  EndRelay(floodedRelay);
  EndRelay(controlRelay);
  ExpectFloodChangesNothing(control[0], flooded[0]);
}

// Junk from the clients' own addresses and port at the host of four, during
// a hand played as a game in a window plays it (AsAWindowGame); and
// acknowledgements from the first client's address alone at 30,000 a second,
// which once kept the host reading that client's socket all frame long
// while the other two went unheard.
TEST(NetMatchHarness, AFloodForgedFromTheClientsAddressesNeitherSilencesNorEndsAFourSeatHand) {
  SKIP_UNLESS_ALONE();
  const std::vector<ForgedFlood> floods = {
      {"junk", kForgedFlood},
      {"acknowledgements", With(ForgedFloodAt("30000"), {"--flood-acks", "1", "--flood-face", "12"})}};
  for (const ForgedFlood& f : floods) {
    SCOPED_TRACE(f.name);
    const int port = HarnessPort(4);
    const pid_t relay = StartRelay(port, With(f.relayArgs, {"--flood-to", "1", "--limit-seconds", RelaySeconds()}));
    const std::vector<std::string> args = With(AsAWindowGame(), {"--hands", "1"});
    std::vector<Peer> peers = StartFourPeers(std::string("four-forged-") + f.name, port, 905, "127.0.0.11", args, args);
    EndAfterHands(peers);
    EndRelay(relay);
    for (const Peer& p : peers) EXPECT_EQ(p.status, 0) << Describe(p);
    ExpectFourTracesAgree(peers);
    ExpectNoGiveUp(peers);
  }
}
