// Every scene ready before its frames: the player walks each scene by each
// way in, from the title through the game's own main loop, in both music
// modes (streamed, and a sound per piece), and no frame of the walk may open
// a picture, sound or music file on the game's thread that the scene loader
// (frame/scene_ready.h) did not ready. Each open is named with its walk, its
// frame and the scene it was in.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "frame/free_match_setup.h"
#include "frame/settings.h"
#include "frame/save_slots.h"
#include "frame/title_menus.h"
#include "frame_extras/extras_fixture.h"
#include "match/hand_end_link.h"
#include "match/match_state.h"
#include "netplay/address_book.h"
#include "netplay/net_setup.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "story/episode_match.h"
#include "story/extra_scenarios.h"
#include "story/hub_state.h"
#include "story/rules_book_viewer.h"
#include "story/script_state.h"
#include "story/script_window.h"
#include "support/headless.h"
#include "support/test_ports.h"
#include "scripted_player.h"

namespace {

bool At(int32_t scene) { return SceneId == scene; }
bool OnPage(int32_t page) { return SceneId == SCENE_TITLE && MenuPageId == page; }
bool InHand() {
  if (SceneId == SCENE_MATCH) return MatchSubState == MATCH_PLAY_TWO_SEAT || MatchSubState == MATCH_PLAY_FOUR_SEAT;
  return SceneId == SCENE_EPISODE_MATCH && EpisodeMatch.state == EPISODE_HAND;
}

bool InHub(int32_t state) { return SceneId == SCENE_HUB && HubState == state; }
bool OnNetPage(int32_t page) { return SceneId == SCENE_NET_SETUP && NetSetupPage == page; }

// The pointer resting on (x, y), pressing nothing.
std::function<void(int)> PointAt(int x, int y) {
  return [=](int) { headless::MoveMouse(x, y); };
}

// Clicks one after another, each at its own place: for modal pages that
// leave no state a goal could wait for. Each click rests 6 frames first
// (what it opens is readied while it is lit) and the next follows 24 frames
// after it, the page it opened drawn meanwhile.
std::function<void(int)> ClicksAt(std::vector<std::pair<int, int>> at) {
  // Builds the action for frame f from slot i = f / 24; each slot moves the pointer to its place
  // every frame, presses at offset 6 and releases at offset 9. For example, f = 30 gives slot 1,
  // pressed at frame 30 and released at 33. Past the last slot the action does nothing, so the
  // goal must end by its own test.
  return [at = std::move(at)](int f) {
    const size_t i = static_cast<size_t>(f / 24);
    if (i >= at.size()) return;
    headless::MoveMouse(at[i].first, at[i].second);
    if (f % 24 == 6) headless::PressMouse();
    if (f % 24 == 9) headless::ReleaseMouse();
  };
}

// A while of what is up, `frames` presented frames from the goal's start.
Goal AWhile(const char* what, int frames, std::function<void(int)> act = Idle()) {
  // The counter is shared so that every copy of the test counts the same checks. Pre-increment
  // with `>` makes the test true on check frames + 1: with frames = 20, on the 21st check.
  auto shown = std::make_shared<int>(0);
  return {what, [shown, frames] { return ++*shown > frames; }, std::move(act)};
}

// The title's first page, its pointer resting a while on the button it
// will press (what the button opens is readied while it is lit).
void Title(std::vector<Goal>& g) {
  // The first goal only waits, with no input, for the title's first page. The wait after it gives
  // the pointer time on the button the walk presses next.
  g.push_back({"the title's first page", [] { return OnPage(MENU_TITLE); }, Idle()});
  g.push_back(AWhile("the title a while", 20));
}

// A walk's goals are appended after Title's, so each walk starts on the title's first page. Its
// name labels the failure messages and printed lists.
struct Walk {
  const char* name;
  std::function<void(std::vector<Goal>&)> goals;
  // Held to none. A walk whose scenes are not all on the loader yet lists
  // what its frames open (printed, and counted by the kit), not failing.
  bool held = true;
};

// The title's Continue to the hub of the chapter-3 slot.
void ToTheHub(std::vector<Goal>& g) {
  // The Continue click repeats until the load scene is up. The slot click then waits for the hub's
  // map state in particular, which the later hub goals start from.
  g.push_back({"title: continue", [] { return At(SCENE_LOAD_PROGRESS); }, ClickAt(650, 320)});
  g.push_back({"load page: slot 1", [] { return InHub(HUB_MAP); }, ClickAt(200, 225)});
}

// The free versus page's network choice, its seats, then join or host.
void NetworkSetup(std::vector<Goal>& g, bool four, bool host) {
  // Each goal's click repeats until its test holds, so the steps go strictly in order: mode page,
  // network step, seat option, then the host or join page.
  g.push_back({"title: free versus", [] { return OnPage(MENU_FREE_MATCH_SETUP); }, ClickAt(600, 470)});
  g.push_back({"setup: network", [] { return FreeMatchSetup.step == SETUP_STEP_NETWORK; }, ClickAt(600, 225)});
  g.push_back({"network: seats",
               [four] { return FreeMatchSetup.seatOption == (four ? FREE_SEATS_FOUR : FREE_SEATS_TWO); },
               ClickAt(four ? 400 : 200, 345)});
  g.push_back({host ? "network: host" : "network: join",
               [host] { return OnNetPage(host ? NET_PAGE_HOST : NET_PAGE_JOIN); }, ClickAt(host ? 400 : 200, 275)});
}

void FreeMatch(std::vector<Goal>& g, bool four) {
  // The step only has to leave SETUP_STEP_MODE here. The seat click that follows is what reaches
  // SETUP_STEP_START.
  g.push_back({"title: free versus", [] { return OnPage(MENU_FREE_MATCH_SETUP); }, ClickAt(600, 470)});
  g.push_back({"setup: play", [] { return FreeMatchSetup.step != SETUP_STEP_MODE; }, ClickAt(150, 220)});
  g.push_back({"setup: seats", [] { return FreeMatchSetup.step == SETUP_STEP_START; },
               ClickAt(four ? 350 : 150, 270)});
  g.push_back({"setup: start", [] { return OnPage(MENU_CHARACTER_GRID); }, ClickAt(150, 420)});
  // xs holds four columns. A match of two uses only the first two, and a match of four uses all of
  // them.
  const int picks = four ? 4 : 2;
  const int xs[] = {160, 360, 60, 460};
  for (int i = 0; i < picks; ++i)
    g.push_back({"grid: pick", [i] { return FreeMatchSetup.picks[i] != 0; }, ClickAt(xs[i], 390)});
  g.push_back({"grid: yes", [] { return At(SCENE_MATCH); }, ClickAt(360, 190)});
  // The click at (700, 500) repeats in the match scene until InHand sees a two- or four-seat hand
  // being played.
  g.push_back({"items: confirm", InHand, ClickAt(700, 500)});
  g.push_back(AWhile("the first hand a while", 200));
}

const std::vector<Walk>& Walks() {
  // The static vector is built on the first call and kept, so both music modes walk the same
  // objects.
  static const std::vector<Walk> walks = {
      {"title", [](std::vector<Goal>& g) { g.push_back(AWhile("the title's lit buttons", 120, [](int f) {
                                             // Cycles the pointer down seven rows, 50 pixels apart
                                             // from y 270, changing every 12 frames. For example,
                                             // f = 30 gives (30 / 12) % 7 = 2, so y = 370. The
                                             // walk ends only after its 120 checks.
                                             ClickAt(650, 270 + 50 * ((f / 12) % 7))(0);
                                           })); }},
      {"rules book", [](std::vector<Goal>& g) {
         // The title's button, then the top menu's first topic.
         g.push_back({"rules: a topic",
                      [] {
                        // Either viewer page counts, so a topic shown as text or as a picture ends
                        // the goal.
                        return RulesViewerState.viewerPage == RULES_TEXT_PAGE ||
                               RulesViewerState.viewerPage == RULES_PICTURE_PAGE;
                      },
                      [](int f) { f < 24 ? ClickAt(650, 420)(f) : ClickAt(225, 315)(f); }});
         g.push_back(AWhile("the topic a while", 60, ClickAt(400, 300)));
       }},
      {"story opening to the hub", [](std::vector<Goal>& g) {
         g.push_back({"title: new story", [] { return OnPage(MENU_STORY_MODE); }, ClickAt(650, 270)});
         g.push_back({"story mode: the story", [] { return At(SCENE_SCRIPT); }, ClickAt(400, 180)});
         g.push_back({"the opening to the hub", [] { return At(SCENE_HUB); }, ClickAt(400, 300), {}, 40000});
         g.push_back(AWhile("the hub a while", 120));
       }},
      {"continue: the load page, the hub, chapter 3", [](std::vector<Goal>& g) {
         g.push_back({"title: continue", [] { return At(SCENE_LOAD_PROGRESS); }, ClickAt(650, 320)});
         // Unlike ToTheHub, any hub state ends this goal.
         g.push_back({"load page: slot 1", [] { return At(SCENE_HUB); }, ClickAt(200, 225)});
         g.push_back(AWhile("the hub a while", 60));
         g.push_back({"hub: chapter 3", [] { return At(SCENE_SCRIPT); }, ClickAt(665, 285)});
         // Left shift is held every frame while the chapter's script runs, until the match scene
         // starts.
         g.push_back({"the chapter to its match", [] { return At(SCENE_MATCH); }, HoldKey(KEY_LSHIFT), {}, 40000});
         g.push_back({"items: confirm", InHand, ClickAt(700, 500)});
         g.push_back(AWhile("the first hand a while", 200));
       }},
      {"the load page's way back", [](std::vector<Goal>& g) {
         g.push_back({"title: continue", [] { return At(SCENE_LOAD_PROGRESS); }, ClickAt(650, 320)});
         // The back button sits at the top right, at (757, 15), unlike the bottom-right backs on
         // the hub pages.
         g.push_back({"load page: back", [] { return OnPage(MENU_TITLE); }, ClickAt(757, 15)});
         g.push_back(AWhile("the title a while", 20));
       }},
      {"the hub's shop, shrine, home, inventory, save and load pages, opponents", [](std::vector<Goal>& g) {
         ToTheHub(g);
         g.push_back({"map: the shop", [] { return InHub(HUB_SHOP); }, ClickAt(355, 275)});
         g.push_back(AWhile("the shop a while", 20, PointAt(100, 100)));
         g.push_back({"shop: back", [] { return InHub(HUB_MAP); }, ClickAt(757, 575)});
         g.push_back({"map: the shrine", [] { return InHub(HUB_SHRINE); }, ClickAt(35, 35)});
         // ShrineMessageShown going non-zero is the only sign of a fortune, because the hub state
         // stays HUB_SHRINE.
         g.push_back({"shrine: a fortune", [] { return ShrineMessageShown != 0; }, ClickAt(200, 365)});
         g.push_back({"shrine: back", [] { return InHub(HUB_MAP); }, ClickAt(757, 585)});
         g.push_back({"map: home", [] { return InHub(HUB_HOME); }, ClickAt(255, 75)});
         g.push_back({"home: inventory", [] { return InHub(HUB_INVENTORY); }, ClickAt(400, 325)});
         g.push_back({"inventory: back", [] { return InHub(HUB_HOME); }, ClickAt(757, 585)});
         // The save page and its back, then the load page and its back:
         // each leaves to the map.
         g.push_back({"home: the save page and back", [] { return InHub(HUB_MAP); },
                      ClicksAt({{400, 375}, {757, 15}})});
         g.push_back({"map: home again", [] { return InHub(HUB_HOME); }, ClickAt(255, 75)});
         g.push_back({"home: the load page and back", [] { return InHub(HUB_MAP); },
                      ClicksAt({{400, 425}, {757, 15}})});
         g.push_back({"map: the opponents", [] { return InHub(HUB_OPPONENTS); }, ClickAt(575, 305)});
         g.push_back(AWhile("the opponents a while", 20, PointAt(100, 150)));
         g.push_back({"opponents: back", [] { return InHub(HUB_MAP); }, ClickAt(757, 585)});
         g.push_back(AWhile("the map a while", 20));
       }},
      {"in the story: backlog, save, settings and load", [](std::vector<Goal>& g) {
         ToTheHub(g);
         g.push_back({"hub: chapter 3", [] { return At(SCENE_SCRIPT); }, ClickAt(665, 285)});
         g.push_back(AWhile("the script a while", 30));
         // The backlog and its close; save into slot 1, its settings, their
         // back (to the script), load (slot 1's picture shown), its back.
         g.push_back(AWhile("the backlog, the save and load dialogs", 24 * 8 + 12,
                            ClicksAt({{760, 450}, {775, 550}, {760, 525}, {200, 150}, {556, 15}, {757, 585}, {760, 550},
                                      {556, 45}})));
         // The walk ends only once the settings dialog is closed and the script scene is back.
         g.push_back({"back in the script", [] { return At(SCENE_SCRIPT) && ScriptDialog.page != DIALOG_SETTINGS; },
                      Idle()});
       }},
      {"free versus: the shop and the own character", [](std::vector<Goal>& g) {
         g.push_back({"title: free versus", [] { return OnPage(MENU_FREE_MATCH_SETUP); }, ClickAt(600, 470)});
         g.push_back({"setup: the shop", [] { return FreeMatchSetup.step == SETUP_STEP_SHOP; }, ClickAt(200, 100)});
         g.push_back(AWhile("the shop a while", 20, PointAt(100, 100)));
         g.push_back({"shop: back", [] { return FreeMatchSetup.step == SETUP_STEP_MODE; }, ClickAt(757, 575)});
         g.push_back({"setup: own character", [] { return FreeMatchSetup.step == SETUP_STEP_OWN_CHARACTER; },
                      ClickAt(400, 100)});
         // setupPickMade, not a seat pick, is the sign that the own-character grid took a choice.
         g.push_back({"grid: pick", [] { return FreeMatchSetup.setupPickMade == 1; }, ClickAt(160, 390)});
         g.push_back({"grid: yes", [] { return FreeMatchSetup.step == SETUP_STEP_MODE; }, ClickAt(360, 190)});
         g.push_back(AWhile("the set-up a while", 20));
       }},
      {"extra scenarios: the shop", [](std::vector<Goal>& g) {
         g.push_back({"title: extra scenarios", [] { return At(SCENE_EXTRA_SCENARIOS); }, ClickAt(650, 570)});
         // The select scene stays up in the shop, so only its inShop flag tells the shop has
         // opened.
         g.push_back({"select: the shop", [] { return ExtraScenarioSelect.inShop == 1; },
                      ClickAt(700, 500)});
         g.push_back(AWhile("the shop a while", 20, PointAt(100, 100)));
         g.push_back({"shop: back", [] { return ExtraScenarioSelect.inShop == 0; }, ClickAt(757, 575)});
         g.push_back(AWhile("the select a while", 20));
       }},
      {"network: join of two, and back", [](std::vector<Goal>& g) {
         NetworkSetup(g, false, false);
         // The spinner at (70, 85) is clicked over and over for 30 checks, so each of its values
         // is drawn.
         g.push_back(AWhile("the join page's spinners", 30, ClickAt(70, 85)));
         g.push_back({"join: back", [] { return OnPage(MENU_TITLE); }, ClickAt(757, 585)});
         g.push_back(AWhile("the title a while", 20));
       }},
      {"network: host of four, its waiting page, and back", [](std::vector<Goal>& g) {
         NetworkSetup(g, true, true);
         // Runs once the host page is reached and before "host: open". It puts the address port on
         // the test port base, so the host opens its listener on a port the test controls.
         g.back().then = [] { SetAddressPort(TestPortBase()); };
         // accepting rising to 1 marks the waiting page. Calling off must bring it back to 0
         // before the back button is pressed.
         g.push_back({"host: open", [] { return NetConnection.accepting == 1; }, ClickAt(100, 420)});
         g.push_back(AWhile("the waiting page a while", 30, PointAt(757, 585)));
         g.push_back({"waiting: call off", [] { return NetConnection.accepting == 0; }, ClickAt(757, 585)});
         g.push_back({"host: back", [] { return OnPage(MENU_TITLE); }, ClickAt(757, 585)});
         g.push_back(AWhile("the title a while", 20));
       }},
      {"free match of two", [](std::vector<Goal>& g) { FreeMatch(g, false); }},
      {"free match of four", [](std::vector<Goal>& g) { FreeMatch(g, true); }},
      {"extras: the gallery", [](std::vector<Goal>& g) {
         g.push_back({"title: extras", [] { return OnPage(MENU_EXTRAS); }, ClickAt(650, 370)});
         g.push_back({"extras: gallery", [] { return OnPage(MENU_GALLERY); }, ClickAt(100, 520)});
         g.push_back(AWhile("the gallery a while", 60));
       }},
      {"extras: event replay", [](std::vector<Goal>& g) {
         g.push_back({"title: extras", [] { return OnPage(MENU_EXTRAS); }, ClickAt(650, 370)});
         g.push_back({"extras: event replay", [] { return OnPage(MENU_EVENT_REPLAY); }, ClickAt(275, 520)});
         g.push_back({"replay: Suzuna", [] { return At(SCENE_SCRIPT); }, ClickAt(200, 450)});
         g.push_back({"the script to its hand", InHand, HoldKey(KEY_LSHIFT), {}, 40000});
       }},
      {"extra scenario: Mizuho's episode", [](std::vector<Goal>& g) {
         g.push_back({"title: extra scenarios", [] { return At(SCENE_EXTRA_SCENARIOS); }, ClickAt(650, 570)});
         g.push_back({"select: Mizuho's episode", [] { return At(SCENE_SCRIPT); }, ClickAt(400, 500)});
         g.push_back({"the script to its hand", InHand, HoldKey(KEY_LSHIFT), {}, 40000});
       }},
      {"extra scenario: lesson 2's board", [](std::vector<Goal>& g) {
         g.push_back({"title: extra scenarios", [] { return At(SCENE_EXTRA_SCENARIOS); }, ClickAt(650, 570)});
         g.push_back({"select: lesson 2", [] { return At(SCENE_SCRIPT); }, ClickAt(100, 100)});
         g.push_back({"the lesson to its first board", [] { return ScriptPlayer.lessonPageUp == 1; },
                      [](int f) {
                        // Return is tapped once every 20 frames, at frame 10 of each cycle, until
                        // the lesson's board page is up.
                        if (f % 20 == 10) headless::TapKeyWithinPump(KEY_RETURN);
                      }});
         g.push_back(AWhile("the board a while", 60));
       }},
      {"extra scenario: Suzuna's episode to its quiz", [](std::vector<Goal>& g) {
         g.push_back({"title: extra scenarios", [] { return At(SCENE_EXTRA_SCENARIOS); }, ClickAt(650, 570)});
         g.push_back({"select: Suzuna's episode", [] { return At(SCENE_SCRIPT); }, ClickAt(100, 500)});
         g.push_back({"the script, its hand and the script again to the quiz",
                      [] { return SceneId == SCENE_EPISODE_MATCH && EpisodeMatch.state == EPISODE_QUIZ; },
                      [](int f) {
                        HoldKey(KEY_LSHIFT)(f);
                        // Only during the episode's hand, seat 1 is set to a computer player and
                        // the hand's result confirms itself. The hand can then end while shift
                        // stays held, and the script goes on to the quiz.
                        if (SceneId == SCENE_EPISODE_MATCH && EpisodeMatch.state == EPISODE_HAND) {
                          BroadcastSeatIsComputer(1, 1);
                          LinkSetResultAutoConfirm(1);
                        }
                      },
                      {}, 200000});
         g.push_back(AWhile("the quiz a while", 60, HoldKey(KEY_LSHIFT)));
       }},
  };
  return walks;
}

class SceneReadyTest : public ExtrasSceneTest {
 protected:
  void StartWalk(int32_t musicMode) {
    // The settings string carries the music mode, and the EXPECT below checks that bgmMode took
    // it.
    StartStoryGame({true, true, false, {}, "VE," + std::to_string(musicMode)});
    ResetHubState();
    // Table entry 11 becomes slot 1 at chapter 3 with 20000 money. The load page's slot 1 click in
    // ToTheHub and the chapter-3 walks depend on this.
    SaveSlot& s = SaveSlotTable[11];
    s = SaveSlot{};
    s.slot = 1;
    s.chapter = 3;
    s.money = 20000;
    EXPECT_EQ(GameSettings.bgmMode, musicMode);
    SceneId = SCENE_TITLE;
    MenuPageId = MENU_TITLE;
    // The scene and page are set before EnterTitleScene, so the title starts on its first page.
    // completedClicks is cleared so no click from start-up carries into the walk.
    EnterTitleScene();
    FrameInput.completedClicks = 0;
  }

