// Final standings: the outcome of a match, the four-seat places, the money a
// won match settles, and the network rematch wait.
#include <array>

#include "end_fixture.h"
#include "golden.h"
#include "frame/frame_state.h"
#include "frame/movie_scene.h"
#include "frame/save_slots.h"
#include "match/match_state.h"
#include "frame/final_standings.h"
#include "frame/progression.h"
#include "rules/match_state.h"
#include "rules/rules_hooks.h"
#include "rules/score_digits.h"
#include "platform/kit.h"
#include "support/headless.h"

namespace {

struct OutcomeCase {
  const char* name;
  int32_t seatMode;
  std::array<int32_t, 4> scores;
  uint8_t hubMatch;
  int32_t expected;
  bool watched = false;  // a watched free match: lost, it goes to the title
};

const OutcomeCase kOutcomeCases[] = {
    {"two seats, seat 1 ahead", SEAT_MODE_TWO, {30000, 18000}, 0, MATCH_WON_RETURN},
    {"two seats, equal scores count as won", SEAT_MODE_TWO, {24000, 24000}, 0, MATCH_WON_RETURN},
    {"two seats, seat 1 behind", SEAT_MODE_TWO, {23900, 24100}, 0, MATCH_LOST_CONTINUE},
    {"two seats, won from the hub", SEAT_MODE_TWO, {30000, 18000}, 1, MATCH_WON_TO_HUB},
    {"four seats, seat 1 first", SEAT_MODE_FOUR, {40000, 20000, 20000, 16000}, 0, MATCH_WON_RETURN},
    {"four seats, partner seat 2 first", SEAT_MODE_FOUR, {10000, 40000, 30000, 16000}, 0, MATCH_WON_RETURN},
    {"four seats, seat 3 first", SEAT_MODE_FOUR, {20000, 20000, 40000, 16000}, 0, MATCH_LOST_CONTINUE},
    {"watched, two seats, seat 1 ahead", SEAT_MODE_TWO, {30000, 18000}, 0, MATCH_WON_RETURN, true},
    {"watched, two seats, seat 1 behind", SEAT_MODE_TWO, {23900, 24100}, 0, 0, true},
    {"watched, four seats, seat 3 first", SEAT_MODE_FOUR, {20000, 20000, 40000, 16000}, 0, 0, true},
};

}  // namespace

TEST_F(EndTest, StandingsDecideTheMatchWhenNextIsPressed) {
  for (const OutcomeCase& c : kOutcomeCases) {
    ResetMatchEnd();
    SetUpTable(c.seatMode, {c.scores[0], c.scores[1], c.scores[2], c.scores[3]}, 1);
    for (int32_t seat = 1; seat <= 4; ++seat) SplitScoreDigits(seat);
    gStandings.hubMatch = c.hubMatch;
    gMatchProgress.watchMode = c.watched ? MATCH_WATCH_MODE : 0;
    SceneId = SCENE_MATCH;
    MatchSubState = MATCH_FINAL_STANDINGS;
    frames::Click(750, 25);
    for (int i = 0; i < 10 && MatchSubState == MATCH_FINAL_STANDINGS; ++i) RunFinalStandings();
    EXPECT_EQ(MatchSubState, c.expected) << c.name;
    EXPECT_EQ(gStandings.won, 0) << c.name;  // cleared by the decision
    // No lost screen for a match the player only watched.
    EXPECT_EQ(SceneId, c.watched && c.expected == 0 ? SCENE_TITLE : SCENE_MATCH) << c.name;
  }
  gMatchProgress.watchMode = 0;
}

TEST_F(EndTest, FourSeatPlacesFollowTheScoresWithTiesInSeatOrder) {
  SetUpTable(SEAT_MODE_FOUR, {25000, 30000, 25000, 16000}, 1);
  ComputeFourSeatPlaces();
  EXPECT_EQ(gStandings.places, (SeatInts{0, 2, 1, 3, 4}));
}

TEST_F(EndTest, NetworkStandingsIgnoreNextAndWaitForTheRematchUntilTheLinkEnds) {
  SetDrawingEnabled(0);  // minutes of frames
  SetUpTable(SEAT_MODE_TWO, {30000, 18000}, 1);
  static int sent = 0;
  static int receives = 0;
  sent = 0;
  receives = 0;
  gRulesHooks.sendShortMessageCode = [](int32_t code) { sent = code; };
  // The peer never answers; after five minutes the link gives up, which the
  // receiver reports as the way to the title.
  gRulesHooks.receiveNetMessage = [] {
    if (++receives == 5 * 60 * 60) NetMatchState = NET_MATCH_TO_TITLE;
  };
  gStandings.netGame = 1;
  NetMatchState = NET_MATCH_FINAL_STANDINGS;
  MatchSubState = MATCH_FINAL_STANDINGS;
  DecideMatchOutcome();
  EXPECT_EQ(MatchSubState, MATCH_FINAL_STANDINGS);

  frames::Click(200, 500);
  for (int i = 0; i < 10 && NetMatchState == NET_MATCH_FINAL_STANDINGS; ++i) RunFinalStandings();
  EXPECT_EQ(sent, NET_NEXT_ROUND);
  EXPECT_EQ(receives, 5 * 60 * 60);  // no time limit of its own before the link's
  EXPECT_EQ(gMatchProgress.netFlags[0], 0);  // the ask is the network side's to keep
  EXPECT_EQ(NetMatchState, NET_MATCH_TO_TITLE);
  EXPECT_EQ(SceneId, SCENE_MATCH);
}

