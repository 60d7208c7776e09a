// Match play's global records.
#include "match/match_state.h"

#include "frame/frame_state.h"
#include "match/balloons.h"
#include "match/dice_and_cutins.h"
#include "match/four_seat_play.h"
#include "match/items.h"
#include "match/read_ahead.h"
#include "match/round_result.h"
#include "match/skills.h"
#include "match/win_result.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "frame/exhaustive_draw.h"
#include "frame/final_standings.h"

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

namespace {

// The seats of the hand in play on this side's table, 0 between hands.
int32_t PlayingSeats() {
  if (SceneId == SCENE_NET_MATCH) {
    if (NetMatchState == NET_MATCH_PLAY_TWO_SEAT) return SEAT_MODE_TWO;
    return NetMatchState == NET_MATCH_PLAY_FOUR_SEAT ? SEAT_MODE_FOUR : 0;
  }
  if (MatchSubState == MATCH_PLAY_TWO_SEAT) return SEAT_MODE_TWO;
  return MatchSubState == MATCH_PLAY_FOUR_SEAT ? SEAT_MODE_FOUR : 0;
}

}  // namespace

int PresentMatchFrame() {
  const int r = PresentFrame();
  ReadWinCutInAheadStep();
  ReadHandEndAheadStep(PlayingSeats(), SceneId == SCENE_NET_MATCH);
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

void BeginMatchRecords(MatchWay way) {
  // The watch mode is the free set-up's choice for the match it starts (the
  // story launch clears it); any other way in plays its own seat.
  if (way != MatchWay::OFFLINE) gMatchProgress.watchMode = 0;

  MatchStartScore = 0;
  TilesFaceUp = 1;
  gDealerDice = {};
  ItemScreenPage = 0;
  // The items picked for the last match, and its item page, are that
  // match's; what the way in owns (the story stage, its flags, the episode)
  // stays. Only a network match acts as host or client.
  MatchItemState.chosen = {};
  MatchItemState.screenPage = 0;
  if (way != MatchWay::NETWORK) {
    MatchItemState.netMatch = 0;
    MatchItemState.netHost = 0;
  }

  // Both portraits open on their default face: the pose a riichi or an own
  // draw set is the last match's (and of its characters, whose poses the
  // new ones may not have). The skill menu stays as the player left it.
  const uint8_t twoSeatSkillMenu = gTwoSeatHand.skillMenuOpen;
  gTwoSeatHand = {};
  gTwoSeatHand.skillMenuOpen = twoSeatSkillMenu;
  gBalloons = {};
  gMelds = {};
  gSkillsRivers = {};
  gTwoSeatTurnOptions.fill(0);
  gShownButtons.fill(0);
  gCpu = {};
  gSkills = {};
  CutInsEnabled = 1;
  CutInFrame = 0;

  // The four-seat table: an episode's hand is chosen before its table
  // starts; everything else (the faces shown, a network mode, a latched
  // first deal, the fog, a stacked wall) is the last match's.
  const FourSeatState last = gFourSeat;
  ResetFourSeatState();
  gFourSeat.skillMenuOpen = last.skillMenuOpen;
  if (way == MatchWay::EPISODE) {
    gFourSeat.episodeMatch = last.episodeMatch;
    gFourSeat.options[TURN_OPTION_EPISODE_MATCH] = last.options[TURN_OPTION_EPISODE_MATCH];
  }
  ResetMatchItemEffects();

  // The result screens, the draw screen and the standings of the last
  // match; a hub match is the launch's word.
  ResetRoundResult();
  ResetWinResult();
  ResetExhaustiveDraw();
  const uint8_t hubMatch = gStandings.hubMatch;
  gStandings = StandingsState{};
  gStandings.hubMatch = hubMatch;

  // The counters and the last hand's table as a run starts with them: the
  // boards show sticks and the round, and a table's first screens the
  // rivers and dora, before its own start writes them.
  // Who plays which seat is each table start's to say (a board has none).
  gSeatIsComputer = {};
  gDealerSeat = {};
  gActingSeat = {};
  gTurnPhase = {};
  gRiichiSticks = {};
  gHonba = {};
  gRoundsPlayed = {};
  gRoundNumber = {};
  gSideWins = {};
  gScores = {};
  gScoreDigits = {};
  gSideTotals = {};
  gPresetDealFlag = {};
  gSpecialCopyRule = {};
  gDoraIndicators = {};
  gIndicatorRevealed = {};
  gCurrentTile = {};
  gDiscardCount = {};
  gOfferedTile = {};
  gRoundRecord = {};
  gSeatHands = {};
  gTableRivers = {};
  gHandEndFlags = {};

  // A lesson's boards come after its first lines, which give their
  // pictures time to be decoded on the workers. A table's start asks for
  // its own (ReadTableAheadStep), knowing its seats.
  if (way == MatchWay::LESSON_BOARD) ReadLessonBoardAhead();
}

void EndMatchRecords() {
  gMatchProgress.watchMode = 0;
  // A won match leaves by its settling step, which stays the sub-state.
  MatchSubState = 0;
}
