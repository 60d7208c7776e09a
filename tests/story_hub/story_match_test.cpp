// A story match picked in the hub's opponent choice: the versus screen until
// the launch is ready, the match scene with the opponent seated, and after a
// won match the way back to the hub.
#include <vector>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/save_slots.h"
#include "hub_fixture.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "frame/final_standings.h"
#include "rules/match_state.h"
#include "rules/score_digits.h"
#include "frame/effects.h"
#include "frame/scene_entries.h"
#include "story/hub_state.h"
#include "story/story_match.h"

namespace {

void ExpectSeated(int32_t seat, int32_t character) {
  ASSERT_TRUE(gSeatCharacter.AllEqual());
  EXPECT_EQ(gSeatCharacter.Read(SeatCharacterCopy::TWO_SEAT_TABLE)[seat], character) << "seat " << seat;
}

}  // namespace

TEST_F(HubTest, OpponentChoiceLaunchesATwoSeatMatchAgainstThePickedOpponent) {
  const struct {
    const char* what;
    int x, y;  // on the opponent's face
    int32_t entry, opponent;
  } picks[] = {
      {"chapter 1's stage", 100, 150, 1, 18},
      {"chapter 3's stage", 300, 150, 3, 3},
      // The hub plays a four-seat stage on two seats, against the opponent
      // its versus screen shows rather than the partner.
      {"chapter 2's stage on two seats", 200, 150, 2, 6},
      {"chapter 4's stage on two seats", 100, 250, 4, 28},
      {"chapter 8's stage on two seats", 200, 350, 8, 11},
      {"button 13 plays Mio", 100, 450, 11, 52},
      {"button 14 plays Suzuna", 200, 450, 10, 51},
  };
  for (const auto& p : picks) {
    SCOPED_TRACE(p.what);
    StartHub(11, 20000);
    HubState = HUB_OPPONENTS;
    Click(p.x, p.y, HubFrame);
    EXPECT_EQ(HubMatchPending, 1);
    EXPECT_EQ(gHubFlags.hubEntry, p.entry);
    // The versus screen stays up until the launch's once-a-second test.
    EXPECT_EQ(SceneId, SCENE_HUB);
    EXPECT_FALSE(RunHubUntil([] { return false; }, 200)) << "the launch never became ready";
    EXPECT_EQ(SceneId, SCENE_MATCH);
    EXPECT_EQ(MatchSubState, MATCH_START_TWO_SEAT);
    EXPECT_EQ(HubMatchPending, 0);
    EXPECT_EQ(gHubFlags.matchReady, 0);
    EXPECT_EQ(gStandings.hubMatch, 1);
    EXPECT_EQ(StoryMatchNoStageEvents, 1);
    EXPECT_EQ(StoryMatchStage, p.entry);
    ExpectSeated(1, 1);
    ExpectSeated(2, p.opponent);
  }
}

TEST_F(HubTest, LockedOpponentsCannotBePlayed) {
  StartHub(2, 20000, ExtrasFolder{false});
  HubState = HUB_OPPONENTS;
  for (auto [x, y] : {std::pair{200, 150}, std::pair{100, 450}}) {  // chapter 3's face, Mio without her pack
    Click(x, y, HubFrame);
    EXPECT_EQ(HubMatchPending, 0);
  }
  Click(750, 585, HubFrame);  // back
  EXPECT_EQ(HubState, HUB_MAP);
}

TEST_F(HubTest, AWonHubMatchReturnsToTheOpponentChoiceWithoutSettlingMoney) {
  StartHub(4, 20000);
  HubState = HUB_OPPONENTS;
  Click(100, 150, HubFrame);
  ASSERT_FALSE(RunHubUntil([] { return false; }, 200));
  ASSERT_EQ(SceneId, SCENE_MATCH);

  SetDrawingEnabled(0);
  gMatchProgress.watchMode = MATCH_WATCH_MODE;
  for (int step = 0; step < 400000 && MatchSubState != MATCH_FINAL_STANDINGS; ++step) {
    ASSERT_EQ(SceneId, SCENE_MATCH) << "sub-state " << MatchSubState;
    ExpectSeated(2, 18);
    RunMatchScene();
  }
  ASSERT_EQ(MatchSubState, MATCH_FINAL_STANDINGS);
  // Whatever the hands gave, seat 1 ends ahead: the match is won.
  BroadcastSeatScore(40000, 1);
  BroadcastSeatScore(8000, 2);
  DecideMatchOutcome();
  ASSERT_EQ(MatchSubState, MATCH_WON_TO_HUB);
  RunMatchScene();
  EXPECT_EQ(SceneId, SCENE_HUB);
  EXPECT_EQ(StoryProgress.money, 20000);

  SetDrawingEnabled(1);
  BeginAdventureHub();
  EXPECT_EQ(HubState, HUB_OPPONENTS);
  EXPECT_TRUE(Step(HubFrame));
}

