// The rule lessons: a lesson script's page command names a page of the
// current lesson chapter; the chapter's page function writes the board
// record below (or draws a picture page itself) and then one of two
// renderers draws it inside the script scene's frame: the demonstration
// board of four seat rows, or the result panel of a worked example.
//
// Sections:
//   1. Chapter, page and board mode
//   2. The board record
//   3. Operations
#pragma once

#include <array>
#include <cstdint>

#include "rules/tile_codes.h"
#include "rules/yaku.h"

// ---------------------------------------------------------------------------
// 1. Chapter, page and board mode
// ---------------------------------------------------------------------------
// LessonChapterId (2..9) lives with the script openers (story/script_state.h).
using LessonPageId = int32_t;

enum LessonBoardModeValue : int32_t {
  BOARD_NONE = 0,
  BOARD_DEMO = 1,    // the demonstration board
  BOARD_RESULT = 2,  // the worked example's result panel
};
extern int32_t LessonBoardMode;

// Page numbers every chapter shares.
inline constexpr LessonPageId LESSON_PAGE_OPENING = 1;
inline constexpr LessonPageId LESSON_PAGE_BACKGROUND = 99;

// ---------------------------------------------------------------------------
// 2. The board record
// ---------------------------------------------------------------------------
// Seats 1..4 (seat 1 the player's row at the bottom); index 0 unused. Tile
// values of 0 or less mean no tile wherever a field is tested. The record is
// never cleared: a page writes what it changes and keeps the rest, so a
// lesson continues from what the previous page or lesson left.
inline constexpr int LESSON_SEATS = 5;
inline constexpr int LESSON_HAND_TILES = 13;    // positions 1..13
inline constexpr int LESSON_CALLED_TILES = 12;  // four sets of three, set 1 = entries 0..2
inline constexpr int LESSON_RIVER_TILES = 18;   // entries 1..18
inline constexpr int LESSON_EXAMPLE_TILES = 20;

struct LessonBoardRecord {
  std::array<int32_t, LESSON_SEATS> seatCharacter{};
  std::array<int32_t, LESSON_SEATS> seatFace{};
  std::array<std::array<TileCode, LESSON_HAND_TILES + 1>, LESSON_SEATS> concealedTiles{};
  std::array<int32_t, LESSON_SEATS> calledSetCount{};  // 0..4; each hides three hand positions
  // Seats 1..4 plus a fifth value: a seat's hand shows only while its own
  // value and the next one's are both at most 2.
  std::array<int32_t, LESSON_SEATS + 1> handState{};
  std::array<std::array<TileCode, LESSON_CALLED_TILES>, LESSON_SEATS> calledTiles{};
  std::array<std::array<int32_t, 2>, LESSON_SEATS> kanFlags{};  // sets 1 and 2 as kans
  std::array<std::array<TileCode, LESSON_RIVER_TILES + 1>, LESSON_SEATS> discards{};
  std::array<int32_t, LESSON_SEATS> discardCount{};
  std::array<int32_t, LESSON_SEATS> highlightedDiscard{};  // river entry, 0 none
  std::array<uint8_t, LESSON_SEATS> riichiShown{};
  std::array<TileCode, 8> doraIndicator{};  // 0..3 on the side panel, 4..7 hidden ones
  std::array<uint8_t, 4> doraShown{};
  int32_t seatToMove = 0;  // whose drawn tile stands apart; other values: none
  TileCode drawnTile = 0;
  // The worked example the result panel shows; its yaku, han, fu and points
  // are the rules engine's for this hand (ScoreLessonExample).
  int32_t exampleDiscarder = 0;  // who pays a ron
  int32_t examplePoints = 0;     // a figure shown on purpose in place of the points; 0: the engine's
  std::array<int32_t, LESSON_SEATS> exampleScores{};
  std::array<TileCode, LESSON_EXAMPLE_TILES> exampleHand{};  // 200 and more: special copies
};
extern LessonBoardRecord LessonBoard;

// Caption texts persist between frames and pages; slot 0 is the main caption.
inline constexpr int LESSON_CAPTION_SLOTS = 12;
extern std::array<const char*, LESSON_CAPTION_SLOTS> LessonCaptions;

// ---------------------------------------------------------------------------
// 3. Operations
// ---------------------------------------------------------------------------
// Every frame while a lesson page is up, and once when the page command runs.
void DrawLessonPage(LessonPageId page);
// What a page draws over its renderer (the result panel's pictures cover
// the whole screen); set by the page function, cleared before each page.
extern void (*LessonOverlay)();

// One page function per chapter (2, 3, 4, 5, 6, 8, 9).
void DrawLessonPageTerminals(LessonPageId page);
void DrawLessonPageYaku(LessonPageId page);
void DrawLessonPageTableRules(LessonPageId page);
void DrawLessonPageFuriten(LessonPageId page);
void DrawLessonPageSuji(LessonPageId page);
void DrawLessonPageScoreDisplay(LessonPageId page);
void DrawLessonPageSeating(LessonPageId page);

// Chapter 8: the replayed hand's board up to a page, and the score texts
// that run past any game's range.
void SetLessonReplayBoard(int32_t page);
void DrawLessonOverflowScores(int32_t variant);
void DrawLessonOverflowResultTexts();

// The renderers.
void DrawLessonBoard();
void ShowLessonResultPanel();
void DrawLessonSeatHand(int32_t seat, int32_t y);
void DrawLessonSeatMelds(int32_t y, int32_t seat);
void DrawLessonRiver(int32_t y, int32_t seat);

// A worked example's win as the rules engine finds it from the page: the
// example hand, the winner's called sets the board shows (the example lists
// them last), the tile won on, the winner, self-draw or not, the winner's
// riichi sign and the shown indicators, on a table seat 1 deals.
struct LessonExampleWin {
  bool won = false;
  int32_t winner = 0;
  bool tsumo = false;
  YakuListValue list{};
  int32_t yakuhai = 0, dora = 0, han = 0, fu = 0, points = 0;
  int32_t dealerShare = 0, otherShare = 0;  // a self-draw's shares
};
LessonExampleWin ScoreLessonExample();
// How many of the winner's called sets the example hand ends with.
int32_t LessonExampleCalledSets(int32_t winner);
// The result record the panel reads, from ScoreLessonExample alone.
void FillLessonExampleResult();

// Portraits: presets 0..6 of the four seats (others do nothing), or one seat
// with its face drawn at (x, y).
void SetLessonPortraits(int32_t preset);
void SetLessonPortrait(int32_t character, int32_t seat, int32_t x, int32_t y);

// Helpers the page functions share.
void DrawLessonPicture(int32_t imageId);  // at (0, 0) with transparency
void DrawLessonTileBack(int32_t x, int32_t y);

// Picture ids the lessons draw.
inline constexpr int32_t LESSON_PIC_PAGE = 192;         // page background
inline constexpr int32_t LESSON_PIC_MAT = 214;          // lesson background
inline constexpr int32_t LESSON_PIC_BOARD = 238;        // board background
inline constexpr int32_t LESSON_PIC_SIDE_PANEL = 124;
inline constexpr int32_t LESSON_PIC_ROW_PANEL = 123;
inline constexpr int32_t LESSON_PIC_RIICHI = 237;
inline constexpr int32_t LESSON_PIC_WINDS = 239;        // four 25 x 25 wind signs
inline constexpr int32_t LESSON_PIC_SMALL_SHEET = 233;  // highlight frame at (136, 0)
inline constexpr int32_t LESSON_PIC_LARGE_SHEET = 154;  // tile back at (80, 0)
inline constexpr int32_t LESSON_CAPTION_COLOR = 30;
