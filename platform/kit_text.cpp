// kit_text.cpp - fonts and text: Shift-JIS in, glyphs from SDL2_ttf, cached.
//
// Index
//   1. Font files (fontconfig look-up, shared bytes)
//   2. Shift-JIS to Unicode, one character at a time, cached
//   3. Font records and the glyph cache
//   4. Drawing text
//   5. Font operations (create, default font, list)
//
// Every glyph is rendered once per font into an 8-bit coverage picture (and,
// for edged fonts, its outline); a screen of text then costs span fills only.
#include <fontconfig/fontconfig.h>
#include <iconv.h>
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

//============================================================================
// 1. Font files
//============================================================================
const char* const kDefaultFace = "IPAGothic";

std::map<std::string, std::vector<unsigned char>> g_fontFiles;   // disk path -> bytes, kept until shutdown

// Disk file of a face (UTF-8 family name); empty face: the default Japanese
// face. exact: the family must really be installed (no fallback).
std::string FindFontFile(const std::string& face, bool exact) {
  if (!FcInit()) return {};
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.empty() ? kDefaultFace : face.c_str()));
  FcLangSet* ls = FcLangSetCreate();
  FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pat, FC_LANG, ls);
  FcLangSetDestroy(ls);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  std::string file;
  if (match) {
    FcChar8* path = nullptr;
    bool familyOk = !exact;
    for (int i = 0; exact && !familyOk; ++i) {
      FcChar8* fam = nullptr;
      if (FcPatternGetString(match, FC_FAMILY, i, &fam) != FcResultMatch) break;
      familyOk = strcasecmp(reinterpret_cast<const char*>(fam), face.c_str()) == 0;
    }
    if (familyOk && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return file;
}

const std::vector<unsigned char>* FontBytes(const std::string& file) {
  auto it = g_fontFiles.find(file);
  if (it != g_fontFiles.end()) return &it->second;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return nullptr;
  std::vector<unsigned char> bytes;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  if (bytes.empty()) return nullptr;
  return &(g_fontFiles[file] = std::move(bytes));
}

//============================================================================
// 2. Shift-JIS to Unicode
//============================================================================
// Code: one byte (0..255) or lead << 8 | trail. 0 = not looked up yet,
// 0xFFFFFFFF = no Unicode character.
std::vector<uint32_t> g_unicodeOf;

uint32_t UnicodeOf(uint16_t code) {
  if (g_unicodeOf.empty()) g_unicodeOf.assign(65536, 0);
  uint32_t& u = g_unicodeOf[code];
  if (u) return u;
  static iconv_t cd = iconv_open("UTF-32LE", "CP932");
  char in[2];
  size_t inLen;
  if (code < 256) { in[0] = static_cast<char>(code); inLen = 1; }
  else { in[0] = static_cast<char>(code >> 8); in[1] = static_cast<char>(code & 0xFF); inLen = 2; }
  unsigned char out[8];
  char* src = in;
  char* dst = reinterpret_cast<char*>(out);
  size_t outLen = sizeof out;
  u = 0xFFFFFFFFu;
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &inLen, &dst, &outLen) != static_cast<size_t>(-1) && outLen == 4)
      u = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
  }
  return u;
}

//============================================================================
// 3. Font records and the glyph cache
//============================================================================
struct Glyph {
  int offX = 0, offY = 0;       // top-left of the coverage from the pen position
  int advance = 0;
  KitCoverage body;
  KitCoverage edge;             // outline; empty unless the font is edged
};

struct Font {
  TTF_Font* ttf = nullptr;
  int size = 16;
  int style = FONT_STYLE_NORMAL;
  int edgeSize = 1;
  int lineHeight = 16;
  std::vector<int32_t> glyphIndex;   // per Shift-JIS code, -1 = not rendered yet
  std::vector<Glyph> glyphs;
};

KitHandleTable g_fontHandles;
std::vector<std::unique_ptr<Font>> g_fonts(KIT_MAX_SLOTS);

// The default font: face and size changed by the game, rebuilt on next use.
std::string g_defaultFaceUtf8;
int g_defaultSize = 16;
std::unique_ptr<Font> g_defaultFont;

void CloseFont(std::unique_ptr<Font>& f) {
  if (f && f->ttf) TTF_CloseFont(f->ttf);
  f.reset();
}

std::unique_ptr<Font> OpenFont(const std::string& faceUtf8, int size, int thickness, int style, int edgeSize,
                               int italic) {
  std::string file = FindFontFile(faceUtf8, false);
  const std::vector<unsigned char>* bytes = file.empty() ? nullptr : FontBytes(file);
  if (!bytes) {
    WriteLog("font: no font file for face \"%s\"", faceUtf8.c_str());
    return nullptr;
  }
  auto f = std::make_unique<Font>();
  f->size = std::clamp(size, 4, 256);
  f->ttf = TTF_OpenFontRW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, f->size);
  if (!f->ttf) {
    WriteLog("font: cannot open %s (%s)", file.c_str(), TTF_GetError());
    return nullptr;
  }
  int ttfStyle = TTF_STYLE_NORMAL;
  if (thickness >= 7) ttfStyle |= TTF_STYLE_BOLD;
  if (italic > 0) ttfStyle |= TTF_STYLE_ITALIC;
  TTF_SetFontStyle(f->ttf, ttfStyle);
  f->style = style;
  f->edgeSize = std::clamp(edgeSize, 1, 8);
  f->lineHeight = TTF_FontHeight(f->ttf);
  f->glyphIndex.assign(65536, -1);
  return f;
}

