// Benchmarks that measure a whole process run themselves again as a child
// with "--child" and its arguments; the child writes its figures into a file.
#pragma once

#include <string>
#include <vector>

// Runs this program again with "--child" followed by `args` and waits for it;
// true when it ended with status 0. A run that fails is run once more (said
// on the error stream).
bool RunSelfAsChild(const std::vector<std::string>& args);
