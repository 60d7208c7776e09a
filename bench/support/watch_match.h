// Watch-mode matches set up the same way for every benchmark: the computer
// plays every seat from a seeded start.
#pragma once

#include <cstdint>

void StartWatchMatch(uint32_t seed);           // two seats
void StartFourSeatWatchMatch(uint32_t seed);   // four seats
