// The shop's purchases and the shrine's fortune and charm, through clicks on
// their screens.
#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "frame/frame_state.h"
#include "frame/input_poll.h"
#include "frame/save_notice.h"
#include "frame/save_slots.h"
#include "hub_fixture.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "story/hub_state.h"
#include "story/shop.h"
#include "support/headless.h"

namespace fs = std::filesystem;

namespace {

bool ShopFrame() {
  RunShopScreen();
  return true;
}

// The hub loop reads the pointer for the shrine.
bool ShrineFrame() {
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  RunShrineScreen();
  return true;
}

int RowY(int32_t row) { return ShopItems[row].y + 15; }

void ExpectMoneyEverywhere(int32_t money) {
  EXPECT_EQ(StoryProgress.money, money);
  for (int32_t c : StoryMoneyCopies) EXPECT_EQ(c, money);
  EXPECT_EQ(gMatchProgress.storyMoney, money);
}

}  // namespace

TEST_F(HubTest, ShopSellsOnlyOfferedRowsTheMoneyCovers) {
  struct Case {
    const char* what;
    int32_t chapter, money, row;
    uint8_t ownedBefore;     // the row's item already owned
    int32_t charmBefore;     // CharmKind held before
    bool drawn;              // the row is on the screen
    bool bought;
  } cases[] = {
      {"exact price", 1, 2000, 4, 0, 0, true, true},
      {"one short", 1, 1999, 4, 0, 0, true, false},
      {"dearest row", 9, 25000, 12, 0, 0, true, true},
      {"locked at this chapter", 4, 50000, 8, 0, 0, false, false},
      {"already owned: row hidden", 9, 50000, 5, 1, 0, false, false},
      {"charm", 3, 10000, 6, 0, 0, true, true},
      {"charm while a shrine charm is held", 3, 10000, 6, 1, 4, false, false},
      {"add-on pack row", 1, 5000, 13, 0, 0, true, true},
  };
  StartHub(1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoryProgress = SaveSlot{};
    std::fill(std::begin(ShopRowUnlockFlags[0]), std::end(ShopRowUnlockFlags[0]), 0);
    std::fill(std::begin(ShopRowUnlockFlags[1]), std::end(ShopRowUnlockFlags[1]), 0);
    SetStoryChapterEverywhere(c.chapter);
    SetStoryMoneyEverywhere(c.money);
    UnlockShopRowsForChapter(c.chapter);
    uint8_t* owned = OwnedItemByte(ShopItems[c.row].item);
    ASSERT_NE(owned, nullptr);
    *owned = c.ownedBefore;
    StoryProgress.charmKind = c.charmBefore;
    fs::remove(DiskPath("DAT/save.ini"));
    FrameInput.hoveredButton = 0;

    Click(100, RowY(c.row), ShopFrame);

    const int32_t price = ShopItems[c.row].price;
    EXPECT_EQ(*owned, c.bought ? 1 : c.ownedBefore);
    ExpectMoneyEverywhere(c.bought ? c.money - price : c.money);
    if (c.row == 6) { EXPECT_EQ(StoryProgress.charmKind, c.bought ? CHARM_RANDOM : c.charmBefore); }
    // Every confirm on a row rewrites the slots file, bought or not; a row
    // that is not drawn takes no confirm.
    EXPECT_EQ(fs::exists(DiskPath("DAT/save.ini")), c.drawn);
    // A bought row disappears at once: a second click buys nothing more.
    const int32_t moneyAfter = StoryMoneyCopies[STORY_COPY_HUB];
    Click(100, RowY(c.row), ShopFrame);
    EXPECT_EQ(StoryMoneyCopies[STORY_COPY_HUB], moneyAfter);
  }
}

