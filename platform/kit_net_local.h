// kit_net_local.h - the records of the kit's sockets.
//
// TCP connections and UDP sockets are handles of their own kinds over one
// table of descriptors each; the one listener of the network meeting has no
// handle. Every socket is non-blocking: the game polls once a frame; a UDP
// socket narrowed to its peers also has a reader thread of its own that takes
// what arrives into the kit's queues between the game's reads.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit_internal.h"

struct UdpReader;  // kit_net.cpp

struct KitSocket {
  int fd = -1;
  uint32_t localAddr = 0;                  // network order, as bound
  int localPort = 0;                       // UDP: the port bound
  Ipv4Address peer{};                      // TCP: the other end
  // UDP narrowed to its peers: fd takes the first peer's datagrams, these
  // the others' (sockets on the same address and port); -1 unused.
  int peerFds[2] = {-1, -1};
  // Narrowed: the peers fd and peerFds[k - 1] are connected to, network
  // order. Each peer's datagrams leave by its own descriptor, so that the
  // error a dead peer's address sends back lands there and refuses no other
  // peer's next datagram.
  uint32_t peerAddrs[3] = {};
  int narrowedPort = 0;         // the peers' port it is narrowed to
  UdpReader* reader = nullptr;  // narrowed: the reader thread and its queues
};

struct KitNetState {
  bool tablesReady = false;
  KitHandleTable tcpHandles;
  KitHandleTable udpHandles;
  std::vector<KitSocket> tcp;              // indexed by handle slot
  std::vector<KitSocket> udp;
  int listenFd = -1;
  uint32_t bindAddr = 0;                   // network order; 0 = any local address
  int receiveRoomAsked = 0;                // tests: the room a socket asks for; 0 = the kit's own
  bool receiveRoomLogged = false;          // the system's smaller grant is logged once
};

extern KitNetState gKitNet;

constexpr int KIT_CONNECT_TIMEOUT_MS = 2000;
constexpr int KIT_CONNECT_SLICE_MS = 10;    // events are handled between slices of the wait
