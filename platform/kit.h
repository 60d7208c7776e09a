// kit.h - the game kit: everything the game asks of the machine, in one flat header.
//
// Results are ints: 0 or a value on success, -1 on failure. Handles carry a
// kind, a check number and a slot; they are never 0 and never a small number,
// and a stale or wrong-kind handle is refused with -1. Failures go to "Log.txt"
// as one line each and never stop the game. Text is Shift-JIS throughout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <string>
#include <vector>

//----------------------------------------------------------------------------
// Constants
//----------------------------------------------------------------------------
constexpr int KIT_SCREEN_WIDTH = 800;
constexpr int KIT_SCREEN_HEIGHT = 600;

constexpr int DRAW_TARGET_BACK = -2;        // the back screen that PresentFrame shows

constexpr int BLEND_NONE = 0;               // opaque draws (per-pixel alpha still applies)
constexpr int BLEND_ALPHA = 1;              // opacity 0-255 given as the blend parameter

constexpr int MASK_COPY = 0;                // CombineMaskIntoLayer: replace the layer's bytes
constexpr int MASK_OR = 1;                  // keep the union of layer and mask
constexpr int MASK_AND = 2;                 // keep the intersection

constexpr int FONT_STYLE_NORMAL = 0;        // hard-edged glyphs
constexpr int FONT_STYLE_EDGE = 1;          // outline in the edge colour
constexpr int FONT_STYLE_ANTIALIAS = 2;     // smoothed glyphs (add EDGE for both)

constexpr int PLAY_ONCE = 1;                // sounds and movies: play once in the background
constexpr int PLAY_LOOP = 3;                // play over and over

constexpr int MOUSE_LEFT = 0x1;             // GetMouseButtons bits
constexpr int MOUSE_RIGHT = 0x2;
constexpr int MOUSE_MIDDLE = 0x4;

constexpr int PAD_1 = 0x0001;               // GetPadState: the first pad alone
constexpr int PAD_WITH_KEYBOARD = 0x1001;   // the first pad plus its keyboard stand-ins
constexpr int PAD_DOWN = 0x0001;            // pad bits
constexpr int PAD_LEFT = 0x0002;
constexpr int PAD_RIGHT = 0x0004;
constexpr int PAD_UP = 0x0008;
constexpr int PAD_BUTTON_1 = 0x0010;        // buttons 1..12 are 0x10 doubling up to 0x8000
constexpr int PAD_BUTTON_2 = 0x0020;
constexpr int PAD_BUTTON_3 = 0x0040;
constexpr int PAD_BUTTON_4 = 0x0080;
constexpr int PAD_BUTTON_5 = 0x0100;
constexpr int PAD_BUTTON_6 = 0x0200;
constexpr int PAD_BUTTON_7 = 0x0400;
constexpr int PAD_BUTTON_8 = 0x0800;

