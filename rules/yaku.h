// Yaku detection, yakuhai and dora.
//
// Detection works on per-code counts of the fourteen tiles of a won hand plus
// a few facts the turn drivers keep (riichi, first turn, last tile, kan
// flags, the shape the winning test reported). Most tests are presence and
// count tests on those counts, not a search over decompositions; the exact
// conditions are the game's rules, quirks included.
//
// Sections
//   1. Yaku ids and the yaku table
//   2. Values with module copies: winner, tsumo flag, yaku list
//   3. The yaku module's record
//   4. Pure detection
//   5. Operations on the module record
#pragma once

#include <array>
#include <cstdint>

#include "rules/match_state.h"
#include "rules/tile_codes.h"

// ---------------------------------------------------------------------------
// 1. Yaku ids and the yaku table
// ---------------------------------------------------------------------------

enum YakuId : int32_t {
  YAKU_NONE = 0,
  YAKU_RITI = 1,
  YAKU_IPPATU = 2,
  YAKU_MENNZEN = 3,
  YAKU_TANNYAO = 4,
  YAKU_PINNFU = 5,
  YAKU_IPEI = 6,
  YAKU_RINNSYANN = 8,
  YAKU_TYANNKANN = 9,
  YAKU_HAITEI = 10,
  YAKU_HOTEI = 11,  // has a row, never detected
  YAKU_SANNDOJYUNN = 12,
  YAKU_ITTUU = 13,
  YAKU_TYANNTA = 14,
  YAKU_TITOI = 15,
  YAKU_TOITOI = 16,
  YAKU_SANNANN = 17,
  YAKU_HONNROU = 18,
  YAKU_SANNDOKO = 19,
  YAKU_SANNKANN = 20,
  YAKU_SYOUSANN = 21,
  YAKU_DABURI = 22,
  YAKU_HONNITU = 23,
  YAKU_JYUNNTYANN = 24,
  YAKU_RYANNPEI = 25,
  YAKU_TINNITU = 26,
  YAKU_KOKUSI = 27,
  YAKU_SUUANN = 28,
  YAKU_DAISANN = 29,
  YAKU_TUUII = 30,
  YAKU_SYOUSUU = 31,
  YAKU_DAISUU = 32,
  YAKU_RYUUII = 33,
  YAKU_TINNROU = 34,
  YAKU_SUUKANN = 35,
  YAKU_TYYRENN = 36,
  YAKU_TENNHOU = 37,
  YAKU_TIIHOU = 38,
  YAKU_JINNHOU = 39,
  YAKU_SINMO = 40,
  YAKU_NAGASHI = 41,  // has a row, never detected
  YAKU_TYONBO = 42,   // written only by the false-win result
  YAKU_YAKUHAI = 48,  // list only: one entry however many yakuhai sets
  YAKU_DORA = 49,     // list only: one entry per scoring indicator slot
};

struct YakuTableRow {
  int32_t id;
  int32_t han;
  int32_t openHan;  // carried for the record; nothing reads it
  int32_t nameCellX;
  int32_t nameCellY;  // top-left of the 240 x 30 name picture in the sprite sheet
  char key[20];
};

inline constexpr int YAKU_TABLE_ROWS = 48;  // rows 42..47 are zero
extern const std::array<YakuTableRow, YAKU_TABLE_ROWS> kYakuTable;

// The table row of an id, or nullptr (ids 48 and 49 have no row).
const YakuTableRow* FindYakuRow(int32_t id);

// ---------------------------------------------------------------------------
// 2. Values with module copies
// ---------------------------------------------------------------------------

inline constexpr int YAKU_LIST_LEN = 20;
using YakuListValue = std::array<int32_t, YAKU_LIST_LEN>;  // YakuIds, 0 = empty

enum class YakuListCopy { ROUND_RESULT, POINTS, YAKU, COUNT };
enum class TsumoFlagCopy { YAKU, ROUND_RESULT, POINTS, COUNT };
enum class WinnerSeatCopy { ROUND_RESULT, TWO_SEAT_TABLE, YAKU, FURITEN, POINTS, NET_TWO_SEAT, COUNT };

