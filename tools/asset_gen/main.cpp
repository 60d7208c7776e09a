// asset_gen: writes the complete stand-in asset set into a game folder.
//
//   asset_gen --data <data dir> --out <game folder> [--no-packs <folder>] [--stamp <file>] [--full-length]
//
// --no-packs lays out a second game folder with the same assets but without
// the add-on pack folders (hard links, so it costs no space). The stamp file
// lists every game path with the hash of the file it holds, plus the run
// time and the set size. --full-length makes the longer, heavier set the
// memory benchmark measures (see asset_gen.h).
//
// A player's own files dropped into the game folder replace the stand-ins,
// so a later run keeps them: a file whose bytes are no longer those the last
// run wrote (by the stamp) is left alone. Without a stamp everything is
// written afresh.
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "tools/asset_gen/asset_gen.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> gAdded;
std::map<std::string, std::string> gLastHashes;   // game path (UTF-8) -> hash the last run wrote
std::mutex gResultLock;
std::map<std::string, std::string> gHashes;       // game path (UTF-8) -> hash now on disk
std::atomic<int> gKept{0};

// FNV-1a over the file: enough to tell our bytes from someone else's.
std::string FileHash(const std::string& diskPath) {
  std::ifstream in(diskPath, std::ios::binary);
  if (!in) return "";
  uint64_t h = 1469598103934665603ull;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i) {
      h ^= static_cast<unsigned char>(buf[i]);
      h *= 1099511628211ull;
    }
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

void ReadLastStamp(const std::string& stamp) {
  std::ifstream in(stamp, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t space = line.find(' ');
    if (space != std::string::npos) gLastHashes[line.substr(space + 1)] = line.substr(0, space);
  }
}

}  // namespace

bool gFullLengthAssets = false;

void GenContext::Add(std::string sjisGamePath, std::function<void(const std::string&)> make) {
  // Two records may name one file (an image id pair, a shared sound): write it once.
  if (!gAdded.insert(sjisGamePath).second) return;
  std::string disk = DiskPath(outDir, sjisGamePath);
  std::string key = SjisToUtf8(sjisGamePath);
  written.push_back(sjisGamePath);
  bool hadStamp = !gLastHashes.empty();
  jobs.push_back([disk, key, hadStamp, make = std::move(make)] {
    std::string hash;
    if (hadStamp && fs::exists(disk)) {
      auto last = gLastHashes.find(key);
      std::string now = FileHash(disk);
      if (last == gLastHashes.end() || last->second != now) {
        // Not what we wrote last time: the player's own file. Remember the
        // hash we wrote, so the next run keeps it too.
        ++gKept;
        hash = last == gLastHashes.end() ? std::string(16, '0') : last->second;
      }
    }
    if (hash.empty()) {
      make(disk);
      hash = FileHash(disk);
    }
    std::lock_guard lock(gResultLock);
    gHashes[key] = hash;
  });
}

static int RunJobs(std::vector<Job>& jobs) {
  std::atomic<size_t> next{0};
  std::atomic<int> failures{0};
  std::mutex logLock;
  auto worker = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      try {
        jobs[i]();
      } catch (const std::exception& e) {
        std::lock_guard lock(logLock);
        std::fprintf(stderr, "asset_gen: %s\n", e.what());
        ++failures;
      }
    }
  };
  unsigned n = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
  for (auto& t : threads) t.join();
  return failures;
}

// <chrono> does not build under the CP932 execution charset; the POSIX clock does.
static double NowSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

static bool IsPackPath(const std::string& sjis) { return sjis.rfind("EXCHAR\\", 0) == 0; }

int main(int argc, char** argv) {
  std::string dataDir, outDir, noPacksDir, stamp;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--full-length") {
      gFullLengthAssets = true;
      continue;
    }
    if (i + 1 >= argc) break;
    const char* value = argv[++i];
    if (a == "--data") dataDir = value;
    else if (a == "--out") outDir = value;
    else if (a == "--no-packs") noPacksDir = value;
    else if (a == "--stamp") stamp = value;
  }
  if (dataDir.empty() || outDir.empty()) {
    std::fprintf(stderr,
                 "usage: asset_gen --data <dir> --out <dir> [--no-packs <dir>] [--stamp <file>] [--full-length]\n");
    return 2;
  }
  double start = NowSeconds();
  outDir = fs::absolute(outDir).string();
  if (!stamp.empty()) ReadLastStamp(stamp);
  if (!StartTextDrawing()) {
    std::fprintf(stderr, "asset_gen: the kit's text drawing did not start (no Japanese font?)\n");
    return 1;
  }
  GenContext ctx;
  ctx.outDir = outDir;
  ctx.dataDir = dataDir;
  ReadRulesBookHeadings(dataDir);
  AddInterfacePictures(ctx);
  if (!AddCatalogueAssets(ctx)) {
    std::fprintf(stderr, "asset_gen: cannot read the catalogues under %s/txt\n", dataDir.c_str());
    return 1;
  }
  AddMovies(ctx);
  int failures = RunJobs(ctx.jobs);
  StopTextDrawing();
  if (failures) return 1;

  uintmax_t bytes = 0;
  for (const std::string& p : ctx.written) bytes += fs::file_size(DiskPath(outDir, p));

  if (!noPacksDir.empty()) {
    noPacksDir = fs::absolute(noPacksDir).string();
    fs::remove_all(DiskPath(noPacksDir, "EXCHAR"));
    for (const std::string& p : ctx.written) {
      if (IsPackPath(p)) continue;
      std::string from = DiskPath(outDir, p), to = DiskPath(noPacksDir, p);
      fs::create_directories(fs::path(to).parent_path());
      std::error_code ec;
      fs::remove(to, ec);
      fs::create_hard_link(from, to, ec);
      if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }
  }

  double seconds = NowSeconds() - start;
  std::printf("asset_gen: %zu files, %.1f MB, %.1f s", ctx.written.size(), bytes / 1048576.0, seconds);
  if (gKept) std::printf(" (%d files of the player's own kept)", gKept.load());
  std::printf("\n");
  if (!stamp.empty()) {
    std::ofstream out(stamp, std::ios::binary);
    out << "# files " << ctx.written.size() << " bytes " << bytes << " seconds " << seconds << "\n";
    for (const auto& [path, hash] : gHashes) out << hash << " " << path << "\n";
  }
  return 0;
}
