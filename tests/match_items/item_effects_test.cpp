// The items' effects item by item on both tables, what a network match sends
// for them, the stage rules and events, and the skills' tile swaps.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "frame/sound_playback.h"
#include "match/balloons.h"
#include "match/four_seat_play.h"
#include "match/items.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/skills.h"
#include "match_four/four_seat_fixture.h"
#include "netplay/net_match.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "frame/final_standings.h"
#include "frame/progression.h"
#include "rules/hand_analysis.h"
#include "rules/kan.h"
#include "rules/match_state.h"
#include "rules/points.h"
#include "rules/random_wall.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

#include <gtest/gtest.h>

namespace {

// A table at its first hand, drawing off.
void TableAtFirstHand(int32_t seats, uint32_t seed = 3) {
  // Drawing is switched off before the table is built, so the setup and every step stepped below
  // run with it off.
  SetDrawingEnabled(0);
  if (seats == 4) {
    // The seed goes straight to the setup, so two calls with the same seat count and seed start
    // from the same table.
    SetUpFourSeatMatch(seed, false);
  } else {
    SetUpTwoSeatMatch(seed, false);
  }
  // The match is stepped at most 10 times to reach the item screen; a negative result from
  // StepMatchUntil fails the assertion here.
  ASSERT_GE(StepMatchUntil({MATCH_ITEM_SCREEN}, 10), 0);
  // Clearing every choice means a case starts with no item left over from the one before, so each
  // case below sets exactly the item it checks.
  MatchItemState.chosen = {};
}

TEST_F(MatchTest, EachItemSwitchesOnItsEffectOnTheTablesItActsOn) {
  // Each case pairs an item with a check of its effect and says which table sizes should show that
  // effect after the confirm.
  struct Case {
    int32_t item;
    std::function<bool()> on;
    bool twoSeats, fourSeats;
  };
  // Only the dora change and the ippatsu stick are expected on two seats alone; every other item
  // here is expected on both table sizes.
  const Case cases[] = {
      {ITEM_EXTRA_HAN, [] { return gYakuInputs.itemYaku == 1; }, true, true},
      {ITEM_STACKING_CHARM, [] { return gFourSeat.stackedWall == 1 && gFourSeat.stackedHand[1] == 1 && gSkills.requestedKind == 6; }, true, true},
      {ITEM_KAN_WANTED_TILE, [] { return gKanModule.kanSkill[1] == 1; }, true, true},
      {ITEM_FOG, [] { return gCallModule.fog[1] == 1; }, true, true},
      {ITEM_DORA_CHANGE, [] { return gTwoSeatHand.doraChange[1] == 1; }, true, false},
      {ITEM_IPPATSU_STICK, [] { return gTwoSeatHand.skillDraw[1] == 1; }, true, false},
      {ITEM_NO_EXCHANGE, [] { return gTwoSeatTurnOptions[7] && gTwoSeatTurnOptions[8] && gFourSeat.options[7] && gFourSeat.options[8]; }, true, true},
      {ITEM_PEEK, [] { return gTwoSeatTurnOptions[9] && gFourSeat.options[9]; }, true, true},
      {ITEM_HAND_SWAP, [] { return gTwoSeatTurnOptions[12] && gFourSeat.options[10]; }, true, true},
      {ITEM_TAKE_DISCARD, [] { return gTwoSeatTurnOptions[13] && gFourSeat.options[11]; }, true, true},
      {ITEM_OLD_SCORING, [] { return gHandValue.formulaScoring == 1 && gHandValue.formulaSeat[1] == 1; }, true, true},
  };
  // Each item is tried on a fresh table for both sizes, so one item's effect never leaks into the
  // next case.
  for (int32_t seats : {2, 4}) {
    for (const Case& c : cases) {
      TableAtFirstHand(seats);
      // The effect must be off before the item is applied; otherwise the check after the confirm
      // would prove nothing.
      EXPECT_FALSE(c.on()) << "item " << c.item << " on before the confirm";
      MatchItemState.chosen[c.item] = 1;
      ApplyChosenItems();
      // The expected value is picked by table size, so a case with fourSeats false expects the
      // effect to stay off on four seats.
      EXPECT_EQ(c.on(), seats == 2 ? c.twoSeats : c.fourSeats) << "item " << c.item << " on " << seats << " seats";
      // The next match starts from the plain rules again.
      StartTwoSeatMatch();
      // This passes only if starting a two-seat match clears the effect again, for either table
      // size the case ran on.
      EXPECT_FALSE(c.on()) << "item " << c.item << " after the next match start";
    }
  }
}

// The network sends, read from the transport's queue to peer 1.
std::vector<std::string> Sent() {
  // Messages are read in queue order, starting at outHead and wrapping round NET_QUEUE_MESSAGES;
  // with the head at the last slot and two queued, the last slot is read, then slot 0.
  std::vector<std::string> texts;
  const NetStreamRecord& s = NetStreams[0];
  for (int i = 0; i < s.outCount; ++i) texts.emplace_back(s.out[(s.outHead + i) % NET_QUEUE_MESSAGES].bytes);
  return texts;
}

// Keeps the text up to the second comma: "75,1,9" gives "75,1"; with no second comma, find returns
// npos and the whole text is kept.
std::string Code(const std::string& text) { return text.substr(0, text.find(',', text.find(',') + 1)); }

TEST_F(MatchTest, NetworkItemsTellThePeerAndWaitForItsItems) {
  struct Case {
    bool host;
    std::vector<std::string> sent;
  };
  // The client's list holds two codes more than the host's before the shared tail of 75,3 to 75,7
  // and 73,0.
  const Case cases[] = {
      {false, {"75,1", "75,2", "75,3", "75,4", "75,5", "75,6", "75,7", "73,0"}},
      // The host tells what both tables play: the kan, last-tile and wanted-tile
      // draws and the dora change the client's result shows.
      {true, {"75,3", "75,4", "75,5", "75,6", "75,7", "73,0"}},
  };
  for (const Case& c : cases) {
    // Every network record is reset per case, so the sends read afterwards come only from this
    // case's ApplyChosenItems.
    TableAtFirstHand(2);
    NetStreams[0] = NetStreamRecord{};
    NetStreams[0].inFlight = 1;  // nothing leaves the queue
    NetPeers[0] = Ipv4Address{127, 0, 0, 2};
    NetLink = NetLinkRecord{};
    NetTwoSeat = NetTwoSeatRecord{};
    NetMatchFlags = NetMatchFlagsRecord{};
    MatchItemState.netMatch = 1;
    MatchItemState.netHost = c.host ? 1 : 0;
    // Eleven item indices are chosen at once by number, so one apply sends every message for them.
    for (int32_t item : {3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15}) MatchItemState.chosen[item] = 1;
    ApplyChosenItems();
    std::vector<std::string> codes;
    // Only each message's first two fields are compared; anything after the second comma is
    // dropped by Code.
    for (const std::string& t : Sent()) codes.push_back(Code(t));
    EXPECT_EQ(codes, c.sent) << (c.host ? "host" : "client");
    // After sending, the match must be left waiting for the peer's items rather than going on with
    // the hand.
    EXPECT_EQ(NetMatchState, NET_MATCH_WAIT_ITEMS);
    // The redeal flag is set on the host only; the client leaves it at zero.
    EXPECT_EQ(NetMatchFlags.redeal, c.host ? 1 : 0);
    // The row checked depends on the side, 1 for the host and 2 for the client, and slot 6 of it
    // must be set.
    EXPECT_EQ(NetTwoSeat.itemEffects[c.host ? 1 : 2][6], 1);
    // The skills button, no exchange, peek, hand swap, take a discard; 10
    // is the no-exchange countdown, which no item starts.
    const std::vector<uint8_t> skillFlags(NetTwoSeat.turnOptions + 7, NetTwoSeat.turnOptions + 13);
    EXPECT_EQ(skillFlags, (std::vector<uint8_t>{1, 1, 1, 0, 1, 1}));
    // The peer address and the network flag are cleared so that later cases and tests run as local
    // matches.
    NetPeers[0] = Ipv4Address{0, 0, 0, 0};
    MatchItemState.netMatch = 0;
  }
}

TEST_F(MatchTest, StageRulesAndEventsByStage) {
  // Static so the captureless observer lambdas below can reach these without capturing them.
  static std::vector<int32_t> sounds;
  static int frames = 0;
  struct Case {
    int32_t stage;
    int animationFrames;  // 0: none
    std::function<bool()> rule;
  };
  // Stages 0 and 42 sit outside 1 to 9, so they expect no rule, no animation and no stage choice
  // set.
  const Case cases[] = {
      {1, 16, [] { return gYakuInputs.itemYaku == 1; }},
      {2, 46, [] { return gFourSeat.stackedWall && gFourSeat.stackedHand[3] && gStandings.stageFlagA; }},
      {3, 0, [] { return gKanModule.kanSkill[2] == 1; }},
      {4, 16, [] { return gCallModule.fog[3] && gFourSeat.riverFog && gStandings.stageFlagB; }},
      {5, 0, [] { return gTwoSeatHand.doraChange[2] == 1; }},
      {6, 0, [] { return true; }},
      {7, 0, [] { return gTwoSeatHand.skillDraw[2] == 1; }},
      {8, 30, [] { return gSpecialCopyRule.AllEqual() && gSpecialCopyRule.Read(SpecialCopyRuleCopy::ROUND_RESULT) == 1 &&
                          gSideTotals.Read(SideTotalsCopy::STANDINGS)[1] == 30000; }},
      {9, 0, [] { return true; }},
      {0, 0, [] { return true; }},
      {42, 0, [] { return true; }},
  };
  for (const Case& c : cases) {
    TableAtFirstHand(2);
    sounds.clear();
    frames = 0;
    // The observers record every sound id and count every match frame, which is how the animation
    // length is measured.
    gSoundEffectObserver = [](int32_t id) { sounds.push_back(id); };
    gMatchFrameObserver = [] { ++frames; };
    // The stage id is set before the events fire and the rules are applied after them.
    MatchItemState.stageId = c.stage;
    TriggerStageEvents(c.stage);
    ApplyStageRules();
    EXPECT_TRUE(c.rule()) << "stage " << c.stage;
    EXPECT_EQ(frames, c.animationFrames) << "stage " << c.stage;
    // The played-event latch is set exactly when an animation ran, so stages with zero frames must
    // leave it at zero.
    EXPECT_EQ(MatchItemState.owned[ITEM_OWNED_EVENT_PLAYED], c.animationFrames > 0 ? 1 : 0) << "stage " << c.stage;
    // Choices 23 to 31 mark stages 1 to 9; only the slot of the current stage may be set, so stage
    // 0 and 42 leave all nine at zero.
    for (int s = 1; s <= 9; ++s) EXPECT_EQ(MatchItemState.chosen[22 + s], s == c.stage ? 1 : 0) << c.stage;
    // The latch lets one animation play per match: a second trigger plays none.
    frames = 0;
    TriggerStageEvents(c.stage);
    EXPECT_EQ(frames, 0);
    // The sounds are not cleared before the second trigger, so these lists hold everything both
    // triggers played; stage 2 gives five 26s and then one 27.
    if (c.stage == 1) { EXPECT_EQ(sounds, (std::vector<int32_t>{25})); }
    if (c.stage == 2) { EXPECT_EQ(sounds, (std::vector<int32_t>{26, 26, 26, 26, 26, 27})); }
    if (c.stage == 8) { EXPECT_EQ(sounds, (std::vector<int32_t>{32, 32, 32, 32, 32, 32, 31})); }
  }
  // The observers are cleared so later tests don't write into this test's statics.
  gSoundEffectObserver = nullptr;
  gMatchFrameObserver = nullptr;
}

TEST_F(MatchTest, EpisodeEventsByEpisode) {
  static int frames = 0;
  for (int32_t episode = 1; episode <= 5; ++episode) {
    TableAtFirstHand(2);
    frames = 0;
    gMatchFrameObserver = [] { ++frames; };
    // The episode is given through its own field while the events are triggered for stage 0, so
    // only episode events can fire.
    MatchItemState.specialEpisodeCopy = episode;
    TriggerStageEvents(0);
    // Choices 35 to 39 mark episodes 1 to 5, so episode 3 sets slot 37.
    EXPECT_EQ(MatchItemState.chosen[34 + episode], 1);
    // Only episode 3 plays an animation at the trigger, 30 frames; episode 4 instead switches on
    // the river-win option.
    EXPECT_EQ(frames, episode == 3 ? 30 : 0) << episode;
    EXPECT_EQ(gTwoSeatTurnOptions[TURN_OPTION_RIVER_WIN], episode == 4 ? 1 : 0);
    frames = 0;
    // Each later event is counted on its own from zero: the riichi event animates only for episode
    // 1, the call event only for episode 2.
    PlayStageRiichiEvent();
    EXPECT_EQ(frames, episode == 1 ? 46 : 0) << episode;
    frames = 0;
    PlayEpisodeCallEvent();
    EXPECT_EQ(frames, episode == 2 ? 46 : 0) << episode;
    // The episode 2 call event also starts a no-exchange countdown of 4 and binds seat 1.
    EXPECT_EQ(gTwoSeatHand.noExchangeCountdown, episode == 2 ? 4 : 0);
    EXPECT_EQ(gTwoSeatTurnOptions[TURN_OPTION_SEAT1_BOUND], episode == 2 ? 1 : 0);
    // The episode is reset so the next loop pass starts without it.
    MatchItemState.specialEpisodeCopy = 0;
  }
  gMatchFrameObserver = nullptr;
}

// --- Skills ---------------------------------------------------------------------

// A two-seat hand of seat 1 with the wall's pool set to `pool` from slot 70
// (the rest of the pool holds codes the cases never want).
void SkillHand(const std::vector<TileCode>& hand, const std::vector<TileCode>& pool) {
  TableAtFirstHand(2);
  // The hand must hold at least HAND_SLOTS codes; every case here passes thirteen.
  for (int k = 0; k < HAND_SLOTS; ++k) gSeatHands.twoSeat[1][k] = hand[k];
  for (int slot = SKILL_POOL_FIRST; slot <= SKILL_POOL_LAST; ++slot) {
    const size_t i = static_cast<size_t>(slot - SKILL_POOL_FIRST);
    // Pool codes fill the slots in order and the rest get 41, so a pool of {6, 3} puts 6 in the
    // first slot and 3 in the next.
    BroadcastWallTile(i < pool.size() ? pool[i] : 41, slot);
  }
  // Slots below the read position count as drawn; 30 keeps the whole pool undrawn unless a case
  // moves it.
  gRoundRecord.readPosition = 30;
  BroadcastActingSeat(1);
  LoadTestHand(1);
  RecomputeWaits();
  // 43 is the current tile's empty value in these tests, so any other value after a skill means a
  // tile was given.
  BroadcastCurrentTile(43);
}

TEST_F(MatchTest, WantedTileTakesTheFirstCandidateFromAnUndrawnPoolSlot) {
  struct Case {
    std::vector<TileCode> hand;
    std::vector<TileCode> pool;
    int32_t drawnUpTo;  // read position
    TileCode taken;     // 43: nothing taken
    TileCode wantedA, wantedB;
  };
  const Case cases[] = {
      // Waiting on 3 and 6 with both in the pool: the first wait.
      {{1, 1, 4, 5, 11, 12, 13, 21, 22, 23, 31, 31, 31}, {6, 3}, 30, 3, 3, 0},
      // An isolated pair of 14 and a run 22-23; 14 in the pool.
      {{14, 14, 22, 23, 31, 33, 35, 37, 39, 41, 43, 43, 43}, {14}, 30, 14, 14, 43},
      // No 14 in the pool: the neighbours, 24 before 21.
      {{14, 14, 22, 23, 31, 33, 35, 37, 39, 41, 43, 43, 43}, {21, 24}, 30, 24, 14, 43},
      // The only 3 lies in a slot already drawn.
      {{1, 1, 4, 5, 11, 12, 13, 21, 22, 23, 31, 31, 31}, {3}, 71, 43, 3, 0},
  };
  for (const Case& c : cases) {
    SkillHand(c.hand, c.pool);
    // The read position is set after SkillHand, overriding its 30; 71 puts the only 3, in the
    // pool's first slot, among the drawn slots.
    gRoundRecord.readPosition = c.drawnUpTo;
    // A copy by value, so the comparison below sees the wall as it was before the skill.
    const WallSlots before = gWall.Read(WallCopy::SKILLS);
    TakeWantedTile(1);
    EXPECT_EQ(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD), c.taken);
    EXPECT_TRUE(gCurrentTile.AllEqual());
    EXPECT_EQ(gSkills.wantedA, c.wantedA);
    // A wantedB of 0 means the case doesn't check the second want, so the two waiting-hand cases
    // check only the first.
    if (c.wantedB != 0) { EXPECT_EQ(gSkills.wantedB, c.wantedB); }
    // The drawn 43 went where the taken tile was; nothing else moved.
    const WallSlots& after = gWall.Read(WallCopy::SKILLS);
    // Exactly one slot may change when a tile is taken: in the first case the 3 in the pool's
    // second slot becomes 43; when nothing is taken, none changes.
    int changed = 0;
    for (int slot = 0; slot < WALL_TILES; ++slot)
      if (after[slot] != before[slot]) {
        ++changed;
        EXPECT_EQ(after[slot], 43);
        EXPECT_EQ(before[slot], c.taken);
        EXPECT_GE(slot, c.drawnUpTo);
      }
    EXPECT_EQ(changed, c.taken == 43 ? 0 : 1);
    // Every copy of the wall must agree after the swap, not only the one read above.
    EXPECT_TRUE(gWall.AllEqual());
  }
}

