/*
 * Writes the title scene's pictures into the Simg folder under a directory: a solid background,
 * logo and cursor, then one two-half button picture for each kTitleButtons entry, coloured from
 * that entry's image id.
 */
#include "title_pictures.h"

const TitleButton kTitleButtons[7] = {
    {3, 166, 250}, {4, 167, 300}, {6, 143, 350}, {7, 168, 400},
    {8, 157, 450}, {9, 144, 500}, {10, 18, 550},
};

TestRgb ButtonNormalColour(int imageId) {
  // Red runs from 16 to 232 in steps of 8, repeating every 28 ids; for image 166, 166 % 28 = 26,
  // so red = 8 * 26 + 16 = 224.
  return TestRgb{static_cast<uint8_t>(8 * (imageId % 28) + 16), 120, 64};
}
TestRgb ButtonLitColour(int imageId) {
  return TestRgb{static_cast<uint8_t>(8 * (imageId % 28) + 16), 232, 200};
}

bool WriteTitlePicturesInto(const std::string& dir) {
  bool ok = WriteSolidPicture(dir + "/Simg/YUZUSTITLEBACK.jpg", 800, 600, kTitleBackColour) &&
            WriteSolidPicture(dir + "/Simg/YUZUSTITLELOGO.png", 300, 150, kLogoColour) &&
            WriteSolidPicture(dir + "/Simg/ADMOUSEPT.png", 60, 60, kCursorColour);
  const char* files[7] = {"KGhajime.png", "KGtuduki.png", "KGomake.png",  "KGsetume.png",
                          "KGfreevs.png", "KGsyuryo.png", "KGBANGAI.png"};
  // `ok` in the condition stops at the first failed write.
  for (int i = 0; i < 7 && ok; ++i)
    ok = WriteButtonPicture(dir + "/Simg/" + files[i], 400, 40,
                            ButtonNormalColour(kTitleButtons[i].image),
                            ButtonLitColour(kTitleButtons[i].image));
  return ok;
}
