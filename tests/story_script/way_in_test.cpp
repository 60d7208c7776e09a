// Every way onto a table opens the same first hand whatever was played
// before it: each way in is opened once after other kinds of match (a
// watched match to its standings, a match ending on a seat's pose) and once
// in a fresh process, both from the title through the game's own main loop
// with the same seed, and the first hand's screen and records must be equal.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/frame_state.h"
#include "frame/free_match_setup.h"
#include "frame/save_slots.h"
#include "frame/title_menus.h"
#include "frame/scene_entries.h"
#include "frame/startup.h"
#include "frame_extras/extras_fixture.h"
#include "match/balloons.h"
#include "match/dice_and_cutins.h"
#include "match/four_seat_play.h"
#include "match/hand_end_link.h"
#include "match/items.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/match_hooks.h"
#include "netplay/net_match.h"
#include "netplay/net_setup.h"
#include "netplay/net_transport.h"
#include "platform/kit.h"
#include "frame/final_standings.h"
#include "rules/match_state.h"
#include "rules/random_wall.h"
#include "rules/score_digits.h"
#include "rules/net_fields.h"
#include "rules/tile_codes.h"
#include "rules/wall_draws.h"
#include "story/episode_match.h"
#include "story/hub_state.h"
#include "story/script_state.h"
#include "support/headless.h"
#include "scripted_player.h"
#include "tests/netplay/net_fixture.h"

extern char** environ;

