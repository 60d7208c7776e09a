// kit_window.cpp - start-up and shut-down, the window, events, frame pacing,
// input, time and the kit's random numbers, with the headless stand-ins.
//
// Index
//   1. Kit-wide state
//   2. Key map (DirectInput codes to SDL scancodes)
//   3. Window settings and start-up / shut-down
//   4. Events, frames and pacing
//   5. Input
//   6. Time and randomness
//   7. Headless mode
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_ascii_font.h"
#include "platform/kit_internal.h"

namespace {

//============================================================================
// 1. Kit-wide state
//============================================================================
struct KitWindowState {
  bool headless = false;
  bool initialized = false;
  bool closed = false;                    // latched by a window close
  int windowed = 1;
  int runWhenInactive = 0;
  int showCursor = 1;
  bool cursorAfterFirstFrame = false;     // the window's cursor is set when its first frame is shown
  int iconResource = 0;
  std::string titleUtf8 = "harukaze";
  SDL_Window* window = nullptr;
  SDL_GameController* pad = nullptr;
  // The window's surface as last drawn on (a new or resized one is drawn
  // whole, bars and all).
  SDL_Surface* surface = nullptr;
  int surfaceW = 0, surfaceH = 0;
  // The back screen as last shown: a frame drawn the same as the one before
  // is neither converted nor presented again, and only the rows that
  // changed are.
  std::vector<uint16_t> shown;            // empty: nothing shown yet
  bool presenterPushes = false;           // the begun present is pushed by whoever finishes it
  bool windowNeedsFrame = true;           // exposed, resized or switched mode: present whatever was drawn
  int changedFirst = 0, changedLast = KIT_SCREEN_HEIGHT - 1;   // source rows that differ from `shown`
  double lastPresentMs = 0;               // main-thread time of the last changed present
  double lastWakeLateMs = 0;              // how late the last frame's wait for its time ended
  double lastOnScreenMs = 0;              // its start until its push was done
  int lastPresentRows = 0;                // source rows it showed (KIT_SCREEN_HEIGHT: the whole screen)
  uint64_t changedPresents = 0;
  // Clock: real time since start-up, or virtual time in 1/60 ms steps
  // (a frame is exactly 1000 steps, so 60 frames are exactly one second).
  double startMs = 0;                     // monotonic clock at start-up
  int64_t virtualSteps = 0;
  double nextFrameMs = 0;
  // Headless only: above 0 the clock follows real time sped up by this
  // factor (two programs talking over the network keep to one time), and
  // frames and waits really pass, that much faster.
  double clockFactor = 0;
  bool headlessAsWindow = false;   // SetHeadlessDrawsAsInAWindow
  bool pacedHeadless = false;      // SetHeadlessFramesPaced
  double pacedMs = 0;              // slept for it, in all
  double clockBaseMs = 0;                 // the clock's reading when the factor was set
  double clockBaseRealMs = 0;             // real time then
  // Input as the game sees it.
  uint8_t keys[256] = {};                 // headless key state
  // A tap shorter than a frame is down and up again before anyone looks,
  // and must still count once: a key pressed in a pump reads as down once,
  // at the first look within the next frame (the frame number it was caught
  // in, plus one; 0 none). Older taps are forgotten.
  uint32_t keysTappedAt[256] = {};
  uint32_t framesPresented = 0;
  int padBits = 0;
  int mouseX = 0, mouseY = 0;
  int mouseButtons = 0;
  HeadlessInput pending;
  bool hasPending = false;
  std::mt19937 rng{5489u};
};

KitWindowState g_win;

//============================================================================
// 2. Key map
//============================================================================
struct KeyPair { int dik; SDL_Scancode sc; };
constexpr KeyPair kKeyPairs[] = {
  {KEY_ESCAPE, SDL_SCANCODE_ESCAPE}, {KEY_1, SDL_SCANCODE_1}, {KEY_2, SDL_SCANCODE_2},
  {KEY_3, SDL_SCANCODE_3}, {KEY_4, SDL_SCANCODE_4}, {KEY_5, SDL_SCANCODE_5}, {KEY_6, SDL_SCANCODE_6},
  {KEY_7, SDL_SCANCODE_7}, {KEY_8, SDL_SCANCODE_8}, {KEY_9, SDL_SCANCODE_9}, {KEY_0, SDL_SCANCODE_0},
  {KEY_MINUS, SDL_SCANCODE_MINUS}, {KEY_BACK, SDL_SCANCODE_BACKSPACE}, {KEY_TAB, SDL_SCANCODE_TAB},
  {KEY_Q, SDL_SCANCODE_Q}, {KEY_W, SDL_SCANCODE_W}, {KEY_E, SDL_SCANCODE_E}, {KEY_R, SDL_SCANCODE_R},
  {KEY_T, SDL_SCANCODE_T}, {KEY_Y, SDL_SCANCODE_Y}, {KEY_U, SDL_SCANCODE_U}, {KEY_I, SDL_SCANCODE_I},
  {KEY_O, SDL_SCANCODE_O}, {KEY_P, SDL_SCANCODE_P}, {KEY_RETURN, SDL_SCANCODE_RETURN},
  {KEY_LCONTROL, SDL_SCANCODE_LCTRL}, {KEY_A, SDL_SCANCODE_A}, {KEY_S, SDL_SCANCODE_S},
  {KEY_D, SDL_SCANCODE_D}, {KEY_F, SDL_SCANCODE_F}, {KEY_G, SDL_SCANCODE_G}, {KEY_H, SDL_SCANCODE_H},
  {KEY_J, SDL_SCANCODE_J}, {KEY_K, SDL_SCANCODE_K}, {KEY_L, SDL_SCANCODE_L},
  {KEY_LSHIFT, SDL_SCANCODE_LSHIFT}, {KEY_Z, SDL_SCANCODE_Z}, {KEY_X, SDL_SCANCODE_X},
  {KEY_C, SDL_SCANCODE_C}, {KEY_V, SDL_SCANCODE_V}, {KEY_B, SDL_SCANCODE_B}, {KEY_N, SDL_SCANCODE_N},
  {KEY_M, SDL_SCANCODE_M}, {KEY_RSHIFT, SDL_SCANCODE_RSHIFT}, {KEY_LALT, SDL_SCANCODE_LALT},
  {KEY_SPACE, SDL_SCANCODE_SPACE}, {KEY_F1, SDL_SCANCODE_F1}, {KEY_F2, SDL_SCANCODE_F2},
  {KEY_F3, SDL_SCANCODE_F3}, {KEY_F4, SDL_SCANCODE_F4}, {KEY_F5, SDL_SCANCODE_F5},
  {KEY_F6, SDL_SCANCODE_F6}, {KEY_F7, SDL_SCANCODE_F7}, {KEY_F8, SDL_SCANCODE_F8},
  {KEY_F9, SDL_SCANCODE_F9}, {KEY_F10, SDL_SCANCODE_F10}, {KEY_F11, SDL_SCANCODE_F11},
  {KEY_F12, SDL_SCANCODE_F12}, {KEY_NUMPADENTER, SDL_SCANCODE_KP_ENTER},
  {KEY_RCONTROL, SDL_SCANCODE_RCTRL}, {KEY_RALT, SDL_SCANCODE_RALT}, {KEY_HOME, SDL_SCANCODE_HOME},
  {KEY_UP, SDL_SCANCODE_UP}, {KEY_PGUP, SDL_SCANCODE_PAGEUP}, {KEY_LEFT, SDL_SCANCODE_LEFT},
  {KEY_RIGHT, SDL_SCANCODE_RIGHT}, {KEY_END, SDL_SCANCODE_END}, {KEY_DOWN, SDL_SCANCODE_DOWN},
  {KEY_PGDN, SDL_SCANCODE_PAGEDOWN}, {KEY_INSERT, SDL_SCANCODE_INSERT},
  {KEY_DELETE, SDL_SCANCODE_DELETE},
};

SDL_Scancode ScancodeOf(int dik) {
  for (const KeyPair& k : kKeyPairs)
    if (k.dik == dik) return k.sc;
  return SDL_SCANCODE_UNKNOWN;
}

//============================================================================
// Helpers
//============================================================================
// (<chrono> cannot be used: its "\u00b5s" literal has no Shift-JIS form.)
double MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double RealMs() { return MonotonicMs() - g_win.startMs; }

void ApplyPending() {
  if (!g_win.hasPending) return;
  const HeadlessInput& in = g_win.pending;
  std::memcpy(g_win.keys, in.keys, sizeof g_win.keys);
  for (int k = 0; k < 256; ++k)
    if (in.keysTapped[k]) g_win.keysTappedAt[k] = g_win.framesPresented + 1;
  g_win.padBits = in.padBits;
  g_win.mouseX = in.mouseX;
  g_win.mouseY = in.mouseY;
  g_win.mouseButtons = in.mouseButtons;
  if (in.closeRequest) g_win.closed = true;
  g_win.hasPending = false;
}

void OpenFirstPad() {
  if (g_win.pad) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i) && (g_win.pad = SDL_GameControllerOpen(i))) return;
  }
}

