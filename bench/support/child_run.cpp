/*
 * Runs this same program again with "--child" and the given arguments, sending the child's error
 * output through a temporary file and echoing it here. A failed child is run once more only when
 * its errors show a lost display connection; a spawn or wait failure, or any other or second
 * failure, returns false.
 */
#include "child_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

bool LostDisplayConnection(const std::string& errors) {
  // Xlib's words when the server goes away under a client, and SDL's.
  for (const char* said : {"X connection to", "fatal IO error", "X server connection lost"})
    if (errors.find(said) != std::string::npos) return true;
  return false;
}

namespace {

// The child's error output goes to a file, read back and passed on, so that
// what it says decides whether it is run again.
int RunOnce(const std::string& self, std::vector<char*>& argv, const std::string& errorsFile, std::string& errors) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 2 is the child's stderr; O_TRUNC empties the file an earlier attempt left, so
  // errors holds only this run's words.
  posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  std::ifstream in(errorsFile, std::ios::binary);
  errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::fwrite(errors.data(), 1, errors.size(), stderr);
  std::fflush(stderr);
  // A raw wait status, so 0 means a normal exit with code 0; -1 marks a failed spawn or wait.
  return status;
}

}  // namespace

bool RunSelfAsChild(const std::vector<std::string>& args) {
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::vector<std::string> all = {self, "--child"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into all's strings, so all must outlive every use of argv.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The process id in the name keeps two runs at once from sharing one file.
  const std::string errorsFile =
      (std::filesystem::temp_directory_path() / ("hzbench-child-" + std::to_string(getpid()) + ".err")).string();
  const char* what = args.empty() ? "child" : args[0].c_str();
  bool ok = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string errors;
    const int status = RunOnce(self, argv, errorsFile, errors);
    ok = status == 0;
    if (ok) break;
    if (status == -1 || attempt == 1 || !LostDisplayConnection(errors)) {
      std::fprintf(stderr, "a %s run failed (status %d)\n", what, status);
      break;
    }
    std::fprintf(stderr, "a %s run lost its display connection (status %d): run again\n", what, status);
  }
  std::remove(errorsFile.c_str());
  return ok;
}
