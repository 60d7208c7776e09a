// The special episodes and the extras: the shipped episode scripts, the
// extra-scenario select, the event replay page and the episode scene's
// interludes played on the real four-seat table.
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "archive/file_layer.h"
#include "frame/frame_state.h"
#include "frame/startup.h"
#include "frame/image_catalogue.h"
#include "frame/scene_entries.h"
#include "frame/movie_scene.h"
#include "frame/save_slots.h"
#include "frame/settings.h"
#include "frame/title_menus.h"
#include "frame/sound_playback.h"
#include "lessons/lesson_board.h"
#include "match/round_result.h"
#include "frame_extras/extras_fixture.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "frame/exhaustive_draw.h"
#include "frame/progression.h"
#include "rules/match_state.h"
#include "rules/score_digits.h"
#include "rules/yaku.h"
#include "story/cg_table.h"
#include "story/episode_match.h"
#include "story/extra_scenarios.h"
#include "story/hub_state.h"
#include "story/quiz.h"
#include "story/script_open.h"
#include "story/script_state.h"
#include "story/script_window.h"
#include "story/shop.h"
#include "support/headless.h"
#include "../match_four/four_seat_fixture.h"

namespace fs = std::filesystem;

namespace {

const ExtrasFolder kEveryPack{true, true, true, {}};
const ExtrasFolder kNoPack{false, false, false, {}};

// The four episodes: script, add-on backgrounds and gallery pictures, and
// the interludes with the lines they resume at.
struct Interlude {
  int32_t event;
  int32_t lines[2];  // drawn or failed, won or passed (equal for match 3)
};
struct Episode {
  int32_t scriptId;
  int32_t character;
  int32_t firstBackground;           // three add-on backgrounds from here
  std::array<int32_t, 4> gallery;    // add-on gallery pictures, 0 ends
  int32_t page;
  std::array<Interlude, 2> interludes;  // event 0 ends
};
constexpr Episode kEpisodes[] = {
    {12, 51, 1, {25, 26, 27, 0}, 11, {{{EVENT_EPISODE_MATCH_4, {59, 78}}, {EVENT_QUIZ_WAITS, {823, 837}}}}},
    {13, 52, 4, {22, 23, 24, 0}, 12, {{{EVENT_EPISODE_MATCH_1, {613, 620}}, {EVENT_QUIZ_POINTS, {1208, 1223}}}}},
    {22, 59, 7, {31, 32, 33, 0}, 13, {{{EVENT_EPISODE_MATCH_3, {734, 734}}, {0, {0, 0}}}}},
    {23, 60, 10, {52, 53, 54, 55}, 14, {{{EVENT_EPISODE_MATCH_2, {1207, 1214}}, {0, {0, 0}}}}},
};

class EpisodeTest : public ExtrasSceneTest {
 protected:
  void Start(const ExtrasFolder& folder) {
    StartStoryGame(folder);
    ResetHubState();
    EpisodeMatch = EpisodeMatchRecord{};
    gMatchProgress.watchMode = 0;
  }
  void SetUp() override { Start(kEveryPack); }

  static bool ScriptFrame() { return RunScriptSceneFrame(); }
  static bool SelectFrame() { return ExtraScenarioSelectFrame(); }
  static bool EpisodeStep() {
    RunEpisodeMatchScene();
    return SceneId == SCENE_EPISODE_MATCH;
  }

  // From the title, as the scene dispatcher arrives there: the extras page,
  // then its event replay entrance.
  void ToReplayPageFromTheTitle() {
    SceneId = SCENE_TITLE;
    MenuPageId = MENU_TITLE;
    EnterTitleScene();
    Step(TitleFrame);
    Click(650, 370, TitleFrame);  // the extras page
    ASSERT_EQ(MenuPageId, MENU_EXTRAS);
    Click(275, 520, TitleFrame);  // its event replay entrance
    ASSERT_EQ(MenuPageId, MENU_EVENT_REPLAY);
    Step(TitleFrame);
  }

  // The load page from the message window's side button (a replay has no
  // save page), its title button, then the title as the dispatcher enters it.
  void LeaveScriptByTheTitle() {
    for (int i = 0; i < 300 && ScriptPlayer.typing && ScriptActive == 1; ++i) Step(ScriptFrame);
    static std::deque<std::function<void()>> steps;
    steps = {[] { headless::ReleaseMouse(); }, [] {}, [] { headless::MoveMouse(680, 15); }, [] {},
             [] { headless::PressMouse(); }, [] {}};
    ScriptWindowFrameHook = [] {
      if (steps.empty()) {
        ADD_FAILURE() << "the load page is still open";
        headless::RequestClose();
        return;
      }
      auto step = std::move(steps.front());
      steps.pop_front();
      step();
    };
    Click(740, 545, ScriptFrame);
    headless::ReleaseMouse();
    ScriptWindowFrameHook = nullptr;
    ASSERT_EQ(SceneId, SCENE_TITLE);
    EnterTitleScene();
  }

  void EnterSelect() {
    SceneId = SCENE_TITLE;
    OpenExtraScenarioSelect();
    ASSERT_EQ(SceneId, SCENE_EXTRA_SCENARIOS);
    BeginExtraScenarioSelect();
    Step(SelectFrame);
  }

