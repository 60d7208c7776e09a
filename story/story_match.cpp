// The story match launch: the opponent table, freeing the stage before,
// preloading the stage to come, the readiness test, the versus screen, and
// the hub's launch from the opponent choice.
//
// Sections
//   1. The opponent table
//   2. Preload steps and readiness
//   3. LaunchStoryMatch
//   4. The versus screen
//   5. The hub's launch
#include "story/story_match.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "frame/effects.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/scene_entries.h"
#include "frame/save_slots.h"
#include "frame/scene_ready.h"
#include "frame/sound_playback.h"
#include "match/items.h"
#include "match/match_state.h"
#include "match/read_ahead.h"
#include "platform/kit.h"
#include "frame/final_standings.h"
#include "rules/match_state.h"
#include "rules/score_digits.h"
#include "story/hub_state.h"

uint8_t EffectReadyFlags[kEffectReadyFlags] = {};
VersusScreenState gVersusScreen;
uint8_t StoryMatchNoStageEvents = 0;
int32_t StoryMatchStage = 0;

// ---------------------------------------------------------------------------
// 1. The opponent table
// ---------------------------------------------------------------------------

namespace {

struct StoryOpponent {
  int32_t seats[3];      // characters of seats 2, 3, 4 (0: the seat stays as it is)
  bool fourSeats;
  int32_t side;          // 1 heroine, 2 heroine and partner
  int32_t portrait[4];   // character, pose, x, y
  int32_t captionRow;
  int32_t unload[8];     // effect sets freed on every launch frame, 0 ends
  int32_t unloadMusic;   // 0: none
  int32_t firstSet, secondSet;
  int32_t music;
};

constexpr StoryOpponent kOpponents[kStoryOpponentLast + 1] = {
    {},
    {{18, 0, 0}, false, 1, {18, 4, 400, 100}, 1, {}, 0, 17, 38, 5},
    {{2, 6, 7}, true, 2, {6, 4, 400, 0}, 2, {19, 20, 21, 17, 38}, 13, 10, 36, 6},
    {{3, 0, 0}, false, 1, {3, 14, 400, 33}, 3, {22, 23, 24, 25, 26, 10, 36}, 5, 9, 34, 7},
    {{2, 28, 54}, true, 2, {28, 4, 400, 0}, 4, {19, 20, 21, 9, 34}, 6, 13, 33, 8},
    {{5, 0, 0}, false, 1, {5, 4, 400, 0}, 5, {22, 23, 24, 25, 26, 13, 33}, 7, 31, 41, 9},
    {{4, 0, 0}, false, 1, {4, 4, 400, 100}, 6, {31, 41}, 8, 15, 32, 10},
    {{21, 0, 0}, false, 1, {21, 4, 200, 0}, 7, {15, 32}, 9, 12, 39, 11},
    {{2, 11, 12}, true, 1, {11, 10, 400, 50}, 8, {19, 20, 21, 12, 39}, 10, 16, 37, 12},
    {{2, 0, 0}, false, 1, {2, 4, 400, 42}, 9, {22, 23, 24, 25, 26, 16, 37}, 11, 10, 30, 13},
    {{51, 0, 0}, false, 1, {51, 4, 400, 0}, 10, {}, 0, 53, 52, 29},
    {{52, 0, 0}, false, 1, {52, 4, 300, 0}, 11, {}, 0, 51, 50, 30},
    {{59, 0, 0}, false, 1, {59, 4, 500, 100}, 22, {}, 0, 55, 54, 31},
    {{60, 0, 0}, false, 1, {60, 4, 300, 100}, 23, {}, 0, 57, 56, 32},
};

constexpr int32_t kCommonSets[] = {27, 28, 29};
constexpr int32_t kTwoSeatSets[] = {19, 20, 21};
constexpr int32_t kFourSeatSets[] = {22, 23, 24, 25, 26};

bool IsEntry(int32_t entry) { return entry >= kStoryOpponentFirst && entry <= kStoryOpponentLast; }

bool IsTwoSeatSet(int32_t set) { return set >= 19 && set <= 21; }

uint8_t Ready(int32_t set) { return set >= 0 && set < kEffectReadyFlags ? EffectReadyFlags[set] : 0; }

// One more frame of a set, and whether it is now complete.
void StepSet(int32_t set) {
  LoadNextEffectFrame(set);
  if (set >= 0 && set < kEffectReadyFlags) EffectReadyFlags[set] = IsEffectLoaded(set);
}

// The entries whose stage event plays its animation (the entry's first set)
// over the item screen's first frame: the set's files are read a frame at a
// time while the versus screen is up, then its first frame is decoded on the
// kit's workers, so that the match's first frame only draws it.
constexpr int32_t kStageEventEntries[] = {1, 2, 4, 8, 12};

bool ReadyStageEventStep(int32_t entry) {
  if (!IsEntry(entry) || StoryMatchNoStageEvents == 1) return false;
  if (std::find(std::begin(kStageEventEntries), std::end(kStageEventEntries), entry) == std::end(kStageEventEntries))
    return false;
  // Its files, then its first frame: the preload's readiness stays the
  // loading mode's own.
  return ReadyEffect(kOpponents[entry].firstSet);
}


}  // namespace

