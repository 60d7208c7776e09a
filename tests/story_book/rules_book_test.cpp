// The rules-book loader: control lines, first field only, the row rule,
// capacities, a missing book, and the book we ship.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/file_layer.h"
#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "platform/kit.h"
#include "story/rules_book.h"
#include "support/headless.h"
#include "support/game_folder_copy.h"

namespace {

class RulesBookLoaderTest : public headless::KitTest {
 protected:
  // Writes the lines (CR LF) as txt\tsetu.txt and loads them.
  void Load(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    headless::WriteGameFile("txt/tsetu.txt", bytes);
    DataFileStream = OpenStreamFile("txt\\tsetu.txt", 0);
    ASSERT_NE(DataFileStream, 0);
    LoadRulesBook();
  }
  static const RulesBookPage& Page(int n) { return RulesBook.pages[n]; }
};

TEST_F(RulesBookLoaderTest, ControlLinesPagesAndFirstFieldOnly) {
  Load({"one,ignored after the comma", ",,two", "used here", "PJ", "three", "xxPCxx", "ex2",
        "PCPJ", "after the last page", "ex", "never read", "PC"});
  EXPECT_EQ(DataFileStream, 0);
  // Page 0: closed by PJ, two lines ("used here" holds "ed").
  EXPECT_EQ(Page(0).textLineCount, 2);
  EXPECT_EQ(Page(0).chapterEnd, 0);
  EXPECT_STREQ(Page(0).text[0], "one");
  EXPECT_STREQ(Page(0).text[1], "two");
  // Page 1: "PC" anywhere in the field closes it as a chapter end.
  EXPECT_EQ(Page(1).textLineCount, 1);
  EXPECT_EQ(Page(1).chapterEnd, 1);
  // Page 2: "ex2" is text; "PCPJ" closes it with PC and then an empty page 3.
  EXPECT_EQ(Page(2).textLineCount, 1);
  EXPECT_STREQ(Page(2).text[0], "ex2");
  EXPECT_EQ(Page(2).chapterEnd, 1);
  EXPECT_EQ(Page(3).textLineCount, 0);
  EXPECT_EQ(Page(3).chapterEnd, 0);
  // Lines after the last page are kept but never counted; "ex" stops reading.
  EXPECT_STREQ(Page(4).text[0], "after the last page");
  EXPECT_EQ(Page(4).textLineCount, 0);
  EXPECT_EQ(Page(5).textLineCount, 0);
  EXPECT_EQ(Page(5).chapterEnd, 0);
}

TEST_F(RulesBookLoaderTest, ADoubleByteCharacterEndingInEdIsIgnoredAsEd) {
  // 0x82 0x65 is a double-byte character whose second byte is 'e'.
  Load({std::string("\x82\x65") + "d", "kept", "PC"});
  EXPECT_EQ(Page(0).textLineCount, 1);
  EXPECT_STREQ(Page(0).text[0], "kept");
}

TEST_F(RulesBookLoaderTest, RowsFollowTheLineLength) {
  const std::string a50(50, 'a'), a51(51, 'b');
  std::string straddle(49, 'c');  // a double-byte character on bytes 49 and 50
  straddle += "\x82\xa0" + std::string(10, 'd');
  std::string wide;  // 30 double-byte characters: rows of 50 and 10 bytes
  for (int i = 0; i < 30; ++i) wide += "\x82\xa0";
  Load({a50, a51, straddle, wide, "BR", "x", "PC"});
  const RulesBookPage& p = Page(0);
  ASSERT_EQ(p.textLineCount, 6);
  const int firstRow[] = {0, 1, 3, 5, 7, 8};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.firstRow[i], firstRow[i]) << "line " << i;
  EXPECT_EQ(p.displayRowCount, 9);
  EXPECT_EQ(std::strlen(p.row[0]), 50u);
  EXPECT_EQ(std::strlen(p.row[1]), 51u);  // 51 single bytes: one row holds all
  EXPECT_EQ(std::strlen(p.row[2]), 0u);   // ...and the second row is empty
  EXPECT_EQ(std::strlen(p.row[3]), 51u);  // the straddling character stays whole
  EXPECT_EQ(std::string(p.row[4]), std::string(10, 'd'));
  EXPECT_EQ(std::strlen(p.row[5]), 50u);
  EXPECT_EQ(std::strlen(p.row[6]), 10u);
  // Row y: from the line's first row; past the last line, the last line's y.
  EXPECT_EQ(GetRulesBookRowY(0, 2), 90 + 30 * 3);
  EXPECT_EQ(GetRulesBookRowY(0, 6), 90 + 30 * 8);
  EXPECT_EQ(GetRulesBookRowY(0, 99), 90 + 30 * 8);
  // The typewriter's copy of one line gives the same rows and its length.
  EXPECT_EQ(LoadRulesBookLine(2, 0), 61);
  EXPECT_EQ(std::strlen(RulesBookRows.row[0]), 51u);
  EXPECT_EQ(std::string(RulesBookRows.row[1]), std::string(10, 'd'));
  EXPECT_EQ(RulesBookRows.row[2][0], '\0');
  EXPECT_EQ(LoadRulesBookLine(0, 40), 0);
  EXPECT_EQ(LoadRulesBookLine(-1, 0), 0);
}

