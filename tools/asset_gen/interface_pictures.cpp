// The interface pictures under "Simg\": one row per image-catalogue record,
// each at the size and cell layout the screens cut it with.
//
// Sections:
//   1. Looks shared by many pictures (buttons, panels, backgrounds, digits)
//   2. Painters: small factories that make a row's picture
//   3. The table (id order; the tile sheets are drawn in tiles.cpp)
//   4. Adding the jobs
#include "tools/asset_gen/asset_gen.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

// ---------------------------------------------------------------------------
// 1. Looks
// ---------------------------------------------------------------------------
const Rgba kWhite = MakeRgba(255, 255, 255);
const Rgba kInk = MakeRgba(40, 30, 20);
const Rgba kShadow = MakeRgba(20, 20, 40, 200);

// A long label keeps clear of the button's rim: it is set smaller rather
// than run into the border.
Box ButtonLabelBox(Box b) {
  const int side = std::max(3, b.h / 5);
  return Box{b.x + side, b.y + 2, b.w - 2 * side, b.h - 4};
}

// `labelSize`: the label's largest size; 0 for one by the button's height.
void NormalButton(Picture& p, Box b, const std::string& label, int labelSize = 0) {
  Panel(p, b, MakeRgba(52, 74, 118, 235), MakeRgba(200, 212, 235), 6);
  DrawLabel(p, ButtonLabelBox(b), label, labelSize > 0 ? labelSize : b.h * 7 / 10, kWhite);
}

void LitButton(Picture& p, Box b, const std::string& label, int labelSize = 0) {
  Panel(p, b, MakeRgba(250, 196, 70, 245), MakeRgba(255, 250, 225), 6);
  DrawLabel(p, ButtonLabelBox(b), label, labelSize > 0 ? labelSize : b.h * 7 / 10, MakeRgba(70, 30, 0));
}

// A 2-state button: normal look at (x, y), lit look one cell to the right.
void TwoState(Picture& p, Box cell, const std::string& label) {
  NormalButton(p, cell, label);
  LitButton(p, Box{cell.x + cell.w, cell.y, cell.w, cell.h}, label);
}

// Hit frames drawn over other pictures: clear with a thin edge, lit tinted.
void TwoStateFrame(Picture& p, Box cell) {
  Outline(p, cell, 1, MakeRgba(255, 255, 255, 90));
  Box lit{cell.x + cell.w, cell.y, cell.w, cell.h};
  BlendBox(p, lit, MakeRgba(255, 220, 80, 80));
  Outline(p, lit, 3, MakeRgba(255, 170, 0));
}

void Plate(Picture& p, Box b, const std::string& label, Rgba fill = MakeRgba(245, 240, 225, 240)) {
  Panel(p, b, fill, MakeRgba(120, 100, 70), 5);
  const int side = std::max(4, std::min(b.w, b.h) / 10);   // clear of the rim, as a button's label
  DrawLabel(p, Box{b.x + side, b.y + 2, b.w - 2 * side, b.h - 4}, label, b.h * 7 / 10, kInk);
}

void Window(Picture& p, Box b, const std::string& label) {
  Panel(p, b, MakeRgba(18, 28, 60, 200), MakeRgba(170, 190, 235, 255), 10);
  if (!label.empty())
    DrawLabel(p, Box{b.x + 10, b.y + 4, b.w / 2, std::min(24, b.h / 3)}, label, 18,
              MakeRgba(190, 205, 240), ALIGN_LEFT);
}

// A plain gradient, told apart by its colours alone: several screens share
// one background, and each draws its own title and buttons over it, so any
// caption here would name the wrong screen somewhere.
Picture Background(int id, int w, int h) {
  Picture p = MakePicture(w, h, false);
  Rgba top = SeedColour(uint32_t(id) * 7 + 3, 200), bottom = SeedColour(uint32_t(id) * 7 + 3, 110);
  VerticalGradient(p, Box{0, 0, w, h}, top, bottom);
  return p;
}

// A panel the game writes black text on: light enough for it to read.
const Rgba kTextPanelFill = MakeRgba(246, 242, 230, 250);
const Rgba kTextPanelBorder = MakeRgba(110, 90, 60);

void TextPanel(Picture& p, Box b, const std::string& label, Rgba fill = kTextPanelFill) {
  Panel(p, b, fill, kTextPanelBorder, 10);
  if (!label.empty())
    DrawLabel(p, Box{b.x + 10, b.y + 4, b.w / 2, std::min(18, b.h / 4)}, label, 14, MakeRgba(90, 80, 70),
              ALIGN_LEFT);
}

// ---------------------------------------------------------------------------
// 2. Painters
// ---------------------------------------------------------------------------
struct Row {
  int id;
  const char* file;
  int w, h;
  std::function<Picture(const Row&)> paint;
};

using Painter = std::function<Picture(const Row&)>;

std::string Num(int n) { return std::to_string(n); }

Painter Bg() {
  return [](const Row& r) { return Background(r.id, r.w, r.h); };
}

// A record no screen draws: a plain card keeps the file loadable. It says
// nothing, so that should a screen ever draw it no file name shows.
Painter Unused() {
  return [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Plate(p, Box{0, 0, r.w, r.h}, "", MakeRgba(220, 220, 220, 255));
    return p;
  };
}

Painter Btn2(std::string label) {
  return [label](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    TwoState(p, Box{0, 0, r.w / 2, r.h}, label);
    return p;
  };
}

Painter Frame2() {
  return [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    TwoStateFrame(p, Box{0, 0, r.w / 2, r.h});
    return p;
  };
}

// Rows of labelled cells stacked downwards; lit looks at litX when litX > 0.
Painter Rows(int cellW, int cellH, std::vector<std::pair<int, std::string>> rows, int litX) {
  return [=](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (auto& [y, label] : rows) {
      NormalButton(p, Box{0, y, cellW, cellH}, label);
      if (litX > 0) LitButton(p, Box{litX, y, cellW, cellH}, label);
    }
    return p;
  };
}

Painter RowsEvery(int cellW, int cellH, std::vector<std::string> labels, int litX) {
  std::vector<std::pair<int, std::string>> rows;
  for (size_t i = 0; i < labels.size(); ++i) rows.push_back({int(i) * cellH, labels[i]});
  return Rows(cellW, cellH, rows, litX);
}

// Labelled plates in a row, cell i at x = cellW * i.
Painter Strip(int cellW, int cellH, std::vector<std::string> labels, Rgba fill = MakeRgba(245, 240, 225, 240)) {
  return [=](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (size_t i = 0; i < labels.size(); ++i)
      if (!labels[i].empty()) Plate(p, Box{int(i) * cellW, 0, cellW, cellH}, labels[i], fill);
    return p;
  };
}

// Labelled plates at explicit places.
struct PlacedLabel {
  Box box;
  std::string label;
};
Painter Placed(std::vector<PlacedLabel> cells, Rgba fill = MakeRgba(245, 240, 225, 240)) {
  return [=](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (auto& c : cells) Plate(p, c.box, c.label, fill);
    return p;
  };
}

Painter Digits(int cellW, int cellH, std::vector<int> digitAtCell, Rgba ink) {
  return [=](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (size_t i = 0; i < digitAtCell.size(); ++i) {
      if (digitAtCell[i] < 0) continue;
      DrawLabel(p, Box{int(i) * cellW, 0, cellW, cellH}, Num(digitAtCell[i]), cellH, ink,
                ALIGN_CENTRE, MakeRgba(255, 255, 255, 230));
    }
    return p;
  };
}

std::vector<int> ZeroToNine() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}; }

Painter TextPanelPic(std::string label, Rgba fill = kTextPanelFill) {
  return [label, fill](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    TextPanel(p, Box{0, 0, r.w, r.h}, label, fill);
    return p;
  };
}

Painter WindowPic(std::string label) {
  return [label](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Window(p, Box{0, 0, r.w, r.h}, label);
    return p;
  };
}

Painter PlatePic(std::string label) {
  return [label](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Plate(p, Box{0, 0, r.w, r.h}, label);
    return p;
  };
}

// A wide caption strip (banners, title layers). `bandAlpha` 255 for a strip
// drawn over another one's place (the four-seat verdict over the top banner).
Painter Banner(std::vector<std::string> rowLabels, int rowH, uint8_t bandAlpha = 170) {
  return [=](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (size_t i = 0; i < rowLabels.size(); ++i) {
      if (rowLabels[i].empty()) continue;
      Box b{0, int(i) * rowH, r.w, rowH};
      BlendBox(p, Box{b.x, b.y + 4, b.w, b.h - 8}, MakeRgba(30, 40, 80, bandAlpha));
      DrawLabel(p, Box{b.x, b.y + 6, b.w, b.h - 12}, rowLabels[i], rowH * 6 / 10, kWhite,
                ALIGN_CENTRE, kShadow);
    }
    return p;
  };
}

