// Golden pictures of the table's presentation with the stand-in assets:
// balloons at every anchor of both tables with one, two and three lines, a
// ron and a tsumo cut-in frame on each table, a dice frame on each table and
// the defeat talk. Stored at half size; HZ_UPDATE_GOLDEN=1 rewrites them.
#include <string>

#include "frame/frame_state.h"
#include "match/balloons.h"
#include "match/dice_and_cutins.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "match_four/four_seat_fixture.h"
#include "platform/kit.h"
#include "support/golden_picture.h"
#include "support/headless.h"

namespace {

::testing::AssertionResult Matches(const std::string& name) {
  // A pixel is off when a channel differs by more than 24 levels; at most 0.5 % may be.
  return golden::ScreenMatches(std::string(HZ_SOURCE_DIR) + "/tests/match_show/golden/" + name + ".png", 2, {24, 5},
                               "match_show_" + name);
}

// A table in play, seeded, with its hands dealt.
void TableInPlay(int32_t seats) {
  if (seats == 4) {
    SetUpFourSeatMatch(11, false);
    ASSERT_GE(StepMatchUntil({MATCH_PLAY_FOUR_SEAT}, 20), 0);
  } else {
    SetUpTwoSeatMatch(11, false);
    ASSERT_GE(StepMatchUntil({MATCH_PLAY_TWO_SEAT}, 20), 0);
  }
}

void DrawTable(int32_t seats) {
  ClearDrawTarget();
  if (seats == 4) {
    DrawFourSeatTable();
  } else {
    DrawTwoSeatTable();
  }
}

TEST_F(MatchTest, BalloonsAtEveryAnchorMatchTheirGoldenPictures) {
  TableInPlay(2);
  DrawTable(2);
  DrawCallBalloon(CALL_SPECIAL_C, CHAR_AYAKA, 1);    // three lines
  DrawCallBalloon(CALL_SPECIAL_A, CHAR_HINAKO, 2);   // two
  DrawCallBalloon(CALL_RON, CHAR_TISATO, BALLOON_FOOT);  // one, kanji and full-width marks
  EXPECT_TRUE(Matches("two_seat_balloons"));

  TableInPlay(4);
  DrawTable(4);
  DrawCallBalloon(CALL_SPECIAL_E, CHAR_AYAKA, 1);
  DrawCallBalloon(CALL_SPECIAL_A, CHAR_MAIKA, 2);
  DrawCallBalloon(CALL_TSUMO, CHAR_TISATO, 3);
  DrawCallBalloon(CALL_RON, 60, 4);  // the seat's own character
  EXPECT_TRUE(Matches("four_seat_balloons"));
}

// The frame a running animation presents at one step, compared as it stands.
int gCaptureStep = -1;
::testing::AssertionResult gCaptured = ::testing::AssertionFailure() << "not reached";
std::string gCaptureName;

void CaptureAt(int step, const std::string& name) {
  gCaptureStep = step;
  gCaptureName = name;
  gCaptured = ::testing::AssertionFailure() << name << " not reached";
  gMatchFrameObserver = [] {
    if (CutInFrame == gCaptureStep) {
      gCaptured = Matches(gCaptureName);
      gCaptureStep = -1;
    }
  };
}

TEST_F(MatchTest, CutInsAndDiceMatchTheirGoldenPictures) {
  struct Case {
    int32_t seats, seat, tsumo;
    const char* name;
  };
  const Case cases[] = {{2, 2, 0, "two_seat_ron"},
                        {2, 1, 1, "two_seat_tsumo"},
                        {4, 3, 0, "four_seat_ron"},
                        {4, 1, 1, "four_seat_tsumo"}};
  for (const Case& c : cases) {
    TableInPlay(c.seats);
    StopwatchArmed = 1;
    StopwatchStart = GetTickMilliseconds() - 4000;  // no hold
    CaptureAt(10, c.name);
    PlayWinCutIn(c.seat, c.tsumo);
    EXPECT_TRUE(gCaptured);
  }
  TableInPlay(2);
  DrawTable(2);
  CaptureAt(44, "two_seat_dice");
  RollDiceTwoSeat();
  EXPECT_TRUE(gCaptured);
  TableInPlay(4);
  DrawTable(4);
  CaptureAt(55, "four_seat_dice");
  RollDiceFourSeat();
  EXPECT_TRUE(gCaptured);
  gMatchFrameObserver = nullptr;
}

TEST_F(MatchTest, DefeatTalkMatchesItsGoldenPicture) {
  SetUpTwoSeatMatch(1, false);
  static ::testing::AssertionResult captured = ::testing::AssertionFailure();
  static int frames = 0;
  frames = 0;
  gMatchFrameObserver = [] {
    if (++frames == 3) {
      captured = Matches("defeat_talk");
      headless::RequestClose();
    }
  };
  ShowDefeatTalk(14, 5);
  gMatchFrameObserver = nullptr;
  EXPECT_TRUE(captured);
}

}  // namespace
