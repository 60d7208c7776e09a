// Tile faces and every tile sheet the tables cut tiles from.
//
// A face prints its tile as a player reads it: the number over its suit
// kanji, or the honour kanji, filling the face. A red five is red.
//
// Sections:
//   1. One tile face, one tile back
//   2. Sheet layouts (cell of a code on each sheet)
//   3. The sheets
#include "tools/asset_gen/asset_gen.h"

#include <algorithm>
#include <string>

namespace {

// ---------------------------------------------------------------------------
// 1. One tile face, one tile back
// ---------------------------------------------------------------------------
const char* const kHonourKanji[8] = {"東", "南", "西", "北", "白", "發", "中", "花"};

Rgba SuitInk(int code) {
  if (code < 10) return MakeRgba(150, 24, 24);
  if (code < 20) return MakeRgba(16, 110, 48);
  if (code < 30) return MakeRgba(24, 56, 160);
  switch (code) {
    case 39: return MakeRgba(70, 100, 150);
    case 41: return MakeRgba(16, 120, 48);
    case 43: return MakeRgba(200, 24, 24);
    default: return MakeRgba(32, 32, 56);
  }
}

const char* SuitKanji(int code) {
  if (code < 10) return "萬";
  if (code < 20) return "索";
  return "筒";
}

}  // namespace

Picture TileFace(int code, int w, int h, TileLook look) {
  Picture p = MakePicture(w, h, true);
  Rgba body = MakeRgba(250, 246, 230);
  Rgba border = MakeRgba(120, 108, 84);
  switch (look) {
    // A called tile stays in the river it was taken from and sits in its
    // meld: a quiet grey face tells it apart without framing it like a choice.
    case TILE_CALLED: body = MakeRgba(214, 218, 226); border = MakeRgba(140, 140, 150); break;
    case TILE_MARK150: body = MakeRgba(222, 246, 214); border = MakeRgba(50, 130, 60); break;
    case TILE_SPECIAL: body = MakeRgba(252, 220, 226); border = MakeRgba(190, 40, 70); break;
    case TILE_RED_FIVE: border = MakeRgba(200, 30, 30); break;
    case TILE_PLAIN: break;
  }
  Panel(p, Box{0, 0, w, h}, body, border, std::max(2, w / 8));
  Rgba ink = look == TILE_RED_FIVE ? MakeRgba(215, 10, 10) : SuitInk(code);
  int inner = w - 4;
  if (code >= 31) {
    int h1 = h * 76 / 100;
    int idx = (code - 31) / 2;
    DrawLabel(p, Box{2, (h - h1) / 2, inner, h1}, idx < 8 ? kHonourKanji[idx] : "?", h1, ink);
  } else {
    int h1 = h * 50 / 100, h2 = h * 34 / 100;
    int top = (h - h1 - h2) / 2;
    DrawLabel(p, Box{2, top, inner, h1}, std::to_string(code % 10), h1 + 2, ink);
    DrawLabel(p, Box{2, top + h1, inner, h2}, SuitKanji(code), h2, ink);
  }
  // Marked looks carry a corner flag as well as their tint.
  if (look == TILE_MARK150 || look == TILE_SPECIAL) {
    int s = std::max(4, w / 5);
    for (int y = 0; y < s; ++y)
      for (int x = w - 2 - s + y; x < w - 2; ++x) BlendPixel(p, x, y + 2, border);
  }
  return p;
}

Picture TileBack(int w, int h) {
  Picture p = MakePicture(w, h, true);
  Panel(p, Box{0, 0, w, h}, MakeRgba(34, 120, 92), MakeRgba(230, 220, 180), std::max(2, w / 8));
  Outline(p, Box{w / 5, h / 5, w - 2 * (w / 5), h - 2 * (h / 5)}, 1, MakeRgba(120, 190, 160));
  return p;
}