// Keyboard codes are DirectInput scan codes.
constexpr int KEY_ESCAPE = 0x01;
constexpr int KEY_1 = 0x02;
constexpr int KEY_2 = 0x03;
constexpr int KEY_3 = 0x04;
constexpr int KEY_4 = 0x05;
constexpr int KEY_5 = 0x06;
constexpr int KEY_6 = 0x07;
constexpr int KEY_7 = 0x08;
constexpr int KEY_8 = 0x09;
constexpr int KEY_9 = 0x0A;
constexpr int KEY_0 = 0x0B;
constexpr int KEY_MINUS = 0x0C;
constexpr int KEY_BACK = 0x0E;
constexpr int KEY_TAB = 0x0F;
constexpr int KEY_Q = 0x10;
constexpr int KEY_W = 0x11;
constexpr int KEY_E = 0x12;
constexpr int KEY_R = 0x13;
constexpr int KEY_T = 0x14;
constexpr int KEY_Y = 0x15;
constexpr int KEY_U = 0x16;
constexpr int KEY_I = 0x17;
constexpr int KEY_O = 0x18;
constexpr int KEY_P = 0x19;
constexpr int KEY_RETURN = 0x1C;
constexpr int KEY_LCONTROL = 0x1D;
constexpr int KEY_A = 0x1E;
constexpr int KEY_S = 0x1F;
constexpr int KEY_D = 0x20;
constexpr int KEY_F = 0x21;
constexpr int KEY_G = 0x22;
constexpr int KEY_H = 0x23;
constexpr int KEY_J = 0x24;
constexpr int KEY_K = 0x25;
constexpr int KEY_L = 0x26;
constexpr int KEY_LSHIFT = 0x2A;
constexpr int KEY_Z = 0x2C;
constexpr int KEY_X = 0x2D;
constexpr int KEY_C = 0x2E;
constexpr int KEY_V = 0x2F;
constexpr int KEY_B = 0x30;
constexpr int KEY_N = 0x31;
constexpr int KEY_M = 0x32;
constexpr int KEY_RSHIFT = 0x36;
constexpr int KEY_LALT = 0x38;
constexpr int KEY_SPACE = 0x39;
constexpr int KEY_F1 = 0x3B;
constexpr int KEY_F2 = 0x3C;
constexpr int KEY_F3 = 0x3D;
constexpr int KEY_F4 = 0x3E;
constexpr int KEY_F5 = 0x3F;
constexpr int KEY_F6 = 0x40;
constexpr int KEY_F7 = 0x41;
constexpr int KEY_F8 = 0x42;
constexpr int KEY_F9 = 0x43;
constexpr int KEY_F10 = 0x44;
constexpr int KEY_F11 = 0x57;
constexpr int KEY_F12 = 0x58;
constexpr int KEY_NUMPADENTER = 0x9C;
constexpr int KEY_RCONTROL = 0x9D;
constexpr int KEY_RALT = 0xB8;
constexpr int KEY_HOME = 0xC7;
constexpr int KEY_UP = 0xC8;
constexpr int KEY_PGUP = 0xC9;
constexpr int KEY_LEFT = 0xCB;
constexpr int KEY_RIGHT = 0xCD;
constexpr int KEY_END = 0xCF;
constexpr int KEY_DOWN = 0xD0;
constexpr int KEY_PGDN = 0xD1;
constexpr int KEY_INSERT = 0xD2;
constexpr int KEY_DELETE = 0xD3;

//----------------------------------------------------------------------------
// Shared records
//----------------------------------------------------------------------------
using ColorValue = unsigned int;            // 5-6-5 colour in the low 16 bits

struct KitRect { int left, top, right, bottom; };        // right and bottom exclusive
struct Ipv4Address { unsigned char d1, d2, d3, d4; };    // dotted order
struct LocalDateTime { int year, month, day, hour, minute, second; };

// What the scripted player does from the next PumpMessages/PresentFrame/WaitMilliseconds on.
struct HeadlessInput {
  unsigned char keys[256] = {};             // nonzero = held, indexed by KEY_* code
  unsigned char keysTapped[256] = {};       // nonzero = pressed and let go again before the pump
  int padBits = 0;                          // PAD_* bits of pad 1
  int mouseX = 0, mouseY = 0;               // screen pixels
  int mouseButtons = 0;                     // MOUSE_* bits
  int closeRequest = 0;                     // 1 = the player closes the window
};

//----------------------------------------------------------------------------
// Window and frame
//----------------------------------------------------------------------------
int SetScreenMode(int width, int height, int colorBits, int refreshHz);   // only 800x600 is drawn
int ChangeWindowMode(int windowed);                    // 1 window, 0 full screen; before or after init
int SetWindowTitle(const char* title);                 // Shift-JIS title
int SetWindowIconResource(int resourceId);             // remembered only: there are no icon resources here
int SetRunWhenInactive(int on);                        // remembered; the game always runs without the focus
int ShowMouseCursor(int show);                         // system cursor on/off
int ShowMessageBox(const char* title, const char* text);   // Shift-JIS; waits for OK (headless: logged only); 0
int InitializeKit();                                   // opens the window (or the headless kit); -1 on failure
// Work for the next InitializeKit to run once the window is open (or failed
// to open), before the kit's start returns; not run when SDL's core fails to
// start, run at once when the kit is running already. Null: none.
void SetKitStartTask(void (*task)());
int ShutdownKit();                                     // frees every handle and closes the window
void SetKitEndsProcess(int on);                        // 1: the process ends after ShutdownKit (the game's own run), so
                                                       // ShutdownKit only hides the window and closes the sockets
