// The free match from the title: the set-up wizard, the character grid and
// the hand-over to the match scene.
#include <array>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "extras_fixture.h"
#include "frame/asset_catalogues.h"
#include "frame/free_match_setup.h"
#include "frame/save_screens.h"
#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "frame/sound_playback.h"
#include "frame/save_slots.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "netplay/address_book.h"
#include "netplay/net_setup.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "story/extra_scenarios.h"
#include "story/rules_book_viewer.h"
#include "story/shop.h"
#include "support/headless.h"

namespace {

// Grid slots as the player sees them (a point inside each face).
struct SlotPoint {
  int slot, x, y, button;
};
constexpr SlotPoint kSlot1{1, 60, 390, 3};      // Tisato
constexpr SlotPoint kSlot2{2, 160, 390, 4};     // Hotaru
constexpr SlotPoint kSlot4{4, 360, 390, 6};     // Ayaka
constexpr SlotPoint kSlot5{5, 460, 390, 7};     // Nanami
constexpr SlotPoint kSlot11{11, 460, 490, 13};  // Suzuna
constexpr SlotPoint kSlot12{12, 560, 490, 14};  // Mio
constexpr SlotPoint kSlot15{15, 60, 290, 17};   // Mizuho (pack 3)
constexpr SlotPoint kSlot16{16, 660, 290, 21};  // Yayoi (pack 4)

constexpr int kYesX = 360, kYesY = 190, kNoX = 460, kNoY = 190;
constexpr int kBackX = 730, kBackY = 580;
constexpr int kNowhereX = 790, kNowhereY = 300;  // on no button of any of these pages

int32_t SeatCharacter(SeatCharacterCopy copy, int seat) { return gSeatCharacter.Read(copy)[seat]; }

class FreeMatchTest : public ExtrasSceneTest {
 protected:
  // The grid as a title page, opened the way the set-up's start button does.
  void OpenGrid(int32_t seats) {
    FreeMatchSetup.gridSeatCount = seats;
    ResetGridPicks();
    MenuPageId = MENU_CHARACTER_GRID;
    headless::MoveMouse(kNowhereX, kNowhereY);
    Step(TitleFrame);
  }
  void Pick(const SlotPoint& p) { Click(p.x, p.y, TitleFrame); }
  int32_t HoverOn(int x, int y) {
    FrameInput.hoveredButton = 0;
    headless::MoveMouse(x, y);
    Step(TitleFrame);
    return FrameInput.hoveredButton;
  }
  // A fresh run's click on the title's "free versus": the title loop's next
  // frame runs the wizard's own loop, whose frames the test then steps.
  void OpenSetupFromTitle() {
    FrameInput.completedClicks = 0;  // a fresh run: its first click acts
    headless::MoveMouse(600, 470);
    Step(TitleFrame);
    headless::PressMouse();
    Step(TitleFrame);
    ASSERT_EQ(MenuPageId, MENU_FREE_MATCH_SETUP);
    headless::ReleaseMouse();
    BeginFreeMatchSetup();
  }
};

TEST_F(FreeMatchTest, FreeVersusFromTheTitleStartsATwoSeatMatchWithTheChosenCharacters) {
  StartGameIn({});
  OpenSetupFromTitle();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(StoryProgress.money, 30000);
  Step(SetupFrame);  // the button comes up in the wizard's first frame
  Click(150, 220, SetupFrame);  // play
  EXPECT_EQ(FreeMatchSetup.modeOption, FREE_MODE_PLAY);
  EXPECT_EQ(FreeMatchSetup.step, SETUP_STEP_SEATS);
  Click(150, 270, SetupFrame);  // two seats
  EXPECT_EQ(FreeMatchSetup.step, SETUP_STEP_START);
  Click(150, 420, SetupFrame);  // start: the wizard ends and the grid opens
  EXPECT_FALSE(Step(SetupFrame));
  FreeMatchSetup.gridSetupMode = 0;
  ASSERT_EQ(MenuPageId, MENU_CHARACTER_GRID);
  EXPECT_EQ(FreeMatchSetup.gridSeatCount, FREE_SEATS_TWO);

  // Seat 1 by keyboard: down three times from nothing lands on slot 3.
  headless::MoveMouse(kNowhereX, kNowhereY);
  Step(TitleFrame);
  for (int32_t want : {3, 4, 5}) {
    Tap(KEY_DOWN, TitleFrame);
    EXPECT_EQ(FrameInput.hoveredButton, want);
  }
  Tap(KEY_RETURN, TitleFrame);
  EXPECT_EQ(FreeMatchSetup.picks[0], 3);
  EXPECT_EQ(FreeMatchSetup.picksComplete, 0);
  // Seat 2 by mouse; two picks fill a two-seat table.
  Pick(kSlot4);
  EXPECT_EQ(FreeMatchSetup.picks[1], 4);
  EXPECT_EQ(FreeMatchSetup.picksComplete, 1);
  Click(kYesX, kYesY, TitleFrame);
  ASSERT_EQ(SceneId, SCENE_MATCH);
  EXPECT_EQ(MatchSubState, MATCH_START_TWO_SEAT);
  EXPECT_EQ(gMatchProgress.watchMode, 0);

  // The match scene takes the seats as they were chosen.
  RunMatchScene();
  EXPECT_EQ(MatchSubState, MATCH_INTRO);
  for (SeatCharacterCopy c : {SeatCharacterCopy::TWO_SEAT_TABLE, SeatCharacterCopy::COMPUTER_OPPONENT,
                              SeatCharacterCopy::ROUND_RESULT, SeatCharacterCopy::NET_MATCH}) {
    EXPECT_EQ(SeatCharacter(c, 1), 18);  // Shinmo
    EXPECT_EQ(SeatCharacter(c, 2), 6);   // Ayaka
  }
}

TEST(FreeMatchStart, ModeAndSeatsChooseWatchModeAndTheTable) {
  struct Case {
    int32_t mode, seats;
    std::array<int32_t, 4> picks;
    int32_t watch, subState;
    std::array<int32_t, 4> characters;
  };
  const Case cases[] = {
      {FREE_MODE_PLAY, FREE_SEATS_TWO, {2, 14, 0, 0}, 0, MATCH_START_TWO_SEAT, {2, 56, 0, 0}},
      {FREE_MODE_WATCH, FREE_SEATS_TWO, {10, 9, 0, 0}, MATCH_WATCH_MODE, MATCH_START_TWO_SEAT, {11, 21, 0, 0}},
      {FREE_MODE_PLAY, FREE_SEATS_FOUR, {15, 16, 13, 1}, 0, MATCH_START_FOUR_SEAT, {59, 60, 55, 1}},
  };
  for (const Case& c : cases) {
    ResetAllMatchState();
    FreeMatchSetup = FreeMatchSetupRecord{};
    FreeMatchSetup.modeOption = c.mode;
    FreeMatchSetup.gridSeatCount = c.seats;
    std::copy(c.picks.begin(), c.picks.end(), FreeMatchSetup.picks);
    SceneId = SCENE_TITLE;
    StartFreeMatch();
    EXPECT_EQ(SceneId, SCENE_MATCH);
    EXPECT_EQ(gMatchProgress.watchMode, c.watch) << "mode " << c.mode;
    EXPECT_EQ(MatchSubState, c.subState) << "seats " << c.seats;
    for (int seat = 1; seat <= 4; ++seat)
      EXPECT_EQ(SeatCharacter(SeatCharacterCopy::FOUR_SEAT_TABLE, seat), c.characters[seat - 1])
          << "seat " << seat;
    EXPECT_EQ(FreeMatchSetup.moneyInitialised, 1);
  }
  EXPECT_EQ(GetGridCharacter(0), 0);
  EXPECT_EQ(GetGridCharacter(17), 0);
}

TEST_F(FreeMatchTest, FourSeatsNeedFourPicksAndNoStartsThePicksOver) {
  StartGameIn({.pack3 = true, .pack4 = true});
  OpenGrid(FREE_SEATS_FOUR);
  Pick(kSlot1);
  Pick(kSlot1);  // already picked: nothing changes
  EXPECT_EQ(FreeMatchSetup.pickCount, 1);
  Pick(kSlot15);
  Pick(kSlot16);
  EXPECT_EQ(FreeMatchSetup.picksComplete, 0);
  Pick(kSlot2);
  EXPECT_EQ(FreeMatchSetup.picksComplete, 1);
  EXPECT_EQ((std::array<int32_t, 4>{FreeMatchSetup.picks[0], FreeMatchSetup.picks[1],
                                    FreeMatchSetup.picks[2], FreeMatchSetup.picks[3]}),
            (std::array<int32_t, 4>{1, 15, 16, 2}));

  // "No": every slot can be picked again, the add-on ones included.
  Click(kNoX, kNoY, TitleFrame);
  EXPECT_EQ(FreeMatchSetup.pickCount, 0);
  EXPECT_EQ(FreeMatchSetup.picksComplete, 0);
  Pick(kSlot16);
  EXPECT_EQ(FreeMatchSetup.picks[0], 16);
  EXPECT_EQ(FreeMatchSetup.pickCount, 1);

  // Back to the title forgets the picks and the options.
  FreeMatchSetup.modeOption = FREE_MODE_PLAY;
  Click(kBackX, kBackY, TitleFrame);
  EXPECT_EQ(MenuPageId, MENU_TITLE);
  EXPECT_EQ(FreeMatchSetup.pickCount, 0);
  EXPECT_EQ(FreeMatchSetup.picks[0], 0);
  EXPECT_EQ(FreeMatchSetup.picked[16], 0);
  EXPECT_EQ(FreeMatchSetup.modeOption, 0);
}

TEST_F(FreeMatchTest, AddonCharactersJoinTheGridWithTheirPacks) {
  struct Case {
    ExtrasFolder layout;
    bool suzunaMio, mizuho, yayoi;
  };
  const Case cases[] = {
      {{.packs12 = false}, false, false, false},
      {{.pack3 = true}, true, true, false},
      {{.pack4 = true}, true, false, true},
  };
  uint16_t withoutMizuho = 0, withMizuho = 0;
  for (const Case& c : cases) {
    StartGameIn(c.layout);
    OpenGrid(FREE_SEATS_TWO);
    // Each add-on character is on the grid only with the pack that holds
    // its pictures.
    EXPECT_EQ(HoverOn(kSlot11.x, kSlot11.y), c.suzunaMio ? kSlot11.button : 0);
    EXPECT_EQ(HoverOn(kSlot12.x, kSlot12.y), c.suzunaMio ? kSlot12.button : 0);
    EXPECT_EQ(HoverOn(kSlot15.x, kSlot15.y), c.mizuho ? kSlot15.button : 0);
    EXPECT_EQ(HoverOn(kSlot16.x, kSlot16.y), c.yayoi ? kSlot16.button : 0);
    (c.mizuho ? withMizuho : withoutMizuho) = headless::Pixel(100, 340);  // inside the face
    if (c.mizuho) {
      Pick(kSlot15);
      EXPECT_EQ(FreeMatchSetup.picks[0], 15);
    }
  }
  EXPECT_NE(withMizuho, withoutMizuho) << "Mizuho's face is drawn only with her pack";
}

// Without their packs the add-on characters' slots are out of reach: the
// keys step over their ids, and neither a click on their place nor Return
// with their id picks them.
TEST_F(FreeMatchTest, HiddenAddonSlotsAreNeverPicked) {
  StartGameIn({.packs12 = false});
  for (const SlotPoint& p : {kSlot11, kSlot12, kSlot15, kSlot16}) {
    SCOPED_TRACE(p.slot);
    OpenGrid(FREE_SEATS_TWO);
    for (int key : {KEY_DOWN, KEY_UP}) {
      FrameInput.hoveredButton = FrameInput.keyCursor = key == KEY_DOWN ? p.button - 1 : p.button + 1;
      Tap(key, TitleFrame);
      EXPECT_NE(FrameInput.hoveredButton, p.button);
      EXPECT_NE(FrameInput.hoveredButton, 0);
    }
    FrameInput.hoveredButton = FrameInput.keyCursor = 0;  // a click confirms what is lit
    Pick(p);
    FrameInput.hoveredButton = FrameInput.keyCursor = p.button;
    Tap(KEY_RETURN, TitleFrame);
    EXPECT_EQ(FreeMatchSetup.pickCount, 0);
    EXPECT_EQ(FreeMatchSetup.picks[0], 0);
    EXPECT_EQ(FreeMatchSetup.picked[p.slot], 0);
  }
}

TEST_F(FreeMatchTest, SetupShopNetworkMoneyAndClose) {
  StartGameIn({});
  BeginFreeMatchSetup();
  EXPECT_EQ(StoryProgress.money, 30000);
  EXPECT_EQ(gMatchProgress.storyMoney, 30000);
  for (int row = 4; row <= 17; ++row) {
    // Rows 4..12 always; 14 and 13 with packs 1 and 2; 15..17 need packs 3..5.
    const uint8_t want = row <= 14 ? 1 : 0;
    EXPECT_EQ(ShopRowUnlockFlags[0][row], want) << "row " << row;
    EXPECT_EQ(ShopRowUnlockFlags[1][row], want) << "row " << row;
  }
  // The shop returns to the mode step once its back button has raised the
  // leave flag (the shop's own frames are tested with the shop).
  ShopLeaveFlag = 1;
  Click(200, 100, SetupFrame);
  EXPECT_EQ(FreeMatchSetup.step, SETUP_STEP_MODE);
  EXPECT_EQ(ShopLeaveFlag, 0);
  // Back to the title; the next visit keeps the money the shop left.
  Click(kBackX, kBackY, SetupFrame);
  EXPECT_FALSE(Step(SetupFrame));
  EXPECT_EQ(MenuPageId, MENU_TITLE);
  SetStoryMoney(1234);
  BeginFreeMatchSetup();
  EXPECT_EQ(StoryProgress.money, 1234);

  // Network: join or host goes straight to the network set-up.
  const struct {
    int x;
    int32_t page;
  } choices[] = {{150, NET_PAGE_JOIN}, {350, NET_PAGE_HOST}};
  for (const auto& c : choices) {
    BeginFreeMatchSetup();
    SceneId = SCENE_TITLE;
    NetSetupEntryFlag = 1;
    Click(560, 220, SetupFrame);
    ASSERT_EQ(FreeMatchSetup.step, SETUP_STEP_NETWORK);
    Click(c.x, 270, SetupFrame);
    EXPECT_EQ(NetSetupPage, c.page);
    EXPECT_EQ(NetPlayerCount, 2);
    EXPECT_EQ(NetSetupEntryFlag, 0);
    EXPECT_EQ(SceneId, SCENE_NET_SETUP);
    EXPECT_FALSE(Step(SetupFrame));
  }

  // The network step's seat choice: four seats write the four-seat flag and
  // four players; two seats, or no choice, two.
  const struct {
    int32_t seatOption;
    int clickX;  // the seat label to click first, 0 for none
    uint8_t fourSeatFlag;
    int32_t players;
  } seats[] = {{0, 0, 0, 2}, {FREE_SEATS_FOUR, 350, 1, 4}, {FREE_SEATS_TWO, 150, 0, 2}};
  for (const auto& c : seats) {
    BeginFreeMatchSetup();
    FreeMatchSetup.seatOption = 0;
    NetFourSeatFlag = 1;  // as the title's Continue leaves it
    NetPlayerCount = 0;
    SceneId = SCENE_TITLE;
    Click(560, 220, SetupFrame);
    if (c.clickX) Click(c.clickX, 340, SetupFrame);
    EXPECT_EQ(FreeMatchSetup.seatOption, c.seatOption);
    EXPECT_EQ(SceneId, SCENE_TITLE);  // the seat choice alone leaves nothing
    Click(350, 270, SetupFrame);
    EXPECT_EQ(NetSetupPage, NET_PAGE_HOST);
    EXPECT_EQ(NetFourSeatFlag, c.fourSeatFlag) << c.seatOption;
    EXPECT_EQ(NetPlayerCount, c.players) << c.seatOption;
    EXPECT_FALSE(Step(SetupFrame));
  }

  // Closing the window leaves the wizard and the game.
  BeginFreeMatchSetup();
  headless::RequestClose();
  EXPECT_FALSE(Step(SetupFrame));
  EXPECT_EQ(SceneId, SCENE_QUIT);
}

// A player's click lasts several frames. Held on through the page it opens,
// it acts on nothing there: the set-up's first step stays as it is, and the
// network pages keep every port and address digit although their spinners
// lie under the pointer.
TEST_F(FreeMatchTest, TheClickThatOpensAPageActsOnNothingThere) {
  StartGameIn({});
  const AddressBookDigits saved = AddressBook;
  auto holdThrough = [&](int x, int y, const FrameFn& opener, const FrameFn& opened) {
    headless::MoveMouse(x, y);
    Step(opener);
    headless::PressMouse();
    Step(opener);
    for (int frame = 0; frame < 8; ++frame) Step(opened);
    headless::ReleaseMouse();
    for (int frame = 0; frame < 3; ++frame) Step(opened);
  };
  auto netFrame = [] {
    RunNetSetupScene();
    return true;
  };

  BeginFreeMatchSetup();  // what the title loop's next frame enters first
  holdThrough(600, 470, TitleFrame, SetupFrame);  // "free versus"
  ASSERT_EQ(MenuPageId, MENU_FREE_MATCH_SETUP);
  EXPECT_EQ(FreeMatchSetup.step, SETUP_STEP_MODE);
  EXPECT_EQ(StoryProgress.money, 30000);
  holdThrough(560, 220, SetupFrame, SetupFrame);  // network: join and host lie under it
  ASSERT_EQ(FreeMatchSetup.step, SETUP_STEP_NETWORK);
  EXPECT_EQ(FreeMatchSetup.modeOption, FREE_MODE_NETWORK);

  const struct {
    int x;
    int32_t page;
  } choices[] = {{150, NET_PAGE_JOIN}, {350, NET_PAGE_HOST}};
  for (const auto& c : choices) {
    SCOPED_TRACE(c.page);
    FreeMatchSetup.step = SETUP_STEP_NETWORK;
    FreeMatchSetup.leave = 0;
    SceneId = SCENE_TITLE;
    holdThrough(c.x, 270, SetupFrame, netFrame);
    EXPECT_EQ(SceneId, SCENE_NET_SETUP);
    EXPECT_EQ(NetSetupPage, c.page);
    EXPECT_EQ(std::memcmp(AddressBook.port, saved.port, sizeof saved.port), 0);
    EXPECT_EQ(std::memcmp(AddressBook.address, saved.address, sizeof saved.address), 0);
  }
}

// A watched free match from the grid's "yes" to the end of its first hand,
// drawn as a player sees it, writes no line to Log.txt: on both tables, since
// the grid's answer picture and each table's own pictures are drawn there.
TEST_F(FreeMatchTest, AWatchedHandFromTheGridLogsNothing) {
  auto handOver = [] {
    switch (MatchSubState) {
      case MATCH_HAND_WON: case MATCH_EXHAUSTED: case MATCH_WIN_SETUP: case MATCH_DRAW_RESULT:
      case MATCH_WIN_RESULT: case MATCH_END_TEST: return true;
      default: return false;
    }
  };
  const struct {
    int32_t seats;
    std::vector<SlotPoint> picks;
  } cases[] = {{FREE_SEATS_TWO, {kSlot1, kSlot4}}, {FREE_SEATS_FOUR, {kSlot1, kSlot2, kSlot4, kSlot5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seats);
    StartGameIn({});
    BeginFreeMatchSetup();
    FreeMatchSetup.modeOption = FREE_MODE_WATCH;
    OpenGrid(c.seats);
    for (const SlotPoint& p : c.picks) Pick(p);
    Click(kYesX, kYesY, TitleFrame);
    ASSERT_EQ(SceneId, SCENE_MATCH);
    for (int step = 0; step < 5000 && !handOver(); ++step) RunMatchScene();
    EXPECT_TRUE(handOver());
    EXPECT_EQ(headless::CountLogLines(""), 0) << ReadWholeFile(folder_ + "/Log.txt");
  }
}

// A watched free table from the grid's "yes" to the end of its first hand's
// result, on both tables: its start reads no whole picture file on the
// game's thread (the kit's workers read them, after their headers), the
// faces its balloons and panels draw in are opened by the kit's helper, and
// every sound effect the hand plays was loaded with the table's pictures,
// so the frames of its calls and its win neither open a face nor load a
// sound; nor, once its intro is over, do they open the seats' face pictures
// (the panels' and the balloons' usual pose).
TEST_F(FreeMatchTest, ATablesFilesFacesAndSoundsAreReadyBeforeItsFramesNeedThem) {
  auto handOver = [] {
    return MatchSubState == MATCH_WIN_RESULT || MatchSubState == MATCH_DRAW_RESULT ||
           MatchSubState == MATCH_END_TEST;
  };
  auto loadedSounds = [] {
    int n = 0;
    for (const SoundRecord& r : SoundCatalogue) n += r.sound != 0 ? 1 : 0;
    return n;
  };
  static int played = 0;
  gSoundEffectObserver = [](int32_t) { ++played; };
  const struct {
    int32_t seats, playing;
    std::vector<SlotPoint> picks;
  } cases[] = {{FREE_SEATS_TWO, MATCH_PLAY_TWO_SEAT, {kSlot1, kSlot4}},
               {FREE_SEATS_FOUR, MATCH_PLAY_FOUR_SEAT, {kSlot1, kSlot2, kSlot4, kSlot5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seats);
    StartGameIn({});
    BeginFreeMatchSetup();
    FreeMatchSetup.modeOption = FREE_MODE_WATCH;
    OpenGrid(c.seats);
    for (const SlotPoint& p : c.picks) Pick(p);
    Click(kYesX, kYesY, TitleFrame);
    ASSERT_EQ(SceneId, SCENE_MATCH);
    const long reads = GetGameThreadPictureReadCount();
    std::string opened, faceFiles, musicFiles;
    auto step = [&] {
      RunMatchScene();
      KitTakeFilesOpened(opened);
      if (MatchSubState != MATCH_INTRO && opened.find("_p04") != std::string::npos) faceFiles += opened + "; ";
      if (opened.find("Bgm") != std::string::npos) musicFiles += opened + "; ";
    };
    for (int n = 0; n < 400 && MatchSubState != c.playing; ++n) step();
    ASSERT_EQ(MatchSubState, c.playing);
    EXPECT_EQ(GetGameThreadPictureReadCount(), reads) << "picture files read by the table's start";
    const long faces = GetGameThreadFaceOpenCount(), text = GetGameThreadTextWorkCount();
    const int sounds = loadedSounds();
    played = 0;
    for (int n = 0; n < 20000 && !handOver(); ++n) step();
    ASSERT_TRUE(handOver());
    for (int n = 0; n < 30 && handOver(); ++n) step();   // the result's frames
    EXPECT_EQ(faceFiles, "") << "the seats' faces read in the table's frames";
    EXPECT_EQ(musicFiles, "") << "music opened by the intro's, the deal's or the result's frames";
    EXPECT_EQ(GetCurrentSoundPath(), std::string("Bgm\\bgm28.ogg")) << "the result started its music";
    EXPECT_GT(played, 0);
    EXPECT_GT(GetGameThreadTextWorkCount(), text) << "the hand drew no text";
    EXPECT_EQ(GetGameThreadFaceOpenCount(), faces) << "faces opened in the hand's frames";
    EXPECT_EQ(loadedSounds(), sounds) << "sounds loaded in the hand's frames";
  }
  gSoundEffectObserver = nullptr;
}

// Every character of the grid watched in turn in one run, each against the
// one before it so that a seat's last pose meets a character that may lack
// it, then in fours on the four-seat table: every face is drawn from the
// table's first frame, and Log.txt holds no "not a picture handle" line.
TEST_F(FreeMatchTest, EveryCharacterWatchedInTurnShowsItsFaceFromTheFirstFrame) {
  auto handOver = [] {
    switch (MatchSubState) {
      case MATCH_HAND_WON: case MATCH_EXHAUSTED: case MATCH_WIN_SETUP: case MATCH_DRAW_RESULT:
      case MATCH_WIN_RESULT: case MATCH_END_TEST: return true;
      default: return false;
    }
  };
  ExtrasFolder everyPack;
  everyPack.pack3 = everyPack.pack4 = true;
  StartGameIn(everyPack);
  BeginFreeMatchSetup();
  FreeMatchSetup.modeOption = FREE_MODE_WATCH;
  std::vector<std::vector<int32_t>> tables;
  for (int32_t slot = 1; slot <= kGridSlots; ++slot) tables.push_back({slot == 1 ? kGridSlots : slot - 1, slot});
  for (int32_t slot = 1; slot <= kGridSlots; slot += 4) tables.push_back({slot, slot + 1, slot + 2, slot + 3});
  for (const std::vector<int32_t>& picks : tables) {
    std::string who = "characters";
    for (int32_t slot : picks) who.append(1, ' ').append(std::to_string(GetGridCharacter(slot)));
    SCOPED_TRACE(who);
    FreeMatchSetup.gridSeatCount = picks.size() == 4 ? FREE_SEATS_FOUR : FREE_SEATS_TWO;
    for (size_t k = 0; k < picks.size(); ++k) FreeMatchSetup.picks[k] = picks[k];
    StartFreeMatch();
    ASSERT_EQ(SceneId, SCENE_MATCH);
    for (int step = 0; step < 5000 && !handOver(); ++step) RunMatchScene();
    EXPECT_TRUE(handOver());
    EXPECT_EQ(headless::CountLogLines("not a picture handle"), 0) << ReadWholeFile(folder_ + "/Log.txt");
  }
}

// The host page reached from the title as a player reaches it, every port
// spinner pressed down and back up: the digits come back and Log.txt stays empty.
TEST_F(FreeMatchTest, TheHostPagesPortSpinnersLogNothing) {
  StartGameIn({});
  auto netFrame = [] {
    RunNetSetupScene();
    return true;
  };
  OpenSetupFromTitle();
  ASSERT_FALSE(HasFatalFailure());
  Step(SetupFrame);
  Click(560, 220, SetupFrame);  // network
  ASSERT_EQ(FreeMatchSetup.step, SETUP_STEP_NETWORK);
  Click(350, 270, SetupFrame);  // host
  ASSERT_EQ(SceneId, SCENE_NET_SETUP);
  Step(netFrame);
  ASSERT_EQ(NetSetupPage, NET_PAGE_HOST);
  const AddressBookDigits saved = AddressBook;
  for (int column = 0; column < 5; ++column) {
    const int x = 70 + 60 * column;
    Click(x, 85, netFrame);  // down
    EXPECT_EQ(AddressBook.port[column], (saved.port[column] + 9) % 10) << column;
    Click(x, 175, netFrame);  // up
  }
  EXPECT_EQ(std::memcmp(AddressBook.port, saved.port, sizeof saved.port), 0);
  EXPECT_EQ(NetSetupPage, NET_PAGE_HOST);
  EXPECT_EQ(headless::CountLogLines(""), 0) << ReadWholeFile(folder_ + "/Log.txt");
}

TEST_F(FreeMatchTest, OwnCharacterStepSeatsThePlayersChoice) {
  StartGameIn({});
  BeginFreeMatchSetup();
  Click(400, 100, SetupFrame);  // the character icon
  ASSERT_EQ(FreeMatchSetup.step, SETUP_STEP_OWN_CHARACTER);
  // Where the shop and character icons lie under the grid nothing is picked.
  Click(200, 100, SetupFrame);
  Click(400, 100, SetupFrame);
  EXPECT_EQ(FreeMatchSetup.setupPickMade, 0);
  Click(kSlot5.x, kSlot5.y, SetupFrame);
  EXPECT_EQ(FreeMatchSetup.setupPickMade, 1);
  EXPECT_EQ(FreeMatchSetup.picks[0], 5);
  EXPECT_EQ(FreeMatchSetup.pickCount, 0);  // not a seat pick
  EXPECT_EQ(SeatCharacter(SeatCharacterCopy::NET_MATCH, 1), 3);  // Nanami
  Click(kYesX, kYesY, SetupFrame);
  EXPECT_EQ(FreeMatchSetup.step, SETUP_STEP_MODE);
  EXPECT_EQ(FreeMatchSetup.gridSetupMode, 1);  // cleared when the wizard returns
}

TEST_F(FreeMatchTest, GoldenCharacterGrid) {
  StartGameIn({.pack3 = true, .pack4 = true});
  OpenGrid(FREE_SEATS_TWO);
  Pick(kSlot2);
  Pick(kSlot11);
  FrameInput.hoveredButton = 0;
  FrameInput.event = INPUT_NONE;
  headless::MoveMouse(kNowhereX, kNowhereY);
  PumpMessages();
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  ClearDrawTarget(nullptr);
  RunCharacterGrid();
  ExpectScreenMatchesGolden("character_grid");
}

}  // namespace

// Play, four seats, four picks and yes: the four-seat match starts from the
// title and reaches its table with seat 1's hand face up and the others' hidden.
TEST_F(FreeMatchTest, FreeFourSeatMatchFromTheTitleReachesTheTableWithSeatOnesHandShown) {
  StartGameIn({});
  BeginFreeMatchSetup();
  Step(SetupFrame);
  Click(150, 220, SetupFrame);  // play
  Click(350, 270, SetupFrame);  // four seats
  ASSERT_EQ(FreeMatchSetup.seatOption, FREE_SEATS_FOUR);
  Click(150, 420, SetupFrame);  // start
  EXPECT_FALSE(Step(SetupFrame));
  FreeMatchSetup.gridSetupMode = 0;
  ASSERT_EQ(MenuPageId, MENU_CHARACTER_GRID);
  ASSERT_EQ(FreeMatchSetup.gridSeatCount, FREE_SEATS_FOUR);
  headless::MoveMouse(kNowhereX, kNowhereY);
  Step(TitleFrame);
  for (const SlotPoint& p : {kSlot1, kSlot2, kSlot4, kSlot5}) Pick(p);
  ASSERT_EQ(FreeMatchSetup.picksComplete, 1);
  Click(kYesX, kYesY, TitleFrame);
  ASSERT_EQ(SceneId, SCENE_MATCH);
  ASSERT_EQ(MatchSubState, MATCH_START_FOUR_SEAT);

  for (int step = 0; step < 200 && MatchSubState != MATCH_PLAY_FOUR_SEAT; ++step) {
    // The item screen is confirmed with nothing chosen.
    if (MatchSubState == MATCH_ITEM_SCREEN) MatchItemState.chosen[1] = 1;
    RunMatchScene();
  }
  ASSERT_EQ(MatchSubState, MATCH_PLAY_FOUR_SEAT);
  EXPECT_EQ(gFourSeat.faceUp, (SeatBytes{0, 1, 0, 0, 0}));
  auto handRow = [] {
    ClearDrawTarget();
    DrawFourSeatTable();
    std::vector<uint16_t> px;
    for (int y = 545; y < 593; ++y)
      for (int x = 52; x < 52 + 13 * 34; ++x) px.push_back(headless::Pixel(x, y));
    return px;
  };
  const std::vector<uint16_t> shown = handRow();
  gFourSeat.faceUp[1] = 0;
  EXPECT_NE(shown, handRow()) << "seat 1's tiles are drawn face up, not as backs";
  gFourSeat.faceUp[1] = 1;
}

// The extra-scenario select offers an episode only with the pack that holds
// its character's pictures, as the grid does.
TEST_F(FreeMatchTest, ExtraScenarioEpisodesComeWithTheirPacks) {
  const FrameFn select = [] { return ExtraScenarioSelectFrame(); };
  for (bool packs : {false, true}) {
    SCOPED_TRACE(packs);
    StartGameIn({.packs12 = packs});
    OpenExtraScenarioSelect();
    BeginExtraScenarioSelect();
    Step(select);
    const struct {
      int x, y;
      int32_t button;
    } faces[] = {{100, 500, 4}, {250, 500, 5}};
    for (const auto& f : faces) {
      FrameInput.hoveredButton = 0;
      headless::MoveMouse(f.x, f.y);
      Step(select);
      EXPECT_EQ(FrameInput.hoveredButton, packs ? f.button : 0) << f.button;
    }
    EXPECT_EQ(headless::CountLogLines(""), 0) << ReadWholeFile(folder_ + "/Log.txt");
  }
}

// A new player's first look round a game folder without the add-on packs:
// every entry of the title, a free match hand, the extras page twice by way
// of the event replay, and back to the title. Nothing reaches Log.txt.
TEST_F(FreeMatchTest, ARoundOfTheTitleWithoutTheAddonPacksLogsNothing) {
  StartGameIn({.packs12 = false});
  auto log = [this] { return ReadWholeFile(folder_ + "/Log.txt"); };
  EXPECT_EQ(headless::CountLogLines(""), 0) << "start-up: " << log();
  FrameInput.completedClicks = 1;
  Step(TitleFrame);

  // New story: the mode choice, left by its back button.
  Click(600, 265, TitleFrame);
  ASSERT_EQ(MenuPageId, MENU_STORY_MODE);
  Click(750, 15, TitleFrame);
  ASSERT_EQ(MenuPageId, MENU_TITLE);

  // Continue: the load page, left by its back button.
  Click(600, 315, TitleFrame);
  ASSERT_EQ(SceneId, SCENE_LOAD_PROGRESS);
  BeginLoadProgressScreen();
  bool left = false;
  const FrameFn load = [&left] {
    if (!left) left = LoadProgressScreenFrame();
    return !left;
  };
  Step(load);
  Click(750, 15, load);
  ASSERT_TRUE(left);
  ASSERT_EQ(SceneId, SCENE_TITLE);
  MenuPageId = MENU_TITLE;
  headless::MoveMouse(kNowhereX, kNowhereY);
  Step(TitleFrame);

  // Extras, to the event replay and back twice, then to the title.
  Click(600, 365, TitleFrame);
  ASSERT_EQ(MenuPageId, MENU_EXTRAS);
  for (int round = 0; round < 2; ++round) {
    Click(260, 520, TitleFrame);
    ASSERT_EQ(MenuPageId, MENU_EVENT_REPLAY);
    Click(750, 585, TitleFrame);
    ASSERT_EQ(MenuPageId, MENU_EXTRAS);
  }
  Click(750, 585, TitleFrame);
  ASSERT_EQ(MenuPageId, MENU_TITLE);

  // The rules book (its viewer runs a loop of its own), out by its back.
  FrameInput.buttonCount = 8;
  StartRulesBookViewer();
  bool viewing = true;
  const FrameFn viewer = [&viewing] {
    if (viewing) viewing = RunRulesBookViewerFrame();
    return viewing;
  };
  Step(viewer);
  Click(750, 585, viewer);
  ASSERT_FALSE(viewing);
  ASSERT_EQ(SceneId, SCENE_TITLE);
  MenuPageId = MENU_TITLE;
  headless::MoveMouse(kNowhereX, kNowhereY);
  Step(TitleFrame);

  // The extra scenarios, out by their back button.
  Click(600, 565, TitleFrame);
  ASSERT_EQ(SceneId, SCENE_EXTRA_SCENARIOS);
  BeginExtraScenarioSelect();
  const FrameFn select = [] { return ExtraScenarioSelectFrame(); };
  Step(select);
  Click(750, 585, select);
  ASSERT_EQ(SceneId, SCENE_TITLE);
  MenuPageId = MENU_TITLE;
  Step(TitleFrame);

  // Free versus: a watched two-seat hand to its end.
  OpenSetupFromTitle();
  FreeMatchSetup.modeOption = FREE_MODE_WATCH;
  OpenGrid(FREE_SEATS_TWO);
  Pick(kSlot1);
  Pick(kSlot4);
  Click(kYesX, kYesY, TitleFrame);
  ASSERT_EQ(SceneId, SCENE_MATCH);
  for (int step = 0; step < 5000 && MatchSubState != MATCH_HAND_WON && MatchSubState != MATCH_EXHAUSTED &&
                     MatchSubState != MATCH_WIN_SETUP && MatchSubState != MATCH_DRAW_RESULT;
       ++step)
    RunMatchScene();

  EXPECT_EQ(headless::CountLogLines(""), 0) << log();
}
