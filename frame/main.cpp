// The game's entry: everything configurable comes from DAT\config.cfg, so
// the command line and the environment are not read.
#include "frame/startup.h"
#include "match/match_hooks.h"
#include "netplay/net_match.h"
#include "platform/kit.h"

int main() {
  // The rules engine calls up into match play only through its hooks table.
  InstallMatchHooks();
  InstallNetMatchHandlers();
  // Nothing restarts the kit in this process: its shut-down leaves the
  // teardown that loses nothing to the process's end, so a window close
  // ends the game at once.
  SetKitEndsProcess(1);
  EndKitProcess(WinMain());
}
