// Small generated clips for the sound and movie tests.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "media_writer.h"
#include "support/headless.h"

namespace clips {

// A quiet sine tone of the given length.
inline PcmSamples Tone(int ms, int rate = 22050, int channels = 1) {
  PcmSamples pcm;
  pcm.sampleRate = rate;
  pcm.channels = channels;
  const int frames = rate * ms / 1000;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      pcm.samples.push_back(static_cast<int16_t>(6000 * std::sin(i * 0.06)));
  return pcm;
}

inline std::string AsString(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

// Writes bytes under the headless game folder; returns the game path ('\').
inline std::string Put(const std::string& relPath, const std::vector<unsigned char>& bytes) {
  headless::WriteGameFile(relPath, AsString(bytes));
  std::string game = relPath;
  for (char& c : game)
    if (c == '/') c = '\\';
  return game;
}

inline std::string ReadLog() {
  std::ifstream in(headless::GameFolder() + "/Log.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace clips
