// The adventure hub's loop and its map: the spots, the two sisters walking
// to a clicked spot, and what each spot opens on arrival.
//
// Sections
//   1. Hub records
//   2. The hub loop
//   3. Map spots and the walker
//   4. RunAdventureMap
//   5. Starting a chapter
#include <cmath>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/scene_entries.h"
#include "frame/save_slots.h"
#include "frame/scene_ready.h"
#include "frame/sound_playback.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "story/extra_scenarios.h"
#include "story/hub_state.h"
#include "story/script_open.h"
#include "story/script_state.h"
#include "story/shop.h"
#include "story/story_match.h"

// ---------------------------------------------------------------------------
// 1. Hub records
// ---------------------------------------------------------------------------

int32_t HubState = 0;
HubFlags gHubFlags;
uint8_t HubMatchPending = 0;
uint8_t HubStoryLoadMode = 0;
MapWalker gMapWalker;

void SetStoryChapterEverywhere(int32_t chapter) {
  SetStoryChapter(chapter);
  gMatchProgress.storyChapter = chapter;
}

void SetStoryMoneyEverywhere(int32_t money) {
  SetStoryMoney(money);
  gMatchProgress.storyMoney = money;
}

void ReadyHubScreenPictures(int32_t background, int32_t keeper) {
  const ReadyingGets gets;
  // A look-ahead leaves the last found position as the screen before left it.
  const int32_t found = LastFoundCataloguePosition;
  if (background != 0) ReadyPictureHandle(GetPicture(background));
  if (keeper != 0) ReadyPictureHandle(LoadCharacterStanding(keeper, 4));
  LastFoundCataloguePosition = found;
}

void ResetHubState() {
  HubState = 0;
  gHubFlags = HubFlags{};
  HubMatchPending = 0;
  HubStoryLoadMode = 0;
  gMapWalker = MapWalker{};
  OpponentDescriptionShown = 0;
  ShrineMessageShown = 0;
  ResetStoryMatchLaunch();
}

// ---------------------------------------------------------------------------
// 2. The hub loop
// ---------------------------------------------------------------------------

namespace {

constexpr int32_t kHubMusic = 25;
constexpr int32_t kMapPicture = 126;    // "常世野.png"
constexpr int32_t kPartnerFigure = 172; // "hotaruko_01.png"
constexpr int32_t kHeroineFigure = 173; // "chisato_01.png"

constexpr int32_t kSpotSheets[] = {127, 128};

void RunHubScreen() {
  switch (HubState) {
    case HUB_MAP: RunAdventureMap(); break;
    case HUB_SHOP: RunShopScreen(); break;
    case HUB_HOME: RunHomeScreen(); break;
    case HUB_SHRINE: RunShrineScreen(); break;
    case HUB_OPPONENTS: RunOpponentChoice(); break;
    case HUB_INVENTORY: RunInventoryScreen(); break;
    default: break;
  }
}

}  // namespace

void BeginAdventureHub() {
  // Whatever led here, the hub shows the live story: a replay that came
  // this way is over. One begun with no story has no hub to show (chapter
  // 0, no spot to go on from) and ends on the replay page it came from.
  RestoreProgressAfterReplay();
  if (TakeStorylessReplayEnd()) {
    ReopenEventReplayPage();
    return;
  }
  CurrentPictureKind = 0;
  for (int32_t id : {kMapPicture, kPartnerFigure, kHeroineFigure}) LoadCatalogueImage(id);
  HubState = HUB_MAP;
  FrameInput.hoveredButton = 0;
  gHubFlags.scriptStarted = 0;
  gHubFlags.quit = 0;
  gHubFlags.endingRefused = 0;
  PlayBgm(kHubMusic);
  if (gHubFlags.opponentChoice == 1) HubState = HUB_OPPONENTS;
}

bool AdventureHubFrame() {
  if (SceneId != SCENE_HUB) return false;  // the entry handed over at once
  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  if (PumpMessages() == -1) gHubFlags.quit = 1;
  // A closed window runs no screen: the hub only leaves.
  const int32_t screen = HubState;
  if (gHubFlags.quit == 0) RunHubScreen();
  if (HubState != screen) BeginPage();

  if (gHubFlags.quit == 1) {
    SceneId = SCENE_TITLE;
    return false;
  }
  if (gHubFlags.scriptStarted == 1) {
    SceneId = SCENE_SCRIPT;
    return false;
  }
  if (SceneId != SCENE_HUB) return false;  // the home's load page moved on
  if (HubMatchPending == 1) {
    LaunchStoryMatch(gHubFlags.hubEntry);
    if (gHubFlags.matchReady == 1) {
      SceneId = SCENE_MATCH;
      MatchSubState = MATCH_START_TWO_SEAT;
      gHubFlags.matchReady = 0;
      HubMatchPending = 0;
      return false;
    }
  }
  DrawMouseCursor();
  PresentFrame();
  return true;
}

