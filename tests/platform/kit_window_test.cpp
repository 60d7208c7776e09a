// The real window: opens, shows a drawn frame, and reads it back. Needs a
// display (ctest runs it under xvfb-run); without one it is skipped.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/kit_media_local.h"

namespace {

TEST(WindowTest, OpensDrawsAFrameAndReadsItBack) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "hzkit-window";
  fs::create_directories(folder);
  ASSERT_EQ(SetGameFolder(folder.c_str()), 0);
  SetHeadlessMode(0);
  ASSERT_EQ(SetWindowTitle("ハルカゼ牌遊戯 ver0.97A"), 0);
  ASSERT_EQ(SetScreenMode(800, 600, 16, 60), 0);
  ASSERT_EQ(ChangeWindowMode(1), 0);
  if (InitializeKit() != 0) GTEST_SKIP() << "no window can be opened here";
  ShowMouseCursor(0);
  ASSERT_EQ(SelectDrawTarget(DRAW_TARGET_BACK), 0);

  // A red picture on the left half, green text-free right half from a second picture.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 400, 600, 24, SDL_PIXELFORMAT_RGB24);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 0, 0));
  IMG_SavePNG(s, (folder / "red.png").c_str());
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 255, 0));
  IMG_SavePNG(s, (folder / "green.png").c_str());
  SDL_FreeSurface(s);
  const int red = LoadImageFile("red.png", 0), green = LoadImageFile("GREEN.PNG", 0);
  ASSERT_NE(red, -1);
  ASSERT_NE(green, -1);

  ClearDrawTarget();
  DrawImage(0, 0, red, 0);
  DrawImage(400, 0, green, 0);
  const int t0 = GetTickMilliseconds();
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(PresentFrame(), 0);
    ASSERT_EQ(PumpMessages(), 0);
  }
  const int elapsed = GetTickMilliseconds() - t0;
  EXPECT_GE(elapsed, 6 * 1000 / 60 - 2);                  // paced at 60 frames a second

  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_EQ(KitReadWindowPixels(px, w, h), 0);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  // 5-6-5 widened back to 8 bits may lose a step or two on the way to the display.
  auto near = [&](int x, int y, uint32_t want) {
    const uint32_t got = px[static_cast<size_t>(y) * w + x];
    for (int shift : {0, 8, 16}) {
      const int a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
      if (a - b > 4 || b - a > 4) return false;
    }
    return true;
  };
  EXPECT_TRUE(near(w / 4, h / 2, 0xFF0000u));
  EXPECT_TRUE(near(3 * w / 4, h / 2, 0x00FF00u));
  EXPECT_TRUE(near(w / 2 - 2, 2, 0xFF0000u));

  SetMousePosition(100, 100);
  int mx, my;
  GetMousePosition(&mx, &my);
  EXPECT_EQ(mx, 100);
  // Closing the window is latched: every pump and wait answers -1 from then on.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(PumpMessages(), -1);
  EXPECT_EQ(PumpMessages(), -1);
  EXPECT_EQ(WaitMilliseconds(20), -1);
  EXPECT_EQ(ShutdownKit(), 0);
  fs::remove_all(folder);
}

