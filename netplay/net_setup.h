// The network set-up scene's pages as the other areas name them when they
// hand over to SCENE_NET_SETUP (NetSetupPage itself lives in frame_state.h).
#pragma once

#include <cstdint>

enum NetSetupPageValue : int32_t {
  NET_PAGE_JOIN = 2,  // join a game someone hosts
  NET_PAGE_HOST = 3,  // host a game
};
