// The page kit of the lesson chapters: layouts, captions and checked board
// writes (see lesson_page_kit.h).
//
// Sections:
//   1. Picture pages
//   2. Captions
//   3. Board and result writes
//   4. Board pages as item lists
#include "lessons/lesson_page_kit.h"

#include <cstring>
#include <string>

#include "frame/image_catalogue.h"
#include "match/four_seat_play.h"
#include "match/round_result.h"
#include "match/tile_sprites.h"
#include "rules/match_state.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

namespace lesson {

namespace {

// Count of writes refused by Within since start; RefusedWrites returns it and nothing shown resets
// it.
long gRefused = 0;

// Inclusive range check shared by every board write: on failure it counts and logs, and the caller
// then skips the store. For example, Within(5, 1, 4, "hand seat") logs "hand seat index 5 outside
// 1..4" and returns false.
bool Within(int32_t value, int32_t lo, int32_t hi, const char* field) {
  if (value >= lo && value <= hi) return true;
  ++gRefused;
  WriteLog("lesson page: %s index %d outside %d..%d, not written", field, value, lo, hi);
  return false;
}

// Seats run 1 to 4, so seat 0 or 5 is refused and counted.
bool Seat(int32_t seat, const char* field) { return Within(seat, 1, 4, field); }

}  // namespace

// ---------------------------------------------------------------------------
// 1. Picture pages
// ---------------------------------------------------------------------------

void PicturePage() { DrawLessonPicture(LESSON_PIC_PAGE); }

// x moves by step even for a GAP, so a gap keeps its place: Row(42, y, {a, GAP, b}) draws a at 42
// and b at 122. The sprite call takes y before x.
void Row(int x, int y, std::initializer_list<TileCode> tiles, int step) {
  for (TileCode t : tiles) {
    if (t != GAP) DrawTileSprite(t, y, x);
    x += step;
  }
}

// Tiles beyond the last x place are dropped quietly, not counted as refused. A GAP still uses up
// its x place.
void RowAt(int y, std::span<const int> xs, std::initializer_list<TileCode> tiles) {
  size_t i = 0;
  for (TileCode t : tiles) {
    if (i >= xs.size()) break;
    if (t != GAP) DrawTileSprite(t, y, xs[i]);
    ++i;
  }
}

void Pairs(int y, std::initializer_list<TileCode> tiles) {
  // From 42 on, each pair is 40 px wide inside and 90 px from the next: 42, 82, then 132, 172.
  static constexpr int kX[] = {42, 82, 132, 172, 222, 262, 312, 352, 402, 442, 492, 532, 582, 622};
  RowAt(y, kX, tiles);
}

void Threes(int y, std::initializer_list<TileCode> tiles) {
  // From 42 on, each group is 40 px wide inside and 130 px from the next: 42, 82, 122, then 172.
  // The table has 14 places, so a fifteenth tile is dropped.
  static constexpr int kX[] = {42, 82, 122, 172, 212, 252, 302, 342, 382, 432, 472, 512, 562, 602};
  RowAt(y, kX, tiles);
}

void Backs(int y, std::initializer_list<int> xs) {
  for (int x : xs) DrawLessonTileBack(x, y);
}

void Small(TileCode code, int x, int y) {
  // The face-up switch is set before the draw, so this tile shows its face.
  gFourSeat.faceUp[1] = 1;
  DrawSmallTile(code, y, x);
}

void Sideways(TileCode code, int x, int y) { DrawSidewaysTile(code, y, x); }

void PictureCell(int32_t imageId, int x, int y, int srcX, int srcY, int w, int h) {
  // The image is loaded before its handle is taken; Picture does the same.
  LoadCatalogueImage(imageId);
  DrawPicturePart(x, y, srcX, srcY, w, h, ImageHandleOf(imageId), 1, 0);
}

void Picture(int32_t imageId, int x, int y) {
  LoadCatalogueImage(imageId);
  DrawPicture(x, y, ImageHandleOf(imageId), 1);
}

// ---------------------------------------------------------------------------
// 2. Captions
// ---------------------------------------------------------------------------

ColorValue White() { return MakeColorValue(255, 255, 255); }
ColorValue Magenta() { return MakeColorValue(255, 0, 255); }
ColorValue Black() { return MakeColorValue(0, 0, 0); }

void Caption(int slot, const char* text, int x, int y, ColorValue color) {
  // A bad slot or a null text draws nothing and records nothing. Otherwise the slot is recorded
  // before any drawing, so MainCaptionAgain sees slot 0 even when it was drawn in pieces.
  if (slot < 0 || slot >= LESSON_CAPTION_SLOTS || text == nullptr) return;
  LessonCaptions[slot] = text;
  if (SjisFindByte(text, '\t') == nullptr) {
    DrawTextWithDefaultFont(x, y, text, color, 0);
    return;
  }
  // The lesson font is a fixed-pitch one: a byte is half a character cell.
  const int half = GetDefaultFontSize() / 2;
  // Stops fall every four half-cells, i.e. four space widths. With font size 16, half is 8 and
  // stop is 32.
  const int stop = 4 * half;
  int column = 0;
  const char* part = text;
  while (part != nullptr) {
    const char* tab = SjisFindByte(part, '\t');
    // The width counts bytes, so a two-byte character advances a full cell.
    const std::string piece = tab ? std::string(part, tab) : std::string(part);
    // An empty piece, such as between two tabs in a row, draws nothing but still moves on to the
    // next stop.
    if (!piece.empty()) DrawTextWithDefaultFont(x + column, y, piece.c_str(), color, 0);
    column += static_cast<int>(piece.size()) * half;
    if (tab == nullptr) break;
    // Rounds up past the current stop. With half 8, "ab\tc" puts "c" at x+32 (column 16 becomes
    // 32). A column already on 32 goes to 64.
    column = (column / stop + 1) * stop;
    part = tab + 1;
  }
}

// Slots count from 0 on every call, so each call rewrites the main caption slot.
void Captions(int x, int y, int step, std::initializer_list<const char*> lines, ColorValue color) {
  int slot = 0;
  for (const char* line : lines) {
    Caption(slot++, line, x, y, color);
    y += step;
  }
}

void MainCaptionAgain(int x, int y) {
  // Always redrawn in BLUE, whatever colour it was first drawn in.
  if (LessonCaptions[0] != nullptr) DrawTextWithDefaultFont(x, y, LessonCaptions[0], BLUE, 0);
}

// ---------------------------------------------------------------------------
// 3. Board and result writes
// ---------------------------------------------------------------------------

void WriteHand(int32_t seat, std::initializer_list<int32_t> tiles) {
  // A bad seat writes nothing. Positions count from 1. KEEP skips a place without a refusal, while
  // each place past LESSON_HAND_TILES is refused and counted.
  if (!Seat(seat, "hand seat")) return;
  int32_t k = 1;
  for (int32_t t : tiles) {
    if (t != KEEP && Within(k, 1, LESSON_HAND_TILES, "hand position")) LessonBoard.concealedTiles[seat][k] = t;
    ++k;
  }
}

void WriteRiverEntry(int32_t seat, int32_t entry, TileCode code) {
  // River entries count from 1; counts may be 0 up to the full river.
  if (Seat(seat, "river seat") && Within(entry, 1, LESSON_RIVER_TILES, "river entry"))
    LessonBoard.discards[seat][entry] = code;
}

void WriteRiverCount(int32_t seat, int32_t count) {
  if (Seat(seat, "river count seat") && Within(count, 0, LESSON_RIVER_TILES, "river count"))
    LessonBoard.discardCount[seat] = count;
}

void WriteRiver(int32_t seat, std::initializer_list<int32_t> tiles, int32_t count) {
  int32_t k = 1;
  for (int32_t t : tiles) {
    // The seat is checked again for each entry, so a bad seat counts one refusal per non-KEEP
    // tile, plus one for the count. The count is written even when every tile is KEEP.
    if (t != KEEP) WriteRiverEntry(seat, k, t);
    ++k;
  }
  WriteRiverCount(seat, count);
}

void WriteCalledCount(int32_t seat, int32_t count) {
  if (Seat(seat, "called count seat") && Within(count, 0, 4, "called count"))
    LessonBoard.calledSetCount[seat] = count;
}

void WriteCalled(int32_t seat, std::initializer_list<int32_t> tiles, int32_t count, int32_t first) {
  if (!Seat(seat, "called seat")) return;
  // Called entries count from 0 (from `first`), not from 1 as hand and river places do.
  int32_t j = first;
  for (int32_t t : tiles) {
    if (t != KEEP && Within(j, 0, LESSON_CALLED_TILES - 1, "called entry")) LessonBoard.calledTiles[seat][j] = t;
    ++j;
  }
  if (count >= 0) WriteCalledCount(seat, count);
}

void WriteKan(int32_t seat, int32_t set, int32_t value) {
  // Set 1 or 2 goes to flag index 0 or 1.
  if (Seat(seat, "kan seat") && Within(set, 1, 2, "kan set")) LessonBoard.kanFlags[seat][set - 1] = value;
}

void WriteRiichi(int32_t seat, uint8_t value) {
  if (Seat(seat, "riichi seat")) LessonBoard.riichiShown[seat] = value;
}

void WriteHandState(int32_t seat, int32_t value) {
  // Accepts index 5 as well, unlike the other per-seat writes.
  if (Within(seat, 1, 5, "hand state")) LessonBoard.handState[seat] = value;
}

void WriteHighlight(int32_t seat, int32_t entry) {
  // The entry itself is not range-checked.
  if (Seat(seat, "highlight seat")) LessonBoard.highlightedDiscard[seat] = entry;
}

void WriteIndicator(int32_t j, TileCode code) {
  // One index feeds three stores: the board tile, the two-seat table's tile and revealed flag,
  // and, for 0..3 only, the side panel's shown flag.
  if (!Within(j, 0, 7, "indicator")) return;
  LessonBoard.doraIndicator[j] = code;
  gDoraIndicators.Own(DoraIndicatorCopy::TWO_SEAT_TABLE)[j] = code;
  gIndicatorRevealed.Own(IndicatorRevealedCopy::TWO_SEAT_TABLE)[j] = 1;
  if (j <= 3) LessonBoard.doraShown[j] = 1;
}

void WriteDrawnTile(int32_t seat, TileCode code) {
  // Neither value is range-checked.
  LessonBoard.seatToMove = seat;
  LessonBoard.drawnTile = code;
}

void WriteScores(std::initializer_list<int32_t> seatsFromOne) {
  int32_t seat = 1;
  for (int32_t v : seatsFromOne) {
    // Value k goes to seat k, so a fifth value is refused and counted.
    if (v != KEEP && Seat(seat, "score seat")) LessonBoard.exampleScores[seat] = v;
    ++seat;
  }
}

void WriteExampleHand(std::initializer_list<TileCode> tiles) {
  int32_t k = 0;
  for (TileCode t : tiles) {
    // Example entries count from 0.
    if (Within(k, 0, LESSON_EXAMPLE_TILES - 1, "example hand entry")) LessonBoard.exampleHand[k] = t;
    ++k;
  }
}

// Winner and winning tile go through the round-result setters unchecked.
void WriteWinner(int32_t seat) { SetRoundResultField(ROUND_RESULT_WINNER_SEAT, seat); }
void WriteWinningTile(TileCode code) { BroadcastCurrentTile(code); }
// Only the result's copy: the panel reads it, and no hand is being played.
void WriteTsumo(uint8_t value) { gTsumoFlag.Own(TsumoFlagCopy::ROUND_RESULT) = value; }
void WriteDealerShare(int32_t value) { gRoundResult.dealerShare = value; }

long RefusedWrites() { return gRefused; }

// ---------------------------------------------------------------------------
// 4. Board pages as item lists
// ---------------------------------------------------------------------------

bool SameThing(const BoardItem& a, const BoardItem& b) {
  // Items of different kinds never match. Per-seat kinds match on seat, KAN also on set, and
  // INDICATOR on its index held in seat. Any two items of one of the remaining kinds match, since
  // a page holds one of each.
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Item::HAND: case Item::RIVER: case Item::CALLED: case Item::RIICHI:
    case Item::INDICATOR: case Item::HAND_STATE: case Item::HIGHLIGHT:
      return a.seat == b.seat;
    case Item::KAN: return a.seat == b.seat && a.set == b.set;
    default: return true;
  }
}

