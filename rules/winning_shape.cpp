// The winning test, pass for pass, and a fast path that gives the same
// answers.
//
// Index
//   1. The passes (work counts, triplet, quad, sequence, run, pre-passes)
//   2. One decomposition call: five attempts, seven pairs, thirteen orphans
//   3. Set-split screening: a cheap exact necessary condition
//   4. The fast test
//   5. Entry points: the direct test (a plain transcription, the yardstick),
//      the fast test and the wait searches
//
// Why a fast path: one turn of the player makes up to ~17 wait searches of
// 34 candidates each, and the computer opponent makes many more. The greedy
// passes are only ever worth running when the tiles can split into sets and
// at most one pair (every tile the passes remove goes into a pair, a triplet,
// a quad or a run), or into seven pairs, or hold all thirteen orphans. The
// screening below tests exactly that necessary condition per suit, so a
// candidate it rejects is one the passes would reject too; candidates it
// accepts still go through the real passes, which decide. Nothing about
// which shapes are accepted changes.

#include "rules/winning_shape.h"

#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// 1. The passes
// ---------------------------------------------------------------------------

struct WorkCounts {
    int32_t w[kCountCells];
    int32_t pairs;
    int32_t triplets;
    int32_t quads;
    int32_t sequences;
};

void PrepareWorkCounts(WorkCounts& k, const int32_t counts[kCountCells], int32_t candidate) {
    k.pairs = k.triplets = k.quads = k.sequences = 0;
    k.w[0] = 0;
    for (int c = 1; c < kCountCells; ++c) k.w[c] = counts[c];
    k.w[candidate] += 1;
}

void RemoveWorkTriplets(WorkCounts& k) {
    for (int c = 0; c < kCountCells; ++c) {
        if (k.w[c] == 3) {
            k.w[c] = 0;
            ++k.triplets;
        }
    }
}

// Honour quads are deliberately out of reach: the pass stops at code 30.
void RemoveWorkQuads(WorkCounts& k) {
    for (int c = 0; c <= 30; ++c) {
        if (k.w[c] == 4) {
            k.w[c] = 0;
            ++k.quads;
        }
    }
}

void RemoveWorkRuns(WorkCounts& k) {
    int32_t* w = k.w;
    for (int c = 0; c <= 30; ++c) {
        if (w[c] >= 1 && w[c + 1] >= 1 && w[c + 2] >= 1) {
            --w[c];
            --w[c + 1];
            --w[c + 2];
            ++k.sequences;
        }
    }
}

void RemoveWorkSequences(WorkCounts& k) {
    int32_t* w = k.w;
    for (int c = 0; c <= 30; ++c) {
        if (w[c] == 1 && w[c + 1] == 1 && w[c + 2] == 1 && w[c + 3] == 0) {
            --w[c];
            --w[c + 1];
            --w[c + 2];
            ++k.sequences;
        }
        if (w[c] == 2 && w[c + 1] == 2 && w[c + 2] == 2 && w[c + 3] == 0) {
            w[c] -= 2;
            w[c + 1] -= 2;
            w[c + 2] -= 2;
            k.sequences += 2;
        }
    }
    for (int c = 1; c <= 31; ++c) {
        if (w[c - 1] >= 2 && w[c] >= 2 && w[c + 1] >= 2) {
            w[c - 1] -= 2;
            w[c] -= 2;
            w[c + 1] -= 2;
            k.sequences += 2;
        }
    }
    RemoveWorkRuns(k);
}

void RemoveWorkDoubleRuns(WorkCounts& k) {
    int32_t* w = k.w;
    for (int c = 0; c <= 30; ++c) {
        if (w[c] >= 2 && w[c + 1] >= 2 && w[c + 2] >= 2 && w[c + 3] <= 1) {
            w[c] -= 2;
            w[c + 1] -= 2;
            w[c + 2] -= 2;
            k.sequences += 2;
        }
    }
}

