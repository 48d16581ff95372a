// Our XM player against libxmp (in its FastTracker 2 mode) on our module, a
// fixture, and the fetched Debian modules that use only what the player
// plays: the same order/row/tick timeline tick by tick, and the same volumes
// and pitches per channel within small tolerances. libxmp is loaded at run
// time and only here; without it the tests are skipped.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/module_reader.h"
#include "audio/xm_player.h"
#include "data/music_module.h"
#include "tests/audio_xm_fixture.h"
#include "tests/command_runner.h"
#include "tests/fetched_modules.h"

namespace {

// libxmp 4's public structures, as its ABI lays them out.
struct XmpEvent {
  unsigned char note, instrument, volume, effect, parameter, effect2, parameter2, flag;
};
struct XmpChannelInfo {
  unsigned int period;  // Amiga-scale period x 4096
  unsigned int position;
  short pitchbend;
  unsigned char note, instrument, sample, volume, pan, reserved;
  XmpEvent event;
};
struct XmpFrameInfo {
  int pos, pattern, row, numRows, frame, speed, bpm, time, totalTime, frameTime;
  void* buffer;
  int bufferSize, totalSize, volume, loopCount, virtChannels, virtUsed, sequence;
  XmpChannelInfo channels[64];
};
constexpr int XmpPlayerMode = 11, XmpModeFt2 = 8;

struct Libxmp {
  void* library = nullptr;
  char* (*createContext)();
  int (*loadFromMemory)(char*, const void*, long);
  int (*startPlayer)(char*, int, int);
  int (*setPlayer)(char*, int, int);
  int (*playFrame)(char*);
  void (*frameInfo)(char*, XmpFrameInfo*);
  void (*endPlayer)(char*);
  void (*releaseModule)(char*);
  void (*freeContext)(char*);

  bool open() {
    library = dlopen("libxmp.so.4", RTLD_NOW);
    if (!library) return false;
    return find(createContext, "xmp_create_context") && find(loadFromMemory, "xmp_load_module_from_memory") &&
           find(startPlayer, "xmp_start_player") && find(setPlayer, "xmp_set_player") &&
           find(playFrame, "xmp_play_frame") && find(frameInfo, "xmp_get_frame_info") &&
           find(endPlayer, "xmp_end_player") && find(releaseModule, "xmp_release_module") &&
           find(freeContext, "xmp_free_context");
  }
  template <typename F>
  bool find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
  }
};

double cents(double a, double b) { return 1200.0 * std::log2(a / b); }

