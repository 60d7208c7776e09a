// kit_internal.h - the kit's own records, shared by its source files only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_thread.h"

// A wait of the game's thread on a worker (a decode it has begun), timed
// from here to the end of the scope and noted (KitNoteWorkerWait) when
// `waits`: the caller knows, under the lock, whether it will wait at all.
class KitWorkerWait {
 public:
  explicit KitWorkerWait(const char* what, bool waits = true);
  ~KitWorkerWait();
  KitWorkerWait(const KitWorkerWait&) = delete;
  KitWorkerWait& operator=(const KitWorkerWait&) = delete;

 private:
  const char* what_;
  double startMs_;   // below 0: not a wait
};

// SDL keeps a record per thread (its last error among them) that only its
// own threads give back when they end: each thread the kit starts holds one
// of these so that its record goes with it instead of leaking.
void KitThreadEnds();
struct KitThreadScope {
  KitThreadScope() = default;
  KitThreadScope(const KitThreadScope&) = delete;
  KitThreadScope& operator=(const KitThreadScope&) = delete;
  ~KitThreadScope() { KitThreadEnds(); }
};

//----------------------------------------------------------------------------
// Handles: kind in bits 24-27, check number in bits 12-23, slot in bits 0-11.
// The kind is never 0, so a handle is at least 0x01000000: never 0, never a
// small number the game uses as "nothing".
//----------------------------------------------------------------------------
enum KitHandleKind { KIND_IMAGE = 1, KIND_FONT = 2, KIND_MASK = 3, KIND_SOUND = 4,
                     KIND_TCP = 5, KIND_UDP = 6 };
constexpr int KIT_MAX_SLOTS = 4096;

struct KitHandleTable {
  int kind = 0;
  std::vector<uint16_t> check;     // check number of the slot's current (or last) handle
  std::vector<uint8_t> used;
};

void KitHandleTableInit(KitHandleTable& table, int kind);   // empties the table; old handles go stale
int KitHandleAlloc(KitHandleTable& table);                  // new handle, -1 when every slot is taken
int KitHandleSlot(const KitHandleTable& table, int handle); // slot of a live handle of this kind, else -1
int KitHandleFree(KitHandleTable& table, int handle);       // 0, or -1 for a handle that is not live
int KitHandleOfSlot(const KitHandleTable& table, int slot); // the live handle in the slot, else -1

//----------------------------------------------------------------------------
// Images
//----------------------------------------------------------------------------
enum KitImageKind { IMAGE_STILL = 0, IMAGE_MOVIE = 1 };

// A stretch of a row that a transparent draw touches, for fast draws.
enum KitSpanKind : uint8_t {
  SPAN_SOLID = 0,      // opaque (alpha 255, or not the colour key)
  SPAN_EVEN = 1,       // one translucent alpha for the whole stretch (in value)
  SPAN_MIXED = 2,      // alpha pixel by pixel
};
struct KitSpan { uint16_t x, len; uint8_t kind, value; };

