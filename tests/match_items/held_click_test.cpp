// Clicks as a person makes them, the button held 9 frames: every dialog over
// the table takes its click once and leaves the next screen untouched, and a
// false win declared that way shows its penalty panel until a new click,
// pays the penalty only and leaves the sticks and honba on the table.
#include <algorithm>
#include <cstdio>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "frame/save_slots.h"
#include "frame/scene_entries.h"
#include "match/four_seat_play.h"
#include "match/items.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/skills.h"
#include "match/two_seat_play.h"
#include "match_four/four_seat_fixture.h"
#include "platform/kit.h"
#include "rules/hand_analysis.h"
#include "rules/kan.h"
#include "rules/match_state.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"
#include "support/headless.h"

#include <gtest/gtest.h>

namespace {

constexpr int kSkillsButton[2] = {755, 450};
constexpr int kHeldFrames = 9;
// Frames of a win cut-in (it holds three seconds) and some of the panel.
constexpr int kPastTheCutIn = 320;

int32_t Phase(int seats) {
  return gTurnPhase.Read(seats == 2 ? TurnPhaseCopy::TWO_SEAT_TURN : TurnPhaseCopy::FOUR_SEAT_TURN);
}
int32_t Acting(int seats) {
  return gActingSeat.Read(seats == 2 ? ActingSeatCopy::TWO_SEAT_TURN : ActingSeatCopy::FOUR_SEAT_TURN);
}
int32_t RiverCount(int seats, int seat) {
  return (seats == 2 ? gTableRivers.twoSeatCount : gTableRivers.fourSeatCount)[seat];
}
int32_t Melds(int seats, int seat) {
  return gMeldCount.Read(seats == 2 ? MeldCountCopy::TWO_SEAT_TABLE : MeldCountCopy::FOUR_SEAT_TABLE)[seat];
}
bool SeatOneTurn(int seats) { return Phase(seats) == TURN_OWN_DRAWN && Acting(seats) == 1; }
bool SeatOneClaim(int seats) { return Phase(seats) == TURN_CLAIMS && Acting(seats) == 1; }
int32_t Score(int seat) { return gScores.Read(ScoresCopy::MATCH_PROGRESS)[seat]; }

// Where the table stands, for a failure message.
std::string TableText(int seats) {
  char text[200];
  std::snprintf(text, sizeof text,
                "sub-state %d, phase %d, acting %d, winner %d, current %d, last discard %d, seat 1 melds %d, rivers %d %d",
                MatchSubState, Phase(seats), Acting(seats), gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT),
                GetCurrentTile(), GetLastDiscard(), Melds(seats, 1), RiverCount(seats, 1), RiverCount(seats, 2));
  return text;
}

void HeldClickAt(int x, int y) {
  script::PointAt(x, y);
  script::HoldClick(kHeldFrames);
}
void HeldClickAt(const int (&at)[2]) { HeldClickAt(at[0], at[1]); }

// Plays the queued clicks out, then `settle` frames more. A dialog or
// panel still open then would wait for ever: the window is closed instead,
// which fails the case.
void Play(int settle = 0) {
  script::Idle(settle);
  script::Then([] {
    const int32_t page = gSkills.dialogPage;
    if ((page >= DIALOG_CONFIRM && page < DIALOG_CLOSED) || MatchSubState == MATCH_FALSE_WIN) headless::RequestClose();
  });
  ASSERT_TRUE(script::Run(4000)) << "the script was not used up";
  ASSERT_NE(SceneId, SCENE_QUIT) << "a dialog stayed open";
}

// Steps the match until stop() holds; false at the limit or when a win
// other than the one a case plays for comes up (its result would wait for
// ever).
bool StepTo(const std::function<bool()>& stop, int limit = 3000) {
  bool won = false;
  const bool reached = script::RunUntil(
      [&] {
        won = MatchSubState == MATCH_HAND_WON || MatchSubState == MATCH_DORA_CHANGE;
        return won || stop();
      },
      limit);
  return reached && !won;
}

