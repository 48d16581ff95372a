#include "audio/audio_settings.h"

#include "platform/audio.h"

int soundOn = 0;
int tickDivisor = 1;
int musicVolume = 100;
int effectsVolume = 100;

// Clamps the volume to 0..maxVolume.
int heldVolume(int volume) { return volume < 0 ? 0 : volume > maxVolume ? maxVolume : volume; }

namespace {

float gainOf(int volume) {
  // Volume 50 becomes 0.5, squared to a gain of 0.25; 100 gives 1.
  const float f = static_cast<float>(volume) / 100.0f;
  return f * f;
}

}  // namespace

void setVolumes(int music, int effects) {
  musicVolume = heldVolume(music);
  effectsVolume = heldVolume(effects);
  audioSetGains(gainOf(musicVolume), gainOf(effectsVolume));
}
