// Melds: chi, pon, open, closed and added kans, the meld records, the chi
// and kan choices of seat 1, the melds at the table's edge and the call
// animation.
//
// Sections
//   1. Registration
//   2. Seat 1's chi and kan choices
//   3. Drawing and the call animation
#include <algorithm>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "match/balloons.h"
#include "match/items.h"
#include "match/skills.h"
#include "match/match_state.h"
#include "match/tile_sprites.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/hand_analysis.h"
#include "rules/hand_sort.h"
#include "rules/kan.h"
#include "rules/rules_hooks.h"
#include "rules/wall_draws.h"

namespace {

constexpr int32_t kChoiceMarks = 202;
constexpr int32_t kHandButtons = 194;
constexpr int kDialogDrawnTileX[5] = {562, 442, 322, 162, 82};

bool ValidSeat(int32_t seat) { return seat >= 1 && seat <= 4; }
bool SpecialRule() { return gSpecialCopyRule.Read(SpecialCopyRuleCopy::TWO_SEAT_TURN) == 1; }
TileCode StripSpecial(TileCode t) { return SpecialRule() && t >= SPECIAL_COPY_OFFSET ? t - SPECIAL_COPY_OFFSET : t; }

// After a call the caller's highest concealed tile stands in the drawn-tile
// place as its discard candidate.
void TakeHighestAsCurrent(int32_t seat) {
  const int index = 13 - 3 * MeldsCounted(MeldCountCopy::TWO_SEAT_TABLE, seat);
  if (index < 0 || index >= static_cast<int>(gCallModule.rebuildList.size())) return;
  const TileCode t = gCallModule.rebuildList[index];
  if (t != 0) BroadcastCurrentTile(t);
}

// A call whose meld could not be recorded changes no tile and is a pass:
// taking a "highest tile" from a hand that was never rebuilt would conjure
// or lose a tile.
void FailedCallIsPass(int32_t seat, int32_t meldsBefore) {
  FrameInput.hoveredButton = 0;
  if (MeldsCounted(MeldCountCopy::TWO_SEAT_TABLE, seat) == meldsBefore) {
    BroadcastTurnPhase(TURN_DRAW_NEXT);
    return;
  }
  TakeHighestAsCurrent(seat);
  // The hand was rebuilt over the old, longer concealed part; the tile that
  // now stands in the drawn place must not stay behind in the hand as well.
  if (TileCode* hand = TableHandRow(seat)) {
    for (int i = 13 - 3 * MeldsShown(MeldCountCopy::TWO_SEAT_TABLE, seat); i < HAND_SLOTS; ++i) hand[i] = 0;
  }
  BroadcastTurnPhase(TURN_AFTER_CALL);
}

// The meld of a seat whose pon tile is code, or 0.
int32_t PonMeldOf(int32_t seat, TileCode code) {
  for (int32_t meld = 1; meld <= std::min(MeldsCounted(MeldCountCopy::TWO_SEAT_TABLE, seat), 4); ++meld) {
    const auto& m = gMelds.tiles[seat][meld];
    if (m[4] == 0 && m[1] == m[2] && m[2] == m[3] && PlainCode(m[1]) == PlainCode(code)) return meld;
  }
  return 0;
}

void ClearOffersReady() { gTwoSeatTurnOptions[TURN_OPTION_OFFERS_READY] = 0; }

}  // namespace

// ---------------------------------------------------------------------------
// 1. Registration
// ---------------------------------------------------------------------------

void ClearTwoSeatMelds() {
  gMelds.tiles = MeldTable{};
  gMelds.calledPosition = {};
  gMelds.ponTilesByMeld = {};
}

void RecordMeld(int32_t seat, TileCode t1, TileCode t2, TileCode t3, int32_t meld) {
  if (t1 < 1 || t2 < 1 || t3 < 1) return;
  if (!ValidSeat(seat) || meld < 1 || meld > 4) return;
  gMeldCount.ForEach([&](SeatInts& counts) { counts[seat] = meld; });
  auto& slots = gMelds.tiles[seat][meld];
  slots[1] = t1;
  slots[2] = t2;
  slots[3] = t3;
}

