// Golden pictures: the back screen at half size compared with a stored PNG
// under a tolerance; HZ_UPDATE_GOLDEN=1 writes the PNG instead.
#pragma once

#include <string>

// Empty when the screen matches (or the golden was rewritten); else why not.
std::string CompareWithGolden(const std::string& goldenPath);
