// font_damage.h - a TrueType face made to draw nothing while it still looks
// whole: its header, names and character map stay, the glyph outlines
// ('glyf') are overwritten with zeros, so every letter is an empty outline;
// and where the face the kit draws in when none is named lies.
#pragma once
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace font_damage {

// Blanks the glyph outlines of the TrueType file at `path` in place; false
// when it is no TrueType file with outlines.
inline bool BlankGlyphOutlines(const std::string& path) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto be = [&bytes](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  if (bytes.size() < 12) return false;
  const uint32_t tables = be(4, 2);
  for (uint32_t t = 0; t < tables && 12 + 16 * (t + 1) <= bytes.size(); ++t) {
    const size_t record = 12 + 16 * t;
    if (bytes.compare(record, 4, "glyf") != 0) continue;
    const size_t offset = be(record + 8, 4), length = be(record + 12, 4);
    if (length == 0 || offset + length > bytes.size()) return false;
    std::memset(&bytes[offset], 0, length);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return true;
  }
  return false;
}

// The file of the face the kit draws in when none is named, as fontconfig
// finds it; empty when there is none.
inline std::string DefaultFaceFile() {
  FcInit();
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  FcChar8* file = nullptr;
  std::string path;
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pat);
  FcFini();
  return path;
}

}  // namespace font_damage
