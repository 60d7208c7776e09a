// Labels on generated pictures. The game draws Shift-JIS text with the kit's
// font handles, so the generator does the same: it opens the kit headless,
// draws each label white on the black back screen and reads the ink back as
// coverage. Pictures then get the same face and encoding the game uses.
#include "tools/asset_gen/asset_gen.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/kit.h"

namespace {

std::mutex gTextLock;
std::map<std::pair<std::string, int>, TextInk> gInkCache;
std::map<int, int> gFonts;   // pixel size -> kit font handle
bool gStarted = false;

int FontOfSize(int size) {
  auto it = gFonts.find(size);
  if (it != gFonts.end()) return it->second;
  int font = CreateFontToHandle(nullptr, size, -1, FONT_STYLE_ANTIALIAS, -1, -1, 0, -1, 0);
  gFonts[size] = font;
  return font;
}

TextInk Rasterise(const std::string& sjis, int size) {
  TextInk ink;
  int font = FontOfSize(size);
  if (font == -1 || sjis.empty()) return ink;
  constexpr int kOrigin = 8;
  // Only the box the label can reach is cleared and read back: no glyph is
  // wider than its size, and a single-byte glyph has one byte.
  const int bandH = std::min(KIT_SCREEN_HEIGHT, size * 2 + 2 * kOrigin);
  const int bandW = std::min<int>(KIT_SCREEN_WIDTH, 2 * kOrigin + size * int(sjis.size() + 1));
  KitRect band{0, 0, bandW, bandH};
  ClearDrawTarget(&band);
  DrawTextWithFont(kOrigin, kOrigin, sjis.c_str(), MakeColorValue(255, 255, 255), font);
  const uint16_t* px = GetBackScreenPixels();
  if (!px) return ink;
  // The green channel has six bits: the finest coverage the back screen keeps.
  int x1 = KIT_SCREEN_WIDTH, y1 = KIT_SCREEN_HEIGHT, x2 = -1, y2 = -1;
  for (int y = 0; y < bandH; ++y)
    for (int x = 0; x < bandW; ++x)
      if ((px[y * KIT_SCREEN_WIDTH + x] >> 5) & 63) {
        x1 = std::min(x1, x);
        x2 = std::max(x2, x);
        y1 = std::min(y1, y);
        y2 = std::max(y2, y);
      }
  if (x2 < 0) return ink;
  // The back screen is only 800 wide, so a longer label is cut there and its
  // ink would look narrow enough to fit.
  ink.clipped = x2 >= bandW - 1;
  ink.w = x2 - x1 + 1;
  ink.h = y2 - y1 + 1;
  ink.coverage.resize(size_t(ink.w) * ink.h);
  for (int y = 0; y < ink.h; ++y)
    for (int x = 0; x < ink.w; ++x) {
      int g6 = (px[(y + y1) * KIT_SCREEN_WIDTH + (x + x1)] >> 5) & 63;
      ink.coverage[size_t(y) * ink.w + x] = uint8_t(g6 * 255 / 63);
    }
  return ink;
}

}  // namespace

bool StartTextDrawing() {
  std::lock_guard lock(gTextLock);
  if (gStarted) return true;
  // The kit keeps its log in its game folder; give it a scratch one so the
  // generated game folder holds only assets.
  auto scratch = std::filesystem::temp_directory_path() / "harukaze_asset_gen";
  std::filesystem::create_directories(scratch);
  SetHeadlessMode(1);
  SetGameFolder(scratch.string().c_str());
  if (InitializeKit() == -1) return false;
  gStarted = true;
  return FontOfSize(16) != -1;
}

void StopTextDrawing() {
  std::lock_guard lock(gTextLock);
  if (!gStarted) return;
  ShutdownKit();
  gFonts.clear();
  gStarted = false;
}

const TextInk& InkOf(std::string_view sjis, int size) {
  std::lock_guard lock(gTextLock);
  auto key = std::make_pair(std::string(sjis), size);
  auto it = gInkCache.find(key);
  if (it != gInkCache.end()) return it->second;
  return gInkCache.emplace(key, Rasterise(key.first, size)).first->second;
}

int DrawLabel(Picture& p, Box b, std::string_view sjis, int maxSize, Rgba colour,
              TextAlign align, Rgba edge) {
  int size = maxSize;
  const TextInk* ink = &InkOf(sjis, size);
  int pad = edge.a ? 2 : 0;
  while (size > 7 && (ink->clipped || ink->w + pad > b.w || ink->h + pad > b.h)) {
    size = size * 9 / 10;
    ink = &InkOf(sjis, size);
  }
  int x0 = align == ALIGN_CENTRE ? b.x + (b.w - ink->w) / 2 : b.x + pad / 2;
  int y0 = b.y + (b.h - ink->h) / 2;
  auto put = [&](int dx, int dy, Rgba c) {
    for (int y = 0; y < ink->h; ++y)
      for (int x = 0; x < ink->w; ++x) {
        int cov = ink->coverage[size_t(y) * ink->w + x];
        if (cov) BlendPixel(p, x0 + x + dx, y0 + y + dy, c, cov);
      }
  };
  if (edge.a) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx || dy) put(dx, dy, edge);
  }
  put(0, 0, colour);
  return size;
}
