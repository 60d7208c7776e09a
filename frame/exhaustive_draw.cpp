// Exhaustive draw: the screen, the noten payments and the counters.
#include "frame/exhaustive_draw.h"

#include <algorithm>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "match/match_state.h"
#include "match/tile_sprites.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "frame/progression.h"
#include "rules/rules_hooks.h"
#include "rules/score_digits.h"

// Every function here works through this one record: FillRevealedRow and SetDrawTenpaiFlag write
// it, and the drawing, payment and message functions read it.
ExhaustiveDrawResult gExhaustiveDraw;

namespace {

constexpr int32_t kDecideButton = 3;
constexpr int32_t kCalledFlag = 50;     // added to the meld tiles of a revealed row
constexpr int32_t kTwoSeatNotenPayment = 1500;
// The four-seat pool is split evenly on both sides. With 1 noten seat, that seat pays 3000 and
// each tenpai seat gets 1000. With 2, each side moves 1500. With 3, each noten seat pays 1000 and
// the tenpai seat gets 3000.
constexpr int32_t kFourSeatNotenPool = 3000;
constexpr int kRowX = 120;
constexpr int kRowStep = 40;

constexpr int32_t kPictures[] = {191, 204, 211, 241, 242, 243, 244, 245, 261, 262};
constexpr int32_t kSeatCaptions[4] = {242, 243, 261, 262};
constexpr int32_t kTenpaiCaption = 245;
constexpr int32_t kNotenCaption = 244;

int32_t DrawSeatMode() { return gSeatMode.Read(SeatModeCopy::EXHAUSTIVE_DRAW); }

}  // namespace

// The row is cleared first: a shorter hand than the last draw's must not
// show that hand's tiles after its own.
void FillRevealedRow(int32_t seat, const TileCode* concealed, int32_t lastConcealed,
                     const std::array<TileCode, 16>& melds) {
  if (!IsSeat(seat)) return;
  auto& row = gExhaustiveDraw.rows[seat];
  row.fill(0);
  int32_t fill = 0;
  // -1 means no concealed tiles, and the upper bound keeps the reads inside the hand.
  const int32_t last = std::clamp(lastConcealed, -1, HAND_SLOTS - 1);
  // Empty slots (below 1) are skipped. Tiles past REVEALED_ROW_ENTRIES are dropped, not written
  // past the row.
  for (int32_t slot = 0; concealed != nullptr && slot <= last; ++slot)
    if (concealed[slot] >= 1 && fill < REVEALED_ROW_ENTRIES) row[fill++] = concealed[slot];
  // Meld tiles are stored with +50 so the row keeps them apart from concealed tiles. The zeros
  // left by fill end the row for DrawRevealedHandRow.
  for (TileCode t : melds)
    if (t >= 1 && fill < REVEALED_ROW_ENTRIES) row[fill++] = t + kCalledFlag;
  // Holds only the count of the latest call, whichever seat it was for.
  gExhaustiveDraw.rowFill = fill;
}

void CollectRevealedHandTwoSeat(int32_t seat) {
  if (seat != 1 && seat != 2) return;
  CopyTwoSeatMeldTiles(seat);
  FillRevealedRow(seat, gSeatHands.twoSeat[seat].data(), GetLastConcealedIndex(seat), gMelds.drawScreenList);
}

void SetDrawTenpaiFlag(int32_t seat, uint8_t flag) {
  if (IsSeat(seat)) gExhaustiveDraw.tenpai[seat] = flag;
}

// Every entry of the row in one line: thirteen concealed tiles and up to four
// kans' worth of meld tiles still end inside the screen at 40-pixel steps.
void DrawRevealedHandRow(int32_t seat, int32_t y) {
  if (!IsSeat(seat)) return;
  const auto& row = gExhaustiveDraw.rows[seat];
  // Stops at the first entry below 1, the zero left after the last tile.
  for (int k = 0; k < REVEALED_ROW_ENTRIES && row[k] >= 1; ++k) {
    const int x = kRowX + kRowStep * k;
    // Entry 17 lands at x = 120 + 40 * 17 = 800, so with a positive TILE_W at most 17 entries are
    // drawn.
    if (x + TILE_W > 800) break;
    DrawTileSprite(row[k], y, x);
  }
}

