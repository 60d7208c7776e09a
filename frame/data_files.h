// The game's small text data files: settings, slots, gallery flags and the
// address book, plus the reader that feeds the asset catalogues.
//
// Every file is Shift-JIS, one comma-separated line per record, CR LF line
// ends, and ends with the lines "ed" and "ex". Reading stops at "ex".
// Writing goes to a temporary file that replaces the real one only once it
// is complete, so a failed write never leaves a half file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------
// Buffers and counters shared by the readers and writers
// ---------------------------------------------------------------------------
constexpr int kDataInputLineSize = 256;   // a longer line arrives in 255-byte pieces
constexpr int kDataOutputLineSize = 200;

extern char DataInputLine[kDataInputLineSize];
extern char DataOutputLine[kDataOutputLineSize];  // formatted line, "\n" at its end
extern int32_t DataWriteLineCounter;              // line the formatters are making
extern int32_t ConfigLineCounter;                 // lines ParseConfigLine took in this reading
constexpr int32_t kConfigLinesTaken = 14;          // ParseConfigLine takes no line past this count

// ---------------------------------------------------------------------------
// File kinds (each operation numbers them its own way)
// ---------------------------------------------------------------------------
enum DataReadKind : int {
  READ_CONFIG = 1,          // DAT\config.cfg
  READ_BASE_CATALOGUE = 2,  // txt\CHARSEET.txt
  READ_SAVE_INI = 3,        // DAT\save.ini
  READ_CG_FLAGS = 5,        // DAT\CGFLG.txt
  READ_SAVE_DATE = 6,       // DAT\SAVEDATE.txt
  READ_ADDON_CATALOGUE = 7, // txt\PATCHCHAR.txt
  READ_MJDAT = 8,           // DAT\MJDAT.ini, read and dropped
  READ_ADDRESS = 9,         // DAT\ADDRESS.txt
};

enum DataEnsureKind : int {
  ENSURE_SAVE_INI = 1,
  ENSURE_CG_FLAGS = 2,
  ENSURE_SAVE_DATE = 3,
  ENSURE_CONFIG = 4,
  ENSURE_ADDRESS = 5,
};

enum DataWriteKind : int {
  WRITE_CONFIG = 1,   // lines 0..9
  WRITE_ADDRESS = 3,  // lines 0..6
  WRITE_CG_FLAGS = 4, // lines 0..104
};

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------
// Reads the file already opened into DataFileStream to its end, its "ex"
// line or the last line its parser takes, hands each line to the parser of
// the kind, and closes it. A handle of 0 (no such file) reads as an empty
// file. A file that is missing, empty, over kDataFileSizeLimit, cut before
// its "ex" line or yields none of its records is logged once per run; an
// oversized one is not read.
void ReadDataFile(int kind);
constexpr int kDataFileSizeLimit = 1 << 20;

// Records the parsers stored (each parser counts its own), so the reader can
// tell a file that gave nothing.
extern int32_t DataRecordsTaken;

// A data file that exists but cannot be read (no permission, a folder, a
// link to nothing) or is over the size limit is kept as it is: it is logged,
// the game runs on defaults, and it is not written for the rest of the run.
// Start-up forgets what the last run found.
void ForgetDataFileProblems();
bool IsDataFileKept(const char* path);
// Whether a problem with the file has been logged in this run (missing,
// empty, cut short, oversized, unreadable...).
bool IsDataFileReported(const char* path);

// One log line per file and run: "data file: <path> <problem>".
void ReportDataFileProblem(const char* path, const char* problem);
// For a file that gave no stream: logs why (missing, a folder, a link to
// nothing, no permission) and `consequence`, once per run.
void ReportUnopenedFile(const char* path, const char* consequence);
// Why the file at a disk path cannot be read: "is missing", "is a folder"...
const char* DiskProblemOf(const std::string& diskPath);

// Opens `path` into DataFileStream and reads it as `kind`.
void ReadDataFileAt(const char* path, int kind);

// Reading the settings makes the window follow their screen mode, unless
// held: start-up reads them inside the kit's start, and sets the mode
// itself once that has returned.
void HoldScreenModeSetting(bool hold);

// Creates the kind's file with its defaults when it does not exist; a file
// that exists but cannot be read is kept (see above) and its defaults are
// only set in memory.
void EnsureDataFile(int kind);

// Writes lines 0..last of the kind's file, each made by its formatter.
// Returns 0, or -1 when the file could not be written (the old one is kept).
int WriteDataFile(int kind, int lastLine, const char* path);

// Formatters: fill DataOutputLine for line DataWriteLineCounter.
void FormatConfigLine();
void FormatAddressFileLine();
void FormatCgFlagLine();

// Parsers: work on DataInputLine.
void ParseConfigLine();
void ParseAddressLine();
void ParseCgFlagLine();

// ---------------------------------------------------------------------------
// Helpers shared with the slot files
// ---------------------------------------------------------------------------
// Splits like the C run-time's tokeniser on ",": runs of commas count as one
// separator, so empty fields vanish. Returns the number of fields found (at
// most maxFields; the rest of the line is not looked at).
int SplitDataFields(const char* line, std::string_view* fields, int maxFields);

// Whole-field signed decimal conversion; false for anything else (spaces,
// letters, empty, out of int32 range).
bool ParseDataNumber(std::string_view field, int32_t& value);

// A key is recognised when the first field contains its two letters.
bool DataKeyIs(std::string_view firstField, const char* key);

// Writing a whole data file: lines go to a temporary file beside the target,
// which replaces the target only when every byte was written.
struct DataFileWriter {
  void* file = nullptr;   // FILE*
  char path[128] = {};
  char tempPath[136] = {};
  bool failed = false;
  // The first thing that failed and the system's reason, for the log line.
  const char* step = nullptr;
  int error = 0;
};
bool BeginDataFileWrite(DataFileWriter& w, const char* path);
void WriteDataText(DataFileWriter& w, const char* text);  // "\n" is written as CR LF
void WriteDataBytes(DataFileWriter& w, const void* data, size_t size);  // as they are
// 0, or -1 (target untouched). The file reaches the disk before it replaces
// the target, and the folder after, so a power cut leaves old or new. A
// failure is logged once, with the step that failed and the system's reason.
int FinishDataFileWrite(DataFileWriter& w);
// Whether the game can keep anything it writes: checked once at start-up
// (logged with the reason when not); the title tells the player once.
void CheckDataFolderWritable();
bool IsDataFolderWritable();
// True once per run when the folder cannot be written.
bool TakeReadOnlyFolderNotice();
