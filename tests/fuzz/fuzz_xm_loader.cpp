// Any bytes as an XM module: the loader must refuse or load them without
// reading or writing outside its buffers, and a loaded song must play.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/mixer.h"
#include "audio/module_reader.h"
#include "audio/xm_player.h"

int editorMode = 0;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    resetMixer(44100);
    ready = true;
  }
  installModuleReader(memoryModuleReader(data, size));
  Song* song = loadSong("fuzz.xm");
  if (song == nullptr) return 0;
  resetMixer(44100);
  startOrder = 0;
  resetSongPlayback(*song);
  static float buffer[2 * 256];
  for (int tick = 0; tick < 300; ++tick) {
    songTick(*song);
    mixVoices(buffer, 256);
  }
  freeSong(song);
  return 0;
}
