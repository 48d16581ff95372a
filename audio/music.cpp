#include "audio/music.h"

#include "audio/audio_output.h"
#include "audio/audio_requests.h"
#include "audio/audio_settings.h"
#include "audio/mixer.h"
#include "audio/module_reader.h"
#include "audio/xm_player.h"
#include "data/music_module.h"

namespace {

constexpr int MusicRate = 44100;  // the mixing rate
Song* loadedSong = nullptr;       // the song playing (or loaded), owned here

void loadAndPlay() {
  if (!soundOn) return;
  installModuleReader(memoryModuleReader(musicModule, musicModuleSize));
  if (!openOutput(MusicRate)) return;
  loadedSong = loadSong("f.xm");
  if (loadedSong != nullptr) playSong(loadedSong);
}

}  // namespace

void startMusic() {
  reportMusicStart(3);
  startOrder = 3;
  loadAndPlay();
}

void restartMusic(int order) {
  reportMusicStart(order);
  if (!soundOn) return;
  if (loadedSong != nullptr && outputIsOpen()) {
    // Nothing of the module changes while it plays: clearing the voices and
    // the song's playback state is the same as reloading it, and the device
    // stays open. The game thread only stops the music thread and mixes the
    // first blocks.
    stopPlayback();
    resetMixer(MusicRate);
    startOrder = order;
    playSong(loadedSong);
    return;
  }
  freeSong(loadedSong);
  loadedSong = nullptr;
  closeOutput();
  startOrder = order;
  loadAndPlay();
}

void stopMusic() {
  stopPlayback();
  closeOutput();
  freeSong(loadedSong);
  loadedSong = nullptr;
}
