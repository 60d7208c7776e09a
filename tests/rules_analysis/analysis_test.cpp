// Waits, tenpai and draw offers on the shared match state; call options per
// seat; kans; furiten and false wins.
//
// Sections: waits and draw offers (WaitsTest), call options (CallsTest), kan
// (KanTest), furiten and false wins (FuritenTest).
#include <gtest/gtest.h>

#include "analysis_fixture.h"

namespace {

std::vector<int32_t> Marked(const SlotMarks& m) { return FlagCodes(m.data(), 14); }

class WaitsTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    BroadcastSeatMode(SEAT_MODE_FOUR);
  }
  // What seat 1's turn menu was offered, checked equal in all four copies.
  uint8_t Offer(int32_t option) {
    const uint8_t v = hooks.twoSeatOptions[option];
    EXPECT_EQ(hooks.fourSeatOptions[option], v) << option;
    EXPECT_EQ(hooks.netTwoSeatOptions[option], v) << option;
    const uint8_t net4 = option == TURN_OPTION_KAN      ? gNetFourSeatTurnOffers.kan
                         : option == TURN_OPTION_RIICHI ? gNetFourSeatTurnOffers.riichi
                                                        : gNetFourSeatTurnOffers.tsumo;
    EXPECT_EQ(net4, v) << option;
    return v;
  }
};

TEST_F(WaitsTest, RecomputeWaitsWritesTheActingSeatsRowInAllCopies) {
  BroadcastActingSeat(3);
  SetHand(3, "1111 2222 555 77m");
  gWaitTable.ForEach([](WaitRows& r) { r[3][20] = 1; });  // stale from an earlier turn
  LoadTestHand(3);
  RecomputeWaits();
  for (auto copy : {WaitTableCopy::HAND_ANALYSIS, WaitTableCopy::SKILLS, WaitTableCopy::CALL_OPTIONS})
    EXPECT_EQ(WaitRow(3, copy), (std::vector<int32_t>{3, 7}));
  EXPECT_EQ(WaitRow(2), std::vector<int32_t>{});
}

TEST_F(WaitsTest, LoadTestHandTakesConcealedSlotsByMeldCount) {
  SetHand(2, "123m 456m 789s 1z 999p");  // slots 10..12 are stale tiles past the meld cut
  SetMelds(2, 1);
  EXPECT_EQ(LoadTestHand(2), 9);
  EXPECT_EQ(gHandAnalysis.test.melds, 1);
  EXPECT_EQ(gHandAnalysis.test.slots[10], 0);
  BroadcastActingSeat(2);
  RecomputeWaits();
  EXPECT_EQ(WaitRow(2), std::vector<int32_t>{31});
}

TEST_F(WaitsTest, CheckTenpaiAnswers19WhenTheCurrentTileIsAWait) {
  struct Case {
    const char* current;
    int32_t expected;
  } cases[] = {{"5m", 19}, {"5s", 7}, {"5m*", 19}, {"9m", 19}};
  for (const Case& c : cases) {
    SetUp();
    BroadcastActingSeat(2);
    SetHand(2, "1112345678999m");
    BroadcastCurrentTile(Tile(c.current));
    EXPECT_EQ(CheckTenpai(2, 7), c.expected) << c.current;
    EXPECT_EQ(gHandAnalysis.tenpai[2], 1);
  }
  SetUp();
  BroadcastActingSeat(2);
  SetHand(2, "147m 258s 369p 1357z");
  BroadcastCurrentTile(Tile("1m"));
  EXPECT_EQ(CheckTenpai(2, 7), 7);
  EXPECT_EQ(gHandAnalysis.tenpai[2], 0);
}

