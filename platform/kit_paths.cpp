// kit_paths.cpp - the path mapper, game files, the log and Shift-JIS helpers.
//
// Game paths use '\', any letter case and Shift-JIS names; on disk names are
// UTF-8 and case-sensitive. Every file the game or the kit touches goes
// through MapGamePath.
//
// Index
//   1. Shift-JIS conversions (iconv CP932)
//   2. Game folder and the mapper
//   3. Game files (open, read, list, rename, the kit's reader hook)
//   4. Log
//   5. Shift-JIS string helpers
#include <dirent.h>
#include <iconv.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/kit.h"
#include "platform/kit_internal.h"

namespace {

std::string g_gameFolder;                 // absolute, no trailing '/'
// Taken from the working folder at the first look when none was set; a
// helper thread mapping paths may be the first to look.
std::mutex g_gameFolderLock;
int (*g_fileReader)(const char*, std::vector<unsigned char>&) = nullptr;
int (*g_headReader)(const char*, size_t, std::vector<unsigned char>&, size_t&) = nullptr;
// Log lines may come from the kit's workers (a file that fails to read
// while it is read ahead): one line is written at a time.
std::mutex g_logLock;
bool g_logToFile = true;                  // SetLogFileWriting
bool g_logStarted = false;                // the first line of a run (or after SetGameFolder) starts a fresh log

// One converter per direction and thread; iconv keeps shift state per handle.
struct Converter {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  Converter(const char* to, const char* from) { cd = iconv_open(to, from); }
  ~Converter() { if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd); }
};

int Convert(iconv_t cd, std::string_view in, std::string& out) {
  out.clear();
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.resize(in.size() * 4 + 8);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
    out.clear();
    return -1;
  }
  out.resize(out.size() - dstLeft);
  return 0;
}

bool AsciiCaseEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// Folder listings, kept while the folder stays unchanged: a name that is not
// on the disk as written (archive probes, "_a" companions, names in another
// letter case) would otherwise read the whole folder at every look-up. Any
// change to a folder's names moves its change time on; a listing taken while
// that time is still within the file system's time-stamp step of the clock
// is not kept, since a change in the same step would not move it.
struct FolderListing {
  dev_t device;
  ino_t inode;
  timespec changed;
  std::vector<std::string> names;          // byte order
};
std::unordered_map<std::string, FolderListing> g_listings;
// A helper thread may list a folder ahead (ListGameFolderAhead) while the
// game's thread looks names up: the lock guards the listings kept and the
// folders being listed, and a look-up in a folder being listed waits for it.
std::mutex g_listingsLock;
std::condition_variable g_listingDone;
std::unordered_set<std::string> g_listingUnderWay;
constexpr long kTimeStampStepNs = 100'000'000;

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SettledLongAgo(const timespec& changed) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const long long ns = (static_cast<long long>(now.tv_sec) - changed.tv_sec) * 1'000'000'000LL +
                       (now.tv_nsec - changed.tv_nsec);
  return ns > kTimeStampStepNs;
}

// Called with g_listingsLock held (in `hold`), which it lets go while it
// reads the folder; what it returns is valid while the lock is held.
const std::vector<std::string>* ListFolder(const std::string& dir, std::vector<std::string>& scratch,
                                           std::unique_lock<std::mutex>& hold) {
  g_listingDone.wait(hold, [&dir] { return g_listingUnderWay.count(dir) == 0; });
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto it = g_listings.find(dir);
  if (it != g_listings.end() && it->second.device == st.st_dev && it->second.inode == st.st_ino &&
      SameTime(it->second.changed, st.st_ctim))
    return &it->second.names;
  g_listingUnderWay.insert(dir);
  hold.unlock();
  scratch.clear();
  DIR* d = opendir(dir.c_str());
  if (d) {
    while (dirent* e = readdir(d)) {
      std::string_view name = e->d_name;
      if (name != "." && name != "..") scratch.emplace_back(name);
    }
    closedir(d);
    std::sort(scratch.begin(), scratch.end());
  }
  hold.lock();
  g_listingUnderWay.erase(dir);
  g_listingDone.notify_all();
  if (!d) return nullptr;
  it = g_listings.find(dir);
  if (!SettledLongAgo(st.st_ctim)) {
    if (it != g_listings.end()) g_listings.erase(it);
    return &scratch;
  }
  FolderListing& kept = g_listings[dir];
  kept = FolderListing{st.st_dev, st.st_ino, st.st_ctim, std::move(scratch)};
  return &kept.names;
}

