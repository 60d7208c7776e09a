// The dealer dice and the win cut-in.
//
// Sections
//   1. Module values and helpers
//   2. The match start's roll
//   3. Dice animations
//   4. Win cut-in
#include "match/dice_and_cutins.h"

#include <array>

#include "frame/asset_catalogues.h"
#include "frame/effects.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/scene_ready.h"
#include "frame/sound_playback.h"
#include "match/balloons.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "match/result_panel.h"
#include "match/tile_sprites.h"
#include "match/two_seat_play.h"
#include "platform/kit.h"
#include "rules/match_state.h"

// ---------------------------------------------------------------------------
// 1. Module values and helpers
// ---------------------------------------------------------------------------

uint8_t CutInsEnabled = 1;
int32_t CutInFrame = 0;

namespace {

constexpr int32_t kDiceSheet = 268;
constexpr int32_t kCutInOverlay = 295;
constexpr int32_t kSoundRattle = 23;
constexpr int32_t kSoundLanding = 24;
constexpr int32_t kTsumoWord = 28;
constexpr int32_t kRonWord = 29;

bool WindowClosed() { return PumpMessages() == -1; }

// A missing effect record draws nothing either way; it is named in the log
// once so a broken asset set shows up without filling the log every frame.
void DrawEffect(int32_t effect, int frame, int y, int lastFrame, uint8_t transparent) {
  static std::array<bool, 256> logged{};
  bool found = false;
  for (const EffectRecord& r : EffectCatalogue) found = found || r.id == effect;
  if (!found) {
    if (effect >= 0 && effect < static_cast<int32_t>(logged.size()) && !logged[effect]) {
      logged[effect] = true;
      WriteLog("effect %d has no catalogue record", effect);
    }
    return;
  }
  DrawEffectFrame(effect, frame, y, lastFrame, transparent);
}

int32_t DiceDealer() { return gDealerSeat.Read(DealerCopy::DICE); }
TileCode FirstIndicator() { return gDoraIndicators.Read(DoraIndicatorCopy::DICE)[0]; }

// Ends a step: both dice as they stand, the frame, the step's wait. False
// once the window has closed.
bool EndDiceStep(const std::array<int32_t, 2>& shown, int waitMs) {
  DrawDieFace(100, shown[0]);
  DrawDieFace(160, shown[1]);
  PresentMatchFrame();
  return WaitMilliseconds(waitMs) != -1 && !WindowClosed();
}

std::array<int32_t, 2> RandomFaces() { return {GetRandomUpTo(5) + 1, GetRandomUpTo(5) + 1}; }

}  // namespace

void DrawDieFace(int x, int32_t face) {
  if (face < 1 || face > 6) return;
  DrawPicturePart(x, 100, (face - 1) * 30, 0, 30, 30, TablePicture(kDiceSheet), 1, 0);
}

// ---------------------------------------------------------------------------
// 2. The match start's roll
// ---------------------------------------------------------------------------

void RollMatchStartDice(int32_t seatMode) {
  for (int i = 0; i < 2; ++i) {
    gDealerDice.values[i] = GetRandomUpTo(5);
    gDealerDice.faces[i] = gDealerDice.values[i] + 1;
  }
  gDealerDice.sum = gDealerDice.values[0] + gDealerDice.values[1];
  const int32_t seats = seatMode == SEAT_MODE_FOUR ? 4 : 2;
  BroadcastDealerSeat(gDealerDice.sum % seats + 1);
}

// ---------------------------------------------------------------------------
// 3. Dice animations
// ---------------------------------------------------------------------------

