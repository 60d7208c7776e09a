// The game's entry: everything configurable comes from DAT\config.cfg, so
// the command line and the environment are not read.
#include "frame/startup.h"
#include "match/match_hooks.h"
#include "netplay/net_match.h"

int main() {
  // The rules engine calls up into match play only through its hooks table.
  InstallMatchHooks();
  InstallNetMatchHandlers();
  return WinMain();
}