TEST_F(WaitsTest, DrawOffersTsumoRiichiAndKan) {
  struct Case {
    const char* name;
    const char* hand;
    const char* drawn;
    int32_t melds;
    bool inRiichi;
    uint8_t tsumo, riichi, kan;
  } cases[] = {
      {"drawn tile completes", "123456789m 1122s", "2s", 0, false, 1, 1, 0},
      {"drawn special copy completes by its plain code", "123456789m 4466p", "6p*", 0, false, 1, 1, 0},
      // Keeping the drawn 2s and letting 9p go leaves 1..9m 1123s waiting.
      {"only a swap leaves a wait", "123456789m 113s 9p", "2s", 0, false, 0, 1, 0},
      {"no wait either way", "147m 258s 369p 1357z", "2z", 0, false, 0, 0, 0},
      {"a meld rules riichi out", "456m 789m 11s 3s", "2s", 1, false, 0, 0, 0},
      {"already in riichi: tsumo only", "123456789m 1122s", "1s", 0, true, 1, 0, 0},
      {"three of the drawn tile offer a kan", "111m 456s 789p 2347z", "1m", 0, false, 0, 0, 1},
      {"four in hand offer a kan", "1111m 456s 789p 237z", "5z", 0, false, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    gNetFourSeatTurnOffers = {1, 1, 1};  // the last turn's offers
    BroadcastActingSeat(1);
    SetHand(1, c.hand);
    SetMelds(1, c.melds);
    gHandAnalysis.riichi[1] = c.inRiichi;
    BroadcastCurrentTile(Tile(c.drawn));
    CheckDrawOptions();
    EXPECT_EQ(Offer(TURN_OPTION_TSUMO), c.tsumo) << c.name;
    EXPECT_EQ(Offer(TURN_OPTION_RIICHI), c.riichi) << c.name;
    EXPECT_EQ(Offer(TURN_OPTION_KAN), c.kan) << c.name;
    EXPECT_EQ(gHandAnalysis.tsumoFound, c.tsumo) << c.name;
  }
}

TEST_F(WaitsTest, DrawCheckKeepsRinshanOnlyWhenTheReplacementWins) {
  BroadcastActingSeat(1);
  SetHand(1, "123456789m 1122s");
  gYakuInputs.chankan = 1;
  gYakuInputs.rinshan = 1;
  BroadcastCurrentTile(Tile("2s"));
  CheckDrawOptions();
  EXPECT_EQ(gYakuInputs.rinshan, 1);
  EXPECT_EQ(gYakuInputs.chankan, 0);
  BroadcastCurrentTile(Tile("5z"));
  CheckDrawOptions();
  EXPECT_EQ(gYakuInputs.rinshan, 0);
  // The wait row ends as the union over every discard variant.
  EXPECT_EQ(WaitRow(1), (std::vector<int32_t>{11, 12}));
}

TEST_F(WaitsTest, RiichiDiscardMarks) {
  BroadcastActingSeat(1);
  // Slots: 1..9m at 0..8, 1s 1s 3s at 9..11, 9p at 12; drawn 2s. Letting a
  // 1s go leaves 1..9m 123s and a 9p single; letting 9p go leaves 1..9m 1123s.
  SetHand(1, "123456789m 113s 9p");
  BroadcastCurrentTile(Tile("2s"));
  gRiichiDiscardMarks.Broadcast(SlotMarks{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  MarkRiichiDiscards();
  EXPECT_EQ(Marked(gRiichiDiscardMarks.Read(TableMarksCopy::TWO_SEAT_TABLE)), (std::vector<int32_t>{9, 10, 12}));
  EXPECT_EQ(gRiichiDiscardMarks.Read(TableMarksCopy::FOUR_SEAT_TABLE),
            gRiichiDiscardMarks.Read(TableMarksCopy::TWO_SEAT_TABLE));

  // Four of a kind among the 13: only those slots, wait or not.
  SetHand(1, "1111m 234s 567p 99p 5z");
  BroadcastCurrentTile(Tile("5z"));
  MarkRiichiDiscards();
  EXPECT_EQ(Marked(gRiichiDiscardMarks.Read(TableMarksCopy::TWO_SEAT_TABLE)), (std::vector<int32_t>{0, 1, 2, 3}));
}

// ---------------------------------------------------------------------------
// Call options
// ---------------------------------------------------------------------------

class CallsTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    BroadcastSeatMode(SEAT_MODE_FOUR);
    BroadcastActingSeat(1);  // the discarder
  }
  void Offer(TileCode t) {
    gOfferedTile.Broadcast(t);
    for (int32_t s = 0; s <= 4; ++s) RebuildSeatTileCounts(s);
    FindCallOptions(2);
  }
  std::string Options(int32_t seat) {
    const CallFlags& f = gCallOptions.Read(CallOptionsCopy::CALL_OPTIONS);
    std::string s;
    if (f.chi[seat]) s += "chi ";
    if (f.pon[seat]) s += "pon ";
    if (f.kan[seat]) s += "kan ";
    if (f.ron[seat]) s += "ron ";
    if (f.any[seat]) s += "any";
    return s;
  }
};

TEST_F(CallsTest, OptionsPerSeat) {
  struct Case {
    const char* name;
    const char* offered;
    const char* seat2;
    const char* seat3;
    const char* seat4;
    std::string o2, o3, o4;
  } cases[] = {
      {"9 takes only 7-8", "9m", "78m 89s 1234567z", "88m", "", "chi any", "", ""},
      {"9 with 8-9 of another suit", "9m", "8m 1s 23456p 12345z", "", "", "", "", ""},
      {"1 takes only 2-3", "1m", "23m", "", "", "chi any", "", ""},
      {"1 cannot join 9 of the suit below", "1s", "9m 2s", "", "", "", "", ""},
      {"middle tile both ways", "5p", "46p", "34p", "67p", "chi any", "", ""},
      {"honours never chi", "2z", "13z 11z", "", "", "", "", ""},
      {"pon and kan for any seat but the discarder", "5s", "55s", "555s", "5555s", "pon any",
       "pon kan any", "pon kan any"},
      {"dragons pon", "7z", "", "77z", "", "", "pon any", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    SetHand(2, c.seat2);
    SetHand(3, c.seat3);
    SetHand(4, c.seat4);
    SetHand(1, "5555s");  // the discarder's own tiles never count
    Offer(Tile(c.offered));
    EXPECT_EQ(Options(2), c.o2) << c.name;
    EXPECT_EQ(Options(3), c.o3) << c.name;
    EXPECT_EQ(Options(4), c.o4) << c.name;
    EXPECT_EQ(Options(1), "") << c.name;
    for (auto copy : {CallOptionsCopy::TWO_SEAT_CLAIMS, CallOptionsCopy::FOUR_SEAT_TABLE,
                      CallOptionsCopy::COMPUTER_OPPONENT, CallOptionsCopy::NET_TWO_SEAT,
                      CallOptionsCopy::NET_FOUR_SEAT})
      EXPECT_EQ(gCallOptions.Read(copy), gCallOptions.Read(CallOptionsCopy::CALL_OPTIONS)) << c.name;
  }
}

TEST_F(CallsTest, RonFromTheWaitRowAndFog) {
  gWaitTable.ForEach([](WaitRows& r) { r[3][Tile("4p")] = 1; });
  SetHand(4, "44p");
  Offer(Tile("4p"));
  EXPECT_EQ(Options(3), "ron any") << "furiten is judged at the declaration, not here";
  EXPECT_EQ(Options(4), "pon any");
  gCallModule.fog[1] = 1;
  Offer(Tile("4p"));
  EXPECT_EQ(Options(3), "");
  EXPECT_EQ(Options(4), "");
  EXPECT_EQ(gCallOptions.Read(CallOptionsCopy::NET_FOUR_SEAT), CallFlags{});
}

// The discarder's waits, found after its discard, give it ron on the next
// discard through the call module's copy of the wait rows.
TEST_F(CallsTest, WaitsFoundAfterADiscardOfferRon) {
  BroadcastActingSeat(2);
  SetHand(2, "123456789m 1122s");
  LoadTestHand(2);
  RecomputeWaits();
  BroadcastActingSeat(3);
  Offer(Tile("1s"));
  EXPECT_EQ(Options(2), "pon ron any");
  EXPECT_EQ(Options(4), "");
  Offer(Tile("3s"));
  EXPECT_EQ(Options(2), "chi any") << "3s is no wait";
}

// Offered codes at the edges of the table, and codes beyond it, only ever
// read cells inside it (AddressSanitizer watches the run).
TEST_F(CallsTest, OfferedTilesAtAndBeyondTheTableEdges) {
  gWaitTable.ForEach([](WaitRows& r) {
    for (auto& row : r) row.fill(1);
  });
  SetHand(2, "12m 9s 1z 7z");
  for (TileCode t : {1, 9, 11, 19, 21, 29, 31, 43, 44, 45, 99, 205, -1}) {
    Offer(t);
    const bool onTable = t >= 0 && t < CALL_COUNT_CELLS;
    EXPECT_EQ(Options(3), onTable ? "ron any" : "") << t;
  }
}

TEST_F(CallsTest, ChiPartnersAndKanCandidates) {
  SetHand(2, "3456m 11z");
  gOfferedTile.Broadcast(Tile("5m"));
  FindChiPartners(2);
  // 4-6 and 3-4 fit; the 5m in hand is the offered tile's twin, not a partner.
  EXPECT_EQ(Marked(gChiPartnerMarks.Read(ChiMarksCopy::TWO_SEAT_TABLE)), (std::vector<int32_t>{0, 1, 3}));
  EXPECT_EQ(gChiPartners.first, Tile("4m"));
  EXPECT_EQ(gChiPartners.second, Tile("6m")) << "later slots overwrite earlier ones";
  EXPECT_EQ(gChiPartnerMarks.Read(ChiMarksCopy::FOUR_SEAT_TABLE),
            gChiPartnerMarks.Read(ChiMarksCopy::CALL_OPTIONS));

  // Four of 2m and three of the drawn 7s: both codes' slots and the drawn tile.
  SetHand(2, "2222m 777s 45p 123z");
  BroadcastCurrentTile(Tile("7s"));
  MarkKanCandidates(2);
  EXPECT_EQ(Marked(gKanCandidateMarks.Read(TableMarksCopy::TWO_SEAT_TABLE)),
            (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 13}));
  // An added kan: the pon tile in hand.
  SetHand(2, "5m 123s 456s 789s");
  SetMelds(2, 1);
  gMeldTiles.ForEach([](MeldTileRows& m) { m[2][1] = Tile("5m"); });
  BroadcastCurrentTile(Tile("1z"));
  MarkKanCandidates(2);
  EXPECT_EQ(Marked(gKanCandidateMarks.Read(TableMarksCopy::FOUR_SEAT_TABLE)), std::vector<int32_t>{0});
}

TEST_F(CallsTest, LastConcealedIndexAndRebuild) {
  for (auto [melds, last] : {std::pair{0, 12}, {1, 9}, {2, 6}, {3, 3}, {4, 0}, {5, 12}, {-1, 12}}) {
    SetMelds(2, melds);
    EXPECT_EQ(GetLastConcealedIndex(2), last) << melds;
  }
  SetMelds(2, 0);
  gSpecialCopyRule.Broadcast(1);
  SetHand(2, "9m 5m 5m* 3s* 3s* 1z 8p 2p 7s 6s 4m 1m 7z");
  RebuildSeatTileCounts(2);
  EXPECT_EQ(RemoveTileFromCounts(2, Tile("1z")), 0);
  EXPECT_EQ(RemoveTileFromCounts(2, Tile("1z")), 0) << "never below 0";
  RebuildHandFromCounts(2);
  const TileCode* hand = TableHandRow(2);
  // Mixed 5m copies come back plain; the all-special 3s keep their marks.
  EXPECT_EQ(std::vector<TileCode>(hand, hand + 12),
            (std::vector<TileCode>{1, 4, 5, 5, 9, 213, 213, 16, 17, 22, 28, 43}));
}

// ---------------------------------------------------------------------------
// Kan
// ---------------------------------------------------------------------------

class KanTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    BroadcastSeatMode(SEAT_MODE_FOUR);
    gRoundRecord.kanReplacement = {Tile("1p"), Tile("2p"), Tile("3p"), Tile("4p")};
  }
};

