// Game settings, the extras page and the reduced settings screen.
//
// Sections:
//   1. Settings and the level tables
//   2. Drawing shared by both screens
//   3. Extras page
//   4. Reduced settings screen
#include "frame/settings.h"

#include <cstring>

#include "frame/asset_catalogues.h"
#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "frame/gallery.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/save_notice.h"
#include "frame/save_slots.h"
#include "frame/scene_ready.h"
#include "frame/sound_playback.h"
#include "platform/kit.h"
#include "story/script_window.h"

// ---------------------------------------------------------------------------
// 1. Settings and the level tables
// ---------------------------------------------------------------------------
GameSettingsRecord GameSettings;
int32_t SettingLevelMirror[5];

int32_t FontChoiceIndex = 0;
char InstalledFontNames[kInstalledFontSlots][kFontNameSize];
int32_t InstalledFontCount = 0;
int32_t ExtrasSection = 0;
int32_t ExtrasEditGroup = 0;
int32_t ExtrasEditValue[9];
int32_t ExtrasFrameHover = 0;

namespace {

// Level 1..5 (index 0..4) to its value.
constexpr int32_t kBgmVolume[5] = {0, 8000, 9000, 9500, 10000};
constexpr int32_t kSeVolume[5] = {0, 10, 50, 100, 255};
constexpr int32_t kReValue[5] = {50, 30, 5, 1, 0};
constexpr int32_t kAtValue[5] = {1000, 500, 300, 100, 0};

bool IsLevel(int32_t level) { return level >= 1 && level <= 5; }

// A confirm acts on its press alone: Return still held from the press that
// opened an edit would set the lit level at once, and one still held from
// setting it would open the edit again.
bool gConfirmHeld = true;

// Frames of the page since it opened, and whether the gallery's first page
// is ready to open.
int gExtrasFrames = 0;
bool gGalleryReady = false;

}  // namespace

void ApplyBgmLevel(int32_t level) {
  if (IsLevel(level)) GameSettings.bgmVolume = kBgmVolume[level - 1];
}
void ApplySeLevel(int32_t level) {
  if (IsLevel(level)) GameSettings.seVolume = kSeVolume[level - 1];
}
void ApplyReLevel(int32_t level) {
  if (IsLevel(level)) GameSettings.reValue = kReValue[level - 1];
}
void ApplyAtLevel(int32_t level) {
  if (IsLevel(level)) GameSettings.atValue = kAtValue[level - 1];
}

void SetSettingLevel(int kind, int32_t level) {
  switch (kind) {
    case 1: GameSettings.bgmLevel = level; ApplyBgmLevel(level); break;
    case 2: GameSettings.seLevel = level; ApplySeLevel(level); break;
    case 3: GameSettings.reLevel = level; ApplyReLevel(level); break;
    case 4: GameSettings.atLevel = level; ApplyAtLevel(level); break;
    default: return;
  }
  SettingLevelMirror[kind] = level;
}

void SetDefaultSettings() {
  for (int kind = 1; kind <= 4; ++kind) SetSettingLevel(kind, 3);
}

void ApplyScreenModeSetting() { ChangeWindowMode(GameSettings.fullScreen == 1 ? 0 : 1); }

void ApplyMusicVolumeNow() {
  // Streamed music and every piece kept as a sound: whichever is playing
  // follows the new level at once; the next start sets it again anyway.
  SetCurrentSoundVolume(GameSettings.bgmVolume);
  SetKeptMusicVolume(GameSettings.bgmVolume);
}

