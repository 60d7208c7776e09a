#include "netplay/net_setup.h"

#include <cstdio>
#include <cstring>

#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/save_notice.h"
#include "frame/scene_ready.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "netplay/address_book.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "rules/rules_hooks.h"

namespace {

constexpr int32_t kSetupButtonIds = 40;  // ids 3..42 for the keyboard wrap
constexpr int kPortColumnX[5] = {40, 100, 160, 220, 280};
constexpr int kAddressColumnX[12] = {40, 80, 120, 180, 220, 260, 320, 360, 400, 460, 500, 540};

void ReturnToTitle() {
  SceneId = SCENE_TITLE;
  MenuPageId = MENU_TITLE;
}

// Increase ids follow the decrease ids of the same row; 9 wraps to 0 and 0
// to 9.
void PressSpinner(int32_t* digits, int32_t index, bool increase) {
  int32_t& d = digits[index];
  if (increase) d = d >= 9 ? 0 : d + 1;
  else d = d <= 0 ? 9 : d - 1;
  WaitMilliseconds(300);
}

bool PressPortSpinner(int32_t id) {
  if (id < 3 || id > 12) return false;
  PressSpinner(AddressBook.port, (id - 3) % 5, id >= 8);
  return true;
}

bool PressAddressSpinner(int32_t id) {
  if (id < 13 || id > 36) return false;
  PressSpinner(AddressBook.address, (id - 13) % 12, id >= 25);
  return true;
}

// A port the sockets cannot use leaves the player on the page to fix it.
bool PortUsable(int32_t port) { return port >= 1 && port <= 65535; }

// The spinners give each octet 0..999; one over 255 is no address, and
// taken as it wraps it would reach another computer than the one meant.
bool AddressUsable() {
  for (int octet = 1; octet <= 4; ++octet)
    if (AddressOctet(octet) > 255) return false;
  return true;
}

bool OpenMatchSocket(int32_t port) {
  if (NetConnection.udpSocket >= 0) CloseUdpSocket(NetConnection.udpSocket);
  NetConnection.udpSocket = OpenUdpSocket(port);
  NetConnection.port = port;
  return NetConnection.udpSocket >= 0;
}

void ClearPeers() {
  for (Ipv4Address& p : NetPeers) p = Ipv4Address{};
}

void MeetingDone(int32_t role) {
  MenuPageId = MENU_TITLE;
  NetSetupPage = NET_PAGE_START;
  NetRole = role;
  NetConnection.notice = NET_NOTICE_NONE;
}

// Players beyond the host: three for a four-seat match, else one (there is
// no three-player network match).
int32_t ClientsToAccept() { return NetFourSeatFlag ? 3 : 1; }

// The host's word on a meeting connection: a line, sent whole or not at
// all (a connection whose room is full is one that reads nothing).
void SayOnMeeting(int32_t tcp, const char* word) {
  if (tcp >= 0 && word != nullptr) WriteTcpBytes(tcp, word, static_cast<int>(std::strlen(word)));
}

// Connections turned away are logged, but a stranger may open them by the
// hundred: a handful of lines a minute, then one line with the count.
constexpr int32_t kTurnedAwayLinesAMinute = 16;
int32_t gTurnedAwayMinuteMs = 0;
int32_t gTurnedAwayLines = 0;
int32_t gTurnedAwayUnlogged = 0;

void LogTurnedAway(Ipv4Address from, const char* why) {
  const int32_t now = GetTickMilliseconds(0);
  if (now - gTurnedAwayMinuteMs >= 60000) {
    if (gTurnedAwayUnlogged > 0)
      WriteLog("network: %d more connections took no seat, unlogged", static_cast<int>(gTurnedAwayUnlogged));
    gTurnedAwayMinuteMs = now;
    gTurnedAwayLines = 0;
    gTurnedAwayUnlogged = 0;
  }
  if (gTurnedAwayLines >= kTurnedAwayLinesAMinute) {
    ++gTurnedAwayUnlogged;
    return;
  }
  ++gTurnedAwayLines;
  WriteLog("network: a connection from %u.%u.%u.%u took no seat (%s)", from.d1, from.d2, from.d3, from.d4, why);
}

// A connection turned away, with the host's word when there is one.
void DropCandidate(NetCandidate& c, const char* why, const char* word = nullptr) {
  LogTurnedAway(c.from, why);
  SayOnMeeting(c.tcp, word);
  CloseTcpConnection(c.tcp);
  c = NetCandidate{};
}

// Connections the system has taken but the host has not yet accepted,
// turned away in words, at most `most` of them.
void TurnAwayWaiting(const char* why, const char* word, int most) {
  for (int taken = 0; taken < most; ++taken) {
    NetCandidate late;
    late.tcp = TakeAcceptedTcpConnection();
    if (late.tcp < 0) break;
    GetTcpPeerAddress(late.tcp, &late.from);
    DropCandidate(late, why, word);
  }
}

void StopListening() {
  StopTcpListening();
  NetConnection.listening = 0;
}

// Every connection not seated, each told why when it is turned away for a
// reason its player can act on, those the system has taken but the host
// has not yet accepted among them: a player who connected in the last
// moment hears the table is full, not nothing. A full table keeps its
// listener, to tell later joins so (TurnAwayLateJoins); a meeting called
// off closes it.
void EndMeeting(const char* word) {
  const char* why = word == NET_WORD_FULL ? "every seat is taken" : "hosting ended";
  for (NetCandidate& c : NetConnection.candidates)
    if (c.tcp >= 0) DropCandidate(c, why, word);
  TurnAwayWaiting(why, word, 256);
  NetConnection.accepting = 0;
  if (word != NET_WORD_FULL) StopListening();
}

// Datagrams are told apart by address alone, so two players on one address
// could not both be seated.
bool AddressSeated(Ipv4Address from) {
  for (int32_t slot = 0; slot < NetConnection.acceptSlot; ++slot)
    if (SameAddress(NetPeers[slot], from)) return true;
  return false;
}

// A candidate's greeting: 1 complete and right, 0 not yet, -1 wrong or gone,
// -2 another build's greeting of this game.
int ReadGreeting(NetCandidate& c) {
  const int want = static_cast<int>(sizeof NET_GREETING) - 1;
  while (c.got < want) {
    const int n = ReadTcpBytes(c.tcp, c.bytes + c.got, want - c.got);
    if (n < 0) return -1;
    if (n == 0) return 0;
    c.got += n;
  }
  if (std::memcmp(c.bytes, NET_GREETING, static_cast<size_t>(want)) == 0) return 1;
  const size_t prefix = sizeof NET_GREETING_PREFIX - 1;
  return std::memcmp(c.bytes, NET_GREETING_PREFIX, prefix) == 0 ? -2 : -1;
}

// The link's heartbeat, sent before the link runs: it keeps a seated
// player's wait for its deal within its silence limit. (The close notice
// is not sent: a seated player hears the host leave by its connection.)
void SendMeetingHeartbeat(int32_t slot) {
  char text[NET_SHORT_DATAGRAM] = {};
  std::snprintf(text, sizeof text, "%d,0,0,0,0,0,0", static_cast<int>(NET_ACK));
  SendUdpDatagram(NetConnection.udpSocket, NetPeers[slot], NetConnection.port, text, NET_SHORT_DATAGRAM);
  SayOnMeeting(NetConnection.tcp[slot], NET_WORD_HEARTBEAT);
  NetConnection.seatSentMs[slot] = GetTickMilliseconds(0);
}

// An earlier build waits for its deal on datagrams alone and reads nothing
// its connection brings: the close notice, which it reads as the host
// leaving, is the word it can take, so it leaves its wait at once. Sent
// only to an address with no seat here, where it can end nobody's wait.
void TellEarlierBuild(Ipv4Address to) {
  if (NetConnection.udpSocket < 0 || AddressSeated(to)) return;
  char text[NET_SHORT_DATAGRAM] = {};
  std::snprintf(text, sizeof text, "%d,%d,0,0,0,0,0", static_cast<int>(NET_ACK), static_cast<int>(NET_CLOSE_NOTICE));
  for (int i = 0; i < 3; ++i)
    SendUdpDatagram(NetConnection.udpSocket, to, NetConnection.port, text, NET_SHORT_DATAGRAM);
}

// The seat goes back to the meeting; the players seated after it move up,
// so seats are still given in order with no gap. Its connection is closed:
// a side still running (one gone quiet, or whose connection a router cut)
// reads that as the host gone and leaves its wait at once.
void FreeSeat(int32_t slot, const char* why) {
  NetConnectionRecord& c = NetConnection;
  const Ipv4Address& p = NetPeers[slot];
  WriteLog("network: the player from %u.%u.%u.%u left before the match started (%s); its seat is free again",
           p.d1, p.d2, p.d3, p.d4, why);
  if (c.tcp[slot] >= 0) CloseTcpConnection(c.tcp[slot]);
  for (int32_t k = slot; k + 1 < c.acceptSlot; ++k) {
    c.tcp[k] = c.tcp[k + 1];
    NetPeers[k] = NetPeers[k + 1];
    c.seatHeardMs[k] = c.seatHeardMs[k + 1];
    c.seatSentMs[k] = c.seatSentMs[k + 1];
  }
  --c.acceptSlot;
  c.tcp[c.acceptSlot] = -1;
  NetPeers[c.acceptSlot] = Ipv4Address{};
}

// Datagrams before the match are nothing to the meeting: a seat is kept or
// freed by its connection alone, which nobody else can speak on, while a
// datagram from a player's address and port may come from anyone on its
// network. They are read and dropped, so the system's queue holds none of
// them when the link starts; a flood stops at a bound.
void DropMeetingDatagrams() {
  if (NetConnection.udpSocket < 0) return;
  constexpr int kBatch = 16;
  char buffers[kBatch][NET_SHORT_DATAGRAM];
  for (int batches = 0; batches < 64; ++batches) {
    UdpDatagram batch[kBatch];
    for (int i = 0; i < kBatch; ++i) batch[i] = UdpDatagram{{}, 0, buffers[i], NET_SHORT_DATAGRAM};
    if (ReceiveUdpDatagrams(NetConnection.udpSocket, batch, kBatch) < kBatch) break;
  }
}

// Before the match starts a seat whose player has gone is freed: its
// connection closed (by its player, or by the system for a side killed) or
// silent past the link's limit (a computer gone from the network). Any
// bytes it sends are its heartbeat. The others hear ours.
void KeepSeats(int32_t now) {
  NetConnectionRecord& c = NetConnection;
  DropMeetingDatagrams();
  for (int32_t slot = c.acceptSlot - 1; slot >= 0; --slot) {
    char bytes[64];
    int n = 0;
    bool closed = false;
    for (int reads = 0; reads < 16 && (n = ReadTcpBytes(c.tcp[slot], bytes, sizeof bytes)) != 0; ++reads) {
      if (n < 0) {
        closed = true;
        break;
      }
      c.seatHeardMs[slot] = now;
    }
    if (closed) {
      FreeSeat(slot, "its connection closed");
    } else if (now - c.seatHeardMs[slot] > NetTransportSettings.silenceLimitMs) {
      FreeSeat(slot, "nothing from it in time");
    } else {
      continue;
    }
    c.acceptStartMs = now;
  }
  for (int32_t slot = 0; slot < c.acceptSlot; ++slot)
    if (now - c.seatSentMs[slot] >= NetTransportSettings.heartbeatMs) SendMeetingHeartbeat(slot);
}

// Every connection the system has taken is accepted each frame, so none
// waits in its queue behind a stranger's. One address holds at most a few
// ungreeted at once (more are closed as they come), and when the table is
// full of them the oldest makes room: a real join greets at once, and so
// always finds a place for the frame it needs.
void TakeNewConnections(int32_t now) {
  NetConnectionRecord& c = NetConnection;
  for (int taken = 0; taken < 256; ++taken) {
    NetCandidate k;
    k.tcp = TakeAcceptedTcpConnection();
    if (k.tcp < 0) break;
    k.acceptedMs = now;
    GetTcpPeerAddress(k.tcp, &k.from);
    int32_t fromThere = 0;
    NetCandidate* slot = nullptr;
    NetCandidate* oldest = nullptr;
    for (NetCandidate& o : c.candidates) {
      if (o.tcp < 0) {
        if (slot == nullptr) slot = &o;
        continue;
      }
      if (SameAddress(o.from, k.from)) ++fromThere;
      if (oldest == nullptr || o.acceptedMs - oldest->acceptedMs < 0) oldest = &o;
    }
    if (fromThere >= NET_CANDIDATES_PER_ADDRESS) {
      DropCandidate(k, "its address has other connections still to greet");
      continue;
    }
    if (slot == nullptr) {
      DropCandidate(*oldest, "no greeting before newer connections came");
      slot = oldest;
    }
    *slot = k;
  }
}

// One frame of the host's wait: take what has arrived, seat each connection
// that greets in time, move on once every seat has its player, give up after
// the time-out since the last join.
void ContinueAccepting() {
  NetConnectionRecord& c = NetConnection;
  const int32_t now = GetTickMilliseconds(0);
  KeepSeats(now);
  TakeNewConnections(now);
  for (NetCandidate& k : c.candidates) {
    if (k.tcp < 0) continue;
    const int greeting = ReadGreeting(k);
    if (greeting == -2) {
      TellEarlierBuild(k.from);
      DropCandidate(k, "another build's greeting", NET_WORD_BUILD);
    } else if (greeting < 0) {
      DropCandidate(k, "no greeting of this game");
    } else if (greeting == 0 && now - k.acceptedMs > NET_GREETING_TIMEOUT_MS) {
      DropCandidate(k, "no greeting in time", NET_WORD_LATE);
    } else if (greeting == 1 && AddressSeated(k.from)) {
      DropCandidate(k, "its address already has a seat", NET_WORD_ADDRESS);
    } else if (greeting == 1 && c.acceptSlot >= ClientsToAccept()) {
      DropCandidate(k, "every seat is taken", NET_WORD_FULL);
    } else if (greeting == 1) {
      c.tcp[c.acceptSlot] = k.tcp;
      NetPeers[c.acceptSlot] = k.from;
      c.seatHeardMs[c.acceptSlot] = now;
      SayOnMeeting(k.tcp, NET_WORD_SEATED);
      SendMeetingHeartbeat(c.acceptSlot);
      ++c.acceptSlot;
      c.acceptStartMs = now;
      k = NetCandidate{};
    }
  }
  if (c.acceptSlot >= ClientsToAccept()) {
    EndMeeting(NET_WORD_FULL);
    if (NetFourSeatFlag) NetPlayerCount = 4;
    MeetingDone(NET_ROLE_HOST);
    return;
  }
  if (now - c.acceptStartMs > NET_ACCEPT_TIMEOUT_MS) {
    WriteLog("network: no player joined within %d seconds", NET_ACCEPT_TIMEOUT_MS / 1000);
    CancelNetMeeting();
    ReturnToTitle();
  }
}

// The host's answer to a join: its words a line at a time. 1 seated, 0
// nothing yet (heartbeats are nothing here), -1 turned away (the notice
// set).
int ReadHostAnswer() {
  NetConnectionRecord& c = NetConnection;
  for (;;) {
    char byte = 0;
    const int n = ReadTcpBytes(c.tcp[0], &byte, 1);
    if (n == 0) return 0;
    if (n < 0) {
      // An earlier build's host closes a greeting it does not know, and
      // says nothing: another build is the likely cause.
      WriteLog("network: the host closed the connection without seating this side");
      c.notice = NET_NOTICE_REFUSED;
      return -1;
    }
    if (byte != '\n') {
      if (c.answerGot < static_cast<int32_t>(sizeof c.answer) - 1) c.answer[c.answerGot++] = byte;
      continue;
    }
    c.answer[c.answerGot] = '\0';
    c.answerGot = 0;
    if (c.answer[0] == '\0') continue;  // a heartbeat
    if (std::strcmp(c.answer, "SEATED") == 0) return 1;
    WriteLog("network: the host turned this side away (%s)", c.answer);
    if (std::strncmp(c.answer, "REFUSED BUILD", 13) == 0) c.notice = NET_NOTICE_REFUSED_BUILD;
    else if (std::strncmp(c.answer, "REFUSED FULL", 12) == 0) c.notice = NET_NOTICE_REFUSED_FULL;
    else if (std::strncmp(c.answer, "REFUSED ADDRESS", 15) == 0) c.notice = NET_NOTICE_REFUSED_ADDRESS;
    else if (std::strncmp(c.answer, "REFUSED LATE", 12) == 0) c.notice = NET_NOTICE_REFUSED_LATE;
    else if (std::strncmp(c.answer, "REFUSED CLOSED", 14) == 0) c.notice = NET_NOTICE_REFUSED_CLOSED;
    else c.notice = NET_NOTICE_REFUSED;
    return -1;
  }
}

void EndJoin() {
  NetConnection.joining = 0;
  CloseNetSockets();
  ClearPeers();
}

// A join page that has greeted waits for the host's answer: seated, it
// goes on to wait for the deal; turned away, it stays with the reason.
void ContinueJoining() {
  NetConnectionRecord& c = NetConnection;
  const int32_t now = GetTickMilliseconds(0);
  const int answer = ReadHostAnswer();
  if (answer > 0) {
    c.joining = 0;
    c.hostHeardMs = now;
    c.hostSentMs = now;
    MeetingDone(2);
  } else if (answer < 0) {
    EndJoin();
  } else if (now - c.joinStartMs > NetTransportSettings.silenceLimitMs) {
    WriteLog("network: the host neither seated nor turned away this side within %d ms",
             static_cast<int>(NetTransportSettings.silenceLimitMs));
    c.notice = NET_NOTICE_NO_ANSWER;
    EndJoin();
  }
}

// A refusal and what the player can do about it: two lines.
struct TwoLines {
  const char* first;
  const char* second;
};

TwoLines RefusalLines(int32_t notice) {
  switch (notice) {
    case NET_NOTICE_REFUSED_BUILD:
      return {"ホストのゲームと版が違うため、参加できません", "同じ版のゲームどうしで対局してください"};
    case NET_NOTICE_REFUSED_FULL:
      return {"この対局は参加者がそろっていて、満席です", "ホストが次の対局を開いてから参加してください"};
    case NET_NOTICE_REFUSED_ADDRESS:
      return {"このアドレスからは、もう一人が参加しています", "別のコンピュータから参加してください"};
    case NET_NOTICE_REFUSED_LATE:
      return {"ホストへの参加が間に合いませんでした", "もう一度参加してください"};
    case NET_NOTICE_REFUSED_CLOSED:
      return {"ホストが参加者の受け付けをやめました", "ホストがもう一度対局を開いてから参加してください"};
    case NET_NOTICE_REFUSED:
      return {"ホストに参加を断られました", "ゲームの版が違うのかもしれません。同じ版どうしで対局してください"};
    case NET_NOTICE_NO_ANSWER:
      return {"ホストから返事がありませんでした", "アドレスとポート番号を確かめてください"};
    // The host answered, so another number is no way out: the port is taken
    // here, most often by a copy of the game hosting on this computer, and
    // the two copies must meet from two computers.
    case NET_NOTICE_PORT_HELD_HERE:
      return {"このポートはこのコンピュータの別のプログラムが使っています",
              "（ここでホストしている対局など）。別のコンピュータから参加してください"};
    default: return {nullptr, nullptr};
  }
}

void DrawNotice() {
  const char* text = nullptr;
  switch (NetConnection.notice) {
    case NET_NOTICE_PORT_IN_USE: text = "このポートは使えません。別の番号にしてください"; break;
    case NET_NOTICE_NO_HOST: text = "ホストにつながりませんでした"; break;
    case NET_NOTICE_BAD_PORT: text = "ポート番号は1から65535までにしてください"; break;
    case NET_NOTICE_BAD_ADDRESS: text = "アドレスの数はそれぞれ0から255までにしてください"; break;
    default: break;
  }
  if (text) DrawTextWithFont(40, 470, text, MakeColorValue(255, 255, 255), FontSet.panelFont);
  const TwoLines lines = RefusalLines(NetConnection.notice);
  if (lines.first != nullptr) {
    DrawTextWithFont(40, 460, lines.first, MakeColorValue(255, 255, 255), FontSet.panelFont);
    DrawTextWithFont(40, 486, lines.second, MakeColorValue(255, 255, 255), FontSet.panelFont);
  }
}

// What each group of spinners sets, drawn over the groups a page shows.
void DrawHeading(int y, const char* text) {
  DrawTextWithFont(40, y, text, MakeColorValue(255, 255, 255), FontSet.panelFont);
}

void DrawAcceptWait() {
  // The number the players must set to join: the host reads it out to them.
  char port[48];
  std::snprintf(port, sizeof port, "ポート番号　%d", static_cast<int>(NetConnection.port));
  DrawHeading(42, port);
  char text[96];
  std::snprintf(text, sizeof text, "参加者を待っています（%d / %d）　戻るで中止",
                static_cast<int>(NetConnection.acceptSlot), static_cast<int>(ClientsToAccept()));
  DrawTextWithFont(40, 470, text, MakeColorValue(255, 255, 255), FontSet.panelFont);
}

}  // namespace

