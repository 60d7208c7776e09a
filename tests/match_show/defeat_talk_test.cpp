// The beaten opponent's talk: its own frame loop by keyboard, mouse and a
// closed window, and a story match whose player wins hand after hand, set
// against a free match played after the story has started.
#include <string>

#include "frame/asset_catalogues.h"
#include "frame/free_match_setup.h"
#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "match/balloons.h"
#include "match/match_state.h"
#include "match/match_fixture.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "rules/score_digits.h"
#include "support/headless.h"

#include <gtest/gtest.h>

namespace {

constexpr int kButtonX = 757;
constexpr int kButtonY = 585;

TEST_F(MatchTest, DefeatTalkIgnoresCancelAndEndsOnItsButtonOrAClose) {
  SetUpTwoSeatMatch(1, false);
  // Cancel, then Return away from the button: the talk stays; Return on it ends it.
  script::Clear();
  script::PointAt(100, 100);
  script::PressKeyOnce(KEY_X);
  script::PressReturn();
  script::Idle(3);
  bool stillOpenAfterCancel = false;
  script::Then([&] { stillOpenAfterCancel = true; });
  script::PointAt(kButtonX, kButtonY);
  script::PressReturn();
  script::Idle(20);  // left unused when the talk has ended
  ShowDefeatTalk(0, 12);
  EXPECT_TRUE(stillOpenAfterCancel);
  EXPECT_FALSE(script::Done());
  EXPECT_NE(SceneId, SCENE_QUIT);
  headless::ClearInput();  // the Return the talk ended on is still held

  // A click on the button ends it too (the run's first press only primes
  // the click counter, as in every screen).
  script::Clear();
  script::PointAt(kButtonX, kButtonY);
  for (int k = 0; k < 2; ++k) {
    script::Then([] { headless::PressMouse(); });
    script::Then([] { headless::ReleaseMouse(); });
  }
  script::Idle(20);
  ShowDefeatTalk(1, 13);
  EXPECT_FALSE(script::Done());
  headless::ClearInput();

  // A closed window leaves with the quit scene.
  script::Clear();
  script::Idle(2);
  script::Then([] { headless::RequestClose(); });
  ShowDefeatTalk(2, 12);
  EXPECT_EQ(SceneId, SCENE_QUIT);
  gMatchFrameObserver = nullptr;
}

bool EventPictureLoaded(int32_t id) {
  for (const PictureRecord& r : PictureCatalogue)
    if (r.kind == PICTURE_EVENT && r.id == id) return r.picture != 0;
  return false;
}

const char* MusicPath(int32_t id) {
  for (const MusicRecord& r : MusicCatalogue)
    if (r.id == id) return r.path;
  return "";
}

// Watch mode, seat 1 dealing a hand it wins by tsumo on its first draw (a
// heavenly hand: seat 2 is given points enough to pay three of them).
void RigWinningHand() {
  gTwoSeatHand.firstHandDealt = 0;
  RigTwoSeatHand({1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15}, {21, 24, 27, 22, 25, 28, 31, 33, 35, 37, 39, 41, 43},
                 {15});
}

struct TalkSeen {
  int frames = 0;
  bool picture12 = false;
  bool picture13 = false;
};
TalkSeen gTalk;

// Confirms the talk on its button after a few frames of it.
void AnswerTalk() {
  gTalk = {};
  gMatchFrameObserver = [] {
    if (MatchSubState != MATCH_RESULT_DONE) return;
    ++gTalk.frames;
    gTalk.picture12 = EventPictureLoaded(12);
    gTalk.picture13 = EventPictureLoaded(13);
    if (gTalk.frames == 5) headless::MoveMouse(kButtonX, kButtonY);
    if (gTalk.frames == 8) headless::PressKey(KEY_RETURN);
    if (gTalk.frames > 300) headless::RequestClose();  // a talk that never ends fails, not hangs
  };
}

// Plays the next hand, rigged for seat 1, until the following hand starts
// or the match ends.
int32_t PlayWonHand() {
  if (StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT}, 50) < 0) return -1;
  if (gScores.Read(ScoresCopy::MATCH_PROGRESS)[2] == MATCH_START_POINTS) BroadcastSeatScore(200000, 2);
  RigWinningHand();
  StepMatch();
  AnswerTalk();
  StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT, MATCH_FINAL_STANDINGS}, 3000);
  gMatchFrameObserver = nullptr;
  headless::ClearInput();  // the talk ends on the frame its Return is read
  return MatchSubState;
}

TEST_F(MatchTest, StoryOpponentTalksAfterThePlayersFirstAndSecondWin) {
  SetDrawingEnabled(0);
  SetUpTwoSeatMatch(7, true);
  gMatchProgress.storyStartedFlag = 1;
  gMatchProgress.storyChapter = 1;
  gMatchProgress.storyLoadMode = 0;

  EXPECT_EQ(PlayWonHand(), MATCH_NEW_HAND_TWO_SEAT);
  EXPECT_GE(gTalk.frames, 8);
  EXPECT_TRUE(gTalk.picture12);
  EXPECT_FALSE(gTalk.picture13);
  EXPECT_EQ(std::string(GetCurrentSoundPath()), MusicPath(18));

  EXPECT_EQ(PlayWonHand(), MATCH_NEW_HAND_TWO_SEAT);
  EXPECT_GE(gTalk.frames, 8);
  EXPECT_TRUE(gTalk.picture13);

  // The third win ends the match without a word.
  EXPECT_EQ(PlayWonHand(), MATCH_FINAL_STANDINGS);
  EXPECT_EQ(gTalk.frames, 0);
  EXPECT_EQ(gSideWins.Read(SideWinsCopy::MATCH_PROGRESS)[1], 3);
}

TEST_F(MatchTest, FreeMatchAfterAStoryStartHasNoStoryOpponent) {
  SetDrawingEnabled(0);
  SetUpTwoSeatMatch(7, true);
  gMatchProgress.storyStartedFlag = 1;
  gMatchProgress.storyChapter = 1;  // left by the last story match
  FreeMatchSetup = FreeMatchSetupRecord{};
  FreeMatchSetup.modeOption = FREE_MODE_WATCH;
  FreeMatchSetup.gridSeatCount = FREE_SEATS_TWO;
  FreeMatchSetup.picks[0] = 10;
  FreeMatchSetup.picks[1] = 9;
  StartFreeMatch();
  ASSERT_EQ(MatchSubState, MATCH_START_TWO_SEAT);
  EXPECT_EQ(gMatchProgress.storyChapter, 0);

  EXPECT_EQ(PlayWonHand(), MATCH_NEW_HAND_TWO_SEAT);
  EXPECT_EQ(gTalk.frames, 0);
  StepMatch();  // the next hand starts with the opponent's music
  EXPECT_EQ(std::string(GetCurrentSoundPath()), MusicPath(13));
}

}  // namespace