  // One episode hand played by the computer on every seat, to its hand-over;
  // `each` sees every step of the hand while it is in play.
  void PlayEpisodeHand(int32_t matchNumber, const std::function<void(int)>& each = {}) {
    StartScriptedFourSeatMatch();
    gMatchProgress.watchMode = MATCH_WATCH_MODE;  // the launch plays the player's seat
    EpisodeMatch.state = EPISODE_START_MATCH_1 + matchNumber - 1;
    for (int i = 0; i < 20000 && SceneId == SCENE_EPISODE_MATCH; ++i) {
      RunEpisodeMatchScene();
      if (each && SceneId == SCENE_EPISODE_MATCH) each(i);
    }
  }
};

// A seat's concealed tiles, sorted, and its meld count: when a seat whose
// turn it is not has neither the tiles nor the melds changed since its last
// look, it discarded what it drew.
struct SideSeatLook {
  std::vector<TileCode> tiles;
  int melds = 0;
};
SideSeatLook LookAtSeat(int32_t seat) {
  SideSeatLook look;
  const int last = GetLastConcealedIndex(seat);
  for (int i = 0; i <= last; ++i) look.tiles.push_back(gSeatHands.fourSeat[seat][i]);
  std::sort(look.tiles.begin(), look.tiles.end());
  for (int meld = 1; meld <= 4; ++meld) look.melds += gMelds.tiles[seat][meld][1] != 0;
  return look;
}

// Counts the side seats' turns that kept a drawn tile, over the steps of a
// hand: seen between two of its own turns, a seat holding other tiles with
// the same melds kept one.
struct KeptDrawWatch {
  std::array<SideSeatLook, 5> last{};
  std::array<bool, 5> seen{};
  int kept = 0;
  void Look() {
    if (gHandEndFlags.fourSeatHandWon || gHandEndFlags.fourSeatWallExhausted) return;
    const int32_t acting = gActingSeat.Read(ActingSeatCopy::FOUR_SEAT_TURN);
    for (int32_t seat = 2; seat <= 4; ++seat) {
      if (seat == acting) continue;
      SideSeatLook now = LookAtSeat(seat);
      if (seen[seat] && now.melds == last[seat].melds && now.tiles != last[seat].tiles) ++kept;
      last[seat] = std::move(now);
      seen[seat] = true;
    }
  }
};


}  // namespace

TEST_F(EpisodeTest, ShippedEpisodesResumeWhereTheirInterludesSayAndEndAtTheSelect) {
  for (const Episode& e : kEpisodes) {
    SCOPED_TRACE(ScriptFileName(e.scriptId));
    ScriptStaging = ScriptStagingRecord{};
    ASSERT_TRUE(OpenScriptById(e.scriptId));
    EXPECT_LT(ScriptLineCount, kScriptLineCapacity);
    EXPECT_LT(ScriptRecordCount, 999);
    ASSERT_GE(ScriptEndTextLine, 1);

    // Interludes: "……" at every resume line, no record on the padding
    // before the first, the music changing on the line shown after each.
    const auto recordOf = [](int32_t line) -> const ScriptCommandRecord* {
      for (int r = 0; r < ScriptRecordCount; ++r)
        if (ScriptCommands[r].lineIndex == line) return &ScriptCommands[r];
      return nullptr;
    };
    int32_t padding = 0;
    std::vector<int32_t> starts = {0};
    for (const Interlude& in : e.interludes) {
      if (in.event == 0) break;
      int32_t eventLine = -1;
      for (int r = 0; r < ScriptRecordCount && eventLine < 0; ++r)
        if (ScriptCommands[r].eventId == in.event) eventLine = ScriptCommands[r].lineIndex;
      ASSERT_GE(eventLine, 0) << in.event;
      const int32_t eventMusic = recordOf(eventLine)->musicId;
      padding += in.lines[0] - eventLine - 1;
      for (int32_t resume : in.lines) {
        EXPECT_STREQ(ScriptLines[resume].text, "……") << resume;
        const ScriptCommandRecord* next = recordOf(resume + 1);
        ASSERT_NE(next, nullptr) << resume;
        EXPECT_NE(next->musicId, eventMusic) << "the interlude's music would play on after " << resume;
        starts.push_back(resume + 1);
      }
    }
    const int32_t shown = ScriptEndTextLine - padding;
    EXPECT_GE(shown, 30);
    EXPECT_LE(shown, 90);

    // Read from the start and from every resume line, a path meets an event
    // that leaves the script before it could run into a "……" line (the
    // padding, another path's resume line): the story match goes on with
    // the next line, and every path meets it before the episode's end.
    for (int32_t start : starts) {
      SCOPED_TRACE("read from line " + std::to_string(start));
      bool storyMatch = false;
      int32_t line = start;
      for (; line < ScriptEndTextLine; ++line) {
        EXPECT_STRNE(ScriptLines[line].text, "……") << line;
        const ScriptCommandRecord* c = recordOf(line);
        if (c == nullptr || c->eventId == 0) continue;
        if (c->eventId == EVENT_STORY_MATCH) {
          storyMatch = true;
          EXPECT_NE(recordOf(line + 1)->musicId, c->musicId) << line;
          continue;
        }
        if (c->eventId == EVENT_EPISODE_DONE) {
          EXPECT_TRUE(storyMatch) << line;
        }
        // A line that starts an interlude or ends the episode leaves the
        // scene as it is shown: the line before it is the one read.
        EXPECT_EQ(ScriptLines[line].spriteCharacter, SCRIPT_NO_CHARACTER) << line;
        break;
      }
      EXPECT_LT(line, ScriptEndTextLine) << "a path runs into the end marker";
    }
    int32_t lastEvent = 0;
    for (int r = 0; r < ScriptRecordCount; ++r)
      if (ScriptCommands[r].eventId != 0) lastEvent = ScriptCommands[r].eventId;
    EXPECT_EQ(lastEvent, EVENT_EPISODE_DONE);

    // Pictures of the episode's own pack only.
    for (int i = 0; i < ScriptEndTextLine; ++i) {
      const ScriptLine& l = ScriptLines[i];
      if (l.pictureKind == 0) {
        EXPECT_TRUE(l.backgroundId >= e.firstBackground && l.backgroundId < e.firstBackground + 3) << i;
      } else {
        EXPECT_NE(std::find(e.gallery.begin(), e.gallery.end(), l.backgroundId), e.gallery.end()) << i;
      }
      EXPECT_NE(GetPicture(l.backgroundId), 0) << i;
    }
  }
}

