// Shipped data text: every UTF-8 text under data/ reaches each game folder as
// Shift-JIS (CP932) with CR LF line ends, ending with the lines "ed" and "ex".
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// CP932 bytes back to UTF-8; false when they are not valid CP932.
bool Cp932ToUtf8(const std::string& in, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == iconv_t(-1)) return false;
  out.assign(in.size() * 3 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return r != size_t(-1);
}

std::string WithoutCarriageReturns(std::string s) {
  std::erase(s, '\r');
  if (!s.empty() && s.back() != '\n') s += '\n';
  return s;
}

// A script's padding markers become runs of "……" lines (UTF-8 here, as the
// sources are); the rest of the text is shipped as written. Both sides
// without those lines compare equal.
std::string WithoutPadding(const std::string& s) {
  std::string out, line;
  std::istringstream in(s);
  while (std::getline(in, line))
    if (line != "\xE2\x80\xA6\xE2\x80\xA6" && line.rfind("@@pad-to,", 0) != 0) out += line + '\n';
  return out;
}

TEST(DataText, ShippedAsShiftJisWithCrLfAndEndLines) {
  fs::path data = fs::path(HZ_SOURCE_DIR) / "data";
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(data)) {
    std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".txt" && ext != ".ini")) continue;
    if (entry.path().filename() == "CMakeLists.txt") continue;
    fs::path rel = fs::relative(entry.path(), data);
    for (const char* folder : {HZ_GAME_DIR, HZ_GAME_NOPACKS_DIR}) {
      SCOPED_TRACE(std::string(folder) + "/" + rel.string());
      std::string shipped = ReadAll(fs::path(folder) / rel);
      ASSERT_FALSE(shipped.empty());
      // Every LF is preceded by CR, and there is no CR alone.
      for (size_t i = 0; i < shipped.size(); ++i) {
        if (shipped[i] == '\n') { ASSERT_TRUE(i > 0 && shipped[i - 1] == '\r') << "bare LF at " << i; }
        if (shipped[i] == '\r') { ASSERT_TRUE(i + 1 < shipped.size() && shipped[i + 1] == '\n') << "bare CR at " << i; }
      }
      ASSERT_TRUE(shipped.ends_with("\r\ned\r\nex\r\n") || shipped.rfind("ed\r\nex\r\n", 0) == 0);
      std::string back;
      ASSERT_TRUE(Cp932ToUtf8(shipped, back)) << "not valid CP932";
      EXPECT_EQ(WithoutPadding(WithoutCarriageReturns(back)),
                WithoutPadding(WithoutCarriageReturns(ReadAll(entry.path()))));
      ++checked;
    }
  }
  EXPECT_GE(checked, 4);   // at least both catalogues in both folders
}

}  // namespace
