// Music, sound effects, effect animations, transitions and the movie scene,
// through the headless kit with generated media.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "frame/asset_catalogues.h"
#include "frame/effects.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/movie_scene.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "frame/startup.h"
#include "frame/title_menus.h"
#include "frame/transitions.h"
#include "frame_fixture.h"
#include "media_writer.h"
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "support/headless.h"

namespace {

PcmSamples Tone(int ms) {
  PcmSamples p;
  p.samples.resize(static_cast<size_t>(p.sampleRate) * ms / 1000);
  for (size_t i = 0; i < p.samples.size(); ++i)
    p.samples[i] = static_cast<int16_t>(8000 * std::sin(static_cast<double>(i) * 0.05));
  return p;
}

class MediaTest : public FrameSceneTest {
 protected:
  void StartKitOnly() {
    ASSERT_EQ(InitializeKit(), 0);
    kitRunning_ = true;
    headless::ClearInput();
    BuildFrameSuffixes();
  }
  // WriteMediaFile does not make folders.
  std::string MediaPath(const std::string& gamePath) {
    const std::string p = DiskPath(gamePath);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    return p;
  }
  void WriteOgg(const std::string& gamePath, int ms = 400) {
    ASSERT_TRUE(WriteMediaFile(MediaPath(gamePath), EncodeOggVorbis(Tone(ms))));
  }
  void WriteWav(const std::string& gamePath) {
    ASSERT_TRUE(WriteMediaFile(MediaPath(gamePath), EncodeWav(Tone(200))));
  }
  // A movie of solid frames of one colour.
  void WriteMovie(const std::string& gamePath, int frames, TestRgb colour) {
    TheoraMovieSpec spec;
    spec.frameCount = frames;
    spec.frames = [colour](int, unsigned char* rgb) {
      for (int i = 0; i < 160 * 120; ++i) {
        rgb[3 * i] = colour.r;
        rgb[3 * i + 1] = colour.g;
        rgb[3 * i + 2] = colour.b;
      }
    };
    ASSERT_TRUE(WriteMediaFile(MediaPath(gamePath), EncodeOggTheora(spec)));
  }
  static int MusicPosition(int id) {
    int found = -1;
    for (int i = 0; i < kMusicCapacity; ++i)
      if (MusicCatalogue[i].id == id && MusicCatalogue[i].path[0]) found = i;
    return found;
  }
};

// ---------------------------------------------------------------------------
// Music and sound effects
// ---------------------------------------------------------------------------
TEST_F(MediaTest, TitleMusicStartsAsMusicOneInEitherMode) {
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    ResetFrameGlobals();
    WriteTitlePictures();
    WriteOgg("Bgm/title.ogg");
    WriteGameText("txt/CHARSEET.txt", "BM,2,other.ogg\r\nBM,1,title.ogg\r\ned\r\nex\r\n");
    WriteGameText("DAT/config.cfg", "BG,4\r\nSE,3\r\nRE,3\r\nAT,3\r\nFS,0\r\nFT,0\r\nVE," +
                                        std::to_string(mode) + "\r\nGM,300\r\ned\r\nex\r\n");
    ASSERT_EQ(StartGame(), 0);
    ASSERT_EQ(GameSettings.bgmVolume, 9500);
    // The first title frame does not wait for the music: it starts as the
    // next frame begins.
    EnterTitleScene();
    ASSERT_TRUE(RunTitleLoopFrame());
    EXPECT_EQ(IsCurrentSoundPlaying(), 0);
    EXPECT_EQ(CurrentBgmRecord, 0);
    ASSERT_TRUE(RunTitleLoopFrame());
    if (mode == 2) {
      EXPECT_EQ(CurrentBgmRecord, 1);
      EXPECT_EQ(IsSoundPlaying(MusicCatalogue[1].sound), 1);
      EXPECT_EQ(GetSoundVolume(MusicCatalogue[1].sound), 9500);
      EXPECT_EQ(IsCurrentSoundPlaying(), 0);
    } else {
      EXPECT_STREQ(GetCurrentSoundPath(), "Bgm\\title.ogg");
      EXPECT_EQ(IsCurrentSoundPlaying(), 1);
      EXPECT_EQ(GetCurrentSoundVolume(), 9500);
      EXPECT_EQ(MusicCatalogue[1].sound, 0);  // the file back-end keeps no handle
    }
    ShutDownGame();
    kitRunning_ = false;
  }
}

