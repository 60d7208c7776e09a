// The stand-in panels the game writes text on, measured as a player sees
// them: the text colour against the panel's fill must reach a contrast ratio
// of 4.5:1. The pages a newcomer meets first are kept as pictures in
// test-artifacts/stand_in_<page>.png for a person to look at.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kit.h"
#include "support/game_folder_copy.h"

namespace {

struct Rgb {
  int r, g, b;
};

double Channel(double c) {
  c /= 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(Rgb c) { return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b); }

double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

Rgb From565(uint16_t v) {
  const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  return {r * 255 / 31, g * 255 / 63, b * 255 / 31};
}

class StandInContrast : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHeadlessMode(1);
    ASSERT_EQ(SetGameFolder(GameFolderCopy(HZ_GAME_DIR)), 0);
    ASSERT_NE(InitializeKit(), -1);
  }
  void TearDown() override { ShutdownKit(); }

  int Draw(const char* path, int x, int y) {
    const int h = LoadImageFile(path);
    EXPECT_GT(h, 0) << path;
    if (h > 0) DrawImage(x, y, h, 1);
    return h;
  }
  // The worse of the contrasts against the fill's darker and lighter tenth,
  // so that a gradient, a border or a stand-in's own small label inside the
  // area do not decide it.
  static double WorstContrast(int x, int y, int w, int h, Rgb text) {
    const uint16_t* px = GetBackScreenPixels();
    std::vector<double> lum;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) lum.push_back(Luminance(From565(px[j * KIT_SCREEN_WIDTH + i])));
    std::sort(lum.begin(), lum.end());
    const double t = Luminance(text);
    return std::min(Contrast(t, lum[lum.size() / 10]), Contrast(t, lum[lum.size() * 9 / 10]));
  }
};

TEST_F(StandInContrast, TextTheGameDrawsOnAPanelReadsOnItsFill) {
  const Rgb black{0, 0, 0}, white{255, 255, 255}, red{255, 0, 0};
  struct Case {
    const char* what;
    const char* picture;  // drawn at the screen's top-left corner
    int x, y, w, h;       // where the game writes on it
    Rgb text;
    double least;
  } cases[] = {
      {"progress slot: stage, mode, money, empty", "Simg\\GSAVEPT.png", 30, 45, 340, 70, black, 4.5},
      {"shop: money", "Simg\\BPHJ.png", 150, 15, 120, 70, black, 4.5},
      {"shop: item description", "Simg\\BUYSERI.png", 20, 10, 330, 100, black, 4.5},
      // The shrine writes pure red on the shop's panel: no fill that the
      // shop's black reads on lets red reach 4.5:1 (red on white is 4:1).
      {"shrine: fortune", "Simg\\BUYSERI.png", 5, 10, 355, 90, red, 3.9},
      {"in-story slot: date and time", "Simg\\SAVEE.png", 140, 98, 250, 60, black, 4.5},
      {"in-story slot: caption", "Simg\\SAVEE.png", 140, 166, 250, 22, white, 4.5},
      {"inventory: money", "Simg\\ステータス画面.png", 30, 180, 200, 30, black, 4.5},
      {"settings: font name", "Simg\\MENUSBACK.png", 430, 375, 250, 20, black, 4.5},
      {"message window", "Simg\\REIZ3.png", 35, 20, 700, 100, white, 4.5},
      // The two-seat call balloon: its first row starts at the picture's corner.
      {"two-seat call balloon", "Simg\\VSSERIFU.png", 0, 0, 120, 22, white, 4.5},
  };
  for (const Case& c : cases) {
    ClearDrawTarget(nullptr);
    Draw(c.picture, 0, 0);
    EXPECT_GE(WorstContrast(c.x, c.y, c.w, c.h, c.text), c.least) << c.what;
  }
}

// A speaker's line draws the message window over the script's side buttons;
// a player must still read and find log, auto, close, save and load there.
TEST_F(StandInContrast, TheScriptSideButtonsShowThroughTheMessageWindow) {
  Draw("Simg\\REIZ4.png", 5, 435);
  const struct {
    const char* picture;
    int y, width;
  } buttons[] = {{"Simg\\log_btn.png", 440, 54},
                 {"Simg\\auto_btn.png", 465, 54},
                 {"Simg\\clozew_btn.png", 490, 54},
                 {"Simg\\save_btn.png", 515, 61},
                 {"Simg\\load_btn.png", 540, 61}};
  for (const auto& b : buttons) {
    const int h = LoadImageFile(b.picture);
    ASSERT_GT(h, 0) << b.picture;
    DrawImagePart(730, b.y, 0, 0, b.width, 20, h, 1, 0);
  }
  auto sideColumn = [] {
    const uint16_t* px = GetBackScreenPixels();
    std::vector<uint16_t> out;
    for (int y = 440; y < 560; ++y) out.insert(out.end(), px + y * KIT_SCREEN_WIDTH + 730, px + y * KIT_SCREEN_WIDTH + 791);
    return out;
  };
  const std::vector<uint16_t> before = sideColumn();
  Draw("Simg\\REIZ3.png", 5, 390);
  const std::vector<uint16_t> after = sideColumn();
  int changed = 0;
  for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
  EXPECT_EQ(changed, 0) << "pixels of the side buttons the window covers";
}

