// The two-seat network engine: one frame of a hand, the local menus that
// send each move, and the handler that applies the peer's moves to this
// side's copy of the table.
//
// Both sides keep the whole table: the local player is table seat 1, the
// peer table seat 2, and the seat to move is a network seat (1 the host).
// Each side draws its own tiles from its copy of the dealt wall and mirrors
// the peer's wall draws, so the read positions agree; every discard names the
// tile drawn before it, so each side keeps the other's hand exactly.
//
// Sections
//   1. Records and small helpers
//   2. Call options: encoder and decoder
//   3. Sending this side's moves
//   4. The local menus: turn, call response, discard after a call, draw
//   5. Applying the peer's moves
//   6. The frame, the one-second wait and the trace
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/sound_playback.h"
#include "match/computer_opponent.h"
#include "match/dice_and_cutins.h"
#include "match/hand_end_link.h"
#include "match/items.h"
#include "match/skills.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/two_seat_play.h"
#include "netplay/net_checks.h"
#include "netplay/net_match.h"
#include "netplay/net_refusals.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/furiten.h"
#include "frame/exhaustive_draw.h"
#include "rules/hand_analysis.h"
#include "rules/kan.h"
#include "rules/match_state.h"
#include "rules/net_fields.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"

NetTwoSeatRecord NetTwoSeat;

namespace {

// ---------------------------------------------------------------------------
// 1. Records and small helpers
// ---------------------------------------------------------------------------

constexpr int32_t kCallSheet = 201;
constexpr int32_t kLastDiscard = 36;  // after it nobody draws or calls

TileCode gReceivedDiscard = 0;

int32_t PeerRole() { return IsHost() ? 2 : NET_ROLE_HOST; }
bool LocalToMove() { return NetTwoSeat.seatToMove == NetRole; }

int32_t Phase() { return gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN); }
TileCode Current() { return gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD); }
bool WallSpent() { return gDiscardCount.Read(DiscardCountCopy::TWO_SEAT_TABLE) >= kLastDiscard; }

// The network seat to move, with the table's acting seat (1 local, 2 peer).
void SetSeatToMove(int32_t role) {
  NetTwoSeat.seatToMove = role;
  BroadcastActingSeat(role == NetRole ? 1 : 2);
}

void PassTurnToPeer() {
  BroadcastTurnPhase(TURN_DRAW_NEXT);
  SetSeatToMove(PeerRole());
  // Unless the peer calls, its turn begins with a wall draw.
  NetTwoSeat.peerWallDrawPending = 1;
}

// The move being applied, as the peer sent it (gTracedMove's code).
int32_t RefusedCode();

// A move that does not fit this side's copy of the table: the log names
// the check it failed, and the close notice ends the match on both sides.
void Refuse(NetRefusal check) {
  WriteLog("network: move %d does not fit: %s (seat to move %d, state %d); the match ends",
           static_cast<int>(RefusedCode()), NetRefusalText(check), static_cast<int>(NetTwoSeat.seatToMove),
           static_cast<int>(NetMatchState));
  SendCloseNotice(NET_LINK_INTERNAL);
}


// The peer's declared win on `tile`: its hand here, as this side keeps it,
// must be complete with the tile, as this side's menus would have offered it.
bool PeerWinCompletes(TileCode tile) {
  std::array<int32_t, HAND_SLOTS> concealed{};
  const int32_t last = GetLastConcealedIndex(2);
  for (int i = 0; i <= last; ++i) concealed[static_cast<size_t>(i)] = gSeatHands.twoSeat[2][i];
  return NetWinCompletes(concealed.data(), last + 1, MeldsShown(MeldCountCopy::TWO_SEAT_TABLE, 2), PlainCode(tile));
}

// The discard counts at which a seat makes its last wall draw of the hand:
// the hand ends with the 36th discard, and between two draws of one seat
// the other discards at least once, so each seat draws at most once at 34
// or 35, and that draw is its last. The host, who draws first, draws at 34
// when no call has shifted the turns, the client at 35.
constexpr int32_t kSeatsLastDrawFrom = kLastDiscard - 2;

// The item draws of the seat to move (table seat 1 here, 2 the peer),
// after its wall draw: the ippatsu stick in riichi takes a wanted tile, the
// last-tile item the winning tile at the seat's own last wall draw. Both
// sides run them on the same hand and wall, so both take the same tile; the
// waits are worked out afresh for the seat, whose acting-seat copy is
// already it.
void TakeItemDraws(int32_t tableSeat) {
  const uint8_t* items = NetTwoSeat.itemEffects[tableSeat == 1 ? NetRole : PeerRole()];
  const bool wanted = items[NET_EFFECT_IPPATSU_STICK] && gTwoSeatHand.riichi[tableSeat];
  const bool last = items[NET_EFFECT_LAST_TILE_WIN] && gDiscardCount.Read(DiscardCountCopy::SKILLS) >= kSeatsLastDrawFrom;
  if (!wanted && !last) return;
  LoadTestHand(tableSeat);
  RecomputeWaits();
  if (wanted) TakeWantedTile(tableSeat);
  if (last) TakeSureWinTile(tableSeat);
}

// A kan's replacement becomes a wanted tile under the kan item; as with the
// draws, both sides work the waits out afresh for the seat that made it.
void TakeKanItemDraw(int32_t tableSeat) {
  if (!NetTwoSeat.itemEffects[tableSeat == 1 ? NetRole : PeerRole()][NET_EFFECT_KAN_WANTED_TILE]) return;
  LoadTestHand(tableSeat);
  RecomputeWaits();
  TakeWantedTile(tableSeat);
}

// The peer's turn began with a wall draw: take the same tile here, with the
// draws its items make.
void MirrorPeerWallDraw() {
  if (!NetTwoSeat.peerWallDrawPending) return;
  NetTwoSeat.peerWallDrawPending = 0;
  TakeWallTile();
  TakeItemDraws(2);
}

// A tile in either river that no call took: what the take-discard skill
// can give.
bool UncalledRiverTile(TileCode tile) {
  for (int32_t seat = 1; seat <= 2; ++seat)
    for (int k = 1; k <= gTableRivers.twoSeatCount[seat] && k < TWO_SEAT_RIVER_LEN; ++k)
      if (gTableRivers.twoSeat[seat][k] == tile) return true;
  return false;
}

// The tile the peer names as drawn must be the one this side's copy gave
// it: the wall's (with its item draws), or a kan's replacement. The one
// other way is the take-discard skill, once a hand, with a tile still lying
// in a river: it then stands in the drawn place.
bool TakePeerDrawnTile(TileCode drawn) {
  MirrorPeerWallDraw();
  if (PlainCode(Current()) == drawn) return true;
  if (NetTwoSeat.peerTookDiscard || !IsPlainTile(drawn) || !UncalledRiverTile(drawn)) return false;
  NetTwoSeat.peerTookDiscard = 1;
  BroadcastCurrentTile(drawn);
  return true;
}

// The discard's tile must be in our copy of the peer's hand or be the tile
// it drew; the hand then holds the drawn tile in its place.
bool TakeTileFromPeerHand(TileCode tile) {
  auto& hand = gSeatHands.twoSeat[2];
  const int32_t last = GetLastConcealedIndex(2);
  const TileCode drawn = Current();
  if (PlainCode(drawn) == tile) return true;
  for (int i = 0; i <= last; ++i) {
    if (PlainCode(hand[i]) != tile) continue;
    hand[i] = drawn;
    SortTwoSeatHand(2);
    return true;
  }
  return false;
}

