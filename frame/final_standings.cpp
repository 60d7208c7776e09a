// Final standings, the match outcome, the money settlement and the rematch.
//
// Sections
//   1. Helpers
//   2. Drawing pieces and the two layouts
//   3. Outcome and settlement
//   4. The rematch wait
//   5. RunFinalStandings
#include "frame/final_standings.h"

#include <algorithm>

#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/movie_scene.h"
#include "frame/save_slots.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "frame/progression.h"
#include "rules/rules_hooks.h"
#include "story/hub_state.h"
#include "story/script_state.h"

StandingsState gStandings;

// ---------------------------------------------------------------------------
// 1. Helpers
// ---------------------------------------------------------------------------

namespace {

enum StandingsPicture : int32_t {
  PIC_NET_CHOICE = 110,
  PIC_BACKGROUND = 204,
  PIC_WINNER_STRIP = 246,
  PIC_SEAT_PANEL = 247,
  PIC_VERDICT = 248,
  PIC_SEAT_LABELS = 249,
  PIC_PLACE_BADGES = 250,
  PIC_LOWER_STRIP = 251,
  PIC_TOP_BANNER = 252,
  PIC_DIGITS = 253,
  PIC_BUST_SIGN = 287,
  PIC_NET_BUTTONS = 293,
  PIC_NEXT_BUTTON = 0,
};

constexpr int32_t kRematchButton = 5;
constexpr int32_t kQuitButton = 6;
constexpr int32_t kVillager = 54;
constexpr int32_t kTwoSeatBannerY = 400;

// Seat panels of the four-seat layout, in seat order.
constexpr int kPanelX[4] = {0, 400, 0, 400};
constexpr int kPanelY[4] = {100, 100, 350, 350};

const SeatInts& Scores() { return gScores.Read(ScoresCopy::STANDINGS); }

void DrawSeatLabel(int32_t seat, int x, int y) {
  DrawPicturePart(x, y, 80 * (seat - 1), 0, 80, 80, Picture(PIC_SEAT_LABELS), 1, 0);
}

void DrawPortrait(int32_t seat, int x, int y) {
  const int32_t character = gSeatCharacter.Read(SeatCharacterCopy::STANDINGS)[seat];
  const int32_t face = GetCharacterFaceMedium(character, character == kVillager ? 1 : 4);
  DrawPictureStretched(x, y, x + 100, y + 100, face, 1);
}

// The player only watched: the verdict rows speak to the player ("you won",
// "you lost"), so the watched match names its winner instead, by face.
bool Watched() { return gMatchProgress.watchMode == MATCH_WATCH_MODE && gStandings.netGame == 0; }

constexpr KitRect WinnerBand(int y) { return {0, y + 10, 800, y + 90}; }

void DrawWinnerLine(int32_t seat, int y) {
  const KitRect band = WinnerBand(y);
  ClearDrawTarget(&band);
  DrawPortrait(seat, 250, y);
  DrawTextWithFont(370, y + 25, "の勝ち", MakeColorValue(255, 240, 200), FontSet.largeFont,
                   MakeColorValue(60, 30, 0));
}

void DrawVerdict(bool won, int y) {
  DrawPicturePart(0, y, 0, won ? 0 : 100, 800, 100, Picture(PIC_VERDICT), 1, 0);
}

void DrawNextButton() { DrawImageButton(PIC_NEXT_BUTTON, 720, 75, 10, 30, STANDINGS_NEXT_BUTTON); }

// A busted side: its match ends in the sign instead of the figures.
void DrawBustSign(int x, int y) { DrawPicture(x, y, Picture(PIC_BUST_SIGN), 1); }

}  // namespace

// ---------------------------------------------------------------------------
// 2. Drawing pieces and the two layouts
// ---------------------------------------------------------------------------

void DrawRankBadge(int32_t x, int32_t y, int32_t place) {
  if (place < 1 || place > 4) return;
  DrawPicturePart(x, y, 100 * (place - 1), 0, 100, 60, Picture(PIC_PLACE_BADGES), 1, 0);
}

// Cell 1 holds the hundred-thousands and more; a score of a million or more
// shows 9 there rather than reading past the digit sheet.
void DrawScoreDigitCells(int32_t seat, int32_t x, int32_t y) {
  if (seat < 1 || seat >= SEAT_ROWS) return;
  const auto& cells = gScoreDigits.Read(ScoreDigitCopy::STANDINGS)[seat];
  const bool negative = cells[0] >= 1;
  const int32_t sheet = Picture(PIC_DIGITS);
  for (int k = 1; k <= 6; ++k) {
    const int32_t d = std::clamp(cells[k], 0, 9);
    DrawPicturePart(x + 25 * (k - 1), y, 25 * (negative ? d + 11 : d), 0, 25, 25, sheet, 1, 0);
  }
}