namespace {

// ---------------------------------------------------------------------------
// 2. Sheet layouts
// ---------------------------------------------------------------------------
// Every code that has a cell: the three suits and the eight honour cells.
std::vector<int> AllCellCodes() {
  std::vector<int> codes;
  for (int base : {0, 10, 20})
    for (int n = 1; n <= 9; ++n) codes.push_back(base + n);
  for (int c = 31; c <= 45; c += 2) codes.push_back(c);
  return codes;
}

int SuitRow(int code) { return code < 10 ? 0 : code < 20 ? 1 : code < 30 ? 2 : 3; }
int Digit(int code) { return code % 10; }
int HonourIndex(int code) { return (code - 31) / 2; }

struct Cell {
  int x, y;
};

// Large upright sheets (191, 286): 40x57 cells.
Cell LargeCell(int code) {
  if (code >= 31) return {20 * (code - 31), 171};
  return {40 * (Digit(code) - 1), 57 * SuitRow(code)};
}

// Sideways sheet (236): 52x38 cells.
Cell SidewaysCell(int code) {
  static const int kColumn[4] = {5, 62, 119, 176};
  if (code >= 31) return {176, 360 - 40 * HonourIndex(code)};
  return {kColumn[SuitRow(code)], 360 - 40 * (Digit(code) - 1)};
}

// Small sheets by seat (1 bottom, 2 right, 3 top, 4 left).
Cell SmallCell(int seat, int code) {
  bool honour = code >= 31;
  int n = honour ? HonourIndex(code) : Digit(code) - 1;
  int row = SuitRow(code);
  switch (seat) {
    case 1: return {34 * n, 48 * row};
    case 2: { static const int kX[4] = {39, 78, 0, 117}; return {kX[row], 40 * n}; }
    case 3: { static const int kY[4] = {0, 98, 49, 147}; return {35 * n, kY[row]}; }
    default: { static const int kX[4] = {0, 39, 78, 117}; return {kX[row], 40 * n}; }
  }
}

// ---------------------------------------------------------------------------
// 3. The sheets
// ---------------------------------------------------------------------------
Picture LargeSheet(TileLook look) {
  Picture sheet = MakePicture(400, 228, true);
  for (int code : AllCellCodes()) {
    Cell c = LargeCell(code);
    CopyInto(sheet, c.x, c.y, TileFace(code, 40, 57, look));
  }
  // Column 360: the called red fives, drawn for 205, 215 and 225.
  for (int row = 0; row < 3; ++row)
    CopyInto(sheet, 360, 57 * row, TileFace(5 + 10 * row, 40, 57, TILE_RED_FIVE));
  // Two spare cells the lesson board draws as they are.
  CopyInto(sheet, 320, 171, TileBack(40, 57));
  CopyInto(sheet, 360, 171, TileFace(43, 40, 57, look));
  return sheet;
}

Picture SidewaysSheet() {
  Picture sheet = MakePicture(420, 400, true);
  for (int code : AllCellCodes()) {
    Cell c = SidewaysCell(code);
    CopyInto(sheet, c.x, c.y, Rotate90(TileFace(code, 38, 52, TILE_PLAIN), false));
  }
  for (int row = 0; row < 3; ++row)
    CopyInto(sheet, 365, 57 * row, Rotate90(TileFace(5 + 10 * row, 38, 52, TILE_RED_FIVE), false));
  return sheet;
}

Picture SmallSheet(int seat, TileLook look) {
  static const int kW[5] = {0, 306, 156, 315, 156};
  static const int kH[5] = {0, 192, 360, 196, 360};
  Picture sheet = MakePicture(kW[seat], kH[seat], true);
  for (int code : AllCellCodes()) {
    Cell c = SmallCell(seat, code);
    Picture face;
    switch (seat) {
      case 1: face = TileFace(code, 34, 48, look); break;
      case 2: face = Rotate90(TileFace(code, 40, 39, look), false); break;
      case 3: face = Rotate180(TileFace(code, 35, 49, look)); break;
      default: face = Rotate90(TileFace(code, 40, 39, look), true); break;
    }
    CopyInto(sheet, c.x, c.y, face);
  }
  return sheet;
}

Rgba LitTint() { return MakeRgba(255, 220, 80, 110); }
Rgba LitEdge() { return MakeRgba(255, 170, 0, 255); }

// The hover look: a warm wash with an orange edge, over whatever lies below.
void LitCell(Picture& p, Box b) {
  BlendBox(p, b, LitTint());
  Outline(p, b, 2, LitEdge());
}

// Large tile back, hover look and the riichi-discard mark (154 and 194).
Picture LargeTileBacksAndMarks() {
  Picture p = MakePicture(160, 57, true);
  LitCell(p, Box{40, 0, 40, 57});
  CopyInto(p, 80, 0, TileBack(40, 57));
  // The riichi mark must read on every cut the tables take of it (40x57,
  // 34x48, 39x40): a band across the top and an edge round 34x40. The band stays
  // see-through so the tile's number still reads under it.
  BlendBox(p, Box{120, 0, 34, 11}, MakeRgba(230, 90, 20, 110));
  Outline(p, Box{120, 0, 34, 40}, 2, MakeRgba(230, 90, 20, 255));
  DrawLabel(p, Box{120, 0, 34, 11}, "立直", 10, MakeRgba(255, 255, 255), ALIGN_CENTRE, MakeRgba(150, 50, 10, 255));
  return p;
}

Picture SmallTileBacks() {
  Picture p = MakePicture(170, 49, true);
  LitCell(p, Box{34, 0, 34, 48});
  CopyInto(p, 68, 0, TileBack(35, 49));
  Outline(p, Box{136, 0, 34, 48}, 3, MakeRgba(255, 120, 0));
  return p;
}

Picture SideTileBacks() {
  Picture p = MakePicture(39, 118, true);
  CopyInto(p, 0, 0, Rotate90(TileBack(39, 39), false));
  CopyInto(p, 0, 78, Rotate90(TileBack(40, 39), false));
  return p;
}

// The waits quiz draws this grid at (200, 0) and nothing to its right
// above the clear button: there it says what to do.
Picture QuizTileGrid() {
  Picture p = MakePicture(600, 228, true);
  Panel(p, Box{368, 6, 226, 150}, MakeRgba(246, 242, 230, 245), MakeRgba(110, 90, 60), 10);
  const char* lines[] = {"この手の待ちを", "左の表から", "すべて選んで", "ください"};
  for (int i = 0; i < 4; ++i)
    DrawLabel(p, Box{378, 14 + 34 * i, 206, 30}, lines[i], 24, MakeRgba(40, 30, 20));
  for (int row = 0; row < 3; ++row)
    for (int n = 1; n <= 9; ++n)
      CopyInto(p, 40 * (n - 1), 57 * row, TileFace(10 * row + n, 40, 57, TILE_PLAIN));
  for (int h = 0; h < 7; ++h) CopyInto(p, 40 * h, 171, TileFace(31 + 2 * h, 40, 57, TILE_PLAIN));
  return p;
}

// Choice highlights and selection marks cut at tile size: a plain (clear)
// cell first, then the marked looks.
Picture Highlights(int w, int h, std::vector<Box> marks, std::vector<Rgba> colours) {
  Picture p = MakePicture(w, h, true);
  for (size_t i = 0; i < marks.size(); ++i) {
    BlendBox(p, marks[i], MakeRgba(colours[i].r, colours[i].g, colours[i].b, 90));
    Outline(p, marks[i], 3, colours[i]);
  }
  return p;
}

Picture RemainingDrawCells() {
  Picture p = MakePicture(34, 25, true);
  Panel(p, Box{0, 0, 17, 25}, MakeRgba(150, 150, 150), MakeRgba(90, 90, 90), 3);
  Panel(p, Box{17, 0, 17, 25}, MakeRgba(34, 120, 92), MakeRgba(230, 220, 180), 3);
  return p;
}

Picture PickOrderTags() {
  Picture p = MakePicture(400, 57, true);
  for (int n = 1; n <= 9; ++n) {
    FillCircle(p, 40 * n + 30, 10, 9, MakeRgba(200, 40, 40));
    DrawLabel(p, Box{40 * n + 21, 1, 18, 18}, std::to_string(n), 15, MakeRgba(255, 255, 255));
  }
  return p;
}

}  // namespace

