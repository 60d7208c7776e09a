// Lesson chapter 8: five example hands replayed discard by discard on the
// board, the worked examples of their wins up to yakuman, and score texts
// far outside any game's range under the seat faces and over the result.
//
// Sections:
//   1. The replayed hands (SetLessonReplayBoard)
//   2. Overflowing score texts
//   3. The player's hands and the board pages
//   4. Result pages and pages of their own
//   5. The page function
#include <span>

#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "lessons/lesson_board.h"
#include "lessons/lesson_page_kit.h"

using namespace lesson;

namespace {

// Draws the score-display lesson pages. DrawLessonPageScoreDisplay tries three sources in turn:
// the fixed result boards in kResultPages, the boards that RunPageOfItsOwn writes directly, and
// the board pages of kReplayPages. A board page picks one of five replay tables by page number and
// clears the shared LessonBoard. It then applies every step whose page is not later than the
// requested replay page, in array order. After that it lays the player's thirteen tiles, a small
// tile and, for hands four and five, overflowing score texts on top. A K place in a player's hand
// keeps the tile already in that place. Every path writes into the one LessonBoard record and
// LessonBoardMode, which the page function sets to BOARD_NONE before any page draws.
constexpr int32_t K = KEEP;

// ---------------------------------------------------------------------------
// 1. The replayed hands
// ---------------------------------------------------------------------------
enum class Step : uint8_t { DISCARD, RIVER, REWRITE, CALL, KAN, RIICHI, INDICATOR, SCORES, CAST };

// One change to the board that applies from fromPage on; step decides which of seat, where, count
// and the first n values of v ApplyStep reads.
struct ReplayStep {
  int32_t fromPage;
  Step step;
  int8_t seat;   // the seat; the indicator's index
  int8_t where;  // REWRITE: the entry; CALL: the first called entry; KAN: the set
  int8_t count;  // CALL: the seat's called-set count
  // How many of v's seven places Make filled; only a RIVER step reads it, as the river's length.
  int8_t n;
  std::array<int32_t, 7> v;
};

// Copies the values into v in order and counts them in n; the casts keep only what fits in int8_t,
// so seats, entries and counts must stay within -128..127, and no list may hold more than the
// seven values v has room for.
constexpr ReplayStep Make(int32_t page, Step s, int seat, int where, int count, std::initializer_list<int32_t> v) {
  ReplayStep r{page, s, static_cast<int8_t>(seat), static_cast<int8_t>(where), static_cast<int8_t>(count), 0, {}};
  for (int32_t x : v) r.v[static_cast<size_t>(r.n++)] = x;
  return r;
}
// Each helper fixes the step kind and which of seat, where and count it fills; the rest stay 0.
constexpr ReplayStep Discard(int32_t page, int seat, TileCode t) { return Make(page, Step::DISCARD, seat, 0, 0, {t}); }
constexpr ReplayStep RiverOf(int32_t page, int seat, std::initializer_list<int32_t> t) {
  return Make(page, Step::RIVER, seat, 0, 0, t);
}
constexpr ReplayStep Rewrite(int32_t page, int seat, int entry, TileCode t) {
  return Make(page, Step::REWRITE, seat, entry, 0, {t});
}
constexpr ReplayStep Call(int32_t page, int seat, int first, int count, std::initializer_list<int32_t> t) {
  return Make(page, Step::CALL, seat, first, count, t);
}
constexpr ReplayStep KanOf(int32_t page, int seat, int set, TileCode t) { return Make(page, Step::KAN, seat, set, 0, {t}); }
// The single 1 it stores is never read: ApplyStep only passes the seat to WriteRiichi.
constexpr ReplayStep RiichiOf(int32_t page, int seat) { return Make(page, Step::RIICHI, seat, 0, 0, {1}); }
// Keeps the indicator's index j in the seat field, which ApplyStep hands to WriteIndicator as the
// index.
constexpr ReplayStep Ind(int32_t page, int j, TileCode t) { return Make(page, Step::INDICATOR, j, 0, 0, {t}); }
// Three scores in the order WriteScores takes them; hand 1 opens at 5000, 49000, 5000, hands 2 and
// 3 at zeros or 21500.
constexpr ReplayStep ScoresOf(int32_t page, int32_t a, int32_t b, int32_t c) {
  return Make(page, Step::SCORES, 0, 0, 0, {a, b, c});
}
constexpr ReplayStep Cast(int32_t page) { return Make(page, Step::CAST, 0, 0, 0, {}); }

// Opening values carry page 0; the rest apply from their page on, in order.
constexpr ReplayStep kHand1[] = {
    ScoresOf(0, 5000, 49000, 5000), Ind(0, 0, 1),
    RiverOf(0, 1, {1, 19, 19, 35, 33, 37, 16}), RiverOf(0, 2, {31, 2, 12, 22, 31, 1, 35}),
    RiverOf(0, 3, {41, 43, 39, 29, 23, 17, 21}), RiverOf(0, 4, {41, 8, 16, 31, 18, 22, 31}),
    Discard(5, 1, 18), RiichiOf(6, 2), Discard(6, 2, 25), RiichiOf(7, 3), Discard(7, 3, 8), Discard(8, 4, 18),
    Discard(10, 1, 35), Discard(11, 2, 12),
};
// Before page 16 hand 2 shows only the cast and zero scores; page 16 lays all four rivers and the
// indicator at once, and each later page adds a discard.
constexpr ReplayStep kHand2[] = {
    Cast(0), ScoresOf(0, 0, 0, 0),
    RiverOf(16, 1, {21, 29, 9, 11}), RiverOf(16, 2, {1, 11, 21, 35}), RiverOf(16, 3, {9, 16, 12, 15}),
    RiverOf(16, 4, {29, 37, 31, 11}), Ind(16, 0, 27),
    Discard(17, 1, 8), Discard(18, 2, 19), Discard(19, 3, 16), Discard(20, 4, 5), Discard(22, 1, 24),
};
// After each CALL, the same page rewrites the river entry of the tile just taken (seat 1's entry
// 1, the 41 it discarded on page 25, becomes 241) and then adds the caller's discard; no step
// starts after page 37.
constexpr ReplayStep kHand3[] = {
    Cast(0), ScoresOf(0, 0, 21500, 0), Ind(0, 0, 39), Discard(0, 3, 37), Discard(0, 4, 31),
    Discard(25, 1, 41),
    Call(26, 3, 0, 1, {41, 41, 41}), Rewrite(26, 1, 1, 241), Discard(26, 3, 5),
    Discard(27, 4, 39),
    Call(28, 3, 3, 2, {39, 39, 39}), Rewrite(28, 4, 2, 239), Discard(28, 3, 8),
    Discard(29, 4, 8), Discard(31, 1, 8),
    Call(33, 3, 6, 3, {16, 17, 18}), Discard(33, 2, 216), Discard(33, 3, 1),
    Discard(37, 1, 1), Discard(37, 4, 24),
};
// The player's kan of 14 stands from page 72, the page whose hand has the
// 14s gone.
constexpr ReplayStep kHand4[] = {
    Cast(0), Ind(0, 0, 5),
    Discard(42, 4, 6), Discard(44, 1, 41),
    Call(46, 4, 0, 1, {41, 41, 41}), Rewrite(46, 1, 1, 241),
    Discard(47, 4, 6), Discard(48, 1, 43),
    Call(49, 4, 3, 2, {43, 43, 43}), Rewrite(49, 1, 2, 243),
    Discard(51, 4, 6), Discard(53, 1, 35), Discard(54, 2, 37),
    Call(56, 3, 0, 1, {37, 37, 37}), KanOf(56, 3, 1, 37), Rewrite(56, 2, 1, 237), Ind(56, 1, 35),
    Discard(57, 3, 33),
    KanOf(59, 4, 1, 41), Rewrite(59, 3, 1, 233),
    Ind(60, 2, 35), Discard(61, 4, 8), Discard(63, 1, 19),
    Call(64, 4, 6, 3, {19, 19, 19}), Rewrite(64, 1, 4, 219),
    Discard(65, 4, 8), Discard(67, 1, 23),
    Call(69, 3, 3, 2, {23, 23, 23}), KanOf(69, 3, 2, 23), Rewrite(69, 1, 5, 223), Ind(69, 3, 35),
    Discard(70, 4, 22),
    Call(72, 1, 0, 1, {14, 14, 14}), KanOf(72, 1, 1, 14),
    Ind(74, 4, 22), Discard(75, 1, 7),
};
// For replay page 93 (page 193 through LESS_100), seat 3's river is 13, 41 and 9, with entry 2
// already rewritten to 241 on page 88; page 94 then rewrites entry 3, the 9 that seat 4 takes.
constexpr ReplayStep kHand5[] = {
    Cast(0), Ind(0, 0, 37),
    Discard(81, 3, 13), Discard(82, 4, 16), Discard(83, 1, 9), Discard(84, 2, 18),
    Call(85, 3, 0, 1, {31, 31, 31}), KanOf(85, 3, 1, 31),
    Discard(86, 3, 41), Ind(86, 1, 39),
    Rewrite(88, 3, 2, 241), Call(88, 4, 0, 1, {41, 41, 41}), KanOf(88, 4, 1, 41), Ind(88, 2, 43),
    Discard(89, 4, 16), Discard(91, 1, 28), Discard(92, 2, 29), Discard(93, 3, 9),
    Rewrite(94, 3, 3, 209), Call(94, 4, 3, 2, {9, 9, 9}),
    Discard(95, 4, 26), Discard(97, 1, 29), Discard(98, 2, 11), Discard(101, 3, 39),
    Rewrite(102, 3, 4, 239), Call(102, 4, 6, 3, {39, 39, 39}),
    Discard(103, 4, 14),
    Rewrite(104, 4, 4, 214), Call(104, 1, 0, 1, {12, 13, 14}),
    Discard(106, 1, 29),
    Call(107, 2, 0, 1, {8, 8, 8}), KanOf(107, 2, 1, 8), Ind(107, 3, 5), RiichiOf(107, 2), Discard(107, 2, 24),
    Discard(108, 3, 43),
    Rewrite(109, 3, 5, 243), Call(109, 4, 9, 4, {43, 43, 43}),
    Discard(110, 4, 3), Discard(113, 1, 1),
};

// The chapter's cast: the seats of presets 4, 5 and 6.
void PortraitsOfTheCast() {
  // Each seat's portrait goes at x 0 and the y of its row in kRowY (seat 1 at 303, seat 2 at 3),
  // so faces line up with the row panels; page 15 makes the same four calls in another order.
  SetLessonPortrait(3, 1, 0, 303);
  SetLessonPortrait(14, 2, 0, 3);
  SetLessonPortrait(4, 3, 0, 103);
  SetLessonPortrait(5, 4, 0, 203);
}

// Turns one step into the matching board write; only DISCARD checks that the seat lies in 1..4 and
// drops the step otherwise.
void ApplyStep(const ReplayStep& s) {
  const int32_t seat = s.seat;
  switch (s.step) {
    case Step::DISCARD: {
      if (seat < 1 || seat > 4) return;
      // The new discard takes the entry one past the seat's discardCount, which
      // SetLessonReplayBoard zeroes, and that entry number becomes the river count: with three
      // entries shown the discard becomes entry 4 and the count 4.
      const int32_t k = LessonBoard.discardCount[seat] + 1;
      WriteRiverEntry(seat, k, s.v[0]);
      WriteRiverCount(seat, k);
      break;
    }
    case Step::RIVER:
      // Lays the whole river from entry 1 and sets its count to n, replacing any entries and count
      // the seat had.
      for (int i = 0; i < s.n; ++i) WriteRiverEntry(seat, i + 1, s.v[static_cast<size_t>(i)]);
      WriteRiverCount(seat, s.n);
      break;
    case Step::REWRITE: WriteRiverEntry(seat, s.where, s.v[0]); break;
    case Step::CALL:
      // Only the first three values reach WriteCalled; count is the seat's called-set count and
      // where the first entry the set fills, e.g. hand 3's third call writes 16, 17, 18 from entry
      // 6 with count 3.
      WriteCalled(seat, {s.v[0], s.v[1], s.v[2]}, s.count, s.where);
      break;
    case Step::KAN: WriteKan(seat, s.where, s.v[0]); break;
    case Step::RIICHI: WriteRiichi(seat); break;
    case Step::INDICATOR: WriteIndicator(seat, s.v[0]); break;
    case Step::SCORES: WriteScores({s.v[0], s.v[1], s.v[2]}); break;
    case Step::CAST: PortraitsOfTheCast(); break;
  }
}

}  // namespace

