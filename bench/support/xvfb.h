// A private X server for the real-window benchmarks.
#pragma once

#include <sys/types.h>

#include <string>

// Starts Xvfb on a free display (1024x768x24, no TCP); its name, ":N", comes
// back in `display`. The server's pid, or -1 when none could be started.
pid_t StartXvfb(std::string& display);
// Ends a server StartXvfb started.
void StopXvfb(pid_t pid);