namespace {

bool At(int32_t scene) { return SceneId == scene; }
bool OnTitlePage(int32_t page) { return SceneId == SCENE_TITLE && MenuPageId == page; }

// Grid faces (a point inside each) and the set-up's buttons.
struct Point {
  int x, y;
};
constexpr Point kTisato{60, 390}, kHotaru{160, 390}, kAyaka{360, 390}, kNanami{460, 390};

// Title → free versus → mode and seats → start → the picks → yes.
void FreeMatch(std::vector<Goal>& g, bool watch, bool four, std::vector<Point> picks) {
  g.push_back({"title: free versus", [] { return OnTitlePage(MENU_FREE_MATCH_SETUP); }, ClickAt(600, 470)});
  g.push_back({"setup: mode",
               [watch] { return FreeMatchSetup.step != SETUP_STEP_MODE && FreeMatchSetup.modeOption == (watch ? 2 : 1); },
               ClickAt(watch ? 350 : 150, 220)});
  g.push_back({"setup: seats",
               [four] { return FreeMatchSetup.step == SETUP_STEP_START && FreeMatchSetup.seatOption == (four ? 2 : 1); },
               ClickAt(four ? 350 : 150, 270)});
  g.push_back({"setup: start", [] { return OnTitlePage(MENU_CHARACTER_GRID); }, ClickAt(150, 420)});
  for (size_t i = 0; i < picks.size(); ++i) {
    const Point p = picks[i];
    g.push_back({"grid: pick", [i] { return FreeMatchSetup.picks[i] != 0; }, ClickAt(p.x, p.y)});
  }
  g.push_back({"grid: yes", [] { return At(SCENE_MATCH); }, ClickAt(360, 190)});
}

// A watched match of two, Tisato against Nanami, played to its standings
// and back to the title.
void WatchedMatchToItsEnd(std::vector<Goal>& g) {
  FreeMatch(g, true, false, {kTisato, kNanami});
  g.push_back({"watched match: its standings", [] { return MatchSubState == MATCH_FINAL_STANDINGS; }, Idle(), {},
               200000});
  g.push_back({"watched match: the title", [] { return OnTitlePage(MENU_TITLE); }, ClickAt(750, 25)});
}

// The same two played by the computer, left on the first pose a riichi or
// an own draw gives a portrait: the window's close would end the run, so
// the match is left by the title's own way back from the continue dialog.
void MatchLeftOnAPose(std::vector<Goal>& g) {
  FreeMatch(g, true, false, {kNanami, kTisato});
  g.push_back({"posed match: a pose",
               [] {
                 return MatchSubState == MATCH_PLAY_TWO_SEAT &&
                        (gTwoSeatHand.expression[1] != 0 || gTwoSeatHand.expression[2] != 0);
               },
               Idle(), {}, 200000});
  g.push_back({"posed match: its standings", [] { return MatchSubState == MATCH_FINAL_STANDINGS; }, Idle(), {},
               200000});
  g.push_back({"posed match: the title", [] { return OnTitlePage(MENU_TITLE); }, ClickAt(750, 25)});
}

// A match brought to its standings with the player's seat behind, as a lost
// match ends, two seconds into its hand; the standings' next once they have
// shown a few frames.
std::function<void(int)> LoseTheMatch() {
  return [played = 0, shown = 0](int f) mutable {
    if (SceneId != SCENE_MATCH) return;
    if (MatchSubState == MATCH_PLAY_TWO_SEAT && ++played > 120) {
      BroadcastSeatScore(18000, 1);
      BroadcastSeatScore(30000, 2);
      MatchSubState = MATCH_FINAL_STANDINGS;
    }
    if (MatchSubState == MATCH_FINAL_STANDINGS && ++shown > 12) ClickAt(757, 25)(f);
  };
}

bool OnTheLostScreen() { return SceneId == SCENE_MATCH && MatchSubState == MATCH_LOST_CONTINUE; }

// A free match of two the player plays (Hotaru against Ayaka): its items
// confirmed, a while of its first hand, then lost, and the lost screen's
// way back to the title.
void PlayedMatchLost(std::vector<Goal>& g) {
  FreeMatch(g, false, false, {kHotaru, kAyaka});
  g.push_back({"played match: items", [] { return MatchSubState == MATCH_PLAY_TWO_SEAT; }, ClickAt(700, 500)});
  g.push_back({"played match: a while of its first hand, lost", OnTheLostScreen, LoseTheMatch()});
  g.push_back({"lost screen: the title", [] { return OnTitlePage(MENU_TITLE); }, ClickAt(600, 550)});
}

// ---------------------------------------------------------------------------
// What the first hand shows and holds
// ---------------------------------------------------------------------------

struct Capture {
  std::string screen;  // back-screen 5-6-5 pixels
  std::string state;   // the records a table reads, one per line
};

bool InFirstHand() {
  if (SceneId == SCENE_MATCH) return MatchSubState == MATCH_PLAY_TWO_SEAT || MatchSubState == MATCH_PLAY_FOUR_SEAT;
  return SceneId == SCENE_EPISODE_MATCH && EpisodeMatch.state == EPISODE_HAND;
}

template <typename Row>
void Put(std::ostringstream& o, const char* name, const Row& row) {
  o << name;
  for (auto v : row) o << ' ' << static_cast<long long>(v);
  o << '\n';
}

Capture Take() {
  Capture c;
  const uint16_t* px = GetBackScreenPixels();
  c.screen.assign(reinterpret_cast<const char*>(px), KIT_SCREEN_WIDTH * KIT_SCREEN_HEIGHT * 2);
  std::ostringstream o;
  o << "scene " << SceneId << " sub " << MatchSubState << " watch " << gMatchProgress.watchMode << '\n';
  o << "tilesFaceUp " << int(TilesFaceUp) << " cutIns " << int(CutInsEnabled) << " autoConfirm "
    << int(gRoundResult.autoConfirm) << " skip " << int(MatchItemState.chosen[1]) << '\n';
  for (int c2 = 0; c2 < static_cast<int>(SeatIsComputerCopy::COUNT); ++c2)
    Put(o, "computer", gSeatIsComputer.copies[c2]);
  Put(o, "faceUp4", gFourSeat.faceUp);
  Put(o, "pose2", gTwoSeatHand.expression);
  o << "lastPose " << gBalloons.expression << " episode " << gFourSeat.episodeMatch << '\n';
  o << "net " << int(MatchItemState.netMatch) << ' ' << int(MatchItemState.netHost) << ' ' << int(gFourSeat.netGame)
    << ' ' << int(gFourSeat.netChiOnly) << " role " << NetRole << " won " << int(gStandings.won) << '\n';
  Put(o, "chosen", MatchItemState.chosen);
  Put(o, "scores", gScores.Read(ScoresCopy::MATCH_PROGRESS));
  o << "sticks " << gRiichiSticks.Read(StickCopy::MATCH_PROGRESS) << " honba "
    << gHonba.Read(StickCopy::MATCH_PROGRESS) << " round " << gRoundNumber.Read(RoundNumberCopy::TWO_SEAT_TABLE)
    << " dealer " << gDealerSeat.Read(DealerCopy::MATCH_PROGRESS) << '\n';
  for (int seat = 1; seat <= 4; ++seat) Put(o, "hand4", gSeatHands.fourSeat[seat]);
  for (int seat = 1; seat <= 2; ++seat) Put(o, "hand2", gSeatHands.twoSeat[seat]);
  c.state = o.str();
  return c;
}

// ---------------------------------------------------------------------------
// The ways in
// ---------------------------------------------------------------------------

constexpr uint32_t kSeed = 20261215;
// Frames into the first hand at which its screen is taken again.
constexpr int kScreenAfterFrames = 60;

struct WayIn {
  const char* name;
  std::function<void(std::vector<Goal>&)> open;  // from the title's first page to the first hand
  std::function<bool()> arrived = InFirstHand;   // its first hand (or board) is on the screen
  // The row whose fresh run it must match (itself unless named): a match
  // begun again opens as that match opened in a fresh run.
  int freshRow = -1;
};

// Set once the continue dialog's next match is pressed: the hand after it
// is the way's.
bool gContinued = false;

bool QuizUp() { return SceneId == SCENE_EPISODE_MATCH && EpisodeMatch.state == EPISODE_QUIZ; }

bool LessonBoardUp() { return SceneId == SCENE_SCRIPT && ScriptPlayer.lessonPageUp == 1; }

// The live story at chapter 3, as the save file gave it at start-up.
void PutLiveStorySave() {
  SaveSlot& s = SaveSlotTable[11];
  s = SaveSlot{};
  s.slot = 1;
  s.chapter = 3;
  s.money = 20000;
}

// The item screen's confirm, then the hand's first frame.
void ConfirmItems(std::vector<Goal>& g) {
  g.push_back({"items: confirm", InFirstHand, ClickAt(700, 500)});
}

const std::vector<WayIn>& WaysIn() {
  static const std::vector<WayIn> ways = {
      // The two-seat rows seat the posed match's pair in its order, whose
      // poses a left-behind record would show on their portraits.
      {"free two seats", [](std::vector<Goal>& g) {
         FreeMatch(g, false, false, {kNanami, kTisato});
         ConfirmItems(g);
       }},
      {"free four seats", [](std::vector<Goal>& g) {
         FreeMatch(g, false, true, {kHotaru, kAyaka, kTisato, kNanami});
         ConfirmItems(g);
       }},
      {"watched two seats", [](std::vector<Goal>& g) {
         FreeMatch(g, true, false, {kNanami, kTisato});
         g.push_back({"watched: first hand", InFirstHand, Idle()});
       }},
      {"watched four seats", [](std::vector<Goal>& g) {
         FreeMatch(g, true, true, {kHotaru, kAyaka, kTisato, kNanami});
         g.push_back({"watched: first hand", InFirstHand, Idle()});
       }},
      {"event replay: Suzuna's episode", [](std::vector<Goal>& g) {
         g.push_back({"title: extras", [] { return OnTitlePage(MENU_EXTRAS); }, ClickAt(650, 370)});
         g.push_back({"extras: イベント回想", [] { return OnTitlePage(MENU_EVENT_REPLAY); }, ClickAt(275, 520)});
         g.push_back({"replay: すずな", [] { return At(SCENE_SCRIPT); }, ClickAt(200, 450)});
         g.push_back({"the script to its hand", InFirstHand, HoldKey(KEY_LSHIFT)});
       }},
      {"番外編: Mizuho's episode", [](std::vector<Goal>& g) {
         g.push_back({"title: extra scenarios", [] { return At(SCENE_EXTRA_SCENARIOS); }, ClickAt(650, 570)});
         g.push_back({"select: Mizuho's episode", [] { return At(SCENE_SCRIPT); }, ClickAt(400, 500)});
         g.push_back({"the script to its hand", InFirstHand, HoldKey(KEY_LSHIFT)});
       }},
      {"story stage: chapter 3 from the hub", [](std::vector<Goal>& g) {
         g.push_back({"title: continue", [] { return At(SCENE_LOAD_PROGRESS); }, ClickAt(650, 320)});
         g.push_back({"load page: slot 1", [] { return At(SCENE_HUB); }, ClickAt(200, 225)});
         g.push_back({"hub: chapter 3", [] { return At(SCENE_SCRIPT); }, ClickAt(665, 285)});
         g.push_back({"the chapter to its match", [] { return At(SCENE_MATCH); }, HoldKey(KEY_LSHIFT)});
         ConfirmItems(g);
       }},
      {"lesson board: chapter 2", [](std::vector<Goal>& g) {
         g.push_back({"title: extra scenarios", [] { return At(SCENE_EXTRA_SCENARIOS); }, ClickAt(650, 570)});
         g.push_back({"select: lesson 2", [] { return At(SCENE_SCRIPT); }, ClickAt(100, 100)});
         g.push_back({"the lesson to its first board", LessonBoardUp, [](int f) {
                        if (f % 20 == 10) headless::TapKeyWithinPump(KEY_RETURN);
                      }});
       },
       LessonBoardUp},
      {"the continue dialog's next match", [](std::vector<Goal>& g) {
         gContinued = false;
         FreeMatch(g, false, false, {kNanami, kTisato});
         g.push_back({"lost match: items", [] { return MatchSubState == MATCH_PLAY_TWO_SEAT; }, ClickAt(700, 500)});
         g.push_back({"lost match: a while of its first hand, lost", OnTheLostScreen, LoseTheMatch()});
         g.push_back({"lost screen: 次の対局", [] { return MatchSubState != MATCH_LOST_CONTINUE; }, ClickAt(200, 550),
                      [] { gContinued = true; }});
         ConfirmItems(g);
       },
       [] { return gContinued && InFirstHand(); }, 0},
      {"番外編: Suzuna's episode to its quiz", [](std::vector<Goal>& g) {
         g.push_back({"title: extra scenarios", [] { return At(SCENE_EXTRA_SCENARIOS); }, ClickAt(650, 570)});
         g.push_back({"select: Suzuna's episode", [] { return At(SCENE_SCRIPT); }, ClickAt(100, 500)});
         g.push_back({"the script, its hand and the script again to the quiz", QuizUp, [](int f) {
                        HoldKey(KEY_LSHIFT)(f);
                        if (SceneId == SCENE_EPISODE_MATCH && EpisodeMatch.state == EPISODE_HAND) {
                          // The hand plays itself, its result confirms itself.
                          BroadcastSeatIsComputer(1, 1);
                          LinkSetResultAutoConfirm(1);
                        }
                      }, {}, 200000});
       },
       QuizUp},
  };
  return ways;
}

// Opens way `row` from the title with the seed laid down at every frame
// until the hand is in play (so both runs deal from the same point), and
// returns what its first frame showed.
Capture OpenWay(const std::vector<WayIn>& table, size_t row, PlayerRun& run) {
  Capture got;
  bool taken = false;
  run.goals.push_back({"the title's first page", [] { return OnTitlePage(MENU_TITLE); }, Idle()});
  const size_t from = run.goals.size();
  table[row].open(run.goals);
  run.goals.push_back({"a while into the first hand", [&taken] { return taken; }, Idle()});
  PlayerRun* r = &run;
  const std::function<bool()> arrived = table[row].arrived;
  int up = 0;
  run.everyFrame = [&got, &taken, &up, r, from, arrived] {
    if (r->next < from || taken) return;
    if (up > 0 || arrived()) {
      // The records as the hand opens; the screen in the frame after (the
      // one shown as it opens may still be the screen before it), and a
      // while into the hand, once every way has the table, both hands and
      // the portraits drawn.
      if (up == 0) got.state = Take().state;
      if (up == 1 || up == kScreenAfterFrames) got.screen += Take().screen;
      if (++up > kScreenAfterFrames) taken = true;
      return;
    }
    SeedKitRandom(kSeed);
    SeedGameRandom(kSeed);
  };
  EXPECT_TRUE(PlayScripted(run, 2000000)) << table[row].name << ": stuck at " << run.StuckAt();
  EXPECT_TRUE(taken) << table[row].name << ": no first hand";
  return got;
}

Capture OpenWay(size_t row, PlayerRun& run) { return OpenWay(WaysIn(), row, run); }

// ---------------------------------------------------------------------------
// The network ways: a match of two this side hosts, its client a bare
// socket on 127.0.0.2 in this process that sends what a test tells it to.
// Every wait on it is on a datagram read; the link's limits run on the
// kit's clock, far beyond what the rows take.
// ---------------------------------------------------------------------------

int gFarClient = -1;

// This side the host on 127.0.0.1, the client's socket on 127.0.0.2.
void OpenHostLink() {
  NetConnection = NetConnectionRecord{};
  for (Ipv4Address& p : NetPeers) p = Ipv4Address{};
  NetShortMessage = NetShortMessageRecord{};
  NetTransportSettings = NetTransportSettingsRecord{};
  NetFourSeatFlag = 0;
  NetRole = NET_ROLE_HOST;
  NetConnection.port = TestPort(0);
  SetNetBindAddress("127.0.0.2");
  gFarClient = OpenUdpSocket(TestPort(0));
  SetNetBindAddress("127.0.0.1");
  NetConnection.udpSocket = OpenUdpSocket(TestPort(0));
  NetPeers[0] = Loopback(2);
}

void CloseFarClient() {
  if (gFarClient >= 0) CloseUdpSocket(gFarClient);
  gFarClient = -1;
  SetNetBindAddress("");
}

// The client's next numbered message (its stream numbered from 1).
int gFarNumber = 0;
void SendFromFarClient(const std::string& valuesWithoutNumber) {
  const std::string text = valuesWithoutNumber + "," + std::to_string(++gFarNumber);
  SendUdpDatagram(gFarClient, Loopback(1), TestPort(0), text.data(), static_cast<int>(text.size()));
}

// The table of the first hand, both hands and the portraits drawn, waiting
// for the client's items (which never come).
bool NetTableUp() { return SceneId == SCENE_NET_MATCH && NetMatchState == NET_MATCH_WAIT_ITEMS; }

// The meeting done, as its last step starts the match: the deal from the
// seed, the items chosen by the test's autoplay (none).
void HostANetworkMatch(std::vector<Goal>& g) {
  g.push_back({"network match: its table", NetTableUp, [](int f) {
                 if (f != 1) return;
                 // The game's entry installs these before anything runs.
                 InstallMatchHooks();
                 InstallNetMatchHandlers();
                 OpenHostLink();
                 gFarNumber = 0;
                 NetAutoplay = NetAutoplayRecord{};
                 NetAutoplay.on = 1;
                 SeedKitRandom(kSeed);
                 SeedGameRandom(kSeed);
                 StartNetMatch();
                 // The link's service took the frame's place: both run.
                 SetFrameService([] {
                   RunNetService();
                   RunScriptedPlayerFrame();
                 });
               }});
}

// The network match brought to its standings with this side behind, the
// portraits posed and an item picked, the client's rematch ask read before
// this side's own is pressed.
bool gRematched = false;
void LoseTheNetworkMatchAndAskARematch(std::vector<Goal>& g) {
  gRematched = false;
  g.push_back({"network match: a while of its table, lost",
               [] { return NetMatchState == NET_MATCH_FINAL_STANDINGS; }, [](int f) {
                 if (f < 60 || !NetTableUp()) return;
                 BroadcastSeatScore(18000, 1);
                 BroadcastSeatScore(30000, 2);
                 SetSeatExpression(1, 2);
                 SetSeatExpression(2, 3);
                 // The item the player picked for it, whose button its table shows.
                 MatchItemState.chosen[ITEM_PEEK] = 1;
                 gStandings.netGame = 1;
                 NetMatchState = NET_MATCH_FINAL_STANDINGS;
               }});
  g.push_back({"standings: the client's rematch ask read", [] { return QueuedNetMessages() > 0; }, [](int f) {
                 if (f != 1) return;
                 SendFromFarClient("81,0,0,0,0,0");
                 ServiceUntil([] { return QueuedNetMessages() > 0; });
               }});
  g.push_back({"standings: rematch", [] { return NetMatchState != NET_MATCH_FINAL_STANDINGS; }, ClickAt(200, 520),
               [] { gRematched = true; }});
}

const std::vector<WayIn>& NetWaysIn() {
  static const std::vector<WayIn> ways = {
      {"a network match of two, hosted", HostANetworkMatch, NetTableUp},
      {"its rematch", [](std::vector<Goal>& g) {
         HostANetworkMatch(g);
         LoseTheNetworkMatchAndAskARematch(g);
       },
       [] { return gRematched && NetTableUp(); }, 0},
  };
  return ways;
}

bool WriteCapture(const std::string& path, const Capture& c) {
  std::ofstream out(path, std::ios::binary);
  const uint64_t n = c.screen.size();
  out.write(reinterpret_cast<const char*>(&n), sizeof n);
  out << c.screen << c.state;
  return static_cast<bool>(out);
}

bool ReadCapture(const std::string& path, Capture* c) {
  const std::string all = ReadWholeFile(path);
  uint64_t n = 0;
  if (all.size() < sizeof n) return false;
  std::memcpy(&n, all.data(), sizeof n);
  if (all.size() < sizeof n + n) return false;
  c->screen = all.substr(sizeof n, n);
  c->state = all.substr(sizeof n + n);
  return true;
}

// The link and both sockets of a network row closed, as its capture is taken.
void EndNetworkMatch() {
  StopNetLink();
  CloseNetSockets();
  CloseFarClient();
}

class WayInTest : public ExtrasSceneTest {
 protected:
  void StartRun() {
    StartStoryGame({true, true, false, {}});
    ResetHubState();
    PutLiveStorySave();
    SceneId = SCENE_TITLE;
    MenuPageId = MENU_TITLE;
    EnterTitleScene();
    FrameInput.completedClicks = 0;
  }

