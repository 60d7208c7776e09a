// The network match scene: one step of NetMatchState per call, the deal,
// join and state messages, the hand-end messages, and the way out.
//
// Sections
//   1. Records and hooks
//   2. Match start, deal and join
//   3. Hand-end messages
//   4. Leaving
//   5. The steps and RunNetMatchScene
#include "netplay/net_match.h"

#include <cstring>
#include <string>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/asset_catalogues.h"
#include "frame/effects.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "match/balloons.h"
#include "match/dice_and_cutins.h"
#include "match/four_seat_play.h"
#include "match/hand_end_link.h"
#include "match/items.h"
#include "match/skills.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "match/read_ahead.h"
#include "match/result_panel.h"
#include "match/round_result.h"
#include "match/two_seat_play.h"
#include "match/win_result.h"
#include "netplay/net_checks.h"
#include "netplay/net_four_seat.h"
#include "netplay/net_refusals.h"
#include "netplay/net_setup.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "rules/furiten.h"
#include "frame/exhaustive_draw.h"
#include "frame/final_standings.h"
#include "frame/progression.h"
#include "rules/hand_analysis.h"
#include "rules/net_fields.h"
#include "rules/points.h"
#include "rules/random_wall.h"
#include "rules/rules_hooks.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"
#include "story/story_match.h"

NetMatchFlagsRecord NetMatchFlags;
TileCode NetDealWall[WALL_TILES] = {};
NetAutoplayRecord NetAutoplay;

