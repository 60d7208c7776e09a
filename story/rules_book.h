// The rules reference book: txt\tsetu.txt read once at start-up into pages
// of text lines, each line already cut into the display rows the viewer
// draws. The viewer types one line at a time through RulesBookRows.
#pragma once

#include <cstdint>

inline constexpr int kRulesBookPages = 40;
inline constexpr int kRulesBookLinesPerPage = 20;
inline constexpr int kRulesBookRowsPerPage = 20;
inline constexpr int kRulesBookRowsShown = 16;   // the viewer's screen holds no more
inline constexpr int kRulesBookLineBytes = 200;  // 199 bytes and the closing zero
inline constexpr int kRulesBookRowsPerLine = 4;
inline constexpr int kRulesBookRowBytes = 50;    // 51 when a double-byte character straddles
inline constexpr int kRulesBookTop = 90;         // y of display row 0
inline constexpr int kRulesBookRowStep = 30;
inline constexpr int kRulesBookTextX = 40;

struct RulesBookPage {
  int32_t textLineCount = 0;    // written when the page is closed
  int32_t displayRowCount = 0;  // written when the page is closed
  char text[kRulesBookLinesPerPage][kRulesBookLineBytes] = {};
  char row[kRulesBookRowsPerPage][kRulesBookLineBytes] = {};
  int32_t firstRow[kRulesBookLinesPerPage] = {};
  uint8_t chapterEnd = 0;  // 1: the last page of its topic
};

struct RulesBookRecord {
  RulesBookPage pages[kRulesBookPages];
};
extern RulesBookRecord RulesBook;

// The display rows of one line for the viewer's typewriter, and the copy of
// the line they were cut from.
struct RulesBookRowBuffers {
  char row[kRulesBookRowsPerLine][kRulesBookLineBytes] = {};
  char text[kRulesBookLineBytes] = {};
  char scratch[kRulesBookLineBytes] = {};  // a row's first bytes while it is typed
};
extern RulesBookRowBuffers RulesBookRows;

// Reads the file open in DataFileStream to its end or to the line "ex" and
// closes it. The book is emptied first, so with no file it stays empty.
void LoadRulesBook();

// Fills RulesBookRows with text line `line` of page `page` and its rows;
// returns its length in bytes (0 for a line or page the book lacks).
int LoadRulesBookLine(int line, int page);

// The finished rows of the page above text line `line` (every row once
// `line` is at or past the page's last line), at most 16 of them.
void DrawRulesBookPage(int page, int line);

// Screen y of text line `line`; past the last line, the last line's y.
int GetRulesBookRowY(int page, int line);

// The row rule: cuts `text` (zero-ended) into four rows of 50 or 51 bytes,
// never inside a double-byte character; rows past the text are empty.
void CutRulesBookRows(const char* text, char rows[kRulesBookRowsPerLine][kRulesBookLineBytes]);

// Display rows a line of `length` bytes takes: 1 up to 50 bytes, 2 up to 100,
// 3 up to 150, else 4.
int RulesBookRowsForLength(int length);
