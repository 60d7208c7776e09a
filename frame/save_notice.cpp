// The save-failed notice: a black panel with two lines of white text over
// the screen the save was made from.
#include "frame/save_notice.h"

#include "frame/frame_state.h"
#include "frame/input_poll.h"
#include "platform/kit.h"

namespace {

constexpr int kNoticeFrames = 120;
// Said once per run and not tied to a click of the player's: it stays until
// a click or about five seconds.
constexpr int kReadOnlyNoticeFrames = 300;
// The release of the click that saved arrives as a click of its own: the
// notice takes no click for its first half second.
constexpr int kUnskippableFrames = 30;
constexpr KitRect kPanel = {170, 250, 630, 340};

void DrawNotice(const char* first, const char* second) {
  const ColorValue white = MakeColorValue(255, 255, 255);
  ClearDrawTarget(&kPanel);
  DrawTextWithFont(190, 265, first, white, FontSet.messageFont);
  DrawTextWithFont(190, 300, second, white, FontSet.messageFont);
}

void ShowNotice(const char* first, const char* second, int frames = kNoticeFrames) {
  FrameInput.event = INPUT_NONE;
  for (int frame = 0; frame < frames; ++frame) {
    DrawNotice(first, second);
    if (PresentFrame() == -1 || PumpMessages() == -1) return;
    FrameInput.event = INPUT_NONE;
    PollInputEvent();
    const bool answered = FrameInput.event == INPUT_CLICK || FrameInput.event == INPUT_CONFIRM;
    if (answered && frame >= kUnskippableFrames) break;
  }
  FrameInput.event = INPUT_NONE;
}

}  // namespace

void ShowSaveFailedNotice() { ShowNotice("保存できませんでした。", "前のデータはそのまま残っています。"); }

void ShowReadOnlyFolderNotice() {
  ShowNotice("ゲームのフォルダに書き込めません。", "セーブや設定は保存されません。", kReadOnlyNoticeFrames);
}

void ShowReplayNotSavedNotice() { ShowNotice("回想中はセーブできません。", "セーブデータはそのまま残っています。"); }
