// The story played as a player plays it, headless over the shipped scripts
// and the stand-in assets: from the title through the opening, the nine
// chapters with their matches and the ending back to the hub; a lost
// chapter match; in-story saves loaded back; missing scripts; and the
// mends around the story's matches.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/free_match_setup.h"
#include "frame/image_catalogue.h"
#include "frame/scene_entries.h"
#include "frame/movie_scene.h"
#include "frame/save_screens.h"
#include "frame/save_slots.h"
#include "frame/startup.h"
#include "frame/title_menus.h"
#include "frame_extras/extras_fixture.h"
#include "match/hand_end_link.h"
#include "match/four_seat_play.h"
#include "match/items.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "frame/final_standings.h"
#include "rules/match_state.h"
#include "rules/score_digits.h"
#include "story/cg_table.h"
#include "story/hub_state.h"
#include "story/script_open.h"
#include "story/script_state.h"
#include "story/script_window.h"
#include "story/shop.h"
#include "story/story_match.h"
#include "support/headless.h"

namespace fs = std::filesystem;

namespace {

// Where the map draws each chapter's spot (its centre) and the fixed spots.
constexpr std::array<std::array<int, 2>, 10> kChapterSpot = {{
    {0, 0}, {365, 85}, {25, 105}, {665, 285}, {465, 285}, {265, 485}, {765, 285}, {165, 185}, {365, 355}, {265, 155},
}};
constexpr int kShopX = 355, kShopY = 275;
constexpr int kHomeX = 255, kHomeY = 75;
constexpr int kOpponentsX = 575, kOpponentsY = 305;

// Seats 2..4 of the story's stages.
constexpr std::array<std::array<int32_t, 3>, 10> kStageSeats = {{
    {0, 0, 0}, {18, 0, 0}, {2, 6, 7}, {3, 0, 0}, {2, 28, 54}, {5, 0, 0}, {4, 0, 0}, {21, 0, 0}, {2, 11, 12}, {2, 0, 0},
}};
bool FourSeats(int32_t c) { return c == 2 || c == 4 || c == 8; }

std::string Slurp(const fs::path& p) { return ReadWholeFile(p.string()); }

class StoryRoadTest : public ExtrasSceneTest {
 protected:
  void SetUp() override {
    StartStoryGame();
    ResetHubState();
    ResetStandings();
    MatchItemState = {};
    gMatchProgress.watchMode = 0;
  }

  static bool ScriptFrame() { return RunScriptSceneFrame(); }
  static bool HubFrame() { return AdventureHubFrame(); }
  static bool MatchFrame() {
    RunMatchScene();
    return SceneId == SCENE_MATCH;
  }

  // The movie scene, to the scene it hands over to.
  void PlayMovie() {
    ASSERT_EQ(SceneId, SCENE_MOVIE);
    RunMovieScene();
  }

  void EnterHub() {
    ASSERT_EQ(SceneId, SCENE_HUB);
    BeginAdventureHub();
    Step(HubFrame);
  }

  // Reads the script to its hand-over as a player does, and returns the
  // picture and music files the game's thread opened in the frames that
  // showed a new line (each with the line), after `lines` the lines shown.
  std::string ReadScriptNotingLineFramesOpens(int& lines) {
    const FrameFn scene = [] { return RunScriptSceneFrame(); };
    std::string opened, found;
    KitTakeFilesOpened(opened);
    lines = 0;
    auto step = [&] {
      const int32_t line = ScriptPlayer.currentLine;
      Step(scene);
      KitTakeFilesOpened(opened);
      if (ScriptPlayer.currentLine == line) return;
      ++lines;
      for (const char* kind : {".png", ".jpg", "Bgm\\"})
        if (opened.find(kind) != std::string::npos) {
          found += std::to_string(ScriptPlayer.currentLine) + ": " + opened + "; ";
          break;
        }
    };
    for (int n = 0; ScriptActive == 1 && SceneId == SCENE_SCRIPT && n < 200; ++n) {
      for (int i = 0; i < 300 && ScriptPlayer.typing && ScriptActive == 1; ++i) step();
      if (ScriptActive != 1) break;
      headless::PressKey(KEY_RETURN);
      step();
      headless::ReleaseKey(KEY_RETURN);
      step();
      step();
    }
    return found;
  }

  // Clicks a map spot and runs the hub until `done` or the hub hands over.
  bool WalkTo(int x, int y, const std::function<bool()>& done) {
    Click(x, y, HubFrame);
    for (int i = 0; i < 600; ++i) {
      if (done()) return true;
      if (!Step(HubFrame)) return false;
    }
    return done();
  }

