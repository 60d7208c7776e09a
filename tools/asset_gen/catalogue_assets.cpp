// Everything the asset catalogues name: the generator reads our own
// catalogues (data/txt, UTF-8) and writes exactly the files their lines
// build, so a catalogue line and its file cannot drift apart.
//
// Sections:
//   1. Reading the catalogues (the game's line grammar)
//   2. Character pictures
//   3. Pictures and thumbnails
//   4. Effect frames
//   5. Wipe masks and explanation pages
//   6. Walking both catalogues
#include "tools/asset_gen/asset_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

const Rgba kWhite = MakeRgba(255, 255, 255);
const Rgba kShadow = MakeRgba(20, 20, 40, 200);
std::string Num(int n) { return std::to_string(n); }

// ---------------------------------------------------------------------------
// 1. Reading the catalogues
// ---------------------------------------------------------------------------
// Fields split as the game splits them: a run of commas is one separator.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == ',') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else if (c != '\r' && c != '\n') {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::vector<std::vector<std::string>> ReadCatalogue(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "ex") break;
    auto f = SplitFields(line);
    if (!f.empty()) lines.push_back(std::move(f));
  }
  return lines;
}

int ToInt(const std::string& s) { return std::stoi(s); }

// ---------------------------------------------------------------------------
// 2. Character pictures
// ---------------------------------------------------------------------------
struct CharacterPose {
  int character, pose;
  std::string nameSjis;
};

Rgba CharacterColour(int character, int lightness) { return SeedColour(uint32_t(character) * 5 + 1, lightness); }

void FaceInto(Picture& p, Box b, const CharacterPose& cp, bool withText) {
  Rgba bg = CharacterColour(cp.character, 215);
  const int rim = std::max(3, b.w / 12);
  Panel(p, b, bg, MakeRgba(70, 50, 50), rim);
  int r = b.w * 30 / 100;
  int cx = b.x + b.w / 2, cy = b.y + b.h * 42 / 100;
  FillCircle(p, cx, cy, r, MakeRgba(250, 226, 206));
  // Hair band and a mouth that changes with the pose, so poses differ at a glance.
  FillBox(p, Box{cx - r, cy - r, 2 * r, r / 2}, CharacterColour(cp.character, 110));
  int mouthW = r / 2 + (cp.pose % 4) * r / 6;
  FillBox(p, Box{cx - mouthW / 2, cy + r / 2, mouthW, std::max(1, r / 8)}, MakeRgba(190, 60, 70));
  if (!withText) return;
  int th = std::max(8, b.h * 22 / 100);
  // Inside the rim: a long name is set smaller rather than run over it.
  DrawLabel(p, Box{b.x + rim, b.y + b.h - th - 2, b.w - 2 * rim, th}, cp.nameSjis, th, kWhite, ALIGN_CENTRE,
            kShadow);
}

// The gallery draws a page's standing picture at a place of its own for
// each character (pose as the page shows it), where the game's art had its
// figure off the picture's middle. These pictures are laid out to match:
// on every page the figure stands in the middle of the page's left half
// with its head at the same height, and the story, which centres a
// standing picture on the bottom of the screen, still shows it in the
// middle, as every other pose.
struct GalleryStance {
  int character, pose, x, y;
};
constexpr GalleryStance kGalleryStances[] = {
    {18, 4, 20, 0}, {6, 4, 0, 0},   {3, 14, 0, 32},    {28, 4, 0, 0},   {5, 4, 0, 0},
    {4, 4, 0, 100}, {21, 4, -150, 0}, {11, 10, 0, 50}, {2, 4, 0, 0},    {1, 4, 0, 0},
    {51, 4, 0, 0},  {52, 4, -100, 0}, {59, 4, 50, 50}, {60, 4, -100, 50},
};
constexpr int kFigureW = 360, kFigureH = 560;
constexpr int kGalleryFigureCentreX = 225;  // the slots begin at x 450
constexpr int kGalleryFigureTop = 100;      // below the highest page position

