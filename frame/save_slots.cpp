// Progress and in-story save slots: storing, loading, and the two slot files.
//
// Sections:
//   1. Records and the live progress
//   2. Storing and loading
//   3. DAT\save.ini
//   4. DAT\SAVEDATE.txt
#include "frame/save_slots.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "frame/scene_entries.h"
#include "rules/match_state.h"
#include "story/script_open.h"
#include "platform/kit.h"

// ---------------------------------------------------------------------------
// 1. Records and the live progress
// ---------------------------------------------------------------------------
SaveSlot SaveSlotTable[kSaveSlotRecords];
int32_t StoryMoneyCopies[STORY_COPY_COUNT];
int32_t StoryChapterCopies[STORY_COPY_COUNT];
int32_t SaveSlotLoadIndex = 0;
char SaveCaptionText[kSlotCaptionSize];
int32_t SlotThumbnailVersion[9];
int32_t SlotPictureStamp[9];
int32_t SaveCaptureFailed = 0;

namespace {
constexpr const char* kCapturePath = "DAT\\Save.bmp";
// Why the last capture's file was not written (the system's error; 0 when
// the screen itself could not be taken), for the save that needed it.
int gCaptureError = 0;

// What start-up learnt of DAT\SAVEDATE.txt as it read it: whether it was
// there, which slots' lines it read and whether it skipped any.
struct SlotListRead {
  bool created = true;   // nothing read yet: no picture is taken for a leftover
  unsigned slotsRead = 0;  // bit n: slot n's line
  bool lineSkipped = false;
};
SlotListRead gSlotList;
}  // namespace

void BeginSlotListRead(bool created) {
  gSlotList = SlotListRead{};
  gSlotList.created = created;
}

// A stamp past the largest a line can hold goes round to 1: the picture of
// that name, if any, is a leftover the slot no longer names.
int32_t NextPictureStamp(int32_t stamp) {
  return stamp < 0 || stamp == INT32_MAX ? 1 : stamp + 1;
}

uint8_t GetItemOwned(int32_t n) {
  const uint8_t* items = StoryProgress.items;
  if (n == 2) return items[SLOT_ITEM_CHARM];
  if (n >= 3 && n <= 11) return items[n - 1];
  if (n >= 12 && n <= 14) return items[n + 1];
  return 0;
}

void SetStoryMoney(int32_t money) {
  StoryProgress.money = money;
  for (int32_t& c : StoryMoneyCopies) c = money;
}

void SetStoryChapter(int32_t chapter) {
  StoryProgress.chapter = chapter;
  for (int32_t& c : StoryChapterCopies) c = chapter;
}

namespace {

struct HeldProgress {
  bool held = false;
  bool storyBegun = false;  // the live chapter was past 0 when the replay began
  SaveSlot live{};
  int32_t money[STORY_COPY_COUNT]{};
  int32_t chapters[STORY_COPY_COUNT]{};
  int32_t matchChapter = 0;
  int32_t matchMoney = 0;
};
HeldProgress gReplayHold;
// A replay begun with no story has given its progress back and is on its
// way to a hub that has no chapter to show.
bool gStorylessReplayEnded = false;

}  // namespace

void HoldProgressForReplay() {
  HeldProgress& h = gReplayHold;
  h.held = true;
  h.storyBegun = StoryProgress.chapter >= 1;
  h.live = StoryProgress;
  std::memcpy(h.money, StoryMoneyCopies, sizeof h.money);
  std::memcpy(h.chapters, StoryChapterCopies, sizeof h.chapters);
  h.matchChapter = gMatchProgress.storyChapter;
  h.matchMoney = gMatchProgress.storyMoney;
  gStorylessReplayEnded = false;
}

bool ReplayHoldsProgress() { return gReplayHold.held; }

