// Helpers for the file layer's tests: a fresh game folder per test, files
// written by UTF-8 disk name, and a reset of the layer's global records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_state.h"

// Makes <test output>/archive/<name> empty, makes it the game folder and
// resets the file layer. Returns its disk path.
std::string FreshGameFolder(const std::string& name);
// Closes every file and find of the layer, empties the cache, forgets the
// last archive hit and puts the settings and the table back to the start.
void ResetFileLayer();

// Writes bytes to folder/relative (UTF-8 disk path), creating folders.
void WriteDiskFile(const std::string& folder, const std::string& relative, const std::vector<uint8_t>& bytes);
void WriteDiskFile(const std::string& folder, const std::string& relative, const std::string& text);
std::vector<uint8_t> ReadDiskFile(const std::string& path);

// Reads a whole file through the installed stream table; false when it does not open.
bool ReadThroughStream(const char* gamePath, std::vector<uint8_t>& out);
// Reads every line with ReadStreamLine(256) until -1; fails the test if the
// reader would go on past any sensible count.
std::vector<std::string> ReadAllLines(const char* gamePath, int bufferSize = 256);

// Shift-JIS game name -> UTF-8 disk name.
std::string DiskName(const std::string& sjis);
std::vector<uint8_t> Bytes(const std::string& s);
// The Log.txt of the current game folder ("" when none).
std::string ReadLog();