int KeyCodeOf(SDL_Scancode sc) {
  for (const KeyPair& k : kKeyPairs)
    if (k.sc == sc) return k.dik;
  return -1;
}

void HandleEvents() {
  if (g_win.headless) {
    ApplyPending();
    return;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: g_win.closed = true; break;
      case SDL_KEYDOWN:
        if (e.key.repeat == 0) {
          const int code = KeyCodeOf(e.key.keysym.scancode);
          if (code >= 0) g_win.keysTappedAt[code] = g_win.framesPresented + 1;
        }
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
          g_win.windowNeedsFrame = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: g_win.windowNeedsFrame = true; break;
      case SDL_CONTROLLERDEVICEADDED: OpenFirstPad(); break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (g_win.pad && !SDL_GameControllerGetAttached(g_win.pad)) {
          SDL_GameControllerClose(g_win.pad);
          g_win.pad = nullptr;
          OpenFirstPad();
        }
        break;
      default: break;
    }
  }
  // The pointer in screen pixels, whatever the window's size.
  if (g_win.window) {
    int wx, wy, ww, wh;
    SDL_GetMouseState(&wx, &wy);
    SDL_GetWindowSize(g_win.window, &ww, &wh);
    KitWindowToScreen(ww, wh, wx, wy, &g_win.mouseX, &g_win.mouseY);
  }
}

void ApplyCursor() {
  if (!g_win.headless && g_win.initialized) {
    SDL_ShowCursor(g_win.showCursor ? SDL_ENABLE : SDL_DISABLE);
    g_win.cursorAfterFirstFrame = false;
  }
}

void DestroyWindow() {
  if (g_win.pad) SDL_GameControllerClose(g_win.pad);
  KitPresentShutdown();
  if (g_win.window) SDL_DestroyWindow(g_win.window);
  g_win.pad = nullptr;
  g_win.window = nullptr;
  g_win.surface = nullptr;
  g_win.surfaceW = g_win.surfaceH = 0;
  g_win.shown.clear();
  g_win.shown.shrink_to_fit();
  g_win.windowNeedsFrame = true;
}

