// The four-seat table's own rules, case by case: which single seat a discard
// is offered to, and how the small tile drawers pick a tile's sheet, cell or
// back.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "four_seat_fixture.h"
#include "match/dice_and_cutins.h"
#include "match/four_seat_play.h"
#include "match/two_seat_play.h"
#include "rules/yaku.h"
#include "match/match_state.h"
#include "match/tile_sprites.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/hand_analysis.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "support/headless.h"

namespace {

// Hands of unrelated honours and terminals, so only what a case adds counts.
void NeutralHands() {
  const std::array<TileCode, HAND_SLOTS> filler = {31, 31, 31, 33, 33, 33, 35, 35, 35, 37, 37, 37, 9};
  for (int s = 1; s <= 4; ++s) gSeatHands.fourSeat[s] = filler;
}

struct RoutingCase {
  const char* name;
  int32_t discarder;
  TileCode tile;
  std::vector<std::pair<int32_t, std::vector<TileCode>>> holds;  // seat, tiles put in front of its hand
  int32_t waitingSeat;  // a seat waiting on the tile (0: none)
  int32_t asked;        // the seat offered the tile, 0 for none
  int32_t next;         // the acting seat afterwards
};

}  // namespace

TEST_F(MatchTest, FourSeatDiscardIsOfferedToOneSeatOnly) {
  const RoutingCase cases[] = {
      {"seat 1 before the chi seat 4", 3, 5, {{1, {5, 5}}, {4, {6, 7}}}, 0, 1, 1},
      {"nobody: the seat after seat 4 draws", 4, 5, {}, 0, 0, 1},
      {"lowest seat with an option", 1, 14, {{2, {12, 13}}, {3, {14, 14}}}, 0, 2, 2},
      {"a ron is an option like a call", 2, 23, {{4, {}}}, 4, 4, 4},
      {"the discarder's own pair is no option", 2, 23, {{2, {23, 23}}}, 0, 0, 3},
      {"chi only for the seat after the discarder", 2, 5, {{1, {6, 7}}, {4, {3, 4}}}, 0, 0, 3},
  };
  SetUpFourSeatMatch(1, false);
  InstallFourSeatHooks();
  BroadcastSeatMode(SEAT_MODE_FOUR);
  for (const RoutingCase& c : cases) {
    NeutralHands();
    gMeldCount.Broadcast(SeatInts{});
    gWaitTable.Broadcast(WaitRows{});
    for (const auto& [seat, tiles] : c.holds)
      for (size_t k = 0; k < tiles.size(); ++k) gSeatHands.fourSeat[seat][k] = tiles[k];
    if (c.waitingSeat != 0) gWaitTable.ForEach([&](WaitRows& w) { w[c.waitingSeat][c.tile] = 1; });
    gOfferedTile.Broadcast(c.tile);
    BroadcastActingSeat(c.discarder);
    OfferDiscardFourSeat(c.discarder);
    EXPECT_EQ(gActingSeat.Read(ActingSeatCopy::FOUR_SEAT_TURN), c.next) << c.name;
    EXPECT_EQ(gTurnPhase.Read(TurnPhaseCopy::FOUR_SEAT_TURN), c.asked != 0 ? TURN_CLAIMS : TURN_DRAW_NEXT) << c.name;
    EXPECT_EQ(gFourSeat.lastDiscarder, c.discarder) << c.name;
    if (c.asked == 0) continue;
    // The seat after the discarder draws when the asked seat passes, even
    // when another seat could have called.
    EXPECT_EQ(NextSeatAfterDiscarder(), c.discarder % 4 + 1) << c.name;
  }
}

namespace {

// Pixels of a w x h block at (x, y) of the back screen.
std::vector<uint16_t> Block(int x, int y, int w, int h) {
  std::vector<uint16_t> px;
  for (int dy = 0; dy < h; ++dy)
    for (int dx = 0; dx < w; ++dx) px.push_back(headless::Pixel(x + dx, y + dy));
  return px;
}

struct TileCase {
  const char* name;
  int (*drawer)(TileCode, int, int);
  TileCode code;
  int32_t faceUpSeat;  // the seat whose face-up flag is on (0: none)
  uint8_t riverPass;
  int32_t sheet;       // the expected picture and part; sheet 0: nothing drawn
  int srcX, srcY, w, h;
};

}  // namespace

