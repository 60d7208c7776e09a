// The dealer dice and the win cut-in through the headless kit: sound cues by
// step, the faces and dealer of the match start kept, the dealer captions,
// the switched-off cut-in, the hold on the shared stopwatch and a window
// closed mid-animation.
#include <utility>
#include <vector>

#include "frame/asset_catalogues.h"
#include "frame/effects.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/sound_playback.h"
#include "match/dice_and_cutins.h"
#include "match/match_state.h"
#include "match_four/four_seat_fixture.h"
#include "match/balloons.h"
#include "match/cast.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "rules/match_state.h"
#include "support/headless.h"

#include <gtest/gtest.h>

namespace {

// (sound, step of the animation) of every effect played.
std::vector<std::pair<int32_t, int32_t>> gSounds;
int gFrames = 0;

void Listen() {
  gSounds.clear();
  gFrames = 0;
  gSoundEffectObserver = [](int32_t id) { gSounds.push_back({id, CutInFrame}); };
  gMatchFrameObserver = [] { ++gFrames; };
}

void StopListening() {
  gSoundEffectObserver = nullptr;
  gMatchFrameObserver = nullptr;
}

std::vector<int32_t> StepsOf(int32_t sound) {
  std::vector<int32_t> steps;
  for (auto [id, step] : gSounds)
    if (id == sound) steps.push_back(step);
  return steps;
}

// Starts a match of the given table and runs its start step, which rolls
// the dealer dice.
void StartMatch(int32_t seats, uint32_t seed) {
  if (seats == 4) {
    SetUpFourSeatMatch(seed, false);
  } else {
    SetUpTwoSeatMatch(seed, false);
  }
  ASSERT_GE(StepMatchUntil({MATCH_INTRO}, 5), 0);
}

bool EffectLoaded(int32_t id) {
  for (const EffectRecord& r : EffectCatalogue)
    if (r.id == id) return r.frames[0] != 0;
  return false;
}

TEST_F(MatchTest, DiceRollsPlayTheirCuesAndEndOnTheMatchStartsRoll) {
  struct Case {
    int32_t seats;
    int frames;
    std::vector<int32_t> landing;
  };
  const Case cases[] = {{2, 46, {30, 31}}, {4, 61, {32, 37, 42, 47}}};
  for (const Case& c : cases) {
    StartMatch(c.seats, 5);
    const DealerDice start = gDealerDice;
    const int32_t dealer = gDealerSeat.Read(DealerCopy::MATCH_PROGRESS);
    EXPECT_EQ(dealer, start.sum % c.seats + 1);
    EXPECT_EQ(start.faces[0], start.values[0] + 1);
    Listen();
    if (c.seats == 4) {
      RollDiceFourSeat();
    } else {
      RollDiceTwoSeat();
    }
    StopListening();
    EXPECT_EQ(gFrames, c.frames);
    const std::vector<int32_t> rattles = StepsOf(23);
    ASSERT_EQ(rattles.size(), 31u) << c.seats;
    EXPECT_EQ(rattles.front(), 0);
    EXPECT_EQ(rattles.back(), 30);
    EXPECT_EQ(StepsOf(24), c.landing) << c.seats;
    EXPECT_EQ(gDealerDice.faces, start.faces);
    EXPECT_EQ(gDealerDice.sum, start.sum);
    EXPECT_EQ(gDealerSeat.Read(DealerCopy::DICE), dealer);
    EXPECT_TRUE(gDealerSeat.AllEqual());
  }
}

TEST_F(MatchTest, DiceCaptionFollowsTheDealer) {
  struct Case {
    int32_t seats, dealer, caption;
  };
  const Case cases[] = {{2, 1, 20}, {2, 2, 21}, {4, 1, 22}, {4, 2, 23}, {4, 3, 24}, {4, 4, 25}, {4, 0, 25}};
  for (const Case& c : cases) {
    StartMatch(c.seats, 3);
    for (int32_t id = 20; id <= 25; ++id) UnloadEffectFrames(id);
    gDealerSeat.Broadcast(c.dealer);
    if (c.seats == 4) {
      RollDiceFourSeat();
    } else {
      RollDiceTwoSeat();
    }
    for (int32_t id = 20; id <= 25; ++id)
      EXPECT_EQ(EffectLoaded(id), id == c.caption) << "table " << c.seats << " dealer " << c.dealer << " effect " << id;
  }
}

TEST_F(MatchTest, SwitchedOffCutInLoadsItsOverlayAndDrawsNothing) {
  StartMatch(2, 1);
  EXPECT_EQ(CutInsEnabled, 1);
  CutInsEnabled = 0;
  const long draws = GetDrawCallCount();
  const int before = GetTickMilliseconds();
  Listen();
  PlayWinCutIn(1, 1);
  StopListening();
  EXPECT_EQ(GetDrawCallCount(), draws);
  EXPECT_EQ(gFrames, 0);
  EXPECT_EQ(GetTickMilliseconds(), before);
  EXPECT_GT(ImageHandleOf(295), 0);
  // The next match start turns it back on.
  StartMatch(4, 1);
  EXPECT_EQ(CutInsEnabled, 1);
}

// The hold ends on the shared stopwatch: 3 s after the hold arms it, or at
// once when an earlier user armed it more than 3 s ago.
TEST_F(MatchTest, CutInHoldEndsOnTheSharedStopwatch) {
  for (int table : {2, 4}) {
    StartMatch(table, 2);
    SetDrawingEnabled(0);
    StopwatchArmed = 0;
    Listen();
    const int before = GetTickMilliseconds();
    PlayWinCutIn(2, 0);
    const int taken = GetTickMilliseconds() - before;
    EXPECT_EQ(CutInFrame, 14);
    // 15 frames of 1/60 s plus 5 ms, then a hold of just over 3 s.
    EXPECT_GT(taken, 3000 + 15 * 20) << table;
    EXPECT_LT(taken, 3000 + 15 * 23 + 40) << table;
    EXPECT_EQ(StopwatchArmed, 0);

    StopwatchArmed = 1;
    StopwatchStart = GetTickMilliseconds() - 4000;
    gFrames = 0;
    PlayWinCutIn(1, 1);
    StopListening();
    EXPECT_EQ(gFrames, 15) << table;  // the hold ends before drawing again
    SetDrawingEnabled(1);
  }
}

int32_t EffectFrame(int32_t id, int k) {
  for (const EffectRecord& r : EffectCatalogue)
    if (r.id == id) return r.frames[k];
  return 0;
}

bool Decoded(int32_t handle) {
  const KitImage* img = KitImageAt(KitImageSlotFromHandle(handle));
  return img && !img->dropped && !img->pixels.empty();
}

// Between frames of play a win's pictures are readied, one a frame: the
// cut-in's files are read and its first frame decoded, and the result
// panel's pictures read. The cut-in's hold decodes the panel's; the cut-in
// lets its own frames go at its end.
TEST_F(MatchTest, AWinsPicturesAreReadiedDuringPlayAndTheCutInLetsItsFramesGo) {
  for (int table : {2, 4}) {
    StartMatch(table, 6);
    const int32_t portrait = CutInPortraitEffect(gSeatCharacter.Read(SeatCharacterCopy::DICE)[1]);
    ASSERT_NE(portrait, 0);
    for (int f = 0; f < 400; ++f) PresentMatchFrame();
    WaitForImageDecodes();   // what was asked for ahead is there once the workers are done
    for (int32_t id = 204; id <= 213; ++id) EXPECT_NE(ImageHandleOf(id), 0) << table << " picture " << id;
    EXPECT_TRUE(Decoded(EffectFrame(portrait, 0))) << table;
    EXPECT_TRUE(Decoded(EffectFrame(28, 0))) << table;
    EXPECT_TRUE(Decoded(ImageHandleOf(295))) << table;
    EXPECT_EQ(PrepareWinBalloonText(gSeatCharacter.Read(SeatCharacterCopy::DICE)[1], CALL_TSUMO), 0) << table;
    StopwatchArmed = 0;
    PlayWinCutIn(1, 1);
    WaitForImageDecodes();
    for (int32_t id : {204, 211, 212}) EXPECT_TRUE(Decoded(ImageHandleOf(id))) << table << " picture " << id;
    for (int k = 0; k <= 14; ++k) {
      EXPECT_FALSE(Decoded(EffectFrame(portrait, k))) << table << " frame " << k;
      EXPECT_FALSE(Decoded(EffectFrame(28, k))) << table << " frame " << k;
    }
  }
}

// With drawing off (a headless match played for its outcome) nothing is
// shown, so none of a win's pictures is read or decoded ahead, at the
// match's start, before the cut-in or during its hold, and the cut-in's and
// the roll's animations decode none of their frames as they step.
TEST_F(MatchTest, NothingIsReadAheadWhileDrawingIsOff) {
  for (int table : {2, 4}) {
    SetDrawingEnabled(0);
    StartMatch(table, 6);
    const int32_t portrait = CutInPortraitEffect(gSeatCharacter.Read(SeatCharacterCopy::DICE)[1]);
    ASSERT_NE(portrait, 0);
    UnloadEffectFrames(portrait);
    UnloadEffectFrames(28);
    std::vector<int32_t> panel;
    for (int32_t id = 204; id <= 213; ++id) panel.push_back(ImageHandleOf(id));
    for (int f = 0; f < 400; ++f) PresentMatchFrame();
    EXPECT_EQ(IsEffectLoaded(portrait), 0) << table;
    EXPECT_EQ(IsEffectLoaded(28), 0) << table;
    for (int32_t id = 204; id <= 213; ++id) EXPECT_EQ(ImageHandleOf(id), panel[id - 204]) << table << " picture " << id;
    for (int32_t id = 204; id <= 213; ++id) LoadCatalogueImage(id);
    const long decodes = KitPictureDecodeCount();
    StopwatchArmed = 0;
    PlayWinCutIn(1, 1);
    for (int32_t id : {204, 211, 212}) EXPECT_FALSE(Decoded(ImageHandleOf(id))) << table << " picture " << id;
    if (table == 2) RollDiceTwoSeat();
    else RollDiceFourSeat();
    EXPECT_EQ(KitPictureDecodeCount(), decodes) << table;
    SetDrawingEnabled(1);
  }
}

TEST_F(MatchTest, AClosedWindowEndsTheDiceAndTheCutInWithinAFrame) {
  StartMatch(2, 4);
  headless::RequestClose();
  headless::StepFrames(1);
  Listen();
  RollDiceTwoSeat();
  EXPECT_LE(gFrames, 1);
  gFrames = 0;
  RollDiceFourSeat();
  EXPECT_LE(gFrames, 1);
  gFrames = 0;
  StopwatchArmed = 0;
  PlayWinCutIn(1, 1);
  EXPECT_LE(gFrames, 1);
  StopListening();
}

}  // namespace