Ipv4Address AddressFromDigits() {
  auto octet = [](int n) { return static_cast<unsigned char>(AddressOctet(n) & 0xFF); };
  return Ipv4Address{octet(1), octet(2), octet(3), octet(4)};
}

void DrawPortSpinners() {
  for (int i = 0; i < 5; ++i) {
    const int x = kPortColumnX[i];
    DrawImageButton(47, x, 60, 70, 30, 3 + i);
    DrawImageButton(49, x, 60, 160, 30, 8 + i);
    if (ImageHandleOf(43) == 0) LoadCatalogueImage(43);
    DrawPicturePart(x, 100, AddressBook.port[i] * 60, 0, 60, 60, ImageHandleOf(43), 1, 0);
  }
}

void DrawAddressSpinners() {
  for (int i = 0; i < 12; ++i) {
    const int x = kAddressColumnX[i];
    DrawImageButton(48, x, 40, 280, 20, 13 + i);
    DrawImageButton(50, x, 40, 340, 20, 25 + i);
    if (ImageHandleOf(44) == 0) LoadCatalogueImage(44);
    DrawPicturePart(x, 300, AddressBook.address[i] * 40, 0, 40, 40, ImageHandleOf(44), 1, 0);
  }
}

void RunNetModePage() {
  // The join and host pages this one leads to, a few files a frame.
  ReadySceneStep(READY_NET_SETUP);
  DrawSheetButton(160, 340, 200, 230, 250, 50, 3);
  DrawSheetButton(160, 340, 200, 430, 300, 50, 4);
  DrawImageButton(0, 720, 75, 570, 30, 5);
  if (FrameInput.event < INPUT_CONFIRM || FrameInput.hoveredButton < 3) return;
  switch (FrameInput.hoveredButton) {
    case 3: NetSetupPage = NET_PAGE_JOIN; break;
    case 4: NetSetupPage = NET_PAGE_HOST; break;
    case 5: ReturnToTitle(); break;
    default: break;
  }
  FrameInput.hoveredButton = 0;
}

