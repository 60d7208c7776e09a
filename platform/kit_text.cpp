// kit_text.cpp - fonts and text: Shift-JIS in, glyphs from SDL2_ttf, cached.
//
// Index
//   1. Font files (fontconfig look-up, shared bytes)
//   2. Shift-JIS to Unicode, one character at a time, cached
//   3. Font records and the glyph cache
//   4. Drawing text
//   5. Font operations (create, default font, list)
//
// Three helper threads run here (see kit_thread.h's table): the default face's
// look-ahead (section 1), the font opener that opens a screen's fonts before
// its first text (section 3), and the face-name helper that composes an
// installed face's name ahead of the page that shows it (section 4).
//
// Every glyph is rendered once per font into an 8-bit coverage picture (and,
// for edged fonts, its outline); a screen of text then costs span fills only.
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <iconv.h>
#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

//============================================================================
// 1. Font files
//============================================================================
const char* const kDefaultFace = "IPAGothic";

// A font file as the font engine reads it: the file's bytes, read whole into
// memory of our own. Never a mapping of the file: a face in a folder the
// player may write is cut or rewritten in place now and then (a font
// manager, a `cp` over it), and a mapped page that no longer has a file
// under it kills the game at FreeType's next read of it (SIGBUS). Bytes of
// our own stay what they were when read, whatever happens to the file.
class FontFileBytes {
 public:
  FontFileBytes() = default;
  explicit FontFileBytes(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  const unsigned char* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }

 private:
  std::vector<unsigned char> bytes_;
};

// Shift-JIS code -> Unicode, the game's thread's (section 2).
std::vector<uint32_t> g_unicodeOf;

std::map<std::string, FontFileBytes> g_fontFiles;   // disk path -> bytes, kept until shutdown
// The map's shape, which a text helper reads and adds to too; an entry, once
// in, is neither changed nor let go before the helpers are joined.
std::mutex g_fontFilesLock;

const FontFileBytes* KeptFontFile(const std::string& file) {
  std::lock_guard<std::mutex> hold(g_fontFilesLock);
  auto it = g_fontFiles.find(file);
  return it != g_fontFiles.end() ? &it->second : nullptr;
}

// The file's bytes kept, unless another thread kept them first: those.
const FontFileBytes* KeepFontFile(const std::string& file, FontFileBytes bytes) {
  std::lock_guard<std::mutex> hold(g_fontFilesLock);
  return &g_fontFiles.emplace(file, std::move(bytes)).first->second;
}

FontFileBytes ReadFontFile(const std::string& file);   // below

// Whole reads of font files this kit run, for the tests: a face is 6 MB, and
// the look-ahead, the font opener and the face-name helper each want it.
std::atomic<long> g_fontFileReads{0};
// Held across a look, a read and its keeping, so that of two threads that
// want one file at once, the second takes the first's bytes rather than
// reading the file again beside them.
std::mutex g_fontReadLock;

// A font file's kept bytes, read now if no thread has read it; null when it
// cannot be read.
const FontFileBytes* FontFileOnce(const std::string& file) {
  std::lock_guard<std::mutex> reading(g_fontReadLock);
  if (const FontFileBytes* kept = KeptFontFile(file)) return kept;
  FontFileBytes bytes = ReadFontFile(file);
  g_fontFileReads.fetch_add(1, std::memory_order_relaxed);
  if (bytes.empty()) return nullptr;
  return KeepFontFile(file, std::move(bytes));
}

// Disk file of a face (UTF-8 family name); empty face: the default Japanese
// face. exact: the family must really be installed (no fallback). Touches
// nothing of ours, so the default face's helper may run it.
std::string LookUpFontFile(const std::string& face, bool exact) {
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

// A font file (empty when it cannot be read). Read to its end rather than to
// the size it had when opened: a file another program is writing may be
// shorter or longer by then, and what is read is all the engine is given.
FontFileBytes ReadFontFile(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return {};
  }
  // Read straight into the kept bytes; a file that has grown since is read
  // to its end as well.
  std::vector<unsigned char> bytes(static_cast<size_t>(std::max<off_t>(st.st_size, 0)));
  size_t have = 0;
  unsigned char more[65536];
  for (;;) {
    const bool full = have == bytes.size();
    const ssize_t n = full ? read(fd, more, sizeof more) : read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (full) bytes.insert(bytes.end(), more, more + n);
    have += static_cast<size_t>(n);
  }
  close(fd);
  if (have != bytes.size()) {
    bytes.resize(have);
    bytes.shrink_to_fit();
  }
  return FontFileBytes(std::move(bytes));
}

//----------------------------------------------------------------------------
// The default face, found and read ahead. Looking it up (fontconfig's
// start) costs far more than a frame, and the first text a player meets (a
// win cut-in's balloon, a story scene's first line) would otherwise wait for
// it. A helper thread does it once the game has shown its first frames, when
// its own start-up is done and before a player can have clicked past the
// title; short runs that stop sooner never start it. Only the helper writes
// its record until it is joined, and everything here that uses fontconfig or
// the font files joins it first.
//----------------------------------------------------------------------------
struct FontPrefetch {
  std::thread worker;
  std::string file;                    // the default face's file, empty when none was found
  // Every Shift-JIS code's Unicode character, as UnicodeOf keeps them:
  // converted here, so that the frame of the first text neither loads the
  // converter's module nor touches a fresh table.
  std::vector<uint32_t> unicodeOf;
  bool started = false;                // once per kit run
  bool known = false;                  // joined, and `file` is the look-up's answer
  std::atomic<bool> finished{false};   // the helper has done its work (it may not be joined yet)
  std::mutex lock;                     // with `done`: a text helper waits for `finished`
  std::condition_variable done;
  bool listed = false;                 // `japaneseFaces` holds the installed Japanese faces' names
  std::vector<std::string> japaneseFaces;
};
// Never destroyed: a program that ends without ShutdownKit must not find a
// helper that was never joined.
FontPrefetch& g_prefetch = *new FontPrefetch;
int g_framesShown = 0;
int g_faceChecked = 1;  // CheckDefaultFontFace's answer this kit run; 1: not asked
constexpr int kPrefetchAfterFrames = 10;
// The missing-face notice: the face is checked on the first shown frame
// that finds the look-ahead done, or on this frame at the latest (waiting
// for it then), well within the first second whatever loop shows frames.
constexpr int kFaceCheckByFrame = 45;
void (*g_faceNotice)() = nullptr;
bool g_faceNoticeDone = false;

