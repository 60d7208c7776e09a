// Reading a story script into its line and command tables. A line whose
// first field holds one of the command keys stages values; every other line
// is a text line, which takes the staged sprite and background and, while
// commands are staged, a command record of its own.
//
// Scripts come from data files a player may replace, so the parser never
// trusts them: a key whose argument is missing or not a number stages
// nothing, text that does not fit its row is cut at a character boundary,
// and lines or records beyond the tables' capacity are dropped and logged.
#include <cstring>
#include <string_view>

#include "archive/file_layer.h"
#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "platform/kit.h"
#include "story/script_state.h"

ScriptLine ScriptLines[kScriptLineCapacity];
ScriptCommandRecord ScriptCommands[kScriptRecordCapacity];
ScriptStagingRecord ScriptStaging;
int32_t ScriptLineCount = 0;
int32_t ScriptRecordCount = 0;
int32_t ScriptEndTextLine = -1;
uint8_t ScriptLineShown[kScriptLineCapacity];

namespace {

// The last file read stopped at its end rather than at its "ex" line.
bool cutShort = false;

constexpr int kMaxFields = 6;  // key field and arguments 1..5

// One warning per parse for each kind of overflow, so a broken script does
// not flood the log.
bool warnedLines = false;
bool warnedRecords = false;

void LogScriptLine(const char* why, const char* line) {
  WriteLog("script: %s: %.60s", why, line);
}

// Reads arguments 1..count into out; false (nothing staged) when one is
// missing or not a decimal integer.
bool ReadArgs(const std::string_view* f, int fieldCount, int count, int32_t* out) {
  if (fieldCount < count + 1) return false;
  for (int i = 0; i < count; ++i)
    if (!ParseDataNumber(f[i + 1], out[i])) return false;
  return true;
}

// Copies the text into a line's row, cutting before a double-byte character
// that would not fit whole.
void CopyText(char* dest, const char* text, size_t length) {
  size_t n = 0;
  while (n < length) {
    const size_t step =
        IsShiftJisLeadByte(static_cast<unsigned char>(text[n])) == 1 && n + 1 < length ? 2 : 1;
    if (n + step > static_cast<size_t>(kScriptTextSize - 1)) break;
    n += step;
  }
  std::memcpy(dest, text, n);
  dest[n] = '\0';
}

// Applies one key; false when its arguments were unusable.
bool StageKey(int key, const std::string_view* f, int fieldCount) {
  ScriptStagingRecord& s = ScriptStaging;
  ScriptCommandRecord& c = s.commands;
  int32_t a[5] = {};
  switch (key) {
    case CMD_SPRITE:
      if (!ReadArgs(f, fieldCount, 1, a)) return false;
      if (a[0] == SCRIPT_NO_CHARACTER) {
        s.spriteCharacter = SCRIPT_NO_CHARACTER;
        s.spritePose = 0;
      } else {
        if (!ReadArgs(f, fieldCount, 2, a)) return false;
        s.spriteCharacter = a[0];
        s.spritePose = a[1];
      }
      s.parseState = PARSE_PLAIN;
      return true;
    case CMD_BACKGROUND:
    case CMD_EVENT_PICTURE:
      if (!ReadArgs(f, fieldCount, 1, a)) return false;
      s.backgroundId = a[0];
      s.pictureKind = key == CMD_BACKGROUND ? 0 : 1;
      s.parseState = PARSE_PLAIN;
      return true;
    case CMD_MOVE_SPRITE:
      if (!ReadArgs(f, fieldCount, 3, a)) return false;
      c.moveFromX = a[0];
      c.moveToX = a[1];
      c.moveSteps = a[2];
      c.moveCharacter = s.spriteCharacter;
      c.movePose = s.spritePose;
      break;
    case CMD_MUSIC:
      if (!ReadArgs(f, fieldCount, 1, a)) return false;
      c.musicId = a[0];
      break;
    case CMD_SPEAKER_NAME:
      if (!ReadArgs(f, fieldCount, 1, a)) return false;
      c.speakerCharacter = a[0];
      break;
    case CMD_SOUND:
      if (!ReadArgs(f, fieldCount, 1, a)) return false;
      c.soundId = a[0];
      break;
    case CMD_EFFECT:
      // The fourth value is part of the format but has no use.
      if (!ReadArgs(f, fieldCount, 4, a)) return false;
      c.effectId = a[0];
      c.effectWaitA = a[1];
      c.effectWaitB = a[2];
      break;
    case CMD_FLASH:
      if (!ReadArgs(f, fieldCount, 3, a)) return false;
      c.flashPicture = a[0];
      c.flashCount = a[1];
      c.flashMs = a[2];
      break;
    case CMD_WIPE:
    case CMD_WIPE_EVENT_PICTURE:
      if (!ReadArgs(f, fieldCount, 5, a)) return false;
      c.wipeId = a[0];
      c.wipeFrameLimit = a[1];
      c.wipeFrameMs = a[2];
      c.wipePicture = a[3];
      c.wipeHoldFrames = a[4];
      c.wipePictureKind = key == CMD_WIPE ? 0 : 1;
      break;
    case CMD_EVENT:
      if (!ReadArgs(f, fieldCount, 1, a)) return false;
      c.eventId = a[0];
      break;
    case CMD_QUAKE:
      if (!ReadArgs(f, fieldCount, 2, a)) return false;
      c.quakeKind = a[0];
      c.quakeLimit = a[1];
      break;
    case CMD_JUMP:
      if (!ReadArgs(f, fieldCount, 2, a)) return false;
      s.jump[0] = a[0];
      s.jump[1] = a[1];
      break;
    case CMD_LESSON_PAGE:
      if (!ReadArgs(f, fieldCount, 1, a)) return false;
      c.lessonPage = a[0];
      break;
    default:
      return false;
  }
  s.parseState = PARSE_COMMANDS;
  return true;
}

// Keys in the order they take effect when one field holds several.
constexpr const char* kKeys[] = {"fg", "bg", "hs", "mv", "ms", "cn", "se", "ef",
                                 "fe", "wi", "wh", "sp", "qa", "jp", "mj"};

}  // namespace

