// The player's settings and the two screens that change them: the extras page
// of the title (every setting, plus the gallery and event-replay entrances)
// and the reduced settings screen of the story's message window (the four
// levels only). The settings are kept in DAT\config.cfg.
#pragma once

#include <cstdint>

struct GameSettingsRecord {
  int32_t bgmLevel = 0;   // 1..5 ("BG")
  int32_t seLevel = 0;    // 1..5 ("SE")
  int32_t reLevel = 0;    // 1..5 ("RE")
  int32_t atLevel = 0;    // 1..5 ("AT")
  int32_t bgmVolume = 0;  // 0..10000: music and movies play at it
  int32_t seVolume = 0;   // 0..255: the loudness of every sound effect
  int32_t atValue = 0;    // ms a finished line stays up in the story's auto mode; also written as "GM"
  int32_t reValue = 0;    // kept: the game has nothing the RE level acts on
  int32_t bgmMode = 0;    // "VE": below 2 streamed music, 2 or more a sound per piece
  int32_t fontIndex = 0;  // "FT": entry of InstalledFontNames used as the default face
  uint8_t fullScreen = 0; // "FS": 1 full screen, 0 window
};
extern GameSettingsRecord GameSettings;

// Entries 1..4: the BGM, SE, RE and AT levels again; the screens light the
// level cells from here.
extern int32_t SettingLevelMirror[5];

// Level 1..5 to value; a level outside 1..5 leaves the value as it is.
void ApplyBgmLevel(int32_t level);
void ApplySeLevel(int32_t level);
void ApplyReLevel(int32_t level);
void ApplyAtLevel(int32_t level);

// Stores a level (1 BGM, 2 SE, 3 RE, 4 AT) with its mirror and its value.
void SetSettingLevel(int kind, int32_t level);

// All four levels 3 (BGM volume 9000), as a fresh install starts.
void SetDefaultSettings();

// Switches the window to the mode the FS setting asks for.
void ApplyScreenModeSetting();

// Sets the music that is playing now to the BGM volume.
void ApplyMusicVolumeNow();

// ---------------------------------------------------------------------------
// Extras page state
// ---------------------------------------------------------------------------
constexpr int kInstalledFontSlots = 99;
constexpr int kFontNameSize = 64;
extern int32_t FontChoiceIndex;       // the font entry shown and previewed
extern char InstalledFontNames[kInstalledFontSlots][kFontNameSize];
extern int32_t InstalledFontCount;
extern int32_t ExtrasSection;         // keyboard's group cursor: 0 none, 3..8 the groups
extern int32_t ExtrasEditGroup;       // 0 none, 2 BGM, 3 SE, 4 RE, 5 AT, 6 screen mode, 7 font
extern int32_t ExtrasEditValue[9];    // the keyboard's choice per group
extern int32_t ExtrasFrameHover;      // hovered id at the start of the frame; clicks act on it

void InitExtrasScreen();       // before MenuPageId := MENU_EXTRAS
// The faces the page draws its face list and the chosen face's name in,
// made on a helper (the scene loader's READY_EXTRAS asks for them).
void ReadyExtrasFaces();
void RunExtrasScreen();        // one frame, inside the title loop
// The window closed on the extras page: what was changed there is written,
// as every other way off the page writes it.
void CloseExtrasScreen();
void RunSoundSettingsScreen(); // one frame, inside the story's dialog loop