Picture Standing(const CharacterPose& cp) {
  int w = kFigureW, h = kFigureH;
  for (const GalleryStance& g : kGalleryStances) {
    if (g.character != cp.character || g.pose != cp.pose) continue;
    w = 2 * (kGalleryFigureCentreX - g.x);
    h = kFigureH + kGalleryFigureTop - g.y;
  }
  const int ox = (w - kFigureW) / 2, oy = h - kFigureH;
  Picture p = MakePicture(w, h, true);
  Rgba dress = CharacterColour(cp.character, 185);
  FillCircle(p, ox + 180, oy + 110, 72, MakeRgba(250, 226, 206));
  FillBox(p, Box{ox + 108, oy + 40, 144, 40}, CharacterColour(cp.character, 100));
  Panel(p, Box{ox + 80, oy + 190, 200, 370}, dress, MakeRgba(70, 50, 50), 40);
  // Arms: the pose moves them, so standing poses differ too.
  int lift = (cp.pose % 3) * 40;
  FillBox(p, Box{ox + 40, oy + 220 - lift, 40, 150}, dress);
  FillBox(p, Box{ox + 280, oy + 220 + lift / 2, 40, 150}, dress);
  // The name sits high on the chest, just under the face: the shop stands
  // its item panel across the figure's middle and the message window covers
  // its lower half.
  DrawLabel(p, Box{ox + 20, oy + 196, 320, 56}, cp.nameSjis, 48, kWhite, ALIGN_CENTRE, kShadow);
  return p;
}

Picture Face(const CharacterPose& cp, int w, int h) {
  Picture p = MakePicture(w, h, true);
  FaceInto(p, Box{0, 0, w, h}, cp, true);
  return p;
}

void AddCharacterPose(GenContext& ctx, const std::string& folder, const CharacterPose& cp,
                      const std::string& standing, const std::string& face) {
  ctx.Add(folder + standing, [cp](const std::string& d) { WritePicture(d, Standing(cp)); });
  struct Variant { const char* prefix; int w, h; };
  const Variant variants[4] = {{"", 120, 110}, {"MD", 100, 100}, {"MA", 60, 60}, {"MAG", 160, 160}};
  for (const Variant& v : variants) {
    int w = v.w, h = v.h;
    ctx.Add(folder + v.prefix + face, [cp, w, h](const std::string& d) { WritePicture(d, Face(cp, w, h)); });
  }
}

// ---------------------------------------------------------------------------
// 3. Pictures and thumbnails
// ---------------------------------------------------------------------------
Picture StoryPicture(const std::string& kind, int id, int w, int h) {
  Picture p = MakePicture(w, h, false);
  uint32_t seed = uint32_t(id) * 11 + (kind == "HS" ? 500 : kind == "XG" ? 900 : 0);
  VerticalGradient(p, Box{0, 0, w, h}, SeedColour(seed, 215), SeedColour(seed, 120));
  // A soft horizon band, so pictures differ in shape as well as colour.
  int band = h * (30 + int(seed % 40)) / 100;
  BlendBox(p, Box{0, band, w, h / 12 + 2}, MakeRgba(255, 255, 255, 50));
  // No caption: the shop, the shrine and the hub write over these pictures,
  // and the message window covers the bottom. A figure's silhouette on the
  // horizon, its place set by the seed, tells scenes apart in the gallery.
  const int cx = w * (20 + int(seed * 7 % 60)) / 100;
  const int r = std::max(3, h / 24);
  BlendBox(p, Box{cx - r, band - 2 * r, 2 * r, 2 * r + h / 12}, MakeRgba(40, 30, 60, 50));
  FillCircle(p, cx, band - 3 * r, r * 3 / 4, MakeRgba(40, 30, 60, 50));
  if (gFullLengthAssets && w >= 800) {
    // Grain over the whole picture: a photograph's detail, and its file size.
    Lcg grain{seed * 7919u + 3};
    for (Rgba& c : p.px) {
      const int d = grain.Below(41) - 20;
      c = MakeRgba(std::clamp(c.r + d, 8, 255), std::clamp(c.g + d, 8, 255), std::clamp(c.b + d, 8, 255), c.a);
    }
  }
  return p;
}


// ---------------------------------------------------------------------------
// 4. Effect frames
// ---------------------------------------------------------------------------
struct EffectLook {
  int id;
  bool transparent;
  const char* label;
};

