// Makes the game's music: a looping XM module whose instruments are
// synthesised here and whose patterns are written below. Writes the module
// and a C++ source embedding it; the build runs it into generated/data in
// the build folder.
//
//   make_music OUT.xm OUT.cpp
//
// Orders 0-2 are an intro, 3-5 the calm menu tune, 6-9 the livelier match
// tune (the game starts the menu at order 3 and matches at order 6); after
// order 9 the song loops to order 0.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "embed.h"
#include "synth.h"

namespace {

constexpr int Channels = 16;
constexpr int Rows = 64;
constexpr int PatternCount = 9;

// ---- Instruments -----------------------------------------------------

struct EnvelopePoint {
  int x, y;
};

struct Instrument {
  std::string name;
  std::vector<int16_t> frames;
  bool sixteenBit = true;
  int loopStart = 0, loopLength = 0;  // frames; 0 = no loop
  int volume = 64;
  int pan = 128;
  int relativeNote = 0, finetune = 0;
  std::vector<EnvelopePoint> envelope;  // volume envelope, empty = off
  int sustainPoint = -1;
  int fadeOut = 0;
  int vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

uint32_t noiseState = 0x2545F491u;
double noise() { return xorshiftNoise(noiseState); }

int16_t clip(double v) {
  double s = std::round(v * 32767.0);
  return static_cast<int16_t>(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

// Sets relative note and finetune so that note C-4 plays the sample at `rate` Hz.
void tuneToRate(Instrument& ins, double rate) {
  double semitones = 12.0 * std::log2(rate / 8363.0);
  ins.relativeNote = static_cast<int>(std::lround(semitones));
  ins.finetune = static_cast<int>(std::lround((semitones - ins.relativeNote) * 128.0));
  if (ins.finetune > 127) ins.finetune = 127;
  if (ins.finetune < -128) ins.finetune = -128;
}

// One looped cycle of 64 frames from harmonic amplitudes; note C-4 plays middle C.
Instrument cycle(const char* name, const std::vector<double>& harmonics, double level) {
  Instrument ins;
  ins.name = name;
  double peak = 0;
  std::vector<double> wave(64);
  for (int i = 0; i < 64; ++i) {
    for (size_t h = 0; h < harmonics.size(); ++h) wave[i] += harmonics[h] * std::sin(2 * Pi * (h + 1) * i / 64.0);
    peak = std::fmax(peak, std::fabs(wave[i]));
  }
  for (double v : wave) ins.frames.push_back(clip(v / peak * level));
  ins.loopLength = 64;
  ins.relativeNote = 12;
  return ins;
}

Instrument kick() {
  Instrument ins;
  ins.name = "kick";
  const double rate = 22050;
  double phase = 0;
  for (int i = 0; i < 7000; ++i) {
    double t = i / rate;
    double f = 48 + 110 * std::exp(-t * 28);
    phase += 2 * Pi * f / rate;
    double click = i < 60 ? noise() * 0.3 * (1 - i / 60.0) : 0;
    ins.frames.push_back(clip((std::sin(phase) * std::exp(-t * 9) + click) * 0.95));
  }
  tuneToRate(ins, rate);
  return ins;
}

Instrument snare() {
  Instrument ins;
  ins.name = "snare";
  const double rate = 22050;
  double low = 0;
  for (int i = 0; i < 5000; ++i) {
    double t = i / rate;
    double n = noise();
    low += (n - low) * 0.45;
    double tone = std::sin(2 * Pi * 185 * t) * std::exp(-t * 30) * 0.5;
    ins.frames.push_back(clip((tone + (n - low * 0.5) * std::exp(-t * 16) * 0.6) * 0.9));
  }
  tuneToRate(ins, rate);
  ins.volume = 50;
  return ins;
}

Instrument clap() {
  Instrument ins;
  ins.name = "clap";
  const double rate = 22050;
  double band = 0, prev = 0;
  for (int i = 0; i < 4500; ++i) {
    double t = i / rate;
    double n = noise();
    band += (n - band) * 0.35;
    double hp = band - prev;
    prev = band;
    double bursts = 0;
    for (int b = 0; b < 3; ++b) {
      double tb = t - b * 0.011;
      if (tb >= 0) bursts += std::exp(-tb * 180);
    }
    double tail = std::exp(-t * 14) * 0.5;
    ins.frames.push_back(clip(hp * 2.2 * (bursts + tail)));
  }
  tuneToRate(ins, rate);
  ins.volume = 46;
  ins.pan = 150;
  return ins;
}

// Hi-hats, shaker and cymbal: high-passed noise stored as 8-bit.
Instrument metal(const char* name, double seconds, double decay, double rate, int volume, int pan) {
  Instrument ins;
  ins.name = name;
  ins.sixteenBit = false;
  double prev = 0, prevOut = 0;
  int count = static_cast<int>(seconds * rate);
  for (int i = 0; i < count; ++i) {
    double t = i / rate;
    double n = noise();
    double hp = 0.6 * (prevOut + n - prev);
    prev = n;
    prevOut = hp;
    double ring = std::sin(2 * Pi * 5400 * t) * 0.15 + std::sin(2 * Pi * 7900 * t) * 0.1;
    ins.frames.push_back(clip((hp * 1.3 + ring) * std::exp(-t * decay) * 0.8));
  }
  tuneToRate(ins, rate);
  ins.volume = volume;
  ins.pan = pan;
  return ins;
}

Instrument tom() {
  Instrument ins;
  ins.name = "tom";
  const double rate = 22050;
  double phase = 0;
  for (int i = 0; i < 4400; ++i) {
    double t = i / rate;
    phase += 2 * Pi * (95 + 60 * std::exp(-t * 20)) / rate;
    ins.frames.push_back(clip((std::sin(phase) + noise() * 0.08) * std::exp(-t * 11) * 0.9));
  }
  tuneToRate(ins, rate);
  ins.volume = 54;
  return ins;
}

Instrument pad() {
  // 128 and 129 cycles in one loop: a slow chorus between two soft saws.
  Instrument ins;
  ins.name = "warm pad";
  const int n = 8192;
  std::vector<double> wave(n);
  double peak = 0;
  for (int i = 0; i < n; ++i) {
    double x = static_cast<double>(i) / n;
    for (int h = 1; h <= 6; ++h) {
      double a = 1.0 / (h * h * 0.8 + 0.2);
      wave[i] += a * (std::sin(2 * Pi * h * 128 * x) + std::sin(2 * Pi * h * 129 * x + h));
    }
    wave[i] += 0.5 * std::sin(2 * Pi * 64 * x);
    peak = std::fmax(peak, std::fabs(wave[i]));
  }
  for (double v : wave) ins.frames.push_back(clip(v / peak * 0.8));
  ins.loopLength = n;
  ins.relativeNote = 12;
  ins.volume = 30;
  ins.envelope = {{0, 0}, {24, 50}, {64, 40}, {200, 34}};
  ins.sustainPoint = 3;
  ins.fadeOut = 400;
  return ins;
}

Instrument bell() {
  // Struck bar: a few inharmonic partials decaying at their own rates.
  Instrument ins;
  ins.name = "bell";
  const double rate = 8363.0 * 2;
  const double f = rate / 64.0;
  const double partials[][3] = {{1.0, 1.0, 3.2}, {2.0, 0.35, 5.0}, {3.93, 0.25, 9.0}, {9.7, 0.08, 18.0}};
  for (int i = 0; i < 9000; ++i) {
    double t = i / rate;
    double v = 0;
    for (const auto& p : partials) v += p[1] * std::sin(2 * Pi * f * p[0] * t) * std::exp(-t * p[2]);
    double attack = i < 40 ? i / 40.0 : 1.0;
    ins.frames.push_back(clip(v * attack * 0.6));
  }
  ins.relativeNote = 12;
  ins.volume = 40;
  return ins;
}

Instrument pluck() {
  // Plucked string: a noise burst through a damped delay line of one period.
  Instrument ins;
  ins.name = "pluck";
  const int period = 64;
  std::vector<double> line(period);
  for (double& v : line) v = noise();
  double peak = 0;
  std::vector<double> out;
  for (int i = 0; i < 6000; ++i) {
    int a = i % period, b = (i + 1) % period;
    double v = line[a];
    line[a] = 0.497 * (line[a] + line[b]);
    out.push_back(v);
    peak = std::fmax(peak, std::fabs(v));
  }
  for (double v : out) ins.frames.push_back(clip(v / peak * 0.7));
  ins.relativeNote = 12;
  ins.volume = 40;
  ins.pan = 96;
  return ins;
}

std::vector<Instrument> makeInstruments() {
  std::vector<Instrument> list;
  list.push_back(kick());                                                   // 1
  list.push_back(snare());                                                  // 2
  list.push_back(clap());                                                   // 3
  list.push_back(metal("closed hat", 0.07, 60, 32000, 30, 170));             // 4
  list.push_back(metal("open hat", 0.35, 9, 32000, 26, 170));                // 5
  list.push_back(metal("cymbal", 1.1, 3.2, 22050, 30, 100));                 // 6
  list.push_back(tom());                                                    // 7
  list.push_back(metal("shaker", 0.09, 35, 22050, 20, 80));                  // 8
  Instrument bass = cycle("round bass", {1.0, 0.55, 0.3, 0.18, 0.1, 0.06}, 0.9);
  bass.volume = 52;
  bass.envelope = {{0, 64}, {6, 50}, {40, 40}};
  bass.sustainPoint = 2;
  bass.fadeOut = 2500;
  list.push_back(bass);                                                     // 9
  list.push_back(pad());                                                    // 10
  Instrument lead = cycle("bright lead", {1.0, 0.2, 0.45, 0.1, 0.25, 0.05, 0.12}, 0.85);
  lead.volume = 40;
  lead.envelope = {{0, 64}, {5, 54}, {40, 46}};
  lead.sustainPoint = 2;
  lead.fadeOut = 1200;
  lead.vibratoType = 0;
  lead.vibratoSweep = 30;
  lead.vibratoDepth = 4;
  lead.vibratoRate = 12;
  list.push_back(lead);                                                     // 11
  list.push_back(bell());                                                   // 12
  Instrument stab = cycle("stab", {1.0, 0.5, 0.33, 0.25, 0.2, 0.16, 0.14, 0.12}, 0.8);
  stab.volume = 34;
  stab.envelope = {{0, 64}, {6, 26}, {16, 0}};
  stab.pan = 160;
  list.push_back(stab);                                                     // 13
  Instrument organ = cycle("organ", {1.0, 0.7, 0.4, 0.35, 0.0, 0.2, 0.0, 0.15}, 0.8);
  organ.volume = 30;
  organ.envelope = {{0, 0}, {3, 48}, {12, 44}};
  organ.sustainPoint = 2;
  organ.fadeOut = 900;
  organ.pan = 90;
  list.push_back(organ);                                                    // 14
  list.push_back(pluck());                                                  // 15
  return list;
}

enum InstrumentId {
  Kick = 1, Snare, Clap, ClosedHat, OpenHat, Cymbal, Tom, Shaker, Bass, Pad, Lead, Bell, Stab, Organ, Pluck
};

// ---- Patterns --------------------------------------------------------

struct Cell {
  uint8_t note, instrument, volume, effect, parameter;
};
struct Pattern {
  Cell cells[Rows][Channels];
};
Pattern patterns[PatternCount];

enum ChannelId {
  KickCh, SnareCh, HatCh, OpenHatCh, BassCh, PadCh1, PadCh2, PadCh3, LeadCh, EchoCh, BellCh, StabCh, TomCh,
  CymbalCh, OrganCh, ShakerCh
};

constexpr uint8_t KeyOff = 97;

// "C-4" style names: note letter, optional '#', octave digit. 0-based note + 1.
int noteNumber(const std::string& name) {
  static const int letters[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int semitone = letters[name[0] - 'A'];
  size_t at = 1;
  if (name[at] == '#') {
    semitone += 1;
    ++at;
  }
  int octave = name[at] - '0';
  return octave * 12 + semitone + 1;
}

void put(int pattern, int channel, int row, int note, int instrument, int volume = 0, int effect = 0,
         int parameter = 0) {
  Cell& c = patterns[pattern].cells[row][channel];
  c = Cell{static_cast<uint8_t>(note), static_cast<uint8_t>(instrument), static_cast<uint8_t>(volume),
           static_cast<uint8_t>(effect), static_cast<uint8_t>(parameter)};
}

// A line of 16 tokens per bar from `startRow`: a note name, "-" key off, "." nothing.
void melody(int pattern, int channel, int startRow, int instrument, const char* line, int volume = 0,
            int transpose = 0) {
  std::string token;
  int row = startRow;
  for (const char* p = line;; ++p) {
    if (*p == ' ' || *p == '|' || *p == 0) {
      if (!token.empty()) {
        if (row < Rows) {
          if (token == "-") put(pattern, channel, row, KeyOff, 0);
          else if (token != ".") put(pattern, channel, row, noteNumber(token) + transpose, instrument, volume);
        }
        ++row;
        token.clear();
      }
      if (*p == 0) break;
    } else {
      token += *p;
    }
  }
}

// Drum hits from a string of 16 characters per bar: 'x' full, 'o' soft.
void drums(int pattern, int channel, int instrument, const char* hits, int soft = 0x28) {
  for (int row = 0; row < Rows && hits[row % std::strlen(hits)]; ++row) {
    char h = hits[row % std::strlen(hits)];
    if (h == 'x') put(pattern, channel, row, noteNumber("C4"), instrument);
    if (h == 'o') put(pattern, channel, row, noteNumber("C4"), instrument, 0x10 + soft);
  }
}

struct Chord {
  const char* root;   // bass note
  const char* tones[3];
};
const Chord C = {"C3", {"C4", "E4", "G4"}};
const Chord Am = {"A2", {"A3", "C4", "E4"}};
const Chord F = {"F2", {"F3", "A3", "C4"}};
const Chord G = {"G2", {"G3", "B3", "D4"}};
const Chord Em = {"E2", {"E3", "G3", "B3"}};
const Chord Dm = {"D3", {"D4", "F4", "A4"}};

// Held pad chords, one per bar, spread left, right and centre.
void pads(int pattern, const Chord* bars[4], int volume) {
  const int pans[3] = {0xC4, 0xCC, 0xC8};
  for (int bar = 0; bar < 4; ++bar)
    for (int v = 0; v < 3; ++v) {
      put(pattern, PadCh1 + v, bar * 16, noteNumber(bars[bar]->tones[v]), Pad, pans[v]);
      (void)volume;
    }
}

// Bass: `style` 0 = roots on beats 1 and 3, 1 = driving eighths with octave jumps.
void bassLine(int pattern, const Chord* bars[4], int style) {
  for (int bar = 0; bar < 4; ++bar) {
    int root = noteNumber(bars[bar]->root);
    int r = bar * 16;
    if (style == 0) {
      put(pattern, BassCh, r, root, Bass);
      put(pattern, BassCh, r + 6, KeyOff, 0);
      put(pattern, BassCh, r + 8, root + 7, Bass, 0x30);
      put(pattern, BassCh, r + 14, KeyOff, 0);
    } else {
      const int steps[8] = {0, 0, 12, 0, 0, 12, 7, 10};
      for (int i = 0; i < 8; ++i) {
        put(pattern, BassCh, r + 2 * i, root + steps[i], Bass, i % 2 ? 0x38 : 0);
        put(pattern, BassCh, r + 2 * i + 1, KeyOff, 0);
      }
    }
  }
}

// An echo of channel `from` on EchoCh, `delay` rows later and quieter.
void echo(int pattern, int delay, int volume) {
  for (int row = 0; row + delay < Rows; ++row) {
    const Cell& c = patterns[pattern].cells[row][LeadCh];
    if (c.note != 0) put(pattern, EchoCh, row + delay, c.note, c.instrument ? c.instrument : 0, c.note == KeyOff ? 0 : volume);
  }
}

// Broken chord on the bell or pluck: the three tones and the octave, up and down.
void arpeggio(int pattern, int channel, int instrument, const Chord* bars[4], int every, int volume) {
  const int order[8] = {0, 1, 2, 3, 2, 1, 0, 2};
  for (int bar = 0; bar < 4; ++bar)
    for (int i = 0; i * every < 16; ++i) {
      int step = order[i % 8];
      int note = step == 3 ? noteNumber(bars[bar]->tones[0]) + 12 : noteNumber(bars[bar]->tones[step]);
      put(pattern, channel, bar * 16 + i * every, note + 12, instrument, volume);
    }
}

void compose() {
  const Chord* home[4] = {&C, &Am, &F, &G};
  const Chord* turn[4] = {&F, &G, &Em, &Am};
  const Chord* fight[4] = {&Am, &F, &C, &G};
  const Chord* lift[4] = {&F, &G, &Am, &Am};
  const Chord* intro2[4] = {&F, &G, &C, &G};

  // 0: intro, pads and a slow bell.
  pads(0, home, 0);
  arpeggio(0, BellCh, Bell, home, 4, 0x24);
  put(0, CymbalCh, 0, noteNumber("C4"), Cymbal, 0x20);
  // 1: the bass and a shaker join.
  pads(1, home, 0);
  bassLine(1, home, 0);
  arpeggio(1, BellCh, Bell, home, 2, 0x22);
  drums(1, ShakerCh, Shaker, "..o...o...o...o.", 0x18);
  // 2: organ melody over a turn toward the menu tune.
  pads(2, intro2, 0);
  bassLine(2, intro2, 0);
  drums(2, ShakerCh, Shaker, "..o...o...o...oo", 0x18);
  drums(2, KickCh, Kick, "o.......o.......", 0x20);
  melody(2, OrganCh, 0, Organ,
         "A4 . . . G4 . . . F4 . . . E4 . . . "
         "D4 . . . G4 . . . B4 . . . D5 . . . "
         "C5 . . . . . B4 . C5 . . . E5 . . . "
         "D5 . . . . . . . B4 . . . - . . .");

  // 3-5: the menu tune: calm, bell melody, soft beat.
  for (int p = 3; p <= 5; ++p) {
    const Chord** bars = p == 5 ? turn : home;
    pads(p, bars, 0);
    bassLine(p, bars, 0);
    drums(p, KickCh, Kick, "x.......o.......", 0x24);
    drums(p, SnareCh, Clap, "........o.......", 0x20);
    drums(p, HatCh, ClosedHat, "..o...o...o...o.", 0x1C);
    drums(p, ShakerCh, Shaker, "o.o.o.o.o.o.o.o.", 0x14);
  }
  melody(3, BellCh, 0, Bell,
         "E5 . G5 . C6 . G5 . E5 . D5 . C5 . . . "
         "C5 . E5 . A5 . G5 . E5 . . . D5 . . . "
         "F5 . A5 . C6 . A5 . G5 . F5 . E5 . . . "
         "D5 . G5 . B5 . A5 . G5 . . . . . . .");
  melody(4, BellCh, 0, Bell,
         "G5 . E5 . G5 . C6 . D6 . C6 . G5 . . . "
         "A5 . E5 . A5 . C6 . B5 . A5 . E5 . . . "
         "F5 . A5 . C6 . F6 . E6 . C6 . A5 . . . "
         "B5 . D6 . G6 . F6 . D6 . B5 . G5 . . .");
  melody(4, OrganCh, 0, Organ,
         "C4 . . . . . . . B3 . . . . . . . "
         "A3 . . . . . . . C4 . . . . . . . "
         "A3 . . . . . . . C4 . . . . . . . "
         "B3 . . . . . . . D4 . . . - . . .");
  melody(5, BellCh, 0, Bell,
         "A5 . C6 . F6 . C6 . A5 . C6 . . . . . "
         "B5 . D6 . G6 . D6 . B5 . D6 . . . . . "
         "G5 . B5 . E6 . B5 . G5 . B5 . . . . . "
         "A5 . C6 . E6 . . . A5 . . . E5 . . .");
  arpeggio(5, StabCh + 0, Pluck, turn, 2, 0x20);

  // 6-8: the match tune: four on the floor, driving bass, lead and echo.
  for (int p = 6; p <= 8; ++p) {
    const Chord** bars = p == 8 ? lift : fight;
    pads(p, bars, 0);
    bassLine(p, bars, 1);
    drums(p, KickCh, Kick, p == 8 ? "x.......x.......x.......x.......x.......x.......x.x.x.x.xxxxxxxx"
                                  : "x...x...x...x...");
    drums(p, SnareCh, Snare, p == 8 ? "....x.......x.......x.......x.......x.......x.......o.o.o.o.xxxx"
                                    : "....x.......x...");
    drums(p, HatCh, ClosedHat, "o.x.o.x.o.x.o.x.", 0x20);
    drums(p, OpenHatCh, OpenHat, "......x.......x.", 0x24);
    drums(p, ShakerCh, Shaker, "oooooooooooooooo", 0x14);
    put(p, CymbalCh, 0, noteNumber("C4"), Cymbal);
    // Off-beat stabs of the chord's top tone, with a quick arpeggio ripple.
    for (int bar = 0; bar < 4; ++bar)
      for (int beat = 0; beat < 4; ++beat)
        put(p, StabCh, bar * 16 + beat * 4 + 2, noteNumber(bars[bar]->tones[0]) + 12, Stab, 0, 0x00, 0x37);
  }
  melody(6, LeadCh, 0, Lead,
         "A4 . A4 C5 . A4 G4 . E4 . G4 . A4 . . . "
         "F4 . F4 A4 . F4 E4 . C4 . E4 . F4 . - . "
         "E4 . G4 . C5 . B4 . C5 . D5 . E5 . . . "
         "D5 . C5 . B4 . G4 . A4 . B4 . G4 . - .");
  melody(7, LeadCh, 0, Lead,
         "E5 . E5 D5 C5 . D5 . E5 . . . A4 . . . "
         "F5 . F5 E5 D5 . C5 . A4 . . . C5 . - . "
         "G5 . G5 F5 E5 . D5 . C5 . E5 . G5 . . . "
         "B5 . A5 . G5 . F5 . D5 . E5 . D5 . - .");
  for (int row = 0; row < Rows; row += 16) put(7, LeadCh, row + 1, 0, 0, 0, 4, 0x33);
  melody(8, LeadCh, 0, Lead,
         "C5 . . . . . A4 . F4 . . . A4 . C5 . "
         "D5 . . . . . B4 . G4 . . . B4 . D5 . "
         "E5 . . . . . . . . . . . . . . . "
         "E5 . D5 . C5 . B4 . A4 . G#4 . - . . .");
  melody(8, TomCh, 48, Tom, "C4 . A3 . F3 . C3 . . . . . C4 A3 F3 C3", 0x38);
  for (int p = 6; p <= 8; ++p) echo(p, 3, 0x1C);
  melody(7, OrganCh, 0, Organ,
         "A3 . . . . . . . . . . . . . . . "
         "A3 . . . . . . . . . . . . . . . "
         "G3 . . . . . . . . . . . . . . . "
         "G3 . . . . . . . B3 . . . - . . .");
}

// ---- XM writing ------------------------------------------------------

void put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

std::vector<uint8_t> packPattern(const Pattern& pattern) {
  std::vector<uint8_t> out;
  for (int row = 0; row < Rows; ++row)
    for (int ch = 0; ch < Channels; ++ch) {
      const Cell& c = pattern.cells[row][ch];
      const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.parameter};
      uint8_t mask = 0x80;
      for (int f = 0; f < 5; ++f)
        if (fields[f]) mask |= static_cast<uint8_t>(1 << f);
      out.push_back(mask);
      for (int f = 0; f < 5; ++f)
        if (fields[f]) out.push_back(fields[f]);
    }
  return out;
}

void writeInstrument(std::vector<uint8_t>& out, const Instrument& ins) {
  put32(out, 263);
  putText(out, ins.name, 22);
  out.push_back(0);
  put16(out, 1);
  put32(out, 40);
  for (int i = 0; i < 96; ++i) out.push_back(0);
  for (int i = 0; i < 12; ++i) {
    bool has = i < static_cast<int>(ins.envelope.size());
    put16(out, has ? ins.envelope[i].x : 0);
    put16(out, has ? ins.envelope[i].y : 0);
  }
  for (int i = 0; i < 12; ++i) {
    put16(out, i == 0 ? 0 : 10);
    put16(out, 32);
  }
  out.push_back(static_cast<uint8_t>(ins.envelope.size()));
  out.push_back(2);
  out.push_back(static_cast<uint8_t>(ins.sustainPoint < 0 ? 0 : ins.sustainPoint));
  out.push_back(0);
  out.push_back(0);
  out.push_back(0);
  out.push_back(0);
  out.push_back(0);
  uint8_t type = ins.envelope.empty() ? 0 : 1;
  if (ins.sustainPoint >= 0) type |= 2;
  out.push_back(type);
  out.push_back(0);
  out.push_back(static_cast<uint8_t>(ins.vibratoType));
  out.push_back(static_cast<uint8_t>(ins.vibratoSweep));
  out.push_back(static_cast<uint8_t>(ins.vibratoDepth));
  out.push_back(static_cast<uint8_t>(ins.vibratoRate));
  put16(out, ins.fadeOut);
  for (int i = 0; i < 22; ++i) out.push_back(0);

  int bytesPerFrame = ins.sixteenBit ? 2 : 1;
  put32(out, static_cast<uint32_t>(ins.frames.size() * bytesPerFrame));
  put32(out, static_cast<uint32_t>(ins.loopStart * bytesPerFrame));
  put32(out, static_cast<uint32_t>(ins.loopLength * bytesPerFrame));
  out.push_back(static_cast<uint8_t>(ins.volume));
  out.push_back(static_cast<uint8_t>(static_cast<int8_t>(ins.finetune)));
  out.push_back(static_cast<uint8_t>((ins.loopLength ? 1 : 0) | (ins.sixteenBit ? 0x10 : 0)));
  out.push_back(static_cast<uint8_t>(ins.pan));
  out.push_back(static_cast<uint8_t>(static_cast<int8_t>(ins.relativeNote)));
  out.push_back(0);
  putText(out, ins.name, 22);
  int previous = 0;
  for (int16_t frame : ins.frames) {
    int value = ins.sixteenBit ? frame : frame >> 8;
    int delta = value - previous;
    previous = value;
    if (ins.sixteenBit) put16(out, delta & 0xFFFF);
    else out.push_back(static_cast<uint8_t>(delta & 0xFF));
  }
}

std::vector<uint8_t> buildModule() {
  const uint8_t orders[10] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 8};
  std::vector<Instrument> instruments = makeInstruments();
  compose();
  std::vector<uint8_t> out;
  putText(out, "Extended Module: ", 17);
  putText(out, "Tumblefolk", 20);
  out.push_back(0x1A);
  putText(out, "make_music", 20);
  put16(out, 0x0104);
  put32(out, 276);
  put16(out, 10);          // song length
  put16(out, 0);           // restart position
  put16(out, Channels);
  put16(out, PatternCount);
  put16(out, static_cast<int>(instruments.size()));
  put16(out, 1);           // linear frequency table
  put16(out, 8);           // speed
  put16(out, 160);         // BPM
  for (int i = 0; i < 256; ++i) out.push_back(i < 10 ? orders[i] : 0);
  for (const Pattern& pattern : patterns) {
    std::vector<uint8_t> packed = packPattern(pattern);
    put32(out, 9);
    out.push_back(0);
    put16(out, Rows);
    put16(out, static_cast<int>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
  }
  for (const Instrument& ins : instruments) writeInstrument(out, ins);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_music OUT.xm OUT.cpp\n");
    return 2;
  }
  std::vector<uint8_t> module = buildModule();
  FILE* xm = std::fopen(argv[1], "wb");
  if (!xm || std::fwrite(module.data(), 1, module.size(), xm) != module.size() || std::fclose(xm) != 0) {
    std::fprintf(stderr, "make_music: cannot write %s\n", argv[1]);
    return 1;
  }
  FILE* source = std::fopen(argv[2], "w");
  if (!source) {
    std::fprintf(stderr, "make_music: cannot write %s\n", argv[2]);
    return 1;
  }
  std::fprintf(source, "// Made by tools/make_music from data/music.xm; do not edit.\n");
  std::fprintf(source, "#include \"data/music_module.h\"\n\n");
  bool ok = writeByteArraySource(source, "musicModule", module);
  std::fprintf(source, "const size_t musicModuleSize = sizeof musicModule;\n");
  if (std::fclose(source) != 0 || !ok) return 1;
  std::printf("%zu bytes\n", module.size());
  return 0;
}