void MarkOffered(TileCode tile) {
  SetLastDiscard(tile);
  gOfferedTile.Broadcast(PlainCode(tile));
}

void CountMove() {
  if (++NetTwoSeat.moveCounter >= 99) NetTwoSeat.moveCounter = 1;
}


// Table seat 1's counts with the drawn tile, for telling which tile a kan took.
std::array<int32_t, TILE_COUNT_CELLS> OwnCounts() {
  std::array<int32_t, TILE_COUNT_CELLS> c{};
  const auto& hand = gSeatHands.twoSeat[1];
  for (int i = 0; i <= GetLastConcealedIndex(1); ++i)
    if (IsPlainTile(PlainCode(hand[i]))) ++c[static_cast<size_t>(PlainCode(hand[i]))];
  if (IsPlainTile(PlainCode(Current()))) ++c[static_cast<size_t>(PlainCode(Current()))];
  return c;
}

bool CallMade() { return Phase() == TURN_AFTER_CALL; }

// The run a chi just registered for table seat 1: its lowest tile first.
std::array<TileCode, 3> LastRun() {
  const int32_t meld = MeldsShown(MeldCountCopy::TWO_SEAT_TABLE, 1);
  std::array<TileCode, 3> run{};
  for (int k = 0; k < 3; ++k) run[static_cast<size_t>(k)] = PlainCode(gMelds.tiles[1][meld][k + 1]);
  std::sort(run.begin(), run.end());
  return run;
}

// ---------------------------------------------------------------------------
// Test-only scripted moves (NetAutoplay.scripted)
// ---------------------------------------------------------------------------

// The riichi discard's slot and the kan's or chi's tiles a script chose, for
// the step after the menu's button.
int32_t gScriptedSlot = 0;
TileCode gScriptedTiles[2] = {};

NetScriptedMove AskScript(int32_t ask) {
  if (NetAutoplay.scripted == nullptr) return NetScriptedMove{};
  return NetAutoplay.scripted(ask);
}

void RefuseScriptedMove(int32_t ask, const NetScriptedMove& m) {
  if (NetAutoplay.trace == nullptr) return;
  char line[64];
  std::snprintf(line, sizeof line, "refused ask=%d move=%d tile=%d", static_cast<int>(ask), static_cast<int>(m.kind),
                static_cast<int>(m.tiles[0]));
  NetAutoplay.trace(line);
}

// The discard button holding a tile: the drawn tile first (the hand's copy
// stays), else the hand's first copy; 0 when neither holds it.
int32_t SlotHolding(TileCode tile) {
  if (PlainCode(Current()) == tile) return DISCARD_DRAWN_TILE_SLOT;
  const auto& hand = gSeatHands.twoSeat[1];
  for (int i = 0; i <= GetLastConcealedIndex(1); ++i)
    if (PlainCode(hand[i]) == tile) return DISCARD_FIRST_HAND_SLOT + i;
  return 0;
}

// Two partners from the hand that make a run with the offered tile.
bool HandHoldsRunPartners(TileCode a, TileCode b) {
  const TileCode offered = PlainCode(gOfferedTile.Read(OfferedTileCopy::CALL_OPTIONS));
  TileCode run[3] = {a, b, offered};
  std::sort(run, run + 3);
  if (!IsNumberTile(run[0]) || run[1] != run[0] + 1 || run[2] != run[0] + 2) return false;
  const auto& hand = gSeatHands.twoSeat[1];
  int found = -1;
  for (TileCode t : {a, b}) {
    int at = -1;
    for (int i = 0; i <= GetLastConcealedIndex(1) && at < 0; ++i)
      if (i != found && PlainCode(hand[i]) == t) at = i;
    if (at < 0) return false;
    found = at;
  }
  return true;
}

// The turn menu's button for the script's move, else the policy's.
int32_t AutoplayTurnChoice() {
  const NetScriptedMove m = AskScript(NET_ASK_TURN);
  const TileCode t = m.tiles[0];
  switch (m.kind) {
    case NET_SCRIPT_POLICY: return ComputerTurnChoice(1);
    case NET_SCRIPT_DISCARD:
      if (t == 0) return DISCARD_DRAWN_TILE_SLOT;
      if (const int32_t slot = SlotHolding(t)) return slot;
      break;
    case NET_SCRIPT_RIICHI:
      gScriptedSlot = SlotHolding(t);
      if (gScriptedSlot != 0 && gTwoSeatTurnOptions[TURN_OPTION_RIICHI]) return BUTTON_RIICHI;
      break;
    case NET_SCRIPT_KAN:
      gScriptedTiles[0] = t;
      if (gTwoSeatTurnOptions[TURN_OPTION_KAN]) return BUTTON_KAN;
      break;
    case NET_SCRIPT_TSUMO:
      if (gTwoSeatTurnOptions[TURN_OPTION_TSUMO] || NetAutoplay.forgeWins) return BUTTON_TSUMO;
      break;
    default: break;
  }
  RefuseScriptedMove(NET_ASK_TURN, m);
  return ComputerTurnChoice(1);
}

// The claim menu's button for the script's move, else the policy's. Melds
// are barred in riichi and under the peer's fog, as the buttons are.
int32_t AutoplayClaimChoice(bool melds) {
  const CallFlags& o = gCallOptions.Read(CallOptionsCopy::TWO_SEAT_CLAIMS);
  const NetScriptedMove m = AskScript(NET_ASK_CLAIM);
  gScriptedTiles[0] = m.tiles[0];
  gScriptedTiles[1] = m.tiles[1];
  switch (m.kind) {
    case NET_SCRIPT_POLICY: {
      const int32_t id = DecideCpuClaim(1);
      return !melds && id != CLAIM_RON ? CLAIM_PASS : id;
    }
    case NET_SCRIPT_PASS: return CLAIM_PASS;
    case NET_SCRIPT_CHI:
      if (melds && o.chi[1] && (m.tiles[0] == 0 || HandHoldsRunPartners(m.tiles[0], m.tiles[1]))) return CLAIM_CHI;
      break;
    case NET_SCRIPT_PON:
      if (melds && o.pon[1]) return CLAIM_PON;
      break;
    case NET_SCRIPT_CALL_KAN:
      if (melds && o.kan[1]) return CLAIM_KAN;
      break;
    case NET_SCRIPT_RON:
      if (o.ron[1] || NetAutoplay.forgeWins) return CLAIM_RON;
      break;
    default: break;
  }
  RefuseScriptedMove(NET_ASK_CLAIM, m);
  return CLAIM_PASS;
}

// The discard after a call: the script's tile, else the policy's.
int32_t AutoplayDiscardAfterCall() {
  const NetScriptedMove m = AskScript(NET_ASK_AFTER_CALL);
  if (m.kind == NET_SCRIPT_DISCARD) {
    if (const int32_t slot = SlotHolding(m.tiles[0])) return slot;
  }
  if (m.kind != NET_SCRIPT_POLICY) RefuseScriptedMove(NET_ASK_AFTER_CALL, m);
  const int32_t id = ComputerTurnChoice(1);
  return id == BUTTON_TSUMO ? DISCARD_DRAWN_TILE_SLOT : id;
}

// ---------------------------------------------------------------------------
// 3. Sending this side's moves
// ---------------------------------------------------------------------------

// The move a "sent" or "got" trace line names.
std::array<int32_t, 5> gTracedMove{};

int32_t RefusedCode() { return gTracedMove[0]; }

