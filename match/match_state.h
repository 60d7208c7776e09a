// Match play's global records: the match scene's sub-state, the two-seat
// table's own values (hand-in-play flags, melds, riichi marks, turn options,
// expressions), and the computer opponent's workspace.
//
// Values that the rules engine shares between modules (turn phase, acting
// seat, wall, current tile, discard count, hands, rivers, meld counts, end
// flags) stay in rules/match_state.h and rules/call_options.h; this header
// holds only what match play alone keeps. Where the game keeps several module
// copies of one of these values and nothing can make them differ, they share
// one storage here.
//
// Sections
//   1. The match scene
//   2. The two-seat hand in play
//   3. Melds
//   4. Turn options
//   5. The computer opponent's workspace
#pragma once

#include <array>
#include <cstdint>

#include "match/cast.h"  // CallSituation, CharacterId
#include "rules/match_state.h"
#include "rules/tile_codes.h"

// ---------------------------------------------------------------------------
// 1. The match scene
// ---------------------------------------------------------------------------

enum MatchSubStateValue : int32_t {
  MATCH_NEW_HAND_TWO_SEAT = 1,
  MATCH_PLAY_TWO_SEAT = 2,
  MATCH_NEW_HAND_FOUR_SEAT = 3,
  MATCH_PLAY_FOUR_SEAT = 4,
  MATCH_HAND_WON = 5,
  MATCH_EXHAUSTED = 6,
  MATCH_ITEM_CHOICE = 7,
  MATCH_FINAL_STANDINGS = 8,
  MATCH_END_TEST = 9,
  MATCH_START_TWO_SEAT = 12,
  MATCH_START_FOUR_SEAT = 31,
  MATCH_DORA_CHANGE = 51,
  MATCH_WIN_SETUP = 52,
  MATCH_FALSE_WIN = 53,
  MATCH_DRAW_RESULT = 61,
  MATCH_WIN_RESULT = 62,
  MATCH_INTRO = 71,
  MATCH_MAGIC_STONE = 72,
  MATCH_ITEM_SCREEN = 73,
  MATCH_WON_RETURN = 81,
  MATCH_LOST_CONTINUE = 82,
  MATCH_WON_TO_HUB = 83,
  MATCH_RESULT_DONE = 94,
};

inline constexpr int32_t MATCH_WATCH_MODE = 2;  // MatchWatchMode: the computer plays seat 1 too
inline constexpr int32_t MATCH_START_POINTS = 24000;

extern int32_t MatchSubState;
extern int32_t MatchStartScore;
// Off: the tile drawers show backs. The table drawing sets it per hand row.
extern uint8_t TilesFaceUp;

// The dealer dice of the match start.
struct DealerDice {
  std::array<int32_t, 2> faces{};  // 1..6
  std::array<int32_t, 2> values{}; // 0..5
  int32_t sum = 0;                 // zero-based
};
extern DealerDice gDealerDice;

// The item screen's page (1 item choice, 2 magic stone).
extern int32_t ItemScreenPage;

// The item module's state for the match in play (match/items.h names the
// entries of its two tables).
inline constexpr int ITEM_OWNED_STORY_MATCH = 23;  // owned[23]: a story match
struct MatchItemStateRecord {
  std::array<uint8_t, 40> chosen{};  // [1] skip the choice; [3..17] items; [23..31], [35..39] events on
  std::array<uint8_t, 40> owned{};   // [3..16] items; [22] event played; [23] story match; [24] no events
  int32_t screenPage = 0;            // 1 item choice, 2 magic stone
  int32_t stageId = 0;               // the story opponent entry of a story match
  int32_t specialEpisodeCopy = 0;    // 1..5 the special episode played
  uint8_t netMatch = 0;
  uint8_t netHost = 0;
};
extern MatchItemStateRecord MatchItemState;

// ---------------------------------------------------------------------------
// 2. The two-seat hand in play
// ---------------------------------------------------------------------------

// The turn, table and claim modules' own values of a two-seat hand. Their
// riichi flags are one storage (every writer sets all of them together).
struct TwoSeatHandState {
  SeatBytes riichi{};              // the seat is in riichi
  SeatBytes skillDraw{};           // every draw is a wanted tile (items, stage skills)
  SeatBytes doraChange{};          // the seat holds the dora-change effect
  uint8_t firstHandDealt = 0;      // the match start dealt the first hand already
  SeatInts expression{};           // portrait expression per seat (0 = default)
  SeatInts riichiDiscardIndex{};   // river entry of the seat's riichi discard
  uint8_t skillMenuOpen = 0;       // the skill menu's buttons show once opened
  int32_t noExchangeCountdown = 0;
  uint8_t netGame = 0;             // the table's network-game flag
  uint8_t fogReceived = 0;         // the network peer's fog item has arrived
  int32_t claimingSeat = 0;        // recorded for the chi from partners
};
extern TwoSeatHandState gTwoSeatHand;
inline bool InRiichi(int32_t seat) { return gTwoSeatHand.riichi[seat] != 0; }

// ---------------------------------------------------------------------------
// 3. Melds
// ---------------------------------------------------------------------------

