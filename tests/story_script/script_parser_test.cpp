// The script parser: keys found as substrings of the first field, what each
// key stages, which text lines get command records, and what a malformed or
// oversized script does to the tables.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/file_layer.h"
#include "frame/frame_state.h"
#include "story/script_state.h"
#include "support/headless.h"

namespace {

// Parses the lines as one script; `fresh` starts from the staging a new run
// of the program has.
void Parse(const std::vector<std::string>& lines, bool fresh = true) {
  if (fresh) ScriptStaging = ScriptStagingRecord{};
  ClearScriptTables();
  BeginScriptParse();
  for (const std::string& l : lines)
    if (!ParseScriptLine(l.c_str())) break;
}

const ScriptCommandRecord* RecordOf(int line) {
  for (int r = 0; r < ScriptRecordCount; ++r)
    if (ScriptCommands[r].lineIndex == line) return &ScriptCommands[r];
  return nullptr;
}

// Pages of the script's line table the process holds (touched at least once).
int HeldLinePages() {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = (reinterpret_cast<uintptr_t>(&ScriptLines[0]) + page - 1) & ~(page - 1);
  const uintptr_t to = reinterpret_cast<uintptr_t>(&ScriptLines[kScriptLineCapacity]) & ~(page - 1);
  std::vector<unsigned char> held((to - from) / page);
  if (mincore(reinterpret_cast<void*>(from), to - from, held.data()) != 0) return -1;
  int n = 0;
  for (unsigned char h : held) n += h & 1;
  return n;
}

}  // namespace

// The story's first script is opened in a drawn frame: the clear before its
// parse must not take in the whole line table, and the short script parsed
// after it holds only the pages its own lines fill.
TEST(ScriptParser, TheFirstClearTakesInNoPageOfTheTables) {
  if (HeldLinePages() != 0) GTEST_SKIP() << "an earlier test in this process has written the script tables";
  Parse({"bg,12", "T1", "T2", "ex"});
  ASSERT_EQ(ScriptLineCount, 2);
  ASSERT_EQ(ScriptLines[1].backgroundId, 12);
  EXPECT_LE(HeldLinePages(), 2);
  // Cleared before the next parse: the first script's second line keeps no
  // background.
  Parse({"T3", "ex"});
  EXPECT_EQ(ScriptLineCount, 1);
  EXPECT_EQ(ScriptLines[1].backgroundId, 0);
}

TEST(ScriptParser, WorkedExampleLinesRecordsAndEndEntry) {
  Parse({"bg,12", "fg,3,1", "ms,5", "T1", "T2", "se,7", "bg,13", "T3", "sp,3", "T4", "ed", "ex",
         "after the end"});
  ASSERT_EQ(ScriptLineCount, 5);
  EXPECT_STREQ(ScriptLines[0].text, "T1");
  EXPECT_EQ(ScriptLines[0].backgroundId, 12);
  EXPECT_EQ(ScriptLines[0].spriteCharacter, 3);
  EXPECT_EQ(ScriptLines[0].spritePose, 1);
  EXPECT_EQ(ScriptLines[0].hasCommands, 1);
  EXPECT_EQ(ScriptLines[2].backgroundId, 13);
  EXPECT_EQ(ScriptLines[2].hasCommands, 0);
  EXPECT_STREQ(ScriptLines[4].text, "ed");
  EXPECT_EQ(ScriptLines[4].hasCommands, 1);
  EXPECT_EQ(ScriptEndTextLine, 4);

  ASSERT_EQ(ScriptRecordCount, 3);
  EXPECT_EQ(ScriptCommands[0].lineIndex, 0);
  EXPECT_EQ(ScriptCommands[0].musicId, 5);
  EXPECT_EQ(ScriptCommands[1].lineIndex, 1);
  EXPECT_EQ(ScriptCommands[1].musicId, 5);
  EXPECT_EQ(ScriptCommands[1].soundId, 0);
  EXPECT_EQ(RecordOf(2), nullptr);  // the sound staged before "bg,13" is lost
  EXPECT_EQ(ScriptCommands[2].lineIndex, 3);
  EXPECT_EQ(ScriptCommands[2].eventId, 3);
  EXPECT_EQ(ScriptCommands[2].musicId, 5);
  EXPECT_EQ(ScriptCommands[3].lineIndex, SCRIPT_END_LINE);
}

