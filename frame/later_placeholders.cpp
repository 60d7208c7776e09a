// Stand-ins for the handlers and services of areas built later. Each does the
// least the frame needs (a scene hands back to the title, a page returns to
// the title page) and is deleted here, one function at a time, when its area
// provides the real one.
#include "frame/later_placeholders.h"

#include "archive/file_layer.h"
#include "frame/frame_state.h"

void RunEpisodeMatchScene() { SceneId = SCENE_TITLE; }

void RunExtraScenarioSelect() { SceneId = SCENE_TITLE; }

void RunEventReplayScreen() { MenuPageId = MENU_TITLE; }

void OpenExtraScenarioSelect() { RunExtraScenarioSelect(); }

