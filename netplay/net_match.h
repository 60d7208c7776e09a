// The network match: the scene's steps, the deal, join and state messages,
// the two-seat engine's frame, menus and move messages, and the hand-end
// messages.
#pragma once

#include <cstdint>

#include "rules/tile_codes.h"

// ---------------------------------------------------------------------------
// Two-seat move codes, call choices and call options
// ---------------------------------------------------------------------------
inline constexpr int32_t NET_TWO_HOST_DISCARD = 11;
inline constexpr int32_t NET_TWO_DISCARD = 12;
inline constexpr int32_t NET_TWO_HOST_RIICHI_DISCARD = 31;
inline constexpr int32_t NET_TWO_KAN = 32;
inline constexpr int32_t NET_TWO_CLIENT_TSUMO = 54;
inline constexpr int32_t NET_TWO_CALL_RESPONSE = 55;
inline constexpr int32_t NET_TWO_HOST_DISCARD_CALLABLE = 66;
inline constexpr int32_t NET_TWO_HOST_RIICHI_CALLABLE = 76;

inline constexpr int32_t NET_CALL_CHI = 24;
inline constexpr int32_t NET_CALL_PON = 25;
inline constexpr int32_t NET_CALL_KAN = 26;
inline constexpr int32_t NET_CALL_WIN = 27;
inline constexpr int32_t NET_CALL_PASS = 28;

// The ids of the turn menu's item and skill flags (NetTwoSeat.turnOptions).
inline constexpr int32_t NET_OPTION_SKILLS = 7;
inline constexpr int32_t NET_OPTION_NO_EXCHANGE = 8;
inline constexpr int32_t NET_OPTION_PEEK = 9;
inline constexpr int32_t NET_OPTION_BOUND = 10;  // this side must discard what it draws
inline constexpr int32_t NET_OPTION_HAND_SWAP = 11;
inline constexpr int32_t NET_OPTION_TAKE_DISCARD = 12;

// NET_ITEM_EFFECT's f1: an item the sender took for its own seat, or the
// no-exchange skill it used on the receiver (NetTwoSeat.itemEffects keeps
// them by these numbers).
inline constexpr int32_t NET_EFFECT_EXTRA_HAN = 1;
inline constexpr int32_t NET_EFFECT_STACKING_CHARM = 2;
inline constexpr int32_t NET_EFFECT_KAN_WANTED_TILE = 3;
inline constexpr int32_t NET_EFFECT_FOG = 4;
inline constexpr int32_t NET_EFFECT_DORA_CHANGE = 5;
inline constexpr int32_t NET_EFFECT_LAST_TILE_WIN = 6;
inline constexpr int32_t NET_EFFECT_IPPATSU_STICK = 7;
inline constexpr int32_t NET_EFFECT_NO_EXCHANGE = 8;

inline constexpr int32_t NET_WIN_RESULT_KIND = 21;
inline constexpr int32_t NET_DRAW_RESULT_KIND = 22;

// The two-seat engine's own record. The seat to move is a network seat
// (1 the host, 2 the client), the same on both sides.
struct NetTwoSeatRecord {
  int32_t seatToMove = 1;
  uint8_t winFlag = 0;
  uint8_t exhaustedFlag = 0;
  int32_t moveCounter = 1;        // + 1 per confirmed menu choice, back to 1 at 99
  int32_t lastOptions = 0;        // the last NetCallOptions encoded
  uint8_t callFlags[4] = {};      // chi, pon, kan, win of table seat 1 (decoded)
  uint8_t turnOptions[13] = {};   // SetNetTwoSeatTurnOption ids 1..12
  uint8_t peerWallDrawPending = 0;  // the peer's turn began with a wall draw not yet mirrored
  uint8_t peerFog = 0;            // the peer's fog hides the chi, pon and kan buttons
  uint8_t skillMenuOpen = 0;      // the skills button was pressed this hand
  uint8_t awaitingAnswer = 0;     // this side's last discard may be answered by the peer's call response
  uint8_t peerTookDiscard = 0;    // the peer's take-discard skill gave it a river tile this hand
  uint8_t itemEffects[3][9] = {}; // per network seat 1..2: NET_ITEM_EFFECT values received
  int32_t movesApplied = 0;       // for the trace
};
extern NetTwoSeatRecord NetTwoSeat;

// The network side's match flags.
struct NetMatchFlagsRecord {
  uint8_t itemsDone = 0;          // the peer's NET_ITEMS_DONE
  uint8_t redeal = 0;             // the start hands were changed during the items
  uint8_t askedNextRound = 0;     // this side pressed rematch
  uint8_t peerAskedNextRound = 0; // the peer's NET_NEXT_ROUND came
  uint8_t dealReceived = 0;       // a valid deal is waiting to be applied
  uint8_t joinedOnce = 0;         // the client's points were taken from its first join
  uint8_t joinSentThisHand = 0;
  int32_t stateEnteredMs = 0;     // when the current step began (the rejoin wait)
  int32_t noticeUntilMs = 0;      // the leaving notice's end
  uint8_t leaving = 0;            // the notice is up; 95 follows
  uint8_t seatAskedNextRound[5] = {};  // host of four: the network seats that pressed rematch
  uint8_t drawResultTaken = 0;    // client of four: the host's draw result came for this draw
};
extern NetMatchFlagsRecord NetMatchFlags;

// The host's copy of the wall as dealt, and the deal's other values.
extern TileCode NetDealWall[WALL_TILES];

