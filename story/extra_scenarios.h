// The extra-scenario select (scene 11: the lessons, the special episodes and
// a shop) and the event replay page of the title menus (page 7: the opening,
// the chapters already played and the episodes, replayed without matches).
#pragma once

#include <cstdint>

struct ExtraScenarioSelectRecord {
  uint8_t lessonButtons = 0;  // the lesson buttons are drawn
  uint8_t inShop = 0;         // the shop runs in the select's frames
};
extern ExtraScenarioSelectRecord ExtraScenarioSelect;

// Title button 10: money 30000 and the shop's rows, then the select.
void OpenExtraScenarioSelect();
// SCENE_EXTRA_SCENARIOS: the select's own loop until it hands over. Begin
// on entry, then Frame until it answers false (tests drive these).
void RunExtraScenarioSelect();
void BeginExtraScenarioSelect();
bool ExtraScenarioSelectFrame();

// MENU_EVENT_REPLAY: one frame inside the title loop, on its poll.
void RunEventReplayScreen();
void DrawEventReplayComment();
// Back to the replay page from outside the title (a replay begun with no
// story ends there).
void ReopenEventReplayPage();
