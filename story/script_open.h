// Opening a story script by its ScriptId (the save-slot loader's entry into
// the story); the script engine's records are in script_state.h.
#pragma once

#include <cstdint>

// Opens and parses the script of that id (below 1: the opening); a chapter
// script (ids 2..10) sets its chapter (1..9). Playback is not started.
void OpenScriptById(int32_t scriptId);
