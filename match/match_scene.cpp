// The match scene: one step of the match per call, chosen by MatchSubState.
//
// Sections
//   1. Match start (the four-seat steps are the table's, match/four_seat_frame.cpp)
//   2. Intro and item screen
//   3. Hands in play
//   4. Hand ends
//   5. Match end
//   6. RunMatchScene
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/scene_entries.h"
#include "frame/sound_playback.h"
#include "match/dice_and_cutins.h"
#include "match/four_seat_play.h"
#include "match/hand_end_link.h"
#include "match/items.h"
#include "match/skills.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "match/read_ahead.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/furiten.h"
#include "rules/points.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Match start
// ---------------------------------------------------------------------------

void StartTwoSeatMatchStep() {
  ReadyTableRowWhileShown(SEAT_MODE_TWO);
  // Nothing of an earlier match of any kind carries over: its first-hand
  // latch would deal this first hand twice, its poses are other characters'.
  BeginMatchRecords(MatchWay::OFFLINE);
  LinkStartTwoSeatMatch();
  BroadcastSeatScore(MATCH_START_POINTS, 1);
  BroadcastSeatScore(MATCH_START_POINTS, 2);
  // The item screen and the start exchange draw the table before the first
  // hand's reset: it shows the start scores, not zeros or the last match's
  // final scores, and no river or meld of the last match's last hand (whose
  // meld count would also cut the new hand short).
  SplitScoreDigits(1);
  SplitScoreDigits(2);
  ResetTwoSeatHandState();
  MatchStartScore = MATCH_START_POINTS;
  DealTwoSeatHand();
  // The start exchange takes only wall slots not yet drawn: the read
  // position an earlier match's last hand left would have it take none.
  SetWallReadStart();
  RollMatchStartDice(SEAT_MODE_TWO);
  BroadcastSeatIsComputer(1, 2);
  const bool watch = gMatchProgress.watchMode == MATCH_WATCH_MODE;
  BroadcastSeatIsComputer(watch ? 1 : 0, 1);
  MatchItemState.chosen[ITEM_CHOSEN_SKIP_CHOICE] = watch ? 1 : 0;
  LinkSetResultAutoConfirm(watch ? 1 : 0);
  MatchSubState = MATCH_INTRO;
  // The item screen's and the table's files are read, a few a frame, and
  // their pictures decoded on the workers while the screen before stays up.
  ReadyTableWhileShown(SEAT_MODE_TWO, true, MatchItemState.owned[ITEM_OWNED_STORY_MATCH] == 1);
}

// ---------------------------------------------------------------------------
// 2. Intro and item screen
// ---------------------------------------------------------------------------

void IntroStep() {
  for (int32_t id : kIntroPictures) LoadCatalogueImage(id);
  PrepareItemScreen();
  PlayBgm(2);
}

// ---------------------------------------------------------------------------
// 3. Hands in play
// ---------------------------------------------------------------------------

void NewTwoSeatHandStep() {
  BroadcastPresetDealFlag(0);
  LinkPlayOpponentMusic();
  ResetTwoSeatHandState();
  StartTwoSeatHand();
  BroadcastActingSeat(gDealerSeat.Read(DealerCopy::TWO_SEAT_TURN));
}

// ---------------------------------------------------------------------------
// 4. Hand ends
// ---------------------------------------------------------------------------

void DoraChangeStep() {
  LinkPrepareHandWon();
  FindDoraChangeTile();
  ApplyDoraChange();
  MatchSubState = MATCH_HAND_WON;
}

void HandWonStep() {
  TilesFaceUp = 1;
  for (int32_t id : {191, 212, 213}) LoadCatalogueImage(id);
  LinkClearResultNetGame();
  MatchSubState = IsFalseWin() ? MATCH_FALSE_WIN : MATCH_WIN_SETUP;
}

void WinSetupStep() {
  ComputeHandPoints();
  LinkWinSetup();
  MatchSubState = MATCH_WIN_RESULT;
}

void WinResultStep() {
  LinkRunWinResult();
  FrameInput.hoveredButton = 0;
  LinkCheckMatchEnd();
}

void FalseWinStep() {
  LinkShowFalseWinResult();
  FrameInput.hoveredButton = 0;
  LinkCheckMatchEnd();
}

void ExhaustedStep() {
  PlayBgm(28);
  MatchSubState = MATCH_DRAW_RESULT;
}

void DrawResultStep() {
  TilesFaceUp = 1;
  LinkRunExhaustiveDrawScreen();
}

// ---------------------------------------------------------------------------
// 5. Match end
// ---------------------------------------------------------------------------

void LostContinueStep() {
  for (int32_t id : {291, 292, 293}) LoadCatalogueImage(id);
  LinkRunContinueOrQuitDialog();
}

}  // namespace

// ---------------------------------------------------------------------------
// 6. RunMatchScene
// ---------------------------------------------------------------------------

void RunMatchScene() {
  InstallMatchHooks();
  switch (MatchSubState) {
    case MATCH_START_TWO_SEAT: StartTwoSeatMatchStep(); break;
    case MATCH_START_FOUR_SEAT: StartFourSeatMatchStep(); break;
    case MATCH_NEW_HAND_FOUR_SEAT: NewFourSeatHandStep(); break;
    case MATCH_PLAY_FOUR_SEAT: RunFourSeatHandFrame(); break;
    case MATCH_INTRO: IntroStep(); break;
    case MATCH_ITEM_CHOICE:
      ItemScreenPage = 1;
      MatchSubState = MATCH_ITEM_SCREEN;
      break;
    case MATCH_MAGIC_STONE:
      ItemScreenPage = 2;
      MatchSubState = MATCH_ITEM_SCREEN;
      break;
    case MATCH_ITEM_SCREEN: RunItemScreenFrame(); break;
    case MATCH_NEW_HAND_TWO_SEAT: NewTwoSeatHandStep(); break;
    case MATCH_PLAY_TWO_SEAT: RunTwoSeatHandFrame(); break;
    case MATCH_DORA_CHANGE: DoraChangeStep(); break;
    case MATCH_HAND_WON: HandWonStep(); break;
    case MATCH_WIN_SETUP: WinSetupStep(); break;
    case MATCH_WIN_RESULT: WinResultStep(); break;
    case MATCH_FALSE_WIN: FalseWinStep(); break;
    case MATCH_END_TEST: LinkCheckMatchEnd(); break;
    case MATCH_EXHAUSTED: ExhaustedStep(); break;
    case MATCH_DRAW_RESULT: DrawResultStep(); break;
    case MATCH_FINAL_STANDINGS: LinkRunFinalStandings(); break;
    case MATCH_WON_RETURN: LinkSettleWonMatch(); break;
    case MATCH_WON_TO_HUB: LinkReturnToHub(); break;
    case MATCH_LOST_CONTINUE: LostContinueStep(); break;
    default: break;
  }
  if (PumpMessages() == -1) SceneId = SCENE_QUIT;
}
