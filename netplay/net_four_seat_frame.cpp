// The four-seat network engine: one frame of a hand, the local player's
// draw, turn menu, claim menu and discard after a call, and every other
// seat's moves applied to this side's four-seat table.
//
// Every peer keeps every hand exactly. The dealt wall is the same on all;
// a turn that begins with a wall draw advances the read position once on
// every peer (the mover when it draws, the others when its first move of
// the turn arrives); kan replacements come from the dead wall. So each
// discard can name the tile drawn before it and every receiver checks it.
// The host decides the claims on every discard and ends the hand at the
// 70th discard, as the offline table does.
//
// Sections
//   1. Records and small helpers
//   2. Moves applied to the table (any seat)
//   3. The host's offers after a discard
//   4. The local menus: draw, turn, claim, discard after a call
//   5. Moves received
//   6. The frame, the hand start and the trace
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/input_poll.h"
#include "frame/sound_playback.h"
#include "match/balloons.h"
#include "match/four_seat_play.h"
#include "match/hand_end_link.h"
#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "netplay/net_checks.h"
#include "netplay/net_four_seat.h"
#include "netplay/net_refusals.h"
#include "netplay/net_match.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/furiten.h"
#include "rules/hand_analysis.h"
#include "rules/kan.h"
#include "rules/match_state.h"
#include "rules/net_fields.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

namespace {

// ---------------------------------------------------------------------------
// 1. Records and small helpers
// ---------------------------------------------------------------------------

constexpr int32_t kCallSheet = 201;
constexpr int32_t kLastDiscard = 70;  // the offline table's end of the wall

struct EngineRecord {
  // The network seat whose turn began with a wall draw that this side takes
  // when that seat's first move of the turn arrives.
  int32_t pendingDraw = 0;
  // The network seat whose turn is under way (it drew, or called), and
  // whether it came by a chi, pon or kan call: only then does its discard
  // name no drawn tile.
  int32_t mover = 0;
  uint8_t called = 0;
  uint8_t offersReady = 0;  // the turn menu's offers are computed for this draw
};
EngineRecord gEngine;

TileCode Current() { return gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD); }
int32_t Discards() { return gDiscardCount.Read(DiscardCountCopy::FOUR_SEAT_TABLE); }
bool Autoplay() { return NetAutoplay.on && NetAutoplay.fourSeatChoice != nullptr; }

void SetTurn(int32_t seat, int32_t phase) {
  NetFourSeatTurn.seatToMove = seat;
  NetFourSeatTurn.phase = phase;
  BroadcastTurnPhase(phase);
}

void CountMove() {
  if (++NetTwoSeat.moveCounter >= 99) NetTwoSeat.moveCounter = 1;
}

// A move that does not fit this side's copy of the table: the copies have
// parted, and playing on would show each player a different game. The log
// names the check the move failed.
void Refuse(NetRefusal check, int32_t seat) {
  WriteLog("network: move %d from seat %d does not fit: %s; the match ends",
           static_cast<int>(gParsedFields.shortValues[0]), static_cast<int>(seat), NetRefusalText(check));
  SendCloseNotice(NET_LINK_INTERNAL);
}

// A declared win of the table seat on `tile`: its hand as this side keeps
// it must be complete with the tile, as this side's menus would offer it.
bool WinCompletes(int32_t table, TileCode tile) {
  std::array<int32_t, HAND_SLOTS> concealed{};
  const int32_t last = GetLastConcealedIndex(table);
  for (int i = 0; i <= last; ++i) concealed[static_cast<size_t>(i)] = gSeatHands.fourSeat[table][i];
  return NetWinCompletes(concealed.data(), last + 1, MeldsShown(MeldCountCopy::FOUR_SEAT_TABLE, table), PlainCode(tile));
}

void RecomputeSeatWaits(int32_t table) {
  // The wait rows are written for the acting seat.
  BroadcastActingSeat(table);
  LoadTestHand(table);
  RecomputeWaits();
}

// The table seat's concealed tiles, with its drawn tile when it has one, as
// counts by code.
std::array<int32_t, TILE_COUNT_CELLS> HeldCounts(int32_t table, bool withCurrent) {
  std::array<int32_t, TILE_COUNT_CELLS> c{};
  const auto& hand = gSeatHands.fourSeat[table];
  for (int i = 0; i <= GetLastConcealedIndex(table); ++i)
    if (IsPlainTile(PlainCode(hand[i]))) ++c[static_cast<size_t>(PlainCode(hand[i]))];
  if (withCurrent && IsPlainTile(PlainCode(Current()))) ++c[static_cast<size_t>(PlainCode(Current()))];
  return c;
}

bool HasPonOf(int32_t table, TileCode tile) {
  for (int32_t m = 1; m <= MeldsShown(MeldCountCopy::FOUR_SEAT_TABLE, table); ++m) {
    const auto& s = gMelds.tiles[table][m];
    if (s[4] == 0 && PlainCode(s[1]) == tile && PlainCode(s[2]) == tile && PlainCode(s[3]) == tile) return true;
  }
  return false;
}