// The window's own surface made now, and its pages (two megabytes, shared
// with the X server) supplied by the kernel in one go, about a millisecond:
// the first present, which copies the whole frame in, would otherwise take a
// fault on each page, five milliseconds or more before the title is seen.
// Their contents stay as they were. A surface SDL makes again later (the
// window resized) is made as before, at its present.
void SupplyWindowSurfacePages() {
  SDL_Surface* surface = SDL_GetWindowSurface(g_win.window);
  if (!surface || !surface->pixels) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  uintptr_t first = reinterpret_cast<uintptr_t>(surface->pixels);
  uintptr_t end = first + static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h);
  first = (first + page - 1) & ~(page - 1);
  end &= ~(page - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

// Opens the window; on failure `failure` holds the line for the log, which
// the caller writes.
int OpenWindow(std::string& failure) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    failure = std::string("InitializeKit: SDL video start failed (") + SDL_GetError() + ")";
    return -1;
  }
  // Every picture is drawn by the kit into the back screen; the window only
  // shows it, scaled to the window's size, in software: the kit writes it
  // straight into the window's own surface (SDL's framebuffer, shared memory
  // with the X server), where an OpenGL renderer would map the driver (about
  // 90 MB resident where the driver renders in software, as on a virtual
  // display or without a GPU driver) and SDL's software renderer would scale
  // every changed frame on the main thread (8 ms at 1920 x 1080).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Uint32 flags = SDL_WINDOW_RESIZABLE | (g_win.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  g_win.window = SDL_CreateWindow(g_win.titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  KIT_SCREEN_WIDTH, KIT_SCREEN_HEIGHT, flags);
  if (!g_win.window) {
    failure = std::string("InitializeKit: cannot open the window (") + SDL_GetError() + ")";
    KitSoundShutdown();   // joins the helper (before the subsystems change) and closes what it opened
    DestroyWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    return -1;
  }
  OpenFirstPad();
  SupplyWindowSurfacePages();
  // The sound device's helper starts once the first frame is up
  // (KitSoundFrameShown), not before: SDL keeps its hints in one list without
  // a lock, which making the window and the pad adds to, and which the audio
  // start and the device's own thread read; and its library loading would
  // hold up the first frame's page faults and the cursor's set-up.
  return 0;
}

// Sleeps to a point of the monotonic clock (ms since start-up) without
// spinning; the kernel's timer wakes the thread within a fraction of a ms.
void SleepUntil(double realMs) {
  const double at = g_win.startMs + realMs;
  timespec ts;
  ts.tv_sec = static_cast<time_t>(at / 1000.0);
  ts.tv_nsec = static_cast<long>((at - static_cast<double>(ts.tv_sec) * 1000.0) * 1e6);
  if (ts.tv_nsec >= 1000000000L) { ts.tv_sec += 1; ts.tv_nsec -= 1000000000L; }
  if (ts.tv_nsec < 0) ts.tv_nsec = 0;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

constexpr size_t kScreenPixels = static_cast<size_t>(KIT_SCREEN_WIDTH) * KIT_SCREEN_HEIGHT;

// True when the back screen differs from what the window last showed (or
// the window asks for a frame); the rows that differ are noted.
bool BackScreenChanged() {
  KitSettleClear();
  g_win.changedFirst = 0;
  g_win.changedLast = KIT_SCREEN_HEIGHT - 1;
  if (g_win.windowNeedsFrame || g_win.shown.size() != kScreenPixels) return true;
  constexpr size_t kRowBytes = KIT_SCREEN_WIDTH * sizeof(uint16_t);
  auto rowDiffers = [](int y) {
    const size_t at = static_cast<size_t>(y) * KIT_SCREEN_WIDTH;
    return std::memcmp(g_win.shown.data() + at, g_draw.screen + at, kRowBytes) != 0;
  };
  int first = 0;
  while (first < KIT_SCREEN_HEIGHT && !rowDiffers(first)) ++first;
  if (first == KIT_SCREEN_HEIGHT) return false;
  int last = KIT_SCREEN_HEIGHT - 1;
  while (last > first && !rowDiffers(last)) --last;
  g_win.changedFirst = first;
  g_win.changedLast = last;
  return true;
}

// Keeps the frame just presented for the next comparison. Taken after the
// present, so that the copy (a fresh megabyte on the first frame) is not
// between the frame and the window.
void NoteBackScreenShown() {
  g_win.shown.assign(g_draw.screen, g_draw.screen + kScreenPixels);
  g_win.windowNeedsFrame = false;
}

// A window surface of another depth than 32 bits: SDL's own scaled blit.
int ShowBackScreenBySdl(SDL_Surface* surface) {
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormatFrom(g_draw.screen, KIT_SCREEN_WIDTH, KIT_SCREEN_HEIGHT, 16,
                                                           KIT_SCREEN_WIDTH * 2, SDL_PIXELFORMAT_RGB565);
  if (!screen) return -1;
  SDL_SetSurfaceBlendMode(screen, SDL_BLENDMODE_NONE);
  const KitLetterbox b = KitLetterboxFor(surface->w, surface->h);
  SDL_Rect to{b.x, b.y, b.w, b.h};
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  const int rc = SDL_BlitScaled(screen, nullptr, surface, &to);
  SDL_FreeSurface(screen);
  return rc;
}

// The back screen into the window's surface: whole when the surface is new
// (or `whole`), else the rows that changed. The part written comes back in
// `pushed`. Null when there is no surface to draw on. With `begun`, a large
// picture may be left to the presenter (true there): KitEndShowBackScreen
// before the push, with no event pumped between.
SDL_Surface* ShowBackScreen(bool whole, SDL_Rect* pushed, bool* begun = nullptr) {
  KitSettleClear();
  SDL_Surface* surface = SDL_GetWindowSurface(g_win.window);
  if (!surface) return nullptr;
  if (surface != g_win.surface || surface->w != g_win.surfaceW || surface->h != g_win.surfaceH) whole = true;
  g_win.surface = surface;
  g_win.surfaceW = surface->w;
  g_win.surfaceH = surface->h;
  if (!KitCanShowOn(surface)) {
    *pushed = SDL_Rect{0, 0, surface->w, surface->h};
    return ShowBackScreenBySdl(surface) == 0 ? surface : nullptr;
  }
  if (begun) {
    // Xlib serialises calls on its connection, so the presenter may push
    // there; elsewhere the game's thread pushes once the picture is whole.
    static const bool pushAnywhere = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
    const int rc = KitBeginShowBackScreen(g_draw.screen, surface, whole, g_win.changedFirst, g_win.changedLast, pushed,
                                          pushAnywhere ? g_win.window : nullptr);
    g_win.presenterPushes = rc == 1 && pushAnywhere;
    *begun = rc == 1;
    return rc < 0 ? nullptr : surface;
  }
  if (KitShowBackScreen(g_draw.screen, surface, whole, g_win.changedFirst, g_win.changedLast, pushed) != 0)
    return nullptr;
  return surface;
}

}  // namespace

