// The special episodes' interludes (scene 10): a single four-seat hand at the
// table or the quiz, after which the episode script goes on at a fixed line
// chosen by how the interlude ended.
#pragma once

#include <cstdint>

enum EpisodeStateValue : int32_t {
  EPISODE_MATCH_START = 1,
  EPISODE_QUIZ = 2,
  EPISODE_HAND_START = 3,
  EPISODE_HAND = 4,
  EPISODE_POINTS_QUIZ_PASSED = 35,
  EPISODE_POINTS_QUIZ_FAILED = 36,
  EPISODE_WAITS_QUIZ_PASSED = 45,
  EPISODE_WAITS_QUIZ_FAILED = 46,
  EPISODE_START_MATCH_1 = 81,  // .. 84 for matches 2..4
};

struct EpisodeMatchRecord {
  int32_t state = 0;        // EpisodeStateValue; any other value does nothing
  int32_t matchNumber = 0;  // 1..4, the episode match being played
};
extern EpisodeMatchRecord EpisodeMatch;

// The script line the episode goes on from after each ending (the next
// line shown is this one + 1); 0 for a match number or state without one.
int32_t EpisodeWonLine(int32_t matchNumber);
int32_t EpisodeDrawnLine(int32_t matchNumber);
int32_t EpisodeQuizLine(int32_t state);

// SCENE_EPISODE_MATCH: one step per main-loop turn.
void RunEpisodeMatchScene();