// The name in a listing that matches want: the exact name first, else the
// first (in byte order) that matches with ASCII letters folded. UTF-8
// multi-byte sequences never contain ASCII bytes, so folding bytes is safe.
bool MatchInListing(const std::vector<std::string>& names, const std::string& want, std::string& found) {
  if (std::binary_search(names.begin(), names.end(), want)) {
    found = want;
    return true;
  }
  for (const std::string& name : names) {
    if (AsciiCaseEqual(name, want)) {
      found = name;
      return true;
    }
  }
  return false;
}

// The name in dir that matches want. A folder listed before, and unchanged
// since, answers from its listing (a missing name costs no look-up of its
// own); otherwise the exact name is looked up, and the folder is listed only
// when that fails.
bool FindOnDisk(const std::string& dir, const std::string& want, std::string& found) {
  std::unique_lock<std::mutex> hold(g_listingsLock);
  // A listing still being made is not waited for when the name is there as
  // written: the look-up settles that.
  if (g_listings.count(dir) == 0) {
    hold.unlock();
    struct stat st;
    if (lstat((dir + "/" + want).c_str(), &st) == 0) {
      found = want;
      return true;
    }
    hold.lock();
  }
  std::vector<std::string> scratch;
  const std::vector<std::string>* names = ListFolder(dir, scratch, hold);
  if (!names) return false;
  return MatchInListing(*names, want, found);
}

// Splits a Shift-JIS game path at '\' and '/', never inside a double-byte
// character (whose trail byte may be 0x5C).
bool SplitGamePath(const char* path, std::vector<std::string>& parts) {
  parts.clear();
  std::string cur;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
    if (IsShiftJisLeadByte(*p)) {
      if (!p[1]) return false;            // a lead byte with nothing after it
      cur += static_cast<char>(p[0]);
      cur += static_cast<char>(p[1]);
      ++p;
    } else if (*p == '\\' || *p == '/') {
      parts.push_back(cur);
      cur.clear();
    } else if (*p == ':') {
      return false;                       // drive letters and streams lead elsewhere
    } else {
      cur += static_cast<char>(*p);
    }
  }
  parts.push_back(cur);
  return true;
}

std::string JoinDisk(const std::vector<std::string>& parts, size_t count) {
  std::string out = GetGameFolder();
  for (size_t i = 0; i < count; ++i) out += "/" + parts[i];
  return out;
}

}  // namespace

//----------------------------------------------------------------------------
// 1. Shift-JIS conversions for the kit's edges (glyphs, window title, file names)
//----------------------------------------------------------------------------
namespace {
// Both encodings keep ASCII as it is, and most names the game uses are
// ASCII: those need no converter.
bool IsAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}
}  // namespace

int SjisToUtf8(std::string_view sjis, std::string& utf8) {
  if (IsAscii(sjis)) {
    utf8.assign(sjis);
    return 0;
  }
  thread_local Converter conv("UTF-8", "CP932");
  return Convert(conv.cd, sjis, utf8);
}

int Utf8ToSjis(std::string_view utf8, std::string& sjis) {
  if (IsAscii(utf8)) {
    sjis.assign(utf8);
    return 0;
  }
  thread_local Converter conv("CP932", "UTF-8");
  return Convert(conv.cd, utf8, sjis);
}

