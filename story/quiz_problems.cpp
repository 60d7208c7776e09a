// The quiz's nine point problems and nine wait problems.
#include "story/quiz.h"

namespace {

// Each answer counts only the yaku its line names and the dora the indicator
// shows; the line says whatever else the fu and han depend on.
constexpr QuizPointsProblem kPointsProblems[kQuizProblemTypes] = {
    // Half flush, west, riichi; two concealed honour triplets and an edge wait.
    {{21, 22, 23, 23, 23, 28, 29, 35, 35, 35, 37, 37, 37}, 27, 12, 50, 5,
     "東場・西家　リーチをかけてロン（一発・裏ドラなし）"},
    // Seven pairs, all simples, the pair of dora.
    {{23, 23, 26, 26, 12, 12, 13, 13, 4, 4, 7, 7, 8}, 8, 3, 25, 5, "東場・南家　リーチなしでロン"},
    // The dealer's double east.
    {{25, 25, 28, 29, 19, 19, 19, 5, 6, 7, 31, 31, 31}, 27, 21, 50, 2, "東場・親（東家）　リーチなしでロン"},
    // Double south and green dragons.
    {{22, 23, 24, 15, 16, 8, 8, 33, 33, 33, 41, 41, 41}, 14, 37, 50, 3, "南場・南家　リーチなしでロン"},
    // Self-drawn, all sequences, pure straight, one dora.
    {{23, 24, 25, 12, 13, 14, 15, 16, 17, 18, 19, 4, 4}, 11, 24, 20, 5, "東場・北家　リーチなしでツモ"},
    // Seven pairs with riichi; the indicator points at no tile of the hand
    // (a white pair under a red indicator would be two dora more than the answer).
    {{25, 25, 15, 15, 5, 5, 33, 33, 35, 35, 39, 39, 31}, 31, 41, 25, 3,
     "東場・南家　リーチをかけてロン（一発・裏ドラなし）"},
    // Self-drawn, the round's south, one dora.
    {{21, 21, 21, 24, 25, 33, 33, 33, 37, 37, 7, 8, 9}, 26, 7, 40, 3, "南場・西家　リーチなしでツモ"},
    // A pure straight completed on an edge wait.
    {{23, 23, 14, 15, 16, 1, 2, 3, 4, 5, 6, 8, 9}, 7, 31, 40, 2, "東場・南家　リーチなしでロン"},
    // White dragons, the seat's north, one dora.
    {{21, 21, 16, 17, 18, 1, 2, 37, 37, 37, 39, 39, 39}, 3, 1, 50, 3, "東場・北家　リーチなしでロン"},
};

constexpr QuizWaitsProblem kWaitsProblems[kQuizProblemTypes] = {
    {{21, 22, 23, 12, 13, 14, 14, 14, 39, 39, 39, 41, 41}, {11, 14, 41}, 3},
    {{21, 22, 23, 24, 25, 26, 27, 27, 28, 29, 39, 39, 39}, {21, 24, 27}, 3},
    // 29 wins too, as a single wait: 22-23-24 24-25-26 26-27-28 29-29.
    {{22, 23, 24, 24, 25, 26, 26, 27, 28, 29, 43, 43, 43}, {23, 26, 29}, 3},
    {{22, 23, 24, 25, 26, 27, 27, 28, 28, 29, 29, 29, 29}, {21, 22, 24, 25, 27, 28}, 6},
    {{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7}, {1, 4, 7}, 3},
    {{1, 2, 3, 3, 4, 5, 6, 7, 31, 31, 31, 33, 33}, {2, 5, 8}, 3},
    {{12, 12, 12, 13, 14, 14, 14, 15, 16, 16, 16, 17, 18}, {14, 15, 16, 19}, 4},
    {{12, 13, 14, 15, 15, 15, 16, 17, 17, 18, 19, 31, 31}, {15, 18, 31}, 3},
    {{21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 29, 29}, {21, 22, 23, 24, 25, 26, 27, 28, 29}, 9},
};

}  // namespace

const QuizPointsProblem* FindQuizPointsProblem(int32_t problemType) {
  if (problemType < 1 || problemType > kQuizProblemTypes) return nullptr;
  return &kPointsProblems[problemType - 1];
}

const QuizWaitsProblem* FindQuizWaitsProblem(int32_t problemType) {
  if (problemType < 1 || problemType > kQuizProblemTypes) return nullptr;
  return &kWaitsProblems[problemType - 1];
}