// The pointer in a full-screen or enlarged window maps to the screen's
// pixels as SDL's logical size does (the window showed the screen through
// it before the kit scaled the screen itself), both ways, bars included.
TEST(WindowTest, PointerMapsAsSdlsLogicalSizeDoes) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  const struct { int w, h; } sizes[] = {{800, 600}, {1920, 1080}, {3840, 2160}, {1366, 768},
                                        {1280, 1024}, {1000, 600}, {640, 480}, {801, 1203}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h);
    SDL_Window* window = SDL_CreateWindow("pointer", 0, 0, size.w, size.h, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    ASSERT_EQ(ow, size.w);
    ASSERT_EQ(oh, size.h);
    SDL_RenderSetLogicalSize(renderer, 800, 600);
    for (int wy = 0; wy < size.h; wy += size.h / 23 + 1)
      for (int wx = 0; wx < size.w; wx += size.w / 31 + 1) {
        float lx = 0, ly = 0;
        SDL_RenderWindowToLogical(renderer, wx, wy, &lx, &ly);
        int sx = 0, sy = 0;
        KitWindowToScreen(size.w, size.h, wx, wy, &sx, &sy);
        ASSERT_EQ(sx, static_cast<int>(lx)) << wx << "," << wy;
        ASSERT_EQ(sy, static_cast<int>(ly)) << wx << "," << wy;
      }
    for (int sy = 0; sy < 600; sy += 37)
      for (int sx = 0; sx < 800; sx += 41) {
        int wx = 0, wy = 0, ex = 0, ey = 0;
        SDL_RenderLogicalToWindow(renderer, static_cast<float>(sx), static_cast<float>(sy), &ex, &ey);
        KitScreenToWindow(size.w, size.h, sx, sy, &wx, &wy);
        ASSERT_EQ(wx, ex) << sx << "," << sy;
        ASSERT_EQ(wy, ey) << sx << "," << sy;
      }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Half a second of 16-bit stereo silence.
void WriteSilentWav(const std::filesystem::path& path) {
  const uint32_t rate = 44100, bytes = rate / 2 * 4;
  std::string wav = "RIFF....WAVEfmt ";
  auto put = [&wav](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) wav += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  put(16, 4), put(1, 2), put(2, 2), put(rate, 4), put(rate * 4, 4), put(4, 2), put(16, 2);
  wav += "data";
  put(bytes, 4);
  wav.append(bytes, '\0');
  const uint32_t riff = static_cast<uint32_t>(wav.size() - 8);
  for (int i = 0; i < 4; ++i) wav[4 + i] = static_cast<char>(riff >> (8 * i) & 0xFF);
  std::ofstream(path, std::ios::binary) << wav;
}

// The sound device is opened beside the window while start-up goes on: the
// first sound finds it open (SDL's dummy driver stands in for a card), and
// where no driver works the kit runs silent with the one log line, each run.
TEST(WindowTest, TheSoundDeviceOpenedBesideTheWindowIsThereForTheFirstSound) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "hzkit-window-sound";
  fs::create_directories(folder);
  WriteSilentWav(folder / "se.wav");
  ASSERT_EQ(SetGameFolder(folder.c_str()), 0);
  SetHeadlessMode(0);
  const char* const before = std::getenv("SDL_AUDIODRIVER");
  const std::string kept = before ? before : "";
  struct Case {
    const char* driver;
    bool device;
  };
  for (const Case& c : {Case{"dummy", true}, Case{"no-such-driver", false}, Case{"dummy", true}}) {
    SCOPED_TRACE(c.driver);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    fs::remove(folder / "Log.txt");
    if (InitializeKit() != 0) GTEST_SKIP() << "no window can be opened here";
    const int se = LoadSoundFile("se.wav", 1, 0);
    ASSERT_NE(se, -1);
    ASSERT_EQ(StartSoundPlayback(se, PLAY_LOOP, 1), 0);
    EXPECT_EQ(IsSoundPlaying(se), 1);
    EXPECT_EQ(KitSoundDeviceOpen(), c.device);
    if (c.device) {
      EXPECT_EQ(Mix_Playing(-1), 1) << "the first sound plays on the device";
    }
    ClearDrawTarget();
    ASSERT_EQ(PresentFrame(), 0);
    ASSERT_EQ(ShutdownKit(), 0);
    std::ifstream log(folder / "Log.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    size_t silent = 0;
    for (size_t at = text.find("running silent"); at != std::string::npos; at = text.find("running silent", at + 1))
      ++silent;
    EXPECT_EQ(silent, c.device ? 0u : 1u) << text;
  }
  if (before)
    setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  fs::remove_all(folder);
}

// A noisy picture (its file hard to compress: more than a header read, and
// slow to decode). With `companion`, an "_a" companion beside it whose alpha
// clears the left half.
void WriteNoisyPicture(const std::filesystem::path& path, int w, int h, uint32_t seed, bool companion) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  uint32_t x = seed;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    for (int i = 0; i < w * 3; ++i) {
      x = x * 1664525u + 1013904223u;
      row[i] = static_cast<uint8_t>(x >> 24);
    }
  }
  IMG_SavePNG(s, path.c_str());
  if (companion) {
    SDL_FillRect(s, nullptr, 0);
    SDL_Rect right{w / 2, 0, w - w / 2, h};
    SDL_FillRect(s, &right, SDL_MapRGB(s->format, 0, 0, 255));
    std::filesystem::path alpha = path;
    alpha.replace_filename(path.stem().string() + "_a" + path.extension().string());
    IMG_SavePNG(s, alpha.c_str());
  }
  SDL_FreeSurface(s);
}