// Two runs sharing their middle tile: c c+1 c+2 and c+2 c+3 c+4.
void RemoveWorkSplitRuns(WorkCounts& k) {
    int32_t* w = k.w;
    for (int c = 0; c <= 30; ++c) {
        if (w[c] == 1 && w[c + 1] == 1 && w[c + 2] >= 2 && w[c + 3] == 1 && w[c + 4] == 1) {
            --w[c];
            --w[c + 1];
            w[c + 2] -= 2;
            --w[c + 3];
            --w[c + 4];
            k.sequences += 2;
        }
    }
}

constexpr bool IsTileCode(int c) {
    return (c >= 1 && c <= 9) || (c >= 11 && c <= 19) || (c >= 21 && c <= 29) ||
           (c >= 31 && c <= 43 && (c % 2) == 1);
}

// The pair was taken out before the passes, so no pair is required here.
bool CheckWorkComplete(const WorkCounts& k, int32_t melds) {
    for (int c = 1; c < kCountCells; ++c) {
        if (IsTileCode(c) && k.w[c] != 0) return false;
    }
    return k.quads + melds + k.triplets + k.sequences >= 4;
}

// ---------------------------------------------------------------------------
// 2. One decomposition call
// ---------------------------------------------------------------------------

// The five attempts for pair code p (0 = none). Returns true at the first
// attempt that succeeds, with its shape.
bool RunFiveAttempts(const int32_t counts[kCountCells], int32_t melds, int32_t candidate, int32_t p,
                     HandShape& shape) {
    WorkCounts k;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        PrepareWorkCounts(k, counts, candidate);
        if (p >= 1) {
            if (attempt <= 2) {
                if (k.w[p] == 2) k.w[p] = 0;  // only an exact pair in the first two
            } else if (k.w[p] >= 2) {
                k.w[p] -= 2;
            }
        }
        switch (attempt) {
            case 1:
                RemoveWorkTriplets(k);
                RemoveWorkSequences(k);
                RemoveWorkTriplets(k);
                RemoveWorkQuads(k);
                break;
            case 2:
                RemoveWorkDoubleRuns(k);
                RemoveWorkTriplets(k);
                RemoveWorkSequences(k);
                RemoveWorkTriplets(k);
                RemoveWorkQuads(k);
                break;
            case 3:
                RemoveWorkDoubleRuns(k);
                RemoveWorkSequences(k);
                RemoveWorkTriplets(k);
                RemoveWorkTriplets(k);
                RemoveWorkQuads(k);
                break;
            case 4:
                RemoveWorkSplitRuns(k);
                RemoveWorkSequences(k);
                RemoveWorkTriplets(k);
                RemoveWorkTriplets(k);
                RemoveWorkQuads(k);
                break;
            default:
                for (int i = 0; i < 4; ++i) RemoveWorkRuns(k);
                RemoveWorkTriplets(k);
                RemoveWorkTriplets(k);
                RemoveWorkQuads(k);
                break;
        }
        if (CheckWorkComplete(k, melds)) {
            shape = {k.pairs, k.triplets, k.quads, k.sequences};
            return true;
        }
    }
    return false;
}

// A code held four times is not two pairs.
bool IsSevenPairs(const int32_t counts[kCountCells], int32_t candidate) {
    WorkCounts k;
    PrepareWorkCounts(k, counts, candidate);
    for (int c = 1; c < kCountCells; ++c) {
        if (k.w[c] == 2) ++k.pairs;
    }
    return k.pairs == 7;
}

constexpr int32_t kOrphanCodes[13] = {1, 9, 11, 19, 21, 29, 31, 33, 35, 37, 39, 41, 43};

// Only the presence of each orphan is tested, so any thirteenth tile will do.
bool IsThirteenOrphans(const int32_t counts[kCountCells], int32_t candidate) {
    int orphans = 0;
    for (int32_t c : kOrphanCodes) {
        if (counts[c] + (c == candidate ? 1 : 0) >= 1) ++orphans;
    }
    return orphans == 13;
}

const HandShape kSevenPairsShape{7, 0, 0, 0};
const HandShape kOrphansShape{0, 0, 0, 0};  // the counters as the orphan test leaves them

