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
// hz-prepare    picture prepare workers (kit_pictures.cpp, PrepareImageFiles), up to 3
//   touches  the prepared pictures' list under its lock; the file bytes the game's thread read;
//            the spare pixel buffers under their lock; the back screen's pages, which it has
//            the kernel supply (their contents stay zero) while the game's thread may draw
//   joined   JoinPrepareWorkers (timed as a wait on a worker): at every KitFrameShown, after the
//            pictures no worker has begun are dropped, so only the decodes under way are waited
//            for; when the last prepared picture is taken (ForgetPreparedPictures), the next
//            PrepareImageFiles, the kit's reset. A decode that throws leaves its picture finished,
//            undecoded: LoadImageFile decodes it
//   refused  LoadImageFile decodes what no worker took
// hz-letgo      let-go decode workers (kit_pictures.cpp, StartRedecodeWorkers), up to 2
//   touches  the decode queue and a job's files and result under the queue's lock; the file
//            layer (a deferred picture's files, read whole; a picture the scene loader loaded,
//            header and all); the spare pixel buffers under their lock; buffers handed over to
//            free, and the heap trimmed after them
//   joined   StopRedecodeWorkers, at the kit's reset
//   refused  a deferred picture's files are read at its load (the scene loader's too); a picture is decoded on the
//            game's thread where it is drawn; buffers freed there. In a window a draw whose
//            picture a worker is still at does not wait: its frame is held back (kit_draw.cpp);
//            what must draw it now (a read of the back screen) takes back a job no worker has
//            begun by the draw's bound and finishes it on the game's thread; a job whose decode
//            throws is finished undecoded, and the game's thread decodes it
// hz-scale      scaler helpers (kit_present.cpp, StartHelpers), up to 3
//   touches  source rows of the present being scaled, handed out by an atomic ticket, each
//            row's mark taken by compare-and-swap (no lock): a row the main thread reached
//            first is left to it
//   joined   KitPresentShutdown
//   refused  fewer helpers, or none: the main thread scales the rest
// hz-present    the presenter (kit_present.cpp, StartPresenter), one, for large windows
//   touches  the begun present's copied rows and the window's surface, in bands taken by an
//            atomic count; under X11 it pushes the finished picture to the window itself. Until
//            the present's end the game's thread pumps no event and makes no video call; it
//            does make SDL_mixer calls (KitSoundFrameShown) and sleeps to the frame's time
//   joined   KitPresentShutdown
//   refused  the game's thread scales every band at the present's end
// hz-movie      movie workers (kit_movie.cpp, StartWorker), one per playing movie
//   touches  its movie's decoder and frame queue, under the movie's lock; a movie loaded
//            deferred: its file, read through the file layer at its first step
//   joined   StopWorker, when the movie closes
//   refused  the game's thread reads the file and decodes each frame as it needs it.
//            A load at once waits for the first frame; one deferred does not, and its draws
//            and plays in a window wait 8 ms at the most for a frame, timed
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
//   joined   SettleFontPrefetch, before any other use of fontconfig or the font files, or once
//            finished (KitTextSettleFinished); detached when the process ends while it looks
//   refused  the first text looks the face up itself
// hz-face-name  the face-name helper (kit_text.cpp, PrepareInstalledFontName), one at a time
//   touches  fontconfig and SDL_ttf for a font of its own; the look-ahead's list once it is done
//   joined   TakeTextAhead / DropTextAhead: the page opening, another face asked for, idle frames;
//            detached when the process ends before it is done
//   refused  the page's first frame opens the face
// hz-sound-decode the sound decoder (kit_sound.cpp, QueueSoundDecode), one; not started while
//                 drawing is off (headless runs that look at state only decode on the game's thread)
//   touches  the decode queue and a job's bytes and result under the queue's lock; SDL_mixer's
//            conversion to the device's format; the file layer (a piece of music's file, or a
//            sound's the scene loader loaded, read whole) and SDL_mixer's music stream, opened
//            there and freed there when dropped
//   joined   StopSoundDecodes, before the mixer closes
//   refused  LoadSoundFile reads and decodes, PlayFileAsCurrentSound opens its music, on the game's thread.
//            The game's thread waits for a job timed and bounded: in a window one no worker has
//            begun within 8 ms is taken back and done there; one begun is given up after 10 s (the
//            sound fails, logged). A decode that throws fails its own sound; the worker goes on
// hz-font-open  the font opener (kit_text.cpp, PrepareFontToHandle), one at a time
//   touches  the shared font files under their lock; SDL_ttf for fonts of its own, handed over
//            under the opener's lock
//   joined   the next PrepareFontToHandle, DropFontsAhead; detached when the process ends while
//            it opens
//   refused  the font opens at its first draw
// hz-disk-file  disk-file threads (archive/disk_file.cpp, OpenDiskFile), one per file opened so
//   touches  its file and its command record, handed over by events
//   joined   the file's close (or a failed open)
//   refused  the file is kept as a plain one, read on the calling thread
//
// Threads that use SDL hold a KitThreadScope (kit_internal.h) so that SDL's
// per-thread record goes with them. A refusal is logged once per kind; a body
// that throws ends its own thread with a log line, not the process.
#pragma once