// A picture as large as the game takes, slow to decode for its size: every
// row Paeth-filtered (the costliest filter to undo), stored without
// compression, so that writing it costs little.
void WriteSlowPicture(const std::filesystem::path& path, int w, int h) {
  FILE* f = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_compression_level(png, 0);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>((i * 7 + y * 13) >> 2);
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// The back screen's top left w x h, as drawn so far.
std::vector<uint16_t> ShownPart(int w, int h) {
  const uint16_t* screen = GetBackScreenPixels();
  std::vector<uint16_t> part;
  for (int y = 0; y < h; ++y) part.insert(part.end(), screen + y * 800, screen + y * 800 + w);
  return part;
}

// What a picture draws over a cleared screen when it is loaded at once.
std::vector<uint16_t> DrawnLoadedAtOnce(const char* gamePath, int w, int h) {
  const int at = LoadImageFile(gamePath, 0);
  EXPECT_NE(at, -1) << gamePath;
  ClearDrawTarget();
  DrawImage(0, 0, at, 1);
  ReleaseImage(at);
  return ShownPart(w, h);
}

int LogLinesWith(const std::filesystem::path& log, const std::string& needle) {
  std::ifstream in(log, std::ios::binary);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(needle) != std::string::npos;
  return n;
}

// In a window a draw whose worker does not come to its picture in time (held
// back here, as workers busy at other pictures would be) takes the job back
// and finishes it from where it stands: the picture is in that frame and the
// next, whether it was let go after a draw (its files are in the job) or
// loaded deferred (its files not read yet, the companion's alpha with them).
TEST(WindowTest, APictureWhoseWorkerIsHeldBackIsDrawnInItsFrameAndTheNext) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "hzkit-window-held";
  fs::create_directories(folder);
  WriteNoisyPicture(folder / "letgo.png", 800, 600, 1, false);
  WriteNoisyPicture(folder / "large.png", 640, 480, 2, true);   // decoded at its first draw
  WriteNoisyPicture(folder / "small.png", 160, 120, 3, false);  // decoded once read
  ASSERT_EQ(SetGameFolder(folder.c_str()), 0);
  SetHeadlessMode(0);
  ASSERT_EQ(SetScreenMode(800, 600, 16, 60), 0);
  ASSERT_EQ(ChangeWindowMode(1), 0);
  if (InitializeKit() != 0) GTEST_SKIP() << "no window can be opened here";
  ASSERT_EQ(SelectDrawTarget(DRAW_TARGET_BACK), 0);
  struct Case {
    const char* path;
    int w, h;
    bool letGo;
  };
  for (const Case& c : {Case{"letgo.png", 800, 600, true}, Case{"large.png", 640, 480, false},
                        Case{"small.png", 160, 120, false}}) {
    SCOPED_TRACE(c.path);
    const std::vector<uint16_t> want = DrawnLoadedAtOnce(c.path, c.w, c.h);
    int picture = -1;
    if (c.letGo) {
      picture = LoadImageFile(c.path, 0);
      DrawImage(0, 0, picture, 1);
      ASSERT_EQ(PresentFrame(), 0);
      ASSERT_EQ(LetImagePixelsGo(picture), 0);
      KitHoldImageDecodesForTest(true);
    } else {
      KitHoldImageDecodesForTest(true);
      picture = LoadImageFileDeferred(c.path);
      ASSERT_NE(picture, -1);
      ASSERT_TRUE(KitImageAt(KitImageSlotFromHandle(picture))->file.empty()) << "its files are left to a worker";
    }
    ASSERT_TRUE(KitImageAt(KitImageSlotFromHandle(picture))->pixels.empty());
    ClearDrawTarget();
    DrawImage(0, 0, picture, 1);
    KitHoldImageDecodesForTest(false);
    EXPECT_TRUE(ShownPart(c.w, c.h) == want) << "the picture is in its frame";
    ASSERT_EQ(PresentFrame(), 0);
    ClearDrawTarget();
    DrawImage(0, 0, picture, 1);
    EXPECT_TRUE(ShownPart(c.w, c.h) == want) << "and in the next";
    ASSERT_EQ(PresentFrame(), 0);
    ReleaseImage(picture);
  }
  EXPECT_EQ(ShutdownKit(), 0);
  EXPECT_EQ(LogLinesWith(folder / "Log.txt", "LoadImageFile"), 0);
  fs::remove_all(folder);
}

