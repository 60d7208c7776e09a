// kit_net.cpp - TCP meeting and UDP datagrams on POSIX sockets.
//
// Sections:
//   1. Helpers: tables, addresses, descriptors
//   2. Bind address
//   3. TCP: listen, accept, connect, peer address
//   4. UDP: the reader of a narrowed socket, open, send, receive, waiting
//      test, batches
//   5. Shut-down
//
// Nothing here blocks: the listener and every socket are non-blocking, and
// ConnectTcp is the one wait, capped at two seconds and ended by a window
// close. The one thread besides the caller's is a narrowed socket's reader,
// which touches nothing but its own descriptors and queues, the queues under
// their lock.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/kit_net_local.h"

KitNetState gKitNet;

namespace {

// ---------------------------------------------------------------------------
// 1. Helpers
// ---------------------------------------------------------------------------

void EnsureNetTables() {
  if (gKitNet.tablesReady) return;
  KitHandleTableInit(gKitNet.tcpHandles, KIND_TCP);
  KitHandleTableInit(gKitNet.udpHandles, KIND_UDP);
  gKitNet.tcp.assign(KIT_MAX_SLOTS, KitSocket{});
  gKitNet.udp.assign(KIT_MAX_SLOTS, KitSocket{});
  gKitNet.tablesReady = true;
}

uint32_t ToNetworkOrder(Ipv4Address ip) {
  const unsigned char b[4] = {ip.d1, ip.d2, ip.d3, ip.d4};
  uint32_t v;
  std::memcpy(&v, b, 4);
  return v;
}

Ipv4Address FromNetworkOrder(uint32_t v) {
  unsigned char b[4];
  std::memcpy(b, &v, 4);
  return Ipv4Address{b[0], b[1], b[2], b[3]};
}

sockaddr_in MakeAddr(uint32_t addrNetworkOrder, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = addrNetworkOrder;
  a.sin_port = htons(static_cast<uint16_t>(port));
  return a;
}

bool ValidPort(int port, const char* op) {
  // Port 0 would bind a port chosen by the system, which no peer could know.
  if (port >= 1 && port <= 65535) return true;
  WriteLog("%s: port %d is outside 1-65535", op, port);
  return false;
}

int NewSocket(int type, const char* op) {
  const int fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) WriteLog("%s: socket failed (%s)", op, std::strerror(errno));
  return fd;
}

// A match socket's receive queue holds what arrives before the socket is
// read. Junk sent at a peer's own address and port reaches a connected
// socket like the peer's datagrams; at 100,000 a second the system's default
// room holds about 2 ms of it, and the peer's own datagrams would then find
// the queue full and be dropped. The socket asks for room for some thousands
// of them; the system caps the room at its own limit (net.core.rmem_max, on
// a stock system 212,992, granted doubled), and what keeps the queue from
// running full whatever the room is the narrowed socket's reader (section 4).
constexpr int kUdpReceiveRoomBytes = 8 << 20;

void GiveReceiveRoom(int fd) {
  const int asked = gKitNet.receiveRoomAsked > 0 ? gKitNet.receiveRoomAsked : kUdpReceiveRoomBytes;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &asked, sizeof asked);
  int granted = 0;
  socklen_t len = sizeof granted;
  if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &len) != 0 || granted >= asked || gKitNet.receiveRoomLogged)
    return;
  gKitNet.receiveRoomLogged = true;
  WriteLog("OpenUdpSocket: the system grants %d bytes of receive room of the %d asked (net.core.rmem_max)", granted,
           asked);
}