TEST_F(KanTest, CanDeclareKan) {
  struct Case {
    const char* hand;
    const char* drawn;
    const char* pon;
    uint8_t can;
  } cases[] = {
      {"111m 456s 789p 2347z", "1m", "", 1},
      {"111m 456s 789p 2347z", "5m", "", 0},
      {"1111m 456s 789p 237z", "5m", "", 1},
      {"5m 123s 456s 789s", "1z", "5m", 1},
      {"1z 123s 456s 789s", "5m", "5m", 1},
      {"1z 123s 456s 789s", "6m", "5m", 0},
      {"111m* 456s 789p 2347z", "1m", "", 0},
  };
  for (const Case& c : cases) {
    SetUp();
    const bool pon = *c.pon != 0;
    SetMelds(1, pon ? 1 : 0);
    if (pon) gMeldTiles.ForEach([&](MeldTileRows& m) { m[1][1] = Tile(c.pon); });
    SetHand(1, c.hand);
    BroadcastCurrentTile(Tile(c.drawn));
    CountSeatTilesForKan(1);
    EXPECT_EQ(CanDeclareKan(Tile(c.drawn)), c.can) << c.hand << " drawing " << c.drawn;
  }
}

TEST_F(KanTest, TileChoiceReplacementAndIndicator) {
  // Three 2s, four 7m and four 9m in hand, 2s just discarded: the discard
  // kan comes first; then the highest four of a kind.
  SetHand(3, "7777m 9999m 222s 5z");
  gRoundRecord.lastDiscard = Tile("2s");
  CountSeatTilesForKan(3);
  DeclareKan(3);
  EXPECT_EQ(hooks.calls, std::vector<std::string>{"registerKan 3 12"});
  EXPECT_EQ(gRoundRecord.kansMade, 1);
  EXPECT_EQ(gIndicatorRevealed.Read(IndicatorRevealedCopy::ROUND_RESULT)[1], 1);
  EXPECT_EQ(gCurrentTile.Read(CurrentTileCopy::HAND_ANALYSIS), Tile("1p"));
  EXPECT_EQ(gYakuInputs.rinshan, 1);
  EXPECT_EQ(gKanModule.kanTile, 0);

  gRoundRecord.lastDiscard = 0;
  DeclareKan(3);
  EXPECT_EQ(hooks.calls.back(), "registerKan 3 9");
  EXPECT_EQ(gIndicatorRevealed.Read(IndicatorRevealedCopy::YAKU)[2], 1);
  EXPECT_EQ(gCurrentTile.Read(CurrentTileCopy::KAN), Tile("2p"));
  EXPECT_TRUE(gIndicatorRevealed.AllEqual());
  EXPECT_TRUE(gCurrentTile.AllEqual());
}

