// The opponent choice: the opponents met so far as a grid of faces, the
// description of the pointed one, and a match against the one picked.
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/save_slots.h"
#include "frame/scene_entries.h"
#include "frame/scene_ready.h"
#include "frame/sound_playback.h"
#include "platform/kit.h"
#include "frame/final_standings.h"
#include "story/hub_state.h"
#include "story/story_match.h"

// Entry of the description table drawn last. DrawOpponentPanel rewrites it every frame, and sets
// it to 0 whenever the pointer is on no cell.
int32_t OpponentDescriptionShown = 0;

namespace {

constexpr int32_t kPanelPicture = 84;   // "BUYSERI.png"
constexpr int32_t kFramePicture = 99;   // "CASELS.png"
constexpr int32_t kFacesPicture = 235;  // "VSFACES.png"
constexpr int32_t kBackground = 20;     // PictureCatalogue
// Character id used both as the keeper readied with the screen and as the speaker picture drawn at
// x 300.
constexpr int32_t kHost = 32;
// Lies below kFirstButton, so it never shares an id with a grid cell.
constexpr int32_t kBackButton = 3;
constexpr int32_t kMatchMusic = 14;

enum ShownWhen : int32_t { SHOWN_CHAPTER, SHOWN_PACK };

struct OpponentButton {
  int32_t x, y;
  int32_t faceSrcY;      // cell of "VSFACES.png"; -1: the character's own face
  int32_t faceCharacter;
  int32_t shownWhen;     // ShownWhen
  int32_t need;          // the chapter reached, or the add-on pack
};
// Buttons 4..16.
constexpr OpponentButton kButtons[13] = {
    {50, 100, 200, 0, SHOWN_CHAPTER, 2},   {150, 100, 600, 0, SHOWN_CHAPTER, 3},
    {250, 100, 900, 0, SHOWN_CHAPTER, 4},  {50, 200, 500, 0, SHOWN_CHAPTER, 5},
    {150, 200, 100, 0, SHOWN_CHAPTER, 6},  {250, 200, 0, 0, SHOWN_CHAPTER, 7},
    {50, 300, 400, 0, SHOWN_CHAPTER, 8},   {150, 300, 300, 0, SHOWN_CHAPTER, 9},
    {250, 300, 800, 0, SHOWN_CHAPTER, 10}, {50, 400, 2400, 0, SHOWN_PACK, ADDON_MIO},
    {150, 400, 2500, 0, SHOWN_PACK, ADDON_SUZUNA}, {250, 400, -1, 59, SHOWN_PACK, ADDON_MIZUHO},
    {50, 500, -1, 60, SHOWN_PACK, ADDON_YAYOI},
};
// Button id of kButtons[i] is kFirstButton + i, giving 4..16 for the thirteen entries.
constexpr int32_t kFirstButton = 4;
constexpr int32_t kLastButton = 16;

// Chapter entries test the hub's chapter copy against need. Pack entries index extraUnlock by the
// pack constant and show only when it is exactly 1.
bool ButtonShown(const OpponentButton& b) {
  if (b.shownWhen == SHOWN_CHAPTER) return StoryChapterCopies[STORY_COPY_HUB] >= b.need;
  return AddonPacks.extraUnlock[b.need] == 1;
}

// Inclusive on all four edges: a cell at x 50 covers 50..150, sharing column 150 with its right
// neighbour, and the first match in a loop wins.
bool Inside(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}

}  // namespace

void DrawOpponentButtons() {
  for (int32_t i = 0; i < 13; ++i) {
    const OpponentButton& b = kButtons[i];
    if (!ButtonShown(b)) continue;
    if (b.faceSrcY >= 0) DrawPicturePart(b.x, b.y, 0, b.faceSrcY, 100, 100, Picture(kFacesPicture), 1, 0);
    else DrawPicture(b.x, b.y, GetCharacterFaceMedium(b.faceCharacter, 4), 1);
    // The frame button is drawn over the face; a hidden opponent gets neither, so its id never
    // becomes hovered from the grid.
    DrawImageButton(kFramePicture, b.x, 100, b.y, 100, kFirstButton + i);
  }
  const int32_t mx = FrameInput.mouseX, my = FrameInput.mouseY;
  // Off the grid (50..350, 100..600) and off the back button's box, the hover left from an earlier
  // frame is cleared, so a confirm there picks nothing.
  if (!Inside(mx, my, 50, 100, 350, 600) && !Inside(mx, my, 720, 570, 800, 600)) FrameInput.hoveredButton = 0;
}

