// Drives the real game window under an X server for the window test:
//   window_probe prepare <dir>     lays out a game folder with the title pictures
//   window_probe shoot <png> <s>   waits up to s seconds for the game's window to
//                                  show the title, saves it as a PNG, checks the
//                                  title background's colour, then closes the
//                                  window as a player would (WM_DELETE_WINDOW).
//   window_probe look <png> <s>    the same for any pictures: waits until the
//                                  window shows something other than black.
// Exit status 0 when every step worked.
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "title_pictures.h"

namespace {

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

  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = game;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, game, False, NoEventMask, &ev);
  XFlush(d);
  XCloseDisplay(d);
  return titleShown ? 0 : 1;
}

int Prepare(const std::string& dir) { return WriteTitlePicturesInto(dir) ? 0 : 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "prepare") == 0) return Prepare(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "shoot") == 0) return Shoot(argv[2], std::atoi(argv[3]), true);
  if (argc == 4 && std::strcmp(argv[1], "look") == 0) return Shoot(argv[2], std::atoi(argv[3]), false);
  std::fprintf(stderr, "usage: window_probe prepare <dir> | shoot|look <png> <seconds>\n");
  return 2;
}
