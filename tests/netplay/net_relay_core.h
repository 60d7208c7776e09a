// A relay between network peers on loopback (a host and up to three
// clients), standing in for a poor network. Instance k binds 127.0.0.k and
// reaches the others at their faces 127.0.0.(10 + k) (the host, instance 1,
// at 127.0.0.11). The relay proxies the TCP meeting from the joiner's face
// and forwards datagrams with seeded loss, duplication, reordering past up
// to three later ones and delay; it can also flood the host with hostile
// datagrams.
//
// The flood has a sender of its own (a thread, batches of sendmmsg), so
// that however long a burst of it takes, the forwarding never waits behind
// it: a peer's datagram is passed on as soon as the relay is scheduled.
//
// The net_relay program steps it in a loop of its own. A test whose peers
// live in its own process steps it in that process's loop instead, so that
// a machine too busy to run the test stalls the peers and the relay
// together rather than starving one of them.
#pragma once

#include <poll.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

// The relay's clock: real milliseconds, from no fixed point.
double RelayNowMs();

// Whether a relay on `port` has bound its stranger's face (127.0.0.9). That
// face is bound last, so once it is taken every face of the relay is up.
bool RelayStrangerFaceTaken(int port);

struct RelayOptions {
  int port = 0;
  unsigned seed = 1;
  double loss = 0.2, dup = 0.05, reorder = 0.1;
  int delayMs = 5;
  int flood = 0;  // hostile datagrams a second at the host
  bool strangerOnly = false;  // the flood comes from the stranger's address alone
  // The flood comes from the seated clients' own addresses and port alone:
  // junk the host's connected sockets cannot tell from the clients' datagrams.
  bool forgedOnly = false;
  // Forged datagrams are well-formed acknowledgements ("99,k,0,0,0,0,n", k
  // 0..7, n 1..99), which pass every check of a datagram's own and differ
  // from the peer's only in acknowledging nothing it has in flight.
  bool acksOnly = false;
  // Forged datagrams come from this face alone (12..14, a client's), once its
  // client has met the host; 0: from any seated client's face.
  int floodFace = 0;
  int floodTo = 1;  // the last byte of the flood's 127.0.0.x (1 the host; another runs a control)
};

class Relay {
 public:
  explicit Relay(const RelayOptions& options);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // Binds the faces, the meeting's listener and the stranger (last, so a
  // bind of the stranger's address being refused means every face is up),
  // and starts the flood's sender. False, with the reason on stderr, when
  // an address is taken.
  bool Open();
  // Waits up to `ms` for something to arrive; Step does the work.
  void Wait(int ms);
  // One pass that never blocks: whatever has arrived is taken and
  // forwarded, whatever is due is released.
  void Step();
  // Ends the flood's sender (the destructor does too).
  void StopFlood();
  // "forwarded F dropped D doubled U reordered R flooded L at A a second"
  std::string Counts() const;
  // The flood's rate reached so far, datagrams a second over its sender's life.
  double FloodRate() const;

  long forwarded = 0, dropped = 0, doubled = 0, reordered = 0;
  std::atomic<long> flooded{0};

 private:
  struct Held {
    double dueMs = 0;
    int fromFace = 0;  // the face it leaves from (11..14)
    int toLast = 0;    // the instance it goes to (1..4)
    std::string bytes;
    int passLeft = -1;  // reordered: released after this many later ones
  };
  struct Pipe {
    int a = -1, b = -1;
  };
  static constexpr int kFaces = 4;

  int Bound(int type, int last, int port);
  void Watched(std::vector<pollfd>& fds) const;
  void Meet();
  bool Carry(const Pipe& p);
  void TakeDatagrams(int f);
  void Release(double now);
  void FloodLoop();
  void Forward(const Held& h);

  RelayOptions o_;
  std::mt19937 rng_;
  std::uniform_real_distribution<double> unit_{0, 1};
  int face_[kFaces] = {-1, -1, -1, -1};
  int listener_ = -1, stranger_ = -1;
  std::vector<Held> held_;
  std::vector<Pipe> pipes_;
  // Bit f: face 11 + f has a client that met the host (the flood's sender reads it).
  std::atomic<unsigned> joinedFaces_{0};
  std::thread flooder_;
  std::atomic<bool> floodOn_{false};
  std::atomic<double> floodStartMs_{0}, floodLastMs_{0};
};
