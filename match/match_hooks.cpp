// The rules engine's calls up into match play.
#include "match/match_hooks.h"

#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/sound_playback.h"
#include "match/balloons.h"
#include "match/hand_end_link.h"
#include "match/later_entry_points.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/two_seat_play.h"
#include "rules/furiten.h"
#include "rules/rules_hooks.h"
#include "rules/yaku.h"

namespace {

void ClearTablesRiichi(int32_t lastSeat) {
  for (int32_t seat = 1; seat <= lastSeat && seat < SEAT_ROWS; ++seat) {
    gTwoSeatHand.riichi[seat] = 0;
    gCpu.riichiTaken[seat] = 0;
    gYakuInputs.ippatsuCountdown[seat] = 0;
  }
}

// The riichi-discard positions, and with them the double-riichi flags that
// a first-discard riichi sets.
void ClearRiichiDiscardPositions() {
  gTwoSeatHand.riichiDiscardIndex = SeatInts{};
  gYakuInputs.doubleRiichi = SeatBytes{};
}

int32_t HoveredButton() { return FrameInput.hoveredButton; }
int32_t NoStage() { return 0; }
uint8_t NoItem(int32_t) { return 0; }
void SetNoItem(int32_t, uint8_t) {}
void TakeWanted(int32_t seat) { TakeWantedTile(seat); }

}  // namespace

void InstallMatchHooks() {
  RulesHooks& h = gRulesHooks;
  h.clearTwoSeatMelds = ClearTwoSeatMelds;
  h.clearRiichiAndIppatsu = ClearTablesRiichi;
  h.clearRiichiDiscardPositions = ClearRiichiDiscardPositions;
  h.setTwoSeatTurnOption = SetTwoSeatTurnOption;
  h.registerKan = RegisterKan;
  h.registerAddedKan = RegisterAddedKan;
  h.takeWantedTile = TakeWanted;
  h.playEffectAnimation = PlayEffectAnimation;
  h.showDefeatTalk = ShowDefeatTalk;
  h.stageId = NoStage;
  h.itemChosen = NoItem;
  h.itemOwned = NoItem;
  h.setItemOwned = SetNoItem;
  h.hoveredButtonId = HoveredButton;
  h.playBgm = PlayBgm;
  h.loadCatalogueImage = LoadCatalogueImage;
  // The result record answers its own hooks (winning hand, points fields).
  InstallRoundResultHooks();
}
