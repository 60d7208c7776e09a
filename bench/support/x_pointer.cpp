#include "x_pointer.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {

// libX11 and libXtst are read at run time: their development headers are
// not part of the build's dependencies, and only these calls are needed.
using OpenDisplayFn = void* (*)(const char*);
using CloseDisplayFn = int (*)(void*);
using FlushFn = int (*)(void*);
using SyncFn = int (*)(void*, int);
using MotionFn = int (*)(void*, int, int, int, unsigned long);
using ButtonFn = int (*)(void*, unsigned, int, unsigned long);

struct XPointer {
  void* x11 = nullptr;
  void* xtst = nullptr;
  void* display = nullptr;
  CloseDisplayFn close = nullptr;
  FlushFn flush = nullptr;
  SyncFn sync = nullptr;
  MotionFn motion = nullptr;
  ButtonFn button = nullptr;
  int x = -1, y = -1;
  bool pressed = false;
} g;

// The game's window: the first the process made.
bool WindowOrigin(int& ox, int& oy) {
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) {
      SDL_GetWindowPosition(w, &ox, &oy);
      return true;
    }
  return false;
}

}  // namespace

bool OpenXPointer() {
  g.x11 = dlopen("libX11.so.6", RTLD_NOW);
  g.xtst = dlopen("libXtst.so.6", RTLD_NOW);
  if (!g.x11 || !g.xtst) return false;
  auto open = reinterpret_cast<OpenDisplayFn>(dlsym(g.x11, "XOpenDisplay"));
  g.close = reinterpret_cast<CloseDisplayFn>(dlsym(g.x11, "XCloseDisplay"));
  g.flush = reinterpret_cast<FlushFn>(dlsym(g.x11, "XFlush"));
  g.sync = reinterpret_cast<SyncFn>(dlsym(g.x11, "XSync"));
  g.motion = reinterpret_cast<MotionFn>(dlsym(g.xtst, "XTestFakeMotionEvent"));
  g.button = reinterpret_cast<ButtonFn>(dlsym(g.xtst, "XTestFakeButtonEvent"));
  if (!open || !g.close || !g.flush || !g.sync || !g.motion || !g.button) return false;
  g.display = open(nullptr);
  return g.display != nullptr;
}

void SetXPointer(int x, int y, bool pressed) {
  if (!g.display) return;
  int ox = 0, oy = 0;
  if (!WindowOrigin(ox, oy)) return;
  bool sent = false;
  if (x != g.x || y != g.y) {
    g.motion(g.display, -1, ox + x, oy + y, 0);
    g.x = x;
    g.y = y;
    sent = true;
  }
  if (pressed != g.pressed) {
    g.button(g.display, 1, pressed ? 1 : 0, 0);
    g.pressed = pressed;
    sent = true;
  }
  // Sent and taken: once the server has answered, the press is among the
  // game's events at its next pump. Only flushed, a server that waits for a
  // processor on a busy machine could take a press and its release in one
  // go, between two of the game's frames, and the game would never see the
  // button down: the walk's click would be lost.
  if (sent) g.sync(g.display, 0);
}

void CloseXPointer() {
  if (g.display) {
    if (g.pressed) g.button(g.display, 1, 0, 0);
    g.flush(g.display);
    g.close(g.display);
  }
  g = XPointer{};
}
