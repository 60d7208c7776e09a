// The two-seat engine against a scripted far side: the call options'
// encoder and decoder, and the peer's moves applied to this side's copy of
// the table on a wall laid out in code order.
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "match/balloons.h"
#include "match/cast.h"
#include "match/dice_and_cutins.h"
#include "match/hand_end_link.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/skills.h"
#include "netplay/net_match.h"
#include "netplay/net_transport.h"
#include "rules/call_options.h"
#include "frame/final_standings.h"
#include "rules/match_state.h"
#include "rules/net_fields.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"
#include "tests/netplay/net_fixture.h"

namespace {

// Slots 0..12 the host's hand, 13..25 the client's, then the draws:
// 1111 2222 3333 4 | 444 5555 6666 77 | 77 8888 9999 11...
std::vector<TileCode> CodeOrderWall() {
  std::vector<TileCode> wall;
  for (TileCode code = 1; code <= 43; ++code)
    if (IsPlainTile(code))
      for (int k = 0; k < 4; ++k) wall.push_back(code);
  return wall;
}

class NetHandlerTest : public NetTest {
 protected:
  void StartHand(int32_t role) {
    NetRole = role;
    InstallMatchHooks();
    InstallNetMatchHandlers();
    NetTwoSeat = NetTwoSeatRecord{};
    NetMatchFlags = NetMatchFlagsRecord{};
    NetAutoplay.on = 1;
    const std::vector<TileCode> wall = CodeOrderWall();
    for (int slot = 0; slot < WALL_TILES; ++slot) {
      NetDealWall[slot] = wall[static_cast<size_t>(slot)];
      BroadcastWallTile(wall[static_cast<size_t>(slot)], slot);
    }
    for (int32_t seat = 1; seat <= 2; ++seat) BroadcastSeatScore(24000, seat);
    NetMatchState = NET_MATCH_HAND_START;
    RunNetMatchScene();
    ASSERT_EQ(NetMatchState, NET_MATCH_INTRO);
    NetMatchState = NET_MATCH_PLAY_TWO_SEAT;
  }
  void Peer(std::vector<int32_t> v) {
    v.resize(7, 0);
    for (int i = 0; i < 7; ++i) gParsedFields.shortValues[static_cast<size_t>(i)] = v[static_cast<size_t>(i)];
    HandleTwoSeatShortMessage();
  }
  std::vector<TileCode> Hand(int32_t seat) {
    std::vector<TileCode> h;
    for (int i = 0; i <= GetLastConcealedIndex(seat); ++i) h.push_back(PlainCode(gSeatHands.twoSeat[seat][i]));
    return h;
  }
  std::vector<TileCode> River(int32_t seat) {
    std::vector<TileCode> r;
    for (int k = 1; k <= gTableRivers.twoSeatCount[seat]; ++k) r.push_back(gTableRivers.twoSeat[seat][k]);
    return r;
  }
  // This side, in its turn menu, holds one skill with the menu open and
  // fires it (the autoplay's choice). Whatever was in flight is let go, so
  // the skill's message leaves at once.
  void UseSkill(int32_t option) {
    ASSERT_EQ(gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN), TURN_OWN_DRAWN);
    NetStreams[0] = NetStreamRecord{};
    while (!TakeAtPeer().empty()) {}
    NetAutoplay.skills = 1;
    NetTwoSeat.turnOptions[NET_OPTION_SKILLS] = 1;
    NetTwoSeat.turnOptions[option] = 1;
    NetTwoSeat.skillMenuOpen = 1;
    RunTwoSeatNetFrame();
    NetAutoplay.skills = 0;
  }
  // The values of a message the far side got, its stream number dropped.
  std::vector<int32_t> Values(const std::string& text) {
    std::vector<int32_t> v;
    std::stringstream in(text);
    for (std::string field; std::getline(in, field, ',');) v.push_back(std::stoi(field));
    if (!v.empty()) v.pop_back();
    return v;
  }
  std::vector<TileCode> SwapSlots() {
    const WallSlots& wall = gWall.Read(WallCopy::ROUND_RECORD);
    return {wall.begin() + SKILL_EXCHANGE_FIRST, wall.begin() + SKILL_EXCHANGE_FIRST + HAND_SLOTS};
  }
  // The host has drawn and discarded: the client's turn is next.
  void StartHandAsHostUntilThePeersTurn() {
    StartNetLink();
    StartHand(1);
    RunTwoSeatNetFrame();
    RunTwoSeatNetFrame();
    ASSERT_EQ(NetTwoSeat.seatToMove, 2);
    PassIfOwed();
  }
  // A discard the client may call is answered before anything else.
  void PassIfOwed() {
    if (NetTwoSeat.awaitingAnswer) Peer({NET_TWO_CALL_RESPONSE, NET_CALL_PASS});
  }
  // The client has taken the host's discard of a 1 (it drew a 7) and drawn.
  void StartHandAsClientInItsTurn() {
    StartNetLink();
    StartHand(2);
    Peer({NET_TWO_HOST_DISCARD, 1, 2, 1, 7});
    RunTwoSeatNetFrame();
    ASSERT_EQ(NetTwoSeat.seatToMove, 2);
  }
};

}  // namespace