void SendMove(int32_t code, int32_t f1, int32_t f2, int32_t f3, int32_t f4) {
  gTracedMove = {code, f1, f2, f3, f4};
  NetShortMessage = NetShortMessageRecord{};
  NetShortMessage.code = code;
  NetShortMessage.f[0] = f1;
  NetShortMessage.f[1] = f2;
  NetShortMessage.f[2] = f3;
  NetShortMessage.f[3] = f4;
  SendShortMessage();
  ++NetTwoSeat.movesApplied;
  TraceNetTable("sent");
}

// After this side's discard (the river and hand already changed): the
// message by role, riichi and whether the peer may call, then the turn.
void SendOwnDiscard(TileCode tile, TileCode drawn, bool riichi) {
  const TileCode plain = PlainCode(tile);
  // 11 and 66 carry the hand's discard counter, 76 the river's length (its
  // 1 marks a double riichi); the receiver checks both against its copy.
  const int32_t riverLength = GetSeatDiscardCount(1);
  const int32_t handDiscards = gDiscardCount.Read(DiscardCountCopy::TWO_SEAT_TABLE);
  bool answerable = true;  // the host answers every discard of the client's it can call
  if (IsHost()) {
    RebuildSeatTileCounts(2);
    FindCallOptions(2);
    const bool callable = !WallSpent() && gCallOptions.Read(CallOptionsCopy::TWO_SEAT_CLAIMS).any[2] != 0;
    const int32_t options = callable ? EncodeNetCallOptions(2) : 0;
    answerable = callable;
    if (riichi && callable) {
      SendMove(NET_TWO_HOST_RIICHI_CALLABLE, plain, options, riverLength, drawn);
    } else if (riichi) {
      SendMove(NET_TWO_HOST_RIICHI_DISCARD, plain, 0, 0, drawn);
    } else if (callable) {
      SendMove(NET_TWO_HOST_DISCARD_CALLABLE, plain, options, handDiscards, drawn);
    } else if (drawn == 0) {
      SendMove(NET_TWO_DISCARD, plain, NetTwoSeat.moveCounter, 0, 0);
    } else {
      SendMove(NET_TWO_HOST_DISCARD, plain, NetTwoSeat.moveCounter, handDiscards, drawn);
    }
  } else {
    SendMove(NET_TWO_DISCARD, plain, NetTwoSeat.moveCounter, drawn, riichi ? 1 : 0);
  }
  PassTurnToPeer();
  NetTwoSeat.awaitingAnswer = answerable ? 1 : 0;
}

// ---------------------------------------------------------------------------
// 4. The local menus
// ---------------------------------------------------------------------------

void FinishOwnDiscard() {
  SortTwoSeatHand(1);
  LoadTestHand(1);
  RecomputeWaits();
  PlaySoundEffect(14);
}

// A discard from the hovered slot; a refused one sends nothing. The
// computer's choice may have declared riichi on the way: riichiBefore is the
// seat's riichi before the choice was made.
void DiscardFromHovered(bool afterCall, bool riichiBefore) {
  const TileCode drawn = afterCall ? 0 : PlainCode(Current());
  if (DiscardOwnTileNet() == 0) return;
  const TileCode tile = gRoundRecord.lastDiscard;
  FinishOwnDiscard();
  const bool riichi = !riichiBefore && gTwoSeatHand.riichi[1] != 0;
  SendOwnDiscard(tile, drawn, riichi);
  WaitForPeerMessage();
}

void DrawTurnButtons() {
  struct Button { int32_t id, option; int y, srcY; };
  constexpr Button kButtons[] = {{BUTTON_KAN, TURN_OPTION_KAN, 470, 120},
                                 {BUTTON_RIICHI, TURN_OPTION_RIICHI, 550, 0},
                                 {BUTTON_TSUMO, TURN_OPTION_TSUMO, 510, 38}};
  for (const Button& b : kButtons) {
    if (!gTwoSeatTurnOptions[static_cast<size_t>(b.option)]) continue;
    DrawSheetButton(kCallSheet, 710, 90, b.y, b.srcY, 40, b.id);
    gShownButtons[static_cast<size_t>(b.id)] = 1;
  }
  // The skills the items gave: the menu button, then each skill still held
  // once it is open.
  constexpr int32_t kSkillSheet = 299, kSkillMenu = 300;
  if (NetTwoSeat.turnOptions[NET_OPTION_SKILLS]) {
    DrawSheetButton(kSkillSheet, 710, 90, 430, 280, 40, BUTTON_SKILLS);
    gShownButtons[BUTTON_SKILLS] = 1;
  }
  if (!NetTwoSeat.skillMenuOpen) return;
  constexpr Button kSkills[] = {{BUTTON_PEEK, NET_OPTION_PEEK, 330, 0},
                                {BUTTON_NO_EXCHANGE, NET_OPTION_NO_EXCHANGE, 380, 50},
                                {BUTTON_HAND_SWAP_TWO_SEAT, NET_OPTION_HAND_SWAP, 280, 150},
                                {BUTTON_TAKE_DISCARD_TWO_SEAT, NET_OPTION_TAKE_DISCARD, 230, 200}};
  for (const Button& b : kSkills) {
    if (!NetTwoSeat.turnOptions[b.option]) continue;
    DrawSheetButton(kSkillMenu, 710, 100, b.y, b.srcY, 50, b.id);
    gShownButtons[static_cast<size_t>(b.id)] = 1;
  }
}

// The skills of this side's turn. The peer learns of each through the move
// it sends: no exchange by its item effect, the hand swap by the hand
// message, a taken discard by the drawn tile the next move names.
void TraceSkill(const char* line) {
  if (NetAutoplay.trace != nullptr) NetAutoplay.trace(line);
}

void OwnNoExchange() {
  TraceSkill("skill no exchange");
  NetTwoSeat.turnOptions[NET_OPTION_NO_EXCHANGE] = 0;
  SendMove(NET_ITEM_EFFECT, NET_EFFECT_NO_EXCHANGE, 0, 0, 0);
}

void OwnHandSwap() {
  if (NetAutoplay.on) {
    // The test-only autoplay trades its first and last concealed tiles.
    gSkills.exchangeSelected.fill(0);
    gSkills.exchangeSelected[3] = 1;
    gSkills.exchangeSelected[static_cast<size_t>(3 + GetLastConcealedIndex(1))] = 1;
    SwapHandTilesWithWallTwoSeat(1, gSkills.exchangeSelected);
    LoadTestHand(1);
    RecomputeWaits();
  } else {
    OpenHandSwapDialogTwoSeat();
    if (SceneId == SCENE_QUIT) return;
  }
  TraceSkill("skill hand swap");
  NetTwoSeat.turnOptions[NET_OPTION_HAND_SWAP] = 0;
  SendOwnHandMessage();
  ++NetTwoSeat.movesApplied;
  gTracedMove = {NET_OWN_HAND, 0, 0, 0, 0};
  TraceNetTable("sent");
}

// The test-only autoplay takes the peer's last discard unless it was called.
TileCode AutoplayTakeableDiscard() {
  const int32_t n = gTableRivers.twoSeatCount[2];
  const TileCode t = n >= 1 && n < TWO_SEAT_RIVER_LEN ? gTableRivers.twoSeat[2][n] : 0;
  return IsPlainTile(t) ? t : 0;
}

void OwnTakeDiscard() {
  if (!NetAutoplay.on) return OpenTakeDiscardDialogTwoSeat();
  const TileCode t = AutoplayTakeableDiscard();
  if (t == 0) return;
  TakeRiverTile(t);
  TraceSkill("skill take discard");
}