// Seat 1's hand slot centres: the two-seat row, the four-seat turn row and
// the four-seat choice dialogs.
int TwoSeatSlotX(int index) { return HandSlotX(3 + index); }
int FourSeatChoiceX(int index) { return 58 + 34 * index + 18; }
constexpr int kFourSeatDrawnX = 575;

// Seats 2..4 of four hold number tiles and one honour each: they throw the
// honour first and can use nothing seat 1 throws.
const std::vector<TileCode> kNumbersTwo = {14, 15, 16, 17, 18, 19, 24, 25, 26, 27, 28, 29, 39};
const std::vector<TileCode> kNumbersThree = {14, 15, 16, 17, 18, 19, 24, 25, 26, 27, 28, 29, 41};
const std::vector<TileCode> kNumbersFour = {14, 15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 43};

// A match with `items` chosen on its item screen, its first hand rigged;
// the two-seat one run to seat 1's first drawn tile (seat 1 deals).
void TwoSeatHand(const std::vector<int32_t>& items, const std::vector<TileCode>& hand1,
                 const std::vector<TileCode>& draws) {
  StoryProgress = SaveSlot{};
  MatchItemState = {};
  SetUpTwoSeatMatch(7, false);
  ASSERT_GE(StepMatchUntil({MATCH_ITEM_SCREEN}, 10), 0);
  for (int32_t item : items) MatchItemState.chosen[item] = 1;
  ASSERT_GE(StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT}, 200), 0);
  RigTwoSeatHand(hand1, kHonourHand, draws);
  script::Clear();
  ASSERT_TRUE(StepTo([] { return SeatOneTurn(2); }, 400));
}

void FourSeatHand(const std::vector<int32_t>& items, const std::vector<std::vector<TileCode>>& hands,
                  const std::vector<TileCode>& draws, int32_t dealer, uint32_t seed = 7) {
  StoryProgress = SaveSlot{};
  MatchItemState = {};
  SetUpFourSeatMatch(seed, false);
  ASSERT_GE(StepFourSeatUntil({MATCH_ITEM_SCREEN}, 50), 0);
  for (int32_t item : items) MatchItemState.chosen[item] = 1;
  ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
  RigFourSeatHand(hands, draws, dealer);
  script::Clear();
}

const std::vector<std::vector<TileCode>> kFourSeatHands = {{39, 39, 41, 41, 1, 2, 3, 11, 12, 13, 21, 22, 25},
                                                           {4, 5, 6, 7, 8, 14, 15, 16, 17, 24, 26, 27, 39},
                                                           {5, 6, 7, 15, 16, 17, 18, 19, 26, 27, 28, 29, 41},
                                                           {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24, 31}};

void TurnWith(int seats, const std::vector<int32_t>& items) {
  if (seats == 2) {
    ASSERT_NO_FATAL_FAILURE(TwoSeatHand(items, {1, 2, 3, 5, 6, 7, 11, 13, 15, 21, 24, 27, 29}, {39, 43}));
  } else {
    ASSERT_NO_FATAL_FAILURE(FourSeatHand(items, kFourSeatHands, {37, 9, 25}, 1));
    ASSERT_TRUE(StepTo([] { return SeatOneTurn(4); })) << TableText(4);
  }
}

std::vector<TileCode> Sorted(std::vector<TileCode> tiles) {
  for (TileCode& t : tiles) t = PlainCode(t);
  std::sort(tiles.begin(), tiles.end());
  return tiles;
}

// After a dialog of seat 1's own turn: the turn goes on with nothing
// thrown, the release of the closing click went nowhere.
void ExpectTurnGoesOn(int seats, int32_t riverBefore, const std::string& what) {
  EXPECT_EQ(Acting(seats), 1) << what;
  EXPECT_EQ(Phase(seats), TURN_OWN_DRAWN) << what;
  EXPECT_EQ(RiverCount(seats, 1), riverBefore) << what << ": the closing click threw a tile";
}