TEST_F(EpisodeTest, TheSelectOpensEachScriptAsItsButtonSays) {
  struct Case {
    int x, y;
    int32_t scriptId, lessonChapter, episode;
    uint8_t addonMode, loadMode;
  };
  const Case cases[] = {
      {100, 500, 12, 0, 1, 1, 1},  {250, 500, 13, 0, 2, 1, 1},  {400, 500, 22, 0, 3, 1, 1},
      {550, 500, 23, 0, 4, 1, 1},  {100, 100, 14, 2, 0, 0, 0},  {300, 100, 15, 3, 0, 0, 0},
      {500, 100, 16, 4, 0, 0, 0},  {700, 100, 17, 5, 0, 0, 0},  {100, 250, 18, 6, 0, 0, 0},
      {300, 250, 19, 7, 0, 0, 0},  {500, 250, 20, 8, 0, 0, 0},  {700, 250, 21, 9, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scriptId);
    SetStoryLoadModeCopies(0);
    LessonChapterId = 0;
    EnterSelect();
    EXPECT_EQ(StoryProgress.money, 30000);
    for (int32_t money : StoryMoneyCopies) EXPECT_EQ(money, 30000);
    for (int32_t row = 4; row <= 16; ++row)
      for (int copy = 0; copy < kShopFlagCopies; ++copy) EXPECT_EQ(ShopRowUnlockFlags[copy][row], 1) << row;
    Click(c.x, c.y, SelectFrame);
    ASSERT_EQ(SceneId, SCENE_SCRIPT);
    EXPECT_EQ(ScriptActive, 1);
    EXPECT_EQ(StoryProgress.scriptId, c.scriptId);
    EXPECT_EQ(SpecialEpisode, c.episode);
    EXPECT_EQ(AddonPictureMode, c.addonMode);
    EXPECT_EQ(StoryLoadMode, c.loadMode);
    if (c.lessonChapter != 0) {
      EXPECT_EQ(LessonChapterId, c.lessonChapter);
    }
    EXPECT_EQ(ScriptPlayer.currentLine, 0);
  }
}

TEST_F(EpisodeTest, TheSelectsShopBackAndWindowAndItsEntryOverAnyScript) {
  // A script whose first line would finish a chapter: the select's entry
  // shows no line, so nothing of it runs.
  std::ofstream(fs::path(folder_) / "DAT" / "S.txt", std::ios::binary) << "fg,30\r\nef,1,10,10,0\r\nsp,3\r\nX\r\ned\r\nex\r\n";
  ClearScriptTables();
  DataFileStream = OpenStreamFile("DAT\\S.txt", 0);
  ParseScriptFile();
  SetStoryChapter(4);
  const std::string flags = ReadWholeFile((fs::path(folder_) / "DAT" / "CGFLG.txt").string());
  EnterSelect();
  EXPECT_EQ(ScriptActive, 0);
  EXPECT_EQ(SceneId, SCENE_EXTRA_SCENARIOS);
  EXPECT_EQ(StoryProgress.chapter, 4);
  EXPECT_EQ(ReadWholeFile((fs::path(folder_) / "DAT" / "CGFLG.txt").string()), flags);

  // The shop runs in the select's frames; its back starts the select
  // afresh.
  Click(700, 500, SelectFrame);
  EXPECT_EQ(ExtraScenarioSelect.inShop, 1);
  ExtraScenarioSelect.lessonButtons = 0;
  Click(750, 575, SelectFrame);
  EXPECT_EQ(ExtraScenarioSelect.inShop, 0);
  EXPECT_EQ(SceneId, SCENE_EXTRA_SCENARIOS);
  EXPECT_EQ(ExtraScenarioSelect.lessonButtons, 1);

  // Back to the title, whose next click acts on its own press.
  Click(750, 585, SelectFrame);
  EXPECT_EQ(SceneId, SCENE_TITLE);
  EXPECT_EQ(ScriptActive, 0);
  MenuPageId = MENU_TITLE;
  headless::MoveMouse(650, 370);  // the extras button
  Step(TitleFrame);
  headless::PressMouse();
  Step(TitleFrame);
  EXPECT_EQ(MenuPageId, MENU_EXTRAS);
  headless::ReleaseMouse();

  // A closed window leaves, in the select and in its shop.
  for (const bool inShop : {false, true}) {
    EnterSelect();
    if (inShop) Click(700, 500, SelectFrame);
    headless::RequestClose();
    EXPECT_FALSE(Step(SelectFrame));
    EXPECT_EQ(SceneId, SCENE_QUIT);
    Start(kEveryPack);
  }
}

TEST_F(EpisodeTest, WithoutPacksTheAddonEpisodesAreNeitherDrawnNorReachedByKeys) {
  Start(kNoPack);
  EnterSelect();
  for (int i = 0; i < 14; ++i) Tap(KEY_DOWN, SelectFrame);  // the key cursor on 14
  EXPECT_EQ(FrameInput.hoveredButton, 14);
  Tap(KEY_RETURN, SelectFrame);
  Tap(KEY_DOWN, SelectFrame);
  Tap(KEY_RETURN, SelectFrame);
  EXPECT_EQ(SceneId, SCENE_EXTRA_SCENARIOS);
  EXPECT_EQ(AddonPacks.extraUnlock[ADDON_MIZUHO], 0);
  EXPECT_EQ(AddonPacks.extraUnlock[ADDON_YAYOI], 0);
  // Nor are episodes 1 and 2, whose characters' pictures come with packs 1 and 2.
  Click(100, 500, SelectFrame);
  Click(250, 500, SelectFrame);
  EXPECT_EQ(SceneId, SCENE_EXTRA_SCENARIOS);
}