void RunAdventureHub() {
  BeginAdventureHub();
  while (AdventureHubFrame()) {
  }
}

// ---------------------------------------------------------------------------
// 3. Map spots and the walker
// ---------------------------------------------------------------------------

namespace {

enum SpotAction : int32_t { SPOT_NONE, SPOT_SHOP, SPOT_SHRINE, SPOT_HOME, SPOT_OPPONENTS, SPOT_CHAPTER };

struct MapSpot {
  int32_t action;    // SpotAction
  int32_t chapter;   // for SPOT_CHAPTER
  int32_t picture;   // 0: not drawn
  int32_t sheetY;
  int32_t drawX, drawY;
  int32_t targetX, targetY;
  int32_t pointX, pointY;  // the arrival box is this point +-10
  bool arrives;
};

constexpr int kSpotIds = 22;  // ids 0..21 the key cursor runs over
// Indexed by spot id; ids 0..3, 8, 20 and 21 lead nowhere.
constexpr MapSpot kSpots[kSpotIds] = {
    {}, {}, {}, {},
    {SPOT_SHOP, 0, 127, 210, 320, 240, 320, 240, 320, 240, true},
    {SPOT_SHRINE, 0, 127, 0, 0, 0, 0, 0, 0, 0, true},
    {SPOT_HOME, 0, 127, 140, 220, 40, 220, 40, 220, 40, true},
    {SPOT_OPPONENTS, 0, 127, 70, 540, 270, 540, 270, 540, 270, true},
    {},
    {SPOT_CHAPTER, 6, 128, 350, 740, 250, 740, 250, 740, 250, true},
    {SPOT_CHAPTER, 5, 128, 280, 240, 450, 240, 450, 240, 450, true},
    {SPOT_CHAPTER, 1, 128, 0, 340, 50, 332, 60, 330, 60, true},
    {SPOT_CHAPTER, 8, 128, 490, 340, 320, 340, 320, 340, 320, true},
    {SPOT_CHAPTER, 7, 128, 420, 140, 150, 140, 150, 140, 150, true},
    {SPOT_CHAPTER, 4, 128, 210, 440, 250, 440, 250, 440, 250, true},
    {SPOT_CHAPTER, 2, 128, 70, 0, 70, 0, 70, 0, 70, true},
    {SPOT_CHAPTER, 9, 128, 560, 240, 120, 240, 120, 240, 120, true},
    {SPOT_CHAPTER, 3, 128, 140, 640, 250, 640, 250, 640, 250, true},
    {SPOT_NONE, 0, 0, 0, 0, 0, 440, 150, 0, 0, false},
    {SPOT_NONE, 0, 0, 0, 0, 0, 240, 320, 0, 0, false},
    {}, {},
};

// Chapter spots show at their own chapter, all of them from chapter 11 on,
// none at chapter 10 (the ending is due).
bool ChapterSpotShown(int32_t spotChapter) {
  const int32_t chapter = StoryChapterCopies[STORY_COPY_HUB];
  return chapter >= 11 || chapter == spotChapter;
}

// The screen a spot opens on arrival, for the scene loader; READY_SCENE_COUNT
// for a chapter's spot (its script's first line is readied instead).
ReadyEntry ScreenOf(const MapSpot& spot) {
  switch (spot.action) {
    case SPOT_SHOP: return READY_SHOP;
    case SPOT_SHRINE: return READY_SHRINE;
    case SPOT_HOME: return READY_HOME;
    case SPOT_OPPONENTS: return READY_OPPONENTS;
    default: return READY_SCENE_COUNT;
  }
}

bool HasTarget(int32_t id) {
  return id >= 4 && id < kSpotIds && (kSpots[id].arrives || kSpots[id].targetX != 0 || kSpots[id].targetY != 0);
}

void ArriveAt(const MapSpot& spot) {
  switch (spot.action) {
    case SPOT_SHOP:
      UnlockShopRowsForChapter(StoryChapterCopies[STORY_COPY_HUB]);
      ShopLeaveFlag = 0;  // the shop's back button raises it for the set-up's loop
      HubState = HUB_SHOP;
      break;
    case SPOT_SHRINE:
      HubState = HUB_SHRINE;
      break;
    case SPOT_HOME:
      gHubFlags.endingRefused = 0;
      HubState = HUB_HOME;
      break;
    case SPOT_OPPONENTS: HubState = HUB_OPPONENTS; break;
    case SPOT_CHAPTER:
      // Only a drawn spot starts its chapter: one reached by the keys while
      // hidden would move the story back or past chapters not yet played.
      if (ChapterSpotShown(spot.chapter)) StartChapterFromMap(spot.chapter);
      break;
    default: break;
  }
}

}  // namespace

void SetMapWalkTarget() {
  const int32_t id = FrameInput.hoveredButton;
  if (!HasTarget(id)) return;
  MapWalker& w = gMapWalker;
  w.targetSpot = id;
  w.targetX = kSpots[id].targetX;
  w.targetY = kSpots[id].targetY;
}

