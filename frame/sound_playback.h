// Music and sound effects by catalogue id. Music has two back-ends, chosen
// at each call by the BGM mode setting: below 2 it streams as the kit's one
// current file sound; at 2 or more each piece is decoded once into a sound
// handle kept in its record. Music and effects both play at the BGM volume.
#pragma once

#include <cstdint>

// Position in MusicCatalogue of the music the sound-memory back-end started last.
extern int32_t CurrentBgmRecord;

void PlayBgmAsSound(int32_t musicId);
void PlayBgmAsMusic(int32_t musicId);
void PlayBgm(int32_t musicId);   // the back-end of the BGM mode
void StopBgm();
void PreloadBgm(int32_t musicId);
void UnloadBgm(int32_t musicId);
// Every piece kept as a sound (BGM mode 2 and up) set to `volume`.
void SetKeptMusicVolume(int volume);
void LoadSoundEffect(int32_t effectId);
// Music and effects a scene will play are readied by the scene loader
// (ReadyMusic, ReadySound in scene_ready.h).
void PlaySoundEffect(int32_t effectId);
// Told of every effect played (null in the game): tests and tools listen here.
extern void (*gSoundEffectObserver)(int32_t effectId);