extern StateCopySet<YakuListValue, YakuListCopy> gYakuList;
extern StateCopySet<uint8_t, TsumoFlagCopy> gTsumoFlag;
extern StateCopySet<int32_t, WinnerSeatCopy> gWinnerSeat;

// ---------------------------------------------------------------------------
// 3. The yaku module's record
// ---------------------------------------------------------------------------

inline constexpr int WINNING_HAND_SLOTS = 14;

// Its copies of the seat mode, dealer, rounds played, discard count, dora
// indicators and their revealed flags are the YAKU copies in match_state.h;
// its winner and tsumo flag the YAKU copies above.
struct YakuInputs {
  // Concealed tiles from slot 0, then three tiles of each meld; +200 removed.
  std::array<TileCode, WINNING_HAND_SLOTS> winningHand{};
  TileCode wonOn = 0;  // plain code, recorded at the start of each detection
  SeatBytes riichi{};
  SeatBytes doubleRiichi{};
  SeatBytes ippatsu{};
  SeatInts ippatsuCountdown{};
  uint8_t firstTurn = 0;
  uint8_t lastTile = 0;
  uint8_t itemYaku = 0;
  uint8_t rinshan = 0;
  uint8_t chankan = 0;
  int32_t sequences = 0;  // HandShape copies made by the winning-hand collection
  int32_t triplets = 0;   // replaced by the detection's own count
  int32_t pairs = 0;
  int32_t kanCount = 0;
  std::array<int32_t, TILE_COUNT_CELLS> counts{};  // C
  int32_t listLength = 0;
  int32_t yakuhaiCount = 0;
  int32_t doraCount = 0;
  int32_t pureDoubleSequences = 0;
};
extern YakuInputs gYakuInputs;

// ---------------------------------------------------------------------------
// 4. Pure detection
// ---------------------------------------------------------------------------

// Everything DetectYaku reads, as plain values.
struct YakuFacts {
  std::array<int32_t, TILE_COUNT_CELLS> counts{};  // the fourteen tiles, won-on tile included
  TileCode wonOn = 0;                               // plain code
  int32_t winner = 1;
  int32_t dealer = 1;
  int32_t roundsPlayed = 0;  // counted from 0
  int32_t melds = 0;
  int32_t kans = 0;
  int32_t sequences = 0;
  int32_t pairs = 0;
  bool tsumo = false;
  bool riichi = false;
  bool doubleRiichi = false;
  bool ippatsu = false;
  bool firstTurn = false;
  bool lastTile = false;
  bool itemYaku = false;
  bool rinshan = false;
  bool chankan = false;
  std::array<TileCode, DORA_SLOTS> indicators{};
  std::array<uint8_t, DORA_SLOTS> revealed{};
};

struct YakuFindings {
  YakuListValue list{};
  int32_t length = 0;
  int32_t triplets = 0;  // codes held three times or more
  int32_t yakuhai = 0;
  int32_t dora = 0;
  int32_t pureDoubleSequences = 0;
};

YakuFindings DetectYakuInFacts(const YakuFacts& facts);

// The dora that an indicator points at, or 0 (special copies, non-tiles).
TileCode DoraFromIndicator(TileCode indicator);

// ---------------------------------------------------------------------------
// 5. Operations on the module record
// ---------------------------------------------------------------------------

// C := the winning hand's slots 0..13 plus the current tile (plain code).
void CountWinningHandTiles();
// Builds the three yaku lists and the yakuhai and dora counts (and their
// round-result fields) from the module record and C as last counted; the
// first-turn and last-tile flags are first brought up to date from the
// hand's discard count (UpdateFirstTurnAndLastTile).
void DetectYaku();
// 1 when the hand has a yaku besides dora. An empty list has none.
uint8_t HasYakuBesidesDora();
void ClearYakuLists();
void SetYakuListEntry(int32_t id, int32_t index);
// The riichi, double-riichi and ippatsu flags and ippatsu countdowns of
// seats 1..lastSeat (hand start).
void ClearYakuRiichiFlags(int32_t lastSeat);
// First-turn and last-tile flags from the hand's discard count and seat mode.
void UpdateFirstTurnAndLastTile();
// The flags that describe one moment of one hand (replacement tile, robbed
// kan, first turn, last tile); both hand resets call it.
void ClearPerHandYakuFlags();