TEST_F(KanTest, AddedKanFromAPonTheDrawnTileGoesIn) {
  SetMelds(2, 4);
  gMeldTiles.ForEach([](MeldTileRows& m) { m[2][4] = Tile("6s"); });  // its fourth meld
  SetHand(2, "3z");
  BroadcastCurrentTile(Tile("6s"));
  gKanModule.kanTile = Tile("6s");
  DeclareKan(2);
  EXPECT_EQ(hooks.calls, std::vector<std::string>{"registerAddedKan 2 16"});
  EXPECT_EQ(gCurrentTile.Read(CurrentTileCopy::KAN), Tile("1p"));
}

TEST_F(KanTest, FifthKanOrNoTileChangesNothing) {
  SetHand(1, "123m 456s 789p 2347z");
  CountSeatTilesForKan(1);
  BroadcastCurrentTile(Tile("1z"));
  DeclareKan(1);  // nothing held four times, nothing to take
  EXPECT_TRUE(hooks.calls.empty());
  EXPECT_EQ(gRoundRecord.kansMade, 0);
  EXPECT_EQ(gYakuInputs.rinshan, 0);
  EXPECT_EQ(gCurrentTile.Read(CurrentTileCopy::KAN), Tile("1z"));

  SetHand(1, "1111m 456s 789p 237z");
  CountSeatTilesForKan(1);
  gRoundRecord.kansMade = 4;
  DeclareKan(1);
  EXPECT_TRUE(hooks.calls.empty());
  EXPECT_EQ(gRoundRecord.kansMade, 4);
  EXPECT_EQ(gIndicatorRevealed.Read(IndicatorRevealedCopy::YAKU), DoraRevealed{});
  EXPECT_EQ(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD), Tile("1z"));
  EXPECT_EQ(gKanModule.kanTile, 0);
}

