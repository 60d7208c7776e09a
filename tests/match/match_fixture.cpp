/*
 * Runs the game headless on a copy of the game folder and drives a seeded two-seat match one scene
 * step at a time, checking the table between steps. A test starts with StartGameHeadless, sets up
 * a match with SetUpTwoSeatMatch, may rig the wall with RigTwoSeatHand once a new hand is reached,
 * advances with StepMatch or StepMatchUntil, and ends with StopGame. The check functions read the
 * broadcast records after each step; TurnWatch and ComputerPlayWatch carry what was seen between
 * calls, so the same watch must be passed every step. Scripted input is a queue of per-frame
 * actions that the installed frame observer takes one at a time.
 */
#include "match_fixture.h"

#include <algorithm>
#include <deque>
#include <cstdio>
#include <functional>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/scene_entries.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "frame/startup.h"
#include "lessons/lesson_board.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/hand_analysis.h"
#include "rules/kan.h"
#include "rules/random_wall.h"
#include "rules/winning_shape.h"
#include "rules/yaku.h"
#include "story/script_state.h"
#include "support/headless.h"
#include "support/game_folder_copy.h"

namespace {
// Set only when StartUpGame returned 0, so StopGame shuts the kit down only after a start that
// succeeded.
bool gKitUp = false;
}

// Returns -1 when the game folder cannot be set, otherwise StartUpGame's result. Input, fonts,
// scene, catalogues, settings and match state are all reset first, so each test starts from the
// title whatever the previous test left behind. Input is cleared only after a successful start.
int StartGameHeadless() {
  if (SetGameFolder(GameFolderCopy(HZ_GAME_DIR)) != 0) return -1;
  SetHeadlessMode(1);
  FrameInput = FrameInputState{};
  FontSet = FontSetHandles{};
  SceneId = SCENE_TITLE;
  MenuPageId = MENU_TITLE;
  ClearAssetCatalogues();
  ResetImageHandles();
  CurrentBgmRecord = 0;
  GameSettings = GameSettingsRecord{};
  ResetAllMatchState();
  ResetMatchPlayState();
  const int r = StartUpGame();
  gKitUp = r == 0;
  if (gKitUp) headless::ClearInput();
  return r;
}

// The frame observer is detached first, so actions still queued by a script do not run in a later
// test.
void StopGame() {
  gMatchFrameObserver = nullptr;
  if (gKitUp) ShutdownKit();
  gKitUp = false;
}

// Clears every rules-side record, then installs the match hooks again, after the reset.
void ResetRulesRecords() {
  gYakuInputs = YakuInputs{};
  gHandAnalysis = HandAnalysis{};
  gTsumoFlag = {};
  gWinnerSeat = {};
  gYakuList = {};
  gCallOptions = {};
  gMeldCount = {};
  gMeldTiles = {};
  gWaitTable = {};
  gChiPartnerMarks = {};
  gKanCandidateMarks = {};
  gRiichiDiscardMarks = {};
  InstallMatchHooks();
}

// Both random sources take the same seed, so a seed always repeats the same deal. Seat 1 plays
// character 1 and seat 2 character 6. The match is left at its start state; stepping the scene
// runs it from there.
void SetUpTwoSeatMatch(uint32_t seed, bool watch) {
  SeedGameRandom(seed);
  SeedKitRandom(seed);
  ResetAllMatchState();
  ResetMatchPlayState();
  ResetRulesRecords();
  BroadcastSeatMode(SEAT_MODE_TWO);
  BroadcastSeatCharacter(1, 1);
  BroadcastSeatCharacter(6, 2);
  ResetRoundCounters();
  ClearRiichiSticks();
  ClearHonba();
  gMatchProgress.watchMode = watch ? MATCH_WATCH_MODE : 0;
  MatchSubState = MATCH_START_TWO_SEAT;
  SceneId = SCENE_MATCH;
}