// Each click on a row acts once, held as a person holds it (about 150 ms,
// 9 frames) or a whole second: one purchase and one write of the slots
// file, not one per frame held nor another at the release. A row the money
// does not cover stays offered, and each click on it writes; so does a
// click pressed in the very frame after the one before was let go, which
// the release of the one before must not swallow.
TEST_F(HubTest, EachClickOnAShopRowBuysAndWritesOnce) {
  struct Case {
    const char* what;
    int32_t money;
    std::vector<int> held;  // frames each click is held; the next is pressed the frame after the release
    int writes;
    int32_t moneyAfter;
  };
  const int32_t price = ShopItems[4].price;
  const Case cases[] = {
      {"bought, a person's click", 50000, {9}, 1, 50000 - price},
      {"bought, held a second", 50000, {60}, 1, 50000 - price},
      {"bought, a second click on the emptied row", 50000, {9, 9}, 1, 50000 - price},
      {"money short, a person's click", 1000, {9}, 1, 1000},
      {"money short, held a second", 1000, {60}, 1, 1000},
      {"money short, two clicks", 1000, {9, 9}, 2, 1000},
      {"money short, three quick clicks", 1000, {3, 3, 3}, 3, 1000},
  };
  StartHub(9, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoryProgress = SaveSlot{};
    SetStoryChapterEverywhere(9);
    SetStoryMoneyEverywhere(c.money);
    UnlockShopRowsForChapter(9);
    *OwnedItemByte(ShopItems[4].item) = 0;
    fs::remove(DiskPath("DAT/save.ini"));
    // Every write replaces the file: a new file each time.
    int writes = 0;
    fs::file_time_type lastSeen{};
    ino_t lastInode = 0;
    const auto countWrite = [&] {
      struct stat st {};
      if (stat(DiskPath("DAT/save.ini").c_str(), &st) != 0) return;
      const fs::file_time_type when = fs::last_write_time(DiskPath("DAT/save.ini"));
      if (st.st_ino != lastInode || when != lastSeen) ++writes;
      lastInode = st.st_ino;
      lastSeen = when;
    };
    const auto frame = [&] {
      const bool on = HubFrame();
      countWrite();
      return on;
    };
    // The shop as the hub opens it, the pointer resting on the row.
    HubState = HUB_SHOP;
    BeginPage();
    headless::MoveMouse(100, RowY(4));
    for (int i = 0; i < 3; ++i) Step(frame);
    for (int held : c.held) {
      headless::PressMouse();
      for (int i = 0; i < held; ++i) {
        headless::MoveMouse(100 + i % 3, RowY(4));  // a hand is never quite still
        Step(frame);
      }
      headless::ReleaseMouse();
      Step(frame);
    }
    for (int i = 0; i < 5; ++i) Step(frame);
    EXPECT_EQ(writes, c.writes);
    ExpectMoneyEverywhere(c.moneyAfter);
    EXPECT_EQ(*OwnedItemByte(ShopItems[4].item), c.moneyAfter != c.money ? 1 : 0);
  }
}

// A purchase whose slots file cannot be written (here its temporary file's
// name is taken by a folder): the shop says so over its own page, the file
// on disk stays as it was, and the log names the reason.
TEST_F(HubTest, APurchaseThatCannotBeWrittenIsToldOnTheShopPage) {
  StartHub(9, 0);
  StoryProgress = SaveSlot{};
  SetStoryChapterEverywhere(9);
  SetStoryMoneyEverywhere(50000);
  UnlockShopRowsForChapter(9);
  *OwnedItemByte(ShopItems[4].item) = 0;
  ASSERT_EQ(WriteSaveIniFile(), 0);
  const std::string before = ReadWholeFile(DiskPath("DAT/save.ini"));
  fs::create_directory(DiskPath("DAT/save.ini.tmp"));
  // The notice's black panel, its rims where the shop has its picture.
  const auto noticeShown = [] {
    for (int y = 252; y < 262; ++y)
      for (int x = 172; x < 182; ++x)
        if (headless::Pixel(x, y) != 0 || headless::Pixel(x + 440, y + 76) != 0) return false;
    return true;
  };
  // The notice stands until the player answers it: the button let go, then
  // Return.
  SaveNoticeFrameHook = [](int shown) {
    if (shown == 40) headless::ReleaseMouse();
    if (shown == 42) headless::TapKeyWithinPump(KEY_RETURN);
  };
  int notices = 0;
  const auto frame = [&] {
    const bool on = HubFrame();
    if (noticeShown()) ++notices;
    return on;
  };
  HubState = HUB_SHOP;
  BeginPage();
  headless::MoveMouse(100, RowY(4));
  for (int i = 0; i < 3; ++i) Step(frame);
  EXPECT_EQ(notices, 0);
  headless::PressMouse();
  for (int i = 0; i < 9; ++i) Step(frame);
  headless::ReleaseMouse();
  for (int i = 0; i < 3; ++i) Step(frame);
  EXPECT_GT(notices, 0);
  EXPECT_EQ(ReadWholeFile(DiskPath("DAT/save.ini")), before);
  EXPECT_EQ(headless::CountLogLines("DAT\\save.ini was not written: creating its temporary file failed (Is a directory); "
                                    "the previous file is kept"),
            1);
  fs::remove(DiskPath("DAT/save.ini.tmp"));
  SaveNoticeFrameHook = nullptr;
}

