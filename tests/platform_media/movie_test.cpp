// Movies loaded as images: frames on the virtual clock, pause, loop, the
// ".wmv" names the game asks for, damaged files and the sound track; the
// worker thread that decodes ahead, against the game's thread decoding.
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/kit_media_local.h"
#include "tests/platform_media/media_clips.h"

namespace {

using headless::KitTest;

// At 10 fps frame f is due from f * 100 ms after the play, and the twelve frames end at 1200 ms;
// the coded size is the picture rounded up to Theora's 16-pixel blocks.
constexpr int kW = 60, kH = 44, kFrames = 12;  // 10 fps, 1.2 s; coded as 64 x 48

// Held as int so that Near can take differences that go below zero.
struct Rgb { int r, g, b; };
// Left half of frame f; the right half is grey f * 20, the bottom rows black,
// so a mirrored or upside-down picture shows up too.
const Rgb kPalette[kFrames] = {
    {230, 30, 30},  {30, 200, 40},  {40, 60, 220},  {230, 220, 40}, {200, 40, 200}, {40, 210, 210},
    {250, 140, 20}, {120, 40, 180}, {140, 200, 60}, {255, 255, 255}, {90, 90, 90},  {20, 120, 100},
};

// Builds the test movie, with the given sound track encoded alongside when one is passed; quality
// 63 is the top of Theora's 0-63 range, which keeps the colours within Near's tolerance.
std::vector<unsigned char> MakeMovie(const PcmSamples* sound = nullptr) {
  TheoraMovieSpec spec;
  spec.width = kW;
  spec.height = kH;
  spec.fpsNumerator = 10;
  spec.fpsDenominator = 1;
  spec.frameCount = kFrames;
  spec.quality = 63;
  spec.sound = sound;
  spec.frames = [](int f, unsigned char* rgb) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        unsigned char* p = rgb + (y * kW + x) * 3;
        if (y >= kH - 8) continue;  // black
        if (x < kW / 2) {
          p[0] = static_cast<unsigned char>(kPalette[f].r);
          p[1] = static_cast<unsigned char>(kPalette[f].g);
          p[2] = static_cast<unsigned char>(kPalette[f].b);
        } else {
          // The grey runs 0, 20, ... 220 over the twelve frames, so the right half also tells
          // every frame apart.
          p[0] = p[1] = p[2] = static_cast<unsigned char>(f * 20);
        }
      }
  };
  return EncodeOggTheora(spec);
}

// The movie's current frame, drawn at the top-left of the back screen.
Rgb ShownAt(int movie, int x, int y) {
  // The draw must succeed, or the pixel read back would be left over from an earlier draw.
  EXPECT_EQ(DrawImage(0, 0, movie, 0), 0);
  const uint16_t c = headless::Pixel(x, y);
  // Widens the 5-6-5 pixel to 8-bit channels: for example 0xF800 gives red 31 * 255 / 31 = 255,
  // green 0 and blue 0.
  return {((c >> 11) & 31) * 255 / 31, ((c >> 5) & 63) * 255 / 63, (c & 31) * 255 / 31};
}

::testing::AssertionResult Near(Rgb got, Rgb want, int tol = 24) {
  // A tolerance of 24 a channel covers the 5-6-5 rounding (up to 8 on a 5-bit channel) plus
  // Theora's lossy colour coding.
  if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
      std::abs(got.b - want.b) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.r << "," << got.g << "," << got.b
                                       << ") want (" << want.r << "," << want.g << "," << want.b << ")";
}

::testing::AssertionResult ShowsFrame(int movie, int f) {
  // x 10 lies in the left half (below 30) and x 50 in the right; y kH - 3 = 41 lies in the black
  // band of the last eight rows.
  if (auto r = Near(ShownAt(movie, 10, 10), kPalette[f]); !r) return r << " left, frame " << f;
  if (auto r = Near(ShownAt(movie, 50, 10), {f * 20, f * 20, f * 20}); !r) return r << " right, frame " << f;
  return Near(ShownAt(movie, 10, kH - 3), {0, 0, 0}) << " bottom, frame " << f;
}

class MovieTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // Put returns the game's backslash path, which is what LoadImageFile is given in each test.
    path_ = clips::Put("movie/clip.ogv", MakeMovie());
  }
  std::string path_;
};