// The outline: every pixel within edgeSize of the glyph, at the strongest
// coverage it is near.
void MakeEdge(const KitCoverage& body, int e, KitCoverage& edge) {
  edge.w = body.w + 2 * e;
  edge.h = body.h + 2 * e;
  edge.cov.assign(static_cast<size_t>(edge.w) * edge.h, 0);
  for (int y = 0; y < body.h; ++y)
    for (int x = 0; x < body.w; ++x) {
      const uint8_t c = body.cov[static_cast<size_t>(y) * body.w + x];
      if (!c) continue;
      for (int dy = -e; dy <= e; ++dy)
        for (int dx = -e; dx <= e; ++dx) {
          if (dx * dx + dy * dy > e * e + e) continue;
          uint8_t& o = edge.cov[static_cast<size_t>(y + e + dy) * edge.w + (x + e + dx)];
          o = std::max(o, c);
        }
    }
  KitBuildCoverageSpans(edge);
}

const Glyph* GlyphOf(Font& f, uint16_t code) {
  int32_t& idx = f.glyphIndex[code];
  if (idx >= 0) return &f.glyphs[idx];
  Glyph g;
  const uint32_t u = UnicodeOf(code);
  if (u != 0xFFFFFFFFu) {
    int minx, maxx, miny, maxy, adv;
    if (TTF_GlyphMetrics32(f.ttf, u, &minx, &maxx, &miny, &maxy, &adv) == 0) g.advance = adv;
    SDL_Color white{255, 255, 255, 255};
    const bool smooth = (f.style & FONT_STYLE_ANTIALIAS) != 0;
    SDL_Surface* s = smooth ? TTF_RenderGlyph32_Blended(f.ttf, u, white) : TTF_RenderGlyph32_Solid(f.ttf, u, white);
    if (s) {
      // Coverage of the whole line-high cell, then trimmed to its ink.
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
      SDL_FreeSurface(s);
      if (rgba) {
        int x1 = rgba->w, y1 = rgba->h, x2 = -1, y2 = -1;
        auto alphaAt = [&](int x, int y) {
          return static_cast<const uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3];
        };
        for (int y = 0; y < rgba->h; ++y)
          for (int x = 0; x < rgba->w; ++x)
            if (alphaAt(x, y)) { x1 = std::min(x1, x); y1 = std::min(y1, y); x2 = std::max(x2, x); y2 = std::max(y2, y); }
        if (x2 >= x1) {
          g.offX = x1;
          g.offY = y1;
          g.body.w = x2 - x1 + 1;
          g.body.h = y2 - y1 + 1;
          g.body.cov.resize(static_cast<size_t>(g.body.w) * g.body.h);
          for (int y = 0; y < g.body.h; ++y)
            for (int x = 0; x < g.body.w; ++x) {
              uint8_t a = alphaAt(x1 + x, y1 + y);
              g.body.cov[static_cast<size_t>(y) * g.body.w + x] = smooth ? a : (a ? 255 : 0);
            }
          KitBuildCoverageSpans(g.body);
          if (f.style & FONT_STYLE_EDGE) MakeEdge(g.body, f.edgeSize, g.edge);
        }
        SDL_FreeSurface(rgba);
      }
    }
  }
  idx = static_cast<int32_t>(f.glyphs.size());
  f.glyphs.push_back(std::move(g));
  return &f.glyphs.back();
}

//============================================================================
// 4. Drawing text
//============================================================================
void DrawText(Font& f, int x, int y, const char* text, ColorValue color, ColorValue edgeColor, bool vertical) {
  const bool edged = (f.style & FONT_STYLE_EDGE) != 0;
  const int e = edged ? f.edgeSize : 0;
  int penX = x, penY = y;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    uint16_t code;
    if (IsShiftJisLeadByte(*p) && p[1]) { code = static_cast<uint16_t>((p[0] << 8) | p[1]); p += 2; }
    else code = *p++;
    if (code == '\n') {
      if (vertical) { penY = y; penX -= f.lineHeight + e; }
      else { penX = x; penY += f.lineHeight + e; }
      continue;
    }
    if (code < 0x20) continue;
    const Glyph* g = GlyphOf(f, code);
    if (g->body.w > 0) {
      if (edged) KitDrawCoverage(penX + g->offX - e, penY + g->offY - e, g->edge, static_cast<uint16_t>(edgeColor));
      KitDrawCoverage(penX + g->offX, penY + g->offY, g->body, static_cast<uint16_t>(color));
    }
    if (vertical) penY += f.lineHeight;
    else penX += g->advance;
  }
}

