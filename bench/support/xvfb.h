// A private X server for the real-window benchmarks.
#pragma once

#include <sys/types.h>

#include <string>

// Starts Xvfb on a free display (its one screen `screen`, no TCP); its name,
// ":N", comes back in `display`. The server's pid, or -1 when none could be
// started.
pid_t StartXvfb(std::string& display, const char* screen = "1024x768x24");
// Ends a server StartXvfb started.
void StopXvfb(pid_t pid);

// The set-up every real-window benchmark shares: a scratch copy of the game
// folder at `source` (without its program, so only the benchmark's own child
// runs there) in the temporary folder's `scratchName`, and a private server
// named in DISPLAY. The server's pid, or -1 after saying what was missing.
pid_t PrepareWindowRun(const std::string& source, const char* scratchName, std::string& folder, std::string& display);