bool DecomposeTestHand(const int32_t counts[kCountCells], int32_t melds, int32_t candidate,
                       int32_t p, HandShape& shape) {
    bool any = RunFiveAttempts(counts, melds, candidate, p, shape);
    if (IsSevenPairs(counts, candidate)) {
        shape = kSevenPairsShape;
        any = true;
    }
    if (IsThirteenOrphans(counts, candidate)) {
        shape = kOrphansShape;
        any = true;
    }
    return any;
}

int32_t PlainCandidate(int32_t candidate) {
    return candidate >= 200 ? candidate - 200 : candidate;
}

// The pair candidates: every code held at least twice, ascending, at most 7.
int FillPairCandidates(const int32_t counts[kCountCells], int32_t candidate, int32_t list[7]) {
    int n = 0;
    for (int c = 1; c < kCountCells && n < 7; ++c) {
        if (counts[c] + (c == candidate ? 1 : 0) >= 2) list[n++] = c;
    }
    return n;
}

// ---------------------------------------------------------------------------
// 3. Set-split screening
// ---------------------------------------------------------------------------

// Can nine cells of one suit be split entirely into runs, triplets and quads?
// At the lowest non-empty cell holding n, the tiles there go into k runs
// starting at it plus triplets and quads; three equal runs can always be
// traded for three triplets, so k = 0, 1 or 2 covers every split, and n - k
// must be made of threes and fours (anything but 1, 2 or 5).
bool SuitSplitsIntoSets(int8_t a[9], int i) {
    while (i < 9 && a[i] == 0) ++i;
    if (i == 9) return true;
    const int n = a[i];
    for (int k = 0; k <= 2 && k <= n; ++k) {
        const int rest = n - k;
        if (rest == 1 || rest == 2 || rest == 5) continue;
        if (k == 0) {
            if (SuitSplitsIntoSets(a, i + 1)) return true;
            continue;
        }
        if (i + 2 >= 9 || a[i + 1] < k || a[i + 2] < k) continue;
        a[i + 1] = static_cast<int8_t>(a[i + 1] - k);
        a[i + 2] = static_cast<int8_t>(a[i + 2] - k);
        const bool ok = SuitSplitsIntoSets(a, i + 1);
        a[i + 1] = static_cast<int8_t>(a[i + 1] + k);
        a[i + 2] = static_cast<int8_t>(a[i + 2] + k);
        if (ok) return true;
    }
    return false;
}

// Same, after taking one pair from some cell of the suit.
bool SuitSplitsWithPair(int8_t a[9]) {
    for (int i = 0; i < 9; ++i) {
        if (a[i] < 2) continue;
        a[i] = static_cast<int8_t>(a[i] - 2);
        const bool ok = SuitSplitsIntoSets(a, 0);
        a[i] = static_cast<int8_t>(a[i] + 2);
        if (ok) return true;
    }
    return false;
}

constexpr int kGroups = 4;  // three suits, then the honours

constexpr int GroupOf(int code) { return code < 31 ? code / 10 : 3; }

// Honours only ever leave as an exact triplet or as the pair.
bool HonourLeaves(int n) { return n == 0 || n == 3; }

struct GroupSplit {
    bool sets;      // splits into sets alone
    bool withPair;  // splits into sets and one pair
};

GroupSplit SplitGroup(const int32_t counts[kCountCells], int g, int32_t candidate) {
    GroupSplit r{};
    if (g < 3) {
        int8_t a[9];
        for (int i = 0; i < 9; ++i) {
            const int code = 10 * g + 1 + i;
            a[i] = static_cast<int8_t>(counts[code] + (code == candidate ? 1 : 0));
        }
        r.sets = SuitSplitsIntoSets(a, 0);
        r.withPair = SuitSplitsWithPair(a);
        return r;
    }
    int bad = 0;
    int pairable = 0;
    for (int code = 31; code <= 43; code += 2) {
        const int n = counts[code] + (code == candidate ? 1 : 0);
        if (!HonourLeaves(n)) {
            ++bad;
            if (n >= 2 && HonourLeaves(n - 2)) ++pairable;
        }
    }
    r.sets = bad == 0;
    r.withPair = bad == 1 && pairable == 1;
    return r;
}

