// The game's random generator and the wall builders.
#include "rules/random_wall.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "rules/match_state.h"

TileSet gMasterWall{};
ChosenTileList gChosenTiles;
PlacedTileCounts gPlacedTileCounts{};
std::array<int32_t, NUMBER_DECK_SIZE> gNumberDeck{};

namespace {

uint32_t gRandState = 1;

// Seeded before main, as the game always was; tests and headless runs reseed.
[[maybe_unused]] const bool gSeededAtStartup = (SeedRandomAtStartup(), true);

constexpr TileSet MakeStandardSet() {
  TileSet s{};
  int n = 0;
  for (TileCode c : ALL_TILE_KINDS)
    for (int k = 0; k < 4; ++k) s[n++] = c;
  return s;
}

constexpr TileSet MakeRedFiveSet() {
  TileSet s = MakeStandardSet();
  s[19] = 205;  // the fourth 5 of each suit
  s[55] = 215;
  s[91] = 225;
  return s;
}

constexpr TileSet MakeSpecialCopySet() {
  TileSet s{};
  int n = 0;
  for (TileCode c : ALL_TILE_KINDS) {
    for (int k = 0; k < 3; ++k) s[n++] = c + SPECIAL_COPY_OFFSET;
    s[n++] = c;
  }
  return s;
}

constexpr TileSet kStandardSet = MakeStandardSet();
constexpr TileSet kRedFiveSet = MakeRedFiveSet();
constexpr TileSet kSpecialCopySet = MakeSpecialCopySet();
constexpr std::array<int32_t, NUMBER_DECK_SIZE> kNumberDeckValues = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// The shuffle every builder uses: for k = 1..n-1, swap element k with element
// GetRandomFraction(k + 1) mod (k + 1). The mod folds the rare result k + 1
// back to 0. The order of draws is part of what a seed reproduces.
template <typename T>
void ShuffleSequence(T* first, int n) {
  for (int k = 1; k < n; ++k) {
    const int i = k + 1;
    std::swap(first[k], first[GetRandomFraction(i) % i]);
  }
}

void ShuffleSetIntoMaster(const TileSet& set) {
  TileSet work = set;
  ShuffleSequence(work.data(), WALL_TILES);
  gMasterWall = work;
}

}  // namespace

void SeedGameRandom(uint32_t seed) { gRandState = seed; }

void SeedRandomAtStartup() { SeedGameRandom(static_cast<uint32_t>(std::time(nullptr))); }

int GameRand() {
  gRandState = gRandState * 214013u + 2531011u;
  return static_cast<int>((gRandState >> 16) & 0x7FFF);
}

int GetRandomFraction(int n) {
  return static_cast<int>(GameRand() / static_cast<double>(GAME_RAND_MAX) * n);
}

const TileSet& StandardTileSet() { return kStandardSet; }
const TileSet& RedFiveTileSet() { return kRedFiveSet; }
const TileSet& SpecialCopyTileSet() { return kSpecialCopySet; }

void ShuffleStandardWall() { ShuffleSetIntoMaster(kStandardSet); }
void ShuffleRedFiveWall() { ShuffleSetIntoMaster(kRedFiveSet); }
void ShuffleSpecialCopyWall() { ShuffleSetIntoMaster(kSpecialCopySet); }

void MarkSpecialCopiesInMasterWall() {
  for (TileCode c : ALL_TILE_KINDS) {
    std::array<int, 4> slots{};
    int n = 0;
    for (int i = 0; i < WALL_TILES && n < 4; ++i)
      if (gMasterWall[i] == c) slots[n++] = i;
    if (n == 0) continue;
    const int plain = GetRandomFraction(n) % n;
    for (int k = 0; k < n; ++k)
      if (k != plain) gMasterWall[slots[k]] = c + SPECIAL_COPY_OFFSET;
  }
}

void BuildWallWithChosenTiles() {
  // Take one copy of each pick out of the standard set. A pick the set cannot
  // supply (not a plain tile, or a fifth copy of a code) would make the
  // removal search forever; it is dropped instead, so the wall stays whole.
  std::array<int32_t, TILE_COUNT_CELLS> left{};
  for (TileCode c : ALL_TILE_KINDS) left[c] = 4;
  const int n = std::min(std::clamp<int32_t>(gChosenTiles.count, 0, MAX_CHOSEN_TILES),
                         std::clamp<int32_t>(gChosenTiles.listed, 0, MAX_CHOSEN_TILES));
  std::array<TileCode, MAX_CHOSEN_TILES> front{};
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const TileCode c = gChosenTiles.tiles[i];
    if (!IsPlainTile(c) || left[c] == 0) continue;
    --left[c];
    front[kept++] = c;
  }

  // The rest in ascending code order, shuffled, behind the picks; the picks
  // go in front one by one, so the last pick ends up first.
  TileSet work{};
  int m = kept;
  for (TileCode c : ALL_TILE_KINDS)
    for (int k = 0; k < left[c]; ++k) work[m++] = c;
  ShuffleSequence(work.data() + kept, WALL_TILES - kept);
  for (int i = 0; i < kept; ++i) work[i] = front[kept - 1 - i];
  gMasterWall = work;
}

void BuildWallFromUnusedTiles() {
  TileSet work{};
  int m = 0;
  for (TileCode c : ALL_TILE_KINDS) {
    const int remaining = std::clamp(4 - gPlacedTileCounts[c], 0, 4);
    for (int k = 0; k < remaining; ++k) work[m++] = c;
  }
  ShuffleSequence(work.data(), m);
  std::copy(work.begin(), work.begin() + m, gMasterWall.begin());
}

void ShuffleNumberDeck() {
  std::array<int32_t, NUMBER_DECK_SIZE> work = kNumberDeckValues;
  ShuffleSequence(work.data(), NUMBER_DECK_SIZE);
  gNumberDeck = work;
}

void ClearChosenTiles() { gChosenTiles = {}; }

void SetChosenCount(int32_t n) { gChosenTiles.count = std::clamp<int32_t>(n, 0, MAX_CHOSEN_TILES); }

void AppendChosenTile(TileCode code) {
  if (gChosenTiles.listed < 0 || gChosenTiles.listed >= MAX_CHOSEN_TILES) return;
  gChosenTiles.tiles[gChosenTiles.listed++] = code;
}

void ClearPlacedTileCounts() { gPlacedTileCounts.fill(0); }

void AddPlacedTile(TileCode code) {
  const TileCode c = PlainCode(code);
  if (IsPlainTile(c)) ++gPlacedTileCounts[c];
}

int32_t ReadNumberDeck(int32_t index) {
  return index >= 0 && index < NUMBER_DECK_SIZE ? gNumberDeck[index] : 0;
}

TileCode ReadMasterWallSlot(int32_t slot) {
  return slot >= 0 && slot < WALL_TILES ? gMasterWall[slot] : 0;
}

void BroadcastMasterWall() {
  for (int slot = 0; slot < WALL_TILES; ++slot) BroadcastWallTile(gMasterWall[slot], slot);
}