TEST_F(EndTest, RematchWaitEndsWhenThePeerAgreesOrTheWindowCloses) {
  SetUpTable(SEAT_MODE_TWO, {30000, 18000}, 1);
  static int receives = 0;
  receives = 0;
  // The peer's rematch arrives through the receiver after a few frames.
  gRulesHooks.receiveNetMessage = [] {
    if (++receives == 20) NetMatchState = NET_MATCH_HAND_START;
  };
  gStandings.netGame = 1;
  NetMatchState = NET_MATCH_FINAL_STANDINGS;
  frames::Click(200, 500);
  for (int i = 0; i < 10 && NetMatchState == NET_MATCH_FINAL_STANDINGS; ++i) RunFinalStandings();
  EXPECT_EQ(NetMatchState, NET_MATCH_HAND_START);
  EXPECT_EQ(receives, 20);

  ResetMatchEnd();
  SetUpTable(SEAT_MODE_TWO, {30000, 18000}, 1);
  gStandings.netGame = 1;
  NetMatchState = NET_MATCH_FINAL_STANDINGS;
  frames::Click(200, 500);
  frames::Idle(3);
  frames::Then([] { headless::RequestClose(); });
  for (int i = 0; i < 10 && SceneId == SCENE_MATCH; ++i) RunFinalStandings();
  EXPECT_EQ(SceneId, SCENE_QUIT);
  EXPECT_EQ(NetMatchState, NET_MATCH_FINAL_STANDINGS);
}

namespace {

struct MoneyCase {
  const char* name;
  int32_t finalScore;
  bool storyMatch;  // the story launched it
  int32_t moneyAfter;
  int32_t scene;
};

// Money 10000 before; the match started at 24000.
const MoneyCase kMoneyCases[] = {
    {"a win above the start adds the gain", 31500, false, 17500, SCENE_TITLE},
    {"a win below the start takes money away", 20000, false, 6000, SCENE_TITLE},
    {"a story match goes back to its script", 24000, true, 10000, SCENE_MOVIE},
};

}  // namespace

TEST_F(EndTest, WonMatchSettlesMoneyBySeatOnesFinalScore) {
  for (const MoneyCase& c : kMoneyCases) {
    ResetMatchEnd();
    SetUpTable(SEAT_MODE_TWO, {c.finalScore, 1000}, 1);
    MatchStartScore = 24000;
    SetStoryMoney(10000);
    // A free match won after a story (chapter and script left behind) is
    // no story match: only the launch's flag sends the player back.
    SetStoryChapter(3);
    StoryProgress.scriptId = 4;
    MatchItemState.owned[ITEM_OWNED_STORY_MATCH] = c.storyMatch ? 1 : 0;
    MovieSceneMode = 0;
    SettleWonMatch();
    for (int32_t money : StoryMoneyCopies) EXPECT_EQ(money, c.moneyAfter) << c.name;
    EXPECT_EQ(StoryProgress.money, c.moneyAfter) << c.name;
    EXPECT_EQ(gMatchProgress.storyMoney, c.moneyAfter) << c.name;
    EXPECT_EQ(SceneId, c.scene) << c.name;
    if (c.scene == SCENE_MOVIE) {
      EXPECT_EQ(MovieSceneMode, MOVIE_RESUME_SCRIPT) << c.name;
    }
  }
}

// The four-seat standings drawn: a match won through seat 2's first place,
// and one under the special-copy rule whose opposing side went bust.
TEST_F(EndTest, FourSeatStandingsMatchTheirGoldenPictures) {
  struct Case {
    const char* golden;
    std::array<int32_t, 4> scores;
    uint8_t specialCopies;
    SideInts sideTotals;
  };
  const Case cases[] = {
      {"standings_four_seat_partner_first", {10000, 40000, 30000, 16000}, 0, {0, 50000, 46000}},
      {"standings_four_seat_bust", {30000, 28000, 2000, -4000}, 1, {0, 58000, -2000}},
  };
  for (const Case& c : cases) {
    ResetMatchEnd();
    SetUpTable(SEAT_MODE_FOUR, {c.scores[0], c.scores[1], c.scores[2], c.scores[3]}, 1);
    for (int32_t seat = 1; seat <= 4; ++seat) SplitScoreDigits(seat);
    BroadcastSpecialCopyRule(c.specialCopies);
    gSideTotals.Broadcast(c.sideTotals);
    ComputeFourSeatPlaces();
    ClearDrawTarget();
    DrawStandingsFourSeat();
    EXPECT_EQ(gStandings.won, 1) << c.golden;
    EXPECT_TRUE(ScreenMatchesGolden(c.golden)) << c.golden;
  }
}
