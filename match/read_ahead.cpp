// A table's way in over the scene loader (see read_ahead.h).
#include "match/read_ahead.h"

#include <array>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/progression.h"
#include "frame/scene_ready.h"
#include "match/cast.h"
#include "match/items.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/match_state.h"

namespace {

// The seats' faces a table shows from its first hand, as the catalogue
// names them for its seated characters: its panels' (a medium face a seat
// at two seats, a small one at four) and its balloons' usual pose (medium);
// a villager has one pose; at two seats the portraits' other poses too. A seat whose player is not known yet (a network
// seat before the host's list) has none. True when one was work.
bool ReadySeatFaces(int32_t seatMode) {
  const bool four = seatMode == SEAT_MODE_FOUR;
  const ReadyingGets gets;
  const int32_t seats = four ? 4 : 2;
  for (int32_t seat = 1; seat <= seats; ++seat) {
    const int32_t character =
        gSeatCharacter.Read(four ? SeatCharacterCopy::FOUR_SEAT_TABLE : SeatCharacterCopy::TWO_SEAT_TABLE)[seat];
    if (character <= 0) continue;
    const int32_t pose = character == CHAR_MURABITO ? 1 : 4;
    // Four seats: the panel's small face, then the balloons' medium one.
    for (const bool small : {four, false}) {
      const bool loaded =
          (small ? IsCharacterFaceSmallLoaded(character, pose) : IsCharacterFaceMediumLoaded(character, pose)) != 0;
      const int32_t face = small ? GetCharacterFaceSmall(character, pose) : GetCharacterFaceMedium(character, pose);
      if (!loaded || ReadyPictureHandle(face)) return true;
      if (!small) break;
    }
    // At two seats the portrait shows the pose the seat's profile gives its
    // riichi, the other's riichi and its own draw (balloons.cpp); a
    // character without a profile row, the poses most rows share.
    if (four || character == CHAR_MURABITO) continue;
    std::array<int32_t, 3> poses = {1, 2, 4};
    for (const CharacterProfile& p : CharacterProfiles)
      if (p.id == character) poses = {p.expression[0], p.expression[4], p.expression[8]};
    for (const int32_t p : poses) {
      // A get that loads nothing (no such pose) is no work: the steps end.
      const bool loaded = IsCharacterFaceMediumLoaded(character, p) != 0;
      const int32_t face = GetCharacterFaceMedium(character, p);
      if ((!loaded && IsCharacterFaceMediumLoaded(character, p) == 1) || ReadyPictureHandle(face)) return true;
    }
  }
  return false;
}

// A story stage's event animation, played as its item screen is confirmed.
int32_t StageEventEffect(int32_t stageId) {
  constexpr struct { int32_t stage, effect; } kStageEvents[] = {{1, 17}, {2, 10}, {4, 13}, {8, 16}};
  for (const auto& e : kStageEvents)
    if (e.stage == stageId) return e.effect;
  return 0;
}

ReadyEntry TableRow(int32_t seatMode) {
  return seatMode == SEAT_MODE_FOUR ? READY_FOUR_SEAT_TABLE : READY_TWO_SEAT_TABLE;
}
ReadyEntry RollRow(int32_t seatMode) {
  return seatMode == SEAT_MODE_FOUR ? READY_FOUR_SEAT_ROLL : READY_TWO_SEAT_ROLL;
}

// The music a table's intro starts (its rows name what a hand in play
// needs again, which the intro's is not).
constexpr int32_t kIntroMusic = 2;

bool StoryMatch() { return MatchItemState.owned[ITEM_OWNED_STORY_MATCH] == 1; }

}  // namespace

bool ReadyTableStep(int32_t seatMode, bool itemScreen, bool diceRoll) {
  if (IsDrawingEnabled() == 0) return false;
  // Its music first: the worker opens it behind these frames, and the
  // intro and the deal that start it open no file.
  ReadyMusic(kIntroMusic);
  ReadyMusic(OpponentMusicId(gMatchProgress.storyChapter));
  if (itemScreen && ReadySceneStep(READY_ITEM_SCREEN)) return true;
  if (ReadySceneStep(TableRow(seatMode)) || ReadySeatFaces(seatMode)) return true;
  if (diceRoll && ReadySceneStep(RollRow(seatMode))) return true;
  return StoryMatch() && StageEventEffect(MatchItemState.stageId) != 0 &&
         ReadyEffect(StageEventEffect(MatchItemState.stageId));
}

void ReadyTableWhileShown(int32_t seatMode, bool itemScreen, bool diceRoll) {
  // The frame of the table's start work is shown first, then one after
  // each step.
  if (IsDrawingEnabled() == 0) return;
  do {
    PresentMatchFrame();
    if (PumpMessages() == -1) return;
  } while (ReadyTableStep(seatMode, itemScreen, diceRoll));
}

void ReadyTableRowWhileShown(int32_t seatMode) {
  if (IsDrawingEnabled() == 0) return;
  // Its music too: a table's start may start the opponent's piece.
  ReadyMusic(kIntroMusic);
  ReadyMusic(OpponentMusicId(gMatchProgress.storyChapter));
  while (ReadySceneFilesStep(TableRow(seatMode))) {
    PresentFrame();
    if (PumpMessages() == -1) return;
  }
}

bool ReadyStoryStartEffectsStep(int32_t seatMode, int32_t stageId) {
  if (IsDrawingEnabled() == 0) return false;
  if (StageEventEffect(stageId) != 0 && ReadyEffect(StageEventEffect(stageId))) return true;
  return ReadySceneStep(RollRow(seatMode));
}

void ReadyHandEndStep(int32_t playingSeats, bool network) {
  if (IsDrawingEnabled() == 0 || playingSeats == 0) return;
  // The opponent's music again for the next deal, which starts it over
  // (asked once; a no-op while still held).
  ReadyMusic(OpponentMusicId(gMatchProgress.storyChapter));
  // The table's own first: a scene's start lets go of what it has not
  // drawn yet (called tiles, say), and that is asked for again at once.
  if (ReadySceneStep(TableRow(playingSeats)) || ReadySceneStep(READY_HAND_END) ||
      ReadySceneStep(READY_MATCH_END))
    return;
  // A network client's page while it awaits the host's next deal.
  if (network && ReadySceneStep(READY_DEAL_WAIT)) return;
  // The event picture behind the story opponent's talk after the player's
  // win, and its music.
  if (!StoryMatch()) return;
  ReadyMusic(REACTION_MUSIC);
  const int32_t reaction = ReactionPictureIfSideOneWins();
  if (reaction == 0) return;
  const ReadyingGets gets;
  const uint8_t kind = CurrentPictureKind;
  CurrentPictureKind = PICTURE_EVENT;
  const int32_t h = GetPicture(reaction);
  CurrentPictureKind = kind;
  ReadyPictureHandle(h);
}
