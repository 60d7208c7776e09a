// Building DXA archives: our pack tool's encoder and writer. The format's
// constants come from archive/dxa_format.h, shared with the game's reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DxaPackOptions {
  int version = 4;                 // 0 to 4, as the reader accepts
  const char* key = HZ_ARCHIVE_KEY;  // null: the default key
  bool compress = true;            // LZ blocks where they save space (version 2 on)
};

// One file or folder of the tree to pack; names are Shift-JIS.
struct DxaTreeNode {
  std::string name;
  bool isDirectory = false;
  std::vector<uint8_t> data;
  uint64_t created = 0, accessed = 0, written = 0;  // system file times (100 ns since 1601, UTC)
  std::vector<DxaTreeNode> children;
};

// One LZ block (head included) for the data.
std::vector<uint8_t> EncodeArchiveLzBlock(const uint8_t* data, size_t size);

// Lays out, compresses and scrambles a whole archive. 0, or -1 with a reason.
int BuildArchiveImage(const DxaTreeNode& root, const DxaPackOptions& options, std::vector<uint8_t>& out,
                      std::string* error);

// Reads a disk folder (UTF-8 names) into a tree with Shift-JIS names.
int ReadFolderTree(const std::string& folder, DxaTreeNode& root, std::string* error);

int PackFolderToArchive(const std::string& folder, const std::string& outPath, const DxaPackOptions& options,
                        std::string* error);

// UTF-8 <-> Shift-JIS (CP932) for file names; 0 or -1.
int NameUtf8ToSjis(const std::string& utf8, std::string& sjis);
int NameSjisToUtf8(const std::string& sjis, std::string& utf8);