TEST_F(MatchTest, DoraChangeIndicatesTheWinnersMostHeldCode) {
  struct Case {
    TileCode code;
    bool inPool;
    TileCode indicator;  // 0: unchanged
  };
  // Each case gives the most held code, whether the pool holds it, and the indicator it should
  // lead to: 31 gives 37, 1 gives 9, 15 gives 14.
  const Case cases[] = {{39, true, 43}, {31, true, 37}, {1, true, 9}, {15, true, 14}, {21, false, 0}};
  for (const Case& c : cases) {
    SkillHand({2, 5, 8, 14, 14, 22, 23, 31, 33, 35, 37, 39, 41}, {c.inPool ? c.code : TileCode{41}});
    DoraChangeCounts.fill(0);
    // The case's code is held three times against 7's two, so it is the most held and must be the
    // one found.
    DoraChangeCounts[c.code] = 3;
    DoraChangeCounts[7] = 2;
    // All indicator copies start at 5, which is what an unchanged case still reads afterwards.
    gDoraIndicators.Broadcast(DoraSlots{5});
    EXPECT_EQ(FindDoraChangeTile(), c.code);
    ApplyDoraChange();
    // A 0 in the case means no change, so 21, which isn't in the pool, expects the indicator to
    // stay 5.
    const TileCode want = c.indicator == 0 ? 5 : c.indicator;
    EXPECT_EQ(gDoraIndicators.Read(DoraIndicatorCopy::ROUND_RESULT)[0], want) << c.code;
    EXPECT_EQ(gDoraIndicators.Read(DoraIndicatorCopy::YAKU)[0], want) << c.code;
  }
}