// A kan the seat may make on its own turn: four held, or a pon and the
// fourth held.
bool KanFits(int32_t table, TileCode tile) {
  if (!IsPlainTile(tile) || gRoundRecord.kansMade >= MAX_KANS_PER_HAND) return false;
  const auto held = HeldCounts(table, true);
  return held[static_cast<size_t>(tile)] == 4 || (held[static_cast<size_t>(tile)] >= 1 && HasPonOf(table, tile));
}

// ---------------------------------------------------------------------------
// 2. Moves applied to the table
// ---------------------------------------------------------------------------

// The seat's turn began with a wall draw this side has not taken yet.
void MirrorWallDraw(int32_t seat) {
  if (gEngine.pendingDraw != seat) return;
  gEngine.pendingDraw = 0;
  gEngine.mover = seat;
  gEngine.called = 0;
  const int32_t table = NetTableSeatOf(seat);
  // Ippatsu lasts until the riichi seat's second own draw, on every copy.
  if (gYakuInputs.ippatsu[table] && --gYakuInputs.ippatsuCountdown[table] <= 0) gYakuInputs.ippatsu[table] = 0;
  TakeWallTile();
}

void DeclareRiichiOnce(int32_t table) {
  if (InRiichi(table)) return;
  SetSeatRiichi(table, 1);
  const int32_t place = gTableRivers.fourSeatCount[table];
  gTwoSeatHand.riichiDiscardIndex[table] = place;
  gFuritenModule.riichiDiscardNumber[table] = place;
  if (place == 1) gYakuInputs.doubleRiichi[table] = 1;
  PlaySoundEffect(10);
}

// What every side records after any seat's discard.
void AfterDiscard(int32_t seat, TileCode tile, bool riichi) {
  const int32_t table = NetTableSeatOf(seat);
  SetLastDiscard(tile);
  gOfferedTile.Broadcast(PlainCode(tile));
  gFourSeat.lastDiscarder = table;
  SetRoundResultDiscarder(table);
  if (riichi) DeclareRiichiOnce(table);
  SortFourSeatHand(table);
  RecomputeSeatWaits(table);
  gEngine.pendingDraw = seat % 4 + 1;
  NetClaimTable.discarder = seat;
  NetClaimTable.offered = PlainCode(tile);
  NetClaimTable.claimExecuted = 0;
}

// The discarded tile comes from the seat's hand, its drawn place taking
// the slot, or is the drawn tile itself.
bool TakeFromHand(int32_t table, TileCode tile) {
  if (Current() == tile) return true;
  auto& hand = gSeatHands.fourSeat[table];
  for (int i = 0; i <= GetLastConcealedIndex(table); ++i) {
    if (hand[i] != tile) continue;
    hand[i] = Current();
    return true;
  }
  return false;
}

// Another seat's discard: `drawn` is the tile it drew this turn, 0 after a
// call.
// A move of the seat on its own turn: its draw is due, or its turn is
// under way.
bool SeatsTurn(int32_t seat) {
  return NetMatchState == NET_MATCH_PLAY_FOUR_SEAT && (gEngine.pendingDraw == seat || gEngine.mover == seat);
}

// The check the discard fails, or none once it is on the table.
NetRefusal ApplyOtherDiscard(int32_t seat, TileCode tile, TileCode drawn, bool riichi) {
  const int32_t table = NetTableSeatOf(seat);
  if (table < 2) return NET_REFUSAL_DISCARD_OF_OWN_SEAT;
  if (!IsWallTile(tile)) return NET_REFUSAL_NOT_A_TILE;
  if (!SeatsTurn(seat)) return NET_REFUSAL_OUT_OF_TURN;
  // Only the discard after a call names no drawn tile.
  const bool afterCall = gEngine.pendingDraw != seat && gEngine.called;
  if (drawn == 0 && !afterCall) return NET_REFUSAL_NO_DRAWN_TILE;
  if (drawn != 0) {
    MirrorWallDraw(seat);
    if (Current() != drawn) return NET_REFUSAL_WRONG_DRAWN_TILE;
  }
  if (!TakeFromHand(table, tile)) return NET_REFUSAL_TILE_NOT_IN_HAND;
  SetNetReceivedDiscard(tile);
  if (ApplyRemoteDiscardFourSeat(table) == 0) return NET_REFUSAL_RIVER_FULL;
  AfterDiscard(seat, tile, riichi);
  return NET_REFUSAL_NONE;
}

