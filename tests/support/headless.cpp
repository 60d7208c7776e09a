// headless.cpp - the scripted player and scratch game folders for scene tests.
#include "support/headless.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace headless {
namespace {

// Every helper changes this snapshot and then pushes all of it.
HeadlessInput g_input;           // what the scripted player holds now
std::string g_folder;
// Marks whether StartKit made g_folder itself, so StopKit deletes only folders of its own.
bool g_folderIsTemp = false;

void Push() { HeadlessSetInput(g_input); }

}  // namespace

// An empty gameFolder gets a fresh temporary folder. The folder must be set before headless mode
// and initialisation, and the cleared input is pushed last. It returns -1 on any failure.
int StartKit(const std::string& gameFolder) {
  namespace fs = std::filesystem;
  // Clears keys and buttons left held by a previous test.
  g_input = HeadlessInput{};
  if (gameFolder.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "hzkit-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return -1;
    g_folder = tmpl;
    g_folderIsTemp = true;
  } else {
    g_folder = gameFolder;
    g_folderIsTemp = false;
  }
  if (SetGameFolder(g_folder.c_str()) != 0) return -1;
  SetHeadlessMode(1);
  if (InitializeKit() != 0) return -1;
  Push();
  return 0;
}

void StopKit() {
  ShutdownKit();
  if (g_folderIsTemp && !g_folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
  }
  g_folder.clear();
  g_folderIsTemp = false;
}

const std::string& GameFolder() { return g_folder; }

int CountLogLines(const std::string& needle) {
  // Reads the log in the folder the kit reports, not g_folder.
  std::ifstream in(std::string(GetGameFolder()) + "/Log.txt", std::ios::binary);
  int n = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find(needle) != std::string::npos) ++n;
  return n;
}

void ExpectNoHandleFaults(const std::string& logPath, const std::string& where) {
  std::ifstream in(logPath, std::ios::binary);
  std::string faults;
  // What the kit writes when it is handed something that is not a handle of
  // the kind the call takes, for each kind of handle it gives out.
  static const char* const kRefusals[] = {"not a picture handle", "not a font handle",  "not a sound handle",
                                          "not a movie (",        "not a mask handle",  "not a socket handle"};
  for (std::string line; std::getline(in, line);)
    for (const char* refusal : kRefusals)
      if (line.find(refusal) != std::string::npos) {
        faults += line + "\n";
        // A line that matches several refusals is recorded only once.
        break;
      }
  // EXPECT rather than ASSERT, so the calling test goes on after a report.
  EXPECT_TRUE(faults.empty()) << where << (where.empty() ? "" : ": ") << logPath << " holds\n" << faults;
}

void StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) {
    // Presenting and then pumping means input pushed beforehand is picked up by the pump of the
    // first frame.
    PresentFrame();
    PumpMessages();
  }
}

// Only the low byte indexes the key table, so 0x141 and 0x41 are the same key.
void PressKey(int keyCode) { g_input.keys[keyCode & 0xFF] = 1; Push(); }
void ReleaseKey(int keyCode) { g_input.keys[keyCode & 0xFF] = 0; Push(); }

void TapKeyWithinPump(int keyCode) {
  g_input.keysTapped[keyCode & 0xFF] = 1;
  Push();
  // The flag is cleared only in the local snapshot; the kit keeps it set until the next Push of
  // any kind.
  g_input.keysTapped[keyCode & 0xFF] = 0;
}

void TapKey(int keyCode, int heldFrames) {
  PressKey(keyCode);
  StepFrames(heldFrames);
  ReleaseKey(keyCode);
  // One more frame lets the release be seen.
  StepFrames(1);
}

void SetPad(int padBits) { g_input.padBits = padBits; Push(); }
void MoveMouse(int x, int y) { g_input.mouseX = x; g_input.mouseY = y; Push(); }
// Buttons are ORed in and masked out, so others held stay down.
void PressMouse(int buttons) { g_input.mouseButtons |= buttons; Push(); }
void ReleaseMouse(int buttons) { g_input.mouseButtons &= ~buttons; Push(); }

void ClickMouse(int x, int y, int heldFrames) {
  MoveMouse(x, y);
  PressMouse(MOUSE_LEFT);
  StepFrames(heldFrames);
  ReleaseMouse(MOUSE_LEFT);
  StepFrames(1);
}

void RequestClose() { g_input.closeRequest = 1; Push(); }
void ClearInput() { g_input = HeadlessInput{}; Push(); }

uint16_t Pixel(int x, int y) {
  const uint16_t* px = GetBackScreenPixels();
  // With no screen or an out-of-range point, this returns 0, which reads the same as a black
  // pixel.
  if (!px || x < 0 || y < 0 || x >= KIT_SCREEN_WIDTH || y >= KIT_SCREEN_HEIGHT) return 0;
  return px[y * KIT_SCREEN_WIDTH + x];
}

std::string DumpScreen(const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(HZ_TEST_OUTPUT_DIR, ec);
  std::string path = std::string(HZ_TEST_OUTPUT_DIR) + "/" + name + ".png";
  // On a save failure the caller gets an empty string.
  return SaveBackScreenPng(path.c_str()) == 0 ? path : std::string();
}

std::string WriteGameFile(const std::string& relPath, const std::string& bytes) {
  std::filesystem::path p = std::filesystem::path(g_folder) / relPath;
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

size_t ProcessThreads() {
  size_t n = 0;
  // Each entry under /proc/self/task is one thread of this process.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

size_t ProcessThreadsOnceAt(size_t want) {
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    const size_t n = ProcessThreads();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Polls every millisecond until the count equals want or five whole seconds pass, then returns
    // the last count for the caller to compare.
    if (n == want || now.tv_sec - start.tv_sec >= 5) return n;
    usleep(1000);
  }
}

}  // namespace headless
