#include "story_drive.h"

#include "frame/frame_state.h"
#include "frame/movie_scene.h"
#include "frame/scene_entries.h"
#include "frame/startup.h"
#include "frame/title_menus.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "story/hub_state.h"
#include "story/script_state.h"

std::function<void(int frame)> gAfterDriveFrame;
void (*gWindowPointer)(int x, int y, bool press) = nullptr;

void Input(int x, int y, bool press) {
  if (gWindowPointer) gWindowPointer(x, y, press);
  HeadlessInput in{};
  in.mouseX = x;
  in.mouseY = y;
  in.mouseButtons = press ? MOUSE_LEFT : 0;
  HeadlessSetInput(in);
}

void Drive(int frames, int every, const std::vector<Point>& points, const std::function<bool()>& frame,
           bool click) {
  for (int f = 0; f < frames; ++f) {
    const Point& p = points[static_cast<size_t>(f / every) % points.size()];
    // Pressed for three frames and let go before the pointer moves on.
    const int phase = f % every;
    Input(p.x, p.y, click && phase >= every - 6 && phase < every - 3);
    if (!frame()) return;
    if (gAfterDriveFrame) gAfterDriveFrame(f);
  }
}

bool StoryStep() {
  static int lastScene = 0;
  const bool entered = SceneId != lastScene;
  // Between scenes the driver does what the game's dispatcher does.
  if (entered && lastScene != 0) BeginScene();
  lastScene = SceneId;
  switch (SceneId) {
    case SCENE_TITLE: return RunTitleLoopFrame() || SceneId != SCENE_QUIT;
    case SCENE_SCRIPT: RunScriptSceneFrame(); return true;
    case SCENE_HUB:
      if (entered) BeginAdventureHub();
      AdventureHubFrame();
      return true;
    case SCENE_MATCH: RunMatchScene(); return true;
    case SCENE_MOVIE:
      // The player lets go and watches.
      if (entered) Input(400, 300, false);
      RunMovieScene();   // plays to its end (headless: on the virtual clock)
      return true;
    default: return false;   // a scene this run does not drive
  }
}

bool StoryToHub() {
  // The title takes a click from the second of a run.
  Drive(160, 40, {{650, 270}, {650, 270}, {400, 180}, {400, 180}}, RunTitleLoopFrame);
  if (SceneId != SCENE_SCRIPT) return false;
  Drive(20000, 12, {{400, 300}}, [] { return StoryStep() && SceneId != SCENE_HUB; });
  if (SceneId != SCENE_HUB) return false;
  Drive(300, 300, {{400, 300}}, StoryStep, false);
  return SceneId == SCENE_HUB;
}

bool HubToChapterOneMatch() {
  Drive(2000, 20, {{365, 85}}, [] { return StoryStep() && SceneId == SCENE_HUB; });
  Drive(20000, 12, {{400, 300}}, [] { return StoryStep() && SceneId != SCENE_MATCH; });
  return SceneId == SCENE_MATCH;
}

void ClickInOwnLoops() {
  static int frame = 0;
  Point p{400, 300};
  if (SceneId == SCENE_MATCH) {
    if (MatchSubState == MATCH_LOST_CONTINUE) p = {200, 550};          // "next match"
    else if (MatchSubState == MATCH_FINAL_STANDINGS) p = {757, 25};   // the standings' "next"
    else p = {757, 585};                                              // the talk's button
  }
  const int phase = frame++ % 12;
  Input(p.x, p.y, phase >= 6 && phase < 9);
}
