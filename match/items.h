// The item screen before a match's first hand, the items' effects, the story
// stages' rule bends and events with their full-screen animations, and the
// per-match clearing of everything these switch on. MatchItemState itself
// lives in match/match_state.h; ItemId in story/shop.h.
#pragma once

#include <cstdint>

#include "story/shop.h"  // ItemId

// Indexes of MatchItemState's two byte tables beyond the items 3..17.
enum MatchItemIndex : int32_t {
  ITEM_CHOSEN_SKIP_CHOICE = 1,     // chosen[1]: watch mode, the page confirms itself
  ITEM_CHOSEN_STAGE_EVENT = 22,    // chosen[23..31]: stage 1..9's event is on
  ITEM_CHOSEN_EPISODE_EVENT = 34,  // chosen[35..39]: special episode 1..5's event is on
  ITEM_OWNED_EVENT_PLAYED = 22,    // owned[22]: this match's one event animation has played
  ITEM_OWNED_NO_STAGE_EVENTS = 24, // owned[24]: the story match skips its stage events
};
inline constexpr int32_t ITEM_CONFIRM_BUTTON = 18;

// --- Item screen -------------------------------------------------------------
// The pictures a match's intro loads, and those of its item screen: both are
// drawn in the match's first shown frame.
inline constexpr int32_t kIntroPictures[] = {6, 27, 265, 266, 286};
inline constexpr int32_t kItemScreenPictures[] = {204, 254, 255, 256};
void PrepareItemScreen();
void RunItemScreenFrame();
void RunMagicStonePage();
void RunItemChoicePage();
// One cell of the choice page for ItemId position + 2.
void DrawItemCell(int srcX, int y, int x, int32_t position);
void ApplyChosenItems();
// The story's stage for the item module (0 outside story matches).
void SetMatchStageId(int32_t stageId);

// --- Stages --------------------------------------------------------------------
void TriggerStageEvents(int32_t stageId);
void ApplyStageRules();
void RunLastDrawSkills();
void PlayStageRiichiEvent();
void PlayEpisodeCallEvent();
// Frames 0..lastFrame of an effect over the whole screen with its sound cues.
void PlayEffectAnimation(int32_t extraDelayMs, int32_t effect, int32_t lastFrame);
// Plays the animation when this match's one event has not played yet.
void PlayEventOnce(int32_t extraDelayMs, int32_t effect, int32_t lastFrame);

// Every effect flag the items, stage rules and events set elsewhere, back to
// off: each match starts from the plain rules.
void ResetMatchItemEffects();