  // The fresh side of a row, run in a process of its own by the row's test:
  // the way opened first in the run, its capture written where it is told.
  void RunFreshSide(bool net) {
    const char* row = std::getenv("HZ_WAY_IN_ROW");
    const char* out = std::getenv("HZ_WAY_IN_OUT");
    if (row == nullptr || out == nullptr) GTEST_SKIP() << "run by the way-in rows";
    StartRun();
    PlayerRun run;
    const Capture c = OpenWay(net ? NetWaysIn() : WaysIn(), static_cast<size_t>(std::atoi(row)), run);
    if (net) EndNetworkMatch();
    ASSERT_TRUE(WriteCapture(out, c));
  }
};

TEST_F(WayInTest, FreshSide) { RunFreshSide(false); }
// Apart: it opens sockets, whose reader is a thread of its own.
TEST_F(WayInTest, FreshNetworkSide) { RunFreshSide(true); }

Capture FreshCapture(size_t row, bool net = false) {
  const std::string out = testing::TempDir() + "way-in-" + std::to_string(getpid()) + "-" + std::to_string(row);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back("HZ_WAY_IN_ROW=" + std::to_string(row));
  env.push_back("HZ_WAY_IN_OUT=" + out);
  if (net) env.push_back("HZ_WAY_IN_NET=1");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string filter = net ? "--gtest_filter=WayInTest.FreshNetworkSide" : "--gtest_filter=WayInTest.FreshSide";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  Capture c;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    ADD_FAILURE() << "could not start the fresh run";
    return c;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the fresh run failed";
  EXPECT_TRUE(ReadCapture(out, &c)) << "the fresh run wrote no capture";
  std::remove(out.c_str());
  return c;
}

// The same first hand: every pixel of its two screens and every record.
void ExpectSameOpening(const Capture& fresh, const Capture& after, const std::string& dumpName) {
  ASSERT_EQ(fresh.screen.size(), after.screen.size());
  int differing = 0;
  for (size_t i = 0; i + 1 < fresh.screen.size(); i += 2)
    differing += fresh.screen.compare(i, 2, after.screen, i, 2) != 0;
  EXPECT_EQ(differing, 0) << "pixels of the first hand differ";
  EXPECT_EQ(fresh.state, after.state);
  if (differing != 0) headless::DumpScreen(dumpName);
}

}  // namespace

