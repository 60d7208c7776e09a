// Music and sound-effect playback. Look-ups keep the last record with the
// id, so an add-on record read later replaces a base record. An id that no
// record carries plays, loads and stops nothing.
#include "frame/sound_playback.h"

#include "frame/asset_catalogues.h"
#include "frame/scene_ready.h"
#include "frame/settings.h"
#include "platform/kit.h"

int32_t CurrentBgmRecord = 0;

namespace {

constexpr int kSoundVoices = 3;  // one effect can sound three times at once

// 0: not loaded yet; -1: the load failed, was named in the log then, and is
// never tried again: such a sound is silent, never handed to the kit.
bool HoldsSound(int32_t sound) { return sound != 0 && sound != -1; }

// A load's headers are checked at once, its body decoded later on the kit's
// worker: a body that failed there was named in the log then and its handle
// let go. The kit's quiet query tells; the record is marked failed, as after
// a load that failed at once, and the handle is never passed again.
bool LiveSound(int32_t& sound) {
  if (!HoldsSound(sound)) return false;
  if (IsSoundPlaying(sound) >= 0) return true;
  sound = -1;
  return false;
}

int FindMusic(int32_t id) {
  int found = -1;
  for (int i = 0; i < kMusicCapacity; ++i)
    if (MusicCatalogue[i].id == id) found = i;
  if (found >= 0) LastFoundCataloguePosition = found;
  return found;
}

int FindSound(int32_t id) {
  int found = -1;
  for (int i = 0; i < kSoundCapacity; ++i)
    if (SoundCatalogue[i].id == id) found = i;
  if (found >= 0) LastFoundCataloguePosition = found;
  return found;
}

void LoadMusicRecord(MusicRecord& r) {
  if (r.sound == 0) r.sound = LoadSoundFile(r.path, kSoundVoices, -1);
}

// The music the sound-memory back-end started last stopped, if it still sounds.
void StopBgmSound() {
  if (CurrentBgmRecord < 0 || CurrentBgmRecord >= kMusicCapacity) return;
  int32_t& sound = MusicCatalogue[CurrentBgmRecord].sound;
  if (LiveSound(sound)) StopSoundPlayback(sound);
}

}  // namespace

void PlayBgmAsSound(int32_t musicId) {
  int i = FindMusic(musicId);
  if (i < 0) return;
  StopBgmSound();
  MusicRecord& r = MusicCatalogue[i];
  LoadMusicRecord(r);
  CurrentBgmRecord = i;
  if (!LiveSound(r.sound)) return;
  StartSoundPlayback(r.sound, PLAY_LOOP, 1);
  SetSoundVolume(GameSettings.bgmVolume, r.sound);
}

void PlayBgmAsMusic(int32_t musicId) {
  int i = FindMusic(musicId);
  if (i < 0) return;
  StopCurrentSound();
  PlayFileAsCurrentSound(MusicCatalogue[i].path, PLAY_LOOP);
  SetCurrentSoundVolume(GameSettings.bgmVolume);
}

void PlayBgm(int32_t musicId) {
  if (GameSettings.bgmMode < 2)
    PlayBgmAsMusic(musicId);
  else
    PlayBgmAsSound(musicId);
}

void StopBgm() {
  if (GameSettings.bgmMode >= 2) {
    StopBgmSound();
  } else {
    StopCurrentSound();
  }
}

// The scene loader's music and sound effects (scene_ready.h).
void ReadyMusic(int32_t musicId) {
  if (musicId == 0 || IsDrawingEnabled() == 0) return;
  // Not FindMusic: a look-ahead leaves the last found position alone.
  MusicRecord* found = nullptr;
  for (MusicRecord& r : MusicCatalogue)
    if (r.id == musicId) found = &r;
  if (found == nullptr || found->path[0] == '\0') return;
  const ReadyingGets gets;
  // Streamed: opened on the sound worker; a sound per piece: read and
  // decoded on the worker (a load the loader makes), kept as every piece is
  // in that mode; its play takes it over, waiting for the worker only if it
  // is not done.
  if (GameSettings.bgmMode < 2)
    ReadCurrentSoundAhead(found->path);
  else
    LoadMusicRecord(*found);
}

void PreloadBgm(int32_t musicId) {
  int i = FindMusic(musicId);
  if (i >= 0) LoadMusicRecord(MusicCatalogue[i]);
}

void UnloadBgm(int32_t musicId) {
  int i = FindMusic(musicId);
  if (i < 0) return;
  // Only a loaded handle is released, and the record then counts as not
  // loaded again. Music that was never loaded stays loadable (a release of
  // handle 0 would fail and mark it as a failed load for good).
  int32_t& sound = MusicCatalogue[i].sound;
  if (LiveSound(sound)) {
    ReleaseSound(sound, 0);
    sound = 0;
  }
}

void SetKeptMusicVolume(int volume) {
  for (MusicRecord& m : MusicCatalogue)
    if (LiveSound(m.sound)) SetSoundVolume(volume, m.sound);
}

void LoadSoundEffect(int32_t effectId) {
  int i = FindSound(effectId);
  // Loaded once: a loaded effect keeps its handle, a failed one stays failed.
  if (i >= 0 && SoundCatalogue[i].sound == 0)
    SoundCatalogue[i].sound = LoadSoundFile(SoundCatalogue[i].path, kSoundVoices, -1);
}

bool ReadySound(int32_t effectId) {
  if (IsDrawingEnabled() == 0) return false;
  const int i = FindSound(effectId);
  if (i < 0 || SoundCatalogue[i].sound != 0) return false;
  const ReadyingGets gets;
  LoadSoundEffect(effectId);
  return true;
}

void (*gSoundEffectObserver)(int32_t effectId) = nullptr;

void PlaySoundEffect(int32_t effectId) {
  if (gSoundEffectObserver != nullptr) gSoundEffectObserver(effectId);
  int i = FindSound(effectId);
  if (i < 0) return;
  SoundRecord& r = SoundCatalogue[i];
  if (r.sound == 0) LoadSoundEffect(effectId);
  if (!LiveSound(r.sound)) return;
  StartSoundPlayback(r.sound, PLAY_ONCE, 1);
  // Effects follow the SE level (0 silent .. 255 full), not the music's.
  SetSoundLevel(GameSettings.seVolume, r.sound);
}