TEST_F(MediaTest, SoundMemoryMusicLoadsOnceAndRestarts) {
  StartKitOnly();
  WriteOgg("Bgm/three.ogg");
  WriteOgg("Bgm/four.ogg");
  ParseCatalogueLine("BM,3,three.ogg");
  ParseCatalogueLine("BM,4,four.ogg");
  GameSettings.bgmMode = 2;
  GameSettings.bgmVolume = 8000;
  PlayBgm(3);
  const int three = MusicCatalogue[0].sound;
  PlayBgm(4);
  EXPECT_EQ(IsSoundPlaying(three), 0);  // the old music stops
  PlayBgm(3);
  EXPECT_EQ(MusicCatalogue[0].sound, three);  // loaded once
  EXPECT_EQ(CurrentBgmRecord, 0);
  EXPECT_EQ(IsSoundPlaying(three), 1);
  EXPECT_EQ(IsSoundPlaying(MusicCatalogue[1].sound), 0);

  // Switching to the file back-end leaves the sound-memory music playing.
  GameSettings.bgmMode = 1;
  PlayBgm(4);
  EXPECT_EQ(IsSoundPlaying(three), 1);
  EXPECT_EQ(CurrentBgmRecord, 0);
  EXPECT_STREQ(GetCurrentSoundPath(), "Bgm\\four.ogg");
  GameSettings.bgmMode = 2;
  StopBgm();
  EXPECT_EQ(IsSoundPlaying(three), 0);

  // Unloading stops it; the next play loads the file again.
  PlayBgm(3);
  UnloadBgm(3);
  EXPECT_EQ(MusicCatalogue[0].sound, 0);
  EXPECT_NE(IsSoundPlaying(three), 1);  // released: the handle is gone
  PlayBgm(3);
  EXPECT_NE(MusicCatalogue[0].sound, 0);
  EXPECT_EQ(IsSoundPlaying(MusicCatalogue[0].sound), 1);
  // Unloading music that was never loaded leaves it loadable.
  UnloadBgm(4);
  EXPECT_EQ(MusicCatalogue[1].sound, 0);
  PreloadBgm(4);
  EXPECT_GT(MusicCatalogue[1].sound, 0);
}

// A sound or music file that cannot be loaded is named once, played or not
// as often as the game asks for it, and its failed handle never reaches the
// kit (the fixture fails the test on a refused-handle line).
TEST_F(MediaTest, ASoundThatCannotBeLoadedIsNamedOnceAndNeverUsed) {
  StartKitOnly();
  ParseCatalogueLine("SE,8,missing.wav");
  ParseCatalogueLine("BM,6,missing.ogg");
  GameSettings.bgmMode = 2;
  for (int i = 0; i < 3; ++i) {
    PlaySoundEffect(8);
    LoadSoundEffect(8);
    PlayBgm(6);
    StopBgm();
  }
  EXPECT_EQ(SoundCatalogue[0].sound, -1);
  EXPECT_EQ(MusicCatalogue[0].sound, -1);
  EXPECT_EQ(headless::CountLogLines("missing.wav"), 1);
  EXPECT_EQ(headless::CountLogLines("missing.ogg"), 1);
}