void DrawStandingsTwoSeat() {
  const SeatInts& s = Scores();
  const bool won = s[1] >= s[2];
  DrawPicturePart(0, 0, 0, kTwoSeatBannerY, 800, 100, Picture(PIC_TOP_BANNER), 1, 0);
  if (won) DrawPicture(0, 450, Picture(PIC_WINNER_STRIP), 1);
  DrawPicture(0, 100, Picture(PIC_SEAT_PANEL), 1);
  DrawPicture(400, 100, Picture(PIC_SEAT_PANEL), 1);
  DrawNextButton();
  if (Watched())
    DrawWinnerLine(won ? 1 : 2, 350);
  else
    DrawVerdict(won, 350);
  DrawRankBadge(200, 250, won ? 1 : 2);
  DrawRankBadge(600, 250, won ? 2 : 1);
  DrawPicture(0, 450, Picture(PIC_LOWER_STRIP), 1);
  DrawSeatLabel(1, 50, 250);
  DrawSeatLabel(2, 450, 250);
  DrawPortrait(1, 50, 120);
  DrawPortrait(2, 450, 120);
  DrawScoreDigitCells(1, 200, 120);
  DrawScoreDigitCells(2, 600, 120);
}

void ComputeFourSeatPlaces() {
  const SeatInts& s = Scores();
  for (int32_t seat = 1; seat <= 4; ++seat) {
    int32_t place = 1;
    for (int32_t other = 1; other <= 4; ++other)
      if (s[other] > s[seat] || (s[other] == s[seat] && other < seat)) ++place;
    gStandings.places[seat] = place;
  }
}

void DrawStandingsFourSeat() {
  StandingsState& st = gStandings;
  const SeatInts& s = Scores();
  if (st.bannerKind >= 1 && st.bannerKind <= 4)
    DrawPicturePart(0, 0, 0, 100 * (st.bannerKind - 1), 800, 100, Picture(PIC_TOP_BANNER), 1, 0);
  for (int32_t seat = 1; seat <= 4; ++seat) {
    const int x = kPanelX[seat - 1];
    const int y = kPanelY[seat - 1];
    DrawPicture(x, y, Picture(PIC_SEAT_PANEL), 1);
    DrawSeatLabel(seat, x + 50, y + 150);
    DrawPortrait(seat, x + 50, y + 20);
    DrawScoreDigitCells(seat, x + 200, y + 20);
    DrawRankBadge(x + 200, y + 150, st.places[seat]);
  }

  const SideInts& totals = gSideTotals.Read(SideTotalsCopy::STANDINGS);
  const bool specialCopies = gSpecialCopyRule.Read(SpecialCopyRuleCopy::STANDINGS) == 1;
  bool won;
  if (st.stageFlagA == 1) {
    won = static_cast<int64_t>(s[1]) + s[2] >= static_cast<int64_t>(s[3]) + s[4];
  } else if (st.stageFlagB == 1) {
    won = s[1] >= s[3];
  } else if (specialCopies) {
    won = totals[2] <= 0 || (st.bannerKind == 4 && static_cast<int64_t>(s[1]) + s[2] > static_cast<int64_t>(s[3]) + s[4]);
  } else {
    won = st.places[1] == 1 || st.places[2] == 1;
  }
  if (Watched()) {
    int32_t first = 1;
    for (int32_t seat = 1; seat <= 4; ++seat)
      if (st.places[seat] == 1) first = seat;
    DrawWinnerLine(first, 0);
  } else {
    DrawVerdict(won, 0);
  }
  if (won) st.won = 1;
  DrawNextButton();

  if (!specialCopies) return;
  if (totals[1] <= 0) {
    DrawBustSign(200, 180);
  } else if (totals[2] <= 0) {
    DrawBustSign(200, 450);
    st.won = 1;
  } else {
    constexpr int kSecondX[4] = {200, 200, 600, 600};
    constexpr int kSecondY[4] = {180, 450, 180, 450};
    constexpr int kThirdX[4] = {200, 200, 600, 600};
    constexpr int kThirdY[4] = {240, 530, 240, 530};
    for (int32_t seat = 1; seat <= 4; ++seat) {
      DrawScoreDigitCells(seat, kSecondX[seat - 1], kSecondY[seat - 1]);
      DrawScoreDigitCells(seat, kThirdX[seat - 1], kThirdY[seat - 1]);
    }
  }
}

// ---------------------------------------------------------------------------
// 3. Outcome and settlement
// ---------------------------------------------------------------------------

void DecideMatchOutcome() {
  StandingsState& st = gStandings;
  if (st.netGame == 1) return;
  const SeatInts& s = Scores();
  const bool twoSeats = gSeatMode.Read(SeatModeCopy::STANDINGS) == SEAT_MODE_TWO;
  if ((twoSeats && s[1] >= s[2]) || st.won == 1) {
    st.won = 0;
    MatchSubState = st.hubMatch == 1 ? MATCH_WON_TO_HUB : MATCH_WON_RETURN;
  } else if (Watched()) {
    // Nobody lost who played: no retry offer and no lost screen, the title
    // as after a watched match that seat 1 won.
    MatchSubState = 0;
    SceneId = SCENE_TITLE;
  } else {
    MatchSubState = MATCH_LOST_CONTINUE;
  }
}

