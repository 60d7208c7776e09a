// Golden pictures of a few lesson pages over the stand-in pictures, each
// shown after its chapter's earlier pages as the scripts raise them, and a
// contact sheet of every page of every chapter (test-artifacts/
// lesson_pages_chapterN.png) to look through by eye.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "platform/kit.h"
#include "story/script_state.h"
#include "support/golden_picture.h"

namespace {

using LessonGoldenTest = LessonTest;

// Page 99 is drawn first, then every earlier page of the set in ascending order, so the board
// holds what those pages leave. The screen is cleared only before the final page, so only its
// pixels remain while the board state carries over.
void ShowAfterEarlierPages(int32_t chapter, int32_t page) {
  LessonChapterId = chapter;
  if (InChapterSet(chapter, 99)) DrawLessonPage(99);
  for (int32_t p = 1; p < page; ++p)
    if (InChapterSet(chapter, p) && p != 99) DrawLessonPage(p);
  ClearDrawTarget();
  DrawLessonPage(page);
}

// Each named page is raised after its chapter's earlier pages and compared with its PNG under the
// source tree's golden folder.
TEST_F(LessonGoldenTest, PagesMatchTheirGoldenPictures) {
  struct Case { int32_t chapter, page; const char* name; };
  const Case cases[] = {
      {3, 11, "lesson3_page11"}, {4, 140, "lesson4_page140"}, {6, 1, "lesson6_page1"},
      {8, 57, "lesson8_page57"}, {9, 12, "lesson9_page12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowAfterEarlierPages(c.chapter, c.page);
    EXPECT_TRUE(golden::ScreenMatches(std::string(HZ_SOURCE_DIR) + "/tests/lessons/golden/" + c.name + ".png", 4,
                                      {40, 20, 6.0}, c.name));
  }
}

// Every page of a chapter shrunk eight times, ten to a row.
TEST_F(LessonGoldenTest, ContactSheetOfEveryPage) {
  // Each 800×600 screen shrinks to a 100×75 cell, with ten cells to a sheet row.
  constexpr int kScale = 8, kW = 800 / kScale, kH = 600 / kScale, kColumns = 10;
  for (int32_t chapter : {2, 3, 4, 5, 6, 8, 9}) {
    std::vector<int32_t> pages;
    for (int32_t p = 1; p <= 250; ++p)
      if (InChapterSet(chapter, p)) pages.push_back(p);
    // The row count rounds up: for example, 37 pages need 4 rows.
    const int rows = static_cast<int>((pages.size() + kColumns - 1) / kColumns);
    // The RGB buffer starts at grey 40, so the unused cells of the last row stay grey.
    std::vector<uint8_t> sheet(static_cast<size_t>(kW * kColumns) * kH * rows * 3, 40);
    LessonChapterId = chapter;
    for (size_t i = 0; i < pages.size(); ++i) {
      ClearDrawTarget();
      DrawLessonPage(pages[i]);
      const uint16_t* px = GetBackScreenPixels();
      const int ox = static_cast<int>(i % kColumns) * kW, oy = static_cast<int>(i / kColumns) * kH;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          // Nearest sampling: each cell pixel takes the top-left pixel of its 8×8 block.
          const uint16_t v = px[(y * kScale) * 800 + x * kScale];
          uint8_t* out = &sheet[((static_cast<size_t>(oy + y) * kW * kColumns) + ox + x) * 3];
          // RGB565 to 8-bit channels: 5 red bits shifted by 3, 6 green bits by 2 and 5 blue bits
          // by 3. For example, 0xFFFF becomes 248, 252, 248.
          out[0] = static_cast<uint8_t>((v >> 11) << 3);
          out[1] = static_cast<uint8_t>(((v >> 5) & 63) << 2);
          out[2] = static_cast<uint8_t>((v & 31) << 3);
        }
    }
    // The output folder may not exist yet, so it is created before writing.
    std::filesystem::create_directories(HZ_TEST_OUTPUT_DIR);
    const std::string path = std::string(HZ_TEST_OUTPUT_DIR) + "/lesson_pages_chapter" + std::to_string(chapter) + ".png";
    // The simplified libpng writer, with a row stride of 0, takes the sheet as tightly packed RGB
    // rows.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(kW * kColumns);
    image.height = static_cast<png_uint_32>(kH * rows);
    image.format = PNG_FORMAT_RGB;
    EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, sheet.data(), 0, nullptr)) << path;
  }
}

}  // namespace
