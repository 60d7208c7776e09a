// The movie scene. A click skips the rest of a movie; keys do not. A movie
// that cannot be loaded is skipped: the hub is entered at once.
#include "frame/movie_scene.h"

#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/scene_entries.h"
#include "frame/scene_ready.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "platform/kit.h"

int32_t MovieSceneMode = 0;
int32_t MovieHandle = 0;

namespace {

void PlayMovieThenHub(const char* file) {
  StopBgm();
  // Read and its first frame decoded by the movie's worker: the frame that
  // starts it does not wait for either, and shows the screen before meanwhile.
  MovieHandle = LoadImageFileDeferred(file);
  // A movie that is missing or cannot be read was named by the load: the hub
  // comes at once, and the handle it did not give is not played or let go.
  if (HoldsPicture(MovieHandle)) {
    PlayImageMovie(MovieHandle, PLAY_ONCE, 0);
    SetImageMovieVolume(GameSettings.bgmVolume, MovieHandle);
    if (PumpMessages() == 0) {
      while (IsImageMoviePlaying(MovieHandle) == 1) {
        FrameInput.event = INPUT_NONE;
        PollInputEvent();
        // The movie covers the whole screen: no clearing, no cursor.
        DrawPictureStretched(0, 0, 800, 600, MovieHandle, 0);
        // The hub comes next: its map is decoded meanwhile.
        ReadyScene(READY_HUB);
        PresentFrame();
        WaitMilliseconds(10);
        if (FrameInput.event == INPUT_CLICK) {
          PauseImageMovie(MovieHandle, 0);
          break;
        }
        if (PumpMessages() != 0) break;
      }
    }
    ReleaseImage(MovieHandle, 0);
  }
  SceneId = SCENE_HUB;
}

}  // namespace

void RunMovieScene() {
  switch (MovieSceneMode) {
    case MOVIE_OPENING: PlayMovieThenHub("YZMOPPV.wmv"); break;
    case MOVIE_ENDING: PlayMovieThenHub("YZMED.wmv"); break;
    case MOVIE_RESUME_SCRIPT:
      SceneId = SCENE_SCRIPT;
      ScriptActive = 1;
      break;
    default: break;
  }
}