void DrawExhaustiveDrawScreen() {
  for (int32_t id : kPictures) LoadCatalogueImage(id);
  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  DrawPicture(0, 0, Picture(204), 1);
  DrawPicture(0, 0, Picture(211), 1);
  const int32_t seats = DrawSeatMode() == SEAT_MODE_TWO ? 2 : 4;
  for (int32_t seat = 1; seat <= seats; ++seat) {
    // Seat rows are 130 pixels apart: seat 1's top is at 70 and seat 4's at 460. The caption sits
    // 80 below the top and the tiles 5 below it.
    const int top = 70 + 130 * (seat - 1);
    const int captionY = 150 + 130 * (seat - 1);
    DrawPicture(50, captionY, Picture(kSeatCaptions[seat - 1]), 1);
    DrawPicture(0, top, Picture(241), 1);
    // Only a flag of exactly 1 counts as tenpai; any other value shows noten, as the payment count
    // does.
    const int32_t caption = gExhaustiveDraw.tenpai[seat] == 1 ? kTenpaiCaption : kNotenCaption;
    DrawPicture(250, captionY, Picture(caption), 1);
    DrawRevealedHandRow(seat, top + 5);
  }
}

void ApplyExhaustiveDrawPayments() {
  const ExhaustiveDrawResult& d = gExhaustiveDraw;
  SeatInts& scores = gScores.Own(ScoresCopy::EXHAUSTIVE_DRAW);
  if (DrawSeatMode() == SEAT_MODE_TWO) {
    if (d.tenpai[1] != d.tenpai[2]) {
      // If seat 1 is tenpai, seat 2 pays; 3 - payer is always the other seat.
      const int32_t payer = d.tenpai[1] == 1 ? 2 : 1;
      scores[payer] -= kTwoSeatNotenPayment;
      scores[3 - payer] += kTwoSeatNotenPayment;
    }
  } else {
    int32_t noten = 0;
    for (int32_t seat = 1; seat <= 4; ++seat) noten += d.tenpai[seat] == 1 ? 0 : 1;
    // All tenpai or all noten moves no points.
    if (noten >= 1 && noten <= 3) {
      for (int32_t seat = 1; seat <= 4; ++seat) {
        if (d.tenpai[seat] == 1) {
          scores[seat] += kFourSeatNotenPool / (4 - noten);
        } else {
          scores[seat] -= kFourSeatNotenPool / noten;
        }
      }
    }
  }
  const int32_t dealer = gDealerSeat.Read(DealerCopy::EXHAUSTIVE_DRAW);
  // A dealer outside 1..4 counts as not tenpai, so the round advances.
  if (IsSeat(dealer) && d.tenpai[dealer] == 1) {
    AddHonba();
  } else {
    ClearHonba();
    AdvanceRound();
  }
  // All four seats are sent, even in two-seat mode.
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatScore(scores[seat], seat);
}

void RunExhaustiveDrawScreen() {
  ExhaustiveDrawResult& d = gExhaustiveDraw;
  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  DrawExhaustiveDrawScreen();
  DrawImageButton(1, 760, 40, 560, 40, kDecideButton);

  bool confirmed = false;
  if (d.netGame == 1) {
    CallHook(gRulesHooks.receiveNetMessage);
    // In a network game, the screen confirms after 30 seconds even without a click.
    if (HasSecondsElapsed(30)) confirmed = true;
  }
  if (d.peerConfirmed == 1 || d.autoConfirm == 1) confirmed = true;
  // A click counts only when the decide button is hovered.
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton == kDecideButton) confirmed = true;

  if (confirmed) {
    FrameInput.hoveredButton = kDecideButton;
    if (d.netGame == 1) {
      // The peer's confirmation is cleared so the next draw screen does not confirm on its first
      // frame.
      d.peerConfirmed = 0;
      CallHook(gRulesHooks.sendShortMessageCode, NET_DRAW_CONFIRMED);
      ApplyExhaustiveDrawPayments();
      TestNetMatchEnd();
    } else {
      ApplyExhaustiveDrawPayments();
      CheckMatchEnd();
    }
  }
  DrawMouseCursor();
  PresentMatchFrame();
}

void PackDrawResultMessage(int32_t* message) {
  if (message == nullptr) return;
  const ExhaustiveDrawResult& d = gExhaustiveDraw;
  message[0] = NET_DRAW_RESULT;
  // Seat 1 fills values 1..16 and seat 2 fills 17..31. Row entries past those indexes are not
  // sent.
  for (int k = 0; k <= 15; ++k) message[1 + k] = d.rows[1][k];
  for (int k = 0; k <= 14; ++k) message[17 + k] = d.rows[2][k];
  message[32] = d.tenpai[1];
  message[33] = d.tenpai[2];
}

// Resets every field, rows and tenpai flags included, to its default.
void ResetExhaustiveDraw() { gExhaustiveDraw = ExhaustiveDrawResult{}; }
