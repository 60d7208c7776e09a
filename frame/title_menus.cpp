// The title scene's loop and its two title pages.
#include "frame/title_menus.h"

#include <cstdint>
#include <iterator>

#include "frame/data_files.h"
#include "archive/file_layer.h"
#include "frame/frame_state.h"
#include "frame/free_match_setup.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/scene_entries.h"
#include "frame/save_notice.h"
#include "frame/save_screens.h"
#include "frame/save_slots.h"
#include "frame/scene_ready.h"
#include "frame/settings.h"
#include "match/items.h"
#include "platform/kit.h"

namespace {

// The full title page's buttons, top to bottom: picture id and button id.
struct TitleButton { int32_t image; int id; };
constexpr TitleButton kTitleButtons[] = {{166, 3}, {167, 4}, {143, 6}, {168, 7}, {157, 8}, {144, 9}, {18, 10}};

void DrawTitleBackground() {
  LoadCatalogueImage(2);
  LoadCatalogueImage(176);
  DrawPicture(0, 0, ImageHandleOf(2), 1);
  DrawPicture(450, 50, ImageHandleOf(176), 1);
}

void CallMenuPage() {
  switch (MenuPageId) {
    case MENU_TITLE: RunTitleMenu(); break;
    case MENU_CHARACTER_GRID: RunCharacterGrid(); break;
    case MENU_FREE_MATCH_SETUP: RunFreeMatchSetup(); break;
    case MENU_EXTRAS: RunExtrasScreen(); break;
    case MENU_GALLERY: RunGallery(); break;
    case MENU_EVENT_REPLAY: RunEventReplayScreen(); break;
    case MENU_STORY_MODE: RunStoryModeChoice(); break;
    case MENU_SHORT_TITLE: RunShortTitleMenu(); break;
    default: break;  // 6, 8, 9 and others: an empty page
  }
}

// A click acts like confirm, on the id that was lit at the frame's start.
bool ConfirmedThisFrame() {
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  return FrameInput.event == INPUT_CONFIRM;
}

void (*gAfterNextFrame)() = nullptr;
bool gFrameShownSinceTask = false;

void RunPendingTitleTask() {
  if (!gAfterNextFrame) return;
  void (*task)() = gAfterNextFrame;
  gAfterNextFrame = nullptr;
  task();
}

}  // namespace

void PrepareTitlePictures() {
  // Largest first: the workers take them in this order.
  int32_t ids[3 + std::size(kTitleButtons)] = {2, 176, 3};
  int n = 3;
  for (const TitleButton& b : kTitleButtons) ids[n++] = b.image;
  PrepareCatalogueImages(ids, n);
}

bool RunTitleLoopFrame() {
  // Run as the next frame begins rather than at the end of the shown one,
  // whose return is where a frame's time is measured.
  if (gFrameShownSinceTask) RunPendingTitleTask();
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  MoveKeyCursor();
  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  if (PumpMessages() == -1) {
    if (MenuPageId == MENU_EXTRAS) CloseExtrasScreen();
    SceneId = SCENE_QUIT;
    return false;
  }
  // A page of the previous frame handed over: leave without drawing.
  if (SceneId != SCENE_TITLE) return false;
  const int32_t page = MenuPageId;
  CallMenuPage();
  if (MenuPageId != page || SceneId != SCENE_TITLE) BeginPage();
  DrawMouseCursor();
  PresentFrame();
  gFrameShownSinceTask = true;
  // Over the first title frame, so the player sees where it is said.
  if (TakeReadOnlyFolderNotice()) ShowReadOnlyFolderNotice();
  return true;
}

void AfterNextTitleFrame(void (*task)()) {
  gAfterNextFrame = task;
  gFrameShownSinceTask = false;
}

namespace {

int32_t gArrivalPage = 0;  // 0: the title's first page

// The free match's picks and answers belong to the visit that made them: a
// new visit starts from the mode choice with no faces picked and no
// question up.
void ForgetFreeMatchChoices() {
  ResetGridPicks();
  FreeMatchSetupRecord& s = FreeMatchSetup;
  s.modeOption = 0;
  s.seatOption = 0;
  s.step = SETUP_STEP_MODE;
  s.gridSetupMode = 0;
  s.leave = 0;
}

}  // namespace

void AskTitleArrivalPage(int32_t page) { gArrivalPage = page; }

