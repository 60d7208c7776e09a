// The hub's map, home and inventory as the player clicks through them.
#include "frame/frame_state.h"
#include "frame/save_slots.h"
#include "hub_fixture.h"
#include "rules/match_state.h"
#include "story/hub_state.h"
#include "support/headless.h"

TEST_F(HubTest, MapSpotsLeadToTheirScreens) {
  const struct {
    const char* what;
    int x, y;  // on the spot's button
    int32_t screen;
  } spots[] = {
      {"shop", 355, 275, HUB_SHOP},
      {"shrine", 35, 35, HUB_SHRINE},
      {"home", 255, 75, HUB_HOME},
      {"opponents", 575, 305, HUB_OPPONENTS},
  };
  StartHub(2, 20000);
  for (const auto& s : spots) {
    SCOPED_TRACE(s.what);
    gMapWalker = MapWalker{};
    HubState = HUB_MAP;
    Click(s.x, s.y, HubFrame);
    EXPECT_TRUE(RunHubUntil([&] { return HubState != HUB_MAP; }));
    EXPECT_EQ(HubState, s.screen);
    EXPECT_EQ(SceneId, SCENE_HUB);
    EXPECT_EQ(gMapWalker.targetSpot, 0);
  }
}

TEST_F(HubTest, TheChapterSpotStartsItsChapterAndOthersAreHidden) {
  StartHub(2, 20000);
  // Chapter 3's spot is not on the map at chapter 2: a click there walks nowhere.
  Click(665, 285, HubFrame);
  EXPECT_EQ(gMapWalker.targetSpot, 0);

  Click(25, 105, HubFrame);  // chapter 2's spot
  EXPECT_FALSE(RunHubUntil([] { return false; }, 200)) << "the hub never handed over";
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(StoryProgress.scriptId, 3);
  EXPECT_EQ(ScriptPlaying, 1);
  for (int32_t c : StoryChapterCopies) EXPECT_EQ(c, 2);
  EXPECT_EQ(gMatchProgress.storyChapter, 2);
}

TEST_F(HubTest, ClosingTheWindowLeavesTheHub) {
  StartHub(2, 20000);
  for (int32_t screen : {HUB_MAP, HUB_SHOP, HUB_HOME, HUB_SHRINE, HUB_OPPONENTS, HUB_INVENTORY}) {
    SCOPED_TRACE(screen);
    StartHub(2, 20000);
    HubState = screen;
    EXPECT_TRUE(Step(HubFrame));
    headless::RequestClose();
    EXPECT_FALSE(Step(HubFrame));
    EXPECT_NE(SceneId, SCENE_HUB);
  }
}

TEST_F(HubTest, HomeFloorsTheMoneyAndStartsTheEndingAtChapterTen) {
  for (auto [money, want] : {std::pair{5000, 10000}, std::pair{5001, 5001}, std::pair{-300, 10000}}) {
    StartHub(5, money);
    HubState = HUB_HOME;
    EXPECT_TRUE(Step(HubFrame));
    EXPECT_EQ(StoryProgress.money, want);
    for (int32_t c : StoryMoneyCopies) EXPECT_EQ(c, want);
  }
  StartHub(10, 20000);
  HubState = HUB_HOME;
  EXPECT_FALSE(Step(HubFrame));
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(StoryProgress.scriptId, 11);
}

TEST_F(HubTest, HomeOpensTheInventoryAndLeavesToTheTitle) {
  StartHub(4, 20000);
  HubState = HUB_HOME;
  Click(400, 325, HubFrame);
  EXPECT_EQ(HubState, HUB_INVENTORY);
  Click(750, 585, HubFrame);
  EXPECT_EQ(HubState, HUB_HOME);
  headless::MoveMouse(400, 475);
  Step(HubFrame);
  headless::PressMouse();
  EXPECT_FALSE(Step(HubFrame));
  EXPECT_EQ(SceneId, SCENE_TITLE);
  // Entering again shows the map, not the title.
  SceneId = SCENE_HUB;
  BeginAdventureHub();
  EXPECT_EQ(HubState, HUB_MAP);
}
