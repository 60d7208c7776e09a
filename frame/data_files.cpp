// The text data files: line splitting, the reader, the existence check, the
// writer with its temporary-file replace, and the config, address-book and
// gallery-flag formats.
//
// Sections:
//   1. Buffers and line helpers
//   2. Writing through a temporary file
//   3. Reader, existence check, writer
//   4. DAT\config.cfg
//   5. DAT\ADDRESS.txt
//   6. DAT\CGFLG.txt
#include "frame/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/lexical_cast/try_lexical_convert.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "archive/file_layer.h"
#include "frame/asset_catalogues.h"
#include "frame/frame_state.h"
#include "frame/save_slots.h"
#include "frame/settings.h"
#include "netplay/address_book.h"
#include "platform/kit.h"
#include "story/cg_table.h"

// ---------------------------------------------------------------------------
// 1. Buffers and line helpers
// ---------------------------------------------------------------------------
char DataInputLine[kDataInputLineSize];
char DataOutputLine[kDataOutputLineSize];
int32_t DataWriteLineCounter = 0;
int32_t ConfigLineCounter = 0;
int32_t DataRecordsTaken = 0;

namespace {

bool gScreenModeHeld = false;   // HoldScreenModeSetting

// Files found damaged this run: each is logged once; the kept ones are not
// written.
std::vector<std::string> ReportedFiles;
std::vector<std::string> KeptFiles;

bool Listed(const std::vector<std::string>& list, const char* path) {
  for (const std::string& p : list)
    if (strcasecmp(p.c_str(), path) == 0) return true;
  return false;
}

}  // namespace

void ReportDataFileProblem(const char* path, const char* problem) {
  if (Listed(ReportedFiles, path)) return;
  ReportedFiles.emplace_back(path);
  WriteLog("data file: %s %s", path, problem);
}