//============================================================================
// 3. Window settings and start-up / shut-down
//============================================================================
int SetScreenMode(int width, int height, int colorBits, int) {
  if (width != KIT_SCREEN_WIDTH || height != KIT_SCREEN_HEIGHT || (colorBits != 16 && colorBits != 32)) {
    WriteLog("SetScreenMode: only 800x600 is supported (asked %dx%dx%d)", width, height, colorBits);
    return -1;
  }
  return 0;
}

int ChangeWindowMode(int windowed) {
  g_win.windowed = windowed ? 1 : 0;
  g_win.windowNeedsFrame = true;
  if (g_win.window) SDL_SetWindowFullscreen(g_win.window, g_win.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  return 0;
}

int SetWindowTitle(const char* title) {
  std::string utf8;
  if (!title || SjisToUtf8(title, utf8) != 0) {
    WriteLog("SetWindowTitle: the title is not Shift-JIS text");
    return -1;
  }
  g_win.titleUtf8 = utf8;
  if (g_win.window) SDL_SetWindowTitle(g_win.window, utf8.c_str());
  return 0;
}

namespace {

void FillScreenRect(int x1, int y1, int x2, int y2, uint16_t colour) {
  KitSettleHeldDraws(true);
  KitSettleClear();
  for (int y = std::max(0, y1); y < std::min(KIT_SCREEN_HEIGHT, y2); ++y)
    for (int x = std::max(0, x1); x < std::min(KIT_SCREEN_WIDTH, x2); ++x) g_draw.screen[y * KIT_SCREEN_WIDTH + x] = colour;
}

// Where a box and its OK button stand on the screen.
struct BoxPlace {
  int x1, y1, x2, y2;
  int okX1, okY1, okX2, okY2;
  bool OnOk(int x, int y) const { return x >= okX1 && x < okX2 && y >= okY1 && y < okY2; }
};

constexpr uint16_t kBoxWhite = 0xFFFF, kBoxGrey = 0x4208, kBoxDark = 0x2104;

void DrawBoxFrame(const BoxPlace& at, bool okLit) {
  ClearDrawTarget(nullptr);
  FillScreenRect(at.x1, at.y1, at.x2, at.y2, kBoxWhite);
  FillScreenRect(at.x1 + 2, at.y1 + 2, at.x2 - 2, at.y2 - 2, kBoxDark);
  FillScreenRect(at.x1 + 2, at.y1 + 2, at.x2 - 2, at.y1 + 34, kBoxGrey);
  FillScreenRect(at.okX1, at.okY1, at.okX2, at.okY2, kBoxWhite);
  FillScreenRect(at.okX1 + 2, at.okY1 + 2, at.okX2 - 2, at.okY2 - 2, okLit ? kBoxGrey : kBoxDark);
}

// A framed panel with the text's lines and an OK button, drawn with the
// kit's own renderer and font, so it reads the same on any desktop.
const BoxPlace kFaceBox{100, 180, 700, 420, 350, 366, 450, 404};

// False when the face cannot draw (it could not be opened).
bool DrawMessageBox(const char* title, const char* text, bool okLit) {
  DrawBoxFrame(kFaceBox, okLit);
  if (DrawTextWithDefaultFont(112, 188, title, kBoxWhite) != 0) return false;
  int y = 232;
  for (const char* line = text; *line != 0 && y < 350; y += 28) {
    const char* end = std::strchr(line, '\n');
    const std::string piece(line, end ? static_cast<size_t>(end - line) : std::strlen(line));
    DrawTextWithDefaultFont(120, y, piece.c_str(), kBoxWhite);
    line = end ? end + 1 : line + piece.size();
  }
  DrawTextWithDefaultFont(386, 374, "OK", kBoxWhite);
  return true;
}

//----------------------------------------------------------------------------
// The box where no face can draw the game's text: its ASCII lines in the
// kit's own letters (kit_ascii_font.h), each cell pixel two screen pixels
// square. A box meant to come up then (the missing face's) says what it
// says in English as well; one whose text has no ASCII line says only that
// its message cannot be shown.
//----------------------------------------------------------------------------
constexpr int kAsciiScale = 2;
constexpr int kAsciiAdvance = (kit_ascii_font::kCellWidth + 1) * kAsciiScale;
constexpr int kAsciiLineStep = (kit_ascii_font::kCellHeight + 2) * kAsciiScale;

void DrawAsciiLine(int x, int y, const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i)
    for (int row = 0; row < kit_ascii_font::kCellHeight; ++row)
      for (int col = 0; col < kit_ascii_font::kCellWidth; ++col)
        if (kit_ascii_font::Inked(line[i], col, row)) {
          const int px = x + static_cast<int>(i) * kAsciiAdvance + col * kAsciiScale, py = y + row * kAsciiScale;
          FillScreenRect(px, py, px + kAsciiScale, py + kAsciiScale, kBoxWhite);
        }
}

// The lines of the text that are printable ASCII throughout.
std::vector<std::string> AsciiLines(const char* text) {
  std::vector<std::string> lines;
  for (const char* line = text; *line != 0;) {
    const char* end = std::strchr(line, '\n');
    const std::string piece(line, end ? static_cast<size_t>(end - line) : std::strlen(line));
    line = end ? end + 1 : line + piece.size();
    if (!piece.empty() && std::all_of(piece.begin(), piece.end(), [](char c) { return c >= 0x20 && c <= 0x7E; }))
      lines.push_back(piece);
  }
  if (lines.empty()) lines.push_back("(A message in Japanese: no Japanese font can show it.)");
  return lines;
}

BoxPlace AsciiBoxPlace(const std::vector<std::string>& lines) {
  size_t longest = 0;
  for (const std::string& l : lines) longest = std::max(longest, l.size());
  const int w = std::clamp(static_cast<int>(longest) * kAsciiAdvance + 48, 320, KIT_SCREEN_WIDTH - 20);
  const int h = 34 + 18 + static_cast<int>(lines.size()) * kAsciiLineStep + 14 + 38 + 16;
  const int x1 = (KIT_SCREEN_WIDTH - w) / 2, y1 = std::max(10, (KIT_SCREEN_HEIGHT - h) / 2);
  const int okX1 = KIT_SCREEN_WIDTH / 2 - 50, okY1 = y1 + h - 16 - 38;
  return BoxPlace{x1, y1, x1 + w, y1 + h, okX1, okY1, okX1 + 100, okY1 + 38};
}

void DrawAsciiMessageBox(const BoxPlace& at, const std::vector<std::string>& lines, bool okLit) {
  DrawBoxFrame(at, okLit);
  int y = at.y1 + 34 + 18;
  for (const std::string& line : lines) {
    DrawAsciiLine(at.x1 + 24, y, line);
    y += kAsciiLineStep;
  }
  DrawAsciiLine((at.okX1 + at.okX2) / 2 - kAsciiAdvance + kAsciiScale / 2, at.okY1 + 12, "OK");
}

}  // namespace