TEST_F(RulesBookLoaderTest, OverfullPagesAndLongFieldsStayInBounds) {
  std::vector<std::string> lines;
  for (int i = 0; i < 25; ++i) lines.push_back("line" + std::to_string(i));
  lines.push_back("PJ");
  // A 255-byte double-byte run: the field is cut to 198 bytes, never half a
  // character.
  std::string wide;
  for (int i = 0; i < 127; ++i) wide += "\x82\xa0";
  wide += "z";
  lines.push_back(wide);
  for (int i = 0; i < 50; ++i) lines.push_back("PJ");
  lines.push_back("beyond the fortieth page");
  lines.push_back("PC");
  Load(lines);
  EXPECT_EQ(Page(0).textLineCount, 20);
  EXPECT_STREQ(Page(0).text[19], "line19");
  EXPECT_EQ(Page(1).textLineCount, 1);
  EXPECT_EQ(std::strlen(Page(1).text[0]), 198u);
  EXPECT_EQ(Page(1).displayRowCount, 4);
  EXPECT_EQ(Page(39).textLineCount, 0);
}

TEST_F(RulesBookLoaderTest, AMissingBookLeavesItEmpty) {
  Load({"old text", "PC"});
  DataFileStream = OpenStreamFile("txt\\nothing.txt", 0);
  ASSERT_EQ(DataFileStream, 0);
  LoadRulesBook();
  EXPECT_EQ(Page(0).textLineCount, 0);
  EXPECT_EQ(GetRulesBookRowY(0, 0), 90);
  EXPECT_EQ(LoadRulesBookLine(0, 0), 0);
}

// A book that cannot be read whole gets one line in the log naming the file
// and why; a whole one gets none.
TEST_F(RulesBookLoaderTest, ABookThatCannotBeReadWholeIsNamedInTheLog) {
  namespace fs = std::filesystem;
  const fs::path txt = fs::path(headless::GameFolder()) / "txt";
  const fs::path book = txt / "tsetu.txt";
  struct Case {
    const char* name;
    std::function<void()> lay;
    const char* logged;  // nullptr: nothing
  };
  const Case cases[] = {
      {"whole", [&] { headless::WriteGameFile("txt/tsetu.txt", "one\r\nPC\r\ned\r\nex\r\n"); }, nullptr},
      {"missing", [] {}, "txt\\tsetu.txt is missing"},
      {"empty", [] { headless::WriteGameFile("txt/tsetu.txt", ""); }, "txt\\tsetu.txt is empty"},
      {"cut short", [] { headless::WriteGameFile("txt/tsetu.txt", "one\r\nPC\r\ntw"); },
       "txt\\tsetu.txt ends before its \"ex\" line"},
      {"a folder", [&] { fs::create_directories(book); }, "txt\\tsetu.txt is a folder"},
      {"a link to nothing", [&] { fs::create_directories(txt); fs::create_symlink(txt / "gone.txt", book); },
       "txt\\tsetu.txt is a link to nothing"},
      {"no permission",
       [&] {
         headless::WriteGameFile("txt/tsetu.txt", "one\r\nex\r\n");
         fs::permissions(book, fs::perms::none);
       },
       "txt\\tsetu.txt cannot be read (no permission)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Permissions do not hold the superuser back.
    if (std::string(c.name) == "no permission" && geteuid() == 0) continue;
    std::error_code ec;
    fs::remove_all(txt, ec);
    ForgetDataFileProblems();
    c.lay();
    const int before = headless::CountLogLines("tsetu");
    const int named = c.logged ? headless::CountLogLines(c.logged) : 0;
    DataFileStream = OpenStreamFile("txt\\tsetu.txt", 0);
    LoadRulesBook();
    EXPECT_EQ(headless::CountLogLines("tsetu") - before, c.logged ? 1 : 0);
    if (c.logged) { EXPECT_EQ(headless::CountLogLines(c.logged) - named, 1); }
    fs::permissions(book, fs::perms::owner_all, ec);
  }
}

// The book we ship, as the build lays it out: every topic the viewer opens
// has text, each topic ends on a chapter-end page, and no page needs more
// rows than the screen holds.
TEST(ShippedRulesBook, EveryTopicHasTextAndFitsTheScreen) {
  ASSERT_EQ(headless::StartKit(GameFolderCopy(HZ_GAME_DIR)), 0);
  DataFileStream = OpenStreamFile("txt\\tsetu.txt", 0);
  ASSERT_NE(DataFileStream, 0);
  LoadRulesBook();
  headless::StopKit();
  const int topics[] = {0, 2, 3, 7, 8, 10, 11, 16, 18, 21, 22, 32, 33};
  for (int start : topics) {
    EXPECT_GT(RulesBook.pages[start].textLineCount, 0) << "topic page " << start;
    int page = start;
    while (page < kRulesBookPages && RulesBook.pages[page].chapterEnd == 0) ++page;
    ASSERT_LT(page, kRulesBookPages) << "topic page " << start << " never ends";
    for (int p = start; p <= page; ++p) {
      EXPECT_LE(RulesBook.pages[p].displayRowCount, kRulesBookRowsShown) << "page " << p;
      for (int l = 0; l < RulesBook.pages[p].textLineCount; ++l)
        EXPECT_EQ(std::strstr(RulesBook.pages[p].text[l], ","), nullptr);
    }
  }
  // Topics do not run into each other.
  for (int start : topics)
    if (start > 0) { EXPECT_EQ(RulesBook.pages[start - 1].chapterEnd, 1) << "before page " << start; }
  // The text arrives in Shift-JIS: the first line of the book is its title.
  EXPECT_STREQ(RulesBook.pages[0].text[0], "麻雀のあらまし");
}

}  // namespace
