// Plays our sound effects, then our music, through the real audio layer
// (OpenAL Soft) and checks what the device wrote. Run with OpenAL Soft's
// wave backend writing to OUT.wav:
//
//   ALSOFT_DRIVERS=wave ALSOFT_CONF=CONF audio_device_check OUT.wav
//
// Exit status 0 when both were heard, 1 otherwise.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "audio/audio_output.h"
#include "audio/music.h"
#include "audio/sound_effects.h"
#include "audio/sound_effects_state.h"
#include "platform/audio.h"
#include "tools/make_music/embed.h"

int editorMode = 0;

namespace {

// Loudest 16-bit sample in the data of the wave file the device wrote, and
// its length in seconds.
bool measure(const char* path, int& peak, double& seconds) {
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes) || bytes.size() < 44) return false;
  size_t at = 12;
  int channels = 0, rate = 0, bits = 0;
  while (at + 8 <= bytes.size()) {
    uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | static_cast<uint32_t>(bytes[at + 7]) << 24;
    const uint8_t* chunk = bytes.data() + at + 8;
    if (std::equal(bytes.begin() + at, bytes.begin() + at + 4, "fmt ")) {
      channels = chunk[2] | chunk[3] << 8;
      rate = chunk[4] | chunk[5] << 8 | chunk[6] << 16;
      bits = chunk[14] | chunk[15] << 8;
    } else if (std::equal(bytes.begin() + at, bytes.begin() + at + 4, "data")) {
      size_t end = bytes.size();
      size_t start = at + 8;
      if (bits == 16 && channels > 0 && rate > 0) {
        peak = 0;
        for (size_t i = start; i + 1 < end; i += 2) {
          int v = static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8);
          peak = std::max(peak, std::abs(v));
        }
        seconds = static_cast<double>(end - start) / (2.0 * channels * rate);
        return true;
      }
      if (bits == 32 && channels > 0 && rate > 0) {
        // Float output: scale to 16-bit units.
        peak = 0;
        for (size_t i = start; i + 3 < end; i += 4) {
          float f;
          std::memcpy(&f, &bytes[i], 4);
          peak = std::max(peak, static_cast<int>(std::fabs(f) * 32767.0f));
        }
        seconds = static_cast<double>(end - start) / (4.0 * channels * rate);
        return true;
      }
      return false;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

bool report(const char* what, const char* path, double minimumSeconds) {
  int peak = 0;
  double seconds = 0;
  bool ok = measure(path, peak, seconds) && seconds >= minimumSeconds && peak > 1000;
  std::printf("%s: %.2f s written, peak %d: %s\n", what, seconds, peak, ok ? "heard" : "NOT HEARD");
  return ok;
}

}  // namespace

// A stream left unfed for longer than its ring runs dry; the play position
// must then ask for all blocks but one, and playing must resume once they
// are queued again.
bool streamRecoversFromRunningDry() {
  const int blockFrames = 884, blocks = 100;
  std::vector<int16_t> ring(static_cast<size_t>(blockFrames) * blocks * 2, 0);
  if (!audioStreamOpen(44100, blockFrames, blocks)) return false;
  audioStreamStart(ring.data(), blocks);
  std::this_thread::sleep_for(std::chrono::milliseconds(2600));
  uint64_t played = audioStreamPlayedFrames();
  bool ok = played == static_cast<uint64_t>(blocks - 1) * blockFrames;
  for (int i = 0; i < blocks - 1; ++i) audioStreamQueueBlock(ring.data());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  uint64_t later = audioStreamPlayedFrames();
  ok = ok && later > played && later < played + static_cast<uint64_t>(blocks) * blockFrames;
  audioStreamClose();
  std::printf("stream run dry: %s (%llu then %llu frames)\n", ok ? "recovers" : "DOES NOT RECOVER",
              static_cast<unsigned long long>(played), static_cast<unsigned long long>(later));
  return ok;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: audio_device_check OUT.wav\n");
    return 2;
  }
  resetAppState();
  soundOn = 1;
  initSoundEffects();
  if (!soundEffects.ready) {
    std::printf("sound effects: no device\n");
    return 1;
  }
  playSound(1, 1.0f, 0.25f, 0);   // a panel breaks
  playSound(6, 1.0f, 0.5f, 0);    // a box lands
  playSound(5, 1.0f, 0.75f, 2);   // a wrestler cheers
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  soundDeviceClose();
  bool effects = report("sound effects", argv[1], 0.5);

  startMusic();
  bool started = currentSong != nullptr;
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  stopMusic();
  bool music = started && report("music", argv[1], 1.5);
  bool recovers = streamRecoversFromRunningDry();
  return effects && music && recovers ? 0 : 1;
}