// A kan of another seat on its own turn; `replacement` is the tile it took
// from the dead wall.
// The check the kan fails, or none once it is on the table.
NetRefusal ApplyOtherKan(int32_t seat, TileCode kanTile, TileCode replacement) {
  const int32_t table = NetTableSeatOf(seat);
  if (table < 2) return NET_REFUSAL_KAN_OF_OWN_SEAT;
  if (!SeatsTurn(seat)) return NET_REFUSAL_OUT_OF_TURN;
  MirrorWallDraw(seat);
  if (!KanFits(table, kanTile)) return NET_REFUSAL_KAN_CANNOT_BE_MADE;
  const int32_t phase = NetFourSeatTurn.phase;
  BroadcastTurnPhase(TURN_OWN_DRAWN);
  CountSeatTilesForKan(table);
  gKanModule.kanTile = kanTile;
  DeclareKan(table);
  // No claim is offered on a kan: a robbing scan must not stand.
  gYakuInputs.chankan = 0;
  ClearCallFlags();
  BroadcastTurnPhase(phase);
  if (Current() != replacement) return NET_REFUSAL_WRONG_REPLACEMENT;
  SortFourSeatHand(table);
  RecomputeSeatWaits(table);
  PlaySoundEffect(11);
  FrameInput.hoveredButton = 0;
  return NET_REFUSAL_NONE;
}

}  // namespace

// ---------------------------------------------------------------------------
// 6 (part). The trace
// ---------------------------------------------------------------------------

void TraceFourSeatTable(const char* what) {
  if (NetAutoplay.trace == nullptr) return;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s st=%d move=%d ph=%d | read=%d disc=%d kans=%d sticks=%d honba=%d",
                what,
                static_cast<int>(NetMatchState), static_cast<int>(NetFourSeatTurn.seatToMove),
                static_cast<int>(NetFourSeatTurn.phase), static_cast<int>(GetReadPosition()),
                static_cast<int>(Discards()), static_cast<int>(gRoundRecord.kansMade),
                static_cast<int>(gRiichiSticks.Read(StickCopy::FOUR_SEAT_TABLE)),
                static_cast<int>(gHonba.Read(StickCopy::FOUR_SEAT_TABLE)));
  std::string line = buf;
  // By network seat, so every peer's line reads the same.
  for (int32_t seat = 1; seat <= 4; ++seat) {
    const int32_t t = NetTableSeatOf(seat);
    std::vector<TileCode> hand;
    for (int i = 0; i <= GetLastConcealedIndex(t); ++i) hand.push_back(PlainCode(gSeatHands.fourSeat[t][i]));
    std::sort(hand.begin(), hand.end());
    line += ' ';
    line += std::to_string(seat);
    line += ":h=";
    for (TileCode c : hand) line += std::to_string(c) + ".";
    line += " m=";
    for (int32_t m = 1; m <= MeldsShown(MeldCountCopy::FOUR_SEAT_TABLE, t); ++m) {
      for (int k = 1; k <= 4; ++k) line += std::to_string(PlainCode(gMelds.tiles[t][m][k])) + ".";
      line += "/";
    }
    line += " r=";
    const auto& river = gTableRivers.fourSeat.Read(FourSeatRiverCopy::FOUR_SEAT_RIVERS)[t];
    for (int k = 1; k <= gTableRivers.fourSeatCount[t] && k < FOUR_SEAT_RIVER_LEN; ++k)
      line += std::to_string(river[k]) + ".";
    line += " ri=" + std::to_string(InRiichi(t) ? 1 : 0);
    line += " s=" + std::to_string(gScores.Read(ScoresCopy::SCORE_DIGITS)[t]);
  }
  NetAutoplay.trace(line.c_str());
}