Painter Cursor() {
  return [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (int cy = 0; cy < 2; ++cy)
      for (int cx = 0; cx < 2; ++cx)
        for (int y = 0; y < 22; ++y)
          for (int x = 0; x <= y * 2 / 3; ++x) {
            bool edge = x == 0 || x == y * 2 / 3 || y == 21;
            BlendPixel(p, cx * 30 + 2 + x, cy * 30 + 2 + y, edge ? MakeRgba(30, 30, 30) : kWhite);
          }
    return p;
  };
}

Painter Dice(int size, int faces) {
  return [=](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    static const int kPips[7][6][2] = {
        {}, {{1, 1}}, {{0, 0}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 2}, {2, 2}}, {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}}};
    for (int f = 1; f <= faces; ++f) {
      Box b{(f - 1) * size, 0, size, size};
      Panel(p, b, MakeRgba(250, 250, 245), MakeRgba(120, 120, 120), size / 6);
      for (int i = 0; i < f; ++i) {
        int px = b.x + size / 4 + kPips[f][i][0] * size / 4;
        int py = b.y + size / 4 + kPips[f][i][1] * size / 4;
        FillCircle(p, px, py, std::max(2, size / 10), f == 1 ? MakeRgba(200, 20, 20) : MakeRgba(20, 20, 30));
      }
    }
    return p;
  };
}

// Standing figure for the rules viewer's menus (drawn at x, from the top).
Painter Figure(std::string name) {
  return [name](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Rgba body = SeedColour(uint32_t(r.id) * 13, 190);
    FillCircle(p, r.w / 2, 110, 70, MakeRgba(250, 225, 205));
    Panel(p, Box{r.w / 2 - 110, 190, 220, r.h - 190}, body, MakeRgba(80, 60, 60), 30);
    DrawLabel(p, Box{10, 300, r.w - 20, 60}, name, 48, kWhite, ALIGN_CENTRE, kShadow);
    return p;
  };
}

// The map's two walkers stand on a spot's plate when they reach it (at its
// point, give or take the 10 pixels of a step): each figure keeps to the
// lower half of its 32 by 64 cell, so the plate's name above stays seen.
constexpr int kWalkerTop = 32;

Painter Walker(std::string mark) {
  return [mark](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (int f = 0; f < 3; ++f) {
      int x = f * 32;
      FillCircle(p, x + 16, kWalkerTop + 7, 7, MakeRgba(250, 225, 205));
      Panel(p, Box{x + 7, kWalkerTop + 14, 18, 12}, SeedColour(uint32_t(r.id), 170), MakeRgba(60, 40, 40), 3);
      int step = (f - 1) * 3;
      FillBox(p, Box{x + 11 + step, kWalkerTop + 26, 3, 6}, MakeRgba(60, 40, 40));
      FillBox(p, Box{x + 18 - step, kWalkerTop + 26, 3, 6}, MakeRgba(60, 40, 40));
      DrawLabel(p, Box{x + 8, kWalkerTop + 14, 16, 12}, mark, 11, kWhite);
    }
    return p;
  };
}

// A map spot's plate: its name at the top, above where the walkers stand
// on it (from kWalkerTop - 10 down, a step short of its point, less a row
// of the heads' soft edge).
constexpr int kSpotNameHeight = kWalkerTop - 10 - 6;
Painter SpotPlates(int cellW, int cellH, std::vector<std::string> labels) {
  return [=](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (size_t i = 0; i < labels.size(); ++i) {
      const int y = int(i) * cellH;
      Panel(p, Box{0, y, cellW, cellH}, MakeRgba(52, 74, 118, 235), MakeRgba(200, 212, 235), 6);
      DrawLabel(p, Box{4, y + 3, cellW - 8, kSpotNameHeight}, labels[i], kSpotNameHeight, kWhite);
      Panel(p, Box{cellW, y, cellW, cellH}, MakeRgba(250, 196, 70, 245), MakeRgba(255, 250, 225), 6);
      DrawLabel(p, Box{cellW + 4, y + 3, cellW - 8, kSpotNameHeight}, labels[i], kSpotNameHeight,
                MakeRgba(70, 30, 0));
    }
    return p;
  };
}

// Names of the cast by grid slot and the other plate orders.
const char* const kSlotNames[16] = {"柚千里", "柚螢子", "シナモ", "久遠寺彩香", "佐々木七海", "加賀見舞花",
                                    "星宮日向子", "綾瀬紗織", "御影環", "シャルロッテ", "花水木すずな",
                                    "小野寺澪", "ルミ", "オフェリア", "ミズホ", "ヤヨイ"};

// Item names shared by the shop, the item screen and the slot panels.
struct NamedCell {
  int x;
  int w;
  const char* label;
};

Painter ItemIcons(std::vector<NamedCell> cells, int h) {
  return [=](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (auto& c : cells) {
      Rgba fill = SeedColour(uint32_t(c.x / 10 + 5), 220);
      fill.a = 245;
      Panel(p, Box{c.x, 0, c.w, h}, fill, MakeRgba(90, 70, 50), 6);
      DrawLabel(p, Box{c.x + 3, 2, c.w - 6, h - 4}, c.label, h / 2, kInk);
    }
    return p;
  };
}

// Two-seat table picture (also the lesson page background): bare felt. The
// band from y 390 stays dark so the lesson text over it reads, and it holds
// no pure black. No frames mark the seats' places: the lesson pages write
// their lines across them.
Painter TwoSeatTable() {
  return [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, false);
    VerticalGradient(p, Box{0, 0, 800, 390}, MakeRgba(30, 110, 80), MakeRgba(20, 90, 64));
    VerticalGradient(p, Box{0, 390, 800, 210}, MakeRgba(14, 40, 30), MakeRgba(10, 24, 20));
    return p;
  };
}

Painter FourSeatTable() {
  return [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, false);
    VerticalGradient(p, Box{0, 0, 640, 600}, MakeRgba(36, 118, 86), MakeRgba(22, 92, 66));
    VerticalGradient(p, Box{640, 0, 160, 600}, MakeRgba(60, 50, 80), MakeRgba(40, 30, 56));
    return p;
  };
}

// Full-screen border with a clear middle.
Painter BorderOverlay() {
  return [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Outline(p, Box{0, 0, r.w, r.h}, 10, MakeRgba(200, 170, 90, 255));
    Outline(p, Box{10, 10, r.w - 20, r.h - 20}, 3, MakeRgba(120, 90, 40, 255));
    return p;
  };
}

Painter Translucent(Rgba c) {
  return [c](const Row& r) { return MakePicture(r.w, r.h, true, c); };
}

Painter Stick(bool vertical) {
  return [vertical](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Panel(p, Box{0, 0, r.w, r.h}, MakeRgba(250, 250, 245), MakeRgba(140, 140, 140), 2);
    FillCircle(p, r.w / 2, r.h / 2, std::max(2, (vertical ? r.w : r.h) / 3), MakeRgba(210, 20, 20));
    return p;
  };
}

Painter PointSticks() {
  return [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    const char* labels[4] = {"100点 (本場)", "1000点", "5000点", "10000点"};
    for (int i = 0; i < 4; ++i) {
      Box b{i * 200 + 4, 6, 192, 18};
      Panel(p, b, MakeRgba(250, 250, 245), MakeRgba(140, 140, 140), 4);
      FillCircle(p, b.x + 12, b.y + 9, 5, i == 0 ? MakeRgba(20, 20, 30) : MakeRgba(210, 20, 20));
      DrawLabel(p, Box{b.x + 24, b.y, b.w - 28, b.h}, labels[i], 15, kInk);
    }
    return p;
  };
}

Painter Gauge(bool bar) {
  return [bar](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    if (bar)
      VerticalGradient(p, Box{0, 0, r.w, r.h}, MakeRgba(120, 240, 120, 255), MakeRgba(30, 150, 40, 255));
    else
      Outline(p, Box{0, 0, r.w, r.h}, 2, MakeRgba(240, 230, 200, 255));
    return p;
  };
}

