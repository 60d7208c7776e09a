// The least a program with the game's libraries does to show its window:
// the kit's subsystems, the same window opened the same way (SDL's
// framebuffer, no renderer), a black 5-6-5 back screen converted into the
// window's surface and pushed: one frame presented. bench_window_startup
// times it from its spawn, and from its SDL_Init to the push.
//
//   minimal_window <spawn ms on the monotonic clock> <result file>
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const double spawnMs = std::atof(argv[1]);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  if (SDL_Init(0) != 0) return 1;
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  if (TTF_Init() != 0) return 1;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) return 1;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const char* title = reinterpret_cast<const char*>(u8"ハルカゼ牌遊戯 ver0.97A");
  SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                        SDL_WINDOW_RESIZABLE);
  if (!window) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface->w != 800 || surface->h != 600) return 1;
  std::vector<Uint16> screen(800 * 600, 0);
  SDL_ConvertPixels(800, 600, SDL_PIXELFORMAT_RGB565, screen.data(), 800 * 2, surface->format->format,
                    surface->pixels, surface->pitch);
  SDL_UpdateWindowSurface(window);
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  const double nowMs = static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
  const double elapsed = nowMs - spawnMs;
  const double own = nowMs - (static_cast<double>(start.tv_sec) * 1000.0 + static_cast<double>(start.tv_nsec) / 1e6);
  // The mixer's library is loaded as the game's is; its device is not opened.
  const SDL_version* mixer = Mix_Linked_Version();
  FILE* f = std::fopen(argv[2], "w");
  if (!f) return 1;
  std::fprintf(f, "%.3f %.3f %d\n", elapsed, own, mixer ? mixer->major : 0);
  std::fclose(f);
  SDL_DestroyWindow(window);
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  return 0;
}