namespace {

// ---------------------------------------------------------------------------
// 3. The host's offers after a discard
// ---------------------------------------------------------------------------

// Which seats may call on the discard of `seat`, and with what. A seat in
// riichi may only win.
void FindOffers(int32_t seat, NetFourSeatDiscard& d) {
  for (int32_t s = 1; s <= 4; ++s)
    if (s != seat) RebuildSeatTileCounts(s);
  BroadcastActingSeat(seat);
  FindCallOptions(seat % 4 + 1);
  CallFlags f = gCallOptions.Read(CallOptionsCopy::FOUR_SEAT_TABLE);
  for (int32_t s = 1; s <= 4; ++s) {
    if (!InRiichi(s)) continue;
    f.chi[s] = f.pon[s] = f.kan[s] = 0;
    f.any[s] = f.ron[s];
  }
  gCallOptions.Broadcast(f);
  for (int32_t s = 1; s <= 4; ++s) {
    if (s == seat || !f.any[s]) continue;
    d.owed[s] = 1;
    if (s >= 2) d.options[s] = EncodeNetCallOptions(s);
  }
}

// Host: a discard of network seat `seat` (already on the table) goes out to
// the clients; the claims open, or the turn passes, or at the wall's end the
// hand is over.
void HostOffer(int32_t seat, TileCode tile, TileCode drawn, bool riichi) {
  NetFourSeatDiscard d;
  d.discarder = seat;
  d.tile = PlainCode(tile);
  d.counter = NetTwoSeat.moveCounter;
  d.drawn = drawn;
  d.riichi = riichi ? 1 : 0;
  d.place = gTableRivers.fourSeatCount[seat];
  d.last = Discards() >= kLastDiscard ? 1 : 0;
  if (!d.last) FindOffers(seat, d);
  SendFourSeatDiscard(d);
  if (d.last) {
    NetFourSeatTurn.drawFlag = 1;
    SetTurn(0, TURN_DRAW_NEXT);
    return;
  }
  // Nobody may call: the turn has passed already.
  if (!NetClaimTable.open) return;
  // The host answers in its own menu when it may call, else it waits.
  SetTurn(d.owed[1] ? NET_ROLE_HOST : 0, TURN_CLAIMS);
}

void HostTurnTo(int32_t seat) { SetTurn(seat, TURN_DRAW_NEXT); }

bool HostWinCompletes(int32_t seat, TileCode tile) { return WinCompletes(NetTableSeatOf(seat), tile); }

const int32_t* HostHandOf(int32_t seat) {
  static std::array<int32_t, TILE_COUNT_CELLS> counts{};
  counts = HeldCounts(seat, false);
  return counts.data();
}

// A claim carried out on this side; every side traces it.
void ExecuteClaim() {
  const int32_t claimant = NetClaimTable.winningSlot;
  const int32_t kind = NetClaimTable.winningKind;
  // The host's own tsumo reaches a client as a win of seat 1, judged here
  // on this side's copy of the host's hand as the host judges a client's.
  if (kind == NET_CLAIM_WIN && !IsHost()) {
    MirrorWallDraw(NET_ROLE_HOST);
    if (!WinCompletes(NetTableSeatOf(NET_ROLE_HOST), Current())) return Refuse(NET_REFUSAL_INCOMPLETE_WIN, NET_ROLE_HOST);
  }
  gEngine.pendingDraw = 0;
  BroadcastTurnPhase(TURN_CLAIMS);
  ExecuteFourSeatClaim();
  if (kind == NET_CLAIM_WIN) return;
  gEngine.mover = claimant;
  gEngine.called = 1;
  if (NetRole != claimant) SetTurn(claimant, TURN_AFTER_CALL);
  BroadcastTurnPhase(TURN_AFTER_CALL);
  ClearCallFlags();
  TraceFourSeatTable("move");
}

// ---------------------------------------------------------------------------
// 4. The local menus
// ---------------------------------------------------------------------------

// Sends this side's discard (already on the table): the host offers it, a
// client tells the host.
void SendOwnDiscard(TileCode tile, TileCode drawn, bool riichi) {
  if (IsHost()) {
    HostOffer(NET_ROLE_HOST, tile, drawn, riichi);
    return;
  }
  NetShortMessage = NetShortMessageRecord{};
  NetShortMessage.f[0] = PlainCode(tile);
  NetShortMessage.f[1] = NetTwoSeat.moveCounter;
  if (riichi) {
    NetShortMessage.code = NET_FOUR_CLIENT_RIICHI_DISCARD;
    NetShortMessage.f[2] = gTableRivers.fourSeatCount[1];
    NetShortMessage.f[3] = NetRole;
    NetShortMessage.f[4] = drawn;
  } else {
    NetShortMessage.code = NET_FOUR_DISCARD_SEAT2 + NetRole - 2;
    NetShortMessage.f[2] = drawn;
  }
  SendShortMessage();
  // The host answers with the next turn, a call or a claim to make.
  SetTurn(NetRole % 4 + 1, TURN_DRAW_NEXT);
}

void FinishOwnDiscard(TileCode drawn, bool riichi) {
  const TileCode tile = gRoundRecord.lastDiscard;
  PlaySoundEffect(14);
  AfterDiscard(NetRole, tile, riichi);
  TraceFourSeatTable("move");
  SendOwnDiscard(tile, drawn, riichi);
  FrameInput.hoveredButton = 0;
}

// A discard from the hovered slot; a refused one sends nothing. The
// computer's choice may have declared riichi on the way: riichiBefore is
// the seat's riichi before the choice was made.
void OwnDiscard(bool afterCall, bool riichiBefore) {
  const TileCode drawn = afterCall ? 0 : PlainCode(Current());
  if (DiscardOwnTileNet() == 0) return;
  FinishOwnDiscard(drawn, !riichiBefore && InRiichi(1));
}

// The autoplay's kan: four held, else a pon with its fourth held.
TileCode AutoKanTile() {
  for (TileCode c : ALL_TILE_KINDS)
    if (KanFits(1, c)) return c;
  return 0;
}

void OwnKan() {
  const int32_t kansBefore = gRoundRecord.kansMade;
  BroadcastTurnPhase(TURN_OWN_DRAWN);
  MarkKanCandidates(1);
  if (Autoplay()) {
    const TileCode tile = AutoKanTile();
    if (tile == 0) return;
    gKanModule.kanTile = tile;
    gFourSeat.netKanTile = tile;
    DeclareKan(1);
    SortFourSeatHand(1);
  } else {
    gFourSeat.choiceMode = 1;
    ChooseKanTileFourSeat();
  }
  BroadcastActingSeat(1);
  gYakuInputs.chankan = 0;
  ClearCallFlags();
  BroadcastTurnPhase(TURN_OWN_DRAWN);
  if (gRoundRecord.kansMade == kansBefore) {
    // Not offered again this turn: a kan that cannot be made would come back
    // every frame.
    gNetFourSeatTurnOffers.kan = 0;
    return;
  }
  // The replacement tile is a draw of its own: its offers are new.
  gEngine.offersReady = 0;
  RecomputeSeatWaits(1);
  PlaySoundEffect(11);
  TraceFourSeatTable("move");
  NetShortMessage = NetShortMessageRecord{};
  NetShortMessage.f[0] = PlainCode(gFourSeat.netKanTile);
  NetShortMessage.f[1] = PlainCode(Current());
  if (IsHost()) {
    NetShortMessage.code = NET_FOUR_HOST_KAN;
  } else {
    NetShortMessage.code = NET_FOUR_CLIENT_KAN;
    NetShortMessage.f[2] = NetRole;
  }
  SendShortMessage();
}

void OwnRiichi() {
  const TileCode drawn = PlainCode(Current());
  const int32_t riverBefore = gTableRivers.fourSeatCount[1];
  gFourSeat.lastDiscarder = 1;
  MarkRiichiDiscards();
  if (Autoplay()) {
    const bool riichiBefore = InRiichi(1);
    FrameInput.hoveredButton = NetAutoplay.fourSeatChoice(NET_MENU_RIICHI_DISCARD);
    if (riichiBefore || !InRiichi(1)) {
      SetSeatRiichi(1, 1);
      const int32_t place = riverBefore + 1;
      gTwoSeatHand.riichiDiscardIndex[1] = place;
      gFuritenModule.riichiDiscardNumber[1] = place;
      if (place == 1) gYakuInputs.doubleRiichi[1] = 1;
    }
    if (DiscardOwnTileNet() == 0) return;
  } else {
    gFourSeat.choiceMode = 1;
    ChooseRiichiDiscardFourSeat();
    if (gTableRivers.fourSeatCount[1] == riverBefore) return;  // cancelled, or the window closed
  }
  PlaySoundEffect(10);
  FinishOwnDiscard(drawn, true);
}

void OwnTsumo() {
  if (IsHost()) {
    DeclareTsumoFourSeat(1);
    NetFourSeatTurn.winFlag = 1;
    NetShortMessage = NetShortMessageRecord{};
    NetShortMessage.code = NET_FOUR_CLAIM;
    NetShortMessage.f[0] = NET_CALL_WIN;
    NetShortMessage.f[1] = NET_ROLE_HOST;
    SendShortMessage();
    return;
  }
  NetShortMessage = NetShortMessageRecord{};
  NetShortMessage.code = NET_FOUR_TSUMO_SEAT2 + NetRole - 2;
  NetShortMessage.f[0] = PlainCode(Current());
  SendShortMessage();
  NetFourSeatTurn.winFlag = 1;
  SetTurn(NET_ROLE_HOST, TURN_OWN_DRAWN);
}

void RunNetDrawPhase() {
  // The host's draw result ends the hand; nobody draws past the wall.
  if (Discards() >= kLastDiscard) return;
  gEngine.offersReady = 0;
  gEngine.pendingDraw = NetRole;
  MirrorWallDraw(NetRole);
  SetSeatExpression(1, 9);
  BroadcastActingSeat(1);
  SetTurn(NetRole, TURN_OWN_DRAWN);
  FrameInput.hoveredButton = 0;
}

void ShowButton(int32_t id, int x, int width, int y, int srcY) {
  DrawSheetButton(kCallSheet, x, width, y, srcY, 40, id);
  gShownButtons[static_cast<size_t>(id)] = 1;
}

}  // namespace