TEST_F(NetHandlerTest, TheDealBringsTheHostsCharacterToTheClientsTable) {
  // The host plays character 5: its deal names it.
  StartNetLink();
  NetRole = NET_ROLE_HOST;
  InstallNetMatchHandlers();
  BroadcastSeatCharacter(5, 1);
  DealNetRound();
  const std::vector<int32_t> sent = Values(TakeAtPeer());
  ASSERT_EQ(sent.size(), 144u);
  EXPECT_EQ(sent[138], 5);

  // A client that chose no character shows the host's and the one its join
  // announces, so neither portrait is left empty.
  struct Case { int32_t own, host, ownShown, hostShown; };
  for (const Case c : {Case{0, 5, 2, 5}, Case{7, 5, 7, 5}, Case{7, 0, 7, 3}}) {
    NetRole = 2;
    BroadcastSeatCharacter(c.own, 1);
    BroadcastSeatCharacter(3, 2);
    std::vector<int32_t> deal = sent;
    deal[138] = c.host;
    for (size_t i = 0; i < deal.size(); ++i) gParsedFields.deal[i] = deal[i];
    NetHandlers.deal();
    ReceiveNetDeal();
    const SeatInts& shown = gSeatCharacter.Read(SeatCharacterCopy::TWO_SEAT_TABLE);
    EXPECT_EQ(shown[1], c.ownShown) << c.own;
    EXPECT_EQ(shown[2], c.hostShown) << c.host;
    BuildNetJoinMessage();
    EXPECT_EQ(NetMediumBuffer[15], c.ownShown);
  }
}

TEST_F(NetHandlerTest, CallOptionsEncodeAndDecodeOverEveryFlagSet) {
  // chi, pon, kan, win -> the value sent; the decoder's flags are the value's
  // row of the table (13 decodes to pon and kan).
  struct Row { bool chi, pon, kan, win; int32_t value; bool dChi, dPon, dKan, dWin; };
  const std::vector<Row> rows = {
      {false, false, false, false, 61, true, true, true, true},  // nothing set: the last value again
      {true, false, false, false, 11, true, false, false, false},
      {false, true, false, false, 12, false, true, false, false},
      {false, false, true, false, 13, false, true, true, false},
      {false, false, false, true, 14, false, false, false, true},
      {true, true, false, false, 21, true, true, false, false},
      {true, false, true, false, 13, false, true, true, false},
      {true, false, false, true, 31, true, false, false, true},
      {false, true, true, false, 13, false, true, true, false},
      {false, true, false, true, 41, false, true, false, true},
      {false, false, true, true, 14, false, false, false, true},
      {true, true, true, false, 26, true, true, true, false},
      {true, true, false, true, 51, true, true, false, true},
      {true, false, true, true, 31, true, false, false, true},
      {false, true, true, true, 41, false, true, false, true},
      {true, true, true, true, 61, true, true, true, true},
  };
  NetTwoSeat.lastOptions = 61;
  for (const Row& r : rows) {
    CallFlags f{};
    f.chi[2] = r.chi;
    f.pon[2] = r.pon;
    f.kan[2] = r.kan;
    f.ron[2] = r.win;
    gCallOptions.Broadcast(f);
    const int32_t v = EncodeNetCallOptions(2);
    EXPECT_EQ(v, r.value) << r.chi << r.pon << r.kan << r.win;
    gCallOptions.Broadcast(CallFlags{});
    gCallOptions.Own(CallOptionsCopy::TWO_SEAT_CLAIMS).chi[1] = 1;  // a stale flag the decoder clears
    DecodeTwoSeatCallOptions(v);
    const CallFlags& d = gCallOptions.Read(CallOptionsCopy::TWO_SEAT_CLAIMS);
    EXPECT_EQ(d.chi[1] != 0, r.dChi) << v;
    EXPECT_EQ(d.pon[1] != 0, r.dPon) << v;
    EXPECT_EQ(d.kan[1] != 0, r.dKan) << v;
    EXPECT_EQ(d.ron[1] != 0, r.dWin) << v;
  }
}

TEST_F(NetHandlerTest, TheHostsDiscardNamesItsDrawnTileAndPassesTheTurn) {
  StartHand(2);
  EXPECT_EQ(Hand(2), (std::vector<TileCode>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4}));
  // The host drew the wall's 7 (slot 26) and let a 1 go.
  Peer({NET_TWO_HOST_DISCARD, 1, 2, 1, 7});
  EXPECT_EQ(Hand(2), (std::vector<TileCode>{1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 7}));
  EXPECT_EQ(River(2), std::vector<TileCode>{1});
  EXPECT_EQ(GetReadPosition(), 27);
  EXPECT_EQ(NetTwoSeat.seatToMove, 2);
  EXPECT_EQ(gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN), TURN_DRAW_NEXT);
  EXPECT_EQ(NetLink.ended, NET_LINK_OPEN);
}

TEST_F(NetHandlerTest, TheClientsDiscardKeepsItsHandExactWithAndWithoutRiichi) {
  struct Case { const char* name; TileCode tile; int32_t riichi; std::vector<TileCode> hand; int32_t score; };
  const std::vector<Case> cases = {
      // The client drew the wall's 7 (slot 27) and discarded it: the hand stands.
      {"drawn tile", 7, 0, {4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7}, 24000},
      // It kept the 7 and let a 4 go, declaring riichi with it.
      {"riichi", 4, 1, {4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7}, 23000},
  };
  for (const Case& c : cases) {
    StartNetLink();
    StartHand(1);
    RunTwoSeatNetFrame();  // the host draws
    RunTwoSeatNetFrame();  // and discards, to the far side
    ASSERT_EQ(NetTwoSeat.seatToMove, 2) << c.name;
    PassIfOwed();
    Peer({NET_TWO_DISCARD, c.tile, 3, 7, c.riichi});
    EXPECT_EQ(Hand(2), c.hand) << c.name;
    EXPECT_EQ(River(2), std::vector<TileCode>{c.tile}) << c.name;
    EXPECT_EQ(gTwoSeatHand.riichi[2], c.riichi) << c.name;
    EXPECT_EQ(gScores.Read(ScoresCopy::SCORE_DIGITS)[2], c.score) << c.name;
    EXPECT_EQ(GetReadPosition(), 28) << c.name;
    EXPECT_EQ(NetTwoSeat.seatToMove, 1) << c.name;
  }
}