namespace {

// ---------------------------------------------------------------------------
// 1. Records and hooks
// ---------------------------------------------------------------------------

constexpr int32_t kNoticeMs = 3000;
constexpr int32_t kRejoinWaitMs = 3000;
constexpr int32_t kDealBackButton = 19;

int32_t Now() { return GetTickMilliseconds(0); }

// Two seats leave seat 3's points in the deal free: they carry the host's
// character.
constexpr int kDealHostCharacter = 138;
// A client that chose no character plays as this one.
constexpr int32_t kUnchosenClientCharacter = 2;

int32_t OwnNetCharacter() {
  const int32_t character = gSeatCharacter.Read(SeatCharacterCopy::ROUND_RESULT)[1];
  return character > 0 ? character : kUnchosenClientCharacter;
}

// The received deal, kept until the state that takes it.
int32_t gDeal[NET_DEAL_COUNT - 1] = {};
// This step's state when it began, to tell when a step has moved it.
int32_t gEnteredState = 0;
uint8_t gRematch = 0;
// Of four: this side has sent its join (a client) and waits, at the match
// start, until it knows every seat's character.
uint8_t gAwaitingSeatCharacters = 0;

bool AllFourAskedNextRound() {
  for (int32_t seat = 1; seat <= 4; ++seat)
    if (!NetMatchFlags.seatAskedNextRound[seat]) return false;
  return true;
}

// The host of four: the characters of network seats 1..4 (its table seats).
void SendCharacterListNow() {
  const SeatInts& c = gSeatCharacter.Read(SeatCharacterCopy::NET_MATCH);
  const int32_t characters[5] = {0, c[1], c[2], c[3], c[4]};
  SendSeatCharacterList(characters);
}

// A four-seat match: the host is the hub. Its ready after a result carries
// the character list; a client's goes to the host with its fields 0, and
// the host, whom nothing waits on, takes it and goes on. A rematch goes
// out from the host only once all four have asked.
void SendFourSeatCodeForRules(int32_t code) {
  if (code == NET_PEER_READY) {
    if (IsHost()) {
      SendCharacterListNow();
    } else if (NetAutoplay.on && NetAutoplay.sendClientReady) {
      NetAutoplay.sendClientReady();  // a test's stand-in for another peer's ready
    } else {
      NetShortMessage = NetShortMessageRecord{};
      SendShortMessageCode(NET_PEER_READY);
    }
    return;
  }
  if (code == NET_NEXT_ROUND) {
    NetMatchFlags.askedNextRound = 1;
    if (IsHost()) {
      NetMatchFlags.seatAskedNextRound[NET_ROLE_HOST] = 1;
      return;
    }
  }
  SendShortMessageCode(code);
}

// The rules engine's sends: a rematch request is this side's ask.
void SendCodeForRules(int32_t code) {
  if (NetFourSeatFlag) {
    SendFourSeatCodeForRules(code);
    return;
  }
  if (code == NET_NEXT_ROUND) NetMatchFlags.askedNextRound = 1;
  SendShortMessageCode(code);
}

// A new four-seat match once all four asked: the host tells every client
// and deals it at the match start; a client follows the host's word.
void StartFourSeatRematchWhenAgreed() {
  if (NetMatchState != NET_MATCH_FINAL_STANDINGS || !NetMatchFlags.askedNextRound) return;
  if (IsHost()) {
    if (!AllFourAskedNextRound()) return;
    SendShortMessageCode(NET_NEXT_ROUND);
  } else if (!NetMatchFlags.peerAskedNextRound) {
    return;
  }
  NetMatchFlags.askedNextRound = 0;
  NetMatchFlags.peerAskedNextRound = 0;
  for (uint8_t& asked : NetMatchFlags.seatAskedNextRound) asked = 0;
  gRematch = 1;
  gAwaitingSeatCharacters = 0;
  NetMatchState = NET_MATCH_START_FOUR_SEAT;
}

// The rules engine's receive: a message, then what the waits watch. Both
// sides asked for a rematch: a new match. The link ended: every wait is
// released and the match leaves.
void ReceiveForRules() {
  ReceiveNetMessage();
  if (NetFourSeatFlag) {
    StartFourSeatRematchWhenAgreed();
  } else if (NetMatchFlags.askedNextRound && NetMatchFlags.peerAskedNextRound &&
             NetMatchState == NET_MATCH_FINAL_STANDINGS) {
    NetMatchFlags.askedNextRound = 0;
    NetMatchFlags.peerAskedNextRound = 0;
    gRematch = 1;
    NetMatchState = NET_MATCH_START_TWO_SEAT;
  }
  if (NetLinkHasEnded()) {
    gRoundResult.peerDone = 1;
    gExhaustiveDraw.peerConfirmed = 1;
    NetMatchState = NET_MATCH_TO_TITLE;
  }
}

void SetOutgoingDiscard(TileCode tile) { NetShortMessage.f[0] = PlainCode(tile); }

void SetNetGameFlags(uint8_t on) {
  gTwoSeatHand.netGame = on;
  gHandEndFlags.netGame = on;
  gRoundResult.netGame = on;
  gExhaustiveDraw.netGame = on;
  gStandings.netGame = on;
}

void StoreDeal() {
  for (int i = 0; i < NET_DEAL_COUNT - 1; ++i) gDeal[i] = gParsedFields.deal[static_cast<size_t>(i)];
  NetMatchFlags.dealReceived = 1;
}

void HandleState() { ApplyNetStateMessage(); }

// ---------------------------------------------------------------------------
// 2. Match start, deal and join
// ---------------------------------------------------------------------------

void SetDice(int32_t die1, int32_t die2) {
  gDealerDice.values = {die1, die2};
  gDealerDice.faces = {die1 + 1, die2 + 1};
  gDealerDice.sum = die1 + die2;
}

void TakeWall(const int32_t* slots) {
  for (int slot = 0; slot < WALL_TILES; ++slot) {
    NetDealWall[slot] = slots[slot];
    gMasterWall[static_cast<size_t>(slot)] = slots[slot];
  }
  BroadcastMasterWall();
}

void ApplyDeal() {
  NetMatchFlags.dealReceived = 0;
  TakeWall(gDeal);
  NetRole = gDeal[143];
  if (NetFourSeatFlag) {
    // Points and dealer are the host's network seats, turned to this side's
    // table seats.
    for (int32_t seat = 1; seat <= 4; ++seat) {
      BroadcastSeatScore(gDeal[135 + seat], NetTableSeatOf(seat));
      SplitScoreDigits(NetTableSeatOf(seat));
    }
    BroadcastDealerSeat(NetTableSeatOf(gDeal[142]));
  } else {
    // The host's seat 1 is this side's seat 2.
    BroadcastSeatScore(gDeal[137], 1);
    BroadcastSeatScore(gDeal[136], 2);
    SplitScoreDigits(1);
    SplitScoreDigits(2);
    BroadcastDealerSeat(gDeal[142] == 1 ? 2 : 1);
    // The table's portraits: the host's character as its deal names it, and
    // this side's own as its join announces it.
    if (gDeal[kDealHostCharacter] != 0) BroadcastSeatCharacter(gDeal[kDealHostCharacter], 2);
    BroadcastSeatCharacter(OwnNetCharacter(), 1);
  }
  SetDice(gDeal[140], gDeal[141]);
  FrameInput.hoveredButton = 0;
}

// A page with back while the deal, or the others, are awaited.
void DrawDealWait(const char* text = "ホストの配牌を待っています") {
  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  if (ImageHandleOf(79) == 0) LoadCatalogueImage(79);
  DrawPicture(0, 0, ImageHandleOf(79), 1);
  DrawTextWithFont(40, 470, text, MakeColorValue(255, 255, 255), FontSet.panelFont);
  DrawImageButton(0, 720, 75, 570, 30, kDealBackButton);
  DrawMouseCursor();
  PresentFrame();
}

void SendJoinOnce() {
  if (IsHost() || NetMatchFlags.joinSentThisHand) return;
  BuildNetJoinMessage();
  SendMediumMessage();
  NetMatchFlags.joinSentThisHand = 1;
}

// ---------------------------------------------------------------------------
// 4. Leaving
// ---------------------------------------------------------------------------

void DrawLeaveNotice() {
  const char* text = NetLink.ended == NET_LINK_PEER_LEFT ? "相手が対局を離れました" : "相手との通信が途絶えました";
  DrawTextWithFont(200, 280, text, MakeColorValue(255, 255, 255), FontSet.panelFont);
}

// The link ended on its own (a give-up or the peer's notice): a notice for
// three seconds, then the title. The three seconds count from the notice's
// first frame being up, and the title comes a frame later at the soonest:
// a first frame that took longer than the notice stays (a machine too busy
// to run this side for a while, whatever state the link ended in) would
// otherwise go to the title in that very frame, the notice never seen.
void RunLeaveNotice() {
  const bool first = !NetMatchFlags.leaving;
  NetMatchFlags.leaving = 1;
  ClearDrawTarget(nullptr);
  DrawLeaveNotice();
  PresentFrame();
  if (first) {
    if (NetAutoplay.leaveNoticeShown != nullptr) NetAutoplay.leaveNoticeShown();
    NetMatchFlags.noticeUntilMs = Now() + kNoticeMs;
    return;
  }
  if (Now() >= NetMatchFlags.noticeUntilMs) LeaveNetMatch();
}

// ---------------------------------------------------------------------------
// 5. The steps
// ---------------------------------------------------------------------------

// The item code acts as the host or a client of a network match.
void SetItemRole() {
  MatchItemState.netMatch = 1;
  MatchItemState.netHost = IsHost() ? 1 : 0;
}

void StartStep() {
  // A network match is never a story match.
  MatchItemState.owned[ITEM_OWNED_STORY_MATCH] = 0;
  SetItemRole();
  NetMatchFlags.itemsDone = 0;
  NetMatchFlags.joinSentThisHand = 0;
  if (gRematch) {
    gRematch = 0;
    BeginMatchRecords(MatchWay::NETWORK);
    NetMatchFlags.joinedOnce = 0;
    if (IsHost()) {
      InitNetMatch();
      DealNetRound();
    } else {
      ReceiveNetDeal();
      if (NetMatchState != NET_MATCH_START_TWO_SEAT) return;
    }
  }
  SendJoinOnce();
  ClearWaitsAndTenpai();
  ClearDiscardCounts();
  LoadNetEffectsWhileReceiving();
  StartTwoSeatMatch();
  CutInsEnabled = 1;
  // The story's match flag belongs to story matches only.
  gMatchProgress.storyStartedFlag = 0;
  // The deal's dice and dealer stand; the roll only shows them.
  SetUpDeadWall();
  // The roll, the table and the item screen after it are read and decoded
  // on the workers while the screen before stays up.
  ReadTableAheadWhileShown(SEAT_MODE_TWO, true, true);
  RollDiceTwoSeat();
  NetMatchState = NET_MATCH_HAND_START;
}

// The next deal is in, and with it the next round's label: the wait before
// the hand shows the table as that hand begins, the last hand's rivers,
// melds and tiles gone, so the label never stands over another hand.
void ShowNextHandOnTable() {
  ResetTwoSeatHandState();
  gTableRivers.twoSeatCount[1] = 0;
  gTableRivers.twoSeatCount[2] = 0;
  const int32_t own = IsHost() ? 0 : 13;
  const int32_t peer = IsHost() ? 13 : 0;
  for (int k = 0; k < HAND_SLOTS; ++k) {
    gSeatHands.twoSeat[1][k] = NetDealWall[own + k];
    gSeatHands.twoSeat[2][k] = NetDealWall[peer + k];
  }
  SortTwoSeatHand(1);
  SortTwoSeatHand(2);
  SetUpDeadWall();
}

void RejoinStep() {
  if (gEnteredState != NET_MATCH_REJOIN_TWO_SEAT) {
    NetMatchFlags.stateEnteredMs = Now();
    NetMatchFlags.itemsDone = 0;
    NetMatchFlags.joinSentThisHand = 0;
    ShowNextHandOnTable();
  }
  SendJoinOnce();
  ClearWaitsAndTenpai();
  ClearDiscardCounts();
  ClearDrawTarget(nullptr);
  DrawTwoSeatTable();
  PresentFrame();
  if (Now() - NetMatchFlags.stateEnteredMs >= kRejoinWaitMs) NetMatchState = NET_MATCH_HAND_START;
}

void HandStartStep() {
  PlayOpponentMusic();
  SetNetGameFlags(1);
  BroadcastPresetDealFlag(0);
  ResetTwoSeatHandState();
  BroadcastSeatMode(SEAT_MODE_TWO);
  BroadcastDiscardCount(0);
  gRoundRecord.discardCount = SeatInts{};
  gRoundRecord.kansMade = 0;
  gTableRivers.twoSeatCount[1] = 0;
  gTableRivers.twoSeatCount[2] = 0;
  gHandEndFlags.netWallExhausted = 0;
  gHandEndFlags.netNearEnd = 0;
  SetWallReadStart();
  // Each hand opens on both default faces: repeating the last expression set
  // would give both portraits one seat's pose (a draw or riichi of the last
  // hand, or of an offline match), a pose the other character may lack.
  gBalloons.expression = 0;
  SetSeatExpression(1, 4);
  SetSeatExpression(2, 4);
  const int32_t own = IsHost() ? 0 : 13;
  const int32_t peer = IsHost() ? 13 : 0;
  for (int k = 0; k < HAND_SLOTS; ++k) {
    gSeatHands.twoSeat[1][k] = NetDealWall[own + k];
    gSeatHands.twoSeat[2][k] = NetDealWall[peer + k];
  }
  SortAndAnalyzeTwoSeatHands();
  SetUpDeadWall();
  SplitScoreDigits(1);
  SplitScoreDigits(2);
  gRoundResult.peerDone = 0;
  gExhaustiveDraw.peerConfirmed = 0;
  StartNetTwoSeatHand();
  NetMatchState = NET_MATCH_INTRO;
  TraceNetTable("hand");
}

void IntroStep() {
  for (int32_t id : {6, 27, 265, 266, 286}) LoadCatalogueImage(id);
  SetItemRole();
  PrepareItemScreen();
  ItemScreenPage = 1;
  PlayBgm(2);
  NetMatchState = NET_MATCH_ITEMS;
}

// The item screen; its confirm sends this side's item messages and
// NET_ITEMS_DONE and moves on to the wait. The test-only autoplay chooses
// what its script names, else nothing.
void ItemsStep() {
  if (NetAutoplay.on) {
    if (NetAutoplay.chooseItems != nullptr) NetAutoplay.chooseItems(MatchItemState.chosen.data());
    ApplyChosenItems();
  } else {
    RunItemScreenFrame();
  }
}

void WaitItemsStep() {
  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  DrawTwoSeatTable();
  ReceiveNetMessage();
  if (NetMatchFlags.itemsDone) {
    // The host redeals when either side's items changed the start hands;
    // its state message brings the client's table along.
    if (IsHost() && NetMatchFlags.redeal) {
      RedealAfterNetworkItems();
      NetMatchFlags.redeal = 0;
    }
    FrameInput.hoveredButton = 0;
    FrameInput.event = INPUT_NONE;
    NetMatchState = NET_MATCH_PLAY_TWO_SEAT;
  }
  DrawMouseCursor();
  PresentFrame();
}

// Test-only: what the win result shows, the same on both sides of two: the
// first dora indicator and the yaku list.
void TraceShownResult() {
  if (NetAutoplay.trace == nullptr || NetFourSeatFlag) return;
  std::string line = "shown ind=" + std::to_string(gDoraIndicators.Read(DoraIndicatorCopy::ROUND_RESULT)[0]) + " yaku=";
  const YakuListValue& list = gYakuList.Read(YakuListCopy::ROUND_RESULT);
  for (int32_t y : list)
    if (y != 0) line += std::to_string(y) + ".";
  line += " points=" + std::to_string(gRoundResult.pointsWon);
  NetAutoplay.trace(line.c_str());
}

void HandWonStep() {
  CountWinningHandTiles();
  DetectYaku();
  TilesFaceUp = 1;
  for (int32_t id : {191, 212, 213}) LoadCatalogueImage(id);
  gRoundResult.netGame = 1;
  if (!IsHost()) {
    // The table stays up, face up, until the host's result moves this side.
    if (NetFourSeatFlag) {
      ClearDrawTarget(nullptr);
      DrawFourSeatTable();
      PresentMatchFrame();
    }
    ReceiveNetMessage();
    return;
  }
  // Every declared win is judged as on the offline tables, a client's
  // included: a void one goes out as the penalty, with the false-win entry
  // heading its list, and both sides show the penalty panel.
  // The penalty is paid as a self-draw whatever was declared: what was
  // declared travels as the discarder, none for a tsumo.
  const bool declaredTsumo = gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT) == 1;
  if (IsFalseWin()) {
    PrepareFalseWinResult();
  } else {
    ComputeHandPoints();
    PrepareWinResult();
  }
  TraceShownResult();
  int32_t message[NET_MEDIUM_VALUES] = {};
  PackWinResultMessage(message, true);
  // A tsumo has no discarder, whichever seat discarded last. (The payments
  // and counts are this hand's alone: the result starts each hand empty
  // and a false win sets the penalty alone.)
  if (declaredTsumo) message[41] = 0;
  std::memcpy(NetMediumBuffer, message, sizeof NetMediumBuffer);
  SendMediumMessage();
  NetMatchState = NET_MATCH_WIN_RESULT;
}