  // A story opponent answers the player's first and second won hands with
  // a talk that waits for the player: confirm it on its button.
  static void AnswerDefeatTalk() {
    static int frames = 0;
    if (MatchSubState != MATCH_RESULT_DONE) {
      if (frames != 0) headless::ReleaseKey(KEY_RETURN);
      frames = 0;
      return;
    }
    ++frames;
    if (frames == 1) headless::MoveMouse(757, 585);
    if (frames == 3) headless::PressKey(KEY_RETURN);
  }

  // Runs the match scene until one of the sub-states comes up.
  bool MatchUntil(std::initializer_list<int32_t> states, int limit = 400000) {
    for (int i = 0; i < limit && SceneId == SCENE_MATCH; ++i) {
      for (int32_t s : states)
        if (MatchSubState == s) return true;
      // The item screen is confirmed with nothing chosen.
      if (MatchSubState == MATCH_ITEM_SCREEN) MatchItemState.chosen[1] = 1;
      RunMatchScene();
    }
    return false;
  }

  // Plays the match started by the story up to its standings: by the
  // computer on every seat, or, once its first hand is dealt, straight to
  // standings where seat 1 won (`seatOneScore` points).
  void PlayToStandings(bool computerPlays, int32_t seatOneScore) {
    ASSERT_EQ(SceneId, SCENE_MATCH);
    ASSERT_TRUE(MatchUntil({MATCH_INTRO}));
    if (computerPlays) {
      // What watch mode sets at the match start.
      BroadcastSeatIsComputer(1, 1);
      for (int32_t seat = 2; seat <= 4; ++seat) gFourSeat.faceUp[seat] = 1;
      LinkSetResultAutoConfirm(1);
      gMatchFrameObserver = AnswerDefeatTalk;
      const bool ended = MatchUntil({MATCH_FINAL_STANDINGS});
      gMatchFrameObserver = nullptr;
      headless::ReleaseKey(KEY_RETURN);
      ASSERT_TRUE(ended);
      // The computer may have lost it for the player: the scores are dealt
      // out again from the highest down, seat 1 first, so the story can go
      // on (seats 1 and 2 then also lead as a side, as the stacked-wall
      // stage counts them).
      const SeatInts s = gScores.Read(ScoresCopy::MATCH_PROGRESS);
      const int32_t seats = gSeatMode.Read(SeatModeCopy::STANDINGS) == SEAT_MODE_FOUR ? 4 : 2;
      std::vector<int32_t> ranked(s.begin() + 1, s.begin() + 1 + seats);
      std::sort(ranked.rbegin(), ranked.rend());
      for (int32_t seat = 1; seat <= seats; ++seat) BroadcastSeatScore(ranked[static_cast<size_t>(seat - 1)], seat);
      return;
    }
    ASSERT_TRUE(MatchUntil({MATCH_PLAY_TWO_SEAT, MATCH_PLAY_FOUR_SEAT}));
    const bool four = gSeatMode.Read(SeatModeCopy::STANDINGS) == SEAT_MODE_FOUR;
    BroadcastSeatScore(seatOneScore, 1);
    BroadcastSeatScore(four ? 30000 : 48000 - seatOneScore, 2);
    BroadcastSeatScore(four ? 20000 : 0, 3);
    BroadcastSeatScore(four ? 96000 - 50000 - seatOneScore : 0, 4);
    BroadcastStartScore(0, 2);  // the special-copy stage counts the sides
    MatchSubState = MATCH_FINAL_STANDINGS;
  }

  // At the standings: the next button; the match's end hands back.
  void LeaveStandings() {
    ASSERT_EQ(MatchSubState, MATCH_FINAL_STANDINGS);
    Click(750, 25, MatchFrame);
    for (int i = 0; i < 10 && SceneId == SCENE_MATCH; ++i) Step(MatchFrame);
  }

  void ExpectChapterEverywhere(int32_t c) {
    EXPECT_EQ(StoryProgress.chapter, c);
    for (int32_t copy : StoryChapterCopies) EXPECT_EQ(copy, c);
  }

  void ExpectSeats(int32_t c) {
    EXPECT_EQ(MatchSubState, FourSeats(c) ? MATCH_START_FOUR_SEAT : MATCH_START_TWO_SEAT);
    ASSERT_TRUE(gSeatCharacter.AllEqual());
    const SeatInts& seats = gSeatCharacter.Read(SeatCharacterCopy::TWO_SEAT_TABLE);
    EXPECT_EQ(seats[1], 1);
    EXPECT_EQ(seats[2], kStageSeats[c][0]);
    if (FourSeats(c)) {
      EXPECT_EQ(seats[3], kStageSeats[c][1]);
      EXPECT_EQ(seats[4], kStageSeats[c][2]);
    }
  }

