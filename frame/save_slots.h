// The story's progress (money, chapter, owned items, mode) and the slots it
// is saved into: four progress slots in DAT\save.ini, eight in-story slots in
// DAT\SAVEDATE.txt that also keep the script, the date and a caption.
#pragma once

#include <cstdint>

constexpr int kSlotCaptionSize = 200;

struct SaveSlot {
  int32_t slot;       // slot number (1..8 in-story, 1..4 progress)
  int32_t scriptId;   // script that was playing (in-story slots)
  int32_t line;       // script line that was shown
  int32_t year, month, day, hour, minute, second;
  char caption[kSlotCaptionSize];  // zero-ended Shift-JIS text of the line shown
  int32_t money;
  int32_t chapter;
  int32_t charmKind;  // 0 none, 1..6
  uint8_t items[16];  // see the item byte numbers below
};

// Item bytes of SaveSlot::items.
enum SlotItemByte : int {
  SLOT_ITEM_CHARM = 0,          // the charm is owned (its kind in charmKind)
  SLOT_ITEM_EXTRA_HAN = 1,
  SLOT_ITEM_KAN_WANTED_TILE = 2,
  SLOT_ITEM_FOG = 3,
  SLOT_ITEM_DORA_CHANGE = 4,
  SLOT_ITEM_LAST_TILE_WIN = 5,
  SLOT_ITEM_IPPATSU_STICK = 6,
  SLOT_ITEM_MAGIC_STONE = 7,
  SLOT_ITEM_START_EXCHANGE = 8,
  SLOT_ITEM_NO_EXCHANGE = 9,
  SLOT_ITEM_PEEK = 10,
  SLOT_MODE_BYTE = 11,          // 1 easy mode
  SLOT_ITEM_HAND_SWAP = 13,
  SLOT_ITEM_TAKE_DISCARD = 14,
  SLOT_ITEM_OLD_SCORING = 15,
};

// Records 1..8 in-story slots, 11..14 progress slots, 15..18 the further
// records of DAT\save.ini, 20 the live progress; 0, 9, 10 and 19 unused.
constexpr int kSaveSlotRecords = 21;
constexpr int kLiveRecord = 20;
extern SaveSlot SaveSlotTable[kSaveSlotRecords];
inline SaveSlot& StoryProgress = SaveSlotTable[kLiveRecord];

// Money and chapter are kept once per module that reads them; the live
// record holds one copy and these the others. Every writer sets all of them.
enum StoryCopyId : int {
  STORY_COPY_HUB = 0,
  STORY_COPY_SHOP,
  STORY_COPY_SCRIPT,
  STORY_COPY_PROGRESSION,
  STORY_COPY_MATCH,
  STORY_COPY_COUNT,
};
extern int32_t StoryMoneyCopies[STORY_COPY_COUNT];
extern int32_t StoryChapterCopies[STORY_COPY_COUNT];

extern int32_t SaveSlotLoadIndex;                 // the record LoadProgressSlot loads
extern char SaveCaptionText[kSlotCaptionSize];    // text of the line shown at an in-story save

// Live progress
uint8_t GetItemOwned(int32_t n);     // owned flag of ItemId n + 2; 0 for ids outside the items
void SetStoryMoney(int32_t money);   // all copies
void SetStoryChapter(int32_t chapter);  // all copies
// An event replay opens a finished chapter over the live progress: what it
// moves (chapter, money, their copies, the script id) is held as it starts
// and put back when it hands over or the title comes back. The finished
// story's map replays its chapters the same way. A load or a new story
// replaces the progress, so it drops what is held. Giving back or dropping
// also ends the replay's matchless mode (EventReplayMode).
void HoldProgressForReplay();
void RestoreProgressAfterReplay();  // nothing held: only the mode ends
void DropHeldReplayProgress();
bool ReplayHoldsProgress();         // a replay is playing over the live progress
// True once after a replay begun with no story (live chapter 0) gave its
// progress back: there is no hub to hand over to.
bool TakeStorylessReplayEnd();

// Storing and loading
void CopyProgressToSlot(int record);
// In-story slot 1..8 from the live progress, with the screen captured for
// it as its picture under a new stamp (none without a capture); -1 when the
// slot does not exist or its picture could not be written.
int StoreSaveDateSlot(int32_t n);
void StoreProgressSlot(int32_t n);   // progress slot 1..4
// A save as the screens make it: the slot is stored and its file written;
// when anything could not be written the slot, its file and its picture are
// all as they were, and -1 is returned.
int SaveProgressSlot(int32_t n);
int SaveInStorySlot(int32_t n);
void LoadProgressSlot();             // record SaveSlotLoadIndex into the live progress, then the story
void SetSlotItemByte(int record, int k, uint8_t value);
void SetSlotField(int record, int k, int32_t value);

// Each in-story slot keeps the screen captured at its save ("DAT\Save.bmp"
// at the moment of saving) for its panel's thumbnail, as
// "DAT\Save<n>_<stamp>.bmp": every save writes a picture of a new stamp, and
// the slot's line names it (stamp 0, from older saves: "DAT\Save<n>.bmp").
void SlotThumbnailPath(int32_t n, char* out, int size);
void SlotPicturePath(int32_t n, int32_t stamp, char* out, int size);
extern int32_t SlotThumbnailVersion[9];  // grows each time slot n gets a new picture
extern int32_t SlotPictureStamp[9];      // the stamp of slot n's picture, 0 the old name

// The script scene's save captures the screen when its dialog opens; 0 or
// -1. After a failed capture every in-story save of that dialog fails.
int CaptureScreenForSave();
extern int32_t SaveCaptureFailed;

// At start-up, once DAT\SAVEDATE.txt has been read: removes what an
// interrupted save can leave (the temporary files of the written files; a
// slot's picture of the next stamp, or of an earlier one), each removal
// logged. Pictures are only touched when the slot list was read whole in
// this run: from a file that was there, to its "ex" line, every slot's line
// read and none skipped. A slot line that was not read names no picture.
void CleanInterruptedSaves();
// Start-up's check of DAT\SAVEDATE.txt, before it is read: created says the
// file was missing and has just been written with the defaults.
void BeginSlotListRead(bool created);
// The stamp after `stamp`: it goes round to 1 past the largest a line holds.
int32_t NextPictureStamp(int32_t stamp);

// The two slot files (return 0, or -1 when the file could not be written)
int WriteSaveIniFile();
int WriteSaveDateFile();
void ParseSaveIniLine();    // on DataInputLine
void ParseSaveDateLine();

// Every slot, the live progress and the copies back to zero (tests).
void ClearSaveSlots();
