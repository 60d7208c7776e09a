#include "child_run.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

extern char** environ;

bool RunSelfAsChild(const std::vector<std::string>& args) {
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::vector<std::string> all = {self, "--child"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A run that fails is run once more, and said so: once, on a machine busy
  // with the whole test suite, a window run lost its X connection.
  for (int attempt = 0; attempt < 2; ++attempt) {
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (attempt == 0) std::fprintf(stderr, "a %s run failed (status %d): run again\n", args.empty() ? "" : args[0].c_str(), status);
  }
  return false;
}