void SettleWonMatch() {
  const int64_t gain = static_cast<int64_t>(gScores.Read(ScoresCopy::MATCH_PROGRESS)[1]) - MatchStartScore;
  const int64_t money = static_cast<int64_t>(StoryMoneyCopies[STORY_COPY_MATCH]) + gain;
  const int32_t settled = static_cast<int32_t>(std::clamp<int64_t>(money, INT32_MIN, INT32_MAX));
  SetStoryMoney(settled);
  gMatchProgress.storyMoney = settled;
  // Only a match the story launched goes back to its script: a free match
  // won after a story goes to the title.
  if (MatchItemState.owned[ITEM_OWNED_STORY_MATCH] == 1) {
    MovieSceneMode = MOVIE_RESUME_SCRIPT;
    SceneId = SCENE_MOVIE;
  } else {
    SceneId = SCENE_TITLE;
  }
}

void ReturnToHubAfterMatch() {
  SceneId = SCENE_HUB;
  HubMatchPending = 0;
}

// ---------------------------------------------------------------------------
// 4. The rematch wait
// ---------------------------------------------------------------------------

namespace {

// Until the network receiver moves the match on: the peer asked for the
// next round too (a new match), or the link ended (the title). The window's
// close leaves at once. The link's own give-up stands in for a time limit.
void WaitForRematch() {
  const int32_t waitingState = NetMatchState;
  for (;;) {
    ClearDrawTarget(nullptr);
    DrawPicture(0, 0, Picture(PIC_BACKGROUND), 1);
    if (gSeatMode.Read(SeatModeCopy::STANDINGS) == SEAT_MODE_TWO) {
      DrawStandingsTwoSeat();
    } else {
      DrawStandingsFourSeat();
    }
    CallHook(gRulesHooks.receiveNetMessage);
    CallHook(gRulesHooks.resendPendingMessage);
    DrawMouseCursor();
    PresentMatchFrame();
    if (PumpMessages() == -1) {
      SceneId = SCENE_QUIT;
      return;
    }
    if (NetMatchState != waitingState) return;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// 5. RunFinalStandings
// ---------------------------------------------------------------------------

void RunFinalStandings() {
  StandingsState& st = gStandings;
  for (int32_t id : {110, 204, 247, 248, 249, 250, 251, 252, 253, 287}) LoadCatalogueImage(id);
  ClearDrawTarget(nullptr);
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  FrameInput.buttonCount = 11;
  MoveKeyCursor();

  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  DrawPicture(0, 0, Picture(PIC_BACKGROUND), 1);
  if (gSeatMode.Read(SeatModeCopy::STANDINGS) == SEAT_MODE_TWO) {
    DrawStandingsTwoSeat();
  } else {
    // The places and the banner follow the final scores: first place of
    // either partner wins, a busted seat shows the busted banner.
    ComputeFourSeatPlaces();
    const SeatInts& s = Scores();
    st.bannerKind = std::min({s[1], s[2], s[3], s[4]}) <= 0 ? 3 : 1;
    DrawStandingsFourSeat();
  }
  if (PumpMessages() == -1) SceneId = SCENE_QUIT;
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;

  if (st.netGame == 1) {
    const int32_t choice = Picture(PIC_NET_CHOICE);
    DrawPicturePart(0, 450, 400, 0, 400, 150, choice, 1, 0);
    DrawPicturePart(400, 450, 800, 0, 400, 150, choice, 1, 0);
    DrawImageButton(PIC_NET_BUTTONS, 0, 400, 450, 150, kRematchButton);
    DrawImageButton(PIC_NET_BUTTONS, 400, 400, 450, 150, kQuitButton);
  }

  const int32_t id = FrameInput.hoveredButton;
  // Where a won story match goes on (its script, or the hub that launched
  // it) is decoded while the next button is lit.
  if (id == STANDINGS_NEXT_BUTTON && st.netGame != 1 && MatchItemState.owned[ITEM_OWNED_STORY_MATCH] == 1)
    st.hubMatch == 1 ? ReadHubAhead() : ReadScriptAfterMatchAhead();
  if (FrameInput.event == INPUT_CONFIRM && id >= STANDINGS_NEXT_BUTTON) {
    if (id == STANDINGS_NEXT_BUTTON) {
      DecideMatchOutcome();
    } else if (st.netGame == 1 && id == kRematchButton) {
      CallHook(gRulesHooks.sendShortMessageCode, NET_NEXT_ROUND);
      WaitForRematch();
    } else if (st.netGame == 1 && id == kQuitButton) {
      NetMatchState = NET_MATCH_TO_TITLE;
      CallHook(gRulesHooks.sendShortMessageCode, NET_QUIT_TO_TITLE);
    }
    FrameInput.hoveredButton = 0;
    WaitMilliseconds(300);
  }
  DrawMouseCursor();
  PresentMatchFrame();
}

void ResetStandings() {
  gStandings = StandingsState{};
  HubMatchPending = 0;
}
