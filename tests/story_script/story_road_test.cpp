// The story played as a player plays it, headless over the shipped scripts
// and the stand-in assets: from the title through the opening, the nine
// chapters with their matches and the ending back to the hub; a lost
// chapter match; in-story saves loaded back; missing scripts; and the
// mends around the story's matches.
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "frame/later_placeholders.h"
#include "frame/movie_scene.h"
#include "frame/save_slots.h"
#include "frame_extras/extras_fixture.h"
#include "match/hand_end_link.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/game/final_standings.h"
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

  // Reads the script with the decide key, a line at a time, until it hands
  // over to another scene.
  void ReadToHandOver(int maxLines = 200) {
    for (int lines = 0; ScriptActive == 1 && SceneId == SCENE_SCRIPT && lines < maxLines; ++lines) {
      for (int i = 0; i < 300 && ScriptPlayer.typing && ScriptActive == 1; ++i) Step(ScriptFrame);
      if (ScriptActive != 1) break;
      Tap(KEY_RETURN, ScriptFrame);
      Step(ScriptFrame);
    }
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

  // Clicks a map spot and runs the hub until `done` or the hub hands over.
  bool WalkTo(int x, int y, const std::function<bool()>& done) {
    Click(x, y, HubFrame);
    for (int i = 0; i < 600; ++i) {
      if (done()) return true;
      if (!Step(HubFrame)) return false;
    }
    return done();
  }

  // Runs the match scene until one of the sub-states comes up.
  bool MatchUntil(std::initializer_list<int32_t> states, int limit = 400000) {
    for (int i = 0; i < limit && SceneId == SCENE_MATCH; ++i) {
      for (int32_t s : states)
        if (MatchSubState == s) return true;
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
      ASSERT_TRUE(MatchUntil({MATCH_FINAL_STANDINGS}));
      // The computer may have lost it for the player: seat 1 then trades
      // its score with the leader, so the story can go on.
      const SeatInts s = gScores.Read(ScoresCopy::MATCH_PROGRESS);
      const int32_t seats = gSeatMode.Read(SeatModeCopy::STANDINGS) == SEAT_MODE_FOUR ? 4 : 2;
      int32_t best = 1;
      for (int32_t seat = 2; seat <= seats; ++seat)
        if (s[seat] > s[best]) best = seat;
      if (best != 1) {
        BroadcastSeatScore(s[best], 1);
        BroadcastSeatScore(s[1], best);
      }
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
  ReadToHandOver();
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
    ReadToHandOver();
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
    ReadToHandOver();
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
      if (c <= 7) EXPECT_EQ(ShopRowUnlockFlags[copy][row + 1], 0);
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
  ReadToHandOver();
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

TEST_F(StoryRoadTest, ALostChapterMatchRetriesTheSameTableOrLeaves) {
  for (const bool retry : {true, false}) {
    SCOPED_TRACE(retry ? "retry" : "title");
    SetStoryChapter(2);
    ASSERT_TRUE(OpenScriptById(3));
    StartScriptPlayback();
    SceneId = SCENE_SCRIPT;
    ReadToHandOver();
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