void WinResultStep() {
  if (gRoundResult.penaltyShown == 1) {
    RunFalseWinResult();
  } else {
    RunWinResult();
  }
  FrameInput.hoveredButton = 0;
  if (NetMatchState == NET_MATCH_WIN_RESULT || NetMatchState == NET_MATCH_HAND_START)
    NetMatchState = NET_MATCH_END_TEST;
}

// A client of four waits here for the host's draw result: its own end of
// the wall does not know the others' tenpai.
void WaitForFourSeatDrawResult() {
  ClearDrawTarget(nullptr);
  DrawFourSeatTable();
  PresentMatchFrame();
  ReceiveNetMessage();
}

void ExhaustedStep() {
  if (NetFourSeatFlag && !IsHost() && !NetMatchFlags.drawResultTaken) {
    WaitForFourSeatDrawResult();
    return;
  }
  NetMatchFlags.drawResultTaken = 0;
  // A client's confirmations belong to the result it took; the host's
  // clients confirm only after this result went out.
  if (IsHost() || !NetFourSeatFlag) gExhaustiveDraw.peerConfirmed = 0;
  if (IsHost()) {
    int32_t message[NET_MEDIUM_VALUES] = {};
    if (NetFourSeatFlag) {
      PackFourSeatDrawResult(message);
    } else {
      PrepareExhaustedHandTwoSeat();
      PackDrawResultMessage(message);
    }
    std::memcpy(NetMediumBuffer, message, sizeof NetMediumBuffer);
    SendMediumMessage();
  }
  PlayBgm(28);
  NetMatchState = NET_MATCH_DRAW_RESULT;
}

