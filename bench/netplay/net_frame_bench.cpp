// The busiest two-seat network frames against the offline two-seat frame,
// headless with drawing on, on one table: the client holds 444 5555 6666 77
// and the host's 4 offers it chi, pon and kan.
//
//   bench_net_frame [frames per round]     default 400
//
// 1. The frame that takes the host's callable discard in through the
//    socket: read, checked, acknowledged, handed over, decoded and applied.
// 2. The frame after it: the claim menu drawn, the transport serviced with
//    the host's copy of the discard come again (its acknowledgement lost)
//    read, checked and acknowledged once more.
// Baseline: the offline claim menu frame over the same table. Every frame
// is timed alone after the hand is set up again outside the timing; the best
// of five rounds counts, as the machine is shared.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "frame/startup.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "netplay/net_match.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"

#include "bench/support/frame_rounds.h"
#include "bench/support/per_second.h"
#include "tests/support/game_folder_copy.h"
#include "tests/support/test_ports.h"

namespace {

const Ipv4Address kClient{127, 0, 0, 1};
// A block of loopback ports of this process's own, taken as the tests take
// theirs: no test, nor another benchmark, binds them meanwhile.
const int kPort = TestPortBase();
int gHost = -1;

// The hand as the deal leaves it, the host to move first.
void StartClientHand() {
  NetTwoSeat = NetTwoSeatRecord{};
  NetMatchFlags = NetMatchFlagsRecord{};
  int slot = 0;
  for (TileCode code = 1; code <= 43; ++code)
    for (int k = 0; k < 4 && IsPlainTile(code); ++k, ++slot) {
      NetDealWall[slot] = code;
      BroadcastWallTile(code, slot);
    }
  for (int32_t seat = 1; seat <= 2; ++seat) BroadcastSeatScore(24000, seat);
  NetMatchState = NET_MATCH_HAND_START;
  RunNetMatchScene();
  NetMatchState = NET_MATCH_PLAY_TWO_SEAT;
}

// The acknowledgements the host got are read away between rounds.
void HostReadsAcknowledgements() {
  char sink[600];
  while (IsUdpDatagramWaiting(gHost) == 1) ReceiveUdpDatagram(gHost, nullptr, nullptr, sink, sizeof sink, 0);
}

// The host's first discard, its drawn 7 named, numbered `number`.
void HostSendsCallableDiscard(int32_t number) {
  char text[NET_SHORT_DATAGRAM] = {};
  std::snprintf(text, sizeof text, "66,4,26,1,7,0,%d", static_cast<int>(number));
  SendUdpDatagram(gHost, kClient, kPort, text, sizeof text);
}

// Each frame is timed alone, right after the same set-up, so the network
// frames and the offline one start from the same warmth: the hand dealt
// again, the host's discard taken in, then either the network menu frame or,
// with the link and the network flags off, the offline one.
FrameRound MeasureRound(int frames) {
  double taken = 0, menu = 0, offline = 0;
  for (int f = 0; f < 2 * frames; ++f) {
    HostReadsAcknowledgements();
    StartNetLink();
    StartClientHand();
    const int32_t number = NetStreams[0].expected;
    HostSendsCallableDiscard(number);
    double t0 = CpuNow();
    RunTwoSeatNetFrame();
    double t1 = CpuNow();
    if (f % 2 == 0) taken += t1 - t0;
    if (gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN) != TURN_CLAIMS) {
      std::printf("the host's discard did not reach the claim menu\n");
      std::exit(1);
    }
    if (f % 2 == 0) {
      // The host's acknowledgement was lost: its copy comes again while the
      // menu is up, and is read, checked and acknowledged once more.
      HostSendsCallableDiscard(number);
      t0 = CpuNow();
      RunTwoSeatNetFrame();
      t1 = CpuNow();
      menu += t1 - t0;
      if (QueuedNetMessages() != 0) {
        std::printf("the host's copy was taken twice\n");
        std::exit(1);
      }
    } else {
      StopNetLink();
      gTwoSeatHand.netGame = 0;
      gHandEndFlags.netGame = 0;
      t0 = CpuNow();
      RunTwoSeatHandFrame();
      t1 = CpuNow();
      offline += t1 - t0;
    }
    if (gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN) != TURN_CLAIMS) {
      std::printf("the menu did not wait for the player\n");
      std::exit(1);
    }
  }
  return RoundOf(frames, offline, taken, menu);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 400;
  SetHeadlessMode(1);
  // A linked copy: the run writes its data files and log there, never into
  // the folder the build laid out.
  SetGameFolder(GameFolderCopy(HZ_GAME_DIR));
  if (StartUpGame() != 0) {
    std::printf("the game did not start in %s\n", HZ_GAME_DIR);
    return 1;
  }
  SetNetBindAddress("127.0.0.2");
  gHost = OpenUdpSocket(kPort);
  SetNetBindAddress("127.0.0.1");
  NetConnection.port = kPort;
  NetConnection.udpSocket = OpenUdpSocket(kPort);
  if (gHost < 0 || NetConnection.udpSocket < 0) {
    std::printf("no loopback sockets on port %d\n", kPort);
    return 1;
  }
  NetPeers[0] = Ipv4Address{127, 0, 0, 2};
  NetRole = 2;
  InstallMatchHooks();
  InstallNetMatchHandlers();
  BroadcastSeatCharacter(1, 1);
  BroadcastSeatCharacter(6, 2);
  NetTransportSettings.silenceLimitMs = 1 << 30;
  NetTransportSettings.waitLimitMs = 1 << 30;
  StartNetLink();
  StartClientHand();
  NetMatchState = NET_MATCH_INTRO;
  RunNetMatchScene();  // the table's pictures

  const FrameRound best = BestRound(5, [&] { return MeasureRound(frames); });
  PrintFrameRound(best, "offline two-seat claim menu frame:", "network frame taking the callable discard:",
                  "network frame with the claim menu:", 2000);
  StopNetLink();
  ShutDownGame();
  return 0;
}
