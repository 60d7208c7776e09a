// The way back from an event replay, every way to the title, and the
// pictures a scene change lets go, played from the title through the game's
// own main loop: a scripted player clicks and presses keys once per
// presented frame (the kit's frame service), so the modal loops (load page,
// notices, dialogs) are played as a person plays them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "frame/free_match_setup.h"
#include "frame/image_catalogue.h"
#include "frame/save_slots.h"
#include "frame/scene_entries.h"
#include "frame/startup.h"
#include "frame_extras/extras_fixture.h"
#include "match/match_state.h"
#include "netplay/net_match.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "frame/final_standings.h"
#include "rules/match_state.h"
#include "rules/score_digits.h"
#include "story/hub_state.h"
#include "story/script_state.h"
#include "story/script_window.h"
#include "story/story_match.h"
#include "support/headless.h"
#include "scripted_player.h"

namespace fs = std::filesystem;

namespace {

// The replay page's opening has no button: chapter 1's button lit, the
// pointer off it on the grid, up, then the decide key.
void ChooseOpeningByKeys(int f) {
  headless::MoveMouse(f % 24 < 6 ? 100 : 300, f % 24 < 6 ? 150 : 560);
  if (f % 24 == 12) headless::TapKeyWithinPump(KEY_UP);
  if (f % 24 == 18) headless::TapKeyWithinPump(KEY_RETURN);
}

bool At(int32_t scene) { return SceneId == scene; }
bool OnTitlePage(int32_t page) { return SceneId == SCENE_TITLE && MenuPageId == page; }

// Where things are on the screens the player uses.
constexpr int kChapterSpot[12][2] = {{0, 0},     {365, 85},  {25, 105},  {665, 285}, {465, 285}, {265, 485},
                                     {765, 285}, {165, 185}, {365, 355}, {265, 155}, {0, 0},     {0, 0}};
constexpr int kHomeSpot[2] = {255, 75};

class ReplayReturnTest : public ExtrasSceneTest {
 protected:
  void SetUp() override { Start({true, true, false, {}}); }

  // A new run in its own folder, as the game starts.
  void Start(const ExtrasFolder& folder) {
    StartStoryGame(folder);
    StoryProgress = SaveSlot{};  // no story begun in this run yet
    SetStoryChapterEverywhere(0);
    ResetHubState();
    ResetStandings();
    MatchItemState = {};
    gMatchProgress.watchMode = 0;
  }

  // A progress save of the live story in slot n (1..4), as save.ini gave it
  // at start-up.
  static void PutProgressSlot(int32_t n, int32_t chapter, int32_t money) {
    SaveSlot& s = SaveSlotTable[n + 10];
    s = SaveSlot{};
    s.slot = n;
    s.chapter = chapter;
    s.money = money;
  }

  // The game's own main loop from where it stands until the player has
  // reached every goal (then the window is closed) or is stuck.
  void Play(PlayerRun& run) {
    EXPECT_TRUE(PlayScripted(run, 500000)) << "stuck at: " << run.StuckAt();
  }