std::vector<std::string> ListFontNames(bool japaneseOnly);   // section below

void SettleFontPrefetch() {
  if (!g_prefetch.worker.joinable()) return;
  g_prefetch.worker.join();
  g_prefetch.known = true;
  if (!g_prefetch.unicodeOf.empty()) g_unicodeOf = std::move(g_prefetch.unicodeOf);
  g_prefetch.unicodeOf = std::vector<uint32_t>();
}

std::string FindFontFile(const std::string& face, bool exact) {
  SettleFontPrefetch();
  if (face.empty() && !exact && g_prefetch.known) return g_prefetch.file;
  return LookUpFontFile(face, exact);
}

const FontFileBytes* FontBytes(const std::string& file) {
  SettleFontPrefetch();
  return FontFileOnce(file);
}

//============================================================================
// 2. Shift-JIS to Unicode
//============================================================================
// g_unicodeOf (section 1) holds each code's character: one byte (0..255) or
// lead << 8 | trail; 0 = not looked up yet, 0xFFFFFFFF = no Unicode character.
// Whether this thread is a text helper: the table and its converter are the
// game's thread's, and a helper converts with its own.
thread_local bool t_textHelper = false;

uint32_t ConvertCode(iconv_t cd, uint16_t code) {
  char in[2];
  size_t inLen;
  if (code < 256) { in[0] = static_cast<char>(code); inLen = 1; }
  else { in[0] = static_cast<char>(code >> 8); in[1] = static_cast<char>(code & 0xFF); inLen = 2; }
  unsigned char out[8];
  char* src = in;
  char* dst = reinterpret_cast<char*>(out);
  size_t outLen = sizeof out;
  uint32_t u = 0xFFFFFFFFu;
  if (cd != reinterpret_cast<iconv_t>(-1)) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &inLen, &dst, &outLen) != static_cast<size_t>(-1) && outLen == 4)
      u = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
  }
  return u;
}

// The whole table at once, as UnicodeOf fills it code by code: every single
// byte and every pair a text can hold (a lead byte and any other byte). Made
// on the face's look-ahead, with a converter of its own; empty when the
// converter cannot be had. The converter is never closed: the system's
// converter modules it loaded are let go some closes after their last user,
// and the game's thread would then load them again in a frame (a path or a
// title in Japanese).
std::vector<uint32_t> UnicodeTable() {
  static const iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::vector<uint32_t> table(65536, 0);
  for (uint16_t code = 0; code < 256; ++code) table[code] = ConvertCode(cd, code);
  for (unsigned lead = 0x80; lead < 0x100; ++lead) {
    if (!IsShiftJisLeadByte(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 1; trail < 0x100; ++trail) {
      const uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
      table[code] = ConvertCode(cd, code);
    }
  }
  return table;
}

uint32_t UnicodeOf(uint16_t code) {
  if (t_textHelper) {
    struct OwnConverter {
      iconv_t cd = iconv_open("UTF-32LE", "CP932");
      ~OwnConverter() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
      }
    };
    thread_local OwnConverter own;
    return ConvertCode(own.cd, code);
  }
  // The look-ahead's table, when it has made it (a font opened ahead waits
  // for the look-ahead, so the first text usually finds it done).
  if (g_unicodeOf.empty() && g_prefetch.finished.load(std::memory_order_acquire)) SettleFontPrefetch();
  if (g_unicodeOf.empty()) g_unicodeOf.assign(65536, 0);
  uint32_t& u = g_unicodeOf[code];
  if (!u) {
    static iconv_t cd = iconv_open("UTF-32LE", "CP932");
    u = ConvertCode(cd, code);
  }
  return u;
}

//============================================================================
// 3. Font records and the glyph cache
//============================================================================
// A glyph as two 8-bit coverages: the letter and its outline (edge empty when
// the font has none).
struct GlyphPic {
  int w = 0, h = 0;
  std::vector<uint8_t> body;
  std::vector<uint8_t> edge;
};

struct Glyph {
  int offX = 0, offY = 0;       // top-left of the picture from the pen position
  int advance = 0;
  GlyphPic pic;              // the letter and, for edged fonts, its outline around it
};

struct Font {
  TTF_Font* ttf = nullptr;
  uint32_t serial = 0;               // tells fonts apart in the text cache
  int size = 16;
  int style = FONT_STYLE_NORMAL;
  int edgeSize = 1;
  int lineHeight = 16;
  std::vector<int32_t> glyphIndex;   // per Shift-JIS code, -1 = not rendered yet
  std::vector<Glyph> glyphs;
  // A font on the default face is opened when it first draws: finding and
  // reading the font file costs more than the rest of the game's start-up,
  // and the title draws no text.
  bool deferred = false;
  int thickness = 6;
  int italic = 0;
};

// FreeType makes and ends faces through the one library SDL_ttf shares: a
// face opened on a helper must not be made or ended beside another. Each
// face is then used by one thread at a time.
std::mutex g_faceLock;
// Fonts opened and glyphs rendered by the game's thread: a frame's text work.
long g_gameThreadTextWork = 0;
long g_gameThreadFaceOpens = 0;   // of it, faces opened

KitHandleTable g_fontHandles;
uint32_t g_fontSerial = 0;
std::vector<std::unique_ptr<Font>> g_fonts(KIT_MAX_SLOTS);

// The default font: face and size changed by the game, rebuilt on next use.
std::string g_defaultFaceUtf8;
int g_defaultSize = 16;
std::unique_ptr<Font> g_defaultFont;

void CloseFont(std::unique_ptr<Font>& f) {
  if (f && f->ttf) {
    std::lock_guard<std::mutex> hold(g_faceLock);
    TTF_CloseFont(f->ttf);
  }
  f.reset();
}