// Picks the hand by page: up to 14 hand 1, 15..23 hand 2, 24..40 hand 3, 41..79 hand 4, and
// anything later hand 5.
void SetLessonReplayBoard(int32_t page) {
  std::span<const ReplayStep> hand = kHand5;
  if (page <= 14) hand = kHand1;
  else if (page <= 23) hand = kHand2;
  else if (page <= 40) hand = kHand3;
  else if (page <= 79) hand = kHand4;

  // Every hand starts from a clear table: called tiles and hidden hands of
  // another hand (or of page 57) would otherwise stand on its boards.
  LessonBoardRecord& b = LessonBoard;
  // The reset clears counts, kan flags, riichi marks and called tiles for seats 1..4, hand states
  // 1..5 and indicators 1..3; concealed tiles and indicator 0 are left as they are, so K places in
  // a player's hand keep what stood there.
  for (int32_t seat = 1; seat <= 4; ++seat) {
    b.discardCount[seat] = 0;
    b.calledSetCount[seat] = 0;
    b.kanFlags[seat] = {0, 0};
    b.riichiShown[seat] = 0;
    b.calledTiles[seat] = {};
  }
  for (int32_t s = 1; s <= 5; ++s) b.handState[s] = 0;
  for (int j = 1; j <= 3; ++j) b.doraShown[j] = 0;

  // Steps run in array order, not sorted by page, and every step at or before page applies; page 0
  // applies only hand 1's opening values.
  for (const ReplayStep& s : hand)
    if (s.fromPage <= page) ApplyStep(s);
}

