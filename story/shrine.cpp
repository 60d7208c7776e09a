// The shrine: a free fortune, and a stacking charm of a random kind for a
// donation.
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/save_slots.h"
#include "frame/scene_entries.h"
#include "platform/kit.h"
#include "story/hub_state.h"
#include "story/shop.h"

// The ShrineTable entry the panel shows: 0 until a button sets it, then the fortune's roll plus
// one or the charm's roll plus five. DrawShrineMessage falls back to entry 0 for anything outside
// 0..kShrineTexts-1.
int32_t ShrineMessageShown = 0;

namespace {

constexpr int32_t kPanelPicture = 84;    // "BUYSERI.png"
constexpr int32_t kMenuPicture = 111;    // "JINJYAMENU.png"
constexpr int32_t kBackgroundPicture = 25;
constexpr int32_t kKeeper = 6;           // CHAR_AYAKA
constexpr int32_t kBackButton = 3;
constexpr int32_t kFortuneButton = 5;
constexpr int32_t kCharmButton = 6;
constexpr int32_t kCharmPrice = 10000;
constexpr int32_t kCharmChapter = 3;

// All three must hold: no charm held, the hub chapter copy at 3 or more, and at least 10000 in the
// hub money copy.
bool CharmOffered() {
  return StoryProgress.items[SLOT_ITEM_CHARM] == 0 && StoryChapterCopies[STORY_COPY_HUB] >= kCharmChapter &&
         StoryMoneyCopies[STORY_COPY_HUB] >= kCharmPrice;
}

}  // namespace

void DrawShrineMessage() {
  DrawPicture(330, 450, Picture(kPanelPicture), 1);
  const int32_t entry = ShrineMessageShown >= 0 && ShrineMessageShown < kShrineTexts ? ShrineMessageShown : 0;
  const TextPanelRecord& panel = ShrineTable[entry];
  const ColorValue red = MakeColorValue(255, 0, 0);
  // Fortune entries 1..5 show one line in the large font; any other entry shows up to three lines,
  // 30 pixels apart.
  if (entry >= 1 && entry <= 5) {
    DrawTextWithFont(350, 480, panel.lines[0], red, FontSet.largeFont);
    return;
  }
  for (int32_t i = 0; i < panel.count && i < 3; ++i)
    DrawTextWithFont(335, 460 + 30 * i, panel.lines[i], red, FontSet.panelFont);
}

void ReadyShrineScreen() { ReadyHubScreenPictures(kBackgroundPicture, kKeeper); }

void RunShrineScreen() {
  Picture(kPanelPicture);
  const int32_t background = GetPicture(kBackgroundPicture);
  const int32_t keeper = SetSpeakerPicture(kKeeper, 4);
  // Cleared before polling, so an event left over from an earlier frame is not handled a second
  // time.
  FrameInput.event = INPUT_NONE;
  PollInputEvent();

  DrawPicture(0, 0, background, 1);
  DrawPicture(400, 0, keeper, 1);
  DrawImageButton(0, 720, 75, 570, 30, kBackButton);
  DrawSheetButton(kMenuPicture, 100, 200, 340, 0, 50, kFortuneButton);
  DrawShrineMessage();
  // Read once, before the input is handled, so the charm case below tests the same answer that
  // decided whether its button was drawn.
  const bool charmShown = CharmOffered();
  if (charmShown) DrawSheetButton(kMenuPicture, 100, 200, 400, 50, 50, kCharmButton);

  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  if (FrameInput.event != INPUT_CONFIRM || FrameInput.hoveredButton < kBackButton) return;
  switch (FrameInput.hoveredButton) {
    case kBackButton:
      CopyHubMoneyToOtherCopies();
      HubState = HUB_MAP;
      break;
    case kFortuneButton:
      ShrineMessageShown = GetRandomUpTo(4) + 1;  // 1 best .. 5 worst
      WaitMilliseconds(300);
      break;
    case kCharmButton: {
      // Only while its button shows: a donation without the money or with a
      // charm already held would take money for nothing.
      if (!charmShown) break;
      StoryMoneyCopies[STORY_COPY_HUB] -= kCharmPrice;
      // With a roll of 0, k is 1: charm kind 2 (CHARM_YAKUHAI) and message entry 6. The kind and
      // the message always move together.
      const int32_t k = GetRandomUpTo(4) + 1;
      StoryProgress.charmKind = k + 1;
      ShrineMessageShown = k + 5;
      StoryProgress.items[SLOT_ITEM_CHARM] = 1;
      WaitMilliseconds(300);
      break;
    }
    default: break;
  }
  // Cleared after any confirm on button 3 or above, including one that no case handles.
  FrameInput.hoveredButton = 0;
  FrameInput.keyCursor = 0;
}