Painter WallStack(std::vector<Box> cells) {
  return [=](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (auto& b : cells) {
      Panel(p, b, MakeRgba(34, 120, 92), MakeRgba(230, 220, 180), 3);
      FillBox(p, Box{b.x + 2, b.y + b.h / 2, b.w - 4, 1}, MakeRgba(230, 220, 180));
    }
    return p;
  };
}

Painter Marks(std::vector<PlacedLabel> marks, Rgba ink) {
  return [=](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (auto& m : marks) DrawLabel(p, m.box, m.label, m.box.h, ink, ALIGN_CENTRE, kWhite);
    return p;
  };
}

Painter Logo() {
  return [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Panel(p, Box{0, 20, r.w, 150}, MakeRgba(255, 250, 240, 200), MakeRgba(200, 120, 140), 20);
    DrawLabel(p, Box{10, 35, r.w - 20, 70}, "ハルカゼ", 64, MakeRgba(200, 60, 100), ALIGN_CENTRE, kWhite);
    DrawLabel(p, Box{10, 110, r.w - 20, 45}, "牌遊戯", 40, MakeRgba(80, 60, 120), ALIGN_CENTRE, kWhite);
    return p;
  };
}

// A gallery slot's small scene: sky, a horizon band and a figure, told
// apart by colour and the figure's place.
Painter GalleryThumb() {
  return [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, false);
    VerticalGradient(p, Box{0, 0, r.w, r.h}, SeedColour(uint32_t(r.id) * 3, 220),
                     SeedColour(uint32_t(r.id) * 3, 120));
    BlendBox(p, Box{0, r.h * 60 / 100, r.w, r.h / 10}, MakeRgba(255, 255, 255, 60));
    const int cx = r.w * (25 + int(r.id * 37 % 50)) / 100;
    FillCircle(p, cx, r.h * 40 / 100, r.h / 8, MakeRgba(250, 226, 206));
    FillBox(p, Box{cx - r.h / 7, r.h * 52 / 100, 2 * (r.h / 7), r.h * 48 / 100}, SeedColour(uint32_t(r.id) * 5, 170));
    return p;
  };
}