TEST_F(NetHandlerTest, APassKeepsTheSeatToMoveAndAForeignDiscardEndsTheLink) {
  StartHand(1);
  RunTwoSeatNetFrame();
  RunTwoSeatNetFrame();
  ASSERT_EQ(NetTwoSeat.seatToMove, 2);
  Peer({NET_TWO_CALL_RESPONSE, NET_CALL_PASS});
  EXPECT_EQ(NetTwoSeat.seatToMove, 2);
  EXPECT_EQ(NetTwoSeat.peerWallDrawPending, 1);  // the client draws next

  // A 43 the client never held nor drew: refused whole.
  Peer({NET_TWO_DISCARD, 43, 3, 7, 0});
  EXPECT_TRUE(River(2).empty());
  EXPECT_EQ(NetLink.ended, NET_LINK_INTERNAL);
}

// The wait before the next hand shows the next round's label over the
// table as that hand starts: the last hand's rivers and tiles are gone,
// this side's hand is the one just dealt.
TEST_F(NetHandlerTest, TheWaitBeforeTheNextHandShowsItsDealNotTheLastHand) {
  StartHandAsHostUntilThePeersTurn();
  ASSERT_FALSE(River(1).empty());
  std::vector<TileCode> wall = CodeOrderWall();
  std::reverse(wall.begin(), wall.end());
  for (int slot = 0; slot < WALL_TILES; ++slot) NetDealWall[slot] = wall[static_cast<size_t>(slot)];
  NetMatchState = NET_MATCH_REJOIN_TWO_SEAT;
  RunNetMatchScene();
  EXPECT_TRUE(River(1).empty());
  EXPECT_TRUE(River(2).empty());
  std::vector<TileCode> dealt(wall.begin(), wall.begin() + HAND_SLOTS);
  std::sort(dealt.begin(), dealt.end());
  EXPECT_EQ(Hand(1), dealt);
}

// The state message after a redeal, read as the wire table tells a peer
// written apart from this game to read it: slots 0..12 the host's hand,
// 13..25 the client's, 27..135 as sent, and slot 26 the one code the 135
// values hold only three times. That peer's wall is the host's, so the
// draws it mirrors are the host's draws.
TEST_F(NetHandlerTest, AWallRebuiltFromTheStateMessageAsTheWireTableSaysIsTheHosts) {
  StartNetLink();
  StartHand(1);
  while (!TakeAtPeer().empty()) {}
  RedealAfterNetworkItems();
  const std::string text = TakeAtPeer();
  ASSERT_FALSE(text.empty());
  std::vector<int32_t> v;
  std::stringstream in(text.substr(0, text.find('\n')));
  for (std::string field; std::getline(in, field, ',');) v.push_back(std::stoi(field));
  ASSERT_EQ(v.size(), 137u);  // 136 values and the stream number
  ASSERT_EQ(v[0], NET_STATE_MESSAGE);
  std::vector<TileCode> wall(WALL_TILES, 0);
  int copies[TILE_COUNT_CELLS] = {};
  for (int i = 1; i <= 135; ++i) ++copies[v[static_cast<size_t>(i)]];
  for (int k = 0; k < 13; ++k) {
    wall[static_cast<size_t>(k)] = v[static_cast<size_t>(1 + k)];
    wall[static_cast<size_t>(13 + k)] = v[static_cast<size_t>(14 + k)];
  }
  for (TileCode c = 1; c < TILE_COUNT_CELLS; ++c)
    if (IsPlainTile(c) && copies[c] == 3) wall[26] = c;
  for (int slot = 27; slot < WALL_TILES; ++slot) wall[static_cast<size_t>(slot)] = v[static_cast<size_t>(slot)];
  const WallSlots& host = gWall.Read(WallCopy::ROUND_RECORD);
  for (int slot = 26; slot < WALL_TILES; ++slot) EXPECT_EQ(wall[static_cast<size_t>(slot)], host[static_cast<size_t>(slot)]) << slot;
  // The host's first draw is the one that peer mirrors.
  RunTwoSeatNetFrame();
  EXPECT_EQ(PlainCode(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD)), wall[26]);
}

TEST_F(NetHandlerTest, TheExchangeAndTheStateMessageRebuildThePeersHandAndTheWall) {
  StartHand(1);
  // The client exchanged its slots 0 and 12: deal slots 105 and 117.
  for (int i = 0; i < 42; ++i) NetMediumBuffer[i] = 0;
  NetMediumBuffer[0] = NET_START_HAND_SWAP;
  NetMediumBuffer[1] = 1;
  NetMediumBuffer[13] = 1;
  HandleNetMediumMessage(NET_START_HAND_SWAP);
  EXPECT_EQ(NetMatchFlags.redeal, 1);
  EXPECT_EQ(gSeatHands.twoSeat[2][0], NetDealWall[105]);
  EXPECT_EQ(gSeatHands.twoSeat[2][12], NetDealWall[117]);
  EXPECT_EQ(gSeatHands.twoSeat[2][1], NetDealWall[14]);  // kept

  // The state message: the sender's hand, ours, the rebuilt wall from 27 on;
  // slot 26 is the one tile the others leave over.
  std::vector<TileCode> wall = CodeOrderWall();
  std::swap(wall[26], wall[100]);  // a 7 and a 28 trade places
  gParsedFields.deal[0] = NET_STATE_MESSAGE;
  for (int k = 0; k < 13; ++k) {
    gParsedFields.deal[static_cast<size_t>(1 + k)] = wall[static_cast<size_t>(13 + k)];
    gParsedFields.deal[static_cast<size_t>(14 + k)] = wall[static_cast<size_t>(k)];
  }
  for (int slot = 27; slot < WALL_TILES; ++slot) gParsedFields.deal[static_cast<size_t>(slot)] = wall[static_cast<size_t>(slot)];
  ApplyNetStateMessage();
  EXPECT_EQ(gWall.Read(WallCopy::ROUND_RECORD)[26], 28);
  EXPECT_EQ(gWall.Read(WallCopy::ROUND_RECORD)[100], 7);
  EXPECT_EQ(gSeatHands.twoSeat[1][0], 1);
  EXPECT_EQ(gSeatHands.twoSeat[2][0], 4);
}

