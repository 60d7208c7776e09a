// What a four-seat hand and match keep and clear: river rows long enough for
// any hand, the copies taken from them, the values one match must not leave
// to the next, and the drawn tile's place in seat 1's choices.
#include <algorithm>
#include <vector>

#include "four_seat_fixture.h"
#include "frame/frame_state.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/furiten.h"
#include "frame/progression.h"
#include "rules/hand_analysis.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"
#include "support/headless.h"

namespace {

std::vector<uint16_t> Screen() {
  std::vector<uint16_t> px;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) px.push_back(headless::Pixel(x, y));
  return px;
}

std::vector<uint16_t> RiverPicture(int32_t seat) {
  ClearDrawTarget();
  DrawRiverFourSeat(seat);
  return Screen();
}

}  // namespace

// A seat that discards 29 times (far more than a hand allows) is never
// refused; the river shows entries 1..21, the 22nd over the 21st and no more,
// and the furiten rows take whole rows with the call marks.
TEST_F(MatchTest, FourSeatRiverRowsHoldEveryDiscard) {
  SetUpFourSeatMatch(3, false);
  InstallFourSeatHooks();
  BroadcastSeatMode(SEAT_MODE_FOUR);
  FrameInput.hoveredButton = DISCARD_DRAWN_TILE_SLOT;
  std::vector<TileCode> codes;
  for (TileCode c : ALL_TILE_KINDS) codes.push_back(c);
  for (int k = 1; k < FOUR_SEAT_RIVER_LEN; ++k) {
    BroadcastCurrentTile(codes[k - 1]);
    ASSERT_EQ(DiscardSelectedTile(2), 1) << "discard " << k;
    if (k == 26) SetLastDiscardCalledFourSeat(2);
  }
  const auto& marked = gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_RIVERS)[2];
  EXPECT_EQ(gTableRivers.fourSeatCount[2], 29);
  EXPECT_EQ(gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_TABLE)[2][29], codes[28]);
  EXPECT_EQ(marked[26], codes[25] + 50);

  CollectFourSeatWinningHand(1);
  for (int k = 0; k < FOUR_SEAT_RIVER_LEN; ++k) EXPECT_EQ(gFuritenModule.rivers[2][k], marked[k]) << "entry " << k;
  CopyFourSeatRiversToSkills();
  EXPECT_EQ(gFourSeatSkillsRivers[2], gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_TABLE)[2]);

  gFourSeat.riverPass = 1;
  gTableRivers.fourSeatCount[2] = 21;
  const std::vector<uint16_t> twentyOne = RiverPicture(2);
  gTableRivers.fourSeatCount[2] = 22;
  const std::vector<uint16_t> twentyTwo = RiverPicture(2);
  gTableRivers.fourSeatCount[2] = 23;
  EXPECT_NE(twentyTwo, twentyOne) << "the 22nd is drawn";
  EXPECT_EQ(RiverPicture(2), twentyTwo) << "the 23rd is not";
  // The 22nd lies where the 21st was: drawn alone, the two pictures match.
  gTableRivers.fourSeat.ForEach([](FourSeatRiverRows& r) { r[2][21] = r[2][22]; });
  gTableRivers.fourSeatCount[2] = 21;
  EXPECT_EQ(RiverPicture(2), twentyTwo);
  gFourSeat.riverPass = 0;
}

// A match that ended with an open target choice, a no-exchange countdown,
// the episode flags, the first-hand latch and a full fog starts the next
// four-seat match with none of them.
TEST_F(MatchTest, FourSeatMatchStartClearsWhatTheLastMatchLeft) {
  SetUpFourSeatMatch(4, false);
  gFourSeat.targetChoiceOpen = 1;
  gFourSeat.noExchangeTarget[3] = 1;
  gFourSeat.noExchangeCountdown[3] = 2;
  gFourSeat.options[TURN_OPTION_EPISODE_MATCH] = 1;
  gFourSeat.episodeMatch = 2;
  gFourSeat.firstHandDealt = 1;
  gFourSeat.fogOpacity = 255;
  gFourSeat.skillMenuOpen = 1;
  ASSERT_GE(StepFourSeatUntil({MATCH_PLAY_FOUR_SEAT}, 50), 0);
  EXPECT_EQ(gFourSeat.targetChoiceOpen, 0);
  EXPECT_EQ(gFourSeat.noExchangeTarget, SeatBytes{});
  EXPECT_EQ(gFourSeat.noExchangeCountdown, SeatInts{});
  EXPECT_EQ(gFourSeat.options[TURN_OPTION_EPISODE_MATCH], 0);
  EXPECT_EQ(gFourSeat.episodeMatch, 0);
  EXPECT_EQ(gFourSeat.fogOpacity, 0);
  EXPECT_EQ(gFourSeat.skillMenuOpen, 1) << "the skill menu stays as the player left it";
}