// ---------------------------------------------------------------------------
// The false-win scenes, on a rigged wall: seat 1 declares a void win with
// held clicks. Each leaves seat 1's declaring click queued; the caller plays
// it out.
// ---------------------------------------------------------------------------

struct FalseWinScene {
  const char* name;
  int seats;
  std::function<void()> play;  // to the declaring click (queued, not yet played)
  std::array<int32_t, 5> paid;  // per seat: the penalty's move of its score
};

// Two seats: a pon of seat 2's riichi nine, then a tsumo on the eight that
// pairs the single eight. Nine triplet, 1-2-3, 2-3-4 of bamboo, 5-6-7 of
// circles and a pair: no yaku in an open hand.
void TwoSeatOpenTsumo() {
  ASSERT_NO_FATAL_FAILURE(TwoSeatHand({}, {9, 9, 1, 2, 3, 25, 26, 27, 12, 13, 14, 28, 39}, {43, 9, 17, 28}));
  HeldClickAt(kDrawnTileX, kHandRowY);  // the drawn 43
  ASSERT_NO_FATAL_FAILURE(Play());
  ASSERT_TRUE(StepTo([] { return SeatOneClaim(2); })) << TableText(2);
  HeldClickAt(kPonButton);
  ASSERT_NO_FATAL_FAILURE(Play(5));
  ASSERT_TRUE(StepTo([] { return Phase(2) == TURN_AFTER_CALL && Acting(2) == 1; })) << TableText(2);
  // The hand's highest tile, the 39, stands in the drawn tile's place.
  HeldClickAt(462, kHandRowY);
  ASSERT_NO_FATAL_FAILURE(Play());
  ASSERT_TRUE(StepTo([] { return SeatOneTurn(2) && PlainCode(GetCurrentTile()) == 28; })) << TableText(2);
  ASSERT_EQ(Melds(2, 1), 1);
  script::PointAt(kTsumoButton[0], kTsumoButton[1]);
}

// Two seats: seat 1 throws the drawn 3 of circles that completes its tanyao
// hand, then claims seat 2's 3 of circles: furiten by its own river.
void TwoSeatFuritenRon() {
  ASSERT_NO_FATAL_FAILURE(TwoSeatHand({}, {2, 3, 4, 5, 6, 7, 13, 14, 15, 24, 25, 27, 27}, {23, 23}));
  HeldClickAt(kDrawnTileX, kHandRowY);
  ASSERT_NO_FATAL_FAILURE(Play());
  ASSERT_TRUE(StepTo([] { return SeatOneClaim(2); })) << TableText(2);
  ASSERT_EQ(GetLastDiscard(), 23);
  script::PointAt(kRonButton[0], kRonButton[1]);
}

// Four seats, seat 4 the dealer: a chi of its five, then a tsumo on the
// nine of circles that pairs the single one: 3-4-5 and 7-8-9 of characters,
// 2-3-4 of bamboo, 5-6-7 of circles and the pair; no yaku.
void FourSeatOpenTsumo() {
  ASSERT_NO_FATAL_FAILURE(FourSeatHand({},
                                       {{3, 4, 12, 13, 14, 25, 26, 27, 7, 8, 9, 29, 31},
                                        kNumbersTwo,
                                        kNumbersThree,
                                        {11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 5}},
                                       {17, 33, 37, 43, 29}, 4, 11));
  ASSERT_TRUE(StepTo([] { return SeatOneClaim(4); })) << TableText(4);
  ASSERT_EQ(GetLastDiscard(), 5);
  HeldClickAt(kChiButton);
  HeldClickAt(FourSeatChoiceX(0), kFourSeatHandY);  // the 3
  HeldClickAt(FourSeatChoiceX(1), kFourSeatHandY);  // the 4
  ASSERT_NO_FATAL_FAILURE(Play(5));
  ASSERT_TRUE(StepTo([] { return Phase(4) == TURN_AFTER_CALL && Acting(4) == 1; })) << TableText(4);
  ASSERT_EQ(Melds(4, 1), 1);
  // The hand's highest tile, the 31, stands in the drawn tile's place.
  HeldClickAt(455, kFourSeatHandY);
  ASSERT_NO_FATAL_FAILURE(Play());
  ASSERT_TRUE(StepTo([] { return SeatOneTurn(4) && PlainCode(GetCurrentTile()) == 29; })) << TableText(4);
  script::PointAt(kTsumoButton[0], kTsumoButton[1]);
}