TEST_F(WayInTest, EachWayOpensAsInAFreshRun) {
  for (size_t row = 0; row < WaysIn().size(); ++row) {
    SCOPED_TRACE(WaysIn()[row].name);
    const int freshRow = WaysIn()[row].freshRow;
    const Capture fresh = FreshCapture(freshRow >= 0 ? static_cast<size_t>(freshRow) : row);
    StartRun();
    PlayerRun run;
    // The played match first: the watched ones after it leave their mode.
    PlayedMatchLost(run.goals);
    WatchedMatchToItsEnd(run.goals);
    MatchLeftOnAPose(run.goals);
    const Capture after = OpenWay(row, run);
    StopGame();
    ExpectSameOpening(fresh, after, "way-in-after-" + std::to_string(row));
  }
}

// A table never waits for a picture it draws: in every frame shown while a
// way's table (or board, or quiz) is up, from its first through its first
// hand, a won hand's result (the computer plays the player's seat once the
// hand is up) and what follows it, no draw finds its picture neither
// decoded nor asked for in an earlier frame. Each way is opened first in
// its run, when nothing of a table has been decoded yet.
struct TableRun {
  std::string name;
  std::function<void(std::vector<Goal>&)> open;
  std::function<bool()> arrived;
  // The goals after arriving; `upFrames` counts the frames since.
  std::function<void(std::vector<Goal>&, bool& won, const int& upFrames)> play;
};