TEST_F(MovieTest, DecodesFrameByFrameOnTheClockAndReportsItsEnd) {
  const int movie = LoadImageFile(path_.c_str());
  ASSERT_NE(movie, -1);
  int w = 0, h = 0;
  ASSERT_EQ(GetImageSize(movie, &w, &h), 0);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  EXPECT_EQ(IsImageMoviePlaying(movie), 0) << "loaded, not yet started";
  EXPECT_TRUE(ShowsFrame(movie, 0)) << "the first frame is there before the play";

  ASSERT_EQ(PlayImageMovie(movie, PLAY_ONCE, 0), 0);
  // The 50 ms offset puts every check in the middle of a frame's 100 ms, away from the boundaries:
  // frame f is checked at 50 + 100 f ms.
  WaitMilliseconds(50);
  for (int f = 0; f < kFrames; ++f) {
    EXPECT_EQ(IsImageMoviePlaying(movie), 1) << "frame " << f;
    EXPECT_TRUE(ShowsFrame(movie, f));
    WaitMilliseconds(100);
  }
  // 1250 ms: past the last frame's 100 ms.
  EXPECT_EQ(IsImageMoviePlaying(movie), 0);
  EXPECT_TRUE(ShowsFrame(movie, kFrames - 1)) << "the last frame stays";
  EXPECT_EQ(ReleaseImage(movie), 0);
}

TEST_F(MovieTest, TheEndIsSeenWithoutDrawingAndAfterALongWait) {
  const int movie = LoadImageFile(path_.c_str());
  ASSERT_EQ(PlayImageMovie(movie, PLAY_ONCE, 0), 0);
  // 1190 ms is still 10 ms before the end; the 60 s wait then shows the end is noticed on the poll
  // alone, with no draw in between.
  WaitMilliseconds(1190);
  EXPECT_EQ(IsImageMoviePlaying(movie), 1);
  WaitMilliseconds(60000);
  EXPECT_EQ(IsImageMoviePlaying(movie), 0);
  // Playing again after the end starts from the top.
  ASSERT_EQ(PlayImageMovie(movie, PLAY_ONCE, 0), 0);
  WaitMilliseconds(150);
  // 150 ms falls in frame 1's 100-200 ms window, which shows the play restarted rather than
  // holding the last frame.
  EXPECT_TRUE(ShowsFrame(movie, 1));
}

TEST_F(MovieTest, PauseHoldsTheFrameAndPlayGoesOnFromThere) {
  const int movie = LoadImageFile(path_.c_str());
  ASSERT_EQ(PlayImageMovie(movie, PLAY_ONCE, 0), 0);
  // Paused at 250 ms, inside frame 2's window; the 5 s wait must not move the picture on.
  WaitMilliseconds(250);
  ASSERT_EQ(PauseImageMovie(movie, 0), 0);
  WaitMilliseconds(5000);
  EXPECT_EQ(IsImageMoviePlaying(movie), 0);
  EXPECT_TRUE(ShowsFrame(movie, 2));
  ASSERT_EQ(PlayImageMovie(movie, PLAY_ONCE, 0), 0);
  // Play goes on from 250 ms of movie time, so 100 ms later is 350 ms, which is frame 3.
  WaitMilliseconds(100);
  EXPECT_EQ(IsImageMoviePlaying(movie), 1);
  EXPECT_TRUE(ShowsFrame(movie, 3));
}

TEST_F(MovieTest, ALoopingMovieStartsOverAfterItsLastFrame) {
  const int movie = LoadImageFile(path_.c_str());
  ASSERT_EQ(PlayImageMovie(movie, PLAY_LOOP, 0), 0);
  WaitMilliseconds(1150);
  // 1150 ms lies in frame 11's window of 1100-1200 ms.
  EXPECT_TRUE(ShowsFrame(movie, 11));
  WaitMilliseconds(100);  // 1250: 50 ms into the second round
  EXPECT_EQ(IsImageMoviePlaying(movie), 1);
  EXPECT_TRUE(ShowsFrame(movie, 0));
  // That is 3950 ms in all: three rounds of 1200 ms make 3600, leaving 350 ms into the fourth
  // round, which is frame 3.
  WaitMilliseconds(2400 + 300);  // two more rounds and 300 ms
  EXPECT_TRUE(ShowsFrame(movie, 3));
}

