// The notice a screen shows when a save could not be written: the previous
// file is kept, and the player should know the save did not happen.
#pragma once

// Draws the notice over the screen as it stands and shows it until a click
// or a key, or about two seconds; leaves at once when the window closes.
void ShowSaveFailedNotice();
// The same panel when the story asks for a save during a replay: a replay
// is not the story's progress, so nothing is saved.
void ShowReplayNotSavedNotice();
// The same panel once at the title when the game's folder cannot be written:
// the game plays, and keeps nothing.
void ShowReadOnlyFolderNotice();
