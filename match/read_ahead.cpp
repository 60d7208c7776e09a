// Reading a table's pictures ahead (see read_ahead.h).
#include "match/read_ahead.h"

#include <iterator>
#include <vector>

#include "frame/asset_catalogues.h"
#include "frame/effects.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/sound_playback.h"
#include "match/cast.h"
#include "match/items.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "frame/progression.h"
#include "rules/match_state.h"

namespace {

// What a table's first frames draw: the tile sheets, the seats' plates and
// frames, the talk strips; the item screen's page, sheets and hover frame
// (the intro's dialogs with it).
constexpr int32_t kTwoSeatTable[] = {191, 192, 193, 194, 195, 196, 197, 198, 199, 200,
                                     201, 202, 203, 236, 263, 264, 286, 154};
constexpr int32_t kFourSeatTable[] = {191, 193, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225,
                                      226, 227, 228, 229, 230, 231, 232, 233, 259, 260, 108, 263, 269,
                                      286, 154, 194, 201};
constexpr int32_t kItemScreen[] = {204, 254, 255, 256, 257, 6, 27, 265, 266};
// A hand's end: the win panel and its bands (the draw screen shares them),
// the draw screen's marks, the upright tiles a four-seat result lays out,
// the story opponent's talk frame and its button.
constexpr int32_t kHandEnd[] = {204, 211, 241, 205, 206, 207, 208, 209, 210, 212, 213,
                                191, 242, 243, 244, 245, 261, 262, 30, 0};
// A match's end: the standings, and the lost match's continue dialog. A
// result may be confirmed at once, so these are read during play too.
constexpr int32_t kMatchEnd[] = {110, 247, 248, 249, 250, 251, 252, 253, 287, 246, 291, 292, 293};

constexpr int32_t kDealWaitPage = 79;   // a network client's, between hands

// The music a table starts: its intro's and item screen's, then its
// opponent's at each deal, and its hand ends' (a win's result, an exhausted
// wall).
constexpr int32_t kIntroMusic = 2;
constexpr int32_t kItemScreenMusic = 27;
constexpr int32_t kHandEndMusic = 28;

// The sound effects a table plays: a win, the calls, a discard, the dice,
// a sort; the item screen's event chime.
constexpr int32_t kTableSounds[] = {8, 10, 11, 12, 13, 14, 23, 24, 35};
constexpr int32_t kItemScreenSound = 25;

bool IsPictureHandle(int32_t h) { return h != 0 && h != -1; }

// Asks for one picture (reading its file first when no screen has); true
// when that was work for this frame.
bool AskOne(int32_t id) {
  if (ImageHandleOf(id) == 0) {
    LoadCatalogueImage(id);
    return ImageHandleOf(id) != 0;
  }
  const int32_t h = ImageHandleOf(id);
  return IsPictureHandle(h) && DecodeImageAhead(h) == 1;
}

template <size_t N>
bool AskNext(const int32_t (&ids)[N]) {
  for (int32_t id : ids)
    if (AskOne(id)) return true;
  return false;
}

// The roll's frames and the dealer's captions; a story stage's event
// animation, played as its item screen is confirmed (0: none).
constexpr int32_t kTwoSeatRoll[] = {19, 20, 21};
constexpr int32_t kFourSeatRoll[] = {26, 22, 23, 24, 25};

// The seats' faces a table shows from its first hand: its panels' (a
// medium face a seat at two seats, a small one at four) and its balloons'
// usual pose (medium); a villager has one pose. A seat whose player is not
// known yet (a network seat before the host's list) has none. `k` counts
// the faces of a seat: 0 its panel's, 1 its balloons' at four seats. The
// face's handle, read now if no screen has (`read` says so); 0 for none.
int32_t SeatFace(int32_t seatMode, int32_t seat, int k, bool& read) {
  const bool four = seatMode == SEAT_MODE_FOUR;
  const int32_t character =
      gSeatCharacter.Read(four ? SeatCharacterCopy::FOUR_SEAT_TABLE : SeatCharacterCopy::TWO_SEAT_TABLE)[seat];
  read = false;
  if (character <= 0 || (k == 1 && !four)) return 0;
  const int32_t pose = character == CHAR_MURABITO ? 1 : 4;
  const bool small = four && k == 0;
  read = (small ? IsCharacterFaceSmallLoaded(character, pose) : IsCharacterFaceMediumLoaded(character, pose)) == 0;
  return small ? GetCharacterFaceSmall(character, pose) : GetCharacterFaceMedium(character, pose);
}
constexpr int kFacesPerSeat = 2;

int32_t StageEventEffect(int32_t stageId) {
  constexpr struct { int32_t stage, effect; } kStageEvents[] = {{1, 17}, {2, 10}, {4, 13}, {8, 16}};
  for (const auto& e : kStageEvents)
    if (e.stage == stageId) return e.effect;
  return 0;
}

}  // namespace