void RegisterChi(TileCode runStart, int32_t seat) {
  if (!ValidSeat(seat)) return;
  const int32_t before = MeldsCounted(MeldCountCopy::TWO_SEAT_TABLE, seat);
  RebuildSeatTileCounts(seat);
  TileCode tiles[3] = {runStart, runStart + 1, runStart + 2};
  if (runStart >= 1) {
    const TileCode offered = gRoundRecord.lastDiscard;
    const TileCode offeredPlain = StripSpecial(offered);
    for (TileCode t : tiles)
      if (t != offeredPlain) RemoveTileFromCounts(seat, t);
    RebuildHandFromCounts(seat);
    const int32_t meld = MeldsCounted(MeldCountCopy::TWO_SEAT_TABLE, seat) + 1;
    if (meld <= 4) {
      for (int slot = 0; slot < 3; ++slot)
        if (tiles[slot] == offeredPlain) gMelds.calledPosition[seat][meld] = slot + 1;
    }
    if (SpecialRule()) {
      for (TileCode& t : tiles)
        if ((gChiPartners.specialFirst != 0 && t + SPECIAL_COPY_OFFSET == gChiPartners.specialFirst) ||
            (gChiPartners.specialSecond != 0 && t + SPECIAL_COPY_OFFSET == gChiPartners.specialSecond))
          t += SPECIAL_COPY_OFFSET;
    }
    RecordMeld(seat, tiles[0], tiles[1], tiles[2], meld);
  }
  FailedCallIsPass(seat, before);
}

void RegisterPon(int32_t seat) {
  if (!ValidSeat(seat)) return;
  const int32_t before = MeldsCounted(MeldCountCopy::TWO_SEAT_TABLE, seat);
  const TileCode t = StripSpecial(gRoundRecord.lastDiscard);
  if (t >= 1) {
    RebuildSeatTileCounts(seat);
    RemoveTileFromCounts(seat, t);
    RemoveTileFromCounts(seat, t);
    RebuildHandFromCounts(seat);
    TileCode tiles[3] = {t, t, t};
    if (SpecialRule()) {
      const int32_t special = gCallModule.specialCounts[seat][t];
      if (special >= 1 && special != 99) tiles[0] += SPECIAL_COPY_OFFSET;
      if (special >= 2 && special != 99) tiles[1] += SPECIAL_COPY_OFFSET;
    }
    const int32_t meld = MeldsCounted(MeldCountCopy::TWO_SEAT_TABLE, seat) + 1;
    RecordMeld(seat, tiles[0], tiles[1], tiles[2], meld);
    if (meld <= 4) {
      gMeldTiles.ForEach([&](MeldTileRows& rows) { rows[seat][meld] = t; });
      gMelds.ponTilesByMeld[meld] = t;
    }
  }
  FailedCallIsPass(seat, before);
}

void RegisterKan(int32_t seat, TileCode tile) {
  if (!ValidSeat(seat)) return;
  RebuildSeatTileCounts(seat);
  const int32_t phase = gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_CLAIM_MENU);
  const bool ownTurn = phase == TURN_OWN_DRAWN;
  const TileCode current = gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD);
  if (ownTurn) {
    if (tile != current && current >= 0 && current < CALL_COUNT_CELLS) ++gCallModule.counts[seat][StripSpecial(current)];
  } else if (tile == 0) {
    tile = gRoundRecord.lastDiscard;
  }
  tile = PlainCode(tile);
  if (tile >= 1) {
    for (int i = 0; i < 3; ++i) RemoveTileFromCounts(seat, tile);
    if (ownTurn && tile != PlainCode(current)) RemoveTileFromCounts(seat, tile);
    RebuildHandFromCounts(seat);
    TileCode t = SpecialRule() ? tile + SPECIAL_COPY_OFFSET : tile;
    const int32_t meld = MeldsCounted(MeldCountCopy::TWO_SEAT_TABLE, seat) + 1;
    RecordMeld(seat, t, t, t, meld);
    if (meld <= 4) gMelds.tiles[seat][meld][4] = tile;
  }
  FrameInput.hoveredButton = 0;
  if (phase == TURN_CLAIMS) {
    BroadcastTurnPhase(TURN_AFTER_CALL);
  } else {
    ClearOffersReady();
  }
}