TEST_F(MovieTest, AWmvNameHoldingTheoraPlaysAndAnythingElseFailsCleanly) {
  const std::string opening = clips::Put("YZMOPPV.wmv", MakeMovie());
  // An ASF header, as a real WMV file starts, then nothing we can decode.
  std::vector<unsigned char> asf = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                    0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
  asf.resize(4096, 0x5A);
  const std::string ending = clips::Put("YZMED.wmv", asf);
  // A well-formed Ogg file holding only a Vorbis stream must be refused as a movie too, since it
  // has no picture.
  const std::string soundOnly = clips::Put("sound.wmv", EncodeOggVorbis(clips::Tone(300)));

  const int movie = LoadImageFile(opening.c_str());
  ASSERT_NE(movie, -1);
  EXPECT_EQ(PlayImageMovie(movie, PLAY_ONCE, 0), 0);
  WaitMilliseconds(50);
  EXPECT_EQ(IsImageMoviePlaying(movie), 1);

  for (const std::string& name : {ending, soundOnly, std::string("missing.wmv")}) {
    SCOPED_TRACE(name);
    const int bad = LoadImageFile(name.c_str());
    EXPECT_EQ(bad, -1);
    // What the movie scene then does with the failed handle.
    EXPECT_EQ(PlayImageMovie(bad, PLAY_ONCE, 0), -1);
    EXPECT_EQ(SetImageMovieVolume(9000, bad), -1);
    EXPECT_EQ(IsImageMoviePlaying(bad), 0);
    EXPECT_EQ(PauseImageMovie(bad, 0), -1);
    EXPECT_EQ(ReleaseImage(bad, 0), -1);
  }
  const std::string log = clips::ReadLog();
  // The log has to name the file that failed together with the reason.
  EXPECT_NE(log.find("YZMED.wmv"), std::string::npos) << log;
  EXPECT_NE(log.find("no Theora video stream"), std::string::npos) << log;
}

// Rewrites the movie with one data packet damaged but every page intact, so
// the Ogg layer passes it and the picture decoder must refuse it.
std::vector<unsigned char> WithBadPacket(const std::vector<unsigned char>& movie, int dataPacket) {
  // The whole movie goes into the sync layer as one buffer, so pageout can walk all of its pages.
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buf = ogg_sync_buffer(&sync, static_cast<long>(movie.size()));
  std::memcpy(buf, movie.data(), movie.size());
  ogg_sync_wrote(&sync, static_cast<long>(movie.size()));
  ogg_stream_state in, out;
  ogg_page page;
  std::vector<unsigned char> result;
  bool started = false;
  int packetIndex = 0;
  auto append = [&](const ogg_page& p) {
    result.insert(result.end(), p.header, p.header + p.header_len);
    result.insert(result.end(), p.body, p.body + p.body_len);
  };
  // Each packet is paged again through a second stream with the same serial number, so libogg
  // recomputes the page checksums over the altered bytes; only the first page's logical stream is
  // carried over, which suits the sound-less MakeMovie() file.
  while (ogg_sync_pageout(&sync, &page) == 1) {
    if (!started) {
      ogg_stream_init(&in, ogg_page_serialno(&page));
      ogg_stream_init(&out, ogg_page_serialno(&page));
      started = true;
    }
    ogg_stream_pagein(&in, &page);
    ogg_packet packet;
    while (ogg_stream_packetout(&in, &packet) == 1) {
      std::vector<unsigned char> copy(packet.packet, packet.packet + packet.bytes);
      // Theora opens with three header packets, so packet index 3 is data packet 0; dataPacket 5
      // therefore damages frame 5.
      if (packetIndex - 3 == dataPacket && !copy.empty()) copy[0] |= 0x80;  // a header bit on a data packet
      // The packet points into copy only until packetin, which takes its own copy of the bytes
      // into the output stream.
      packet.packet = copy.data();
      ogg_stream_packetin(&out, &packet);
      ++packetIndex;
      // After the first packet the stream is flushed, so the identification header gets its own
      // first page; later packets leave only when a page fills.
      ogg_page o;
      while (packetIndex <= 1 ? ogg_stream_flush(&out, &o) : ogg_stream_pageout(&out, &o)) append(o);
    }
  }
  // Flushes whatever packets are still held into the last page or pages.
  ogg_page o;
  while (ogg_stream_flush(&out, &o)) append(o);
  ogg_stream_clear(&in);
  ogg_stream_clear(&out);
  ogg_sync_clear(&sync);
  return result;
}

