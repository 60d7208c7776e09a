// Memory sounds, voices, volume and the current sound, on the silent mixer of
// the headless kit, and once on SDL's dummy audio device.
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kit.h"
#include "platform/kit_media_local.h"
#include "tests/platform_media/media_clips.h"

namespace {

// SE/lying.wav: a WAV whose data chunk claims 4 GB, which must be refused
// before a decoder reserves that much.
void PutLyingWav() {
  std::vector<unsigned char> lying = EncodeWav(clips::Tone(100));
  const size_t data = std::string(lying.begin(), lying.end()).find("data");
  ASSERT_NE(data, std::string::npos);
  for (int k = 4; k < 8; ++k) lying[data + size_t(k)] = 0xFF;
  clips::Put("SE/lying.wav", lying);
}

using headless::KitTest;

class SoundTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    wav_ = clips::Put("SE/tone.wav", EncodeWav(clips::Tone(1000)));
    ogg_ = clips::Put("Bgm/tone.ogg", EncodeOggVorbis(clips::Tone(2000, 22050, 2)));
  }
  std::string wav_, ogg_;
};

TEST_F(SoundTest, EachStartTakesTheNextVoiceAndTheOldestRestartsWhenAllAreBusy) {
  const int se = LoadSoundFile(wav_.c_str(), 3, -1);
  ASSERT_NE(se, -1);
  EXPECT_EQ(GetSoundLastVoice(se), -1);
  EXPECT_EQ(IsSoundPlaying(se), 0);
  std::vector<int> voices;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(StartSoundPlayback(se, PLAY_ONCE, 1), 0);
    voices.push_back(GetSoundLastVoice(se));
    WaitMilliseconds(100);
  }
  EXPECT_EQ(voices, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_EQ(IsSoundPlaying(se), 1);

  // The last start was at 400 ms and lasts 1 s.
  WaitMilliseconds(850);
  EXPECT_EQ(IsSoundPlaying(se), 1);
  WaitMilliseconds(100);
  EXPECT_EQ(IsSoundPlaying(se), 0);
}

TEST_F(SoundTest, LoopsUntilStoppedAndRestartZeroLeavesAPlayingSoundAlone) {
  const int bgm = LoadSoundFile(ogg_.c_str(), 3, -1);
  ASSERT_NE(bgm, -1);
  ASSERT_EQ(StartSoundPlayback(bgm, PLAY_LOOP, 1), 0);
  WaitMilliseconds(10000);
  EXPECT_EQ(IsSoundPlaying(bgm), 1);
  EXPECT_EQ(StartSoundPlayback(bgm, PLAY_LOOP, 0), 0);
  EXPECT_EQ(GetSoundLastVoice(bgm), 0) << "no new voice while it plays";
  EXPECT_EQ(StopSoundPlayback(bgm), 0);
  EXPECT_EQ(IsSoundPlaying(bgm), 0);
  EXPECT_EQ(StartSoundPlayback(bgm, PLAY_ONCE, 0), 0);
  EXPECT_EQ(IsSoundPlaying(bgm), 1);
  EXPECT_EQ(StartSoundPlayback(bgm, 2, 1), -1) << "unknown play type";
}

TEST_F(SoundTest, VolumeIsHundredthsOfADecibelBelowFull) {
  struct Case { int volume; int kept; int mixer; };
  const Case cases[] = {
      {10000, 10000, 128}, {9500, 9500, 72}, {9000, 9000, 40}, {8000, 8000, 13},
      {0, 0, 0},           {-20, 0, 0},      {12000, 10000, 128},
  };
  const int se = LoadSoundFile(wav_.c_str(), 1, -1);
  ASSERT_NE(se, -1);
  EXPECT_EQ(GetSoundVolume(se), 10000) << "a new sound plays at full volume";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    EXPECT_EQ(SetSoundVolume(c.volume, se), 0);
    EXPECT_EQ(GetSoundVolume(se), c.kept);
    EXPECT_EQ(KitVolumeToMixer(c.volume), c.mixer);
  }
  // Level 0-255 lands on the same scale: full, silent, and -6 dB at half.
  EXPECT_EQ(SetSoundLevel(255, se), 0);
  EXPECT_EQ(GetSoundVolume(se), 10000);
  EXPECT_EQ(SetSoundLevel(0, se), 0);
  EXPECT_EQ(GetSoundVolume(se), 0);
  EXPECT_EQ(SetSoundLevel(128, se), 0);
  EXPECT_NEAR(GetSoundVolume(se), 9400, 5);
}

