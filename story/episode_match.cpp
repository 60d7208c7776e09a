// The episode scene: one step per main-loop turn. An episode match plays a
// single four-seat hand on the real table; the quiz runs one problem a step.
// Whoever wins, however the quiz goes, the script resumes at the line its
// ending names, through the movie scene's resume.
//
// Sections
//   1. Resume lines and match 3's rivers
//   2. Match start and hand start
//   3. Hand ends
//   4. RunEpisodeMatchScene
#include "story/episode_match.h"

#include <array>

#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/movie_scene.h"
#include "frame/scene_ready.h"
#include "frame/sound_playback.h"
#include "match/four_seat_play.h"
#include "match/hand_end_link.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "match/read_ahead.h"
#include "match/win_result.h"
#include "platform/kit.h"
#include "rules/furiten.h"
#include "frame/exhaustive_draw.h"
#include "frame/progression.h"
#include "rules/match_state.h"
#include "rules/points.h"
#include "rules/yaku.h"
#include "story/quiz.h"
#include "story/script_state.h"

EpisodeMatchRecord EpisodeMatch;

// ---------------------------------------------------------------------------
// 1. Resume lines and match 3's rivers
// ---------------------------------------------------------------------------

namespace {

constexpr int32_t kWonLine[5] = {0, 620, 1214, 734, 78};
constexpr int32_t kDrawnLine[5] = {0, 613, 1207, 734, 59};
constexpr int32_t kDrawMusic = 28;

// Match 3 starts late in a hand: twelve discards of every seat already lie
// in the rivers, 22 before the exhaustive draw.
constexpr std::array<std::array<TileCode, 12>, 4> kPresetRivers = {{
    {2, 19, 39, 28, 8, 15, 39, 24, 35, 27, 7, 19},
    {17, 27, 28, 21, 29, 41, 35, 31, 31, 39, 14, 24},
    {43, 33, 22, 21, 41, 1, 2, 9, 39, 11, 31, 11},
    {1, 11, 11, 33, 18, 9, 15, 14, 41, 1, 24, 33},
}};
constexpr int32_t kPresetDiscards = 48;

bool IsMatchNumber(int32_t n) { return n >= 1 && n <= 4; }

void ResumeScriptAt(int32_t line) {
  ScriptPlayer.currentLine = line;
  MovieSceneMode = MOVIE_RESUME_SCRIPT;
  SceneId = SCENE_MOVIE;
}

}  // namespace

int32_t EpisodeWonLine(int32_t matchNumber) { return IsMatchNumber(matchNumber) ? kWonLine[matchNumber] : 0; }
int32_t EpisodeDrawnLine(int32_t matchNumber) { return IsMatchNumber(matchNumber) ? kDrawnLine[matchNumber] : 0; }