TEST_F(MovieTest, ADamagedFrameStopsTheMovieWhereItIs) {
  // Frame 5 is the damaged one, so the play has to stop when its 500 ms turn comes.
  const std::string path = clips::Put("movie/bad.ogv", WithBadPacket(MakeMovie(), 5));
  const int movie = LoadImageFile(path.c_str());
  ASSERT_NE(movie, -1);
  ASSERT_EQ(PlayImageMovie(movie, PLAY_ONCE, 0), 0);
  // 450 ms is frame 4; at 550 ms frame 5 would be due but cannot be decoded.
  WaitMilliseconds(450);
  EXPECT_EQ(IsImageMoviePlaying(movie), 1);
  EXPECT_TRUE(ShowsFrame(movie, 4));
  WaitMilliseconds(100);
  EXPECT_EQ(IsImageMoviePlaying(movie), 0);
  EXPECT_TRUE(ShowsFrame(movie, 4)) << "the last good frame stays";
  EXPECT_NE(clips::ReadLog().find("damaged frame"), std::string::npos);
}

TEST_F(MovieTest, CutOrScrambledFilesNeverCrashAndEndInTime) {
  const std::vector<unsigned char> good = MakeMovie();
  struct Case { const char* name; std::vector<unsigned char> bytes; };
  std::vector<Case> cases;
  // 200 bytes ends inside the stream headers; the next case cuts the file halfway through the
  // frame data.
  cases.push_back({"cut in the headers", {good.begin(), good.begin() + 200}});
  cases.push_back({"cut in half", {good.begin(), good.begin() + good.size() / 2}});
  std::vector<unsigned char> scrambled = good;
  for (size_t i = good.size() / 3; i < scrambled.size(); i += 7) scrambled[i] ^= 0x5A;
  cases.push_back({"scrambled after a third", scrambled});
  std::vector<unsigned char> junk(good.begin(), good.begin() + 4);  // "OggS", then noise
  // Bytes stepping by 37 follow the capture pattern, so the sync layer finds "OggS" but no valid
  // page behind it.
  for (int i = 0; i < 5000; ++i) junk.push_back(static_cast<unsigned char>(i * 37 + 11));
  cases.push_back({"noise after the capture pattern", junk});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = clips::Put("movie/damaged.ogv", c.bytes);
    const int movie = LoadImageFile(path.c_str());
    // A load may refuse the file outright, and the -1 handle must then read as not playing.
    if (movie == -1) {
      EXPECT_EQ(IsImageMoviePlaying(movie), 0);
      continue;
    }
    ASSERT_EQ(PlayImageMovie(movie, PLAY_ONCE, 0), 0);
    // 13 polls of 100 ms come to 1300 ms, which is past a whole good movie's 1200 ms, so any movie
    // still playing after them has hung; the draws drive decoding as the game would.
    for (int t = 0; t < 13 && IsImageMoviePlaying(movie) == 1; ++t) {
      DrawImage(0, 0, movie, 0);
      WaitMilliseconds(100);
    }
    EXPECT_EQ(IsImageMoviePlaying(movie), 0);
    ReleaseImage(movie);
  }
}

TEST_F(MovieTest, ReleasedAndWrongKindHandlesAreNoMovie) {
  const int movie = LoadImageFile(path_.c_str());
  ASSERT_EQ(PlayImageMovie(movie, PLAY_LOOP, 0), 0);
  ASSERT_EQ(ReleaseImage(movie), 0);
  // After release, the old handle counts as no movie for every call.
  EXPECT_EQ(IsImageMoviePlaying(movie), 0);
  EXPECT_EQ(PlayImageMovie(movie, PLAY_ONCE, 0), -1);
  EXPECT_EQ(DrawImage(0, 0, movie, 0), -1);

  // A sound handle must not be taken for a movie, even when its number matches a valid slot.
  const int sound = LoadSoundFile(clips::Put("SE/a.wav", EncodeWav(clips::Tone(100))).c_str(), 1, -1);
  ASSERT_NE(sound, -1);
  EXPECT_EQ(IsImageMoviePlaying(sound), 0);
  EXPECT_EQ(PlayImageMovie(sound, PLAY_ONCE, 0), -1);
  // Play type 7 is neither PLAY_ONCE nor PLAY_LOOP.
  EXPECT_EQ(PlayImageMovie(LoadImageFile(path_.c_str()), 7, 0), -1) << "unknown play type";
}

