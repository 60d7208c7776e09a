// The exhaustive draw: noten payments for every tenpai / noten combination,
// honba or the next round by the dealer's hand, the screen's confirmation
// and its picture.
#include <array>
#include <string>

#include "end_fixture.h"
#include "golden.h"
#include "match/match_state.h"
#include "frame/exhaustive_draw.h"
#include "rules/match_state.h"
#include "rules/rules_hooks.h"

namespace {

// Per-seat tenpai flags and expected score changes for seats 1 to 4; at a two-seat table only the
// first two entries are read.
struct DrawCase {
  const char* name;
  int32_t seatMode;
  std::array<uint8_t, 4> tenpai;
  std::array<int32_t, 4> change;
};

// Dealer is seat 1 throughout; start scores 24000.
const DrawCase kDrawCases[] = {
    {"two seats, both noten", SEAT_MODE_TWO, {0, 0}, {0, 0}},
    {"two seats, both tenpai", SEAT_MODE_TWO, {1, 1}, {0, 0}},
    {"two seats, seat 1 tenpai", SEAT_MODE_TWO, {1, 0}, {1500, -1500}},
    {"two seats, seat 2 tenpai", SEAT_MODE_TWO, {0, 1}, {-1500, 1500}},
    {"four seats, none tenpai", SEAT_MODE_FOUR, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {"four seats, all tenpai", SEAT_MODE_FOUR, {1, 1, 1, 1}, {0, 0, 0, 0}},
    {"four seats, one tenpai", SEAT_MODE_FOUR, {0, 0, 1, 0}, {-1000, -1000, 3000, -1000}},
    {"four seats, two tenpai", SEAT_MODE_FOUR, {1, 0, 0, 1}, {1500, -1500, -1500, 1500}},
    {"four seats, three tenpai", SEAT_MODE_FOUR, {1, 1, 0, 1}, {1000, 1000, -3000, 1000}},
};

}  // namespace

// Every case starts with honba 2, rounds played 3 and round number 4, so the dealer's hand visibly
// decides what changes next.
TEST_F(EndTest, NotenPaymentsAndTheDealersHandDecideHonbaOrTheNextRound) {
  for (const DrawCase& c : kDrawCases) {
    ResetMatchEnd();
    SetUpTable(c.seatMode, {24000, 24000, 24000, 24000}, 1, 0, 2);
    gRoundsPlayed.Broadcast(3);
    gRoundNumber.Broadcast(4);
    // All four flags are set even at two seats, so a four-seat flag from an earlier case cannot
    // linger.
    for (int32_t seat = 1; seat <= 4; ++seat) SetDrawTenpaiFlag(seat, c.tenpai[seat - 1]);
    ApplyExhaustiveDrawPayments();

    // Expected changes sum to zero. With one tenpai among four seats, each noten seat pays 1000
    // and the tenpai seat gains 3000. With three tenpai, the single noten seat pays 3000 and each
    // tenpai seat gains 1000.
    const int seats = c.seatMode == SEAT_MODE_TWO ? 2 : 4;
    for (const auto& copy : gScores.copies)
      for (int seat = 1; seat <= seats; ++seat)
        EXPECT_EQ(copy[seat], 24000 + c.change[seat - 1]) << c.name << ", seat " << seat;
    // Seat 1 deals, so tenpai[0] decides the rest. A tenpai dealer makes honba 3 and leaves rounds
    // at 3 and round number at 4. A noten dealer clears honba to 0 and moves rounds to 4 and the
    // round number to 5.
    const bool dealerTenpai = c.tenpai[0] == 1;
    EXPECT_TRUE(gHonba.AllEqual()) << c.name;
    EXPECT_EQ(gHonba.Read(StickCopy::ROUND_RESULT), dealerTenpai ? 3 : 0) << c.name;
    for (int32_t rounds : gRoundsPlayed.copies) EXPECT_EQ(rounds, dealerTenpai ? 3 : 4) << c.name;
    for (int32_t round : gRoundNumber.copies) EXPECT_EQ(round, dealerTenpai ? 4 : 5) << c.name;
    // The payment step never moves the dealer seat in either case.
    EXPECT_EQ(gDealerSeat.Read(DealerCopy::MATCH_PROGRESS), 1) << c.name;
  }
}

// Seat 2 deals and only seat 1 is tenpai, so the dealer is noten. Rounds played goes from 7 to 8,
// which ends the match.
TEST_F(EndTest, DrawScreenWaitsForDecideThenEndsTheMatchOnTheEighthRound) {
  SetUpTable(SEAT_MODE_TWO, {24000, 24000}, 2);
  gRoundsPlayed.Broadcast(7);
  SetDrawTenpaiFlag(1, 1);
  MatchSubState = MATCH_DRAW_RESULT;
  // With no input queued, five runs must leave both the sub-state and the scores alone.
  for (int i = 0; i < 5; ++i) RunExhaustiveDrawScreen();
  EXPECT_EQ(MatchSubState, MATCH_DRAW_RESULT);  // nothing pressed: the screen stays
  EXPECT_EQ(gScores.Read(ScoresCopy::MATCH_PROGRESS)[1], 24000);

  frames::Click(775, 575);
  // A click queues 6 actions (move, idle, then two press and release pairs), so 10 runs are
  // enough. The bound keeps a screen that never leaves from hanging the test.
  for (int i = 0; i < 10 && MatchSubState == MATCH_DRAW_RESULT; ++i) RunExhaustiveDrawScreen();
  // Seat 1 gains 1500 from the noten seat 2.
  EXPECT_EQ(gScores.Read(ScoresCopy::MATCH_PROGRESS)[1], 25500);
  EXPECT_EQ(MatchSubState, MATCH_FINAL_STANDINGS);  // the noten dealer made it the 8th round
}

TEST_F(EndTest, DrawScreenConfirmsItselfInWatchModeAndOnTheNetworkPeer) {
  SetUpTable(SEAT_MODE_TWO, {24000, 24000}, 1);
  gExhaustiveDraw.autoConfirm = 1;
  MatchSubState = MATCH_DRAW_RESULT;
  // With autoConfirm set, a single run leaves the screen for the next hand without any input.
  RunExhaustiveDrawScreen();
  EXPECT_EQ(MatchSubState, MATCH_NEW_HAND_TWO_SEAT);

  ResetMatchEnd();
  SetUpTable(SEAT_MODE_TWO, {24000, 24000}, 1);
  // The counter is static so the captureless hook can reach it, and it is reset because a static
  // keeps its value across repeated runs of the test.
  static int sent = 0;
  sent = 0;
  // The hook records the code sent to the peer when the peer's confirmation is consumed; the flag
  // must also be cleared.
  gRulesHooks.sendShortMessageCode = [](int32_t code) { sent = code; };
  gExhaustiveDraw.netGame = 1;
  gExhaustiveDraw.peerConfirmed = 1;
  RunExhaustiveDrawScreen();
  EXPECT_EQ(sent, 77);
  EXPECT_EQ(gExhaustiveDraw.peerConfirmed, 0);
}

TEST_F(EndTest, RevealedRowsKeepOnlyTheirOwnHandAndLookRight) {
  const std::array<TileCode, 13> hand1 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 21, 33, 33};
  const std::array<TileCode, 16> noMelds{};
  std::array<TileCode, 16> kans{};
  // Four kans, of codes 11, 13, 15 and 17, fill all sixteen meld slots.
  for (int k = 0; k < 4; ++k) kans[4 * k] = kans[4 * k + 1] = kans[4 * k + 2] = kans[4 * k + 3] = 11 + 2 * k;
  // A hand with four kans: one concealed tile and sixteen meld tiles.
  FillRevealedRow(2, hand1.data(), 0, kans);
  EXPECT_EQ(gExhaustiveDraw.rowFill, 17);
  EXPECT_EQ(gExhaustiveDraw.rows[2][1], 61);
  // A later, shorter row leaves nothing of the earlier one behind.
  FillRevealedRow(2, hand1.data(), 3, noMelds);
  EXPECT_EQ(gExhaustiveDraw.rows[2][4], 0);

