// Match and hand progression.
//
// Sections
//   1. Tables: opponent music, reactions, the preset deal, preloaded pictures
//   2. Match starts
//   3. Next hand and the end tests
//   4. The hand-end step and the opponent's reaction
//   5. The continue-or-quit dialog
#include "frame/progression.h"

#include <array>
#include <span>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/sound_playback.h"
#include "match/four_seat_play.h"
#include "match/items.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"
#include "rules/rules_hooks.h"
#include "rules/score_digits.h"

// ---------------------------------------------------------------------------
// 1. Tables
// ---------------------------------------------------------------------------

namespace {

// One story opponent's two reactions. entry is compared with gMatchProgress.storyChapter. The
// first line and picture are used when side one has won one hand, the second pair when it has won
// two.
struct Reaction {
  int32_t entry;
  int32_t firstLine, firstPicture;
  int32_t secondLine, secondPicture;
};
constexpr std::array<Reaction, 6> kReactions = {{
    {1, 0, 12, 1, 13},
    {2, 14, 5, 15, 6},
    {3, 12, 61, 13, 62},
    {8, 6, 78, 7, 79},
    {9, 10, 86, 11, 87},
    {13, 16, 40, 17, 41},
}};

// The fixed deal written by WritePresetDeal: row seat-1 holds that seat's tiles, slot by slot.
// Each row lists 13 codes, so any further slots of HAND_SLOTS are zero.
constexpr std::array<std::array<TileCode, HAND_SLOTS>, 4> kPresetDeal = {{
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 22, 22, 22, 23},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 15, 15},
    {11, 12, 13, 14, 15, 16, 17, 18, 19, 2, 2, 2, 5},
    {6, 7, 8, 13, 13, 13, 17, 18, 19, 35, 35, 37, 37},
}};

// Loaded through the catalogue when a two-seat match starts; kFourSeatPictures is the list for a
// four-seat start.
constexpr int32_t kTwoSeatPictures[] = {154, 191, 192, 193, 194, 195, 196, 197, 198,
                                        199, 200, 203, 236, 263, 264, 268, 286};
constexpr int32_t kFourSeatPictures[] = {108, 154, 198, 214, 215, 216, 217, 218, 219, 220, 221,
                                         222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232,
                                         233, 193, 196, 197, 199, 237, 239, 253, 258, 259, 260,
                                         263, 267, 268, 269, 270, 288, 289, 290, 304};

// RunHandEndStep shows this chapter's reaction even when the story conditions for a reaction do
// not hold.
constexpr int32_t kReactionOpponent = 13;  // reacts after every hand, whoever won

void Preload(std::span<const int32_t> ids) {
  for (int32_t id : ids) LoadCatalogueImage(id);
}

// Both readers take the match-progress copy of the shared value; SideWins indexes it by side, with
// 1 meaning side one.
int32_t ProgressSeatMode() { return gSeatMode.Read(SeatModeCopy::MATCH_PROGRESS); }
int32_t SideWins(int side) { return gSideWins.Read(SideWinsCopy::MATCH_PROGRESS)[side]; }

// The counters every match start resets (sticks, honba, rounds, wins).
void ResetMatchCounters(int32_t seatMode) {
  ClearRiichiSticks();
  ClearHonba();
  ResetRoundCounters();
  BroadcastSeatMode(seatMode);
}