TEST_F(HubTest, ShopBackButtonLeavesToTheMapAndRaisesTheLeaveFlag) {
  StartHub(2, 30000);
  HubState = HUB_SHOP;
  Click(750, 575, HubFrame);
  EXPECT_EQ(HubState, HUB_MAP);
  EXPECT_EQ(ShopLeaveFlag, 1);
  EXPECT_EQ(SceneId, SCENE_HUB);
}

TEST_F(HubTest, ShrineFortuneIsFreeAndTheCharmCostsTenThousand) {
  StartHub(3, 15000);
  HubState = HUB_SHRINE;
  for (int i = 0; i < 5; ++i) {
    Click(200, 365, ShrineFrame);  // fortune
    EXPECT_GE(ShrineMessageShown, 1);
    EXPECT_LE(ShrineMessageShown, 5);
  }
  EXPECT_EQ(StoryMoneyCopies[STORY_COPY_HUB], 15000);

  Click(200, 425, ShrineFrame);  // charm
  EXPECT_EQ(StoryProgress.items[SLOT_ITEM_CHARM], 1);
  EXPECT_GE(StoryProgress.charmKind, CHARM_YAKUHAI);
  EXPECT_LE(StoryProgress.charmKind, CHARM_THREE_COLOURS);
  EXPECT_EQ(ShrineMessageShown, StoryProgress.charmKind + 4);
  EXPECT_EQ(StoryMoneyCopies[STORY_COPY_HUB], 5000);
  // Paid in the hub's copy; the others follow on the way out.
  EXPECT_EQ(StoryProgress.money, 15000);

  // With a charm held its button is gone: no second donation.
  const int32_t kind = StoryProgress.charmKind;
  Click(200, 425, ShrineFrame);
  EXPECT_EQ(StoryMoneyCopies[STORY_COPY_HUB], 5000);
  EXPECT_EQ(StoryProgress.charmKind, kind);

  Click(750, 585, ShrineFrame);
  EXPECT_EQ(HubState, HUB_MAP);
  ExpectMoneyEverywhere(5000);
  // Reopening shows the last message.
  EXPECT_EQ(ShrineMessageShown, kind + 4);
}

TEST_F(HubTest, ShrineCharmNeedsChapterThreeAndTheMoney) {
  for (auto [chapter, money] : {std::pair{2, 20000}, std::pair{3, 9999}}) {
    StartHub(chapter, money);
    Click(200, 425, ShrineFrame);
    EXPECT_EQ(StoryProgress.items[SLOT_ITEM_CHARM], 0);
    EXPECT_EQ(StoryMoneyCopies[STORY_COPY_HUB], money);
  }
}

// The click on the shop spot while the walker stands there opens the shop
// in its own frame, over a row the shop offers from chapter 6 on: held as a
// person holds it (9 frames) or a single frame, neither its press nor its
// release buys that row or any other.
TEST_F(HubTest, ClickingTheShopSpotWhileStandingThereBuysNothing) {
  for (int held : {1, 9}) {
    SCOPED_TRACE(held);
    StartHub(9, 50000);
    UnlockShopRowsForChapter(9);
    gMapWalker.x = gMapWalker.lastArrivalX = 320;
    gMapWalker.y = gMapWalker.lastArrivalY = 240;
    headless::MoveMouse(355, 275);  // the shop spot, and row 9 of the shop
    Step(HubFrame);
    headless::PressMouse();
    for (int i = 0; i < held; ++i) Step(HubFrame);
    headless::ReleaseMouse();
    for (int i = 0; i < 5; ++i) Step(HubFrame);
    EXPECT_EQ(HubState, HUB_SHOP);
    EXPECT_EQ(StoryMoneyCopies[STORY_COPY_HUB], 50000);
    for (int32_t row = kShopRowFirst; row <= kShopRowLast; ++row)
      EXPECT_EQ(*OwnedItemByte(ShopItems[row].item), 0) << row;
  }
}

// The shop with a row under the pointer (its description shown), the shrine
// and the map, kept as test-artifacts/screen_<name>.png for a person to look
// at: the pictures behind them must show no ids, counters or file names.
TEST_F(HubTest, ShopShrineAndMapAreKeptForALook) {
  StartHub(9, 30000);
  UnlockShopRowsForChapter(9);
  struct Page {
    const char* name;
    int32_t state;
    FrameFn frame;
  } pages[] = {{"shop", HUB_SHOP, ShopFrame}, {"shrine", HUB_SHRINE, ShrineFrame}, {"hub_map", HUB_MAP, HubFrame}};
  for (const Page& p : pages) {
    HubState = p.state;
    headless::MoveMouse(100, RowY(4));
    for (int i = 0; i < 3; ++i) Step(p.frame);
    EXPECT_NE(headless::DumpScreen(std::string("screen_") + p.name), "") << p.name;
  }
}
