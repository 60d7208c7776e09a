// The scripted deal and move texts the network test peers play from.
#include "tests/netplay/net_script.h"

#include <gtest/gtest.h>

#include <array>

#include "story/shop.h"

// 2z is 29 + 4 = 33, 9p is 29, 5s is 15, 7z is 43, 3s is 13, 4m is 4 and 6p is 26. The second hand
// starts at 13, and draws start at 26 or 52 depending on the seat count.
TEST(NetScriptedWall, SeatsDrawsAndDeadWallLandInTheirSlotsAndTheSetStaysWhole) {
  struct Case { int seats; int secondHand, firstDraw; };
  for (const Case c : {Case{2, 13, 26}, Case{4, 13, 52}}) {
    ScriptedWall w;
    std::string error;
    ASSERT_TRUE(ParseScriptedWall("1: 111m 2z  2: 9p 5s  draws: 7z 3s  dead: 4m 6p  dice: 2 5", c.seats, w, error))
        << error;
    EXPECT_EQ((std::array<TileCode, 4>{w.wall[0], w.wall[2], w.wall[3], w.wall[c.secondHand]}),
              (std::array<TileCode, 4>{1, 1, 33, 29}));
    EXPECT_EQ(w.wall[c.secondHand + 1], 15);
    EXPECT_EQ(w.wall[c.firstDraw], 43);
    EXPECT_EQ(w.wall[c.firstDraw + 1], 13);
    EXPECT_EQ(w.wall[124], 4);
    EXPECT_EQ(w.wall[125], 26);
    EXPECT_EQ(w.dice[0], 2);
    EXPECT_EQ(w.dice[1], 5);
    int count[TILE_COUNT_CELLS] = {};
    // Four of every kind shows that the filler used exactly the leftover tiles.
    for (TileCode t : w.wall) ++count[t];
    for (TileCode t : ALL_TILE_KINDS) EXPECT_EQ(count[t], 4) << "tile " << t;
  }
}

TEST(NetScriptedWall, BadTextsAreRefusedWithTheirReason) {
  // Refused in order: a fifth 1m, digit 0, 8z, seat 3 with two seats, fourteen tiles in one hand,
  // a die of 6, a single die, an unknown section, and a tile before any section.
  for (const char* text : {"1: 11111m", "1: 0m", "1: 8z", "3: 1m", "1: 12345678912345m", "dice: 6 1", "dice: 1",
                           "hand: 1m", "1m"}) {
    ScriptedWall w;
    std::string error;
    EXPECT_FALSE(ParseScriptedWall(text, 2, w, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(NetMoveScript, MovesAnswerTheirOwnKindOfChoiceAndAnUnnamedCallIsPassed) {
  MoveScript s;
  std::string error;
  ASSERT_TRUE(ParseMoveScript("items:fog,exchange/19m dd*2 r5p chi:34m d9s", s, error)) << error;
  std::vector<int32_t> items;
  std::vector<TileCode> exchange;
  ASSERT_TRUE(NextScriptedItems(s, items, exchange));
  EXPECT_EQ(items, (std::vector<int32_t>{ITEM_FOG, ITEM_START_EXCHANGE}));
  EXPECT_EQ(exchange, (std::vector<TileCode>{1, 9}));
  // The next move is dd, which does not answer a claim, so it is passed and stays next.
  EXPECT_EQ(NextScriptedMove(s, NET_ASK_CLAIM).kind, NET_SCRIPT_PASS);  // not named: passed, nothing taken
  const NetScriptedMove dd = NextScriptedMove(s, NET_ASK_TURN);
  EXPECT_EQ(dd.kind, NET_SCRIPT_DISCARD);
  EXPECT_EQ(dd.tiles[0], 0);
  EXPECT_EQ(NextScriptedMove(s, NET_ASK_TURN).kind, NET_SCRIPT_DISCARD);
  const NetScriptedMove riichi = NextScriptedMove(s, NET_ASK_TURN);
  EXPECT_EQ(riichi.kind, NET_SCRIPT_RIICHI);
  EXPECT_EQ(riichi.tiles[0], 25);
  // A chi asked on this side's turn is a fault; it waits for its claim.
  EXPECT_EQ(NextScriptedMove(s, NET_ASK_TURN).kind, NET_SCRIPT_POLICY);
  // The chi is not consumed, so the following claim takes it.
  EXPECT_EQ(s.faults, 1);
  const NetScriptedMove chi = NextScriptedMove(s, NET_ASK_CLAIM);
  EXPECT_EQ(chi.kind, NET_SCRIPT_CHI);
  EXPECT_EQ(chi.tiles[0], 3);
  EXPECT_EQ(chi.tiles[1], 4);
  EXPECT_EQ(NextScriptedMove(s, NET_ASK_AFTER_CALL).tiles[0], 19);
  // Spent: the policy plays on.
  EXPECT_EQ(NextScriptedMove(s, NET_ASK_CLAIM).kind, NET_SCRIPT_POLICY);
  EXPECT_EQ(NextScriptedMove(s, NET_ASK_TURN).kind, NET_SCRIPT_POLICY);
}

TEST(NetMoveScript, UnknownMovesAndItemsAreRefused) {
  // Refused in order: unknown prefix, digit 0, one chi partner, unknown item, empty items, slash
  // on a non-exchange item, zero repeat, and an r word with no tile.
  for (const char* text : {"x5m", "d0m", "chi:3m", "items:wings", "items:", "items:fog/1m", "dd*0", "ronn"}) {
    MoveScript s;
    std::string error;
    EXPECT_FALSE(ParseMoveScript(text, s, error)) << text;
  }
}
