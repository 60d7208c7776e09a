// The movie scene: the story's opening or ending movie over the whole screen,
// then the adventure hub; or, in its third mode, straight back to the script.
#pragma once

#include <cstdint>

enum MovieSceneModeValue : int32_t {
  MOVIE_OPENING = 1,        // "YZMOPPV.wmv", then the hub
  MOVIE_RESUME_SCRIPT = 2,  // back to the script scene at once
  MOVIE_ENDING = 3,         // "YZMED.wmv", then the hub
};

extern int32_t MovieSceneMode;  // written by the story before SCENE_MOVIE
extern int32_t MovieHandle;     // image handle of the movie being played

// SCENE_MOVIE handler.
void RunMovieScene();
