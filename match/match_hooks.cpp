// The rules engine's calls up into match play.
#include "match/match_hooks.h"

#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/sound_playback.h"
#include "match/balloons.h"
#include "match/hand_end_link.h"
#include "match/items.h"
#include "match/skills.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/two_seat_play.h"
#include "rules/furiten.h"
#include "rules/rules_hooks.h"
#include "rules/yaku.h"

namespace {

// Clears riichi, the computer's riichi record and the ippatsu countdown for seats 1 through
// lastSeat; the loop also stops before SEAT_ROWS, so lastSeat 0 clears nothing and a larger value
// is cut off at the last row.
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
  // Assigning value-initialised records zeroes every seat's entry in one step.
  gTwoSeatHand.riichiDiscardIndex = SeatInts{};
  gYakuInputs.doubleRiichi = SeatBytes{};
}

int32_t HoveredButton() { return FrameInput.hoveredButton; }
int32_t StageId() { return MatchItemState.stageId; }
// Indexes outside 0..39 read as 0 instead of reaching into the table; SetItemOwned ignores them
// the same way.
uint8_t ItemChosen(int32_t index) { return index >= 0 && index < 40 ? MatchItemState.chosen[index] : 0; }
uint8_t ItemOwned(int32_t index) { return index >= 0 && index < 40 ? MatchItemState.owned[index] : 0; }
void SetItemOwned(int32_t index, uint8_t flag) {
  if (index >= 0 && index < 40) MatchItemState.owned[index] = flag;
}

}  // namespace

// Each call writes the same pointers again, so repeating it leaves the hooks unchanged.
void InstallMatchHooks() {
  RulesHooks& h = gRulesHooks;
  h.clearTwoSeatMelds = ClearTwoSeatMelds;
  // The rules engine's riichi-and-ippatsu clear passes the last seat to clear.
  h.clearRiichiAndIppatsu = ClearTablesRiichi;
  h.clearRiichiDiscardPositions = ClearRiichiDiscardPositions;
  h.setTwoSeatTurnOption = SetTwoSeatTurnOption;
  h.registerKan = RegisterKan;
  h.registerAddedKan = RegisterAddedKan;
  h.takeWantedTile = TakeWantedTile;
  h.playEffectAnimation = PlayEffectAnimation;
  h.showDefeatTalk = ShowDefeatTalk;
  h.stageId = StageId;
  h.itemChosen = ItemChosen;
  h.itemOwned = ItemOwned;
  h.setItemOwned = SetItemOwned;
  h.hoveredButtonId = HoveredButton;
  h.playBgm = PlayBgm;
  h.loadCatalogueImage = LoadCatalogueImage;
  // The result record answers its own hooks (winning hand, points fields).
  InstallRoundResultHooks();
}