// Growing a picture's pixels with resize() leaves the new ones unset, for a
// decoder that writes every row anyway: the pages are then first touched by
// the threads writing the rows, not faulted in by one thread clearing them.
// assign(n, value) still sets every pixel.
template <class T>
struct UnsetOnGrowAllocator : std::allocator<T> {
  template <class U> struct rebind { using other = UnsetOnGrowAllocator<U>; };
  UnsetOnGrowAllocator() = default;
  template <class U> UnsetOnGrowAllocator(const UnsetOnGrowAllocator<U>&) noexcept {}
  template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
  template <class U, class... Args> void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using KitPixels = std::vector<uint16_t, UnsetOnGrowAllocator<uint16_t>>;
using KitAlpha = std::vector<uint8_t, UnsetOnGrowAllocator<uint8_t>>;

struct KitImage {
  KitPixels pixels;                // w*h 5-6-5
  KitAlpha alpha;                  // w*h, empty when the picture has no alpha (black is then transparent)
  int w = 0, h = 0;
  int kind = IMAGE_STILL;
  // Drawing data derived from pixels/alpha; rebuilt lazily after KitImagePixelsChanged.
  bool spansReady = false;
  std::vector<KitSpan> spans;      // visible stretches, row after row
  std::vector<uint32_t> rowSpan;   // h+1 indices into spans
  // A large still picture keeps its file (and its "_a" companion) as read,
  // so that its pixels can be let go while it is not drawn and decoded again
  // when it next is; the game keeps such handles for the whole run.
  std::vector<unsigned char> file, companionFile;
  bool dropped = false;            // pixels, alpha and spans let go; file kept
  // Loaded to be decoded at its first draw (LoadImageFileDeferred) and not
  // decoded yet: the path its load failures are logged with then.
  std::string deferredPath;
  uint64_t lastUse = 0;            // loaded or drawn, on the kit's use count
  // Decoded ahead and not drawn since: the next letting go of undrawn
  // pictures spares it once (see LetUndrawnPicturesGo).
  bool aheadUndrawn = false;
};

// Receives a decoded picture: its size first, then every row top to bottom as
// R G B A bytes (alpha 255 where the file has none).
struct KitPictureSink {
  virtual bool Begin(int w, int h, bool hasAlpha) = 0;   // false stops the decode
  virtual void Row(int y, const unsigned char* rgba) = 0;
 protected:
  ~KitPictureSink() = default;
};
// PNG, JPEG, BMP and what else SDL_image reads; false when the bytes are no
// picture (IMG_GetError then says why).
bool KitDecodePicture(const std::vector<unsigned char>& bytes, KitPictureSink& sink);
// The libjpeg/libpng part of KitDecodePicture alone: false for whatever it
// leaves to SDL_image. Touches nothing but the sink, so worker threads may run it.
bool KitDecodePictureDirect(const std::vector<unsigned char>& bytes, KitPictureSink& sink);
// A large JPEG decodes on two threads in two bands of rows, each with its own
// decoder (the lower one skips to its first row), into one sink whose Begin
// (w, h, no alpha) the caller made. KitJpegBandSize: the size of a file that
// can be read so (not progressive, a kind the direct path takes). Both bands
// together give the rows, and the success, of KitDecodePictureDirect; a band
// that could not hand over every one of its rows fails.
bool KitJpegBandSize(const std::vector<unsigned char>& bytes, int& w, int& h);
// The size a PNG, JPEG or plain BMP file states in its header, without decoding it;
// false for other kinds and for a header that cannot be read.
bool KitPictureHeaderSize(const std::vector<unsigned char>& bytes, int& w, int& h);
// The same from a file's first bytes and its whole length.
bool KitPictureHeadSize(const std::vector<unsigned char>& head, size_t whole, int& w, int& h);
bool KitDecodeJpegBand(const std::vector<unsigned char>& bytes, KitPictureSink& sink, int first, int end);

KitImage* KitImageAt(int slot);             // null for a free slot
int KitImageSlotFromHandle(int image);      // slot of a live image handle, else -1
// Test hook: while held, the let-go decode workers take no job, as workers
// busy at other pictures would not.
void KitHoldImageDecodesForTest(bool hold);
// Test hook: the next picture decode on a worker (prepare or let-go) throws,
// as a decoder out of memory would.
void KitThrowInNextWorkerPictureDecodeForTest();
void KitImagePixelsChanged(int slot);       // call after rewriting pixels/alpha
// Decodes of pictures loaded deferred or let go, on a worker or the drawing
// thread, since InitializeKit (tests and benchmarks: what a hand decodes again).
long KitPictureDecodeCount();

// Movie images (kit_movie.cpp). LoadImageFile hands over a file that starts with "OggS".
// 0, or -1 with why it cannot be opened in `why` (for the load's one log line).
int KitOpenMovieImage(int imageSlot, std::vector<unsigned char>&& bytes, int& w, int& h, std::string& why);
// The same without waiting: the worker reads the file and decodes the first
// frame while the game goes on; the picture is empty (0 by 0) until its first
// draw or play after that frame came. A movie that then cannot be played is
// named in the log and ends. 0, or -1 with why (no movie slot free).
int KitOpenMovieImageDeferred(int imageSlot, const char* gamePath, std::string& why);
void KitUpdateMovieImage(int imageSlot);    // before each draw: bring the frame up to the clock
void KitCloseMovieImage(int imageSlot);     // on release and shutdown
void KitMovieShutdown();                    // ShutdownKit: close everything

// Sound and sockets (kit_sound.cpp, kit_net.cpp), started and stopped with the kit.
// InitializeKit; 0 / -1 (headless: no device). With `deviceAfterFirstFrame`
// the device's helper starts once the window's first frame is up (or the
// first use of the mixer, whichever comes first): the window, renderer and
// pad are made by then, so the helper's audio start changes no subsystem
// count and reads no SDL hint the main thread is changing.
int KitSoundStartup(bool deviceAfterFirstFrame);
void KitSoundStartDeviceOpener();
void KitSoundShutdown();
void KitSoundFrameShown();                  // PresentFrame, after the present: the device's helper is started and joined
void KitSoundLeaveForProcessEnd();          // the fast shut-down: a device opener still running is let go
void KitNetShutdown();

//----------------------------------------------------------------------------
// Clock and mode, for the media and network files
//----------------------------------------------------------------------------
bool KitIsHeadless();
// Headless draws wait out the workers' decodes (SetHeadlessDrawsAsInAWindow
// off): a test sees the same frames however fast they are.
bool KitDrawsWaitForWorkers();
double KitNowMs();                          // real or virtual ms since InitializeKit, fractional
bool KitIsInitialized();

// The thread that started the kit: the game's, whose file opens are noted.
void KitMarkGameThread();

// The real window read back (tests): ARGB8888 pixels of the window's surface.
int KitReadWindowPixels(std::vector<uint32_t>& argb, int& w, int& h);
// Main-thread time of the last present that showed a changed frame (ms;
// 0 before any), the source rows it showed (first changed to last changed;
// KIT_SCREEN_HEIGHT for a whole-screen change), and how many such presents
// there have been.
double KitLastPresentMs();
double KitLastPresentOnScreenMs();   // from its start until its push was done, whoever did it
// How much later than the frame's time its wait ended (0 when it did not wait):
// a late wake is the system's scheduling, not the game's work.
double KitLastFrameWakeLateMs();
int KitLastPresentRows();
uint64_t KitChangedPresents();

//----------------------------------------------------------------------------
// The back screen in the window (kit_present.cpp)
//----------------------------------------------------------------------------
// Where the 800 x 600 screen lies in a window of outW x outH, aspect kept,
// centred between black bars.
struct KitLetterbox { int x, y, w, h; };
KitLetterbox KitLetterboxFor(int outW, int outH);
// A point of the window to the screen's pixels and back.
void KitWindowToScreen(int outW, int outH, int wx, int wy, int* sx, int* sy);
void KitScreenToWindow(int outW, int outH, int sx, int sy, int* wx, int* wy);
struct SDL_Surface;
struct SDL_Rect;
// True when the window's surface is one the back screen can be shown on
// (32 bits a pixel).
bool KitCanShowOn(const SDL_Surface* surface);
// The back screen converted and scaled smoothly into the surface: all of it
// with the bars (`whole`), or only the picture rows that sample the source
// rows firstRow..lastRow. `pushed` is the part of the surface written.
int KitShowBackScreen(const uint16_t* screen, SDL_Surface* surface, bool whole, int firstRow, int lastRow,
                      SDL_Rect* pushed);
// The same, begun: a large picture (a full screen of 1080p or more) is left to
// the presenter thread to scale, and push to `window` if one is given,
// while the game's thread waits for its frame's time, and 1 is returned:
// KitEndShowBackScreen scales what the presenter has not and waits for the
// band it is at and the push. A smaller one is shown at once (0; the caller
// pushes it). -1: the surface cannot be shown on. The caller pumps no event
// and leaves the surface as it is until the end.
struct SDL_Window;
int KitBeginShowBackScreen(const uint16_t* screen, SDL_Surface* surface, bool whole, int firstRow, int lastRow,
                           SDL_Rect* pushed, SDL_Window* window);
void KitEndShowBackScreen();
// The last begun present's time from its begin to the end of its push.
double KitLastBegunPresentOnScreenMs();
// After a frame is on the screen: the scaler's helper threads and the
// presenter are started the first time (not before the first frame).
void KitPresentHelpersStart();
// Test hooks: while held, the presenter takes no band; the bands of the
// last begun present the game's thread took itself; whether the begun
// present's bands are all done.
void KitHoldPresenterForTest(bool hold);
int KitPresentBandsOnGameThreadForTest();
bool KitPresenterFinishedForTest();
// Test hook: while held, a helper that takes a source row keeps it unscaled
// until let go (as one off its processor would), and the first present that
// offers rows goes on once a helper holds one.
void KitHoldPresentHelpersForTest(bool hold);
// Test hook: the scaler leaves the processor's wide (AVX2) instructions
// unused, as on a processor without them.
void KitPresentPlainForTest(bool plain);
void KitPresentShutdown();               // the helpers and presenter joined, the tables dropped

//----------------------------------------------------------------------------
// Text at the kit's edges (kit_paths.cpp)
//----------------------------------------------------------------------------
int SjisToUtf8(std::string_view sjis, std::string& utf8);   // iconv CP932; 0 / -1
int Utf8ToSjis(std::string_view utf8, std::string& sjis);

//----------------------------------------------------------------------------
// Renderer state (kit_draw.cpp) and the drawing core shared with text
//----------------------------------------------------------------------------
struct KitDrawState {
  uint16_t screen[KIT_SCREEN_WIDTH * KIT_SCREEN_HEIGHT];  // the back screen
  bool screenUsed = false;                 // false until the kit first starts: nothing can have drawn
  // A whole-screen clear not yet made: the next draw that covers every pixel
  // with an opaque copy (a background) makes it needless; anything else that
  // touches the screen makes it first (KitSettleClear).
  bool clearPending = false;
  int blendMode = BLEND_NONE;
  int blendParam = 255;
  int clipX1 = 0, clipY1 = 0, clipX2 = KIT_SCREEN_WIDTH, clipY2 = KIT_SCREEN_HEIGHT;
  bool maskEnabled = false;
  std::vector<uint8_t> maskLayer;          // empty: no layer
  bool drawingEnabled = true;
  long drawCalls = 0;
};
extern KitDrawState g_draw;

// Bytes held by each part of the kit (GetKitMemoryUse).
size_t KitImageBytes(const KitImage& img);
size_t KitSoundMemory();
size_t KitTextMemory();
size_t KitMovieMemory();

void KitDrawPicture(int x, int y, KitImage& img);   // a picture outside the handle table, transparently
// A frame held back (kit_draw.cpp). In a window a draw never waits for a
// worker: a picture whose pixels a worker is still at starts holding the
// frame's draws from there on, kept in order, and the frame is not shown
// (the one before stays up) until they can all be drawn. What touches the
// back screen goes through these:
bool KitMayHoldDraws();                     // a draw may start holding (a window's draws, none being settled)
bool KitHoldingDraws();                     // draws are being held, none being settled
// Kept instead of done: `again` does the same call later; `image` the
// picture it draws (-1 none). False: do it now (a handle that is no picture
// is refused at once, as ever).
bool KitKeepDraw(std::function<void()> again, int image);
// The same when draws are being held; the call made into a kept one only
// then, so that a frame drawn as ever pays nothing for it.
template <typename Again>
bool KitHoldDraw(Again&& again, int image = -1) {
  return KitHoldingDraws() && KitKeepDraw(std::forward<Again>(again), image);
}
// The held draws done now: `forced`, waiting for their pictures as any draw
// outside a window does (what reads the back screen, or releases what they
// use); else only when none of their pictures is still being decoded, as a
// frame is shown. True when nothing is held any more.
bool KitSettleHeldDraws(bool forced);
bool KitHeldDrawsUse(int image);            // a held draw draws this picture
void KitDrawReset(bool keepPrepared = false);  // InitializeKit/ShutdownKit: black screen, default state, no pictures
                                               // (InitializeKit keeps those prepared before it)
void KitSettleClear();                      // makes a held-back whole-screen clear; call before touching the screen
void KitTextFrameShown();                   // PresentFrame: the default face is read ahead after a while
void KitFrameShown();                       // PresentFrame: pictures prepared and not loaded are dropped
int KitDefaultFaceState();                  // CheckDefaultFontFace's answer (0 or -1), 1 before it is asked
void KitTextSettleFinished();              // the face look-ahead joined if it is done
void KitTextLeaveForProcessEnd();          // the fast shut-down: the look-ahead joined or let go
void KitTextReset();                        // InitializeKit/ShutdownKit: no fonts
