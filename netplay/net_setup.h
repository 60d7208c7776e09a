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
// seat. Every build's greeting starts with the prefix: one that differs
// only after it is another build of this game, and is told so.
inline constexpr char NET_GREETING[] = "HARUKAZE-PAI NET 4\n";
inline constexpr char NET_GREETING_PREFIX[] = "HARUKAZE-PAI NET ";
inline constexpr int32_t NET_GREETING_TIMEOUT_MS = 2000;
// The host's words on the meeting connection, a line each (WIRE.md,
// section 1). Both sides write the heartbeat, an empty line, every 2 s.
inline constexpr char NET_WORD_SEATED[] = "SEATED\n";
inline constexpr char NET_WORD_BUILD[] = "REFUSED BUILD\n";
inline constexpr char NET_WORD_FULL[] = "REFUSED FULL\n";
inline constexpr char NET_WORD_ADDRESS[] = "REFUSED ADDRESS\n";
inline constexpr char NET_WORD_LATE[] = "REFUSED LATE\n";
inline constexpr char NET_WORD_CLOSED[] = "REFUSED CLOSED\n";
inline constexpr char NET_WORD_HEARTBEAT[] = "\n";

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
// The host, once its table is full and until it leaves the match: each
// join that comes is told the table is full, and closed.
void TurnAwayLateJoins();
// A client waiting for its first deal: hears its host on the meeting
// connection and sends its own heartbeat there. A closed connection ends
// the link as the host's leaving, a silent one as the host's silence.
void WatchMeetingConnection();
void DrawAddressSpinners();
void DrawPortSpinners();

// The host's address from the digits, each octet taken modulo 256.
Ipv4Address AddressFromDigits();
