// Regenerates the golden wait table. Run it only when a change to the
// winning test is meant to change results, and review the difference:
//   gen_wait_table <source>/tests/rules_analysis/golden/single_suit_waits.txt.gz
#include <cstdio>

#include "wait_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.txt.gz\n", argv[0]);
    return 2;
  }
  const auto lines = BuildSingleSuitWaitLines();
  if (!WriteGzipLines(argv[1], lines)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%zu hands with waits written to %s\n", lines.size(), argv[1]);
  return 0;
}