// Plays `bytes` for `ticks` ticks on both players and compares them.
void compareWithLibxmp(Libxmp& xmp, const uint8_t* bytes, size_t size, int ticks, const std::string& label = "") {
  char* context = xmp.createContext();
  ASSERT_EQ(xmp.loadFromMemory(context, bytes, static_cast<long>(size)), 0);
  ASSERT_EQ(xmp.startPlayer(context, 44100, 0), 0);
  xmp.setPlayer(context, XmpPlayerMode, XmpModeFt2);

  resetMixer(44100);
  installModuleReader(memoryModuleReader(bytes, size));
  Song* song = loadSong("compared.xm");
  ASSERT_NE(song, nullptr);
  startOrder = 0;
  resetSongPlayback(*song);
  static float scratch[2 * 4096];

  int worstVolume = 0;
  double worstCents = 0;
  for (int t = 0; t < ticks; ++t) {
    int order = song->tick == 0 && song->nextOrder >= 0 ? song->nextOrder : song->order;
    int row = song->tick == 0 && song->nextRow >= 0 ? song->nextRow : song->row;
    int tick = song->tick;
    songTick(*song);
    xmp.playFrame(context);
    XmpFrameInfo info;
    xmp.frameInfo(context, &info);
    ASSERT_EQ(order, info.pos) << "tick " << t;
    ASSERT_EQ(row, info.row) << "tick " << t;
    ASSERT_EQ(tick, info.frame) << "tick " << t;
    ASSERT_EQ(song->speed, info.speed) << "tick " << t;
    ASSERT_EQ(song->bpm, info.bpm) << "tick " << t;
    const uint8_t* cells = song->patterns[song->orders[order]].cells;
    for (int c = 0; c < song->channelCount; ++c) {
      const Channel& ch = song->channels[c];
      const XmpChannelInfo& theirs = info.channels[c];
      int ours = ch.voice->sample ? ch.voice->volume : 0;  // 0 .. 127
      int volumeDifference = std::abs(ours - 2 * theirs.volume);
      worstVolume = std::max(worstVolume, volumeDifference);
      EXPECT_LE(volumeDifference, 8) << "tick " << t << " channel " << c << ": ours " << ours << ", theirs "
                                     << int(theirs.volume);
      // FT2 plays the arpeggio's three steps in another order; no pitch
      // comparison on those ticks.
      const uint8_t* cell = cells ? cells + (static_cast<size_t>(row) * song->channelCount + c) * 5 : nullptr;
      bool arpeggio = cell && cell[3] == 0 && cell[4] != 0;
      if (ours == 0 || theirs.volume == 0 || theirs.period == 0 || arpeggio) continue;
      double ourHz = periodFrequency(*song, ch.period, ch.frequencyDelta);
      double theirHz = 3579264.0 * 4096.0 / theirs.period;
      double difference = std::fabs(cents(ourHz, theirHz));
      worstCents = std::max(worstCents, difference);
      EXPECT_LT(difference, 15.0) << "tick " << t << " channel " << c;
    }
    // Voices run on through the tick, and one-shots end, as when heard.
    mixVoices(scratch, song->samplesPerTick);
    if (::testing::Test::HasFailure()) break;
  }
  ::testing::Test::RecordProperty(label + "worstVolumeDifference", worstVolume);
  ::testing::Test::RecordProperty(label + "worstCents", std::to_string(worstCents));
  xmp.endPlayer(context);
  xmp.releaseModule(context);
  xmp.freeContext(context);
  freeSong(song);
}

// What a module's played patterns use, in the order they play: effects (E
// sub-commands as 0xE0 + x), volume-column commands (by high nibble), and
// three ways of its cells that the player reads otherwise than FastTracker 2:
// a key off with a tick (Kxx, x > 0, taken as a key off on tick 0), an
// instrument change without a note (the player takes the new instrument's
// sample volume and pan at once, FT2 those of the sample still playing), and
// arpeggio without the linear flag (played on the linear table only).
constexpr int DelayedKeyOff = 0x114, InstrumentWithoutNote = 0x100, ArpeggioOnAmigaTable = 0x200;

struct ModuleFeatures {
  std::set<int> effects;
  std::set<int> volumeCommands;
};

ModuleFeatures featuresOf(const Song& song) {
  ModuleFeatures used;
  std::vector<int> instrument(song.channelCount, 0);
  for (int o = 0; o < song.songLength; ++o) {
    if (song.orders[o] >= song.patternCount) continue;
    const Pattern& pattern = song.patterns[song.orders[o]];
    if (pattern.cells == nullptr) continue;
    for (int k = 0; k < pattern.rows * song.channelCount; ++k) {
      const uint8_t* cell = pattern.cells + 5 * k;
      int n = cell[0], i = cell[1], v = cell[2], e = cell[3], p = cell[4];
      int& current = instrument[k % song.channelCount];
      if (i != 0 && e != 3 && e != 5) {
        if (n == 0 && i != current) used.effects.insert(InstrumentWithoutNote);
        current = i;
      }
      if (e == 0x14 && p != 0) used.effects.insert(DelayedKeyOff);
      else if (e != 0 || p != 0) used.effects.insert(e == 0xE ? 0xE0 + (p >> 4) : e);
      if (v >= 0x60) used.volumeCommands.insert(v >> 4);
    }
  }
  if (!(song.flags & 1) && used.effects.count(0)) used.effects.insert(ArpeggioOnAmigaTable);
  return used;
}

// Every effect and volume-column command the player acts on as FT2 does.
const std::set<int> playedEffects = {0x0, 0x1, 0x2, 0x3, 0x4, 0x9, 0xE2, 0xEC, 0xED, 0xF, 0x14, 0x1B};
const std::set<int> playedVolumeCommands = {0x6, 0x7, 0x8, 0x9, 0xA, 0xB, 0xC, 0xD, 0xE, 0xF};