void RunNetJoinPage() {
  DrawHeading(42, "ポート番号");
  DrawHeading(252, "ホストのアドレス");
  DrawImageButton(27, 500, 80, 400, 40, 37);
  DrawImageButton(27, 380, 80, 100, 40, 38);
  DrawImageButton(53, 40, 133, 400, 40, 39);
  DrawImageButton(0, 720, 75, 570, 30, 40);
  DrawPortSpinners();
  DrawAddressSpinners();
  if (NetConnection.joining) {
    // Greeted: only back acts until the host answers.
    DrawTextWithFont(40, 470, "ホストの返事を待っています　戻るで中止", MakeColorValue(255, 255, 255),
                     FontSet.panelFont);
    if (FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton == 40) {
      EndJoin();
      ReturnToTitle();
      FrameInput.hoveredButton = 0;
      return;
    }
    ContinueJoining();
    if (FrameInput.event == INPUT_CONFIRM) FrameInput.hoveredButton = 0;
    return;
  }
  DrawNotice();
  if (FrameInput.event != INPUT_CONFIRM) return;
  const int32_t id = FrameInput.hoveredButton;
  if (!PressPortSpinner(id) && !PressAddressSpinner(id)) {
    if (id == 39) {
      const int32_t port = AddressPort();
      const Ipv4Address host = AddressFromDigits();
      if (!PortUsable(port)) {
        NetConnection.notice = NET_NOTICE_BAD_PORT;
      } else if (!AddressUsable()) {
        NetConnection.notice = NET_NOTICE_BAD_ADDRESS;
      } else {
        const int32_t tcp = ConnectTcp(host, port);
        if (tcp < 0) {
          WriteLog("network: could not reach the host on port %d", static_cast<int>(port));
          NetConnection.notice = NET_NOTICE_NO_HOST;
        } else if (!OpenMatchSocket(port)) {
          CloseTcpConnection(tcp);
          NetConnection.udpSocket = -1;
          NetConnection.notice = NET_NOTICE_PORT_HELD_HERE;
        } else {
          // The host seats a connection only once it has greeted, and says
          // so, or why not, on it; from here on only the host's datagrams
          // are taken.
          WriteTcpBytes(tcp, NET_GREETING, static_cast<int>(sizeof NET_GREETING) - 1);
          ClearPeers();
          NetPeers[0] = host;
          NetConnection.tcp[0] = tcp;
          NetConnection.notice = NET_NOTICE_NONE;
          NetConnection.joining = 1;
          NetConnection.joinStartMs = GetTickMilliseconds(0);
          NetConnection.answerGot = 0;
          ContinueJoining();
        }
      }
    } else if (id == 40) {
      NetConnection.notice = NET_NOTICE_NONE;
      ReturnToTitle();
    }
  }
  FrameInput.hoveredButton = 0;
}