TEST_F(NetHandlerTest, NoExchangeReachesThePeerAndBindsItsNextFourDraws) {
  // This side fires it: the item effect 8 goes out and the skill is spent.
  StartHandAsClientInItsTurn();
  UseSkill(NET_OPTION_NO_EXCHANGE);
  EXPECT_EQ(Values(TakeAtPeer()), (std::vector<int32_t>{NET_ITEM_EFFECT, NET_EFFECT_NO_EXCHANGE, 0, 0, 0, 0}));
  EXPECT_EQ(NetTwoSeat.turnOptions[NET_OPTION_NO_EXCHANGE], 0);
  EXPECT_EQ(NetTwoSeat.seatToMove, 2);

  // The peer fires it at this side: the next four turns discard the drawn
  // tile with no choice made (the player here touches nothing); the fifth
  // is the player's again.
  StartHandAsHostUntilThePeersTurn();
  Peer({NET_ITEM_EFFECT, NET_EFFECT_NO_EXCHANGE});
  EXPECT_EQ(GetReadPosition(), 28);  // the peer's draw is mirrored before its skill
  EXPECT_EQ(NetTwoSeat.turnOptions[NET_OPTION_BOUND], 1);
  for (int turn = 1; turn <= 5; ++turn) {
    // The peer lets its own drawn tile go (its first draw is mirrored already).
    const TileCode peerDraw = turn == 1 ? PlainCode(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD))
                                        : gWall.Read(WallCopy::ROUND_RECORD)[static_cast<size_t>(GetReadPosition())];
    PassIfOwed();
    Peer({NET_TWO_DISCARD, peerDraw, 3, peerDraw, 0});
    ASSERT_EQ(NetTwoSeat.seatToMove, 1) << turn;
    RunTwoSeatNetFrame();  // draw
    const TileCode drawn = PlainCode(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD));
    NetAutoplay.on = turn > 4 ? 1 : 0;
    RunTwoSeatNetFrame();  // discard
    NetAutoplay.on = 1;
    ASSERT_EQ(NetTwoSeat.seatToMove, 2) << turn;
    if (turn <= 4) { EXPECT_EQ(River(1).back(), drawn) << turn; }
    EXPECT_EQ(NetTwoSeat.turnOptions[NET_OPTION_BOUND], turn <= 4 ? 1 : 0) << turn;
  }
  EXPECT_EQ(NetLink.ended, NET_LINK_OPEN);
}

TEST_F(NetHandlerTest, AHandSwapLeavesTheSameHandAndWallOnBothSides) {
  // Either side swaps its first and last tiles with wall slots 105 and 117;
  // the other side, from its own copy of the table, must end the same.
  for (int32_t sender : {1, 2}) {
    if (sender == 1) {
      StartNetLink();
      StartHand(1);
      RunTwoSeatNetFrame();
    } else {
      StartHandAsClientInItsTurn();
    }
    const std::vector<TileCode> wallBefore = SwapSlots();
    UseSkill(NET_OPTION_HAND_SWAP);
    const std::vector<TileCode> hand = Hand(1), wall = SwapSlots();
    EXPECT_EQ(NetTwoSeat.turnOptions[NET_OPTION_HAND_SWAP], 0);
    EXPECT_NE(wall, wallBefore) << sender;
    EXPECT_EQ(wall.front(), sender == 1 ? 1 : 4);  // the hands' lowest tiles went to slot 105
    std::vector<int32_t> v = Values(TakeAtPeer());
    ASSERT_EQ(v.size(), 42u) << sender;
    EXPECT_EQ(v[0], NET_OWN_HAND);
    EXPECT_EQ(std::vector<int32_t>(v.begin() + 14, v.begin() + 27),
              (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));

    // The receiving side; a copy that does not agree with its own replay
    // ends the link.
    for (bool tampered : {false, true}) {
      if (sender == 1) {
        StartNetLink();
        StartHand(2);
      } else {
        StartHandAsHostUntilThePeersTurn();
      }
      v[2] = tampered ? 43 : v[2];
      for (size_t i = 0; i < v.size(); ++i) NetMediumBuffer[i] = v[i];
      HandleNetMediumMessage(NET_OWN_HAND);
      EXPECT_EQ(NetLink.ended, tampered ? NET_LINK_INTERNAL : NET_LINK_OPEN) << sender << tampered;
      if (tampered) continue;
      EXPECT_EQ(Hand(2), hand) << sender;
      EXPECT_EQ(SwapSlots(), wall) << sender;
      EXPECT_TRUE(gWall.AllEqual());
    }
  }
}

TEST_F(NetHandlerTest, ATakenDiscardTravelsAsTheDrawnTileOfTheNextMove) {
  // This side takes the host's 1 back from its river: the 1 stands in the
  // drawn place, and the discard that follows names it.
  StartHandAsClientInItsTurn();
  UseSkill(NET_OPTION_TAKE_DISCARD);
  EXPECT_EQ(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD), 1);
  EXPECT_EQ(NetTwoSeat.turnOptions[NET_OPTION_TAKE_DISCARD], 0);
  EXPECT_EQ(River(2), std::vector<TileCode>{1});  // the tile stays in its river
  RunTwoSeatNetFrame();
  const std::vector<int32_t> v = Values(TakeAtPeer());
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0], NET_TWO_DISCARD);
  EXPECT_EQ(v[3], 1);

  // The peer took this side's discard d and let a 4 go: its hand holds d,
  // the wall tile it drew has left play.
  StartHandAsHostUntilThePeersTurn();
  const TileCode d = River(1).front();
  Peer({NET_TWO_DISCARD, 4, 3, d, 0});
  std::vector<TileCode> want = {4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, d};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Hand(2), want);
  EXPECT_EQ(River(1), std::vector<TileCode>{d});
  EXPECT_EQ(GetReadPosition(), 28);
  EXPECT_EQ(NetLink.ended, NET_LINK_OPEN);
}

