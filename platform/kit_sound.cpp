// kit_sound.cpp - memory sounds and the streamed current sound.
#include "platform/kit.h"
#include "platform/kit_internal.h"

int LoadSoundFile(const char*, int, int) { return -1; }
int StartSoundPlayback(int, int, int) { return -1; }
int StopSoundPlayback(int) { return -1; }
int SetSoundLevel(int, int) { return -1; }
int SetSoundVolume(int, int) { return -1; }
int ReleaseSound(int, int) { return -1; }
int ReleaseAllSounds() { return 0; }
int PlayFileAsCurrentSound(const char*, int) { return -1; }
int StopCurrentSound() { return 0; }
int SetCurrentSoundVolume(int) { return -1; }

int KitSoundStartup() { return 0; }
void KitSoundShutdown() {}
