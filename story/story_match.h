// Launching a story match: the story's opponent table, the versus screen
// shown while the match's pictures load, the readiness test, and the hub's
// own launch from its opponent choice. The callers run the launch once per
// frame in a loop of their own until GetHubValue(2) reports the match ready,
// then hand over to SCENE_MATCH.
#pragma once

#include <cstdint>

// StoryOpponentId: 1..9 the chapter stages, 10..13 the special episodes.
constexpr int32_t kStoryOpponentFirst = 1;
constexpr int32_t kStoryOpponentLast = 13;

// One byte per EffectCatalogue id: 1 when the last preload step found the
// animation completely loaded.
constexpr int kEffectReadyFlags = 64;
extern uint8_t EffectReadyFlags[kEffectReadyFlags];

// The versus screen's values, written by the launch.
struct VersusScreenState {
  int32_t side = 0;          // 1 heroine, 2 heroine and partner
  int32_t portrait = 0;      // the opponent entry whose figure shows
  int32_t captionRow = 0;
  int32_t loadingCaption = 0;  // 0..5
  int32_t standingsEntry = 0;  // the entry as the final standings keep it
  uint8_t readied = 0;         // this launch has asked for the screen's pictures
};
extern VersusScreenState gVersusScreen;

// Set by a launch from the opponent choice: the match skips its stage
// events. A story match started by the script clears it again.
extern uint8_t StoryMatchNoStageEvents;
// The stage number of the match in play (the opponent entry), for the
// match's stage rules.
extern int32_t StoryMatchStage;

// One step of the launch for that entry; an entry outside 1..13 does nothing.
void LaunchStoryMatch(int32_t entry);
void DrawVersusScreen();
// One step of readying the versus screen for that entry: its row of the
// scene loader and the standing pictures it shows read in the first call,
// then decoded, one a call. False once all are ready (and for an entry
// outside 1..13).
bool ReadyVersusScreenStep(int32_t entry);
void PreloadOpponentImages(int32_t entry);
void LoadCommonMatchEffects();
void LoadTwoSeatBaseEffects();
void LoadFourSeatBaseEffects();
bool AreBaseMatchImagesLoaded();
bool AreFourSeatMatchImagesLoaded();
void AssignStorySeatCharacters(int32_t entry);
// 1: the hub's story chapter copy; 2: 1 once the match is ready; else 0.
int32_t GetHubValue(int32_t which);
// The opponent choice's launch of entry 1..13 (10 and 11 are swapped).
void StartHubStoryMatch(int32_t entry);

// Start-of-run values (tests).
void ResetStoryMatchLaunch();