  // Replaces a shipped script of the game folder (an empty text removes it).
  void ReplaceScript(const std::string& name, const std::string& text) {
    const fs::path txt = fs::path(folder_) / "txt";
    if (fs::is_symlink(txt)) {
      const fs::path shipped = fs::read_symlink(txt);
      fs::remove(txt);
      fs::create_directory(txt);
      for (const fs::directory_entry& e : fs::directory_iterator(shipped))
        fs::create_symlink(e.path(), txt / e.path().filename());
    }
    fs::remove(txt / name);
    if (!text.empty()) std::ofstream(txt / name, std::ios::binary) << text;
  }

  // The line of the parsed script whose record holds the event.
  static int32_t LineOfEvent(int32_t event) {
    for (int r = 0; r < ScriptRecordCount; ++r)
      if (ScriptCommands[r].eventId == event) return ScriptCommands[r].lineIndex;
    return -1;
  }
};

}  // namespace

TEST_F(StoryRoadTest, FromTheTitleThroughEveryChapterToTheEnding) {
  SetStoryMoney(20000);
  MenuPageId = MENU_TITLE;
  SceneId = SCENE_TITLE;
  Step(TitleFrame);
  Click(600, 265, TitleFrame);  // new story
  Click(400, 450, TitleFrame);  // the mode whose matches wait for their pictures
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(StoryLoadMode, 1);
  ReadScriptToHandOver();
  EXPECT_EQ(MovieSceneMode, MOVIE_OPENING);
  PlayMovie();
  ExpectChapterEverywhere(1);

  for (int32_t c = 1; c <= 9; ++c) {
    SCOPED_TRACE("chapter " + std::to_string(c));
    EnterHub();

    // The chapter's spot: its script reads to its match.
    ASSERT_FALSE(WalkTo(kChapterSpot[c][0], kChapterSpot[c][1], [] { return false; }));
    ASSERT_EQ(SceneId, SCENE_SCRIPT);
    EXPECT_EQ(StoryProgress.scriptId, c + 1);
    ReadScriptToHandOver();
    ASSERT_EQ(SceneId, SCENE_MATCH);
    ExpectSeats(c);

    const int32_t moneyBefore = StoryProgress.money;
    PlayToStandings(c <= 2, 30000 + 100 * c);
    const int32_t finalScore = gScores.Read(ScoresCopy::MATCH_PROGRESS)[1];
    LeaveStandings();
    EXPECT_EQ(StoryProgress.money, moneyBefore + finalScore - 24000);
    for (int32_t copy : StoryMoneyCopies) EXPECT_EQ(copy, StoryProgress.money);

    // Back in the script after the match: its aftermath, then the hub.
    PlayMovie();
    ASSERT_EQ(SceneId, SCENE_SCRIPT);
    ReadScriptToHandOver();
    ASSERT_EQ(SceneId, SCENE_HUB);
    ExpectChapterEverywhere(c + 1);
    const std::string flags = Slurp(fs::path(folder_) / "DAT" / "CGFLG.txt");
    for (int32_t scene = 10; GetCgPictureId(scene, c) != 0; scene += 10) {
      EXPECT_EQ(IsCgSeen(scene, c), 1) << scene;
      const std::string line = "CC," + std::to_string(c) + "," + std::to_string(scene) + ",1\r\n";
      EXPECT_NE(flags.find(line), std::string::npos) << line;
    }

    // The chapter's item is on sale now, and its opponent is offered in the
    // opponent choice.
    EnterHub();
    ASSERT_TRUE(WalkTo(kShopX, kShopY, [] { return HubState == HUB_SHOP; }));
    const int32_t row = c <= 8 ? 4 + c : 12;
    for (int32_t copy = 0; copy < kShopFlagCopies; ++copy) {
      EXPECT_EQ(ShopRowUnlockFlags[copy][row], 1) << "shop row " << row;
      if (c <= 7) {
        EXPECT_EQ(ShopRowUnlockFlags[copy][row + 1], 0);
      }
    }
    Click(750, 575, HubFrame);  // the shop's back
    ASSERT_EQ(HubState, HUB_MAP);
    ASSERT_TRUE(WalkTo(kOpponentsX, kOpponentsY, [] { return HubState == HUB_OPPONENTS; }));
    const int32_t button = c + 3;
    headless::MoveMouse(100 + 100 * ((button - 4) % 3), 150 + 100 * ((button - 4) / 3));
    Step(HubFrame);
    EXPECT_EQ(FrameInput.hoveredButton, button);
    Click(750, 585, HubFrame);
    ASSERT_EQ(HubState, HUB_MAP);
    SceneId = SCENE_HUB;
  }

  // Chapter 10: the home starts the ending, whose movie opens the hub with
  // every chapter's spot.
  ASSERT_TRUE(WalkTo(kHomeX, kHomeY, [] { return HubState == HUB_HOME; }));
  EXPECT_FALSE(Step(HubFrame));
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(StoryProgress.scriptId, 11);
  ReadScriptToHandOver();
  EXPECT_EQ(MovieSceneMode, MOVIE_ENDING);
  PlayMovie();
  ExpectChapterEverywhere(11);
  EnterHub();
  constexpr int32_t kSpotIds[10] = {0, 11, 15, 17, 14, 10, 9, 13, 12, 16};
  for (int32_t c = 1; c <= 9; ++c) {
    headless::MoveMouse(kChapterSpot[c][0], kChapterSpot[c][1]);
    Step(HubFrame);
    EXPECT_EQ(FrameInput.hoveredButton, kSpotIds[c]) << "chapter " << c;
  }
}