namespace {

// One frame of a launch loop as the story's match event runs it; answers
// whether the match is ready.
bool LaunchFrame(int32_t entry) {
  ClearDrawTarget(nullptr);
  LaunchStoryMatch(entry);
  PresentFrame();
  return GetHubValue(2) == 1;
}

// Frames until ready, or -1 within `limit`.
int FramesUntilReady(int32_t entry, int limit = 2000) {
  for (int frame = 1; frame <= limit; ++frame)
    if (LaunchFrame(entry)) return frame;
  return -1;
}

}  // namespace

TEST_F(HubTest, ALaunchIsReadyOnlyAtATickAndWithItsSetsLoadedWhenPreloading) {
  StartHub(5, 20000);
  for (uint8_t loadMode : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(loadMode));
    ResetStoryMatchLaunch();
    gHubFlags.matchReady = 0;
    for (int32_t set : {17, 19, 20, 21, 27, 28, 29, 38}) UnloadEffectFrames(set);
    HubStoryLoadMode = loadMode;
    const int frames = FramesUntilReady(1);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(gHubFlags.tick, 1);
    EXPECT_EQ(MatchSubState, MATCH_START_TWO_SEAT);
    ExpectSeated(2, 18);
    for (int32_t set : {17, 19, 20, 21, 27, 28, 29, 38})
      EXPECT_EQ(EffectReadyFlags[set], loadMode) << "set " << set;
    gHubFlags.matchReady = 0;
  }
}

// The launch loads the opponent's music before the match (the versus
// screen's last frame), decoded on the kit's worker: its handle answers at
// once, and the game's thread decodes nothing.
TEST_F(HubTest, ALaunchLoadsItsMusicWithoutDecodingItOnTheGamesThread) {
  StartHub(5, 20000);
  ResetStoryMatchLaunch();
  gHubFlags.matchReady = 0;
  std::vector<int32_t> before;
  for (const MusicRecord& r : MusicCatalogue) before.push_back(r.sound);
  const long decodes = GetGameThreadSoundDecodeCount();
  ASSERT_GT(FramesUntilReady(1), 0);
  EXPECT_EQ(GetGameThreadSoundDecodeCount(), decodes);
  int loaded = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    const int32_t sound = MusicCatalogue[i].sound;
    if (sound == before[i]) continue;
    ++loaded;
    EXPECT_EQ(IsSoundPlaying(sound), 0) << "music record " << i;   // a sound, not playing yet
  }
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(GetGameThreadSoundDecodeCount(), decodes);
}

TEST_F(HubTest, ALaunchOutsideTheOpponentTableNeverBecomesReady) {
  StartHub(5, 20000);
  MatchSubState = 0;
  for (int32_t entry : {0, 14, -1}) {
    EXPECT_EQ(FramesUntilReady(entry, 150), -1) << "entry " << entry;
    EXPECT_EQ(MatchSubState, 0);
    EXPECT_EQ(gVersusScreen.captionRow, 0);
  }
}

TEST_F(HubTest, TheStageBeforeIsFreedOnEveryFrameAndAHubLaunchKeepsTheTwoSeatSets) {
  StartHub(5, 20000);
  // The story's own launch of stage 2 frees stage 1's sets and the two-seat
  // table's, frame after frame.
  for (int frame = 0; frame < 3; ++frame) {
    LoadEffectFrames(17);
    LoadEffectFrames(19);
    LaunchFrame(2);
    EXPECT_EQ(IsEffectLoaded(17), 0);
    EXPECT_EQ(IsEffectLoaded(19), 0);
  }
  EXPECT_EQ(MatchSubState, MATCH_START_FOUR_SEAT);
  // Picked in the hub, the same stage is played on two seats: their sets stay.
  gHubFlags.matchReady = 0;
  HubState = HUB_OPPONENTS;
  LoadEffectFrames(19);
  StartHubStoryMatch(2);
  LaunchFrame(2);
  EXPECT_EQ(IsEffectLoaded(19), 1);
  EXPECT_EQ(IsEffectLoaded(17), 0);
}

TEST_F(HubTest, AStoryLaunchAfterAHubMatchIsAStoryMatchAgain) {
  StartHub(5, 20000);
  StartHubStoryMatch(1);
  gStandings.hubMatch = 1;
  HubMatchPending = 0;  // the hub match was played and came back
  LaunchFrame(5);
  EXPECT_EQ(gHubFlags.opponentChoice, 0);
  EXPECT_EQ(StoryMatchNoStageEvents, 0);
  EXPECT_EQ(gStandings.hubMatch, 0);
}