// How each coded effect is drawn by the game: over the table with alpha, or
// as a full opaque screen. Effects not listed (the scripts' own) are opaque.
const EffectLook kEffectLooks[] = {
    {9, false, "ステージ3 カン"},     {10, false, "ステージ2 積み込み"}, {12, false, "ステージ7 リーチ"},
    {13, false, "ステージ4 霧"},      {15, false, ""},            {16, false, "ステージ8 特殊牌"},
    {17, false, "ステージ1 アイテム役"}, {18, false, ""},            {19, true, "サイコロ"},
    {20, false, "親は 席1"},          {21, false, "親は 席2"},           {22, false, "親は 席1"},
    {23, false, "親は 席2"},          {24, false, "親は 席3"},           {25, false, "親は 席4"},
    {26, false, "サイコロ (四人)"},   {27, true, "柚千里"},              {28, true, "ツモ"},
    {29, true, "ロン"},               {30, true, "柚螢子"},              {31, true, "星宮日向子"},
    {32, true, "綾瀬紗織"},           {33, true, "加賀見舞花"},          {34, true, "佐々木七海"},
    {36, true, "久遠寺彩香"},         {37, true, "シャルロッテ"},        {38, true, "シナモ"},
    {39, true, "御影環"},             {41, false, ""},            {50, true, "小野寺澪"},
    {51, false, "番外2 鳴き"},        {52, true, "花水木すずな"},        {53, false, "番外1 リーチ"},
    {54, true, "ミズホ"},             {55, false, "番外3 演出"},         {56, true, "ヤヨイ"},
    {57, false, "番外4 河和了"},
};

// A die face with its pips, as a player knows dice.
void DieWithPips(Picture& p, Box b, int face) {
  static const int kPips[7][6][2] = {
      {}, {{1, 1}}, {{0, 0}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}},
      {{0, 0}, {2, 0}, {0, 2}, {2, 2}}, {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
      {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}}};
  Panel(p, b, MakeRgba(250, 250, 245), MakeRgba(120, 120, 120), b.w / 6);
  for (int i = 0; i < face; ++i) {
    const int px = b.x + b.w / 4 + kPips[face][i][0] * b.w / 4;
    const int py = b.y + b.h / 4 + kPips[face][i][1] * b.h / 4;
    FillCircle(p, px, py, face == 1 ? b.w / 7 : b.w / 11, face == 1 ? MakeRgba(200, 20, 20) : MakeRgba(20, 20, 30));
  }
}

// The dice effects: 19 the two-seat roll over the table, 26 the four-seat
// roll (a whole screen), 20 to 25 the screen that names the dealer. The
// game draws the two dice as they fell at (100, 100) and (160, 100) over
// each frame, and the first dora indicator later: the frames leave those
// places clear and name them.
bool IsDiceEffect(int id) { return id >= 19 && id <= 26; }

Picture DiceFrame(int id, int frame, int frames) {
  const bool rolling = id == 19 || id == 26;
  Picture p = MakePicture(800, 600, id != 19 ? false : true);
  if (id != 19) {
    VerticalGradient(p, Box{0, 0, 800, 600}, MakeRgba(40, 120, 80), MakeRgba(20, 70, 50));
    Panel(p, Box{84, 76, 122, 70}, MakeRgba(30, 60, 40), MakeRgba(230, 210, 160), 8);
    DrawLabel(p, Box{84, 50, 122, 24}, "出目", 20, kWhite, ALIGN_CENTRE, kShadow);
  }
  if (rolling) {
    // Opaque: the roll draws each frame over the last without a clear.
    FillBox(p, Box{200, 180, 400, 240}, MakeRgba(20, 24, 50, 255));
    for (int d = 0; d < 2; ++d) {
      const int face = (frame * (d + 2) + d) % 6 + 1;
      DieWithPips(p, Box{290 + d * 120 + (frame % 3) * 4, 230 + (frame % 5) * 6, 90, 90}, face);
    }
    DrawLabel(p, Box{200, 360, 400, 40}, "サイコロで親を決めています", 28, kWhite, ALIGN_CENTRE, kShadow);
    return p;
  }
  // 20 and 22: seat 1 deals; 21 and 23 to 25: seats 2, 2, 3, 4.
  const int seat = id == 20 || id == 22 ? 1 : id == 21 || id == 23 ? 2 : id - 21;
  const std::string who = seat == 1 ? "親はあなた（席1）" : "親は席" + Num(seat);
  const int a = std::min(255, 80 + frame * 180 / std::max(1, frames - 1));
  DrawLabel(p, Box{60, 170, 680, 90}, who, 64, MakeRgba(255, 240, 160, a), ALIGN_CENTRE, MakeRgba(60, 30, 0, a));
  DrawLabel(p, Box{60, 400, 680, 36}, "出目の合計で親が決まります", 26, kWhite, ALIGN_CENTRE, kShadow);
  return p;
}

