// The round result record's accessors and the network forms of a result.
#include <array>

#include "end_fixture.h"
#include "match/result_panel.h"
#include "match/round_result.h"
#include "frame/exhaustive_draw.h"
#include "rules/match_state.h"
#include "rules/yaku.h"

TEST_F(EndTest, HandCountsTakeTheThirteenShownTilesOnly) {
  // The second pass swaps which code is doubled, so a count left over from the first pass would
  // show up as a 2 at code 5.
  for (int pass = 0; pass < 2; ++pass) {
    // A second win counts its own hand only.
    const TileCode doubled = pass == 0 ? 5 : 27;
    gRoundResult.winningHand = {doubled, doubled, 1, 2, 3, 11, 12, 13, 31, 31, 31, 43, 43};
    gRoundResult.winningHand[15] = 31;  // a kan's fourth tile is not counted
    gRoundResult.winningHand[19] = 250;  // out of the count table
    CountResultHandTiles();
    EXPECT_EQ(gRoundResult.handCodeCounts[doubled], 2);
    EXPECT_EQ(gRoundResult.handCodeCounts[pass == 0 ? 27 : 5], 0);
    // 31 appears three times among the first thirteen tiles, so a count of 3 shows that slot 15
    // was skipped.
    EXPECT_EQ(gRoundResult.handCodeCounts[31], 3);
    // After counting, the dora-change counts must hold the same values as the hand counts.
    EXPECT_EQ(DoraChangeCounts, gRoundResult.handCodeCounts);
  }
}

TEST_F(EndTest, FieldWritesByIdLeaveUnknownIdsAlone) {
  const RoundResult before = gRoundResult;
  // Ids 0, 4, 5, 18 and -1 are expected to change nothing in the record.
  for (int32_t id : {0, 4, 5, 18, -1}) SetRoundResultField(id, 777);
  EXPECT_EQ(gRoundResult.pointsWon, before.pointsWon);
  EXPECT_EQ(gRoundResult.discarderSeat, before.discarderSeat);
  EXPECT_EQ(gRoundResult.fu, before.fu);

  SetRoundResultField(ROUND_RESULT_WINNER_SEAT, 2);
  // Writing the winner seat must reach every copy, checked by AllEqual and by reading the furiten
  // copy.
  EXPECT_TRUE(gWinnerSeat.AllEqual());
  EXPECT_EQ(gWinnerSeat.Read(WinnerSeatCopy::FURITEN), 2);
  SetRoundResultField(ROUND_RESULT_HONBA, 4);
  EXPECT_EQ(gHonba.Read(StickCopy::ROUND_RESULT), 4);
  // Out-of-range list indexes write nothing.
  SetResultListEntry(41, RESULT_LIST_YAKU, 20);
  SetResultListEntry(41, RESULT_LIST_WINNING_HAND, -1);
  SetResultListEntry(205, RESULT_LIST_WINNING_HAND, 3);
  EXPECT_EQ(gRoundResult.winningHand[3], 5);
}

TEST_F(EndTest, ResultMessagesCarryTheRecord) {
  SetUpTable(SEAT_MODE_TWO, {24000, 24000}, 1);
  DeclareWin(2, 1, 7700);
  gRoundResult.fu = 40;
  gRoundResult.winningHand[0] = 7;
  gYakuList.Broadcast(YakuListValue{YAKU_RITI, YAKU_DORA});
  gCurrentTile.Broadcast(29);
  std::array<int32_t, NET_MEDIUM_VALUES> message;
  // -5 marks slots the packer leaves untouched, as the last check of each message shows.
  message.fill(-5);
  PackWinResultMessage(message.data(), false);
  EXPECT_EQ(message[0], NET_WIN_RESULT);
  EXPECT_EQ(message[1], 7);
  // YAKU_DORA, the second entry of the broadcast yaku list, is expected at index 22.
  EXPECT_EQ(message[22], YAKU_DORA);
  EXPECT_EQ(message[31], 7700);
  EXPECT_EQ(message[37], 40);
  EXPECT_EQ(message[38], 0);
  EXPECT_EQ(message[39], -5);  // a client leaves the host's values as they stand
  PackWinResultMessage(message.data(), true);
  EXPECT_EQ(message[39], 29);
  // The host form adds the current tile 29, then the winner seat 2 and the discarder 1 given to
  // DeclareWin.
  EXPECT_EQ(message[40], 2);
  EXPECT_EQ(message[41], 1);

  gExhaustiveDraw.rows[1][15] = 41;
  gExhaustiveDraw.rows[2][14] = 37;
  SetDrawTenpaiFlag(2, 1);
  message.fill(-5);
  PackDrawResultMessage(message.data());
  EXPECT_EQ(message[0], NET_DRAW_RESULT);
  // An entry from row 1 and one from row 2, at different columns, pin where each draw row starts
  // in the message.
  EXPECT_EQ(message[16], 41);
  EXPECT_EQ(message[31], 37);
  EXPECT_EQ(message[32], 0);
  // Seat 2's tenpai flag reaches index 33 while seat 1's index 32 stays 0, and index 34 keeps the
  // -5 fill.
  EXPECT_EQ(message[33], 1);
  EXPECT_EQ(message[34], -5);
}
