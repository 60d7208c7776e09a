// Four-seat melds and their drawing at the table's edges, the call
// animation, seat 1's riichi, chi and kan choices, hand sorting, the
// winning-hand collection and the called-discard mark.
//
// The meld registration itself (counts, tiles, turn phase) is the shared one
// of the tables (RegisterChi, RegisterPon, RegisterKan, RegisterAddedKan);
// its records, gMelds, hold all four seats.
//
// Sections
//   1. Meld records
//   2. Drawing the melds and the call animation
//   3. The choices of seat 1
//   4. Sorting, the winning hand, rivers
#include <algorithm>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "match/four_seat_play.h"
#include "match/hand_end_link.h"
#include "match/balloons.h"
#include "match/items.h"
#include "match/skills.h"
#include "match/match_state.h"
#include "match/tile_sprites.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/furiten.h"
#include "rules/hand_analysis.h"
#include "rules/hand_sort.h"
#include "rules/kan.h"
#include "rules/points.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

std::array<std::array<TileCode, FOUR_SEAT_RIVER_LEN>, SEAT_ROWS> gFourSeatSkillsRivers{};

namespace {

constexpr int32_t kHandButtons = 194;
constexpr int32_t kHighlights = 269;

int32_t LastConcealed(int32_t seat) { return 12 - 3 * MeldsShown(MeldCountCopy::FOUR_SEAT_TABLE, seat); }
bool SpecialRule() { return gSpecialCopyRule.Read(SpecialCopyRuleCopy::FOUR_SEAT_TURN) == 1; }

}  // namespace

// ---------------------------------------------------------------------------
// 1. Meld records
// ---------------------------------------------------------------------------

void ClearFourSeatMelds() { ClearTwoSeatMelds(); }

void RecordChiCalledPositionFourSeat(TileCode calledTile, int32_t seat, int32_t meld) {
  if (!IsSeat(seat) || meld < 1 || meld > 4) return;
  const auto& m = gMelds.tiles[seat][meld];
  for (int slot = 1; slot <= 3; ++slot)
    if (PlainCode(m[slot]) == PlainCode(calledTile)) gMelds.calledPosition[seat][meld] = slot;
}

void CopyFourSeatMeldTiles(int32_t seat) {
  if (!IsSeat(seat)) return;
  for (int meld = 1; meld <= 4; ++meld)
    for (int slot = 1; slot <= 4; ++slot)
      gMelds.drawScreenList[(meld - 1) * 4 + (slot - 1)] = gMelds.tiles[seat][meld][slot];
}

// ---------------------------------------------------------------------------
// 2. Drawing the melds and the call animation
// ---------------------------------------------------------------------------

namespace {

using SmallTileDrawer = int (*)(TileCode, int, int);

struct MeldEdge {
  bool alongX;        // the tiles run in x (seats 1 and 3) or in y
  int fixed;          // the other coordinate
  int startCalled[5];  // meld 1..4 with a turned tile
  int startUpright[5];
  int step;
  SmallTileDrawer upright;
  SmallTileDrawer turned;
};

const MeldEdge kMeldEdges[5] = {
    {},
    {true, 545, {0, 498, 362, 226, 90}, {0, 498, 396, 260, 124}, 34, DrawSmallTile, DrawSmallTileRight},
    {false, 600, {0, 5, 115, 225, 333}, {0, 5, 115, 225, 333}, 27, DrawSmallTileRight, DrawSmallTileTop},
    {true, 5, {0, 0, 136, 272, 408}, {0, 0, 136, 272, 408}, 34, DrawSmallTileTop, DrawSmallTileLeft},
    {false, 5, {0, 456, 343, 230, 122}, {0, 483, 370, 257, 149}, 27, DrawSmallTileLeft, DrawSmallTileTop},
};

void DrawSeatMeld(int32_t seat, int32_t meld) {
  const MeldEdge& e = kMeldEdges[seat];
  const auto& slots = gMelds.tiles[seat][meld];
  const int32_t called = gMelds.calledPosition[seat][meld];
  int pos = called != 0 ? e.startCalled[meld] : e.startUpright[meld];
  auto draw = [&](SmallTileDrawer drawer, TileCode code) {
    if (e.alongX) {
      drawer(code, e.fixed, pos);
    } else {
      drawer(code, pos, e.fixed);
    }
  };
  for (int slot = 1; slot <= 3; ++slot) {
    if (slot == called) {
      draw(e.turned, slots[slot]);
      pos += 40;
    } else {
      draw(e.upright, slots[slot]);
      pos += e.step;
    }
  }
  if (slots[4] != 0) draw(e.upright, slots[4]);
}

}  // namespace