namespace {

void ReportDataFile(const char* path, const char* problem) { ReportDataFileProblem(path, problem); }

void KeepDataFile(const char* path, const char* problem) {
  ReportDataFile(path, problem);
  if (!Listed(KeptFiles, path)) KeptFiles.emplace_back(path);
}

// Why a file that is there cannot be opened, for its log line.
const char* UnreadableReason(const std::string& disk) {
  struct stat st;
  if (lstat(disk.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat(disk.c_str(), &st) != 0)
    return "is a link to nothing; it is left as it is and the game runs on its defaults";
  if (stat(disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return "is a folder; it is left as it is and the game runs on its defaults";
  if (access(disk.c_str(), R_OK) != 0 && errno == EACCES)
    return "cannot be read (no permission); it is left as it is and the game runs on its defaults";
  return "cannot be read; it is left as it is and the game runs on its defaults";
}

}  // namespace

const char* DiskProblemOf(const std::string& disk) {
  struct stat st;
  if (lstat(disk.c_str(), &st) != 0) return "is missing";
  if (S_ISLNK(st.st_mode) && stat(disk.c_str(), &st) != 0) return "is a link to nothing";
  if (stat(disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "is a folder";
  if (access(disk.c_str(), R_OK) != 0 && errno == EACCES) return "cannot be read (no permission)";
  return "cannot be read";
}

void ReportUnopenedFile(const char* path, const char* consequence) {
  std::string disk;
  const char* why = MapGamePath(path, 0, disk) == 0 ? DiskProblemOf(disk) : "is missing";
  char problem[160];
  std::snprintf(problem, sizeof problem, "%s; %s", why, consequence);
  ReportDataFileProblem(path, problem);
}

namespace {

// The size of an open stream; its position is back at the start.
int StreamSize(StreamHandle h) {
  SeekStreamFile(h, 0, SEEK_END);
  const int size = TellStreamFile(h);
  SeekStreamFile(h, 0, SEEK_SET);
  return size;
}

constexpr const char* kOversized = "is over 1 MB; it is not read, not written, and the game runs on its defaults";

}  // namespace

void ForgetDataFileProblems() {
  ReportedFiles.clear();
  KeptFiles.clear();
}

bool IsDataFileKept(const char* path) { return path != nullptr && Listed(KeptFiles, path); }

bool IsDataFileReported(const char* path) { return path != nullptr && Listed(ReportedFiles, path); }

int SplitDataFields(const char* line, std::string_view* fields, int maxFields) {
  int count = 0;
  const char* p = line;
  while (*p && count < maxFields) {
    while (*p == ',') ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ',') ++p;
    fields[count++] = std::string_view(start, static_cast<size_t>(p - start));
  }
  return count;
}

bool ParseDataNumber(std::string_view field, int32_t& value) {
  if (field.empty()) return false;
  int32_t v = 0;
  if (!boost::conversion::try_lexical_convert(field.data(), field.size(), v)) return false;
  value = v;
  return true;
}

bool DataKeyIs(std::string_view firstField, const char* key) {
  return firstField.find(key) != std::string_view::npos;
}

namespace {

// One log line naming the file kind and the rejected line (cut to stay short).
void LogBadLine(const char* what, const char* line) {
  WriteLog("data file: %s, line skipped: %.60s", what, line);
}

}  // namespace

// ---------------------------------------------------------------------------
// 2. Writing through a temporary file
// ---------------------------------------------------------------------------
namespace {

// Keeps the first failure: a later step failing is only its echo.
void NoteWriteFailure(DataFileWriter& w, const char* step, int error) {
  if (!w.failed) {
    w.step = step;
    w.error = error;
  }
  w.failed = true;
}

// Whether the game path names a file on the disk now.
bool GameFileExists(const char* gamePath) {
  std::string disk;
  return MapGamePath(gamePath, 0, disk) == 0;
}

// The log line of a write that failed: the file, the step that failed with
// the system's reason, and whether an earlier file of that name stands.
void LogFailedWrite(const DataFileWriter& w) {
  WriteLog("data file: %s was not written: %s failed (%s); %s", w.path, w.step,
           w.error != 0 ? std::strerror(w.error) : "no reason given",
           GameFileExists(w.path) ? "the previous file is kept" : "it is a new file and nothing is left behind");
}

}  // namespace

bool BeginDataFileWrite(DataFileWriter& w, const char* path) {
  w = DataFileWriter{};
  if (std::strlen(path) + 5 > sizeof w.path) {
    WriteLog("data file: path too long to write: %s", path);
    w.failed = true;
    return false;
  }
  std::snprintf(w.path, sizeof w.path, "%s", path);
  std::snprintf(w.tempPath, sizeof w.tempPath, "%s.tmp", path);
  if (IsDataFileKept(path)) {
    WriteLog("data file: %s could not be read at start; it is not written", path);
    w.failed = true;
    return false;
  }
  errno = 0;
  w.file = OpenGameFile(w.tempPath, "wb");
  if (!w.file) {
    NoteWriteFailure(w, "creating its temporary file", errno);
    LogFailedWrite(w);
    return false;
  }
  return true;
}

void WriteDataText(DataFileWriter& w, const char* text) {
  if (!w.file || w.failed) return;
  FILE* f = static_cast<FILE*>(w.file);
  // The files were always written in text mode: "\n" reaches the disk as CR LF.
  for (const char* p = text; *p; ++p) {
    const bool ok = *p == '\n' ? std::fputs("\r\n", f) != EOF
                               : std::fputc(static_cast<unsigned char>(*p), f) != EOF;
    if (!ok) {
      NoteWriteFailure(w, "writing its bytes", errno);
      return;
    }
  }
}

void WriteDataBytes(DataFileWriter& w, const void* data, size_t size) {
  if (!w.file || w.failed || size == 0) return;
  if (std::fwrite(data, 1, size, static_cast<FILE*>(w.file)) != size) NoteWriteFailure(w, "writing its bytes", errno);
}

namespace {

// The folder's entry for the renamed file reaches the disk too.
void SyncFolderOf(const char* gamePath) {
  std::string disk;
  if (MapGamePath(gamePath, 0, disk) != 0) return;
  const size_t slash = disk.rfind('/');
  if (slash == std::string::npos) return;
  const int dir = open(disk.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir < 0) return;
  fsync(dir);
  close(dir);
}

}  // namespace

int FinishDataFileWrite(DataFileWriter& w) {
  if (!w.file) return -1;
  FILE* f = static_cast<FILE*>(w.file);
  // Bytes held in the stream's buffer meet a full disk only here.
  if (std::fflush(f) != 0 || std::ferror(f)) NoteWriteFailure(w, "writing its bytes", errno);
  // A stream the kit wraps (the tests' full disk) has no descriptor; it
  // reaches the disk when it is closed.
  if (!w.failed && fileno(f) >= 0 && fsync(fileno(f)) != 0) NoteWriteFailure(w, "moving it to the disk", errno);
  if (std::fclose(f) != 0) NoteWriteFailure(w, "closing it", errno);
  w.file = nullptr;
  if (!w.failed) {
    errno = 0;
    if (RenameGameFile(w.tempPath, w.path) == 0) {
      SyncFolderOf(w.path);
      return 0;
    }
    NoteWriteFailure(w, "putting it in place of the old one", errno);
  }
  std::string disk;
  if (MapGamePath(w.tempPath, 0, disk) == 0) std::remove(disk.c_str());
  LogFailedWrite(w);
  return -1;
}

namespace {

bool gFolderWritable = true;
bool gReadOnlyNoticeDue = false;

}  // namespace

void CheckDataFolderWritable() {
  std::string disk;
  errno = 0;
  // Mapping for a write makes the folder when it is missing.
  int error = MapGamePath("DAT\\config.cfg", 1, disk) != 0 ? (errno != 0 ? errno : ENOENT) : 0;
  if (error == 0) {
    const size_t slash = disk.rfind('/');
    if (access(disk.substr(0, slash).c_str(), W_OK | X_OK) != 0) error = errno;
  }
  gFolderWritable = error == 0;
  gReadOnlyNoticeDue = !gFolderWritable;
  if (!gFolderWritable)
    WriteLog("data file: the DAT folder cannot be written (%s); saves, settings and flags of this run are not kept",
             std::strerror(error));
}

bool IsDataFolderWritable() { return gFolderWritable; }

bool TakeReadOnlyFolderNotice() {
  const bool due = gReadOnlyNoticeDue;
  gReadOnlyNoticeDue = false;
  return due;
}

// ---------------------------------------------------------------------------
// 3. Reader, existence check, writer
// ---------------------------------------------------------------------------
namespace {

void ParseLineOfKind(int kind) {
  switch (kind) {
    case READ_CONFIG: ParseConfigLine(); break;
    case READ_BASE_CATALOGUE: ParseCatalogueLine(DataInputLine); break;
    case READ_SAVE_INI: ParseSaveIniLine(); break;
    case READ_CG_FLAGS: ParseCgFlagLine(); break;
    case READ_SAVE_DATE: ParseSaveDateLine(); break;
    case READ_ADDON_CATALOGUE: ParseAddonCatalogueLine(DataInputLine); break;
    case READ_ADDRESS: ParseAddressLine(); break;
    default: break;  // MJDAT.ini and unknown kinds: read and dropped
  }
}

// The file each reading kind reads, for its log lines (MJDAT.ini is optional
// and dropped: it has none).
const char* ReadPath(int kind) {
  switch (kind) {
    case READ_CONFIG: return "DAT\\config.cfg";
    case READ_BASE_CATALOGUE: return "txt\\CHARSEET.txt";
    case READ_SAVE_INI: return "DAT\\save.ini";
    case READ_CG_FLAGS: return "DAT\\CGFLG.txt";
    case READ_SAVE_DATE: return "DAT\\SAVEDATE.txt";
    case READ_ADDON_CATALOGUE: return "txt\\PATCHCHAR.txt";
    case READ_ADDRESS: return "DAT\\ADDRESS.txt";
    default: return nullptr;
  }
}

int32_t CatalogueRecords() {
  const CatalogueCountSet& c = CatalogueCounts;
  return c.music + c.sound + c.picture + c.characterPicture + c.effect + c.wipe + c.explanationPage;
}

// The add-on catalogue lists every pack, and only the installed packs'
// lines are taken: with none installed it gives nothing, as it should.
bool ExpectsRecords(int kind) {
  if (kind != READ_ADDON_CATALOGUE) return true;
  for (int pack = ADDON_SUZUNA; pack <= ADDON_YAYOI; ++pack)
    if (AddonPacks.installed[pack] == 1) return true;
  return false;
}

const char* EnsurePath(int kind) {
  switch (kind) {
    case ENSURE_SAVE_INI: return "DAT\\save.ini";
    case ENSURE_CG_FLAGS: return "DAT\\CGFLG.txt";
    case ENSURE_SAVE_DATE: return "DAT\\SAVEDATE.txt";
    case ENSURE_CONFIG: return "DAT\\config.cfg";
    case ENSURE_ADDRESS: return "DAT\\ADDRESS.txt";
    default: return nullptr;
  }
}

}  // namespace

void ReadDataFile(int kind) {
  // Only the base catalogue starts the catalogues afresh: the counts say
  // where the next record goes, and later reads must not undo start-up's.
  if (kind == READ_BASE_CATALOGUE) ResetCatalogueCounts();
  // Each reading of the settings takes the file from its first line: the
  // extras page reads it again every time it opens, writes or not.
  if (kind == READ_CONFIG) ConfigLineCounter = 0;
  BuildFrameSuffixes();

  const char* path = ReadPath(kind);
  StreamHandle h = DataFileStream;
  if (h == 0) {
    if (path) ReportDataFile(path, "is missing or cannot be read");
    return;
  }
  const int size = StreamSize(h);
  const int32_t recordsBefore = DataRecordsTaken + CatalogueRecords();
  const char* problem = nullptr;
  if (IsDataFileKept(path)) {
    problem = "";  // reported when it was found
  } else if (size > kDataFileSizeLimit) {
    if (path) KeepDataFile(path, kOversized);
    problem = "";
  }
  bool ended = false;
  while (problem == nullptr) {
    int before = TellStreamFile(h);
    int n = ReadStreamLine(DataInputLine, kDataInputLineSize, h);
    if (n == -1) break;
    // A lone lead byte at the very end gives an empty piece that never moves
    // the stream on; treat it as the end of the file.
    if (n == 0 && TellStreamFile(h) == before) {
      WriteLog("data file: stray byte at the end of the file ignored");
      break;
    }
    if (n == 2 && std::strcmp(DataInputLine, "ex") == 0) {
      ended = true;
      break;
    }
    ParseLineOfKind(kind);
    // The settings take a fixed number of lines; the rest is never read.
    if (kind == READ_CONFIG && ConfigLineCounter > kConfigLinesTaken) {
      ended = true;
      break;
    }
  }
  CloseStreamFile(h);
  if (DataFileStream == h) DataFileStream = 0;
  if (problem == nullptr && path != nullptr) {
    if (size == 0) problem = "is empty";
    else if (DataRecordsTaken + CatalogueRecords() == recordsBefore && ExpectsRecords(kind))
      problem = "yields none of its records";
    else if (!ended) problem = "ends before its \"ex\" line (cut short?)";
    if (problem) ReportDataFile(path, problem);
  }
  // The window follows the screen-mode setting as soon as it is known.
  if (kind == READ_CONFIG && !gScreenModeHeld) ApplyScreenModeSetting();
}

void HoldScreenModeSetting(bool hold) { gScreenModeHeld = hold; }

void ReadDataFileAt(const char* path, int kind) {
  DataFileStream = OpenStreamFile(path, 0);
  ReadDataFile(kind);
}

namespace {

int WriteFormattedLines(const char* path, int lastLine, void (*format)()) {
  DataWriteLineCounter = 0;
  ConfigLineCounter = 0;
  DataFileWriter w;
  if (!BeginDataFileWrite(w, path)) return -1;
  for (int n = 0; n <= lastLine; ++n) {
    DataWriteLineCounter = n;
    if (format) format();
    WriteDataText(w, DataOutputLine);
  }
  return FinishDataFileWrite(w);
}

}  // namespace

namespace {

// Whether the kind's file is there to be read (0), absent (1), or there but
// unreadable or oversized (2, kept and logged).
int ProbeDataFile(const char* path) {
  std::string disk;
  if (MapGamePath(path, 0, disk) != 0) return 1;
  const StreamHandle h = OpenStreamFile(path, 0);
  if (h == 0) {
    KeepDataFile(path, UnreadableReason(disk));
    return 2;
  }
  const int size = StreamSize(h);
  CloseStreamFile(h);
  if (size <= kDataFileSizeLimit) return 0;
  KeepDataFile(path, kOversized);
  return 2;
}

}  // namespace

void EnsureDataFile(int kind) {
  const char* path = EnsurePath(kind);
  if (path == nullptr) return;
  DataFileStream = 0;
  const int state = ProbeDataFile(path);
  // The slot list's pictures are only cleaned after a file that was there.
  if (kind == ENSURE_SAVE_DATE) BeginSlotListRead(state == 1);
  if (state == 0) return;
  // The defaults go to memory either way; only an absent file gets them on
  // disk, and only where the game can write (a read-only folder is told once).
  const bool write = state == 1 && IsDataFolderWritable();
  switch (kind) {
    case ENSURE_SAVE_INI:
      for (int i = 0; i < 4; ++i) {
        SaveSlotTable[11 + i].slot = i + 1;
        SaveSlotTable[15 + i].slot = i + 1;
      }
      if (write) WriteSaveIniFile();
      break;
    case ENSURE_CG_FLAGS:
      if (write) WriteFormattedLines(path, 104, FormatCgFlagLine);
      break;
    case ENSURE_SAVE_DATE:
      for (int i = 1; i <= 8; ++i) SaveSlotTable[i].slot = i;
      if (write) WriteSaveDateFile();
      break;
    case ENSURE_CONFIG:
      SetDefaultSettings();
      if (write) WriteDataFile(WRITE_CONFIG, 9, path);
      break;
    case ENSURE_ADDRESS:
      if (write) WriteFormattedLines(path, 6, FormatAddressFileLine);
      break;
    default:
      break;
  }
}

int WriteDataFile(int kind, int lastLine, const char* path) {
  void (*format)() = nullptr;
  if (kind == WRITE_CONFIG) format = FormatConfigLine;
  else if (kind == WRITE_ADDRESS) format = FormatAddressFileLine;
  else if (kind == WRITE_CG_FLAGS) format = FormatCgFlagLine;
  return WriteFormattedLines(path, lastLine, format);
}

// ---------------------------------------------------------------------------
// 4. DAT\config.cfg
// ---------------------------------------------------------------------------
void FormatConfigLine() {
  const GameSettingsRecord& s = GameSettings;
  char* out = DataOutputLine;
  const size_t size = sizeof DataOutputLine;
  switch (DataWriteLineCounter) {
    case 0: std::snprintf(out, size, "BG,%d\n", static_cast<int>(s.bgmLevel)); break;
    case 1: std::snprintf(out, size, "SE,%d\n", static_cast<int>(s.seLevel)); break;
    case 2: std::snprintf(out, size, "RE,%d\n", static_cast<int>(s.reLevel)); break;
    case 3: std::snprintf(out, size, "AT,%d\n", static_cast<int>(s.atLevel)); break;
    case 4: std::snprintf(out, size, "FS,%d\n", s.fullScreen == 1 ? 1 : 0); break;
    case 5: std::snprintf(out, size, "FT,%d\n", static_cast<int>(s.fontIndex)); break;
    case 6: std::snprintf(out, size, "VE,%d\n", static_cast<int>(s.bgmMode)); break;
    case 7: std::snprintf(out, size, "GM,%d\n", static_cast<int>(s.atValue)); break;
    case 8: std::snprintf(out, size, "ed\n"); break;
    case 9: std::snprintf(out, size, "ex\n"); break;
    default: break;
  }
}

void ParseConfigLine() {
  if (ConfigLineCounter > kConfigLinesTaken) return;
  std::string_view f[2];
  int n = SplitDataFields(DataInputLine, f, 2);
  if (n == 0) return;  // an empty line is dropped
  ++ConfigLineCounter;

  // Each key is tested on its own; the value is needed only when one matches.
  static const char* const kKeys[] = {"BG", "SE", "RE", "AT", "FS", "FT", "VE"};
  for (int k = 0; k < 7; ++k) {
    if (!DataKeyIs(f[0], kKeys[k])) continue;
    int32_t v = 0;
    if (n < 2 || !ParseDataNumber(f[1], v)) {
      LogBadLine("config.cfg", DataInputLine);
      continue;
    }
    switch (k) {
      case 0: case 1: case 2: case 3:
        // The level picks a row of the level tables and lights one cell.
        if (v < 1 || v > 5) {
          LogBadLine("config.cfg", DataInputLine);
          break;
        }
        SetSettingLevel(k + 1, v);
        ++DataRecordsTaken;
        break;
      case 4:
        if (v == 0 || v == 1) GameSettings.fullScreen = static_cast<uint8_t>(v);
        ++DataRecordsTaken;
        break;
      case 5:
        // The font index picks an entry of the installed-font list.
        if (v < 0 || v >= kInstalledFontSlots) {
          LogBadLine("config.cfg", DataInputLine);
          break;
        }
        GameSettings.fontIndex = v;
        ++DataRecordsTaken;
        break;
      case 6:
        GameSettings.bgmMode = v;
        ++DataRecordsTaken;
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// 5. DAT\ADDRESS.txt
// ---------------------------------------------------------------------------
void FormatAddressFileLine() {
  char* out = DataOutputLine;
  const size_t size = sizeof DataOutputLine;
  static const char* const kOctetKeys[] = {"ai", "bi", "ci", "di"};
  int n = DataWriteLineCounter;
  if (n >= 0 && n <= 3) std::snprintf(out, size, "%s,%d\n", kOctetKeys[n], static_cast<int>(AddressOctet(n + 1)));
  else if (n == 4) std::snprintf(out, size, "pt,%d\n", static_cast<int>(AddressPort()));
  else if (n == 5) std::snprintf(out, size, "ed\n");
  else if (n == 6) std::snprintf(out, size, "ex\n");
}

void ParseAddressLine() {
  std::string_view f[2];
  int n = SplitDataFields(DataInputLine, f, 2);
  if (n == 0) return;
  static const char* const kOctetKeys[] = {"ai", "bi", "ci", "di"};
  for (int k = 0; k < 5; ++k) {
    if (!DataKeyIs(f[0], k < 4 ? kOctetKeys[k] : "pt")) continue;
    int32_t v = 0;
    // Each digit picks a digit picture on the set-up pages: only values the
    // digits can hold are taken.
    int32_t limit = k < 4 ? 999 : 99999;
    if (n < 2 || !ParseDataNumber(f[1], v) || v < 0 || v > limit) {
      LogBadLine("ADDRESS.txt", DataInputLine);
      continue;
    }
    if (k < 4) SetAddressOctet(k + 1, v);
    else SetAddressPort(v);
    ++DataRecordsTaken;
  }
}

// ---------------------------------------------------------------------------
// 6. DAT\CGFLG.txt
// ---------------------------------------------------------------------------
void FormatCgFlagLine() {
  int n = DataWriteLineCounter;
  if (n >= 0 && n < kCgRowsInUse) {
    const CgRecord& r = CgTable[n];
    std::snprintf(DataOutputLine, sizeof DataOutputLine, "CC,%d,%d,%d\n", static_cast<int>(r.page),
                  static_cast<int>(r.scene), IsCgSeen(r.scene, r.page) == 1 ? 1 : 0);
  } else if (n == kCgRowsInUse) {
    std::snprintf(DataOutputLine, sizeof DataOutputLine, "ed\n");
  } else if (n == kCgRowsInUse + 1) {
    std::snprintf(DataOutputLine, sizeof DataOutputLine, "ex\n");
  }
}

void ParseCgFlagLine() {
  std::string_view f[4];
  int n = SplitDataFields(DataInputLine, f, 4);
  if (n == 0 || !DataKeyIs(f[0], "CC")) return;
  int32_t page = 0, scene = 0, seen = 0;
  if (n < 4 || !ParseDataNumber(f[1], page) || !ParseDataNumber(f[2], scene) ||
      !ParseDataNumber(f[3], seen)) {
    LogBadLine("CGFLG.txt", DataInputLine);
    return;
  }
  SetCgSeen(seen == 1 ? 1 : 0, scene, page);
  ++DataRecordsTaken;
}
