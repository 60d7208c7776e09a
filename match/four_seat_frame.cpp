// The four-seat hand: the match scene's four-seat steps, the deal and the
// hand start, one frame of play with its turn phases, the routing of every
// discard to the one seat that may claim it and the hand hot-spots.
//
// Sections
//   1. Module values and hooks
//   2. Match-scene steps
//   3. Deal and hand start
//   4. The frame and its phases
//   5. Routing a discard
//   6. Hand hot-spots
#include <algorithm>

#include "frame/effects.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/input_poll.h"
#include "frame/sound_playback.h"
#include "match/read_ahead.h"
#include "match/balloons.h"
#include "match/computer_opponent.h"
#include "match/dice_and_cutins.h"
#include "match/four_seat_play.h"
#include "match/hand_end_link.h"
#include "match/items.h"
#include "match/skills.h"
#include "match/match_state.h"
#include "match/tile_sprites.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "frame/exhaustive_draw.h"
#include "frame/progression.h"
#include "rules/hand_analysis.h"
#include "rules/random_wall.h"
#include "rules/rules_hooks.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

// ---------------------------------------------------------------------------
// 1. Module values and hooks
// ---------------------------------------------------------------------------

FourSeatState gFourSeat;

void ResetFourSeatState() { gFourSeat = FourSeatState{}; }

// What one match leaves behind and the next must not inherit: a latched first
// deal would make the next match deal its first hand twice, and an open target
// choice or a running countdown would give a free no-exchange use or force
// discards. The skill menu stays as the player left it.
void ResetFourSeatMatchState() {
  gFourSeat.firstHandDealt = 0;
  gFourSeat.targetChoiceOpen = 0;
  gFourSeat.noExchangeTarget = SeatBytes{};
  gFourSeat.noExchangeCountdown = SeatInts{};
}

namespace {

void SetFourSeatOption(int32_t option, uint8_t value) { SetFourSeatTurnOption(option, value); }

}  // namespace

void InstallFourSeatHooks() {
  gRulesHooks.clearFourSeatMelds = ClearFourSeatMelds;
  gRulesHooks.setFourSeatTurnOption = SetFourSeatOption;
}

namespace {

constexpr int32_t kHandButtons = 194;

int32_t ActingSeat() { return gActingSeat.Read(ActingSeatCopy::FOUR_SEAT_TURN); }
int32_t Dealer() { return gDealerSeat.Read(DealerCopy::FOUR_SEAT_TURN); }
bool AfterCallComputer(int32_t seat) {
  return gSeatIsComputer.Read(SeatIsComputerCopy::FOUR_SEAT_AFTER_CALL)[seat] != 0;
}
int32_t SeatAfter(int32_t seat) { return seat % 4 + 1; }

// Hand slot k is offered while the seat's melds leave it concealed.
bool SlotInHand(int k, int32_t melds) { return k <= 12 - 3 * melds; }

void Shown(int32_t id) { gShownButtons[id] = 1; }

}  // namespace

// The exhaustive draw's view of the hands: every revealed row, and the four
// seats' tenpai judged afresh on their final hands (a flag left from an
// earlier turn would make a seat that has since broken its hand collect).
void PrepareExhaustedHandFourSeat() {
  for (int32_t seat = 1; seat <= 4; ++seat) CollectRevealedHandFourSeat(seat);
  gHandAnalysis.tenpai.fill(0);
  for (int32_t seat = 1; seat <= 4; ++seat) CheckTenpai(seat, 3);
  for (int32_t seat = 1; seat <= 4; ++seat) SetDrawTenpaiFlag(seat, gHandAnalysis.tenpai[seat]);
}

void CollectRevealedHandFourSeat(int32_t seat) {
  if (!IsSeat(seat)) return;
  CopyFourSeatMeldTiles(seat);
  FillRevealedRow(seat, gSeatHands.fourSeat[seat].data(), GetLastConcealedIndex(seat), gMelds.drawScreenList);
}

