// The stand-in screens a newcomer meets, drawn through the kit from the
// generated pictures at the places their scenes draw them, as contact sheets
// for a person to look at (test-artifacts/stand_in_screen_<name>.png); and
// the check that every stand-in picture a scene draws whole fits the place
// that scene gives it.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "archive/file_layer.h"
#include "frame/asset_catalogues.h"
#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/settings.h"
#include "frame/startup.h"
#include "platform/kit.h"
#include "support/game_folder_copy.h"

namespace {

class StandInScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHeadlessMode(1);
    ASSERT_EQ(SetGameFolder(GameFolderCopy(HZ_GAME_DIR)), 0);
    ASSERT_NE(InitializeKit(), -1);
    ClearAssetCatalogues();
    ResetImageHandles();
    AddonPacks = AddonPackFlags{};
    for (int pack = 1; pack <= 5; ++pack) ProbeAddonPack(pack);
    ReadDataFileAt("txt\\CHARSEET.txt", 2);
    ReadDataFileAt("txt\\PATCHCHAR.txt", 7);
    std::filesystem::create_directories(HZ_TEST_OUTPUT_DIR);
    font_ = CreateFontToHandle(nullptr, 20, 3, FONT_STYLE_ANTIALIAS, -1, -1, 0, -1, -1);
  }
  void TearDown() override { ShutdownKit(); }

  int Simg(int id) {
    LoadCatalogueImage(id);
    return ImageHandleOf(id);
  }
  int File(const char* gamePath) {
    const int h = LoadImageFile(gamePath);
    EXPECT_GT(h, 0) << gamePath;
    return h;
  }
  // Keeps the screen for a person to look at; a screen of a few flat
  // colours is a picture that did not draw (or drew empty).
  void Save(const std::string& name) {
    const std::string path = std::string(HZ_TEST_OUTPUT_DIR) + "/stand_in_screen_" + name + ".png";
    EXPECT_EQ(SaveBackScreenPng(path.c_str()), 0) << path;
    const uint16_t* px = GetBackScreenPixels();
    std::set<uint16_t> colours(px, px + KIT_SCREEN_WIDTH * KIT_SCREEN_HEIGHT);
    EXPECT_GT(colours.size(), 16u) << name << ": the screen is (nearly) flat";
  }
  // Pixels of the box (x, y, w, h) that differ from `before`.
  static int Changed(const std::vector<uint16_t>& before, int x, int y, int w, int h) {
    const uint16_t* px = GetBackScreenPixels();
    int n = 0;
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) n += px[yy * KIT_SCREEN_WIDTH + xx] != before[yy * KIT_SCREEN_WIDTH + xx];
    return n;
  }
  static std::vector<uint16_t> Screen() {
    const uint16_t* px = GetBackScreenPixels();
    return std::vector<uint16_t>(px, px + KIT_SCREEN_WIDTH * KIT_SCREEN_HEIGHT);
  }
  void Text(int x, int y, const char* sjis) { DrawTextWithFont(x, y, sjis, MakeColorValue(255, 255, 255), font_); }

  int font_ = -1;
};

int Width(int handle) {
  int w = 0, h = 0;
  GetImageSize(handle, &w, &h);
  return w;
}
int Height(int handle) {
  int w = 0, h = 0;
  GetImageSize(handle, &w, &h);
  return h;
}