// Everything the fast test needs to know about one candidate, all exact
// necessary conditions of the passes succeeding.
struct Screening {
    GroupSplit split[kGroups];  // with the candidate added
    bool allSets;               // every group splits into sets alone
    bool setsAndPair;           // sets everywhere except one group with the pair
};

// Could pair code p (0 = none) lead any of the five attempts to success?
// Attempts 1 and 2 leave the pair in when it is held three times or more.
bool PairCanWork(const Screening& s, const int32_t counts[kCountCells], int32_t candidate,
                 int32_t p) {
    if (p == 0) return s.allSets;
    const int held = counts[p] + (p == candidate ? 1 : 0);
    if (held >= 3 && s.allSets) return true;
    const int g = GroupOf(p);
    for (int h = 0; h < kGroups; ++h) {
        if (h != g && !s.split[h].sets) return false;
    }
    if (g == 3) {
        for (int code = 31; code <= 43; code += 2) {
            const int n = counts[code] + (code == candidate ? 1 : 0) - (code == p ? 2 : 0);
            if (!HonourLeaves(n)) return false;
        }
        return true;
    }
    int8_t a[9];
    for (int i = 0; i < 9; ++i) {
        const int code = 10 * g + 1 + i;
        a[i] = static_cast<int8_t>(counts[code] + (code == candidate ? 1 : 0) - (code == p ? 2 : 0));
    }
    return SuitSplitsIntoSets(a, 0);
}

