// A clean match state for each test, with the hooks the analysis calls up
// through recorded instead of acted on.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rules/call_options.h"
#include "rules/furiten.h"
#include "rules/hand_analysis.h"
#include "rules/kan.h"
#include "rules/match_state.h"
#include "rules/points.h"
#include "rules/rules_hooks.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"
#include "tile_text.h"

// Record of everything the rules hooks receive: calls keeps order and repeats, while each map
// keeps only the last value written per id.
struct HookLog {
  std::vector<std::string> calls;
  std::map<int32_t, int32_t> resultFields;  // RoundResultField id -> last value
  std::map<int32_t, uint8_t> twoSeatOptions, fourSeatOptions, netTwoSeatOptions;
  int32_t stageId = 0;
  // Answers for itemChosen and itemOwned; reading an id never set inserts and returns 0.
  std::map<int32_t, uint8_t> chosen, owned;
};

class AnalysisTest : public ::testing::Test {
 protected:
  // Static because the hook lambdas capture nothing and can only reach the current test's log
  // through this pointer, which SetUp sets and TearDown nulls.
  static HookLog* log_;
  HookLog hooks;

  // Value-initialises every shared module global before installing the hooks; looping tests call
  // SetUp again per case, which also empties the log.
  void SetUp() override {
    ResetAllMatchState();
    gCallOptions = {};
    gMeldCount = {};
    gMeldTiles = {};
    gChiPartnerMarks = {};
    gKanCandidateMarks = {};
    gCallModule = {};
    gSkillsTileCounts = {};
    gChiPartners = {};
    gWaitTable = {};
    gRiichiDiscardMarks = {};
    gNetFourSeatTurnOffers = {};
    gHandAnalysis = {};
    gKanModule = {};
    gFuritenModule = {};
    gYakuList = {};
    gTsumoFlag = {};
    gWinnerSeat = {};
    gYakuInputs = {};
    gHandValue = {};
    hooks = HookLog{};
    log_ = &hooks;
    RulesHooks h;
    h.setRoundResultField = [](int32_t f, int32_t v) { log_->resultFields[f] = v; };
    h.setTwoSeatTurnOption = [](int32_t o, uint8_t f) { log_->twoSeatOptions[o] = f; };
    h.setFourSeatTurnOption = [](int32_t o, uint8_t f) { log_->fourSeatOptions[o] = f; };
    h.setNetTwoSeatTurnOption = [](int32_t o, uint8_t f) { log_->netTwoSeatOptions[o] = f; };
    h.registerKan = [](int32_t s, TileCode t) {
      log_->calls.push_back("registerKan " + std::to_string(s) + " " + std::to_string(t));
    };
    h.registerAddedKan = [](int32_t s, TileCode t) {
      log_->calls.push_back("registerAddedKan " + std::to_string(s) + " " + std::to_string(t));
    };
    h.takeWantedTile = [](int32_t s) { log_->calls.push_back("takeWantedTile " + std::to_string(s)); };
    h.playEffectAnimation = [](int32_t d, int32_t e, int32_t f) {
      log_->calls.push_back("playEffectAnimation " + std::to_string(d) + " " + std::to_string(e) + " " +
                            std::to_string(f));
    };
    // Read at each call, so a test may change hooks.stageId after SetUp and the next hook call
    // sees it.
    h.stageId = [] { return log_->stageId; };
    h.itemChosen = [](int32_t i) { return log_->chosen[i]; };
    h.itemOwned = [](int32_t i) { return log_->owned[i]; };
    h.setItemOwned = [](int32_t i, uint8_t f) { log_->owned[i] = f; };
    gRulesHooks = h;
  }
  void TearDown() override {
    // Hooks are cleared before log_ is nulled, so gRulesHooks holds no lambda that uses the
    // pointer.
    gRulesHooks = {};
    log_ = nullptr;
  }

  // Seat mode into every copy, and the seat's concealed tiles into the
  // tables' hand arrays (the rest of the 13 slots 0).
  static void SetHand(int32_t seat, std::string_view text) {
    const auto tiles = Tiles(text);
    // The row is picked by the seat mode held in the CALL_OPTIONS copy; an ASSERT failure in this
    // void helper only returns from it.
    TileCode* row = HandRowForMode(gSeatMode.Read(SeatModeCopy::CALL_OPTIONS), seat);
    ASSERT_NE(row, nullptr);
    ASSERT_LE(tiles.size(), size_t{HAND_SLOTS});
    // For "5m" slot 0 gets that tile and slots 1 to 12 get 0.
    for (int i = 0; i < HAND_SLOTS; ++i) row[i] = i < static_cast<int>(tiles.size()) ? tiles[i] : 0;
  }
  static void SetMelds(int32_t seat, int32_t melds) {
    gMeldCount.ForEach([&](SeatInts& m) { m[seat] = melds; });
  }
  static std::vector<int32_t> WaitRow(int32_t seat, WaitTableCopy copy = WaitTableCopy::HAND_ANALYSIS) {
    // Codes of the flagged cells in the seat's row of one copy, HAND_ANALYSIS unless given.
    return FlagCodes(gWaitTable.Read(copy)[seat].data(), CALL_COUNT_CELLS);
  }
};
// Inline definition of the static member, so the header can be included by several test files.
inline HookLog* AnalysisTest::log_ = nullptr;