TEST(AgainstLibxmp, DebianModulesWithOnlyPlayedEffectsAgree) {
  Libxmp xmp;
  if (!xmp.open()) GTEST_SKIP() << "libxmp.so.4 is not installed";
  std::vector<std::string> modules;
  findFetchedXmModules(modules);
  if (modules.empty()) return;
  int compared = 0;
  for (const std::string& path : modules) {
    std::string text = readWholeFile(path);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    resetMixer(44100);
    installModuleReader(memoryModuleReader(bytes.data(), bytes.size()));
    Song* song = loadSong(path.c_str());
    ASSERT_NE(song, nullptr) << path;
    ModuleFeatures used = featuresOf(*song);
    freeSong(song);
    bool played = std::includes(playedEffects.begin(), playedEffects.end(), used.effects.begin(), used.effects.end()) &&
                  std::includes(playedVolumeCommands.begin(), playedVolumeCommands.end(),
                                used.volumeCommands.begin(), used.volumeCommands.end());
    if (!played) continue;
    SCOPED_TRACE(path);
    compareWithLibxmp(xmp, bytes.data(), bytes.size(), 12000, path.substr(path.rfind('/') + 1) + ".");
    ++compared;
  }
  EXPECT_GE(compared, 8);
}

TEST(AgainstLibxmp, OurModulesTimelineVolumesAndPitchesAgree) {
  Libxmp xmp;
  if (!xmp.open()) GTEST_SKIP() << "libxmp.so.4 is not installed";
  // Past the end of the last order and round to the start again.
  compareWithLibxmp(xmp, musicModule, musicModuleSize, 5800);
}

TEST(AgainstLibxmp, EnvelopesSlidesAndPortamentoAgree) {
  Libxmp xmp;
  if (!xmp.open()) GTEST_SKIP() << "libxmp.so.4 is not installed";
  constexpr uint8_t C4 = 49, G4 = 56, C5 = 61, KeyOff = 97;
  XmFixture f(1, 32);
  f.channels = 4;
  XmFixture::Instrument held;
  held.envelope = {{0, 0}, {4, 64}, {10, 40}, {30, 20}, {60, 0}};
  held.sustainPoint = 2;
  held.fadeOut = 1500;
  f.instruments = {XmFixture::Instrument{}, held};
  f.cell(0, 0, 0) = {C4, 2, 0, 0, 0};
  f.cell(0, 12, 0) = {KeyOff, 0, 0, 0, 0};
  f.cell(0, 0, 1) = {G4, 1, 0x30, 0, 0};
  // (0x6x and 0x7x slides also act on tick 0 here, unlike FT2: not compared.)
  for (int row = 1; row < 8; ++row) f.cell(0, row, 1) = {0, 0, 0x82, 4, 0x46};
  f.cell(0, 0, 2) = {C4, 1, 0, 0, 0};
  f.cell(0, 4, 2) = {C5, 0, 0, 3, 0x10};
  for (int row = 5; row < 12; ++row) f.cell(0, row, 2) = {0, 0, 0, 3, 0};
  f.cell(0, 16, 2) = {0, 0, 0, 1, 0x08};
  f.cell(0, 20, 2) = {0, 0, 0, 2, 0x08};
  // Tone portamento from the volume column glides too.
  f.cell(0, 24, 2) = {G4, 0, 0xF2, 0, 0};
  for (int row = 25; row < 28; ++row) f.cell(0, row, 2) = {0, 0, 0xF0, 0, 0};
  f.cell(0, 0, 3) = {C5, 1, 0x20, 0, 0};
  for (int row = 2; row < 10; ++row) f.cell(0, row, 3) = {0, 0, 0x93, 0, 0};
  f.cell(0, 24, 3) = {G4, 1, 0x90 | 4, 0, 0};
  std::vector<uint8_t> bytes = f.build();
  compareWithLibxmp(xmp, bytes.data(), bytes.size(), 32 * f.speed);
}

}  // namespace
