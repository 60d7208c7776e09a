#include "scene_returns.h"

#include <vector>

#include "frame/frame_state.h"
#include "frame/gallery.h"
#include "frame/settings.h"
#include "frame/title_menus.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "story/cg_table.h"
#include "story/rules_book_viewer.h"
#include "story_drive.h"

std::function<void()> gSceneReturnTick;

namespace {

void Tick() {
  if (gSceneReturnTick) gSceneReturnTick();
}

// One click at (x, y) through `frame`: the pointer there for three frames,
// pressed for three, let go for three. False when `frame` says its loop is over.
bool Click(int x, int y, const std::function<bool()>& frame) {
  for (int f = 0; f < 9; ++f) {
    Input(x, y, f >= 3 && f < 6);
    if (!frame()) return false;
    Tick();
  }
  return true;
}

}  // namespace

bool WholeGallery() {
  for (CgRecord& r : CgTable)
    if (r.page != 0) r.seen = 1;
  // Opened from the extras page as a player opens it: the pointer rests on
  // the title's button, then on the gallery's entrance, a few frames before
  // each click.
  MenuPageId = MENU_TITLE;
  Drive(6, 6, {{650, 370}}, RunTitleLoopFrame, false);
  InitExtrasScreen();
  MenuPageId = MENU_EXTRAS;
  Drive(6, 6, {{100, 520}}, RunTitleLoopFrame, false);
  MenuPageId = MENU_GALLERY;
  BeginGallery();
  const Point slots[5] = {{530, 210}, {700, 210}, {530, 340}, {700, 340}, {530, 470}};
  const int32_t first = GalleryState.page;
  Input(400, 300, false);
  if (!GalleryFrame()) return false;   // the first page drawn, its slots counted
  for (int turned = 0; turned < 20; ++turned) {
    const int32_t page = GalleryState.page;
    for (int32_t slot = 0; slot < GalleryState.thumbnailCount && slot < 5; ++slot) {
      if (!Click(slots[slot].x, slots[slot].y, GalleryFrame)) return false;
      for (int k = 0; k < 10 && GalleryState.state != GALLERY_PAGE; ++k)
        if (!Click(757, 585, GalleryFrame)) return false;
      if (GalleryState.state != GALLERY_PAGE) return false;
    }
    if (!Click(725, 25, GalleryFrame)) return false;
    if (GalleryState.page == page) return false;
    if (GalleryState.page == first) return true;   // every page seen, back at the first
  }
  return false;
}

bool WholeRulesBook() {
  // Opened from the title's button, the pointer on it a few frames first;
  // each menu reached by the buttons that lead to it in play.
  MenuPageId = MENU_TITLE;
  Drive(6, 6, {{650, 420}}, RunTitleLoopFrame, false);
  StartRulesBookViewer();
  const Point kNext{690, 580}, kBack{757, 585};
  const struct { int32_t menu; std::vector<int> ys; std::vector<Point> onward; } menus[] = {
      {RULES_TOP_MENU, {290}, {{225, 175}}},
      {RULES_MENU_2, {150, 290, 430}, {kBack, {225, 455}}},
      {RULES_MENU_3, {110, 180, 250, 320, 390, 460}, {kNext}},
      {RULES_MENU_4, {110, 180, 250, 320, 390}, {kNext}},
      {RULES_MENU_5, {110, 180, 250, 320, 390}, {}}};
  for (const auto& m : menus) {
    if (RulesViewerState.viewerPage != m.menu) return false;
    for (int y : m.ys) {
      if (!Click(225, y + 25, RunRulesBookViewerFrame)) return false;
      if (RulesViewerState.viewerPage == m.menu) return false;   // the topic did not open
      // A picture is left by its back button; a text is read to its end.
      auto inTopic = [] {
        return RulesViewerState.viewerPage == RULES_PICTURE_PAGE || RulesViewerState.viewerPage == RULES_TEXT_PAGE;
      };
      for (int k = 0; k < 3000 && inTopic(); ++k) {
        const bool picture = RulesViewerState.viewerPage == RULES_PICTURE_PAGE;
        if (!Click(picture ? 757 : 400, picture ? 585 : 300, RunRulesBookViewerFrame)) return false;
      }
      if (inTopic()) return false;
    }
    for (const Point& p : m.onward)
      if (!Click(p.x, p.y, RunRulesBookViewerFrame)) return false;
  }
  return true;
}

void StoryMatchWatched() {
  if (SceneId != SCENE_MATCH) return;
  const bool deciding = MatchSubState == MATCH_FINAL_STANDINGS || MatchSubState == MATCH_LOST_CONTINUE;
  gMatchProgress.watchMode = deciding ? 0 : MATCH_WATCH_MODE;
}

bool StoryMatchToHub() {
  for (int f = 0; f < 4000000 && SceneId != SCENE_HUB && SceneId != SCENE_TITLE; ++f) {
    StoryMatchWatched();
    if (!StoryStep()) break;
    Tick();
  }
  if (SceneId != SCENE_HUB) return false;
  Drive(300, 300, {{400, 300}}, StoryStep, false);
  return SceneId == SCENE_HUB;
}