void ClearScriptTables() {
  // The tables start in zero-filled storage, and every script is parsed
  // after a clear: until one has been, clearing them would only have the
  // kernel hand over every page of them, in the frame that opens the story.
  static bool written = false;
  if (!written) {
    written = true;
    ScriptLineCount = 0;
    ScriptRecordCount = 0;
    ScriptEndTextLine = -1;
    return;
  }
  for (ScriptLine& l : ScriptLines) {
    l.hasCommands = 0;
    l.spriteCharacter = 0;
    l.spritePose = 0;
    l.backgroundId = 0;
  }
  std::memset(ScriptCommands, 0, sizeof ScriptCommands);
  std::memset(ScriptLineShown, 0, sizeof ScriptLineShown);
  ScriptLineCount = 0;
  ScriptRecordCount = 0;
  ScriptEndTextLine = -1;
}

void ClearScriptStaging() {
  ScriptCommandRecord& c = ScriptStaging.commands;
  const int32_t music = c.musicId;
  const int32_t wipePicture = c.wipePicture;
  const uint8_t wipeKind = c.wipePictureKind;
  c = ScriptCommandRecord{};
  c.musicId = music;
  c.wipePicture = wipePicture;
  c.wipePictureKind = wipeKind;
}

void BeginScriptParse() {
  std::memset(ScriptLineShown, 0, sizeof ScriptLineShown);
  ScriptLineCount = 0;
  ScriptRecordCount = 0;
  ScriptEndTextLine = -1;
  warnedLines = false;
  warnedRecords = false;
}

