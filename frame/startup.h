// The program's spine: start-up, the main loop, the scene dispatch and
// shut-down.
#pragma once

// The program: start-up, main loop, shut-down. -1 when the kit cannot be
// initialised, else 0.
int WinMain();

// Start-up steps up to the title music; -1 when the kit cannot start.
int StartUpGame();
// The game's five font handles (FontSet), made on the running kit as the
// start-up makes them.
void CreateGameFonts();
// For the next StartUpGame only, when the title's frames come right after it
// (the game's own run): only the title's pictures are read before its first
// frame; the data files are read, and the title music started, as its
// second frame begins.
void SetStartUpTitleFirst(bool titleFirst);

// Two copies of the game on one folder would each write the slot files from
// their own memory. The first copy holds a lock on the game folder, or, when
// it may enter the folder but not list it, on the file DAT\harukaze.lock
// (the system lets either go when the copy ends, however it ends): 0 when it
// is held now, 1 when another process holds it, -1 when nothing could be
// locked (logged; the game then runs as ever). UnlockGameFolder lets it go
// (tests).
int LockGameFolder();
void UnlockGameFolder();

// Without a Japanese face every text is blank: a message box names the
// missing face (the main loop has the kit ask within the first second of
// shown frames, in whichever scene shows them) and the log says why.
void TellMissingFontFace();

// DispatchScene then PumpMessages until the window closes or SceneId is
// SCENE_QUIT after a pump.
void RunMainLoop();

// Releases every sound, ends the kit; returns 0.
int ShutDownGame();

// Calls the handler of the current SceneId; any other value does nothing.
// When the handler changed SceneId, BeginScene follows.
void DispatchScene();
// What DispatchScene does between two scenes (also for drivers that run a
// scene's handler themselves): the input's page begins afresh, and the
// pictures only the scene left drew let their pixels go.
void BeginScene();

// One add-on pack probe (pack 1..5); start-up makes the same five itself.
void ProbeAddonPack(int pack);

void SetSceneId(int value);
void SetMenuPageId(int value);
void SetEditionFlag(unsigned char value);
unsigned char GetEditionFlag();