// A plain box for the few faults the game cannot run past: it waits for OK
// (a click on it, Return, Escape or the window's close); the log keeps its
// text as well. It is drawn in the game's own window, never in a window or
// process of its own: the game answers a close or SIGTERM while it is up,
// and nothing of it outlives the game, however the game ends.
int ShowMessageBox(const char* title, const char* text) {
  WriteLog("message box: %s", text ? text : "");
  if (!title || !text) return -1;
  if (KitIsHeadless()) return 0;
  // Without a face that draws Japanese, the kit's own letters draw the
  // text's ASCII lines.
  // So do they where the face is there but cannot be opened now (memory
  // refused it, as when the box says the game ran out of memory).
  bool ascii = KitDefaultFaceState() == -1;
  std::vector<std::string> asciiLines = ascii ? AsciiLines(text) : std::vector<std::string>();
  BoxPlace at = ascii ? AsciiBoxPlace(asciiLines) : kFaceBox;
  SetDrawingEnabled(1);
  bool armed = false;    // a button held when the box opens is not its answer
  bool pressed = false;  // pressed on OK, answered when let go there
  for (;;) {
    int mx = 0, my = 0;
    GetMousePosition(&mx, &my);
    const bool onOk = at.OnOk(mx, my);
    if (ascii) {
      DrawAsciiMessageBox(at, asciiLines, onOk);
    } else if (!DrawMessageBox(title, text, onOk)) {
      ascii = true;
      asciiLines = AsciiLines(text);
      at = AsciiBoxPlace(asciiLines);
      continue;
    }
    if (PresentFrame() == -1 || PumpMessages() == -1) return 0;
    const bool down = (GetMouseButtons() & MOUSE_LEFT) != 0;
    if (!down && pressed && onOk) return 0;
    if (!down) armed = true;
    pressed = down && armed && (pressed || onOk);
    if (IsKeyDown(KEY_RETURN) || IsKeyDown(KEY_ESCAPE)) return 0;
  }
}

int SetWindowIconResource(int resourceId) {
  g_win.iconResource = resourceId;
  return 0;
}

int SetRunWhenInactive(int on) {
  g_win.runWhenInactive = on ? 1 : 0;
  return 0;
}

int ShowMouseCursor(int show) {
  g_win.showCursor = show ? 1 : 0;
  ApplyCursor();
  return 0;
}

namespace {
void (*g_startTask)() = nullptr;
}  // namespace

void SetKitStartTask(void (*task)()) { g_startTask = task; }