// ---------------------------------------------------------------------------
// 2. Preload steps and readiness
// ---------------------------------------------------------------------------

void LoadCommonMatchEffects() {
  for (int32_t set : kCommonSets) StepSet(set);
}

void LoadTwoSeatBaseEffects() {
  for (int32_t set : kTwoSeatSets) StepSet(set);
}

void LoadFourSeatBaseEffects() {
  for (int32_t set : kFourSeatSets) StepSet(set);
}

bool AreBaseMatchImagesLoaded() { return Ready(19) && Ready(20) && Ready(21); }

bool AreFourSeatMatchImagesLoaded() {
  for (int32_t set = 22; set <= 29; ++set)
    if (!Ready(set)) return false;
  return true;
}

void PreloadOpponentImages(int32_t entry) {
  if (!IsEntry(entry)) return;
  const StoryOpponent& o = kOpponents[entry];
  StepSet(o.firstSet);
  LoadCommonMatchEffects();
  if (o.fourSeats && gHubFlags.opponentChoice == 0) LoadFourSeatBaseEffects();
  else LoadTwoSeatBaseEffects();
  StepSet(o.secondSet);
}

namespace {

bool IsMatchReady(int32_t entry) {
  const StoryOpponent& o = kOpponents[entry];
  if (!(Ready(27) && Ready(28) && Ready(29))) return false;
  const bool fromHub = gHubFlags.opponentChoice == 1;
  if (!o.fourSeats) return AreBaseMatchImagesLoaded() && Ready(o.secondSet) && (fromHub || Ready(o.firstSet));
  if (fromHub) return AreBaseMatchImagesLoaded() && Ready(o.secondSet);
  return AreFourSeatMatchImagesLoaded() && Ready(o.firstSet) && Ready(o.secondSet);
}

}  // namespace

void AssignStorySeatCharacters(int32_t entry) {
  if (!IsEntry(entry)) return;
  const StoryOpponent& o = kOpponents[entry];
  BroadcastSeatCharacter(1, 1);
  // The hub plays every entry on the two-seat table: a four-seat entry's
  // seat 2 is the partner there, so the opponent chosen and shown on the
  // versus screen takes that seat.
  const bool hubTwoSeats = o.fourSeats && gHubFlags.opponentChoice == 1;
  BroadcastSeatCharacter(hubTwoSeats ? o.portrait[0] : o.seats[0], 2);
  if (o.fourSeats) {
    BroadcastSeatCharacter(o.seats[1], 3);
    BroadcastSeatCharacter(o.seats[2], 4);
  }
  StoryMatchStage = entry;
  SetMatchStageId(entry);
}

// ---------------------------------------------------------------------------
// 3. LaunchStoryMatch
// ---------------------------------------------------------------------------

