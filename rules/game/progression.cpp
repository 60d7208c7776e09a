// Match and hand progression.
#include "rules/game/progression.h"

// Both network values are plain globals rather than copy sets, so each has a single instance and
// starts at 0.
int32_t NetMatchState = 0;
int32_t NetRole = 0;

void StartTwoSeatMatch() {}
void StartFourSeatMatch() {}
void StartNextHand() {}
void CheckMatchEnd() {}
void TestNetMatchEnd() {}
void RunHandEndStep() {}
void ShowOpponentReaction() {}
void PlayOpponentMusic() {}
int32_t OpponentMusicId(int32_t) { return 0; }
void RunContinueOrQuitDialog() {}
void StartScriptedFourSeatMatch() {}
void WritePresetDeal() {}
