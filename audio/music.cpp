#include "audio/music.h"

#include "app/app_state.h"
#include "audio/audio_requests.h"
#include "audio/audio_output.h"
#include "audio/module_reader.h"
#include "audio/xm_player.h"
#include "data/music_module.h"

namespace {

Song* loadedSong = nullptr;  // the song playing (or loaded), owned here

void loadAndPlay() {
  if (!soundOn) return;
  installModuleReader(memoryModuleReader(musicModule, musicModuleSize));
  if (!openOutput(44100)) return;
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