void LaunchStoryMatch(int32_t entry) {
  if (!IsEntry(entry)) return;
  const StoryOpponent& o = kOpponents[entry];
  if (HubMatchPending == 0) {
    // A story match started by the script: what a match picked in the
    // opponent choice left behind must not turn this one into a hub match
    // (a win would go back to the hub instead of on with the story).
    gHubFlags.opponentChoice = 0;
    StoryMatchNoStageEvents = 0;
    gStandings.hubMatch = 0;
  }

  for (int32_t set : o.unload) {
    if (set == 0) break;
    if (o.fourSeats && gHubFlags.opponentChoice == 1 && IsTwoSeatSet(set)) continue;
    UnloadEffectFrames(set);
  }
  if (o.unloadMusic != 0) UnloadBgm(o.unloadMusic);

  gSeatMode.Own(SeatModeCopy::ITEMS) = o.fourSeats ? SEAT_MODE_FOUR : SEAT_MODE_TWO;  // the item screen's copy only
  MatchSubState = o.fourSeats ? MATCH_START_FOUR_SEAT : MATCH_START_TWO_SEAT;
  gVersusScreen.side = o.side;
  gVersusScreen.portrait = entry;
  gVersusScreen.captionRow = o.captionRow;
  gVersusScreen.standingsEntry = entry;
  // The opponent's music and reaction talk follow the entry played, also
  // when the hub replays an earlier chapter's opponent.
  gMatchProgress.storyChapter = entry;
  if (entry >= 10) StoryChapterCopies[STORY_COPY_MATCH] = entry;

  // The screen's first frame must not decode what it draws: its pictures
  // are asked of the workers all at once (the script's line may have been
  // up too briefly to read them ahead) while the frame before stays up one
  // frame more.
  if (gVersusScreen.readied == 0) {
    gVersusScreen.readied = 1;
    bool asked = false;
    while (ReadyVersusScreenStep(entry)) asked = true;
    if (asked) return;
  }
  gHubFlags.tick = HasSecondsElapsed(1) ? 1 : 0;
  DrawVersusScreen();
  // The opponent's piece, which the launch loads as a sound and the match's
  // first hand starts: loaded by the loader from the screen's first shown
  // frame (decoded on the sound worker), and opened on it when streamed.
  ReadyMusic(o.music);
  if (IsDrawingEnabled() != 0) {
    const ReadyingGets gets;
    PreloadBgm(o.music);
  }
  // The screen stays up a second at least: the match's first frame's
  // pictures are read meanwhile, once the screen's own are all there.
  if (!ReadyVersusScreenStep(entry) && !ReadyStageEventStep(entry))
    if (!ReadySceneStep(READY_ITEM_SCREEN)) ReadyStoryStartEffectsStep(o.fourSeats ? SEAT_MODE_FOUR : SEAT_MODE_TWO, entry);
  if (HubStoryLoadMode == 1) PreloadOpponentImages(entry);
  if (gHubFlags.tick == 0) return;
  if (HubStoryLoadMode == 1 && !IsMatchReady(entry)) return;
  AssignStorySeatCharacters(entry);
  PreloadBgm(o.music);
  // A watched free match earlier in the run must not play this one for
  // the player; the flag tells the match's end that the story goes on.
  gMatchProgress.watchMode = 0;
  MatchItemState.owned[ITEM_OWNED_STORY_MATCH] = 1;
  MatchItemState.owned[ITEM_OWNED_NO_STAGE_EVENTS] = StoryMatchNoStageEvents;
  gHubFlags.matchReady = 1;
  gVersusScreen.readied = 0;
}

int32_t GetHubValue(int32_t which) {
  if (which == 1) return StoryChapterCopies[STORY_COPY_HUB];
  if (which == 2) return gHubFlags.matchReady == 1 ? 1 : 0;
  return 0;
}

// ---------------------------------------------------------------------------
// 4. The versus screen
// ---------------------------------------------------------------------------

namespace {

struct CaptionStrip {
  int32_t row, y, srcY, height;
};
constexpr CaptionStrip kCaptions[] = {
    {1, 470, 100, 100}, {2, 400, 600, 200}, {3, 470, 0, 100},    {4, 400, 800, 200},
    {5, 500, 1200, 100}, {6, 470, 200, 100}, {7, 470, 100, 100}, {8, 400, 400, 200},
    {9, 470, 1000, 100}, {10, 470, 1000, 100}, {11, 470, 1000, 100}, {22, 470, 1000, 100},
    {23, 470, 1000, 100},
};
constexpr int32_t kLoadingWidths[5] = {28, 54, 78, 107, 134};

}  // namespace

