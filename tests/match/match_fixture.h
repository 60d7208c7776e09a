// Shared set-up of the match tests: the game's own start-up run headless in
// the laid-out game folder (stand-in assets), a seeded two-seat match, and
// the checks that must hold after every step of a hand.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rules/tile_codes.h"

#include <gtest/gtest.h>

// Resets the frame's and the match's globals and starts the game headless in
// HZ_GAME_DIR; 0 on success.
int StartGameHeadless();
void StopGame();

// The rules modules' own records as a fresh run has them, and the match's
// hooks installed; a match set-up calls it after the match resets.
void ResetRulesRecords();

// Both random generators seeded, a two-seat match set up to start on the next
// RunMatchScene: seat 1 character 1, seat 2 character 6, watch mode or not.
void SetUpTwoSeatMatch(uint32_t seed, bool watch);

// One step of the match scene; an item screen waiting for the player is
// confirmed with nothing chosen, as a player who owns nothing would.
void StepMatch();

// Steps RunMatchScene until the sub-state is one of the given values or the
// step limit is reached; returns the steps taken (-1 at the limit).
int StepMatchUntil(std::initializer_list<int32_t> states, int limit);

// Every per-step invariant of a two-seat hand in play; failures are added to
// `problems` with the step number.
void CheckTwoSeatInvariants(int step, std::vector<std::string>& problems);

// Checks both tables' invariants share; failures go to `fail`.
using FailFn = std::function<void(const std::string&)>;
// Every plain tile code counted four times, WALL_TILES in all.
void CheckTileTotals(const std::vector<int>& counts, const FailFn& fail);
// The broadcast values both tables write agree in every copy (the call
// options only outside a robbed kan, whose ron offer reaches one menu).
void CheckBroadcastCopies(const FailFn& fail);

// What a soak follows from step to step to judge turns and win flags: the
// live-wall read position and kan count at the last discard, and whether the
// last kan's replacement tile is still the declarer's fresh draw.
struct TurnWatch {
  int32_t discards = 0;
  int32_t readAtDiscard = 0;
  int32_t kansAtDiscard = 0;
  int32_t reads = 0;
  int32_t kans = 0;
  bool replacementFresh = false;  // no draw or discard since the last kan
  bool addedKanOpen = false;      // ... and that kan was an added one
  bool winChecked = false;
};
// Call after every step of a hand on either table: no discard is followed by
// a turn without a draw, and a win lists the replacement-tile yaku only for
// the declarer's tsumo right after its kan and the robbing yaku only for a
// ron on an added kan.
void CheckTurnsAndWinFlags(TurnWatch& w, const FailFn& fail);

// What a soak follows to judge the computer's play on either table, with
// the figures of the run: hands that ended in a win or an exhaustive draw,
// riichi declarations, riichi wins and those among them with ippatsu.
struct ComputerPlayWatch {
  std::array<uint8_t, 5> riichi{};            // per seat, as the last step left it
  std::array<int32_t, 5> drawsSinceRiichi{};
  int32_t reads = 0;
  int32_t lastState = 0;
  uint64_t lastTurn = 0;  // acting seat, phase, discards and draws of the last step
  int stalledSteps = 0;
  int wins = 0;
  int draws = 0;
  int riichiDeclared = 0;
  int riichiWins = 0;
  int ippatsuWins = 0;
};
// Call after every step of a watch-mode match: no false win (every seat is
// the computer's), every riichi closed and waiting after its discard, no
// ippatsu once the riichi seat has drawn twice, no own turn that stands
// still (a refused discard), and at most 23 discards in a seat's river.
void CheckComputerPlay(ComputerPlayWatch& w, const FailFn& fail);
// One line of the figures: "hands H, draws D, wins W, riichi R, riichi wins
// RW, with ippatsu I (P%)".
std::string ComputerPlayFigures(const ComputerPlayWatch& w);

// Per-code tile totals over hands, the current tile (while it is held),
// melds, uncalled river entries and the live and dead wall.
std::vector<int> CountTableTiles(bool includeCurrent);

// Every page of every lesson chapter drawn once, as the lesson scripts would
// show them between matches (worked examples write the round result).
void ShowEveryLessonPage();

class MatchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(StartGameHeadless(), 0); }
  void TearDown() override { StopGame(); }
};

// Replaces the dealt hand before the first hand starts (call while the
// sub-state is MATCH_NEW_HAND_TWO_SEAT): seat 1 and seat 2 start with the
// given 13 tiles, the live wall yields `draws` first, every other tile of the
// set follows in code order, and seat 1 deals.
void RigTwoSeatHand(const std::vector<TileCode>& hand1, const std::vector<TileCode>& hand2,
                    const std::vector<TileCode>& draws);

// Input fed one action per presented frame (modal loops included).
namespace script {
void Clear();
void Idle(int frames);
void PointAt(int x, int y);     // move, then two frames for the hover to land
void PressReturn();             // held for one polled frame
void RightClick();
void HoldClick(int frames);     // the left button held that many frames, as a person clicks
void PressKeyOnce(int keyCode);
bool Done();
void Then(std::function<void()> check);  // runs at its frame
// Runs until the script is used up or stop() holds; false at the limit.
bool RunUntil(const std::function<bool()>& stop, int limit = 4000);
// Runs RunMatchScene until the script is used up (and `settle` frames more);
// false when `limit` calls did not use it up.
bool Run(int limit = 4000, int settle = 0);
}  // namespace script

// Puts a copy of `code` at dead-wall slot `slot` (124..135) by swapping it
// with the last live-wall slot that holds one, then rereads the dead wall.
// Call after a rig, on either table.
void PlaceInDeadWall(int slot, TileCode code);

// Screen centre of a hand slot button (3..15) and of seat 1's drawn tile.
int HandSlotX(int slot);
constexpr int kHandRowY = 545;
constexpr int kDrawnTileX = 582;  // seat 1's drawn tile, no melds

// Seat 1's turn-menu and claim-menu buttons (a point inside each).
constexpr int kRiichiButton[2] = {755, 570};
constexpr int kKanButton[2] = {755, 490};
constexpr int kTsumoButton[2] = {755, 530};
constexpr int kChiButton[2] = {747, 460};
constexpr int kPonButton[2] = {747, 500};
constexpr int kClaimKanButton[2] = {747, 540};
constexpr int kRonButton[2] = {747, 420};

// A seat-2 hand of honour triplets and two pairs: it keeps every honour it
// holds, throws away each suit tile it draws, and declares riichi at once.
inline const std::vector<TileCode> kHonourHand = {31, 31, 31, 33, 33, 33, 35, 35, 35, 37, 37, 41, 41};
