#include "netplay/net_setup.h"

#include <cstdio>
#include <cstring>

#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/save_notice.h"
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

void DropCandidate(NetCandidate& c, const char* why) {
  Ipv4Address from{};
  GetTcpPeerAddress(c.tcp, &from);
  WriteLog("network: a connection from %u.%u.%u.%u took no seat (%s)", from.d1, from.d2, from.d3, from.d4, why);
  CloseTcpConnection(c.tcp);
  c = NetCandidate{};
}

// The listener and every connection not seated.
void EndMeeting() {
  for (NetCandidate& c : NetConnection.candidates)
    if (c.tcp >= 0) {
      CloseTcpConnection(c.tcp);
      c = NetCandidate{};
    }
  NetConnection.accepting = 0;
  StopTcpListening();
}

// Datagrams are told apart by address alone, so two players on one address
// could not both be seated.
bool AddressSeated(int32_t tcp) {
  Ipv4Address from{};
  GetTcpPeerAddress(tcp, &from);
  for (int32_t slot = 0; slot < NetConnection.acceptSlot; ++slot)
    if (NetPeers[slot].d1 == from.d1 && NetPeers[slot].d2 == from.d2 && NetPeers[slot].d3 == from.d3 &&
        NetPeers[slot].d4 == from.d4)
      return true;
  return false;
}

// A candidate's greeting: 1 complete and right, 0 not yet, -1 wrong or gone.
int ReadGreeting(NetCandidate& c) {
  const int want = static_cast<int>(sizeof NET_GREETING) - 1;
  while (c.got < want) {
    const int n = ReadTcpBytes(c.tcp, c.bytes + c.got, want - c.got);
    if (n < 0) return -1;
    if (n == 0) return 0;
    c.got += n;
  }
  return std::memcmp(c.bytes, NET_GREETING, static_cast<size_t>(want)) == 0 ? 1 : -1;
}

// The link's control shorts, sent before the link runs: the heartbeat (0)
// that keeps a seated player's wait for its deal bounded by its silence
// limit, and the close notice (99) that tells it the seat is gone.
void SendMeetingControl(int32_t slot, int32_t f1) {
  char text[NET_SHORT_DATAGRAM] = {};
  std::snprintf(text, sizeof text, "%d,%d,0,0,0,0,0", static_cast<int>(NET_ACK), static_cast<int>(f1));
  SendUdpDatagram(NetConnection.udpSocket, NetPeers[slot], NetConnection.port, text, NET_SHORT_DATAGRAM);
  NetConnection.seatSentMs[slot] = GetTickMilliseconds(0);
}

void TellSeatItIsGone(int32_t slot) {
  for (int i = 0; i < 3; ++i) SendMeetingControl(slot, NET_CLOSE_NOTICE);
}

int32_t SeatSlotOf(Ipv4Address from) {
  for (int32_t slot = 0; slot < NetConnection.acceptSlot; ++slot)
    if (SameAddress(NetPeers[slot], from)) return slot;
  return -1;
}

