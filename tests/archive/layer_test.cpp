// The archive layer: which of an archive and a loose folder a path reaches,
// the cache and the last hit, the saved files under DAT, the game folder's
// bounds, handle checks, finds, and the kit's reader beside the game's thread.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "archive_test_support.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "tools/dxa/dxa_writer.h"

namespace {

DxaTreeNode Tree(std::initializer_list<std::pair<const char*, const char*>> files) {
  DxaTreeNode root;
  root.isDirectory = true;
  for (auto& [path, text] : files) {
    DxaTreeNode* at = &root;
    std::string rest = path;
    size_t slash;
    while ((slash = rest.find('\\')) != std::string::npos) {
      std::string folder = rest.substr(0, slash);
      rest = rest.substr(slash + 1);
      DxaTreeNode* next = nullptr;
      for (auto& c : at->children)
        if (c.name == folder) next = &c;
      if (next == nullptr) {
        DxaTreeNode n;
        n.name = folder;
        n.isDirectory = true;
        at->children.push_back(n);
        next = &at->children.back();
      }
      at = next;
    }
    DxaTreeNode f;
    f.name = rest;
    f.data.assign(text, text + std::strlen(text));
    at->children.push_back(f);
  }
  return root;
}

void PackTree(const std::string& dir, const std::string& name, const DxaTreeNode& tree) {
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_EQ(BuildArchiveImage(tree, DxaPackOptions{}, image, &error), 0) << error;
  WriteDiskFile(dir, name, image);
}

std::string Read(const char* gamePath) {
  std::vector<uint8_t> b;
  if (!ReadThroughStream(gamePath, b)) return "(none)";
  return std::string(b.begin(), b.end());
}

}  // namespace

TEST(ArchiveLayer, ArchiveStandsForItsFolder) {
  const std::string dir = FreshGameFolder("layer");
  PackTree(dir, "Simg.dxa", Tree({{"a.png", "archive a"}, {"only_archive.png", "only in archive"}}));
  WriteDiskFile(dir, "Simg/a.png", "loose a");
  WriteDiskFile(dir, "Simg/only_loose.png", "only loose");
  WriteDiskFile(dir, "Aimg/b.png", "loose b");

  EXPECT_EQ(Read("Simg\\a.png"), "archive a");
  const int index = FindCachedArchive("SIMG.DXA");
  ASSERT_GE(index, 0);
  EXPECT_EQ(GetArchiveReferenceCount(index), 0);  // closed again, still cached
  EXPECT_EQ(LastArchiveHit.prefixLength, 4);
  EXPECT_STREQ(LastArchiveHit.archivePath, "SIMG.DXA");
  EXPECT_EQ(Read("Simg\\only_loose.png"), "(none)");  // the archive stands for the folder
  EXPECT_EQ(Read("Aimg\\b.png"), "loose b");
  for (const char* same : {"A\\..\\Simg\\a.png", "./Simg/a.png", "SIMG\\A.PNG", "\\simg\\a.PNG"})
    EXPECT_EQ(Read(same), "archive a") << same;

  SetArchivePriority(1);
  EXPECT_EQ(Read("Simg\\a.png"), "loose a");
  EXPECT_EQ(Read("Simg\\only_archive.png"), "only in archive");
  EXPECT_EQ(Read("Simg\\neither.png"), "(none)");
  SetArchivePriority(0);

  StreamHandle h = OpenStreamFile("Simg\\a.png", 0);
  EXPECT_EQ(GetArchiveReferenceCount(index), 1);
  CloseStreamFile(h);
  PurgeArchiveCache();
  EXPECT_EQ(FindCachedArchive("SIMG.DXA"), -1);
  EXPECT_EQ(IsFileInArchive("Simg.dxa", "A.PNG"), 1);
  EXPECT_EQ(IsFileInArchive("Simg.dxa", "B.PNG"), 0);
  EXPECT_EQ(IsFileInArchive("None.dxa", "A.PNG"), -1);
}