void DrawMeldsFourSeat() {
  for (int32_t seat = 1; seat <= 4; ++seat)
    for (int32_t meld = 1; meld <= MeldsShown(MeldCountCopy::FOUR_SEAT_TABLE, seat); ++meld) DrawSeatMeld(seat, meld);
}

// 40 frames of the meld's tiles sliding across the screen, then 60 frames of
// the caller's balloon; no input is taken.
void PlayCallAnimationFourSeat(int32_t meld, int32_t seat, int line, int32_t situation) {
  if (!IsSeat(seat)) return;
  const int32_t character = gSeatCharacter.Read(SeatCharacterCopy::FOUR_SEAT_TABLE)[seat];
  const auto& slots = gMelds.tiles[seat][std::clamp(meld, 0, 4)];
  for (int k = 0; k < 100; ++k) {
    ClearDrawTarget();
    DrawFourSeatTable();
    DrawCallBalloon(situation, character, seat);
    if (k < 40 && meld >= 1 && meld <= 4) {
      for (int t = 0; t < 3; ++t) {
        int x = line;
        int y = line;
        switch (seat) {
          case 1: x = 25 * k - 160 + 40 * t; break;
          case 2: y = 760 - 25 * k - 40 * t; break;
          case 3: x = 960 - 25 * k - 40 * t; break;
          default: y = 25 * k - 160 + 40 * t; break;
        }
        DrawSmallTile(slots[t + 1], y, x);
      }
    }
    DrawMouseCursor();
    if (PresentMatchFrame() == -1) return;
  }
  DrawCallBalloon(situation, character, seat);
}

// ---------------------------------------------------------------------------
// 3. The choices of seat 1
// ---------------------------------------------------------------------------

namespace {

// The drawn tile stands right of the concealed tiles, clear of slot 3's tile
// (154 to 188) with three melds.
constexpr int kChoiceDrawnX[5] = {562, 442, 322, 202, 82};
constexpr int kChoiceDrawnSpotX[5] = {558, 438, 318, 198, 78};

// The start of one frame of a modal choice; false when the window closed.
bool ChoiceFrameStart(int32_t wrapAbove, int32_t wrapTo) {
  if (PumpMessages() == -1) return false;
  ClearDrawTarget();
  DrawFourSeatTable();
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  // The wrap is the keyboard cursor's: wrapping the hovered id itself would
  // turn the drawn tile's 16 into 0 on the very frame it is confirmed.
  int32_t& k = FrameInput.keyCursor;
  k = FrameInput.hoveredButton;
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  if (k > wrapAbove) k = 0;
  if (k < 0) k = wrapTo;
  gShownButtons.fill(0);
  DrawChoiceHandButtonsFourSeat();
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  return true;
}

void ChoiceFrameEnd() {
  DrawMouseCursor();
  PresentMatchFrame();
}

bool Cancelled() {
  return FrameInput.event == INPUT_RIGHT_CLICK || (FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton == 18);
}

void Highlight(int k, int srcX) {
  DrawPicturePart(48 + 34 * k, 545, srcX, 0, 37, 48, TablePicture(kHighlights), 1, 0);
}

// The confirmed slot id 3..16 of this frame that was on the screen, or 0.
int32_t ConfirmedSlot() {
  const int32_t id = FrameInput.hoveredButton;
  if (FrameInput.event != INPUT_CONFIRM || id < 3 || id > 16 || !gShownButtons[id]) return 0;
  return id;
}

}  // namespace

void DrawChoiceHandButtonsFourSeat() {
  const int32_t m = MeldsShown(MeldCountCopy::FOUR_SEAT_TABLE, 1);
  for (int k = 0; k <= LastConcealed(1); ++k) {
    DrawImageButton(kHandButtons, 58 + 34 * k, 37, 545, 48, 3 + k);
    gShownButtons[3 + k] = 1;
  }
  if (gFourSeat.choiceMode == 1) {
    DrawSmallTile(gCurrentTile.Read(CurrentTileCopy::FOUR_SEAT_TURN), 545, kChoiceDrawnX[m]);
    DrawImageButton(kHandButtons, kChoiceDrawnSpotX[m], 34, 545, 48, DISCARD_DRAWN_TILE_SLOT);
    gShownButtons[DISCARD_DRAWN_TILE_SLOT] = 1;
  }
}

