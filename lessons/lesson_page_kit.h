// What every chapter's page function is built from: the picture-page
// layouts (rows, groups, pairs, threes, backs, small tiles), captions, and
// the board writes. Every write checks its seat and index, so a mistyped
// table line is refused (and logged) rather than landing in a neighbouring
// field.
//
// Chapters whose board pages are mostly "the page before, with one thing
// changed" describe them as constant item lists (section 4): a page names the
// page it follows and the items it replaces, adds or leaves out.
//
// Sections:
//   1. Picture pages: background, tile rows, backs, small tiles
//   2. Captions
//   3. Board and result writes
//   4. Board pages as item lists
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "lessons/lesson_board.h"
#include "platform/kit.h"

namespace lesson {

// ---------------------------------------------------------------------------
// 1. Picture pages
// ---------------------------------------------------------------------------
inline constexpr TileCode GAP = 0;       // a tile place left empty in a row
inline constexpr int32_t KEEP = -1000;   // a board position the page does not write

// The page background; every picture page starts on it and leaves no board.
void PicturePage();
// Large tiles from (x, y), `step` px apart; GAP leaves a place empty.
void Row(int x, int y, std::initializer_list<TileCode> tiles, int step = 40);
// Tiles at the given x places of one row (pairs, threes and groups layouts).
void RowAt(int y, std::span<const int> xs, std::initializer_list<TileCode> tiles);
// Two tiles 40 px apart, each pair 90 px after the previous one, from x 42.
void Pairs(int y, std::initializer_list<TileCode> tiles);
// Three tiles 40 px apart, each group 130 px after the previous one, from x 42.
void Threes(int y, std::initializer_list<TileCode> tiles);
void Backs(int y, std::initializer_list<int> xs);
// One small tile, face up: a page that draws its own small tiles shows their
// faces whatever the last board frame left the switch at.
void Small(TileCode code, int x, int y);
void Sideways(TileCode code, int x, int y);
// A cell of a catalogue picture with transparency.
void PictureCell(int32_t imageId, int x, int y, int srcX, int srcY, int w, int h);
void Picture(int32_t imageId, int x, int y);

// ---------------------------------------------------------------------------
// 2. Captions
// ---------------------------------------------------------------------------
inline constexpr ColorValue BLUE = LESSON_CAPTION_COLOR;
ColorValue White();
ColorValue Magenta();
ColorValue Black();

// Caption `slot` of the page (slot 0 is the main caption, kept between pages).
// A tab moves on to the next stop, four space widths apart.
void Caption(int slot, const char* text, int x, int y, ColorValue color = BLUE);
// Lines from (x, y), `step` px apart, in slots 0, 1, ...
void Captions(int x, int y, int step, std::initializer_list<const char*> lines, ColorValue color = BLUE);
// The main caption as the previous page left it.
void MainCaptionAgain(int x, int y);

// ---------------------------------------------------------------------------
// 3. Board and result writes
// ---------------------------------------------------------------------------
// Lists write positions/entries from the first; KEEP skips one.
void WriteHand(int32_t seat, std::initializer_list<int32_t> tiles);
void WriteRiver(int32_t seat, std::initializer_list<int32_t> tiles, int32_t count);
void WriteRiverEntry(int32_t seat, int32_t entry, TileCode code);
void WriteRiverCount(int32_t seat, int32_t count);
// Called tiles from entry `first`; a count below 0 leaves the count alone.
void WriteCalled(int32_t seat, std::initializer_list<int32_t> tiles, int32_t count, int32_t first = 0);
void WriteCalledCount(int32_t seat, int32_t count);
void WriteKan(int32_t seat, int32_t set, int32_t value);  // set 1 or 2
void WriteRiichi(int32_t seat, uint8_t value = 1);
void WriteHandState(int32_t seat, int32_t value);         // 1..5
void WriteHighlight(int32_t seat, int32_t entry);
// Indicator j (0..7): the tile, the dead wall's revealed flag, and for 0..3
// the side panel's shown flag.
void WriteIndicator(int32_t j, TileCode code);
void WriteDrawnTile(int32_t seat, TileCode code);
void WriteScores(std::initializer_list<int32_t> seatsFromOne);
void WriteExampleHand(std::initializer_list<TileCode> tiles);
void WriteWinner(int32_t seat);
void WriteWinningTile(TileCode code);
void WriteTsumo(uint8_t value);
void WriteDealerShare(int32_t value);
// Number of writes refused since start (tests look at it).
long RefusedWrites();

// ---------------------------------------------------------------------------
// 4. Board pages as item lists
// ---------------------------------------------------------------------------
enum class Item : uint8_t {
  NONE, HAND, RIVER, CALLED, KAN, RIICHI, INDICATOR, HAND_STATE, SCORES,
  WINNING_TILE, WINNER, DISCARDER, POINTS, EXAMPLE_HAND, TSUMO, HIGHLIGHT,
};

struct BoardItem {
  Item kind = Item::NONE;
  int8_t seat = 0;    // the seat; the indicator's index
  int8_t set = 0;     // a kan's set
  int32_t count = -1; // river and called counts; below 0: not written
  int8_t n = 0;
  std::array<int32_t, 18> v{};
};

constexpr BoardItem MakeItem(Item kind, int seat, int set, int count, std::initializer_list<int32_t> values) {
  BoardItem it;
  it.kind = kind;
  it.seat = static_cast<int8_t>(seat);
  it.set = static_cast<int8_t>(set);
  it.count = count;
  for (int32_t x : values) it.v[static_cast<size_t>(it.n++)] = x;
  return it;
}
constexpr BoardItem Hand(int seat, std::initializer_list<int32_t> t) { return MakeItem(Item::HAND, seat, 0, -1, t); }
constexpr BoardItem River(int seat, int count, std::initializer_list<int32_t> t) {
  return MakeItem(Item::RIVER, seat, 0, count, t);
}
// A count below 0 leaves the seat's count alone.
constexpr BoardItem Called(int seat, int count, std::initializer_list<int32_t> t) {
  return MakeItem(Item::CALLED, seat, 0, count, t);
}
constexpr BoardItem Kan(int seat, int set, int32_t v) { return MakeItem(Item::KAN, seat, set, -1, {v}); }
constexpr BoardItem Riichi(int seat) { return MakeItem(Item::RIICHI, seat, 0, -1, {1}); }
// A worked example's winner who did not declare riichi.
constexpr BoardItem NoRiichi(int seat) { return MakeItem(Item::RIICHI, seat, 0, -1, {0}); }
constexpr BoardItem Indicator(int j, TileCode c) { return MakeItem(Item::INDICATOR, j, 0, -1, {c}); }
constexpr BoardItem HandState(int seat, int32_t v) { return MakeItem(Item::HAND_STATE, seat, 0, -1, {v}); }
// Seats 1, 2, ... with KEEP for a seat not written.
constexpr BoardItem Scores(std::initializer_list<int32_t> s) { return MakeItem(Item::SCORES, 0, 0, -1, s); }
constexpr BoardItem WinningTile(TileCode c) { return MakeItem(Item::WINNING_TILE, 0, 0, -1, {c}); }
constexpr BoardItem Winner(int seat) { return MakeItem(Item::WINNER, 0, 0, -1, {seat}); }
constexpr BoardItem Discarder(int seat) { return MakeItem(Item::DISCARDER, 0, 0, -1, {seat}); }
constexpr BoardItem Points(int32_t p) { return MakeItem(Item::POINTS, 0, 0, -1, {p}); }
constexpr BoardItem ExampleHand(std::initializer_list<int32_t> t) { return MakeItem(Item::EXAMPLE_HAND, 0, 0, -1, t); }
constexpr BoardItem Highlight(int seat, int entry) { return MakeItem(Item::HIGHLIGHT, seat, 0, -1, {entry}); }
constexpr BoardItem Tsumo() { return MakeItem(Item::TSUMO, 0, 0, -1, {1}); }

template <int N>
struct ItemList {
  std::array<BoardItem, N> items{};
  int n = 0;
  constexpr ItemList() = default;
  constexpr ItemList(std::initializer_list<BoardItem> l) {
    for (const BoardItem& it : l) items[static_cast<size_t>(n++)] = it;
  }
};

inline constexpr int32_t NO_PRESET = -1;
inline constexpr int32_t NO_BASE = 0;

// One board or result page: "as `base`, and `items`" (items replace the
// base's item for the same thing whole, or add), "but not `dropped`".
struct BoardPage {
  int32_t page = 0;
  int32_t mode = BOARD_DEMO;
  int32_t preset = NO_PRESET;
  int32_t base = NO_BASE;
  ItemList<16> items;
  ItemList<6> dropped;
  constexpr BoardPage(int32_t pageNumber, int32_t boardMode, int32_t presetNumber, int32_t basePage,
                      ItemList<16> changes)
      : page(pageNumber), mode(boardMode), preset(presetNumber), base(basePage), items(changes) {}
  constexpr BoardPage(int32_t pageNumber, int32_t boardMode, int32_t presetNumber, int32_t basePage,
                      ItemList<16> changes, ItemList<6> leftOut)
      : page(pageNumber), mode(boardMode), preset(presetNumber), base(basePage), items(changes), dropped(leftOut) {}
};

// True when two items write the same thing (a seat's hand, river, called
// sets; one kan flag; one indicator; the example scores...).
bool SameThing(const BoardItem& a, const BoardItem& b);
void ApplyItem(const BoardItem& it);
// Runs the page of `table` numbered `page` (its preset, its resolved items,
// its mode; a board page also clears the seat to move, since no page of
// these chapters names a drawn tile). False when the table has no such page.
bool RunBoardPage(std::span<const BoardPage> table, int32_t page);

}  // namespace lesson