// ---------------------------------------------------------------------------
// 2. Match-scene steps
// ---------------------------------------------------------------------------

void PrepareFourSeatMatchStart() {
  InstallFourSeatHooks();
  StartFourSeatMatch();
  // As on the two-seat table: the item screen and the start exchange show
  // the start scores, and no river or meld of the last match, before the
  // first hand's reset.
  for (int32_t seat = 1; seat <= 4; ++seat) SplitScoreDigits(seat);
  ResetFourSeatHandState();
  MatchStartScore = MATCH_START_POINTS;
  // Watched: seat 1 plays itself, every hand is open and the results
  // confirm themselves.
  const bool watch = gMatchProgress.watchMode == MATCH_WATCH_MODE;
  for (int32_t seat = 2; seat <= 4; ++seat) BroadcastSeatIsComputer(1, seat);
  BroadcastSeatIsComputer(watch ? 1 : 0, 1);
  MatchItemState.chosen[ITEM_CHOSEN_SKIP_CHOICE] = watch ? 1 : 0;
  gFourSeat.faceUp[1] = 1;
  for (int32_t seat = 2; seat <= 4; ++seat) gFourSeat.faceUp[seat] = watch ? 1 : 0;
  LinkSetResultAutoConfirm(watch ? 1 : 0);

  // No item or stage rule of an earlier match carries over.
  gYakuInputs.itemYaku = 0;
  BroadcastPresetDealFlag(0);
  BroadcastSpecialCopyRule(0);
  gFourSeat.riverFog = 0;
  gFourSeat.stackedWall = 0;
  gFourSeat.stackedHand = SeatBytes{};
}

void StartFourSeatMatchStep() {
  ReadyTableRowWhileShown(SEAT_MODE_FOUR);
  BeginMatchRecords(MatchWay::OFFLINE);
  PrepareFourSeatMatchStart();
  // Story stage 2 stacks seat 3's walls (a kind drawn at each deal); stage 8
  // plays with the special copies.
  if (gMatchProgress.storyChapter == 2) {
    gFourSeat.stackedWall = 1;
    gFourSeat.stackedHand[3] = 1;
    gSkills.requestedKind = 6;
  }
  if (gMatchProgress.storyChapter == 8) BroadcastSpecialCopyRule(1);
  // Only an episode sets these, and nothing else clears them: left on, an
  // ordinary match would have seats 2 to 4 throw every draw.
  gFourSeat.options[TURN_OPTION_EPISODE_MATCH] = 0;
  gFourSeat.episodeMatch = 0;

  DealFourSeatHand();
  // As on the two-seat table: the start exchange sees a wall not yet drawn.
  SetWallReadStart();
  RollMatchStartDice(SEAT_MODE_FOUR);
  gFourSeat.diceDealer = Dealer();
  MatchSubState = MATCH_INTRO;
  // As on the two-seat table: the screen before stays up while they are read.
  ReadyTableWhileShown(SEAT_MODE_FOUR, true, MatchItemState.owned[ITEM_OWNED_STORY_MATCH] == 1);
}

void NewFourSeatHandStep() {
  InstallFourSeatHooks();
  LinkPlayOpponentMusic();
  ResetFourSeatHandState();
  if (gFourSeat.firstHandDealt) {
    DealFourSeatHand();
  } else {
    gFourSeat.firstHandDealt = 1;
    // The four-seat dealer is the one the match start's dice chose.
    if (IsSeat(gFourSeat.diceDealer)) BroadcastDealerSeat(gFourSeat.diceDealer);
    // The hand reset cleared the waits the match start's deal had found.
    SortAndAnalyzeFourSeatHands();
  }
  StartFourSeatHand();
  BroadcastActingSeat(Dealer());
}

// ---------------------------------------------------------------------------
// 3. Deal and hand start
// ---------------------------------------------------------------------------

