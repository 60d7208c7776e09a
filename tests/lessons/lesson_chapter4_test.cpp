// Lesson chapter 4: board pages that continue one another ("as page P, and
// ..."), partial writes that leave what earlier pages wrote, and the small
// tiles the board pages draw themselves.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "match/four_seat_play.h"
#include "platform/kit.h"
#include "story/script_state.h"

namespace {

class LessonChapterFourTest : public LessonTest {
 protected:
  void SetUp() override {
    LessonTest::SetUp();
    LessonChapterId = 4;
  }
};

const LessonBoardRecord& B() { return LessonBoard; }

TEST_F(LessonChapterFourTest, PagesLeaveWhatTheyDoNotWrite) {
  struct Case {
    const char* what;
    std::initializer_list<int32_t> pages;
    std::function<bool()> holds;
  };
  const Case cases[] = {
      {"2 on a fresh run: seat 4's ninth place is counted but empty", {2},
       [] { return B().discardCount[4] == 9 && B().discards[4][9] == 0; }},
      {"3 after 4: seat 4's ninth is page 4's 21", {4, 3},
       [] { return B().discardCount[4] == 9 && B().discards[4][9] == 21; }},
      {"5 stores seat 3's tenth under the count 9", {5},
       [] { return B().discardCount[3] == 9 && B().discards[3][10] == 7; }},
      {"6 shows it", {6}, [] { return B().discardCount[3] == 10; }},
      {"8 keeps 7's rivers and riichi but writes the hand", {7, 8},
       [] { return B().discardCount[4] == 10 && B().riichiShown[1] == 1 && B().concealedTiles[1][13] == 37; }},
      {"93 raises seats 3 and 4 to 11 over nine and eight", {93},
       [] { return B().discardCount[3] == 11 && B().discardCount[4] == 11 && B().discards[4][9] == 0; }},
      {"14's 99s lie under the called set", {14},
       [] { return B().calledSetCount[1] == 1 && B().concealedTiles[1][11] == 99; }},
      {"162 ends seat 1's river at 15", {162},
       [] { return B().discardCount[1] == 15 && B().discards[1][16] == 0 && B().kanFlags[4][0] == 13; }},
      {"115 drops 114's kan and hides seat 2's hand", {114, 115},
       [] { return B().kanFlags[4][0] == 33 && B().handState[2] == 1 && B().calledTiles[4][0] == 31; }},
      {"17 after 9 keeps none of 9's scores or payer", {9, 17},
       [] { return B().exampleScores[3] == 25000 && B().exampleDiscarder == 3; }},
      {"146 keeps 145's seat 2 hand it leaves out", {145, 146},
       [] { return B().concealedTiles[2][1] == 18 && B().calledTiles[1][0] == 1 && B().kanFlags[1][0] == 1; }},
      {"150 winning tile and short rivers", {150},
       [] { return B().discardCount[3] == 2 && gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD) == 18; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LessonBoard = LessonBoardRecord{};
    for (int32_t p : c.pages) DrawLessonPage(p);
    EXPECT_TRUE(c.holds());
  }
}

TEST_F(LessonChapterFourTest, ABoardPageDrawsItsSmallTilesFaceUp) {
  struct Case { int32_t page; TileCode tile; int x; int y; };
  const Case cases[] = {{139, 18, 570, 303}, {142, 18, 570, 3}, {146, 18, 460, 303}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const auto face = Drawn([&c] {
      gFourSeat.faceUp[1] = 1;
      DrawSmallTile(c.tile, c.y, c.x);
    }, c.x, c.y, 34, 48);
    gFourSeat.faceUp[1] = 0;  // as a match or a fresh start leaves it
    EXPECT_EQ(Drawn([&c] { DrawLessonPageTableRules(c.page); }, c.x, c.y, 34, 48), face);
  }
}

TEST_F(LessonChapterFourTest, CaptionPagesShowTheirOwnLinesWhateverCameBefore) {
  DrawLessonPage(36);
  DrawLessonPage(18);
  EXPECT_STREQ(LessonCaptions[0], "葵 -7700");
  EXPECT_STREQ(LessonCaptions[1], "葵 リーチ棒:-1000");
  EXPECT_STREQ(LessonCaptions[2], "七海 +8700");
  DrawLessonPage(36);
  EXPECT_STREQ(LessonCaptions[2], "『トリプルロン』");
}

TEST_F(LessonChapterFourTest, TablePortraitsStayOutOfTheNextBoard) {
  DrawLessonPage(41);
  EXPECT_EQ(LessonBoard.seatCharacter[2], 13);
  DrawLessonPage(90);
  EXPECT_EQ(LessonBoard.seatCharacter[2], 22);  // preset 2
}

// The pages in the order the chapter's script raises them.
std::vector<int32_t> ScriptPages() {
  std::ifstream in(std::string(HZ_GAME_DIR) + "/txt/nanaminaC.txt", std::ios::binary);
  std::vector<int32_t> pages;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("mj,", 0) == 0) pages.push_back(std::atoi(line.c_str() + 3));
  return pages;
}

// Called tiles a seat's row draws (every entry that holds a tile is drawn,
// whatever the count), and how many of a tile its hand shows.
int DrawnCalledTiles(int32_t seat) {
  int n = 0;
  for (TileCode t : B().calledTiles[seat]) n += t >= 1;
  return n;
}
int ShownInHand(int32_t seat, TileCode tile) {
  const int last = 13 - 3 * B().calledSetCount[seat];
  int n = 0;
  for (int k = 1; k <= last; ++k) n += B().concealedTiles[seat][k] == tile;
  return n;
}

// As the script shows them, a board that deals a fresh hand or starts a new
// situation carries no set an earlier page called: a 13-tile hand shows
// whole, and the first-turn and nagashi boards show only the calls their
// lines speak of.
TEST_F(LessonChapterFourTest, BoardsShowOnlyTheSetsTheirOwnSituationCalled) {
  struct Case {
    int32_t page;
    std::array<int, 5> sets;  // seats 1..4
    std::function<bool()> also;
  };
  const Case cases[] = {
      {1, {0, 0, -1, -1, -1}, [] { return ShownInHand(1, 37) == 3; }},
      {11, {0, 0, 0, -1, -1}, [] { return ShownInHand(1, 37) == 1; }},
      {12, {0, 1, 2, -1, -1}, nullptr},
      {76, {0, 0, 2, -1, -1}, [] { return ShownInHand(1, 41) == 1; }},
      // The line: the right-hand seat let a red dragon go, and you hold a pair of them.
      {91, {0, 0, 0, -1, -1}, [] { return ShownInHand(1, 43) == 2 && B().discards[2][10] == 43; }},
      {92, {0, 1, 0, -1, -1}, [] { return B().calledTiles[1][0] == 43 && ShownInHand(1, 43) == 0; }},
      {113, {0, 0, 0, -1, 0}, [] { return ShownInHand(1, 43) == 1 && ShownInHand(1, 1) == 1; }},
      {139, {0, 0, 0, 0, 0}, [] { return ShownInHand(1, 18) == 2; }},
      {142, {0, 0, 0, 0, 0}, nullptr},
      {145, {0, 0, 0, 1, 0}, nullptr},
      {146, {0, 1, 0, 0, 0}, [] { return B().kanFlags[1][0] == 1; }},
      {147, {0, 0, 0, 0, 0}, [] { return B().kanFlags[1][0] == 0; }},
      {154, {0, 0, 0, 0, 0}, nullptr},
      {159, {0, 1, 0, 0, 0}, nullptr},
      {161, {0, 0, 1, 0, 0}, nullptr},
      {163, {0, 0, 1, 0, 0}, [] { return B().kanFlags[2][0] == 0 && B().kanFlags[4][0] == 0; }},
      {164, {0, 0, 0, 0, 0}, nullptr},
      {165, {0, 0, 1, 0, 0}, nullptr},
  };
  // A lesson before this one left sets on every seat.
  for (int32_t seat = 1; seat <= 4; ++seat) {
    LessonBoard.calledSetCount[seat] = 2;
    LessonBoard.calledTiles[seat] = {3, 3, 3, 5, 5, 5};
    LessonBoard.kanFlags[seat][0] = 3;
  }
  const std::vector<int32_t> order = ScriptPages();
  ASSERT_GT(order.size(), 150u);
  size_t next = 0;
  for (const Case& c : cases) {
    while (next < order.size() && order[next] != c.page) DrawLessonPage(order[next++]);
    ASSERT_LT(next, order.size()) << "the script raises no page " << c.page << " here";
    DrawLessonPage(order[next++]);
    SCOPED_TRACE(c.page);
    for (int32_t seat = 1; seat <= 4; ++seat) {
      if (c.sets[seat] < 0) continue;
      EXPECT_EQ(B().calledSetCount[seat], c.sets[seat]) << "seat " << seat;
      EXPECT_EQ(DrawnCalledTiles(seat), 3 * c.sets[seat]) << "seat " << seat;
    }
    if (c.also) {
      EXPECT_TRUE(c.also());
    }
  }
}

}  // namespace
