// Drives the real game window under an X server for the window test:
//   window_probe prepare <dir>     lays out a game folder with the title pictures
//   window_probe shoot <png> <s> [pid]
//                                  waits up to s seconds for the game's window to
//                                  show the title, saves it as a PNG, checks the
//                                  title background's colour, then closes the
//                                  window as a player would (WM_DELETE_WINDOW).
//   window_probe look <png> <s> [pid]
//                                  the same for any pictures: waits until the
//                                  window shows something other than black.
//   window_probe box <png> <s> <line> [pid]
//                                  waits up to s seconds until the line is read
//                                  from the window in the kit's own ASCII
//                                  letters (the box shown where no face draws
//                                  Japanese), saves it as a PNG and prints every
//                                  line of the box it reads; leaves the window.
//   window_probe close             closes the game's window as a player would.
//   window_probe blank-glyphs <from> <to>
//                                  copies a TrueType face with its glyph
//                                  outlines blanked.
// With the game's pid, a wait ends as soon as that process has ended (an
// abort at start fails at once, not when the wait's bound runs out).
// Exit status 0 when every step worked.
#include <sys/types.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit_ascii_font.h"
#include "support/font_damage.h"
#include "title_pictures.h"

namespace {

pid_t gWatched = 0;   // the game's process, when given

// The watched process has ended: it is gone, or a zombie its parent has not
// yet waited for.
bool WatchedEnded() {
  if (gWatched <= 0) return false;
  std::ifstream stat("/proc/" + std::to_string(gWatched) + "/stat");
  std::string line;
  bool ended = !std::getline(stat, line);
  if (!ended) {
    const size_t close = line.rfind(')');
    ended = close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X';
  }
  if (ended) std::fprintf(stderr, "the game's process %d has ended\n", static_cast<int>(gWatched));
  return ended;
}

bool NameMatches(Display* d, Window w) {
  char* name = nullptr;
  bool match = false;
  if (XFetchName(d, w, &name) && name) {
    match = std::strstr(name, "ver0.97A") != nullptr;
    XFree(name);
  }
  if (match) return true;
  Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, netName, 0, 256, False, utf8, &type, &format, &n, &after, &data) ==
          Success && data) {
    match = std::strstr(reinterpret_cast<char*>(data), "ver0.97A") != nullptr;
    XFree(data);
  }
  return match;
}

Window FindGameWindow(Display* d, Window root) {
  Window parent, rootRet, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, root, &rootRet, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    if (NameMatches(d, children[i]))
      found = children[i];
    else
      found = FindGameWindow(d, children[i]);
  }
  if (children) XFree(children);
  return found;
}

struct Shot {
  int w = 0, h = 0;
  std::vector<TestRgb> px;
};

bool Grab(Display* d, Window w, Shot& shot) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
  XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return false;
  shot.w = a.width;
  shot.h = a.height;
  shot.px.resize(static_cast<size_t>(a.width) * a.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      shot.px[static_cast<size_t>(y) * a.width + x] = {static_cast<uint8_t>((p >> 16) & 255),
                                                       static_cast<uint8_t>((p >> 8) & 255),
                                                       static_cast<uint8_t>(p & 255)};
    }
  XDestroyImage(img);
  return true;
}

bool Near(TestRgb a, TestRgb b) {
  return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
}

// The title background at a spot no button or logo covers, scaled to the window.
TestRgb Sample(const Shot& s, int x800, int y600) {
  return s.px[static_cast<size_t>(y600 * s.h / 600) * s.w + x800 * s.w / 800];
}

// A window can vanish between finding and reading it (the kit may recreate
// it while it starts); such errors only mean "try again".
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// WM_DELETE_WINDOW, as a window manager sends it when the player closes the window.
void SendClose(Display* d, Window game) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = game;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, game, False, NoEventMask, &ev);
  XFlush(d);
}

int Shoot(const char* png, int seconds, bool generatedTitle) {
  XSetErrorHandler(IgnoreXError);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  Window game = 0;
  Shot shot;
  bool titleShown = false;
  for (int tries = 0; tries < seconds * 10 && !titleShown; ++tries) {
    usleep(100 * 1000);
    if (WatchedEnded()) break;
    if (!game) game = FindGameWindow(d, DefaultRootWindow(d));
    if (game && !Grab(d, game, shot)) {
      game = 0;  // look again next time
      continue;
    }
    if (game && shot.w > 0) {
      if (generatedTitle) {
        titleShown = Near(Sample(shot, 100, 100), kTitleBackColour) &&
                     Near(Sample(shot, 600, 120), kLogoColour);
      } else {
        const TestRgb p = Sample(shot, 100, 100);
        titleShown = p.r + p.g + p.b > 30;
      }
    }
  }
  if (!game) {
    std::fprintf(stderr, "the game's window never appeared\n");
    return 1;
  }
  if (shot.w > 0)
    WriteTestPicture(png, shot.w, shot.h,
                     [&](int x, int y) { return shot.px[static_cast<size_t>(y) * shot.w + x]; });
  if (!titleShown) std::fprintf(stderr, "the window does not show the title\n");

  SendClose(d, game);
  XCloseDisplay(d);
  return titleShown ? 0 : 1;
}