TEST_F(MatchTest, StackedWallsKeepTheSetWholeWithTheirPicksInFront) {
  TableAtFirstHand(2);
  // HZ_STACKED_WALLS in the environment sets the number of walls built per kind; without it, 3000
  // are built.
  const int perKind = std::getenv("HZ_STACKED_WALLS") ? std::atoi(std::getenv("HZ_STACKED_WALLS")) : 3000;
  for (int32_t kind = 1; kind <= 6; ++kind) {
    for (int n = 0; n < perKind; ++n) {
      // Both random sources are seeded from the kind and the pass number, so any failing wall can
      // be rebuilt with the same seeds.
      SeedKitRandom(static_cast<uint32_t>(kind * 1000003 + n));
      SeedGameRandom(static_cast<uint32_t>(n));
      gSkills.requestedKind = kind;
      BuildStackedWall();
      std::array<int, TILE_COUNT_CELLS> count{};
      // Every wall slot must hold a plain tile, and every tile kind must then appear exactly four
      // times.
      for (TileCode t : gMasterWall) {
        ASSERT_TRUE(IsPlainTile(t)) << t;
        ++count[t];
      }
      for (TileCode c : ALL_TILE_KINDS) ASSERT_EQ(count[c], 4) << "kind " << kind << " code " << c;
      // The first five picks stand in front, the last first.
      for (int i = 0; i < 5; ++i) ASSERT_EQ(gMasterWall[i], gSkills.stackedTiles[4 - i]);
      const int32_t used = gSkills.lastStackedKind;
      // Kind 6 must settle on one of kinds 1 to 5, while any other request must be used as given.
      ASSERT_TRUE(kind == 6 ? used >= 1 && used <= 5 : used == kind);
      for (int i = 0; i < 6; ++i) {
        const TileCode t = gSkills.stackedTiles[i];
        if (used == 1) { ASSERT_GE(t, 31); }
        if (used == 3) { ASSERT_TRUE((t >= 2 && t <= 8) || (t >= 12 && t <= 18) || (t >= 22 && t <= 28)) << t; }
        if (used == 4) { ASSERT_TRUE(t == 1 || t == 9 || t == 11 || t == 19 || t == 21 || t == 29) << t; }
      }
      // The balloon situation counts up from CALL_SPECIAL_A by the kind used, so kind 1 gives
      // CALL_SPECIAL_A itself.
      ASSERT_EQ(gBalloons.situation, CALL_SPECIAL_A + used - 1);
    }
  }
}

