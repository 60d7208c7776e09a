// Round trips through our pack tool: a generated tree packed in every
// version, with and without a key, read back through the stream API in
// random chunks and seeks; the command-line tools; and the start-up data
// files read line by line from a folder and from its archive.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "archive_test_support.h"
#include "platform/kit.h"
#include "tools/dxa/dxa_writer.h"

namespace fs = std::filesystem;

namespace {

// One file of the generated tree: its archive path, split into folders by backslashes and scanned
// with IsShiftJisLeadByte, and its exact contents. The same list writes the disk tree and checks
// every read.
struct TreeFile {
  std::string sjisPath;  // inside the packed folder, '\' separated
  std::vector<uint8_t> bytes;
};

std::vector<TreeFile> MakeTreeFiles() {
  // The fixed seed makes every call return identical contents. The command-line test relies on
  // this when it compares its extracted count with a second call's size.
  std::mt19937 rng(2024);
  std::vector<TreeFile> files;
  auto add = [&](const char* path, std::vector<uint8_t> bytes) { files.push_back({path, std::move(bytes)}); };
  add("Empty.dat", {});
  add("one.bin", {0x5C});
  add("MiXeD.TxT", Bytes("mixed case name\r\n"));
  std::vector<uint8_t> big(300 * 1024);
  // Of every 97 bytes, the first 60 hold a value that changes once per 1000 bytes and the last 37
  // are random. For example, i = 1000 gives 1000 % 97 = 30 < 60, so the byte is 1. The file is
  // partly compressible and partly noise.
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t((i % 97) < 60 ? (i / 1000) & 0xFF : rng());
  add("Big.bin", big);
  std::vector<uint8_t> noise(50 * 1024);
  for (auto& b : noise) b = uint8_t(rng());
  add("noise.bin", noise);
  std::vector<uint8_t> runs(200 * 1024);
  // Each character of the 11-character pattern is repeated 7 times, so the data repeats every 77
  // bytes: i = 0..6 give 'A' and i = 7..13 give 'B'. This is the highly compressible file that the
  // first test expects to be packed from version 2 on.
  for (size_t i = 0; i < runs.size(); ++i) runs[i] = uint8_t("ABAB-CDCDCD"[(i / 7) % 11]);
  add("runs.bin", runs);
  std::vector<uint8_t> escapes;  // every value alike, so the escape byte is everywhere
  // 37 is odd, so v * 37 + r taken mod 256 is a permutation of 0..255 for each r. Each byte value
  // therefore appears exactly 256 times in the 65536 bytes.
  for (int r = 0; r < 256; ++r)
    for (int v = 0; v < 256; ++v) escapes.push_back(uint8_t((v * 37 + r) & 0xFF));
  add("escapes.bin", escapes);
  add("ソ表.txt", Bytes("trail bytes 5C in the name"));
  // This name and the next differ only in a trail byte, per their contents. A lookup that folded
  // case inside double-byte characters would confuse the two files.
  add("ア.bin", Bytes("A-trail"));
  add("ヂ.bin", Bytes("a-trail, not the same file"));
  // Each folder name here has a 5C trail byte, so any splitter that treats every backslash byte as
  // a separator would cut these names apart.
  add("能力\\表示\\x.txt", Bytes("folders whose names hold 5C"));
  add("Sub\\Deeper\\Deepest\\leaf.txt", Bytes("deep leaf"));
  return files;
}

// Writes the tree under folder (UTF-8 names on disk).
void WriteTree(const std::string& folder, const std::vector<TreeFile>& files) {
  for (const TreeFile& f : files) {
    std::string rel;
    std::string part;
    // The path is split on backslash bytes, but a lead byte always takes its next byte with it, so
    // a 5C trail byte stays inside its name. For example, "Sub\Deeper\Deepest\leaf.txt" becomes
    // "Sub/Deeper/Deepest/leaf.txt", with each part passed through DiskName.
    for (size_t i = 0; i < f.sjisPath.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(f.sjisPath[i]);
      // A lead byte in the last position has no partner, so the guard lets it fall through and be
      // copied as a single byte.
      if (IsShiftJisLeadByte(c) && i + 1 < f.sjisPath.size()) {
        part += f.sjisPath.substr(i, 2);
        ++i;
      } else if (c == '\\') {
        rel += DiskName(part) + "/";
        part.clear();
      } else {
        part += char(c);
      }
    }
    rel += DiskName(part);
    WriteDiskFile(folder, rel, f.bytes);
  }
  // This folder has no TreeFile entry, so the read checks never see it. The command-line test
  // still requires it to exist after extraction.
  fs::create_directories(folder + "/Sub/" + DiskName("空"));  // an empty folder packs too
}

// Flips the case of single-byte letters only (trail bytes stay).
std::string RandomCase(const std::string& s, std::mt19937& rng) {
  std::string out = s;
  // Each single-byte letter flips case with probability one half. The byte after a lead byte is
  // skipped, because changing a trail byte would name a different character rather than the same
  // name in another case.
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (IsShiftJisLeadByte(c) && i + 1 < out.size()) ++i;
    else if (std::isalpha(c) && rng() % 2) out[i] = char(std::islower(c) ? std::toupper(c) : std::tolower(c));
  }
  return out;
}

