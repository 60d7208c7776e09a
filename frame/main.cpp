// The game's entry: everything configurable comes from DAT\config.cfg, so
// the command line and the environment are not read.
#include "frame/startup.h"

int main() { return WinMain(); }
