// Makes the game's sound-effect recordings, synthesised here.
//
//   make_sounds DIR          writes DIR/<name>.pcm.wav (16-bit mono PCM)
//   make_sounds --embed OUT.cpp A.wav B.wav ...
//                            writes a C++ source embedding the files, in order
//
// tools/make_sounds/make_sounds.sh runs the first and has sox encode the PCM
// files to GSM 6.10 WAVE in data/sounds; the build runs the second on those.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/make_music/embed.h"
#include "tools/make_music/synth.h"

namespace {

uint32_t noiseState = 0x9E3779B9u;
double noise() { return xorshiftNoise(noiseState); }

// Two-pole resonator: rings at `frequency` Hz for about 1/decay seconds.
struct Resonator {
  double a1, a2, gain, y1 = 0, y2 = 0;
  Resonator(double frequency, double bandwidth, double rate) {
    double r = std::exp(-Pi * bandwidth / rate);
    a1 = 2 * r * std::cos(2 * Pi * frequency / rate);
    a2 = -r * r;
    gain = 1 - r;
  }
  double step(double x) {
    double y = gain * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

struct Sound {
  const char* name;
  int rate;
  std::vector<double> samples;
};

void normalise(std::vector<double>& s, double peak) {
  double top = 1e-9;
  for (double v : s) top = std::fmax(top, std::fabs(v));
  for (double& v : s) v *= peak / top;
  // A short fade at the end so the sound never stops on a step.
  for (int i = 0; i < 64 && i < static_cast<int>(s.size()); ++i) s[s.size() - 1 - i] *= i / 64.0;
}

// A limb hitting something: a soft low thud with a little slap on top.
Sound thump() {
  Sound s{"thump", 44100, {}};
  Resonator body(110, 60, s.rate), slap(900, 500, s.rate);
  double phase = 0;
  for (int i = 0; i < 8205; ++i) {
    double t = i / 44100.0;
    phase += 2 * Pi * (70 + 60 * std::exp(-t * 40)) / 44100.0;
    double hit = i < 200 ? noise() * (1 - i / 200.0) : 0;
    s.samples.push_back(std::sin(phase) * std::exp(-t * 22) + body.step(hit) * 6 + slap.step(hit) * 3);
  }
  normalise(s.samples, 0.9);
  return s;
}

// Wood giving way: a first crack, then splintering crackles.
Sound woodBreaking() {
  Sound s{"wood_break", 22050, {}};
  Resonator grain1(420, 80, s.rate), grain2(1150, 160, s.rate), grain3(2600, 400, s.rate);
  for (int i = 0; i < 6166; ++i) {
    double t = i / 22050.0;
    double crack = i < 120 ? noise() * 1.0 : 0;
    double crackle = (noise() > 0.93 ? noise() * 0.9 : 0) * std::exp(-t * 6);
    double x = crack + crackle;
    s.samples.push_back((grain1.step(x) * 4 + grain2.step(x) * 3 + grain3.step(x) * 1.5) * (0.4 + 0.6 * std::exp(-t * 9)));
  }
  normalise(s.samples, 0.9);
  return s;
}

// A heavy foot on the boards: deep thud and a short rumble of the floor.
Sound heavyStep() {
  Sound s{"heavy_step", 44100, {}};
  Resonator floor(62, 18, s.rate), board(180, 60, s.rate);
  double low = 0;
  for (int i = 0; i < 12530; ++i) {
    double t = i / 44100.0;
    double hit = i < 400 ? noise() * (1 - i / 400.0) : 0;
    low += (noise() - low) * 0.01;
    s.samples.push_back(floor.step(hit) * 40 + board.step(hit) * 10 + low * 0.3 * std::exp(-t * 10));
  }
  normalise(s.samples, 0.9);
  return s;
}

// A light knock on a hard surface: two bright resonances that die fast.
Sound lightKnock() {
  Sound s{"knock", 44100, {}};
  Resonator a(820, 90, s.rate), b(1750, 160, s.rate), c(3100, 400, s.rate);
  for (int i = 0; i < 6421; ++i) {
    double hit = i < 40 ? noise() : 0;
    s.samples.push_back(a.step(hit) * 3 + b.step(hit) * 2 + c.step(hit));
  }
  normalise(s.samples, 0.8);
  return s;
}

// A small crowd cheering: many voices on an open vowel, each with its own
// pitch and wobble, over a bed of breath, swelling and fading.
Sound cheer() {
  Sound s{"cheer", 11025, {}};
  const int voices = 14;
  double pitch[voices], phase[voices], wobble[voices], start[voices];
  for (int v = 0; v < voices; ++v) {
    pitch[v] = 180 + 220 * (noise() * 0.5 + 0.5);
    phase[v] = 0;
    wobble[v] = 4 + 3 * noise();
    start[v] = 0.05 * (noise() * 0.5 + 0.5);
  }
  Resonator f1(750, 130, s.rate), f2(1200, 160, s.rate), f3(2500, 300, s.rate);
  for (int i = 0; i < 8721; ++i) {
    double t = i / 11025.0;
    double x = 0;
    for (int v = 0; v < voices; ++v) {
      if (t < start[v]) continue;
      double f = pitch[v] * (1 + 0.04 * std::sin(2 * Pi * wobble[v] * t) + 0.12 * (t - start[v]));
      phase[v] += f / 11025.0;
      phase[v] -= std::floor(phase[v]);
      x += phase[v] * 2 - 1;  // a buzzy source for the vowel filters
    }
    x = x / voices + noise() * 0.35;
    double swell = std::fmin(1.0, t / 0.12) * std::exp(-std::fmax(0.0, t - 0.35) * 3.5);
    s.samples.push_back((f1.step(x) * 3 + f2.step(x) * 2.2 + f3.step(x) * 0.8) * swell);
  }
  normalise(s.samples, 0.85);
  return s;
}

// A thrown box landing: a hollow body ringing at a few low modes.
Sound boxHit() {
  Sound s{"box_hit", 44100, {}};
  Resonator m1(230, 40, s.rate), m2(470, 70, s.rate), m3(960, 140, s.rate), m4(1900, 300, s.rate);
  for (int i = 0; i < 7982; ++i) {
    double hit = i < 90 ? noise() * (1 - i / 90.0) : 0;
    s.samples.push_back(m1.step(hit) * 5 + m2.step(hit) * 4 + m3.step(hit) * 2.5 + m4.step(hit));
  }
  normalise(s.samples, 0.85);
  return s;
}

bool writePcmWave(const std::string& path, const Sound& sound) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
  };
  uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  le(36 + dataBytes, 4);
  std::fwrite("WAVEfmt ", 1, 8, f);
  le(16, 4);
  le(1, 2);
  le(1, 2);
  le(static_cast<uint32_t>(sound.rate), 4);
  le(static_cast<uint32_t>(sound.rate * 2), 4);
  le(2, 2);
  le(16, 2);
  std::fwrite("data", 1, 4, f);
  le(dataBytes, 4);
  for (double v : sound.samples) {
    long s = std::lround(v * 32767.0);
    le(static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(s > 32767 ? 32767 : s < -32768 ? -32768 : s))), 2);
  }
  return std::fclose(f) == 0;
}