TEST(ArchiveLayer, ExtensionSetting) {
  const std::string dir = FreshGameFolder("extension");
  PackTree(dir, "Simg.dxa", Tree({{"a.png", "dxa"}}));
  PackTree(dir, "Simg.pak", Tree({{"a.png", "pak"}}));
  struct Case {
    const char* extension;
    const char* expected;
  };
  const std::string tooLong(64, 'X');
  const Case cases[] = {{"PAK", "pak"}, {"", "dxa"}, {tooLong.c_str(), "dxa"}, {nullptr, "dxa"}};
  for (const Case& c : cases) {
    ResetFileLayer();
    SetArchiveExtension(c.extension);
    EXPECT_EQ(Read("Simg\\a.png"), c.expected) << (c.extension ? c.extension : "(null)");
  }
}

TEST(ArchiveLayer, SavedFilesUnderDatAreNeverShadowed) {
  const std::string dir = FreshGameFolder("dat");
  PackTree(dir, "DAT.dxa", Tree({{"config.cfg", "from an archive"}, {"other.ini", "archived only"}}));
  PackTree(dir, "txt.dxa", Tree({{"tsetu.txt", "rules from the archive"}}));
  WriteDiskFile(dir, "DAT/config.cfg", "saved by the game");
  WriteDiskFile(dir, "txt/tsetu.txt", "loose rules");
  EXPECT_EQ(Read("DAT\\config.cfg"), "saved by the game");
  EXPECT_EQ(Read("dat\\CONFIG.CFG"), "saved by the game");
  EXPECT_EQ(Read("DAT\\other.ini"), "(none)");
  EXPECT_EQ(FindCachedArchive("DAT.DXA"), -1);  // never even opened
  EXPECT_EQ(Read("txt\\tsetu.txt"), "rules from the archive");
}

TEST(ArchiveLayer, NothingOutsideTheGameFolder) {
  FreshGameFolder("outside-holder");
  const std::string holder = std::string(HZ_TEST_OUTPUT_DIR) + "/archive/outside-holder";
  // An archive named after the game folder itself, one level up.
  PackTree(holder, "game.dxa", Tree({{"x.txt", "from above"}}));
  std::filesystem::create_directories(holder + "/game");
  ASSERT_EQ(SetGameFolder((holder + "/game").c_str()), 0);
  WriteDiskFile(holder + "/game", "x.txt", "inside");
  WriteDiskFile(holder, "secret.txt", "outside");
  EXPECT_EQ(Read("x.txt"), "inside");
  EXPECT_EQ(Read("..\\secret.txt"), "(none)");
  EXPECT_EQ(Read("..\\game\\x.txt"), "(none)");
  char full[kFullPathBytes];
  EXPECT_EQ(BuildFullPath(full, "..\\x"), -1);
  EXPECT_EQ(BuildFullPath(full, "C:\\x"), -1);
  EXPECT_EQ(BuildFullPath(full, "a/./b\\..\\c"), 0);
  EXPECT_STREQ(full, "A\\C");
  EXPECT_EQ(BuildFullPath(full, std::string(300, 'a').c_str()), -1);
}

TEST(ArchiveLayer, OpenFileLimitAndRefusedHandles) {
  const std::string dir = FreshGameFolder("limit");
  PackTree(dir, "Data.dxa", Tree({{"a.txt", "first"}, {"b.txt", "second"}}));
  std::vector<StreamHandle> open;
  for (int i = 0; i < kOpenFileSlots; ++i) {
    open.push_back(OpenStreamFile("Data\\a.txt", 0));
    ASSERT_NE(open.back(), 0) << i;
  }
  EXPECT_EQ(ReadLog(), "");
  EXPECT_EQ(OpenStreamFile("Data\\a.txt", 0), 0);
  EXPECT_NE(ReadLog().find("同時に開けるファイルの数が限界を超えました"), std::string::npos);
  EXPECT_EQ(CloseStreamFile(open[7]), 0);
  StreamHandle reused = OpenStreamFile("Data\\b.txt", 0);
  ASSERT_NE(reused, 0);
  // The closed handle names the same slot, but not this file.
  char buf[16];
  EXPECT_EQ(ReadStreamFile(buf, sizeof buf, open[7]), -1);
  EXPECT_EQ(TellStreamFile(open[7]), -1);
  EXPECT_EQ(CloseStreamFile(open[7]), -1);
  EXPECT_EQ(ReadStreamFile(buf, sizeof buf, reused), 6);
  EXPECT_EQ(std::string(buf, 6), "second");
  for (StreamHandle bogus : {0, 1, 0x12345, int(0xF0000000u), -1}) {
    EXPECT_EQ(CloseStreamFile(bogus), -1) << bogus;
    EXPECT_EQ(ReadStreamLine(buf, sizeof buf, bogus), -1) << bogus;
  }
  for (StreamHandle h : open) CloseStreamFile(h);
  CloseStreamFile(reused);
  EXPECT_EQ(OpenFiles.inUse, 0);
}