int InitializeKit() {
  void (*const startTask)() = std::exchange(g_startTask, nullptr);   // this start's alone
  if (g_win.initialized) {
    if (startTask) startTask();   // no window to open beside it
    return 0;
  }
  g_win.closed = false;
  g_win.startMs = MonotonicMs();
  g_win.virtualSteps = 0;
  g_win.clockBaseMs = 0;
  g_win.clockBaseRealMs = 0;
  g_win.nextFrameMs = 0;
  std::memset(g_win.keys, 0, sizeof g_win.keys);
  g_win.padBits = g_win.mouseButtons = 0;
  g_win.mouseX = g_win.mouseY = 0;
  g_win.hasPending = false;
  g_win.rng.seed(g_win.headless ? 1u : static_cast<uint32_t>(MonotonicMs() * 1000.0) ^ static_cast<uint32_t>(std::time(nullptr)));
  if (SDL_Init(0) != 0) {
    WriteLog("InitializeKit: SDL start failed (%s)", SDL_GetError());
    KitDrawReset();
    return -1;
  }
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  if (TTF_Init() != 0) {
    WriteLog("InitializeKit: font engine start failed (%s)", TTF_GetError());
    KitDrawReset();
    return -1;
  }
  std::string failure;
  const int opened = g_win.headless ? 0 : OpenWindow(failure);
  // The caller's start-up task (its files read, its first pictures handed to
  // the decoders) runs only now, on this thread: SDL's start may fork a
  // helper process (the desktop bus's launcher), which decoders writing fresh
  // pictures beside it make slower and leave with copy-on-write faults on
  // every page touched next; and threads running beside the window's opening
  // slow its library loading more than their work saves (measured: the
  // game's own start-up 72 ms this way, 80 ms with the task before the
  // window, the same with it on a helper beside it).
  if (startTask) startTask();
  if (opened != 0) {
    WriteLog("%s", failure.c_str());
    KitDrawReset();  // no worker left decoding for a kit that never started
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return -1;
  }
  KitDrawReset(true);
  KitTextReset();
  KitMarkGameThread();
  g_win.initialized = true;
  // The window's cursor is set as its first frame is shown: the X server's
  // cursor work (a theme looked up, a blank cursor made) waits until then.
  g_win.cursorAfterFirstFrame = !g_win.headless;
  if (KitSoundStartup(true) != 0) WriteLog("InitializeKit: no sound device; playing silently");
  return 0;
}

namespace {
bool g_endsProcess = false;
}  // namespace

void SetKitEndsProcess(int on) { g_endsProcess = on != 0; }

void EndKitProcess(int code) {
  // Every file of the game is written through stdio and closed (saves and
  // flags synced) on the main thread before it gets here; whatever stdio
  // still holds goes to the kernel, which keeps it whatever the process
  // does next. Nothing else is left to lose, so the process ends without
  // running destructors or SDL's teardown.
  std::fflush(nullptr);
  _exit(code);
}

int ShutdownKit() {
  if (!g_win.initialized) return -1;
  if (g_endsProcess) {
    // The game's own run ends right after this: the player sees the window
    // go at once, and a peer hears the sockets close. Freeing pictures,
    // fonts and the window loses nothing the process's end would not, and
    // closing SDL's audio waits for its device-watch thread's last scan
    // (up to half a second on a busy machine).
    if (g_win.window) SDL_HideWindow(g_win.window);
    KitNetShutdown();
    KitTextLeaveForProcessEnd();
    KitSoundLeaveForProcessEnd();
    g_win.initialized = false;
    return 0;
  }
  KitDrawReset();                           // closes movie pictures one by one
  g_win.headlessAsWindow = false;
  g_win.pacedHeadless = false;
  KitMovieShutdown();
  KitSoundShutdown();
  KitNetShutdown();
  SetFrameService(nullptr);
  KitTextReset();
  DestroyWindow();
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  g_win.initialized = false;
  return 0;
}

bool KitIsHeadless() { return g_win.headless; }
bool KitDrawsWaitForWorkers() { return g_win.headless && !g_win.headlessAsWindow; }
void SetHeadlessDrawsAsInAWindow(int on) { g_win.headlessAsWindow = on != 0; }
void SetHeadlessFramesPaced(int on) {
  g_win.pacedHeadless = on != 0;
  g_win.nextFrameMs = 0;
}
double GetHeadlessPacedMs() { return g_win.pacedMs; }
bool KitIsInitialized() { return g_win.initialized; }

//============================================================================
// 4. Events, frames and pacing
//============================================================================
int PumpMessages() {
  // A window's first look at its events (the desktop's first messages, the
  // pad scan) waits until its first frame is up: nothing the player does
  // before that can be meant for a frame not yet shown, and the frame's
  // present looks at them right after it.
  if (g_win.initialized && (g_win.headless || g_win.changedPresents > 0)) HandleEvents();
  return g_win.closed ? -1 : 0;
}

namespace {

void (*g_frameService)() = nullptr;
bool g_inFrameService = false;

// A service that presents or waits itself must not run inside itself.
void RunFrameService() {
  if (g_frameService == nullptr || g_inFrameService) return;
  g_inFrameService = true;
  g_frameService();
  g_inFrameService = false;
}

}  // namespace

void SetFrameService(void (*service)()) { g_frameService = service; }

void SetHeadlessClockFactor(double factor) {
  // The clock goes on from where it stands, whatever the factor was.
  const double now = KitNowMs();
  g_win.clockFactor = factor > 0 ? factor : 0;
  g_win.clockBaseMs = now;
  g_win.clockBaseRealMs = RealMs();
  if (g_win.clockFactor <= 0) g_win.virtualSteps = static_cast<int64_t>(now * 60);
  g_win.nextFrameMs = 0;
}

// The next frame's time on the cadence, `period` after the last; a frame
// more than three periods late starts the cadence over from `now`.
static void NextFrameDue(double period, double now) {
  if (g_win.nextFrameMs == 0 || now > g_win.nextFrameMs + 3 * period) g_win.nextFrameMs = now;
  g_win.nextFrameMs += period;
}

