// headless.h - drive the kit without a window: start it in a scratch game
// folder, step frames, script the player's keys, pad and mouse, read pixels.
// Input set here takes effect from the next pump (PumpMessages, PresentFrame,
// WaitMilliseconds, or StepFrames).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/kit.h"

namespace headless {

int StartKit(const std::string& gameFolder = "");   // headless InitializeKit in gameFolder, or a fresh temp folder; 0/-1
void StopKit();                                      // ShutdownKit; a temp folder is removed
const std::string& GameFolder();                     // disk path of the current game folder
void StepFrames(int frames);                         // PresentFrame then PumpMessages, frames times

void PressKey(int keyCode);                          // held from the next pump on
void ReleaseKey(int keyCode);
void TapKey(int keyCode, int heldFrames = 1);        // press, step heldFrames, release, step 1
void TapKeyWithinPump(int keyCode);                  // pressed and let go before the next pump sees it held
void SetPad(int padBits);                            // PAD_* bits held
void MoveMouse(int x, int y);
void PressMouse(int buttons = MOUSE_LEFT);           // MOUSE_* bits held
void ReleaseMouse(int buttons = MOUSE_LEFT);
void ClickMouse(int x, int y, int heldFrames = 1);   // move, press, step, release, step 1
void RequestClose();                                 // the player closes the window
void ClearInput();                                   // nothing held, close request withdrawn

uint16_t Pixel(int x, int y);                        // back-screen 5-6-5 value, 0 outside
std::string DumpScreen(const std::string& name);     // PNG in HZ_TEST_OUTPUT_DIR; returns its path ("" on failure)
// The lines of Log.txt in the kit's game folder that contain `needle`.
int CountLogLines(const std::string& needle);
// Fails the running test with every line of `logPath` (Log.txt of a game
// folder) saying a call got something that is not a handle of its kind
// (picture, font, sound, movie, mask or socket): one let go, or never
// loaded, or whose load failed, before a screen used it. `where` names the
// run in the failure.
void ExpectNoHandleFaults(const std::string& logPath, const std::string& where = "");
std::string WriteGameFile(const std::string& relPath, const std::string& bytes);  // disk path under the game folder: UTF-8, '/' separated (use u8"" literals)

// The threads of this process. A joined thread leaves the list a moment after
// its join returns (the kernel clears its id before it reaps it), and the
// kit's decode workers come and go with their jobs: ProcessThreadsOnceAt
// counts until there are `want`, for five seconds at the most.
size_t ProcessThreads();
size_t ProcessThreadsOnceAt(size_t want);

// A test fixture that starts the headless kit in a fresh folder for every test.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(StartKit(), 0); }
  void TearDown() override { StopKit(); }
};

}  // namespace headless