TEST(ArchiveLayer, WholeFileReadsFindsAndTheKitReader) {
  const std::string dir = FreshGameFolder("whole");
  PackTree(dir, "Simg.dxa", Tree({{"a.png", "archive a"}, {"b.png", "bb"}, {"sub\\c.png", "c"}}));
  WriteDiskFile(dir, "Simg/loose.png", "loose");
  char buf[32];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(ReadWholeStreamFile("Simg\\a.png", buf, 4), 9);
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(ReadWholeStreamFile("Simg\\a.png", buf, sizeof buf), 9);
  EXPECT_EQ(std::string(buf, 9), "archive a");
  EXPECT_EQ(ReadWholeStreamFile("Simg\\none.png", buf, sizeof buf), 0);

  FileFindInfo info;
  std::vector<std::string> names;
  int f = FindFirstStreamFile("Simg\\*.png", &info);
  ASSERT_NE(f, -1);
  do names.push_back(info.name);
  while (FindNextStreamFile(f, &info) == 0);
  EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.png"}));
  const int index = FindCachedArchive("SIMG.DXA");
  EXPECT_EQ(GetArchiveReferenceCount(index), 1);
  FindCloseStreamFile(f);
  EXPECT_EQ(GetArchiveReferenceCount(index), 0);
  EXPECT_EQ(FindFirstStreamFile("Simg\\*.bmp", &info), -1);
  EXPECT_EQ(GetArchiveReferenceCount(index), 0);

  SetArchiveLayerEnabled(1);
  std::vector<unsigned char> bytes;
  ASSERT_EQ(KitReadFile("simg\\sub\\c.png", bytes), 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "c");
  EXPECT_EQ(KitReadFile("simg\\loose.png", bytes), -1);
  SetKitFileReader(nullptr);
}

TEST(ArchiveLayer, DamagedOrForeignArchiveFallsBackToTheFolder) {
  const std::string dir = FreshGameFolder("foreign");
  WriteDiskFile(dir, "Simg.dxa", "this is not an archive at all");
  WriteDiskFile(dir, "Simg/a.png", "loose a");
  EXPECT_EQ(Read("Simg\\a.png"), "loose a");
  SetArchiveKey("OTHERKEY");
  PackTree(dir, "Aimg.dxa", Tree({{"a.png", "keyed"}}));  // packed with the game's key
  WriteDiskFile(dir, "Aimg/a.png", "loose");
  EXPECT_EQ(Read("Aimg\\a.png"), "loose");
}

