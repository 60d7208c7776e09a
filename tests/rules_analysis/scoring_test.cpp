// Yaku, fu, han and points. The golden table's expectations were worked out
// by hand from the game's rules, case by case (the working is in the
// comments), not by running this code.
//
// Sections: the golden table of won hands (ScoringTest.GoldenWonHands); yaku
// rules on plain facts (YakuRules); the module steps (ScoringTest); fu and
// point tables (PointsRules).
#include <algorithm>

#include <gtest/gtest.h>

#include "analysis_fixture.h"

namespace {

std::vector<int32_t> ListOf(const YakuListValue& l) {
  std::vector<int32_t> out;
  for (int32_t id : l) {
    if (id == 0) break;
    out.push_back(id);
  }
  return out;
}

struct WinCase {
  const char* name;
  int32_t seatMode;
  int32_t dealer;
  int32_t winner;
  bool tsumo;
  const char* concealed;
  std::vector<const char*> melds;  // three tiles, or four for a kan
  const char* wonOn;
  const char* indicator;  // slot 0, revealed
  int32_t roundsPlayed;
  int32_t discards;
  bool riichi;
  bool ippatsu;
  bool formula;
  int32_t sticks;
  int32_t honba;
  // Expected
  std::vector<int32_t> yaku;
  int32_t han;
  int32_t fu;
  int32_t points;
  int32_t dealerShare;  // self-draw only
  int32_t otherShare;
  int32_t bonus;        // sticks and honba the closing step adds
};

class ScoringTest : public AnalysisTest {
 protected:
  // Lays the won hand out as the winning-hand collection does and runs the
  // declaration's steps: shape, counts, detection, validity, points.
  void Score(const WinCase& c) {
    BroadcastSeatMode(c.seatMode);
    BroadcastDealerSeat(c.dealer);
    gWinnerSeat.Broadcast(c.winner);
    gTsumoFlag.Broadcast(c.tsumo ? 1 : 0);
    const int32_t m = static_cast<int32_t>(c.melds.size());
    SetMelds(c.winner, m);
    SetHand(c.winner, c.concealed);
    std::vector<int32_t> laid = Tiles(c.concealed);
    int32_t kans = 0;
    for (const char* meld : c.melds) {
      const auto t = Tiles(meld);
      kans += t.size() == 4;
      laid.insert(laid.end(), t.begin(), t.begin() + 3);
    }
    ASSERT_EQ(laid.size(), 13u) << c.name;
    for (int i = 0; i < 13; ++i) {
      gYakuInputs.winningHand[i] = PlainCode(laid[i]);
      gHandValue.storedTiles[i] = laid[i];
    }
    gYakuInputs.kanCount = kans;
    BroadcastCurrentTile(Tile(c.wonOn));
    gRoundsPlayed.Broadcast(c.roundsPlayed);
    BroadcastDiscardCount(c.discards);
    gYakuInputs.riichi[c.winner] = c.riichi;
    gYakuInputs.ippatsu[c.winner] = c.ippatsu;
    BroadcastDoraIndicator(Tile(c.indicator), 0);
    BroadcastIndicatorRevealed(1, 0);
    gHandValue.formulaScoring = c.formula;
    gHandValue.formulaSeat[1] = c.formula;

    LoadTestHand(c.winner);
    CountTestHand();
    TestWinningShape(Tile(c.wonOn));
    gYakuInputs.sequences = gHandAnalysis.shape.sequences;
    gYakuInputs.triplets = gHandAnalysis.shape.triplets;
    gYakuInputs.pairs = gHandAnalysis.shape.pairs;
    CountHandTilesForFu();
    UpdateFirstTurnAndLastTile();
    CountWinningHandTiles();
    DetectYaku();
    EXPECT_EQ(IsFalseWin(), 0) << c.name;
    ComputeHandPoints();
  }
};

TEST_F(ScoringTest, GoldenWonHands) {
  const WinCase cases[] = {
      // 123 678m 345s 234p 66p, ryanmen on 4p: four runs, no honour, no
      // excluded wait: menzen tsumo 1 + pinfu 1. Fu 22 + 2 = 24, pinfu tsumo
      // makes it 20: 2 han up to 24 fu = 1300; dealer pays 650, others 325.
      {"pinfu tsumo, non-dealer", 2, 1, 2, true, "123678m 345s 2366p", {}, "4p", "1z", 0, 10,
       false, false, false, 0, 0,
       {YAKU_MENNZEN, YAKU_PINNFU}, 2, 20, 1300, 650, 325, 0},
      // The same by ron with riichi: pinfu 1 + riichi 1, pinfu ron fu 30:
      // 2000. One stick and two honba to a non-dealer: 1000 + 200.
      {"pinfu riichi ron, non-dealer", 2, 1, 2, false, "123678m 345s 2366p", {}, "4p", "1z", 0, 10,
       true, false, false, 1, 2,
       {YAKU_PINNFU, YAKU_RITI}, 2, 30, 2000, 0, 0, 1200},
      // Dealer: 2 han 20 fu = 2000, each other seat pays 2000 / 3 = 666
      // (other share 2000 / 4 = 500); a dealer gets no honba bonus.
      {"pinfu tsumo, dealer", 2, 1, 1, true, "123678m 345s 2366p", {}, "4p", "1z", 0, 10,
       false, false, false, 0, 1,
       {YAKU_MENNZEN, YAKU_PINNFU}, 2, 20, 2000, 666, 500, 0},
      // On the dealer's first turn: tenhou 13 on top, 15 han = 48000.
      {"tenhou", 2, 1, 1, true, "123678m 345s 2366p", {}, "4p", "1z", 0, 0,
       false, false, false, 0, 0,
       {YAKU_MENNZEN, YAKU_PINNFU, YAKU_TENNHOU}, 15, 20, 48000, 16000, 12000, 0},
      // Two seats, the 35th discard: haitei 1 + menzen tsumo 1 + pinfu 1,
      // 3 han 20 fu = 2600 (1300 / 650).
      {"haitei on two seats", 1, 1, 2, true, "123678m 345s 2366p", {}, "4p", "1z", 0, 35,
       false, false, false, 0, 0,
       {YAKU_HAITEI, YAKU_MENNZEN, YAKU_PINNFU}, 3, 20, 2600, 1300, 650, 0},
      // Six pairs and 6p, won on 6p: seven pairs 2, fu fixed at 25: 2000.
      {"seven pairs ron, non-dealer", 2, 1, 3, false, "1133m 5577s 2244p 6p", {}, "6p", "1z", 0, 10,
       false, false, false, 0, 0,
       {YAKU_TITOI}, 2, 25, 2000, 0, 0, 0},
      {"seven pairs ron, dealer", 2, 1, 1, false, "1133m 5577s 2244p 6p", {}, "6p", "1z", 0, 10,
       false, false, false, 0, 0,
       {YAKU_TITOI}, 2, 25, 2900, 0, 0, 0},
      // 222 88m 444s 55 666p won by ron on 5p, which makes a triplet: toitoi
      // 2 + sanankou 2 (not suuankou), all simples 1, dora 8m x2 (indicator
      // 7m). 7 han = 12000. Fu: 22 + three simple triplets among the 13
      // stored tiles (2m, 4s, 6p) x 4 = 34.
      {"four triplets by ron on the shared wait", 2, 1, 3, false, "22288m 444s 55666p", {}, "5p",
       "7m", 0, 10, false, false, false, 0, 0,
       {YAKU_TOITOI, YAKU_SANNANN, YAKU_TANNYAO, YAKU_DORA}, 7, 34, 12000, 0, 0, 0},
      // By tsumo: menzen 1 + suuankou 13 + tanyao 1 + dora 2 = 17: 32000,
      // 16000 / 8000; fu 34 + 2.
      {"four concealed triplets by tsumo", 2, 1, 3, true, "22288m 444s 55666p", {}, "5p", "7m", 0,
       10, false, false, false, 0, 0,
       {YAKU_MENNZEN, YAKU_SUUANN, YAKU_TANNYAO, YAKU_DORA}, 17, 36, 32000, 16000, 8000, 0},
      // 1122334455667m + 7m: two pure double runs 3 + pure flush 6; the shape
      // is seven pairs, so no pinfu and no separate seven pairs. 9 han for the
      // dealer = 24000. Fu 22.
      {"ryanpeikou and flush, dealer ron", 2, 1, 1, false, "1122334455667m", {}, "7m", "1z", 0, 10,
       false, false, false, 0, 0,
       {YAKU_RYANNPEI, YAKU_TINNITU}, 9, 22, 24000, 0, 0, 0},
      // 33445678m 234s 22p won on 2m: menzen 1, pinfu 1 (four runs, the wait
      // is 2-5), iipeikou 1 (2 3 4 counted with the tile won on), tanyao 1:
      // 4 han 20 fu = 5200, 2600 / 1300. Two sticks and three honba: 2300.
      {"iipeikou tanyao pinfu tsumo", 2, 1, 2, true, "33445678m 234s 22p", {}, "2m", "1z", 0, 10,
       false, false, false, 2, 3,
       {YAKU_MENNZEN, YAKU_PINNFU, YAKU_IPEI, YAKU_TANNYAO}, 4, 20, 5200, 2600, 1300, 2300},
      // Open: 111 2345678s + 9s with a red-dragon pon. Straight 2 and half
      // flush 3 count their full han; yakuhai 1 (red); dora: indicator green
      // points at red, held three times: 3. 9 han = 16000. Fu: 22 + red
      // triplet 8 (the 1s triplet is a terminal: nothing) = 30.
      {"open half flush with straight, yakuhai, dora", 2, 1, 2, false, "1112345678s", {"777z"},
       "9s", "6z", 4, 10, false, false, false, 0, 0,
       {YAKU_ITTUU, YAKU_HONNITU, YAKU_YAKUHAI, YAKU_DORA}, 9, 30, 16000, 0, 0, 0},
      // Dealer riichi, ippatsu, menzen tsumo with a white pair: 3 han. Fu 22
      // + honour pair 2 + tsumo 2 = 26 (no pinfu with an honour in the hand):
      // 5800 for the dealer, 1933 from each / 1450. One stick: 1000.
      {"dealer riichi ippatsu tsumo", 2, 1, 1, true, "234567m 345s 67p 55z", {}, "8p", "5s", 0, 10,
       true, true, false, 1, 2,
       {YAKU_MENNZEN, YAKU_RITI, YAKU_IPPATU}, 3, 26, 5800, 1933, 1450, 1000},
      // Open red pon, East pair (neither seat nor round wind counts for a
      // pair), won on 6p: yakuhai alone, 1 han; fu 22 + 2 + 8 = 32, never
      // rounded: 1000.
      {"yakuhai only, fu 32", 2, 1, 2, false, "234m 678s 45p 11z", {"777z"}, "6p", "9p", 0, 10,
       false, false, false, 0, 0,
       {YAKU_YAKUHAI}, 1, 32, 1000, 0, 0, 0},
      // The same under the old scoring: 2^3 x 32 x 4 = 1024, up to 1100.
      {"yakuhai only, formula", 2, 1, 2, false, "234m 678s 45p 11z", {"777z"}, "6p", "9p", 0, 10,
       false, false, true, 0, 0,
       {YAKU_YAKUHAI}, 1, 32, 1100, 0, 0, 0},
      // Thirteen orphans won on red, green held twice; indicator white points
      // at green: 2 dora. 15 han = 32000. Fu 22 + green pair 2.
      {"thirteen orphans with dora", 2, 1, 4, false, "19m 19s 19p 1234566z", {}, "7z", "5z", 0, 10,
       false, false, false, 0, 0,
       {YAKU_KOKUSI, YAKU_DORA}, 15, 24, 32000, 0, 0, 0},
  };
  for (const WinCase& c : cases) {
    SetUp();
    Score(c);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListOf(gYakuList.Read(YakuListCopy::ROUND_RESULT)), c.yaku);
    EXPECT_EQ(gYakuList.Read(YakuListCopy::POINTS), gYakuList.Read(YakuListCopy::YAKU));
    EXPECT_EQ(gHandValue.han, c.han);
    EXPECT_EQ(gHandValue.fu, c.fu);
    EXPECT_EQ(gHandValue.points, c.points);
    EXPECT_EQ(hooks.resultFields[ROUND_RESULT_POINTS_WON], c.points);
    EXPECT_EQ(hooks.resultFields[ROUND_RESULT_TOTAL_PAYMENT], c.points);
    EXPECT_EQ(hooks.resultFields[ROUND_RESULT_FU], c.fu);
    EXPECT_EQ(gHandValue.dealerShare, c.dealerShare);
    EXPECT_EQ(gHandValue.otherShare, c.otherShare);
    // A ron writes its shares too, as 0, so that no earlier hand's shares
    // are left in the result.
    EXPECT_EQ(hooks.resultFields[ROUND_RESULT_DEALER_SHARE], c.tsumo ? c.dealerShare : 0);
    EXPECT_EQ(hooks.resultFields[ROUND_RESULT_NON_DEALER_SHARE], c.tsumo ? c.otherShare : 0);
    EXPECT_EQ(StickAndHonbaBonus(c.sticks, c.honba, c.winner == c.dealer), c.bonus);
  }
}

}  // namespace