// The story played on every way into its screens, each scene begun as the
// dispatcher begins it (what only the scene before drew is let go 30 frames
// into the next): from the title's new story through the opening and its
// movie to the hub; the hub's spot into chapter 1's script up to its match;
// the script a won match goes back to and the hub after it; and a progress
// slot loaded from the title's continue, into the script and into the hub.
// Each screen's pictures are decoded on the kit's workers while the screen
// or button before it is up, so none is decoded in the frame that first
// draws it (the script's first slide included), nor on the drawing thread;
// after the match, no frame that shows a line opens a picture or music file.
TEST_F(StoryRoadTest, TheStorysPicturesAreDecodedAheadOnEveryWayIntoItsScreens) {
  const long drawThread = GetDrawThreadDecodeCount();
  auto expectNoneLate = [](long before, const char* way) {
    EXPECT_EQ(GetLateDecodeCount(), before) << way;
  };
  MenuPageId = MENU_TITLE;
  SceneId = SCENE_TITLE;
  Step(TitleFrame);
  long late = GetLateDecodeCount();
  Click(600, 265, TitleFrame);  // new story
  ASSERT_EQ(MenuPageId, MENU_STORY_MODE);
  expectNoneLate(late, "the mode choice");
  // While the player reads the choice, the script screen's small pictures
  // load a few a frame, not all in the frame of the click that opens it.
  for (int i = 0; i < 30; ++i) Step(TitleFrame);
  EXPECT_TRUE(LoadScriptScreenImagesAhead(0)) << "the script screen's pictures, by the click";
  Click(400, 450, TitleFrame);
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  BeginScene();
  ReadScriptToHandOver();
  ASSERT_EQ(MovieSceneMode, MOVIE_OPENING);
  BeginScene();
  PlayMovie();
  BeginScene();
  EnterHub();
  for (int i = 0; i < 40; ++i) Step(HubFrame);
  expectNoneLate(late, "the opening to the hub");

  late = GetLateDecodeCount();
  ASSERT_FALSE(WalkTo(kChapterSpot[1][0], kChapterSpot[1][1], [] { return false; }));
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  BeginScene();
  ReadScriptToHandOver();
  ASSERT_EQ(SceneId, SCENE_MATCH);
  expectNoneLate(late, "the hub's spot to chapter 1's match");

  BeginScene();
  PlayToStandings(false, 30100);
  Step(MatchFrame);  // the standings' own first frame
  late = GetLateDecodeCount();
  LeaveStandings();
  BeginScene();
  PlayMovie();
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  BeginScene();
  // A frame that shows a line opens no picture or music file either: what
  // it shows and starts was read the lines before, and what the lines after
  // it show is read in the frames after it.
  int lines = 0;
  EXPECT_EQ(ReadScriptNotingLineFramesOpens(lines), "") << "files opened by the frames that showed a line";
  EXPECT_GT(lines, 10);
  ASSERT_EQ(SceneId, SCENE_HUB);
  BeginScene();
  EnterHub();
  for (int i = 0; i < 40; ++i) Step(HubFrame);
  expectNoneLate(late, "the won match's script and the hub");

  // A progress slot of chapter 1 opens its script, one of chapter 3 the hub.
  for (const int32_t chapter : {1, 3}) {
    SCOPED_TRACE("a progress slot of chapter " + std::to_string(chapter));
    SetStoryChapter(chapter);
    ASSERT_EQ(SaveProgressSlot(1), 0);
    SceneId = SCENE_TITLE;
    EnterTitleScene();
    BeginScene();
    for (int i = 0; i < 40; ++i) Step(TitleFrame);
    late = GetLateDecodeCount();
    Click(650, 320, TitleFrame);  // continue
    ASSERT_EQ(SceneId, SCENE_LOAD_PROGRESS);
    BeginScene();
    BeginLoadProgressScreen();
    const FrameFn loadFrame = [] { return !LoadProgressScreenFrame(); };
    headless::MoveMouse(200, 225);
    Step(loadFrame);
    headless::PressMouse();
    for (int i = 0; i < 2 && SceneId == SCENE_LOAD_PROGRESS; ++i) Step(loadFrame);
    headless::ReleaseMouse();
    for (int i = 0; i < 2 && SceneId == SCENE_LOAD_PROGRESS; ++i) Step(loadFrame);
    BeginScene();
    if (chapter == 1) {
      ASSERT_EQ(SceneId, SCENE_SCRIPT);
      for (int i = 0; i < 60; ++i) Step(ScriptFrame);
    } else {
      ASSERT_EQ(SceneId, SCENE_HUB);
      EnterHub();
      for (int i = 0; i < 40; ++i) Step(HubFrame);
    }
    expectNoneLate(late, "the slot's load");
  }
  EXPECT_EQ(GetDrawThreadDecodeCount(), drawThread);
}

