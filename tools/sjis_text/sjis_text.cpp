// sjis_text: converts one data text file from the repository's UTF-8 to the
// game's Shift-JIS (CP932) with CR LF line ends.
//
//   sjis_text <in.txt> <out.txt>
//
// It refuses (exit 1, nothing written) a file the game could not read as
// written: text CP932 cannot hold, a line longer than the game's 255-byte
// line buffer, or a file that does not end with the lines "ed" and "ex".
//
// A script may hold a line "@@pad-to,N": it becomes "……" text lines until
// the next text line is text line N (counted from 0 as the script parser
// counts them), so an episode script can put the lines its interludes resume
// at where the game expects them without writing hundreds of lines by hand.
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool ToCp932(const std::string& utf8, std::string& out) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == iconv_t(-1)) return false;
  out.assign(utf8.size() * 2 + 4, '\0');
  char* src = const_cast<char*>(utf8.data());
  size_t srcLeft = utf8.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == size_t(-1)) return false;
  out.resize(out.size() - dstLeft);
  return true;
}

// A script line whose first field holds a command key is no text line.
bool IsScriptCommandLine(const std::string& line) {
  static const char* const kKeys[] = {"fg", "bg", "hs", "mv", "ms", "cn", "se", "ef",
                                      "fe", "wi", "wh", "sp", "qa", "jp", "mj"};
  const std::string key = line.substr(0, line.find(','));
  for (const char* k : kKeys)
    if (key.find(k) != std::string::npos) return true;
  return false;
}

// Expands the padding markers; false (with a message) when a marker asks for
// a line that already lies behind.
bool ExpandPadding(std::vector<std::string>& lines, const char* file) {
  static const std::string kMarker = "@@pad-to,";
  static const std::string kPadding = "\xE2\x80\xA6\xE2\x80\xA6";  // "……"
  std::vector<std::string> out;
  long textLines = 0;
  for (const std::string& l : lines) {
    if (l.rfind(kMarker, 0) == 0) {
      const long target = std::atol(l.c_str() + kMarker.size());
      if (target < textLines) {
        std::fprintf(stderr, "%s: padding to line %ld, but line %ld is already reached\n", file, target,
                     textLines);
        return false;
      }
      for (; textLines < target; ++textLines) out.push_back(kPadding);
      continue;
    }
    if (l != "ex" && !IsScriptCommandLine(l)) ++textLines;
    out.push_back(l);
  }
  lines.swap(out);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sjis_text <in.txt> <out.txt>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "sjis_text: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);   // a byte-order mark is not text

  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  if (!ExpandPadding(lines, argv[1])) return 1;

  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string sjis;
    if (!ToCp932(lines[i], sjis)) {
      std::fprintf(stderr, "%s:%zu: text that Shift-JIS (CP932) cannot hold\n", argv[1], i + 1);
      return 1;
    }
    if (sjis.size() > 255) {
      std::fprintf(stderr, "%s:%zu: line of %zu bytes; the game reads at most 255\n", argv[1], i + 1,
                   sjis.size());
      return 1;
    }
    out += sjis;
    out += "\r\n";
  }
  size_t n = lines.size();
  if (n < 2 || lines[n - 2] != "ed" || lines[n - 1] != "ex") {
    std::fprintf(stderr, "%s: must end with a line \"ed\" and a last line \"ex\"\n", argv[1]);
    return 1;
  }
  std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path());
  std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
  o.write(out.data(), std::streamsize(out.size()));
  return o ? 0 : 1;
}