// The box's letters, read back from the window: each letter cell is two
// screen pixels square, 12 pixels apart, and lines are 22 pixels apart, as
// the kit draws them (at the window's own size, 800 x 600 here).
constexpr int kScale = 2, kAdvance = 12, kLineStep = 22;

struct InkMap {
  int w = 0, h = 0;
  std::vector<bool> ink;
  bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && ink[static_cast<size_t>(y) * w + x]; }
};

InkMap InkOf(const Shot& s) {
  InkMap m;
  m.w = s.w;
  m.h = s.h;
  m.ink.resize(s.px.size());
  for (size_t i = 0; i < s.px.size(); ++i) m.ink[i] = s.px[i].r > 200 && s.px[i].g > 200 && s.px[i].b > 200;
  return m;
}

// Whether the letter c is drawn with its cell's top-left at (x, y), the
// space after it blank.
bool LetterAt(const InkMap& m, int x, int y, char c) {
  for (int row = 0; row < kit_ascii_font::kCellHeight; ++row)
    for (int col = 0; col <= kit_ascii_font::kCellWidth; ++col)
      if (m.At(x + col * kScale, y + row * kScale) != kit_ascii_font::Inked(c, col, row)) return false;
  return true;
}

// The letters from (x, y) to the right, as far as they read; trailing spaces dropped.
std::string ReadLine(const InkMap& m, int x, int y) {
  std::string line;
  for (; x + kAdvance <= m.w; x += kAdvance) {
    char found = 0;
    for (char c = 0x20; c <= 0x7E && !found; ++c)
      if (LetterAt(m, x, y, c)) found = c;
    if (!found) break;
    line += found;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// Where the line is drawn, or false.
bool FindLine(const InkMap& m, const std::string& want, int& atX, int& atY) {
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x + static_cast<int>(want.size()) * kAdvance <= m.w; ++x) {
      bool all = true;
      for (size_t i = 0; i < want.size() && all; ++i) all = LetterAt(m, x + static_cast<int>(i) * kAdvance, y, want[i]);
      if (all) {
        atX = x;
        atY = y;
        return true;
      }
    }
  return false;
}

int ReadBox(const char* png, int seconds, const std::string& want) {
  XSetErrorHandler(IgnoreXError);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  Window game = 0;
  Shot shot;
  int x = 0, y = 0;
  bool read = false;
  for (int tries = 0; tries < seconds * 10 && !read; ++tries) {
    usleep(100 * 1000);
    if (WatchedEnded()) break;
    if (!game) game = FindGameWindow(d, DefaultRootWindow(d));
    if (game && !Grab(d, game, shot)) {
      game = 0;
      continue;
    }
    if (game && shot.w > 0) read = FindLine(InkOf(shot), want, x, y);
  }
  if (shot.w > 0)
    WriteTestPicture(png, shot.w, shot.h,
                     [&](int px, int py) { return shot.px[static_cast<size_t>(py) * shot.w + px]; });
  XCloseDisplay(d);
  if (!read) {
    std::fprintf(stderr, "the window does not show \"%s\" in the kit's letters\n", want.c_str());
    return 1;
  }
  // Every line of the box, read from the window: up while lines read above.
  const InkMap ink = InkOf(shot);
  int top = y;
  while (top - kLineStep >= 0 && !ReadLine(ink, x, top - kLineStep).empty()) top -= kLineStep;
  for (int line = top; line + kLineStep <= ink.h; line += kLineStep) {
    const std::string text = ReadLine(ink, x, line);
    if (text.empty()) break;
    std::printf("read from the window: %s\n", text.c_str());
  }
  return 0;
}

int Close() {
  XSetErrorHandler(IgnoreXError);
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  const Window game = FindGameWindow(d, DefaultRootWindow(d));
  if (game) SendClose(d, game);
  XCloseDisplay(d);
  return game ? 0 : 1;
}

int BlankGlyphs(const char* from, const char* to) {
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  return !error && font_damage::BlankGlyphOutlines(to) ? 0 : 1;
}

int Prepare(const std::string& dir) { return WriteTitlePicturesInto(dir) ? 0 : 1; }

}  // namespace

int main(int argc, char** argv) {
  const bool shoot = argc >= 4 && (std::strcmp(argv[1], "shoot") == 0 || std::strcmp(argv[1], "look") == 0);
  const bool box = argc >= 5 && std::strcmp(argv[1], "box") == 0;
  if ((shoot && argc == 5) || (box && argc == 6)) gWatched = static_cast<pid_t>(std::atoi(argv[argc - 1]));
  if (argc == 3 && std::strcmp(argv[1], "prepare") == 0) return Prepare(argv[2]);
  if (shoot && argc <= 5) return Shoot(argv[2], std::atoi(argv[3]), std::strcmp(argv[1], "shoot") == 0);
  if (box && argc <= 6) return ReadBox(argv[2], std::atoi(argv[3]), argv[4]);
  if (argc == 2 && std::strcmp(argv[1], "close") == 0) return Close();
  if (argc == 4 && std::strcmp(argv[1], "blank-glyphs") == 0) return BlankGlyphs(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: window_probe prepare <dir> | shoot|look <png> <seconds> [pid] | box <png> <seconds> <line> [pid] |"
               " close |"
               " blank-glyphs <from> <to>\n");
  return 2;
}