// The story's matches skip only while a replay runs: once the live progress
// is back, so is the story's own flow.
void RestoreProgressAfterReplay() {
  EventReplayMode = 0;
  HeldProgress& h = gReplayHold;
  if (!h.held) return;
  h.held = false;
  gStorylessReplayEnded = !h.storyBegun;
  StoryProgress = h.live;
  std::memcpy(StoryMoneyCopies, h.money, sizeof h.money);
  std::memcpy(StoryChapterCopies, h.chapters, sizeof h.chapters);
  gMatchProgress.storyChapter = h.matchChapter;
  gMatchProgress.storyMoney = h.matchMoney;
}

bool TakeStorylessReplayEnd() {
  const bool ended = gStorylessReplayEnded;
  gStorylessReplayEnded = false;
  return ended;
}

void DropHeldReplayProgress() {
  gReplayHold.held = false;
  gStorylessReplayEnded = false;
  EventReplayMode = 0;
}

void ClearSaveSlots() {
  DropHeldReplayProgress();
  std::memset(SaveSlotTable, 0, sizeof SaveSlotTable);
  std::memset(StoryMoneyCopies, 0, sizeof StoryMoneyCopies);
  std::memset(StoryChapterCopies, 0, sizeof StoryChapterCopies);
  std::memset(SaveCaptionText, 0, sizeof SaveCaptionText);
  std::memset(SlotPictureStamp, 0, sizeof SlotPictureStamp);
  SaveCaptureFailed = 0;
  SaveSlotLoadIndex = 0;
}

namespace {

bool IsRecord(int record) { return record >= 0 && record < kSaveSlotRecords; }

// Copies a zero-ended Shift-JIS text into `out` (size bytes with the zero),
// never splitting a double-byte character.
void CopyWholeCharacters(char* out, size_t size, const char* text) {
  size_t used = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    size_t len = (IsShiftJisLeadByte(*p) && p[1]) ? 2 : 1;
    if (used + len + 1 > size) break;
    std::memcpy(out + used, p, len);
    used += len;
    p += len;
  }
  out[used] = '\0';
}

}  // namespace

void SetSlotItemByte(int record, int k, uint8_t value) {
  if (!IsRecord(record)) return;
  SaveSlot& s = SaveSlotTable[record];
  if (k >= 1 && k <= 12) s.items[k] = value;
  else if (k == 13) s.items[0] = value;
  else if (k >= 14 && k <= 16) s.items[k - 1] = value;
}