// On the item screen, seat 1's choice is marked as made before the scene runs.
void StepMatch() {
  if (MatchSubState == MATCH_ITEM_SCREEN) MatchItemState.chosen[1] = 1;
  RunMatchScene();
}

// Returns how many steps were taken before the sub-state was one of `states`: 0 when it already
// is, 3 when it is reached after three steps. The test comes before each step, so a state first
// reached by the last of `limit` steps still returns -1.
int StepMatchUntil(std::initializer_list<int32_t> states, int limit) {
  for (int step = 0; step < limit; ++step) {
    if (std::find(states.begin(), states.end(), MatchSubState) != states.end()) return step;
    StepMatch();
  }
  return -1;
}

// Counts, per plain code, every tile the two-seat table holds: concealed tiles up to the last
// index, all four slots of all four melds, river entries with codes below 50 or from 200 to 249,
// the current tile when asked, the live wall from the read position to slot 123, the replacement
// slots from 124 plus the kans made up to 127, and slots 128 to 135. With two kans made, slots 126
// and 127 are counted. Codes outside 1 to TILE_COUNT_CELLS-1 after PlainCode are skipped, so empty
// slots holding 0 add nothing.
std::vector<int> CountTableTiles(bool includeCurrent) {
  std::vector<int> n(TILE_COUNT_CELLS, 0);
  auto add = [&](TileCode t) {
    t = PlainCode(t);
    if (t >= 1 && t < TILE_COUNT_CELLS) ++n[t];
  };
  for (int seat = 1; seat <= 2; ++seat) {
    const int last = GetLastConcealedIndex(seat);
    for (int i = 0; i <= last; ++i) add(gSeatHands.twoSeat[seat][i]);
    for (int meld = 1; meld <= 4; ++meld)
      for (int slot = 1; slot <= 4; ++slot) add(gMelds.tiles[seat][meld][slot]);
    for (int k = 1; k <= gTableRivers.twoSeatCount[seat]; ++k) {
      const TileCode t = gTableRivers.twoSeat[seat][k];
      if (t < 50 || (t >= 200 && t < 250)) add(t);
    }
  }
  if (includeCurrent) add(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD));
  const auto& wall = gWall.Read(WallCopy::ROUND_RECORD);
  for (int slot = gRoundRecord.readPosition; slot < 124; ++slot) add(wall[slot]);
  for (int slot = 124 + gRoundRecord.kansMade; slot < 128; ++slot) add(wall[slot]);
  for (int slot = 128; slot < 136; ++slot) add(wall[slot]);
  return n;
}

// Every plain code must count exactly 4 and the sum of all cells must equal WALL_TILES. Each
// failure is reported and checking goes on, so one call can name several codes.
void CheckTileTotals(const std::vector<int>& n, const FailFn& fail) {
  int total = 0;
  for (int c = 0; c < TILE_COUNT_CELLS; ++c) {
    total += n[c];
    if (IsPlainTile(c) && n[c] != 4) fail("code " + std::to_string(c) + " counted " + std::to_string(n[c]));
  }
  if (total != WALL_TILES) fail("tiles counted " + std::to_string(total));
}

