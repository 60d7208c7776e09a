// kit_frame_bench - one busy frame, drawn headless over and over: two
// full-screen pictures, 40 transparent tile sprites and a screen of edged
// text. Prints frames per second and the ratio to a plain screen copy.
#include <SDL.h>
#include <SDL_image.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit.h"

namespace {

// Time this thread has run: the figure is per core and the same on a busy machine.
double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Writes a w x h RGBA picture whose pixels come from fn(x, y) -> 0xRRGGBBAA.
template <typename Fn>
void WritePng(const std::string& path, int w, int h, Fn fn) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = fn(x, y);
      uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
      p[0] = c >> 24; p[1] = (c >> 16) & 0xFF; p[2] = (c >> 8) & 0xFF; p[3] = c & 0xFF;
    }
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
  char tmpl[] = "/tmp/hzbench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  // Background: opaque; panel: a frame with a translucent middle and clear corners;
  // tiles: a sheet of 10 cells of 40x57 with clear rounded corners.
  WritePng(dir + "/bg.png", 800, 600, [](int x, int y) {
    return static_cast<uint32_t>(((x * 255 / 800) << 24) | ((y * 255 / 600) << 16) | (128 << 8) | 255);
  });
  WritePng(dir + "/panel.png", 800, 600, [](int x, int y) -> uint32_t {
    if (y < 400) return 0;
    if (y < 408 || x < 8 || x > 791) return 0xE0E0E0FF;
    return 0x20204080;
  });
  WritePng(dir + "/tiles.png", 400, 57, [](int x, int y) -> uint32_t {
    const int cx = x % 40;
    if ((cx < 2 || cx > 37) && (y < 2 || y > 54)) return 0;
    if (cx == 0 || cx == 39 || y == 0 || y == 56) return 0x404040A0;
    return ((cx * 6) << 24) | (200u << 16) | ((x / 40 * 25) << 8) | 255;
  });

  SetGameFolder(dir.c_str());
  SetHeadlessMode(1);
  if (InitializeKit() != 0) return 1;
  const int bg = LoadImageFile("bg.png"), panel = LoadImageFile("PANEL.png"), tiles = LoadImageFile("tiles.png");
  const int font = CreateFontToHandle(nullptr, 20, 3, FONT_STYLE_EDGE + FONT_STYLE_ANTIALIAS, -1, -1, 0, -1, -1);
  if (bg == -1 || panel == -1 || tiles == -1 || font == -1) {
    std::fprintf(stderr, "bench set-up failed\n");
    return 1;
  }
  const char* row = "東南西北白發中一二三四五六七八九萬筒索立直ロンツモ平和断公九";   // 30 characters
  const ColorValue white = MakeColorValue(255, 255, 255);

  auto frame = [&] {
    ClearDrawTarget();
    DrawImage(0, 0, bg, 0);
    DrawImage(0, 0, panel, 1);
    for (int i = 0; i < 40; ++i)
      DrawImagePart(20 + (i % 19) * 40, 20 + (i / 19) * 70, (i % 10) * 40, 0, 40, 57, tiles, 1, 0);
    for (int r = 0; r < 16; ++r) DrawTextWithFont(20, 220 + r * 24, row, white, font, 0);
    PresentFrame();
  };

  for (int i = 0; i < 30; ++i) frame();    // glyph cache and spans warm
  double t0 = NowMs();
  for (int i = 0; i < frames; ++i) frame();
  const double frameMs = (NowMs() - t0) / frames;

  // Typing: the message window shows three full rows and a fourth that grows
  // by one character each frame, so that row is composed anew every frame.
  const std::string full = row;
  int typed = 0;
  t0 = NowMs();
  const int typingFrames = frames / 4 + 1;
  for (int i = 0; i < typingFrames; ++i) {
    ClearDrawTarget();
    DrawImage(0, 0, bg, 0);
    DrawImage(0, 0, panel, 1);
    for (int r = 0; r < 3; ++r) DrawTextWithFont(20, 420 + r * 24, row, white, font, 0);
    typed = typed % 30 + 1;
    const std::string part = full.substr(0, static_cast<size_t>(typed) * 2) + std::to_string(i);  // never seen before
    DrawTextWithFont(20, 420 + 3 * 24, part.c_str(), white, font, 0);
    PresentFrame();
  }
  const double typingMs = (NowMs() - t0) / typingFrames;

  // Baseline: copying one screen, the least a frame can cost.
  std::vector<uint16_t> copy(800 * 600);
  t0 = NowMs();
  for (int i = 0; i < frames; ++i) {
    std::memcpy(copy.data(), GetBackScreenPixels(), copy.size() * 2);
    asm volatile("" : : "r"(copy.data()) : "memory");
  }
  const double copyMs = (NowMs() - t0) / frames;

  std::printf("kit frame: %.3f ms, %.0f frames/s (target 2000: ratio %.2f); %.1f screen copies\n", frameMs,
              1000.0 / frameMs, (1000.0 / frameMs) / 2000.0, frameMs / copyMs);
  std::printf("typing frame (one new text row each frame): %.3f ms, %.0f frames/s\n", typingMs, 1000.0 / typingMs);
  SaveBackScreenPng((dir + "/frame.png").c_str());
  ShutdownKit();
  if (argc > 2) std::filesystem::copy_file(dir + "/frame.png", argv[2], std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove_all(dir);
  return 0;
}