EffectLook LookOf(int id) {
  for (const EffectLook& e : kEffectLooks)
    if (e.id == id) return e;
  return EffectLook{id, false, nullptr};
}

// A soft glint that crosses a box over the frames: it moves every frame, so
// an effect visibly plays from its first frame to its last.
void Glint(Picture& p, Box b, int frame, int frames) {
  const int x = b.x + (frames > 1 ? frame * (b.w - 60) / (frames - 1) : (b.w - 60) / 2);
  for (int i = 0; i < 60; ++i) {
    const int a = 70 - std::abs(i - 30) * 2;
    BlendBox(p, Box{x + i, b.y, 1, b.h}, MakeRgba(255, 255, 255, a));
  }
}

// Frame k of an effect: its title stays put and a glint sweeps across, so
// frames differ visibly (a test tells them apart) without any counter.
Picture EffectFrame(int id, int frame, int frames) {
  if (IsDiceEffect(id)) return DiceFrame(id, frame, frames);
  EffectLook look = LookOf(id);
  // The scripts' own effects have no title a player would know them by:
  // they show colour and movement alone.
  std::string label = look.label ? look.label : "";
  if (id == 28 || id == 29) {   // the words, drawn at y 100
    Picture p = MakePicture(800, 300, true);
    int a = std::min(255, 60 + frame * 20);
    BlendBox(p, Box{0, 100, 800, 100}, MakeRgba(200, 30, 30, a / 2));
    Glint(p, Box{0, 100, 800, 100}, frame, frames);
    DrawLabel(p, Box{0, 90, 800, 120}, label, 110, MakeRgba(255, 240, 80, a), ALIGN_CENTRE,
              MakeRgba(120, 0, 0, a));
    return p;
  }
  if (look.transparent) {
    Picture p = MakePicture(800, 600, true);
    if (id == 19) {   // dice over the table
      BlendBox(p, Box{250, 200, 300, 200}, MakeRgba(20, 20, 50, 120));
      for (int d = 0; d < 2; ++d) {
        int face = (frame * (d + 2) + d) % 6 + 1;
        Box b{300 + d * 110, 250 + (frame % 5) * 4, 90, 90};
        Panel(p, b, MakeRgba(250, 250, 245), MakeRgba(120, 120, 120), 12);
        DrawLabel(p, b, Num(face), 64, face == 1 ? MakeRgba(200, 20, 20) : MakeRgba(20, 20, 30));
      }
      return p;
    }
    // Win cut-in: a slanted ribbon slides in under the portrait's name, then
    // a glint crosses it; the name stays in place so every frame shows it.
    int x0 = -600 + std::min(frame, 6) * 100;
    Rgba ribbon = SeedColour(uint32_t(id) * 17, 200);
    ribbon.a = 220;
    for (int y = 180; y < 420; ++y) BlendBox(p, Box{x0 + (420 - y) / 3, y, 800, 1}, ribbon);
    if (frame >= 6) Glint(p, Box{0, 186, 800, 228}, frame - 6, frames - 6);
    FillCircle(p, x0 + 660, 300, 100, MakeRgba(250, 226, 206, 255));
    FillBox(p, Box{x0 + 560, 200, 200, 30}, SeedColour(uint32_t(id) * 17, 100));
    DrawLabel(p, Box{20, 240, 520, 90}, label, 72, kWhite, ALIGN_CENTRE, kShadow);
    return p;
  }
  Picture p = MakePicture(800, 600, false);
  uint32_t seed = uint32_t(id) * 23 + 7;
  VerticalGradient(p, Box{0, 0, 800, 600}, SeedColour(seed, 200), SeedColour(seed, 90));
  Glint(p, Box{0, 0, 800, 600}, frame, frames);
  if (!label.empty()) DrawLabel(p, Box{0, 200, 800, 90}, label, 72, kWhite, ALIGN_CENTRE, kShadow);
  return p;
}

