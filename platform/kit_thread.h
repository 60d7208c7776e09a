// kit_thread.h - the one way the kit (and the file layer) starts a thread.
//
// Every background thread of the game is started by KitStartThread: it gets
// a name that a debugger, `top -H` or a sanitizer report shows, and a system
// that refuses a thread (EAGAIN under a process limit, a full address space)
// answers false instead of ending the process, so that each caller falls back
// to doing the work on its own thread.
//
// The nine kinds, what each touches and who joins it:
//
// | name          | kind, file                                | touches (besides its own record)                   | joined by                                      | when refused                                   |
// |---------------|-------------------------------------------|----------------------------------------------------|------------------------------------------------|------------------------------------------------|
// | hz-prepare    | picture prepare workers, kit_draw.cpp     | the prepared list under its lock; files' bytes     | JoinPrepareWorkers: next prepare, kit reset    | LoadImageFile decodes what no worker took      |
// | hz-letgo      | let-go decode workers, kit_draw.cpp       | the redecode queue under its lock; a job's pixels  | StopRedecodeWorkers: kit reset                 | the picture is decoded where it is drawn       |
// | hz-scale      | scaler helpers, kit_present.cpp           | rows of the frame it is handed, under the pool lock| KitPresentShutdown                             | fewer helpers; the main thread scales the rest |
// | hz-movie      | movie workers, kit_movie.cpp              | its movie's decoder and frame queue, under its lock| StopWorker: the movie's close                  | the game's thread decodes each frame           |
// | hz-udp-read   | UDP readers, kit_net.cpp                  | its socket's descriptors and queues, under its lock| StopReader: the socket's close or re-narrowing | no reader: the game's reads take the system's  |
// | hz-sound-open | the sound-device opener, kit_sound.cpp    | SDL's audio device state until joined              | SettleDeviceOpener: first frame shown; detached| the device is opened on the caller's thread    |
// |               |                                           |                                                    | at a process end before it                     |                                                |
// | hz-face-ahead | the face look-ahead, kit_text.cpp         | fontconfig, the default face's file and name list  | SettleFontPrefetch: any font use, kit reset    | the first text looks the face up itself        |
// | hz-face-name  | the face-name helper, kit_text.cpp        | fontconfig, SDL_ttf for its own font; glyph formats| DropTextAhead: the page opening, idle frames   | the page's first frame opens the face          |
// | hz-disk-file  | disk-file threads, archive/disk_file.cpp  | its file and command record, by events             | the file's close                               | the open fails and logs it                     |
//
// Threads that use SDL hold a KitThreadScope (kit_internal.h) so that SDL's
// per-thread record goes with them.
#pragma once

#include <system_error>
#include <thread>
#include <utility>

// True when the test hook below refuses a start of `name`.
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