// The third side button does nothing when pressed: it must not light up
// under the pointer as if it would, nor stand on the window as a cap or carry
// a label (it read "close", then was a blank grey cap): at most a thin rule.
TEST_F(StandInContrast, TheSideButtonWithoutAnActionLooksInert) {
  const int h = LoadImageFile("Simg\\clozew_btn.png");
  ASSERT_GT(h, 0);
  DrawImagePart(0, 0, 0, 0, 54, 20, h, 1, 0);
  DrawImagePart(100, 0, 54, 0, 54, 20, h, 1, 0);
  const uint16_t* px = GetBackScreenPixels();
  int differing = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 54; ++x) differing += px[y * KIT_SCREEN_WIDTH + x] != px[y * KIT_SCREEN_WIDTH + 100 + x];
  EXPECT_EQ(differing, 0) << "pixels the pointer would change";

  auto cell = [] {
    const uint16_t* screen = GetBackScreenPixels();
    std::vector<uint16_t> out;
    for (int y = 490; y < 510; ++y) out.insert(out.end(), screen + y * KIT_SCREEN_WIDTH + 730, screen + y * KIT_SCREEN_WIDTH + 784);
    return out;
  };
  Draw("Simg\\REIZ4.png", 5, 435);
  const std::vector<uint16_t> window = cell();
  DrawImagePart(730, 490, 0, 0, 54, 20, h, 1, 0);
  const std::vector<uint16_t> drawn = cell();
  int covered = 0;
  for (size_t i = 0; i < window.size(); ++i) covered += window[i] != drawn[i];
  EXPECT_LE(covered, 2 * 54) << "pixels of the window a cap or label covers";
}

// A lesson page draws its board after the speaker's name (written from
// y 395 on the message window): the board's frame pictures must leave the
// name's strip as the window left it.
TEST_F(StandInContrast, TheLessonBoardLeavesTheSpeakersNameUncovered) {
  Draw("Simg\\REIZ3.png", 5, 390);
  auto nameStrip = [] {
    const uint16_t* px = GetBackScreenPixels();
    std::vector<uint16_t> out;
    for (int y = 395; y < 420; ++y) out.insert(out.end(), px + y * KIT_SCREEN_WIDTH, px + (y + 1) * KIT_SCREEN_WIDTH);
    return out;
  };
  const std::vector<uint16_t> before = nameStrip();
  Draw("Simg\\SMAT.png", 0, 0);
  Draw("Simg\\WTFACE2.png", 650, 0);
  for (int y : {3, 103, 203, 303}) Draw("Simg\\WTFACE.png", 0, y);
  const std::vector<uint16_t> after = nameStrip();
  int changed = 0;
  for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
  EXPECT_EQ(changed, 0) << "pixels of the name strip the board covers";
}

TEST_F(StandInContrast, FirstPagesAreKeptForALook) {
  std::filesystem::create_directories(HZ_TEST_OUTPUT_DIR);
  auto save = [](const char* page) {
    const std::string path = std::string(HZ_TEST_OUTPUT_DIR) + "/stand_in_" + page + ".png";
    EXPECT_EQ(SaveBackScreenPng(path.c_str()), 0) << page;
  };
  struct Placed {
    const char* picture;
    int x, y;
  };
  const struct {
    const char* page;
    std::vector<Placed> pictures;
  } pages[] = {
      {"title", {{"Simg\\YUZUSTITLEBACK.jpg", 0, 0}, {"Simg\\KGhajime.png", 550, 250}, {"Simg\\KGfreevs.png", 550, 450}}},
      {"settings", {{"Simg\\MENUSBACK.png", 0, 0}}},
      {"slots", {{"Simg\\NBACK.png", 0, 0}, {"Simg\\GSAVEPT.png", 0, 100}, {"Simg\\GSAVEPT.png", 400, 100},
                 {"Simg\\GSAVEPT.png", 0, 350}, {"Simg\\GSAVEPT.png", 400, 350}}},
      {"story_slots", {{"Simg\\SAVEE.png", 0, 0}}},
      {"shrine", {{"Simg\\NBACK.png", 0, 0}, {"Simg\\BUYSERI.png", 330, 450}}},
      {"network", {{"Simg\\NCONNECTBG.png", 0, 0}, {"Simg\\UPPERAY.png", 40, 70}, {"Simg\\UNDERAY.png", 40, 160},
                   {"Simg\\UPPERAYSN.png", 40, 280}, {"Simg\\UNDERAYSN.png", 40, 340}}},
  };
  for (const auto& p : pages) {
    ClearDrawTarget(nullptr);
    for (const Placed& q : p.pictures) Draw(q.picture, q.x, q.y);
    save(p.page);
  }
}

}  // namespace