void DealFourSeatHand() {
  const bool specialCopies = gSpecialCopyRule.Read(SpecialCopyRuleCopy::FOUR_SEAT_TURN) == 1;
  if (gFourSeat.stackedWall) {
    BuildStackedWall();
    // Stage 8's gauges and totals count the special copies: the charm
    // stacks the player's tiles within that wall, not in place of it.
    if (specialCopies) MarkSpecialCopiesInMasterWall();
  } else if (specialCopies) {
    ShuffleSpecialCopyWall();
  } else {
    ShuffleStandardWall();
  }
  BroadcastMasterWall();
  const WallSlots& wall = gWall.Read(WallCopy::FOUR_SEAT_TURN);
  // The stacked wall puts its tiles first: the seat dealt 0..12 gets them.
  const bool seatThreeFirst = !gFourSeat.stackedHand[1] && gFourSeat.stackedHand[3];
  const int start[5] = {0, seatThreeFirst ? 26 : 0, 13, seatThreeFirst ? 0 : 26, 39};
  for (int32_t seat = 1; seat <= 4; ++seat)
    for (int k = 0; k < HAND_SLOTS; ++k) gSeatHands.fourSeat[seat][k] = wall[start[seat] + k];
  if (gPresetDealFlag.Read(PresetDealFlagCopy::FOUR_SEAT_TURN) == 1) {
    WritePresetDeal();
    const PresetDealRows& preset = gPresetDealTable.Read(PresetDealTableCopy::FOUR_SEAT_TURN);
    for (int32_t seat = 4; seat >= 1; --seat) gSeatHands.fourSeat[seat] = preset[seat];
  }
  SortAndAnalyzeFourSeatHands();
  SetUpDeadWall();
}

void StartFourSeatHand() {
  SetWallReadStart();
  MatchSubState = MATCH_PLAY_FOUR_SEAT;
  BroadcastTurnPhase(TURN_DRAW_NEXT);
  BroadcastActingSeat(Dealer());
  // Only the call module's copy is written here; the match start has set
  // every other copy to four seats already.
  gSeatMode.Own(SeatModeCopy::CALL_OPTIONS) = SEAT_MODE_FOUR;
  for (int32_t seat = 1; seat <= 4; ++seat) SplitScoreDigits(seat);
  // A new wall has all four replacement tiles again, and the last hand's
  // offers must not show on the first turn of this one.
  gRoundRecord.kansMade = 0;
  gFourSeat.options[TURN_OPTION_OFFERS_READY] = 0;
  // The fog grows from nothing with seat 2's discards of this hand.
  gFourSeat.fogOpacity = 0;
  if (gFourSeat.stackedWall && gFourSeat.stackedHand[3]) {
    ClearDrawTarget();
    DrawFourSeatTable();
    DrawCallBalloon(0, CHAR_AYAKA, 3);
    DrawMouseCursor();
    PresentMatchFrame();
    WaitMilliseconds(3000);
  }
}

// ---------------------------------------------------------------------------
// 4. The frame and its phases
// ---------------------------------------------------------------------------

void RunFourSeatHandFrame() {
  ClearDrawTarget();
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  DrawFourSeatTable();
  gShownButtons.fill(0);
  switch (gTurnPhase.Read(TurnPhaseCopy::FOUR_SEAT_TURN)) {
    case TURN_OWN_DRAWN: DispatchOwnTurnFourSeat(); break;
    case TURN_CLAIMS: DispatchClaimsFourSeat(); break;
    case TURN_AFTER_CALL: DiscardAfterCallFourSeat(); break;
    case TURN_DRAW_NEXT: RunDrawPhaseFourSeat(); break;
    default: break;
  }
  if (gHandEndFlags.fourSeatHandWon) MatchSubState = MATCH_HAND_WON;
  // After the won test: a hand both won and exhausted in one frame is a draw.
  if (gHandEndFlags.fourSeatWallExhausted) {
    PrepareExhaustedHandFourSeat();
    MatchSubState = MATCH_EXHAUSTED;
  }
  DrawMouseCursor();
  PresentMatchFrame();
}

