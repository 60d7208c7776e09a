// Start-up, the main loop and shut-down.
#include "frame/startup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <utility>

#include "archive/file_layer.h"
#include "frame/asset_catalogues.h"
#include "frame/data_files.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/save_slots.h"
#include "frame/scene_entries.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "frame/title_menus.h"
#include "platform/kit.h"

namespace {

const char* const kAddonProbePictures[6] = {
    "",
    "EXCHAR\\SUZUNA\\すずな立ち絵喜.png",
    "EXCHAR\\MIO\\お澪立ち絵喜.png",
    "EXCHAR\\MIZUHO\\MIZUHO喜.png",
    "EXCHAR\\YAYOI\\yayo1.png",
    "EXCHAR\\JURI\\yayo1.png",
};

struct FontSpec {
  int32_t FontSetHandles::*handle;
  int size;
  int stroke;
  int style;
};

constexpr FontSpec kFonts[] = {
    {&FontSetHandles::messageFont, 20, 3, FONT_STYLE_EDGE + FONT_STYLE_ANTIALIAS},
    {&FontSetHandles::slotFont, 30, 3, FONT_STYLE_ANTIALIAS},
    {&FontSetHandles::ruleTextFont, 28, 1, FONT_STYLE_ANTIALIAS},
    {&FontSetHandles::panelFont, 20, 3, FONT_STYLE_ANTIALIAS},
    {&FontSetHandles::largeFont, 50, 3, FONT_STYLE_ANTIALIAS},
};

bool TitlePicturesMissing();

// Streamed, the piece is read and opened by the kit's sound worker: asked
// ahead, its start takes the worker's open as it finishes, and the game's
// thread touches no music file on the way to the title's frames.
void StartTitleMusic() {
  if (GameSettings.bgmMode >= 2) {
    PlayBgmAsSound(1);
  } else {
    ReadBgmAhead(1);
    PlayBgmAsMusic(1);
  }
}
void TellFontFaceMissing();

void ReadDataFileFrom(const char* path, int kind) {
  DataFileStream = OpenStreamFile(path, 0);
  ReadDataFile(kind);
}

// The FS setting as DAT\config.cfg stores it, looked up before the window
// opens: 0 full screen, 1 window. A window made full screen from the start
// fills the screen by itself; one switched after it has opened needs the
// desktop's window manager to do it. The file is read in full, as usual,
// with the others.
int StoredWindowMode() {
  std::string disk;
  if (MapGamePath("DAT\\config.cfg", 0, disk) != 0) return 1;
  std::ifstream in(disk, std::ios::binary);
  std::string line;
  for (int lines = 0; lines < 64 && std::getline(in, line); ++lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string_view f[2];
    if (SplitDataFields(line.c_str(), f, 2) < 2 || !DataKeyIs(f[0], "FS")) continue;
    int32_t v = 0;
    return ParseDataNumber(f[1], v) && v == 1 ? 0 : 1;
  }
  return 1;
}

}  // namespace

void CreateGameFonts() {
  for (const FontSpec& f : kFonts)
    FontSet.*f.handle = CreateFontToHandle(nullptr, f.size, f.stroke, f.style, -1, -1, 0, -1, -1);
}

void ProbeAddonPack(int pack) {
  if (pack < 1 || pack > 5) return;
  DataFileStream = OpenStreamFile(kAddonProbePictures[pack], 0);
  if (DataFileStream != 0) {
    AddonPacks.installed[pack] = 1;
    AddonPacks.extraUnlock[pack] = 1;
    CloseStreamFile(DataFileStream);
  }
}