inline constexpr int MELD_ROWS = 5;   // melds 1..4
inline constexpr int MELD_SLOTS = 5;  // slots 1..3, and 4 for a kan's fourth tile

using MeldTable = std::array<std::array<std::array<TileCode, MELD_SLOTS>, MELD_ROWS>, SEAT_ROWS>;

struct MeldRecords {
  MeldTable tiles{};  // [seat][meld][slot]
  std::array<std::array<int32_t, MELD_ROWS>, SEAT_ROWS> calledPosition{};  // chi only: 1..3
  std::array<TileCode, MELD_ROWS> ponTilesByMeld{};  // the list by meld index
  std::array<TileCode, 16> drawScreenList{};          // one seat's melds for the draw screen
};
extern MeldRecords gMelds;

// The skills' copies of both rivers (the take-a-discard dialog reads them).
extern std::array<std::array<TileCode, TWO_SEAT_RIVER_LEN>, 3> gSkillsRivers;

// ---------------------------------------------------------------------------
// 4. Turn options (seat 1's turn menu)
// ---------------------------------------------------------------------------

enum TwoSeatTurnOptionId : int32_t {
  // 1..4 are the ids of rules/hand_analysis.h (offers ready, kan, riichi, tsumo).
  TURN_OPTION_SEAT1_COMPUTER = 5,
  TURN_OPTION_SEAT2_COMPUTER = 6,
  TURN_OPTION_SKILL_MENU = 7,
  TURN_OPTION_NO_EXCHANGE = 8,
  TURN_OPTION_PEEK = 9,
  TURN_OPTION_SEAT1_BOUND = 10,
  TURN_OPTION_SEAT2_BOUND = 11,
  TURN_OPTION_HAND_SWAP = 12,
  TURN_OPTION_TAKE_DISCARD = 13,
  TURN_OPTION_RIVER_WIN = 14,
  TURN_OPTION_RIVER_WIN_TAKEN = 15,
};
inline constexpr int TURN_OPTION_COUNT = 16;  // ids 1..15
extern std::array<uint8_t, TURN_OPTION_COUNT> gTwoSeatTurnOptions;

// Turn-menu button ids beyond the hand slots 3..16.
enum TurnButton : int32_t {
  BUTTON_KAN = 17,
  BUTTON_RIICHI = 18,
  BUTTON_TSUMO = 19,
  BUTTON_SKILLS = 20,
  BUTTON_PEEK = 21,
  BUTTON_NO_EXCHANGE = 22,
  BUTTON_HAND_SWAP_TWO_SEAT = 23,
  BUTTON_TAKE_DISCARD_TWO_SEAT = 24,
};

enum ClaimButton : int32_t {
  CLAIM_CHI = 3,
  CLAIM_PON = 4,
  CLAIM_KAN = 5,
  CLAIM_RON = 6,
  CLAIM_PASS = 7,
};

// Which button ids were drawn in this frame: a confirmed id acts only when
// its button was shown (or its offer is set), so a keyboard id can never
// reach an action the screen did not offer.
extern std::array<uint8_t, 32> gShownButtons;

// ---------------------------------------------------------------------------
// 5. The computer opponent's workspace
// ---------------------------------------------------------------------------

struct CpuWorkspace {
  SeatBytes riichiTaken{};                         // the seat declared riichi this hand
  std::array<int32_t, TILE_COUNT_CELLS> counts{};  // loaded seat's tiles plus the current tile
  std::array<TileCode, 14> tiles{};                // concealed 0..last, current at last + 1
  std::array<uint8_t, 14> keep{};
  int32_t last = 12;                               // last concealed index of the loaded hand
  int32_t plan = 0;
  uint8_t anyFree = 0;
  int32_t choice = 0;
};
extern CpuWorkspace gCpu;

// Start-of-run values of everything in this header (tests, a fresh run).
void ResetMatchPlayState();

// The ways a table (or a board drawn with the tables' pieces) opens.
enum class MatchWay : int32_t {
  OFFLINE,       // free, watched, story stage, hub, the continue dialog's next match
  EPISODE,       // an episode's hand (also replayed from the extras) and its quiz
  LESSON_BOARD,  // a lesson's boards
  NETWORK,       // a network match of two or of four, and its rematch
};

// Every table start calls this first: whatever an earlier match of any kind
// left in the records of one match (hands, melds, poses, balloons, skills,
// cut-ins, result panels, item choices, counters, face-up flags) goes back
// to its start-of-run value, so that a table opens as it does first in a
// run. What the way in has already chosen for this match stays: the seats'
// characters, the story stage and its items, the episode's hand, and the
// watch mode, which only the free set-up chooses (OFFLINE).
void BeginMatchRecords(MatchWay way);
// Leaving the tables for another scene: no mode or step of the match stays
// behind.
void EndMatchRecords();

// Every frame the match presents, modal loops included, goes through this.
// The observer (null in the game) lets tests and tools follow those frames,
// for instance to feed scripted input into a modal dialog.
int PresentMatchFrame();
extern void (*gMatchFrameObserver)();