// All copies of each listed broadcast set must agree. The call options are compared only while no
// kan is being robbed, since a robbing offer is written to one table's copy alone.
void CheckBroadcastCopies(const FailFn& fail) {
#define HZ_COPIES_EQUAL(set) \
  if (!(set).AllEqual()) fail(#set " copies differ")
  HZ_COPIES_EQUAL(gSeatMode);
  HZ_COPIES_EQUAL(gDealerSeat);
  HZ_COPIES_EQUAL(gSeatCharacter);
  HZ_COPIES_EQUAL(gActingSeat);
  HZ_COPIES_EQUAL(gTurnPhase);
  HZ_COPIES_EQUAL(gSeatIsComputer);
  HZ_COPIES_EQUAL(gScores);
  HZ_COPIES_EQUAL(gSideTotals);
  HZ_COPIES_EQUAL(gRiichiSticks);
  HZ_COPIES_EQUAL(gHonba);
  HZ_COPIES_EQUAL(gRoundsPlayed);
  HZ_COPIES_EQUAL(gRoundNumber);
  HZ_COPIES_EQUAL(gSideWins);
  HZ_COPIES_EQUAL(gPresetDealFlag);
  HZ_COPIES_EQUAL(gSpecialCopyRule);
  HZ_COPIES_EQUAL(gDoraIndicators);
  HZ_COPIES_EQUAL(gIndicatorRevealed);
  HZ_COPIES_EQUAL(gWall);
  HZ_COPIES_EQUAL(gCurrentTile);
  HZ_COPIES_EQUAL(gDiscardCount);
  HZ_COPIES_EQUAL(gScoreDigits);
  HZ_COPIES_EQUAL(gMeldCount);
  HZ_COPIES_EQUAL(gMeldTiles);
  HZ_COPIES_EQUAL(gWaitTable);
  HZ_COPIES_EQUAL(gYakuList);
  HZ_COPIES_EQUAL(gTsumoFlag);
  HZ_COPIES_EQUAL(gWinnerSeat);
  HZ_COPIES_EQUAL(gChiPartnerMarks);
  HZ_COPIES_EQUAL(gKanCandidateMarks);
  HZ_COPIES_EQUAL(gRiichiDiscardMarks);
  if (gYakuInputs.chankan == 0) HZ_COPIES_EQUAL(gCallOptions);
#undef HZ_COPIES_EQUAL
}

// A fall in discards or kans means a new hand and clears the watch. A rise in kans marks the
// replacement draw as fresh and records whether an added kan is open; a rise in discards records
// the read position and kan count at that discard and clears both marks, as does an ordinary draw
// raising the read position.
void CheckTurnsAndWinFlags(TurnWatch& w, const FailFn& fail) {
  const int32_t discards = gDiscardCount.Read(DiscardCountCopy::YAKU);
  const int32_t reads = gRoundRecord.readPosition;
  const int32_t kans = gRoundRecord.kansMade;
  if (discards < w.discards || kans < w.kans) w = TurnWatch{};  // a new hand
  if (kans > w.kans) {
    w.replacementFresh = true;
    w.addedKanOpen = gKanModule.addedKan != 0;
  }
  if (discards > w.discards) {
    w.readAtDiscard = reads;
    w.kansAtDiscard = kans;
    w.replacementFresh = w.addedKanOpen = false;
  }
  if (reads > w.reads) w.replacementFresh = w.addedKanOpen = false;
  w.discards = discards;
  w.reads = reads;
  w.kans = kans;

  // The four-seat turn phase copy is read only during four-seat play, the two-seat copy otherwise.
  const bool playing = MatchSubState == MATCH_PLAY_TWO_SEAT || MatchSubState == MATCH_PLAY_FOUR_SEAT;
  const bool phaseCopy = MatchSubState == MATCH_PLAY_FOUR_SEAT;
  const int32_t phase = gTurnPhase.Read(phaseCopy ? TurnPhaseCopy::FOUR_SEAT_TURN : TurnPhaseCopy::TWO_SEAT_TURN);
  const bool won = gHandEndFlags.twoSeatHandWon || gHandEndFlags.fourSeatHandWon;
  // An own-drawn turn whose reads and kans still equal those at the last discard got its turn
  // without drawing. For example, a discard at read position 40 followed by an own-drawn phase
  // with the read position still 40 fails.
  if (playing && !won && phase == TURN_OWN_DRAWN && discards > 0 && reads == w.readAtDiscard && kans == w.kansAtDiscard)
    fail("a turn after a discard without a draw");

  // The yaku are checked once per win; winChecked is cleared again when play resumes. The
  // replacement-tile yaku needs a tsumo by the kan's declarer with the replacement still fresh;
  // the robbing yaku needs a ron by another seat while an added kan is open.
  if (MatchSubState == MATCH_HAND_WON || MatchSubState == MATCH_DORA_CHANGE) {
    if (w.winChecked) return;
    w.winChecked = true;
    const auto& list = gYakuList.Read(YakuListCopy::YAKU);
    auto listed = [&](int32_t id) { return std::find(list.begin(), list.end(), id) != list.end(); };
    const bool tsumo = gTsumoFlag.Read(TsumoFlagCopy::YAKU) == 1;
    const int32_t winner = gWinnerSeat.Read(WinnerSeatCopy::YAKU);
    if (listed(YAKU_RINNSYANN) && !(tsumo && winner == gKanModule.declarer && w.replacementFresh))
      fail("the replacement-tile yaku on a win that is not the declarer's tsumo after its kan");
    if (listed(YAKU_TYANNKANN) && !(!tsumo && winner != gKanModule.declarer && w.addedKanOpen))
      fail("the robbing yaku on a win that robs no kan");
  } else if (playing) {
    w.winChecked = false;
  }
}

namespace {

bool PlayState(int32_t state) { return state == MATCH_PLAY_TWO_SEAT || state == MATCH_PLAY_FOUR_SEAT; }

// The seat's concealed tiles (all thirteen when it holds no meld) wait on
// some tile.
bool ConcealedTilesWait(int32_t seat) {
  // A null hand row counts as no wait. Codes 1 to 43 are tallied after PlainCode, and any nonzero
  // flag from FindWaitFlags counts as a wait.
  const TileCode* hand = TableHandRow(seat);
  if (hand == nullptr) return false;
  int32_t counts[kCountCells] = {};
  for (int i = 0; i <= GetLastConcealedIndex(seat); ++i) {
    const TileCode t = PlainCode(hand[i]);
    if (t >= 1 && t <= 43) ++counts[t];
  }
  uint8_t waits[kCountCells] = {};
  HandShape shape;
  FindWaitFlags(counts, 0, waits, shape);
  return std::any_of(std::begin(waits), std::end(waits), [](uint8_t f) { return f != 0; });
}

}  // namespace

// Fails on any false-win state. A new riichi is seen when a seat's flag turns from 0 to 1; it must
// come with no meld and a wait in the concealed tiles, and its draw counter restarts at 0. The
// counter rises each time the read position advances on that seat's own drawn turn. A river longer
// than 23 entries fails.
void CheckComputerPlay(ComputerPlayWatch& w, const FailFn& fail) {
  const int32_t state = MatchSubState;
  const bool four = gSeatMode.Read(SeatModeCopy::ROUND_RECORD) == SEAT_MODE_FOUR;
  const int32_t lastSeat = four ? 4 : 2;
  if (state == MATCH_FALSE_WIN) fail("a false win by the computer");

  const int32_t phase = gTurnPhase.Read(four ? TurnPhaseCopy::FOUR_SEAT_TURN : TurnPhaseCopy::TWO_SEAT_TURN);
  const int32_t acting = gActingSeat.Read(four ? ActingSeatCopy::FOUR_SEAT_TURN : ActingSeatCopy::TWO_SEAT_TURN);
  const int32_t reads = gRoundRecord.readPosition;
  if (PlayState(state) && reads > w.reads && phase == TURN_OWN_DRAWN && acting >= 1 && acting <= lastSeat &&
      w.riichi[acting])
    ++w.drawsSinceRiichi[acting];
  w.reads = reads;

  for (int32_t s = 1; s <= lastSeat; ++s) {
    const uint8_t now = gTwoSeatHand.riichi[s];
    if (now && !w.riichi[s]) {
      ++w.riichiDeclared;
      w.drawsSinceRiichi[s] = 0;
      const std::string who = "riichi of seat " + std::to_string(s);
      if (gMeldCount.Read(MeldCountCopy::HAND_ANALYSIS)[s] != 0) fail(who + " with a meld");
      if (!ConcealedTilesWait(s)) fail(who + " without a wait after its discard");
    }
    w.riichi[s] = now;
    const int32_t count = four ? gTableRivers.fourSeatCount[s] : gTableRivers.twoSeatCount[s];
    if (count > 23) fail("seat " + std::to_string(s) + " made " + std::to_string(count) + " discards");
  }

  // The computer answers in the frame it is asked: an own turn that stands
  // still from step to step had its discard refused.
  const bool ownTurn = PlayState(state) && (phase == TURN_OWN_DRAWN || phase == TURN_AFTER_CALL);
  // Packs the acting seat, phase, discard count, reads and kans into one key by shifts. The same
  // key on consecutive own-turn steps counts as a stall, and three in a row fail.
  const uint64_t turn = (static_cast<uint64_t>(acting) << 56) ^ (static_cast<uint64_t>(phase) << 48) ^
                        (static_cast<uint64_t>(gDiscardCount.Read(DiscardCountCopy::YAKU)) << 24) ^
                        static_cast<uint64_t>(reads) ^ (static_cast<uint64_t>(gRoundRecord.kansMade) << 40);
  w.stalledSteps = ownTurn && turn == w.lastTurn ? w.stalledSteps + 1 : 0;
  w.lastTurn = turn;
  if (w.stalledSteps >= 3) fail("seat " + std::to_string(acting) + "'s turn stands still: a refused discard");

  // Hands, draws and wins are tallied only on the step where the sub-state changes, so a state
  // held for several steps counts once.
  if (state != w.lastState) {
    if (state == MATCH_EXHAUSTED) ++w.draws;
    if (state == MATCH_HAND_WON) {
      ++w.wins;
      const int32_t winner = gWinnerSeat.Read(WinnerSeatCopy::YAKU);
      const auto& list = gYakuList.Read(YakuListCopy::YAKU);
      const bool ippatsu = std::find(list.begin(), list.end(), YAKU_IPPATU) != list.end();
      if (winner >= 1 && winner <= lastSeat && w.riichi[winner]) {
        ++w.riichiWins;
        if (ippatsu) ++w.ippatsuWins;
        // The riichi draw counter is 0 at the declaration and 1 after the next own draw, so
        // ippatsu passes up to then; after a second own draw it reads 2 and ippatsu fails.
        if (ippatsu && w.drawsSinceRiichi[winner] >= 2)
          fail("ippatsu for seat " + std::to_string(winner) + " after " +
               std::to_string(w.drawsSinceRiichi[winner]) + " draws since its riichi");
      } else if (ippatsu) {
        fail("ippatsu without riichi");
      }
    }
  }
  w.lastState = state;
}

std::string ComputerPlayFigures(const ComputerPlayWatch& w) {
  // The share is 0 when there are no riichi wins, so nothing is divided by zero; snprintf cuts the
  // line at 200 bytes.
  const double share = w.riichiWins > 0 ? 100.0 * w.ippatsuWins / w.riichiWins : 0.0;
  char line[200];
  std::snprintf(line, sizeof line, "hands %d, draws %d, wins %d, riichi %d, riichi wins %d, with ippatsu %d (%.1f%%)",
                w.wins + w.draws, w.draws, w.wins, w.riichiDeclared, w.riichiWins, w.ippatsuWins, share);
  return line;
}

// Each problem is prefixed with its step number. Tile totals are checked only during play while
// the hand has not ended, and the current tile counts only while it is held.
void CheckTwoSeatInvariants(int step, std::vector<std::string>& problems) {
  auto fail = [&](const std::string& what) { problems.push_back("step " + std::to_string(step) + ": " + what); };
  const int32_t phase = gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN);
  const int32_t seat = gActingSeat.Read(ActingSeatCopy::TWO_SEAT_TURN);
  if (MatchSubState == MATCH_PLAY_TWO_SEAT) {
    if (phase < TURN_OWN_DRAWN || phase > TURN_DRAW_NEXT) fail("turn phase " + std::to_string(phase));
    if (seat < 1 || seat > 2) fail("acting seat " + std::to_string(seat));
  }

  const bool ended = gHandEndFlags.twoSeatHandWon || gHandEndFlags.twoSeatWallExhausted;
  if (!ended && MatchSubState == MATCH_PLAY_TWO_SEAT) {
    // The current tile is held while its seat chooses a discard, and by a
    // kan's declarer while a robbing win is offered.
    const bool held = phase == TURN_OWN_DRAWN || phase == TURN_AFTER_CALL ||
                      (phase == TURN_CLAIMS && gYakuInputs.chankan == 1);
    CheckTileTotals(CountTableTiles(held), fail);
  }

  const int32_t discards = gDiscardCount.Read(DiscardCountCopy::TWO_SEAT_TABLE);
  if (discards > TWO_SEAT_DISCARD_LIMIT) fail("discards past the limit");
  // The frame of the 36th discard hands the hand to the exhaustive draw, so
  // play never goes on with 36 discards made and nobody wins on the 36th.
  if (discards == TWO_SEAT_DISCARD_LIMIT && MatchSubState == MATCH_PLAY_TWO_SEAT)
    fail("the 36th discard did not end the hand");
  if (discards == TWO_SEAT_DISCARD_LIMIT && (MatchSubState == MATCH_HAND_WON || MatchSubState == MATCH_DORA_CHANGE))
    fail("a win on the 36th discard");

  // Every copy of a broadcast value agrees, except where the game writes
  // only some copies on purpose:
  //  - the offered tile: the two-seat claim copy is written only under the
  //    special-copy rule, where it keeps the plain code;
  //  - the call options: a robbed kan's ron offer goes to the claim menu of
  //    the table in play only;
  //  - rounds played: counted from 0 by the progression and the yaku, from
  //    1 by the two table drawings (two sets, checked against each other).
  // The riichi sticks need none: the two-seat drawing shows ten or more as 9
  // without storing 9 in its copy.
  CheckBroadcastCopies(fail);
  if (!gPresetDealTable.AllEqual()) fail("gPresetDealTable copies differ");
  // The two-seat table's round number runs one ahead of the rounds played counted by the
  // progression.
  if (gRoundNumber.Read(RoundNumberCopy::TWO_SEAT_TABLE) != gRoundsPlayed.Read(RoundsPlayedCopy::MATCH_PROGRESS) + 1)
    fail("round number is not rounds played + 1");

  // The tables' riichi copies move together.
  for (int s = 1; s <= 2; ++s) {
    if (gTwoSeatHand.riichi[s] != gHandAnalysis.riichi[s] || gTwoSeatHand.riichi[s] != gYakuInputs.riichi[s])
      fail("riichi copies of seat " + std::to_string(s) + " differ");
  }
}

