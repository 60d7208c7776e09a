// Our own synthesis for the music and sound effects, and the two movies.
// Every id gets its own tune or sound from a fixed seed, so the files are
// the same bytes on every run.
#include "tools/asset_gen/asset_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/media_writer/media_writer.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

void AddTone(std::vector<double>& out, int start, int length, double hz, double level, bool soft) {
  for (int i = 0; i < length && start + i < int(out.size()); ++i) {
    double t = double(i) / kRate;
    double env = std::min(1.0, i / (0.01 * kRate)) * std::exp(-3.0 * i / length);
    double s = std::sin(2 * kPi * hz * t);
    if (!soft) s += 0.3 * std::sin(4 * kPi * hz * t) + 0.15 * std::sin(6 * kPi * hz * t);
    out[size_t(start + i)] += level * env * s;
  }
}

PcmSamples ToPcm(const std::vector<double>& mix) {
  PcmSamples pcm;
  pcm.sampleRate = kRate;
  pcm.channels = 1;
  double peak = 1e-9;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  double gain = 0.7 / peak;
  pcm.samples.reserve(mix.size());
  for (double v : mix) pcm.samples.push_back(int16_t(std::lround(v * gain * 32767)));
  return pcm;
}

}  // namespace

std::vector<unsigned char> MakeMusic(int id) {
  // Four bars of a pentatonic melody over a bass line, in a key and tempo
  // picked from the id: a loop of about four seconds.
  static const int kScale[5] = {0, 2, 4, 7, 9};
  Lcg rng{uint32_t(id) * 2654435761u + 17};
  int key = rng.Below(12) - 9;
  double beatSec = 0.22 + rng.Below(5) * 0.02;
  // A full-length track keeps wandering over the scale for three minutes.
  int beats = gFullLengthAssets ? int(180.0 / beatSec) / 4 * 4 : 16;
  int beatLen = int(beatSec * kRate);
  std::vector<double> mix(size_t(beats * beatLen), 0.0);
  int degree = rng.Below(5);
  for (int b = 0; b < beats; ++b) {
    degree = std::clamp(degree + rng.Below(5) - 2, 0, 9);
    int semis = key + 12 * (degree / 5) + kScale[degree % 5];
    if (rng.Below(6) != 0) AddTone(mix, b * beatLen, beatLen, NoteHz(semis), 0.5, id % 2 == 0);
    if (b % 4 == 0) AddTone(mix, b * beatLen, beatLen * 4, NoteHz(key - 24 + kScale[(b / 4) % 5]), 0.35, true);
  }
  return EncodeOggVorbis(ToPcm(mix), 0.1f);
}

std::vector<unsigned char> MakeSoundEffect(int id) {
  Lcg rng{uint32_t(id) * 40503u + 99};
  int len = int((0.18 + rng.Below(5) * 0.08) * kRate);
  std::vector<double> mix(size_t(len), 0.0);
  double f0 = 300 + rng.Below(900), f1 = 200 + rng.Below(1200);
  double noise = rng.Below(3) == 0 ? 0.6 : 0.05;
  double phase = 0;
  Lcg hiss{uint32_t(id) + 5};
  for (int i = 0; i < len; ++i) {
    double t = double(i) / len;
    double hz = f0 + (f1 - f0) * t;   // a sweep, different for every id
    phase += 2 * kPi * hz / kRate;
    double env = std::min(1.0, i / (0.005 * kRate)) * std::pow(1.0 - t, 2.0);
    double n = (int(hiss.Next() >> 16) - 32768) / 32768.0;
    mix[size_t(i)] = env * (std::sin(phase) * (1 - noise) + n * noise);
  }
  return EncodeOggVorbis(ToPcm(mix), 0.1f);
}

void AddMovies(GenContext& ctx) {
  struct Movie { const char* file; const char* title; int seed; };
  static const Movie kMovies[2] = {{"YZMOPPV.wmv", "オープニング", 3}, {"YZMED.wmv", "エンディング", 8}};
  for (const Movie& m : kMovies) {
    const Movie* mv = &m;
    ctx.Add(m.file, [mv](const std::string& disk) {
      constexpr int kFrames = 45;   // three seconds at 15 frames a second
      // Title card pictures are drawn up front (text drawing is not for the
      // encoder's callback to wait on), then moved per frame.
      Picture card = MakePicture(800, 600, false);
      VerticalGradient(card, Box{0, 0, 800, 600}, SeedColour(uint32_t(mv->seed), 210),
                       SeedColour(uint32_t(mv->seed), 80));
      DrawLabel(card, Box{0, 220, 800, 100}, mv->title, 84, MakeRgba(255, 255, 255), ALIGN_CENTRE,
                MakeRgba(20, 20, 40, 200));
      DrawLabel(card, Box{0, 340, 800, 40}, "ハルカゼ牌遊戯", 32, MakeRgba(255, 255, 255));
      TheoraMovieSpec spec;
      spec.width = 800;
      spec.height = 600;
      spec.frameCount = kFrames;
      spec.quality = 32;
      spec.frames = [&card](int k, unsigned char* rgb) {
        int bandX = k * 700 / (kFrames - 1);
        for (int y = 0; y < 600; ++y)
          for (int x = 0; x < 800; ++x) {
            Rgba c = card.px[size_t(y) * 800 + x];
            bool band = x >= bandX && x < bandX + 100;
            unsigned char* o = rgb + (size_t(y) * 800 + x) * 3;
            o[0] = band ? uint8_t((c.r + 255) / 2) : c.r;
            o[1] = band ? uint8_t((c.g + 255) / 2) : c.g;
            o[2] = band ? uint8_t((c.b + 255) / 2) : c.b;
          }
      };
      std::vector<double> tone(size_t(kRate * 3), 0.0);
      AddTone(tone, 0, kRate * 3, NoteHz(mv->seed - 9), 0.4, true);
      PcmSamples sound = ToPcm(tone);
      spec.sound = &sound;
      WriteBytes(disk, EncodeOggTheora(spec));
    });
  }
}
