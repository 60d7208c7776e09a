// The save and load progress pages (four progress slots as panels) and the
// drawer of one in-story slot panel for the story's own save and load pages.
#pragma once

#include <cstdint>

// 1 when the load page was entered from the title; the hub's home screen
// clears it whenever it handles a button.
extern uint8_t LoadScreenFromTitle;

void RunSaveProgressScreen();   // modal: returns after a save or back
void RunLoadProgressScreen();   // SCENE_LOAD_PROGRESS handler and a page of the hub
// The pages one frame at a time (the modal loops above are these in a loop):
// a frame returns true once the page is done.
void BeginSaveProgressScreen();
bool SaveProgressScreenFrame();
void BeginLoadProgressScreen();
bool LoadProgressScreenFrame();

// A progress slot nothing was ever saved into: every value still zero.
bool ProgressSlotEmpty(int32_t slot);                // progress slot 1..4
void DrawProgressSlot(int32_t slot, int x, int y);   // progress slot 1..4 (record slot + 10)
void DrawSaveDateSlot(int32_t slot, int x, int y);   // in-story slot 1..8
// The in-story slots' pictures the panels show, read and decoded ahead
// (scene loader): those saved before, or a slot just saved anew.
void ReadySlotThumbnails();
// Forgets the slots' picture handles (tests starting a fresh kit).
void ForgetSlotThumbnails();
