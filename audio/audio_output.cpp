#include "audio/audio_output.h"

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio/audio_settings.h"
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
// Blocks mixed on the game thread before playback starts (160 ms of music);
// the music thread mixes the rest of the ring at once, so a start or restart
// costs the game thread a fraction of a millisecond instead of the whole ring.
constexpr int PrefillBlocks = 8;

bool outputOpen = false;
std::atomic<bool> stopRequested{false};
std::atomic<bool> filling{false};
std::thread* musicThreadHandle = nullptr;
// The music thread's 5 ms pause between checks ends early when a stop is
// asked for, so the game thread never waits out a sleep.
std::mutex pauseMutex;
std::condition_variable pauseEnds;

void pauseUnlessStopping() {
  std::unique_lock<std::mutex> lock(pauseMutex);
  pauseEnds.wait_for(lock, std::chrono::milliseconds(5),
                     [] { return stopRequested.load(std::memory_order_acquire); });
}

// Refills every block the device has left, every 5 ms, until asked to stop.
void musicThread() {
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
    pauseUnlessStopping();
  }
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
  freeBuffers();
  outputOpen = false;
}

bool outputIsOpen() { return outputOpen; }

void floatToPcm16(const float* in, int16_t* out, int count) {
  int savedRounding = std::fegetround();
  std::fesetround(FE_TONEAREST);
  int i = 0;
#if defined(__SSE2__)
  // Eight at a time: clamped first (which rounds to the same 16-bit value),
  // then converted in the rounding mode just set; a NaN becomes 0, as the
  // conversion below makes it.
  const __m128 high = _mm_set1_ps(32767.0f), low = _mm_set1_ps(-32768.0f);
  for (; i + 8 <= count; i += 8) {
    __m128 a = _mm_loadu_ps(in + i), b = _mm_loadu_ps(in + i + 4);
    a = _mm_and_ps(_mm_max_ps(low, _mm_min_ps(high, a)), _mm_cmpord_ps(a, a));
    b = _mm_and_ps(_mm_max_ps(low, _mm_min_ps(high, b)), _mm_cmpord_ps(b, b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
  }
#endif
  for (; i < count; ++i) {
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
  // The buffers stay while the output is open: a restart reuses them.
  size_t samples = static_cast<size_t>(mixer.ringFrames) * 2;
  if (pcmRing == nullptr) pcmRing = static_cast<int16_t*>(std::calloc(samples, sizeof(int16_t)));
  if (mixBuffer == nullptr)
    mixBuffer = static_cast<float*>(std::aligned_alloc(16, (samples * sizeof(float) + 15) & ~size_t(15)));
  fillPosition = 0;
  for (int i = 0; i < PrefillBlocks; ++i) fillBlock();
  audioStreamStart(pcmRing, PrefillBlocks);
  stopRequested.store(false, std::memory_order_release);
  filling.store(false, std::memory_order_release);
  musicThreadHandle = new std::thread(musicThread);
}

bool stopPlayback() {
  if (currentSong == nullptr) return false;
  {
    std::lock_guard<std::mutex> lock(pauseMutex);
    stopRequested.store(true, std::memory_order_release);
  }
  pauseEnds.notify_all();
  while (filling.load(std::memory_order_acquire)) std::this_thread::yield();
  if (musicThreadHandle != nullptr) {
    // Woken from its pause, the thread ends after at most the block it is mixing.
    musicThreadHandle->join();
    delete musicThreadHandle;
    musicThreadHandle = nullptr;
  }
  audioStreamStop();
  currentSong = nullptr;
  return true;
}
