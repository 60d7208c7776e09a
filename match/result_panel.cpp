// Result panel pieces: payments, faces, indicators, the winning hand, and the
// network form of a win result.
#include "match/result_panel.h"

#include <algorithm>
#include <array>

#include "frame/image_catalogue.h"
#include "match/round_result.h"
#include "match/tile_sprites.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "rules/score_digits.h"
#include "rules/yaku.h"

namespace {

// Picture id of the sheet whose 30-by-30 cells DrawFourSeatPayments cuts the self-draw or
// discard-win label from; kLastPanelPicture below is the same id.
constexpr int32_t kHanCells = 213;
constexpr int32_t kVillager = 54;  // has one face only
constexpr int kMediumFaceX = 540;
constexpr int kMediumFaceY[3] = {195, 335, 475};

int32_t Winner() { return gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT); }
int32_t Dealer() { return gDealerSeat.Read(DealerCopy::ROUND_RESULT); }
bool Tsumo() { return gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT) == 1; }
bool TwoSeats() { return gSeatMode.Read(SeatModeCopy::ROUND_RESULT) == SEAT_MODE_TWO; }
const SeatInts& Before() { return gScores.Read(ScoresCopy::ROUND_RESULT); }
int32_t Character(int32_t seat) { return gSeatCharacter.Read(SeatCharacterCopy::ROUND_RESULT)[seat]; }

// Adds in 64 bits and clamps to the int32 range, so a huge payment saturates instead of wrapping;
// for example 24000 with a change of -8000 gives 16000.
int32_t Moved(int32_t score, int64_t change) {
  return static_cast<int32_t>(std::clamp<int64_t>(score + change, INT32_MIN, INT32_MAX));
}

int32_t OtherSeatOfTwo(int32_t w) { return w == 1 ? 2 : 1; }

// The seats other than the winner, in seat order: one box each.
int LoserSeats(std::array<int32_t, 3>& seats) {
  int n = 0;
  for (int32_t seat = 1; seat <= 4 && n < 3; ++seat)
    if (seat != Winner()) seats[n++] = seat;
  return n;
}

// A four-seat self-draw share: the dealer pays dealerShare, and so does everyone when the dealer
// won. For example, with dealer 2 and winner 3, seat 2 pays dealerShare while seats 1 and 4 pay
// nonDealerShare.
int32_t ShareOf(int32_t seat) {
  const RoundResult& r = gRoundResult;
  return (seat == Dealer() || Dealer() == Winner()) ? r.dealerShare : r.nonDealerShare;
}

// A villager has only pose 1, so every pose request for it falls back to 1.
int32_t PoseFor(int32_t character, int32_t pose) { return character == kVillager ? 1 : pose; }

void DrawMediumFace(int32_t seat, int32_t pose, int y) {
  const int32_t c = Character(seat);
  const int32_t face = GetCharacterFaceMedium(c, PoseFor(c, pose));
  DrawPictureStretched(kMediumFaceX, y, kMediumFaceX + 100, y + 100, face, 1);
}

// One face per loser box, in the same order as LoserSeats, so face k sits beside box k.
void DrawBoxFaces(int32_t pose) {
  std::array<int32_t, 3> seats{};
  const int n = LoserSeats(seats);
  for (int k = 0; k < n; ++k) DrawMediumFace(seats[k], pose, kMediumFaceY[k]);
}

// The total is drawn even without a valid winner; the before and after rows need a seat index.
void DrawWinnerFigures() {
  const RoundResult& r = gRoundResult;
  const int32_t w = Winner();
  DrawNumberText(r.totalPayment, RESULT_WINNER_X, 472);
  if (!IsSeat(w)) return;
  DrawNumberText(Before()[w], RESULT_WINNER_X, 512);
  DrawNumberText(r.scoresAfter[w], RESULT_WINNER_X, 552);
}

}  // namespace

// Starts from the scores before and moves only the paying seats. With two seats, the other seat
// pays pointsWon. With four seats on a self-draw, each non-winner pays ShareOf. With four seats on
// a discard win, only a valid discarder other than the winner pays pointsWon. With no valid
// winner, scoresAfter stays equal to the scores before.
void ComputeResultScores() {
  RoundResult& r = gRoundResult;
  const SeatInts& before = Before();
  r.scoresAfter = before;
  const int32_t w = Winner();
  if (!IsSeat(w)) return;
  r.scoresAfter[w] = Moved(before[w], r.pointsWon);
  if (TwoSeats()) {
    const int32_t other = OtherSeatOfTwo(w);
    r.scoresAfter[other] = Moved(before[other], -static_cast<int64_t>(r.pointsWon));
    return;
  }
  if (Tsumo()) {
    for (int32_t seat = 1; seat <= 4; ++seat)
      if (seat != w) r.scoresAfter[seat] = Moved(before[seat], -static_cast<int64_t>(ShareOf(seat)));
    return;
  }
  const int32_t d = r.discarderSeat;
  if (IsSeat(d) && d != w) r.scoresAfter[d] = Moved(before[d], -static_cast<int64_t>(r.pointsWon));
}

