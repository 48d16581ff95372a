/*
 * Keeps one sound listener and one music listener and passes each request to its listener when
 * that listener is set.
 */
#include "audio/audio_requests.h"

namespace {

SoundRequestListener soundListener = nullptr;
MusicStartListener musicListener = nullptr;

}  // namespace

void setAudioRequestListeners(SoundRequestListener sound, MusicStartListener music) {
  soundListener = sound;
  musicListener = music;
}

void reportSoundRequest(const SoundRequest& request) {
  if (soundListener) soundListener(request);
}

void reportMusicStart(int order) {
  if (musicListener) musicListener(order);
}