TEST_F(EpisodeTest, TheReplayPageReplaysWithoutMatchesAndGivesTheHubItsChapterBack) {
  // Chapter 3 was played earlier in the run; the extras page's replay
  // entrance shows every chapter through the hub's copy.
  SetStoryChapter(4);
  SceneId = SCENE_TITLE;
  InitExtrasScreen();
  MenuPageId = MENU_EXTRAS;
  StoryChapterCopies[STORY_COPY_HUB] = 10;
  EventReplayMode = 1;
  MenuPageId = MENU_EVENT_REPLAY;
  Step(TitleFrame);
  for (int32_t button = 4; button <= 12; ++button) {
    headless::MoveMouse(100 + 100 * ((button - 4) % 3), 150 + 100 * ((button - 4) / 3));
    Step(TitleFrame);
    EXPECT_EQ(FrameInput.hoveredButton, button);
  }
  // The comment follows the pointer's cell; a locked one keeps the last.
  const struct {
    int x, y;
    int32_t entry;
  } cells[] = {{100, 150, 1}, {300, 350, 9}, {100, 450, 9}, {600, 150, 0}, {200, 250, 5}};
  for (const auto& c : cells) {
    headless::MoveMouse(c.x, c.y);
    Step(TitleFrame);
    EXPECT_EQ(OpponentDescriptionShown, c.entry) << c.x << "," << c.y;
  }

  // Back: the extras page, the hub's copy the story's again.
  Click(750, 585, TitleFrame);
  EXPECT_EQ(MenuPageId, MENU_EXTRAS);
  EXPECT_EQ(StoryChapterCopies[STORY_COPY_HUB], 4);

  // A replayed chapter's match goes on without a match.
  StoryChapterCopies[STORY_COPY_HUB] = 10;
  MenuPageId = MENU_EVENT_REPLAY;
  Click(100, 150, TitleFrame);  // chapter 1
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  ReadScriptToHandOver();
  EXPECT_EQ(SceneId, SCENE_HUB);  // its chapter-done: no match came between
  EXPECT_EQ(MatchItemState.owned[ITEM_OWNED_STORY_MATCH], 0);

  // The opening by the keys (id 3 has no button); it reaches the hub with
  // the hub's copy equal to the others, and the home starts no ending.
  SetStoryChapter(4);
  StoryChapterCopies[STORY_COPY_HUB] = 10;
  SceneId = SCENE_TITLE;
  MenuPageId = MENU_EVENT_REPLAY;
  headless::MoveMouse(300, 560);  // on the grid, over no button: the keys' choice stays
  FrameInput.keyCursor = 4;
  FrameInput.hoveredButton = 4;
  Tap(KEY_UP, TitleFrame);
  EXPECT_EQ(FrameInput.hoveredButton, 3);
  Tap(KEY_RETURN, TitleFrame);
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(StoryProgress.scriptId, 1);
  ReadScriptToHandOver();
  RunMovieScene();
  ASSERT_EQ(SceneId, SCENE_HUB);
  for (int32_t copy : StoryChapterCopies) EXPECT_EQ(copy, 4);
  BeginAdventureHub();
  HubState = HUB_HOME;
  EXPECT_TRUE(AdventureHubFrame());
  EXPECT_EQ(gHubFlags.scriptStarted, 0);
}

TEST_F(EpisodeTest, EpisodeHandsResumeAtTheirLinesAndLeaveNoFlagBehind) {
  // Seeded hands of every episode match played by the computer, to their
  // hand-over: a won hand at its won line, a drawn one at its drawn line.
  // Every step of matches 1, 2 and 4 holds each tile's four copies.
  int keptInThreeAndFour = 0;
  for (int32_t n = 1; n <= 4; ++n) {
    for (int hand = 0; hand < HZ_EPISODE_HANDS; ++hand) {
      SCOPED_TRACE("match " + std::to_string(n) + " hand " + std::to_string(hand));
      std::vector<std::string> problems;
      KeptDrawWatch watch;
      PlayEpisodeHand(n, [&](int step) {
        watch.Look();
        // Match 3's preset rivers lie on top of a full deal, so only the
        // other matches keep every tile's four copies.
        const int32_t phase = gTurnPhase.Read(TurnPhaseCopy::FOUR_SEAT_TURN);
        const bool ended = gHandEndFlags.fourSeatHandWon || gHandEndFlags.fourSeatWallExhausted;
        if (n != 3 && !ended) {
          const bool held = phase == TURN_OWN_DRAWN || phase == TURN_AFTER_CALL ||
                            (phase == TURN_CLAIMS && gYakuInputs.chankan == 1);
          CheckTileTotals(CountFourSeatTiles(held), [&](const std::string& what) {
            problems.push_back("step " + std::to_string(step) + ": " + what);
          });
        }
      });
      EXPECT_TRUE(problems.empty()) << problems.front();
      // In matches 1 and 2 the computer seats throw back every draw.
      if (n <= 2) EXPECT_EQ(watch.kept, 0);
      else keptInThreeAndFour += watch.kept;
      ASSERT_EQ(SceneId, SCENE_MOVIE);
      EXPECT_EQ(MovieSceneMode, MOVIE_RESUME_SCRIPT);
      EXPECT_EQ(EpisodeMatch.matchNumber, n);
      // The hand was drawn when the discards reached the wall's end.
      const bool drawn = gDiscardCount.Read(DiscardCountCopy::FOUR_SEAT_TABLE) >= FOUR_SEAT_DISCARD_LIMIT;
      EXPECT_EQ(ScriptPlayer.currentLine, drawn ? EpisodeDrawnLine(n) : EpisodeWonLine(n));
      EXPECT_EQ(gFourSeat.episodeMatch, n);
      EXPECT_EQ(gFourSeat.options[TURN_OPTION_EPISODE_MATCH], 1);
    }
  }
  EXPECT_GT(keptInThreeAndFour, 0) << "the watch sees a kept draw where the rule is off";

  // The four-seat match that follows plays without the episode's rule: its
  // computer seats keep draws again.
  MatchSubState = MATCH_START_FOUR_SEAT;
  SceneId = SCENE_MATCH;
  RunMatchScene();
  EXPECT_EQ(gFourSeat.options[TURN_OPTION_EPISODE_MATCH], 0);
  EXPECT_EQ(gFourSeat.episodeMatch, 0);
  KeptDrawWatch freeMatch;
  for (int i = 0; i < 20000 && MatchSubState != MATCH_HAND_WON && MatchSubState != MATCH_EXHAUSTED; ++i) {
    RunMatchScene();
    if (MatchSubState == MATCH_PLAY_FOUR_SEAT) freeMatch.Look();
  }
  EXPECT_GT(freeMatch.kept, 0);

  // The quiz's results, and a state the scene does not know.
  for (auto [state, line] : {std::pair{35, 1223}, std::pair{36, 1208}, std::pair{45, 837}, std::pair{46, 823}}) {
    SceneId = SCENE_EPISODE_MATCH;
    EpisodeMatch.state = state;
    RunEpisodeMatchScene();
    EXPECT_EQ(SceneId, SCENE_MOVIE);
    EXPECT_EQ(ScriptPlayer.currentLine, line);
  }
  SceneId = SCENE_EPISODE_MATCH;
  EpisodeMatch.state = 7;
  RunEpisodeMatchScene();
  EXPECT_EQ(SceneId, SCENE_EPISODE_MATCH);
}

