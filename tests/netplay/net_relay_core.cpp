#include "net_relay_core.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>

double RelayNowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

namespace {

sockaddr_in Addr(int last, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl((127u << 24) | static_cast<unsigned>(last));
  return a;
}

}  // namespace

Relay::Relay(const RelayOptions& options) : o_(options), rng_(options.seed) {}

Relay::~Relay() {
  StopFlood();
  for (int f : face_)
    if (f >= 0) close(f);
  if (listener_ >= 0) close(listener_);
  if (stranger_ >= 0) close(stranger_);
  for (const Pipe& p : pipes_) {
    close(p.a);
    close(p.b);
  }
}

bool RelayStrangerFaceTaken(int port) {
  const int probe = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl((127u << 24) | 9u);
  const bool taken = bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno == EADDRINUSE;
  close(probe);
  return taken;
}

int Relay::Bound(int type, int last, int port) {
  const int fd = socket(AF_INET, type | SOCK_NONBLOCK, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Room for a stall of the relay: what the peers send meanwhile waits
  // rather than being dropped by the system.
  const int room = 1 << 20;
  if (type == SOCK_DGRAM) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  sockaddr_in a = Addr(last, port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    std::perror("bind");
    close(fd);
    return -1;
  }
  return fd;
}

bool Relay::Open() {
  // Faces: 11 stands for the host (instance 1), 12..14 for the clients.
  for (int f = 0; f < kFaces; ++f)
    if ((face_[f] = Bound(SOCK_DGRAM, 11 + f, o_.port)) < 0) return false;
  if ((listener_ = Bound(SOCK_STREAM, 11, o_.port)) < 0) return false;
  listen(listener_, 8);
  stranger_ = Bound(SOCK_DGRAM, 9, o_.port);  // no instance's address
  if (stranger_ < 0) return false;
  if (o_.flood > 0) {
    floodOn_ = true;
    flooder_ = std::thread(&Relay::FloodLoop, this);
  }
  return true;
}

// The listener, the faces, then both ends of each meeting in order.
void Relay::Watched(std::vector<pollfd>& fds) const {
  fds.clear();
  fds.push_back({listener_, POLLIN, 0});
  for (int f : face_) fds.push_back({f, POLLIN, 0});
  for (const Pipe& p : pipes_) {
    fds.push_back({p.a, POLLIN, 0});
    fds.push_back({p.b, POLLIN, 0});
  }
}

void Relay::Wait(int ms) {
  std::vector<pollfd> fds;
  Watched(fds);
  poll(fds.data(), fds.size(), ms);
}

void Relay::Step() {
  std::vector<pollfd> fds;
  Watched(fds);
  poll(fds.data(), fds.size(), 0);
  // A meeting's bytes go across before a new meeting is taken, so the pipes
  // still stand where the poll saw them.
  size_t at = 1 + kFaces;
  std::vector<Pipe> open;
  for (const Pipe& p : pipes_) {
    const bool ready = fds[at].revents != 0 || fds[at + 1].revents != 0;
    at += 2;
    if (ready && !Carry(p)) {
      close(p.a);
      close(p.b);
    } else {
      open.push_back(p);
    }
  }
  pipes_.swap(open);
  if (fds[0].revents & POLLIN) Meet();
  for (int f = 0; f < kFaces; ++f)
    if (fds[1 + f].revents & POLLIN) TakeDatagrams(f);
  Release(RelayNowMs());
}

// The meeting: a joiner reaches the host's face; the host sees it come from
// the joiner's own face.
void Relay::Meet() {
  sockaddr_in joinerAddr{};
  socklen_t joinerLen = sizeof joinerAddr;
  const int joiner = accept4(listener_, reinterpret_cast<sockaddr*>(&joinerAddr), &joinerLen, SOCK_NONBLOCK);
  if (joiner < 0) return;
  const int joinerLast = static_cast<int>(ntohl(joinerAddr.sin_addr.s_addr) & 0xFF);
  if (joinerLast < 2 || joinerLast > kFaces) {
    close(joiner);
    return;
  }
  const int up = Bound(SOCK_STREAM, 10 + joinerLast, 0);
  if (up < 0) {
    close(joiner);
    return;
  }
  joinedFaces_ |= 1u << (joinerLast - 1);
  const int flags = fcntl(up, F_GETFL);
  fcntl(up, F_SETFL, flags & ~O_NONBLOCK);
  sockaddr_in host = Addr(1, o_.port);
  if (connect(up, reinterpret_cast<sockaddr*>(&host), sizeof host) == 0) {
    fcntl(up, F_SETFL, flags);
    pipes_.push_back({joiner, up});
  } else {
    close(joiner);
    close(up);
  }
}

// False once either end has closed.
bool Relay::Carry(const Pipe& p) {
  char buf[2048];
  bool open = true;
  for (int side = 0; side < 2; ++side) {
    const int from = side == 0 ? p.a : p.b;
    const int to = side == 0 ? p.b : p.a;
    const ssize_t n = recv(from, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) ::send(to, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) open = false;
  }
  return open;
}

// What instance i sends to face 10 + j goes to instance j from face 10 + i.
void Relay::TakeDatagrams(int f) {
  char buf[2048];
  for (;;) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = recvfrom(face_[f], buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) break;
    const int fromLast = static_cast<int>(ntohl(from.sin_addr.s_addr) & 0xFF);
    if (fromLast < 1 || fromLast > kFaces) continue;
    Held h;
    h.fromFace = 10 + fromLast;
    h.toLast = f + 1;
    if (h.toLast == fromLast) continue;
    h.bytes.assign(buf, static_cast<size_t>(n));
    if (unit_(rng_) < o_.loss) {
      ++dropped;
      continue;
    }
    h.dueMs = RelayNowMs() + (o_.delayMs > 0 ? unit_(rng_) * o_.delayMs : 0);
    if (unit_(rng_) < o_.reorder) {
      h.passLeft = 1 + static_cast<int>(rng_() % 3);
      ++reordered;
    }
    held_.push_back(h);
    if (unit_(rng_) < o_.dup) {
      Held copy = h;
      copy.passLeft = -1;
      copy.dueMs += o_.delayMs;
      held_.push_back(copy);
      ++doubled;
    }
  }
}