[[noreturn]] void EndKitProcess(int code);             // flushes open files and ends the process at once
int PumpMessages();                                    // handles events; -1 from the window close on, for good
int SelectDrawTarget(int target);                      // DRAW_TARGET_BACK only
int ClearDrawTarget(const KitRect* area = nullptr);    // fills black (whole screen when null)
int PresentFrame();                                    // shows the back screen, paces to 60 Hz, pumps events
                                                       // (a closed window's frames are neither shown nor paced)
int SetClipRect(int x1, int y1, int x2, int y2);       // draws touch x1..x2-1, y1..y2-1 only
int SaveDrawScreen(int x1, int y1, int x2, int y2, const char* gamePath, int saveType,
                   int jpegQuality, int jpegOptimize, int pngCompression);  // saveType 0 BMP, 1 JPEG, 2 PNG;
                                                       // -1 with errno the system's reason (0: none, or nothing captured)

//----------------------------------------------------------------------------
// Images and drawing
//----------------------------------------------------------------------------
int LoadImageFile(const char* gamePath, int reserved = 0);   // BMP/JPEG/PNG (+"_a" alpha) or a movie -> handle
// Reads the picture files now and decodes them on worker threads; a LoadImageFile
// of one of these paths before the next PresentFrame takes that picture (also when
// asked before InitializeKit: the decoding goes on while the kit starts). 0 / -1.
int PrepareImageFiles(const char* const* gamePaths, int count);
// LoadImageFile for a large picture that may wait to be drawn (a frame of an
// animation): the files are read now, the pixels decoded at its first draw.
int LoadImageFileDeferred(const char* gamePath);
// A large picture that keeps its files (one loaded deferred, a background)
// lets its decoded pixels go until its next draw, which decodes them again:
// a frame of an animation once a later frame is shown. One drawn since the
// last shown frame, or a small one, keeps them. 0, or -1 for no picture.
int LetImagePixelsGo(int image);
// As a scene begins: once `frames` more frames are shown, every large picture
// that keeps its files and was not drawn or decoded since this call lets its
// pixels go (as LetImagePixelsGo; its next draw decodes them again), and the
// heap's free memory goes back to the system. What only the scene before
// drew goes; what the new scene shows in its first frames stays. 0.
int LetUndrawnPicturesGo(int frames);
// The pixels of a picture loaded deferred, or let go, decoded by a worker
// thread from now on rather than at its next draw (a screen's pictures while
// the screen before it is up); the draw takes them over, or waits for them.
// 1 asked for now, 0 they are there or already asked for (or drawing is
// off, when nothing is decoded ahead), -1 no picture.
int DecodeImageAhead(int image);
// Whether a draw of the picture now draws it at once: 1 when its pixels are
// there (a decode a worker has finished is taken over), 0 while a worker is
// still at them or they were let go and not asked for again (an animation
// then shows the frame it showed before rather than have its frame wait).
// Headless, 1: a draw there waits for its worker, so that a test sees the
// same frames however fast the workers are (unless
// SetHeadlessDrawsAsInAWindow). -1 no picture.
int ImagePixelsReady(int image);
// Tests: waits until every decode asked for is done and takes them over. 0.
int WaitForImageDecodes();
int ReleaseImage(int image, int quiet = 0);            // 0; quiet 1 skips the log line on failure
int GetImageSize(int image, int* width, int* height);  // pixels
int DrawImage(int x, int y, int image, int transparent);                        // top-left at (x, y)
int DrawImagePart(int x, int y, int srcX, int srcY, int width, int height,
                  int image, int transparent, int mirror);                      // a cell, mirror 1 flips left-right
int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent);  // fills x1..x2-1, y1..y2-1
int SetBlendMode(int mode, int param);                 // BLEND_NONE or BLEND_ALPHA with opacity 0-255
ColorValue MakeColorValue(int red, int green, int blue);   // 8-bit channels into 5-6-5