namespace {

template <typename F>
void Each(const BoardItem& it, F f) {
  // Visits the first n values; MakeItem fills n, at most the 18 places of v.
  for (int i = 0; i < it.n; ++i) f(i, it.v[static_cast<size_t>(i)]);
}

}  // namespace

// HAND and CALLED place each value by its index in the item, HAND from position 1 and CALLED from
// entry 0. EXAMPLE_HAND writes indices 0..n-1 directly.
void ApplyItem(const BoardItem& it) {
  const int32_t seat = it.seat;
  switch (it.kind) {
    case Item::HAND:
      Each(it, [seat](int i, int32_t t) {
        // The seat is checked per value, so a bad seat counts one refusal per non-KEEP tile.
        if (t != KEEP && Seat(seat, "hand seat") && Within(i + 1, 1, LESSON_HAND_TILES, "hand position"))
          LessonBoard.concealedTiles[seat][i + 1] = t;
      });
      break;
    case Item::RIVER:
      Each(it, [seat](int i, int32_t t) { if (t != KEEP) WriteRiverEntry(seat, i + 1, t); });
      if (it.count >= 0) WriteRiverCount(seat, it.count);
      break;
    case Item::CALLED:
      Each(it, [seat](int i, int32_t t) {
        if (t != KEEP && Seat(seat, "called seat") && Within(i, 0, LESSON_CALLED_TILES - 1, "called entry"))
          LessonBoard.calledTiles[seat][i] = t;
      });
      if (it.count >= 0) WriteCalledCount(seat, it.count);
      break;
    case Item::KAN: WriteKan(seat, it.set, it.v[0]); break;
    case Item::RIICHI: WriteRiichi(seat, static_cast<uint8_t>(it.v[0])); break;
    // The item's seat field carries the indicator index.
    case Item::INDICATOR: WriteIndicator(seat, it.v[0]); break;
    case Item::HAND_STATE: WriteHandState(seat, it.v[0]); break;
    case Item::SCORES:
      Each(it, [](int i, int32_t v) {
        // Value i goes to seat i+1; KEEP leaves that seat's score.
        if (v != KEEP && Seat(i + 1, "score seat")) LessonBoard.exampleScores[i + 1] = v;
      });
      break;
    case Item::WINNING_TILE: WriteWinningTile(it.v[0]); break;
    case Item::WINNER: WriteWinner(it.v[0]); break;
    case Item::DISCARDER: LessonBoard.exampleDiscarder = it.v[0]; break;
    // A non-zero figure here replaces the engine's points when FillLessonExampleResult fills the
    // panel.
    case Item::POINTS: LessonBoard.examplePoints = it.v[0]; break;
    case Item::EXAMPLE_HAND:
      Each(it, [](int i, int32_t v) { LessonBoard.exampleHand[static_cast<size_t>(i)] = v; });
      break;
    case Item::TSUMO: WriteTsumo(static_cast<uint8_t>(it.v[0])); break;
    case Item::HIGHLIGHT: WriteHighlight(seat, it.v[0]); break;
    case Item::NONE: break;
  }
}

