// A relay between network peers on loopback (a host and up to three
// clients), standing in for a poor network. Instance k binds 127.0.0.k and
// reaches the others at their faces 127.0.0.(10 + k) (the host, instance 1,
// at 127.0.0.11). The relay proxies the TCP meeting from the joiner's face
// and forwards datagrams with seeded loss, duplication, reordering past up
// to three later ones and delay; it can also flood the host with hostile
// datagrams.
//
//   net_relay --port P [--seed N] [--loss 0.2] [--dup 0.05] [--reorder 0.1]
//             [--delay-ms 5] [--flood PER_SECOND] [--limit-seconds S]
//
// It runs until its time limit or until it is ended; it prints what it did.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

struct Options {
  int port = 0;
  unsigned seed = 1;
  double loss = 0.2, dup = 0.05, reorder = 0.1;
  int delayMs = 5;
  int flood = 0;
  int limitSeconds = 120;
};

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

sockaddr_in Addr(int last, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl((127u << 24) | static_cast<unsigned>(last));
  return a;
}

int Bound(int type, int last, int port) {
  const int fd = socket(AF_INET, type | SOCK_NONBLOCK, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a = Addr(last, port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    std::perror("bind");
    std::exit(3);
  }
  return fd;
}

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

}  // namespace

int main(int argc, char** argv) {
  Options o;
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
    else if (k == "--limit-seconds") o.limitSeconds = std::atoi(v);
  }
  std::mt19937 rng(o.seed);
  std::uniform_real_distribution<double> unit(0, 1);

  // Faces: 11 stands for the host (instance 1), 12..14 for the clients.
  constexpr int kFaces = 4;
  int face[kFaces];
  for (int f = 0; f < kFaces; ++f) face[f] = Bound(SOCK_DGRAM, 11 + f, o.port);
  const int listener = Bound(SOCK_STREAM, 11, o.port);
  listen(listener, 8);
  const int stranger = Bound(SOCK_DGRAM, 9, o.port);  // no instance's address

  std::vector<Held> held;
  std::vector<Pipe> pipes;
  std::vector<int> joinedFaces;
  long forwarded = 0, dropped = 0, doubled = 0, reordered = 0, flooded = 0;
  const double end = NowMs() + o.limitSeconds * 1000.0;
  double nextFlood = NowMs();
  char buf[2048];

  auto forward = [&](const Held& h) {
    sockaddr_in to = Addr(h.toLast, o.port);
    sendto(face[h.fromFace - 11], h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  };

  while (NowMs() < end) {
    std::vector<pollfd> fds = {{listener, POLLIN, 0}};
    for (int f : face) fds.push_back({f, POLLIN, 0});
    for (const Pipe& p : pipes) {
      fds.push_back({p.a, POLLIN, 0});
      fds.push_back({p.b, POLLIN, 0});
    }
    poll(fds.data(), fds.size(), 1);

    // The meeting: a joiner reaches the host's face; the host sees it come
    // from the joiner's own face.
    sockaddr_in joinerAddr{};
    socklen_t joinerLen = sizeof joinerAddr;
    const int joiner = accept4(listener, reinterpret_cast<sockaddr*>(&joinerAddr), &joinerLen, SOCK_NONBLOCK);
    const int joinerLast = static_cast<int>(ntohl(joinerAddr.sin_addr.s_addr) & 0xFF);
    if (joiner >= 0 && (joinerLast < 2 || joinerLast > kFaces)) {
      close(joiner);
    } else if (joiner >= 0) {
      const int up = Bound(SOCK_STREAM, 10 + joinerLast, 0);
      joinedFaces.push_back(10 + joinerLast);
      const int flags = fcntl(up, F_GETFL);
      fcntl(up, F_SETFL, flags & ~O_NONBLOCK);
      sockaddr_in host = Addr(1, o.port);
      if (connect(up, reinterpret_cast<sockaddr*>(&host), sizeof host) == 0) {
        fcntl(up, F_SETFL, flags);
        pipes.push_back({joiner, up});
      } else {
        close(joiner);
        close(up);
      }
    }
    for (size_t i = 0; i < pipes.size();) {
      bool closed = false;
      for (int side = 0; side < 2; ++side) {
        const int from = side == 0 ? pipes[i].a : pipes[i].b;
        const int to = side == 0 ? pipes[i].b : pipes[i].a;
        const ssize_t n = recv(from, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) ::send(to, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) closed = true;
      }
      if (closed) {
        close(pipes[i].a);
        close(pipes[i].b);
        pipes.erase(pipes.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }

    // Datagrams: what instance i sends to face 10 + j goes to instance j
    // from face 10 + i.
    for (int f = 0; f < kFaces; ++f) {
      for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = recvfrom(face[f], buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) break;
        const int fromLast = static_cast<int>(ntohl(from.sin_addr.s_addr) & 0xFF);
        if (fromLast < 1 || fromLast > kFaces) continue;
        Held h;
        h.fromFace = 10 + fromLast;
        h.toLast = f + 1;
        if (h.toLast == fromLast) continue;
        h.bytes.assign(buf, static_cast<size_t>(n));
        if (unit(rng) < o.loss) {
          ++dropped;
          continue;
        }
        h.dueMs = NowMs() + (o.delayMs > 0 ? unit(rng) * o.delayMs : 0);
        if (unit(rng) < o.reorder) {
          h.passLeft = 1 + static_cast<int>(rng() % 3);
          ++reordered;
        }
        held.push_back(h);
        if (unit(rng) < o.dup) {
          Held copy = h;
          copy.passLeft = -1;
          copy.dueMs += o.delayMs;
          held.push_back(copy);
          ++doubled;
        }
      }
    }
    const double now = NowMs();
    for (size_t i = 0; i < held.size();) {
      Held& h = held[i];
      if (h.passLeft < 0 && h.dueMs <= now) {
        forward(h);
        ++forwarded;
        for (Held& other : held)
          if (other.passLeft > 0 && other.toLast == h.toLast) --other.passLeft;
        held.erase(held.begin() + static_cast<long>(i));
        continue;
      }
      if (h.passLeft == 0) h.passLeft = -1;
      // A held one whose later ones never come goes after a while anyway.
      if (h.passLeft > 0 && now - h.dueMs > 50) h.passLeft = -1;
      ++i;
    }

    // Hostile datagrams at the host: random bytes, texts with bad fields,
    // 150-value texts, from a stranger and from the clients' faces with
    // numbers out of turn.
    if (o.flood > 0) {
      while (nextFlood <= now) {
        nextFlood += 1000.0 / o.flood;
        // From the client's face the numbers are never ones the stream could
        // take (a forged message with the right number is the real one, as
        // far as any receiver can tell); a stranger may use any.
        const bool fromFace = rng() % 2 == 0;
        const std::string number =
            fromFace ? std::to_string(100 + rng() % 900) : std::to_string(rng() % 99 + 1);
        std::string d;
        switch (rng() % 5) {
          case 0: {
            d.resize(rng() % 601);
            for (char& c : d) c = static_cast<char>(rng());
            break;
          }
          case 1: d = "12,99,1,0,0,0," + number; break;
          case 2:
            for (int v = 0; v < 150; ++v) d += (v ? "," : "") + std::to_string(rng() % 50);
            break;
          case 3: d = "11,5,1,3,5,0," + number; break;
          default: d = "99," + std::to_string(rng() % 8) + ",0,0,0,0," + number; break;
        }
        sockaddr_in to = Addr(1, o.port);
        // The faces of the clients that met the host: the ones it listens to.
        const int seated = static_cast<int>(joinedFaces.size());
        const int clientFace = seated == 0 ? 12 : joinedFaces[seated == 1 ? 0 : rng() % seated];
        const int client = fromFace ? face[clientFace - 11] : stranger;
        sendto(client, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        ++flooded;
      }
    } else {
      nextFlood = now;
    }
  }
  std::printf("forwarded %ld dropped %ld doubled %ld reordered %ld flooded %ld\n", forwarded, dropped, doubled,
              reordered, flooded);
  return 0;
}