// Reads the file in random chunks with random seeks and checks every byte.
void CheckRandomReads(const char* gamePath, const std::vector<uint8_t>& expected, std::mt19937& rng) {
  // The file is opened through the stream table, not the archive API. Position is tracked here
  // independently, so every seek, tell and read is checked against it.
  StreamHandle h = OpenStreamFile(gamePath, 0);
  ASSERT_NE(h, 0) << gamePath;
  const int size = int(expected.size());
  EXPECT_EQ(GetStreamFileSize(gamePath), size);
  std::vector<uint8_t> buf(70000);
  int pos = 0;
  for (int step = 0; step < 40; ++step) {
    if (rng() % 4 == 0) {
      // Origin 0 is the start, 1 is the current position and 2 is the end. The offset is worked
      // out so that all three land on the same target. For example, with size 100, pos 30 and
      // target 70, origin 1 seeks by 40 and origin 2 by -30. The target can equal size, so seeking
      // exactly to the end is covered.
      int origin = int(rng() % 3);
      int target = int(rng() % uint32_t(size + 1));
      int offset = origin == 0 ? target : origin == 1 ? target - pos : target - size;
      ASSERT_EQ(SeekStreamFile(h, offset, origin), 0);
      pos = target;
      ASSERT_EQ(TellStreamFile(h), pos);
    }
    // Every fifth step asks for up to the full 70000-byte buffer and the others for up to 300
    // bytes, so reads both cross large spans and stay small. Each request is at least 1 byte.
    int want = 1 + int(rng() % (step % 5 == 0 ? 70000u : 300u));
    int got = ReadStreamFile(buf.data(), want, h);
    // At the end of the file a read is expected to be short. When pos equals size, it is expected
    // to return 0.
    ASSERT_EQ(got, std::min(want, size - pos)) << gamePath << " at " << pos;
    ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + got, expected.begin() + pos)) << gamePath << " at " << pos;
    pos += got;
  }
  SeekStreamFile(h, 0, 0);
  std::vector<uint8_t> all;
  int n;
  while ((n = ReadStreamFile(buf.data(), 65536, h)) > 0) all.insert(all.end(), buf.begin(), buf.begin() + n);
  EXPECT_EQ(all, expected) << gamePath;
  EXPECT_EQ(IsStreamAtEnd(h), 1);
  CloseStreamFile(h);
}

// Converts a UTF-8 text with LF or CR LF endings to Shift-JIS with CR LF.
std::vector<uint8_t> GameText(const std::vector<uint8_t>& utf8) {
  std::string crlf;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // A LF without a CR before it gets one, and an existing CR LF is left alone. For example,
    // "a\nb\r\n" becomes "a\r\nb\r\n". A lone CR is kept as it is.
    if (utf8[i] == '\n' && (i == 0 || utf8[i - 1] != '\r')) crlf += '\r';
    crlf += char(utf8[i]);
  }
  std::string sjis;
  // A failed conversion is reported, but whatever was produced is still returned.
  EXPECT_EQ(NameUtf8ToSjis(crlf, sjis), 0);
  return Bytes(sjis);
}

}  // namespace