int PresentFrame() {
  if (!g_win.initialized) return -1;
  // False: a picture the frame draws is still being decoded, and the frame
  // before stays up.
  const bool whole = KitSettleHeldDraws(!g_win.headless && g_win.windowNeedsFrame);
  ++g_win.framesPresented;
  KitFrameShown();
  KitTextFrameShown();
  RunFrameService();
  if (g_win.headless && g_win.clockFactor > 0) {
    NextFrameDue(1000.0 / 60.0 / g_win.clockFactor, RealMs());
    const double left = g_win.nextFrameMs - RealMs();
    if (left > 0) SDL_Delay(static_cast<Uint32>(left));
    HandleEvents();
    return 0;
  }
  if (g_win.headless) {
    g_win.virtualSteps += 1000;
    if (g_win.pacedHeadless) {
      // The real time a window's frame lasts, for the workers, while the
      // virtual clock steps as ever.
      const double now = RealMs();
      NextFrameDue(1000.0 / 60.0, now);
      if (now < g_win.nextFrameMs) {
        SleepUntil(g_win.nextFrameMs);
        g_win.pacedMs += RealMs() - now;
      }
    }
    HandleEvents();
    return 0;
  }
  // A closed window shows nothing more: the frames a scene still draws on
  // its way out are neither shown nor paced, so the game ends at once.
  if (g_win.closed) {
    HandleEvents();
    return 0;
  }
  // The game's thread's time in the present: the comparison with the frame
  // shown counts too, the frame's wait does not.
  double presentStart = MonotonicMs();
  const double begunAt = presentStart;
  const bool changed = whole && BackScreenChanged();
  bool begun = false;
  SDL_Rect pushed{};
  SDL_Surface* surface = nullptr;
  auto push = [&] {
    if (surface && pushed.w > 0 && pushed.h > 0) SDL_UpdateWindowSurfaceRects(g_win.window, &pushed, 1);
  };
  if (changed) {
    surface = ShowBackScreen(g_win.windowNeedsFrame, &pushed, &begun);
    if (!begun) {
      push();
      g_win.lastOnScreenMs = MonotonicMs() - presentStart;
    }
    g_win.lastPresentRows = g_win.changedLast - g_win.changedFirst + 1;
    ++g_win.changedPresents;
    NoteBackScreenShown();
  }
  double held = MonotonicMs() - presentStart;
  KitSoundFrameShown();
  // 60 frames a second whatever the display; a late frame restarts the cadence.
  // A large picture is scaled by the presenter meanwhile, and pushed after.
  const double now = RealMs();
  NextFrameDue(1000.0 / 60.0, now);
  g_win.lastWakeLateMs = 0;
  if (now < g_win.nextFrameMs) {
    SleepUntil(g_win.nextFrameMs);
    g_win.lastWakeLateMs = RealMs() - g_win.nextFrameMs;
  }
  if (changed) {
    presentStart = MonotonicMs();
    if (begun) {
      KitEndShowBackScreen();
      if (!g_win.presenterPushes) push();
      g_win.lastOnScreenMs = g_win.presenterPushes ? KitLastBegunPresentOnScreenMs() : MonotonicMs() - begunAt;
    }
    g_win.lastPresentMs = held + (MonotonicMs() - presentStart);
    KitPresentHelpersStart();
    if (g_win.cursorAfterFirstFrame) ApplyCursor();
  }
  HandleEvents();
  return 0;
}

int KitReadWindowPixels(std::vector<uint32_t>& argb, int& w, int& h) {
  if (g_win.headless || !g_win.window) return -1;
  KitSettleHeldDraws(true);
  SDL_Rect pushed{};
  SDL_Surface* surface = ShowBackScreen(true, &pushed);
  if (!surface) return -1;
  w = surface->w;
  h = surface->h;
  argb.assign(static_cast<size_t>(w) * h, 0);
  return SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                           SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4) == 0 ? 0 : -1;
}

double KitLastPresentMs() { return g_win.lastPresentMs; }
double KitLastFrameWakeLateMs() { return g_win.lastWakeLateMs; }
double KitLastPresentOnScreenMs() { return g_win.lastOnScreenMs; }
int KitLastPresentRows() { return g_win.lastPresentRows; }
uint64_t KitChangedPresents() { return g_win.changedPresents; }

//============================================================================
// 5. Input
//============================================================================
int IsKeyDown(int keyCode) {
  if (keyCode < 0 || keyCode > 255) return 0;
  if (uint32_t& at = g_win.keysTappedAt[keyCode]; at != 0) {
    const bool fresh = g_win.framesPresented + 1 - at <= 1;
    at = 0;
    if (fresh) return 1;
  }
  if (g_win.headless || !g_win.initialized) return g_win.keys[keyCode] ? 1 : 0;
  SDL_Scancode sc = ScancodeOf(keyCode);
  if (sc == SDL_SCANCODE_UNKNOWN) return 0;
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  return state[sc] ? 1 : 0;
}

namespace {

int RealPadBits() {
  if (!g_win.pad) return 0;
  auto button = [](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(g_win.pad, b) != 0; };
  const int dead = 16000;
  const int ax = SDL_GameControllerGetAxis(g_win.pad, SDL_CONTROLLER_AXIS_LEFTX);
  const int ay = SDL_GameControllerGetAxis(g_win.pad, SDL_CONTROLLER_AXIS_LEFTY);
  int bits = 0;
  if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || ay > dead) bits |= PAD_DOWN;
  if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || ax < -dead) bits |= PAD_LEFT;
  if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || ax > dead) bits |= PAD_RIGHT;
  if (button(SDL_CONTROLLER_BUTTON_DPAD_UP) || ay < -dead) bits |= PAD_UP;
  const SDL_GameControllerButton order[] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START};
  for (int i = 0; i < 8; ++i)
    if (button(order[i])) bits |= PAD_BUTTON_1 << i;
  return bits;
}

}  // namespace

