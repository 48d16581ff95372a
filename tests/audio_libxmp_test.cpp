// Our XM player against libxmp (in its FastTracker 2 mode) on our module:
// the same order/row/tick timeline tick by tick, and the same volumes and
// pitches per channel within small tolerances. libxmp is loaded at run time
// and only here; without it the test is skipped.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>

#include "audio/mixer.h"
#include "audio/module_reader.h"
#include "audio/xm_player.h"
#include "data/music_module.h"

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

TEST(AgainstLibxmp, OurModulesTimelineVolumesAndPitchesAgree) {
  Libxmp xmp;
  if (!xmp.open()) GTEST_SKIP() << "libxmp.so.4 is not installed";
  char* context = xmp.createContext();
  ASSERT_EQ(xmp.loadFromMemory(context, musicModule, static_cast<long>(musicModuleSize)), 0);
  ASSERT_EQ(xmp.startPlayer(context, 44100, 0), 0);
  xmp.setPlayer(context, XmpPlayerMode, XmpModeFt2);

  resetMixer(44100);
  installModuleReader(memoryModuleReader(musicModule, musicModuleSize));
  Song* song = loadSong("f.xm");
  ASSERT_NE(song, nullptr);
  startOrder = 0;
  resetSongPlayback(*song);
  static float scratch[2 * 4096];

  // Past the end of the last order and round to the start again.
  const int ticks = 5800;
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
      EXPECT_LE(volumeDifference, 8) << "tick " << t << " channel " << c << ": ours " << ours << ", theirs " << int(theirs.volume);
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
    if (HasFailure()) break;
  }
  RecordProperty("worstVolumeDifference", worstVolume);
  RecordProperty("worstCents", std::to_string(worstCents));
  xmp.endPlayer(context);
  xmp.releaseModule(context);
  xmp.freeContext(context);
  freeSong(song);
}

}  // namespace