  // Title → continue → the load page → progress slot 1 → the hub.
  static void LoadLiveStory(std::vector<Goal>& g) {
    g.push_back({"title: continue", [] { return At(SCENE_LOAD_PROGRESS); }, ClickAt(650, 320)});
    g.push_back({"load page: slot 1", [] { return At(SCENE_HUB); }, ClickAt(200, 225)});
  }
  // The hub's home, then its タイトルへ: the title's first page.
  static void HomeToTitle(std::vector<Goal>& g) {
    g.push_back({"hub: home", [] { return At(SCENE_HUB) && HubState == HUB_HOME; },
                 ClickAt(kHomeSpot[0], kHomeSpot[1])});
    g.push_back({"home: タイトルへ", [] { return At(SCENE_TITLE); }, ClickAt(400, 475)});
  }
  // The title's extras page, then its event replay entrance.
  static void ToReplayPage(std::vector<Goal>& g) {
    g.push_back({"title: extras", [] { return OnTitlePage(MENU_EXTRAS); }, ClickAt(650, 370)});
    g.push_back({"extras: イベント回想", [] { return OnTitlePage(MENU_EVENT_REPLAY); }, ClickAt(275, 520)});
  }
  // The skip key held until the script hands over.
  static void SkipScript(std::vector<Goal>& g, const std::string& what, const std::function<bool()>& until) {
    g.push_back({what, until, [](int f) {
                   // An episode's own hand is played by the computer for the player.
                   if (SceneId == SCENE_EPISODE_MATCH || SceneId == SCENE_SCRIPT) gMatchProgress.watchMode = MATCH_WATCH_MODE;
                   HoldKey(KEY_LSHIFT)(f);
                 }});
  }
  // The live chapter's spot on the map, its script skipped to its story
  // match: the match scene against the chapter's opponent.
  static void LiveChapterToItsMatch(std::vector<Goal>& g, int32_t chapter) {
    g.push_back({"hub: chapter spot", [] { return At(SCENE_SCRIPT); },
                 ClickAt(kChapterSpot[chapter][0], kChapterSpot[chapter][1]),
                 [chapter] {
                   EXPECT_EQ(StoryProgress.chapter, chapter);
                   EXPECT_EQ(EventReplayMode, 0);
                 }});
    g.push_back({"chapter read to its match", [] { return At(SCENE_MATCH); },
                 [](int f) {
                   gMatchProgress.watchMode = 0;
                   HoldKey(KEY_LSHIFT)(f);
                 },
                 [chapter] {
                   EXPECT_EQ(MatchItemState.owned[ITEM_OWNED_STORY_MATCH], 1);
                   EXPECT_EQ(StoryMatchStage, chapter);
                   for (int32_t copy : StoryChapterCopies) EXPECT_EQ(copy, chapter);
                 }});
  }
};

// ---------------------------------------------------------------------------
// After a replay the live story plays its stage matches
// ---------------------------------------------------------------------------

TEST_F(ReplayReturnTest, AfterEveryReplayTheLiveChapterReachesItsMatch) {
  enum Replay { CHAPTER, OPENING, LAST_CHAPTER, EPISODE, CHAPTER_THEN_HOME_LOAD };
  struct Case {
    const char* what;
    int32_t live;     // the live story's chapter
    Replay replay;
  };
  const Case cases[] = {
      {"chapter 3, a chapter replayed", 3, CHAPTER},
      {"chapter 5, the opening replayed", 5, OPENING},
      {"chapter 3, chapter 9 (to the ending's door) replayed", 3, LAST_CHAPTER},
      {"chapter 5, an episode replayed to its end", 5, EPISODE},
      {"chapter 5, a replay, then home ロード of a chapter-3 slot", 5, CHAPTER_THEN_HOME_LOAD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start({true, true, true, {}});
    PutProgressSlot(1, c.live, 20000);
    PutProgressSlot(2, 3, 15000);
    PlayerRun run;
    auto& g = run.goals;
    LoadLiveStory(g);
    HomeToTitle(g);
    g.push_back({"the title's first page", [] { return OnTitlePage(MENU_TITLE); }, Idle()});
    ToReplayPage(g);
    switch (c.replay) {
      case CHAPTER:
      case CHAPTER_THEN_HOME_LOAD:
        g.push_back({"replay: chapter 1", [] { return At(SCENE_SCRIPT); }, ClickAt(100, 150)});
        break;
      case LAST_CHAPTER:
        g.push_back({"replay: chapter 9", [] { return At(SCENE_SCRIPT); }, ClickAt(300, 350)});
        break;
      case OPENING:
        // Id 3 has no button: the keys reach it from chapter 1's.
        g.push_back({"replay: the opening", [] { return At(SCENE_SCRIPT); }, ChooseOpeningByKeys});
        break;
      case EPISODE:
        g.push_back({"replay: Mizuho's episode", [] { return At(SCENE_SCRIPT); }, ClickAt(300, 450)});
        break;
    }
    g.back().then = [] { EXPECT_EQ(EventReplayMode, 1); };
    if (c.replay == EPISODE) {
      SkipScript(g, "the episode to its end", [] { return At(SCENE_EXTRA_SCENARIOS); });
      g.push_back({"select: back", [] { return OnTitlePage(MENU_TITLE); }, ClickAt(750, 585)});
      LoadLiveStory(g);
    } else {
      SkipScript(g, "the replay to its hand-over", [] { return At(SCENE_HUB) && HubState == HUB_MAP; });
    }
    const int32_t live = c.replay == CHAPTER_THEN_HOME_LOAD ? 3 : c.live;
    g.back().then = [c] {
      for (int32_t copy : StoryChapterCopies) EXPECT_EQ(copy, c.live);
      EXPECT_EQ(EventReplayMode, 0);
    };
    if (c.replay == CHAPTER_THEN_HOME_LOAD) {
      g.push_back({"hub: home", [] { return HubState == HUB_HOME; }, ClickAt(kHomeSpot[0], kHomeSpot[1])});
      // The load page runs inside the home: its ロード, then slot 2 on the page.
      g.push_back({"home: ロード, the chapter-3 slot",
                   [] { return StoryChapterCopies[STORY_COPY_HUB] == 3 && HubState == HUB_MAP; },
                   [](int f) { (f % 48 < 12 ? ClickAt(400, 425) : ClickAt(200, 475))(f); }});
    }
    LiveChapterToItsMatch(g, live);
    Play(run);
  }
}

// A load made inside a replay, from the message window's ロード: the loaded
// chapter-3 save is the live story, and its match is played.
TEST_F(ReplayReturnTest, AnInStoryLoadDuringAReplayPlaysTheLoadedChapterToItsMatch) {
  Start({true, true, false, {}});
  PutProgressSlot(1, 5, 20000);
  // In-story slot 1: chapter 3 at its opening line, saved earlier.
  SaveSlot& s = SaveSlotTable[1];
  s = SaveSlot{};
  s.slot = 1;
  s.year = 2026;
  s.month = 1;
  s.day = 1;
  s.chapter = 3;
  s.scriptId = 4;
  s.money = 15000;
  PlayerRun run;
  auto& g = run.goals;
  LoadLiveStory(g);
  HomeToTitle(g);
  ToReplayPage(g);
  g.push_back({"replay: chapter 1", [] { return At(SCENE_SCRIPT); }, ClickAt(100, 150)});
  int scriptFrames = 0;
  g.push_back({"the first lines shown", [&scriptFrames] { return scriptFrames > 120; },
               [&scriptFrames](int) { scriptFrames += At(SCENE_SCRIPT) ? 1 : 0; }});
  g.push_back({"side button: ロード, slot 1", [] { return StoryProgress.scriptId == 4 && StoryChapterCopies[STORY_COPY_HUB] == 3; },
               [](int f) { (ScriptDialog.page == DIALOG_LOAD ? ClickAt(200, 159) : ClickAt(740, 545))(f); },
               [] {
                 EXPECT_EQ(EventReplayMode, 0);
                 EXPECT_FALSE(ReplayHoldsProgress());
               }});
  g.push_back({"the loaded chapter to its match", [] { return At(SCENE_MATCH); }, HoldKey(KEY_LSHIFT),
               [] {
                 EXPECT_EQ(StoryMatchStage, 3);
                 EXPECT_EQ(StoryProgress.money, 15000);
               }});
  Play(run);
}

// ---------------------------------------------------------------------------
// A replay with no story begun ends on the replay page
// ---------------------------------------------------------------------------

TEST_F(ReplayReturnTest, AReplayWithNoStoryBegunEndsOnTheReplayPage) {
  struct Case {
    const char* what;
    std::function<void(int)> choose;
  };
  const Case cases[] = {
      {"chapter 1", ClickAt(100, 150)},
      {"the opening and its movie", ChooseOpeningByKeys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start({true, true, false, {}});
    PlayerRun run;
    auto& g = run.goals;
    ToReplayPage(g);
    g.push_back({"replay", [] { return At(SCENE_SCRIPT); }, c.choose});
    SkipScript(g, "to its end", [] { return At(SCENE_TITLE); });
    int32_t hubFrames = 0;
    run.everyFrame = [&hubFrames] { hubFrames += At(SCENE_HUB) && HubState != 0 ? 1 : 0; };
    g.push_back({"the replay page again", [] { return OnTitlePage(MENU_EVENT_REPLAY); }, Idle(), [] {
                   EXPECT_EQ(StoryProgress.chapter, 0);
                   EXPECT_EQ(StoryChapterCopies[STORY_COPY_HUB], 10);  // the list still shows every chapter
                   EXPECT_FALSE(ReplayHoldsProgress());
                 }});
    // A second replay from there is a replay too: its story match is skipped.
    g.push_back({"replay: chapter 2", [] { return At(SCENE_SCRIPT); }, ClickAt(200, 150),
                 [] { EXPECT_EQ(EventReplayMode, 1); }});
    SkipScript(g, "to its end again", [] { return OnTitlePage(MENU_EVENT_REPLAY); });
    g.back().then = [] { EXPECT_EQ(MatchItemState.owned[ITEM_OWNED_STORY_MATCH], 0); };
    g.push_back({"back to the extras", [] { return OnTitlePage(MENU_EXTRAS); }, ClickAt(750, 585),
                 [] { EXPECT_EQ(EventReplayMode, 0); }});
    Play(run);
    EXPECT_EQ(hubFrames, 0) << "a hub at chapter 0 was shown";
  }
}

// ---------------------------------------------------------------------------
// No save during a replay
// ---------------------------------------------------------------------------

TEST_F(ReplayReturnTest, ASaveDuringAReplayWritesNothing) {
  // From the replay page and from the finished story's map alike.
  struct Case {
    const char* what;
    bool fromMap;
  };
  for (const Case& c : {Case{"the replay page's chapter 5", false}, Case{"the finished story's chapter-5 spot", true}}) {
    SCOPED_TRACE(c.what);
    Start({true, true, false, {}});
    PutProgressSlot(1, 11, 54321);
    const fs::path dat = fs::path(folder_) / "DAT";
    const std::string dates = ReadWholeFile((dat / "SAVEDATE.txt").string());
    const SaveSlot slot3 = SaveSlotTable[3];
    PlayerRun run;
    auto& g = run.goals;
    LoadLiveStory(g);
    if (c.fromMap) {
      g.push_back({"hub: chapter 5's spot", [] { return At(SCENE_SCRIPT); }, ClickAt(kChapterSpot[5][0], kChapterSpot[5][1])});
    } else {
      HomeToTitle(g);
      ToReplayPage(g);
      g.push_back({"replay: chapter 5", [] { return At(SCENE_SCRIPT); }, ClickAt(200, 250)});
    }
    int scriptFrames = 0;
    g.push_back({"the first lines shown", [&scriptFrames] { return scriptFrames > 120; },
                 [&scriptFrames](int) { scriptFrames += At(SCENE_SCRIPT) ? 1 : 0; }});
    int noticeFrames = 0;
    bool savePageOpened = false;
    run.everyFrame = [&] {
      if (ScriptDialog.page == DIALOG_SAVE) savePageOpened = true;
    };
    g.push_back({"side button: save", [&noticeFrames] { return noticeFrames > 40; },
                 [&noticeFrames](int f) {
                   ClickAt(740, 520)(f);
                   // The notice: the black panel over the scene with its two lines.
                   if (headless::Pixel(175, 255) == 0 && headless::Pixel(625, 335) == 0) ++noticeFrames;
                   if (noticeFrames == 20) headless::DumpScreen("replay_save_notice");
                 }});
    g.push_back({"slot 3 clicked where the save page would be", [] { return true; }, ClickAt(200, 350)});
    Play(run);
    EXPECT_FALSE(savePageOpened);
    EXPECT_EQ(ReadWholeFile((dat / "SAVEDATE.txt").string()), dates);
    for (const fs::directory_entry& e : fs::directory_iterator(dat))
      EXPECT_EQ(e.path().filename().string().rfind("Save", 0) == 0 && e.path().extension() == ".bmp", false)
          << e.path();
    EXPECT_EQ(SaveSlotTable[3].chapter, slot3.chapter);
    EXPECT_EQ(SaveSlotTable[3].year, slot3.year);
  }
}

// ---------------------------------------------------------------------------
// The finished story's map replays its chapters
// ---------------------------------------------------------------------------

TEST_F(ReplayReturnTest, ChapterSpotsOfTheFinishedStoryLeaveItsChapter) {
  for (int32_t chapter : {5, 3}) {
    SCOPED_TRACE(chapter);
    Start({true, true, false, {}});
    PutProgressSlot(1, 11, 54321);
    PlayerRun run;
    auto& g = run.goals;
    LoadLiveStory(g);
    g.push_back({"hub: the chapter's spot", [] { return At(SCENE_SCRIPT); },
                 ClickAt(kChapterSpot[chapter][0], kChapterSpot[chapter][1])});
    g.push_back({"its script to its match", [] { return At(SCENE_MATCH); }, HoldKey(KEY_LSHIFT),
                 [chapter] { EXPECT_EQ(StoryMatchStage, chapter); }});
    // The match is won at once (its figures set as a won match ends), then
    // the standings' next, then the rest of the chapter.
    g.push_back({"the match won, the chapter to its end", [] { return At(SCENE_HUB) && HubState == HUB_MAP; },
                 [](int f) {
                   if (SceneId == SCENE_MATCH && MatchSubState == MATCH_ITEM_SCREEN) {
                     BroadcastSeatScore(30000, 1);
                     BroadcastSeatScore(18000, 2);
                     MatchSubState = MATCH_FINAL_STANDINGS;
                   }
                   if (SceneId == SCENE_MATCH) {
                     ClickAt(757, 25)(f);
                   } else {
                     headless::ReleaseMouse();
                     HoldKey(KEY_LSHIFT)(f);
                   }
                 },
                 [] {
                   for (int32_t copy : StoryChapterCopies) EXPECT_EQ(copy, 11);
                   EXPECT_EQ(StoryProgress.money, 54321);
                   EXPECT_FALSE(ReplayHoldsProgress());
                 }});
    // Every spot is still there: the next one starts too.
    const int32_t other = chapter == 5 ? 2 : 8;
    g.push_back({"hub: another chapter's spot", [] { return At(SCENE_SCRIPT); },
                 ClickAt(kChapterSpot[other][0], kChapterSpot[other][1]),
                 [other] { EXPECT_EQ(StoryProgress.chapter, other); }});
    Play(run);
  }
}

// ---------------------------------------------------------------------------
// A scene begun lets go of the pictures only the scene before drew
// ---------------------------------------------------------------------------

// Whether a catalogue picture holds its decoded pixels now.
bool Decoded(int32_t catalogueId) {
  const KitImage* img = KitImageAt(KitImageSlotFromHandle(ImageHandleOf(catalogueId)));
  return img && !img->dropped && !img->pixels.empty();
}

// The title, the hub through the load page, and the title again through the
// home's タイトルへ: half a second into each scene the large pictures only
// the scene before drew have given their pixels back, and the ones the scene
// shows are decoded. A story run that kept every scene's backgrounds
// decoded would grow with each scene visited.
TEST_F(ReplayReturnTest, ASceneBegunLetsGoOfThePicturesOnlyTheSceneBeforeDrew) {
  constexpr int32_t kTitleBackground = 2, kHubMap = 126;
  Start({true, true, false, {}});
  PutProgressSlot(1, 3, 20000);
  PlayerRun run;
  auto& g = run.goals;
  int sceneFrames = 0;
  int32_t lastScene = SceneId;
  run.everyFrame = [&] {
    sceneFrames = SceneId == lastScene ? sceneFrames + 1 : 0;
    lastScene = SceneId;
  };
  // Past the half second, with a few frames to spare.
  const auto settled = [&sceneFrames](int32_t scene) {
    return [&sceneFrames, scene] { return At(scene) && sceneFrames > 45; };
  };
  g.push_back({"the title shown", settled(SCENE_TITLE), Idle(), [] { EXPECT_TRUE(Decoded(kTitleBackground)); }});
  LoadLiveStory(g);
  g.push_back({"the hub's map shown", settled(SCENE_HUB), Idle(), [] {
                 EXPECT_FALSE(Decoded(kTitleBackground)) << "the title's background is still held in the hub";
                 EXPECT_TRUE(Decoded(kHubMap));
               }});
  HomeToTitle(g);
  g.push_back({"the title shown again", settled(SCENE_TITLE), Idle(), [] {
                 EXPECT_FALSE(Decoded(kHubMap)) << "the hub's map is still held on the title";
                 EXPECT_TRUE(Decoded(kTitleBackground));
               }});
  Play(run);
}

}  // namespace

// ---------------------------------------------------------------------------
// Every タイトル button opens the title's first page
// ---------------------------------------------------------------------------

namespace {

// A match brought to its standings at once with seat 1 behind (or ahead),
// as a lost (won) match ends; then the standings' next.
// The standings stay up for a few frames before the click.
std::function<void(int)> EndMatch(bool seatOneWins) {
  return [seatOneWins, shown = 0](int f) mutable {
    if (SceneId != SCENE_MATCH) return;
    if (MatchSubState == MATCH_ITEM_SCREEN || MatchSubState == MATCH_PLAY_TWO_SEAT) {
      BroadcastSeatScore(seatOneWins ? 30000 : 18000, 1);
      BroadcastSeatScore(seatOneWins ? 18000 : 30000, 2);
      MatchSubState = MATCH_FINAL_STANDINGS;
    }
    if (MatchSubState == MATCH_FINAL_STANDINGS && ++shown > 12) ClickAt(757, 25)(f);
  };
}

}  // namespace

TEST_F(ReplayReturnTest, EveryTitleButtonOpensTheTitlesFirstPage) {
  enum Way { HUB_AFTER_REPLAY, LOST_FREE, WATCHED, LOST_STORY, MESSAGE_WINDOW, NET_STANDINGS, SHORT_EDITION };
  struct Case {
    const char* what;
    Way way;
  };
  const Case cases[] = {
      {"hub 家 → タイトルへ after a replay", HUB_AFTER_REPLAY},
      {"a lost free match: the lost screen's タイトルへ", LOST_FREE},
      {"a watched match: its standings, no lost screen", WATCHED},
      {"a lost story match: the lost screen's タイトルへ", LOST_STORY},
      {"the message window's タイトル", MESSAGE_WINDOW},
      {"the network standings' タイトルへ", NET_STANDINGS},
      {"the short edition's episode: the message window's タイトル", SHORT_EDITION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start({true, true, false, {}});
    PutProgressSlot(1, 3, 20000);
    PlayerRun run;
    auto& g = run.goals;
    bool lostScreen = false;
    int titleFrames = 0;
    int standingsFrames = 0;
    uint16_t bandPixel = 0;
    run.everyFrame = [&] {
      lostScreen |= At(SCENE_MATCH) && MatchSubState == MATCH_LOST_CONTINUE;
      if (At(SCENE_MATCH) && MatchSubState == MATCH_FINAL_STANDINGS && ++standingsFrames == 4) {
        // Left of the verdict: the lost row's banner, or the watched
        // match's black band with the winner's face and words.
        bandPixel = headless::Pixel(100, 400);
        headless::DumpScreen(c.way == WATCHED ? "standings_watched" : "standings_played");
      }
      titleFrames = At(SCENE_TITLE) ? titleFrames + 1 : 0;
    };
    auto freeMatch = [&g](int modeX, const char* mode) {
      g.push_back({"title: free versus", [] { return OnTitlePage(MENU_FREE_MATCH_SETUP); }, ClickAt(650, 470)});
      g.push_back({mode, [] { return FreeMatchSetup.step == SETUP_STEP_SEATS; }, ClickAt(modeX, 225)});
      g.push_back({"two seats", [] { return FreeMatchSetup.step == SETUP_STEP_START; }, ClickAt(150, 270)});
      g.push_back({"start", [] { return OnTitlePage(MENU_CHARACTER_GRID); }, ClickAt(150, 420)});
      g.push_back({"seat 1", [] { return FreeMatchSetup.pickCount == 1; }, ClickAt(100, 430)});
      g.push_back({"seat 2", [] { return FreeMatchSetup.picksComplete == 1; }, ClickAt(400, 430)});
      g.push_back({"この面子で始めますか: yes", [] { return At(SCENE_MATCH); }, ClickAt(360, 190)});
    };
    auto newStory = [&g] {
      g.push_back({"title: new story", [] { return OnTitlePage(MENU_STORY_MODE); }, ClickAt(650, 270)});
      g.push_back({"the plain story", [] { return At(SCENE_SCRIPT); }, ClickAt(400, 180)});
    };
    switch (c.way) {
      case HUB_AFTER_REPLAY:
        LoadLiveStory(g);
        HomeToTitle(g);
        ToReplayPage(g);
        g.push_back({"replay: chapter 1", [] { return At(SCENE_SCRIPT); }, ClickAt(100, 150)});
        SkipScript(g, "the replay to the hub", [] { return At(SCENE_HUB) && HubState == HUB_MAP; });
        HomeToTitle(g);
        break;
      case LOST_FREE:
        freeMatch(150, "play");
        g.push_back({"the match lost", [] { return At(SCENE_MATCH) && MatchSubState == MATCH_LOST_CONTINUE; },
                     EndMatch(false)});
        g.push_back({"lost screen: タイトルへ", [] { return At(SCENE_TITLE); }, ClickAt(600, 550)});
        break;
      case WATCHED:
        freeMatch(400, "watch");
        g.push_back({"the watched match: seat 1 behind, the standings' next", [] { return At(SCENE_TITLE); },
                     EndMatch(false)});
        break;
      case LOST_STORY:
        newStory();
        SkipScript(g, "the opening to the hub", [] { return At(SCENE_HUB) && HubState == HUB_MAP; });
        LiveChapterToItsMatch(g, 1);
        g.push_back({"the match lost", [] { return At(SCENE_MATCH) && MatchSubState == MATCH_LOST_CONTINUE; },
                     EndMatch(false)});
        g.push_back({"lost screen: タイトルへ", [] { return At(SCENE_TITLE); }, ClickAt(600, 550)});
        break;
      case SHORT_EDITION:
        EditionFlag = 1;
        MenuPageId = MENU_SHORT_TITLE;
        g.push_back({"short title: start", [] { return At(SCENE_SCRIPT); }, ClickAt(650, 320)});
        [[fallthrough]];
      case MESSAGE_WINDOW:
        if (c.way == MESSAGE_WINDOW) newStory();
        g.push_back({"side button: save, then the dialog's タイトル", [] { return At(SCENE_TITLE); },
                     [](int f) { (ScriptDialog.page == DIALOG_SAVE ? ClickAt(680, 15) : ClickAt(740, 520))(f); }});
        break;
      case NET_STANDINGS:
        // The network match at its standings, entered from the free set-up
        // (the network scene runs a frame service of its own, so these
        // frames are stepped here).
        MenuPageId = MENU_FREE_MATCH_SETUP;
        SceneId = SCENE_NET_MATCH;
        NetMatchState = NET_MATCH_FINAL_STANDINGS;
        gStandings.netGame = 1;
        // The seats a network match would have brought to its standings.
        for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatCharacter(seat + 2, seat);
        Click(600, 525, [] {
          RunFinalStandings();
          return true;
        });
        EXPECT_EQ(NetMatchState, NET_MATCH_TO_TITLE);
        LeaveNetMatch();
        SetFrameService(nullptr);
        EXPECT_EQ(SceneId, SCENE_TITLE);
        break;
    }
    const bool shortTitle = c.way == SHORT_EDITION;
    g.push_back({"the title shown", [&titleFrames] { return titleFrames >= 3; }, Idle(), [&] {
                   EXPECT_EQ(MenuPageId, shortTitle ? MENU_SHORT_TITLE : MENU_TITLE);
                   EXPECT_EQ(FreeMatchSetup.picksComplete, 0);
                   EXPECT_EQ(FreeMatchSetup.pickCount, 0);
                   EXPECT_EQ(FreeMatchSetup.modeOption, 0);
                   EXPECT_EQ(FreeMatchSetup.step, SETUP_STEP_MODE);
                   EXPECT_EQ(EventReplayMode, 0);
                 }});
    // The first page answers as on a new visit: its extras button opens the
    // extras page.
    g.push_back({"title: extras", [] { return OnTitlePage(MENU_EXTRAS); }, ClickAt(650, shortTitle ? 420 : 370)});
    Play(run);
    EditionFlag = 0;
    EXPECT_EQ(lostScreen, c.way == LOST_FREE || c.way == LOST_STORY);
    if (c.way == WATCHED || c.way == LOST_FREE) {
      EXPECT_GE(standingsFrames, 4);
      EXPECT_EQ(bandPixel == 0, c.way == WATCHED) << bandPixel;
    }
  }
}
