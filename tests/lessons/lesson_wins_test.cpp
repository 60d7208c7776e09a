// What a lesson line says about a worked example's win, checked against the
// rules engine: the page is raised after its chapter's earlier pages, its
// board (the example hand, the tile won on, the winner, self-draw or not,
// riichi and the shown indicators) is scored as a declared win is, and each
// yaku the line over it names must be among the engine's findings. A board
// that is no win is only ever called a sample.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/furiten.h"
#include "rules/kan.h"
#include "rules/hand_analysis.h"
#include "rules/match_state.h"
#include "rules/points.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"
#include "story/script_state.h"

namespace {

struct Named {
  const char* word;  // as the line writes it
  int32_t yaku;      // what the engine must find; YAKU_NONE: the board is no win (or `han` is named)
  int32_t han = 0;   // the total the line names, when it names one
  bool lacking = false;  // the line says the hand falls short of `yaku`
};

struct WinPage {
  int32_t chapter, page;
  const char* script;  // under txt\ of the game folder
  std::vector<Named> named;
};

// The line the script shows right after raising `page` (Shift-JIS, as the game reads it).
std::string LineOverPage(const char* script, int32_t page) {
  std::ifstream in(std::string(HZ_GAME_DIR) + "/txt/" + script, std::ios::binary);
  const std::string raise = "mj," + std::to_string(page);
  bool raised = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == raise) raised = true;
    else if (raised && line.rfind("\x81\x75", 0) == 0) return line;  // 「
  }
  return "";
}

struct Scored {
  bool won = false;
  std::vector<int32_t> yaku;
  int32_t han = 0;
};

// The page's board as a declared win on a four-seat table, east round, the
// first seat dealing, well past the first turns.
Scored ScoreBoard() {
  const int32_t winner = gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT);
  const bool tsumo = gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT) == 1;
  const TileCode wonOn = PlainCode(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD));
  std::array<TileCode, 13> hand{};
  for (int k = 0; k < 13; ++k) hand[k] = PlainCode(LessonBoard.exampleHand[k]);
  std::array<TileCode, DORA_SLOTS> indicators{};
  std::array<uint8_t, 4> shown{};
  for (int j = 0; j < 4; ++j) {
    indicators[j] = LessonBoard.doraIndicator[j];
    shown[j] = LessonBoard.doraShown[j];
  }
  const bool riichi = LessonBoard.riichiShown[winner] == 1;

  ResetAllMatchState();
  gHandAnalysis = {};
  gYakuInputs = {};
  gHandValue = {};
  gYakuList = {};
  BroadcastSeatMode(SEAT_MODE_FOUR);
  BroadcastDealerSeat(1);
  gWinnerSeat.Broadcast(winner);
  gTsumoFlag.Broadcast(tsumo ? 1 : 0);
  gMeldCount.ForEach([&](SeatInts& m) { m[winner] = 0; });
  TileCode* row = HandRowForMode(SEAT_MODE_FOUR, winner);
  for (int i = 0; i < HAND_SLOTS; ++i) row[i] = i < 13 ? hand[i] : 0;
  for (int i = 0; i < 13; ++i) {
    gYakuInputs.winningHand[i] = hand[i];
    gHandValue.storedTiles[i] = hand[i];
  }
  BroadcastCurrentTile(wonOn);
  gRoundsPlayed.Broadcast(0);
  BroadcastDiscardCount(10);
  gYakuInputs.riichi[winner] = riichi;
  for (int j = 0; j < 4; ++j) {
    BroadcastDoraIndicator(indicators[j], j);
    BroadcastIndicatorRevealed(shown[j], j);
  }

  Scored s;
  LoadTestHand(winner);
  CountTestHand();
  TestWinningShape(wonOn);
  s.won = gHandAnalysis.completion[wonOn] == 1;
  if (!s.won) return s;
  gYakuInputs.sequences = gHandAnalysis.shape.sequences;
  gYakuInputs.triplets = gHandAnalysis.shape.triplets;
  gYakuInputs.pairs = gHandAnalysis.shape.pairs;
  CountHandTilesForFu();
  UpdateFirstTurnAndLastTile();
  CountWinningHandTiles();
  DetectYaku();
  for (int32_t id : gYakuList.Read(YakuListCopy::ROUND_RESULT))
    if (id != 0) s.yaku.push_back(id);
  ComputeHandPoints();
  s.han = gHandValue.han;
  return s;
}