// Always splits all four seats, even in a two-seat match.
void SplitAllScores() {
  for (int32_t seat = 1; seat <= 4; ++seat) SplitScoreDigits(seat);
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. Match starts
// ---------------------------------------------------------------------------

void StartTwoSeatMatch() {
  ResetMatchItemEffects();
  ResetMatchCounters(SEAT_MODE_TWO);
  Preload(kTwoSeatPictures);
}

void StartFourSeatMatch() {
  ResetMatchItemEffects();
  ResetMatchCounters(SEAT_MODE_FOUR);
  ResetFourSeatMatchState();
  Preload(kFourSeatPictures);
  // Every seat of a four-seat match starts at 24000 points.
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatScore(FOUR_SEAT_START_POINTS, seat);
}

void StartScriptedFourSeatMatch() {
  // An episode's hand or quiz, also replayed from the extras: played by the
  // player whatever match came before.
  BeginMatchRecords(MatchWay::EPISODE);
  ResetRoundCounters();
  constexpr std::array<int32_t, 4> kCharacters = {3, 11, 12, 14};
  for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatCharacter(kCharacters[seat - 1], seat);
  SceneId = SCENE_EPISODE_MATCH;
}

void WritePresetDeal() {
  for (int32_t seat = 1; seat <= 4; ++seat)
    for (int32_t slot = 0; slot < HAND_SLOTS; ++slot)
      BroadcastPresetDealTile(kPresetDeal[seat - 1][slot], seat, slot);
}

// Examples: entry 0 gives 13, entry 5 gives 9, entry 12 gives 31. A negative entry or one of 14
// and above gives 0, and PlayOpponentMusic then leaves the music as it is.
int32_t OpponentMusicId(int32_t entry) {
  if (entry == 0) return 13;
  if (entry >= 1 && entry <= 9) return entry + 4;
  if (entry >= 10 && entry <= 13) return entry + 19;
  return 0;
}

void PlayOpponentMusic() {
  const int32_t music = OpponentMusicId(gMatchProgress.storyChapter);
  if (music != 0) PlayBgm(music);
}

// ---------------------------------------------------------------------------
// 3. Next hand and the end tests
// ---------------------------------------------------------------------------

// The table's next step for the seat mode in play, its hand-end flags cleared.
static void EnterSeatModeStep(int32_t twoSeatStep, int32_t fourSeatStep) {
  // Any seat mode other than two seats takes the four-seat step and clears the four-seat flags.
  if (ProgressSeatMode() == SEAT_MODE_TWO) {
    MatchSubState = twoSeatStep;
    gHandEndFlags.twoSeatHandWon = 0;
    gHandEndFlags.twoSeatWallExhausted = 0;
  } else {
    MatchSubState = fourSeatStep;
    gHandEndFlags.fourSeatHandWon = 0;
    gHandEndFlags.fourSeatWallExhausted = 0;
  }
}

void StartNextHand() {
  // With a network role, the net state and its two flags are reset as well, and the local
  // sub-state is still set below.
  if (NetRole >= 1) {
    NetMatchState = NET_MATCH_HAND_START;
    gHandEndFlags.netWallExhausted = 0;
    gHandEndFlags.netNearEnd = 0;
  }
  EnterSeatModeStep(MATCH_NEW_HAND_TWO_SEAT, MATCH_NEW_HAND_FOUR_SEAT);
}

void CheckMatchEnd() {
  // Both tests write the same state, so reaching the round limit or any score at 0 or below ends
  // the match; scores are indexed by seat from 1.
  if (gRoundsPlayed.Read(RoundsPlayedCopy::MATCH_PROGRESS) >= MATCH_ROUND_LIMIT)
    MatchSubState = MATCH_FINAL_STANDINGS;
  const SeatInts& scores = gScores.Read(ScoresCopy::MATCH_PROGRESS);
  // Only seats 1 and 2 are tested in a two-seat match.
  const int32_t lastSeat = ProgressSeatMode() == SEAT_MODE_TWO ? 2 : 4;
  for (int32_t seat = 1; seat <= lastSeat; ++seat)
    if (scores[seat] <= 0) MatchSubState = MATCH_FINAL_STANDINGS;
  if (MatchSubState == MATCH_FINAL_STANDINGS) {
    SplitAllScores();
    return;
  }
  StartNextHand();
}

void TestNetMatchEnd() {
  // A four-seat network match ends only by the round limit; only two-seat scores are tested. On an
  // end, the hook sends NET_GOTO_STANDINGS so the other side follows.
  bool over = gRoundsPlayed.Read(RoundsPlayedCopy::MATCH_PROGRESS) >= MATCH_ROUND_LIMIT;
  if (ProgressSeatMode() == SEAT_MODE_TWO) {
    const SeatInts& scores = gScores.Read(ScoresCopy::MATCH_PROGRESS);
    over = over || scores[1] <= 0 || scores[2] <= 0;
  }
  if (over) {
    NetMatchState = NET_MATCH_FINAL_STANDINGS;
    CallHook(gRulesHooks.sendShortMessageCode, NET_GOTO_STANDINGS);
  } else {
    NetMatchState = NET_MATCH_NEXT_DEAL;
  }
}

// ---------------------------------------------------------------------------
// 4. The hand-end step and the opponent's reaction
// ---------------------------------------------------------------------------

void ShowOpponentReaction() {
  // A chapter with no entry goes straight to the next hand. A chapter with an entry returns
  // without calling StartNextHand, and at 0 or 3 or more wins it shows nothing.
  const int32_t entry = gMatchProgress.storyChapter;
  for (const Reaction& r : kReactions) {
    if (r.entry != entry) continue;
    const int32_t wins = SideWins(1);
    if (wins == 1) CallHook(gRulesHooks.showDefeatTalk, r.firstLine, r.firstPicture);
    if (wins == 2) CallHook(gRulesHooks.showDefeatTalk, r.secondLine, r.secondPicture);
    return;
  }
  StartNextHand();
}

int32_t ReactionPictureIfSideOneWins() {
  // One is added to predict the count after side one wins this hand. For example, entry 2 with one
  // win so far gives wins 2 and returns picture 6.
  const int32_t wins = SideWins(1) + 1;
  for (const Reaction& r : kReactions)
    if (r.entry == gMatchProgress.storyChapter) return wins == 1 ? r.firstPicture : wins == 2 ? r.secondPicture : 0;
  return 0;
}

void RunHandEndStep() {
  if (MatchSubState == MATCH_RESULT_DONE) {
    const MatchProgress& p = gMatchProgress;
    // A story reaction needs the story started, side one at two wins or fewer and the last hand
    // won by side one.
    const bool storyReaction = p.storyStartedFlag == 1 && SideWins(1) <= 2 && p.lastWonBySideOne == 1;
    if (storyReaction || p.storyChapter == kReactionOpponent) {
      PlayBgm(REACTION_MUSIC);
      ShowOpponentReaction();
    } else if ((SideWins(1) >= MATCH_WIN_LIMIT || SideWins(2) >= MATCH_WIN_LIMIT) && p.storyLoadMode == 0) {
      MatchSubState = MATCH_FINAL_STANDINGS;
    }
  }
  // Whichever branch ran, CheckMatchEnd follows unless final standings were chosen.
  if (MatchSubState == MATCH_FINAL_STANDINGS) {
    SplitAllScores();
    return;
  }
  CheckMatchEnd();
}

// ---------------------------------------------------------------------------
// 5. The continue-or-quit dialog
// ---------------------------------------------------------------------------

void RunContinueOrQuitDialog() {
  // Button ids passed to DrawImageButton; hoveredButton is compared with them after drawing.
  constexpr int32_t kNextMatch = 4;
  constexpr int32_t kTitle = 5;
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  FrameInput.buttonCount = 8;
  MoveKeyCursor();

  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  LoadCatalogueImage(291);
  LoadCatalogueImage(292);
  DrawPicture(0, 0, ImageHandleOf(291), 1);
  DrawPicture(0, 500, ImageHandleOf(292), 1);
  DrawImageButton(293, 0, 400, 500, 100, kNextMatch);
  DrawImageButton(293, 400, 400, 500, 100, kTitle);

  // A click is turned into a confirm, so mouse and keys share one path.
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (FrameInput.event == INPUT_CONFIRM) {
    if (FrameInput.hoveredButton == kNextMatch) {
      // Only the round counters are reset here before the seat mode's start step, which also
      // clears that mode's hand-end flags.
      ResetRoundCounters();
      EnterSeatModeStep(MATCH_START_TWO_SEAT, MATCH_START_FOUR_SEAT);
    } else if (FrameInput.hoveredButton == kTitle) {
      SceneId = SCENE_TITLE;
    }
    // The new match's first screens must not take this click's release.
    if (FrameInput.hoveredButton == kNextMatch || FrameInput.hoveredButton == kTitle) BeginPage();
  }
  // The cursor is drawn after the buttons so it lies over them.
  DrawMouseCursor();
  PresentMatchFrame();
}