namespace {

constexpr int32_t kVersusPictures[] = {161, 94, 102, 93, 240};

// The standing pictures the versus screen shows for the entry: the heroine,
// her partner on a side of two, the opponent.
int StandingsShown(int32_t entry, int32_t (&out)[3][2]) {
  const StoryOpponent& o = kOpponents[entry];
  int n = 0;
  out[n][0] = 1, out[n][1] = 4, ++n;
  if (o.side == 2) out[n][0] = 2, out[n][1] = 4, ++n;
  out[n][0] = o.portrait[0], out[n][1] = o.portrait[1], ++n;
  return n;
}

}  // namespace

// The versus screen's first frame would read its five pictures and the
// standing pictures and decode them all (STORYBACK, STAGENOS and SRJKS are
// full-width pictures). While the script's last line before its match is
// up they are read ahead, the files in one frame, then decoded, one a frame,
// as the win's cut-in pictures are during play; the screen then only draws.
bool ReadyVersusScreenStep(int32_t entry) {
  if (!IsEntry(entry)) return false;
  const ReadyingGets gets;
  int32_t standings[3][2];
  const int shown = StandingsShown(entry, standings);
  // The files in one step: reading them is the small part, and the line
  // may be up for only a few frames.
  bool read = false;
  while (ReadySceneStep(READY_VERSUS_SCREEN)) {
    read = true;
    if (std::all_of(std::begin(kVersusPictures), std::end(kVersusPictures),
                    [](int32_t id) { return ImageHandleOf(id) != 0; }))
      break;
  }
  for (int i = 0; i < shown; ++i)
    if (IsCharacterStandingLoaded(standings[i][0], standings[i][1]) == 0) {
      LoadCharacterStanding(standings[i][0], standings[i][1]);
      read = true;
    }
  if (read) return true;
  for (int i = 0; i < shown; ++i)
    if (ReadyPictureHandle(LoadCharacterStanding(standings[i][0], standings[i][1]))) return true;
  return false;
}

void DrawVersusScreen() {
  for (int32_t id : kVersusPictures) Picture(id);
  DrawPicture(0, 0, Picture(161), 1);
  DrawPicture(350, 300, Picture(94), 1);
  DrawPicture(-100, 0, SetSpeakerPicture(1, 4), 1);
  if (gVersusScreen.side == 2) DrawPicture(50, 0, SetSpeakerPicture(2, 4), 1);
  if (IsEntry(gVersusScreen.portrait)) {
    const int32_t* p = kOpponents[gVersusScreen.portrait].portrait;
    DrawPicture(p[2], p[3], SetSpeakerPicture(p[0], p[1]), 1);
  }
  const int32_t row = gVersusScreen.captionRow;
  for (const CaptionStrip& c : kCaptions)
    if (c.row == row) DrawPicturePart(0, c.y, 0, c.srcY, 800, c.height, Picture(102), 1, 0);
  int32_t titleY = -1;
  if (row >= 1 && row <= 11) titleY = (row - 1) * 100;
  else if (row == 22) titleY = 1100;
  else if (row == 23) titleY = 1200;
  if (titleY >= 0) DrawPicturePart(0, 0, 0, titleY, 800, 100, Picture(93), 1, 0);
  int32_t& counter = gVersusScreen.loadingCaption;
  if (counter >= 0 && counter <= 4) DrawPicturePart(660, 550, 0, 0, kLoadingWidths[counter], 30, Picture(240), 1, 0);
  counter = counter >= 5 ? 0 : counter + 1;
  BroadcastSeatScore(MATCH_START_POINTS, 1);
  BroadcastSeatScore(MATCH_START_POINTS, 2);
}

// ---------------------------------------------------------------------------
// 5. The hub's launch
// ---------------------------------------------------------------------------

void StartHubStoryMatch(int32_t entry) {
  gHubFlags.opponentChoice = 1;
  StoryMatchNoStageEvents = 1;
  HubMatchPending = 1;
  if (entry == 10) entry = 11;
  else if (entry == 11) entry = 10;
  gHubFlags.hubEntry = entry;
  LaunchStoryMatch(entry);
}

void ResetStoryMatchLaunch() {
  std::memset(EffectReadyFlags, 0, sizeof EffectReadyFlags);
  gVersusScreen = VersusScreenState{};
  StoryMatchNoStageEvents = 0;
  StoryMatchStage = 0;
}