// Test-only: the autoplay fires each skill it holds as soon as it can, and
// peeks once a move (the peek is never used up).
int32_t AutoplaySkillChoice() {
  static int32_t peekedAtMove = -1;
  const auto& o = NetTwoSeat.turnOptions;
  if (!NetAutoplay.skills || !o[NET_OPTION_SKILLS]) return 0;
  if (!NetTwoSeat.skillMenuOpen) return BUTTON_SKILLS;
  if (o[NET_OPTION_NO_EXCHANGE]) return BUTTON_NO_EXCHANGE;
  if (o[NET_OPTION_PEEK] && peekedAtMove != NetTwoSeat.movesApplied) {
    peekedAtMove = NetTwoSeat.movesApplied;
    return BUTTON_PEEK;
  }
  if (o[NET_OPTION_HAND_SWAP]) return BUTTON_HAND_SWAP_TWO_SEAT;
  if (o[NET_OPTION_TAKE_DISCARD] && AutoplayTakeableDiscard() != 0) return BUTTON_TAKE_DISCARD_TWO_SEAT;
  return 0;
}


void OwnKan() {
  const TileCode before = PlainCode(Current());
  const auto countsBefore = OwnCounts();
  const int32_t kansBefore = gRoundRecord.kansMade;
  gTwoSeatTurnOptions[TURN_OPTION_OFFERS_READY] = 0;
  gTwoSeatTurnOptions[TURN_OPTION_KAN] = 0;
  MarkKanCandidates(1);
  if (NetAutoplay.on) {
    if (!DeclareKanOfTileTwoSeat(gScriptedTiles[0])) RefuseScriptedMove(NET_ASK_TURN, {NET_SCRIPT_KAN, {gScriptedTiles[0], 0}});
  } else {
    ChooseKanTileTwoSeat();
  }
  if (gRoundRecord.kansMade == kansBefore) return;
  const auto countsAfter = OwnCounts();
  TileCode kanTile = 0;
  int32_t most = 0;
  for (TileCode c = 1; c < TILE_COUNT_CELLS; ++c) {
    const int32_t fell = countsBefore[static_cast<size_t>(c)] - countsAfter[static_cast<size_t>(c)];
    if (fell > most) {
      most = fell;
      kanTile = c;
    }
  }
  TakeKanItemDraw(1);
  PlaySoundEffect(11);
  BroadcastTurnPhase(TURN_OWN_DRAWN);
  SendMove(NET_TWO_KAN, kanTile, before, 0, 0);
}

void OwnRiichi() {
  const TileCode drawn = PlainCode(Current());
  const int32_t riverBefore = GetSeatDiscardCount(1);
  MarkRiichiDiscards();
  if (NetAutoplay.on) {
    DeclareRiichiDiscardTwoSeat(gScriptedSlot);
  } else {
    ChooseRiichiDiscardTwoSeat();
  }
  if (GetSeatDiscardCount(1) == riverBefore) return;  // the window closed
  SendOwnDiscard(gRoundRecord.lastDiscard, drawn, true);
  WaitForPeerMessage();
}

void OwnTsumo() {
  if (IsHost()) {
    DeclareTsumoTwoSeat(1);
    NetTwoSeat.winFlag = 1;
    return;
  }
  SendMove(NET_TWO_CLIENT_TSUMO, PlainCode(Current()), 0, 0, 0);
  SetSeatToMove(PeerRole());  // the host scores it
}

void RunLocalTurnMenu() {
  const bool riichiBefore = gTwoSeatHand.riichi[1] != 0;
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  MoveTurnCursor(26);
  DrawTwoSeatHandButtons();
  if (!gTwoSeatTurnOptions[TURN_OPTION_OFFERS_READY]) {
    CheckDrawOptions();
    if (gTwoSeatHand.riichi[1]) gTwoSeatTurnOptions[TURN_OPTION_RIICHI] = 0;
    gTwoSeatTurnOptions[TURN_OPTION_OFFERS_READY] = 1;
  }
  if (NetAutoplay.on) {
    LoadTestHand(1);
    RecomputeWaits();
    const int32_t skill = AutoplaySkillChoice();
    FrameInput.hoveredButton = skill != 0 ? skill : AutoplayTurnChoice();
    FrameInput.event = INPUT_CONFIRM;
  } else {
    DrawTurnButtons();
  }
  // Under the peer's no exchange the drawn tile goes, whatever was chosen.
  const bool bound = NetTwoSeat.turnOptions[NET_OPTION_BOUND] != 0;
  if (bound) {
    RunNoExchangeCountdown();
    if (gTwoSeatHand.noExchangeCountdown <= 0) NetTwoSeat.turnOptions[NET_OPTION_BOUND] = 0;
  }
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  const int32_t id = FrameInput.hoveredButton;
  if (FrameInput.event != INPUT_CONFIRM || id < 3 || id > BUTTON_TAKE_DISCARD_TWO_SEAT) return;
  const bool forced = bound && id == DISCARD_DRAWN_TILE_SLOT;
  if (!NetAutoplay.on && !forced && !gShownButtons[static_cast<size_t>(id)]) return;
  CountMove();
  switch (id) {
    case BUTTON_KAN: OwnKan(); break;
    case BUTTON_RIICHI: OwnRiichi(); break;
    case BUTTON_TSUMO: OwnTsumo(); break;
    case BUTTON_SKILLS: NetTwoSeat.skillMenuOpen = 1; break;
    // This side holds the peer's hand exactly: the peek shows it from here.
    case BUTTON_PEEK: ShowOpponentHandTwoSeat(); break;
    case BUTTON_NO_EXCHANGE: OwnNoExchange(); break;
    case BUTTON_HAND_SWAP_TWO_SEAT: OwnHandSwap(); break;
    case BUTTON_TAKE_DISCARD_TWO_SEAT: OwnTakeDiscard(); break;
    default:
      if (id > DISCARD_DRAWN_TILE_SLOT) break;
      if (bound) DecrementNoExchangeTwoSeat();
      DiscardFromHovered(false, riichiBefore);
      break;
  }
  gTwoSeatTurnOptions[TURN_OPTION_OFFERS_READY] = 0;
  FrameInput.hoveredButton = 0;
}

void ShowClaimButton(int32_t id, int y, int srcY) {
  DrawSheetButton(kCallSheet, 700, 94, y, srcY, 40, id);
  gShownButtons[static_cast<size_t>(id)] = 1;
}