TEST_F(KanTest, KanSkills) {
  SetHand(1, "1111m 456s 789p 237z");
  SetHand(2, "2222m 456s 789p 237z");
  gKanModule.kanSkill[1] = gKanModule.kanSkill[2] = 1;
  CountSeatTilesForKan(1);
  DeclareKan(1);
  EXPECT_EQ(hooks.calls.back(), "takeWantedTile 1");

  hooks.calls.clear();
  CountSeatTilesForKan(2);
  DeclareKan(2);  // seat 2 outside story stage 3: nothing
  EXPECT_EQ(hooks.calls, std::vector<std::string>{"registerKan 2 2"});

  hooks.calls.clear();
  hooks.stageId = 3;
  hooks.chosen[25] = 1;
  SetHand(2, "3333m 456s 789p 237z");
  CountSeatTilesForKan(2);
  DeclareKan(2);
  DeclareKan(2);  // the animation plays once a match
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"registerKan 2 3", "playEffectAnimation 30 9 45",
                                                   "takeWantedTile 2", "registerKan 2 3", "takeWantedTile 2"}));
}

// Robbing a kan: only an added kan, only its own tile, never the declarer.
TEST_F(KanTest, KanRonScan) {
  struct Case {
    const char* name;
    int32_t seatMode;
    bool added;
    std::vector<int32_t> waiting;  // seats whose wait rows hold 5m
    int32_t robber;                // 0: nobody
  } cases[] = {
      {"added kan robbed", SEAT_MODE_FOUR, true, {3}, 3},
      {"the highest seat is left acting", SEAT_MODE_FOUR, true, {2, 4}, 4},
      {"the declarer cannot rob itself", SEAT_MODE_FOUR, true, {1}, 0},
      {"a closed kan cannot be robbed", SEAT_MODE_FOUR, false, {3}, 0},
      {"two seats", SEAT_MODE_TWO, true, {2}, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    BroadcastSeatMode(c.seatMode);
    BroadcastActingSeat(1);
    BroadcastTurnPhase(TURN_OWN_DRAWN);
    gWaitTable.ForEach([&](WaitRows& r) {
      for (int32_t s : c.waiting) r[s][Tile("5m")] = 1;
    });
    if (c.added) {
      SetMelds(1, 1);
      gMeldTiles.ForEach([](MeldTileRows& m) { m[1][1] = Tile("5m"); });
      SetHand(1, "5m 123s 456s 789s");
    } else {
      SetHand(1, "5555m 123s 456s 78s");
    }
    gKanModule.kanTile = Tile("5m");
    DeclareKan(1);
    const bool robbed = c.robber != 0;
    EXPECT_EQ(gTurnPhase.Read(TurnPhaseCopy::HAND_ANALYSIS), robbed ? TURN_CLAIMS : TURN_OWN_DRAWN) << c.name;
    EXPECT_EQ(gActingSeat.Read(ActingSeatCopy::FOUR_SEAT_TURN), robbed ? c.robber : 1) << c.name;
    EXPECT_EQ(gYakuInputs.chankan, robbed ? 1 : 0) << c.name;
    EXPECT_EQ(gYakuInputs.rinshan, robbed ? 0 : 1) << c.name;
    if (!robbed) continue;
    EXPECT_EQ(gRoundRecord.lastDiscard, Tile("5m")) << c.name;
    const auto inPlay = c.seatMode == SEAT_MODE_TWO ? CallOptionsCopy::TWO_SEAT_CLAIMS : CallOptionsCopy::FOUR_SEAT_TABLE;
    EXPECT_EQ(gCallOptions.Read(inPlay).ron[c.robber], 1) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Furiten and false wins
// ---------------------------------------------------------------------------

class FuritenTest : public AnalysisTest {
 protected:
  void SetUp() override {
    AnalysisTest::SetUp();
    BroadcastSeatMode(SEAT_MODE_FOUR);
    gYakuInputs.itemYaku = 1;  // a yaku, so only furiten is judged
    gWinnerSeat.Broadcast(1);
  }
  // Rivers by seat, discard numbers from 1.
  static void River(int32_t seat, std::vector<TileCode> tiles) {
    for (size_t i = 0; i < tiles.size(); ++i) gFuritenModule.rivers[seat][i + 1] = tiles[i];
  }
};

TEST_F(FuritenTest, FalseWins) {
  const TileCode w = Tile("4p");
  // Twenty-two discards of other tiles, then w as the 23rd.
  std::vector<TileCode> late(22, Tile("9s"));
  late.push_back(w);
  struct Case {
    const char* name;
    int32_t riichiAt;  // seat 1's discard number that declared riichi, 0 none
    std::vector<TileCode> seat1, seat2, seat3;
    bool tsumo;
    uint8_t falseWin;
  } cases[] = {
      // On a ron the winning discard itself is one of the two.
      {"passed after riichi, then ron", 2, {1, 2, 3}, {5, 6, w}, {7, 8, 9, w}, false, 1},
      {"discarded before riichi only", 3, {1, 2, 3}, {w, 6, 7}, {}, false, 0},
      {"riichi tsumo, once after riichi", 2, {1, 2, 3}, {5, 6, w}, {}, true, 0},
      {"riichi tsumo, twice after riichi", 1, {1, 2}, {5, w}, {7, w}, true, 1},
      {"own river, tsumo, no riichi", 0, {8, w, 9}, {}, {}, true, 1},
      {"own river with riichi", 4, {w, 2, 3, 5}, {}, {}, false, 1},
      {"special copy in the river, plain tile won on", 0, {w + 200}, {}, {}, false, 0},
      {"called discard mark", 0, {w + 50}, {}, {}, false, 0},
      {"own river, the 23rd discard", 0, late, {}, {}, false, 1},
      {"riichi tsumo, passed as two seats' 23rd discards", 2, {1, 2}, late, late, true, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    gFuritenModule.riichiDiscardNumber[1] = c.riichiAt;
    River(1, c.seat1);
    River(2, c.seat2);
    River(3, c.seat3);
    BroadcastCurrentTile(w);
    gTsumoFlag.Broadcast(c.tsumo);
    EXPECT_EQ(IsFalseWin(), c.falseWin) << c.name;
    // The same judgement twice gives the same answer: the after-riichi list
    // is rebuilt, not added to.
    EXPECT_EQ(IsFalseWin(), c.falseWin) << c.name << " (again)";
  }
}

TEST_F(FuritenTest, TwoSeatsLookAtSeatsOneAndTwoOnly) {
  BroadcastSeatMode(SEAT_MODE_TWO);
  gFuritenModule.riichiDiscardNumber[1] = 1;
  River(1, {1, 2});
  River(3, {Tile("4p"), Tile("4p")});
  BroadcastCurrentTile(Tile("4p"));
  EXPECT_EQ(IsFalseWin(), 0);
  ClearFuritenRivers();
  EXPECT_EQ(gFuritenModule.riichiDiscardNumber[1], 0);
  EXPECT_EQ(gFuritenModule.rivers[3][1], 0);
}

}  // namespace