namespace {

// The files start-up reads besides the title's pictures, in their order.
// Nothing here draws.
void ReadStartUpData() {
  for (int pack = 1; pack <= 5; ++pack) ProbeAddonPack(pack);

  ForgetDataFileProblems();
  CheckDataFolderWritable();
  EnsureDataFile(ENSURE_SAVE_INI);
  EnsureDataFile(ENSURE_CG_FLAGS);
  EnsureDataFile(ENSURE_SAVE_DATE);
  EnsureDataFile(ENSURE_CONFIG);
  EnsureDataFile(ENSURE_ADDRESS);

  ReadDataFileFrom("DAT\\config.cfg", READ_CONFIG);
  DataFileStream = OpenStreamFile("txt\\tsetu.txt", 0);
  LoadRulesBook();
  ReadDataFileFrom("DAT\\save.ini", READ_SAVE_INI);
  ReadDataFileFrom("DAT\\MJDAT.ini", READ_MJDAT);
  ReadDataFileFrom("DAT\\CGFLG.txt", READ_CG_FLAGS);
  // Base before add-on, so add-on records follow the base records.
  ReadDataFileFrom("txt\\CHARSEET.txt", READ_BASE_CATALOGUE);
  ReadDataFileFrom("txt\\PATCHCHAR.txt", READ_ADDON_CATALOGUE);
  ReadDataFileFrom("DAT\\SAVEDATE.txt", READ_SAVE_DATE);
  CleanInterruptedSaves();
  ReadDataFileFrom("DAT\\ADDRESS.txt", READ_ADDRESS);
}

// Run by the kit's start once the window is open. The title's pictures go
// to the decoders first, so that they decode while the rest is read. Each is
// looked for with an "_a" companion, mostly missing: the first missing one
// lists the picture folder, once the first picture has gone to the workers.
void ReadStartUpFiles() {
  PrepareTitlePictures();
  ReadStartUpData();
}

// The title's first frame draws nothing the data files hold, and takes no
// input (a window looks at its events once that frame is up): they are read
// as the second frame begins, the screen-mode setting applied as read.
void FinishStartUpAfterTitleFrame() {
  ReadStartUpData();
  StartTitleMusic();
}

bool g_titleFirst = false;   // SetStartUpTitleFirst

// A file-size limit (ulimit -f, a quota's cap) is met by a write as SIGXFSZ,
// whose default ends the process with nothing said and a file cut short.
// Ignored, the write fails with EFBIG instead, and every write of the game
// (and the audio library's shared-memory pool, which asks for 64 MB at its
// start) takes that as the failed write it already handles: the notice, the
// reason in the log, the earlier file kept.
void TakeFileSizeLimitAsFailedWrites() { signal(SIGXFSZ, SIG_IGN); }

}  // namespace

void SetStartUpTitleFirst(bool titleFirst) { g_titleFirst = titleFirst; }

int StartUpGame() {
  TakeFileSizeLimitAsFailedWrites();
  SetWindowIconResource(101);
  SetWindowTitle("ハルカゼ牌遊戯 ver0.97A");
  SetScreenMode(800, 600, 16, 60);
  ChangeWindowMode(StoredWindowMode());
  EditionFlag = 0;
  SceneId = SCENE_TITLE;
  DataFileStream = 0;
  // The archives are readable before the kit starts, and the files start-up
  // reads need nothing else: the kit's start reads them as soon as the
  // window is open (the title's pictures first, which worker threads decode
  // while the rest is read).
  SetArchiveLayerEnabled(1);
  SetArchiveKey(HZ_ARCHIVE_KEY);
  const bool titleFirst = std::exchange(g_titleFirst, false);
  HoldScreenModeSetting(true);
  SetKitStartTask(titleFirst ? PrepareTitlePictures : ReadStartUpFiles);
  SetRunWhenInactive(1);
  ShowMouseCursor(0);  // every screen draws the game's own cursor
  const int started = InitializeKit();
  HoldScreenModeSetting(false);
  if (started == -1) return -1;
  SelectDrawTarget(DRAW_TARGET_BACK);

  CreateGameFonts();

  MenuPageId = EditionFlag == 1 ? MENU_SHORT_TITLE : MENU_TITLE;

  // The window was opened in the mode stored with the settings; the
  // settings as read decide (a player who chose full screen expects the next
  // run to start that way).
  if (!titleFirst) ApplyScreenModeSetting();

  // The title's music starts once its first frame is shown: the frame does
  // not wait for the music's opening.
  AfterNextTitleFrame(titleFirst ? FinishStartUpAfterTitleFrame : StartTitleMusic);

  LoadCatalogueImage(2);    // title background
  LoadCatalogueImage(3);    // cursor sheet
  LoadCatalogueImage(176);  // title logo

  // The first story background is not drawn by the title: it is loaded by its
  // first look-up (GetPicture loads any record whose handle is still 0), so
  // the title comes up without waiting for a picture it does not show.
  return 0;
}