void PlayAWonHand(std::vector<Goal>& g, bool& won, const int&) {
  g.push_back({"a won hand's result, and past it",
               [&won] {
                 if (MatchSubState == MATCH_WIN_RESULT) won = true;
                 return won && MatchSubState != MATCH_WIN_RESULT;
               },
               ClickAt(780, 580), {}, 200000});
}

std::vector<TableRun> TableRuns() {
  std::vector<TableRun> runs;
  for (const WayIn& w : WaysIn()) {
    const std::string name = w.name;
    auto play = PlayAWonHand;
    if (name.find("lesson") != std::string::npos) {
      // A board has no hand: a while of it.
      play = [](std::vector<Goal>& g, bool&, const int& up) {
        g.push_back({"the board a while", [&up] { return up > 120; }, Idle()});
      };
    } else if (name.find("quiz") != std::string::npos) {
      // The quiz's first problem a while.
      play = [](std::vector<Goal>& g, bool&, const int& up) {
        g.push_back({"the quiz's first problem a while", [&up] { return up > 60; }, HoldKey(KEY_LSHIFT)});
      };
    } else if (name.find("episode") != std::string::npos) {
      // The episode's one hand, to its end and the script it hands back to.
      play = [](std::vector<Goal>& g, bool&, const int&) {
        g.push_back({"the hand's end", [] { return At(SCENE_SCRIPT); }, ClickAt(780, 580), {}, 200000});
      };
    }
    runs.push_back({name, w.open, w.arrived, play});
  }
  return runs;
}

