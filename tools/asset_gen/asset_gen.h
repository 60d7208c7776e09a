// The stand-in asset generator: shared records and helpers.
//
// Sections:
//   1. Colours and pictures
//   2. Drawing
//   3. Text (through the kit's own font drawing)
//   4. Picture files
//   5. Jobs and output folders
//   6. The generators of each asset family
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// 1. Colours and pictures
// ---------------------------------------------------------------------------
struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

constexpr Rgba MakeRgba(int r, int g, int b, int a = 255) {
  return Rgba{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
}

// A small fixed generator: the same sequence everywhere.
struct Lcg {
  uint32_t s;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  int Below(int n) { return int((Next() >> 8) % uint32_t(n)); }
};

// Pictures without alpha never hold pure black: the kit reads it as the
// transparent colour. WritePicture lifts any (0,0,0) to (8,8,8) for them.
struct Picture {
  int w = 0, h = 0;
  bool hasAlpha = true;
  std::vector<Rgba> px;
};

Picture MakePicture(int w, int h, bool hasAlpha, Rgba fill = MakeRgba(0, 0, 0, 0));

// ---------------------------------------------------------------------------
// 2. Drawing (all clipped to the picture)
// ---------------------------------------------------------------------------
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

void FillBox(Picture& p, Box b, Rgba c);               // replaces pixels
void BlendBox(Picture& p, Box b, Rgba c);              // source-over
void BlendPixel(Picture& p, int x, int y, Rgba c, int coverage = 255);
void VerticalGradient(Picture& p, Box b, Rgba top, Rgba bottom);
void Outline(Picture& p, Box b, int thickness, Rgba c);
void FillCircle(Picture& p, int cx, int cy, int radius, Rgba c);
// A rounded, bordered panel: fill, border, corners cut to transparent.
void Panel(Picture& p, Box b, Rgba fill, Rgba border, int radius = 6);
void CopyInto(Picture& dst, int dx, int dy, const Picture& src);
Picture Rotate90(const Picture& src, bool clockwise);
Picture Rotate180(const Picture& src);
// A calm colour chosen from a seed, for tinting pictures apart.
Rgba SeedColour(uint32_t seed, int lightness);

// ---------------------------------------------------------------------------
// 3. Text. Labels are Shift-JIS, as the kit draws them.
// ---------------------------------------------------------------------------
// Grey coverage of a label's ink, cropped to the ink's bounding box.
struct TextInk {
  int w = 0, h = 0;
  std::vector<uint8_t> coverage;
  bool clipped = false;   // ran past the back screen's right edge: wider than w says
};

bool StartTextDrawing();                  // opens the kit headless; false when no font
void StopTextDrawing();
const TextInk& InkOf(std::string_view sjis, int size);   // cached; thread-safe

enum TextAlign { ALIGN_LEFT, ALIGN_CENTRE };
// Draws at the largest size up to maxSize that fits the box; returns the size used.
int DrawLabel(Picture& p, Box b, std::string_view sjis, int maxSize, Rgba colour,
              TextAlign align = ALIGN_CENTRE, Rgba edge = MakeRgba(0, 0, 0, 0));

// ---------------------------------------------------------------------------
// 4. Picture files (the format follows the extension: .png, .jpg, .bmp)
// ---------------------------------------------------------------------------
void WritePicture(const std::string& diskPath, Picture p);
// An 8-bit grey BMP: the kit reads its blue channel as the mask byte.
void WriteMaskBmp(const std::string& diskPath, int w, int h, const std::vector<uint8_t>& mask);
void WriteBytes(const std::string& diskPath, const std::vector<unsigned char>& bytes);

// Shift-JIS game text to UTF-8 disk names and back (iconv "CP932").
std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);
// A game path ("Simg\戻る.png", Shift-JIS) to a disk path under the output folder.
std::string DiskPath(const std::string& root, std::string_view sjisGamePath);

// ---------------------------------------------------------------------------
// 5. Jobs and output folders
// ---------------------------------------------------------------------------
using Job = std::function<void()>;

struct GenContext {
  std::string outDir;                 // the game folder being filled
  std::string dataDir;                // data/ of the source tree (catalogues, UTF-8)
  std::vector<Job> jobs;              // run in parallel afterwards
  std::vector<std::string> written;   // game paths (Shift-JIS) of every file, for the listing
  void Add(std::string sjisGamePath, std::function<void(const std::string& diskPath)> make);
};

// ---------------------------------------------------------------------------
// 6. The generators of each asset family
// ---------------------------------------------------------------------------
// Tile faces (tiles.cpp): the upright face of a tile code, any size.
enum TileLook { TILE_PLAIN, TILE_CALLED, TILE_MARK150, TILE_SPECIAL, TILE_RED_FIVE };
Picture TileFace(int code, int w, int h, TileLook look);
Picture TileBack(int w, int h);

// --full-length: every music track about three minutes long and every story
// background a detailed full-size picture, as a player's own asset folder
// would hold, so that the memory of streamed and decoded assets shows.
extern bool gFullLengthAssets;

void AddInterfacePictures(GenContext& ctx);     // Simg\ (interface_pictures.cpp)
void AddTileSheets(GenContext& ctx);            // Simg\ tile sheets (tiles.cpp)
bool AddCatalogueAssets(GenContext& ctx);       // everything the catalogues name (catalogue_assets.cpp)
void AddMovies(GenContext& ctx);                // the two movies (sounds_and_movies.cpp)
// Music and sounds for catalogue ids (sounds_and_movies.cpp).
std::vector<unsigned char> MakeMusic(int id);
std::vector<unsigned char> MakeSoundEffect(int id);

// The rules viewer's topics (rules_pictures.cpp): book headings read from
// data/txt/tsetu.txt before the jobs run, the picture topics' titles and
// their pictures.
void ReadRulesBookHeadings(const std::string& dataDir);
std::string RulesBookHeadingSjis(int page);
std::string RulesPictureTopicSjis(int id);
bool IsRulesPictureTopic(int id);
Picture RulesTopicPicture(int id);

// Interface picture table (interface_pictures.cpp), also read by the tests.
struct InterfacePictureInfo {
  int id;
  const char* file;   // Shift-JIS, under "Simg\"
  int w, h;
};
const std::vector<InterfacePictureInfo>& InterfacePictureTable();