//----------------------------------------------------------------------------
// 2. Game folder and mapper
//----------------------------------------------------------------------------
int SetGameFolder(const char* dir) {
  char buf[PATH_MAX];
  if (!dir || !realpath(dir, buf)) return -1;
  struct stat st;
  if (stat(buf, &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
  std::lock_guard<std::mutex> hold(g_gameFolderLock);
  g_gameFolder = buf;
  if (g_gameFolder.size() > 1 && g_gameFolder.back() == '/') g_gameFolder.pop_back();
  g_logStarted = false;
  return 0;
}

const char* GetGameFolder() {
  std::lock_guard<std::mutex> hold(g_gameFolderLock);
  if (g_gameFolder.empty()) {
    char buf[PATH_MAX];
    g_gameFolder = getcwd(buf, sizeof buf) ? buf : ".";
  }
  return g_gameFolder.c_str();
}

int MapGamePath(const char* gamePath, int forWrite, std::string& diskPath) {
  diskPath.clear();
  std::vector<std::string> raw;
  // A refusal says why in errno, as the system's calls do, for the callers'
  // log lines: EINVAL a name the game may not use, ENOENT a missing file or
  // folder, a failed folder creation its own reason.
  if (!gamePath || !*gamePath || !SplitGamePath(gamePath, raw)) return errno = EINVAL, -1;
  if (raw.front().empty()) return errno = EINVAL, -1;     // "\x" is rooted outside the game folder
  std::vector<std::string> names;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i].empty() || raw[i] == ".") continue;
    names.push_back(raw[i]);
  }
  std::vector<std::string> disk;
  for (size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    if (names[i] == "..") {
      if (disk.empty()) return errno = EINVAL, -1;        // would leave the game folder
      disk.pop_back();
      continue;
    }
    std::string utf8;
    if (SjisToUtf8(names[i], utf8) != 0) return errno = EINVAL, -1;
    std::string dir = JoinDisk(disk, disk.size());
    std::string found;
    if (FindOnDisk(dir, utf8, found)) {
      disk.push_back(found);
    } else if (!forWrite) {
      return errno = ENOENT, -1;
    } else if (last) {
      disk.push_back(utf8);
    } else if (disk.empty() && AsciiCaseEqual(utf8, "DAT")) {
      if (mkdir((dir + "/DAT").c_str(), 0777) != 0 && errno != EEXIST) return -1;
      disk.push_back("DAT");
    } else {
      return errno = ENOENT, -1;
    }
  }
  diskPath = JoinDisk(disk, disk.size());
  return 0;
}

//----------------------------------------------------------------------------
// 3. Game files
//----------------------------------------------------------------------------
namespace {

// A full disk as the tests make it: bytes written through OpenGameFile count
// against one budget, and a write past it fails as a full disk does.
long g_writeLimit = -1;
long g_written = 0;

ssize_t LimitedWrite(void* cookie, const char* data, size_t size) {
  const long room = std::max(0L, g_writeLimit - g_written);
  const size_t taken = std::min(size, static_cast<size_t>(room));
  const size_t done = taken > 0 ? std::fwrite(data, 1, taken, static_cast<FILE*>(cookie)) : 0;
  g_written += static_cast<long>(done);
  if (done < size) errno = ENOSPC;
  return done == 0 && size > 0 ? -1 : static_cast<ssize_t>(done);
}

int LimitedClose(void* cookie) {
  FILE* f = static_cast<FILE*>(cookie);
  const bool flushed = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
  return std::fclose(f) == 0 && flushed ? 0 : EOF;
}

}  // namespace

int SetGameFileWriteLimit(long bytes) {
  g_writeLimit = bytes;
  g_written = 0;
  return 0;
}

FILE* OpenGameFile(const char* gamePath, const char* mode) {
  if (!mode) return nullptr;
  const bool write = std::strpbrk(mode, "wa+") != nullptr;
  std::string disk;
  if (MapGamePath(gamePath, write ? 1 : 0, disk) != 0) return nullptr;
  FILE* f = std::fopen(disk.c_str(), mode);
  if (!f || !write || g_writeLimit < 0) return f;
  cookie_io_functions_t io{};
  io.write = LimitedWrite;
  io.close = LimitedClose;
  FILE* limited = fopencookie(f, "w", io);
  if (!limited) std::fclose(f);
  return limited;
}

int ReadWholeGameFile(const char* gamePath, std::vector<unsigned char>& out) {
  out.clear();
  FILE* f = OpenGameFile(gamePath, "rb");
  if (!f) return -1;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) { out.clear(); return -1; }
  return 0;
}