void RunNetHostPage() {
  DrawImageButton(0, 720, 75, 570, 30, 19);
  if (NetConnection.accepting) {
    DrawAcceptWait();
    if (FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton == 19) {
      CancelNetMeeting();
      FrameInput.hoveredButton = 0;
      return;
    }
    ContinueAccepting();
    return;
  }
  DrawHeading(42, "ポート番号");
  DrawImageButton(53, 40, 133, 400, 40, 18);
  DrawPortSpinners();
  DrawNotice();
  if (FrameInput.event != INPUT_CONFIRM) return;
  const int32_t id = FrameInput.hoveredButton;
  if (!PressPortSpinner(id)) {
    if (id == 18) {
      const int32_t port = AddressPort();
      if (!PortUsable(port)) {
        NetConnection.notice = NET_NOTICE_BAD_PORT;
      } else if (StartTcpListening(port) != 0 || !OpenMatchSocket(port)) {
        CancelNetMeeting();
        NetConnection.notice = NET_NOTICE_PORT_IN_USE;
      } else {
        NetConnection.listening = 1;
        ClearPeers();
        NetConnection.notice = NET_NOTICE_NONE;
        NetConnection.accepting = 1;
        NetConnection.acceptSlot = 0;
        NetConnection.acceptStartMs = GetTickMilliseconds(0);
        ContinueAccepting();
      }
    } else if (id == 19) {
      ReturnToTitle();
    }
  }
  FrameInput.hoveredButton = 0;
}