  SetUpTable(SEAT_MODE_TWO, {24000, 24000}, 1);
  // Faces must be shown for the picture; TilesFaceUp is a global and keeps this value afterwards.
  TilesFaceUp = 1;
  FillRevealedRow(1, hand1.data(), 12, noMelds);
  std::array<TileCode, 13> hand2 = {22, 23, 24, 25, 26, 27, 37, 37, 0, 0, 0, 0, 0};
  std::array<TileCode, 16> pon{};
  pon[0] = pon[1] = pon[2] = 41;
  // Seat 2 shows nine hand tiles and a pon of 41 in the first three meld slots.
  FillRevealedRow(2, hand2.data(), 9, pon);
  SetDrawTenpaiFlag(1, 1);
  DrawExhaustiveDrawScreen();
  EXPECT_TRUE(ScreenMatchesGolden("exhaustive_draw"));
}

// The four-seat draw screen: four revealed rows, one of them with a kan's
// four tiles, two seats tenpai.
TEST_F(EndTest, FourSeatDrawScreenWithAKanMatchesItsGoldenPicture) {
  // Seat 2 deals here; seats 1 and 4 are marked tenpai below.
  SetUpTable(SEAT_MODE_FOUR, {24000, 24000, 24000, 24000}, 2);
  TilesFaceUp = 1;
  const std::array<TileCode, 16> noMelds{};
  std::array<TileCode, 16> kanAndPon{};
  // The first four meld slots hold a kan of 35 and the next three a pon of 7; seat 2's hand has
  // the six tiles passed as its count.
  for (int k = 0; k < 4; ++k) kanAndPon[k] = 35;
  kanAndPon[4] = kanAndPon[5] = kanAndPon[6] = 7;
  const std::array<TileCode, 13> hands[4] = {
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 21, 33, 33},
      {12, 13, 14, 22, 23, 24, 0, 0, 0, 0, 0, 0, 0},
      {11, 11, 15, 17, 19, 25, 26, 29, 31, 37, 39, 41, 43},
      {2, 3, 4, 14, 15, 16, 24, 25, 26, 27, 28, 39, 39},
  };
  FillRevealedRow(1, hands[0].data(), 12, noMelds);
  FillRevealedRow(2, hands[1].data(), 6, kanAndPon);
  FillRevealedRow(3, hands[2].data(), 12, noMelds);
  FillRevealedRow(4, hands[3].data(), 12, noMelds);
  SetDrawTenpaiFlag(1, 1);
  SetDrawTenpaiFlag(4, 1);
  DrawExhaustiveDrawScreen();
  EXPECT_TRUE(ScreenMatchesGolden("exhaustive_draw_four_seats"));
}