int ListGameFolder(const char* gameDirPath, std::vector<std::string>& sjisNames) {
  sjisNames.clear();
  std::string dir;
  if (!gameDirPath || !*gameDirPath) {
    dir = GetGameFolder();
  } else if (MapGamePath(gameDirPath, 0, dir) != 0) {
    return -1;
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return -1;
  while (dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string sjis;
    if (Utf8ToSjis(name, sjis) == 0) sjisNames.push_back(sjis);   // names the game cannot spell are left out
  }
  closedir(d);
  std::sort(sjisNames.begin(), sjisNames.end());
  return 0;
}

void ListGameFolderAhead(const char* gameFolder) {
  std::string dir;
  if (!gameFolder || MapGamePath(gameFolder, 0, dir) != 0) return;
  std::vector<std::string> scratch;
  std::unique_lock<std::mutex> hold(g_listingsLock);
  ListFolder(dir, scratch, hold);
}

int RenameGameFile(const char* from, const char* to) {
  std::string src, dst;
  if (MapGamePath(from, 0, src) != 0 || MapGamePath(to, 1, dst) != 0) return -1;
  return std::rename(src.c_str(), dst.c_str()) == 0 ? 0 : -1;
}

int KitReadFile(const char* gamePath, std::vector<unsigned char>& out) {
  if (g_fileReader) return g_fileReader(gamePath, out);   // the layer notes its own opens
  KitNoteFileOpened(gamePath);
  return ReadWholeGameFile(gamePath, out);
}

namespace {

int ReadGameFileHead(const char* gamePath, size_t most, std::vector<unsigned char>& out, size_t& whole) {
  out.clear();
  FILE* f = OpenGameFile(gamePath, "rb");
  if (!f) return -1;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  bool bad = size < 0 || std::fseek(f, 0, SEEK_SET) != 0;
  if (!bad) {
    out.resize(std::min(most, static_cast<size_t>(size)));
    bad = std::fread(out.data(), 1, out.size(), f) != out.size();
  }
  std::fclose(f);
  if (bad) {
    out.clear();
    return -1;
  }
  whole = static_cast<size_t>(size);
  return 0;
}

}  // namespace

int KitReadFileHead(const char* gamePath, size_t most, std::vector<unsigned char>& out, size_t& whole) {
  if (g_headReader) return g_headReader(gamePath, most, out, whole);
  if (!g_fileReader) return ReadGameFileHead(gamePath, most, out, whole);
  // A reader of someone's own without a head reader: the whole file.
  if (g_fileReader(gamePath, out) != 0) return -1;
  whole = out.size();
  return 0;
}

void SetKitFileReader(int (*reader)(const char*, std::vector<unsigned char>&)) {
  g_fileReader = reader;
  g_headReader = nullptr;
}

void SetKitFileHeadReader(int (*reader)(const char*, size_t, std::vector<unsigned char>&, size_t&)) {
  g_headReader = reader;
}

namespace {
// Workers ask whether they are the game's thread while it marks itself at
// start-up, after the first of them has begun.
std::atomic<std::thread::id> g_gameThread{};
int g_filesOpened = 0;
std::string g_fileNames;
constexpr int kFileNamesKept = 24;   // a start-up frame reads a score of data files
int g_readying = 0;             // depth of the scene loader's work
long g_mediaOpens = 0;          // for good
int g_mediaTaken = 0;           // since the last take
std::string g_mediaNames;
int g_workerWaits = 0;          // the game's thread's alone
double g_longestWorkerWait = 0;
const char* g_longestWorkerWhat = nullptr;
}  // namespace

void KitMarkGameThread() { g_gameThread.store(std::this_thread::get_id()); }

// A picture, sound or music file by its extension (a movie, a script or a
// catalogue is not one of them).
static bool IsMediaFile(const char* gamePath) {
  const char* dot = std::strrchr(gamePath, '.');
  if (dot == nullptr) return false;
  for (const char* ext : {".png", ".jpg", ".jpeg", ".bmp", ".ogg", ".wav", ".mp3"})
    if (strcasecmp(dot, ext) == 0) return true;
  return false;
}

void KitBeginReadying() { ++g_readying; }
void KitEndReadying() {
  if (g_readying > 0) --g_readying;
}
bool KitReadying() { return g_readying > 0; }
long GetGameThreadMediaOpenCount() { return g_mediaOpens; }
int KitTakeGameThreadMediaOpens(std::string& names) {
  names.swap(g_mediaNames);
  g_mediaNames.clear();
  const int n = g_mediaTaken;
  g_mediaTaken = 0;
  return n;
}

void KitNoteFileOpened(const char* gamePath) {
  if (!gamePath || std::this_thread::get_id() != g_gameThread.load()) return;
  // The loader's own loads read on workers: one it makes here is counted too.
  if (IsMediaFile(gamePath)) {
    ++g_mediaOpens;
    if (++g_mediaTaken <= kFileNamesKept) {
      if (!g_mediaNames.empty()) g_mediaNames += ' ';
      g_mediaNames += gamePath;
    }
  }
  if (++g_filesOpened <= kFileNamesKept) {
    if (!g_fileNames.empty()) g_fileNames += ' ';
    g_fileNames += gamePath;
  }
}

bool KitOnGameThread() {
  const std::thread::id game = g_gameThread.load();
  return game != std::thread::id() && std::this_thread::get_id() == game;
}

void KitNoteWorkerWait(const char* what, double milliseconds) {
  if (!KitOnGameThread()) return;
  ++g_workerWaits;
  if (milliseconds > g_longestWorkerWait || g_longestWorkerWhat == nullptr) {
    g_longestWorkerWait = milliseconds;
    g_longestWorkerWhat = what;
  }
}

namespace {
double WaitClockMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}
}  // namespace

