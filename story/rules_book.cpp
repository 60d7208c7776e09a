// Reading, cutting and drawing the rules reference book.
#include "story/rules_book.h"

#include <cstring>

#include "archive/file_layer.h"
#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "platform/kit.h"

RulesBookRecord RulesBook;
RulesBookRowBuffers RulesBookRows;

namespace {

constexpr const char* kRulesBookPath = "txt\\tsetu.txt";

// The page being filled and its counters.
struct LoaderCursor {
  int page = 0;
  int lines = 0;
  int rows = 0;
};

bool ValidPage(int page) { return page >= 0 && page < kRulesBookPages; }

// Byte length of the character at `p`, never past the text's end: a lead
// byte with nothing after it counts as one byte.
int CharLength(const char* p) {
  if (*p == '\0') return 0;
  const int n = GetCharByteOffset(p, 1);
  if (n >= 2 && p[1] != '\0') return 2;
  return 1;
}

// The first comma-separated field of a line, at most 199 bytes, cut before a
// double-byte character that would not fit whole.
int FirstField(const char* line, char field[kRulesBookLineBytes]) {
  const char* p = line;
  while (*p == ',') ++p;
  int n = 0;
  while (p[n] != '\0' && p[n] != ',') {
    const int len = CharLength(p + n);
    if (n + len > kRulesBookLineBytes - 1) break;
    n += len;
  }
  std::memcpy(field, p, static_cast<size_t>(n));
  field[n] = '\0';
  return n;
}

void ClosePage(LoaderCursor& at, uint8_t chapterEnd) {
  if (ValidPage(at.page)) {
    RulesBookPage& pg = RulesBook.pages[at.page];
    pg.textLineCount = at.lines;
    pg.displayRowCount = at.rows;
    pg.chapterEnd = chapterEnd;
  }
  ++at.page;
  at.lines = 0;
  at.rows = 0;
}

void StoreTextLine(LoaderCursor& at, const char* field, int length) {
  const int rowsNeeded = RulesBookRowsForLength(length);
  // Past the book's capacities the line is dropped rather than written over
  // another page's rows.
  if (!ValidPage(at.page) || at.lines >= kRulesBookLinesPerPage ||
      at.rows + rowsNeeded > kRulesBookRowsPerPage) {
    WriteLog("tsetu.txt: page %d is full, a line is dropped", at.page);
    return;
  }
  RulesBookPage& pg = RulesBook.pages[at.page];
  std::memcpy(pg.text[at.lines], field, static_cast<size_t>(length) + 1);
  pg.firstRow[at.lines] = at.rows;
  char rows[kRulesBookRowsPerLine][kRulesBookLineBytes];
  CutRulesBookRows(field, rows);
  for (int k = 0; k < rowsNeeded; ++k) std::memcpy(pg.row[at.rows + k], rows[k], kRulesBookLineBytes);
  at.rows += rowsNeeded;
  ++at.lines;
}

}  // namespace

int RulesBookRowsForLength(int length) {
  if (length <= 50) return 1;
  if (length <= 100) return 2;
  if (length <= 150) return 3;
  return 4;
}

void CutRulesBookRows(const char* text, char rows[kRulesBookRowsPerLine][kRulesBookLineBytes]) {
  const int length = static_cast<int>(strnlen(text, kRulesBookLineBytes - 1));
  int start = 0;
  for (int k = 0; k < kRulesBookRowsPerLine; ++k) {
    // Count the single-byte characters that begin within the row's first 51
    // bytes: an odd count means a double-byte character would straddle byte
    // 50, so the row takes 51 bytes.
    int singles = 0;
    for (int off = 0; off <= kRulesBookRowBytes && start + off < length;) {
      const int len = CharLength(text + start + off);
      if (len == 1) ++singles;
      off += len;
    }
    int take = kRulesBookRowBytes + (singles % 2);
    if (start + take > length) take = length - start;
    if (take < 0) take = 0;
    std::memcpy(rows[k], text + start, static_cast<size_t>(take));
    rows[k][take] = '\0';
    start += take;
  }
}

void LoadRulesBook() {
  // The book starts in zero-filled storage: until a book has been read into
  // it, clearing it would only have the kernel hand over every page of it.
  static bool written = false;
  if (written) RulesBook = RulesBookRecord{};
  written = true;
  const int32_t stream = DataFileStream;
  DataFileStream = 0;
  if (stream == 0) {
    // No book: every topic shows an empty page.
    ReportUnopenedFile(kRulesBookPath, "the rules book shows empty pages");
    return;
  }
  LoaderCursor at;
  char line[256];
  char field[kRulesBookLineBytes];
  bool anyLine = false, ended = false;
  while (ReadStreamLine(line, sizeof line, stream) != -1) {
    anyLine = true;
    line[sizeof line - 1] = '\0';
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) line[--n] = '\0';
    if (std::strcmp(line, "ex") == 0) {
      ended = true;
      break;
    }
    const int length = FirstField(line, field);
    bool closed = false;
    if (std::strstr(field, "PC") != nullptr) {
      ClosePage(at, 1);
      closed = true;
    }
    if (std::strstr(field, "PJ") != nullptr) {
      ClosePage(at, 0);
      closed = true;
    }
    if (closed || std::strstr(field, "ed") != nullptr) continue;
    // A line with no first field (blank, or commas only) is no text.
    if (length == 0) continue;
    StoreTextLine(at, field, length);
  }
  CloseStreamFile(stream);
  if (!anyLine)
    ReportDataFileProblem(kRulesBookPath, "is empty; the rules book shows empty pages");
  else if (!ended)
    ReportDataFileProblem(kRulesBookPath, "ends before its \"ex\" line (cut short?); the pages read so far are shown");
}

int LoadRulesBookLine(int line, int page) {
  RulesBookRows = RulesBookRowBuffers{};
  if (!ValidPage(page) || line < 0 || line >= kRulesBookLinesPerPage) return 0;
  std::memcpy(RulesBookRows.text, RulesBook.pages[page].text[line], kRulesBookLineBytes);
  RulesBookRows.text[kRulesBookLineBytes - 1] = '\0';
  CutRulesBookRows(RulesBookRows.text, RulesBookRows.row);
  return static_cast<int>(strlen(RulesBookRows.text));
}

void DrawRulesBookPage(int page, int line) {
  if (!ValidPage(page) || line < 0) return;
  const RulesBookPage& pg = RulesBook.pages[page];
  int n = line < pg.textLineCount ? pg.firstRow[line] : pg.displayRowCount;
  if (n > kRulesBookRowsShown) n = kRulesBookRowsShown;
  const ColorValue black = MakeColorValue(0, 0, 0);
  for (int k = 0; k < n; ++k) {
    if (std::strstr(pg.row[k], "BR") != nullptr) continue;
    DrawTextWithFont(kRulesBookTextX, kRulesBookTop + kRulesBookRowStep * k, pg.row[k], black,
                     FontSet.ruleTextFont, 0, 0);
  }
}

int GetRulesBookRowY(int page, int line) {
  if (!ValidPage(page)) return kRulesBookTop;
  const RulesBookPage& pg = RulesBook.pages[page];
  if (line >= 0 && line < pg.textLineCount) return kRulesBookTop + kRulesBookRowStep * pg.firstRow[line];
  if (pg.textLineCount <= 0) return kRulesBookTop;
  return kRulesBookTop + kRulesBookRowStep * pg.firstRow[pg.textLineCount - 1];
}