TEST_F(MatchTest, FourSeatSmallTilesPickTheirSheetCellOrBack) {
  const TileCase cases[] = {
      {"bottom plain 3", DrawSmallTile, 3, 1, 0, 216, 68, 0, 34, 48},
      {"bottom called 3 from the called sheet", DrawSmallTile, 53, 1, 0, 217, 68, 0, 34, 48},
      {"bottom red dragon", DrawSmallTile, 43, 1, 0, 216, 204, 144, 34, 48},
      {"bottom hidden shows the back", DrawSmallTile, 3, 0, 0, 233, 68, 0, 35, 49},
      {"hidden but in the river pass", DrawSmallTile, 3, 0, 1, 216, 68, 0, 34, 48},
      {"right third suit 5", DrawSmallTileRight, 25, 2, 0, 220, 0, 160, 39, 40},
      {"right hidden", DrawSmallTileRight, 25, 0, 0, 232, 0, 78, 39, 40},
      {"top bamboo 3", DrawSmallTileTop, 13, 3, 0, 224, 70, 98, 35, 49},
      {"left honour white", DrawSmallTileLeft, 39, 4, 0, 228, 117, 160, 39, 40},
      {"a code without a cell draws nothing", DrawSmallTile, 30, 1, 0, 0, 0, 0, 34, 48},
  };
  for (const TileCase& c : cases) {
    gFourSeat.faceUp = SeatBytes{};
    if (c.faceUpSeat != 0) gFourSeat.faceUp[c.faceUpSeat] = 1;
    gFourSeat.riverPass = c.riverPass;
    ClearDrawTarget();
    c.drawer(c.code, 10, 10);
    const std::vector<uint16_t> drawn = Block(10, 10, c.w, c.h);
    ClearDrawTarget();
    if (c.sheet != 0) DrawImagePart(10, 10, c.srcX, c.srcY, c.w, c.h, TablePicture(c.sheet), 1, 0);
    EXPECT_EQ(drawn, Block(10, 10, c.w, c.h)) << c.name;
    if (c.sheet != 0) {
      EXPECT_NE(drawn, std::vector<uint16_t>(drawn.size(), 0)) << c.name << ": the cell shows something";
    }
  }
  gFourSeat.riverPass = 0;
}

namespace {

struct PieceCase {
  const char* name;
  std::function<void()> arrange;
  void (*draw)();
  int x, y;                // the expected part's place
  int32_t sheet;
  int srcX, srcY, w, h;
  bool overIcons = false;  // the stick and honba icons lie under the cell
};

}  // namespace

// Counters and digits of the table: each case arranges the values, draws
// the piece and compares one cell with the sheet part it must show.
TEST_F(MatchTest, FourSeatTablePiecesShowTheirCells) {
  auto score = [](int32_t points) {
    return [points] {
      BroadcastSeatScore(points, 2);
      SplitScoreDigits(2);
    };
  };
  auto seatTwoScore = [] { DrawSeatScoreFourSeat(2, 63); };
  const PieceCase cases[] = {
      {"score 24000: thousands digit 4", score(24000), seatTwoScore, 697, 63, 253, 100, 0, 25, 25},
      {"negative score: the negative digit set", score(-1500), seatTwoScore, 722, 63, 253, 125 + 275, 0, 25, 25},
      {"ten sticks show 9", [] { for (int i = 0; i < 10; ++i) AddRiichiStick(); }, DrawStickAndHonbaFourSeat, 340,
       225, 198, 160, 0, 20, 20, true},
      {"no honba shows the 0 cell", [] { ClearHonba(); }, DrawStickAndHonbaFourSeat, 390, 225, 198, 180, 0, 20, 20,
       true},
      {"round 17 shows round 1's cell", [] { gRoundNumber.Broadcast(17); }, DrawRoundIndicatorFourSeat, 235, 355, 193,
       0, 0, 86, 30},
  };
  SetUpFourSeatMatch(1, false);
  for (const PieceCase& c : cases) {
    c.arrange();
    ClearDrawTarget();
    c.draw();
    const std::vector<uint16_t> drawn = Block(c.x, c.y, c.w, c.h);
    ClearDrawTarget();
    if (c.overIcons) {
      DrawImage(323, 219, TablePicture(196), 1);
      DrawImage(373, 219, TablePicture(197), 1);
    }
    DrawImagePart(c.x, c.y, c.srcX, c.srcY, c.w, c.h, TablePicture(c.sheet), 1, 0);
    EXPECT_EQ(drawn, Block(c.x, c.y, c.w, c.h)) << c.name;
  }
}

// The call animation takes 100 frames whatever the player does; a closed
// window ends a chi choice at once without a chi.
TEST_F(MatchTest, FourSeatCallAnimationAndChoicesOnAClosedWindow) {
  SetUpFourSeatMatch(1, false);
  BroadcastSeatMode(SEAT_MODE_FOUR);
  static int frames = 0;
  frames = 0;
  gMatchFrameObserver = [] {
    ++frames;
    headless::PressMouse(MOUSE_RIGHT);
  };
  gMelds.tiles[2][1] = {0, 7, 7, 7, 0};
  gMeldCount.ForEach([](SeatInts& m) { m[2] = 1; });
  PlayCallAnimationFourSeat(1, 2, 600, CALL_PON);
  EXPECT_EQ(frames, 100);
  gMatchFrameObserver = nullptr;
  headless::ReleaseMouse(MOUSE_RIGHT);

  headless::RequestClose();
  gOfferedTile.Broadcast(5);
  gSeatHands.fourSeat[1] = {3, 4, 6, 7, 31, 31, 31, 33, 33, 33, 35, 35, 35};
  ChooseChiPartnersFourSeat();
  EXPECT_EQ(gMeldCount.Read(MeldCountCopy::FOUR_SEAT_TABLE)[1], 0);
}