void CancelNetMeeting() {
  NetConnectionRecord& c = NetConnection;
  // Players already seated wait for a deal that will not come: their
  // connections closed tell them, and they leave their waiting page with
  // the notice.
  if (c.accepting && c.acceptSlot > 0) {
    WriteLog("network: hosting was called off; the %d players who had joined were told",
             static_cast<int>(c.acceptSlot));
  }
  EndMeeting(NET_WORD_CLOSED);
  CloseNetSockets();
  c.acceptSlot = 0;
  ClearPeers();
}

void CloseMeetingConnections() {
  for (int32_t& tcp : NetConnection.tcp) {
    if (tcp >= 0) CloseTcpConnection(tcp);
    tcp = -1;
  }
}

void WatchMeetingConnection() {
  NetConnectionRecord& c = NetConnection;
  if (NetRole == NET_ROLE_HOST || c.tcp[0] < 0 || NetLink.ended != NET_LINK_OPEN) return;
  const int32_t now = GetTickMilliseconds(0);
  char bytes[64];
  for (int reads = 0; reads < 16; ++reads) {
    const int n = ReadTcpBytes(c.tcp[0], bytes, sizeof bytes);
    if (n == 0) break;
    if (n < 0) {
      WriteLog("network: the host's connection closed before its first deal; the host has left");
      SendCloseNotice(NET_LINK_PEER_LEFT);
      return;
    }
    c.hostHeardMs = now;
  }
  if (now - c.hostHeardMs > NetTransportSettings.silenceLimitMs) {
    WriteLog("network: nothing from the host on its connection for %d ms", static_cast<int>(now - c.hostHeardMs));
    SendCloseNotice(NET_LINK_SILENT);
    return;
  }
  if (now - c.hostSentMs >= NetTransportSettings.heartbeatMs) {
    WriteTcpBytes(c.tcp[0], NET_WORD_HEARTBEAT, static_cast<int>(sizeof NET_WORD_HEARTBEAT) - 1);
    c.hostSentMs = now;
  }
}

