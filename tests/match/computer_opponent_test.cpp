// The computer opponent's two decisions on hand-made positions.
#include <gtest/gtest.h>

#include <vector>

#include "match/computer_opponent.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "rules/call_options.h"
#include "rules/hand_analysis.h"
#include "rules/match_state.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

namespace {

void Position(int seat, const std::vector<TileCode>& concealed, TileCode drawn, int melds = 0,
              int32_t phase = TURN_OWN_DRAWN) {
  ResetAllMatchState();
  ResetMatchPlayState();
  gYakuInputs = YakuInputs{};
  gHandAnalysis = HandAnalysis{};
  gMeldCount = {};
  gCallOptions = {};
  InstallMatchHooks();
  BroadcastSeatMode(SEAT_MODE_TWO);
  BroadcastSeatScore(24000, seat);
  gMeldCount.ForEach([&](SeatInts& m) { m[seat] = melds; });
  gSeatHands.twoSeat[seat].fill(0);
  for (size_t i = 0; i < concealed.size(); ++i) gSeatHands.twoSeat[seat][i] = concealed[i];
  BroadcastActingSeat(seat);
  BroadcastCurrentTile(drawn);
  BroadcastTurnPhase(phase);
}

struct TurnCase {
  const char* what;
  std::vector<TileCode> hand;
  TileCode drawn;
  int melds;
  bool riichiTaken;
  int32_t answer;
};

const TurnCase kTurnCases[] = {
    {"a seat in riichi throws its drawn tile", {1, 2, 3, 5, 6, 7, 11, 13, 15, 21, 24, 27, 31}, 39, 0, true, 16},
    {"a lone honour among connected tiles goes", {1, 2, 3, 4, 5, 6, 11, 12, 13, 21, 22, 23, 31}, 7, 0, false, 15},
    {"the drawn tile completing the hand is a self-draw win",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 22}, 22, 0, false, 19},
    {"with one meld a choice at the drawn place becomes 16", {1, 2, 3, 4, 5, 6, 11, 12, 13, 21}, 31, 1, false, 16},
    {"no free tile and six pairs and triplets: a triplet tile goes",
     {1, 1, 1, 11, 11, 21, 21, 31, 31, 33, 33, 35, 35}, 35, 0, false, 14},
};

}  // namespace

TEST(ComputerOpponent, TurnAnswers) {
  for (const TurnCase& c : kTurnCases) {
    Position(2, c.hand, c.drawn, c.melds);
    if (c.riichiTaken) {
      gCpu.riichiTaken[2] = 1;
      gTwoSeatHand.riichi[2] = 1;
    }
    EXPECT_EQ(ComputerTurnChoice(2), c.answer) << c.what;
  }
}

TEST(ComputerOpponent, TenpaiDeclaresRiichiButASelfDrawWinDoesNot) {
  Position(2, {1, 2, 3, 4, 5, 6, 11, 12, 13, 21, 22, 23, 31}, 7);
  ComputerTurnChoice(2);
  EXPECT_EQ(gTwoSeatHand.riichi[2], 1);
  EXPECT_EQ(gYakuInputs.riichi[2], 1);
  EXPECT_EQ(gScores.Read(ScoresCopy::MATCH_PROGRESS)[2], 23000);
  EXPECT_EQ(gRiichiSticks.Read(StickCopy::MATCH_PROGRESS), 1);
  EXPECT_EQ(gYakuInputs.doubleRiichi[2], 1);  // before its first discard

  Position(2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 22}, 22);
  EXPECT_EQ(ComputerTurnChoice(2), BUTTON_TSUMO);
  EXPECT_EQ(gTwoSeatHand.riichi[2], 0);
  EXPECT_EQ(gScores.Read(ScoresCopy::MATCH_PROGRESS)[2], 24000);
}

// After a call the tile in the drawn place came from the hand: even when it
// completes the rest, the seat discards instead of answering a self-draw.
TEST(ComputerOpponent, NoSelfDrawWinAfterACall) {
  Position(2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 22}, 22, 1, TURN_AFTER_CALL);
  const int32_t answer = ComputerTurnChoice(2);
  EXPECT_GE(answer, 3);
  EXPECT_LE(answer, 16);
  Position(2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 22}, 22, 1, TURN_OWN_DRAWN);
  EXPECT_EQ(ComputerTurnChoice(2), BUTTON_TSUMO);
}

namespace {

struct ClaimCase {
  const char* what;
  std::vector<TileCode> hand;
  TileCode offered;
  bool pon, chi, ron;
  int32_t character;
  bool riichi;
  int32_t answer;
};

// Nine simples: 2..8 and more.
const std::vector<TileCode> kSimples = {2, 3, 4, 5, 6, 7, 8, 12, 13, 39, 39, 17, 17};

const ClaimCase kClaimCases[] = {
    {"a ron offer is always taken", kSimples, 17, true, false, true, 1, false, CLAIM_RON},
    {"a dragon is claimed whatever the hand", kSimples, 39, true, false, false, 1, false, CLAIM_PON},
    {"nine simples claim no suit tile", kSimples, 17, true, false, false, 1, false, CLAIM_PASS},
    {"that character claims everything", kSimples, 17, true, false, false, 18, false, CLAIM_PON},
    {"seven of the offered suit are claimed", {1, 1, 2, 3, 4, 5, 9, 9, 31, 33, 35, 37, 43}, 9, true, false, false, 1,
     false, CLAIM_PON},
    {"a seat in riichi claims no meld", kSimples, 39, true, false, false, 1, true, CLAIM_PASS},
};

}  // namespace

TEST(ComputerOpponent, ClaimAnswers) {
  for (const ClaimCase& c : kClaimCases) {
    Position(2, c.hand, 0);
    BroadcastSeatCharacter(c.character, 2);
    LoadCpuHand(2);
    CallFlags f;
    f.pon[2] = c.pon;
    f.chi[2] = c.chi;
    f.ron[2] = c.ron;
    f.any[2] = c.pon || c.chi || c.ron;
    gCallOptions.Broadcast(f);
    gOfferedTile.Broadcast(c.offered);
    if (c.riichi) gCpu.riichiTaken[2] = 1;
    EXPECT_EQ(DecideCpuClaim(2), c.answer) << c.what;
  }
}