void DrawFourSeatPayments() {
  const int32_t cells = Picture(kHanCells);
  // The label's two cells are taken from sheet rows 420 and 450 on a self-draw, or 480 and 510 on
  // a discard win.
  const int labelY = Tsumo() ? 420 : 480;
  DrawPicturePart(90, 352, 0, labelY, 30, 30, cells, 1, 0);
  DrawPicturePart(120, 352, 0, labelY + 30, 30, 30, cells, 1, 0);
  // The label is already drawn, so the two-seat figures only add their own boxes and faces.
  if (TwoSeats()) {
    DrawTwoSeatPayments();
    return;
  }
  const RoundResult& r = gRoundResult;
  if (r.penaltyShown == 1) {
    DrawFourSeatPenaltyFaces();
  } else {
    DrawFourSeatWinFaces();
  }
  // Runs before DrawWinnerFigures so that the winner's after-score row reads the updated
  // scoresAfter.
  ComputeResultScores();
  DrawWinnerFigures();
  std::array<int32_t, 3> seats{};
  const int n = LoserSeats(seats);
  for (int k = 0; k < n; ++k) {
    const int32_t seat = seats[k];
    const int top = RESULT_BOX_TOP[k];
    // On a self-draw every loser box shows figures. On a discard win only the discarder's box
    // does; the other boxes stay empty.
    if (Tsumo()) {
      DrawNumberText(Before()[seat], RESULT_BOX_X, top + 40);
      DrawLoserShare(top, seat);
    } else if (seat == r.discarderSeat) {
      DrawNumberText(Before()[seat], RESULT_BOX_X, top + 40);
      DrawNumberText(r.totalPayment, RESULT_BOX_X, top);
      DrawNumberText(r.scoresAfter[seat], RESULT_BOX_X, top + 80);
    }
  }
}

// Recomputes and stores this seat's scoresAfter itself, matching ComputeResultScores, so the drawn
// after-figure and the record agree even when called on its own.
void DrawLoserShare(int32_t topY, int32_t seat) {
  if (!IsSeat(seat)) return;
  RoundResult& r = gRoundResult;
  const int32_t share = ShareOf(seat);
  DrawNumberText(share, RESULT_BOX_X, topY);
  r.scoresAfter[seat] = Moved(Before()[seat], -static_cast<int64_t>(share));
  DrawNumberText(r.scoresAfter[seat], RESULT_BOX_X, topY + 80);
}

// The winner's figures go on the left at rows 472/512/552 and the other seat's in the first box at
// 196/236/276; the total appears in both places.
void DrawTwoSeatPayments() {
  const RoundResult& r = gRoundResult;
  DrawNumberText(r.totalPayment, RESULT_WINNER_X, 472);
  DrawNumberText(r.totalPayment, RESULT_BOX_X, 196);
  if (r.penaltyShown == 1) {
    DrawTwoSeatPenaltyFaces();
  } else {
    DrawTwoSeatWinFaces();
  }
  ComputeResultScores();
  const int32_t w = Winner();
  if (!IsSeat(w)) return;
  const int32_t other = OtherSeatOfTwo(w);
  DrawNumberText(Before()[w], RESULT_WINNER_X, 512);
  DrawNumberText(Before()[other], RESULT_BOX_X, 236);
  DrawNumberText(r.scoresAfter[w], RESULT_WINNER_X, 552);
  DrawNumberText(r.scoresAfter[other], RESULT_BOX_X, 276);
}

void DrawLargeFace(int32_t pose, int32_t character) {
  const int32_t face = GetCharacterFaceLarge(character, PoseFor(character, pose));
  DrawPictureStretched(15, 190, 175, 350, face, 1);
}

// The winner is shown large in pose 1 and the loser medium in pose 3; the penalty variant below
// swaps those poses.
void DrawTwoSeatWinFaces() {
  const int32_t w = Winner();
  if (!IsSeat(w)) return;
  DrawMediumFace(OtherSeatOfTwo(w), 3, kMediumFaceY[0]);
  DrawLargeFace(1, Character(w));
}

void DrawTwoSeatPenaltyFaces() {
  const int32_t w = Winner();
  if (!IsSeat(w)) return;
  DrawMediumFace(OtherSeatOfTwo(w), 1, kMediumFaceY[0]);
  DrawLargeFace(3, Character(w));
}

void DrawFourSeatWinFaces() {
  if (!IsSeat(Winner())) return;
  DrawLargeFace(1, Character(Winner()));
  DrawBoxFaces(3);
}

void DrawFourSeatPenaltyFaces() {
  if (!IsSeat(Winner())) return;
  DrawLargeFace(3, Character(Winner()));
  DrawBoxFaces(1);
}