void RunDrawPhaseFourSeat() {
  const int32_t seat = ActingSeat();
  if (!IsSeat(seat)) return;
  // Ippatsu lasts until the riichi seat's second own draw, calls or not.
  if (gYakuInputs.ippatsu[seat] && --gYakuInputs.ippatsuCountdown[seat] <= 0) gYakuInputs.ippatsu[seat] = 0;
  BroadcastTurnPhase(TURN_OWN_DRAWN);
  TakeWallTile();
  FrameInput.hoveredButton = 0;
  // Seat 1's offers belong to this draw: the ones of an earlier turn (a call
  // may have skipped seat 4's discard) must not show.
  if (seat == 1) gFourSeat.options[TURN_OPTION_OFFERS_READY] = 0;
}

void DispatchOwnTurnFourSeat() {
  const int32_t seat = ActingSeat();
  gFourSeat.choiceMode = 1;
  if (seat == 1) RunSeatTurnFourSeat();
  if (seat >= 2 && seat <= 4) RunSideSeatTurnFourSeat(seat);
}

void DispatchClaimsFourSeat() {
  const int32_t seat = ActingSeat();
  gFourSeat.choiceMode = 2;
  if (seat == 1) RunClaimMenuFourSeat();
  if (seat >= 2 && seat <= 4) RunSideSeatClaimMenuFourSeat(seat);
}

void DiscardAfterCallFourSeat() {
  const int32_t seat = ActingSeat();
  if (!IsSeat(seat)) return;
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  MoveTurnCursor(16);
  if (seat == 1) {
    DrawFourSeatHandButtons();
  } else {
    DrawSideSeatHandButtons(seat);
  }
  const bool computer = AfterCallComputer(seat);
  if (computer) {
    int32_t choice = ComputerTurnChoice(seat);
    // A call is no draw: fourteen tiles that happen to form a hand are not a
    // self-draw win, so the tile in the drawn place goes instead.
    if (choice == BUTTON_TSUMO) choice = DISCARD_DRAWN_TILE_SLOT;
    FrameInput.hoveredButton = choice;
    FrameInput.event = INPUT_CONFIRM;
  } else if (FrameInput.event == INPUT_CLICK) {
    FrameInput.event = INPUT_CONFIRM;
  }
  if (FrameInput.event != INPUT_CONFIRM) return;
  const int32_t id = FrameInput.hoveredButton;
  if (id < 3 || id > 16 || (!computer && !gShownButtons[id])) {
    if (seat == 1) WaitMilliseconds(300);
    return;
  }
  if (!DiscardSelectedTile(seat)) return;
  SortFourSeatHand(seat);
  LoadTestHand(seat);
  ClearWaits();
  CountTestHand();
  FindWaits();
  PlaySoundEffect(14);
  if (seat == 1) {
    FrameInput.hoveredButton = 0;
  } else {
    BroadcastTurnPhase(TURN_DRAW_NEXT);
  }
  OfferDiscardFourSeat(seat);
}

// ---------------------------------------------------------------------------
// 5. Routing a discard
// ---------------------------------------------------------------------------

// Only one seat is asked: the lowest-numbered other seat with an option.
// When it passes, the seat after the discarder draws.
void OfferDiscardFourSeat(int32_t discarder) {
  if (!IsSeat(discarder)) return;
  for (int32_t seat = 1; seat <= 4; ++seat)
    if (seat != discarder) RebuildSeatTileCounts(seat);
  FindCallOptions(SeatAfter(discarder));
  gFourSeat.lastDiscarder = discarder;
  SetRoundResultDiscarder(discarder);
  const CallFlags& offers = gCallOptions.Read(CallOptionsCopy::FOUR_SEAT_TABLE);
  int32_t asked = 0;
  for (int32_t seat = 1; seat <= 4 && asked == 0; ++seat)
    if (seat != discarder && offers.any[seat]) asked = seat;
  if (asked != 0) {
    BroadcastActingSeat(asked);
    BroadcastTurnPhase(TURN_CLAIMS);
  } else {
    BroadcastActingSeat(SeatAfter(discarder));
    BroadcastTurnPhase(TURN_DRAW_NEXT);
  }
  WaitMilliseconds(300);
}