void DrawResultStep() {
  TilesFaceUp = 1;
  RunExhaustiveDrawScreen();
  if (NetMatchState == NET_MATCH_HAND_START) NetMatchState = NET_MATCH_END_TEST;
}

void NextDealStep() {
  if (IsHost()) {
    DealNetRound();
  } else {
    ReceiveNetDeal();
    if (NetMatchState != NET_MATCH_NEXT_DEAL) return;
  }
  if (NetFourSeatFlag) {
    NetFourSeatTurn.winFlag = 0;
    NetFourSeatTurn.drawFlag = 0;
    gHandEndFlags.fourSeatHandWon = 0;
    gHandEndFlags.fourSeatWallExhausted = 0;
    gHandEndFlags.netNearEnd = 0;
    NetMatchState = NET_MATCH_HAND_START_FOUR_SEAT;
    return;
  }
  NetTwoSeat.winFlag = 0;
  NetTwoSeat.exhaustedFlag = 0;
  gHandEndFlags.twoSeatNearEnd = 0;
  NetMatchState = NET_MATCH_REJOIN_TWO_SEAT;
}

// A rematch of four begins with a new match's deal: the host deals it, a
// client waits for its own. False while it has not come.
bool TakeFourSeatRematchDeal() {
  if (!gRematch) return true;
  BeginMatchRecords(MatchWay::NETWORK);
  if (IsHost()) {
    InitNetMatch();
    DealNetRound();
  } else {
    ReceiveNetDeal();
    if (NetMatchState != NET_MATCH_START_FOUR_SEAT || NetLinkHasEnded()) return false;
  }
  gRematch = 0;
  return true;
}

void AwaitSeatCharactersStep();

// The four-seat match start: the table in its network mode, this side's
// join, then, once every seat's character is known, the deal's dice shown.
void StartFourSeatStep() {
  MatchItemState.owned[ITEM_OWNED_STORY_MATCH] = 0;
  SetItemRole();
  NetMatchFlags.itemsDone = 0;
  NetMatchFlags.joinSentThisHand = 0;
  InstallFourSeatHooks();
  // The chi choice only reports its run and the engine routes every
  // discard; only the local player's tiles are face up.
  gFourSeat.netChiOnly = 1;
  gFourSeat.netGame = 1;
  gFourSeat.faceUp = SeatBytes{};
  gFourSeat.faceUp[1] = 1;
  gFourSeat.stackedWall = 0;
  gFourSeat.stackedHand = SeatBytes{};
  // An episode's flags would have seats throw their draws.
  gFourSeat.options[TURN_OPTION_EPISODE_MATCH] = 0;
  gFourSeat.episodeMatch = 0;
  SetUpDeadWall();
  // A client's list of the last match is not this one's.
  if (!IsHost()) ResetFourSeatNetMatch();
  SendJoinOnce();
  // A player who never chose a character joins as the default one, and sits
  // as it at its own table too, as the others see it.
  if (!IsHost() && gSeatCharacter.Read(SeatCharacterCopy::ROUND_RESULT)[1] <= 0)
    BroadcastSeatCharacter(OwnNetCharacter(), 1);
  gAwaitingSeatCharacters = 1;
  AwaitSeatCharactersStep();
}