// Files whose headers pass the load's check and whose bodies only the decode
// refuses: a WAV of an unknown format (0x9999) and an Ogg stream damaged past
// its first page. Decoded on the kit's worker (drawing on) or at once (drawing
// off), each is named once, however often the game asks for it, and no later
// play, stop, volume or release hands its handle to the kit (the fixture
// fails the test on a refused-handle line). Streamed music keeps no handle:
// it is named once per start, as a missing piece is.
TEST_F(MediaTest, ASoundWhoseBodyCannotBeDecodedIsNamedOnceAndNeverUsed) {
  StartKitOnly();
  std::vector<unsigned char> wav = EncodeWav(Tone(200));
  wav[20] = wav[21] = 0x99;   // the format field
  ASSERT_TRUE(WriteMediaFile(MediaPath("SE/odd.wav"), wav));
  ASSERT_TRUE(WriteMediaFile(MediaPath("Bgm/odd.wav"), wav));
  // Noise, so that the file is longer than the head the load reads.
  PcmSamples noise = Tone(4000);
  uint32_t seed = 1;
  for (int16_t& sample : noise.samples) sample = static_cast<int16_t>((seed = seed * 1103515245u + 12345u) >> 17);
  std::vector<unsigned char> ogg = EncodeOggVorbis(noise);
  ASSERT_GT(ogg.size(), size_t{16} << 10);
  for (size_t at = 200; at < ogg.size(); ++at) ogg[at] = static_cast<unsigned char>(at * 7);
  ASSERT_TRUE(WriteMediaFile(MediaPath("Bgm/torn.ogg"), ogg));
  WriteOgg("Bgm/fine.ogg");
  ParseCatalogueLine("SE,8,odd.wav");
  ParseCatalogueLine("BM,6,odd.wav");
  ParseCatalogueLine("BM,7,torn.ogg");
  ParseCatalogueLine("BM,9,fine.ogg");

  for (const bool drawing : {true, false}) {
    SCOPED_TRACE(drawing ? "decoded on the worker" : "decoded at once");
    SetDrawingEnabled(drawing ? 1 : 0);
    SoundCatalogue[0].sound = MusicCatalogue[0].sound = 0;
    const int seLines = headless::CountLogLines("SE\\odd.wav");
    const int bgmLines = headless::CountLogLines("Bgm\\odd.wav");
    GameSettings.bgmMode = 2;
    for (int i = 0; i < 3; ++i) {
      PlaySoundEffect(8);
      PlayBgm(6);
      SetKeptMusicVolume(9000);
      PresentFrame();
      StopBgm();
      UnloadBgm(6);
    }
    EXPECT_EQ(SoundCatalogue[0].sound, -1);
    EXPECT_EQ(MusicCatalogue[0].sound, -1);
    EXPECT_EQ(headless::CountLogLines("SE\\odd.wav") - seLines, 1);
    EXPECT_EQ(headless::CountLogLines("Bgm\\odd.wav") - bgmLines, 1);

    GameSettings.bgmMode = 0;
    const int tornLines = headless::CountLogLines("torn.ogg");
    for (int start = 1; start <= 2; ++start) {
      PlayBgm(7);
      SetCurrentSoundVolume(9000);
      PresentFrame();
      EXPECT_EQ(IsCurrentSoundPlaying(), 0);
      EXPECT_STREQ(GetCurrentSoundPath(), "");
      EXPECT_EQ(headless::CountLogLines("torn.ogg") - tornLines, start);
    }
    PlayBgm(9);
    EXPECT_STREQ(GetCurrentSoundPath(), "Bgm\\fine.ogg");
    StopBgm();
  }
  SetDrawingEnabled(1);
}

TEST_F(MediaTest, LastMusicRecordWithTheIdWins) {
  StartKitOnly();
  WriteOgg("Bgm/late.ogg");
  ParseCatalogueLine("BM,5,early.ogg");
  ParseCatalogueLine("BM,5,late.ogg");
  GameSettings.bgmMode = 0;
  PlayBgm(5);
  EXPECT_STREQ(GetCurrentSoundPath(), "Bgm\\late.ogg");
  PlayBgm(77);  // no record: nothing changes
  EXPECT_STREQ(GetCurrentSoundPath(), "Bgm\\late.ogg");
}

TEST_F(MediaTest, EffectSoundsOverlapOnThreeBuffersAtTheSeLevel) {
  StartKitOnly();
  WriteWav("SE/hit.wav");
  ParseCatalogueLine("SE,7,hit.wav");
  SetSettingLevel(1, 4);
  SetSettingLevel(2, 3);
  const int expectedVoice[] = {0, 1, 2, 0};
  for (int voice : expectedVoice) {
    PlaySoundEffect(7);
    EXPECT_EQ(GetSoundLastVoice(SoundCatalogue[0].sound), voice);
  }
  EXPECT_EQ(IsSoundPlaying(SoundCatalogue[0].sound), 1);
  // Each SE level gives its own loudness (hundredths of a decibel below
  // full), whatever the music's level.
  const struct {
    int32_t level, volume;
  } levels[] = {{1, 0}, {2, 7187}, {3, 8585}, {4, 9187}, {5, 10000}};
  for (const auto& l : levels) {
    SetSettingLevel(2, l.level);
    PlaySoundEffect(7);
    EXPECT_EQ(GetSoundVolume(SoundCatalogue[0].sound), l.volume) << "SE level " << l.level;
  }
  EXPECT_EQ(GameSettings.bgmVolume, 9500);
  // A missing file stays a failed load and plays nothing.
  ParseCatalogueLine("SE,8,missing.wav");
  PlaySoundEffect(8);
  EXPECT_EQ(SoundCatalogue[1].sound, -1);
}

