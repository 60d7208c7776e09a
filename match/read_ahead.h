// A table's way in over the scene loader (frame/scene_ready.h): which rows
// of its table a table of these seats needs, and what its own records name
// (the seats' faces, the opponent's music, a story stage's event).
#pragma once

#include <cstdint>

// As a table opens (any way in, after BeginMatchRecords): the item screen
// when it has one, the table of `seatMode` seats, its seats' faces, the dice
// roll's first frames when it plays one, a story stage's event animation
// and the opponent's music. One loader step a call; true while there was
// work: the frame that draws them must come after a shown frame.
bool ReadyTableStep(int32_t seatMode, bool itemScreen, bool diceRoll);
// A shown frame (the table start's own work), then the steps, a shown frame
// after each, until none is left; the screen before stays up meanwhile.
void ReadyTableWhileShown(int32_t seatMode, bool itemScreen, bool diceRoll);
// The table's own row's files, before a table's start looks its pictures up
// (its dice, plates, sheets, an episode's life bars and fog): its steps with
// a shown frame after each that was work, the screen before staying up; the
// decodes are the way in's (ReadyTableWhileShown), the item screen's first.
void ReadyTableRowWhileShown(int32_t seatMode);
// A story match's start animations (its stage's event, the roll and the
// dealer's captions): one loader step a call; false once all are there.
// While the versus screen is up, and each frame of the item screen (what
// the scene's start let go is asked for again).
bool ReadyStoryStartEffectsStep(int32_t seatMode, int32_t stageId);
// One step a shown frame of a match: while a hand is played, its table's
// rows again (what a scene's start let go), then its end's (the win panel,
// the draw screen, the result, a story opponent's talk), then the match's
// end (standings, the continue dialog).
// `playingSeats`: the seat mode of the hand in play, 0 for none; of a
// network match, the page awaiting the next deal as well.
void ReadyHandEndStep(int32_t playingSeats, bool network);