void Relay::Release(double now) {
  for (size_t i = 0; i < held_.size();) {
    Held& h = held_[i];
    if (h.passLeft < 0 && h.dueMs <= now) {
      Forward(h);
      ++forwarded;
      for (Held& other : held_)
        if (other.passLeft > 0 && other.toLast == h.toLast) --other.passLeft;
      held_.erase(held_.begin() + static_cast<long>(i));
      continue;
    }
    if (h.passLeft == 0) h.passLeft = -1;
    // A held one whose later ones never come goes after a while anyway.
    if (h.passLeft > 0 && now - h.dueMs > 50) h.passLeft = -1;
    ++i;
  }
}

void Relay::Forward(const Held& h) {
  sockaddr_in to = Addr(h.toLast, o_.port);
  sendto(face_[h.fromFace - 11], h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

// Hostile datagrams at the host: random bytes, texts with bad fields,
// 150-value texts, empty ones, from a stranger and from the clients' faces
// with numbers out of turn. They are made once, into a pool the sender goes
// round, so that what the flood costs is the system's work on each datagram
// rather than the making of it.
void Relay::FloodLoop() {
  std::mt19937 rng(o_.seed * 7919u + 1u);
  const bool acksOnly = o_.acksOnly;
  auto make = [&rng, acksOnly](bool fromFace) {
    if (fromFace && acksOnly) return "99," + std::to_string(rng() % 8) + ",0,0,0,0," + std::to_string(rng() % 99 + 1);
    // From a client's face the numbers are never ones the stream could
    // take (a forged message with the right number is the real one, as far
    // as any receiver can tell); a stranger may use any.
    const std::string number = fromFace ? std::to_string(100 + rng() % 900) : std::to_string(rng() % 99 + 1);
    std::string d;
    switch (rng() % 6) {
      case 5: break;  // an empty datagram
      case 0: {
        d.resize(rng() % 601);
        for (char& c : d) c = static_cast<char>(rng());
        break;
      }
      case 1: d = "12,99,1,0,0,0," + number; break;
      case 2:
        for (int v = 0; v < 150; ++v) {
          if (v > 0) d += ',';
          d += std::to_string(rng() % 50);
        }
        break;
      case 3: d = "11,5,1,3,5,0," + number; break;
      default: d = "99," + std::to_string(rng() % 8) + ",0,0,0,0," + number; break;
    }
    return d;
  };
  constexpr int kPool = 4096, kBatch = 64;
  std::vector<std::string> strangers(kPool), forged(kPool);
  for (int i = 0; i < kPool; ++i) {
    strangers[i] = make(false);
    forged[i] = make(true);
  }
  sockaddr_in to = Addr(o_.floodTo, o_.port);
  mmsghdr msgs[kBatch]{};
  iovec iov[kBatch]{};
  for (int i = 0; i < kBatch; ++i) {
    msgs[i].msg_hdr.msg_name = &to;
    msgs[i].msg_hdr.msg_namelen = sizeof to;
    msgs[i].msg_hdr.msg_iov = &iov[i];
    msgs[i].msg_hdr.msg_iovlen = 1;
  }
  const double perMs = o_.flood / 1000.0;
  // Owed datagrams: earned at the rate, spent as sent. A sender the machine
  // left waiting catches up on at most 100 ms of it; beyond that the
  // machine cannot give the rate, and the rate reached says so.
  double owed = 0, last = RelayNowMs();
  floodStartMs_ = last;
  floodLastMs_ = last;
  size_t at = 0;
  while (floodOn_.load(std::memory_order_relaxed)) {
    const double now = RelayNowMs();
    owed = std::min(owed + (now - last) * perMs, std::max(perMs * 100, static_cast<double>(kBatch)));
    last = now;
    if (owed < kBatch) {
      const double waitMs = (kBatch - owed) / perMs;
      timespec t{static_cast<time_t>(waitMs / 1000), static_cast<long>(std::fmod(waitMs, 1000.0) * 1e6)};
      nanosleep(&t, nullptr);
      continue;
    }
    // One batch from one sender: the stranger, or (unless the flood is the
    // stranger's alone) now and then the face of a client that met the host.
    int from = stranger_;
    const std::vector<std::string>* pool = &strangers;
    const unsigned seated = joinedFaces_.load(std::memory_order_relaxed);
    if (o_.floodFace != 0) {
      // One client's face alone, from when its client is seated.
      const int face = o_.floodFace - 11;
      if ((seated >> face & 1u) == 0) {
        owed = 0;
        floodStartMs_ = now;  // the rate reached counts from the first batch sent
        floodLastMs_ = now;
        const timespec t{0, 1000000};
        nanosleep(&t, nullptr);
        continue;
      }
      from = face_[face];
      pool = &forged;
    } else if (o_.forgedOnly || (!o_.strangerOnly && rng() % 2 == 0)) {
      int face = 1;  // 12 until a client has met the host
      if (seated != 0)
        do face = static_cast<int>(rng() % kFaces);
        while ((seated >> face & 1u) == 0);
      from = face_[face];
      pool = &forged;
    }
    for (int i = 0; i < kBatch; ++i) {
      const std::string& d = (*pool)[at++ % kPool];
      iov[i].iov_base = const_cast<char*>(d.data());
      iov[i].iov_len = d.size();
    }
    const int sent = sendmmsg(from, msgs, kBatch, 0);
    if (sent > 0) {
      owed -= sent;
      flooded.fetch_add(sent, std::memory_order_relaxed);
      floodLastMs_ = RelayNowMs();
    } else {
      const timespec t{0, 200000};  // the send queue is full: a moment for it to drain
      nanosleep(&t, nullptr);
    }
  }
}

void Relay::StopFlood() {
  floodOn_ = false;
  if (flooder_.joinable()) flooder_.join();
}

double Relay::FloodRate() const {
  const double ms = floodLastMs_.load() - floodStartMs_.load();
  return ms > 0 ? flooded.load() * 1000.0 / ms : 0;
}

std::string Relay::Counts() const {
  char line[200];
  std::snprintf(line, sizeof line, "forwarded %ld dropped %ld doubled %ld reordered %ld flooded %ld at %.0f a second",
                forwarded, dropped, doubled, reordered, flooded.load(), FloodRate());
  return line;
}
