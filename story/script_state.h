// The story's script engine: its global records in one place. A script file
// is parsed once into the text lines the message window shows and the
// command records that run when a given line is shown; the player state
// says which line is up, how much of it is typed and which modes are on.
//
// Sections:
//   1. Parsed script: lines, command records, staging
//   2. Player state of the script scene
//   3. Story values the script openers and events write
//   4. Operations (parser, scene, commands, events, openers)
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// 1. Parsed script: lines, command records, staging
// ---------------------------------------------------------------------------
constexpr int kScriptLineCapacity = 2000;
constexpr int kScriptRecordCapacity = 1000;
constexpr int kScriptTextSize = 200;
constexpr int kScriptReadSize = 256;
constexpr int32_t SCRIPT_NO_CHARACTER = 30;
constexpr int32_t SCRIPT_END_LINE = 10000;

enum ParseStateValue : int32_t {
  PARSE_PLAIN = 0,     // sprite/background keys only: the next text line gets no record
  PARSE_COMMANDS = 1,  // every text line gets a record until a plain key comes
  PARSE_END = 3,       // after "ed": the next text line writes the end entry
};

enum ScriptCommand : int32_t {
  CMD_SPRITE = 1, CMD_BACKGROUND, CMD_EVENT_PICTURE, CMD_MOVE_SPRITE, CMD_MUSIC,
  CMD_SPEAKER_NAME, CMD_SOUND, CMD_EFFECT, CMD_FLASH, CMD_WIPE, CMD_WIPE_EVENT_PICTURE,
  CMD_EVENT, CMD_QUAKE, CMD_JUMP, CMD_LESSON_PAGE, CMD_END,
};

struct ScriptLine {
  uint8_t hasCommands;      // 1 when a record may belong to this line
  int32_t spriteCharacter;  // SCRIPT_NO_CHARACTER: no standing picture
  int32_t spritePose;
  uint8_t pictureKind;      // 0 background, 1 event picture
  int32_t backgroundId;
  char text[kScriptTextSize];
};

// A command field of 0 means "no such command" (music is compared with the
// playing piece instead).
struct ScriptCommandRecord {
  int32_t moveCharacter;
  int32_t movePose;
  int32_t moveToX;
  int32_t moveFromX;
  int32_t moveSteps;
  int32_t lineIndex;  // SCRIPT_END_LINE marks the end entry
  int32_t lessonPage;
  int32_t soundId;
  int32_t quakeKind;
  int32_t quakeLimit;
  int32_t flashPicture;
  int32_t flashCount;
  int32_t flashMs;
  int32_t effectId;
  int32_t effectWaitA;
  int32_t effectWaitB;
  int32_t wipeId;
  int32_t wipeFrameLimit;
  int32_t wipeFrameMs;
  int32_t wipePicture;
  int32_t musicId;
  int32_t wipeHoldFrames;
  int32_t speakerCharacter;
  int32_t eventId;
  uint8_t wipePictureKind;
};

// Lives for the whole run: a new parse starts from what the last one left.
struct ScriptStagingRecord {
  int32_t parseState = PARSE_PLAIN;
  int32_t spriteCharacter = 0;
  int32_t spritePose = 0;
  int32_t backgroundId = 0;
  uint8_t pictureKind = 0;
  ScriptCommandRecord commands{};
  int32_t jump[2] = {};  // read and kept; nothing uses them
};

extern ScriptLine ScriptLines[kScriptLineCapacity];
extern ScriptCommandRecord ScriptCommands[kScriptRecordCapacity];
extern ScriptStagingRecord ScriptStaging;
extern int32_t ScriptLineCount;    // text lines of the parsed script
extern int32_t ScriptRecordCount;  // records before the end entry
// Index of the script's "ed" line, or -1: playback ends the script there
// rather than showing the marker as text.
extern int32_t ScriptEndTextLine;
// The lines this playing of the script has shown (1) since it was parsed.
// The backlog reads back only these: an episode's interludes resume at fixed
// line numbers, and the runs of lines that put those numbers where the game
// expects them are never shown, so they are never read back either.
extern uint8_t ScriptLineShown[kScriptLineCapacity];

// ---------------------------------------------------------------------------
// 2. Player state of the script scene
// ---------------------------------------------------------------------------
// The frame's ScriptPlayerState holds the speaker's name, the standing
// picture's position, the shown line's sprite, the background id and the
// animation frame; this record holds the rest.
struct ScriptPlayerRecord {
  int32_t currentLine = 0;
  int32_t lineLength = 0;
  int32_t frameCount = 0;
  int32_t rowCount[4] = {};   // rows 1..3
  uint8_t typing = 0;
  uint8_t typedThisFrame = 0;
  uint8_t autoMode = 0;
  uint8_t skipMode = 0;
  uint8_t sideButtonsOn = 0;
  uint8_t faceMode = 0;
  uint8_t nameHidden = 0;
  uint8_t lessonPageUp = 0;
  int32_t currentLessonPage = 0;
  int32_t currentMusicId = 0;
  int32_t commandBackgroundId = 0;
  int32_t backgroundHandle = 0;
  int32_t spriteHandle = 0;
  int32_t faceHandle = 0;
  int32_t backlogLine = 0;
};
extern ScriptPlayerRecord ScriptPlayer;