TEST(ArchiveRoundTrip, EveryVersionWithAndWithoutKey) {
  const std::string src = FreshGameFolder("roundtrip-src");
  const std::vector<TreeFile> files = MakeTreeFiles();
  WriteTree(src + "/Rt", files);
  std::mt19937 rng(99);
  for (int version = 0; version <= 4; ++version) {
    // A null key packs without a key. SetArchiveKey below receives the same value, so the reader
    // always matches the packer.
    for (const char* key : {HZ_ARCHIVE_KEY, static_cast<const char*>(nullptr)}) {
      SCOPED_TRACE("version " + std::to_string(version) + (key ? " with key" : " without key"));
      // Each version and key pair gets a fresh game folder, so the archive being read is always
      // the one just packed.
      const std::string game = FreshGameFolder("roundtrip-game");
      DxaPackOptions options;
      options.version = version;
      options.key = key;
      std::string error;
      ASSERT_EQ(PackFolderToArchive(src + "/Rt", game + "/RT.DXA", options, &error), 0) << error;
      SetArchiveKey(key);
      for (const TreeFile& f : files) {
        // The path starts with the archive's name and every part is in random case, which tests
        // case-insensitive lookup of both the archive and its entries.
        std::string path = RandomCase("rt\\" + f.sjisPath, rng);
        CheckRandomReads(path.c_str(), f.bytes, rng);
      }
      std::vector<uint8_t> none;
      // A path that names a folder inside the archive must not read as a file.
      EXPECT_FALSE(ReadThroughStream("RT\\Sub\\Deeper", none));
      // Compression is used from version 2 on, and only where it pays.
      Archive* a = GetCachedArchive(FindCachedArchive("RT.DXA"));
      ASSERT_NE(a, nullptr);
      ArchiveFileEntry runs{}, noise{};
      DecodeArchiveFileEntry(a, FindArchiveFileEntry("RUNS.BIN", a), &runs);
      DecodeArchiveFileEntry(a, FindArchiveFileEntry("NOISE.BIN", a), &noise);
      EXPECT_EQ(runs.packedSize != kArchiveNone, version >= 2);
      EXPECT_EQ(noise.packedSize, kArchiveNone);
    }
  }
}

TEST(ArchiveRoundTrip, CommandLineToolsPackListAndExtract) {
  const std::string src = FreshGameFolder("cli");
  WriteTree(src + "/Assets", MakeTreeFiles());
  const std::string out = src + "/Assets.dxa";
  const std::string ex = src + "/extracted";
  // Tool output is thrown away. Only the exit status from std::system is checked, where nonzero
  // means failure.
  auto run = [](const std::string& cmd) { return std::system((cmd + " > /dev/null 2>&1").c_str()); };
  ASSERT_EQ(run(std::string(DXA_PACK_PATH) + " '" + src + "/Assets' '" + out + "' --version 3 --key TESTKEY"), 0);
  EXPECT_NE(run(std::string(DXA_LIST_PATH) + " '" + out + "'"), 0);  // the build key does not open it
  ASSERT_EQ(run(std::string(DXA_LIST_PATH) + " '" + out + "' --key TESTKEY --extract '" + ex + "'"), 0);
  size_t compared = 0;
  // The walk includes folders, so the empty folder is checked for existence. Only regular files
  // are compared byte for byte and counted.
  for (auto& e : fs::recursive_directory_iterator(src + "/Assets")) {
    fs::path rel = fs::relative(e.path(), src + "/Assets");
    ASSERT_TRUE(fs::exists(fs::path(ex) / rel)) << rel;
    if (e.is_regular_file()) {
      EXPECT_EQ(ReadDiskFile(e.path().string()), ReadDiskFile((fs::path(ex) / rel).string())) << rel;
      ++compared;
    }
  }
  EXPECT_EQ(compared, MakeTreeFiles().size());
  // Version 7 lies outside the 0 to 4 range that the first test packs, and the pack tool must
  // refuse it. The next command must fail because the source folder is missing.
  EXPECT_NE(run(std::string(DXA_PACK_PATH) + " '" + src + "/Assets' '" + out + "' --version 7"), 0);
  EXPECT_NE(run(std::string(DXA_PACK_PATH) + " '" + src + "/nowhere' '" + out + "'"), 0);
}