// The fourth tile goes onto the meld whose pon it matches, so an earlier pon
// is extended where it lies.
void RegisterAddedKan(int32_t seat, TileCode tile) {
  if (!ValidSeat(seat)) return;
  RebuildSeatTileCounts(seat);
  const TileCode current = gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD);
  if (tile != current) {
    if (current >= 0 && current < CALL_COUNT_CELLS) ++gCallModule.counts[seat][StripSpecial(current)];
    RemoveTileFromCounts(seat, tile);
  }
  RebuildHandFromCounts(seat);
  const int32_t meld = PonMeldOf(seat, tile);
  if (meld != 0) gMelds.tiles[seat][meld][4] = tile;
  ClearOffersReady();
}

void RegisterChiFromPartners() {
  gSortBuffer.chi = {StripSpecial(gOfferedTile.Read(OfferedTileCopy::CALL_OPTIONS)), gChiPartners.first,
                     gChiPartners.second};
  SortThree();
  RegisterChi(gSortBuffer.chi[0], gTwoSeatHand.claimingSeat);
}

void RegisterChiFromTiles(TileCode t1, TileCode t2, TileCode t3, int32_t seat) {
  gSortBuffer.chi = {t1, t2, t3};
  SortThree();
  RegisterChi(gSortBuffer.chi[0], seat);
}

void CopyTwoSeatMeldTiles(int32_t seat) {
  if (!ValidSeat(seat)) return;
  for (int meld = 1; meld <= 4; ++meld)
    for (int slot = 1; slot <= 4; ++slot)
      gMelds.drawScreenList[(meld - 1) * 4 + (slot - 1)] = gMelds.tiles[seat][meld][slot];
}

// ---------------------------------------------------------------------------
// 2. Seat 1's chi and kan choices
// ---------------------------------------------------------------------------

namespace {

void DialogFrameStart() {
  ClearDrawTarget();
  DrawTwoSeatTable();
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
}

void DialogFrameEnd() {
  DrawMouseCursor();
  PresentMatchFrame();
}

void DialogHandButtons() {
  const int32_t last = 12 - 3 * MeldsShown(MeldCountCopy::TWO_SEAT_TABLE, 1);
  for (int k = 0; k <= last; ++k) DrawImageButton(kHandButtons, 2 + 40 * k, TILE_W, 523, TILE_H, 3 + k);
}

// Whether hand tiles a and b make a run with the offered tile.
}  // namespace

// Only partners that make a run with the offered tile are accepted: two
// arbitrary tiles would register a run the hand never held. A right click,
// the pass everywhere else, backs out of a chi chosen by mistake.
bool ChooseChiPartnersTwoSeat() {
  TablePicture(kChoiceMarks);
  int32_t first = 0;
  FrameInput.hoveredButton = 0;
  const TileCode offered = gOfferedTile.Read(OfferedTileCopy::CALL_OPTIONS);
  const auto& hand = gSeatHands.twoSeat[1];
  const auto& marks = gChiPartnerMarks.Read(ChiMarksCopy::TWO_SEAT_TABLE);
  while (PumpMessages() != -1) {
    DialogFrameStart();
    FrameInput.hoveredButton = std::clamp(FrameInput.hoveredButton, 0, 15);
    DialogHandButtons();
    const int32_t last = 12 - 3 * MeldsShown(MeldCountCopy::TWO_SEAT_TABLE, 1);
    for (int k = 0; k <= last; ++k)
      if (marks[k]) DrawPicturePart(2 + 40 * k, 523, first == 3 + k ? 80 : 40, 0, TILE_W, TILE_H, TablePicture(kChoiceMarks), 1, 0);
    if (FrameInput.event == INPUT_RIGHT_CLICK) {
      BeginPage();
      return false;
    }
    if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
    const int32_t id = FrameInput.hoveredButton;
    if (FrameInput.event == INPUT_CONFIRM && id >= 3 && id <= 3 + last) {
      const int32_t before = first;
      if (first == 0) {
        if (marks[id - 3]) first = id;
      } else if (id == first) {
        first = 0;
      } else if (FormsRun(hand[first - 3], hand[id - 3], offered)) {
        RegisterChiFromTiles(PlainCode(hand[first - 3]), PlainCode(hand[id - 3]), PlainCode(offered), 1);
        // The discard after the call must not take this click's release.
        BeginPage();
        return true;
      }
      // A click reports in every frame it is held and once more on its
      // release: the toggle must take it once, as the menus do.
      if (first != before) {
        FrameInput.hoveredButton = 0;
        WaitMilliseconds(300);
      }
    }
    DialogFrameEnd();
  }
  return true;
}

