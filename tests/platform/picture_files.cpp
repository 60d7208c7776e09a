/*
 * Writes test pictures into the headless game folder, creating any folders on the way.
 * WritePicture takes each 0xRRGGBBAA value into an RGB24 or ABGR8888 surface byte by byte and
 * saves it as BMP for "bmp", otherwise as PNG. Solid builds a w×h buffer of one colour.
 */
#include "platform/picture_files.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "support/headless.h"

void WritePicture(const std::string& relPath, int w, int h, const std::vector<uint32_t>& rgba, bool withAlpha,
                  const std::string& format) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, withAlpha ? 32 : 24,
                                                  withAlpha ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_RGB24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = rgba[static_cast<size_t>(y) * w + x];
      uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * (withAlpha ? 4 : 3);
      // Bytes go red, green, blue, then alpha, from the top of the value down: 0x11223344 writes
      // 11 22 33, and 44 only when alpha is kept.
      p[0] = c >> 24;
      p[1] = (c >> 16) & 0xFF;
      p[2] = (c >> 8) & 0xFF;
      if (withAlpha) p[3] = c & 0xFF;
    }
  std::filesystem::path path = std::filesystem::path(headless::GameFolder()) / relPath;
  std::filesystem::create_directories(path.parent_path());
  if (format == "bmp") SDL_SaveBMP(s, path.c_str());
  else IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
}

std::vector<uint32_t> Solid(int w, int h, uint32_t rgba) {
  return std::vector<uint32_t>(static_cast<size_t>(w) * h, rgba);
}