bool ParseScriptLine(const char* line) {
  if (std::strcmp(line, "ex") == 0) return false;

  std::string_view f[kMaxFields];
  const int fieldCount = SplitDataFields(line, f, kMaxFields);
  if (fieldCount == 0) return true;  // blank spacing, not a line of the story

  bool commandLine = false;
  for (int k = 0; k < 15; ++k) {
    if (f[0].find(kKeys[k]) == std::string_view::npos) continue;
    commandLine = true;
    if (!StageKey(k + 1, f, fieldCount)) LogScriptLine("key without its numbers", line);
  }
  // Only the end command itself: a text line that merely contains the two
  // letters (a word of a user's own script) must not end the story there.
  const bool endKey = f[0] == "ed";
  if (endKey) ScriptStaging.parseState = PARSE_END;
  if (commandLine) return true;

  const int32_t n = ScriptLineCount;
  if (n >= kScriptLineCapacity) {
    if (!warnedLines) LogScriptLine("too many text lines, rest dropped", line);
    warnedLines = true;
    ClearScriptStaging();
    return true;
  }
  ScriptLine& t = ScriptLines[n];
  const ScriptStagingRecord& s = ScriptStaging;
  CopyText(t.text, line, static_cast<size_t>(f[0].data() + f[0].size() - line));
  t.hasCommands = s.parseState != PARSE_PLAIN ? 1 : 0;
  t.spriteCharacter = s.spriteCharacter;
  t.spritePose = s.spritePose;
  t.backgroundId = s.backgroundId;
  t.pictureKind = s.pictureKind;

  const int32_t m = ScriptRecordCount;
  if (s.parseState == PARSE_COMMANDS) {
    // The last slot is kept for the end entry.
    if (m < kScriptRecordCapacity - 1) {
      ScriptCommands[m] = s.commands;
      ScriptCommands[m].lineIndex = n;
      ScriptRecordCount = m + 1;
    } else {
      if (!warnedRecords) LogScriptLine("too many command records, rest dropped", line);
      warnedRecords = true;
    }
  } else if (s.parseState == PARSE_END) {
    ScriptCommands[m].lineIndex = SCRIPT_END_LINE;
    if (endKey && ScriptEndTextLine < 0) ScriptEndTextLine = n;
  }
  ScriptLineCount = n + 1;
  ClearScriptStaging();
  return true;
}

void ParseScriptFile() {
  BeginScriptParse();
  char buffer[kScriptReadSize];
  const int32_t handle = DataFileStream;
  cutShort = handle != 0;
  while (ReadStreamLine(buffer, kScriptReadSize, handle) != -1) {
    if (!ParseScriptLine(buffer)) {
      cutShort = false;
      break;
    }
  }
  if (handle != 0) CloseStreamFile(handle);
  DataFileStream = 0;
}

bool ScriptCutShort() { return cutShort; }

bool ParseScriptFirstLine(int32_t scriptId, ScriptLine& line, ScriptCommandRecord& record) {
  const char* file = ScriptFileName(scriptId);
  const int32_t handle = file ? OpenStreamFile(file, 0) : 0;
  if (handle == 0) return false;
  // The head is parsed where the whole script would be, from the staging the
  // last parse left; the tables' first entries and counts are put back after.
  const ScriptLine keptLine = ScriptLines[0];
  const ScriptCommandRecord keptRecord = ScriptCommands[0];
  const ScriptStagingRecord keptStaging = ScriptStaging;
  const int32_t lines = ScriptLineCount, records = ScriptRecordCount, endLine = ScriptEndTextLine;
  ScriptLineCount = ScriptRecordCount = 0;
  ScriptEndTextLine = -1;
  char buffer[kScriptReadSize];
  while (ScriptLineCount == 0 && ReadStreamLine(buffer, kScriptReadSize, handle) != -1 && ParseScriptLine(buffer)) {
  }
  CloseStreamFile(handle);
  const bool found = ScriptLineCount == 1;
  line = ScriptLines[0];
  record = ScriptRecordCount == 1 ? ScriptCommands[0] : ScriptCommandRecord{};
  ScriptLines[0] = keptLine;
  ScriptCommands[0] = keptRecord;
  ScriptStaging = keptStaging;
  ScriptLineCount = lines;
  ScriptRecordCount = records;
  ScriptEndTextLine = endLine;
  return found;
}
