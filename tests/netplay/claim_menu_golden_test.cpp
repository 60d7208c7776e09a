// The client's claim menu over the host's callable discard, drawn with the
// generated stand-in assets: the discard comes through the transport from a
// bare far side, as the host would send it, and the menu is the frame after.
// Stored at half size; compared with a tolerance. HZ_UPDATE_GOLDEN=1
// rewrites it.
#include <string>

#include "match/match_hooks.h"
#include "match/match_state.h"
#include "netplay/net_match.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "rules/call_options.h"
#include "rules/match_state.h"
#include "rules/score_digits.h"
#include "rules/wall_draws.h"
#include "support/golden_picture.h"
#include "tests/match/match_fixture.h"
#include "tests/netplay/net_fixture.h"

namespace {

class ClaimMenuPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(StartGameHeadless(), 0);
    host_ = OpenClientLink();
    ASSERT_GE(NetConnection.udpSocket, 0);
    ASSERT_GE(host_, 0);
  }
  void TearDown() override {
    NetRole = 0;
    SetNetBindAddress("");
    StopGame();
  }
  int host_ = -1;
};

}  // namespace

TEST_F(ClaimMenuPictureTest, TheClientsClaimMenuOverTheHostsCallableDiscardMatchesItsGoldenPicture) {
  // Code order: the host holds 1111 2222 3333 4, the client 444 5555 6666 77,
  // and the host's first draw is a 7; its 4 then offers chi, pon and kan.
  InstallMatchHooks();
  InstallNetMatchHandlers();
  NetTwoSeat = NetTwoSeatRecord{};
  NetMatchFlags = NetMatchFlagsRecord{};
  NetAutoplay = NetAutoplayRecord{};
  int slot = 0;
  for (TileCode code = 1; code <= 43; ++code)
    for (int k = 0; k < 4 && IsPlainTile(code); ++k, ++slot) {
      NetDealWall[slot] = code;
      BroadcastWallTile(code, slot);
    }
  BroadcastSeatCharacter(1, 1);
  BroadcastSeatCharacter(6, 2);
  for (int32_t seat = 1; seat <= 2; ++seat) BroadcastSeatScore(24000, seat);
  NetMatchState = NET_MATCH_HAND_START;
  RunNetMatchScene();
  RunNetMatchScene();  // the intro loads the table's pictures
  NetMatchState = NET_MATCH_PLAY_TWO_SEAT;

  char discard[NET_SHORT_DATAGRAM] = "66,4,26,1,7,0,1";
  SendUdpDatagram(host_, Loopback(1), TestPort(0), discard, sizeof discard);
  RunTwoSeatNetFrame();  // taken in, acknowledged and applied
  ASSERT_EQ(gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN), TURN_CLAIMS);
  ASSERT_EQ(NetTwoSeat.seatToMove, 2);
  RunTwoSeatNetFrame();  // the menu, waiting for the player

  EXPECT_EQ(gTurnPhase.Read(TurnPhaseCopy::TWO_SEAT_TURN), TURN_CLAIMS);
  for (int32_t id : {CLAIM_CHI, CLAIM_PON, CLAIM_KAN, CLAIM_RON, CLAIM_PASS})
    EXPECT_EQ(gShownButtons[static_cast<size_t>(id)], id == CLAIM_RON ? 0 : 1) << id;
  EXPECT_EQ(NetLink.ended, NET_LINK_OPEN);
  EXPECT_TRUE(golden::ScreenMatches(std::string(HZ_SOURCE_DIR) + "/tests/netplay/golden/claim_menu.png", 2, {24, 5},
                                    "net_claim_menu"));
}