void AddTileSheets(GenContext& ctx) {
  auto add = [&](const char* file, std::function<Picture()> make) {
    ctx.Add(std::string("Simg\\") + file, [make](const std::string& d) { WritePicture(d, make()); });
  };
  add("DN1PSET.png", [] { return LargeSheet(TILE_PLAIN); });
  add("DNHN1PSET.png", [] { return LargeSheet(TILE_CALLED); });
  add("DN2PTHSET.png", [] { return SidewaysSheet(); });
  add("MHAICKS.png", [] { return LargeTileBacksAndMarks(); });
  static const char* const kSmall[4][4] = {
      {"AN1PSET.png", "ANHN1PSET.png", "ANNN1PSET.png", "ANTN1PSET.png"},
      {"AN2PSET.png", "ANHN2PSET.png", "ANNN2PSET.png", "ANTN2PSET.png"},
      {"AN3PSET.png", "ANHN3PSET.png", "ANNN3PSET.png", "ANTN3PSET.png"},
      {"AN4PSET.png", "ANHN4PSET.png", "ANNN4PSET.png", "ANTN4PSET.png"}};
  static const TileLook kLooks[4] = {TILE_PLAIN, TILE_CALLED, TILE_MARK150, TILE_SPECIAL};
  for (int seat = 1; seat <= 4; ++seat)
    for (int m = 0; m < 4; ++m)
      add(kSmall[seat - 1][m], [seat, m] { return SmallSheet(seat, kLooks[m]); });
  add("MHAICKS4GS.png", [] { return SideTileBacks(); });
  add("MHAICKS4G.png", [] { return SmallTileBacks(); });
  add("ALLIMG.png", [] { return QuizTileGrid(); });
  add("COLLECTDTHAI.png", [] { return PickOrderTags(); });
  add("MINIHAI.png", [] { return RemainingDrawCells(); });
  add("HKKC.png", [] { return Highlights(80, 57, {{40, 0, 40, 57}}, {MakeRgba(40, 160, 255)}); });
  add("HKKCAP.png", [] { return Highlights(67, 48, {{33, 0, 34, 48}}, {MakeRgba(40, 160, 255)}); });
  add("TIICKS2P.png", [] {
    return Highlights(120, 57, {{40, 0, 40, 57}, {80, 0, 40, 57}},
                      {MakeRgba(255, 200, 0), MakeRgba(255, 60, 60)});
  });
  add("TIICKSAP.png", [] {
    return Highlights(105, 48, {{34, 0, 34, 48}, {68, 0, 37, 48}},
                      {MakeRgba(255, 200, 0), MakeRgba(255, 60, 60)});
  });
}