// ---------------------------------------------------------------------------
// 6. Hand hot-spots
// ---------------------------------------------------------------------------

void DrawFourSeatHandButtons() {
  const int32_t m = MeldsShown(MeldCountCopy::FOUR_SEAT_TABLE, 1);
  for (int k = 0; k < HAND_SLOTS; ++k) {
    if (!SlotInHand(k, m)) continue;
    DrawImageButton(kHandButtons, 48 + 34 * k, 37, 545, 48, 3 + k);
    Shown(3 + k);
  }
  constexpr int kDrawnX[5] = {562, 442, 322, 202, 82};
  constexpr int kDrawnSpotX[5] = {558, 438, 318, 198, 78};
  DrawSmallTile(gCurrentTile.Read(CurrentTileCopy::FOUR_SEAT_TURN), 545, kDrawnX[m]);
  DrawImageButton(kHandButtons, kDrawnSpotX[m], 34, 545, 48, DISCARD_DRAWN_TILE_SLOT);
  Shown(DISCARD_DRAWN_TILE_SLOT);
  const int x = FrameInput.mouseX;
  const int y = FrameInput.mouseY;
  const bool inHand = x >= 50 && x <= 600 && y >= 540 && y <= 590;
  const bool inMenu = x >= 650 && x <= 800 && y >= 230 && y <= 600;
  if (!inHand && !inMenu) PointerOffButtons();
}

void DrawSideSeatHandButtons(int32_t seat) {
  if (seat < 2 || seat > 4) return;
  constexpr int kSeatTwoY[13] = {500, 473, 446, 419, 392, 365, 338, 311, 284, 257, 230, 207, 176};
  constexpr int kSeatTwoDrawnY[5] = {79, 210, 291, 372, 453};
  constexpr int kSeatThreeDrawnX[5] = {102, 204, 306, 408, 510};
  constexpr int kSeatFourDrawnY[5] = {453, 372, 291, 210, 129};
  const int32_t m = MeldsShown(MeldCountCopy::FOUR_SEAT_TABLE, seat);
  const TileCode current = gCurrentTile.Read(CurrentTileCopy::FOUR_SEAT_TURN);
  for (int k = 0; k < HAND_SLOTS; ++k) {
    if (!SlotInHand(k, m)) continue;
    if (seat == 2) DrawImageButton(kHandButtons, 600, 39, kSeatTwoY[k], 27, 3 + k);
    if (seat == 3) DrawImageButton(kHandButtons, 550 - 34 * k, 34, 5, 48, 3 + k);
    if (seat == 4) DrawImageButton(kHandButtons, 5, 39, 82 + 27 * k, 27, 3 + k);
    Shown(3 + k);
  }
  if (seat == 2) {
    DrawSmallTileRight(current, kSeatTwoDrawnY[m], 600);
    DrawImageButton(kHandButtons, 600, 39, kSeatTwoDrawnY[m], 27, DISCARD_DRAWN_TILE_SLOT);
  } else if (seat == 3) {
    DrawSmallTileTop(current, 5, kSeatThreeDrawnX[m]);
    DrawImageButton(kHandButtons, kSeatThreeDrawnX[m], 34, 5, 48, DISCARD_DRAWN_TILE_SLOT);
  } else {
    DrawSmallTileLeft(current, kSeatFourDrawnY[m], 5);
    DrawImageButton(kHandButtons, 5, 39, kSeatFourDrawnY[m], 27, DISCARD_DRAWN_TILE_SLOT);
  }
  Shown(DISCARD_DRAWN_TILE_SLOT);
}
