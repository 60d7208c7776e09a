/*
 * Drives a PlayerRun from the kit's frame service. PlayScripted keeps the run in a file-level
 * pointer, installs PlayerFrame and dispatches scenes until the run finishes, gets stuck, the game
 * quits or the dispatch budget runs out. Each frame first passes every goal already reached, then
 * acts on the current one, closing the window once all goals are done or one exceeds its frame
 * limit.
 */
#include "scripted_player.h"

#include <cstdio>
#include <cstdlib>

#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "frame/startup.h"
#include "platform/kit.h"
#include "support/headless.h"

namespace {

PlayerRun* gRun = nullptr;

void PlayerFrame() {
  PlayerRun& r = *gRun;
  if (r.finished || !r.stuck.empty()) return;
  if (r.everyFrame) r.everyFrame();
  while (r.next < r.goals.size() && r.goals[r.next].reached()) {
    if (std::getenv("HZ_PLAYER_TRACE")) std::fprintf(stderr, "reached: %s\n", r.goals[r.next].what.c_str());
    if (r.goals[r.next].then) r.goals[r.next].then();
    ++r.next;
    r.frames = 0;
    // Clearing input per passed goal keeps a key held by the previous goal's act from leaking into
    // the next.
    headless::ClearInput();
  }
  if (r.next == r.goals.size()) {
    r.finished = true;
    headless::RequestClose();
    return;
  }
  Goal& g = r.goals[r.next];
  // Frames restart at 1 per goal, so act sees 1..limit.
  if (++r.frames > g.limit) {
    r.stuck = g.what;
    headless::RequestClose();
    return;
  }
  g.act(r.frames);
}

}  // namespace

void RunScriptedPlayerFrame() {
  if (gRun != nullptr) PlayerFrame();
}

std::string PlayerRun::StuckAt() const {
  if (!stuck.empty()) return stuck;
  return next < goals.size() ? goals[next].what : std::string();
}

bool PlayScripted(PlayerRun& run, int dispatches) {
  gRun = &run;
  SetFrameService(PlayerFrame);
  for (int i = 0; i < dispatches && SceneId != SCENE_QUIT && !run.finished && run.stuck.empty(); ++i)
    DispatchScene();
  SetFrameService(nullptr);
  gRun = nullptr;
  return run.finished;
}

std::function<void(int)> ClickAt(int x, int y) {
  return [=](int f) {
    headless::MoveMouse(x, y);
    if (f % 12 == 6) headless::PressMouse();
    if (f % 12 == 9) headless::ReleaseMouse();
  };
}

std::function<void(int)> HoldKey(int key) {
  return [=](int) { headless::PressKey(key); };
}

std::function<void(int)> Idle() {
  return [](int) {};
}