// Returns without a kan when no slot is flagged or the window closes first.
// On a claim only the offered tile's slots count: the marks also flag the
// hand's own quads and pon tiles, and a kan of another code would leave the
// claimed discard in no meld and a fifth copy of the chosen code in play.
namespace {

bool OwnTurnForKan() { return gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN) == TURN_OWN_DRAWN; }

bool IsKanCandidate(int32_t id) {
  const auto& marks = gKanCandidateMarks.Read(TableMarksCopy::TWO_SEAT_TABLE);
  const bool ownTurn = OwnTurnForKan();
  const int32_t last = 12 - 3 * MeldsShown(MeldCountCopy::TWO_SEAT_TABLE, 1);
  const TileCode offered = PlainCode(StripSpecial(gRoundRecord.lastDiscard));
  if (id == 16) return ownTurn && marks[13] != 0;
  if (id < 3 || id > 3 + last || !marks[id - 3]) return false;
  return ownTurn || PlainCode(StripSpecial(gSeatHands.twoSeat[1][id - 3])) == offered;
}

}  // namespace

bool DeclareKanOfTileTwoSeat(TileCode tile) {
  if (OwnTurnForKan() && IsKanCandidate(16) && PlainCode(gCurrentTile.Read(CurrentTileCopy::TWO_SEAT_TURN)) == tile) {
    DeclareKanAtSlotTwoSeat(16);
    return true;
  }
  for (int32_t id = 3; id <= 15; ++id) {
    if (!IsKanCandidate(id) || PlainCode(gSeatHands.twoSeat[1][id - 3]) != tile) continue;
    DeclareKanAtSlotTwoSeat(id);
    return true;
  }
  return false;
}

void ChooseKanTileTwoSeat() {
  TablePicture(kChoiceMarks);
  FrameInput.hoveredButton = 0;
  const auto& marks = gKanCandidateMarks.Read(TableMarksCopy::TWO_SEAT_TABLE);
  const bool ownTurn = OwnTurnForKan();
  const int32_t m = MeldsShown(MeldCountCopy::TWO_SEAT_TABLE, 1);
  const int32_t last = 12 - 3 * m;
  auto candidate = IsKanCandidate;
  bool any = false;
  for (int32_t id = 3; id <= 16; ++id) any = any || candidate(id);
  if (!any) return;
  int32_t chosen = 0;
  while (chosen == 0) {
    if (PumpMessages() == -1) return;
    DialogFrameStart();
    FrameInput.hoveredButton = std::clamp(FrameInput.hoveredButton, 0, 16);
    DialogHandButtons();
    if (ownTurn) {
      const int x = kDialogDrawnTileX[m];
      DrawTileSprite(gCurrentTile.Read(CurrentTileCopy::TWO_SEAT_TURN), 523, x);
      DrawImageButton(kHandButtons, x, TILE_W, 523, TILE_H, 16);
      if (marks[13]) DrawPicturePart(x, 523, 40, 0, TILE_W, TILE_H, TablePicture(kChoiceMarks), 1, 0);
    }
    for (int k = 0; k <= last; ++k)
      if (candidate(3 + k)) DrawPicturePart(2 + 40 * k, 523, 40, 0, TILE_W, TILE_H, TablePicture(kChoiceMarks), 1, 0);
    if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
    if (FrameInput.event == INPUT_CONFIRM) {
      const int32_t id = FrameInput.hoveredButton;
      if (candidate(id)) {
        chosen = id;
      } else {
        FrameInput.hoveredButton = 0;
      }
    }
    DialogFrameEnd();
  }
  DeclareKanAtSlotTwoSeat(chosen);
}