int32_t EpisodeQuizLine(int32_t state) {
  switch (state) {
    case EPISODE_POINTS_QUIZ_PASSED: return 1223;
    case EPISODE_POINTS_QUIZ_FAILED: return 1208;
    case EPISODE_WAITS_QUIZ_PASSED: return 837;
    case EPISODE_WAITS_QUIZ_FAILED: return 823;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// 2. Match start and hand start
// ---------------------------------------------------------------------------

namespace {

void StartEpisodeMatch() {
  InstallMatchHooks();
  PrepareFourSeatMatchStart();
  gFourSeat.firstHandDealt = 0;
  DealFourSeatHand();
  const int32_t d1 = GetRandomUpTo(5);
  const int32_t d2 = GetRandomUpTo(5);
  BroadcastDealerSeat((d1 + d2) % 4 + 1);
}

void PresetMatchThreeRivers() {
  for (int32_t seat = 1; seat <= 4; ++seat) {
    const std::array<TileCode, 12>& river = kPresetRivers[seat - 1];
    gTableRivers.fourSeat.ForEach([&](FourSeatRiverRows& rows) {
      for (int k = 0; k < 12; ++k) rows[seat][k + 1] = river[k];
    });
    for (int k = 0; k < 12; ++k) gRoundRecord.rivers[seat][k + 1] = river[k];
    gRoundRecord.discardCount[seat] = 12;
    gTableRivers.fourSeatCount[seat] = 12;
  }
  BroadcastDiscardCount(kPresetDiscards);
}

void StartEpisodeHand() {
  InstallFourSeatHooks();
  ResetFourSeatHandState();
  if (gFourSeat.firstHandDealt) {
    DealFourSeatHand();
  } else {
    gFourSeat.firstHandDealt = 1;
    // The hand reset cleared the waits the match start's deal found.
    SortAndAnalyzeFourSeatHands();
  }
  StartFourSeatHand();
  BroadcastActingSeat(gDealerSeat.Read(DealerCopy::FOUR_SEAT_TURN));
  if (EpisodeMatch.matchNumber == 3) PresetMatchThreeRivers();
}

// ---------------------------------------------------------------------------
// 3. Hand ends
// ---------------------------------------------------------------------------

// The match scene's win steps: this hand's points and panel, or the false
// win's.
void ShowEpisodeWin() {
  TilesFaceUp = 1;
  for (int32_t id : {191, 212, 213}) LoadCatalogueImage(id);
  LinkClearResultNetGame();
  if (IsFalseWin()) {
    ShowFalseWinResult();
  } else {
    ComputeHandPoints();
    PrepareWinResult();
    RunWinResult();
  }
}

// The draw screen until its confirm (at once when results confirm
// themselves); false when the window closed.
bool ShowEpisodeDraw() {
  PlayBgm(kDrawMusic);
  TilesFaceUp = 1;
  while (MatchSubState == MATCH_EXHAUSTED) {
    RunExhaustiveDrawScreen();
    if (PumpMessages() == -1) return false;
  }
  return true;
}

void TestHandEnd() {
  const int32_t n = EpisodeMatch.matchNumber;
  if (MatchSubState == MATCH_HAND_WON) {
    ShowEpisodeWin();
    ResumeScriptAt(EpisodeWonLine(n));
  } else if (MatchSubState == MATCH_EXHAUSTED) {
    if (!ShowEpisodeDraw()) {
      SceneId = SCENE_QUIT;
      return;
    }
    ResumeScriptAt(EpisodeDrawnLine(n));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. RunEpisodeMatchScene
// ---------------------------------------------------------------------------

void RunEpisodeMatchScene() {
  EpisodeMatchRecord& e = EpisodeMatch;
  switch (e.state) {
    case EPISODE_START_MATCH_1:
    case EPISODE_START_MATCH_1 + 1:
    case EPISODE_START_MATCH_1 + 2:
    case EPISODE_START_MATCH_1 + 3:
      e.matchNumber = e.state - 80;
      gFourSeat.episodeMatch = e.matchNumber;
      gFourSeat.options[TURN_OPTION_EPISODE_MATCH] = 1;
      ReadyTableRowWhileShown(SEAT_MODE_FOUR);
      StartEpisodeMatch();
      StartEpisodeHand();
      e.state = EPISODE_HAND;
      // The table's pictures are read and decoded on the workers while the
      // script's last frame stays up.
      ReadyTableWhileShown(SEAT_MODE_FOUR, false, false);
      RunFourSeatHandFrame();
      TestHandEnd();
      break;
    case EPISODE_MATCH_START:
      ReadyTableRowWhileShown(SEAT_MODE_FOUR);
      StartEpisodeMatch();
      [[fallthrough]];
    case EPISODE_HAND_START:
      StartEpisodeHand();
      e.state = EPISODE_HAND;
      ReadyTableWhileShown(SEAT_MODE_FOUR, false, false);
      RunFourSeatHandFrame();
      TestHandEnd();
      break;
    case EPISODE_HAND:
      RunFourSeatHandFrame();
      TestHandEnd();
      break;
    case EPISODE_QUIZ:
      // Its first problem's pictures are decoded on the workers while the
      // script's last frame stays up one more.
      if (ReadyScene(READY_QUIZ)) PresentMatchFrame();
      RunQuizScene();
      if (EpisodeQuizLine(e.state) != 0) ResumeScriptAt(EpisodeQuizLine(e.state));
      break;
    case EPISODE_POINTS_QUIZ_PASSED:
    case EPISODE_POINTS_QUIZ_FAILED:
    case EPISODE_WAITS_QUIZ_PASSED:
    case EPISODE_WAITS_QUIZ_FAILED:
      ResumeScriptAt(EpisodeQuizLine(e.state));
      break;
    default:
      break;  // nothing to play: the next event sets the state again
  }
  if (PumpMessages() == -1) SceneId = SCENE_QUIT;
}