TEST_F(StoryRoadTest, ALostChapterMatchRetriesTheSameTableOrLeaves) {
  for (const bool retry : {true, false}) {
    SCOPED_TRACE(retry ? "retry" : "title");
    SetStoryChapter(2);
    ASSERT_TRUE(OpenScriptById(3));
    StartScriptPlayback();
    SceneId = SCENE_SCRIPT;
    ReadScriptToHandOver();
    ASSERT_EQ(SceneId, SCENE_MATCH);
    ASSERT_TRUE(MatchUntil({MATCH_PLAY_FOUR_SEAT}));
    // Both sisters last: the partner's first place would win it too.
    for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatScore(seat <= 2 ? 1000 : 47000, seat);
    MatchSubState = MATCH_FINAL_STANDINGS;
    LeaveStandings();
    ASSERT_EQ(MatchSubState, MATCH_LOST_CONTINUE);
    Click(retry ? 200 : 600, 550, MatchFrame);
    if (retry) {
      EXPECT_EQ(SceneId, SCENE_MATCH);
      EXPECT_EQ(MatchSubState, MATCH_INTRO);  // the four-seat start has run
      EXPECT_EQ(gSeatMode.Read(SeatModeCopy::MATCH_PROGRESS), SEAT_MODE_FOUR);
      MatchSubState = MATCH_START_FOUR_SEAT;
      ExpectSeats(2);
      ASSERT_TRUE(MatchUntil({MATCH_PLAY_FOUR_SEAT}));
      for (int32_t seat = 1; seat <= 4; ++seat) EXPECT_EQ(gScores.Read(ScoresCopy::MATCH_PROGRESS)[seat], 24000);
    } else {
      EXPECT_EQ(SceneId, SCENE_TITLE);
    }
  }
}