// The match's table is set up only once every seat's character is known
// here: the host must hold each client's join, and a client the host's
// list. A table set up before would show the seats still to come empty, or
// as whoever sat there last, until the list came in the middle of the hand
// (the host reads nothing while its own first turn is open). Until then a
// page with back, one message taken a frame.
void AwaitSeatCharactersStep() {
  if (!SeatCharactersSettled()) {
    FrameInput.event = INPUT_NONE;
    PollInputEvent();
    if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
    DrawDealWait("全員の参加を待っています");
    if (FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton == kDealBackButton) {
      SendCloseNotice(NET_LINK_LEFT);
      NetMatchState = NET_MATCH_TO_TITLE;
      return;
    }
    ReceiveNetMessage();
    if (!SeatCharactersSettled()) return;
  }
  gAwaitingSeatCharacters = 0;
  if (NetAutoplay.trace != nullptr) NetAutoplay.trace("table set up");
  ClearWaitsAndTenpai();
  ClearDiscardCounts();
  LoadNetEffectsWhileReceiving();
  StartFourSeatMatch();
  CutInsEnabled = 1;
  gMatchProgress.storyStartedFlag = 0;
  // The deal's dice and dealer stand; the roll only shows them.
  ReadTableAheadWhileShown(SEAT_MODE_FOUR, false, true);
  RollDiceFourSeat();
  NetMatchState = NET_MATCH_HAND_START_FOUR_SEAT;
}

// Each side places the hand of network seat s, dealt from wall slots
// 13 (s - 1) on, at its own table seat for s.
void FourSeatHandStartStep() {
  InstallFourSeatHooks();
  SetNetGameFlags(1);
  BroadcastPresetDealFlag(0);
  PlayOpponentMusic();
  ResetFourSeatHandState();
  for (int32_t seat = 1; seat <= 4; ++seat) {
    const int32_t table = NetTableSeatOf(seat);
    for (int k = 0; k < HAND_SLOTS; ++k) gSeatHands.fourSeat[table][k] = NetDealWall[13 * (seat - 1) + k];
  }
  SetUpDeadWall();
  StartFourSeatHand();
  SortAndAnalyzeFourSeatHands();
  gRoundResult.peerDone = 0;
  gExhaustiveDraw.peerConfirmed = 0;
  StartNetFourSeatHand();
  NetMatchState = NET_MATCH_PLAY_FOUR_SEAT;
  TraceFourSeatTable("hand");
}

void RunStep() {
  switch (NetMatchState) {
    case NET_MATCH_START_FOUR_SEAT:
      if (gAwaitingSeatCharacters)
        AwaitSeatCharactersStep();
      else if (TakeFourSeatRematchDeal())
        StartFourSeatStep();
      break;
    case NET_MATCH_HAND_START_FOUR_SEAT: FourSeatHandStartStep(); break;
    case NET_MATCH_PLAY_FOUR_SEAT: RunFourSeatNetFrame(); break;
    case NET_MATCH_START_TWO_SEAT: StartStep(); break;
    case NET_MATCH_REJOIN_TWO_SEAT: RejoinStep(); break;
    case NET_MATCH_HAND_START: HandStartStep(); break;
    case NET_MATCH_INTRO: IntroStep(); break;
    case NET_MATCH_ITEMS: ItemsStep(); break;
    case NET_MATCH_WAIT_ITEMS: WaitItemsStep(); break;
    case NET_MATCH_PLAY_TWO_SEAT: RunTwoSeatNetFrame(); break;
    case NET_MATCH_DORA_CHANGE:
      CountResultHandTiles();
      FindDoraChangeTile();
      ApplyDoraChange();
      NetMatchState = NET_MATCH_HAND_WON;
      break;
    case NET_MATCH_HAND_WON: HandWonStep(); break;
    case NET_MATCH_WIN_RESULT: WinResultStep(); break;
    case NET_MATCH_EXHAUSTED: ExhaustedStep(); break;
    case NET_MATCH_DRAW_RESULT: DrawResultStep(); break;
    case NET_MATCH_END_TEST: TestNetMatchEnd(); break;
    case NET_MATCH_NEXT_DEAL: NextDealStep(); break;
    case NET_MATCH_FINAL_STANDINGS: RunFinalStandings(); break;
    case NET_MATCH_TO_TITLE: LeaveNetMatch(); break;
    default: break;
  }
}

}  // namespace

void InstallNetMatchHandlers() {
  NetHandlers.twoSeatShort = HandleTwoSeatShortMessage;
  NetHandlers.fourSeatShort = HandleFourSeatShortMessage;
  InstallFourSeatEngine();
  NetHandlers.medium = HandleNetMediumMessage;
  NetHandlers.stateMessage = HandleState;
  NetHandlers.deal = StoreDeal;
  NetHandlers.startHostMatch = [] {
    InitNetMatch();
    DealNetRound();
  };
  NetHandlers.receiveDeal = ReceiveNetDeal;
  RulesHooks& h = gRulesHooks;
  h.sendShortMessageCode = SendCodeForRules;
  h.receiveNetMessage = ReceiveForRules;
  h.resendPendingMessage = ResendPendingMessage;
  h.setNetTwoSeatTurnOption = SetNetTwoSeatTurnOption;
  h.setOutgoingDiscard = SetOutgoingDiscard;
  h.receivedDiscard = NetReceivedDiscard;
}

bool NetLinkHasEnded() { return NetLink.running && NetLink.ended != NET_LINK_OPEN; }

void InitNetMatch() {
  ResetRoundCounters();
  ResetFourSeatNetMatch();
  BroadcastDealerSeat(1);
  for (int32_t seat = 1; seat <= 4; ++seat) {
    BroadcastSeatScore(MATCH_START_POINTS, seat);
    SplitScoreDigits(seat);
  }
  if (gSeatCharacter.Read(SeatCharacterCopy::ROUND_RESULT)[1] == 0)
    for (int32_t seat = 1; seat <= 4; ++seat) BroadcastSeatCharacter(seat, seat);
}