void StepMapWalker() {
  MapWalker& w = gMapWalker;
  const double theta = std::atan2(static_cast<double>(w.targetY - w.y), static_cast<double>(w.targetX - w.x));
  const int32_t dx = std::abs(static_cast<int32_t>(10.0 * std::cos(theta)));
  const int32_t dy = std::abs(static_cast<int32_t>(10.0 * std::sin(theta)));
  if (w.targetSpot == 0) return;
  // Each axis keeps the direction from the last arrival point, so a walker
  // that passes its target keeps going the same way.
  if (w.targetX != w.lastArrivalX) w.x += w.targetX > w.lastArrivalX ? dx : -dx;
  if (w.targetY != w.lastArrivalY) w.y += w.targetY > w.lastArrivalY ? dy : -dy;
}

void DrawMapWalker() {
  MapWalker& w = gMapWalker;
  const int32_t srcX = w.animation <= 10 ? 0 : (w.animation <= 20 ? 32 : 64);
  DrawPicturePart(w.x, w.y, srcX, 0, 32, 64, ImageHandleOf(kPartnerFigure), 1, 0);
  DrawPicturePart(w.x + 32, w.y, srcX, 0, 32, 64, ImageHandleOf(kHeroineFigure), 1, 0);
  w.animation = w.animation >= 30 ? 0 : w.animation + 1;
}

// ---------------------------------------------------------------------------
// 4. RunAdventureMap
// ---------------------------------------------------------------------------

void RunAdventureMap() {
  StepMapWalker();
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  // The keys pick any spot id, drawn or not. The key cursor becomes the
  // hovered id only when a key moved it: were it written every frame, it
  // would overwrite the spot under the pointer in the very frame of a click
  // (buttons take the pointer only in frames without an event).
  const int32_t event = FrameInput.event;
  if (event == INPUT_DOWN || event == INPUT_UP) {
    FrameInput.keyCursor += event == INPUT_DOWN ? 1 : -1;
    WaitMilliseconds(300);
    if (FrameInput.keyCursor >= kSpotIds) FrameInput.keyCursor = 0;
    if (FrameInput.keyCursor < 0) FrameInput.keyCursor = kSpotIds - 1;
    FrameInput.hoveredButton = FrameInput.keyCursor;
  }

  DrawPicture(0, 0, ImageHandleOf(kMapPicture), 1);
  for (int32_t id = 4; id < kSpotIds; ++id) {
    const MapSpot& s = kSpots[id];
    if (s.picture == 0) continue;
    if (s.action == SPOT_CHAPTER) {
      if (ChapterSpotShown(s.chapter)) DrawSheetButton(s.picture, s.drawX, 50, s.drawY, s.sheetY, 70, id);
    } else {
      DrawSheetButton(s.picture, s.drawX, 70, s.drawY, s.sheetY, 70, id);
    }
  }
  DrawMapWalker();

  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton >= 4) SetMapWalkTarget();

  MapWalker& w = gMapWalker;
  // A spot lit, or walked to: what it opens on arrival, a chapter's script's
  // first slide or a screen (the walker may already stand on the spot
  // clicked, and arrive in the frame of the click).
  for (int32_t id : {FrameInput.hoveredButton, w.targetSpot}) {
    if (id < 4 || id >= kSpotIds) continue;
    const MapSpot& spot = kSpots[id];
    if (spot.action == SPOT_CHAPTER && ChapterSpotShown(spot.chapter)) {
      ReadyScriptFirstLine(spot.chapter + 1);
      break;
    }
    if (ScreenOf(spot) != READY_SCENE_COUNT) {
      ReadyScene(ScreenOf(spot));
      break;
    }
  }
  if (w.targetSpot == 0) return;
  const MapSpot& target = kSpots[w.targetSpot];
  if (!target.arrives) return;
  if (w.x < target.pointX - 10 || w.x > target.pointX + 10 || w.y < target.pointY - 10 || w.y > target.pointY + 10)
    return;
  w.lastArrivalX = target.pointX;
  w.lastArrivalY = target.pointY;
  w.targetSpot = 0;
  ArriveAt(target);
}

// ---------------------------------------------------------------------------
// 5. Starting a chapter
// ---------------------------------------------------------------------------

bool StartChapterFromMap(int32_t chapter) {
  // Past the ending the spots replay finished chapters: the chapter's
  // script moves the chapter (and its match the money), and the finished
  // story comes back when it hands over, as after the replay page.
  const bool replay = StoryChapterCopies[STORY_COPY_HUB] >= 11;
  if (replay) HoldProgressForReplay();
  if (!OpenScriptById(chapter + 1)) {  // the hub stays on the map
    if (replay) RestoreProgressAfterReplay();
    return false;
  }
  SetStoryChapterEverywhere(chapter);
  StartScriptPlayback();
  gHubFlags.scriptStarted = 1;
  return true;
}
