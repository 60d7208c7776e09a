// Call options: after every discard, which seats may chi, pon, kan or ron on
// the offered tile; chi partners, kan candidates and the rebuilt hand after a
// call.
//
// Seat hands are read from the tables' arrays (gSeatHands): the two-seat rows
// while the call module's seat mode is 1, the four-seat rows otherwise. Its
// offered tile, discarder (acting seat), seat mode and special-copy rule are
// its CALL_OPTIONS copies in match_state.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "rules/match_state.h"
#include "rules/tile_codes.h"

// ---------------------------------------------------------------------------
// Values with module copies
// ---------------------------------------------------------------------------

// Per-seat option flags, seats 0..4 (row 0 unused).
struct CallFlags {
  SeatBytes chi{};
  SeatBytes pon{};
  SeatBytes kan{};
  SeatBytes ron{};
  SeatBytes any{};
  friend bool operator==(const CallFlags&, const CallFlags&) = default;
};
enum class CallOptionsCopy {
  CALL_OPTIONS, TWO_SEAT_CLAIMS, FOUR_SEAT_TABLE, COMPUTER_OPPONENT, NET_TWO_SEAT, NET_FOUR_SEAT,
  COUNT
};
extern StateCopySet<CallFlags, CallOptionsCopy> gCallOptions;

// Melds per seat (chi, pon and kans of every kind), counted up by the tables'
// meld registration and cleared at each hand start.
enum class MeldCountCopy {
  CALL_OPTIONS, HAND_ANALYSIS, YAKU, COMPUTER_OPPONENT, TWO_SEAT_TABLE, FOUR_SEAT_TABLE, COUNT
};
extern StateCopySet<SeatInts, MeldCountCopy> gMeldCount;
// Two readings of a seat's count, kept apart by name. As the copy holds it:
// what a table's meld registration counts on from and compares before and
// after a call.
inline int32_t MeldsCounted(MeldCountCopy copy, int32_t seat) { return gMeldCount.Read(copy)[seat]; }
// Held to the four melds a hand has room for: what a table draws, walks and
// finds the concealed tiles' end by (12 - 3 x melds).
inline int32_t MeldsShown(MeldCountCopy copy, int32_t seat) { return std::clamp(MeldsCounted(copy, seat), 0, 4); }

// A seat's pon tiles: the code stored at the index of the meld it made (1..4).
using MeldTileRows = std::array<std::array<TileCode, 5>, SEAT_ROWS>;
enum class MeldTilesCopy { CALL_OPTIONS, KAN, COUNT };
extern StateCopySet<MeldTileRows, MeldTilesCopy> gMeldTiles;

// 14 marks: hand slots 0..12, and 13 for the drawn tile.
using SlotMarks = std::array<uint8_t, 14>;
enum class ChiMarksCopy { CALL_OPTIONS, TWO_SEAT_TABLE, FOUR_SEAT_TABLE, COUNT };
enum class TableMarksCopy { TWO_SEAT_TABLE, FOUR_SEAT_TABLE, COUNT };
extern StateCopySet<SlotMarks, ChiMarksCopy> gChiPartnerMarks;
extern StateCopySet<SlotMarks, TableMarksCopy> gKanCandidateMarks;

// ---------------------------------------------------------------------------
// The call module's record
// ---------------------------------------------------------------------------

using CallCountRow = std::array<int32_t, CALL_COUNT_CELLS>;

struct CallModule {
  std::array<CallCountRow, SEAT_ROWS> counts{};        // cell 0 counts empty slots
  std::array<CallCountRow, SEAT_ROWS> specialCounts{};  // 99 where a plain copy is held
  TileCode optionCode = 0;                              // the code of the last option found
  SeatBytes fog{};                                      // no options on this seat's discards
  std::array<TileCode, 14> rebuildList{};
  std::array<TileCode, 20> kanCandidates{};             // scratch of MarkKanCandidates
};
extern CallModule gCallModule;

// The skills module's copy of the counts (codes 0..43).
extern std::array<std::array<int32_t, TILE_COUNT_CELLS>, SEAT_ROWS> gSkillsTileCounts;

// The two-seat table's chi partners of the last FindChiPartners.
struct ChiPartners {
  TileCode first = 0;
  TileCode second = 0;
  TileCode specialFirst = 0;   // the special copy behind a partner, under the special-copy rule
  TileCode specialSecond = 0;
};
extern ChiPartners gChiPartners;

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------

// 12, 9, 6, 3 or 0 for 0..4 melds; 12 for any other count.
int32_t GetLastConcealedIndex(int32_t seat);
// A seat's 13 hand slots in the table of the given seat mode (the two-seat
// rows for mode 1, the four-seat rows otherwise), or nullptr for a seat that
// table does not have.
TileCode* HandRowForMode(int32_t seatMode, int32_t seat);
// The same by the call module's seat mode: the table in play.
TileCode* TableHandRow(int32_t seat);
void RebuildSeatTileCounts(int32_t seat);
int32_t RemoveTileFromCounts(int32_t seat, TileCode code);
void RebuildHandFromCounts(int32_t seat);
void ClearCallFlags();
void FindCallOptions(int32_t chiSeat);
void FindChiPartners(int32_t seat);
// Whether two hand tiles and the offered one make a run of one suit (a chi),
// special copies as their plain tiles.
bool FormsRun(TileCode a, TileCode b, TileCode offered);
void MarkKanCandidates(int32_t seat);
void ClearCallMeldTiles();
// Every seat's meld count to 0 in every copy.
void ClearMeldCounts();
