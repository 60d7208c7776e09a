// Fuzz target: movie and sound files as a user might drop them into the game
// folder, damaged anywhere. The input edits one of three good generated
// files (or stands for the file itself), so the mutations reach deep into
// the Ogg, Theora, Vorbis and WAV decoding rather than dying at the header.
//
// Input: byte 0 picks the base (movie with sound, Ogg Vorbis, WAV, or the
// input itself); bytes 1-2 cut the file to that fraction of 65535; the rest
// are 3-byte edits: a 16-bit offset (scaled to the file) and a byte to XOR.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media_writer.h"
#include "platform/kit.h"

namespace {

std::vector<unsigned char> g_file;
std::string g_folder;
std::vector<unsigned char> g_bases[3];

int ServeFile(const char*, std::vector<unsigned char>& out) {
  out = g_file;
  return 0;
}

PcmSamples Tone(int ms) {
  PcmSamples pcm;
  pcm.sampleRate = 11025;
  pcm.channels = 1;
  for (int i = 0; i < pcm.sampleRate * ms / 1000; ++i)
    pcm.samples.push_back(static_cast<int16_t>((i * 97) % 4000 - 2000));
  return pcm;
}

void Start() {
  char dir[] = "/tmp/hzfuzz-media-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  g_folder = dir;
  std::atexit([] {
    ShutdownKit();
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
  });
  SetGameFolder(dir);
  SetHeadlessMode(1);
  if (InitializeKit() != 0) std::abort();
  SetKitFileReader(ServeFile);

  const PcmSamples track = Tone(400);
  TheoraMovieSpec spec;
  spec.width = 24;
  spec.height = 20;
  spec.frameCount = 6;
  spec.fpsNumerator = 10;
  spec.sound = &track;
  spec.frames = [](int f, unsigned char* rgb) {
    for (int i = 0; i < 24 * 20 * 3; ++i) rgb[i] = static_cast<unsigned char>(i * 7 + f * 40);
  };
  g_bases[0] = EncodeOggTheora(spec);
  g_bases[1] = EncodeOggVorbis(Tone(300));
  g_bases[2] = EncodeWav(Tone(100));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (Start(), true);
  (void)started;
  if (size < 3) return 0;
  const int base = data[0] % 4;
  g_file = base < 3 ? g_bases[base] : std::vector<unsigned char>(data + 3, data + size);
  const size_t keep = g_file.size() * ((data[1] << 8) | data[2]) / 65535;
  if (base < 3) {
    g_file.resize(std::max<size_t>(keep, 1));
    for (size_t i = 3; i + 2 < size && !g_file.empty(); i += 3) {
      const size_t at = ((data[i] << 8) | data[i + 1]) * g_file.size() / 65536;
      g_file[at] ^= data[i + 2];
    }
  }

  const int movie = LoadImageFile("movie.wmv");
  if (movie != -1) {
    PlayImageMovie(movie, (data[0] & 4) ? PLAY_LOOP : PLAY_ONCE, 0);
    for (int step = 0; step < 12; ++step) {
      DrawImageStretched(0, 0, 100, 80, movie, 0);
      if (step == 5) PauseImageMovie(movie, 0);
      if (step == 6) PlayImageMovie(movie, PLAY_ONCE, 0);
      WaitMilliseconds(130);
      IsImageMoviePlaying(movie);
    }
    ReleaseImage(movie);
  }
  const int sound = LoadSoundFile("se.ogg", 3, -1);
  if (sound != -1) {
    StartSoundPlayback(sound, PLAY_ONCE, 1);
    ReleaseSound(sound);
  }
  PlayFileAsCurrentSound("bgm.ogg", PLAY_LOOP);
  StopCurrentSound();
  return 0;
}