// Nothing clears the screen: each step draws over the table already there.
void RollDiceTwoSeat() {
  constexpr int32_t kRoll = 19;
  std::array<int32_t, 2> shown{1, 1};
  int e = 0;
  for (int s = 0; s <= 45; ++s) {
    CutInFrame = s;
    if (s <= 30) {
      DrawEffect(kRoll, e, 0, 30, 1);
      shown = RandomFaces();
      DrawDieFace(100, shown[0]);
      DrawDieFace(160, shown[1]);
      PlaySoundEffect(kSoundRattle);
      ++e;
      if (s == 30) {
        shown = gDealerDice.faces;
        e = 0;
        PlaySoundEffect(kSoundLanding);
      }
    } else {
      if (s == 31) PlaySoundEffect(kSoundLanding);
      if (e <= 15) DrawEffect(DiceDealer() == 2 ? 21 : 20, e, 0, 15, 0);
      if (s >= 40) DrawTileSprite(FirstIndicator(), 280, 380);
      ++e;
    }
    if (!EndDiceStep(shown, 20)) return;
  }
  for (int32_t effect : {kRoll, 20, 21}) LetEffectPixelsGo(effect);
  WaitMilliseconds(500);
}

void RollDiceFourSeat() {
  constexpr int32_t kRoll = 26;
  constexpr int32_t kFirstCaption = 22;
  std::array<int32_t, 2> shown{1, 1};
  int e = 0;
  for (int s = 0; s <= 60; ++s) {
    CutInFrame = s;
    if (s <= 30) {
      if (e <= 29) DrawEffect(kRoll, e, 0, 29, 0);
      shown = RandomFaces();
      ++e;
      PlaySoundEffect(kSoundRattle);
      if (s == 30) {
        shown = gDealerDice.faces;
        e = 0;
      }
    } else {
      if (s == 32 || s == 37 || s == 42 || s == 47) PlaySoundEffect(kSoundLanding);
      const int32_t dealer = DiceDealer();
      const int32_t caption = dealer >= 1 && dealer <= 3 ? kFirstCaption + dealer - 1 : kFirstCaption + 3;
      if (e <= 29) DrawEffect(caption, e, 0, 29, 0);
      if (s >= 50) DrawSmallTile(FirstIndicator(), 258, 318);
      ++e;
    }
    if (!EndDiceStep(shown, 30)) return;
  }
  LetEffectPixelsGo(kRoll);
  for (int32_t caption = kFirstCaption; caption <= kFirstCaption + 3; ++caption) LetEffectPixelsGo(caption);
  WaitMilliseconds(500);
}

// ---------------------------------------------------------------------------
// 4. Win cut-in
// ---------------------------------------------------------------------------

void DrawCutInPortrait(int32_t character) {
  const int32_t effect = CutInPortraitEffect(character);
  if (effect != 0) DrawEffect(effect, CutInFrame, 0, 15, 1);
}

namespace {

// While a cut-in shows, its first frame is not decoded again as it lets it go.
bool CutInShowing = false;

// One file of the cut-in read; false once all are.
bool ReadyCutInFilesStep() {
  if (CutInsEnabled == 0) return false;
  const ReadyingGets gets;
  const int32_t seats = gSeatMode.Read(SeatModeCopy::DICE) == SEAT_MODE_FOUR ? 4 : 2;
  for (int32_t seat = 1; seat <= seats; ++seat) {
    const int32_t effect = CutInPortraitEffect(gSeatCharacter.Read(SeatCharacterCopy::DICE)[seat]);
    if (effect != 0 && IsEffectLoaded(effect) == 0) {
      LoadNextEffectFrame(effect);
      return true;
    }
  }
  for (int32_t word : {kTsumoWord, kRonWord})
    if (IsEffectLoaded(word) == 0) {
      LoadNextEffectFrame(word);
      return true;
    }
  if (ImageHandleOf(kCutInOverlay) != 0) return false;
  LoadCatalogueImage(kCutInOverlay);
  return true;
}

// Once the files are read: the pictures of a cut-in's first frame decoded,
// one a frame (the frames after it each decode one picture of each effect
// into the buffers of the one before), then its balloon's lines made ready;
// false once all are.
bool DecodeCutInStep() {
  if (CutInsEnabled == 0 || CutInShowing) return false;
  const ReadyingGets gets;
  const int32_t overlay = ImageHandleOf(kCutInOverlay);
  if (ReadyPictureHandle(overlay)) return true;
  const int32_t seats = gSeatMode.Read(SeatModeCopy::DICE) == SEAT_MODE_FOUR ? 4 : 2;
  for (int32_t seat = 1; seat <= seats; ++seat) {
    const int32_t effect = CutInPortraitEffect(gSeatCharacter.Read(SeatCharacterCopy::DICE)[seat]);
    if (effect != 0 && DecodeEffectFrameAhead(effect, 0) == 1) return true;
  }
  for (int32_t word : {kTsumoWord, kRonWord})
    if (DecodeEffectFrameAhead(word, 0) == 1) return true;
  for (int32_t seat = 1; seat <= seats; ++seat)
    for (int32_t situation : {CALL_TSUMO, CALL_RON})
      if (PrepareWinBalloonText(gSeatCharacter.Read(SeatCharacterCopy::DICE)[seat], situation) == 1) return true;
  return false;
}

}  // namespace