// Four seats, seat 4 the dealer (it throws a five first): seat 1 throws the
// drawn white dragon that completed its hand, then claims seat 2's white
// dragon, thrown once seat 2 has paired its green one.
void FourSeatFuritenRon() {
  ASSERT_NO_FATAL_FAILURE(FourSeatHand({},
                                       {{39, 39, 1, 2, 3, 7, 8, 9, 21, 22, 23, 11, 11},
                                        {1, 2, 8, 9, 18, 19, 27, 28, 29, 37, 37, 39, 41},
                                        kNumbersThree,
                                        {11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 5}},
                                       {17, 39, 41}, 4, 23));
  ASSERT_TRUE(StepTo([] { return SeatOneTurn(4); })) << TableText(4);
  ASSERT_EQ(PlainCode(GetCurrentTile()), 39);
  HeldClickAt(kFourSeatDrawnX, kFourSeatHandY);
  ASSERT_NO_FATAL_FAILURE(Play());
  ASSERT_TRUE(StepTo([] { return SeatOneClaim(4); })) << TableText(4);
  ASSERT_EQ(GetLastDiscard(), 39);
  script::PointAt(747, 420);
}

const FalseWinScene kFalseWinScenes[] = {
    {"two seats, yakuless open tsumo", 2, TwoSeatOpenTsumo, {0, -8000, 8000, 0, 0}},
    {"two seats, furiten ron", 2, TwoSeatFuritenRon, {0, -8000, 8000, 0, 0}},
    {"four seats, a non-dealer's yakuless open tsumo", 4, FourSeatOpenTsumo, {0, -8000, 2000, 2000, 4000}},
    {"four seats, a non-dealer's furiten ron", 4, FourSeatFuritenRon, {0, -8000, 2000, 2000, 4000}},
};

struct TableCounts {
  std::array<int32_t, 5> scores{};
  int32_t sticks = 0, honba = 0, sideOne = 0, sideTwo = 0;
};
TableCounts ReadCounts() {
  TableCounts t;
  for (int seat = 1; seat <= 4; ++seat) t.scores[static_cast<size_t>(seat)] = Score(seat);
  t.sticks = gRiichiSticks.Read(StickCopy::MATCH_PROGRESS);
  t.honba = gHonba.Read(StickCopy::MATCH_PROGRESS);
  t.sideOne = gSideWins.Read(SideWinsCopy::MATCH_PROGRESS)[1];
  t.sideTwo = gSideWins.Read(SideWinsCopy::MATCH_PROGRESS)[2];
  return t;
}

