// The scene loader: how a scene gets ready.
//
// Every scene, and every way into it, names once what its frames will draw
// and play: the pictures (by the image catalogue's ids), the effect
// animations, the sound effects, the music and the text faces. Fixed needs
// are one row of the table in scene_ready.cpp (kSceneNeeds), so the whole of
// what the game readies can be read in one place; needs that the scene's own
// data already names (a script's commands, the catalogue's pictures of a
// seated character, the rules book's topics) are asked by catalogue id
// through the loader's gets below, from the scene's look-ahead.
//
//   what leads there (a lit button, the screen before, a script's next
//   lines, a table's next step)
//        -> ReadyScene / ReadySceneStep (a row of the table)
//        -> ReadyPicture / ReadyEffect / ReadyMusic / ReadySound (by id)
//             loads asked a few a step, their files read (and small
//             pictures, sounds and music decoded) on the kit's existing
//             workers, then the large pictures' decodes asked of them;
//             music opened on the sound worker (streamed) or loaded as a
//             sound (one sound per piece)
//   the scene's first frame only draws: its pictures are decoded or being
//   decoded, its sounds and music open. In a window a frame that draws a
//   picture still being decoded is held back, the one before left up,
//   until the worker is done: the game's thread never waits for it.
//
// What a frame loads that no one readied is loaded as it always was, on the
// game's thread. The kit counts every picture, sound or music file the game's
// thread opens (GetGameThreadMediaOpenCount), the loader's work included:
// the walk test holds that to none over every scene and every way in, in
// both music modes.
// With drawing off nothing is shown, and nothing is readied ahead.
#pragma once

#include <cstdint>

enum ReadyEntry : uint8_t {
  READY_TITLE,              // the title's first page
  READY_STORY_MODE_CHOICE,  // the new story's mode choice
  READY_LOAD_PAGE,          // the load page
  READY_SAVE_PAGE,          // the save page
  READY_EXTRAS,             // the extras and settings page
  READY_EXTRA_SCENARIOS,    // the extra scenarios' select
  READY_RULES_BOOK,         // the rules book's viewer and its top menu
  READY_FREE_MATCH_SETUP,   // the free match's set-up page
  READY_CHARACTER_GRID,     // the free match's character grid
  READY_HUB,                // the story's map
  READY_QUIZ,               // the quiz's problems
  READY_TWO_SEAT_TABLE,     // a table of two: its first frames, its sounds
  READY_FOUR_SEAT_TABLE,    // a table of four
  READY_ITEM_SCREEN,        // a match's item screen
  READY_TWO_SEAT_ROLL,      // the dice roll's and dealer's captions at two seats
  READY_FOUR_SEAT_ROLL,     // at four seats
  READY_HAND_END,           // a hand's end: the win panel, the draw screen, their music
  READY_MATCH_END,          // a match's end: the standings, the continue dialog
  READY_DEAL_WAIT,          // a network client's page between hands
  READY_LESSON_BOARD,       // a lesson's boards, shown after its first lines
  READY_SCRIPT_SCREEN,      // the script screen's pictures (files; decoded as drawn)
  READY_MESSAGE_WINDOW,     // the script's message window and its face
  READY_LESSON_PAGE,        // a lesson's page: the script screen's pictures and the result panel
  READY_VERSUS_SCREEN,      // a story match's versus screen (its standing pictures are the entry's)
  READY_EVENT_REPLAY,       // the extras' event replay page
  READY_SHOP,               // the shop (from the hub, the free match's set-up, the extra scenarios)
  READY_SHRINE,             // the hub's shrine
  READY_HOME,               // the hub's home and its menu
  READY_INVENTORY,          // the home's inventory page
  READY_OPPONENTS,          // the hub's opponent choice
  READY_NET_SETUP,          // the network set-up's join and host pages and the host's wait
  READY_BACKLOG,            // the script's backlog
  READY_SCRIPT_SAVE,        // the script's save dialog
  READY_SCRIPT_LOAD,        // the script's load dialog
  READY_SOUND_SETTINGS,     // the script dialog's settings page
  READY_SCENE_COUNT
};

// One step of readying `scene`: its music asked for, then at most a few of
// its loads asked (read on the workers), else at most a few decodes asked for. True while this step
// found work (the frame that draws it must come after a shown frame).
bool ReadySceneStep(ReadyEntry scene);
// The same, its files only (its music, faces and sounds with them): for a
// scene's start that looks its pictures up, whose decodes its own way in
// asks for in the order it draws them.
bool ReadySceneFilesStep(ReadyEntry scene);
// All of it now (a page whose button is lit: the page's few pictures); true
// when any of it was work.
bool ReadyScene(ReadyEntry scene);
// The steps of a table's start with a shown frame after each (`present`
// shows the screen before), until none is left.
void ReadySceneWhileShown(ReadyEntry scene, void (*present)());

// Gets by catalogue id, for needs a scene's data names. Each loads what is
// not loaded yet (the loader's own open) and asks the workers to decode it;
// true when it was work for this frame.
bool ReadyPicture(int32_t id);           // an interface picture (Simg\)
bool ReadyPictureHandle(int32_t handle); // a picture a catalogue get has loaded: decoded ahead
bool ReadyEffect(int32_t effectId);      // an effect animation: its next frame file, else its first decode
void ReadyMusic(int32_t musicId);        // in the music mode in force (streamed or a sound per piece)
bool ReadySound(int32_t effectId);       // a sound effect

// A catalogue get made on the loader's behalf: opens inside count as readied.
struct ReadyingGets {
  ReadyingGets();
  ~ReadyingGets();
  ReadyingGets(const ReadyingGets&) = delete;
  ReadyingGets& operator=(const ReadyingGets&) = delete;
};