void SetSlotField(int record, int k, int32_t value) {
  if (!IsRecord(record)) return;
  SaveSlot& s = SaveSlotTable[record];
  switch (k) {
    case 1: case 13: s.line = value; break;
    case 2: s.year = value; break;
    case 3: s.month = value; break;
    case 4: s.day = value; break;
    case 5: s.hour = value; break;
    case 6: s.minute = value; break;
    case 7: s.second = value; break;
    case 8: s.slot = value; break;
    case 9: s.money = value; break;
    case 10: s.charmKind = value; break;
    case 11: s.chapter = value; break;
    case 12: s.scriptId = value; break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// 2. Storing and loading
// ---------------------------------------------------------------------------
void CopyProgressToSlot(int record) {
  if (!IsRecord(record)) return;
  SaveSlot& s = SaveSlotTable[record];
  const SaveSlot& live = StoryProgress;
  s.items[SLOT_ITEM_CHARM] = live.items[SLOT_ITEM_CHARM];
  s.chapter = live.chapter;
  s.money = live.money;
  for (int b = 1; b <= 10; ++b) s.items[b] = live.items[b];
  s.charmKind = live.charmKind;
  s.items[SLOT_ITEM_HAND_SWAP] = live.items[SLOT_ITEM_HAND_SWAP];
  s.items[SLOT_ITEM_TAKE_DISCARD] = live.items[SLOT_ITEM_TAKE_DISCARD];
}

// 0 names the picture as saves before named pictures wrote it.
void SlotPicturePath(int32_t n, int32_t stamp, char* out, int size) {
  if (stamp <= 0)
    std::snprintf(out, static_cast<size_t>(size), "DAT\\Save%d.bmp", static_cast<int>(n));
  else
    std::snprintf(out, static_cast<size_t>(size), "DAT\\Save%d_%d.bmp", static_cast<int>(n), static_cast<int>(stamp));
}

void SlotThumbnailPath(int32_t n, char* out, int size) {
  SlotPicturePath(n, n >= 1 && n <= 8 ? SlotPictureStamp[n] : 0, out, size);
}

int CaptureScreenForSave() {
  // A capture that fails must not leave the previous save's screen to be
  // taken for this one.
  std::string disk;
  if (MapGamePath(kCapturePath, 0, disk) == 0) std::remove(disk.c_str());
  errno = 0;
  SaveCaptureFailed = SaveDrawScreen(0, 0, 800, 600, kCapturePath, 0, 0, 0, 0) != 0 ? 1 : 0;
  gCaptureError = SaveCaptureFailed ? errno : 0;
  return SaveCaptureFailed ? -1 : 0;
}

namespace {

void RemoveGameFile(const char* gamePath) {
  std::string disk;
  if (MapGamePath(gamePath, 0, disk) == 0) std::remove(disk.c_str());
}

// Writes this save's screen capture as slot n's picture under the fresh
// stamp, so the slot's current picture stays untouched until the slot's
// line names the new one. 1 when written, 0 when there is no capture to
// write (`missing` then says why), -1 when it could not be written (nothing
// left behind).
int WriteSlotPicture(int32_t n, int32_t stamp, std::string* missing = nullptr) {
  std::vector<unsigned char> picture;
  const auto none = [&](std::string why) {
    if (missing) *missing = std::move(why);
    return 0;
  };
  if (SaveCaptureFailed) {
    if (gCaptureError == 0) return none("the screen could not be captured");
    return none(std::string("the screen's capture could not be written to ") + kCapturePath + " (" +
                std::strerror(gCaptureError) + ")");
  }
  errno = 0;
  if (ReadWholeGameFile(kCapturePath, picture) != 0)
    return none(std::string("the screen's capture ") + kCapturePath + " cannot be read (" +
                (errno != 0 ? std::strerror(errno) : "no reason given") + ")");
  if (picture.empty()) return none(std::string("the screen's capture ") + kCapturePath + " is empty");
  char path[32];
  SlotPicturePath(n, stamp, path, sizeof path);
  DataFileWriter w;
  if (!BeginDataFileWrite(w, path)) return -1;
  WriteDataBytes(w, picture.data(), picture.size());
  return FinishDataFileWrite(w) == 0 ? 1 : -1;
}

void StoreSaveDateRecord(int32_t n) {
  SaveSlot& s = SaveSlotTable[n];
  const SaveSlot& live = StoryProgress;
  s.slot = n;
  s.scriptId = live.scriptId;
  s.line = live.line;
  s.year = live.year;
  s.month = live.month;
  s.day = live.day;
  s.hour = live.hour;
  s.minute = live.minute;
  s.second = live.second;
  CopyProgressToSlot(n);
  s.items[SLOT_MODE_BYTE] = live.items[SLOT_MODE_BYTE];
  // Each slot keeps the text of its own save, so its panel can show it.
  CopyWholeCharacters(s.caption, sizeof s.caption, SaveCaptionText);
}

}  // namespace

int StoreSaveDateSlot(int32_t n) {
  if (n < 1 || n > 8) {
    WriteLog("save: in-story slot %d does not exist", static_cast<int>(n));
    return -1;
  }
  StoreSaveDateRecord(n);
  const int32_t stamp = NextPictureStamp(SlotPictureStamp[n]);
  const int written = WriteSlotPicture(n, stamp);
  if (written < 0) return -1;
  if (written == 1) {
    SlotPictureStamp[n] = stamp;
    ++SlotThumbnailVersion[n];
  }
  return 0;
}

void StoreProgressSlot(int32_t n) {
  if (n < 1 || n > 4) {
    WriteLog("save: progress slot %d does not exist", static_cast<int>(n));
    return;
  }
  SaveSlot& s = SaveSlotTable[n + 10];
  s.slot = n;
  s.money = StoryProgress.money;
  CopyProgressToSlot(n + 10);
  s.items[SLOT_MODE_BYTE] = StoryProgress.items[SLOT_MODE_BYTE];
}

int SaveProgressSlot(int32_t n) {
  if (n < 1 || n > 4) return -1;
  const SaveSlot before = SaveSlotTable[n + 10];
  StoreProgressSlot(n);
  if (WriteSaveIniFile() == 0) return 0;
  SaveSlotTable[n + 10] = before;
  return -1;
}

// One rename decides the save: the picture is written first under a name
// of its own, then the slot's line, which names that picture, replaces the
// file. Until that rename the slot's old line and old picture stand; after
// it the new ones do, and the old picture is only a leftover (removed here,
// or at the next start when a crash came first). A capture that failed, or
// a picture or line that could not be written, fails the whole save.
int SaveInStorySlot(int32_t n) {
  if (n < 1 || n > 8) return -1;
  const int32_t oldStamp = SlotPictureStamp[n];
  const int32_t stamp = NextPictureStamp(oldStamp);
  std::string missing;
  const int written = WriteSlotPicture(n, stamp, &missing);
  if (written != 1) {
    if (written == 0) WriteLog("save: %s; in-story slot %d is not saved", missing.c_str(), static_cast<int>(n));
    return -1;
  }
  char fresh[32];
  SlotPicturePath(n, stamp, fresh, sizeof fresh);
  const SaveSlot before = SaveSlotTable[n];
  StoreSaveDateRecord(n);
  SlotPictureStamp[n] = stamp;
  if (WriteSaveDateFile() != 0) {
    SaveSlotTable[n] = before;
    SlotPictureStamp[n] = oldStamp;
    RemoveGameFile(fresh);
    return -1;
  }
  char old[32];
  SlotPicturePath(n, oldStamp, old, sizeof old);
  RemoveGameFile(old);
  ++SlotThumbnailVersion[n];
  return 0;
}

namespace {

// Whether `name` (a name in DAT, any letter case) is a file the game writes,
// and for a slot picture which slot and stamp it carries (stamp 0 the old
// name "Save<n>.bmp"; slot 0 for any other file).
bool IsSlotPictureName(const std::string& name, int32_t* slot, int32_t* stamp) {
  int n = 0, k = 0, used = 0;
  char ext[8] = {};
  const char* c = name.c_str();
  if (std::sscanf(c, "%*1[Ss]%*1[Aa]%*1[Vv]%*1[Ee]%1d_%d.%3s%n", &n, &k, ext, &used) == 3 &&
      static_cast<size_t>(used) == name.size() && strcasecmp(ext, "bmp") == 0 && k > 0) {
    *slot = n;
    *stamp = k;
    return n >= 1 && n <= 8;
  }
  if (std::sscanf(c, "%*1[Ss]%*1[Aa]%*1[Vv]%*1[Ee]%1d.%3s%n", &n, ext, &used) == 2 &&
      static_cast<size_t>(used) == name.size() && strcasecmp(ext, "bmp") == 0) {
    *slot = n;
    *stamp = 0;
    return n >= 1 && n <= 8;
  }
  return false;
}

bool EndsWith(const std::string& name, const char* tail) {
  const size_t t = std::strlen(tail);
  return name.size() >= t && strcasecmp(name.c_str() + name.size() - t, tail) == 0;
}

// The files whose temporary copies a write interrupted by a crash leaves.
bool IsWrittenFileName(const std::string& name) {
  static const char* const kWritten[] = {"save.ini", "CGFLG.txt", "SAVEDATE.txt", "config.cfg", "ADDRESS.txt",
                                         "Save.bmp"};
  for (const char* w : kWritten)
    if (strcasecmp(name.c_str(), w) == 0) return true;
  int32_t slot = 0, stamp = 0;
  return IsSlotPictureName(name, &slot, &stamp);
}

}  // namespace

namespace {

// A save writes the slot's picture under the next stamp, then the line that
// names it, then removes the picture it replaced: a save cut short leaves
// the next stamp's picture (the line was not written) or an earlier one
// (it was). Any other picture may be the one a slot names in a list that
// was read otherwise, and is left.
bool IsLeftSlotPicture(int32_t slot, int32_t stamp) {
  const int32_t named = SlotPictureStamp[slot];
  return stamp == NextPictureStamp(named) || stamp < named;
}

}  // namespace

void CleanInterruptedSaves() {
  std::vector<std::string> names;
  if (ListGameFolder("DAT", names) != 0) return;
  const char* const list = "DAT\\SAVEDATE.txt";
  const bool listWhole = !gSlotList.created && !gSlotList.lineSkipped && gSlotList.slotsRead == 0x1FE &&
                         !IsDataFileKept(list) && !IsDataFileReported(list);
  for (const std::string& name : names) {
    bool leftover = false;
    int32_t slot = 0, stamp = 0;
    if (EndsWith(name, ".tmp")) {
      leftover = IsWrittenFileName(name.substr(0, name.size() - 4));
    } else if (EndsWith(name, ".bmp.new")) {
      leftover = IsSlotPictureName(name.substr(0, name.size() - 4), &slot, &stamp);
    } else if (listWhole && IsSlotPictureName(name, &slot, &stamp)) {
      leftover = IsLeftSlotPicture(slot, stamp);
    }
    if (!leftover) continue;
    const std::string path = "DAT\\" + name;
    std::string disk;
    if (MapGamePath(path.c_str(), 0, disk) == 0 && std::remove(disk.c_str()) == 0) {
      WriteLog("save: %s, left by an interrupted save, is removed", path.c_str());
      continue;
    }
    WriteLog("save: %s, left by an interrupted save, could not be removed", path.c_str());
  }
}

void LoadProgressSlot() {
  int r = SaveSlotLoadIndex;
  if (!((r >= 1 && r <= 8) || (r >= 11 && r <= 14))) {
    WriteLog("load: slot record %d does not exist", r);
    return;
  }
  DropHeldReplayProgress();
  const SaveSlot& s = SaveSlotTable[r];
  SaveSlot& live = StoryProgress;
  for (int b = 0; b <= 11; ++b) live.items[b] = s.items[b];
  live.items[SLOT_ITEM_HAND_SWAP] = s.items[SLOT_ITEM_HAND_SWAP];
  live.items[SLOT_ITEM_TAKE_DISCARD] = s.items[SLOT_ITEM_TAKE_DISCARD];
  live.charmKind = s.charmKind;
  SetStoryChapter(s.chapter);
  SetStoryMoney(s.money);
  // An in-story slot goes on at the line it was saved on, whatever its
  // chapter: restarting the script would lead back into a match whose money
  // the slot already holds. A progress slot past chapter 1 goes to the hub.
  const bool inStory = r <= 8;
  const bool needsScript = inStory || s.chapter <= 1;
  if (!OpenScriptById(s.scriptId)) {
    if (needsScript) {
      ScriptActive = 0;
      SceneId = SCENE_TITLE;
      MenuPageId = MENU_TITLE;
    } else {
      SceneId = SCENE_HUB;
    }
    return;
  }
  if (inStory) {
    ResumeScriptPlayback(s.line);
    SceneId = SCENE_SCRIPT;
  } else if (s.chapter > 1) {
    ScriptActive = 0;  // the hub's chapter spot opens the script again
    SceneId = SCENE_HUB;
  } else {
    StartScriptPlayback();
    SceneId = SCENE_SCRIPT;
  }
}

// ---------------------------------------------------------------------------
// 3. DAT\save.ini
// ---------------------------------------------------------------------------
namespace {

int Flag(uint8_t b) { return b == 1 ? 1 : 0; }

void LogBadSlotLine(const char* file, const char* line) {
  WriteLog("data file: %s, line skipped: %.60s", file, line);
}

}  // namespace

int WriteSaveIniFile() {
  DataFileWriter w;
  if (!BeginDataFileWrite(w, "DAT\\save.ini")) return -1;
  char line[kDataOutputLineSize];
  for (int r = 11; r <= 14; ++r) {
    const SaveSlot& s = SaveSlotTable[r];
    const uint8_t* it = s.items;
    std::snprintf(line, sizeof line, "SV,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n",
                  static_cast<int>(s.slot), Flag(it[1]), Flag(it[2]), Flag(it[3]), Flag(it[4]),
                  Flag(it[5]), Flag(it[6]), Flag(it[7]), Flag(it[8]), Flag(it[9]), Flag(it[10]),
                  static_cast<int>(s.charmKind), Flag(it[SLOT_MODE_BYTE]),
                  static_cast<int>(s.chapter), static_cast<int>(s.money), Flag(it[13]),
                  Flag(it[14]), Flag(it[15]));
    WriteDataText(w, line);
  }
  for (int r = 15; r <= 18; ++r) {
    const SaveSlot& s = SaveSlotTable[r];
    const uint8_t* it = s.items;
    std::snprintf(line, sizeof line, "VS,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d\n",
                  static_cast<int>(s.slot), Flag(it[1]), Flag(it[2]), Flag(it[3]), Flag(it[4]),
                  Flag(it[5]), Flag(it[6]), Flag(it[7]), Flag(it[8]), Flag(it[9]), Flag(it[10]),
                  static_cast<int>(it[0]), Flag(it[13]), Flag(it[14]), Flag(it[15]));
    WriteDataText(w, line);
  }
  WriteDataText(w, "ed\n");
  WriteDataText(w, "ex\n");
  return FinishDataFileWrite(w);
}

namespace {

// "VS" lines carry the further records 15..18; reading them back keeps a
// rewrite of the file from dropping their numbers.
void ParseFurtherRecordLine(const std::string_view* f, int n) {
  int32_t v[16] = {};
  bool ok = n == 16;
  for (int i = 1; ok && i < n; ++i) ok = ParseDataNumber(f[i], v[i]);
  if (!ok || v[1] < 1 || v[1] > 4) {
    LogBadSlotLine("save.ini", DataInputLine);
    return;
  }
  SaveSlot& s = SaveSlotTable[v[1] + 14];
  s.slot = v[1];
  for (int b = 1; b <= 10; ++b) s.items[b] = v[b + 1] == 1 ? 1 : 0;
  s.items[SLOT_ITEM_CHARM] = static_cast<uint8_t>(v[12]);
  for (int b = 13; b <= 15; ++b) s.items[b] = v[b] == 1 ? 1 : 0;
  ++DataRecordsTaken;
}

}  // namespace

void ParseSaveIniLine() {
  std::string_view f[19];
  int n = SplitDataFields(DataInputLine, f, 19);
  if (n == 0) return;
  if (DataKeyIs(f[0], "VS")) ParseFurtherRecordLine(f, n);
  if (!DataKeyIs(f[0], "SV")) return;
  int32_t v[19] = {};
  bool ok = n >= 15;
  for (int i = 1; ok && i < n; ++i) ok = ParseDataNumber(f[i], v[i]);
  // The slot number picks the record: only progress slots 1..4 exist.
  if (!ok || v[1] < 1 || v[1] > 4) {
    LogBadSlotLine("save.ini", DataInputLine);
    return;
  }
  SaveSlot& s = SaveSlotTable[v[1] + 10];
  s.slot = v[1];
  if (n > 15) s.money = v[15];
  s.charmKind = v[12];
  s.items[SLOT_ITEM_CHARM] = v[12] >= 1 ? 1 : 0;
  s.chapter = v[14];
  for (int b = 1; b <= 10; ++b) s.items[b] = v[b + 1] == 1 ? 1 : 0;
  s.items[SLOT_MODE_BYTE] = v[13] == 1 ? 1 : 0;
  for (int b = 13; b <= 15; ++b)
    if (n > b + 3) s.items[b] = v[b + 3] == 1 ? 1 : 0;
  ++DataRecordsTaken;
}

// ---------------------------------------------------------------------------
// 4. DAT\SAVEDATE.txt
// ---------------------------------------------------------------------------
namespace {

// Appends the caption to `line` (holding `used` bytes) within `room` bytes:
// whole characters only, a comma written as a full-width comma (a comma
// would start a new field) and control bytes as spaces (a line end would
// start a new line). Returns the bytes used.
size_t AppendCaption(char* line, size_t room, size_t used, const char* caption) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(caption);
  while (*p) {
    unsigned char out[2];
    size_t len = 1;
    if (IsShiftJisLeadByte(*p) && p[1]) {
      out[0] = p[0];
      out[1] = p[1];
      len = 2;
    } else if (*p == ',') {
      out[0] = 0x81;  // "，"
      out[1] = 0x43;
      len = 2;
    } else {
      out[0] = *p < 0x20 ? ' ' : *p;
    }
    if (used + len > room) break;
    std::memcpy(line + used, out, len);
    used += len;
    p += (IsShiftJisLeadByte(*p) && p[1]) ? 2 : 1;
  }
  line[used] = '\0';
  return used;
}

// The mode, hand-swap and take-discard bytes follow the caption, so every
// field a line of an older save has stays where it was. The reader tells
// where they start by the field count: empty fields are not fields, so a
// line without a caption has one field less.
constexpr int kTailFields = 3;
constexpr int kTailSize = 3 * 2 + 2;  // ",b,b,b" with the "\n" and the zero
constexpr int kCaptionField = 22;
// A slot saved with a named picture carries the picture's stamp as one more
// field after the tail. Readers that know 26 fields at most stop before it
// and read the rest as ever; so that the fields before it stay where those
// readers look, such a line always has a caption (a space for an empty one).
constexpr int kStampField = kCaptionField + 1 + kTailFields;
constexpr int kStampSize = 1 + 10;  // "," and the digits
constexpr const char* kNoCaption = " ";

}  // namespace

int WriteSaveDateFile() {
  DataFileWriter w;
  if (!BeginDataFileWrite(w, "DAT\\SAVEDATE.txt")) return -1;
  char line[kDataOutputLineSize];
  for (int r = 1; r <= 8; ++r) {
    const SaveSlot& s = SaveSlotTable[r];
    const uint8_t* it = s.items;
    int used = std::snprintf(
        line, sizeof line, "SA,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,",
        static_cast<int>(s.slot), static_cast<int>(s.scriptId), static_cast<int>(s.line),
        static_cast<int>(s.year), static_cast<int>(s.month), static_cast<int>(s.day),
        static_cast<int>(s.hour), static_cast<int>(s.minute), static_cast<int>(s.money),
        static_cast<int>(s.chapter), static_cast<int>(s.charmKind), it[1], it[2], it[3], it[4],
        it[5], it[6], it[7], it[8], it[9], it[10]);
    const int32_t stamp = SlotPictureStamp[r];
    const size_t room = sizeof line - kTailSize - (stamp > 0 ? kStampSize : 0);
    size_t end = used < 0 ? 0 : std::min(static_cast<size_t>(used), room);
    const size_t captionStart = end;
    end = AppendCaption(line, room, end, s.caption);
    if (stamp > 0 && end == captionStart) end = AppendCaption(line, room, end, kNoCaption);
    end += static_cast<size_t>(std::max(
        0, std::snprintf(line + end, sizeof line - end, ",%d,%d,%d", Flag(it[SLOT_MODE_BYTE]),
                         Flag(it[SLOT_ITEM_HAND_SWAP]), Flag(it[SLOT_ITEM_TAKE_DISCARD]))));
    end = std::min(end, sizeof line - 1);
    if (stamp > 0)
      std::snprintf(line + end, sizeof line - end, ",%d\n", static_cast<int>(stamp));
    else
      std::snprintf(line + end, sizeof line - end, "\n");
    WriteDataText(w, line);
  }
  WriteDataText(w, "ed\n");
  WriteDataText(w, "ex\n");
  return FinishDataFileWrite(w);
}

void ParseSaveDateLine() {
  constexpr int kMaxFields = kCaptionField + 1 + kTailFields;
  std::string_view f[kMaxFields + 1];
  int n = SplitDataFields(DataInputLine, f, kMaxFields + 1);
  if (n == 0 || !DataKeyIs(f[0], "SA")) return;
  // The picture's stamp; the fields before it are read as in a line without.
  int32_t stamp = 0;
  if (n == kMaxFields + 1) {
    if (!ParseDataNumber(f[kStampField], stamp) || stamp < 0) {
      gSlotList.lineSkipped = true;
      LogBadSlotLine("SAVEDATE.txt", DataInputLine);
      return;
    }
    n = kMaxFields;
  }
  // 22 fields: no caption; 23: a caption; 25: no caption, the tail; 26 both.
  const bool tail = n >= kCaptionField + kTailFields;
  const bool caption = n == kCaptionField + 1 || n == kMaxFields;
  const int numbers = tail ? n : (caption ? kCaptionField : n);
  int32_t v[kMaxFields] = {};
  bool ok = n >= 9;
  for (int i = 1; ok && i < numbers; ++i) {
    if (caption && i == kCaptionField) continue;
    ok = ParseDataNumber(f[i], v[i]);
  }
  // The slot number picks the record: only in-story slots 1..8 exist.
  if (!ok || v[1] < 1 || v[1] > 8) {
    gSlotList.lineSkipped = true;
    LogBadSlotLine("SAVEDATE.txt", DataInputLine);
    return;
  }
  // A slot whose line comes twice was not written by the game.
  if (gSlotList.slotsRead & (1u << v[1])) gSlotList.lineSkipped = true;
  gSlotList.slotsRead |= 1u << v[1];
  SaveSlot& s = SaveSlotTable[v[1]];
  s.slot = v[1];
  if (SlotPictureStamp[v[1]] != stamp) ++SlotThumbnailVersion[v[1]];
  SlotPictureStamp[v[1]] = stamp;
  s.scriptId = v[2];
  s.line = v[3];
  s.year = v[4];
  s.month = v[5];
  s.day = v[6];
  s.hour = v[7];
  s.minute = v[8];
  if (n > 9) s.money = v[9];
  if (n > 10) s.chapter = v[10];
  if (n > 11) s.charmKind = v[11];
  // The kind is the one stored number of the charm; owning one follows from it.
  s.items[SLOT_ITEM_CHARM] = s.charmKind >= 1 ? 1 : 0;
  for (int b = 1; b <= 10; ++b)
    if (n > b + 11) s.items[b] = v[b + 11] == 1 ? 1 : 0;
  const int t = tail ? n - kTailFields : kMaxFields;  // where the tail starts, if any
  s.items[SLOT_MODE_BYTE] = tail && v[t] == 1 ? 1 : 0;
  s.items[SLOT_ITEM_HAND_SWAP] = tail && v[t + 1] == 1 ? 1 : 0;
  s.items[SLOT_ITEM_TAKE_DISCARD] = tail && v[t + 2] == 1 ? 1 : 0;
  ++DataRecordsTaken;
  s.caption[0] = '\0';
  if (caption) {
    char text[kDataInputLineSize];
    const std::string_view c = f[kCaptionField];
    size_t len = c.size() < sizeof text - 1 ? c.size() : sizeof text - 1;
    std::memcpy(text, c.data(), len);
    text[len] = '\0';
    CopyWholeCharacters(s.caption, sizeof s.caption, text);
    if (std::strcmp(s.caption, kNoCaption) == 0) s.caption[0] = '\0';
  }
}
