/*
 * Runs the match-end tests headless. StartEndTestGame clears the frame globals and starts the game
 * in a copy of the game folder, and ResetMatchEnd returns the match and result state to its start
 * between cases. SetUpTable and DeclareWin write a table and a win into every copy of their
 * values. The frames helpers queue actions that RunNextAction, installed as gMatchFrameObserver,
 * pops one per call. StopEndTestGame removes that observer and shuts the kit down only when
 * start-up succeeded.
 */
#include "end_fixture.h"

#include <deque>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "frame/startup.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/win_result.h"
#include "platform/kit.h"
#include "frame/exhaustive_draw.h"
#include "frame/final_standings.h"
#include "frame/progression.h"
#include "rules/match_state.h"
#include "rules/rules_hooks.h"
#include "rules/yaku.h"
#include "support/headless.h"
#include "support/game_folder_copy.h"

namespace {
// Set only when StartUpGame returned 0, so a failed start is never shut down.
bool gKitUp = false;
std::deque<std::function<void()>> gActions;

// An empty queue does nothing, so frames with no scripted input pass untouched.
void RunNextAction() {
  if (gActions.empty()) return;
  // The action is copied and popped before it runs, so an action that calls Then or Clear changes
  // a queue it no longer belongs to.
  auto action = gActions.front();
  gActions.pop_front();
  action();
}
}  // namespace

namespace frames {
void Clear() {
  gActions.clear();
  // Also reinstalls the observer, because StopEndTestGame sets it to null.
  gMatchFrameObserver = RunNextAction;
}
void Then(std::function<void()> action) { gActions.push_back(std::move(action)); }
void Idle(int n) {
  for (int i = 0; i < n; ++i) gActions.push_back([] {});
}
// The frame counts a press as a click once an earlier press has completed,
// so a click from fresh input is two presses.
void Click(int x, int y) {
  Then([x, y] { headless::MoveMouse(x, y); });
  // One frame sees the pointer at its new place before any press.
  Idle(1);
  for (int i = 0; i < 2; ++i) {
    Then([] { headless::PressMouse(); });
    Then([] { headless::ReleaseMouse(); });
  }
}
}  // namespace frames

int StartEndTestGame() {
  // A folder that cannot be set returns -1 before any global is touched.
  if (SetGameFolder(GameFolderCopy(HZ_GAME_DIR)) != 0) return -1;
  SetHeadlessMode(1);
  // Globals are reset before start-up so nothing from an earlier test reaches it.
  FrameInput = FrameInputState{};
  FontSet = FontSetHandles{};
  SceneId = SCENE_TITLE;
  MenuPageId = MENU_TITLE;
  ClearAssetCatalogues();
  ResetImageHandles();
  CurrentBgmRecord = 0;
  GameSettings = GameSettingsRecord{};
  SetDrawingEnabled(1);
  const int r = StartUpGame();
  gKitUp = r == 0;
  if (gKitUp) headless::ClearInput();
  return r;
}

void StopEndTestGame() {
  gMatchFrameObserver = nullptr;
  if (gKitUp) ShutdownKit();
  gKitUp = false;
}

void ResetMatchEnd() {
  ResetAllMatchState();
  ResetMatchPlayState();
  gYakuList = {};
  gTsumoFlag = {};
  gWinnerSeat = {};
  ResetRoundResult();
  ResetWinResult();
  ResetExhaustiveDraw();
  ResetStandings();
  NetMatchState = 0;
  NetRole = 0;
  gRulesHooks = RulesHooks{};
  InstallRoundResultHooks();
  // Nothing held over from an earlier case: a scripted click cut short by its
  // screen ending would otherwise leave the button down.
  frames::Clear();
  // Input is cleared and pumped before FrameInput is reset, so any event still pending is consumed
  // first and cannot reach the next case.
  headless::ClearInput();
  PumpMessages();
  FrameInput = FrameInputState{};
  SceneId = SCENE_MATCH;
}

void SetUpTable(int32_t seatMode, std::initializer_list<int32_t> scores, int32_t dealer, int32_t sticks,
                int32_t honba) {
  BroadcastSeatMode(seatMode);
  int32_t seat = 1;
  for (int32_t s : scores) {
    gScores.ForEach([&](SeatInts& copy) { copy[seat] = s; });
    ++seat;
  }
  BroadcastDealerSeat(dealer);
  gRiichiSticks.Broadcast(sticks);
  gHonba.Broadcast(honba);
  // Seat s gets character s for all four seats, even at a two-seat table.
  for (int32_t s = 1; s <= 4; ++s) BroadcastSeatCharacter(s, s);
}

void DeclareWin(int32_t winner, int32_t discarder, int32_t points, int32_t dealerShare,
                int32_t nonDealerShare) {
  gWinnerSeat.Broadcast(winner);
  // The tsumo flag is 1 exactly when there is no discarder, that is, when discarder is 0.
  gTsumoFlag.Broadcast(discarder == 0 ? 1 : 0);
  gRoundResult.discarderSeat = discarder;
  SetRoundResultField(ROUND_RESULT_POINTS_WON, points);
  // The total payment is set to the same value as the points won.
  SetRoundResultField(ROUND_RESULT_TOTAL_PAYMENT, points);
  SetRoundResultField(ROUND_RESULT_DEALER_SHARE, dealerShare);
  SetRoundResultField(ROUND_RESULT_NON_DEALER_SHARE, nonDealerShare);
}
