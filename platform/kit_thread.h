// kit_thread.h - the one way the kit (and the file layer) starts a thread.
//
// Every background thread of the game is started by KitStartThread: it gets
// a name that a debugger, `top -H` or a sanitizer report shows, and a system
// that refuses a thread (EAGAIN under a process limit, a full address space)
// answers false instead of ending the process, so that each caller falls back
// to doing the work on its own thread.
//
// The twelve kinds. "Touches": what it shares with the game's thread (its own
// locals aside). "Joined": who waits for its end. "Refused": what happens
// instead when the system gives no thread.
//
// hz-prepare    picture prepare workers (kit_draw.cpp, PrepareImageFiles), up to cores-1
//   touches  the prepared pictures' list under its lock; the file bytes the game's thread read
//   joined   JoinPrepareWorkers: the next PrepareImageFiles, or the kit's reset
//   refused  LoadImageFile decodes what no worker took
// hz-letgo      let-go decode workers (kit_draw.cpp, StartRedecodeWorkers), up to 2
//   touches  the decode queue and a job's result under the queue's lock; buffers handed over to free
//   joined   StopRedecodeWorkers, at the kit's reset
//   refused  the picture is decoded on the game's thread where it is drawn; buffers freed there
// hz-scale      scaler helpers (kit_present.cpp, StartHelpers), up to 3
//   touches  rows of the frame being scaled, handed out under the pool's lock
//   joined   KitPresentShutdown
//   refused  fewer helpers, or none: the main thread scales the rest
// hz-present    the presenter (kit_present.cpp, StartPresenter), one, for large windows
//   touches  the begun present's copied rows and the window's surface, in bands taken by
//            count; the game's thread makes no SDL call until the present's end
//   joined   KitPresentShutdown
//   refused  the game's thread scales every band at the present's end
// hz-movie      movie workers (kit_movie.cpp, StartWorker), one per playing movie
//   touches  its movie's decoder and frame queue, under the movie's lock
//   joined   StopWorker, when the movie closes
//   refused  the game's thread decodes each frame as it needs it
// hz-udp-read   UDP readers (kit_net.cpp, StartReader), one per narrowed socket
//   touches  its socket's descriptors and queues, the queues under their lock
//   joined   StopReader: the socket's close, or narrowing it to other peers
//   refused  the game's reads move in what the system holds, every descriptor in turn
// hz-sound-open the sound-device opener (kit_sound.cpp, KitSoundStartDeviceOpener), one
//   touches  SDL's audio device and the kit's device state, the game's thread keeping off both
//   joined   SettleDeviceOpener, when the first frame is shown or sound is used;
//            detached when the process ends before that
//   refused  the device is opened on the game's thread
// hz-face-ahead the default face's look-ahead (kit_text.cpp, StartDefaultFontLookAhead), once
//   touches  fontconfig; its record (the face's file, bytes and the face list)
//   joined   SettleFontPrefetch, before any other use of fontconfig or the font files
//   refused  the first text looks the face up itself
// hz-face-name  the face-name helper (kit_text.cpp, PrepareInstalledFontName), one at a time
//   touches  fontconfig and SDL_ttf for a font of its own; the look-ahead's list once it is done
//   joined   TakeTextAhead / DropTextAhead: the page opening, another face asked for, idle frames
//   refused  the page's first frame opens the face
// hz-sound-decode the sound decoder (kit_sound.cpp, QueueSoundDecode), one
//   touches  the decode queue and a job's bytes and result under the queue's lock; SDL_mixer's
//            conversion to the device's format; the file layer (a piece of music's file, read
//            whole) and SDL_mixer's music stream, opened there and freed there when dropped
//   joined   StopSoundDecodes, before the mixer closes
//   refused  LoadSoundFile decodes, PlayFileAsCurrentSound opens its music, on the game's thread
// hz-font-open  the font opener (kit_text.cpp, PrepareFontToHandle), one at a time
//   touches  the shared font files under their lock; SDL_ttf for fonts of its own, handed over
//            under the opener's lock
//   joined   the next PrepareFontToHandle, DropFontsAhead
//   refused  the font opens at its first draw
// hz-disk-file  disk-file threads (archive/disk_file.cpp, OpenDiskFile), one per file opened so
//   touches  its file and its command record, handed over by events
//   joined   the file's close (or a failed open)
//   refused  the open fails, with its log line
//
// Threads that use SDL hold a KitThreadScope (kit_internal.h) so that SDL's
// per-thread record goes with them.
#pragma once

#include <system_error>
#include <thread>
#include <utility>

// True when the test hook below refuses a start of `name`. A test run with
// HZ_THREADS_FORBIDDEN set (every test not labelled "threads", which the
// ThreadSanitizer run selects) ends here, naming the thread, when it starts
// one other than the seven every scene starts (prepare and let-go workers,
// the face look-ahead, the sound decoder, the font opener, the face-name
// helper, movie workers), which the kit's own tests carry the label for.
bool KitThreadRefusedForTest(const char* name);
// Names a started thread (at most 15 characters are kept).
void KitNameThread(std::thread& thread, const char* name);

// Starts `body` on `out` (which must not be joinable), named `name`. False
// when the system refuses a thread: `out` is then left as it was and the
// caller falls back.
template <class Body>
bool KitStartThread(std::thread& out, const char* name, Body&& body) {
  if (KitThreadRefusedForTest(name)) return false;
  try {
    out = std::thread(std::forward<Body>(body));
  } catch (const std::system_error&) {
    return false;
  }
  KitNameThread(out, name);
  return true;
}

// Test hook: every start whose name begins with `namePrefix` is refused as
// if the system had no thread to give; nullptr gives them back.
void KitRefuseThreadsForTest(const char* namePrefix);