// The same with nothing held: both workers are kept at large pictures asked
// for ahead while a scene's picture, loaded deferred, is first drawn. However
// long its draw waited for them (a matter of the machine's speed and load),
// the picture is in that frame and the next.
TEST(WindowTest, APictureLoadedDeferredIsDrawnInItsFrameWhileTheWorkersAreBusy) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "hzkit-window-busy";
  fs::create_directories(folder);
  constexpr int kBusy = 2, kSide = 2560;   // one for each worker
  for (int i = 0; i < kBusy; ++i) WriteSlowPicture(folder / ("busy" + std::to_string(i) + ".png"), kSide, kSide);
  WriteNoisyPicture(folder / "scene.png", 640, 480, 4, true);
  ASSERT_EQ(SetGameFolder(folder.c_str()), 0);
  SetHeadlessMode(0);
  ASSERT_EQ(SetScreenMode(800, 600, 16, 60), 0);
  ASSERT_EQ(ChangeWindowMode(1), 0);
  if (InitializeKit() != 0) GTEST_SKIP() << "no window can be opened here";
  ASSERT_EQ(SelectDrawTarget(DRAW_TARGET_BACK), 0);
  const std::vector<uint16_t> want = DrawnLoadedAtOnce("scene.png", 640, 480);
  int busy[kBusy];
  for (int& b : busy) {
    b = LoadImageFileDeferred(("busy" + std::to_string(&b - busy) + ".png").c_str());
    ASSERT_NE(b, -1);
  }
  ASSERT_EQ(PresentFrame(), 0);
  for (int b : busy) EXPECT_EQ(DecodeImageAhead(b), 1);
  const long here = GetDrawThreadDecodeCount();
  const int scene = LoadImageFileDeferred("scene.png");
  ASSERT_NE(scene, -1);
  ClearDrawTarget();
  DrawImage(0, 0, scene, 1);
  EXPECT_TRUE(ShownPart(640, 480) == want) << "the picture is in its frame";
  std::printf("the scene's picture was decoded by %s\n",
              GetDrawThreadDecodeCount() > here ? "the game's thread, taken back from the busy workers" : "a worker");
  ASSERT_EQ(PresentFrame(), 0);
  ClearDrawTarget();
  DrawImage(0, 0, scene, 1);
  EXPECT_TRUE(ShownPart(640, 480) == want) << "and in the next";
  ASSERT_EQ(PresentFrame(), 0);
  WaitForImageDecodes();
  EXPECT_EQ(ShutdownKit(), 0);
  EXPECT_EQ(LogLinesWith(folder / "Log.txt", "LoadImageFile"), 0);
  fs::remove_all(folder);
}

}  // namespace