// ---------------------------------------------------------------------------
// 2. Drawing shared by both screens
// ---------------------------------------------------------------------------
namespace {

constexpr int32_t kPicBackground = 20;
constexpr int32_t kPicLine = 28;
constexpr int32_t kPicGroupHeaders = 21;
constexpr int32_t kPicLevelCells = 22;
constexpr int32_t kPicLevelButtons = 23;
constexpr int32_t kPicEntrances = 24;
constexpr int32_t kPicBack = 0;
constexpr int32_t kPicApplyFont = 27;
constexpr int32_t kPicFontArrows = 190;
constexpr int32_t kPicScreenCells = 25;
constexpr int32_t kPicScreenButtons = 19;

struct LevelRow {
  int kind;      // 1 BGM, 2 SE, 3 RE, 4 AT
  int x0, y;
  int32_t firstId;
};
constexpr LevelRow kLevelRows[4] = {
    {1, 40, 145, 3}, {2, 430, 145, 8}, {3, 40, 240, 13}, {4, 430, 240, 18}};

void DrawPart(int32_t picture, int x, int y, int srcX, int srcY, int w, int h) {
  LoadCatalogueImage(picture);
  DrawPicturePart(x, y, srcX, srcY, w, h, ImageHandleOf(picture), 1, 0);
}

void DrawWhole(int32_t picture, int x, int y) {
  LoadCatalogueImage(picture);
  DrawPicture(x, y, ImageHandleOf(picture), 1);
}

constexpr int kExtrasFontSize = 18;
ColorValue FontNameColor() { return MakeColorValue(0, 0, 0); }

}  // namespace

void ReadyExtrasFaces() {
  // The page lists the installed Japanese faces, which the face look-ahead
  // does: a player quicker than its start begins it with the hover.
  StartDefaultFontLookAhead();
  // The page shows the chosen face's name in that face: opening the face
  // and rendering its letters is left to a helper meanwhile.
  PrepareInstalledFontName(GameSettings.fontIndex, kExtrasFontSize, FontNameColor());
}

