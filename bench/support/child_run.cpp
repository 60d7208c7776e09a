#include "child_run.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

extern char** environ;

bool RunSelfAsChild(const std::vector<std::string>& args) {
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::vector<std::string> all = {self, "--child"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