// Display rows shared with the backlog and the rules book: rows 1..3 (index
// 0 is the copy of the text being split) and the partly typed row.
extern char MessageRows[4][kScriptTextSize];
extern char RowScratch[kScriptTextSize];

// Run-wide values of the command animations.
extern uint8_t ScriptMoveDone;     // one sprite slide per run
extern int32_t ScriptQuakeCount;   // quakes run by script commands
// 1 while a loaded story shows its saved line: the line's records run but
// its event has already had its effect before the save.
extern uint8_t ScriptEventsHeld;

// ---------------------------------------------------------------------------
// 3. Story values the script openers and events write
// ---------------------------------------------------------------------------
enum ScriptEventId : int32_t {
  EVENT_CHAPTER_DONE = 3,
  EVENT_EPISODE_DONE = 5,
  EVENT_OPENING_MOVIE = 6,
  EVENT_ENDING_MOVIE = 8,
  EVENT_QUIZ_POINTS = 10,
  EVENT_QUIZ_WAITS = 11,
  EVENT_STORY_MATCH = 24,
  EVENT_EPISODE_MATCH_1 = 61,
  EVENT_EPISODE_MATCH_2 = 64,
  EVENT_EPISODE_MATCH_3 = 65,
  EVENT_EPISODE_MATCH_4 = 66,
  EVENT_EXTRA_MENU = 70,
};

constexpr int32_t kScriptIdCount = 23;  // ids 1..23
extern int32_t SpecialEpisode;          // the story's copy (0 none, 1..4)
extern uint8_t StoryLoadMode;           // the story's copy
extern uint8_t StoryStartedFlag;
extern int32_t LessonChapterId;

// ---------------------------------------------------------------------------
// 4. Operations
// ---------------------------------------------------------------------------
// Parser
void ClearScriptTables();
void ClearScriptStaging();
void ParseScriptFile();                 // reads and closes the opener's DataFileStream
// One physical line (at most 255 bytes, no CR LF) into the tables; false
// for the "ex" line that ends the file.
bool ParseScriptLine(const char* line);
void BeginScriptParse();                // counters to 0 (ParseScriptFile does this)
// The file ParseScriptFile last read ended before its "ex" line: a script
// cut short, which plays to its last line and drops the player at the title.
bool ScriptCutShort();
// The first text line of the script of that id and its command record (all
// 0 when it has none), parsed from the file's head as a whole parse would;
// the parsed tables are left as they were. False when there is no such line.
bool ParseScriptFirstLine(int32_t scriptId, ScriptLine& line, ScriptCommandRecord& record);

// Scene and playback
void StartScriptPlayback();
void LoadScriptScreenImages();
// Readied by the scene loader while a screen that starts or resumes a
// script is up: the background a script's first slide starts from (a new
// script slides from the last one's background, or picture 30), and, for
// the script a story match returns to, its background, standing picture,
// message window and the lines ahead. An episode's script looks its
// pictures up among the add-on packs' (addonPictures).
void ReadyScriptStart(bool addonPictures = false);
// A button that starts the script of that id is lit: what its first line
// shows and plays (its slide's two sides, its standing picture, music, sound,
// effect and flash), read from the script's head once a run, is readied so
// the click's frame opens none of it.
void ReadyScriptFirstLine(int32_t scriptId, bool addonPictures = false);
void ReadyScriptAfterMatch();
int32_t ShowScriptLine(int32_t line);
void RunScriptScene();
bool RunScriptSceneFrame();             // one frame; false once the loop should end
void HandleScriptAdvance();
void AdvanceLine();
void SkipStep();
void SkipRelease();
int32_t GetScriptScreenValue(int32_t kind);
int32_t SplitScriptRows(const char* text, int rowWidth);  // into MessageRows; the text length
void RunScriptSideButtons();

// Commands
void RunLineCommands(int32_t line);
void ExecuteCommandRecord(const ScriptCommandRecord& r);
int64_t SpriteMoveX(const ScriptCommandRecord& r, int32_t k);  // x of slide frame k
void DrawLessonPage(int32_t page);

// Events and openers
void RunScriptEvent(int32_t event);
// While the line before the script's story-match line is up: one step of
// readying that match's versus screen (ReadyVersusScreenStep).
void ReadyStoryMatchStep();
// False when the script is missing or has no text line: nothing is started
// and the chapter, episode and picture mode are as they were.
bool OpenScriptById(int32_t scriptId);
bool ScriptHasText();                   // the parsed script has a line to show
const char* ScriptFileName(int32_t scriptId);  // "txt\..." of the id (id < 1 the opening), null above 23
bool StartNewStory();                   // false: the opening is missing, nothing changed
void SetSpecialEpisodeCopies(int32_t value);
void SetStoryLoadModeCopies(uint8_t value);