void TellMissingFontFace() {
  if (CheckDefaultFontFace() != 0) TellFontFaceMissing();
}

void RunMainLoop() {
  // The default face is looked for once the title is up, so finding it costs
  // the first frame nothing. The check counts shown frames, not turns of
  // this loop: the title (and every scene with a loop of its own) shows many
  // frames inside one turn.
  SetMissingFontFaceNotice(TellFontFaceMissing);
  for (int frame = 0;; ++frame) {
    DispatchScene();
    if (PumpMessages() == -1) return;
    if (SceneId == SCENE_QUIT) return;
    if (frame == 0) StartDefaultFontLookAhead();
  }
}

int ShutDownGame() {
  // However the game ends, a network match's peers hear that this side left.
  LeaveNetLinkOnQuit();
  AfterNextTitleFrame(nullptr);  // a title music never started stays unstarted
  ReleaseAllSounds(0);
  ShutdownKit();
  return 0;
}

namespace {

// The title, its buttons and the cursor all come from Simg: without them the
// window would stay black and answer nothing, so the player is told which
// archive or folder to look at and the game ends.
bool TitlePicturesMissing() {
  for (int32_t id : {2, 3, 176})
    if (ImageHandleOf(id) <= 0) return true;
  return false;
}

void TellTitlePicturesMissing() {
  std::string disk;
  const bool archiveThere = MapGamePath("Simg.DXA", 0, disk) == 0;
  ShowMessageBox("ハルカゼ牌遊戯",
                 archiveThere ? "タイトル画面の画像が読めません。\n"
                                "Simg.DXA が壊れています（Simg フォルダもありません）。\n"
                                "ゲームを終了します。\n"
                                "The title's pictures cannot be read:\n"
                                "Simg.DXA is damaged (and there is no Simg folder).\n"
                                "The game ends."
                              : "タイトル画面の画像が読めません。\n"
                                "Simg.DXA も Simg フォルダもありません。\n"
                                "ゲームを終了します。\n"
                                "The title's pictures cannot be read:\n"
                                "there is neither Simg.DXA nor a Simg folder.\n"
                                "The game ends.");
}

// Every text of the game is drawn in a Japanese face: without one (none
// installed, or a damaged one) the game runs with every text blank, so the
// player is told which face is missing. The game goes on: its pictures and
// buttons still work. Where no face draws Japanese, the box can show only
// ASCII: the same is said in English, with the Debian package that holds
// the face.
void TellFontFaceMissing() {
  const std::string face = DefaultFontFaceName();
  const std::string text = "日本語のフォント " + face + " が見つからないか、壊れています。\n"
                           "このままでは文字が表示されません。\n" +
                           face + " を入れてから起動し直してください。\n"
                           "The Japanese font " + face + " is missing or damaged:\n"
                           "Japanese text cannot be shown.\n"
                           "Install " + face + " (Debian package fonts-ipafont-gothic)\n"
                           "and start the game again.";
  ShowMessageBox("ハルカゼ牌遊戯", text.c_str());
}

void TellOutOfMemory() {
  WriteLog("the game's thread ran out of memory; the game ends");
  try {
    ShowMessageBox("ハルカゼ牌遊戯",
                   "メモリが足りなくなりました。\n"
                   "セーブデータと設定はそのまま残っています。\n"
                   "ゲームを終了します。\n"
                   "The game ran out of memory.\n"
                   "The saves and settings are kept as they were.\n"
                   "The game ends.");
  } catch (const std::bad_alloc&) {
    // Not even the box could be drawn: the log line above has said it.
  }
}

}  // namespace