TEST_F(SoundTest, StaleWrongKindAndFailedHandlesAreRefused) {
  const int a = LoadSoundFile(wav_.c_str(), 3, -1);
  const int b = LoadSoundFile(ogg_.c_str(), 3, -1);
  ASSERT_NE(a, -1);
  ASSERT_NE(b, -1);
  ASSERT_EQ(StartSoundPlayback(a, PLAY_LOOP, 1), 0);
  EXPECT_EQ(ReleaseSound(a), 0);
  EXPECT_EQ(IsSoundPlaying(a), -1) << "released sounds stop and go stale";

  const int picture = LoadImageFile("SE\\tone.wav");  // not a picture: -1
  for (int bad : {a, -1, 0, 1, picture, b ^ 0x1000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(StartSoundPlayback(bad, PLAY_ONCE, 1), -1);
    EXPECT_EQ(StopSoundPlayback(bad), -1);
    EXPECT_EQ(SetSoundVolume(9000, bad), -1);
    EXPECT_EQ(SetSoundLevel(100, bad), -1);
    EXPECT_EQ(ReleaseSound(bad, 1), -1);
  }
  // A new sound in the freed slot does not revive the old handle.
  const int c = LoadSoundFile(wav_.c_str(), 3, -1);
  ASSERT_NE(c, -1);
  EXPECT_NE(c, a);
  EXPECT_EQ(StartSoundPlayback(a, PLAY_ONCE, 1), -1);

  EXPECT_EQ(ReleaseAllSounds(0), 0);
  EXPECT_EQ(StartSoundPlayback(b, PLAY_ONCE, 1), -1);
  EXPECT_EQ(StartSoundPlayback(c, PLAY_ONCE, 1), -1);
  EXPECT_NE(clips::ReadLog().find("StartSoundPlayback: not a sound handle"), std::string::npos);
}

// A decode that throws on the worker (a decoder out of memory) fails its own
// sound, with a line saying so, rather than ending the worker with the game's
// thread waiting for it: the next sound is decoded on the worker as ever.
TEST_F(SoundTest, ADecodeThatThrowsFailsItsSoundAloneAndTheWorkerGoesOn) {
  const long onGameThread = GetGameThreadSoundDecodeCount();
  KitThrowInNextSoundDecodeForTest();
  const int broken = LoadSoundFile(wav_.c_str(), 1, -1);
  ASSERT_NE(broken, -1) << "handed to the worker, as every sound is with drawing on";
  EXPECT_EQ(StartSoundPlayback(broken, PLAY_ONCE, 1), -1);
  EXPECT_NE(clips::ReadLog().find("LoadSoundFile: cannot decode SE\\tone.wav (its decode failed"), std::string::npos)
      << clips::ReadLog();
  const int next = LoadSoundFile(ogg_.c_str(), 1, -1);
  ASSERT_NE(next, -1);
  EXPECT_EQ(StartSoundPlayback(next, PLAY_ONCE, 1), 0);
  EXPECT_EQ(IsSoundPlaying(next), 1);
  EXPECT_EQ(GetGameThreadSoundDecodeCount(), onGameThread);
}

TEST_F(SoundTest, FilesThatAreNotSoundsFailToLoad) {
  clips::Put("SE/junk.ogg", std::vector<unsigned char>{'O', 'g', 'g', 'S', 0, 2, 0, 0});
  clips::Put("SE/text.wav", std::vector<unsigned char>{'h', 'e', 'l', 'l', 'o'});
  std::vector<unsigned char> cut = EncodeWav(clips::Tone(100));
  cut.resize(20);
  clips::Put("SE/cut.wav", cut);
  PutLyingWav();
  clips::Put("SE/empty.wav", std::vector<unsigned char>{});
  for (const char* path :
       {"SE\\missing.wav", "SE\\junk.ogg", "SE\\text.wav", "SE\\cut.wav", "SE\\lying.wav", "SE\\empty.wav", ""}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(LoadSoundFile(path, 3, -1), -1);
    EXPECT_EQ(PlayFileAsCurrentSound(path, PLAY_LOOP), -1);
  }
  EXPECT_EQ(LoadSoundFile(nullptr, 3, -1), -1);
  EXPECT_NE(clips::ReadLog().find("LoadSoundFile: cannot read SE\\missing.wav"), std::string::npos);
  EXPECT_NE(clips::ReadLog().find("LoadSoundFile: SE\\lying.wav is a damaged WAV"), std::string::npos);
  // A file that is there and was read is not said to be unreadable.
  EXPECT_EQ(clips::ReadLog().find("cannot read SE\\empty.wav"), std::string::npos);
  EXPECT_NE(clips::ReadLog().find("LoadSoundFile: SE\\empty.wav is empty"), std::string::npos);
  EXPECT_NE(clips::ReadLog().find("PlayFileAsCurrentSound: SE\\empty.wav is empty"), std::string::npos);
}

// A sound the scene loader loads (a piece of music in the sound-per-piece
// mode among them) is read on the decode worker, not on the game's thread:
// it plays as one loaded at once, and what a load at once refuses is refused
// at the handle's first use, with the same line, the handle then gone.
TEST_F(SoundTest, ASoundTheLoaderLoadsIsReadOnTheWorkerAndFailsAtItsFirstUse) {
  PutLyingWav();
  clips::Put("SE/empty.wav", std::vector<unsigned char>{});
  clips::Put("SE/text.wav", std::vector<unsigned char>{'h', 'e', 'l', 'l', 'o'});
  struct Case {
    std::string path;
    const char* line;   // what the load logs; null: it plays
  };
  const Case cases[] = {{wav_, nullptr},
                        {ogg_, nullptr},
                        {"SE\\missing.wav", "LoadSoundFile: cannot read SE\\missing.wav"},
                        {"SE\\empty.wav", "LoadSoundFile: SE\\empty.wav is empty"},
                        {"SE\\lying.wav", "LoadSoundFile: SE\\lying.wav is a damaged WAV"},
                        {"SE\\text.wav", "LoadSoundFile: not an Ogg Vorbis or WAV sound: SE\\text.wav"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string opened;
    KitTakeGameThreadMediaOpens(opened);
    KitBeginReadying();
    const int h = LoadSoundFile(c.path.c_str(), 1, -1);
    KitEndReadying();
    ASSERT_NE(h, -1);
    EXPECT_EQ(StartSoundPlayback(h, PLAY_ONCE, 1), c.line ? -1 : 0);
    EXPECT_EQ(IsSoundPlaying(h), c.line ? -1 : 1);
    EXPECT_EQ(KitTakeGameThreadMediaOpens(opened), 0) << opened;
    if (c.line) {
      EXPECT_EQ(headless::CountLogLines(c.line), 1) << clips::ReadLog();
    } else {
      ReleaseSound(h);
    }
  }
}

TEST_F(SoundTest, ANewCurrentSoundReplacesTheLastOne) {
  const std::string shortClip = clips::Put("Bgm/short.ogg", EncodeOggVorbis(clips::Tone(500)));
  EXPECT_EQ(IsCurrentSoundPlaying(), 0);
  EXPECT_STREQ(GetCurrentSoundPath(), "");

  ASSERT_EQ(PlayFileAsCurrentSound(ogg_.c_str(), PLAY_LOOP), 0);
  EXPECT_EQ(SetCurrentSoundVolume(8000), 0);
  WaitMilliseconds(5000);
  EXPECT_EQ(IsCurrentSoundPlaying(), 1);
  EXPECT_EQ(GetCurrentSoundPath(), ogg_);

  ASSERT_EQ(PlayFileAsCurrentSound(shortClip.c_str(), PLAY_ONCE), 0);
  EXPECT_EQ(GetCurrentSoundPath(), shortClip);
  EXPECT_EQ(GetCurrentSoundVolume(), 8000) << "the music volume stays for the next piece";
  WaitMilliseconds(450);
  EXPECT_EQ(IsCurrentSoundPlaying(), 1);
  WaitMilliseconds(100);
  EXPECT_EQ(IsCurrentSoundPlaying(), 0) << "played once, not looped like the last one";

  // A piece that fails still ends the one before it.
  ASSERT_EQ(PlayFileAsCurrentSound(ogg_.c_str(), PLAY_LOOP), 0);
  EXPECT_EQ(PlayFileAsCurrentSound("Bgm\\missing.ogg", PLAY_LOOP), -1);
  EXPECT_EQ(IsCurrentSoundPlaying(), 0);
  EXPECT_STREQ(GetCurrentSoundPath(), "");

  ASSERT_EQ(PlayFileAsCurrentSound(ogg_.c_str(), PLAY_LOOP), 0);
  EXPECT_EQ(StopCurrentSound(), 0);
  EXPECT_EQ(IsCurrentSoundPlaying(), 0);
  EXPECT_EQ(StopCurrentSound(), 0) << "stopping nothing is fine";
}

// The real device path: SDL's dummy driver (set for every test) stands in
// for a sound card, so the mixer decodes, plays and mixes for real.
TEST_F(SoundTest, OnAnAudioDeviceTheMixerPlaysVoicesAndMusic) {
  ASSERT_EQ(KitSoundOpenDevice(), 0) << SDL_GetError();
  ASSERT_TRUE(gKitSound.deviceOpen);
  const int se = LoadSoundFile(wav_.c_str(), 3, -1);
  ASSERT_NE(se, -1);
  EXPECT_EQ(IsSoundPlaying(se), 0);   // its first use takes the worker's decode over
  const KitSound& s = gKitSound.sounds[KitHandleSlot(gKitSound.handles, se)];
  ASSERT_NE(s.chunk, nullptr);
  EXPECT_NEAR(s.lengthMs, 1000, 5);

  std::vector<int> channels;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(StartSoundPlayback(se, PLAY_ONCE, 1), 0);
    channels.push_back(s.voices[GetSoundLastVoice(se)].channel);
  }
  EXPECT_EQ(GetSoundLastVoice(se), 0);
  EXPECT_NE(channels[0], channels[1]);
  EXPECT_NE(channels[1], channels[2]);
  EXPECT_EQ(Mix_Playing(-1), 3) << "three voices: the fourth start restarted the first";
  EXPECT_EQ(IsSoundPlaying(se), 1);

  ASSERT_EQ(SetSoundVolume(8000, se), 0);
  EXPECT_EQ(Mix_VolumeChunk(s.chunk, -1), 13);
  ASSERT_EQ(StopSoundPlayback(se), 0);
  EXPECT_EQ(IsSoundPlaying(se), 0);
  EXPECT_EQ(Mix_Playing(-1), 0);

  ASSERT_EQ(PlayFileAsCurrentSound(ogg_.c_str(), PLAY_LOOP), 0);
  ASSERT_EQ(SetCurrentSoundVolume(9000), 0);
  EXPECT_EQ(IsCurrentSoundPlaying(), 1);   // the worker's open taken over: the piece starts
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_VolumeMusic(-1), 40);
  ASSERT_EQ(StopCurrentSound(), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 0);

  // Released with the kit: ShutdownKit (TearDown) closes the device.
}