// Every picture the scenes draw whole at (0, 0) over the screen: story and
// episode pictures (the add-on gallery cuts its slot from the same ones),
// effect frames (the call words 28 and 29 are a band of 300 rows at y 100)
// and the rules viewer's pages (13 and 14 are the title strip and the text
// frame, cut and placed by the viewer).
TEST_F(StandInScreens, EveryWholeScreenPictureIsDrawnAtTheScreensSize) {
  int pictures = 0, frames = 0, pages = 0;
  for (const PictureRecord& r : PictureCatalogue) {
    if (r.path[0] == 0) continue;
    const int h = File(r.path);
    EXPECT_EQ(Width(h), 800) << r.path;
    EXPECT_EQ(Height(h), 600) << r.path;
    if (r.addon == 0 && r.thumbPath[0] != 0) {  // add-on records have no thumbnail of their own
      const int t = File(r.thumbPath);
      EXPECT_EQ(Width(t), 160) << r.thumbPath;
      EXPECT_EQ(Height(t), 120) << r.thumbPath;
    }
    ++pictures;
  }
  for (const EffectRecord& r : EffectCatalogue) {
    for (int k = 0; k <= r.lastFrame && k < kEffectFrameSlots; ++k) {
      if (r.framePaths[k][0] == 0) continue;
      const int h = File(r.framePaths[k]);
      EXPECT_EQ(Width(h), 800) << r.framePaths[k];
      EXPECT_EQ(Height(h), r.id == 28 || r.id == 29 ? 300 : 600) << r.framePaths[k];
      ReleaseImage(h, 0);
      ++frames;
    }
  }
  for (const ExplanationPageRecord& r : ExplanationPageCatalogue) {
    if (r.path[0] == 0 || r.id == 13 || r.id == 14) continue;
    const int h = File(r.path);
    EXPECT_EQ(Width(h), 800) << r.path;
    EXPECT_EQ(Height(h), 600) << r.path;
    ++pages;
  }
  EXPECT_GT(pictures, 100);
  EXPECT_GT(frames, 300);
  EXPECT_EQ(pages, 8);
  // Pictures drawn whole at a place of their scene stay on the screen there.
  struct Placed {
    int id, x, y;
  };
  const Placed placed[] = {{291, 0, 0}, {292, 0, 500}, {264, 270, 375}, {264, 120, 75},
                           {151, 0, 120}, {296, 200, 0}, {149, 100, 400}, {150, 100, 400}};
  for (const Placed& p : placed) {
    const int h = Simg(p.id);
    EXPECT_LE(p.x + Width(h), 800) << "Simg " << p.id;
    EXPECT_LE(p.y + Height(h), 600) << "Simg " << p.id;
  }
}

// The game writes over these pictures at places the pictures cannot know
// (lesson lines across the two-seat felt, the row above a quiz label, the
// win frame's border under the last tenpai word): there a stand-in must
// draw nothing of its own. Felt: every row of the play area one colour (no
// frames, no captions). Overlays: the given rows left clear.
TEST_F(StandInScreens, StandInsLeaveTheGamesOwnPlacesEmpty) {
  const struct {
    int id, width;  // the felt's play area, from x 0
  } felts[] = {{192, 800}, {214, 640}};
  for (const auto& f : felts) {
    ClearDrawTarget(nullptr);
    DrawImage(0, 0, Simg(f.id), 0);
    const uint16_t* px = GetBackScreenPixels();
    int marked = 0;
    for (int y = 0; y < KIT_SCREEN_HEIGHT; ++y)
      for (int x = 1; x < f.width; ++x) marked += px[y * KIT_SCREEN_WIDTH + x] != px[y * KIT_SCREEN_WIDTH];
    EXPECT_EQ(marked, 0) << "Simg " << f.id << ": pixels that break a row of the felt";
  }
  const struct {
    int id, fromRow, toRow;  // rows [fromRow, toRow) of the picture stay clear
  } clear[] = {{152, 0, 14}, {244, 40, 60}, {245, 40, 60}};
  for (const auto& c : clear) {
    ClearDrawTarget(nullptr);
    DrawImage(0, 0, Simg(c.id), 1);
    const uint16_t* px = GetBackScreenPixels();
    int drawn = 0;
    for (int y = c.fromRow; y < c.toRow; ++y)
      for (int x = 0; x < Width(Simg(c.id)); ++x) drawn += px[y * KIT_SCREEN_WIDTH + x] != 0;
    EXPECT_EQ(drawn, 0) << "Simg " << c.id << ": pixels drawn in rows " << c.fromRow << " to " << c.toRow;
  }
}

