#include "xvfb.h"
#include "bench_figures.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A display number nobody holds: no lock file, no socket file and no
// abstract socket. Servers that pick the first free number themselves
// (-displayfd alone) can end up sharing one: a server whose lock file went
// takes a second server onto its number, whose clients then reach the first
// through its abstract socket. So the number is chosen here, away from the
// low ones, from a start of the process's own.
bool DisplayFree(int n) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Built piece by piece: "..." + std::string trips a false -Wrestrict in GCC 12.
  std::string lock = "/tmp/.X", socket = "/tmp/.X11-unix/X", abstract = "@";
  lock += std::to_string(n);
  lock += "-lock";
  socket += std::to_string(n);
  abstract += socket;
  if (fs::exists(lock, ec) || fs::exists(socket, ec)) return false;
  std::ifstream sockets("/proc/net/unix");
  std::string line;
  while (std::getline(sockets, line))
    if (line.size() >= abstract.size() && line.compare(line.size() - abstract.size(), abstract.size(), abstract) == 0)
      return false;
  return true;
}

// Xvfb on display `n`, reporting through a pipe once it takes clients: its
// pid, -1 when it did not start (another server took the number first), -2
// when there is no Xvfb to run.
pid_t StartXvfbOn(int n, const char* screen) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    char fd[16], display[16];
    std::snprintf(fd, sizeof fd, "%d", fds[1]);
    std::snprintf(display, sizeof display, ":%d", n);
    if (!std::freopen("/dev/null", "w", stderr)) _exit(127);   // the server's start-up chatter
    execlp("Xvfb", "Xvfb", display, "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buf[32] = {};
  const ssize_t got = pid > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
  close(fds[0]);
  if (got <= 0 || std::atoi(buf) != n) {
    if (pid <= 0) return -1;
    int status = 0;
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 127 ? -2 : -1;
  }
  return pid;
}

}  // namespace

pid_t StartXvfb(std::string& display, const char* screen) {
  const int first = 20 + static_cast<int>(getpid() % 200) * 4;
  for (int k = 0; k < 400; ++k) {
    const int n = 20 + (first - 20 + k) % 800;
    if (!DisplayFree(n)) continue;
    const pid_t pid = StartXvfbOn(n, screen);
    if (pid == -2) return -1;   // no other number will do better
    if (pid < 0) continue;
    char name[16];
    std::snprintf(name, sizeof name, ":%d", n);
    display = name;
    return pid;
  }
  return -1;
}

void StopXvfb(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

pid_t PrepareWindowRun(const std::string& source, const char* scratchName, std::string& folder, std::string& display) {
  namespace fs = std::filesystem;
  if (!fs::exists(fs::path(source) / "Simg") && !fs::exists(fs::path(source) / "Simg.DXA")) {
    std::printf("no game folder with pictures at %s\n", source.c_str());
    return -1;
  }
  folder = ScratchFolder(scratchName);
  fs::remove_all(folder);
  fs::copy(source, folder, fs::copy_options::recursive);
  fs::remove(fs::path(folder) / "harukaze");
  const pid_t xvfb = StartXvfb(display);
  if (xvfb < 0) {
    std::printf("no Xvfb: the real-window figures need a virtual display\n");
    return -1;
  }
  setenv("DISPLAY", display.c_str(), 1);
  return xvfb;
}
