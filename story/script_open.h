// Opening a story script by its ScriptId (the save-slot loader's entry into
// the story); the script engine's records are in script_state.h.
#pragma once

#include <cstdint>

// Opens and parses the script of that id (below 1: the opening); a chapter
// script (ids 2..10) sets its chapter (1..9). Playback is not started. A
// missing or empty script is logged and changes nothing: false.
bool OpenScriptById(int32_t scriptId);

// Plays the parsed script from that line, shown afresh without its event
// (a line outside the script: from its first line). For a story loaded at
// the line it was saved on: the event there has already had its effect.
void ResumeScriptPlayback(int32_t line);