// ---------------------------------------------------------------------------
// 2. Overflowing score texts
// ---------------------------------------------------------------------------

namespace {

// Index 0 is unused so that seats 1..4 index directly; seat 2's row is the topmost, at y 3.
constexpr int kRowY[5] = {0, 303, 3, 103, 203};  // seat rows, seat 1 at the bottom
// Seats in the order of their rows' y in kRowY, top to bottom.
constexpr int32_t kSeatsTopFirst[4] = {2, 3, 4, 1};

// Draws each seat's text 60 px below the top of its row. Variant 1 serves hand 4's pages and page
// 57; variant 2 serves hand 5's pages and pages 91 and 150. Any other variant draws nothing, and
// index 0 of each set is never read.
void OverflowTexts(int32_t variant) {
  static constexpr const char* kTexts[2][5] = {
      {nullptr, "50333万", "-16776万", "-33556万", "0"},
      {nullptr, "50318万", "-16773万", "-33558万", "137100"},
  };
  if (variant != 1 && variant != 2) return;
  for (int32_t seat : kSeatsTopFirst)
    DrawTextWithDefaultFont(0, kRowY[seat] + 60, kTexts[variant - 1][seat], Black(), 0);
}

// One row panel at x 0 on each seat's row, drawn top row first.
void RowPanels() {
  for (int32_t seat : kSeatsTopFirst) Picture(LESSON_PIC_ROW_PANEL, 0, kRowY[seat]);
}

}  // namespace