// The wall is laid out as hand1, then hand2, then the draws, then the remaining copies of each
// kind in ALL_TILE_KINDS order. Seat 1 takes the first HAND_SLOTS slots and seat 2 the next
// HAND_SLOTS, so each hand needs HAND_SLOTS tiles for the draws to follow them. A fifth copy is
// flagged but still taken. Both hands are sorted, the dead wall is set up and seat 1 deals.
void RigTwoSeatHand(const std::vector<TileCode>& hand1, const std::vector<TileCode>& hand2,
                    const std::vector<TileCode>& draws) {
  std::vector<int> left(TILE_COUNT_CELLS, 0);
  for (TileCode c : ALL_TILE_KINDS) left[c] = 4;
  std::vector<TileCode> wall;
  auto take = [&](TileCode c) {
    EXPECT_GT(left[c], 0) << "fifth copy of " << c;
    --left[c];
    wall.push_back(c);
  };
  for (TileCode c : hand1) take(c);
  for (TileCode c : hand2) take(c);
  for (TileCode c : draws) take(c);
  for (TileCode c : ALL_TILE_KINDS)
    while (left[c] > 0) take(c);
  for (int slot = 0; slot < WALL_TILES; ++slot) BroadcastWallTile(wall[slot], slot);
  for (int k = 0; k < HAND_SLOTS; ++k) {
    gSeatHands.twoSeat[1][k] = wall[k];
    gSeatHands.twoSeat[2][k] = wall[HAND_SLOTS + k];
  }
  SortTwoSeatHand(1);
  SortTwoSeatHand(2);
  SetUpDeadWall();
  BroadcastDealerSeat(1);
}

