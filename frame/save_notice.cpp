// The save-failed notice: a black panel with two lines of white text over
// the screen the save was made from.
#include "frame/save_notice.h"

#include <climits>

#include "frame/frame_state.h"
#include "frame/input_poll.h"
#include "platform/kit.h"

namespace {

// A notice that the save or the settings were not kept is the only word the
// player gets of it (a folder that cannot be written has no log to read
// later): it stays until the player answers it, whatever else the player
// does meanwhile. The replay's notice tells of nothing lost and goes by
// itself after about two seconds.
constexpr int kUntilAnswered = -1;
constexpr int kReplayNoticeFrames = 120;
// The release of the click that saved arrives as a click of its own: the
// notice takes no click for its first half second. A button or key still
// held from before it (each frame it is held reads as a click) answers it
// only once let go and pressed again.
constexpr int kUnskippableFrames = 30;
constexpr KitRect kPanel = {170, 250, 630, 340};

void DrawNotice(const char* first, const char* second) {
  const ColorValue white = MakeColorValue(255, 255, 255);
  ClearDrawTarget(&kPanel);
  DrawTextWithFont(190, 265, first, white, FontSet.messageFont);
  DrawTextWithFont(190, 300, second, white, FontSet.messageFont);
}

void ShowNotice(const char* first, const char* second, int frames) {
  FrameInput.event = INPUT_NONE;
  bool armed = false;   // a frame with nothing held has been seen
  for (int shown = 0; frames == kUntilAnswered || shown < frames;) {
    DrawNotice(first, second);
    if (PresentFrame() == -1 || PumpMessages() == -1) return;
    if (SaveNoticeFrameHook) SaveNoticeFrameHook(shown);
    FrameInput.event = INPUT_NONE;
    PollInputEvent();
    const bool answered = FrameInput.event == INPUT_CLICK || FrameInput.event == INPUT_CONFIRM;
    if (answered && armed && shown >= kUnskippableFrames) break;
    if (!answered) armed = true;
    if (shown < INT_MAX) ++shown;
  }
  FrameInput.event = INPUT_NONE;
}

}  // namespace

void (*SaveNoticeFrameHook)(int shownFrames) = nullptr;

void ShowSaveFailedNotice() {
  ShowNotice("保存できませんでした。", "前のデータはそのまま残っています。", kUntilAnswered);
}

void ShowReadOnlyFolderNotice() {
  ShowNotice("ゲームのフォルダに書き込めません。", "セーブや設定は保存されません。", kUntilAnswered);
}

void ShowReplayNotSavedNotice() {
  ShowNotice("回想中はセーブできません。", "セーブデータはそのまま残っています。", kReplayNoticeFrames);
}
