// The text data files: golden files from nothing, read-change-write-read,
// malformed lines, and the parsers' rules.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/asset_catalogues.h"
#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "frame/save_slots.h"
#include "frame/settings.h"
#include "netplay/address_book.h"
#include "platform/kit.h"
#include "story/cg_table.h"
#include "support/headless.h"

namespace {

// Reads in binary so CR LF line ends compare byte for byte; a golden file that cannot be opened
// reads as an empty string.
std::string Golden(const std::string& name) {
  std::ifstream in(std::string(HZ_SOURCE_DIR) + "/tests/frame_data/golden/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads through the game's own path mapping; a failed read returns the text "<missing>", so a
// comparison shows the file was absent rather than empty.
std::string GameFile(const char* gamePath) {
  std::vector<unsigned char> bytes;
  if (ReadWholeGameFile(gamePath, bytes) != 0) return "<missing>";
  return std::string(bytes.begin(), bytes.end());
}

// Opens through the game's path mapping in binary, so CR LF, lone LF and stray lead bytes land on
// disk unchanged; a failed ASSERT here leaves only this helper, not the calling test.
void PutGameFile(const char* gamePath, const std::string& bytes) {
  FILE* f = OpenGameFile(gamePath, "wb");
  ASSERT_NE(f, nullptr) << gamePath;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Splits on CR LF only, so a lone LF stays inside its line; a final CR LF adds no empty element
// ("a\r\nb\r\n" gives {"a", "b"}), and text without a final CR LF keeps its last piece.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// Everything the data files read into, back to a fresh run's state.
void ResetRecords() {
  GameSettings = GameSettingsRecord{};
  std::memset(SettingLevelMirror, 0, sizeof SettingLevelMirror);
  AddressBook = AddressBookDigits{};
  ResetCgTable();
  ClearSaveSlots();
  // Both line counters go back to zero as well, so a count left by one case cannot change which
  // lines the next reading takes.
  ConfigLineCounter = 0;
  DataWriteLineCounter = 0;
}

// Runs the kit fixture's set-up first and then clears every record the readers fill, so any value
// a test sees came from that test's own files.
class DataFilesTest : public headless::KitTest {
 protected:
  void SetUp() override {
    headless::KitTest::SetUp();
    ResetRecords();
  }
};

// Pairs a file's creating kind and reading kind with its game path, written with backslashes as
// the game names it, and the name of its golden file.
struct FileKind {
  int ensureKind;
  int readKind;
  const char* path;
  const char* golden;
};
// The order is relied on by index: 0 save.ini, 1 CGFLG.txt, 2 SAVEDATE.txt, 3 config.cfg, 4
// ADDRESS.txt.
constexpr FileKind kWrittenFiles[] = {
    {ENSURE_SAVE_INI, READ_SAVE_INI, "DAT\\save.ini", "save.ini"},
    {ENSURE_CG_FLAGS, READ_CG_FLAGS, "DAT\\CGFLG.txt", "CGFLG.txt"},
    {ENSURE_SAVE_DATE, READ_SAVE_DATE, "DAT\\SAVEDATE.txt", "SAVEDATE.txt"},
    {ENSURE_CONFIG, READ_CONFIG, "DAT\\config.cfg", "config.cfg"},
    {ENSURE_ADDRESS, READ_ADDRESS, "DAT\\ADDRESS.txt", "ADDRESS.txt"},
};

// ---------------------------------------------------------------------------
// Golden files
// ---------------------------------------------------------------------------
TEST_F(DataFilesTest, EachWrittenFileCreatedFromNothingMatchesItsGoldenFile) {
  // Each file is created where none exists, and every byte, line ends included, must match its
  // golden file.
  for (const FileKind& k : kWrittenFiles) {
    EnsureDataFile(k.ensureKind);
    EXPECT_EQ(GameFile(k.path), Golden(k.golden)) << k.path;
  }
  // The defaults reach memory as well.
  EXPECT_EQ(GameSettings.bgmVolume, 9000);
  EXPECT_EQ(SettingLevelMirror[4], 3);
  // Save-date slot n lives in record n and progress slot n in record 10 + n, so record 13 holds
  // progress slot 3 and record 8 holds save-date slot 8.
  EXPECT_EQ(SaveSlotTable[13].slot, 3);
  EXPECT_EQ(SaveSlotTable[8].slot, 8);
}

TEST_F(DataFilesTest, AnExistingFileIsLeftAlone) {
  PutGameFile("DAT\\config.cfg", "BG,5\r\nex\r\n");
  EnsureDataFile(ENSURE_CONFIG);
  EXPECT_EQ(GameFile("DAT\\config.cfg"), "BG,5\r\nex\r\n");
  // Ensuring an existing file neither rewrites it nor reads it, and it sets no defaults, so
  // bgmLevel keeps the reset value 0.
  EXPECT_EQ(GameSettings.bgmLevel, 0);  // no defaults set either
}

TEST_F(DataFilesTest, ReadChangeWriteReadChangesOnlyTheChangedLine) {
  struct Case {
    const FileKind* file;
    void (*change)();
    int write;  // -1 save.ini, -2 SAVEDATE.txt, else the WriteDataFile kind
    // Passed on unchanged as WriteDataFile's second argument; changedLine is a zero-based index
    // into the Lines split of the golden file.
    int lastLine;
    int changedLine;
    const char* newLine;
    void (*check)();
  };
  const Case cases[] = {
      {&kWrittenFiles[3], [] { SetSettingLevel(1, 5); }, WRITE_CONFIG, 9, 0, "BG,5",
       [] { EXPECT_EQ(GameSettings.bgmLevel, 5); EXPECT_EQ(GameSettings.bgmVolume, 10000);
            // Level 5 reads back as volume 10000; in the config cases below, level 2 gives 8000
            // and level 1 gives 0.
            EXPECT_EQ(GameSettings.seLevel, 3); }},
      {&kWrittenFiles[4], [] { SetAddressOctet(1, 192); }, WRITE_ADDRESS, 6, 0, "ai,192",
       [] { EXPECT_EQ(AddressOctet(1), 192); EXPECT_EQ(AddressOctet(2), 0); }},
      {&kWrittenFiles[1], [] { SetCgSeen(1, 20, 3); }, WRITE_CG_FLAGS, 104, 27, "CC,3,20,1",
       [] { EXPECT_EQ(IsCgSeen(20, 3), 1); EXPECT_EQ(IsCgSeen(10, 3), 0); }},
      {&kWrittenFiles[0],
       [] {
         SetStoryMoney(12345);
         SetStoryChapter(3);
         StoryProgress.charmKind = 4;
         StoryProgress.items[SLOT_ITEM_CHARM] = 1;
         StoryProgress.items[SLOT_ITEM_FOG] = 1;
         StoryProgress.items[SLOT_MODE_BYTE] = 1;
         StoryProgress.items[SLOT_ITEM_TAKE_DISCARD] = 1;
         // Progress slot 2 goes to record 12 and is written as the file's second line; record 11
         // staying at 0 shows that no neighbouring record changed.
         StoreProgressSlot(2);
       },
       -1, 0, 1, "SV,2,0,0,1,0,0,0,0,0,0,0,4,1,3,12345,0,1,0",
       [] {
         const SaveSlot& s = SaveSlotTable[12];
         EXPECT_EQ(s.money, 12345);
         EXPECT_EQ(s.chapter, 3);
         EXPECT_EQ(s.charmKind, 4);
         EXPECT_EQ(s.items[SLOT_ITEM_CHARM], 1);
         EXPECT_EQ(s.items[SLOT_ITEM_FOG], 1);
         EXPECT_EQ(s.items[SLOT_MODE_BYTE], 1);
         EXPECT_EQ(s.items[SLOT_ITEM_TAKE_DISCARD], 1);
         EXPECT_EQ(SaveSlotTable[11].money, 0);
       }},
      {&kWrittenFiles[2],
       [] {
         StoryProgress = SaveSlot{};
         StoryProgress.scriptId = 4;
         StoryProgress.line = 77;
         StoryProgress.year = 2026;
         StoryProgress.month = 12;
         StoryProgress.day = 14;
         StoryProgress.hour = 9;
         StoryProgress.minute = 58;
         StoryProgress.money = 500;
         StoryProgress.chapter = 3;
         StoryProgress.items[SLOT_ITEM_EXTRA_HAN] = 1;
         std::strcpy(SaveCaptionText, "すずな「ロン！」");
         // Save-date slot 5 goes to record 5 and is written as the fifth line; the caption from
         // SaveCaptionText is written and read back as it stands.
         StoreSaveDateSlot(5);
       },
       -2, 0, 4, "SA,5,4,77,2026,12,14,9,58,500,3,0,1,0,0,0,0,0,0,0,0,0,すずな「ロン！」,0,0,0",
       [] {
         const SaveSlot& s = SaveSlotTable[5];
         EXPECT_EQ(s.scriptId, 4);
         EXPECT_EQ(s.year, 2026);
         EXPECT_EQ(s.minute, 58);
         EXPECT_EQ(s.money, 500);
         EXPECT_EQ(s.items[SLOT_ITEM_EXTRA_HAN], 1);
         EXPECT_STREQ(s.caption, "すずな「ロン！」");
         EXPECT_EQ(s.line, 77);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file->path);
    // Clears everything before each case, so the first reading starts from zeros and not from the
    // previous case's records.
    ResetRecords();
    PutGameFile(c.file->path, Golden(c.file->golden));
    ReadDataFileAt(c.file->path, c.file->readKind);
    c.change();
    // save.ini and SAVEDATE.txt have writers of their own; the other three files go through
    // WriteDataFile with the case's kind.
    if (c.write == -1) ASSERT_EQ(WriteSaveIniFile(), 0);
    else if (c.write == -2) ASSERT_EQ(WriteSaveDateFile(), 0);
    else ASSERT_EQ(WriteDataFile(c.write, c.lastLine, c.file->path), 0);

    std::vector<std::string> expected = Lines(Golden(c.file->golden));
    expected[c.changedLine] = c.newLine;
    // Comparing the whole list of lines fails if any other line changed or if a line was added or
    // lost, not only if the changed line is wrong.
    EXPECT_EQ(Lines(GameFile(c.file->path)), expected);

    // Clearing again before the second reading proves that the checked values came back from the
    // file and not from memory.
    ResetRecords();
    ReadDataFileAt(c.file->path, c.file->readKind);
    c.check();
  }
}

// ---------------------------------------------------------------------------
// Malformed lines
// ---------------------------------------------------------------------------
TEST_F(DataFilesTest, MalformedLinesAreSkippedAndGoodLinesKept) {
  // 300 bytes is longer than the reader's line buffer, so this line tests the cut-off path as
  // well.
  const std::string longLine(300, '7');
  struct Case {
    const char* name;
    const char* path;
    int kind;
    std::string text;
    void (*check)();
  };
  const Case cases[] = {
      {"config: missing value, letters, huge, bad level, bad font, 300 bytes", "DAT\\config.cfg", READ_CONFIG,
       "BG\r\nSE,abc\r\nRE,99999999999\r\nAT,-3\r\nFT,500\r\n" + longLine + "\r\nBG,4\r\nSE,5\r\nex\r\n",
       [] { EXPECT_EQ(GameSettings.bgmLevel, 4); EXPECT_EQ(GameSettings.seLevel, 5);
            // RE's 11-digit value, AT's -3 and FT's 500 are each rejected, leaving the reset 0;
            // the good BG and SE lines after them still apply.
            EXPECT_EQ(GameSettings.reLevel, 0); EXPECT_EQ(GameSettings.atLevel, 0);
            EXPECT_EQ(GameSettings.fontIndex, 0); }},
      {"config: LF-only line ends make one line", "DAT\\config.cfg", READ_CONFIG,
       "FS,1\nVE,2\nBG,2\r\nSE,4\r\n",
       [] { EXPECT_EQ(GameSettings.fullScreen, 0); EXPECT_EQ(GameSettings.bgmMode, 0);
            // Without CR the three parts form one line; its value field holds a LF and letters, so
            // none of FS, VE or BG applies, while the next CR LF line reads normally.
            EXPECT_EQ(GameSettings.bgmLevel, 0); EXPECT_EQ(GameSettings.seLevel, 4); }},
      {"save.ini: negative, too big, letters, missing fields", "DAT\\save.ini", READ_SAVE_INI,
       "SV,-1,1,1,1,1,1,1,1,1,1,1,2,0,5,100,0,0,0\r\n"
       "SV,9,1,1,1,1,1,1,1,1,1,1,2,0,5,100,0,0,0\r\n"
       "SV,0,1,1,1,1,1,1,1,1,1,1,2,0,5,100,0,0,0\r\n"
       "SV,2,1,x,1,1,1,1,1,1,1,1,2,0,5,100,0,0,0\r\n"
       "SV,3,1,1\r\n"
       "SV,4,0,0,0,0,0,0,0,0,0,1,6,0,7,999,0,0,1\r\nex\r\n",
       [] { for (int r = 0; r < kSaveSlotRecords; ++r)
              if (r != 14) { EXPECT_EQ(SaveSlotTable[r].money, 0) << r; }
            // Slots -1, 9 and 0 are out of range, the x and the three-field line are rejected, and
            // only the last line (slot 4, so record 14) is stored.
            EXPECT_EQ(SaveSlotTable[14].money, 999); EXPECT_EQ(SaveSlotTable[14].chapter, 7);
            EXPECT_EQ(SaveSlotTable[14].charmKind, 6); EXPECT_EQ(SaveSlotTable[14].items[10], 1);
            EXPECT_EQ(SaveSlotTable[14].items[15], 1); }},
      {"SAVEDATE.txt: slot 0, negative, 9, huge, short", "DAT\\SAVEDATE.txt", READ_SAVE_DATE,
       "SA,0,1,0,2026,1,1,1,1,10,1,0,0,0,0,0,0,0,0,0,0,0,x\r\n"
       "SA,-5,1,0,2026,1,1,1,1,10,1,0,0,0,0,0,0,0,0,0,0,0,x\r\n"
       "SA,9,1,0,2026,1,1,1,1,10,1,0,0,0,0,0,0,0,0,0,0,0,x\r\n"
       "SA,4294967297,1,0,2026,1,1,1,1,10,1,0,0,0,0,0,0,0,0,0,0,0,x\r\n"
       "SA,3,1\r\n"
       "SA,2,5,0,2026,3,4,5,6,70,2,0,1,0,0,0,0,0,0,0,0,1,good\r\nex\r\n",
       [] { for (int r = 0; r < kSaveSlotRecords; ++r)
              if (r != 2) { EXPECT_EQ(SaveSlotTable[r].year, 0) << r; }
            // 4294967297 is 2^32 + 1, so a reading that kept only 32 bits would land on slot 1;
            // record 1 staying empty shows it was rejected along with slots 0, -5 and 9 and the
            // short line.
            EXPECT_EQ(SaveSlotTable[2].year, 2026); EXPECT_EQ(SaveSlotTable[2].money, 70);
            EXPECT_EQ(SaveSlotTable[2].items[10], 1); EXPECT_STREQ(SaveSlotTable[2].caption, "good"); }},
      {"ADDRESS.txt: beyond the digits, negative, letters", "DAT\\ADDRESS.txt", READ_ADDRESS,
       "ai,1000\r\npt,-1\r\nbi,12a\r\npt,100000\r\nci,168\r\n",
       [] { EXPECT_EQ(AddressOctet(1), 0); EXPECT_EQ(AddressOctet(2), 0); EXPECT_EQ(AddressPort(), 0);
            // 1000 needs more than the three address digits and 100000 more than the five port
            // digits; -1 and 12a are not numbers, so only ci,168 applies.
            EXPECT_EQ(AddressOctet(3), 168); }},
      {"CGFLG.txt: missing and letter fields, no ex", "DAT\\CGFLG.txt", READ_CG_FLAGS,
       "CC,3\r\nCC,a,b,c\r\nCC,1,10,1\r\nCC,3,20,1",
       [] { EXPECT_EQ(IsCgSeen(20, 3), 1); EXPECT_EQ(IsCgSeen(10, 1), 1); EXPECT_EQ(IsCgSeen(30, 3), 0); }},
      {"config: a lone lead byte at the end", "DAT\\config.cfg", READ_CONFIG,
       std::string("SE,2\r\n\x82"),
       [] { EXPECT_EQ(GameSettings.seLevel, 2); }},
      {"CGFLG.txt: lone lead byte after the last line's text", "DAT\\CGFLG.txt", READ_CG_FLAGS,
       std::string("CC,2,10,1\r\nCC,2,20,1\x82"),
       [] { EXPECT_EQ(IsCgSeen(10, 2), 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRecords();
    PutGameFile(c.path, c.text);
    ReadDataFileAt(c.path, c.kind);
    // After each case, including files with no ex line or ending on a lone lead byte, the reader
    // must leave DataFileStream at 0, meaning no stream is left open.
    EXPECT_EQ(DataFileStream, 0);
    c.check();
  }
}

TEST_F(DataFilesTest, OnlyTheBaseCatalogueStartsTheCataloguesAfresh) {
  ClearAssetCatalogues();
  PutGameFile("DAT\\config.cfg", Golden("config.cfg"));
  std::string disk;
  // The txt folder is created by hand, because PutGameFile only opens the file and does not make
  // its folder.
  ASSERT_EQ(MapGamePath("txt", 1, disk), 0);
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  PutGameFile("txt\\CHARSEET.txt", "BG,1,a.png\r\nBG,2,b.png\r\nBM,1,m.ogg\r\nex\r\n");
  ReadDataFileAt("txt\\CHARSEET.txt", READ_BASE_CATALOGUE);
  ASSERT_EQ(CatalogueCounts.picture, 2);
  ReadDataFileAt("DAT\\config.cfg", READ_CONFIG);
  ReadDataFileAt("DAT\\SAVEDATE.txt", READ_SAVE_DATE);
  // Reading config.cfg and a missing SAVEDATE.txt leaves the catalogue counts as the base reading
  // left them.
  EXPECT_EQ(CatalogueCounts.picture, 2);
  EXPECT_EQ(CatalogueCounts.music, 1);
  ReadDataFileAt("txt\\CHARSEET.txt", READ_BASE_CATALOGUE);  // a second base read starts over
  // Still 2 and not 4: a second base reading clears the catalogues before filling them.
  EXPECT_EQ(CatalogueCounts.picture, 2);
}

TEST_F(DataFilesTest, AMissingFileReadsAsEmpty) {
  GameSettings.bgmLevel = 2;
  ReadDataFileAt("DAT\\config.cfg", READ_CONFIG);
  ReadDataFileAt("DAT\\MJDAT.ini", READ_MJDAT);
  // A missing file changes nothing: the preset level 2 survives, and reading an absent MJDAT.ini
  // also passes without effect.
  EXPECT_EQ(GameSettings.bgmLevel, 2);
}

// ---------------------------------------------------------------------------
// Parser rules
// ---------------------------------------------------------------------------
TEST_F(DataFilesTest, ConfigKeysAndTheLineCounter) {
  struct Case {
    const char* name;
    std::string text;
    void (*check)();
  };
  std::string twenty;
  for (int i = 0; i < 19; ++i) twenty += "SE,2\r\n";
  twenty += "BG,5\r\n";
  // Each case uses a fresh config.cfg; the volume checks fix the level-to-volume pairs, for
  // example BG,1 giving bgmVolume 0 and SE,5 giving seVolume 255.
  const Case cases[] = {
      {"order does not matter", "SE,5\r\nBG,1\r\n",
       [] { EXPECT_EQ(GameSettings.seLevel, 5); EXPECT_EQ(GameSettings.bgmLevel, 1);
            EXPECT_EQ(GameSettings.bgmVolume, 0); EXPECT_EQ(GameSettings.seVolume, 255);
            EXPECT_EQ(SettingLevelMirror[1], 1); }},
      {"a key is found inside the first field", "BGM,2\r\n",
       [] { EXPECT_EQ(GameSettings.bgmLevel, 2); EXPECT_EQ(GameSettings.bgmVolume, 8000); }},
      {"a first field with two keys sets both", "BGSE,4\r\n",
       [] { EXPECT_EQ(GameSettings.bgmLevel, 4); EXPECT_EQ(GameSettings.seLevel, 4); }},
      {"FS 2 leaves the screen mode", "FS,1\r\nFS,2\r\n", [] { EXPECT_EQ(GameSettings.fullScreen, 1); }},
      {"only the first 15 lines count", twenty, [] { EXPECT_EQ(GameSettings.bgmLevel, 0); }},
      {"GM is not read back", "GM,1000\r\nAT,4\r\n", [] { EXPECT_EQ(GameSettings.atValue, 100); }},
      {"a 300-byte line arrives in two pieces", std::string(255, 'x') + "BG,4\r\n",
       [] { EXPECT_EQ(GameSettings.bgmLevel, 4); }},
      {"font, music mode, empty lines", "\r\nFT,7\r\n\r\nVE,2\r\n",
       [] { EXPECT_EQ(GameSettings.fontIndex, 7); EXPECT_EQ(GameSettings.bgmMode, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRecords();
    PutGameFile("DAT\\config.cfg", c.text);
    ReadDataFileAt("DAT\\config.cfg", READ_CONFIG);
    c.check();
  }
}

// The extras page reads the settings again each time it opens: every
// reading takes the whole file, and a good file is never logged.
TEST_F(DataFilesTest, EveryReadingOfTheSettingsTakesTheWholeFile) {
  std::string file = Golden("config.cfg");
  file.replace(file.find("VE,0"), 4, "VE,2");
  PutGameFile("DAT\\config.cfg", file);
  for (int reading = 1; reading <= 3; ++reading) {
    SCOPED_TRACE(reading);
    // Setting 7 before each reading means a reading that skipped the VE line would leave 7 behind
    // instead of 2.
    GameSettings.bgmMode = 7;
    ReadDataFileAt("DAT\\config.cfg", READ_CONFIG);
    EXPECT_EQ(GameSettings.bgmMode, 2);  // the seventh line, read every time
    // 9 after every reading, not 9, 18, 27: each reading starts its count again rather than adding
    // to the last one.
    EXPECT_EQ(ConfigLineCounter, 9);
  }
  // A well-formed file must not write a single log line that names config.cfg.
  EXPECT_EQ(headless::CountLogLines("config.cfg"), 0);
}

TEST_F(DataFilesTest, AddressValuesSplitIntoDigits) {
  PutGameFile("DAT\\ADDRESS.txt", "ai,192\r\nbi,168\r\nci,0\r\ndi,7\r\npt,10001\r\ned\r\nex\r\n");
  ReadDataFileAt("DAT\\ADDRESS.txt", READ_ADDRESS);
  // Each octet becomes three zero-padded digits (192 gives 1,9,2; 7 gives 0,0,7), and the port
  // becomes five (10001 gives 1,0,0,0,1).
  const int32_t address[12] = {1, 9, 2, 1, 6, 8, 0, 0, 0, 0, 0, 7};
  const int32_t port[5] = {1, 0, 0, 0, 1};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(AddressBook.address[i], address[i]) << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(AddressBook.port[i], port[i]) << i;
}

TEST_F(DataFilesTest, GalleryFlagLinesSetAndClear) {
  // A CC line holds IsCgSeen's second argument, then its first, then the flag: CC,3,20,1 sets
  // IsCgSeen(20, 3).
  PutGameFile("DAT\\CGFLG.txt", "CC,3,20,1\r\n");
  ReadDataFileAt("DAT\\CGFLG.txt", READ_CG_FLAGS);
  EXPECT_EQ(IsCgSeen(20, 3), 1);
  PutGameFile("DAT\\CGFLG.txt", "CC,3,20,0\r\nCC,99,10,1\r\n");
  ReadDataFileAt("DAT\\CGFLG.txt", READ_CG_FLAGS);
  // A 0 flag clears a flag set by an earlier reading, and the line with 99 sets nothing.
  EXPECT_EQ(IsCgSeen(20, 3), 0);
  EXPECT_EQ(IsCgSeen(10, 99), 0);
}

TEST(CgTableTest, RowsVariantsAndLookups) {
  ResetCgTable();
  int used = 0;
  // Counts the rows with a non-zero page, which must equal kCgRowsInUse after a reset.
  for (const CgRecord& r : CgTable) used += r.page != 0;
  EXPECT_EQ(used, kCgRowsInUse);
  EXPECT_EQ(HasNextCgVariant(10, 1), 1);  // 10 -> 11 -> 12
  EXPECT_EQ(HasNextCgVariant(11, 1), 1);
  EXPECT_EQ(HasNextCgVariant(12, 1), 0);
  EXPECT_EQ(HasNextCgVariant(10, 11), 0);
  EXPECT_EQ(GetCgPictureId(20, 12), 23);
  EXPECT_EQ(GetCgPictureId(30, 4), 430);
  EXPECT_EQ(GetCgPictureId(60, 1), 0);
  SetCgSeen(1, 10, 5);
  EXPECT_EQ(IsCgSeen(10, 5), 1);
  // The seen flag is kept per pair of arguments: (10, 5) is set while (10, 6) is not.
  EXPECT_EQ(IsCgSeen(10, 6), 0);
}

// ---------------------------------------------------------------------------
// Writing safely
// ---------------------------------------------------------------------------
TEST_F(DataFilesTest, AFailedWriteKeepsThePreviousFile) {
  PutGameFile("DAT\\config.cfg", Golden("config.cfg"));
  // Something in the way of the temporary file makes the write fail.
  std::string disk;
  ASSERT_EQ(MapGamePath("DAT\\config.cfg.tmp", 1, disk), 0);
  // A directory at the .tmp path keeps the temporary file from opening, so the write returns -1
  // and the original config.cfg stays byte for byte as it was.
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  SetSettingLevel(1, 1);
  EXPECT_EQ(WriteDataFile(WRITE_CONFIG, 9, "DAT\\config.cfg"), -1);
  EXPECT_EQ(GameFile("DAT\\config.cfg"), Golden("config.cfg"));
}

TEST_F(DataFilesTest, InStorySlotCaptionsFitTheirLineAndReadBack) {
  // Big numbers and a caption far longer than the line: the caption is cut
  // at a whole character, commas cannot split it, and no line runs into the next.
  std::string caption;
  for (int i = 0; i < 40; ++i) caption += "あ,";
  caption += "\r\n";
  // snprintf cuts at the buffer's size, so the long caption cannot overrun SaveCaptionText.
  std::snprintf(SaveCaptionText, sizeof SaveCaptionText, "%s", caption.c_str());
  // Ten-digit values make each field as wide as it can be, so the line is at its longest.
  StoryProgress.money = -2000000000;
  StoryProgress.year = 2000000000;
  StoryProgress.scriptId = 2000000000;
  for (int n = 1; n <= 8; ++n) StoreSaveDateSlot(n);
  ASSERT_EQ(WriteSaveDateFile(), 0);

  std::vector<std::string> lines = Lines(GameFile("DAT\\SAVEDATE.txt"));
  // Eight SA lines, one per slot, then the ed and ex lines: 10 in all.
  ASSERT_EQ(lines.size(), 10u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(lines[i].rfind("SA,", 0), 0u);
    EXPECT_LE(lines[i].size() + 1, 199u);  // with its "\n" inside the 200-byte line buffer
  }
  EXPECT_EQ(lines[8], "ed");
  EXPECT_EQ(lines[9], "ex");

  ClearSaveSlots();
  ReadDataFileAt("DAT\\SAVEDATE.txt", READ_SAVE_DATE);
  const SaveSlot& s = SaveSlotTable[8];
  EXPECT_EQ(s.money, -2000000000);
  std::string back = s.caption;
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back.find(','), std::string::npos);
  // Each comma comes back as the full-width comma, so the caption cannot add fields to the line.
  EXPECT_EQ(back.rfind("あ，", 0), 0u);
  EXPECT_EQ(back.size() % 2, 0u);  // whole double-byte characters only
}

// An in-story slot comes back from the file as it was saved: the script
// line, the charm (its kind and so its owned byte), the mode and the two
// items the older lines had no field for. An older line reads them as 0.
TEST_F(DataFilesTest, AnInStorySlotReadsBackEveryByteItSaved) {
  StoryProgress = SaveSlot{};
  StoryProgress.scriptId = 2;
  StoryProgress.line = 31;
  StoryProgress.year = 2026;
  StoryProgress.month = 3;
  StoryProgress.day = 9;
  StoryProgress.money = 900;
  StoryProgress.chapter = 2;
  StoryProgress.charmKind = 5;
  StoryProgress.items[SLOT_ITEM_CHARM] = 1;
  StoryProgress.items[SLOT_ITEM_PEEK] = 1;
  StoryProgress.items[SLOT_MODE_BYTE] = 1;
  StoryProgress.items[SLOT_ITEM_HAND_SWAP] = 1;
  StoryProgress.items[SLOT_ITEM_TAKE_DISCARD] = 1;
  std::strcpy(SaveCaptionText, "a,b");
  StoreSaveDateSlot(3);
  const SaveSlot saved = SaveSlotTable[3];
  ASSERT_EQ(WriteSaveDateFile(), 0);
  const std::string file = GameFile("DAT\\SAVEDATE.txt");
  ASSERT_GE(Lines(file).size(), 3u) << file;
  // Slot 3 is the third line; the comma in "a,b" is written as a full-width comma, and the last
  // three fields carry the mode and the two newer item bytes.
  EXPECT_EQ(Lines(file)[2], "SA,3,2,31,2026,3,9,0,0,900,2,5,0,0,0,0,0,0,0,0,0,1,a，b,1,1,1");

  ClearSaveSlots();
  ReadDataFileAt("DAT\\SAVEDATE.txt", READ_SAVE_DATE);
  const SaveSlot& back = SaveSlotTable[3];
  const int32_t numbers[][2] = {{back.slot, saved.slot},   {back.scriptId, saved.scriptId}, {back.line, saved.line},
                                {back.year, saved.year},   {back.month, saved.month},       {back.day, saved.day},
                                {back.money, saved.money}, {back.chapter, saved.chapter},   {back.charmKind, saved.charmKind}};
  for (const auto& n : numbers) EXPECT_EQ(n[0], n[1]);
  for (int b = 0; b <= SLOT_ITEM_TAKE_DISCARD; ++b) EXPECT_EQ(back.items[b], saved.items[b]) << "item byte " << b;
  EXPECT_STREQ(back.caption, "a，b");
  EXPECT_EQ(SaveSlotTable[3].items[SLOT_ITEM_CHARM], 1);  // the shrine sells no second charm
  // Writing again from what was read must give the same file, byte for byte.
  ASSERT_EQ(WriteSaveDateFile(), 0);
  EXPECT_EQ(GameFile("DAT\\SAVEDATE.txt"), file);

  // Older lines, with and without a caption: the new bytes read as 0.
  PutGameFile("DAT\\SAVEDATE.txt",
              "SA,1,2,31,2026,3,9,0,0,900,2,5,0,0,0,0,0,0,0,0,0,1,x\r\n"
              "SA,2,2,31,2026,3,9,0,0,900,2,0,0,0,0,0,0,0,0,0,0,1,\r\nex\r\n");
  ClearSaveSlots();
  ReadDataFileAt("DAT\\SAVEDATE.txt", READ_SAVE_DATE);
  // The first older line has charm kind 5 and reads back charm 1; the second has kind 0 and reads
  // back charm 0. Neither line has the three newer fields.
  for (int r : {1, 2}) {
    const SaveSlot& s = SaveSlotTable[r];
    EXPECT_EQ(s.line, 31) << r;
    EXPECT_EQ(s.items[SLOT_ITEM_PEEK], 1) << r;
    EXPECT_EQ(s.items[SLOT_ITEM_CHARM], r == 1 ? 1 : 0) << r;
    EXPECT_EQ(s.items[SLOT_MODE_BYTE] + s.items[SLOT_ITEM_HAND_SWAP] + s.items[SLOT_ITEM_TAKE_DISCARD], 0) << r;
  }
  EXPECT_STREQ(SaveSlotTable[1].caption, "x");
  EXPECT_STREQ(SaveSlotTable[2].caption, "");
}

// A slot saved with a named picture carries the picture's stamp as a last
// field. Cut off, the rest is a line as the readers of 26 fields at most
// read it (they never look further): the same record, the caption in its
// place, also when the caption is empty.
TEST_F(DataFilesTest, ASlotLineNamingItsPictureReadsAsBeforeWithoutItsLastField) {
  struct Case {
    const char* caption;
    const char* line;
  };
  const Case cases[] = {
      {"x", "SA,3,2,31,2026,3,9,0,0,900,2,5,0,0,0,0,0,0,0,0,0,1,x,1,0,0,7"},
      {"", "SA,3,2,31,2026,3,9,0,0,900,2,5,0,0,0,0,0,0,0,0,0,1, ,1,0,0,7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    ResetRecords();
    StoryProgress = SaveSlot{};
    StoryProgress.scriptId = 2;
    StoryProgress.line = 31;
    StoryProgress.year = 2026;
    StoryProgress.month = 3;
    StoryProgress.day = 9;
    StoryProgress.money = 900;
    StoryProgress.chapter = 2;
    StoryProgress.charmKind = 5;
    StoryProgress.items[SLOT_ITEM_CHARM] = 1;
    StoryProgress.items[SLOT_ITEM_PEEK] = 1;
    StoryProgress.items[SLOT_MODE_BYTE] = 1;
    for (int n = 1; n <= 8; ++n) SaveSlotTable[n].slot = n;
    std::strcpy(SaveCaptionText, c.caption);
    StoreSaveDateSlot(3);
    // The stamp is set after storing, and the writer adds it as the line's last field.
    SlotPictureStamp[3] = 7;
    const SaveSlot saved = SaveSlotTable[3];
    ASSERT_EQ(WriteSaveDateFile(), 0);
    const std::string line = Lines(GameFile("DAT\\SAVEDATE.txt"))[2];
    EXPECT_EQ(line, c.line);

    ClearSaveSlots();
    ReadDataFileAt("DAT\\SAVEDATE.txt", READ_SAVE_DATE);
    EXPECT_EQ(SlotPictureStamp[3], 7);
    // An empty caption is written as a single space (see the second case's line) and reads back as
    // an empty string.
    EXPECT_STREQ(SaveSlotTable[3].caption, c.caption);
    char path[32];
    SlotThumbnailPath(3, path, sizeof path);
    // The thumbnail path is built from the slot number and its stamp: slot 3 with stamp 7.
    EXPECT_STREQ(path, "DAT\\Save3_7.bmp");

    const std::string cut = line.substr(0, line.rfind(','));
    std::string_view fields[30];
    // With the stamp cut off, the line has 26 fields, the most any reader takes.
    ASSERT_EQ(SplitDataFields(cut.c_str(), fields, 30), 26);
    PutGameFile("DAT\\SAVEDATE.txt", cut + "\r\ned\r\nex\r\n");
    ClearSaveSlots();
    ReadDataFileAt("DAT\\SAVEDATE.txt", READ_SAVE_DATE);
    const SaveSlot& back = SaveSlotTable[3];
    EXPECT_EQ(back.line, saved.line);
    EXPECT_EQ(back.money, saved.money);
    EXPECT_EQ(back.charmKind, saved.charmKind);
    for (int b = 0; b <= SLOT_ITEM_TAKE_DISCARD; ++b) EXPECT_EQ(back.items[b], saved.items[b]) << "item byte " << b;
    // With no stamp field, the stamp reads back as 0 and the rest of the record is unchanged.
    EXPECT_EQ(SlotPictureStamp[3], 0);
  }
  // The cut line counts as well-formed: nothing about SAVEDATE is logged.
  EXPECT_EQ(headless::CountLogLines("SAVEDATE"), 0);
}

TEST_F(DataFilesTest, SlotNumbersOutsideTheTableStoreNothing) {
  SaveSlot before[kSaveSlotRecords];
  std::memcpy(before, SaveSlotTable, sizeof before);
  StoryProgress.money = 5;
  // The expected table is the current one with the live record set equal to StoryProgress; that
  // record is the only one allowed to differ.
  std::memcpy(before + kLiveRecord, &StoryProgress, sizeof(SaveSlot));
  StoreSaveDateSlot(0);
  StoreSaveDateSlot(9);
  StoreProgressSlot(5);
  StoreProgressSlot(-1);
  // Save-date slots 0 and 9 and progress slots 5 and -1 are all outside the table, so none of them
  // fills a record.
  EXPECT_EQ(std::memcmp(before, SaveSlotTable, sizeof before), 0);
}

}  // namespace