// Panels come first, then each seat's small face cut to 100 x 100 over its panel, then the texts,
// so the texts stay on top; each face handle is kept in LessonBoard.seatFace.
void DrawLessonOverflowScores(int32_t variant) {
  RowPanels();
  for (int32_t seat : kSeatsTopFirst) {
    LessonBoard.seatFace[seat] = GetCharacterFaceSmall(LessonBoard.seatCharacter[seat], 4);
    DrawPicturePart(0, kRowY[seat], 0, 0, 100, 100, LessonBoard.seatFace[seat], 0, 0);
  }
  OverflowTexts(variant);
}

namespace {

// The panel's own figure under an overflowing text gives way to the box's
// plain face (the panel's background, then the box laid over it as the panel
// lays it), so the text reads as the figure the display showed.
constexpr int32_t kPicPanelBackground = 204;
constexpr int32_t kPicLoserBox = 209;
constexpr int32_t kPicWinnerBox = 210;
constexpr int kFigureHeight = 30;

// Repaints a w x 30 strip at (x, y) from the same place in the panel background, then draws the
// box's cell as if the box's top-left stood at (boxX, boxY); the winner strip at y 472 takes its
// cell from (5, 287) of the box picture.
void ClearFigure(int32_t box, int boxX, int boxY, int x, int y, int w) {
  LoadCatalogueImage(kPicPanelBackground);
  DrawPicturePart(x, y, x, y, w, kFigureHeight, ImageHandleOf(kPicPanelBackground), 0, 0);
  PictureCell(box, x, y, x - boxX, y - boxY, w, kFigureHeight);
}
void ClearWinnerFigure(int y) { ClearFigure(kPicWinnerBox, 10, 185, 15, y, 210); }
// Loser-box strips are 145 px wide at x 645 with the box at x 535 and the given top:
// ClearBoxFigure(465, 475) takes the cell at (110, 10).
void ClearBoxFigure(int boxTop, int y) { ClearFigure(kPicLoserBox, 535, boxTop, 645, y, 145); }

}  // namespace

// Set as LessonOverlay for result page 114 only. Each strip is cleared before any text is drawn,
// so no text is painted over. The box strips pair a box top with a y 50 or 51 px below it (185
// with 236, 325 with 375, 465 with 475 and 515).
void DrawLessonOverflowResultTexts() {
  const ColorValue black = Black();
  const int font = FontSet.slotFont;
  ClearWinnerFigure(472);
  ClearWinnerFigure(512);
  ClearBoxFigure(465, 475);
  ClearBoxFigure(185, 236);
  ClearBoxFigure(325, 375);
  ClearBoxFigure(465, 515);
  DrawTextWithFont(20, 472, "429496729600", black, font, 0, 0);
  DrawTextWithFont(620, 475, "429496729600", black, font, 0, 0);
  DrawTextWithFont(60, 512, "-16773万", black, font, 0, 0);
  DrawTextWithFont(660, 236, "-33558万", black, font, 0, 0);
  DrawTextWithFont(660, 375, "137100", black, font, 0, 0);
  DrawTextWithFont(660, 515, "50318万", black, font, 0, 0);
}

// ---------------------------------------------------------------------------
// 3. The player's hands and the board pages
// ---------------------------------------------------------------------------

