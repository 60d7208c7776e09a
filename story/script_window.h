// What the side buttons beside the message window open: the backlog of the
// lines read so far, and the in-story dialog with its save, load and
// settings pages. Both are modal loops inside one frame of the script scene;
// when they return the scene frame carries on where it was, unless the
// player left the script (title, end of the game, closed window).
#pragma once

#include <cstdint>

enum ScriptDialogPageValue : int32_t {
  DIALOG_SAVE = 1,
  DIALOG_LOAD = 2,
  DIALOG_SETTINGS = 3,
};

// The dialog's own record. The settings screen's back button also sets its
// back flag.
struct ScriptDialogRecord {
  int32_t page = 0;         // ScriptDialogPageValue
  uint8_t dialogBack = 0;   // close the page, back to the script
  uint8_t dialogTitle = 0;  // the title button was chosen
  uint8_t dialogEnd = 0;    // the end button was chosen: the game ends
  int32_t keyCursor = 0;
};
extern ScriptDialogRecord ScriptDialog;

// Called at the start of every frame of the backlog and the dialog (null in
// the game): the headless tests play the player's part through it, since
// the loops do not come back to them until they close.
extern void (*ScriptWindowFrameHook)();

// Backlog
// The lines of the entries the last backlog frame drew, newest first; -1
// for an entry left empty.
extern int32_t BacklogEntryLines[5];
void RunBacklog();                                  // modal, from backlogLine
bool BacklogFrame();                                // one frame; false once it closed
void CloseBacklog();                                // the window back to the current line
void DrawBacklogText(int y, int32_t length);        // one entry's box and rows
int32_t SplitScriptLineForBacklog(int32_t line);    // 56-byte rows; the text length

// In-story dialog
void OpenScriptSaveDialog();
void OpenScriptLoadDialog();
void OpenScriptSettings();
void RunScriptSaveLoadDialog();                     // modal
bool ScriptDialogFrame();                           // one frame; false once it closed
void RunScriptSavePage();
void RunScriptLoadPage();
void DrawScriptSaveSlots();
