// The four-seat match's claims carried out on this side's table: the call
// registered for the claimant's table seat, the claimed tile marked in the
// discarder's river, and only the claimant's own side turned to its discard
// after the call.
#include "match/cast.h"
#include "match/dice_and_cutins.h"
#include "match/four_seat_play.h"
#include "match/hand_end_link.h"
#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "frame/sound_playback.h"
#include "netplay/net_four_seat.h"
#include "netplay/netplay_state.h"
#include "rules/call_options.h"
#include "frame/exhaustive_draw.h"
#include "rules/kan.h"
#include "rules/match_state.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

namespace {

// The call animation's line by table seat, as the offline table plays it.
constexpr int kAnimationLine[5] = {0, 545, 600, 5, 5};


void AfterCall(int32_t seat, int32_t discarderSeat, int32_t sound, int32_t situation) {
  SetLastDiscardCalledFourSeat(discarderSeat);
  PlaySoundEffect(sound);
  PlayCallAnimationFourSeat(MeldsCounted(MeldCountCopy::FOUR_SEAT_TABLE, seat), seat, kAnimationLine[seat], situation);
}

void ClaimantDiscardsNext(int32_t claimant) {
  if (NetRole != claimant) return;
  NetFourSeatTurn.seatToMove = claimant;
  NetFourSeatTurn.phase = TURN_AFTER_CALL;
}

}  // namespace

void ExecuteFourSeatClaim() {
  NetClaimTableRecord& c = NetClaimTable;
  const int32_t claimant = c.winningSlot;
  const int32_t t = NetTableSeatOf(claimant);
  const int32_t k = NetTableSeatOf(c.discarder);
  // The host's own tsumo names no discarder, and may come on its first draw
  // before anyone has discarded at all.
  const bool hostTsumo = c.winningKind == NET_CLAIM_WIN && NetRole != NET_ROLE_HOST;
  if (t == 0 || (k == 0 && !hostTsumo)) return;
  if (c.claimExecuted && c.winningKind != NET_CLAIM_WIN) return;
  // A seat not the claimant's takes the claimed tile from the outcome: the
  // host names it, whatever this side last saw.
  if (NetRole != claimant && IsPlainTile(c.tiles[claimant][1]) && c.winningKind != NET_CLAIM_CHI)
    gRoundRecord.lastDiscard = c.tiles[claimant][1];
  switch (c.winningKind) {
    case NET_CLAIM_CHI:
      RegisterChiFromTiles(c.tiles[claimant][0], c.tiles[claimant][1], c.tiles[claimant][2], t);
      AfterCall(t, k, 13, CALL_CHI);
      ClaimantDiscardsNext(claimant);
      break;
    case NET_CLAIM_PON:
      RegisterPon(t);
      AfterCall(t, k, 12, CALL_PON);
      ClaimantDiscardsNext(claimant);
      break;
    case NET_CLAIM_KAN:
      CountSeatTilesForKan(t);
      DeclareKan(t);
      AfterCall(t, k, 11, CALL_KAN);
      ClaimantDiscardsNext(claimant);
      break;
    case NET_CLAIM_WIN: {
      // A client hears of a win only as the host's own tsumo; the host's
      // decisions are wins on the discard.
      const uint8_t tsumo = NetRole != NET_ROLE_HOST ? 1 : 0;
      gWinnerSeat.Broadcast(t);
      gTsumoFlag.Broadcast(tsumo);
      if (!tsumo) {
        SetRoundResultDiscarder(k);
        BroadcastCurrentTile(gRoundRecord.lastDiscard);
      }
      CollectFourSeatWinningHand(t);
      PlayWinCutIn(t, tsumo);
      NetFourSeatTurn.winFlag = 1;
      break;
    }
    default:
      break;
  }
  c.claimExecuted = 1;
}

void ApplyFourSeatDrawResult() {
  ExhaustiveDrawResult& d = gExhaustiveDraw;
  const int32_t* v = NetMediumBuffer;
  const int32_t first = NetTableSeatOf(1), second = NetTableSeatOf(2);
  if (first == 0 || second == 0) return;
  d.rows[first].fill(0);
  d.rows[second].fill(0);
  for (int k = 0; k <= 15; ++k) d.rows[first][k] = v[1 + k];
  for (int k = 0; k <= 14; ++k) d.rows[second][k] = v[17 + k];
  for (int32_t seat = 3; seat <= 4; ++seat) {
    d.rows[NetTableSeatOf(seat)].fill(0);
    CollectRevealedHandFourSeat(NetTableSeatOf(seat));
  }
  for (int32_t seat = 1; seat <= 4; ++seat) d.tenpai[NetTableSeatOf(seat)] = v[31 + seat] == 1 ? 1 : 0;
  NetFourSeatTurn.drawFlag = 1;
}

void PackFourSeatDrawResult(int32_t* message) {
  PrepareExhaustedHandFourSeat();
  PackDrawResultMessage(message);
  message[34] = gExhaustiveDraw.tenpai[3];
  message[35] = gExhaustiveDraw.tenpai[4];
}