namespace {

using PlayerHand = std::array<int32_t, 13>;
// Thirteen places in the order the board shows them; a K place keeps the tile already in
// concealedTiles.
constexpr PlayerHand kA0 = {2, 2, 2, 12, 12, 12, 22, 22, 22, 23, 24, 31, 33};
constexpr PlayerHand kA1 = {13, 27, 5, 5, 6, 6, 7, 7, 15, 16, 25, 18, 27};
constexpr PlayerHand kA2 = {13, 18, 5, 5, 6, 6, 7, 7, 15, 16, 25, 26, 27};
constexpr PlayerHand kA3 = {13, 27, 5, 5, 6, 6, 7, 7, 15, 16, 25, 26, 27};
constexpr PlayerHand kA4 = {17, 27, 5, 5, 6, 6, 7, 7, 15, 16, 25, 26, 27};
constexpr PlayerHand kB = {21, 22, 23, 25, 25, 12, 13, 14, 2, 3, 4, 5, 6};
constexpr PlayerHand kC1 = {22, 13, 13, 1, 2, 3, 5, 6, 7, 8, 8, 9, 35};
constexpr PlayerHand kC2 = {22, 13, 13, 1, 2, 3, 5, 6, 7, 4, 8, 9, 35};
constexpr PlayerHand kC3 = {22, 13, 13, 37, 2, 3, 5, 6, 7, 4, 8, 9, 35};
constexpr PlayerHand kC4 = {22, 13, 13, 37, 25, 31, 16, 15, 23, 33, 4, 9, 35};
constexpr PlayerHand kD1 = {23, 26, 27, 28, 29, 14, 14, 19, 2, 5, 33, 41, 43};
constexpr PlayerHand kD2 = {23, 26, 27, 28, 29, 14, 14, 19, 2, 5, 33, 43, 14};
constexpr PlayerHand kD3 = {23, 26, 27, 28, 29, 14, 14, 19, 2, 5, 33, 18, 14};
constexpr PlayerHand kD4 = {7, 26, 27, 28, 29, 14, 14, 19, 2, 5, 33, 18, 14};
// From the kan of 14 on page 72, places 11 to 13 are K: neither SetPlayerHand nor the replay reset
// writes them, so they keep whatever concealedTiles holds.
constexpr PlayerHand kD5 = {7, 26, 27, 28, 29, 19, 2, 5, 33, 18, K, K, K};
constexpr PlayerHand kD6 = {11, 26, 27, 28, 29, 19, 2, 5, 33, 18, K, K, K};
constexpr PlayerHand kE1 = {24, 25, 28, 29, 29, 12, 13, 13, 13, 3, 5, 7, 9};
constexpr PlayerHand kE2 = {24, 25, 28, 29, 29, 12, 13, 13, 13, 3, 5, 7, 26};
constexpr PlayerHand kE3 = {24, 25, 26, 29, 12, 13, 13, 13, 3, 4, 5, 6, 7};
constexpr PlayerHand kE4 = {24, 25, 26, 29, 29, 12, 13, 13, 13, 3, 4, 5, 7};
constexpr PlayerHand kE5 = {24, 25, 26, 13, 13, 3, 4, 5, 6, 7, K, K, K};

// Writes seat 1's concealed places 1..13 from entries 0..12, skipping each K; nothing else on the
// board changes.
void SetPlayerHand(const PlayerHand& h) {
  for (int k = 0; k < 13; ++k)
    if (h[static_cast<size_t>(k)] != K) LessonBoard.concealedTiles[1][k + 1] = h[static_cast<size_t>(k)];
}

// Marks a page that replays its own number.
constexpr int32_t OWN_PAGE = -1;

// One board page of the replay: its preset, the replay page it shows (its
// own unless given), seat 1's hand, a small tile it draws (the drawn-tile
// place is (562, 303)) and its overflow texts.
struct ReplayBoardPage {
  // Inclusive page range; RunReplayBoardPage uses the first entry whose range holds the page.
  int32_t first, last;
  int32_t preset;
  const PlayerHand* hand;
  // 0 means no small tile is drawn.
  TileCode small = 0;
  int smallX = 562, smallY = 303;
  // Overflow text set for DrawLessonOverflowScores; 0 draws none.
  int32_t variant = 0;
  int32_t replay = OWN_PAGE;  // a fixed replay page, or OWN_PAGE, or minus 100 for 191..198
};

// Replays page - 100, so 191..195 replay 91..95 and 197..198 replay 97..98.
constexpr int32_t LESS_100 = -100;

// Fields fill in the order first, last, preset, hand, small, smallX, smallY, variant, replay. So
// {83, 83, 6, &kE1, 26, 562, 303, 2, 82} shows replay page 82 with a small 26 in the drawn-tile
// place. Pages missing here, such as 34 to 36 or 93 to 100, match nothing.
constexpr ReplayBoardPage kReplayPages[] = {
    {4, 4, 0, &kA1, 26},
    {5, 7, 4, &kA2},
    {8, 8, 4, &kA3}, {11, 11, 4, &kA3},
    {9, 9, 4, &kA3, 35},
    {10, 10, 4, &kA4},
    {12, 13, 4, &kA3},
    {16, 16, 5, &kB},
    {17, 20, 5, &kB},
    {21, 22, 5, &kB, 24},
    {24, 24, 5, &kC1, 41, 562, 545},
    {25, 29, 5, &kC1},
    {30, 30, 5, &kC1, 4},
    {31, 33, 5, &kC2},
    {37, 37, 5, &kC3},
    {38, 39, 5, &kC4},
    {41, 42, 6, &kD1, 0, 562, 303, 1},
    {43, 43, 6, &kD1, 4, 562, 303, 1},
    {44, 44, 6, &kD2, 0, 562, 303, 1}, {46, 47, 6, &kD2, 0, 562, 303, 1},
    {48, 51, 6, &kD3, 0, 562, 303, 1}, {53, 54, 6, &kD3, 0, 562, 303, 1}, {56, 56, 6, &kD3, 0, 562, 303, 1},
    {52, 52, 6, &kD3, 35, 562, 303, 1},
    {58, 58, 6, &kD3, 35, 362, 203, 1},
    {59, 61, 6, &kD3, 0, 562, 303, 1}, {63, 65, 6, &kD3, 0, 562, 303, 1},
    {62, 62, 6, &kD3, 19, 562, 303, 1},
    {66, 66, 6, &kD3, 7, 562, 303, 1},
    {67, 67, 6, &kD4, 0, 562, 303, 1}, {69, 70, 6, &kD4, 0, 562, 303, 1},
    {71, 71, 6, &kD4, 14, 562, 303, 1},
    {72, 73, 6, &kD5, 0, 562, 303, 1},
    {74, 74, 6, &kD5, 11, 462, 303, 1},
    {75, 75, 6, &kD6, 0, 562, 303, 1},
    {80, 82, 6, &kE1, 0, 562, 303, 2},
    {83, 83, 6, &kE1, 26, 562, 303, 2, 82},
    {84, 84, 6, &kE2, 0, 562, 303, 2}, {86, 86, 6, &kE2, 0, 562, 303, 2}, {88, 89, 6, &kE2, 0, 562, 303, 2},
    {85, 85, 4, &kE2, 0, 562, 303, 2},
    {92, 92, 6, &kE2, 0, 562, 303, 2, 83},
    {101, 103, 6, &kE3, 0, 562, 303, 2},
    {104, 104, 6, &kE5, 29, 462, 303, 2},
    {106, 110, 6, &kE5, 0, 562, 303, 2}, {113, 113, 6, &kE5, 0, 562, 303, 2},
    {111, 111, 6, &kE5, 1, 462, 303, 2},
    {190, 190, 6, &kE2, 4, 562, 303, 2, 90},
    {191, 195, 6, &kE4, 0, 562, 303, 2, LESS_100},
    {196, 196, 6, &kE4, 6, 562, 303, 2, 96},
    {197, 198, 6, &kE3, 0, 562, 303, 2, LESS_100},
};

// The rest of hand 3 that pages 38 and 39 write over the replay.
void RestOfHandThree(bool lastDiscard) {
  // Sets all four rivers to nine entries (eight for seat 2 on page 38) and seat 3's called-set
  // count to 3; page 39's extra entry for seat 2 is the 21.
  WriteRiver(1, {241, 8, 1, 8, 5, 6, 3, 2, 7}, 9);
  if (lastDiscard) WriteRiver(2, {216, 15, 18, 21, 25, 26, 18, 33, 21}, 9);
  else WriteRiver(2, {216, 15, 18, 21, 25, 26, 18, 33}, 8);
  WriteRiver(3, {37, 5, 8, 1, 37, 6, 18, 33, 25}, 9);
  WriteRiver(4, {31, 239, 8, 24, 25, 26, 18, 24, 25}, 9);
  WriteCalledCount(3, 3);
}

// Builds a board page in a fixed order: portraits, replay, page patches, player's hand, then
// drawing. The hand comes after the replay so the replay never overwrites it, and the small tile
// and overflow texts are drawn last over the board.
bool RunReplayBoardPage(LessonPageId page) {
  for (const ReplayBoardPage& p : kReplayPages) {
    if (page < p.first || page > p.last) continue;
    SetLessonPortraits(p.preset);
    // Page 30 (OWN_PAGE) replays 30, page 83 replays 82, and page 193 (LESS_100) replays 93.
    const int32_t replay = p.replay == OWN_PAGE ? page : p.replay == LESS_100 ? page - 100 : p.replay;
    SetLessonReplayBoard(replay);
    // Pages 12 and 13 add seat 3's kan of 9, which hand 1's table does not hold, and page 13 also
    // its second indicator.
    if (page == 12 || page == 13) {
      WriteCalled(3, {9, 9, 9}, 1);
      WriteKan(3, 1, 9);
      if (page == 13) WriteIndicator(1, 18);
    }
    // Hand 2's table has no RIICHI step, so pages 17 to 22 write seat 1's riichi here.
    if (page >= 17 && page <= 22) WriteRiichi(1);
    if (page == 38 || page == 39) RestOfHandThree(page == 39);
    SetPlayerHand(*p.hand);
    LessonBoard.seatToMove = 0;
    // Replaces the BOARD_NONE the page function set, so the board is shown.
    LessonBoardMode = BOARD_DEMO;
    if (p.small != 0) Small(p.small, p.smallX, p.smallY);
    if (p.variant != 0) DrawLessonOverflowScores(p.variant);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// 4. Result pages and pages of their own
// ---------------------------------------------------------------------------
constexpr BoardItem kIndicators76[] = {Indicator(0, 5), Indicator(1, 35), Indicator(2, 35), Indicator(3, 35),
                                       Indicator(4, 22)};

// Result boards built by RunBoardPage from fixed items. Pages 76 and 77 share the five indicators
// that hand 4 reveals by page 74: 5, then 35 three times, then 22.
constexpr BoardPage kResultPages[] = {
    {3, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(3), Tsumo(), NoRiichi(3), Riichi(2), Indicator(0, 6),
      ExampleHand({3, 4, 5, 16, 17, 18, 22, 22, 22, 23, 24, 25, 27}), WinningTile(27)}},
    {14, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(3), Tsumo(), Riichi(3), ExampleHand({1, 2, 3, 11, 12, 13, 9, 9, 21, 23, 19, 19, 19}), WinningTile(22)}},
    {23, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(3), Discarder(1), NoRiichi(3), Riichi(2), Indicator(0, 6),
      ExampleHand({21, 22, 23, 24, 24, 26, 27, 28, 41, 41, 41, 33, 33}),
      WinningTile(24)}},
    {40, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(1), Discarder(2), NoRiichi(1), Indicator(0, 39),
      ExampleHand({22, 41, 41, 41, 15, 16, 17, 39, 39, 39, 43, 43, 43}), Points(503316480), WinningTile(22)}},
    {76, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(1), Tsumo(), NoRiichi(1), kIndicators76[0], kIndicators76[1], kIndicators76[2], kIndicators76[3], kIndicators76[4],
      ExampleHand({8, 8, 8, 39, 39, 43, 43, 43, 41, 41, 41, 6, 6}),
      WinningTile(6)}},
    {77, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(4), Discarder(1), NoRiichi(4), kIndicators76[0], kIndicators76[1], kIndicators76[2], kIndicators76[3],
      kIndicators76[4], ExampleHand({6, 8, 39, 39, 41, 41, 41, 43, 43, 43, 19, 19, 19}), WinningTile(7)}},
    {114, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(4), Discarder(3), NoRiichi(4), Called(4, -1, {41}), Called(1, 1, {}),
      ExampleHand({41, 41, 41, 9, 9, 9, 39, 39, 39, 43, 43, 43, 41}),
      Points(990000000), WinningTile(41)}},
    {115, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(2), Discarder(1), NoRiichi(2), Indicator(0, 39), Called(2, -1, {8}),
      ExampleHand({27, 27, 27, 17, 17, 2, 2, 2, 5, 5, 8, 8, 8}), WinningTile(5)}},
    {117, BOARD_RESULT, NO_PRESET, NO_BASE,
     {Winner(3), Discarder(1), NoRiichi(3), Indicator(0, 39), Called(3, -1, {39}), Called(1, 0, {}),
      ExampleHand({1, 33, 33, 33, 35, 35, 35, 37, 37, 37, 39, 39, 39}),
      WinningTile(1)}},
};