//----------------------------------------------------------------------------
// Mask layer (wipes)
//----------------------------------------------------------------------------
int CreateMaskLayer();                                 // screen-sized layer, all bytes 0
int DeleteMaskLayer();                                 // frees the layer and stops masking
int SetMaskLayerEnabled(int on);                       // on: draws touch only pixels whose layer byte is not 0
int LoadMaskImage(const char* gamePath);               // blue channel of a picture -> mask handle
int CombineMaskIntoLayer(int x, int y, int mask, int mode);   // MASK_COPY/MASK_OR/MASK_AND at (x, y)

//----------------------------------------------------------------------------
// Fonts and text
//----------------------------------------------------------------------------
// The face the game's text is drawn in when it names none ("IPAGothic"), and
// whether it (or the system's nearest Japanese face) is installed, opens and
// holds Japanese characters: 0, else -1 with the reason logged.
const char* DefaultFontFaceName();
int CheckDefaultFontFace();
// Finds and reads the default face on a helper thread from now on (it is
// otherwise read once the first frames are shown); CheckDefaultFontFace and
// the first text wait for it.
void StartDefaultFontLookAhead();
// Checks the default face (CheckDefaultFontFace) once, on a shown frame
// within the first second of this kit run's frames, whichever loop shows
// them, without holding an early frame for the look-up; runs `notice` when
// the face is missing. Until ShutdownKit; null: no check.
void SetMissingFontFaceNotice(void (*notice)());
int CreateFontToHandle(const char* face, int size, int thickness, int style, int charSet,
                       int edgeSize, int italic, int reuseHandle, int reserved);  // face null: default; -1: defaults
int DrawTextWithFont(int x, int y, const char* text, ColorValue color, int font,
                     ColorValue edgeColor = 0, int vertical = 0);    // top-left at (x, y)
int DrawTextWithDefaultFont(int x, int y, const char* text, ColorValue color, ColorValue edgeColor = 0);
// The text made ready as DrawTextWithFont with the same arguments would draw
// it (the font opened, the glyphs laid out and kept), so that a frame that
// draws it first does not pay for that: 1 made now, 0 ready already, -1 as
// DrawTextWithFont fails.
int PrepareTextWithFont(const char* text, ColorValue color, int font, ColorValue edgeColor = 0, int vertical = 0);
// The name of the index-th installed Japanese face (as ListInstalledFonts
// lists them; the first when past them) drawn in that face at `size`, as
// the default font draws it once that face and size are set: opened and
// composed on a helper thread from now on (which waits for the face
// look-ahead's list), and taken by the default font when it next opens in
// that face and size, so that the frame that first draws the name does not
// pay for the face. Asked again each frame while what leads there is lit;
// what is never taken goes a few seconds after the last ask, or when another
// is asked for. 0, or -1 without a kit or a helper.
int PrepareInstalledFontName(int index, int size, ColorValue color, ColorValue edgeColor = 0);
// Fonts opened and glyphs rendered on the game's thread so far: text work
// that a frame paid for.
long GetGameThreadTextWorkCount();
// Faces opened on the game's thread so far (of the text work above).
long GetGameThreadFaceOpenCount();
// Font files read whole so far this kit run, by any thread (tests).
long GetFontFileReadCount();
// A font handle on the default face opened on a helper thread from now on
// (after the face look-ahead, which this starts if no frame has), so that
// the frame that first draws in it does not open it; that draw waits for
// the helper if it is still at it. 1 asked now, 0 open or asked already,
// -1 no font or no helper.
int PrepareFontToHandle(int font);
int SetDefaultFontFace(const char* face, int charSet);   // empty or unknown face keeps the current one
int SetDefaultFontSize(int size);                        // pixels
int GetDefaultFontSize();                                // pixels
int ListInstalledFonts(char* names, int maxNames, int japaneseOnly);   // 64-byte Shift-JIS entries; null counts
int GetCharByteOffset(const char* text, int charCount);  // bytes taken by the first charCount characters
int IsShiftJisLeadByte(unsigned char c);                 // 1 for the first byte of a double-byte character
char* SjisUpperAscii(char* text);                        // a-z to A-Z, double-byte characters untouched
const char* SjisFindByte(const char* text, char c);      // strchr that skips double-byte characters