namespace {

int g_folderLock = -1;   // the game folder itself
int g_datLock = -1;      // DAT\'s lock file

// The lock file in DAT\, for a copy that may enter the game folder but not
// list it (and so cannot open it to lock it): DAT\ is where the player must
// be able to write.
const char* const kDatLockFile = "DAT\\harukaze.lock";

// Where the lock file is, DAT\ made when missing: both kinds of copy must
// lock the same file whichever of them comes first.
std::string DatLockPath(const char* folder) {
  std::string disk;
  if (MapGamePath(kDatLockFile, 1, disk) == 0) return disk;
  return std::string(folder) + "/DAT/harukaze.lock";
}

// An exclusive lock on fd, kept in `held`: 0 held now, 1 another process
// holds it, -1 not lockable (fd closed unless held).
int TakeLock(int fd, int& held) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    held = fd;
    return 0;
  }
  const int error = errno;
  close(fd);
  errno = error;
  return error == EWOULDBLOCK ? 1 : -1;
}

// The second copy writes nothing, not even the log (whose first line of a
// run starts the file afresh, which would throw away the first copy's): it
// opens its window only to say so.
void TellGameAlreadyRunning() {
  SetLogFileWriting(0);
  SetWindowTitle("ハルカゼ牌遊戯 ver0.97A");
  SetScreenMode(800, 600, 16, 60);
  ChangeWindowMode(1);
  if (InitializeKit() == -1) return;
  // Asked first so that, with no face that draws Japanese, the box shows its
  // English lines rather than a blank one.
  CheckDefaultFontFace();
  ShowMessageBox("ハルカゼ牌遊戯",
                 "このフォルダのゲームはすでに起動しています。\n"
                 "セーブデータを守るため、こちらは終了します。\n"
                 "The game is already running from this folder:\n"
                 "this copy ends to keep the saves safe.");
  ShutdownKit();
}

}  // namespace

int LockGameFolder() {
  if (g_folderLock >= 0 || g_datLock >= 0) return 0;
  const char* folder = GetGameFolder();
  if (!folder) return -1;
  const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int openError = errno;
  const int folderResult = dir >= 0 ? TakeLock(dir, g_folderLock) : -1;
  if (folderResult == 1) return 1;
  // Every copy then holds DAT's file as well, made if it is not there yet:
  // a copy that cannot list the folder has only that file to go by, so a
  // copy holding the folder alone would leave it free to run beside.
  const std::string datLock = DatLockPath(folder);
  const int file = open(datLock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  const int fileError = errno;
  const int fileResult = file >= 0 ? TakeLock(file, g_datLock) : -1;
  if (fileResult == 1) {
    UnlockGameFolder();
    return 1;
  }
  if (fileResult == -1) {
    const char* why = std::strerror(file >= 0 ? errno : fileError);
    if (folderResult == 0) {
      WriteLog("game folder: %s cannot be held (%s); a copy that cannot list the folder would not be stopped",
               kDatLockFile, why);
    } else {
      WriteLog("game folder: no lock could be taken (the folder: %s; %s: %s); a second copy would not be stopped",
               dir >= 0 ? "not lockable" : std::strerror(openError), kDatLockFile, why);
      return -1;
    }
  }
  return 0;
}

void UnlockGameFolder() {
  for (int* fd : {&g_folderLock, &g_datLock}) {
    if (*fd < 0) continue;
    close(*fd);
    *fd = -1;
  }
}

int WinMain() {
  // Before the lock, whose log line or second-copy box may be the first write.
  TakeFileSizeLimitAsFailedWrites();
  if (LockGameFolder() == 1) {
    TellGameAlreadyRunning();
    return 1;
  }
  try {
    SetStartUpTitleFirst(true);
    if (StartUpGame() == -1) return -1;
    if (TitlePicturesMissing()) {
      TellTitlePicturesMissing();
      ShutDownGame();
      return 1;
    }
    RunMainLoop();
  } catch (const std::bad_alloc&) {
    // Memory the system refused the game's own thread (a picture's or a
    // text's buffer) ends the run as the other faults it cannot play past
    // do: said in the log and a box, then the usual shut-down. Every save and
    // setting replaces its file whole or not at all, so they stay as they
    // were (a write cut short leaves only its temporary file, which the next
    // start removes); what the frames held is given back by the unwinding,
    // which leaves room for the box.
    TellOutOfMemory();
    ShutDownGame();
    return 1;
  }
  return ShutDownGame();
}