// Page 15's frame: the board picture with the four row panels over it.
void SeatRowsWithoutBoard() {
  Picture(LESSON_PIC_BOARD, 0, 0);
  RowPanels();
}

// Page 57: the board whose scores run over, seats 1 and 2 hidden.
void OverflowingBoard() {
  // Writes page 57's board without the replay reset, so only the fields written here change. Seats
  // 1 and 2 get hand state 3, and the overflow texts of variant 1 are drawn over the panels and
  // portraits.
  SetLessonPortraits(6);
  WriteRiver(1, {241, 243, 35}, 3);
  WriteRiver(2, {237}, 1);
  WriteRiver(3, {33}, 1);
  WriteRiver(4, {6, 6, 6}, 3);
  WriteCalled(3, {37, 37, 37}, 1);
  WriteKan(3, 1, 37);
  WriteCalled(4, {41, 41, 41, 43, 43, 43}, 2);
  WriteHandState(1, 3);
  WriteHandState(2, 3);
  WriteIndicator(0, 39);
  WriteIndicator(1, 35);
  LessonBoard.seatToMove = 0;
  LessonBoardMode = BOARD_DEMO;
  RowPanels();
  // Uses each seat's current seatCharacter, so it comes after SetLessonPortraits(6); portraits go
  // at each row's y after the panels.
  for (int32_t seat : kSeatsTopFirst) SetLessonPortrait(LessonBoard.seatCharacter[seat], seat, 0, kRowY[seat]);
  OverflowTexts(1);
  // Eleven small tiles across the top row at x 112 + 34k (112 to 452), one at (362, 203), and
  // eleven from kBottom along seat 1's row.
  for (int k = 0; k < 11; ++k) Small(1, 112 + 34 * k, 3);
  Small(35, 362, 203);
  static constexpr TileCode kBottom[] = {26, 27, 28, 29, 14, 14, 14, 18, 2, 5, 33};
  for (int k = 0; k < 11; ++k) Small(kBottom[k], 112 + 34 * k, 303);
}