TEST_F(WayInTest, NoTableDrawWaitsForAPictureDecodedInItsOwnFrame) {
  for (const TableRun& way : TableRuns()) {
    SCOPED_TRACE(way.name);
    StartRun();
    PlayerRun run;
    run.goals.push_back({"the title's first page", [] { return OnTitlePage(MENU_TITLE); }, Idle()});
    const size_t from = run.goals.size();
    way.open(run.goals);
    bool won = false;
    int upFrames = 0;
    way.play(run.goals, won, upFrames);
    // The late decodes of the frames shown with a table up.
    long late = 0, last = GetLateDecodeCount();
    int tableFrames = 0;
    bool inHand = false;
    PlayerRun* r = &run;
    const std::function<bool()> arrived = way.arrived;
    run.everyFrame = [&, r, from, arrived] {
      const long now = GetLateDecodeCount();
      const bool table = SceneId == SCENE_MATCH || SceneId == SCENE_EPISODE_MATCH || arrived();
      if (table && r->next >= from) {
        late += now - last;
        ++tableFrames;
      }
      last = now;
      if (r->next < from) return;
      if (arrived()) inHand = true;
      if (inHand) ++upFrames;
      if (!inHand) {
        // Every run deals from the same point.
        SeedKitRandom(kSeed);
        SeedGameRandom(kSeed);
      } else if (SceneId == SCENE_MATCH || SceneId == SCENE_EPISODE_MATCH) {
        // The player's seat plays itself, and results confirm themselves.
        BroadcastSeatIsComputer(1, 1);
        LinkSetResultAutoConfirm(1);
      }
    };
    EXPECT_TRUE(PlayScripted(run, 4000000)) << "stuck at " << run.StuckAt();
    EXPECT_GT(tableFrames, 0);
    EXPECT_EQ(late, 0) << "pictures decoded in the frame that drew them";
    StopGame();
  }
}