// Every slot is accepted, as the game always did: the marks guide the player.
void ChooseRiichiDiscardFourSeat() {
  gFourSeat.choiceMode = 1;
  FrameInput.hoveredButton = 0;
  const auto& marks = gRiichiDiscardMarks.Read(TableMarksCopy::FOUR_SEAT_TABLE);
  int32_t chosen = 0;
  while (chosen == 0) {
    if (!ChoiceFrameStart(16, 16)) return;
    for (int k = 0; k <= LastConcealed(1); ++k)
      if (marks[k]) Highlight(k, 34);
    if (marks[13]) DrawPicturePart(558, 545, 34, 0, 37, 48, TablePicture(kHighlights), 1, 0);
    if (Cancelled()) {
      FrameInput.hoveredButton = 0;
      return;
    }
    chosen = ConfirmedSlot();
    if (chosen == 0) ChoiceFrameEnd();
  }
  ClearDrawTarget();
  SetSeatRiichi(1, 1);
  const int32_t index = GetSeatDiscardCount(1) + 1;
  gTwoSeatHand.riichiDiscardIndex[1] = index;
  gFuritenModule.riichiDiscardNumber[1] = index;
  if (!DiscardSelectedTile(1)) return;
  SortFourSeatHand(1);
  LoadTestHand(1);
  RecomputeWaits();
  // The riichi discard is offered like any other: seat 2 may claim or win on
  // it too, and seat 1 is not asked about its own tile. Over the network the
  // host offers it to the seats that may call.
  if (!gFourSeat.netGame) OfferDiscardFourSeat(1);
  FrameInput.hoveredButton = 0;
}

// Only partners that make a run with the offered tile are accepted: two
// arbitrary tiles would register a run the hand never held. A cancel leaves
// no chi, which the claim menu takes as a pass.
void ChooseChiPartnersFourSeat() {
  gFourSeat.choiceMode = 2;
  FrameInput.hoveredButton = 0;
  const TileCode offered = gOfferedTile.Read(OfferedTileCopy::CALL_OPTIONS);
  const auto& hand = gSeatHands.fourSeat[1];
  const auto& marks = gChiPartnerMarks.Read(ChiMarksCopy::FOUR_SEAT_TABLE);
  int32_t first = 0;
  for (;;) {
    if (!ChoiceFrameStart(15, 15)) return;
    for (int k = 0; k <= LastConcealed(1); ++k)
      if (marks[k]) Highlight(k, first == 3 + k ? 68 : 34);
    if (Cancelled()) {
      BeginPage();
      FrameInput.event = INPUT_CONFIRM;
      FrameInput.hoveredButton = 0;
      WaitMilliseconds(300);
      return;
    }
    const int32_t id = ConfirmedSlot();
    if (id >= 3 && id <= 15) {
      if (first == 0) {
        if (marks[id - 3]) first = id;
      } else if (id == first) {
        first = 0;
      } else if (FormsRun(hand[first - 3], hand[id - 3], offered)) {
        gSortBuffer.chi = {PlainCode(hand[first - 3]), PlainCode(hand[id - 3]), PlainCode(offered)};
        SortThree();
        gFourSeat.chiRunStart = gSortBuffer.chi[0];
        if (!gFourSeat.netChiOnly) RegisterChi(gFourSeat.chiRunStart, 1);
        // The discard after the call must not take this click's release.
        BeginPage();
        return;
      }
      FrameInput.hoveredButton = 0;
    }
    ChoiceFrameEnd();
  }
}

// Returns without a kan when no slot is flagged, on a cancel or when the
// window closes. On a claim only the offered tile's slots count: a kan of
// another code would leave the claimed discard nowhere.
void ChooseKanTileFourSeat() {
  FrameInput.hoveredButton = 0;
  const bool ownTurn = gFourSeat.choiceMode == 1;
  const TileCode offered = PlainCode(gRoundRecord.lastDiscard);
  const auto& hand = gSeatHands.fourSeat[1];
  const auto& marks = gKanCandidateMarks.Read(TableMarksCopy::FOUR_SEAT_TABLE);
  auto candidate = [&](int32_t id) {
    if (id == DISCARD_DRAWN_TILE_SLOT) return ownTurn && marks[13] != 0;
    if (id < 3 || id - 3 > LastConcealed(1) || !marks[id - 3]) return false;
    return ownTurn || PlainCode(hand[id - 3]) == offered;
  };
  bool any = false;
  for (int32_t id = 3; id <= DISCARD_DRAWN_TILE_SLOT; ++id) any = any || candidate(id);
  if (!any) return;
  int32_t chosen = 0;
  while (chosen == 0) {
    if (!ChoiceFrameStart(15, 15)) return;
    for (int k = 0; k <= LastConcealed(1); ++k)
      if (candidate(3 + k)) Highlight(k, 34);
    if (ownTurn && marks[13])
      DrawPicturePart(kChoiceDrawnSpotX[MeldsShown(MeldCountCopy::FOUR_SEAT_TABLE, 1)], 545, 34, 0, 37, 48, TablePicture(kHighlights), 1, 0);
    if (Cancelled()) {
      FrameInput.hoveredButton = 0;
      return;
    }
    const int32_t id = ConfirmedSlot();
    if (id != 0 && candidate(id)) chosen = id;
    if (chosen == 0) ChoiceFrameEnd();
  }
  gKanModule.kanTile = chosen == DISCARD_DRAWN_TILE_SLOT ? gCurrentTile.Read(CurrentTileCopy::FOUR_SEAT_TURN)
                                                        : hand[chosen - 3];
  gFourSeat.netKanTile = gKanModule.kanTile;
  DeclareKan(1);
  SortFourSeatHand(1);
  // The replacement tile is a new draw: its offers are computed afresh.
  gFourSeat.options[TURN_OPTION_OFFERS_READY] = 0;
  FrameInput.hoveredButton = 0;
  FrameInput.keyCursor = 0;
}