// A move that comes while this side is still in its own turn is not taken
// in then: it waits, acknowledged, in the stream's queue and is judged once
// the turn has passed to its sender, against the table as it stands then
// (the wire document's early move). The client's discard reaches the host
// before the host has drawn; the host then throws a 1 nobody can call.
TEST_F(NetHandlerTest, AMoveThatComesEarlyIsHeldAndJudgedAtItsTurn) {
  struct Case {
    const char* name;
    TileCode drawn;  // the client's wall draw after the host's is a 7
    bool fits;
  };
  const Case cases[] = {{"the draw its turn gives", 7, true}, {"a draw the wall does not give", 9, false}};
  for (const Case& c : cases) {
    StartNetLink();
    StartHand(1);
    NetAutoplay.scripted = [](int32_t ask) {
      return ask == NET_ASK_TURN ? NetScriptedMove{NET_SCRIPT_DISCARD, {1, 0}} : NetScriptedMove{};
    };
    const int loggedBefore = headless::CountLogLines("does not fit: a drawn tile the wall did not give");
    SendNumbered("12,7,2," + std::to_string(c.drawn) + ",0,0", 1);
    RunTwoSeatNetFrame();  // the host draws
    // It has come: taken into the stream, and no further.
    ASSERT_TRUE(ServiceUntil([] { return NetStreams[0].expected == 2 || NetLink.ended != NET_LINK_OPEN; })) << c.name;
    EXPECT_EQ(QueuedNetMessages(), 1) << c.name;
    RunTwoSeatNetFrame();  // and throws its 1, then shows it for a second
    NetAutoplay.scripted = nullptr;
    ASSERT_EQ(NetTwoSeat.seatToMove, 2) << c.name;
    ASSERT_EQ(NetTwoSeat.awaitingAnswer, 0) << c.name;
    EXPECT_EQ(QueuedNetMessages(), 1) << c.name << ": taken in during the host's own turn";
    EXPECT_EQ(NetLink.ended, NET_LINK_OPEN) << c.name << ": judged before its turn";
    RunTwoSeatNetFrame();
    EXPECT_EQ(QueuedNetMessages(), 0) << c.name;
    EXPECT_EQ(River(2), c.fits ? std::vector<TileCode>{7} : std::vector<TileCode>{}) << c.name;
    EXPECT_EQ(NetLink.ended, c.fits ? NET_LINK_OPEN : NET_LINK_INTERNAL) << c.name;
    EXPECT_EQ(headless::CountLogLines("does not fit: a drawn tile the wall did not give"),
              loggedBefore + (c.fits ? 0 : 1))
        << c.name;
  }
}

// A move that does not fit the turn, its sender or the table ends the match
// on this side and tells the peer so (the close notice), and changes no
// river: the two tables never part in silence.
TEST_F(NetHandlerTest, AMoveThatDoesNotFitTheTurnOrItsSenderEndsTheMatch) {
  struct Case {
    const char* name;
    int32_t role;    // this side
    int32_t setup;   // 0 hand start, 1 the peer's turn after this side's discard (a pass given), 2 items
    std::vector<int32_t> move;
    const char* logged;  // the check the log names
  };
  const char* kNoDrawnTile = "a discard that names no drawn tile with no call before it";
  const char* kWrongDrawn = "a drawn tile the wall did not give";
  const std::vector<Case> cases = {
      // The host draws first: a discard of the client's before it is out of turn.
      {"client's discard before its turn", 1, 0, {NET_TWO_DISCARD, 4, 3, 7, 0}, "came out of turn"},
      // The client is to move after the host's discard: a second one is out of turn.
      {"host's second discard", 2, 1, {NET_TWO_HOST_DISCARD, 2, 2, 2, 8}, "came out of turn"},
      {"host code from the client", 1, 1, {NET_TWO_HOST_DISCARD, 4, 3, 2, 7}, "a host's code from the client"},
      {"host's riichi code from the client", 1, 1, {NET_TWO_HOST_RIICHI_DISCARD, 4, 0, 0, 7},
       "a host's code from the client"},
      {"client code from the host", 2, 1, {NET_TWO_CLIENT_TSUMO, 8}, "a client's code from the host"},
      {"no drawn tile and no call (client)", 1, 1, {NET_TWO_DISCARD, 4, 3, 0, 0}, kNoDrawnTile},
      {"no drawn tile and no call (host)", 2, 0, {NET_TWO_HOST_DISCARD, 1, 2, 1, 0}, kNoDrawnTile},
      // The host's discard after a call is its 12; with no call it is a misfit.
      {"a host's 12 without a call", 2, 0, {NET_TWO_DISCARD, 1, 2, 0, 0}, kNoDrawnTile},
      {"a drawn tile the wall did not give (client)", 1, 1, {NET_TWO_DISCARD, 4, 3, 9, 0}, kWrongDrawn},
      {"a drawn tile the wall did not give (host)", 2, 0, {NET_TWO_HOST_DISCARD, 1, 2, 1, 8}, kWrongDrawn},
      // The client drew a 7 and holds no 43.
      {"a tile not in the hand", 1, 1, {NET_TWO_DISCARD, 43, 3, 7, 0}, "a discarded tile not in the hand"},
      {"a discard counter that is not the hand's", 2, 0, {NET_TWO_HOST_DISCARD, 1, 2, 5, 7},
       "a discard count that is not the hand's"},
      {"a kan before the draw it names", 2, 0, {NET_TWO_KAN, 1, 9}, kWrongDrawn},
      {"a call response to no discard", 2, 0, {NET_TWO_CALL_RESPONSE, NET_CALL_PON}, "an answer nothing asked for"},
      {"a win the host never sends", 2, 1, {NET_TWO_CALL_RESPONSE, NET_CALL_WIN}, "a win answer from the host"},
      {"a discard while the host waits for the items", 1, 2, {NET_TWO_DISCARD, 4, 3, 7, 0}, "no hand is under way"},
      {"an item in play", 1, 1, {NET_ITEM_EFFECT, 1}, "an item out of its time"},
  };
  for (const Case& c : cases) {
    StartNetLink();
    StartHand(c.role);
    if (c.setup == 1 && c.role == 1) {
      RunTwoSeatNetFrame();  // the host draws
      RunTwoSeatNetFrame();  // and discards
      PassIfOwed();
    } else if (c.setup == 1) {
      Peer({NET_TWO_HOST_DISCARD, 1, 2, 1, 7});
    } else if (c.setup == 2) {
      NetMatchState = NET_MATCH_WAIT_ITEMS;
    }
    ASSERT_EQ(NetLink.ended, NET_LINK_OPEN) << c.name;
    const std::vector<TileCode> rivers[2] = {River(1), River(2)};
    while (!TakeAtPeer().empty()) {}
    const int loggedBefore = headless::CountLogLines(std::string("does not fit: ") + c.logged);
    Peer(c.move);
    EXPECT_EQ(NetLink.ended, NET_LINK_INTERNAL) << c.name;
    // The log names the check the move failed.
    EXPECT_EQ(headless::CountLogLines(std::string("does not fit: ") + c.logged), loggedBefore + 1) << c.name;
    EXPECT_EQ(River(1), rivers[0]) << c.name;
    EXPECT_EQ(River(2), rivers[1]) << c.name;
    EXPECT_EQ(NetTwoSeat.winFlag, 0) << c.name;
    // The peer is told: the close notice, which ends the match there too.
    std::vector<std::string> sent;
    for (std::string t = TakeAtPeer(); !t.empty(); t = TakeAtPeer()) sent.push_back(t);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "99,99,0,0,0,0,0"), sent.end()) << c.name;
  }
}

