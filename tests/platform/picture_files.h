// picture_files.h - small generated pictures written into the test game folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels are 0xRRGGBBAA. withAlpha false writes an RGB file (alpha ignored).
// format "png" or "bmp"; relPath is under the game folder, '/' separated.
void WritePicture(const std::string& relPath, int w, int h, const std::vector<uint32_t>& rgba,
                  bool withAlpha, const std::string& format = "png");

// A w x h picture of one colour.
std::vector<uint32_t> Solid(int w, int h, uint32_t rgba);
