// The computer opponent's two decisions on hand-made positions, on both
// tables, and the win judgement that keeps it from declaring a void win.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "match/computer_opponent.h"
#include "match/four_seat_play.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/two_seat_play.h"
#include "rules/call_options.h"
#include "rules/furiten.h"
#include "rules/hand_analysis.h"
#include "rules/hand_sort.h"
#include "rules/kan.h"
#include "rules/match_state.h"
#include "rules/points.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

namespace {

// The seat's concealed tiles on the table of the given size, its melds (the
// first `melds` rows of `meldTiles`), the drawn tile and the phase.
void Position(int seat, const std::vector<TileCode>& concealed, TileCode drawn, int melds = 0,
              int32_t phase = TURN_OWN_DRAWN, int32_t mode = SEAT_MODE_TWO) {
  ResetAllMatchState();
  ResetMatchPlayState();
  ResetFourSeatState();
  gYakuInputs = YakuInputs{};
  gHandAnalysis = HandAnalysis{};
  gFuritenModule = FuritenModule{};
  gMeldCount = {};
  gCallOptions = {};
  InstallMatchHooks();
  BroadcastSeatMode(mode);
  BroadcastDealerSeat(1);
  BroadcastSeatScore(24000, seat);
  gMeldCount.ForEach([&](SeatInts& m) { m[seat] = melds; });
  auto& row = mode == SEAT_MODE_FOUR ? gSeatHands.fourSeat[seat] : gSeatHands.twoSeat[seat];
  row.fill(0);
  for (size_t i = 0; i < concealed.size(); ++i) row[i] = concealed[i];
  BroadcastActingSeat(seat);
  BroadcastCurrentTile(drawn);
  BroadcastTurnPhase(phase);
}

// A pon of nines as the seat's first meld.
void PonOfNines(int seat) {
  gMelds.tiles[seat][1] = {0, 9, 9, 9, 0};
  gMeldTiles.ForEach([&](MeldTileRows& rows) { rows[seat][1] = 9; });
}

// All simples when open: a pon of sixes over the nines.
void PonOfSixes(int seat) {
  gMelds.tiles[seat][1] = {0, 6, 6, 6, 0};
  gMeldTiles.ForEach([&](MeldTileRows& rows) { rows[seat][1] = 6; });
}

// A river entry in every table copy the judgement may read.
void PutInRiver(int seat, int entry, TileCode t) {
  gTableRivers.twoSeat[seat][entry] = t;
  gTableRivers.fourSeat.ForEach([&](FourSeatRiverRows& r) { r[seat][entry] = t; });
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

// The claim counts are the claimant's: a discarder whose counts would say
// claim (or pass) decides nothing, on either table, whatever the workspace
// last loaded.
TEST(ComputerOpponent, ClaimsCountTheClaimantsOwnHand) {
  const std::vector<TileCode> sevenOfTheSuit = {1, 1, 2, 3, 4, 5, 9, 9, 31, 33, 35, 37, 43};
  struct Case {
    const char* what;
    std::vector<TileCode> claimant, discarder;
    int32_t answer;
  };
  const Case cases[] = {
      {"the discarder would claim, the claimant passes", kSimples, sevenOfTheSuit, CLAIM_PASS},
      {"the discarder would pass, the claimant claims", sevenOfTheSuit, kSimples, CLAIM_PON},
  };
  for (int32_t mode : {SEAT_MODE_TWO, SEAT_MODE_FOUR}) {
    for (const Case& c : cases) {
      Position(2, c.claimant, 0, 0, TURN_CLAIMS, mode);
      auto& discarderRow = mode == SEAT_MODE_FOUR ? gSeatHands.fourSeat[1] : gSeatHands.twoSeat[1];
      std::copy(c.discarder.begin(), c.discarder.end(), discarderRow.begin());
      BroadcastSeatCharacter(1, 2);
      BroadcastCurrentTile(9);
      LoadCpuHand(1);  // the discarder's turn was the last one loaded
      CallFlags f;
      f.pon[2] = 1;
      f.any[2] = 1;
      gCallOptions.Broadcast(f);
      gOfferedTile.Broadcast(9);
      SetLastDiscard(9);
      EXPECT_EQ(DecideCpuClaim(2), c.answer) << c.what << ", " << (mode == SEAT_MODE_FOUR ? "four" : "two") << " seats";
    }
  }
}

namespace {

struct RiichiCase {
  const char* what;
  std::vector<TileCode> hand;
  TileCode drawn;
  int melds;            // a pon (or a concealed kan: a meld all the same)
  bool alreadyInRiichi;
  bool riichi;          // declared with this discard
};

const RiichiCase kRiichiCases[] = {
    {"closed and waiting after the discard", {1, 2, 3, 4, 5, 6, 11, 12, 13, 21, 22, 23, 31}, 7, 0, false, true},
    // Waiting on 22 before; the re-marking frees 21 and 23 and the 23 goes.
    {"waiting only before the discard", {1, 2, 3, 4, 5, 6, 11, 12, 13, 21, 23, 27, 27}, 28, 0, false, false},
    {"waiting after the discard, with a meld", {1, 2, 3, 4, 5, 6, 11, 12, 13, 31}, 35, 1, false, false},
    {"already in riichi", {1, 2, 3, 4, 5, 6, 11, 12, 13, 21, 22, 23, 31}, 7, 0, true, true},
};

}  // namespace

TEST(ComputerOpponent, RiichiOnlyClosedAndWaitingAfterTheDiscard) {
  for (int32_t mode : {SEAT_MODE_TWO, SEAT_MODE_FOUR}) {
    for (const RiichiCase& c : kRiichiCases) {
      Position(2, c.hand, c.drawn, c.melds, TURN_OWN_DRAWN, mode);
      if (c.melds > 0) PonOfNines(2);
      if (c.alreadyInRiichi) SetSeatRiichi(2, 1);
      const int32_t score = gScores.Read(ScoresCopy::MATCH_PROGRESS)[2];
      const int32_t sticks = gRiichiSticks.Read(StickCopy::MATCH_PROGRESS);
      const int32_t answer = ComputerTurnChoice(2);
      const bool declared = !c.alreadyInRiichi && c.riichi;
      EXPECT_GE(answer, 3) << c.what;
      EXPECT_LE(answer, 16) << c.what;
      EXPECT_EQ(gTwoSeatHand.riichi[2], c.riichi ? 1 : 0) << c.what;
      EXPECT_EQ(gYakuInputs.riichi[2], c.riichi ? 1 : 0) << c.what;
      EXPECT_EQ(gScores.Read(ScoresCopy::MATCH_PROGRESS)[2], score - (declared ? 1000 : 0)) << c.what;
      EXPECT_EQ(gRiichiSticks.Read(StickCopy::MATCH_PROGRESS), sticks + (declared ? 1 : 0)) << c.what;
      EXPECT_EQ(gFuritenModule.riichiDiscardNumber[2], declared ? 1 : 0) << c.what;
    }
  }
}

namespace {

// Every record and module copy a win judgement could touch, as raw bytes.
template <typename T>
void Mix(uint64_t& h, const T& value) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
}

uint64_t StateDigest() {
  uint64_t h = 14695981039346656037ull;
  Mix(h, gSeatMode), Mix(h, gDealerSeat), Mix(h, gSeatCharacter), Mix(h, gActingSeat), Mix(h, gTurnPhase);
  Mix(h, gSeatIsComputer), Mix(h, gScores), Mix(h, gSideTotals), Mix(h, gRiichiSticks), Mix(h, gHonba);
  Mix(h, gRoundsPlayed), Mix(h, gRoundNumber), Mix(h, gSideWins), Mix(h, gPresetDealFlag), Mix(h, gPresetDealTable);
  Mix(h, gSpecialCopyRule), Mix(h, gDoraIndicators), Mix(h, gIndicatorRevealed), Mix(h, gWall), Mix(h, gCurrentTile);
  Mix(h, gDiscardCount), Mix(h, gOfferedTile), Mix(h, gScoreDigits), Mix(h, gRoundRecord), Mix(h, gMatchProgress);
  Mix(h, gSeatHands), Mix(h, gTableRivers), Mix(h, gHandEndFlags), Mix(h, gYakuList), Mix(h, gTsumoFlag);
  Mix(h, gWinnerSeat), Mix(h, gMelds), Mix(h, gSkillsRivers), Mix(h, gYakuInputs), Mix(h, gTwoSeatTurnOptions);
  Mix(h, gSortBuffer), Mix(h, gKanModule), Mix(h, gFuritenModule), Mix(h, gWaitTable), Mix(h, gRiichiDiscardMarks);
  Mix(h, gCallOptions), Mix(h, gHandValue), Mix(h, gMeldCount), Mix(h, gMeldTiles), Mix(h, gRoundResult);
  Mix(h, gHandAnalysis), Mix(h, gTwoSeatHand), Mix(h, gFourSeat), Mix(h, gFourSeatSkillsRivers), Mix(h, gCallModule);
  Mix(h, gChiPartnerMarks), Mix(h, gKanCandidateMarks), Mix(h, gCpu);
  return h;
}

// All simples, waiting on 25 or 28 (a ron on 25 has a yaku, tanyao).
const std::vector<TileCode> kAllSimples = {2, 3, 4, 12, 13, 14, 22, 23, 24, 26, 27, 5, 5};
// Open, no yaku on a 24: a pon of nines, runs with terminals, no value pair.
const std::vector<TileCode> kOpenNoYaku = {1, 2, 3, 11, 12, 13, 22, 23, 27, 27};

struct WinCase {
  const char* what;
  std::vector<TileCode> hand;
  int melds;
  TileCode tile;
  bool tsumo;
  void (*arrange)();  // rivers and riichi, may be null
  bool stands;
  bool standsWhenRobbed;  // robbing a kan is a yaku of its own; furiten still voids
};

const WinCase kWinCases[] = {
    {"a ron without yaku", kOpenNoYaku, 1, 24, false, nullptr, false, true},
    {"a ron on a tile in the seat's own river", kAllSimples, 0, 25, false, [] { PutInRiver(2, 1, 25); }, false, false},
    {"a ron on a tile passed since the seat's riichi",
     kAllSimples, 0, 25, false,
     [] {
       SetSeatRiichi(2, 1);
       gFuritenModule.riichiDiscardNumber[2] = 1;
       PutInRiver(2, 1, 31);
       PutInRiver(1, 2, 25);
       PutInRiver(1, 3, 25);
     },
     false, false},
    {"an open tsumo without yaku", kOpenNoYaku, 1, 24, true, nullptr, false, false},
    {"a ron with a yaku", kAllSimples, 0, 25, false, [] { PutInRiver(2, 1, 31); }, true, true},
    {"a closed tsumo", kAllSimples, 0, 28, true, nullptr, true, true},
    {"an open tsumo with a yaku", {2, 3, 4, 12, 13, 14, 26, 27, 5, 5}, 1, 25, true, [] { PonOfSixes(2); }, true, true},
};

void ArrangeWin(const WinCase& c, int32_t mode) {
  Position(2, c.hand, c.tsumo ? c.tile : 0, c.melds, c.tsumo ? TURN_OWN_DRAWN : TURN_CLAIMS, mode);
  if (c.melds > 0) PonOfNines(2);
  gDoraIndicators.Broadcast(DoraSlots{});
  BroadcastDiscardCount(10);  // mid-hand: no first-turn yaku
  if (c.arrange != nullptr) c.arrange();
  SetLastDiscard(c.tile);
}

}  // namespace

// The judgement refuses what the false-win test would void, takes what it
// would let stand, and leaves every record as it found it either way.
TEST(ComputerOpponent, WinJudgementFollowsTheFalseWinTestAndChangesNothing) {
  for (int32_t mode : {SEAT_MODE_TWO, SEAT_MODE_FOUR}) {
    for (const WinCase& c : kWinCases) {
      const std::string where = std::string(c.what) + (mode == SEAT_MODE_FOUR ? ", four seats" : ", two seats");
      ArrangeWin(c, mode);
      const uint64_t before = StateDigest();
      EXPECT_EQ(WinWouldStand(2, c.tile, c.tsumo), c.stands) << where;
      EXPECT_EQ(StateDigest(), before) << where;
    }
  }
}

// The computer's own answers go by the judgement: a ron offer or a drawn
// winning tile is taken only when the win stands; otherwise it claims by its
// usual rule or discards.
TEST(ComputerOpponent, WinsAreDeclaredOnlyWhenTheyStand) {
  for (int32_t mode : {SEAT_MODE_TWO, SEAT_MODE_FOUR}) {
    for (const WinCase& c : kWinCases) {
      const std::string where = std::string(c.what) + (mode == SEAT_MODE_FOUR ? ", four seats" : ", two seats");
      ArrangeWin(c, mode);
      if (c.tsumo) {
        const int32_t answer = ComputerTurnChoice(2);
        if (c.stands) {
          EXPECT_EQ(answer, BUTTON_TSUMO) << where;
        } else {
          EXPECT_GE(answer, 3) << where;
          EXPECT_LE(answer, 16) << where;
        }
        continue;
      }
      CallFlags f;
      f.ron[2] = 1;
      f.any[2] = 1;
      gCallOptions.Broadcast(f);
      gOfferedTile.Broadcast(c.tile);
      EXPECT_EQ(DecideCpuClaim(2), c.stands ? CLAIM_RON : CLAIM_PASS) << where;
      gYakuInputs.chankan = 1;
      EXPECT_EQ(DecideCpuRobbingClaim(2), c.standsWhenRobbed ? CLAIM_RON : CLAIM_PASS) << where;
    }
  }
}
