// Global records of the game frame: the scene and menu page, the per-frame
// input, the fonts, the add-on packs and the handle of the data file being
// read. Every area of the game reads and writes these directly; a hand-over
// between scenes is nothing more than a write of SceneId (and the target's
// sub-state).
//
// Sections:
//   1. Scenes and menu pages
//   2. Input events and the per-frame input record
//   3. Fonts, add-on packs, edition, data-file handle
//   4. Values of the story and network areas that the frame writes
#pragma once

#include <bitset>
#include <cstdint>

// ---------------------------------------------------------------------------
// 1. Scenes and menu pages
// ---------------------------------------------------------------------------
enum SceneIdValue : int32_t {
  SCENE_TITLE = 1,            // title and menu pages (RunTitleLoop)
  SCENE_MATCH = 2,            // offline match, one step per call
  SCENE_SCRIPT = 3,           // story script player
  SCENE_HUB = 4,              // adventure hub
  SCENE_MOVIE = 5,            // opening / ending movie
  SCENE_LOAD_PROGRESS = 6,    // load page reached from the title
  SCENE_QUIZ = 7,             // never written by a hand-over
  SCENE_NET_SETUP = 8,        // network set-up, one frame per call
  SCENE_NET_MATCH = 9,        // network match, one step per call
  SCENE_EPISODE_MATCH = 10,   // episode match or quiz, one step per call
  SCENE_EXTRA_SCENARIOS = 11, // extra-scenario screen
  SCENE_QUIT = 99,            // the main loop ends
};
extern int32_t SceneId;

enum MenuPageValue : int32_t {
  MENU_TITLE = 1,
  MENU_CHARACTER_GRID = 2,
  MENU_FREE_MATCH_SETUP = 3,
  MENU_EXTRAS = 4,
  MENU_GALLERY = 5,
  MENU_EVENT_REPLAY = 7,
  MENU_STORY_MODE = 10,
  MENU_SHORT_TITLE = 11,
};
extern int32_t MenuPageId;

// ---------------------------------------------------------------------------
// 2. Input events and the per-frame input record
// ---------------------------------------------------------------------------
enum InputEvent : int32_t {
  INPUT_NONE = 0,
  INPUT_LEFT = 1,
  INPUT_UP = 2,
  INPUT_RIGHT = 3,
  INPUT_DOWN = 4,
  INPUT_CONFIRM = 5,
  INPUT_CANCEL = 6,
  INPUT_SKIP_HELD = 7,
  INPUT_KEY_S = 8,
  INPUT_KEY_C = 9,
  INPUT_KEY_B = 10,
  INPUT_PRESS = 11,
  INPUT_KEY_L = 12,
  INPUT_STORY_PRESS = 14,
  INPUT_CLICK = 15,
  INPUT_SKIP_RELEASED = 17,
  INPUT_RIGHT_CLICK = 18,
  INPUT_KEY_P = 23,
  INPUT_KEY_R = 24,
  INPUT_SETTINGS_CLICK = 25,
};

struct FrameInputState {
  int32_t event = 0;            // InputEvent of this frame; screens clear it before polling
  int32_t mouseX = 0;           // pointer position, read by each screen every frame
  int32_t mouseY = 0;
  int32_t hoveredButton = 0;    // image button under the pointer (0 none, ids from 3)
  int32_t keyCursor = 0;        // id chosen with the keyboard; screens act on it
  int32_t buttonCount = 0;      // ids of the current page are 3 .. buttonCount + 2
  uint8_t skipLatched = 0;      // 1 while a skip key is held
  int32_t heldFrames = 0;       // frames the left button has been held without a break
  int32_t completedClicks = 0;  // finished presses of 1..1000 frames, never reset, at most 1000
  int32_t clickFrames = 0;      // frames of the current press once a click has completed
  uint8_t swallowedButtons = 0;  // MOUSE_* bits held through a page change; silent until let go
  uint8_t keysHoldCursor = 0;    // an arrow key lit the cursor; the pointer takes it back by moving
  int32_t keyPointerX = 0;       // where the pointer rested when the keys took the cursor
  int32_t keyPointerY = 0;
  std::bitset<256> buttonsDrawn;      // ids drawn since this frame's poll
  std::bitset<256> buttonsDrawnLast;  // ids drawn in the previous frame: where the keys may go
};
extern FrameInputState FrameInput;

// The one stopwatch all users of HasSecondsElapsed share.
extern uint8_t StopwatchArmed;
extern int32_t StopwatchStart;

// ---------------------------------------------------------------------------
// 3. Fonts, add-on packs, edition, data-file handle
// ---------------------------------------------------------------------------
struct FontSetHandles {
  int32_t messageFont = 0;   // 20 px, edged: message window, speaker name, backlog
  int32_t slotFont = 0;      // 30 px: slot captions, numbers drawn as text
  int32_t ruleTextFont = 0;  // 28 px: rules-explanation pages
  int32_t panelFont = 0;     // 20 px: shop, shrine, panels, balloons
  int32_t largeFont = 0;     // 50 px: the shrine's fortune grade
};
extern FontSetHandles FontSet;

enum AddonPackId : int32_t {
  ADDON_SUZUNA = 1,
  ADDON_MIO = 2,
  ADDON_MIZUHO = 3,
  ADDON_YAYOI = 4,
  ADDON_JURI = 5,
};

// Both arrays are indexed by pack number 1..5 and written together at
// start-up only, so the modules that keep "their own copy" read these.
struct AddonPackFlags {
  uint8_t installed[6] = {};    // read by the add-on catalogue parser (packs 1..4)
  uint8_t extraUnlock[6] = {};  // read by free-match set-up, shop, extra scenarios, grid, gallery
};
extern AddonPackFlags AddonPacks;

// 1 selects the short title page; start-up clears it and nothing sets it.
extern uint8_t EditionFlag;

// Handle of the data file just opened; the reader that follows closes it.
extern int32_t DataFileStream;

// ---------------------------------------------------------------------------
// 4. Values of the story and network areas that the frame writes
//    (their own code reads them; they live here so the frame links alone)
// ---------------------------------------------------------------------------
extern uint8_t ScriptActive;     // 1 while the script scene plays a script
extern uint8_t EventReplayMode;        // 1: a story match event returns to the script (extras replay)
extern int32_t NetSetupPage;      // page of the network set-up scene
extern uint8_t NetFourSeatFlag;   // the four-seat flag of NetMatchFlags
extern int32_t NetPlayerCount;    // the player count of NetTableRecord
extern uint8_t NetSetupEntryFlag; // 1 when the network set-up was entered from the title

// The script scene's screen state that the picture look-ups, effects and
// transitions read or write (the story's script player owns the rest).
struct ScriptPlayerScreenState {
  char speakerName[30] = {};        // Shift-JIS, zero-ended
  int32_t speakerX = 0;             // standing picture's top-left on screen
  int32_t speakerY = 0;
  int32_t speakerCharacter = 0;     // CharacterId of the line shown
  int32_t speakerPose = 0;
  int32_t backgroundPictureId = 0;  // PictureCatalogue id, 0 before any background
  int32_t animationFrame = 0;       // the effect command's frame counter
  int32_t sideHover = 0;            // side button under the pointer (3 = the text area); the input poll reads it
};
extern ScriptPlayerScreenState ScriptPlayerState;
