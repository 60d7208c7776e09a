// Writers for the stand-in sound, music and movie files and for the clips the
// media tests play. Output is deterministic: the same input gives the same
// bytes, so generated assets do not churn between builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Interleaved 16-bit PCM: frameCount * channels samples.
struct PcmSamples {
  int sampleRate = 22050;
  int channels = 1;
  std::vector<int16_t> samples;
};

// Ogg Vorbis from PCM. quality is libvorbis' VBR quality, -0.1 .. 1.0.
// Returns an empty vector when the encoder refuses the format.
std::vector<unsigned char> EncodeOggVorbis(const PcmSamples& pcm, float quality = 0.3f);

// A plain 16-bit PCM RIFF/WAVE file.
std::vector<unsigned char> EncodeWav(const PcmSamples& pcm);

// Fills one frame as packed RGB, 3 bytes a pixel, rows top-down,
// width * height * 3 bytes.
using MovieFrameSource = std::function<void(int frameIndex, unsigned char* rgb)>;

struct TheoraMovieSpec {
  int width = 160;
  int height = 120;
  int fpsNumerator = 15;
  int fpsDenominator = 1;
  int frameCount = 15;
  int quality = 48;              // Theora quality, 0 .. 63
  MovieFrameSource frames;       // required
  const PcmSamples* sound = nullptr;  // optional Vorbis track
  float soundQuality = 0.2f;
};

// Ogg Theora movie (with its Vorbis track when spec.sound is set).
// Returns an empty vector on a bad spec or an encoder failure.
std::vector<unsigned char> EncodeOggTheora(const TheoraMovieSpec& spec);

// Writes bytes to a file on disk (a plain host path, not a game path).
// Returns false when the file cannot be written or bytes is empty.
bool WriteMediaFile(const std::string& path, const std::vector<unsigned char>& bytes);