// A win's first cut-in frame would otherwise read every frame file of the
// winner's portrait and of the word (a file layer look-up and read each) and
// the overlay, and decode the three pictures it shows; the result panel's
// first frame would read and decode its dozen pictures. Between the frames
// of play (the dice, the deal, the turns) they are read ahead, one file a
// frame: the portraits of the seated characters, both words, the overlay;
// then the first cut-in frame's pictures are decoded, one a frame; then the
// panel's pictures and faces are read (they are decoded during the cut-in's
// hold). What is shown, and when, stays the same. With drawing off nothing
// is shown, so nothing is read ahead: a headless match only pays for what
// it plays.
void ReadyWinCutInStep() {
  if (IsDrawingEnabled() == 0) return;
  if (!ReadyCutInFilesStep() && !DecodeCutInStep()) ReadyWinResultStep();
}

void PlayWinCutIn(int32_t seat, int32_t tsumo) {
  LoadCatalogueImage(kCutInOverlay);
  CutInFrame = 0;
  if (CutInsEnabled == 0) return;
  if (seat < 1 || seat > 4) return;
  const int32_t character = gSeatCharacter.Read(SeatCharacterCopy::DICE)[seat];
  const bool isTsumo = tsumo == 1;
  SetBalloonSituation(isTsumo ? CALL_TSUMO : CALL_RON);
  struct Showing {
    Showing() { CutInShowing = true; }
    ~Showing() { CutInShowing = false; }
  } showing;
  auto drawFrame = [&] {
    ClearDrawTarget();
    GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
    if (gSeatMode.Read(SeatModeCopy::DICE) == SEAT_MODE_FOUR) {
      DrawFourSeatTable();
    } else {
      DrawTwoSeatTable();
    }
    DrawPicture(0, 0, ImageHandleOf(kCutInOverlay), 1);
    DrawCutInPortrait(character);
    DrawEffect(isTsumo ? kTsumoWord : kRonWord, CutInFrame, 100, 15, 1);
    DrawCallBalloon(isTsumo ? CALL_TSUMO : CALL_RON, character, BALLOON_CENTRE);
    DrawMouseCursor();
    PresentMatchFrame();
  };
  for (CutInFrame = 0; CutInFrame <= 14; ++CutInFrame) {
    drawFrame();
    if (WaitMilliseconds(5) == -1 || WindowClosed()) return;
  }
  CutInFrame = 14;
  // The hold shares the one stopwatch: armed here unless someone armed it
  // already, in which case it ends on that earlier arming. It redraws one
  // picture, so the result panel's pictures are decoded meanwhile, one a
  // frame, rather than all in the panel's first frame.
  for (int ahead = 0; !HasSecondsElapsed(3); ++ahead) {
    drawFrame();
    if (WindowClosed()) return;
    if (IsDrawingEnabled() == 1) DecodeWinResultStep(seat, ahead);
  }
  // Its frames are decoded again at the next win; meanwhile their memory
  // goes to the panel.
  LetEffectPixelsGo(CutInPortraitEffect(character));
  LetEffectPixelsGo(isTsumo ? kTsumoWord : kRonWord);
}
