// The winning test: does a test hand plus one candidate tile form a winning
// hand, and with which decomposition?
//
// This is the game's own test, not a general search: fixed greedy passes over
// per-code counts, five attempts per assumed pair, then seven pairs and
// thirteen orphans. Which hands it accepts (and which textbook shapes it
// misses) are rules of the game; the waits, offers and yaku all follow from
// them, so the passes are reproduced exactly.
//
// Everything here is pure: it works on a 44-cell count table (codes 0..43)
// and touches no global. The match-state wiring lives in hand_analysis.h.
#pragma once

#include <cstdint>

inline constexpr int kCountCells = 44;  // codes 0..43

// The decomposition of the last successful attempt.
struct HandShape {
    int32_t pairs = 0;
    int32_t triplets = 0;
    int32_t quads = 0;
    int32_t sequences = 0;
    friend bool operator==(const HandShape&, const HandShape&) = default;
};

// One run of the winning test on counts + candidate (what the game calls
// TestWinningShape, minus the module globals).
//   counts           44 cells of the concealed tiles; cell 0 is ignored
//   melds            called or declared sets, each counted as a complete set
//   candidate        the extra tile; a special copy (code + 200) is tried by
//                    its plain code; anything outside 1..43 completes nothing
//   alreadyComplete  the candidate's completion flag was already set before
//                    the call; the pairless fallback attempt is then skipped
//   shape            receives the shape of the last success; left alone when
//                    nothing succeeded in this call
// Returns true when any attempt of this call succeeded.
bool RunWinningTest(const int32_t counts[kCountCells], int32_t melds, int32_t candidate,
                    bool alreadyComplete, HandShape& shape);

// The same test as a line-by-line transcription of the passes, with no
// shortcuts. Slow; kept as the yardstick the fast path is checked and
// measured against.
bool RunWinningTestDirect(const int32_t counts[kCountCells], int32_t melds, int32_t candidate,
                          bool alreadyComplete, HandShape& shape);

// Waits of a test hand: tries every tile code as the candidate in the game's
// order and sets flags[c] = 1 for each code that completes. Flags are only
// set, never cleared (callers that want a fresh answer clear them first), and
// a flag already set counts as "already complete" for its candidate.
// shape receives the shape of the last success.
void FindWaitFlags(const int32_t counts[kCountCells], int32_t melds, uint8_t flags[kCountCells],
                   HandShape& shape);
void FindWaitFlagsDirect(const int32_t counts[kCountCells], int32_t melds,
                         uint8_t flags[kCountCells], HandShape& shape);

// Whether `tile` (a plain code) wins on these concealed counts and melds:
// the wait search the turn menu's tsumo and the claim menu's ron are
// offered from, so a declared win is held to exactly what the table offers.
bool CompletesHand(const int32_t counts[kCountCells], int32_t melds, int32_t tile);

// Tile codes in the order the game tries them as candidates.
inline constexpr int32_t kCandidateOrder[34] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16, 17, 18,
    19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 33, 35, 37, 39, 41, 43};