bool BindTo(int fd, uint32_t addr, int port, const char* op) {
  sockaddr_in a = MakeAddr(addr, port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
  char text[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  WriteLog("%s: cannot bind %s:%d (%s)", op, text, port, std::strerror(errno));
  return false;
}

// Stores fd under a new handle of the table, or closes it and returns -1.
int AdoptSocket(KitHandleTable& handles, std::vector<KitSocket>& table, const KitSocket& s,
                const char* op) {
  const int handle = KitHandleAlloc(handles);
  const int slot = KitHandleSlot(handles, handle);
  if (handle == -1 || slot < 0 || slot >= static_cast<int>(table.size())) {
    WriteLog("%s: too many sockets", op);
    close(s.fd);
    return -1;
  }
  table[slot] = s;
  return handle;
}

KitSocket* SocketOf(KitHandleTable& handles, std::vector<KitSocket>& table, int handle,
                    const char* op) {
  EnsureNetTables();
  const int slot = KitHandleSlot(handles, handle);
  if (slot < 0 || slot >= static_cast<int>(table.size()) || table[slot].fd < 0) {
    WriteLog("%s: not a socket handle (%d)", op, handle);
    return nullptr;
  }
  return &table[slot];
}

long long MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void StopReader(KitSocket& s);

void CloseSlot(KitHandleTable& handles, std::vector<KitSocket>& table, int slot) {
  const int handle = KitHandleOfSlot(handles, slot);
  StopReader(table[slot]);
  if (table[slot].fd >= 0) close(table[slot].fd);
  for (int fd : table[slot].peerFds)
    if (fd >= 0) close(fd);
  table[slot] = KitSocket{};
  if (handle != -1) KitHandleFree(handles, handle);
}

int CloseHandle(KitHandleTable& handles, std::vector<KitSocket>& table, int handle, const char* op) {
  EnsureNetTables();
  const int slot = KitHandleSlot(handles, handle);
  if (slot < 0 || slot >= static_cast<int>(table.size()) || table[slot].fd < 0) {
    WriteLog("%s: not a socket handle (%d)", op, handle);
    return -1;
  }
  CloseSlot(handles, table, slot);
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. Bind address
// ---------------------------------------------------------------------------

int SetNetBindAddress(const char* ipv4) {
  if (!ipv4 || !*ipv4) {
    gKitNet.bindAddr = 0;
    return 0;
  }
  in_addr a{};
  if (inet_pton(AF_INET, ipv4, &a) != 1) {
    WriteLog("SetNetBindAddress: not an IPv4 address: %s", ipv4);
    return -1;
  }
  gKitNet.bindAddr = a.s_addr;
  return 0;
}

// ---------------------------------------------------------------------------
// 3. TCP
// ---------------------------------------------------------------------------

int StartTcpListening(int port) {
  EnsureNetTables();
  if (!ValidPort(port, "StartTcpListening")) return -1;
  StopTcpListening();  // one meeting at a time: a new one replaces the old listener
  const int fd = NewSocket(SOCK_STREAM, "StartTcpListening");
  if (fd < 0) return -1;
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // a restarted host reuses its port
  if (!BindTo(fd, gKitNet.bindAddr, port, "StartTcpListening")) {
    close(fd);
    return -1;
  }
  // Room for the connections of a burst (a stranger opening many at once)
  // until the game's next frame takes them all: a player's join then
  // queues beside them rather than being turned away by the system.
  if (listen(fd, 64) != 0) {
    WriteLog("StartTcpListening: listen failed (%s)", std::strerror(errno));
    close(fd);
    return -1;
  }
  gKitNet.listenFd = fd;
  return 0;
}

int StopTcpListening() {
  if (gKitNet.listenFd >= 0) close(gKitNet.listenFd);
  gKitNet.listenFd = -1;
  return 0;
}

int TakeAcceptedTcpConnection() {
  EnsureNetTables();
  if (gKitNet.listenFd < 0) return -1;
  sockaddr_in from{};
  socklen_t len = sizeof from;
  const int fd = accept4(gKitNet.listenFd, reinterpret_cast<sockaddr*>(&from), &len,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
      WriteLog("TakeAcceptedTcpConnection: accept failed (%s)", std::strerror(errno));
    return -1;
  }
  KitSocket s;
  s.fd = fd;
  s.peer = FromNetworkOrder(from.sin_addr.s_addr);
  return AdoptSocket(gKitNet.tcpHandles, gKitNet.tcp, s, "TakeAcceptedTcpConnection");
}

int ConnectTcp(Ipv4Address ip, int port) {
  EnsureNetTables();
  if (!ValidPort(port, "ConnectTcp")) return -1;
  const uint32_t to = ToNetworkOrder(ip);
  if (to == 0) {
    // 0.0.0.0 would reach this machine; the game means "no address".
    WriteLog("ConnectTcp: no address (0.0.0.0)");
    return -1;
  }
  const int fd = NewSocket(SOCK_STREAM, "ConnectTcp");
  if (fd < 0) return -1;
  // With a bind address set the connection leaves from it, so the host sees
  // this instance's own loopback address as the peer.
  if (gKitNet.bindAddr != 0 && !BindTo(fd, gKitNet.bindAddr, 0, "ConnectTcp")) {
    close(fd);
    return -1;
  }
  sockaddr_in a = MakeAddr(to, port);
  int rc = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  if (rc != 0 && errno == EINPROGRESS) {
    // <chrono> cannot be used under the CP932 execution charset (its "µs").
    // The wait is taken in short slices with the window's events handled
    // between them, so a close during the wait (or latched before it: the
    // game is ending) ends it within a slice.
    const long long deadline = MonotonicMs() + KIT_CONNECT_TIMEOUT_MS;
    for (;;) {
      const long long left = deadline - MonotonicMs();
      if (left <= 0) {
        errno = ETIMEDOUT;
        break;
      }
      if (KitIsInitialized() && PumpMessages() == -1) {
        errno = ECANCELED;
        break;
      }
      pollfd p{fd, POLLOUT, 0};
      const int n = poll(&p, 1, static_cast<int>(std::min<long long>(left, KIT_CONNECT_SLICE_MS)));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      if (n == 0) continue;
      int err = 0;
      socklen_t len = sizeof err;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      rc = err == 0 ? 0 : -1;
      errno = err;
      break;
    }
  }
  if (rc != 0) {
    WriteLog("ConnectTcp: %u.%u.%u.%u:%d failed (%s)", ip.d1, ip.d2, ip.d3, ip.d4, port,
             std::strerror(errno));
    close(fd);
    return -1;
  }
  KitSocket s;
  s.fd = fd;
  s.peer = ip;
  return AdoptSocket(gKitNet.tcpHandles, gKitNet.tcp, s, "ConnectTcp");
}

int GetTcpPeerAddress(int connection, Ipv4Address* out) {
  KitSocket* s = SocketOf(gKitNet.tcpHandles, gKitNet.tcp, connection, "GetTcpPeerAddress");
  if (!s) return -1;
  if (out) *out = s->peer;
  return 0;
}

int CloseTcpConnection(int connection) {
  return CloseHandle(gKitNet.tcpHandles, gKitNet.tcp, connection, "CloseTcpConnection");
}

int ReadTcpBytes(int connection, void* buffer, int size) {
  KitSocket* s = SocketOf(gKitNet.tcpHandles, gKitNet.tcp, connection, "ReadTcpBytes");
  if (!s || !buffer || size <= 0) return -1;
  ssize_t n;
  do {
    n = recv(s->fd, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  if (n == 0) return -1;  // the other end closed
  return static_cast<int>(n);
}

int WriteTcpBytes(int connection, const void* data, int size) {
  KitSocket* s = SocketOf(gKitNet.tcpHandles, gKitNet.tcp, connection, "WriteTcpBytes");
  if (!s || !data || size < 0) return -1;
  ssize_t n;
  do {
    n = send(s->fd, data, static_cast<size_t>(size), MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : static_cast<int>(n);
}

// ---------------------------------------------------------------------------
// 4. UDP
// ---------------------------------------------------------------------------

// Batches cost one system call for many datagrams: a transport that reads a
// flood or answers each of a run's messages would otherwise pay one call per
// datagram, and the kernel's own work per datagram is the smaller part.
constexpr int kBatchMost = 64;

// What a narrowed socket's queues keep of a datagram: its first 2,048 bytes
// (the game's longest is 512).
constexpr int kKeptBytes = 2048;

// Each peer's queue holds some 16,000 datagrams of a junk flood's mix, and
// never fewer than a thousand of the longest: a frame's worth of a flood at
// 100,000 a second, and several slow frames' worth.
constexpr size_t kQueueBytes = size_t{2} << 20;

namespace {

// The datagrams taken from one descriptor, oldest first, in a ring of
// bytes: each record a header and its bytes in steps of 8, never wrapping
// round the end (a header whose size is kWrapMark leaves the rest unused).
// The room is not written before it is needed, so a queue that nobody
// floods costs no memory.
class DatagramRing {
 public:
  DatagramRing() : room_(new char[kQueueBytes]) {}

  bool Empty() const { return count_ == 0; }
  int Count() const { return count_; }
  // Records of the longest size that still fit.
  int RoomForLongest() const { return static_cast<int>((kQueueBytes - used_) / Step(kKeptBytes)) - 1; }

  void Push(uint32_t addr, int port, const char* data, int size) {
    const size_t need = Step(size);
    if (writeAt_ + need > kQueueBytes) {
      const Header mark{0, 0, kWrapMark};
      std::memcpy(room_.get() + writeAt_, &mark, sizeof mark);
      used_ += kQueueBytes - writeAt_;
      writeAt_ = 0;
    }
    const Header h{addr, static_cast<uint16_t>(port), static_cast<uint16_t>(size)};
    std::memcpy(room_.get() + writeAt_, &h, sizeof h);
    std::memcpy(room_.get() + writeAt_ + sizeof h, data, static_cast<size_t>(size));
    writeAt_ = (writeAt_ + need) % kQueueBytes;
    used_ += need;
    ++count_;
  }

  // The oldest into d (its bytes cut to d.size); taken off unless peek.
  int Take(UdpDatagram& d, bool peek) {
    size_t at = readAt_;
    Header h;
    std::memcpy(&h, room_.get() + at, sizeof h);
    size_t skipped = 0;
    if (h.size == kWrapMark) {
      skipped = kQueueBytes - at;
      at = 0;
      std::memcpy(&h, room_.get(), sizeof h);
    }
    const int size = h.size < d.size ? h.size : d.size;
    std::memcpy(d.data, room_.get() + at + sizeof h, static_cast<size_t>(size));
    d.ip = FromNetworkOrder(h.addr);
    d.port = h.port;
    d.size = size;
    if (peek) return size;
    used_ -= skipped + Step(h.size);
    readAt_ = (at + Step(h.size)) % kQueueBytes;
    if (--count_ == 0) readAt_ = writeAt_ = used_ = 0;
    return size;
  }

 private:
  struct Header {
    uint32_t addr;
    uint16_t port;
    uint16_t size;
  };
  static constexpr uint16_t kWrapMark = 0xFFFF;
  static size_t Step(int size) { return sizeof(Header) + ((static_cast<size_t>(size) + 7) & ~size_t{7}); }

  std::unique_ptr<char[]> room_;
  size_t readAt_ = 0, writeAt_ = 0, used_ = 0;  // used_ counts a wrap's unused tail too
  int count_ = 0;
};

}  // namespace

// A narrowed socket's reader: a thread that takes what reaches the socket's
// descriptors into a queue per descriptor (per peer), so that a flood at a
// peer's address is read as it comes, whatever the system's room and however
// long the game's frame, rather than left to fill the system's queue until
// the peer's own datagrams are dropped. The game's reads take from the
// queues, a peer in turn, after whatever the system still holds is moved in
// behind them: each descriptor is read only under the lock, so a datagram is
// always in exactly one of the two places, and in order.
struct UdpReader {
  int fds[3] = {-1, -1, -1};
  int count = 0;
  int wakeFd = -1;
  std::atomic<bool> stop{false};
  std::thread thread;
  std::mutex lock;
  // Under the lock:
  DatagramRing queues[3];
  int next = 0;  // the descriptor the game's next take starts at
  char scratch[kBatchMost][kKeptBytes];
  mmsghdr msgs[kBatchMost];
  iovec iov[kBatchMost];
  sockaddr_in from[kBatchMost];
};

namespace {

// Moves what the system holds for descriptor i into its queue while the
// queue has room; the rest stays in the system's queue. Under the lock.
void MoveIn(UdpReader& r, int i) {
  DatagramRing& q = r.queues[i];
  for (int errors = 0; errors < 2;) {
    const int most = std::min(kBatchMost, q.RoomForLongest());
    if (most <= 0) return;
    for (int k = 0; k < most; ++k) {
      r.iov[k] = iovec{r.scratch[k], static_cast<size_t>(kKeptBytes)};
      r.msgs[k] = mmsghdr{};
      r.msgs[k].msg_hdr.msg_name = &r.from[k];
      r.msgs[k].msg_hdr.msg_namelen = sizeof r.from[k];
      r.msgs[k].msg_hdr.msg_iov = &r.iov[k];
      r.msgs[k].msg_hdr.msg_iovlen = 1;
    }
    int got;
    do {
      got = recvmmsg(r.fds[i], r.msgs, static_cast<unsigned>(most), MSG_DONTWAIT, nullptr);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      ++errors;  // an error queued by an earlier send answers once and is cleared
      continue;
    }
    for (int k = 0; k < got; ++k)
      q.Push(r.from[k].sin_addr.s_addr, ntohs(r.from[k].sin_port), r.scratch[k], static_cast<int>(r.msgs[k].msg_len));
    if (got < most) return;
  }
}

void MoveAllIn(UdpReader& r) {
  for (int i = 0; i < r.count; ++i) MoveIn(r, i);
}

// Before a game's read of `most`: each peer whose queue holds fewer than
// the read takes has what the system holds for it moved in, so that none of
// its turns is missed while another's queue is full. The reader may have
// taken a peer's first datagram and not yet its second: only an empty
// queue moved in, the second waited in the system while a flooding peer's
// queue filled the read.
void MoveInForRead(UdpReader& r, int most) {
  for (int i = 0; i < r.count; ++i)
    if (r.queues[i].Count() < most) MoveIn(r, i);
}

int Queued(const UdpReader& r) {
  int n = 0;
  for (int i = 0; i < r.count; ++i) n += r.queues[i].Count();
  return n;
}

void ReadLoop(UdpReader* r) {
  const KitThreadScope scope;
  for (;;) {
    pollfd p[4];
    int n = 0;
    for (int i = 0; i < r->count; ++i) p[n++] = pollfd{r->fds[i], POLLIN, 0};
    p[n++] = pollfd{r->wakeFd, POLLIN, 0};
    poll(p, static_cast<nfds_t>(n), -1);
    if (r->stop.load()) return;
    {
      std::lock_guard<std::mutex> held(r->lock);
      MoveAllIn(*r);
    }
    // A millisecond between reads gathers a flood into batches of some
    // dozens, which the system's smallest room still holds, rather than a
    // wake-up per datagram; the game's own reads take what came since.
    // A queue that is full leaves the rest in the system and is tried again.
    const timespec nap{0, 1000000};
    nanosleep(&nap, nullptr);
  }
}

void StartReader(KitSocket& s) {
  auto* r = new UdpReader;
  r->fds[r->count++] = s.fd;
  for (int fd : s.peerFds)
    if (fd >= 0) r->fds[r->count++] = fd;
  // Without its thread the record still serves: each of the game's reads
  // moves in what the system holds from every descriptor first, so no
  // peer's own descriptor goes unread; only a flood is read later.
  r->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (r->wakeFd < 0)
    WriteLog("NarrowUdpSocket: no reader thread (%s)", std::strerror(errno));
  else if (!KitStartThread(r->thread, "hz-udp-read", [r] { ReadLoop(r); }))
    WriteLog("%s", "NarrowUdpSocket: no reader thread (none to be had)");
  s.reader = r;
}

void StopReader(KitSocket& s) {
  UdpReader* r = s.reader;
  if (r == nullptr) return;
  if (r->thread.joinable()) {
    r->stop.store(true);
    const uint64_t one = 1;
    if (write(r->wakeFd, &one, sizeof one) < 0) {
      // The counter cannot overflow from one write; the poll sees it regardless.
    }
    r->thread.join();
  }
  if (r->wakeFd >= 0) close(r->wakeFd);
  delete r;
  s.reader = nullptr;
}

// The descriptor a datagram to `to` leaves by: its peer's own when the
// socket is narrowed to it.
int SendFdFor(const KitSocket& s, uint32_t to) {
  for (int k = 1; k < 3; ++k)
    if (s.peerFds[k - 1] >= 0 && s.peerAddrs[k] == to) return s.peerFds[k - 1];
  return s.fd;
}

}  // namespace

int OpenUdpSocket(int port) {
  EnsureNetTables();
  if (!ValidPort(port, "OpenUdpSocket")) return -1;
  // A second match in one run opens its socket again on the same port while
  // the first is still held: the new socket takes over from the old one.
  for (size_t slot = 0; slot < gKitNet.udp.size(); ++slot) {
    const KitSocket& old = gKitNet.udp[slot];
    if (old.fd >= 0 && old.localPort == port && old.localAddr == gKitNet.bindAddr)
      CloseSlot(gKitNet.udpHandles, gKitNet.udp, static_cast<int>(slot));
  }
  const int fd = NewSocket(SOCK_DGRAM, "OpenUdpSocket");
  if (fd < 0) return -1;
  GiveReceiveRoom(fd);
  if (!BindTo(fd, gKitNet.bindAddr, port, "OpenUdpSocket")) {
    close(fd);
    return -1;
  }
  KitSocket s;
  s.fd = fd;
  s.localAddr = gKitNet.bindAddr;
  s.localPort = port;
  return AdoptSocket(gKitNet.udpHandles, gKitNet.udp, s, "OpenUdpSocket");
}

int CloseUdpSocket(int socket) {
  return CloseHandle(gKitNet.udpHandles, gKitNet.udp, socket, "CloseUdpSocket");
}

int SendUdpDatagram(int socket, Ipv4Address ip, int port, const void* data, int size) {
  KitSocket* s = SocketOf(gKitNet.udpHandles, gKitNet.udp, socket, "SendUdpDatagram");
  if (!s) return -1;
  if (!data || size < 0 || size > 65507 || port < 1 || port > 65535) {
    WriteLog("SendUdpDatagram: bad datagram (size %d, port %d)", size, port);
    return -1;
  }
  const uint32_t to = ToNetworkOrder(ip);
  // Empty peer slots hold 0.0.0.0, which Linux would deliver to this very
  // machine; such a send goes nowhere, quietly, as it is routine.
  if (to == 0) return -1;
  sockaddr_in a = MakeAddr(to, port);
  ssize_t n;
  do {
    n = sendto(SendFdFor(*s, to), data, static_cast<size_t>(size), MSG_DONTWAIT | MSG_NOSIGNAL,
               reinterpret_cast<sockaddr*>(&a), sizeof a);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    // A full send buffer drops the datagram, as the network may: the game's
    // resend covers what matters.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNREFUSED)
      WriteLog("SendUdpDatagram: %u.%u.%u.%u:%d failed (%s)", ip.d1, ip.d2, ip.d3, ip.d4, port,
               std::strerror(errno));
    return -1;
  }
  return static_cast<int>(n);
}

int ReceiveUdpDatagram(int socket, Ipv4Address* fromIp, int* fromPort, void* buffer, int size,
                       int peek) {
  KitSocket* s = SocketOf(gKitNet.udpHandles, gKitNet.udp, socket, "ReceiveUdpDatagram");
  if (!s) return -1;
  if (!buffer || size < 0) {
    WriteLog("ReceiveUdpDatagram: no buffer");
    return -1;
  }
  if (UdpReader* r = s->reader) {
    std::lock_guard<std::mutex> held(r->lock);
    MoveInForRead(*r, 1);
    for (int turn = 0; turn < r->count; ++turn) {
      const int i = (r->next + turn) % r->count;
      if (r->queues[i].Empty()) continue;
      UdpDatagram d{{}, 0, buffer, size};
      r->queues[i].Take(d, peek != 0);
      if (!peek) r->next = (i + 1) % r->count;
      if (fromIp) *fromIp = d.ip;
      if (fromPort) *fromPort = d.port;
      return d.size;
    }
    return -1;
  }
  sockaddr_in from{};
  socklen_t len = sizeof from;
  ssize_t n;
  do {
    n = recvfrom(s->fd, buffer, static_cast<size_t>(size), MSG_DONTWAIT | (peek ? MSG_PEEK : 0),
                 reinterpret_cast<sockaddr*>(&from), &len);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return -1;  // nothing waiting (or an ICMP error from an earlier send)
  if (fromIp) *fromIp = FromNetworkOrder(from.sin_addr.s_addr);
  if (fromPort) *fromPort = ntohs(from.sin_port);
  return static_cast<int>(n);  // a datagram longer than the buffer is cut to it
}

int IsUdpDatagramWaiting(int socket) {
  KitSocket* s = SocketOf(gKitNet.udpHandles, gKitNet.udp, socket, "IsUdpDatagramWaiting");
  if (!s) return -1;
  if (UdpReader* r = s->reader) {
    std::lock_guard<std::mutex> held(r->lock);
    MoveInForRead(*r, 1);
    return Queued(*r) > 0 ? 1 : 0;
  }
  // An error queued on the socket (an unreachable port from an earlier
  // send) answers the first peek and is cleared by it; the second peek then
  // sees the queue itself.
  for (int attempt = 0; attempt < 2; ++attempt) {
    char probe;
    ssize_t n;
    do {
      n = recv(s->fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) return 1;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
  }
  return 0;
}

int ReceiveUdpDatagrams(int socket, UdpDatagram* batch, int most) {
  KitSocket* s = SocketOf(gKitNet.udpHandles, gKitNet.udp, socket, "ReceiveUdpDatagrams");
  if (!s) return -1;
  if (!batch || most < 0) {
    WriteLog("ReceiveUdpDatagrams: no batch");
    return -1;
  }
  if (most > kBatchMost) most = kBatchMost;
  for (int i = 0; i < most; ++i) {
    if (!batch[i].data || batch[i].size < 0) {
      WriteLog("ReceiveUdpDatagrams: no buffer");
      return -1;
    }
  }
  if (UdpReader* r = s->reader) {
    // The peers in turn, one datagram each while any has one: however much
    // one peer's address sends, every other peer's datagrams are among the
    // first of every read.
    std::lock_guard<std::mutex> held(r->lock);
    MoveInForRead(*r, most);
    int n = 0;
    for (int idle = 0; n < most && idle < r->count; r->next = (r->next + 1) % r->count) {
      DatagramRing& q = r->queues[r->next];
      if (q.Empty()) {
        ++idle;
        continue;
      }
      idle = 0;
      q.Take(batch[n++], false);
    }
    return n;
  }
  mmsghdr msgs[kBatchMost];
  iovec iov[kBatchMost];
  sockaddr_in from[kBatchMost];
  for (int i = 0; i < most; ++i) {
    iov[i] = iovec{batch[i].data, static_cast<size_t>(batch[i].size)};
    msgs[i] = mmsghdr{};
    msgs[i].msg_hdr.msg_name = &from[i];
    msgs[i].msg_hdr.msg_namelen = sizeof from[i];
    msgs[i].msg_hdr.msg_iov = &iov[i];
    msgs[i].msg_hdr.msg_iovlen = 1;
  }
  // An error queued by an earlier send (an unreachable port) answers the
  // first call and is cleared by it, as in IsUdpDatagramWaiting.
  int n = -1;
  for (int attempt = 0; attempt < 2 && n < 0; ++attempt) {
    do {
      n = recvmmsg(s->fd, msgs, static_cast<unsigned>(most), MSG_DONTWAIT, nullptr);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
  }
  if (n < 0) n = 0;
  for (int i = 0; i < n; ++i) {
    batch[i].ip = FromNetworkOrder(from[i].sin_addr.s_addr);
    batch[i].port = ntohs(from[i].sin_port);
    batch[i].size = static_cast<int>(msgs[i].msg_len);
  }
  return n;
}

// Connected UDP sockets: the system delivers to a connected socket only
// what its peer sends, and drops a stranger's datagram at the lookup, before
// it takes room in any queue, so a flood cannot crowd the peers out. Peers
// after the first get sockets of their own on the same address and port,
// which SO_REUSEADDR lets share it; a copy of the game that did not set it
// still finds the port taken. From then on the socket's reader takes what
// arrives (StartReader).
int NarrowUdpSocket(int socket, const Ipv4Address* peers, int count, int port) {
  KitSocket* s = SocketOf(gKitNet.udpHandles, gKitNet.udp, socket, "NarrowUdpSocket");
  if (!s) return -1;
  if (!peers || count < 1 || count > 3 || !ValidPort(port, "NarrowUdpSocket")) {
    WriteLog("NarrowUdpSocket: bad peers (%d)", count);
    return -1;
  }
  // Narrowed to these very peers already (a rematch with them, each start
  // of a link): the descriptors, the reader and what it holds stay, rather
  // than a thread ended and another started for nothing.
  bool same = s->reader != nullptr && s->narrowedPort == port;
  for (int k = 0; k < 3 && same; ++k) same = s->peerAddrs[k] == (k < count ? ToNetworkOrder(peers[k]) : 0u);
  if (same) return 0;
  StopReader(*s);
  s->narrowedPort = port;
  for (int& fd : s->peerFds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  for (uint32_t& a : s->peerAddrs) a = 0;
  auto connectTo = [port](int fd, Ipv4Address ip) {
    sockaddr_in a = MakeAddr(ToNetworkOrder(ip), port);
    return connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  };
  int rc = 0;
  if (count > 1) {
    const int on = 1;
    setsockopt(s->fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    for (int k = 1; k < count; ++k) {
      if (ToNetworkOrder(peers[k]) == 0) continue;  // an empty seat
      const int fd = NewSocket(SOCK_DGRAM, "NarrowUdpSocket");
      if (fd < 0) {
        rc = -1;
        break;
      }
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      GiveReceiveRoom(fd);
      if (!BindTo(fd, s->localAddr, s->localPort, "NarrowUdpSocket") || !connectTo(fd, peers[k])) {
        if (errno) WriteLog("NarrowUdpSocket: peer %d (%s)", k + 1, std::strerror(errno));
        close(fd);
        rc = -1;
        continue;
      }
      s->peerFds[k - 1] = fd;
      s->peerAddrs[k] = ToNetworkOrder(peers[k]);
    }
  }
  if (ToNetworkOrder(peers[0]) != 0) {
    if (connectTo(s->fd, peers[0])) {
      s->peerAddrs[0] = ToNetworkOrder(peers[0]);
    } else {
      WriteLog("NarrowUdpSocket: peer 1 (%s)", std::strerror(errno));
      rc = -1;
    }
  }
  StartReader(*s);
  return rc;
}

int SendUdpDatagrams(int socket, const UdpDatagram* batch, int count) {
  KitSocket* s = SocketOf(gKitNet.udpHandles, gKitNet.udp, socket, "SendUdpDatagrams");
  if (!s) return -1;
  if (!batch || count < 0) {
    WriteLog("SendUdpDatagrams: no batch");
    return -1;
  }
  int sent = 0;
  // Each descriptor in turn sends the datagrams that leave by it
  // (SendFdFor), in order.
  const int fds[3] = {s->fd, s->peerFds[0], s->peerFds[1]};
  for (int fd : fds) {
    if (fd < 0) continue;
    int at = 0;
    while (at < count) {
      mmsghdr msgs[kBatchMost];
      iovec iov[kBatchMost];
      sockaddr_in to[kBatchMost];
      int n = 0;
      for (; at < count && n < kBatchMost; ++at) {
        const UdpDatagram& d = batch[at];
        const uint32_t addr = ToNetworkOrder(d.ip);
        if (SendFdFor(*s, addr) != fd) continue;
        if (!d.data || d.size < 0 || d.size > 65507 || d.port < 1 || d.port > 65535) {
          WriteLog("SendUdpDatagrams: bad datagram (size %d, port %d)", d.size, d.port);
          continue;
        }
        if (addr == 0) continue;  // as SendUdpDatagram: would reach this machine
        to[n] = MakeAddr(addr, d.port);
        iov[n] = iovec{d.data, static_cast<size_t>(d.size)};
        msgs[n] = mmsghdr{};
        msgs[n].msg_hdr.msg_name = &to[n];
        msgs[n].msg_hdr.msg_namelen = sizeof to[n];
        msgs[n].msg_hdr.msg_iov = &iov[n];
        msgs[n].msg_hdr.msg_iovlen = 1;
        ++n;
      }
      // The call stops at a datagram that fails; that one is dropped, as a
      // single send would drop it, and the rest go on.
      int done = 0;
      while (done < n) {
        const int r = sendmmsg(fd, msgs + done, static_cast<unsigned>(n - done), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
          if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNREFUSED)
            WriteLog("SendUdpDatagrams: a datagram failed (%s)", std::strerror(errno));
          ++done;
          continue;
        }
        if (r == 0) break;
        done += r;
        sent += r;
      }
    }
  }
  return sent;
}

int SetUdpReceiveRoom(int bytes) {
  gKitNet.receiveRoomAsked = bytes > 0 ? bytes : 0;
  return 0;
}

int GetUdpReceiveRoom(int socket) {
  KitSocket* s = SocketOf(gKitNet.udpHandles, gKitNet.udp, socket, "GetUdpReceiveRoom");
  if (!s) return -1;
  int least = -1;
  for (int fd : {s->fd, s->peerFds[0], s->peerFds[1]}) {
    if (fd < 0) continue;
    int room = 0;
    socklen_t len = sizeof room;
    if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, &len) == 0 && (least < 0 || room < least)) least = room;
  }
  return least;
}

// ---------------------------------------------------------------------------
// 5. Shut-down
// ---------------------------------------------------------------------------

void KitNetShutdown() {
  StopTcpListening();
  if (gKitNet.tablesReady) {
    for (size_t slot = 0; slot < gKitNet.tcp.size(); ++slot)
      if (gKitNet.tcp[slot].fd >= 0) CloseSlot(gKitNet.tcpHandles, gKitNet.tcp, static_cast<int>(slot));
    for (size_t slot = 0; slot < gKitNet.udp.size(); ++slot)
      if (gKitNet.udp[slot].fd >= 0) CloseSlot(gKitNet.udpHandles, gKitNet.udp, static_cast<int>(slot));
  }
  gKitNet.tablesReady = false;
  gKitNet.bindAddr = 0;
  gKitNet.receiveRoomLogged = false;
}