// A declared win is judged whole before anything is paid: the winner's hand
// must be complete with the winning tile, by the test that offers ツモ and
// ロン on the local table. The host judges the client's 54 and 55/27; the
// client checks the hand a win result carries. A declaration on any other
// hand ends the match on both sides with the notice, and nobody is paid.
TEST_F(NetHandlerTest, ADeclaredWinOnAnIncompleteHandIsRefusedAndNothingIsPaid) {
  using Tiles = std::vector<TileCode>;
  // 3m 7m 9m 3s 7s 4p 6p 8p 1z 2z 3z 3z 6z: no set at all.
  const Tiles noSets = {3, 7, 9, 13, 17, 24, 26, 28, 31, 33, 35, 35, 41};
  // 123456789m 12s 3z3z: waits on 3s, and holds a pair of 3z to be asked with.
  const Tiles straight = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 35, 35};
  // 123456789m 1s1s 3z3z: waits on 1s and 3z.
  const Tiles pairs = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 11, 35, 35};
  enum Move { TSUMO, RON, RESULT, PENALTY };
  struct Case {
    const char* name;
    Move move;
    Tiles hand;     // the declaring seat's thirteen
    TileCode tile;  // the tile won on
    bool complete;
  };
  const std::vector<Case> cases = {
      {"54 on the first draw, a hand of no sets", TSUMO, noSets, 1, false},
      {"54 on a tile the hand does not wait on", TSUMO, straight, 43, false},
      {"54 on the tile the hand waits on", TSUMO, straight, 13, true},
      {"55/27 on a tile that completes nothing, with a yaku", RON, straight, 35, false},
      {"55/27 on a hand of no sets", RON, noSets, 35, false},
      {"55/27 on the tile the hand waits on", RON, pairs, 35, true},
      {"a win result carrying a hand of no sets", RESULT, noSets, 1, false},
      {"a penalty result carrying a hand of no sets", PENALTY, noSets, 1, false},
      {"a win result carrying a complete hand", RESULT, pairs, 11, true},
  };
  for (const Case& c : cases) {
    StartNetLink();
    const bool judgedByHost = c.move == TSUMO || c.move == RON;
    StartHand(judgedByHost ? 1 : 2);
    // The declaring seat is the far side's, table seat 2, either way.
    for (int k = 0; k < HAND_SLOTS; ++k) gSeatHands.twoSeat[2][k] = c.hand[static_cast<size_t>(k)];
    if (c.move == TSUMO) {
      // The host draws and lets something go, then the client draws c.tile.
      RunTwoSeatNetFrame();
      RunTwoSeatNetFrame();
      PassIfOwed();
      BroadcastWallTile(c.tile, GetReadPosition());
    } else if (c.move == RON) {
      // The host lets its 3z go; the client's pair of it is asked with.
      gSeatHands.twoSeat[1][0] = c.tile;
      NetAutoplay.scripted = [](int32_t ask) {
        return ask == NET_ASK_TURN ? NetScriptedMove{NET_SCRIPT_DISCARD, {35, 0}} : NetScriptedMove{};
      };
      RunTwoSeatNetFrame();
      RunTwoSeatNetFrame();
      NetAutoplay.scripted = nullptr;
      ASSERT_EQ(River(1), Tiles{c.tile}) << c.name;
      ASSERT_EQ(NetTwoSeat.awaitingAnswer, 1) << c.name;
    }
    while (!TakeAtPeer().empty()) {}
    const SeatInts scores = gScores.Read(ScoresCopy::SCORE_DIGITS);
    const int refusals = headless::CountLogLines("does not fit: a declared win on an incomplete hand");
    if (c.move == TSUMO) {
      gRoundResult.discarderSeat = 2;  // as an earlier hand's ron on the client's discard leaves it
      Peer({NET_TWO_CLIENT_TSUMO, c.tile});
    } else if (c.move == RON) {
      Peer({NET_TWO_CALL_RESPONSE, NET_CALL_WIN});
    } else {
      // The host's own win as its result names it: network seat 1, a tsumo.
      NetMatchState = NET_MATCH_HAND_WON;
      std::fill(std::begin(NetMediumBuffer), std::end(NetMediumBuffer), 0);
      NetMediumBuffer[0] = NET_WIN_RESULT_KIND;
      for (int k = 0; k < HAND_SLOTS; ++k) NetMediumBuffer[1 + k] = c.hand[static_cast<size_t>(k)];
      NetMediumBuffer[21] = c.move == PENALTY ? YAKU_TYONBO : 1;
      NetMediumBuffer[31] = c.move == PENALTY ? -16000 : 1000;
      NetMediumBuffer[38] = 1;
      NetMediumBuffer[39] = c.tile;
      NetMediumBuffer[40] = 1;
      HandleNetMediumMessage(NET_WIN_RESULT_KIND);
    }
    std::vector<std::string> sent;
    for (std::string t = TakeAtPeer(); !t.empty(); t = TakeAtPeer()) sent.push_back(t);
    const bool told = std::find(sent.begin(), sent.end(), "99,99,0,0,0,0,0") != sent.end();
    if (c.complete) {
      EXPECT_EQ(NetLink.ended, NET_LINK_OPEN) << c.name;
      EXPECT_FALSE(told) << c.name;
      if (!judgedByHost) {
        EXPECT_EQ(NetMatchState, NET_MATCH_WIN_RESULT) << c.name;
        continue;
      }
      EXPECT_EQ(NetTwoSeat.winFlag, 1) << c.name;
      // The host's result names the declaration as its discarder: none for
      // a tsumo, whatever an earlier hand's ron left behind. What was in
      // flight is let go, so the result leaves at once.
      NetStreams[0] = NetStreamRecord{};
      RunNetMatchScene();
      RunNetMatchScene();
      ASSERT_EQ(NetMatchState, NET_MATCH_WIN_RESULT) << c.name;
      std::vector<int32_t> result;
      for (std::string t = TakeAtPeer(); !t.empty(); t = TakeAtPeer())
        if (t.rfind("21,", 0) == 0) result = Values(t);
      ASSERT_EQ(result.size(), 42u) << c.name;
      EXPECT_EQ(result[41], c.move == TSUMO ? 0 : 1) << c.name;
      continue;
    }
    EXPECT_EQ(NetLink.ended, NET_LINK_INTERNAL) << c.name;
    EXPECT_TRUE(told) << c.name;
    EXPECT_EQ(headless::CountLogLines("does not fit: a declared win on an incomplete hand"), refusals + 1) << c.name;
    // Nothing is paid: no win stands and no result is worked out, and the
    // next frames show the notice with the scores as they were.
    EXPECT_EQ(NetTwoSeat.winFlag, 0) << c.name;
    gRoundResult.pointsWon = 0;
    RunNetMatchScene();
    RunNetMatchScene();
    EXPECT_EQ(NetMatchFlags.leaving, 1) << c.name;
    EXPECT_EQ(gRoundResult.pointsWon, 0) << c.name;
    EXPECT_NE(NetMatchState, NET_MATCH_WIN_RESULT) << c.name;
    EXPECT_EQ(gScores.Read(ScoresCopy::SCORE_DIGITS), scores) << c.name;
  }
}

