// A watch-mode two-seat match set up the same way for every benchmark: the
// computer plays both seats from a seeded start.
#pragma once

#include <cstdint>

void StartWatchMatch(uint32_t seed);