// What a screen draws over a stand-in, where the screen's places make the
// two meet, leaves the stand-in's name seen: the map's walkers standing on a
// spot (at its point, give or take a step of 10 pixels) under its plate's
// name, and the back button at (720, 570) beside the character grid's last
// face, which reaches down to y 579.
TEST_F(StandInScreens, WhatAScreenDrawsOverAStandInLeavesItsNameSeen) {
  constexpr int kX = 200, kY = 200;
  struct Plate {
    int id, w, count;
  };
  for (const Plate& plate : {Plate{127, 70, 4}, Plate{128, 50, 9}}) {
    for (int cell = 0; cell < plate.count; ++cell) {
      ClearDrawTarget(nullptr);
      DrawImagePart(kX, kY, 0, 70 * cell, plate.w, 70, Simg(plate.id), 1, 0);
      const std::vector<uint16_t> alone = Screen();
      // The name: white ink inside the plate's light rim and round corners.
      std::vector<int> ink;
      for (int y = kY + 6; y < kY + 64; ++y)
        for (int x = kX + 8; x < kX + plate.w - 8; ++x) {
          const uint16_t v = alone[y * KIT_SCREEN_WIDTH + x];
          if (((v >> 11) & 31) > 24 && ((v >> 5) & 63) > 48 && (v & 31) > 24) ink.push_back(y * KIT_SCREEN_WIDTH + x);
        }
      ASSERT_GT(ink.size(), 20u) << "Simg " << plate.id << " cell " << cell << ": no name";
      for (int dy : {-10, 0, 10})
        for (int dx : {-10, 0, 10})
          for (int frame = 0; frame < 3; ++frame) {
            ClearDrawTarget(nullptr);
            DrawImagePart(kX, kY, 0, 70 * cell, plate.w, 70, Simg(plate.id), 1, 0);
            DrawImagePart(kX + dx, kY + dy, 32 * frame, 0, 32, 64, Simg(172), 1, 0);
            DrawImagePart(kX + dx + 32, kY + dy, 32 * frame, 0, 32, 64, Simg(173), 1, 0);
            const uint16_t* px = GetBackScreenPixels();
            int covered = 0;
            for (int i : ink) covered += px[i] != alone[i];
            EXPECT_EQ(covered, 0) << "Simg " << plate.id << " cell " << cell << ": name pixels under the walkers at ("
                                  << dx << ", " << dy << "), frame " << frame;
          }
    }
  }
  for (int lit : {0, 75}) {
    ClearDrawTarget(nullptr);
    DrawImagePart(720, 570, lit, 0, 75, 30, Simg(0), 1, 0);
    const uint16_t* px = GetBackScreenPixels();
    int onFace = 0;
    for (int y = 570; y < 580; ++y)
      for (int x = 720; x < 750; ++x) onFace += px[y * KIT_SCREEN_WIDTH + x] != 0;
    EXPECT_EQ(onFace, 0) << "the back button's pixels over the grid's last face, lit " << (lit != 0);
  }
}

// The shop: every row's name set in one type (the sheet's last two rows are
// cut taller), and each of the two figures on the money panel named on its
// left (the money at panel (150, 15), 24000, the points a match starts
// with, at (150, 60)).
TEST_F(StandInScreens, TheShopsRowsAndFiguresReadAlike) {
  ClearDrawTarget(nullptr);
  DrawImagePart(0, 0, 0, 0, 390, 560, Simg(88), 1, 0);
  const uint16_t* px = GetBackScreenPixels();
  // The tallest white letter of each row: the rows' names all hold kanji.
  int least = 1000, most = 0;
  for (int row = 0; row < 14; ++row) {
    const int top = row < 12 ? 40 * row : 480 + 40 * (row - 12), height = row < 12 ? 35 : 40;
    int first = -1, last = -1;
    for (int y = top + 3; y < top + height - 3; ++y)
      for (int x = 20; x < 370; ++x) {
        const uint16_t v = px[y * KIT_SCREEN_WIDTH + x];
        if (((v >> 11) & 31) > 28 && ((v >> 5) & 63) > 58 && (v & 31) > 28) {
          if (first < 0) first = y;
          last = y;
        }
      }
    ASSERT_GE(first, 0) << "row " << row << ": no name";
    least = std::min(least, last - first + 1);
    most = std::max(most, last - first + 1);
  }
  EXPECT_LE(most - least, 2) << "the names' heights run from " << least << " to " << most;

  ClearDrawTarget(nullptr);
  DrawImage(0, 0, Simg(89), 1);
  px = GetBackScreenPixels();
  for (int figureY : {15, 60}) {
    int ink = 0;
    for (int y = figureY; y < figureY + 30; ++y)
      for (int x = 8; x < 145; ++x) {
        const uint16_t v = px[y * KIT_SCREEN_WIDTH + x];
        ink += ((v >> 11) & 31) < 12 && ((v >> 5) & 63) < 24 && (v & 31) < 12 && v != 0;
      }
    EXPECT_GT(ink, 40) << "no name left of the figure at panel y " << figureY;
  }
}

