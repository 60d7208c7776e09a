/*
 * Brings the hub up for scene tests and steps it frame by frame. StartHub clears the hub's records
 * and the story slot before it sets chapter and money and begins the hub. RunHubUntil checks
 * `done` before each frame.
 */
#include "hub_fixture.h"

#include "frame/frame_state.h"
#include "frame/save_slots.h"
#include "story/hub_state.h"
#include "story/shop.h"

void HubTest::StartHub(int32_t chapter, int32_t money, const ExtrasFolder& layout) {
  StartGameIn(layout);
  ResetHubState();
  StoryProgress = SaveSlot{};
  SetStoryChapterEverywhere(chapter);
  SetStoryMoneyEverywhere(money);
  SceneId = SCENE_HUB;
  BeginAdventureHub();
}

bool HubTest::HubFrame() { return AdventureHubFrame(); }

// Checks `done` once more after a hand-over or the last frame, so a condition met by that frame
// still counts.
bool HubTest::RunHubUntil(const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    if (!Step(HubFrame)) return done();
  }
  return done();
}

std::string HubTest::DiskPath(const std::string& relPath) const { return folder_ + "/" + relPath; }
