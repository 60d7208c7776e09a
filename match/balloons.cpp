// Speech balloons, seat expressions and the defeat talk.
#include "match/balloons.h"

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "match/match_state.h"
#include "match/tile_sprites.h"
#include "platform/kit.h"
#include "rules/match_state.h"

BalloonState gBalloons;

namespace {

// TablePicture indices: the frame behind a two-seat balloon, the plate of a four-seat one and the
// frame of the centre balloon.
constexpr int32_t kTwoSeatFrame = 264;
constexpr int32_t kFourSeatPlate = 108;
constexpr int32_t kCentreFrame = 263;
constexpr int32_t kTalkFrame = 30;
constexpr int32_t kTalkButton = 0;
constexpr ColorValue kPlateTextColour = 30;  // the plates' own 5-6-5 value

// Reads the BALLOONS copy indexed by seat with no check, so callers pass a seat: BalloonCharacter
// tests IsSeat first and SetSeatExpression tests the range.
int32_t SeatCharacter(int32_t seat) { return gSeatCharacter.Read(SeatCharacterCopy::BALLOONS)[seat]; }

void DrawLines(const CallLine& line, int x, int y, int step, ColorValue colour) {
  // Capped at the three texts a CallLine holds; a smaller lineCount leaves filled texts undrawn,
  // as with Ayaka's riichi row (count 1, second text set).
  const int count = line.lineCount < 3 ? line.lineCount : 3;
  for (int k = 0; k < count; ++k) DrawTextWithFont(x, y + step * k, line.lines[k], colour, FontSet.panelFont);
}

}  // namespace

void SetBalloonSituation(int32_t situation) { gBalloons.situation = situation; }

// Positions 10 and 20 name no seat: there a character of 60 or more is
// itself, so Yayoi's win lines are found at the centre.
int32_t BalloonCharacter(int32_t character, int32_t position) {
  return character >= 60 && IsSeat(position) ? SeatCharacter(position) : character;
}

void DrawCallBalloon(int32_t situation, int32_t character, int32_t position) {
  if (situation == 0) situation = gBalloons.situation;
  const CallLine& line = CallLines[FindCallLineRow(BalloonCharacter(character, position), situation)];
  const bool fourSeats = gSeatMode.Read(SeatModeCopy::BALLOONS) == SEAT_MODE_FOUR;
  const ColorValue white = MakeColorValue(255, 255, 255);
  int x = 0;
  int y = 0;
  // The centre is tested before the seat mode; the four-seat plate returns early with its own text
  // layout; the foot draws text with no frame; every other position gets a two-seat frame.
  if (position == BALLOON_CENTRE) {
    x = 200;
    y = 470;
    DrawPicturePart(x - 4, y - 4, 0, 0, 400, 100, TablePicture(kCentreFrame), 0, 0);
  } else if (fourSeats) {
    constexpr int kPlateX[5] = {0, 130, 240, 130, 55};
    constexpr int kPlateY[5] = {0, 440, 300, 60, 190};
    if (!IsSeat(position)) return;
    x = kPlateX[position];
    y = kPlateY[position];
    DrawPicture(x, y, TablePicture(kFourSeatPlate), 1);
    DrawPicturePart(x + 4, y + 4, 0, 0, 100, 100, GetCharacterFaceMedium(line.character, line.expression), 0, 0);
    gBalloons.anchorX = x;
    gBalloons.anchorY = y;
    DrawLines(line, x + 110, y + 10, 30, kPlateTextColour);
    return;
  } else if (position == BALLOON_FOOT) {
    x = 130;
    y = 470;
  } else {
    // Seat 1 gets the lower balloon and any other position reaching here the upper one; e.g. seat
    // 1 draws its frame at (270, 375) and its lines at y 375, 415 and 455.
    x = position == 1 ? 270 : 120;
    y = position == 1 ? 375 : 75;
    DrawPicture(x, y, TablePicture(kTwoSeatFrame), 1);
  }
  gBalloons.anchorX = x;
  gBalloons.anchorY = y;
  DrawLines(line, x, y, 40, white);
}

int PrepareWinBalloonText(int32_t character, int32_t situation) {
  const CallLine& line = CallLines[FindCallLineRow(BalloonCharacter(character, BALLOON_CENTRE), situation)];
  const int count = line.lineCount < 3 ? line.lineCount : 3;
  int made = 0;
  for (int k = 0; k < count; ++k)
    if (PrepareTextWithFont(line.lines[k], MakeColorValue(255, 255, 255), FontSet.panelFont) == 1) made = 1;
  return made;
}

void SetSeatExpression(int32_t seat, int32_t situation) {
  if (seat < 1 || seat >= SEAT_ROWS) return;
  const int32_t character = SeatCharacter(seat);
  int found = -1;
  for (int i = 0; i < kCharacterProfiles; ++i)
    if (CharacterProfiles[i].id == character) found = i;
  // Only situations 1, 5 and 9 pick a column (0, 4, 8, the only ones Poses fills); e.g. situation
  // 5 reads column 4.
  const int column = situation == 1 ? 0 : situation == 5 ? 4 : situation == 9 ? 8 : -1;
  if (column >= 0) {
    if (found >= 0) {
      gBalloons.profileRow = found;
      gBalloons.expression = CharacterProfiles[found].expression[column];
    } else {
      // No profile row (the add-on characters): the poses most rows share,
      // rather than whatever the previous seat's row held.
      constexpr int32_t kShared[3] = {1, 2, 4};
      // column / 4 turns 0, 4, 8 into 0, 1, 2, so an own draw gives pose 4; profileRow keeps its
      // previous row here.
      gBalloons.expression = kShared[column / 4];
    }
  }
  // Written for every situation, so one without a column gives the seat gBalloons.expression as
  // last set, possibly for another seat.
  gTwoSeatHand.expression[seat] = gBalloons.expression;
}

void ShowDefeatTalk(int32_t row, int32_t picture) {
  FrameInput.event = INPUT_NONE;
  FrameInput.hoveredButton = 0;
  for (;;) {
    ClearDrawTarget();
    FrameInput.event = INPUT_NONE;
    PollInputEvent();
    FrameInput.buttonCount = 1;
    MoveKeyCursor();
    GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
    if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;

    CurrentPictureKind = PICTURE_EVENT;
    DrawPicture(0, 0, GetPicture(picture), 0);
    DrawPicture(5, 435, TablePicture(kTalkFrame), 1);
    if (row >= 0 && row < kDefeatLines)
      DrawTextWithFont(50, 475, DefeatLines[row].text, MakeColorValue(0, 0, 0), FontSet.panelFont);
    DrawImageButton(kTalkButton, 720, 75, 570, 30, 3);

    // The exit test comes after drawing but before PresentMatchFrame, so the confirming frame is
    // not presented; 3 is the last argument given to DrawImageButton above.
    if (FrameInput.event == INPUT_CONFIRM && FrameInput.hoveredButton == 3) return;
    DrawMouseCursor();
    PresentMatchFrame();
    if (PumpMessages() == -1) {
      SceneId = SCENE_QUIT;
      return;
    }
  }
}