// Plays a false-win scene with a stick and two honba on the table: the
// panel is still up, unpaid, well after the cut-in has ended, and a new
// click closes it. Returns the counts as they stood when the win was declared.
void DeclareFalseWin(const FalseWinScene& s, TableCounts& atDeclaration, bool& panelStayed) {
  ASSERT_NO_FATAL_FAILURE(s.play());
  gRiichiSticks.Broadcast(gRiichiSticks.Read(StickCopy::MATCH_PROGRESS) + 1);
  gHonba.Broadcast(2);
  atDeclaration = ReadCounts();
  panelStayed = false;
  script::HoldClick(kHeldFrames);
  // Past the cut-in's three seconds and well into the panel.
  script::Idle(kPastTheCutIn);
  script::Then([&] {
    panelStayed = MatchSubState == MATCH_FALSE_WIN && gRoundResult.penaltyShown == 1 &&
                  gYakuList.Read(YakuListCopy::ROUND_RESULT)[0] == YAKU_TYONBO &&
                  ReadCounts().scores == atDeclaration.scores;
  });
  // Where the next hand holds seat 1's first tile: a leaked release would
  // throw it.
  HeldClickAt(s.seats == 2 ? TwoSeatSlotX(0) : FourSeatSlotX(3), s.seats == 2 ? kHandRowY : kFourSeatHandY);
  ASSERT_NO_FATAL_FAILURE(Play(10));
}

}  // namespace

