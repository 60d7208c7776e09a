// Scene tests of the adventure hub: the game started headless over the
// stand-in assets, the hub's own records back at their start, and the story
// at a chosen chapter and money.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "extras_fixture.h"

class HubTest : public ExtrasSceneTest {
 protected:
  // Starts the game (packs 1 and 2 installed) with the story at this
  // chapter and money, and enters the hub on its map.
  void StartHub(int32_t chapter, int32_t money, const ExtrasFolder& layout = {});
  // One hub frame; false once the hub has handed over.
  static bool HubFrame();
  // Hub frames until `done` holds (true) or the hub hands over or `limit`
  // frames pass (false).
  bool RunHubUntil(const std::function<bool()>& done, int limit = 400);
  std::string DiskPath(const std::string& relPath) const;
};
