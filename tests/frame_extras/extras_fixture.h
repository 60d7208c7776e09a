// Scene tests of the free-match set-up, the character grid and the gallery:
// each test lays out its own game folder over the built stand-in assets (the
// asset folders linked in, its own DAT folder, the add-on packs it asks for)
// and runs the game's start-up in it, headless.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

struct ExtrasFolder {
  bool packs12 = true;   // add-on packs 1 and 2 (Suzuna, Mio)
  bool pack3 = false;    // Mizuho
  bool pack4 = false;    // Yayoi
  std::string cgFlags = {};  // lines of DAT\CGFLG.txt ("CC,page,scene,seen"), empty: the default file
  std::string config = {};   // lines of DAT\config.cfg ("VE,2"), empty: the default file
};

class ExtrasSceneTest : public ::testing::Test {
 protected:
  void TearDown() override { StopGame(); }

  // Lays out the folder and starts the game in it.
  void StartGameIn(const ExtrasFolder& layout);
  void StopGame();

  // One step of the scripted player: the input set so far reaches the kit,
  // then `frame` runs one frame; the result is what the frame answered.
  using FrameFn = std::function<bool()>;
  bool Step(const FrameFn& frame);
  // Pointer to (x, y) for one frame (the button there lights), then a press
  // frame (the click acts) and a release frame.
  void Click(int x, int y, const FrameFn& frame);
  // A key held for one frame and let go for the next.
  void Tap(int key, const FrameFn& frame);

  static bool TitleFrame();
  static bool SetupFrame();
  static bool GalleryStep();

  // The game started over the shipped folder with the script engine's
  // records (player, staging, dialog, run-wide animation values, replay
  // and episode values) back at their start: the story's scene tests.
  void StartStoryGame(const ExtrasFolder& layout = {});
  // Reads the playing script with the decide key, a line at a time, until
  // it hands over to another scene (at most `maxLines` lines).
  void ReadScriptToHandOver(int maxLines = 200);

  std::string folder_;
  bool running_ = false;
  // When set, StopGame fails the test on any "not a picture handle" or "not
  // a font handle" line of the folder's log. Every scene test has it: a
  // test that plays a deliberately broken folder may clear it.
  bool checkHandleFaults_ = true;
};

// Compares the back screen with a golden picture (a quarter-size PNG in
// tests/frame_extras/golden) within a tolerance; with HZ_UPDATE_GOLDEN=1 in
// the environment the golden picture is written instead.
void ExpectScreenMatchesGolden(const std::string& name);

// The whole file as bytes ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);