TEST_F(MovieTest, TheSoundTrackFollowsPlayPauseAndVolume) {
  // With the device open, the movie's Vorbis track is decoded into an SDL_mixer chunk.
  ASSERT_EQ(KitSoundOpenDevice(), 0);
  const PcmSamples track = clips::Tone(1200, 22050, 2);
  const int movie = LoadImageFile(clips::Put("movie/talk.ogv", MakeMovie(&track)).c_str());
  ASSERT_NE(movie, -1);
  const KitMovie* m = nullptr;
  // The last used slot is taken as the movie just loaded.
  for (const KitMovie& k : gKitMovies)
    if (k.used) m = &k;
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->sound, nullptr) << "the Vorbis track was decoded for the device";

  EXPECT_EQ(SetImageMovieVolume(8000, movie), 0);
  EXPECT_EQ(GetImageMovieVolume(movie), 8000);
  ASSERT_EQ(PlayImageMovie(movie, PLAY_ONCE, 0), 0);
  ASSERT_NE(m->soundTail, nullptr);
  EXPECT_EQ(Mix_Playing(m->soundChannel), 1);
  // Mix_VolumeChunk with -1 only reads the chunk's volume, on SDL_mixer's 0-128 scale.
  EXPECT_EQ(Mix_VolumeChunk(m->soundTail, -1), 13);
  EXPECT_EQ(SetImageMovieVolume(0, movie), 0) << "BGM level 1: silent";
  EXPECT_EQ(Mix_VolumeChunk(m->soundTail, -1), 0);
  EXPECT_TRUE(ShowsFrame(movie, 0)) << "pictures decode alongside the sound track";
  ASSERT_EQ(PauseImageMovie(movie, 0), 0);
  // Mix_Playing(-1) counts all playing channels, so after the pause none may still sound.
  EXPECT_EQ(Mix_Playing(-1), 0);
}

// The movie's picture as it stands (its 5-6-5 pixels).
std::vector<uint16_t> PictureOf(int movie) {
  // An unknown handle gives an empty picture, which then fails the kW * kH size check below.
  const KitImage* img = KitImageAt(KitImageSlotFromHandle(movie));
  return img ? std::vector<uint16_t>(img->pixels.begin(), img->pixels.end()) : std::vector<uint16_t>{};
}

