// The busiest four-seat network frames against the offline four-seat frame,
// headless with drawing on, on one table: seat 2 throws the 5m it drew, the
// host may pon it, seat 3 chi it and seat 4 win on it.
//
//   bench_net_four_frame [frames per round]     default 300
//
// 1. The host's frame that takes seat 2's discard in through the socket:
//    read, checked, acknowledged, handed over and applied, every seat's call
//    options found, the callable form sent to seats 3 and 4 with their own
//    options, seat 2 acknowledged, and the host's claim menu opened.
// 2. The frame after it: the host's claim menu drawn, the transport
//    serviced with seat 2's copy of the discard come again (its
//    acknowledgement lost) read, checked and acknowledged once more.
// Baseline: the offline four-seat claim menu frame over the same table.
// Every frame is timed alone after the hand is set up again outside the
// timing; the best of five rounds counts, as the machine is shared.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "frame/startup.h"
#include "match/four_seat_play.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "netplay/net_checks.h"
#include "netplay/net_four_seat.h"
#include "netplay/net_match.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "rules/wall_draws.h"

#include "bench/support/frame_rounds.h"
#include "bench/support/per_second.h"
#include "tests/support/game_folder_copy.h"
#include "tests/support/test_ports.h"

namespace {

// A block of loopback ports of this process's own, taken as the tests take
// theirs: no test, nor another benchmark, binds them meanwhile.
const int kPort = TestPortBase();
int gClients[5] = {-1, -1, -1, -1, -1};

constexpr TileCode kOffered = 5;  // 5m
constexpr TileCode kHostDraw = 43;

// Hands by network seat: the host holds a pair of 5m, seat 3 a 3m-4m for
// the chi, seat 4 waits on 5m and 8m with a triplet of white; seat 2 holds
// nothing anyone wants.
const std::vector<std::vector<TileCode>> kHands = {
    {5, 5, 11, 14, 17, 21, 24, 27, 31, 33, 35, 37, 29},
    {1, 9, 12, 15, 18, 22, 25, 28, 31, 33, 35, 37, 19},
    {3, 4, 12, 15, 18, 22, 25, 28, 31, 33, 35, 37, 9},
    {6, 7, 11, 12, 13, 21, 22, 23, 39, 39, 39, 41, 41},
};

// The wall: the hands, the host's draw, seat 2's 5m, then what is left.
void RigWall() {
  int32_t left[TILE_COUNT_CELLS] = {};
  for (TileCode c = 1; c < TILE_COUNT_CELLS; ++c) left[c] = IsPlainTile(c) ? 4 : 0;
  int slot = 0;
  auto put = [&](TileCode c) {
    NetDealWall[slot++] = c;
    --left[c];
  };
  for (const auto& hand : kHands)
    for (TileCode c : hand) put(c);
  put(kHostDraw);
  put(kOffered);
  for (TileCode c = 1; c < TILE_COUNT_CELLS; ++c)
    while (left[c] > 0) put(c);
  for (int s = 0; s < WALL_TILES; ++s) BroadcastWallTile(NetDealWall[s], s);
}

void DrainClients() {
  char sink[600];
  for (int32_t seat = 2; seat <= 4; ++seat)
    while (IsUdpDatagramWaiting(gClients[seat]) == 1)
      ReceiveUdpDatagram(gClients[seat], nullptr, nullptr, sink, sizeof sink, 0);
}

// The clients acknowledge every numbered message the host sent them, as
// live peers do within a frame or two, and the host takes the
// acknowledgements in outside the timing. Left unacknowledged, the host's
// earlier messages would stay in flight and the callable form would queue
// behind them, so the measured frame would re-send old messages instead of
// sending it.
bool HostHasUnacknowledged() {
  for (int32_t slot = 0; slot < 3; ++slot)
    if (NetStreams[slot].outCount != 0) return true;
  return false;
}

void ClientsAcknowledge() {
  char text[600];
  // Each acknowledgement lets the host send the next queued message.
  for (int pass = 0; pass < 50 && HostHasUnacknowledged(); ++pass) {
    for (int32_t seat = 2; seat <= 4; ++seat) {
      int size;
      while ((size = ReceiveUdpDatagram(gClients[seat], nullptr, nullptr, text, sizeof text - 1, 0)) > 0) {
        text[size] = '\0';
        int32_t values[NET_MAX_VALUES] = {};
        int32_t count = 0;
        for (char* at = text; count < NET_MAX_VALUES && *at != '\0' && *at != '\n';) {
          values[count++] = static_cast<int32_t>(std::strtol(at, &at, 10));
          if (*at == ',') ++at;
        }
        if (count == 0 || values[0] == NET_ACK || values[count - 1] < 1) continue;
        const uint8_t messageClass = count == NET_SHORT_COUNT ? NET_CLASS_SHORT : NET_CLASS_MEDIUM;
        char ack[NET_SHORT_DATAGRAM] = {};
        std::snprintf(ack, sizeof ack, "%d,%d,0,0,0,0,%d", static_cast<int>(NET_ACK),
                      static_cast<int>(NetAckIndexOf(messageClass, values)), static_cast<int>(values[count - 1]));
        SendUdpDatagram(gClients[seat], Ipv4Address{127, 0, 0, 1}, kPort, ack, sizeof ack);
      }
    }
    RunNetService();
  }
  if (HostHasUnacknowledged()) {
    std::printf("the host's messages were not all acknowledged\n");
    std::exit(1);
  }
  DrainClients();
}

// The host throws its drawn tile; nobody may call it.
int32_t HostThrowsItsDraw(int32_t menu) { return menu == NET_MENU_TURN ? DISCARD_DRAWN_TILE_SLOT : CLAIM_PASS; }

// The hand dealt again and played up to seat 2's draw.
void StartHandToSeatTwo() {
  DrainClients();
  StartNetLink();
  RigWall();
  NetMatchState = NET_MATCH_HAND_START_FOUR_SEAT;
  RunNetMatchScene();
  NetAutoplay.fourSeatChoice = HostThrowsItsDraw;
  for (int i = 0; i < 20 && !(NetFourSeatTurn.seatToMove == 2 && NetFourSeatTurn.phase == TURN_DRAW_NEXT); ++i)
    RunFourSeatNetFrame();
  NetAutoplay.fourSeatChoice = nullptr;
  if (NetFourSeatTurn.seatToMove != 2) {
    std::printf("the host's first turn did not pass to seat 2\n");
    std::exit(1);
  }
  ClientsAcknowledge();
  // The host's frame waiting for seat 2's move: the frame timed next comes,
  // as the other two do, straight after a frame over the same table rather
  // than after the deal's loading.
  RunFourSeatNetFrame();
}

// Seat 2's discard of the 5m it drew, numbered `number`.
void SeatTwoDiscards(int32_t number) {
  char text[NET_SHORT_DATAGRAM] = {};
  std::snprintf(text, sizeof text, "12,%d,1,%d,0,0,%d", kOffered, kOffered, static_cast<int>(number));
  SendUdpDatagram(gClients[2], Ipv4Address{127, 0, 0, 1}, kPort, text, sizeof text);
}

// Loopback hands the datagram over within the send, so this rarely loops; it
// waits without giving the processor away, as a sleep would let other work
// run and leave the network frame colder than the offline one.
void AwaitHostDatagram() {
  while (IsUdpDatagramWaiting(NetConnection.udpSocket) != 1) {
  }
}

FrameRound MeasureRound(int frames) {
  double taken = 0, menu = 0, offline = 0;
  for (int f = 0; f < 2 * frames; ++f) {
    StartHandToSeatTwo();
    const int32_t number = NetStreams[0].expected;
    SeatTwoDiscards(number);
    AwaitHostDatagram();
    double t0 = CpuNow();
    RunFourSeatNetFrame();
    double t1 = CpuNow();
    if (f % 2 == 0) taken += t1 - t0;
    if (NetFourSeatTurn.phase != TURN_CLAIMS || NetFourSeatTurn.seatToMove != NET_ROLE_HOST ||
        !NetClaimTable.answerOwed[3] || !NetClaimTable.answerOwed[4]) {
      std::printf("seat 2's discard did not open the host's claim menu with seats 3 and 4 asked"
                  " (phase %d, seat to move %d, owed %d %d, state %d)\n",
                  static_cast<int>(NetFourSeatTurn.phase), static_cast<int>(NetFourSeatTurn.seatToMove),
                  static_cast<int>(NetClaimTable.answerOwed[3]), static_cast<int>(NetClaimTable.answerOwed[4]),
                  static_cast<int>(NetMatchState));
      std::exit(1);
    }
    if (f % 2 == 0) {
      SeatTwoDiscards(number);
      AwaitHostDatagram();
      t0 = CpuNow();
      RunFourSeatNetFrame();
      t1 = CpuNow();
      menu += t1 - t0;
      if (QueuedNetMessages() != 0) {
        std::printf("seat 2's copy was taken twice\n");
        std::exit(1);
      }
    } else {
      StopNetLink();
      gFourSeat.netGame = 0;
      gFourSeat.netChiOnly = 0;
      BroadcastActingSeat(1);
      BroadcastTurnPhase(TURN_CLAIMS);
      t0 = CpuNow();
      RunFourSeatHandFrame();
      t1 = CpuNow();
      offline += t1 - t0;
      gFourSeat.netGame = 1;
      gFourSeat.netChiOnly = 1;
    }
    if (NetFourSeatTurn.phase != TURN_CLAIMS) {
      std::printf("the claim menu did not wait for the player\n");
      std::exit(1);
    }
  }
  return RoundOf(frames, offline, taken, menu);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  SetHeadlessMode(1);
  // A linked copy: the run writes its data files and log there, never into
  // the folder the build laid out.
  SetGameFolder(GameFolderCopy(HZ_GAME_DIR));
  if (StartUpGame() != 0) {
    std::printf("the game did not start in %s\n", HZ_GAME_DIR);
    return 1;
  }
  // The set-up's waits (the dice, the menus' pauses) pass at once.
  SetHeadlessClockFactor(100000);
  for (int32_t seat = 2; seat <= 4; ++seat) {
    const std::string address = "127.0.0." + std::to_string(seat);
    SetNetBindAddress(address.c_str());
    gClients[seat] = OpenUdpSocket(kPort);
    NetPeers[seat - 2] = Ipv4Address{127, 0, 0, static_cast<unsigned char>(seat)};
  }
  SetNetBindAddress("127.0.0.1");
  NetConnection.port = kPort;
  NetConnection.udpSocket = OpenUdpSocket(kPort);
  if (gClients[2] < 0 || gClients[3] < 0 || gClients[4] < 0 || NetConnection.udpSocket < 0) {
    std::printf("no loopback sockets on port %d\n", kPort);
    return 1;
  }
  NetRole = NET_ROLE_HOST;
  NetFourSeatFlag = 1;
  NetPlayerCount = 4;
  InstallMatchHooks();
  InstallNetMatchHandlers();
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatCharacter(seat, seat);
  NetTransportSettings.silenceLimitMs = 1 << 30;
  NetTransportSettings.waitLimitMs = 1 << 30;
  // The clock runs 100,000 times fast for the set-up's waits; at that pace
  // every service run would re-send what is in flight and beat the heart,
  // which a live frame does at most once a second.
  NetTransportSettings.resendIntervalMs = 1 << 30;
  NetTransportSettings.heartbeatMs = 1 << 30;
  NetAutoplay.on = 1;
  StartNetLink();
  RigWall();
  NetMatchState = NET_MATCH_START_FOUR_SEAT;
  // The table is set up once every client's join is in (and the host's
  // list of the seats' characters has gone out): the three join first.
  for (int32_t seat = 2; seat <= 4; ++seat) {
    std::string join = std::to_string(NET_JOIN_SEAT2 + seat - 2) + ",1";
    // Piece by piece: "," + std::string trips a false -Wrestrict in GCC 12.
    for (int v = 2; v <= 41; ++v) {
      join += ',';
      join += std::to_string(v == 14 ? MATCH_START_POINTS : v == 15 ? seat : 0);
    }
    join += ",1";
    SendUdpDatagram(gClients[seat], Ipv4Address{127, 0, 0, 1}, kPort, join.data(), static_cast<int>(join.size()));
  }
  for (int step = 0; step < 1000 && NetMatchState == NET_MATCH_START_FOUR_SEAT; ++step)
    RunNetMatchScene();  // the joins, then the table's pictures and the dice
  if (NetMatchState == NET_MATCH_START_FOUR_SEAT) {
    std::printf("the match start did not take the three joins\n");
    return 1;
  }
  ClientsAcknowledge();

  const FrameRound best = BestRound(5, [&] { return MeasureRound(frames); });
  PrintFrameRound(best, "offline four-seat claim menu frame:", "host's frame taking seat 2's discard:",
                  "host's frame with the claim menu:", 1000);
  StopNetLink();
  ShutDownGame();
  return 0;
}