// Searches the live wall down from slot 123 for the last copy of `code`, swaps it with `slot`,
// broadcasts both slots and sets up the dead wall again. When no copy is found the ASSERT returns
// before any change.
void PlaceInDeadWall(int slot, TileCode code) {
  WallSlots wall = gWall.Read(WallCopy::ROUND_RECORD);
  int from = 123;
  while (from >= 0 && wall[from] != code) --from;
  ASSERT_GE(from, 0) << "no " << code << " left in the live wall";
  std::swap(wall[from], wall[slot]);
  for (int s : {from, slot}) BroadcastWallTile(wall[s], s);
  SetUpDeadWall();
}

// Centre x of a hand slot, 40 pixels apart from slot 3: slot 3 gives 22 and slot 5 gives 102.
int HandSlotX(int slot) { return 2 + 40 * (slot - 3) + 20; }

namespace script {
namespace {
std::deque<std::function<void()>> gActions;
// Runs at most one queued action per observer call; an empty queue does nothing.
void Observer() {
  if (gActions.empty()) return;
  auto action = gActions.front();
  gActions.pop_front();
  action();
}
}  // namespace

// Must come before any queued action can run, since it installs the observer that takes them.
void Clear() {
  gActions.clear();
  gMatchFrameObserver = Observer;
}
void Idle(int frames) {
  for (int i = 0; i < frames; ++i) gActions.push_back([] {});
}
void PointAt(int x, int y) {
  gActions.push_back([x, y] { headless::MoveMouse(x, y); });
  Idle(2);
}
void PressReturn() { PressKeyOnce(KEY_RETURN); }
// The key goes down in one frame, up in the next, and one idle frame follows.
void PressKeyOnce(int keyCode) {
  gActions.push_back([keyCode] { headless::PressKey(keyCode); });
  gActions.push_back([keyCode] { headless::ReleaseKey(keyCode); });
  Idle(1);
}
void RightClick() {
  gActions.push_back([] { headless::PressMouse(MOUSE_RIGHT); });
  gActions.push_back([] { headless::ReleaseMouse(MOUSE_RIGHT); });
  Idle(1);
}
// The left button goes down in one frame, stays held for frames-1 idle frames, then comes up, and
// one idle frame follows.
void HoldClick(int frames) {
  gActions.push_back([] { headless::PressMouse(MOUSE_LEFT); });
  Idle(frames - 1);
  gActions.push_back([] { headless::ReleaseMouse(MOUSE_LEFT); });
  Idle(1);
}
bool Done() { return gActions.empty(); }
void Then(std::function<void()> check) { gActions.push_back(std::move(check)); }
// Tests `stop` before each step and once more after `limit` steps, so a stop reached by the last
// step still returns true.
bool RunUntil(const std::function<bool()>& stop, int limit) {
  for (int calls = 0; calls < limit; ++calls) {
    if (stop()) return true;
    StepMatch();
  }
  return stop();
}
// Steps until the queue empties or `limit` steps have run, then `settle` steps more either way;
// returns whether every action was taken.
bool Run(int limit, int settle) {
  int calls = 0;
  while (!gActions.empty() && calls < limit) {
    StepMatch();
    ++calls;
  }
  for (int i = 0; i < settle; ++i) StepMatch();
  return gActions.empty();
}
}  // namespace script

// Draws pages 1 to 250 of chapters 2 to 9 after loading the script screen images.
void ShowEveryLessonPage() {
  LoadScriptScreenImages();
  for (int32_t chapter = 2; chapter <= 9; ++chapter) {
    LessonChapterId = chapter;
    for (int32_t page = 1; page <= 250; ++page) DrawLessonPage(page);
  }
}
