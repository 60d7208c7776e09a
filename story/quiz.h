// The five-problem mahjong quiz that a special episode sets the player: point
// problems (fu and han on four digit wheels) or wait problems (pick the
// winning tiles from a grid of every tile kind), then a results screen.
#pragma once

#include <cstdint>

enum QuizKind : int32_t {
  QUIZ_WAITS = 20,
  QUIZ_POINTS = 30,
};

inline constexpr int kQuizProblemsShown = 5;
inline constexpr int kQuizProblemTypes = 9;  // types 1..9 of each kind
inline constexpr int kQuizMaxPicks = 9;

struct QuizProblemListRecord {
  int32_t problems[6] = {};  // types in the order shown; entry 5 is never shown
  int32_t position = -1;     // index of the problem on screen
  int32_t rightCount = 0;    // rows judged right, counted by the results screen
  int32_t quizKind = QUIZ_POINTS;
};
extern QuizProblemListRecord QuizProblemList;

// The answer of the problem on screen, rewritten every frame by its layout.
struct QuizAnswerRecord {
  int32_t cell[9] = {};  // points: fu tens, fu units, han; waits: the winning tiles
  int32_t count = 0;     // waits: number of winning tiles
};
extern QuizAnswerRecord QuizAnswer;

extern uint8_t QuizRightFlags[10];  // by problem type: answered right in this quiz
extern int32_t QuizWheels[4];       // fu tens, fu units, han tens, han units

struct QuizPicksRecord {
  int32_t value[kQuizMaxPicks] = {};  // picked TileCodes in pick order (or a value that is no tile)
  int32_t count = 0;
  uint8_t panelShown = 0;
};
extern QuizPicksRecord QuizPicks;


// Shuffles the number deck; its first six entries become the problems; the
// position, the right count and every right flag start afresh.
void DealQuizProblems();

// Runs the next problem to its answer (or a window close); after the fifth
// runs the results screen. With no problem left it hands back to the title.
void RunQuizScene();
// What a problem draws: the tile sheet, its page, panels and buttons.
inline constexpr int32_t kQuizPictures[] = {191, 40, 43, 57, 146, 149, 150, 151, 152, 153, 162, 296, 297};

// The pieces of RunQuizScene, one frame at a time (tests drive these).
// StartQuizProblem returns false when the window closed at once or no
// problem is left; QuizProblemFrame false once the problem has ended.
bool StartQuizProblem();
bool QuizProblemFrame();
void EndQuizProblem();

void DrawPointsProblem();
void LayOutPointsHand(int32_t problemType);
void DrawWaitsProblem();
void LayOutQuizHand(int32_t problemType);
void ShowPickPanel(uint8_t shown);
void DrawPickTag(int32_t pickIndex, int32_t value);
void ClearPicks();

// The results screen loop, and its pieces: one frame (false once left) and
// the closing count that sets the episode state.
void RunQuizResults();
bool QuizResultsFrame();
void FinishQuizResults();
bool DrawQuizPointsAnswerRow(int32_t y, int32_t problemType);
bool DrawQuizWaitAnswerRow(int32_t problemType, int32_t y);

// The problem tables, by type 1..9 (nullptr outside).
struct QuizPointsProblem {
  int32_t tiles[13];
  int32_t winningTile;
  int32_t doraIndicator;
  int32_t fu;
  int32_t han;
  // Round, seat, riichi and ron or tsumo: what the answer depends on that
  // the tiles alone do not show (Shift-JIS, drawn under the hand).
  const char* conditions;
};
struct QuizWaitsProblem {
  int32_t tiles[13];
  int32_t winning[9];
  int32_t winningCount;
};
const QuizPointsProblem* FindQuizPointsProblem(int32_t problemType);
const QuizWaitsProblem* FindQuizWaitsProblem(int32_t problemType);