void EnterTitleScene() {
  // Whatever led back here, the title's pages draw the game's own pictures
  // (an episode left by the title had the add-on ones on) and the live
  // progress is the story's, not an unfinished event replay's.
  AddonPictureMode = 0;
  RestoreProgressAfterReplay();
  TakeStorylessReplayEnd();  // left by the title: the title is where it ends
  // Every way here (タイトルへ on the hub, the lost screen, the message
  // window, the standings) opens the first page as a new visit finds it,
  // never the page the player left the title from.
  MenuPageId = gArrivalPage != 0 ? gArrivalPage : (EditionFlag == 1 ? MENU_SHORT_TITLE : MENU_TITLE);
  gArrivalPage = 0;
  ForgetFreeMatchChoices();
  FrameInput.hoveredButton = 0;
  FrameInput.keyCursor = 0;
}

void RunTitleLoop() {
  EnterTitleScene();
  while (RunTitleLoopFrame()) {
  }
  // Left before a second frame (the window closed at once): what waited for
  // it is not left for a later visit, where it would come out of place.
  RunPendingTitleTask();
}

void RunTitleMenu() {
  FrameInput.buttonCount = 8;  // ids 3..10; 5 has no button
  DrawTitleBackground();
  int y = 250;
  for (const TitleButton& b : kTitleButtons) {
    DrawImageButton(b.image, 550, 200, y, 40, b.id);
    y += 50;
  }
  // What a button opens is made ready while it is lit, so that the first
  // frame of the page (or the rules book, which opens inside the frame of
  // its click) only draws.
  switch (FrameInput.hoveredButton) {
    case 3: ReadyScene(READY_STORY_MODE_CHOICE); break;
    case 4: ReadyScene(READY_LOAD_PAGE); break;
    case 6: ReadyScene(READY_EXTRAS); break;
    case 7: ReadyScene(READY_RULES_BOOK); break;
    case 8: ReadyScene(READY_FREE_MATCH_SETUP); break;
    case 10: ReadyScene(READY_EXTRA_SCENARIOS); break;
    default: break;
  }

  if (FrameInput.mouseX < 550 || FrameInput.mouseX > 750 || FrameInput.mouseY < 250 ||
      FrameInput.mouseY > 600)
    PointerOffButtons();

  if (!ConfirmedThisFrame() || FrameInput.keyCursor < 3) return;
  switch (FrameInput.keyCursor) {
    case 3:  // new story
      EventReplayMode = 0;
      OpenStoryModeChoice();
      break;
    case 4:  // continue: the load page, on the four-seat network defaults
      EventReplayMode = 0;
      NetSetupPage = 1;
      NetFourSeatFlag = 1;
      NetPlayerCount = 4;
      NetSetupEntryFlag = 1;
      LoadScreenFromTitle = 1;
      SceneId = SCENE_LOAD_PROGRESS;
      break;
    case 6:
      InitExtrasScreen();
      MenuPageId = MENU_EXTRAS;
      break;
    case 7:
      RunRulesBookViewer();
      break;
    case 8:
      MenuPageId = MENU_FREE_MATCH_SETUP;
      break;
    case 9:
      SceneId = SCENE_QUIT;
      break;
    case 10:
      OpenExtraScenarioSelect();
      break;
    default:
      break;
  }
}

void RunShortTitleMenu() {
  FrameInput.buttonCount = 4;  // ids 3..6
  DrawTitleBackground();
  DrawImageButton(166, 550, 200, 300, 40, 3);
  DrawImageButton(143, 550, 200, 400, 40, 4);
  DrawImageButton(144, 550, 200, 500, 40, 5);
  if (FrameInput.hoveredButton == 3) ReadyScriptStart(true);
  if (FrameInput.hoveredButton == 4) ReadyScene(READY_EXTRAS);

  if (!ConfirmedThisFrame()) return;
  switch (FrameInput.keyCursor) {
    case 3:  // straight into the fourth special episode
      ClearScriptTables();
      SetMatchStageId(0);
      AddonPictureMode = 1;
      SetSpecialEpisodeCopies(4);
      SetStoryLoadModeCopies(1);
      DataFileStream = OpenStreamFile("txt\\SYARU2YAYO.txt", 0);
      StoryProgress.slot = 0;
      StoryProgress.scriptId = 23;
      ParseScriptFile();
      ScriptActive = 1;
      StartScriptPlayback();
      SceneId = SCENE_SCRIPT;
      break;
    case 4:
      InitExtrasScreen();
      MenuPageId = MENU_EXTRAS;
      break;
    case 5:
      SceneId = SCENE_QUIT;
      break;
    default:
      break;
  }
}
