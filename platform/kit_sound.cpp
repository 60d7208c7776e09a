// kit_sound.cpp - memory sounds and the streamed current sound.
//
// Sections:
//   1. State, volume scale and clip probing
//   2. Memory sounds decoded on a worker
//   3. Device start and stop
//   4. Memory sounds: load, play on round-robin voices, stop, volume, release
//   5. The current sound (music)
//   6. Queries for tests
//
// Files are read whole through KitReadFile and decoded from memory: a memory
// sound on the decode worker (section 3), the current sound as it plays. The
// mixer's own thread feeds the device; nothing here runs on it.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/kit_thread.h"
#include "platform/kit_media_local.h"

KitSoundState gKitSound;
KitCurrentSound gKitCurrentSound;

namespace {

// ---------------------------------------------------------------------------
// 1. State, volume scale and clip probing
// ---------------------------------------------------------------------------

constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;

// The handle table is made on first use; sound records grow with the
// highest slot handed out (a deque, so a record never moves).
void EnsureSoundTable() {
  if (gKitSound.handles.used.empty()) KitHandleTableInit(gKitSound.handles, KIND_SOUND);
}

bool TakeSoundDecode(int slot);   // section 2
void DropPendingMusic();          // section 5
void TakePendingMusic(bool wait); // section 5
void NameDroppedMusicFailures();  // section 5
void DropMusicReadAhead();         // section 5

// Slot of a live sound handle, or -1 (logged unless quiet): a decode still
// on the worker is taken over first.
int SoundSlot(int sound, const char* op, bool quiet = false) {
  EnsureSoundTable();
  const int slot = KitHandleSlot(gKitSound.handles, sound);
  if (slot < 0 || slot >= static_cast<int>(gKitSound.sounds.size()) || !gKitSound.sounds[slot].used ||
      !TakeSoundDecode(slot)) {
    if (!quiet) WriteLog("%s: not a sound handle (%d)", op, sound);
    return -1;
  }
  return slot;
}

// Ogg Vorbis read from memory through vorbisfile's callbacks.
struct MemoryReader {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

size_t MemRead(void* out, size_t size, size_t count, void* src) {
  auto* r = static_cast<MemoryReader*>(src);
  const size_t want = size * count;
  const size_t n = std::min(want, r->size - r->pos);
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
  return size ? n / size : 0;
}

int MemSeek(void* src, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemoryReader*>(src);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->pos)
                                                                  : static_cast<ogg_int64_t>(r->size);
  const ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(r->size)) return -1;
  r->pos = static_cast<size_t>(to);
  return 0;
}

long MemTell(void* src) { return static_cast<long>(static_cast<MemoryReader*>(src)->pos); }

// Length of an Ogg Vorbis or WAV clip in ms, or -1 when it is neither or is
// damaged. Used where no device decodes the clip, so that a bad file fails
// the same way with and without sound.
uint32_t LittleEndian32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A WAV file whose RIFF or chunk lengths claim more than the file holds is
// refused before any decoder sees it: the decoder would reserve the claimed
// size (gigabytes for a damaged header) before it found out. Anything that
// is not a WAV passes. Given only the file's first `have` bytes of `whole`,
// the chunks whose headers lie in them are looked at.
bool WavLengthsFit(const unsigned char* bytes, size_t have, size_t whole) {
  if (have < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return true;
  if (uint64_t(LittleEndian32(bytes + 4)) + 8 > whole) return false;
  for (size_t at = 12; at + 8 <= have;) {
    const uint64_t length = LittleEndian32(bytes + at + 4);
    if (at + 8 + length > whole) return false;
    at += 8 + size_t(length) + (length & 1);
  }
  return true;
}

bool WavLengthsFit(const std::vector<unsigned char>& bytes) {
  return WavLengthsFit(bytes.data(), bytes.size(), bytes.size());
}

double ProbeClipLengthMs(const std::vector<unsigned char>& bytes) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    OggVorbis_File vf;
    ov_callbacks cb{MemRead, MemSeek, nullptr, MemTell};
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, cb) != 0) return -1;
    const vorbis_info* info = ov_info(&vf, -1);
    const ogg_int64_t frames = ov_pcm_total(&vf, -1);
    double ms = -1;
    if (info && info->rate > 0 && frames >= 0) ms = 1000.0 * static_cast<double>(frames) / info->rate;
    ov_clear(&vf);
    return ms;
  }
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
      std::memcmp(bytes.data() + 8, "WAVE", 4) == 0) {
    SDL_AudioSpec spec;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return -1;
    const int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
    const double ms = frameBytes > 0 && spec.freq > 0 ? 1000.0 * (len / frameBytes) / spec.freq : -1;
    SDL_FreeWAV(buf);
    return ms;
  }
  return -1;
}

// Whether a file's headers are those of an Ogg Vorbis stream or a WAV file:
// only such a file's decode is handed to the worker, so that anything else
// fails (or loads) at once, as it always did. The headers alone are read.
bool LooksLikeSound(const std::vector<unsigned char>& bytes) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    OggVorbis_File vf;
    ov_callbacks cb{MemRead, MemSeek, nullptr, MemTell};
    if (ov_test_callbacks(&reader, &vf, nullptr, 0, cb) != 0) return false;
    ov_clear(&vf);
    return true;
  }
  return bytes.size() >= 44 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

// Length of a decoded chunk in the device's format.
double ChunkLengthMs(const Mix_Chunk* chunk) {
  int freq = 0, channels = 0;
  Uint16 format = 0;
  if (!chunk || !Mix_QuerySpec(&freq, &format, &channels) || freq <= 0) return 0;
  const int frameBytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  return frameBytes > 0 ? 1000.0 * (chunk->alen / frameBytes) / freq : 0;
}

bool VoiceSounding(const KitSoundVoice& v, double lengthMs) {
  if (!v.started) return false;
  if (KitSoundDeviceOpen()) return KitSoundChannelStillOurs(v.channel, v.serial);
  return v.loop || KitNowMs() - v.startMs < lengthMs;
}