void RunLocalClaimMenu() {
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  if (FrameInput.hoveredButton >= 8) FrameInput.hoveredButton = 0;
  if (FrameInput.hoveredButton < 0) FrameInput.hoveredButton = 7;
  const CallFlags& o = gCallOptions.Read(CallOptionsCopy::TWO_SEAT_CLAIMS);
  const bool riichi = gTwoSeatHand.riichi[1] != 0;
  const bool melds = !riichi && !NetTwoSeat.peerFog;
  bool shown = false;
  if (!NetAutoplay.on) {
    if (melds && o.chi[1]) ShowClaimButton(CLAIM_CHI, 440, 200), shown = true;
    if (melds && o.pon[1]) ShowClaimButton(CLAIM_PON, 480, 160), shown = true;
    if (melds && o.kan[1]) ShowClaimButton(CLAIM_KAN, 520, 120), shown = true;
    if (o.ron[1]) ShowClaimButton(CLAIM_RON, 400, 80), shown = true;
    if (shown) ShowClaimButton(CLAIM_PASS, 560, 240);
  }
  if (NetAutoplay.on) {
    FrameInput.hoveredButton = AutoplayClaimChoice(melds);
    FrameInput.event = INPUT_CONFIRM;
  } else if (!shown || FrameInput.event == INPUT_RIGHT_CLICK) {
    FrameInput.hoveredButton = CLAIM_PASS;
    FrameInput.event = INPUT_CONFIRM;
  }
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  const int32_t id = FrameInput.hoveredButton;
  if (FrameInput.event != INPUT_CONFIRM || id < CLAIM_CHI || id > CLAIM_PASS) return;
  if (!NetAutoplay.on && id != CLAIM_PASS && !gShownButtons[static_cast<size_t>(id)]) return;
  CountMove();
  FrameInput.hoveredButton = 0;
  switch (id) {
    case CLAIM_CHI: {
      gTwoSeatHand.claimingSeat = 1;
      FindChiPartners(1);
      if (NetAutoplay.on && gScriptedTiles[0] != 0) {
        RegisterChiFromTiles(gScriptedTiles[0], gScriptedTiles[1], PlainCode(gOfferedTile.Read(OfferedTileCopy::CALL_OPTIONS)), 1);
      } else if (NetAutoplay.on) {
        RegisterChiFromPartners();
      } else {
        ChooseChiPartnersTwoSeat();
      }
      if (!CallMade()) break;
      const auto run = LastRun();
      SetLastDiscardCalledTwoSeat(2);
      SendMove(NET_TWO_CALL_RESPONSE, NET_CALL_CHI, run[0], run[1], run[2]);
      PlaySoundEffect(13);
      PlayCallAnimationTwoSeat(1, 523, CALL_CHI, 0);
      SetSeatToMove(NetRole);
      return;
    }
    case CLAIM_PON:
      RegisterPon(1);
      if (!CallMade()) break;
      SetLastDiscardCalledTwoSeat(2);
      SendMove(NET_TWO_CALL_RESPONSE, NET_CALL_PON, 0, 0, 0);
      PlaySoundEffect(12);
      PlayCallAnimationTwoSeat(1, 523, CALL_PON, 0);
      SetSeatToMove(NetRole);
      return;
    case CLAIM_KAN: {
      const int32_t kansBefore = gRoundRecord.kansMade;
      CountSeatTilesForKan(1);
      MarkKanCandidates(1);
      DeclareKan(1);
      if (gRoundRecord.kansMade == kansBefore) break;
      SortTwoSeatHand(1);
      TakeKanItemDraw(1);
      BroadcastTurnPhase(TURN_OWN_DRAWN);
      SetSeatToMove(NetRole);
      SetLastDiscardCalledTwoSeat(2);
      SendMove(NET_TWO_CALL_RESPONSE, NET_CALL_KAN, 0, 0, 0);
      PlayCallAnimationTwoSeat(1, 523, CALL_KAN, 0);
      PlaySoundEffect(11);
      return;
    }
    case CLAIM_RON:
      if (IsHost()) {
        DeclareRonTwoSeat(1, 2);
        NetTwoSeat.winFlag = 1;
      } else {
        SendMove(NET_TWO_CALL_RESPONSE, NET_CALL_WIN, 0, 0, 0);
        SetSeatToMove(PeerRole());  // the host scores it
      }
      return;
    default:
      break;
  }
  // A pass, or a call that came to nothing: this side draws next.
  SendMove(NET_TWO_CALL_RESPONSE, NET_CALL_PASS, 0, 0, 0);
  BroadcastTurnPhase(TURN_DRAW_NEXT);
  SetSeatToMove(NetRole);
}

void RunLocalDiscardAfterCall() {
  const bool riichiBefore = gTwoSeatHand.riichi[1] != 0;
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  MoveTurnCursor(22);
  DrawTwoSeatHandButtons();
  if (NetAutoplay.on) {
    FrameInput.hoveredButton = AutoplayDiscardAfterCall();
    FrameInput.event = INPUT_CONFIRM;
  }
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  const int32_t id = FrameInput.hoveredButton;
  if (FrameInput.event != INPUT_CONFIRM || id < 3 || id > DISCARD_DRAWN_TILE_SLOT) return;
  if (!NetAutoplay.on && !gShownButtons[static_cast<size_t>(id)]) return;
  CountMove();
  DiscardFromHovered(true, riichiBefore);
  FrameInput.hoveredButton = 0;
}

void RunLocalDraw() {
  if (WallSpent()) return;  // the host's draw result ends the hand
  gTwoSeatTurnOptions[TURN_OPTION_OFFERS_READY] = 0;
  if (gYakuInputs.ippatsu[1] && --gYakuInputs.ippatsuCountdown[1] <= 0) gYakuInputs.ippatsu[1] = 0;
  BroadcastTurnPhase(TURN_OWN_DRAWN);
  TakeWallTile();
  TakeItemDraws(1);
  FrameInput.hoveredButton = 0;
  TraceNetTable("drew");
}

// ---------------------------------------------------------------------------
// 5. Applying the peer's moves
// ---------------------------------------------------------------------------

// A discard of the peer's: tile, the tile drawn before it (0 after a call),
// riichi, and the options a host's callable discard offers this side.
void ApplyPeerDiscard(TileCode tile, TileCode drawn, bool riichi, int32_t options) {
  // A discard names the tile drawn before it, and only the discard after a
  // chi or pon names none.
  if (drawn == 0 && (!CallMade() || NetTwoSeat.peerWallDrawPending))
    return Refuse(NET_REFUSAL_NO_DRAWN_TILE);
  if (drawn != 0 && CallMade()) return Refuse(NET_REFUSAL_DRAWN_TILE_AFTER_CALL);
  if (drawn != 0 && !TakePeerDrawnTile(drawn)) return Refuse(NET_REFUSAL_WRONG_DRAWN_TILE);
  if (!TakeTileFromPeerHand(tile)) return Refuse(NET_REFUSAL_TILE_NOT_IN_HAND);
  gReceivedDiscard = tile;
  ApplyRemoteDiscardTwoSeat();
  MarkOffered(tile);
  if (riichi) {
    SetSeatRiichi(2, 1);
    const int32_t place = GetSeatDiscardCount(2);
    gTwoSeatHand.riichiDiscardIndex[2] = place;
    gFuritenModule.riichiDiscardNumber[2] = place;
    if (place == 1) gYakuInputs.doubleRiichi[2] = 1;
    PlaySoundEffect(10);
  }
  bool callable = false;
  if (!WallSpent()) {
    RebuildSeatTileCounts(1);
    if (IsHost()) {
      FindCallOptions(1);
      callable = gCallOptions.Read(CallOptionsCopy::TWO_SEAT_CLAIMS).any[1] != 0;
    } else if (options != 0) {
      DecodeTwoSeatCallOptions(options);
      callable = true;
    } else {
      gCallOptions.Broadcast(CallFlags{});
    }
  }
  BroadcastTurnPhase(callable ? TURN_CLAIMS : TURN_DRAW_NEXT);
  SetSeatToMove(NetRole);
  FrameInput.hoveredButton = 0;
}

void ApplyPeerKan(TileCode kanTile, TileCode before) {
  if (CallMade()) return Refuse(NET_REFUSAL_KAN_AFTER_CALL);
  if (!TakePeerDrawnTile(before)) return Refuse(NET_REFUSAL_WRONG_DRAWN_TILE);
  BroadcastTurnPhase(TURN_OWN_DRAWN);
  CountSeatTilesForKan(2);
  gKanModule.kanTile = kanTile;
  const int32_t kansBefore = gRoundRecord.kansMade;
  DeclareKan(2);
  if (gRoundRecord.kansMade == kansBefore) return Refuse(NET_REFUSAL_KAN_CANNOT_BE_MADE);
  // No claim is offered on a peer's kan: its robbing scan must not stand.
  gYakuInputs.chankan = 0;
  SortTwoSeatHand(2);
  TakeKanItemDraw(2);
  PlaySoundEffect(11);
  FrameInput.hoveredButton = 0;
}