TTF_Font* OpenFace(const FontFileBytes& bytes, int size) {
  std::lock_guard<std::mutex> hold(g_faceLock);
  return TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, size);
}

// A font on its face's file, without a serial: touches nothing of ours, so a
// text helper may run it. Null when the face cannot be opened.
std::unique_ptr<Font> OpenFontOn(const FontFileBytes& bytes, int size, int thickness, int style, int edgeSize,
                                 int italic) {
  auto f = std::make_unique<Font>();
  f->size = std::clamp(size, 4, 256);
  f->ttf = OpenFace(bytes, f->size);
  if (!f->ttf) return nullptr;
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

std::unique_ptr<Font> OpenFont(const std::string& faceUtf8, int size, int thickness, int style, int edgeSize,
                               int italic) {
  std::string file = FindFontFile(faceUtf8, false);
  const FontFileBytes* bytes = file.empty() ? nullptr : FontBytes(file);
  if (!bytes) {
    WriteLog("font: no font file for face \"%s\"", faceUtf8.c_str());
    return nullptr;
  }
  ++g_gameThreadTextWork;
  ++g_gameThreadFaceOpens;
  auto f = OpenFontOn(*bytes, size, thickness, style, edgeSize, italic);
  if (!f) {
    WriteLog("font: cannot open %s (%s)", file.c_str(), TTF_GetError());
    return nullptr;
  }
  f->serial = ++g_fontSerial;
  return f;
}

// Grows the picture by e on every side and fills the outline: every pixel
// within e of the letter, at the strongest coverage it is near.
void AddEdge(GlyphPic& pic, int e) {
  const int w = pic.w + 2 * e, h = pic.h + 2 * e;
  std::vector<uint8_t> body(static_cast<size_t>(w) * h, 0), edge(body.size(), 0);
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      const uint8_t c = pic.body[static_cast<size_t>(y) * pic.w + x];
      body[static_cast<size_t>(y + e) * w + (x + e)] = c;
      if (!c) continue;
      for (int dy = -e; dy <= e; ++dy)
        for (int dx = -e; dx <= e; ++dx) {
          if (dx * dx + dy * dy > e * e + e) continue;
          uint8_t& o = edge[static_cast<size_t>(y + e + dy) * w + (x + e + dx)];
          o = std::max(o, c);
        }
    }
  pic.w = w;
  pic.h = h;
  pic.body = std::move(body);
  pic.edge = std::move(edge);
}

const Glyph* GlyphOf(Font& f, uint16_t code) {
  int32_t& idx = f.glyphIndex[code];
  if (idx >= 0) return &f.glyphs[idx];
  Glyph g;
  if (!t_textHelper) ++g_gameThreadTextWork;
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
          g.pic.w = x2 - x1 + 1;
          g.pic.h = y2 - y1 + 1;
          g.pic.body.resize(static_cast<size_t>(g.pic.w) * g.pic.h);
          for (int y = 0; y < g.pic.h; ++y)
            for (int x = 0; x < g.pic.w; ++x) {
              uint8_t a = alphaAt(x1 + x, y1 + y);
              g.pic.body[static_cast<size_t>(y) * g.pic.w + x] = smooth ? a : (a ? 255 : 0);
            }
          if (f.style & FONT_STYLE_EDGE) {
            AddEdge(g.pic, f.edgeSize);
            g.offX -= f.edgeSize;
            g.offY -= f.edgeSize;
          }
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
// Calls fn(glyph, x, y) for each character, (x, y) the glyph picture's top-left.
template <typename Fn>
void LayOut(Font& f, const char* text, bool vertical, Fn fn) {
  const int e = (f.style & FONT_STYLE_EDGE) ? f.edgeSize : 0;
  int penX = 0, penY = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    uint16_t code;
    if (IsShiftJisLeadByte(*p) && p[1]) { code = static_cast<uint16_t>((p[0] << 8) | p[1]); p += 2; }
    else code = *p++;
    if (code == '\n') {
      if (vertical) { penY = 0; penX -= f.lineHeight + e; }
      else { penX = 0; penY += f.lineHeight + e; }
      continue;
    }
    if (code < 0x20) continue;
    const Glyph* g = GlyphOf(f, code);
    if (g->pic.w > 0) fn(*g, penX + g->offX, penY + g->offY);
    if (vertical) penY += f.lineHeight;
    else penX += g->advance;
  }
}

// A whole string in its colours, composed once: most screens draw the same
// captions every frame, which then cost one transparent picture draw.
struct TextPic {
  int offX = 0, offY = 0;       // picture top-left from the text position
  KitImage img;
  uint64_t lastUse = 0;
};

std::map<std::string, TextPic> g_textCache;
size_t g_textCachePixels = 0;
uint64_t g_textUse = 0;
constexpr size_t kTextCachePixels = 4u << 20;

// A line's worth is composed in memory each thread keeps: fresh memory
// costs the frame of each new text its first touch of every page (a line of
// a story scene is some 60 pages). The game's thread touches a line's worth
// in a quiet frame before its first text (KitTextFrameShown).
constexpr size_t kKeptScratch = 256u << 10;   // floats: 1 MB at most
constexpr size_t kFirstScratch = 64u << 10;   // floats: a story line's 256 kB
thread_local std::vector<float> t_composeScratch;

