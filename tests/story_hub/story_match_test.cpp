// A story match picked in the hub's opponent choice: the versus screen until
// the launch is ready, the match scene with the opponent seated, and after a
// won match the way back to the hub.
#include "frame/frame_state.h"
#include "frame/save_slots.h"
#include "hub_fixture.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/game/final_standings.h"
#include "rules/match_state.h"
#include "rules/score_digits.h"
#include "frame/later_placeholders.h"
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
      {"a four-seat stage is played on two seats", 100, 250, 4, 2},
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
