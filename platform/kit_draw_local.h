// kit_draw_local.h - what the renderer (kit_draw.cpp) and its pictures
// (kit_pictures.cpp) share, and no other file of the kit.
//
// The renderer owns the back screen, the draw core, the mask layer and the
// captures; the pictures file owns the picture records, their handles, and
// everything that reads, decodes, keeps and lets go of their pixels. A draw
// asks the pictures file for its picture (KitBeginPictureDraw), which may
// decode it there; the pictures file asks the renderer for a picture's
// spans once its pixels are in.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/kit_internal.h"

inline uint16_t Pack565(int r, int g, int b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Records grow with the highest slot handed out (a deque, so a record never
// moves while a caller holds it); a run that loads a few hundred pictures
// never lays out records for all 4096.
template <typename Record>
void GrowTo(std::deque<Record>& records, int slot) {
  while (static_cast<int>(records.size()) <= slot) records.emplace_back();
}

//----------------------------------------------------------------------------
// From the renderer (kit_draw.cpp)
//----------------------------------------------------------------------------
// The stretches of picture rows [y1, y2) without alpha: rowStart[y - y1] is
// the row's first stretch in `spans`.
void BuildKeySpanRows(const KitImage& img, int y1, int y2, std::vector<KitSpan>& spans,
                      std::vector<uint32_t>& rowStart);
void EnsureSpans(KitImage& img);            // the picture's spans, unless it has them
size_t KitMaskFileBytes();                  // the mask pictures loaded (LoadMaskImage)

//----------------------------------------------------------------------------
// From the pictures (kit_pictures.cpp)
//----------------------------------------------------------------------------
// Checks the handle and counts the draw; null when nothing is to be drawn.
// A picture whose pixels were let go is decoded again (or taken from its
// worker) here; `skip` when it still cannot be drawn. `hold` (with `skip`)
// when draws may be held back and a worker is still at its pixels: the
// draw is then kept with its frame (KitHoldDraw), not waited for.
KitImage* KitBeginPictureDraw(int image, const char* op, bool& skip, bool& hold);
// For a draw kept with a frame held back: 1 while a worker is at the
// picture's pixels (asked for if they were not), 0 when it can be drawn now,
// -1 not a picture.
int KitAskHeldPicture(int image);
// InitializeKit/ShutdownKit: no pictures, no workers, the counters at 0
// (InitializeKit keeps those prepared before it).
void KitPicturesReset(bool keepPrepared);
// A grey picture file (a mask) as one byte a pixel: its blue channel.
bool KitDecodeGreyPicture(const std::vector<unsigned char>& bytes, KitAlpha& grey, int& w, int& h);