void ComposeText(Font& f, const char* text, ColorValue color, ColorValue edgeColor, bool vertical, TextPic& out) {
  int x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
  LayOut(f, text, vertical, [&](const Glyph& g, int x, int y) {
    x1 = std::min(x1, x); y1 = std::min(y1, y);
    x2 = std::max(x2, x + g.pic.w); y2 = std::max(y2, y + g.pic.h);
  });
  if (x2 <= x1) return;
  const int w = x2 - x1, h = y2 - y1;
  // Premultiplied colour and coverage, laid glyph over glyph, outline under letter.
  std::vector<float> own;
  const size_t need = static_cast<size_t>(w) * h * 4;
  std::vector<float>& acc = need <= kKeptScratch ? t_composeScratch : own;
  acc.assign(need, 0.0f);
  auto channels = [](ColorValue c, float rgb[3]) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    rgb[0] = static_cast<float>((r << 3) | (r >> 2));
    rgb[1] = static_cast<float>((g << 2) | (g >> 4));
    rgb[2] = static_cast<float>((b << 3) | (b >> 2));
  };
  float body[3], edge[3];
  channels(color, body);
  channels(edgeColor, edge);
  auto over = [&](float* px, const float rgb[3], uint8_t cov) {
    if (!cov) return;
    const float a = cov / 255.0f;
    for (int i = 0; i < 3; ++i) px[i] = rgb[i] * a + px[i] * (1 - a);
    px[3] = a + px[3] * (1 - a);
  };
  LayOut(f, text, vertical, [&](const Glyph& g, int x, int y) {
    for (int gy = 0; gy < g.pic.h; ++gy)
      for (int gx = 0; gx < g.pic.w; ++gx) {
        const size_t i = static_cast<size_t>(gy) * g.pic.w + gx;
        float* px = &acc[(static_cast<size_t>(y - y1 + gy) * w + (x - x1 + gx)) * 4];
        if (!g.pic.edge.empty()) over(px, edge, g.pic.edge[i]);
        over(px, body, g.pic.body[i]);
      }
  });
  out.offX = x1;
  out.offY = y1;
  KitImage& img = out.img;
  img.w = w;
  img.h = h;
  img.pixels.assign(static_cast<size_t>(w) * h, 0);
  img.alpha.assign(img.pixels.size(), 0);
  for (size_t i = 0; i < img.pixels.size(); ++i) {
    const float* px = &acc[i * 4];
    const int a = static_cast<int>(px[3] * 255.0f + 0.5f);
    if (a <= 0) continue;
    auto ch = [&](int k) { return std::clamp(static_cast<int>(px[k] / px[3] + 0.5f), 0, 255); };
    img.pixels[i] = static_cast<uint16_t>(((ch(0) >> 3) << 11) | ((ch(1) >> 2) << 5) | (ch(2) >> 3));
    img.alpha[i] = static_cast<uint8_t>(std::min(a, 255));
  }
}

void EvictText() {
  while (g_textCachePixels > kTextCachePixels && !g_textCache.empty()) {
    auto oldest = g_textCache.begin();
    for (auto it = g_textCache.begin(); it != g_textCache.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    g_textCachePixels -= oldest->second.img.pixels.size();
    g_textCache.erase(oldest);
  }
}

std::string TextKey(const Font& f, const char* text, ColorValue color, ColorValue edgeColor, bool vertical) {
  std::string key(reinterpret_cast<const char*>(&f.serial), 4);
  key += static_cast<char>(color & 0xFF);
  key += static_cast<char>((color >> 8) & 0xFF);
  key += static_cast<char>(edgeColor & 0xFF);
  key += static_cast<char>((edgeColor >> 8) & 0xFF);
  key += vertical ? 'v' : 'h';
  key += text;
  return key;
}

//----------------------------------------------------------------------------
// An installed face's name in that face, in the default font as a page is
// about to set it (its face and size set as it opens), opened and composed
// on a helper thread while the button that leads there is lit: opening a
// face and rendering its first glyphs costs the page's first frame several
// ms. The helper owns the record's results until it is joined; the default
// font takes them when it next opens in that face and size. What is not
// taken goes when another is asked for, or once nobody has asked for it
// again for a few seconds.
//----------------------------------------------------------------------------
struct TextAhead {
  std::thread worker;
  std::atomic<bool> finished{false};
  bool asked = false;   // a helper is at it, or its results are held
  int idleFrames = 0;   // frames shown since it was last asked for
  // What is asked: set before the helper starts.
  int index = 0, size = 0;
  ColorValue color = 0, edgeColor = 0;
  bool waitForList = false;   // the look-ahead is listing the faces: the helper waits for it
  bool sharedList = false;    // the look-ahead's list, else the helper lists them itself
  // What the helper made.
  std::string faceUtf8, text;
  std::unique_ptr<Font> font;
  TextPic pic;
};
// Never destroyed, as the look-ahead's record.
TextAhead& g_textAhead = *new TextAhead;
constexpr int kTextAheadKeepFrames = 600;

// SDL shares one record of each RGB pixel format between every surface of
// it, made by the first surface and freed with the last, under a lock of its
// own. The glyph formats are held here while a helper may render glyphs, so
// that neither thread makes or frees the one the other uses.
SDL_PixelFormat* g_glyphFormats[2] = {};

void HoldGlyphFormats() {
  if (g_glyphFormats[0]) return;
  g_glyphFormats[0] = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);   // SDL_ttf's blended glyphs
  g_glyphFormats[1] = SDL_AllocFormat(SDL_PIXELFORMAT_ABGR8888);   // a glyph's coverage read
}

void LetGlyphFormatsGo() {
  for (SDL_PixelFormat*& f : g_glyphFormats) {
    if (f) SDL_FreeFormat(f);
    f = nullptr;
  }
}

void MakeTextAhead() {
  const KitThreadScope scope;
  t_textHelper = true;
  TextAhead& a = g_textAhead;
  if (a.waitForList) {
    std::unique_lock<std::mutex> hold(g_prefetch.lock);
    g_prefetch.done.wait(hold, [] { return g_prefetch.finished.load(std::memory_order_acquire); });
  }
  // Read only once listed: the list is not written again while this runs.
  const std::vector<std::string> own = a.sharedList ? std::vector<std::string>() : ListFontNames(true);
  const std::vector<std::string>& faces = a.sharedList ? g_prefetch.japaneseFaces : own;
  std::string file;
  if (!faces.empty()) {
    a.text = faces[a.index >= 0 && a.index < static_cast<int>(faces.size()) ? a.index : 0];
    if (SjisToUtf8(a.text, a.faceUtf8) == 0) file = LookUpFontFile(a.faceUtf8, false);
  }
  const FontFileBytes* bytes = file.empty() ? nullptr : FontFileOnce(file);
  if (bytes) a.font = OpenFontOn(*bytes, a.size, 6, FONT_STYLE_NORMAL, 1, 0);
  if (a.font) ComposeText(*a.font, a.text.c_str(), a.color, a.edgeColor, false, a.pic);
  a.finished.store(true, std::memory_order_release);
}