// Input and buttons of the turn menu; the keyboard cursor runs over 0..27.
void DrawNetTurnMenu() {
  StartSeatTurnInput();
  if (!gEngine.offersReady) {
    BroadcastActingSeat(1);
    CheckDrawOptions();
    if (InRiichi(1)) gNetFourSeatTurnOffers.riichi = 0;
    gEngine.offersReady = 1;
  }
  if (gNetFourSeatTurnOffers.kan) ShowButton(BUTTON_KAN, 710, 90, 470, 120);
  if (gNetFourSeatTurnOffers.tsumo) ShowButton(BUTTON_TSUMO, 710, 90, 510, 38);
  if (gNetFourSeatTurnOffers.riichi) ShowButton(BUTTON_RIICHI, 710, 90, 550, 0);
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
}

// Input and buttons of the claim menu from table seat 1's claim flags; with
// no button to show, or on a right click, the answer is a pass.
void DrawNetClaimMenu() {
  StartClaimMenuInput();
  int32_t& h = FrameInput.hoveredButton;
  const CallFlags& o = gCallOptions.Read(CallOptionsCopy::FOUR_SEAT_TABLE);
  bool shown = false;
  if (o.ron[1]) ShowButton(CLAIM_RON, 700, 94, 400, 80), shown = true;
  if (o.chi[1]) ShowButton(CLAIM_CHI, 700, 94, 440, 200), shown = true;
  if (o.pon[1]) ShowButton(CLAIM_PON, 700, 94, 480, 160), shown = true;
  if (o.kan[1]) ShowButton(CLAIM_KAN, 700, 94, 520, 120), shown = true;
  if (shown) ShowButton(CLAIM_PASS, 700, 94, 560, 240);
  if (!shown || FrameInput.event == INPUT_RIGHT_CLICK) {
    h = CLAIM_PASS;
    FrameInput.event = INPUT_CONFIRM;
  }
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
}

