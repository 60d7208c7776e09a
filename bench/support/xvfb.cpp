#include "xvfb.h"
#include "bench_figures.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

pid_t StartXvfb(std::string& display, const char* screen) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    char fd[16];
    std::snprintf(fd, sizeof fd, "%d", fds[1]);
    if (!std::freopen("/dev/null", "w", stderr)) _exit(127);   // the server's start-up chatter
    execlp("Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buf[32] = {};
  const ssize_t n = pid > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
  close(fds[0]);
  if (n <= 0) {
    if (pid > 0) StopXvfb(pid);
    return -1;
  }
  char name[40];
  std::snprintf(name, sizeof name, ":%d", std::atoi(buf));
  display = name;
  return pid;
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
