#include "tools/sim/sim_sounds.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "audio/audio_requests.h"

namespace {

int soundEventTick = 0;

// A float as JSON: shortest exact form, null for a value JSON cannot hold.
void printNumber(float value) {
  if (std::isfinite(value)) std::printf("%.9g", double(value));
  else std::printf("null");
}

void printSoundEvent(const SoundRequest& r) {
  std::printf("{\"event\":\"sound\",\"tick\":%d,\"id\":%d,\"loudness\":", soundEventTick, r.soundId);
  printNumber(r.loudness);
  // In decibels, exactly as applied: 0 = full, -100 = silence.
  std::printf(",\"gain\":%s%d.%02d,\"pitch\":", r.gainHundredths < 0 ? "-" : "", std::abs(r.gainHundredths) / 100,
              std::abs(r.gainHundredths) % 100);
  printNumber(r.pitch);
  std::printf("}\n");
}

void printMusicEvent(int order) {
  std::printf("{\"event\":\"music\",\"tick\":%d,\"order\":%d}\n", soundEventTick, order);
}

}  // namespace

void listenToSounds() { setAudioRequestListeners(printSoundEvent, printMusicEvent); }

void setSoundEventTick(int tick) { soundEventTick = tick; }
