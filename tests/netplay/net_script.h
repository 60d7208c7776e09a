// Scripted network hands for the test peers: a given wall and dice for the
// host's deal, and each side's moves.
//
// A wall names the tiles that matter and leaves the rest to a fixed mix of
// what is left of the set (four of each code):
//
//   "1: 123m 456p 789s 1155z  2: 19m 19p 19s 1234567z  draws: 5z 3m 7z  dead: 1m 2m  dice: 0 3"
//
//   k:      network seat k's hand, in the wall's slots 13(k-1)..13k-1
//   draws:  the live wall from the first draw on, in the order it is drawn
//           (two seats: host, client, host, ... while nobody calls)
//   dead:   slots 124 on: the four kan replacements, then the dora indicators
//   dice:   the two dice, 0..5 each (the host deals; the sum picks the dealer)
//   tiles:  digits then a suit letter: m 1..9, s 11..19, p 21..29,
//           z 1..7 East South West North white green red
//
// A move script is the moves of one side in the order it makes them:
//
//   d5m      discard 5m (the drawn tile when it is one, else the hand's)
//   r5m      riichi, discarding 5m
//   k5m      kan of 5m on this side's turn (closed or added)
//   tsumo    win on this side's draw
//   chi      chi with the first partners that fit; chi:34m names them
//   pon  kan  ron  pass    the answer to the peer's callable discard
//   items:fog,stack,exchange   the items chosen before the hand; exchange/19m
//            swaps the hand's 1m and 9m with the wall on the exchange page
//   *        the policy's choice this once
//   move*N   the move N times (dd*9: nine discards of the drawn tile)
//   dd       discard the drawn tile
//
// While moves are left a callable discard the script does not answer is
// passed (a call it did not name would throw the rest off); once they are
// spent the policy plays on. A move asked at the wrong kind of choice is a
// fault: counted, and the policy plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netplay/net_match.h"

struct ScriptedWall {
  TileCode wall[WALL_TILES] = {};
  int32_t dice[2] = {0, 0};
};

// False with the reason on a bad text or a fifth copy of a code.
bool ParseScriptedWall(const std::string& text, int seats, ScriptedWall& out, std::string& error);

struct MoveScript {
  struct Move {
    int32_t kind = NET_SCRIPT_POLICY;
    TileCode tiles[2] = {};
    std::vector<int32_t> items;  // items: ids
    std::vector<TileCode> exchange;  // the hand's tiles the start exchange swaps
  };
  std::vector<Move> moves;
  size_t next = 0;
  int faults = 0;
  std::string lastFault;
};

bool ParseMoveScript(const std::string& text, MoveScript& out, std::string& error);
// The move for this choice (NetScriptAsk).
NetScriptedMove NextScriptedMove(MoveScript& script, int32_t ask);
// The items the next move chooses, if it is an items move (taken then),
// and the tiles its start exchange swaps.
bool NextScriptedItems(MoveScript& script, std::vector<int32_t>& items, std::vector<TileCode>& exchange);
