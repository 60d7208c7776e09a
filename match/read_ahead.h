// Reading a table's pictures ahead: every picture a table, its item screen
// and its hand ends draw is asked of the kit's decode workers while an
// earlier frame is up, so that no frame decodes what it draws.
#pragma once

#include <cstddef>
#include <cstdint>

// As a table opens (any way in, after BeginMatchRecords): the item screen's
// pictures when it has one, the first frame's pictures of a table of
// `seatMode` seats, the dice roll's first frames when it plays one, and a
// story stage's event animation. A step reads a few files; once all are
// read, a few decodes a step are asked of the workers. True while there
// was work: the frame that draws them must come after a shown frame.
bool ReadTableAheadStep(int32_t seatMode, bool itemScreen, bool diceRoll);
// A shown frame (the table start's own work), then the steps, a shown frame
// after each, until none is left; the screen before stays up meanwhile.
void ReadTableAheadWhileShown(int32_t seatMode, bool itemScreen, bool diceRoll);
// A story match's start animations (its stage's event, the roll and the
// dealer's captions): one frame file read a call, then their first frames
// asked for, one a call; false once all are there. While the versus screen
// is up, and each frame of the item screen (what the scene's start let go
// is asked for again).
bool ReadStoryStartEffectsStep(int32_t seatMode, int32_t stageId);
// Catalogue pictures a screen is about to draw, all asked at once (their
// files read first when no screen has); true when any was asked for now.
bool ReadPicturesAhead(const int32_t* ids, size_t count);
template <size_t N>
bool ReadPicturesAhead(const int32_t (&ids)[N]) {
  return ReadPicturesAhead(ids, N);
}
// As a lesson's script begins, and each frame of it: its boards' pictures,
// shown after its first lines. Defined beside the boards in lessons/, which
// keep their picture list; declared here for the match's start and the
// script, as the match reaches no lessons header.
void ReadLessonBoardAhead();
// One step a shown frame of a match: while a hand is played, one picture a
// frame of its table that a scene's start let go, then of its end (the win
// panel, the draw screen, the result, a story opponent's talk), then of the
// match's end (standings, the continue dialog).
// `playingSeats`: the seat mode of the hand in play, 0 for none; of a
// network match, the page awaiting the next deal as well.
void ReadHandEndAheadStep(int32_t playingSeats, bool network);
