// The rules viewer's stand-ins: what each topic button, title cell and
// picture topic is about, in our own words and drawings, so a newcomer who
// opens the rules book finds a topic by its name and a picture that shows
// something.
//
// Sections:
//   1. Topic names (text topics take their book page's own heading)
//   2. Drawing helpers
//   3. The picture topics
#include <algorithm>
#include <fstream>

#include "tools/asset_gen/asset_gen.h"

namespace {

// The title band's text colour; the title is drawn over the darker panel fill.
const Rgba kWhite = MakeRgba(255, 255, 255);
const Rgba kInk = MakeRgba(40, 30, 20);
// Its non-zero alpha makes DrawLabel draw this colour one pixel around each glyph as an outline,
// and reserves 2 pixels of padding when fitting the text.
const Rgba kShadow = MakeRgba(20, 20, 40, 200);

// ---------------------------------------------------------------------------
// 1. Topic names
// ---------------------------------------------------------------------------
// The picture topics the viewer shows whole-screen, by explanation page id.
struct PictureTopic {
  // The explanation page id. RulesPictureTopicSjis matches it, and the switch in RulesTopicPicture
  // uses the same ids.
  int id;
  const char* title;
};
// Lookup is a linear scan, so the entries need no order. An id absent here is a text topic and
// takes its heading from the book instead.
constexpr PictureTopic kPictureTopics[] = {
    {11, "一局の流れ（図）"}, {9, "牌の一覧（図）"},     {10, "面子と雀頭（図）"}, {16, "和了の形（図）"},
    {17, "鳴きの形（図）"},   {18, "点数の目安（図）"}, {19, "席と風（図）"},
};

// Indexed by page number. A page with no heading line holds an empty string, so later pages keep
// their index.
std::vector<std::string> gBookHeadings;  // UTF-8, one per book page

}  // namespace

// The book cuts pages at PC and PJ lines; each page opens with its heading.
void ReadRulesBookHeadings(const std::string& dataDir) {
  // Cleared first, so a second call replaces the headings instead of appending to them.
  gBookHeadings.clear();
  std::ifstream in(dataDir + "/txt/tsetu.txt", std::ios::binary);
  std::string line;
  bool wantHeading = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The first comma-separated field, or the whole line when there is no comma.
    const std::string first = line.substr(0, line.find(','));
    // A PC or PJ line ends a page. If no heading was found since the last cut, an empty one is
    // pushed. For example, the lines PC, "Title,x", body, PJ, PC, Next give {"", "Title", "",
    // "Next"}.
    if (first.find("PC") != std::string::npos || first.find("PJ") != std::string::npos) {
      if (wantHeading) gBookHeadings.emplace_back();
      wantHeading = true;
      continue;
    }
    // Lines whose first field is empty or contains "ed" never become a heading.
    if (first.find("ed") != std::string::npos || first.empty()) continue;
    if (wantHeading) {
      gBookHeadings.push_back(first);
      wantHeading = false;
    }
  }
}

std::string RulesBookHeadingSjis(int page) {
  // An unknown page, including every page when the book file could not be read, gives an empty
  // heading.
  if (page < 0 || page >= int(gBookHeadings.size())) return "";
  return Utf8ToSjis(gBookHeadings[size_t(page)]);
}

std::string RulesPictureTopicSjis(int id) {
  for (const PictureTopic& t : kPictureTopics)
    if (t.id == id) return t.title;
  return "";
}

// An id is a picture topic only if it has a non-empty title in kPictureTopics.
bool IsRulesPictureTopic(int id) { return !RulesPictureTopicSjis(id).empty(); }

