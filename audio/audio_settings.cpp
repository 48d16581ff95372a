#include "audio/audio_settings.h"

#include "platform/audio.h"

int soundOn = 0;
int tickDivisor = 1;
int musicVolume = 100;
int effectsVolume = 100;

namespace {

int held(int volume) { return volume < 0 ? 0 : volume > 100 ? 100 : volume; }

float gainOf(int volume) {
  const float f = static_cast<float>(volume) / 100.0f;
  return f * f;
}

}  // namespace

void setVolumes(int music, int effects) {
  musicVolume = held(music);
  effectsVolume = held(effects);
  audioSetGains(gainOf(musicVolume), gainOf(effectsVolume));
}
