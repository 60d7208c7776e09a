// The scene dispatcher: the only link between scenes is SceneId.
#include "frame/frame_state.h"
#include "frame/input_poll.h"
#include "frame/scene_entries.h"
#include "frame/movie_scene.h"
#include "frame/save_screens.h"
#include "frame/startup.h"
#include "frame/title_menus.h"
#include "match/match_state.h"
#include "platform/kit.h"

namespace {

bool IsTableScene(int32_t scene) {
  return scene == SCENE_MATCH || scene == SCENE_NET_MATCH || scene == SCENE_EPISODE_MATCH;
}

}  // namespace

void DispatchScene() {
  const int32_t before = SceneId;
  switch (SceneId) {
    case SCENE_TITLE: RunTitleLoop(); break;
    case SCENE_MATCH: RunMatchScene(); break;
    case SCENE_SCRIPT: RunScriptScene(); break;
    case SCENE_HUB: RunAdventureHub(); break;
    case SCENE_MOVIE: RunMovieScene(); break;
    case SCENE_LOAD_PROGRESS: RunLoadProgressScreen(); break;
    case SCENE_QUIZ: RunQuizScene(); break;
    case SCENE_NET_SETUP: RunNetSetupScene(); break;
    case SCENE_NET_MATCH: RunNetMatchScene(); break;
    case SCENE_EPISODE_MATCH: RunEpisodeMatchScene(); break;
    case SCENE_EXTRA_SCENARIOS: RunExtraScenarioSelect(); break;
    default: break;  // SCENE_QUIT and unknown values: nothing to run
  }
  if (SceneId != before) {
    if (IsTableScene(before) && !IsTableScene(SceneId)) EndMatchRecords();
    BeginScene();
  }
}

// The press that left a scene does not act in the next; what only the scene
// left drew gives its memory back once the new one has shown its first
// half second (its own pictures drawn by then stay).
void BeginScene() {
  BeginPage();
  LetUndrawnPicturesGo(30);
}

void SetSceneId(int value) { SceneId = value; }
void SetMenuPageId(int value) { MenuPageId = value; }
void SetEditionFlag(unsigned char value) { EditionFlag = value; }
unsigned char GetEditionFlag() { return EditionFlag; }
