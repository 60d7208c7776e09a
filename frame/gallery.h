// The picture gallery: one page per character with up to five slots; a slot
// shows its picture once the story has shown it, and a click opens the
// picture full-screen, then its further variants one press at a time.
#pragma once

#include <cstdint>

constexpr int32_t kGalleryPages = 14;

enum GalleryStateValue : int32_t {
  GALLERY_PAGE = 1,
  GALLERY_VIEW_CHOSEN = 2,  // 3..7: the variants scene base + 1 .. + 5
};

struct GalleryRecord {
  int32_t state = GALLERY_PAGE;
  int32_t page = 1;             // 1..14
  int32_t sceneBase = 10;       // the scene of the slot last opened
  int32_t chosenPicture = 0;    // PictureCatalogue id shown in state 2
  uint8_t leave = 0;
  int32_t thumbnailCount = 0;   // slots of the current page
};
extern GalleryRecord GalleryState;

// MENU_GALLERY: runs the gallery's own frames until the player goes back.
void RunGallery();
// The same one frame at a time: Begin on entry, then Frame until it answers
// false.
void BeginGallery();
bool GalleryFrame();

// While the screen that opens the gallery is up: its first page's pictures
// read and decoded on the kit's workers, so that its first frame only draws.
void ReadyGallery();
// The same a piece at a time, `part` 0, 1, ... until it answers true: all
// at once, on a gallery not loaded yet, it costs a frame more than a
// refresh. The first piece is what its first page would otherwise decode in
// its own frame.
bool ReadyGalleryPart(int part);

void RunGalleryPage();                        // one frame of the page
void ViewGalleryPicture(int32_t pictureId);   // one frame of the viewer

// The thumbnail of an event picture stretched to 160 x 120 at (x, y), drawn
// only when that scene of the gallery's current page has been seen.
void DrawCgThumbnailIfSeen(int32_t scene, int y, int32_t pictureId, int x);