// Test-only: the local seat plays itself (the computer's policy through the
// menus' input), and each move is traced. No menu reaches it.
//
// A test may script the moves and the deal: at each choice the engine asks
// `scripted` first and plays its move through the same menu input, the
// policy deciding where the script gives none (NET_SCRIPT_POLICY); a move
// that does not fit the table is traced as "refused" and the policy plays.
// The host's `deal` may replace a shuffled wall and the dice it rolled; the
// hands are the wall's first 13 slots per network seat, the draws follow.
enum NetScriptAsk : int32_t {
  NET_ASK_TURN = 1,        // a tile drawn: discard, riichi, kan or tsumo
  NET_ASK_CLAIM = 2,       // the peer's discard may be called
  NET_ASK_AFTER_CALL = 3,  // the discard after this side's chi or pon
};
enum NetScriptMoveKind : int32_t {
  NET_SCRIPT_POLICY = 0,
  NET_SCRIPT_DISCARD,      // tiles[0]: the drawn tile when it is that code, else the hand's first; 0 the drawn tile
  NET_SCRIPT_RIICHI,       // tiles[0]: the riichi discard
  NET_SCRIPT_KAN,          // tiles[0]: a closed or added kan on this side's turn
  NET_SCRIPT_TSUMO,
  NET_SCRIPT_CHI,          // tiles[0..1]: the hand's partners; none, the first that fit
  NET_SCRIPT_PON,
  NET_SCRIPT_CALL_KAN,
  NET_SCRIPT_RON,
  NET_SCRIPT_PASS,
};
struct NetScriptedMove {
  int32_t kind = NET_SCRIPT_POLICY;
  TileCode tiles[2] = {};
};
// On four seats the policy is the test's: it answers the id a player would
// press in the menu named, or the riichi discard's slot.
enum NetFourSeatMenu : int32_t {
  NET_MENU_TURN = NET_ASK_TURN,
  NET_MENU_CLAIM = NET_ASK_CLAIM,
  NET_MENU_AFTER_CALL = NET_ASK_AFTER_CALL,
  NET_MENU_RIICHI_DISCARD = 4,
};
struct NetAutoplayRecord {
  uint8_t on = 0;
  uint8_t skills = 0;  // every hand starts with the four skills, and they are used
  // The script's tsumo and ron are declared whatever the menus offer, as a
  // forged peer would: the other side's judgement is what a test looks at.
  uint8_t forgeWins = 0;
  void (*trace)(const char* line) = nullptr;
  NetScriptedMove (*scripted)(int32_t ask) = nullptr;
  // The items to take before a hand: chosen[id] = 1 for item ids 3..17.
  void (*chooseItems)(uint8_t* chosen) = nullptr;
  // wall: 136 slots; dice: two values 0..5. False keeps what was rolled.
  bool (*deal)(TileCode* wall, int32_t* dice) = nullptr;
  int32_t (*fourSeatChoice)(int32_t menu) = nullptr;
  // A four-seat client's ready (98) after a win result, sent in its stead:
  // a test plays a peer written from the wire table, whose 98 may carry
  // other fields or not come at all.
  void (*sendClientReady)() = nullptr;
  // Called once the leave notice's first frame is up: a test holds that
  // frame up as a machine too busy to run this side for a while would.
  void (*leaveNoticeShown)() = nullptr;
  // Called in each frame a client waits for a deal: a test closes the
  // window there, as a player who gives up waiting does.
  void (*dealWait)() = nullptr;
};
extern NetAutoplayRecord NetAutoplay;

// ---------------------------------------------------------------------------
// The scene and its messages
// ---------------------------------------------------------------------------
void RunNetMatchScene();
void InstallNetMatchHandlers();
void InitNetMatch();
void DealNetRound();
void ReceiveNetDeal();
void BuildNetJoinMessage();
void ApplyNetJoinMessage(int32_t seat);
void SendNetStateMessage(const int32_t* values /* 136 */);
void ApplyNetStateMessage();
void LoadNetEffectsWhileReceiving();
// Leaves the match: sockets closed, every network flag cleared, the title page.
void LeaveNetMatch();
// A window closed with the link still open: the peers get the close notice
// and the sockets close. Nothing outside a network match.
void LeaveNetLinkOnQuit();
// True once the link has ended (a give-up, the peer's close notice or a quit).
bool NetLinkHasEnded();

// Hand-end messages.
void HandleNetMediumMessage(int32_t kind);
void ApplyNetWinResult();
void ApplyNetDrawResult();
void ApplyStartHandSwap();
// A four-seat match's draw confirmation, standings, rematch and quit: a
// client's acts on the host, which passes the standings and the quit on to
// the other clients; the host's act on every client.
void HandleFourSeatSharedCode(int32_t code);
void SendOwnHandMessage();
// The peer's hand swap (its hand message): the same slots traded with the
// same wall slots here, the result checked against the hand it sent.
void ApplyPeerHandSwap();

// The two-seat engine.
void RunTwoSeatNetFrame();
void StartNetTwoSeatHand();
void HandleTwoSeatShortMessage();
void WaitForPeerMessage();
void SetNetTwoSeatTurnOption(int32_t id, uint8_t value);
int32_t EncodeNetCallOptions(int32_t seat);
void DecodeTwoSeatCallOptions(int32_t value);
// The chi, pon, kan and win a NetCallOptions value offers; false for a value
// that is none.
bool NetCallOptionFlags(int32_t value, bool& chi, bool& pon, bool& kan, bool& win);
// The peer's discard the rules engine writes into a river.
TileCode NetReceivedDiscard();
void SetNetReceivedDiscard(TileCode tile);
// One line of the trace: state, seat to move, phase, wall position, hands,
// rivers and scores.
void TraceNetTable(const char* what);