// Every dialog over the table, on both tables, clicked with a held press:
// the dialog takes the click once, and neither the frames the button stays
// down after it closes nor its release reach the screen under it.
TEST_F(MatchTest, EveryDialogOverTheTableTakesAHeldClickOnceAndLeavesTheNextScreenAlone) {
  struct Case {
    const char* name;
    int seats;
    std::function<void(const std::string&)> run;
  };
  auto handSwap = [](int seats) {
    return [seats](const std::string& what) {
      ASSERT_NO_FATAL_FAILURE(TurnWith(seats, {ITEM_HAND_SWAP}));
      auto& hand = seats == 2 ? gSeatHands.twoSeat[1] : gSeatHands.fourSeat[1];
      const std::array<TileCode, HAND_SLOTS> before = hand;
      const WallSlots wallBefore = gWall.Read(WallCopy::ROUND_RECORD);
      const TileCode drawn = GetCurrentTile();
      const int swap[2] = {seats == 2 ? 760 : 750, 305};
      const int slot1[2] = {seats == 2 ? 62 : 100, seats == 2 ? 550 : 569};
      const int confirm[2] = {seats == 2 ? 742 : 552, seats == 2 ? 543 : 565};
      for (const int* at : {kSkillsButton, swap, slot1, confirm}) HeldClickAt(at[0], at[1]);
      ASSERT_NO_FATAL_FAILURE(Play(20));
      EXPECT_EQ(gSkills.dialogPage, DIALOG_CLOSED) << what;
      std::vector<TileCode> want(before.begin(), before.end());
      want[1] = wallBefore[SKILL_EXCHANGE_FIRST + 1];
      EXPECT_EQ(Sorted({hand.begin(), hand.end()}), Sorted(want)) << what << ": the swap did not happen";
      EXPECT_EQ(GetCurrentTile(), drawn) << what;
      ExpectTurnGoesOn(seats, 0, what);
    };
  };
  // The start exchange's pages: yes, slots 0 and 5, the page's confirm; the
  // first hand then deals and plays up to seat 1's first turn untouched.
  auto exchange = [](int seats) {
    return [seats](const std::string& what) {
      StoryProgress = SaveSlot{};
      MatchItemState = {};
      if (seats == 2) {
        SetUpTwoSeatMatch(7, false);
      } else {
        SetUpFourSeatMatch(7, false);
      }
      ASSERT_GE(StepMatchUntil({MATCH_ITEM_SCREEN}, 50), 0);
      MatchItemState.chosen[ITEM_START_EXCHANGE] = 1;
      auto& hand = seats == 2 ? gSeatHands.twoSeat[1] : gSeatHands.fourSeat[1];
      const std::array<TileCode, HAND_SLOTS> before = hand;
      const WallSlots wallBefore = gWall.Read(WallCopy::SKILLS);
      script::Clear();
      const int slotX0 = seats == 2 ? 22 : 66, slotStep = seats == 2 ? 40 : 34, slotY = seats == 2 ? 550 : 569;
      HeldClickAt(340, 360);
      HeldClickAt(slotX0, slotY);
      HeldClickAt(slotX0 + 5 * slotStep, slotY);
      if (seats == 2) {
        HeldClickAt(742, 543);
      } else {
        HeldClickAt(552, 565);
      }
      // The item screen confirms itself; the pages run inside its confirm,
      // and the hand deals and plays on while the last click is let go.
      ASSERT_NO_FATAL_FAILURE(Play());
      std::vector<TileCode> want(before.begin(), before.end());
      want[0] = wallBefore[SKILL_EXCHANGE_FIRST];
      want[5] = wallBefore[SKILL_EXCHANGE_FIRST + 5];
      EXPECT_EQ(Sorted({hand.begin(), hand.end()}), Sorted(want)) << what << ": each slot taken once";
      ASSERT_TRUE(StepTo([seats] { return SeatOneTurn(seats) || SeatOneClaim(seats); })) << what;
      EXPECT_EQ(RiverCount(seats, 1), 0) << what;
    };
  };
  auto takeDiscard = [](int seats) {
    return [seats](const std::string& what) {
      ASSERT_NO_FATAL_FAILURE(TurnWith(seats, {ITEM_TAKE_DISCARD}));
      // Seat 2's river: five entries of codes of their own.
      const std::vector<TileCode> river = {31, 33, 35, 37, 41};
      for (int e = 1; e <= 5; ++e) {
        if (seats == 2) {
          gTableRivers.twoSeat[2][e] = river[static_cast<size_t>(e - 1)];
        } else {
          gTableRivers.fourSeat.ForEach([&](FourSeatRiverRows& rows) { rows[2][e] = river[static_cast<size_t>(e - 1)]; });
        }
      }
      (seats == 2 ? gTableRivers.twoSeatCount : gTableRivers.fourSeatCount)[2] = 5;
      HeldClickAt(kSkillsButton);
      HeldClickAt(760, 255);
      HeldClickAt(45 * 2 + 20, (seats == 2 ? 370 : 170) + 28);  // entry 3 of seat 2's river
      ASSERT_NO_FATAL_FAILURE(Play(20));
      EXPECT_EQ(gSkills.dialogPage, DIALOG_CLOSED) << what;
      EXPECT_EQ(GetCurrentTile(), 35) << what;
      ExpectTurnGoesOn(seats, 0, what);
    };
  };
  // Chi on the discard of the seat before seat 1: the claim button, then the
  // two partners; the discard after the call is still to be chosen.
  auto chi = [](int seats) {
    return [seats](const std::string& what) {
      int32_t riverBefore = 0;
      if (seats == 2) {
        ASSERT_NO_FATAL_FAILURE(TwoSeatHand({}, {6, 7, 11, 12, 13, 15, 16, 17, 21, 22, 23, 27, 29}, {39, 5}));
        HeldClickAt(kDrawnTileX, kHandRowY);
        ASSERT_NO_FATAL_FAILURE(Play());
        riverBefore = 1;
      } else {
        ASSERT_NO_FATAL_FAILURE(FourSeatHand({},
                                             {{3, 4, 6, 7, 31, 31, 31, 33, 33, 33, 35, 35, 35},
                                              {1, 2, 8, 9, 18, 19, 27, 28, 29, 37, 37, 39, 41},
                                              {1, 2, 8, 9, 18, 19, 27, 28, 29, 37, 37, 39, 41},
                                              {11, 12, 13, 14, 15, 16, 21, 22, 23, 24, 25, 26, 5}},
                                             {17}, 4, 11));
      }
      ASSERT_TRUE(StepTo([seats] { return SeatOneClaim(seats); })) << what;
      ASSERT_EQ(GetLastDiscard(), 5) << what;
      HeldClickAt(kChiButton);
      if (seats == 2) {
        HeldClickAt(TwoSeatSlotX(0), kHandRowY);  // the 6
        HeldClickAt(TwoSeatSlotX(1), kHandRowY);  // the 7
      } else {
        HeldClickAt(FourSeatChoiceX(0), kFourSeatHandY);  // the 3
        HeldClickAt(FourSeatChoiceX(1), kFourSeatHandY);  // the 4
      }
      ASSERT_NO_FATAL_FAILURE(Play(150));
      EXPECT_EQ(Melds(seats, 1), 1) << what;
      EXPECT_EQ(Phase(seats), TURN_AFTER_CALL) << what;
      EXPECT_EQ(Acting(seats), 1) << what;
      EXPECT_EQ(RiverCount(seats, 1), riverBefore) << what << ": the closing click threw a tile";
    };
  };
  // A closed kan of three ones (fives) and the drawn fourth: the kan button,
  // then the tile in the choice; the turn goes on with the replacement.
  auto kan = [](int seats) {
    return [seats](const std::string& what) {
      if (seats == 2) {
        ASSERT_NO_FATAL_FAILURE(TwoSeatHand({}, {1, 1, 1, 11, 12, 13, 15, 16, 17, 21, 22, 23, 27}, {1}));
      } else {
        ASSERT_NO_FATAL_FAILURE(FourSeatHand(
            {}, {{5, 5, 5, 1, 2, 3, 11, 12, 13, 21, 22, 23, 31}, kNumbersTwo, kNumbersThree, kNumbersFour}, {5}, 1, 17));
        ASSERT_TRUE(StepTo([] { return SeatOneTurn(4); })) << TableText(4);
      }
      HeldClickAt(kKanButton);
      if (seats == 2) {
        HeldClickAt(TwoSeatSlotX(0), kHandRowY);
      } else {
        HeldClickAt(FourSeatChoiceX(3), kFourSeatHandY);  // a five after sorting
      }
      ASSERT_NO_FATAL_FAILURE(Play(20));
      EXPECT_EQ(gRoundRecord.kansMade, 1) << what;
      ExpectTurnGoesOn(seats, 0, what);
    };
  };
  auto peek = [](int seats) {
    return [seats](const std::string& what) {
      ASSERT_NO_FATAL_FAILURE(TurnWith(seats, {ITEM_PEEK}));
      const TileCode drawn = GetCurrentTile();
      HeldClickAt(kSkillsButton);
      HeldClickAt(seats == 2 ? 760 : 750, 355);
      ASSERT_NO_FATAL_FAILURE(Play(20));
      EXPECT_EQ(GetCurrentTile(), drawn) << what;
      ExpectTurnGoesOn(seats, 0, what);
    };
  };
  // 次の対局 on the continue dialog: the new match reaches its item screen,
  // where the same spot is the take-a-discard item's cell.
  auto continueDialog = [](int seats) {
    return [seats](const std::string& what) {
      StoryProgress = SaveSlot{};
      StoryProgress.items[SLOT_ITEM_TAKE_DISCARD] = 1;
      MatchItemState = {};
      if (seats == 2) {
        SetUpTwoSeatMatch(7, false);
      } else {
        SetUpFourSeatMatch(7, false);
      }
      BroadcastSeatMode(seats == 2 ? SEAT_MODE_TWO : SEAT_MODE_FOUR);
      MatchSubState = MATCH_LOST_CONTINUE;
      script::Clear();
      HeldClickAt(100, 520);
      script::Idle(20);
      // The scene as it runs, with no help on the item screen.
      for (int i = 0; i < 4000 && !(script::Done() && MatchSubState == MATCH_ITEM_SCREEN); ++i) RunMatchScene();
      for (int i = 0; i < 5; ++i) RunMatchScene();
      EXPECT_EQ(MatchSubState, MATCH_ITEM_SCREEN) << what;
      EXPECT_EQ(MatchItemState.owned[ITEM_TAKE_DISCARD], 1) << what;
      EXPECT_EQ(MatchItemState.chosen[ITEM_TAKE_DISCARD], 0) << what << ": the release chose an item";
    };
  };
  // The false-win panel: the declaring click does not close it, the closing
  // one does not reach the next hand.
  auto falseWin = [](const FalseWinScene& s) {
    return [&s](const std::string& what) {
      TableCounts atDeclaration;
      bool panelStayed = false;
      ASSERT_NO_FATAL_FAILURE(DeclareFalseWin(s, atDeclaration, panelStayed));
      EXPECT_TRUE(panelStayed) << what << ": the declaring click closed the panel";
      ASSERT_TRUE(StepTo([&s] { return SeatOneTurn(s.seats) || SeatOneClaim(s.seats); })) << what;
      EXPECT_EQ(RiverCount(s.seats, 1), 0) << what << ": the closing click threw a tile of the next hand";
    };
  };
  const Case cases[] = {
      {"hand swap", 2, handSwap(2)},
      {"hand swap", 4, handSwap(4)},
      {"start exchange pages", 2, exchange(2)},
      {"start exchange pages", 4, exchange(4)},
      {"taking a discard", 2, takeDiscard(2)},
      {"taking a discard", 4, takeDiscard(4)},
      {"chi partners", 2, chi(2)},
      {"chi partners", 4, chi(4)},
      {"kan choice", 2, kan(2)},
      {"kan choice", 4, kan(4)},
      {"peek", 2, peek(2)},
      {"peek", 4, peek(4)},
      {"continue dialog", 2, continueDialog(2)},
      {"continue dialog", 4, continueDialog(4)},
      {"false-win panel", 2, falseWin(kFalseWinScenes[0])},
      {"false-win panel", 4, falseWin(kFalseWinScenes[2])},
  };
  SetDrawingEnabled(0);
  for (const Case& c : cases) {
    const std::string what = std::string(c.name) + ", " + std::to_string(c.seats) + " seats";
    SCOPED_TRACE(what);
    script::Clear();
    c.run(what);
    headless::ReleaseMouse(MOUSE_LEFT);
    // A case that had to close the window leaves the next a fresh start.
    if (SceneId == SCENE_QUIT) {
      StopGame();
      ASSERT_EQ(StartGameHeadless(), 0);
      SetDrawingEnabled(0);
    }
    headless::ReleaseMouse(MOUSE_LEFT);
  }
}