std::string FrameSuffix(int k) {
  if (k == 49) return "";
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02d", k + 1);
  return buf;
}

// ---------------------------------------------------------------------------
// 5. Wipe masks and explanation pages
// ---------------------------------------------------------------------------
// Mask k of a wipe covers a growing area: bars from the left, an iris from
// the centre, or blocks in a fixed shuffled order.
std::vector<uint8_t> WipeMask(const std::string& base, int k, int frames) {
  std::vector<uint8_t> m(800 * 600, 0);
  double t = double(k + 1) / frames;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      bool on;
      if (base == "wpIR") {
        on = std::hypot(x - 400.0, y - 300.0) <= t * 500.0;
      } else if (base == "wpRB") {
        int block = (x / 80) + (y / 60) * 10;            // 100 blocks
        int order = (block * 37 + 11) % 100;             // a fixed shuffle
        on = order < int(std::ceil(t * 100));
      } else {
        on = (x % 80) < int(std::ceil(t * 80));          // bars from the left
      }
      m[size_t(y) * 800 + x] = on ? 255 : 0;
    }
  return m;
}

// The book page each title cell heads, as the viewer's text topics pair
// them (-1: a cell no topic shows).
constexpr int kTitleCellPage[18] = {22, 18, 8, 2, 0, 3, 16, 11, 21, -1, 33, -1, 10, -1, -1, 7, -1, 32};

Picture ExplanationPage(int id) {
  if (id == 13) {   // the title strip: 18 cells of 400x80, each the heading of its topic
    Picture p = MakePicture(7200, 80, true);
    for (int t = 0; t < 18; ++t) {
      Panel(p, Box{400 * t + 2, 2, 396, 76}, MakeRgba(240, 235, 220, 245), MakeRgba(120, 90, 60), 8);
      DrawLabel(p, Box{400 * t + 10, 10, 380, 60}, RulesBookHeadingSjis(kTitleCellPage[t]), 40, MakeRgba(50, 30, 20));
    }
    return p;
  }
  if (IsRulesPictureTopic(id)) return RulesTopicPicture(id);
  if (id == 14) {   // the text frame
    Picture p = MakePicture(750, 500, true);
    Panel(p, Box{0, 0, 750, 500}, MakeRgba(255, 252, 240, 215), MakeRgba(140, 110, 70), 12);
    return p;
  }
  Picture p = MakePicture(800, 600, false);
  uint32_t seed = uint32_t(id) * 31 + 9;
  VerticalGradient(p, Box{0, 0, 800, 600}, SeedColour(seed, 220), SeedColour(seed, 150));
  // The rules text pages' backdrop (15): the text frame and the title strip
  // go over it, so it carries no words of its own.
  return p;
}

// ---------------------------------------------------------------------------
// 6. Walking both catalogues
// ---------------------------------------------------------------------------
struct Walk {
  GenContext& ctx;
  std::string folder;   // "" for the base file, else the pack folder (Shift-JIS)
  int character = 0;
  std::string nameSjis;
};

