// The title scene: the loop of all menu pages outside the story, and the two
// title pages (full and short).
#pragma once

#include <cstdint>

// SCENE_TITLE handler: returns once SceneId no longer names the title.
void RunTitleLoop();
// What every arrival at the title does before its first frame (the handler
// runs it; tests that step the frames themselves call it on arriving).
void EnterTitleScene();
// The page the next arrival at the title opens on instead of the first
// (the event replay page for a replay that has nowhere else to end).
void AskTitleArrivalPage(int32_t page);

// Starts decoding the pictures of the first title frame (background, logo,
// cursor, the full page's buttons) on the kit's worker threads.
void PrepareTitlePictures();

// A task run once, as the title frame after the next shown one begins: what
// the first frame does not show (start-up's music) waits for it.
void AfterNextTitleFrame(void (*task)());

// One frame of that loop; false when the loop would return (the window
// closed, or a page handed over to another scene in the previous frame).
bool RunTitleLoopFrame();

// One frame of the full and of the short title page.
void RunTitleMenu();
void RunShortTitleMenu();