// The in-story settings page's four headers stand in two columns, each over
// its level row, as the extras page sets them: the AT header in line with the
// sound effects' header above it, the RE header with the BGM header's.
TEST_F(StandInScreens, TheInStorySettingsHeadersStandInLine) {
  ClearDrawTarget(nullptr);
  DrawImage(0, 0, Simg(20), 1);
  const std::vector<uint16_t> background = Screen();
  FrameInput = FrameInputState{};
  RunSoundSettingsScreen();
  // The top-left corner of what is drawn over the background in the box.
  auto corner = [&](int x0, int y0, int x1, int y1) {
    const uint16_t* px = GetBackScreenPixels();
    int left = x1, top = y1;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (px[y * KIT_SCREEN_WIDTH + x] != background[y * KIT_SCREEN_WIDTH + x]) {
          left = std::min(left, x);
          top = std::min(top, y);
        }
    return std::pair{left, top};
  };
  for (int column : {40, 430}) {
    // Above each header row and its level row (the levels start 45 below).
    const auto upper = corner(column - 20, 90, column + 200, 145);
    const auto lower = corner(column - 20, 185, column + 200, 240);
    EXPECT_EQ(lower.first, upper.first) << "column " << column;
    EXPECT_EQ(lower.second - upper.second, 95) << "column " << column;
  }
}