// The call animations take messages in while they play: the move is traced
// before, so the trace keeps the order the moves came in.
bool gMoveTraced = false;

void TraceAppliedMove() {
  ++NetTwoSeat.movesApplied;
  TraceNetTable("got");
  gMoveTraced = true;
}

void ApplyPeerCall(int32_t choice, TileCode a, TileCode b, TileCode c) {
  switch (choice) {
    case NET_CALL_CHI: {
      NetTwoSeat.peerWallDrawPending = 0;
      const TileCode offered = PlainCode(gRoundRecord.lastDiscard);
      const bool run = b == a + 1 && c == b + 1 && (offered == a || offered == b || offered == c);
      if (!run) return Refuse(NET_REFUSAL_CHI_WITHOUT_RUN);
      RegisterChiFromTiles(a, b, c, 2);
      if (!CallMade()) return Refuse(NET_REFUSAL_CHI_CANNOT_BE_MADE);
      SetLastDiscardCalledTwoSeat(1);
      TraceAppliedMove();
      PlaySoundEffect(13);
      PlayCallAnimationTwoSeat(2, 3, CALL_CHI, 0);
      break;
    }
    case NET_CALL_PON:
      NetTwoSeat.peerWallDrawPending = 0;
      RegisterPon(2);
      if (!CallMade()) return Refuse(NET_REFUSAL_PON_CANNOT_BE_MADE);
      SetLastDiscardCalledTwoSeat(1);
      TraceAppliedMove();
      PlaySoundEffect(12);
      PlayCallAnimationTwoSeat(2, 3, CALL_PON, 0);
      break;
    case NET_CALL_KAN: {
      NetTwoSeat.peerWallDrawPending = 0;
      const int32_t kansBefore = gRoundRecord.kansMade;
      CountSeatTilesForKan(2);
      MarkKanCandidates(2);
      DeclareKan(2);
      if (gRoundRecord.kansMade == kansBefore) return Refuse(NET_REFUSAL_KAN_CANNOT_BE_MADE);
      SortTwoSeatHand(2);
      TakeKanItemDraw(2);
      BroadcastTurnPhase(TURN_OWN_DRAWN);
      SetLastDiscardCalledTwoSeat(1);
      TraceAppliedMove();
      PlayCallAnimationTwoSeat(2, 3, CALL_KAN, 1);
      PlaySoundEffect(11);
      break;
    }
    case NET_CALL_WIN:
      if (!PeerWinCompletes(gRoundRecord.lastDiscard)) return Refuse(NET_REFUSAL_INCOMPLETE_WIN);
      DeclareRonTwoSeat(2, 1);
      NetTwoSeat.winFlag = 1;
      break;
    default:  // a pass: the peer draws next
      break;
  }
}

// The peer used a skill in its turn menu, after its draw: the table here
// catches up with that draw first, so both sides trace the same table.
bool CatchUpWithPeerTurn() {
  if (LocalToMove()) return false;
  MirrorPeerWallDraw();
  BroadcastTurnPhase(TURN_OWN_DRAWN);
  return true;
}

// For this side's next four turns the drawn tile is discarded.
void ApplyPeerNoExchange() {
  gTwoSeatHand.noExchangeCountdown = 4;
  NetTwoSeat.turnOptions[NET_OPTION_BOUND] = 1;
  if (CatchUpWithPeerTurn()) TraceAppliedMove();
}

}  // namespace

void ApplyPeerHandSwap() {
  const int32_t* v = NetMediumBuffer;
  gTracedMove = {NET_OWN_HAND, 0, 0, 0, 0};
  if (!CatchUpWithPeerTurn()) return Refuse(NET_REFUSAL_SWAP_OUT_OF_TURN);
  const int32_t last = GetLastConcealedIndex(2);
  std::array<uint8_t, 16> selected{};
  for (int k = 0; k < HAND_SLOTS; ++k) {
    if (v[14 + k] == 0) continue;
    if (k > last) return Refuse(NET_REFUSAL_SWAP_PAST_HAND);
    selected[static_cast<size_t>(3 + k)] = 1;
  }
  SwapHandTilesWithWallTwoSeat(2, selected);
  for (int k = 0; k <= last; ++k)
    if (PlainCode(gSeatHands.twoSeat[2][k]) != v[1 + k]) return Refuse(NET_REFUSAL_SWAP_OTHER_HAND);
  TraceAppliedMove();
}

// ---------------------------------------------------------------------------
// 2. Call options
// ---------------------------------------------------------------------------

int32_t EncodeNetCallOptions(int32_t seat) {
  if (seat < 1 || seat > 4) return NetTwoSeat.lastOptions;
  const CallFlags& o = gCallOptions.Read(CallOptionsCopy::TWO_SEAT_CLAIMS);
  const bool chi = o.chi[seat], pon = o.pon[seat], kan = o.kan[seat], win = o.ron[seat];
  int32_t v = NetTwoSeat.lastOptions;
  if (chi) v = 11;
  if (pon) v = 12;
  if (kan) v = 13;
  if (win) v = 14;
  if (chi && pon && !win) v = 21;
  if (chi && pon && kan && !win) v = 26;
  if (chi && win && !pon) v = 31;
  if (pon && win && !chi) v = 41;
  if (chi && pon && win) v = 51;
  if (chi && pon && kan && win) v = 61;
  NetTwoSeat.lastOptions = v;
  return v;
}

bool NetCallOptionFlags(int32_t value, bool& chi, bool& pon, bool& kan, bool& win) {
  struct Row { int32_t value; bool chi, pon, kan, win; };
  constexpr Row kRows[] = {{11, true, false, false, false}, {12, false, true, false, false},
                           {13, false, true, true, false},  {14, false, false, false, true},
                           {21, true, true, false, false},  {26, true, true, true, false},
                           {31, true, false, false, true},  {41, false, true, false, true},
                           {51, true, true, false, true},   {61, true, true, true, true}};
  for (const Row& r : kRows) {
    if (r.value != value) continue;
    chi = r.chi;
    pon = r.pon;
    kan = r.kan;
    win = r.win;
    return true;
  }
  return false;
}

void DecodeTwoSeatCallOptions(int32_t value) {
  CallFlags flags{};
  bool chi = false, pon = false, kan = false, win = false;
  if (NetCallOptionFlags(value, chi, pon, kan, win)) {
    flags.chi[1] = chi;
    flags.pon[1] = pon;
    flags.kan[1] = kan;
    flags.ron[1] = win;
    flags.any[1] = 1;
  }
  NetTwoSeat.callFlags[0] = flags.chi[1];
  NetTwoSeat.callFlags[1] = flags.pon[1];
  NetTwoSeat.callFlags[2] = flags.kan[1];
  NetTwoSeat.callFlags[3] = flags.ron[1];
  gCallOptions.Broadcast(flags);
}

void SetNetTwoSeatTurnOption(int32_t id, uint8_t value) {
  if (id < 1 || id > 12 || id == 5 || id == 6) return;
  NetTwoSeat.turnOptions[id] = value;
}

TileCode NetReceivedDiscard() { return gReceivedDiscard; }
void SetNetReceivedDiscard(TileCode tile) { gReceivedDiscard = tile; }