void HaltVoice(KitSoundVoice& v) {
  if (KitSoundDeviceOpen() && KitSoundChannelStillOurs(v.channel, v.serial)) Mix_HaltChannel(v.channel);
  v = KitSoundVoice{};
}

void HaltAllVoices(KitSound& s) {
  for (int i = 0; i < s.voiceCount; ++i) HaltVoice(s.voices[i]);
}

void FreeSoundSlot(int slot) {
  KitSound& s = gKitSound.sounds[slot];
  HaltAllVoices(s);
  if (s.chunk) Mix_FreeChunk(s.chunk);
  s = KitSound{};
}

void ReleaseSlotAndHandle(int slot) {
  const int handle = KitHandleOfSlot(gKitSound.handles, slot);
  FreeSoundSlot(slot);
  if (handle != -1) KitHandleFree(gKitSound.handles, handle);
}

void FreeCurrentSound() {
  DropPendingMusic();
  KitCurrentSound& c = gKitCurrentSound;
  if (c.music) {
    Mix_HaltMusic();
    Mix_FreeMusic(c.music);
    c.music = nullptr;
  }
  c.bytes.clear();
  c.bytes.shrink_to_fit();
  c.started = false;
}

bool ValidPlayType(int playType) { return playType == PLAY_ONCE || playType == PLAY_LOOP; }

}  // namespace

int KitVolumeToMixer(int volume) {
  // Hundredths of a decibel below full: 10000 is full, 8000 is -20 dB.
  if (volume <= 0) return 0;
  if (volume >= 10000) return MIX_MAX_VOLUME;
  const double gain = std::pow(10.0, (volume - 10000) / 2000.0);
  return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME));
}

// ---------------------------------------------------------------------------
// 2. Memory sounds decoded on a worker
// ---------------------------------------------------------------------------
// Decoding a sound whole costs a frame tens of milliseconds (a piece of music
// over 60): LoadSoundFile reads the file, so that what it refuses it refuses
// at once, and hands the decode (or, without a device, the length probe) to
// a worker, unless drawing is off and no frame would wait for it. The silent
// mixer's probe is made once per file (by path and size). A sound the scene
// loader loads (KitReadying) is read on the worker too, so that the game's
// thread opens no file for it. The handle is valid at once; its first use takes the decode over,
// waiting for the worker if it is not done, and a decode that failed is
// logged then and its handle let go, so that the use finds no sound, as
// after a failed load. Only the game's thread touches the sound records.
namespace {

struct SoundDecode {
  // Set before it is queued, then the worker's until `finished`.
  std::vector<unsigned char> bytes;
  size_t fileSize = 0;                 // the file's size, which its remembered length goes by
  bool device = false;
  Mix_Chunk* chunk = nullptr;
  double lengthMs = -1;
  bool probed = false;                 // lengthMs is the silent mixer's probe of the whole file
  std::string error;
  // A piece of music (section 5): its file, read by the worker unless its
  // bytes came with it, the stream opened over them, and the line its
  // failure is logged with.
  std::string musicPath;
  Mix_Music* music = nullptr;
  std::string failure;
  // A sound the scene loader asked for: its file, read by the worker, and
  // the line its load would have logged had it been read on the game's thread.
  std::string readPath;
  std::string readFailure;
  bool started = false;                // under the queue's lock: a worker has it
  bool finished = false;               // under the queue's lock
  bool dropped = false;                // under the queue's lock: not wanted any more, freed by the worker
};

struct SoundDecodeQueue {
  std::mutex lock;
  std::condition_variable wake, done;
  std::deque<std::shared_ptr<SoundDecode>> waiting;
  std::thread worker;
  bool stopping = false;
  bool noThread = false;
};
// Never destroyed: a program that ends without ShutdownKit must not find a
// worker that was never joined.
SoundDecodeQueue& g_decodes = *new SoundDecodeQueue;
// By sound slot, with the path its failure is logged with; the game's thread only.
struct PendingSound {
  std::shared_ptr<SoundDecode> job;
  std::string path;
};
std::vector<PendingSound> g_pendingSounds;
long g_gameThreadSoundDecodes = 0;

void OpenMusic(SoundDecode& job);   // section 5

// The silent mixer needs a clip's length alone, and a match asks for the same
// few pieces every hand: each file's length (or its failure, -1) is worked
// out once and kept by its path and size. The game's thread only.
struct ProbedLength {
  std::string path;
  size_t size = 0;
  double lengthMs = -1;
};
std::vector<ProbedLength> g_probedLengths;

const ProbedLength* ProbedBefore(const std::string& path, size_t size) {
  for (const ProbedLength& p : g_probedLengths)
    if (p.size == size && p.path == path) return &p;
  return nullptr;
}

void RememberProbe(const std::string& path, size_t size, double lengthMs) {
  if (path.empty() || size == 0 || ProbedBefore(path, size)) return;
  g_probedLengths.push_back(ProbedLength{path, size, lengthMs});
}

// A decode is handed to the worker only where a frame is shown that it would
// hold up: with drawing off nothing is shown, and the thread costs more than
// it saves.
bool DecodeOnWorker() { return IsDrawingEnabled() != 0; }

// A sound file read and checked as a load checks it: the line the load logs
// when it is not one, else nothing.
std::string ReadSoundFile(const std::string& path, std::vector<unsigned char>& bytes) {
  if (KitReadFile(path.c_str(), bytes) != 0) return "LoadSoundFile: cannot read " + path;
  if (bytes.empty()) return "LoadSoundFile: " + path + " is empty";
  if (!WavLengthsFit(bytes))
    return "LoadSoundFile: " + path + " is a damaged WAV (its lengths claim more than the file holds)";
  return {};
}

// A loaded sound's file read where it is decoded; false, with the line its
// load logs, when it is not one.
bool ReadSoundHere(SoundDecode& job) {
  try {
    job.readFailure = ReadSoundFile(job.readPath, job.bytes);
  } catch (const std::bad_alloc&) {
    job.readFailure = "LoadSoundFile: cannot read " + job.readPath;
  }
  job.fileSize = job.bytes.size();
  if (job.readFailure.empty()) return true;
  std::vector<unsigned char>().swap(job.bytes);
  return false;
}

void DecodeSound(SoundDecode& job) {
  if (!job.musicPath.empty()) {
    OpenMusic(job);
    return;
  }
  if (!job.readPath.empty() && job.bytes.empty() && job.readFailure.empty() && !ReadSoundHere(job)) return;
  if (job.device) {
    SDL_RWops* rw = SDL_RWFromConstMem(job.bytes.data(), static_cast<int>(job.bytes.size()));
    job.chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!job.chunk) job.error = Mix_GetError();
  } else {
    job.lengthMs = ProbeClipLengthMs(job.bytes);
    job.probed = true;
  }
  std::vector<unsigned char>().swap(job.bytes);
}