int GetPadState(int padType) {
  if (padType != PAD_1 && padType != PAD_WITH_KEYBOARD) return 0;
  int bits = g_win.headless ? g_win.padBits : RealPadBits();
  if (padType == PAD_WITH_KEYBOARD) {
    // The keyboard stands in for the pad: arrows, then Z X C A S D Q W as buttons 1-8.
    const struct { int key, bit; } keys[] = {
      {KEY_DOWN, PAD_DOWN}, {KEY_LEFT, PAD_LEFT}, {KEY_RIGHT, PAD_RIGHT}, {KEY_UP, PAD_UP},
      {KEY_Z, PAD_BUTTON_1}, {KEY_X, PAD_BUTTON_2}, {KEY_C, PAD_BUTTON_3}, {KEY_A, PAD_BUTTON_4},
      {KEY_S, PAD_BUTTON_5}, {KEY_D, PAD_BUTTON_6}, {KEY_Q, PAD_BUTTON_7}, {KEY_W, PAD_BUTTON_8}};
    for (const auto& k : keys)
      if (IsKeyDown(k.key)) bits |= k.bit;
  }
  return bits;
}

int GetMouseButtons() {
  if (g_win.headless || !g_win.initialized) return g_win.mouseButtons;
  const Uint32 b = SDL_GetMouseState(nullptr, nullptr);
  return ((b & SDL_BUTTON_LMASK) ? MOUSE_LEFT : 0) | ((b & SDL_BUTTON_RMASK) ? MOUSE_RIGHT : 0) |
         ((b & SDL_BUTTON_MMASK) ? MOUSE_MIDDLE : 0);
}

int GetMousePosition(int* x, int* y) {
  if (x) *x = g_win.mouseX;
  if (y) *y = g_win.mouseY;
  return 0;
}

int SetMousePosition(int x, int y) {
  g_win.mouseX = x;
  g_win.mouseY = y;
  if (!g_win.headless && g_win.window) {
    int wx, wy, ww, wh;
    SDL_GetWindowSize(g_win.window, &ww, &wh);
    KitScreenToWindow(ww, wh, x, y, &wx, &wy);
    SDL_WarpMouseInWindow(g_win.window, wx, wy);
  }
  return 0;
}

//============================================================================
// 6. Time and randomness
//============================================================================
double KitNowMs() {
  if (g_win.headless && g_win.clockFactor > 0)
    return g_win.clockBaseMs + (RealMs() - g_win.clockBaseRealMs) * g_win.clockFactor;
  if (g_win.headless) return static_cast<double>(g_win.virtualSteps) / 60.0;
  return RealMs();
}

int GetTickMilliseconds(int) {
  if (g_win.headless && g_win.clockFactor > 0) return static_cast<int>(static_cast<int64_t>(KitNowMs()));
  if (g_win.headless) return static_cast<int>(g_win.virtualSteps / 60);
  return static_cast<int>(static_cast<int64_t>(RealMs()));
}

int WaitMilliseconds(int ms) {
  if (ms < 0) ms = 0;
  RunFrameService();
  // Nothing is waited for once the window is closed: a scene on its way out
  // (a click's pause, an animation's step) ends without holding the game.
  if (g_win.closed) return -1;
  if (g_win.headless && g_win.clockFactor <= 0) {
    g_win.virtualSteps += static_cast<int64_t>(ms) * 60;
    if (g_win.initialized) HandleEvents();
    return g_win.closed ? -1 : 0;
  }
  const double until = RealMs() + (g_win.headless ? ms / g_win.clockFactor : ms);
  for (;;) {
    if (g_win.initialized) HandleEvents();
    const double left = until - RealMs();
    if (left <= 0 || g_win.closed) break;
    SDL_Delay(static_cast<Uint32>(left > 5 ? 5 : (left < 1 ? 1 : left)));
  }
  return g_win.closed ? -1 : 0;
}

int GetLocalDateTime(LocalDateTime* out) {
  if (!out) return -1;
  std::tm tm{};
  if (g_win.headless) {
    // A fixed date moved on by the virtual clock, so runs repeat exactly.
    std::time_t t = 946728000 + static_cast<std::time_t>(g_win.virtualSteps / 60000);   // 2000-01-01 12:00:00
    gmtime_r(&t, &tm);
  } else {
    std::time_t t = std::time(nullptr);
    localtime_r(&t, &tm);
  }
  *out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  return 0;
}

int GetRandomUpTo(int maxValue) {
  if (maxValue <= 0) return 0;
  // Scale the 32-bit draw into 0..maxValue without the low-bit bias of %.
  return static_cast<int>((static_cast<uint64_t>(g_win.rng()) * (static_cast<uint64_t>(maxValue) + 1)) >> 32);
}

void SeedKitRandom(uint32_t seed) { g_win.rng.seed(seed); }

//============================================================================
// 7. Headless mode
//============================================================================
void SetHeadlessMode(int on) {
  if (g_win.initialized) {
    WriteLog("SetHeadlessMode: the kit is already running");
    return;
  }
  g_win.headless = on != 0;
}

int IsHeadlessMode() { return g_win.headless ? 1 : 0; }

void HeadlessSetInput(const HeadlessInput& input) {
  // A tap still waiting for its pump survives a later change of input.
  unsigned char tapped[256];
  std::memcpy(tapped, g_win.pending.keysTapped, sizeof tapped);
  const bool keepTaps = g_win.hasPending;
  g_win.pending = input;
  if (keepTaps)
    for (int k = 0; k < 256; ++k) g_win.pending.keysTapped[k] |= tapped[k];
  g_win.hasPending = true;
}

void KitThreadEnds() { SDL_TLSCleanup(); }