Font* DefaultFont() {
  if (!g_defaultFont) g_defaultFont = OpenFont(g_defaultFaceUtf8, g_defaultSize, 6, FONT_STYLE_NORMAL, 1, 0);
  return g_defaultFont.get();
}

}  // namespace

void KitTextReset() {
  for (auto& f : g_fonts) CloseFont(f);
  CloseFont(g_defaultFont);
  KitHandleTableInit(g_fontHandles, KIND_FONT);
  g_fontFiles.clear();
}

int DrawTextWithFont(int x, int y, const char* text, ColorValue color, int font, ColorValue edgeColor,
                     int vertical) {
  int slot = KitHandleSlot(g_fontHandles, font);
  if (slot < 0 || !g_fonts[slot]) {
    WriteLog("DrawTextWithFont: not a font handle (%d)", font);
    return -1;
  }
  if (!text) return -1;
  ++g_draw.drawCalls;
  if (g_draw.drawingEnabled) DrawText(*g_fonts[slot], x, y, text, color, edgeColor, vertical != 0);
  return 0;
}

int DrawTextWithDefaultFont(int x, int y, const char* text, ColorValue color, ColorValue edgeColor) {
  if (!text) return -1;
  Font* f = DefaultFont();
  if (!f) return -1;
  ++g_draw.drawCalls;
  if (g_draw.drawingEnabled) DrawText(*f, x, y, text, color, edgeColor, false);
  return 0;
}

//============================================================================
// 5. Font operations
//============================================================================
int CreateFontToHandle(const char* face, int size, int thickness, int style, int, int edgeSize, int italic,
                       int reuseHandle, int) {
  if (!KitIsInitialized()) {
    WriteLog("CreateFontToHandle: the kit is not initialised");
    return -1;
  }
  std::string faceUtf8;
  if (face && *face && SjisToUtf8(face, faceUtf8) != 0) {
    WriteLog("CreateFontToHandle: face name is not Shift-JIS text");
    return -1;
  }
  if (style < 0) style = FONT_STYLE_NORMAL;
  auto f = OpenFont(faceUtf8, size < 0 ? 16 : size, thickness < 0 ? 6 : thickness, style & 3,
                    edgeSize < 0 ? 1 : edgeSize, italic);
  if (!f) return -1;
  int handle = reuseHandle;
  int slot = KitHandleSlot(g_fontHandles, reuseHandle);
  if (slot < 0) {
    handle = KitHandleAlloc(g_fontHandles);
    if (handle == -1) {
      WriteLog("CreateFontToHandle: no free font slot");
      CloseFont(f);
      return -1;
    }
    slot = KitHandleSlot(g_fontHandles, handle);
  }
  CloseFont(g_fonts[slot]);
  g_fonts[slot] = std::move(f);
  return handle;
}

int SetDefaultFontFace(const char* face, int) {
  if (!face || !*face) return 0;            // keep the face we have
  std::string utf8;
  if (SjisToUtf8(face, utf8) != 0 || FindFontFile(utf8, true).empty()) {
    WriteLog("SetDefaultFontFace: no installed face \"%s\"", face);
    return -1;
  }
  g_defaultFaceUtf8 = utf8;
  CloseFont(g_defaultFont);
  return 0;
}

int SetDefaultFontSize(int size) {
  if (size <= 0) return -1;
  if (size != g_defaultSize) {
    g_defaultSize = size;
    CloseFont(g_defaultFont);
  }
  return 0;
}

int ListInstalledFonts(char* names, int maxNames, int japaneseOnly) {
  if (!FcInit()) return -1;
  FcPattern* pat = FcPatternCreate();
  if (japaneseOnly) {
    FcLangSet* ls = FcLangSetCreate();
    FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pat, FC_LANG, ls);
    FcLangSetDestroy(ls);
  }
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  std::vector<std::string> found;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* fam = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch) continue;
    std::string sjis;
    if (Utf8ToSjis(reinterpret_cast<const char*>(fam), sjis) != 0) continue;
    size_t keep = 0;                        // 63 bytes at most, whole characters only
    while (keep < sjis.size()) {
      size_t step = (IsShiftJisLeadByte(static_cast<unsigned char>(sjis[keep])) && keep + 1 < sjis.size()) ? 2 : 1;
      if (keep + step > 63) break;
      keep += step;
    }
    sjis.resize(keep);
    found.push_back(sjis);
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  if (!names) return static_cast<int>(found.size());
  const int n = std::min<int>(std::max(0, maxNames), static_cast<int>(found.size()));
  for (int i = 0; i < n; ++i) {
    std::memset(names + i * 64, 0, 64);
    std::memcpy(names + i * 64, found[i].data(), found[i].size());
  }
  return n;
}