// ---------------------------------------------------------------------------
// Effect animations
// ---------------------------------------------------------------------------
TEST_F(MediaTest, EffectPreloadOneFramePerCall) {
  StartKitOnly();
  for (const char* f : {"EFFECT/fx01.png", "EFFECT/fx02.png", "EFFECT/fx03.png"})
    WritePicture(f, 800, 100, {100, 40, 40});
  WritePicture("EFFECT/one01.png", 800, 100, {100, 40, 40});
  ParseCatalogueLine("EF,5,2,fx");
  ParseCatalogueLine("EF,6,0,one");
  EffectRecord& fx = EffectCatalogue[0];
  for (int call = 1; call <= 3; ++call) {
    EXPECT_EQ(IsEffectLoaded(5), 0);
    LoadNextEffectFrame(5);
    EXPECT_GT(fx.frames[call - 1], 0) << call;
  }
  EXPECT_EQ(IsEffectLoaded(5), 1);
  const int last = fx.frames[2];
  LoadNextEffectFrame(5);  // a fourth call loads nothing
  EXPECT_EQ(fx.frames[2], last);
  EXPECT_EQ(fx.frames[3], 0);

  LoadNextEffectFrame(6);
  EXPECT_EQ(IsEffectLoaded(6), 1);

  UnloadEffectFrames(5);
  EXPECT_EQ(IsEffectLoaded(5), 0);
  EXPECT_EQ(fx.frames[0], 0);
  LoadNextEffectFrame(5);  // starts again at frame 0
  EXPECT_GT(fx.frames[0], 0);
  EXPECT_EQ(fx.frames[1], 0);
}

TEST_F(MediaTest, EffectWithAMissingFirstFrameStillFinishesLoading) {
  StartKitOnly();
  WritePicture("EFFECT/gap02.png", 800, 100, {100, 40, 40});
  ParseCatalogueLine("EF,9,1,gap");
  int calls = 0;
  while (IsEffectLoaded(9) == 0 && calls < 10) {
    LoadNextEffectFrame(9);
    ++calls;
  }
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(EffectCatalogue[0].frames[0], -1);
  EXPECT_GT(EffectCatalogue[0].frames[1], 0);
  EXPECT_EQ(IsEffectLoaded(12345), 1);  // no such effect: nothing to wait for
}

// An effect whose first frame file is missing: after an unload both ways of
// loading it load its other frames again, and drawing the missing frame
// adds nothing to the log beyond the one line of its failed load.
TEST_F(MediaTest, AnEffectWithoutItsFirstFrameLoadsAgainAfterAnUnload) {
  StartKitOnly();
  WritePicture("EFFECT/gap02.png", 800, 100, {100, 40, 40});
  ParseCatalogueLine("EF,9,1,gap");
  const EffectRecord& gap = EffectCatalogue[0];
  for (bool oneFrameAtATime : {true, false}) {
    SCOPED_TRACE(oneFrameAtATime ? "preload" : "load on first draw");
    UnloadEffectFrames(9);
    const int logged = headless::CountLogLines("gap01");
    ClearDrawTarget(nullptr);
    if (oneFrameAtATime) {
      for (int call = 0; call < 2; ++call) LoadNextEffectFrame(9);
    }
    for (int frame = 0; frame < 30; ++frame) DrawEffectFrame(9, frame % 2, 200, 1, 1);
    EXPECT_EQ(IsEffectLoaded(9), 1);
    EXPECT_GT(gap.frames[1], 0);
    EXPECT_EQ(headless::Pixel(10, 250), To565({100, 40, 40}));
    EXPECT_EQ(headless::CountLogLines("gap01") - logged, 1);
  }
}

TEST_F(MediaTest, DrawEffectFrameLoadsOnFirstUseAndHonoursTheLastFrame) {
  StartKitOnly();
  for (int k = 1; k <= 6; ++k)
    WritePicture("EFFECT/d0" + std::to_string(k) + ".png", 800, 100,
                 {static_cast<uint8_t>(40 * k), 80, 40});
  ParseCatalogueLine("EF,3,5,d");
  ClearDrawTarget(nullptr);
  DrawEffectFrame(3, 5, 200, 4, 1);  // loads every frame, draws nothing past the bound
  EXPECT_EQ(IsEffectLoaded(3), 1);
  EXPECT_EQ(headless::Pixel(10, 250), 0);
  DrawEffectFrame(3, 2, 200, 4, 1);
  EXPECT_EQ(headless::Pixel(10, 250), To565({120, 80, 40}));
  EXPECT_EQ(headless::Pixel(10, 150), 0);

  ScriptPlayerState.animationFrame = 1;
  EXPECT_EQ(GetEffectFrameHandle(3), EffectCatalogue[0].frames[1]);
  ScriptPlayerState.animationFrame = 6;  // past the last frame
  EXPECT_EQ(GetEffectFrameHandle(3), 0);
  ScriptPlayerState.animationFrame = 1000;  // a freshly loaded script
  EXPECT_EQ(GetEffectFrameHandle(3), 0);
}