bool ReadTableAheadStep(int32_t seatMode, bool itemScreen, bool diceRoll) {
  // With drawing off nothing is shown, so nothing is read ahead.
  if (IsDrawingEnabled() == 0) return false;
  // Its music first: the worker reads and opens it behind these frames, and
  // the intro and the deal that start it open no file.
  ReadBgmAhead(kIntroMusic);
  if (itemScreen) ReadBgmAhead(kItemScreenMusic);
  ReadBgmAhead(OpponentMusicId(gMatchProgress.storyChapter));
  // The faces of its balloons, plates and result panels, opened by the
  // kit's helper rather than in the frame of the first call.
  PrepareFontToHandle(FontSet.panelFont);
  PrepareFontToHandle(FontSet.slotFont);
  std::vector<int32_t> pictures;
  if (itemScreen) pictures.insert(pictures.end(), std::begin(kItemScreen), std::end(kItemScreen));
  if (seatMode == SEAT_MODE_FOUR)
    pictures.insert(pictures.end(), std::begin(kFourSeatTable), std::end(kFourSeatTable));
  else
    pictures.insert(pictures.end(), std::begin(kTwoSeatTable), std::end(kTwoSeatTable));
  std::vector<int32_t> effects;
  if (diceRoll) {
    if (seatMode == SEAT_MODE_FOUR)
      effects.insert(effects.end(), std::begin(kFourSeatRoll), std::end(kFourSeatRoll));
    else
      effects.insert(effects.end(), std::begin(kTwoSeatRoll), std::end(kTwoSeatRoll));
  }
  if (MatchItemState.owned[ITEM_OWNED_STORY_MATCH] == 1 && StageEventEffect(MatchItemState.stageId) != 0)
    effects.push_back(StageEventEffect(MatchItemState.stageId));
  // The files first, a few a step: reading them is what a step costs the
  // game's thread; decoding is the workers'.
  constexpr int kFilesPerStep = 6;
  int read = 0;
  for (int32_t id : pictures)
    if (ImageHandleOf(id) == 0) {
      LoadCatalogueImage(id);
      if (++read == kFilesPerStep) return true;
    }
  const int32_t seats = seatMode == SEAT_MODE_FOUR ? 4 : 2;
  for (int32_t seat = 1; seat <= seats; ++seat)
    for (int k = 0; k < kFacesPerSeat; ++k) {
      bool wasRead = false;
      SeatFace(seatMode, seat, k, wasRead);
      if (wasRead && ++read == kFilesPerStep) return true;
    }
  for (int32_t effect : effects)
    while (IsEffectLoaded(effect) == 0) {
      LoadNextEffectFrame(effect);
      if (++read == kFilesPerStep) return true;
    }
  // Its sounds with its pictures: the frame that first plays one (a call's
  // balloon) does not load it.
  for (int32_t sound : kTableSounds)
    if (LoadSoundEffectAhead(sound) && ++read == kFilesPerStep) return true;
  if (itemScreen && LoadSoundEffectAhead(kItemScreenSound) && ++read == kFilesPerStep) return true;
  if (read > 0) return true;
  // Then the decodes, a few a step too (handing a large file to a worker
  // is not free either).
  constexpr int kAsksPerStep = 8;
  int asked = 0;
  for (int32_t id : pictures) {
    const int32_t h = ImageHandleOf(id);
    if (IsPictureHandle(h) && DecodeImageAhead(h) == 1 && ++asked == kAsksPerStep) return true;
  }
  for (int32_t seat = 1; seat <= seats; ++seat)
    for (int k = 0; k < kFacesPerSeat; ++k) {
      bool wasRead = false;
      const int32_t face = SeatFace(seatMode, seat, k, wasRead);
      if (IsPictureHandle(face) && DecodeImageAhead(face) == 1 && ++asked == kAsksPerStep) return true;
    }
  for (int32_t effect : effects)
    if (DecodeEffectFrameAhead(effect, 0) == 1 && ++asked == kAsksPerStep) return true;
  return asked > 0;
}

