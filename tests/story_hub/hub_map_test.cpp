// The hub's map, home and inventory as the player clicks through them.
#include <vector>

#include "frame/frame_state.h"
#include "frame/save_slots.h"
#include "hub_fixture.h"
#include "rules/match_state.h"
#include "story/hub_state.h"
#include "story/shop.h"
#include "platform/kit.h"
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
    // Each spot starts from a fresh walker on the map, so an earlier spot's walk or screen does
    // not carry into this one.
    gMapWalker = MapWalker{};
    HubState = HUB_MAP;
    Click(s.x, s.y, HubFrame);
    EXPECT_TRUE(RunHubUntil([&] { return HubState != HUB_MAP; }));
    EXPECT_EQ(HubState, s.screen);
    EXPECT_EQ(SceneId, SCENE_HUB);
    // A cleared target shows that the walker arrived and that the spot's screen took over from the
    // walk.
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
  // Chapter 2's spot leads to script 3, and every chapter copy and the match progress stay at 2.
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(StoryProgress.scriptId, 3);
  EXPECT_EQ(ScriptActive, 1);
  for (int32_t c : StoryChapterCopies) EXPECT_EQ(c, 2);
  EXPECT_EQ(gMatchProgress.storyChapter, 2);
}

TEST_F(HubTest, ClosingTheWindowLeavesTheHub) {
  StartHub(2, 20000);
  for (int32_t screen : {HUB_MAP, HUB_SHOP, HUB_HOME, HUB_SHRINE, HUB_OPPONENTS, HUB_INVENTORY}) {
    SCOPED_TRACE(screen);
    // A fresh start for each screen, so the scene and state left by the previous close don't carry
    // over.
    StartHub(2, 20000);
    HubState = screen;
    // One frame drawn normally first, so the close is seen by a screen that is already running.
    EXPECT_TRUE(Step(HubFrame));
    headless::RequestClose();
    EXPECT_FALSE(Step(HubFrame));
    EXPECT_NE(SceneId, SCENE_HUB);
  }
}

TEST_F(HubTest, HomeFloorsTheMoneyAndStartsTheEndingAtChapterTen) {
  // The cases show 5000 and -300 raised to 10000 on the home screen, while 5001 is kept. Both the
  // slot and every money copy must agree.
  for (auto [money, want] : {std::pair{5000, 10000}, std::pair{5001, 5001}, std::pair{-300, 10000}}) {
    StartHub(5, money);
    HubState = HUB_HOME;
    EXPECT_TRUE(Step(HubFrame));
    EXPECT_EQ(StoryProgress.money, want);
    for (int32_t c : StoryMoneyCopies) EXPECT_EQ(c, want);
  }
  StartHub(10, 20000);
  HubState = HUB_HOME;
  // At chapter 10 the home frame hands over at once, to script 11.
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
  // A rest frame on the button, then the press alone leaves for the title: no release is sent.
  Step(HubFrame);
  headless::PressMouse();
  EXPECT_FALSE(Step(HubFrame));
  EXPECT_EQ(SceneId, SCENE_TITLE);
  // Entering again shows the map, not the title.
  SceneId = SCENE_HUB;
  // Begins again without StartHub, so the map must come from the hub's own start.
  BeginAdventureHub();
  EXPECT_EQ(HubState, HUB_MAP);
}

TEST_F(HubTest, KeysReachAHiddenChapterSpotButArrivingThereStartsNothing) {
  StartHub(5, 20000);
  headless::MoveMouse(700, 560);  // away from every spot
  for (int i = 0; i < 17; ++i) Tap(KEY_DOWN, HubFrame);  // spot 17: chapter 3, not drawn at chapter 5
  EXPECT_EQ(FrameInput.hoveredButton, 17);
  Tap(KEY_RETURN, HubFrame);
  // Return makes the hovered id the walk target, whether or not the spot is drawn.
  EXPECT_EQ(gMapWalker.targetSpot, 17);
  EXPECT_TRUE(RunHubUntil([] { return gMapWalker.targetSpot == 0; }, 300)) << "the walker never arrived";
  // The walker ends at x 640, and the next frame must neither start a script nor move the chapter.
  EXPECT_EQ(gMapWalker.lastArrivalX, 640);
  EXPECT_TRUE(Step(HubFrame));
  EXPECT_EQ(SceneId, SCENE_HUB);
  EXPECT_EQ(HubState, HUB_MAP);
  EXPECT_EQ(gHubFlags.scriptStarted, 0);
  for (int32_t c : StoryChapterCopies) EXPECT_EQ(c, 5);
}

TEST_F(HubTest, OpponentDescriptionFollowsThePointerAndKeepsItOverLockedCells) {
  StartHub(3, 20000);
  HubState = HUB_OPPONENTS;
  const struct {
    int x, y;
    int32_t shown;
  } moves[] = {
      {100, 150, 1},  // chapter 1's opponent
      {300, 150, 1},  // chapter 3's: locked until chapter 4, the last text stays
      {200, 150, 2},
      {600, 150, 0},  // off the grid: the greeting
      {200, 450, 0},  // Suzuna's cell before chapter 11
  };
  // The moves run in order: the locked cell expects 1 only because the previous move showed
  // chapter 1's text.
  for (const auto& m : moves) {
    headless::MoveMouse(m.x, m.y);
    ASSERT_TRUE(Step(HubFrame));
    EXPECT_EQ(OpponentDescriptionShown, m.shown) << m.x << "," << m.y;
  }
}

TEST_F(HubTest, InventoryShowsAnIconForEachOwnedItemOnly) {
  // Icon centres, one per owned byte, and the charm's.
  const struct {
    int slotByte;
    int x, y;
  } icons[] = {
      {SLOT_ITEM_EXTRA_HAN, 90, 340},       {SLOT_ITEM_CHARM, 230, 340},
      {SLOT_ITEM_KAN_WANTED_TILE, 370, 340}, {SLOT_ITEM_FOG, 510, 340},
      {SLOT_ITEM_DORA_CHANGE, 90, 420},     {SLOT_ITEM_MAGIC_STONE, 510, 420},
      {SLOT_ITEM_START_EXCHANGE, 90, 500},  {SLOT_ITEM_NO_EXCHANGE, 230, 500},
      {SLOT_ITEM_PEEK, 370, 500},           {SLOT_ITEM_HAND_SWAP, 510, 500},
      {SLOT_ITEM_TAKE_DISCARD, 650, 500},
  };
  StartHub(4, 20000);
  HubState = HUB_INVENTORY;
  headless::MoveMouse(5, 5);
  auto show = [&] {
    EXPECT_TRUE(Step(HubFrame));
    std::vector<uint16_t> px;
    for (const auto& i : icons) px.push_back(headless::Pixel(i.x, i.y));
    return px;
  };
  // A charm kind that no icon has (a damaged save) draws no icon.
  StoryProgress.items[SLOT_ITEM_CHARM] = 1;
  StoryProgress.charmKind = 9;
  const std::vector<uint16_t> none = show();
  // Every listed byte is owned now, with a charm kind that has an icon.
  for (const auto& i : icons) StoryProgress.items[i.slotByte] = 1;
  StoryProgress.charmKind = CHARM_ONE_SUIT;
  const std::vector<uint16_t> all = show();
  // Each icon centre must change between the two frames; if an owned item drew no icon, its pixel
  // would match the empty frame.
  for (size_t k = 0; k < std::size(icons); ++k)
    EXPECT_NE(none[k], all[k]) << "no icon for owned byte " << icons[k].slotByte;
}