TEST_F(StandInScreens, ContactSheetsOfTheScreensANewcomerMeets) {
  // The lost screen: the picture, the strip under the buttons, the buttons.
  ClearDrawTarget(nullptr);
  DrawImage(0, 0, Simg(291), 1);
  DrawImage(0, 500, Simg(292), 1);
  DrawImagePart(0, 500, 0, 0, 400, 100, Simg(293), 1, 0);
  DrawImagePart(400, 500, 400, 0, 400, 100, Simg(293), 1, 0);
  Save("lost");

  // Call balloons on the two-seat table: seat 1's one-word call, seat 2's
  // longer line, as the table writes them from the balloon's corner.
  ClearDrawTarget(nullptr);
  DrawImage(0, 0, Simg(192), 0);
  // Each call's words are written inside its balloon.
  const int balloonW = Width(Simg(264)), balloonH = Height(Simg(264));
  for (const auto& [x, y, words] : {std::tuple{270, 375, "ポン"}, std::tuple{120, 75, "ロン。所詮、こんなものね"}}) {
    DrawImage(x, y, Simg(264), 1);
    const std::vector<uint16_t> before = Screen();
    Text(x, y, words);
    EXPECT_GT(Changed(before, x, y, balloonW, balloonH), 50) << words << ": no words in the balloon";
    EXPECT_EQ(Changed(before, 0, 0, KIT_SCREEN_WIDTH, KIT_SCREEN_HEIGHT), Changed(before, x, y, balloonW, balloonH))
        << words << ": words outside the balloon";
  }
  Save("call_balloon");

  // The dice: a rolling frame over the table, then the dealer's screen with
  // the dice as they fell drawn where the game draws them.
  for (const auto& [effect, frame, opaque] : {std::tuple{"EFFECT\\ef19_05.png", 0, false},
                                              std::tuple{"EFFECT\\ef20_08.png", 1, true},
                                              std::tuple{"EFFECT\\ef26_05.png", 2, true},
                                              std::tuple{"EFFECT\\ef24_20.png", 3, true}}) {
    ClearDrawTarget(nullptr);
    DrawImage(0, 0, Simg(192), 0);
    DrawImage(0, 0, File(effect), opaque ? 0 : 1);
    DrawImagePart(100, 100, 30 * 2, 0, 30, 30, Simg(268), 1, 0);
    DrawImagePart(160, 100, 30 * 4, 0, 30, 30, Simg(268), 1, 0);
    Save("dice_" + std::to_string(frame));
  }

  // The rules viewer: the picture topics' menu, each picture topic, a text
  // topic's title.
  ClearDrawTarget(nullptr);
  DrawImage(0, 0, Simg(182), 1);
  const int menuRows[] = {850, 900, 950, 750, 1050, 650};
  for (int i = 0; i < 6; ++i) DrawImagePart(100, 110 + 70 * i, 0, menuRows[i], 250, 50, Simg(164), 1, 0);
  DrawImagePart(400, 110, 0, 0, 250, 50, Simg(164), 1, 0);
  DrawImagePart(400, 180, 0, 50, 250, 50, Simg(164), 1, 0);
  DrawImagePart(400, 250, 0, 200, 250, 50, Simg(164), 1, 0);
  Save("rules_menu");
  for (int id : {11, 9, 10, 16, 17, 18, 19}) {
    ClearDrawTarget(nullptr);
    DrawImage(0, 0, File(("SETU\\setu" + std::string(id < 10 ? "0" : "") + std::to_string(id) + ".png").c_str()), 1);
    Save("rules_topic_" + std::to_string(id));
  }
  ClearDrawTarget(nullptr);
  DrawImage(0, 0, File("SETU\\setu15.png"), 1);
  DrawImage(25, 90, File("SETU\\setu14.png"), 1);
  DrawImagePart(200, 10, 400 * 3, 0, 400, 80, File("SETU\\setu13.png"), 1, 0);
  Save("rules_text_title");

  // An episode's scene picture whole, and the gallery page's slot cut from it.
  ClearDrawTarget(nullptr);
  DrawImage(0, 0, File("EXCHAR\\SUZUNA\\szn_xg25.png"), 1);
  Save("episode_scene");
  ClearDrawTarget(nullptr);
  DrawImage(0, 0, Simg(57), 1);
  for (int slot = 0; slot < 3; ++slot) {
    const int x = slot == 1 ? 620 : 450, y = slot == 2 ? 280 : 150;
    DrawImage(x, y, Simg(58), 1);
    SetClipRect(x + 5, y + 5, x + 165, y + 125);
    DrawImage(x + 5, y + 5, File(("EXCHAR\\SUZUNA\\szn_xg2" + std::to_string(5 + slot) + ".png").c_str()), 0);
    SetClipRect(0, 0, 800, 600);
  }
  Save("episode_gallery_slots");

  // The quiz: a points problem and a waits problem with its panel.
  ClearDrawTarget(nullptr);
  DrawImage(0, 0, Simg(57), 1);
  DrawImagePart(0, 0, 0, 0, 100, 50, Simg(152), 1, 0);
  DrawImage(0, 120, Simg(151), 1);
  for (int i = 0; i < 4; ++i) {
    DrawImagePart(40 + 60 * i + (i >= 2 ? 60 : 0), 470, 0, 0, 60, 30, Simg(47), 1, 0);
    DrawImagePart(40 + 60 * i + (i >= 2 ? 60 : 0), 500, 60 * i, 0, 60, 60, Simg(43), 1, 0);
  }
  DrawImagePart(410, 500, 0, 0, 100, 40, Simg(7), 1, 0);
  Save("quiz_points");
  ClearDrawTarget(nullptr);
  DrawImage(0, 0, Simg(57), 1);
  DrawImage(200, 0, Simg(296), 1);
  DrawImagePart(540, 171, 0, 0, 100, 50, Simg(159), 1, 0);
  Save("quiz_waits");
  DrawImage(100, 400, Simg(149), 1);
  DrawImage(100, 400, Simg(150), 1);
  DrawImagePart(100, 450, 0, 0, 200, 50, Simg(148), 1, 0);
  DrawImagePart(300, 450, 0, 50, 200, 50, Simg(148), 1, 0);
  Save("quiz_waits_panel");

  // The character grid of a four-seat free match, every pick made: the
  // player's own pick and three opponents', each with its name.
  ClearDrawTarget(nullptr);
  DrawImage(0, 0, Simg(182), 1);
  const int plateX[4] = {50, 50, 450, 450}, plateY[4] = {30, 200, 30, 200};
  for (int pick = 1; pick <= 4; ++pick) {
    const int slot = pick * 2;
    DrawImagePart(plateX[pick - 1], plateY[pick - 1], (pick - 1) * 300, 0, 300, 150, Simg(179), 1, 0);
    DrawImagePart(plateX[pick - 1], plateY[pick - 1], (pick - 1) * 300, 0, 300, 150, Simg(180), 1, 0);
    DrawImagePart(plateX[pick - 1], plateY[pick - 1], 0, (slot - 1) * 150, 300, 150, Simg(178), 1, 0);
  }
  Save("character_grid");
}

}  // namespace