void DeclareKanAtSlotTwoSeat(int32_t id) {
  gKanModule.kanTile = id == 16 ? gCurrentTile.Read(CurrentTileCopy::TWO_SEAT_TURN) : gSeatHands.twoSeat[1][id - 3];
  DeclareKan(1);
  FrameInput.hoveredButton = 0;
  ClearOffersReady();
  SortTwoSeatHand(1);
}

// ---------------------------------------------------------------------------
// 3. Drawing and the call animation
// ---------------------------------------------------------------------------

void DrawMeldsTwoSeat() {
  constexpr int kMeldX[5] = {0, 675, 470, 305, 140};
  constexpr int kScreenW = 800;
  for (int32_t seat = 1; seat <= 2; ++seat) {
    const int y = seat == 1 ? 523 : 3;
    const int32_t count = MeldsShown(MeldCountCopy::TWO_SEAT_TABLE, seat);
    for (int32_t meld = 1; meld <= count; ++meld) {
      const auto& slots = gMelds.tiles[seat][meld];
      int x = kMeldX[meld];
      if (meld == 1 && slots[4] != 0) x = 635;
      // The places suit upright tiles; the sideways called tile is wider and
      // would hang past the screen's right edge from the first meld's place.
      int width = (slots[4] != 0 ? 4 : 3) * TILE_W;
      if (gMelds.calledPosition[seat][meld] >= 1 && gMelds.calledPosition[seat][meld] <= 3)
        width += SIDEWAYS_W - TILE_W;
      x = std::min(x, kScreenW - width);
      for (int slot = 1; slot <= 3; ++slot) {
        if (gMelds.calledPosition[seat][meld] == slot) {
          DrawSidewaysTile(slots[slot], y, x);
          x += SIDEWAYS_W;
        } else {
          DrawTileSprite(slots[slot], y, x);
          x += TILE_W;
        }
      }
      if (slots[4] != 0) DrawTileSprite(slots[4], y, x);
    }
  }
}

void PlayCallAnimationTwoSeat(int32_t seat, int y, int32_t situation, int32_t fourTiles) {
  if (!ValidSeat(seat)) return;
  FrameInput.event = INPUT_NONE;
  const int32_t character = gSeatCharacter.Read(SeatCharacterCopy::TWO_SEAT_TABLE)[seat];
  const int32_t meld = MeldsShown(MeldCountCopy::TWO_SEAT_TABLE, seat);
  const auto& slots = gMelds.tiles[seat][meld];
  auto frameBody = [&]() {
    DrawTwoSeatTable();
    DrawCallBalloon(situation, character, seat);
  };
  bool skipped = false;
  for (int counter = 0; counter <= 40 && !skipped; ++counter) {
    ClearDrawTarget();
    FrameInput.event = INPUT_NONE;
    PollInputEvent();
    const int x = 20 * counter - 160;
    frameBody();
    if (meld >= 1) {
      for (int k = 0; k < (fourTiles == 1 ? 4 : 3); ++k) DrawTileSprite(k < 3 ? slots[k + 1] : slots[4], y, x + 40 * k);
    }
    if (FrameInput.event == INPUT_RIGHT_CLICK) skipped = true;
    if (gTwoSeatHand.netGame) CallHook(gRulesHooks.receiveNetMessage);
    DrawMouseCursor();
    if (PresentMatchFrame() == -1 || PumpMessages() == -1) return;
  }
  for (int counter = 0; counter <= 60 && !skipped; ++counter) {
    ClearDrawTarget();
    frameBody();
    if (gTwoSeatHand.netGame) CallHook(gRulesHooks.receiveNetMessage);
    DrawMouseCursor();
    if (PresentMatchFrame() == -1 || PumpMessages() == -1) return;
  }
}