namespace {

void DrawGroupHeader(int x, int y, int row, bool lit) {
  DrawPart(kPicGroupHeaders, x, y, lit ? 144 : 0, row, 144, 40);
}

void DrawLevelRows() {
  for (const LevelRow& r : kLevelRows) {
    for (int k = 1; k <= 5; ++k) {
      int x = r.x0 + 50 * (k - 1);
      bool lit = SettingLevelMirror[r.kind] == k;
      DrawPart(kPicLevelCells, x, r.y, lit ? 50 : 0, 40 * (k - 1), 50, 40);
      DrawImageButton(kPicLevelButtons, x, 50, r.y, 40, r.firstId + k - 1);
    }
  }
}

// A click on a level cell id 3..22; returns false for any other id.
bool ApplyLevelClick(int32_t id) {
  for (const LevelRow& r : kLevelRows) {
    if (id >= r.firstId && id <= r.firstId + 4) {
      SetSettingLevel(r.kind, id - r.firstId + 1);
      if (r.kind == 1) ApplyMusicVolumeNow();
      return true;
    }
  }
  return false;
}

bool Inside(int x, int y, int x1, int y1, int x2, int y2) {
  return x >= x1 && x <= x2 && y >= y1 && y <= y2;
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. Extras page
// ---------------------------------------------------------------------------
void InitExtrasScreen() {
  ReadDataFileAt("DAT\\config.cfg", READ_CONFIG);
  // The page shows what the file holds; the music plays at that level too,
  // also when the file could not take the last change.
  ApplyMusicVolumeNow();
  FontChoiceIndex = GameSettings.fontIndex;

  std::memset(InstalledFontNames, 0, sizeof InstalledFontNames);
  int count = ListInstalledFonts(nullptr, 0, 1);
  if (count < 0) count = 0;
  if (count >= 100) count = kInstalledFontSlots;
  if (count > 0) ListInstalledFonts(&InstalledFontNames[0][0], count, 1);
  InstalledFontCount = count;
  // A saved choice past the fonts installed now names an empty entry.
  if (FontChoiceIndex < 0 || FontChoiceIndex >= count) FontChoiceIndex = 0;

  SetDefaultFontFace(InstalledFontNames[FontChoiceIndex], -1);
  SetDefaultFontSize(kExtrasFontSize);

  ClearDrawTarget(nullptr);
  ExtrasSection = 0;
  ExtrasEditGroup = 0;
  gConfirmHeld = true;  // the Return that opened the page, if it did
  gExtrasFrames = 0;
  gGalleryReady = false;
}

namespace {

// The keyboard's choice inside the edited group is shown on that group's own
// buttons: the level cells of its row, or the screen-mode cells.
int32_t ChoiceToButtonId(int32_t group, int32_t choice) {
  if (choice < 3) return 0;
  if (group >= 2 && group <= 5) return kLevelRows[group - 2].firstId + (choice - 3);
  if (group == 6) return choice == 3 ? 32 : 31;  // 3 full screen, 4 window
  return 0;
}

int32_t ButtonIdToChoice(int32_t group, int32_t id) {
  if (group >= 2 && group <= 5) {
    int32_t first = kLevelRows[group - 2].firstId;
    if (id >= first && id <= first + 4) return id - first + 3;
  }
  if (group == 6 && (id == 31 || id == 32)) return id == 32 ? 3 : 4;
  return 0;
}

int32_t WrapChoice(int32_t choice, int32_t count) {
  int32_t saved = FrameInput.buttonCount;
  FrameInput.buttonCount = count;
  int32_t wrapped = WrapButtonId(choice);
  FrameInput.buttonCount = saved;
  return wrapped;
}

void StepExtrasSection() {
  if (ExtrasEditGroup != 0) return;
  int32_t ev = FrameInput.event;
  if (ev != INPUT_DOWN && ev != INPUT_UP) return;
  ExtrasSection += ev == INPUT_DOWN ? 1 : -1;
  WaitMilliseconds(300);
  ExtrasSection = WrapButtonId(ExtrasSection);
  if (ExtrasSection >= 9) ExtrasSection = 3;
  // On this page the arrows light a group, not a button: nothing else stays
  // lit, and a pointer resting on a cell does not light it again.
  KeysTakeCursor();
  FrameInput.hoveredButton = 0;
  FrameInput.keyCursor = 0;
}

// Every way off the page keeps what was changed on it: the page reads the
// file again when it opens, so a change left unwritten would be undone there.
void WriteSettingsOnLeaving() {
  if (WriteDataFile(WRITE_CONFIG, 9, "DAT\\config.cfg") != 0) ShowSaveFailedNotice();
}

}  // namespace

void CloseExtrasScreen() { WriteSettingsOnLeaving(); }

namespace {

void HandleExtrasClick() {
  FrameInputState& in = FrameInput;
  int32_t id = ExtrasFrameHover;
  if (!ApplyLevelClick(id)) {
    switch (id) {
      case 28:
        WriteSettingsOnLeaving();
        MenuPageId = MENU_GALLERY;
        in.keyCursor = 13;
        break;
      case 29:
        WriteSettingsOnLeaving();
        StoryChapterCopies[STORY_COPY_HUB] = 10;  // the replay list shows every chapter
        EventReplayMode = 1;
        MenuPageId = MENU_EVENT_REPLAY;
        in.keyCursor = 14;
        break;
      case 30:
        MenuPageId = EditionFlag == 1 ? MENU_SHORT_TITLE : MENU_TITLE;
        in.keyCursor = 0;
        in.hoveredButton = 0;
        WriteSettingsOnLeaving();
        break;
      case 31:
      case 32:
        GameSettings.fullScreen = id == 32 ? 1 : 0;
        ApplyScreenModeSetting();
        break;
      case 33:
        GameSettings.fontIndex = FontChoiceIndex;
        break;
      // The arrows wrap over the installed fonts only, never onto an empty entry.
      case 34:
        FontChoiceIndex = InstalledFontCount > 0 ? (FontChoiceIndex + InstalledFontCount - 1) % InstalledFontCount : 0;
        WaitMilliseconds(300);
        in.hoveredButton = 0;
        SetDefaultFontFace(InstalledFontNames[FontChoiceIndex], -1);
        break;
      case 35:
        FontChoiceIndex = InstalledFontCount > 0 ? (FontChoiceIndex + 1) % InstalledFontCount : 0;
        WaitMilliseconds(300);
        in.hoveredButton = 0;
        SetDefaultFontFace(InstalledFontNames[FontChoiceIndex], -1);
        break;
      default:
        break;
    }
  } else if (id >= 8 && id <= 12) {
    in.hoveredButton = 0;
  }
  in.event = INPUT_NONE;
  ExtrasEditGroup = 0;
  WaitMilliseconds(300);
}

// The group stays lit and no cell does: a cell left lit would be read as
// the pointer's choice when the next edit opens.
void EndEdit() {
  FrameInput.event = INPUT_NONE;
  FrameInput.hoveredButton = 0;
  FrameInput.keyCursor = 0;
  ExtrasEditGroup = 0;
  WaitMilliseconds(300);
}

bool LeavesEdit(const FrameInputState& in) {
  return in.event == INPUT_RIGHT_CLICK || in.event == INPUT_CANCEL || IsKeyDown(KEY_ESCAPE) == 1;
}

void StepKeyboardEdit() {
  FrameInputState& in = FrameInput;
  const bool held = gConfirmHeld;
  gConfirmHeld = in.event == INPUT_CONFIRM;
  if (held && in.event == INPUT_CONFIRM) in.event = INPUT_NONE;
  if (ExtrasEditGroup != 0 && LeavesEdit(in)) {
    EndEdit();
    return;
  }
  if (ExtrasEditGroup == 0) {
    if (in.event == INPUT_CONFIRM && ExtrasSection >= 3 && ExtrasSection <= 8) {
      ExtrasEditGroup = ExtrasSection - 1;
      // The choice starts on the cell that is lit now.
      int32_t start = 0;
      if (ExtrasEditGroup >= 2 && ExtrasEditGroup <= 5) start = SettingLevelMirror[ExtrasEditGroup - 1] + 2;
      else if (ExtrasEditGroup == 6) start = GameSettings.fullScreen == 1 ? 3 : 4;
      ExtrasEditValue[ExtrasEditGroup] = start >= 3 && start <= 7 ? start : 0;
      in.hoveredButton = ChoiceToButtonId(ExtrasEditGroup, ExtrasEditValue[ExtrasEditGroup]);
      in.event = INPUT_NONE;
    }
    return;
  }
  int32_t group = ExtrasEditGroup;
  int32_t& choice = ExtrasEditValue[group];
  if (group == 7) {
    if (in.event == INPUT_LEFT || in.event == INPUT_RIGHT) choice = 3;
    if (in.event == INPUT_CONFIRM && choice >= 3) {
      ExtrasSection = 0;
      EndEdit();
    }
    return;
  }
  if (in.event == INPUT_DOWN || in.event == INPUT_UP) {
    choice += in.event == INPUT_DOWN ? 1 : -1;
    WaitMilliseconds(300);
    choice = WrapChoice(choice, group == 6 ? 2 : 5);
    if (choice != 0 && choice < 3) choice = 3;
  } else {
    // Pointing at one of the group's cells picks it too.
    int32_t pointed = ButtonIdToChoice(group, in.hoveredButton);
    if (pointed != 0) choice = pointed;
  }
  in.hoveredButton = ChoiceToButtonId(group, choice);
  if (in.event == INPUT_CONFIRM && choice >= 3) {
    if (group >= 2 && group <= 5) {
      SetSettingLevel(group - 1, choice - 2);
      if (group == 2) ApplyMusicVolumeNow();
    } else if (group == 6) {
      // Only the screen-mode group changes the screen mode.
      GameSettings.fullScreen = choice == 3 ? 1 : 0;
      ApplyScreenModeSetting();
    }
    EndEdit();
  }
}

}  // namespace

void RunExtrasScreen() {
  FrameInputState& in = FrameInput;
  ExtrasFrameHover = in.hoveredButton;
  in.buttonCount = 40;

  StepExtrasSection();
  // The gallery opens from here: its first page is made ready meanwhile, a
  // part a frame from the page's second frame on (the first only draws),
  // then asked again each frame for what was let go.
  // Its button lit: the rest of it now, as a lit button readies its page.
  if (gGalleryReady || ExtrasFrameHover == 28) {
    ReadyGallery();
    gGalleryReady = true;
  } else if (gExtrasFrames > 0) {
    gGalleryReady = ReadyGalleryPart(gExtrasFrames - 1);
  }
  if (ExtrasFrameHover == 29) ReadyScene(READY_EVENT_REPLAY);
  if (gExtrasFrames < 1000) ++gExtrasFrames;

  DrawWhole(kPicBackground, 0, 0);
  DrawWhole(kPicLine, 430, 363);
  DrawGroupHeader(40, 100, 160, ExtrasSection == 3);
  DrawGroupHeader(430, 100, 0, ExtrasSection == 4);
  DrawGroupHeader(40, 195, 80, ExtrasSection == 5);
  DrawGroupHeader(430, 195, 200, ExtrasSection == 6);
  DrawGroupHeader(40, 295, 40, ExtrasSection == 7);
  DrawGroupHeader(430, 295, 120, ExtrasSection == 8);
  DrawLevelRows();

  DrawSheetButton(kPicEntrances, 40, 150, 500, 0, 40, 28);
  if (EditionFlag == 0) DrawSheetButton(kPicEntrances, 200, 150, 500, 80, 40, 29);
  DrawImageButton(kPicBack, 720, 75, 570, 30, 30);
  DrawImageButton(kPicApplyFont, 685, 80, 363, 40, 33);
  DrawSheetButton(kPicFontArrows, 430, 250, 340, 0, 20, 34);
  DrawSheetButton(kPicFontArrows, 430, 250, 405, 20, 20, 35);

  const int mx = in.mouseX, my = in.mouseY;
  bool inArea = Inside(mx, my, 40, 145, 290, 185) || Inside(mx, my, 40, 240, 290, 280) ||
                Inside(mx, my, 430, 145, 680, 185) || Inside(mx, my, 430, 240, 680, 280) ||
                Inside(mx, my, 40, 440, 300, 560) || Inside(mx, my, 720, 570, 800, 600) ||
                Inside(mx, my, 40, 355, 430, 395) || Inside(mx, my, 685, 355, 785, 395) ||
                Inside(mx, my, 100, 400, 220, 430) || Inside(mx, my, 200, 450, 350, 490) ||
                Inside(mx, my, 430, 340, 580, 425);
  if (!inArea) PointerOffButtons();

  bool full = GameSettings.fullScreen == 1;
  DrawPart(kPicScreenCells, 40, 345, full ? 0 : 180, 40, 180, 40);
  DrawPart(kPicScreenCells, 230, 345, full ? 180 : 0, 0, 180, 40);
  DrawImageButton(kPicScreenButtons, 40, 180, 345, 40, 31);
  DrawImageButton(kPicScreenButtons, 230, 180, 345, 40, 32);

  if (in.event == INPUT_CLICK) in.event = INPUT_SETTINGS_CLICK;
  if (in.event == INPUT_SETTINGS_CLICK) HandleExtrasClick();

  StepKeyboardEdit();

  DrawTextWithDefaultFont(430, 375, InstalledFontNames[FontChoiceIndex], FontNameColor());
  // A font arrow lit: the name of the face it steps to is made on a helper
  // (asked after the name shown now has taken what was made for it).
  if (InstalledFontCount > 1 && (in.hoveredButton == 34 || in.hoveredButton == 35)) {
    const int32_t step = in.hoveredButton == 34 ? InstalledFontCount - 1 : 1;
    PrepareInstalledFontName((FontChoiceIndex + step) % InstalledFontCount, kExtrasFontSize, FontNameColor());
  }
}

// ---------------------------------------------------------------------------
// 4. Reduced settings screen
// ---------------------------------------------------------------------------
void RunSoundSettingsScreen() {
  FrameInputState& in = FrameInput;
  DrawWhole(kPicBackground, 0, 0);
  DrawGroupHeader(40, 100, 160, false);
  DrawGroupHeader(430, 100, 0, false);
  DrawGroupHeader(40, 195, 80, false);
  // Where the extras page has it: over its level row and in line with the
  // sound effects' header above (at (440, 200) it stood 10 to the right of
  // and 5 below them).
  DrawGroupHeader(430, 195, 200, false);
  DrawLevelRows();
  DrawImageButton(kPicBack, 720, 75, 570, 30, 23);

  if (in.event == INPUT_CLICK) in.event = INPUT_SETTINGS_CLICK;
  if (in.event != INPUT_SETTINGS_CLICK) return;
  int32_t id = in.hoveredButton;
  if (ApplyLevelClick(id)) {
    if (id >= 3 && id <= 12) in.hoveredButton = 0;
  } else if (id == 23) {
    if (WriteDataFile(WRITE_CONFIG, 9, "DAT\\config.cfg") != 0) ShowSaveFailedNotice();
    ScriptDialog.dialogBack = 1;
  }
  in.event = INPUT_NONE;
  WaitMilliseconds(300);
}