TEST_F(MovieTest, TheWorkerHandsOverTheFramesTheGameThreadWouldDecode) {
  // One run of play, skips past frames, pause, a loop, an end and a new play,
  // drawn at each step: with the worker and with the game's thread decoding.
  const std::string damaged = clips::Put("movie/bad.ogv", WithBadPacket(MakeMovie(), 7));
  // Each step waits waitMs, then calls PlayImageMovie when playType is not -1 and pauses when
  // pause is set; every step ends with a draw.
  struct Step { int waitMs; int playType; bool pause; };
  const Step steps[] = {{0, PLAY_ONCE, false},   {40, -1, false},  {100, -1, false}, {350, -1, false},
                        {100, -1, true},         {500, -1, false}, {0, PLAY_LOOP, false}, {30, -1, false},
                        {600, -1, false},        {250, -1, false}, {1300, -1, false}, {0, PLAY_ONCE, false},
                        {1500, -1, false},       {0, PLAY_ONCE, false}, {210, -1, false}, {100, -1, false}};
  struct Seen { int playing; long frame; std::vector<uint16_t> picture; };
  // Runs the same steps with the worker turned off (noWorkers) or on, then turns workers back on
  // for later tests.
  auto run = [&](const std::string& path, bool noWorkers) {
    gKitMovieNoWorkers = noWorkers;
    const KitMovieCounts before = gKitMovieCounts;
    std::vector<Seen> seen;
    const int movie = LoadImageFile(path.c_str());
    EXPECT_NE(movie, -1);
    const KitMovie* m = nullptr;
    for (const KitMovie& k : gKitMovies)
      if (k.used) m = &k;
    for (const Step& s : steps) {
      WaitMilliseconds(s.waitMs);
      if (s.playType >= 0) {
        EXPECT_EQ(PlayImageMovie(movie, s.playType, 0), 0);
      }
      if (s.pause) {
        EXPECT_EQ(PauseImageMovie(movie, 0), 0);
      }
      EXPECT_EQ(DrawImage(0, 0, movie, 0), 0);
      // -2 marks that no movie slot was found.
      seen.push_back({IsImageMoviePlaying(movie), m ? m->shownFrame : -2, PictureOf(movie)});
    }
    EXPECT_EQ(ReleaseImage(movie), 0);
    // decodedHere may grow only when the game's thread did the decoding, which must happen exactly
    // when workers are off.
    EXPECT_EQ(gKitMovieCounts.decodedHere > before.decodedHere, noWorkers);
    gKitMovieNoWorkers = false;
    return seen;
  };
  // The damaged copy has frame 7 broken, so both ways must also agree on where the movie stops.
  for (const std::string& path : {path_, damaged}) {
    SCOPED_TRACE(path);
    const std::vector<Seen> here = run(path, true);
    const std::vector<Seen> ahead = run(path, false);
    ASSERT_EQ(here.size(), ahead.size());
    for (size_t i = 0; i < here.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      EXPECT_EQ(ahead[i].playing, here[i].playing);
      EXPECT_EQ(ahead[i].frame, here[i].frame);
      EXPECT_EQ(ahead[i].picture.size(), static_cast<size_t>(kW) * kH);
      EXPECT_TRUE(ahead[i].picture == here[i].picture) << "frame " << here[i].frame;
    }
  }
  // The run itself: frames in order on the clock, the loop round, the
  // damaged movie held at its last good frame.
  const std::vector<Seen> ahead = run(path_, false);
  // For example, step 10 has looped for 1470 + 1300 = 2770 ms, which is 370 ms into the third
  // round, so frame 3; the play-once at step 11 keeps that place, so 1500 ms later the movie has
  // ended on frame 11.
  const long frames[] = {0, 0, 1, 4, 5, 5, 5, 6, 0, 2, 3, 3, 11, 0, 2, 3};
  const int playing[] = {1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1};
  for (size_t i = 0; i < ahead.size(); ++i) {
    EXPECT_EQ(ahead[i].frame, frames[i]) << "step " << i;
    EXPECT_EQ(ahead[i].playing, playing[i]) << "step " << i;
  }
}

TEST_F(MovieTest, AFrameTheWorkerHasReadyIsShownWithoutWaiting) {
  const int movie = LoadImageFile(path_.c_str());
  ASSERT_NE(movie, -1);
  ASSERT_EQ(PlayImageMovie(movie, PLAY_LOOP, 0), 0);
  // Waits until the worker has its frames ready, so the memory baseline already includes the
  // frames held ahead.
  KitMovieAwaitWorker(movie);
  const size_t memory = KitMovieMemory();
  const KitMovieCounts before = gKitMovieCounts;
  // Three rounds: frame by frame, and two frames at a time (the worker keeps
  // two ready), over the loop's turns.
  int f = 0;
  for (int step = 0; step < 3 * kFrames; ++step) {
    // Every third step skips two frames, which uses up both frames the worker holds ready.
    const int frames = step % 3 == 2 ? 2 : 1;
    KitMovieAwaitWorker(movie);
    EXPECT_LE(KitMovieMemory(), memory) << "no more than the frames ahead are held";
    WaitMilliseconds(100 * frames);
    // f wraps modulo 12, following the loop back to frame 0.
    f = (f + frames) % kFrames;
    EXPECT_TRUE(ShowsFrame(movie, f)) << "step " << step;
  }
  // Any wait at all would mean a draw found its frame missing and blocked for the worker.
  EXPECT_EQ(gKitMovieCounts.waits, before.waits) << "a frame was waited for though the worker had it ready";
  EXPECT_GE(gKitMovieCounts.framesShown, before.framesShown + 3 * kFrames) << "a frame handed over at each step";
  EXPECT_EQ(gKitMovieCounts.decodedHere, before.decodedHere);
}