  // The walk's opens the loader did not ready, one line each: the frame,
  // the scene (and sub-state) it was in, the files.
  std::string WalkOpens(const Walk& walk, int32_t musicMode) {
    StartWalk(musicMode);
    PlayerRun run;
    Title(run.goals);
    walk.goals(run.goals);
    std::string found, names;
    // Drains the opens made during start-up, so only the walk's own frames are listed.
    KitTakeGameThreadMediaOpens(names);   // start-up's are no walk's
    run.everyFrame = [&] {
      // A frame that took no unreadied open adds nothing. Otherwise its line names the frame, the
      // scene, and the goal being worked on.
      if (KitTakeGameThreadMediaOpens(names) == 0) return;
      found += "  frame " + std::to_string(run.frames) + ", scene " + std::to_string(SceneId) + "/" +
               std::to_string(SceneId == SCENE_TITLE ? MenuPageId : MatchSubState) + " (" +
               (run.next < run.goals.size() ? run.goals[run.next].what : std::string("end")) + "): " + names + "\n";
    };
    // A run that does not finish within its frame budget is reported with the goal it stuck at.
    // The opens found are still returned.
    EXPECT_TRUE(PlayScripted(run, 4000000)) << walk.name << ": stuck at " << run.StuckAt();
    // The game is stopped after each walk, so the next StartWalk begins from a fresh start-up.
    StopGame();
    return found;
  }
};

TEST_F(SceneReadyTest, NoFrameOfAnyWalkOpensWhatTheLoaderDidNotReady) {
  // Modes 0 and 2 are the two music modes, and each of the 18 walks runs in both, 36 runs in all.
  for (int32_t musicMode : {0, 2})
    for (const Walk& walk : Walks()) {
      const std::string opens = WalkOpens(walk, musicMode);
      // For a held walk, any open fails with the full list. For an unheld walk, the list is only
      // printed.
      if (walk.held)
        EXPECT_EQ(opens, "") << walk.name << ", music mode " << musicMode << ":\n" << opens;
      else if (!opens.empty())
        std::printf("not yet readied: %s, music mode %d:\n%s", walk.name, musicMode, opens.c_str());
    }
}

}  // namespace