namespace {

bool IsTwoSeatMove(int32_t code) {
  switch (code) {
    case NET_TWO_HOST_DISCARD:
    case NET_TWO_HOST_DISCARD_CALLABLE:
    case NET_TWO_HOST_RIICHI_CALLABLE:
    case NET_TWO_HOST_RIICHI_DISCARD:
    case NET_TWO_DISCARD:
    case NET_TWO_KAN:
    case NET_TWO_CLIENT_TSUMO:
    case NET_TWO_CALL_RESPONSE:
      return true;
    default:
      return false;
  }
}

// Whether the peer may send this move now: in play, on its turn, from its
// role, and a call response only to a discard of ours it may answer. What
// the move itself holds (the tile, the drawn tile, the call) is checked as
// it is applied.
// Which check a move from the peer fails, or none when it fits the turn
// and the sender's role.
NetRefusal MoveMisfit(const std::array<int32_t, NET_SHORT_VALUES>& v) {
  if (NetMatchState != NET_MATCH_PLAY_TWO_SEAT) return NET_REFUSAL_NO_HAND;
  if (NetTwoSeat.winFlag) return NET_REFUSAL_HAND_WON;
  // The sender's role first: a code only the other side sends.
  switch (v[0]) {
    case NET_TWO_HOST_DISCARD:
    case NET_TWO_HOST_DISCARD_CALLABLE:
    case NET_TWO_HOST_RIICHI_CALLABLE:
    case NET_TWO_HOST_RIICHI_DISCARD:
      if (IsHost()) return NET_REFUSAL_HOST_CODE_FROM_CLIENT;
      break;
    case NET_TWO_CLIENT_TSUMO:
      if (!IsHost()) return NET_REFUSAL_CLIENT_CODE_FROM_HOST;
      break;
    case NET_TWO_CALL_RESPONSE:
      // The host's win on the client's discard is its own to score: it
      // never sends one.
      if (!IsHost() && v[1] == NET_CALL_WIN) return NET_REFUSAL_WIN_ANSWER_FROM_HOST;
      break;
    default:
      break;
  }
  if (NetTwoSeat.seatToMove != PeerRole()) return NET_REFUSAL_OUT_OF_TURN;
  // The host's callable discard must be answered before anything else; the
  // client's discards the host answers only when it can call.
  const bool answerOwed = IsHost() && NetTwoSeat.awaitingAnswer;
  switch (v[0]) {
    case NET_TWO_DISCARD:
    case NET_TWO_KAN:
    case NET_TWO_CLIENT_TSUMO:
      return answerOwed ? NET_REFUSAL_ANSWER_OWED : NET_REFUSAL_NONE;
    case NET_TWO_CALL_RESPONSE:
      return NetTwoSeat.awaitingAnswer && NetTwoSeat.peerWallDrawPending ? NET_REFUSAL_NONE : NET_REFUSAL_ANSWER_UNASKED;
    default:
      return NET_REFUSAL_NONE;
  }
}

// The peer's item, as the receiver records it for table seat 2. They are
// told while both sides choose items, before play; the no-exchange skill
// comes on the peer's turn.
bool TakePeerItemEffect(int32_t effect) {
  const bool choosing = NetMatchState == NET_MATCH_ITEMS || NetMatchState == NET_MATCH_WAIT_ITEMS ||
                        NetMatchState == NET_MATCH_INTRO || NetMatchState == NET_MATCH_HAND_START;
  if (effect == NET_EFFECT_NO_EXCHANGE) {
    if (NetMatchState != NET_MATCH_PLAY_TWO_SEAT || LocalToMove() || (IsHost() && NetTwoSeat.awaitingAnswer))
      return false;
  } else if (!choosing) {
    return false;
  }
  NetTwoSeat.itemEffects[PeerRole()][effect] = 1;
  switch (effect) {
    case NET_EFFECT_EXTRA_HAN: gYakuInputs.itemYaku = 1; break;  // the host scores every hand with it
    case NET_EFFECT_STACKING_CHARM:
      // The client's stacking charm: the host deals the client a stacked
      // hand at the redeal after the items.
      if (IsHost()) {
        NetMatchFlags.redeal = 1;
        gSkills.redealRequest = 1;
        gSkills.redealSeat = 2;
      }
      break;
    // The kan's wanted tile, the last-tile win and the ippatsu stick are
    // read from itemEffects by the peer's kans and draws.
    case NET_EFFECT_FOG:
      NetTwoSeat.peerFog = 1;
      gTwoSeatHand.fogReceived = 1;
      LoadCatalogueImage(290);
      break;
    case NET_EFFECT_DORA_CHANGE: gTwoSeatHand.doraChange[2] = 1; break;
    case NET_EFFECT_NO_EXCHANGE: ApplyPeerNoExchange(); break;
    default: break;
  }
  return true;
}

}  // namespace

void HandleTwoSeatShortMessage() {
  const auto& v = gParsedFields.shortValues;
  const int32_t code = v[0];
  gTracedMove = {code, v[1], v[2], v[3], v[4]};
  NetHandledCode = code;
  NetTurnKept = 1;
  gMoveTraced = false;
  if (IsTwoSeatMove(code)) {
    if (const NetRefusal misfit = MoveMisfit(v)) {
      return Refuse(misfit);
    }
    NetTwoSeat.awaitingAnswer = 0;
  }
  switch (code) {
    // The host counts its discard before it sends it: the hand's discard
    // counter, or for a riichi the river's length, one past this side's.
    case NET_TWO_HOST_DISCARD:
    case NET_TWO_HOST_DISCARD_CALLABLE:
      if (gDiscardCount.Read(DiscardCountCopy::TWO_SEAT_TABLE) + 1 != v[3])
        return Refuse(NET_REFUSAL_DISCARD_COUNT);
      ApplyPeerDiscard(v[1], v[4], false, code == NET_TWO_HOST_DISCARD ? 0 : v[2]);
      break;
    case NET_TWO_HOST_RIICHI_CALLABLE:
      if (GetSeatDiscardCount(2) + 1 != v[3]) return Refuse(NET_REFUSAL_RIICHI_PLACE);
      ApplyPeerDiscard(v[1], v[4], true, v[2]);
      break;
    case NET_TWO_HOST_RIICHI_DISCARD:
      ApplyPeerDiscard(v[1], v[4], true, 0);
      break;
    case NET_TWO_DISCARD:
      // The client's drawn tile is f3 and its riichi f4; the host's discard
      // after a call names no drawn tile.
      ApplyPeerDiscard(v[1], IsHost() ? v[3] : 0, IsHost() && v[4] == 1, 0);
      break;
    case NET_TWO_KAN:
      ApplyPeerKan(v[1], v[2]);
      break;
    case NET_TWO_CLIENT_TSUMO:
      // Judged whole before anything is paid: the drawn tile, then the hand.
      if (CallMade()) return Refuse(NET_REFUSAL_TSUMO_AFTER_CALL);
      if (!TakePeerDrawnTile(v[1])) return Refuse(NET_REFUSAL_WRONG_DRAWN_TILE);
      if (!PeerWinCompletes(Current())) return Refuse(NET_REFUSAL_INCOMPLETE_WIN);
      DeclareTsumoTwoSeat(2);
      NetTwoSeat.winFlag = 1;
      break;
    case NET_TWO_CALL_RESPONSE:
      ApplyPeerCall(v[1], v[2], v[3], v[4]);
      break;
    case NET_ITEMS_DONE:
    case NET_ITEMS_DONE_ALT:
      NetMatchFlags.itemsDone = 1;
      break;
    case NET_ITEM_EFFECT:
      if (v[1] < NET_EFFECT_EXTRA_HAN || v[1] > NET_EFFECT_NO_EXCHANGE || !TakePeerItemEffect(v[1]))
        return Refuse(NET_REFUSAL_ITEM_OUT_OF_TIME);
      break;
    case NET_DRAW_CONFIRMED:
      gExhaustiveDraw.peerConfirmed = 1;
      break;
    case NET_GOTO_STANDINGS:
      if (NetMatchState == NET_MATCH_END_TEST || NetMatchState == NET_MATCH_NEXT_DEAL)
        NetMatchState = NET_MATCH_FINAL_STANDINGS;
      break;
    case NET_NEXT_ROUND:
      NetMatchFlags.peerAskedNextRound = 1;
      break;
    case NET_QUIT_TO_TITLE:
      NetMatchState = NET_MATCH_TO_TITLE;
      break;
    case NET_PEER_READY:
      gRoundResult.peerDone = 1;
      break;
    default:
      break;
  }
  if (code == NET_TWO_HOST_DISCARD || code == NET_TWO_DISCARD || code == NET_TWO_HOST_RIICHI_DISCARD ||
      code == NET_TWO_KAN || code == NET_TWO_CLIENT_TSUMO || code == NET_TWO_CALL_RESPONSE ||
      code == NET_TWO_HOST_DISCARD_CALLABLE || code == NET_TWO_HOST_RIICHI_CALLABLE) {
    if (!gMoveTraced) TraceAppliedMove();
  }
}