// ---------------------------------------------------------------------------
// 4. Sorting, the winning hand, rivers
// ---------------------------------------------------------------------------

void SortFourSeatHand(int32_t seat) {
  if (!IsSeat(seat)) return;
  auto& hand = gSeatHands.fourSeat[seat];
  gSortBuffer.hand = hand;
  if (SpecialRule()) {
    SortHandKeepSpecialCopies(GetLastConcealedIndex(seat));
  } else {
    SortHand();
  }
  hand = gSortBuffer.hand;
}

void SortAndAnalyzeFourSeatHands() {
  for (int32_t seat = 1; seat <= 4; ++seat) {
    BroadcastActingSeat(seat);
    SortFourSeatHand(seat);
    LoadTestHand(seat);
    ClearWaits();
    CountTestHand();
    FindWaits();
  }
}

void CollectFourSeatWinningHand(int32_t seat) {
  if (!IsSeat(seat)) return;
  gSortBuffer.hand = gSeatHands.fourSeat[seat];
  SortHand();
  const int32_t m = MeldsShown(MeldCountCopy::FOUR_SEAT_TABLE, seat);
  const int32_t last = 12 - 3 * m;
  std::array<TileCode, 19> kept{};  // the points module's copy: special copies kept
  for (int i = 0; i <= last; ++i) kept[i] = gSortBuffer.hand[i];
  for (int32_t meld = 1; meld <= m; ++meld) {
    const int start = 13 - 3 * meld;  // meld 1 at 10..12, meld 4 at 1..3
    for (int s = 0; s < 3; ++s) kept[start + s] = gMelds.tiles[seat][meld][s + 1];
  }
  int32_t kans = 0;
  for (int32_t meld = 1; meld <= 4; ++meld) {
    const TileCode fourth = gMelds.tiles[seat][meld][4];
    if (fourth >= 1) {
      kept[19 - meld] = fourth;
      ++kans;
    }
  }
  std::array<TileCode, 19> plain{};
  for (size_t i = 0; i < kept.size(); ++i) plain[i] = PlainCode(kept[i]);
  SetRoundResultWinningHand(plain);
  for (int i = 0; i < STORED_TILES; ++i) gHandValue.storedTiles[i] = kept[i];
  for (int i = 0; i < WINNING_HAND_SLOTS; ++i) gYakuInputs.winningHand[i] = i < 13 ? plain[i] : 0;
  gYakuInputs.kanCount = kans;

  LoadTestHand(seat);
  CountTestHand();
  TestDeclaredWinShape(PlainCode(GetCurrentTile()));
  gYakuInputs.sequences = gHandAnalysis.shape.sequences;
  gYakuInputs.triplets = gHandAnalysis.shape.triplets;
  gYakuInputs.pairs = gHandAnalysis.shape.pairs;

  const auto& plainRivers = gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_TABLE);
  const auto& markedRivers = gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_RIVERS);
  static_assert(FOUR_SEAT_RIVER_LEN <= FURITEN_RIVER_LEN);
  // Whole rows: the plain copy, then the copy with call marks over it.
  for (int32_t s = 1; s <= 4; ++s) {
    std::copy(plainRivers[s].begin(), plainRivers[s].end(), gFuritenModule.rivers[s].begin());
    std::copy(markedRivers[s].begin(), markedRivers[s].end(), gFuritenModule.rivers[s].begin());
  }
  CountHandTilesForFu();
}

void CopyFourSeatRiversToSkills() {
  const auto& rivers = gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_TABLE);
  for (int32_t s = 1; s <= 4; ++s) gFourSeatSkillsRivers[s] = rivers[s];
}

// Only the rivers' drawing copy carries the mark: the table's plain copy
// keeps the tile as it was discarded.
void SetLastDiscardCalledFourSeat(int32_t seat) {
  if (!IsSeat(seat)) return;
  const int32_t n = gTableRivers.fourSeatCount[seat];
  if (n < 1 || n >= FOUR_SEAT_RIVER_LEN) return;
  TileCode& t = gTableRivers.fourSeat.Own(FourSeatRiverCopy::FOUR_SEAT_RIVERS)[seat][n];
  if ((t >= 1 && t <= 45) || (t >= 200 && t <= 245)) t += CALLED_TILE_OFFSET;
}
