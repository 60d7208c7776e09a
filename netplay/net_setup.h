// The network set-up scene: choose to join or host, enter the host's address
// and the port, meet over TCP, then start the match.
#pragma once

#include <cstdint>

#include "platform/kit.h"

// NetSetupPage itself lives in frame_state.h.
enum NetSetupPageValue : int32_t {
  NET_PAGE_MODE = 1,   // choose to join or to host
  NET_PAGE_JOIN = 2,   // join a game someone hosts
  NET_PAGE_HOST = 3,   // host a game
  NET_PAGE_START = 4,  // the frame after the meeting: the match starts
};

// The host gives up waiting for its players this long after the last one
// joined (or the wait began).
inline constexpr int32_t NET_ACCEPT_TIMEOUT_MS = 120000;
// What a joining game writes first on its connection: the game and its wire
// version. A connection that has not sent it within the time-out takes no
// seat.
inline constexpr char NET_GREETING[] = "HARUKAZE-PAI NET 3\n";
inline constexpr int32_t NET_GREETING_TIMEOUT_MS = 5000;

void RunNetSetupScene();  // one frame of SCENE_NET_SETUP
void RunNetModePage();
void RunNetJoinPage();
void RunNetHostPage();
void StartNetMatch();
// Ends the host's wait: the listener and every unseated connection closed,
// and the match's sockets with them.
void CancelNetMeeting();
// Closes the match's TCP connections and its UDP socket.
void CloseNetSockets();
// Closes the meeting's TCP connections alone.
void CloseMeetingConnections();
void DrawAddressSpinners();
void DrawPortSpinners();

// The host's address from the digits, each octet taken modulo 256.
Ipv4Address AddressFromDigits();