TEST(ArchiveLayer, PreloadedArchiveServesFromMemory) {
  const std::string dir = FreshGameFolder("preload");
  std::string big(200000, 'z');
  PackTree(dir, "Simg.dxa", Tree({{"a.png", "archive a"}, {"big.bin", big.c_str()}}));
  ASSERT_EQ(PreloadArchive("Simg.dxa", 1), 0);
  for (int i = 0; i < 100000 && IsArchiveLoadIdle("simg.DXA") == 0; ++i) std::this_thread::yield();
  EXPECT_EQ(IsArchiveLoadIdle("Simg.dxa"), 1);
  Archive* a = GetCachedArchive(FindCachedArchive("SIMG.DXA"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->inMemory, 1);
  EXPECT_EQ(Read("Simg\\a.png"), "archive a");
  EXPECT_EQ(Read("Simg\\big.bin"), big);
  EXPECT_EQ(GetArchiveReferenceCount(FindCachedArchive("SIMG.DXA")), 1);  // the preload's own
  ReleaseArchiveByPath("Simg.dxa");
  EXPECT_EQ(FindCachedArchive("SIMG.DXA"), -1);
  EXPECT_EQ(IsArchiveLoadIdle("Simg.dxa"), 0);
}

// The kit's workers read whole pictures and music through the layer while
// the game's thread reads its scripts a line at a time: the game's thread
// never waits for a worker's read, whether the worker's file is loose,
// stored in the archive the script is in, or compressed there; and a
// worker's game path holds whatever directory the game sets meanwhile.
TEST(ArchiveLayer, TheGameThreadNeverWaitsOnAWorkersFileRead) {
  const std::string dir = FreshGameFolder("nowait");
  std::vector<uint8_t> noise(size_t(8) << 20), pattern(size_t(1) << 20);
  uint32_t x = 12345;
  for (uint8_t& b : noise) {
    x = x * 1103515245u + 12345u;
    b = uint8_t(x >> 24);
  }
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = noise[i % 509] & 0x0F;
  // The script beside a large stored file in one archive, and a large
  // compressed file in another (packed apart: our packer is slow on such a
  // file, and would try the noise too).
  auto packOne = [&](const char* archive, const char* name, const std::vector<uint8_t>& bytes, bool compress) {
    DxaTreeNode tree = Tree({{"script.txt", "line one\r\nline two\r\nline three"}});
    DxaTreeNode f;
    f.name = name;
    f.data = bytes;
    tree.children.push_back(f);
    DxaPackOptions options;
    options.compress = compress;
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_EQ(BuildArchiveImage(tree, options, image, &error), 0) << error;
    if (compress) {
      ASSERT_LT(image.size(), bytes.size() / 2);
    }
    WriteDiskFile(dir, archive, image);
  };
  packOne("Data.dxa", "stored.bin", noise, false);
  packOne("Music.dxa", "packed.bin", pattern, true);
  WriteDiskFile(dir, "Bgm/loose.bin", noise);
  WriteDiskFile(dir, "Txt/other.txt", "other");
  SetArchiveLayerEnabled(1);  // the kit reads through the layer
  KitMarkGameThread();

  // The script, from wherever the game's directory stands; its three lines.
  auto readScript = [] {
    const StreamHandle h = OpenStreamFile("\\Data\\script.txt", 0);
    int lines = 0;
    char line[64];
    while (h != 0 && ReadStreamLine(line, sizeof line, h) >= 0) ++lines;
    CloseStreamFile(h);
    return lines;
  };
  ASSERT_EQ(readScript(), 3);  // the archive's table is read here, before any worker
  const int index = FindCachedArchive("DATA.DXA");
  ASSERT_GE(index, 0);
  ASSERT_EQ(GetCachedArchive(index)->inMemory, 0);

  struct Case {
    const char* path;
    const std::vector<uint8_t>* bytes;
  };
  std::vector<unsigned char> first;
  ASSERT_EQ(KitReadFile("Music\\packed.bin", first), 0);  // its archive opened before any worker
  for (const Case& c : {Case{"Bgm\\loose.bin", &noise}, Case{"Data\\stored.bin", &noise},
                        Case{"Music\\packed.bin", &pattern}}) {
    SCOPED_TRACE(c.path);
    std::atomic<bool> stop{false};
    std::atomic<long> generation{0};  // odd while the worker is inside a read
    std::atomic<int> wrong{0};
    TakeFileLayerReadWaits();
    std::thread worker([&] {
      std::vector<unsigned char> out;
      while (!stop) {
        ++generation;
        const int r = KitReadFile(c.path, out);
        ++generation;
        if (r != 0 || out.size() != c.bytes->size() || std::memcmp(out.data(), c.bytes->data(), out.size()) != 0)
          ++wrong;
      }
    });
    // Script reads begun and ended inside one of the worker's reads; a read
    // held up behind it would end in a later one.
    int inside = 0, readWaits = 0, scripts = 0;
    char where[260] = {};
    for (int i = 0; i < 20000 && inside < 20 && readWaits == 0; ++i) {
      StreamSetDirectory(i % 2 ? "\\Txt" : "\\");
      if (i == 1) StreamGetDirectory(where);
      const long before = generation;
      scripts += readScript() == 3 ? 1 : 0;
      if (before % 2 == 1 && generation == before) ++inside;
      readWaits += TakeFileLayerReadWaits();
      if (scripts <= i) break;
    }
    stop = true;
    worker.join();
    StreamSetDirectory("\\");
    EXPECT_STREQ(where, "\\Txt");
    EXPECT_EQ(readWaits, 0);
    EXPECT_EQ(inside, 20);
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_EQ(GetArchiveReferenceCount(index), 0);
  EXPECT_EQ(GetArchiveReferenceCount(FindCachedArchive("MUSIC.DXA")), 0);
}