// Handles pages 1, 2, 15, 57, 90, 91 and 150, each writing its board directly; every other page
// returns false so the page function moves on.
bool RunPageOfItsOwn(LessonPageId page) {
  switch (page) {
    case 1:
      Picture(LESSON_PIC_BOARD, 0, 0);
      PortraitsOfTheCast();
      RowPanels();
      SetPlayerHand(kA0);
      LessonBoard.seatToMove = 0;
      LessonBoardMode = BOARD_DEMO;
      return true;
    case 2:
      PortraitsOfTheCast();
      SetPlayerHand(kA0);
      WriteScores({21000, 1000, 21000});
      WriteIndicator(0, 1);
      LessonBoard.seatToMove = 0;
      LessonBoardMode = BOARD_DEMO;
      Small(35, 562, 545);
      return true;
    case 15:
      // No board mode is set here, so page 15 stays BOARD_NONE and shows only the frame, zero
      // scores and four portraits.
      SeatRowsWithoutBoard();
      WriteScores({0, 0, 0});
      SetLessonPortrait(14, 2, 0, 3);
      SetLessonPortrait(4, 3, 0, 103);
      SetLessonPortrait(5, 4, 0, 203);
      SetLessonPortrait(3, 1, 0, 303);
      return true;
    case 57: OverflowingBoard(); return true;
    case 90:
      // Shows the start of the rivers RestOfHandThree writes, seat 3's three called sets and hand
      // 3's scores; WriteHand runs after SetPlayerHand(kC3).
      SetLessonPortraits(5);
      WriteRiver(1, {241, 8, 1, 8}, 4);
      WriteRiver(2, {216, 15}, 2);
      WriteRiver(3, {37, 5, 8, 1, 37}, 5);
      WriteRiver(4, {31, 239, 8, 24, 25}, 3);
      WriteCalled(3, {41, 41, 41, 39, 39, 39, 16, 17, 18}, 3);
      WriteIndicator(0, 39);
      WriteScores({0, 21500, 0});
      SetPlayerHand(kC3);
      WriteHand(1, {K, K, K, K, K, K, K, K, K, K, 33});
      LessonBoard.seatToMove = 0;
      LessonBoardMode = BOARD_DEMO;
      return true;
    case 91:
      SetLessonPortraits(6);
      WriteRiver(1, {9}, 1);
      WriteRiver(2, {18}, 1);
      WriteRiver(3, {13}, 1);
      WriteRiver(4, {16}, 1);
      WriteIndicator(0, 37);
      SetPlayerHand(kE2);
      LessonBoard.seatToMove = 0;
      LessonBoardMode = BOARD_DEMO;
      DrawLessonOverflowScores(2);
      return true;
    case 150:
      // Page 150 lies outside every replay range and writes hand 5's late board itself: seat 1's
      // called 12, 13, 14, seat 3's kan of 31, seat 4's three sets with the kan of 41, two
      // indicators and kE5.
      SetLessonPortraits(6);
      WriteRiver(1, {9, 28, 29, 29}, 4);
      WriteRiver(2, {18, 29, 11}, 3);
      WriteRiver(3, {13, 241, 209, 239}, 4);
      WriteRiver(4, {16, 16, 26, 214}, 4);
      WriteCalled(1, {12, 13, 14}, 1);
      WriteCalled(3, {31, 31, 31}, 1);
      WriteKan(3, 1, 31);
      WriteCalled(4, {41, 41, 41, 9, 9, 9, 39, 39, 39}, 3);
      WriteKan(4, 1, 41);
      WriteIndicator(0, 37);
      WriteIndicator(1, 39);
      SetPlayerHand(kE5);
      LessonBoard.seatToMove = 0;
      LessonBoardMode = BOARD_DEMO;
      DrawLessonOverflowScores(2);
      return true;
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 5. The page function
// ---------------------------------------------------------------------------

void DrawLessonPageScoreDisplay(LessonPageId page) {
  // Cleared first, so a page that writes no board, such as 15 or an unlisted page, shows none.
  LessonBoardMode = BOARD_NONE;
  // Result pages are checked before the other two kinds; page 114 also installs
  // DrawLessonOverflowResultTexts as its overlay.
  if (RunBoardPage(kResultPages, page)) {
    if (page == 114) LessonOverlay = DrawLessonOverflowResultTexts;
    return;
  }
  if (RunPageOfItsOwn(page)) return;
  // The result is not needed: an unmatched page simply draws nothing.
  RunReplayBoardPage(page);
}
