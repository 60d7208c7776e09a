#include "support/test_ports.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr int kFirstPort = 20000;
constexpr const char* kLockFolder = "/tmp/hz-test-ports";

// The ports below the system's range for outgoing connections.
int EndOfRange() {
  std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
  int low = 32768, high = 60999;
  if (!(in >> low >> high) || low <= kFirstPort + kTestPortBlock) low = 32768;
  return low;
}

bool Bindable(int type, int port) {
  const int fd = socket(AF_INET, type, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// Nobody holds a port of the block: a process of an older build, or one
// that is not a test, may use ports without the locks.
bool BlockFree(int base) {
  for (int port = base; port < base + kTestPortBlock; ++port)
    if (!Bindable(SOCK_DGRAM, port) || !Bindable(SOCK_STREAM, port)) return false;
  return true;
}

int TakeBlock() {
  mkdir(kLockFolder, 0777);
  chmod(kLockFolder, 01777);
  const int blocks = (EndOfRange() - kFirstPort) / kTestPortBlock;
  const int start = static_cast<int>(getpid()) % blocks;
  for (int i = 0; i < blocks; ++i) {
    const int block = (start + i) % blocks;
    const std::string path = std::string(kLockFolder) + "/block-" + std::to_string(block);
    // Not closed on exec: a peer program this process starts keeps the
    // block while it runs, even past this process's end.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
    if (fd < 0) continue;
    fchmod(fd, 0666);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    const int base = kFirstPort + block * kTestPortBlock;
    if (BlockFree(base)) return base;  // the lock stays held until exit
    close(fd);
  }
  std::fprintf(stderr, "test ports: no free block of %d ports under %s\n", kTestPortBlock, kLockFolder);
  std::abort();
}

}  // namespace

int TestPortBase() {
  static const int base = TakeBlock();
  return base;
}