// What an open of music made that no one will play.
void FreeOpenedMusic(SoundDecode& job) {
  if (job.music) Mix_FreeMusic(job.music);
  job.music = nullptr;
  std::vector<unsigned char>().swap(job.bytes);
}

bool g_throwInDecodeForTest = false;

// A decode that threw (a decoder's own failure, no memory) is a failed one:
// the job is finished all the same, so that the game's thread, which may be
// waiting for it, goes on and says why, and the worker goes on to the next.
void DecodeSoundGuarded(SoundDecode& job) {
  try {
    bool throwNow;
    {
      std::lock_guard<std::mutex> hold(g_decodes.lock);
      throwNow = std::exchange(g_throwInDecodeForTest, false);
    }
    if (throwNow) throw std::runtime_error("a decode thrown for a test");
    DecodeSound(job);
  } catch (const std::exception& e) {
    FreeOpenedMusic(job);
    if (job.chunk) Mix_FreeChunk(job.chunk);
    job.chunk = nullptr;
    job.lengthMs = -1;
    job.probed = false;   // not this file's verdict: the next load tries again
    job.error = std::string("its decode failed: ") + e.what();
    job.failure = "PlayFileAsCurrentSound: cannot decode " + job.musicPath + " (" + job.error + ")";
  }
}

void SoundDecodeWorker() {
  const KitThreadScope scope;
  std::unique_lock<std::mutex> hold(g_decodes.lock);
  for (;;) {
    g_decodes.wake.wait(hold, [] { return g_decodes.stopping || !g_decodes.waiting.empty(); });
    if (g_decodes.waiting.empty()) return;   // stopping, with nothing left
    std::shared_ptr<SoundDecode> job = std::move(g_decodes.waiting.front());
    g_decodes.waiting.pop_front();
    if (job->dropped) {
      job->finished = true;
      continue;
    }
    job->started = true;
    hold.unlock();
    DecodeSoundGuarded(*job);
    hold.lock();
    job->finished = true;
    g_decodes.done.notify_all();
    if (job->dropped) {
      hold.unlock();
      FreeOpenedMusic(*job);
      if (job->chunk) Mix_FreeChunk(std::exchange(job->chunk, nullptr));
      hold.lock();
    }
  }
}

// False when no worker can be had: the caller decodes. `first`: ahead of
// the decodes already asked for.
bool QueueSoundDecode(const std::shared_ptr<SoundDecode>& job, bool first = false) {
  if (!g_decodes.worker.joinable() && !g_decodes.noThread) {
    g_decodes.stopping = false;
    if (!KitStartThread(g_decodes.worker, "hz-sound-decode", SoundDecodeWorker)) g_decodes.noThread = true;
  }
  if (g_decodes.noThread) return false;
  {
    std::lock_guard<std::mutex> hold(g_decodes.lock);
    if (first)
      g_decodes.waiting.push_front(job);
    else
      g_decodes.waiting.push_back(job);
  }
  g_decodes.wake.notify_one();
  return true;
}

// Every decode asked for finished, and the worker ended (before the mixer
// closes: a decode converts to the device's format).
void StopSoundDecodes() {
  if (g_decodes.worker.joinable()) {
    {
      std::lock_guard<std::mutex> hold(g_decodes.lock);
      g_decodes.stopping = true;
    }
    g_decodes.wake.notify_all();
    g_decodes.worker.join();
  }
  g_decodes.stopping = false;
  g_decodes.noThread = false;
}

void ReleaseSlotAndHandle(int slot);

// In a window the game's thread waits this long for the worker to take a
// decode up; one it has not begun by then (a worker waiting for a processor
// on a busy machine) is taken back and done on the game's thread. Headless,
// where a test must see the same work on a busy machine, it waits for the
// worker.
constexpr int kTakeBackMs = 8;
// However long a worker takes, the game's thread waits no longer than this
// for a decode it has begun: the sound is then given up (the worker frees
// what it makes), and says so, rather than the game stopping.
constexpr int kGiveUpMs = 10000;

// The game's thread's wait for `job`, timed, with the lock held; the job is
// finished when it returns (by the worker, or here when it was taken back),
// or failed with `giveUp` as its line.
void WaitForSoundDecode(std::unique_lock<std::mutex>& hold, std::shared_ptr<SoundDecode>& job, const char* what) {
  if (job->finished) return;
  const KitWorkerWait timing(what);
  const auto finished = [&job] { return job->finished; };
  if (!KitIsHeadless() && !g_decodes.done.wait_for(hold, std::chrono::milliseconds(kTakeBackMs), finished) &&
      !job->started) {
    auto& q = g_decodes.waiting;
    q.erase(std::remove(q.begin(), q.end(), job), q.end());
    job->started = true;
    hold.unlock();
    ++g_gameThreadSoundDecodes;
    DecodeSoundGuarded(*job);
    hold.lock();
    job->finished = true;
    return;
  }
  if (g_decodes.done.wait_for(hold, std::chrono::milliseconds(kGiveUpMs), finished)) return;
  // Given up: the worker frees what it makes once it is done.
  job->dropped = true;
  auto gaveUp = std::make_shared<SoundDecode>();
  gaveUp->musicPath = job->musicPath;
  gaveUp->error = "its decode did not finish";
  gaveUp->fileSize = job->fileSize;
  gaveUp->failure = "PlayFileAsCurrentSound: cannot decode " + job->musicPath + " (its decode did not finish)";
  gaveUp->device = job->device;
  gaveUp->readPath = job->readPath;
  gaveUp->finished = true;
  job = std::move(gaveUp);
}

