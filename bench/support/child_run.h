// Benchmarks that measure a whole process run themselves again as a child
// with "--child" and its arguments; the child writes its figures into a file.
#pragma once

#include <string>
#include <vector>

// Runs this program again with "--child" followed by `args` and waits for it;
// true when it ended with status 0. A run that lost its display connection
// (the X server dropped it on a machine busy with the whole test suite) is
// run once more, said on the error stream; any other failure is final.
bool RunSelfAsChild(const std::vector<std::string>& args);

// True when a child's error output says its display connection was lost.
bool LostDisplayConnection(const std::string& errors);
