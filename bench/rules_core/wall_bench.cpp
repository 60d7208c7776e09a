// Walls built and dealt per second, as a ratio against a baseline run in the
// same process: a standard-library shuffle of the same 136 codes.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "rules/match_state.h"
#include "rules/random_wall.h"
#include "rules/wall_draws.h"

#include "bench/support/per_second.h"

namespace {

volatile int gSink = 0;

// What a hand start does with a wall: copy it into every module, set up the
// dead wall, deal the starting hands and set the read position.
void DealFourSeats() {
  BroadcastMasterWall();
  SetUpDeadWall();
  for (int seat = 1; seat <= 4; ++seat)
    for (int k = 0; k < HAND_SLOTS; ++k) gSeatHands.fourSeat[seat][k] = gMasterWall[StartingHandSlot(seat, k)];
  SetWallReadStart();
  gSink = gSink + gSeatHands.fourSeat[4][12];
}

}  // namespace

int main() {
  BroadcastSeatMode(SEAT_MODE_FOUR);
  SeedGameRandom(1);

  std::mt19937 rng(1);
  TileSet baselineWall = StandardTileSet();
  const double baseline = PerSecond([&] {
    baselineWall = StandardTileSet();
    std::shuffle(baselineWall.begin(), baselineWall.end(), rng);
    gSink = gSink + baselineWall[0];
  });

  const double shuffleOnly = PerSecond([] {
    ShuffleStandardWall();
    gSink = gSink + gMasterWall[0];
  });
  const double standard = PerSecond([] {
    ShuffleStandardWall();
    DealFourSeats();
  });
  const double special = PerSecond([] {
    ShuffleSpecialCopyWall();
    DealFourSeats();
  });
  ClearChosenTiles();
  for (TileCode t : {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 5, 5}) AppendChosenTile(t);
  SetChosenCount(13);
  const double chosen = PerSecond([] {
    BuildWallWithChosenTiles();
    DealFourSeats();
  });

  std::printf("baseline: std::shuffle of 136 codes      %12.0f /s  1.00\n", baseline);
  std::printf("standard wall, shuffle only              %12.0f /s  %.2f\n", shuffleOnly, shuffleOnly / baseline);
  std::printf("standard wall, built and dealt           %12.0f /s  %.2f\n", standard, standard / baseline);
  std::printf("special-copy wall, built and dealt       %12.0f /s  %.2f\n", special, special / baseline);
  std::printf("chosen-tile wall (13 picks), built+dealt %12.0f /s  %.2f\n", chosen, chosen / baseline);
  return 0;
}
