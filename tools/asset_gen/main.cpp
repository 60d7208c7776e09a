// asset_gen: writes the complete stand-in asset set into a game folder.
//
//   asset_gen --data <data dir> --out <game folder> [--no-packs <folder>] [--stamp <file>]
//
// --no-packs lays out a second game folder with the same assets but without
// the add-on pack folders (hard links, so it costs no space). The stamp file
// lists every written game path, with the run time and the set size.
#include <atomic>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "tools/asset_gen/asset_gen.h"

namespace fs = std::filesystem;

namespace {
std::set<std::string> gAdded;
}

void GenContext::Add(std::string sjisGamePath, std::function<void(const std::string&)> make) {
  // Two records may name one file (an image id pair, a shared sound): write it once.
  if (!gAdded.insert(sjisGamePath).second) return;
  std::string disk = DiskPath(outDir, sjisGamePath);
  written.push_back(sjisGamePath);
  jobs.push_back([disk, make = std::move(make)] { make(disk); });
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
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--data") dataDir = argv[i + 1];
    else if (a == "--out") outDir = argv[i + 1];
    else if (a == "--no-packs") noPacksDir = argv[i + 1];
    else if (a == "--stamp") stamp = argv[i + 1];
  }
  if (dataDir.empty() || outDir.empty()) {
    std::fprintf(stderr, "usage: asset_gen --data <dir> --out <dir> [--no-packs <dir>] [--stamp <file>]\n");
    return 2;
  }
  double start = NowSeconds();
  outDir = fs::absolute(outDir).string();
  if (!StartTextDrawing()) {
    std::fprintf(stderr, "asset_gen: the kit's text drawing did not start (no Japanese font?)\n");
    return 1;
  }
  GenContext ctx;
  ctx.outDir = outDir;
  ctx.dataDir = dataDir;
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
  std::printf("asset_gen: %zu files, %.1f MB, %.1f s\n", ctx.written.size(), bytes / 1048576.0, seconds);
  if (!stamp.empty()) {
    std::ofstream out(stamp, std::ios::binary);
    out << "# files " << ctx.written.size() << " bytes " << bytes << " seconds " << seconds << "\n";
    for (const std::string& p : ctx.written) out << SjisToUtf8(p) << "\n";
  }
  return 0;
}
