// The golden wait table: every 13-tile hand of the first suit, with the waits
// the winning test gives it and the shape each wait completes with.
#pragma once

#include <string>
#include <vector>

// One line per hand that waits on anything, in counting order (cell 1 of the
// counts changing fastest): "CCCCCCCCC w/ptqs ...", the nine counts, then for
// each wait its code and the pairs, triplets, quads and sequences of the
// decomposition that completes it. Hands that wait on nothing have no line.
std::vector<std::string> BuildSingleSuitWaitLines();

// Reads or writes a gzip file of lines. Reading answers false when the file
// is missing or unreadable.
bool ReadGzipLines(const std::string& path, std::vector<std::string>& lines);
bool WriteGzipLines(const std::string& path, const std::vector<std::string>& lines);