// The screening is only exact for counts a real hand can have: 0..4 of each
// tile code and nothing in the cells between the groups. Anything else goes
// through the direct test.
bool CountsAreOrdinary(const int32_t counts[kCountCells]) {
    for (int c = 1; c < kCountCells; ++c) {
        if (IsTileCode(c)) {
            if (counts[c] < 0 || counts[c] > 4) return false;
        } else if (counts[c] != 0) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// 4. The fast test
// ---------------------------------------------------------------------------

// Per-hand facts shared by all candidates of one wait search.
struct BaseFacts {
    GroupSplit split[kGroups];  // without a candidate
    int notSets;                // groups that do not split into sets alone
    int exactPairs;             // codes held exactly twice
    int orphansPresent;
};

BaseFacts ComputeBaseFacts(const int32_t counts[kCountCells]) {
    BaseFacts b{};
    for (int g = 0; g < kGroups; ++g) {
        b.split[g] = SplitGroup(counts, g, 0);
        if (!b.split[g].sets) ++b.notSets;
    }
    for (int c = 1; c < kCountCells; ++c) {
        if (counts[c] == 2) ++b.exactPairs;
    }
    for (int32_t c : kOrphanCodes) {
        if (counts[c] >= 1) ++b.orphansPresent;
    }
    return b;
}

bool FastTest(const int32_t counts[kCountCells], const BaseFacts& base, int32_t melds,
              int32_t candidate, bool alreadyComplete, HandShape& shape) {
    int32_t pairList[7];
    const int pairCount = FillPairCandidates(counts, candidate, pairList);
    // Every decomposition call ends with the seven-pairs and orphan tests,
    // which do not depend on the pair; when either holds it is the last
    // success of every call.
    const int held = counts[candidate];
    const int exactPairs = base.exactPairs + (held == 1 ? 1 : 0) - (held == 2 ? 1 : 0);
    bool orphanCandidate = false;
    for (int32_t c : kOrphanCodes) orphanCandidate |= (c == candidate);
    const int orphans = base.orphansPresent + (orphanCandidate && held == 0 ? 1 : 0);
    const bool anyCall = pairCount > 0 || !alreadyComplete;
    if (orphans == 13 && anyCall) {
        shape = kOrphansShape;
        return true;
    }
    if (exactPairs == 7 && anyCall) {
        shape = kSevenPairsShape;
        return true;
    }

    // Sets and at most one pair: only the candidate's own group changes.
    const int g = GroupOf(candidate);
    const int othersNotSets = base.notSets - (base.split[g].sets ? 0 : 1);
    if (othersNotSets >= 2) return false;
    int otherBad = -1;
    for (int h = 0; h < kGroups; ++h) {
        if (h != g && !base.split[h].sets) otherBad = h;
    }
    if (otherBad >= 0 && !base.split[otherBad].withPair) return false;

    Screening s;
    for (int h = 0; h < kGroups; ++h) s.split[h] = base.split[h];
    s.split[g] = SplitGroup(counts, g, candidate);
    s.allSets = otherBad < 0 && s.split[g].sets;
    s.setsAndPair = otherBad < 0 ? (s.split[g].sets || s.split[g].withPair) : s.split[g].sets;
    if (!s.allSets && !s.setsAndPair) return false;

    // The shape that stays is that of the last call that succeeds, so walk
    // the pair candidates from the back and stop at the first success.
    for (int i = pairCount - 1; i >= 0; --i) {
        const int32_t p = pairList[i];
        if (!PairCanWork(s, counts, candidate, p)) continue;
        if (RunFiveAttempts(counts, melds, candidate, p, shape)) return true;
    }
    if (!alreadyComplete && PairCanWork(s, counts, candidate, 0)) {
        return RunFiveAttempts(counts, melds, candidate, 0, shape);
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// 5. Entry points
// ---------------------------------------------------------------------------

bool RunWinningTestDirect(const int32_t counts[kCountCells], int32_t melds, int32_t candidate,
                          bool alreadyComplete, HandShape& shape) {
    const int32_t cand = PlainCandidate(candidate);
    if (cand < 1 || cand > 43) return false;
    int32_t pairList[7];
    const int pairCount = FillPairCandidates(counts, cand, pairList);
    bool any = false;
    for (int i = 0; i < pairCount; ++i) {
        any |= DecomposeTestHand(counts, melds, cand, pairList[i], shape);
    }
    if (!alreadyComplete && !any) any = DecomposeTestHand(counts, melds, cand, 0, shape);
    return any;
}

void FindWaitFlagsDirect(const int32_t counts[kCountCells], int32_t melds,
                         uint8_t flags[kCountCells], HandShape& shape) {
    for (int32_t c : kCandidateOrder) {
        if (RunWinningTestDirect(counts, melds, c, flags[c] != 0, shape)) flags[c] = 1;
    }
}

bool RunWinningTest(const int32_t counts[kCountCells], int32_t melds, int32_t candidate,
                    bool alreadyComplete, HandShape& shape) {
    const int32_t cand = PlainCandidate(candidate);
    if (cand < 1 || cand > 43) return false;
    if (!IsTileCode(cand) || !CountsAreOrdinary(counts)) {
        return RunWinningTestDirect(counts, melds, cand, alreadyComplete, shape);
    }
    const BaseFacts base = ComputeBaseFacts(counts);
    return FastTest(counts, base, melds, cand, alreadyComplete, shape);
}

void FindWaitFlags(const int32_t counts[kCountCells], int32_t melds, uint8_t flags[kCountCells],
                   HandShape& shape) {
    if (!CountsAreOrdinary(counts)) {
        FindWaitFlagsDirect(counts, melds, flags, shape);
        return;
    }
    const BaseFacts base = ComputeBaseFacts(counts);
    for (int32_t c : kCandidateOrder) {
        if (FastTest(counts, base, melds, c, flags[c] != 0, shape)) flags[c] = 1;
    }
}

bool CompletesHand(const int32_t counts[kCountCells], int32_t melds, int32_t tile) {
    if (tile < 1 || tile >= kCountCells) return false;
    uint8_t flags[kCountCells] = {};
    HandShape shape;
    FindWaitFlags(counts, melds, flags, shape);
    return flags[tile] != 0;
}