TEST_F(MatchTest, NetworkRedealKeepsEveryCodeFourTimesAndSendsBothHands) {
  for (int32_t request : {0, 1, 2}) {
    // Each request gets its own seed, 5 to 7, so the three tables differ.
    TableAtFirstHand(2, 5 + request);
    NetStreams[0] = NetStreamRecord{};
    NetStreams[0].inFlight = 1;
    NetPeers[0] = Ipv4Address{127, 0, 0, 2};
    NetLink = NetLinkRecord{};
    // Request 0 means no redeal was asked for; 1 and 2 name the seat asking.
    gSkills.redealRequest = request != 0 ? 1 : 0;
    gSkills.redealSeat = request;
    RedealAfterNetworkItems();
    std::array<int, TILE_COUNT_CELLS> count{};
    for (int32_t seat = 1; seat <= 2; ++seat)
      for (TileCode t : gSeatHands.twoSeat[seat]) ++count[PlainCode(t)];
    const WallSlots& wall = gWall.Read(WallCopy::ROUND_RECORD);
    for (int slot = 26; slot < WALL_TILES; ++slot) ++count[wall[slot]];
    for (TileCode c : ALL_TILE_KINDS) EXPECT_EQ(count[c], 4) << "code " << c << " request " << request;
    EXPECT_TRUE(gWall.AllEqual());
    if (request != 0) {
      int honours = 0;
      // Codes from 31 up are counted; the asking seat must hold at least five of them.
      for (TileCode t : gSeatHands.twoSeat[request]) honours += t >= 31 ? 1 : 0;
      EXPECT_GE(honours, 5) << "the stacked honours hand of seat " << request;
    }
    // Kind 73: this side's hand, the peer's, the wall from slot 27.
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    std::vector<int> v;
    // Each field is read with atoi, which stops at the comma; the loop ends after the last field,
    // when no comma follows.
    for (size_t at = 0; at < sent[0].size();) {
      v.push_back(std::atoi(sent[0].c_str() + at));
      const size_t comma = sent[0].find(',', at);
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    ASSERT_EQ(v.size(), static_cast<size_t>(NET_STATE_COUNT));
    EXPECT_EQ(v[0], 73);
    // Seat 1's hand fills fields 1 to 13 and seat 2's fields 14 to 26, so from 27 on a field's
    // index equals its wall slot.
    for (int k = 0; k < HAND_SLOTS; ++k) {
      EXPECT_EQ(v[1 + k], gSeatHands.twoSeat[1][k]);
      EXPECT_EQ(v[14 + k], gSeatHands.twoSeat[2][k]);
    }
    for (int slot = 27; slot < WALL_TILES; ++slot) EXPECT_EQ(v[slot], wall[slot]);
    NetPeers[0] = Ipv4Address{0, 0, 0, 0};
  }
}

}  // namespace

