// scene_returns.h - walks that meet a scene a second time, for benchmarks:
// the gallery and the rules book opened, read and left, then opened again
// (what the first visit decoded has been let go by then), and the story's
// chapter-1 match played to its end and its script on to the hub.
#pragma once

#include <functional>

// Runs after every frame the walks step (a benchmark's own bookkeeping).
extern std::function<void()> gSceneReturnTick;

// Every page of the gallery with every picture unlocked: each slot opened
// and stepped through its variants back to the page, then the next page,
// round to the first. False when it did not get round.
bool WholeGallery();
// Every topic of every menu of the rules book opened and read to its end.
bool WholeRulesBook();
// The computer plays the story match's seat 1; a lost match is then offered
// again, as to a player, rather than ending at the title as a watched one
// does: call at every shown frame (the match waits in loops of its own),
// with ClickInOwnLoops.
void StoryMatchWatched();
// From the story match's start: the match to its end (its talks clicked
// away, a lost one played again), its script clicked through to the hub,
// then a while at the hub. False when the hub was not reached.
bool StoryMatchToHub();