//----------------------------------------------------------------------------
// Sound
//----------------------------------------------------------------------------
int LoadSoundFile(const char* gamePath, int voices, int streamType);   // Ogg Vorbis / WAV -> handle
int StartSoundPlayback(int sound, int playType, int restart);           // PLAY_ONCE/PLAY_LOOP; restart 1: from the top
int StopSoundPlayback(int sound);                        // stops every voice
int SetSoundLevel(int level, int sound);                 // 0-255
int SetSoundVolume(int volume, int sound);               // 0-10000 (hundredths of dB below full)
int ReleaseSound(int sound, int quiet = 0);              // 0
int ReleaseAllSounds(int quiet = 0);                     // 0
int PlayFileAsCurrentSound(const char* gamePath, int playType);   // the one streamed music, replacing the last
// The piece a scene will start soon, read and opened on the sound worker
// meanwhile, so that its start opens no file: 1 asked now, 0 already asked
// (or drawing off: nothing shown to spare), -1 no name.
int ReadCurrentSoundAhead(const char* gamePath);
int StopCurrentSound();                                  // 0
int SetCurrentSoundVolume(int volume);                   // 0-10000
int IsSoundPlaying(int sound);                           // 1 while a voice sounds, 0 silent (tests)
int GetSoundLastVoice(int sound);                        // voice 0.. the last start took, -1 none (tests)
int GetSoundVolume(int sound);                           // volume last set, 0-10000 (tests)
int IsCurrentSoundPlaying();                             // 1 while the current sound plays (tests)
int GetCurrentSoundVolume();                             // 0-10000 (tests)
const char* GetCurrentSoundPath();                       // game path of the current sound, "" none (tests)
long GetGameThreadSoundDecodeCount();                    // sounds decoded on the game's thread (no worker) (tests)

//----------------------------------------------------------------------------
// Movies (on an image loaded from a movie file)
//----------------------------------------------------------------------------
int PlayImageMovie(int image, int playType, int reserved);   // starts from the current frame
int PauseImageMovie(int image, int reserved);                // stops where it is
int IsImageMoviePlaying(int image);                          // 1 playing; 0 paused, ended, failed or no movie
int SetImageMovieVolume(int volume, int image);              // 0-10000
int GetImageMovieVolume(int image);                          // 0-10000, -1 no movie (tests)

//----------------------------------------------------------------------------
// Input
//----------------------------------------------------------------------------
int IsKeyDown(int keyCode);                            // 1 while the KEY_* key is held; a tap between looks reads 1 once
int GetPadState(int padType);                          // PAD_* bits of PAD_1 or PAD_WITH_KEYBOARD
int GetMouseButtons();                                 // MOUSE_* bits held
int GetMousePosition(int* x, int* y);                  // screen pixels
int SetMousePosition(int x, int y);                    // moves the pointer

//----------------------------------------------------------------------------
// Time and randomness
//----------------------------------------------------------------------------
int GetTickMilliseconds(int highResolution = 0);       // ms since start (virtual when headless)
int WaitMilliseconds(int ms);                          // waits while pumping events; -1 once closed (and from then on at once)
int GetLocalDateTime(LocalDateTime* out);              // local date and time (headless: 2000-01-01 12:00 + clock)
int GetRandomUpTo(int maxValue);                       // MT19937: 0..maxValue inclusive
void SetFrameService(void (*service)());               // run once by every PresentFrame and WaitMilliseconds; null: none
// Files the game's thread opened (the file layer notes each open; other
// threads' are not kept), for benchmarks that name what a long frame did:
// the count since the last take, and the first two dozen names joined by spaces.
void KitNoteFileOpened(const char* gamePath);
int KitTakeFilesOpened(std::string& names);
// The scene loader's work (frame/scene_ready.h): pictures and sounds loaded
// from Begin to End have their files read on the kit's workers, not on the
// game's thread (a picture's size is then known once its worker has read it;
// GetImageSize waits for that, bounded and timed as a draw's wait is).
void KitBeginReadying();                               // the scene loader's own loads from here...
void KitEndReadying();                                 // ...to here (nested calls count once)
bool KitReadying();                                    // inside them
// Pictures, sounds and music the game's thread opened, the loader's work
// included: counted for good; the names of the last take's opens (the first
// two dozen) with the count since that take.
long GetGameThreadMediaOpenCount();                    // since the kit's process began
int KitTakeGameThreadMediaOpens(std::string& names);
// Waits of the game's thread on a worker (a lock a worker holds, a decode a
// worker has begun), each noted with what it waited for (a lasting text)
// and its length; other threads' are not kept. The count since the last
// take, and the longest of them: its length and what it waited for.
void KitNoteWorkerWait(const char* what, double milliseconds);
int KitTakeWorkerWaits(double* longestMs, const char** longestWhat = nullptr);
bool KitOnGameThread();                                // false before the kit marks its thread

