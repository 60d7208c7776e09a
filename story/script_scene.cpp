// The script scene: one parsed script played a line at a time in the message
// window over its background and standing picture. Text types out one byte
// per frame in up to three rows; a decide input once the line is complete,
// auto mode or the held skip key moves on. The column of side buttons beside
// the window is where the scene polls its input each frame.
//
// Sections:
//   1. Records
//   2. Playback start and the screen pictures
//   3. Showing a line and splitting it into rows
//   4. Advance steps
//   5. The scene frame and loop
//   6. Side buttons
#include <cstring>
#include <iterator>

#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/effects.h"
#include "frame/input_poll.h"
#include "frame/scene_ready.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "frame/transitions.h"
#include "lessons/lesson_board.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "story/hub_state.h"
#include "story/quiz.h"
#include "story/script_open.h"
#include "story/script_state.h"
#include "story/script_window.h"

// ---------------------------------------------------------------------------
// 1. Records
// ---------------------------------------------------------------------------
ScriptPlayerRecord ScriptPlayer;
char MessageRows[4][kScriptTextSize];
char RowScratch[kScriptTextSize];

namespace {

constexpr int kRowY[4] = {0, 455, 485, 515};
constexpr int kSideHoverNone = 3;

// A worked example's result panel fills the screen: its winner's fu, han
// and figures lie where the speaker's face goes, and the other seats' boxes
// where a full row ends. Over it the line keeps clear of both: no face, and
// rows that end before the boxes.
bool OverResultPanel() { return ScriptPlayer.lessonPageUp && LessonBoardMode == BOARD_RESULT; }
constexpr int kRowWidthOverPanel = 36;

int RowWidth() {
  if (!ScriptPlayer.faceMode) return 60;
  return OverResultPanel() ? kRowWidthOverPanel : 56;
}
int RowX() { return ScriptPlayer.faceMode ? 155 : 40; }
bool FaceShown() { return ScriptPlayer.faceMode && !ScriptPlayer.nameHidden && !OverResultPanel(); }

// The line the script would show next lies past its text: a script that
// runs out without an event ends on its last line and the player goes back
// to the title rather than reading the end marker or empty rows.
bool PastLastLine(int32_t line) {
  return line < 0 || line >= ScriptLineCount || line >= kScriptLineCapacity ||
         line == ScriptEndTextLine;
}

void LeaveScriptToTitle() {
  ScriptActive = 0;
  SceneId = SCENE_TITLE;
  MenuPageId = MENU_TITLE;
  FrameInput.hoveredButton = 0;
  FrameInput.event = INPUT_NONE;
}

void DrawRow(int row, const char* text) {
  DrawTextWithFont(RowX(), kRowY[row], text, MakeColorValue(255, 255, 255), FontSet.messageFont,
                   0);
}

// The partly typed row: the first n bytes of a row, never ending in the
// first half of a double-byte character.
void TypeInto(int row, int32_t n) {
  const char* src = MessageRows[row];
  int32_t keep = 0;
  while (keep < n && src[keep] != '\0') {
    const int step = IsShiftJisLeadByte(static_cast<unsigned char>(src[keep])) == 1 ? 2 : 1;
    if (keep + step > n) break;
    keep += step;
  }
  std::memcpy(RowScratch, src, static_cast<size_t>(keep));
  RowScratch[keep] = '\0';
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. Playback start and the screen pictures
// ---------------------------------------------------------------------------
// The script screen's pictures are the scene loader's READY_SCRIPT_SCREEN
// (read on the idle frames of a page that leads to the script), its message
// window READY_MESSAGE_WINDOW, a lesson's page READY_LESSON_PAGE; what the
// lines ahead name (their backgrounds, standing pictures, effects, flashes,
// music and the scenes they hand over to) the script's look-ahead asks of
// the loader by the catalogue's ids.

void LoadScriptScreenImages() {
  ScriptPlayer.sideButtonsOn = 1;
  ReadyScene(READY_SCRIPT_SCREEN);
}

void ReadyScriptStart(bool addonPictures) {
  const ReadyingGets gets;
  const int32_t found = LastFoundCataloguePosition;
  const uint8_t addon = AddonPictureMode;
  AddonPictureMode = addonPictures ? 1 : 0;
  const int32_t from = ScriptPlayerState.backgroundPictureId;
  ReadyPictureHandle(GetPicture(from != 0 ? from : 30));
  AddonPictureMode = addon;
  LastFoundCataloguePosition = found;
}

namespace {
void ReadyNextLines(int32_t line);
void ReadyLinePictures(const ScriptLine& L, bool faceMode);
void ReadyLineCommands(const ScriptCommandRecord& c);

// Each script's first line, read from its file's head the first time a
// button that starts it is lit.
struct ScriptFirstLine {
  bool read = false;
  bool found = false;
  ScriptLine line{};
  ScriptCommandRecord record{};
};
ScriptFirstLine gFirstLines[kScriptIdCount + 1];
}  // namespace

void ReadyScriptFirstLine(int32_t scriptId, bool addonPictures) {
  if (IsDrawingEnabled() == 0) return;
  if (scriptId < 1) scriptId = 1;
  if (scriptId > kScriptIdCount) return;
  ScriptFirstLine& first = gFirstLines[scriptId];
  if (!first.read) {
    first.read = true;
    first.found = ParseScriptFirstLine(scriptId, first.line, first.record);
  }
  // The slide's far side: the background the last script left, or 30.
  ReadyScriptStart(addonPictures);
  if (!first.found) return;
  const ReadyingGets gets;
  const uint8_t kind = CurrentPictureKind;
  const int32_t found = LastFoundCataloguePosition;
  const uint8_t addon = AddonPictureMode;
  AddonPictureMode = addonPictures ? 1 : 0;
  ReadyLinePictures(first.line, first.line.hasCommands == 1 && first.record.lessonPage >= 1);
  if (first.line.hasCommands == 1) ReadyLineCommands(first.record);
  AddonPictureMode = addon;
  CurrentPictureKind = kind;
  LastFoundCataloguePosition = found;
}

void ReadyScriptAfterMatch() {
  ReadyPictureHandle(ScriptPlayer.backgroundHandle);
  if (!ScriptPlayer.faceMode) ReadyPictureHandle(ScriptPlayer.spriteHandle);
  ReadyScene(READY_MESSAGE_WINDOW);
  ReadyNextLines(ScriptPlayer.currentLine);
}

void StartScriptPlayback() {
  LoadScriptScreenImages();
  ReadyScene(READY_MESSAGE_WINDOW);
  TilesFaceUp = 1;
  LoadEffectFrames(0);
  ScriptPlayer.currentLine = 0;
  ScriptPlayer.commandBackgroundId = 0;
  ScriptPlayer.lineLength = ShowScriptLine(0);
  ScriptActive = 1;
  ScriptPlayer.typing = 1;
  FrameInput.event = INPUT_NONE;
}

void ResumeScriptPlayback(int32_t line) {
  if (PastLastLine(line)) line = 0;
  LoadScriptScreenImages();
  ReadyScene(READY_MESSAGE_WINDOW);
  TilesFaceUp = 1;
  LoadEffectFrames(0);
  ScriptPlayerRecord& p = ScriptPlayer;
  p.commandBackgroundId = 0;
  p.rowCount[1] = p.rowCount[2] = p.rowCount[3] = 0;
  p.frameCount = 0;
  p.autoMode = 0;
  p.skipMode = 0;
  ScriptEventsHeld = 1;
  p.lineLength = ShowScriptLine(line);
  ScriptEventsHeld = 0;
  ScriptActive = 1;
  p.typing = 1;
  FrameInput.event = INPUT_NONE;
}

int32_t GetScriptScreenValue(int32_t kind) {
  if (kind == 1) return ScriptPlayer.currentMusicId;
  if (kind == 2) return ScriptPlayer.backgroundHandle;
  return 0;
}

namespace {

// While a line is up, what the next lines' commands name is readied: their
// backgrounds and standing pictures, the first frame of their effects,
// their flash pictures, their music and the scene a line hands over to.
// The look-ups are those the lines will make, the picture kind theirs.
void ReadyLineCommands(const ScriptCommandRecord& c) {
  if (c.musicId != ScriptPlayer.currentMusicId) ReadyMusic(c.musicId);
  if (c.soundId >= 1) ReadySound(c.soundId);
  if (c.effectId != 0) {
    LoadEffectFrames(c.effectId);
    DecodeEffectFrameAhead(c.effectId, 0);
  }
  if (c.flashPicture != 0) ReadyPictureHandle(GetPicture(c.flashPicture));
  // The line that finishes the chapter hands over to the hub's map.
  if (c.eventId == EVENT_CHAPTER_DONE) ReadyScene(READY_HUB);
  if (c.lessonPage != 0) ReadyScene(READY_LESSON_PAGE);
  if (c.eventId == EVENT_QUIZ_POINTS || c.eventId == EVENT_QUIZ_WAITS) ReadyScene(READY_QUIZ);
  // An episode's hand is a table of four: a step of it a frame.
  if (c.eventId == EVENT_EPISODE_MATCH_1 || c.eventId == EVENT_EPISODE_MATCH_2 ||
      c.eventId == EVENT_EPISODE_MATCH_3 || c.eventId == EVENT_EPISODE_MATCH_4)
    ReadySceneStep(READY_FOUR_SEAT_TABLE);
}

// A line's background and its speaker's standing picture, or face when a
// lesson's page is up (faceMode), looked up as the line will.
void ReadyLinePictures(const ScriptLine& L, bool faceMode) {
  CurrentPictureKind = L.pictureKind;
  ReadyPictureHandle(GetPicture(L.backgroundId));
  if (L.spriteCharacter == SCRIPT_NO_CHARACTER) return;
  if (!faceMode) {
    ReadyPictureHandle(LoadCharacterStanding(L.spriteCharacter, L.spritePose));
    return;
  }
  const int32_t character = ScriptPlayerState.speakerCharacter, pose = ScriptPlayerState.speakerPose;
  ScriptPlayerState.speakerCharacter = L.spriteCharacter;
  ScriptPlayerState.speakerPose = L.spritePose;
  ReadyPictureHandle(GetSpeakerFace());
  ScriptPlayerState.speakerCharacter = character;
  ScriptPlayerState.speakerPose = pose;
}

// While a line is up, what the next lines' commands name is readied: their
// backgrounds and standing pictures, the first frame of their effects,
// their flash pictures, their music and the scene a line hands over to.
// The look-ups are those the lines will make, the picture kind theirs.
void ReadyNextLines(int32_t line) {
  constexpr int32_t kLinesAhead = 2;
  const ReadyingGets gets;
  const uint8_t kind = CurrentPictureKind;
  const int32_t found = LastFoundCataloguePosition;
  bool faceMode = ScriptPlayer.faceMode != 0;
  for (int32_t next = line + 1; next <= line + kLinesAhead && !PastLastLine(next); ++next) {
    const ScriptLine& L = ScriptLines[next];
    // A line's records raise or lower a lesson's page before it shows.
    if (L.hasCommands == 1)
      for (int r = 0; r < ScriptRecordCount && r < kScriptRecordCapacity; ++r)
        if (ScriptCommands[r].lineIndex == next && ScriptCommands[r].lessonPage >= 0)
          faceMode = ScriptCommands[r].lessonPage >= 1;
    ReadyLinePictures(L, faceMode);
    if (L.hasCommands != 1) continue;
    for (int r = 0; r < ScriptRecordCount && r < kScriptRecordCapacity; ++r)
      if (ScriptCommands[r].lineIndex == next) ReadyLineCommands(ScriptCommands[r]);
  }
  CurrentPictureKind = kind;
  LastFoundCataloguePosition = found;
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. Showing a line and splitting it into rows
// ---------------------------------------------------------------------------
int32_t SplitScriptRows(const char* text, int rowWidth) {
  for (int r = 0; r < 4; ++r) MessageRows[r][0] = '\0';
  std::strncpy(MessageRows[0], text, kScriptTextSize - 1);
  MessageRows[0][kScriptTextSize - 1] = '\0';
  const char* t = MessageRows[0];
  const int n = static_cast<int>(std::strlen(t));
  int start = 0;
  for (int row = 1; row <= 3 && start < n; ++row) {
    // Count the one-byte characters among those starting at offsets 0..R:
    // an odd count means a double-byte character straddles the row's end.
    int singles = 0;
    for (int off = 0; off <= rowWidth && start + off < n;) {
      const int step = GetCharByteOffset(t + start + off, 1);
      if (step <= 1) ++singles;
      off += step > 0 ? step : 1;
    }
    int len = rowWidth + (singles % 2);
    if (start + len > n) len = n - start;
    std::memcpy(MessageRows[row], t + start, static_cast<size_t>(len));
    MessageRows[row][len] = '\0';
    start += len;
  }
  return n;
}

int32_t ShowScriptLine(int32_t line) {
  if (line < 0 || line >= kScriptLineCapacity) return 0;
  // Past the parsed lines the table still holds an earlier script's text;
  // the end marker is no text either.
  if (line >= ScriptLineCount || line == ScriptEndTextLine) {
    ScriptPlayer.currentLine = line;
    return SplitScriptRows("", RowWidth());
  }
  ScriptPlayer.currentLine = line;
  ScriptLineShown[line] = 1;
  const ScriptLine& L = ScriptLines[line];
  ScriptPlayer.nameHidden = L.spriteCharacter == SCRIPT_NO_CHARACTER ? 1 : 0;
  if (L.hasCommands == 1) RunLineCommands(line);
  // An event of this line may have ended the script; the line still shows
  // for the frame in which the scene notices.
  ScriptPlayerState.speakerCharacter = L.spriteCharacter;
  ScriptPlayerState.speakerPose = L.spritePose;
  if (ScriptPlayer.faceMode)
    ScriptPlayer.faceHandle = GetSpeakerFace();
  else
    ScriptPlayer.spriteHandle = SetSpeakerPicture(L.spriteCharacter, L.spritePose);
  // Decoded on the kit's workers while a slide below plays.
  if (!ScriptPlayer.faceMode && ScriptPlayer.spriteHandle != 0 && ScriptPlayer.spriteHandle != -1)
    DecodeImageAhead(ScriptPlayer.spriteHandle);
  if (L.backgroundId != ScriptPlayerState.backgroundPictureId) {
    if (line == 0 && ScriptPlayerState.backgroundPictureId == 0)
      ScriptPlayerState.backgroundPictureId = 30;
    // Both sides of the slide decode on the kit's workers at once (a line
    // read ahead has them ready already).
    for (int32_t id : {ScriptPlayerState.backgroundPictureId, L.backgroundId}) {
      const int32_t h = GetPicture(id);
      if (h != 0 && h != -1) DecodeImageAhead(h);
    }
    RunSlideTransition(L.backgroundId);
    ScriptPlayerState.backgroundPictureId = L.backgroundId;
    ScriptPlayer.commandBackgroundId = L.backgroundId;
  }
  CurrentPictureKind = L.pictureKind;
  ScriptPlayer.backgroundHandle = GetPicture(ScriptPlayerState.backgroundPictureId);
  // The lines after it are read ahead from the next frame on (the scene's
  // frame asks for them first thing): this frame already starts the line's
  // music, pictures and slide, and reading two lines on here would open
  // their files in it too.
  return SplitScriptRows(L.text, RowWidth());
}

// ---------------------------------------------------------------------------
// 4. Advance steps
// ---------------------------------------------------------------------------
void AdvanceLine() {
  ScriptPlayer.skipMode = 0;
  if (PastLastLine(ScriptPlayer.currentLine + 1)) {
    LeaveScriptToTitle();
    return;
  }
  ScriptPlayer.rowCount[1] = ScriptPlayer.rowCount[2] = ScriptPlayer.rowCount[3] = 0;
  ScriptPlayer.frameCount = 0;
  ScriptPlayer.lineLength = ShowScriptLine(ScriptPlayer.currentLine + 1);
  FrameInput.event = INPUT_NONE;
  ScriptPlayer.typing = 1;
}

void SkipStep() {
  if (PastLastLine(ScriptPlayer.currentLine + 1)) {
    LeaveScriptToTitle();
    return;
  }
  ScriptPlayer.skipMode = 1;
  ScriptPlayer.lineLength = ShowScriptLine(ScriptPlayer.currentLine + 1);
  ScriptPlayer.typing = 1;
  FrameInput.event = INPUT_NONE;
}

void SkipRelease() {
  if (PastLastLine(ScriptPlayer.currentLine + 1)) {
    LeaveScriptToTitle();
    return;
  }
  ScriptPlayer.rowCount[1] = ScriptPlayer.rowCount[2] = ScriptPlayer.rowCount[3] = 0;
  ScriptPlayer.frameCount = 0;
  ScriptPlayer.lineLength = ShowScriptLine(ScriptPlayer.currentLine + 1);
}

namespace {

// When the line auto mode is waiting on was complete; -1 while none is.
int autoLineDoneAt = -1;

}  // namespace

void HandleScriptAdvance() {
  ScriptPlayerRecord& p = ScriptPlayer;
  const int32_t event = FrameInput.event;
  if (!p.autoMode) {
    autoLineDoneAt = -1;
    if (event == INPUT_CONFIRM && p.typedThisFrame == 0 && p.typing == 0) AdvanceLine();
    return;
  }
  if (p.typedThisFrame == 0) {
    // The AT level is how long a finished line stays up before auto mode
    // moves on (0 at the fastest level: the very next frame).
    const int now = GetTickMilliseconds();
    if (autoLineDoneAt < 0 || now < autoLineDoneAt) autoLineDoneAt = now;
    if (now - autoLineDoneAt < GameSettings.atValue) {
      if (event == INPUT_CLICK || event == INPUT_CONFIRM) {
        p.autoMode = 0;
        autoLineDoneAt = -1;
      }
      return;
    }
    autoLineDoneAt = -1;
    // Auto mode keeps a skip run going.
    const uint8_t skip = p.skipMode;
    AdvanceLine();
    p.skipMode = skip;
  } else {
    autoLineDoneAt = -1;
    if (event == INPUT_CLICK || event == INPUT_CONFIRM) p.autoMode = 0;
  }
}

// ---------------------------------------------------------------------------
// 5. The scene frame and loop
// ---------------------------------------------------------------------------
bool RunScriptSceneFrame() {
  ScriptPlayerRecord& p = ScriptPlayer;
  const int R = RowWidth();
  // Asked for again at every frame: what was decoded ahead before the scene
  // began (the first line's pictures, read in the frame of the click that
  // started the script) is let go once the scene's first half second is
  // over, and is then decoded again well before the line that draws it. The
  // frame that shows a line reads nothing further ahead: this call does,
  // from the frame after it.
  ReadyScene(READY_MESSAGE_WINDOW);
  ReadyNextLines(p.currentLine);
  ClearDrawTarget(nullptr);
  // Episodes 1 and 2 play without their packs on a screen with no
  // background of theirs.
  if (p.backgroundHandle != 0) DrawPicture(0, 0, p.backgroundHandle, 1);
  // A narration line has no standing picture to draw.
  if (p.spriteHandle != 0)
    DrawPicture(ScriptPlayerState.speakerX, ScriptPlayerState.speakerY, p.spriteHandle, 1);

  if (ScriptPlayerState.sideHover <= kSideHoverNone) HandleScriptAdvance();
  if (ScriptActive != 1) {
    // The advance ran into an event or the end of the script.
    DrawMouseCursor();
    PresentFrame();
    return false;
  }

  // The typewriter: one byte a frame, the next row once the previous row's
  // count has passed the row width.
  if (p.typing && p.frameCount <= p.lineLength) {
    if (p.rowCount[1] <= R) {
      TypeInto(1, p.rowCount[1]);
      ++p.rowCount[1];
    }
    if (p.rowCount[1] > R && p.rowCount[2] <= R) {
      TypeInto(2, p.rowCount[2]);
      ++p.rowCount[2];
    }
    if (p.rowCount[2] > R && p.rowCount[3] <= R) {
      TypeInto(3, p.rowCount[3]);
      ++p.rowCount[3];
    }
    p.typedThisFrame = 1;
  }

  if (p.sideButtonsOn) RunScriptSideButtons();

  if (!p.nameHidden) {
    DrawPicture(5, 390, ImageHandleOf(31), 1);
    DrawTextWithFont(20, 395, ScriptPlayerState.speakerName, MakeColorValue(255, 255, 255),
                     FontSet.messageFont, 0);
  }

  if (p.frameCount <= p.lineLength) {
    if (p.lessonPageUp) DrawLessonPage(p.currentLessonPage);
    if (p.rowCount[1] <= R) {
      DrawRow(1, RowScratch);
    } else if (p.rowCount[2] <= R) {
      DrawRow(1, MessageRows[1]);
      DrawRow(2, RowScratch);
    } else if (p.rowCount[3] <= R) {
      DrawRow(1, MessageRows[1]);
      DrawRow(2, MessageRows[2]);
      DrawRow(3, RowScratch);
    }
    if (p.faceMode) {
      if (FaceShown()) DrawPicture(25, 455, p.faceHandle, 1);
    } else {
      p.typedThisFrame = 1;
    }
  }
  if (p.frameCount >= p.lineLength) {
    if (p.lessonPageUp) DrawLessonPage(p.currentLessonPage);
    if (FrameInput.event != INPUT_CONFIRM) {
      p.typedThisFrame = 0;
      p.typing = 0;
    }
    DrawRow(1, MessageRows[1]);
    if (p.lineLength > R) DrawRow(2, MessageRows[2]);
    if (p.lineLength > 2 * R) DrawRow(3, MessageRows[3]);
    if (FaceShown()) DrawPicture(25, 455, p.faceHandle, 1);
  }

  ++p.frameCount;
  ReadyStoryMatchStep();
  if (PumpMessages() == -1) return false;
  WaitMilliseconds(10);
  DrawMouseCursor();
  PresentFrame();
  return ScriptActive == 1;
}

void RunScriptScene() {
  while (ScriptActive == 1) {
    if (!RunScriptSceneFrame()) break;
  }
}

// ---------------------------------------------------------------------------
// 6. Side buttons
// ---------------------------------------------------------------------------
// The column beside the message window: backlog, auto, a button without an
// action, save and load.
namespace {

struct SideButton {
  int32_t picture;
  int y;
  int cellWidth;
  int32_t id;
};
constexpr SideButton kSideButtons[] = {
    {32, 440, 54, 10}, {33, 465, 54, 9}, {34, 490, 54, 11}, {54, 515, 61, 4}, {55, 540, 61, 5}};

void ActOnSideButton(int32_t id) {
  if (id == 9) ScriptPlayer.autoMode = 1;
  if (id == 10) {
    ScriptPlayer.backlogLine = ScriptPlayer.currentLine;
    RunBacklog();
  }
  if (id == 4) OpenScriptSaveDialog();
  if (id == 5) OpenScriptLoadDialog();
}

}  // namespace

void RunScriptSideButtons() {
  FrameInput.buttonCount = 10;
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  if (FrameInput.event == INPUT_SKIP_RELEASED) SkipRelease();

  int mx = 0, my = 0;
  GetMousePosition(&mx, &my);
  FrameInput.mouseX = mx;
  FrameInput.mouseY = my;
  DrawPicture(5, 435, ImageHandleOf(30), 1);
  int32_t& hover = ScriptPlayerState.sideHover;
  hover = kSideHoverNone;
  for (const SideButton& b : kSideButtons) {
    const bool over = mx >= 730 && mx <= 791 && my >= b.y && my <= b.y + 20;
    DrawPicturePart(730, b.y, over ? b.cellWidth : 0, 0, b.cellWidth, 20, ImageHandleOf(b.picture), 1,
                  0);
    if (over) hover = b.id;
  }
  if (hover == 10) ReadyScene(READY_BACKLOG);
  if (hover == 4) ReadyScene(READY_SCRIPT_SAVE);
  if (hover == 5) ReadyScene(READY_SCRIPT_LOAD);

  int32_t& event = FrameInput.event;
  if (event == INPUT_STORY_PRESS) {
    if (hover == kSideHoverNone) event = INPUT_CONFIRM;
    return;
  }
  if (event == INPUT_CLICK) {
    if (hover < 4) return;
    event = INPUT_CONFIRM;
  }
  if (event == INPUT_CONFIRM) {
    if (hover != kSideHoverNone) ActOnSideButton(hover);
    return;
  }
  if (event == INPUT_SKIP_HELD) SkipStep();
}
