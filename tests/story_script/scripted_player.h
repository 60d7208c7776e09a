// A scripted player for whole runs through the game's own main loop: one
// goal after another, acted on once per presented frame (the kit's frame
// service), so modal loops (load pages, notices, dialogs) are played as a
// person plays them.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One thing the player is after: what it does each frame until `reached`
// holds, then `then` looks at the game as it stands at that moment.
struct Goal {
  std::string what;
  std::function<bool()> reached;
  std::function<void(int frame)> act;
  std::function<void()> then = {};
  int limit = 30000;  // presented frames before the player counts itself stuck
};

struct PlayerRun {
  std::vector<Goal> goals;
  size_t next = 0;
  int frames = 0;
  bool finished = false;
  std::string stuck;
  std::function<void()> everyFrame = {};

  // Where the run stopped short: the goal it was stuck at or had not reached.
  std::string StuckAt() const;
};

// Runs the main loop's scenes until the player has reached every goal (the
// window is then closed), is stuck, the game quits, or `dispatches` scenes
// have run; true when every goal was reached.
bool PlayScripted(PlayerRun& run, int dispatches);
// The player's part of a frame, for a scene that puts a frame service of
// its own in the player's place (a network link's): the test's own service
// calls both.
void RunScriptedPlayerFrame();

// Pointer on (x, y); pressed in frames 6..8 of every 12.
std::function<void(int)> ClickAt(int x, int y);
std::function<void(int)> HoldKey(int key);
std::function<void(int)> Idle();