namespace {

TEST_F(MatchTest, LastTileSkillsGiveTheDrawingSeatItsOwnWinningTileAtTheLastDraw) {
  struct Case {
    int32_t seat;
    bool item, stage6;
    int32_t discards;
    TileCode expected;  // 43: nothing given
  };
  // Only 35 discards gives a tile, and only to the seat the skill belongs to: the item serves seat
  // 1, stage 6 serves seat 2.
  const Case cases[] = {
      {1, true, false, 35, 3}, {1, true, false, 34, 43}, {2, false, true, 35, 3},
      {1, false, true, 35, 43}, {2, true, false, 35, 43},
  };
  for (const Case& c : cases) {
    SkillHand({1, 1, 4, 5, 11, 12, 13, 21, 22, 23, 31, 31, 31}, {3});
    // Seat 2 gets seat 1's hand, so both seats wait on the same 3 and only the skill's owner
    // decides the result.
    gSeatHands.twoSeat[2] = gSeatHands.twoSeat[1];
    BroadcastActingSeat(c.seat);
    LoadTestHand(c.seat);
    RecomputeWaits();
    BroadcastCurrentTile(43);
    BroadcastDiscardCount(c.discards);
    MatchItemState.chosen[ITEM_LAST_TILE_WIN] = c.item ? 1 : 0;
    MatchItemState.stageId = c.stage6 ? 6 : 0;
    MatchItemState.chosen[ITEM_CHOSEN_STAGE_EVENT + 6] = c.stage6 ? 1 : 0;
    RunLastDrawSkills();
    EXPECT_EQ(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD), c.expected) << "seat " << c.seat;
    // The latch is set only in the one case where stage 6 gives its tile: seat 2 with 35 discards.
    EXPECT_EQ(MatchItemState.owned[ITEM_OWNED_EVENT_PLAYED], c.stage6 && c.seat == 2 && c.discards == 35 ? 1 : 0);
  }
}

