// Opening a story script by its ScriptId (the save-slot loader's entry into
// the story).
#pragma once

#include <cstdint>

// Opens the script of that id for playback; an id of 1 or less is the
// opening script. A chapter script (ids 2..10) sets its chapter (1..9).
void OpenScriptById(int32_t scriptId);
