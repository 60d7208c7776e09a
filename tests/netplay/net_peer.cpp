// One side of a network match for the tests: the real start-up, headless,
// in its own game folder, meeting its peer through the set-up pages and
// playing with the test-only autoplay, writing a trace of every move.
//
//   net_peer --folder DIR --bind 127.0.0.K --role host|join --port P
//            [--host 127.0.0.H] [--seed N] [--trace FILE] [--factor F]
//            [--limit-seconds S] [--rematches N] [--close-after-moves N] [--close-between-frames 0|1]
//            [--silence-ms MS] [--resend-limit N] [--wait-ms MS] [--give-up-ms MS]
//            [--from-title] [--seats 2|4]
//            [--window] [--wall TEXT]... [--script TEXT] [--hands N] [--skills 1]
//            [--rounds-played N] [--follow-host] [--quit-when-told] [--at-standings close|stay]
//            [--client-ready zeros|characters|none] [--own-items B,B,...] [--forge-wins]
//            [--receive-room BYTES] [--drawing] [--character N] [--back-after-seats N]
//
// Each --wall is one deal of the host's, in order (net_script.h has the
// format); deals past them are shuffled. --script is this side's moves.
// --hands N closes the window once N hands have ended and the next began;
// with --seats 4 the peer instead stops playing once N hands have ended
// (their results reached), writes "hands done" and keeps its link serviced
// until SIGTERM ends it, so a peer that has finished still answers the
// others.
// --drawing draws the match (headless) and prints "table late decodes N":
// the draws from the first network-match frame on whose picture was decoded
// in their own frame; and "table drawn frames N": the network-match frames
// that drew with drawing on, without which no decode could be late.
// --skills 1 starts every hand with the four skills, which the autoplay uses
// (with --window: the skill items are owned, for the item screen).
//
// --rounds-played N starts each match with N rounds counted (the same on
// every peer), so that a four-seat match, which only its round count ends,
// reaches its standings within a few hands. --follow-host leaves a client's
// result screens to the host's confirmations, as a person's client has them
// (a person hosting in a window then sees every result screen).
// --quit-when-told: of four, the quit at the last standings waits for
// SIGUSR2, the test's word that every peer has reached them (each traces
// "standings" as it does); else it waits a second, as a person looks at the
// standings first.
//
// --silence-ms, --resend-limit and --wait-ms replace the link's limits for
// the whole run. --give-up-ms is a silence limit held back until SIGUSR1
// says another side has gone: a test whose peers run on a sped-up clock
// turns the limits off, so that a side the machine did not schedule for a
// while is not given up on, and turns the give-up on once it has ended one.
//
// --own-items (with --window): the player owns these items (their bytes in
// the save slot's item list, frame/save_slots.h), to choose on the item
// screen.
//
// --receive-room BYTES: the match sockets ask the system for BYTES of
// receive room (212992: a stock system's net.core.rmem_max, whatever this
// machine allows) rather than 8 MB; "receive room" prints what was granted.
//
// --client-ready: what a four-seat client sends as it leaves a win result,
// standing in for a peer written from the wire table: zeros (as this game
// does, the default), characters (its table's characters by network seat,
// as the host's 98 carries them) or none (no 98 at all, as earlier builds).
//
// --character N: the player's own character, chosen before the meeting as
// the free match's character step chooses it. Of four, the peer traces the
// characters its table shows by network seat at the first hand's first frame
// ("plates first A B C D") and each change of them before the first result
// ("plates changed A B C D").
//
// --forge-wins: the script's tsumo and ron are declared whatever the menus
// offer, as a forged peer would send them, for the other side to judge.
//
// --at-standings close closes the window once the standings have shown for
// half a second; --at-standings stay presses nothing there, so this side
// stays until the other leaves. The trace's "notice" line marks the leave
// notice coming up.
//
// --slow-notice: the frame that first shows the leave notice takes longer,
// on the match's clock, than the notice stays up, as on a machine too busy
// to run this side for a while; the notice must still be seen.
//
// The meeting: the host traces "seated N" as its N-th seat is taken and
// "unseated N" as a player who left takes the count back to N; a client
// traces "waiting for the deal" once it waits for the host's first deal,
// where SIGTERM closes its window as a player's close does; a client the
// host turns away traces "refused N" (N the join page's notice) and ends.
// --back-after-seats N: the host presses back once N seats are taken and
// ends, tracing "called off".
//
// Exit status: 0 back at the title after the match (or ended by SIGTERM
// after its four-seat hands), 2 the time limit, 3 the start-up failed, 4
// the meeting failed.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "frame/frame_state.h"
#include "frame/free_match_setup.h"
#include "frame/input_poll.h"
#include "frame/save_slots.h"
#include "frame/startup.h"
#include "match/balloons.h"
#include "match/computer_opponent.h"
#include "match/dice_and_cutins.h"
#include "match/four_seat_play.h"
#include "match/hand_end_link.h"
#include "match/match_hooks.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "netplay/address_book.h"
#include "netplay/net_four_seat.h"
#include "netplay/net_match.h"
#include "netplay/net_setup.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/hand_analysis.h"
#include "rules/match_state.h"
#include "rules/random_wall.h"
#include "rules/wall_draws.h"
#include "tests/netplay/net_script.h"