KitWorkerWait::KitWorkerWait(const char* what, bool waits) : what_(what), startMs_(waits ? WaitClockMs() : -1) {}

KitWorkerWait::~KitWorkerWait() {
  if (startMs_ >= 0) KitNoteWorkerWait(what_, WaitClockMs() - startMs_);
}

int KitTakeWorkerWaits(double* longestMs, const char** longestWhat) {
  if (longestMs) *longestMs = g_longestWorkerWait;
  if (longestWhat) *longestWhat = g_longestWorkerWhat ? g_longestWorkerWhat : "nothing";
  const int n = g_workerWaits;
  g_workerWaits = 0;
  g_longestWorkerWait = 0;
  g_longestWorkerWhat = nullptr;
  return n;
}

int KitTakeFilesOpened(std::string& names) {
  names.swap(g_fileNames);
  g_fileNames.clear();
  const int n = g_filesOpened;
  g_filesOpened = 0;
  return n;
}

//----------------------------------------------------------------------------
// 4. Log
//----------------------------------------------------------------------------
// A failure the game repeats every frame (a draw with a handle that failed to
// load) would grow the log without end: each distinct line is written at most
// kLogRepeats times, and the whole log stops at kLogBytes.
namespace {
constexpr int kLogRepeats = 3;
constexpr long kLogBytes = 4L << 20;
constexpr size_t kLogDistinctLines = 10000;
std::unordered_map<std::string, int> g_logCounts;
long g_logBytes = 0;
}  // namespace

void WriteLog(const char* fmt, ...) {
  char line[1024];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  const std::lock_guard<std::mutex> hold(g_logLock);
  size_t len = std::min<size_t>(static_cast<size_t>(n), sizeof line - 1);
  while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) --len;
  if (!g_logStarted) {
    g_logCounts.clear();
    g_logBytes = 0;
  }
  std::string text(line, len);
  int& count = g_logCounts.size() < kLogDistinctLines ? g_logCounts[text] : g_logCounts[std::string()];
  if (++count > kLogRepeats + 1 || g_logBytes > kLogBytes) return;
  if (count == kLogRepeats + 1) text += " (repeated; not written again)";
  if (!g_logToFile) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  std::string disk;
  if (MapGamePath("Log.txt", 1, disk) != 0) return;
  FILE* f = std::fopen(disk.c_str(), g_logStarted ? "ab" : "wb");
  if (!f) return;
  g_logStarted = true;
  text += "\r\n";
  std::fwrite(text.data(), 1, text.size(), f);
  g_logBytes += static_cast<long>(text.size());
  std::fclose(f);
}

void SetLogFileWriting(int on) { g_logToFile = on != 0; }

void* KitAlloc(size_t size) { return std::malloc(size ? size : 1); }
void KitFree(void* block) { std::free(block); }

//----------------------------------------------------------------------------
// 5. Shift-JIS string helpers
//----------------------------------------------------------------------------
int IsShiftJisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

int GetCharByteOffset(const char* text, int charCount) {
  if (!text || charCount < 0) return -1;
  int off = 0;
  for (int i = 0; i < charCount && text[off]; ++i)
    off += (IsShiftJisLeadByte(static_cast<unsigned char>(text[off])) && text[off + 1]) ? 2 : 1;
  return off;
}

char* SjisUpperAscii(char* text) {
  if (!text) return text;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
    if (IsShiftJisLeadByte(*p)) {
      if (!p[1]) break;
      ++p;
    } else if (*p >= 'a' && *p <= 'z') {
      *p = static_cast<unsigned char>(*p - 32);
    }
  }
  return text;
}

const char* SjisFindByte(const char* text, char c) {
  if (!text) return nullptr;
  for (const char* p = text; *p; ++p) {
    if (IsShiftJisLeadByte(static_cast<unsigned char>(*p))) {
      if (!p[1]) return nullptr;
      ++p;
    } else if (*p == c) {
      return p;
    }
  }
  return c == '\0' ? text + std::strlen(text) : nullptr;
}
