// The relay of net_relay_core.h as a program of its own, for peers that are
// programs of their own.
//
//   net_relay --port P [--seed N] [--loss 0.2] [--dup 0.05] [--reorder 0.1]
//             [--delay-ms 5] [--flood PER_SECOND] [--flood-stranger-only 1] [--flood-forged-only 1]
//             [--flood-to LAST] [--flood-acks 1] [--flood-face 12|13|14]
//             [--limit-seconds S]
//
// It runs until its time limit or until it is ended (SIGTERM); it prints
// what it did, the flood's rate reached among it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net_relay_core.h"

namespace {
volatile std::sig_atomic_t gEnd = 0;
}

int main(int argc, char** argv) {
  RelayOptions o;
  int limitSeconds = 120;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    const char* v = argv[i + 1];
    if (k == "--port") o.port = std::atoi(v);
    else if (k == "--seed") o.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
    else if (k == "--loss") o.loss = std::atof(v);
    else if (k == "--dup") o.dup = std::atof(v);
    else if (k == "--reorder") o.reorder = std::atof(v);
    else if (k == "--delay-ms") o.delayMs = std::atoi(v);
    else if (k == "--flood") o.flood = std::atoi(v);
    else if (k == "--flood-stranger-only") o.strangerOnly = std::atoi(v) != 0;
    else if (k == "--flood-forged-only") o.forgedOnly = std::atoi(v) != 0;
    else if (k == "--flood-to") o.floodTo = std::atoi(v);
    else if (k == "--flood-acks") o.acksOnly = std::atoi(v) != 0;
    else if (k == "--flood-face") o.floodFace = std::atoi(v);
    else if (k == "--limit-seconds") limitSeconds = std::atoi(v);
  }
  std::signal(SIGTERM, [](int) { gEnd = 1; });
  Relay relay(o);
  if (!relay.Open()) return 3;
  const double end = RelayNowMs() + limitSeconds * 1000.0;
  while (RelayNowMs() < end && !gEnd) {
    relay.Wait(1);
    relay.Step();
  }
  relay.StopFlood();
  std::printf("%s\n", relay.Counts().c_str());
  std::fflush(stdout);
  return 0;
}