namespace {

struct Options {
  std::string folder, bind = "127.0.0.1", role = "host", host = "127.0.0.1", trace;
  int port = 0;
  unsigned seed = 1;
  double factor = 20;
  int limitSeconds = 120;
  int rematches = 0;
  int closeAfterMoves = -1;
  // The close is seen by the game's own loop between two frames, not by the
  // match's step, and the loop ends the game there as the game's does.
  bool closeBetweenFrames = false;
  std::string atStandings;  // "", "close" or "stay"
  int silenceMs = 0;
  int resendLimit = 0;
  int waitMs = 0;
  int giveUpMs = 0;
  bool fromTitle = false;
  int seats = 2;
  bool window = false;
  std::vector<std::string> walls;
  std::string script;
  int hands = 0;
  bool drawing = false;     // --drawing: the match is drawn (headless), its late decodes printed
  bool watchFirst = false;  // --watch-first: a watched offline match to its end before the meeting
  std::string firstHand;    // --first-hand FILE: this side's records as its first hand is in play
  bool skills = false;
  int roundsPlayed = 0;
  bool followHost = false;
  bool quitWhenTold = false;
  bool forgeWins = false;
  bool slowNotice = false;
  std::string clientReady = "zeros";
  std::vector<int> ownItems;  // --own-items: save-slot item bytes owned in --window
  int receiveRoom = 0;
  int character = 0;
  int backAfterSeats = 0;
};

FILE* gTrace = nullptr;
int32_t gMatchStartMs = 0;


// Moves of a four-seat hand traced so far (its table after each move).
int gFourSeatMoves = 0;

// The clock speeds up to the match's factor at the first deal this side
// makes or takes: until then it waits for the others to start and meet,
// which takes the real time it takes on a busy machine, and the first
// deal's own time-out would be a few real seconds at the factor.
double gMatchFactor = 0;

void WriteTrace(const char* line) {
  if (gMatchFactor > 0 && std::strncmp(line, "deal", 4) == 0) {
    SetHeadlessClockFactor(gMatchFactor);
    gMatchFactor = 0;
  }
  if (std::strncmp(line, "move ", 5) == 0) ++gFourSeatMoves;
  if (gTrace == nullptr) return;
  std::fprintf(gTrace, "%s\n", line);
  std::fflush(gTrace);
}

double RealSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Points at (x, y); with down, Return is held this frame (a frame that
// only points lets the page light the button first).
void Press(int x, int y, bool down) {
  HeadlessInput in;
  in.mouseX = x;
  in.mouseY = y;
  in.keys[KEY_RETURN] = down ? 1 : 0;
  HeadlessSetInput(in);
}

void SetHostDigits(const Options& o) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  std::sscanf(o.host.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
  SetAddressOctet(1, static_cast<int32_t>(a));
  SetAddressOctet(2, static_cast<int32_t>(b));
  SetAddressOctet(3, static_cast<int32_t>(c));
  SetAddressOctet(4, static_cast<int32_t>(d));
  SetAddressPort(o.port);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    const bool flag = k == "--from-title" || k == "--window" || k == "--follow-host" || k == "--quit-when-told" ||
                      k == "--forge-wins" || k == "--watch-first" || k == "--drawing" || k == "--slow-notice";
    if (k == "--drawing") {
      o.drawing = true;
      continue;
    }
    if (k == "--watch-first") {
      o.watchFirst = true;
      continue;
    }
    if (i + 1 >= argc && !flag) break;
    if (k == "--forge-wins") {
      o.forgeWins = true;
      continue;
    }
    if (k == "--slow-notice") {
      o.slowNotice = true;
      continue;
    }
    if (flag) {
      (k == "--window" ? o.window : k == "--follow-host" ? o.followHost : k == "--quit-when-told" ? o.quitWhenTold : o.fromTitle) = true;
      continue;
    }
    const char* v = argv[++i];
    if (k == "--folder") o.folder = v;
    else if (k == "--bind") o.bind = v;
    else if (k == "--role") o.role = v;
    else if (k == "--host") o.host = v;
    else if (k == "--port") o.port = std::atoi(v);
    else if (k == "--seed") o.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
    else if (k == "--trace") o.trace = v;
    else if (k == "--factor") o.factor = std::atof(v);
    else if (k == "--limit-seconds") o.limitSeconds = std::atoi(v);
    else if (k == "--rematches") o.rematches = std::atoi(v);
    else if (k == "--close-after-moves") o.closeAfterMoves = std::atoi(v);
    else if (k == "--close-between-frames") o.closeBetweenFrames = std::atoi(v) != 0;
    else if (k == "--at-standings") o.atStandings = v;
    else if (k == "--silence-ms") o.silenceMs = std::atoi(v);
    else if (k == "--resend-limit") o.resendLimit = std::atoi(v);
    else if (k == "--wait-ms") o.waitMs = std::atoi(v);
    else if (k == "--give-up-ms") o.giveUpMs = std::atoi(v);
    else if (k == "--seats") o.seats = std::atoi(v);
    else if (k == "--wall") o.walls.push_back(v);
    else if (k == "--script") o.script = v;
    else if (k == "--hands") o.hands = std::atoi(v);
    else if (k == "--first-hand") o.firstHand = v;
    else if (k == "--skills") o.skills = std::atoi(v) != 0;
    else if (k == "--rounds-played") o.roundsPlayed = std::atoi(v);
    else if (k == "--client-ready") o.clientReady = v;
    else if (k == "--receive-room") o.receiveRoom = std::atoi(v);
    else if (k == "--character") o.character = std::atoi(v);
    else if (k == "--back-after-seats") o.backAfterSeats = std::atoi(v);
    else if (k == "--own-items")
      for (const char* at = v; *at != '\0';) {
        o.ownItems.push_back(std::atoi(at));
        const char* comma = std::strchr(at, ',');
        at = comma ? comma + 1 : at + std::strlen(at);
      }
  }
  return o;
}

// The title page's buttons: Continue, then back, then Free match, network,
// host or join, as a newcomer would click them.
// A watched free match of two (Tisato against Nanami, a seat's own-draw
// and riichi poses that other characters lack) played to its standings and
// left by their next button, on the kit's own clock.
bool PlayWatchedMatch() {
  FreeMatchSetup = FreeMatchSetupRecord{};
  FreeMatchSetup.modeOption = FREE_MODE_WATCH;
  FreeMatchSetup.gridSeatCount = FREE_SEATS_TWO;
  FreeMatchSetup.picks[0] = 1;
  FreeMatchSetup.picks[1] = 5;
  SetSceneId(SCENE_TITLE);
  StartFreeMatch();
  for (int frame = 0; frame < 2000000 && SceneId == SCENE_MATCH; ++frame) {
    Press(750, 25, MatchSubState == MATCH_FINAL_STANDINGS && frame % 10 == 0);
    DispatchScene();
    if (PumpMessages() == -1) return false;
  }
  Press(0, 0, false);
  WriteTrace(SceneId == SCENE_TITLE ? "watched match ended" : "watched match did not end");
  return SceneId == SCENE_TITLE;
}

// The records a table reads, as its first hand is in play.
void WriteFirstHand(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return;
  std::fprintf(f, "watch %d tilesFaceUp %d autoConfirm %d skip %d net %d\n", static_cast<int>(gMatchProgress.watchMode),
               TilesFaceUp, gRoundResult.autoConfirm, MatchItemState.chosen[1], MatchItemState.netMatch);
  for (int c = 0; c < static_cast<int>(SeatIsComputerCopy::COUNT); ++c)
    std::fprintf(f, "computer %d %d %d %d\n", gSeatIsComputer.copies[c][1], gSeatIsComputer.copies[c][2],
                 gSeatIsComputer.copies[c][3], gSeatIsComputer.copies[c][4]);
  std::fprintf(f, "faceUp %d %d %d %d episode %d\n", gFourSeat.faceUp[1], gFourSeat.faceUp[2], gFourSeat.faceUp[3],
               gFourSeat.faceUp[4], static_cast<int>(gFourSeat.episodeMatch));
  std::fprintf(f, "poses %d %d last %d\n", static_cast<int>(gTwoSeatHand.expression[1]),
               static_cast<int>(gTwoSeatHand.expression[2]), static_cast<int>(gBalloons.expression));
  std::fprintf(f, "sticks %d honba %d cutIns %d\n", static_cast<int>(gRiichiSticks.Read(StickCopy::TWO_SEAT_TABLE)),
               static_cast<int>(gHonba.Read(StickCopy::TWO_SEAT_TABLE)), CutInsEnabled);
  for (int32_t seat = 1; seat <= 2; ++seat) {
    std::fprintf(f, "hand");
    for (int k = 0; k < HAND_SLOTS; ++k) std::fprintf(f, " %d", static_cast<int>(gSeatHands.twoSeat[seat][k]));
    std::fprintf(f, "\n");
  }
  for (int32_t seat = 1; seat <= 4; ++seat) {
    std::fprintf(f, "hand of four");
    for (int k = 0; k < HAND_SLOTS; ++k) std::fprintf(f, " %d", static_cast<int>(gSeatHands.fourSeat[seat][k]));
    std::fprintf(f, "\n");
  }
  std::fclose(f);
}

bool ReachSetupFromTitle(const Options& o, double deadline) {
  (void)o;
  SetSceneId(SCENE_TITLE);
  SetMenuPageId(MENU_TITLE);
  // The title scene runs its own loop: one dispatch returns when it hands
  // over. Entering the network set-up is its free-match set-up's job; a
  // test that starts from the title asks for the set-up page by the page's
  // own entry, as the free-match network step writes it.
  NetPlayerCount = 2;
  NetFourSeatFlag = 0;
  NetSetupPage = o.role == "host" ? NET_PAGE_HOST : NET_PAGE_JOIN;
  SetSceneId(SCENE_NET_SETUP);
  return RealSeconds() < deadline;
}

std::vector<ScriptedWall> gWalls;
size_t gDealsMade = 0;
MoveScript gScript;

bool DealScriptedWall(TileCode* wall, int32_t* dice) {
  if (gDealsMade >= gWalls.size()) return false;
  const ScriptedWall& w = gWalls[gDealsMade++];
  for (int slot = 0; slot < WALL_TILES; ++slot) wall[slot] = w.wall[slot];
  dice[0] = w.dice[0];
  dice[1] = w.dice[1];
  return true;
}

NetScriptedMove ScriptedMove(int32_t ask) { return NextScriptedMove(gScript, ask); }

// The start exchange's page is played by its buttons, one input a frame:
// yes to its question, each tile's slot, then the page's confirm.
std::vector<HeadlessInput> gPageInput;

void FeedPageInput() {
  if (gPageInput.empty()) return;
  HeadlessSetInput(gPageInput.front());
  gPageInput.erase(gPageInput.begin());
}

void QueueClick(int x, int y) {
  HeadlessInput in;
  in.mouseX = x;
  in.mouseY = y;
  gPageInput.insert(gPageInput.end(), 2, in);  // the hover lands first
  in.keys[KEY_RETURN] = 1;
  gPageInput.push_back(in);
  in.keys[KEY_RETURN] = 0;
  gPageInput.push_back(in);
}

void QueueStartExchange(const std::vector<TileCode>& tiles) {
  QueueClick(340, 360);
  const auto& hand = gSeatHands.twoSeat[1];
  bool taken[HAND_SLOTS] = {};
  for (TileCode t : tiles)
    for (int k = 0; k < HAND_SLOTS; ++k) {
      if (taken[k] || PlainCode(hand[k]) != t) continue;
      taken[k] = true;
      QueueClick(22 + 40 * k, 550);
      break;
    }
  QueueClick(742, 543);
  gMatchFrameObserver = FeedPageInput;
}

void ChooseScriptedItems(uint8_t* chosen) {
  std::vector<int32_t> items;
  std::vector<TileCode> exchange;
  // A hand the script names no items for is played without any.
  for (int32_t id = 3; id <= 17; ++id) chosen[id] = 0;
  if (!NextScriptedItems(gScript, items, exchange)) return;
  for (int32_t id : items) chosen[id] = 1;
  if (!exchange.empty()) QueueStartExchange(exchange);
}

// The walls and the script, or the reason they cannot be played.
bool TakeScript(const Options& o) {
  std::string error;
  for (const std::string& text : o.walls) {
    ScriptedWall w;
    if (!ParseScriptedWall(text, o.seats, w, error)) {
      std::printf("bad wall: %s\n", error.c_str());
      return false;
    }
    gWalls.push_back(w);
  }
  if (!ParseMoveScript(o.script, gScript, error)) {
    std::printf("bad script: %s\n", error.c_str());
    return false;
  }
  NetAutoplay.deal = DealScriptedWall;
  NetAutoplay.scripted = ScriptedMove;
  NetAutoplay.chooseItems = ChooseScriptedItems;
  return true;
}

// How far the script came, for the harness.
void ReportScript() {
  std::printf("script left %d\n", static_cast<int>(gScript.moves.size() - gScript.next));
  std::printf("script faults %d %s\n", gScript.faults, gScript.lastFault.c_str());
}

// The hand slot (3..15) of a tile, or the drawn tile (16) when it is that
// tile or none is named.
int32_t SlotOfTile(TileCode tile) {
  if (tile == 0 || PlainCode(GetCurrentTile()) == tile) return DISCARD_DRAWN_TILE_SLOT;
  for (int k = 0; k < HAND_SLOTS; ++k)
    if (PlainCode(gSeatHands.fourSeat[1][static_cast<size_t>(k)]) == tile) return 3 + k;
  return DISCARD_DRAWN_TILE_SLOT;
}

TileCode gScriptedRiichiTile = 0;

// A four-seat choice the move script makes, as the id a player would press;
// 0 leaves it to the policy.
int32_t ScriptedFourSeatChoice(int32_t menu) {
  if (menu == NET_MENU_RIICHI_DISCARD) {
    const TileCode tile = gScriptedRiichiTile;
    gScriptedRiichiTile = 0;
    return tile != 0 ? SlotOfTile(tile) : 0;
  }
  if (NetAutoplay.scripted == nullptr) return 0;
  // The menus ask as the two-seat engine does: turn, claim, after a call.
  const NetScriptedMove m = NetAutoplay.scripted(menu);
  switch (m.kind) {
    case NET_SCRIPT_DISCARD: return SlotOfTile(m.tiles[0]);
    case NET_SCRIPT_RIICHI: gScriptedRiichiTile = m.tiles[0]; return BUTTON_RIICHI;
    case NET_SCRIPT_KAN: return BUTTON_KAN;
    case NET_SCRIPT_TSUMO: return BUTTON_TSUMO;
    case NET_SCRIPT_CHI: return CLAIM_CHI;
    case NET_SCRIPT_PON: return CLAIM_PON;
    case NET_SCRIPT_CALL_KAN: return CLAIM_KAN;
    case NET_SCRIPT_RON: return CLAIM_RON;
    case NET_SCRIPT_PASS: return CLAIM_PASS;
    default: return 0;
  }
}

// The four-seat autoplay: the move script's choice where it makes one, else
// the computer's discards, with calls taken often so that discards two
// seats may claim come up, riichi whenever offered and every kan, each
// answered as the id a player would press.
int32_t FourSeatChoice(int32_t menu) {
  if (const int32_t scripted = ScriptedFourSeatChoice(menu)) return scripted;
  const bool riichi = gTwoSeatHand.riichi[1] != 0;
  auto discard = [] {
    LoadTestHand(1);
    RecomputeWaits();
    const int32_t c = ComputerTurnChoice(1);
    return c == BUTTON_TSUMO ? DISCARD_DRAWN_TILE_SLOT : c;
  };
  switch (menu) {
    case NET_MENU_TURN: {
      const TurnOffers& o = gNetFourSeatTurnOffers;
      if (o.tsumo && WinWouldStand(1, PlainCode(GetCurrentTile()), true)) return BUTTON_TSUMO;
      if (o.kan) return BUTTON_KAN;
      if (o.riichi && !riichi) return BUTTON_RIICHI;
      return riichi ? DISCARD_DRAWN_TILE_SLOT : discard();
    }
    case NET_MENU_CLAIM: {
      const CallFlags& o = gCallOptions.Read(CallOptionsCopy::FOUR_SEAT_TABLE);
      if (o.ron[1] && WinWouldStand(1, PlainCode(GetLastDiscard()), false)) return CLAIM_RON;
      if (o.kan[1]) return CLAIM_KAN;
      if (o.pon[1] && GetRandomUpTo(3) > 0) return CLAIM_PON;
      if (o.chi[1] && GetRandomUpTo(1) > 0) return CLAIM_CHI;
      return CLAIM_PASS;
    }
    case NET_MENU_AFTER_CALL:
      return discard();
    case NET_MENU_RIICHI_DISCARD: {
      const auto& marks = gRiichiDiscardMarks.Read(TableMarksCopy::FOUR_SEAT_TABLE);
      const int32_t wanted = discard();
      if (wanted >= 3 && wanted <= DISCARD_DRAWN_TILE_SLOT && marks[static_cast<size_t>(wanted - 3)]) return wanted;
      for (int k = 0; k <= 13; ++k)
        if (marks[static_cast<size_t>(k)]) return k == 13 ? DISCARD_DRAWN_TILE_SLOT : 3 + k;
      return DISCARD_DRAWN_TILE_SLOT;
    }
    default:
      return 0;
  }
}

// A four-seat client's 98 as --client-ready has it.
std::string gClientReady;
void SendClientReady() {
  if (gClientReady == "none") {
    WriteTrace("ready none");
    return;
  }
  NetShortMessage = NetShortMessageRecord{};
  NetShortMessage.code = NET_PEER_READY;
  if (gClientReady == "characters")
    for (int32_t seat = 1; seat <= 4; ++seat)
      NetShortMessage.f[seat - 1] = gSeatCharacter.Read(SeatCharacterCopy::NET_MATCH)[NetTableSeatOf(seat)];
  WriteTrace(gClientReady == "characters" ? "ready characters" : "ready zeros");
  SendShortMessage();
}

volatile sig_atomic_t gTerm = 0;
volatile sig_atomic_t gPeerGone = 0;
volatile sig_atomic_t gAllAtStandings = 0;

// Once the test has said another side is gone, silence from a peer gives
// up after --give-up-ms.
// The leave notice's first frame, held up for five seconds of the match's
// clock (the notice stays three). A real-time bound keeps a clock that
// does not run from holding it for ever.
void HoldUpTheNoticesFirstFrame() {
  const int32_t from = GetTickMilliseconds(0);
  const double realFrom = RealSeconds();
  while (GetTickMilliseconds(0) - from < 5000 && RealSeconds() - realFrom < 30) usleep(1000);
  WriteTrace("frame held");
}

void TakeGiveUp(const Options& o) {
  if (gPeerGone && o.giveUpMs > 0) NetTransportSettings.silenceLimitMs = o.giveUpMs;
}

// A client's wait for its first deal runs inside the scene's own loop:
// the give-up and the window's close are taken there too.
const Options* gOptions = nullptr;
void OnDealWait() {
  static bool traced = false;
  if (!traced) WriteTrace("waiting for the deal");
  traced = true;
  TakeGiveUp(*gOptions);
  if (gTerm) {
    HeadlessInput in;
    in.closeRequest = 1;
    HeadlessSetInput(in);
  }
}

// Resident memory from a few moves into the play to its last frame: what
// the match itself grows by, pictures and start-up left out.
long gResidentFirstKb = -1;
long gResidentLastKb = -1;

long ResidentKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
  std::fclose(f);
  return kb;
}