void DealNetRound() {
  int32_t dice[2] = {GetRandomUpTo(5), GetRandomUpTo(5)};
  ShuffleStandardWall();
  if (NetAutoplay.on && NetAutoplay.deal != nullptr) NetAutoplay.deal(gMasterWall.data(), dice);
  const int32_t die1 = dice[0];
  const int32_t die2 = dice[1];
  SetDice(die1, die2);
  const int32_t dealer = (die1 + die2) % 2 + 1;
  BroadcastDealerSeat(dealer);
  int32_t values[NET_DEAL_COUNT - 1] = {};
  for (int slot = 0; slot < WALL_TILES; ++slot) values[slot] = gMasterWall[static_cast<size_t>(slot)];
  TakeWall(values);
  const SeatInts& scores = gScores.Read(ScoresCopy::SCORE_DIGITS);
  for (int32_t seat = 1; seat <= 4; ++seat) values[135 + seat] = seat <= 2 || NetFourSeatFlag ? scores[seat] : 0;
  // No other message tells a two-seat client whom the host plays.
  if (!NetFourSeatFlag) values[kDealHostCharacter] = gSeatCharacter.Read(SeatCharacterCopy::ROUND_RESULT)[1];
  values[140] = die1;
  values[141] = die2;
  values[142] = dealer;
  // Each client's deal names the network seat it plays.
  for (int32_t slot = 0; slot < (NetFourSeatFlag ? NET_PEER_SLOTS : 1); ++slot) {
    values[143] = slot + 2;
    SendLongValues(slot, values, NET_DEAL_COUNT - 1);
  }
  FrameInput.hoveredButton = 0;
  TraceNetTable("deal");
}

void ReceiveNetDeal() {
  SceneId = SCENE_NET_MATCH;
  const int32_t entered = NetMatchState;
  const int32_t start = Now();
  const bool first = (entered == NET_MATCH_START_TWO_SEAT || entered == NET_MATCH_START_FOUR_SEAT) && !gRematch;
  while (!NetMatchFlags.dealReceived) {
    if (PumpMessages() == -1) return;
    FrameInput.event = INPUT_NONE;
    PollInputEvent();
    if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
    DrawDealWait();
    if (FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton == kDealBackButton) {
      SendCloseNotice(NET_LINK_LEFT);
      NetMatchState = NET_MATCH_TO_TITLE;
      return;
    }
    // Until the first deal the host may still be waiting for other players;
    // it sends its heartbeat meanwhile, so its silence here is a host gone.
    if (NetAutoplay.dealWait != nullptr) NetAutoplay.dealWait();
    ReceiveNetMessage();
    // Standings were called while waiting, or the link gave up.
    if (NetMatchState != entered || NetLinkHasEnded()) return;
    // An early client of four waits out the host's whole accept wait, one
    // time-out for each player still to come.
    if (first && Now() - start > NET_ACCEPT_TIMEOUT_MS * (NetFourSeatFlag ? 3 : 1)) {
      WriteLog("network: no deal came within %d seconds", NET_ACCEPT_TIMEOUT_MS / 1000);
      SendCloseNotice(NET_LINK_SILENT);
      return;
    }
  }
  // The host has dealt: the meeting's connection, kept so far to show it
  // this player was still there, has done its work.
  CloseMeetingConnections();
  ApplyDeal();
  TraceNetTable("deal");
}

void BuildNetJoinMessage() {
  std::memset(NetMediumBuffer, 0, sizeof NetMediumBuffer);
  if (NetRole >= 2 && NetRole <= 4) NetMediumBuffer[0] = NET_JOIN_SEAT2 + NetRole - 2;
  NetMediumBuffer[1] = 1;
  NetMediumBuffer[14] = MATCH_START_POINTS;
  NetMediumBuffer[15] = OwnNetCharacter();
}

void ApplyNetJoinMessage(int32_t seat) {
  if (NetFourSeatFlag) {
    ApplyFourSeatJoin(seat);
    return;
  }
  if (seat != 2) return;
  // A seat's points count only from its first join of the match: a later
  // hand's join would reset the score the hands made.
  if (!NetMatchFlags.joinedOnce) {
    BroadcastSeatScore(NetMediumBuffer[14], 2);
    SplitScoreDigits(2);
    NetMatchFlags.joinedOnce = 1;
  }
  BroadcastSeatCharacter(NetMediumBuffer[15], 2);
}

void SendNetStateMessage(const int32_t* values) { SendLongValues(0, values, NET_STATE_COUNT - 1); }

// Both hands and the rebuilt wall; slot 26 is the tile the others leave over.
void ApplyNetStateMessage() {
  int32_t counts[TILE_COUNT_CELLS] = {};
  for (int k = 0; k < HAND_SLOTS; ++k) {
    gSeatHands.twoSeat[2][k] = gParsedFields.deal[static_cast<size_t>(1 + k)];
    gSeatHands.twoSeat[1][k] = gParsedFields.deal[static_cast<size_t>(14 + k)];
  }
  for (int i = 1; i <= 135; ++i) ++counts[gParsedFields.deal[static_cast<size_t>(i)]];
  for (int slot = 27; slot < WALL_TILES; ++slot) BroadcastWallTile(gParsedFields.deal[static_cast<size_t>(slot)], slot);
  for (TileCode c = 1; c < TILE_COUNT_CELLS; ++c)
    if (IsPlainTile(c) && counts[c] < 4) BroadcastWallTile(c, 26);
  SetUpDeadWall();
}

