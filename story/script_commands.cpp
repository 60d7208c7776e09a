// The commands of a shown line: music and sound, full-screen effect
// animations, flashes, the speaker name, a sliding standing picture, mask
// wipes, a quake, a lesson page and last the script event. The animations
// run to their end before the line appears; while the skip key is held only
// the lesson page and the event run.
//
// Script numbers drive loop counts here, so every animation loop also ends
// when the window closes: a script asking for a very long flash cannot keep
// a closed game running.
#include <cstdint>

#include "frame/effects.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/sound_playback.h"
#include "frame/transitions.h"
#include "platform/kit.h"
#include "story/script_state.h"

uint8_t ScriptMoveDone = 0;
int32_t ScriptQuakeCount = 0;
uint8_t ScriptEventsHeld = 0;

namespace {

// Cursor, present, and whether the window is still open.
bool PresentAnimationFrame() {
  DrawMouseCursor();
  PresentFrame();
  return PumpMessages() != -1;
}

void RunEffect(const ScriptCommandRecord& r) {
  LoadEffectFrames(r.effectId);
  for (int k = 0; k <= 30; ++k) {
    ScriptPlayerState.animationFrame = k;
    ClearDrawTarget(nullptr);
    DrawEffectFrame(r.effectId, k, 0, 30, 0);
    if (!PresentAnimationFrame()) return;
    WaitMilliseconds(r.effectWaitA);
    WaitMilliseconds(r.effectWaitB);
  }
}

void RunFlash(const ScriptCommandRecord& r) {
  const int32_t back = GetPicture(ScriptPlayer.commandBackgroundId);
  for (int32_t k = 0; k <= r.flashCount; ++k) {
    ScriptPlayerState.animationFrame = k;
    ClearDrawTarget(nullptr);
    DrawPicture(0, 0, GetPicture(r.flashPicture), 0);
    if (!PresentAnimationFrame()) return;
    WaitMilliseconds(r.flashMs);
    ClearDrawTarget(nullptr);
    if (back != 0) DrawPicture(0, 0, back, 0);  // 0: no background yet
    if (!PresentAnimationFrame()) return;
    WaitMilliseconds(r.flashMs);
    if (k == INT32_MAX) return;
  }
}

}  // namespace

// A slide to the right moves only when it starts at or left of the screen's
// edge; the step is truncated, so the slide may stop short of its end x.
int64_t SpriteMoveX(const ScriptCommandRecord& r, int32_t k) {
  const int64_t from = r.moveFromX;
  const int64_t to = r.moveToX;
  if (r.moveSteps < 1) return from;
  if (from <= to) return from + (from <= 0 ? (to - from) / r.moveSteps : 0) * k;
  return from - (from - to) / r.moveSteps * k;
}

namespace {

void RunSpriteMove(const ScriptCommandRecord& r) {
  if (ScriptMoveDone) return;

  const int32_t back = GetPicture(ScriptPlayer.commandBackgroundId);
  const int32_t y = GetCharacterPictureY(r.moveCharacter);
  const int32_t sprite = SetSpeakerPicture(r.moveCharacter, r.movePose);
  for (int32_t k = 0; k <= r.moveSteps; ++k) {
    ScriptPlayerState.animationFrame = k;
    const int64_t x = SpriteMoveX(r, k);
    ClearDrawTarget(nullptr);
    if (back != 0) DrawPicture(0, 0, back, 1);  // 0: no background yet
    if (x >= INT32_MIN && x <= INT32_MAX) DrawPicture(static_cast<int>(x), y, sprite, 1);
    if (!PresentAnimationFrame()) break;
    WaitMilliseconds(100);
    if (k == INT32_MAX) break;
  }
  ScriptMoveDone = 1;
}

void RunWipe(const ScriptCommandRecord& r) {
  CreateMaskLayer();
  BeginWipe();
  for (int round = 0; round < 10; ++round) {
    CurrentPictureKind = r.wipePictureKind;
    DrawWipeFrame(r.wipeId, r.wipePictureKind, r.wipeFrameLimit - 1, ScriptPlayer.commandBackgroundId,
                  r.wipePicture, r.wipeFrameMs);
    DrawMouseCursor();
    if (PumpMessages() == -1) break;
  }
  DeleteMaskLayer();
  if (r.wipeHoldFrames < 1) return;
  for (int32_t k = 0; k <= r.wipeHoldFrames; ++k) {
    ScriptPlayerState.animationFrame = k;
    ClearDrawTarget(nullptr);
    FrameInput.event = INPUT_NONE;
    GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
    PollInputEvent();  // seen, not acted on: the hold cannot be cut short
    DrawPicture(0, 0, GetPicture(r.wipePicture), 1);
    WaitMilliseconds(10);
    if (!PresentAnimationFrame()) return;
    if (k == INT32_MAX) return;
  }
}

void RaiseLessonPage(int32_t page) {
  ScriptPlayer.lessonPageUp = 1;
  ScriptPlayer.currentLessonPage = page;
  DrawLessonPage(page);
}

}  // namespace

void ExecuteCommandRecord(const ScriptCommandRecord& r) {
  ScriptPlayerRecord& p = ScriptPlayer;
  if (r.musicId != p.currentMusicId) {
    PlayBgm(r.musicId);
    p.currentMusicId = r.musicId;
  }
  if (r.soundId >= 1) PlaySoundEffect(r.soundId);
  if (r.effectId >= 1) RunEffect(r);
  if (r.flashPicture >= 1) RunFlash(r);
  if (r.speakerCharacter >= 1) {
    SetSpeakerName(r.speakerCharacter);
    p.nameHidden = r.speakerCharacter == SCRIPT_NO_CHARACTER ? 1 : 0;
  }
  if (r.moveSteps >= 1) RunSpriteMove(r);
  if (r.wipeId >= 1) RunWipe(r);
  if (r.quakeKind >= 1 && ScriptQuakeCount <= r.quakeLimit) {
    RunScreenQuake(r.quakeKind);
    ++ScriptQuakeCount;
  }
  if (r.lessonPage == 0) {
    p.faceMode = 0;
    p.lessonPageUp = 0;
  } else if (r.lessonPage >= 1) {
    p.faceMode = 1;
    RaiseLessonPage(r.lessonPage);
  }
  if (r.eventId >= 1 && ScriptEventsHeld == 0) RunScriptEvent(r.eventId);
}

void RunLineCommands(int32_t line) {
  // Only the records the parse wrote: past them the table holds cleared
  // entries, which would read as records of line 0 (and stop its music).
  for (int i = 0; i <= ScriptRecordCount && i < kScriptRecordCapacity; ++i) {
    const ScriptCommandRecord& r = ScriptCommands[i];
    if (r.lineIndex == SCRIPT_END_LINE || i == ScriptRecordCount) break;
    if (r.lineIndex != line) continue;
    if (!ScriptPlayer.skipMode) {
      ExecuteCommandRecord(r);
      continue;
    }
    if (r.lessonPage == 0) {
      ScriptPlayer.faceMode = 0;
      ScriptPlayer.lessonPageUp = 0;
    } else if (r.lessonPage >= 1) {
      ScriptPlayer.nameHidden = 1;
      RaiseLessonPage(r.lessonPage);
    }
    if (r.eventId >= 1 && ScriptEventsHeld == 0) RunScriptEvent(r.eventId);
  }
}
