// Storage of the frame's global records (see frame_state.h).
#include "frame/frame_state.h"

// The run opens on the title scene at its full title page, not the short one that EditionFlag
// selects.
int32_t SceneId = SCENE_TITLE;
int32_t MenuPageId = MENU_TITLE;

FrameInputState FrameInput;
uint8_t StopwatchArmed = 0;
int32_t StopwatchStart = 0;

FontSetHandles FontSet;
AddonPackFlags AddonPacks;
uint8_t EditionFlag = 0;
int32_t DataFileStream = 0;

uint8_t ScriptActive = 0;
uint8_t EventReplayMode = 0;
int32_t NetSetupPage = 0;
uint8_t NetFourSeatFlag = 0;
// The free-match set-up's network step writes 2 or 4 here, with the matching four-seat flag,
// before it hands over to the network set-up scene.
int32_t NetPlayerCount = 0;
uint8_t NetSetupEntryFlag = 0;
ScriptPlayerScreenState ScriptPlayerState;