// Loaded deferred, a movie is read and its first frame decoded by its
// worker: the load waits for neither, a play asked meanwhile starts from the
// first frame, and a file that turns out not to be a movie is named once
// and plays no frame.
TEST_F(MovieTest, AMovieLoadedDeferredStartsFromItsFirstFrameAndABadOneEndsNamed) {
  const KitMovieCounts before = gKitMovieCounts;
  // The deferred load returns before the file is read; no worker wait may be counted here.
  const int movie = LoadImageFileDeferred(path_.c_str());
  ASSERT_NE(movie, -1);
  EXPECT_EQ(gKitMovieCounts.waits, before.waits) << "the load waited for its worker";
  ASSERT_EQ(PlayImageMovie(movie, PLAY_ONCE, 0), 0);
  WaitMilliseconds(150);
  EXPECT_EQ(IsImageMoviePlaying(movie), 1);
  // The clock starts only when frame 0 is ready, so 150 ms later it still shows frame 0.
  EXPECT_TRUE(ShowsFrame(movie, 0)) << "the play starts when its first frame is there";
  int w = 0, h = 0;
  ASSERT_EQ(GetImageSize(movie, &w, &h), 0);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  WaitMilliseconds(100);
  EXPECT_TRUE(ShowsFrame(movie, 1));
  EXPECT_EQ(ReleaseImage(movie), 0);

  std::vector<unsigned char> notAMovie(4096, 7);
  std::memcpy(notAMovie.data(), "OggS", 4);
  const std::string bad = clips::Put("movie/bad.ogv", notAMovie);
  // A deferred load returns a handle before the file is read, so a bad file only fails later on
  // its worker.
  const int failed = LoadImageFileDeferred(bad.c_str());
  ASSERT_NE(failed, -1);
  ASSERT_EQ(PlayImageMovie(failed, PLAY_ONCE, 0), 0);
  EXPECT_EQ(IsImageMoviePlaying(failed), 0);
  EXPECT_EQ(DrawImage(0, 0, failed, 0), 0);
  EXPECT_EQ(IsImageMoviePlaying(failed), 0);
  // The failure is logged exactly once, despite the play, the draw and the two polls that followed
  // it.
  EXPECT_EQ(headless::CountLogLines("cannot open the movie"), 1);
  EXPECT_EQ(ReleaseImage(failed), 0);
  // A file that does not exist is refused at once, with no handle.
  EXPECT_EQ(LoadImageFileDeferred("movie/none.ogv"), -1);
}

TEST_F(MovieTest, AMovieClosedOrLeftOpenMidPlayLeavesNoThread) {
  // A first worker started and ended before counting: a sanitizer's runtime
  // starts a thread of its own with the process's second.
  ASSERT_EQ(ReleaseImage(LoadImageFile(path_.c_str())), 0);
  // Thread and worker counts are taken only after the first worker has come and gone, as the
  // comment above explains.
  const size_t threads = headless::ProcessThreads();
  const int workers = gKitMovieCounts.workers;
  // Released at once, mid-frame, after frames and paused, and two left open
  // to the kit's shut-down.
  const int waits[] = {0, 0, 130, 250};
  for (int w : waits) {
    SCOPED_TRACE(w);
    const int movie = LoadImageFile(path_.c_str());
    ASSERT_NE(movie, -1);
    // Loading starts the movie's worker, one thread above the baseline.
    EXPECT_EQ(gKitMovieCounts.workers, workers + 1);
    EXPECT_EQ(headless::ProcessThreadsOnceAt(threads + 1), threads + 1);
    ASSERT_EQ(PlayImageMovie(movie, PLAY_LOOP, 0), 0);
    WaitMilliseconds(w);
    if (w > 0) DrawImage(0, 0, movie, 0);
    if (w == 250) PauseImageMovie(movie, 0);
    EXPECT_EQ(ReleaseImage(movie), 0);
    // Releasing, whatever state the movie is in, ends its worker thread before the call returns.
    EXPECT_EQ(gKitMovieCounts.workers, workers);
    EXPECT_EQ(headless::ProcessThreadsOnceAt(threads), threads);
  }
  for (int i = 0; i < 2; ++i) {
    const int movie = LoadImageFile(path_.c_str());
    ASSERT_NE(movie, -1);
    ASSERT_EQ(PlayImageMovie(movie, i == 0 ? PLAY_LOOP : PLAY_ONCE, 0), 0);
  }
  WaitMilliseconds(50);
  EXPECT_EQ(headless::ProcessThreadsOnceAt(threads + 2), threads + 2);
  // The shut-down must join both workers left open; StartKit then brings the kit back for the
  // fixture's own teardown.
  headless::StopKit();
  EXPECT_EQ(gKitMovieCounts.workers, 0);
  EXPECT_EQ(headless::ProcessThreadsOnceAt(threads), threads);
  ASSERT_EQ(headless::StartKit(), 0);
}

}  // namespace
