// story_drive.h - the player's mouse, scripted, for benchmarks that walk
// through the title, the story and its scenes headless.
#pragma once

#include <functional>
#include <vector>

struct Point { int x, y; };

// The player's mouse for the next frames.
void Input(int x, int y, bool press);
// In a real window Input also hands the mouse to this (see x_pointer.h).
extern void (*gWindowPointer)(int x, int y, bool press);

// Runs `frame` up to `frames` times; every `every` frames the player moves
// to the next point of `points` (cycling) and, with `click`, clicks there.
// Stops when `frame` says its loop is over. `afterFrame`, when set, runs
// after each frame with the frame's number.
void Drive(int frames, int every, const std::vector<Point>& points, const std::function<bool()>& frame,
           bool click = true);
extern std::function<void(int frame)> gAfterDriveFrame;

// One step of whatever scene the story has reached; the hub is set up on
// the way in, as its own loop does. False for a scene it does not drive.
bool StoryStep();

// From a started game at the title: "new story", the plain story mode, its
// opening (and movie) clicked through to the hub, a while at the hub, then
// chapter 1's spot on the map and its script clicked through to its match.
// False when the story did not get there.
bool StoryToHub();
bool HubToChapterOneMatch();

// Clicks from inside the game's own frame loops (the story match's defeat
// talk and its continue dialog wait in loops of their own): called once per
// presented frame, it presses for three of every twelve frames where the
// scene wants a click (the talk's button, the standings' "next", the
// dialog's "next match", the middle of the screen elsewhere).
void ClickInOwnLoops();