void TurnAwayLateJoins() {
  if (NetRole != NET_ROLE_HOST || !NetConnection.listening || NetConnection.accepting) return;
  TurnAwayWaiting("every seat is taken", NET_WORD_FULL, 16);
}

void CloseNetSockets() {
  if (NetConnection.listening) StopListening();
  CloseMeetingConnections();
  if (NetConnection.udpSocket >= 0) CloseUdpSocket(NetConnection.udpSocket);
  NetConnection.udpSocket = -1;
}

void StartNetMatch() {
  if (WriteDataFile(WRITE_ADDRESS, 6, "DAT\\ADDRESS.txt") != 0) ShowSaveFailedNotice();
  // From here on everything travels by datagram. Both sides keep their
  // meeting connections until the client has its first deal: a client
  // waiting for it reads their closing as the host gone (the host closes
  // its own as it leaves the match, or the system closes them for a host
  // killed).
  MatchItemState.owned[ITEM_OWNED_STORY_MATCH] = 0;
  // Before the deal (it writes the dice, points and seats): nothing of an
  // earlier match, offline or not, comes to this table.
  BeginMatchRecords(MatchWay::NETWORK);
  InstallNetHooks();
  StartNetLink();
  NetMatchState = NetFourSeatFlag ? NET_MATCH_START_FOUR_SEAT : NET_MATCH_START_TWO_SEAT;
  SceneId = SCENE_NET_MATCH;
  if (NetRole == NET_ROLE_HOST) {
    CallHook(NetHandlers.startHostMatch);
  } else {
    CallHook(NetHandlers.receiveDeal);
  }
}

void RunNetSetupScene() {
  FrameInput.buttonCount = kSetupButtonIds;
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  MoveKeyCursor();
  ClearDrawTarget(nullptr);
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (ImageHandleOf(79) == 0) LoadCatalogueImage(79);
  DrawPicture(0, 0, ImageHandleOf(79), 1);
  const int32_t page = NetSetupPage;
  switch (NetSetupPage) {
    case NET_PAGE_MODE: RunNetModePage(); break;
    case NET_PAGE_JOIN: RunNetJoinPage(); break;
    case NET_PAGE_HOST: RunNetHostPage(); break;
    case NET_PAGE_START: StartNetMatch(); break;
    default: break;
  }
  if (NetSetupPage != page) BeginPage();
  DrawMouseCursor();
  PresentFrame();
}
