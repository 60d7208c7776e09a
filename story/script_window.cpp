// The backlog and the in-story save, load and settings dialog that the side
// buttons of the message window open.
//
// Sections:
//   1. Records and shared steps
//   2. Backlog
//   3. In-story dialog: opening it and its loop
//   4. Save and load pages
#include "story/script_window.h"

#include <cstring>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/save_notice.h"
#include "frame/save_screens.h"
#include "frame/save_slots.h"
#include "frame/scene_ready.h"
#include "frame/settings.h"
#include "platform/kit.h"
#include "story/script_state.h"

// ---------------------------------------------------------------------------
// 1. Records and shared steps
// ---------------------------------------------------------------------------
ScriptDialogRecord ScriptDialog;
int32_t BacklogEntryLines[5] = {-1, -1, -1, -1, -1};
void (*ScriptWindowFrameHook)() = nullptr;

namespace {

constexpr int kBacklogEntries = 5;
constexpr int kBacklogRowWidth = 56;

void ReadPointer() {
  int mx = 0, my = 0;
  GetMousePosition(&mx, &my);
  FrameInput.mouseX = mx;
  FrameInput.mouseY = my;
}

// The press that closed a dialog is let go in the scene's next frames;
// neither its held frames nor its release may count as a second click on
// whatever side button now lies under the pointer.
void ForgetClosingPress() {
  BeginPage();
  FrameInput.event = INPUT_NONE;
}

// The last line the backlog may show: the script's own text, never the end
// marker or the empty rest of the table.
int32_t LastReadableLine() {
  int32_t last = ScriptLineCount - 1;
  if (ScriptEndTextLine >= 0 && ScriptEndTextLine - 1 < last) last = ScriptEndTextLine - 1;
  if (last > kScriptLineCapacity - 1) last = kScriptLineCapacity - 1;
  return last;
}

// The backlog pages over the lines the player has been shown, newest first.
bool WasShown(int32_t line) {
  return line >= 0 && line <= LastReadableLine() && ScriptLineShown[line] == 1;
}

// The newest shown line at or before `line`; -1 when there is none.
int32_t ShownAtOrBefore(int32_t line) {
  if (line > LastReadableLine()) line = LastReadableLine();
  while (line >= 0 && !WasShown(line)) --line;
  return line;
}

int32_t ShownBefore(int32_t line) { return line <= 0 ? -1 : ShownAtOrBefore(line - 1); }

// The oldest shown line after `line`; -1 when there is none.
int32_t ShownAfter(int32_t line) {
  for (int32_t l = line + 1; l <= LastReadableLine(); ++l)
    if (WasShown(l)) return l;
  return -1;
}

void TakeSpriteOf(int32_t line) {
  if (line < 0 || line >= kScriptLineCapacity) return;
  ScriptPlayerState.speakerCharacter = ScriptLines[line].spriteCharacter;
  ScriptPlayerState.speakerPose = ScriptLines[line].spritePose;
  ScriptPlayer.faceHandle = GetSpeakerFace();
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. Backlog
// ---------------------------------------------------------------------------
int32_t SplitScriptLineForBacklog(int32_t line) {
  if (line < 0 || line >= kScriptLineCapacity) return SplitScriptRows("", kBacklogRowWidth);
  return SplitScriptRows(ScriptLines[line].text, kBacklogRowWidth);
}

void DrawBacklogText(int y, int32_t length) {
  DrawPicture(0, y, ImageHandleOf(37), 1);
  const ColorValue white = MakeColorValue(255, 255, 255);
  const int rows = length <= 50 ? 1 : length <= 101 ? 2 : 3;
  for (int r = 1; r <= rows; ++r)
    DrawTextWithFont(130, y + 5 + 30 * (r - 1), MessageRows[r], white, FontSet.messageFont, 0);
}

void RunBacklog() {
  // Opened right after an interlude hands back, the current line is the
  // resume line, which was never shown: the newest entry is the line the
  // window still shows.
  const int32_t newest = ShownAtOrBefore(ScriptPlayer.backlogLine);
  if (newest >= 0) ScriptPlayer.backlogLine = newest;
  SetDefaultFontSize(22);
  FrameInput.hoveredButton = 0;
  while (BacklogFrame()) {
  }
}

bool BacklogFrame() {
  if (ScriptWindowFrameHook) ScriptWindowFrameHook();
  ScriptPlayerRecord& p = ScriptPlayer;
  FrameInputState& in = FrameInput;
  ClearDrawTarget(nullptr);
  in.event = INPUT_NONE;
  PollInputEvent();
  in.buttonCount = 3;
  if (PumpMessages() == -1) {
    ScriptActive = 0;
    return false;
  }
  MoveKeyCursor();

  // Newest at the bottom, up to four older shown lines above it.
  int32_t entry[kBacklogEntries + 1];
  entry[0] = WasShown(p.backlogLine) ? p.backlogLine : ShownAtOrBefore(p.backlogLine);
  for (int i = 1; i <= kBacklogEntries; ++i) entry[i] = entry[i - 1] < 0 ? -1 : ShownBefore(entry[i - 1]);
  for (int i = 0; i < kBacklogEntries; ++i) {
    const int32_t line = entry[i];
    BacklogEntryLines[i] = line;
    if (line < 0) continue;
    TakeSpriteOf(line);
    const int32_t length = SplitScriptLineForBacklog(line);
    if (i == 0) DrawPicture(0, 0, ImageHandleOf(36), 1);
    const int y = 480 - 120 * i;
    DrawBacklogText(y, length);
    // A narration line's speaker has no face: its panel stays empty.
    if (p.faceHandle != kNoFace) DrawPictureStretched(5, y + 5, 125, y + 115, p.faceHandle, 1);
  }

  ReadPointer();
  // Older while a shown line lies before the oldest entry.
  const bool olderShown = entry[kBacklogEntries] >= 0;
  DrawSheetButton(38, 750, 50, 500, 0, 100, 3);
  if (olderShown) DrawSheetButton(38, 750, 50, 300, 100, 100, 4);
  DrawSheetButton(38, 750, 50, 400, 200, 100, 5);

  if (in.event == INPUT_CLICK) in.event = INPUT_CONFIRM;
  if (in.event == INPUT_CONFIRM) {
    const int32_t id = in.hoveredButton;
    if (id == 3) {
      CloseBacklog();
      return false;
    }
    if (id == 4 && olderShown) {
      p.backlogLine = entry[kBacklogEntries - 1];
      in.hoveredButton = 0;
    } else if (id == 5) {
      // Four shown lines on, no further than the newest: lines not shown
      // yet are not the backlog's to tell.
      int32_t line = entry[0] >= 0 ? entry[0] : p.backlogLine;
      for (int step = 0; step < kBacklogEntries - 1; ++step) {
        const int32_t next = ShownAfter(line);
        if (next < 0) break;
        line = next;
      }
      p.backlogLine = line;
      in.hoveredButton = 0;
    }
  }
  DrawMouseCursor();
  PresentFrame();
  return true;
}

void CloseBacklog() {
  SetMousePosition(400, 300);
  SetDefaultFontSize(22);
  const int32_t line = ScriptPlayer.currentLine;
  TakeSpriteOf(line);
  if (line >= 0 && line < kScriptLineCapacity)
    SplitScriptRows(ScriptLines[line].text, ScriptPlayer.faceMode ? 56 : 60);
  ForgetClosingPress();
}

// ---------------------------------------------------------------------------
// 3. In-story dialog: opening it and its loop
// ---------------------------------------------------------------------------
void OpenScriptSaveDialog() {
  // A replay plays a chapter over the live story: a slot of it would hold
  // the replayed chapter as the story's progress. Nothing is written.
  if (ReplayHoldsProgress()) {
    ShowReplayNotSavedNotice();
    ForgetClosingPress();
    return;
  }
  ScriptDialog.dialogBack = 0;
  ScriptDialog.dialogTitle = 0;
  ScriptDialog.dialogEnd = 0;
  LocalDateTime now{};
  if (GetLocalDateTime(&now) == 0) {
    StoryProgress.year = now.year;
    StoryProgress.month = now.month;
    StoryProgress.day = now.day;
    StoryProgress.hour = now.hour;
    StoryProgress.minute = now.minute;
    StoryProgress.second = now.second;
  }
  SetStoryMoney(StoryMoneyCopies[STORY_COPY_SCRIPT]);
  const int32_t line = ScriptPlayer.currentLine;
  StoryProgress.line = line;
  // The caption is kept apart from the typewriter's row, which still has
  // to show the partly typed line when the dialog closes.
  SaveCaptionText[0] = '\0';
  if (line >= 0 && line < kScriptLineCapacity) {
    std::strncpy(SaveCaptionText, ScriptLines[line].text, kSlotCaptionSize - 1);
    SaveCaptionText[kSlotCaptionSize - 1] = '\0';
  }
  LoadCatalogueImage(56);
  // The scene has drawn its background, sprite, typed text and side panel
  // so far this frame: that is the slot's picture.
  // A failed capture fails the saves of this dialog (the notice shows).
  CaptureScreenForSave();

  ScriptDialog.page = DIALOG_SAVE;
  ScriptDialog.keyCursor = 0;
  // The press on the save button is still held as the page opens over it:
  // it must not save into the slot that lies under the pointer.
  BeginPage();
  FrameInput.event = INPUT_NONE;
  FrameInput.buttonCount = 23;
  RunScriptSaveLoadDialog();
}

void OpenScriptLoadDialog() {
  LoadCatalogueImage(69);
  ScriptDialog.dialogBack = 0;
  ScriptDialog.dialogTitle = 0;
  ScriptDialog.dialogEnd = 0;
  ScriptDialog.keyCursor = 0;
  BeginPage();  // the load button's press loads nothing
  FrameInput.event = INPUT_NONE;
  ScriptDialog.page = DIALOG_LOAD;
  FrameInput.buttonCount = 23;
  RunScriptSaveLoadDialog();
  // A slot past chapter 1 continues at the hub: the script the load opened
  // is not this scene's to play from the line it had reached.
  if (ScriptActive == 1 && SceneId != SCENE_SCRIPT) ScriptActive = 0;
}

void OpenScriptSettings() {
  static const int32_t kPictures[] = {0, 19, 20, 21, 22, 25, 28};
  for (int32_t id : kPictures) LoadCatalogueImage(id);
  const int32_t openedFrom = ScriptDialog.page;
  FrameInput.buttonCount = 40;
  ScriptDialog.page = DIALOG_SETTINGS;
  // The settings button's id is one of the level cells on the settings
  // page: the press that opened it must not set a level.
  BeginPage();
  RunScriptSaveLoadDialog();
  ScriptDialog.page = openedFrom;
  FrameInput.buttonCount = 23;
  // The settings' back button closes the whole dialog, back to the script.
  if (ScriptActive == 1) ScriptDialog.dialogBack = 1;
}

void RunScriptSaveLoadDialog() {
  while (ScriptDialogFrame()) {
  }
  ForgetClosingPress();
}

bool ScriptDialogFrame() {
  if (ScriptWindowFrameHook) ScriptWindowFrameHook();
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  MoveKeyCursor();
  ScriptDialog.keyCursor = FrameInput.keyCursor;
  ClearDrawTarget(nullptr);
  ReadPointer();

  switch (ScriptDialog.page) {
    case DIALOG_SAVE: RunScriptSavePage(); break;
    case DIALOG_LOAD: RunScriptLoadPage(); break;
    case DIALOG_SETTINGS: RunSoundSettingsScreen(); break;
    default: ScriptDialog.dialogBack = 1; break;
  }

  if (PumpMessages() == -1) {
    ScriptActive = 0;
    SceneId = SCENE_QUIT;
    return false;
  }
  if (ScriptDialog.dialogEnd) {
    ScriptDialog.dialogEnd = 0;
    ScriptActive = 0;
    SceneId = SCENE_QUIT;
    return false;
  }
  if (ScriptActive == 0) return false;  // a load that could not open its script
  if (ScriptDialog.dialogBack) {
    ScriptDialog.dialogBack = 0;
    return false;
  }
  if (ScriptDialog.dialogTitle) {
    SceneId = SCENE_TITLE;
    // The title opens on its menu, not on the page the story was begun from.
    MenuPageId = MENU_TITLE;
    ScriptDialog.dialogTitle = 0;
    ScriptActive = 0;
    return false;
  }
  DrawMouseCursor();
  PresentFrame();
  return true;
}

// ---------------------------------------------------------------------------
// 4. Save and load pages
// ---------------------------------------------------------------------------
namespace {

struct DialogButton {
  int32_t picture;
  int x;
  int y;
  int32_t id;
};
constexpr DialogButton kDialogButtons[] = {
    {65, 500, 0, 21}, {66, 620, 0, 22}, {67, 500, 30, 23}, {68, 620, 30, 24}};

// Settings, title, back and end act the same on both pages.
void ActOnDialogButton(int32_t id) {
  if (id == 21) OpenScriptSettings();
  if (id == 22) ScriptDialog.dialogTitle = 1;
  if (id == 23) ScriptDialog.dialogBack = 1;
  if (id == 24) ScriptDialog.dialogEnd = 1;
}

// The confirmed button of this frame, or 0.
int32_t ConfirmedButton() {
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  return FrameInput.event == INPUT_CONFIRM ? FrameInput.hoveredButton : 0;
}

}  // namespace

void DrawScriptSaveSlots() {
  for (int32_t slot = 1; slot <= 8; ++slot) {
    const int x = slot <= 4 ? 0 : 400;
    const int y = 96 + 126 * ((slot - 1) % 4);
    DrawImageButton(63, x, 400, y, 126, slot + 2);
    DrawSaveDateSlot(slot, x, y);
  }
  for (const DialogButton& b : kDialogButtons) DrawImageButton(b.picture, b.x, 113, b.y, 30, b.id);
  if (FrameInput.hoveredButton == 21) ReadyScene(READY_SOUND_SETTINGS);
}

void RunScriptSavePage() {
  DrawPicture(0, 0, ImageHandleOf(56), 0);
  DrawScriptSaveSlots();
  const int32_t id = ConfirmedButton();
  if (id >= 3 && id <= 10) {
    if (SaveInStorySlot(id - 2) != 0) ShowSaveFailedNotice();
    // The slot's new picture, which the next frame shows.
    ReadySlotThumbnails();
    // One save per click: neither the frames the press is still held nor
    // its release are a second save.
    BeginPage();
    return;
  }
  ActOnDialogButton(id);
}

void RunScriptLoadPage() {
  DrawPicture(0, 0, ImageHandleOf(69), 0);
  DrawScriptSaveSlots();
  // A saved slot lit: the background its script's first slide starts from.
  const int32_t lit = FrameInput.hoveredButton;
  if (lit >= 3 && lit <= 10 && SaveSlotTable[lit - 2].year >= 1) ReadyScriptStart();
  const int32_t id = ConfirmedButton();
  if (id >= 3 && id <= 10) {
    // A slot never saved holds no story: loading it would throw the
    // player's progress away for the opening's.
    if (SaveSlotTable[id - 2].year < 1) return;
    // The slot's script goes on at its saved line; a script that cannot be
    // opened leaves to the title, which ends the dialog.
    SaveSlotLoadIndex = id - 2;
    LoadProgressSlot();
    ScriptDialog.dialogBack = 1;
    return;
  }
  ActOnDialogButton(id);
}
