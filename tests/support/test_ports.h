// Ports of this test process's own. Test processes of every build on this
// machine (two ctest runs at once, two build folders) take blocks of
// loopback ports by a lock file each under /tmp, held as long as the
// process, or a peer program it started, runs; a block is taken only when
// none of its ports is bound by anyone else either. So two runs of the
// network suite never meet on an address and port, whatever their pids.
#pragma once

// The first of kTestPortBlock ports that this process alone uses; the same
// for every call in the process. Below the system's range for outgoing
// connections, so no connection elsewhere takes one of them meanwhile.
inline constexpr int kTestPortBlock = 64;
int TestPortBase();