// Each hand's result starts empty: the client's ron of the next hand goes
// out with no shares, not with the false win's (0 to the non-dealer and
// -8000 to the dealer on two seats). The host lets its 3z go each hand, and
// the client claims it.
TEST_F(NetHandlerTest, ARonAfterAFalseWinCarriesNoneOfThePenaltysShares) {
  using Tiles = std::vector<TileCode>;
  // 123456789m 1s1s 3z3z: the pure straight on 1s or 3z.
  const Tiles straight = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 11, 35, 35};
  const struct {
    const char* name;
    bool furiten;       // the client's river holds the 3z it wins on
    int32_t shares[2];  // v32, v33
  } hands[] = {{"a ron before any false win", false, {0, 0}},
               {"a furiten ron", true, {0, -8000}},
               {"the next hand's ron", false, {0, 0}}};
  for (const auto& h : hands) {
    StartNetLink();
    StartHand(1);
    for (int k = 0; k < HAND_SLOTS; ++k) gSeatHands.twoSeat[2][k] = straight[static_cast<size_t>(k)];
    if (h.furiten) gTableRivers.twoSeat[2][1] = 35;
    gSeatHands.twoSeat[1][0] = 35;
    NetAutoplay.scripted = [](int32_t ask) {
      return ask == NET_ASK_TURN ? NetScriptedMove{NET_SCRIPT_DISCARD, {35, 0}} : NetScriptedMove{};
    };
    RunTwoSeatNetFrame();
    RunTwoSeatNetFrame();
    NetAutoplay.scripted = nullptr;
    ASSERT_EQ(NetTwoSeat.awaitingAnswer, 1) << h.name;
    while (!TakeAtPeer().empty()) {}
    Peer({NET_TWO_CALL_RESPONSE, NET_CALL_WIN});
    ASSERT_EQ(NetTwoSeat.winFlag, 1) << h.name;
    NetStreams[0] = NetStreamRecord{};
    RunNetMatchScene();
    RunNetMatchScene();
    ASSERT_EQ(NetMatchState, NET_MATCH_WIN_RESULT) << h.name;
    std::vector<int32_t> result;
    for (std::string t = TakeAtPeer(); !t.empty(); t = TakeAtPeer())
      if (t.rfind("21,", 0) == 0) result = Values(t);
    ASSERT_EQ(result.size(), 42u) << h.name;
    EXPECT_EQ(result[21] == YAKU_TYONBO, h.furiten) << h.name;
    EXPECT_EQ((std::vector<int32_t>{result[32], result[33]}), (std::vector<int32_t>{h.shares[0], h.shares[1]}))
        << h.name;
  }
}