void LoadNetEffectsWhileReceiving() {
  // The table's three effect animations (19-21), one more frame of one of
  // them a call, the link serviced after it. The match's steps call it once
  // a frame until all three are in: a whole animation loaded when it is
  // first drawn would stop that frame for all its pictures at once, while
  // one picture a frame keeps the table and the link going.
  // A side that draws nothing (the headless test peers) needs no picture
  // ahead of time: what it draws it loads on first use, as ever.
  static int32_t next = 0;
  if (!IsDrawingEnabled() || AreBaseMatchImagesLoaded()) return;
  for (int tries = 0; tries < 3; ++tries) {
    const int32_t set = 19 + (next++ % 3);
    if (EffectReadyFlags[set]) continue;
    LoadNextEffectFrame(set);
    EffectReadyFlags[set] = IsEffectLoaded(set);
    break;
  }
  RunNetService();
}

void LeaveNetMatch() {
  if (!NetLinkHasEnded()) {
    // A quit's last words (the quit, a confirmation) reach a peer that
    // lags behind before the close notice cuts its queue short.
    FlushNetLink();
    SendCloseNotice(NET_LINK_LEFT);
  }
  StopNetLink();
  CloseNetSockets();
  SetNetGameFlags(0);
  gTwoSeatHand.fogReceived = 0;
  NetTwoSeat = NetTwoSeatRecord{};
  NetMatchFlags = NetMatchFlagsRecord{};
  // An offline chi after a network match must register its call again.
  gFourSeat.netChiOnly = 0;
  ResetFourSeatNetMatch();
  gHandEndFlags.fourSeatHandWon = 0;
  gHandEndFlags.fourSeatWallExhausted = 0;
  gHandEndFlags.netNearEnd = 0;
  gHandEndFlags.netWallExhausted = 0;
  gStandings.won = 0;
  MatchItemState.netMatch = 0;
  MatchItemState.netHost = 0;
  // A later offline chi must register again, and the offline table route
  // its own discards.
  gFourSeat.netChiOnly = 0;
  gFourSeat.netGame = 0;
  NetRole = 0;
  NetMatchState = 0;
  NetFourSeatFlag = 0;
  gRematch = 0;
  gAwaitingSeatCharacters = 0;
  SceneId = SCENE_TITLE;
  MenuPageId = MENU_TITLE;
}

// ---------------------------------------------------------------------------
// 3. Hand-end messages
// ---------------------------------------------------------------------------

void HandleNetMediumMessage(int32_t kind) {
  switch (kind) {
    case NET_JOIN_SEAT2:
    case NET_JOIN_SEAT3:
    case NET_JOIN_SEAT4:
      ApplyNetJoinMessage(kind - NET_JOIN_SEAT2 + 2);
      break;
    case NET_WIN_RESULT_KIND:
      if (!IsHost()) ApplyNetWinResult();
      break;
    case NET_DRAW_RESULT_KIND:
      if (!IsHost()) ApplyNetDrawResult();
      break;
    case NET_OWN_HAND:
      ApplyPeerHandSwap();
      break;
    case NET_START_HAND_SWAP:
      NetMatchFlags.redeal = 1;
      ApplyStartHandSwap();
      break;
    default:
      break;
  }
}

namespace {

// The result's winning hand (v1..v13: the concealed tiles, then the melds'
// first three tiles) with the winning tile v39, by the winner's meld count
// on this side's table: complete, as the host's table offered it.
bool ResultHandCompletes(const int32_t* v, int32_t winner) {
  const SeatInts& melds = gMeldCount.Read(NetFourSeatFlag ? MeldCountCopy::FOUR_SEAT_TABLE
                                                          : MeldCountCopy::TWO_SEAT_TABLE);
  const int32_t m = winner >= 1 && winner <= 4 ? melds[winner] : -1;
  if (m < 0 || m > 4) return false;
  return NetWinCompletes(v + 1, 13 - 3 * m, m, v[39]);
}

}  // namespace

// The host's result as this side sees it: the host's seat 1 is seat 2 here.
void ApplyNetWinResult() {
  const int32_t* v = NetMediumBuffer;
  // The result names network seats; this side's table seats follow.
  const int32_t winner = NetFourSeatFlag ? NetTableSeatOf(v[40]) : v[40] == 1 ? 2 : 1;
  const int32_t discarder = NetFourSeatFlag ? NetTableSeatOf(v[41]) : v[41] == 1 ? 2 : (v[41] == 2 ? 1 : 0);
  // A win is paid only on a complete hand, false wins included: a result
  // on any other does not fit, and nothing of it is taken.
  if (!ResultHandCompletes(v, winner)) {
    WriteLog("network: the win result does not fit: %s; the match ends", NetRefusalText(NET_REFUSAL_INCOMPLETE_WIN));
    SendCloseNotice(NET_LINK_INTERNAL);
    return;
  }
  const bool penalty = v[21] == YAKU_TYONBO;
  gWinnerSeat.Broadcast(winner);
  gTsumoFlag.Broadcast(v[38] == 1 ? 1 : 0);
  BroadcastCurrentTile(v[39]);
  SetRoundResultDiscarder(discarder);
  // A penalty is paid as a self-draw, whatever was declared: the cut-in
  // names the declaration, a ron by the discarder it names.
  PlayWinCutIn(winner, penalty ? (discarder == 0 ? 1 : 0) : (v[38] == 1 ? 1 : 0));
  if (NetFourSeatFlag) {
    NetFourSeatTurn.winFlag = 1;
    gHandEndFlags.fourSeatHandWon = 1;
  } else {
    NetTwoSeat.winFlag = 1;
    gHandEndFlags.twoSeatHandWon = 1;
  }
  for (int k = 0; k < RESULT_HAND_ENTRIES; ++k) gRoundResult.winningHand[static_cast<size_t>(k)] = PlainCode(v[1 + k]);
  YakuListValue list{};
  for (int k = 0; k < 10; ++k) list[static_cast<size_t>(k)] = v[21 + k];
  gYakuList.Broadcast(list);
  gRoundResult.pointsWon = v[31];
  gRoundResult.nonDealerShare = v[32];
  gRoundResult.dealerShare = v[33];
  gRoundResult.totalPayment = v[34];
  gRoundResult.yakuhaiCount = v[35];
  gRoundResult.doraCount = v[36];
  gRoundResult.fu = v[37];
  TilesFaceUp = 1;
  gRoundResult.netGame = 1;
  // The winner's dora change, as the host made it for the points: the same
  // winning hand and wall give the same indicator here.
  if (!NetFourSeatFlag && (winner == 1 || winner == 2) && gTwoSeatHand.doraChange[winner]) {
    CountResultHandTiles();
    FindDoraChangeTile();
    ApplyDoraChange();
  }
  // The host found the win void: the same penalty, worked out on this
  // side's seats.
  if (list[0] == YAKU_TYONBO) {
    PrepareFalseWinResult();
  } else {
    PrepareWinResult();
  }
  NetMatchState = NET_MATCH_WIN_RESULT;
  TraceNetTable("result");
  TraceShownResult();
}