// A void win on either table, by tsumo or ron: the penalty panel stays
// until a new click, the offender pays 8000 (the four-seat dealer 12000,
// shared as the seats deal), no side counts a won hand, and the sticks and
// the honba stay on the table.
TEST_F(MatchTest, FalseWinsOnBothTablesPayThePenaltyOnlyAndLeaveTheSticks) {
  SetDrawingEnabled(0);
  for (const FalseWinScene& s : kFalseWinScenes) {
    SCOPED_TRACE(s.name);
    script::Clear();
    TableCounts before;
    bool panelStayed = false;
    ASSERT_NO_FATAL_FAILURE(DeclareFalseWin(s, before, panelStayed));
    EXPECT_TRUE(panelStayed);
    const TableCounts after = ReadCounts();
    for (int seat = 1; seat <= s.seats; ++seat)
      EXPECT_EQ(after.scores[static_cast<size_t>(seat)] - before.scores[static_cast<size_t>(seat)],
                s.paid[static_cast<size_t>(seat)])
          << "seat " << seat;
    EXPECT_GE(before.sticks, 1);
    EXPECT_EQ(after.sticks, before.sticks);
    EXPECT_EQ(after.honba, 2);
    EXPECT_EQ(after.sideOne, 0);
    EXPECT_EQ(after.sideTwo, 0);
    EXPECT_EQ(gMatchProgress.lastWonBySideOne, 0);
    headless::ReleaseMouse(MOUSE_LEFT);
  }
}