int embed(const char* out, int count, char** files) {
  FILE* source = std::fopen(out, "w");
  if (!source) return 1;
  std::fprintf(source, "// Made by tools/make_sounds from data/sounds/*.wav; do not edit.\n");
  std::fprintf(source, "#include \"data/sound_recordings.h\"\n\nnamespace {\n\n");
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> bytes;
    if (!readWholeFile(files[i], bytes)) {
      std::fprintf(stderr, "make_sounds: cannot read %s\n", files[i]);
      return 1;
    }
    std::string name = "recording" + std::to_string(i);
    ok = writeByteArraySource(source, name.c_str(), bytes) && ok;
    std::fprintf(source, "\n");
  }
  std::fprintf(source, "}  // namespace\n\nconst Recording recordings[RecordingCount] = {\n");
  for (int i = 0; i < count; ++i) std::fprintf(source, "    {recording%d, sizeof recording%d},\n", i, i);
  std::fprintf(source, "};\n");
  return std::fclose(source) == 0 && ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--embed") == 0) return embed(argv[2], argc - 3, argv + 3);
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sounds DIR | make_sounds --embed OUT.cpp FILE...\n");
    return 2;
  }
  const Sound sounds[] = {thump(), woodBreaking(), heavyStep(), lightKnock(), cheer(), boxHit()};
  for (const Sound& s : sounds) {
    std::string path = std::string(argv[1]) + "/" + s.name + ".pcm.wav";
    if (!writePcmWave(path, s)) {
      std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
