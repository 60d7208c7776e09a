// The path mapper: game paths ('\', any case, Shift-JIS) onto UTF-8 names on disk.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/kit.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

// Disk names are UTF-8; plain literals here are Shift-JIS, so disk-side names use u8"".
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class PathTest : public headless::KitTest {
 protected:
  std::string Disk(const std::string& rel) { return headless::GameFolder() + "/" + rel; }
  std::string Slurp(const std::string& rel) {
    std::ifstream in(Disk(rel), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(PathTest, ReadsFindNamesWhateverTheirCaseAndSpelling) {
  headless::WriteGameFile("dat/CONFIG.CFG", "BG,1\r\n");
  headless::WriteGameFile(U8(u8"DAT2/ソ表/表.txt"), "x");          // Shift-JIS trail bytes 0x5C
  headless::WriteGameFile("txt/Story.TXT", "s");
  struct Case { const char* game; std::string disk; };        // disk "" = refused
  const Case cases[] = {
    {"DAT\\config.cfg", "dat/CONFIG.CFG"},
    {"dat/Config.Cfg", "dat/CONFIG.CFG"},
    {"DAT2\\ソ表\\表.txt", U8(u8"DAT2/ソ表/表.txt")},
    {"dat2\\ソ表\\表.TXT", U8(u8"DAT2/ソ表/表.txt")},
    {".\\TXT\\\\story.txt", "txt/Story.TXT"},
    {"DAT\\..\\txt\\story.txt", "txt/Story.TXT"},
    {"DAT\\missing.cfg", ""},
    {"..\\..\\x", ""},
    {"DAT\\..\\..\\x", ""},
    {"\\etc\\passwd", ""},
    {"C:\\Windows\\win.ini", ""},
    {"", ""},
    {"DAT\\\x83", ""},                                        // a lead byte with no trail
  };
  for (const Case& c : cases) {
    std::string disk;
    const int rc = MapGamePath(c.game, 0, disk);
    if (!c.disk.empty()) {
      EXPECT_EQ(rc, 0) << c.game;
      EXPECT_EQ(disk, Disk(c.disk)) << c.game;
    } else {
      EXPECT_EQ(rc, -1) << c.game;
    }
  }
  std::vector<unsigned char> bytes;
  ASSERT_EQ(ReadWholeGameFile("Dat\\CONFIG.cfg", bytes), 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "BG,1\r\n");
}

TEST_F(PathTest, WritesReuseExistingNamesAndCreateDat) {
  // No DAT yet: the first write makes it.
  FILE* f = OpenGameFile("DAT\\save.ini", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("SV\r\n", f);
  std::fclose(f);
  EXPECT_EQ(Slurp("DAT/save.ini"), "SV\r\n");
  // An existing name in another case is written in place, not beside it.
  headless::WriteGameFile("DAT/CGFLG.TXT", "old");
  f = OpenGameFile("dat\\cgflg.txt", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("new", f);
  std::fclose(f);
  EXPECT_EQ(Slurp("DAT/CGFLG.TXT"), "new");
  EXPECT_FALSE(fs::exists(Disk("DAT/cgflg.txt")));
  // Only DAT is made on demand; other missing folders refuse the write.
  EXPECT_EQ(OpenGameFile("Simg\\x.png", "wb"), nullptr);
  EXPECT_EQ(OpenGameFile("..\\..\\x", "wb"), nullptr);
  // Names on disk are UTF-8.
  f = OpenGameFile("DAT\\表示.txt", "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(fs::exists(Disk(U8(u8"DAT/表示.txt"))));
}

TEST_F(PathTest, FolderListingRenameAndLog) {
  headless::WriteGameFile(U8(u8"EXCHAR/SUZUNA/すずな立ち絵喜.png"), "p");
  headless::WriteGameFile("EXCHAR/SUZUNA/b.png", "p");
  std::vector<std::string> names;
  ASSERT_EQ(ListGameFolder("exchar\\suzuna", names), 0);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "b.png");
  EXPECT_EQ(names[1], "すずな立ち絵喜.png");             // handed back in Shift-JIS
  EXPECT_EQ(ListGameFolder("nowhere", names), -1);

  headless::WriteGameFile("DAT/a.tmp", "fresh");
  headless::WriteGameFile("DAT/A.TXT", "stale");
  ASSERT_EQ(RenameGameFile("DAT\\a.tmp", "DAT\\a.txt"), 0);
  EXPECT_EQ(Slurp("DAT/A.TXT"), "fresh");
  EXPECT_EQ(RenameGameFile("DAT\\gone.tmp", "DAT\\a.txt"), -1);

  WriteLog("first %d", 1);
  WriteLog("二行目\n");
  EXPECT_EQ(Slurp("Log.txt"), "first 1\r\n二行目\r\n");
  // A failure repeated every frame is written a few times, not forever.
  for (int i = 0; i < 100; ++i) WriteLog("DrawImage: not a picture handle (30)");
  const std::string log = Slurp("Log.txt");
  size_t lines = 0;
  for (size_t at = log.find("(30)"); at != std::string::npos; at = log.find("(30)", at + 1)) ++lines;
  EXPECT_EQ(lines, 4u);
  EXPECT_NE(log.find("(30) (repeated; not written again)\r\n"), std::string::npos);
}

TEST(PathFolderTest, GameFolderMustExist) {
  EXPECT_EQ(SetGameFolder("/no/such/folder/anywhere"), -1);
  EXPECT_EQ(SetGameFolder(nullptr), -1);
}

}  // namespace