//----------------------------------------------------------------------------
// Network
//----------------------------------------------------------------------------
int ConnectTcp(Ipv4Address ip, int port);              // connection handle; waits at most 2 s
int StartTcpListening(int port);                       // 0
int StopTcpListening();                                // 0
int TakeAcceptedTcpConnection();                       // next accepted connection handle, -1 when none
int GetTcpPeerAddress(int connection, Ipv4Address* out);   // the other end's address
int OpenUdpSocket(int port);                           // socket handle bound to the port
int SendUdpDatagram(int socket, Ipv4Address ip, int port, const void* data, int size);  // bytes sent
int ReceiveUdpDatagram(int socket, Ipv4Address* fromIp, int* fromPort, void* buffer,
                       int size, int peek);           // bytes received; sender pointers may be null
int IsUdpDatagramWaiting(int socket);                  // 1 when a datagram can be taken
struct UdpDatagram { Ipv4Address ip; int port; void* data; int size; };  // one of a batch: peer, buffer, bytes
int ReceiveUdpDatagrams(int socket, UdpDatagram* batch, int most);  // datagrams taken, 0 none waiting; each
                                                       // size in: its buffer's room, out: bytes (cut to the room)
int SendUdpDatagrams(int socket, const UdpDatagram* batch, int count);  // datagrams sent, in one call where it can
int NarrowUdpSocket(int socket, const Ipv4Address* peers, int count, int port);  // 0: from now on only datagrams
                                                       // from peers[0..count-1] (1-3) on port reach the socket;
                                                       // the system drops anyone else's before they take room
                                                       // a reader thread takes what arrives into a queue per
                                                       // peer (2 MB each, a datagram's first 2,048 bytes), and
                                                       // the reads take from the peers' queues in turn;
                                                       // narrowed again to the same peers, all of it stays
int SetNetBindAddress(const char* ipv4);               // local address sockets bind to (tests; default any)
int SetUdpReceiveRoom(int bytes);                      // tests: the receive room UDP sockets ask the system for
                                                       // (212992: a stock system's limit; 0: the kit's 8 MB)
int GetUdpReceiveRoom(int socket);                     // the room the system granted (as it counts it), the least
                                                       // of a narrowed socket's; -1 not a socket
int CloseTcpConnection(int connection);                // 0; the handle is stale from then on
int CloseUdpSocket(int socket);                        // 0; the handle is stale from then on
int ReadTcpBytes(int connection, void* buffer, int size);  // bytes waiting (0 none yet), -1 closed or failed
int WriteTcpBytes(int connection, const void* data, int size);  // bytes written, -1 on failure

//----------------------------------------------------------------------------
// Files: the path mapper, the kit's file reader, the log, memory
//----------------------------------------------------------------------------
int SetGameFolder(const char* dir);                    // folder every game path is relative to (default: cwd)
const char* GetGameFolder();                           // absolute disk path
int MapGamePath(const char* gamePath, int forWrite, std::string& diskPath);   // -1 when refused or (reading) missing; errno says which
FILE* OpenGameFile(const char* gamePath, const char* mode);   // fopen through the mapper
int ReadWholeGameFile(const char* gamePath, std::vector<unsigned char>& out);  // 0
int ListGameFolder(const char* gameDirPath, std::vector<std::string>& sjisNames);  // entries, Shift-JIS, sorted
int RenameGameFile(const char* from, const char* to);  // replaces the target
int SetGameFileWriteLimit(long bytes);                 // tests: writes through OpenGameFile fail past this many bytes in all (-1: no limit)
int KitReadFile(const char* gamePath, std::vector<unsigned char>& out);   // the kit's loaders read through this,
                                                       // on its worker threads too (a reader must allow that)