void DropTextAhead() {
  TextAhead& a = g_textAhead;
  if (a.worker.joinable()) a.worker.join();
  CloseFont(a.font);
  a.pic = TextPic();
  a.faceUtf8.clear();
  a.text.clear();
  a.asked = false;
  a.finished.store(false, std::memory_order_relaxed);
}

void SettleTextAhead() {
  TextAhead& a = g_textAhead;
  if (!a.asked) return;
  if (a.worker.joinable() && a.finished.load(std::memory_order_acquire)) a.worker.join();
  // Not asked for again for a while: let go (a helper still at it, which
  // by now is rare, is waited for).
  if (++a.idleFrames > kTextAheadKeepFrames) DropTextAhead();
}

void KeepText(std::string key, TextPic pic);

// The default font made ahead in this face and size, with its text kept;
// null when none was asked for (or it could not be made: the caller opens
// it and says why).
std::unique_ptr<Font> TakeTextAhead(const std::string& faceUtf8, int size) {
  TextAhead& a = g_textAhead;
  if (!a.asked || a.size != size) return nullptr;
  // One still at it is waited for: that costs less than opening it again.
  if (a.worker.joinable()) a.worker.join();
  if (a.faceUtf8 != faceUtf8) return nullptr;
  std::unique_ptr<Font> f = std::move(a.font);
  if (f) {
    f->serial = ++g_fontSerial;
    if (a.pic.img.w > 0 && a.pic.img.pixels.size() <= kTextCachePixels)
      KeepText(TextKey(*f, a.text.c_str(), a.color, a.edgeColor, false), std::move(a.pic));
  }
  DropTextAhead();
  return f;
}

void KeepText(std::string key, TextPic pic) {
  g_textCachePixels += pic.img.pixels.size();
  auto it = g_textCache.insert_or_assign(std::move(key), std::move(pic)).first;
  it->second.lastUse = ++g_textUse;
  EvictText();   // the newest entry is never the oldest
}

// Draws the text at (x, y), or with `draw` false only makes it ready: true
// when it was composed now.
bool DrawText(Font& f, int x, int y, const char* text, ColorValue color, ColorValue edgeColor,
              bool vertical, bool draw = true) {
  std::string key = TextKey(f, text, color, edgeColor, vertical);
  auto it = g_textCache.find(key);
  const bool composed = it == g_textCache.end();
  if (composed) {
    TextPic pic;
    ComposeText(f, text, color, edgeColor, vertical, pic);
    if (pic.img.w <= 0) return true;
    if (pic.img.pixels.size() > kTextCachePixels) {   // a wall of text: draw it once, keep nothing
      if (draw) KitDrawPicture(x + pic.offX, y + pic.offY, pic.img);
      return true;
    }
    g_textCachePixels += pic.img.pixels.size();
    it = g_textCache.emplace(std::move(key), std::move(pic)).first;
    it->second.lastUse = ++g_textUse;
    EvictText();                            // the newest entry is never the oldest
  }
  it->second.lastUse = ++g_textUse;
  if (draw && it->second.img.w > 0) KitDrawPicture(x + it->second.offX, y + it->second.offY, it->second.img);
  return composed;
}

//----------------------------------------------------------------------------
// Fonts opened ahead. A font on the default face is opened at its first
// draw, and opening a face costs that frame 20-35 ms (a call's balloon, the
// standings' first line): a screen about to draw in it asks for it ahead
// (PrepareFontToHandle), and a helper opens it, after the look-ahead has
// found the face. The draw takes it over, waiting for the helper if it is
// still at it. The helper owns what it makes until it marks it done; the
// asks are under the lock.
//----------------------------------------------------------------------------
struct FontAheadSpec {
  int slot = 0, size = 0, thickness = 0, style = 0, edgeSize = 0, italic = 0;
  bool done = false;                // under the lock
  std::unique_ptr<Font> font;       // the helper's until done; null when the face would not open
};
struct FontsAhead {
  std::thread worker;
  std::mutex lock;
  std::condition_variable changed;
  bool running = false;             // under the lock: the helper takes what is asked
  bool waitForLookAhead = false;    // set before the helper starts
  std::deque<FontAheadSpec> fonts;  // a deque: the helper holds records while more are asked for
};
// Never destroyed, as the look-ahead's record.
FontsAhead& g_fontsAhead = *new FontsAhead;

void OpenFontsAhead() {
  const KitThreadScope scope;
  FontsAhead& a = g_fontsAhead;
  if (a.waitForLookAhead) {
    std::unique_lock<std::mutex> hold(g_prefetch.lock);
    g_prefetch.done.wait(hold, [] { return g_prefetch.finished.load(std::memory_order_acquire); });
  }
  // Looked up only once the look-ahead is done: fontconfig is not started twice at once.
  const std::string file = LookUpFontFile(std::string(), false);
  const FontFileBytes* bytes = file.empty() ? nullptr : FontFileOnce(file);
  std::unique_lock<std::mutex> hold(a.lock);
  for (;;) {
    auto next = std::find_if(a.fonts.begin(), a.fonts.end(), [](const FontAheadSpec& f) { return !f.done; });
    if (next == a.fonts.end()) break;
    FontAheadSpec& f = *next;
    hold.unlock();
    std::unique_ptr<Font> font;
    if (bytes) font = OpenFontOn(*bytes, f.size, f.thickness, f.style, f.edgeSize, f.italic);
    hold.lock();
    f.font = std::move(font);
    f.done = true;
    a.changed.notify_all();
  }
  a.running = false;
  a.changed.notify_all();
}

void JoinFontsAhead() {
  if (g_fontsAhead.worker.joinable()) g_fontsAhead.worker.join();
}

void DropFontsAhead() {
  JoinFontsAhead();
  for (FontAheadSpec& f : g_fontsAhead.fonts) CloseFont(f.font);
  g_fontsAhead.fonts.clear();
}