// ---------------------------------------------------------------------------
// 6. The frame
// ---------------------------------------------------------------------------

void RunTwoSeatNetFrame() {
  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  DrawTwoSeatTable();
  gShownButtons.fill(0);
  if (LocalToMove() && !NetTwoSeat.winFlag) {
    switch (Phase()) {
      case TURN_OWN_DRAWN: RunLocalTurnMenu(); break;
      case TURN_CLAIMS: RunLocalClaimMenu(); break;
      case TURN_AFTER_CALL: RunLocalDiscardAfterCall(); break;
      case TURN_DRAW_NEXT:
        if (WallSpent()) ReceiveNetMessage();
        else RunLocalDraw();
        break;
      default: break;
    }
  } else {
    ReceiveNetMessage();
  }
  DrawMouseCursor();
  PresentMatchFrame();
  // A result applied inside this frame has moved the state on already.
  if (NetMatchState == NET_MATCH_PLAY_TWO_SEAT && IsHost()) {
    if (NetTwoSeat.winFlag) {
      const int32_t winner = gWinnerSeat.Read(WinnerSeatCopy::TWO_SEAT_TABLE);
      const bool change = (winner == 1 || winner == 2) && gTwoSeatHand.doraChange[winner];
      NetMatchState = change ? NET_MATCH_DORA_CHANGE : NET_MATCH_HAND_WON;
    } else if (WallSpent() && QueuedNetMessages() == 0) {
      NetTwoSeat.exhaustedFlag = 1;
      NetMatchState = NET_MATCH_EXHAUSTED;
    }
  }
  ResendPendingMessage();
}

void StartNetTwoSeatHand() {
  NetTwoSeat.seatToMove = 1;
  NetTwoSeat.winFlag = 0;
  NetTwoSeat.exhaustedFlag = 0;
  NetTwoSeat.peerWallDrawPending = 0;
  NetTwoSeat.lastOptions = 0;
  NetTwoSeat.skillMenuOpen = 0;
  NetTwoSeat.awaitingAnswer = 0;
  NetTwoSeat.peerTookDiscard = 0;
  NetTwoSeat.turnOptions[NET_OPTION_BOUND] = 0;
  gTwoSeatHand.noExchangeCountdown = 0;
  if (NetAutoplay.on && NetAutoplay.skills) {
    for (int32_t id : {NET_OPTION_SKILLS, NET_OPTION_NO_EXCHANGE, NET_OPTION_PEEK, NET_OPTION_HAND_SWAP,
                       NET_OPTION_TAKE_DISCARD})
      NetTwoSeat.turnOptions[id] = 1;
  }
  gReceivedDiscard = 0;
  gTwoSeatTurnOptions.fill(0);
  BroadcastTurnPhase(TURN_DRAW_NEXT);
  // The host draws first, whoever the dealer is.
  SetSeatToMove(NET_ROLE_HOST);
  if (!IsHost()) NetTwoSeat.peerWallDrawPending = 1;
}

// The table stays on the screen while the peer takes the discard in; the
// transport runs in every frame, and the message is handled by the frame
// after, in order.
void WaitForPeerMessage() {
  const int32_t start = GetTickMilliseconds(0);
  while (GetTickMilliseconds(0) - start < 1000) {
    if (PumpMessages() == -1 || NetLinkHasEnded()) return;
    ClearDrawTarget(nullptr);
    GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
    DrawTwoSeatTable();
    DrawMouseCursor();
    PresentMatchFrame();
  }
}

void TraceNetTable(const char* what) {
  if (NetAutoplay.trace == nullptr) return;
  std::string line = what;
  char buf[64];
  std::snprintf(buf, sizeof buf, " st=%d move=%d ph=%d read=%d disc=%d kans=%d |", static_cast<int>(NetMatchState),
                static_cast<int>(NetTwoSeat.seatToMove), static_cast<int>(Phase()),
                static_cast<int>(GetReadPosition()),
                static_cast<int>(gDiscardCount.Read(DiscardCountCopy::TWO_SEAT_TABLE)),
                static_cast<int>(gRoundRecord.kansMade));
  line += buf;
  // The move itself, as the message carried it.
  const std::string kind = what;
  if (kind == "sent" || kind == "got") {
    std::snprintf(buf, sizeof buf, " c=%d:%d,%d,%d,%d", static_cast<int>(gTracedMove[0]), static_cast<int>(gTracedMove[1]),
                  static_cast<int>(gTracedMove[2]), static_cast<int>(gTracedMove[3]), static_cast<int>(gTracedMove[4]));
    line += buf;
  }
  // Hands and rivers by network seat, so both sides' lines compare equal.
  for (int32_t role = 1; role <= 2; ++role) {
    const int32_t seat = role == NetRole ? 1 : 2;
    line += " h" + std::to_string(role) + "=";
    for (int i = 0; i <= GetLastConcealedIndex(seat); ++i)
      line += std::to_string(PlainCode(gSeatHands.twoSeat[seat][i])) + ".";
    line += " m" + std::to_string(MeldsShown(MeldCountCopy::TWO_SEAT_TABLE, seat));
    line += " r=";
    for (int k = 1; k <= gTableRivers.twoSeatCount[seat] && k < 30; ++k)
      line += std::to_string(PlainCode(gTableRivers.twoSeat[seat][k])) + ".";
    line += " s=" + std::to_string(gScores.Read(ScoresCopy::SCORE_DIGITS)[seat]);
  }
  // The hand swap's wall slots, which both sides' swaps must keep equal.
  line += " w=";
  const WallSlots& wall = gWall.Read(WallCopy::ROUND_RECORD);
  for (int slot = SKILL_EXCHANGE_FIRST; slot < SKILL_EXCHANGE_FIRST + HAND_SLOTS; ++slot)
    line += std::to_string(PlainCode(wall[static_cast<size_t>(slot)])) + ".";
  NetAutoplay.trace(line.c_str());
}