// The decode of a sound slot taken over (waited for when not finished);
// false when it failed, and the sound is then gone.
bool TakeSoundDecode(int slot) {
  if (slot >= static_cast<int>(g_pendingSounds.size()) || !g_pendingSounds[slot].job) return true;
  PendingSound pending = std::move(g_pendingSounds[slot]);
  g_pendingSounds[slot] = PendingSound{};
  {
    std::unique_lock<std::mutex> hold(g_decodes.lock);
    WaitForSoundDecode(hold, pending.job, "a sound's decode");
  }
  SoundDecode& job = *pending.job;
  KitSound& s = gKitSound.sounds[slot];
  if (!job.readFailure.empty()) {
    WriteLog("%s", job.readFailure.c_str());
    ReleaseSlotAndHandle(slot);
    return false;
  }
  if (job.device) {
    if (!job.chunk) {
      WriteLog("LoadSoundFile: cannot decode %s (%s)", pending.path.c_str(), job.error.c_str());
      ReleaseSlotAndHandle(slot);
      return false;
    }
    s.chunk = job.chunk;
    s.lengthMs = ChunkLengthMs(s.chunk);
    Mix_VolumeChunk(s.chunk, s.mixVolume);
  } else {
    if (job.probed) RememberProbe(pending.path, job.fileSize, job.lengthMs);
    if (job.lengthMs < 0) {
      if (!job.error.empty())
        WriteLog("LoadSoundFile: cannot decode %s (%s)", pending.path.c_str(), job.error.c_str());
      else
        WriteLog("LoadSoundFile: not an Ogg Vorbis or WAV sound: %s", pending.path.c_str());
      ReleaseSlotAndHandle(slot);
      return false;
    }
    s.lengthMs = job.lengthMs;
  }
  return true;
}

void TakeEverySoundDecode() {
  for (int slot = 0; slot < static_cast<int>(g_pendingSounds.size()); ++slot) TakeSoundDecode(slot);
}

void TakeFinishedSoundDecodes() {
  for (int slot = 0; slot < static_cast<int>(g_pendingSounds.size()); ++slot) {
    const std::shared_ptr<SoundDecode>& job = g_pendingSounds[slot].job;
    if (!job) continue;
    bool finished;
    {
      std::lock_guard<std::mutex> hold(g_decodes.lock);
      finished = job->finished;
    }
    if (finished) TakeSoundDecode(slot);
  }
}

}  // namespace

long GetGameThreadSoundDecodeCount() { return g_gameThreadSoundDecodes; }

void KitThrowInNextSoundDecodeForTest() {
  std::lock_guard<std::mutex> hold(g_decodes.lock);
  g_throwInDecodeForTest = true;
}

// ---------------------------------------------------------------------------
// 3. Device start and stop
// ---------------------------------------------------------------------------

namespace {

// Opens the device; on failure `failure` holds the line for the log (the
// caller writes it: the log is the main thread's).
int OpenDeviceNow(std::string& failure) {
  if (gKitSound.deviceOpen) return 0;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      failure = std::string("sound: no audio device (") + SDL_GetError() + "); running silent";
      return -1;
    }
    gKitSound.subsystemStarted = true;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    failure = std::string("sound: cannot open the audio device (") + Mix_GetError() + "); running silent";
    Mix_Quit();
    // The audio subsystem stays started until shut-down: stopping it now
    // would have this thread wait for the driver's device-watch thread,
    // which sleeps in 100 ms steps, before the first frame is shown.
    return -1;
  }
  Mix_AllocateChannels(kFirstChannels);
  gKitSound.channelSerial.assign(kFirstChannels, 0);
  gKitSound.deviceOpen = true;
  return 0;
}

// The device is opened by a helper thread, started as the window's first
// frame has been pushed: SDL tries its drivers in turn (on a machine without
// sound, every one of them fails), and none of that needs to come before the
// first frame, whose page faults its library loading would hold up. Until
// the helper is joined it alone touches the device state and SDL's audio
// subsystem; every use of the mixer joins it first (KitSoundDeviceOpen),
// starting it if no frame has started it yet; the first frame's present
// joins it at the latest, while the frame is on the screen.
struct DeviceOpener {
  std::thread worker;
  std::string failure;
  bool deferred = false;              // to be started after the window's first frame
};
// Never destroyed: a program that ends without ShutdownKit must not find a
// helper that was never joined.
DeviceOpener& g_opener = *new DeviceOpener;

void SettleDeviceOpener() {
  if (g_opener.deferred) KitSoundStartDeviceOpener();
  if (!g_opener.worker.joinable()) return;
  g_opener.worker.join();
  if (!g_opener.failure.empty()) WriteLog("%s", g_opener.failure.c_str());
  g_opener.failure.clear();
}

}  // namespace

bool KitSoundDeviceOpen() {
  SettleDeviceOpener();
  return gKitSound.deviceOpen;
}

int KitSoundOpenDevice() {
  SettleDeviceOpener();
  std::string failure;
  const int result = OpenDeviceNow(failure);
  if (!failure.empty()) WriteLog("%s", failure.c_str());
  return result;
}

void KitSoundStartDeviceOpener() {
  // Headless runs keep the silent mixer; a machine without sound runs silent too.
  // A running helper owns the device state: it is asked first, so that the
  // state is read only when no helper can be writing it.
  g_opener.deferred = false;
  if (KitIsHeadless() || g_opener.worker.joinable() || gKitSound.deviceOpen) return;
  if (!KitStartThread(g_opener.worker, "hz-sound-open", [] {
        const KitThreadScope scope;
        OpenDeviceNow(g_opener.failure);
      }))
    KitSoundOpenDevice();   // no thread to be had: open it here
}

int KitSoundStartup(bool deviceAfterFirstFrame) {
  // The helper touches none of these.
  KitHandleTableInit(gKitSound.handles, KIND_SOUND);
  gKitSound.sounds.clear();
  g_pendingSounds.clear();
  g_probedLengths.clear();
  DropPendingMusic();
  DropMusicReadAhead();
  gKitCurrentSound = KitCurrentSound{};
  if (deviceAfterFirstFrame && !KitIsHeadless())
    g_opener.deferred = true;
  else
    KitSoundStartDeviceOpener();
  return 0;
}