namespace {
// The end screen a closed window met, and the frames it waited first.
int32_t gClosedIn = 0;
int gEndFrames = 0;
void CloseWhenAnEndScreenWaits() {
  const bool won = gHandEndFlags.fourSeatHandWon, drawn = gHandEndFlags.fourSeatWallExhausted;
  if (!won && !drawn) return;
  if (++gEndFrames == 3) {
    gClosedIn = won ? MATCH_HAND_WON : MATCH_EXHAUSTED;
    headless::RequestClose();
  }
}
}  // namespace

TEST_F(EpisodeTest, AWindowClosedInTheWinResultOrTheDrawScreenLeaves) {
  // Results that wait for their confirm: the window closes while the win
  // result or the draw screen waits, and the scene leaves instead of
  // resuming the script.
  bool closedIn[2] = {false, false};  // won, drawn
  for (int hand = 0; hand < 40 && !(closedIn[0] && closedIn[1]); ++hand) {
    gClosedIn = 0;
    gEndFrames = 0;
    gMatchFrameObserver = CloseWhenAnEndScreenWaits;
    PlayEpisodeHand(4, [](int) {
      SetResultAutoConfirm(0);
      gExhaustiveDraw.autoConfirm = 0;
    });
    ASSERT_NE(gClosedIn, 0);
    SCOPED_TRACE(gClosedIn == MATCH_HAND_WON ? "won" : "drawn");
    EXPECT_EQ(SceneId, SCENE_QUIT);
    closedIn[gClosedIn == MATCH_EXHAUSTED] = true;
    // A closed window stays closed: the next hand needs a fresh start.
    Start(kEveryPack);
  }
  gMatchFrameObserver = nullptr;
  EXPECT_TRUE(closedIn[0]);
  EXPECT_TRUE(closedIn[1]);
}

TEST_F(EpisodeTest, MatchThreeStartsWithItsRivers) {
  gMatchProgress.watchMode = 0;
  StartScriptedFourSeatMatch();
  EpisodeMatch.state = EPISODE_START_MATCH_1 + 2;
  headless::MoveMouse(10, 10);
  RunEpisodeMatchScene();
  EXPECT_EQ(gDiscardCount.Read(DiscardCountCopy::FOUR_SEAT_TABLE), 48);
  const auto& rivers = gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_TABLE);
  EXPECT_EQ(rivers[1][1], 2);
  EXPECT_EQ(rivers[4][12], 33);
  for (int32_t seat = 1; seat <= 4; ++seat) EXPECT_EQ(gTableRivers.fourSeatCount[seat], 12);
  EXPECT_EQ(gSeatIsComputer.Read(SeatIsComputerCopy::FOUR_SEAT_OWN_TURN)[1], 0) << "seat 1 is the player's";
}