// Takes the chapter as an argument instead of reading the hub copy. Only faces of the characters
// themselves are readied; sheet cells come from the one faces picture.
void ReadyOpponentButtonFaces(int32_t chapter) {
  const ReadyingGets gets;
  for (const OpponentButton& b : kButtons) {
    const bool shown = b.shownWhen == SHOWN_CHAPTER ? chapter >= b.need : AddonPacks.extraUnlock[b.need] == 1;
    if (shown && b.faceSrcY < 0) ReadyPictureHandle(GetCharacterFaceMedium(b.faceCharacter, 4));
  }
}

bool OpponentButtonShown(int32_t id) {
  // The range test comes first so that id - kFirstButton stays within 0..12.
  return id >= kFirstButton && id <= kLastButton && ButtonShown(kButtons[id - kFirstButton]);
}

void DrawOpponentDescription() { DrawOpponentPanel(OpponentDescriptionTable); }

void DrawOpponentPanel(const TextPanelRecord* table) {
  const int32_t mx = FrameInput.mouseX, my = FrameInput.mouseY;
  const int32_t chapter = StoryChapterCopies[STORY_COPY_HUB];
  int32_t entry = 0;
  bool onCell = false;
  // Cells of buttons 4..12 show entries 1..9, those of 13 and 14 entries 10
  // and 11; a locked cell keeps what was shown.
  for (int32_t i = 0; i < 11; ++i) {
    const OpponentButton& b = kButtons[i];
    if (!Inside(mx, my, b.x, b.y, b.x + 100, b.y + 100)) continue;
    onCell = true;
    const int32_t k = i + 1;
    // Entries 1..9 unlock at chapter k + 1, matching those buttons' need (2..10); entries 10 and
    // 11 need chapter 11, not their pack. Example: the cell at (250, 100) gives k 3, shown from
    // chapter 4.
    const bool unlocked = k <= 9 ? chapter >= k + 1 : chapter >= 11;
    entry = unlocked ? k : OpponentDescriptionShown;
    break;
  }
  OpponentDescriptionShown = onCell ? entry : 0;
  DrawPicture(430, 450, Picture(kPanelPicture), 1);
  // Entries reach at most 11, inside the twelve-entry table; 0 is the panel for no cell.
  const TextPanelRecord& panel = table[OpponentDescriptionShown];
  const ColorValue black = MakeColorValue(0, 0, 0);
  // At most three of a record's four lines are drawn.
  for (int32_t line = 0; line < panel.count && line < 3; ++line)
    DrawTextWithFont(450, 460 + 30 * line, panel.lines[line], black, FontSet.panelFont);
}

void ReadyOpponentChoice() {
  ReadyHubScreenPictures(kBackground, kHost);
  ReadyOpponentButtonFaces(StoryChapterCopies[STORY_COPY_HUB]);
}

void RunOpponentChoice() {
  Picture(kPanelPicture);
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  DrawPicture(0, 0, GetPicture(kBackground), 1);
  DrawPicture(300, 0, SetSpeakerPicture(kHost, 4), 1);
  DrawOpponentButtons();
  DrawOpponentDescription();
  DrawImageButton(0, 720, 75, 570, 30, kBackButton);

  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (FrameInput.event != INPUT_CONFIRM) return;
  const int32_t id = FrameInput.hoveredButton;
  if (id == kBackButton) {
    gStandings.hubMatch = 0;
    // Going back to the map ends the run of hub matches: the next visit
    // opens on the map again.
    gHubFlags.opponentChoice = 0;
    HubMatchPending = 0;
    HubState = HUB_MAP;
    return;
  }
  // Only an opponent whose face is on the grid can be played.
  if (!OpponentButtonShown(id)) return;
  gStandings.hubMatch = 1;
  PlayBgm(kMatchMusic);
  // Maps button ids 4..16 to opponent entries 1..13; button 4 gives entry 1.
  StartHubStoryMatch(id - 3);
}