#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

// A start of `name` the system refused, for the log: written once per kind,
// however often the kind is refused after.
void KitNoteThreadRefused(const char* name, const std::error_code& why);
// A thread's body that ended on an exception, for the log.
void KitNoteThreadThrew(const char* name, const char* what);
// True when the test hook below refuses a start of `name`. After
// KitForbidUnlabelledThreadsForTest (which the test executables call when
// ctest runs a case not labelled "threads", the cases ThreadSanitizer
// leaves out), a start of a kind other than the seven every scene starts
// (prepare and let-go workers, the face look-ahead, the sound decoder, the
// font opener, the face-name helper, movie workers), which the kit's own
// tests carry the label for, ends the process there, naming the thread.
bool KitThreadRefusedForTest(const char* name);
// Names a started thread (at most 15 characters are kept).
void KitNameThread(std::thread& thread, const char* name);

// Starts `body` on `out` (which must not be joinable), named `name` (a
// literal: the thread keeps it). False when the system refuses a thread:
// `out` is then left as it was, the refusal is logged (once per kind) and
// the caller falls back. A body that throws ends its own thread with a log
// line rather than the whole process (the work it was at stays undone).
template <class Body>
bool KitStartThread(std::thread& out, const char* name, Body&& body) {
  if (KitThreadRefusedForTest(name)) {
    KitNoteThreadRefused(name, std::make_error_code(std::errc::resource_unavailable_try_again));
    return false;
  }
  try {
    out = std::thread([name, run = std::decay_t<Body>(std::forward<Body>(body))]() mutable {
      try {
        run();
      } catch (const std::exception& e) {
        KitNoteThreadThrew(name, e.what());
      } catch (...) {
        KitNoteThreadThrew(name, "not a standard exception");
      }
    });
  } catch (const std::system_error& e) {
    KitNoteThreadRefused(name, e.code());
    return false;
  } catch (const std::bad_alloc&) {
    KitNoteThreadRefused(name, std::make_error_code(std::errc::not_enough_memory));
    return false;
  }
  KitNameThread(out, name);
  return true;
}

// Test hooks. Every start whose name begins with `namePrefix` is refused as
// if the system had no thread to give; nullptr gives them back.
void KitRefuseThreadsForTest(const char* namePrefix);
// From now on a thread of a kind not every scene starts ends the process
// (see KitThreadRefusedForTest). The shipped game never calls it: it reads
// no environment of ours.
void KitForbidUnlabelledThreadsForTest();
// How many starts were asked of KitStartThread so far, refused or not: the
// fuzz driver's check that no target starts a thread for every input.
long KitThreadStartsForTest();
// The refused kinds already logged are forgotten, so that a test sees its
// own refusals logged.
void KitForgetLoggedRefusalsForTest();