// The font opened ahead for this deferred one (the same size and style), or
// null when none was asked for or it would not open (the caller opens it and
// says why).
std::unique_ptr<Font> TakeFontAhead(int slot, const Font& want) {
  FontsAhead& a = g_fontsAhead;
  std::unique_lock<std::mutex> hold(a.lock);
  auto it = std::find_if(a.fonts.begin(), a.fonts.end(), [slot](const FontAheadSpec& f) { return f.slot == slot; });
  if (it == a.fonts.end()) return nullptr;
  a.changed.wait(hold, [&it] { return it->done; });
  std::unique_ptr<Font> font = std::move(it->font);
  const bool same = it->size == want.size && it->thickness == want.thickness && it->style == want.style &&
                    it->edgeSize == want.edgeSize && it->italic == want.italic;
  a.fonts.erase(it);
  hold.unlock();
  if (!font || !same) {
    CloseFont(font);
    return nullptr;
  }
  font->serial = ++g_fontSerial;
  return font;
}

Font* DefaultFont() {
  if (!g_defaultFont) g_defaultFont = TakeTextAhead(g_defaultFaceUtf8, g_defaultSize);
  if (!g_defaultFont) g_defaultFont = OpenFont(g_defaultFaceUtf8, g_defaultSize, 6, FONT_STYLE_NORMAL, 1, 0);
  return g_defaultFont.get();
}

}  // namespace

void KitTextFrameShown() {
  if (g_framesShown < INT_MAX) ++g_framesShown;
  if (!g_prefetch.started && g_framesShown >= kPrefetchAfterFrames) StartDefaultFontLookAhead();
  // Text is coming: the composing memory touched now, in the frame after
  // the one that started the look-ahead, rather than by the first text.
  else if (g_prefetch.started && t_composeScratch.capacity() < kFirstScratch)
    t_composeScratch.assign(kFirstScratch, 0.0f);
  KitTextSettleFinished();
  SettleTextAhead();
  if (!g_faceNotice || g_faceNoticeDone || !g_prefetch.started) return;
  const bool lookedUp = g_prefetch.known || g_prefetch.finished.load(std::memory_order_acquire);
  if (!lookedUp && g_framesShown < kFaceCheckByFrame) return;
  g_faceNoticeDone = true;
  if (CheckDefaultFontFace() != 0) g_faceNotice();
}

void KitTextSettleFinished() {
  // A finished look-ahead is joined now rather than by the first text that
  // wants the face: a run that ends before drawing any text leaves no ended
  // thread behind it. One still looking is left to the process's end.
  if (g_prefetch.worker.joinable() && g_prefetch.finished.load(std::memory_order_acquire))
    SettleFontPrefetch();
}

void KitTextLeaveForProcessEnd() {
  // The process ends next: a look-ahead still looking is let go to it rather
  // than waited for (fontconfig's first scan can take longer than a player
  // waits for a closed window), and one done is joined.
  KitTextSettleFinished();
  if (g_prefetch.worker.joinable()) g_prefetch.worker.detach();
  TextAhead& a = g_textAhead;
  if (a.worker.joinable()) {
    if (a.finished.load(std::memory_order_acquire)) a.worker.join();
    else a.worker.detach();
  }
  if (g_fontsAhead.worker.joinable()) {
    bool running;
    {
      std::lock_guard<std::mutex> hold(g_fontsAhead.lock);
      running = g_fontsAhead.running;
    }
    if (running) g_fontsAhead.worker.detach();
    else g_fontsAhead.worker.join();
  }
}

void SetMissingFontFaceNotice(void (*notice)()) {
  g_faceNotice = notice;
  g_faceNoticeDone = false;
}

void StartDefaultFontLookAhead() {
  if (g_prefetch.started) return;
  g_prefetch.started = true;
  // No thread to be had: the first text finds and reads the face itself.
  KitStartThread(g_prefetch.worker, "hz-face-ahead", [] {
      const KitThreadScope scope;
      g_prefetch.file = LookUpFontFile(std::string(), false);
      // Kept at once, where the helpers that wait for this one find them.
      if (!g_prefetch.file.empty()) FontFileOnce(g_prefetch.file);
      g_prefetch.unicodeOf = UnicodeTable();
      g_prefetch.japaneseFaces = ListFontNames(true);
      g_prefetch.listed = true;
      {
        std::lock_guard<std::mutex> hold(g_prefetch.lock);
        g_prefetch.finished.store(true, std::memory_order_release);
      }
      g_prefetch.done.notify_all();
  });
}

void KitTextReset() {
  SettleFontPrefetch();
  DropTextAhead();
  DropFontsAhead();
  LetGlyphFormatsGo();
  g_faceChecked = 1;
  g_prefetch.started = false;
  g_prefetch.known = false;
  g_prefetch.finished.store(false, std::memory_order_relaxed);
  g_faceNotice = nullptr;
  g_faceNoticeDone = false;
  g_prefetch.file.clear();
  g_prefetch.listed = false;
  g_prefetch.japaneseFaces.clear();
  g_framesShown = 0;
  for (auto& f : g_fonts) CloseFont(f);
  CloseFont(g_defaultFont);
  KitHandleTableInit(g_fontHandles, KIND_FONT);
  {
    std::lock_guard<std::mutex> hold(g_fontFilesLock);
    g_fontFiles.clear();
  }
  g_fontFileReads.store(0, std::memory_order_relaxed);
  g_textCache.clear();
  g_textCachePixels = 0;
  FcFini();                                 // fontconfig's caches go with the kit (it starts again on demand)
}

namespace {

// The font of a handle that names one (else logged for `op`), opened now if
// its opening was put off; null when there is none, or no text to draw.
Font* FontForText(int font, const char* text, const char* op) {
  int slot = KitHandleSlot(g_fontHandles, font);
  if (slot < 0 || !g_fonts[slot]) {
    WriteLog("%s: not a font handle (%d)", op, font);
    return nullptr;
  }
  if (!text) return nullptr;
  if (g_fonts[slot]->deferred) {
    const Font& want = *g_fonts[slot];
    auto opened = TakeFontAhead(slot, want);
    if (!opened) opened = OpenFont(std::string(), want.size, want.thickness, want.style, want.edgeSize, want.italic);
    if (!opened) {
      g_fonts[slot].reset();
      return nullptr;
    }
    g_fonts[slot] = std::move(opened);
  }
  return g_fonts[slot].get();
}

}  // namespace