// A full-screen effect loaded whole by its first draw holds the pictures of
// the frames drawn so far, not all of them: each frame is decoded when it is
// first shown, so no one display frame decodes the whole animation.
TEST_F(MediaTest, AnEffectDecodesEachFrameWhenItIsFirstShown) {
  StartKitOnly();
  constexpr int kFrames = 16;
  auto colour = [](int k) { return TestRgb{static_cast<uint8_t>(10 + 15 * k), 90, 40}; };
  for (int k = 1; k <= kFrames; ++k) {
    const std::string n = std::to_string(k);
    WritePicture("EFFECT/cut" + std::string(k < 10 ? "0" : "") + n + ".png", 800, 600, colour(k - 1));
  }
  ParseCatalogueLine("EF,27,15,cut");
  constexpr size_t kDecoded = 800 * 600 * 2;
  KitMemoryUse before{}, now{};
  GetKitMemoryUse(&before);
  for (int k = 0; k < kFrames; ++k) {
    ClearDrawTarget(nullptr);
    DrawEffectFrame(27, k, 0, 15, 1);
    EXPECT_EQ(headless::Pixel(400, 300), To565(colour(k))) << k;
    GetKitMemoryUse(&now);
    EXPECT_LT(now.pictures - before.pictures, (k + 1) * kDecoded + kDecoded / 2) << k;
  }
  EXPECT_EQ(IsEffectLoaded(27), 1);
}

// Played a frame per shown frame, an animation holds one decoded frame, not
// all of them; each shows its own picture; once it has ended it lets that
// one go too, and played again it shows the same.
// The frame shown and the one read ahead for the next frame are held, never
// the whole effect. The read-ahead's worker is waited for before each
// reading, so the figure does not depend on how fast it ran.
TEST_F(MediaTest, AnEffectPlayedFrameByFrameHoldsTheFrameShownAndTheNextOnly) {
  StartKitOnly();
  constexpr int kFrames = 16;
  auto colour = [](int k) { return TestRgb{static_cast<uint8_t>(10 + 15 * k), 90, 40}; };
  for (int k = 1; k <= kFrames; ++k) {
    const std::string n = std::to_string(k);
    WritePicture("EFFECT/cut" + std::string(k < 10 ? "0" : "") + n + ".png", 800, 600, colour(k - 1));
  }
  ParseCatalogueLine("EF,27,15,cut");
  constexpr size_t kDecoded = 800 * 600 * 2;
  KitMemoryUse before{}, now{};
  GetKitMemoryUse(&before);
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = 0; k < kFrames; ++k) {
      ClearDrawTarget(nullptr);
      DrawEffectFrame(27, k, 0, 15, 1);
      EXPECT_EQ(headless::Pixel(400, 300), To565(colour(k))) << pass << " " << k;
      headless::StepFrames(1);
      WaitForImageDecodes();
      GetKitMemoryUse(&now);
      EXPECT_LT(now.pictures - before.pictures, 2 * kDecoded + kDecoded / 2) << pass << " " << k;
    }
    LetEffectPixelsGo(27);
    headless::StepFrames(1);
    WaitForImageDecodes();
    GetKitMemoryUse(&now);
    EXPECT_LT(now.pictures - before.pictures, kDecoded / 2) << pass;
  }
}

