#include "netplay/net_setup.h"

#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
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

// A second match in the same run on the same port keeps the socket it has.
void OpenMatchSocket(int32_t port) {
  if (NetConnection.udpSocket >= 0 && NetConnection.port == port) return;
  NetConnection.udpSocket = OpenUdpSocket(port);
  NetConnection.port = port;
}

void ClearPeers() {
  for (Ipv4Address& p : NetPeers) p = Ipv4Address{};
}

void MeetingDone(int32_t role) {
  MenuPageId = MENU_GALLERY;
  NetSetupPage = NET_PAGE_START;
  NetRole = role;
}

// Players beyond the host: three for a four-seat match, else one (there is
// no three-player network match).
int32_t ClientsToAccept() { return NetFourSeatFlag ? 3 : 1; }

// One frame of the host's wait: take what has arrived, move on once every
// seat has its player, give up after the time-out.
void ContinueAccepting() {
  NetConnectionRecord& c = NetConnection;
  while (c.acceptSlot < ClientsToAccept()) {
    const int32_t tcp = TakeAcceptedTcpConnection();
    if (tcp < 0) break;
    c.tcp[c.acceptSlot] = tcp;
    GetTcpPeerAddress(tcp, &NetPeers[c.acceptSlot]);
    ++c.acceptSlot;
  }
  if (c.acceptSlot >= ClientsToAccept()) {
    c.accepting = 0;
    StopTcpListening();
    if (NetFourSeatFlag) NetPlayerCount = 4;
    MeetingDone(NET_ROLE_HOST);
    return;
  }
  if (GetTickMilliseconds(0) - c.acceptStartMs > NET_ACCEPT_TIMEOUT_MS) {
    WriteLog("network: no player joined within %d seconds", NET_ACCEPT_TIMEOUT_MS / 1000);
    c.accepting = 0;
    StopTcpListening();
    ReturnToTitle();
  }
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
    DrawImagePart(x, 100, AddressBook.port[i] * 60, 0, 60, 60, ImageHandleOf(43), 1, 0);
  }
}

void DrawAddressSpinners() {
  for (int i = 0; i < 12; ++i) {
    const int x = kAddressColumnX[i];
    DrawImageButton(48, x, 40, 280, 20, 13 + i);
    DrawImageButton(50, x, 40, 340, 20, 25 + i);
    if (ImageHandleOf(44) == 0) LoadCatalogueImage(44);
    DrawImagePart(x, 300, AddressBook.address[i] * 40, 0, 40, 40, ImageHandleOf(44), 1, 0);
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
  DrawImageButton(27, 500, 80, 400, 40, 37);
  DrawImageButton(27, 380, 80, 100, 40, 38);
  DrawImageButton(53, 40, 133, 400, 40, 39);
  DrawImageButton(0, 720, 75, 570, 30, 40);
  DrawPortSpinners();
  DrawAddressSpinners();
  if (FrameInput.event != INPUT_CONFIRM) return;
  const int32_t id = FrameInput.hoveredButton;
  if (!PressPortSpinner(id) && !PressAddressSpinner(id)) {
    if (id == 39) {
      const int32_t port = AddressPort();
      const Ipv4Address host = AddressFromDigits();
      if (PortUsable(port)) {
        const int32_t tcp = ConnectTcp(host, port);
        if (tcp >= 0) {
          // The host learns this side's address from the connection; from
          // here on only the host's datagrams are taken.
          ClearPeers();
          NetPeers[0] = host;
          NetConnection.tcp[0] = tcp;
          OpenMatchSocket(port);
          MeetingDone(2);
        } else {
          WriteLog("network: could not reach the host on port %d", static_cast<int>(port));
        }
      }
    } else if (id == 40) {
      ReturnToTitle();
    }
  }
  FrameInput.hoveredButton = 0;
}

void RunNetHostPage() {
  if (NetConnection.accepting) {
    ContinueAccepting();
    return;
  }
  DrawImageButton(53, 40, 133, 400, 40, 18);
  DrawImageButton(0, 720, 75, 570, 30, 19);
  DrawPortSpinners();
  if (FrameInput.event != INPUT_CONFIRM) return;
  const int32_t id = FrameInput.hoveredButton;
  if (!PressPortSpinner(id)) {
    if (id == 18) {
      const int32_t port = AddressPort();
      if (PortUsable(port) && StartTcpListening(port) == 0) {
        OpenMatchSocket(port);
        ClearPeers();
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

void StartNetMatch() {
  WriteDataFile(WRITE_ADDRESS, 6, "DAT\\ADDRESS.txt");
  InstallNetHooks();
  StartNetLink();
  if (NetRole == NET_ROLE_HOST) {
    CallHook(NetHandlers.startHostMatch);
  } else {
    SceneId = SCENE_NET_MATCH;
    CallHook(NetHandlers.receiveDeal);
  }
  NetMatchState = NetFourSeatFlag ? NET_MATCH_START_FOUR_SEAT : NET_MATCH_START_TWO_SEAT;
  if (NetRole == NET_ROLE_HOST) SceneId = SCENE_NET_MATCH;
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
  DrawImage(0, 0, ImageHandleOf(79), 1);
  switch (NetSetupPage) {
    case NET_PAGE_MODE: RunNetModePage(); break;
    case NET_PAGE_JOIN: RunNetJoinPage(); break;
    case NET_PAGE_HOST: RunNetHostPage(); break;
    case NET_PAGE_START: StartNetMatch(); break;
    default: break;
  }
  DrawMouseCursor();
  PresentFrame();
}
