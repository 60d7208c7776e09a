// Stand-ins for the handlers and services of areas built later. Each does the
// least the frame needs (a scene hands back to the title, a page returns to
// the title page) and is deleted here, one function at a time, when its area
// provides the real one.
#include "frame/later_placeholders.h"

#include "archive/file_layer.h"
#include "frame/frame_state.h"

void RunScriptScene() {
  ScriptPlaying = 0;
  SceneId = SCENE_TITLE;
}

void RunQuizScene() { SceneId = SCENE_TITLE; }

void RunNetSetupScene() { SceneId = SCENE_TITLE; }

void RunNetMatchScene() { SceneId = SCENE_TITLE; }

void RunEpisodeMatchScene() { SceneId = SCENE_TITLE; }

void RunExtraScenarioSelect() { SceneId = SCENE_TITLE; }

void RunEventReplayScreen() { MenuPageId = MENU_TITLE; }

void RunStoryModeChoice() { MenuPageId = MENU_TITLE; }

void OpenStoryModeChoice() {
  FrameInput.hoveredButton = 0;
  MenuPageId = MENU_STORY_MODE;
}

void ExtraScenarioOpener() { RunExtraScenarioSelect(); }

void StartScriptPlayback() { ScriptPlaying = 1; }

int32_t GetScriptScreenValue(int32_t) { return 0; }

void SetSpecialEpisodeCopies(int32_t) {}

void SetStoryLoadModeCopies(uint8_t) {}

void SetMatchStageId(int32_t) {}