// A network match of two the player joins, its far side (the host) a bare
// socket on 127.0.0.2 in this process: its first hand dealt and the host's
// first discard taken, then its standings, which the host leaves by its
// close notice; the leave notice runs out on the kit's clock and the game
// is at the title. Every wait on the far side is on a datagram read.
void PlayANetworkMatchToTheTitle() {
  const int far = OpenClientLink();
  ASSERT_GE(NetConnection.udpSocket, 0);
  ASSERT_GE(far, 0);
  InstallMatchHooks();
  InstallNetMatchHandlers();
  NetTwoSeat = NetTwoSeatRecord{};
  NetMatchFlags = NetMatchFlagsRecord{};
  NetAutoplay.on = 1;
  SeedGameRandom(kSeed);
  // The wall in code order: the host's hand 1111 2222 3333 4, the
  // client's 444 5555 6666 77, then the draws.
  std::vector<TileCode> wall;
  for (TileCode code = 1; code <= 43; ++code)
    if (IsPlainTile(code))
      for (int k = 0; k < 4; ++k) wall.push_back(code);
  for (int slot = 0; slot < WALL_TILES; ++slot) {
    NetDealWall[slot] = wall[static_cast<size_t>(slot)];
    BroadcastWallTile(wall[static_cast<size_t>(slot)], slot);
  }
  for (int32_t seat = 1; seat <= 2; ++seat) BroadcastSeatScore(24000, seat);
  SceneId = SCENE_NET_MATCH;
  NetMatchState = NET_MATCH_HAND_START;
  RunNetMatchScene();
  ASSERT_EQ(NetMatchState, NET_MATCH_INTRO);
  NetMatchState = NET_MATCH_PLAY_TWO_SEAT;
  gParsedFields.shortValues = {};
  gParsedFields.shortValues[0] = NET_TWO_HOST_DISCARD;
  gParsedFields.shortValues[1] = 1;
  gParsedFields.shortValues[2] = 2;
  gParsedFields.shortValues[3] = 1;
  gParsedFields.shortValues[4] = 7;
  HandleTwoSeatShortMessage();
  for (int i = 0; i < 30; ++i) {
    RunTwoSeatNetFrame();
    PumpMessages();
  }
  ASSERT_EQ(gTableRivers.twoSeatCount[2], 1) << "the player's seat made no discard";
  // The standings of a lost match, the host gone from them.
  BroadcastSeatScore(18000, 1);
  BroadcastSeatScore(30000, 2);
  gStandings.netGame = 1;
  NetMatchState = NET_MATCH_FINAL_STANDINGS;
  for (int i = 0; i < 3; ++i) RunNetMatchScene();
  ASSERT_EQ(NetMatchState, NET_MATCH_FINAL_STANDINGS);
  const std::string close = "99,99,0,0,0,0,0";
  SendUdpDatagram(far, Loopback(1), TestPort(0), close.data(), static_cast<int>(close.size()));
  ASSERT_TRUE(ServiceUntil([] { return NetStreams[0].departed == 1; }));
  for (int i = 0; i < 5; ++i) RunNetMatchScene();
  ASSERT_EQ(NetMatchFlags.leaving, 1);
  WaitMilliseconds(3100);
  RunNetMatchScene();
  ASSERT_EQ(SceneId, SCENE_TITLE);
  CloseUdpSocket(far);
  SetNetBindAddress("");
}

// After a network match the free match of two opens as in a fresh run.
TEST_F(WayInTest, AfterANetworkMatchAFreeMatchOpensAsInAFreshRun) {
  const Capture fresh = FreshCapture(0);
  StartRun();
  PlayANetworkMatchToTheTitle();
  MenuPageId = MENU_TITLE;
  EnterTitleScene();
  PlayerRun run;
  const Capture after = OpenWay(0, run);
  StopGame();
  ExpectSameOpening(fresh, after, "way-in-after-network");
}

// A network match's rematch opens as the match did in a fresh run.
TEST_F(WayInTest, ANetworkMatchsRematchOpensAsItsFirstMatchInAFreshRun) {
  const Capture fresh = FreshCapture(0, true);
  StartRun();
  PlayerRun run;
  const Capture after = OpenWay(NetWaysIn(), 1, run);
  EndNetworkMatch();
  StopGame();
  ExpectSameOpening(fresh, after, "way-in-network-rematch");
}