// The story match's dice: 61 presented steps that end on the faces the match
// start rolled, without touching the dealer those faces chose.
TEST_F(MatchTest, FourSeatDiceShowTheMatchStartsRollAndKeepItsDealer) {
  SetUpFourSeatMatch(9, false);
  SetDrawingEnabled(0);
  ASSERT_GE(StepFourSeatUntil({MATCH_INTRO}, 10), 0);
  const DealerDice start = gDealerDice;
  const int32_t dealer = gDealerSeat.Read(DealerCopy::FOUR_SEAT_TURN);
  EXPECT_EQ(dealer, start.sum % 4 + 1);
  static int frames = 0;
  gMatchFrameObserver = [] { ++frames; };
  for (int roll = 0; roll < 4; ++roll) {
    frames = 0;
    RollDiceFourSeat();
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(gDealerDice.faces, start.faces);
    EXPECT_EQ(gDealerSeat.Read(DealerCopy::FOUR_SEAT_TURN), dealer);
    EXPECT_TRUE(gDealerSeat.AllEqual());
  }
  gMatchFrameObserver = nullptr;
}

// A kan choice with no flagged slot returns at once without a kan.
TEST_F(MatchTest, FourSeatKanChoiceWithNothingFlaggedMakesNoKan) {
  SetUpFourSeatMatch(1, false);
  BroadcastSeatMode(SEAT_MODE_FOUR);
  gKanCandidateMarks.Broadcast(SlotMarks{});
  gFourSeat.choiceMode = 1;
  ChooseKanTileFourSeat();
  EXPECT_EQ(gRoundRecord.kansMade, 0);
  EXPECT_EQ(gMeldCount.Read(MeldCountCopy::FOUR_SEAT_TABLE)[1], 0);
}

namespace {

struct WinningHandCase {
  const char* name;
  std::array<TileCode, HAND_SLOTS> winner;
  TileCode wonOn;
  std::array<TileCode, HAND_SLOTS> discarder;  // also waits on wonOn
  bool pinfu;
};

// The yaku of a closed ron of seat 1 on seat 2's discard, collected by the
// table in play right after the discarder's waits were searched (as the
// discard leaves them).
std::vector<int32_t> RonYaku(bool fourSeats, const WinningHandCase& c) {
  BroadcastSeatMode(fourSeats ? SEAT_MODE_FOUR : SEAT_MODE_TWO);
  gMeldCount.Broadcast(SeatInts{});
  for (int seat : {1, 2}) {
    const auto& hand = seat == 1 ? c.winner : c.discarder;
    if (fourSeats) {
      gSeatHands.fourSeat[seat] = hand;
    } else {
      gSeatHands.twoSeat[seat] = hand;
    }
  }
  BroadcastActingSeat(2);
  LoadTestHand(2);
  RecomputeWaits();
  EXPECT_EQ(gWaitTable.Read(WaitTableCopy::HAND_ANALYSIS)[2][c.wonOn], 1) << c.name << ": the discarder waits on it";
  gWinnerSeat.Broadcast(1);
  gTsumoFlag.Broadcast(0);
  gYakuInputs.riichi[1] = 1;
  BroadcastCurrentTile(c.wonOn);
  if (fourSeats) {
    CollectFourSeatWinningHand(1);
  } else {
    CollectTwoSeatWinningHand(1);
  }
  CountWinningHandTiles();
  DetectYaku();
  const auto& list = gYakuList.Read(YakuListCopy::YAKU);
  return {list.begin(), list.begin() + gYakuInputs.listLength};
}

}  // namespace

// The winning-hand collection reads the winner's own shape, whatever wait
// search ran before it.
TEST_F(MatchTest, WinningHandCollectionReadsTheWinnersOwnShape) {
  const WinningHandCase cases[] = {
      {"a triplet-and-quad hand has no pinfu", {3, 3, 3, 4, 4, 4, 4, 5, 6, 7, 7, 8, 9}, 3,
       {1, 2, 11, 12, 13, 14, 15, 16, 21, 22, 23, 25, 25}, false},
      {"a two-sided wait keeps its pinfu", {2, 3, 4, 5, 6, 7, 12, 13, 14, 22, 23, 25, 25}, 21,
       {19, 19, 11, 12, 13, 27, 28, 29, 5, 6, 7, 22, 23}, true},
  };
  SetUpFourSeatMatch(1, false);
  for (bool fourSeats : {false, true}) {
    for (const WinningHandCase& c : cases) {
      const std::vector<int32_t> yaku = RonYaku(fourSeats, c);
      const bool pinfu = std::find(yaku.begin(), yaku.end(), YAKU_PINNFU) != yaku.end();
      EXPECT_EQ(pinfu, c.pinfu) << c.name << (fourSeats ? " (four seats)" : " (two seats)");
    }
  }
}
