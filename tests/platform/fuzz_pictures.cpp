// Fuzz target: still pictures (PNG, JPEG, BMP) as a damaged disk or a user
// leaves them in the game folder, loaded and drawn through the kit's loader.
// The input edits one of three good generated files (or stands for the file
// itself), so the mutations reach the headers' sizes and the rows behind
// them rather than dying at the signature.
//
// Input: byte 0 picks the base (PNG, JPEG, BMP, or the input itself) and
// whether the picture is loaded deferred; bytes 1-2 cut the file to that
// fraction of 65535; the rest are 3-byte edits: a 16-bit offset (scaled to
// the file) and a byte to XOR.
//
// Memory is bounded: the address space is limited (not under the address
// sanitizer, which maps its shadow up front) and a run whose peak resident
// memory passes the bound aborts, so a header that makes the loader take
// gigabytes is a finding, not a slow run.
#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr rlim_t kAddressSpaceBytes = rlim_t{2} << 30;
constexpr long kPeakResidentKb = 640L * 1024;

std::vector<unsigned char> g_file;
std::string g_folder;
std::vector<unsigned char> g_bases[3];

int ServeFile(const char*, std::vector<unsigned char>& out) {
  out = g_file;
  return 0;
}

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
  }
  return bytes;
}

// Small pictures with some detail, so that every row filter and block differs.
void MakeBases() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 24, 18, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!s) std::abort();
  auto* px = static_cast<unsigned char*>(s->pixels);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w * 4; ++x) px[y * s->pitch + x] = static_cast<unsigned char>(x * 11 + y * 29);
  const std::string png = g_folder + "/base.png", jpg = g_folder + "/base.jpg", bmp = g_folder + "/base.bmp";
  if (IMG_SavePNG(s, png.c_str()) != 0 || IMG_SaveJPG(s, jpg.c_str(), 80) != 0 || SDL_SaveBMP(s, bmp.c_str()) != 0)
    std::abort();
  SDL_FreeSurface(s);
  g_bases[0] = ReadAll(png);
  g_bases[1] = ReadAll(jpg);
  g_bases[2] = ReadAll(bmp);
  for (const auto& b : g_bases)
    if (b.empty()) std::abort();
}

void Start() {
  if (!kAddressSanitizer) {
    rlimit limit{kAddressSpaceBytes, kAddressSpaceBytes};
    setrlimit(RLIMIT_AS, &limit);
  }
  char dir[] = "/tmp/hzfuzz-pictures-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  g_folder = dir;
  std::atexit([] {
    ShutdownKit();
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
  });
  SetGameFolder(dir);
  SetHeadlessMode(1);
  if (InitializeKit() != 0) std::abort();
  SetKitFileReader(ServeFile);
  MakeBases();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (Start(), true);
  (void)started;
  if (size < 3) return 0;
  const int base = data[0] % 4;
  g_file = base < 3 ? g_bases[base] : std::vector<unsigned char>(data + 3, data + size);
  if (base < 3) {
    const size_t keep = g_file.size() * ((data[1] << 8) | data[2]) / 65535;
    g_file.resize(std::max<size_t>(keep, 1));
    for (size_t i = 3; i + 2 < size; i += 3) {
      const size_t at = ((data[i] << 8) | data[i + 1]) * g_file.size() / 65536;
      g_file[at] ^= data[i + 2];
    }
  }

  const int picture = (data[0] & 4) ? LoadImageFileDeferred("pic\\damaged.png") : LoadImageFile("pic\\damaged.png");
  if (picture != -1) {
    DrawImage(0, 0, picture, 1);
    DrawImageStretched(10, 10, 130, 100, picture, 0);
    ReleaseImage(picture);
  }
  rusage use{};
  if (getrusage(RUSAGE_SELF, &use) == 0 && use.ru_maxrss > kPeakResidentKb) {
    std::fprintf(stderr, "peak resident memory %ld kB passed the bound of %ld kB\n", use.ru_maxrss, kPeakResidentKb);
    std::abort();
  }
  return 0;
}