TEST_F(StoryRoadTest, AnInStorySaveGoesOnAtItsLineWithItsMoney) {
  struct Case {
    const char* what;
    int32_t scriptId;
    int32_t chapter;
    int32_t fromMatchLine;   // the saved line, counted from the match line
    int32_t handsOverTo;     // the next hand-over the advances reach
  };
  const Case cases[] = {
      {"before chapter 1's match", 2, 1, -2, SCENE_MATCH},
      {"on chapter 1's match line after the won match", 2, 1, 0, SCENE_HUB},
      {"in chapter 3 after its match", 4, 3, 2, SCENE_HUB},
      {"in the opening", 1, 0, 0, SCENE_MOVIE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetStoryChapter(c.chapter);
    ASSERT_TRUE(OpenScriptById(c.scriptId));
    const int32_t matchLine = c.scriptId == 1 ? 2 : LineOfEvent(EVENT_STORY_MATCH);
    const int32_t line = matchLine + c.fromMatchLine;
    // The save as the dialog makes it, at that line with 31000 in hand.
    SetStoryMoney(31000);
    StoryProgress.line = line;
    StoryProgress.year = 2026;
    StoreSaveDateSlot(2);

    // Later in the run: other money, another script playing.
    SetStoryMoney(500);
    ASSERT_TRUE(OpenScriptById(7));
    StartScriptPlayback();
    SceneId = SCENE_SCRIPT;
    const int32_t stateBefore = MatchSubState = 0;

    SaveSlotLoadIndex = 2;
    LoadProgressSlot();
    ASSERT_EQ(SceneId, SCENE_SCRIPT);
    EXPECT_EQ(ScriptActive, 1);
    EXPECT_EQ(StoryProgress.scriptId, c.scriptId);
    EXPECT_EQ(ScriptPlayer.currentLine, line);
    EXPECT_STREQ(MessageRows[0], ScriptLines[line].text);
    for (int32_t money : StoryMoneyCopies) EXPECT_EQ(money, 31000);
    EXPECT_EQ(MatchSubState, stateBefore) << "no match launched from the saved line";

    ReadScriptToHandOver();
    EXPECT_EQ(SceneId, c.handsOverTo);
    if (c.handsOverTo == SCENE_HUB) ExpectChapterEverywhere(c.chapter + 1);
    if (c.handsOverTo == SCENE_MATCH) {
      EXPECT_EQ(ScriptPlayer.currentLine, matchLine);
      EXPECT_EQ(StoryProgress.money, 31000);
    }
  }
}

TEST_F(StoryRoadTest, AMissingOrEmptyScriptLeavesThePlayerWhereTheyWere) {
  enum Opener { NEW_STORY, CHAPTER_SPOT, HOME, PROGRESS_LOAD, IN_STORY_LOAD };
  struct Case {
    const char* what;
    const char* file;
    const char* text;  // "" removes the file
    int32_t chapter;
    Opener opener;
    int32_t spot;      // the chapter spot walked to
    int32_t scene;     // where the player stays
  };
  const Case cases[] = {
      {"a new story", "YZMOP.txt", "", 5, NEW_STORY, 0, SCENE_TITLE},
      {"chapter 1's spot", "SYARU2SNM.txt", "", 1, CHAPTER_SPOT, 1, SCENE_HUB},
      {"a chapter spot at chapter 11", "SYARU2NNM.txt", "fg,30\r\ned\r\nex\r\n", 11, CHAPTER_SPOT, 3, SCENE_HUB},
      {"the home at chapter 10", "YZMED.txt", "ed\r\nex\r\n", 10, HOME, 0, SCENE_HUB},
      {"a progress slot at chapter 1", "SYARU2SNM.txt", "", 1, PROGRESS_LOAD, 0, SCENE_TITLE},
      {"an in-story slot", "SYARU2HNK.txt", "", 5, IN_STORY_LOAD, 0, SCENE_TITLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartStoryGame();
    ResetHubState();
    ReplaceScript(c.file, c.text);
    // A script read earlier in the run, whose text is still in the tables.
    ASSERT_TRUE(OpenScriptById(10));
    const std::string earlier = ScriptLines[0].text;
    ScriptActive = 0;
    SetStoryChapter(c.chapter);
    gMatchProgress.storyChapter = c.chapter;
    const auto logLines = [&] {
      const std::string log = Slurp(fs::path(folder_) / "Log.txt");
      size_t n = 0;
      for (size_t at = log.find(c.file); at != std::string::npos; at = log.find(c.file, at + 1)) ++n;
      return n;
    };

    switch (c.opener) {
      case NEW_STORY:
        MenuPageId = MENU_TITLE;
        SceneId = SCENE_TITLE;
        Step(TitleFrame);
        Click(600, 265, TitleFrame);
        Click(400, 150, TitleFrame);
        EXPECT_EQ(MenuPageId, MENU_TITLE);
        break;
      case CHAPTER_SPOT:
        SceneId = SCENE_HUB;
        EnterHub();
        WalkTo(kChapterSpot[c.spot][0], kChapterSpot[c.spot][1], [] { return gMapWalker.targetSpot == 0; });
        EXPECT_TRUE(Step(HubFrame));
        EXPECT_EQ(HubState, HUB_MAP);
        break;
      case HOME:
        SceneId = SCENE_HUB;
        EnterHub();
        WalkTo(kHomeX, kHomeY, [] { return HubState == HUB_HOME; });
        for (int i = 0; i < 30; ++i) EXPECT_TRUE(Step(HubFrame));  // the home stays up
        EXPECT_EQ(HubState, HUB_HOME);
        break;
      case PROGRESS_LOAD:
      case IN_STORY_LOAD: {
        const int record = c.opener == PROGRESS_LOAD ? 11 : 3;
        SaveSlotTable[record] = SaveSlot{};
        SaveSlotTable[record].scriptId = c.opener == PROGRESS_LOAD ? 2 : 6;
        SaveSlotTable[record].chapter = c.chapter;
        SaveSlotTable[record].line = 4;
        SaveSlotLoadIndex = record;
        LoadProgressSlot();
        EXPECT_EQ(MenuPageId, MENU_TITLE);
        break;
      }
    }
    EXPECT_EQ(SceneId, c.scene);
    EXPECT_EQ(ScriptActive, 0);
    ExpectChapterEverywhere(c.chapter);
    EXPECT_EQ(logLines(), 1u);
    // Whatever shows a line of the tables now shows nothing of the script before.
    ShowScriptLine(0);
    EXPECT_STREQ(MessageRows[1], "") << earlier;
  }
}

// A script that ends before its "ex" line (a file cut short) plays to its
// last line and drops the player at the title, and the log says why; a whole
// script says nothing.
TEST_F(StoryRoadTest, AScriptCutShortIsLoggedWhereTheTitleTakesOver) {
  struct Case {
    const char* what;
    const char* text;
    int logLines;
  };
  const Case cases[] = {
      {"cut after its second line", "bg,3\r\nfg,1,1\r\n\x81\x75\x82\xa0\x81\x76\r\n\x81\x63\x81\x63\r\n", 1},
      {"cut inside its last line", "bg,3\r\nfg,1,1\r\n\x81\x75\x82\xa0\x81\x76\r\n\x81\x63", 1},
      {"whole", "bg,3\r\nfg,1,1\r\n\x81\x75\x82\xa0\x81\x76\r\n\x81\x63\x81\x63\r\ned\r\nex\r\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReplaceScript("SYARU2SNM.txt", c.text);
    const auto cutLines = [] {
      return headless::CountLogLines("script: txt\\SYARU2SNM.txt ends before its \"ex\" line (cut short?)");
    };
    const int before = cutLines();
    ASSERT_TRUE(OpenScriptById(2));
    SceneId = SCENE_SCRIPT;
    StartScriptPlayback();
    ReadScriptToHandOver();
    EXPECT_EQ(SceneId, SCENE_TITLE);
    EXPECT_EQ(cutLines() - before, c.logLines);
  }
}

TEST_F(StoryRoadTest, StoryMatchesAfterOtherPlayAndANewStoryAfterALoad) {
  // A new story after a loaded chapter-5 slot opens the hub at chapter 1,
  // with the money the slot brought.
  SaveSlotTable[12] = SaveSlot{};
  SaveSlotTable[12].scriptId = 6;
  SaveSlotTable[12].chapter = 5;
  SaveSlotTable[12].money = 42000;
  SaveSlotLoadIndex = 12;
  LoadProgressSlot();
  ASSERT_EQ(SceneId, SCENE_HUB);
  SceneId = SCENE_TITLE;
  MenuPageId = MENU_TITLE;
  Step(TitleFrame);
  Click(600, 265, TitleFrame);
  Click(400, 150, TitleFrame);
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  ReadScriptToHandOver();
  PlayMovie();
  EXPECT_EQ(SceneId, SCENE_HUB);
  ExpectChapterEverywhere(1);
  EXPECT_EQ(StoryProgress.money, 42000);

  // A watched free match earlier in the run: the story's match is still the
  // player's to play.
  gMatchProgress.watchMode = MATCH_WATCH_MODE;
  ASSERT_TRUE(OpenScriptById(2));
  StartScriptPlayback();
  SceneId = SCENE_SCRIPT;
  ReadScriptToHandOver();
  ASSERT_EQ(SceneId, SCENE_MATCH);
  ASSERT_TRUE(MatchUntil({MATCH_INTRO}));
  EXPECT_EQ(gSeatIsComputer.Read(SeatIsComputerCopy::TWO_SEAT_TURN_MENU)[1], 0);
  EXPECT_EQ(MatchItemState.owned[ITEM_OWNED_STORY_MATCH], 1);

  // A free match won after the story goes to the title, not into the
  // story's script.
  StartFreeMatch();
  EXPECT_EQ(MatchItemState.owned[ITEM_OWNED_STORY_MATCH], 0);
  BroadcastSeatScore(30000, 1);
  MatchStartScore = 24000;
  SettleWonMatch();
  EXPECT_EQ(SceneId, SCENE_TITLE);
}

TEST_F(StoryRoadTest, GoldenVersusScreenAndTheMapAfterTheEnding) {
  // Chapter 2's stage: both sisters against the young priestess.
  SetStoryChapter(2);
  ClearDrawTarget(nullptr);
  // As the script's match line calls it, a frame after another: the first
  // asks for the screen's pictures, the next draws it.
  LaunchStoryMatch(2);
  LaunchStoryMatch(2);
  ExpectScreenMatchesGolden("story_versus_stage2");

  // After the ending every chapter's spot is on the map.
  SetStoryChapter(11);
  SceneId = SCENE_HUB;
  headless::MoveMouse(700, 560);
  EnterHub();
  ExpectScreenMatchesGolden("story_map_chapter11");
}

// Every stage opponent's first hand, one after another in one run as a
// player meets them, each launched as the script's match line launches it:
// both faces are drawn from the table's first frame, whatever pose the match
// before left on the seat (a pose this opponent lacks has no face picture).
// The fixture also fails the test on any such line at its end.
TEST_F(StoryRoadTest, EveryStageOpponentsFirstHandDrawsBothFaces) {
  // Stages 12 and 13 are the add-on packs 3 and 4's.
  StopGame();
  ExtrasFolder everyPack;
  everyPack.pack3 = everyPack.pack4 = true;
  StartStoryGame(everyPack);
  ResetHubState();
  ResetStandings();
  MatchItemState = {};
  gMatchProgress.watchMode = 0;
  SetStoryMoney(20000);
  for (int32_t entry = kStoryOpponentFirst; entry <= kStoryOpponentLast; ++entry) {
    SCOPED_TRACE("stage " + std::to_string(entry));
    HubMatchPending = 0;
    AddonPictureMode = entry >= 10 ? 1 : 0;
    int frames = 0;
    for (; frames < 2000; ++frames) {
      ClearDrawTarget(nullptr);
      LaunchStoryMatch(entry);
      if (GetHubValue(2) == 1) break;
      PresentFrame();
      PumpMessages();
    }
    ASSERT_LT(frames, 2000);
    gHubFlags.matchReady = 0;
    SceneId = SCENE_MATCH;
    ASSERT_TRUE(MatchUntil({MATCH_INTRO}));
    BroadcastSeatIsComputer(1, 1);
    for (int32_t seat = 2; seat <= 4; ++seat) gFourSeat.faceUp[seat] = 1;
    LinkSetResultAutoConfirm(1);
    gMatchFrameObserver = AnswerDefeatTalk;
    const bool ended = MatchUntil({MATCH_HAND_WON, MATCH_EXHAUSTED, MATCH_WIN_SETUP, MATCH_END_TEST});
    gMatchFrameObserver = nullptr;
    headless::ReleaseKey(KEY_RETURN);
    ASSERT_TRUE(ended);
    headless::ExpectNoHandleFaults((fs::path(folder_) / "Log.txt").string(), "the first hand");
    // The player leaves the match at its first hand's end.
    SceneId = SCENE_HUB;
  }
}

// Chapter 1's match as the script reaches it: while the line before its
// match line is up, the versus screen's pictures and standing figures are
// read and decoded; while the versus screen is up, those of the match's
// first frame (its intro and item screen). Neither frame then decodes them.
TEST_F(StoryRoadTest, TheMatchStartsPicturesAreReadWhileTheScreenBeforeIsUp) {
  constexpr int32_t kVersusPictures[] = {161, 94, 102, 93, 240};
  // Asked for ahead: what the workers were given is there once they are done.
  auto decoded = [](int32_t handle) {
    WaitForImageDecodes();
    return handle != 0 && handle != -1 && DecodeImageAhead(handle) == 0;
  };
  SetStoryChapter(1);
  ASSERT_TRUE(OpenScriptById(2));
  StartScriptPlayback();
  SceneId = SCENE_SCRIPT;
  const int32_t matchLine = LineOfEvent(EVENT_STORY_MATCH);
  ASSERT_GT(matchLine, 1);
  for (int lines = 0; lines < 200 && ScriptPlayer.currentLine < matchLine - 1; ++lines) {
    for (int i = 0; i < 300 && ScriptPlayer.typing; ++i) Step(ScriptFrame);
    EXPECT_EQ(ImageHandleOf(93), 0) << "read at line " << ScriptPlayer.currentLine;
    Tap(KEY_RETURN, ScriptFrame);
  }
  ASSERT_EQ(ScriptPlayer.currentLine, matchLine - 1);
  for (int i = 0; i < 60; ++i) Step(ScriptFrame);
  for (int32_t id : kVersusPictures) EXPECT_TRUE(decoded(ImageHandleOf(id))) << "picture " << id;
  for (auto [character, pose] : {std::pair{1, 4}, std::pair{18, 4}})
    EXPECT_TRUE(decoded(LoadCharacterStanding(character, pose))) << "character " << character;

  Tap(KEY_RETURN, ScriptFrame);  // the match line: the versus screen until the match is ready
  ASSERT_EQ(SceneId, SCENE_MATCH);
  for (const auto& ids : {std::vector<int32_t>(std::begin(kIntroPictures), std::end(kIntroPictures)),
                          std::vector<int32_t>(std::begin(kItemScreenPictures), std::end(kItemScreenPictures))})
    for (int32_t id : ids) EXPECT_TRUE(decoded(ImageHandleOf(id))) << "picture " << id;
  // Chapter 1's stage event plays its animation over the item screen's first frame.
  int32_t eventFrame = 0;
  for (const EffectRecord& r : EffectCatalogue)
    if (r.id == 17) eventFrame = r.frames[0];
  EXPECT_TRUE(decoded(eventFrame)) << "the stage event's first frame";
}