// A two-seat tsumo's result carries the four-seat split of its points (a
// quarter from a non-dealer, half from the dealer, a third from each when
// the winner deals), as the wire document says, while the one other seat
// pays the whole of v34, which is v31. The host draws the 7m it waits on.
TEST_F(NetHandlerTest, ATsumosResultCarriesTheFourSeatSplitAndTheOtherSeatPaysTheWhole) {
  StartNetLink();
  StartHand(1);
  const std::vector<TileCode> waits = {1, 2, 3, 4, 5, 6, 8, 9, 11, 11, 11, 21, 21};
  for (int k = 0; k < HAND_SLOTS; ++k) gSeatHands.twoSeat[1][k] = waits[static_cast<size_t>(k)];
  NetAutoplay.scripted = [](int32_t ask) {
    return ask == NET_ASK_TURN ? NetScriptedMove{NET_SCRIPT_TSUMO, {}} : NetScriptedMove{};
  };
  RunTwoSeatNetFrame();
  RunTwoSeatNetFrame();
  NetAutoplay.scripted = nullptr;
  ASSERT_EQ(NetTwoSeat.winFlag, 1);
  NetStreams[0] = NetStreamRecord{};
  while (!TakeAtPeer().empty()) {}
  const SeatInts before = gScores.Read(ScoresCopy::SCORE_DIGITS);
  LinkSetResultAutoConfirm(1);
  RunNetMatchScene();
  RunNetMatchScene();
  std::vector<int32_t> v;
  for (std::string t = TakeAtPeer(); !t.empty(); t = TakeAtPeer())
    if (t.rfind("21,", 0) == 0) v = Values(t);
  ASSERT_EQ(v.size(), 42u);
  EXPECT_EQ(v[38], 1);
  ASSERT_GT(v[31], 0);
  const bool hostDeals = gDealerSeat.Read(DealerCopy::ROUND_RESULT) == 1;
  EXPECT_EQ((std::vector<int32_t>{v[32], v[33], v[34]}),
            (std::vector<int32_t>{v[31] / 4, hostDeals ? v[31] / 3 : v[31] / 2, v[31]}));
  for (int i = 0; i < 10 && NetMatchState == NET_MATCH_WIN_RESULT; ++i) RunNetMatchScene();
  EXPECT_EQ(gScores.Read(ScoresCopy::SCORE_DIGITS)[2], before[2] - v[34]);
  LinkSetResultAutoConfirm(0);
  // The win on the first draw leaves its first-turn flag to no later test.
  ClearPerHandYakuFlags();
}

// The false-win panel is paid as a self-draw whatever was declared, and the
// result carries the tsumo flag of the payment; the cut-in still names the
// declaration: a ron by the discarder the result names, a tsumo when none.
TEST_F(NetHandlerTest, APenaltysCutInNamesTheDeclarationMade) {
  struct Case {
    const char* name;
    int32_t yaku, tsumoFlag, winner, discarder;  // v21, v38, v40, v41
    int32_t shown;
  };
  const std::vector<Case> cases = {
      {"this side's furiten ron on the host's discard", YAKU_TYONBO, 1, 2, 1, CALL_RON},
      {"the host's furiten ron on this side's discard", YAKU_TYONBO, 1, 1, 2, CALL_RON},
      {"this side's yakuless tsumo", YAKU_TYONBO, 1, 2, 0, CALL_TSUMO},
      {"a win on a discard", 1, 0, 1, 2, CALL_RON},
      {"a win on a draw", 1, 1, 1, 0, CALL_TSUMO},
  };
  // 123456789m 1s1s 3z3z, won on 3z.
  const std::vector<TileCode> hand = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 11, 35, 35};
  for (const Case& c : cases) {
    StartNetLink();
    StartHand(2);
    CutInsEnabled = 1;
    StopwatchArmed = 1;  // armed long ago: the cut-in's hold ends at once
    StopwatchStart = GetTickMilliseconds() - 4000;
    gBalloons.situation = 0;
    NetMatchState = NET_MATCH_HAND_WON;
    std::fill(std::begin(NetMediumBuffer), std::end(NetMediumBuffer), 0);
    NetMediumBuffer[0] = NET_WIN_RESULT_KIND;
    for (int k = 0; k < HAND_SLOTS; ++k) NetMediumBuffer[1 + k] = hand[static_cast<size_t>(k)];
    NetMediumBuffer[21] = c.yaku;
    NetMediumBuffer[38] = c.tsumoFlag;
    NetMediumBuffer[39] = 35;
    NetMediumBuffer[40] = c.winner;
    NetMediumBuffer[41] = c.discarder;
    HandleNetMediumMessage(NET_WIN_RESULT_KIND);
    EXPECT_EQ(NetMatchState, NET_MATCH_WIN_RESULT) << c.name;
    EXPECT_EQ(gBalloons.situation, c.shown) << c.name;
  }
  StopwatchArmed = 0;
}

// The match is over and both sides look at its standings; the other side
// closes its window there. This side hears its close notice on the
// standings screen and shows 相手が対局を離れました for its three seconds
// before the title, as it does when the peer leaves mid-hand.
TEST_F(NetHandlerTest, ThePeerClosingAtTheStandingsShowsTheLeaveNoticeBeforeTheTitle) {
  NetRole = 2;
  InstallMatchHooks();
  InstallNetMatchHandlers();
  NetMatchFlags = NetMatchFlagsRecord{};
  gStandings.netGame = 1;
  SceneId = SCENE_NET_MATCH;
  NetMatchState = NET_MATCH_FINAL_STANDINGS;
  for (int i = 0; i < 3; ++i) RunNetMatchScene();
  ASSERT_EQ(NetMatchState, NET_MATCH_FINAL_STANDINGS);
  SendFromPeer("99,99,0,0,0,0,0");
  ServiceUntil([] { return NetStreams[0].departed == 1; });
  for (int i = 0; i < 5; ++i) RunNetMatchScene();
  EXPECT_EQ(NetLink.ended, NET_LINK_PEER_LEFT);
  EXPECT_EQ(SceneId, SCENE_NET_MATCH);
  EXPECT_EQ(NetMatchFlags.leaving, 1) << "no notice: the standings went on as if nothing happened";
  headless::DumpScreen("netplay_peer_left_at_standings");
  WaitMilliseconds(3100);
  RunNetMatchScene();
  EXPECT_EQ(SceneId, SCENE_TITLE);
}