void SampleResident(int frame) {
  const bool playing = (NetMatchState == NET_MATCH_PLAY_FOUR_SEAT && gFourSeatMoves >= 8) ||
                       (NetMatchState == NET_MATCH_PLAY_TWO_SEAT && NetTwoSeat.movesApplied >= 8);
  if (!playing || frame % 16 != 0) return;
  // Pictures let go are freed by the decode workers: what they still hold
  // to free is not the match's growth.
  WaitForImageDecodes();
  gResidentLastKb = ResidentKb();
  if (gResidentFirstKb < 0) gResidentFirstKb = gResidentLastKb;
}

// Datagrams the system dropped at this side's match sockets for want of
// room in their queues (the drops column of /proc/net/udp, for every socket
// bound to this side's address and port): what a flood at the peers'
// addresses would cost the peers' own datagrams.
long SystemDrops(const Options& o) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  std::sscanf(o.bind.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
  char local[32];
  // The address as the kernel prints it: its four bytes as one word in
  // this machine's order.
  const unsigned word = a | b << 8 | c << 16 | d << 24;
  std::snprintf(local, sizeof local, "%08X:%04X", word, static_cast<unsigned>(o.port));
  FILE* f = std::fopen("/proc/net/udp", "r");
  if (f == nullptr) return -1;
  char line[512];
  long drops = 0;
  while (std::fgets(line, sizeof line, f)) {
    char addr[64] = {};
    if (std::sscanf(line, "%*s %63s", addr) != 1 || std::strcmp(addr, local) != 0) continue;
    const char* last = std::strrchr(line, ' ');
    if (last != nullptr) drops += std::atol(last + 1);
  }
  std::fclose(f);
  return drops;
}

