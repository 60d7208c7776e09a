// Match play's global records.
#include "match/match_state.h"

#include "match/balloons.h"
#include "match/dice_and_cutins.h"
#include "match/skills.h"
#include "platform/kit.h"

int32_t MatchSubState = 0;
int32_t MatchStartScore = 0;
uint8_t TilesFaceUp = 1;
DealerDice gDealerDice;
int32_t ItemScreenPage = 0;
MatchItemStateRecord MatchItemState;
TwoSeatHandState gTwoSeatHand;
MeldRecords gMelds;
std::array<std::array<TileCode, TWO_SEAT_RIVER_LEN>, 3> gSkillsRivers{};
std::array<uint8_t, TURN_OPTION_COUNT> gTwoSeatTurnOptions{};
std::array<uint8_t, 32> gShownButtons{};
CpuWorkspace gCpu;
void (*gMatchFrameObserver)() = nullptr;

int PresentMatchFrame() {
  const int r = PresentFrame();
  ReadWinCutInAheadStep();
  if (gMatchFrameObserver != nullptr) gMatchFrameObserver();
  return r;
}

void ResetMatchPlayState() {
  MatchSubState = 0;
  MatchStartScore = 0;
  TilesFaceUp = 1;
  gDealerDice = {};
  ItemScreenPage = 0;
  MatchItemState = {};
  gTwoSeatHand = {};
  gMelds = {};
  gSkillsRivers = {};
  gTwoSeatTurnOptions.fill(0);
  gShownButtons.fill(0);
  gCpu = {};
  gBalloons = {};
  gSkills = {};
  CutInsEnabled = 1;
  CutInFrame = 0;
}