// A piece of music costs the frame that asks for it neither its file's
// read nor its decoder's open: the game's thread reads the head, a worker
// the rest. The piece plays as before, at the volume set meanwhile; a stop
// or the next piece drops an open under way, and damage only the decoder
// finds is named once, nothing playing. Silent mixer, then a device.
TEST_F(SoundTest, MusicIsReadAndOpenedOffTheGamesThread) {
  // Noise, so that the file is longer than any head the game's thread reads.
  PcmSamples noise = clips::Tone(4000, 22050, 2);
  uint32_t seed = 1;
  for (int16_t& sample : noise.samples) sample = static_cast<int16_t>((seed = seed * 1103515245u + 12345u) >> 17);
  std::vector<unsigned char> damaged = EncodeOggVorbis(noise);
  ASSERT_GT(damaged.size(), size_t{16} << 10);
  const std::string piece = clips::Put("Bgm/noise.ogg", damaged);
  for (size_t at = 200; at < damaged.size(); ++at) damaged[at] = static_cast<unsigned char>(at * 7);
  const std::string bad = clips::Put("Bgm/bad.ogg", damaged);

  for (const bool device : {false, true}) {
    SCOPED_TRACE(device ? "device" : "silent");
    if (device) {
      ASSERT_EQ(KitSoundOpenDevice(), 0) << SDL_GetError();
    }
    std::string opened;
    KitTakeFilesOpened(opened);
    const long opensHere = GetGameThreadSoundDecodeCount();
    ASSERT_EQ(PlayFileAsCurrentSound(piece.c_str(), PLAY_LOOP), 0);
    ASSERT_EQ(SetCurrentSoundVolume(9000), 0);
    EXPECT_EQ(KitTakeFilesOpened(opened), 0) << opened;
    EXPECT_EQ(GetGameThreadSoundDecodeCount(), opensHere);
    EXPECT_EQ(IsCurrentSoundPlaying(), 1);
    EXPECT_EQ(GetCurrentSoundPath(), piece);
    if (device) {
      EXPECT_EQ(Mix_PlayingMusic(), 1);
      EXPECT_EQ(Mix_VolumeMusic(-1), 40);
    }

    // Superseded before its open is taken over: the next piece plays, and a
    // stop leaves nothing to start later.
    PlayFileAsCurrentSound(bad.c_str(), PLAY_LOOP);   // refused at once, or when its open is taken over
    ASSERT_EQ(PlayFileAsCurrentSound(piece.c_str(), PLAY_ONCE), 0);
    EXPECT_EQ(GetCurrentSoundPath(), piece);
    EXPECT_EQ(IsCurrentSoundPlaying(), 1);
    ASSERT_EQ(PlayFileAsCurrentSound(piece.c_str(), PLAY_LOOP), 0);
    ASSERT_EQ(StopCurrentSound(), 0);
    EXPECT_EQ(IsCurrentSoundPlaying(), 0);
    EXPECT_STREQ(GetCurrentSoundPath(), "");
    EXPECT_EQ(KitSoundMemory(), size_t{0});
    if (device) {
      EXPECT_EQ(Mix_PlayingMusic(), 0);
    }

    const int badLines = headless::CountLogLines("Bgm\\bad.ogg");
    PlayFileAsCurrentSound(bad.c_str(), PLAY_LOOP);
    EXPECT_EQ(IsCurrentSoundPlaying(), 0);
    EXPECT_STREQ(GetCurrentSoundPath(), "");
    EXPECT_EQ(headless::CountLogLines("Bgm\\bad.ogg"), badLines + 1);
    EXPECT_EQ(KitTakeFilesOpened(opened), 0) << opened;

    // Read ahead, a piece starts with its file gone meanwhile: the worker
    // has read it. A damaged piece read ahead is named once, as it starts.
    const std::string ahead = clips::Put("Bgm/ahead.ogg", EncodeOggVorbis(noise));
    ASSERT_EQ(ReadCurrentSoundAhead(ahead.c_str()), 1);
    EXPECT_EQ(ReadCurrentSoundAhead(ahead.c_str()), 0);   // asked already
    ASSERT_EQ(ReadCurrentSoundAhead(bad.c_str()), 1);
    const int behind = LoadSoundFile(ahead.c_str(), 1, -1);   // queued behind both
    ASSERT_NE(behind, -1);
    EXPECT_EQ(IsSoundPlaying(behind), 0);   // its decode taken over: theirs have finished
    ASSERT_TRUE(std::filesystem::remove(headless::GameFolder() + "/Bgm/ahead.ogg"));
    ASSERT_EQ(PlayFileAsCurrentSound(ahead.c_str(), PLAY_LOOP), 0);
    EXPECT_EQ(IsCurrentSoundPlaying(), 1);
    EXPECT_EQ(GetCurrentSoundPath(), ahead);
    PlayFileAsCurrentSound(bad.c_str(), PLAY_LOOP);
    EXPECT_EQ(IsCurrentSoundPlaying(), 0);
    EXPECT_EQ(headless::CountLogLines("Bgm\\bad.ogg"), badLines + 2);
    ReleaseSound(behind);
  }
}

