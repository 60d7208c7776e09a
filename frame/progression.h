// Match and hand progression: the match starts, what follows every hand (the
// next hand or the final standings), the hand-end step with the story
// opponent's reaction and the three-wins rule, the continue-or-quit dialog
// after a lost match, the opponent's music and the fixed preset deal.
#pragma once

#include <cstdint>

// NetMatchState, NetRole and the shared network codes the progression and
// the end screens use.
#include "netplay/netplay_state.h"

inline constexpr int32_t MATCH_ROUND_LIMIT = 8;  // counted rounds
inline constexpr int32_t MATCH_WIN_LIMIT = 3;    // won hands that end a match early
inline constexpr int32_t FOUR_SEAT_START_POINTS = 24000;

// Music played after a hand for the story opponent's reaction.
inline constexpr int32_t REACTION_MUSIC = 18;

void StartTwoSeatMatch();
void StartFourSeatMatch();
void StartNextHand();
// The end test of a local match: the final standings after 8 counted rounds
// or when a seat's score is 0 or less, else the next hand.
void CheckMatchEnd();
void TestNetMatchEnd();
// After a win or false-win result (MatchSubState at MATCH_RESULT_DONE).
void RunHandEndStep();
void ShowOpponentReaction();
// The event picture the story opponent's reaction shows should side one win
// the hand in play; 0 for none.
int32_t ReactionPictureIfSideOneWins();
// The music of the current opponent (the story chapter copy as the entry).
void PlayOpponentMusic();
// The music id of an opponent entry, or 0 when it has none.
int32_t OpponentMusicId(int32_t entry);
// One frame of the dialog of a lost match.
void RunContinueOrQuitDialog();
void StartScriptedFourSeatMatch();
void WritePresetDeal();