int DrawTextWithFont(int x, int y, const char* text, ColorValue color, int font, ColorValue edgeColor,
                     int vertical) {
  // The text copied only when it is kept.
  if (text && KitHoldingDraws() &&
      KitKeepDraw([=, t = std::string(text)] { DrawTextWithFont(x, y, t.c_str(), color, font, edgeColor, vertical); }, -1))
    return 0;
  Font* f = FontForText(font, text, "DrawTextWithFont");
  if (!f) return -1;
  ++g_draw.drawCalls;
  if (g_draw.drawingEnabled) DrawText(*f, x, y, text, color, edgeColor, vertical != 0);
  return 0;
}

int PrepareTextWithFont(const char* text, ColorValue color, int font, ColorValue edgeColor, int vertical) {
  Font* f = FontForText(font, text, "PrepareTextWithFont");
  if (!f) return -1;
  return DrawText(*f, 0, 0, text, color, edgeColor, vertical != 0, false) ? 1 : 0;
}

int DrawTextWithDefaultFont(int x, int y, const char* text, ColorValue color, ColorValue edgeColor) {
  if (!text) return -1;
  if (KitHoldingDraws() &&
      KitKeepDraw([=, t = std::string(text)] { DrawTextWithDefaultFont(x, y, t.c_str(), color, edgeColor); }, -1))
    return 0;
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
  std::unique_ptr<Font> f;
  if (faceUtf8.empty()) {
    f = std::make_unique<Font>();
    f->deferred = true;
    f->size = size < 0 ? 16 : size;
    f->thickness = thickness < 0 ? 6 : thickness;
    f->style = style & 3;
    f->edgeSize = edgeSize < 0 ? 1 : edgeSize;
    f->italic = italic;
  } else {
    // A named face is checked now, so an unknown face is refused at once.
    f = OpenFont(faceUtf8, size < 0 ? 16 : size, thickness < 0 ? 6 : thickness, style & 3,
                 edgeSize < 0 ? 1 : edgeSize, italic);
  }
  if (!f) return -1;
  int handle = reuseHandle;
  int slot = KitHandleSlot(g_fontHandles, reuseHandle);
  // Held draws in the font it replaces are drawn in it first.
  if (slot >= 0) KitSettleHeldDraws(true);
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
  if (SjisToUtf8(face, utf8) != 0) {
    WriteLog("SetDefaultFontFace: no installed face \"%s\"", face);
    return -1;
  }
  // The face set already: its font and the texts composed in it stay.
  if (utf8 == g_defaultFaceUtf8) return 0;
  if (FindFontFile(utf8, true).empty()) {
    WriteLog("SetDefaultFontFace: no installed face \"%s\"", face);
    return -1;
  }
  KitSettleHeldDraws(true);   // held text in the face before is drawn in it
  g_defaultFaceUtf8 = utf8;
  CloseFont(g_defaultFont);
  return 0;
}

int SetDefaultFontSize(int size) {
  if (size <= 0) return -1;
  if (size != g_defaultSize) {
    KitSettleHeldDraws(true);
    g_defaultSize = size;
    CloseFont(g_defaultFont);
  }
  return 0;
}

int GetDefaultFontSize() { return g_defaultSize; }

namespace {

// The installed faces' family names in Shift-JIS (63 bytes at most, whole
// characters), sorted, each once; empty when fontconfig cannot start.
std::vector<std::string> ListFontNames(bool japaneseOnly) {
  std::vector<std::string> found;
  if (!FcInit()) return found;
  FcPattern* pat = FcPatternCreate();
  if (japaneseOnly) {
    FcLangSet* ls = FcLangSetCreate();
    FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pat, FC_LANG, ls);
    FcLangSetDestroy(ls);
    // The game's texts mix Japanese with ASCII (and the list shows each name
    // in its own face): a CJK-only fallback face would draw them as boxes.
    FcCharSet* ascii = FcCharSetCreate();
    for (FcChar32 c = 0x21; c <= 0x7E; ++c) FcCharSetAddChar(ascii, c);
    FcPatternAddCharSet(pat, FC_CHARSET, ascii);
    FcCharSetDestroy(ascii);
  }
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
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
  return found;
}

}  // namespace

int ListInstalledFonts(char* names, int maxNames, int japaneseOnly) {
  SettleFontPrefetch();
  if (!FcInit()) return -1;
  // The Japanese faces were listed by the look-ahead (a listing costs a
  // settings page's opening frame 25-35 ms), once a kit run: the page asks
  // for the count and then the names.
  if (japaneseOnly && !g_prefetch.listed) {
    g_prefetch.japaneseFaces = ListFontNames(true);
    g_prefetch.listed = true;
  }
  std::vector<std::string> all;
  if (!japaneseOnly) all = ListFontNames(false);
  const std::vector<std::string>& found = japaneseOnly ? g_prefetch.japaneseFaces : all;
  if (!names) return static_cast<int>(found.size());
  const int n = std::min<int>(std::max(0, maxNames), static_cast<int>(found.size()));
  for (int i = 0; i < n; ++i) {
    std::memset(names + i * 64, 0, 64);
    std::memcpy(names + i * 64, found[i].data(), found[i].size());
  }
  return n;
}

const char* DefaultFontFaceName() { return kDefaultFace; }

int KitDefaultFaceState() { return g_faceChecked; }

namespace {

// Whether the face draws the character with any ink.
bool FaceInks(TTF_Font* ttf, uint32_t c) {
  SDL_Surface* s = TTF_RenderGlyph32_Solid(ttf, c, SDL_Color{255, 255, 255, 255});
  if (!s) return false;
  // A solid glyph is 8-bit, index 0 the paper.
  bool ink = false;
  for (int y = 0; y < s->h && !ink; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    for (int x = 0; x < s->w && !ink; ++x) ink = row[x] != 0;
  }
  SDL_FreeSurface(s);
  return ink;
}

}  // namespace