void AddLine(Walk& w, const std::vector<std::string>& f) {
  const std::string& kind = f[0];
  GenContext& ctx = w.ctx;
  bool addon = !w.folder.empty();
  auto has = [&](const char* k) { return kind.find(k) != std::string::npos; };
  if (has("CR") && f.size() >= 3) {
    w.character = ToInt(f[1]);
    w.nameSjis = Utf8ToSjis(f[2]);
  }
  if (has("CP") && f.size() >= 4) {
    CharacterPose cp{w.character, ToInt(f[1]), w.nameSjis};
    std::string folder = addon ? w.folder : "Aimg\\";
    AddCharacterPose(ctx, folder, cp, Utf8ToSjis(f[2]), Utf8ToSjis(f[3]));
  }
  if ((has("BG") || has("HS")) && !addon && f.size() >= 3) {
    std::string k = has("BG") ? "BG" : "HS";
    int id = ToInt(f[1]);
    std::string file = Utf8ToSjis(f[2]);
    ctx.Add("BGimg\\" + file, [k, id](const std::string& d) { WritePicture(d, StoryPicture(k, id, 800, 600)); });
    ctx.Add("BGimg\\MG\\GM" + file,
            [k, id](const std::string& d) { WritePicture(d, StoryPicture(k, id, 160, 120)); });
  }
  if (has("XG") && addon && f.size() >= 3) {
    int id = ToInt(f[1]);
    ctx.Add(w.folder + Utf8ToSjis(f[2]),
            [id](const std::string& d) { WritePicture(d, StoryPicture("XG", id, 800, 600)); });
  }
  if (has("BM") && f.size() >= 3) {
    int id = ToInt(f[1]);
    ctx.Add((addon ? w.folder : std::string("Bgm\\")) + Utf8ToSjis(f[2]),
            [id](const std::string& d) { WriteBytes(d, MakeMusic(id)); });
  }
  if (has("SE") && f.size() >= 3) {
    int id = ToInt(f[1]);
    ctx.Add("SE\\" + Utf8ToSjis(f[2]), [id](const std::string& d) { WriteBytes(d, MakeSoundEffect(id)); });
  }
  if (has("EF") && f.size() >= 4) {
    int id = ToInt(f[1]), last = ToInt(f[2]);
    std::string base = (addon ? w.folder : std::string("EFFECT\\")) + Utf8ToSjis(f[3]);
    for (int k = 0; k <= last && k < 50; ++k)
      ctx.Add(base + FrameSuffix(k) + ".png",
              [id, k, last](const std::string& d) { WritePicture(d, EffectFrame(id, k, last + 1)); });
  }
  if (has("WI") && f.size() >= 4) {
    int last = ToInt(f[2]);
    std::string base = f[3];
    for (int k = 0; k <= last && k < 50; ++k)
      ctx.Add("WIPE\\" + Utf8ToSjis(base) + FrameSuffix(k) + ".bmp", [base, k, last](const std::string& d) {
        WriteMaskBmp(d, 800, 600, WipeMask(base, k, last + 1));
      });
  }
  if (has("ST") && !addon && f.size() >= 3) {
    int id = ToInt(f[1]);
    ctx.Add("SETU\\" + Utf8ToSjis(f[2]), [id](const std::string& d) { WritePicture(d, ExplanationPage(id)); });
  }
}

// Pack folders by the character that opens their section.
std::string PackFolder(int character) {
  switch (character) {
    case 51: return "EXCHAR\\SUZUNA\\";
    case 52: return "EXCHAR\\MIO\\";
    case 59: return "EXCHAR\\MIZUHO\\";
    case 60: return "EXCHAR\\YAYOI\\";
    default: return "";
  }
}

}  // namespace

bool AddCatalogueAssets(GenContext& ctx) {
  auto base = ReadCatalogue(ctx.dataDir + "/txt/CHARSEET.txt");
  auto addon = ReadCatalogue(ctx.dataDir + "/txt/PATCHCHAR.txt");
  if (base.empty() || addon.empty()) return false;
  Walk w{ctx, {}, 0, {}};
  for (auto& f : base) AddLine(w, f);
  Walk a{ctx, {}, 0, {}};
  for (auto& f : addon) {
    if (f[0].find("CR") != std::string::npos && f.size() >= 2) a.folder = PackFolder(ToInt(f[1]));
    if (!a.folder.empty()) AddLine(a, f);
  }
  // Pack 5 has no catalogue lines: its probe picture alone marks it installed.
  CharacterPose juri{61, 4, "ジュリ"};
  ctx.Add("EXCHAR\\JURI\\yayo1.png", [juri](const std::string& d) { WritePicture(d, Standing(juri)); });
  return true;
}