namespace {

// Detection on plain facts: the fourteen tiles with the tile won on.
YakuFacts Facts(std::string_view fourteen, std::string_view wonOn, int32_t sequences = 0) {
  YakuFacts f;
  f.counts = Counts(fourteen);
  f.wonOn = PlainCode(Tile(wonOn));
  f.sequences = sequences;
  f.winner = 2;
  f.dealer = 1;
  return f;
}

std::vector<int32_t> Yaku(const YakuFacts& f) { return ListOf(DetectYakuInFacts(f).list); }

TEST(YakuRules, PinfuIsReadOffTheWaitAroundTheWinningTile) {
  auto tsumo = [](YakuFacts f) {
    f.tsumo = true;
    return f;
  };
  // 456m 234s 567s 22p and 12m won on 3m: the 1-2 edge wait is not among
  // the excluded shapes.
  EXPECT_EQ(Yaku(tsumo(Facts("123456m 234567s 22p", "3m", 4))),
            (std::vector<int32_t>{YAKU_MENNZEN, YAKU_PINNFU}));
  // 234m 234s 567s 22p and 78m won on 9m: the 7-8 edge wait is excluded...
  EXPECT_EQ(Yaku(tsumo(Facts("234789m 234567s 22p", "9m", 4))), std::vector<int32_t>{YAKU_MENNZEN});
  // ...in the first suit only.
  EXPECT_EQ(Yaku(tsumo(Facts("234m 789s 345p 678p 22s", "9s", 4))),
            (std::vector<int32_t>{YAKU_MENNZEN, YAKU_PINNFU}));
  // A closed wait (4 between 3 and 5) and a pair wait are excluded; with
  // fewer than four runs recorded there is no pinfu at all.
  EXPECT_EQ(Yaku(Facts("345m 789m 234s 567p 99p", "4m", 4)), std::vector<int32_t>{});
  EXPECT_EQ(Yaku(Facts("123m 678m 345s 234p 66p", "6p", 4)), std::vector<int32_t>{});
  EXPECT_EQ(Yaku(Facts("123m 678m 345s 234p 66p", "4p", 3)), std::vector<int32_t>{});
}

TEST(YakuRules, TripletYakuByMeldsAndHowTheHandWasWon) {
  struct Case {
    int32_t melds;
    bool tsumo;
    const char* wonOn;
    std::vector<int32_t> yaku;
  } cases[] = {
      // 111m 333s 555p 777s 99p: 99p as the pair, so 9p is never a triplet.
      {0, false, "9p", {YAKU_SUUANN}},
      {0, false, "7s", {YAKU_TOITOI, YAKU_SANNANN}},
      {0, true, "7s", {YAKU_MENNZEN, YAKU_SUUANN}},
      {1, false, "9p", {YAKU_TOITOI, YAKU_SANNANN}},
      {1, false, "7s", {YAKU_TOITOI}},
      {2, true, "7s", {YAKU_TOITOI}},
  };
  for (const Case& c : cases) {
    YakuFacts f = Facts("111m 333s 555p 777s 99p", c.wonOn);
    f.melds = c.melds;
    f.tsumo = c.tsumo;
    EXPECT_EQ(Yaku(f), c.yaku) << c.melds << " melds, won on " << c.wonOn << (c.tsumo ? " tsumo" : " ron");
  }
}

TEST(YakuRules, DoraFollowsTheIndicatorRound) {
  EXPECT_EQ(DoraFromIndicator(TILE_NORTH), TILE_EAST);
  EXPECT_EQ(DoraFromIndicator(TILE_EAST), TILE_SOUTH);
  EXPECT_EQ(DoraFromIndicator(TILE_RED), TILE_WHITE);
  EXPECT_EQ(DoraFromIndicator(TILE_WHITE), TILE_GREEN);
  EXPECT_EQ(DoraFromIndicator(9), 1);
  EXPECT_EQ(DoraFromIndicator(19), 11);
  EXPECT_EQ(DoraFromIndicator(25), 26);
  for (TileCode none : {205, 0, 10, 32, 44, 99}) EXPECT_EQ(DoraFromIndicator(none), 0) << none;

  // Slots 0..3 count when revealed; the hidden slots 4..7 never do.
  YakuFacts f = Facts("123m 456m 789m 11z 222s", "2s");
  f.indicators = {9, 11, 37, 9, 9, 9, 9, 9};
  f.revealed = {1, 1, 0, 1, 1, 1, 1, 1};
  const YakuFindings r = DetectYakuInFacts(f);
  EXPECT_EQ(r.dora, 1 + 3 + 1);  // 1m, 2s three times, 1m again
  EXPECT_EQ(ListOf(r.list), (std::vector<int32_t>{YAKU_ITTUU, YAKU_DORA, YAKU_DORA, YAKU_DORA}));
}

TEST(YakuRules, SeatAndRoundWinds) {
  struct Case {
    int32_t winner;
    int32_t roundsPlayed;
    int32_t yakuhai;
  } cases[] = {
      {2, 0, 1},    // East is the round wind of the first four hands
      {1, 0, 2},    // seat 1 is East whoever deals: seat and round wind both
      {2, 4, 0},    // hands 5..8 are South rounds
      {2, 16, 0},   // from the seventeenth hand on there is no round wind
      {1, 16, 1},
  };
  for (const Case& c : cases) {
    YakuFacts f = Facts("111z 234m 567m 789s 55p", "5p");
    f.winner = c.winner;
    f.roundsPlayed = c.roundsPlayed;
    EXPECT_EQ(DetectYakuInFacts(f).yakuhai, c.yakuhai) << "winner " << c.winner << " rounds " << c.roundsPlayed;
  }
}

TEST(YakuRules, OpenHandsKeepTheirCountYaku) {
  YakuFacts tanyao = Facts("234m 567s 345p 678p 22m", "2m");
  tanyao.melds = 2;
  EXPECT_EQ(Yaku(tanyao), std::vector<int32_t>{YAKU_TANNYAO});
  YakuFacts gates = Facts("1112345678999s 5s", "5s");
  gates.melds = 1;
  EXPECT_EQ(Yaku(gates), (std::vector<int32_t>{YAKU_ITTUU, YAKU_TINNITU, YAKU_TYYRENN}));
  // Small three dragons: one entry per pair of dragon triplets (here one).
  EXPECT_EQ(Yaku(Facts("555666z 77z 123m 456m", "4m")),
            (std::vector<int32_t>{YAKU_HONNITU, YAKU_SYOUSANN, YAKU_YAKUHAI}));
}

TEST_F(ScoringTest, HasYakuBesidesDoraAndTheEmptyList) {
  // 123m 456s 789p 234s 55p won on 5p by ron: no yaku at all, nothing listed.
  auto setUpHand = [&](TileCode indicator) {
    BroadcastSeatMode(2);
    BroadcastDealerSeat(1);
    gWinnerSeat.Broadcast(2);
    const auto t = Tiles("123m 456s 789p 234s 5p");
    for (int i = 0; i < 13; ++i) gYakuInputs.winningHand[i] = t[i];
    BroadcastCurrentTile(Tile("5p"));
    BroadcastDiscardCount(10);
    BroadcastDoraIndicator(indicator, 0);
    BroadcastIndicatorRevealed(1, 0);
  };
  setUpHand(Tile("4p"));  // dora 5p
  EXPECT_EQ(HasYakuBesidesDora(), 0) << "dora alone is no yaku";
  EXPECT_EQ(ListOf(gYakuList.Read(YakuListCopy::ROUND_RESULT)), std::vector<int32_t>{YAKU_DORA});
  EXPECT_EQ(IsFalseWin(), 1);

  setUpHand(Tile("1z"));
  EXPECT_EQ(HasYakuBesidesDora(), 0) << "an empty list is no yaku either";
  EXPECT_EQ(ListOf(gYakuList.Read(YakuListCopy::YAKU)), std::vector<int32_t>{});
  EXPECT_EQ(IsFalseWin(), 1);

  // A yakuhai entry first is a yaku.
  const auto t = Tiles("777z 456s 789p 234s 5p");
  for (int i = 0; i < 13; ++i) gYakuInputs.winningHand[i] = t[i];
  EXPECT_EQ(HasYakuBesidesDora(), 1);
  EXPECT_EQ(gYakuList.Read(YakuListCopy::YAKU)[0], YAKU_YAKUHAI);
}

TEST_F(ScoringTest, SpecialCopyWonOnIsJudgedByItsPlainCode) {
  BroadcastSeatMode(2);
  gWinnerSeat.Broadcast(2);
  const auto t = Tiles("234m 567s 345p 678p 2m");
  for (int i = 0; i < 13; ++i) gYakuInputs.winningHand[i] = t[i];
  BroadcastCurrentTile(205);
  BroadcastDiscardCount(10);
  CountWinningHandTiles();
  EXPECT_EQ(gYakuInputs.counts[5], 1);
  gYakuInputs.counts[5] = 0;  // detection uses C as the caller counted it
  CountWinningHandTiles();
  DetectYaku();
  EXPECT_EQ(gYakuInputs.wonOn, 5);
  EXPECT_EQ(ListOf(gYakuList.Read(YakuListCopy::YAKU)), std::vector<int32_t>{YAKU_TANNYAO});
}

TEST(PointsRules, TableBandsAndLimits) {
  struct Case {
    int32_t han, fu;
    bool dealer;
    int32_t points;
  } cases[] = {
      {4, 22, false, 5200}, {4, 22, true, 7700},  {2, 58, false, 3900}, {1, 64, true, 2900},
      {1, 66, true, 3400},  {1, 24, false, 1000}, {1, 25, false, 1000}, {1, 35, false, 1300},
      {3, 65, false, 8000}, {4, 25, false, 7700}, {5, 20, false, 8000}, {7, 20, true, 18000},
      {8, 20, false, 16000}, {12, 20, true, 36000}, {13, 20, false, 32000}, {40, 20, true, 48000},
      {0, 30, false, 0},     {0, 30, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TablePoints(c.han, c.fu, c.dealer), c.points) << c.han << " han " << c.fu << " fu";
}

TEST(PointsRules, FuIsTheGamesOwnAndNeverRounded) {
  auto fu = [](std::string_view tiles, bool tsumo) { return FuFromCounts(Counts(tiles).data(), tsumo); };
  EXPECT_EQ(fu("111m 999s 123p 456p 7p", false), 22) << "terminal triplets add nothing";
  EXPECT_EQ(fu("222m 888s 123p 456p 7p", false), 30);
  EXPECT_EQ(fu("2222m 123p 456p 789s", false), 38) << "a quad among the stored tiles";
  EXPECT_EQ(fu("11z 123p 456p 789s 55s", false), 24) << "any wind pair";
  EXPECT_EQ(fu("555z 7777z 123p 22s", true), 22 + 8 + 32 + 2);
}

TEST(PointsRules, FormulaScoring) {
  EXPECT_EQ(FormulaPoints(1, 30, false), 1000);  // 8 x 30 x 4 = 960
  EXPECT_EQ(FormulaPoints(1, 30, true), 1500);   // 1440
  EXPECT_EQ(FormulaPoints(1, 25, true), 1300);   // 1200 gains a hundred
  EXPECT_EQ(FormulaPoints(0, 30, false), 500);   // 480
  EXPECT_EQ(FormulaPoints(30, 40, true), FORMULA_POINTS_CAP) << "capped, not overflowed";
  EXPECT_EQ(FormulaPoints(2000, 40, false), FORMULA_POINTS_CAP);
  EXPECT_EQ(StickAndHonbaBonus(INT32_MAX, INT32_MAX, false), INT32_MAX);
}

TEST_F(ScoringTest, SelfDrawShares) {
  // Sanshoku and menzen tsumo, 3 han; fu 22 + 2m and 8s triplets + tsumo 2 = 32.
  gYakuList.Broadcast(YakuListValue{YAKU_SANNDOJYUNN, YAKU_MENNZEN});
  const auto tiles = Counts("222m 888s 123p 456p 7p");
  std::copy(tiles.begin(), tiles.end(), gHandValue.fuCounts.begin());
  gTsumoFlag.Broadcast(1);
  BroadcastDealerSeat(1);
  gWinnerSeat.Broadcast(3);
  ComputeHandPoints();
  EXPECT_EQ(gHandValue.fu, 32);
  EXPECT_EQ(gHandValue.points, 3900);
  EXPECT_EQ(gHandValue.dealerShare, 1950);
  EXPECT_EQ(gHandValue.otherShare, 975);
  gWinnerSeat.Broadcast(1);
  ComputeHandPoints();
  EXPECT_EQ(gHandValue.points, 5800);
  EXPECT_EQ(gHandValue.dealerShare, 5800 / 3);
  EXPECT_EQ(hooks.resultFields[ROUND_RESULT_DEALER_SHARE], 5800 / 3);
}

// A hand with nothing listed scores nothing: the last hand's points, shares
// and fu are not left in place.
TEST_F(ScoringTest, NoHanNeverKeepsThePreviousPoints) {
  gHandValue.points = 12000;
  gHandValue.dealerShare = 6000;
  gTsumoFlag.Broadcast(1);
  gYakuList.Broadcast(YakuListValue{});
  gYakuInputs.doraCount = 0;
  gYakuInputs.yakuhaiCount = 0;
  ComputeHandPoints();
  EXPECT_EQ(gHandValue.han, 0);
  EXPECT_EQ(gHandValue.points, 0);
  EXPECT_EQ(gHandValue.dealerShare, 0);
  EXPECT_EQ(hooks.resultFields[ROUND_RESULT_POINTS_WON], 0);
  EXPECT_EQ(hooks.resultFields[ROUND_RESULT_DEALER_SHARE], 0);
}

}  // namespace