using LessonWinsTest = LessonTest;

// Every worked example whose line speaks of its win. Lines over the other
// result pages speak of rules in general, not of the board under them.
TEST_F(LessonWinsTest, WhatALineSaysOfAWorkedExamplesWinTheEngineFindsOnItsBoard) {
  const WinPage pages[] = {
      {3, 5, "nanaminaB.txt", {{"タンヤオ", YAKU_TANNYAO}}},
      // Its board (1-2-3 and 7-8-9 of circles, east pair, three green, two
      // red, won on the five of bamboo) completes nothing: the line calls
      // it a sample of the result screen.
      {3, 11, "nanaminaB.txt", {{"見本", YAKU_NONE}, {"形になっていない", YAKU_NONE}}},
      {3, 54, "nanaminaB.txt", {{"役牌", YAKU_YAKUHAI}}},
      {3, 75, "nanaminaB.txt", {{"萬子と字牌だけ", YAKU_HONNITU}}},
      {3, 101, "nanaminaB.txt", {{"ドラ", YAKU_DORA}}},
      // The north triplet is no seat or round wind of the first seat: no yakuhai.
      {4, 9, "nanaminaC.txt", {{"リーチ", YAKU_RITI}, {"一盃口", YAKU_IPEI}, {"ドラ", YAKU_DORA}}},
      {4, 17, "nanaminaC.txt", {{"タンヤオ", YAKU_TANNYAO}, {"三色", YAKU_SANNDOJYUNN}}},
      {4, 22, "nanaminaC.txt", {{"役牌", YAKU_YAKUHAI}, {"混一色", YAKU_HONNITU}, {"ドラ", YAKU_DORA}}},
      // A west pon, and 2-3-4 of circles with 5-6 beside it: no win.
      {4, 95, "nanaminaC.txt", {{"見本", YAKU_NONE}, {"形にはなっていない", YAKU_NONE}}},
      // 6-7-8 of circles: no chanta, which the line says.
      {5, 7, "nanaminaD.txt", {{"役牌", YAKU_YAKUHAI}}},
      // 2 to 8 of characters beside the six of bamboo won on: no win.
      {5, 22, "nanaminaD.txt", {{"見本", YAKU_NONE}, {"形にはなっていない", YAKU_NONE}}},
      {8, 14, "nanaminaF.txt", {{"十一翻", YAKU_NONE, 11}}},
      {8, 40, "nanaminaF.txt", {{"大三元", YAKU_DAISANN}}},
      {8, 76, "nanaminaF.txt", {{"小三元", YAKU_SYOUSANN}, {"役牌", YAKU_YAKUHAI}, {"ドラ", YAKU_DORA}}},
      // South, west and north triplets without east.
      {8, 117, "nanaminaF.txt", {{"大四喜には一つ足りない", YAKU_DAISUU, 0, true}}},
  };
  for (const WinPage& w : pages) {
    SCOPED_TRACE("chapter " + std::to_string(w.chapter) + " page " + std::to_string(w.page));
    LessonChapterId = w.chapter;
    for (int32_t p = 1; p < w.page; ++p)
      if (InChapterSet(w.chapter, p)) DrawLessonPage(p);
    DrawLessonPage(w.page);
    ASSERT_EQ(LessonBoardMode, BOARD_RESULT);
    const std::string line = LineOverPage(w.script, w.page);
    ASSERT_FALSE(line.empty());
    const Scored s = ScoreBoard();
    for (const Named& n : w.named) {
      EXPECT_NE(line.find(n.word), std::string::npos) << "the line does not name " << n.yaku;
      if (n.yaku == YAKU_NONE && n.han != 0) {
        ASSERT_TRUE(s.won) << "the line names the han of a board that is no win";
        EXPECT_EQ(s.han, n.han);
      } else if (n.yaku == YAKU_NONE) {
        EXPECT_FALSE(s.won) << "the line calls a won hand a sample";
      } else {
        ASSERT_TRUE(s.won) << "the line names yaku " << n.yaku << " of a board that is no win";
        EXPECT_EQ(std::find(s.yaku.begin(), s.yaku.end(), n.yaku) != s.yaku.end(), !n.lacking)
            << "the engine " << (n.lacking ? "finds" : "does not find") << " yaku " << n.yaku;
      }
    }
  }
}

}  // namespace