int CheckDefaultFontFace() {
  g_faceChecked = -1;
  const std::string file = FindFontFile(std::string(), false);
  const FontFileBytes* bytes = file.empty() ? nullptr : FontBytes(file);
  if (!bytes) {
    WriteLog("font: no Japanese face (%s or another) is installed", kDefaultFace);
    return -1;
  }
  TTF_Font* ttf = OpenFace(*bytes, 20);
  if (!ttf) {
    WriteLog("font: %s cannot be opened (%s)", file.c_str(), TTF_GetError());
    return -1;
  }
  // The game's text is Japanese: a face found only as a fallback, without
  // kana and kanji, draws it as nothing.
  bool japanese = true;
  for (uint32_t c : {0x3042u, 0x30A2u, 0x724Cu})  // あ, ア, 牌
    japanese = japanese && TTF_GlyphIsProvided32(ttf, c) != 0;
  // A face whose header, names and character map are whole can still draw
  // nothing (its glyph outlines damaged): one letter is drawn, and must ink.
  const bool inks = japanese && FaceInks(ttf, 0x3042u);
  {
    std::lock_guard<std::mutex> hold(g_faceLock);
    TTF_CloseFont(ttf);
  }
  if (!japanese) {
    WriteLog("font: %s has no Japanese characters (no %s installed)", file.c_str(), kDefaultFace);
    return -1;
  }
  if (!inks) {
    WriteLog("font: %s draws nothing (its glyphs are damaged; %s cannot be drawn)", file.c_str(), kDefaultFace);
    return -1;
  }
  g_faceChecked = 0;
  // The face is found and read: the read-ahead has nothing left to do.
  SettleFontPrefetch();
  g_prefetch.started = g_prefetch.known = true;
  g_prefetch.file = file;
  return 0;
}

size_t KitTextMemory() {
  size_t bytes = 0;
  {
    std::lock_guard<std::mutex> hold(g_fontFilesLock);
    for (const auto& file : g_fontFiles) bytes += file.second.size();
  }
  auto fontBytes = [&bytes](const std::unique_ptr<Font>& f) {
    if (!f) return;
    bytes += f->glyphIndex.capacity() * sizeof(int32_t);
    for (const Glyph& g : f->glyphs) bytes += g.pic.body.capacity() + g.pic.edge.capacity();
  };
  for (const auto& f : g_fonts) fontBytes(f);
  fontBytes(g_defaultFont);
  {
    std::lock_guard<std::mutex> hold(g_fontsAhead.lock);
    for (const FontAheadSpec& f : g_fontsAhead.fonts)
      if (f.done) fontBytes(f.font);
  }
  if (!g_textAhead.worker.joinable()) {   // what a helper made and nobody has taken yet
    fontBytes(g_textAhead.font);
    bytes += KitImageBytes(g_textAhead.pic.img);
  }
  for (const auto& entry : g_textCache) bytes += KitImageBytes(entry.second.img);
  return bytes;
}

int PrepareInstalledFontName(int index, int size, ColorValue color, ColorValue edgeColor) {
  if (!KitIsInitialized() || size <= 0) return -1;
  TextAhead& a = g_textAhead;
  if (a.asked && a.index == index && a.size == size && a.color == color && a.edgeColor == edgeColor) {
    a.idleFrames = 0;
    return 0;
  }
  KitTextSettleFinished();
  const bool looking = g_prefetch.worker.joinable();
  // The page seen before: its font is open in that face and size already.
  if (!looking && g_prefetch.listed && g_defaultFont && g_defaultSize == size) {
    const std::vector<std::string>& faces = g_prefetch.japaneseFaces;
    std::string utf8;
    if (!faces.empty() &&
        SjisToUtf8(faces[index >= 0 && index < static_cast<int>(faces.size()) ? index : 0], utf8) == 0 &&
        utf8 == g_defaultFaceUtf8)
      return 0;
  }
  DropTextAhead();
  a.index = index;
  a.size = size;
  a.color = color;
  a.edgeColor = edgeColor;
  a.waitForList = looking;
  a.sharedList = looking || g_prefetch.listed;
  a.asked = true;
  a.idleFrames = 0;
  HoldGlyphFormats();
  if (!KitStartThread(a.worker, "hz-face-name", MakeTextAhead)) {
    DropTextAhead();   // no thread to be had: the page's first frame opens it
    return -1;
  }
  return 0;
}

long GetFontFileReadCount() { return g_fontFileReads.load(std::memory_order_relaxed); }
long GetGameThreadTextWorkCount() { return g_gameThreadTextWork; }
long GetGameThreadFaceOpenCount() { return g_gameThreadFaceOpens; }

int PrepareFontToHandle(int font) {
  const int slot = KitHandleSlot(g_fontHandles, font);
  if (slot < 0 || !g_fonts[slot]) {
    WriteLog("PrepareFontToHandle: not a font handle (%d)", font);
    return -1;
  }
  const Font& f = *g_fonts[slot];
  if (!f.deferred) return 0;
  FontsAhead& a = g_fontsAhead;
  std::unique_lock<std::mutex> hold(a.lock);
  for (const FontAheadSpec& asked : a.fonts)
    if (asked.slot == slot) return 0;
  FontAheadSpec spec;
  spec.slot = slot;
  spec.size = f.size;
  spec.thickness = f.thickness;
  spec.style = f.style;
  spec.edgeSize = f.edgeSize;
  spec.italic = f.italic;
  a.fonts.push_back(std::move(spec));
  if (a.running) return 1;   // the helper at work takes it too
  hold.unlock();
  JoinFontsAhead();
  // The face is looked up once the look-ahead is done: started now if no
  // frame has started it yet.
  if (!g_prefetch.started) StartDefaultFontLookAhead();
  KitTextSettleFinished();
  a.waitForLookAhead = g_prefetch.worker.joinable();
  hold.lock();
  a.running = true;
  hold.unlock();
  if (!KitStartThread(a.worker, "hz-font-open", OpenFontsAhead)) {
    hold.lock();
    a.running = false;
    a.fonts.pop_back();   // no thread to be had: it opens at its first draw
    return -1;
  }
  return 1;
}