namespace {

// ---------------------------------------------------------------------------
// 2. Drawing helpers
// ---------------------------------------------------------------------------
constexpr int kTileW = 40, kTileH = 57;

// A row of tiles; a 0 leaves a gap of `gap` pixels between groups.
void Tiles(Picture& p, int x, int y, const std::vector<int>& codes, int gap = 0) {
  for (int code : codes) {
    if (code != 0) CopyInto(p, x, y, TileFace(code, kTileW, kTileH, TILE_PLAIN));
    // Tiles abut with no gap, and a 0 only moves x. With gap 14, {1,2,3,0,14} from x=40 puts tiles
    // at 40, 80 and 120, then the next one at 174.
    x += code == 0 ? gap : kTileW;
  }
}

// Literals here are Shift-JIS already (the sources compile to CP932).
void Caption(Picture& p, Box b, const std::string& sjis, int size = 24, TextAlign align = ALIGN_LEFT) {
  DrawLabel(p, b, sjis, size, kInk, align);
}

void Arrow(Picture& p, int x, int y) {
  // The shaft is 24 wide and 8 tall, centred on y+12.
  FillBox(p, Box{x, y + 8, 24, 8}, MakeRgba(150, 110, 60));
  // The head is 12 one-pixel columns. Column i starts at y+i and is 24-2i tall, so it narrows from
  // 24 to 2 around the same centre.
  for (int i = 0; i < 12; ++i) FillBox(p, Box{x + 24 + i, y + i, 1, 24 - 2 * i}, MakeRgba(150, 110, 60));
}

Picture Card(const std::string& titleSjis) {
  Picture p = MakePicture(800, 600, false);
  VerticalGradient(p, Box{0, 0, 800, 600}, MakeRgba(250, 244, 226), MakeRgba(226, 214, 186));
  Panel(p, Box{20, 16, 760, 72}, MakeRgba(120, 70, 40), MakeRgba(240, 220, 170), 12);
  // DrawLabel shrinks the 44-pixel title until it fits the 740-by-60 box.
  DrawLabel(p, Box{30, 22, 740, 60}, titleSjis, 44, kWhite, ALIGN_CENTRE, kShadow);
  // The viewer's back button stands at the bottom right.
  Caption(p, Box{30, 560, 600, 28}, "右下の「戻る」でメニューに戻ります", 20);
  return p;
}

// ---------------------------------------------------------------------------
// 3. The picture topics
// ---------------------------------------------------------------------------
void FlowPage(Picture& p) {
  const char* steps[] = {"配牌 13枚", "山から1枚ツモ", "1枚捨てる", "次の人の番"};
  for (int i = 0; i < 4; ++i) {
    Panel(p, Box{30 + 190 * i, 140, 150, 80}, MakeRgba(255, 252, 240), MakeRgba(150, 110, 60), 10);
    Caption(p, Box{36 + 190 * i, 160, 138, 40}, steps[i], 24, ALIGN_CENTRE);
    // Arrows go only between panels. Each panel ends at 180+190i, and the 36-pixel arrow fills the
    // 40-pixel gap from 184+190i.
    if (i < 3) Arrow(p, 184 + 190 * i, 168);
  }
  Caption(p, Box{40, 250, 720, 34}, "ツモと打牌をくり返し、14枚で形ができたら和了（あがり）", 26);
  Tiles(p, 40, 300, {1, 2, 3, 14, 15, 16, 27, 28, 29, 35, 35, 35, 5, 0, 5}, 14);
  Caption(p, Box{40, 370, 720, 30}, "誰も和了らずに山がなくなると流局", 24);
  Caption(p, Box{40, 420, 720, 30}, "8局を終えると対局の終わり。持ち点で順位が決まります", 24);
}

void TileListPage(Picture& p) {
  struct RowOf { const char* name; int first; };
  const RowOf rows[] = {{"萬子", 1}, {"索子", 11}, {"筒子", 21}};
  for (int r = 0; r < 3; ++r) {
    Caption(p, Box{30, 120 + 95 * r + 14, 80, 30}, rows[r].name, 26);
    // The tiles are 44 apart, 4 pixels more than a tile's width. Each suit row is 95 pixels below
    // the last, with its name 14 pixels lower.
    for (int k = 0; k < 9; ++k) CopyInto(p, 120 + 44 * k, 120 + 95 * r, TileFace(rows[r].first + k, kTileW, kTileH, TILE_PLAIN));
  }
  Caption(p, Box{30, 120 + 95 * 3 + 14, 80, 30}, "字牌", 26);
  int x = 120;
  // The seven odd codes 31 to 43 fill a fourth row, below the three suit rows.
  for (int code = 31; code <= 43; code += 2) {
    CopyInto(p, x, 120 + 95 * 3, TileFace(code, kTileW, kTileH, TILE_PLAIN));
    x += 44;
  }
  Caption(p, Box{30, 500, 740, 30}, "どの牌も4枚ずつ、全部で136枚", 24);
}

void MeldPage(Picture& p) {
  Caption(p, Box{40, 120, 200, 30}, "順子（シュンツ）", 26);
  Tiles(p, 60, 156, {2, 3, 4});
  Caption(p, Box{220, 170, 520, 30}, "同じ種類の数牌が3つ続いたもの", 22);
  Caption(p, Box{40, 230, 200, 30}, "刻子（コーツ）", 26);
  Tiles(p, 60, 266, {25, 25, 25});
  Caption(p, Box{220, 280, 520, 30}, "同じ牌が3枚", 22);
  Caption(p, Box{40, 340, 200, 30}, "槓子（カンツ）", 26);
  Tiles(p, 60, 376, {39, 39, 39, 39});
  Caption(p, Box{260, 390, 480, 30}, "同じ牌が4枚（カンをすると）", 22);
  Caption(p, Box{40, 450, 200, 30}, "雀頭（ジャントウ）", 26);
  Tiles(p, 60, 486, {17, 17});
  Caption(p, Box{220, 500, 520, 30}, "同じ牌が2枚。和了の形に一組", 22);
}

void WinShapePage(Picture& p) {
  Caption(p, Box{40, 120, 720, 34}, "面子4つと雀頭1つ、14枚で和了の形", 28);
  Tiles(p, 40, 180, {1, 2, 3, 0, 14, 15, 16, 0, 27, 28, 29, 0, 33, 33, 33, 0, 41, 41}, 14);
  const char* labels[] = {"順子", "順子", "順子", "刻子", "雀頭"};
  // The label pitch of 134 is one three-tile group (120) plus the 14-pixel gap, so each label sits
  // under its group. The fifth label sits under the two-tile pair.
  for (int i = 0; i < 5; ++i) Caption(p, Box{40 + 134 * i, 246, 120, 28}, labels[i], 22, ALIGN_CENTRE);
  Caption(p, Box{40, 310, 720, 34}, "特別な形：七対子（対子が7つ）", 28);
  // Seven pairs with 10-pixel gaps.
  Tiles(p, 40, 360, {2, 2, 0, 8, 8, 0, 13, 13, 0, 19, 19, 0, 22, 22, 0, 31, 31, 0, 43, 43}, 10);
  Caption(p, Box{40, 440, 720, 30}, "形ができても、役がひとつもなければ和了れません", 24);
}

void CallPage(Picture& p) {
  struct Call { const char* word; const char* how; std::vector<int> tiles; };
  const Call calls[] = {{"ポン", "誰の捨て牌でも、同じ牌2枚と合わせて刻子", {7, 7, 7}},
                        {"チー", "左の人の捨て牌だけ、2枚と合わせて順子", {23, 24, 25}},
                        {"カン", "同じ牌4枚をそろえて槓子。もう1枚引く", {35, 35, 35, 35}}};
  for (int i = 0; i < 3; ++i) {
    // Each call takes a 140-pixel band: a badge and tiles at the top, and the explanation at y+72.
    const int y = 120 + 140 * i;
    Panel(p, Box{30, y, 120, 70}, MakeRgba(200, 60, 40), MakeRgba(250, 220, 160), 10);
    DrawLabel(p, Box{34, y + 6, 112, 58}, calls[i].word, 40, kWhite, ALIGN_CENTRE, kShadow);
    int x = 170;
    for (int code : calls[i].tiles) {
      // The tiles abut from x=170, beside the 120-wide badge that starts at x=30.
      CopyInto(p, x, y + 6, TileFace(code, kTileW, kTileH, TILE_PLAIN));
      x += kTileW;
    }
    Caption(p, Box{170, y + 72, 600, 30}, calls[i].how, 22);
  }
  Caption(p, Box{30, 530, 740, 28}, "鳴くと門前（メンゼン）ではなくなり、リーチができません", 22);
}

void PointsPage(Picture& p) {
  struct Line { const char* han; const char* name; const char* points; };
  const Line lines[] = {{"5飜", "満貫", "8000点"},         {"6・7飜", "跳満", "12000点"},
                        {"8〜10飜", "倍満", "16000点"},    {"11・12飜", "三倍満", "24000点"},
                        {"13飜以上", "役満", "32000点"}};
  Caption(p, Box{40, 110, 720, 30}, "飜が多いほど点数は大きくなります（子の和了）", 24);
  for (int i = 0; i < 5; ++i) {
    const int y = 160 + 66 * i;
    // The fill alternates by row parity to make a striped table.
    Panel(p, Box{80, y, 640, 56}, i % 2 ? MakeRgba(250, 246, 232) : MakeRgba(240, 230, 205), MakeRgba(150, 110, 60), 8);
    Caption(p, Box{100, y + 12, 180, 34}, lines[i].han, 28);
    Caption(p, Box{300, y + 12, 180, 34}, lines[i].name, 28);
    Caption(p, Box{500, y + 12, 200, 34}, lines[i].points, 28);
  }
  Caption(p, Box{40, 510, 720, 30}, "4飜までは符と飜から計算します。親はおよそ1.5倍", 24);
}

void SeatsPage(Picture& p) {
  // The table from above: seat 1 (you) at the bottom, the turn goes to the right.
  Panel(p, Box{250, 130, 300, 300}, MakeRgba(40, 120, 80), MakeRgba(230, 210, 160), 16);
  struct Seat { const char* wind; const char* who; int x, y; };
  const Seat seats[] = {{"東", "席1（あなた）", 340, 440}, {"南", "席2", 560, 250},
                        {"西", "席3", 340, 80}, {"北", "席4", 130, 250}};
  for (const Seat& s : seats) {
    Panel(p, Box{s.x, s.y, 120, 44}, MakeRgba(255, 252, 240), MakeRgba(150, 110, 60), 8);
    // The wind and the seat name share one centred caption.
    Caption(p, Box{s.x + 4, s.y + 6, 112, 32}, std::string(s.wind) + " " + s.who, 20, ALIGN_CENTRE);
  }
  DrawLabel(p, Box{300, 240, 200, 80}, "反時計回り", 30, kWhite, ALIGN_CENTRE, kShadow);
  Caption(p, Box{40, 500, 720, 30}, "親が東。順番は東→南→西→北。二人打ちは席1と席2だけ", 22);
}

}  // namespace

Picture RulesTopicPicture(int id) {
  // An id with no picture topic still gets the card, with an empty title and only the back-button
  // hint.
  Picture p = Card(RulesPictureTopicSjis(id));
  switch (id) {
    case 11: FlowPage(p); break;
    case 9: TileListPage(p); break;
    case 10: MeldPage(p); break;
    case 16: WinShapePage(p); break;
    case 17: CallPage(p); break;
    case 18: PointsPage(p); break;
    case 19: SeatsPage(p); break;
    // Any other id leaves the card without a picture.
    default: break;
  }
  return p;
}
