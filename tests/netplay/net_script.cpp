/*
 * Parses the text scripts that drive network test peers into a fixed wall with dice and into a
 * list of moves, then hands those moves out one at a time. ParseScriptedWall puts each named tile
 * in a slot range picked by its section header, then fills every unnamed slot from the tiles left
 * in the set. ParseMoveScript turns each word into a Move, copying it for a repeat count.
 * NextScriptedMove and NextScriptedItems share the script's `next` cursor. An items move is only
 * taken by NextScriptedItems: NextScriptedMove faults it on a turn and passes it on a claim.
 */
#include "tests/netplay/net_script.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "rules/random_wall.h"
#include "story/shop.h"

namespace {

// The live wall ends just before this slot: "draws" fill up to it, and "dead" fills from it to
// WALL_TILES.
constexpr int kFirstDeadSlot = 124;

// Returns 0 for a digit outside the suit's range or an unknown suit letter; for example '7','z'
// gives 29 + 14 = 43, while '8','z' gives 0.
TileCode TileOf(char digit, char suit) {
  const int n = digit - '0';
  switch (suit) {
    case 'm': return n >= 1 && n <= 9 ? n : 0;
    case 's': return n >= 1 && n <= 9 ? 10 + n : 0;
    case 'p': return n >= 1 && n <= 9 ? 20 + n : 0;
    case 'z': return n >= 1 && n <= 7 ? 29 + 2 * n : 0;
    default: return 0;
  }
}

// "123m" or "5z": the tiles of one group; empty on a bad group.
std::vector<TileCode> TilesOf(const std::string& group) {
  std::vector<TileCode> out;
  // A group needs at least one digit and its suit letter, so "m" alone is refused.
  if (group.size() < 2) return out;
  const char suit = group.back();
  for (size_t i = 0; i + 1 < group.size(); ++i) {
    const TileCode t = TileOf(group[i], suit);
    // One bad digit empties the whole group, so the caller sees a failure rather than a partial
    // group.
    if (t == 0) return {};
    out.push_back(t);
  }
  return out;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

bool ParseScriptedWall(const std::string& text, int seats, ScriptedWall& out, std::string& error) {
  constexpr int kUnset = -1;
  // Holds the tile named for each slot, or kUnset; the filler only touches slots left unset.
  int place[WALL_TILES];
  for (int& p : place) p = kUnset;
  std::string section;
  // cursor and limit are the slot range of the current section; dice counts the dice values read
  // so far.
  int cursor = 0, limit = 0, dice = 0;
  for (const std::string& w : Words(text)) {
    if (w.back() == ':') {
      section = w.substr(0, w.size() - 1);
      if (section == "draws") {
        // Draws start after every seat's hand: slot 26 with two seats, slot 52 with four.
        cursor = HAND_SLOTS * seats;
        limit = kFirstDeadSlot;
      } else if (section == "dead") {
        cursor = kFirstDeadSlot;
        limit = WALL_TILES;
      } else if (section.size() == 1 && section[0] >= '1' && section[0] < '1' + seats) {
        cursor = HAND_SLOTS * (section[0] - '1');
        limit = cursor + HAND_SLOTS;
      } else if (section != "dice") {
        error = "unknown section " + w;
        return false;
      }
      continue;
    }
    if (section == "dice") {
      // A third value is refused here; a single value is only caught after the loop.
      if (dice >= 2 || w.size() != 1 || w[0] < '0' || w[0] > '5') {
        error = "dice are two values 0..5";
        return false;
      }
      out.dice[dice++] = w[0] - '0';
      continue;
    }
    const std::vector<TileCode> tiles = TilesOf(w);
    // Catches tiles given before any section header, such as a bare "1m".
    if (section.empty() || tiles.empty()) {
      error = "bad tiles " + w;
      return false;
    }
    for (TileCode t : tiles) {
      // A group that runs past its section's range is refused; for example, fourteen tiles in a
      // 13-slot hand.
      if (cursor >= limit) {
        error = "too many tiles in " + section;
        return false;
      }
      place[cursor++] = t;
    }
  }
  // What is left of the set fills the other slots in a fixed mix, so the
  // tiles nobody named do not line up into calls of their own.
  int left[TILE_COUNT_CELLS] = {};
  for (TileCode t : StandardTileSet()) ++left[PlainCode(t)];
  for (int p : place) {
    if (p == kUnset) continue;
    // A count below zero means more copies were named than the set holds, such as "11111m".
    if (--left[p] < 0) {
      error = "a fifth copy of tile " + std::to_string(p);
      return false;
    }
  }
  // The leftover codes, in ascending order, each repeated as many times as it remains.
  std::vector<TileCode> rest;
  for (TileCode c = 1; c < TILE_COUNT_CELLS; ++c)
    for (int k = 0; k < left[c]; ++k) rest.push_back(c);
  // Raises stride past any multiple of the leftover count. With 100 tiles left, stride 37 stays,
  // and the picks are indices 0, 37, 74, then 11 (111 mod 100).
  size_t stride = 37;
  while (!rest.empty() && (rest.size() % stride == 0)) ++stride;
  size_t at = 0;
  // Named slots keep their tile, and `at` advances only on unnamed ones.
  for (int slot = 0; slot < WALL_TILES; ++slot) {
    if (place[slot] != kUnset) {
      out.wall[slot] = place[slot];
      continue;
    }
    out.wall[slot] = rest[at % rest.size()];
    at += stride;
  }
  // out.wall is already filled when this single-die failure returns.
  if (dice == 1) {
    error = "dice are two values 0..5";
    return false;
  }
  return true;
}

bool ParseMoveScript(const std::string& text, MoveScript& out, std::string& error) {
  struct Item { const char* name; int32_t id; };
  constexpr Item kItems[] = {{"han", ITEM_EXTRA_HAN},        {"stack", ITEM_STACKING_CHARM},
                             {"kantile", ITEM_KAN_WANTED_TILE}, {"fog", ITEM_FOG},
                             {"dora", ITEM_DORA_CHANGE},      {"lasttile", ITEM_LAST_TILE_WIN},
                             {"ippatsu", ITEM_IPPATSU_STICK}, {"exchange", ITEM_START_EXCHANGE},
                             {"noexchange", ITEM_NO_EXCHANGE}, {"peek", ITEM_PEEK},
                             {"swap", ITEM_HAND_SWAP},         {"take", ITEM_TAKE_DISCARD}};
  struct Word { const char* word; int32_t kind; };
  constexpr Word kWords[] = {{"tsumo", NET_SCRIPT_TSUMO}, {"chi", NET_SCRIPT_CHI}, {"pon", NET_SCRIPT_PON},
                             {"kan", NET_SCRIPT_CALL_KAN}, {"ron", NET_SCRIPT_RON}, {"pass", NET_SCRIPT_PASS},
                             {"dd", NET_SCRIPT_DISCARD},   {"*", NET_SCRIPT_POLICY}};
  for (std::string w : Words(text)) {
    int repeat = 1;
    // A '*' after the first character is a repeat count: "dd*2" gives "dd" twice. atoi gives 0 on
    // "dd*0" or a non-number, which is refused. A lone "*" is the policy word.
    if (const size_t star = w.find('*'); star != std::string::npos && star > 0) {
      repeat = std::atoi(w.c_str() + star + 1);
      w = w.substr(0, star);
      if (repeat < 1) {
        error = "bad repeat in " + w;
        return false;
      }
    }
    // A Move starts as a policy move with no tiles, so "dd" keeps tile 0.
    MoveScript::Move m;
    bool known = false;
    for (const Word& k : kWords)
      if (w == k.word) m.kind = k.kind, known = true;
    if (!known && w.rfind("items:", 0) == 0) {
      std::istringstream names(w.substr(6));
      for (std::string name; std::getline(names, name, ',');) {
        // Only "exchange" may name tiles after a slash, and the group must parse: "exchange/19m"
        // gives {1, 9}.
        if (const size_t slash = name.find('/'); slash != std::string::npos) {
          m.exchange = TilesOf(name.substr(slash + 1));
          name = name.substr(0, slash);
          if (name != "exchange" || m.exchange.empty()) {
            error = "only the exchange names tiles: " + w;
            return false;
          }
        }
        int32_t id = 0;
        for (const Item& i : kItems)
          if (name == i.name) id = i.id;
        // The code treats an id of 0 as "no match".
        if (id == 0) {
          error = "unknown item " + name;
          return false;
        }
        m.items.push_back(id);
      }
      known = !m.items.empty();
    } else if (!known && w.rfind("chi:", 0) == 0) {
      // "chi:34m" gives partners 3 and 4; "chi:3m" is refused.
      const std::vector<TileCode> partners = TilesOf(w.substr(4));
      if (partners.size() != 2) {
        error = "chi names two partners: " + w;
        return false;
      }
      m.kind = NET_SCRIPT_CHI;
      m.tiles[0] = partners[0];
      m.tiles[1] = partners[1];
      known = true;
    } else if (!known && (w[0] == 'd' || w[0] == 'r' || w[0] == 'k')) {
      // A d, r or k word needs exactly one tile after its letter: "r5p" is riichi on 25. "d0m" and
      // "ronn" are refused.
      const std::vector<TileCode> tile = TilesOf(w.substr(1));
      if (tile.size() == 1) {
        m.kind = w[0] == 'd' ? NET_SCRIPT_DISCARD : w[0] == 'r' ? NET_SCRIPT_RIICHI : NET_SCRIPT_KAN;
        m.tiles[0] = tile[0];
        known = true;
      }
    }
    if (!known) {
      error = "unknown move " + w;
      return false;
    }
    // On failure, out.moves keeps the moves appended before the bad word.
    for (int k = 0; k < repeat; ++k) out.moves.push_back(m);
  }
  return true;
}

NetScriptedMove NextScriptedMove(MoveScript& script, int32_t ask) {
  // A spent script returns the default move, which the tests read as the policy's choice.
  if (script.next >= script.moves.size()) return NetScriptedMove{};
  const MoveScript::Move& m = script.moves[script.next];
  bool fits = false;
  const bool items = !m.items.empty();
  switch (ask) {
    case NET_ASK_TURN:
      // On this side's turn, items moves never fit.
      fits = !items && (m.kind == NET_SCRIPT_DISCARD || m.kind == NET_SCRIPT_RIICHI || m.kind == NET_SCRIPT_KAN ||
                        m.kind == NET_SCRIPT_TSUMO || m.kind == NET_SCRIPT_POLICY);
      break;
    case NET_ASK_CLAIM:
      fits = m.kind == NET_SCRIPT_CHI || m.kind == NET_SCRIPT_PON || m.kind == NET_SCRIPT_CALL_KAN ||
             m.kind == NET_SCRIPT_RON || m.kind == NET_SCRIPT_PASS;
      // A claim the script did not name is passed without moving the cursor or counting a fault.
      if (!fits) return NetScriptedMove{NET_SCRIPT_PASS, {}};
      break;
    case NET_ASK_AFTER_CALL:
      // After a call, a "dd" with tile 0 does not fit.
      fits = !items && (m.kind == NET_SCRIPT_POLICY || (m.kind == NET_SCRIPT_DISCARD && m.tiles[0] != 0));
      break;
    default:
      break;
  }
  // A fault leaves the cursor where it is, so the same move is offered again at the next ask.
  if (!fits) {
    ++script.faults;
    script.lastFault = "move " + std::to_string(script.next) + " asked as " + std::to_string(ask);
    return NetScriptedMove{};
  }
  ++script.next;
  NetScriptedMove out;
  out.kind = m.kind;
  out.tiles[0] = m.tiles[0];
  out.tiles[1] = m.tiles[1];
  return out;
}

bool NextScriptedItems(MoveScript& script, std::vector<int32_t>& items, std::vector<TileCode>& exchange) {
  // Returns false, leaving items and exchange untouched, unless the move at the cursor is an items
  // move; when it is, the cursor moves past it.
  if (script.next >= script.moves.size() || script.moves[script.next].items.empty()) return false;
  items = script.moves[script.next].items;
  exchange = script.moves[script.next++].exchange;
  return true;
}
