// Fills the rules engine's hooks that match play answers (melds, riichi
// copies, turn options, the hovered discard slot, pictures and music).
#pragma once

void InstallMatchHooks();