TEST_F(EpisodeTest, AnEpisodeFromTheSelectToItsEnd) {
  // Mizuho's episode: its interlude, its story match won, back at the select
  // with its gallery pictures seen; a save made right after the interlude
  // loads back at its resume line.
  EnterSelect();
  const int32_t money = StoryProgress.money;
  const long late = GetLateDecodeCount();
  Click(400, 500, SelectFrame);
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  BeginScene();
  ReadScriptToHandOver();
  ASSERT_EQ(SceneId, SCENE_EPISODE_MATCH);
  EXPECT_EQ(GetLateDecodeCount(), late) << "the interlude's pictures, its slide's among them, decoded ahead";
  EXPECT_EQ(EpisodeMatch.state, EPISODE_START_MATCH_1 + 2);
  gMatchProgress.watchMode = MATCH_WATCH_MODE;
  for (int i = 0; i < 20000 && SceneId == SCENE_EPISODE_MATCH; ++i) RunEpisodeMatchScene();
  ASSERT_EQ(SceneId, SCENE_MOVIE);
  RunMovieScene();
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(ScriptPlayer.currentLine, 734);

  StoryProgress.line = ScriptPlayer.currentLine;
  StoryProgress.year = 2026;
  StoreSaveDateSlot(4);
  SaveSlotLoadIndex = 4;
  LoadProgressSlot();
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(ScriptPlayer.currentLine, 734);
  EXPECT_EQ(SpecialEpisode, 3);

  ReadScriptToHandOver();
  ASSERT_EQ(SceneId, SCENE_MATCH);
  EXPECT_EQ(gSeatCharacter.Read(SeatCharacterCopy::TWO_SEAT_TABLE)[2], 59);
  for (int i = 0; i < 4000 && MatchSubState != MATCH_PLAY_TWO_SEAT; ++i) RunMatchScene();
  BroadcastSeatScore(30000, 1);
  BroadcastSeatScore(18000, 2);
  MatchSubState = MATCH_FINAL_STANDINGS;
  Click(750, 25, [] {
    RunMatchScene();
    return SceneId == SCENE_MATCH;
  });
  for (int i = 0; i < 10 && SceneId == SCENE_MATCH; ++i) RunMatchScene();
  ASSERT_EQ(SceneId, SCENE_MOVIE);
  EXPECT_EQ(StoryProgress.money, money + 6000);
  RunMovieScene();
  ReadScriptToHandOver();
  EXPECT_EQ(SceneId, SCENE_EXTRA_SCENARIOS);
  for (int32_t scene : {10, 20, 30}) EXPECT_EQ(IsCgSeen(scene, 13), 1) << scene;
}

TEST_F(EpisodeTest, GoldenSelectReplayAndAnEpisodeFramePerPack) {
  Start(kEveryPack);
  EnterSelect();
  headless::MoveMouse(790, 10);
  Step(SelectFrame);
  ExpectScreenMatchesGolden("episode_select_every_pack");

  StoryChapterCopies[STORY_COPY_HUB] = 10;
  SceneId = SCENE_TITLE;
  MenuPageId = MENU_EVENT_REPLAY;
  headless::MoveMouse(200, 250);
  Step(TitleFrame);
  ClearDrawTarget(nullptr);
  RunEventReplayScreen();
  ExpectScreenMatchesGolden("event_replay_comment");

  for (const Episode& e : kEpisodes) {
    SCOPED_TRACE(e.scriptId);
    ASSERT_TRUE(OpenScriptById(e.scriptId));
    int32_t line = 0;  // the first line the pack's character speaks
    while (line < ScriptLineCount && ScriptLines[line].spriteCharacter != e.character) ++line;
    ResumeScriptPlayback(line);
    for (int i = 0; i < 200 && ScriptPlayer.typing; ++i) Step(ScriptFrame);
    ExpectScreenMatchesGolden("episode_frame_" + std::to_string(e.character));
  }
}

// Each scene begun as the dispatcher begins it (what only the scene before
// drew is let go 30 frames into the next): the select, the lesson's slide,
// its boards and result panels are decoded on the kit's workers while the
// button or line before them is up, never in the frame that first draws them.
TEST_F(EpisodeTest, EachLessonFromTheTitleToItsFirstBoardAndBack) {
  for (int32_t chapter = 2; chapter <= 9; ++chapter) {
    SCOPED_TRACE("lesson chapter " + std::to_string(chapter));
    MenuPageId = MENU_TITLE;
    SceneId = SCENE_TITLE;
    Step(TitleFrame);
    const long late = GetLateDecodeCount();
    Click(650, 570, TitleFrame);  // extra scenarios
    ASSERT_EQ(SceneId, SCENE_EXTRA_SCENARIOS);
    BeginScene();
    BeginExtraScenarioSelect();
    Step(SelectFrame);
    const int32_t k = chapter - 2;
    Click(100 + 200 * (k % 4), k < 4 ? 100 : 250, SelectFrame);
    ASSERT_EQ(SceneId, SCENE_SCRIPT);
    BeginScene();
    EXPECT_EQ(LessonChapterId, chapter);

    // The decide key reads on until the lesson raises its first board.
    for (int line = 0; line < 80 && !ScriptPlayer.lessonPageUp && ScriptActive == 1; ++line) {
      for (int i = 0; i < 300 && ScriptPlayer.typing; ++i) Step(ScriptFrame);
      if (!ScriptPlayer.lessonPageUp) {
        Tap(KEY_RETURN, ScriptFrame);
        Step(ScriptFrame);
      }
    }
    EXPECT_EQ(ScriptPlayer.lessonPageUp, 1);
    EXPECT_GE(ScriptPlayer.currentLessonPage, 1);

    // The skip key runs the rest to the lesson's end, back at the select.
    headless::PressKey(KEY_LSHIFT);
    for (int i = 0; i < 2000 && ScriptActive == 1; ++i) Step(ScriptFrame);
    headless::ReleaseKey(KEY_LSHIFT);
    EXPECT_EQ(SceneId, SCENE_EXTRA_SCENARIOS);
    EXPECT_EQ(GetLateDecodeCount(), late);
  }
}