void ReadTableAheadWhileShown(int32_t seatMode, bool itemScreen, bool diceRoll) {
  // The frame of the table's start work is shown first, then one after
  // each step.
  if (IsDrawingEnabled() == 0) return;
  do {
    PresentMatchFrame();
    if (PumpMessages() == -1) return;
  } while (ReadTableAheadStep(seatMode, itemScreen, diceRoll));
}

bool ReadPicturesAhead(const int32_t* ids, size_t count) {
  if (IsDrawingEnabled() == 0) return false;
  bool asked = false;
  for (size_t i = 0; i < count; ++i) {
    if (ImageHandleOf(ids[i]) == 0) LoadCatalogueImage(ids[i]);
    const int32_t h = ImageHandleOf(ids[i]);
    if (IsPictureHandle(h) && DecodeImageAhead(h) == 1) asked = true;
  }
  return asked;
}

bool ReadStoryStartEffectsStep(int32_t seatMode, int32_t stageId) {
  if (IsDrawingEnabled() == 0) return false;
  std::vector<int32_t> effects;
  if (StageEventEffect(stageId) != 0) effects.push_back(StageEventEffect(stageId));
  if (seatMode == SEAT_MODE_FOUR)
    effects.insert(effects.end(), std::begin(kFourSeatRoll), std::end(kFourSeatRoll));
  else
    effects.insert(effects.end(), std::begin(kTwoSeatRoll), std::end(kTwoSeatRoll));
  for (int32_t effect : effects)
    if (IsEffectLoaded(effect) == 0) {
      LoadNextEffectFrame(effect);
      return true;
    }
  for (int32_t effect : effects)
    if (DecodeEffectFrameAhead(effect, 0) == 1) return true;
  return false;
}

void ReadHandEndAheadStep(int32_t playingSeats, bool network) {
  if (IsDrawingEnabled() == 0 || playingSeats == 0) return;
  // The hand's end music, and the opponent's again for the next deal, which
  // starts it over (asked once; a no-op while still held).
  ReadBgmAhead(kHandEndMusic);
  ReadBgmAhead(OpponentMusicId(gMatchProgress.storyChapter));
  // The table's own first: a scene's start lets go of what it has not
  // drawn yet (called tiles, say), and that is asked for again at once.
  const bool table = playingSeats == SEAT_MODE_FOUR ? AskNext(kFourSeatTable) : AskNext(kTwoSeatTable);
  if (table || AskNext(kHandEnd) || AskNext(kMatchEnd)) return;
  // A network client's page while it awaits the host's next deal.
  if (network && AskOne(kDealWaitPage)) return;
  // The event picture behind the story opponent's talk after the player's
  // win.
  if (MatchItemState.owned[ITEM_OWNED_STORY_MATCH] != 1) return;
  ReadBgmAhead(REACTION_MUSIC);   // the opponent's talk, after a win of the player's or always
  const int32_t reaction = ReactionPictureIfSideOneWins();
  if (reaction == 0) return;
  const uint8_t kind = CurrentPictureKind;
  CurrentPictureKind = PICTURE_EVENT;
  const int32_t h = GetPicture(reaction);
  CurrentPictureKind = kind;
  if (IsPictureHandle(h)) DecodeImageAhead(h);
}