TEST(ArchiveRoundTrip, DataFilesGiveTheSameLinesLooseAndPacked) {
  const std::string src = FreshGameFolder("lines-src");
  std::vector<std::string> gamePaths;  // Shift-JIS game paths of every text
  const fs::path data = fs::path(HZ_SOURCE_DIR) / "data";
  for (auto& e : fs::recursive_directory_iterator(data)) {
    std::string ext = e.path().extension().string();
    // Only .txt, .ini and .cfg files under the data folder are taken. Each is converted to game
    // text and written at the same relative path.
    if (!e.is_regular_file() || (ext != ".txt" && ext != ".ini" && ext != ".cfg")) continue;
    std::string rel = fs::relative(e.path(), data).generic_string();
    if (rel.find('/') == std::string::npos) continue;  // only the texts that go into game folders
    WriteDiskFile(src, rel, GameText(ReadDiskFile(e.path().string())));
    std::string sjis;
    NameUtf8ToSjis(rel, sjis);
    // Game paths use backslashes. This simple replace is applied after conversion to Shift-JIS.
    for (char& c : sjis)
      if (c == '/') c = '\\';
    gamePaths.push_back(sjis);
  }
  // And one text with every edge the line reader has.
  std::string edges = "key,1,2,3\r\n" + std::string(300, 'L') + "\r\n" + std::string(254, 'p') + "ソ表\r\n" +
                      "\r\nlone\rCR\nLF\r\n" + "漢字のみの行\r\ned\r\nex\r\ntrailing";
  WriteDiskFile(src, "txt/EDGES.txt", edges);
  gamePaths.push_back("txt\\EDGES.txt");

  const std::string packed = FreshGameFolder("lines-packed");
  for (auto& top : fs::directory_iterator(src)) {
    if (!top.is_directory()) continue;
    std::string name = top.path().filename().string();
    // DAT is copied as a loose folder instead of packed, so its texts come from disk in both
    // layouts. Every other top-level folder becomes NAME.dxa.
    if (name == "DAT") {
      fs::copy(top.path(), packed + "/DAT", fs::copy_options::recursive);
      continue;
    }
    std::string error;
    ASSERT_EQ(PackFolderToArchive(top.path().string(), packed + "/" + name + ".dxa", DxaPackOptions{}, &error), 0)
        << error;
  }
  for (const std::string& p : gamePaths) {
    // The reset happens once per path, before the loose read. A cached TXT.DXA seen after the
    // packed read can therefore only come from that read.
    ResetFileLayer();
    ASSERT_EQ(SetGameFolder(src.c_str()), 0);
    std::vector<std::string> loose = ReadAllLines(p.c_str());
    ASSERT_EQ(SetGameFolder(packed.c_str()), 0);
    std::vector<std::string> fromArchive = ReadAllLines(p.c_str());
    EXPECT_FALSE(loose.empty()) << p;
    EXPECT_EQ(loose, fromArchive) << p;
    if (p.rfind("txt\\", 0) == 0) { EXPECT_GE(FindCachedArchive("TXT.DXA"), 0) << "read from the archive: " << p; }
  }
  ResetFileLayer();
  ASSERT_EQ(SetGameFolder(packed.c_str()), 0);
  std::vector<std::string> lines = ReadAllLines("txt\\EDGES.txt");
  ASSERT_GE(lines.size(), 6u);
  // 300 L's with room for 255 per read: 255 + 45.
  EXPECT_EQ(lines[1], std::string(255, 'L'));
  EXPECT_EQ(lines[2], std::string(45, 'L'));
  EXPECT_EQ(lines[3], std::string(254, 'p'));  // the double-byte character is not split
  EXPECT_EQ(lines[4], "ソ表");
  EXPECT_EQ(lines.back(), "trailing");
}