TEST_F(EpisodeTest, AReplayAfterTheEndingLeavesTheLiveProgressAsItWas) {
  // The story is finished; a chapter or an episode replayed from the title
  // hands the hub or the title back the finished story, however it ends.
  struct Case {
    const char* what;
    int x, y;       // the replay page's button
    bool byTitle;   // left by the message window's title button
  };
  const Case cases[] = {{"chapter 1 to its hand-over", 100, 150, false},
                        {"chapter 5 left by the title", 200, 250, true},
                        {"an episode left by the title", 300, 450, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetStoryChapterEverywhere(11);
    SetStoryMoneyEverywhere(54321);
    StoryProgress.scriptId = 10;
    ToReplayPageFromTheTitle();
    Click(c.x, c.y, TitleFrame);
    ASSERT_EQ(SceneId, SCENE_SCRIPT);
    if (c.byTitle) {
      Step(ScriptFrame);
      LeaveScriptByTheTitle();
    } else {
      ReadScriptToHandOver();
      EXPECT_EQ(SceneId, SCENE_HUB);
    }
    EXPECT_EQ(StoryProgress.chapter, 11);
    EXPECT_EQ(StoryProgress.money, 54321);
    EXPECT_EQ(StoryProgress.scriptId, 10);
    EXPECT_EQ(gMatchProgress.storyChapter, 11);
    for (int32_t copy : StoryChapterCopies) EXPECT_EQ(copy, 11);
    for (int32_t copy : StoryMoneyCopies) EXPECT_EQ(copy, 54321);
  }
  // A load during a replay is the player's new progress: nothing is put back.
  SetStoryChapterEverywhere(11);
  ToReplayPageFromTheTitle();
  Click(100, 150, TitleFrame);
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  SaveSlotTable[12] = SaveSlot{};
  SaveSlotTable[12].chapter = 3;
  SaveSlotTable[12].scriptId = 3;
  SaveSlotTable[12].money = 777;
  SaveSlotLoadIndex = 12;
  LoadProgressSlot();
  ReadScriptToHandOver();
  SceneId = SCENE_TITLE;
  EnterTitleScene();
  EXPECT_EQ(StoryProgress.money, 777);
  EXPECT_EQ(StoryChapterCopies[STORY_COPY_HUB], StoryProgress.chapter);
  EXPECT_NE(StoryProgress.chapter, 11);
}

TEST_F(EpisodeTest, AnEpisodeLeftByTheTitleLeavesTheReplayPageItsBackground) {
  SetStoryChapterEverywhere(11);
  ToReplayPageFromTheTitle();
  const int spots[][2] = {{5, 300}, {795, 5}, {400, 590}, {250, 80}};
  std::vector<uint16_t> before;
  for (const auto& p : spots) before.push_back(headless::Pixel(p[0], p[1]));

  // An episode from the extra-scenario select, left by the title.
  SceneId = SCENE_TITLE;
  MenuPageId = MENU_TITLE;
  EnterTitleScene();
  Step(TitleFrame);
  Click(650, 570, TitleFrame);
  ASSERT_EQ(SceneId, SCENE_EXTRA_SCENARIOS);
  BeginExtraScenarioSelect();
  Step(SelectFrame);
  Click(100, 500, SelectFrame);
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(AddonPictureMode, 1);
  Step(ScriptFrame);
  LeaveScriptByTheTitle();
  EXPECT_EQ(AddonPictureMode, 0);

  ToReplayPageFromTheTitle();
  for (size_t k = 0; k < before.size(); ++k)
    EXPECT_EQ(headless::Pixel(spots[k][0], spots[k][1]), before[k]) << spots[k][0] << "," << spots[k][1];
}

// Lesson 7 as the first lesson of a run draws only pictures it has: no line
// in Log.txt. (Episodes 1 and 2 are not offered at all without their packs.)
TEST_F(EpisodeTest, LessonSevenFirstLeavesTheLogEmpty) {
  Start(kNoPack);
  LessonBoard = LessonBoardRecord{};  // as a fresh run has it: no lesson has set a face
  EnterSelect();
  Click(300, 250, SelectFrame);
  ASSERT_EQ(SceneId, SCENE_SCRIPT);
  headless::PressKey(KEY_LSHIFT);
  for (int i = 0; i < 3000 && ScriptActive == 1; ++i) Step(ScriptFrame);
  headless::ReleaseKey(KEY_LSHIFT);
  EXPECT_EQ(SceneId, SCENE_EXTRA_SCENARIOS);
  headless::ExpectNoHandleFaults(folder_ + "/Log.txt", "the episode");
}

namespace {

// The backlog as the player pages it: older until the button stays, then
// close. Every frame's entries are noted, newest first, each line once.
std::vector<int32_t> gBacklogRead;
int gBacklogFrame = 0;
int32_t gBacklogPageAt = -1;
void PageTheBacklogToItsStart() {
  const int f = gBacklogFrame++;
  if (f > 0)
    for (int32_t line : BacklogEntryLines)
      if (line >= 0 && std::find(gBacklogRead.begin(), gBacklogRead.end(), line) == gBacklogRead.end())
        gBacklogRead.push_back(line);
  if (f > 2000) {
    ADD_FAILURE() << "the backlog is still open";
    headless::RequestClose();
    return;
  }
  switch (f % 4) {
    case 0:
      headless::ReleaseMouse();
      // The older button moved the page since the last press: press again.
      if (f > 0 && ScriptPlayer.backlogLine == gBacklogPageAt) {
        headless::MoveMouse(770, 550);  // close
      } else {
        headless::MoveMouse(770, 350);  // older
      }
      gBacklogPageAt = ScriptPlayer.backlogLine;
      break;
    case 2: headless::PressMouse(); break;
    default: break;
  }
}

}  // namespace

TEST_F(EpisodeTest, AfterSuzunasQuizTheBacklogReadsBackWhatTheWindowShowedAndNoPadding) {
  // Suzuna's episode from the select, its hand watched, its wait quiz
  // answered by clicks (every problem right, or none), a few lines read and
  // the backlog paged back to the start: it holds the lines the window
  // showed, in their order, and none of the lines between the interludes.
  for (bool right : {true, false}) {
    SCOPED_TRACE(right ? "quiz passed" : "quiz failed");
    Start(kEveryPack);
    EnterSelect();
    Click(100, 500, SelectFrame);
    ASSERT_EQ(SceneId, SCENE_SCRIPT);
    ASSERT_EQ(SpecialEpisode, 1);

    std::vector<std::string> seen;  // what the message window showed, in order
    const FrameFn scene = [] { return RunScriptSceneFrame(); };
    const auto look = [&] {
      if (seen.empty() || seen.back() != MessageRows[0]) seen.push_back(MessageRows[0]);
    };
    const auto readLine = [&]() -> bool {
      headless::MoveMouse(400, 300);  // the decide key acts on a side button under the pointer
      for (int i = 0; i < 300 && ScriptPlayer.typing && ScriptActive == 1; ++i) Step(scene);
      if (ScriptActive != 1 || SceneId != SCENE_SCRIPT) return false;
      look();
      Tap(KEY_RETURN, scene);
      Step(scene);
      return ScriptActive == 1 && SceneId == SCENE_SCRIPT;
    };
    const auto clickQuiz = [&](int x, int y) -> bool {
      headless::MoveMouse(x, y);
      if (!Step(QuizProblemFrame)) return false;
      headless::PressMouse();
      const bool going = Step(QuizProblemFrame);
      headless::ReleaseMouse();
      return going && Step(QuizProblemFrame);
    };

    bool quizDone = false;
    for (int interlude = 0; interlude < 8 && !quizDone; ++interlude) {
      while (readLine()) {
      }
      ASSERT_EQ(SceneId, SCENE_EPISODE_MATCH);
      if (EpisodeMatch.state == EPISODE_QUIZ) {
        // The quiz's and its results' pictures were decoded while the line
        // before it was up, and are kept through the problems.
        BeginScene();
        const long late = GetLateDecodeCount();
        for (int problem = 0; problem < 5; ++problem) {
          ASSERT_TRUE(StartQuizProblem());
          Step(QuizProblemFrame);
          if (problem == 0)
            for (int i = 0; i < 60; ++i) Step(QuizProblemFrame);  // the player reads the first problem
          const QuizWaitsProblem* p = FindQuizWaitsProblem(QuizProblemList.problems[QuizProblemList.position]);
          ASSERT_NE(p, nullptr);
          // Right: every winning tile picked. Wrong: one tile only.
          const int picks = right ? p->winningCount : 1;
          bool going = true;
          for (int k = 0; k < picks && going; ++k) {
            const int32_t code = p->winning[k];
            const int column = code >= 31 ? (code - 31) / 2 : code % 10 - 1;
            const int row = code >= 31 ? 3 : code / 10;
            going = clickQuiz(200 + 40 * column + 20, 57 * row + 28);
            if (going && k + 1 < picks) going = clickQuiz(200, 475);  // hide the panel
          }
          if (going) going = clickQuiz(400, 475);  // answer
          EXPECT_FALSE(going) << "problem " << problem << " is still open";
          if (problem < 4) EndQuizProblem();
        }
        // The results screen's back button: the pointer rests on it (the
        // answer's click let go first), then a click.
        headless::ReleaseMouse();
        headless::MoveMouse(750, 585);
        bool open = Step(QuizResultsFrame) && Step(QuizResultsFrame) && Step(QuizResultsFrame);
        headless::PressMouse();
        if (open) open = Step(QuizResultsFrame);
        headless::ReleaseMouse();
        if (open) open = Step(QuizResultsFrame);
        ASSERT_FALSE(open);
        EXPECT_EQ(GetLateDecodeCount(), late);
        FinishQuizResults();
        EXPECT_EQ(EpisodeMatch.state, right ? EPISODE_WAITS_QUIZ_PASSED : EPISODE_WAITS_QUIZ_FAILED);
        RunEpisodeMatchScene();
        quizDone = true;
      } else {
        gMatchProgress.watchMode = MATCH_WATCH_MODE;
        for (int i = 0; i < 20000 && SceneId == SCENE_EPISODE_MATCH; ++i) RunEpisodeMatchScene();
      }
      ASSERT_EQ(SceneId, SCENE_MOVIE);
      RunMovieScene();
      ASSERT_EQ(SceneId, SCENE_SCRIPT);
      Step(scene);
      look();  // the window as the interlude hands back
    }
    ASSERT_TRUE(quizDone);
    EXPECT_EQ(ScriptPlayer.currentLine, right ? 837 : 823);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(readLine());
    for (int i = 0; i < 300 && ScriptPlayer.typing; ++i) Step(scene);
    look();

    gBacklogRead.clear();
    gBacklogFrame = 0;
    gBacklogPageAt = -1;
    ScriptWindowFrameHook = PageTheBacklogToItsStart;
    Click(740, 445, scene);
    ScriptWindowFrameHook = nullptr;
    headless::ReleaseMouse();
    ASSERT_EQ(SceneId, SCENE_SCRIPT);

    std::vector<std::string> readBack;
    for (auto it = gBacklogRead.rbegin(); it != gBacklogRead.rend(); ++it) readBack.push_back(ScriptLines[*it].text);
    EXPECT_EQ(std::count(readBack.begin(), readBack.end(), std::string("……")), 0);
    EXPECT_TRUE(readBack == seen) << readBack.size() << " lines read back, " << seen.size() << " shown";
    EXPECT_GE(gBacklogFrame / 4, static_cast<int>(seen.size()) / 4) << "paged fewer times than the lines ask";

    // Either way the quiz ends, the episode reads on to its story match.
    while (readLine()) {
    }
    EXPECT_EQ(SceneId, SCENE_MATCH);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), std::string("……")), 0);
  }
}