// A worker behind the animation (a machine short of processors) costs the
// animation frames, not the game's thread a wait: each frame due whose
// decode is not done shows the newest one decoded, and a frame passed over
// is let go rather than held.
TEST_F(MediaTest, AnEffectWhoseWorkerIsBehindShowsTheNewestFrameDecodedWithoutWaiting) {
  StartKitOnly();
  SetHeadlessDrawsAsInAWindow(1);
  constexpr int kFrames = 8;
  auto colour = [](int k) { return TestRgb{static_cast<uint8_t>(10 + 25 * k), 90, 40}; };
  for (int k = 1; k <= kFrames; ++k)
    WritePicture("EFFECT/cut0" + std::to_string(k) + ".png", 800, 600, colour(k - 1));
  ParseCatalogueLine("EF,27,7,cut");
  LoadEffectFrames(27);
  const auto drawDue = [](int k) {
    ClearDrawTarget(nullptr);
    DrawEffectFrame(27, k, 0, 7, 0);
    const uint16_t shown = headless::Pixel(400, 300);
    headless::StepFrames(1);
    return shown;
  };
  double longest = 0;
  KitTakeWorkerWaits(&longest);
  EXPECT_EQ(drawDue(0), 0);   // not decoded yet: nothing shown, its decode asked
  WaitForImageDecodes();
  KitHoldImageDecodesForTest(true);   // the workers fall behind from here
  const long late = GetLateDecodeCount();
  for (int k = 0; k <= 3; ++k) EXPECT_EQ(drawDue(k), To565(colour(0))) << k;
  EXPECT_EQ(KitTakeWorkerWaits(&longest), 0);
  EXPECT_EQ(GetLateDecodeCount(), late);
  KitHoldImageDecodesForTest(false);
  WaitForImageDecodes();
  EXPECT_EQ(drawDue(4), To565(colour(1)));   // frame 1's decode, asked at frame 0, done now
  WaitForImageDecodes();
  EXPECT_EQ(drawDue(5), To565(colour(4)));
  WaitForImageDecodes();
  EXPECT_EQ(drawDue(6), To565(colour(5)));
  KitMemoryUse before{}, now{};
  LetEffectPixelsGo(27);
  headless::StepFrames(1);
  WaitForImageDecodes();
  GetKitMemoryUse(&before);
  for (int k = 0; k <= 7; ++k) {
    drawDue(k);
    WaitForImageDecodes();
  }
  EXPECT_EQ(drawDue(7), To565(colour(7)));
  GetKitMemoryUse(&now);
  EXPECT_LT(now.pictures - before.pictures, 2 * 800 * 600 * 2 + 800 * 600);
}

// ---------------------------------------------------------------------------
// Transitions
// ---------------------------------------------------------------------------
constexpr TestRgb kOld{200, 40, 40};
constexpr TestRgb kNew{40, 200, 40};

TEST_F(MediaTest, WipeRevealsTheNewPictureFrameByFrameAndEveryWipeAnimates) {
  StartKitOnly();
  WritePicture("BGimg/old.png", 800, 600, kOld);
  WritePicture("BGimg/new.png", 800, 600, kNew);
  // Mask k opens the left (k+1) * 200 columns.
  for (int k = 0; k < 3; ++k)
    ASSERT_TRUE(WriteTestPicture(DiskPath("WIPE/w0" + std::to_string(k + 1) + ".bmp"), 800, 600,
                                 [k](int x, int) {
                                   return x < (k + 1) * 200 ? TestRgb{0, 0, 255} : TestRgb{0, 0, 0};
                                 }));
  ParseCatalogueLine("BG,1,old.png");
  ParseCatalogueLine("BG,2,new.png");
  ParseCatalogueLine("WI,77,2,w");
  GetPicture(2);  // the caller loads its new background
  const uint16_t oldPx = To565(kOld), newPx = To565(kNew);

  for (int wipe = 0; wipe < 2; ++wipe) {
    SCOPED_TRACE(wipe);
    ASSERT_EQ(CreateMaskLayer(), 0);
    BeginWipe();
    for (int k = 0; k < 3; ++k) {
      const int before = GetTickMilliseconds(0);
      DrawWipeFrame(0, PICTURE_BACKGROUND, 2, 2, 1, 50);
      EXPECT_GE(GetTickMilliseconds(0) - before, 50);
      for (int col = 0; col < 4; ++col)
        EXPECT_EQ(headless::Pixel(col * 200 + 100, 300), col <= k ? newPx : oldPx)
            << "frame " << k << " column " << col;
    }
    const int ticks = GetTickMilliseconds(0);
    DrawWipeFrame(0, PICTURE_BACKGROUND, 2, 2, 1, 50);  // past the last frame: nothing
    EXPECT_EQ(GetTickMilliseconds(0), ticks);
    EXPECT_EQ(WipeFrameCounter, 3);
    DeleteMaskLayer();
  }
  const int maskHandle = WipeCatalogue[0].masks[0];
  EXPECT_GT(maskHandle, 0);  // loaded once and kept

  // Old picture id 100: only the masked new picture over black.
  ASSERT_EQ(CreateMaskLayer(), 0);
  BeginWipe();
  DrawWipeFrame(0, PICTURE_BACKGROUND, 2, 2, 100, 0);
  EXPECT_EQ(headless::Pixel(100, 300), newPx);
  EXPECT_EQ(headless::Pixel(500, 300), 0);
  EXPECT_EQ(WipeCatalogue[0].masks[0], maskHandle);
  DeleteMaskLayer();
}

