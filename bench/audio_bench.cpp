// Seconds of our module mixed per CPU second: the music thread's whole job
// (player ticks, mixing, conversion to 16 bits) block after block.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/app_state.h"
#include "audio/audio_output.h"
#include "audio/mixer.h"
#include "audio/module_reader.h"
#include "audio/music.h"
#include "audio/xm_player.h"
#include "data/music_module.h"
#include "platform/headless/headless_audio.h"

namespace {

void mixBlocks(benchmark::State& state, int order) {
  installModuleReader(memoryModuleReader(musicModule, musicModuleSize));
  resetMixer(44100);
  Song* song = loadSong("f.xm");
  startOrder = order;
  resetSongPlayback(*song);
  currentSong = song;
  std::vector<int16_t> ring(static_cast<size_t>(mixer.ringFrames) * 2);
  std::vector<float> floats(static_cast<size_t>(mixer.ringFrames) * 2 + 4);
  pcmRing = ring.data();
  mixBuffer = floats.data();
  fillPosition = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    fillBlock();
    frames += mixer.blockFrames;
  }
  state.counters["audioSecondsPerSecond"] =
      benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
  currentSong = nullptr;
  pcmRing = nullptr;
  mixBuffer = nullptr;
  freeSong(song);
}

void BM_MixOurModuleFromTheStart(benchmark::State& state) { mixBlocks(state, 0); }
void BM_MixOurModuleMatchTune(benchmark::State& state) { mixBlocks(state, 6); }

// What a music restart (match start, back to the menu) costs the game
// thread, on the fake device: the stop handshake with the music thread,
// the reload and the prefill before playback starts. Wall-clock time, since
// waiting for the music thread is part of the cost.
void BM_RestartMusicOnTheGameThread(benchmark::State& state) {
  resetAppState();
  soundOn = 1;
  setHeadlessAudioDevice(true);
  startMusic();
  int order = 6;
  for (auto _ : state) {
    restartMusic(order);
    order = 9 - order;  // 6, 3, 6, ... as matches and menus alternate
  }
  stopMusic();
  setHeadlessAudioDevice(false);
  resetAppState();
}

}  // namespace

BENCHMARK(BM_RestartMusicOnTheGameThread)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixOurModuleFromTheStart)->MinTime(2.0);
BENCHMARK(BM_MixOurModuleMatchTune)->MinTime(2.0);