void KitSoundFrameShown() {
  SettleDeviceOpener();
  TakeFinishedSoundDecodes();
  TakePendingMusic(false);
  NameDroppedMusicFailures();
}

void KitSoundLeaveForProcessEnd() {
  g_opener.deferred = false;
  // A window closed before the first frame: the opener may still be trying
  // drivers, which the process's end cuts short rather than waiting.
  if (g_opener.worker.joinable()) g_opener.worker.detach();
}

void KitSoundShutdown() {
  g_opener.deferred = false;   // a window closed before its first frame never looks for a device
  SettleDeviceOpener();
  KitMovieShutdown();  // movies may hold chunks on the mixer
  StopSoundDecodes();
  NameDroppedMusicFailures();
  DropMusicReadAhead();
  TakeEverySoundDecode();
  g_pendingSounds.clear();
  g_probedLengths.clear();
  for (size_t slot = 0; slot < gKitSound.sounds.size(); ++slot)
    if (gKitSound.sounds[slot].used) FreeSoundSlot(static_cast<int>(slot));
  gKitSound.sounds.clear();
  FreeCurrentSound();
  gKitCurrentSound = KitCurrentSound{};
  KitHandleTableInit(gKitSound.handles, KIND_SOUND);
  if (gKitSound.deviceOpen) {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    gKitSound.deviceOpen = false;
  }
  if (gKitSound.subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gKitSound.subsystemStarted = false;
  gKitSound.channelSerial.clear();
}

int KitSoundPlayChunk(Mix_Chunk* chunk, int loops, uint32_t& serial) {
  if (!KitSoundDeviceOpen() || !chunk) return -1;
  int channel = Mix_PlayChannel(-1, chunk, loops);
  while (channel < 0 && static_cast<int>(gKitSound.channelSerial.size()) < kMaxChannels) {
    // Every channel busy: give the mixer more rather than cut a sound short.
    const int more = static_cast<int>(gKitSound.channelSerial.size()) * 2;
    Mix_AllocateChannels(more);
    gKitSound.channelSerial.resize(more, 0);
    channel = Mix_PlayChannel(-1, chunk, loops);
  }
  if (channel < 0 || channel >= static_cast<int>(gKitSound.channelSerial.size())) return -1;
  Mix_Volume(channel, MIX_MAX_VOLUME);
  serial = gKitSound.nextSerial++;
  gKitSound.channelSerial[channel] = serial;
  return channel;
}

bool KitSoundChannelStillOurs(int channel, uint32_t serial) {
  if (!KitSoundDeviceOpen() || channel < 0 ||
      channel >= static_cast<int>(gKitSound.channelSerial.size()))
    return false;
  return gKitSound.channelSerial[channel] == serial && Mix_Playing(channel) != 0;
}

// ---------------------------------------------------------------------------
// 4. Memory sounds
// ---------------------------------------------------------------------------

namespace {

// A handle for a sound whose decode is queued (or null when the worker
// has it not), or -1, logged, with no handle left.
int NewPendingSound(const char* gamePath, KitSound& s, std::shared_ptr<SoundDecode>& job, bool queued) {
  const int handle = KitHandleAlloc(gKitSound.handles);
  const int slot = KitHandleSlot(gKitSound.handles, handle);
  if (handle == -1 || slot < 0) {
    if (queued) {
      std::unique_lock<std::mutex> hold(g_decodes.lock);
      WaitForSoundDecode(hold, job, "a sound's decode");
      s.chunk = std::exchange(job->chunk, nullptr);
    }
    if (s.chunk) Mix_FreeChunk(s.chunk);
    WriteLog("LoadSoundFile: too many sounds, %s not loaded", gamePath);
    return -1;
  }
  while (static_cast<int>(gKitSound.sounds.size()) <= slot) gKitSound.sounds.emplace_back();
  s.used = true;
  gKitSound.sounds[slot] = s;
  if (queued) {
    if (static_cast<int>(g_pendingSounds.size()) <= slot) g_pendingSounds.resize(static_cast<size_t>(slot) + 1);
    g_pendingSounds[slot] = PendingSound{job, gamePath};
  }
  return handle;
}

}  // namespace

int LoadSoundFile(const char* gamePath, int voices, int /*streamType: always decoded whole*/) {
  EnsureSoundTable();
  if (!gamePath || !*gamePath) {
    WriteLog("LoadSoundFile: no file name");
    return -1;
  }
  // The scene loader's sounds (a piece of music among them, some megabytes)
  // are read on the worker that decodes them; what cannot be read is logged
  // at the handle's first use, which then finds no sound, as after a failed
  // decode.
  if (KitReadying() && DecodeOnWorker()) {
    auto job = std::make_shared<SoundDecode>();
    job->readPath = gamePath;
    job->device = KitSoundDeviceOpen();
    if (QueueSoundDecode(job)) {
      KitSound s;
      s.voiceCount = std::clamp(voices, 1, KIT_MAX_VOICES);
      return NewPendingSound(gamePath, s, job, true);
    }
  }
  std::vector<unsigned char> bytes;
  if (const std::string fault = ReadSoundFile(gamePath, bytes); !fault.empty()) {
    WriteLog("%s", fault.c_str());
    return -1;
  }
  KitSound s;
  s.voiceCount = std::clamp(voices, 1, KIT_MAX_VOICES);
  auto job = std::make_shared<SoundDecode>();
  const size_t size = bytes.size();
  job->fileSize = size;
  job->bytes = std::move(bytes);
  job->device = KitSoundDeviceOpen();
  const ProbedLength* probed = job->device ? nullptr : ProbedBefore(gamePath, size);
  if (probed) {
    job->lengthMs = probed->lengthMs;
    std::vector<unsigned char>().swap(job->bytes);
  }
  const bool queued = !probed && DecodeOnWorker() && LooksLikeSound(job->bytes) && QueueSoundDecode(job);
  if (probed) {
    if (job->lengthMs < 0) {
      WriteLog("LoadSoundFile: not an Ogg Vorbis or WAV sound: %s", gamePath);
      return -1;
    }
    s.lengthMs = job->lengthMs;
  } else if (!queued) {
    // Not a sound by its headers, or no worker to be had: decoded here, as
    // it always was.
    ++g_gameThreadSoundDecodes;
    DecodeSound(*job);
    if (job->device && !job->chunk) {
      WriteLog("LoadSoundFile: cannot decode %s (%s)", gamePath, job->error.c_str());
      return -1;
    }
    if (!job->device) RememberProbe(gamePath, size, job->lengthMs);
    if (!job->device && job->lengthMs < 0) {
      WriteLog("LoadSoundFile: not an Ogg Vorbis or WAV sound: %s", gamePath);
      return -1;
    }
    s.chunk = job->chunk;
    s.lengthMs = job->device ? ChunkLengthMs(s.chunk) : job->lengthMs;
  }
  return NewPendingSound(gamePath, s, job, queued);
}

int StartSoundPlayback(int sound, int playType, int restart) {
  const int slot = SoundSlot(sound, "StartSoundPlayback");
  if (slot < 0) return -1;
  if (!ValidPlayType(playType)) {
    WriteLog("StartSoundPlayback: unknown play type %d", playType);
    return -1;
  }
  KitSound& s = gKitSound.sounds[slot];
  if (!restart) {
    // Without a restart a sound that is already sounding is left as it is.
    for (int i = 0; i < s.voiceCount; ++i)
      if (VoiceSounding(s.voices[i], s.lengthMs)) return 0;
  }
  // Each play takes the next voice in turn, so with all voices busy the
  // oldest play is the one cut off and restarted.
  const int v = (s.lastVoice + 1) % s.voiceCount;
  KitSoundVoice& voice = s.voices[v];
  HaltVoice(voice);
  voice.loop = playType == PLAY_LOOP;
  voice.startMs = KitNowMs();
  if (KitSoundDeviceOpen()) {
    Mix_VolumeChunk(s.chunk, s.mixVolume);
    voice.channel = KitSoundPlayChunk(s.chunk, voice.loop ? -1 : 0, voice.serial);
    if (voice.channel < 0) {
      WriteLog("StartSoundPlayback: no free mixer channel");
      voice = KitSoundVoice{};
      return -1;
    }
  }
  voice.started = true;
  s.lastVoice = v;
  return 0;
}

int StopSoundPlayback(int sound) {
  const int slot = SoundSlot(sound, "StopSoundPlayback");
  if (slot < 0) return -1;
  HaltAllVoices(gKitSound.sounds[slot]);
  return 0;
}

int SetSoundVolume(int volume, int sound) {
  const int slot = SoundSlot(sound, "SetSoundVolume");
  if (slot < 0) return -1;
  KitSound& s = gKitSound.sounds[slot];
  s.volume = std::clamp(volume, 0, 10000);
  s.mixVolume = KitVolumeToMixer(s.volume);
  if (s.chunk) Mix_VolumeChunk(s.chunk, s.mixVolume);
  return 0;
}

int SetSoundLevel(int level, int sound) {
  const int slot = SoundSlot(sound, "SetSoundLevel");
  if (slot < 0) return -1;
  KitSound& s = gKitSound.sounds[slot];
  // Level is a plain loudness factor, 255 full and 0 silent; it is kept in
  // the same place as the volume (the later call wins), as the equivalent
  // hundredths of a decibel.
  level = std::clamp(level, 0, 255);
  s.volume = level == 0 ? 0
                        : static_cast<int>(std::lround(10000.0 + 2000.0 * std::log10(level / 255.0)));
  s.volume = std::clamp(s.volume, 0, 10000);
  s.mixVolume = (level * MIX_MAX_VOLUME + 127) / 255;
  if (s.chunk) Mix_VolumeChunk(s.chunk, s.mixVolume);
  return 0;
}

int ReleaseSound(int sound, int quiet) {
  const int slot = SoundSlot(sound, "ReleaseSound", quiet != 0);
  if (slot < 0) return -1;
  FreeSoundSlot(slot);
  KitHandleFree(gKitSound.handles, sound);
  return 0;
}

int ReleaseAllSounds(int /*quiet*/) {
  EnsureSoundTable();
  TakeEverySoundDecode();
  for (size_t slot = 0; slot < gKitSound.sounds.size(); ++slot) {
    if (!gKitSound.sounds[slot].used) continue;
    const int handle = KitHandleOfSlot(gKitSound.handles, static_cast<int>(slot));
    FreeSoundSlot(static_cast<int>(slot));
    if (handle != -1) KitHandleFree(gKitSound.handles, handle);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// 5. The current sound (music)
// ---------------------------------------------------------------------------

// Opening a piece costs its frame the file's read and the decoder's set-up
// (tens of milliseconds for the opening script's music): the game's thread
// reads the file's head alone, so that a missing file, a damaged WAV header
// or a file that is no sound is refused at once as it always was, and the
// sound worker reads the rest and opens the stream, ahead of the decodes of
// effects. The opened piece starts once a frame is shown, or at the first
// query that needs it; a stop or the next piece drops an open still under
// way (the worker frees what it made). Damage only the decoder finds is
// logged, with the line it always had, when the open is taken over (for a
// piece dropped meanwhile, once its open has finished), and nothing plays
// then. With drawing off the piece is opened here; the silent mixer, which
// needs its length alone, reads and probes each file once. A piece a scene
// read ahead was read and opened by the worker in the frames before, and
// its start opens no file: a missing or damaged one is named as its open is
// taken over.
namespace {

// Enough for the kinds' magic numbers and a WAV file's chunk headers; a
// file no longer than this is opened at once from its head.
constexpr size_t kMusicHeadBytes = 8192;

// The piece asked for last while the worker opens it; the game's thread only.
std::shared_ptr<SoundDecode> g_pendingMusic;
// Pieces dropped while the worker opened them: one that failed is still
// named, once its open has finished; the game's thread only.
std::vector<std::shared_ptr<SoundDecode>> g_droppedMusic;

void NameDroppedMusicFailures() {
  if (g_droppedMusic.empty()) return;
  std::lock_guard<std::mutex> hold(g_decodes.lock);
  auto at = g_droppedMusic.begin();
  while (at != g_droppedMusic.end()) {
    if (!(*at)->finished) {
      ++at;
      continue;
    }
    if (!(*at)->failure.empty()) WriteLog("%s", (*at)->failure.c_str());
    at = g_droppedMusic.erase(at);
  }
}

bool HeadLooksLikeSound(const std::vector<unsigned char>& head) {
  return (head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0) ||
         (head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
          std::memcmp(head.data() + 8, "WAVE", 4) == 0);
}

// The piece read whole (unless its bytes came with it) and its stream opened
// over them; the silent mixer needs only its length. Any thread.
void OpenMusic(SoundDecode& job) {
  const std::string& path = job.musicPath;
  bool read = !job.bytes.empty();
  if (!read) {
    try {
      read = KitReadFile(path.c_str(), job.bytes) == 0;
    } catch (const std::bad_alloc&) {
      read = false;
    }
  }
  if (read && job.fileSize == 0) job.fileSize = job.bytes.size();   // a piece read ahead
  if (!read) {
    job.failure = "PlayFileAsCurrentSound: cannot read " + path;
  } else if (job.bytes.empty()) {
    job.failure = "PlayFileAsCurrentSound: " + path + " is empty";
  } else if (!WavLengthsFit(job.bytes)) {
    job.failure = "PlayFileAsCurrentSound: " + path + " is a damaged WAV (its lengths claim more than the file holds)";
  } else if (job.device) {
    SDL_RWops* rw = SDL_RWFromConstMem(job.bytes.data(), static_cast<int>(job.bytes.size()));
    job.music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!job.music) job.failure = "PlayFileAsCurrentSound: cannot decode " + path + " (" + Mix_GetError() + ")";
  } else {
    job.lengthMs = ProbeClipLengthMs(job.bytes);
    job.probed = true;
    if (job.lengthMs < 0) job.failure = "PlayFileAsCurrentSound: not an Ogg Vorbis or WAV sound: " + path;
  }
  // The stream reads from the bytes as it plays; nothing else keeps them.
  if (!job.music) std::vector<unsigned char>().swap(job.bytes);
}

// An opened piece made the current sound and started (the game's thread):
// its bytes and stream moved over, never copied. -1, with its line logged,
// when it could not be opened or started.
int StartOpenedMusic(SoundDecode& job) {
  KitCurrentSound& c = gKitCurrentSound;
  if (job.probed) RememberProbe(job.musicPath, job.fileSize, job.lengthMs);
  if (!job.failure.empty()) {
    WriteLog("%s", job.failure.c_str());
    return -1;
  }
  if (job.device) {
    c.bytes = std::move(job.bytes);
    c.music = std::exchange(job.music, nullptr);
    Mix_VolumeMusic(KitVolumeToMixer(c.volume));
    if (Mix_PlayMusic(c.music, c.loop ? -1 : 1) != 0) {
      WriteLog("PlayFileAsCurrentSound: cannot play %s (%s)", job.musicPath.c_str(), Mix_GetError());
      FreeCurrentSound();
      return -1;
    }
  } else {
    c.lengthMs = job.lengthMs;
  }
  c.gamePath = job.musicPath;
  c.started = true;
  return 0;
}

// The pending piece started once its open has finished; `wait`: waited for.
void TakePendingMusic(bool wait) {
  if (!g_pendingMusic) return;
  std::shared_ptr<SoundDecode> job = g_pendingMusic;
  {
    std::unique_lock<std::mutex> hold(g_decodes.lock);
    if (!job->finished) {
      if (!wait) return;
      WaitForSoundDecode(hold, job, "a piece of music's open");
    }
  }
  g_pendingMusic.reset();
  StartOpenedMusic(*job);
}

void DropPendingMusic() {
  if (!g_pendingMusic) return;
  const std::shared_ptr<SoundDecode> job = std::move(g_pendingMusic);
  bool finished;
  {
    std::lock_guard<std::mutex> hold(g_decodes.lock);
    finished = job->finished;
    job->dropped = !finished;
  }
  if (finished) {
    if (!job->failure.empty()) WriteLog("%s", job->failure.c_str());
    FreeOpenedMusic(*job);
  } else {
    g_droppedMusic.push_back(job);
  }
}

// Pieces a scene will start soon, read and opened by the worker meanwhile
// (ReadCurrentSoundAhead), oldest first; the game's thread only. A few at
// most: a table's intro, item screen, hands' and results' music, or a
// script's next lines'.
constexpr size_t kMusicReadAhead = 4;
std::vector<std::shared_ptr<SoundDecode>> g_musicReadAhead;

// A piece read ahead that no one will start: the worker frees it if still
// under way. A failure is not named: nothing asked to play it.
void LetGoOfReadAhead(const std::shared_ptr<SoundDecode>& job) {
  bool finished;
  {
    std::lock_guard<std::mutex> hold(g_decodes.lock);
    finished = job->finished;
    job->dropped = !finished;
  }
  if (finished) FreeOpenedMusic(*job);
}

// The piece of that name read ahead for the mixer now in use, taken out of
// the list; null when there is none.
std::shared_ptr<SoundDecode> TakeMusicReadAhead(const std::string& path) {
  const bool device = KitSoundDeviceOpen();
  for (auto at = g_musicReadAhead.begin(); at != g_musicReadAhead.end(); ++at) {
    if ((*at)->musicPath != path) continue;
    std::shared_ptr<SoundDecode> job = std::move(*at);
    g_musicReadAhead.erase(at);
    if (job->device == device) return job;
    LetGoOfReadAhead(job);   // read for the mixer before the device opened
    return nullptr;
  }
  return nullptr;
}

void DropMusicReadAhead() {
  for (const std::shared_ptr<SoundDecode>& job : g_musicReadAhead) LetGoOfReadAhead(job);
  g_musicReadAhead.clear();
}

}  // namespace

int ReadCurrentSoundAhead(const char* gamePath) {
  if (!gamePath || !*gamePath) {
    WriteLog("ReadCurrentSoundAhead: no file name");
    return -1;
  }
  // Read ahead only for a frame that is shown: with drawing off the start
  // opens the piece itself, as the worker would cost more than it saves.
  if (!DecodeOnWorker()) return 0;
  const bool device = KitSoundDeviceOpen();
  for (const std::shared_ptr<SoundDecode>& job : g_musicReadAhead)
    if (job->musicPath == gamePath && job->device == device) return 0;
  auto job = std::make_shared<SoundDecode>();
  job->musicPath = gamePath;
  job->device = device;
  if (!QueueSoundDecode(job)) return 0;
  if (g_musicReadAhead.size() >= kMusicReadAhead) {
    LetGoOfReadAhead(g_musicReadAhead.front());
    g_musicReadAhead.erase(g_musicReadAhead.begin());
  }
  g_musicReadAhead.push_back(std::move(job));
  return 1;
}

int PlayFileAsCurrentSound(const char* gamePath, int playType) {
  if (!gamePath || !*gamePath) {
    WriteLog("PlayFileAsCurrentSound: no file name");
    return -1;
  }
  if (!ValidPlayType(playType)) {
    WriteLog("PlayFileAsCurrentSound: unknown play type %d", playType);
    return -1;
  }
  KitCurrentSound& c = gKitCurrentSound;
  FreeCurrentSound();  // the new sound replaces the last one, even if it fails to start
  c.gamePath.clear();
  if (std::shared_ptr<SoundDecode> ahead = TakeMusicReadAhead(gamePath)) {
    // Read ahead: its file is not touched here. Its failures are named as
    // the worker found them, once its open has finished.
    c.loop = playType == PLAY_LOOP;
    c.startMs = KitNowMs();
    bool finished;
    {
      std::lock_guard<std::mutex> hold(g_decodes.lock);
      finished = ahead->finished;
    }
    if (finished) return StartOpenedMusic(*ahead);
    g_pendingMusic = std::move(ahead);
    return 0;
  }
  std::vector<unsigned char> head;
  size_t whole = 0;
  if (KitReadFileHead(gamePath, kMusicHeadBytes, head, whole) != 0) {
    WriteLog("PlayFileAsCurrentSound: cannot read %s", gamePath);
    return -1;
  }
  if (whole == 0) {
    WriteLog("PlayFileAsCurrentSound: %s is empty", gamePath);
    return -1;
  }
  if (!WavLengthsFit(head.data(), head.size(), whole)) {
    WriteLog("PlayFileAsCurrentSound: %s is a damaged WAV (its lengths claim more than the file holds)", gamePath);
    return -1;
  }
  c.loop = playType == PLAY_LOOP;
  c.startMs = KitNowMs();
  auto job = std::make_shared<SoundDecode>();
  job->musicPath = gamePath;
  job->fileSize = whole;
  job->device = KitSoundDeviceOpen();
  if (!job->device) {
    if (const ProbedLength* probed = ProbedBefore(job->musicPath, whole)) {
      // Its length is known: nothing more to read or open.
      job->lengthMs = probed->lengthMs;
      if (job->lengthMs < 0) job->failure = "PlayFileAsCurrentSound: not an Ogg Vorbis or WAV sound: " + job->musicPath;
      return StartOpenedMusic(*job);
    }
  }
  const bool here = whole <= kMusicHeadBytes || !HeadLooksLikeSound(head) || !DecodeOnWorker();
  if (head.size() >= whole) job->bytes = std::move(head);   // read whole already
  if (!here && QueueSoundDecode(job, true)) {
    g_pendingMusic = std::move(job);
    return 0;
  }
  // As short as its head, no sound by its head (a kind only the mixer
  // knows, or none), or no worker to be had: opened here, as it always was.
  ++g_gameThreadSoundDecodes;
  OpenMusic(*job);
  return StartOpenedMusic(*job);
}

int StopCurrentSound() {
  FreeCurrentSound();
  gKitCurrentSound.gamePath.clear();
  return 0;
}

int SetCurrentSoundVolume(int volume) {
  // The volume stays for the sounds started after it, as a music volume would.
  gKitCurrentSound.volume = std::clamp(volume, 0, 10000);
  if (KitSoundDeviceOpen()) Mix_VolumeMusic(KitVolumeToMixer(gKitCurrentSound.volume));
  return 0;
}

// ---------------------------------------------------------------------------
// 6. Queries for tests
// ---------------------------------------------------------------------------

int IsSoundPlaying(int sound) {
  const int slot = SoundSlot(sound, "IsSoundPlaying", true);
  if (slot < 0) return -1;
  const KitSound& s = gKitSound.sounds[slot];
  for (int i = 0; i < s.voiceCount; ++i)
    if (VoiceSounding(s.voices[i], s.lengthMs)) return 1;
  return 0;
}

int GetSoundLastVoice(int sound) {
  const int slot = SoundSlot(sound, "GetSoundLastVoice", true);
  return slot < 0 ? -1 : gKitSound.sounds[slot].lastVoice;
}

int GetSoundVolume(int sound) {
  const int slot = SoundSlot(sound, "GetSoundVolume", true);
  return slot < 0 ? -1 : gKitSound.sounds[slot].volume;
}

int IsCurrentSoundPlaying() {
  TakePendingMusic(true);
  const KitCurrentSound& c = gKitCurrentSound;
  if (!c.started) return 0;
  if (KitSoundDeviceOpen()) return Mix_PlayingMusic() ? 1 : 0;
  return c.loop || KitNowMs() - c.startMs < c.lengthMs ? 1 : 0;
}

int GetCurrentSoundVolume() { return gKitCurrentSound.volume; }

const char* GetCurrentSoundPath() {
  TakePendingMusic(true);
  return gKitCurrentSound.gamePath.c_str();
}

size_t KitSoundMemory() {
  TakeEverySoundDecode();
  TakePendingMusic(true);
  size_t bytes = gKitCurrentSound.bytes.capacity();
  for (const KitSound& s : gKitSound.sounds)
    if (s.used && s.chunk) bytes += s.chunk->alen;
  return bytes;
}
