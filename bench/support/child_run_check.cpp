// The child runner's one retry: a child that lost its display connection is
// run again, and said so; a child that failed otherwise fails the run at
// once, even one that would pass a second time.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_figures.h"
#include "child_run.h"

namespace {

// How many times a child of this kind has run, kept in a file.
int CountRun(const std::string& file) {
  int n = 0;
  std::ifstream(file) >> n;
  std::ofstream(file, std::ios::trunc) << n + 1;
  return n + 1;
}

int Runs(const std::string& file) {
  int n = 0;
  std::ifstream(file) >> n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
    const int run = CountRun(argv[3]);
    if (run > 1) return 0;   // a second run always passes
    if (std::strcmp(argv[2], "lost") == 0)
      std::fprintf(stderr, "X connection to :97 broken (explicit kill or server shutdown).\n");
    else
      std::fprintf(stderr, "the child failed on its own\n");
    return 1;
  }
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(ScratchFolder("hzbench-child-run-check"));
  fs::remove_all(dir);
  fs::create_directories(dir);
  int failed = 0;
  struct Case {
    const char* kind;
    bool passes;
    int runs;
  };
  for (const Case& c : {Case{"lost", true, 2}, Case{"fails", false, 1}}) {
    const std::string counter = (dir / c.kind).string();
    const bool ok = RunSelfAsChild({c.kind, counter});
    if (ok != c.passes || Runs(counter) != c.runs) {
      std::printf("%s: %s after %d runs, wanted %s after %d\n", c.kind, ok ? "passed" : "failed", Runs(counter),
                  c.passes ? "passed" : "failed", c.runs);
      ++failed;
    }
  }
  fs::remove_all(dir);
  std::printf("%s\n", failed ? "FAILED" : "child runner: ok");
  return failed ? 1 : 0;
}