void SetKitFileReader(int (*reader)(const char* gamePath, std::vector<unsigned char>& out));  // null: plain files
// The first `most` bytes of a file and its whole size (the loaders look at a
// picture's header before its file is read on a worker). 0 / -1.
int KitReadFileHead(const char* gamePath, size_t most, std::vector<unsigned char>& out, size_t& whole);
// The head reader beside SetKitFileReader's reader (which sets it to none:
// a head is then read as the whole file).
void SetKitFileHeadReader(int (*reader)(const char* gamePath, size_t most, std::vector<unsigned char>& out,
                                        size_t& whole));
// Lists a game folder on the disk and keeps the listing, so that a later
// look-up of a name not there as written (a missing "_a" companion) need not
// list it then; any thread may call it, also before the kit starts.
void ListGameFolderAhead(const char* gameFolder);
void WriteLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));   // one line to "Log.txt"
void SetLogFileWriting(int on);                        // 0: log lines go to stderr, "Log.txt" is not touched
void* KitAlloc(size_t size);                           // memory for the file layer
void KitFree(void* block);                             // null is fine

//----------------------------------------------------------------------------
// Headless mode (tests and tools)
//----------------------------------------------------------------------------
void SetHeadlessMode(int on);                          // before InitializeKit: no window, no devices, virtual clock
int IsHeadlessMode();                                  // 1 when headless
void SetDrawingEnabled(int on);                        // off: draws are checked and counted, no pixel touched
int IsDrawingEnabled();                                // 1 unless SetDrawingEnabled(0)
long GetDrawCallCount();                               // draws accepted since InitializeKit
long GetLateDecodeCount();                             // draws whose picture was decoded in their own frame:
                                                       // its pixels not there nor asked for in an earlier frame
// Frames not shown (the one before stayed up) because a picture they draw was
// still being decoded by a worker: a window's draws do not wait for one.
long GetHeldFrameCount();
long GetDrawThreadDecodeCount();                       // of them, those decoded on the drawing thread itself
long GetGameThreadPictureReadCount();                   // whole picture files read on the game's thread
long GetGameThreadPictureHeadReadCount();               // picture files' heads read there (deferred loads)
void HeadlessSetInput(const HeadlessInput& input);     // applies from the next pump
const uint16_t* GetBackScreenPixels();                 // 800x600 5-6-5, row after row
int SaveBackScreenPng(const char* diskPath);           // the back screen as a 24-bit PNG
void SetHeadlessClockFactor(double factor);            // 0: virtual clock; above 0: real time sped up by it
// 1: headless draws treat the workers' decodes as a window's do (a picture
// still queued is taken back after the window's bound, an animation frame
// still decoding is not waited for), as a benchmark of what a player meets
// wants; 0 (the default): they wait for the workers.
void SetHeadlessDrawsAsInAWindow(int on);
// 1: each headless shown frame lasts a window's 1/60 s of real time (the
// virtual clock steps as ever), so that workers have the time a window
// gives them; GetHeadlessPacedMs: the real time slept for it, in all.
void SetHeadlessFramesPaced(int on);
double GetHeadlessPacedMs();
void SeedKitRandom(uint32_t seed);                     // reseeds GetRandomUpTo (after InitializeKit; headless starts at 1)

// What the kit holds in memory, by kind (benchmarks and tests).
struct KitMemoryUse {
  size_t pictures;   // pictures: pixels, alpha and draw spans, large ones' files; masks and the mask layer
  size_t sounds;     // sounds decoded whole; the current sound's file while it streams
  size_t text;       // font files read, rendered glyphs and composed strings
  size_t movies;     // open movie files
};
void GetKitMemoryUse(KitMemoryUse* out);