// With drawing off no frame is held up, so nothing goes to the sound worker;
// and the silent mixer, which needs only a clip's length, works that out
// once per file: a piece started every hand, or an effect loaded again after
// a release, is not read whole or probed again.
TEST_F(SoundTest, TheSilentMixerProbesEachFileOnceAndWithDrawingOffOnItsOwnThread) {
  SetDrawingEnabled(0);
  PcmSamples noise = clips::Tone(4000, 22050, 2);
  uint32_t seed = 7;
  for (int16_t& sample : noise.samples) sample = static_cast<int16_t>((seed = seed * 1103515245u + 12345u) >> 17);
  const std::string piece = clips::Put("Bgm/hand.ogg", EncodeOggVorbis(noise));
  const long probes = GetGameThreadSoundDecodeCount();
  for (int hand = 0; hand < 3; ++hand) {
    ASSERT_EQ(PlayFileAsCurrentSound(piece.c_str(), PLAY_ONCE), 0);
    EXPECT_EQ(IsCurrentSoundPlaying(), 1);
    WaitMilliseconds(3000);
    EXPECT_EQ(IsCurrentSoundPlaying(), 1) << "its length, 4 s, kept";
    WaitMilliseconds(1100);
    EXPECT_EQ(IsCurrentSoundPlaying(), 0);
    const int se = LoadSoundFile(wav_.c_str(), 1, -1);
    ASSERT_NE(se, -1);
    ASSERT_EQ(StartSoundPlayback(se, PLAY_ONCE, 1), 0);
    ASSERT_EQ(ReleaseSound(se, 0), 0);
  }
  EXPECT_EQ(GetGameThreadSoundDecodeCount() - probes, 2) << "one probe for each file";
  SetDrawingEnabled(1);
}

}  // namespace
