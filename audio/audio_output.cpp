#include "audio/audio_output.h"

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/app_state.h"
#include "audio/mixer.h"
#include "audio/module_reader.h"
#include "audio/xm_song.h"
#include "platform/audio.h"

Song* currentSong = nullptr;
int16_t* pcmRing = nullptr;
float* mixBuffer = nullptr;
int fillPosition = 0;

namespace {

constexpr int RingBlocks = 100;

bool outputOpen = false;
std::atomic<bool> stopRequested{false};
std::atomic<bool> filling{false};
std::atomic<bool> threadFinished{false};
std::thread* musicThreadHandle = nullptr;

// Refills every block the device has left, every 5 ms, until asked to stop.
void musicThread() {
  threadFinished.store(false, std::memory_order_release);
  audioRaiseThreadPriority();
  while (!stopRequested.load(std::memory_order_acquire)) {
    uint64_t frame = audioStreamPlayedFrames();
    int playing = static_cast<int>(frame % static_cast<uint64_t>(mixer.ringFrames)) / mixer.blockFrames;
    while (fillPosition != playing && !stopRequested.load(std::memory_order_acquire)) {
      filling.store(true, std::memory_order_release);
      int block = fillPosition;
      fillBlock();
      audioStreamQueueBlock(pcmRing + static_cast<size_t>(block) * mixer.blockFrames * 2);
      filling.store(false, std::memory_order_release);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  threadFinished.store(true, std::memory_order_release);
}

void freeBuffers() {
  std::free(mixBuffer);
  mixBuffer = nullptr;
  std::free(pcmRing);
  pcmRing = nullptr;
}

}  // namespace

bool openOutput(int rate) {
  closeOutput();
  if (installedModuleReader() == nullptr) return false;
  resetMixer(rate);
  int divisor = tickDivisor > 0 ? tickDivisor : 1;
  if (!audioStreamOpen(rate / divisor, mixer.blockFrames, RingBlocks)) return false;
  outputOpen = true;
  return true;
}

void closeOutput() {
  if (!outputOpen) return;
  stopPlayback();
  audioStreamClose();
  outputOpen = false;
}

void floatToPcm16(const float* in, int16_t* out, int count) {
  int savedRounding = std::fegetround();
  std::fesetround(FE_TONEAREST);
  for (int i = 0; i < count; ++i) {
    float v = std::nearbyint(in[i]);
    out[i] = static_cast<int16_t>(v > 32767.0f ? 32767 : v < -32768.0f ? -32768 : static_cast<int>(v));
  }
  std::fesetround(savedRounding);
}

void fillBlock() {
  // The game thread may call this inside a tick (rounding toward minus
  // infinity); the mix is defined with rounding to nearest.
  int savedRounding = std::fegetround();
  std::fesetround(FE_TONEAREST);
  int frames = mixer.blockFrames;
  float* block = mixBuffer + static_cast<size_t>(fillPosition) * frames * 2;
  std::memset(block, 0, sizeof(float) * frames * 2);
  Song& song = *currentSong;
  int left = song.samplesLeft;
  int done = 0;
  while (done < frames) {
    if (left == 0) {
      song.tickFunction(song);
      left = song.samplesPerTick;
    }
    int n = frames - done < left ? frames - done : left;
    mixVoices(block + 2 * done, n);
    left -= n;
    done += n;
  }
  song.samplesLeft = left;
  floatToPcm16(block, pcmRing + static_cast<size_t>(fillPosition) * frames * 2, frames * 2);
  fillPosition = (fillPosition + 1) % RingBlocks;
  std::fesetround(savedRounding);
}

void startOutput() {
  if (!outputOpen || currentSong == nullptr) return;
  size_t samples = static_cast<size_t>(mixer.ringFrames) * 2;
  pcmRing = static_cast<int16_t*>(std::calloc(samples, sizeof(int16_t)));
  mixBuffer = static_cast<float*>(std::aligned_alloc(16, (samples * sizeof(float) + 15) & ~size_t(15)));
  fillPosition = 0;
  do fillBlock();
  while (fillPosition != 0);
  audioStreamStart(pcmRing);
  stopRequested.store(false, std::memory_order_release);
  filling.store(false, std::memory_order_release);
  threadFinished.store(false, std::memory_order_release);
  musicThreadHandle = new std::thread(musicThread);
}

bool stopPlayback() {
  if (currentSong == nullptr) return false;
  stopRequested.store(true, std::memory_order_release);
  while (filling.load(std::memory_order_acquire)) std::this_thread::yield();
  if (musicThreadHandle != nullptr) {
    // The thread notices within one 5 ms sleep; a fine poll keeps a restart
    // from stalling the game for longer than that.
    while (!threadFinished.load(std::memory_order_acquire))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    musicThreadHandle->join();
    delete musicThreadHandle;
    musicThreadHandle = nullptr;
  }
  audioStreamStop();
  freeBuffers();
  currentSong = nullptr;
  return true;
}