// The sockets close as the match is left: the count is taken now and then
// during it, the largest kept; so is the receive room they were granted.
long gSystemDrops = 0;
int gReceiveRoom = -1;

void SampleSystemDrops(const Options& o, int frame) {
  if (SceneId != SCENE_NET_MATCH || frame % 64 != 0) return;
  gSystemDrops = std::max(gSystemDrops, SystemDrops(o));
  if (NetConnection.udpSocket >= 0) gReceiveRoom = GetUdpReceiveRoom(NetConnection.udpSocket);
}

void PrintSystemDrops(const Options& o) {
  if (SceneId == SCENE_NET_MATCH) gSystemDrops = std::max(gSystemDrops, SystemDrops(o));
  std::printf("system drops %ld\n", gSystemDrops);
  std::printf("receive room %d\n", gReceiveRoom);
  std::printf("most datagrams seen a service %d\n", static_cast<int>(NetLink.maxDatagramsSeen));
  std::fflush(stdout);
}

// The hands are played: the link keeps answering until the test ends us.
int IdleAfterHands(const Options& o, double deadline) {
  PrintSystemDrops(o);
  std::printf("resident growth kb %ld\n", gResidentLastKb - gResidentFirstKb);
  std::printf("match ms %d\n", static_cast<int>(GetTickMilliseconds(0) - gMatchStartMs));
  std::printf("most datagrams a service %d\n", static_cast<int>(NetLink.maxDatagramsRead));
  std::fflush(stdout);
  WriteTrace("hands done");
  while (RealSeconds() < deadline && !gTerm) {
    TakeGiveUp(o);
    RunNetService();
    usleep(2000);
  }
  ShutDownGame();
  return gTerm ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: the test may say another side has gone at any time.
  signal(SIGUSR1, [](int) { gPeerGone = 1; });
  signal(SIGUSR2, [](int) { gAllAtStandings = 1; });
  // A peer is a program of its own with its socket's reader: which of the
  // harness's matches run under ThreadSanitizer is their label's choice, not
  // something the peer is held to.
  unsetenv("HZ_THREADS_FORBIDDEN");
  const Options o = Parse(argc, argv);
  gOptions = &o;
  if (!o.trace.empty()) gTrace = std::fopen(o.trace.c_str(), "w");
  SetHeadlessMode(o.window ? 0 : 1);
  if (!o.folder.empty()) SetGameFolder(o.folder.c_str());
  InstallMatchHooks();
  InstallNetMatchHandlers();
  if (StartUpGame() != 0) return 3;
  if (o.window) {
    // The whole game in a window on its own loopback address, for a person
    // to play against a headless peer; with --skills 1 the person owns the
    // four skill items, to choose on the item screen.
    if (o.skills)
      for (int byte : {SLOT_ITEM_NO_EXCHANGE, SLOT_ITEM_PEEK, SLOT_ITEM_HAND_SWAP, SLOT_ITEM_TAKE_DISCARD})
        StoryProgress.items[byte] = 1;
    for (int byte : o.ownItems)
      if (byte >= 0 && byte < static_cast<int>(sizeof StoryProgress.items)) StoryProgress.items[byte] = 1;
    SetNetBindAddress(o.bind.c_str());
    RunMainLoop();
    return ShutDownGame();
  }
  if (o.watchFirst && !PlayWatchedMatch()) return 2;
  if (o.character > 0) BroadcastSeatCharacter(o.character, 1);
  SeedKitRandom(o.seed);
  SeedGameRandom(o.seed);
  // The meeting and the wait for the first deal run at the pace of real
  // time, so a slow start of the others is not taken for a time-out; the
  // match runs at the factor.
  SetHeadlessClockFactor(1);
  gMatchFactor = o.factor;
  SetNetBindAddress(o.bind.c_str());
  if (o.receiveRoom > 0) SetUdpReceiveRoom(o.receiveRoom);
  SetDrawingEnabled(o.drawing ? 1 : 0);
  NetAutoplay.on = 1;
  NetAutoplay.skills = o.skills ? 1 : 0;
  NetAutoplay.forgeWins = o.forgeWins ? 1 : 0;
  if (o.slowNotice) NetAutoplay.leaveNoticeShown = HoldUpTheNoticesFirstFrame;
  NetAutoplay.trace = WriteTrace;
  NetAutoplay.dealWait = OnDealWait;
  if (!TakeScript(o)) return 3;
  NetAutoplay.fourSeatChoice = FourSeatChoice;
  gClientReady = o.clientReady;
  if (o.clientReady != "zeros") NetAutoplay.sendClientReady = SendClientReady;
  signal(SIGTERM, [](int) { gTerm = 1; });
  if (!o.followHost) LinkSetResultAutoConfirm(1);
  SetHostDigits(o);

  const double deadline = RealSeconds() + o.limitSeconds;
  // StartNetLink keeps the settings; only the link's records start afresh.
  if (o.silenceMs > 0) NetTransportSettings.silenceLimitMs = o.silenceMs;
  if (o.resendLimit > 0) NetTransportSettings.resendLimit = o.resendLimit;
  if (o.waitMs > 0) NetTransportSettings.waitLimitMs = o.waitMs;
  if (o.fromTitle) {
    if (!ReachSetupFromTitle(o, deadline)) return 2;
  } else {
    NetPlayerCount = 2;
    NetFourSeatFlag = 0;
    NetSetupPage = o.role == "host" ? NET_PAGE_HOST : NET_PAGE_JOIN;
    SetSceneId(SCENE_NET_SETUP);
  }

  // Four seats, as the free-match network step writes them.
  if (o.seats == 4) {
    NetPlayerCount = 4;
    NetFourSeatFlag = 1;
  }

  // The meeting: press open (host) or connect (join) until the match starts.
  bool inMatch = false;
  bool announced = false;
  int32_t seatsTraced = 0;
  int rematchesLeft = o.rematches;
  int32_t lastState = 0;
  double standingsSince = -1;
  int handsStarted = 0;
  bool firstHandWritten = false;
  int frame = 0;
  int handsEnded = 0;
  bool handEnded = false;
  // Draws that found their picture neither decoded nor asked for in an
  // earlier frame: before the first net match frame, and after the last.
  long lateBeforeTable = -1, lateAtTable = -1;
  long tableDrawnFrames = 0;
  bool noticed = false;
  std::string platesShown;
  while (RealSeconds() < deadline) {
    TakeGiveUp(o);
    if (gTerm) {
      WriteTrace("ended");
      ShutDownGame();
      return 0;
    }
    if (SceneId == SCENE_NET_MATCH && NetMatchState == NET_MATCH_INTRO && lastState != NET_MATCH_INTRO) ++handsStarted;
    if (!o.firstHand.empty() && !firstHandWritten && SceneId == SCENE_NET_MATCH &&
        (NetMatchState == NET_MATCH_PLAY_TWO_SEAT || NetMatchState == NET_MATCH_PLAY_FOUR_SEAT)) {
      WriteFirstHand(o.firstHand);
      firstHandWritten = true;
    }
    const bool handsDone = o.hands > 0 && handsStarted > o.hands;
    const int moves = NetFourSeatFlag ? gFourSeatMoves : NetTwoSeat.movesApplied;
    const bool closeAtStandings = o.atStandings == "close" && SceneId == SCENE_NET_MATCH &&
                                  NetMatchState == NET_MATCH_FINAL_STANDINGS && standingsSince >= 0 &&
                                  RealSeconds() - standingsSince > 0.5;
    const bool closing = handsDone || closeAtStandings || (o.closeAfterMoves >= 0 && moves >= o.closeAfterMoves);
    if (NetMatchFlags.leaving && !noticed) {
      WriteTrace("notice");
      noticed = true;
    }
    if (SceneId == SCENE_NET_SETUP) {
      const bool waiting = NetConnection.accepting != 0;
      if (waiting && !announced) {
        WriteTrace("accepting");
        announced = true;
      }
      // Each seat given, so that the harness starts the next client only
      // then and the seats go in the order it started them; and each freed.
      if (waiting && NetConnection.acceptSlot != seatsTraced) {
        const bool up = NetConnection.acceptSlot > seatsTraced;
        seatsTraced = NetConnection.acceptSlot;
        char line[32];
        std::snprintf(line, sizeof line, "%s %d", up ? "seated" : "unseated", static_cast<int>(seatsTraced));
        WriteTrace(line);
      }
      if (o.backAfterSeats > 0 && announced && !waiting) {
        WriteTrace("called off");
        ShutDownGame();
        return 0;
      }
      // A join the host turned away: the page's notice says why, and the
      // peer stops there as a player would read it.
      if (NetConnection.notice >= NET_NOTICE_REFUSED_BUILD && NetConnection.notice <= NET_NOTICE_REFUSED_CLOSED) {
        char line[32];
        std::snprintf(line, sizeof line, "refused %d", static_cast<int>(NetConnection.notice));
        WriteTrace(line);
        ShutDownGame();
        return 4;
      }
      const bool back = o.backAfterSeats > 0 && waiting && seatsTraced >= o.backAfterSeats;
      if (back) Press(757, 585, frame % 4 == 3);
      else Press(100, 420, !waiting && frame % 20 == 0);
    } else if (SceneId == SCENE_NET_MATCH) {
      // Each match start clears what the last match set: the autoplay's
      // results confirm themselves in every match.
      if (!o.followHost) LinkSetResultAutoConfirm(1);
      if (!inMatch) {
        gMatchStartMs = GetTickMilliseconds(0);
        // The seat the meeting and the deal gave this side.
        char line[32];
        std::snprintf(line, sizeof line, "seat %d", static_cast<int>(NetRole));
        WriteTrace(line);
      }
      inMatch = true;
      if (lastState == NET_MATCH_FINAL_STANDINGS &&
          (NetMatchState == NET_MATCH_START_TWO_SEAT || NetMatchState == NET_MATCH_START_FOUR_SEAT)) {
        --rematchesLeft;
        WriteTrace("rematch");
      }
      lastState = NetMatchState;
      if (NetMatchState == NET_MATCH_FINAL_STANDINGS) {
        if (standingsSince < 0) {
          standingsSince = RealSeconds();
          WriteTrace("standings");
        }
        // Rematch (left half) while any are left, then quit (right half).
        // Of four, the quit waits until the others, some behind on a poor
        // link or a busy machine, have reached them too: its close notice
        // would end their match before they do.
        const bool looking = NetFourSeatFlag && rematchesLeft <= 0 &&
                             (o.quitWhenTold ? !gAllAtStandings : RealSeconds() - standingsSince < 1.0);
        Press(rematchesLeft > 0 ? 200 : 600, 520, frame % 10 == 0 && !looking && o.atStandings.empty());
      } else {
        standingsSince = -1;
        Press(0, 0, false);
      }
    } else if (inMatch && SceneId == SCENE_TITLE) {
      WriteTrace("title");
      PrintSystemDrops(o);
      std::printf("most datagrams a service %d\n", static_cast<int>(NetLink.maxDatagramsRead));
      // The match's length on this side's own clock, and what it held.
      std::printf("match ms %d\n", static_cast<int>(GetTickMilliseconds(0) - gMatchStartMs));
      std::printf("resident growth kb %ld\n", gResidentFirstKb < 0 ? 0L : gResidentLastKb - gResidentFirstKb);
      if (o.drawing) {
        std::printf("table late decodes %ld\n", lateAtTable - lateBeforeTable);
        std::printf("table drawn frames %ld\n", tableDrawnFrames);
      }
      ReportScript();
      ShutDownGame();
      return 0;
    } else if (SceneId == SCENE_QUIT) {
      WriteTrace("quit");
      PrintSystemDrops(o);
      std::printf("match ms %d\n", static_cast<int>(GetTickMilliseconds(0) - gMatchStartMs));
      ReportScript();
      ShutDownGame();
      return 0;
    }
    if (SceneId == SCENE_TITLE && !inMatch) {
      // The set-up's time-out or a failed meeting.
      ShutDownGame();
      return 4;
    }
    const auto closeWindow = [] {
      HeadlessInput in;
      in.closeRequest = 1;
      HeadlessSetInput(in);
    };
    // Set last: the pages' presses above would replace it.
    if (closing && !o.closeBetweenFrames) closeWindow();
    // What the frame about to run draws on the four plates, by network
    // seat, through the first hand until its result.
    const bool firstHandOnTable = NetFourSeatFlag && handsEnded == 0 && !handEnded && SceneId == SCENE_NET_MATCH &&
                                  (NetMatchState == NET_MATCH_PLAY_FOUR_SEAT || NetMatchState == NET_MATCH_HAND_WON ||
                                   NetMatchState == NET_MATCH_EXHAUSTED);
    if (firstHandOnTable) {
      std::string shown;
      for (int32_t seat = 1; seat <= 4; ++seat)
        shown += " " + std::to_string(gSeatCharacter.Read(SeatCharacterCopy::FOUR_SEAT_TABLE)[NetTableSeatOf(seat)]);
      if (shown != platesShown) WriteTrace(((platesShown.empty() ? "plates first" : "plates changed") + shown).c_str());
      platesShown = shown;
    }
    const bool matchStart = SceneId == SCENE_NET_MATCH && NetMatchState == NET_MATCH_START_FOUR_SEAT;
    if (SceneId != SCENE_NET_MATCH && lateAtTable < 0) lateBeforeTable = GetLateDecodeCount();
    const long drawsBefore = GetDrawCallCount();
    const bool drawingAtTable = SceneId == SCENE_NET_MATCH && IsDrawingEnabled() != 0;
    DispatchScene();
    if (SceneId == SCENE_NET_MATCH) lateAtTable = GetLateDecodeCount();
    if (drawingAtTable && GetDrawCallCount() > drawsBefore) ++tableDrawnFrames;
    if (closing && o.closeBetweenFrames && SceneId == SCENE_NET_MATCH) {
      closeWindow();
      if (PumpMessages() == -1) {
        WriteTrace("quit");
        ShutDownGame();
        return 0;
      }
    }
    // The match start has just reset its counters.
    if (o.roundsPlayed > 0 && matchStart && NetMatchState != NET_MATCH_START_FOUR_SEAT)
      gRoundsPlayed.Broadcast(o.roundsPlayed);
    if (PumpMessages() == -1 && SceneId != SCENE_NET_MATCH) SetSceneId(SCENE_QUIT);
    SampleResident(frame);
    SampleSystemDrops(o, frame);
    ++frame;
    // A four-seat hand has ended once its result is in: the win result or
    // the draw screen is next.
    const bool ended = NetFourSeatFlag && (NetMatchState == NET_MATCH_WIN_RESULT || NetMatchState == NET_MATCH_DRAW_RESULT);
    if (inMatch && ended && !handEnded) {
      WriteTrace(NetMatchState == NET_MATCH_WIN_RESULT ? "hand end won" : "hand end drawn");
      if (++handsEnded == o.hands) {
        if (o.drawing) {
          std::printf("table late decodes %ld\n", lateAtTable - lateBeforeTable);
          std::printf("table drawn frames %ld\n", tableDrawnFrames);
        }
        std::fflush(stdout);
        return IdleAfterHands(o, deadline);
      }
    }
    // Once the result screen has settled the hand, the points as this side
    // keeps them, by network seat: a client's own sum must hold too.
    if (inMatch && handEnded && !ended) {
      std::string line = "settled |";
      line += " sticks=" + std::to_string(gRiichiSticks.Read(StickCopy::FOUR_SEAT_TABLE));
      line += " honba=" + std::to_string(gHonba.Read(StickCopy::FOUR_SEAT_TABLE));
      for (int32_t seat = 1; seat <= 4; ++seat)
        line += " " + std::to_string(seat) + ":h= s=" +
                std::to_string(gScores.Read(ScoresCopy::SCORE_DIGITS)[NetTableSeatOf(seat)]);
      WriteTrace(line.c_str());
    }
    handEnded = ended;
  }
  WriteTrace("time limit");
  std::printf("time limit in state %d\n", static_cast<int>(NetMatchState));
  ShutDownGame();
  return 2;
}
