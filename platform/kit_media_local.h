// kit_media_local.h - the records of the kit's sound and movie files.
//
// Memory sounds live in a table indexed by the slot of their handle; the one
// streamed current sound and the open movies have records of their own. With
// an audio device open the mixer plays them; without one (headless, or a
// machine with no sound) the same records are kept and a play "sounds" for
// the clip's length on the kit's clock, so callers and tests see the same
// handles and the same playing state either way.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/kit_internal.h"

struct Mix_Chunk;
struct _Mix_Music;

//----------------------------------------------------------------------------
// Memory sounds
//----------------------------------------------------------------------------
constexpr int KIT_MAX_VOICES = 16;          // voices one sound handle may ask for

// One voice: one play of the sound, on a mixer channel when a device is open.
struct KitSoundVoice {
  bool started = false;                    // started and not stopped since
  bool loop = false;
  double startMs = 0;                      // kit clock at the start (silent mixer)
  int channel = -1;                        // mixer channel, -1 none
  uint32_t serial = 0;                     // the channel's play serial when this voice took it
};

struct KitSound {
  bool used = false;
  Mix_Chunk* chunk = nullptr;              // decoded samples (device open only)
  double lengthMs = 0;                     // length of one play
  int voiceCount = 1;
  int lastVoice = -1;                      // voice the last start used, -1 none yet
  int volume = 10000;                      // last volume set, 0-10000
  int mixVolume = 128;                     // the mixer's 0-128 gain for it
  std::array<KitSoundVoice, KIT_MAX_VOICES> voices{};
};

struct KitSoundState {
  bool deviceOpen = false;                 // a real (or SDL dummy) audio device
  bool subsystemStarted = false;           // we started SDL's audio subsystem
  KitHandleTable handles;
  std::deque<KitSound> sounds;             // indexed by handle slot, grown as slots are handed out
  std::vector<uint32_t> channelSerial;     // per mixer channel: serial of its latest play
  uint32_t nextSerial = 1;
};

// The one streamed current sound (music).
struct KitCurrentSound {
  std::vector<unsigned char> bytes;        // the file, kept while the mixer streams it
  _Mix_Music* music = nullptr;
  std::string gamePath;                    // "" when nothing has been started
  bool started = false;
  bool loop = false;
  double startMs = 0;
  double lengthMs = 0;                     // silent mixer: length of one play
  int volume = 10000;
};

extern KitSoundState gKitSound;
extern KitCurrentSound gKitCurrentSound;

// For the movie file: play a chunk on a free channel; the channel or -1.
int KitSoundPlayChunk(Mix_Chunk* chunk, int loops, uint32_t& serial);
bool KitSoundChannelStillOurs(int channel, uint32_t serial);
// Test hook: the sound worker's next decode throws, as a decoder out of
// memory would.
void KitThrowInNextSoundDecodeForTest();
int KitVolumeToMixer(int volume);          // 0-10000 -> 0-128

// Opens the audio device on whatever SDL driver is chosen (the one test of
// the real device path uses SDL's dummy driver). 0, or -1 when no device.
int KitSoundOpenDevice();
// Whether the device is open, once the start-up's opener is done (it is
// waited for): asked before every use of the mixer.
bool KitSoundDeviceOpen();

//----------------------------------------------------------------------------
// Movies
//----------------------------------------------------------------------------
constexpr int KIT_MAX_MOVIES = 8;

struct KitMovieWorker;                     // the decoding thread and what it hands over, kit_movie.cpp

struct KitMovie {
  bool used = false;
  int imageSlot = -1;
  KitMovieWorker* worker = nullptr;        // holds the file; decodes ahead of the clock
  int width = 0, height = 0;               // the picture
  double frameMs = 0;                      // length of one frame
  long round = 0;                          // plays from the top so far (a loop or a new play adds one)
  long takenFrame = -1;                    // last frame of the round taken from the worker (shown or passed)
  long shownFrame = -1;                    // frame now in the image's pixels
  bool playing = false;
  bool loop = false;
  bool ended = false;                      // played to its end (or failed to decode)
  double positionMs = 0;                   // position when play last started or paused
  double playStartMs = 0;                  // kit clock when play last started
  int volume = 10000;
  Mix_Chunk* sound = nullptr;              // whole sound track (device open only)
  Mix_Chunk* soundTail = nullptr;          // view into it from the resume position
  int soundChannel = -1;
  uint32_t soundSerial = 0;
  // Opened deferred: its file is read and its first frame decoded by the
  // worker while the game goes on; until that frame is taken the picture
  // is empty, and the game path names the movie in a failure's log line.
  bool firstPending = false;
  std::string gamePath;
};

extern std::array<KitMovie, KIT_MAX_MOVIES> gKitMovies;

// What the game's thread did for the movies' frames (its own records, for
// tests and measurements).
struct KitMovieCounts {
  long framesShown = 0;                    // frames handed over into a picture
  long waits = 0;                          // times it waited for a frame the worker had not finished
  long decodedHere = 0;                    // frames it decoded itself (no worker thread to be had)
  int workers = 0;                         // worker threads running
};
extern KitMovieCounts gKitMovieCounts;
// Tests: decode on the game's thread, as when no thread can be had (movies
// opened while it is set).
extern bool gKitMovieNoWorkers;
// Tests: waits until the movie's worker has nothing left to do for now (its
// frames ahead are ready, or its round is at an end).
void KitMovieAwaitWorker(int image);