namespace {

// Once 40 items are resolved, further new items are dropped quietly; replacements still apply.
constexpr int kMaxResolved = 40;

struct Resolved {
  std::array<BoardItem, kMaxResolved> items{};
  int n = 0;
};

constexpr int32_t kExampleStartScore = 25000;

void ClearExample() {
  // A ron by default: tsumo 0, with winner, tile, hand, payer and figure cleared and every score
  // back to the starting score. The page's items then overwrite what they name.
  WriteTsumo(0);
  WriteWinner(0);
  WriteWinningTile(0);
  LessonBoard.exampleHand.fill(0);
  LessonBoard.exampleDiscarder = 0;
  LessonBoard.examplePoints = 0;
  LessonBoard.exampleScores.fill(kExampleStartScore);
}

// Linear search; the first page with that number wins, and nullptr means none.
const BoardPage* Find(std::span<const BoardPage> table, int32_t page) {
  for (const BoardPage& p : table)
    if (p.page == page) return &p;
  return nullptr;
}

// "as base, and items (but not dropped)": the base's items in their order,
// each replaced whole by a changed item for the same thing, new items last.
void Resolve(std::span<const BoardPage> table, const BoardPage& page, Resolved& out, int depth) {
  // Clears out, then fills it with the resolved base. The depth limit of 64 stops a page chain
  // that loops back on itself; past it a page is treated as having no base.
  out.n = 0;
  if (page.base != NO_BASE && depth < 64) {
    if (const BoardPage* base = Find(table, page.base)) Resolve(table, *base, out, depth + 1);
  }
  for (int d = 0; d < page.dropped.n; ++d) {
    // Drops every base item matching this entry, keeping the others in order. Drops come before
    // changes, so a changed item for a dropped thing is added at the end.
    int kept = 0;
    for (int i = 0; i < out.n; ++i)
      if (!SameThing(out.items[static_cast<size_t>(i)], page.dropped.items[static_cast<size_t>(d)]))
        out.items[static_cast<size_t>(kept++)] = out.items[static_cast<size_t>(i)];
    out.n = kept;
  }
  // A change replaces the first matching item in its place. For example, base {Hand(1), River(1)}
  // with changes {River(1), Riichi(2)} gives {Hand(1), new River(1), Riichi(2)}.
  for (int c = 0; c < page.items.n; ++c) {
    const BoardItem& change = page.items.items[static_cast<size_t>(c)];
    bool replaced = false;
    for (int i = 0; i < out.n && !replaced; ++i) {
      if (SameThing(out.items[static_cast<size_t>(i)], change)) {
        out.items[static_cast<size_t>(i)] = change;
        replaced = true;
      }
    }
    if (!replaced && out.n < kMaxResolved) out.items[static_cast<size_t>(out.n++)] = change;
  }
}

}  // namespace

bool RunBoardPage(std::span<const BoardPage> table, int32_t page) {
  const BoardPage* p = Find(table, page);
  if (p == nullptr) return false;
  // The portrait preset goes before any item.
  if (p->preset != NO_PRESET) SetLessonPortraits(p->preset);
  Resolved r;
  Resolve(table, *p, r, 0);
  // A worked example is whole on its own page: without a tsumo item it is a
  // ron, and nothing of an earlier example, lesson or match (its hand, tile,
  // winner, payer, figure or scores) stays for the panel to show.
  if (p->mode == BOARD_RESULT) ClearExample();
  // Items are applied in resolved order, after ClearExample, so a result page's items override the
  // cleared defaults.
  for (int i = 0; i < r.n; ++i) ApplyItem(r.items[static_cast<size_t>(i)]);
  // A demo page clears the seat to move after its items.
  if (p->mode == BOARD_DEMO) LessonBoard.seatToMove = 0;
  // The mode is stored last, and only for a page that was found.
  LessonBoardMode = p->mode;
  return true;
}

}  // namespace lesson