void ApplyNetDrawResult() {
  if (NetFourSeatFlag) {
    ApplyFourSeatDrawResult();
    // The host's confirmation of this draw follows its result.
    gExhaustiveDraw.peerConfirmed = 0;
    NetMatchFlags.drawResultTaken = 1;
    NetMatchState = NET_MATCH_EXHAUSTED;
    TraceNetTable("draw");
    return;
  }
  ExhaustiveDrawResult& d = gExhaustiveDraw;
  d.rows[1].fill(0);
  d.rows[2].fill(0);
  for (int k = 0; k <= 15; ++k) d.rows[2][k] = NetMediumBuffer[1 + k];
  for (int k = 0; k <= 14; ++k) d.rows[1][k] = NetMediumBuffer[17 + k];
  d.tenpai[2] = NetMediumBuffer[32] == 1 ? 1 : 0;
  d.tenpai[1] = NetMediumBuffer[33] == 1 ? 1 : 0;
  NetTwoSeat.exhaustedFlag = 1;
  NetMatchState = NET_MATCH_EXHAUSTED;
  TraceNetTable("draw");
}

namespace {

void PassOnToOtherClients(int32_t code, int32_t sender) {
  for (int32_t seat = 2; seat <= 4; ++seat) {
    if (seat == sender) continue;
    NetShortMessage = NetShortMessageRecord{};
    NetShortMessage.code = code;
    SendShortMessageToPeer(seat - 2);
  }
}

}  // namespace

void HandleFourSeatSharedCode(int32_t code) {
  const int32_t sender = NetHandledSender;
  switch (code) {
    case NET_DRAW_CONFIRMED:
      // The host's own confirmation, which this one brings about, tells
      // every client; an echo after it has moved on is nothing.
      if (!IsHost() || NetMatchState == NET_MATCH_DRAW_RESULT) gExhaustiveDraw.peerConfirmed = 1;
      break;
    case NET_GOTO_STANDINGS:
      if (NetMatchState != NET_MATCH_END_TEST && NetMatchState != NET_MATCH_NEXT_DEAL) break;
      NetMatchState = NET_MATCH_FINAL_STANDINGS;
      if (IsHost()) PassOnToOtherClients(code, sender);
      break;
    case NET_NEXT_ROUND:
      if (IsHost()) {
        NetMatchFlags.seatAskedNextRound[sender] = 1;
      } else {
        NetMatchFlags.peerAskedNextRound = 1;
      }
      break;
    case NET_QUIT_TO_TITLE:
      NetMatchState = NET_MATCH_TO_TITLE;
      if (IsHost()) PassOnToOtherClients(code, sender);
      break;
    default:
      break;
  }
}

void ApplyStartHandSwap() {
  for (int i = 1; i <= HAND_SLOTS; ++i)
    if (NetMediumBuffer[i] == 1) gSeatHands.twoSeat[2][i - 1] = NetDealWall[105 + i - 1];
}

// Values 14..26 name the slots the swap exchanged (of the hand before it was
// sorted again): the hand alone cannot tell the peer which wall slots took
// which tiles, and both sides' walls must stay the same. Slots past the
// concealed tiles hold what melds left behind and go as 0.
void SendOwnHandMessage() {
  std::memset(NetMediumBuffer, 0, sizeof NetMediumBuffer);
  NetMediumBuffer[0] = NET_OWN_HAND;
  const int32_t last = GetLastConcealedIndex(1);
  for (int k = 0; k <= last && k < HAND_SLOTS; ++k) {
    NetMediumBuffer[1 + k] = PlainCode(gSeatHands.twoSeat[1][k]);
    NetMediumBuffer[14 + k] = gSkills.exchangeSelected[3 + k] ? 1 : 0;
  }
  SendMediumMessage();
}

void RunNetMatchScene() {
  InstallMatchHooks();
  InstallNetMatchHandlers();
  if (NetLinkHasEnded() && NetLink.ended != NET_LINK_LEFT) {
    RunLeaveNotice();
  } else {
    const int32_t before = NetMatchState;
    RunStep();
    gEnteredState = before;
  }
  if (MatchSubState == MATCH_MAGIC_STONE) {
    ItemScreenPage = 2;
    MatchSubState = MATCH_ITEM_SCREEN;
  }
  if (NetRole != 0 && SceneId == SCENE_NET_MATCH) LoadNetEffectsWhileReceiving();
  if (PumpMessages() == -1) {
    LeaveNetLinkOnQuit();
    SceneId = SCENE_QUIT;
  }
}

// The game's own loop also sees a window's close, between two frames, and
// ends there without this scene's step: the peers are told all the same,
// not left to wait out their silence limit.
void LeaveNetLinkOnQuit() {
  // A host still meeting tells the players it has seated.
  if (NetConnection.accepting) CancelNetMeeting();
  if (NetRole == 0 || !NetLink.running) return;
  if (!NetLinkHasEnded()) {
    WriteLog("network: this side's window was closed and it left the match");
    SendCloseNotice(NET_LINK_LEFT);
  }
  StopNetLink();
  CloseNetSockets();
}
