// The encoders behind the generated assets: byte-stable output (so assets do
// not churn between builds) and clean refusal of impossible specs.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform_media/media_clips.h"

namespace {

// Each frame's bytes are their index plus f * 9, taken modulo 256, so every frame differs and a
// different frame count must change the encoded file.
TheoraMovieSpec SmallMovie(int frames) {
  TheoraMovieSpec spec;
  spec.width = 40;
  spec.height = 30;
  spec.frameCount = frames;
  spec.frames = [](int f, unsigned char* rgb) {
    for (int i = 0; i < 40 * 30 * 3; ++i) rgb[i] = static_cast<unsigned char>(i + f * 9);
  };
  return spec;
}

TEST(MediaWriter, SameInputGivesTheSameBytes) {
  const PcmSamples tone = clips::Tone(700, 22050, 2);
  const std::vector<unsigned char> ogg = EncodeOggVorbis(tone);
  ASSERT_GT(ogg.size(), 100u);
  EXPECT_EQ(std::memcmp(ogg.data(), "OggS", 4), 0);
  // A second encode of the same tone is compared byte for byte with the first; any clock- or
  // address-dependent value in the output would fail here.
  EXPECT_EQ(EncodeOggVorbis(tone), ogg);

  TheoraMovieSpec spec = SmallMovie(8);
  spec.sound = &tone;
  const std::vector<unsigned char> movie = EncodeOggTheora(spec);
  ASSERT_GT(movie.size(), 100u);
  EXPECT_EQ(EncodeOggTheora(spec), movie);
  // Nine frames against eight must differ, so the equality checks above cannot pass just because
  // the encoder ignores its input.
  EXPECT_NE(EncodeOggTheora(SmallMovie(9)), EncodeOggTheora(SmallMovie(8)));
}

TEST(MediaWriter, WavHeaderDescribesTheSamples) {
  PcmSamples pcm = clips::Tone(100, 8000, 2);
  const std::vector<unsigned char> wav = EncodeWav(pcm);
  // A 44-byte header, then two bytes per 16-bit sample: 100 ms at 8000 Hz is 800 frames, times 2
  // channels is 1600 samples, so 3200 data bytes and 3244 in all.
  ASSERT_EQ(wav.size(), 44 + pcm.samples.size() * 2);
  // Reads a little-endian 32-bit field at the given byte offset.
  auto u32 = [&](size_t at) { return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24; };
  EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
  EXPECT_EQ(u32(4), wav.size() - 8);
  EXPECT_EQ(u32(24), 8000u);                      // rate
  // 8000 frames a second times 2 channels times 2 bytes is 32000.
  EXPECT_EQ(u32(28), 8000u * 4);                  // bytes a second
  EXPECT_EQ(u32(40), pcm.samples.size() * 2);     // data size
}

TEST(MediaWriter, ImpossibleSpecsGiveNothing) {
  PcmSamples threeChannels = clips::Tone(100);
  threeChannels.channels = 3;
  PcmSamples oddCount = clips::Tone(100, 22050, 2);
  // Dropping one sample from a stereo run leaves an odd count, which is not a whole number of
  // frames.
  oddCount.samples.pop_back();
  EXPECT_TRUE(EncodeOggVorbis(threeChannels).empty());
  EXPECT_TRUE(EncodeOggVorbis(oddCount).empty());
  EXPECT_TRUE(EncodeWav(oddCount).empty());

  TheoraMovieSpec noFrames = SmallMovie(0);
  TheoraMovieSpec noSource = SmallMovie(3);
  noSource.frames = nullptr;
  TheoraMovieSpec noWidth = SmallMovie(3);
  noWidth.width = 0;
  TheoraMovieSpec noRate = SmallMovie(3);
  noRate.fpsDenominator = 0;
  TheoraMovieSpec badSound = SmallMovie(3);
  badSound.sound = &threeChannels;
  for (const TheoraMovieSpec* spec : {&noFrames, &noSource, &noWidth, &noRate, &badSound})
    EXPECT_TRUE(EncodeOggTheora(*spec).empty());
  // A path whose folder does not exist and an empty byte vector must both make the write report
  // failure.
  EXPECT_FALSE(WriteMediaFile("/nonexistent-dir/x.ogg", EncodeWav(clips::Tone(10))));
  EXPECT_FALSE(WriteMediaFile("/tmp/empty.ogg", {}));
}

}  // namespace