TEST(ScriptParser, KeysAndTheirStagedValues) {
  struct Case {
    std::vector<std::string> script;
    const char* what;
    void (*check)();
  };
  const Case cases[] = {
      {{"bgse,4", "T"}, "two keys in one field share the argument, the record follows",
       [] {
         EXPECT_EQ(ScriptLines[0].backgroundId, 4);
         ASSERT_NE(RecordOf(0), nullptr);
         EXPECT_EQ(RecordOf(0)->soundId, 4);
       }},
      {{"fg,3,2", "fg,30", "T"}, "no character reads no pose",
       [] {
         EXPECT_EQ(ScriptLines[0].spriteCharacter, SCRIPT_NO_CHARACTER);
         EXPECT_EQ(ScriptLines[0].spritePose, 0);
       }},
      {{"hs,40", "T"}, "event picture kind", [] {
         EXPECT_EQ(ScriptLines[0].backgroundId, 40);
         EXPECT_EQ(ScriptLines[0].pictureKind, 1);
       }},
      {{"A text, with a comma", ",,lead,1"}, "text is the first field, leading commas kept",
       [] {
         EXPECT_STREQ(ScriptLines[0].text, "A text");
         EXPECT_STREQ(ScriptLines[1].text, ",,lead");
       }},
      {{"wi,1,10,30,7,0", "T1", "T2"}, "wipe picture carried, wipe itself not",
       [] {
         ASSERT_NE(RecordOf(1), nullptr);
         EXPECT_EQ(RecordOf(0)->wipeId, 1);
         EXPECT_EQ(RecordOf(0)->wipeFrameLimit, 10);
         EXPECT_EQ(RecordOf(1)->wipeId, 0);
         EXPECT_EQ(RecordOf(1)->wipePicture, 7);
       }},
      {{"fg,5,3", "mv,-200,300,5", "wh,2,6,10,41,2", "ef,1,10,20,0", "fe,3,2,20", "qa,1,0",
        "cn,7", "mj,5", "jp,1,2", "T"},
       "every command field of one line",
       [] {
         const ScriptCommandRecord* r = RecordOf(0);
         ASSERT_NE(r, nullptr);
         EXPECT_EQ(r->moveCharacter, 5);
         EXPECT_EQ(r->movePose, 3);
         EXPECT_EQ(r->moveFromX, -200);
         EXPECT_EQ(r->moveToX, 300);
         EXPECT_EQ(r->moveSteps, 5);
         EXPECT_EQ(r->wipeId, 2);
         EXPECT_EQ(r->wipePicture, 41);
         EXPECT_EQ(r->wipeHoldFrames, 2);
         EXPECT_EQ(r->wipePictureKind, 1);
         EXPECT_EQ(r->effectId, 1);
         EXPECT_EQ(r->effectWaitB, 20);
         EXPECT_EQ(r->flashCount, 2);
         EXPECT_EQ(r->quakeKind, 1);
         EXPECT_EQ(r->speakerCharacter, 7);
         EXPECT_EQ(r->lessonPage, 5);
         EXPECT_EQ(ScriptStaging.jump[1], 2);
       }},
      {{"ms", "qa,x,1", "se,+3", "ef,2,10", "T"}, "a key without usable numbers stages nothing",
       [] {
         ASSERT_EQ(ScriptLineCount, 1);  // still command lines, never text
         const ScriptCommandRecord* r = RecordOf(0);
         ASSERT_NE(r, nullptr);
         EXPECT_EQ(r->musicId, 0);
         EXPECT_EQ(r->quakeKind, 0);
         EXPECT_EQ(r->soundId, 3);
         EXPECT_EQ(r->effectId, 0);
       }},
      {{"", ",,,", "T"}, "lines without a field are no story lines",
       [] {
         ASSERT_EQ(ScriptLineCount, 1);
         EXPECT_STREQ(ScriptLines[0].text, "T");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parse(c.script);
    c.check();
  }
}

TEST(ScriptParser, StagingCarriesIntoTheNextScript) {
  Parse({"bg,9", "fg,4,2", "T", "ed", "ex"});
  Parse({"First", "Second", "ex"}, /*fresh=*/false);
  ASSERT_EQ(ScriptLineCount, 2);
  EXPECT_EQ(ScriptLines[0].backgroundId, 9);
  EXPECT_EQ(ScriptLines[0].spriteCharacter, 4);
  // Still after "ed": every line is flagged and the end entry is record 0.
  EXPECT_EQ(ScriptLines[1].hasCommands, 1);
  EXPECT_EQ(ScriptRecordCount, 0);
  EXPECT_EQ(ScriptCommands[0].lineIndex, SCRIPT_END_LINE);
  EXPECT_EQ(ScriptEndTextLine, -1);  // no "ed" line of its own

  Parse({"T"});  // a fresh run starts from character 0 and picture 0
  EXPECT_EQ(ScriptLines[0].spriteCharacter, 0);
  EXPECT_EQ(ScriptLines[0].backgroundId, 0);
}

TEST(ScriptParser, OversizedScriptsStayInsideTheTables) {
  // Text longer than its row is cut before a double-byte character.
  std::string longText(198, 'a');
  longText += "あい";
  Parse({longText});
  EXPECT_EQ(std::string(ScriptLines[0].text), std::string(198, 'a'));

  std::vector<std::string> many;
  for (int i = 0; i < kScriptLineCapacity + 50; ++i) {
    many.push_back("se,2");
    many.push_back("T");
  }
  many.push_back("ed");
  Parse(many);
  EXPECT_EQ(ScriptLineCount, kScriptLineCapacity);
  EXPECT_EQ(ScriptRecordCount, kScriptRecordCapacity - 1);
  EXPECT_EQ(ScriptCommands[kScriptRecordCapacity - 1].lineIndex, 0);  // no end entry: "ed" was dropped
  for (int r = 0; r < ScriptRecordCount; ++r) EXPECT_EQ(ScriptCommands[r].lineIndex, r);
}

class ScriptFileTest : public headless::KitTest {};

TEST_F(ScriptFileTest, ReadsThroughTheFileLayerUpToEx) {
  // A physical line over 255 bytes arrives as two lines: the second holds
  // the rest of it.
  const std::string longLine = std::string(255, 'x') + "tail";
  headless::WriteGameFile("txt/T.txt", "bg,3\r\n" + longLine + "\r\nex\r\nlost\r\n");
  ScriptStaging = ScriptStagingRecord{};
  ClearScriptTables();
  DataFileStream = OpenStreamFile("txt\\T.txt", 0);
  ASSERT_NE(DataFileStream, 0);
  ParseScriptFile();
  EXPECT_EQ(DataFileStream, 0);
  ASSERT_EQ(ScriptLineCount, 2);
  EXPECT_EQ(std::string(ScriptLines[0].text), std::string(199, 'x'));
  EXPECT_STREQ(ScriptLines[1].text, "tail");
  EXPECT_EQ(ScriptLines[1].backgroundId, 3);

  DataFileStream = OpenStreamFile("txt\\missing.txt", 0);  // reads as empty
  ClearScriptTables();
  ParseScriptFile();
  EXPECT_EQ(ScriptLineCount, 0);
}
