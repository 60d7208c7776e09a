#include "netplay/net_refusals.h"

namespace {

struct RefusalRow {
  NetRefusal id;
  const char* text;
};

constexpr RefusalRow kRows[] = {
    {NET_REFUSAL_NONE, ""},
    {NET_REFUSAL_NO_HAND, "no hand is under way"},
    {NET_REFUSAL_HAND_WON, "the hand is won"},
    {NET_REFUSAL_HOST_CODE_FROM_CLIENT, "a host's code from the client"},
    {NET_REFUSAL_CLIENT_CODE_FROM_HOST, "a client's code from the host"},
    {NET_REFUSAL_WIN_ANSWER_FROM_HOST, "a win answer from the host"},
    {NET_REFUSAL_OUT_OF_TURN, "came out of turn"},
    {NET_REFUSAL_ANSWER_OWED, "sent before the answer to the host's discard"},
    {NET_REFUSAL_ANSWER_UNASKED, "an answer nothing asked for"},
    {NET_REFUSAL_ANOTHER_SEATS_MOVE, "a move of another seat than the sender's"},
    {NET_REFUSAL_OWN_MOVE_BACK, "this side's own move passed back to it"},
    {NET_REFUSAL_ANOTHER_SEATS_TURN, "a draw turn meant for another seat"},
    {NET_REFUSAL_CLAIM_OUTCOME, "a claim outcome that is a pass or a client's win"},
    {NET_REFUSAL_UNUSED_CODE, "a code this table does not use"},
    {NET_REFUSAL_NO_DRAWN_TILE, "a discard that names no drawn tile with no call before it"},
    {NET_REFUSAL_DRAWN_TILE_AFTER_CALL, "a discard after a call that names a drawn tile"},
    {NET_REFUSAL_WRONG_DRAWN_TILE, "a drawn tile the wall did not give"},
    {NET_REFUSAL_TILE_NOT_IN_HAND, "a discarded tile not in the hand"},
    {NET_REFUSAL_DISCARD_OF_OWN_SEAT, "a discard of this side's own seat"},
    {NET_REFUSAL_NOT_A_TILE, "a discard that is no tile"},
    {NET_REFUSAL_RIVER_FULL, "a discard the river cannot take"},
    {NET_REFUSAL_DISCARD_COUNT, "a discard count that is not the hand's"},
    {NET_REFUSAL_RIICHI_PLACE, "a riichi discard's place that is not its river's"},
    {NET_REFUSAL_KAN_AFTER_CALL, "a kan after a call"},
    {NET_REFUSAL_KAN_OF_OWN_SEAT, "a kan of this side's own seat"},
    {NET_REFUSAL_KAN_CANNOT_BE_MADE, "a kan the hand cannot make"},
    {NET_REFUSAL_WRONG_REPLACEMENT, "a replacement tile the dead wall did not give"},
    {NET_REFUSAL_CHI_WITHOUT_RUN, "a chi that makes no run with the discard"},
    {NET_REFUSAL_CHI_CANNOT_BE_MADE, "a chi the hand cannot make"},
    {NET_REFUSAL_PON_CANNOT_BE_MADE, "a pon the hand cannot make"},
    {NET_REFUSAL_TSUMO_AFTER_CALL, "a tsumo after a call"},
    {NET_REFUSAL_TSUMO_OF_OWN_SEAT, "a tsumo of this side's own seat"},
    {NET_REFUSAL_INCOMPLETE_WIN, "a declared win on an incomplete hand"},
    {NET_REFUSAL_SWAP_OUT_OF_TURN, "a hand swap out of turn"},
    {NET_REFUSAL_SWAP_PAST_HAND, "a hand swap of a slot past the hand"},
    {NET_REFUSAL_SWAP_OTHER_HAND, "a hand swap that gave another hand"},
    {NET_REFUSAL_ITEM_OUT_OF_TIME, "an item out of its time"},
    {NET_REFUSAL_CLAIM_UNOWED, "a claim answer the seat did not owe"},
    {NET_REFUSAL_CLAIM_MISFIT, "a claim answer that does not fit the discard"},
};

constexpr bool RowsInOrder() {
  for (int i = 0; i < static_cast<int>(sizeof kRows / sizeof kRows[0]); ++i)
    if (kRows[i].id != i) return false;
  return true;
}
static_assert(sizeof kRows / sizeof kRows[0] == NET_REFUSAL_COUNT && RowsInOrder(),
              "every refusal has its text, in the order of its id");

}  // namespace

const char* NetRefusalText(NetRefusal why) {
  return why > NET_REFUSAL_NONE && why < NET_REFUSAL_COUNT ? kRows[why].text : "";
}