TEST_F(MatchTest, NoExchangeForcesTheDrawnTileUntilItsCountdownEnds) {
  TableAtFirstHand(2);
  gTwoSeatTurnOptions[TURN_OPTION_SEAT2_BOUND] = 1;
  MatchItemState.chosen[ITEM_HAND_SWAP] = 1;
  // For each count from 4 down to 1, the countdown must press confirm on the drawn tile's slot
  // before the count is lowered.
  for (int32_t n = 4; n >= 1; --n) {
    gTwoSeatHand.noExchangeCountdown = n;
    FrameInput.event = INPUT_NONE;
    RunNoExchangeCountdown();
    EXPECT_EQ(FrameInput.event, INPUT_CONFIRM);
    EXPECT_EQ(FrameInput.hoveredButton, DISCARD_DRAWN_TILE_SLOT);
    DecrementNoExchangeTwoSeat();
  }
  EXPECT_EQ(gTwoSeatHand.noExchangeCountdown, 0);
  // At zero no input is forced, and the seat 2 binding and the hand swap choice are both cleared.
  FrameInput.event = INPUT_NONE;
  RunNoExchangeCountdown();
  EXPECT_EQ(FrameInput.event, INPUT_NONE);
  EXPECT_EQ(gTwoSeatTurnOptions[TURN_OPTION_SEAT2_BOUND], 0);
  EXPECT_EQ(MatchItemState.chosen[ITEM_HAND_SWAP], 0);
}

