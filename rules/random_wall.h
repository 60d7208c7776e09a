// The game's own random generator and the wall builders that shuffle with it.
//
// The generator is a C-run-time-style linear congruential generator with a
// 15-bit range (0..32767). It is ours, not the platform's rand(): the
// platform's range differs, and a fixed seed must give the same walls on every
// machine.
#pragma once

#include <array>
#include <cstdint>

#include "rules/tile_codes.h"

// --- Generator ---------------------------------------------------------------
inline constexpr int GAME_RAND_MAX = 32767;

void SeedGameRandom(uint32_t seed);  // fixed seeds for tests and headless runs
void SeedRandomAtStartup();          // seeds from the calendar time in seconds
int GameRand();                      // 0..32767
int GetRandomFraction(int n);        // GameRand() / 32767.0 * n, truncated: 0..n

// --- Tile sets and the master wall ------------------------------------------
using TileSet = std::array<TileCode, WALL_TILES>;
const TileSet& StandardTileSet();     // four of each code, in code order
const TileSet& RedFiveTileSet();      // the fourth five of each suit is its red copy
const TileSet& SpecialCopyTileSet();  // per code: three special copies, then the plain one

// The wall the builders write; the deals read it and copy it into the module
// copies. Slots 0..51 are the starting hands (13 per seat), the live wall
// starts at 26 (two seats) or 52 (four seats), 124..127 are the kan
// replacement tiles and 128..135 the dora indicators.
extern TileSet gMasterWall;

inline constexpr int MAX_CHOSEN_TILES = 14;
// Filled by the stacked-wall callers: clear, append the picks, set the count
// (count and appends in either order). The builder uses the first
// min(count, listed) picks.
struct ChosenTileList {
  std::array<TileCode, MAX_CHOSEN_TILES> tiles{};
  int32_t listed = 0;  // picks appended
  int32_t count = 0;   // n, the picks to place
};
extern ChosenTileList gChosenTiles;

// Per code 1..43: copies already placed elsewhere (stacked in front, dealt).
using PlacedTileCounts = std::array<int32_t, TILE_COUNT_CELLS>;
extern PlacedTileCounts gPlacedTileCounts;

inline constexpr int NUMBER_DECK_SIZE = 9;
extern std::array<int32_t, NUMBER_DECK_SIZE> gNumberDeck;

// --- Builders ----------------------------------------------------------------
void ShuffleStandardWall();
void ShuffleRedFiveWall();
void ShuffleSpecialCopyWall();
// Turns an already built plain master wall into a special-copy one: of each
// code's four copies one, chosen at random, stays plain and the others are
// marked, so a wall laid out for another purpose keeps the special copies.
void MarkSpecialCopiesInMasterWall();
// The chosen tiles in front (last chosen first), the rest of the standard set
// shuffled behind. A pick the standard set cannot supply (not a plain tile,
// or a fifth copy) is dropped, so the wall always holds four of every code.
void BuildWallWithChosenTiles();
// The tiles not yet placed, shuffled, into slots 0..m-1; slots m..135 keep
// what they held.
void BuildWallFromUnusedTiles();
void ShuffleNumberDeck();

// --- Accessors ---------------------------------------------------------------
void ClearChosenTiles();
void SetChosenCount(int32_t n);        // held to 0..14
void AppendChosenTile(TileCode code);  // ignored once 14 are listed
void ClearPlacedTileCounts();
void AddPlacedTile(TileCode code);     // special copies count as their plain code
int32_t ReadNumberDeck(int32_t index); // 0 outside 0..8
TileCode ReadMasterWallSlot(int32_t slot);  // 0 outside 0..135

// Copies the master wall into every module copy (BroadcastWallTile per slot).
void BroadcastMasterWall();
// Master-wall slot of a seat's k-th starting tile (seat 1..4, k 0..12).
constexpr int StartingHandSlot(int seat, int k) { return (seat - 1) * HAND_SLOTS + k; }
