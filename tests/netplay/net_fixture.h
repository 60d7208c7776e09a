// A headless kit with this side's socket on 127.0.0.1 and a bare far side
// on 127.0.0.2 (the match's peer), both on one port.
#pragma once

#include <functional>
#include <string>

#include "netplay/netplay_state.h"
#include "tests/support/headless.h"

// Tests run in parallel processes, and other runs of the suite beside
// them: port n (0..7) of this process's own block (support/test_ports.h).
int TestPort(int n);

class NetTest : public headless::KitTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sends raw bytes from the far side (or from another loopback address).
  void SendFromPeer(const std::string& bytes, int size = -1);
  void SendFrom(const char* address, const std::string& bytes);
  // A numbered message from the far side: its values, then the number.
  void SendNumbered(const std::string& valuesWithoutNumber, int32_t number);
  // The next datagram the far side got: its text up to the zero and its
  // size; size -1 when nothing came.
  std::string TakeAtPeer(int* size = nullptr);

  int peer_ = -1;
};

Ipv4Address Loopback(int last);

// This side a client on 127.0.0.1 with its link started, the host's bare
// socket on 127.0.0.2 (returned; -1 when it could not be opened).
int OpenClientLink();

// Checks `ready` again and again until it holds, or until a real-time
// deadline that only a stuck peer reaches; true when it held. Tests wait on
// what they need (a datagram read, a seat taken), never a fixed time.
inline constexpr double kStuckPeerSeconds = 60.0;
bool WaitFor(const std::function<bool()>& ready, double seconds = kStuckPeerSeconds);
// The same with the transport's service run before each check: what the
// far side sent reaches this side's streams.
bool ServiceUntil(const std::function<bool()>& ready);