TEST_F(MatchTest, PeekShowsTheOpponentsForASecondWithoutInput) {
  for (int32_t seats : {2, 4}) {
    TableAtFirstHand(seats);
    // Static so the captureless observer lambda can count into it.
    static int frames = 0;
    frames = 0;
    gMatchFrameObserver = [] { ++frames; };
    const int before = GetTickMilliseconds();
    if (seats == 4) {
      ShowOpponentHandsFourSeat();
    } else {
      ShowOpponentHandTwoSeat();
    }
    gMatchFrameObserver = nullptr;
    EXPECT_EQ(frames, 1);
    // The peek must hold the screen for at least 1000 milliseconds while drawing a single frame.
    EXPECT_GE(GetTickMilliseconds() - before, 1000);
    // On two seats the row shown is seat 2's hand; on four seats it is seat 4's.
    EXPECT_EQ(gSkills.peekRow, seats == 2 ? gSeatHands.twoSeat[2] : gSeatHands.fourSeat[4]);
  }
}

}  // namespace

namespace {

// The draw calls of one peek while the peeked seat holds `melds` melds.
long PeekDraws(int32_t seats, int32_t seat, int32_t melds) {
  // Through ForEach, each seat array visited gets the given meld count for the peeked seat and
  // zero for the other seats 2 to 4.
  gMeldCount.ForEach([&](SeatInts& m) {
    for (int32_t s = 2; s <= 4; ++s) m[s] = s == seat ? melds : 0;
  });
  const long before = GetDrawCallCount();
  if (seats == 4) {
    ShowOpponentHandsFourSeat();
  } else {
    ShowOpponentHandTwoSeat();
  }
  // The result is the number of draw calls the peek made, taken as the counter's difference across
  // it.
  return GetDrawCallCount() - before;
}

}  // namespace

// A seat with melds holds fewer tiles than its thirteen slots; the slots
// behind them keep old codes and the peek must not show them.
TEST_F(MatchTest, PeekShowsOnlyTheTilesASeatHolds) {
  struct Case {
    int32_t seats;
    int32_t seat;
  };
  // Each case names a table size and the seat whose melds change; the other opponents stay at zero
  // melds.
  for (const Case c : {Case{2, 2}, Case{4, 3}}) {
    TableAtFirstHand(c.seats);
    const long whole = PeekDraws(c.seats, c.seat, 0);
    // One meld hides three tiles, so a third of the drop is the draw cost of one tile: 40 draws
    // whole and 37 with a meld give 1.
    const long perTile = (whole - PeekDraws(c.seats, c.seat, 1)) / 3;
    EXPECT_GT(perTile, 0) << c.seats << " seats: a seat with a meld shows three tiles fewer";
    // Each meld must remove three tiles' draws: with a cost of 1 per tile, four melds must draw 12
    // fewer than the whole hand.
    for (int32_t melds = 1; melds <= 4; ++melds)
      EXPECT_EQ(whole - PeekDraws(c.seats, c.seat, melds), 3 * melds * perTile) << c.seats << " seats, " << melds;
  }
}
