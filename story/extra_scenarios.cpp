// The extra-scenario select and the event replay page.
//
// Sections
//   1. Opening a script from either menu
//   2. The extra-scenario select
//   3. The event replay page
#include "story/extra_scenarios.h"

#include <array>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/save_slots.h"
#include "frame/scene_ready.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "frame/title_menus.h"
#include "lessons/lesson_board.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "story/hub_state.h"
#include "story/script_state.h"
#include "story/shop.h"

ExtraScenarioSelectRecord ExtraScenarioSelect;

// ---------------------------------------------------------------------------
// 1. Opening a script from either menu
// ---------------------------------------------------------------------------

namespace {

// A script that cannot be opened leaves the player on the menu.
bool PlayScript(int32_t scriptId) {
  if (!OpenScriptById(scriptId)) return false;
  StartScriptPlayback();
  SceneId = SCENE_SCRIPT;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. The extra-scenario select
// ---------------------------------------------------------------------------

namespace {

constexpr int32_t kSelectMusic = 1;
constexpr int32_t kBackground = 182;     // "STBACKG.png"
constexpr int32_t kLessonCells = 307;    // "BTDNANAMIEX.png"
constexpr int32_t kLessonFrame = 308;    // "ADVNNMSEL.png"
constexpr int32_t kEpisodeFrame = 177;   // "CSELECTR.png"
constexpr int32_t kBackButton = 3;
constexpr int32_t kShopButton = 16;
constexpr int32_t kLastId = 16;

struct EpisodeButton {
  int32_t id, x, character, pack;  // offered only with the pack that holds its pictures
  int32_t scriptId;
};
constexpr EpisodeButton kEpisodes[] = {
    {4, 50, 51, ADDON_SUZUNA, 12},
    {5, 200, 52, ADDON_MIO, 13},
    {14, 350, 59, ADDON_MIZUHO, 22},
    {15, 500, 60, ADDON_YAYOI, 23},
};

std::array<uint8_t, kLastId + 1> shownThisFrame{};

void Button(int32_t picture, int x, int width, int y, int height, int32_t id) {
  DrawImageButton(picture, x, width, y, height, id);
  shownThisFrame[id] = 1;
}

void DrawSelect() {
  shownThisFrame.fill(0);
  DrawPicture(0, 0, ImageHandleOf(kBackground), 0);
  if (ExtraScenarioSelect.lessonButtons) {
    for (int32_t k = 0; k < 8; ++k) {
      const int x = 50 + 200 * (k % 4);
      const int y = k < 4 ? 50 : 200;
      DrawPicturePart(x, y, 100 * k, 0, 100, 100, ImageHandleOf(kLessonCells), 1, 0);
      Button(kLessonFrame, x, 100, y, 100, 6 + k);
    }
  }
  Button(0, 720, 75, 570, 30, kBackButton);
  for (const EpisodeButton& e : kEpisodes) {
    if (e.pack != 0 && AddonPacks.extraUnlock[e.pack] != 1) continue;
    // Episodes 1 and 2 are offered without their packs, and so without faces.
    const int32_t face = GetCharacterFaceMedium(e.character, 4);
    if (face != kNoFace) DrawPicture(e.x, 450, face, 1);
    Button(kEpisodeFrame, e.x, 100, 450, 100, e.id);
  }
  DrawPicturePart(650, 450, 800, 0, 100, 100, ImageHandleOf(kLessonCells), 1, 0);
  Button(kEpisodeFrame, 650, 100, 450, 100, kShopButton);
}

// One frame of the select's shop; its back button starts the select afresh.
bool ShopFrame() {
  if (PumpMessages() == -1) {
    SceneId = SCENE_QUIT;
    return false;
  }
  RunShopScreen();
  // The shop's back (its id 3) lit: the select it starts again, its music
  // opened anew.
  if (FrameInput.hoveredButton == 3) ReadyScene(READY_EXTRA_SCENARIOS);
  DrawMouseCursor();
  PresentFrame();
  if (ShopLeaveFlag == 1) {
    ExtraScenarioSelect.inShop = 0;
    BeginExtraScenarioSelect();
  }
  return true;
}

}  // namespace

void ReadyEpisodeFaces() {
  const ReadyingGets gets;
  for (const EpisodeButton& e : kEpisodes)
    if (e.pack == 0 || AddonPacks.extraUnlock[e.pack] == 1) ReadyPictureHandle(GetCharacterFaceMedium(e.character, 4));
}

void OpenExtraScenarioSelect() {
  SetStoryMoneyEverywhere(30000);
  // Every chapter's row, and those of the installed packs.
  UnlockShopRowsForChapter(9);
  FrameInput.hoveredButton = 0;
  SceneId = SCENE_EXTRA_SCENARIOS;
}

void BeginExtraScenarioSelect() {
  FrameInput.hoveredButton = 0;
  FrameInput.keyCursor = 0;
  // The script screen's pictures (this screen's among them) and what a
  // playback start sets, without showing a line: the script tables may hold
  // any script, whose first line's events must not run here.
  LoadScriptScreenImages();
  TilesFaceUp = 1;
  ScriptPlayer.currentLine = 0;
  ScriptPlayer.commandBackgroundId = 0;
  ScriptActive = 0;
  FrameInput.event = INPUT_NONE;
  LessonBoardMode = BOARD_DEMO;
  ExtraScenarioSelect.lessonButtons = 1;
  ExtraScenarioSelect.inShop = 0;
  ShopLeaveFlag = 0;
  PlayBgm(kSelectMusic);
}

bool ExtraScenarioSelectFrame() {
  if (ExtraScenarioSelect.inShop) return ShopFrame();
  FrameInputState& in = FrameInput;
  in.event = INPUT_NONE;
  PollInputEvent();
  // The keys reach every id, drawn or not; the key cursor becomes the
  // hovered id only when a key moved it, so the button under the pointer
  // is not overwritten in the frame of a click.
  if (in.event == INPUT_DOWN || in.event == INPUT_UP) {
    in.keyCursor += in.event == INPUT_DOWN ? 1 : -1;
    WaitMilliseconds(300);
    if (in.keyCursor > kLastId) in.keyCursor = 0;
    if (in.keyCursor < 0) in.keyCursor = kLastId;
    in.hoveredButton = in.keyCursor;
  }
  ClearDrawTarget(nullptr);
  GetMousePosition(&in.mouseX, &in.mouseY);
  DrawSelect();
  if (PumpMessages() == -1) {
    SceneId = SCENE_QUIT;
    return false;
  }

  if (in.event == INPUT_CLICK) in.event = INPUT_CONFIRM;
  const int32_t id = in.hoveredButton;
  // What the lit button opens is decoded meanwhile: a lesson's or an
  // episode's first slide, or the title.
  if (id == kShopButton && shownThisFrame[id]) ReadyScene(READY_SHOP);
  if (id >= kBackButton && id <= kLastId && shownThisFrame[id] && id != kShopButton) {
    bool episode = false;
    int32_t scriptId = id + 8;
    for (const EpisodeButton& e : kEpisodes)
      if (e.id == id) {
        episode = true;
        scriptId = e.scriptId;
      }
    if (id == kBackButton)
      ReadyScene(READY_TITLE);
    else
      ReadyScriptFirstLine(scriptId, episode);
  }
  // Only a button on the screen acts: the keys cannot open an episode whose
  // pack is not installed.
  if (in.event == INPUT_CONFIRM && id >= kBackButton && id <= kLastId && shownThisFrame[id]) {
    if (id == kBackButton) {
      in.hoveredButton = 0;
      AddonPictureMode = 0;
      MenuPageId = MENU_TITLE;
      SceneId = SCENE_TITLE;
      return false;
    }
    if (id == kShopButton) {
      AddonPictureMode = 0;
      ShopLeaveFlag = 0;
      in.hoveredButton = 0;
      ExtraScenarioSelect.inShop = 1;
    } else {
      int32_t scriptId = id + 8;  // lessons: buttons 6..13 are scripts 14..21
      for (const EpisodeButton& e : kEpisodes)
        if (e.id == id) scriptId = e.scriptId;
      if (PlayScript(scriptId)) return false;
    }
  }
  DrawMouseCursor();
  PresentFrame();
  return true;
}

void RunExtraScenarioSelect() {
  BeginExtraScenarioSelect();
  while (ExtraScenarioSelectFrame()) {
  }
}

// ---------------------------------------------------------------------------
// 3. The event replay page
// ---------------------------------------------------------------------------

namespace {

constexpr int32_t kReplayPanel = 84;       // "BUYSERI.png"
constexpr int32_t kReplayBackdrop = 174;   // "シーンリプレイBACK.jpg"
constexpr int32_t kReplayBackground = 48;  // PictureCatalogue
constexpr int32_t kOpeningId = 3;          // no button: the keys reach it
constexpr int32_t kReplayBack = 17;

// The extras page showed every chapter through the hub's copy alone; the
// copy goes back to the story's own chapter before anything else reads it.
void RestoreHubChapterCopy() { StoryChapterCopies[STORY_COPY_HUB] = StoryProgress.chapter; }

// Buttons 13..16 replay the episodes 2, 1, 3 and 4.
constexpr int32_t kReplayEpisodeScript[4] = {13, 12, 22, 23};

// The script a replay button plays: the opening, a chapter or an episode.
int32_t ReplayScript(int32_t id) {
  if (id == kOpeningId) return 1;
  return id <= 12 ? id - 2 : kReplayEpisodeScript[id - 13];
}

}  // namespace

void DrawEventReplayComment() { DrawOpponentPanel(EventReplayCommentTable); }

void ReopenEventReplayPage() {
  StoryChapterCopies[STORY_COPY_HUB] = 10;  // the list shows every chapter, as from the extras page
  AskTitleArrivalPage(MENU_EVENT_REPLAY);
  FrameInput.hoveredButton = 0;
  SceneId = SCENE_TITLE;
}

void ReadyEventReplayPage() {
  const ReadyingGets gets;
  const uint8_t kind = CurrentPictureKind;
  const int32_t found = LastFoundCataloguePosition;
  CurrentPictureKind = 0;
  ReadyPictureHandle(GetPicture(kReplayBackground));
  ReadyPictureHandle(LoadCharacterStanding(1, 4));
  CurrentPictureKind = kind;
  LastFoundCataloguePosition = found;
  // The list shows every chapter (the extras page's click sets it so).
  ReadyOpponentButtonFaces(10);
}

void RunEventReplayScreen() {
  LoadCatalogueImage(kReplayPanel);
  LoadCatalogueImage(kReplayBackdrop);
  FrameInput.buttonCount = kReplayBack - 2;  // ids 3..17 for the keys
  CurrentPictureKind = 0;
  DrawPicture(0, 0, GetPicture(kReplayBackground), 1);
  DrawPicture(300, 0, SetSpeakerPicture(1, 4), 1);
  DrawOpponentButtons();
  DrawEventReplayComment();
  DrawImageButton(0, 720, 75, 570, 30, kReplayBack);
  // The opening has no button of its own: the keys still stop on its id,
  // the only way to choose it.
  FrameInput.buttonsDrawn.set(kOpeningId);

  // A replay lit: the background its script's first slide starts from.
  const int32_t lit = FrameInput.hoveredButton;
  if (lit == kOpeningId || (lit != kReplayBack && OpponentButtonShown(lit))) ReadyScriptFirstLine(ReplayScript(lit), lit >= 13);
  if (lit == kReplayBack) ReadyScene(READY_EXTRAS);

  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (FrameInput.event != INPUT_CONFIRM) return;
  const int32_t id = FrameInput.hoveredButton;
  if (id == kReplayBack) {
    RestoreHubChapterCopy();
    EventReplayMode = 0;  // no replay left running: the story's matches play again
    InitExtrasScreen();
    MenuPageId = MENU_EXTRAS;
    FrameInput.hoveredButton = 0;
    return;
  }
  if (id != kOpeningId && !OpponentButtonShown(id)) return;
  // The chapters write every copy of the chapter: the live progress is held
  // and comes back when the replay hands over.
  RestoreHubChapterCopy();
  HoldProgressForReplay();
  EventReplayMode = 1;  // each replay, also one chosen again after another
  if (!PlayScript(ReplayScript(id))) DropHeldReplayProgress();
}