// ---------------------------------------------------------------------------
// 3. The table
// ---------------------------------------------------------------------------
std::vector<Row> BuildRows() {
  std::vector<Row> t;
  auto add = [&](int id, const char* file, int w, int h, Painter paint) {
    t.push_back(Row{id, file, w, h, std::move(paint)});
  };
  auto unused = [&](int id, const char* file) { add(id, file, 120, 40, Unused()); };

  // Drawn at (720, 570) on most screens, where the character grid's last
  // face reaches down to y 579: the button keeps to the picture's lower 20
  // rows, clear of that face.
  add(0, "戻る.png", 150, 30, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    TwoState(p, Box{0, 10, r.w / 2, 20}, "戻る");
    return p;
  });
  add(1, "次.png", 80, 40, Btn2("次"));
  add(2, "YUZUSTITLEBACK.jpg", 800, 600, Bg());   // ハルカゼ牌遊戯
  add(3, "ADMOUSEPT.png", 60, 60, Cursor());
  unused(4, "セーブ確認.png");
  unused(5, "ロード確認.png");
  add(6, "YNBOTANS.png", 160, 80, Rows(80, 40, {{0, "はい"}, {40, "いいえ"}}, 80));
  add(7, "OKS.png", 200, 50, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    // Cut 100x50 and 100x40: the label keeps to the top 40 rows.
    Panel(p, Box{0, 0, 100, 50}, MakeRgba(52, 74, 118, 235), MakeRgba(200, 212, 235), 6);
    Panel(p, Box{100, 0, 100, 50}, MakeRgba(250, 196, 70, 245), MakeRgba(255, 250, 225), 6);
    DrawLabel(p, Box{4, 4, 92, 32}, "決定", 26, kWhite);
    DrawLabel(p, Box{104, 4, 92, 32}, "決定", 26, MakeRgba(70, 30, 0));
    return p;
  });
  unused(9, "STSYURYO.png");
  unused(10, "STHAJIME.png");
  unused(11, "STTUDUKI.png");
  unused(13, "STOMAKE.png");
  unused(14, "STSETUMEI.png");
  unused(15, "STACTONLY.png");
  unused(16, "VSNET.png");
  unused(17, "ITEMSET.png");
  add(18, "KGBANGAI.png", 400, 40, Btn2("番外編"));
  add(19, "FULLSDSX.png", 360, 40, Frame2());
  add(20, "MENUSBACK.png", 800, 600, Bg());   // 設定
  add(21, "MBTNS.png", 288, 240,
      RowsEvery(144, 40, {"効果音", "画面モード", "RE", "フォント", "BGM", "AT"}, 144));
  add(22, "LOBTNS.png", 100, 200, RowsEvery(50, 40, {"1", "2", "3", "4", "5"}, 50));
  add(23, "LOBTNSCK.png", 100, 40, Frame2());
  add(24, "CONFSELECTDT.png", 300, 120, Rows(150, 40, {{0, "ギャラリー"}, {80, "イベント回想"}}, 150));
  add(25, "SCREEENDT.png", 360, 80, RowsEvery(180, 40, {"フルスクリーン", "ウィンドウ"}, 180));
  unused(26, "SCREENSELBT.png");
  add(27, "HENKOBTN.png", 160, 40, Btn2("変更"));
  add(28, "MENUSNLINE.png", 250, 40, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    FillBox(p, Box{0, 34, r.w, 3}, MakeRgba(220, 200, 140));
    return p;
  });
  // The defeat talk writes black text on it.
  add(30, "REIZ4.png", 790, 160, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Panel(p, Box{0, 0, r.w, r.h}, MakeRgba(250, 246, 236, 240), MakeRgba(120, 90, 140), 20);
    return p;
  });
  // The script draws this over the side buttons (log, auto, close, save,
  // load at x 730..791, y 440..560 on the screen, the window sitting at
  // (5, 390)): they show through a clear cut-out instead of behind the
  // window's dark fill.
  add(31, "REIZ3.png", 790, 205, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Window(p, Box{0, 0, r.w, r.h}, "");
    FillBox(p, Box{721, 46, 67, 128}, MakeRgba(0, 0, 0, 0));
    return p;
  });
  add(32, "log_btn.png", 108, 20, Btn2("ログ"));
  add(33, "auto_btn.png", 108, 20, Btn2("オート"));
  // The third side button has no action in the game: no cap that looks
  // pressable and no lit look, only a thin rule on the window between the
  // buttons above and below, so it promises nothing a press would not do.
  add(34, "clozew_btn.png", 108, 20, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (int x : {0, r.w / 2}) FillBox(p, Box{x + 8, r.h / 2 - 1, r.w / 2 - 16, 2}, MakeRgba(150, 140, 150, 160));
    return p;
  });
  unused(35, "MENUG.png");
  add(36, "BLOGBACK.png", 800, 600, Bg());   // バックログ
  add(37, "BLOG.png", 750, 120, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Window(p, Box{0, 0, r.w, r.h}, "");
    Outline(p, Box{5, 5, 120, 110}, 2, MakeRgba(170, 190, 235));
    return p;
  });
  add(38, "BLOGPARTS.png", 100, 300, Rows(50, 100, {{0, "閉"}, {100, "前"}, {200, "次"}}, 50));
  add(40, "NBACK.png", 800, 600, Bg());   // スロット
  unused(41, "NETMENU.png");
  add(43, "NPLATE.png", 600, 60, Digits(60, 60, ZeroToNine(), MakeRgba(30, 40, 90)));
  add(44, "NCPLATE.png", 400, 40, Digits(40, 40, ZeroToNine(), MakeRgba(30, 40, 90)));
  unused(45, "NETCOMAND.png");
  add(46, "POINT.png", 900, 377, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (int x : {0, 300, 600}) Window(p, Box{x, 0, 300, 377}, "");
    return p;
  });
  // The spinner above a digit lowers it and the one below raises it: each
  // shows the way it turns the digit.
  add(47, "UPPERAY.png", 120, 30, Btn2("▼"));
  add(48, "UPPERAYSN.png", 80, 20, Btn2("▼"));
  add(49, "UNDERAY.png", 120, 30, Btn2("▲"));
  add(50, "UNDERAYSN.png", 80, 20, Btn2("▲"));
  unused(51, "MONITORCKRBD.png");
  add(52, "MONITORCKR.png", 800, 250, Frame2());
  add(53, "SETUBTN.png", 266, 40, Btn2("接続・開始"));   // join page: connect; host page: open
  add(54, "save_btn.png", 122, 20, Btn2("セーブ"));
  add(55, "load_btn.png", 122, 20, Btn2("ロード"));
  add(56, "SAVEE.png", 800, 600, [](const Row& r) {
    // Each in-story slot: the date and time in black on a light band, the
    // caption in white on a dark one.
    Picture p = Background(r.id, r.w, r.h);
    for (int slot = 0; slot < 8; ++slot) {
      const int x = slot < 4 ? 0 : 400, y = 96 + 126 * (slot % 4);
      FillBox(p, Box{x + 4, y + 2, 392, 64}, MakeRgba(240, 234, 218));
      FillBox(p, Box{x + 4, y + 66, 392, 56}, MakeRgba(36, 40, 64));
    }
    return p;
  });
  add(57, "CGMPLACE.png", 800, 600, Bg());   // ギャラリーとクイズの背景
  add(58, "CGMPLATEBK.png", 170, 130, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Panel(p, Box{0, 0, r.w, r.h}, MakeRgba(240, 230, 210, 255), MakeRgba(150, 120, 80), 6);
    FillBox(p, Box{5, 5, 160, 120}, MakeRgba(90, 90, 110, 255));
    DrawLabel(p, Box{5, 5, 160, 120}, "?", 60, MakeRgba(200, 200, 220));
    return p;
  });
  unused(60, "SAVEPT.png");
  unused(61, "CURSORCHKP.png");
  unused(62, "CURSORCHK.png");
  add(63, "KEYPUSHCUR.png", 800, 126, Frame2());
  unused(64, "PAGENOS.png");
  add(65, "MENUBTN.png", 226, 30, Btn2("設定"));
  add(66, "TITLEBTN.png", 226, 30, Btn2("タイトル"));
  add(67, "RETURNBTN.png", 226, 30, Btn2("戻る"));
  add(68, "GENDBTN.png", 226, 30, Btn2("ゲーム終了"));
  add(69, "LORDE.png", 800, 600, Bg());   // ロード
  unused(70, "SETU3.png");
  unused(71, "GPOINT.png");
  unused(72, "おみくじ.png");
  unused(73, "セーブポイント.png");
  unused(75, "大広間.jpg");
  add(76, "MYHOUSESEL.png", 400, 200,
      RowsEvery(200, 50, {"持ち物", "セーブ", "ロード", "タイトルへ"}, 200));
  unused(77, "勝敗表.png");
  unused(78, "PLFSET.png");
  // Every set-up page and the waits after it share this background: each
  // page names the fields it shows itself.
  add(79, "NCONNECTBG.png", 800, 600, Bg());
  unused(83, "DOKUTUA.jpg");
  // The shop writes black on this panel and the shrine pure red: white is
  // the fill that serves both best (red on white is 4:1).
  add(84, "BUYSERI.png", 370, 150, TextPanelPic("", MakeRgba(255, 255, 255)));
  add(85, "OSINAG.png", 300, 60, PlatePic("よろず屋"));
  add(88, "SHOPMENU.png", 780, 560, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    // Rows in sheet order, with the prices the shop charges.
    const char* items[14] = {"配牌交換  2000", "ドラ変更  15000", "霧  10000", "翻追加  10000",
                             "積み込みお守り  10000", "嶺上牌指定  10000", "海底ツモ  15000",
                             "一発棒  20000", "魔法石  25000", "のぞき見  5000", "交換封じ  5000",
                             "手牌入替  5000", "捨て牌取り  10000", "旧点数計算  20000"};
    // The last two rows are cut 40 high, the others 35: every row's name
    // is set in one type all the same.
    constexpr int kLabelSize = 35 * 7 / 10;
    for (int i = 0; i < 14; ++i) {
      int y = i < 12 ? 40 * i : 480 + 40 * (i - 12);
      int h = i < 12 ? 35 : 40;
      NormalButton(p, Box{0, y, 390, h}, items[i], kLabelSize);
      LitButton(p, Box{390, y, 390, h}, items[i], kLabelSize);
    }
    return p;
  });
  // The shop writes the money at panel (150, 15) and 24000, the points every
  // match starts with (what a won match's money is counted from), at
  // (150, 60), each 30 high: each has its name on its left.
  add(89, "BPHJ.png", 278, 90, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    TextPanel(p, Box{0, 0, r.w, r.h}, "", kTextPanelFill);
    DrawLabel(p, Box{12, 18, 130, 26}, "所持金", 20, kInk, ALIGN_LEFT);
    DrawLabel(p, Box{12, 63, 130, 26}, "対局の持ち点", 20, kInk, ALIGN_LEFT);
    return p;
  });
  add(91, "GSAVEPT.png", 400, 250, TextPanelPic("進行スロット"));
  add(93, "STAGENOS.png", 800, 1300,
      Banner({"STAGE 1", "STAGE 2", "STAGE 3", "STAGE 4", "STAGE 5", "STAGE 6", "STAGE 7",
              "STAGE 8", "STAGE 9", "すずな編", "澪編", "", "ミズホ編", "ヤヨイ編"}, 100));
  add(94, "VS.png", 100, 100, Marks({{Box{0, 10, 100, 80}, "VS"}}, MakeRgba(220, 40, 40)));
  unused(95, "VSLGFACES.png");
  unused(96, "VSLGFACEC.png");
  unused(97, "VSFACESITM.png");
  unused(98, "千代基本.png");
  add(99, "CASELS.png", 200, 100, Frame2());
  unused(101, "常世野.jpg");
  add(102, "SRJKS.png", 800, 1300, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    struct S { int y, h; const char* label; };
    const S strips[8] = {{0, 100, "第3戦の一言"}, {100, 100, "第1・7戦の一言"}, {200, 100, "第6戦の一言"},
                         {400, 200, "第8戦の一言"}, {600, 200, "第2戦の一言"}, {800, 200, "第4戦の一言"},
                         {1000, 100, "第9戦・番外編の一言"}, {1200, 100, "第5戦の一言"}};
    for (auto& s : strips) {
      BlendBox(p, Box{0, s.y + 4, 800, s.h - 8}, MakeRgba(255, 250, 240, 200));
      DrawLabel(p, Box{20, s.y + 10, 760, std::min(60, s.h - 20)}, s.label, 40, kInk);
    }
    return p;
  });
  unused(103, "FLMYOULOSE.png");
  unused(104, "SAORI2.jpg");
  unused(105, "SAORI3.jpg");
  unused(106, "SAORI4.jpg");
  unused(107, "SAORI5.jpg");
  add(108, "CC_PLATE.png", 420, 108, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Panel(p, Box{0, 0, r.w, r.h}, MakeRgba(255, 252, 240, 235), MakeRgba(120, 100, 70), 10);
    Outline(p, Box{4, 4, 100, 100}, 2, MakeRgba(150, 130, 100));
    return p;
  });
  add(109, "DICESET.png", 300, 50, Dice(50, 6));
  add(110, "RETSELECT.png", 1200, 150,
      Strip(400, 150, {"", "もう一度対戦", "タイトルへ"}, MakeRgba(235, 240, 255, 230)));
  add(111, "JINJYAMENU.png", 400, 100, RowsEvery(200, 50, {"おみくじ", "お守り"}, 200));
  add(112, "ROADMENU.png", 800, 100, Banner({"LOAD"}, 100));
  unused(113, "ITEMSELECT.png");
  add(114, "SAVEMENU.png", 800, 100, Banner({"SAVE"}, 100));
  unused(115, "WMARK.png");
  add(116, "MPLASE.png", 150, 20, Gauge(false));
  unused(117, "MPLASECK.png");
  unused(118, "TKSKILLUSE.png");
  add(119, "ステータス画面.png", 800, 600, [](const Row& r) {
    // The money is written in black at (30, 180).
    Picture p = Background(r.id, r.w, r.h);
    TextPanel(p, Box{20, 150, 300, 80}, "所持金");
    return p;
  });
  unused(120, "紗織楽.png");
  unused(121, "NANAMINA.png");
  unused(122, "SY2KZLAY.png");
  // The lesson board's seat-row frame: whatever the page drew under the row
  // (faces, score texts) shows through its field. The frame stops 8 px short
  // of the next row: seat 1's row lies at y 303, and the speaker's name is
  // written from y 395 before the board is drawn over it.
  add(123, "WTFACE.png", 650, 100, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Outline(p, Box{0, 0, r.w, 92}, 4, MakeRgba(170, 220, 200));
    Outline(p, Box{0, 0, 60, 60}, 2, MakeRgba(170, 220, 200));
    return p;
  });
  // The board's side panel: see-through from the speaker's name (y 395) down.
  add(124, "WTFACE2.png", 150, 600, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Panel(p, Box{0, 0, r.w, 395}, MakeRgba(18, 28, 60, 200), MakeRgba(170, 190, 235, 255), 10);
    return p;
  });
  add(125, "TENBO.png", 800, 30, PointSticks());
  add(126, "常世野.png", 800, 600, Bg());   // 常世野 (地図)
  add(127, "SHOPSET.png", 140, 280, SpotPlates(70, 70, {"神社", "対戦", "家", "店"}));
  add(128, "SY2SCHAR.png", 100, 630,
      SpotPlates(50, 70, {"1章", "2章", "3章", "4章", "5章", "6章", "7章", "8章", "9章"}));
  add(129, "MODESELECTBD.png", 800, 560, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    // The two buttons over this board share one picture: the board names them.
    Window(p, Box{20, 20, 760, 240}, "");
    Window(p, Box{20, 300, 760, 240}, "");
    DrawLabel(p, Box{40, 90, 720, 60}, "はじめから (まとめて読み込み)", 40, kWhite);
    DrawLabel(p, Box{40, 370, 720, 60}, "はじめから (少しずつ読み込み)", 40, kWhite);
    return p;
  });
  unused(130, "SELECTER.png");
  add(131, "MODESELECT.png", 1600, 280, Frame2());
  add(132, "右.png", 100, 50, Btn2("→"));
  add(133, "左.png", 100, 50, Btn2("←"));
  unused(134, "MIKEN.png");
  add(135, "MIKENP.png", 340, 130, Frame2());
  unused(136, "NAMEPLATE.png");
  unused(139, "SRTAKU楽.png");
  unused(140, "BIGINANANAMI.jpg");
  unused(141, "KGstory.png");
  unused(142, "KGminige.png");
  add(143, "KGomake.png", 400, 40, Btn2("おまけ"));
  add(144, "KGsyuryo.png", 400, 40, Btn2("終了"));
  unused(145, "VSGSETU.png");
  add(146, "NPLATEHF.png", 120, 60, Marks({{Box{0, 0, 60, 60}, "翻"}, {Box{60, 0, 60, 60}, "符"}},
                                          MakeRgba(30, 40, 90)));
  add(148, "YESNOMKL.png", 400, 100, RowsEvery(200, 50, {"隠す", "解答する"}, 200));
  add(149, "FRMSETYN.png", 400, 100, WindowPic(""));
  add(150, "NXTEHHYOUJI.png", 400, 100, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    DrawLabel(p, Box{10, 8, 380, 36}, "待ちが全部なら「解答する」、まだなら「隠す」", 24, kWhite, ALIGN_CENTRE, kShadow);
    return p;
  });
  // The points quiz draws this strip under its problem label: besides the
  // indicator's place it says what the player is to do.
  add(151, "KZDORA.png", 800, 70, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Plate(p, Box{0, 0, 200, 70}, "");
    DrawLabel(p, Box{10, 10, 120, 50}, "ドラ表示", 30, kInk);
    Plate(p, Box{210, 10, 585, 50}, "");
    DrawLabel(p, Box{220, 16, 565, 38}, "この手の符と飜を下の数字で合わせ、「決定」を押してください", 22, kInk);
    return p;
  });
  // The results page stands label n at y 30 + 100n over the answer row of the
  // problem before it, which reaches 10 rows into the cell: the plate keeps
  // to the cell's lower 36 rows.
  add(152, "TNO.png", 500, 50, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (int i = 0; i < 5; ++i) Plate(p, Box{100 * i, 14, 100, 36}, "第" + Num(i + 1) + "問");
    return p;
  });
  add(153, "MARUBATU.png", 100, 50, Marks({{Box{0, 0, 50, 50}, "○"}, {Box{50, 0, 50, 50}, "×"}},
                                          MakeRgba(210, 30, 30)));
  add(155, "KAPSETSP.png", 117, 240, WallStack({{88, 210, 29, 30}, {0, 120, 29, 30}}));
  add(156, "KAPSETSPN.png", 205, 145, WallStack({{180, 109, 25, 36}}));
  add(157, "KGfreevs.png", 400, 40, Btn2("フリー対戦"));
  add(158, "MODESLCHK.png", 400, 50, Frame2());
  add(159, "訂正.png", 200, 50, Btn2("訂正"));
  add(160, "MODESELMK.png", 400, 350,
      RowsEvery(200, 50, {"対局する", "通信対戦", "観戦する", "二人打ち", "四人打ち", "参加する", "開催する"},
                200));
  add(161, "STORYBACK.jpg", 800, 600, Bg());   // 対戦前
  unused(162, "LASTVS.png");
  add(163, "SETUHYODAI.png", 800, 60, Strip(400, 60, {"", "ルール説明"}, MakeRgba(235, 240, 255, 230)));
  // Each topic button names its topic: a text topic by its book page's own
  // heading, a picture topic by its title (rows in the viewer's order).
  add(164, "SETUSKY.png", 500, 1100, [](const Row& r) {
    const int rows[] = {-11, 2, 0, 3, 22, 8, 18, -1, -1, 7, 16, 11, 21, -19, 33, -17, 10, -9, -10, -16, 32, -18};
    std::vector<std::string> labels;
    for (int page : rows) labels.push_back(page >= 0 ? RulesBookHeadingSjis(page) : RulesPictureTopicSjis(-page));
    labels[7] = "基本のルールへ";
    labels[8] = "図解と詳しいルールへ";
    return RowsEvery(250, 50, labels, 250)(r);
  });
  add(165, "MENUBACK.png", 300, 450, WindowPic(""));
  add(166, "KGhajime.png", 400, 40, Btn2("はじめから"));
  add(167, "KGtuduki.png", 400, 40, Btn2("つづきから"));
  add(168, "KGsetume.png", 400, 40, Btn2("ルール説明"));
  unused(169, "CGMODES.png");
  unused(170, "black.png");
  unused(171, "OPENW.png");
  add(172, "hotaruko_01.png", 96, 64, Walker("螢"));
  add(173, "chisato_01.png", 96, 64, Walker("千"));
  unused(174, "シーンリプレイBACK.jpg");
  add(175, "NANIDOLG.png", 800, 600, Bg());   // ストーリーモード
  add(176, "YUZUSTITLELOGO.png", 350, 200, Logo());
  add(177, "CSELECTR.png", 200, 100, Frame2());
  add(178, "VSSELECTALL.png", 300, 2400, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (int s = 0; s < 16; ++s) {
      Box b{0, 150 * s, 300, 150};
      // The name alone: the frames drawn over it say whose pick it is. The
      // second row of picks stands at y 200, so a cell keeps to its top 80
      // rows: the faces of the grid's top row begin at y 280.
      Plate(p, Box{10, b.y + 38, 280, 38}, kSlotNames[s]);
    }
    return p;
  });
  // The grid draws both frame pictures over each other for every pick:
  // pick 1 is the player's own seat, picks 2 to 4 the opponents. One picture
  // carries the frame and its one label at the top left, clear of the name
  // plate; the other only an inner line.
  add(179, "VS画面PLSET.png", 1200, 150, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    const char* who[4] = {"あなた", "相手 1", "相手 2", "相手 3"};
    for (int i = 0; i < 4; ++i) {
      const Rgba colour = i == 0 ? MakeRgba(40, 110, 230) : MakeRgba(220, 60, 60);
      Outline(p, Box{300 * i, 0, 296, 80}, 4, colour);
      Panel(p, Box{300 * i + 8, 6, 110, 28}, colour, kWhite, 6);
      DrawLabel(p, Box{300 * i + 12, 8, 102, 24}, who[i], 20, kWhite, ALIGN_CENTRE);
    }
    return p;
  });
  add(180, "VS画面NPLSET.png", 1200, 150, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (int i = 0; i < 4; ++i) Outline(p, Box{300 * i + 6, 36, 284, 40}, 1, MakeRgba(255, 255, 255, 160));
    return p;
  });
  add(181, "MENTUYN.png", 200, 90, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Plate(p, Box{0, 0, 200, 30}, "この面子で始めますか");
    TwoState(p, Box{0, 30, 100, 30}, "はい");
    TwoState(p, Box{0, 60, 100, 30}, "いいえ");
    return p;
  });
  add(182, "STBACKG.png", 800, 600, Bg());   // キャラクター選択
  add(183, "柚千里普前腕.png", 340, 560, Figure("柚千里"));
  add(184, "柚螢子普.png", 380, 560, Figure("柚螢子"));
  add(185, "舞花先生楽2.png", 390, 560, Figure("舞花"));
  add(186, "日向子楽.png", 430, 560, Figure("日向子"));
  add(187, "tamaki喜.png", 520, 560, Figure("環"));
  add(188, "ITEMSMINI.png", 1445, 40,
      ItemIcons({{10, 70, "翻追加"}, {95, 70, "お守1"}, {180, 70, "嶺上"}, {245, 70, "霧"},
                 {340, 70, "ドラ変"}, {405, 60, "海底"}, {490, 60, "一発"}, {575, 60, "魔石"},
                 {650, 70, "配牌交"}, {735, 70, "お守2"}, {815, 70, "お守3"}, {895, 70, "お守4"},
                 {975, 70, "お守5"}, {1055, 70, "お守6"}, {1135, 55, "封じ"}, {1215, 55, "覗き"},
                 {1305, 55, "入替"}, {1385, 60, "牌取"}}, 40));
  add(189, "ITEMSETPRM.png", 2880, 80,
      ItemIcons({{0, 160, "翻追加"}, {160, 160, "お守り1"}, {320, 160, "嶺上牌指定"}, {480, 160, "霧"},
                 {640, 160, "ドラ変更"}, {800, 160, "海底ツモ"}, {960, 160, "一発棒"},
                 {1120, 160, "魔法石"}, {1280, 160, "配牌交換"}, {1440, 160, "お守り2"},
                 {1600, 160, "お守り3"}, {1760, 160, "お守り4"}, {1920, 160, "お守り5"},
                 {2080, 160, "お守り6"}, {2240, 160, "交換封じ"}, {2400, 160, "のぞき見"},
                 {2560, 160, "手牌入替"}, {2720, 160, "捨て牌取り"}}, 80));
  add(190, "FONTCHGMK.png", 500, 40, RowsEvery(250, 20, {"前のフォント", "次のフォント"}, 250));
  add(192, "BPAGE.bmp", 800, 600, TwoSeatTable());
  add(193, "BAHYPOUJI2.png", 1376, 30,
      Strip(86, 30, {"東1局", "東2局", "東3局", "東4局", "南1局", "南2局", "南3局", "南4局", "西1局",
                     "西2局", "西3局", "西4局", "北1局", "北2局", "北3局", "北4局"}));
  add(195, "DTPCG.png", 80, 60, Placed({{Box{0, 0, 80, 30}, "親"}, {Box{0, 30, 80, 30}, "親"}},
                                       MakeRgba(250, 210, 120, 245)));
  add(196, "pirka-HS2.png", 5, 30, Stick(true));
  add(197, "pirka-MS.png", 5, 30, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Panel(p, Box{0, 0, r.w, r.h}, MakeRgba(250, 250, 245), MakeRgba(140, 140, 140), 2);
    for (int y = 6; y < 30; y += 8) FillBox(p, Box{1, y, 3, 3}, MakeRgba(20, 20, 30));
    return p;
  });
  add(198, "NUMLSET.png", 200, 20, Digits(20, 20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, MakeRgba(250, 240, 200)));
  add(200, "SCOREDPGS.png", 150, 20, Digits(15, 20, ZeroToNine(), MakeRgba(250, 240, 200)));
  add(201, "NAKISEETS.png", 190, 280, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    // Turn menus cut 90 wide with the lit half at x 90, claim menus 94 wide
    // with it at x 94; rows 0 and 38 overlap by two rows. Each look is kept
    // inside every cut that can take it.
    struct R { int y, h; const char* label; };
    const R rows[7] = {{0, 38, "リーチ"}, {40, 38, "ツモ"}, {80, 40, "ロン"}, {120, 40, "カン"},
                       {160, 40, "ポン"}, {200, 40, "チー"}, {240, 40, "パス"}};
    for (auto& row : rows) {
      NormalButton(p, Box{2, row.y + 1, 86, row.h - 2}, row.label);
      LitButton(p, Box{96, row.y + 1, 84, row.h - 2}, row.label);
    }
    return p;
  });
  add(203, "LICHBARS.png", 342, 17, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (int i = 0; i < 2; ++i) {
      Panel(p, Box{171 * i + 2, 2, 167, 13}, MakeRgba(250, 250, 245), MakeRgba(140, 140, 140), 3);
      FillCircle(p, 171 * i + 85, 8, 4, MakeRgba(210, 20, 20));
    }
    return p;
  });
  add(204, "AGARIITA.png", 800, 600, Bg());   // 結果
  add(205, "AGARIITAH2.png", 800, 85, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Panel(p, Box{10, 10, 790, 75}, MakeRgba(20, 70, 50, 220), MakeRgba(220, 200, 140), 6);
    return p;
  });
  add(206, "AGTENBOU.png", 180, 100, WindowPic("積み棒"));
  add(207, "AGADORAITA.png", 290, 100, WindowPic("ドラ"));
  add(208, "AGAUDORAITA.png", 290, 100, WindowPic("裏ドラ"));
  add(209, "ENTOKUTENDT.png", 260, 135, WindowPic(""));
  add(210, "YOURTOKUTEN.png", 520, 410, WindowPic(""));
  add(211, "AGARIWAKU.png", 800, 600, BorderOverlay());
  add(212, "YAKUGRAAL2.png", 1200, 360, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    const std::vector<std::vector<const char*>> cols = {
        {"平和", "断幺九", "一盃口", "立直", "一発", "ダブル立直", "役牌", "門前清自摸和", "海底摸月",
         "河底撈魚", "嶺上開花", "槍槓"},
        {"一気通貫", "三色同順", "三色同刻", "混全帯幺九", "三暗刻", "三槓子", "対々和", "七対子",
         "混老頭", "小三元", "アイテム役"},
        {"四暗刻", "大三元", "国士無双", "字一色", "小四喜", "大四喜", "清老頭", "緑一色", "九蓮宝燈",
         "四槓子"},
        {"純全帯幺九", "混一色", "二盃口", "清一色", "流し満貫", "天和", "地和", "人和", "錯和"},
        {"ドラ 1", "ドラ 2", "ドラ 3", "ドラ 4", "ドラ 5", "ドラ 6", "ドラ 7", "ドラ 8", "ドラ 9"}};
    for (size_t c = 0; c < cols.size(); ++c)
      for (size_t i = 0; i < cols[c].size(); ++i)
        DrawLabel(p, Box{int(c) * 240 + 4, int(i) * 30 + 2, 232, 26}, cols[c][i], 24,
                  MakeRgba(255, 250, 230), ALIGN_LEFT, MakeRgba(30, 20, 10, 230));
    return p;
  });
  add(213, "HANOSP.png", 30, 540, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    const char* cells[18] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                             "翻", "", "", "符", "ツ", "モ", "ロ", "ン"};
    for (int i = 0; i < 18; ++i)
      if (*cells[i])
        DrawLabel(p, Box{0, 30 * i, 30, 30}, cells[i], 26, MakeRgba(255, 250, 230), ALIGN_CENTRE,
                  MakeRgba(30, 20, 10, 230));
    return p;
  });
  add(214, "MAT.png", 800, 600, FourSeatTable());
  add(215, "APVSFPLT.png", 160, 90, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Panel(p, Box{0, 0, 160, 90}, MakeRgba(30, 30, 60, 220), MakeRgba(180, 180, 220), 5);
    Outline(p, Box{0, 0, 60, 60}, 2, MakeRgba(180, 180, 220));
    return p;
  });
  add(234, "SY2SKILL.png", 4200, 100, [](const Row& r) {
    const char* items[21] = {"(なし)", "配牌交換", "ドラ変更", "嶺上牌指定", "海底ツモ", "翻追加",
                             "魔法石", "霧", "一発棒", "積み込みお守り", "交換封じ", "のぞき見",
                             "役牌お守り", "一色お守り", "断幺お守り", "幺九お守り", "三色お守り",
                             "手牌入替", "捨て牌取り", "旧点数計算", "決定"};
    Picture p = MakePicture(r.w, r.h, true);
    for (int i = 0; i < 21; ++i) {
      Rgba fill = SeedColour(uint32_t(i) + 40, 225);
      fill.a = 245;
      Panel(p, Box{200 * i + 2, 2, 196, 96}, fill, MakeRgba(90, 70, 50), 10);
      DrawLabel(p, Box{200 * i + 8, 20, 184, 60}, items[i], 30, kInk);
    }
    return p;
  });
  add(235, "VSFACES.png", 100, 2600, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    struct F { int y; const char* name; };
    const F faces[11] = {{0, "紗織"}, {100, "日向子"}, {200, "シナモ"}, {300, "シャルロッテ"},
                         {400, "環"}, {500, "舞花"}, {600, "彩香"}, {800, "螢子"}, {900, "七海"},
                         {2400, "澪"}, {2500, "すずな"}};
    for (auto& f : faces) {
      Panel(p, Box{0, f.y, 100, 100}, SeedColour(uint32_t(f.y / 100) + 3, 210), MakeRgba(80, 60, 60), 8);
      FillCircle(p, 50, f.y + 40, 26, MakeRgba(250, 225, 205));
      DrawLabel(p, Box{2, f.y + 70, 96, 28}, f.name, 22, kWhite, ALIGN_CENTRE, kShadow);
    }
    return p;
  });
  add(237, "APLBARS1.png", 100, 10, Stick(false));
  // The lesson board's felt: light enough for what a page drew under it to
  // show, framed, and see-through from the speaker's name (y 395) down: the
  // board is drawn after the name, so anything lower would cover it.
  add(238, "SMAT.png", 800, 600, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    FillBox(p, Box{0, 0, r.w, 395}, MakeRgba(30, 110, 70, 80));
    Outline(p, Box{0, 0, r.w, 395}, 4, MakeRgba(90, 60, 30));
    return p;
  });
  add(239, "FUHYO.png", 100, 25, Strip(25, 25, {"東", "南", "西", "北"}, MakeRgba(250, 240, 200, 245)));
  add(240, "LOADINGSTR.png", 134, 30, Marks({{Box{0, 2, 134, 26}, "Loading"}}, MakeRgba(250, 250, 250)));
  add(241, "AGARIITAH.png", 800, 65, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Panel(p, Box{0, 0, 800, 65}, MakeRgba(20, 70, 50, 210), MakeRgba(220, 200, 140), 6);
    return p;
  });
  add(242, "YOU.png", 150, 40, PlatePic("あなた"));
  add(243, "C1.png", 150, 40, PlatePic("相手 1"));
  // The four-seat draw screen stands the last seat's word at y 540: the word
  // keeps to the top 40 rows, clear of the frame's border at the screen's foot.
  add(244, "NOTEN.png", 200, 60, Marks({{Box{0, 2, 200, 38}, "ノーテン"}}, MakeRgba(60, 90, 200)));
  add(245, "TENPA.png", 200, 60, Marks({{Box{0, 2, 200, 38}, "テンパイ"}}, MakeRgba(220, 60, 40)));
  add(246, "SAISENC.png", 800, 150, Banner({"優勝"}, 150));
  add(247, "VSMKS.png", 400, 250, WindowPic(""));
  add(248, "YOURCCK.png", 800, 200, Banner({"あなたの勝ち", "あなたの負け"}, 100, 255));
  add(249, "TKSYTNSP.png", 320, 80, Strip(80, 80, {"1", "2", "3", "4"}, MakeRgba(220, 235, 255, 245)));
  add(250, "TKSYTNJI.png", 400, 60, Strip(100, 60, {"1位", "2位", "3位", "4位"}, MakeRgba(255, 235, 170, 245)));
  add(251, "DPVSUNDERBLACK.png", 800, 150, Translucent(MakeRgba(16, 16, 30, 210)));
  add(252, "場終了.png", 800, 500,
      Banner({"対局終了", "半荘終了", "トビ終了", "全対局終了", "二人打ち 終了"}, 100));
  add(253, "NGPLATE.png", 525, 25, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    for (int d = 0; d < 10; ++d) {
      DrawLabel(p, Box{25 * d, 0, 25, 25}, Num(d), 24, MakeRgba(250, 250, 230), ALIGN_CENTRE,
                MakeRgba(20, 20, 30, 230));
      DrawLabel(p, Box{25 * (d + 11), 0, 25, 25}, Num(d), 24, MakeRgba(255, 90, 90), ALIGN_CENTRE,
                MakeRgba(20, 20, 30, 230));
    }
    return p;
  });
  add(254, "ITEMUSEMES.png", 800, 200, Banner({"魔法石を使いますか", "使うアイテムを選んでください"}, 100));
  add(255, "SY2SKILL.png", 4200, 100, nullptr);   // same file as 234
  add(256, "USEFLG.png", 400, 100, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Outline(p, Box{200, 0, 200, 100}, 5, MakeRgba(255, 60, 60));
    DrawLabel(p, Box{300, 4, 96, 30}, "選択", 24, MakeRgba(255, 60, 60), ALIGN_CENTRE, kWhite);
    return p;
  });
  add(257, "メニューLN.png", 400, 100, Frame2());
  add(258, "APLBARS2.png", 10, 100, Stick(true));
  add(259, "CSELECT.png", 2100, 30,
      Strip(100, 30, {"紗織", "日向子", "シナモ", "シャルロッテ", "環", "舞花", "彩香", "螢子", "千里",
                      "七海", "ハヅキ", "詩織", "ミレイユ", "村人", "結衣", "澪", "すずな",
                      "ルミ", "オフェリア", "ミズホ", "ヤヨイ"}));
  add(260, "BHYOUJI.png", 260, 175, WindowPic(""));
  add(261, "C2.png", 150, 40, PlatePic("相手 2"));
  add(262, "C3.png", 150, 40, PlatePic("相手 3"));
  add(263, "KOUZAOAD.png", 400, 100, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Panel(p, Box{0, 0, r.w, r.h}, MakeRgba(40, 30, 60, 230), MakeRgba(200, 120, 60), 16);  // white text goes on it
    return p;
  });
  // The two-seat table writes a call's words in white from this picture's
  // own top-left corner, so that corner stays square and unbordered: a
  // rounded, bordered corner put the words half on the table and half on
  // the light border. The balloon is a short bubble round the call word
  // (チー, ポン, リーチ) with a tail under it; a longer line runs on over a
  // dark band that fades out, so it still reads. The rest is clear (the rare
  // second and third rows fall on the table).
  add(264, "VSSERIFU.png", 400, 130, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    const Rgba body = MakeRgba(30, 40, 70, 235);
    const Rgba border = MakeRgba(240, 210, 110);
    for (int x = 96; x < 300; ++x) {   // the fading band for a longer line
      const int a = 200 - (x - 96) * 200 / 204;
      BlendBox(p, Box{x, 2, 1, 26}, MakeRgba(30, 40, 70, a));
    }
    FillBox(p, Box{0, 0, 84, 30}, body);   // the word's bubble
    FillCircle(p, 84, 15, 15, body);
    FillBox(p, Box{0, 30, 84, 3}, border);
    for (int y = 0; y < 33; ++y)
      for (int x = 84; x < 104; ++x) {
        const int dx = x - 84, dy = y - 15;
        const int d2 = dx * dx + dy * dy;
        if (d2 >= 15 * 15 && d2 < 18 * 18) BlendPixel(p, x, y, border);
      }
    for (int i = 0; i < 14; ++i) FillBox(p, Box{24 + i, 33 + i, 28 - 2 * i, 1}, border);  // the tail
    return p;
  });
  add(265, "KK確認.png", 160, 40, PlatePic("牌を交換しますか"));
  add(268, "MDICE.png", 180, 30, Dice(30, 6));
  add(270, "SELECT.png", 200, 30, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Panel(p, Box{100, 0, 100, 30}, MakeRgba(245, 240, 225, 240), MakeRgba(120, 100, 70), 5);
    return p;
  });
  add(271, "NAMEPLATEX.png", 4760, 80,
      Strip(340, 80, {"シナモ", "久遠寺彩香", "佐々木七海", "加賀見舞花", "綾瀬紗織", "御影環", "花水木すずな",
                      "小野寺澪", "シャルロッテ", "柚螢子", "星宮日向子", "柚千里", "ミズホ", "ヤヨイ"}));
  const std::pair<int, const char*> slotPictures[] = {
      {272, "GMYZHK01.png"}, {273, "GMYZHK02.png"}, {274, "GMYZHK03.png"}, {275, "GMYZHK04.png"},
      {276, "GMYZHK06.png"}, {277, "GMすずな1ERO.png"}, {278, "GMすずな2ERO.png"},
      {279, "GMすずな3ERO.png"}, {280, "GMev01.png"}, {281, "GMev02.png"}, {282, "GMev03.png"},
      {283, "GMYZHK08.png"}, {284, "GMYZCH.png"}};
  for (auto& [id, file] : slotPictures) add(id, file, 160, 120, GalleryThumb());
  add(285, "STSM1.png", 200, 100, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    FillCircle(p, 82, 18, 14, MakeRgba(150, 150, 150));
    FillCircle(p, 182, 18, 14, MakeRgba(230, 40, 40));
    DrawLabel(p, Box{168, 6, 28, 24}, "済", 20, kWhite);
    return p;
  });
  add(287, "MAGICLOST.png", 400, 100, Banner({"持ち点ゼロ"}, 100));
  add(288, "SRWLIFEWAKU.png", 150, 20, Gauge(false));
  add(289, "SRWLIFEBAR.png", 150, 20, Gauge(true));
  add(290, "FOG.jpg", 600, 170, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, false);
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        int v = 170 + ((x * 7 + y * 13) % 40) + ((x / 37 + y / 23) % 3) * 10;
        p.px[size_t(y) * r.w + x] = MakeRgba(v, v, v + 8 > 255 ? 255 : v + 8);
      }
    DrawLabel(p, Box{0, 60, 600, 50}, "霧", 44, MakeRgba(120, 120, 140));
    return p;
  });
  // The lost screen says what happened and what the two buttons under it
  // offer: the game draws nothing else there.
  add(291, "YOULOST.jpg", 800, 500, [](const Row& r) {
    Picture p = Background(r.id, r.w, r.h);
    BlendBox(p, Box{0, 150, r.w, 170}, MakeRgba(20, 10, 30, 150));
    DrawLabel(p, Box{20, 160, 760, 100}, "対局に負けました", 72, MakeRgba(255, 235, 235), ALIGN_CENTRE,
              MakeRgba(90, 10, 20, 255));
    DrawLabel(p, Box{20, 262, 760, 40}, "もう一度挑むか、タイトルに戻るかを下から選んでください", 26, kWhite,
              ALIGN_CENTRE, kShadow);
    return p;
  });
  // Both buttons of the dialog cut the same cell of 293, so the strip under
  // them names the two halves and the buttons are frames.
  add(292, "YOULOSTSELC.png", 800, 100,
      Strip(400, 100, {"次の対局へ", "タイトルへ"}, MakeRgba(235, 240, 255, 230)));
  // The dialog cuts each button 400 by 100 from the top of this picture, at
  // the screen's foot: a taller frame would lose its lower rim.
  add(293, "YOULOSTSELCP.png", 800, 100, Frame2());
  unused(294, "MBVSEFE.png");
  add(295, "AGARIGBHWT.png", 800, 600, Translucent(MakeRgba(10, 10, 30, 140)));
  add(298, "MIOBAIND.png", 200, 50,
      Strip(50, 50, {"", "1", "2", "3"}, MakeRgba(255, 220, 220, 245)));
  add(299, "GSTATEPLUS.png", 180, 320, Rows(90, 40, {{280, "スキル"}}, 90));
  // The two-seat table stands these cells at x 710, so the last 10 pixels of
  // each fall off the screen there: the drawn plate stops short of them.
  add(300, "SKILLPATAN.png", 200, 250,
      Rows(90, 50, {{0, "のぞき見"}, {50, "交換封じ"}, {150, "手牌入替"}, {200, "捨て牌取り"}}, 100));
  add(301, "MIOBAIND.png", 200, 50, nullptr);   // same file as 298
  add(302, "MAKERSET.png", 100, 200, Rows(50, 50, {{0, "対面"}, {100, "下家"}, {150, "上家"}}, 50));
  add(303, "KWDAT.png", 800, 120, WindowPic("捨て牌"));
  add(304, "MPBDHG.png", 150, 60, Placed({{Box{0, 0, 150, 30}, "ライフ"}, {Box{0, 30, 150, 30}, "特殊ルール"}}));
  add(305, "RITICHK.png", 70, 50, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Panel(p, Box{35, 0, 35, 50}, MakeRgba(255, 230, 200, 240), MakeRgba(220, 80, 20), 4);
    DrawLabel(p, Box{37, 4, 31, 42}, "立", 28, MakeRgba(220, 40, 20));
    return p;
  });
  add(306, "原点表.png", 800, 600, [](const Row& r) {
    Picture p = MakePicture(r.w, r.h, true);
    Plate(p, Box{100, 60, 600, 60}, "原点表", MakeRgba(245, 240, 225, 250));
    const char* rows[][2] = {{"原点（配られる点）", "25000点"}, {"配給原点（返す点）", "30000点"},
                             {"差（オカ）", "5000点×4人＝20000点"}, {"オカの行き先", "1位"}};
    for (int i = 0; i < 4; ++i) {
      Plate(p, Box{100, 150 + 70 * i, 330, 56}, rows[i][0], MakeRgba(235, 245, 250, 250));
      Plate(p, Box{440, 150 + 70 * i, 260, 56}, rows[i][1], MakeRgba(250, 250, 235, 250));
    }
    return p;
  });
  add(307, "BTDNANAMIEX.png", 900, 100,
      Strip(100, 100, {"講座 2", "講座 3", "講座 4", "講座 5", "講座 6", "講座 7", "講座 8", "講座 9", "お店"},
            MakeRgba(230, 245, 255, 245)));
  add(308, "ADVNNMSEL.png", 200, 100, Frame2());
  add(309, "USEDCHARICON.png", 100, 100, PlatePic("キャラ"));
  unused(310, "ICKT確認.png");

  // Tile sheets and marks, drawn by tiles.cpp: listed for their sizes only.
  const struct { int id; const char* file; int w, h; } tiles[] = {
      {154, "MHAICKS.png", 160, 57},     {191, "DN1PSET.png", 400, 228},
      {194, "MHAICKS.png", 160, 57},     {199, "MINIHAI.png", 34, 25},
      {202, "TIICKS2P.png", 120, 57},    {216, "AN1PSET.png", 306, 192},
      {217, "ANHN1PSET.png", 306, 192},  {218, "ANNN1PSET.png", 306, 192},
      {219, "ANTN1PSET.png", 306, 192},  {220, "AN2PSET.png", 156, 360},
      {221, "ANHN2PSET.png", 156, 360},  {222, "ANNN2PSET.png", 156, 360},
      {223, "ANTN2PSET.png", 156, 360},  {224, "AN3PSET.png", 315, 196},
      {225, "ANHN3PSET.png", 315, 196},  {226, "ANNN3PSET.png", 315, 196},
      {227, "ANTN3PSET.png", 315, 196},  {228, "AN4PSET.png", 156, 360},
      {229, "ANHN4PSET.png", 156, 360},  {230, "ANNN4PSET.png", 156, 360},
      {231, "ANTN4PSET.png", 156, 360},  {232, "MHAICKS4GS.png", 39, 118},
      {233, "MHAICKS4G.png", 170, 49},   {236, "DN2PTHSET.png", 420, 400},
      {266, "HKKC.png", 80, 57},         {267, "HKKCAP.png", 67, 48},
      {269, "TIICKSAP.png", 105, 48},    {286, "DNHN1PSET.png", 400, 228},
      {296, "ALLIMG.png", 600, 228},     {297, "COLLECTDTHAI.png", 400, 57}};
  for (auto& tr : tiles) add(tr.id, tr.file, tr.w, tr.h, nullptr);

  std::sort(t.begin(), t.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
  return t;
}

const std::vector<Row>& AllRows() {
  static const std::vector<Row> rows = BuildRows();
  return rows;
}

}  // namespace

// ---------------------------------------------------------------------------
// 4. Adding the jobs
// ---------------------------------------------------------------------------
const std::vector<InterfacePictureInfo>& InterfacePictureTable() {
  static const std::vector<InterfacePictureInfo> table = [] {
    std::vector<InterfacePictureInfo> v;
    for (const Row& r : AllRows()) v.push_back({r.id, r.file, r.w, r.h});
    return v;
  }();
  return table;
}

void AddInterfacePictures(GenContext& ctx) {
  for (const Row& r : AllRows()) {
    if (!r.paint) continue;   // a shared file or a tile sheet: written elsewhere
    const Row* row = &r;
    ctx.Add(std::string("Simg\\") + r.file, [row](const std::string& disk) {
      Picture p = row->paint(*row);
      WritePicture(disk, std::move(p));
    });
  }
  AddTileSheets(ctx);
}