// The seat goes back to the meeting; the players seated after it move up,
// so seats are still given in order with no gap.
void FreeSeat(int32_t slot, const char* why, bool tell) {
  NetConnectionRecord& c = NetConnection;
  const Ipv4Address& p = NetPeers[slot];
  WriteLog("network: the player from %u.%u.%u.%u left before the match started (%s); its seat is free again",
           p.d1, p.d2, p.d3, p.d4, why);
  // A side still running (one gone quiet, or whose connection a router
  // cut) leaves its wait at once.
  if (tell) TellSeatItIsGone(slot);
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

// What the seated players said by datagram since the last frame: their
// heartbeats, or their close notice as they leave (read now, not by the
// match's link, which would end a match whose seat was long taken again).
// Anything else before the match is nothing; a flood stops at a bound.
void HearSeatedPlayers(int32_t now, bool* left) {
  if (NetConnection.udpSocket < 0) return;
  constexpr int kBatch = 16;
  char buffers[kBatch][NET_SHORT_DATAGRAM + 1];
  char heartbeat[32], closeNotice[32];
  std::snprintf(heartbeat, sizeof heartbeat, "%d,0,0,0,0,0,0", static_cast<int>(NET_ACK));
  std::snprintf(closeNotice, sizeof closeNotice, "%d,%d,0,0,0,0,0", static_cast<int>(NET_ACK),
                static_cast<int>(NET_CLOSE_NOTICE));
  for (int batches = 0; batches < 64; ++batches) {
    UdpDatagram batch[kBatch];
    for (int i = 0; i < kBatch; ++i) batch[i] = UdpDatagram{{}, 0, buffers[i], NET_SHORT_DATAGRAM};
    const int got = ReceiveUdpDatagrams(NetConnection.udpSocket, batch, kBatch);
    for (int i = 0; i < got; ++i) {
      const int32_t slot = SeatSlotOf(batch[i].ip);
      if (slot < 0 || batch[i].port != NetConnection.port || batch[i].size <= 0) continue;
      char* text = buffers[i];
      text[batch[i].size] = '\0';
      text[std::strcspn(text, "\n")] = '\0';
      if (std::strcmp(text, closeNotice) == 0) left[slot] = true;
      else if (std::strcmp(text, heartbeat) == 0) NetConnection.seatHeardMs[slot] = now;
    }
    if (got < kBatch) break;
  }
}

// Before the match starts a seat whose player has gone is freed: its close
// notice, its connection closed (a side killed sends no notice) or its
// silence past the link's limit. The others hear our heartbeat.
void KeepSeats(int32_t now) {
  NetConnectionRecord& c = NetConnection;
  bool left[NET_PEER_SLOTS] = {};
  HearSeatedPlayers(now, left);
  for (int32_t slot = c.acceptSlot - 1; slot >= 0; --slot) {
    char byte[16];
    if (left[slot]) {
      FreeSeat(slot, "its close notice", false);
    } else if (ReadTcpBytes(c.tcp[slot], byte, sizeof byte) < 0) {
      FreeSeat(slot, "its connection closed", true);
    } else if (now - c.seatHeardMs[slot] > NetTransportSettings.silenceLimitMs) {
      FreeSeat(slot, "nothing from it in time", true);
    } else {
      continue;
    }
    c.acceptStartMs = now;
  }
  for (int32_t slot = 0; slot < c.acceptSlot; ++slot)
    if (now - c.seatSentMs[slot] >= NetTransportSettings.heartbeatMs) SendMeetingControl(slot, 0);
}

// One frame of the host's wait: take what has arrived, seat each connection
// that greets in time, move on once every seat has its player, give up after
// the time-out since the last join.
void ContinueAccepting() {
  NetConnectionRecord& c = NetConnection;
  const int32_t now = GetTickMilliseconds(0);
  KeepSeats(now);
  for (NetCandidate& k : c.candidates) {
    if (k.tcp >= 0) continue;
    k.tcp = TakeAcceptedTcpConnection();
    if (k.tcp < 0) break;
    k.acceptedMs = now;
  }
  for (NetCandidate& k : c.candidates) {
    if (k.tcp < 0 || c.acceptSlot >= ClientsToAccept()) continue;
    const int greeting = ReadGreeting(k);
    if (greeting < 0) {
      DropCandidate(k, "no greeting of this game");
    } else if (greeting == 0 && now - k.acceptedMs > NET_GREETING_TIMEOUT_MS) {
      DropCandidate(k, "no greeting in time");
    } else if (greeting == 1 && AddressSeated(k.tcp)) {
      DropCandidate(k, "its address already has a seat");
    } else if (greeting == 1) {
      c.tcp[c.acceptSlot] = k.tcp;
      GetTcpPeerAddress(k.tcp, &NetPeers[c.acceptSlot]);
      c.seatHeardMs[c.acceptSlot] = now;
      SendMeetingControl(c.acceptSlot, 0);
      ++c.acceptSlot;
      c.acceptStartMs = now;
      k = NetCandidate{};
    }
  }
  if (c.acceptSlot >= ClientsToAccept()) {
    EndMeeting();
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
  // The host answered, so another number is no way out: the port is taken
  // here, most often by a copy of the game hosting on this computer, and
  // the two copies must meet from two computers.
  if (NetConnection.notice == NET_NOTICE_PORT_HELD_HERE) {
    DrawTextWithFont(40, 460, "このポートはこのコンピュータの別のプログラムが使っています",
                     MakeColorValue(255, 255, 255), FontSet.panelFont);
    DrawTextWithFont(40, 486, "（ここでホストしている対局など）。別のコンピュータから参加してください",
                     MakeColorValue(255, 255, 255), FontSet.panelFont);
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
  for (int32_t id : {79, 43, 44})
    if (ImageHandleOf(id) == 0) LoadCatalogueImage(id);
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
          // The host seats a connection only once it has greeted; from here
          // on only the host's datagrams are taken.
          WriteTcpBytes(tcp, NET_GREETING, static_cast<int>(sizeof NET_GREETING) - 1);
          ClearPeers();
          NetPeers[0] = host;
          NetConnection.tcp[0] = tcp;
          MeetingDone(2);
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
  // Players already seated wait for a deal that will not come: they are
  // told, and leave their waiting page with the notice.
  if (c.accepting && c.acceptSlot > 0 && c.udpSocket >= 0) {
    for (int32_t slot = 0; slot < c.acceptSlot; ++slot) TellSeatItIsGone(slot);
    WriteLog("network: hosting was called off; the %d players who had joined were told",
             static_cast<int>(c.acceptSlot));
  }
  EndMeeting();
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

void CloseNetSockets() {
  CloseMeetingConnections();
  if (NetConnection.udpSocket >= 0) CloseUdpSocket(NetConnection.udpSocket);
  NetConnection.udpSocket = -1;
}

void StartNetMatch() {
  if (WriteDataFile(WRITE_ADDRESS, 6, "DAT\\ADDRESS.txt") != 0) ShowSaveFailedNotice();
  // The host's meeting connections have done their work: from here on
  // everything travels by datagram. A client keeps its own until its first
  // deal: while it is open the host knows the player is still there.
  if (NetRole == NET_ROLE_HOST) CloseMeetingConnections();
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
