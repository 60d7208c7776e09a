// The archive format: key schedule, search keys, a hand-assembled archive
// that our pack tool did not make, damaged archives, and look-ups, finds and
// member streams inside one archive.

#include <gtest/gtest.h>

#include <cstring>

#include "archive_test_support.h"
#include "tools/dxa/dxa_writer.h"

namespace {

// Key bytes worked out by hand from the format constants.
const uint8_t kPilumexKey[12] = {0xAF, 0x94, 0xC7, 0xAA, 0xB2, 0x1B, 0xA7, 0xF5, 0x4A, 0x8F, 0x48, 0x3F};
const uint8_t kDefaultKey[12] = {0x55, 0xAA, 0x21, 0x55, 0x55, 0xF4, 0x55, 0xAA, 0x55, 0x69, 0xB7, 0xD8};
const uint8_t kTwelveKey[12] = {0xBE, 0x24, 0xC8, 0xBB, 0xBA, 0x18, 0xB8, 0xF6, 0x4A, 0x89, 0xA9, 0x3E};

std::vector<uint8_t> FromHex(const char* hex) {
  std::vector<uint8_t> out;
  for (const char* p = hex; *p;) {
    if (*p == ' ' || *p == '\n') {
      ++p;
      continue;
    }
    out.push_back(uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return out;
}

// Version 2: root -> "Sub" -> "Stored.txt" (5 bytes stored) and
// "Packed.bin" (13 bytes as one LZ block). Plain bytes, scrambled below.
std::vector<uint8_t> HandAssembledArchive() {
  return FromHex(
      // header: "DX", version 2, table 288 bytes, data at 24, table at 46, file table 80, dir table 256
      "44 58 02 00 20 01 00 00 18 00 00 00 2E 00 00 00 50 00 00 00 00 01 00 00"
      // data: "Hi!\r\n", then the block: 13 decoded, 17 long, escape 0: xyz, copy 9 from 3 back, a 0 byte
      "48 69 21 0D 0A 0D 00 00 00 11 00 00 00 00 78 79 7A 00 29 02 00 00"
      // name table: root "", "SUB"/"Sub", "STORED.TXT"/"Stored.txt", "PACKED.BIN"/"Packed.bin"
      "01 00 00 00 00 00 00 00 00 00 00 00"
      "01 00 EA 00 53 55 42 00 53 75 62 00"
      "03 00 FF 02 53 54 4F 52 45 44 2E 54 58 54 00 00 53 74 6F 72 65 64 2E 74 78 74 00 00"
      "03 00 AF 02 50 41 43 4B 45 44 2E 42 49 4E 00 00 50 61 63 6B 65 64 2E 62 69 6E 00 00"
      // file table: root, Sub (dir entry 16), Stored.txt (data 0, 5 bytes), Packed.bin (data 5, 13 bytes, 17 packed)
      "00 00 00 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
      "00 00 00 00 00 00 00 00 FF FF FF FF"
      "0C 00 00 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
      "10 00 00 00 00 00 00 00 FF FF FF FF"
      "18 00 00 00 20 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
      "00 00 00 00 05 00 00 00 FF FF FF FF"
      "34 00 00 00 20 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
      "05 00 00 00 0D 00 00 00 11 00 00 00"
      // directory table: root (own 0, no parent, 1 entry from 44), Sub (own 44, parent 0, 2 entries from 88)
      "00 00 00 00 FF FF FF FF 01 00 00 00 2C 00 00 00"
      "2C 00 00 00 00 00 00 00 02 00 00 00 58 00 00 00");
}

std::vector<uint8_t> Scrambled(std::vector<uint8_t> bytes, const uint8_t key[12]) {
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= key[i % 12];
  return bytes;
}

const std::string kPackedContent = std::string("xyzxyzxyzxyz\0", 13);

// A tree for look-ups: MISSING (a file), A.B.PNG, X.PNG, Sub\X.PNG, Sub\Deep\Y.TXT
DxaTreeNode LookupTree() {
  auto file = [](const char* name, const std::string& text) {
    DxaTreeNode n;
    n.name = name;
    n.data.assign(text.begin(), text.end());
    return n;
  };
  DxaTreeNode root;
  root.isDirectory = true;
  DxaTreeNode sub;
  sub.name = "Sub";
  sub.isDirectory = true;
  DxaTreeNode deep;
  deep.name = "Deep";
  deep.isDirectory = true;
  deep.children.push_back(file("Y.TXT", "deep file"));
  sub.children.push_back(file("X.PNG", "sub x"));
  sub.children.push_back(deep);
  root.children.push_back(file("MISSING", "a file, not a folder"));
  root.children.push_back(file("A.B.PNG", "two dots"));
  root.children.push_back(file("X.PNG", std::string(5000, 'x') + "tail"));
  root.children.push_back(sub);
  return root;
}

struct OpenImage {
  std::vector<uint8_t> image;
  Archive archive;
  explicit OpenImage(const DxaTreeNode& tree, int version = 4) {
    DxaPackOptions o;
    o.version = version;
    std::string error;
    EXPECT_EQ(BuildArchiveImage(tree, o, image, &error), 0) << error;
    EXPECT_EQ(OpenArchiveImage(&archive, image.data(), int(image.size()), HZ_ARCHIVE_KEY), 0);
  }
  ~OpenImage() { CloseArchive(&archive); }
};

std::vector<std::string> ListNames(Archive* a, const char* pattern) {
  std::vector<std::string> names;
  FileFindInfo info;
  ArchiveFind* f = FindFirstInArchive(a, pattern, &info);
  for (int r = f ? 0 : -1; r == 0; r = FindNextInArchive(f, &info)) names.push_back(info.name);
  FreeArchiveFind(f);
  return names;
}

}  // namespace

TEST(ArchiveFormat, KeyScheduleMatchesHandWorkedBytes) {
  struct Case {
    const char* key;
    const uint8_t* expected;
  };
  const Case cases[] = {
      {"PILUMEX", kPilumexKey},          // seven characters, then the first five again
      {nullptr, kDefaultKey},            // twelve fill bytes
      {"", kDefaultKey},                 // an empty string means no key
      {"ABCDEFGHIJKL", kTwelveKey},      // used whole
      {"ABCDEFGHIJKLMNOP", kTwelveKey},  // cut to twelve
  };
  for (const Case& c : cases) {
    uint8_t key[12];
    DeriveArchiveKey(c.key, key);
    EXPECT_EQ(0, std::memcmp(key, c.expected, 12)) << (c.key ? c.key : "(null)");
  }
  // The game's key is a build setting whose default is the game's own string.
  EXPECT_STREQ(HZ_ARCHIVE_KEY, "PILUMEX");
}

TEST(ArchiveFormat, SearchKeysFoldOnlySingleByteLetters) {
  ArchiveNameKey key;
  int len = 0;
  BuildArchiveNameKeyForCharSet(&key, 1, "abc", &len);
  EXPECT_EQ(len, 3);
  EXPECT_EQ(key.units, 1);
  EXPECT_EQ(key.checksum, 0xC6);
  EXPECT_EQ(0, std::memcmp(key.name, "ABC\0", 4));
  BuildArchiveNameKeyForCharSet(&key, 1, "abcd\\rest", &len);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(key.units, 2);
  EXPECT_EQ(0, std::memcmp(key.name, "ABCD\0\0\0\0", 8));
  // ヂ is 83 61 and ソ is 83 5C: the trail bytes stay as they are, and 5C
  // does not end the component.
  BuildArchiveNameKeyForCharSet(&key, 1, "ヂソ", &len);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(0, std::memcmp(key.name, "\x83\x61\x83\x5C", 4));
  EXPECT_EQ(key.checksum, 0x83 + 0x61 + 0x83 + 0x5C);
  // A lead byte before the end is taken alone, not with the terminator.
  BuildArchiveNameKeyForCharSet(&key, 1, "a\x83", &len);
  EXPECT_EQ(len, 2);
}

TEST(ArchiveFormat, HandAssembledArchiveReadsThroughTheLayer) {
  std::string dir = FreshGameFolder("hand");
  WriteDiskFile(dir, "Hand.dxa", Scrambled(HandAssembledArchive(), kPilumexKey));
  std::vector<uint8_t> got;
  ASSERT_TRUE(ReadThroughStream("hand\\sub\\stored.txt", got));
  EXPECT_EQ(std::string(got.begin(), got.end()), "Hi!\r\n");
  ASSERT_TRUE(ReadThroughStream("HAND\\Sub\\Packed.bin", got));
  EXPECT_EQ(std::string(got.begin(), got.end()), kPackedContent);
  EXPECT_EQ(GetStreamFileSize("hand\\sub\\packed.bin"), 13);
  EXPECT_FALSE(ReadThroughStream("hand\\sub", got));
  EXPECT_FALSE(ReadThroughStream("hand\\stored.txt", got));

  // The same bytes through the list tool's path: finds and the folder path.
  Archive a;
  ASSERT_EQ(OpenArchiveFile(&a, "hand.dxa", "PILUMEX"), 0);
  EXPECT_EQ(a.version, 2);
  EXPECT_EQ(ListNames(&a, "sub\\*"), (std::vector<std::string>{".", "..", "Stored.txt", "Packed.bin"}));
  ASSERT_EQ(ChangeArchiveCurrentDirectory(&a, "SUB"), 0);
  char path[64];
  EXPECT_EQ(GetArchiveDirectoryPath(&a, path, sizeof path), 0);
  EXPECT_STREQ(path, "\\Sub");
  CloseArchive(&a);
}

TEST(ArchiveFormat, KeysRetryKeyAndVersions) {
  std::string dir = FreshGameFolder("keys");
  uint8_t retry[12];
  std::memset(retry, kArchiveRetryKeyByte, 12);
  std::vector<uint8_t> plain = HandAssembledArchive();
  WriteDiskFile(dir, "pilumex.dxa", Scrambled(plain, kPilumexKey));
  WriteDiskFile(dir, "retry.dxa", Scrambled(plain, retry));
  std::vector<uint8_t> v5 = plain;
  v5[2] = 5;
  WriteDiskFile(dir, "v5.dxa", Scrambled(v5, kPilumexKey));
  WriteDiskFile(dir, "short.dxa", std::vector<uint8_t>(plain.begin(), plain.begin() + 6));

  struct Case {
    const char* path;
    const char* key;
    int expected;
  };
  const Case cases[] = {
      {"pilumex.dxa", "PILUMEX", 0},   {"pilumex.dxa", "OTHER", -1}, {"pilumex.dxa", nullptr, -1},
      {"retry.dxa", "ANYTHING", 0},    {"retry.dxa", nullptr, 0},    {"v5.dxa", "PILUMEX", -1},
      {"short.dxa", "PILUMEX", -1},    {"absent.dxa", "PILUMEX", -1},
  };
  for (const Case& c : cases) {
    Archive a;
    EXPECT_EQ(OpenArchiveFile(&a, c.path, c.key), c.expected) << c.path << " with " << (c.key ? c.key : "no key");
    EXPECT_EQ(IsArchiveOpen(a), c.expected == 0);
    CloseArchive(&a);
  }
}

TEST(ArchiveFormat, CallerImageComesBackUnchanged) {
  std::vector<uint8_t> scrambled = Scrambled(HandAssembledArchive(), kPilumexKey);
  std::vector<uint8_t> image = scrambled;
  Archive a;
  ASSERT_EQ(OpenArchiveImage(&a, image.data(), int(image.size()), "PILUMEX"), 0);
  char buf[16] = {};
  EXPECT_EQ(ReadArchiveFileInto(&a, "SUB\\PACKED.BIN", buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf, 13), kPackedContent);
  EXPECT_EQ(ReadArchiveFileInto(&a, "SUB\\PACKED.BIN", nullptr, 0), 13);
  CloseArchive(&a);
  EXPECT_EQ(image, scrambled);
  // A failed open (wrong key, then a version above 4) leaves it unchanged too.
  EXPECT_EQ(OpenArchiveImage(&a, image.data(), int(image.size()), "WRONG"), -1);
  EXPECT_EQ(image, scrambled);
  std::vector<uint8_t> v5 = HandAssembledArchive();
  v5[2] = 5;
  v5 = Scrambled(v5, kPilumexKey);
  std::vector<uint8_t> v5copy = v5;
  EXPECT_EQ(OpenArchiveImage(&a, v5.data(), int(v5.size()), "PILUMEX"), -1);
  EXPECT_EQ(v5, v5copy);
}

// Damaged archives: the open fails, or the look-up or the member fails;
// nothing is read outside the table block or the file (the sanitizer build
// checks the reads).
TEST(ArchiveFormat, DamagedArchivesFailSafely) {
  struct Patch {
    size_t at;
    uint32_t value;
  };
  struct Case {
    const char* what;
    std::vector<Patch> patches;
    bool opens;
    bool storedReads;
    bool packedReads;
  };
  const size_t dirs = 46 + 256, entries = 46 + 80;
  const Case cases[] = {
      {"table block past the end", {{4, 5000}}, false, false, false},
      {"table offset past the end", {{12, 0x7FFFFFF0}}, false, false, false},
      {"directory table past the block", {{20, 280}}, false, false, false},
      {"file table past the block", {{16, 300}}, false, false, false},
      {"data area past the end", {{8, 100000}}, false, false, false},
      {"member data past the end", {{entries + 44 * 2 + 32, 400}}, true, false, true},
      {"member size past the end", {{entries + 44 * 2 + 36, 0x7FFFFF00}}, true, false, true},
      {"packed size past the end", {{entries + 44 * 3 + 40, 4000}}, true, true, false},
      {"LZ head disagrees with the entry", {{24 + 5, 14}}, true, true, false},
      {"LZ block size above the packed size", {{24 + 9, 40}}, true, true, false},
      {"directory count runs past the table", {{dirs + 16 + 8, 0x40000000}}, true, true, true},
      {"first entry far outside the table", {{dirs + 16 + 12, 0xFFFFFF00}}, true, false, false},
      {"name offset outside the name table", {{entries + 44 * 2, 0x7FFFFFFF}}, true, false, true},
      {"name record longer than the table", {{46 + 24, 0xFFFF}}, true, false, true},
      {"subfolder entry naming a bad directory", {{entries + 44 + 32, 0xFFFFFFF0}}, true, false, false},
  };
  std::string dir = FreshGameFolder("damaged");
  for (const Case& c : cases) {
    std::vector<uint8_t> plain = HandAssembledArchive();
    for (const Patch& p : c.patches) StoreLe32(plain.data() + p.at, p.value);
    WriteDiskFile(dir, "bad.dxa", Scrambled(plain, kPilumexKey));
    Archive a;
    int opened = OpenArchiveFile(&a, "bad.dxa", "PILUMEX");
    EXPECT_EQ(opened == 0, c.opens) << c.what;
    if (opened != 0) continue;
    char buf[64];
    EXPECT_EQ(ReadArchiveFileInto(&a, "SUB\\STORED.TXT", buf, sizeof buf) == 0, c.storedReads) << c.what;
    EXPECT_EQ(ReadArchiveFileInto(&a, "SUB\\PACKED.BIN", buf, sizeof buf) == 0, c.packedReads) << c.what;
    ListNames(&a, "SUB\\*");
    ChangeArchiveCurrentDirectory(&a, "SUB");
    GetArchiveDirectoryPath(&a, buf, sizeof buf);
    CloseArchive(&a);
  }
}

TEST(ArchiveFormat, ParentLoopDoesNotHangTheFolderPath) {
  std::vector<uint8_t> plain = HandAssembledArchive();
  // Sub's parent points at Sub itself, and Sub's own entry is not the root's.
  StoreLe32(plain.data() + 46 + 256 + 16 + 4, 16);
  std::vector<uint8_t> image = Scrambled(plain, kPilumexKey);
  Archive a;
  ASSERT_EQ(OpenArchiveImage(&a, image.data(), int(image.size()), "PILUMEX"), 0);
  ASSERT_EQ(ChangeArchiveCurrentDirectory(&a, "SUB"), 0);
  char buf[64];
  EXPECT_EQ(GetArchiveDirectoryPath(&a, buf, sizeof buf), -1);
  CloseArchive(&a);
}

TEST(ArchiveLookup, PathsFoldersAndCase) {
  OpenImage img(LookupTree());
  Archive* a = &img.archive;
  struct Case {
    const char* path;
    bool found;
  };
  const Case cases[] = {
      {"SUB\\X.PNG", true},         {"sub\\x.png", true},       {"Sub/Deep/y.txt", true},
      {"\\SUB\\X.PNG", true},       {"SUB", false},             {"SUB\\DEEP", false},
      {"MISSING\\X.PNG", false},    {"MISSING", true},          {"NOWHERE\\X.PNG", false},
      {"SUB\\Y.TXT", false},        {"x.png", true},            {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FindArchiveFileEntry(c.path, a) != nullptr, c.found) << c.path;
  // Look-ups put the current folder back.
  ASSERT_EQ(ChangeArchiveCurrentDirectory(a, "sub\\deep"), 0);
  EXPECT_NE(FindArchiveFileEntry("Y.TXT", a), nullptr);
  EXPECT_NE(FindArchiveFileEntry("\\SUB\\X.PNG", a), nullptr);
  EXPECT_NE(FindArchiveFileEntry("Y.TXT", a), nullptr);
  char path[64];
  EXPECT_EQ(GetArchiveDirectoryPath(a, path, sizeof path), 0);
  EXPECT_STREQ(path, "\\Sub\\Deep");
  EXPECT_EQ(GetArchiveDirectoryPath(a, path, 5), 10);
  EXPECT_EQ(ChangeArchiveDirectory(a, "..", 1, nullptr), 0);
  EXPECT_EQ(ChangeArchiveDirectory(a, "..", 1, nullptr), 0);
  EXPECT_EQ(ChangeArchiveDirectory(a, "..", 1, nullptr), -1);  // already at the root
  EXPECT_EQ(GetArchiveDirectoryPath(a, nullptr, 0), 1);
  // A failed walk with the keep flag leaves the folder where it was.
  ASSERT_EQ(ChangeArchiveCurrentDirectory(a, "SUB"), 0);
  EXPECT_EQ(ChangeArchiveCurrentDirectory(a, "DEEP\\NOPE"), -1);
  EXPECT_EQ(GetArchiveDirectoryPath(a, path, sizeof path), 0);
  EXPECT_STREQ(path, "\\Sub");
}

TEST(ArchiveLookup, PatternsAndFinds) {
  OpenImage img(LookupTree());
  Archive* a = &img.archive;
  // Finds list in table order, which is the tree's order here.
  EXPECT_EQ(ListNames(a, "*"), (std::vector<std::string>{".", "MISSING", "A.B.PNG", "X.PNG", "Sub"}));
  EXPECT_EQ(ListNames(a, "*.png"), (std::vector<std::string>{"X.PNG"}));  // no backtracking past A.B
  EXPECT_EQ(ListNames(a, "sub\\*"), (std::vector<std::string>{".", "..", "X.PNG", "Deep"}));
  EXPECT_EQ(ListNames(a, "?.PNG"), (std::vector<std::string>{"X.PNG"}));
  EXPECT_TRUE(ListNames(a, "NOPE\\*").empty());
  EXPECT_TRUE(ListNames(a, "*.JPG").empty());

  struct Case {
    const char* name;
    const char* pattern;
    int expected;
  };
  const Case cases[] = {
      {"X.PNG", "*.PNG", 0},  {"A.B.PNG", "*.PNG", -1}, {"ABC", "A*", 0},    {"A", "A*", -1},
      {"ABC", "A?C", 0},      {"AC", "A?C", -1},        {"ABC", "ABC", 0},   {"ABCD", "ABC", -1},
      {"ソ.TXT", "ソ*", 0},   {"ソ.TXT", "?*", 0},       {"", "", 0},         {"A", "", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchArchivePattern(c.name, c.pattern, a), c.expected) << c.pattern;
}

TEST(ArchiveLookup, MemberStreamsReadSeekAndInterleave) {
  for (int version : {1, 4}) {
    OpenImage img(LookupTree(), version);
    Archive* a = &img.archive;
    ArchiveMember x, y;
    ASSERT_EQ(OpenArchiveMember(&x, a, "X.PNG", 0), 0);
    ASSERT_EQ(OpenArchiveMember(&y, a, "SUB\\DEEP\\Y.TXT", 0), 0);
    EXPECT_EQ(x.isCompressed, version >= 2 ? 1 : 0);
    EXPECT_EQ(GetArchiveMemberSize(&x), 5004);
    char buf[6000];
    EXPECT_EQ(ReadArchiveMember(&x, buf, 3), 3);
    EXPECT_EQ(ReadArchiveMember(&y, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "deep");
    EXPECT_EQ(ReadArchiveMember(&x, buf, 6000), 5001);  // the bytes left
    EXPECT_EQ(std::string(buf + 4997, 4), "tail");
    EXPECT_EQ(ReadArchiveMember(&x, buf, 10), 0);
    EXPECT_EQ(IsArchiveMemberAtEnd(&x), -1);
    EXPECT_EQ(SeekArchiveMember(&x, -1, 0), 0);
    EXPECT_EQ(TellArchiveMember(&x), 0);
    EXPECT_EQ(IsArchiveMemberAtEnd(&x), 0);
    SeekArchiveMember(&x, 1, 2);
    EXPECT_EQ(TellArchiveMember(&x), 5004);
    SeekArchiveMember(&x, -4, 1);
    EXPECT_EQ(ReadArchiveMember(&x, buf, 10), 4);
    EXPECT_EQ(std::string(buf, 4), "tail");
    EXPECT_EQ(ReadArchiveMember(&y, buf, 100), 5);
    EXPECT_EQ(std::string(buf, 5), " file");
    EXPECT_EQ(OpenArchiveMember(&x, a, "SUB", 0), -1);
    CloseArchiveMember(&x);
    CloseArchiveMember(&y);
    int offset = 0, size = 0;
    EXPECT_EQ(GetArchiveFileInfo(a, "sub\\x.png", &offset, &size), 0);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(GetArchiveFileInfo(a, "sub\\none.png", &offset, &size), -1);
  }
}
