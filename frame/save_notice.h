// The notice a screen shows when a save could not be written: the previous
// file is kept, and the player should know the save did not happen.
#pragma once

// Draws the notice over the screen as it stands and shows it until the
// player clicks or presses a key (not in its first half second); leaves at
// once when the window closes.
void ShowSaveFailedNotice();
// The same panel when the story asks for a save during a replay: a replay
// is not the story's progress, so nothing is saved (and nothing lost): it
// also goes by itself after about two seconds.
void ShowReplayNotSavedNotice();
// The same panel once at the title when the game's folder cannot be written:
// the game plays, and keeps nothing.
void ShowReadOnlyFolderNotice();

// Test hook: called in each frame of a notice, with the frames it has stood
// before this one, before its input is read (a test's player answers there).
extern void (*SaveNoticeFrameHook)(int shownFrames);