// An episode starts its match without the scene's start step: the match
// start, one deal, then the hand start, which must not deal again.
TEST_F(MatchTest, FourSeatEpisodeStartDealsItsFirstHandOnce) {
  SetUpFourSeatMatch(5, false);
  gFourSeat.firstHandDealt = 1;  // left by an earlier match
  StartFourSeatMatch();
  DealFourSeatHand();
  const SeatHands dealt = gSeatHands;
  NewFourSeatHandStep();
  for (int seat = 1; seat <= 4; ++seat) EXPECT_EQ(gSeatHands.fourSeat[seat], dealt.fourSeat[seat]) << "seat " << seat;
  EXPECT_EQ(gFourSeat.firstHandDealt, 1);
}

// With three melds seat 1 holds four tiles (slot 3's tile at 154 to 188) and
// the drawn tile stands beside them, its hot-spot at 198 to 232.
TEST_F(MatchTest, FourSeatChoiceWithThreeMeldsKeepsTheDrawnTileOffSlotThree) {
  struct Click {
    int x;
    TileCode discarded;
  };
  for (const Click& c : {Click{170, 7}, Click{197, 7}, Click{198, 31}, Click{232, 31}}) {
    SetUpFourSeatMatch(6, false);
    InstallFourSeatHooks();
    BroadcastSeatMode(SEAT_MODE_FOUR);
    gMeldCount.ForEach([](SeatInts& m) { m[1] = 3; });
    gSeatHands.fourSeat[1] = {1, 2, 3, 7};
    BroadcastActingSeat(1);
    BroadcastTurnPhase(TURN_OWN_DRAWN);
    BroadcastCurrentTile(31);
    script::Clear();
    script::PointAt(c.x, kFourSeatHandY);
    script::PressReturn();
    ChooseRiichiDiscardFourSeat();
    // The choice ends on the press: the release left in the script is not run.
    headless::ReleaseKey(KEY_RETURN);
    EXPECT_EQ(gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_TABLE)[1][1], c.discarded) << "x " << c.x;
  }
}

// Seat 2 deals, in riichi from the start, waiting on 22. A tsumo on its first
// draw lists ippatsu; after a draw it throws (and a go-round of honours that
// nobody can use) the tsumo on its second draw does not.
TEST_F(MatchTest, FourSeatIppatsuLastsOneGoRound) {
  struct Case {
    std::vector<TileCode> draws;
    bool ippatsu;
  };
  for (const Case& c : {Case{{22}, true}, Case{{31, 33, 35, 37, 22}, false}}) {
    SetUpFourSeatMatch(8, true);
    ASSERT_GE(StepFourSeatUntil({MATCH_NEW_HAND_FOUR_SEAT}, 50), 0);
    RigFourSeatHand({{14, 15, 16, 17, 18, 19, 24, 25, 26, 27, 28, 29, 39},
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 22},
                     {14, 15, 16, 17, 18, 19, 24, 25, 26, 27, 28, 29, 41},
                     {14, 15, 16, 17, 18, 19, 23, 24, 25, 26, 27, 28, 43}},
                    c.draws, 2);
    ASSERT_GE(StepFourSeatUntil({MATCH_PLAY_FOUR_SEAT}, 10), 0);
    SetSeatRiichi(2, 1);
    ASSERT_GE(StepFourSeatUntil({MATCH_HAND_WON, MATCH_EXHAUSTED}, 200), 0);
    ASSERT_EQ(MatchSubState, MATCH_HAND_WON);
    EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT), 2);
    EXPECT_EQ(gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT), 1);
    const auto& yaku = gYakuList.Read(YakuListCopy::ROUND_RESULT);
    EXPECT_EQ(std::find(yaku.begin(), yaku.end(), YAKU_IPPATU) != yaku.end(), c.ippatsu) << c.draws.size() << " draws";
  }
}
