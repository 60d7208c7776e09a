/*
 * Builds the golden single-suit wait table and moves line files in and out of gzip. The builder
 * walks every nine-cell count vector with entries 0..4. It keeps those summing to 13, takes the
 * waits from FindWaitFlags, and runs a fresh RunWinningTest per wait to read the completing shape.
 * Reading drops carriage returns, and writing ends each line with CRLF, so a written table reads
 * back line for line.
 */
#include "wait_table.h"

#include <zlib.h>

#include <cstdint>

#include "rules/winning_shape.h"

std::vector<std::string> BuildSingleSuitWaitLines() {
  std::vector<std::string> lines;
  int32_t c[9] = {};
  for (;;) {
    int total = 0;
    for (int v : c) total += v;
    if (total == 13) {
      int32_t counts[kCountCells] = {};
      for (int i = 0; i < 9; ++i) counts[i + 1] = c[i];
      uint8_t flags[kCountCells] = {};
      HandShape last;
      FindWaitFlags(counts, 0, flags, last);
      std::string line;
      for (int i = 0; i < 9; ++i) line += char('0' + c[i]);
      bool any = false;
      for (int code = 1; code < kCountCells; ++code) {
        if (!flags[code]) continue;
        any = true;
        HandShape s;
        RunWinningTest(counts, 0, code, false, s);
        line += ' ';
        line += std::to_string(code);
        line += '/';
        for (int32_t v : {s.pairs, s.triplets, s.quads, s.sequences}) line += char('0' + v);
      }
      if (any) lines.push_back(line);
    }
    // Odometer step with cell 0 fastest: 4s roll to 0 and carry, so {4,4,1,...} becomes
    // {0,0,2,...}; a carry past cell 8 ends the walk.
    int i = 0;
    while (i < 9 && c[i] == 4) c[i++] = 0;
    if (i == 9) break;
    ++c[i];
  }
  return lines;
}

bool ReadGzipLines(const std::string& path, std::vector<std::string>& lines) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  lines.clear();
  std::string cur;
  char buf[1 << 14];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) {
    for (int i = 0; i < n; ++i) {
      if (buf[i] == '\n') {
        lines.push_back(cur);
        cur.clear();
      } else if (buf[i] != '\r') {
        cur += buf[i];
      }
    }
  }
  // gzread answers zero at end of data and a negative value on error; the unterminated last line
  // is kept either way.
  const bool ok = n == 0;
  gzclose(f);
  if (!cur.empty()) lines.push_back(cur);
  return ok;
}

bool WriteGzipLines(const std::string& path, const std::vector<std::string>& lines) {
  gzFile f = gzopen(path.c_str(), "wb9");
  if (f == nullptr) return false;
  bool ok = true;
  for (const std::string& l : lines) {
    const std::string withEnd = l + "\r\n";
    ok = ok && gzwrite(f, withEnd.data(), static_cast<unsigned>(withEnd.size())) ==
                   static_cast<int>(withEnd.size());
  }
  return gzclose(f) == Z_OK && ok;
}