TEST_F(MediaTest, SlideBringsTheNewPictureInFromTheLeft) {
  StartKitOnly();
  WritePicture("BGimg/r30.png", 800, 600, kOld);
  WritePicture("BGimg/new.png", 800, 600, kNew);
  ParseCatalogueLine("BG,30,r30.png");
  ParseCatalogueLine("BG,2,new.png");
  ScriptPlayerState.backgroundPictureId = 0;  // no background yet: slides over picture 30

  const int before = GetTickMilliseconds(0);
  RunSlideTransition(2);
  EXPECT_GE(GetTickMilliseconds(0) - before, 17 * 16);  // 17 presented frames
  // Last frame: new picture up to x 767, then the first 32 columns of the ramp.
  EXPECT_EQ(headless::Pixel(100, 300), To565(kNew));
  EXPECT_EQ(headless::Pixel(767, 300), To565(kNew));
  // The last column shows the new picture at opacity 224 over the old one.
  EXPECT_TRUE(Near565(headless::Pixel(799, 300), To565(kNew), 6));
  EXPECT_NE(headless::Pixel(799, 300), To565(kNew));

  // Esc held: nothing drawn, no frame.
  ClearDrawTarget(nullptr);
  headless::PressKey(KEY_ESCAPE);
  PumpMessages();
  const int ticks = GetTickMilliseconds(0);
  RunSlideTransition(2);
  EXPECT_EQ(GetTickMilliseconds(0), ticks);
  EXPECT_EQ(headless::Pixel(100, 300), 0);
  headless::ClearInput();
  PumpMessages();

  // Into a picture the kind in use has no record of (a story line moving to an
  // event picture): the old picture stays and the kit's log stays quiet.
  ScriptPlayerState.backgroundPictureId = 2;
  RunSlideTransition(110);
  EXPECT_EQ(headless::Pixel(100, 300), To565(kNew));
  EXPECT_EQ(headless::CountLogLines("not a picture handle"), 0);
}

namespace {

// Frames and waits the animation asks for, and how many of them came after
// the player closed the window (on the third).
int g_animationSteps = 0;
int g_stepsAfterClose = 0;
void CloseOnTheThirdStep() {
  if (++g_animationSteps == 3) headless::RequestClose();
  if (g_animationSteps > 3) ++g_stepsAfterClose;
}

}  // namespace

// The story's animations (a quake of 51 frames, a slide of 17) end at the
// window's close instead of running out their frames.
TEST_F(MediaTest, AClosedWindowEndsTheQuakeAndTheSlide) {
  StartKitOnly();
  ParseCatalogueLine("BG,30,r30.png");
  ParseCatalogueLine("BG,2,new.png");
  ScriptPlayerState.backgroundPictureId = 0;
  for (int which : {0, 1}) {
    SCOPED_TRACE(which == 0 ? "quake" : "slide");
    ShutdownKit();
    StartKitOnly();
    g_animationSteps = g_stepsAfterClose = 0;
    SetFrameService(CloseOnTheThirdStep);
    if (which == 0) {
      RunScreenQuake(0);
    } else {
      RunSlideTransition(2);
    }
    SetFrameService(nullptr);
    EXPECT_EQ(g_animationSteps >= 3, true);
    EXPECT_LE(g_stepsAfterClose, 1);
  }
  headless::ClearInput();
}

TEST_F(MediaTest, QuakeOffsetsFollowTheModeAndStayOnScreen) {
  StartKitOnly();
  SeedKitRandom(7);
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    const int before = GetTickMilliseconds(0);
    const int startIndex = QuakeState.frameIndex;
    RunScreenQuake(mode);
    EXPECT_GE(GetTickMilliseconds(0) - before, 51 * 10);
    // The frame index carries over: 51 steps through 1..49.
    EXPECT_EQ(QuakeState.frameIndex, (startIndex + 51 - 1) % 49 + 1);
    for (int i = 0; i < 50; ++i) {
      EXPECT_GE(QuakeState.magnitude[i], 0);
      EXPECT_LE(QuakeState.magnitude[i], 49);
      EXPECT_TRUE(QuakeState.sign[i] == 0 || QuakeState.sign[i] == 1);
    }
    const int e = QuakeState.frameIndex;
    const float v = static_cast<float>(QuakeState.sign[e] == 0 ? QuakeState.magnitude[e] - 50
                                                               : -50 - QuakeState.magnitude[e]);
    EXPECT_GE(v, -99);
    EXPECT_LE(v, -1);
    EXPECT_EQ(QuakeState.offsetX, mode == 1 ? 0.0f : v);
    EXPECT_EQ(QuakeState.offsetY, mode == 2 ? 0.0f : v);
  }
  const float x = QuakeState.offsetX, y = QuakeState.offsetY;
  RunScreenQuake(5);  // another mode keeps the offsets
  EXPECT_EQ(QuakeState.offsetX, x);
  EXPECT_EQ(QuakeState.offsetY, y);
}