namespace {

void RunNetTurnMenu() {
  const bool riichiBefore = InRiichi(1);
  gFourSeat.choiceMode = 1;
  BroadcastActingSeat(1);
  DrawNetTurnMenu();
  if (Autoplay()) {
    FrameInput.hoveredButton = NetAutoplay.fourSeatChoice(NET_MENU_TURN);
    FrameInput.event = INPUT_CONFIRM;
  }
  const int32_t id = FrameInput.hoveredButton;
  if (FrameInput.event != INPUT_CONFIRM || id < 3 || id > BUTTON_TSUMO) return;
  if (!Autoplay() && !gShownButtons[static_cast<size_t>(id)]) return;
  if (id == BUTTON_KAN && !gNetFourSeatTurnOffers.kan) return;
  if (id == BUTTON_TSUMO && !gNetFourSeatTurnOffers.tsumo && !NetAutoplay.forgeWins) return;
  if (id == BUTTON_RIICHI && !gNetFourSeatTurnOffers.riichi) return;
  CountMove();
  switch (id) {
    case BUTTON_KAN: OwnKan(); break;
    case BUTTON_RIICHI: OwnRiichi(); break;
    case BUTTON_TSUMO: OwnTsumo(); break;
    default: OwnDiscard(false, riichiBefore); break;
  }
  WaitMilliseconds(300);
}

// The run a chi takes, lowest tile first; 0 when the choice was cancelled.
TileCode ChooseChiRun() {
  FindChiPartners(1);
  gFourSeat.chiRunStart = 0;
  if (Autoplay()) {
    std::array<TileCode, 3> run = {PlainCode(gOfferedTile.Read(OfferedTileCopy::CALL_OPTIONS)),
                                   PlainCode(gChiPartners.first), PlainCode(gChiPartners.second)};
    std::sort(run.begin(), run.end());
    if (IsNumberTile(run[0]) && run[1] == run[0] + 1 && run[2] == run[0] + 2) gFourSeat.chiRunStart = run[0];
  } else {
    gFourSeat.choiceMode = 2;
    ChooseChiPartnersFourSeat();
  }
  BroadcastActingSeat(1);
  return gFourSeat.chiRunStart;
}

// The local answer on a discard: a client sends it to the host; the host
// puts it into its own claim table. Either then waits for the decision.
void RunNetClaimMenu() {
  BroadcastActingSeat(1);
  DrawNetClaimMenu();
  const CallFlags o = gCallOptions.Read(CallOptionsCopy::FOUR_SEAT_TABLE);
  if (Autoplay()) {
    int32_t choice = NetAutoplay.fourSeatChoice(NET_MENU_CLAIM);
    const bool offered = (choice == CLAIM_CHI && o.chi[1]) || (choice == CLAIM_PON && o.pon[1]) ||
                         (choice == CLAIM_KAN && o.kan[1]) ||
                         (choice == CLAIM_RON && (o.ron[1] || NetAutoplay.forgeWins));
    if (!offered) choice = CLAIM_PASS;
    FrameInput.hoveredButton = choice;
    FrameInput.event = INPUT_CONFIRM;
  }
  int32_t id = FrameInput.hoveredButton;
  if (FrameInput.event != INPUT_CONFIRM || id < CLAIM_CHI || id > CLAIM_PASS) return;
  if (!Autoplay() && id != CLAIM_PASS && !gShownButtons[static_cast<size_t>(id)]) return;
  CountMove();
  const TileCode offered = PlainCode(gRoundRecord.lastDiscard);
  int32_t f[5] = {NET_CALL_PASS, NetRole, 0, 0, 0};
  switch (id) {
    case CLAIM_CHI: {
      const TileCode start = ChooseChiRun();
      if (start != 0) {
        f[0] = NET_CALL_CHI;
        f[1] = start;
        f[2] = start + 1;
        f[3] = start + 2;
        f[4] = NetRole;
      }
      break;
    }
    case CLAIM_PON: f[0] = NET_CALL_PON, f[2] = offered; break;
    case CLAIM_KAN: f[0] = NET_CALL_KAN, f[2] = offered; break;
    case CLAIM_RON: f[0] = NET_CALL_WIN; break;
    default: break;
  }
  ClearCallFlags();
  FrameInput.hoveredButton = 0;
  FrameInput.event = INPUT_NONE;
  if (IsHost()) {
    // Leave the menu first: the answer may settle the claims at once.
    SetTurn(0, TURN_CLAIMS);
    // An answer the table will not take is a pass: the claims must not wait
    // on the host for ever.
    if (!TakeFourSeatClaim(NET_ROLE_HOST, f, HostHandOf(NET_ROLE_HOST))) {
      const int32_t pass[5] = {NET_CALL_PASS, NET_ROLE_HOST, 0, 0, 0};
      TakeFourSeatClaim(NET_ROLE_HOST, pass, nullptr);
    }
    return;
  }
  NetShortMessage = NetShortMessageRecord{};
  NetShortMessage.code = NET_FOUR_CLAIM;
  for (int i = 0; i < 5; ++i) NetShortMessage.f[i] = f[i];
  SendShortMessage();
  // A win answer ends the hand for this side; the host's result follows.
  if (f[0] == NET_CALL_WIN) NetFourSeatTurn.winFlag = 1;
  SetTurn(NET_ROLE_HOST, TURN_CLAIMS);
}

void RunNetDiscardAfterCall() {
  const bool riichiBefore = InRiichi(1);
  BroadcastActingSeat(1);
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  MoveTurnCursor(16);
  DrawFourSeatHandButtons();
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (Autoplay()) {
    FrameInput.hoveredButton = NetAutoplay.fourSeatChoice(NET_MENU_AFTER_CALL);
    FrameInput.event = INPUT_CONFIRM;
  }
  const int32_t id = FrameInput.hoveredButton;
  if (FrameInput.event != INPUT_CONFIRM || id < 3 || id > DISCARD_DRAWN_TILE_SLOT) return;
  if (!Autoplay() && !gShownButtons[static_cast<size_t>(id)]) return;
  CountMove();
  OwnDiscard(true, riichiBefore);
  WaitMilliseconds(300);
}

// ---------------------------------------------------------------------------
// 5. Moves received
// ---------------------------------------------------------------------------

// Host: a client's discard, applied, offered and passed on.
void HostTakesDiscard(int32_t seat, TileCode tile, TileCode drawn, bool riichi) {
  if (const NetRefusal misfit = ApplyOtherDiscard(seat, tile, drawn, riichi)) return Refuse(misfit, seat);
  TraceFourSeatTable("move");
  HostOffer(seat, tile, drawn, riichi);
}

// Client: a discard passed on by the host; a callable one opens the claim
// menu, any other waits for the turn the host gives.
void ClientTakesDiscard(int32_t seat, TileCode tile, TileCode drawn, bool riichi, int32_t options) {
  if (const NetRefusal misfit = ApplyOtherDiscard(seat, tile, drawn, riichi)) return Refuse(misfit, seat);
  TraceFourSeatTable("move");
  ClearCallFlags();
  if (options != 0) {
    DecodeFourSeatCallOptions(options);
    SetTurn(NetRole, TURN_CLAIMS);
  } else {
    SetTurn(0, TURN_DRAW_NEXT);
  }
  FrameInput.hoveredButton = 0;
}

void TakeKan(int32_t seat, TileCode kanTile, TileCode replacement) {
  if (const NetRefusal misfit = ApplyOtherKan(seat, kanTile, replacement)) return Refuse(misfit, seat);
  TraceFourSeatTable("move");
  if (!IsHost()) return;
  // The other two clients learn of it as sent.
  for (int32_t s = 2; s <= 4; ++s) {
    if (s == seat) continue;
    int32_t* r = NetSeatRecord[s];
    std::fill(r, r + NET_SEAT_RECORD_VALUES, 0);
    r[0] = NET_FOUR_CLIENT_KAN;
    r[1] = kanTile;
    r[2] = replacement;
    r[3] = seat;
    SendSeatRecord(s);
  }
}

// Host: a client's win on its own draw, judged whole before anything is
// paid: the turn, the drawn tile, then the hand.
void TakeTsumo(int32_t seat, TileCode tile) {
  const int32_t table = NetTableSeatOf(seat);
  if (!SeatsTurn(seat)) return Refuse(NET_REFUSAL_OUT_OF_TURN, seat);
  if (table < 2) return Refuse(NET_REFUSAL_TSUMO_OF_OWN_SEAT, seat);
  MirrorWallDraw(seat);
  if (Current() != tile) return Refuse(NET_REFUSAL_WRONG_DRAWN_TILE, seat);
  if (!WinCompletes(table, tile)) return Refuse(NET_REFUSAL_INCOMPLETE_WIN, seat);
  DeclareTsumoFourSeat(table);
  NetFourSeatTurn.winFlag = 1;
}

void ApplyFourSeatMove() {
  const auto& v = gParsedFields.shortValues;
  const int32_t code = v[0];
  switch (code) {
    case NET_FOUR_HOST_RIICHI_DISCARD:
    case NET_FOUR_HOST_DISCARD:
      ClientTakesDiscard(NET_ROLE_HOST, v[1], v[3], code == NET_FOUR_HOST_RIICHI_DISCARD, 0);
      break;
    case NET_FOUR_HOST_DISCARD_CALLABLE:
    case NET_FOUR_HOST_RIICHI_CALLABLE:
      ClientTakesDiscard(v[4], v[1], v[3], code == NET_FOUR_HOST_RIICHI_CALLABLE, v[2]);
      break;
    case NET_FOUR_DISCARD_SEAT2:
    case NET_FOUR_DISCARD_SEAT2 + 1:
    case NET_FOUR_DISCARD_SEAT2 + 2:
      if (IsHost()) HostTakesDiscard(code - NET_FOUR_DISCARD_SEAT2 + 2, v[1], v[3], false);
      else ClientTakesDiscard(code - NET_FOUR_DISCARD_SEAT2 + 2, v[1], v[3], false, 0);
      break;
    case NET_FOUR_CLIENT_RIICHI_DISCARD:
      if (IsHost()) HostTakesDiscard(v[4], v[1], v[5], true);
      else ClientTakesDiscard(v[4], v[1], v[5], true, 0);
      break;
    case NET_FOUR_HOST_KAN:
      TakeKan(NET_ROLE_HOST, v[1], v[2]);
      break;
    case NET_FOUR_CLIENT_KAN:
      TakeKan(v[3], v[1], v[2]);
      break;
    case NET_FOUR_TSUMO_SEAT2:
    case NET_FOUR_TSUMO_SEAT2 + 1:
    case NET_FOUR_TSUMO_SEAT2 + 2:
      if (IsHost()) TakeTsumo(code - NET_FOUR_TSUMO_SEAT2 + 2, v[1]);
      break;
    default:
      break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 6. The frame and the hand start
// ---------------------------------------------------------------------------

void DecodeFourSeatCallOptions(int32_t value) {
  bool chi = false, pon = false, kan = false, win = false;
  if (!NetCallOptionFlags(value, chi, pon, kan, win)) return;
  CallFlags f = gCallOptions.Read(CallOptionsCopy::FOUR_SEAT_TABLE);
  if (chi) f.chi[1] = 1;
  if (pon) f.pon[1] = 1;
  if (kan) f.kan[1] = 1;
  if (win) f.ron[1] = 1;
  f.any[1] = 1;
  gCallOptions.Broadcast(f);
}

void InstallFourSeatEngine() {
  NetClaimActions.execute = ExecuteClaim;
  NetClaimActions.turnTo = HostTurnTo;
  NetClaimActions.handOf = HostHandOf;
  NetClaimActions.winCompletes = HostWinCompletes;
  NetFourSeatMoves.apply = ApplyFourSeatMove;
}

void RunFourSeatNetFrame() {
  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  DrawFourSeatTable();
  gShownButtons.fill(0);
  const NetFourSeatTurnRecord& turn = NetFourSeatTurn;
  const bool local = turn.seatToMove == NetRole && !turn.winFlag && !turn.drawFlag;
  // The local screen of the phase, or one message from the others; a phase
  // outside 1..4 does neither.
  void (*screen)() = nullptr;
  switch (turn.phase) {
    case TURN_OWN_DRAWN: screen = RunNetTurnMenu; break;
    case TURN_CLAIMS: screen = RunNetClaimMenu; break;
    case TURN_AFTER_CALL: screen = RunNetDiscardAfterCall; break;
    case TURN_DRAW_NEXT: screen = RunNetDrawPhase; break;
    default: break;
  }
  const bool read = screen != nullptr && !local;
  if (screen != nullptr) {
    if (local) screen();
    else ReceiveNetMessage();
  }
  DrawMouseCursor();
  // A frame that read the link has serviced it: what arrives while it draws
  // waits for the next frame's read, as what arrives between frames does.
  HoldNetFrameService(read);
  PresentMatchFrame();
  HoldNetFrameService(false);
  // A result applied inside this frame has moved the state on already.
  if (NetMatchState == NET_MATCH_PLAY_FOUR_SEAT) {
    if (turn.winFlag) NetMatchState = NET_MATCH_HAND_WON;
    // After the won test: a hand both won and exhausted in one frame is a draw.
    if (turn.drawFlag) NetMatchState = NET_MATCH_EXHAUSTED;
  }
  // No service run of its own here: the frame has serviced the link once,
  // and a second run straight after only pays the socket again for nothing.
}

void StartNetFourSeatHand() {
  gEngine = EngineRecord{};
  // The host draws first, whoever the dealer is; every other side takes
  // that draw when the host's first move arrives.
  gEngine.pendingDraw = NET_ROLE_HOST;
  NetFourSeatTurn.winFlag = 0;
  NetFourSeatTurn.drawFlag = 0;
  NetClaimTable = NetClaimTableRecord{};
  gNetFourSeatTurnOffers = TurnOffers{};
  ClearCallFlags();
  BroadcastActingSeat(NetTableSeatOf(NET_ROLE_HOST));
  SetTurn(NET_ROLE_HOST, TURN_DRAW_NEXT);
}