void DrawResultIndicators() {
  const DoraSlots& indicators = gDoraIndicators.Read(DoraIndicatorCopy::ROUND_RESULT);
  const DoraRevealed& revealed = gIndicatorRevealed.Read(IndicatorRevealedCopy::ROUND_RESULT);
  // Only revealed slots are drawn, stepping 50 units apart per slot.
  for (int slot = 0; slot <= 3; ++slot)
    if (revealed[slot] == 1) DrawTileSprite(indicators[slot], 40, 300 + 50 * slot);
}

// An empty entry (0) draws nothing: the tile drawer would repeat the last
// tile it drew in its place.
void DrawResultHand() {
  const auto& hand = gRoundResult.winningHand;
  constexpr int kY = 125;
  auto draw = [](TileCode t, int x) {
    if (t >= 1) DrawTileSprite(t, kY, x);
  };
  // Each group takes 160 units: its three entries, then entry 15+group in the fourth place. Groups
  // start at 10, 170, 330 and 490, and the fourth places sit at 130, 290, 450 and 610. Entry 12
  // goes at 650 and the current tile at 690.
  int x = 10;
  for (int group = 0; group < 4; ++group) {
    for (int k = 0; k < 3; ++k, x += 40) draw(hand[group * 3 + k], x);
    draw(hand[15 + group], x);
    x += 40;
  }
  draw(hand[12], 650);
  draw(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD), 690);
}

void PackWinResultMessage(int32_t* message, bool host) {
  if (message == nullptr) return;
  const RoundResult& r = gRoundResult;
  const YakuListValue& list = gYakuList.Read(YakuListCopy::ROUND_RESULT);
  message[0] = NET_WIN_RESULT;
  // Plain codes keep the longest result inside a medium text.
  for (int k = 0; k < RESULT_HAND_ENTRIES; ++k) message[1 + k] = PlainCode(r.winningHand[k]);
  for (int k = 0; k < 10; ++k) message[21 + k] = list[k];
  message[31] = r.pointsWon;
  message[32] = r.nonDealerShare;
  message[33] = r.dealerShare;
  message[34] = r.totalPayment;
  message[35] = r.yakuhaiCount;
  message[36] = r.doraCount;
  message[37] = r.fu;
  message[38] = Tsumo() ? 1 : 0;
  // A non-host sends only entries up to 38; entries 39..41 are left as the caller had them.
  if (!host) return;
  message[39] = gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD);
  message[40] = Winner();
  message[41] = r.discarderSeat;
}

// ---------------------------------------------------------------------------
// The panel ahead of a win
// ---------------------------------------------------------------------------

namespace {

constexpr int32_t kFirstPanelPicture = 204;   // background .. han cells: what PrepareWinResult loads
constexpr int32_t kLastPanelPicture = 213;
constexpr int32_t kWinnerPose = 1, kLoserPose = 3;

int32_t SeatCount() { return TwoSeats() ? 2 : 4; }

}  // namespace

// Does at most one load per call, so between frames each call costs one file. Since the winner is
// not known yet, every seat's large winner face and medium loser face are loaded.
bool ReadWinResultAheadStep() {
  for (int32_t id = kFirstPanelPicture; id <= kLastPanelPicture; ++id)
    if (ImageHandleOf(id) == 0) {
      LoadCatalogueImage(id);
      return true;
    }
  // Whoever wins, their face and the others' faces of a win.
  for (int32_t seat = 1; seat <= SeatCount(); ++seat) {
    const int32_t c = Character(seat);
    if (IsCharacterFaceLargeLoaded(c, PoseFor(c, kWinnerPose)) == 0) {
      GetCharacterFaceLarge(c, PoseFor(c, kWinnerPose));
      return true;
    }
    if (IsCharacterFaceMediumLoaded(c, PoseFor(c, kLoserPose)) == 0) {
      GetCharacterFaceMedium(c, PoseFor(c, kLoserPose));
      return true;
    }
  }
  return false;
}

// Step order is the ten panel pictures (steps 0..9), then one face per seat in seat order: large
// for the winner, medium for the others. With two seats and winner 2 there are 12 steps: step 10
// is seat 1's medium pose 3 and step 11 is seat 2's large pose 1. With no valid winner there are
// only 10 steps.
bool DecodeWinResultAheadStep(int32_t winner, int step) {
  std::array<int32_t, kLastPanelPicture - kFirstPanelPicture + 1 + 4> handles{};
  int n = 0;
  for (int32_t id = kFirstPanelPicture; id <= kLastPanelPicture; ++id) handles[n++] = Picture(id);
  if (IsSeat(winner)) {
    for (int32_t seat = 1; seat <= SeatCount(); ++seat) {
      const int32_t c = Character(seat);
      handles[n++] = seat == winner ? GetCharacterFaceLarge(c, PoseFor(c, kWinnerPose))
                                    : GetCharacterFaceMedium(c, PoseFor(c, kLoserPose));
    }
  }
  if (step < 0 || step >= n) return false;
  // A step whose picture is not held decodes nothing but still returns true, so the caller's step
  // count stays aligned.
  if (HoldsPicture(handles[step])) DecodeImageAhead(handles[step]);
  return true;
}