// ---------------------------------------------------------------------------
// The movie scene
// ---------------------------------------------------------------------------
constexpr TestRgb kMovieColour{40, 80, 200};

TEST_F(MediaTest, MoviePlaysToItsEndThenTheHub) {
  StartKitOnly();
  WriteMovie("YZMOPPV.wmv", 15, kMovieColour);  // one second at 15 frames a second
  MovieSceneMode = MOVIE_OPENING;
  SceneId = SCENE_MOVIE;
  headless::PressKey(KEY_RETURN);  // keys do not skip
  PumpMessages();
  const int before = GetTickMilliseconds(0);
  RunMovieScene();
  EXPECT_GE(GetTickMilliseconds(0) - before, 900);
  EXPECT_EQ(SceneId, SCENE_HUB);
  EXPECT_TRUE(Near565(headless::Pixel(400, 300), To565(kMovieColour), 3));
  EXPECT_EQ(IsImageMoviePlaying(MovieHandle), 0);  // released
}

TEST_F(MediaTest, ClickSkipsTheMovie) {
  StartKitOnly();
  WriteMovie("YZMED.wmv", 60, kMovieColour);  // four seconds
  FrameInput.completedClicks = 1;             // not the first click of the run
  MovieSceneMode = MOVIE_ENDING;
  headless::PressMouse();
  PumpMessages();
  const int before = GetTickMilliseconds(0);
  RunMovieScene();
  EXPECT_LT(GetTickMilliseconds(0) - before, 200);
  EXPECT_EQ(SceneId, SCENE_HUB);
}

// A movie file that is missing, empty or damaged is named in the log once,
// and the scene hands over to the hub without handing the kit the handle the
// load did not give (no play, volume or release of it). The fixture fails the
// test on any refused-handle line.
TEST_F(MediaTest, AMovieThatCannotBeLoadedIsNamedOnceAndNeverUsed) {
  StartKitOnly();
  struct Case {
    const char* what;
    std::function<void(const std::string& disk)> write;  // lays out YZMOPPV.wmv on disk
  };
  const Case cases[] = {
      {"missing", [](const std::string& disk) { std::filesystem::remove(disk); }},
      {"empty", [](const std::string& disk) { std::ofstream(disk, std::ios::binary | std::ios::trunc); }},
      {"not a movie at all",
       [](const std::string& disk) { std::ofstream(disk, std::ios::binary | std::ios::trunc) << "MZ\x90 this is no Ogg"; }},
      {"cut after its first page",
       [this](const std::string& disk) {
         WriteMovie("YZMOPPV.wmv", 15, kMovieColour);
         std::filesystem::resize_file(disk, 64);
       }},
  };
  const std::string disk = MediaPath("YZMOPPV.wmv");
  for (const Case& c : cases) {
    c.write(disk);
    const int named = headless::CountLogLines("YZMOPPV.wmv"), lines = headless::CountLogLines("");
    MovieSceneMode = MOVIE_OPENING;
    SceneId = SCENE_MOVIE;
    RunMovieScene();
    EXPECT_EQ(SceneId, SCENE_HUB) << c.what;
    // One line in all, and it names the file.
    EXPECT_EQ(headless::CountLogLines("") - lines, 1) << c.what;
    EXPECT_EQ(headless::CountLogLines("YZMOPPV.wmv") - named, 1) << c.what;
    headless::ExpectNoHandleFaults(DiskPath("Log.txt"), c.what);
  }
}

TEST_F(MediaTest, MissingMovieHandsOverAtOnceAndModeTwoResumesTheScript) {
  StartKitOnly();
  MovieSceneMode = MOVIE_OPENING;
  const int before = GetTickMilliseconds(0);
  RunMovieScene();
  EXPECT_EQ(GetTickMilliseconds(0), before);
  EXPECT_EQ(SceneId, SCENE_HUB);

  MovieSceneMode = MOVIE_RESUME_SCRIPT;
  ScriptActive = 0;
  RunMovieScene();
  EXPECT_EQ(SceneId, SCENE_SCRIPT);
  EXPECT_EQ(ScriptActive, 1);

  SceneId = SCENE_MOVIE;
  MovieSceneMode = 9;  // unknown: nothing happens
  RunMovieScene();
  EXPECT_EQ(SceneId, SCENE_MOVIE);
}

}  // namespace
